/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "QNMemPool.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "TimeSyncData.h"
#include "TypeCodeFactory.h"

// The two sequence sources included below take their element type and its initialise, finalise and
// copy functions from these macros. They are undefined right after, so that a name as short as T
// does not rewrite the code that follows.
#define T TimeSyncData
#define TSeq TimeSyncDataSeq
#define TINITIALIZE TimeSyncDataInitializeEx
#define TFINALIZE TimeSyncDataFinalizeEx
#define TCOPY TimeSyncDataCopyEx

#include "QNSequence.cpp"
#include "QNCPlusPlusSequence.cpp"

#undef TCOPY
#undef TFINALIZE
#undef TINITIALIZE
#undef TSeq
#undef T

// Initialises a sample that uses no memory pool. A null self is not checked here or in the
// function it calls.
DDS_Boolean TimeSyncDataInitialize(TimeSyncData* self)
{
    return TimeSyncDataInitializeEx(self, NULL, true);
}

void TimeSyncDataFinalize(TimeSyncData* self)
{
    TimeSyncDataFinalizeEx(self, NULL, true);
}

// Copies without a pool; both pointers must be valid, since neither this nor the Ex form tests
// them.
DDS_Boolean TimeSyncDataCopy(
    TimeSyncData* dst,
    const TimeSyncData* src)
{
    return TimeSyncDataCopyEx(dst, src, NULL);
}

// Takes the memory from the pool and then sets every member to zero. The caller owns the result
// and gives it back through TimeSyncDataDestroySample with the same pool; NULL means that nothing
// is left allocated.
TimeSyncData* TimeSyncDataCreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable)
{
    TimeSyncData* newSample = (TimeSyncData*)QNMalloc(pool, sizeof(TimeSyncData));
    if (newSample == NULL)
    {
        printf("malloc for TimeSyncData failed.");
        return NULL;
    }
    if (!TimeSyncDataInitializeEx(newSample, pool, allocMutable))
    {
        printf("initial Sample failed.");
        // The destroy function finalises first, which does no harm to a half-initialised sample
        // because finalising touches nothing.
        TimeSyncDataDestroySample(pool, newSample);
        return NULL;
    }
    return newSample;
}

void TimeSyncDataDestroySample(QNMemPool* pool, TimeSyncData* sample)
{
    // A null sample is accepted and ignored, so callers need not test before they release.
    if (sample == NULL) return;
    TimeSyncDataFinalizeEx(sample, pool, true);
    QNDealloc(pool, sample);
}

// The members take 16 + 4 + 2 + 2 = 24 bytes and the four 64-bit values 4 * 8 = 32, which makes
// 56. No padding is added, since 24 is already a multiple of 8. A change to the struct must change
// this number too.
DDS_ULong TimeSyncDataGetSerializedSampleMaxSize()
{
    return 56;
}

// Equal to the sample's maximum, because TimeSyncDataSerializeKey writes the whole sample as the
// key.
DDS_ULong TimeSyncDataGetSerializedKeyMaxSize()
{
    return 56;
}

