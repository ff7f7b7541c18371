#ifndef QNDDS_QNMEMPOOL_H
#define QNDDS_QNMEMPOOL_H
/* Every dynamic allocation of the DDS core, generated type-support code
 * included, goes through these two calls. A null pool is the process-wide one;
 * a block goes back to the pool that handed it out. */
#include "QNDDSBasicTypes.h"

#ifdef __cplusplus
struct QNMemPool;  // "struct", as generated code declares it
#else
typedef struct QNMemPool QNMemPool;
#endif

QNDDS_BEGIN_C

QNDDS_API void* QNMalloc(QNMemPool* pool, unsigned size);
QNDDS_API void QNDealloc(QNMemPool* pool, void* mem);

QNDDS_END_C

#endif /* QNDDS_QNMEMPOOL_H */
