/*
 * Sizes, writes, reads and dumps one DATA_FRAG submessage: a fixed part moved as a single block of
 * memory, then the inline QoS list when the Q flag is set. A sender sets the payload size before
 * serializing, because the length field goes out as it stands in the record. Byte order follows
 * the flags octet: writing swaps a copy, reading swaps the caller's record. The fragment bytes are
 * not handled here; after a read the block is positioned at them.
 */
#include "DataFrag.h"

#include <stddef.h>

#include "Data.h"
#include "RtpsCodecSupport.h"

// Serializing and deserializing copy this many bytes straight from and into the struct, so a field
// added or padded ahead of m_dataInfo has to stop the build.
static_assert(offsetof(DataFrag, m_dataInfo) == DATAFRAG_HEADER_MINSIZE, "fixed part of DATA_FRAG is its wire form");

// Flags and entity ids are octets and stay as they are. Swapping twice restores the value, so the
// same routine serves sending and receiving.
static void swapFixed(DataFrag* f)
{
    SwapField16(&f->m_header.m_submessageLength);
    SwapField16(&f->m_octetsToInlineQos);
    SwapSequenceNumber(&f->m_writerSN);
    SwapField32(&f->m_startFragNum);
    SwapField16(&f->m_fragInSubMsg);
    SwapField16(&f->m_fragSize);
    SwapField32(&f->m_dataSize);
}

QN_UINT32 DataFragGetSize(const DataFrag* frag)
{
    if (frag == NULL) {
        return 0;
    }
    QN_UINT32 size = DATAFRAG_HEADER_MINSIZE;
    if ((frag->m_header.m_subMsgFlags & DATA_FLAG_INLINEQOS) != 0) {
        size += ParameterListGetSize(&frag->m_inlineQos, 2);
    }
    return size;
}

void DataFragSetPayloadSize(DataFrag* frag, QN_UINT32 payloadSize)
{
    if (frag == NULL) {
        return;
    }
    // 16-bit sums: the sender's fragment size keeps them in range.
    frag->m_octetsToInlineQos = 28;
    // 32 is the 36-byte fixed part less the 4-byte submessage header; the 28 above runs from the
    // end of its own field to the end of the fixed part. 1000 payload bytes without inline QoS
    // give 1032.
    QN_UINT16 length = 32;
    if ((frag->m_header.m_subMsgFlags & DATA_FLAG_INLINEQOS) != 0) {
        length = (QN_UINT16)(length + ParameterListGetSize(&frag->m_inlineQos, 2));
    }
    frag->m_header.m_submessageLength = (QN_UINT16)(length + payloadSize);
}

QN_INT32 DataFragSerialize(const DataFrag* frag, MessageBlock* dst)
{
    if (frag == NULL) {
        return -1;
    }
    const QN_UINT8 flags = frag->m_header.m_subMsgFlags;
    const bool withQos = (flags & DATA_FLAG_INLINEQOS) != 0;
    DataFrag copy;
    const DataFrag* fixed = frag;
    // The caller's record is const and stays in host order; only the fixed bytes of the copy are
    // filled, so the QoS list is still taken from frag.
    if (SubmessageNeedSwap(flags)) {
        memcpy(&copy, frag, DATAFRAG_HEADER_MINSIZE);
        swapFixed(&copy);
        fixed = &copy;
    }
    if (MessageBlockWriteData(dst, fixed, DATAFRAG_HEADER_MINSIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialize datafrag header failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        DataFragPrintData(frag);
        return withQos ? -2 : -1;
    }
    // The parameter list calls report success as 1, the block calls as 0.
    if (withQos && ParameterListSerialize(&frag->m_inlineQos, dst, (flags & 0x01) != 0) != 1) {
        QNDDS_LOG(QNLOG_ERROR, "serialize inline qos failed(%d, %d).", BlockWritePos(dst), BlockWriteSize(dst));
        DataFragPrintData(frag);
        return -3;
    }
    return 0;
}

QN_INT32 DataFragDeserialize(DataFrag* frag, MessageBlock* src)
{
    if (frag == NULL) {
        return -1;
    }
    if (MessageBlockReadData(src, frag, DATAFRAG_HEADER_MINSIZE) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize data header failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
        DataFragPrintData(frag);
        return -1;
    }
    const QN_UINT8 flags = frag->m_header.m_subMsgFlags;
    // The flags are a single octet, readable before any swap, and they decide whether the rest
    // needs one.
    if (SubmessageNeedSwap(flags)) {
        swapFixed(frag);
    }
    if ((flags & DATA_FLAG_INLINEQOS) != 0) {
        // A record used for an earlier message may still hold that message's parameters.
        ParameterListClearList(&frag->m_inlineQos);
        if (ParameterListDeserialize(&frag->m_inlineQos, src, (flags & 0x01) != 0) != 1) {
            QNDDS_LOG(QNLOG_ERROR, "deserialize inline qos failed(%d, %d).", BlockReadPos(src), BlockReadSize(src));
            DataFragPrintData(frag);
            return -2;
        }
    }
    return 0;
}

void DataFragPrintData(const DataFrag* frag)
{
    if (frag == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&frag->m_header);
    DataFixedPartDump(frag->m_extraFlags, frag->m_octetsToInlineQos, &frag->m_readerId, &frag->m_writerId,
                      &frag->m_writerSN);
    RTPS_DUMP_LINE("m_startFragNum(%08x)\n", frag->m_startFragNum);
    RTPS_DUMP_LINE("m_fragInSubMsg(%08x)\n", frag->m_fragInSubMsg);
    RTPS_DUMP_LINE("m_fragSize(%08x)\n", frag->m_fragSize);
    RTPS_DUMP_LINE("m_dataSize(%08x)\n", frag->m_dataSize);
    RTPS_DUMP_LINE("m_dataInfo.m_cdrType(%02x %02x)\n", frag->m_dataInfo.m_cdrType[0], frag->m_dataInfo.m_cdrType[1]);
    RTPS_DUMP_LINE("m_dataInfo.m_option(%04x)\n", frag->m_dataInfo.m_option);
    RTPS_DUMP_LINE("m_inlineQos(%u)", frag->m_inlineQos.m_totalSize);
    ParameterListPrintData(&frag->m_inlineQos);
    RTPS_DUMP_END();
}
