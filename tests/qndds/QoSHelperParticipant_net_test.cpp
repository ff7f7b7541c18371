// Validity and consistency of the participant QoS, whose address lists
// expand "default" to the host's addresses: run only in the loopback-only
// namespace, where the expansion gives 127.0.0.1.
#include <gtest/gtest.h>

#include "QoSHelper.h"
#include "QosTestSupport.h"
#include "TestSupport.h"

namespace {

using qostest::Case;
using qostest::dur;
using qostest::err;
using qostest::runChecks;
using P = DDS_DomainParticipantQos;

class QoSHelperParticipant : public testing::Test {
protected:
    void SetUp() override
    {
        if (!omktest::inIsolatedNetwork()) {
            GTEST_SKIP() << "needs the loopback-only test namespace";
        }
    }
};

qostest::Rec admin(const std::string& text)
{
    return {QNLOG_ADMIN_INFO, text};
}

void reserved(P& q, const char* name, bool propagate)
{
    qostest::addProperty(&q.property.value, "other", "x", true);
    qostest::addProperty(&q.property.value, name, "topicA", propagate);
}

TEST_F(QoSHelperParticipant, Validity)
{
    const std::string noDefault = "dds does not provide default address, please input full address.";
    runChecks<P>(
        {
            {"defaults", nullptr, true, {}},
            {"long receive buffer warns", [](P& q) { q.receiver_thread_config.receive_buffer_length = 2000000000; },
             true,
             {{QNLOG_WARNING,
               "DomainParticipantQos.receiver_thread_config.receive_buffer_length(2000000000) maybe too long."}}},
            {"negative receive buffer", [](P& q) { q.receiver_thread_config.receive_buffer_length = -1; }, false,
             {err("invalid DomainParticipantQos.receiver_thread_config.receive_buffer_length(-1).")}},
            {"thread kind", [](P& q) { q.receiver_thread_config.kind = (DDS_ReceiverThreadKind)3; }, false,
             {err("invalid DomainParticipantQos.receiver_thread_config.kind(3).")}},
            {"default refused in domain destination", [](P& q) {
                 qostest::setStrings(&q.domain_destination_addresses.addresses, {"udpv4://default//0"});
             },
             false, {err(noDefault), err("process domain_destination_addresses failed.")}},
            {"default refused in domain receive", [](P& q) {
                 qostest::setStrings(&q.domain_receive_addresses.addresses, {"udpv4://default//7410"});
             },
             false, {err(noDefault), err("process domain_receive_addresses failed.")}},
            {"default accepted in pdp receive and user traffic", [](P& q) {
                 qostest::setStrings(&q.pdp_receive_addresses.addresses, {"udpv4://default//7400"});
                 qostest::setStrings(&q.usertraffic_receive_addresses.addresses, {"udpv4://default//7411"});
                 qostest::setStrings(&q.gateway.relay_addresses.addresses, {"udpv4://default//7412"});
             },
             true, {}},
            {"bad relay address is a debug record", [](P& q) {
                 qostest::setStrings(&q.gateway.relay_addresses.addresses, {"udpv4://1.2.3.4//70000"});
             },
             false, {err("port(70000) invalid max value is 65536."), admin("process relay_addresses failed.")}},
            {"negative assert period passes", [](P& q) {
                 q.discovery_config.participant_liveliness_assert_period = dur(-5, 0);
             },
             true, {}},
            {"infinite assert period", [](P& q) {
                 q.discovery_config.participant_liveliness_assert_period = INFINITE_DURATION;
             },
             false, {err("discovery_config.participant_liveliness_assert_period(2147483647 -1) failed.")}},
            {"zero and invalid periods", [](P& q) {
                 q.discovery_config.participant_liveliness_assert_period = ZERO_DURATION;
                 q.discovery_config.participant_liveliness_lease_duration = INVALID_DURATION;
             },
             false,
             {err("discovery_config.participant_liveliness_assert_period(0 0) failed."),
              err("discovery_config.participant_liveliness_lease_duration(-1 -1) failed.")}},
            {"infinite lease", [](P& q) {
                 q.discovery_config.participant_liveliness_lease_duration = INFINITE_DURATION;
             },
             true, {}},
            {"reserved name kept local", [](P& q) { reserved(q, "qndds.topic_prematch", false); }, true, {}},
            {"reserved name propagated stops the check", [](P& q) {
                 q.receiver_thread_config.receive_buffer_length = -1;
                 reserved(q, "qndds.pub_topic", true);
                 qostest::addProperty(&q.property.value, "qndds.sub_topic", "late", true);
             },
             false,
             {err("invalid DomainParticipantQos.receiver_thread_config.receive_buffer_length(-1)."),
              err("property.value[1] (name: \"qndds.pub_topic\", value: \"topicA\") should not be propagate.")}},
            {"property without a name matches nothing", [](P& q) {
                 qostest::addProperty(&q.property.value, "x", "v", true);
                 qostest::borrowPropertyTexts(&q.property.value._contiguousBuffer[0], nullptr, "v");
             },
             true, {}},
        },
        DomainParticipantQosValid);
}

TEST_F(QoSHelperParticipant, Consistency)
{
    auto sedp = [](const std::vector<std::string>& relays) {
        return [relays](P& q) {
            q.gateway.kind = DDS_SEDP_FORWARD_GATEWAY_QOS;
            qostest::setStrings(&q.gateway.relay_addresses.addresses, relays);
        };
    };
    runChecks<P>(
        {
            {"defaults", nullptr, true, {}},
            {"negative assert period", [](P& q) {
                 q.discovery_config.participant_liveliness_assert_period = dur(-5, 0);
             },
             true, {}},
            {"assert period equal to lease", [](P& q) {
                 q.discovery_config.participant_liveliness_assert_period = dur(100, 0);
             },
             false,
             {err("discovery_config.participant_liveliness_assert_period(100 0) not consistent with "
                  "discovery_config.participant_liveliness_lease_duration(100 0)")}},
            {"infinite lease", [](P& q) {
                 q.discovery_config.participant_liveliness_lease_duration = INFINITE_DURATION;
             },
             true, {}},
            {"one relay stops", sedp({"udpv4://127.0.0.1//7600"}), false,
             {err("gateway.kind(2),gateway.relay_addresses.addresses.length(1).")}},
            {"relays share a port", sedp({"udpv4://127.0.0.1//7600", "udpv4://127.0.0.2//7600"}), false,
             {err("gateway.relay_addresses.addresses is error.\n")}},
            {"relays share an address", sedp({"udpv4://127.0.0.1//7600", "udpv4://127.0.0.1//7601"}), false,
             {err("gateway.relay_addresses.addresses is error.\n")}},
            {"relays differ in both", sedp({"udpv4://127.0.0.1//7600", "udpv4://127.0.0.2//7601"}), true, {}},
            {"relay that does not split", sedp({"nonsense", "udpv4://127.0.0.2//7601"}), false,
             {err("address string(nonsense) format is not valid(type://address//port)"),
              admin("parse address string(nonsense) failed.")}},
            {"other gateway kinds are not checked", [](P& q) { q.gateway.kind = DDS_SPDP_FORWARD_GATEWAY_QOS; }, true,
             {}},
        },
        DomainParticipantQosConsistent);
}

TEST_F(QoSHelperParticipant, DefaultsPassEveryCheck)
{
    qostest::LogCapture log;
    qostest::Defaulted<DDS_DomainParticipantFactoryQos> f;
    qostest::Defaulted<DDS_DomainParticipantQos> p;
    qostest::Defaulted<DDS_TopicQos> t;
    qostest::Defaulted<DDS_PublisherQos> pub;
    qostest::Defaulted<DDS_SubscriberQos> sub;
    qostest::Defaulted<DDS_DataWriterQos> w;
    qostest::Defaulted<DDS_DataReaderQos> r;
    EXPECT_TRUE(DomainParticipantFactoryQosValid(&f.q));
    EXPECT_TRUE(DomainParticipantFactoryQosConsistent(&f.q));
    EXPECT_TRUE(DomainParticipantQosValid(&p.q));
    EXPECT_TRUE(DomainParticipantQosConsistent(&p.q));
    EXPECT_TRUE(TopicQosValid(&t.q));
    EXPECT_TRUE(TopicQosConsistent(&t.q));
    EXPECT_TRUE(PublisherQosValid(&pub.q));
    EXPECT_TRUE(PublisherQosConsistent(&pub.q));
    EXPECT_TRUE(SubscriberQosValid(&sub.q));
    EXPECT_TRUE(SubscriberQosConsistent(&sub.q));
    EXPECT_TRUE(DataWriterQosValid(&w.q));
    EXPECT_TRUE(DataWriterQosConsistent(&w.q, &pub.q));
    EXPECT_TRUE(DataReaderQosValid(&r.q));
    EXPECT_TRUE(DataReaderQosConsistent(&r.q));
    EXPECT_TRUE(log.records().empty()) << qostest::show(log.records());
}

}  // namespace
