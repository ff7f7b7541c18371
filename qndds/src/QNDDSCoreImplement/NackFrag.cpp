/*
 * Builds, sizes, writes, reads and prints the NACK_FRAG submessage. The wire form is a fixed head
 * copied as raw bytes, then the variable fragment set, then the count; writing and reading must
 * keep that order. The E bit in the flags decides the byte order of all three.
 */
#include "NackFrag.h"

#include "RtpsCodecSupport.h"

namespace {

// Header 4, reader id 4, writer id 4 and sequence number 8; these must stay the first members,
// without padding.
const QN_UINT32 kHeadSize = 20;

inline bool littleOf(const NackFrag* n)
{
    return (n->m_header.m_subMsgFlags & 0x01) != 0;
}

}  // namespace

void NackFragInitial(NackFrag* nackFrag, QN_INT32 endian)
{
    if (nackFrag == NULL) {
        return;
    }
    nackFrag->m_header.m_msgKind = NACK_FRAG;
    // The length after the header with an empty set: ids 8, sequence number 8, set base and bit
    // count 8, count 4.
    nackFrag->m_header.m_submessageLength = 28;
    nackFrag->m_header.m_subMsgFlags = endian != 0 ? 0x01 : 0x00;
    nackFrag->m_readerId = ENTITYID_UNKNOWN;
    nackFrag->m_writerId = ENTITYID_UNKNOWN;
    nackFrag->m_fragNumState.m_numBits = 0;
    nackFrag->m_count = 0;
}

// m_base has to be set first, since bits are counted from it.
QN_INT32 NackFragInsert(NackFrag* nackFrag, QN_UINT32 fragmentNumber)
{
    if (nackFrag == NULL || fragmentNumber < nackFrag->m_fragNumState.m_base) {
        return -1;
    }
    const QN_UINT32 i = fragmentNumber - nackFrag->m_fragNumState.m_base;
    if (i >= FRAGMENTNUMBERSET_MAX_BITS) {
        return -1;
    }
    // Bits run from the most significant end: base 10 and fragment 43 give i = 33, so word 1 gets
    // mask 1 << 30 and m_numBits becomes at least 34. Repeating a fragment changes nothing.
    nackFrag->m_fragNumState.m_bitMap[i / 32] |= 1u << (31 - i % 32);
    if (nackFrag->m_fragNumState.m_numBits < i + 1) {
        nackFrag->m_fragNumState.m_numBits = i + 1;
    }
    return 0;
}

QN_UINT32 NackFragGetSize(const NackFrag* nackFrag)
{
    // This 20 is not kHeadSize: it is ids 8, sequence number 8 and count 4.
    return nackFrag == NULL ? 0 : SUBMSG_HEADER_LEN + FragmentNumberSetGetSize(&nackFrag->m_fragNumState) + 20;
}

QN_INT32 NackFragSerialize(const NackFrag* nackFrag, MessageBlock* dst)
{
    if (nackFrag == NULL) {
        return 0;
    }
    NackFrag head;
    // Swapping happens in copies, so the caller's object keeps host order. The entity ids are byte
    // arrays and are not swapped.
    memcpy(&head, nackFrag, kHeadSize);
    QN_UINT32 count = nackFrag->m_count;
    if (SubmessageNeedSwap(nackFrag->m_header.m_subMsgFlags)) {
        SwapField16(&head.m_header.m_submessageLength);
        SwapSequenceNumber(&head.m_writerSN);
        SwapField32(&count);
    }
    if (MessageBlockWriteData(dst, &head, kHeadSize) != 0 ||
        FragmentNumberSetSerialize(&nackFrag->m_fragNumState, dst, littleOf(nackFrag)) != 0 ||
        MessageBlockWriteData(dst, &count, 4) != 0) {
        return 0;
    }
    return 1;
}

QN_INT32 NackFragDeserialize(NackFrag* nackFrag, MessageBlock* src)
{
    if (nackFrag == NULL || MessageBlockReadData(src, nackFrag, kHeadSize) != 0) {
        return -1;
    }
    // Known only now, because the flags arrive with the head.
    const bool swap = SubmessageNeedSwap(nackFrag->m_header.m_subMsgFlags);
    if (swap) {
        SwapField16(&nackFrag->m_header.m_submessageLength);
        SwapSequenceNumber(&nackFrag->m_writerSN);
    }
    if (FragmentNumberSetDeserialize(&nackFrag->m_fragNumState, src, littleOf(nackFrag)) != 0) {
        return -2;
    }
    if (MessageBlockReadData(src, &nackFrag->m_count, 4) != 0) {
        return -3;
    }
    if (swap) {
        SwapField32(&nackFrag->m_count);
    }
    return 0;
}

void NackFragPrintData(const NackFrag* nackFrag)
{
    if (nackFrag == NULL) {
        return;
    }
    RTPS_DUMP_BEGIN();
    SubmessageHeaderDump(&nackFrag->m_header);
    EntityIdsDump(&nackFrag->m_readerId, &nackFrag->m_writerId);
    RTPS_DUMP_LINE("m_fragNumState: \n");
    FragmentNumberSetPrintData(&nackFrag->m_fragNumState);
    RTPS_DUMP_LINE("\n");
    RTPS_DUMP_LINE("m_count(%u)", nackFrag->m_count);
    RTPS_DUMP_END();
}
