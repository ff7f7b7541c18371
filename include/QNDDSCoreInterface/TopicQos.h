#ifndef QNDDS_TOPICQOS_H
#define QNDDS_TOPICQOS_H
/* A topic's QoS, also the source of the topic-level policies of its writers and readers. */
#include "QosPolicy.h"

typedef struct DDS_TopicQos {
    DDS_TopicDataQosPolicy topic_data;
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    DDS_TransportPriorityQosPolicy transport_priority;
    DDS_LifespanQosPolicy lifespan;
    DDS_OwnershipQosPolicy ownership;
} DDS_TopicQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_TopicQos DDS_TOPIC_QOS_DEFAULT;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultTopicQosInitial(DDS_TopicQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_TopicQosDestroy(DDS_TopicQos* qos);

QNDDS_END_C

#endif /* QNDDS_TOPICQOS_H */
