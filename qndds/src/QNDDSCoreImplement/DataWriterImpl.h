#ifndef QNDDS_DATAWRITERIMPL_H
#define QNDDS_DATAWRITERIMPL_H
/* The data writer, as far as the receive path hands it feedback. */
#include "AckNack.h"
#include "EntityImpl.h"
#include "DataWriterQos.h"
#include "Guid_t.h"
#include "ListenerImpl.h"
#include "NackFrag.h"
#include "QNThreadMutex.h"
#include "QNNetwork.h"
#include "QNTimer.h"
#include "RTPSReceiver.h"
#include "SequenceNumberFacility.h"
#include "SystemConfiguration.h"

struct PublisherImpl;

/* The writer's own issue completes the record; these fields serve the
 * receive path and the publisher's status chain. */
struct DataWriterImpl {
    GUID_t guid;
    QNThreadMutex* pubRscLock; /* the publisher's resource lock */
    EntityImpl entity;
    PublisherImpl* factory;
    DataWriterListenerImpl* listener;
    DDS_StatusKindMask listenerMask;
    DDS_OfferedDeadlineMissedStatus offeredDeadlineMissedStatus;
    DDS_OfferedIncompatibleQosStatus offeredIncompatibleQosStatus;
    DDS_LivelinessLostStatus livelinessLostStatus;
    DDS_PublicationMatchedStatus publicationMatchedStatus;
    /* Filled by the publisher at creation. */
    struct TopicImpl* topic;
    DDS_DataWriterQos qos;
    QNMemPool* memPool;
    QNTimer* generalTimer;
    QNTimer* batchTimer;
    bool coherentChanges;
    DDS_SequenceNumber_t firstCoherentSample;
    char* sendSamplesBuf;
    QNDDSSystemDataWriterConfig m_dwConfig;
    bool isUserForward;
    QNNetLocator* sendLocator;
    char* publicAddr;
};

QNDDS_BEGIN_C
/* One ACKNACK from the remote reader (prefix given, entity id in the
 * submessage); called with the publisher lock held; negative on failure. */
QN_INT32 DataWriterInfoAckNack(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const RTPSReceiver* receiver,
                               const AckNack* ackMsg);
/* One NACK_FRAG; isLast: no further NACK_FRAG follows in the message. */
QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                bool isLast);
/* Write one sample, or dispose the instance of its key (the instance comes
 * from the key when the handle is nil); 0 or a return code. */
DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle);
DDS_ReturnCode_t DataWriterDispose(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle);
/* Matching a remote reader (its subscription record is kept by pointer):
 * 0 matched or already matched, 1 partitions differ, 2 incompatible and not
 * recorded, negative on failure or incompatible QoS. */
QN_INT32 DataWriterMatchReader(DataWriterImpl* writer, const GUID_t* readerGuid, const struct DiscoveredReaderData* readerData);
/* A matched reader re-tested after a QoS change: 0 kept, 1 or 2 dropped, negative on failure. */
QN_INT32 DataWriterImplUpdateReaderQos(DataWriterImpl* writer, const GUID_t* readerGuid,
                                       const struct DiscoveredReaderData* readerData);
/* 0, -1 (not enabled or no readers) or -2. */
QN_INT32 DataWriterDismatchReader(DataWriterImpl* writer, const GUID_t* readerGuid);
QNDDS_END_C

#endif /* QNDDS_DATAWRITERIMPL_H */
