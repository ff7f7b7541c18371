// Received-fragment bitmap and the NACK_FRAG set built from it.
#include "DisjointFragmentNum.h"

#include <string.h>

namespace {
// S_MAX_FRAGNUM counts 32-bit words, not fragments: 130 words hold 130 * 32 = 4160 fragments.
const QN_UINT32 kWords = DisjointFragmentNum::S_MAX_FRAGNUM;

bool inRange(FragmentNumber_t f)
{
    // Refusing 0 keeps fragment - 1 from wrapping round, and the upper limit keeps the word index
    // at 129 or less.
    return f >= 1 && f <= DISJOINTFRAGMENTNUM_MAX_FRAGMENT;
}

// NOT of a bitmap word: set bits are missing fragments; words past the end
// count as all received.
QN_UINT32 missingWord(const DisjointFragmentNum* self, QN_UINT32 w)
{
    return w < kWords ? ~self->m_seqRangeSet[w] : 0u;
}
}  // namespace

void DisjointFragmentNumInitial(DisjointFragmentNum* self)
{
    memset(self->m_seqRangeSet, 0, sizeof(self->m_seqRangeSet));
}

void DisjointFragmentNumCleanup(DisjointFragmentNum* self)
{
    memset(self->m_seqRangeSet, 0, sizeof(self->m_seqRangeSet));
}

bool DisjointFragmentNumContains(const DisjointFragmentNum* self, FragmentNumber_t fragment)
{
    if (!inRange(fragment)) {
        return false;
    }
    return (self->m_seqRangeSet[(fragment - 1) / 32] & (1u << ((fragment - 1) % 32))) != 0;
}

bool DisjointFragmentNumInsert(DisjointFragmentNum* self, FragmentNumber_t fragment)
{
    if (!inRange(fragment)) {
        return false;
    }
    self->m_seqRangeSet[(fragment - 1) / 32] |= 1u << ((fragment - 1) % 32);
    return true;
}

bool DisjointFragmentNumRemove(DisjointFragmentNum* self, FragmentNumber_t fragment)
{
    if (!inRange(fragment)) {
        return false;
    }
    self->m_seqRangeSet[(fragment - 1) / 32] &= ~(1u << ((fragment - 1) % 32));
    return true;
}

void DisjointFragmentNumGetFirstAckSeqNum(const DisjointFragmentNum* self, FragmentNumber_t first,
                                          FragmentNumber_t last, FragmentNumber_t* result)
{
    if (first < 1) {
        first = 1;
    }
    if (first > DISJOINTFRAGMENTNUM_MAX_FRAGMENT) {
        *result = 0;
        return;
    }
    QN_UINT32 w = (first - 1) / 32;
    QN_UINT32 b = (first - 1) % 32;
    // Marks the fragments before first in the starting word as received. For first = 35, w is 1, b
    // is 2 and below is 0x3, which hides fragments 33 and 34. A shift by 32 is undefined, so b ==
    // 0 is handled apart.
    QN_UINT32 below = b == 0 ? 0u : (0xFFFFFFFFu >> (32 - b));
    QN_UINT32 clear = ~(self->m_seqRangeSet[w] | below);
    if (clear != 0) {
        *result = w * 32 + getFirstOneBit(clear) + 1;
        return;
    }
    // The scan stops one word after the word that holds last, or at word 129. For first = 1 and
    // last = 40 it ends with word 2, so the result can lie past last.
    QN_UINT32 end = last >= 1 ? (last - 1) / 32 + 1 : w + 1;
    if (end > kWords - 1) {
        end = kWords - 1;
    }
    for (QN_UINT32 i = w + 1; i <= end; ++i) {
        QN_UINT32 c = ~self->m_seqRangeSet[i];
        if (c != 0) {
            *result = i * 32 + getFirstOneBit(c) + 1;
            return;
        }
    }
    // Nothing missing: answer "none" rather than pretending fragment 1 is.
    *result = 0;
}

QN_INT32 DisjointFragmentNumGetSeqSet(const DisjointFragmentNum* self, FragmentNumber_t last, QN_UINT32 maxNum,
                                      FragmentNumberSet* set, FragmentNumber_t* nextStart)
{
    FragmentNumber_t base = 0;
    DisjointFragmentNumGetFirstAckSeqNum(self, *nextStart, last, &base);
    set->m_numBits = 0;
    if (base == 0) {
        // Every fragment the bitmap can hold has arrived.
        base = last + 1;
    }
    set->m_base = base;
    QN_UINT32 span = base <= last ? last - base + 1 : 0;
    if (span > maxNum) {
        span = maxNum;
    }
    if (span > FRAGMENTNUMBERSET_MAX_BITS) {
        span = FRAGMENTNUMBERSET_MAX_BITS;
    }
    QN_UINT32 w = (base - 1) / 32;
    QN_UINT32 s = (base - 1) % 32;
    QN_UINT32 produced = 0;
    QN_UINT32 counted = 0;
    for (QN_UINT32 o = 0; produced < span && o < 8; ++o) {
        // The set puts its first fragment in the top bit. For base = 35, s is 2: fragment 35 is
        // bit 2 of word 1, reversal moves it to bit 29 and the shift to bit 31.
        QN_UINT32 out = reverseBits(missingWord(self, w)) << s;
        // The s low bits left open come from the next word; s == 0 leaves none and would need an
        // undefined shift by 32.
        if (s > 0 && w < kWords - 1 && 32 - s < span) {
            out |= reverseBits(missingWord(self, w + 1)) >> (32 - s);
        }
        ++w;
        set->m_bitMap[o] = out;
        produced += 32;
        // Trailing words without a missing fragment are dropped from m_numBits, while *nextStart
        // still passes the whole span. With span 96 and only the first word non-zero, m_numBits is
        // 32.
        if (out != 0) {
            counted = produced;
        }
    }
    set->m_numBits = span < counted ? span : counted;
    *nextStart = base + span;
    return 0;
}
