/*
 * Converts the DATA submessage between its struct and its wire form. The first 24 bytes of the
 * struct match the wire, so they are copied as a block and byte-swapped only if the submessage's
 * endianness differs from the host's. A sender sets the flags and the inline QoS first, then calls
 * DataSetPayloadSize, which derives the length from them, and then DataSerialize. The receiving
 * side peeks at the flags to choose between a single combined read and a stepwise one that stays
 * within the submessage.
 */
#include "Data.h"

#include <stddef.h>

#include "RtpsCodecSupport.h"

static_assert(offsetof(Data, m_dataInfo) == DATA_HEADER_MINSIZE, "fixed part of DATA is its wire form");

namespace {

// 24 fixed bytes plus the 4 of the encapsulation header, 28 in all. The assertion above puts
// m_dataInfo right behind the fixed part, so one read can fill both.
const QN_UINT32 kFastReadSize = DATA_HEADER_MINSIZE + 4;

inline bool carriesPayload(QN_UINT8 flags)
{
    return (flags & (DATA_FLAG_DATA | DATA_FLAG_KEY)) != 0;
}

// The extra flags and the two entity ids are octet arrays and keep their order. Swapping twice
// restores the value, so the same function serves sending and receiving.
void swapFixed(Data* d)
{
    SwapField16(&d->m_header.m_submessageLength);
    SwapField16(&d->m_octetsToInlineQos);
    SwapSequenceNumber(&d->m_writerSN);
}

}  // namespace

QN_UINT32 DataFullLength(const Data* data)
{
    // Extra flags 00 01 with a length field of 0x0010 give 0x00010010, or 65552. The length field
    // must already be in host order, so DataDeserialize calls this after its swap.
    return (QN_UINT32)data->m_extraFlags[0] << 24 | (QN_UINT32)data->m_extraFlags[1] << 16 |
           data->m_header.m_submessageLength;
}

QN_UINT32 DataGetSize(const Data* data)
{
    if (data == NULL) {
        return 0;
    }
    QN_UINT32 size = DATA_HEADER_MINSIZE;
    if ((data->m_header.m_subMsgFlags & DATA_FLAG_INLINEQOS) != 0) {
        size += ParameterListGetSize(&data->m_inlineQos, 2);
    }
    return size;
}

void DataSetPayloadSize(Data* data, QN_UINT32 payloadSize)
{
    if (data == NULL) {
        return;
    }
    // Counted from the end of this field: reader id 4, writer id 4 and sequence number 8.
    data->m_octetsToInlineQos = 16;
    // What follows the 4-byte submessage header in the fixed part: extra flags 2,
    // octetsToInlineQos 2 and the 16 bytes above.
    QN_UINT16 length = 20;
    const QN_UINT8 flags = data->m_header.m_subMsgFlags;
    if ((flags & DATA_FLAG_INLINEQOS) != 0) {
        length = (QN_UINT16)(length + ParameterListGetSize(&data->m_inlineQos, 2));
    }
    // Without inline QoS a payload of 100 gives 120, 65515 gives 65535, and 65516 no longer fits
    // and gives 0. With neither the data nor the key flag set, payloadSize is ignored.
    if (carriesPayload(flags)) {
        // Length 0: the submessage runs to the end of the message.
        length = (QN_UINT32)length + payloadSize > 0xFFFF ? 0 : (QN_UINT16)(length + payloadSize);
    }
    data->m_header.m_submessageLength = length;
}

