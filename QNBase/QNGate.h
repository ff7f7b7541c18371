#pragma once
// A gate that any number of threads pass at the same time while it is open,
// none waiting on another: entering and leaving an open gate is one atomic
// operation each. Teardown closes the gate, so that nothing new enters, then
// holds it, which waits until the last one inside has left; while held, what
// the passers use may be changed or freed, and an open() is kept for the
// release. open, close, hold and release are for the control path.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace base {

class CGate {
public:
    explicit CGate(bool open = false);
    CGate(const CGate&) = delete;
    CGate& operator=(const CGate&) = delete;

    // True when the caller is let in; it must then leave().
    bool enter()
    {
        if ((m_state.load(std::memory_order_relaxed) & kOpen) == 0) return false;
        if ((m_state.fetch_add(1, std::memory_order_acquire) & kOpen) != 0) return true;
        leaveClosed();
        return false;
    }
    void leave()
    {
        uint64_t v = m_state.load(std::memory_order_relaxed);
        while ((v & kOpen) != 0) {
            if (m_state.compare_exchange_weak(v, v - 1, std::memory_order_release, std::memory_order_relaxed)) return;
        }
        // Closed meanwhile: a holder may be waiting for this one.
        leaveClosed();
    }

    void open();
    // Nothing new enters; those inside go on. Does not wait.
    void close();
    // Closes for the time of the hold and waits until nobody is inside.
    // Holds may nest and come from several threads.
    void hold();
    // Ends a hold; the gate opens again when open() was the last word.
    void release();

    bool isOpen() const { return (m_state.load(std::memory_order_acquire) & kOpen) != 0; }
    uint32_t inside() const { return static_cast<uint32_t>(m_state.load(std::memory_order_acquire) & kCount); }

    // One passage: let in or not, it leaves when it ends.
    class Pass {
    public:
        explicit Pass(CGate& gate) : m_gate(gate.enter() ? &gate : nullptr) {}
        ~Pass()
        {
            if (m_gate != nullptr) m_gate->leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        CGate* m_gate;
    };

    // A hold for the time of a scope.
    class Hold {
    public:
        explicit Hold(CGate& gate) : m_gate(gate) { m_gate.hold(); }
        ~Hold() { m_gate.release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CGate& m_gate;
    };

private:
    static constexpr uint64_t kOpen = uint64_t(1) << 63;
    static constexpr uint64_t kCount = kOpen - 1;

    // Leaves under the mutex, so that a holder that sees the count reach 0
    // knows this thread touches the gate no more.
    void leaveClosed();

    // The open bit and the count of threads inside.
    std::atomic<uint64_t> m_state;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_wanted;     // under m_mutex: open() was the last word
    uint32_t m_holds;  // under m_mutex
};

}  // namespace base
