// Thread class of the DDS core on POSIX threads: the platform half.
#include "QNThread.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "QNDDSSystemConfigSeam.h"

// Turns a configured affinity value into a CPU set. With m_useCPUID set, the value is one CPU
// number, so 5 selects CPU 5; otherwise it is a bit mask, so 5 (binary 101) selects CPUs 0 and 2.
// Only CPU-number mode can fail.
bool QNThreadAffinityToCpuSet(unsigned value, cpu_set_t* set)
{
    // Callers pass an uninitialised set from their stack, so it has to be emptied before bits are
    // added.
    CPU_ZERO(set);
    if (g_qnddsSysConfig.m_useCPUID != 0) {
        if (value > 63) {
            printf("error cpuId(%u), cpuId should in [0, 63]\n", value);
            return false;
        }
        CPU_SET(value, set);
        return true;
    }
    for (unsigned k = 0; k < 32; ++k) {
        if ((value >> k) & 1u) {
            CPU_SET(k, set);
        }
    }
    return true;
}

// Builds an absolute deadline from a relative timeout in milliseconds. With the clock at 10.7 s
// and a timeout of 2500, the sums are 12 s and 1200000000 ns, which the carry turns into 13 s and
// 200000000 ns.
void QNThreadDeadline(int timeout, struct timespec* deadline)
{
    clock_gettime(CLOCK_MONOTONIC, deadline);
    deadline->tv_sec += timeout / 1000;
    deadline->tv_nsec += (long)(timeout % 1000) * 1000000L;
    if (deadline->tv_nsec >= 1000000000L) {
        deadline->tv_sec += 1;
        deadline->tv_nsec -= 1000000000L;
    }
}

// Only clears the flag and returns at once; run() has to notice it, and join() does the waiting.
bool QNThread::stop(unsigned exitCode)
{
    (void)exitCode;
    m_bRun = false;
    return true;
}

bool QNThread::start(bool bSuspend, unsigned coreAffinityMask)
{
    (void)bSuspend;
    if (m_bRun) {
        return true;
    }
    // Set before the thread exists, because a run() that loops on this flag, as QNTimer's does,
    // could otherwise leave immediately.
    m_bRun = true;
    bool useCpuId = g_qnddsSysConfig.m_useCPUID != 0;
    // All bits set means no pinning in both modes. Zero means it only for masks, since as a CPU
    // number it names CPU 0.
    bool noAffinity = coreAffinityMask == 0xFFFFFFFFu || (!useCpuId && coreAffinityMask == 0);
    if (!noAffinity) {
        cpu_set_t set;
        if (!QNThreadAffinityToCpuSet(coreAffinityMask, &set)) {
            m_bRun = false;
            return false;
        }
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        if (pthread_attr_setaffinity_np(&attr, sizeof(set), &set) != 0) {
            printf("Linux Pthread_Attr_Setaffinity_np Failed!\n");
        }
        pthread_t id = 0;
        int ret = pthread_create(&id, &attr, StaticThreadFunc, this);
        // A zero id marks that there is no thread to join.
        m_threadId = ret == 0 ? id : 0;
        pthread_attr_destroy(&attr);
        if (ret != 0) {
            printf("Linux Pthread_Create With SetAffinity Failed Errno(%d).\n", ret);
            m_bRun = false;
            return false;
        }
    } else {
        pthread_t id = 0;
        int ret = pthread_create(&id, NULL, StaticThreadFunc, this);
        m_threadId = ret == 0 ? id : 0;
        if (ret != 0) {
            printf("Linux Pthread_Create Without SetAffinity Failed Errno(%d).\n", ret);
            m_bRun = false;
            return false;
        }
    }
    return m_bRun;
}

void QNThread::join(int timeout)
{
    if (m_threadId == 0) {
        return;
    }
    int ret;
    if (timeout > 0) {
        struct timespec deadline;
        QNThreadDeadline(timeout, &deadline);
        // The deadline was read from CLOCK_MONOTONIC, so the join must name the same clock. A
        // timeout of zero or less takes the unlimited join instead.
        ret = pthread_clockjoin_np(m_threadId, NULL, CLOCK_MONOTONIC, &deadline);
    } else {
        ret = pthread_join(m_threadId, NULL);
    }
    // A joined thread is gone; a timed-out one can still be joined later.
    if (ret == 0) {
        m_threadId = 0;
    }
}

void QNThread::suspend_i()
{
}

void QNThread::resume()
{
}

bool QNThread::threadSetCoreAffinityMask(unsigned coreAffinityMask)
{
    cpu_set_t set;
    if (g_qnddsSysConfig.m_useCPUID != 0) {
        if (!QNThreadAffinityToCpuSet(coreAffinityMask, &set)) {
            m_bRun = false;
            return false;
        }
    } else {
        if (coreAffinityMask == 0) {
            return false;
        }
        // The result can be ignored because mask mode always succeeds.
        QNThreadAffinityToCpuSet(coreAffinityMask, &set);
    }
    if (m_threadId == 0) {
        return false;
    }
    if (pthread_setaffinity_np(m_threadId, sizeof(set), &set) != 0) {
        printf("Linux Pthread_Attr_Setaffinity_np Failed!\n");
        return false;
    }
    return true;
}

unsigned QNThread::getThreadID()
{
    // Narrowed to unsigned exactly as in currentThreadID(), so the two can be compared; the result
    // is no handle for pthread calls.
    return (unsigned)(unsigned long)m_threadId;
}

unsigned QNThread::currentThreadID()
{
    return (unsigned)(unsigned long)pthread_self();
}

void* QNThread::StaticThreadFunc(void* arg)
{
    QNThread* self = static_cast<QNThread*>(arg);
    // The system shows at most 15 characters of a thread's name.
    char shortName[16];
    strncpy(shortName, self->m_threadName, sizeof(shortName) - 1);
    // strncpy writes no terminator when the name fills all 15 copied characters.
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
    self->run();
    return NULL;
}
