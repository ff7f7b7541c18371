/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "QNMemPool.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "TelecomMessage.h"
#include "TypeCodeFactory.h"

#define T TelecomMessage
#define TSeq TelecomMessageSeq
#define TINITIALIZE TelecomMessageInitializeEx
#define TFINALIZE TelecomMessageFinalizeEx
#define TCOPY TelecomMessageCopyEx

#include "QNSequence.cpp"
#include "QNCPlusPlusSequence.cpp"

#undef TCOPY
#undef TFINALIZE
#undef TINITIALIZE
#undef TSeq
#undef T

// requestGuid, requestNo, compress and the length of data.
static const DDS_ULong TelecomMessageHeaderLength = 28;

DDS_Boolean TelecomMessageInitialize(TelecomMessage* self)
{
    return TelecomMessageInitializeEx(self, NULL, true);
}

void TelecomMessageFinalize(TelecomMessage* self)
{
    TelecomMessageFinalizeEx(self, NULL, true);
}

DDS_Boolean TelecomMessageCopy(
    TelecomMessage* dst,
    const TelecomMessage* src)
{
    return TelecomMessageCopyEx(dst, src, NULL);
}

TelecomMessage* TelecomMessageCreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable)
{
    TelecomMessage* newSample = (TelecomMessage*)QNMalloc(pool, sizeof(TelecomMessage));
    if (newSample == NULL)
    {
        printf("malloc for TelecomMessage failed.");
        return NULL;
    }
    if (!TelecomMessageInitializeEx(newSample, pool, allocMutable))
    {
        printf("initial Sample failed.");
        TelecomMessageDestroySample(pool, newSample);
        return NULL;
    }
    return newSample;
}

void TelecomMessageDestroySample(QNMemPool* pool, TelecomMessage* sample)
{
    if (sample == NULL) return;
    TelecomMessageFinalizeEx(sample, pool, true);
    QNDealloc(pool, sample);
}

DDS_ULong TelecomMessageGetSerializedSampleMaxSize()
{
    return 0xFFFFFFFF;
}

DDS_ULong TelecomMessageGetSerializedKeyMaxSize()
{
    return 0xFFFFFFFF;
}

