#ifndef QNDDS_DISJOINTFRAGMENTNUM_H
#define QNDDS_DISJOINTFRAGMENTNUM_H
/* Received fragments 1 to 4160 of one sample: fragment f is bit (f - 1) % 32
 * of word (f - 1) / 32, from the least significant bit. */
#include "FragmentNumberSet.h"
#include "QNDDSBasicTypes.h"

struct DisjointFragmentNum {
    static const QN_UINT32 S_MAX_FRAGNUM = 130;
    QN_UINT32 m_seqRangeSet[S_MAX_FRAGNUM];
};

/* Highest fragment number the bitmap can hold. */
#define DISJOINTFRAGMENTNUM_MAX_FRAGMENT (32u * DisjointFragmentNum::S_MAX_FRAGNUM)

void DisjointFragmentNumInitial(DisjointFragmentNum* self);
void DisjointFragmentNumCleanup(DisjointFragmentNum* self);
/* Fragment numbers outside 1..4160 are refused: false, nothing changes. */
bool DisjointFragmentNumContains(const DisjointFragmentNum* self, FragmentNumber_t fragment);
bool DisjointFragmentNumInsert(DisjointFragmentNum* self, FragmentNumber_t fragment);
bool DisjointFragmentNumRemove(DisjointFragmentNum* self, FragmentNumber_t fragment);
/* The first missing fragment at or after first (which may lie after last);
 * 0 when no fragment is missing anywhere from first to the bitmap's end. */
void DisjointFragmentNumGetFirstAckSeqNum(const DisjointFragmentNum* self, FragmentNumber_t first,
                                          FragmentNumber_t last, FragmentNumber_t* result);
/* The NACK_FRAG set of the fragments missing from *nextStart up to last, at
 * most maxNum of them; moves *nextStart past the span covered. Always 0. */
QN_INT32 DisjointFragmentNumGetSeqSet(const DisjointFragmentNum* self, FragmentNumber_t last, QN_UINT32 maxNum,
                                      FragmentNumberSet* set, FragmentNumber_t* nextStart);

/* Index of the lowest set bit, 32 for 0. */
inline QN_UINT32 getFirstOneBit(QN_UINT32 mask)
{
    return mask == 0 ? 32u : (QN_UINT32)__builtin_ctz(mask);
}

inline QN_UINT32 getOneBitsNum(QN_UINT32 mask)
{
    return (QN_UINT32)__builtin_popcount(mask);
}

/* Bit i moves to bit 31 - i. */
inline QN_UINT32 reverseBits(QN_UINT32 v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

#endif /* QNDDS_DISJOINTFRAGMENTNUM_H */
