#pragma once
// Sequentially consistent atomic value with the small interface the kernel
// side needs (flags, counters, reference counts).
#include <atomic>

namespace base {

template <typename T>
class atomic {
public:
    atomic() : value_(T()) {}
    atomic(T v) : value_(v) {}  // NOLINT: implicit by design, like std::atomic
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    T load() const { return value_.load(std::memory_order_seq_cst); }
    operator T() const { return load(); }
    void store(T v) { value_.store(v, std::memory_order_seq_cst); }
    T operator=(T v)
    {
        store(v);
        return v;
    }
    T exchange(T v) { return value_.exchange(v, std::memory_order_seq_cst); }
    bool compare_exchange(T expected, T desired)
    {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_seq_cst);
    }
    T operator++() { return ++value_; }
    T operator--() { return --value_; }

private:
    std::atomic<T> value_;
};

}  // namespace base
