// Semaphores of the DDS core.
#include "QNSemaphore.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "Duration_t.h"
#include "QNLog.h"
#include "QNMemPool.h"

namespace {

// Moves an absolute time forward by millisec and keeps tv_nsec below one second, as the timed
// waits require. Both nanosecond parts are under 1000000000, so their sum needs at most one carry.
// For example, 1 s 900000000 ns plus 2300 ms first gives 3 s and 1200000000 ns, then 4 s and
// 200000000 ns.
void addMillis(struct timespec* ts, unsigned millisec)
{
    ts->tv_sec += millisec / 1000u;
    ts->tv_nsec += (long)(millisec % 1000u) * 1000000L;
    if (ts->tv_nsec >= 1000000000L) {
        ts->tv_sec += 1;
        ts->tv_nsec -= 1000000000L;
    }
}

// Sets up the counter flavour. m_useCondition is set before anything can fail, so after a -2 every
// later call still takes the condition branch, and QNSemaphoreDestroy finds two NULL pointers and
// frees nothing.
int initCondition(QNSemaphore* sem, int nInitValue, int nMaxValue)
{
    sem->m_useCondition = true;
    sem->m_curSemNum = (unsigned)nInitValue;
    sem->m_maxSemNum = (unsigned)nMaxValue;
    sem->m_mutex = static_cast<pthread_mutex_t*>(QNMalloc(NULL, sizeof(pthread_mutex_t)));
    sem->m_condition = static_cast<pthread_cond_t*>(QNMalloc(NULL, sizeof(pthread_cond_t)));
    // Either allocation may have failed alone, so both are released and cleared together.
    if (sem->m_mutex == NULL || sem->m_condition == NULL) {
        QNDealloc(NULL, sem->m_mutex);
        QNDealloc(NULL, sem->m_condition);
        sem->m_mutex = NULL;
        sem->m_condition = NULL;
        QNDDS_LOG(QNLOG_ERROR, "malloc for condition semaphore failed.");
        return -2;
    }
    pthread_mutex_init(sem->m_mutex, NULL);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Deadlines come from the DDS clock; a clock a condition cannot use falls back to the monotonic one.
    sem->m_clockId = __atomic_load_n(&g_clockId, __ATOMIC_RELAXED);
    if (pthread_condattr_setclock(&attr, sem->m_clockId) != 0) {
        sem->m_clockId = CLOCK_MONOTONIC;
        pthread_condattr_setclock(&attr, sem->m_clockId);
    }
    pthread_cond_init(sem->m_condition, &attr);
    pthread_condattr_destroy(&attr);
    return 0;
}

int initUnnamed(QNSemaphore* sem, int nInitValue)
{
    sem->m_hSemaphore = static_cast<sem_t*>(QNMalloc(NULL, sizeof(sem_t)));
    if (sem->m_hSemaphore == NULL || sem_init(sem->m_hSemaphore, 0, (unsigned)nInitValue) != 0) {
        // The error code is copied before logging, since later library calls may overwrite errno.
        // A failed allocation is reported as ENOMEM because sem_init never ran.
        int err = sem->m_hSemaphore == NULL ? ENOMEM : errno;
        QNDDS_LOG(QNLOG_ERROR, "sem_init(%u) failed(%d %s).", (unsigned)nInitValue, err, strerror(err));
        QNDealloc(NULL, sem->m_hSemaphore);
        sem->m_hSemaphore = NULL;
        return -2;
    }
    // A NULL m_name is what later tells QNSemaphoreDestroy that the sem_t is heap memory owned
    // here, not a handle from sem_open.
    sem->m_name = NULL;
    sem->m_created = true;
    return 0;
}

// Creates the named semaphore, or opens it when the name already exists. O_EXCL makes the two
// cases distinguishable, and the result decides who removes the name later. nInitValue counts only
// on creation: opening an existing semaphore keeps its current count.
int initNamed(QNSemaphore* sem, int nInitValue, const char* name)
{
    // Owner-only: other users may not read or post another user's semaphore.
    sem_t* handle = sem_open(name, O_CREAT | O_EXCL, 0600, (unsigned)nInitValue);
    bool created = true;
    if (handle == SEM_FAILED) {
        int err = errno;
        if (err != EEXIST) {
            QNDDS_LOG(QNLOG_ERROR, "sem_open create semaphore(%s) failed(%d %s).", name, err, strerror(err));
            return -3;
        }
        handle = sem_open(name, 0);
        if (handle == SEM_FAILED) {
            err = errno;
            QNDDS_LOG(QNLOG_ERROR, "sem_open(%s) failed(%d %s).\n", name, err, strerror(err));
            return -4;
        }
        created = false;
    }
    size_t len = strlen(name);
    char* copy = static_cast<char*>(QNMalloc(NULL, (unsigned)(len + 1)));
    if (copy == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for sem name(%u) failed.", (unsigned)len);
        // Undoes only what this call did: a name that already existed belongs to its creator and
        // stays.
        if (created) {
            sem_unlink(name);
        }
        sem_close(handle);
        return -5;
    }
    memcpy(copy, name, len + 1);
    sem->m_hSemaphore = handle;
    sem->m_name = copy;
    sem->m_created = created;
    return 0;
}

SemaReturnCode takeFailed(int err)
{
    QNDDS_LOG(QNLOG_ERROR, "take semaphore failed(%d %s).", err, strerror(err));
    return SEMA_UNKNOWN_ERROR;
}

}  // namespace

