#ifndef QNDDS_DOMAINPARTICIPANTOPERATIONS_H
#define QNDDS_DOMAINPARTICIPANTOPERATIONS_H
/* Operations on a live participant: its QoS and listener, its publishers
 * and subscribers with the default pair, the defaults for new children, the
 * deletion of everything it holds and the count that guards its deletion. */
#include "DomainParticipantImpl.h"
#include "ListenerImpl.h"
#include "PublisherImpl.h"
#include "SubscriberImpl.h"

QNDDS_BEGIN_C
QNDDS_API DDS_ReturnCode_t DomainParticipantGetQos(DomainParticipantImpl* self, DDS_DomainParticipantQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetQos(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos);
QNDDS_API DomainParticipantListenerImpl* DomainParticipantGetListener(DomainParticipantImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetListener(DomainParticipantImpl* self,
                                                        DomainParticipantListenerImpl* listener, QN_UINT32 mask);
QNDDS_API PublisherImpl* DomainParticipantCreatePublisher(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                          PublisherListenerImpl* listener, DDS_StatusKindMask mask);
PublisherImpl* DomainParticipantImplCreatePublisherNotEnabled(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                              PublisherListenerImpl* listener,
                                                              DDS_StatusKindMask mask);
DDS_ReturnCode_t DomainParticipantImplAutoEnablePublisher(DomainParticipantImpl* self, PublisherImpl* publisher);
QNDDS_API DDS_ReturnCode_t DomainParticipantDeletePublisher(DomainParticipantImpl* self, PublisherImpl* publisher);
QNDDS_API SubscriberImpl* DomainParticipantCreateSubscriber(DomainParticipantImpl* self,
                                                            const DDS_SubscriberQos* qos,
                                                            SubscriberListenerImpl* listener, DDS_StatusKindMask mask);
SubscriberImpl* DomainParticipantImplCreateSubscriberNotEnabled(DomainParticipantImpl* self,
                                                                const DDS_SubscriberQos* qos,
                                                                SubscriberListenerImpl* listener,
                                                                DDS_StatusKindMask mask);
DDS_ReturnCode_t DomainParticipantImplAutoEnableSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber);
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber);
QNDDS_API PublisherImpl* DomainParticipantGetAutoCreatedPublisher(DomainParticipantImpl* self);
QNDDS_API SubscriberImpl* DomainParticipantGetAutoCreatedSubscriber(DomainParticipantImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultPublisherQos(DomainParticipantImpl* self,
                                                                   const DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultPublisherQos(DomainParticipantImpl* self, DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultSubscriberQos(DomainParticipantImpl* self,
                                                                    const DDS_SubscriberQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultSubscriberQos(DomainParticipantImpl* self,
                                                                    DDS_SubscriberQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultTopicQos(DomainParticipantImpl* self, const DDS_TopicQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultTopicQos(DomainParticipantImpl* self, DDS_TopicQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteContainedEntities(DomainParticipantImpl* self);
QN_INT32 DomainParticipantImplContainedEntitiesNum(DomainParticipantImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantIgnoreTopic(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle);
QNDDS_API QN_UINT32 DomainParticipantGetDomainId(DomainParticipantImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetCurrentTime(DomainParticipantImpl* self, DDS_Duration_t* time);
QNDDS_API QN_UINT16 DomainParticipantGetStatusChanges(DomainParticipantImpl* self);
/* Status chain, last link: 0 when the participant took the status, -1 (or 1
 * for DATA_ON_READERS) when not. */
int DomainParticipantImplInfoDataWriterPlainStatus(DomainParticipantImpl* self, DataWriterImpl* dw,
                                                   DDS_StatusKind kind);
int DomainParticipantImplInfoDataReaderPlainStatus(DomainParticipantImpl* self, DataReaderImpl* dr,
                                                   DDS_StatusKind kind);
int DomainParticipantImplDataOnDataReader(DomainParticipantImpl* self, DataReaderImpl* dr);
QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTOPERATIONS_H */
