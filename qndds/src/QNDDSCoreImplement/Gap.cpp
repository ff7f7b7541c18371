#include "Gap.h"

#include "RtpsCodecSupport.h"

namespace {

const QN_UINT32 kHeadSize = 20;

}  // namespace

void GapInitial(Gap* gap)
{
    if (gap == NULL) {
        return;
    }
    gap->m_header.m_msgKind = GAP;
    gap->m_header.m_submessageLength = 0;
    gap->m_gapList.m_numBits = 0;
    gap->m_gapList.m_bitMap[0] = 0;
    gap->m_gapList.m_bitMap[1] = 0;
}

QN_INT32 GapSerialize(const Gap* gap, MessageBlock* dst)
{
    if (gap == NULL) {
        return -1;
    }
    Gap head;
    memcpy(&head, gap, kHeadSize);
    if (SubmessageNeedSwap(gap->m_header.m_subMsgFlags)) {
        SwapField16(&head.m_header.m_submessageLength);
        SwapSequenceNumber(&head.m_gapStart);
    }
    if (MessageBlockWriteData(dst, &head, kHeadSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize gap header failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        GapPrintData(gap);
        return -1;
    }
    if (!SequenceNumberSetSerialize(&gap->m_gapList, dst, (gap->m_header.m_subMsgFlags & 0x01) != 0)) {
        QNDDS_LOG(QNLOG_ERROR, "serialize gap sequencenumber set failed(%d %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        GapPrintData(gap);
        return -2;
    }
    return 0;
}

QN_INT32 GapDeserialize(Gap* gap, MessageBlock* src)
{
    if (gap == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, gap, kHeadSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize gap header failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        GapPrintData(gap);
        return -1;
    }
    if (SubmessageNeedSwap(gap->m_header.m_subMsgFlags)) {
        SwapField16(&gap->m_header.m_submessageLength);
        SwapSequenceNumber(&gap->m_gapStart);
    }
    if (!SequenceNumberSetDeserialize(&gap->m_gapList, src, (gap->m_header.m_subMsgFlags & 0x01) != 0)) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize gap sequencenumber set failed(%d %d).", BlockReadPos(src),
                  BlockReadSize(src));
        GapPrintData(gap);
        return -2;
    }
    return 0;
}

void GapPrintData(const Gap* gap)
{
    if (gap == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&gap->m_header);
    EntityIdsDump(&gap->m_readerId, &gap->m_writerId);
    RTPS_DUMP_LINE("m_gapStart(%08x %08x)\n", (QN_UINT32)gap->m_gapStart.high, gap->m_gapStart.low);
    RTPS_DUMP_LINE("m_gapList: \n");
    SequenceNumberSetPrintData(&gap->m_gapList);
    RTPS_DUMP_END();
}
