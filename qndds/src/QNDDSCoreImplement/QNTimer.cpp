// The timer thread: one map of due events, one semaphore that wakes the thread
// whenever the earliest due time may have moved.
#include "QNTimer.h"
#include "QNLockRank.h"

#include <stdio.h>
#include <string.h>

#include "Duration_t.h"
#include "QNLog.h"
#include "QNSleep.h"

namespace {

const QN_UINT32 s_endlessWait = 0xFFFFFFFFu;
const size_t s_maxEvents = 65535;

QNTimerEvent* eventOf(QNTimerUserEvent* userEvent)
{
    return reinterpret_cast<QNTimerEvent*>(userEvent);
}

// The timer whose thread is the calling one, if any: a callback that removes
// its own event synchronously must not wait for itself.
thread_local const QNTimer* t_runningTimer = NULL;

// Due times from here on cannot be keyed (the key keeps 48 bits of time):
// they mean "never", as an endless period does.
const QN_UINT64 s_neverTime = (1ULL << (64 - QNTimer::TIME_SHIFT)) - 1;

QN_UINT64 dueAfter(QN_UINT64 now, QN_UINT64 duration)
{
    return duration >= s_neverTime - now ? s_neverTime : now + duration;
}

}  // namespace

const int QNTimer::TIME_SHIFT;
const QN_UINT64 QNTimer::ID_MASK;
const QN_INT64 QNTimer::TIME_MASK;
const QN_UINT64 QNTimer::MIN_THREAD_SUSPEND_DURATION;

QNTimer::QNTimer() : QNThread("QNTimer"), m_memPool(false, 0), m_beginTime(0), m_syncRemovals(0)
{
    memset(&m_sem, 0, sizeof(m_sem));
    int ret = QNThreadMutexInit(&m_lock);
    if (ret != 0) {
        printf("Initial timer thread mutex failed %d\n", ret);
    }
    QNThreadMutexSetRank(&m_lock, QNLOCK_RANK_TIMER, "timer lock");
    ret = QNSemaphoreInit(&m_sem, 0, 2, NULL, true);
    if (ret != 0) {
        printf("Initial timer semaphore failed %d\n", ret);
    }
    startClock();
}

QNTimer::~QNTimer()
{
    stopTimer();
    // Events of a timer that never ran still get their DELETING call.
    QNThreadMutexAcquire(&m_lock);
    destroyAllEvents();
    QNThreadMutexRelease(&m_lock);
    QNThreadMutexDestroy(&m_lock);
    QNSemaphoreDestroy(&m_sem);
}

int QNTimer::startTimer(unsigned coreAffinityMask)
{
    if (m_bRun) {
        return 0;
    }
    return start(false, coreAffinityMask) ? 0 : -1;
}

int QNTimer::stopTimer()
{
    if (!m_bRun) {
        return 0;
    }
    setStop(true);
    QNSemaphorePost(&m_sem);
    join(0);
    QNThreadMutexAcquire(&m_lock);
    // A synchronous remover still holds a pointer to its event: let it finish
    // before every event is freed.
    while (m_syncRemovals > 0) {
        QNThreadMutexRelease(&m_lock);
        QNSleep(1);
        QNThreadMutexAcquire(&m_lock);
    }
    int ret = destroyAllEvents();
    QNThreadMutexRelease(&m_lock);
    return ret;
}

void QNTimer::insertEvent(QNTimerEvent* ev)
{
    ev->mapId = makeKey(ev->nextTrigTime, ev->userEvent.id);
    m_events.insert(EVENT_MAP::value_type(ev->mapId, ev));
}

// Moves a scheduled event to trigTime and wakes the timer thread; false when it is not scheduled.
bool QNTimer::requeueEvent(QNTimerEvent* ev, QN_UINT64 trigTime)
{
    EVENT_MAP::iterator it = m_events.find(ev->mapId);
    if (it == m_events.end() || it->second != ev) {
        return false;
    }
    m_events.erase(it);
    ev->nextTrigTime = trigTime;
    insertEvent(ev);
    QNSemaphorePost(&m_sem);
    return true;
}

