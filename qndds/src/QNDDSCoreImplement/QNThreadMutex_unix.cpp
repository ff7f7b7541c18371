// Recursive mutex of the DDS core on POSIX threads: the platform half.
#include "QNThreadMutex.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif
#include <errno.h>
#include <sched.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "QNLog.h"
#include "QNSleep.h"
#include "QNThreadMutex_p.h"

namespace {

// A taken lock is mostly held for a short section, while a waiter that
// sleeps pays a wake-up that on a virtual machine with sleeping idle CPUs
// costs tens of microseconds, and its holder a wake call on release. So a
// contended acquire spins first, per lock only about as long as spinning has
// lately been seen to win (a lock held long soon sees its waiters sleep at
// once), and never longer than such a wake-up. Waiting 4 us instead cost a
// tenth of the unbatched reliable throughput. No spin at all while the
// thread may run on one CPU only, where the holder cannot run meanwhile.
const unsigned kMaxSpinNs = 20000;
const unsigned kMinSpinNs = 500;
const unsigned kFirstSpinNs = 4000;

}  // namespace

int QNThreadMutexNativeInit(QNThreadMutex* mutex)
{
    pthread_mutexattr_t attr;
    int ret = pthread_mutexattr_init(&attr);
    if (ret != 0) {
        QNDDS_LOG(QNLOG_ERROR, "init mutex attr error(%d %s).", ret, strerror(ret));
        return -1;
    }
    ret = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (ret != 0) {
        QNDDS_LOG(QNLOG_ERROR, "set mutex attr type error(%d %s).", ret, strerror(ret));
        pthread_mutexattr_destroy(&attr);
        return -2;
    }
    mutex->m_spinNs = kFirstSpinNs;
    ret = pthread_mutex_init(&mutex->m_lock, &attr);
    if (ret != 0) {
        QNDDS_LOG(QNLOG_ERROR, "init mutex error(%d %s).", ret, strerror(ret));
        pthread_mutexattr_destroy(&attr);
        return -3;
    }
    ret = pthread_mutexattr_destroy(&attr);
    if (ret != 0) {
        QNDDS_LOG(QNLOG_ERROR, "destroy mutex error(%d %s).", ret, strerror(ret));
        return -4;
    }
    return 0;
}

void QNThreadMutexNativeDestroy(QNThreadMutex* mutex)
{
    pthread_mutex_destroy(&mutex->m_lock);
}

namespace {

inline void learnSpin(QNThreadMutex* mutex, unsigned learnt, unsigned needed)
{
    __atomic_store_n(&mutex->m_spinNs, (unsigned)QNSpinLearnt(learnt, needed), __ATOMIC_RELAXED);
}

inline QN_UINT64 nowNs()
{
    return QNMonotonicNs();
}

}  // namespace

bool QNThreadMaySpin(uint64_t now)
{
    static const QN_UINT64 kRecheckNs = 100000000ull;
    thread_local QN_UINT64 t_checkedAt = 0;
    thread_local bool t_on = false;
    if (t_checkedAt == 0 || now - t_checkedAt > kRecheckNs) {
        cpu_set_t set;
        t_on = sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 1;
        t_checkedAt = now;
    }
    return t_on;
}

namespace {

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

}  // namespace

void QNThreadMutexNativeAcquire(QNThreadMutex* mutex)
{
    if (pthread_mutex_trylock(&mutex->m_lock) == 0) {
        return;
    }
    const QN_UINT64 start = nowNs();
    if (!QNThreadMaySpin(start)) {
        pthread_mutex_lock(&mutex->m_lock);
        return;
    }
    unsigned learnt = __atomic_load_n(&mutex->m_spinNs, __ATOMIC_RELAXED);
    learnt = learnt < kMaxSpinNs ? learnt : kMaxSpinNs;
    // Twice what lately sufficed, so that the estimate can grow again.
    const unsigned limit = 2 * learnt + kMinSpinNs < kMaxSpinNs ? 2 * learnt + kMinSpinNs : kMaxSpinNs;
    QN_UINT64 spent = 0;
    do {
        for (int i = 0; i < 16; ++i) {
            cpuRelax();
        }
        if (pthread_mutex_trylock(&mutex->m_lock) == 0) {
            learnSpin(mutex, learnt, (unsigned)(nowNs() - start));
            return;
        }
        spent = nowNs() - start;
    } while (spent < limit);
    learnSpin(mutex, learnt, 0);
    pthread_mutex_lock(&mutex->m_lock);
}

bool QNThreadMutexNativeAcquireWTime(QNThreadMutex* mutex, unsigned time)
{
    // Measured on the monotonic clock so that setting the wall clock cannot stretch the wait.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time / 1000u;
    deadline.tv_nsec += (long)(time % 1000u) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int ret;
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime does not intercept pthread_mutex_clocklock:
    // tell it about the acquisition, or it reports the matching release.
    __tsan_mutex_pre_lock(&mutex->m_lock, __tsan_mutex_try_lock);
#endif
    do {
        ret = pthread_mutex_clocklock(&mutex->m_lock, CLOCK_MONOTONIC, &deadline);
    } while (ret == EINTR);
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_post_lock(&mutex->m_lock, ret == 0 ? __tsan_mutex_try_lock : __tsan_mutex_try_lock_failed, 0);
#endif
    return ret == 0;
}

bool QNThreadMutexNativeTryAcquire(QNThreadMutex* mutex)
{
    return pthread_mutex_trylock(&mutex->m_lock) == 0;
}

void QNThreadMutexNativeRelease(QNThreadMutex* mutex)
{
    pthread_mutex_unlock(&mutex->m_lock);
}

namespace {

// The calling thread's id, asked of the kernel once per thread: every write
// asks whether it holds its publisher's lock. A forked child's thread has a
// new id and asks again.
thread_local int t_tid = 0;

void forgetTid()
{
    t_tid = 0;
}

int callerTid()
{
    static const int registered = pthread_atfork(NULL, NULL, forgetTid);
    (void)registered;
    if (t_tid == 0) {
        t_tid = (int)gettid();
    }
    return t_tid;
}

}  // namespace

int QNThreadMutexHoldsOfCaller(QNThreadMutex* mutex)
{
    // glibc keeps a recursive mutex's owner and depth in the mutex; reading
    // them avoids unlocking until an unlock fails, which thread checkers
    // rightly report as unlocking a mutex not held. Only the owner changes
    // them while it is the owner, so the read is stable for the caller.
    if (mutex->m_lock.__data.__owner != callerTid()) {
        return 0;
    }
    return (int)mutex->m_lock.__data.__count;
}

int QNThreadConditionInit(QNThreadCondition* cond)
{
    return pthread_cond_init(&cond->m_cond, NULL) == 0 ? 0 : -1;
}

void QNThreadConditionDestroy(QNThreadCondition* cond)
{
    pthread_cond_destroy(&cond->m_cond);
}

void QNThreadConditionWait(QNThreadCondition* cond, QNThreadMutex* mutex)
{
    pthread_cond_wait(&cond->m_cond, &mutex->m_lock);
}

void QNThreadConditionBroadcast(QNThreadCondition* cond)
{
    pthread_cond_broadcast(&cond->m_cond);
}
