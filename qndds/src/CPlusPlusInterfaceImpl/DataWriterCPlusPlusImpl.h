/*
 * Declares the C++ face of a data writer, with traffic in two directions. Application calls go
 * down through the virtual methods to the core writer held in m_cDwImpl, and status changes come
 * back up through the free adapter functions at the end, which receive the core writer and a
 * status pointer. The constructor takes only the publisher; topic, QoS, listener and mask arrive
 * with init, so init has to succeed before the operations have a core writer to work on.
 */
#ifndef QNDDS_DATAWRITERCPLUSPLUSIMPL_H
#define QNDDS_DATAWRITERCPLUSPLUSIMPL_H
// The implementation object of a data writer: holds the core writer and
// turns every operation into one core call. The publisher constructs it,
// calls init, has the type plugin make the held object and stores that as
// the core writer's user object.
#include "CppListenerGate.h"
#include "DataWriter.h"

// Declared outside namespace DDS on purpose: inside it these lines would name different types from
// the core's global ones. Pointers are all this header needs, so code that looks inside the
// records has to include their own headers.
struct DataWriterImpl;
struct PublisherImpl;
struct TopicImpl;
struct QNDDSTypePlugin;
struct DataWriterListenerImpl;

namespace DDS {

class DataWriterCPlusPlusImpl : public DataWriter {
public:
    explicit DataWriterCPlusPlusImpl(PublisherImpl* publisher);
    virtual ~DataWriterCPlusPlusImpl();

    // 0, or -1 when the core writer cannot be made (nothing is left then).
    QN_INT32 init(TopicImpl* topic, const DDS_DataWriterQos& qos, DataWriterListener* listener,
                  const DDS_StatusKindMask& mask);
    // The core's clean-up hook of the held object: 0, -1 (not this class's
    // object, nothing deleted), -2 (the plugin could not destroy it).
    static QN_INT32 CppDataWriterCleanUpFunc(void* userObject);

    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual DDS_ReturnCode_t get_liveliness_lost_status(DDS_LivelinessLostStatus& status);
    virtual DDS_ReturnCode_t assert_liveliness();
    virtual DDS_ReturnCode_t get_offered_deadline_missed_status(DDS_OfferedDeadlineMissedStatus& status);
    virtual DDS_ReturnCode_t get_offered_incompatible_qos_status(DDS_OfferedIncompatibleQosStatus& status);
    virtual DDS_ReturnCode_t get_publication_matched_status(DDS_PublicationMatchedStatus& status);
    virtual DDS_ReturnCode_t get_matched_subscriptions(DDS_InstanceHandleSeq& subscription_handles);
    virtual DDS_ReturnCode_t get_matched_subscription_data(DDS_SubscriptionBuiltinTopicData& subscription_data,
                                                           const DDS_InstanceHandle_t& subscription_handle);
    virtual DDS_ReturnCode_t wait_for_acknowledgments(const DDS_Duration_t& max_wait);
    virtual Topic* get_topic();
    virtual Publisher* get_publisher();
    virtual DDS_ReturnCode_t set_qos(const DDS_DataWriterQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_DataWriterQos& qos);
    virtual DDS_ReturnCode_t set_listener(DataWriterListener* listener, const DDS_StatusKindMask& mask);
    virtual DataWriterListener* get_listener();
    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_InstanceHandle_t get_instance_handle();
    virtual DDS_ReturnCode_t get_send_status(DDS_PublicationSendStatusSeq& statuses);
    virtual DDS_ReturnCode_t print_send_status(DDS_PublicationSendStatusSeq& statuses);
    virtual DDS_ReturnCode_t get_send_status_w_handle(DDS_PublicationSendStatus& status,
                                                      const DDS_InstanceHandle_t* subscription_handle);
    virtual DDS_ReturnCode_t flush();
    // The untype operations take samples and key holders as void pointers, so the compiler cannot
    // check them. The caller must pass data of the type this writer was created for.
    virtual DDS_InstanceHandle_t register_instance_untype(const void* instance_data, const DDS_Time_t* timestamp);
    virtual DDS_ReturnCode_t unregister_instance_untype(const void* instance_data, const DDS_InstanceHandle_t& handle,
                                                        const DDS_Time_t* timestamp);
    virtual DDS_ReturnCode_t get_key_value_untype(void* key_holder, const DDS_InstanceHandle_t& handle);
    virtual DDS_InstanceHandle_t lookup_instance_untype(const void* key_holder);
    virtual DDS_ReturnCode_t write_untype_w_dst(const void* instance_data, const DDS_InstanceHandle_t& handle,
                                                const DDS_Time_t* timestamp, const DDS_InstanceHandle_t* dst_handle);
    virtual DDS_ReturnCode_t dispose_untype(const void* instance_data, const DDS_InstanceHandle_t& instance_handle,
                                            const DDS_Time_t* timestamp);

    PublisherImpl* m_pubImpl;
    // This is the record with the core's callback pointers, not the application's listener, which
    // get_listener returns as a DataWriterListener.
    DataWriterListenerImpl* m_listener;
    DataWriterImpl* m_cDwImpl;
    QNDDSTypePlugin* m_typePlugin;
    // Held by value, so the gate ends with this object. No listener callback may still be inside
    // it when the object is deleted.
    CppListenerGate m_gate;

private:
    // Private so that outside code cannot copy: a copy would carry the same core writer and
    // listener record pointers as the first object, next to a gate of its own.
    DataWriterCPlusPlusImpl(const DataWriterCPlusPlusImpl&);
    DataWriterCPlusPlusImpl& operator=(const DataWriterCPlusPlusImpl&);
};

// The adapters of the core writer's listener record.
void DataWriterListenerLivelinessLostCallbackImpl(DataWriterImpl* writer, DDS_LivelinessLostStatus* status);
// These are plain functions because the core's record stores C function pointers, which carry no
// object. Each adapter has to find its C++ objects from the writer argument.
void DataWriterListenerOfferedDeadlineMissedCallbackImpl(DataWriterImpl* writer,
                                                         DDS_OfferedDeadlineMissedStatus* status);
void DataWriterListenerOfferedIncompatibleQosCallbackImpl(DataWriterImpl* writer,
                                                          DDS_OfferedIncompatibleQosStatus* status);
void DataWriterListenerPublicationMatchedCallbackImpl(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status);

}  // namespace DDS

#endif  // QNDDS_DATAWRITERCPLUSPLUSIMPL_H