void QNTimer::freeEvent(QNTimerEvent* ev)
{
    m_idSet.erase(ev->userEvent.id);
    m_memPool.dealloc(ev);
}

QNTimerUserEvent* QNTimer::createEvent(QN_UINT64 duration, unsigned trigNum, QNTimerCallback callback,
                                       unsigned skipNum, void* param)
{
    if (callback == NULL || trigNum == 0 || duration == 0) {
        return NULL;
    }
    QNThreadMutexAcquire(&m_lock);
    if (m_idSet.size() >= s_maxEvents) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "too many events.");
        QNLogReleaseLock();
        QNThreadMutexRelease(&m_lock);
        return NULL;
    }
    // Lowest free id. Ids in use are unique and ascending, so when the largest
    // is size - 1 there is no gap and the walk can be skipped.
    QN_UINT32 candidate = 0;
    if (!m_idSet.empty()) {
        ID_SET::iterator last = m_idSet.end();
        --last;
        if ((size_t)*last + 1 == m_idSet.size()) {
            candidate = (QN_UINT32)m_idSet.size();
        } else {
            for (ID_SET::iterator it = m_idSet.begin(); it != m_idSet.end(); ++it) {
                if (candidate < *it) {
                    break;
                }
                candidate = (QN_UINT32)*it + 1;
            }
        }
    }
    const QN_UINT16 id = (QN_UINT16)candidate;
    QNTimerEvent* ev = static_cast<QNTimerEvent*>(m_memPool.allocImpl(sizeof(QNTimerEvent)));
    if (ev == NULL || !m_idSet.insert(id).second) {
        if (ev != NULL) {
            m_memPool.dealloc(ev);
        }
        QNThreadMutexRelease(&m_lock);
        return NULL;
    }
    const QN_UINT64 now = QNTimerGetNowTime();
    memset(ev, 0, sizeof(*ev));
    ev->callback = callback;
    ev->totalTrigNum = trigNum;
    ev->userEvent.totalTrigs = trigNum;
    ev->trigCounter = 0;
    ev->userEvent.triggered = 0;
    ev->skipNext = skipNum;
    ev->userEvent.totalSkip = 0;
    ev->timer = this;
    ev->activeFlag = true;
    ev->delFlag = false;
    ev->userEvent.delFlag = false;
    ev->userEvent.duration = duration;
    ev->userEvent.id = id;
    ev->userEvent.param = param;
    ev->skipDuration = 0;
    ev->nextTrigTime = dueAfter(now, duration);
    ev->lastTrigTime = now;
    ev->eventDurationResetFlag = false;
    ev->triggeringFlag = false;
    insertEvent(ev);
    QNSemaphorePost(&m_sem);
    QNThreadMutexRelease(&m_lock);
    return &ev->userEvent;
}

int QNTimer::removeEvent(QNTimerUserEvent* userEvent, bool syncDeletion)
{
    if (userEvent == NULL) {
        return 1;
    }
    QNTimerEvent* ev = eventOf(userEvent);
    if (ev->timer != this) {
        return -1;
    }
    QNThreadMutexAcquire(&m_lock);
    ev->delFlag = true;
    // Some callbacks look at it before they can take their entity's lock.
    __atomic_store_n(&ev->userEvent.delFlag, true, __ATOMIC_RELEASE);
    // A running callback may be setting its next period: the timer thread
    // makes an event removed meanwhile due at once when the call returns.
    if (!ev->triggeringFlag) {
        ev->userEvent.duration = 0;
    }
    // On the timer thread itself the running callback is the caller: waiting would never end.
    const bool onTimerThread = t_runningTimer == this;
    if (syncDeletion && !onTimerThread && ev->triggeringFlag) {
        // Counted, so the timer thread keeps the event alive until this waiter looks again.
        ++m_syncRemovals;
        while (ev->triggeringFlag) {
            QNThreadMutexRelease(&m_lock);
            QNSleep(1);
            QNThreadMutexAcquire(&m_lock);
        }
        --m_syncRemovals;
    }
    (void)requeueEvent(ev, QNTimerGetNowTime());
    QNThreadMutexRelease(&m_lock);
    return 0;
}