DDS_Long TelecomMessageGetKeyHash(
    const TelecomMessage* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result)
{
    DDS_Long ret = TelecomMessageSerializeKey(sample, cdr);
    if (ret < 0)
    {
        printf("serialize key failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    ret = CDRSerializeGetKeyHash(cdr, result->value, false);
    if (ret < 0)
    {
        printf("get keyhash failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    result->valid = true;
    return 0;
}

DDS_Boolean TelecomMessageHasKey()
{
    return false;
}

TypeCodeHeader* TelecomMessageGetInnerTypeCode()
{
    DDS::TypeCode* userTypeCode = TelecomMessageGetTypeCode();
    if (userTypeCode == NULL) return NULL;
    return userTypeCode->getImpl();
}

DDS_Boolean TelecomMessageInitializeEx(
    TelecomMessage* self,
    QNMemPool* pool,
    DDS_Boolean allocateMemory)
{
    memset(self->requestGuid, 0, sizeof(self->requestGuid));
    self->requestNo = 0;
    self->compress = 0;
    DDS_CharSeq_initialize_ex(&self->data, pool, allocateMemory);
    return true;
}

void TelecomMessageFinalizeEx(
    TelecomMessage* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers)
{
    (void)pool;
    (void)deletePointers;
    DDS_CharSeq_finalize(&self->data);
}

DDS_Boolean TelecomMessageCopyEx(
    TelecomMessage* dst,
    const TelecomMessage* src,
    QNMemPool* pool)
{
    (void)pool;
    memcpy(dst->requestGuid, src->requestGuid, sizeof(dst->requestGuid));
    dst->requestNo = src->requestNo;
    dst->compress = src->compress;
    if (!DDS_CharSeq_copy(&dst->data, &src->data))
    {
        printf("copy member data failed.");
        return false;
    }
    return true;
}

void TelecomMessagePrintData(const TelecomMessage* sample)
{
    if (sample == NULL)
    {
        printf("NULL\n");
        return;
    }
    for (DDS_ULong i = 0; i < 16; ++i)
    {
        printf("requestGuidArray[%u]: 0x%02x\n", i, sample->requestGuid[i]);
    }
    printf("\n");

    printf("sample->requestNo: %d\n", sample->requestNo);
    printf("\n");

    printf("sample->compress: %d\n", sample->compress);
    printf("\n");

    DDS_ULong dataTmpLen = DDS_CharSeq_get_length(&sample->data);
    printf("sample->data: %d\n", (int) dataTmpLen);
    for (DDS_ULong i = 0; i < dataTmpLen; ++i)
    {
        printf("sample->data[%u]: 0x%02x\n", i, (unsigned) (DDS_Octet) *DDS_CharSeq_get_reference(&sample->data, i));
    }
    printf("\n");
}

// Array and sequence member codes are made for the member and dropped once
// the struct holds its copy.
static int TelecomMessageAddMember(DDS::TypeCodeFactory& factory, DDS::TypeCode* structTc, unsigned index,
    const char* name, DDS::TypeCode* memberTc, bool owned)
{
    if (memberTc == NULL)
    {
        printf("Get Member %s TypeCode failed.", name);
        return -1;
    }
    int ret = structTc->addMemberToStruct(index, index, name, memberTc, false, false);
    if (owned)
    {
        factory.deleteTC(memberTc);
    }
    return ret;
}

DDS::TypeCode* TelecomMessageGetTypeCode()
{
    static DDS::TypeCode* s_typeCode = NULL;
    if (s_typeCode != NULL) return s_typeCode;
    DDS::TypeCodeFactory &factory = DDS::TypeCodeFactory::getInstance();

    DDS::TypeCode* typeCode = factory.createStructTC(
        "TelecomMessage",
        DDS_EXTENSIBLE_EXTENSIBILITY);
    if (typeCode == NULL)
    {
        printf("create struct TelecomMessage typecode failed.");
        return NULL;
    }

    const unsigned guidDimensions[1] = {16};
    DDS::TypeCode* octet = factory.getPrimitiveTC(DDS_TK_UCHAR);
    DDS::TypeCode* character = factory.getPrimitiveTC(DDS_TK_CHAR);
    if (TelecomMessageAddMember(factory, typeCode, 0, "requestGuid",
            octet == NULL ? NULL : factory.createArrayTC(1, guidDimensions, octet), true) < 0
        || TelecomMessageAddMember(factory, typeCode, 1, "requestNo", factory.getPrimitiveTC(DDS_TK_INT), false) < 0
        || TelecomMessageAddMember(factory, typeCode, 2, "compress", factory.getPrimitiveTC(DDS_TK_INT), false) < 0
        || TelecomMessageAddMember(factory, typeCode, 3, "data",
            character == NULL ? NULL : factory.createSequenceTC(0xFFFFFFFF, character), true) < 0)
    {
        factory.deleteTC(typeCode);
        return NULL;
    }
    s_typeCode = typeCode;
    return s_typeCode;
}

DDS_Long TelecomMessageSerialize(const TelecomMessage* sample, CDRSerializer *cdr)
{
    if (!CDRSerializerPutUntypeArray(cdr, (DDS_Octet*) sample->requestGuid, 16, 1))
    {
        printf("serialize sample->requestGuid failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->requestNo, 4))
    {
        printf("serialize sample->requestNo failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->compress, 4))
    {
        printf("serialize sample->compress failed.");
        return -2;
    }
    const DDS_ULong dataLen = sample->data._length;
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &dataLen, 4))
    {
        printf("serialize length of sample->data failed.");
        return -2;
    }
    if (dataLen == 0)
    {
        return 0;
    }
    if (sample->data._contiguousBuffer)
    {
        if (!CDRSerializerPutUntypeArray(cdr, (DDS_Octet*) sample->data._contiguousBuffer, dataLen, 1))
        {
            printf("serialize sample->data failed.");
            return -2;
        }
    }
    else
    {
        for (DDS_ULong dataIndex = 0; dataIndex < dataLen; ++dataIndex)
        {
            const DDS_Char* element = DDS_CharSeq_get_reference(&sample->data, dataIndex);
            if (element == NULL || !CDRSerializerPutUntype(cdr, (DDS_Octet*) element, 1))
            {
                printf("serialize sample->data failed.");
                return -2;
            }
        }
    }
    return 0;
}

// A stream that ends before a member leaves that member and all after it zero.
static DDS_Long TelecomMessageEndsAt(TelecomMessage* sample, int member)
{
    if (member <= 0) memset(sample->requestGuid, 0, sizeof(sample->requestGuid));
    if (member <= 1) sample->requestNo = 0;
    if (member <= 2) sample->compress = 0;
    DDS_CharSeq_set_length(&sample->data, 0);
    return 0;
}

DDS_Long TelecomMessageDeserialize(
    TelecomMessage* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool)
{
    (void)pool;
    if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*) sample->requestGuid, 16, 1))
    {
        return TelecomMessageEndsAt(sample, 0);
    }
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->requestNo, 4))
    {
        return TelecomMessageEndsAt(sample, 1);
    }
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->compress, 4))
    {
        return TelecomMessageEndsAt(sample, 2);
    }
    DDS_ULong dataLen = 0;
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &dataLen, 4))
    {
        return TelecomMessageEndsAt(sample, 3);
    }
    // The sender's length is believed only as far as the bytes really there.
    if (dataLen > CDRDeserializerGetBufferLength(cdr))
    {
        printf("deserialize sample->data failed.");
        return -2;
    }
    if (!DDS_CharSeq_ensure_length(&sample->data, dataLen, dataLen))
    {
        printf("Set maxiumum member sample->data failed.");
        return -3;
    }
    if (dataLen == 0)
    {
        return 0;
    }
    if (sample->data._contiguousBuffer)
    {
        if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*) sample->data._contiguousBuffer, dataLen, 1))
        {
            printf("deserialize sample->data failed.");
            return -2;
        }
    }
    else
    {
        for (DDS_ULong dataIndex = 0; dataIndex < dataLen; ++dataIndex)
        {
            DDS_Char* element = DDS_CharSeq_get_reference(&sample->data, dataIndex);
            if (element == NULL || !CDRDeserializerGetUntype(cdr, (DDS_Octet*) element, 1))
            {
                printf("deserialize sample->data failed.");
                return -2;
            }
        }
    }
    return 0;
}

