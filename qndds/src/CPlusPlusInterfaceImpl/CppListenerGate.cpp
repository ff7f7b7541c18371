// The listener gate: a count of callbacks inside, and per thread the gates
// that thread is inside, so waiting skips the caller's own callbacks.
#include "CppListenerGate.h"

namespace DDS {

namespace {
// Nesting deeper than this is only counted, not told apart per gate.
const unsigned kTrackedDepth = 16;
thread_local CppListenerGate* t_inside[kTrackedDepth];
thread_local unsigned t_depth = 0;

unsigned ownPasses(const CppListenerGate* gate)
{
    unsigned n = 0;
    for (unsigned i = 0; i < t_depth && i < kTrackedDepth; ++i) {
        if (t_inside[i] == gate) {
            ++n;
        }
    }
    return n;
}
}  // namespace

void* CppListenerGate::enter(void* const* slot)
{
    std::lock_guard<std::mutex> l(m_mutex);
    ++m_active;
    if (t_depth < kTrackedDepth) {
        t_inside[t_depth] = this;
    }
    ++t_depth;
    return *slot;
}

void CppListenerGate::leave()
{
    std::lock_guard<std::mutex> l(m_mutex);
    --t_depth;
    --m_active;
    m_idle.notify_all();
}

void CppListenerGate::store(void** slot, void* listener)
{
    std::lock_guard<std::mutex> l(m_mutex);
    *slot = listener;
}

void CppListenerGate::waitIdle()
{
    std::unique_lock<std::mutex> l(m_mutex);
    const unsigned own = ownPasses(this);
    m_idle.wait(l, [&] { return m_active <= own; });
}

}  // namespace DDS