int QNTimer::setSkip(QNTimerUserEvent* userEvent, unsigned skipNum)
{
    if (userEvent == NULL) {
        return 1;
    }
    QNTimerEvent* ev = eventOf(userEvent);
    if (ev->timer != this) {
        return -1;
    }
    QNThreadMutexAcquire(&m_lock);
    ev->skipNext = skipNum;
    QNThreadMutexRelease(&m_lock);
    return 0;
}

int QNTimer::resetEventTrigCount(QNTimerUserEvent* userEvent, unsigned trigNum, unsigned skipNum)
{
    if (userEvent == NULL) {
        return 1;
    }
    QNTimerEvent* ev = eventOf(userEvent);
    if (ev->timer != this) {
        return -1;
    }
    QNThreadMutexAcquire(&m_lock);
    ev->activeFlag = true;
    ev->delFlag = false;
    ev->userEvent.delFlag = false;
    ev->skipNext = skipNum;
    ev->trigCounter = 0;
    ev->userEvent.triggered = 0;
    ev->userEvent.totalSkip = 0;
    if (trigNum != 0) {
        ev->totalTrigNum = trigNum;
    }
    ev->userEvent.totalTrigs = ev->totalTrigNum;
    QNThreadMutexRelease(&m_lock);
    return 0;
}

int QNTimer::resetEventDuration(QNTimerUserEvent* userEvent)
{
    if (userEvent == NULL) {
        return 1;
    }
    QNTimerEvent* ev = eventOf(userEvent);
    if (ev->timer != this) {
        return -1;
    }
    QNThreadMutexAcquire(&m_lock);
    const QN_UINT64 now = QNTimerGetNowTime();
    ev->eventDurationResetFlag = true;
    const QN_UINT64 due = dueAfter(now, ev->userEvent.duration);
    ev->skipDuration = due - ev->nextTrigTime;
    ev->nextTrigTime = due;
    QNThreadMutexRelease(&m_lock);
    return 0;
}

int QNTimer::resetEventDuration(QNTimerUserEvent* userEvent, QN_UINT64 duration)
{
    if (userEvent == NULL) {
        return 1;
    }
    QNTimerEvent* ev = eventOf(userEvent);
    if (ev->timer != this) {
        return -2;
    }
    QNThreadMutexAcquire(&m_lock);
    const QN_UINT64 due = dueAfter(QNTimerGetNowTime(), duration);
    if (!requeueEvent(ev, due)) {
        // Out of the queue while its call runs. Its own callback sets the
        // duration itself; another thread's new period must not be lost when
        // the run loop puts the event back.
        if (!ev->triggeringFlag || ev->delFlag || t_runningTimer == this) {
            QNThreadMutexRelease(&m_lock);
            return -3;
        }
        ev->nextTrigTime = due;
        ev->eventDurationResetFlag = true;
    }
    ev->userEvent.duration = duration;
    QNThreadMutexRelease(&m_lock);
    return 0;
}

int QNTimer::destroyAllEvents()
{
    // Take each entry out before its call, so a callback that touches the
    // timer never sees a half-destroyed map.
    while (!m_events.empty()) {
        EVENT_MAP::iterator it = m_events.begin();
        QNTimerEvent* ev = it->second;
        m_events.erase(it);
        m_idSet.erase(ev->userEvent.id);
        ev->callback(DELETING, &ev->userEvent);
        m_memPool.dealloc(ev);
    }
    return 0;
}

QN_UINT32 QNTimer::waitTimeLocked(QN_UINT64 now)
{
    if (m_events.empty()) {
        return s_endlessWait;
    }
    QN_UINT64 due = m_events.begin()->first >> TIME_SHIFT;
    if (due <= now) {
        return 0;
    }
    if (due >= s_neverTime) {
        return s_endlessWait;
    }
    QN_UINT64 wait = due - now;
    return wait >= s_endlessWait ? s_endlessWait - 1 : (QN_UINT32)wait;
}

