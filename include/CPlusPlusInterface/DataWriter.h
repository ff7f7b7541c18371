#ifndef QNDDS_CPP_DATAWRITER_H
#define QNDDS_CPP_DATAWRITER_H
// A data writer is two objects: the typed one users hold (QNDDSDataWriter<T>)
// and the implementation that holds the core writer; the held one forwards
// to the implementation through m_impl.
#include "QNDDSCEntity.h"

#ifdef __cplusplus
#include "Condition.h"
#include "QNDDSCppWrapper.h"
#include "QNSeqTypeDefine.h"
#include "SubscriptionBuiltinTopicData.h"

namespace DDS {

class DataWriterListener : public Listener {
public:
    virtual ~DataWriterListener() {}
    virtual void on_liveliness_lost(DataWriter* writer, const DDS_LivelinessLostStatus& status);
    virtual void on_offered_deadline_missed(DataWriter* writer, const DDS_OfferedDeadlineMissedStatus& status);
    virtual void on_offered_incompatible_qos(DataWriter* writer, const DDS_OfferedIncompatibleQosStatus& status);
    virtual void on_publication_matched(DataWriter* writer, const DDS_PublicationMatchedStatus& status);
};

inline void DataWriterListener::on_liveliness_lost(DataWriter*, const DDS_LivelinessLostStatus&) {}
inline void DataWriterListener::on_offered_deadline_missed(DataWriter*, const DDS_OfferedDeadlineMissedStatus&) {}
inline void DataWriterListener::on_offered_incompatible_qos(DataWriter*, const DDS_OfferedIncompatibleQosStatus&) {}
inline void DataWriterListener::on_publication_matched(DataWriter*, const DDS_PublicationMatchedStatus&) {}

class DataWriter : public DomainEntity {
protected:
    virtual ~DataWriter() {}

public:
    explicit DataWriter(DataWriter* impl);
    DataWriter* get_impl() const { return m_impl; }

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
    // The untyped sample operations; on a held object they reach nothing.
    virtual DDS_InstanceHandle_t register_instance_untype(const void* instance_data, const DDS_Time_t* timestamp);
    virtual DDS_ReturnCode_t unregister_instance_untype(const void* instance_data, const DDS_InstanceHandle_t& handle,
                                                        const DDS_Time_t* timestamp);
    virtual DDS_ReturnCode_t get_key_value_untype(void* key_holder, const DDS_InstanceHandle_t& handle);
    virtual DDS_InstanceHandle_t lookup_instance_untype(const void* key_holder);
    virtual DDS_ReturnCode_t write_untype_w_dst(const void* instance_data, const DDS_InstanceHandle_t& handle,
                                                const DDS_Time_t* timestamp, const DDS_InstanceHandle_t* dst_handle);
    virtual DDS_ReturnCode_t dispose_untype(const void* instance_data, const DDS_InstanceHandle_t& instance_handle,
                                            const DDS_Time_t* timestamp);

protected:
    DataWriter* m_impl;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_DATAWRITER_H
