// Default values of the entity QoS records and the release of what they own.
#include "DefaultQos.h"

#include <string.h>

#include "QosLog.h"

namespace {

// Fills each QoS record in the same way: the raw bytes are zeroed, the policies whose default
// matters are assigned, and the sequences are initialised. Templates hold what topic, writer and
// reader share, and what publisher and subscriber share. Only the participant's function reports
// failure, since it also puts address strings into its lists, and it undoes the lists it built.
// Each Destroy function finalises the sequences its counterpart initialised and leaves the
// record's own memory to the caller. An initialiser must not be run on a record that still owns
// sequences, because zeroing overwrites their bookkeeping without releasing anything.
const char* const kUnit = "qndds/src/QNDDSCoreImplement/DefaultQos";

// Only domain_destination_addresses starts with the multicast address; the other pre-filled lists
// take kDefaultAddress.
const char* const kDefaultMulticast = "udpv4://239.255.0.1//7400";
const char* const kDefaultAddress = "udpv4://default//0";

// Zero seconds and 100,000,000 nanoseconds, which is 100 ms.
const DDS_Duration_t kBlockingTime = {0, 100000000};

// The records hold sequence classes in C++; they are zeroed as raw bytes
// exactly as a C caller's record would be.
template <class T>
void zeroRecord(T* qos)
{
    // Any field the callers do not assign afterwards keeps the value zero, so a new policy field
    // defaults to zero unless it is set explicitly. This has to run before any sequence is
    // initialised, or it would wipe that work.
    memset(static_cast<void*>(qos), 0, sizeof(T));
}

void durabilityServiceDefault(DDS_DurabilityServiceQosPolicy* p)
{
    // These limits describe the history kept for late joiners by the durability service, apart
    // from the entity's own history and resource limits. In DDS a limit of -1 means unlimited.
    p->service_cleanup_delay = ZERO_DURATION;
    p->history_kind = DDS_KEEP_LAST_HISTORY_QOS;
    p->history_depth = 1;
    p->max_samples = -1;
    p->max_instances = -1;
    p->max_samples_per_instance = -1;
}

void resourceLimitsDefault(DDS_ResourceLimitsQosPolicy* p, DDS_Long initialSamples)
{
    // Only the initial sample count differs between callers: topic and writer pass 0, the reader
    // passes 1. The -1 limits are unlimited, so they cannot conflict with any history depth.
    p->max_samples = -1;
    p->max_instances = -1;
    p->max_samples_per_instance = -1;
    p->initial_samples = initialSamples;
    p->max_prealloc_sample_size = 0;
}

// The policies that topic, writer and reader share with the same defaults.
template <class T>
void dataPoliciesDefault(T* qos, DDS_ReliabilityQosPolicyKind reliability, DDS_Long initialSamples)
{
    // Unlike groupDefault, this does not zero the record, so callers must do that first. The
    // writer passes reliable, while topic and reader pass best effort; a default writer therefore
    // still matches a default reader, as it offers more than the reader requests.
    qos->durability.kind = DDS_VOLATILE_DURABILITY_QOS;
    qos->deadline.period = INFINITE_DURATION;
    qos->latency_budget.duration = ZERO_DURATION;
    qos->liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    qos->liveliness.lease_duration = INFINITE_DURATION;
    qos->reliability.kind = reliability;
    // Set for best effort as well, so a caller who only switches the kind to reliable already has
    // a bounded wait.
    qos->reliability.max_blocking_time = kBlockingTime;
    qos->destination_order.kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    qos->history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    // Keep-last with depth 1 retains just the newest sample of each instance.
    qos->history.depth = 1;
    resourceLimitsDefault(&qos->resource_limits, initialSamples);
    qos->ownership.kind = DDS_SHARED_OWNERSHIP_QOS;
}

// What publisher and subscriber defaults share.
template <class T>
void groupDefault(T* qos)
{
    // Zeroes the whole record, so callers must set their own policies after this call, as the
    // publisher does with its asynchronous settings.
    zeroRecord(qos);
    qos->presentation.access_scope = DDS_INSTANCE_PRESENTATION_QOS;
    qos->presentation.coherent_access = DDS_BOOLEAN_FALSE;
    qos->presentation.ordered_access = DDS_BOOLEAN_FALSE;
    // An empty name list puts the entity in the default partition.
    DDS_StringSeq_initialize(&qos->partition.name);
    DDS_CharSeq_initialize(&qos->group_data.value);
    // Entities created from an enabled factory are enabled at once; with false, the application
    // has to enable each one itself.
    qos->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
}

void propertyInitialize(DDS_PropertyQosPolicy* p)
{
    // A property policy owns two sequences, text and binary. Each record with this policy goes
    // through this pair of helpers, so neither sequence is forgotten.
    DDS_PropertySeq_initialize(&p->value);
    DDS_BinaryPropertySeq_initialize(&p->binary_value);
}

void propertyFinalize(DDS_PropertyQosPolicy* p)
{
    DDS_PropertySeq_finalize(&p->value);
    DDS_BinaryPropertySeq_finalize(&p->binary_value);
}

// One address list of the participant default: maximum 1 and one string.
// Returns 0, or 1 when the maximum could not be set and 2 when the append failed.
int addressListDefault(DDS_TransportConfigQosPolicy* list, const char* address)
{
    // Initialising comes before anything that can fail, so the caller may finalise the list
    // whatever the return value.
    DDS_StringSeq_initialize(&list->addresses);
    if (!DDS_StringSeq_set_maximum(&list->addresses, 1)) {
        return 1;
    }
    // The sequence takes a pointer to a non-const string, hence the cast away from const.
    DDS_String text = const_cast<DDS_String>(address);
    if (!DDS_StringSeq_append(&list->addresses, &text)) {
        return 2;
    }
    return 0;
}

}  // namespace

