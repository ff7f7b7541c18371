#ifndef QNDDS_QNSEMAPHORE_H
#define QNDDS_QNSEMAPHORE_H
/* Counting semaphore in three flavours: a bounded counter under a mutex with a
 * condition variable, an unnamed POSIX semaphore, a named POSIX semaphore
 * shared between processes. */
#ifdef _WIN32
#include "QNWindows.h"
#else
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#endif

typedef enum SemaReturnCode {
    SEMA_OUT_OF_TIME = 1,
    SEMA_SUCCESSED = 2,
    SEMA_UNKNOWN_ERROR = 4
} SemaReturnCode;

#ifdef _WIN32
/* A Win32 semaphore, named when a name is given; the system bounds its count. */
typedef struct QNSemaphore {
    HANDLE m_hSemaphore;
} QNSemaphore;
#else
typedef struct QNSemaphore {
    sem_t* m_hSemaphore;
    char* m_name;
    bool m_created;
    bool m_useCondition;
    pthread_cond_t* m_condition;
    pthread_mutex_t* m_mutex;
    unsigned m_curSemNum;
    unsigned m_maxSemNum;
    clockid_t m_clockId; /* condition flavour: the clock its condition variable measures on */
} QNSemaphore;
#endif

/* 0, or -2 (unnamed), -3 (named, creation), -4 (named, opening), -5 (name copy). */
int QNSemaphoreInit(QNSemaphore* sem, int nInitValue, int nMaxValue, const char* name, bool useCondition);
void QNSemaphoreDestroy(QNSemaphore* sem);
SemaReturnCode QNSemaphoreTake(QNSemaphore* sem);
/* SEMA_SUCCESSED only when a token was taken. */
SemaReturnCode QNSemaphoreTakeWTime(QNSemaphore* sem, unsigned millisec);
bool QNSemaphoreTryTake(QNSemaphore* sem);
void QNSemaphorePost(QNSemaphore* sem);
void QNSemaphoreReset(QNSemaphore* sem);

#endif /* QNDDS_QNSEMAPHORE_H */
