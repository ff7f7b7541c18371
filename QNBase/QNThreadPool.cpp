#include "QNThreadPool.h"

#include "QNThreadPoolPrivate.h"

namespace base {

CThreadPool::CThreadPool() : d(new CThreadPoolPrivate) {}

CThreadPool::~CThreadPool()
{
    delete d;
}

CThreadPool* CThreadPool::globalInstance()
{
    // Never destroyed: tasks may still run while the process exits.
    static CThreadPool* pool = new CThreadPool;
    return pool;
}

bool CThreadPool::execute(CRunnable* r, int priority)
{
    if (r == nullptr)
        return false;
    CMutexLocker locker(d->m_mutex);
    if (d->m_isExiting)
        return false;
    if (d->tryStart(r))
        return true;
    d->enqueueTask(r, priority);
    if (!d->m_waitingThreads.empty())
        d->m_waitingThreads.dequeue()->m_runnableReady.notify_one();
    return true;
}

int CThreadPool::expiryTimeout() const
{
    return d->m_expiryTimeout;
}

void CThreadPool::setExpiryTimeout(int expiryTimeout)
{
    if (d->m_expiryTimeout != expiryTimeout)
        d->m_expiryTimeout = expiryTimeout;
}

int CThreadPool::maxThreadCount() const
{
    return d->m_maxThreadCount;
}

void CThreadPool::setMaxThreadCount(int maxThreadCount)
{
    CMutexLocker locker(d->m_mutex);
    if (maxThreadCount == d->m_maxThreadCount)
        return;
    d->m_maxThreadCount = maxThreadCount;
    d->tryToStartMoreThreads();
}

int CThreadPool::maxPendingTaskCount() const
{
    return d->m_maxPendingTaskCount;
}

void CThreadPool::setMaxPendingTaskCount(int maxPendingTaskCount)
{
    d->m_maxPendingTaskCount = maxPendingTaskCount;
}

bool CThreadPool::waitForDone(int msecs)
{
    const bool done = d->waitForDone(msecs);
    if (done)
        d->reset();
    return done;
}

void CThreadPool::clear()
{
    d->clear();
}

void CThreadPool::cancel(CRunnable* r)
{
    if (!d->stealRunnable(r))
        return;
    bool drop;
    {
        // The count is the pool's, guarded by its lock.
        CMutexLocker locker(d->m_mutex);
        drop = r->autoDelete() && --r->ref == 0;
    }
    if (drop)
        delete r;
}

}  // namespace base
