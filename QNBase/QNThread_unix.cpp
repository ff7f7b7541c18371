#include "QNThread.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "QNGlobal.h"
#include "QNThread_p.h"

namespace base {

namespace details {

bool calculateUnixPriority(int priority, int* policy, int* schedPriority)
{
#ifdef SCHED_IDLE
    if (priority == CThread::IdlePriority) {
        *policy = SCHED_IDLE;
        *schedPriority = 0;
        return true;
    }
#endif
    const int prioMin = sched_get_priority_min(*policy);
    const int prioMax = sched_get_priority_max(*policy);
    if (prioMin == -1 || prioMax == -1)
        return false;
    // The divisor is the value of TimeCriticalPriority.
    int prio = (priority - 1) * (prioMax - prioMin) / CThread::TimeCriticalPriority + prioMin;
    if (prio < prioMin)
        prio = prioMin;
    if (prio > prioMax)
        prio = prioMax;
    *schedPriority = prio;
    return true;
}

void setCurrentThreadName(const char* name)
{
    prctl(PR_SET_NAME, reinterpret_cast<unsigned long>(name), 0, 0, 0);
}

}  // namespace details

namespace {

CThread::Priority withoutResetFlag(CThread::Priority p)
{
    return static_cast<CThread::Priority>(p & ~details::ThreadPriorityResetFlag);
}

}  // namespace

// No exception may leave a thread; cancellation must pass through. The
// cancellation unwind has no C++ object behind it, which the null check of
// the sanitizer would flag when it is caught by reference.
__attribute__((no_sanitize("null", "address"))) void CThreadPrivate::runGuarded(CThread* thr)
{
    try {
        thr->run();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "标准异常：%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "非标准异常。\n");
    }
}

void* CThreadPrivate::start(void* arg)
{
    auto* d = static_cast<CThreadPrivate*>(arg);
    pthread_cleanup_push(&CThreadPrivate::finish, d);
    CThread* thr = nullptr;
    {
        CMutexLocker locker(d->mutex);
        if (d->priority & details::ThreadPriorityResetFlag)
            d->setPriority(withoutResetFlag(d->priority));
        d->id = static_cast<CThread::ID>(qnGetCurrentThreadId());
        thr = d->q;
    }
    if (d->threadName[0] != '\0')
        details::setCurrentThreadName(d->threadName);
    if (thr != nullptr)
        runGuarded(thr);
    pthread_cleanup_pop(1);
    return nullptr;
}

void CThreadPrivate::finish(void* arg)
{
    auto* d = static_cast<CThreadPrivate*>(arg);
    {
        CMutexLocker locker(d->mutex);
        d->isInFinish = true;
        d->priority = CThread::InheritPriority;
        d->running = false;
        d->finished = true;
        d->isInFinish = false;
        d->id = 0;
        d->thread_id = 0;
        d->thread_done.notify_all();
    }
    d->deref();
}

void CThreadPrivate::setPriority(CThread::Priority prio)
{
    priority = prio;
    int policy;
    sched_param param;
    if (pthread_getschedparam(thread_id, &policy, &param) != 0) {
        std::fprintf(stderr, "不能获取调度器参数\n");
        return;
    }
    int schedPriority;
    if (!details::calculateUnixPriority(prio, &policy, &schedPriority)) {
        std::fprintf(stderr, "不能决定调度器优先级范围\n");
        return;
    }
    param.sched_priority = schedPriority;
    int status = pthread_setschedparam(thread_id, policy, &param);
#ifdef SCHED_IDLE
    if (status == EINVAL && policy == SCHED_IDLE) {
        // The system refused the idle policy: take the lowest of the current one.
        if (pthread_getschedparam(thread_id, &policy, &param) == 0) {
            param.sched_priority = sched_get_priority_min(policy);
            pthread_setschedparam(thread_id, policy, &param);
        }
    }
#else
    QN_UNUSED(status);
#endif
}

void CThread::start(Priority priority)
{
    CMutexLocker locker(d->mutex);
    if (d->isInFinish)
        d->thread_done.wait(locker);
    if (d->running)
        return;

    d->beginRun();

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
    d->priority = priority;

    if (priority != InheritPriority) {
        int policy;
        if (pthread_attr_getschedpolicy(&attr, &policy) != 0) {
            std::fprintf(stderr, "不能决定默认调度器策略\n");
        } else {
            int schedPriority;
            if (!details::calculateUnixPriority(priority, &policy, &schedPriority)) {
                std::fprintf(stderr, "不能决定调度器优先级范围\n");
            } else {
                sched_param sp;
                sp.sched_priority = schedPriority;
                if (pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) != 0 ||
                    pthread_attr_setschedpolicy(&attr, policy) != 0 ||
                    pthread_attr_setschedparam(&attr, &sp) != 0) {
                    // Could not apply it now: the new thread tries itself.
                    pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
                    d->priority = static_cast<Priority>(priority | details::ThreadPriorityResetFlag);
                }
            }
        }
    }

    if (d->stackSize > 0) {
        const int code = pthread_attr_setstacksize(&attr, d->stackSize);
        if (code != 0) {
            std::fprintf(stderr, "线程栈大小设置错误%s\n", qnErrorString(code).c_str());
            d->running = false;
            d->finished = false;
            pthread_attr_destroy(&attr);
            return;
        }
    }

    // The running thread holds its own reference to the state.
    d->ref();
    pthread_t tid;
    int code = pthread_create(&tid, &attr, &CThreadPrivate::start, d);
    if (code == EPERM) {
        // Not allowed to choose the scheduling: inherit it instead.
        pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
        code = pthread_create(&tid, &attr, &CThreadPrivate::start, d);
    }
    pthread_attr_destroy(&attr);
    if (code != 0) {
        std::fprintf(stderr, "线程创建失败: %s\n", qnErrorString(code).c_str());
        d->running = false;
        d->finished = false;
        d->thread_id = 0;
        d->refs.fetch_sub(1);
        return;
    }
    d->thread_id = tid;
}

void CThread::terminate()
{
    CMutexLocker locker(d->mutex);
    if (d->id == 0)
        return;
    const int code = pthread_cancel(d->thread_id);
    if (code != 0)
        std::fprintf(stderr, "线程中断错误：%s\n", qnErrorString(code).c_str());
}

bool CThread::wait(unsigned long time)
{
    CMutexLocker locker(d->mutex);
    if (d->thread_id != 0 && pthread_equal(d->thread_id, pthread_self())) {
        std::fprintf(stderr, "线程自己不能等待自己: %s\n", d->threadName);
        return false;
    }
    if (d->finished || !d->running)
        return true;
    if (time == ULONG_MAX) {
        while (d->running)
            d->thread_done.wait(locker);
        return true;
    }
    while (d->running) {
        if (!d->thread_done.wait(locker, time))
            return false;
    }
    return true;
}

int CThread::idealThreadCount()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : static_cast<int>(n);
}

CThread::ID CThread::currentThreadId()
{
    return static_cast<ID>(qnGetCurrentThreadId());
}

void CThread::yield()
{
    sched_yield();
}

// Only the Windows build can defer termination.
void CThread::setTerminationEnabled(bool enabled)
{
    QN_UNUSED(enabled);
}

void CThread::sleep(int msecs)
{
    if (msecs <= 0)
        return;
    timespec ts;
    ts.tv_sec = msecs / 1000;
    ts.tv_nsec = static_cast<long>(msecs % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

}  // namespace base
