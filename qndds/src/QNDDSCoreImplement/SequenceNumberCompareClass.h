#ifndef QNDDS_SEQUENCENUMBERCOMPARECLASS_H
#define QNDDS_SEQUENCENUMBERCOMPARECLASS_H
/* Ordering of DDS_SequenceNumber_t keys (fragment reassembly maps): left goes
 * first when (left.low - right.low) modulo 2^32, read as signed, is negative.
 * The high words do not take part, so the order is numeric only while all
 * keys of one container lie less than 2^31 apart, as they do for the samples
 * of one remote writer under reassembly. The call operator is a template over
 * the record (fields high, low) so this header needs no include. */
#include "QNDDSBasicTypes.h"

struct SequenceNumberCompareClass {
    template <class _SequenceNumber>
    bool operator()(const _SequenceNumber& left, const _SequenceNumber& right) const
    {
        QN_UINT32 diff = static_cast<QN_UINT32>(left.low) - static_cast<QN_UINT32>(right.low);
        return static_cast<QN_INT32>(diff) < 0;
    }
};

#endif /* QNDDS_SEQUENCENUMBERCOMPARECLASS_H */
