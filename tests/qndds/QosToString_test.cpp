// One-line log texts of the entity QoS records.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "QNTypeToString.h"
#include "QosTestSupport.h"

namespace {

using qostest::Defaulted;

const std::string kEmptyList = "ownership(1) length(0) maximum(0):\n";
const std::string kInf = "2147483647, 4294967295";

TEST(QosToString, DefaultRecordLines)
{
    Defaulted<DDS_DomainParticipantFactoryQos> f;
    Defaulted<DDS_DomainParticipantQos> p;
    Defaulted<DDS_PublisherQos> pub;
    Defaulted<DDS_SubscriberQos> sub;
    Defaulted<DDS_TopicQos> t;
    Defaulted<DDS_DataWriterQos> w;
    Defaulted<DDS_DataReaderQos> r;
    struct Row {
        const char* kind;
        std::string got;
        std::string expected;
    };
    const Row rows[] = {
        {"factory", DomainParticipantFactoryQosToString(&f.q), "entity_factory(1)"},
        {"participant", DomainParticipantQosToString(&p.q),
         "entity_factory(1), discovery_config(participant_liveliness_assert_period(30, 0), "
         "participant_liveliness_lease_duration(100, 0)), user_data(), message_staticstics_info_config(enable(0), "
         "send_period(1, 0))"},
        {"publisher", PublisherQosToString(&pub.q),
         "presentation: {access_scope(0), coherent_access(0), ordered_access(0)}, partition: {name(" + kEmptyList +
             ")}, group_data: {value()}, entity_factory: {autoenable_created_entities(1)}, asynchronous_publisher: "
             "{disable_asynchronous_write(0), disable_asynchronous_batch(0)}"},
        {"subscriber", SubscriberQosToString(&sub.q),
         "presentation:{access_scope(0) coherent_access(0) ordered_access(0)} partition:{name(" + kEmptyList +
             ")} group_data:{value()} entity_factory{autoenable_created_entities(1)}"},
        {"topic", TopicQosToString(&t.q),
         "durability: {kind(0)}, durability_service: {service_cleanup_delay(0, 0), history_kind(0), "
         "history_depth(1), max_samples(-1), max_instances(-1), max_samples_per_insatance(-1)}, history: {kind(0), "
         "depth(1)}, resource_limits: {max_samples(-1), max_instances(-1), max_samples_per_instance(-1), "
         "initial_samples(0), max_prealloc_sample_size(0)} "},
        {"writer", DataWriterQosToString(&w.q),
         "durability: {kind(0)}, durability_service: {service_cleanup_delay(0, 0), history_kind(0), "
         "history_depth(1), max_samples(-1), max_instances(-1), max_samples_per_instance(-1)}, deadline: "
         "{period(2147483647 ,4294967295)}, latency_budget: {duration(0, 0)}, liveliness: {kind(0), lease_duration(" +
             kInf +
             ")}, reliability: {kind(2), max_blocking_time(0, 100000000)},destination_order: {kind(0)}, history: "
             "{kind(0), depth(1)}, resource_limits: {max_samples(-1), max_instances(-1), "
             "max_samples_per_instance(-1), initial_sample(0), max_prealloc_sample_size(0)}, transport_priority: "
             "{value(128)}, lifespan: {duration(" +
             kInf +
             ")}, user_data: {value()}, ownership: {kind(0)}, ownership_strength: {value(0)},  "
             "writer_data_lifecycle: {autodispose_unregistered_instances(1), autopurge_unregistered_instance_delay(" +
             kInf + "), autopurge_disposed_instance_delay(" + kInf +
             ")}, batch: {enable(0), max_data_bytes(1024), max_meta_data_bytes(-1), max_samples(-1), "
             "max_flush_delay(" +
             kInf + "), source_timestamp_resolution(" + kInf +
             "), thread_safe_write(0)}, publish_mode: {kind(0)}, protocol: {push_on_write(0), "
             "rtps_reliable_writer{heartbeat_period(3, 0), fastheartbeat_period(0, 100000000), "
             "heartbeats_per_max_samples(8)}}, writer_resource_limits: {initial_concurrent_blocking_threads(1), "
             "max_concurrent_blocking_threads(-1), instance_replacement(0), replace_empty_instances(0), "
             "autoregister_instances(1), max_batches(-1)}, message_mode: {without_timestamp(0), "
             "without_inlineQos(0), disallow_message_coalesce(0), message_header_coalesce(0)}, receive_addresses(" +
             kEmptyList + ")"},
        {"reader", DataReaderQosToString(&r.q),
         "durability: {kind(0)}, deadline: {period(" + kInf +
             ")}, latency_budget: {duration(0, 0)}, liveliness:{kind(0), lease_duration(" + kInf +
             ")}, reliability: {kind(1), max_blocking_time(0, 100000000)}, destination_order: {kind(0)}, history: "
             "{kind(0), depth(1)}, resource_limits: {max_samples(-1), max_instances(-1), "
             "max_samples_per_instance(-1), initial_samples(1), max_prealloc_sample_size(0)}, user_data: {value()}, "
             "ownership: {kind(0)}, time_based_filter: {minimum_separation(0, 0)}, reader_data_lifecycle: "
             "{autopurge_nowritr_samples_delay(" +
             kInf + "), autopurge_disposed_samples_delay(" + kInf +
             "), purge_instance_with_not_read_samples(1)}, type_compatibility: {kind(1)}, receive_addresses(" +
             kEmptyList + ")."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.got, row.expected) << row.kind;
    }
}

TEST(QosToString, NullAndSentinels)
{
    struct Row {
        const char* name;
        const char* got;
        const char* expected;
    };
    const Row rows[] = {
        {"factory null", DomainParticipantFactoryQosToString(nullptr), "null"},
        {"factory sentinel", DomainParticipantFactoryQosToString(&DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT), "default"},
        {"participant null", DomainParticipantQosToString(nullptr), "null"},
        {"participant sentinel", DomainParticipantQosToString(&DDS_DOMAINPARTICIPANT_QOS_DEFAULT), "default"},
        {"publisher null", PublisherQosToString(nullptr), "null"},
        {"subscriber null", SubscriberQosToString(nullptr), "null"},
        {"topic null", TopicQosToString(nullptr), "null"},
        {"writer null", DataWriterQosToString(nullptr), "null"},
        {"reader null", DataReaderQosToString(nullptr), "null"},
        {"reader default", DataReaderQosToString(&DDS_DATAREADER_QOS_DEFAULT), "DDS_DATAREADER_QOS_DEFAULT"},
        {"reader use topic", DataReaderQosToString(&DDS_DATAREADER_QOS_USE_TOPIC_QOS),
         "DDS_DATAREADER_QOS_USE_TOPIC_QOS"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.got, row.expected) << row.name;
    }
    // The other sentinels are formatted as the all-zero records they are.
    const std::string topic = TopicQosToString(&DDS_TOPIC_QOS_DEFAULT);
    EXPECT_EQ(topic.rfind("durability: {kind(0)}, durability_service: {service_cleanup_delay(0, 0), history_kind(0), "
                          "history_depth(0),",
                          0),
              0u)
        << topic;
    const std::string writer = DataWriterQosToString(&DDS_DATAWRITER_QOS_USE_TOPIC_QOS);
    EXPECT_NE(writer.find("reliability: {kind(0),"), std::string::npos) << writer;
    EXPECT_NE(writer.find("receive_addresses(ownership(0) length(0) maximum(0):\n)"), std::string::npos) << writer;
}

TEST(QosToString, UserDataPrintsAsText)
{
    struct Row {
        std::string bytes;
        std::string shown;
    };
    const Row rows[] = {
        {"abc", "user_data(abc)"},
        {std::string("ab\0cd", 5), "user_data(ab)"},
        {"", "user_data()"},
    };
    for (const Row& row : rows) {
        Defaulted<DDS_DomainParticipantQos> p;
        // Exactly the bytes, no terminating zero in the sequence.
        DDS_CharSeq_from_array(&p.q.user_data.value, row.bytes.data(), (DDS_ULong)row.bytes.size());
        EXPECT_EQ(p.q.user_data.value._length, row.bytes.size());
        const std::string text = DomainParticipantQosToString(&p.q);
        EXPECT_NE(text.find(row.shown + ", message_staticstics_info_config"), std::string::npos) << text;
    }
    Defaulted<DDS_PublisherQos> pub;
    qostest::setBytes(&pub.q.group_data.value, "grp");
    qostest::setStrings(&pub.q.partition.name, {"P1", "P2"});
    const std::string text = PublisherQosToString(&pub.q);
    EXPECT_NE(text.find("partition: {name(ownership(1) length(2) maximum(2):\nP1\nP2\n)}, group_data: {value(grp)}"),
              std::string::npos)
        << text;
}

TEST(QosToString, LongTextsAreCutAtTheLimit)
{
    Defaulted<DDS_DataWriterQos> w;
    std::vector<std::string> addresses;
    for (int i = 0; i < 10; ++i) {
        addresses.push_back(std::string(200, (char)('a' + i)));
    }
    qostest::setStrings(&w.q.receive_addresses.addresses, addresses);
    const char* text = DataWriterQosToString(&w.q);
    EXPECT_EQ(strlen(text), 2581u);

    Defaulted<DDS_DataReaderQos> r;
    qostest::setStrings(&r.q.receive_addresses.addresses, addresses);
    EXPECT_EQ(strlen(DataReaderQosToString(&r.q)), 1434u);
}

TEST(QosToString, SuccessiveCallsShareTheBuffer)
{
    Defaulted<DDS_TopicQos> a;
    Defaulted<DDS_TopicQos> b;
    b.q.history.depth = 42;
    const char* first = TopicQosToString(&a.q);
    const std::string firstText = first;
    const char* second = TopicQosToString(&b.q);
    EXPECT_EQ(first, second);
    EXPECT_NE(firstText, second);
    EXPECT_NE(std::string(second).find("history: {kind(0), depth(42)}"), std::string::npos);
    // In the topic text max_samples and max_instances print under their own labels.
    b.q.resource_limits.max_samples = 7;
    b.q.resource_limits.max_instances = 3;
    EXPECT_NE(std::string(TopicQosToString(&b.q)).find("resource_limits: {max_samples(7), max_instances(3),"),
              std::string::npos);
}

}  // namespace
