// Default QoS values, the participant initialiser's failure steps, and what
// Destroy and the records' implicit destructors release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefaultQos.h"
#include "MallocFaultHook.h"
#include "QosTestSupport.h"

namespace {

using qostest::LogCapture;

// The V overloads turn values of different types into text so that one table can hold them all.
// Enums, flags and integers arrive here; widening to long long keeps an unsigned 4294967295 apart
// from a signed -1.
std::string V(long long v)
{
    return std::to_string(v);
}
// Seconds come first, then nanoseconds, so 100 milliseconds reads {0,100000000}.
std::string V(const DDS_Duration_t& d)
{
    return "{" + std::to_string(d.sec) + "," + std::to_string(d.nanosec) + "}";
}
template <class TSeq>
std::string seqState(const TSeq& s)
{
    // The mark is tested before the counters, as length and maximum mean nothing in a sequence
    // that was never initialised. Such a field then fails its row with a readable text instead of
    // random numbers.
    if (s._sequenceInit != QNDDS_SEQUENCE_INIT_MARK) {
        return "not initialised";
    }
    return "length " + std::to_string(s._length) + " maximum " + std::to_string(s._maximum);
}
// The elements follow the counters, each after a blank, so one comparison covers the number of
// strings, the space held and their content.
std::string V(const DDS_StringSeq& s)
{
    std::string out = seqState(s);
    for (DDS_ULong i = 0; i < s._length; ++i) {
        out += " " + qostest::text(s, i);
    }
    return out;
}
// Only the counters are given, not the characters. That is enough for defaults, which are empty,
// but a filled sequence would need its content compared separately.
std::string V(const DDS_CharSeq& s)
{
    return seqState(s);
}
std::string V(const DDS_ULongSeq& s)
{
    return seqState(s);
}
// A property policy holds two sequences, and both must be initialised and empty to match
// kEmptyProperty.
std::string V(const DDS_PropertyQosPolicy& p)
{
    return seqState(p.value) + " / " + seqState(p.binary_value);
}

// Maximum 0 is part of the expectation: an empty sequence that had already reserved space would
// not match.
const std::string kEmpty = "length 0 maximum 0";
// Built from kEmpty, so it has to stay below it: objects in one source file are initialised in the
// order of their definitions.
const std::string kEmptyProperty = kEmpty + " / " + kEmpty;
const std::string kInfinite = V(INFINITE_DURATION);
const std::string kZero = V(ZERO_DURATION);

// Both values are finished strings, so a row no longer depends on the record it was taken from.
// The field name serves as the label in a failure.
struct Row {
    const char* field;
    std::string actual;
    std::string expected;
};

void expectRows(const std::vector<Row>& rows)
{
    // EXPECT and not ASSERT, so one run lists all differing fields of a record instead of stopping
    // at the first.
    for (const Row& r : rows) {
        EXPECT_EQ(r.actual, r.expected) << r.field;
    }
}

// Rows shared by topic, writer and reader with the values they share.
template <class T>
std::vector<Row> dataPolicyRows(const T& q, DDS_ReliabilityQosPolicyKind reliability, int initialSamples)
{
    // Reliability and the initial sample count are parameters because the three records differ
    // there: topic best effort and 0, writer reliable and 0, reader best effort and 1. The
    // blocking time of 100 milliseconds is expected for best effort too, where the record still
    // carries it.
    return {
        {"durability.kind", V(q.durability.kind), V(DDS_VOLATILE_DURABILITY_QOS)},
        {"deadline.period", V(q.deadline.period), kInfinite},
        {"latency_budget.duration", V(q.latency_budget.duration), kZero},
        {"liveliness.kind", V(q.liveliness.kind), V(DDS_AUTOMATIC_LIVELINESS_QOS)},
        {"liveliness.lease_duration", V(q.liveliness.lease_duration), kInfinite},
        {"reliability.kind", V(q.reliability.kind), V(reliability)},
        {"reliability.max_blocking_time", V(q.reliability.max_blocking_time), "{0,100000000}"},
        {"destination_order.kind", V(q.destination_order.kind), V(DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS)},
        {"history.kind", V(q.history.kind), V(DDS_KEEP_LAST_HISTORY_QOS)},
        {"history.depth", V(q.history.depth), "1"},
        {"resource_limits.max_samples", V(q.resource_limits.max_samples), "-1"},
        {"resource_limits.max_instances", V(q.resource_limits.max_instances), "-1"},
        {"resource_limits.max_samples_per_instance", V(q.resource_limits.max_samples_per_instance), "-1"},
        {"resource_limits.initial_samples", V(q.resource_limits.initial_samples), V(initialSamples)},
        {"resource_limits.max_prealloc_sample_size", V(q.resource_limits.max_prealloc_sample_size), "0"},
        {"ownership.kind", V(q.ownership.kind), V(DDS_SHARED_OWNERSHIP_QOS)},
    };
}

template <class T>
std::vector<Row> topicOnlyRows(const T& q)
{
    // Topic and writer share these rows; the reader test leaves them out. The history and limits
    // here belong to the durability service and are separate fields from the ones in
    // dataPolicyRows, though their defaults agree.
    const DDS_DurabilityServiceQosPolicy& s = q.durability_service;
    return {
        {"durability_service.service_cleanup_delay", V(s.service_cleanup_delay), kZero},
        {"durability_service.history_kind", V(s.history_kind), V(DDS_KEEP_LAST_HISTORY_QOS)},
        {"durability_service.history_depth", V(s.history_depth), "1"},
        {"durability_service.max_samples", V(s.max_samples), "-1"},
        {"durability_service.max_instances", V(s.max_instances), "-1"},
        {"durability_service.max_samples_per_instance", V(s.max_samples_per_instance), "-1"},
        {"transport_priority.value", V(q.transport_priority.value), "128"},
        {"lifespan.duration", V(q.lifespan.duration), kInfinite},
    };
}

// The left side is taken by value, extended and returned, so the operands at the call stay as they
// were and a chain of sums keeps its rows in written order.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DefaultQos, FactoryDefaults)
{
    DDS_DomainParticipantFactoryQos q;
    // The record is filled in place and returns no code here, unlike the participant's
    // initialiser, so there is nothing to assert before reading it.
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    const DDS_LogQosPolicy& l = q.dds_log;
    // Two masks of "all bits" look different by type: local_level_mask prints 4294967295,
    // distributed_log_level_mask prints -1. The copy size limit 2147483647 is the largest signed
    // 32-bit value. The expected numbers are written out instead of taken from library constants,
    // so a changed default shows up here.
    expectRows({
        {"entity_factory", V(q.entity_factory.autoenable_created_entities), "1"},
        {"dds_log.console_mask", V(l.console_mask), "65535"},
        {"dds_log.file_mask", V(l.file_mask), "65535"},
        {"dds_log.local_level_mask", V(l.local_level_mask), "4294967295"},
        {"dds_log.enable_distributed_log", V(l.enable_distributed_log), "0"},
        {"dds_log.enable_distributed_log_finished", V(l.enable_distributed_log_finished), "0"},
        {"dds_log.distributed_log_writer_domain_id", V(l.distributed_log_writer_domain_id), "0"},
        {"dds_log.distributed_log_level_mask", V(l.distributed_log_level_mask), "-1"},
        {"dds_log.file_dir", V(l.file_dir), kEmpty},
        {"dds_log.file_name", V(l.file_name), kEmpty},
        {"dds_log.file_backup_kind", V(l.file_backup_kind), V(DDS_LOG_BACKUP_NOTUSED_QOS)},
        {"dds_log.file_backup_param", V(l.file_backup_param), "0"},
        {"min_dma_copy_size", V(q.min_dma_copy_size), "2147483647"},
        {"qos_profile.profile_paths", V(q.qos_profile.profile_paths), kEmpty},
        {"property", V(q.property), kEmptyProperty},
    });
    DDS_DomainParticipantFactoryQosDestroy(&q);
}

TEST(DefaultQos, ParticipantDefaults)
{
    DDS_DomainParticipantQos q;
    // This initialiser allocates and can fail. An assertion stops the test then, since rows read
    // from a half-built record would only hide the cause.
    ASSERT_EQ(DDS_DefaultDomainParticipantQosInitial(&q), 0);
    // Five address lists share this expected text: one entry, with space reserved for exactly one.
    const std::string one = "length 1 maximum 1 udpv4://default//0";
    const DDS_ThreadCoreAffinityQosPolicy& a = q.thread_core_affinity;
    // Six address lists hold one entry each, while the domain receive, relay and affinity mask
    // lists are empty. These six are the source of the twelve allocations counted in the failure
    // test further down. The liveliness lease of 100 seconds spans three assert periods of 30, so
    // a single lost announcement does not end it. Affinity masks have all 32 bits set.
    expectRows({
        {"user_data", V(q.user_data.value), kEmpty},
        {"entity_factory", V(q.entity_factory.autoenable_created_entities), "1"},
        {"receiver_thread_config.kind", V(q.receiver_thread_config.kind), V(DDS_THREAD_ALL_PORTS)},
        {"receiver_thread_config.receive_buffer_length", V(q.receiver_thread_config.receive_buffer_length), "0"},
        {"receiver_thread_config.use_select", V(q.receiver_thread_config.use_select), "1"},
        {"domain_destination_addresses", V(q.domain_destination_addresses.addresses),
         "length 1 maximum 1 udpv4://239.255.0.1//7400"},
        {"domain_receive_addresses", V(q.domain_receive_addresses.addresses), kEmpty},
        {"pdp_send_addresses", V(q.pdp_send_addresses.addresses), one},
        {"pdp_destination_addresses", V(q.pdp_destination_addresses.addresses), one},
        {"pdp_receive_addresses", V(q.pdp_receive_addresses.addresses), one},
        {"metatraffic_receive_addresses", V(q.metatraffic_receive_addresses.addresses), one},
        {"usertraffic_receive_addresses", V(q.usertraffic_receive_addresses.addresses), one},
        {"receive_thread_default_affinity_mask", V(a.receive_thread_default_affinity_mask), "4294967295"},
        {"user_data_receive_thread_affinity_mask", V(a.user_data_receive_thread_affinity_mask), "4294967295"},
        {"builtin_data_receive_thread_affinity_mask", V(a.builtin_data_receive_thread_affinity_mask), "4294967295"},
        {"timer_thread_affinity_mask", V(a.timer_thread_affinity_mask), "4294967295"},
        {"async_send_thread_affinity_mask", V(a.async_send_thread_affinity_mask), "4294967295"},
        {"tcp_receive_thread_affinity_masks", V(a.tcp_receive_thread_affinity_masks), kEmpty},
        {"tcp_receive_thread_repeat_use_affinity_masks", V(a.tcp_receive_thread_repeat_use_affinity_masks), "0"},
        {"participant_liveliness_assert_period", V(q.discovery_config.participant_liveliness_assert_period),
         "{30,0}"},
        {"participant_liveliness_lease_duration", V(q.discovery_config.participant_liveliness_lease_duration),
         "{100,0}"},
        {"message_staticstics_info_config.enable", V(q.message_staticstics_info_config.enable), "0"},
        {"message_staticstics_info_config.send_period", V(q.message_staticstics_info_config.send_period), "{1,0}"},
        {"rtps_message_little_endian", V(q.rtps_message_little_endian), "1"},
        {"property", V(q.property), kEmptyProperty},
        {"gateway.kind", V(q.gateway.kind), V(DDS_NO_FORWARD_GATEWAY_QOS)},
        {"gateway.relay_addresses", V(q.gateway.relay_addresses.addresses), kEmpty},
    });
    DDS_DomainParticipantQosDestroy(&q);
}

TEST(DefaultQos, TopicDefaults)
{
    DDS_TopicQos q;
    DDS_DefaultTopicQosInitial(&q);
    // The topic takes the shared rows with best effort and 0 initial samples, then the rows it has
    // in common with the writer, and adds its own data sequence.
    expectRows(dataPolicyRows(q, DDS_BEST_EFFORT_RELIABILITY_QOS, 0) + topicOnlyRows(q) +
               std::vector<Row>{{"topic_data", V(q.topic_data.value), kEmpty}});
    DDS_TopicQosDestroy(&q);
}

TEST(DefaultQos, PublisherAndSubscriberDefaults)
{
    DDS_PublisherQos p;
    DDS_DefaultPublisherQosInitial(&p);
    DDS_SubscriberQos s;
    DDS_DefaultSubscriberQosInitial(&s);
    // Both records go into one table, and the labels carry "publisher" or "subscriber" because
    // most field names are the same in the two. The asynchronous publisher flags exist on one side
    // and need no prefix.
    expectRows({
        {"publisher presentation.access_scope", V(p.presentation.access_scope), V(DDS_INSTANCE_PRESENTATION_QOS)},
        {"publisher presentation.coherent_access", V(p.presentation.coherent_access), "0"},
        {"publisher presentation.ordered_access", V(p.presentation.ordered_access), "0"},
        {"publisher partition", V(p.partition.name), kEmpty},
        {"publisher group_data", V(p.group_data.value), kEmpty},
        {"publisher entity_factory", V(p.entity_factory.autoenable_created_entities), "1"},
        {"disable_asynchronous_write", V(p.asynchronous_publisher.disable_asynchronous_write), "0"},
        {"disable_asynchronous_batch", V(p.asynchronous_publisher.disable_asynchronous_batch), "0"},
        {"subscriber presentation.access_scope", V(s.presentation.access_scope), V(DDS_INSTANCE_PRESENTATION_QOS)},
        {"subscriber presentation.coherent_access", V(s.presentation.coherent_access), "0"},
        {"subscriber presentation.ordered_access", V(s.presentation.ordered_access), "0"},
        {"subscriber partition", V(s.partition.name), kEmpty},
        {"subscriber group_data", V(s.group_data.value), kEmpty},
        {"subscriber entity_factory", V(s.entity_factory.autoenable_created_entities), "1"},
    });
    DDS_PublisherQosDestroy(&p);
    DDS_SubscriberQosDestroy(&s);
}

TEST(DefaultQos, DataWriterDefaults)
{
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    const DDS_BatchQosPolicy& b = q.batch;
    const DDS_RtpsReliableWriterProtocol& r = q.protocol.rtps_reliable_writer;
    const DDS_DataWriterResourceLimitsQosPolicy& w = q.writer_resource_limits;
    const DDS_DataWriterMessageModeQosPolicy& m = q.message_mode;
    // Reliable is the writer's default, unlike that of topic and reader. Batching is off, yet its
    // limits still have set values, for example 1024 data bytes, which matter once a caller turns
    // it on. The normal heartbeat of 3 seconds is thirty times the fast one of 100 milliseconds.
    // The four message mode flags are added up and compared with 0 in one row, so a failure there
    // does not say which flag was set.
    expectRows(dataPolicyRows(q, DDS_RELIABLE_RELIABILITY_QOS, 0) + topicOnlyRows(q) +
               std::vector<Row>{
                   {"user_data", V(q.user_data.value), kEmpty},
                   {"ownership_strength", V(q.ownership_strength.value), "0"},
                   {"autodispose_unregistered_instances",
                    V(q.writer_data_lifecycle.autodispose_unregistered_instances), "1"},
                   {"autopurge_unregistered_instance_delay",
                    V(q.writer_data_lifecycle.autopurge_unregistered_instance_delay), kInfinite},
                   {"autopurge_disposed_instance_delay", V(q.writer_data_lifecycle.autopurge_disposed_instance_delay),
                    kInfinite},
                   {"batch.enable", V(b.enable), "0"},
                   {"batch.max_data_bytes", V(b.max_data_bytes), "1024"},
                   {"batch.max_meta_data_bytes", V(b.max_meta_data_bytes), "-1"},
                   {"batch.max_samples", V(b.max_samples), "-1"},
                   {"batch.max_flush_delay", V(b.max_flush_delay), kInfinite},
                   {"batch.source_timestamp_resolution", V(b.source_timestamp_resolution), kInfinite},
                   {"batch.thread_safe_write", V(b.thread_safe_write), "0"},
                   {"publish_mode.kind", V(q.publish_mode.kind), V(DDS_SYNCHRONOUS_PUBLISH_MODE_QOS)},
                   {"protocol.push_on_write", V(q.protocol.push_on_write), "0"},
                   {"heartbeat_period", V(r.heartbeat_period), "{3,0}"},
                   {"fastheartbeat_period", V(r.fastheartbeat_period), "{0,100000000}"},
                   {"max_heartbeat_retries", V(r.max_heartbeat_retries), "-1"},
                   {"heartbeats_per_max_samples", V(r.heartbeats_per_max_samples), "8"},
                   {"initial_concurrent_blocking_threads", V(w.initial_concurrent_blocking_threads), "1"},
                   {"max_concurrent_blocking_threads", V(w.max_concurrent_blocking_threads), "-1"},
                   {"instance_replacement", V(w.instance_replacement), V(DDS_UNREGISTERED_INSTANCE_REPLACEMENT)},
                   {"replace_empty_instances", V(w.replace_empty_instances), "0"},
                   {"autoregister_instances", V(w.autoregister_instances), "1"},
                   {"max_batches", V(w.max_batches), "-1"},
                   {"message_mode", V(m.without_timestamp + m.without_inlineQos + m.disallow_message_coalesce +
                                      m.message_header_coalesce),
                    "0"},
                   {"receive_addresses", V(q.receive_addresses.addresses), kEmpty},
                   {"property", V(q.property), kEmptyProperty},
               });
    // Destroy comes after the comparison, since the rows are read from the live record.
    DDS_DataWriterQosDestroy(&q);
}

TEST(DefaultQos, DataReaderDefaults)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    const DDS_ReaderDataLifecycleQosPolicy& l = q.reader_data_lifecycle;
    const DDS_QualityEvaluationQosPolicy& e = q.quality_evaluation;
    // The reader asks for one initial sample where topic and writer have 0. In the quality
    // evaluation block the initial and maximum sample counts are both 1024, so there is no room to
    // grow by default, and its period is infinite.
    expectRows(dataPolicyRows(q, DDS_BEST_EFFORT_RELIABILITY_QOS, 1) +
               std::vector<Row>{
                   {"user_data", V(q.user_data.value), kEmpty},
                   {"time_based_filter", V(q.time_based_filter.minimum_separation), kZero},
                   {"autopurge_nowriter_samples_delay", V(l.autopurge_nowriter_samples_delay), kInfinite},
                   {"autopurge_disposed_samples_delay", V(l.autopurge_disposed_samples_delay), kInfinite},
                   {"purge_instance_with_not_read_samples", V(l.purge_instance_with_not_read_samples), "1"},
                   {"type_compatibility.kind", V(q.type_compatibility.kind), V(DDS_ALLOW_TYPE_COERCION)},
                   {"receive_addresses", V(q.receive_addresses.addresses), kEmpty},
                   {"property", V(q.property), kEmptyProperty},
                   {"breakpoint_resume", V(q.breakpoint_resume), "0"},
                   {"quality_evaluation.period", V(e.period), kInfinite},
                   {"quality_evaluation.batch", V(e.batch), "-1"},
                   {"quality_evaluation.adjust_time", V(e.adjust_time), "0"},
                   {"quality_evaluation.initial_samples", V(e.initial_samples), "1024"},
                   {"quality_evaluation.max_samples", V(e.max_samples), "1024"},
               });
    DDS_DataReaderQosDestroy(&q);
}

