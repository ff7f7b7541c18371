#ifndef QNDDS_TOPICBUILTINTOPICDATA_H
#define QNDDS_TOPICBUILTINTOPICDATA_H
/* The topic builtin topic: what applications learn of a discovered topic.
 * history and resource_limits never travel. */
#include "ParticipantBuiltinTopicData.h"
#include "QNSequence.h"
#include "QosPolicy.h"

struct TypeObject;

typedef struct DDS_TopicBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    char* topic_name;
    char* type_name;
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_TransportPriorityQosPolicy transport_priority;
    DDS_LifespanQosPolicy lifespan;
    DDS_OwnershipQosPolicy ownership;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_TopicDataQosPolicy topic_data;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    struct TypeObject* type_object;
} DDS_TopicBuiltinTopicData;

/* set and append assign elements; the other operations copy bytes. */
QNDDS_SEQUENCE_DECLARE_C(DDS_TopicBuiltinTopicDataSeq, DDS_TopicBuiltinTopicData)

QNDDS_BEGIN_C

QNDDS_API void DDS_TopicBuiltinTopicDataInitial(DDS_TopicBuiltinTopicData* self);
/* 0, or the negative code of the first step that failed. */
QNDDS_API QN_INT32 DDS_TopicBuiltinTopicDataCopy(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src);
QNDDS_API void DDS_TopicBuiltinTopicDataDestroy(DDS_TopicBuiltinTopicData* self);

QNDDS_END_C

#endif /* QNDDS_TOPICBUILTINTOPICDATA_H */
