#pragma once
// The private part of a timer queue, waited on by the queue's own thread:
// on Linux one timer descriptor per timer in one epoll set, on Windows one
// waitable timer per timer (TimerQueue_unix.cpp, TimerQueue_win.cpp).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OMKLog.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNWaitCondition.h"
#include "TimerQueue.h"

struct TimerInfo {
    // Shared, so that a dispatch takes it without copying the function.
    std::shared_ptr<const TimerCallback> cb;
#ifdef _WIN32
    void* handle = nullptr;  // the waitable timer
    bool cancelled = false;
    // Closed and null once cancelled or released.
    void closeTimerHandle();
#else
    int timerfd = -1;
#endif
    int timerId = 0;
    int64_t interval = 0;  // as given; speed never changes it
    double speed = 1.0;
    uint64_t counter = 0;
    bool isPeriodic = false;
    bool fixSpeed = false;
};

class TimerQueue::Private : public base::CThread {
public:
    Private(const std::string& name, int threadCount);
    ~Private() override;

    uint32_t add(int64_t interval, bool isPeriodic, bool fixSpeed, const TimerCallback& cb);
    bool cancel(uint32_t id);
    void reset(uint32_t id, int64_t interval);
    void resetCounters();
    void clear();
    bool startQueue(int64_t timestamp);
    bool stopQueue();
    void speed(double factor);
    // Ends the loop's wait, so that a changed flag is seen at once.
    void wake();

    static std::atomic<uint32_t> sequence;
    static const int InitEventListSize = 16;

    std::string m_name;
    std::atomic<bool> m_exitflag;
    std::atomic<bool> m_pauseflag;
    std::atomic<bool> m_stepflag;
    base::CMutex m_mutex;
    std::map<uint32_t, TimerInfo> m_timers;
#ifdef _WIN32
    // The timers changed: the wait lists are built again before the next wait.
    std::atomic<bool> m_modified{false};
    // Armed timers in id order, for the queue's thread only.
    std::vector<void*> m_waitHandles;
    std::vector<uint32_t> m_waitIds;
    // Handles of timers cancelled while the thread may wait on them; the
    // thread closes them when it builds its lists again.
    std::vector<void*> m_retired;
#else
    int m_epollfd;
    // In the epoll set under id 0, which no timer has: an idle queue waits
    // for a timer or for this instead of waking every millisecond.
    int m_wakefd;
#endif
    int m_threadCount;
    std::atomic<int64_t> m_startTimestamp;  // µs since the epoch, wall clock

protected:
    void run() override;

private:
    bool onQueueThread() const;
    void dispatch(uint32_t id);
    // Under m_mutex: the record of a new timer, under the next id.
    TimerInfo& enterLocked(std::shared_ptr<const TimerCallback> cb, int64_t interval, bool isPeriodic, bool fixSpeed,
                           uint32_t& id);
    // Under m_mutex: the timer a cancel names; false once its absence has
    // been reported (outside the lock, which is then released).
    bool findToCancel(uint32_t id, base::CMutexLocker& locker, std::map<uint32_t, TimerInfo>::iterator& it);
    // The callback, outside the lock; what it throws is logged.
    void callTimer(const TimerCallback& cb, int64_t counter, int64_t interval);
    // Under m_mutex: the dispatch is over, cancels waiting for it go on.
    void endDispatchLocked();
    // Under m_mutex: a callback of the timer already under way finishes
    // first, except on the queue's own thread (it is that callback).
    void awaitDispatchLocked(uint32_t id, base::CMutexLocker& locker);
    // Under m_mutex: disarm, leave the set, close, forget.
    void removeLocked(std::map<uint32_t, TimerInfo>::iterator it);
#ifdef _WIN32
    // Under m_mutex, on the queue's thread: arms every timer and builds the wait lists.
    void setWaitableTimers();
    // The lowest index of a signalled timer within msecs, or -1.
    int waitSignalled(unsigned long msecs);
#endif

    // Under m_mutex: the timer whose callback runs now (0: none), and the
    // cancels from other threads waiting for it to return.
    uint32_t m_dispatching = 0;
    int m_cancelWaiters = 0;
    base::CWaitCondition m_dispatchDone;
};
