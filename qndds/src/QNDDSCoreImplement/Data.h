#ifndef QNDDS_DATA_H
#define QNDDS_DATA_H
/* DATA: one sample or key, with optional inline QoS. The codec handles the
 * fixed part and the inline QoS; the payload follows at the read position. */
#include "Guid_t.h"
#include "MessageBlock.h"
#include "ParameterList.h"
#include "SequenceNumberFacility.h"
#include "SerializedDataHeader.h"
#include "SubmessageHeader.h"

#define DATA_FLAG_INLINEQOS 0x02
#define DATA_FLAG_DATA 0x04
#define DATA_FLAG_KEY 0x08

typedef struct Data {
    SubmessageHeader m_header;
    QN_UINT8 m_extraFlags[2];
    QN_UINT16 m_octetsToInlineQos;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    DDS_SequenceNumber_t m_writerSN;
    SerializedDataHeader m_dataInfo; /* read here, written by the sender with the payload */
    ParameterList m_inlineQos;
} Data;

/* octetsToInlineQos of a DATA without fields beyond the standard ones. */
#define DATA_STANDARD_OCTETS_TO_INLINEQOS 16

QNDDS_BEGIN_C
/* The submessage length with this system's high bits from the extra flags;
 * 0: the submessage runs to the message's end. */
QN_UINT32 DataFullLength(const Data* data);
/* 24, plus the inline QoS with Q. */
QNDDS_API QN_UINT32 DataGetSize(const Data* data);
QNDDS_API void DataSetPayloadSize(Data* data, QN_UINT32 payloadSize);
/* 0; -1 / -3 fixed part without / with Q, -4 inline QoS. */
QNDDS_API QN_INT32 DataSerialize(const Data* data, MessageBlock* dst);
/* 0; -1 fixed part, -2 inline QoS or encapsulation header (read within the
 * submessage), -3 an octetsToInlineQos outside it. Fields between the fixed
 * part and the inline QoS are skipped. */
QNDDS_API QN_INT32 DataDeserialize(Data* data, MessageBlock* src);
QNDDS_API void DataPrintData(const Data* data);
QNDDS_END_C

#endif /* QNDDS_DATA_H */
