#include "QNThread.h"

#include <cstdio>
#include <exception>
#include <process.h>
#include <windows.h>

#include "QNGlobal.h"
#include "QNThread_p.h"

namespace base {

namespace details {

bool calculateUnixPriority(int priority, int* policy, int* schedPriority)
{
    QN_UNUSED(priority);
    QN_UNUSED(policy);
    QN_UNUSED(schedPriority);
    return false;
}

// Debuggers learn a thread's name from this documented exception.
void setCurrentThreadName(const char* name)
{
#pragma pack(push, 8)
    struct ThreadNameInfo {
        DWORD dwType;
        LPCSTR szName;
        DWORD dwThreadID;
        DWORD dwFlags;
    };
#pragma pack(pop)
    ThreadNameInfo info = {0x1000, name, static_cast<DWORD>(-1), 0};
    if (!IsDebuggerPresent())
        return;
    RaiseException(0x406D1388, 0, sizeof(info) / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&info));
}

}  // namespace details

namespace {

int nativePriority(CThread::Priority p)
{
    switch (p & ~details::ThreadPriorityResetFlag) {
    case CThread::IdlePriority: return THREAD_PRIORITY_IDLE;
    case CThread::LowestPriority: return THREAD_PRIORITY_LOWEST;
    case CThread::LowPriority: return THREAD_PRIORITY_BELOW_NORMAL;
    case CThread::NormalPriority: return THREAD_PRIORITY_NORMAL;
    case CThread::HighPriority: return THREAD_PRIORITY_ABOVE_NORMAL;
    case CThread::HighestPriority: return THREAD_PRIORITY_HIGHEST;
    case CThread::TimeCriticalPriority: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return GetThreadPriority(GetCurrentThread());
    }
}

}  // namespace

void CThreadPrivate::runGuarded(CThread* thr)
{
    try {
        thr->run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "标准异常：%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "非标准异常。\n");
    }
}

unsigned __stdcall CThreadPrivate::start(void* arg)
{
    auto* d = static_cast<CThreadPrivate*>(arg);
    CThread* thr;
    {
        CMutexLocker locker(d->mutex);
        thr = d->q;
    }
    if (thr != nullptr) {
        thr->setTerminationEnabled(false);
        if (d->threadName[0] != '\0')
            details::setCurrentThreadName(d->threadName);
        thr->setTerminationEnabled(true);
        runGuarded(thr);
    }
    int code;
    {
        CMutexLocker locker(d->mutex);
        d->finish(false);
        code = d->returnCode;
    }
    d->deref();
    return static_cast<unsigned>(code);
}

void CThreadPrivate::finish(bool lockAnyway)
{
    QN_UNUSED(lockAnyway);
    isInFinish = true;
    priority = CThread::InheritPriority;
    running = false;
    finished = true;
    isInFinish = false;
    if (waiterCount == 0 && threadHandle != nullptr) {
        CloseHandle(threadHandle);
        threadHandle = nullptr;
    }
    nativeThreadId = 0;
    id = 0;
}

void CThreadPrivate::setPriority(CThread::Priority prio)
{
    priority = prio;
    if (prio == CThread::InheritPriority) {
        std::fprintf(stderr, "不能设置为InheritPriority\n");
        return;
    }
    if (!SetThreadPriority(threadHandle, nativePriority(prio)))
        std::fprintf(stderr, "设置线程%s优先级失败\n", threadName);
}

void CThread::start(Priority priority)
{
    CMutexLocker locker(d->mutex);
    if (d->isInFinish) {
        locker.unlock();
        wait(INFINITE);
        locker.lock();
    }
    if (d->running)
        return;

    d->beginRun();
    d->terminationEnabled = false;
    d->terminationRequested = false;

    // The running thread holds its own reference to the state.
    d->ref();
    unsigned tid = 0;
    const uintptr_t h = _beginthreadex(nullptr, d->stackSize, &CThreadPrivate::start, d,
                                       CREATE_SUSPENDED, &tid);
    if (h == 0) {
        std::printf("CThread::start: Failed to create thread\n");
        d->running = false;
        d->finished = true;
        d->refs.fetch_sub(1);
        return;
    }
    d->threadHandle = reinterpret_cast<HANDLE>(h);
    d->nativeThreadId = tid;
    d->priority = priority;
    if (!SetThreadPriority(d->threadHandle, nativePriority(priority)))
        std::fprintf(stderr, "设置线程优先级失败\n");
    if (ResumeThread(d->threadHandle) == static_cast<DWORD>(-1))
        std::fprintf(stderr, "继续新建的线程失败\n");
    d->id = d->nativeThreadId;
}

void CThread::terminate()
{
    CMutexLocker locker(d->mutex);
    if (!d->running)
        return;
    if (!d->terminationEnabled) {
        d->terminationRequested = true;
        return;
    }
    TerminateThread(d->threadHandle, 0);
    d->finish(false);
}

void CThread::setTerminationEnabled(bool enabled)
{
    CMutexLocker locker(d->mutex);
    d->terminationEnabled = enabled;
    if (enabled && d->terminationRequested) {
        d->finish(false);
        locker.unlock();
        // The killed thread's reference to the state goes with it.
        d->deref();
        _endthreadex(0);
    }
}

bool CThread::wait(unsigned long time)
{
    CMutexLocker locker(d->mutex);
    if (d->nativeThreadId != 0 && d->nativeThreadId == GetCurrentThreadId()) {
        std::fprintf(stderr, "线程自己不能等待自己: %s\n", d->threadName);
        return false;
    }
    if (d->finished || !d->running)
        return true;
    ++d->waiterCount;
    const HANDLE h = d->threadHandle;
    locker.unlock();
    const DWORD ms = time == ULONG_MAX ? INFINITE : static_cast<DWORD>(time);
    const DWORD result = WaitForSingleObject(h, ms);
    if (result == WAIT_FAILED)
        std::fprintf(stderr, "等待线程%s退出失败\n", d->threadName);
    locker.lock();
    --d->waiterCount;
    const bool ended = result == WAIT_OBJECT_0;
    // Killed from outside: nobody ran the end-of-thread step.
    if (ended && !d->finished)
        d->finish(false);
    if (d->finished && d->waiterCount == 0 && d->threadHandle != nullptr) {
        CloseHandle(d->threadHandle);
        d->threadHandle = nullptr;
    }
    return ended;
}

int CThread::idealThreadCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors < 1 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

CThread::ID CThread::currentThreadId()
{
    return static_cast<ID>(GetCurrentThreadId());
}

void CThread::yield()
{
    Sleep(0);
}

void CThread::sleep(int msecs)
{
    if (msecs > 0)
        Sleep(static_cast<DWORD>(msecs));
}

}  // namespace base