// Writes the key into the caller's cdr and derives the hash from what was written there. If either
// step fails, the result is the nil handle and the return value is -1; valid is set once both have
// succeeded.
DDS_Long TimeSyncDataGetKeyHash(
    const TimeSyncData* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result)
{
    DDS_Long ret = TimeSyncDataSerializeKey(sample, cdr);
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

// The type declares no key member, although the key functions still work and treat the whole
// sample as the key.
DDS_Boolean TimeSyncDataHasKey()
{
    return false;
}

// Unwraps the shared type code. NULL is passed on when it could not be built.
TypeCodeHeader* TimeSyncDataGetInnerTypeCode()
{
    DDS::TypeCode* userTypeCode = TimeSyncDataGetTypeCode();
    if (userTypeCode == NULL) return NULL;
    return userTypeCode->getImpl();
}

// Every member lies inside the struct, so neither the pool nor the allocation flag matters and the
// call cannot fail. Former contents are overwritten without being released, which loses nothing
// here.
DDS_Boolean TimeSyncDataInitializeEx(
    TimeSyncData* self,
    QNMemPool* pool,
    DDS_Boolean allocateMemory)
{
    (void)pool;
    (void)allocateMemory;
    memset(self->guid, 0, sizeof(self->guid));
    self->number = 0;
    self->index = 0;
    self->tzname = 0;
    self->t1 = 0;
    self->t2 = 0;
    self->t3 = 0;
    self->t4 = 0;
    return true;
}

// Nothing to release: the struct holds one fixed array and integers. A member that owned memory
// would have to be freed here.
void TimeSyncDataFinalizeEx(
    TimeSyncData* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers)
{
    (void)self;
    (void)pool;
    (void)deletePointers;
}

DDS_Boolean TimeSyncDataCopyEx(
    TimeSyncData* dst,
    const TimeSyncData* src,
    QNMemPool* pool)
{
    (void)pool;
    // An array cannot be assigned in C++, hence the memcpy; the other members are plain values.
    // Source and destination share no memory afterwards.
    memcpy(dst->guid, src->guid, sizeof(dst->guid));
    dst->number = src->number;
    dst->index = src->index;
    dst->tzname = src->tzname;
    dst->t1 = src->t1;
    dst->t2 = src->t2;
    dst->t3 = src->t3;
    dst->t4 = src->t4;
    return true;
}

void TimeSyncDataPrintData(const TimeSyncData* sample)
{
    if (sample == NULL)
    {
        printf("NULL\n");
        return;
    }
    // The bound has to follow the size of guid in the struct.
    for (DDS_ULong i = 0; i < 16; ++i)
    {
        printf("guidArray[%u]: 0x%02x\n", i, sample->guid[i]);
    }
    printf("\n");

    printf("sample->number: %u\n", sample->number);
    printf("\n");

    printf("sample->index: %u\n", (unsigned) sample->index);
    printf("\n");

    printf("sample->tzname: %u\n", (unsigned) sample->tzname);
    printf("\n");

    // The cast makes the argument match %lld whatever integer type lies behind DDS_LongLong.
    printf("sample->t1: %lld\n", (long long) sample->t1);
    printf("\n");

    printf("sample->t2: %lld\n", (long long) sample->t2);
    printf("\n");

    printf("sample->t3: %lld\n", (long long) sample->t3);
    printf("\n");

    printf("sample->t4: %lld\n", (long long) sample->t4);
    printf("\n");
}

// The array member's code is made for it and dropped once the struct holds its copy.
static int TimeSyncDataAddMember(DDS::TypeCodeFactory& factory, DDS::TypeCode* structTc, unsigned index,
    const char* name, DDS::TypeCode* memberTc, bool owned)
{
    // Covers both a primitive that the factory did not supply and an array code that could not be
    // made, so the caller can pass the factory's result unchecked.
    if (memberTc == NULL)
    {
        printf("Get Member %s TypeCode failed.", name);
        return -1;
    }
    // The index serves as position and as member number alike, which ties the order of the calls
    // to the @ID marks in the struct.
    int ret = structTc->addMemberToStruct(index, index, name, memberTc, false, false);
    // Done whether or not the member was added, so that a failed addition leaks nothing. Codes
    // from getPrimitiveTC are passed with owned false and are left to the factory.
    if (owned)
    {
        factory.deleteTC(memberTc);
    }
    return ret;
}

// Builds the type's description on the first successful call and returns that same object from
// then on, so callers must not delete it. A failed build is not remembered, and the next call
// tries again.
DDS::TypeCode* TimeSyncDataGetTypeCode()
{
    static DDS::TypeCode* s_typeCode = NULL;
    if (s_typeCode != NULL) return s_typeCode;
    DDS::TypeCodeFactory &factory = DDS::TypeCodeFactory::getInstance();

    DDS::TypeCode* typeCode = factory.createStructTC(
        "TimeSyncData",
        DDS_EXTENSIBLE_EXTENSIBILITY);
    if (typeCode == NULL)
    {
        printf("create struct TimeSyncData typecode failed.");
        return NULL;
    }

    // Must equal the length of guid in the struct and the count used by the serialiser.
    const unsigned guidDimensions[1] = {16};
    DDS::TypeCode* octet = factory.getPrimitiveTC(DDS_TK_UCHAR);
    // The conditions run from left to right and stop at the first failure, so the members are
    // added in the order 0 to 7. That order must match the one in which TimeSyncDataSerialize
    // writes them.
    if (TimeSyncDataAddMember(factory, typeCode, 0, "guid",
            octet == NULL ? NULL : factory.createArrayTC(1, guidDimensions, octet), true) < 0
        || TimeSyncDataAddMember(factory, typeCode, 1, "number", factory.getPrimitiveTC(DDS_TK_UINT), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 2, "index", factory.getPrimitiveTC(DDS_TK_USHORT), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 3, "tzname", factory.getPrimitiveTC(DDS_TK_USHORT), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 4, "t1", factory.getPrimitiveTC(DDS_TK_LONGLONG), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 5, "t2", factory.getPrimitiveTC(DDS_TK_LONGLONG), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 6, "t3", factory.getPrimitiveTC(DDS_TK_LONGLONG), false) < 0
        || TimeSyncDataAddMember(factory, typeCode, 7, "t4", factory.getPrimitiveTC(DDS_TK_LONGLONG), false) < 0)
    {
        // Discards the struct code together with the members added so far, leaving s_typeCode
        // null.
        factory.deleteTC(typeCode);
        return NULL;
    }
    s_typeCode = typeCode;
    return s_typeCode;
}

// Writes the members in declaration order, which the reading side relies on since no names or
// numbers are written here. The first failure ends it with -2, and what was written before stays
// in the stream.
DDS_Long TimeSyncDataSerialize(const TimeSyncData* sample, CDRSerializer *cdr)
{
    // Sixteen elements of one byte each.
    if (!CDRSerializerPutUntypeArray(cdr, (DDS_Octet*) sample->guid, 16, 1))
    {
        printf("serialize sample->guid failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->number, 4))
    {
        printf("serialize sample->number failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->index, 2))
    {
        printf("serialize sample->index failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->tzname, 2))
    {
        printf("serialize sample->tzname failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->t1, 8))
    {
        printf("serialize sample->t1 failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->t2, 8))
    {
        printf("serialize sample->t2 failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->t3, 8))
    {
        printf("serialize sample->t3 failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->t4, 8))
    {
        printf("serialize sample->t4 failed.");
        return -2;
    }
    return 0;
}

// A stream that ends before a member leaves that member and all after it zero.
static DDS_Long TimeSyncDataEndsAt(TimeSyncData* sample, int member)
{
    // The tests have no else, so one number clears a whole tail: member 4 keeps guid, number,
    // index and tzname and sets t1 to t4 to zero. t4 is the last member and therefore needs no
    // test.
    if (member <= 0) memset(sample->guid, 0, sizeof(sample->guid));
    if (member <= 1) sample->number = 0;
    if (member <= 2) sample->index = 0;
    if (member <= 3) sample->tzname = 0;
    if (member <= 4) sample->t1 = 0;
    if (member <= 5) sample->t2 = 0;
    if (member <= 6) sample->t3 = 0;
    sample->t4 = 0;
    // A short stream counts as success; the caller cannot tell it from a full one whose last
    // values are zero.
    return 0;
}

// Reads in the order of TimeSyncDataSerialize. The number handed to TimeSyncDataEndsAt is that of
// the member which could not be read, so old contents of a reused sample do not survive in the
// tail. The result is 0 on every path.
DDS_Long TimeSyncDataDeserialize(
    TimeSyncData* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool)
{
    (void)pool;
    if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*) sample->guid, 16, 1)) return TimeSyncDataEndsAt(sample, 0);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->number, 4)) return TimeSyncDataEndsAt(sample, 1);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->index, 2)) return TimeSyncDataEndsAt(sample, 2);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->tzname, 2)) return TimeSyncDataEndsAt(sample, 3);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->t1, 8)) return TimeSyncDataEndsAt(sample, 4);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->t2, 8)) return TimeSyncDataEndsAt(sample, 5);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->t3, 8)) return TimeSyncDataEndsAt(sample, 6);
    if (!CDRDeserializerGetUntype(cdr, (DDS_Octet*) &sample->t4, 8)) return TimeSyncDataEndsAt(sample, 7);
    return 0;
}

