// Validity, consistency, changeability and requested-offered checks of the
// topic, publisher, subscriber, writer and reader QoS, with the exact log
// records each check writes. The participant's checks, which expand default
// addresses, are in the networked test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QoSHelper.h"
#include "QosTestSupport.h"

namespace {

using qostest::dur;
using qostest::Case;
using qostest::err;
using qostest::LogCapture;
using qostest::runChangeable;
using qostest::runChecks;
// Without a constructor argument the record holds the default values, which the rows below then
// edit.
template <class T>
using Record = qostest::Defaulted<T>;

// Rows of the rules topic, writer and reader share, with the entity's name.
template <class T>
std::vector<Case<T>> sharedValidityRows(const std::string& n, const std::string& initialSamples)
{
    // A row holds a name, an edit of the default record (or nullptr for none), the expected answer
    // and the exact log records. The parameter n is the prefix of the logged names. The parameter
    // initialSamples is the default initial_samples as text, because the limits message prints all
    // four values: a max_samples of 0 gives "(0 -1 0 -1)" for a topic and "(1 -1 0 -1)" for a
    // reader.
    return {
        {"defaults", nullptr, true, {}},
        {"durability kind", [](T& q) { q.durability.kind = (DDS_DurabilityQosPolicyKind)4; }, false,
         {err(n + ".durability.kind invalid")}},
        {"deadline zero", [](T& q) { q.deadline.period = ZERO_DURATION; }, false,
         {err(n + ".deadline.period(0 0) invalid, request greater than 0")}},
        {"liveliness kind", [](T& q) { q.liveliness.kind = (DDS_LivelinessQosPolicyKind)3; }, false,
         {err(n + ".liveliness.kind invalid")}},
        {"lease negative", [](T& q) { q.liveliness.lease_duration = dur(-1, 0); }, false,
         {err(n + ".liveliness.lease_duration(-1 0) invalid, request greater than 0")}},
        {"reliability kind 0", [](T& q) { q.reliability.kind = (DDS_ReliabilityQosPolicyKind)0; }, false,
         {err(n + ".reliability.kind invalid")}},
        {"blocking time negative", [](T& q) { q.reliability.max_blocking_time = dur(-2, 5); }, false,
         {err(n + ".reliability.max_blocking_time(-2 5) invalid, request not less than 0")}},
        {"blocking time zero", [](T& q) { q.reliability.max_blocking_time = ZERO_DURATION; }, true, {}},
        {"destination order", [](T& q) { q.destination_order.kind = (DDS_DestinationOrderQosPolicyKind)2; }, false,
         {err(n + ".desination_order.kind invalid")}},
        {"history kind", [](T& q) { q.history.kind = (DDS_HistoryQosPolicyKind)-1; }, false,
         {err(n + ".history.kind invalid")}},
        {"history depth 0", [](T& q) { q.history.depth = 0; }, false,
         {err(n + ".history.depth(0) invalid request greater than zero")}},
        {"initial samples -2", [](T& q) { q.resource_limits.initial_samples = -2; }, false,
         {err(n + ".resource_limits(-2 -1 -1 -1) invalid request greater than zero")}},
        {"max samples 0", [](T& q) { q.resource_limits.max_samples = 0; }, false,
         {err(n + ".resource_limits(" + initialSamples + " -1 0 -1) invalid request greater than zero")}},
        {"limits unlimited or positive", [](T& q) {
             // Here -1 means unlimited and is accepted, as is any positive limit such as 1. For
             // the maxima 0 is refused. For initial_samples 0 is fine, being the default of topic
             // and writer, and the first refused value tried is -2.
             q.resource_limits.initial_samples = -1;
             q.resource_limits.max_instances = 1;
         },
         true, {}},
        {"ownership kind", [](T& q) { q.ownership.kind = (DDS_OwnershipQosPolicyKind)2; }, false,
         {err(n + ".ownership.kind invalid")}},
        {"all rules run", [](T& q) {
             // Breaks one rule near the start and one at the end of the check. Both records must
             // appear, in this order, so the check may not return at the first error.
             q.durability.kind = (DDS_DurabilityQosPolicyKind)9;
             q.ownership.kind = (DDS_OwnershipQosPolicyKind)9;
         },
         false, {err(n + ".durability.kind invalid"), err(n + ".ownership.kind invalid")}},
    };
}


TEST(QoSHelperChecks, TopicValidity)
{
    // The second argument must match the default initial_samples of the topic. If that default
    // changes, the expected limits text has to change with it.
    auto rows = sharedValidityRows<DDS_TopicQos>("TopicQos", "0");
    // These rows hold what is particular to the topic. A history depth of -1 is valid here while
    // the writer and the reader refuse it, and the latency text is worded differently from theirs.
    const std::vector<Case<DDS_TopicQos>> own = {
        {"latency negative", [](DDS_TopicQos& q) { q.latency_budget.duration = dur(-1, 0); }, false,
         {err("TopicQos.latency_budget.period(-1 0) invalid, no less than 0")}},
        {"depth -1 accepted", [](DDS_TopicQos& q) { q.history.depth = -1; }, true, {}},
        {"depth -2", [](DDS_TopicQos& q) { q.history.depth = -2; }, false,
         {err("TopicQos.history.depth(-2) invalid request greater than zero")}},
        {"transport priority", [](DDS_TopicQos& q) { q.transport_priority.value = -1; }, false,
         {err("TopicQos.transport_priority.m_transport_priority invalid request no less than 0")}},
        {"lifespan zero", [](DDS_TopicQos& q) { q.lifespan.duration = ZERO_DURATION; }, false,
         {err("TopicQos.lifespan.m_duration(0 0) invalid, request greater than 0")}},
        {"durability service not checked", [](DDS_TopicQos& q) {
             // Even with a persistent kind, a service depth of 0 passes for a topic. The writer
             // applies the durability service rules once its kind is transient, as its own rows
             // show.
             q.durability.kind = DDS_PERSISTENT_DURABILITY_QOS;
             q.durability_service.history_depth = 0;
         },
         true, {}},
    };
    // The shared rows and the topic's own go through one run, so both are checked against the same
    // function.
    rows.insert(rows.end(), own.begin(), own.end());
    runChecks<DDS_TopicQos>(rows, TopicQosValid);
}

TEST(QoSHelperChecks, DataWriterValidity)
{
    using W = DDS_DataWriterQos;
    auto rows = sharedValidityRows<W>("DataWriterQos", "0");
    // Rows for rules that the writer words differently or has on top of the shared ones: depth -1
    // is refused here, and ownership strength, autopurge delays, receive addresses and blocking
    // threads come in addition.
    const std::vector<Case<W>> own = {
        {"latency negative", [](W& q) { q.latency_budget.duration = dur(-1, 0); }, false,
         {err("DataWriterQos.latency_budget.period(-1 0) invalid, request no less than 0")}},
        {"depth -1", [](W& q) { q.history.depth = -1; }, false,
         {err("DataWriterQos.history.depth(-1) invalid request greater than zero")}},
        {"volatile ignores durability service", [](W& q) { q.durability_service.history_depth = 0; }, true, {}},
        {"transient checks durability service", [](W& q) {
             // The kind has to be raised first, since a volatile writer skips these rules, as the
             // row before shows. Each of the three bad values then gives its own record. The
             // limits text prints max_samples in the middle, hence "(-1 0 -1)".
             q.durability.kind = DDS_TRANSIENT_DURABILITY_QOS;
             q.durability_service.history_kind = (DDS_HistoryQosPolicyKind)3;
             q.durability_service.history_depth = 0;
             q.durability_service.max_samples = 0;
         },
         false,
         {err("DataWriterQos.durability_service.history_kind invalid"),
          err("DataWriterQos.durability_service.history_depth (0) invalid request greater than zero"),
          err("DataWriterQos.durability_service.resource_limits(-1 0 -1) invalid request greater than zero")}},
        {"transport priority", [](W& q) { q.transport_priority.value = -1; }, false,
         {err("DataWriterQos.transport_priority.m_transport_priority invalid request no less than 0")}},
        {"lifespan negative", [](W& q) { q.lifespan.duration = dur(-3, 0); }, false,
         {err("DataWriterQos.lifespan.m_duration(-3 0) invalid, request greater than 0")}},
        {"ownership strength", [](W& q) { q.ownership_strength.value = -1; }, false,
         {err("DataWriterQos.ownership_strength.value(-1) invalid request greater than 0")}},
        {"autopurge delays", [](W& q) {
             // A delay of -1 s is refused for both fields, and the second is still checked after
             // the first has failed.
             q.writer_data_lifecycle.autopurge_disposed_instance_delay = dur(-1, 0);
             q.writer_data_lifecycle.autopurge_unregistered_instance_delay = dur(-1, 0);
         },
         false,
         {err("DataWriterQos.writer_data_lifecycle.autopurge_disposed_instance_delay invalid"),
          err("DataWriterQos.writer_data_lifecycle.autopurge_unregistered_instance_delay invalid")}},
        {"receive address", [](W& q) { qostest::setStrings(&q.receive_addresses.addresses, {"udpv4://nohost"}); },
         false,
         {err("address string(udpv4://nohost) format is not valid(type://address//port)"),
          err("parse address string(udpv4://nohost) failed."), err("process DataWriterQos.receive_addresses failed.")}},
        {"receive address explicit", [](W& q) {
             qostest::setStrings(&q.receive_addresses.addresses, {"udpv4://127.0.0.1//7410"});
         },
         true, {}},
        {"blocking threads", [](W& q) { q.writer_resource_limits.initial_concurrent_blocking_threads = -1; }, false,
         {err("DataWriterQos.writer_resource_limits.initial_concurrent_blocking_threads invalid.")}},
        {"batch and protocol not validated", [](W& q) {
             // The validity check lets these values through. Batch limits and
             // heartbeats_per_max_samples are judged by DataWriterQosConsistent, and there only
             // when batching is on or the writer is reliable.
             q.batch.max_samples = -7;
             q.protocol.rtps_reliable_writer.heartbeats_per_max_samples = -7;
         },
         true, {}},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    runChecks<W>(rows, DataWriterQosValid);
}

TEST(QoSHelperChecks, DataReaderValidity)
{
    using R = DDS_DataReaderQos;
    // The reader's default for initial_samples is 1 where topic and writer have 0, which changes
    // the first number in the expected limits text.
    auto rows = sharedValidityRows<R>("DataReaderQos", "1");
    // Beyond the shared rules the reader checks time_based_filter and type_compatibility. For the
    // latter only 0 and 1 are valid, so 2 is the first value out of range.
    const std::vector<Case<R>> own = {
        {"latency negative", [](R& q) { q.latency_budget.duration = dur(-1, 0); }, false,
         {err("DataReaderQos.latency_budget.period(-1 0) invalid, request no less than 0")}},
        {"depth -1", [](R& q) { q.history.depth = -1; }, false,
         {err("DataReaderQos.history.depth(-1) invalid request greater than zero")}},
        {"time based filter", [](R& q) { q.time_based_filter.minimum_separation = dur(-1, 0); }, false,
         {err("DataReaderQos.time_based_filter.minimum_separation(-1 0) invalid, request no less than 0")}},
        {"type consistency", [](R& q) { q.type_compatibility.kind = (DDS_TypeConsistencyKind)2; }, false,
         {err("DataReaderQos.type_compatibility.kind(2) invalid, request 1 (DDS_ALLOW_TYPE_COERCION) or 0 "
              "(DDS_DISALLOW_TYPE_COERCION)")}},
        {"transport priority not a reader rule", [](R&) {}, true, {}},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    runChecks<R>(rows, DataReaderQosValid);
}

TEST(QoSHelperChecks, ZeroFilledReaderIsInvalid)
{
    LogCapture log;
    // The bytes are zeroed without going through the default initialisation, which gives the
    // record a caller has after a plain memset. The alignas makes the buffer fit for access
    // through the record type.
    alignas(DDS_DataReaderQos) unsigned char raw[sizeof(DDS_DataReaderQos)] = {};
    const DDS_DataReaderQos* q = reinterpret_cast<const DDS_DataReaderQos*>(raw);
    // Zero is no neutral setting: the reliability kinds start at 1, and a deadline of 0 s is
    // refused as well.
    EXPECT_FALSE(DataReaderQosValid(q));
    // A zeroed record breaks further rules too, such as the one on history depth, so the test
    // looks for two typical texts and leaves the complete list open.
    const std::vector<std::string> texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "DataReaderQos.reliability.kind invalid"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "DataReaderQos.deadline.period(0 0) invalid, request greater than 0"),
              texts.end());
}

TEST(QoSHelperChecks, PublisherAndSubscriberValidity)
{
    // Group is the highest valid access scope, so this run covers the last accepted value and 3,
    // the first one above the range.
    runChecks<DDS_PublisherQos>(
        {
            {"defaults", nullptr, true, {}},
            {"group scope", [](DDS_PublisherQos& q) { q.presentation.access_scope = DDS_GROUP_PRESENTATION_QOS; },
             true, {}},
            {"scope 3", [](DDS_PublisherQos& q) { q.presentation.access_scope = (DDS_PresentationQosPolicyAccessScopeKind)3; },
             false, {err("PublisherQos.presentation.access_scope invalid")}},
        },
        PublisherQosValid);
    // The subscriber run takes the other end of the range, with -1 just below the lowest scope.
    runChecks<DDS_SubscriberQos>(
        {
            {"defaults", nullptr, true, {}},
            {"scope -1",
             [](DDS_SubscriberQos& q) { q.presentation.access_scope = (DDS_PresentationQosPolicyAccessScopeKind)-1; },
             false, {err("SubscriberQos.presentation.access_scope invalid")}},
        },
        SubscriberQosValid);
    // For publisher and subscriber the consistency checks are run on default records only, which
    // must pass.
    Record<DDS_PublisherQos> p;
    Record<DDS_SubscriberQos> s;
    EXPECT_TRUE(PublisherQosConsistent(&p.q));
    EXPECT_TRUE(SubscriberQosConsistent(&s.q));
}

TEST(QoSHelperChecks, TopicAndReaderConsistency)
{
    using T = DDS_TopicQos;
    // The edits here use values that are valid one by one; what is tested is whether they fit
    // together.
    runChecks<T>(
        {
            {"defaults", nullptr, true, {}},
            {"depth -1 with limited per instance", [](T& q) {
                 // A depth of -1 counts as unlimited and so exceeds a limit of 5. With
                 // max_samples_per_instance at its default of -1 the depth rule has no bound to
                 // break, which is why the defaults pass.
                 q.history.depth = -1;
                 q.resource_limits.max_samples_per_instance = 5;
             },
             false,
             {err("TopicQos.history.depth(-1) & TopicQos.resouce_limits.max_samples_per_instance(5) not consistent "
                  "request depth <= max_samples_per_instance")}},
            {"depth above per instance, keep all too", [](T& q) {
                 // The depth is compared even when the history kind keeps all samples: 6 is above
                 // 5, so the record is refused.
                 q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                 q.history.depth = 6;
                 q.resource_limits.max_samples_per_instance = 5;
             },
             false,
             {err("TopicQos.history.depth(6) & TopicQos.resouce_limits.max_samples_per_instance(5) not consistent "
                  "request depth <= max_samples_per_instance")}},
            {"max samples with unlimited per instance", [](T& q) { q.resource_limits.max_samples = 10; }, false,
             {err("TopicQos.resource_limits(0 -1 10)not consistent request max_samples >= max_samples_per_instance & "
                  "initial_samples <= max_samples")}},
            {"initial above max", [](T& q) {
                 // The text prints initial_samples, max_samples_per_instance and max_samples in
                 // that order. Here 11 initial samples exceed the maximum of 10, which gives "(11
                 // 10 10)". In the row before, an unlimited value per instance exceeds a
                 // max_samples of 10 and gives "(0 -1 10)".
                 q.resource_limits.max_samples = 10;
                 q.resource_limits.max_samples_per_instance = 10;
                 q.resource_limits.initial_samples = 11;
             },
             false,
             {err("TopicQos.resource_limits(11 10 10)not consistent request max_samples >= max_samples_per_instance & "
                  "initial_samples <= max_samples")}},
            {"limits agree", [](T& q) {
                 // The accepted case touches a boundary: depth 4 equals the limit of 4 per
                 // instance, 4 is within the total of 10, and so are the 2 initial samples.
                 q.resource_limits.max_samples = 10;
                 q.resource_limits.max_samples_per_instance = 4;
                 q.resource_limits.initial_samples = 2;
                 q.history.depth = 4;
             },
             true, {}},
        },
        TopicQosConsistent);
    using R = DDS_DataReaderQos;
    runChecks<R>(
        {
            {"defaults", nullptr, true, {}},
            {"deadline below separation", [](R& q) {
                 // A reader that filters to one sample every 2 s could not meet a deadline of 1 s,
                 // so the deadline must be at least the minimum separation.
                 q.deadline.period = dur(1, 0);
                 q.time_based_filter.minimum_separation = dur(2, 0);
             },
             false,
             {err("DataReaderQos.deadline(1 0) & DataReaderQos.time_based_filter(2 0)not consistent request "
                  "deadline.period >= time_based_filter.minimun_sepatation")}},
            {"depth -1 with limited per instance", [](R& q) {
                 q.history.depth = -1;
                 q.resource_limits.max_samples_per_instance = 5;
             },
             false,
             {err("DataReaderQos.history.depth(-1) & DataReaderQos.resouce_limits.max_samples_per_instance(5) not "
                  "consistent request depth <= max_samples_per_instance")}},
            {"initial unlimited with max samples", [](R& q) {
                 // For initial_samples too, -1 means unlimited and counts as more than a
                 // max_samples of 10. The per instance limit is set to 10 as well, so that only
                 // the initial value breaks the rule.
                 q.resource_limits.max_samples = 10;
                 q.resource_limits.max_samples_per_instance = 10;
                 q.resource_limits.initial_samples = -1;
             },
             false,
             {err("DataReaderQos.resource_limits(-1 10 10)not consistent request max_samples >= "
                  "max_samples_per_instance & initial_samples <= max_samples")}},
        },
        DataReaderQosConsistent);
}

TEST(QoSHelperChecks, DataWriterConsistency)
{
    using W = DDS_DataWriterQos;
    // Each writer record starts with this prefix, whereas the topic and reader texts state the
    // broken relation at their end.
    const std::string p = "inconsistent QoS Policies: ";
    const std::vector<Case<W>> rows = {
        {"defaults", nullptr, true, {}},
        {"depth -1 with limited per instance", [](W& q) {
             // The same rule as for topic and reader: an unlimited depth does not fit a limit of 5
             // per instance. The writer text names both policies with their values.
             q.history.depth = -1;
             q.resource_limits.max_samples_per_instance = 5;
         },
         false,
         {err(p + "DataWriterQos.history.depth(-1) and DataWriterQos.resouce_limits.max_samples_per_instance(5) ")}},
        {"max samples with unlimited per instance", [](W& q) { q.resource_limits.max_samples = 10; }, false,
         {err(p + "DataWriterQos.resource_limits.max_samples and DataWriterQos.resource_limits.max_samples_per_instance")}},
        {"initial above max", [](W& q) {
             // The limit per instance is raised along with max_samples. Left at -1, it would break
             // the rule of the row before, and the text would name max_samples_per_instance in
             // place of initial_samples.
             q.resource_limits.max_samples = 10;
             q.resource_limits.max_samples_per_instance = 10;
             q.resource_limits.initial_samples = 11;
         },
         false,
         {err(p + "DataWriterQos.resource_limits.max_samples and DataWriterQos.resource_limits.initial_samples")}},
        {"source order without time stamp", [](W& q) {
             // Ordering by source time stamp needs the time stamps that without_timestamp leaves
             // out. The numbers in the text are the order kind and the flag, both 1.
             q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
             q.message_mode.without_timestamp = 1;
         },
         false,
         {err(p + "DataWriterQos.destination_order(1) and DataWriterQos.message_mode.without_timestamp(1)")}},
        {"batch with header coalesce", [](W& q) {
             // Batching and coalesced message headers exclude each other. Each is turned on here
             // with everything else at its default.
             q.batch.enable = 1;
             q.message_mode.message_header_coalesce = 1;
         },
         false, {err(p + "DataWriterQos.batch and DataWriterQos.message_mode.message_header_coalesce")}},
        {"batch limits 0 and below -1", [](W& q) {
             // With batching on, each of the three limits is checked by itself and gives its own
             // record: 0 bytes, -2 samples and 0 batches are all refused.
             q.batch.enable = 1;
             q.batch.max_data_bytes = 0;
             q.batch.max_samples = -2;
             q.writer_resource_limits.max_batches = 0;
         },
         false,
         {err(p + "DataWriterQos.batch.max_data_bytes"), err(p + "DataWriterQos.batch.max_samples"),
          err(p + "DataWriterQos.writer_resource_limits.max_batches")}},
        {"batch bytes unlimited, samples 5", [](W& q) {
             // One of the two batch limits may be unlimited as long as the other bounds the batch,
             // here at 5 samples.
             q.batch.enable = 1;
             q.batch.max_data_bytes = -1;
             q.batch.max_samples = 5;
         },
         true, {}},
        {"batch both unlimited", [](W& q) {
             // With both limits at -1 no size would ever close the batch, so the pair is refused
             // although each value is allowed by itself.
             q.batch.enable = 1;
             q.batch.max_data_bytes = -1;
             q.batch.max_samples = -1;
         },
         false,
         {err(p + "DataWriterQos.batch.max_data_bytes(-1) and DataWriterQos.batch.max_samples(-1)")}},
        {"batch off ignores its limits", [](W& q) { q.batch.max_samples = 0; }, true, {}},
        {"blocking threads", [](W& q) {
             // The initial number of threads must not exceed the maximum. Here 3 is above 2, and
             // both numbers appear in the text.
             q.writer_resource_limits.initial_concurrent_blocking_threads = 3;
             q.writer_resource_limits.max_concurrent_blocking_threads = 2;
         },
         false,
         {err(p + "DataWriterQos.writer_resource_limits.initial_concurrent_blocking_threads(3) and "
                  "DataWriterQos.writer_resource_limits.max_concurrent_blocking_threads(2)")}},
        {"heartbeats per max samples", [](W& q) { q.protocol.rtps_reliable_writer.heartbeats_per_max_samples = -1; },
         false, {err(p + "DataWriterQos.protocol.rtps_reliable_writer.heartbeats_per_max_samples")}},
        {"heartbeats ignored when best effort", [](W& q) {
             // The heartbeat rule applies to reliable writers only. The row before leaves the kind
             // at the writer's default, which is reliable, and there the same -1 is refused.
             q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
             q.protocol.rtps_reliable_writer.heartbeats_per_max_samples = -1;
         },
         true, {}},
        {"publisher rules need a publisher", [](W& q) {
             // These edits conflict only with settings of a publisher. Without one to compare
             // against they pass, and the second run below refuses the same three edits.
             q.batch.enable = 1;
             q.batch.max_flush_delay = dur(1, 0);
             q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
         },
         true, {}},
    };
    // The check takes a publisher as its second argument, while runChecks calls it with the record
    // alone. The lambda fixes the publisher as null.
    runChecks<W>(rows, [](const W* q) { return DataWriterQosConsistent(q, nullptr); });

    // With a publisher that disables asynchronous batches and writes.
    Record<DDS_PublisherQos> pub;
    // Both flags are set so that one writer record can break both publisher rules at once. With
    // default writer settings they do no harm.
    pub.q.asynchronous_publisher.disable_asynchronous_batch = 1;
    pub.q.asynchronous_publisher.disable_asynchronous_write = 1;
    // The lambda below captures this pointer by value, so pub has to stay alive until runChecks
    // has returned.
    const DDS_PublisherQos* publisher = &pub.q;
    runChecks<W>(
        {
            {"defaults", nullptr, true, {}},
            {"finite flush delay and asynchronous mode", [](W& q) {
                 // The first rule needs batching together with a finite flush delay, and the
                 // second the asynchronous publish mode. The last row keeps the default delay,
                 // which is infinite, and passes with batching on.
                 q.batch.enable = 1;
                 q.batch.max_flush_delay = dur(1, 0);
                 q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
             },
             false,
             {err(p + "DataWriterQos.batch and PublisherQos.asynchronous_publisher.disable_asynchronous_batch"),
              err(p + "DataWriterQos.publish_mode.kind and PublisherQos.asynchronous_publisher.disable_asynchronous_write")}},
            {"infinite flush delay", [](W& q) { q.batch.enable = 1; }, true, {}},
        },
        [publisher](const W* q) { return DataWriterQosConsistent(q, publisher); });
}

TEST(QoSHelperChecks, TopicWriterReaderChangeability)
{
    using T = DDS_TopicQos;
    // The rows edit one of two default records and compare the pair. In the texts the first group
    // of values is the old record and the second the edited one.
    runChangeable<T>(
        {
            {"same", nullptr, true, {}},
            {"changeable policies", [](T& q) {
                 // Only part of resource_limits is fixed: max_prealloc_sample_size may change,
                 // while max_instances in the next row may not. The durability_service edit passes
                 // here with the durability kind left at its default.
                 qostest::setBytes(&q.topic_data.value, "x");
                 q.deadline.period = dur(1, 0);
                 q.latency_budget.duration = dur(1, 0);
                 q.transport_priority.value = 1;
                 q.lifespan.duration = dur(1, 0);
                 q.durability_service.max_samples = 10;
                 q.resource_limits.max_prealloc_sample_size = 10;
             },
             true, {}},
            {"every rule runs", [](T& q) {
                 // Eight edits must give eight records in the order of the checks, so no
                 // difference ends the comparison early. The texts show the old and new values:
                 // the history goes from kind 0 with depth 1 to depth 3, and the limits from "(0
                 // -1 -1 -1)" to "(0 7 -1 -1)", where max_instances is the second number.
                 q.durability.kind = DDS_TRANSIENT_DURABILITY_QOS;
                 q.durability_service.history_depth = 4;
                 q.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
                 q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                 q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
                 q.history.depth = 3;
                 q.resource_limits.max_instances = 7;
                 q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
             },
             false,
             {err("TopicQos.durability.kind is unchangeable"),
              err("TopicQos.durability_service((0) (1 -1 -1) (0 0), (0) (4 -1 -1) (0 0)) is unchangeable"),
              err("TopicQos.liveliness((0), (2147483647, -1)),((2), (2147483647, -1)) is unchangeable"),
              err("TopicQos.reliability((1), (0, 100000000)),((2), (0, 100000000)) is unchangeable"),
              err("TopicQos.destination_order(0),(1) is unchangeable"), err("TopicQos.history(0, 1),(0, 3) is unchangeable"),
              err("TopicQos.resource_limits(0 -1 -1 -1),(0 7 -1 -1) is unchangeable"),
              err("Topic.ownership(0),(1) is unchangeable")}},
        },
        TopicQosChangeable);
    using W = DDS_DataWriterQos;
    runChangeable<W>(
        {
            {"changeable policies", [](W& q) {
                 // What a running writer may alter. Of writer_data_lifecycle only the autodispose
                 // flag is free, since the two autopurge delays are refused further down.
                 q.deadline.period = dur(1, 0);
                 q.transport_priority.value = 3;
                 q.lifespan.duration = dur(2, 0);
                 q.ownership_strength.value = 9;
                 q.writer_data_lifecycle.autodispose_unregistered_instances = 0;
                 qostest::setBytes(&q.user_data.value, "u");
                 qostest::addProperty(&q.property.value, "n", "v", false);
             },
             true, {}},
            {"thread safe write", [](W& q) { q.batch.thread_safe_write = 1; }, false,
             {err("DataWriterQos.batch is unchangeable")}},
            {"writer-only rules", [](W& q) {
                 // Nine edits give nine records, listed in the order in which the writer check
                 // compares them. One changed field is enough to report a whole policy:
                 // max_heartbeat_retries stands for protocol and max_batches for
                 // writer_resource_limits.
                 q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
                 q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
                 q.writer_data_lifecycle.autopurge_unregistered_instance_delay = dur(1, 0);
                 q.writer_data_lifecycle.autopurge_disposed_instance_delay = dur(1, 0);
                 q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
                 q.protocol.rtps_reliable_writer.max_heartbeat_retries = 3;
                 q.writer_resource_limits.max_batches = 3;
                 q.message_mode.without_inlineQos = 1;
                 qostest::setStrings(&q.receive_addresses.addresses, {"udpv4://127.0.0.1//7410"});
             },
             false,
             {err("DataWriterQos.durability.kind is unchangeable"), err("DataWriterQos.ownership(0),(1) is unchangeable"),
              err("DataWriterQos.writer_data_lifecycle.autopurge_unregistered_instance_delay is unchangeable"),
              err("DataWriterQos.writer_data_lifecycle.autopurge_disposed_instance_delay is unchangeable"),
              err("DataWriterQos.publish_mode.kind is unchangeable"), err("DataWriterQos.protocol is unchangeable"),
              err("DataWriterQos.writer_resource_limits is unchangeable"),
              err("DataWriterQos.message_mode is unchangeable"),
              err("DataWriterQos.receive_addresses is unchangeable")}},
        },
        DataWriterQosChangeable);
    using R = DDS_DataReaderQos;
    runChangeable<R>(
        {
            {"changeable policies", [](R& q) {
                 // For a reader the type compatibility, the time filter, the purge flag,
                 // breakpoint resume and the quality evaluation may all change, and so may
                 // max_prealloc_sample_size.
                 q.type_compatibility.kind = DDS_DISALLOW_TYPE_COERCION;
                 q.time_based_filter.minimum_separation = dur(1, 0);
                 q.reader_data_lifecycle.purge_instance_with_not_read_samples = 0;
                 q.breakpoint_resume = 1;
                 q.quality_evaluation.batch = 3;
                 q.resource_limits.max_prealloc_sample_size = 5;
             },
             true, {}},
            {"reader rules", [](R& q) {
                 // All three differences are reported. The limits text shows initial_samples going
                 // from the reader's default of 1 to 2.
                 q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
                 q.resource_limits.initial_samples = 2;
                 qostest::setStrings(&q.receive_addresses.addresses, {"udpv4://127.0.0.1//7410"});
             },
             false,
             {err("DataReaderQos.durability.kind is unchangeable"),
              err("DataReaderQos.resource_limits(1 -1 -1 -1),(2 -1 -1 -1) is unchangeable"),
              err("DataReaderQos.receive_addresses is unchangeable")}},
        },
        DataReaderQosChangeable);
}

TEST(QoSHelperChecks, PublisherAndSubscriberChangeability)
{
    using P = DDS_PublisherQos;
    runChangeable<P>(
        {
            {"changeable policies", [](P& q) {
                 // Partition, group data and the autoenable flag may be changed on an existing
                 // publisher.
                 qostest::setStrings(&q.partition.name, {"A"});
                 qostest::setBytes(&q.group_data.value, "g");
                 q.entity_factory.autoenable_created_entities = 0;
             },
             true, {}},
            {"every rule", [](P& q) {
                 // The presentation text lists the scope, the coherent flag and the ordered flag,
                 // so only the third number changes. The two asynchronous flags are compared one
                 // after the other and log the same text, which is why that record is expected
                 // twice.
                 q.presentation.ordered_access = 1;
                 q.asynchronous_publisher.disable_asynchronous_batch = 1;
                 q.asynchronous_publisher.disable_asynchronous_write = 1;
             },
             false,
             {err("PublisherQos.presentation(0 0 0),(0 0 1) is unchangeable"),
              err("PublisherQos.asynchronous_publisher is unchangeable"),
              err("PublisherQos.asynchronous_publisher is unchangeable")}},
        },
        PublisherQosChangeable);
    using S = DDS_SubscriberQos;
    // For the subscriber the scope is what changes, from instance to topic, so the first number in
    // the text goes from 0 to 1.
    runChangeable<S>(
        {
            {"partition", [](S& q) { qostest::setStrings(&q.partition.name, {"A"}); }, true, {}},
            {"presentation", [](S& q) { q.presentation.access_scope = DDS_TOPIC_PRESENTATION_QOS; }, false,
             {err("SubscriberQos.presentation(0 0 0),(1 0 0) is unchangeable")}},
        },
        SubscriberQosChangeable);
}

TEST(QoSHelperChecks, RequestedOfferedCompatibility)
{
    // The default records also provide a mismatch: the writer is reliable and the reader best
    // effort. Passing them in swapped places gives the case where best effort is offered and
    // reliable is asked for.
    Record<DDS_DataWriterQos> w;
    Record<DDS_DataReaderQos> r;
    const DDS_Duration_t inf = INFINITE_DURATION;
    // These lambdas build single policies for the table. The rows cast the result to a const
    // reference in order to take its address, and the temporary lives until the check has
    // returned.
    auto deadline = [](DDS_Duration_t d) { return DDS_DeadlineQosPolicy{d}; };
    auto budget = [](DDS_Duration_t d) { return DDS_LatencyBudgetQosPolicy{d}; };
    // The lease is given in whole seconds, which is enough to place one lease above or below
    // another.
    auto live = [](DDS_LivelinessQosPolicyKind k, DDS_Long sec) { return DDS_LivelinessQosPolicy{k, dur(sec, 0)}; };
    // The arguments are the scope, the coherent flag and the ordered flag. The flags are passed on
    // as they are, so that rows can use values other than 0 and 1.
    auto pres = [](DDS_PresentationQosPolicyAccessScopeKind s, DDS_Boolean c, DDS_Boolean o) {
        return DDS_PresentationQosPolicy{s, c, o};
    };
    auto own = [](DDS_OwnershipQosPolicyKind k) { return DDS_OwnershipQosPolicy{k}; };
    auto dura = [](DDS_DurabilityQosPolicyKind k) { return DDS_DurabilityQosPolicy{k}; };
    auto order = [](DDS_DestinationOrderQosPolicyKind k) { return DDS_DestinationOrderQosPolicy{k}; };
    struct Row {
        const char* name;
        QN_BOOLEAN got;
        bool expected;
    };
    // The first argument of each check is the offer, the second the request. An offered kind must
    // be at least as strong as the requested one, an offered duration no longer than the requested
    // one, and ownership must be equal on both sides. Thus a latency of dur(2, 5) satisfies dur(2,
    // 5) while dur(2, 6) does not. For presentation, a requested flag of 5 counts as asked for,
    // but an offered flag of 2 does not count as given, while 1 does.
    const Row rows[] = {
        {"reliability default writer, default reader", ReliabilityQosRxO(&w.q.reliability, &r.q.reliability), true},
        {"reliability best effort offers, reliable asks", ReliabilityQosRxO(&r.q.reliability, &w.q.reliability), false},
        {"durability defaults", DurabilityQosRxO(&w.q.durability, &r.q.durability), true},
        {"durability volatile offers, transient asks",
         DurabilityQosRxO(&w.q.durability, &(const DDS_DurabilityQosPolicy&)dura(DDS_TRANSIENT_DURABILITY_QOS)), false},
        {"durability persistent offers, volatile asks",
         DurabilityQosRxO(&(const DDS_DurabilityQosPolicy&)dura(DDS_PERSISTENT_DURABILITY_QOS), &r.q.durability), true},
        {"deadline infinite offers, 1 s asks",
         DeadlineQosRxO(&(const DDS_DeadlineQosPolicy&)deadline(inf), &(const DDS_DeadlineQosPolicy&)deadline(dur(1, 0))),
         false},
        {"deadline 1 s offers, infinite asks",
         DeadlineQosRxO(&(const DDS_DeadlineQosPolicy&)deadline(dur(1, 0)), &(const DDS_DeadlineQosPolicy&)deadline(inf)),
         true},
        {"deadline both infinite", DeadlineQosRxO(&w.q.deadline, &r.q.deadline), true},
        {"latency equal budgets",
         LatencyBudgetQosRxO(&(const DDS_LatencyBudgetQosPolicy&)budget(dur(2, 5)),
                             &(const DDS_LatencyBudgetQosPolicy&)budget(dur(2, 5))),
         true},
        {"latency larger offered",
         LatencyBudgetQosRxO(&(const DDS_LatencyBudgetQosPolicy&)budget(dur(2, 6)),
                             &(const DDS_LatencyBudgetQosPolicy&)budget(dur(2, 5))),
         false},
        {"liveliness manual 5 s offers, automatic 10 s asks",
         LivelinessQosRxO(&(const DDS_LivelinessQosPolicy&)live(DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, 5),
                          &(const DDS_LivelinessQosPolicy&)live(DDS_AUTOMATIC_LIVELINESS_QOS, 10)),
         true},
        {"liveliness lease 10 s offers, 5 s asks",
         LivelinessQosRxO(&(const DDS_LivelinessQosPolicy&)live(DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, 10),
                          &(const DDS_LivelinessQosPolicy&)live(DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, 5)),
         false},
        {"liveliness kind first: automatic offers, manual asks, short lease",
         LivelinessQosRxO(&(const DDS_LivelinessQosPolicy&)live(DDS_AUTOMATIC_LIVELINESS_QOS, 1),
                          &(const DDS_LivelinessQosPolicy&)live(DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, 10)),
         false},
        {"ownership shared offers, exclusive asks",
         OwnershipQosRxO(&(const DDS_OwnershipQosPolicy&)own(DDS_SHARED_OWNERSHIP_QOS),
                         &(const DDS_OwnershipQosPolicy&)own(DDS_EXCLUSIVE_OWNERSHIP_QOS)),
         false},
        {"ownership exclusive offers, shared asks",
         OwnershipQosRxO(&(const DDS_OwnershipQosPolicy&)own(DDS_EXCLUSIVE_OWNERSHIP_QOS),
                         &(const DDS_OwnershipQosPolicy&)own(DDS_SHARED_OWNERSHIP_QOS)),
         false},
        {"ownership equal", OwnershipQosRxO(&w.q.ownership, &r.q.ownership), true},
        {"presentation ordered asked of group scope without order",
         PresentationQosRxO(&(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 0, 0),
                            &(const DDS_PresentationQosPolicy&)pres(DDS_INSTANCE_PRESENTATION_QOS, 0, 1)),
         false},
        {"presentation nothing asked, higher scope",
         PresentationQosRxO(&(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 0, 0),
                            &(const DDS_PresentationQosPolicy&)pres(DDS_TOPIC_PRESENTATION_QOS, 0, 0)),
         true},
        {"presentation lower scope",
         PresentationQosRxO(&(const DDS_PresentationQosPolicy&)pres(DDS_INSTANCE_PRESENTATION_QOS, 1, 1),
                            &(const DDS_PresentationQosPolicy&)pres(DDS_TOPIC_PRESENTATION_QOS, 0, 0)),
         false},
        {"presentation offered flag 2 does not count",
         PresentationQosRxO(&(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 2, 1),
                            &(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 5, 1)),
         false},
        {"presentation coherent and ordered offered",
         PresentationQosRxO(&(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 1, 1),
                            &(const DDS_PresentationQosPolicy&)pres(DDS_GROUP_PRESENTATION_QOS, 5, 1)),
         true},
        {"destination order by source offers, reception asks",
         DestinationOrderQosRxO(&(const DDS_DestinationOrderQosPolicy&)order(DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS),
                                &r.q.destination_order),
         true},
        {"destination order reception offers, source asks",
         DestinationOrderQosRxO(&w.q.destination_order,
                                &(const DDS_DestinationOrderQosPolicy&)order(DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS)),
         false},
    };
    for (const Row& row : rows) {
        // Comparing with 0 turns the QN_BOOLEAN into a bool, so any nonzero answer counts as
        // compatible.
        EXPECT_EQ(row.got != 0, row.expected) << row.name;
    }
}

TEST(QoSHelperChecks, ParticipantChangeability)
{
    using P = DDS_DomainParticipantQos;
    // The entry is added with ordinary texts first, and then its name and value are replaced by
    // null. The comparison has to report the difference without reading through the null pointers.
    auto nullNamed = [](P& q) {
        qostest::addProperty(&q.property.value, "a", "1", false);
        qostest::borrowPropertyTexts(&q.property.value._contiguousBuffer[0], nullptr, nullptr);
    };
    // Some differences let the participant check go on and others end it, so the expected lists
    // show how far it gets. The gateway row expects its record at the QNLOG_ADMIN_INFO level,
    // unlike the other rows, which expect errors.
    runChangeable<P>(
        {
            {"free policies", [](P& q) {
                 // These policies, including both fields of the statistics configuration, may
                 // change on an existing participant and leave no record.
                 qostest::setBytes(&q.user_data.value, "u");
                 q.entity_factory.autoenable_created_entities = 0;
                 q.message_staticstics_info_config.enable = 1;
                 q.message_staticstics_info_config.send_period = dur(5, 0);
             },
             true, {}},
            {"buffer length then address list", [](P& q) {
                 // A changed receive buffer length is reported, but the check carries on and finds
                 // the address list as well.
                 q.receiver_thread_config.receive_buffer_length = 1024;
                 qostest::setStrings(&q.pdp_send_addresses.addresses, {"udpv4://127.0.0.1//7410"});
             },
             false,
             {err("DomainParticipantQos.receiver_thread_config.receive_buffer_length is unchangeable"),
              err("DomainParticipantQos.pdp_send_addresses is unchangeable")}},
            {"kind and length go on", [](P& q) {
                 // The thread kind does not end the check either, so both fields of the same
                 // policy are reported.
                 q.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
                 q.receiver_thread_config.receive_buffer_length = 1024;
             },
             false,
             {err("DomainParticipantQos.receiver_thread_config.kind is unchangeable"),
              err("DomainParticipantQos.receiver_thread_config.receive_buffer_length is unchangeable")}},
            {"first difference stops", [](P& q) {
                 // Three policies differ but only one record is expected, because the check ends
                 // at discovery_config. The address list and the byte order are not reached.
                 q.discovery_config.participant_liveliness_lease_duration = dur(50, 0);
                 qostest::setStrings(&q.domain_destination_addresses.addresses, {"udpv4://239.255.0.2//7400"});
                 q.rtps_message_little_endian = 0;
             },
             false, {err("DomainParticipantQos.discovery_config is unchangeable")}},
            {"affinity masks", [](P& q) { q.thread_core_affinity.timer_thread_affinity_mask = 1; }, false,
             {err("DomainParticipantQos.thread_core_affinity is unchangeable")}},
            {"tcp mask list", [](P& q) {
                 // The list of masks is compared separately from the single masks and has its own
                 // text. The row before changes a single mask and gets the text of the whole
                 // policy.
                 const DDS_ULong m = 3;
                 DDS_ULongSeq_from_array(&q.thread_core_affinity.tcp_receive_thread_affinity_masks, &m, 1);
             },
             false,
             {err("DomainParticipantQos.thread_core_affinity.tcp_receive_thread_affinity_masks is unchangeable")}},
            {"gateway kind", [](P& q) { q.gateway.kind = DDS_SPDP_FORWARD_GATEWAY_QOS; }, false,
             {{QNLOG_ADMIN_INFO, "DomainParticipantQos.gateway is unchangeable"}}},
            {"property value", [](P& q) { qostest::addProperty(&q.property.value, "a", "1", false); }, false,
             {err("DomainParticipantQos.property is unchangeable")}},
            {"binary property", [](P& q) { qostest::addBinaryProperty(&q.property.binary_value, "b", "x"); }, false,
             {err("DomainParticipantQos.property is unchangeable")}},
            {"property without name or value against a named one", nullNamed, false,
             {err("DomainParticipantQos.property is unchangeable")}},
        },
        DomainParticipantQosChangeable);

    // Same properties: in order with one value changed, in another order,
    // and without name and value; the answer does not depend on the order.
    LogCapture log;
    struct Row {
        const char* name;
        // Each pair is the name and value of one property. Null is allowed for both and is
        // something other than an empty string.
        std::vector<std::pair<const char*, const char*>> first, second;
        bool expected;
    };
    // Properties are compared position by position: the same two pairs in another order count as a
    // change. A null value against "" is a change too, while two entries that both lack name and
    // value are equal.
    const Row rows[] = {
        {"equal", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}}, true},
        {"value changed", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "3"}}, false},
        {"order changed", {{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}, false},
        {"both without texts", {{nullptr, nullptr}}, {{nullptr, nullptr}}, true},
        {"one without value", {{"a", nullptr}}, {{"a", ""}}, false},
    };
    for (const Row& r : rows) {
        Record<P> a, b;
        // Both records are filled by the same steps, so that they can differ only in the pairs of
        // the row.
        for (auto* side : {&a, &b}) {
            const auto& props = side == &a ? r.first : r.second;
            for (const auto& pv : props) {
                // Adds an entry with placeholder texts and then puts the row's texts, which may be
                // null, into it. The new entry is the last one, so its index is _length - 1, which
                // is valid because the list has at least one entry by now.
                qostest::addProperty(&side->q.property.value, "x", "x", false);
                DDS_PropertySeq& seq = side->q.property.value;
                qostest::borrowPropertyTexts(&seq._contiguousBuffer[seq._length - 1], pv.first, pv.second);
            }
        }
        // Checked with the records in both places, since a comparison that handled null on one
        // side only could give different answers.
        EXPECT_EQ(DomainParticipantQosChangeable(&a.q, &b.q) != 0, r.expected) << r.name;
        EXPECT_EQ(DomainParticipantQosChangeable(&b.q, &a.q) != 0, r.expected) << r.name;
    }
}

}  // namespace
