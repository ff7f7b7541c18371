// A write's messages leave after its publisher's lock is given up: while one
// writer's sample waits for its socket or TCP connection (held here by a
// send of more than 1 KiB to one destination port that blocks), another
// writer of the same publisher writes to a healthy peer and the stalled
// writer's ACKNACKs are handled; the same while a periodic heartbeat waits,
// and its writer and publisher can be deleted meanwhile; the same for
// batches (full, flushed or timed out), zero-copy samples, a write of more
// messages than one queue holds and one to more readers than one queued
// message takes. QNNetSend and QNNetSendToMany are wrapped at link time.
#include "DataWriterTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "HeldSend.h"
#include "TestSupport.h"

extern "C" QNNetECode __real_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option);
extern "C" QNNetECode __real_QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                             const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent);

namespace {

// Sends to this port (host order; 0 none) wait until released.
std::atomic<QN_UINT32> g_stalledPort{0};
// Only sends of more bytes than this wait (0: heartbeats too).
std::atomic<QN_UINT32> g_stallAbove{1024};
std::atomic<int> g_stalledSends{0};
omktest::Gate g_stall;

// The first send of more bytes than this (0: none) to the stalled port is
// held after g_stall (g_hold).
std::atomic<QN_UINT32> g_holdAbove{0};
omktest::HeldSend g_hold;

// A send to addr that is stalled waits for the gate; its bytes, when it was.
QN_UINT32 Stalled(const QNNetBuf* buffers, QN_UINT32 count, const QNNetSocksAddr* addr)
{
    const QN_UINT32 stalled = g_stalledPort.load();
    QN_UINT32 bytes = 0;
    for (QN_UINT32 i = 0; i < count; ++i) bytes += buffers[i].length;
    if (stalled == 0 || addr == nullptr || ntohs((uint16_t)addr->port) != stalled || bytes <= g_stallAbove.load()) {
        return 0;
    }
    ++g_stalledSends;
    g_stall.waitOpen(std::chrono::seconds(10));
    return bytes;
}

}  // namespace

extern "C" QNNetECode __wrap_QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                             const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent)
{
    for (QN_UINT32 i = 0; i < n && addrs != nullptr && Stalled(buffers, count, addrs[i]) == 0; ++i) {
    }
    return __real_QNNetSendToMany(loc, buffers, count, addrs, n, sent);
}

extern "C" QNNetECode __wrap_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option)
{
    const QN_UINT32 bytes = Stalled(buffers, count, addr);
    if (bytes != 0) {
        if (g_holdAbove.load() != 0 && bytes > g_holdAbove.load() && g_hold.claim()) {
            return g_hold.hold(buffers, count, [&] { return __real_QNNetSend(loc, buffers, count, addr, option); });
        }
    }
    return __real_QNNetSend(loc, buffers, count, addr, option);
}

namespace {

using namespace dwtest;

// A TCP listener on 127.0.0.1 whose connection the kernel completes; read only at the end.
struct TcpPeer {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    QN_UINT32 port = omktest::BindLoopback(fd);
    TcpPeer() { listen(fd, 4); }
    ~TcpPeer() { close(fd); }
    // Some bytes arrive on the writer's connection within the limit.
    bool receives(int ms)
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        const int c = accept(fd, nullptr, nullptr);
        if (c < 0) return false;
        pollfd q = {c, POLLIN, 0};
        char b[256];
        const bool got = poll(&q, 1, ms) > 0 && recv(c, b, sizeof(b), 0) > 0;
        close(c);
        return got;
    }
    // The connections of deleted publishers leave the listen queue.
    void drain()
    {
        pollfd p = {fd, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            close(c);
        }
    }
};

// The stalled reader's locator kind (UDPv4 or TCPv4), the stalled writer's
// sample size, whether it writes a keyed topic (then the sample's value
// has that many characters) and whether it batches (one sample a batch).
struct Stall {
    QN_UINT32 kind;
    size_t bytes;
    const char* name;
    bool keyed;
    bool batched;
};

