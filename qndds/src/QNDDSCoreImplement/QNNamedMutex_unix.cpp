// Robust process-shared mutex of the DDS core.
#include "QNNamedMutex.h"

#include <errno.h>
#include <stdio.h>

// Builds a pthread mutex that several processes can share and that survives the death of its
// holder: the attributes are needed only while it is initialised, which has to happen once before
// the first acquire, and an acquire that inherits the lock from a dead holder repairs it before
// returning 0.
int QNNamedMutexInitial(QNNamedMutex* mutex, const char* name)
{
    (void)name;
    pthread_mutexattr_t attr;
    int ret = pthread_mutexattr_init(&attr);
    if (ret != 0) {
        printf("init mutex attr error(%d).\n", ret);
        return -1;
    }
    ret = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (ret != 0) {
        printf("set mutex attr robust error(%d).\n", ret);
        pthread_mutexattr_destroy(&attr);
        return -2;
    }
    ret = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    if (ret != 0) {
        printf("set mutex attr pshared error(%d).\n", ret);
        pthread_mutexattr_destroy(&attr);
        return -2;
    }
    ret = pthread_mutex_init(&mutex->m_lock, &attr);
    if (ret != 0) {
        printf("init mutex error(%d).\n", ret);
        pthread_mutexattr_destroy(&attr);
        return -3;
    }
    ret = pthread_mutexattr_destroy(&attr);
    if (ret != 0) {
        printf("init mutex error(%d).\n", ret);
        return -4;
    }
    return 0;
}

int QNNamedMutexAcquire(QNNamedMutex* mutex)
{
    int ret = pthread_mutex_lock(&mutex->m_lock);
    // EOWNERDEAD still gives the lock to this caller. Without the call below, the next unlock
    // would leave the mutex unusable and later locks would fail with ENOTRECOVERABLE.
    if (ret == EOWNERDEAD) {
        // The previous holder died inside its critical section; the shared
        // state it guarded is taken as it is and the lock stays usable.
        ret = pthread_mutex_consistent(&mutex->m_lock);
    }
    return ret == 0 ? 0 : -1;
}

int QNNamedMutexRelease(QNNamedMutex* mutex)
{
    pthread_mutex_unlock(&mutex->m_lock);
    return 0;
}

int QNNamedMutexFinalize(QNNamedMutex* mutex)
{
    pthread_mutex_destroy(&mutex->m_lock);
    return 0;
}