void QNTimer::run()
{
    t_runningTimer = this;
    QNThreadMutexAcquire(&m_lock);
    {
        // Periods of events created before the start count from now.
        const QN_UINT64 now = QNTimerGetNowTime();
        const size_t count = m_events.size();
        QNTimerEvent** pending = NULL;
        if (count > 0) {
            pending = static_cast<QNTimerEvent**>(m_memPool.allocImpl(count * sizeof(QNTimerEvent*)));
        }
        if (pending != NULL) {
            size_t n = 0;
            for (EVENT_MAP::iterator it = m_events.begin(); it != m_events.end() && n < count; ++it) {
                pending[n++] = it->second;
            }
            m_events.clear();
            for (size_t i = 0; i < n; ++i) {
                pending[i]->nextTrigTime = dueAfter(now, pending[i]->userEvent.duration);
                pending[i]->lastTrigTime = now;
                insertEvent(pending[i]);
            }
            m_memPool.dealloc(pending);
        }
    }
    QNThreadMutexRelease(&m_lock);

    QN_UINT32 waitTime = 0;
    while (m_bRun) {
        QNSemaphoreTakeWTime(&m_sem, waitTime);
        if (!m_bRun) {
            break;
        }
        QNThreadMutexAcquire(&m_lock);
        const QN_UINT64 now = QNTimerGetNowTime();
        const QN_UINT64 limit = (now << TIME_SHIFT) + ID_MASK;
        while (!m_events.empty() && m_events.begin()->first <= limit) {
            EVENT_MAP::iterator first = m_events.begin();
            QNTimerEvent* ev = first->second;
            m_events.erase(first);
            const bool removing = ev->delFlag;
            if (removing && m_syncRemovals > 0) {
                // A remover waiting with syncDeletion still reads the event: try again next millisecond.
                ev->nextTrigTime = now + 1;
                insertEvent(ev);
                continue;
            }
            if (removing) {
                // The owner frees its resources here, whatever skips or resets were pending.
                ++ev->trigCounter;
                ev->userEvent.triggered = ev->trigCounter;
                ev->triggeringFlag = true;
                QNThreadMutexRelease(&m_lock);
                ev->callback(DELETING, &ev->userEvent);
                QNThreadMutexAcquire(&m_lock);
                ev->triggeringFlag = false;
                // A synchronous remover that came while this call ran still
                // reads the event; it looks again within a millisecond.
                while (m_syncRemovals > 0) {
                    QNThreadMutexRelease(&m_lock);
                    QNSleep(1);
                    QNThreadMutexAcquire(&m_lock);
                }
                freeEvent(ev);
                continue;
            }
            if (!ev->eventDurationResetFlag) {
                if (ev->skipNext != 0) {
                    if (ev->skipNext != 0xFFFFFFFFu) {
                        --ev->skipNext;
                    }
                    __atomic_fetch_add(&ev->userEvent.totalSkip, 1u, __ATOMIC_RELAXED); // read by waiters off the lock
                } else if (ev->activeFlag) {
                    ++ev->trigCounter;
                    ev->userEvent.triggered = ev->trigCounter;
                    ev->triggeringFlag = true;
                    QNThreadMutexRelease(&m_lock);
                    ev->callback(NORMAL, &ev->userEvent);
                    QNThreadMutexAcquire(&m_lock);
                    ev->triggeringFlag = false;
                    if (ev->delFlag) {
                        ev->userEvent.duration = 0;
                    }
                    if (ev->trigCounter >= ev->totalTrigNum) {
                        ev->activeFlag = false;
                    }
                }
            }
            // A zero period without a removal would bring the event due again at once, forever.
            if (ev->userEvent.duration == 0 && !ev->delFlag) {
                ev->userEvent.duration = MIN_THREAD_SUSPEND_DURATION;
            }
            ev->lastTrigTime = now;
            if (ev->eventDurationResetFlag) {
                ev->eventDurationResetFlag = false;
            } else {
                ev->nextTrigTime = dueAfter(now, ev->userEvent.duration);
            }
            insertEvent(ev);
        }
        waitTime = waitTimeLocked(now);
        QNThreadMutexRelease(&m_lock);
    }
}
