// A write's datagrams leave after its publisher's lock is given up: while one
// writer's sample waits for its socket (held here by a send of more than
// 1 KiB to one destination port that blocks), another writer of the same
// publisher writes to a healthy peer and the stalled writer's ACKNACKs are
// handled. QNNetSend is wrapped at link time.
#include "DataWriterTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "DiscoveryDomains.h"
#include "TestSupport.h"

extern "C" QNNetECode __real_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option);

namespace {

// Sends to this port (host order; 0 none) wait until released.
std::atomic<QN_UINT32> g_stalledPort{0};
std::atomic<int> g_stalledSends{0};
omktest::Gate g_stall;

}  // namespace

extern "C" QNNetECode __wrap_QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                                       const QNNetSocksAddr* addr, QN_UINT32 option)
{
    const QN_UINT32 stalled = g_stalledPort.load();
    QN_UINT32 bytes = 0;
    for (QN_UINT32 i = 0; i < count; ++i) bytes += buffers[i].length;
    if (stalled != 0 && addr != nullptr && ntohs((uint16_t)addr->port) == stalled && bytes > 1024) {
        ++g_stalledSends;
        g_stall.waitOpen(std::chrono::seconds(10));
    }
    return __real_QNNetSend(loc, buffers, count, addr, option);
}

namespace {

using namespace dwtest;

struct UnlockedSendFixture : Fixture {
    UdpReceiver stalledRx, healthyRx;
    Reader stalled, healthy;
    void SetUp() override
    {
        domain = omktest::kDomainUnlockedSends;
        Fixture::SetUp();
        MakeReader(stalled, 0x0A0B0C31, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, stalledRx.port);
        MakeReader(healthy, 0x0A0B0C32, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, healthyRx.port);
    }
    void TearDown() override
    {
        g_stall.release();
        g_stalledPort = 0;
        Fixture::TearDown();
    }
};

TEST_F(UnlockedSendFixture, AStalledSendHoldsUpNeitherAnotherWriterNorItsAcknowledgements)
{
    auto reliable = [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; };
    DataWriterImpl* slow = make(bytesTopic, reliable);
    DataWriterImpl* fast = make(bytesTopic, reliable);
    ASSERT_NE(nullptr, slow);
    ASSERT_NE(nullptr, fast);
    ASSERT_EQ(0, DataWriterMatchReader(slow, &stalled.guid, stalled.rd));
    ASSERT_EQ(0, DataWriterMatchReader(fast, &healthy.guid, healthy.rd));
    BytesSample sample(1024);
    g_stalledPort = stalledRx.port;
    std::future<DDS_ReturnCode_t> stuck =
        std::async(std::launch::async, [&] { return DataWriterWrite(slow, &sample.b, &DDS_HANDLE_NIL_NATIVE); });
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
    int got = 0;
    for (std::vector<QN_UINT8> b = healthyRx.next(200); !b.empty(); b = healthyRx.next(200)) {
        got += b.size() > 1024 ? 1 : 0;
    }
    EXPECT_EQ(100, got);
    g_stall.release();
    EXPECT_EQ(std::future_status::ready, stuck.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(DDS_RETCODE_OK, stuck.get());
    EXPECT_TRUE(others.get());
    EXPECT_FALSE(stalledRx.next(2000).empty());
}

}  // namespace