// Chooses the flavour: useCondition wins over a name, and without either the semaphore is unnamed
// and private to the process. nMaxValue bounds only the condition flavour. The structure is
// cleared first, so it must not hold a live semaphore, whose resources would be lost.
int QNSemaphoreInit(QNSemaphore* sem, int nInitValue, int nMaxValue, const char* name, bool useCondition)
{
    memset(sem, 0, sizeof(*sem));
    sem->m_clockId = CLOCK_MONOTONIC;
    if (useCondition) {
        return initCondition(sem, nInitValue, nMaxValue);
    }
    if (name == NULL) {
        return initUnnamed(sem, nInitValue);
    }
    return initNamed(sem, nInitValue, name);
}

// Releases whatever the chosen flavour holds and clears the pointers, so a second call does
// nothing. No thread may still be waiting on or posting to the semaphore.
void QNSemaphoreDestroy(QNSemaphore* sem)
{
    if (sem == NULL) {
        return;
    }
    if (sem->m_useCondition) {
        if (sem->m_mutex != NULL) {
            pthread_mutex_destroy(sem->m_mutex);
            QNDealloc(NULL, sem->m_mutex);
            sem->m_mutex = NULL;
        }
        if (sem->m_condition != NULL) {
            pthread_cond_destroy(sem->m_condition);
            QNDealloc(NULL, sem->m_condition);
            sem->m_condition = NULL;
        }
        sem->m_curSemNum = 0;
        return;
    }
    if (sem->m_hSemaphore == NULL) {
        return;
    }
    if (sem->m_name == NULL) {
        sem_destroy(sem->m_hSemaphore);
        QNDealloc(NULL, sem->m_hSemaphore);
    } else {
        if (sem->m_created) {
            // Unlinking removes just the name. Processes that already have the semaphore open can
            // go on using it, while a later creation under this name makes a new one.
            sem_unlink(sem->m_name);
        }
        sem_close(sem->m_hSemaphore);
        QNDealloc(NULL, sem->m_name);
        sem->m_name = NULL;
    }
    sem->m_hSemaphore = NULL;
}

SemaReturnCode QNSemaphoreTake(QNSemaphore* sem)
{
    if (sem->m_useCondition) {
        pthread_mutex_lock(sem->m_mutex);
        // The count is checked again after each wake-up, because another taker may have used the
        // token first or the wake-up may be spurious.
        while (sem->m_curSemNum == 0) {
            pthread_cond_wait(sem->m_condition, sem->m_mutex);
        }
        sem->m_curSemNum--;
        pthread_mutex_unlock(sem->m_mutex);
        return SEMA_SUCCESSED;
    }
    if (sem->m_hSemaphore == NULL) {
        return takeFailed(EINVAL);
    }
    // A signal interrupting the wait is not a failure: wait on.
    while (sem_wait(sem->m_hSemaphore) != 0) {
        if (errno != EINTR) {
            return takeFailed(errno);
        }
    }
    return SEMA_SUCCESSED;
}

