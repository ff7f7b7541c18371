// Function-driven thread record of the DDS core on _beginthreadex.
#include "QNCThread.h"

#include <errno.h>
#include <process.h>
#include <stdio.h>

#include <new>

namespace {

// Carries the function and its argument through the single pointer that _beginthreadex hands to
// threadEntry.
struct Start {
    QNStaticThreadFunc func;
    void* arg;
};

unsigned __stdcall threadEntry(void* p)
{
    // The new thread owns the heap block. It copies the contents and frees the block first, so
    // nothing stays allocated while the function runs.
    Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.func(start.arg);
    return 0;
}

}  // namespace

bool QNCThreadStart(QNCThread* thread, unsigned coreAffinityMask, void* arg)
{
    if (thread->m_bRun) {
        return true;
    }
    if (thread->m_threadFunc == NULL) {
        return false;
    }
    Start* start = new (std::nothrow) Start{thread->m_threadFunc, arg};
    if (start == NULL) {
        return false;
    }
    // Raised before creation, since the new thread may poll the flag immediately.
    thread->m_bRun = true;
    unsigned id = 0;
    uintptr_t h = _beginthreadex(NULL, 0, threadEntry, start, 0, &id);
    if (h == 0) {
        printf("_beginthreadex failed errno(%d).\n", errno);
        // No thread was created to take over the block, so it is freed here.
        delete start;
        thread->m_bRun = false;
        return false;
    }
    thread->m_hThread = reinterpret_cast<HANDLE>(h);
    thread->m_threadId = id;
    // The value is always a mask, 0xFFFF included.
    if (SetThreadAffinityMask(thread->m_hThread, (DWORD_PTR)coreAffinityMask) == 0) {
        printf("set main thread to cpu0 failed.\n");
    }
    return thread->m_bRun;
}

void QNCThreadJoin(QNCThread* thread, int timeout)
{
    if (thread->m_hThread == NULL) {
        return;
    }
    // A timeout of zero or less waits without limit. If a bounded wait expires, the handle is kept
    // open for another join.
    if (WaitForSingleObject(thread->m_hThread, timeout > 0 ? (DWORD)timeout : INFINITE) == WAIT_OBJECT_0) {
        CloseHandle(thread->m_hThread);
        thread->m_hThread = NULL;
        thread->m_threadId = 0;
    }
}
