#ifndef QNDDS_QNTHREADMUTEX_H
#define QNDDS_QNTHREADMUTEX_H
/* Recursive in-process mutex held by value inside the records it guards. */
#ifdef _WIN32
#include "QNWindows.h"

/* A critical section: recursive by nature. */
typedef struct QNThreadMutex {
    CRITICAL_SECTION m_lock;
} QNThreadMutex;
#else
#include <pthread.h>

typedef struct QNThreadMutex {
    pthread_mutex_t m_lock;
    unsigned m_spinNs; /* how long a contended acquire spins before it sleeps, learnt per lock */
} QNThreadMutex;
#endif
/* A condition waited on under a QNThreadMutex the waiter holds exactly once. */
typedef struct QNThreadCondition {
#ifdef _WIN32
    CONDITION_VARIABLE m_cond;
#else
    pthread_cond_t m_cond;
#endif
} QNThreadCondition;

int QNInitializeRecusiveLock(QNThreadMutex* mutex);
int QNThreadMutexInit(QNThreadMutex* mutex);
void QNThreadMutexDestroy(QNThreadMutex* mutex);
int QNThreadMutexAcquire(QNThreadMutex* mutex);
/* Waits at most `time` milliseconds: 0 when acquired, -2 when the time ran out. */
int QNThreadMutexAcquireWTime(QNThreadMutex* mutex, unsigned time);
/* 1 acquired, 0 busy; never blocks. */
int QNThreadMutexTryAcquire(QNThreadMutex* mutex);
int QNThreadMutexRelease(QNThreadMutex* mutex);
/* How many holds the calling thread has on the mutex (0 when it holds none). */
int QNThreadMutexHoldsOfCaller(QNThreadMutex* mutex);
int QNThreadConditionInit(QNThreadCondition* cond);
void QNThreadConditionDestroy(QNThreadCondition* cond);
/* Lets go of `mutex` while it waits; the caller holds it once. */
void QNThreadConditionWait(QNThreadCondition* cond, QNThreadMutex* mutex);
void QNThreadConditionBroadcast(QNThreadCondition* cond);


/* Bounded spins (contended locks, receive threads looking for more). */
#include <stdint.h>
#include <time.h>
inline uint64_t QNMonotonicNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}
/* A learnt spin moves an eighth of the way to what the last one needed: its
 * time when it won, nothing when it lost. */
inline int64_t QNSpinLearnt(int64_t learnt, int64_t needed)
{
    return learnt + (needed - learnt) / 8;
}
/* Whether the calling thread may spin at all: it may run on more than one
 * CPU (looked up again after a while; a thread may be pinned later). Never on
 * Windows, whose locks do not spin. */
bool QNThreadMaySpin(uint64_t nowNs);

#endif /* QNDDS_QNTHREADMUTEX_H */
