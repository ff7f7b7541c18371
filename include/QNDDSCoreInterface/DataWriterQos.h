#ifndef QNDDS_DATAWRITERQOS_H
#define QNDDS_DATAWRITERQOS_H
/* A data writer's QoS. */
#include "QosPolicy.h"

typedef struct DDS_DataWriterQos {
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
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_OwnershipStrengthQosPolicy ownership_strength;
    DDS_WriterDataLifecycleQosPolicy writer_data_lifecycle;
    DDS_BatchQosPolicy batch;
    DDS_PublishModeQosPolicy publish_mode;
    DDS_DataWriterProtocolQosPolicy protocol;
    DDS_DataWriterResourceLimitsQosPolicy writer_resource_limits;
    DDS_DataWriterMessageModeQosPolicy message_mode;
    DDS_TransportConfigQosPolicy receive_addresses;
    DDS_PropertyQosPolicy property;
} DDS_DataWriterQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_DataWriterQos DDS_DATAWRITER_QOS_DEFAULT;
/* Start from the parent's default, then take the topic-level policies from the topic. */
QNDDS_API extern const DDS_DataWriterQos DDS_DATAWRITER_QOS_USE_TOPIC_QOS;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultDataWriterQosInitial(DDS_DataWriterQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_DataWriterQosDestroy(DDS_DataWriterQos* qos);

QNDDS_END_C

#endif /* QNDDS_DATAWRITERQOS_H */
