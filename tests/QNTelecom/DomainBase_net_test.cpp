// The domain base: the telecom QoS mapped onto DDS writer and reader QoS,
// topics shared and deleted with their last user, refusals of what the
// domain does not hold, and the domain operator's flags. Each case runs in
// a child with its own INI file.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DataWriter.h"
#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "Subscriber.h"
#include "TelecomChild.h"
#include "Topic.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;

const std::string kId = std::to_string(omktest::kDomainTelecomBase);

std::string ini(const std::string& more = "")
{
    return std::string(telecomtest::kVerboseLogSection) + "[Domain]\nID = " + kId +
           "\nLocalAddress = " + telecomtest::localAddress() + "\n" + more;
}

// The fields of the tables' other members open to view.
struct Domain : net::CDomainBase {
    using CDomainBase::participant;
    using CDomainBase::publisher;
    using CDomainBase::readers;
    using CDomainBase::subscriber;
    using CDomainBase::topics;
    using CDomainBase::types;
    using CDomainBase::writers;
};

DDS::TypeSupport* bytes() { return DDS::BytesTypeSupport::get_instance(); }
DDS::TypeSupport* strings() { return DDS::StringTypeSupport::get_instance(); }

struct NoWriterCalls : DDS::DataWriterListener {};
struct NoReaderCalls : DDS::DataReaderListener {};

std::string text(const DDS_Duration_t& d)
{
    return std::to_string(d.sec) + "s" + std::to_string(d.nanosec);
}

// Every field that the mapping may touch, as one text.
template <class Q>
std::string commonFields(const Q& q)
{
    std::ostringstream s;
    s << "durability " << q.durability.kind << " deadline " << text(q.deadline.period) << " liveliness "
      << q.liveliness.kind << "/" << text(q.liveliness.lease_duration) << " reliability " << q.reliability.kind << "/"
      << text(q.reliability.max_blocking_time) << " history " << q.history.kind << "/" << q.history.depth
      << " limits " << q.resource_limits.max_samples << "/" << q.resource_limits.max_instances << "/"
      << q.resource_limits.max_samples_per_instance << "/" << q.resource_limits.initial_samples << "/"
      << q.resource_limits.max_prealloc_sample_size << " ownership " << q.ownership.kind;
    return s.str();
}

std::string fields(const DDS_DataWriterQos& q)
{
    std::ostringstream s;
    const DDS_BatchQosPolicy& b = q.batch;
    s << commonFields(q) << " lifespan " << text(q.lifespan.duration) << " strength " << q.ownership_strength.value
      << " batch " << int(b.enable) << "/" << b.max_data_bytes << "/" << b.max_meta_data_bytes << "/"
      << b.max_samples << "/" << text(b.max_flush_delay) << "/" << text(b.source_timestamp_resolution) << "/"
      << int(b.thread_safe_write) << " heartbeats " << q.protocol.rtps_reliable_writer.heartbeats_per_max_samples;
    return s.str();
}

std::string fields(const DDS_DataReaderQos& q) { return commonFields(q); }

// A participant of the test's domain with one publisher and one subscriber,
// made without the telecom layer.
struct PlainEntities {
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp = f == nullptr ? nullptr
                                              : f->create_participant(omktest::kDomainTelecomBase,
                                                                      DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS::STATUS_MASK_NONE);
    DDS::Publisher* pub =
        dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub =
        dp == nullptr ? nullptr : dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ~PlainEntities()
    {
        if (dp != nullptr) {
            dp->delete_contained_entities();
            f->delete_participant(dp);
        }
    }
};

// The messaging domain with a writer and a reader of one topic; the
// listeners outlive the domain.
struct Endpoints {
    NoWriterCalls wl;
    NoReaderCalls rl;
    Domain d;
    DDS::DataWriter* w = nullptr;
    DDS::DataReader* rd = nullptr;
    bool start(Report& r, const char* topic)
    {
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        w = d.publish(topic, net::QosPolicy(), bytes(), &wl);
        rd = d.subscribe(topic, net::QosPolicy(), bytes(), &rl);
        r.that(w != nullptr && rd != nullptr, "writer and reader");
        return w != nullptr && rd != nullptr;
    }
};

