#include "InfoReply.h"

#include "RtpsCodecSupport.h"

static bool hasMulticast(const InfoReply* self)
{
    return (self->m_header.m_subMsgFlags & INFOREPLY_MULTICAST_FLAG) != 0;
}

QN_UINT32 InfoReplyGetSize(const InfoReply* self)
{
    if (self == NULL) {
        return 0;
    }
    QN_UINT32 size = SUBMSG_HEADER_LEN + 4 + LocatorListGetSize(&self->m_unicast);
    if (hasMulticast(self)) {
        size += 4 + LocatorListGetSize(&self->m_multicast);
    }
    return size;
}

QN_INT32 InfoReplySerialize(const InfoReply* self, MessageBlock* dst)
{
    if (self == NULL) {
        return 0;
    }
    SubmessageHeader header = self->m_header;
    if (SubmessageNeedSwap(header.m_subMsgFlags)) {
        SwapField16(&header.m_submessageLength);
    }
    const bool little = (header.m_subMsgFlags & 0x01) != 0;
    if (MessageBlockWriteData(dst, &header, SUBMSG_HEADER_LEN) != 0 ||
        !LocatorListSerialize(&self->m_unicast, dst, little)) {
        return 0;
    }
    if (hasMulticast(self) && !LocatorListSerialize(&self->m_multicast, dst, little)) {
        return 0;
    }
    return 1;
}

QN_INT32 InfoReplyDeserialize(InfoReply* self, MessageBlock* src)
{
    if (self == NULL || MessageBlockReadData(src, &self->m_header, SUBMSG_HEADER_LEN) != 0) {
        return -1;
    }
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&self->m_header.m_submessageLength);
    }
    const bool little = (self->m_header.m_subMsgFlags & 0x01) != 0;
    if (!LocatorListDeserialize(&self->m_unicast, src, little)) {
        return -2;
    }
    if (hasMulticast(self) && !LocatorListDeserialize(&self->m_multicast, src, little)) {
        return -3;
    }
    return 0;
}

void InfoReplyPrintData(const InfoReply* self)
{
    if (self == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&self->m_header);
    for (QN_UINT32 i = 0; i < self->m_unicast.m_size; ++i) {
        RTPS_DUMP_LINE("m_unicast[%u](%s)\n", i, LocatorToString(LocatorListConstAt(&self->m_unicast, i)));
    }
    for (QN_UINT32 i = 0; i < self->m_multicast.m_size; ++i) {
        RTPS_DUMP_LINE("m_multicast[%u](%s)\n", i, LocatorToString(LocatorListConstAt(&self->m_multicast, i)));
    }
    RTPS_DUMP_END();
}
