// QNDDS against an independent RTPS stack (Eclipse Cyclone DDS) in a second
// process on the loopback: discovery both ways, reliable keyed-string and
// fragmented byte streams both ways, a dispose and an unregister in the
// middle of a stream, goodbyes of a reader and of a participant, QoS
// durations and source time stamps written in the other vendor's time form.
// The QNDDS side uses only the public C++ interface.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CppEntities.h"
#include "CycloneSupport.h"
#include "DiscoveryDomains.h"
#include "DumpcapCapture.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "PcapWriter.h"
#include "PeerProcess.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "TestTimeouts.h"
#include "Topic.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KeyedReader;
typedef DDS::QNDDSDataWriter<DDS_Bytes> BytesWriter;
typedef DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq> BytesReader;

const long kKeyedCount = 10000;
const long kBytesCount = 300;
const long kBytesSize = 100000;
const int kKeys = 7;

// Starts the peer program with its stdin and stdout on the channel.
bool startPeer(omktest::PeerProcess& peer, const std::vector<std::string>& args)
{
    return interoptest::startCyclonePeer(peer, CYCLONE_PEER_EXE, args);
}

DDS_Time_t wallClock()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    DDS_Time_t t;
    t.sec = (DDS_Long)tv.tv_sec;
    t.nanosec = (DDS_ULong)tv.tv_usec * 1000u;
    return t;
}

double secondsBetween(const DDS_Time_t& a, const DDS_Time_t& b)
{
    return (double)(a.sec - b.sec) + ((double)a.nanosec - (double)b.nanosec) / 1e9;
}

// A participant on the test's domain with the two topics; deleted whole.
struct Side {
    DDS::DomainParticipantFactory* factory = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* keyed = nullptr;
    DDS::Topic* bytes = nullptr;
    explicit Side(DDS_DomainId_t domain)
    {
        DDS_DomainParticipantFactoryQos q;
        DDS_DefaultDomainParticipantFactoryQosInitial(&q);
        q.dds_log.console_mask = 2;
        factory = DDS::DomainParticipantFactory::get_instance_w_qos(q);
        DDS_DomainParticipantFactoryQosDestroy(&q);
        dp = factory != nullptr ? factory->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr,
                                                              DDS::STATUS_MASK_NONE)
                                : nullptr;
        if (dp != nullptr) {
            keyed = dp->create_topic_w_type_support("InteropKeyedString", DDS::KeyedStringTypeSupport::get_instance(),
                                                    DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
            bytes = dp->create_topic_w_type_support("InteropBytes", DDS::BytesTypeSupport::get_instance(),
                                                    DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        }
    }
    ~Side()
    {
        if (dp != nullptr) {
            dp->delete_contained_entities();
            factory->delete_participant(dp);
        }
        DDS::DomainParticipantFactory::finalize_instance();
    }
    bool ok() const { return keyed != nullptr && bytes != nullptr; }
};

DDS_DataReaderQos readerQos()
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    return q;
}

DDS_DataWriterQos writerQos()
{
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time = DurationFromMillis(30000);
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    q.resource_limits.max_samples = 256;
    q.resource_limits.max_samples_per_instance = 256;
    q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(100);
    return q;
}

// What the keyed reader's listener took, on the receive thread.
struct KeyedRecord : DDS::DataReaderListener {
    std::mutex m;
    long next = 0;  // the value expected next
    bool outOfOrder = false;
    // Seconds a source time stamp lay after the wall clock at its take (a
    // stamp read in the wrong time form lies after it), and before it (the
    // delivery's lag, long on a starved machine).
    double worstAhead = 0, worstLag = 0;
    std::map<std::string, DDS_InstanceHandle_t> handles;
    std::map<std::string, std::vector<DDS_InstanceStateKind>> notAlive;

    static std::string keyOf(const std::map<std::string, DDS_InstanceHandle_t>& h, const DDS_InstanceHandle_t& i)
    {
        for (const auto& e : h) {
            if (memcmp(e.second.value, i.value, sizeof(i.value)) == 0) return e.first;
        }
        return "?";
    }

