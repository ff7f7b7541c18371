#ifndef QNDDS_CPP_PUBLISHER_H
#define QNDDS_CPP_PUBLISHER_H
// The publisher's interface class and its listener.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* C form. */
QNDDS_API DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos(DDS_Publisher* self, DDS_DataWriterQos* qos);
QNDDS_API DDS_DataWriter* DDS_Publisher_create_datawriter(DDS_Publisher* self, DDS_Topic* topic,
                                                          const DDS_DataWriterQos* qos,
                                                          DDS_DataWriterListener* listener, DDS_StatusKindMask mask);
QNDDS_END_C

#ifdef __cplusplus
#include "DataWriter.h"
#include "QNDDSCppWrapper.h"

namespace DDS {

class PublisherListener : public DataWriterListener {
public:
    virtual ~PublisherListener() {}
};

class Publisher : public DomainEntity {
public:
    virtual ~Publisher() {}
    virtual DDS_ReturnCode_t set_default_datawriter_qos_with_profile(const char* library_name,
                                                                     const char* profile_name,
                                                                     const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name) = 0;
    virtual DataWriter* create_datawriter_with_qos_profile(Topic* topic, const char* library_name,
                                                           const char* profile_name, const char* qos_name,
                                                           DataWriterListener* listener, DDS_StatusKindMask mask) = 0;
    virtual DataWriter* create_datawriter_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataWriterListener* listener,
                                                                     DDS_StatusKindMask mask) = 0;
    virtual DataWriter* create_datawriter(Topic* topic, const DDS_DataWriterQos& qos, DataWriterListener* listener,
                                          const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_datawriter(DataWriter* writer) = 0;
    virtual DataWriter* lookup_datawriter(const char* topic_name) = 0;
    virtual DDS_ReturnCode_t suspend_publications() = 0;
    virtual DDS_ReturnCode_t resume_publications() = 0;
    virtual DDS_ReturnCode_t begin_coherent_changes() = 0;
    virtual DDS_ReturnCode_t end_coherent_changes() = 0;
    virtual DDS_ReturnCode_t wait_for_acknowledgments(const DDS_Duration_t& max_wait) = 0;
    virtual DomainParticipant* get_participant() = 0;
    virtual DDS_ReturnCode_t delete_contained_entities() = 0;
    virtual DDS_ReturnCode_t set_default_datawriter_qos(const DDS_DataWriterQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_datawriter_qos(DDS_DataWriterQos& qos) = 0;
    virtual DDS_ReturnCode_t copy_from_topic_qos(DDS_DataWriterQos& writer_qos, const DDS_TopicQos& topic_qos) = 0;
    virtual DDS_ReturnCode_t set_qos(const DDS_PublisherQos& qos) = 0;
    virtual DDS_ReturnCode_t get_qos(DDS_PublisherQos& qos) = 0;
    virtual DDS_ReturnCode_t set_listener(PublisherListener* listener, const DDS_StatusKindMask& mask) = 0;
    virtual PublisherListener* get_listener() = 0;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_PUBLISHER_H
