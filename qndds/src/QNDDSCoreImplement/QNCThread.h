#ifndef QNDDS_QNCTHREAD_H
#define QNDDS_QNCTHREAD_H
/* Plain thread record driven by a function pointer. */
#include <pthread.h>

#include <atomic>

typedef void* (*QNStaticThreadFunc)(void* arg);

typedef struct QNCThread {
    pthread_t m_threadId;
    char m_threadName[256];
    std::atomic<bool> m_bRun; /* polled by the thread function while others clear it */
    QNStaticThreadFunc m_threadFunc;
    unsigned m_priority; /* stored only */
} QNCThread;

int QNCThreadInitial(QNCThread* thread, QNStaticThreadFunc threadFunc, const char* threadName, unsigned priority);
/* 0xFFFF or 0 means no affinity. */
bool QNCThreadStart(QNCThread* thread, unsigned coreAffinityMask, void* arg);
/* Waits for the thread; a positive timeout (ms) bounds the wait. */
void QNCThreadJoin(QNCThread* thread, int timeout);
void QNCThreadSetStop(QNCThread* thread);

#endif /* QNDDS_QNCTHREAD_H */