void PrintTo(const Stall& s, std::ostream* os) { *os << s.name; }

struct UnlockedSendFixture : Fixture, ::testing::WithParamInterface<Stall> {
    UdpReceiver stalledRx, healthyRx;
    TcpPeer stalledTcp;
    Reader stalled, healthy, stalledBestEffort;
    bool tcp() const { return GetParam().kind == LOCATOR_KIND_TCPv4; }
    QN_UINT32 stalledPort() const { return tcp() ? stalledTcp.port : stalledRx.port; }
    void SetUp() override
    {
        domain = omktest::kDomainUnlockedSends;
        g_stall.close();
        g_stalledSends = 0;
        Fixture::SetUp();
        MakeReader(stalled, 0x0A0B0C31, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
        const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
        LocatorListInsert(&stalled.rd->m_rtpsReaderInfo.m_unicastLocatorList, GetParam().kind, stalledPort(), lo);
        stalled.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
        MakeReader(healthy, 0x0A0B0C32, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, healthyRx.port);
        MakeReader(stalledBestEffort, 0x0A0B0C33, 3, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
        LocatorListInsert(&stalledBestEffort.rd->m_rtpsReaderInfo.m_unicastLocatorList, GetParam().kind, stalledPort(),
                          lo);
        stalledBestEffort.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    }
    void TearDown() override
    {
        g_stall.release();
        g_stalledPort = 0;
        g_stallAbove = 1024;
        Fixture::TearDown();
    }
    // The 1 KiB samples the healthy reader got.
    int healthySamples()
    {
        int got = 0;
        for (std::vector<QN_UINT8> b = healthyRx.next(200); !b.empty(); b = healthyRx.next(200)) {
            got += b.size() > 1024 ? 1 : 0;
        }
        return got;
    }
    // From now on every send to the stalled reader waits, heartbeats too.
    void stallAll()
    {
        g_stallAbove = 0;
        g_stalledPort = stalledPort();
    }
    // A reliable writer (on the fixture's publisher when on is null) that beats every 20 ms.
    DataWriterImpl* beating(PublisherImpl* on = nullptr)
    {
        const bool batched = GetParam().batched;
        return make(GetParam().keyed ? keyedTopic : bytesTopic, [batched](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.batch.enable = batched;
            q.batch.max_samples = 1;
            q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 20000000};
            q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 20000000};
        }, on);
    }
    // One sample of the parameter's size and kind, to the stalled reader before the stall.
    DDS_ReturnCode_t writeFirst(DataWriterImpl* dw)
    {
        BytesSample big(GetParam().bytes);
        std::string value(GetParam().bytes, 'v');
        DDS_KeyedString k;
        k.key = (DDS_Char*)"stalled";
        k.value = (DDS_Char*)value.c_str();
        return DataWriterWrite(dw, GetParam().keyed ? (const void*)&k : (const void*)&big.b, &DDS_HANDLE_NIL_NATIVE);
    }
    // A beating writer of a new publisher, matched to the stalled reader,
    // its first sample written, then its heartbeats held on the wire.
    void stalledHeartbeat(PublisherImpl*& p, DataWriterImpl*& w)
    {
        p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, p);
        w = beating(p);
        ASSERT_NE(nullptr, w);
        ASSERT_EQ(0, DataWriterMatchReader(w, &stalled.guid, stalled.rd));
        ASSERT_TRUE(connected(w));
        ASSERT_EQ(DDS_RETCODE_OK, writeFirst(w));
        stallAll();
        ASSERT_TRUE(omktest::waitUntil([] { return g_stalledSends.load() > 0; }));
    }
    // Released, the stalled call returns and its messages reach the stalled reader.
    void stalledSendEnds(std::future<DDS_ReturnCode_t>& stuck)
    {
        EXPECT_EQ(std::future_status::ready, stuck.wait_for(std::chrono::seconds(5)));
        EXPECT_EQ(DDS_RETCODE_OK, stuck.get());
        EXPECT_TRUE(tcp() ? stalledTcp.receives(2000) : !stalledRx.next(2000).empty());
    }
    // A TCP record connects on the timer thread; the test starts once it has.
    bool connected(DataWriterImpl* dw, const Reader* to = nullptr)
    {
        const GUID_t g = to != nullptr ? to->guid : stalled.guid;
        return omktest::waitUntil([&] {
            QNThreadMutexAcquire(dw->pubRscLock);
            RemoteDREndpoint* e = dw->remoteReaders->findEndpoint(g);
            bool up = e != nullptr && e->sendInfos.size() != 0;
            for (QN_UINT32 i = 0; up && i < (QN_UINT32)e->sendInfos.size(); ++i) {
                up = !e->sendInfos[i].reconnecting;
            }
            QNThreadMutexRelease(dw->pubRscLock);
            return up;
        });
    }
};

