// The C library's part of giving memory back: glibc keeps freed pages in its
// arenas until asked to trim them.
#include "QNGlobalMemPool.h"

#include <stdlib.h>  // the C library's own macros first
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void QNSystemReleaseFreeMemory(void)
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