    void on_data_available(DDS::DataReader* reader) override
    {
        KeyedReader* r = dynamic_cast<KeyedReader*>(reader);
        DDS_KeyedStringSeq data;
        DDS_SampleInfoSeq infos;
        if (r == nullptr || r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                    DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return;
        }
        const DDS_Time_t now = wallClock();
        std::lock_guard<std::mutex> l(m);
        for (DDS_ULong i = 0; i < infos.length(); ++i) {
            const DDS_SampleInfo& info = infos[i];
            if (!info.valid_data) {
                notAlive[keyOf(handles, info.instance_handle)].push_back(info.instance_state);
                continue;
            }
            const DDS_KeyedString& s = data[i];
            const std::string want = "k" + std::to_string(next % kKeys);
            if (s.key == nullptr || s.value == nullptr || want != s.key || strtol(s.value, nullptr, 10) != next) {
                outOfOrder = true;
            }
            handles[s.key != nullptr ? s.key : ""] = info.instance_handle;
            const double lag = secondsBetween(now, info.source_timestamp);
            worstAhead = std::max(worstAhead, -lag);
            worstLag = std::max(worstLag, lag);
            ++next;
        }
        r->return_loan(data, infos);
    }

    template <class Pred>
    bool waitFor(Pred done, milliseconds limit)
    {
        return omktest::waitUntil(
            [&] {
                std::lock_guard<std::mutex> l(m);
                return done();
            },
            limit, std::chrono::microseconds(2000));
    }
};

bool expectToken(omktest::PeerProcess& peer, char token, milliseconds limit)
{
    const char got = peer.channel().receive(limit);
    EXPECT_EQ(token, got) << "token from the peer";
    return got == token;
}

// The run's datagrams captured for tshark, where this host can capture:
// every RTPS message of both stacks must decode without a malformed packet.
struct Recording {
    omktest::Capture capture;
    std::string dir, file;
    bool on = false;

    // Before the peer starts: a fork copies no DDS thread.
    void begin(DDS_DomainId_t domain)
    {
        if (geteuid() != 0 || !omktest::haveTshark() || system("command -v dumpcap >/dev/null 2>&1") != 0) return;
        dir = omktest::makeTempDir("interop-capture");
        file = dir + "/interop.pcapng";
        on = !dir.empty() && capture.start(omktest::domainPortFilter(domain), file, (QN_UINT16)(7400 + 250 * domain + 249));
        EXPECT_TRUE(on) << capture.said();
    }
    void check(const std::vector<const char*>& kinds)
    {
        if (!on) return;
        EXPECT_TRUE(capture.stop(seconds(10))) << capture.said();
        std::string all;
        for (const std::string& k : omktest::linesOf(tshark("-Y rtps -T fields -e _ws.col.Info"))) all += k + "\n";
        // Now and then the capture holds its live markers and nothing after
        // them, though the run's traffic went through: that is the capture
        // failing, not the stacks. Said, and the check left to the next run.
        if (all.empty()) {
            std::printf("capture held no RTPS message after going live; wire check skipped (%s)\n", file.c_str());
            return;
        }
        for (const char* want : kinds) EXPECT_NE(all.find(want), std::string::npos) << want << " was not captured";
        const std::vector<std::string> bad = omktest::linesOf(
            tshark("-Y '_ws.malformed || _ws.expert.severity == error' -T fields -e frame.number -e _ws.col.Info"));
        EXPECT_TRUE(bad.empty()) << bad.size() << " malformed, first: " << (bad.empty() ? "" : bad.front());
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
    }
    std::string tshark(const std::string& args) { return omktest::tsharkRun(file, args + " 2>/dev/null"); }
};

