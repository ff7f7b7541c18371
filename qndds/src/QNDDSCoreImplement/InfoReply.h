#ifndef QNDDS_INFOREPLY_H
#define QNDDS_INFOREPLY_H
/* INFO_REPLY: where the sender wants replies; M (0x02) adds the multicast list. */
#include "Locator_t.h"
#include "MessageBlock.h"
#include "SubmessageHeader.h"

#define INFOREPLY_MULTICAST_FLAG 0x02

typedef struct InfoReply {
    SubmessageHeader m_header;
    LocatorList_t m_unicast;
    LocatorList_t m_multicast;
} InfoReply;

QNDDS_BEGIN_C
/* 4 + 4 + 24 per unicast locator, + 4 + 24 per multicast locator with M. */
QNDDS_API QN_UINT32 InfoReplyGetSize(const InfoReply* self);
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 InfoReplySerialize(const InfoReply* self, MessageBlock* dst);
/* 0; -1 header, -2 unicast list, -3 multicast list. Without M the multicast
 * list is left as it was. */
QNDDS_API QN_INT32 InfoReplyDeserialize(InfoReply* self, MessageBlock* src);
QNDDS_API void InfoReplyPrintData(const InfoReply* self);
QNDDS_END_C

#endif /* QNDDS_INFOREPLY_H */
