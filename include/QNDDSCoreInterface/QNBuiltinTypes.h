#ifndef QNDDS_QNBUILTINTYPES_H
#define QNDDS_QNBUILTINTYPES_H
/* Builtin sample types an application can publish without generated code:
 * the eleven primitive types, strings, keyed strings, bytes, keyed bytes and
 * zero-copy bytes, each with its type support DDS_<T><Operation>, and the
 * string and builtin-sample sequences.
 *
 * The operations that fill type plugin slots take the plugin's type-support
 * pointer last; the builtin types ignore it (C++ callers may leave it out). */
#include "CDRSerializer.h"
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSequence.h"
#include "TypeCodeKind.h"

#ifndef QNDDS_KEYHASH_DEFINED
#define QNDDS_KEYHASH_DEFINED
typedef DDS_InstanceHandle_t DDS_KeyHash_t;
#endif

/* A string sample: NUL-terminated text owned by the sample, or null. */
typedef DDS_Char* DDS_String;

#ifdef __cplusplus
#define QNDDS_TYPESUPPORT_ARG const void* typeSupport = NULL
#else
#define QNDDS_TYPESUPPORT_ARG const void* typeSupport
#endif

/* Bound of strings and octet sequences in the builtin types. */
#define QNDDS_BUILTIN_UNBOUNDED 0x7FFFFFFFu

/* The full operation set of builtin type T over sample type S. */
#define QNDDS_BUILTIN_TYPE_OPS(T, S)                                                                 \
    QNDDS_API DDS_Boolean DDS_##T##Initialize(S* self);                                              \
    QNDDS_API DDS_Boolean DDS_##T##Finalize(S* self);                                                \
    QNDDS_API DDS_Boolean DDS_##T##CopySample(S* dst, const S* src);                                 \
    QNDDS_API S* DDS_##T##CreateSample(QNMemPool* pool, DDS_Boolean allocMutable,                    \
                                       QNDDS_TYPESUPPORT_ARG);                                       \
    QNDDS_API void DDS_##T##DestroySample(QNMemPool* pool, S* sample, QNDDS_TYPESUPPORT_ARG);        \
    QNDDS_API DDS_ULong DDS_##T##GetSerializedSampleMaxSize(QNDDS_TYPESUPPORT_ARG);                  \
    QNDDS_API DDS_ULong DDS_##T##GetSerializedKeyMaxSize(QNDDS_TYPESUPPORT_ARG);                     \
    QNDDS_API DDS_Long DDS_##T##GetKeyHash(const S* sample, CDRSerializer* cdr, DDS_KeyHash_t* result, \
                                           QNDDS_TYPESUPPORT_ARG);                                   \
    QNDDS_API DDS_Boolean DDS_##T##HasKey(QNDDS_TYPESUPPORT_ARG);                                    \
    QNDDS_API TypeCodeHeader* DDS_##T##GetInnerTypeCode(QNDDS_TYPESUPPORT_ARG);                      \
    QNDDS_API DDS_Boolean DDS_##T##NoSerializingSupported(QNDDS_TYPESUPPORT_ARG);                    \
    QNDDS_API DDS_ULong DDS_##T##FixedHeaderLength(QNDDS_TYPESUPPORT_ARG);                           \
    QNDDS_API DDS_Long DDS_##T##OnSiteDeserialize(CDRDeserializer* cdr, S* sample, DDS_ULong offset, \
                                                  DDS_ULong totalSize, QN_INT8* payload,             \
                                                  DDS_ULong payloadLen, DDS_ULong fixedHeaderLen);   \
    QNDDS_API DDS_Boolean DDS_##T##InitializeEx(S* self, QNMemPool* pool, DDS_Boolean allocateMemory); \
    QNDDS_API DDS_Boolean DDS_##T##FinalizeEx(S* self, QNMemPool* pool, DDS_Boolean deletePointers); \
    QNDDS_API DDS_Boolean DDS_##T##CopyEx(S* dst, const S* src, QNMemPool* pool, QNDDS_TYPESUPPORT_ARG); \
    QNDDS_API void DDS_##T##PrintData(const S* sample);                                              \
    QNDDS_API TypeCodeHeader* DDS_##T##GetTypeCode(void);                                            \
    QNDDS_API DDS_Long DDS_##T##Serialize(const S* sample, CDRSerializer* cdr, QNDDS_TYPESUPPORT_ARG); \
    QNDDS_API DDS_Long DDS_##T##Deserialize(S* sample, CDRDeserializer* cdr, QNMemPool* pool,        \
                                            QNDDS_TYPESUPPORT_ARG);                                  \
    QNDDS_API DDS_ULong DDS_##T##GetSerializedSampleSize(const S* sample, DDS_ULong currentAlignment, \
                                                         QNDDS_TYPESUPPORT_ARG);                     \
    QNDDS_API DDS_Long DDS_##T##SerializeKey(const S* sample, CDRSerializer* cdr, QNDDS_TYPESUPPORT_ARG); \
    QNDDS_API DDS_Long DDS_##T##DeserializeKey(S* sample, CDRDeserializer* cdr, QNMemPool* pool,     \
                                               QNDDS_TYPESUPPORT_ARG);                               \
    QNDDS_API DDS_ULong DDS_##T##GetSerializedKeySize(const S* sample, DDS_ULong currentAlignment,    \
                                                      QNDDS_TYPESUPPORT_ARG);

