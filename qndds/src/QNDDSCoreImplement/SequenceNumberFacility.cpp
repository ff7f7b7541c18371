// Sequence-number arithmetic and ordering.
#include "SequenceNumberFacility.h"

#include <limits.h>

// UNKNOWN and MINIMUM hold the same value, so they compare equal and a range bounded by either is
// rejected by SequenceNumRangeValid.
const DDS_SequenceNumber_t SEQUENCENUMBER_UNKNOWN = {-1, 0};
const DDS_SequenceNumber_t SEQUENCENUMBER_MINIMUM = {-1, 0};
const DDS_SequenceNumber_t SEQUENCENUMBER_MAXIMUM = {0x7FFFFFFF, 0xFFFFFFFFu};
const DDS_SequenceNumber_t SEQUENCENUMBER_START = {0, 1};
const DDS_SequenceNumber_t SEQUENCENUMBER_ZERO = {0, 0};

namespace {
__int128 valueOf(const DDS_SequenceNumber_t* s)
{
    // The high word is signed and the low one unsigned: {1, 5} gives 4294967301, {-1, 0} gives
    // -4294967296.
    return static_cast<__int128>(s->high) * 4294967296LL + s->low;
}
}  // namespace

QN_INT32 SequenceNumCompare(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b)
{
    // Wide arithmetic: UNKNOWN and MAXIMUM lie more than 2^63 apart.
    __int128 d = valueOf(a) - valueOf(b);
    // Clamping keeps the sign: {1, 0} against {0, 0} differs by 2^32, which cut to 32 bits would
    // read as equal.
    if (d > INT_MAX) {
        return INT_MAX;
    }
    if (d < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<QN_INT32>(d);
}

DDS_SequenceNumber_t SequenceNumberAdd(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b)
{
    DDS_SequenceNumber_t r;
    r.low = a->low + b->low;
    // A wrapped sum is smaller than either operand: 0xFFFFFFFF + 2 leaves 1, so one carries into
    // the high word, added unsigned because signed overflow is undefined.
    QN_UINT32 carry = r.low < a->low ? 1u : 0u;
    r.high = static_cast<QN_INT32>(static_cast<QN_UINT32>(a->high) + static_cast<QN_UINT32>(b->high) + carry);
    return r;
}

DDS_SequenceNumber_t SequenceNumberSub(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b)
{
    DDS_SequenceNumber_t r;
    // {1, 0} minus {0, 1} borrows and gives {0, 0xFFFFFFFF}.
    QN_UINT32 borrow = a->low < b->low ? 1u : 0u;
    r.low = a->low - b->low;
    r.high = static_cast<QN_INT32>(static_cast<QN_UINT32>(a->high) - static_cast<QN_UINT32>(b->high) - borrow);
    return r;
}

void SequenceNumberSelfIncrease(DDS_SequenceNumber_t* a)
{
    ++a->low;
    if (a->low == 0) {
        a->high = static_cast<QN_INT32>(static_cast<QN_UINT32>(a->high) + 1u);
    }
}

void SequenceNumberSelfDecrease(DDS_SequenceNumber_t* a)
{
    // Tested before the decrement, while zero still shows that a borrow is due.
    if (a->low == 0) {
        a->high = static_cast<QN_INT32>(static_cast<QN_UINT32>(a->high) - 1u);
    }
    --a->low;
}

bool SequenceNumInRange(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* left,
                        const DDS_SequenceNumber_t* right)
{
    // Both ends are included; with left above right nothing matches.
    return SequenceNumCompare(left, a) <= 0 && SequenceNumCompare(a, right) <= 0;
}

bool SequenceNumRangeValid(const SequenceRange* range)
{
    if (SequenceNumCompare(&range->m_first, &SEQUENCENUMBER_UNKNOWN) == 0 ||
        SequenceNumCompare(&range->m_second, &SEQUENCENUMBER_UNKNOWN) == 0) {
        return false;
    }
    // Equal ends pass, as a range of one number.
    return SequenceNumCompare(&range->m_first, &range->m_second) <= 0;
}