TEST(DomainBaseQos, DurationsAndKindsConvert)
{
    struct Case {
        net::Duration_t in;
        DDS_Long sec;
        DDS_ULong nanosec;
    };
    const Case cases[] = {
        {net::NET_INFINITE_DURATION, 0x7FFFFFFF, 0xFFFFFFFFu},
        {net::NET_INVALID_DURATION, 0x7FFFFFFF, 0xFFFFFFFFu},
        {net::Duration_t(0x80000000LL, 0), 0x7FFFFFFF, 0xFFFFFFFFu},
        {net::Duration_t(-0x80000001LL, 5), 0x7FFFFFFF, 0xFFFFFFFFu},
        {net::Duration_t(0x7FFFFFFF, 12), 0x7FFFFFFF, 12},
        {net::Duration_t(0, 100000000u), 0, 100000000u},
        {net::Duration_t(30, 7), 30, 7},
        {net::Duration_t(-1, 0), -1, 0},
    };
    for (const Case& c : cases) {
        const DDS_Duration_t d = net::fromNet(c.in);
        EXPECT_EQ(c.sec, d.sec) << c.in.sec;
        EXPECT_EQ(c.nanosec, d.nanosec) << c.in.sec;
    }
    EXPECT_EQ(9223372036854775807LL, net::NET_INFINITE_DURATION.sec);
    EXPECT_EQ(4294967295u, net::NET_INFINITE_DURATION.nanosec);

    using K = uint32_t;
    EXPECT_EQ(DDS_AUTOMATIC_LIVELINESS_QOS, net::fromNet(net::LivelinessQosPolicyKind(K(0))));
    EXPECT_EQ(DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, net::fromNet(net::LivelinessQosPolicyKind(K(1))));
    EXPECT_EQ(DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, net::fromNet(net::LivelinessQosPolicyKind(K(2))));
    EXPECT_EQ(DDS_AUTOMATIC_LIVELINESS_QOS, net::fromNet(net::LivelinessQosPolicyKind(K(9))));
    EXPECT_EQ(DDS_KEEP_LAST_HISTORY_QOS, net::fromNet(net::HistoryQosPolicyKind(K(0))));
    EXPECT_EQ(DDS_KEEP_ALL_HISTORY_QOS, net::fromNet(net::HistoryQosPolicyKind(K(1))));
    EXPECT_EQ(DDS_KEEP_LAST_HISTORY_QOS, net::fromNet(net::HistoryQosPolicyKind(K(2))));
    EXPECT_EQ(DDS_BEST_EFFORT_RELIABILITY_QOS, net::fromNet(net::ReliabilityQosPolicyKind(K(0))));
    EXPECT_EQ(DDS_BEST_EFFORT_RELIABILITY_QOS, net::fromNet(net::ReliabilityQosPolicyKind(K(1))));
    EXPECT_EQ(DDS_RELIABLE_RELIABILITY_QOS, net::fromNet(net::ReliabilityQosPolicyKind(K(2))));
    EXPECT_EQ(DDS_SHARED_OWNERSHIP_QOS, net::fromNet(net::OwnershipQosPolicyKind(K(0))));
    EXPECT_EQ(DDS_EXCLUSIVE_OWNERSHIP_QOS, net::fromNet(net::OwnershipQosPolicyKind(K(1))));
    EXPECT_EQ(DDS_SHARED_OWNERSHIP_QOS, net::fromNet(net::OwnershipQosPolicyKind(K(2))));
    EXPECT_EQ(DDS_VOLATILE_DURABILITY_QOS, net::fromNet(net::DurabilityQosPolicyKind(K(0))));
    EXPECT_EQ(DDS_TRANSIENT_LOCAL_DURABILITY_QOS, net::fromNet(net::DurabilityQosPolicyKind(K(1))));
    EXPECT_EQ(DDS_TRANSIENT_DURABILITY_QOS, net::fromNet(net::DurabilityQosPolicyKind(K(2))));
    EXPECT_EQ(DDS_PERSISTENT_DURABILITY_QOS, net::fromNet(net::DurabilityQosPolicyKind(K(3))));
    EXPECT_EQ(DDS_VOLATILE_DURABILITY_QOS, net::fromNet(net::DurabilityQosPolicyKind(K(4))));
}

