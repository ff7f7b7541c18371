/*
 * Counts RTPS submessages and samples for a DDS entity and declares the sample types that carry
 * those counts to subscribers. The inline helpers add to a live QNMsgStatisticsInfo,
 * QNMsgStatisticsInfoCopy moves such a record into a DDSEntityMsgStatisticsInfo, and a
 * DDSMsgStatisticsInfo holds a sequence of those. Live and published records share the array size
 * and the index by message kind, so a count keeps its slot on the way out. The function
 * declarations give both sample types their life cycle and CDR coding, and the outer type its key
 * functions as well.
 */
#ifndef QNDDS_DDSMSGSTATISTICSINFO_H
#define QNDDS_DDSMSGSTATISTICSINFO_H
/* Message counters of one writer, reader or participant, and the message
 * statistics sample types that publish them.
 *
 * Counters are incremented under the lock their owner already holds and
 * read by the statistics timer under the participant's lock only, so each
 * is a 64-bit value touched only through relaxed atomic operations: a
 * reader never sees a torn value. */
#include "CDRSerializer.h"
#include "Guid_t.h"
#include "QNDDSBasicTypes.h"
#include "QNDDSTypePlugin.h"
#include "QNSequence.h"
#include "TypeCodeKind.h"

/* The value is the index into sendCount and recvCount, in the live record and in the published
   one. Renumbering a kind therefore moves its count to a slot that a subscriber built with the old
   values reads as something else. */
typedef enum DDS_RTPS_MESSAGE_KIND {
    RTPS_MSG_ACKNACK = 0,
    RTPS_MSG_NACK = 1,
    RTPS_MSG_GAP = 2,
    RTPS_MSG_INFO_TS = 3,
    RTPS_MSG_HEARTBEAT = 4,
    RTPS_MSG_INFO_SRC = 5,
    RTPS_MSG_INFO_REPLY_IP4 = 6,
    RTPS_MSG_INFO_DST = 7,
    RTPS_MSG_INFO_REPLY = 8,
    RTPS_MSG_NACK_FRAG = 9,
    RTPS_MSG_HEARTBEAT_FRAG = 10,
    RTPS_MSG_DATA = 11,
    RTPS_MSG_RESEND_DATA = 12,
    RTPS_MSG_DATA_FRAG = 13,
    RTPS_MSG_RESEND_DATA_FRAG = 14,
    RTPS_MSG_ACKNACK_BATCH = 15,
    RTPS_MSG_DATA_BATCH = 16,
    RTPS_MSG_RESEND_DATA_BATCH = 17,
    RTPS_MSG_HEARTBEAT_BATCH = 18,
    RTPS_MSG_UNKNOWN_SUBMSGKIND = 19,
    RTPS_MSG_UNKNOWN_WRITER_DATA = 20,
    RTPS_MSG_DUPLICATE_DATA = 21,
    RTPS_MSG_MAX_SAMPLES_LIMITS_DATA = 22,
    RTPS_MSG_MAX_INSTANCES_LIMITS_DATA = 23,
    RTPS_MSG_MAX_SAMPLES_PER_INSTANCE_LIMITS_DATA = 24,
    RTPS_MSG_FILTERED_DATA = 25,
    RTPS_MSG_EARLY_TS_DATA = 26,
    RTPS_DELIVERED_DATA = 27,
    RTPS_MSG_NO_OWNERSHIP_DATA = 28,
    RTPS_MSG_INVALID = 29
} DDS_RTPS_MESSAGE_KIND;

/* One more than RTPS_MSG_INVALID (29), so each enumerator has a slot, the invalid one included. A
   kind added after it needs this raised too, or the range checks below drop it silently. Raising
   it also lengthens both arrays of the published sample. */
#define QN_MSG_STATISTICS_KINDS 30

/* The live record. It holds no lock and no pointer, so its counters rely on the atomic helpers
   below for access from another thread. */
