/*
 * Declares the calls an application and the library's own layers make on a participant, each
 * taking it as the first argument. Publishers and subscribers can be made in one exported call, or
 * by an internal pair that separates construction from enabling. QoS reaches these calls as a
 * struct or, in the variants ending in Profile, as names looked up in the XML repository. Queries
 * on discovered entities pair a call that lists handles with one that takes a handle and fills in
 * the data. The status functions at the end are called with the writer or reader concerned, after
 * the links below the participant.
 */
#ifndef QNDDS_DOMAINPARTICIPANTOPERATIONS_H
#define QNDDS_DOMAINPARTICIPANTOPERATIONS_H
/* Operations on a live participant: its QoS and listener, its publishers
 * and subscribers with the default pair, the defaults for new children, the
 * deletion of everything it holds and the count that guards its deletion. */
#include "DomainParticipantImpl.h"
#include "ListenerImpl.h"
#include "ParticipantBuiltinTopicData.h"
#include "QNPrimitiveSeq.h"
#include "TopicBuiltinTopicData.h"
#include "PublisherImpl.h"
#include "SubscriberImpl.h"

/* The alias matters where const is applied: const PublisherImplPtr is a fixed pointer to a
   publisher that can still be changed, while const PublisherImpl* would make the publisher itself
   read-only. */
typedef PublisherImpl* PublisherImplPtr;
typedef SubscriberImpl* SubscriberImplPtr;
/* The elements are pointers, so a sequence refers to publishers without containing them. Deleting
   a publisher leaves a dangling pointer in any sequence filled earlier. */
QNDDS_SEQUENCE_PLAIN_RECORD(PublisherImplSeq, PublisherImplPtr)
QNDDS_SEQUENCE_PLAIN_RECORD(SubscriberImplSeq, SubscriberImplPtr)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(PublisherImplSeq, PublisherImplPtr)
QNDDS_SEQUENCE_OPS(SubscriberImplSeq, SubscriberImplPtr)
QNDDS_END_C

QNDDS_BEGIN_C
QNDDS_API DDS_ReturnCode_t DomainParticipantGetQos(DomainParticipantImpl* self, DDS_DomainParticipantQos* qos);
/* DDS fixes some policies once an entity is enabled, so a change can be refused on a running
   participant. Check the return code before relying on the new values. */
QNDDS_API DDS_ReturnCode_t DomainParticipantSetQos(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos);
QNDDS_API DomainParticipantListenerImpl* DomainParticipantGetListener(DomainParticipantImpl* self);
/* Bits in the mask select the status kinds the listener is called for. The participant is the last
   link of the status chain, so a kind left out here has no further listener to go to. */
QNDDS_API DDS_ReturnCode_t DomainParticipantSetListener(DomainParticipantImpl* self,
                                                        DomainParticipantListenerImpl* listener, QN_UINT32 mask);
/* The returned pointer is the sole sign of success or failure, as there is no return code. Test it
   for NULL before use. */
QNDDS_API PublisherImpl* DomainParticipantCreatePublisher(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                          PublisherListenerImpl* listener, DDS_StatusKindMask mask);
/* Internal counterpart of the exported create: the publisher comes back not yet enabled, so the
   caller can finish its setup before it takes part in communication. */
PublisherImpl* DomainParticipantImplCreatePublisherNotEnabled(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                              PublisherListenerImpl* listener,
                                                              DDS_StatusKindMask mask);
/* Second half of the internal creation. DDS lets the factory's entity QoS decide whether new
   children are enabled automatically, and the result is a code because enabling can fail after
   construction succeeded. */
DDS_ReturnCode_t DomainParticipantImplAutoEnablePublisher(DomainParticipantImpl* self, PublisherImpl* publisher);
/* Under DDS a publisher that still has data writers is not deleted, nor is one that belongs to
   another participant. Delete the writers first. */
QNDDS_API DDS_ReturnCode_t DomainParticipantDeletePublisher(DomainParticipantImpl* self, PublisherImpl* publisher);
QNDDS_API SubscriberImpl* DomainParticipantCreateSubscriber(DomainParticipantImpl* self,
                                                            const DDS_SubscriberQos* qos,
                                                            SubscriberListenerImpl* listener, DDS_StatusKindMask mask);
SubscriberImpl* DomainParticipantImplCreateSubscriberNotEnabled(DomainParticipantImpl* self,
                                                                const DDS_SubscriberQos* qos,
                                                                SubscriberListenerImpl* listener,
                                                                DDS_StatusKindMask mask);
