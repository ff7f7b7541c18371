#pragma once
// Plain first-in-first-out queue without locking; its owner guards it.
#include <cstddef>
#include <list>
#include <utility>

namespace base {

template <typename T, typename Container = std::list<T>>
class Queue {
public:
    typedef Container ContainerType;
    typedef typename Container::iterator iterator;
    typedef typename Container::const_iterator const_iterator;

    Queue() {}
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void enqueue(const T& t) { m_container.push_back(t); }
    void enqueue(T&& t) { m_container.push_back(std::move(t)); }
    // The queue must not be empty.
    T dequeue()
    {
        T t = std::move(m_container.front());
        m_container.pop_front();
        return t;
    }
    T& head() { return m_container.front(); }
    const T& head() const { return m_container.front(); }
    size_t count() const { return m_container.size(); }
    size_t size() const { return m_container.size(); }
    bool empty() const { return m_container.empty(); }
    void clear() { m_container.clear(); }
    bool remove(const T& t)
    {
        for (auto it = m_container.begin(); it != m_container.end(); ++it) {
            if (*it == t) {
                m_container.erase(it);
                return true;
            }
        }
        return false;
    }
    iterator begin() { return m_container.begin(); }
    iterator end() { return m_container.end(); }
    const_iterator begin() const { return m_container.begin(); }
    const_iterator end() const { return m_container.end(); }
    iterator erase(iterator it) { return m_container.erase(it); }

private:
    Container m_container;
};

}  // namespace base