// A 100 KB sample goes over UDP in fragments.
INSTANTIATE_TEST_SUITE_P(Transports, UnlockedSendFixture,
                         ::testing::Values(Stall{LOCATOR_KIND_UDPv4, 1024, "Udp", false, false},
                                           Stall{LOCATOR_KIND_TCPv4, 1024, "Tcp", false, false},
                                           Stall{LOCATOR_KIND_UDPv4, 100000, "UdpFragments", false, false},
                                           Stall{LOCATOR_KIND_TCPv4, 2000, "TcpKeyed", true, false}),
                         [](const ::testing::TestParamInfo<Stall>& i) { return std::string(i.param.name); });

TEST_P(UnlockedSendFixture, AStalledSendHoldsUpNeitherAnotherWriterNorItsAcknowledgements)
{
    auto reliable = [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; };
    DataWriterImpl* slow = make(GetParam().keyed ? keyedTopic : bytesTopic, reliable);
    DataWriterImpl* fast = make(bytesTopic, reliable);
    ASSERT_NE(nullptr, slow);
    ASSERT_NE(nullptr, fast);
    ASSERT_EQ(0, DataWriterMatchReader(slow, &stalled.guid, stalled.rd));
    ASSERT_EQ(0, DataWriterMatchReader(fast, &healthy.guid, healthy.rd));
    ASSERT_TRUE(connected(slow));
    BytesSample sample(1024);
    g_stalledPort = stalledPort();
    std::future<DDS_ReturnCode_t> stuck = std::async(std::launch::async, [&] { return writeFirst(slow); });
    ASSERT_TRUE(omktest::waitUntil([] { return g_stalledSends.load() > 0; }));

    // The other writer's writes and the stalled writer's ACKNACK each take
    // far less than the stall: none of them waits for the publisher's lock.
    std::future<bool> others = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i) {
            if (DataWriterWrite(fast, &sample.b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return false;
        }
        AckNack a = AckNackBelow(stalled, slow, 1, 1);
        QNThreadMutexAcquire(slow->pubRscLock);
        const QN_INT32 r = DataWriterInfoAckNack(slow, &stalled.guid.m_prefix, nullptr, &a);
        QNThreadMutexRelease(slow->pubRscLock);
        return r >= 0;
    });
    EXPECT_EQ(std::future_status::ready, others.wait_for(std::chrono::milliseconds(2000)));
    EXPECT_EQ(std::future_status::timeout, stuck.wait_for(std::chrono::milliseconds(0)));
    EXPECT_EQ(100, healthySamples());
    g_stall.release();
    EXPECT_TRUE(others.get());
    stalledSendEnds(stuck);
}

