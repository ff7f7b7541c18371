/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_PARTICIPANT_H
#define EXAMPLE_API_PARTICIPANT_H
#include "DomainParticipantFactory.h"
/* Entities are incomplete types that callers can hold only by pointer, while the QoS structs are
   complete and can be declared as variables. A writer is reached through separate topic and
   publisher objects, or by one call on the participant. */
typedef struct DDS_Topic DDS_Topic;
typedef struct DDS_Publisher DDS_Publisher;
typedef struct DDS_DataWriter DDS_DataWriter;
/* The member is there because standard C does not allow a struct without members. */
typedef struct DDS_TopicQos { int placeholder; } DDS_TopicQos;
typedef struct DDS_PublisherQos { int placeholder; } DDS_PublisherQos;
typedef struct DDS_TypeSupport DDS_TypeSupport;
extern const DDS_TopicQos DDS_TOPIC_QOS_DEFAULT;
extern const DDS_PublisherQos DDS_PUBLISHER_QOS_DEFAULT;
DDS_Topic* DDS_DomainParticipant_create_topic(DDS_DomainParticipant* p, const char* name, const char* type,
                                              const DDS_TopicQos* qos, void* listener, DDS_StatusMask mask);
DDS_Publisher* DDS_DomainParticipant_create_publisher(DDS_DomainParticipant* p, const DDS_PublisherQos* qos,
                                                      void* listener, DDS_StatusMask mask);
/* Takes the topic as a name and the type support as a pointer, so the caller passes neither a
   topic nor a publisher object. */
DDS_DataWriter* DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(
    DDS_DomainParticipant* p, const char* topic, DDS_TypeSupport* type, const char* lib, const char* profile,
    const char* qos, void* listener, DDS_StatusMask mask);
DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant* p);
#endif
