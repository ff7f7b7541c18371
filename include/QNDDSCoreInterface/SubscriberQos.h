#ifndef QNDDS_SUBSCRIBERQOS_H
#define QNDDS_SUBSCRIBERQOS_H
/* A subscriber's QoS. */
#include "QosPolicy.h"

typedef struct DDS_SubscriberQos {
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_GroupDataQosPolicy group_data;
    DDS_EntityFactoryQosPolicy entity_factory;
} DDS_SubscriberQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_SubscriberQos DDS_SUBSCRIBER_QOS_DEFAULT;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultSubscriberQosInitial(DDS_SubscriberQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_SubscriberQosDestroy(DDS_SubscriberQos* qos);

QNDDS_END_C

#endif /* QNDDS_SUBSCRIBERQOS_H */
