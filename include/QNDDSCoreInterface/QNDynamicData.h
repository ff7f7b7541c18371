/*
 * Declares a sample that carries its own description: a QNDynamicData points to a type code and
 * keeps its values in an array of member records. A nested value hangs off its record as another
 * owned QNDynamicData, so a sample forms a tree. Callers create or initialize a sample, read and
 * write members by name or index, and convert the whole to CDR, key or text form or fill it from
 * CDR. The type code is borrowed, so it has to outlive the samples that point to it.
 */
#ifndef QNDDS_QNDYNAMICDATA_H
#define QNDDS_QNDYNAMICDATA_H
/* Dynamic data: samples whose layout is taken from a type code at run time,
 * one member record per member of the bound type. */
#include "CDRSerializer.h"
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSequence.h"
#include "TypeCodeKind.h"

/* Inline storage in every member record, used or not. It has room for eight doubles (8 * 8 = 64),
   while ten need 80 bytes and do not fit. Changing it changes the size of a public record, so the
   library and the programs that use these structs must be rebuilt together. */
#define QNDYNAMICDATA_FIXED_PART_SIZE 64

/* Each buffer embeds one of these by value instead of pointing to a shared one, so samples can
   differ in their settings. */
typedef struct QNDynamicDataProperty_t {
    DDS_Long _initialMemberCount;
    DDS_Long _maxMemberCount;
    DDS_Long _incrementCount;
} QNDynamicDataProperty_t;

/* Declared ahead of its body because the types refer to each other in a circle: a member record
   points to nested data, and the data embeds a buffer of member records. A pointer needs no
   complete type, so the body can follow below. */
typedef struct QNDynamicData QNDynamicData;

/* The value of one member. A record owns up to two allocations, _relatedData and _variablePart, so
   a plain struct assignment leaves two records claiming the same memory and both would release it.
   QNDynamicDataMemberCopy is the copy operation for records. */
typedef struct QNDynamicDataMember {
    TCTypeKind _memberType;
    DDS_Boolean _isKey;
    /* Test this, not the stored bytes, to learn whether a value is present: a DDS_Long set to 0
       still stores 4 bytes, so its size is 4. */
    DDS_Long _memberSize;       /* value bytes stored; 0: no value */
    /* Signed 32 bits like _memberSize, so the largest size it can express is 2147483647 bytes;
       268435456 doubles already make 2147483648, one too many. */
    DDS_Long _variablePartSize; /* bytes at _variablePart */
    QNDynamicData* _relatedData; /* owned nested data */
    /* A char array has no alignment of its own. Coming right after a pointer, it starts at a
       pointer-aligned offset; moving it behind a smaller field could misalign wider values that
       are accessed in place. */
    DDS_Char _fixedPart[QNDYNAMICDATA_FIXED_PART_SIZE];
    DDS_Char* _variablePart; /* owned */
} QNDynamicDataMember;

/* The member records lie in one contiguous array. If the array is reallocated, earlier pointers to
   its records, or to the inline bytes inside them, no longer hold, so do not keep them across
   calls that may resize the buffer. */
typedef struct QNDynamicDataBuffer {
    QNDynamicDataMember* _membersBuffer;
    DDS_Long _usedCount;
    DDS_Long _ownedCount;
    DDS_Boolean _ownedBuffer;
    QNDynamicDataProperty_t _properties;
} QNDynamicDataBuffer;

/* A plain record without a constructor: on the stack or fresh from malloc its fields are
   indeterminate, flags included, until an initialize call has run. Assigning one to another shares
   the member array between both; use QNDynamicDataCopy instead. */
struct QNDynamicData {
    const TypeCodeHeader* _type; /* not owned */
    DDS_Boolean _init;
    DDS_Boolean _ownedType;
    /* One flag and one index leave room for a single binding per sample, which is why
       QNDynamicDataUnbindComplexMember takes neither a name nor an index. */
    DDS_Boolean _boundMember;
    DDS_Long _boundIndex;
    /* Ownership runs downwards through _relatedData, and this pointer just leads back up.
       Releasing a sample through it would release the very tree that holds this one. */
    QNDynamicData* _parent; /* not owned */
    QNDynamicDataBuffer _buffer;
};