// A periodic heartbeat of one writer waits for its destination on the
// timer thread; another writer of the same publisher writes meanwhile.
TEST_P(UnlockedSendFixture, AStalledHeartbeatHoldsUpNoOtherWriter)
{
    DataWriterImpl* slow = beating();
    DataWriterImpl* fast = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; });
    ASSERT_NE(nullptr, slow);
    ASSERT_NE(nullptr, fast);
    ASSERT_EQ(0, DataWriterMatchReader(slow, &stalled.guid, stalled.rd));
    ASSERT_EQ(0, DataWriterMatchReader(fast, &healthy.guid, healthy.rd));
    ASSERT_TRUE(connected(slow));
    // Never acknowledged: the writer keeps beating.
    ASSERT_EQ(DDS_RETCODE_OK, writeFirst(slow));
    stallAll();
    ASSERT_TRUE(omktest::waitUntil([] { return g_stalledSends.load() > 0; }));
    BytesSample sample(1024);
    std::future<bool> others = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i) {
            if (DataWriterWrite(fast, &sample.b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return false;
        }
        return true;
    });
    EXPECT_EQ(std::future_status::ready, others.wait_for(std::chrono::milliseconds(2000)));
    EXPECT_EQ(100, healthySamples());
    g_stall.release();
    EXPECT_TRUE(others.get());
    EXPECT_TRUE(tcp() ? stalledTcp.receives(2000) : !stalledRx.next(2000).empty());
}

// Rounds of a writer deleted while its heartbeat waits on the wire, with its
// publisher at once (then the heartbeat's call frees the writer once the
// send returns) or after the send returned. Neither deletion waits for the
// stalled send, and no one reads the writer after it is freed (run under
// AddressSanitizer and ThreadSanitizer).
TEST_P(UnlockedSendFixture, WriterDeletedWhileItsHeartbeatIsOnTheWire)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        g_stall.close();
        g_stalledPort = 0;
        g_stalledSends = 0;
        g_stallAbove = 1024;
        PublisherImpl* p = nullptr;
        DataWriterImpl* w = nullptr;
        ASSERT_NO_FATAL_FAILURE(stalledHeartbeat(p, w));
        const bool withPublisher = round % 2 == 0;
        std::future<bool> gone = std::async(std::launch::async, [&] {
            return PublisherDeleteDataWriter(p, w) == DDS_RETCODE_OK &&
                   (!withPublisher || DomainParticipantDeletePublisher(dp, p) == DDS_RETCODE_OK);
        });
        EXPECT_EQ(std::future_status::ready, gone.wait_for(std::chrono::milliseconds(2000)));
        g_stall.release();
        EXPECT_TRUE(gone.get());
        if (!withPublisher) {
            EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
        }
        // Freed at last, whichever call did it.
        EXPECT_TRUE(omktest::waitUntil([&] { return DataWriterLivePublisher(w) == nullptr; }));
        stalledTcp.drain();
    }
}

// A repair of a sample, queued behind a periodic heartbeat that waits on the
// wire, goes out with the publisher's lock given up while its writer is
// deleted with the sample's instance live. The deletion's unregistration
// takes a record of its own: the repair's bytes stay as they were until its
// send completes (run under AddressSanitizer and ThreadSanitizer too).
struct RepairOnTheWire : UnlockedSendFixture {
    void SetUp() override
    {
        g_holdAbove = 0;
        g_hold.reset();
        UnlockedSendFixture::SetUp();
    }
    void TearDown() override
    {
        g_hold.release();
        g_holdAbove = 0;
        UnlockedSendFixture::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Samples, RepairOnTheWire,
                         ::testing::Values(Stall{LOCATOR_KIND_UDPv4, 2000, "Udp", false, false},
                                           Stall{LOCATOR_KIND_UDPv4, 2000, "UdpKeyed", true, false},
                                           Stall{LOCATOR_KIND_UDPv4, 2000, "UdpKeyedBatched", true, true},
                                           Stall{LOCATOR_KIND_TCPv4, 2000, "TcpKeyed", true, false}),
                         [](const ::testing::TestParamInfo<Stall>& i) { return std::string(i.param.name); });

TEST_P(RepairOnTheWire, WriterDeletedMeanwhileLeavesTheRepairsRecordAlone)
{
    PublisherImpl* p = nullptr;
    DataWriterImpl* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(stalledHeartbeat(p, w));
    // The heartbeat's thread sends the writer's messages: the repair of
    // sample 1 is queued for it, then held on its way out.
    g_holdAbove = 1024;
    AckNack nack = AckNackBelow(stalled, w, 1, 1);
    nack.m_readerSNState.m_numBits = 1;
    nack.m_readerSNState.m_bitMap[0] = 0x80000000u;
    QNThreadMutexAcquire(w->pubRscLock);
    EXPECT_LE(0, DataWriterInfoAckNack(w, &stalled.guid.m_prefix, nullptr, &nack));
    QNThreadMutexRelease(w->pubRscLock);
    g_stall.release();
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.held.load() > 0; }));

    std::future<bool> gone = std::async(std::launch::async, [&] { return PublisherDeleteDataWriter(p, w) == DDS_RETCODE_OK; });
    EXPECT_EQ(std::future_status::ready, gone.wait_for(std::chrono::milliseconds(2000)));
    g_hold.release();
    EXPECT_TRUE(gone.get());
    ASSERT_TRUE(omktest::waitUntil([] { return g_hold.done.load() > 0; }));
    EXPECT_FALSE(g_hold.changed.load());
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
    EXPECT_TRUE(omktest::waitUntil([&] { return DataWriterLivePublisher(w) == nullptr; }));
}

}  // namespace

