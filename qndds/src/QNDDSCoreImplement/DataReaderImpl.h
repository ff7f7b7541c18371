#ifndef QNDDS_DATAREADERIMPL_H
#define QNDDS_DATAREADERIMPL_H
/* The data reader, as far as the receive path hands it what arrived. */
#include "Data.h"
#include "DataBatch.h"
#include "DataFrag.h"
#include "Gap.h"
#include "EntityImpl.h"
#include "Guid_t.h"
#include "ListenerImpl.h"
#include "Heartbeat.h"
#include "InstanceHandle_t.h"
#include "QNNetwork.h"
#include "RTPSReceiver.h"
#include "SequenceNumberFacility.h"

struct DomainParticipantImpl;
struct DomainParticipantNetRecvThread;

/* Called by a builtin reader for each sample it delivers in order. */
typedef QN_INT32 (*DataReaderBuiltinDataReceivedFunc)(DomainParticipantImpl* participant,
                                                       const DDS_SequenceNumber_t* seqNum, void* builtinData,
                                                       const DDS_InstanceHandle_t* instanceId, const GUID_t* srcId);

struct DataReaderBuiltinListener {
    DataReaderBuiltinDataReceivedFunc m_builtinDataReceived;
};

struct SubscriberImpl;

/* The reader's own issue completes the record; these fields serve the
 * receive path and the subscriber's status chain. */
struct DataReaderImpl {
    GUID_t m_guid;
    QNNetLocator* m_sendLocator; /* may be null */
    DataReaderBuiltinListener m_builtinListener;
    EntityImpl m_base;
    SubscriberImpl* m_parent;
    DataReaderListenerImpl* m_listener;
    DDS_StatusKindMask m_listenerMask;
    DDS_RequestedDeadlineMissedStatus m_deadlineMissedStatus;
    DDS_RequestedIncompatibleQosStatus m_incompatibleQosStatus;
    DDS_SampleLostStatus m_sampleLostStatus;
    DDS_SampleRejectedStatus m_sampleRejectedStatus;
    DDS_LivelinessChangedStatus m_livelinessStatus;
    DDS_SubscriptionMatchedStatus m_matchedStatus;
};

/* Each takes the reader's subscriber lock; negative on failure. The payload
 * of a data submessage runs from the chain's read position to the
 * receiver's m_nextMsgOffset. */
QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl* reader, const GUID_t& srcId, Data& dataMsg,
                                           MessageBlock* payload, RTPSReceiver& receiver);
QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataFrag* dataMsg,
                                          MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DataReaderImplOnDataBatchReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataBatch* dataMsg,
                                           MessageBlock* payload, RTPSReceiver* receiver);
QN_INT32 DataReaderImplOnHeartbeatReceived(DataReaderImpl* reader, const GUID_t* srcId, const Heartbeat* hb,
                                           const RTPSReceiver* receiver, QNNetSocksAddr* locators, unsigned locatorNum,
                                           QNNetLocator** netLocators, unsigned netLocatorNum,
                                           DomainParticipantNetRecvThread* recvThread, bool fromHeartbeatBatch);
QN_INT32 DataReaderImplOnGapReceived(DataReaderImpl* reader, const GUID_t* srcId, const Gap* gap,
                                     const RTPSReceiver* receiver);

#endif /* QNDDS_DATAREADERIMPL_H */
