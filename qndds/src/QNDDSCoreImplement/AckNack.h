#ifndef QNDDS_ACKNACK_H
#define QNDDS_ACKNACK_H
/* ACKNACK: what a reader has and misses of one writer. F (0x02) final. */
#include "Guid_t.h"
#include "InfoDestination.h"
#include "MessageBlock.h"
#include "SequenceNumberSet.h"
#include "SubmessageHeader.h"

#define ACKNACK_HEADER_MINSIZE 28
#define ACKNACK_FLAG_FINAL 0x02
/* The whole submessage with a full 256-bit set. */
#define ACKNACK_MAXSIZE (4 + ACKNACK_HEADER_MINSIZE + 4 * (SEQUENCENUMBERSET_MAX_BITS / 32 - 1))
/* A reader's largest answer after the RTPS header: the INFO_TS of a
 * clock-offset request, INFO_DST and the ACKNACK. */
#define ACKNACK_REPLY_MAXSIZE (INFOTS_MSG_SIZE + INFODST_MSG_SIZE + ACKNACK_MAXSIZE)

typedef struct AckNack {
    SubmessageHeader m_header;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    SequenceNumberSet m_readerSNState;
    QN_UINT32 m_count;
} AckNack;

QNDDS_BEGIN_C
/* Kind 6, length 24, F and E from the arguments, unknown ids, base 1,
 * no bits, count 0; the bitmap words are left. */
QNDDS_API void AckNackInitial(AckNack* ackNack, QN_INT32 final, QN_INT32 endian);
/* 28 + 4 per bitmap word. */
QNDDS_API QN_UINT32 AckNackGetSize(const AckNack* ackNack);
/* 0; -1 header and ids, -2 set, -3 count. */
QNDDS_API QN_INT32 AckNackSerialize(const AckNack* ackNack, MessageBlock* dst);
QNDDS_API QN_INT32 AckNackDeserialize(AckNack* ackNack, MessageBlock* src);
QNDDS_API void AckNackPrintData(const AckNack* ackNack);
QNDDS_END_C

#endif /* QNDDS_ACKNACK_H */
