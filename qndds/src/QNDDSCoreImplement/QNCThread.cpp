// Function-driven thread record of the DDS core.
#include "QNCThread.h"

#include <string.h>

int QNCThreadInitial(QNCThread* thread, QNStaticThreadFunc threadFunc, const char* threadName, unsigned priority)
{
    memset(static_cast<void*>(thread), 0, sizeof(*thread));
    if (threadName != NULL) {
        // At most 255 characters are copied; the zeroed last byte ends a longer name.
        strncpy(thread->m_threadName, threadName, sizeof(thread->m_threadName) - 1);
    }
    thread->m_threadFunc = threadFunc;
    thread->m_priority = priority;
    return 0;
}

void QNCThreadSetStop(QNCThread* thread)
{
    // Only requests the stop; waiting for the thread is left to QNCThreadJoin.
    thread->m_bRun = false;
}
