#ifndef QNDDS_DATAWRITERIMPLWIRE_H
#define QNDDS_DATAWRITERIMPLWIRE_H
/* Small wire helpers of the writer's units: host values in the writer's byte
 * order, and the reader id of an outgoing submessage. */
#include <string.h>

#include "DataWriterImpl.h"
#include "QNEndian.h"
#include "RemoteReaderList.h"

namespace dwwire {

inline void Put32(QN_UINT8* at, QN_UINT32 v, bool swap)
{
    if (swap) v = SwitchEndian32(v);
    memcpy(at, &v, 4);
}

inline void Put16(QN_UINT8* at, QN_UINT16 v, bool swap)
{
    if (swap) v = SwitchEndian16(v);
    memcpy(at, &v, 2);
}

/* The destination's id when it is a reader, else the one matched reader's, else unknown. */
inline EntityId_t ReaderIdFor(const DataWriterImpl* dw, const GUID_t* dst)
{
    if (dst != NULL && EntityIdIsReader(&dst->m_entityId)) {
        return dst->m_entityId;
    }
    const RemoteReaderList* rl = dw->remoteReaders;
    if (rl != NULL && rl->reliableReaders.size() + rl->besteffortReaders.size() == 1) {
        return dw->remoteReaderId;
    }
    return ENTITYID_UNKNOWN;
}

}  // namespace dwwire

#endif /* QNDDS_DATAWRITERIMPLWIRE_H */