TEST(DefaultQos, SentinelsAreZeroAndDistinct)
{
    // The records have different types, so they are held as plain addresses. The size beside each
    // must be that of the same type: a smaller one would leave bytes unchecked and a larger one
    // would read past the object.
    struct Case {
        const void* record;
        size_t size;
    };
    const Case cases[] = {
        {&DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT, sizeof(DDS_DomainParticipantFactoryQos)},
        {&DDS_DOMAINPARTICIPANT_QOS_DEFAULT, sizeof(DDS_DomainParticipantQos)},
        {&DDS_TOPIC_QOS_DEFAULT, sizeof(DDS_TopicQos)},
        {&DDS_PUBLISHER_QOS_DEFAULT, sizeof(DDS_PublisherQos)},
        {&DDS_SUBSCRIBER_QOS_DEFAULT, sizeof(DDS_SubscriberQos)},
        {&DDS_DATAWRITER_QOS_DEFAULT, sizeof(DDS_DataWriterQos)},
        {&DDS_DATAWRITER_QOS_USE_TOPIC_QOS, sizeof(DDS_DataWriterQos)},
        {&DDS_DATAREADER_QOS_DEFAULT, sizeof(DDS_DataReaderQos)},
        {&DDS_DATAREADER_QOS_USE_TOPIC_QOS, sizeof(DDS_DataReaderQos)},
    };
    for (const Case& c : cases) {
        // Looking at any object through unsigned char is allowed by the language, and it includes
        // padding and pointer members that a comparison by field would pass over.
        const unsigned char* bytes = static_cast<const unsigned char*>(c.record);
        // Counting instead of stopping at the first nonzero byte puts the extent of the difference
        // into the failure message.
        size_t nonZero = 0;
        for (size_t i = 0; i < c.size; ++i) {
            nonZero += bytes[i] != 0;
        }
        EXPECT_EQ(nonZero, 0u) << c.record;
    }
    // Callers tell them apart by address; an all-zero record of one's own is not a sentinel.
    EXPECT_NE(&DDS_DATAWRITER_QOS_DEFAULT, &DDS_DATAWRITER_QOS_USE_TOPIC_QOS);
    // The two reader sentinels hold the same bytes, so comparing content could never separate "use
    // the default" from "use the topic's values"; distinct addresses are required.
    EXPECT_NE(&DDS_DATAREADER_QOS_DEFAULT, &DDS_DATAREADER_QOS_USE_TOPIC_QOS);
}

