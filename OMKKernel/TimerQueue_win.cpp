// The timer queue on Windows: one auto-reset waitable timer per timer,
// armed by the queue's own thread whenever the set of timers changed, and
// waited on with WaitForMultipleObjects, which takes at most 64 handles: a
// queue with more looks at them 64 at a time.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "QNBase/QNGlobal.h"
#include "TimerQueue_p.h"

namespace {

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
const int64_t kEpochTicks = 116444736000000000LL;

// An interval of 100 at speed 4 gives 25. The floor of 1 keeps the negated due time in
// setWaitableTimers below zero, as a relative time has to be.
int64_t effectiveInterval(const TimerInfo& info)
{
    int64_t effective = info.fixSpeed ? info.interval : static_cast<int64_t>(info.interval / info.speed);
    return effective < 1 ? 1 : effective;
}

}  // namespace

void TimerInfo::closeTimerHandle()
{
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

TimerQueue::Private::Private(const std::string& name, int threadCount)
    : base::CThread(name.c_str()),
      m_name(name),
      m_exitflag(false),
      m_pauseflag(false),
      m_stepflag(false),
      m_mutex(base::CMutex::NonRecursive),
      m_threadCount(threadCount > 1 ? 1 : 0),
      m_startTimestamp(0)
{
}

TimerQueue::Private::~Private()
{
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_timers)
        entry.second.closeTimerHandle();
    m_timers.clear();
    // Handles of cancelled timers are found only here, since their records hold null by then; so
    // each handle is closed once.
    for (void* h : m_retired)
        CloseHandle(h);
    m_retired.clear();
}

// The loop looks at its flags every millisecond.
void TimerQueue::Private::wake() {}

uint32_t TimerQueue::Private::add(int64_t interval, bool isPeriodic, bool fixSpeed, const TimerCallback& cb)
{
    if (!cb) {
        OMK_LOG(omklog::WARN) << m_name << "不能添加定时器：定时器回调函数对象为NULL";
        return 0;
    }
    // FALSE asks for auto-reset: the wait that reports the timer also clears its signal, so
    // dispatch has nothing to read or reset.
    HANDLE handle = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (handle == nullptr) {
        OMK_LOG(omklog::WARN) << m_name << "不能添加定时器：创建定时器句柄失败";
        return 0;
    }
    auto shared = std::make_shared<const TimerCallback>(cb);
    base::CMutexLocker locker(m_mutex);
    uint32_t id = 0;
    enterLocked(std::move(shared), interval, isPeriodic && interval > 0, fixSpeed, id).handle = handle;
    // Only marks the change; the queue's thread arms the new handle when it builds its lists
    // again.
    m_modified = true;
    return id;
}

void TimerQueue::Private::removeLocked(std::map<uint32_t, TimerInfo>::iterator it)
{
    // Closes the handle directly, which suits clear, called once the thread was stopped. A cancel
    // cannot do this while the thread may be waiting on the handle.
    it->second.closeTimerHandle();
    m_timers.erase(it);
}

bool TimerQueue::Private::cancel(uint32_t id)
{
    base::CMutexLocker locker(m_mutex);
    std::map<uint32_t, TimerInfo>::iterator it;
    if (!findToCancel(id, locker, it))
        return false;
    TimerInfo& info = it->second;
    if (info.handle != nullptr) {
        CancelWaitableTimer(info.handle);
        // The running thread may be waiting on the handle: it closes it itself.
        if (isRunning())
            m_retired.push_back(info.handle);
        else
            CloseHandle(info.handle);
        info.handle = nullptr;
    }
    // The record stays in the map until clear, and the mark makes dispatch and setWaitableTimers
    // pass over it. Cancelling the same id again therefore returns true, and the null handle
    // prevents a second close.
    info.cancelled = true;
    m_modified = true;
    awaitDispatchLocked(id, locker);
    return true;
}

void TimerQueue::Private::reset(uint32_t id, int64_t interval)
{
    if (interval <= 0)
        return;
    base::CMutexLocker locker(m_mutex);
    auto it = m_timers.find(id);
    // An unchanged interval is left out because a rebuild arms every timer of the queue anew.
    if (it == m_timers.end() || it->second.interval == interval)
        return;
    it->second.interval = interval;
    m_modified = true;
}

void TimerQueue::Private::clear()
{
    base::CMutexLocker locker(m_mutex);
    while (!m_timers.empty())
        removeLocked(m_timers.begin());
    for (void* h : m_retired)
        CloseHandle(h);
    m_retired.clear();
    // The lists still name handles that have just been closed, so they must not survive into the
    // next start.
    m_waitHandles.clear();
    m_waitIds.clear();
}

void TimerQueue::Private::speed(double factor)
{
    if (factor == 0.0)
        return;
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_timers)
        entry.second.speed = factor;
    m_modified = true;
}

