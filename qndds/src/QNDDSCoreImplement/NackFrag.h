#ifndef QNDDS_NACKFRAG_H
#define QNDDS_NACKFRAG_H
/* NACK_FRAG: the fragments of one sample a reader misses. */
#include "FragmentNumberSet.h"
#include "Guid_t.h"
#include "MessageBlock.h"
#include "SequenceNumberFacility.h"
#include "SubmessageHeader.h"

#define NACKFRAG_MAXSIZE 64

typedef struct NackFrag {
    SubmessageHeader m_header;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    DDS_SequenceNumber_t m_writerSN;
    FragmentNumberSet m_fragNumState;
    QN_UINT32 m_count;
} NackFrag;

QNDDS_BEGIN_C
/* Kind 18, length 28, E from the argument, unknown ids, no bits, count 0;
 * the writer SN and the set's base are the caller's. */
QNDDS_API void NackFragInitial(NackFrag* nackFrag, QN_INT32 endian);
/* Marks one fragment missing; -1 (nothing changed) below the base or 256
 * or more past it. */
QNDDS_API QN_INT32 NackFragInsert(NackFrag* nackFrag, QN_UINT32 fragmentNumber);
/* 32 + 4 per bitmap word. */
QNDDS_API QN_UINT32 NackFragGetSize(const NackFrag* nackFrag);
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 NackFragSerialize(const NackFrag* nackFrag, MessageBlock* dst);
/* 0; -1 fixed part, -2 set, -3 count. */
QNDDS_API QN_INT32 NackFragDeserialize(NackFrag* nackFrag, MessageBlock* src);
QNDDS_API void NackFragPrintData(const NackFrag* nackFrag);
QNDDS_END_C

#endif /* QNDDS_NACKFRAG_H */
