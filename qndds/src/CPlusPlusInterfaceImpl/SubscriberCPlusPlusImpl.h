#ifndef QNDDS_SUBSCRIBERCPLUSPLUSIMPL_H
#define QNDDS_SUBSCRIBERCPLUSPLUSIMPL_H
// The subscriber over its core record. It makes and deletes the reader pairs
// and hands subscriber-level statuses to the application's listener.
#include "CppListenerGate.h"
#include "ListenerImpl.h"
#include "Subscriber.h"

struct SubscriberImpl;

namespace DDS {

class SubscriberCPlusPlusImpl : public Subscriber {
public:
    SubscriberCPlusPlusImpl();
    virtual ~SubscriberCPlusPlusImpl() {}

    // User object, clean-up hook (when withCleanUp), core pointer, status condition.
    void bind(SubscriberImpl* core, bool withCleanUp);
    static QN_INT32 CppSubscriberCleanUpFunc(void* userObject);

    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_InstanceHandle_t get_instance_handle();

    virtual DDS_ReturnCode_t set_default_datareader_qos_with_profile(const char* library_name,
                                                                     const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual DataReader* create_datareader_with_qos_profile(TopicDescription* topic, const char* library_name,
                                                           const char* profile_name, const char* qos_name,
                                                           DataReaderListener* listener, DDS_StatusKindMask mask);
    virtual DataReader* create_datareader_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataReaderListener* listener,
                                                                     DDS_StatusKindMask mask);
    virtual DataReader* create_datareader(TopicDescription* topic, const DDS_DataReaderQos& qos,
                                          DataReaderListener* listener, const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_datareader(DataReader* reader);
    virtual DataReader* lookup_datareader(const char* topic_name);
    virtual DDS_ReturnCode_t begin_access();
    virtual DDS_ReturnCode_t end_access();
    virtual DDS_ReturnCode_t get_datareaders(DataReaderSeq& readers, const DDS_SampleStateMask& sample_states,
                                             const DDS_ViewStateMask& view_states,
                                             const DDS_InstanceStateMask& instance_states);
    virtual DDS_ReturnCode_t notify_datareaders();
    virtual DomainParticipant* get_participant();
    virtual DDS_ReturnCode_t delete_contained_entities();
    virtual DDS_ReturnCode_t set_default_datareader_qos(const DDS_DataReaderQos& qos);
    virtual DDS_ReturnCode_t get_default_datareader_qos(DDS_DataReaderQos& qos);
    virtual DDS_ReturnCode_t copy_from_topic_qos(DDS_DataReaderQos& reader_qos, const DDS_TopicQos& topic_qos);
    virtual DDS_ReturnCode_t set_qos(const DDS_SubscriberQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_SubscriberQos& qos);
    virtual DDS_ReturnCode_t set_listener(SubscriberListener* listener, const DDS_StatusKindMask& mask);
    virtual SubscriberListener* get_listener();

    SubscriberImpl* m_cSubscriber;
    SubscriberListenerImpl m_listener;
    CppListenerGate m_gate;
};

void SubscriberListenerDataOnReadersCallbackImpl(SubscriberImpl* subscriber);
void SubscriberListenerDataAvailableCallback(DataReaderImpl* reader);
void SubscriberListenerRequestedDeadlineMissedCallback(DataReaderImpl* reader,
                                                       DDS_RequestedDeadlineMissedStatus* status);
void SubscriberListenerLivelinessChangedCallback(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status);
void SubscriberListenerRequestedIncompatibleQosCallback(DataReaderImpl* reader,
                                                        DDS_RequestedIncompatibleQosStatus* status);
void SubscriberListenerSampleRejectedCallback(DataReaderImpl* reader, DDS_SampleRejectedStatus* status);
void SubscriberListenerSubscriptionMatchedCallback(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status);
void SubscriberListenerSampleLostCallback(DataReaderImpl* reader, DDS_SampleLostStatus* status);

}  // namespace DDS

#endif  // QNDDS_SUBSCRIBERCPLUSPLUSIMPL_H
