#pragma once
// A field-by-field comparison of every QoS record: qosDiff gives the empty
// text when two records are equal, else the paths of the differing fields.
// Free of the test framework, so the fuzz harnesses can use it too.
#include <string.h>

#include <string>
#include <type_traits>

#include "DefaultQos.h"

namespace qostest {

struct Diff {
    std::string text;
    void add(const std::string& field)
    {
        if (!text.empty()) {
            text += ", ";
        }
        text += field;
    }
};

template <class T, class = std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value>>
inline void cmp(Diff& d, const std::string& f, T a, T b)
{
    if (a != b) {
        d.add(f);
    }
}

inline void cmp(Diff& d, const std::string& f, const DDS_Duration_t& a, const DDS_Duration_t& b)
{
    if (a.sec != b.sec || a.nanosec != b.nanosec) {
        d.add(f);
    }
}

template <class TSeq>
inline bool bytesEqual(const TSeq& a, const TSeq& b)
{
    if (a._length != b._length) {
        return false;
    }
    return a._length == 0 ||
           memcmp(a._contiguousBuffer, b._contiguousBuffer, a._length * sizeof(a._contiguousBuffer[0])) == 0;
}

inline void cmp(Diff& d, const std::string& f, const DDS_CharSeq& a, const DDS_CharSeq& b)
{
    if (!bytesEqual(a, b)) {
        d.add(f);
    }
}
inline void cmp(Diff& d, const std::string& f, const DDS_OctetSeq& a, const DDS_OctetSeq& b)
{
    if (!bytesEqual(a, b)) {
        d.add(f);
    }
}
inline void cmp(Diff& d, const std::string& f, const DDS_ULongSeq& a, const DDS_ULongSeq& b)
{
    if (!bytesEqual(a, b)) {
        d.add(f);
    }
}

// A missing text equals the empty one: written as XML both read back empty.
inline bool textEqual(const char* a, const char* b)
{
    return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

inline void cmp(Diff& d, const std::string& f, const DDS_StringSeq& a, const DDS_StringSeq& b)
{
    bool same = a._length == b._length;
    for (DDS_ULong i = 0; same && i < a._length; ++i) {
        same = textEqual(a._contiguousBuffer[i], b._contiguousBuffer[i]);
    }
    if (!same) {
        d.add(f);
    }
}

inline void cmp(Diff& d, const std::string& f, const DDS_PropertySeq& a, const DDS_PropertySeq& b)
{
    bool same = a._length == b._length;
    for (DDS_ULong i = 0; same && i < a._length; ++i) {
        const DDS_Property_t& x = a._contiguousBuffer[i];
        const DDS_Property_t& y = b._contiguousBuffer[i];
        same = textEqual(x.name, y.name) && textEqual(x.value, y.value) && x.propagate == y.propagate;
    }
    if (!same) {
        d.add(f);
    }
}

inline void cmp(Diff& d, const std::string& f, const DDS_BinaryPropertySeq& a, const DDS_BinaryPropertySeq& b)
{
    bool same = a._length == b._length;
    for (DDS_ULong i = 0; same && i < a._length; ++i) {
        const DDS_BinaryProperty_t& x = a._contiguousBuffer[i];
        const DDS_BinaryProperty_t& y = b._contiguousBuffer[i];
        same = textEqual(x.name, y.name) && bytesEqual(x.value, y.value) && x.propagate == y.propagate;
    }
    if (!same) {
        d.add(f);
    }
}

#define QOSTEST_F(x) cmp(d, f + "." #x, a.x, b.x)
#define QOSTEST_POLICY(T, ...)                                                    \
    inline void cmp(Diff& d, const std::string& f, const T& a, const T& b)      \
    {                                                                           \
        __VA_ARGS__;                                                            \
    }

QOSTEST_POLICY(DDS_UserDataQosPolicy, QOSTEST_F(value))
QOSTEST_POLICY(DDS_TopicDataQosPolicy, QOSTEST_F(value))
QOSTEST_POLICY(DDS_GroupDataQosPolicy, QOSTEST_F(value))
QOSTEST_POLICY(DDS_DurabilityQosPolicy, QOSTEST_F(kind))
QOSTEST_POLICY(DDS_DurabilityServiceQosPolicy, QOSTEST_F(service_cleanup_delay); QOSTEST_F(history_kind);
               QOSTEST_F(history_depth); QOSTEST_F(max_samples); QOSTEST_F(max_instances);
               QOSTEST_F(max_samples_per_instance))
QOSTEST_POLICY(DDS_PresentationQosPolicy, QOSTEST_F(access_scope); QOSTEST_F(coherent_access);
               QOSTEST_F(ordered_access))
QOSTEST_POLICY(DDS_DeadlineQosPolicy, QOSTEST_F(period))
QOSTEST_POLICY(DDS_LatencyBudgetQosPolicy, QOSTEST_F(duration))
QOSTEST_POLICY(DDS_OwnershipQosPolicy, QOSTEST_F(kind))
QOSTEST_POLICY(DDS_OwnershipStrengthQosPolicy, QOSTEST_F(value))
QOSTEST_POLICY(DDS_LivelinessQosPolicy, QOSTEST_F(kind); QOSTEST_F(lease_duration))
QOSTEST_POLICY(DDS_TimeBasedFilterQosPolicy, QOSTEST_F(minimum_separation))
QOSTEST_POLICY(DDS_PartitionQosPolicy, QOSTEST_F(name))
QOSTEST_POLICY(DDS_ReliabilityQosPolicy, QOSTEST_F(kind); QOSTEST_F(max_blocking_time))
QOSTEST_POLICY(DDS_DestinationOrderQosPolicy, QOSTEST_F(kind))
QOSTEST_POLICY(DDS_HistoryQosPolicy, QOSTEST_F(kind); QOSTEST_F(depth))
QOSTEST_POLICY(DDS_ResourceLimitsQosPolicy, QOSTEST_F(max_samples); QOSTEST_F(max_instances);
               QOSTEST_F(max_samples_per_instance); QOSTEST_F(initial_samples); QOSTEST_F(max_prealloc_sample_size))
QOSTEST_POLICY(DDS_EntityFactoryQosPolicy, QOSTEST_F(autoenable_created_entities))
QOSTEST_POLICY(DDS_WriterDataLifecycleQosPolicy, QOSTEST_F(autodispose_unregistered_instances);
               QOSTEST_F(autopurge_unregistered_instance_delay); QOSTEST_F(autopurge_disposed_instance_delay))
QOSTEST_POLICY(DDS_ReaderDataLifecycleQosPolicy, QOSTEST_F(autopurge_nowriter_samples_delay);
               QOSTEST_F(autopurge_disposed_samples_delay); QOSTEST_F(purge_instance_with_not_read_samples))
QOSTEST_POLICY(DDS_TransportPriorityQosPolicy, QOSTEST_F(value))
QOSTEST_POLICY(DDS_LifespanQosPolicy, QOSTEST_F(duration))
QOSTEST_POLICY(DDS_TypeConsistencyEnforcementQosPolicy, QOSTEST_F(kind))
QOSTEST_POLICY(DDS_PropertyQosPolicy, QOSTEST_F(value); QOSTEST_F(binary_value))
QOSTEST_POLICY(DDS_ReceiverThreadConfigQosPolicy, QOSTEST_F(kind); QOSTEST_F(receive_buffer_length);
               QOSTEST_F(use_select))
QOSTEST_POLICY(DDS_TransportConfigQosPolicy, QOSTEST_F(addresses))
QOSTEST_POLICY(DDS_ThreadCoreAffinityQosPolicy, QOSTEST_F(receive_thread_default_affinity_mask);
               QOSTEST_F(user_data_receive_thread_affinity_mask); QOSTEST_F(builtin_data_receive_thread_affinity_mask);
               QOSTEST_F(timer_thread_affinity_mask); QOSTEST_F(async_send_thread_affinity_mask);
               QOSTEST_F(tcp_receive_thread_affinity_masks); QOSTEST_F(tcp_receive_thread_repeat_use_affinity_masks))
QOSTEST_POLICY(DDS_DiscoveryConfigQosPolicy, QOSTEST_F(participant_liveliness_assert_period);
               QOSTEST_F(participant_liveliness_lease_duration))
QOSTEST_POLICY(DDS_MsgStatisticsInfoQosPolicy, QOSTEST_F(enable); QOSTEST_F(send_period))
QOSTEST_POLICY(DDS_GatewayQosPolicy, QOSTEST_F(kind); QOSTEST_F(relay_addresses))
QOSTEST_POLICY(DDS_LogQosPolicy, QOSTEST_F(console_mask); QOSTEST_F(file_mask); QOSTEST_F(local_level_mask);
               QOSTEST_F(enable_distributed_log); QOSTEST_F(enable_distributed_log_finished);
               QOSTEST_F(distributed_log_writer_domain_id); QOSTEST_F(distributed_log_level_mask);
               QOSTEST_F(file_dir); QOSTEST_F(file_name); QOSTEST_F(file_backup_kind); QOSTEST_F(file_backup_param))
QOSTEST_POLICY(DDS_QosProfileQosPolicy, QOSTEST_F(profile_paths))
QOSTEST_POLICY(DDS_BatchQosPolicy, QOSTEST_F(enable); QOSTEST_F(max_data_bytes); QOSTEST_F(max_meta_data_bytes);
               QOSTEST_F(max_samples); QOSTEST_F(max_flush_delay); QOSTEST_F(source_timestamp_resolution);
               QOSTEST_F(thread_safe_write))
QOSTEST_POLICY(DDS_PublishModeQosPolicy, QOSTEST_F(kind))
QOSTEST_POLICY(DDS_RtpsReliableWriterProtocol, QOSTEST_F(heartbeat_period); QOSTEST_F(fastheartbeat_period);
               QOSTEST_F(max_heartbeat_retries); QOSTEST_F(heartbeats_per_max_samples))
QOSTEST_POLICY(DDS_DataWriterProtocolQosPolicy, QOSTEST_F(push_on_write); QOSTEST_F(rtps_reliable_writer))
QOSTEST_POLICY(DDS_DataWriterResourceLimitsQosPolicy, QOSTEST_F(initial_concurrent_blocking_threads);
               QOSTEST_F(max_concurrent_blocking_threads); QOSTEST_F(instance_replacement);
               QOSTEST_F(replace_empty_instances); QOSTEST_F(autoregister_instances); QOSTEST_F(max_batches))
QOSTEST_POLICY(DDS_DataWriterMessageModeQosPolicy, QOSTEST_F(without_timestamp); QOSTEST_F(without_inlineQos);
               QOSTEST_F(disallow_message_coalesce); QOSTEST_F(message_header_coalesce))
QOSTEST_POLICY(DDS_AsynchronousPublisherQosPolicy, QOSTEST_F(disable_asynchronous_write);
               QOSTEST_F(disable_asynchronous_batch))
QOSTEST_POLICY(DDS_QualityEvaluationQosPolicy, QOSTEST_F(period); QOSTEST_F(batch); QOSTEST_F(adjust_time);
               QOSTEST_F(initial_samples); QOSTEST_F(max_samples))

QOSTEST_POLICY(DDS_DomainParticipantFactoryQos, QOSTEST_F(entity_factory); QOSTEST_F(dds_log);
               QOSTEST_F(min_dma_copy_size); QOSTEST_F(qos_profile); QOSTEST_F(property))
QOSTEST_POLICY(DDS_DomainParticipantQos, QOSTEST_F(user_data); QOSTEST_F(entity_factory);
               QOSTEST_F(receiver_thread_config); QOSTEST_F(domain_destination_addresses);
               QOSTEST_F(domain_receive_addresses); QOSTEST_F(pdp_send_addresses); QOSTEST_F(pdp_destination_addresses);
               QOSTEST_F(pdp_receive_addresses); QOSTEST_F(metatraffic_receive_addresses);
               QOSTEST_F(usertraffic_receive_addresses); QOSTEST_F(thread_core_affinity); QOSTEST_F(discovery_config);
               QOSTEST_F(message_staticstics_info_config); QOSTEST_F(rtps_message_little_endian); QOSTEST_F(property);
               QOSTEST_F(gateway))
QOSTEST_POLICY(DDS_TopicQos, QOSTEST_F(topic_data); QOSTEST_F(durability); QOSTEST_F(durability_service);
               QOSTEST_F(deadline); QOSTEST_F(latency_budget); QOSTEST_F(liveliness); QOSTEST_F(reliability);
               QOSTEST_F(destination_order); QOSTEST_F(history); QOSTEST_F(resource_limits);
               QOSTEST_F(transport_priority); QOSTEST_F(lifespan); QOSTEST_F(ownership))
QOSTEST_POLICY(DDS_PublisherQos, QOSTEST_F(presentation); QOSTEST_F(partition); QOSTEST_F(group_data);
               QOSTEST_F(entity_factory); QOSTEST_F(asynchronous_publisher))
QOSTEST_POLICY(DDS_SubscriberQos, QOSTEST_F(presentation); QOSTEST_F(partition); QOSTEST_F(group_data);
               QOSTEST_F(entity_factory))
QOSTEST_POLICY(DDS_DataWriterQos, QOSTEST_F(durability); QOSTEST_F(durability_service); QOSTEST_F(deadline);
               QOSTEST_F(latency_budget); QOSTEST_F(liveliness); QOSTEST_F(reliability); QOSTEST_F(destination_order);
               QOSTEST_F(history); QOSTEST_F(resource_limits); QOSTEST_F(transport_priority); QOSTEST_F(lifespan);
               QOSTEST_F(user_data); QOSTEST_F(ownership); QOSTEST_F(ownership_strength);
               QOSTEST_F(writer_data_lifecycle); QOSTEST_F(batch); QOSTEST_F(publish_mode); QOSTEST_F(protocol);
               QOSTEST_F(writer_resource_limits); QOSTEST_F(message_mode); QOSTEST_F(receive_addresses);
               QOSTEST_F(property))
QOSTEST_POLICY(DDS_DataReaderQos, QOSTEST_F(durability); QOSTEST_F(deadline); QOSTEST_F(latency_budget);
               QOSTEST_F(liveliness); QOSTEST_F(reliability); QOSTEST_F(destination_order); QOSTEST_F(history);
               QOSTEST_F(resource_limits); QOSTEST_F(user_data); QOSTEST_F(ownership); QOSTEST_F(time_based_filter);
               QOSTEST_F(reader_data_lifecycle); QOSTEST_F(type_compatibility); QOSTEST_F(receive_addresses);
               QOSTEST_F(property); QOSTEST_F(breakpoint_resume); QOSTEST_F(quality_evaluation))

#undef QOSTEST_F
#undef QOSTEST_POLICY

// Empty when the two records are equal in every field, else the differing fields.
template <class T>
std::string qosDiff(const T& a, const T& b)
{
    Diff d;
    cmp(d, "qos", a, b);
    return d.text;
}

}  // namespace qostest
