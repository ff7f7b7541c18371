/*
 * Converts the DATA_BATCH submessage, which carries many samples under one header, between struct
 * and wire form. On the wire come a 40-byte fixed part, the optional batch inline QoS, an offset
 * field, one info per sample, and the encapsulation id with its padding; both directions walk them
 * in that order. A batch owns its array of sample infos, and batchSampleCount doubles as the
 * length of that array. It must therefore be initialised before the first DataBatchDeserialize,
 * may then be reused for further ones, and is emptied with DataBatchReleaseSampleInfos using the
 * same pool.
 */
#include "DataBatch.h"

#include <stddef.h>

#include "Data.h"
#include "RtpsCodecSupport.h"

// The count is the last field of the fixed part: 36 + 4 gives the 40 bytes that are copied in one
// block. A member added before it would shift the fields against the wire.
static_assert(offsetof(DataBatch, batchSampleCount) == 36, "fixed part of DATA_BATCH is its wire form");
static_assert(offsetof(BatchSampleInfo, timestamp) == BATCH_SAMPLEINFO_MINSIZE, "sample info fixed bytes");

namespace {

const QN_UINT32 kFixedSize = 40;

// The flags are two separate octets with the known bits in the second, so they can be tested
// before or after the info is swapped.
inline bool hasFlag(const BatchSampleInfo* info, QN_UINT8 flag)
{
    return (info->flags[1] & flag) != 0;
}

// octetsToSLEncapsulationId is absent here because it follows the variable-length inline QoS and
// is swapped on its own in both directions.
void swapFixed(DataBatch* b)
{
    SwapField16(&b->header.m_submessageLength);
    SwapField16(&b->octetsToInlineQos);
    SwapSequenceNumber(&b->batchSN);
    SwapSequenceNumber(&b->firstSampleSN);
    SwapField32(&b->offsetToLastSampleSN);
    SwapField32(&b->batchSampleCount);
}

// The time stamp and offset are swapped without looking at the flags. Their values count only when
// the matching flag is set.
void swapInfo(BatchSampleInfo* i)
{
    SwapField16(&i->octetsToInlineQos);
    SwapField32(&i->serializedDataLength);
    SwapFieldS32(&i->timestamp.sec);
    SwapField32(&i->timestamp.nanosec);
    SwapField32(&i->offsetSN);
}

// The list is passed in because an info has two: sampleInlineQos, filled on receipt, and
// serializeSampleInlineQos, written on sending. With the time stamp and offset flags set and no
// inline QoS the result is 8 + 8 + 4 = 20.
QN_UINT32 optionalSize(const BatchSampleInfo* info, const ParameterList* qos)
{
    QN_UINT32 size = BATCH_SAMPLEINFO_MINSIZE;
    if (hasFlag(info, DATABATCH_SAMPLEINFO_TS_FLAG)) {
        size += 8;
    }
    if (hasFlag(info, DATABATCH_SAMPLEINFO_OFFSETSN_FLAG)) {
        size += 4;
    }
    if (hasFlag(info, DATABATCH_SAMPLEINFO_INLINEQOS_FLAG) && qos != NULL) {
        size += ParameterListGetSize(qos, 0);
    }
    return size;
}

// Clears just the lists embedded in the infos. serializeSampleInlineQos is a pointer to a list
// held elsewhere and is not released here.
void clearInfoLists(BatchSampleInfo* infos, QN_UINT32 count)
{
    for (QN_UINT32 i = 0; i < count; ++i) {
        ParameterListClearList(&infos[i].sampleInlineQos);
    }
}

}  // namespace

void DataBatchInitial(DataBatch* batch)
{
    if (batch == NULL) {
        return;
    }
    // Sets the pointers to NULL without freeing anything, so a batch that holds an array must be
    // released first. The zero count and NULL array are the empty state that DataBatchDeserialize
    // starts from.
    memset(batch, 0, sizeof(*batch));
    batch->header.m_msgKind = DATA_BATCH;
}

