// Recursive mutex of the DDS core on a critical section: the platform half.
#include "QNThreadMutex.h"

#include "QNThreadMutex_p.h"

int QNThreadMutexNativeInit(QNThreadMutex* mutex)
{
    InitializeCriticalSection(&mutex->m_lock);
    return 0;
}

void QNThreadMutexNativeDestroy(QNThreadMutex* mutex)
{
    DeleteCriticalSection(&mutex->m_lock);
}

void QNThreadMutexNativeAcquire(QNThreadMutex* mutex)
{
    EnterCriticalSection(&mutex->m_lock);
}

// Critical sections have no timed entry: try until the time runs out.
bool QNThreadMutexNativeAcquireWTime(QNThreadMutex* mutex, unsigned time)
{
    const ULONGLONG until = GetTickCount64() + time;
    for (;;) {
        if (TryEnterCriticalSection(&mutex->m_lock)) {
            return true;
        }
        if (GetTickCount64() >= until) {
            return false;
        }
        Sleep(1);
    }
}

bool QNThreadMutexNativeTryAcquire(QNThreadMutex* mutex)
{
    return TryEnterCriticalSection(&mutex->m_lock) != 0;
}

void QNThreadMutexNativeRelease(QNThreadMutex* mutex)
{
    LeaveCriticalSection(&mutex->m_lock);
}

int QNThreadMutexHoldsOfCaller(QNThreadMutex* mutex)
{
    // Only the owner changes these while it owns the section.
    if ((DWORD)(ULONG_PTR)mutex->m_lock.OwningThread != GetCurrentThreadId()) {
        return 0;
    }
    return (int)mutex->m_lock.RecursionCount;
}

int QNThreadConditionInit(QNThreadCondition* cond)
{
    InitializeConditionVariable(&cond->m_cond);
    return 0;
}

void QNThreadConditionDestroy(QNThreadCondition*)
{
}

void QNThreadConditionWait(QNThreadCondition* cond, QNThreadMutex* mutex)
{
    SleepConditionVariableCS(&cond->m_cond, &mutex->m_lock, INFINITE);
}

void QNThreadConditionBroadcast(QNThreadCondition* cond)
{
    WakeAllConditionVariable(&cond->m_cond);
}

bool QNThreadMaySpin(uint64_t nowNs)
{
    (void)nowNs;
    return false;
}