/* Filled in by the member info calls. _memberName is a pointer and not a buffer, so the text lives
   elsewhere; do not modify or free it. */
typedef struct QNDynamicDataMemberInfo {
    /* Ids count from 1 but the index arguments count own members from 0, so an id cannot be passed
       on as an index unchanged. */
    DDS_Long _memberId; /* 1-based */
    const char* _memberName;
    TCTypeKind _memberKind;
    DDS_ULong _elementCount;
    TCTypeKind _elementKind;
} QNDynamicDataMemberInfo;

/* The record is declared before the extern "C" block and its functions inside it, so the function
   names keep C linkage for callers in both languages. */
QNDDS_SEQUENCE_RECORD(QNDynamicDataSeq, QNDynamicData)

QNDDS_BEGIN_C

QNDDS_SEQUENCE_OPS(QNDynamicDataSeq, QNDynamicData)

QNDDS_API extern const QNDynamicDataProperty_t DEFAULT_DYNAMIC_DATA_PROPERTY;

/* Records and lifecycle. */
QNDDS_API void QNDynamicDataPropertyInitialize(QNDynamicDataProperty_t* property);
/* Takes no memory from the caller and returns a new sample, to be given up with
   QNDynamicDataDelete. For a record the caller already has, use QNDynamicDataInitialize and
   QNDynamicDataFinalize. */
QNDDS_API QNDynamicData* QNDynamicDataNew(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property);
QNDDS_API QNDynamicData* QNDynamicDataNewPrimitive(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property);
QNDDS_API QNDynamicData* QNDynamicDataNewEx(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property);
QNDDS_API DDS_Boolean QNDynamicDataInitialize(QNDynamicData* data, const TypeCodeHeader* type,
                                              const QNDynamicDataProperty_t* property);
/* Has the parameters of the builtin DDS_<T>InitializeEx functions, so no type code comes in here;
   QNDynamicDataBindType can give one to an existing sample. */
QNDDS_API DDS_Boolean QNDynamicDataInitializeEx(QNDynamicData* data, QNMemPool* pool, DDS_Boolean allocMemory);
QNDDS_API void QNDynamicDataFinalize(QNDynamicData* data);
QNDDS_API void QNDynamicDataFinalizeEx(QNDynamicData* data, QNMemPool* pool, DDS_Boolean deletePointer);
QNDDS_API void QNDynamicDataDelete(QNDynamicData* data);
QNDDS_API DDS_Boolean QNDynamicDataBufferInitialize(QNDynamicDataBuffer* buffer,
                                                    const QNDynamicDataProperty_t* property);
