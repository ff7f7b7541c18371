#include "HeartbeatBatch.h"

#include "RtpsCodecSupport.h"

static_assert(sizeof(HeartbeatBatch) == HEARTBEATBATCH_MSG_SIZE, "HEARTBEAT_BATCH is its wire form");

static void swapFields(HeartbeatBatch* hb)
{
    SwapField16(&hb->header.m_submessageLength);
    SwapSequenceNumber(&hb->firstBatchSN);
    SwapSequenceNumber(&hb->lastBatchSN);
    SwapSequenceNumber(&hb->firstSN);
    SwapSequenceNumber(&hb->lastSN);
    SwapField32(&hb->count);
}

QN_INT32 HeartbeatBatchSerialize(const HeartbeatBatch* hb, MessageBlock* dst)
{
    if (hb == NULL) {
        return -1;
    }
    HeartbeatBatch copy = *hb;
    if (SubmessageNeedSwap(hb->header.m_subMsgFlags)) {
        swapFields(&copy);
    }
    if (MessageBlockWriteData(dst, &copy, HEARTBEATBATCH_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialilize heartbeatbatch header failed(%d %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -1;
    }
    return 0;
}

QN_INT32 HeartbeatBatchDeserialize(HeartbeatBatch* hb, MessageBlock* src)
{
    if (hb == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, hb, HEARTBEATBATCH_MSG_SIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialilize heartbeatbatch failed(%d %d).", BlockReadPos(src), BlockReadSize(src));
        return -1;
    }
    if (SubmessageNeedSwap(hb->header.m_subMsgFlags)) {
        swapFields(hb);
    }
    return 0;
}
