#ifndef QNDDS_CPP_QNDDSRPCCOMMON_H
#define QNDDS_CPP_QNDDSRPCCOMMON_H
// What the generated remote-procedure-call code and its request and reply
// headers share: the sample identity, the remote exception codes, the
// per-type functions of small fixed types, and the placeholder struct.
#include <stdio.h>
#include <string.h>

#include "CDRSerializer.h"
#include "QNDDSCppWrapper.h"
#include "TypeCodeFactory.h"

typedef struct QNMemPool QNMemPool;

// The generated copies test their results under this name.
typedef DDS_Boolean Boolean;

// Who sent a request: the requester's writer and the request's number.
typedef struct SampleIdentity_t
{
    DDS_Octet writer_guid[16];
    DDS_LongLong sequence_number;
} SampleIdentity_t;

inline bool operator==(const SampleIdentity_t& a, const SampleIdentity_t& b)
{
    return memcmp(a.writer_guid, b.writer_guid, sizeof a.writer_guid) == 0 && a.sequence_number == b.sequence_number;
}

// The discriminator of an operation's result.
const DDS_Long REMOTE_EX_OK = 0;
const DDS_Long REMOTE_EX_UNSUPPORTED = 1;
const DDS_Long REMOTE_EX_INVALID_ARGUMENT = 2;
const DDS_Long REMOTE_EX_OUT_OF_RESOURCES = 3;
const DDS_Long REMOTE_EX_UNKNOWN_OPERATION = 4;
const DDS_Long REMOTE_EX_UNKNOWN_EXCEPTION = 5;

namespace qnddsrpc {

inline bool putIdentity(CDRSerializer* cdr, const SampleIdentity_t& id)
{
    return CDRSerializerPutUntypeArray(cdr, id.writer_guid, 16, 1) &&
           CDRSerializerPutUntype(cdr, &id.sequence_number, 8);
}

inline bool getIdentity(CDRDeserializer* cdr, SampleIdentity_t& id)
{
    return CDRDeserializerGetUntypeArray(cdr, id.writer_guid, 16, 1) &&
           CDRDeserializerGetUntype(cdr, &id.sequence_number, 8);
}

inline DDS_ULong identitySize(DDS_ULong alignment)
{
    DDS_ULong a = alignment + CDRSerializerGetUntypeArraySize(1, 16, alignment);
    return a + CDRSerializerGetUntypeSize(8, a) - alignment;
}

inline void printIdentity(const SampleIdentity_t& id)
{
    printf("writer_guid:");
    for (int i = 0; i < 16; ++i)
        printf(" %02x", id.writer_guid[i]);
    printf("\nsequence_number: %lld\n", static_cast<long long>(id.sequence_number));
}

// A struct type code named `name` with the identity's two members, made once.
inline DDS::TypeCode* identityStructTC(const char* name, const char* member, DDS::TypeCode*& cached)
{
    if (cached != NULL)
        return cached;
    DDS::TypeCodeFactory& factory = DDS::TypeCodeFactory::getInstance();
    DDS::TypeCode* idTc = factory.createStructTC("SampleIdentity_t", DDS_FINAL_EXTENSIBILITY);
    const unsigned dims[1] = {16};
    DDS::TypeCode* guidTc = factory.createArrayTC(1, dims, factory.getPrimitiveTC(DDS_TK_UCHAR));
    DDS::TypeCode* tc = factory.createStructTC(name, DDS_FINAL_EXTENSIBILITY);
    if (idTc == NULL || guidTc == NULL || tc == NULL ||
        idTc->addMemberToStruct(0, 0, "writer_guid", guidTc, false, false) < 0 ||
        idTc->addMemberToStruct(1, 1, "sequence_number", factory.getPrimitiveTC(DDS_TK_LONGLONG), false, false) <
            0 ||
        tc->addMemberToStruct(0, 0, member, idTc, false, false) < 0) {
        DDS::TypeCode* made[3] = {tc, guidTc, idTc};
        for (int i = 0; i < 3; ++i)
            if (made[i] != NULL)
                factory.deleteTC(made[i]);
        return NULL;
    }
    cached = tc;
    return cached;
}

}  // namespace qnddsrpc