TEST(DomainBaseQos, DefaultsOfTheTelecomPolicies)
{
    const net::QosPolicy q;
    for (bool enabled : {q.liveliness.enabled, q.deadline.enabled, q.lifespan.enabled, q.history.enabled,
                         q.reliability.enabled, q.resource_limits.enabled, q.ownership.enabled,
                         q.ownership_strength.enabled, q.batch.enabled, q.durability.enabled}) {
        EXPECT_FALSE(enabled);
    }
    EXPECT_EQ(0u, uint32_t(q.reliability.kind));
    EXPECT_EQ(0, q.reliability.max_blocking_time.sec);
    EXPECT_EQ(100000000u, q.reliability.max_blocking_time.nanosec);
    EXPECT_EQ(8, q.reliability.heartbeats_per_max_samples);
    EXPECT_EQ(1, q.history.depth);
    EXPECT_EQ(-1, q.resource_limits.max_samples);
    EXPECT_EQ(1, q.resource_limits.initial_samples);
    EXPECT_EQ(1024, q.batch.max_data_bytes);
    EXPECT_EQ(net::NET_INFINITE_DURATION.sec, q.batch.max_flush_delay.sec);
    EXPECT_EQ(net::NET_INFINITE_DURATION.sec, q.deadline.period.sec);
}

