#ifndef QNDDS_QOSHELPER_H
#define QNDDS_QOSHELPER_H
/* Deep-copy assignment of the entity QoS records, the copy of the
 * topic-level policies into a writer or reader QoS, and the validity,
 * consistency, changeability and compatibility checks. An assignment's target
 * must be initialised; TRUE means it now equals the source and shares no
 * memory with it, FALSE that a copy ran out of memory (the target is then
 * unchanged, except the factory's, which keeps what was copied before). */
#include "DefaultQos.h"

QNDDS_BEGIN_C

QNDDS_API QN_BOOLEAN DomainParticipantFactoryQosAssign(DDS_DomainParticipantFactoryQos* target,
                                                       const DDS_DomainParticipantFactoryQos* source);
QNDDS_API QN_BOOLEAN DomainParticipantQosAssign(DDS_DomainParticipantQos* target,
                                                const DDS_DomainParticipantQos* source);
QNDDS_API QN_BOOLEAN TopicQosAssign(DDS_TopicQos* target, const DDS_TopicQos* source);
QNDDS_API QN_BOOLEAN PublisherQosAssign(DDS_PublisherQos* target, const DDS_PublisherQos* source);
QNDDS_API QN_BOOLEAN SubscriberQosAssign(DDS_SubscriberQos* target, const DDS_SubscriberQos* source);
QNDDS_API QN_BOOLEAN DataWriterQosAssign(DDS_DataWriterQos* target, const DDS_DataWriterQos* source);
QNDDS_API QN_BOOLEAN DataReaderQosAssign(DDS_DataReaderQos* target, const DDS_DataReaderQos* source);

/* Overwrite the topic-level policies; nothing is allocated, always TRUE. */
QNDDS_API QN_BOOLEAN DataWriterQosCopyFromTopicQos(DDS_DataWriterQos* writerQos, const DDS_TopicQos* topicQos);
QNDDS_API QN_BOOLEAN DataReaderQosCopyFromTopicQos(DDS_DataReaderQos* readerQos, const DDS_TopicQos* topicQos);

/* Validity: each policy by itself (FALSE: bad parameter). Consistency:
 * policies against each other (FALSE: inconsistent). Every violation is
 * logged; the records are never changed. */
QNDDS_API QN_BOOLEAN DomainParticipantFactoryQosValid(const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API QN_BOOLEAN DomainParticipantQosValid(const DDS_DomainParticipantQos* qos);
QNDDS_API QN_BOOLEAN TopicQosValid(const DDS_TopicQos* qos);
QNDDS_API QN_BOOLEAN PublisherQosValid(const DDS_PublisherQos* qos);
QNDDS_API QN_BOOLEAN SubscriberQosValid(const DDS_SubscriberQos* qos);
QNDDS_API QN_BOOLEAN DataWriterQosValid(const DDS_DataWriterQos* qos);
QNDDS_API QN_BOOLEAN DataReaderQosValid(const DDS_DataReaderQos* qos);
QNDDS_API QN_BOOLEAN DomainParticipantFactoryQosConsistent(const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API QN_BOOLEAN DomainParticipantQosConsistent(const DDS_DomainParticipantQos* qos);
QNDDS_API QN_BOOLEAN TopicQosConsistent(const DDS_TopicQos* qos);
QNDDS_API QN_BOOLEAN PublisherQosConsistent(const DDS_PublisherQos* qos);
QNDDS_API QN_BOOLEAN SubscriberQosConsistent(const DDS_SubscriberQos* qos);
/* The publisher rules apply only when a publisher QoS is given. */
QNDDS_API QN_BOOLEAN DataWriterQosConsistent(const DDS_DataWriterQos* qos, const DDS_PublisherQos* publisherQos);
QNDDS_API QN_BOOLEAN DataReaderQosConsistent(const DDS_DataReaderQos* qos);

/* Whether the second record may replace the first on an enabled entity. */
QNDDS_API QN_BOOLEAN DomainParticipantFactoryQosChangeable(const DDS_DomainParticipantFactoryQos* first,
                                                           const DDS_DomainParticipantFactoryQos* second);
QNDDS_API QN_BOOLEAN DomainParticipantQosChangeable(const DDS_DomainParticipantQos* first,
                                                    const DDS_DomainParticipantQos* second);
QNDDS_API QN_BOOLEAN TopicQosChangeable(const DDS_TopicQos* first, const DDS_TopicQos* second);
QNDDS_API QN_BOOLEAN PublisherQosChangeable(const DDS_PublisherQos* first, const DDS_PublisherQos* second);
QNDDS_API QN_BOOLEAN SubscriberQosChangeable(const DDS_SubscriberQos* first, const DDS_SubscriberQos* second);
QNDDS_API QN_BOOLEAN DataWriterQosChangeable(const DDS_DataWriterQos* first, const DDS_DataWriterQos* second);
QNDDS_API QN_BOOLEAN DataReaderQosChangeable(const DDS_DataReaderQos* first, const DDS_DataReaderQos* second);

/* Requested-offered compatibility: the writer's (publisher's) policy first,
 * the reader's (subscriber's) second; TRUE when compatible. */
QNDDS_API QN_BOOLEAN DurabilityQosRxO(const DDS_DurabilityQosPolicy* offered,
                                      const DDS_DurabilityQosPolicy* requested);
QNDDS_API QN_BOOLEAN PresentationQosRxO(const DDS_PresentationQosPolicy* offered,
                                        const DDS_PresentationQosPolicy* requested);
QNDDS_API QN_BOOLEAN DeadlineQosRxO(const DDS_DeadlineQosPolicy* offered, const DDS_DeadlineQosPolicy* requested);
QNDDS_API QN_BOOLEAN LatencyBudgetQosRxO(const DDS_LatencyBudgetQosPolicy* offered,
                                         const DDS_LatencyBudgetQosPolicy* requested);
QNDDS_API QN_BOOLEAN OwnershipQosRxO(const DDS_OwnershipQosPolicy* offered, const DDS_OwnershipQosPolicy* requested);
QNDDS_API QN_BOOLEAN LivelinessQosRxO(const DDS_LivelinessQosPolicy* offered,
                                      const DDS_LivelinessQosPolicy* requested);
QNDDS_API QN_BOOLEAN ReliabilityQosRxO(const DDS_ReliabilityQosPolicy* offered,
                                       const DDS_ReliabilityQosPolicy* requested);
QNDDS_API QN_BOOLEAN DestinationOrderQosRxO(const DDS_DestinationOrderQosPolicy* offered,
                                            const DDS_DestinationOrderQosPolicy* requested);

QNDDS_END_C

#endif /* QNDDS_QOSHELPER_H */