// One test's two sides: the peer first (a fork must come before any DDS
// thread of this process), then the QNDDS participant.
struct Pair {
    omktest::PeerProcess peer;
    std::unique_ptr<Side> side;
    DDS::Subscriber* sub = nullptr;
    DDS::Publisher* pub = nullptr;

    bool start(const char* mode, DDS_DomainId_t domain, long count, long size = 0)
    {
        std::vector<std::string> args = {mode, std::to_string(domain), std::to_string(count)};
        if (size != 0) args.push_back(std::to_string(size));
        if (!omktest::inIsolatedNetwork() || !startPeer(peer, args)) return false;
        side.reset(new Side(domain));
        if (!side->ok()) return false;
        sub = side->dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        pub = side->dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        return sub != nullptr && pub != nullptr;
    }
    // A reader matched with the peer's writer, after its token M.
    DDS::DataReader* reader(DDS::Topic* topic, DDS_DataReaderQos q, DDS::DataReaderListener* l = nullptr)
    {
        DDS::DataReader* r = sub->create_datareader(topic, q, l, l != nullptr ? DDS_DATA_AVAILABLE_STATUS : 0);
        DDS_DataReaderQosDestroy(&q);
        if (r == nullptr || !expectToken(peer, 'M', seconds(40)) ||
            !omktest::waitUntil([&] { return omktest::MatchedWriters(r) == 1; }, seconds(30))) {
            return nullptr;
        }
        return r;
    }
    // A writer matched with the peer's reader, after its token M.
    DDS::DataWriter* writer(DDS::Topic* topic, DDS_DataWriterQos q)
    {
        DDS::DataWriter* w = pub->create_datawriter(topic, q, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DataWriterQosDestroy(&q);
        if (w == nullptr || !expectToken(peer, 'M', seconds(40)) ||
            !omktest::waitUntil([&] { return omktest::MatchedReaders(w) == 1; }, seconds(30))) {
            return nullptr;
        }
        return w;
    }
    // Tells the peer to delete its participant; true once it is about to.
    bool leave() { return peer.channel().send('G') && expectToken(peer, 'L', seconds(30)); }
    void reaped() { EXPECT_EQ(0, peer.reap(seconds(30))); }
};

TEST(CycloneInterop, KeyedStreamFromThePeerWithDisposeUnregisterAndGoodbye)
{
    Recording recording;
    recording.begin(omktest::kDomainInteropFromPeer);
    Pair pair;
    ASSERT_TRUE(pair.start("pub-keyed", omktest::kDomainInteropFromPeer, kKeyedCount)) << "run in scripts/run-tests";
    omktest::PeerProcess& peer = pair.peer;
    DDS_DataReaderQos q = readerQos();
    // 1.9 s: met only when the peer's 0.5 s offer is read as 0.5 s, not as
    // 2.147 s. (The peer in turn reads the 1.9 s QNDDS writes as 1.21 s,
    // still above its offer: see docs/dds.md on mixing stacks.)
    q.deadline.period.sec = 1;
    q.deadline.period.nanosec = 900000000u;
    KeyedRecord record;
    DDS::DataReader* r = pair.reader(pair.side->keyed, q, &record);
    ASSERT_NE(nullptr, r);
    DDS_InstanceHandleSeq pubs;
    ASSERT_EQ(DDS_RETCODE_OK, r->get_matched_publications(pubs));
    ASSERT_EQ(1u, pubs.length());
    DDS_PublicationBuiltinTopicData pd;
    DDS_PublicationBuiltinTopicDataInitial(&pd);
    ASSERT_EQ(DDS_RETCODE_OK, r->get_matched_publication_data(pd, pubs[0]));
    EXPECT_EQ(10, pd.reliability.max_blocking_time.sec);
    EXPECT_EQ(500000000u, pd.reliability.max_blocking_time.nanosec);
    EXPECT_EQ(0, pd.deadline.period.sec);
    EXPECT_EQ(500000000u, pd.deadline.period.nanosec);
    DDS_PublicationBuiltinTopicDataDestroy(&pd);
    DDS_RequestedIncompatibleQosStatus incompatible = {};
    ASSERT_EQ(DDS_RETCODE_OK, r->get_requested_incompatible_qos_status(incompatible));
    EXPECT_EQ(0, incompatible.total_count);
    ASSERT_TRUE(peer.channel().send('G'));

    // The dispose of k0 and the unregister of k1 reach the reader before the
    // stream goes on.
    ASSERT_TRUE(expectToken(peer, 'd', seconds(60)));
    EXPECT_TRUE(record.waitFor([&] { return !record.notAlive["k0"].empty(); }, seconds(30)));
    ASSERT_TRUE(peer.channel().send('G'));
    ASSERT_TRUE(expectToken(peer, 'u', seconds(60)));
    EXPECT_TRUE(record.waitFor([&] { return !record.notAlive["k1"].empty(); }, seconds(30)));
    ASSERT_TRUE(peer.channel().send('G'));

    ASSERT_TRUE(expectToken(peer, 'A', seconds(120)));
    EXPECT_TRUE(record.waitFor([&] { return record.next == kKeyedCount || record.outOfOrder; }, seconds(30)));
    {
        std::lock_guard<std::mutex> l(record.m);
        EXPECT_EQ(kKeyedCount, record.next);
        EXPECT_FALSE(record.outOfOrder);
        EXPECT_EQ((std::vector<DDS_InstanceStateKind>{DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE}), record.notAlive["k0"]);
        EXPECT_EQ((std::vector<DDS_InstanceStateKind>{DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE}),
                  record.notAlive["k1"]);
        // Written before it was taken, on the same clock.
        EXPECT_LT(record.worstAhead, 0.01);
        EXPECT_LT(record.worstLag, std::chrono::duration<double>(omktest::kStallLimit).count());
    }

    // The peer's participant leaves cleanly: gone at once, not after its lease.
    auto discovered = [&] {
        DDS_InstanceHandleSeq h;
        return pair.side->dp->get_discovered_participants(h) == DDS_RETCODE_OK ? (int)h.length() : -1;
    };
    const int before = discovered();
    ASSERT_GE(before, 1);
    ASSERT_TRUE(pair.leave());
    const auto left = std::chrono::steady_clock::now();
    EXPECT_TRUE(omktest::waitUntil([&] { return discovered() == before - 1 && omktest::MatchedWriters(r) == 0; },
                                   seconds(15)));
    EXPECT_LT(std::chrono::steady_clock::now() - left, omktest::kPromptLimit);
    pair.reaped();
    pair.side.reset();
    recording.check({"DATA(p)", "DATA(w)", "DATA(r)", "HEARTBEAT", "ACKNACK", "INFO_TS"});
}

TEST(CycloneInterop, KeyedStreamToThePeerAndTheReadersGoodbye)
{
    Recording recording;
    recording.begin(omktest::kDomainInteropToPeer);
    Pair pair;
    ASSERT_TRUE(pair.start("sub-keyed", omktest::kDomainInteropToPeer, kKeyedCount)) << "run in scripts/run-tests";
    omktest::PeerProcess& peer = pair.peer;
    KeyedWriter* w = dynamic_cast<KeyedWriter*>(pair.writer(pair.side->keyed, writerQos()));
    ASSERT_NE(nullptr, w);

    for (long i = 0; i < kKeyedCount; ++i) {
        std::string key = "k" + std::to_string(i % kKeys), value = std::to_string(i);
        DDS_KeyedString s = {&key[0], &value[0]};
        ASSERT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE)) << i;
    }
    EXPECT_EQ(DDS_RETCODE_OK, w->wait_for_acknowledgments(DurationFromMillis(60000)));
    ASSERT_TRUE(expectToken(peer, 'R', seconds(120)));

    // The peer deletes its reader: the writer lets it go and waits for no one.
    ASSERT_TRUE(expectToken(peer, 'X', seconds(30)));
    EXPECT_TRUE(omktest::waitUntil([&] { return omktest::MatchedReaders(w) == 0; }, seconds(10)));
    std::string key = "k0", value = "after";
    DDS_KeyedString s = {&key[0], &value[0]};
    EXPECT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
    EXPECT_EQ(DDS_RETCODE_OK, w->wait_for_acknowledgments(DurationFromMillis(5000)));
    EXPECT_TRUE(pair.leave());
    pair.reaped();
    pair.side.reset();
    recording.check({"DATA(p)", "DATA(w)", "DATA(r)", "HEARTBEAT", "ACKNACK"});
}

