// Two processes on 127.0.0.1 through the C++ classes: keyed strings in order
// inside on_data_available, the deadline on the timer thread, matched counts
// that rise and fall with the peer's endpoints, data-available bubbling to
// the subscriber and the participant, a core wait set woken by the peer and
// by a guard, and the DDSIF facade end to end with bytes and zero-copy bytes.
// Each test forks its peer before it makes any DDS entity.
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Condition.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "KeyedStringEntities.h"
#include "PeerProcess.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "ReadConditionImpl.h"
#include "ConditionImpl.h"
#include "TestSupport.h"
#include "WaitSetImpl.h"

namespace {

using omktest::MatchedReaders;
using omktest::MatchedWriters;
using omktest::TakeKeyedStrings;
using std::chrono::milliseconds;
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KSWriter;
typedef DDS::QNDDSDataReader<DDS_ZeroCopyBytes, DDS_ZeroCopyBytesSeq> ZeroCopyBytesReader;

const milliseconds kStep(10000);
const int kSamples = 1000;

// Polled every 5 ms: the conditions read statuses across the entities' locks.
bool waitUntil(const std::function<bool()>& cond, milliseconds limit = kStep)
{
    return omktest::waitUntil(cond, limit, milliseconds(5));
}

// The first reader: 1,000 samples in order, each take on the calling thread.
struct InOrderListener : DDS::DataReaderListener {
    std::atomic<int> next{0};
    std::atomic<bool> outOfOrder{false};
    std::atomic<int> deadlines{0};
    std::thread::id dataThread;
    std::thread::id deadlineThread;
    std::mutex m;
    void on_data_available(DDS::DataReader* reader) override
    {
        {
            std::lock_guard<std::mutex> g(m);
            dataThread = std::this_thread::get_id();
        }
        TakeKeyedStrings(reader, [&](const DDS_KeyedString& s) {
            if (std::to_string(next.load()) != s.value) outOfOrder = true;
            ++next;
        });
    }
    void on_requested_deadline_missed(DDS::DataReader*, const DDS_RequestedDeadlineMissedStatus&) override
    {
        std::lock_guard<std::mutex> g(m);
        deadlineThread = std::this_thread::get_id();
        ++deadlines;
    }
};

// Counts data-available calls per reader and takes from the one it serves.
struct BubbleCounter {
    std::atomic<int> calls{0};
    std::atomic<int> taken{0};
    std::atomic<int> arrived{0};
    std::atomic<DDS::DataReader*> served{nullptr};
    void available(DDS::DataReader* r)
    {
        if (r != served.load()) return;
        ++calls;
        int n = TakeKeyedStrings(r);
        if (n > 0) taken += n;
    }
};
struct SubscriberCounting : DDS::SubscriberListener {
    BubbleCounter c;
    void on_data_available(DDS::DataReader* r) override { c.available(r); }
    void on_data_arrived(DDS::DataReader*, void*, const DDS_SampleInfo&) override { ++c.arrived; }
};
struct ParticipantCounting : DDS::DomainParticipantListener {
    BubbleCounter c;
    void on_data_available(DDS::DataReader* r) override { c.available(r); }
    void on_data_arrived(DDS::DataReader*, void*, const DDS_SampleInfo&) override { ++c.arrived; }
};

// Fills a record not yet initialised (or destroyed); the caller destroys it.
void reliableWriterQos(DDS_DataWriterQos& q, QN_UINT32 deadlineMs)
{
    DDS_DefaultDataWriterQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    if (deadlineMs != 0) q.deadline.period = DurationFromMillis(deadlineMs);
}

void reliableReaderQos(DDS_DataReaderQos& q, QN_UINT32 deadlineMs)
{
    DDS_DefaultDataReaderQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    if (deadlineMs != 0) q.deadline.period = DurationFromMillis(deadlineMs);
}

DDS::Topic* keyedTopic(DDS::DomainParticipant* dp, const char* name)
{
    return omktest::KeyedStringTopic(dp, name);
}

void finish(DDS::DomainParticipantFactory* f, DDS::DomainParticipant* dp)
{
    omktest::FinishKeyedStringFactory(f, dp);
}

// The writing peer: 1,000 samples on the first topic once its reader matched,
// a few on the second when asked; reports its count falling to 0 when the
// reader goes, and deletes the second writer when asked. 0, or the failed step.
int writingPeer(const omktest::PeerProcess::Channel& c)
{
    omktest::StartQuietFactory("cppproc-writer");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f == nullptr ? nullptr
                     : f->create_participant(omktest::kDomainCppPeers, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* ordered = dp == nullptr ? nullptr : keyedTopic(dp, "cppproc");
    DDS::Topic* bubbling = dp == nullptr ? nullptr : keyedTopic(dp, "cppproc-b");
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    if (ordered == nullptr || bubbling == nullptr || pub == nullptr) return 1;
    DDS_DataWriterQos q;
    reliableWriterQos(q, 100);
    KSWriter* w = dynamic_cast<KSWriter*>(pub->create_datawriter(ordered, q, nullptr, 0));
    DDS_DataWriterQosDestroy(&q);
    reliableWriterQos(q, 0);
    KSWriter* wb = dynamic_cast<KSWriter*>(pub->create_datawriter(bubbling, q, nullptr, 0));
    DDS_DataWriterQosDestroy(&q);
    if (w == nullptr || wb == nullptr) return 2;
    // One reader on the first topic, three on the second.
    if (!waitUntil([&] { return MatchedReaders(w) == 1 && MatchedReaders(wb) == 3; })) return 3;
    if (!c.send('M')) return 4;
    char key[] = "k";
    for (int i = 0; i < kSamples; ++i) {
        std::string v = std::to_string(i);
        DDS_KeyedString s = {key, &v[0]};
        if (w->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 5;
    }
    if (!c.expect('b', kStep)) return 6;
    char bv[] = "b";
    DDS_KeyedString sb = {key, bv};
    for (int i = 0; i < 3; ++i) {
        if (wb->write(sb, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 7;
    }
    // The reader of the first topic goes: the count falls to 0.
    if (!waitUntil([&] { return MatchedReaders(w) == 0; })) return 8;
    if (!c.send('Z')) return 9;
    if (!c.expect('d', kStep)) return 10;
    if (pub->delete_datawriter(wb) != DDS_RETCODE_OK) return 11;
    if (!c.expect('q', kStep)) return 12;
    finish(f, dp);
    return 0;
}

TEST(CppProcesses, KeyedStringsStatusesBubblingAndWaitSetAcrossTwoProcesses)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(writingPeer));
    const omktest::PeerProcess::Channel& c = peer.channel();

    ASSERT_NE(nullptr, omktest::StartQuietFactory("cppproc-reader"));
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    ParticipantCounting pl;
    DDS::DomainParticipant* dp = f->create_participant(omktest::kDomainCppPeers, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                                       &pl, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* ordered = keyedTopic(dp, "cppproc");
    DDS::Topic* bubbling = keyedTopic(dp, "cppproc-b");
    ASSERT_TRUE(ordered && bubbling);

    // The ordered reader, with its own listener.
    InOrderListener rl;
    DDS::Subscriber* plain = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, plain);
    DDS_DataReaderQos rq;
    reliableReaderQos(rq, 500);
    DDS::DataReader* r1 = plain->create_datareader(ordered, rq, &rl, DDS::STATUS_MASK_ALL);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_NE(nullptr, r1);

    // Without DATA_AVAILABLE in its reader's mask the subscriber's listener
    // gets the data; a reader with neither goes to the participant's.
    reliableReaderQos(rq, 0);
    SubscriberCounting sl;
    DDS::Subscriber* listening = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, &sl, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(nullptr, listening);
    DDS::DataReaderListener matchedOnly;
    DDS::DataReader* r2 = listening->create_datareader(bubbling, rq, &matchedOnly, DDS_SUBSCRIPTION_MATCHED_STATUS);
    DDS::DataReader* r3 = plain->create_datareader(bubbling, rq, nullptr, 0);
    // The wait set's reader: its samples stay until the test takes them.
    DDS::DataReader* r4 = plain->create_datareader(bubbling, rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_TRUE(r2 && r3 && r4);
    sl.c.served = r2;
    pl.c.served = r3;

    // The core wait set on the conditions behind the reader's status
    // condition, a NOT_READ read condition and a guard.
    DDS::StatusCondition* sc = r4->get_statuscondition();
    ASSERT_EQ(DDS_RETCODE_OK, sc->set_enabled_statuses(DDS_DATA_AVAILABLE_STATUS));
    DDS::ReadCondition* notRead =
        r4->create_readcondition(DDS::NOT_READ_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    ASSERT_NE(nullptr, notRead);
    DDS::GuardCondition guard;
    ConditionImpl* conditions[] = {
        &static_cast<DDS::StatusConditionCPlusPlusImpl*>(sc)->m_cStatusCondition->m_base,
        &static_cast<DDS::ReadConditionCPlusPlusImpl*>(notRead)->m_cReadCondition->m_base,
        &guard.m_impl->m_cGuardCondition->m_base,
    };
    WaitSetImpl* ws = WaitSetNew();
    ASSERT_NE(nullptr, ws);
    for (ConditionImpl* cond : conditions) {
        ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, cond));
    }
    auto waitOnce = [&](DDS_Long sec) {
        ConditionImplSeq active;
        ConditionImplSeq_initialize(&active);
        DDS_Duration_t t = {sec, 0};
        DDS_ReturnCode_t rc = WaitSetWait(ws, &active, &t);
        ConditionImplSeq_finalize(&active);
        return rc;
    };

    ASSERT_TRUE(c.expect('M', kStep)) << "the writers did not match";
    // The writer's side matched first: the reader learns of the writer from its own discovery.
    EXPECT_TRUE(waitUntil([&] { return MatchedWriters(r1) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return rl.next.load() >= kSamples; })) << rl.next.load();
    EXPECT_EQ(kSamples, rl.next.load());
    EXPECT_FALSE(rl.outOfOrder.load());
    // The writer went quiet: the reader's deadline passes on the timer thread.
    EXPECT_TRUE(waitUntil([&] { return rl.deadlines.load() > 0; }));
    {
        std::lock_guard<std::mutex> g(rl.m);
        EXPECT_NE(std::this_thread::get_id(), rl.dataThread);
        EXPECT_NE(std::this_thread::get_id(), rl.deadlineThread);
        EXPECT_NE(rl.dataThread, rl.deadlineThread);
    }

    // The peer writes while the wait set blocks in another thread.
    std::future<DDS_ReturnCode_t> woken = std::async(std::launch::async, [&] { return waitOnce(10); });
    ASSERT_TRUE(c.send('b'));
    ASSERT_EQ(std::future_status::ready, woken.wait_for(kStep));
    EXPECT_EQ(DDS_RETCODE_OK, woken.get());
    EXPECT_TRUE(waitUntil([&] { return sl.c.taken.load() == 3 && pl.c.taken.load() == 3; }))
        << sl.c.taken.load() << " " << pl.c.taken.load();
    EXPECT_EQ(0, sl.c.arrived.load() + pl.c.arrived.load());
    EXPECT_TRUE(waitUntil([&] {
        TakeKeyedStrings(r4);
        return !notRead->get_trigger_value();
    }));
    // A thread sets the guard: the wait set wakes again.
    woken = std::async(std::launch::async, [&] { return waitOnce(10); });
    std::thread setter([&] { guard.set_trigger_value(true); });
    setter.join();
    ASSERT_EQ(std::future_status::ready, woken.wait_for(kStep));
    EXPECT_EQ(DDS_RETCODE_OK, woken.get());

    // Matched counts fall with the peer's endpoints, both ways.
    EXPECT_EQ(DDS_RETCODE_OK, plain->delete_datareader(r1));
    EXPECT_TRUE(c.expect('Z', kStep)) << "the writer's count did not fall to 0";
    EXPECT_EQ(1, MatchedWriters(r2));
    ASSERT_TRUE(c.send('d'));
    EXPECT_TRUE(waitUntil([&] { return MatchedWriters(r2) == 0; }));
    ASSERT_TRUE(c.send('q'));
    EXPECT_EQ(0, peer.reap(kStep));

    for (ConditionImpl* cond : conditions) {
        EXPECT_EQ(DDS_RETCODE_OK, WaitSetDetachCondition(ws, cond));
    }
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDelete(ws));
    EXPECT_EQ(DDS_RETCODE_OK, r4->delete_readcondition(notRead));
    finish(f, dp);
}

const char kProfileFile[] =
    "<qndds_qos><qos_library name=\"default_lib\"><qos_profile name=\"default_profile\">"
    "<participantfactory_qos name=\"f\"><dds_log><console_mask>0</console_mask></dds_log>"
    "</participantfactory_qos>"
    "<participant_qos name=\"d\"/>"
    "<datawriter_qos name=\"w\"><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability></datawriter_qos>"
    "<datareader_qos name=\"r\"><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability></datareader_qos>"
    "</qos_profile></qos_library></qndds_qos>";

std::string writeProfileFile(const std::string& tag)
{
    std::string path = omktest::makeTempDir(tag) + "/profiles.xml";
    std::ofstream(path) << kProfileFile;
    return path;
}

// Byte samples as the facade's subscriber receives them.
struct BytesListener
    : DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>> {
    std::mutex m;
    std::vector<std::string> got;
    void on_process_sample(DDS::DataReader*, const DDS_Bytes& sample, const DDS_SampleInfo&) override
    {
        const DDS_Octet* b = DDS_OctetSeq_get_contiguous_buffer(&sample.value);
        std::lock_guard<std::mutex> g(m);
        got.emplace_back(reinterpret_cast<const char*>(b), DDS_OctetSeq_get_length(&sample.value));
    }
    bool has(const std::string& s)
    {
        std::lock_guard<std::mutex> g(m);
        for (const std::string& x : got) {
            if (x == s) return true;
        }
        return false;
    }
};
struct ZeroCopyListener
    : DDS::SimpleDataReaderListener<DDS_ZeroCopyBytes, DDS_ZeroCopyBytesSeq, ZeroCopyBytesReader> {
    std::mutex m;
    std::string got;
    void on_process_sample(DDS::DataReader*, const DDS_ZeroCopyBytes& sample, const DDS_SampleInfo&) override
    {
        std::lock_guard<std::mutex> g(m);
        got.assign(sample.userBuffer, (size_t)sample.userLength);
    }
    std::string last()
    {
        std::lock_guard<std::mutex> g(m);
        return got;
    }
};

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// The facade's subscribing peer: reports each payload once it arrived byte
// for byte, then its count falling to 0. 0, or the failed step.
int facadeSubscriber(const omktest::PeerProcess::Channel& c, const std::string& profiles)
{
    if (DDS::DDSIF::Init(profiles.c_str(), "f") == nullptr) return 1;
    DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(omktest::kDomainCppFacade, "d");
    if (dp == nullptr) return 2;
    BytesListener bytes;
    ZeroCopyListener zero;
    DDS::DataReader* r = DDS::DDSIF::SubTopic(dp, "cppif", DDS::BytesTypeSupport::get_instance(), "r", &bytes);
    DDS::DataReader* z =
        DDS::DDSIF::SubTopic(dp, "cppif-z", DDS::ZeroCopyBytesTypeSupport::get_instance(), "r", &zero);
    if (r == nullptr || z == nullptr) return 3;
    if (!waitUntil([&] { return bytes.has(std::string("hello\0world", 11)); })) return 4;
    if (!c.send('G')) return 5;
    if (!waitUntil([&] { return zero.last() == pattern(100); })) return 6;
    if (!c.send('Z')) return 7;
    if (!waitUntil([&] { return MatchedWriters(r) == 0; })) return 8;
    if (!c.send('C')) return 9;
    if (!c.expect('q', kStep)) return 10;
    return DDS::DDSIF::Finalize() == DDS_RETCODE_OK ? 0 : 11;
}

TEST(CppProcesses, FacadeWritesBytesAndZeroCopyBytesToAPeer)
{
    const std::string profiles = writeProfileFile("cppif");
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) { return facadeSubscriber(c, profiles); }));
    const omktest::PeerProcess::Channel& c = peer.channel();

    ASSERT_NE(nullptr, DDS::DDSIF::Init(profiles.c_str(), "f"));
    DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(omktest::kDomainCppFacade, "d");
    ASSERT_NE(nullptr, dp);
    ASSERT_NE(nullptr, DDS::DDSIF::PubTopic(dp, "cppif", DDS::BytesTypeSupport::get_instance(), "w", nullptr));
    ASSERT_NE(nullptr,
              DDS::DDSIF::PubTopic(dp, "cppif-z", DDS::ZeroCopyBytesTypeSupport::get_instance(), "w", nullptr));

    // Samples written before the endpoints matched are not kept: write until the peer has one.
    char topic[] = "cppif";
    const char payload[] = "hello\0world";
    bool got = false;
    for (int i = 0; i < 200 && !got; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, DDS::DDSIF::BytesWrite(omktest::kDomainCppFacade, topic, payload, 11));
        got = c.expect('G', milliseconds(50));
    }
    EXPECT_TRUE(got) << "the bytes did not arrive";

    DDS_ZeroCopyBytes* zc = DDS::DDSIF::ZeroCopyBytesCreate(100);
    ASSERT_NE(nullptr, zc);
    EXPECT_EQ(1124, zc->totalLength);
    EXPECT_EQ(1024, zc->reservedLength);
    EXPECT_EQ(100, zc->userLength);
    const std::string z = pattern(100);
    memcpy(zc->userBuffer, z.data(), z.size());
    char zTopic[] = "cppif-z";
    got = false;
    for (int i = 0; i < 200 && !got; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, DDS::DDSIF::ZeroCopyBytesWrite(omktest::kDomainCppFacade, zTopic, zc));
        got = c.expect('Z', milliseconds(50));
    }
    EXPECT_TRUE(got) << "the zero-copy bytes did not arrive";
    DDS::DDSIF::ZeroCopyBytesDestroy(zc);

    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF::UnPubTopicWTopicName(omktest::kDomainCppFacade, topic));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF::UnPubTopicWTopicName(omktest::kDomainCppFacade, topic));
    EXPECT_TRUE(c.expect('C', kStep)) << "the peer's count did not fall to 0";
    ASSERT_TRUE(c.send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF::Finalize());
    EXPECT_EQ(nullptr, DomainParticipantFactoryPeekInstance());
    DDS::BytesTypeSupport::finalize_instance();
    DDS::ZeroCopyBytesTypeSupport::finalize_instance();
}

}  // namespace
