// The C library's part of giving memory back: glibc keeps freed pages in its
// arenas until asked to trim them; the address sanitizer's allocator keeps
// them (and a quarantine) until asked to purge.
#include "QNGlobalMemPool.h"

#include <stdlib.h>  // the C library's own macros first

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QN_SANITIZER_HEAP 1
#endif

#if defined(QN_SANITIZER_HEAP)
// The address sanitizer runtime's (its header is not installed with every compiler).
extern "C" void __sanitizer_purge_allocator(void);
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

void QNSystemReleaseFreeMemory(void)
{
#if defined(QN_SANITIZER_HEAP)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}
