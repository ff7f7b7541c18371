/*
 * Declares the concrete publisher that the application reaches through the abstract Publisher
 * interface, and four free callbacks for writer statuses. Construction and attachment are separate
 * steps: the constructor takes no arguments, and bind then supplies the core record that m_impl
 * points to. The listener adapter and the gate are held by value and so live exactly as long as
 * the publisher object, while the core record is held by plain pointer.
 */
#ifndef QNDDS_PUBLISHERCPLUSPLUSIMPL_H
#define QNDDS_PUBLISHERCPLUSPLUSIMPL_H
// The publisher over its core record. It makes and deletes the writer pairs
// (implementation object plus the typed object the application holds) and
// hands publisher-level statuses to the application's listener.
#include "CppListenerGate.h"
#include "ListenerImpl.h"
#include "Publisher.h"

// Declared at global scope on purpose: inside the namespace the name would introduce a different
// type, DDS::PublisherImpl. Only pointers to it are used here, so the full definition is not
// needed.
struct PublisherImpl;

namespace DDS {

class PublisherCPlusPlusImpl : public Publisher {
public:
    // Receives no core record, so operations that need m_impl have to wait until bind has run.
    PublisherCPlusPlusImpl();
    // Empty, and m_impl is a raw pointer, so destroying this object does not free the core record.
    virtual ~PublisherCPlusPlusImpl() {}

    // User object, clean-up hook (when withCleanUp), core pointer, status condition.
    void bind(PublisherImpl* core, bool withCleanUp);
    // Static, so that its address fits a plain function pointer. There is no this, so the object
    // has to come in through userObject.
    static QN_INT32 CppPublisherCleanUpFunc(void* userObject);

    // The overrides from here on are declared without the override keyword. If a signature is
    // changed here but not in Publisher, the compiler accepts it as a new virtual function, and
    // calls through the interface no longer reach it.
    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_InstanceHandle_t get_instance_handle();

    virtual DDS_ReturnCode_t set_default_datawriter_qos_with_profile(const char* library_name,
                                                                     const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual DataWriter* create_datawriter_with_qos_profile(Topic* topic, const char* library_name,
                                                           const char* profile_name, const char* qos_name,
                                                           DataWriterListener* listener, DDS_StatusKindMask mask);
    virtual DataWriter* create_datawriter_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataWriterListener* listener,
                                                                     DDS_StatusKindMask mask);
    // Takes the mask by const reference, while the two profile variants above take it by value;
    // each form has to match the base declaration.
    virtual DataWriter* create_datawriter(Topic* topic, const DDS_DataWriterQos& qos, DataWriterListener* listener,
                                          const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_datawriter(DataWriter* writer);
    virtual DataWriter* lookup_datawriter(const char* topic_name);
    virtual DDS_ReturnCode_t suspend_publications();
    virtual DDS_ReturnCode_t resume_publications();
    virtual DDS_ReturnCode_t begin_coherent_changes();
    virtual DDS_ReturnCode_t end_coherent_changes();
    virtual DDS_ReturnCode_t wait_for_acknowledgments(const DDS_Duration_t& max_wait);
    virtual DomainParticipant* get_participant();
    virtual DDS_ReturnCode_t delete_contained_entities();
    virtual DDS_ReturnCode_t set_default_datawriter_qos(const DDS_DataWriterQos& qos);
    virtual DDS_ReturnCode_t get_default_datawriter_qos(DDS_DataWriterQos& qos);
    virtual DDS_ReturnCode_t copy_from_topic_qos(DDS_DataWriterQos& writer_qos, const DDS_TopicQos& topic_qos);
    virtual DDS_ReturnCode_t set_qos(const DDS_PublisherQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_PublisherQos& qos);
    virtual DDS_ReturnCode_t set_listener(PublisherListener* listener, const DDS_StatusKindMask& mask);
    virtual PublisherListener* get_listener();

    // Anything that keeps the address of this member must drop it before the publisher object is
    // destroyed.
    PublisherListenerImpl m_listener;
    PublisherImpl* m_impl;
    // Declared after m_listener, so it is destroyed before it.
    CppListenerGate m_gate;
};

// These signatures carry only the core writer and the status, neither a publisher nor a listener,
// so the receiver has to be found starting from the writer.
void PublisherListenerOfferedDeadlineMissedCallback(DataWriterImpl* writer, DDS_OfferedDeadlineMissedStatus* status);
void PublisherListenerLivelinessLostCallback(DataWriterImpl* writer, DDS_LivelinessLostStatus* status);
void PublisherListenerOfferedIncompatibleQosCallback(DataWriterImpl* writer,
                                                     DDS_OfferedIncompatibleQosStatus* status);
void PublisherListenerPublicationMatchedCallback(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status);

}  // namespace DDS

#endif  // QNDDS_PUBLISHERCPLUSPLUSIMPL_H
