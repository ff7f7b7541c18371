#pragma once
// Allocators and element types that let the container tests count what the
// containers do and make allocation fail on demand.
#include <cstddef>
#include <cstdlib>

#include "QNBasicAllocator.h"

namespace containertest {

// Heap allocator with a global budget: after `remaining` more allocations it
// returns null (a negative budget never runs out).
struct Budget {
    static inline long remaining = -1;
    static inline long allocs = 0;
    static inline long frees = 0;
    static void reset(long budget = -1)
    {
        remaining = budget;
        allocs = 0;
        frees = 0;
    }
    static long live() { return allocs - frees; }
};

template <class T>
class LimitedAllocator : public QNBasicAllocator<T> {
public:
    typedef T* Pointer;
    template <class U>
    struct Rebind {
        typedef LimitedAllocator<U> Other;
    };

    Pointer allocate(size_t count, const void* hint = NULL)
    {
        (void)hint;
        if (count == 0 || Budget::remaining == 0) {
            return NULL;
        }
        if (Budget::remaining > 0) {
            --Budget::remaining;
        }
        ++Budget::allocs;
        return static_cast<Pointer>(std::malloc(count * sizeof(T)));
    }
    void deallocate(Pointer p, size_t count = 1)
    {
        (void)count;
        if (p != NULL) {
            ++Budget::frees;
        }
        std::free(p);
    }
};

// Counts live objects, so tests can see that removal runs destructors.
struct Counted {
    static inline long live = 0;
    int value;
    Counted() : value(0) { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    Counted& operator=(const Counted& o)
    {
        value = o.value;
        return *this;
    }
    ~Counted() { --live; }
    bool operator<(const Counted& o) const { return value < o.value; }
};

}  // namespace containertest
