// Temporary pass-through until the pools land.
#include "QNMemPoolImpl.h"

#include <stdlib.h>

void* QNMalloc(QNMemPool*, unsigned size)
{
    return size == 0 ? NULL : malloc(size);
}

void QNDealloc(QNMemPool*, void* mem)
{
    free(mem);
}
