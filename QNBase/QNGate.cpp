/*
 * Keeps the open bit and the count of passers in one atomic word. Control calls change the bit
 * under the mutex, and a leaver who finds the gate shut counts down under it too, so no wakeup
 * falls between a holder's check and its wait.
 */
#include "QNBase/QNGate.h"

namespace base {

CGate::CGate(bool open) : m_state(open ? kOpen : 0), m_wanted(open), m_holds(0) {}

void CGate::leaveClosed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.fetch_sub(1, std::memory_order_release);
    m_cv.notify_all();
}

void CGate::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wanted = true;
    if (m_holds == 0) m_state.fetch_or(kOpen, std::memory_order_release);
}

void CGate::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wanted = false;
    m_state.fetch_and(~kOpen, std::memory_order_acq_rel);
}

void CGate::hold()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_holds;
    m_state.fetch_and(~kOpen, std::memory_order_acq_rel);
    // With the gate shut every leaver takes the mutex and wakes this wait.
    m_cv.wait(lock, [this] { return (m_state.load(std::memory_order_acquire) & kCount) == 0; });
}

void CGate::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unmatched release leaves the count at 0 instead of wrapping it.
    if (m_holds > 0) --m_holds;
    if (m_holds == 0 && m_wanted) m_state.fetch_or(kOpen, std::memory_order_release);
}

}  // namespace base
