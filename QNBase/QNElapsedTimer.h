#pragma once
// Millisecond stopwatch. It runs on the monotonic clock, so setting the
// system time (the clock service does) neither stretches nor cuts a wait.
#include <cstdint>
#include <ctime>

namespace base {

class CElapsedTimer {
public:
    CElapsedTimer() : m_start(monotonicMilliSeconds()) {}

    int64_t elapsed() const { return monotonicMilliSeconds() - m_start; }
    bool hasExpired(int64_t timeout) const { return elapsed() >= timeout; }
    int64_t restart()
    {
        const int64_t now = monotonicMilliSeconds();
        const int64_t passed = now - m_start;
        m_start = now;
        return passed;
    }

private:
    static int64_t monotonicMilliSeconds()
    {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    int64_t m_start;
};

}  // namespace base
