/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_SIMPLE_H
#define EXAMPLE_API_SIMPLE_H
#include "DomainParticipant.h"
DDS_DomainParticipantFactory* DDS_Init(const char* file, const char* qos);
DDS_DomainParticipant* DDS_CreateDP(DDS_DomainId_t id, const char* qos);
DDS_DataWriter* DDS_PubTopic(DDS_DomainParticipant* p, const char* topic, DDS_TypeSupport* type, const char* qos,
                             void* listener);
void DDS_Finalize(void);
#endif