/* ---- record sample types ---- */

typedef struct DDS_KeyedString {
    DDS_Char* key;
    DDS_Char* value;
} DDS_KeyedString;

typedef struct DDS_Bytes {
    DDS_OctetSeq value;
#ifdef __cplusplus
    DDS_Bytes();
    DDS_Bytes(const DDS_Bytes&) = default;
    DDS_Bytes& operator=(const DDS_Bytes&) = default;
    ~DDS_Bytes();
#endif
} DDS_Bytes;

typedef struct DDS_KeyedBytes {
    DDS_Char* key;
    DDS_OctetSeq value;
} DDS_KeyedBytes;

/* One contiguous buffer owned by whoever made it: the first reservedLength
 * bytes are room for the writer's headers, userBuffer the user data. */
typedef struct DDS_ZeroCopyBytes {
    DDS_Long totalLength;
    DDS_Long reservedLength;
    DDS_Char* value;
    DDS_Char* userBuffer;
    DDS_Long userLength;
} DDS_ZeroCopyBytes;

/* ---- sequences ---- */

QNDDS_SEQUENCE_DECLARE_C(DDS_StringSeq, DDS_String)
QNDDS_SEQUENCE_DECLARE_C(DDS_KeyedStringSeq, DDS_KeyedString)
QNDDS_SEQUENCE_DECLARE_C(DDS_BytesSeq, DDS_Bytes)
QNDDS_SEQUENCE_DECLARE_C(DDS_KeyedBytesSeq, DDS_KeyedBytes)
QNDDS_SEQUENCE_DECLARE_C(DDS_ZeroCopyBytesSeq, DDS_ZeroCopyBytes)

#ifdef __cplusplus
namespace DDS {
typedef ::DDS_StringSeq StringSeq;
}  // namespace DDS

/* Generated C++ code stores the texts of a string-sequence member as
 * DDS_StringSeq_set(&seq, i, (const DDS_Char**)&text): the element spelled
 * DDS_Char*, as the generated sequences of strings spell it. */
inline DDS_Boolean DDS_StringSeq_set(DDS_StringSeq* self, DDS_ULong index, const DDS_Char** newValue)
{
    return DDS_StringSeq_set(self, index, const_cast<const DDS_String*>(newValue));
}
#endif

/* ---- type supports ---- */

QNDDS_BEGIN_C

QNDDS_BUILTIN_TYPE_OPS(Boolean, DDS_Boolean)
QNDDS_BUILTIN_TYPE_OPS(Octet, DDS_Octet)
QNDDS_BUILTIN_TYPE_OPS(Char, DDS_Char)
QNDDS_BUILTIN_TYPE_OPS(Short, DDS_Short)
QNDDS_BUILTIN_TYPE_OPS(UShort, DDS_UShort)
QNDDS_BUILTIN_TYPE_OPS(Long, DDS_Long)
QNDDS_BUILTIN_TYPE_OPS(ULong, DDS_ULong)
QNDDS_BUILTIN_TYPE_OPS(LongLong, DDS_LongLong)
QNDDS_BUILTIN_TYPE_OPS(ULongLong, DDS_ULongLong)
QNDDS_BUILTIN_TYPE_OPS(Float, DDS_Float)
QNDDS_BUILTIN_TYPE_OPS(Double, DDS_Double)
QNDDS_BUILTIN_TYPE_OPS(String, DDS_String)
QNDDS_BUILTIN_TYPE_OPS(KeyedString, DDS_KeyedString)
QNDDS_BUILTIN_TYPE_OPS(Bytes, DDS_Bytes)
QNDDS_BUILTIN_TYPE_OPS(KeyedBytes, DDS_KeyedBytes)
QNDDS_BUILTIN_TYPE_OPS(ZeroCopyBytes, DDS_ZeroCopyBytes)

/* String operations used by the string sequence and generated code. */
QNDDS_API DDS_Boolean DDS_StringInnerCopyEx(DDS_String* dst, const DDS_String* src, QNMemPool* pool);
QNDDS_API DDS_Long DDS_StringCompare(const DDS_String* first, const DDS_String* second);
QNDDS_API void* DDS_StringLoanSampleBuf(DDS_String* sample, DDS_Boolean takeBuffer, QNDDS_TYPESUPPORT_ARG);
QNDDS_API void DDS_StringReturnSampleBuf(void* sampleBuf, QNDDS_TYPESUPPORT_ARG);
QNDDS_API DDS_Long DDS_StringLoanDeserialize(DDS_String* sample, CDRDeserializer* cdr, DDS_ULong curIndex,
                                             DDS_ULong totalNum, QN_INT8* base, DDS_ULong offset,
                                             DDS_ULong space, DDS_ULong fixedHeaderLen);

QNDDS_END_C

#endif /* QNDDS_QNBUILTINTYPES_H */
