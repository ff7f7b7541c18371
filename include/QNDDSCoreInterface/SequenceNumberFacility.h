/*
 * Represents a 64-bit number as two 32-bit halves and offers the comparison and arithmetic that
 * callers need, so that carry and borrow between the halves are handled in one place.
 */
#ifndef QNDDS_SEQUENCENUMBERFACILITY_H
#define QNDDS_SEQUENCENUMBERFACILITY_H
/* 64-bit RTPS sequence numbers: high (signed) then low (unsigned). */
#include "QNDDSBasicTypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The value is high * 4294967296 + low. After high 0, low 4294967295 comes high 1, low 0, so
   comparing low alone is wrong. */
typedef struct DDS_SequenceNumber_t {
    QN_INT32 high;
    QN_UINT32 low;
} DDS_SequenceNumber_t;

typedef struct SequenceRange {
    DDS_SequenceNumber_t m_first;
    DDS_SequenceNumber_t m_second;
} SequenceRange;

QNDDS_BEGIN_C

QNDDS_API extern const DDS_SequenceNumber_t SEQUENCENUMBER_UNKNOWN;
QNDDS_API extern const DDS_SequenceNumber_t SEQUENCENUMBER_MINIMUM;
QNDDS_API extern const DDS_SequenceNumber_t SEQUENCENUMBER_MAXIMUM;
QNDDS_API extern const DDS_SequenceNumber_t SEQUENCENUMBER_START;
QNDDS_API extern const DDS_SequenceNumber_t SEQUENCENUMBER_ZERO;

/* The sign of a - b; the exact distance while it fits, else clamped to the
 * 32-bit range. */
QNDDS_API QN_INT32 SequenceNumCompare(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b);
/* Add and Sub return a new number and take const operands, whereas the SelfIncrease and
   SelfDecrease forms change their argument in place. */
QNDDS_API DDS_SequenceNumber_t SequenceNumberAdd(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b);
QNDDS_API DDS_SequenceNumber_t SequenceNumberSub(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* b);
QNDDS_API void SequenceNumberSelfIncrease(DDS_SequenceNumber_t* a);
QNDDS_API void SequenceNumberSelfDecrease(DDS_SequenceNumber_t* a);
QNDDS_API bool SequenceNumInRange(const DDS_SequenceNumber_t* a, const DDS_SequenceNumber_t* left,
                                  const DDS_SequenceNumber_t* right);
QNDDS_API bool SequenceNumRangeValid(const SequenceRange* range);

QNDDS_END_C

#endif /* QNDDS_SEQUENCENUMBERFACILITY_H */
