/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_DEFAULTQOS_H
#define EXAMPLE_API_DEFAULTQOS_H
#include "DomainParticipant.h"
typedef struct DDS_DataWriterQos { struct { DDS_Long depth; } history; } DDS_DataWriterQos;
void DDS_DefaultDomainParticipantQosInitial(DDS_DomainParticipantQos* qos);
void DDS_DefaultDataWriterQosInitial(DDS_DataWriterQos* qos);
#endif
