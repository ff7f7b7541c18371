/*
 * Runs the queue's thread on Linux, with a timerfd for each timer in one epoll set and an eventfd
 * to interrupt the wait. The loop takes timer ids from the ready events and passes them to
 * dispatch, which looks the timer up again under m_mutex, calls it unlocked and then removes it if
 * it was one-shot. Cancel, reset and speed change the descriptor directly from the caller's
 * thread, so they take effect while the loop is waiting.
 */
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "QNBase/QNGlobal.h"
#include "TimerQueue_p.h"

namespace {

// Splits milliseconds because tv_nsec has to stay below one second: 2500 becomes 2 s and 500000000
// ns. An interval of 0 gives an all-zero value, which disarms a timerfd; a negative one is refused
// by timerfd_settime, so add returns 0.
itimerspec spec(int64_t intervalMs, bool periodic)
{
    itimerspec value = {};
    value.it_value.tv_sec = static_cast<time_t>(intervalMs / 1000);
    value.it_value.tv_nsec = static_cast<long>(intervalMs % 1000) * 1000000L;
    if (periodic)
        value.it_interval = value.it_value;
    return value;
}

bool arm(int fd, int64_t intervalMs, bool periodic)
{
    const itimerspec value = spec(intervalMs, periodic);
    return timerfd_settime(fd, 0, &value, nullptr) == 0;
}

bool disarm(int fd)
{
    const itimerspec value = {};
    return timerfd_settime(fd, 0, &value, nullptr) == 0;
}

}  // namespace

TimerQueue::Private::Private(const std::string& name, int threadCount)
    : base::CThread(name.c_str()),
      m_name(name),
      m_exitflag(false),
      m_pauseflag(false),
      m_stepflag(false),
      m_mutex(base::CMutex::NonRecursive),
      m_epollfd(epoll_create1(EPOLL_CLOEXEC)),
      m_wakefd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_threadCount(threadCount),
      m_startTimestamp(0)
{
    if (m_epollfd < 0)
        OMK_LOG(omklog::ERRR) << m_name << "创建epoll失败：" << base::qnErrorString(errno);
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.u32 = 0;
    // An eventfd that cannot be watched is closed and marked with -1, which makes run fall back to
    // waits of 1 ms.
    if (m_wakefd >= 0 && m_epollfd >= 0 && epoll_ctl(m_epollfd, EPOLL_CTL_ADD, m_wakefd, &event) != 0) {
        close(m_wakefd);
        m_wakefd = -1;
    }
}

void TimerQueue::Private::wake()
{
    if (m_wakefd >= 0) {
        const uint64_t one = 1;
        // Wake-ups sent before the loop reads add up in the eventfd and are drained together by
        // one read.
        ssize_t n = write(m_wakefd, &one, sizeof(one));
        (void)n;  // full means a wake-up is pending anyway
    }
}

TimerQueue::Private::~Private()
{
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_timers)
        close(entry.second.timerfd);
    m_timers.clear();
    locker.unlock();
    if (m_wakefd >= 0)
        close(m_wakefd);
    if (m_epollfd >= 0)
        close(m_epollfd);
}

uint32_t TimerQueue::Private::add(int64_t interval, bool isPeriodic, bool fixSpeed, const TimerCallback& cb)
{
    if (!cb) {
        OMK_LOG(omklog::WARN) << m_name << "不能添加定时器：定时器回调函数对象为NULL";
        return 0;
    }
    if (interval < 1)
        isPeriodic = false;
    // The monotonic clock keeps due times unaffected by changes of the wall clock, which the start
    // time stamp follows. Non-blocking matters in dispatch: reading a timer re-armed since the
    // wait must fail with EAGAIN instead of stalling every other timer.
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        OMK_LOG(omklog::WARN) << m_name << "不能添加定时器：创建定时器fd失败";
        return 0;
    }
    // Arming comes before registration, so time counts from here even if the queue is not started;
    // an expiry stays readable until the loop gets to it.
    if (!arm(fd, interval, isPeriodic)) {
        close(fd);
        OMK_LOG(omklog::WARN) << m_name << "能添加定时器：timerfd设置定时间隔失败";
        return 0;
    }
    auto shared = std::make_shared<const TimerCallback>(cb);
    base::CMutexLocker locker(m_mutex);
    uint32_t id = 0;
    enterLocked(std::move(shared), interval, isPeriodic, fixSpeed, id).timerfd = fd;
    // The event names the timer by id: a record may be gone by the time the
    // loop looks at the event, and ids are never reused.
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.u32 = id;
    if (epoll_ctl(m_epollfd, EPOLL_CTL_ADD, fd, &event) != 0) {
        // Takes the record back so that no timer without an event source remains. The id is used
        // up all the same.
        m_timers.erase(id);
        locker.unlock();
        close(fd);
        OMK_LOG(omklog::WARN) << m_name << "不能向epoll中添加timerfd:" << fd;
        return 0;
    }
    return id;
}

