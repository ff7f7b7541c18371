#ifndef QNDDS_FRAGMENTNUMBERSET_H
#define QNDDS_FRAGMENTNUMBERSET_H
/* The fragment-number set of NACK_FRAG: the most significant bit of word 0
 * stands for m_base, the next for m_base + 1, and so on. */
#include "QNDDSBasicTypes.h"

struct MessageBlock;

typedef QN_UINT32 FragmentNumber_t;

#define FRAGMENTNUMBERSET_MAX_BITS 256

typedef struct FragmentNumberSet {
    FragmentNumber_t m_base;
    QN_UINT32 m_numBits;
    QN_UINT32 m_bitMap[8];
} FragmentNumberSet;

QNDDS_BEGIN_C
/* 8 + 4 * ceil(m_numBits / 32). */
QNDDS_API QN_UINT32 FragmentNumberSetGetSize(const FragmentNumberSet* set);
/* 0, or -1 when the block lacks room or the set claims more than 256 bits. */
QNDDS_API QN_INT32 FragmentNumberSetSerialize(const FragmentNumberSet* set, struct MessageBlock* block,
                                              bool littleEndian);
/* 0; -1 without a whole header; -2 for more than 256 bits or a short bitmap. */
QNDDS_API QN_INT32 FragmentNumberSetDeserialize(FragmentNumberSet* set, struct MessageBlock* block,
                                                bool littleEndian);
QNDDS_API void FragmentNumberSetPrintData(const FragmentNumberSet* set);
QNDDS_END_C

#endif /* QNDDS_FRAGMENTNUMBERSET_H */