// The eight per-type functions that generated code calls on a member type,
// for a struct T whose one member `field` is a sample identity.
#define QNDDS_RPC_IDENTITY_TYPE(T, field)                                                                  \
    typedef struct T                                                                                       \
    {                                                                                                      \
        SampleIdentity_t field;                                                                            \
    } T;                                                                                                   \
    inline DDS_Boolean T##InitializeEx(T* self, QNMemPool*, DDS_Boolean)                                   \
    {                                                                                                      \
        memset(self, 0, sizeof *self);                                                                     \
        return true;                                                                                       \
    }                                                                                                      \
    inline void T##FinalizeEx(T*, QNMemPool*, DDS_Boolean) {}                                              \
    inline DDS_Boolean T##CopyEx(T* dst, const T* src, QNMemPool*)                                         \
    {                                                                                                      \
        *dst = *src;                                                                                       \
        return true;                                                                                       \
    }                                                                                                      \
    inline void T##PrintData(const T* sample)                                                              \
    {                                                                                                      \
        if (sample == NULL) {                                                                              \
            printf("NULL\n");                                                                              \
            return;                                                                                        \
        }                                                                                                  \
        qnddsrpc::printIdentity(sample->field);                                                            \
    }                                                                                                      \
    inline DDS::TypeCode* T##GetTypeCode()                                                                 \
    {                                                                                                      \
        static DDS::TypeCode* s_typeCode = NULL;                                                           \
        return qnddsrpc::identityStructTC(#T, #field, s_typeCode);                                         \
    }                                                                                                      \
    inline DDS_Long T##Serialize(const T* sample, CDRSerializer* cdr)                                      \
    {                                                                                                      \
        return qnddsrpc::putIdentity(cdr, sample->field) ? 0 : -2;                                         \
    }                                                                                                      \
    inline DDS_Long T##Deserialize(T* sample, CDRDeserializer* cdr, QNMemPool*)                            \
    {                                                                                                      \
        return qnddsrpc::getIdentity(cdr, sample->field) ? 0 : -2;                                         \
    }                                                                                                      \
    inline DDS_ULong T##GetSerializedSampleSize(const T*, DDS_ULong currentAlignment)                      \
    {                                                                                                      \
        return qnddsrpc::identitySize(currentAlignment);                                                   \
    }

// The parameter structure of an operation without parameters of that
// direction: one octet on the wire, with the same eight functions.
#define QNDDSRPCDummyType(T)                                                                               \
    typedef struct T                                                                                       \
    {                                                                                                      \
        DDS_Octet dummy;                                                                                   \
    } T;                                                                                                   \
    DDS_Boolean T##InitializeEx(T* self, QNMemPool* pool, DDS_Boolean allocateMemory);                     \
    void T##FinalizeEx(T* self, QNMemPool* pool, DDS_Boolean deletePointers);                              \
    DDS_Boolean T##CopyEx(T* dst, const T* src, QNMemPool* pool);                                          \
    void T##PrintData(const T* sample);                                                                    \
    DDS::TypeCode* T##GetTypeCode();                                                                       \
    DDS_Long T##Serialize(const T* sample, CDRSerializer* cdr);                                            \
    DDS_Long T##Deserialize(T* sample, CDRDeserializer* cdr, QNMemPool* pool);                             \
    DDS_ULong T##GetSerializedSampleSize(const T* sample, DDS_ULong currentAlignment)

#define QNDDSRPCDummyTypeImpl(T)                                                                           \
    DDS_Boolean T##InitializeEx(T* self, QNMemPool*, DDS_Boolean)                                          \
    {                                                                                                      \
        self->dummy = 0;                                                                                   \
        return true;                                                                                       \
    }                                                                                                      \
    void T##FinalizeEx(T*, QNMemPool*, DDS_Boolean) {}                                                     \
    DDS_Boolean T##CopyEx(T* dst, const T* src, QNMemPool*)                                                \
    {                                                                                                      \
        dst->dummy = src->dummy;                                                                           \
        return true;                                                                                       \
    }                                                                                                      \
    void T##PrintData(const T* sample)                                                                     \
    {                                                                                                      \
        printf(sample == NULL ? "NULL\n" : "dummy\n");                                                     \
    }                                                                                                      \
    DDS::TypeCode* T##GetTypeCode()                                                                        \
    {                                                                                                      \
        static DDS::TypeCode* s_typeCode = NULL;                                                           \
        if (s_typeCode != NULL)                                                                            \
            return s_typeCode;                                                                             \
        DDS::TypeCodeFactory& factory = DDS::TypeCodeFactory::getInstance();                               \
        DDS::TypeCode* tc = factory.createStructTC(#T, DDS_EXTENSIBLE_EXTENSIBILITY);                      \
        if (tc == NULL)                                                                                    \
            return NULL;                                                                                   \
        if (tc->addMemberToStruct(0, 0, "dummy", factory.getPrimitiveTC(DDS_TK_UCHAR), false, false) < 0) { \
            factory.deleteTC(tc);                                                                          \
            return NULL;                                                                                   \
        }                                                                                                  \
        s_typeCode = tc;                                                                                   \
        return s_typeCode;                                                                                 \
    }                                                                                                      \
    DDS_Long T##Serialize(const T* sample, CDRSerializer* cdr)                                             \
    {                                                                                                      \
        return CDRSerializerPutUntype(cdr, &sample->dummy, 1) ? 0 : -2;                                    \
    }                                                                                                      \
    DDS_Long T##Deserialize(T* sample, CDRDeserializer* cdr, QNMemPool*)                                   \
    {                                                                                                      \
        return CDRDeserializerGetUntype(cdr, &sample->dummy, 1) ? 0 : -2;                                  \
    }                                                                                                      \
    DDS_ULong T##GetSerializedSampleSize(const T*, DDS_ULong currentAlignment)                             \
    {                                                                                                      \
        return CDRSerializerGetUntypeSize(1, currentAlignment);                                            \
    }

#endif  // QNDDS_CPP_QNDDSRPCCOMMON_H