TEST(DefaultQos, ParticipantInitialFailsAtEachStepWithItsCodeAndMessage)
{
    // The order is the order of allocation. Each of the six lists takes two steps, first its space
    // and then its address string, so odd steps fail with a "maxiumn" message and even ones with
    // "append". Step 3, for example, is messages[2], the space for pdp_destination_addresses. The
    // send list comes last here although the defaults table names it earlier. Moving a list in the
    // initialiser changes both the codes and this table.
    const char* const messages[] = {
        "set maxiumn for domain_destination_addresses failed(1).",
        "append address to domain_destination_addresses failed(1 0).",
        "set maxiumn for pdp_destination_addresses failed(1).",
        "append address to pdp_destination_addresses failed(1 0).",
        "set pdp_receive_addresses maxiumn failed(1).",
        "append address to pdp_receive_addresses failed(1 0).",
        "set metatraffic_receive_addresses maxiumn failed(1).",
        "append address to metatraffic_receive_addresses failed(1 0).",
        "set usertraffic_receive_addresses maxiumn failed(1).",
        "append address to usertraffic_receive_addresses failed(1 0).",
        "set maxiumn for pdp_send_addresses failed(1).",
        "append address to pdp_send_addresses failed(1 0).",
    };
    LogCapture log;
    for (int n = 1; n <= 12; ++n) {
        // Emptied at each step, so the single record expected below belongs to this failure and
        // not to an earlier one.
        log.clear();
        DDS_DomainParticipantQos q;
        // Makes the n-th allocation from here on fail. The hook is switched off right after the
        // call, before the test macros run, so their own allocations are neither failed nor
        // counted.
        mallocfault::arm(n);
        const QN_INT32 rc = DDS_DefaultDomainParticipantQosInitial(&q);
        mallocfault::disarm();
        // The code is the negated step: a failure at the fifth allocation returns -5, which tells
        // a caller exactly where the initialiser stopped.
        EXPECT_EQ(rc, -n);
        // The failing initialiser must give back what the earlier steps took. At step 12, for
        // instance, eleven blocks had been allocated by then.
        EXPECT_EQ(mallocfault::live(), 0u) << "step " << n;
        // An assertion, because the lines after it index the first record. The exact count also
        // rules out a second message from a cleanup path.
        ASSERT_EQ(log.records().size(), 1u) << "step " << n;
        EXPECT_EQ(log.records()[0].type, QNLOG_ERROR);
        EXPECT_EQ(log.records()[0].text, messages[n - 1]);
        // A later Destroy finds nothing left to release.
        DDS_DomainParticipantQosDestroy(&q);
    }
    // Twelve allocations in all: the thirteenth is never asked for.
    DDS_DomainParticipantQos q;
    // Set one past the last step, so the call succeeds, while an added thirteenth allocation would
    // fail it and draw attention to the table above.
    mallocfault::arm(13);
    EXPECT_EQ(DDS_DefaultDomainParticipantQosInitial(&q), 0);
    // Six lists with two allocations each. The count is read before Destroy, with the hook still
    // on.
    EXPECT_EQ(mallocfault::calls(), 12);
    DDS_DomainParticipantQosDestroy(&q);
    mallocfault::disarm();
    // After a successful start and Destroy nothing remains, just as after the failed ones.
    EXPECT_EQ(mallocfault::live(), 0u);
}

