#ifndef QNDDS_INFOSOURCE_H
#define QNDDS_INFOSOURCE_H
/* INFO_SRC in this system's 20-byte form (no reserved word before the version). */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "RTPSMsgHeader.h"
#include "SubmessageHeader.h"

#define INFOSRC_MSG_SIZE 20

typedef struct InfoSource {
    SubmessageHeader m_header;
    ProtocolVersion_t m_version;
    VendorId_t m_vendorId;
    GuidPrefix_t m_prefix;
} InfoSource;

QNDDS_BEGIN_C
/* 1 on success, 0 on failure. */
QNDDS_API QN_INT32 InfoSrcSerialize(const InfoSource* self, MessageBlock* dst);
/* 0, or -1. */
QNDDS_API QN_INT32 InfoSrcDeserialize(InfoSource* self, MessageBlock* src);
QNDDS_API void InfoSourcePrintData(const InfoSource* self);
QNDDS_END_C

#endif /* QNDDS_INFOSOURCE_H */