// Fragmented samples from the peer: 300 of 100,000 bytes, complete and in order.
TEST(CycloneInterop, LargeByteSamplesFromThePeer)
{
    Pair pair;
    ASSERT_TRUE(pair.start("pub-bytes", omktest::kDomainInteropBytesFromPeer, kBytesCount, kBytesSize))
        << "run in scripts/run-tests";
    BytesReader* r = dynamic_cast<BytesReader*>(pair.reader(pair.side->bytes, readerQos()));
    ASSERT_NE(nullptr, r);
    ASSERT_TRUE(pair.peer.channel().send('G'));

    long next = 0;
    bool wrong = false;
    auto takeSome = [&] {
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        if (r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
            DDS_RETCODE_OK) {
            for (DDS_ULong i = 0; i < infos.length(); ++i) {
                if (!infos[i].valid_data) continue;
                const DDS_OctetSeq& v = data[i].value;
                bool good = v.length() == (DDS_ULong)kBytesSize;
                const DDS_Octet* b = v.get_contiguous_buffer();
                for (long j = 0; good && j < kBytesSize; ++j) good = b[j] == (DDS_Octet)(next + j);
                wrong = wrong || !good;
                ++next;
            }
            r->return_loan(data, infos);
        }
        return next >= kBytesCount || wrong;
    };
    EXPECT_TRUE(omktest::waitUntil(takeSome, seconds(120), std::chrono::microseconds(2000)));
    EXPECT_EQ(kBytesCount, next);
    EXPECT_FALSE(wrong);
    EXPECT_TRUE(expectToken(pair.peer, 'A', seconds(60)));
    EXPECT_TRUE(pair.leave());
    pair.reaped();
}

