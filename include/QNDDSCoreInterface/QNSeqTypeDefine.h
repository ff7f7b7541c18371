#ifndef QNDDS_QNSEQTYPEDEFINE_H
#define QNDDS_QNSEQTYPEDEFINE_H
/* Property, binary-property and send-status records with their sequences,
 * and the raw codecs that write char, octet, string and property sequences
 * straight into a message block (inside parameter-list values). */
#include "CDRSerializer.h"
#include "InstanceHandle_t.h"
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSequence.h"

/* A property's strings come from and go back to the process-wide pool. */
typedef struct DDS_Property_t {
    DDS_Char* name;
    DDS_Char* value;
    DDS_Boolean propagate; /* sent to remote participants */
    DDS_Boolean owned;     /* the strings belong to the element */
} DDS_Property_t;

typedef struct DDS_BinaryProperty_t {
    DDS_Char* name;
    DDS_OctetSeq value;
    DDS_Boolean propagate;
    DDS_Boolean owned; /* name belongs to the element */
} DDS_BinaryProperty_t;

typedef enum DDS_TransportKind {
    DDS_TRANSPORT_KIND_RESERVED = 0,
    DDS_TRANSPORT_KIND_UDPv4 = 1,
    DDS_TRANSPORT_KIND_UDPv6 = 2,
    DDS_TRANSPORT_KIND_TCPv4 = 8,
    DDS_TRANSPORT_KIND_TCPv6 = 16,
    DDS_TRANSPORT_KIND_UDPv4_RAW = 32,
    DDS_TRANSPORT_KIND_TCPv4_RAW = 64,
    DDS_TRANSPORT_KIND_TCPv4_CC = 128,
    DDS_TRANSPORT_KIND_TCPv4_MC = 256,
    DDS_TRANSPORT_KIND_SHMEM = 16777216,
    DDS_TRANSPORT_KIND_RAPIDIO = 100,
    DDS_TRANSPORT_KIND_PCIE = 101
} DDS_TransportKind;

typedef enum DDS_LocatorStatusKind {
    DDS_LOCATOR_STATUS_NOT_VALID = 0,
    DDS_LOCATOR_STATUS_WATING_SEND = 1,
    DDS_LOCATOR_STATUS_SENDED = 2,
    DDS_LOCATOR_STATUS_ERROR = 3,
    DDS_LOCATOR_STATUS_RECONNECTING = 4
} DDS_LocatorStatusKind;

typedef struct DDS_PublicationSendLocator {
    DDS_TransportKind locator_type;
    DDS_Octet locator_addr[4];
    DDS_ULong locator_port;
    DDS_LocatorStatusKind locator_status;
    DDS_Long locator_return_code;
} DDS_PublicationSendLocator;

QNDDS_SEQUENCE_DECLARE_C(DDS_PropertySeq, DDS_Property_t)
QNDDS_SEQUENCE_DECLARE_C(DDS_BinaryPropertySeq, DDS_BinaryProperty_t)
QNDDS_SEQUENCE_DECLARE_C(DDS_PublicationSendLocatorSeq, DDS_PublicationSendLocator)

typedef struct DDS_PublicationSendStatus {
    DDS_InstanceHandle_t subscription_handle;
    DDS_PublicationSendLocatorSeq send_locators;
} DDS_PublicationSendStatus;

QNDDS_SEQUENCE_DECLARE_C(DDS_PublicationSendStatusSeq, DDS_PublicationSendStatus)

QNDDS_BEGIN_C

/* Element functions; pool and flag are not used; 0 on success. */
QNDDS_API QN_INT32 PropertyInitialize(DDS_Property_t* ele, QNMemPool* memPool, DDS_Boolean allocMem);
QNDDS_API QN_INT32 PropertyFinalize(DDS_Property_t* ele, QNMemPool* memPool, DDS_Boolean allocMem);
QNDDS_API QN_INT32 PropertyCopy(DDS_Property_t* dst, const DDS_Property_t* src, QNMemPool* mempool);
QNDDS_API QN_INT32 BinaryPropertyInitialize(DDS_BinaryProperty_t* ele, QNMemPool* memPool, DDS_Boolean allocMem);
QNDDS_API QN_INT32 BinaryPropertyFinalize(DDS_BinaryProperty_t* ele, QNMemPool* memPool, DDS_Boolean allocMem);
QNDDS_API QN_INT32 BinaryPropertyCopy(DDS_BinaryProperty_t* dst, const DDS_BinaryProperty_t* src,
                                      QNMemPool* mempool);
QNDDS_API QN_INT32 PublicationSendStatusInitialize(DDS_PublicationSendStatus* ele, QNMemPool* memPool,
                                                   DDS_Boolean allocMem);
QNDDS_API QN_INT32 PublicationSendStatusFinalize(DDS_PublicationSendStatus* ele, QNMemPool* memPool,
                                                 DDS_Boolean allocMem);
QNDDS_API QN_INT32 PublicationSendStatusCopy(DDS_PublicationSendStatus* dst, const DDS_PublicationSendStatus* src,
                                             QNMemPool* mempool);

/* Raw codecs at the block's current position: 4-byte counts and lengths in
 * the requested order, padding counted from the codec's first byte; true on
 * success. Decoders check every count and length against the bytes left. */
QNDDS_API DDS_Boolean QNINT8SeqSerialize(const DDS_CharSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean QNINT8SeqDeserialize(DDS_CharSeq* seq, MessageBlock* src, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean QNUINT8SeqSerialize(const DDS_OctetSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean QNUINT8SeqDeserialize(DDS_OctetSeq* seq, MessageBlock* src, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean QNStringSeqSerialize(const DDS_StringSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean QNStringSeqDeserialize(DDS_StringSeq* seq, MessageBlock* src, DDS_Boolean littleEndian);
QNDDS_API QN_UINT32 QNStringSeqGetSerializeSize(const DDS_StringSeq* seq);
QNDDS_API DDS_Boolean PropertySeqSerialize(const DDS_PropertySeq* seq, MessageBlock* dst, DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean PropertySeqDeserialize(DDS_PropertySeq* seq, MessageBlock* src, DDS_Boolean littleEndian);
QNDDS_API QN_UINT32 PropertySeqGetSerializeSize(const DDS_PropertySeq* seq);
QNDDS_API DDS_Boolean BinaryPropertySeqSerialize(const DDS_BinaryPropertySeq* seq, MessageBlock* dst,
                                                 DDS_Boolean littleEndian);
QNDDS_API DDS_Boolean BinaryPropertySeqDeserialize(DDS_BinaryPropertySeq* seq, MessageBlock* src,
                                                   DDS_Boolean littleEndian);
QNDDS_API QN_UINT32 BinaryPropertySeqGetSerializeSize(const DDS_BinaryPropertySeq* seq);

QNDDS_END_C

#endif /* QNDDS_QNSEQTYPEDEFINE_H */
