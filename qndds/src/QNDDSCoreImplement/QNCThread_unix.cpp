// Function-driven thread record of the DDS core on POSIX threads.
#include "QNCThread.h"

#include <stdio.h>
#include <time.h>

#include "QNThread.h"

bool QNCThreadStart(QNCThread* thread, unsigned coreAffinityMask, void* arg)
{
    // A second start while the flag is set creates no thread and reports success.
    if (thread->m_bRun) {
        return true;
    }
    if (thread->m_threadFunc == NULL) {
        return false;
    }
    // Set before the thread exists, so that a function polling the flag does not see false and
    // leave at once. The failure paths below clear it again.
    thread->m_bRun = true;
    if (coreAffinityMask != 0xFFFFu && coreAffinityMask != 0) {
        cpu_set_t set;
        if (!QNThreadAffinityToCpuSet(coreAffinityMask, &set)) {
            thread->m_bRun = false;
            return false;
        }
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        // A refused affinity is only reported; the thread is still created with these attributes.
        if (pthread_attr_setaffinity_np(&attr, sizeof(set), &set) != 0) {
            printf("Linux QNCThreadStart Pthread_Attr_Setaffinity_np Failed!\n");
        }
        int ret = pthread_create(&thread->m_threadId, &attr, thread->m_threadFunc, arg);
        pthread_attr_destroy(&attr);
        if (ret != 0) {
            printf("Linux QNCThreadStart Pthread_Create With SetAffinity Failed Errno(%d).\n", ret);
            thread->m_bRun = false;
            return false;
        }
    } else {
        int ret = pthread_create(&thread->m_threadId, NULL, thread->m_threadFunc, arg);
        if (ret != 0) {
            printf("pthread_create failed errno(%d).\n", ret);
            thread->m_bRun = false;
            return false;
        }
    }
    return thread->m_bRun;
}

void QNCThreadJoin(QNCThread* thread, int timeout)
{
    // Zero marks a record with nothing to join, either fresh from QNCThreadInitial or already
    // joined.
    if (thread->m_threadId == 0) {
        return;
    }
    int ret;
    if (timeout > 0) {
        struct timespec deadline;
        QNThreadDeadline(timeout, &deadline);
        ret = pthread_clockjoin_np(thread->m_threadId, NULL, CLOCK_MONOTONIC, &deadline);
    } else {
        ret = pthread_join(thread->m_threadId, NULL);
    }
    // After a timeout the id stays, so a later call can join the same thread.
    if (ret == 0) {
        thread->m_threadId = 0;
    }
}
