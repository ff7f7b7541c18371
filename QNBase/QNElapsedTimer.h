#pragma once
// Millisecond stopwatch. It runs on the monotonic clock, so setting the
// system time (the clock service does) neither stretches nor cuts a wait.
#include <cstdint>
#include <ctime>

namespace base {

class CElapsedTimer {
public:
    CElapsedTimer() : m_start(startMilliSeconds()) {}

    // Never more than has really passed: the start is rounded up and the
    // reading down, so a wait of n ms by this timer never ends early.
    int64_t elapsed() const
    {
        const int64_t passed = nowMilliSeconds() - m_start;
        return passed < 0 ? 0 : passed;
    }
    bool hasExpired(int64_t timeout) const { return elapsed() >= timeout; }
    int64_t restart()
    {
        const int64_t passed = elapsed();
        m_start = startMilliSeconds();
        return passed;
    }

private:
    static int64_t nowNanoSeconds()
    {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    static int64_t nowMilliSeconds() { return nowNanoSeconds() / 1000000; }
    static int64_t startMilliSeconds() { return (nowNanoSeconds() + 999999) / 1000000; }

    int64_t m_start;
};

}  // namespace base