DDS_ULong TelecomMessageGetSerializedSampleSize(const TelecomMessage* sample, DDS_ULong currentAlignment)
{
    DDS_ULong initialAlignment = currentAlignment;
    currentAlignment += CDRSerializerGetUntypeArraySize(1, 16, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeArraySize(1, sample->data._length, currentAlignment);
    return currentAlignment - initialAlignment;
}

DDS_Long TelecomMessageSerializeKey(const TelecomMessage* sample, CDRSerializer *cdr)
{
    return TelecomMessageSerialize(sample, cdr) < 0 ? -1 : 0;
}

DDS_Long TelecomMessageDeserializeKey(
    TelecomMessage* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool)
{
    return TelecomMessageDeserialize(sample, cdr, pool) < 0 ? -1 : 0;
}

DDS_ULong TelecomMessageGetSerializedKeySize(const TelecomMessage* sample, DDS_ULong currentAlignment)
{
    return TelecomMessageGetSerializedSampleSize(sample, currentAlignment);
}

// One fragment of a large sample straight into data. Every fragment is
// checked against the header and the total before anything is written.
DDS_Long TelecomMessageOnSiteDeserialize(CDRDeserializer* cdr,
    TelecomMessage* sample,
    DDS_ULong offset,
    DDS_ULong totalSize,
    DDS_Char* payload,
    DDS_ULong payloadLen,
    DDS_ULong fixedHeaderLen)
{
    if (sample == NULL || fixedHeaderLen != TelecomMessageHeaderLength || totalSize < TelecomMessageHeaderLength
        || offset > totalSize || payloadLen > totalSize - offset || (payloadLen > 0 && payload == NULL)
        || (offset != 0 && offset < TelecomMessageHeaderLength)
        || (offset == 0 && payloadLen < TelecomMessageHeaderLength))
    {
        printf("fragment offset(%u) length(%u) of size(%u) refused.", offset, payloadLen, totalSize);
        return -1;
    }
    const DDS_ULong capacity = totalSize - TelecomMessageHeaderLength;
    DDS_Octet guid[16];
    DDS_Long requestNo = 0;
    DDS_Long compress = 0;
    DDS_ULong dataLength = 0;
    if (offset == 0)
    {
        if (!CDRDeserializerGetUntypeArray(cdr, guid, 16, 1))
        {
            printf("deserialize sample->requestGuid failed.");
            return -2;
        }
        if (!CDRDeserializerGetUntype(cdr, &requestNo, 4))
        {
            printf("deserialize sample->requestNo failed.");
            return -2;
        }
        if (!CDRDeserializerGetUntype(cdr, &compress, 4))
        {
            printf("deserialize sample->compress failed.");
            return -2;
        }
        DDS_ULong dataLen = 0;
        if (!CDRDeserializerGetUntype(cdr, &dataLen, 4))
        {
            printf("get data length failed.");
            return -1;
        }
        // The writer pads the serialized sample to a multiple of 4 bytes.
        if (dataLen > capacity || capacity - dataLen > 3)
        {
            printf("data length(%u) of size(%u) refused.", dataLen, totalSize);
            return -1;
        }
        dataLength = dataLen;
    }
    if (!DDS_CharSeq_set_maximum(&sample->data, capacity) || (capacity > 0 && sample->data._contiguousBuffer == NULL))
    {
        printf("Set maxiumum member data failed.");
        return -3;
    }
    if (offset != 0)
    {
        if (payloadLen > 0)
        {
            memcpy(sample->data._contiguousBuffer + (offset - TelecomMessageHeaderLength), payload, payloadLen);
        }
        return 0;
    }
    memcpy(sample->requestGuid, guid, sizeof(guid));
    sample->requestNo = requestNo;
    sample->compress = compress;
    DDS_CharSeq_set_length(&sample->data, dataLength);
    if (payloadLen > TelecomMessageHeaderLength)
    {
        memcpy(sample->data._contiguousBuffer, payload + TelecomMessageHeaderLength,
            payloadLen - TelecomMessageHeaderLength);
    }
    return 0;
}

DDS_Boolean TelecomMessageNoSerializingSupported()
{
    return true;
}

DDS_ULong TelecomMessageFixedHeaderLength()
{
    return TelecomMessageHeaderLength;
}
