#pragma once
// State and workers of CThreadPool; every structure is guarded by m_mutex.
#include <atomic>
#include <set>
#include <utility>

#include "QNMutex.h"
#include "QNQueue.h"
#include "QNRunnable.h"
#include "QNThread.h"
#include "QNWaitCondition.h"

namespace base {

class CThreadPoolPrivate;

class CThreadPoolWorker : public CThread {
public:
    explicit CThreadPoolWorker(CThreadPoolPrivate* manager);
    ~CThreadPoolWorker() override;

    void registerThreadIncative();

    CWaitCondition m_runnableReady;
    CThreadPoolPrivate* m_manager;
    CRunnable* m_runnable;

protected:
    void run() override;

private:
    void runTask(CRunnable* r);
};

class CThreadPoolPrivate {
public:
    CThreadPoolPrivate();
    ~CThreadPoolPrivate();

    // Called with m_mutex held.
    bool tryStart(CRunnable* r);
    void enqueueTask(CRunnable* r, int priority = 0);
    void startThread(CRunnable* r);
    int activeThreadCount() const;
    void tryToStartMoreThreads();
    bool tooManyThreadsActive() const;

    // These take m_mutex themselves.
    bool waitForDone(int msecs);
    void reset();
    void clear();
    bool stealRunnable(CRunnable* r);
    void stealAndRunRunnable(CRunnable* r);

    CMutex m_mutex;
    std::set<CThreadPoolWorker*> m_allThreads;
    Queue<CThreadPoolWorker*> m_waitingThreads;
    Queue<CThreadPoolWorker*> m_expiredThreads;
    Queue<std::pair<CRunnable*, int>> m_tasks;
    CWaitCondition m_noActiveThreads;
    bool m_isExiting;
    std::atomic<int> m_expiryTimeout;  // read and written without the lock
    int m_activeThreads;
    std::atomic<int> m_maxThreadCount;  // read without the lock
    std::atomic<int> m_maxPendingTaskCount;

private:
    bool isDone() const { return m_tasks.empty() && m_activeThreads == 0; }
};

}  // namespace base