void TimerQueue::Private::removeLocked(std::map<uint32_t, TimerInfo>::iterator it)
{
    const int fd = it->second.timerfd;
    disarm(fd);
    // Leaves the set before the close, after which the system may give the same descriptor number
    // to another file.
    epoll_ctl(m_epollfd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    m_timers.erase(it);
}

bool TimerQueue::Private::cancel(uint32_t id)
{
    base::CMutexLocker locker(m_mutex);
    std::map<uint32_t, TimerInfo>::iterator it;
    if (!findToCancel(id, locker, it))
        return false;
    if (!disarm(it->second.timerfd))
        return false;
    // Erasing first means that a loop already holding this timer's event finds no record and skips
    // it. What remains is a callback already under way, which the next call waits for; dispatch
    // holds its own share of the function, so erasing the record does not destroy it.
    removeLocked(it);
    awaitDispatchLocked(id, locker);
    return true;
}

void TimerQueue::Private::reset(uint32_t id, int64_t interval)
{
    if (interval <= 0)
        return;
    base::CMutexLocker locker(m_mutex);
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    TimerInfo& info = it->second;
    info.interval = interval;
    // A timer of 100 ms at speed 2 is armed with 50 while 100 stays stored. The floor of 1 is
    // needed because 1 ms at speed 4 truncates to 0, which would disarm the timer.
    int64_t effective = info.fixSpeed ? interval : static_cast<int64_t>(interval / info.speed);
    if (effective < 1)
        effective = 1;
    arm(info.timerfd, effective, info.isPeriodic);
}

void TimerQueue::Private::clear()
{
    base::CMutexLocker locker(m_mutex);
    while (!m_timers.empty())
        removeLocked(m_timers.begin());
}

void TimerQueue::Private::speed(double factor)
{
    if (factor == 0.0)
        return;
    base::CMutexLocker locker(m_mutex);
    for (auto& entry : m_timers) {
        TimerInfo& info = entry.second;
        // Timers already at this speed are left alone, since re-arming would restart their current
        // period.
        if (!info.isPeriodic || info.fixSpeed || info.speed == factor)
            continue;
        // Worked out from the interval as given, so factors do not multiply: 100 ms at factor 2 is
        // 50, and a later factor 4 makes it 25. Timers added afterwards begin at speed 1.
        int64_t effective = static_cast<int64_t>(info.interval / factor);
        if (effective < 1) {
            effective = 1;
            std::fprintf(stderr, "[OMKernel::TimerQueue::speed] set interval error, will be set to 1\n");
        }
        info.speed = factor;
        arm(info.timerfd, effective, true);
    }
}

void TimerQueue::Private::dispatch(uint32_t id)
{
    std::shared_ptr<const TimerCallback> cb;
    int64_t counter = 0;
    int64_t interval = 0;
    bool periodic = true;
    int readError = 0;
    {
        base::CMutexLocker locker(m_mutex);
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;  // cancelled since the wait
        TimerInfo& info = it->second;
        uint64_t howmany = 0;
        // The read also clears the readiness, without which epoll would report the descriptor
        // again at once. The number of expiries is not used: three periods missed during a pause
        // give one callback and raise the counter by one.
        const ssize_t n = read(info.timerfd, &howmany, sizeof(howmany));
        if (n != static_cast<ssize_t>(sizeof(howmany))) {
            // errno is kept before the lock is released and anything else can change it; a short
            // read counts as EIO.
            readError = n < 0 ? errno : EIO;
        } else {
            counter = static_cast<int64_t>(++info.counter);
            interval = info.interval;
            periodic = info.isPeriodic;
            cb = info.cb;
            // Marked under the same lock as the lookup, so a cancel either removes the record
            // before it is found here or sees the mark and waits.
            m_dispatching = id;
        }
    }
    if (readError != 0) {
        // Re-armed since the wait: nothing is due.
        if (readError != EAGAIN)
            OMK_LOG(omklog::ERRR) << m_name << "读取timerfd的状态失败，(n != sizeof(howmany))";
        return;
    }
    callTimer(*cb, counter, interval);
    base::CMutexLocker locker(m_mutex);
    endDispatchLocked();
    if (!periodic) {
        // Looked up again because a cancel may have removed the record during the callback. A
        // one-shot timer goes even if its callback re-armed it with reset.
        auto it = m_timers.find(id);
        if (it != m_timers.end())
            removeLocked(it);
    }
}

void TimerQueue::Private::run()
{
    std::vector<epoll_event> events(InitEventListSize);
    while (!m_exitflag) {
        // Timers keep expiring while the loop is held here; each one due gets a single callback
        // once it goes on.
        while (!m_exitflag && ((m_pauseflag && !m_stepflag) || base::qnGetCurrentMicroSeconds() < m_startTimestamp))
            base::CThread::sleep(1);
        if (m_exitflag)
            break;
        // Taking the flag uses the step up. The pass then dispatches all timers this wait reports,
        // although the queue is still paused.
        const bool stepping = m_stepflag.exchange(false);
        // A step grants one 1 ms wait. Otherwise the wait ends with the next
        // expiry or a wake-up (stop, pause, resume, step); without the
        // wake-up descriptor the loop looks again every millisecond.
        const int timeout = stepping || m_wakefd < 0 ? 1 : -1;
        const int n = epoll_wait(m_epollfd, events.data(), static_cast<int>(events.size()), timeout);
        if (n < 0) {
            // An interrupted wait is simply repeated; after other errors the sleep keeps the loop
            // from spinning.
            if (errno != EINTR)
                base::CThread::sleep(1);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t id = events[static_cast<size_t>(i)].data.u32;
            if (id == 0) {
                uint64_t count = 0;
                // Drains the eventfd, which would otherwise stay readable and end every following
                // wait at once.
                ssize_t r = read(m_wakefd, &count, sizeof(count));
                (void)r;
                continue;
            }
            // A stop, pause or later start time takes effect between two
            // callbacks; what is left stays readable for the next pass.
            if (m_exitflag || (m_pauseflag && !stepping) || base::qnGetCurrentMicroSeconds() < m_startTimestamp)
                break;
            dispatch(id);
        }
        // A full array may mean that more timers are ready. They stay ready for the next wait,
        // which then has twice the room, 32 after the first 16.
        if (n == static_cast<int>(events.size()))
            events.resize(events.size() * 2);
    }
}
