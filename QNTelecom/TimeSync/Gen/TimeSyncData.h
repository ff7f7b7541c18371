/*
 * Declares a fixed-size sample of 56 serialised bytes, its sequence type and the functions through
 * which the DDS layer creates, copies, describes and converts it. A writer's sample passes through
 * the serialise function and a reader's through the deserialise function, which must agree on the
 * order of members. The plain forms of initialise, finalise and copy call the Ex forms without a
 * memory pool.
 */
#ifndef TimeSyncData_H_
#define TimeSyncData_H_

/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "OsResource.h"
#include "QNSequence.h"
#include "TypeCode.h"
#include "CDRStream.h"
#include "QNDDSCppWrapper.h"
#include "QNBuiltinTypes.h"
#include "QNUserSequence.h"


#ifdef __cplusplus
// Gives the functions unmangled names; their signatures still use C++ types, so C code cannot
// include this header.
extern "C"
{
#endif

extern const DDS_Char* TimeSyncData_TYPENAME;

// Order, widths and the 16 of the array are repeated by hand in the serialiser, the deserialiser,
// the size functions and the type code. A changed member has to be changed in all of them.
typedef struct TimeSyncData
{
    DDS_Octet guid[16]; // @ID(0)
    DDS_ULong number; // @ID(1)
    DDS_UShort index; // @ID(2)
    DDS_UShort tzname; // @ID(3)
    DDS_LongLong t1; // @ID(4)
    DDS_LongLong t2; // @ID(5)
    DDS_LongLong t3; // @ID(6)
    DDS_LongLong t4; // @ID(7)
} TimeSyncData; // @Extensibility(EXTENSIBLE)

// Declares the sequence whose element functions the source file supplies through its macros.
DDS_USER_SEQUENCE_CPP(TimeSyncDataSeq, TimeSyncData);

// 用户使用接口
DDS_Boolean TimeSyncDataInitialize(
    TimeSyncData* self);

DDS_Boolean TimeSyncDataInitializeEx(
    TimeSyncData* self,
    QNMemPool* pool,
    DDS_Boolean allocateMemory);

void TimeSyncDataFinalize(
    TimeSyncData* self);

void TimeSyncDataFinalizeEx(
    TimeSyncData* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers);

DDS_Boolean TimeSyncDataCopy(
    TimeSyncData* dst,
    const TimeSyncData* src);

DDS_Boolean TimeSyncDataCopyEx(
    TimeSyncData* dst,
    const TimeSyncData* src,
    QNMemPool* pool);

void TimeSyncDataPrintData(
    const TimeSyncData* sample);

// The returned object is shared and belongs to the library; NULL when it could not be built.
DDS::TypeCode* TimeSyncDataGetTypeCode();

// 底层使用函数
TimeSyncData* TimeSyncDataCreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable);

// The pool must be the one the sample was created from.
void TimeSyncDataDestroySample(
    QNMemPool* pool,
    TimeSyncData* sample);

DDS_ULong TimeSyncDataGetSerializedSampleMaxSize();

DDS_ULong TimeSyncDataGetSerializedSampleSize(
    const TimeSyncData* sample,
    DDS_ULong currentAlignment);

DDS_Long TimeSyncDataSerialize(
    const TimeSyncData* sample,
    CDRSerializer* cdr);

// Returns 0 even for a stream that ends early, with the unread members set to zero.
DDS_Long TimeSyncDataDeserialize(
    TimeSyncData* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_ULong TimeSyncDataGetSerializedKeyMaxSize();

DDS_ULong TimeSyncDataGetSerializedKeySize(
    const TimeSyncData* sample,
    DDS_ULong currentAlignment);

DDS_Long TimeSyncDataSerializeKey(
    const TimeSyncData* sample,
    CDRSerializer* cdr);

DDS_Long TimeSyncDataDeserializeKey(
    TimeSyncData* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_Long TimeSyncDataGetKeyHash(
    const TimeSyncData* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result);

DDS_Boolean TimeSyncDataHasKey();

TypeCodeHeader* TimeSyncDataGetInnerTypeCode();

DDS_Boolean TimeSyncDataNoSerializingSupported();

DDS_ULong TimeSyncDataFixedHeaderLength();

DDS_Long TimeSyncDataOnSiteDeserialize(CDRDeserializer* cdr,
    TimeSyncData* sample,
    DDS_ULong offset,
    DDS_ULong totalSize,
    DDS_Char* payload,
    DDS_ULong payloadLen,
    DDS_ULong fixedHeaderLen);

#ifdef __cplusplus
}
#endif
#endif
