#ifndef QNDDS_PUBLISHERQOS_H
#define QNDDS_PUBLISHERQOS_H
/* A publisher's QoS. */
#include "QosPolicy.h"

typedef struct DDS_PublisherQos {
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_GroupDataQosPolicy group_data;
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_AsynchronousPublisherQosPolicy asynchronous_publisher;
} DDS_PublisherQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_PublisherQos DDS_PUBLISHER_QOS_DEFAULT;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultPublisherQosInitial(DDS_PublisherQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_PublisherQosDestroy(DDS_PublisherQos* qos);

QNDDS_END_C

#endif /* QNDDS_PUBLISHERQOS_H */