namespace {

using namespace dwtest;

// How the stalled writer sends: its QoS, and what the application (or a
// receive thread) does that puts its messages on the wire (nothing: its
// timer does), after what it did before the stall.
struct SendKind {
    const char* name;
    bool zeroCopy;
    std::function<void(DDS_DataWriterQos&)> tune;
    std::function<DDS_ReturnCode_t(DataWriterImpl*)> send;
    bool returnsAtOnce;     // the stall is on another thread
    bool holdsParticipant;  // as the receive walk: the participant's lock is held meanwhile
    std::function<DDS_ReturnCode_t(DataWriterImpl*)> before;
    int readers;  // more reliable readers matched, each with a port of its own
    int samples;  // what each of them then gets, in order
};

// The sequence numbers of the DATA submessages of a datagram, and of its
// DATA_FRAGs with their fragment number (1 for a DATA).
std::vector<std::pair<QN_UINT32, QN_UINT32>> DataSns(const std::vector<QN_UINT8>& b)
{
    std::vector<std::pair<QN_UINT32, QN_UINT32>> sns;
    for (size_t at = 20; at + 4 <= b.size();) {
        const QN_UINT32 len = U16(b, at + 2);
        if (b[at] == 0x15 && at + 24 <= b.size()) sns.emplace_back(U32(b, at + 20), 1);
        if (b[at] == 0x16 && at + 28 <= b.size()) sns.emplace_back(U32(b, at + 20), U32(b, at + 24));
        at += 4 + len;
    }
    return sns;
}

DDS_ReturnCode_t WriteBytes(DataWriterImpl* dw, size_t bytes, int count)
{
    BytesSample b(bytes);
    for (int i = 0; i < count; ++i) {
        const DDS_ReturnCode_t r = DataWriterWrite(dw, &b.b, &DDS_HANDLE_NIL_NATIVE);
        if (r != DDS_RETCODE_OK) return r;
    }
    return DDS_RETCODE_OK;
}

void Batching(DDS_DataWriterQos& q, int samples, DDS_Duration_t delay)
{
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.batch.enable = true;
    q.batch.max_samples = samples;
    q.batch.max_data_bytes = 1 << 20;
    q.batch.max_flush_delay = delay;
    q.history.depth = 16;
}

const DDS_Duration_t kNever = {DDS_DURATION_INFINITE_SEC, DDS_DURATION_INFINITE_NSEC};

}  // namespace

