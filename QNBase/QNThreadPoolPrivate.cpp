#include "QNThreadPoolPrivate.h"

#include <climits>
#include <cstdio>
#include <cxxabi.h>
#include <exception>
#include <vector>

#include "QNElapsedTimer.h"
#include "QNGlobal.h"

namespace base {

namespace {

// Drops one pending use of an auto-deleted task; true when it must go.
bool releaseTask(CRunnable* r)
{
    return r->autoDelete() && --r->ref == 0;
}

void holdTask(CRunnable* r)
{
    if (r->autoDelete())
        ++r->ref;
}

}  // namespace

CThreadPoolWorker::CThreadPoolWorker(CThreadPoolPrivate* manager)
    : CThread("ThreadPoolWorker"), m_manager(manager), m_runnable(nullptr)
{
}

CThreadPoolWorker::~CThreadPoolWorker()
{
    exit(0);
}

void CThreadPoolWorker::registerThreadIncative()
{
    if (--m_manager->m_activeThreads == 0)
        m_manager->m_noActiveThreads.notify_all();
}

// A task's exception is reported and the worker goes on. A cancellation or
// thread exit inside a task must pass; the worker then leaves the pool's
// books straight before its thread ends. (The sanitizer attribute: the
// cancellation unwind has no C++ object behind the caught reference.)
__attribute__((no_sanitize("null", "address"))) void CThreadPoolWorker::runTask(CRunnable* r)
{
    try {
        r->run();
    } catch (abi::__forced_unwind&) {
        bool drop;
        {
            CMutexLocker locker(m_manager->m_mutex);
            drop = releaseTask(r);
            m_manager->m_expiredThreads.enqueue(this);
            registerThreadIncative();
        }
        if (drop)
            delete r;
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "标准异常：%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "非标准异常。\n");
    }
}

void CThreadPoolWorker::run()
{
    CMutexLocker locker(m_manager->m_mutex);
    for (;;) {
        CRunnable* r = m_runnable;
        m_runnable = nullptr;
        for (;;) {
            if (r != nullptr) {
                locker.unlock();
                runTask(r);
                locker.lock();
                if (releaseTask(r)) {
                    // Outside the lock: a task's destructor may use the pool.
                    locker.unlock();
                    delete r;
                    locker.lock();
                }
            }
            // A worker woken without a task of its own finds it in the queue.
            if (m_manager->tooManyThreadsActive() || m_manager->m_tasks.empty())
                break;
            r = m_manager->m_tasks.dequeue().first;
        }

        if (m_manager->m_isExiting) {
            registerThreadIncative();
            return;
        }

        bool expired = m_manager->tooManyThreadsActive();
        if (!expired) {
            m_manager->m_waitingThreads.enqueue(this);
            registerThreadIncative();
            const int timeout = m_manager->m_expiryTimeout;
            m_runnableReady.wait(locker, timeout < 0 ? ULONG_MAX : static_cast<unsigned long>(timeout));
            ++m_manager->m_activeThreads;
            // Still listed: nobody handed us work (time-out or reset).
            expired = m_manager->m_waitingThreads.remove(this);
        }
        if (expired) {
            m_manager->m_expiredThreads.enqueue(this);
            registerThreadIncative();
            return;
        }
    }
}

CThreadPoolPrivate::CThreadPoolPrivate()
    : m_mutex(CMutex::NonRecursive),
      m_isExiting(false),
      m_expiryTimeout(30000),
      m_activeThreads(0),
      m_maxThreadCount(CThread::idealThreadCount() < 1 ? 4 : CThread::idealThreadCount()),
      m_maxPendingTaskCount(2147483647)
{
}

CThreadPoolPrivate::~CThreadPoolPrivate()
{
    clear();
    waitForDone(-1);
    reset();
}

bool CThreadPoolPrivate::tryStart(CRunnable* r)
{
    if (m_allThreads.empty()) {
        // The first task always gets a worker, whatever the limit.
        startThread(r);
        return true;
    }
    if (activeThreadCount() >= m_maxThreadCount)
        return false;
    if (!m_waitingThreads.empty()) {
        enqueueTask(r, 0);
        m_waitingThreads.dequeue()->m_runnableReady.notify_one();
        return true;
    }
    if (!m_expiredThreads.empty()) {
        CThreadPoolWorker* worker = m_expiredThreads.dequeue();
        QN_ASSERT(worker->m_runnable == nullptr);
        // It listed itself as expired just before its thread ends; a start
        // while that thread still runs would do nothing and lose the task.
        worker->wait(ULONG_MAX);
        ++m_activeThreads;
        holdTask(r);
        worker->m_runnable = r;
        worker->start(CThread::InheritPriority);
        return true;
    }
    startThread(r);
    return true;
}

void CThreadPoolPrivate::enqueueTask(CRunnable* r, int priority)
{
    holdTask(r);
    m_tasks.enqueue(std::make_pair(r, priority));
}

void CThreadPoolPrivate::startThread(CRunnable* r)
{
    auto* worker = new CThreadPoolWorker(this);
    m_allThreads.insert(worker);
    ++m_activeThreads;
    holdTask(r);
    worker->m_runnable = r;
    worker->start(CThread::InheritPriority);
}

int CThreadPoolPrivate::activeThreadCount() const
{
    return static_cast<int>(m_allThreads.size() - m_expiredThreads.size() - m_waitingThreads.size());
}

void CThreadPoolPrivate::tryToStartMoreThreads()
{
    while (!m_tasks.empty()) {
        CRunnable* r = m_tasks.head().first;
        if (!tryStart(r))
            break;
        // tryStart took its own use of the task (queued again or handed to
        // a worker); the head entry's use goes with the entry.
        m_tasks.dequeue();
        if (r->autoDelete())
            --r->ref;
    }
}

bool CThreadPoolPrivate::tooManyThreadsActive() const
{
    return activeThreadCount() > m_maxThreadCount;
}

bool CThreadPoolPrivate::waitForDone(int msecs)
{
    CMutexLocker locker(m_mutex);
    if (msecs < 0) {
        while (!isDone())
            m_noActiveThreads.wait(locker);
    } else {
        CElapsedTimer timer;
        while (!isDone() && !timer.hasExpired(msecs)) {
            const int64_t remaining = msecs - timer.elapsed();
            m_noActiveThreads.wait(locker, static_cast<unsigned long>(remaining > 0 ? remaining : 0));
        }
    }
    return isDone();
}

void CThreadPoolPrivate::reset()
{
    CMutexLocker locker(m_mutex);
    m_isExiting = true;
    while (!m_allThreads.empty()) {
        std::set<CThreadPoolWorker*> workers;
        workers.swap(m_allThreads);
        locker.unlock();
        for (CThreadPoolWorker* worker : workers) {
            worker->m_runnableReady.notify_one();
            worker->wait(ULONG_MAX);
            delete worker;
        }
        locker.lock();
    }
    m_waitingThreads.clear();
    m_expiredThreads.clear();
    m_isExiting = false;
}

void CThreadPoolPrivate::clear()
{
    std::vector<CRunnable*> drop;
    {
        CMutexLocker locker(m_mutex);
        for (auto& task : m_tasks) {
            if (releaseTask(task.first))
                drop.push_back(task.first);
        }
        m_tasks.clear();
    }
    for (CRunnable* r : drop)
        delete r;
}

bool CThreadPoolPrivate::stealRunnable(CRunnable* r)
{
    if (r == nullptr)
        return false;
    CMutexLocker locker(m_mutex);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->first == r) {
            m_tasks.erase(it);
            return true;
        }
    }
    return false;
}

void CThreadPoolPrivate::stealAndRunRunnable(CRunnable* r)
{
    if (!stealRunnable(r))
        return;
    bool drop;
    {
        CMutexLocker locker(m_mutex);
        drop = releaseTask(r);
    }
    r->run();
    if (drop)
        delete r;
}

}  // namespace base
