#ifndef QNDDS_DISCOVEREDTOPICDATA_H
#define QNDDS_DISCOVEREDTOPICDATA_H
/* The topic sample of endpoint discovery (DATA(t)): its record, creation,
 * copy and release. Its wire form belongs to the discovery codecs. */
#include "Guid_t.h"
#include "QNDDSTypePlugin.h"
#include "QNMemPool.h"
#include "QosPolicy.h"
#include "TypeObject.h"

typedef struct DDS_TopicBuiltinTopicData {
    QN_UINT8 key[16];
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
    TypeObject* type_object;
} DDS_TopicBuiltinTopicData;

QNDDS_BEGIN_C
void DDS_TopicBuiltinTopicDataInitial(DDS_TopicBuiltinTopicData* self);
/* 0; -1 topic name, -2 type name, -10 topic data, -12 type object. */
QN_INT32 DDS_TopicBuiltinTopicDataCopy(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src);
void DDS_TopicBuiltinTopicDataDestroy(DDS_TopicBuiltinTopicData* self);
void* DiscoveredTopicDataCreateSample(QNMemPool* pool, DDS_Boolean allocMutable, const void* typeSupport);
void DiscoveredTopicDataDestroySample(QNMemPool* pool, void* sample, const void* typeSupport);
/* 0, or -1 when the record does not copy. */
QN_INT32 DiscoveredTopicDataCopySample(void* dst, const void* src, QNMemPool* pool, const void* typeSupport);
QNDDS_END_C

#endif /* QNDDS_DISCOVEREDTOPICDATA_H */
