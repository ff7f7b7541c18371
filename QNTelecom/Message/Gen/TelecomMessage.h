#ifndef TelecomMessage_H_
#define TelecomMessage_H_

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
extern "C"
{
#endif

extern const DDS_Char* TelecomMessage_TYPENAME;

typedef struct TelecomMessage
{
    DDS_Octet requestGuid[16]; // @ID(0)
    DDS_Long requestNo; // @ID(1)
    DDS_Long compress; // @ID(2)
    DDS_CharSeq data; // @ID(3)
} TelecomMessage; // @Extensibility(EXTENSIBLE)

DDS_USER_SEQUENCE_CPP(TelecomMessageSeq, TelecomMessage);

// 用户使用接口
DDS_Boolean TelecomMessageInitialize(
    TelecomMessage* self);

DDS_Boolean TelecomMessageInitializeEx(
    TelecomMessage* self,
    QNMemPool* pool,
    DDS_Boolean allocateMemory);

void TelecomMessageFinalize(
    TelecomMessage* self);

void TelecomMessageFinalizeEx(
    TelecomMessage* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers);

DDS_Boolean TelecomMessageCopy(
    TelecomMessage* dst,
    const TelecomMessage* src);

DDS_Boolean TelecomMessageCopyEx(
    TelecomMessage* dst,
    const TelecomMessage* src,
    QNMemPool* pool);

void TelecomMessagePrintData(
    const TelecomMessage* sample);

DDS::TypeCode* TelecomMessageGetTypeCode();

// 底层使用函数
TelecomMessage* TelecomMessageCreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable);

void TelecomMessageDestroySample(
    QNMemPool* pool,
    TelecomMessage* sample);

DDS_ULong TelecomMessageGetSerializedSampleMaxSize();

DDS_ULong TelecomMessageGetSerializedSampleSize(
    const TelecomMessage* sample,
    DDS_ULong currentAlignment);

DDS_Long TelecomMessageSerialize(
    const TelecomMessage* sample,
    CDRSerializer* cdr);

DDS_Long TelecomMessageDeserialize(
    TelecomMessage* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_ULong TelecomMessageGetSerializedKeyMaxSize();

DDS_ULong TelecomMessageGetSerializedKeySize(
    const TelecomMessage* sample,
    DDS_ULong currentAlignment);

DDS_Long TelecomMessageSerializeKey(
    const TelecomMessage* sample,
    CDRSerializer* cdr);

DDS_Long TelecomMessageDeserializeKey(
    TelecomMessage* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_Long TelecomMessageGetKeyHash(
    const TelecomMessage* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result);

DDS_Boolean TelecomMessageHasKey();

TypeCodeHeader* TelecomMessageGetInnerTypeCode();

DDS_Boolean TelecomMessageNoSerializingSupported();

DDS_ULong TelecomMessageFixedHeaderLength();

DDS_Long TelecomMessageOnSiteDeserialize(CDRDeserializer* cdr,
    TelecomMessage* sample,
    DDS_ULong offset,
    DDS_ULong totalSize,
    DDS_Char* payload,
    DDS_ULong payloadLen,
    DDS_ULong fixedHeaderLen);

#ifdef __cplusplus
}
#endif
#endif