QN_INT32 DataSerialize(const Data* data, MessageBlock* dst)
{
    if (data == NULL) {
        return -1;
    }
    const QN_UINT8 flags = data->m_header.m_subMsgFlags;
    const bool withQos = (flags & DATA_FLAG_INLINEQOS) != 0;
    Data copy;
    const Data* fixed = data;
    // The swap is done on a copy because the caller's struct is const and stays in host order. The
    // 24 bytes suffice: the inline QoS is taken from the original below.
    if (SubmessageNeedSwap(flags)) {
        memcpy(&copy, data, DATA_HEADER_MINSIZE);
        swapFixed(&copy);
        fixed = &copy;
    }
    if (MessageBlockWriteData(dst, fixed, DATA_HEADER_MINSIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize data header failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        DataPrintData(data);
        return withQos ? -3 : -1;
    }
    // The parameter list functions report success as 1, the message block functions as 0. The
    // fixed part is already in dst when this fails.
    if (withQos && ParameterListSerialize(&data->m_inlineQos, dst, (flags & 0x01) != 0) != 1) {
        QNDDS_LOG(QNLOG_ERROR, "serialize inline qos failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        DataPrintData(data);
        return -4;
    }
    return 0;
}

QN_INT32 DataDeserialize(Data* data, MessageBlock* src)
{
    if (data == NULL) {
        return -1;
    }
    // A Data may be reused, so details taken from an earlier message's inline QoS are reset even
    // if this one carries none.
    ParaListInfo* info = &data->m_inlineQos.m_paraInfo;
    info->m_handle.valid = QN_FALSE;
    info->m_statusInfo = STATUSINFO_DATA;
    info->m_createTime.sec = 0;
    info->m_createTime.nanosec = 0;

    QN_UINT8 flags = 0;
    // Peeking consumes nothing, so the reads below still start at the submessage header. The flags
    // are its second byte.
    PeekChainByte(src, 1, &flags);
    const bool swap = SubmessageNeedSwap(flags);
    // The fast read takes the encapsulation header right after the fixed
    // fields: only when octetsToInlineQos says it lies there.
    QN_UINT8 octets[2] = {0, 0};
    PeekChainByte(src, 6, &octets[0]);
    PeekChainByte(src, 7, &octets[1]);
    // The field has not been swapped yet, so its bytes are compared in the sender's order: 16
    // arrives as 10 00 in little endian and as 00 10 in big endian.
    const bool standardOffset = octets[(flags & 0x01) != 0 ? 0 : 1] == DATA_STANDARD_OCTETS_TO_INLINEQOS &&
                                octets[(flags & 0x01) != 0 ? 1 : 0] == 0;
    // Inline QoS would lie between the fixed part and the encapsulation header, and swapped fields
    // would need another step, so both cases take the longer way.
    if (!swap && standardOffset && (flags & DATA_FLAG_INLINEQOS) == 0 && carriesPayload(flags)) {
        // The common case: fixed part and encapsulation header in one read.
        if (MessageBlockReadData(src, data, kFastReadSize) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "deserialize data header failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
            DataPrintData(data);
            return -1;
        }
        return 0;
    }
    if (MessageBlockReadData(src, data, DATA_HEADER_MINSIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize data header failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        DataPrintData(data);
        return -1;
    }
    if (swap) {
        swapFixed(data);
    }
    flags = data->m_header.m_subMsgFlags;
    // What follows the fixed fields is read within the submessage (length 0:
    // it runs to the message's end); octetsToInlineQos may skip fields this
    // system does not know.
    const QN_UINT32 fullLength = DataFullLength(data);
    const QN_UINT32 afterFixed = DATA_HEADER_MINSIZE - SUBMSG_HEADER_LEN;
    // An offset below 16 would make the subtractions wrap. With a length of 30, an offset of 24
    // skips 8 and passes (28 of 30 used), while 28 skips 12, needs 32 and is refused.
    if (data->m_octetsToInlineQos < DATA_STANDARD_OCTETS_TO_INLINEQOS ||
        (fullLength != 0 && fullLength < afterFixed + (data->m_octetsToInlineQos - DATA_STANDARD_OCTETS_TO_INLINEQOS))) {
        QNDDS_LOG(QNLOG_ERROR, "DATA octetsToInlineQos(%u) outside its submessage(%u).",
                  (unsigned)data->m_octetsToInlineQos, fullLength);
        return -3;
    }
    const QN_UINT32 skip = data->m_octetsToInlineQos - DATA_STANDARD_OCTETS_TO_INLINEQOS;
    // A NULL destination makes the read only advance past the unknown fields.
    if (skip > 0 && MessageBlockReadData(src, NULL, skip) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "skip %u octets to the inline qos of DATA failed.", (unsigned)skip);
        return -3;
    }
    // Continuing the example, 30 - 20 - 8 leaves a window of 2 bytes. The check above keeps this
    // from going below zero.
    ChainWindow within(src, fullLength != 0 ? fullLength - afterFixed - skip : 0xFFFFFFFFu);
    if ((flags & DATA_FLAG_INLINEQOS) != 0) {
        ParameterListClearList(&data->m_inlineQos);
        if (ParameterListDeserialize(&data->m_inlineQos, src, (flags & 0x01) != 0) != 1) {
            QNDDS_LOG(QNLOG_ERROR, "deserialize inline qos failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
            DataPrintData(data);
            return -2;
        }
    }
    // Without a payload flag there is no encapsulation header to read, and m_dataInfo keeps
    // whatever it held before.
    if (carriesPayload(flags) && SerializedDataHeaderDeserialize(&data->m_dataInfo, src) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize SerializedDataHeader of DATA failed.");
        DataPrintData(data);
        return -2;
    }
    return 0;
}

void DataPrintData(const Data* data)
{
    if (data == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&data->m_header);
    DataFixedPartDump(data->m_extraFlags, data->m_octetsToInlineQos, &data->m_readerId, &data->m_writerId,
                      &data->m_writerSN);
    RTPS_DUMP_LINE("m_dataInfo.m_cdrType(%02x %02x)\n", data->m_dataInfo.m_cdrType[0], data->m_dataInfo.m_cdrType[1]);
    RTPS_DUMP_LINE("m_dataInfo.m_option(%04x)\n", data->m_dataInfo.m_option);
    // Printed whatever the flags say, so check the inline QoS flag in the header line before
    // relying on it.
    RTPS_DUMP_LINE("m_inlineQos(%u)", data->m_inlineQos.m_totalSize);
    ParameterListPrintData(&data->m_inlineQos);
    RTPS_DUMP_END();
}
