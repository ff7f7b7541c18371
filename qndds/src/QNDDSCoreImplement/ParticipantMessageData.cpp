/*
 * Supplies the operations for creating, copying, writing, reading and keying participant messages,
 * which carry a 12-byte participant prefix, a 4-byte kind and a counted run of extra bytes.
 * Samples are created and destroyed through the process-wide pool, and the pool argument is
 * ignored. Serialize and deserialize must keep the same field order, as nothing in the data names
 * the fields.
 */
#include "ParticipantMessageData.h"

#include <string.h>

#include "QNSeqTypeDefine.h"
#include "QNSequenceImpl.h"

QNDDS_SEQUENCE_DEFINE_ASSIGNED(ParticipantMessageDataSeq, ParticipantMessageData)
QNDDS_SEQUENCE_ASSIGN_DEFINE(ParticipantMessageDataSeq)

const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_UNKNOWN[4] = {0, 0, 0, 0};
const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE[4] = {0, 0, 0, 1};
const QN_UINT8 PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE[4] = {0, 0, 0, 2};

ParticipantMessageData* ParticipantMessageDataCreateSample(QNMemPool*, bool, const void*)
{
    ParticipantMessageData* s = (ParticipantMessageData*)QNMalloc(NULL, sizeof(ParticipantMessageData));
    if (!s) return NULL;
    // Zeroing also gives the sample the unknown kind.
    memset((void*)s, 0, sizeof *s);
    DDS_CharSeq_initialize(&s->m_extraData);
    return s;
}

void ParticipantMessageDataDestroySample(QNMemPool*, ParticipantMessageData* sample, const void*)
{
    if (!sample) return;
    DDS_CharSeq_finalize(&sample->m_extraData);
    // The null pool must match the one used on creation.
    QNDealloc(NULL, sample);
}

bool ParticipantMessageDataCopySample(ParticipantMessageData* dst, const ParticipantMessageData* src, QNMemPool*, const void*)
{
    if (!dst || !src) return false;
    dst->m_participantGuidPrefix = src->m_participantGuidPrefix;
    memcpy(dst->m_kind, src->m_kind, 4);
    // Prefix and kind are copied first, so on failure dst has the new ones without the new extra
    // data.
    return DDS_CharSeq_copy(&dst->m_extraData, &src->m_extraData) != NULL;
}

QN_UINT32 ParticipantMessageDataGetSerializedSampleMaxSize(const void*)
{
    // 12 bytes of prefix, 4 of kind and 4 for the count of the extra data.
    return 20;
}

QN_UINT32 ParticipantMessageDataGetSerializedSampleSize(const ParticipantMessageData*, QN_UINT32, const void*)
{
    return 20;
}

QN_INT32 ParticipantMessageDataSerialize(const ParticipantMessageData* sample, MessageBlock* dst, bool, const void*)
{
    if (!sample || !dst) return -1;
    // Prefix and kind go out as raw bytes, so the byte order flag does not affect them.
    if (MessageBlockWriteData(dst, &sample->m_participantGuidPrefix, 12) != 0 ||
        MessageBlockWriteData(dst, sample->m_kind, 4) != 0)
        return -1;
    return QNINT8SeqSerialize(&sample->m_extraData, dst, true) ? 0 : -1;
}

QN_INT32 ParticipantMessageDataDeserialize(ParticipantMessageData* sample, MessageBlock* src, bool, const void*)
{
    if (!sample || !src) return -1;
    if (MessageBlockReadData(src, &sample->m_participantGuidPrefix, 12) != 0 ||
        MessageBlockReadData(src, sample->m_kind, 4) != 0)
        return -1;
    /* the count is checked against the bytes there before the sequence grows */
    QN_UINT8 c[4];
    if (MessageBlockReadData(src, c, 4) != 0) return -1;
    // The count is read as little-endian regardless of the flag: bytes 05 00 00 00 mean 5.
    QN_UINT32 count = (QN_UINT32)c[0] | ((QN_UINT32)c[1] << 8) | ((QN_UINT32)c[2] << 16) | ((QN_UINT32)c[3] << 24);
    // A count of 1000 with 8 bytes left is refused here, before any memory is requested for it.
    // Prefix and kind have been overwritten by then.
    if (count > MessageBlockTotalLength(src)) return -1;
    if (!DDS_CharSeq_ensure_length(&sample->m_extraData, count, count)) return -1;
    if (count && MessageBlockReadData(src, DDS_CharSeq_get_contiguous_buffer(&sample->m_extraData), count) != 0)
        return -1;
    return 0;
}

QN_UINT32 ParticipantMessageDataGetSerializedKeyMaxSize(const void*)
{
    return 12;
}

QN_UINT32 ParticipantMessageDataGetSerializedKeySize(const ParticipantMessageData*, const void*)
{
    return 12;
}

QN_INT32 ParticipantMessageDataSerializeKey(const ParticipantMessageData*, MessageBlock*, bool, const void*)
{
    return 0;
}

QN_INT32 ParticipantMessageDataDeserializeKey(ParticipantMessageData*, MessageBlock*, bool, const void*)
{
    return 0;
}

QN_INT32 ParticipantMessageDataGetKeyHash(const ParticipantMessageData* sample, void*, DDS_InstanceHandle_t* handle,
                                          const void*)
{
    if (!handle) return -1;
    if (!sample) {
        *handle = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    // The prefix and the unknown entity id fill the 16 bytes. The kind is left out, so automatic
    // and manual updates of one participant share a handle.
    memcpy(handle->value, &sample->m_participantGuidPrefix, 12);
    memcpy(handle->value + 12, &ENTITYID_UNKNOWN, 4);
    handle->valid = 1;
    return 0;
}

bool ParticipantMessageDataHasKey(const void*)
{
    return true;
}

void* ParticipantMessageDataGetInnerTypeCode(const void*)
{
    return NULL;
}
