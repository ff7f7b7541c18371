#pragma once
// The runtime's scheduler: a named queue with one thread that fires any
// number of millisecond timers, periodic or one-shot, and calls each timer's
// callback with its dispatch count and interval. Nothing throws.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// (times dispatched, interval in ms)
typedef std::function<void(int64_t, int64_t)> TimerCallback;

class TimerQueue {
public:
    class Private;

    // The thread count is recorded only: a queue always runs one thread.
    TimerQueue(const std::string& name, int threadCount);
    ~TimerQueue();

    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // The timer id, 0 on failure. An interval below 1 makes a one-shot timer;
    // an interval of 0 never fires. The timer runs from now, also before start.
    uint32_t add(int64_t interval, bool isPeriodic, bool fixSpeed, const TimerCallback& cb);
    // Once it returns true, no callback of the timer runs (unless called from
    // the timer's own callback, which then finishes).
    bool cancel(uint32_t id);
    // A new interval for one timer, armed from now; 0 or below is ignored.
    void reset(uint32_t id, int64_t interval);
    // Every counter back to 0.
    void reset();
    // Stops the thread and removes every timer.
    void clear();
    // Time stamps in microseconds since the Unix epoch; 0 means now.
    bool start(int64_t timestamp = 0);
    // False for a stopped queue, and when called from one of its callbacks
    // (the thread cannot wait for itself; the queue goes on).
    bool stop();
    bool pause();
    bool resume(int64_t timestamp = 0);
    // One dispatch pass for a paused queue, not before the time stamp.
    bool step(int64_t timestamp = 0);
    // Rescales the periodic timers that are not fixed-speed; 0 is ignored.
    void speed(double factor);
    // Adds (id, counter) for every timer whose id is not in the map yet.
    void summary(std::map<int, int64_t>& counters);

private:
    Private* d;
};
