#ifndef QNDDS_GAP_H
#define QNDDS_GAP_H
/* GAP: sequence numbers a writer will never send. */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "SequenceNumberSet.h"
#include "SubmessageHeader.h"

typedef struct Gap {
    SubmessageHeader m_header;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    DDS_SequenceNumber_t m_gapStart;
    SequenceNumberSet m_gapList;
} Gap;

QNDDS_BEGIN_C
/* Kind 8, length 0, an empty gap list; flags, ids and gapStart are left. */
QNDDS_API void GapInitial(Gap* gap);
/* 0; -1 fixed part, -2 set. */
QNDDS_API QN_INT32 GapSerialize(const Gap* gap, MessageBlock* dst);
QNDDS_API QN_INT32 GapDeserialize(Gap* gap, MessageBlock* src);
QNDDS_API void GapPrintData(const Gap* gap);
QNDDS_END_C

#endif /* QNDDS_GAP_H */