// Runs through the members as the serialiser does, passing each helper the offset reached so far,
// and returns the distance covered. From offset 0 the members begin at 0, 16, 20, 22, 24, 32, 40
// and 48 and end at 56. The starting offset is subtracted, so the result can be added to it by the
// caller.
DDS_ULong TimeSyncDataGetSerializedSampleSize(const TimeSyncData* sample, DDS_ULong currentAlignment)
{
    (void)sample;
    DDS_ULong initialAlignment = currentAlignment;
    currentAlignment += CDRSerializerGetUntypeArraySize(1, 16, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(4, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(2, currentAlignment);
    currentAlignment += CDRSerializerGetUntypeSize(2, currentAlignment);
    for (int i = 0; i < 4; ++i)
    {
        currentAlignment += CDRSerializerGetUntypeSize(8, currentAlignment);
    }
    return currentAlignment - initialAlignment;
}

// Turns the serialiser's -2 into the -1 used for keys.
DDS_Long TimeSyncDataSerializeKey(const TimeSyncData* sample, CDRSerializer *cdr)
{
    return TimeSyncDataSerialize(sample, cdr) < 0 ? -1 : 0;
}

// A key that ends early is filled up with zeros in the same way as a sample.
DDS_Long TimeSyncDataDeserializeKey(
    TimeSyncData* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool)
{
    return TimeSyncDataDeserialize(sample, cdr, pool) < 0 ? -1 : 0;
}

DDS_ULong TimeSyncDataGetSerializedKeySize(const TimeSyncData* sample, DDS_ULong currentAlignment)
{
    return TimeSyncDataGetSerializedSampleSize(sample, currentAlignment);
}

// Does nothing and leaves the sample untouched, in line with TimeSyncDataNoSerializingSupported
// returning false.
DDS_Long TimeSyncDataOnSiteDeserialize(CDRDeserializer* cdr,
    TimeSyncData* sample,
    DDS_ULong offset,
    DDS_ULong totalSize,
    DDS_Char* payload,
    DDS_ULong payloadLen,
    DDS_ULong fixedHeaderLen)
{
    (void)cdr;
    (void)sample;
    (void)offset;
    (void)totalSize;
    (void)payload;
    (void)payloadLen;
    (void)fixedHeaderLen;
    return 0;
}

DDS_Boolean TimeSyncDataNoSerializingSupported()
{
    return false;
}

// Zero, as no fixed header is used for a type that is always serialised.
DDS_ULong TimeSyncDataFixedHeaderLength()
{
    return 0;
}
