#ifndef QNDDS_CPP_DATAREADER_H
#define QNDDS_CPP_DATAREADER_H
// A data reader is two objects: the typed one users hold
// (QNDDSDataReader<T, TSeq>) and the implementation that holds the core
// reader; the held one forwards to the implementation through m_cppImpl.
#include "QNDDSCEntity.h"

#ifdef __cplusplus
#include "Condition.h"
#include "DataReaderListener.h"
#include "DataReaderReadOrTakeParams.h"
#include "PublicationBuiltinTopicData.h"
#include "QNDDSCppWrapper.h"

namespace DDS {

class DataReader : public DomainEntity {
protected:
    explicit DataReader(DataReader* impl);

public:
    virtual ~DataReader() {}

    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual ReadCondition* create_readcondition(const DDS_SampleStateMask& sample_mask,
                                                const DDS_ViewStateMask& view_mask,
                                                const DDS_InstanceStateMask& instance_mask);
    virtual QueryCondition* create_querycondition(const DDS_SampleStateMask& sample_mask,
                                                  const DDS_ViewStateMask& view_mask,
                                                  const DDS_InstanceStateMask& instance_mask,
                                                  const char* query_expression,
                                                  const DDS_StringSeq& query_parameters);
    virtual DDS_ReturnCode_t delete_readcondition(ReadCondition* condition);
    virtual DDS_ReturnCode_t delete_contained_entities();
    virtual DDS_ReturnCode_t wait_for_historical_data(const DDS_Duration_t& max_wait);
    virtual DDS_ReturnCode_t get_liveliness_changed_status(DDS_LivelinessChangedStatus& status);
    virtual DDS_ReturnCode_t get_requested_deadline_missed_status(DDS_RequestedDeadlineMissedStatus& status);
    virtual DDS_ReturnCode_t get_requested_incompatible_qos_status(DDS_RequestedIncompatibleQosStatus& status);
    virtual DDS_ReturnCode_t get_sample_lost_status(DDS_SampleLostStatus& status);
    virtual DDS_ReturnCode_t get_sample_rejected_status(DDS_SampleRejectedStatus& status);
    virtual DDS_ReturnCode_t get_subscription_matched_status(DDS_SubscriptionMatchedStatus& status);
    virtual TopicDescription* get_topicdescription();
    virtual Subscriber* get_subscriber();
    virtual DDS_ReturnCode_t get_matched_publication_data(DDS_PublicationBuiltinTopicData& publication_data,
                                                          const DDS_InstanceHandle_t& publication_handle);
    virtual DDS_ReturnCode_t get_matched_publications(DDS_InstanceHandleSeq& publication_handles);
    virtual DDS_ReturnCode_t set_qos(const DDS_DataReaderQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_DataReaderQos& qos);
    virtual DDS_ReturnCode_t set_listener(DataReaderListener* listener, const DDS_StatusKindMask& mask);
    virtual DataReaderListener* get_listener();
    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_InstanceHandle_t get_instance_handle();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_ReturnCode_t get_data_instance(DDS_InstanceHandleSeq& handles, DDS_SampleStateMask sample_mask,
                                               DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask);
    virtual DataReader* get_impl();
    // The untyped sample operations; on a held object they reach nothing.
    virtual DDS_ReturnCode_t read_or_take_untype(DataReaderReadOrTakeParams& params);
    virtual DDS_ReturnCode_t read_or_take_next_sample_untype(char* sample, DDS_SampleInfo* info, bool take);
    virtual DDS_ReturnCode_t return_loan_untype(void** data, DDS_Long count, DDS_SampleInfoSeq* infos);
    virtual DDS_ReturnCode_t return_recv_buffer_untype(DDS_SampleInfo* info);
    virtual DDS_ReturnCode_t loan_recv_buffer_untype(DDS_SampleInfo* info);
    virtual DDS_ReturnCode_t record_data(DDS_SampleInfoSeq& infos, bool finish);
    virtual DDS_ReturnCode_t get_key_value_untype(void* key_holder, const DDS_InstanceHandle_t* handle);
    virtual DDS_InstanceHandle_t lookup_instance_untype(const void* instance_data);

protected:
    DataReader* m_cppImpl;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_DATAREADER_H
