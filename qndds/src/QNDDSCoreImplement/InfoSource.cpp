#include "InfoSource.h"

#include "RtpsCodecSupport.h"

static_assert(sizeof(InfoSource) == INFOSRC_MSG_SIZE, "INFO_SRC is its wire form");

QN_INT32 InfoSrcSerialize(const InfoSource* self, MessageBlock* dst)
{
    if (self == NULL) {
        return 0;
    }
    InfoSource copy = *self;
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&copy.m_header.m_submessageLength);
    }
    if (MessageBlockWriteData(dst, &copy, INFOSRC_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize InfoSource failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        InfoSourcePrintData(self);
        return 0;
    }
    return 1;
}

QN_INT32 InfoSrcDeserialize(InfoSource* self, MessageBlock* src)
{
    if (self == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, self, INFOSRC_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize InfoSource failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        InfoSourcePrintData(self);
        return -1;
    }
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&self->m_header.m_submessageLength);
    }
    return 0;
}

void InfoSourcePrintData(const InfoSource* self)
{
    if (self == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&self->m_header);
    RTPS_DUMP_LINE("m_version(%02x %02x)\n", self->m_version.major, self->m_version.minor);
    RTPS_DUMP_LINE("m_vendorId(%02x %02x)\n", self->m_vendorId.vendorId[0], self->m_vendorId.vendorId[1]);
    RTPS_DUMP_LINE("m_prefix(%08x %08x %08x)\n", self->m_prefix.m_hostId, self->m_prefix.m_processId,
                   self->m_prefix.m_participantId);
    RTPS_DUMP_LINE("\n");
    RTPS_DUMP_END();
}