// Cannot report failure: its sequences are only initialised and stay empty.
void DDS_DefaultDomainParticipantFactoryQosInitial(DDS_DomainParticipantFactoryQos* qos)
{
    zeroRecord(qos);
    qos->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_LogQosPolicy* log = &qos->dds_log;
    // Console and file masks have their low 16 bits set, and the local level mask below has all 32
    // set.
    log->console_mask = 0xffff;
    log->file_mask = 0xffff;
    log->local_level_mask = 0xffffffffu;
    // Distributed logging is off, though its domain and level mask already hold values for when it
    // is turned on.
    log->enable_distributed_log = DDS_BOOLEAN_FALSE;
    log->enable_distributed_log_finished = DDS_BOOLEAN_FALSE;
    log->distributed_log_writer_domain_id = 0;
    log->distributed_log_level_mask = -1;
    DDS_CharSeq_initialize(&log->file_dir);
    DDS_CharSeq_initialize(&log->file_name);
    log->file_backup_kind = DDS_LOG_BACKUP_NOTUSED_QOS;
    log->file_backup_param = 0;
    // The largest signed 32-bit value, so as a minimum size it is out of reach for ordinary
    // copies.
    qos->min_dma_copy_size = 0x7fffffff;
    DDS_StringSeq_initialize(&qos->qos_profile.profile_paths);
    propertyInitialize(&qos->property);
}

