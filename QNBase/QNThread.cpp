#include "QNThread.h"

#include <cstdio>
#include <cstring>

#include "QNGlobal.h"
#include "QNThread_p.h"

namespace base {

CThreadPrivate::CThreadPrivate()
    : priority(CThread::InheritPriority),
      stackSize(0),
      running(false),
      finished(false),
      isInFinish(false),
      exited(false),
      returnCode(-1),
      id(0),
      mutex(CMutex::NonRecursive),
      q(nullptr),
      refs(1)
{
    std::memset(threadName, 0, sizeof(threadName));
}

void CThreadPrivate::beginRun()
{
    running = true;
    finished = false;
    exited = false;
    returnCode = 0;
    id = 0;
}

CThread::CThread(const char* name) : d(new CThreadPrivate)
{
    d->q = this;
    std::strncpy(d->threadName, name != nullptr ? name : "base::CThread",
                 sizeof(d->threadName) - 1);
}

CThread::~CThread()
{
    CMutexLocker locker(d->mutex);
    if (d->isInFinish) {
        locker.unlock();
        wait(ULONG_MAX);
        locker.lock();
    }
    if (d->running && !d->finished) {
        std::fprintf(stderr, "线程（%u:%s）退出时仍在运行。\n", currentThreadId(), d->threadName);
    }
    // A thread still running keeps its own reference to the state.
    d->q = nullptr;
    locker.unlock();
    d->deref();
}

void CThread::exit(int returnCode)
{
    CMutexLocker locker(d->mutex);
    d->exited = true;
    d->returnCode = returnCode;
}

bool CThread::exitFlag() const
{
    return d->exited.load();
}

bool CThread::isRunning() const
{
    CMutexLocker locker(d->mutex);
    return d->running && !d->isInFinish;
}

bool CThread::isFinished() const
{
    CMutexLocker locker(d->mutex);
    return d->finished || d->isInFinish;
}

CThread::ID CThread::threadId() const
{
    CMutexLocker locker(d->mutex);
    return d->id;
}

CThread::Priority CThread::priority() const
{
    CMutexLocker locker(d->mutex);
    return d->priority;
}

void CThread::setPriority(Priority priority)
{
    CMutexLocker locker(d->mutex);
    if (d->running)
        d->setPriority(priority);
    else
        std::fprintf(stderr, "不能设置线程优先级，线程%s没有运行。\n", d->threadName);
}

void CThread::setStackSize(unsigned stackSize)
{
    CMutexLocker locker(d->mutex);
    QN_ASSERT_X(!d->running, "CThread::setStackSize",
                "cannot change stack size while the thread is running");
    d->stackSize = stackSize;
}

unsigned CThread::stackSize() const
{
    CMutexLocker locker(d->mutex);
    return d->stackSize;
}

}  // namespace base
