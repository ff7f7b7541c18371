// The C library's part of giving memory back: the CRT heap gives its free
// pages back on its own.
#include "QNGlobalMemPool.h"

void QNSystemReleaseFreeMemory(void)
{
}
