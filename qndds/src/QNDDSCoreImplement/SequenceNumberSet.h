#ifndef QNDDS_SEQUENCENUMBERSET_H
#define QNDDS_SEQUENCENUMBERSET_H
/* The sequence-number set of ACKNACK and GAP: base, bit count (at most 256)
 * and up to eight bitmap words, stored and carried without interpretation. */
#include "QNDDSBasicTypes.h"
#include "SequenceNumberFacility.h"

struct MessageBlock;

#define SEQUENCENUMBERSET_MAX_BITS 256

typedef struct SequenceNumberSet {
    DDS_SequenceNumber_t m_base;
    QN_UINT32 m_numBits;
    QN_UINT32 m_bitMap[8];
} SequenceNumberSet;

QNDDS_BEGIN_C
/* 12 + 4 * ceil(m_numBits / 32). */
QNDDS_API QN_UINT32 SequenceNumberSetGetSize(const SequenceNumberSet* set);
/* False when the block lacks room or the set claims more than 256 bits. */
QNDDS_API bool SequenceNumberSetSerialize(const SequenceNumberSet* set, struct MessageBlock* block, bool littleEndian);
QNDDS_API bool SequenceNumberSetDeserialize(SequenceNumberSet* set, struct MessageBlock* block, bool littleEndian);
QNDDS_API void SequenceNumberSetPrintData(const SequenceNumberSet* set);
QNDDS_END_C

#endif /* QNDDS_SEQUENCENUMBERSET_H */