// Whatever puts the writer's messages on the wire, they leave after the
// publisher's lock: while one waits for its stalled destination, another
// writer of the publisher writes, the stalled writer's QoS is read and
// (unless the participant's lock is held, as by a receive thread) a
// publisher is made, each in far less than the stall. Without the stall
// the write's messages all arrive.
TEST_P(UnlockedSendFixture, NoKindOfSendHoldsThePublisherLock)
{
    if (GetParam().bytes != 1024) {
        GTEST_SKIP() << "one row per transport";
    }
    static QNDDSTypePlugin zcPlugin = ZeroCopyPlugin();
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "DDS_ZeroCopyBytes", &zcPlugin));
    TopicImpl* zcTopic =
        DomainParticipantCreateTopic(dp, "zcUnlocked", "DDS_ZeroCopyBytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, zcTopic);
    std::vector<char> zcBuf(64 + 2000, 'z');
    const auto reliable = [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; };
    const std::vector<SendKind> kinds = {
        {"full batch", false, [](DDS_DataWriterQos& q) { Batching(q, 3, kNever); },
         [](DataWriterImpl* dw) { return WriteBytes(dw, 1024, 3); }, false, false, nullptr, 0, 0},
        {"flush", false, [](DDS_DataWriterQos& q) { Batching(q, 100, kNever); },
         [](DataWriterImpl* dw) {
             const DDS_ReturnCode_t r = WriteBytes(dw, 1024, 2);
             return r != DDS_RETCODE_OK ? r : DataWriterFlush(dw);
         },
         false, false, nullptr, 0, 0},
        {"batch timer", false, [](DDS_DataWriterQos& q) { Batching(q, 100, DDS_Duration_t{0, 20000000}); },
         [](DataWriterImpl* dw) { return WriteBytes(dw, 1024, 2); }, true, false, nullptr, 0, 0},
        {"zero copy", true, nullptr,
         [&](DataWriterImpl* dw) {
             DDS_ZeroCopyBytes z = {(DDS_Long)zcBuf.size(), 64, zcBuf.data(), zcBuf.data() + 64, 2000};
             return DataWriterWrite(dw, &z, &DDS_HANDLE_NIL_NATIVE);
         },
         false, false, nullptr, 0, 0},
        // More fragments than one queue of the writer holds.
        {"overflowing write", false,
         [](DDS_DataWriterQos& q) {
             q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
             q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{10, 0};
         },
         [](DataWriterImpl* dw) { return WriteBytes(dw, 1200000, 1); }, false, false, nullptr, 0, 0},
        // An ACKNACK handled as the receive walk does, asking for the sample
        // written before the stall.
        {"repair of a receive thread", false, reliable,
         [&](DataWriterImpl* dw) {
             AckNack a = AckNackBelow(stalled, dw, 1, 1);
             a.m_readerSNState.m_numBits = 1;
             a.m_readerSNState.m_bitMap[0] = 0x80000000u;
             QNThreadMutexAcquire(&dp->m_dpRscLock);
             QNThreadMutexAcquire(dw->pubRscLock);
             const QN_INT32 r = DataWriterReceiveAckNack(dw, &stalled.guid.m_prefix, nullptr, &a);
             QNThreadMutexRelease(dw->pubRscLock);
             QNThreadMutexRelease(&dp->m_dpRscLock);
             return r >= 0 ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
         },
         false, true, [](DataWriterImpl* dw) { return WriteBytes(dw, 1024, 1); }, 0, 0},
        // More destinations than one queued message takes: each message goes in parts.
        {"twelve readers", false, reliable, [](DataWriterImpl* dw) { return WriteBytes(dw, 1100, 3); }, false, false,
         nullptr, 11, 3},
        // A fragmented sample written with the participant's lock held (as
        // by a listener), while the writer's heartbeat holds its send lock
        // on the wire: its fragments are queued for that thread.
        {"fragments behind a heartbeat", false,
         [](DDS_DataWriterQos& q) {
             q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
             q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 20000000};
         },
         [&](DataWriterImpl* dw) {
             stallAll();
             if (!omktest::waitUntil([] { return g_stalledSends.load() > 0; })) return DDS_RETCODE_TIMEOUT;
             QNThreadMutexAcquire(&dp->m_dpRscLock);
             const DDS_ReturnCode_t r = WriteBytes(dw, 100000, 1);
             QNThreadMutexRelease(&dp->m_dpRscLock);
             return r;
         },
         true, false, [](DataWriterImpl* dw) { return WriteBytes(dw, 1024, 1); }, 2, 2},
    };
    DataWriterImpl* fast = make(bytesTopic, reliable);
    ASSERT_NE(nullptr, fast);
    ASSERT_EQ(0, DataWriterMatchReader(fast, &healthy.guid, healthy.rd));
    BytesSample sample(1024);
    for (const SendKind& k : kinds) {
        SCOPED_TRACE(k.name);
        g_stall.close();
        g_stalledPort = 0;
        g_stalledSends = 0;
        g_stallAbove = 1024;
        DataWriterImpl* slow = make(k.zeroCopy ? zcTopic : bytesTopic, k.tune);
        ASSERT_NE(nullptr, slow);
        const Reader& to = k.zeroCopy ? stalledBestEffort : stalled;
        ASSERT_EQ(0, DataWriterMatchReader(slow, &to.guid, to.rd));
        ASSERT_TRUE(connected(slow, &to));
        std::vector<std::unique_ptr<UdpReceiver>> rxs;
        std::vector<std::unique_ptr<Reader>> more;
        for (int i = 0; i < k.readers; ++i) {
            rxs.emplace_back(new UdpReceiver);
            more.emplace_back(new Reader);
            MakeReader(*more.back(), 0x0A0B0D00 + i, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS,
                       rxs.back()->port);
            ASSERT_EQ(0, DataWriterMatchReader(slow, &more.back()->guid, more.back()->rd));
        }
        if (k.before) {
            ASSERT_EQ(DDS_RETCODE_OK, k.before(slow));
            EXPECT_TRUE(tcp() ? stalledTcp.receives(2000) : !stalledRx.next(2000).empty());
        }
        g_stalledPort = stalledPort();
        std::future<DDS_ReturnCode_t> stuck = std::async(std::launch::async, [&] { return k.send(slow); });
        ASSERT_TRUE(omktest::waitUntil([] { return g_stalledSends.load() > 0; }));
        std::future<bool> others = std::async(std::launch::async, [&] {
            for (int i = 0; i < 20; ++i) {
                if (DataWriterWrite(fast, &sample.b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return false;
            }
            DDS_DataWriterQos q;
            DDS_DefaultDataWriterQosInitial(&q);
            const bool read = DataWriterGetQos(slow, &q) == DDS_RETCODE_OK;
            DDS_DataWriterQosDestroy(&q);
            if (k.holdsParticipant) return read;
            PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
            return read && p != nullptr && DomainParticipantDeletePublisher(dp, p) == DDS_RETCODE_OK;
        });
        EXPECT_EQ(std::future_status::ready, others.wait_for(std::chrono::milliseconds(2000)));
        if (!k.returnsAtOnce) {
            EXPECT_EQ(std::future_status::timeout, stuck.wait_for(std::chrono::milliseconds(0)));
        }
        EXPECT_EQ(20, healthySamples());
        g_stall.release();
        EXPECT_TRUE(others.get());
        stalledSendEnds(stuck);
        for (size_t i = 0; i < rxs.size(); ++i) {
            SCOPED_TRACE(i);
            std::vector<QN_UINT32> want;
            for (int n = 1; n <= k.samples; ++n) want.push_back((QN_UINT32)n);
            // Heartbeats keep coming: read until the samples came, then a little longer for repeats.
            std::vector<QN_UINT32> sns;
            std::set<std::pair<QN_UINT32, QN_UINT32>> frags;
            auto until = std::chrono::steady_clock::now() + omktest::kStallLimit;
            bool all = false;
            while (std::chrono::steady_clock::now() < until) {
                for (const auto& f : DataSns(rxs[i]->next(50))) {
                    EXPECT_TRUE(frags.insert(f).second) << f.first << ":" << f.second;
                    if (sns.empty() || sns.back() != f.first) sns.push_back(f.first);
                }
                if (!all && sns == want) {
                    all = true;
                    until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                }
            }
            EXPECT_EQ(want, sns);
        }
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, slow));
        // What the deleted writer left on the way, for at most 5 s.
        const auto drained = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stalledRx.next(50).empty() && std::chrono::steady_clock::now() < drained) {
        }
        stalledTcp.drain();
    }
}
