#ifndef QNDDS_DOMAINPARTICIPANTQOS_H
#define QNDDS_DOMAINPARTICIPANTQOS_H
/* A domain participant's QoS: its address lists, threads and discovery timing. */
#include "QosPolicy.h"

typedef struct DDS_DomainParticipantQos {
    DDS_UserDataQosPolicy user_data;
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_ReceiverThreadConfigQosPolicy receiver_thread_config;
    DDS_TransportConfigQosPolicy domain_destination_addresses;
    DDS_TransportConfigQosPolicy domain_receive_addresses;
    DDS_TransportConfigQosPolicy pdp_send_addresses;
    DDS_TransportConfigQosPolicy pdp_destination_addresses;
    DDS_TransportConfigQosPolicy pdp_receive_addresses;
    DDS_TransportConfigQosPolicy metatraffic_receive_addresses;
    DDS_TransportConfigQosPolicy usertraffic_receive_addresses;
    DDS_ThreadCoreAffinityQosPolicy thread_core_affinity;
    DDS_DiscoveryConfigQosPolicy discovery_config;
    DDS_MsgStatisticsInfoQosPolicy message_staticstics_info_config; /* spelled so: callers use this name */
    DDS_Boolean rtps_message_little_endian;
    DDS_PropertyQosPolicy property;
    DDS_GatewayQosPolicy gateway;
} DDS_DomainParticipantQos;

QNDDS_BEGIN_C

/* Sentinel: its address stands for the parent's current default; never filled. */
QNDDS_API extern const DDS_DomainParticipantQos DDS_DOMAINPARTICIPANT_QOS_DEFAULT;

/* Zeroes the record, then sets every default and initialises every owned
 * sequence; what the record held before is overwritten, not released. */
QNDDS_API QN_INT32 DDS_DefaultDomainParticipantQosInitial(DDS_DomainParticipantQos* qos);
/* Finalises the owned sequences; a second call does nothing further. */
QNDDS_API void DDS_DomainParticipantQosDestroy(DDS_DomainParticipantQos* qos);

QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTQOS_H */