QN_UINT32 DataBatchGetSize(const DataBatch* batch)
{
    if (batch == NULL) {
        return 0;
    }
    QN_UINT32 size = DATABATCH_HEADER_MINSIZE;
    if ((batch->header.m_subMsgFlags & DATA_FLAG_INLINEQOS) != 0) {
        size += ParameterListGetSize(&batch->batchInlineQos, 0);
    }
    // A NULL array counts as no infos whatever batchSampleCount says; DataBatchSerialize applies
    // the same rule.
    for (QN_UINT32 i = 0; batch->sampleInfoList != NULL && i < batch->batchSampleCount; ++i) {
        size += BatchSampleInfoGetSize(&batch->sampleInfoList[i]);
    }
    return size;
}

QN_INT32 DataBatchSerialize(const DataBatch* batch, MessageBlock* dst)
{
    if (batch == NULL) {
        return -1;
    }
    const QN_UINT8 flags = batch->header.m_subMsgFlags;
    const bool little = (flags & 0x01) != 0;
    const bool swap = SubmessageNeedSwap(flags);
    DataBatch copy;
    const DataBatch* fixed = batch;
    if (swap) {
        // Only the fixed 40 bytes of the copy are filled. The lists and the info array must be
        // taken from batch, not from copy.
        memcpy(&copy, batch, kFixedSize);
        swapFixed(&copy);
        fixed = &copy;
    }
    if (MessageBlockWriteData(dst, fixed, kFixedSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize databatch header failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        return -1;
    }
    if ((flags & DATA_FLAG_INLINEQOS) != 0 && ParameterListSerialize(&batch->batchInlineQos, dst, little) != 1) {
        QNDDS_LOG(QNLOG_ERROR, "serialize databatch inline qos failed(%d, %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -2;
    }
    // Swapped in a local variable, since batch is const and stays in host order.
    QN_UINT32 offset = swap ? SwitchEndian32(batch->octetsToSLEncapsulationId) : batch->octetsToSLEncapsulationId;
    if (MessageBlockWriteData(dst, &offset, 4) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize octetsToSLEncapsulationId failed(%d, %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -3;
    }
    // The infos are written one by one, each with a length that depends on its flags. The first
    // failure ends the call and leaves the earlier parts in dst.
    for (QN_UINT32 i = 0; batch->sampleInfoList != NULL && i < batch->batchSampleCount; ++i) {
        if (BatchSampleInfoSerialize(&batch->sampleInfoList[i], dst, little) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "serialize batchinfolist failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
            return -4;
        }
    }
    // Two octets, sent as they stand; the padding after them is handled as a 16-bit number and
    // follows the byte order of the submessage.
    if (MessageBlockWriteData(dst, batch->sampleListEncapsulationId, 2) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize sampleListEncapsulationId failed(%d, %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -5;
    }
    QN_UINT16 padding = swap ? SwitchEndian16(batch->sampleListEncapsulationIdPadding)
                             : batch->sampleListEncapsulationIdPadding;
    if (MessageBlockWriteData(dst, &padding, 2) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize sampleListEncapsulationIdPadding failed(%d, %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -6;
    }
    return 0;
}

void DataBatchReleaseSampleInfos(DataBatch* batch, QNMemPool* pool)
{
    if (batch == NULL || batch->sampleInfoList == NULL) {
        return;
    }
    // Has to run before the array is freed, as the lists live inside it, and relies on
    // batchSampleCount being the real array length: a larger value would run past the end, a
    // smaller one would skip lists.
    clearInfoLists(batch->sampleInfoList, batch->batchSampleCount);
    QNDealloc(pool, batch->sampleInfoList);
    // The NULL makes a second release harmless. The count is left as it was, so
    // DataBatchDeserialize sets it itself afterwards.
    batch->sampleInfoList = NULL;
}

QN_INT32 DataBatchDeserialize(DataBatch* batch, MessageBlock* src, QNMemPool* pool)
{
    if (batch == NULL) {
        return -1;
    }
    // The array always holds exactly heldCount infos; batchSampleCount is put
    // back to it on every failure before the array is settled.
    const QN_UINT32 heldCount = batch->batchSampleCount;
    // This block read overwrites batchSampleCount with the number from the message, which is why
    // the array's own length was saved first.
    if (MessageBlockReadData(src, batch, kFixedSize) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize databatch data failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        return -1;
    }
    const QN_UINT8 flags = batch->header.m_subMsgFlags;
    const bool little = (flags & 0x01) != 0;
    const bool swap = SubmessageNeedSwap(flags);
    if (swap) {
        swapFixed(batch);
    }
    // Taken after the swap, so it is in host order. It stays a mere claim of the sender until the
    // size check below.
    const QN_UINT32 count = batch->batchSampleCount;
    batch->batchSampleCount = heldCount;
    // Everything after the fixed part is read within the submessage (length
    // 0: it runs to the message's end).
    const QN_UINT32 length = batch->header.m_submessageLength;
    // The length does not include the 4-byte submessage header, so at least 36 is needed. Smaller
    // values would make the subtraction for the window wrap.
    if (length != 0 && length < kFixedSize - SUBMSG_HEADER_LEN) {
        QNDDS_LOG(QNLOG_ERROR, "DATA_BATCH length(%u) shorter than its fixed part.", (unsigned)length);
        return -1;
    }
    // A length of 100 leaves 64 bytes for everything that follows.
    ChainWindow within(src, length != 0 ? length - (kFixedSize - SUBMSG_HEADER_LEN) : 0xFFFFFFFFu);
    if ((flags & DATA_FLAG_INLINEQOS) != 0) {
        // Drops the parameters of a previous message, as the same batch may be used again.
        ParameterListClearList(&batch->batchInlineQos);
        if (ParameterListDeserialize(&batch->batchInlineQos, src, little) != 1) {
            QNDDS_LOG(QNLOG_ERROR, "deserialize inline qos failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
            return -2;
        }
    }
    if (MessageBlockReadData(src, &batch->octetsToSLEncapsulationId, 4) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize octetsToSLEncapsulationId failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -3;
    }
    if (swap) {
        SwapField32(&batch->octetsToSLEncapsulationId);
    }
    // A count the remaining bytes cannot hold (8 bytes per info at least) is
    // refused before anything is allocated for it.
    const QN_UINT64 bytes = (QN_UINT64)count * sizeof(BatchSampleInfo);
    // With 100 bytes left, 12 infos (96 bytes) pass and 13 (104) are refused. The 64-bit products
    // cannot wrap for a 32-bit count, and the second test keeps the size within the unsigned
    // argument of QNMalloc.
    if ((QN_UINT64)count * BATCH_SAMPLEINFO_MINSIZE > MessageBlockTotalLength(src) || bytes > 0xFFFFFFFFu) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for batchsampleinfo failed(%d).", (int)count);
        return -4;
    }
    // An array of the right length is kept, which saves an allocation when batches of equal size
    // follow each other. Otherwise the old one is released while batchSampleCount still holds its
    // length.
    if (count != heldCount || batch->sampleInfoList == NULL) {
        DataBatchReleaseSampleInfos(batch, pool);
        // No array for zero samples: a batch without samples is refused.
        batch->sampleInfoList =
            count == 0 ? NULL : static_cast<BatchSampleInfo*>(QNMalloc(pool, (unsigned)bytes));
        if (batch->sampleInfoList == NULL) {
            // With no array the count must be 0, or a later release or read would trust a length
            // that does not exist.
            batch->batchSampleCount = 0;
            QNDDS_LOG(QNLOG_ERROR, "malloc for batchsampleinfo failed(%d).", (int)count);
            return -4;
        }
        // The new memory is uninitialised, so the lists are set up for the whole array before
        // anything clears them. That also lets a release work if parsing stops halfway.
        for (QN_UINT32 i = 0; i < count; ++i) {
            ParameterListInit(&batch->sampleInfoList[i].sampleInlineQos);
            batch->sampleInfoList[i].serializeSampleInlineQos = NULL;
        }
    }
    // From here on the array really has count initialised infos. If info 3 of 10 fails to parse,
    // the batch still describes all 10 correctly and can be released or reused.
    batch->batchSampleCount = count;
    for (QN_UINT32 i = 0; i < count; ++i) {
        BatchSampleInfo* info = &batch->sampleInfoList[i];
        // Needed for a reused array: BatchSampleInfoDeserialize starts by initialising the list,
        // so parameters from the last message have to be dropped first.
        ParameterListClearList(&info->sampleInlineQos);
        if (BatchSampleInfoDeserialize(info, src, little) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "deserialize for batchsampleinfo failed(%d, %d).", BlockReadPos(src),
                      BlockReadSize(src));
            return -5;
        }
    }
    // On success the read position ends right behind the padding read below.
    if (MessageBlockReadData(src, batch->sampleListEncapsulationId, 2) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize sampleListEncapsulationId failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -6;
    }
    if (MessageBlockReadData(src, &batch->sampleListEncapsulationIdPadding, 2) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize sampleListEncapsulationIdPadding failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -7;
    }
    if (swap) {
        SwapField16(&batch->sampleListEncapsulationIdPadding);
    }
    return 0;
}

QN_UINT32 BatchSampleInfoGetSize(const BatchSampleInfo* info)
{
    // Measures with the embedded list, so it fits an info that was received.
    return info == NULL ? 0 : optionalSize(info, &info->sampleInlineQos);
}

QN_UINT32 BatchSerializeSampleInfoGetSize(const BatchSampleInfo* info)
{
    // Measures with the list that BatchSampleInfoSerialize writes, so it fits an info about to be
    // sent. A NULL list adds nothing here.
    return info == NULL ? 0 : optionalSize(info, info->serializeSampleInlineQos);
}

QN_INT32 BatchSampleInfoSerialize(const BatchSampleInfo* info, MessageBlock* dst, bool littleEndian)
{
    if (info == NULL) {
        return -1;
    }
    BatchSampleInfo copy;
    // Copies the plain fields up to the embedded list, which allows swapping them without touching
    // the caller's info or duplicating a list.
    memcpy(&copy, info, offsetof(BatchSampleInfo, sampleInlineQos));
    if (littleEndian != QNHostIsLittleEndian()) {
        swapInfo(&copy);
    }
    // Fixed bytes, then the optional time stamp and offset, back to back.
    QN_UINT8 raw[BATCH_SAMPLEINFO_MINSIZE + 12];
    // Used grows with each optional field, so an absent one leaves no gap. With only the offset
    // flag the offset lands at byte 8 and 12 bytes are written; with both flags it lands at 16 and
    // 20 are written.
    QN_UINT32 used = BATCH_SAMPLEINFO_MINSIZE;
    memcpy(raw, &copy, BATCH_SAMPLEINFO_MINSIZE);
    if (hasFlag(info, DATABATCH_SAMPLEINFO_TS_FLAG)) {
        memcpy(raw + used, &copy.timestamp, 8);
        used += 8;
    }
    if (hasFlag(info, DATABATCH_SAMPLEINFO_OFFSETSN_FLAG)) {
        memcpy(raw + used, &copy.offsetSN, 4);
        used += 4;
    }
    if (MessageBlockWriteData(dst, raw, used) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize BatchSampleInfo header failed(%d, %d).", BlockWritePos(dst),
                  BlockWriteSize(dst));
        return -1;
    }
    // A set flag without a list is an error, because the receiver would take the bytes that follow
    // for a parameter list.
    if (hasFlag(info, DATABATCH_SAMPLEINFO_INLINEQOS_FLAG) &&
        (info->serializeSampleInlineQos == NULL ||
         ParameterListSerialize(info->serializeSampleInlineQos, dst, littleEndian) != 1)) {
        QNDDS_LOG(QNLOG_ERROR, "serialize inline qos failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        return -2;
    }
    return 0;
}

QN_INT32 BatchSampleInfoDeserialize(BatchSampleInfo* info, MessageBlock* src, bool littleEndian)
{
    if (info == NULL) {
        return -1;
    }
    // Expects an initialised or already cleared list, as the caller provides; the list is then
    // empty even if the info carries no inline QoS.
    ParameterListInit(&info->sampleInlineQos);
    if (MessageBlockReadData(src, info, BATCH_SAMPLEINFO_MINSIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize BatchSampleInfo header failed(%d, %d).", BlockReadPos(src),
                  BlockReadSize(src));
        return -1;
    }
    // The optional fields are read straight into their members, in the order in which they are
    // sent. An absent one is not filled from the message, so its flag must be checked before use.
    if (hasFlag(info, DATABATCH_SAMPLEINFO_TS_FLAG) && MessageBlockReadData(src, &info->timestamp, 8) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize timestamp failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        return -2;
    }
    if (hasFlag(info, DATABATCH_SAMPLEINFO_OFFSETSN_FLAG) && MessageBlockReadData(src, &info->offsetSN, 4) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize offsetSn failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        return -3;
    }
    // The list is given the byte order and converts its own contents; the swap below covers just
    // the plain fields.
    if (hasFlag(info, DATABATCH_SAMPLEINFO_INLINEQOS_FLAG) &&
        ParameterListDeserialize(&info->sampleInlineQos, src, littleEndian) != 1) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize inlineqos failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        return -4;
    }
    // Done last, once the whole info has been read. An early error return therefore leaves the
    // fields in the sender's order.
    if (littleEndian != QNHostIsLittleEndian()) {
        swapInfo(info);
    }
    return 0;
}

void DataBatchPrintData(const DataBatch* batch)
{
    if (batch == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&batch->header);
    RTPS_DUMP_LINE("m_extraFlags(0x%02x%02x)\n", batch->extraFlags[0], batch->extraFlags[1]);
    RTPS_DUMP_LINE("m_octetsToInlineQos(%d)\n", batch->octetsToInlineQos);
    EntityIdsDump(&batch->readerId, &batch->writerId);
    RTPS_DUMP_LINE("m_batchSN(%08x %08x)\n", (QN_UINT32)batch->batchSN.high, batch->batchSN.low);
    RTPS_DUMP_LINE("m_firstSampleSN(%08x %08x)\n", (QN_UINT32)batch->firstSampleSN.high, batch->firstSampleSN.low);
    RTPS_DUMP_LINE("m_offsetToLastSampleSN(%08x)\n", batch->offsetToLastSampleSN);
    RTPS_DUMP_LINE("m_batchSampleCount(%08x)\n", batch->batchSampleCount);
    RTPS_DUMP_LINE("m_octetsToSLEncapsulationId(%08x)\n", batch->octetsToSLEncapsulationId);
    RTPS_DUMP_LINE("m_dataInfo.m_sampleListEncapsulationId(%02x %02x)\n", batch->sampleListEncapsulationId[0],
                   batch->sampleListEncapsulationId[1]);
    RTPS_DUMP_LINE("m_sampleListEncapsulationIdPadding(%08x)\n", batch->sampleListEncapsulationIdPadding);
    RTPS_DUMP_LINE("m_inlineQos(%u)\n", batch->batchInlineQos.m_totalSize);
    ParameterListPrintData(&batch->batchInlineQos);
    // The loop trusts batchSampleCount as the array length, the same rule as for releasing.
    for (QN_UINT32 i = 0; batch->sampleInfoList != NULL && i < batch->batchSampleCount; ++i) {
        const BatchSampleInfo* s = &batch->sampleInfoList[i];
        RTPS_DUMP_LINE("\nsample[%u].m_flags(0x%02x%02x)\n", i, s->flags[0], s->flags[1]);
        RTPS_DUMP_LINE("sample[%u].m_octetsToInlineQos(%08x)\n", i, s->octetsToInlineQos);
        RTPS_DUMP_LINE("sample[%u].m_serializedDataLength(%08x)\n", i, s->serializedDataLength);
        RTPS_DUMP_LINE("sample[%u].m_timestamp(%08x %08x)\n", i, (QN_UINT32)s->timestamp.sec, s->timestamp.nanosec);
        RTPS_DUMP_LINE("sample[%u].m_offsetSN(%08x)\n", i, s->offsetSN);
        RTPS_DUMP_LINE("sample[%u].m_inlineQos(%u)\n", i, s->sampleInlineQos.m_totalSize);
        ParameterListPrintData(&s->sampleInlineQos);
        // This list exists only on an info prepared for sending. It is printed under the same
        // label as the embedded one, so such an info shows two inline QoS entries.
        if (s->serializeSampleInlineQos != NULL) {
            RTPS_DUMP_LINE("\nsample[%u].m_inlineQos(%u)\n", i, s->serializeSampleInlineQos->m_totalSize);
            ParameterListPrintData(s->serializeSampleInlineQos);
        }
    }
    RTPS_DUMP_END();
}
