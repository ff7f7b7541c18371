// Raw data transfer domains: the participant of "RawDataTransfer:<id>" from
// its own INI section, refused arguments and ids, one participant per id,
// and model data carried between two processes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DataWriter.h"
#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/Datagram/RawDataTransfer.h"
#include "Subscriber.h"
#include "TelecomChild.h"
#include "TestTimeouts.h"
#include "Topic.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;

const unsigned kRawDomain = omktest::kDomainTelecomRawData;
constexpr uint32_t kSamples = 10000;

// Domain id 3 runs in the DDS domain of the test, with a lease of its own.
std::string ini(const std::string& more = "")
{
    return std::string(telecomtest::kLogSection) + "[Domain]\nID = " + std::to_string(omktest::kDomainTelecomBase) +
           "\nLocalAddress = " + telecomtest::localAddress() + "\n[RawDataTransfer:3]\nID = " +
           std::to_string(kRawDomain) + "\nLivelinessLeaseDuration = 60\n" + more;
}

DDS::TypeSupport* bytes() { return DDS::BytesTypeSupport::get_instance(); }

struct NoWriterCalls : DDS::DataWriterListener {};
struct NoReaderCalls : DDS::DataReaderListener {};

int leaseOf(DDS::DomainParticipant* p)
{
    DDS_DomainParticipantQos qos;
    if (p == nullptr || p->get_qos(qos) != DDS_RETCODE_OK) return -1;
    return qos.discovery_config.participant_liveliness_lease_duration.sec;
}

// The participant that the domain object holds for a name (asked for and given back).
DDS::DomainParticipant* participantOf(const std::string& name, const std::string& qosConfig)
{
    net::CDomainObject& domains = net::CDomainObject::getInstance();
    DDS::DomainParticipant* p = domains.getDomainParticipant(name, 0, qosConfig, nullptr);
    domains.release(name);
    return p;
}

// Sample i: its index in the first four bytes, then a pattern of the index;
// sizes run from 16 B to 64 KiB.
size_t sizeOf(uint32_t i)
{
    return 16 + (static_cast<size_t>(i) * 7919u) % (64 * 1024 - 16 + 1);
}

char patternByte(uint32_t i, size_t at)
{
    return static_cast<char>('a' + (i * 7 + at * 13) % 26);
}

void fill(std::vector<char>& buf, uint32_t i)
{
    buf.resize(sizeOf(i));
    std::memcpy(buf.data(), &i, 4);
    for (size_t k = 4; k < buf.size(); ++k) buf[k] = patternByte(i, k);
}

// The index of a sample whose contents match it, else -1.
long long indexOf(const DDS_Bytes& s)
{
    const DDS_ULong n = s.value.length();
    if (n < 4) return -1;
    const char* p = reinterpret_cast<const char*>(s.value.get_contiguous_buffer());
    uint32_t i = 0;
    std::memcpy(&i, p, 4);
    if (n != sizeOf(i)) return -1;
    for (size_t k = 4; k < n; ++k) {
        if (p[k] != patternByte(i, k)) return -1;
    }
    return i;
}

net::QosPolicy reliable()
{
    net::QosPolicy q;
    q.reliability.enabled = true;
    q.reliability.kind = net::RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time = net::Duration_t(10, 0);
    q.history.enabled = true;
    q.history.kind = net::KEEP_ALL_HISTORY_QOS;
    return q;
}

