#include "Heartbeat.h"

#include "RtpsCodecSupport.h"

static_assert(sizeof(Heartbeat) == HEARTBEAT_MSG_SIZE, "HEARTBEAT is its wire form");

static void swapTail(Heartbeat* hb)
{
    SwapSequenceNumber(&hb->m_firstSN);
    SwapSequenceNumber(&hb->m_lastSN);
    SwapField32(&hb->m_count);
}

QN_INT32 HBSerialize(const Heartbeat* hb, MessageBlock* dst)
{
    if (hb == NULL) {
        return -1;
    }
    Heartbeat copy = *hb;
    if (SubmessageNeedSwap(hb->m_header.m_subMsgFlags)) {
        SwapField16(&copy.m_header.m_submessageLength);
        swapTail(&copy);
    }
    if (MessageBlockWriteData(dst, &copy, HEARTBEAT_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialilize heartbeat header failed(%d %d).", BlockWritePos(dst), BlockWriteSize(dst));
        HeartbeatPrintData(hb);
        return -1;
    }
    return 0;
}

QN_INT32 HBDeserialize(Heartbeat* hb, MessageBlock* src)
{
    if (hb == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, hb, HEARTBEAT_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialilize heartbeat failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        HeartbeatPrintData(hb);
        return -1;
    }
    if (SubmessageNeedSwap(hb->m_header.m_subMsgFlags)) {
        SwapField16(&hb->m_header.m_submessageLength);
        swapTail(hb);
    }
    return 0;
}

QN_INT32 HBDeserializeFromHBBatchBuffer(Heartbeat* hb, MessageBlock* src)
{
    if (hb == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, hb, 12) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize hb from header to writerid failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -1;
    }
    hb->m_header.m_msgKind = HEARTBEAT;
    hb->m_header.m_submessageLength = HEARTBEAT_MSG_SIZE - SUBMSG_HEADER_LEN;
    if (MessageBlockReadData(src, NULL, 16) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize heartbeat batch sequence failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -2;
    }
    if (MessageBlockReadData(src, &hb->m_firstSN, 20) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize sequence and count failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -3;
    }
    if (SubmessageNeedSwap(hb->m_header.m_subMsgFlags)) {
        swapTail(hb);
    }
    return 0;
}

void HeartbeatPrintData(const Heartbeat* hb)
{
    if (hb == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&hb->m_header);
    EntityIdsDump(&hb->m_readerId, &hb->m_writerId);
    RTPS_DUMP_LINE("m_firstSN(%08x %08x): \n", (QN_UINT32)hb->m_firstSN.high, hb->m_firstSN.low);
    RTPS_DUMP_LINE("m_lastSN(%08x %08x): \n", (QN_UINT32)hb->m_lastSN.high, hb->m_lastSN.low);
    RTPS_DUMP_LINE("m_count(%u)", hb->m_count);
    RTPS_DUMP_END();
}
