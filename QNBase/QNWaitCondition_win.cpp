/*
 * Gives each waiting thread an event of its own and keeps the waiters in a queue, so that the
 * notifier chooses whom to wake. A wait queues its event while the caller's mutex is still held,
 * releases that mutex, sleeps, takes it back and then leaves the queue. The inner mutex guards the
 * queue, the free list and the signalled flags, and is taken after the caller's mutex in both
 * enter and leave.
 */
#include "QNWaitCondition.h"

#include <cstdio>
#include <list>
#include <windows.h>

namespace base {

// One per waiting thread; its manual-reset event is what the thread sleeps on.
class CWaitCondition::WaiterEvent {
public:
    WaiterEvent()
        : waiterPriority(0), signalled(false), eventHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~WaiterEvent() { CloseHandle(eventHandle); }
    WaiterEvent(const WaiterEvent&) = delete;
    WaiterEvent& operator=(const WaiterEvent&) = delete;

    int waiterPriority;
    // Stays true until the event is reused, so a second notify_one passes over a waiter that is
    // woken but still queued.
    bool signalled;
    HANDLE eventHandle;
};

namespace {
typedef CWaitCondition::WaiterEvent WaiterEvent;

void wake(WaiterEvent* w)
{
    SetEvent(w->eventHandle);
    w->signalled = true;
}
}  // namespace

class CWaitCondition::Private {
public:
    CMutex mutex{CMutex::NonRecursive};
    // Highest priority first; arrival order among equals.
    std::list<WaiterEvent*> waitQueue;
    std::list<WaiterEvent*> freeList;

    WaiterEvent* enter()
    {
        CMutexLocker locker(mutex);
        WaiterEvent* w;
        if (freeList.empty()) {
            w = new WaiterEvent;
        } else {
            w = freeList.front();
            freeList.pop_front();
        }
        w->waiterPriority = GetThreadPriority(GetCurrentThread());
        w->signalled = false;
        auto it = waitQueue.begin();
        // Comparing with >= puts a newcomer behind its equals: into priorities 2, 0, 0 a 1 goes
        // second and a 0 goes last.
        while (it != waitQueue.end() && (*it)->waiterPriority >= w->waiterPriority)
            ++it;
        waitQueue.insert(it, w);
        return w;
    }

    void leave(WaiterEvent* w, bool woken)
    {
        CMutexLocker locker(mutex);
        waitQueue.remove(w);
        // The event is manual-reset; left set, it would at once end the next wait that reuses it.
        ResetEvent(w->eventHandle);
        freeList.push_back(w);
        // A wake-up that met the time-out goes to the next waiter.
        if (!woken && w->signalled && !waitQueue.empty())
            wake(waitQueue.front());
    }
};

CWaitCondition::CWaitCondition() : d(new Private) {}

CWaitCondition::~CWaitCondition()
{
    if (!d->waitQueue.empty()) {
        std::fprintf(stderr, "CWaitCondition: Destroyed while threads are still waiting");
        for (WaiterEvent* w : d->waitQueue)
            delete w;
    }
    for (WaiterEvent* w : d->freeList)
        delete w;
    delete d;
}

bool CWaitCondition::wait(CMutex& mutex, unsigned long time)
{
    WaiterEvent* w = d->enter();
    mutex.unlock();
    const DWORD ms = time == static_cast<unsigned long>(-1) ? INFINITE : static_cast<DWORD>(time);
    // A notification sent since enter has left the event set, so the wait then returns
    // immediately; a time-out or a failure gives false.
    const bool woken = WaitForSingleObjectEx(w->eventHandle, ms, FALSE) == WAIT_OBJECT_0;
    mutex.lock();
    d->leave(w, woken);
    return woken;
}

bool CWaitCondition::wait(CMutexLocker& locker, unsigned long time)
{
    return wait(*locker.mutex(), time);
}

void CWaitCondition::notify_one()
{
    CMutexLocker locker(d->mutex);
    for (WaiterEvent* w : d->waitQueue) {
        if (!w->signalled) {
            wake(w);
            break;
        }
    }
}

void CWaitCondition::notify_all()
{
    CMutexLocker locker(d->mutex);
    for (WaiterEvent* w : d->waitQueue)
        wake(w);
}

}  // namespace base
