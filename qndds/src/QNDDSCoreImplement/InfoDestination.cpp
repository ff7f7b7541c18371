#include "InfoDestination.h"

#include "RtpsCodecSupport.h"

static_assert(sizeof(InfoDestination) == INFODST_MSG_SIZE, "INFO_DST is its wire form");

void InfoDestinationInitial(InfoDestination* self, QN_INT32 endian)
{
    if (self == NULL) {
        return;
    }
    self->m_header.m_msgKind = INFO_DST;
    self->m_header.m_subMsgFlags = endian != 0 ? 0x01 : 0x00;
    self->m_header.m_submessageLength = INFODST_MSG_SIZE - SUBMSG_HEADER_LEN;
}

QN_INT32 InfoDstSerialize(const InfoDestination* self, MessageBlock* dst)
{
    if (self == NULL) {
        return -1;
    }
    InfoDestination copy = *self;
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&copy.m_header.m_submessageLength);
    }
    if (MessageBlockWriteData(dst, &copy, INFODST_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialilize info destination failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        InfoDestinationPrintData(self);
        return -1;
    }
    return 0;
}

QN_INT32 InfoDstDeserialize(InfoDestination* self, MessageBlock* src)
{
    if (self == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, self, INFODST_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize info destination failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        InfoDestinationPrintData(self);
        return -1;
    }
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&self->m_header.m_submessageLength);
    }
    return 0;
}

void InfoDestinationPrintData(const InfoDestination* self)
{
    if (self == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&self->m_header);
    RTPS_DUMP_LINE("m_prefix(%08x %08x %08x)", self->m_prefix.m_hostId, self->m_prefix.m_processId,
                   self->m_prefix.m_participantId);
    RTPS_DUMP_END();
}