QNDDS_API DDS_ReturnCode_t QNDynamicDataBindType(QNDynamicData* data, const TypeCodeHeader* type);
QNDDS_API DDS_ReturnCode_t QNDynamicDataUnbindType(QNDynamicData* data);
QNDDS_API DDS_ReturnCode_t QNDynamicDataClearAllMembers(QNDynamicData* data);
QNDDS_API DDS_ReturnCode_t QNDynamicDataClearMember(QNDynamicData* data, const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataEnsureBufferSize(QNDynamicData* data, DDS_ULong requiredSize);
QNDDS_API DDS_ReturnCode_t QNDynamicDataCopyData(QNDynamicData* target, const QNDynamicData* source);
QNDDS_API DDS_ReturnCode_t QNDynamicDataCopy(QNDynamicData* target, const QNDynamicData* source);
/* Reports a DDS_Boolean, while QNDynamicDataCopy reports a return code. The two read in opposite
   ways: 1 is DDS_BOOLEAN_TRUE here but DDS_RETCODE_ERROR there, and 0 is DDS_RETCODE_OK there. */
QNDDS_API DDS_Boolean QNDynamicDataCopyEx(QNDynamicData* target, const QNDynamicData* source, QNMemPool* pool);
/* Needs the owning sample as an argument because a member record has no pointer back to the sample
   it belongs to. */
QNDDS_API DDS_Boolean QNDynamicDataMemberCopy(QNDynamicData* owner, QNDynamicDataMember* target,
                                              const QNDynamicDataMember* source);
QNDDS_API DDS_Boolean QNDynamicDataEqual(const QNDynamicData* a, const QNDynamicData* b);
QNDDS_API DDS_Long QNDynamicDataCompareEx(const QNDynamicData* a, const QNDynamicData* b);
/* Nested data is owned by its member record, so end the use of the result with
   QNDynamicDataUnbindComplexMember and do not delete it. */
QNDDS_API QNDynamicData* QNDynamicDataBindComplexMember(QNDynamicData* data, const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataUnbindComplexMember(QNDynamicData* data);
QNDDS_API const TypeCodeHeader* QNDynamicDataGetType(const QNDynamicData* data);
QNDDS_API TCTypeKind QNDynamicDataGetTypeKind(const QNDynamicData* data);
QNDDS_API DDS_ULong QNDynamicDataGetMemberCount(const QNDynamicData* data);
QNDDS_API DDS_Boolean QNDynamicDataIsValid(const QNDynamicData* data);

/* Member access; index -1 selects by name, index 0 is the first own member. */
QNDDS_API DDS_Long QNDynamicDataGetRealIndex(const QNDynamicData* data, const char* name, DDS_Long index,
                                             const QNDynamicData** current);
QNDDS_API DDS_Boolean QNDynamicDataMemberExistsInType(const QNDynamicData* data, const char* name, DDS_Long index);
/* Differs from the question about the type: a type can declare a member whose record holds no
   value, which _memberSize 0 marks. */
QNDDS_API DDS_Boolean QNDynamicDataMemberExists(const QNDynamicData* data, const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetMemberInfo(const QNDynamicData* data, QNDynamicDataMemberInfo* info,
                                                      const char* name, DDS_Long index);
/* Takes no name, so the index -1 that selects by name elsewhere has nothing to fall back on here. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetMemberInfoByIndex(const QNDynamicData* data,
                                                             QNDynamicDataMemberInfo* info, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetMemberType(const QNDynamicData* data, const TypeCodeHeader** type,
                                                      const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataIsMemberKey(const QNDynamicData* data, DDS_Boolean* isKey,
                                                    const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetParentData(QNDynamicData* data, QNDynamicData** parent);
/* The const forms keep the result const as well, so a read-only sample does not hand out a
   writable one. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetParentDataConst(const QNDynamicData* data, const QNDynamicData** parent);

/* Declares one getter and one setter per use: Int32 with DDS_Long gives QNDynamicDataGetInt32 and
   QNDynamicDataSetInt32. The value comes before the name in the getter but last in the setter. The
   macro supplies the final semicolon, so uses carry none. */
#define QNDYNAMICDATA_PRIMITIVE_ACCESS(T, CT)                                                                 \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataGet##T(const QNDynamicData* data, CT* value, const char* name,  \
                                                   DDS_Long index);                                        \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataSet##T(QNDynamicData* data, const char* name, DDS_Long index,   \
                                                   CT value);
/* DDS_Char is plain char, whose sign depends on the platform: the byte 0xFF reads as -1 where char
   is signed and as 255 where it is not. UInt8 and Boolean are both unsigned char, so the compiler
   cannot catch a mix-up of those two. */
QNDYNAMICDATA_PRIMITIVE_ACCESS(Int8, DDS_Char)
QNDYNAMICDATA_PRIMITIVE_ACCESS(UInt8, DDS_Octet)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Int16, DDS_Short)
QNDYNAMICDATA_PRIMITIVE_ACCESS(UInt16, DDS_UShort)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Int32, DDS_Long)
QNDYNAMICDATA_PRIMITIVE_ACCESS(UInt32, DDS_ULong)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Int64, DDS_LongLong)
QNDYNAMICDATA_PRIMITIVE_ACCESS(UInt64, DDS_ULongLong)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Float32, DDS_Float)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Double64, DDS_Double)
QNDYNAMICDATA_PRIMITIVE_ACCESS(Boolean, DDS_Boolean)
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetEnum(const QNDynamicData* data, DDS_ULong* value, const char* name,
                                                DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetEnumString(const QNDynamicData* data, const char** text,
                                                      const char* name, DDS_Long index);

/* The result is signed but the size arguments below are DDS_ULong. Check the sign before
   converting, since -1 would become 4294967295. */
QNDDS_API DDS_Long QNDynamicDataGetStringSize(const QNDynamicData* data, const char* name, DDS_Long index);
/* The buffer goes in by address, so the call is able to replace the caller's pointer and not just
   fill the memory behind it. Initialize both the pointer and the size before calling. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetString(const QNDynamicData* data, char** buffer, DDS_ULong* size,
                                                  const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetStringConst(const QNDynamicData* data, const char** text, DDS_ULong* size,
                                                       const char* name, DDS_Long index);
/* No length is passed, so the text must be NUL-terminated and cannot contain a zero byte; data
   with zero bytes belongs in the Int8 or UInt8 array calls. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetString(QNDynamicData* data, const char* name, DDS_Long index,
                                                  const char* text);

QNDDS_API DDS_ReturnCode_t QNDynamicDataGetComplexMember(const QNDynamicData* data, QNDynamicData** value,
                                                         const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetComplexMemberConst(const QNDynamicData* data,
                                                              const QNDynamicData** value, const char* name,
                                                              DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetComplexMember(QNDynamicData* data, const char* name, DDS_Long index,
                                                         const QNDynamicData* value);

/* Declares six functions per use, for example QNDynamicDataGetInt16Array, its Const form, the two
   Seq getters and the two setters. The plain array getter receives the caller's memory, and length
   is the one argument that can say how much room it has, so set it first. The Const array getter
   takes the address of a pointer instead and needs no array from the caller. */
#define QNDYNAMICDATA_ARRAY_ACCESS(T, CT, TSeq)                                                               \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataGet##T##Array(const QNDynamicData* data, CT* array,             \
                                                          DDS_ULong* length, const char* name,             \
                                                          DDS_Long index);                                 \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataGet##T##ArrayConst(const QNDynamicData* data, const CT** array, \
                                                               DDS_ULong* length, const char* name,        \
                                                               DDS_Long index);                            \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataGet##T##Seq(const QNDynamicData* data, TSeq* seq,               \
                                                        const char* name, DDS_Long index);                 \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataGet##T##SeqConst(const QNDynamicData* data, TSeq* seq,          \
                                                             const char* name, DDS_Long index);            \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataSet##T##Array(QNDynamicData* data, const char* name,            \
                                                          DDS_Long index, DDS_ULong length,                \
                                                          const CT* array);                                \
    QNDDS_API DDS_ReturnCode_t QNDynamicDataSet##T##Seq(QNDynamicData* data, const char* name,              \
                                                        DDS_Long index, const TSeq* seq);
