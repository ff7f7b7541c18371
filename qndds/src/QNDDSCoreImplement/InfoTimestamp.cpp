#include "InfoTimestamp.h"

#include "RtpsCodecSupport.h"

static_assert(sizeof(InfoTimeStamp) == INFOTS_MSG_SIZE, "INFO_TS is its wire form");
static_assert(sizeof(InfoNTP) == INFONTP_MSG_SIZE, "INFO_NTP is its wire form");

static void swapTime(DDS_Time_t* t)
{
    SwapFieldS32(&t->sec);
    SwapField32(&t->nanosec);
}

static void initialHeader(SubmessageHeader* h, QN_UINT8 kind, QN_UINT16 length, QN_INT32 endian)
{
    h->m_msgKind = kind;
    h->m_subMsgFlags = endian != 0 ? 0x01 : 0x00;
    h->m_submessageLength = length;
}

void InfoTimeStampInitial(InfoTimeStamp* self, QN_INT32 endian)
{
    if (self != NULL) {
        initialHeader(&self->m_header, INFO_TS, INFOTS_MSG_SIZE - SUBMSG_HEADER_LEN, endian);
    }
}

QN_INT32 InfoTsSerialize(const InfoTimeStamp* self, MessageBlock* dst)
{
    if (self == NULL) {
        return 0;
    }
    InfoTimeStamp copy = *self;
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&copy.m_header.m_submessageLength);
        swapTime(&copy.m_value);
    }
    if (MessageBlockWriteData(dst, &copy, INFOTS_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize InfoTimeStamp failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        InfoTimeStampPrintData(self);
        return 0;
    }
    return 1;
}

QN_INT32 InfoTsDeserialize(InfoTimeStamp* self, MessageBlock* src)
{
    if (self == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, self, INFOTS_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize InfoTimeStamp failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        InfoTimeStampPrintData(self);
        return -1;
    }
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&self->m_header.m_submessageLength);
        swapTime(&self->m_value);
    }
    return 0;
}

void InfoTimeStampPrintData(const InfoTimeStamp* self)
{
    if (self == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&self->m_header);
    RTPS_DUMP_LINE("m_value(%08x %08x)", (QN_UINT32)self->m_value.sec, self->m_value.nanosec);
    RTPS_DUMP_END();
}

void InfoNTPInitial(InfoNTP* self, QN_INT32 endian)
{
    if (self != NULL) {
        initialHeader(&self->m_header, INFO_NTP, INFONTP_MSG_SIZE - SUBMSG_HEADER_LEN, endian);
    }
}

QN_INT32 InfoNTPSerialize(const InfoNTP* self, MessageBlock* dst)
{
    if (self == NULL) {
        return 0;
    }
    InfoNTP copy = *self;
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&copy.m_header.m_submessageLength);
        for (DDS_Time_t& t : copy.m_value) {
            swapTime(&t);
        }
    }
    if (MessageBlockWriteData(dst, &copy, INFONTP_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize InfoNTP failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        return 0;
    }
    return 1;
}

QN_INT32 InfoNTPDeserialize(InfoNTP* self, MessageBlock* src)
{
    if (self == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, self, INFONTP_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize InfoNTP failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        return -1;
    }
    if (SubmessageNeedSwap(self->m_header.m_subMsgFlags)) {
        SwapField16(&self->m_header.m_submessageLength);
        for (DDS_Time_t& t : self->m_value) {
            swapTime(&t);
        }
    }
    return 0;
}
