#ifndef QNDDS_CPPLISTENERGATE_H
#define QNDDS_CPPLISTENERGATE_H
// What the listener adapters of the C++ interface share: the gate that lets
// set_listener wait for callbacks still inside the old listener, and the
// guard that keeps a listener's exception out of the core's threads.
#include <condition_variable>
#include <exception>
#include <mutex>

#include "QNLog.h"

namespace DDS {

// One per entity implementation. An adapter enters it around one listener
// call; set_listener swaps the listener under the gate and then waits until
// no other thread is inside (the calling thread's own callbacks excepted,
// so a listener may replace itself).
class CppListenerGate {
public:
    CppListenerGate() : m_active(0) {}

    // Counts the caller in and returns the listener stored in slot.
    void* enter(void* const* slot);
    void leave();
    // Stores listener in slot under the gate.
    void store(void** slot, void* listener);
    // Returns once no thread but the caller is inside.
    void waitIdle();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    unsigned m_active;
};

// Calls f; anything it throws is logged and dropped.
template <class F>
void CppCallListener(const char* callback, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        QNDDS_LOG(QNLOG_ERROR, "listener %s threw: %s", callback, e.what());
    } catch (...) {
        QNDDS_LOG(QNLOG_ERROR, "listener %s threw an exception.", callback);
    }
}

// Enters the gate for one call, leaves it however the call ends.
class CppGatePass {
public:
    CppGatePass(CppListenerGate& gate, void* const* slot) : m_gate(gate), m_listener(gate.enter(slot)) {}
    ~CppGatePass() { m_gate.leave(); }
    void* listener() const { return m_listener; }

private:
    CppGatePass(const CppGatePass&);
    CppGatePass& operator=(const CppGatePass&);
    CppListenerGate& m_gate;
    void* m_listener;
};

}  // namespace DDS

#endif  // QNDDS_CPPLISTENERGATE_H