// One policy enabled at a time: the writer and reader fields it sets and the
// status bits it adds; everything else stays the parent's default.
TEST(DomainBaseQos, EachPolicyAloneSetsItsFieldsAndBits)
{
    runChecks(ini(), [](Report& r) {
        PlainEntities e;
        r.that(e.pub != nullptr && e.sub != nullptr, "entities");
        if (e.pub == nullptr || e.sub == nullptr) return;
        const DDS_Duration_t infinite{0x7FFFFFFF, 0xFFFFFFFFu};
        struct Case {
            const char* name;
            std::function<void(net::QosPolicy&)> set;
            std::function<void(DDS_DataWriterQos&)> writer;
            std::function<void(DDS_DataReaderQos&)> reader;  // null: the reader keeps its default
            unsigned writerMask;
            unsigned readerMask;
        };
        const std::vector<Case> cases = {
            {"none", [](net::QosPolicy&) {}, [](DDS_DataWriterQos&) {}, nullptr, 0, 0},
            {"liveliness",
             [](net::QosPolicy& q) {
                 q.liveliness.enabled = true;
                 q.liveliness.kind = net::MANUAL_BY_TOPIC_LIVELINESS_QOS;
                 q.liveliness.lease_duration = net::Duration_t(12, 34);
             },
             [](DDS_DataWriterQos& w) {
                 w.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
                 w.liveliness.lease_duration = {12, 34};
             },
             [](DDS_DataReaderQos& d) {
                 d.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
                 d.liveliness.lease_duration = {12, 34};
             },
             0x800, 0x1000},
            {"deadline", [](net::QosPolicy& q) {
                 q.deadline.enabled = true;
                 q.deadline.period = net::Duration_t(3, 500);
             },
             [](DDS_DataWriterQos& w) { w.deadline.period = {3, 500}; },
             [](DDS_DataReaderQos& d) { d.deadline.period = {3, 500}; }, 0x2, 0x4},
            {"infinite deadline", [](net::QosPolicy& q) { q.deadline.enabled = true; },
             [infinite](DDS_DataWriterQos& w) { w.deadline.period = infinite; },
             [infinite](DDS_DataReaderQos& d) { d.deadline.period = infinite; }, 0x2, 0x4},
            {"lifespan", [](net::QosPolicy& q) {
                 q.lifespan.enabled = true;
                 q.lifespan.duration = net::Duration_t(9, 1);
             },
             [](DDS_DataWriterQos& w) { w.lifespan.duration = {9, 1}; }, nullptr, 0, 0},
            {"history", [](net::QosPolicy& q) {
                 q.history.enabled = true;
                 q.history.kind = net::KEEP_ALL_HISTORY_QOS;
                 q.history.depth = 7;
             },
             [](DDS_DataWriterQos& w) {
                 w.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                 w.history.depth = 7;
             },
             [](DDS_DataReaderQos& d) {
                 d.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                 d.history.depth = 7;
             },
             0, 0},
            {"reliability", [](net::QosPolicy& q) {
                 q.reliability.enabled = true;
                 q.reliability.kind = net::RELIABLE_RELIABILITY_QOS;
                 q.reliability.max_blocking_time = net::Duration_t(2, 5);
                 q.reliability.heartbeats_per_max_samples = 99;
             },
             [](DDS_DataWriterQos& w) {
                 w.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                 w.reliability.max_blocking_time = {2, 5};
             },
             [](DDS_DataReaderQos& d) {
                 d.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                 d.reliability.max_blocking_time = {2, 5};
             },
             0, 0},
            {"resource limits", [](net::QosPolicy& q) {
                 q.resource_limits.enabled = true;
                 q.resource_limits.max_samples = 100;
                 q.resource_limits.max_instances = 5;
                 q.resource_limits.max_samples_per_instance = 20;
                 q.resource_limits.initial_samples = 3;
                 q.resource_limits.max_prealloc_sample_size = 77;
             },
             [](DDS_DataWriterQos& w) {
                 w.resource_limits.max_samples = 100;
                 w.resource_limits.max_instances = 5;
                 w.resource_limits.max_samples_per_instance = 20;
                 w.resource_limits.initial_samples = 3;
                 w.protocol.rtps_reliable_writer.heartbeats_per_max_samples = 16;
             },
             [](DDS_DataReaderQos& d) {
                 d.resource_limits.max_samples = 100;
                 d.resource_limits.max_instances = 5;
                 d.resource_limits.max_samples_per_instance = 20;
                 d.resource_limits.initial_samples = 3;
             },
             0, 0},
            {"ownership", [](net::QosPolicy& q) {
                 q.ownership.enabled = true;
                 q.ownership.kind = net::EXCLUSIVE_OWNERSHIP_QOS;
             },
             [](DDS_DataWriterQos& w) { w.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS; },
             [](DDS_DataReaderQos& d) { d.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS; }, 0, 0},
            {"ownership strength", [](net::QosPolicy& q) {
                 q.ownership_strength.enabled = true;
                 q.ownership_strength.value = 42;
             },
             [](DDS_DataWriterQos& w) { w.ownership_strength.value = 42; }, nullptr, 0, 0},
            {"batch", [](net::QosPolicy& q) {
                 q.batch.enabled = true;
                 q.batch.max_data_bytes = 2048;
                 q.batch.max_meta_data_bytes = 100;
                 q.batch.max_samples = 10;
                 q.batch.max_flush_delay = net::Duration_t(0, 1000000);
                 q.batch.source_timestamp_resolution = net::Duration_t(0, 500);
                 q.batch.thread_safe_write = true;
             },
             [](DDS_DataWriterQos& w) {
                 w.batch.enable = DDS_BOOLEAN_TRUE;
                 w.batch.max_data_bytes = 2048;
                 w.batch.max_meta_data_bytes = 100;
                 w.batch.max_samples = 10;
                 w.batch.max_flush_delay = {0, 1000000};
                 w.batch.source_timestamp_resolution = {0, 500};
                 w.batch.thread_safe_write = DDS_BOOLEAN_TRUE;
             },
             nullptr, 0, 0},
            {"durability", [](net::QosPolicy& q) {
                 q.durability.enabled = true;
                 q.durability.kind = net::PERSISTENT_DURABILITY_QOS;
             },
             [](DDS_DataWriterQos& w) { w.durability.kind = DDS_PERSISTENT_DURABILITY_QOS; },
             [](DDS_DataReaderQos& d) { d.durability.kind = DDS_PERSISTENT_DURABILITY_QOS; }, 0, 0},
        };
        for (const Case& c : cases) {
            net::QosPolicy q;
            c.set(q);
            DDS_DataWriterQos writer, expectedWriter;
            unsigned writerMask = 0;
            net::getDataWriterQoS(q, e.pub, writer, writerMask);
            e.pub->get_default_datawriter_qos(expectedWriter);
            c.writer(expectedWriter);
            r.equal(fields(expectedWriter), fields(writer), std::string(c.name) + " writer");
            r.equal(c.writerMask, writerMask, std::string(c.name) + " writer mask");

            DDS_DataReaderQos reader, expectedReader;
            unsigned readerMask = 0;
            net::getDataReaderQoS(q, e.sub, reader, readerMask);
            e.sub->get_default_datareader_qos(expectedReader);
            if (c.reader) c.reader(expectedReader);
            r.equal(fields(expectedReader), fields(reader), std::string(c.name) + " reader");
            r.equal(c.readerMask, readerMask, std::string(c.name) + " reader mask");
        }
        // The mask grows from what the caller had.
        net::QosPolicy both;
        both.liveliness.enabled = both.deadline.enabled = true;
        unsigned mask = DDS::PUBLICATION_MATCHED_STATUS;
        DDS_DataWriterQos w;
        net::getDataWriterQoS(both, e.pub, w, mask);
        r.equal(0x2802u, mask, "writer mask with a listener's bit");
    });
}

