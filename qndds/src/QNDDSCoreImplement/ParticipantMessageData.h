/*
 * Declares the record with which a participant asserts its liveliness, a sequence type for such
 * records, and the C functions that create, copy, measure, serialize and key them. Samples travel
 * through a MessageBlock: the serialize calls write into one and the deserialize calls read from
 * one, while the size calls tell how much room is needed. Create, destroy and copy also take a
 * memory pool. Each function ends with an opaque typeSupport argument, so the set has the shape a
 * generic type plugin can call.
 */
#ifndef QNDDS_PARTICIPANTMESSAGEDATA_H
#define QNDDS_PARTICIPANTMESSAGEDATA_H
/* The participant-message sample (DATA(m)): liveliness assertions of one
 * participant. Fixed body: prefix, kind, little-endian extra-data count and
 * octets; the stream's byte order is not used. */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"
#include "QNMemPool.h"
#include "QNPrimitiveSeq.h"

/* The prefix and the kind take 12 + 4 = 16 bytes, as many as an instance handle's value holds.
   With 5 extra octets the body described above comes to 12 + 4 + 4 + 5 = 25 bytes. */
typedef struct ParticipantMessageData {
    GuidPrefix_t m_participantGuidPrefix;
    /* Four single octets rather than an integer, so host byte order has no effect on it; a
       comparison has to cover all four. */
    QN_UINT8 m_kind[4];
    /* The one part of variable length. Its octets lie outside the record, so a byte-wise copy of
       the record still refers to the same storage. */
    DDS_CharSeq m_extraData;
} ParticipantMessageData;

/* Assigned elements: set and append assign, so the copy's extra data is its
 * own; the other operations copy bytes. Ordinary C++ linkage. */
QNDDS_SEQUENCE_PLAIN_RECORD(ParticipantMessageDataSeq, ParticipantMessageData)
QNDDS_SEQUENCE_OPS(ParticipantMessageDataSeq, ParticipantMessageData)

QNDDS_BEGIN_C

QNDDS_API extern const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_UNKNOWN[4];
QNDDS_API extern const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE[4];
QNDDS_API extern const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE[4];

QNDDS_API ParticipantMessageData* ParticipantMessageDataCreateSample(QNMemPool* pool, bool allocate, const void* typeSupport);
QNDDS_API void ParticipantMessageDataDestroySample(QNMemPool* pool, ParticipantMessageData* sample, const void* typeSupport);
QNDDS_API bool ParticipantMessageDataCopySample(ParticipantMessageData* dst, const ParticipantMessageData* src,
                                                QNMemPool* pool, const void* typeSupport);
QNDDS_API QN_UINT32 ParticipantMessageDataGetSerializedSampleMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 ParticipantMessageDataGetSerializedSampleSize(const ParticipantMessageData* sample,
                                                                  QN_UINT32 currentAlignment, const void* typeSupport);
QNDDS_API QN_INT32 ParticipantMessageDataSerialize(const ParticipantMessageData* sample, MessageBlock* dst,
                                                   bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 ParticipantMessageDataDeserialize(ParticipantMessageData* sample, MessageBlock* src,
                                                     bool littleEndian, const void* typeSupport);
QNDDS_API QN_UINT32 ParticipantMessageDataGetSerializedKeyMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 ParticipantMessageDataGetSerializedKeySize(const ParticipantMessageData* sample, const void* typeSupport);
QNDDS_API QN_INT32 ParticipantMessageDataSerializeKey(const ParticipantMessageData* sample, MessageBlock* dst,
                                                      bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 ParticipantMessageDataDeserializeKey(ParticipantMessageData* sample, MessageBlock* src,
                                                        bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 ParticipantMessageDataGetKeyHash(const ParticipantMessageData* sample, void* cdr,
                                                    DDS_InstanceHandle_t* handle, const void* typeSupport);
QNDDS_API bool ParticipantMessageDataHasKey(const void* typeSupport);
QNDDS_API void* ParticipantMessageDataGetInnerTypeCode(const void* typeSupport);

QNDDS_END_C

#endif /* QNDDS_PARTICIPANTMESSAGEDATA_H */