SemaReturnCode QNSemaphoreTakeWTime(QNSemaphore* sem, unsigned millisec)
{
    SemaReturnCode result = SEMA_UNKNOWN_ERROR;
    int err = 0;
    if (sem->m_useCondition) {
        struct timespec deadline;
        // The deadline must be read from the clock the condition variable was set up with, or the
        // wait would compare unrelated times. It is absolute and computed once, so repeated waits
        // don't lengthen the total.
        clock_gettime(sem->m_clockId, &deadline);
        addMillis(&deadline, millisec);
        pthread_mutex_lock(sem->m_mutex);
        // Woken without a token (a post at the bound, a spurious wake-up): wait on until the deadline.
        for (;;) {
            // Checking before waiting lets a call with millisec 0 still take a token that is
            // already there.
            if (sem->m_curSemNum > 0) {
                sem->m_curSemNum--;
                result = SEMA_SUCCESSED;
                break;
            }
            int ret = pthread_cond_timedwait(sem->m_condition, sem->m_mutex, &deadline);
            if (ret == ETIMEDOUT) {
                // The mutex is reacquired after the timeout, and a post may have slipped in
                // meanwhile. That token is taken rather than reported as a timeout.
                if (sem->m_curSemNum > 0) {
                    sem->m_curSemNum--;
                    result = SEMA_SUCCESSED;
                } else {
                    result = SEMA_OUT_OF_TIME;
                }
                break;
            }
            if (ret != 0) {
                err = ret;
                QNDDS_LOG(QNLOG_ERROR, "QNSemaphoreTakeWTime faild (%d %s).", ret, strerror(ret));
                break;
            }
        }
        pthread_mutex_unlock(sem->m_mutex);
    } else if (sem->m_hSemaphore == NULL) {
        err = EINVAL;
    } else {
        // Measured on the monotonic clock so a wall-clock change cannot stretch or cut the wait.
        struct timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        addMillis(&deadline, millisec);
        for (;;) {
            if (sem_clockwait(sem->m_hSemaphore, CLOCK_MONOTONIC, &deadline) == 0) {
                result = SEMA_SUCCESSED;
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == ETIMEDOUT) {
                result = SEMA_OUT_OF_TIME;
            } else {
                err = errno;
            }
            break;
        }
    }
    if (result == SEMA_UNKNOWN_ERROR) {
        // Called for its log line alone, as result already holds the value it returns.
        takeFailed(err);
    }
    return result;
}

// Takes a token without waiting for one. False covers both an empty semaphore and an error, and
// neither is logged.
bool QNSemaphoreTryTake(QNSemaphore* sem)
{
    if (sem->m_useCondition) {
        bool taken = false;
        pthread_mutex_lock(sem->m_mutex);
        if (sem->m_curSemNum > 0) {
            sem->m_curSemNum--;
            taken = true;
        }
        pthread_mutex_unlock(sem->m_mutex);
        return taken;
    }
    if (sem->m_hSemaphore == NULL) {
        return false;
    }
    int ret;
    do {
        ret = sem_trywait(sem->m_hSemaphore);
    } while (ret != 0 && errno == EINTR);
    return ret == 0;
}

void QNSemaphorePost(QNSemaphore* sem)
{
    if (sem->m_useCondition) {
        pthread_mutex_lock(sem->m_mutex);
        // At the bound the post is dropped silently. With a maximum of 1, two posts before any
        // take leave one token, so only one taker proceeds.
        if (sem->m_curSemNum < sem->m_maxSemNum) {
            sem->m_curSemNum++;
        }
        pthread_mutex_unlock(sem->m_mutex);
        pthread_cond_signal(sem->m_condition);
        return;
    }
    if (sem->m_hSemaphore == NULL || sem_post(sem->m_hSemaphore) != 0) {
        int err = sem->m_hSemaphore == NULL ? EINVAL : errno;
        QNDDS_LOG(QNLOG_ERROR, "sem_post failed(%d %s).", err, strerror(err));
    }
}

// Discards the pending tokens of the condition flavour, so the next take waits for a new post.
// POSIX semaphores, named or not, keep their count.
void QNSemaphoreReset(QNSemaphore* sem)
{
    if (sem->m_useCondition) {
        pthread_mutex_lock(sem->m_mutex);
        sem->m_curSemNum = 0;
        pthread_mutex_unlock(sem->m_mutex);
    }
}
