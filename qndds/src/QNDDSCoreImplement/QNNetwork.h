#ifndef QNDDS_QNNETWORK_H
#define QNDDS_QNNETWORK_H
/* The socket layer's records that the receiver state holds. */
#include "QNDDSBasicTypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* Where the tails of consecutive datagrams go in a multi-buffer receive. */
typedef struct QNNetBufState {
    QN_INT32 m_bufferCount;
    QN_INT8* m_header;
    QN_UINT32 m_offset;
    QN_UINT32 m_nextOffset;
    bool m_copy;
} QNNetBufState;

struct QNNetLocator;

#endif /* QNDDS_QNNETWORK_H */
