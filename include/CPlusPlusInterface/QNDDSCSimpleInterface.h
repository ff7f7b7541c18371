#ifndef QNDDS_C_SIMPLEINTERFACE_H
#define QNDDS_C_SIMPLEINTERFACE_H
/* The C simple interface: the DDSIF functions over the C entity interface,
 * with QoS by name from the library "default_lib" and the profile
 * "default_profile". */
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"

QNDDS_BEGIN_C
/* The factory from the profile file (NULL: "QNDDS_QOS_PROFILES.xml"). */
QNDDS_API DDS_DomainParticipantFactory* DDS_Init(const char* qosFilePath, const char* qosName);
/* No listener, no status. */
QNDDS_API DDS_DomainParticipant* DDS_CreateDP(DDS_DomainId_t domainId, const char* qos_name);
/* On the auto-created publisher (subscriber), every status to the listener. */
QNDDS_API DDS_DataWriter* DDS_PubTopic(DDS_DomainParticipant* participant, const char* topicName,
                                       DDS_TypeSupport* typeSupport, const char* qos_name,
                                       DDS_DataWriterListener* listener);
QNDDS_API DDS_DataReader* DDS_SubTopic(DDS_DomainParticipant* participant, const char* topicName,
                                       DDS_TypeSupport* typeSupport, const char* qos_name,
                                       DDS_DataReaderListener* listener);
/* Deletes every participant, C and C++ alike, and finalises the factory. */
QNDDS_API DDS_ReturnCode_t DDS_Finalize(void);
QNDDS_END_C

#endif /* QNDDS_C_SIMPLEINTERFACE_H */
