#pragma once
// Makes the n-th allocation of the DDS core's pool fail and counts the
// blocks handed out while armed that are not returned yet. It replaces the
// pool's two calls at link time: include this header in exactly one source
// of a test binary linked with -Wl,--wrap=QNMalloc -Wl,--wrap=QNDealloc
// (see tests/CMakeLists.txt), so the product itself carries no test code.
#include <set>

#include "QNMemPool.h"

namespace mallocfault {

struct State {
    bool armed = false;
    long failAt = 0;  // 0: never fail
    long calls = 0;
    std::set<void*> live;
};

inline State& state()
{
    static State s;
    return s;
}

// Starts counting from zero; the failAt-th allocation from now fails.
inline void arm(long failAt)
{
    State& s = state();
    s.armed = true;
    s.failAt = failAt;
    s.calls = 0;
    s.live.clear();
}

inline void disarm()
{
    state().armed = false;
}

inline long calls()
{
    return state().calls;
}

// Blocks allocated while armed and not yet returned.
inline size_t live()
{
    return state().live.size();
}

}  // namespace mallocfault

extern "C" void* __real_QNMalloc(QNMemPool* pool, unsigned size);
extern "C" void __real_QNDealloc(QNMemPool* pool, void* mem);

extern "C" void* __wrap_QNMalloc(QNMemPool* pool, unsigned size)
{
    mallocfault::State& s = mallocfault::state();
    if (s.armed && size != 0 && ++s.calls == s.failAt) {
        return nullptr;
    }
    void* mem = __real_QNMalloc(pool, size);
    if (s.armed && mem != nullptr) {
        s.live.insert(mem);
    }
    return mem;
}

extern "C" void __wrap_QNDealloc(QNMemPool* pool, void* mem)
{
    if (mem != nullptr) {
        mallocfault::state().live.erase(mem);
    }
    __real_QNDealloc(pool, mem);
}
