#ifndef QNDDS_INFODESTINATION_H
#define QNDDS_INFODESTINATION_H
/* INFO_DST: the participant the following submessages are meant for. */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "SubmessageHeader.h"

#define INFODST_MSG_SIZE 16

typedef struct InfoDestination {
    SubmessageHeader m_header;
    GuidPrefix_t m_prefix;
} InfoDestination;

QNDDS_BEGIN_C
/* Kind 14, length 12, E from the endian flag; the prefix is the caller's. */
QNDDS_API void InfoDestinationInitial(InfoDestination* self, QN_INT32 endian);
/* 0, or -1 (logged and dumped). */
QNDDS_API QN_INT32 InfoDstSerialize(const InfoDestination* self, MessageBlock* dst);
QNDDS_API QN_INT32 InfoDstDeserialize(InfoDestination* self, MessageBlock* src);
QNDDS_API void InfoDestinationPrintData(const InfoDestination* self);
QNDDS_END_C

#endif /* QNDDS_INFODESTINATION_H */
