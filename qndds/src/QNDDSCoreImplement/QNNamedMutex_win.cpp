// Named mutex of the DDS core on a named Win32 mutex.
#include "QNNamedMutex.h"

#include <stdio.h>

// Opens or creates the Win32 mutex of the given name, so callers that pass the same name share one
// lock, each through its own handle.
int QNNamedMutexInitial(QNNamedMutex* mutex, const char* name)
{
    mutex->m_lock = CreateMutexA(NULL, FALSE, name);
    if (mutex->m_lock == NULL) {
        printf("CreateMutex faild(%u).", (unsigned)GetLastError());
        return -1;
    }
    return 0;
}

int QNNamedMutexAcquire(QNNamedMutex* mutex)
{
    DWORD ret = WaitForSingleObject(mutex->m_lock, INFINITE);
    if (ret != WAIT_OBJECT_0) {
        printf("WaitForSingleObject failed(%u).", (unsigned)GetLastError());
        return -1;
    }
    return 0;
}

int QNNamedMutexRelease(QNNamedMutex* mutex)
{
    ReleaseMutex(mutex->m_lock);
    return 0;
}

int QNNamedMutexFinalize(QNNamedMutex* mutex)
{
    CloseHandle(mutex->m_lock);
    // After CloseHandle the old value no longer names this mutex, so it is cleared.
    mutex->m_lock = NULL;
    return 0;
}
