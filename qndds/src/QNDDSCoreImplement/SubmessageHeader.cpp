/*
 * Decodes a submessage header from a chain of message blocks without consuming it, and prints
 * header fields for the log. The decoder gathers four bytes into a local array first, then fills
 * the caller's struct, letting the flags byte decide whether the length is swapped. The dump
 * functions only read their arguments, and the one for the fixed part of a data submessage prints
 * the ids through EntityIdsDump.
 */
#include "SubmessageHeader.h"

#include <string.h>

#include "RtpsCodecSupport.h"

static_assert(sizeof(SubmessageHeader) == SUBMSG_HEADER_LEN, "submessage header is its wire form");

bool SubmessageHeaderGetFromBuffer(SubmessageHeader* self, MessageBlock* src)
{
    if (self == NULL || src == NULL) {
        return false;
    }
    // The read position of a chain lies in the first block with unread bytes.
    MessageBlock* cur = src;
    while (cur != NULL && cur->m_rdPtr >= cur->m_wrPtr && cur->m_cont != NULL) {
        cur = cur->m_cont;
    }
    QN_UINT8 raw[SUBMSG_HEADER_LEN];
    if (cur != NULL && cur->m_wrPtr - cur->m_rdPtr >= SUBMSG_HEADER_LEN) {
        memcpy(raw, cur->m_base + cur->m_rdPtr, SUBMSG_HEADER_LEN);
    } else {
        // Settled before gathering, so the loop below can count on finding four bytes. With 3 and
        // 5 unread bytes in two blocks it takes 3 from the first and 1 from the second.
        QN_UINT32 unread = MessageBlockTotalLength(src);
        if (unread < SUBMSG_HEADER_LEN) {
            QNDDS_LOG(QNLOG_ERROR, "not enough length(%u) to read submessage header.", unread);
            return false;
        }
        QN_UINT32 got = 0;
        for (; cur != NULL && got < SUBMSG_HEADER_LEN; cur = cur->m_cont) {
            QN_UINT32 n = cur->m_wrPtr - cur->m_rdPtr;
            if (n > SUBMSG_HEADER_LEN - got) {
                n = SUBMSG_HEADER_LEN - got;
            }
            memcpy(raw + got, cur->m_base + cur->m_rdPtr, n);
            got += n;
        }
    }
    self->m_msgKind = raw[0];
    self->m_subMsgFlags = raw[1];
    memcpy(&self->m_submessageLength, raw + 2, 2);
    // The flags are a single byte, readable in either byte order, so they can tell how the two
    // length bytes are ordered.
    if (SubmessageNeedSwap(self->m_subMsgFlags)) {
        SwapField16(&self->m_submessageLength);
    }
    return true;
}

void SubmessageHeaderDump(const SubmessageHeader* header)
{
    RTPS_DUMP_LINE("m_header.m_msgKind(%d)\n", header->m_msgKind);
    RTPS_DUMP_LINE("m_header.m_subMsgFlags(0x%02x)\n", header->m_subMsgFlags);
    RTPS_DUMP_LINE("m_header.m_submessageLength(0x%04x)\n", header->m_submessageLength);
}

void EntityIdsDump(const EntityId_t* readerId, const EntityId_t* writerId)
{
    RTPS_DUMP_LINE("m_readerId(%08x)\n", EntityIdToUINT32(readerId));
    RTPS_DUMP_LINE("m_writerId(%08x)\n", EntityIdToUINT32(writerId));
}

void DataFixedPartDump(const QN_UINT8 extraFlags[2], QN_UINT16 octetsToInlineQos, const EntityId_t* readerId,
                       const EntityId_t* writerId, const DDS_SequenceNumber_t* writerSN)
{
    RTPS_DUMP_LINE("m_extraFlags(0x%02x%02x)\n", extraFlags[0], extraFlags[1]);
    RTPS_DUMP_LINE("m_octetsToInlineQos(%d)\n", octetsToInlineQos);
    EntityIdsDump(readerId, writerId);
    RTPS_DUMP_LINE("m_writerSN(%08x %08x)\n", (QN_UINT32)writerSN->high, writerSN->low);
}
