#ifndef QNDDS_HEARTBEAT_H
#define QNDDS_HEARTBEAT_H
/* HEARTBEAT: the range of sequence numbers a writer holds. F (0x02) final,
 * L (0x04) liveliness; the codecs carry the flags unchanged. */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "SequenceNumberFacility.h"
#include "SubmessageHeader.h"

#define HEARTBEAT_MSG_SIZE 32
#define HEARTBEAT_FLAG_FINAL 0x02
#define HEARTBEAT_FLAG_LIVELINESS 0x04

typedef struct Heartbeat {
    SubmessageHeader m_header;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    DDS_SequenceNumber_t m_firstSN;
    DDS_SequenceNumber_t m_lastSN;
    QN_UINT32 m_count;
} Heartbeat;

QNDDS_BEGIN_C
/* 0, or -1 (logged and dumped). */
QNDDS_API QN_INT32 HBSerialize(const Heartbeat* hb, MessageBlock* dst);
QNDDS_API QN_INT32 HBDeserialize(Heartbeat* hb, MessageBlock* src);
/* A HEARTBEAT_BATCH read as a heartbeat over its sample sequence numbers:
 * kind 7, length 28, the batch's flags. 0; -1 header and ids, -2 batch
 * sequence numbers, -3 sequence numbers and count. */
QNDDS_API QN_INT32 HBDeserializeFromHBBatchBuffer(Heartbeat* hb, MessageBlock* src);
QNDDS_API void HeartbeatPrintData(const Heartbeat* hb);
QNDDS_END_C

#endif /* QNDDS_HEARTBEAT_H */
