#ifndef QNDDS_HEARTBEATBATCH_H
#define QNDDS_HEARTBEATBATCH_H
/* HEARTBEAT_BATCH: a heartbeat over both batch and sample sequence numbers. */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "SequenceNumberFacility.h"
#include "SubmessageHeader.h"

#define HEARTBEATBATCH_MSG_SIZE 48

typedef struct HeartbeatBatch {
    SubmessageHeader header;
    EntityId_t readerId;
    EntityId_t writerId;
    DDS_SequenceNumber_t firstBatchSN;
    DDS_SequenceNumber_t lastBatchSN;
    DDS_SequenceNumber_t firstSN;
    DDS_SequenceNumber_t lastSN;
    QN_UINT32 count;
} HeartbeatBatch;

QNDDS_BEGIN_C
/* 0, or -1. */
QNDDS_API QN_INT32 HeartbeatBatchSerialize(const HeartbeatBatch* hb, MessageBlock* dst);
QNDDS_API QN_INT32 HeartbeatBatchDeserialize(HeartbeatBatch* hb, MessageBlock* src);
QNDDS_END_C

#endif /* QNDDS_HEARTBEATBATCH_H */
