#pragma once
// Queue filled by producer threads and emptied by one consumer that takes
// everything queued at once, waiting up to a time-out for the first element.
#include <cstdint>
#include <cstddef>
#include <list>
#include <utility>

#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

namespace base {

template <typename T, typename Container = std::list<T>>
class CBlockingQueue {
public:
    typedef Container ContainerType;

    CBlockingQueue() : m_mutex(CMutex::NonRecursive) {}
    CBlockingQueue(const CBlockingQueue&) = delete;
    CBlockingQueue& operator=(const CBlockingQueue&) = delete;

    void push(const T& x)
    {
        {
            CMutexLocker locker(m_mutex);
            m_queue.push_back(x);
        }
        m_notEmpty.notify_one();
    }

    void push(T&& x)
    {
        {
            CMutexLocker locker(m_mutex);
            m_queue.push_back(std::move(x));
        }
        m_notEmpty.notify_one();
    }

    // Hands over every queued element in arrival order; whatever `out` held
    // is discarded. False when nothing arrived within waitMs.
    bool take(Container& out, uint32_t waitMs)
    {
        CMutexLocker locker(m_mutex);
        if (!waitUntilNotEmpty(locker, waitMs))
            return false;
        out.swap(m_queue);
        m_queue.clear();
        return true;
    }

    // One element, waiting as long as it takes.
    T take()
    {
        CMutexLocker locker(m_mutex);
        while (m_queue.empty())
            m_notEmpty.wait(locker, static_cast<unsigned long>(-1));
        T x = std::move(m_queue.front());
        m_queue.pop_front();
        return x;
    }

    // One element, waiting up to waitMs for it.
    bool take(T& x, uint32_t waitMs)
    {
        CMutexLocker locker(m_mutex);
        if (!waitUntilNotEmpty(locker, waitMs))
            return false;
        x = std::move(m_queue.front());
        m_queue.pop_front();
        return true;
    }

    // Everything queued now, without waiting.
    Container drain()
    {
        Container out;
        CMutexLocker locker(m_mutex);
        out.swap(m_queue);
        return out;
    }

    void clear()
    {
        CMutexLocker locker(m_mutex);
        m_queue.clear();
    }

    size_t size() const
    {
        CMutexLocker locker(m_mutex);
        return m_queue.size();
    }

    // Wakes a waiting consumer so it re-checks the queue.
    void notify() { m_notEmpty.notify_all(); }

private:
    bool waitUntilNotEmpty(CMutexLocker& locker, uint32_t waitMs)
    {
        CElapsedTimer timer;
        while (m_queue.empty()) {
            const int64_t remaining = static_cast<int64_t>(waitMs) - timer.elapsed();
            if (remaining < 1)
                return false;
            m_notEmpty.wait(locker, static_cast<unsigned long>(remaining));
        }
        return true;
    }

    mutable CMutex m_mutex;
    CWaitCondition m_notEmpty;
    Container m_queue;
};

}  // namespace base