void TimerQueue::Private::setWaitableTimers()
{
    m_waitHandles.clear();
    m_waitIds.clear();
    // Only the queue's thread waits on these handles, and it is here now, so no wait is under way
    // on a handle being closed.
    for (void* h : m_retired)
        CloseHandle(h);
    m_retired.clear();
    const int64_t start = m_startTimestamp;
    const int64_t now = base::qnGetCurrentMicroSeconds();
    for (auto& entry : m_timers) {
        TimerInfo& info = entry.second;
        if (info.cancelled || info.handle == nullptr)
            continue;
        const int64_t effective = effectiveInterval(info);
        LARGE_INTEGER due;
        // Microseconds times 10 are 100-nanosecond ticks: one second after 1970 becomes 10000000 +
        // 116444736000000000. The first expiry then falls on the start time itself. In the
        // relative case, 50 ms becomes -500000.
        if (start > now)
            due.QuadPart = start * 10 + kEpochTicks;  // absolute, UTC
        else
            due.QuadPart = -effective * 10000;  // relative
        // The period is a 32-bit count of milliseconds, so longer intervals are cut to about 24
        // days. One-shot timers get a period too; dispatch cancels them after their first call.
        const LONG period = static_cast<LONG>(std::min<int64_t>(effective, 0x7FFFFFFF));
        // A timer that cannot be armed stays out of the lists and is tried again at the next
        // rebuild.
        if (!SetWaitableTimer(info.handle, &due, period, nullptr, nullptr, FALSE))
            continue;
        m_waitHandles.push_back(info.handle);
        m_waitIds.push_back(entry.first);
    }
    // Cleared while m_mutex is held. The changes set the flag under the same lock, so one that
    // follows this rebuild is not lost.
    m_modified = false;
}

int TimerQueue::Private::waitSignalled(unsigned long msecs)
{
    const size_t n = m_waitHandles.size();
    // More than one group: each is looked at in index order, so the first
    // signalled one found has the lowest index; then the first is waited on.
    if (n > MAXIMUM_WAIT_OBJECTS) {
        // With 150 timers the groups start at 0, 64 and 128 and hold 64, 64 and 22 handles; a
        // signal at place 5 of the third returns 133. These looks do not block. If they find
        // nothing, the timed wait below covers the first 64 only, and the rest are looked at again
        // on the next call.
        for (size_t first = 0; first < n; first += MAXIMUM_WAIT_OBJECTS) {
            const DWORD count = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, n - first));
            const DWORD r = WaitForMultipleObjects(count, m_waitHandles.data() + first, FALSE, 0);
            if (r < WAIT_OBJECT_0 + count)
                return static_cast<int>(first + (r - WAIT_OBJECT_0));
        }
    }
    const DWORD count = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, n));
    const DWORD r = WaitForMultipleObjects(count, m_waitHandles.data(), FALSE, msecs);
    // The results for a time-out and a failure both lie above any index, so this one comparison
    // turns them into -1.
    return r < WAIT_OBJECT_0 + count ? static_cast<int>(r - WAIT_OBJECT_0) : -1;
}

void TimerQueue::Private::dispatch(uint32_t id)
{
    std::shared_ptr<const TimerCallback> cb;
    int64_t counter = 0;
    int64_t interval = 0;
    bool periodic = true;
    {
        base::CMutexLocker locker(m_mutex);
        auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second.cancelled)
            return;  // cancelled since the wait
        TimerInfo& info = it->second;
        // Counts calls, not periods: a timer that expires several times before it is waited on is
        // signalled once.
        counter = static_cast<int64_t>(++info.counter);
        interval = info.interval;
        periodic = info.isPeriodic;
        cb = info.cb;
        m_dispatching = id;
    }
    callTimer(*cb, counter, interval);
    base::CMutexLocker locker(m_mutex);
    endDispatchLocked();
    if (!periodic) {
        auto it = m_timers.find(id);
        // A timer cancelled during its callback has already handed over its handle; retiring it
        // again would close it twice.
        if (it != m_timers.end() && !it->second.cancelled) {
            // Closed now; the record stays listed until the queue is cleared.
            CancelWaitableTimer(it->second.handle);
            m_retired.push_back(it->second.handle);
            it->second.handle = nullptr;
            it->second.cancelled = true;
            // Makes run rebuild its lists right after this dispatch, which drops and closes the
            // handle before the next wait.
            m_modified = true;
        }
    }
}

void TimerQueue::Private::run()
{
    {
        base::CMutexLocker locker(m_mutex);
        setWaitableTimers();
    }
    // Raises the system timer resolution so that the sleeps and waits of 1 ms come close to that
    // length; it has to be paired with timeEndPeriod of the same value.
    timeBeginPeriod(1);
    while (!m_exitflag) {
        // A change ends this hold even during a pause or with no timer armed, so that the lists
        // are rebuilt promptly. That is why they may still be empty below.
        while (!m_exitflag && !m_modified &&
               (m_waitHandles.empty() || (m_pauseflag && !m_stepflag) ||
                base::qnGetCurrentMicroSeconds() < m_startTimestamp))
            base::CThread::sleep(1);
        if (m_exitflag)
            break;
        m_stepflag = false;
        if (!m_waitHandles.empty()) {
            // One pass dispatches at most one timer, the lowest in id order of those found
            // signalled; the others keep their signal for later passes.
            const int index = waitSignalled(1);
            if (index >= 0)
                dispatch(m_waitIds[static_cast<size_t>(index)]);
        }
        // Comes after the dispatch, when no index into the old lists is in use any more.
        if (m_modified) {
            base::CMutexLocker locker(m_mutex);
            setWaitableTimers();
        }
    }
    timeEndPeriod(1);
}
