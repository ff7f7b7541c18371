/*
 * Builds the wait condition on a pthread condition variable with an inner mutex of its own. A
 * waiter registers under the inner mutex before it lets go of the caller's mutex, so a notifier,
 * which needs the inner mutex too, cannot slip in before the waiter sleeps. Two counters under
 * that mutex tell real wake-ups from spurious ones.
 */
#include "QNWaitCondition.h"

#include "QNGlobal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace base {

namespace {

using details::reportError;

void normalizedTimespec(struct timespec& t)
{
    while (t.tv_nsec > 999999999) {
        ++t.tv_sec;
        t.tv_nsec -= 1000000000;
    }
    while (t.tv_nsec < 0) {
        --t.tv_sec;
        t.tv_nsec += 1000000000;
    }
}

}  // namespace

class CWaitCondition::Private {
public:
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    int waiters = 0;
    // Wake-ups granted but not yet taken; a waiter takes one before it returns true.
    int wakeups = 0;

    // Called holding `mutex`; releases it.
    bool innerWait(unsigned long time)
    {
        int code;
        for (;;) {
            if (time == ULONG_MAX) {
                code = pthread_cond_wait(&cond, &mutex);
            } else {
                // Finite waits are a signed 32-bit count of milliseconds.
                const long ms = static_cast<long>(static_cast<int32_t>(
                    time > static_cast<unsigned long>(INT32_MAX) ? INT32_MAX : time));
                struct timespec ts;
                // This has to be the clock chosen in the constructor, as the deadline is an
                // absolute time on it. 1500 ms from 10 s 600000000 ns gives 11 s 1100000000 ns,
                // which is normalized to 12 s 100000000 ns.
                clock_gettime(CLOCK_MONOTONIC, &ts);
                ts.tv_sec += ms / 1000;
                ts.tv_nsec += (ms % 1000) * 1000000L;
                normalizedTimespec(ts);
                code = pthread_cond_timedwait(&cond, &mutex, &ts);
            }
            if (code == 0 && wakeups == 0)
                continue;  // spurious
            break;
        }
        QN_ASSERT_X(waiters > 0, "CWaitCondition::wait", "internal error (waiters)");
        --waiters;
        if (code == 0) {
            QN_ASSERT_X(wakeups > 0, "CWaitCondition::wait", "internal error (wakeups)");
            --wakeups;
        }
        // Must come before the caller's mutex is locked again: a thread holding that one may be
        // blocked in notify_one, waiting for this one.
        reportError(pthread_mutex_unlock(&mutex), "CWaitCondition::wait()", "mutex unlock");
        if (code != 0 && code != ETIMEDOUT)
            reportError(code, "CWaitCondition::wait()", "cv wait");
        return code == 0;
    }
};

CWaitCondition::CWaitCondition() : d(new Private)
{
    reportError(pthread_mutex_init(&d->mutex, nullptr), "CWaitCondition", "mutex init");
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    reportError(pthread_cond_init(&d->cond, &attr), "CWaitCondition", "cv init");
    pthread_condattr_destroy(&attr);
}

CWaitCondition::~CWaitCondition()
{
    reportError(pthread_cond_destroy(&d->cond), "CWaitCondition", "cv destroy");
    reportError(pthread_mutex_destroy(&d->mutex), "CWaitCondition", "mutex destroy");
    delete d;
}

bool CWaitCondition::wait(CMutex& mutex, unsigned long time)
{
    const int code = pthread_mutex_lock(&d->mutex);
    if (code != 0) {
        reportError(code, "CWaitCondition::wait()", "mutex lock");
        // The caller's mutex has not been released here, so it is still held, as after a completed
        // wait.
        return false;
    }
    ++d->waiters;
    // From here another thread can take the caller's mutex and change the condition, but its
    // notification waits at d->mutex until innerWait sleeps.
    mutex.unlock();
    const bool woken = d->innerWait(time);
    mutex.lock();
    return woken;
}

bool CWaitCondition::wait(CMutexLocker& locker, unsigned long time)
{
    return wait(*locker.mutex(), time);
}

void CWaitCondition::notify_one()
{
    const int code = pthread_mutex_lock(&d->mutex);
    if (code != 0) {
        reportError(code, "CWaitCondition::notify_one()", "mutex lock");
        return;
    }
    // Capped at the number of waiters, so a notification nobody waits for is not saved up: with 2
    // waiters, three calls before either runs give 1, 2, 2.
    d->wakeups = d->wakeups + 1 < d->waiters ? d->wakeups + 1 : d->waiters;
    reportError(pthread_cond_signal(&d->cond), "CWaitCondition::notify_one()", "cv signal");
    reportError(pthread_mutex_unlock(&d->mutex), "CWaitCondition::notify_one()", "mutex unlock");
}

void CWaitCondition::notify_all()
{
    const int code = pthread_mutex_lock(&d->mutex);
    if (code != 0) {
        reportError(code, "CWaitCondition::notify_all()", "mutex lock");
        return;
    }
    d->wakeups = d->waiters;
    reportError(pthread_cond_broadcast(&d->cond), "CWaitCondition::notify_all()", "cv broadcast");
    reportError(pthread_mutex_unlock(&d->mutex), "CWaitCondition::notify_all()", "mutex unlock");
}

}  // namespace base
