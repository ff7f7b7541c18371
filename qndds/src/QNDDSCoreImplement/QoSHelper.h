#ifndef QNDDS_QOSHELPER_H
#define QNDDS_QOSHELPER_H
/* Deep-copy assignment of the entity QoS records and the copy of the
 * topic-level policies into a writer or reader QoS. An assignment's target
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

QNDDS_END_C

#endif /* QNDDS_QOSHELPER_H */
