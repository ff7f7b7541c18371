#ifndef QNDDS_QNTHREAD_H
#define QNDDS_QNTHREAD_H
/* Thread class of the DDS core: subclasses give the run loop, which polls the
 * running flag. */
#include <atomic>
#ifdef _WIN32
#include "QNWindows.h"
#else
#include <pthread.h>
#include <sched.h>
#endif

class QNThread {
public:
    explicit QNThread(const char* threadName);
    virtual ~QNThread();
    QNThread(const QNThread&) = delete;
    QNThread& operator=(const QNThread&) = delete;

    virtual void run() = 0;
    virtual bool stop(unsigned exitCode);

    /* bSuspend has no effect here; 0xFFFFFFFF (or 0 in mask mode) means no affinity. */
    bool start(bool bSuspend, unsigned coreAffinityMask);
    /* Waits for the thread; a positive timeout (ms) bounds the wait. */
    void join(int timeout);
    void setStop(bool val);
    bool getStop();
    void suspend();
    void suspend_i();
    void resume();
    bool threadSetCoreAffinityMask(unsigned coreAffinityMask);
    unsigned getThreadID();
    /* The calling thread's id in the form getThreadID gives. */
    static unsigned currentThreadID();
    const char* getThreadName();
    void setThreadName(const char* threadName);

    static void* StaticThreadFunc(void* arg);

protected:
#ifdef _WIN32
    std::atomic<unsigned> m_threadId{0};
#else
    /* Atomic: join() clears it while other threads may ask for it. */
    std::atomic<pthread_t> m_threadId{0};
#endif
    char m_threadName[256];
    std::atomic<bool> m_bRun;
    std::atomic<bool> m_suspended;
#ifdef _WIN32
    HANDLE m_hThread = NULL;
#endif
};

#ifndef _WIN32

/* Processor set of an affinity value: one CPU number 0..63 when the system
 * configuration says so, else a mask of processors 0..31. False (after the
 * range message) for a CPU number above 63. */
bool QNThreadAffinityToCpuSet(unsigned value, cpu_set_t* set);
/* Deadline `timeout` ms ahead on the monotonic clock. */
void QNThreadDeadline(int timeout, struct timespec* deadline);
#endif

#endif /* QNDDS_QNTHREAD_H */
