/*
 * Forwards the public timer queue calls to the private thread object and holds the bookkeeping
 * that the Linux and Windows loops share. Callers and the queue's thread meet in the timer map,
 * guarded by m_mutex, and in atomic flags that the loop checks between callbacks. A dispatch marks
 * its timer in m_dispatching under the lock, runs the callback outside it and then clears the
 * mark; a cancel from another thread waits for exactly that.
 */
#include "TimerQueue.h"

#include <climits>

#include "TimerQueue_p.h"
#include "Utils.h"

// One counter for every queue of the process: ids are never reused, so an
// id of 0 always means failure.
std::atomic<uint32_t> TimerQueue::Private::sequence(0);

void TimerQueue::Private::resetCounters()
{
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_timers)
        entry.second.counter = 0;
}

bool TimerQueue::Private::startQueue(int64_t timestamp)
{
    base::CMutexLocker locker(m_mutex);
    // m_exitflag stays true while stopQueue waits for the old thread, so a start is refused in
    // that window too.
    if (m_exitflag || isRunning()) {
        locker.unlock();
        OMK_LOG(omklog::WARN) << m_name << "不能启动定时器队列：定时器队列未停止";
        return false;
    }
    m_exitflag = false;
    m_pauseflag = false;
    m_stepflag = false;
    // Set before the thread starts, so its first pass already holds back until this time; 0 or a
    // past time holds nothing back.
    m_startTimestamp = timestamp;
    start(InheritPriority);
    return true;
}

bool TimerQueue::Private::stopQueue()
{
    if (onQueueThread()) {
        // Prints that the thread cannot wait for itself; the loop goes on.
        wait(ULONG_MAX);
        return false;
    }
    if (m_exitflag || isFinished())
        return false;
    // The flag goes up before the wake-up, so that the woken loop sees it and leaves. It is
    // lowered only after the thread has ended, which lets the queue start again.
    m_exitflag = true;
    exit(0);
    wake();
    wait(ULONG_MAX);
    m_exitflag = false;
    return true;
}

bool TimerQueue::Private::onQueueThread() const
{
    return threadId() == base::CThread::currentThreadId();
}

TimerInfo& TimerQueue::Private::enterLocked(std::shared_ptr<const TimerCallback> cb, int64_t interval, bool isPeriodic,
                                            bool fixSpeed, uint32_t& id)
{
    id = ++sequence;
    TimerInfo& info = m_timers[id];
    info.cb = std::move(cb);
    info.timerId = static_cast<int>(id);
    info.interval = interval;
    info.isPeriodic = isPeriodic;
    info.fixSpeed = fixSpeed;
    return info;
}

bool TimerQueue::Private::findToCancel(uint32_t id, base::CMutexLocker& locker,
                                       std::map<uint32_t, TimerInfo>::iterator& it)
{
    it = m_timers.find(id);
    if (it != m_timers.end())
        return true;
    locker.unlock();
    OMK_LOG(omklog::WARN) << m_name << "取消定时器失败：未找到定时器" << id;
    return false;
}

// Runs without m_mutex, which is non-recursive: a callback may add, cancel or reset timers of its
// own queue, and those calls take the lock.
void TimerQueue::Private::callTimer(const TimerCallback& cb, int64_t counter, int64_t interval)
{
    std::string error;
    if (!utils::callGuarded([&] { cb(counter, interval); }, error))
        OMK_LOG(omklog::ERRR) << m_name << "定时器回调抛出异常：" << error;
}

void TimerQueue::Private::endDispatchLocked()
{
    m_dispatching = 0;
    if (m_cancelWaiters > 0)
        m_dispatchDone.notify_all();
}

void TimerQueue::Private::awaitDispatchLocked(uint32_t id, base::CMutexLocker& locker)
{
    // While timer 7's callback runs, cancel(7) from another thread waits, but cancel(8) returns at
    // once. Inside the callback itself, cancel(7) must not wait, or the thread would wait for its
    // own return.
    if (m_dispatching != id || onQueueThread())
        return;
    ++m_cancelWaiters;
    while (m_dispatching == id)
        m_dispatchDone.wait(locker);
    --m_cancelWaiters;
}

TimerQueue::TimerQueue(const std::string& name, int threadCount) : d(new Private(name, threadCount)) {}

TimerQueue::~TimerQueue()
{
    stop();
    delete d;
}

uint32_t TimerQueue::add(int64_t interval, bool isPeriodic, bool fixSpeed, const TimerCallback& cb)
{
    return d->add(interval, isPeriodic, fixSpeed, cb);
}

bool TimerQueue::cancel(uint32_t id)
{
    return d->cancel(id);
}

void TimerQueue::reset(uint32_t id, int64_t interval)
{
    d->reset(id, interval);
}

void TimerQueue::reset()
{
    d->resetCounters();
}

void TimerQueue::clear()
{
    // The thread goes first, since the private clear closes the descriptors or handles it waits
    // on.
    stop();
    d->clear();
}

bool TimerQueue::start(int64_t timestamp)
{
    return d->startQueue(timestamp);
}

bool TimerQueue::stop()
{
    return d->stopQueue();
}

bool TimerQueue::pause()
{
    if (d->isFinished()) {
        OMK_LOG(omklog::WARN) << d->m_name << "不能暂停：定时器队列已停止";
        return false;
    }
    d->m_pauseflag = true;
    d->wake();
    return true;
}

bool TimerQueue::resume(int64_t timestamp)
{
    if (d->isFinished()) {
        OMK_LOG(omklog::WARN) << d->m_name << "不能继续：定时器队列已停止";
        return false;
    }
    // Written before the pause flag falls, so the loop cannot go on under the old start time.
    d->m_startTimestamp = timestamp;
    d->m_pauseflag = false;
    d->wake();
    return true;
}

bool TimerQueue::step(int64_t timestamp)
{
    if (d->isFinished() || !d->m_pauseflag) {
        OMK_LOG(omklog::WARN) << d->m_name << "不能单步：定时器队列已停止，或未处于暂停状态";
        return false;
    }
    d->m_startTimestamp = timestamp;
    d->m_stepflag = true;
    d->wake();
    return true;
}

void TimerQueue::speed(double factor)
{
    d->speed(factor);
}

void TimerQueue::summary(std::map<int, int64_t>& counters)
{
    base::CMutexLocker locker(d->m_mutex);
    for (const auto& entry : d->m_timers)
        counters.emplace(static_cast<int>(entry.first), static_cast<int64_t>(entry.second.counter));
}
