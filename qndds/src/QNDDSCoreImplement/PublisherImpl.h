#ifndef QNDDS_PUBLISHERIMPL_H
#define QNDDS_PUBLISHERIMPL_H
/* The publisher: the data writers of one participant that share a publisher
 * QoS, with its own pool, send sockets and resource lock (which its writers
 * use as theirs). Lock order: the participant's m_dpRscLock, then pubRscLock. */
#include "DataWriterQos.h"
#include "DomainParticipantImpl.h"
#include "EntityImpl.h"
#include "ListenerImpl.h"
#include "PublisherQos.h"
#include "QNContainerInstances.h"
#include "QNThreadMutex.h"
#include "QNTimer.h"

class AsyncPublishThread;

struct PublisherImpl {
    EntityImpl entity;
    GUID_t guid;
    DomainParticipantImpl* factory;
    QNNetLocator** asyncSendLocator;
    NetLocatorList sendLocators;
    DataWriterMap dataWriterList;
    DDS_PublisherQos qos;
    QNTimer* generalTimer;
    QNTimer* batchTimer;
    AsyncPublishThread** asyncSendThread;
    QN_UINT32 asyncThreadCount;
    DDS_DataWriterQos defaultDataWriterQos;
    PublisherListenerImpl* listener;
    DDS_StatusKindMask listenerMask;
    QNMemPool* memPool;
    QN_UINT32 publicationSuspended;
    bool waitingForAck;
    QN_INT32 coherentChangeDepth;
    QNThreadMutex pubRscLock;
    QNMemPool* factoryMemPool;

    PublisherImpl() : sendLocators(), dataWriterList() {}
    ~PublisherImpl() {}
};

QNDDS_BEGIN_C
PublisherImpl* PublisherImplNew(DomainParticipantImpl* dp, const DDS_PublisherQos* qos,
                                PublisherListenerImpl* listener, DDS_StatusKindMask mask, QNMemPool* memPool);
int PublisherInitial(DomainParticipantImpl* dp, PublisherImpl* pub, const DDS_PublisherQos* pubQos,
                     PublisherListenerImpl* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t PublisherEnable(PublisherImpl* pub);
int PublisherImplDelete(PublisherImpl* pub, bool forceDelete);
int PublisherImplCleanup(PublisherImpl* pub);
int PublisherInfoDeletePublisher(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int PublisherInfoLivelinessAssert(PublisherImpl* pub);
bool PublisherContainsEntity(PublisherImpl* pub, const DDS_InstanceHandle_t* instHdl);
int PublisherDestroyDataWriterImpl(PublisherImpl* pub, DataWriterImpl* dw);

DataWriterImpl* PublisherCreateDataWriterImpl(PublisherImpl* pub, TopicImpl* topic, const DDS_DataWriterQos* dwQos,
                                              DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask,
                                              bool autoEnable);
QNDDS_API DataWriterImpl* PublisherCreateDataWriter(PublisherImpl* pub, TopicImpl* topic,
                                                    const DDS_DataWriterQos* dwQos,
                                                    DataWriterListenerImpl* dwListener, DDS_StatusKindMask mask);
QNDDS_API DataWriterImpl* PublisherLookupDataWriter(PublisherImpl* pub, const char* topicName);
QNDDS_API DDS_ReturnCode_t PublisherDeleteDataWriter(PublisherImpl* pub, DataWriterImpl* dw);
QNDDS_API DDS_ReturnCode_t PublisherDeleteContainedEntities(PublisherImpl* pub);
QNDDS_API DomainParticipantImpl* PublisherGetParticipant(PublisherImpl* pub);
QNDDS_API QN_UINT16 PublisherGetStatusChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherSuspendPublications(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherResumePublications(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherBeginCoherentChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherEndCoherentChanges(PublisherImpl* pub);
QNDDS_API DDS_ReturnCode_t PublisherWaitForAcknowledgments(PublisherImpl* pub, const DDS_Duration_t* maxWait);
QNDDS_API DDS_ReturnCode_t PublisherGetQos(PublisherImpl* pub, DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherSetQos(PublisherImpl* pub, const DDS_PublisherQos* qos);
QNDDS_API PublisherListenerImpl* PublisherGetListener(PublisherImpl* self);
QNDDS_API DDS_ReturnCode_t PublisherSetListener(PublisherImpl* pub, PublisherListenerImpl* listener,
                                                DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t PublisherGetDefaultDataWriterQos(PublisherImpl* pub, DDS_DataWriterQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherSetDefaultDataWriterQos(PublisherImpl* pub, const DDS_DataWriterQos* qos);
QNDDS_API DDS_ReturnCode_t PublisherCopyFromTopicQos(const DDS_TopicQos* topicQos, DDS_DataWriterQos* dwQos);

/* A writer status its own listener did not take: to the publisher's listener,
 * else the participant's; 0. */
int PublisherInfoDataWriterPlainStatus(PublisherImpl* pub, DataWriterImpl* dw, DDS_StatusKind kind);

/* Send-socket preparation of the send path; 0 or a negative code. */
QN_INT32 PublisherSetupNetLocator(PublisherImpl* pub, QNNetLocator* loc, QN_UINT32 index);
QNDDS_END_C

#endif /* QNDDS_PUBLISHERIMPL_H */
