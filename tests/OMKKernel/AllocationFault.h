#pragma once
// Makes the n-th allocation of the calling thread fail, once: the test
// program's global operator new is replaced (over malloc and free, so the
// sanitizers see one allocator). Include in one unit of a test program only.
#include <cstdlib>
#include <new>

namespace allocfault {

// Allocations to let through before the one that fails; -1: none fails.
inline thread_local long t_countdown = -1;
inline thread_local bool t_failed = false;

inline void failAfter(long allocations)
{
    t_failed = false;
    t_countdown = allocations;
}

// Whether the armed failure happened (and the arming is spent).
inline bool failed()
{
    t_countdown = -1;
    return t_failed;
}

inline bool shouldFail()
{
    if (t_countdown < 0)
        return false;
    if (t_countdown-- > 0)
        return false;
    t_failed = true;
    return true;
}

inline void* allocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace allocfault

void* operator new(std::size_t size)
{
    void* p = allocfault::shouldFail() ? nullptr : allocfault::allocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocfault::shouldFail() ? nullptr : allocfault::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
