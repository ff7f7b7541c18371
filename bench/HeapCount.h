// Every heap allocation of the process, counted (not under AddressSanitizer,
// which owns malloc). Include in exactly one source file of a program.
#pragma once

#include <stddef.h>

#include <atomic>

#if !defined(__SANITIZE_ADDRESS__)
namespace omkbench {
// Constant-initialized, so allocations made by constructors that run before main already count.
inline std::atomic<long> g_mallocs{0};
}  // namespace omkbench
// The glibc entry points behind the public names. The replacements below must call these, since
// calling malloc from malloc would recurse without end.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n)
{
    omkbench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b)
{
    omkbench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n)
{
    // Counts calls, not blocks: a resize in place or a failed request adds one as well.
    omkbench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void* memalign(size_t a, size_t n)
{
    omkbench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(a, n);
}
extern "C" void* aligned_alloc(size_t a, size_t n)
{
    // Counted once, inside memalign; an increment here would count it twice.
    return memalign(a, n);
}
extern "C" int posix_memalign(void** out, size_t a, size_t n)
{
    void* p = memalign(a, n);
    // Failure is told by the return value, and *out keeps its old value.
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
static long Mallocs()
{
    return omkbench::g_mallocs.load();
}
#else
// With no counting here, a difference of two calls is 0.
static long Mallocs()
{
    return 0;
}
#endif