typedef struct QNMsgStatisticsInfo {
    GUID_t guid; /* the owner's GUID */
    QN_UINT64 sendCount[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 recvCount[QN_MSG_STATISTICS_KINDS];
    /* sampleCount and sampleSize are separate totals with no common atomic step, so an average
       computed from a running record can be slightly off. */
    QN_UINT64 sampleCount;
    QN_UINT64 sampleSize;
} QNMsgStatisticsInfo;

/* One counter, incremented or read atomically (relaxed). */
static inline void QNMsgStatisticsInfoAdd(QN_UINT64* counter, QN_UINT64 amount)
{
    /* Relaxed order makes this one addition indivisible but orders no other memory: seeing the new
       count does not tell a reader that related data is visible yet. The old value is dropped. */
    __atomic_fetch_add(counter, amount, __ATOMIC_RELAXED);
}
static inline QN_UINT64 QNMsgStatisticsInfoRead(const QN_UINT64* counter)
{
    /* On a 32-bit target a plain 64-bit read may be split in two. With the counter going from
       0xFFFFFFFF to 0x100000000, such a read could yield 0 or 0x1FFFFFFFF. */
    return __atomic_load_n(counter, __ATOMIC_RELAXED);
}
static inline void QNMsgStatisticsInfoCountSend(QNMsgStatisticsInfo* info, DDS_RTPS_MESSAGE_KIND kind)
{
    /* The cast turns a negative kind into a huge number, so one comparison covers both ends of the
       range. Kind 30 is ignored without an error, while RTPS_MSG_INVALID (29) is still counted, in
       the last slot. */
    if ((unsigned)kind < QN_MSG_STATISTICS_KINDS) {
        QNMsgStatisticsInfoAdd(&info->sendCount[kind], 1);
    }
}
static inline void QNMsgStatisticsInfoCountRecv(QNMsgStatisticsInfo* info, DDS_RTPS_MESSAGE_KIND kind)
{
    /* The same bound as for sending keeps an unexpected kind from writing past recvCount into
       sampleCount. */
    if ((unsigned)kind < QN_MSG_STATISTICS_KINDS) {
        QNMsgStatisticsInfoAdd(&info->recvCount[kind], 1);
    }
}
static inline void QNMsgStatisticsInfoCountSamples(QNMsgStatisticsInfo* info, QN_UINT64 samples, QN_UINT64 bytes)
{
    /* The bytes argument is the total for the call and is not multiplied here: three samples of
       100 bytes are passed as 3 and 300. A reader running between the two additions sees the new
       count with the old size. */
    QNMsgStatisticsInfoAdd(&info->sampleCount, samples);
    QNMsgStatisticsInfoAdd(&info->sampleSize, bytes);
}

/* ---- the sample types ---- */

/* Counters of one writer or reader, as published. */
typedef struct DDSEntityMsgStatisticsInfo {
    /* The GUID as 16 plain octets, where the live record has a GUID_t; octets have no byte order
       to convert in CDR. */
    QN_UINT8 guid[16];
    QN_UINT64 sendCount[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 recvCount[QN_MSG_STATISTICS_KINDS];
    QN_UINT64 sampleCount;
    QN_UINT64 sampleSize;
} DDSEntityMsgStatisticsInfo;

/* The sequence type has to be declared before DDSMsgStatisticsInfo, which embeds it by value. */
QNDDS_SEQUENCE_DECLARE_C(DDSEntityMsgStatisticsInfoSeq, DDSEntityMsgStatisticsInfo)

typedef struct DDSMsgStatisticsInfo {
    /* One published sample can report several writers and readers, each element naming its own by
       guid. */
    DDSEntityMsgStatisticsInfoSeq statisticsInfos;
} DDSMsgStatisticsInfo;

#define DDSMsgStatisticsInfo_TYPENAME "DDSMsgStatisticsInfo"

/* Declared at file scope because DDSMsgStatisticsInfoTypeSupport.h, which includes this header,
   names the struct in its prototypes. Without this, C would treat it as a new type local to each
   prototype. */
struct DomainParticipantImpl;

QNDDS_BEGIN_C
/* A consistent copy of every counter of a live record into a sample. */
QNDDS_API void QNMsgStatisticsInfoCopy(DDSEntityMsgStatisticsInfo* dst, const QNMsgStatisticsInfo* src);

QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoInitializeEx(DDSEntityMsgStatisticsInfo* self, QNMemPool* pool,
                                                             DDS_Boolean allocateMemory);
QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoInitialize(DDSEntityMsgStatisticsInfo* self);
QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoFinalizeEx(DDSEntityMsgStatisticsInfo* self, QNMemPool* pool,
                                                           DDS_Boolean deletePointers);
QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoFinalize(DDSEntityMsgStatisticsInfo* self);
QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoCopyEx(DDSEntityMsgStatisticsInfo* dst,
                                                       const DDSEntityMsgStatisticsInfo* src, QNMemPool* pool);
QNDDS_API DDS_Boolean DDSEntityMsgStatisticsInfoCopy(DDSEntityMsgStatisticsInfo* dst,
                                                     const DDSEntityMsgStatisticsInfo* src);
QNDDS_API DDSEntityMsgStatisticsInfo* DDSEntityMsgStatisticsInfoCreateSample(QNMemPool* pool,
                                                                             DDS_Boolean allocateMemory);
QNDDS_API void DDSEntityMsgStatisticsInfoDestroySample(QNMemPool* pool, DDSEntityMsgStatisticsInfo* sample);
QNDDS_API void DDSEntityMsgStatisticsInfoPrintData(const DDSEntityMsgStatisticsInfo* sample);
QNDDS_API TypeCodeHeader* DDSEntityMsgStatisticsInfoGetInnerTypeCode(void);
QNDDS_API DDS_Long DDSEntityMsgStatisticsInfoSerialize(const DDSEntityMsgStatisticsInfo* sample, CDRSerializer* cdr);
QNDDS_API DDS_Long DDSEntityMsgStatisticsInfoDeserialize(DDSEntityMsgStatisticsInfo* sample, CDRDeserializer* cdr,
                                                         QNMemPool* pool);
/* Classic CDR aligns 8-byte integers to 8, so the size depends on the starting offset. From 0 the
   guid ends at 16 and the counters follow directly; from 4 it ends at 20 and 4 padding bytes come
   first. */
QNDDS_API DDS_ULong DDSEntityMsgStatisticsInfoGetSerializedSampleSize(const DDSEntityMsgStatisticsInfo* sample,
                                                                      DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSEntityMsgStatisticsInfoGetSerializedSampleMaxSize(void);

QNDDS_API DDS_Boolean DDSMsgStatisticsInfoInitializeEx(DDSMsgStatisticsInfo* self, QNMemPool* pool,
                                                       DDS_Boolean allocateMemory);
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoInitialize(DDSMsgStatisticsInfo* self);
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoFinalizeEx(DDSMsgStatisticsInfo* self, QNMemPool* pool,
                                                     DDS_Boolean deletePointers);
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoFinalize(DDSMsgStatisticsInfo* self);
/* This form, with a pool, is the copy function that the type plug-in is built with. */
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoCopySample(DDSMsgStatisticsInfo* dst, const DDSMsgStatisticsInfo* src,
                                                     QNMemPool* pool);
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoCopy(DDSMsgStatisticsInfo* dst, const DDSMsgStatisticsInfo* src);
QNDDS_API DDSMsgStatisticsInfo* DDSMsgStatisticsInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory);
QNDDS_API void DDSMsgStatisticsInfoDestroySample(QNMemPool* pool, DDSMsgStatisticsInfo* sample);
QNDDS_API void DDSMsgStatisticsInfoPrintData(const DDSMsgStatisticsInfo* sample);
QNDDS_API TypeCodeHeader* DDSMsgStatisticsInfoGetInnerTypeCode(void);
QNDDS_API DDS_Long DDSMsgStatisticsInfoSerialize(const DDSMsgStatisticsInfo* sample, CDRSerializer* cdr);
QNDDS_API DDS_Long DDSMsgStatisticsInfoDeserialize(DDSMsgStatisticsInfo* sample, CDRDeserializer* cdr,
                                                   QNMemPool* pool);
QNDDS_API DDS_ULong DDSMsgStatisticsInfoGetSerializedSampleSize(const DDSMsgStatisticsInfo* sample,
                                                                DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSMsgStatisticsInfoGetSerializedSampleMaxSize(void);
QNDDS_API DDS_Long DDSMsgStatisticsInfoSerializeKey(const DDSMsgStatisticsInfo* sample, CDRSerializer* cdr);
QNDDS_API DDS_Long DDSMsgStatisticsInfoDeserializeKey(DDSMsgStatisticsInfo* sample, CDRDeserializer* cdr,
                                                      QNMemPool* pool);
QNDDS_API DDS_ULong DDSMsgStatisticsInfoGetSerializedKeySize(const DDSMsgStatisticsInfo* sample,
                                                             DDS_ULong currentAlignment);
QNDDS_API DDS_ULong DDSMsgStatisticsInfoGetSerializedKeyMaxSize(void);
QNDDS_API DDS_Long DDSMsgStatisticsInfoGetKeyHash(const DDSMsgStatisticsInfo* sample, CDRSerializer* cdr,
                                                  DDS_KeyHash_t* result);
QNDDS_API DDS_Boolean DDSMsgStatisticsInfoHasKey(void);
QNDDS_END_C

#endif /* QNDDS_DDSMSGSTATISTICSINFO_H */
