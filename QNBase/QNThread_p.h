#pragma once
// State of a CThread, shared between the object and its running thread so
// that the end-of-thread step stays valid even if the object is gone.
#include <atomic>
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "QNMutex.h"
#include "QNThread.h"
#include "QNWaitCondition.h"

namespace base {

class CThreadPrivate {
public:
    CThreadPrivate();

    char threadName[80];
    CThread::Priority priority;  // may carry details::ThreadPriorityResetFlag
    unsigned stackSize;
    bool running;
    bool finished;
    bool isInFinish;
    std::atomic<bool> exited;
    int returnCode;
    CThread::ID id;
    mutable CMutex mutex;

#ifdef _WIN32
    HANDLE threadHandle = nullptr;
    unsigned nativeThreadId = 0;
    int waiterCount = 0;
    bool terminationEnabled = false;
    bool terminationRequested = false;
    // The end-of-thread step; the caller holds `mutex` unless lockAnyway.
    void finish(bool lockAnyway);
    static unsigned __stdcall start(void* arg);
#else
    pthread_t thread_id{};
    CWaitCondition thread_done;
    static void* start(void* arg);
    static void finish(void* arg);
#endif

    // The object whose run() the thread calls; cleared by its destructor.
    CThread* q;

    // One reference for the CThread object, one for a running thread.
    std::atomic<int> refs;

    void ref() { refs.fetch_add(1); }
    void deref()
    {
        if (refs.fetch_sub(1) == 1)
            delete this;
    }

    // The flags of a new run, under `mutex`.
    void beginRun();
    static void runGuarded(CThread* thr);
    void setPriority(CThread::Priority priority);
};

}  // namespace base
