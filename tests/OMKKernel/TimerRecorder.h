#pragma once
// Records timer callbacks with their arrival time on the monotonic clock, and
// waits for them with a time-out.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "TestTimeouts.h"

namespace kerneltest {

inline int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Tick {
    int64_t a;  // counter or round
    int64_t b;  // interval
    int64_t c;  // running total (user timers)
    void* user;
    int64_t atMs;
};

class TickRecorder {
public:
    void record(int64_t a, int64_t b, int64_t c = 0, void* user = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ticks.push_back({a, b, c, user, monotonicMs()});
        m_cond.notify_all();
    }
    // True once at least n ticks came; false after the time-out (by default
    // the allowance for no progress at all).
    bool waitCount(size_t n, int64_t timeoutMs = omktest::kStallLimit.count())
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ticks.size() >= n; });
    }
    std::vector<Tick> ticks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Tick> m_ticks;
};

// Mean gap between the ticks from index first on.
inline double meanPeriod(const std::vector<Tick>& ticks, size_t first)
{
    if (ticks.size() < first + 2)
        return 0;
    return double(ticks.back().atMs - ticks[first].atMs) / double(ticks.size() - first - 1);
}

}  // namespace kerneltest
