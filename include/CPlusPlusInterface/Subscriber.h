#ifndef QNDDS_CPP_SUBSCRIBER_H
#define QNDDS_CPP_SUBSCRIBER_H
// The subscriber's interface class and its listener.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* C form. */
QNDDS_API DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos(DDS_Subscriber* self, DDS_DataReaderQos* qos);
QNDDS_API DDS_DataReader* DDS_Subscriber_create_datareader(DDS_Subscriber* self, DDS_TopicDescription* topic,
                                                           const DDS_DataReaderQos* qos,
                                                           DDS_DataReaderListener* listener,
                                                           DDS_StatusKindMask mask);
QNDDS_END_C

#ifdef __cplusplus
#include "DataReader.h"
#include "QNDDSCppWrapper.h"

namespace DDS {

class SubscriberListener : public DataReaderListener {
public:
    virtual ~SubscriberListener() {}
    virtual void on_data_on_readers(Subscriber* /*subscriber*/) {}
};

class Subscriber : public DomainEntity {
public:
    virtual ~Subscriber() {}
    virtual DDS_ReturnCode_t set_default_datareader_qos_with_profile(const char* library_name,
                                                                     const char* profile_name,
                                                                     const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name) = 0;
    virtual DataReader* create_datareader_with_qos_profile(TopicDescription* topic, const char* library_name,
                                                           const char* profile_name, const char* qos_name,
                                                           DataReaderListener* listener, DDS_StatusKindMask mask) = 0;
    virtual DataReader* create_datareader_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataReaderListener* listener,
                                                                     DDS_StatusKindMask mask) = 0;
    virtual DataReader* create_datareader(TopicDescription* topic, const DDS_DataReaderQos& qos,
                                          DataReaderListener* listener, const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_datareader(DataReader* reader) = 0;
    virtual DataReader* lookup_datareader(const char* topic_name) = 0;
    virtual DDS_ReturnCode_t begin_access() = 0;
    virtual DDS_ReturnCode_t end_access() = 0;
    virtual DDS_ReturnCode_t get_datareaders(DataReaderSeq& readers, const DDS_SampleStateMask& sample_states,
                                             const DDS_ViewStateMask& view_states,
                                             const DDS_InstanceStateMask& instance_states) = 0;
    virtual DDS_ReturnCode_t notify_datareaders() = 0;
    virtual DomainParticipant* get_participant() = 0;
    virtual DDS_ReturnCode_t delete_contained_entities() = 0;
    virtual DDS_ReturnCode_t set_default_datareader_qos(const DDS_DataReaderQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_datareader_qos(DDS_DataReaderQos& qos) = 0;
    virtual DDS_ReturnCode_t copy_from_topic_qos(DDS_DataReaderQos& reader_qos, const DDS_TopicQos& topic_qos) = 0;
    virtual DDS_ReturnCode_t set_qos(const DDS_SubscriberQos& qos) = 0;
    virtual DDS_ReturnCode_t get_qos(DDS_SubscriberQos& qos) = 0;
    virtual DDS_ReturnCode_t set_listener(SubscriberListener* listener, const DDS_StatusKindMask& mask) = 0;
    virtual SubscriberListener* get_listener() = 0;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_SUBSCRIBER_H
