#ifndef QNDDS_QNCTHREAD_H
#define QNDDS_QNCTHREAD_H
/* Plain thread record driven by a function pointer. */
#include <atomic>
#ifdef _WIN32
#include "QNWindows.h"
#else
#include <pthread.h>
#endif

typedef void* (*QNStaticThreadFunc)(void* arg);

typedef struct QNCThread {
#ifdef _WIN32
    unsigned m_threadId;
    HANDLE m_hThread;
#else
    pthread_t m_threadId;
#endif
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
