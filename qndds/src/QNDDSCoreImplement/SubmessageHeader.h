#ifndef QNDDS_SUBMESSAGEHEADER_H
#define QNDDS_SUBMESSAGEHEADER_H
/* The 4-byte header that opens every submessage, the submessage ids and the
 * fixed sizes the receive walk relies on. */
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"

#define SUBMSG_HEADER_LEN 4
#define DATA_HEADER_MINSIZE 24
#define DATAFRAG_HEADER_MINSIZE 36
#define INFOTS_MSG_SIZE 12
#define NACKFRAG_MINSIZE 32

typedef enum SubmessageKind {
    UNKNOWN_SUBMSGKIND = 0,
    PAD = 0x01,
    ACKNACK = 0x06,
    HEARTBEAT = 0x07,
    GAP = 0x08,
    INFO_TS = 0x09,
    INFO_SRC = 0x0c,
    INFO_REPLY_IP4 = 0x0d,
    INFO_DST = 0x0e,
    INFO_REPLY = 0x0f,
    NACK_FRAG = 0x12,
    HEARTBEAT_FRAG = 0x13,
    DATA = 0x15,
    DATA_FRAG = 0x16,
    ACKNACK_BATCH = 0x17,
    DATA_BATCH = 0x18,
    HEARTBEAT_BATCH = 0x19,
    INFO_NTP = 0x48
} SubmessageKind;

typedef struct SubmessageHeader {
    QN_UINT8 m_msgKind;
    QN_UINT8 m_subMsgFlags;
    QN_UINT16 m_submessageLength;
} SubmessageHeader;

QNDDS_BEGIN_C
/* Peeks at the next 4 bytes of the chain (gathered across blocks) without
 * moving a read position; the length comes back in host order. False when
 * fewer than 4 unread bytes remain. */
QNDDS_API bool SubmessageHeaderGetFromBuffer(SubmessageHeader* self, MessageBlock* src);
QNDDS_END_C

#endif /* QNDDS_SUBMESSAGEHEADER_H */
