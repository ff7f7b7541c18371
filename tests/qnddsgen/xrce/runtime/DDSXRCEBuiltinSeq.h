/*
 * Declares one sequence type for each listed element type by running a single list macro through
 * the sequence declaration macro; it holds no function bodies.
 */
#ifndef DDSXRCEBuiltinSeq_H_
#define DDSXRCEBuiltinSeq_H_
/* Sequences of the IDL base types and of strings. */
#include "DDSXRCECommon.h"
#include "DDSXRCESequenceDef.h"

#ifdef __cplusplus
extern "C"
{
#endif

/* Two rows have double as their element, so the Float64 and Float128 sequences are distinct struct
   types with the same layout. */
#define DDS_XRCE_BUILTIN_SEQUENCES(X) \
    X(uint8_t, DDS_XRCE_OctetSeq)     \
    X(int8_t, DDS_XRCE_Int8Seq)       \
    X(int16_t, DDS_XRCE_Int16Seq)     \
    X(uint16_t, DDS_XRCE_UInt16Seq)   \
    X(int32_t, DDS_XRCE_Int32Seq)     \
    X(uint32_t, DDS_XRCE_UInt32Seq)   \
    X(int64_t, DDS_XRCE_Int64Seq)     \
    X(uint64_t, DDS_XRCE_UInt64Seq)   \
    X(float, DDS_XRCE_Float32Seq)     \
    X(double, DDS_XRCE_Float64Seq)    \
    X(double, DDS_XRCE_Float128Seq)   \
    X(bool, DDS_XRCE_BooleanSeq)      \
    X(char*, DDS_XRCE_StringSeq)

#define DDS_XRCE_BUILTIN_DECL(T, Name) DDS_XRCE_SEQUENCE_DECL(T, Name);
DDS_XRCE_BUILTIN_SEQUENCES(DDS_XRCE_BUILTIN_DECL)
#undef DDS_XRCE_BUILTIN_DECL

#ifdef __cplusplus
}
#endif
#endif
