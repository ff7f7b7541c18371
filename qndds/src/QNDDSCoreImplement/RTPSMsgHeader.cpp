/*
 * Moves the message header to and from a MessageBlock as one raw copy of the struct, with the
 * protocol word swapped on big-endian hosts.
 */
#include "RTPSMsgHeader.h"

#include <stddef.h>

#include "QNEndian.h"

// Both functions copy the struct as it lies in memory, so padding or a moved field would change
// the wire format.
static_assert(sizeof(RTPSMsgHeader) == RTPS_MSG_HEADER_SIZE, "message header is its wire form");
static_assert(offsetof(RTPSMsgHeader, m_guidPrefix) == 8, "prefix at offset 8");

const ProtocolVersion_t PROTOCOLVERSION = {2, 1};
const VendorId_t VENDORID_UNKNOWN = {{0, 0}};
const VendorId_t VENDORID_QN = {{1, 225}};

static bool isKnownProtocol(QN_UINT32 word)
{
    return word == PROTOCOL_RTPS_LITTLE_ENDIAN || word == PROTOCOL_RTPX_LITTLE_ENDIAN;
}

bool RTPSMsgHeaderSerialize(const RTPSMsgHeader* header, MessageBlock* dst)
{
    if (header == NULL) {
        return false;
    }
    if (QNHostIsLittleEndian()) {
        return MessageBlockWriteData(dst, header, RTPS_MSG_HEADER_SIZE) == 0;
    }
    RTPSMsgHeader copy = *header;
    // A big-endian host would store 0x53505452 as "SPTR"; swapped to 0x52545053 it goes out as
    // "RTPS". Unknown words are left as they are.
    if (isKnownProtocol(copy.m_protocol)) {
        copy.m_protocol = SwitchEndian32(copy.m_protocol);
    }
    return MessageBlockWriteData(dst, &copy, RTPS_MSG_HEADER_SIZE) == 0;
}

bool RTPSMsgHeaderDeserialize(RTPSMsgHeader* header, MessageBlock* src)
{
    if (header == NULL || MessageBlockReadData(src, header, RTPS_MSG_HEADER_SIZE) != 0) {
        return false;
    }
    if (!QNHostIsLittleEndian() && isKnownProtocol(SwitchEndian32(header->m_protocol))) {
        header->m_protocol = SwitchEndian32(header->m_protocol);
    }
    // On false after a successful read, the header has still been overwritten.
    return isKnownProtocol(header->m_protocol);
}