bool write(DDS::DataWriter* w, uint32_t i, std::vector<char>& buf)
{
    auto* typed = dynamic_cast<DDS::BytesDataWriter*>(w);
    if (typed == nullptr) return false;
    fill(buf, i);
    DDS_Bytes s;
    s.value.loan_contiguous(reinterpret_cast<DDS_Octet*>(buf.data()), (DDS_ULong)buf.size(), (DDS_ULong)buf.size());
    const bool ok = typed->write(s, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK;
    s.value.unloan();
    return ok;
}

// Takes what has arrived; each sample must be the next one expected.
bool takeInOrder(DDS::DataReader* r, uint32_t& next, std::string& fault)
{
    auto* typed = dynamic_cast<DDS::BytesDataReader*>(r);
    if (typed == nullptr) {
        fault = "not a bytes reader";
        return false;
    }
    DDS_BytesSeq data;
    DDS_SampleInfoSeq infos;
    if (typed->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
        DDS_RETCODE_OK) {
        return true;
    }
    for (DDS_ULong k = 0; k < data.length() && fault.empty(); ++k) {
        if (!infos[k].valid_data) continue;
        const long long got = indexOf(data[k]);
        if (got != static_cast<long long>(next)) {
            fault = "sample " + std::to_string(next) + " came as " + std::to_string(got);
        }
        ++next;
    }
    typed->return_loan(data, infos);
    return fault.empty();
}

bool matched(DDS::DataWriter* w)
{
    DDS_PublicationMatchedStatus m = {};
    return w != nullptr && w->get_publication_matched_status(m) == DDS_RETCODE_OK && m.current_count >= 1;
}

TEST(RawDataTransfer, TheDomainTakesItsIdAndLeaseFromItsSection)
{
    runChecks(ini(), [](Report& r) {
        net::CRawDataTransfer raw(3);
        DDS::DomainParticipant* p = participantOf("RawDataTransfer:3", "DatagramQosConfig");
        r.that(p != nullptr, "participant");
        if (p != nullptr) r.equal(kRawDomain, unsigned(p->get_domain_id()), "DDS domain");
        r.equal(60, leaseOf(p), "lease of the raw data domain");
        net::CDomainBase messaging;
        r.that(messaging.initialize("Domain", 0, "MessageQosConfig"), "messaging domain");
        r.equal(30, leaseOf(participantOf("Domain", "MessageQosConfig")), "lease of the messaging domain");
        messaging.finalize();
    });
}

TEST(RawDataTransfer, InvalidArgumentsAndIdsAreRefused)
{
    runChecks(ini("[RawDataTransfer:4]\nID = 233\n"), [](Report& r) {
        NoWriterCalls wl;
        NoReaderCalls rl;
        net::CRawDataTransfer raw(3);
        telecomtest::RecordCollector records("CRawDataTransfer");
        r.that(raw.publish("t", net::QosPolicy(), bytes(), nullptr) == nullptr, "publish without a listener");
        r.that(raw.publish("", net::QosPolicy(), bytes(), &wl) == nullptr, "publish without a topic name");
        r.that(raw.publish("t", net::QosPolicy(), nullptr, &wl) == nullptr, "publish without a type");
        r.that(raw.subscribe("t", net::QosPolicy(), bytes(), nullptr) == nullptr, "subscribe without a listener");
        r.that(raw.subscribe("", net::QosPolicy(), bytes(), &rl) == nullptr, "subscribe without a topic name");
        r.that(raw.subscribe("t", net::QosPolicy(), nullptr, &rl) == nullptr, "subscribe without a type");
        const std::string pub = "[WARN] 发布主题错误，参数异常", sub = "[WARN] 订阅主题错误，参数异常";
        r.equal(std::vector<std::string>{pub, pub, pub, sub, sub, sub}, records.records, "records");
        DDS::DataWriter* w = raw.publish("t", net::QosPolicy(), bytes(), &wl);
        DDS::DataReader* rd = raw.subscribe("t", net::QosPolicy(), bytes(), &rl);
        r.that(w != nullptr && rd != nullptr, "valid arguments");
        r.that(raw.unpublish(w) == &wl && raw.unsubscribe(rd) == &rl, "listeners back");

        std::string what;
        try {
            net::CRawDataTransfer refused(4);
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
        r.equal(std::string("cannot initial CRawDataTransfer"), what, "233 throws");
    });
}

TEST(RawDataTransfer, OneIdOneParticipantThatOutlivesTheFirstHolder)
{
    runChecks(ini(), [](Report& r) {
        NoWriterCalls wl;
        NoReaderCalls rl;
        auto* first = new net::CRawDataTransfer(3);
        net::CRawDataTransfer second(3);
        net::CDomainObject& domains = net::CDomainObject::getInstance();
        r.equal(2u, domains.users("RawDataTransfer:3"), "two holders of one participant");
        r.that(first->publish("raw_first", reliable(), bytes(), &wl) != nullptr, "first publishes");
        delete first;
        r.equal(1u, domains.users("RawDataTransfer:3"), "second still holds it");

        // A peer participant of the same DDS domain, outside the telecom layer.
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        DDS::DomainParticipant* peer =
            f->create_participant(kRawDomain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        r.that(peer != nullptr, "peer");
        if (peer == nullptr) return;
        DDS::Publisher* pp = peer->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS::Subscriber* ps = peer->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        DDS::Topic* in = peer->create_topic_w_type_support("raw_in", bytes(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS::Topic* out = peer->create_topic_w_type_support("raw_first", bytes(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        DDS_DataWriterQos wq;
        pp->get_default_datawriter_qos(wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataReaderQos rq;
        ps->get_default_datareader_qos(rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS::DataWriter* peerWriter = pp->create_datawriter(in, wq, nullptr, 0);
        DDS::DataReader* peerReader = ps->create_datareader(out, rq, nullptr, 0);

        // The second one publishes the first one's topic name and subscribes another.
        DDS::DataWriter* w = second.publish("raw_first", reliable(), bytes(), &wl);
        DDS::DataReader* rd = second.subscribe("raw_in", reliable(), bytes(), &rl);
        r.that(w && rd && peerWriter && peerReader, "entities");
        if (!(w && rd && peerWriter && peerReader)) return;
        r.that(omktest::waitUntil([&] { return matched(w) && matched(peerWriter); }, std::chrono::seconds(30)),
               "matched");
        std::vector<char> buf;
        std::string fault;
        uint32_t toPeer = 0, fromPeer = 0;
        r.that(write(w, 0, buf) && write(peerWriter, 0, buf), "written");
        r.that(omktest::waitUntil(
                   [&] {
                       return takeInOrder(peerReader, toPeer, fault) && takeInOrder(rd, fromPeer, fault) &&
                              toPeer == 1 && fromPeer == 1;
                   },
                   std::chrono::seconds(30)),
               "both ways " + fault);
        peer->delete_contained_entities();
        f->delete_participant(peer);
    });
}

// 10,000 samples of 16 B to 64 KiB from one process to another, reliable and in order.
TEST(RawDataTransfer, ModelDataCrossesProcessesWholeAndInOrder)
{
    const std::string config = ini();
    telecomtest::Folder subDir, pubDir;
    const telecomtest::StartedChild subscriber = telecomtest::startChild(subDir.path, config.c_str(), [] {
        Report r;
        NoReaderCalls rl;  // outlives the domain, whose end deletes the reader
        net::CRawDataTransfer raw(3);
        DDS::DataReader* rd = raw.subscribe("raw_flow", reliable(), bytes(), &rl);
        r.that(rd != nullptr, "reader");
        if (rd == nullptr) return r.text;
        uint32_t next = 0;
        std::string fault;
        // Bounded by progress: a starved machine moves the 320 MB slowly, a
        // lost sample stalls the stream.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + omktest::kRunLimit;
        Clock::time_point progress = Clock::now();
        const bool all = omktest::waitUntil(
            [&] {
                const uint32_t before = next;
                const bool good = takeInOrder(rd, next, fault);
                if (next != before) progress = Clock::now();
                return !good || next >= kSamples || Clock::now() - progress > omktest::kStallLimit ||
                       Clock::now() > end;
            },
            omktest::kRunLimit, std::chrono::milliseconds(1)) && next >= kSamples;
        r.that(all && fault.empty(), "received " + std::to_string(next) + " " + fault);
        r.equal(kSamples, next, "count");
        return r.text;
    });
    const telecomtest::ChildResult publisher = telecomtest::runInChild(pubDir.path, config.c_str(), [] {
        Report r;
        NoWriterCalls wl;  // outlives the domain, whose end deletes the writer
        net::CRawDataTransfer raw(3);
        net::QosPolicy q = reliable();
        // A bounded history: writes wait for acknowledgements once it is full.
        q.resource_limits.enabled = true;
        q.resource_limits.max_samples = 256;
        q.resource_limits.max_instances = 1;
        q.resource_limits.max_samples_per_instance = 256;
        DDS::DataWriter* w = raw.publish("raw_flow", q, bytes(), &wl);
        r.that(w != nullptr, "writer");
        if (w == nullptr) return r.text;
        r.that(omktest::waitUntil([&] { return matched(w); }, std::chrono::seconds(60)), "matched");
        std::vector<char> buf;
        for (uint32_t i = 0; i < kSamples; ++i) {
            if (!write(w, i, buf)) {
                r.that(false, "write " + std::to_string(i));
                break;
            }
        }
        r.equal(DDS_RETCODE_OK, w->wait_for_acknowledgments(DDS_Duration_t{120, 0}), "acknowledged");
        return r.text;
    });
    const telecomtest::ChildResult sub = telecomtest::finishChild(subscriber);
    EXPECT_TRUE(publisher.exitedCleanly);
    EXPECT_EQ("", publisher.report);
    EXPECT_TRUE(sub.exitedCleanly);
    EXPECT_EQ("", sub.report);
}

}  // namespace
