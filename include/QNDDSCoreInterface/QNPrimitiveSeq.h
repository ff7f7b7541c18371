/*
 * Declares one sequence type for each primitive element and for instance handles, with a record
 * and C operations from the shared macros. In C++ the same records also get short names in
 * namespace DDS.
 */
#ifndef QNDDS_PRIMITIVE_SEQ_H
#define QNDDS_PRIMITIVE_SEQ_H
/* Sequences of the eleven primitive types and of instance handles: byte-copy
 * members of the sequence family with C linkage. */
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "QNSequence.h"

// The macro supplies its own semicolons, so none follows. For this pair the element pointer is
// DDS_Boolean* and the operations start with DDS_BooleanSeq_.
QNDDS_SEQUENCE_DECLARE_C(DDS_BooleanSeq, DDS_Boolean)
QNDDS_SEQUENCE_DECLARE_C(DDS_OctetSeq, DDS_Octet)
QNDDS_SEQUENCE_DECLARE_C(DDS_CharSeq, DDS_Char)
QNDDS_SEQUENCE_DECLARE_C(DDS_ShortSeq, DDS_Short)
QNDDS_SEQUENCE_DECLARE_C(DDS_UShortSeq, DDS_UShort)
QNDDS_SEQUENCE_DECLARE_C(DDS_LongSeq, DDS_Long)
QNDDS_SEQUENCE_DECLARE_C(DDS_ULongSeq, DDS_ULong)
QNDDS_SEQUENCE_DECLARE_C(DDS_LongLongSeq, DDS_LongLong)
QNDDS_SEQUENCE_DECLARE_C(DDS_ULongLongSeq, DDS_ULongLong)
QNDDS_SEQUENCE_DECLARE_C(DDS_FloatSeq, DDS_Float)
QNDDS_SEQUENCE_DECLARE_C(DDS_DoubleSeq, DDS_Double)
QNDDS_SEQUENCE_DECLARE_C(DDS_InstanceHandleSeq, DDS_InstanceHandle_t)

#ifdef __cplusplus
namespace DDS {
// An alias, not a new type: a DDS::BooleanSeq can go straight to DDS_BooleanSeq_append.
typedef ::DDS_BooleanSeq BooleanSeq;
typedef ::DDS_OctetSeq OctetSeq;
typedef ::DDS_CharSeq CharSeq;
typedef ::DDS_ShortSeq ShortSeq;
typedef ::DDS_UShortSeq UShortSeq;
typedef ::DDS_LongSeq LongSeq;
typedef ::DDS_ULongSeq ULongSeq;
typedef ::DDS_LongLongSeq LongLongSeq;
typedef ::DDS_ULongLongSeq ULongLongSeq;
typedef ::DDS_FloatSeq FloatSeq;
typedef ::DDS_DoubleSeq DoubleSeq;
typedef ::DDS_InstanceHandleSeq InstanceHandleSeq;
}  // namespace DDS
#endif

#endif /* QNDDS_PRIMITIVE_SEQ_H */
