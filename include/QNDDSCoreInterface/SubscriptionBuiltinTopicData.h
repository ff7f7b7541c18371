#ifndef QNDDS_SUBSCRIPTIONBUILTINTOPICDATA_H
#define QNDDS_SUBSCRIPTIONBUILTINTOPICDATA_H
/* The subscription builtin topic: what applications learn of a discovered
 * reader, with the content filter it announced. */
#include "ContentFilterProperty_t.h"
#include "ParticipantBuiltinTopicData.h"
#include "PropertyList.h"
#include "QNSequence.h"
#include "QosPolicy.h"

struct TypeObject;

typedef struct DDS_SubscriptionBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_BuiltinTopicKey_t participant_key;
    char* topic_name;
    char* type_name;
    DDS_PropertyList property_list;
    DDS_ContentFilterProperty_t content_filter_property;
    DDS_DurabilityQosPolicy durability;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_OwnershipQosPolicy ownership;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_UserDataQosPolicy user_data;
    DDS_TimeBasedFilterQosPolicy time_based_filter;
    DDS_PresentationQosPolicy presention;
    DDS_TypeConsistencyEnforcementQosPolicy type_compatibility;
    DDS_PartitionQosPolicy partition;
    DDS_TopicDataQosPolicy topic_data;
    DDS_GroupDataQosPolicy group_data;
    struct TypeObject* type_object;
} DDS_SubscriptionBuiltinTopicData;

/* set and append assign elements; the other operations copy bytes. */
QNDDS_SEQUENCE_DECLARE_C(DDS_SubscriptionBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicData)

QNDDS_BEGIN_C

QNDDS_API void DDS_SubscriptionBuiltinTopicDataInitial(DDS_SubscriptionBuiltinTopicData* self);
/* 0, or the negative code of the first step that failed. */
QNDDS_API QN_INT32 DDS_SubscriptionBuiltinTopicDataCopy(DDS_SubscriptionBuiltinTopicData* dst,
                                                        const DDS_SubscriptionBuiltinTopicData* src);
QNDDS_API void DDS_SubscriptionBuiltinTopicDataDestroy(DDS_SubscriptionBuiltinTopicData* self);

QNDDS_END_C

#endif /* QNDDS_SUBSCRIPTIONBUILTINTOPICDATA_H */
