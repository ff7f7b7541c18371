#ifndef QNDDS_QNQOSLIBRARY_H
#define QNDDS_QNQOSLIBRARY_H
/* XML QoS profiles: the readers that lay QoS policy and entity QoS elements
 * onto records. Every reader returns 0 on success and a negative number on
 * failure, after logging a chain of records from the innermost element
 * outwards; a reader changes only the fields whose elements it reads. */
#include "DefaultQos.h"
#include "QNXMLParser.h"

QNDDS_BEGIN_C

/* Element checks: 0 when single (no later element of the name), a leaf (no
 * child), or both; else logged and negative. */
QNDDS_API QN_INT32 QNXMLIsSingleElement(QNXMLElement* element);
QNDDS_API QN_INT32 QNXMLIsLeafElement(QNXMLElement* element);
QNDDS_API QN_INT32 QNXMLIsSingleLeafElement(QNXMLElement* element);

/* Value parsers; the destination is written only on success (an empty
 * integer text sets it to 0 and fails). */
QNDDS_API QN_INT32 QNStringToBoolean(const char* text, DDS_Boolean* value);
QNDDS_API QN_INT32 QNStringToInt32(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToInt32wUnlimited(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToDurationSec(const char* text, QN_INT32* value);
QNDDS_API QN_INT32 QNStringToDurationNanoSec(const char* text, QN_UINT32* value);

QNDDS_API QN_INT32 DurabilityQosPolicyKindFromString(const char* text, DDS_DurabilityQosPolicyKind* kind);
QNDDS_API QN_INT32 HistoryQosPolicyKindFromString(const char* text, DDS_HistoryQosPolicyKind* kind);
QNDDS_API QN_INT32 ReliabilityQosPolicyKindFromString(const char* text, DDS_ReliabilityQosPolicyKind* kind);
QNDDS_API QN_INT32 DestinationOrderQosPolicyKindFromString(const char* text, DDS_DestinationOrderQosPolicyKind* kind);
QNDDS_API QN_INT32 LivelinessQosPolicyKindFromString(const char* text, DDS_LivelinessQosPolicyKind* kind);
QNDDS_API QN_INT32 OwnershipQosPolicyKindFromString(const char* text, DDS_OwnershipQosPolicyKind* kind);
QNDDS_API QN_INT32 PresentationQosPolicyAccessScopeKindFromString(const char* text,
                                                                  DDS_PresentationQosPolicyAccessScopeKind* kind);
QNDDS_API QN_INT32 PublishModeQosPolicyKindFromString(const char* text, DDS_PublishModeQosPolicyKind* kind);
QNDDS_API QN_INT32 TypeConsistencyKindFromString(const char* text, DDS_TypeConsistencyKind* kind);
QNDDS_API QN_INT32 ReceiverThreadKindFromString(const char* text, DDS_ReceiverThreadKind* kind);
QNDDS_API QN_INT32 DataWriterResourceLimitsInstanceReplacementKindFromString(
    const char* text, DDS_DataWriterResourceLimitsInstanceReplacementKind* kind);

/* Compound values. String and integer sequences replace what the sequence
 * held; property sequences append to it. */
QNDDS_API QN_INT32 DurationFromXMLElement(DDS_Duration_t* duration, QNXMLElement* element);
QNDDS_API QN_INT32 QNStringSeqFromXMLElement(DDS_StringSeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 QNUInt32SeqFromXMLElement(DDS_ULongSeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 PropertyFromXMlElement(DDS_Property_t* property, QNXMLElement* element);
QNDDS_API QN_INT32 BinaryPropertyFromXMlElement(DDS_BinaryProperty_t* property, QNXMLElement* element);
QNDDS_API QN_INT32 PropertySeqFromXMLElement(DDS_PropertySeq* seq, QNXMLElement* element);
QNDDS_API QN_INT32 BinaryPropertySeqFromXMLElement(DDS_BinaryPropertySeq* seq, QNXMLElement* element);
/* The byte-list form of octet data under a value element carrying "sequenceMaxLength". */
QNDDS_API QN_INT32 ParseHexQosDataXMLElement(QNXMLElement* value, DDS_CharSeq* data);

/* Policy elements. */
QNDDS_API QN_INT32 DurabilityQosPolicyFromXMLElement(DDS_DurabilityQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DurabilityServiceQosPolicyFromXMLElement(DDS_DurabilityServiceQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 DeadlineQosPolicyFromXMLElement(DDS_DeadlineQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 LatencyBudgetQosPolicyFromXMLElement(DDS_LatencyBudgetQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 LivelinessQosPolicyFromXMLElement(DDS_LivelinessQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ReliabilityQosPolicyFromXMLElement(DDS_ReliabilityQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DestinationOrderQosPolicyFromXMLElement(DDS_DestinationOrderQosPolicy* policy,
                                                           QNXMLElement* element);
QNDDS_API QN_INT32 HistoryQosPolicyFromXMLElement(DDS_HistoryQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ResourceLimitsQosPolicyFromXMLElement(DDS_ResourceLimitsQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 TransportPriorityQosPolicyFromXMLElement(DDS_TransportPriorityQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 LifespanQosPolicyFromXMLElement(DDS_LifespanQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 UserDataQosPolicyFromXMLElement(DDS_UserDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 TopicDataQosPolicyFromXMLElement(DDS_TopicDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 GroupDataQosPolicyFromXMLElement(DDS_GroupDataQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 OwnershipQosPolicyFromXMLElement(DDS_OwnershipQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 OwnershipStrengthQosPolicyFromXMLElement(DDS_OwnershipStrengthQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 WriterDataLifecycleQosPolicyFromXMLElement(DDS_WriterDataLifecycleQosPolicy* policy,
                                                              QNXMLElement* element);
QNDDS_API QN_INT32 TimeBasedFilterQosPolicyFromXMLElement(DDS_TimeBasedFilterQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 ReaderDataLifecycleQosPolicyFromXMLElement(DDS_ReaderDataLifecycleQosPolicy* policy,
                                                              QNXMLElement* element);
QNDDS_API QN_INT32 TypeConsistencyEnforcementQosPolicyFromXMLElement(DDS_TypeConsistencyEnforcementQosPolicy* policy,
                                                                     QNXMLElement* element);
QNDDS_API QN_INT32 TransportConfigQosPolicyFromXMLElement(DDS_TransportConfigQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 PartitionQosPolicyFromXMLElement(DDS_PartitionQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PropertyQosPolicyFromXMLElement(DDS_PropertyQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 QualityEvaluationQosPolicyFromXMLElement(DDS_QualityEvaluationQosPolicy* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 BatchQosPolicyFromXMLElement(DDS_BatchQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PublishModeQosPolicyFromXMLElement(DDS_PublishModeQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterProtocolQosPolicyFromXMLElement(DDS_DataWriterProtocolQosPolicy* policy,
                                                             QNXMLElement* element);
QNDDS_API QN_INT32 RtpsReliableWriterProtocolFromXMLElement(DDS_RtpsReliableWriterProtocol* policy,
                                                            QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterResourceLimitsQosPolicyFromXMLElement(DDS_DataWriterResourceLimitsQosPolicy* policy,
                                                                   QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterMessageModeQosPolicyFromXMLElement(DDS_DataWriterMessageModeQosPolicy* policy,
                                                                QNXMLElement* element);
QNDDS_API QN_INT32 EntityFactoryQosPolicyFromXMLElement(DDS_EntityFactoryQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 PresentationQosPolicyFromXMLElement(DDS_PresentationQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 AsynchronousPublisherQosFromXMLElement(DDS_AsynchronousPublisherQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 DDSLogQosPolicyFromXMLElement(DDS_LogQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 QosProfileQosPolicyFromXMLElement(DDS_QosProfileQosPolicy* policy, QNXMLElement* element);
QNDDS_API QN_INT32 ReceiverThreadConfigQosPolicyFromXMLElement(DDS_ReceiverThreadConfigQosPolicy* policy,
                                                               QNXMLElement* element);
QNDDS_API QN_INT32 ThreadCoreAffinityQosPolicyFromXMLElement(DDS_ThreadCoreAffinityQosPolicy* policy,
                                                             QNXMLElement* element);
QNDDS_API QN_INT32 DiscoveryConfigQosPolicyFromXMLElement(DDS_DiscoveryConfigQosPolicy* policy,
                                                          QNXMLElement* element);
QNDDS_API QN_INT32 DDSMsgStatisticsInfoQosPolicyFromXMLElement(DDS_MsgStatisticsInfoQosPolicy* policy,
                                                               QNXMLElement* element);
QNDDS_API QN_INT32 GatewayQosPolicyFromXMLElement(DDS_GatewayQosPolicy* policy, QNXMLElement* element);

/* Entity QoS elements; each ends with the kind's consistency check. */
QNDDS_API QN_INT32 DataReaderQosFromXMLElement(DDS_DataReaderQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DataWriterQosFromXMLElement(DDS_DataWriterQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 TopicQosFromXMLElement(DDS_TopicQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 PublisherQosFromXMLElement(DDS_PublisherQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 SubscriberQosFromXMLElement(DDS_SubscriberQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DomainParticipantQosFromXMLElement(DDS_DomainParticipantQos* qos, QNXMLElement* element);
QNDDS_API QN_INT32 DomainParticipantFactoryQosFromXMLElement(DDS_DomainParticipantFactoryQos* qos,
                                                             QNXMLElement* element);

QNDDS_END_C

#endif /* QNDDS_QNQOSLIBRARY_H */