DDS_ReturnCode_t DomainParticipantImplAutoEnableSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber);
/* Mirrors the publisher case: under DDS, readers still held by the subscriber block its deletion. */
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteSubscriber(DomainParticipantImpl* self, SubscriberImpl* subscriber);
QNDDS_API PublisherImpl* DomainParticipantGetAutoCreatedPublisher(DomainParticipantImpl* self);
QNDDS_API SubscriberImpl* DomainParticipantGetAutoCreatedSubscriber(DomainParticipantImpl* self);
/* Defaults act at creation time, so publishers that exist already keep the QoS they have. */
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultPublisherQos(DomainParticipantImpl* self,
                                                                   const DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultPublisherQos(DomainParticipantImpl* self, DDS_PublisherQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultSubscriberQos(DomainParticipantImpl* self,
                                                                    const DDS_SubscriberQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultSubscriberQos(DomainParticipantImpl* self,
                                                                    DDS_SubscriberQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultTopicQos(DomainParticipantImpl* self, const DDS_TopicQos* qos);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDefaultTopicQos(DomainParticipantImpl* self, DDS_TopicQos* qos);
/* DDS makes this recursive: writers and readers go along with their publishers and subscribers.
   Every pointer the application kept to one of these children is invalid after success. */
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteContainedEntities(DomainParticipantImpl* self);
/* DDS refuses to delete a participant that still has children, hence a count rather than a plain
   flag. It carries no QNDDS_API mark and serves the library itself. */
QN_INT32 DomainParticipantImplContainedEntitiesNum(DomainParticipantImpl* self);
/* The participant still owns the publishers listed, so the caller may release the sequence but not
   delete its elements through it. */
QNDDS_API DDS_ReturnCode_t DomainParticipantGetPublishers(DomainParticipantImpl* self, PublisherImplSeq* publishers);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetSubscribers(DomainParticipantImpl* self,
                                                           SubscriberImplSeq* subscribers);
/* Takes an instance handle, not a pointer, so the question can be asked without touching an entity
   that may already be gone. DDS counts indirect children too, such as a writer inside a publisher. */
QNDDS_API DDS_Boolean DomainParticipantContainsEntity(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle);
/* Matters for writers whose liveliness is manual by participant. Writing data asserts liveliness
   as well, so this call is for idle periods. */
QNDDS_API DDS_ReturnCode_t DomainParticipantAssertLiveliness(DomainParticipantImpl* self);
/* DDS offers no way to undo an ignore: it lasts as long as the participant. */
QNDDS_API DDS_ReturnCode_t DomainParticipantIgnoreTopic(DomainParticipantImpl* self, const DDS_InstanceHandle_t* handle);
QNDDS_API QN_UINT32 DomainParticipantGetDomainId(DomainParticipantImpl* self);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetCurrentTime(DomainParticipantImpl* self, DDS_Duration_t* time);
/* The standard DDS status bits end at 1 << 14, so 16 bits are enough to hold them. */
QNDDS_API QN_UINT16 DomainParticipantGetStatusChanges(DomainParticipantImpl* self);
/* Belongs to the participant and carries the readers of the discovery topics. Applications must
   not delete it. */
QNDDS_API SubscriberImpl* DomainParticipantGetBuiltinSubscriber(DomainParticipantImpl* self);
/* From XML QoS profiles of the factory's repository. */
QNDDS_API DDS_ReturnCode_t DomainParticipantSetQosWithProfile(DomainParticipantImpl* self, const char* library,
                                                              const char* profile, const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultTopicQosWithProfile(DomainParticipantImpl* self,
                                                                          const char* library, const char* profile,
                                                                          const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultPublisherQosWithProfile(DomainParticipantImpl* self,
                                                                              const char* library,
                                                                              const char* profile,
                                                                              const char* qosName);
QNDDS_API DDS_ReturnCode_t DomainParticipantSetDefaultSubscriberQosWithProfile(DomainParticipantImpl* self,
                                                                               const char* library,
                                                                               const char* profile,
                                                                               const char* qosName);
QNDDS_API struct TopicImpl* DomainParticipantCreateTopicWithQosProfile(
    DomainParticipantImpl* self, const char* topicName, const char* typeName, const char* library,
    const char* profile, const char* qosName, TopicListenerImpl* listener, DDS_StatusKindMask mask);
QNDDS_API PublisherImpl* DomainParticipantCreatePublisherWithQosProfile(DomainParticipantImpl* self,
                                                                        const char* library, const char* profile,
                                                                        const char* qosName,
                                                                        PublisherListenerImpl* listener,
                                                                        DDS_StatusKindMask mask);
QNDDS_API SubscriberImpl* DomainParticipantCreateSubscriberWithQosProfile(DomainParticipantImpl* self,
                                                                          const char* library, const char* profile,
                                                                          const char* qosName,
                                                                          SubscriberListenerImpl* listener,
                                                                          DDS_StatusKindMask mask);
/* Remote entities: ignoring them, and what discovery knows of them. */
QNDDS_API DDS_ReturnCode_t DomainParticipantIgnoreParticipant(DomainParticipantImpl* self,
                                                              const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t DomainParticipantIgnorePublication(DomainParticipantImpl* self,
                                                              const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t DomainParticipantIgnoreSubscription(DomainParticipantImpl* self,
                                                               const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDiscoveredParticipants(DomainParticipantImpl* self,
                                                                      DDS_InstanceHandleSeq* handles);
/* The output comes before the handle in the argument list. A remote participant can leave between
   listing the handles and this call, so a handle from the list may no longer be known. */
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDiscoveredParticipantData(DomainParticipantImpl* self,
                                                                         DDS_ParticipantBuiltinTopicData* data,
                                                                         const DDS_InstanceHandle_t* handle);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDiscoveredTopics(DomainParticipantImpl* self,
                                                                DDS_InstanceHandleSeq* handles);
QNDDS_API DDS_ReturnCode_t DomainParticipantGetDiscoveredTopicData(DomainParticipantImpl* self,
                                                                   DDS_TopicBuiltinTopicData* data,
                                                                   const DDS_InstanceHandle_t* handle);
/* Status chain, last link: 0 when the participant took the status, -1 (or 1
 * for DATA_ON_READERS) when not. */
int DomainParticipantImplInfoDataWriterPlainStatus(DomainParticipantImpl* self, DataWriterImpl* dw,
                                                   DDS_StatusKind kind);
int DomainParticipantImplInfoDataReaderPlainStatus(DomainParticipantImpl* self, DataReaderImpl* dr,
                                                   DDS_StatusKind kind);
/* Returns 1, not -1, when the participant did not take the status, so a caller testing for a
   negative result would misread it. */
int DomainParticipantImplDataOnDataReader(DomainParticipantImpl* self, DataReaderImpl* dr);
QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTOPERATIONS_H */
