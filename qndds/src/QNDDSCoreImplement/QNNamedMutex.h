#ifndef QNDDS_QNNAMEDMUTEX_H
#define QNDDS_QNNAMEDMUTEX_H
/* Robust process-shared mutex, placed by its user in shared memory and
 * identified by where it lies there (the name is not used on Linux). */
#ifdef _WIN32
#include "QNWindows.h"

/* A named Win32 mutex: it serialises the holders of the same name. */
typedef struct QNNamedMutex {
    HANDLE m_lock;
} QNNamedMutex;
#else
#include <pthread.h>

typedef struct QNNamedMutex {
    pthread_mutex_t m_lock;
} QNNamedMutex;
#endif

/* 0, or -1 to -4 when building the mutex fails. */
int QNNamedMutexInitial(QNNamedMutex* mutex, const char* name);
/* 0 once the lock is held (a holder that died is recovered from); -1 when it cannot be taken. */
int QNNamedMutexAcquire(QNNamedMutex* mutex);
int QNNamedMutexRelease(QNNamedMutex* mutex);
int QNNamedMutexFinalize(QNNamedMutex* mutex);

#endif /* QNDDS_QNNAMEDMUTEX_H */
