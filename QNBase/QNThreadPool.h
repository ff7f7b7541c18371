#pragma once
// Runs CRunnable tasks on reusable worker threads, at most maxThreadCount at
// once; the rest wait in a first-in-first-out queue.
#include "QNRunnable.h"

namespace base {

class CThreadPoolPrivate;

class CThreadPool {
public:
    CThreadPool();
    ~CThreadPool();

    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    static CThreadPool* globalInstance();

    // False for a null task or while the pool is being reset.
    bool execute(CRunnable* r, int priority = 0);

    int expiryTimeout() const;
    void setExpiryTimeout(int expiryTimeout);

    int maxThreadCount() const;
    void setMaxThreadCount(int maxThreadCount);

    int maxPendingTaskCount() const;
    void setMaxPendingTaskCount(int maxPendingTaskCount);

    // msecs < 0: no limit. When done, the workers are ended and deleted.
    bool waitForDone(int msecs = -1);
    void clear();
    void cancel(CRunnable* r);

private:
    CThreadPoolPrivate* d;
};

}  // namespace base