TEST(DefaultQos, LocalObjectReleasesWhatDestroyReleases)
{
    // Each record filled in a scope: its destructor returns every block; a
    // Destroy before it (twice) changes nothing about that.
    for (int destroyFirst = 0; destroyFirst < 3; ++destroyFirst) {
        // With 0 no allocation fails; the hook is used just to count live blocks. It is armed
        // before the scope opens, so the blocks of all seven records are included.
        mallocfault::arm(0);
        {
            // The records live in an inner scope so that their destructors have run by the time
            // the count after it is taken. The three passes differ in how often Destroy comes
            // first: not at all, once, or twice.
            DDS_DomainParticipantQos p;
            ASSERT_EQ(DDS_DefaultDomainParticipantQosInitial(&p), 0);
            // The defaults own little or no memory, so the records are filled with other values to
            // give Destroy and the destructors something to release. A record type added to this
            // test needs the filling here and a Destroy in the loop below, or the count after
            // Destroy will not reach 0.
            qostest::fillNonDefault(&p);
            DDS_DataWriterQos w;
            DDS_DefaultDataWriterQosInitial(&w);
            qostest::fillNonDefault(&w);
            DDS_DataReaderQos r;
            DDS_DefaultDataReaderQosInitial(&r);
            qostest::fillNonDefault(&r);
            DDS_DomainParticipantFactoryQos f;
            DDS_DefaultDomainParticipantFactoryQosInitial(&f);
            qostest::fillNonDefault(&f);
            DDS_TopicQos t;
            DDS_DefaultTopicQosInitial(&t);
            qostest::fillNonDefault(&t);
            DDS_PublisherQos pub;
            DDS_DefaultPublisherQosInitial(&pub);
            qostest::fillNonDefault(&pub);
            DDS_SubscriberQos sub;
            DDS_DefaultSubscriberQosInitial(&sub);
            qostest::fillNonDefault(&sub);
            // Guards the test itself: if the filling stopped allocating, the zero counts below
            // would hold without showing anything.
            EXPECT_GT(mallocfault::live(), 20u);
            for (int i = 0; i < destroyFirst; ++i) {
                DDS_DomainParticipantQosDestroy(&p);
                DDS_DataWriterQosDestroy(&w);
                DDS_DataReaderQosDestroy(&r);
                DDS_DomainParticipantFactoryQosDestroy(&f);
                DDS_TopicQosDestroy(&t);
                DDS_PublisherQosDestroy(&pub);
                DDS_SubscriberQosDestroy(&sub);
                // On the first pass this shows that Destroy alone returns all blocks. On the
                // second it shows that a repeated Destroy finds the records emptied and neither
                // frees a block again nor allocates one.
                EXPECT_EQ(mallocfault::live(), 0u) << "after Destroy " << i + 1;
            }
        }
        // Taken after the closing brace. With destroyFirst 0 the destructors did all the
        // releasing; with 1 or 2 they ran on records already destroyed and had to leave them
        // alone.
        EXPECT_EQ(mallocfault::live(), 0u) << "destroy first " << destroyFirst;
        // Switched off only after the last count, and in every pass, so the next one starts from a
        // newly armed hook.
        mallocfault::disarm();
    }
}

}  // namespace
