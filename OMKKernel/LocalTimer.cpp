#include "LocalTimer.h"

#include <memory>
#include <string>

#include "CGuard.h"
#include "Function.h"
#include "OMKLog.h"
#include "QNBase/QNRunnable.h"
#include "QNBase/QNThreadPool.h"
#include "Utils.h"

namespace {

class DeferredDelete : public base::CRunnable {
public:
    explicit DeferredDelete(CLocalTimer* timer) : m_timer(timer) {}
    void run() override { delete m_timer; }

private:
    CLocalTimer* m_timer;
};

// Set on a timer's thread while its callback runs.
thread_local bool t_inTimer = false;

}  // namespace

CLocalTimer::CLocalTimer(int interval, int single, OMKUserTimerCallback cb, void* userData)
    : m_userData(userData), m_timestamp(0), m_cb(cb), m_timerQueue("LocalTimer", 0)
{
    m_timerQueue.add(interval, single != 0, true, [this](int64_t round, int64_t ms) { call(round, ms); });
}

CLocalTimer::~CLocalTimer()
{
    m_timerQueue.clear();
}

bool CLocalTimer::start()
{
    if (!m_started) {
        m_started = m_timerQueue.start(0);
        m_stopped = false;
        return m_started;
    }
    if (m_stopped) {
        if (!m_timerQueue.resume(0))
            return false;
        m_stopped = false;
    }
    return true;
}

bool CLocalTimer::stop()
{
    if (!m_timerQueue.pause())
        return false;
    // A stop before the first start is undone by that start.
    m_stopped = m_started;
    return true;
}

void CLocalTimer::call(int64_t round, int64_t interval)
{
    m_tickThread = base::CThread::currentThreadId();
    m_timestamp += interval;
    if (m_cb == nullptr)
        return;
    std::string error;
    t_inTimer = true;
    if (!utils::callGuarded([&] { m_cb(round, interval, m_timestamp, m_userData); }, error))
        OMK_LOG(omklog::ERRR) << "用户定时器回调抛出异常：" << error;
    t_inTimer = false;
}

CLocalTimerManager::CLocalTimerManager(Token) {}

CLocalTimerManager::~CLocalTimerManager()
{
    base::CMutexLocker locker(m_mutex);
    std::list<CLocalTimer*> timers;
    timers.swap(m_timers);
    locker.unlock();
    for (CLocalTimer* timer : timers)
        delete timer;
}

std::list<CLocalTimer*>::iterator CLocalTimerManager::find(OMKHandle handle)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (*it == handle)
            return it;
    }
    return m_timers.end();
}

OMKHandle CLocalTimerManager::create(int interval, int single, OMKUserTimerCallback cb, void* userData)
{
    std::unique_ptr<CLocalTimer> timer(new CLocalTimer(interval, single, cb, userData));
    base::CMutexLocker locker(m_mutex);
    m_timers.push_back(timer.get());
    return timer.release();
}

void CLocalTimerManager::start(OMKHandle handle)
{
    base::CMutexLocker locker(m_mutex);
    auto it = find(handle);
    if (it != m_timers.end())
        (*it)->start();
}

void CLocalTimerManager::stop(OMKHandle handle)
{
    base::CMutexLocker locker(m_mutex);
    auto it = find(handle);
    if (it != m_timers.end())
        (*it)->stop();
}

void CLocalTimerManager::destroy(OMKHandle handle)
{
    base::CMutexLocker locker(m_mutex);
    auto it = find(handle);
    if (it == m_timers.end())
        return;
    CLocalTimer* timer = *it;
    m_timers.erase(it);
    // Waits for the timer's thread: not under the lock, which a callback of
    // another timer may be waiting for.
    locker.unlock();
    // Inside a callback (of this timer, another timer or the model) the
    // delete does not wait: the callback under way in this timer may be
    // waiting for the one that destroys it.
    if (!timer->onOwnThread() && !t_inTimer && !CCallbackScope::inside()) {
        delete timer;
        return;
    }
    timer->stop();  // no tick after the destroy, whenever the delete runs
    auto* task = new DeferredDelete(timer);
    if (!base::CThreadPool::globalInstance()->execute(task)) {
        // The pool is ending with the process: the timer stays, unreachable.
        delete task;
    }
}

extern "C" {

OMKHandle omkCreateTimer(int interval, int single, OMKUserTimerCallback cb, void* userData)
try {
    if (interval <= 0 || cb == nullptr)
        return OMK_INVALID_HANDLE;
    return CLocalTimerManager::getInstance().create(interval, single, cb, userData);
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

void omkStartTimer(OMKHandle timer)
try {
    CLocalTimerManager::getInstance().start(timer);
} catch (...) {
    omk::escaped(__func__);
}

void omkStopTimer(OMKHandle timer)
try {
    CLocalTimerManager::getInstance().stop(timer);
} catch (...) {
    omk::escaped(__func__);
}

void omkDestroyTimer(OMKHandle timer)
try {
    CLocalTimerManager::getInstance().destroy(timer);
} catch (...) {
    omk::escaped(__func__);
}

}  // extern "C"
