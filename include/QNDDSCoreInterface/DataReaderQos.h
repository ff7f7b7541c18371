#ifndef QNDDS_DATAREADERQOS_H
#define QNDDS_DATAREADERQOS_H
/* A data reader's QoS. */
#include "QosPolicy.h"

typedef struct DDS_DataReaderQos {
    DDS_DurabilityQosPolicy durability;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_TimeBasedFilterQosPolicy time_based_filter;
    DDS_ReaderDataLifecycleQosPolicy reader_data_lifecycle;
    DDS_TypeConsistencyEnforcementQosPolicy type_compatibility;
    DDS_TransportConfigQosPolicy receive_addresses;
    DDS_PropertyQosPolicy property;
    QN_BOOLEAN breakpoint_resume; /* resume from the persisted last sequence number per writer */
    DDS_QualityEvaluationQosPolicy quality_evaluation;
} DDS_DataReaderQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_DataReaderQos DDS_DATAREADER_QOS_DEFAULT;
/* Start from the parent's default, then take the topic-level policies from the topic. */
QNDDS_API extern const DDS_DataReaderQos DDS_DATAREADER_QOS_USE_TOPIC_QOS;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultDataReaderQosInitial(DDS_DataReaderQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_DataReaderQosDestroy(DDS_DataReaderQos* qos);

QNDDS_END_C

#endif /* QNDDS_DATAREADERQOS_H */
