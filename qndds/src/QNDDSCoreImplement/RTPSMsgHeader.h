#ifndef QNDDS_RTPSMSGHEADER_H
#define QNDDS_RTPSMSGHEADER_H
/* The 20-byte header of every RTPS message: protocol, version, vendor and
 * the sender's GUID prefix (as the sender holds it in memory). */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"

#define RTPS_MSG_HEADER_SIZE 20

/* In memory the protocol word's little-endian bytes spell it, on every host. */
typedef QN_UINT32 ProtocolId_t;
#define PROTOCOL_RTPS_LITTLE_ENDIAN 0x53505452u
#define PROTOCOL_RTPX_LITTLE_ENDIAN 0x58505452u

typedef struct ProtocolVersion_t {
    QN_UINT8 major;
    QN_UINT8 minor;
} ProtocolVersion_t;

typedef struct VendorId_t {
    QN_UINT8 vendorId[2];
} VendorId_t;

typedef struct RTPSMsgHeader {
    ProtocolId_t m_protocol;
    ProtocolVersion_t m_version;
    VendorId_t m_vendorId;
    GuidPrefix_t m_guidPrefix;
} RTPSMsgHeader;

QNDDS_BEGIN_C
QNDDS_API extern const ProtocolVersion_t PROTOCOLVERSION;
QNDDS_API extern const VendorId_t VENDORID_UNKNOWN;
QNDDS_API extern const VendorId_t VENDORID_QN;

/* True when the 20 bytes were written. */
QNDDS_API bool RTPSMsgHeaderSerialize(const RTPSMsgHeader* header, MessageBlock* dst);
/* True when 20 bytes were read and the protocol is "RTPS" or "RTPX"; the
 * read position moves by 20 whenever the read itself succeeded. */
QNDDS_API bool RTPSMsgHeaderDeserialize(RTPSMsgHeader* header, MessageBlock* src);
QNDDS_END_C

#endif /* QNDDS_RTPSMSGHEADER_H */
