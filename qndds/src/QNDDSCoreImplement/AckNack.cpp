#include "AckNack.h"

#include "RtpsCodecSupport.h"

namespace {

const QN_UINT32 kHeadSize = 12;

inline bool littleOf(const AckNack* a)
{
    return (a->m_header.m_subMsgFlags & 0x01) != 0;
}

}  // namespace

void AckNackInitial(AckNack* ackNack, QN_INT32 final, QN_INT32 endian)
{
    if (ackNack == NULL) {
        return;
    }
    ackNack->m_header.m_msgKind = ACKNACK;
    ackNack->m_header.m_submessageLength = 24;
    ackNack->m_header.m_subMsgFlags = (QN_UINT8)((final != 0 ? ACKNACK_FLAG_FINAL : 0) | (endian != 0 ? 0x01 : 0));
    ackNack->m_readerId = ENTITYID_UNKNOWN;
    ackNack->m_writerId = ENTITYID_UNKNOWN;
    ackNack->m_readerSNState.m_base = SEQUENCENUMBER_START;
    ackNack->m_readerSNState.m_numBits = 0;
    ackNack->m_count = 0;
}

QN_UINT32 AckNackGetSize(const AckNack* ackNack)
{
    return ackNack == NULL ? 0 : SUBMSG_HEADER_LEN + SequenceNumberSetGetSize(&ackNack->m_readerSNState) + 12;
}

QN_INT32 AckNackSerialize(const AckNack* ackNack, MessageBlock* dst)
{
    if (ackNack == NULL) {
        return -1;
    }
    const bool swap = SubmessageNeedSwap(ackNack->m_header.m_subMsgFlags);
    AckNack head;
    memcpy(&head, ackNack, kHeadSize);
    QN_UINT32 count = ackNack->m_count;
    if (swap) {
        SwapField16(&head.m_header.m_submessageLength);
        SwapField32(&count);
    }
    if (MessageBlockWriteData(dst, &head, kHeadSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize ackheader failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        AckNackPrintData(ackNack);
        return -1;
    }
    if (!SequenceNumberSetSerialize(&ackNack->m_readerSNState, dst, littleOf(ackNack))) {
        QNDDS_LOG(QNLOG_ERROR, "serialize sequence number failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        AckNackPrintData(ackNack);
        return -2;
    }
    if (MessageBlockWriteData(dst, &count, 4) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize count failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        AckNackPrintData(ackNack);
        return -3;
    }
    return 0;
}

QN_INT32 AckNackDeserialize(AckNack* ackNack, MessageBlock* src)
{
    if (ackNack == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, ackNack, kHeadSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize ack header failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        AckNackPrintData(ackNack);
        return -1;
    }
    const bool swap = SubmessageNeedSwap(ackNack->m_header.m_subMsgFlags);
    if (swap) {
        SwapField16(&ackNack->m_header.m_submessageLength);
    }
    if (!SequenceNumberSetDeserialize(&ackNack->m_readerSNState, src, littleOf(ackNack))) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize sequencenumberset failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        AckNackPrintData(ackNack);
        return -2;
    }
    if (MessageBlockReadData(src, &ackNack->m_count, 4) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize count failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        AckNackPrintData(ackNack);
        return -3;
    }
    if (swap) {
        SwapField32(&ackNack->m_count);
    }
    return 0;
}

void AckNackPrintData(const AckNack* ackNack)
{
    if (ackNack == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&ackNack->m_header);
    EntityIdsDump(&ackNack->m_readerId, &ackNack->m_writerId);
    RTPS_DUMP_LINE("m_readerSNState: \n");
    SequenceNumberSetPrintData(&ackNack->m_readerSNState);
    RTPS_DUMP_LINE("\n");
    RTPS_DUMP_LINE("m_count(%u)", ackNack->m_count);
    RTPS_DUMP_END();
}