// Returns 0, or a negative code that identifies both the list and the call that failed. After a
// failure the lists are already finalised, and the policies set after the loop, such as user_data,
// hold only zero bytes.
QN_INT32 DDS_DefaultDomainParticipantQosInitial(DDS_DomainParticipantQos* qos)
{
    zeroRecord(qos);
    qos->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    qos->rtps_message_little_endian = DDS_BOOLEAN_TRUE;
    qos->receiver_thread_config.kind = DDS_THREAD_ALL_PORTS;
    qos->receiver_thread_config.receive_buffer_length = 0;
    qos->receiver_thread_config.use_select = DDS_BOOLEAN_TRUE;

    // The lists in the order they are built, each with its two failure
    // messages; a failure finalises every list built so far.
    struct Step {
        DDS_TransportConfigQosPolicy* list;
        const char* address;
        const char* maximumMessage;
        const char* appendMessage;
    };
    // Position in this table also determines the return code. Inserting or reordering entries
    // changes the codes of later lists, and also which lists exist when domain_receive_addresses
    // is initialised.
    const Step steps[] = {
        {&qos->domain_destination_addresses, kDefaultMulticast,
         "set maxiumn for domain_destination_addresses failed(%d).",
         "append address to domain_destination_addresses failed(%d %d)."},
        {&qos->pdp_destination_addresses, kDefaultAddress, "set maxiumn for pdp_destination_addresses failed(%d).",
         "append address to pdp_destination_addresses failed(%d %d)."},
        {&qos->pdp_receive_addresses, kDefaultAddress, "set pdp_receive_addresses maxiumn failed(%d).",
         "append address to pdp_receive_addresses failed(%d %d)."},
        {&qos->metatraffic_receive_addresses, kDefaultAddress, "set metatraffic_receive_addresses maxiumn failed(%d).",
         "append address to metatraffic_receive_addresses failed(%d %d)."},
        {&qos->usertraffic_receive_addresses, kDefaultAddress, "set usertraffic_receive_addresses maxiumn failed(%d).",
         "append address to usertraffic_receive_addresses failed(%d %d)."},
        {&qos->pdp_send_addresses, kDefaultAddress, "set maxiumn for pdp_send_addresses failed(%d).",
         "append address to pdp_send_addresses failed(%d %d)."},
    };
    const int stepCount = static_cast<int>(sizeof(steps) / sizeof(steps[0]));
    for (int i = 0; i < stepCount; ++i) {
        // This list gets no default address, so it has no table entry. It is initialised between
        // the first and second steps, and the cleanup test for i >= 1 below relies on exactly
        // that.
        if (i == 1) {
            DDS_StringSeq_initialize(&qos->domain_receive_addresses.addresses);
        }
        const int failed = addressListDefault(steps[i].list, steps[i].address);
        if (failed == 0) {
            continue;
        }
        DDS_StringSeq* seq = &steps[i].list->addresses;
        // The two messages take different arguments: the first shows the maximum asked for, the
        // second the sequence's current maximum and length. Logging has to come before the
        // cleanup, which finalises the sequence being read.
        if (failed == 1) {
            QOS_LOG(kUnit, QNLOG_ERROR, steps[i].maximumMessage, 1);
        } else {
            QOS_LOG(kUnit, QNLOG_ERROR, steps[i].appendMessage, (int)seq->_maximum, (int)seq->_length);
        }
        // Includes the failing list itself, since addressListDefault initialised it before
        // failing.
        for (int j = 0; j <= i; ++j) {
            DDS_StringSeq_finalize(&steps[j].list->addresses);
        }
        if (i >= 1) {
            DDS_StringSeq_finalize(&qos->domain_receive_addresses.addresses);
        }
        // Each list has two codes: the first gives -1 and -2, the second -3 and -4. A failed
        // append on the third list, i = 2, gives -(4 + 2) = -6.
        return -(2 * i + failed);
    }

    // Initialised only after the last step that can fail, so the cleanup above need not cover the
    // sequences from here on.
    DDS_CharSeq_initialize(&qos->user_data.value);
    DDS_ThreadCoreAffinityQosPolicy* affinity = &qos->thread_core_affinity;
    // All 32 bits set, so the mask excludes none of the cores it can name.
    affinity->receive_thread_default_affinity_mask = 0xffffffffu;
    affinity->user_data_receive_thread_affinity_mask = 0xffffffffu;
    affinity->builtin_data_receive_thread_affinity_mask = 0xffffffffu;
    affinity->timer_thread_affinity_mask = 0xffffffffu;
    affinity->async_send_thread_affinity_mask = 0xffffffffu;
    DDS_ULongSeq_initialize(&affinity->tcp_receive_thread_affinity_masks);
    affinity->tcp_receive_thread_repeat_use_affinity_masks = QN_FALSE;
    qos->discovery_config.participant_liveliness_assert_period = DEFALUT_UPDATE_PARTICIPANT;
    qos->discovery_config.participant_liveliness_lease_duration = DEFALUT_PARTICIPANT_LEASE;
    // Reporting is off, but the period is already one second, so switching it on needs only the
    // flag.
    qos->message_staticstics_info_config.enable = DDS_BOOLEAN_FALSE;
    qos->message_staticstics_info_config.send_period = DurationFromSec(1);
    propertyInitialize(&qos->property);
    // No relay addresses and no forwarding by default; the list is still initialised because the
    // Destroy function finalises it.
    DDS_StringSeq_initialize(&qos->gateway.relay_addresses.addresses);
    qos->gateway.kind = DDS_NO_FORWARD_GATEWAY_QOS;
    return 0;
}

