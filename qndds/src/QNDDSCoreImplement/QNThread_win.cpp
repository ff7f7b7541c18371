// Thread class of the DDS core on _beginthreadex: the platform half.
#include "QNThread.h"

#include <errno.h>
#include <process.h>
#include <stdio.h>

namespace {

// Adapts StaticThreadFunc to the calling convention and return type that _beginthreadex requires.
unsigned __stdcall threadEntry(void* arg)
{
    QNThread::StaticThreadFunc(arg);
    return 0;
}

}  // namespace

bool QNThread::stop(unsigned exitCode)
{
    // Without a handle, or with the flag already cleared, nothing is done and success is reported.
    if (m_hThread != NULL && m_bRun) {
        m_bRun = false;
        if (!TerminateThread(m_hThread, exitCode)) {
            return false;
        }
        CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    return true;
}

bool QNThread::start(bool bSuspend, unsigned coreAffinityMask)
{
    if (m_bRun) {
        return true;
    }
    // Set before creation, so a run() that tests the flag finds it true from its first check.
    m_bRun = true;
    unsigned id = 0;
    uintptr_t h = _beginthreadex(NULL, 0, threadEntry, this, bSuspend ? CREATE_SUSPENDED : 0, &id);
    // _beginthreadex reports failure as 0 and leaves the reason in errno.
    if (h == 0) {
        printf("_beginthreadex failed errno(%d).\n", errno);
        m_bRun = false;
        return false;
    }
    // This handle stays open after the thread ends, until join() or stop() closes it.
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_threadId = id;
    // There is no CPU-number mode: the value is always a mask.
    if (SetThreadAffinityMask(m_hThread, (DWORD_PTR)coreAffinityMask) == 0) {
        printf("set main thread to cpu0 failed.\n");
    }
    return m_bRun;
}

void QNThread::join(int timeout)
{
    if (m_hThread == NULL) {
        return;
    }
    // Zero or a negative timeout waits without limit. After a timeout the handle and id are kept,
    // so a later join() can try again.
    if (WaitForSingleObject(m_hThread, timeout > 0 ? (DWORD)timeout : INFINITE) == WAIT_OBJECT_0) {
        CloseHandle(m_hThread);
        m_hThread = NULL;
        m_threadId = 0;
    }
}

void QNThread::suspend_i()
{
    if (m_hThread != NULL && m_bRun) {
        SuspendThread(m_hThread);
    }
}

void QNThread::resume()
{
    m_suspended = false;
    if (m_hThread != NULL && m_bRun) {
        ResumeThread(m_hThread);
    }
}

bool QNThread::threadSetCoreAffinityMask(unsigned coreAffinityMask)
{
    // SetThreadAffinityMask returns the previous mask, so 0 means failure.
    if (m_hThread == NULL || SetThreadAffinityMask(m_hThread, (DWORD_PTR)coreAffinityMask) == 0) {
        printf("set main thread to cpu0 failed.\n");
        return false;
    }
    return true;
}

unsigned QNThread::getThreadID()
{
    return m_threadId;
}

unsigned QNThread::currentThreadID()
{
    // Same kind of id that _beginthreadex stored in start(), so it compares directly with
    // getThreadID().
    return (unsigned)GetCurrentThreadId();
}

void* QNThread::StaticThreadFunc(void* arg)
{
    static_cast<QNThread*>(arg)->run();
    return NULL;
}
