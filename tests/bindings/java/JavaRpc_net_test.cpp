// Java clients and a Java service of the generated RPC classes of the Rich
// interface, each a process of the loopback-only namespace: every operation
// returns the service's results with inout and out holders carried back,
// 200 calls in a row all answer, two clients calling at once each get their
// own replies, and a client without a service returns after its reply wait
// with the failure visible and its holders unchanged; and the example mains
// run as they are written; and a Java client calls the C++ test service and
// the C++ test client a Java service, every operation; and
// a request whose call case names no operation, written byte by byte, gets
// the Java and the C++ service's unknown-operation reply and leaves the
// service serving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "JavaPeers.h"
#include "OpaqueTake.h"
#include "Publisher.h"
#include "RawEndpoints.h"
#include "Subscriber.h"
#include "TestSupport.h"

namespace {

using javatest::Peer;

const std::string kDomain = std::to_string(static_cast<unsigned>(omktest::kDomainJavaRpc));

std::vector<std::string> java(const std::vector<std::string>& args, const char* mainClass = "RpcPeer",
                              const char* classPath = JAVA_CLASSPATH)
{
    std::vector<std::string> argv = {JAVA_EXE, "-Xss2m", "-cp", classPath,
                                     std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, mainClass};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(JavaRpc, ClientsGetTheirOwnResultsFromAServiceProcess)
{
    struct Case {
        const char* name;
        int clients;
    };
    const Case cases[] = {{"one client, 200 calls", 1}, {"two clients at once", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer service(java({"service", kDomain, "120"}));
        ASSERT_TRUE(service.waitFor("SERVING")) << service.text;
        std::vector<std::unique_ptr<Peer>> clients;
        // Distinct ids make each client's arguments, and so its expected results, its own.
        for (int i = 0; i < c.clients; ++i)
            clients.push_back(std::make_unique<Peer>(java({"client", kDomain, std::to_string(i + 1), "200"})));
        for (auto& p : clients)
            expectOk(*p, "client");
        // The destructor kills and reaps the service.
    }
}

TEST(JavaRpc, ClientWithoutServiceFailsAfterTheReplyWait)
{
    Peer p(java({"absent", kDomain}));
    expectOk(p, "absent");
}

// The example mains as qnddsgen wrote them: the service serves its 30
// seconds and ends, the client makes its client and ends, both cleanly.
TEST(JavaRpc, ExampleMainsRunAsWritten)
{
    Peer service(java({}, "RichService_main"));
    Peer client(java({}, "RichClient_main"));
    const int clientStatus = client.finish(std::chrono::seconds(60));
    EXPECT_EQ(0, clientStatus) << client.text;
    const int serviceStatus = service.finish(std::chrono::seconds(90));
    EXPECT_EQ(0, serviceStatus) << service.text;
}

// The C++ service serves until its input ends; the Java client checks
// every operation's results, inout and out values.
TEST(JavaRpc, JavaClientCallsTheCppService)
{
    Peer service({CPP_RPC_SERVICE_EXE, "service", kDomain}, ".", true);
    ASSERT_TRUE(service.waitFor("service ready")) << service.text;
    Peer client(java({kDomain}, "CppServicePeer", JAVA_CPP_CLASSPATH));
    expectOk(client, "cppservice");
    service.closeInput();
    EXPECT_EQ(0, service.finish(std::chrono::seconds(30))) << service.text;
}

// The C++ test client against a Java service of the same interface that
// computes what the C++ test service does: every operation, and the bounds
// that each side enforces.
TEST(JavaRpc, CppClientCallsTheJavaService)
{
    const std::string d = std::to_string(static_cast<unsigned>(omktest::kDomainCppClientJavaService));
    Peer service(java({"service", d}, "CppServicePeer", JAVA_CPP_CLASSPATH), ".", true);
    ASSERT_TRUE(service.waitFor("SERVING")) << service.text;
    for (const char* scenario : {"calls", "bounds"}) {
        SCOPED_TRACE(scenario);
        Peer client({CPP_RPC_SERVICE_EXE, "client", d, scenario});
        EXPECT_EQ(0, client.finish()) << client.text;
        EXPECT_NE(std::string::npos, client.text.find(std::string(scenario) + " done, 0 failures")) << client.text;
    }
    service.closeInput();
    expectOk(service, "javaservice");
}

using Bytes = std::vector<QN_INT8>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes littleEndian(std::uint64_t v, int size)
{
    Bytes b;
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<QN_INT8>((v >> (8 * i)) & 0xFF));
    return b;
}

// A request identity as a requester stamps it: 16 octets of writer, then the
// 64-bit number at offset 16.
Bytes identity(std::int64_t number)
{
    Bytes id;
    for (int i = 0; i < 16; ++i)
        id.push_back(static_cast<QN_INT8>(0xA0 + i));
    return id + littleEndian(static_cast<std::uint64_t>(number), 8);
}

template <class Q>
void requesterQos(Q& q)
{
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

// The client end of a service without its generated classes: requests go
// out as the bytes written here and replies come in as the bytes the service
// wrote, on the topics, type names and QoS of a requester.
class RawRequester
{
public:
    RawRequester(int domain, const std::string& service)
        : m_requestName(service + "_Request"), m_replyName(service + "_Reply"),
          m_requestSupport(&m_requestType, &m_requestName), m_replySupport(&m_replyType, &m_replyName)
    {
        const OpaqueTypeHooks hooks = rawtest::hooks();
        OpaqueTypeInit(&m_requestType, false, 0xFFFFFFFFu, 0xFFFFFFFFu, hooks, nullptr);
        OpaqueTypeInit(&m_replyType, false, 0xFFFFFFFFu, 0xFFFFFFFFu, hooks, nullptr);
        m_dp = DDS::DomainParticipantFactory::get_instance()->create_participant(
            static_cast<DDS::DomainId_t>(domain), DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        if (m_dp == nullptr || m_requestSupport.register_type(m_dp, nullptr) != DDS_RETCODE_OK ||
            m_replySupport.register_type(m_dp, nullptr) != DDS_RETCODE_OK)
            return;
        DDS::Topic* requests =
            m_dp->create_topic(m_requestName.c_str(), m_requestName.c_str(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS::Topic* replies =
            m_dp->create_topic(m_replyName.c_str(), m_replyName.c_str(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS::Publisher* pub = m_dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS::Subscriber* sub = m_dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        if (requests == nullptr || replies == nullptr || pub == nullptr || sub == nullptr)
            return;
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        if (pub->get_default_datawriter_qos(wq) == DDS_RETCODE_OK) {
            requesterQos(wq);
            m_writer = pub->create_datawriter(requests, wq, nullptr, 0);
        }
        DDS_DataWriterQosDestroy(&wq);
        DDS_DataReaderQos rq;
        DDS_DefaultDataReaderQosInitial(&rq);
        if (sub->get_default_datareader_qos(rq) == DDS_RETCODE_OK) {
            requesterQos(rq);
            rq.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
            m_reader = sub->create_datareader(replies, rq, nullptr, 0);
        }
        DDS_DataReaderQosDestroy(&rq);
    }

    ~RawRequester()
    {
        if (m_dp != nullptr) {
            m_dp->delete_contained_entities();
            DDS::DomainParticipantFactory::get_instance()->delete_participant(m_dp);
        }
    }

    // Both topics matched with the service's ends.
    bool matched(std::chrono::milliseconds limit)
    {
        if (m_writer == nullptr || m_reader == nullptr)
            return false;
        return omktest::waitUntil(
            [&] {
                DDS_PublicationMatchedStatus w = {};
                DDS_SubscriptionMatchedStatus r = {};
                return m_writer->get_publication_matched_status(w) == DDS_RETCODE_OK && w.current_count >= 1 &&
                    m_reader->get_subscription_matched_status(r) == DDS_RETCODE_OK && r.current_count >= 1;
            },
            limit, std::chrono::milliseconds(2));
    }

    bool send(const Bytes& request)
    {
        OpaqueSample s;
        s.data = const_cast<QN_INT8*>(request.data());
        s.length = static_cast<QN_UINT32>(request.size());
        s.little = true;
        return m_writer->get_impl()->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr) ==
            DDS_RETCODE_OK;
    }

    // The reply whose header names the request `id`; false when none came within the limit.
    bool replyTo(const Bytes& id, Bytes& reply, std::chrono::milliseconds limit)
    {
        return omktest::waitUntil([&] { return heard(id, reply); }, limit, std::chrono::milliseconds(2));
    }

    // Whether a reply to `id` has come by now.
    bool heard(const Bytes& id, Bytes& reply)
    {
        OpaqueBatch b;
        if (OpaqueTake(m_reader->get_impl(), 0x7FFFFFFF, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                       DDS::ANY_INSTANCE_STATE, b) == DDS_RETCODE_OK) {
            for (int i = 0; i < b.count(); ++i) {
                const QN_INT32* m = &b.meta[static_cast<size_t>(i) * OpaqueBatch::kMetaInts];
                if ((m[2] & OpaqueBatch::kFlagValid) != 0 && (m[2] & OpaqueBatch::kFlagLittle) != 0)
                    m_replies.emplace_back(b.bytes.begin() + m[0], b.bytes.begin() + m[0] + m[1]);
            }
        }
        for (const Bytes& r : m_replies) {
            if (r.size() >= id.size() && std::equal(id.begin(), id.end(), r.begin())) {
                reply = r;
                return true;
            }
        }
        return false;
    }

private:
    std::string m_requestName, m_replyName;
    OpaqueType m_requestType, m_replyType;
    OpaqueTypeSupport m_requestSupport, m_replySupport;
    DDS::DomainParticipant* m_dp = nullptr;
    DDS::DataWriter* m_writer = nullptr;
    DDS::DataReader* m_reader = nullptr;
    std::vector<Bytes> m_replies;
};

// A sample as it arrives: its bytes padded to a multiple of four.
Bytes padded(Bytes b)
{
    b.resize((b.size() + 3) & ~static_cast<size_t>(3), 0);
    return b;
}

// A request of the operation without parameters: its call case and the
// placeholder octet of its empty parameter struct.
Bytes nothingRequest(const Bytes& id, QN_UINT32 nothing)
{
    return id + littleEndian(nothing, 4) + Bytes{0};
}

// Its reply: the call case, the result's discriminator 0 and the placeholder
// octet of the empty result.
Bytes nothingReply(const Bytes& id, QN_UINT32 nothing)
{
    return padded(id + littleEndian(nothing, 4) + littleEndian(0, 4) + Bytes{0});
}

// Requests of the operation without parameters until one is answered
// (rightly): from then on the service's reader knows this writer, and every
// later request reaches it. `number` is the last request's.
bool firstAnswered(RawRequester& raw, QN_UINT32 nothing, std::int64_t& number, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const Bytes id = identity(++number);
        Bytes reply;
        if (!raw.send(nothingRequest(id, nothing)))
            return false;
        if (raw.replyTo(id, reply, std::chrono::milliseconds(1000)))
            return reply == nothingReply(id, nothing);
    }
    return false;
}

// Call cases no operation has: one past the last, the largest and all ones.
std::vector<QN_UINT32> unknownCases(QN_UINT32 operations) { return {operations, 0x7FFFFFFFu, 0xFFFFFFFFu}; }

// A request of each unknown call case (with the default member's octet),
// then one of the operation without parameters, numbered on from `number`,
// which ends as the last request's.
bool sendUnknownThenNothing(RawRequester& raw, const std::vector<QN_UINT32>& unknown, QN_UINT32 nothing,
                            std::int64_t& number)
{
    for (QN_UINT32 callCase : unknown)
        if (!raw.send(identity(++number) + littleEndian(callCase, 4) + Bytes{0}))
            return false;
    return raw.send(nothingRequest(identity(++number), nothing));
}

// A request of each call case no operation has, then one of the operation
// without parameters, each numbered on: each unknown case gets the
// unknown-operation reply (the case repeated, unknownOp 1), the last its own
// reply. `said` checks the service's line about each unknown case.
void expectUnknownAnsweredThenNothing(RawRequester& raw, Peer& service, QN_UINT32 operations, QN_UINT32 nothing,
                                      bool said)
{
    const std::chrono::milliseconds limit(30000);
    ASSERT_TRUE(raw.matched(limit)) << service.text;
    std::int64_t number = 0;
    ASSERT_TRUE(firstAnswered(raw, nothing, number, limit)) << service.text;
    const std::vector<QN_UINT32> unknown = unknownCases(operations);
    const std::int64_t first = number + 1;
    ASSERT_TRUE(sendUnknownThenNothing(raw, unknown, nothing, number)) << service.text;
    const Bytes last = identity(number);
    number = first;
    for (QN_UINT32 callCase : unknown) {
        SCOPED_TRACE(callCase);
        const Bytes id = identity(number++);
        Bytes reply;
        ASSERT_TRUE(raw.replyTo(id, reply, limit)) << service.text;
        EXPECT_EQ(padded(id + littleEndian(callCase, 4) + Bytes{1}), reply);
        const std::string line = "unknow operation : " + std::to_string(static_cast<std::int32_t>(callCase));
        if (said) {
            EXPECT_TRUE(service.waitFor(line + "\n")) << service.text;
        }
    }
    Bytes reply;
    ASSERT_TRUE(raw.replyTo(last, reply, limit)) << service.text;
    EXPECT_EQ(nothingReply(last, nothing), reply);
}

// The generated classes send only the call cases of the interface's
// operations: these requests are written as their bytes, with a call case
// past the last operation, the largest one and all ones, each followed by
// the default member's octet, and then a request of the operation without
// parameters. The service answers each unknown one with its call case
// echoed and its unknown-operation flag set, under the request's identity,
// prints it, and then answers the last request and a generated client's
// every call; also with the classes written under -java_package.
TEST(JavaRpc, UnknownOperationGetsItsReplyAndTheServiceGoesOn)
{
    const std::string d = std::to_string(static_cast<unsigned>(omktest::kDomainJavaRpcUnknownOp));
    const QN_UINT32 operations = 11;  // call cases 0 .. 10 of Rich, attribute accessors included
    const QN_UINT32 nothing = 6;
    struct Case {
        const char* name;
        const char* classPath;
    };
    const Case cases[] = {{"default package", JAVA_CLASSPATH}, {"-java_package com.acme", JAVA_PACKAGE_CLASSPATH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer service(java({"service", d, "120"}, "RpcPeer", c.classPath));
        ASSERT_TRUE(service.waitFor("SERVING")) << service.text;
        RawRequester raw(omktest::kDomainJavaRpcUnknownOp, "Rich");
        expectUnknownAnsweredThenNothing(raw, service, operations, nothing, true);
        if (HasFatalFailure())
            return;
        Peer client(java({"client", d, "1", "20"}, "RpcPeer", c.classPath));
        expectOk(client, "client");
        EXPECT_EQ(std::string::npos, service.text.find("Exception")) << service.text;
    }
}

// The C++ service reads a call case that names no operation as a case of its
// own, as the Java service does: it answers each with the unknown-operation
// reply (the case repeated, unknownOp 1), calls nothing, and answers the
// good request after them.
TEST(JavaRpc, CppServiceAnswersAnUnknownOperationAndGoesOn)
{
    const std::string d = std::to_string(static_cast<unsigned>(omktest::kDomainCppRpcUndecodable));
    const QN_UINT32 operations = 19;  // call cases 0 .. 18 of Calc, attribute accessors included
    const QN_UINT32 nothing = 7;
    Peer service({CPP_RPC_SERVICE_EXE, "service", d}, ".", true);
    ASSERT_TRUE(service.waitFor("service ready")) << service.text;
    RawRequester raw(omktest::kDomainCppRpcUndecodable, "Calc");
    expectUnknownAnsweredThenNothing(raw, service, operations, nothing, false);
    service.closeInput();
    EXPECT_EQ(0, service.finish(std::chrono::seconds(30))) << service.text;
}

}  // namespace