void DDS_DefaultTopicQosInitial(DDS_TopicQos* qos)
{
    zeroRecord(qos);
    DDS_CharSeq_initialize(&qos->topic_data.value);
    dataPoliciesDefault(qos, DDS_BEST_EFFORT_RELIABILITY_QOS, 0);
    durabilityServiceDefault(&qos->durability_service);
    qos->transport_priority.value = 128;
    // With an infinite lifespan samples do not expire.
    qos->lifespan.duration = INFINITE_DURATION;
}

void DDS_DefaultPublisherQosInitial(DDS_PublisherQos* qos)
{
    groupDefault(qos);
    // These flags disable a feature, so false leaves asynchronous writing and batching available.
    qos->asynchronous_publisher.disable_asynchronous_write = DDS_BOOLEAN_FALSE;
    qos->asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_FALSE;
}

void DDS_DefaultSubscriberQosInitial(DDS_SubscriberQos* qos)
{
    groupDefault(qos);
}

void DDS_DefaultDataWriterQosInitial(DDS_DataWriterQos* qos)
{
    zeroRecord(qos);
    dataPoliciesDefault(qos, DDS_RELIABLE_RELIABILITY_QOS, 0);
    durabilityServiceDefault(&qos->durability_service);
    qos->transport_priority.value = 128;
    qos->lifespan.duration = INFINITE_DURATION;
    DDS_CharSeq_initialize(&qos->user_data.value);
    // Strength counts only under exclusive ownership, and the shared default set above ignores it.
    qos->ownership_strength.value = 0;
    // Unregistering an instance also disposes it. The two infinite delays that follow mean that no
    // instance is purged because of its age.
    qos->writer_data_lifecycle.autodispose_unregistered_instances = DDS_BOOLEAN_TRUE;
    qos->writer_data_lifecycle.autopurge_unregistered_instance_delay = INFINITE_DURATION;
    qos->writer_data_lifecycle.autopurge_disposed_instance_delay = INFINITE_DURATION;
    DDS_BatchQosPolicy* batch = &qos->batch;
    // Batching is off, but its limits are ready for use: 1024 data bytes is the only finite one,
    // as sample count and metadata size are -1 and the flush delay is infinite.
    batch->enable = DDS_BOOLEAN_FALSE;
    batch->max_data_bytes = 1024;
    batch->max_meta_data_bytes = -1;
    batch->max_samples = -1;
    batch->max_flush_delay = INFINITE_DURATION;
    batch->source_timestamp_resolution = INFINITE_DURATION;
    batch->thread_safe_write = DDS_BOOLEAN_FALSE;
    qos->publish_mode.kind = DDS_SYNCHRONOUS_PUBLISH_MODE_QOS;
    qos->protocol.push_on_write = DDS_BOOLEAN_FALSE;
    // The normal heartbeat comes every 3 seconds and the fast one every 100 ms, thirty times as
    // often.
    qos->protocol.rtps_reliable_writer.heartbeat_period = DurationFromSec(3);
    qos->protocol.rtps_reliable_writer.fastheartbeat_period = DurationFromMillis(100);
    qos->protocol.rtps_reliable_writer.max_heartbeat_retries = -1;
    qos->protocol.rtps_reliable_writer.heartbeats_per_max_samples = 8;
    DDS_DataWriterResourceLimitsQosPolicy* limits = &qos->writer_resource_limits;
    limits->initial_concurrent_blocking_threads = 1;
    limits->max_concurrent_blocking_threads = -1;
    limits->instance_replacement = DDS_UNREGISTERED_INSTANCE_REPLACEMENT;
    limits->replace_empty_instances = DDS_BOOLEAN_FALSE;
    // A write may register its instance implicitly, so the application need not register it first.
    limits->autoregister_instances = DDS_BOOLEAN_TRUE;
    limits->max_batches = -1;
    DDS_StringSeq_initialize(&qos->receive_addresses.addresses);
    propertyInitialize(&qos->property);
}