/* The sequence type is an argument of its own because it cannot be pasted together from T: Int8
   goes with DDS_CharSeq and Float32 with DDS_FloatSeq. */
QNDYNAMICDATA_ARRAY_ACCESS(Int8, DDS_Char, DDS_CharSeq)
QNDYNAMICDATA_ARRAY_ACCESS(UInt8, DDS_Octet, DDS_OctetSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Int16, DDS_Short, DDS_ShortSeq)
QNDYNAMICDATA_ARRAY_ACCESS(UInt16, DDS_UShort, DDS_UShortSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Int32, DDS_Long, DDS_LongSeq)
QNDYNAMICDATA_ARRAY_ACCESS(UInt32, DDS_ULong, DDS_ULongSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Int64, DDS_LongLong, DDS_LongLongSeq)
QNDYNAMICDATA_ARRAY_ACCESS(UInt64, DDS_ULongLong, DDS_ULongLongSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Float32, DDS_Float, DDS_FloatSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Double64, DDS_Double, DDS_DoubleSeq)
QNDYNAMICDATA_ARRAY_ACCESS(Boolean, DDS_Boolean, DDS_BooleanSeq)

QNDDS_API DDS_ReturnCode_t QNDynamicDataGetStringArray(const QNDynamicData* data, char** array, DDS_ULong* length,
                                                       const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetStringSeq(const QNDynamicData* data, DDS_StringSeq* seq,
                                                     const char* name, DDS_Long index);
/* In C a char** needs a cast to match this parameter, while C++ converts it implicitly. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetStringArray(QNDynamicData* data, const char* name, DDS_Long index,
                                                       DDS_ULong length, const char* const* array);
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetStringSeq(QNDynamicData* data, const char* name, DDS_Long index,
                                                     const DDS_StringSeq* seq);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetComplexMemberArray(const QNDynamicData* data, QNDynamicData** array,
                                                              DDS_ULong* length, const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetComplexMemberArrayConst(const QNDynamicData* data,
                                                                   const QNDynamicData** array, DDS_ULong* length,
                                                                   const char* name, DDS_Long index);
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetComplexMemberArray(QNDynamicData* data, const char* name, DDS_Long index,
                                                              DDS_ULong length, const QNDynamicData* const* array);
/* Has the same parameters as the array form, so the compiler cannot tell a wrong choice. In IDL
   the length of an array is fixed by its type; that of a sequence varies per sample. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataSetComplexMemberSequence(QNDynamicData* data, const char* name,
                                                                 DDS_Long index, DDS_ULong length,
                                                                 const QNDynamicData* const* array);

/* CDR form, key form and sizes (offsets are stream indexes). */
QNDDS_API DDS_ReturnCode_t QNDynamicDataSerializeEx(const QNDynamicData* data, CDRSerializer* cdr);
QNDDS_API DDS_ReturnCode_t QNDynamicDataSerialize(const QNDynamicData* data, CDRSerializer* cdr);
/* The key size calls take allKey too. Pass the same value to both, or the size may describe a
   different set of members than the one written. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataSerializeKeyEx(const QNDynamicData* data, CDRSerializer* cdr,
                                                       DDS_Boolean allKey);
QNDDS_API DDS_ReturnCode_t QNDynamicDataSerializeKey(const QNDynamicData* data, CDRSerializer* cdr);
/* The trailing arguments from fragmentOffset on follow the order of QNDDSOnSiteDeserializeFunc,
   but that type has cdr before the sample and no elementCount, so an adapter has to rearrange
   them. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataDeserializeEx(QNDynamicData* data, CDRDeserializer* cdr,
                                                      DDS_ULong elementCount, DDS_ULong fragmentOffset,
                                                      DDS_ULong totalSize, const char* payload,
                                                      DDS_ULong payloadLength, DDS_ULong fixedHeaderLength);
/* Plain CDR holds no member names or kinds, so the type bound to data must match the one the bytes
   were written with. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataDeserialize(QNDynamicData* data, CDRDeserializer* cdr);
QNDDS_API DDS_ReturnCode_t QNDynamicDataDeserializeKey(QNDynamicData* data, CDRDeserializer* cdr);
/* A size holds just for the offset it was asked for: an octet followed by a long takes 8 bytes
   from index 0 (1 + 3 padding + 4) but 5 from index 3, where the long is already aligned. */
QNDDS_API DDS_Long QNDynamicDataGetSerializeSizeEx(const QNDynamicData* data, DDS_Long offset,
                                                   DDS_Boolean fixedPartOnly);
QNDDS_API DDS_Long QNDynamicDataGetSerializeSize(const QNDynamicData* data, DDS_Long offset);
QNDDS_API DDS_Long QNDynamicDataGetSerializeKeySizeEx(const QNDynamicData* data, DDS_Long offset,
                                                      DDS_Boolean allKey);
QNDDS_API DDS_Long QNDynamicDataGetSerializeKeySize(const QNDynamicData* data, DDS_Long offset);
/* Works from the type alone, so no sample is needed. The result is signed, and
   QNDDS_BUILTIN_UNBOUNDED is already the largest DDS_Long, so adding a 4-byte length to it in 32
   bits would overflow. */
QNDDS_API DDS_Long QNDynamicDataGetMaxSerializeSizeEx(const TypeCodeHeader* type, DDS_Long offset);
QNDDS_API DDS_Long QNDynamicDataGetMaxSerializeSize(const TypeCodeHeader* type, DDS_Long offset);
QNDDS_API DDS_Long QNDynamicDataGetMaxSerializeKeySizeEx(const TypeCodeHeader* type, DDS_Long offset,
                                                         DDS_Boolean allKey);
QNDDS_API DDS_Long QNDynamicDataGetMaxSerializeKeySize(const TypeCodeHeader* type, DDS_Long offset);

/* Text forms. A sink is (text buffer, length, capacity); a NULL buffer is
 * standard output. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrint(const QNDynamicData* data, DDS_ULong maxLength);
QNDDS_API char* QNDynamicDataGetPrintableString(const QNDynamicData* data);
/* Hand the text back here and not to free(): on Windows a DLL and its program can use different
   heaps. */
QNDDS_API void QNDynamicDataReleasePrintableString(char* text);
QNDDS_API DDS_ReturnCode_t QNDynamicDataGetPrintRow(const QNDynamicData* data, char** typeRow, char** valueRow);
QNDDS_API void QNDynamicDataReleasePrintRow(char* typeRow, char* valueRow);
/* Buffer, length and capacity go by address so that the call can grow the buffer; keep the three
   together and unchanged between calls. The attribute makes GCC and Clang check the values from
   argument 5 on against the format in argument 4. */
QNDDS_API DDS_Long QNDynamicDataPutValueToBuffer(char** buffer, DDS_ULong* length, DDS_ULong* capacity,
                                                 const char* format, ...) __attribute__((format(printf, 4, 5)));
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrintStruct(const QNDynamicData* data, DDS_Long depth, DDS_Boolean isBase,
                                                    DDS_ULong maxLength, char** buffer, DDS_ULong* length,
                                                    DDS_ULong* capacity);
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrintValueType(const QNDynamicData* data, DDS_Long depth,
                                                       DDS_Boolean isBase, DDS_ULong maxLength, char** buffer,
                                                       DDS_ULong* length, DDS_ULong* capacity);
/* Takes the member record and not its sample, so the caller has to locate the record first. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrintArray(const QNDynamicDataMember* member, DDS_Long depth,
                                                   DDS_ULong maxLength, char** buffer,
                                                   DDS_ULong* length, DDS_ULong* capacity);
/* Fills two sinks in one pass, one for types and one for values. Their arguments have the same C
   types, so passing the length of one with the buffer of the other compiles without complaint. */
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrintStructRow(const QNDynamicData* data, const char* parentPath,
                                                       char** typeRow, DDS_ULong* typeLength,
                                                       DDS_ULong* typeCapacity, char** valueRow,
                                                       DDS_ULong* valueLength, DDS_ULong* valueCapacity);
QNDDS_API DDS_ReturnCode_t QNDynamicDataPrintArrayRow(const QNDynamicDataMember* member, const char* parentPath,
                                                      char** typeRow,
                                                      DDS_ULong* typeLength, DDS_ULong* typeCapacity,
                                                      char** valueRow, DDS_ULong* valueLength,
                                                      DDS_ULong* valueCapacity);

/* Functions declared below this line would get C++ linkage in C++ builds, and C callers could not
   link to them. */
QNDDS_END_C

#endif /* QNDDS_QNDYNAMICDATA_H */
