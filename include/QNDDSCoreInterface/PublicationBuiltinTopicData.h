#ifndef QNDDS_PUBLICATIONBUILTINTOPICDATA_H
#define QNDDS_PUBLICATIONBUILTINTOPICDATA_H
/* The publication builtin topic: what applications learn of a discovered
 * writer. Names, sequences and the type object are owned by the record. */
#include "ParticipantBuiltinTopicData.h"
#include "PropertyList.h"
#include "QNSequence.h"
#include "QosPolicy.h"

struct TypeObject;

typedef struct DDS_PublicationBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_BuiltinTopicKey_t participant_key;
    char* topic_name;
    char* type_name;
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_PropertyList property_list;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_LifespanQosPolicy lifespan;
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_OwnershipStrengthQosPolicy ownership_strength;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_PresentationQosPolicy presention;
    DDS_PartitionQosPolicy partition;
    DDS_TopicDataQosPolicy topic_data;
    DDS_GroupDataQosPolicy group_data;
    struct TypeObject* type_object;
} DDS_PublicationBuiltinTopicData;

/* set and append assign elements; the other operations copy bytes. */
QNDDS_SEQUENCE_DECLARE_C(DDS_PublicationBuiltinTopicDataSeq, DDS_PublicationBuiltinTopicData)

QNDDS_BEGIN_C

QNDDS_API void DDS_PublicationBuiltinTopicDataInitial(DDS_PublicationBuiltinTopicData* self);
/* 0, or the negative code of the first step that failed. */
QNDDS_API QN_INT32 DDS_PublicationBuiltinTopicDataCopy(DDS_PublicationBuiltinTopicData* dst,
                                                       const DDS_PublicationBuiltinTopicData* src);
QNDDS_API void DDS_PublicationBuiltinTopicDataDestroy(DDS_PublicationBuiltinTopicData* self);

QNDDS_END_C

#endif /* QNDDS_PUBLICATIONBUILTINTOPICDATA_H */