void DDS_DefaultDataReaderQosInitial(DDS_DataReaderQos* qos)
{
    zeroRecord(qos);
    // The reader is the one caller that asks for one initial sample.
    dataPoliciesDefault(qos, DDS_BEST_EFFORT_RELIABILITY_QOS, 1);
    DDS_CharSeq_initialize(&qos->user_data.value);
    // Zero separation turns time-based filtering off.
    qos->time_based_filter.minimum_separation = ZERO_DURATION;
    // Infinite delays keep samples of instances without writers, and of disposed instances, from
    // being purged by time.
    qos->reader_data_lifecycle.autopurge_nowriter_samples_delay = INFINITE_DURATION;
    qos->reader_data_lifecycle.autopurge_disposed_samples_delay = INFINITE_DURATION;
    qos->reader_data_lifecycle.purge_instance_with_not_read_samples = DDS_BOOLEAN_TRUE;
    qos->type_compatibility.kind = DDS_ALLOW_TYPE_COERCION;
    DDS_StringSeq_initialize(&qos->receive_addresses.addresses);
    propertyInitialize(&qos->property);
    qos->breakpoint_resume = QN_FALSE;
    qos->quality_evaluation.period = INFINITE_DURATION;
    qos->quality_evaluation.batch = -1;
    qos->quality_evaluation.adjust_time = DDS_BOOLEAN_FALSE;
    // The initial and maximum counts are equal, which leaves no room for growth by default.
    qos->quality_evaluation.initial_samples = 1024;
    qos->quality_evaluation.max_samples = 1024;
}

// Releases what the sequences own but does not reset the other policies, so the record needs
// initialising again before reuse.
void DDS_DomainParticipantFactoryQosDestroy(DDS_DomainParticipantFactoryQos* qos)
{
    DDS_StringSeq_finalize(&qos->qos_profile.profile_paths);
    DDS_CharSeq_finalize(&qos->dds_log.file_dir);
    DDS_CharSeq_finalize(&qos->dds_log.file_name);
    propertyFinalize(&qos->property);
}

void DDS_DomainParticipantQosDestroy(DDS_DomainParticipantQos* qos)
{
    DDS_CharSeq_finalize(&qos->user_data.value);
    // Names every address list of the participant, including domain_receive_addresses and the
    // gateway's relay list, which are missing from the initialiser's table. A new list must be
    // added here as well, or its strings would not be released.
    DDS_TransportConfigQosPolicy* lists[] = {
        &qos->domain_destination_addresses, &qos->domain_receive_addresses,      &qos->pdp_send_addresses,
        &qos->pdp_destination_addresses,    &qos->pdp_receive_addresses,         &qos->metatraffic_receive_addresses,
        &qos->usertraffic_receive_addresses, &qos->gateway.relay_addresses,
    };
    for (DDS_TransportConfigQosPolicy* list : lists) {
        DDS_StringSeq_finalize(&list->addresses);
    }
    DDS_ULongSeq_finalize(&qos->thread_core_affinity.tcp_receive_thread_affinity_masks);
    propertyFinalize(&qos->property);
}

// The topic record owns a single sequence; its remaining policies are plain values.
void DDS_TopicQosDestroy(DDS_TopicQos* qos)
{
    DDS_CharSeq_finalize(&qos->topic_data.value);
}

void DDS_PublisherQosDestroy(DDS_PublisherQos* qos)
{
    // Mirrors groupDefault, which initialises these two sequences for publisher and subscriber
    // alike.
    DDS_StringSeq_finalize(&qos->partition.name);
    DDS_CharSeq_finalize(&qos->group_data.value);
}

void DDS_SubscriberQosDestroy(DDS_SubscriberQos* qos)
{
    DDS_StringSeq_finalize(&qos->partition.name);
    DDS_CharSeq_finalize(&qos->group_data.value);
}

void DDS_DataWriterQosDestroy(DDS_DataWriterQos* qos)
{
    // Covers the four sequences of the writer record, two of them inside the property policy.
    DDS_CharSeq_finalize(&qos->user_data.value);
    DDS_StringSeq_finalize(&qos->receive_addresses.addresses);
    propertyFinalize(&qos->property);
}

void DDS_DataReaderQosDestroy(DDS_DataReaderQos* qos)
{
    DDS_CharSeq_finalize(&qos->user_data.value);
    DDS_StringSeq_finalize(&qos->receive_addresses.addresses);
    propertyFinalize(&qos->property);
}
