#ifndef QNDDS_DOMAINPARTICIPANTFACTORYQOS_H
#define QNDDS_DOMAINPARTICIPANTFACTORYQOS_H
/* The participant factory's QoS: logger, profile files, properties. */
#include "QosPolicy.h"

typedef struct DDS_DomainParticipantFactoryQos {
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_LogQosPolicy dds_log;
    DDS_ULong min_dma_copy_size; /* size threshold in bytes for DMA copies */
    DDS_QosProfileQosPolicy qos_profile;
    DDS_PropertyQosPolicy property;
} DDS_DomainParticipantFactoryQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_DomainParticipantFactoryQos DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API void DDS_DefaultDomainParticipantFactoryQosInitial(DDS_DomainParticipantFactoryQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_DomainParticipantFactoryQosDestroy(DDS_DomainParticipantFactoryQos* qos);

QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYQOS_H */
