#pragma once
// Makes the n-th allocation of the DDS core's pool fail and counts the
// blocks handed out while armed that are not returned yet. It replaces the
// pool's two calls at link time: include this header in exactly one source
// of a test binary linked with -Wl,--wrap=QNMalloc -Wl,--wrap=QNDealloc
// (see tests/CMakeLists.txt), so the product itself carries no test code.
#include <mutex>
#include <set>
#include <thread>

#include "QNMemPool.h"

namespace mallocfault {

struct State {
    std::mutex lock;  // other threads of the library allocate too
    bool armed = false;
    long failAt = 0;  // 0: never fail
    long calls = 0;
    unsigned size = 0;  // counted sizes: 0 any, else only this one on the arming thread
    std::thread::id thread;
    std::set<void*> live;
};

inline State& state()
{
    static State s;
    return s;
}

// Arms in one step: armed with no size yet set would count, and fail, any
// thread's allocation.
inline void armWith(long failAt, unsigned size)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.armed = true;
    s.failAt = failAt;
    s.calls = 0;
    s.size = size;
    s.thread = std::this_thread::get_id();
    s.live.clear();
}

// Starts counting from zero; the failAt-th allocation from now fails.
inline void arm(long failAt) { armWith(failAt, 0); }

// As arm, counting only this thread's allocations of `size` bytes: the
// failAt-th of them fails, whatever the library's other threads allocate.
inline void armSize(unsigned size, long failAt = 1) { armWith(failAt, size); }

inline void disarm()
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.armed = false;
}

inline long calls()
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.calls;
}

// Blocks allocated while armed and not yet returned.
inline size_t live()
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.live.size();
}

}  // namespace mallocfault

extern "C" void* __real_QNMalloc(QNMemPool* pool, unsigned size);
extern "C" void __real_QNDealloc(QNMemPool* pool, void* mem);

extern "C" void* __wrap_QNMalloc(QNMemPool* pool, unsigned size)
{
    mallocfault::State& s = mallocfault::state();
    {
        std::lock_guard<std::mutex> g(s.lock);
        const bool counted =
            s.armed && size != 0 && (s.size == 0 || (size == s.size && std::this_thread::get_id() == s.thread));
        if (counted && ++s.calls == s.failAt) {
            return nullptr;
        }
    }
    // Not under the hook's lock: the pool takes its own.
    void* mem = __real_QNMalloc(pool, size);
    std::lock_guard<std::mutex> g(s.lock);
    if (s.armed && mem != nullptr) {
        s.live.insert(mem);
    }
    return mem;
}

extern "C" void __wrap_QNDealloc(QNMemPool* pool, void* mem)
{
    mallocfault::State& s = mallocfault::state();
    if (mem != nullptr) {
        std::lock_guard<std::mutex> g(s.lock);
        s.live.erase(mem);
    }
    __real_QNDealloc(pool, mem);
}