// Fragmented samples to the peer.
TEST(CycloneInterop, LargeByteSamplesToThePeer)
{
    Pair pair;
    ASSERT_TRUE(pair.start("sub-bytes", omktest::kDomainInteropBytesToPeer, kBytesCount, kBytesSize))
        << "run in scripts/run-tests";
    DDS_DataWriterQos q = writerQos();
    q.resource_limits.max_samples = 32;
    q.resource_limits.max_samples_per_instance = 32;
    BytesWriter* w = dynamic_cast<BytesWriter*>(pair.writer(pair.side->bytes, q));
    ASSERT_NE(nullptr, w);

    std::vector<DDS_Octet> buf(kBytesSize);
    DDS_Bytes s;
    for (long i = 0; i < kBytesCount; ++i) {
        for (long j = 0; j < kBytesSize; ++j) buf[j] = (DDS_Octet)(i + j);
        ASSERT_TRUE(s.value.loan_contiguous(buf.data(), (DDS_ULong)kBytesSize, (DDS_ULong)kBytesSize));
        const DDS_ReturnCode_t rc = w->write(s, DDS::HANDLE_NIL_NATIVE);
        s.value.unloan();
        ASSERT_EQ(DDS_RETCODE_OK, rc) << i;
    }
    EXPECT_EQ(DDS_RETCODE_OK, w->wait_for_acknowledgments(DurationFromMillis(60000)));
    EXPECT_TRUE(expectToken(pair.peer, 'R', seconds(120)));
    EXPECT_TRUE(expectToken(pair.peer, 'X', seconds(30)));
    EXPECT_TRUE(pair.leave());
    pair.reaped();
}

}  // namespace