// The creation records of publish and subscribe end with the mask given to DDS.
TEST(DomainBase, ListenerMasksGoToDds)
{
    runChecks(ini(), [](Report& r) {
        NoWriterCalls wl;
        NoReaderCalls rl;
        Domain d;
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        telecomtest::RecordCollector records("CDomainBase");
        net::QosPolicy live;
        live.liveliness.enabled = true;
        net::QosPolicy deadline;
        deadline.deadline.enabled = true;
        net::QosPolicy both = live;
        both.deadline.enabled = true;
        struct Case {
            const char* topic;
            net::QosPolicy qos;
            bool listener;
            const char* mask;
        };
        const Case writers[] = {{"w0", net::QosPolicy(), false, "0"}, {"w1", net::QosPolicy(), true, "2000"},
                                {"w2", live, true, "2800"},           {"w3", deadline, true, "2002"},
                                {"w4", both, true, "2802"},           {"w5", live, false, "800"}};
        for (const Case& c : writers) {
            records.records.clear();
            DDS::DataWriter* w = d.publish(c.topic, c.qos, bytes(), c.listener ? &wl : nullptr);
            r.that(w != nullptr, std::string("writer ") + c.topic);
            const std::string last = records.records.empty() ? "" : records.records.back();
            r.equal("[VERB] 域Domain发布主题" + std::string(c.topic) + "，不使用QoS配置文件，mask=" + c.mask, last,
                    std::string("record of ") + c.topic);
            if (c.listener) {
                r.that(records.records.size() >= 2 &&
                           records.records[records.records.size() - 2] ==
                               "[VERB] 域Domain发布主题" + std::string(c.topic) + "，启用Listener",
                       std::string("listener record of ") + c.topic);
            }
            if (w != nullptr) r.that(w->get_listener() == (c.listener ? &wl : nullptr), "listener set");
        }
        const Case readers[] = {{"r0", net::QosPolicy(), false, "0"},
                                {"r1", net::QosPolicy(), true, "4400"},
                                {"r2", both, true, "5404"}};
        for (const Case& c : readers) {
            records.records.clear();
            DDS::DataReader* rd = d.subscribe(c.topic, c.qos, bytes(), c.listener ? &rl : nullptr);
            r.that(rd != nullptr, std::string("reader ") + c.topic);
            const std::string last = records.records.empty() ? "" : records.records.back();
            r.equal("[VERB] 域Domain订阅主题" + std::string(c.topic) + "，不使用QoS配置文件，mask=" + c.mask, last,
                    std::string("record of ") + c.topic);
        }
        d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, OperatorFlagsChooseReliabilityHistoryAndDurability)
{
    runChecks(ini(), [](Report& r) {
        using Operator = net::CDomainOperator<DDS::BytesTypeSupport, 1>;
        Operator& op = Operator::getInstance();
        r.that(&op == &Operator::getInstance(), "one instance");
        r.that(op.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        struct Case {
            const char* topic;
            bool reliable;
            bool durability;
            DDS_ReliabilityQosPolicyKind reliability;
            DDS_HistoryQosPolicyKind readerHistory;
            DDS_DurabilityQosPolicyKind durabilityKind;
        };
        const Case cases[] = {
            {"reliable_durable", true, true, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS,
             DDS_TRANSIENT_LOCAL_DURABILITY_QOS},
            {"reliable", true, false, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS,
             DDS_VOLATILE_DURABILITY_QOS},
            {"best_effort", false, false, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_KEEP_LAST_HISTORY_QOS,
             DDS_VOLATILE_DURABILITY_QOS},
            {"best_effort_durable", false, true, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_KEEP_LAST_HISTORY_QOS,
             DDS_TRANSIENT_LOCAL_DURABILITY_QOS},
        };
        for (const Case& c : cases) {
            DDS::DataWriter* w = op.publish(c.topic, nullptr, c.reliable, c.durability);
            DDS::DataReader* rd = op.subscribe(c.topic, nullptr, c.reliable, c.durability);
            r.that(w != nullptr && rd != nullptr, std::string("entities of ") + c.topic);
            if (w == nullptr || rd == nullptr) continue;
            DDS_DataWriterQos wq;
            DDS_DataReaderQos rq;
            w->get_qos(wq);
            rd->get_qos(rq);
            r.equal(int(c.reliability), int(wq.reliability.kind), std::string(c.topic) + " writer reliability");
            r.equal(int(DDS_KEEP_LAST_HISTORY_QOS), int(wq.history.kind), std::string(c.topic) + " writer history");
            r.equal(int(c.durabilityKind), int(wq.durability.kind), std::string(c.topic) + " writer durability");
            r.equal(int(c.reliability), int(rq.reliability.kind), std::string(c.topic) + " reader reliability");
            r.equal(int(c.readerHistory), int(rq.history.kind), std::string(c.topic) + " reader history");
            r.equal(int(c.durabilityKind), int(rq.durability.kind), std::string(c.topic) + " reader durability");
            r.that(op.unpublish(w) == nullptr && op.unsubscribe(rd) == nullptr, "deleted without listeners");
        }
        op.release();
        r.equal(0u, net::CDomainObject::getInstance().users("Domain"), "participant released");
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, ASharedTopicGoesWithItsLastUser)
{
    runChecks(ini(), [](Report& r) {
        Endpoints e;
        if (!e.start(r, "shared")) return;
        r.that(e.w->get_topic() == dynamic_cast<DDS::Topic*>(e.rd->get_topicdescription()), "one topic");
        r.equal(size_t(1), e.d.types.size(), "type registered once");
        telecomtest::RecordCollector records("CDomainBase");
        r.that(e.d.unpublish(e.w) == &e.wl, "writer's listener back");
        r.that(e.d.topics.count("shared") == 1 && e.d.participant->lookup_topicdescription("shared") != nullptr,
               "topic kept for the reader");
        r.that(e.d.unsubscribe(e.rd) == &e.rl, "reader's listener back");
        r.that(e.d.topics.empty() && e.d.participant->lookup_topicdescription("shared") == nullptr,
               "topic deleted with the reader");
        r.equal(std::vector<std::string>{"[VERB] 域Domain删除主题对象shared成功"}, records.records, "records");
        r.that(e.d.writers.empty() && e.d.readers.empty(), "nothing recorded");
        e.d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, ACachedTopicNameRefusesAnotherType)
{
    runChecks(ini(), [](Report& r) {
        Domain d;
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        r.that(d.publish("typed", net::QosPolicy(), bytes(), nullptr) != nullptr, "writer of bytes");
        telecomtest::RecordCollector records("CDomainBase");
        r.that(d.subscribe("typed", net::QosPolicy(), strings(), nullptr) == nullptr, "reader of strings refused");
        r.equal(std::vector<std::string>{"[WARN] 域Domain无法创建主题对象typed，其已设置类型名称为" +
                                         std::string(bytes()->get_type_name()) + "，当前设置类型名称为" +
                                         strings()->get_type_name()},
                records.records, "records");
        r.that(d.readers.empty(), "no reader recorded");
        records.records.clear();
        r.that(d.subscribe("typed", net::QosPolicy(), bytes(), nullptr) != nullptr, "reader of bytes");
        r.equal(std::string("[VERB] 域Domain主题对象typed已存在，类型名称为") + bytes()->get_type_name(),
                records.records.empty() ? "" : records.records.front(), "cached topic record");
        d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, AnEmptyTopicNameIsRefusedBeforeDds)
{
    runChecks(ini(), [](Report& r) {
        NoReaderCalls rl;
        Domain d;
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        telecomtest::RecordCollector records("CDomainBase");
        r.that(d.subscribe("", net::QosPolicy(), bytes(), &rl) == nullptr, "refused");
        r.that(d.types.empty() && d.topics.empty() && d.readers.empty(), "nothing registered or made");
        r.that(records.records.empty(), "no record");
        d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, AFailedReaderDeletionKeepsTheReader)
{
    runChecks(ini(), [](Report& r) {
        NoReaderCalls rl;
        Domain d;
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        DDS::DataReader* rd = d.subscribe("held", net::QosPolicy(), bytes(), &rl);
        r.that(rd != nullptr, "reader");
        if (rd == nullptr) return;
        // A read condition left on the reader makes DDS refuse its deletion.
        DDS::ReadCondition* cond =
            rd->create_readcondition(DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
        r.that(cond != nullptr, "read condition");
        telecomtest::RecordCollector records("CDomainBase");
        r.that(d.unsubscribe(rd) == nullptr, "null on failure");
        r.equal(std::vector<std::string>{"[VERB] 域Domain删除主题held的数据读对象失败，retcode = " +
                                         std::to_string(DDS_RETCODE_PRECONDITION_NOT_MET)},
                records.records, "records");
        r.that(d.readers.size() == 1 && d.readers.front() == rd, "reader still recorded");
        r.that(d.topics.count("held") == 1, "topic kept");
        rd->delete_readcondition(cond);
        r.that(d.unsubscribe(rd) == nullptr, "listener detached by the first attempt");
        r.that(d.readers.empty() && d.topics.empty(), "deleted on the second attempt");
        d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, WhatTheDomainDoesNotHoldIsRefused)
{
    runChecks(ini(), [](Report& r) {
        telecomtest::RecordCollector records("CDomainBase");
        {
            Domain idle;
            NoWriterCalls wl;
            r.that(idle.publish("t", net::QosPolicy(), bytes(), &wl) == nullptr, "publish uninitialised");
            r.that(idle.subscribe("t", net::QosPolicy(), bytes(), nullptr) == nullptr, "subscribe uninitialised");
            r.that(!idle.addTypeSupport(bytes()), "no type without a participant");
        }
        r.equal(std::vector<std::string>{"[ERROR] 域未初始化，不能发布主题t", "[ERROR] 域未初始化，不能订阅主题t"},
                records.records, "records of an idle domain");

        Domain d;
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        PlainEntities other;
        DDS::Topic* t = other.dp == nullptr ? nullptr
                                            : other.dp->create_topic_w_type_support("foreign", bytes(),
                                                                                    DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS::DataWriter* foreignWriter = t == nullptr ? nullptr
                                                      : other.pub->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT,
                                                                                     nullptr, 0);
        DDS::DataReader* foreignReader = t == nullptr ? nullptr
                                                      : other.sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT,
                                                                                     nullptr, 0);
        r.that(foreignWriter != nullptr && foreignReader != nullptr, "foreign entities");
        records.records.clear();
        r.that(d.unpublish(foreignWriter) == nullptr, "foreign writer refused");
        r.that(d.unsubscribe(foreignReader) == nullptr, "foreign reader refused");
        r.that(other.pub->lookup_datawriter("foreign") == foreignWriter &&
                   other.sub->lookup_datareader("foreign") == foreignReader,
               "foreign entities untouched");
        const std::string writerRefusal = "[ERROR] 域Domain不能删除数据写对象，它不是本域创建的或域未初始化";
        const std::string readerRefusal = "[ERROR] 域Domain不能删除数据读对象，它不是本域创建的或域未初始化";
        r.equal(std::vector<std::string>{writerRefusal, readerRefusal}, records.records, "foreign records");

        NoWriterCalls wl;
        DDS::DataWriter* w = d.publish("mine", net::QosPolicy(), bytes(), &wl);
        DDS::DataReader* rd = d.subscribe("mine", net::QosPolicy(), bytes(), nullptr);
        r.that(w != nullptr && rd != nullptr, "own entities");
        records.records.clear();
        d.finalize();
        // Gone with the participant's publisher and subscriber: never touched again.
        r.that(d.unpublish(w) == nullptr && d.unsubscribe(rd) == nullptr, "forgotten entities refused");
        r.that(d.publish("mine", net::QosPolicy(), bytes(), &wl) == nullptr, "publish after finalize");
        r.equal(std::vector<std::string>{writerRefusal, readerRefusal, "[ERROR] 域Domain未初始化，不能发布主题mine"},
                records.records, "records");
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, ParticipantRefusedLeavesTheDomainIdle)
{
    runChecks(ini("[RawDataTransfer:9]\nID = 233\n"), [](Report& r) {
        Domain d;
        telecomtest::RecordCollector records("CDomainBase");
        r.that(!d.initialize("RawDataTransfer:9", 9, "DatagramQosConfig"), "refused");
        r.that(d.participant == nullptr, "no participant");
        r.equal(std::vector<std::string>{"[ERROR] 不能为域RawDataTransfer:9创建域参与者对象，默认域ID=9，"
                                         "域QoS配置名称=DatagramQosConfig"},
                records.records, "records");
        // A later initialise of another name works, and a re-initialise finalises first.
        r.that(d.initialize("Domain", 0, "MessageQosConfig"), "initialised");
        r.that(d.publish("x", net::QosPolicy(), bytes(), nullptr) != nullptr, "writer");
        r.that(d.initialize("RawDataTransfer:10", 10, "DatagramQosConfig"), "re-initialised");
        r.equal(0u, net::CDomainObject::getInstance().users("Domain"), "first participant released");
        r.that(d.writers.empty() && d.topics.empty() && d.types.empty(), "first domain's records gone");
        r.equal(10, int(d.participant->get_domain_id()), "new DDS domain");
        d.finalize();
        net::CDomainObject::getInstance().release();
    });
}

// Two domains of one name hold one participant: the first one's finalize
// leaves the other its types, and the topic names it used free.
TEST(DomainBase, FinalizeSparesAnotherHolderOfTheParticipant)
{
    runChecks(ini(), [](Report& r) {
        Domain first, second;
        r.that(first.initialize("Domain", 0, "MessageQosConfig") && second.initialize("Domain", 0, "MessageQosConfig"),
               "initialised");
        r.that(first.participant == second.participant, "one participant");
        r.that(first.publish("first", net::QosPolicy(), bytes(), nullptr) != nullptr, "first's writer");
        r.that(second.addTypeSupport(bytes()), "second registers the type too");
        first.finalize();
        r.equal(1u, net::CDomainObject::getInstance().users("Domain"), "second still holds it");
        r.that(second.publish("first", net::QosPolicy(), bytes(), nullptr) != nullptr, "topic name free again");
        r.that(second.subscribe("other", net::QosPolicy(), bytes(), nullptr) != nullptr, "type still registered");
        second.finalize();
        r.equal(0u, net::CDomainObject::getInstance().users("Domain"), "released by the last");
        net::CDomainObject::getInstance().release();
    });
}

// The end of the telecom layer deletes every participant under the domains
// still running: they forget what went with it instead of touching it.
TEST(DomainBase, ParticipantsDeletedUnderTheDomainAreNeverTouched)
{
    runChecks(ini(), [](Report& r) {
        Endpoints e;
        if (!e.start(r, "gone")) return;
        net::CDomainObject::getInstance().release();
        // A new participant of the same name is not the one the domain held.
        Domain later;
        r.that(later.initialize("Domain", 0, "MessageQosConfig"), "a later domain of the name");
        telecomtest::RecordCollector records("CDomainBase");
        r.that(e.d.unpublish(e.w) == nullptr && e.d.unsubscribe(e.rd) == nullptr, "entities refused");
        r.that(e.d.publish("gone", net::QosPolicy(), bytes(), &e.wl) == nullptr, "publish refused");
        r.that(!e.d.addTypeSupport(bytes()), "no type registered");
        e.d.finalize();
        r.that(e.d.participant == nullptr && e.d.writers.empty() && e.d.readers.empty() && e.d.topics.empty() &&
                   e.d.types.empty(),
               "everything forgotten");
        r.equal(std::vector<std::string>{"[WARN] 域Domain的域参与者对象已被删除",
                                         "[ERROR] 域Domain不能删除数据写对象，它不是本域创建的或域未初始化",
                                         "[ERROR] 域Domain不能删除数据读对象，它不是本域创建的或域未初始化",
                                         "[ERROR] 域Domain未初始化，不能发布主题gone"},
                records.records, "records");
        r.equal(1u, net::CDomainObject::getInstance().users("Domain"), "the later domain's hold is kept");
        r.that(later.publish("gone", net::QosPolicy(), bytes(), &e.wl) != nullptr, "the later domain publishes");
        later.finalize();
        net::CDomainObject::getInstance().release();
    });
}

TEST(DomainBase, DestructionPrintsTheDomainName)
{
    std::string out;
    runChecks(ini(), [](Report& r) {
        auto* d = new net::CDomainBase;
        r.that(d->initialize("Domain", 0, "MessageQosConfig"), "initialised");
        delete d;
        net::CDomainObject::getInstance().release();
    }, &out);
    EXPECT_NE(std::string::npos, out.find("Delete DomainParticipant 'Domain' return code: 0\nRelease Domain\n")) << out;
}

}  // namespace
