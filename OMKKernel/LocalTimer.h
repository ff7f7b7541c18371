#pragma once
// User timers of the C interface: each owns a queue "LocalTimer" (its own
// thread); the process-wide manager keeps them and maps handles (their
// addresses) to them.
#include <atomic>
#include <cstdint>
#include <list>

#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNSingleton.h"
#include "QNBase/QNThread.h"
#include "TimerQueue.h"

class CLocalTimer {
public:
    // A non-zero single repeats, 0 fires once (compiled programs rely on it).
    CLocalTimer(int interval, int single, OMKUserTimerCallback cb, void* userData);
    // Empties and destroys the queue, waiting for its thread: never on the
    // timer's own thread.
    ~CLocalTimer();

    CLocalTimer(const CLocalTimer&) = delete;
    CLocalTimer& operator=(const CLocalTimer&) = delete;

    // Runs the timer, or resumes a stopped one; a running timer stays as it is.
    bool start();
    // Pauses: no tick until the next start, which counts the missed ones once.
    bool stop();
    // The tick, on the queue's thread.
    void call(int64_t round, int64_t interval);
    // Whether the caller is the thread that delivered the last tick.
    bool onOwnThread() const { return m_tickThread.load() == base::CThread::currentThreadId(); }

private:
    void* m_userData;
    int64_t m_timestamp;  // ms, the sum of the ticks' intervals
    OMKUserTimerCallback m_cb;
    TimerQueue m_timerQueue;
    // Changed by start and stop only, which the manager serialises.
    bool m_started = false;
    bool m_stopped = false;
    std::atomic<base::CThread::ID> m_tickThread{0};
};

class CLocalTimerManager : public base::CSingleton<CLocalTimerManager> {
public:
    explicit CLocalTimerManager(Token);
    ~CLocalTimerManager();

    OMKHandle create(int interval, int single, OMKUserTimerCallback cb, void* userData);
    // A handle not in the list does nothing.
    void start(OMKHandle handle);
    void stop(OMKHandle handle);
    // From inside a callback (the timer's own, another timer's or the
    // model's) the timer is deleted on a pooled thread once its callback
    // under way has returned: that callback may be waiting for this one.
    void destroy(OMKHandle handle);

private:
    // Under m_mutex; end() when absent.
    std::list<CLocalTimer*>::iterator find(OMKHandle handle);

    base::CMutex m_mutex;
    std::list<CLocalTimer*> m_timers;  // owned, in creation order
};
