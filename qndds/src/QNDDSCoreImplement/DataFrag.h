#ifndef QNDDS_DATAFRAG_H
#define QNDDS_DATAFRAG_H
/* DATA_FRAG: consecutive fragments of one serialized sample. Fragment 1
 * opens with the sample's encapsulation header, read by the receive walk. */
#include "FragmentNumberSet.h"
#include "Guid_t.h"
#include "MessageBlock.h"
#include "ParameterList.h"
#include "SequenceNumberFacility.h"
#include "SerializedDataHeader.h"
#include "SubmessageHeader.h"

typedef struct DataFrag {
    SubmessageHeader m_header;
    QN_UINT8 m_extraFlags[2];
    QN_UINT16 m_octetsToInlineQos;
    EntityId_t m_readerId;
    EntityId_t m_writerId;
    DDS_SequenceNumber_t m_writerSN;
    FragmentNumber_t m_startFragNum;
    QN_UINT16 m_fragInSubMsg;
    QN_UINT16 m_fragSize;
    QN_UINT32 m_dataSize;
    SerializedDataHeader m_dataInfo;
    ParameterList m_inlineQos;
} DataFrag;

QNDDS_BEGIN_C
/* 36, plus the inline QoS with Q. */
QNDDS_API QN_UINT32 DataFragGetSize(const DataFrag* frag);
QNDDS_API void DataFragSetPayloadSize(DataFrag* frag, QN_UINT32 payloadSize);
/* 0; -1 / -2 fixed part without / with Q, -3 inline QoS. */
QNDDS_API QN_INT32 DataFragSerialize(const DataFrag* frag, MessageBlock* dst);
/* 0; -1 fixed part, -2 inline QoS. */
QNDDS_API QN_INT32 DataFragDeserialize(DataFrag* frag, MessageBlock* src);
QNDDS_API void DataFragPrintData(const DataFrag* frag);
QNDDS_END_C

#endif /* QNDDS_DATAFRAG_H */
