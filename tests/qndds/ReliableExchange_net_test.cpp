// A reliable writer and a reliable reader in two participants of one process,
// each behind its own UDP receive threads on 127.0.0.1, matched by hand as
// discovery would match them. The receive path's fault hook drops datagrams
// of both directions with a fixed seed; every sample, whole or fragmented,
// still arrives once and in order, and nothing is reported lost.
#include "DataWriterTestSupport.h"

#include <string.h>

#include <chrono>

#include "DataReaderImplReliable.h"
#include "HandMatchedLoans.h"
#include "QNSedp.h"
#include "QNSpdp.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "LoopbackTransport.h"
#include "UdpFaultHook.h"

namespace {

using Bytes = std::vector<QN_UINT8>;
using handmatch::g_reader;
using handmatch::g_writer;
using handmatch::g_writerAddr;

QN_UINT32 sizeOf(QN_UINT32 seq)
{
    return seq % 50 == 0 ? 70000 : 16 + seq % 211;
}

struct BytesSample {
    DDS_Bytes b;
    explicit BytesSample(QN_UINT32 seq)
    {
        const QN_UINT32 n = sizeOf(seq);
        std::vector<QN_UINT8> v(n);
        for (QN_UINT32 i = 0; i < n; ++i) v[i] = (QN_UINT8)(seq * 31 + i);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)n);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

struct Exchange : dwtest::Fixture {
    DomainParticipantImpl* dp2 = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* topic2 = nullptr;
    DataReaderImpl* r = nullptr;
    WriterSampleList* w = nullptr;
    omktest::LoopbackTransport wt, rt;

    void SetUp() override
    {
        domain = 86;
        Fixture::SetUp();
        dp2 = DomainParticipantFactoryCreateParticipant(f, 87, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp2);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp2));
        sub = DomainParticipantCreateSubscriber(dp2, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        topic2 = DomainParticipantCreateTopic(dp2, "bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(sub && topic2);
    }
    void TearDown() override
    {
        wt.stop();
        rt.stop();
        g_writer = nullptr;
        g_reader = nullptr;
        if (r != nullptr) {
            QNThreadMutexAcquire(&dp2->m_dpRscLock);
            QNThreadMutexAcquire(&sub->m_subRscLock);
            if (w != nullptr) {
                DataReaderImplLockStore(r);
                WriterSampleListDelete(r, w);
                DataReaderImplUnlockStore(r);
            }
            EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDelete(r));
            QNThreadMutexRelease(&sub->m_subRscLock);
            QNThreadMutexRelease(&dp2->m_dpRscLock);
        }
        if (dp2 != nullptr) {
            EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp2));
            EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp2));
        }
        Fixture::TearDown();
    }
    DataWriterImpl* dw = nullptr;
    dwtest::Reader remote;
    // A KEEP_ALL reader and writer, both reliable, matched over their own
    // receive threads; a fault hook goes on before this.
    void connect(const DDS_Duration_t& heartbeatPeriod, const DDS_Duration_t& fastPeriod)
    {
        DDS_DataReaderQos rq;
        DDS_DefaultDataReaderQosInitial(&rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        QNThreadMutexAcquire(&dp2->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        r = DataReaderImplNew(sub, &topic2->m_description, &rq, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp2->m_dpRscLock);
        DDS_DataReaderQosDestroy(&rq);
        ASSERT_NE(nullptr, r);
        ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
        r->m_drConfig.m_maxNackNum = SEQUENCENUMBERSET_MAX_BITS;

        dw = make(bytesTopic, [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            q.protocol.rtps_reliable_writer.heartbeat_period = heartbeatPeriod;
            q.protocol.rtps_reliable_writer.fastheartbeat_period = fastPeriod;
        });
        ASSERT_NE(nullptr, dw);
        DataReaderImplLockStore(r);
        w = WriterSampleListNew(r, &dw->guid);
        DataReaderImplUnlockStore(r);
        ASSERT_NE(nullptr, w);

        ASSERT_TRUE(wt.start(dp, domain));
        ASSERT_TRUE(rt.start(dp2, 87));
        const QN_UINT16 writerPort = wt.port(), readerPort = rt.port();
        ASSERT_NE(0, writerPort);
        ASSERT_NE(0, readerPort);
        Locator_t wl;
        memset(&wl, 0, sizeof(wl));
        wl.kind = LOCATOR_KIND_UDPv4;
        wl.port = writerPort;
        wl.address[12] = 127;
        wl.address[15] = 1;
        QNNetSocksAddrFromLocator(&wl, &g_writerAddr, false);
        g_writer = dw;
        g_reader = r;

        dwtest::MakeReader(remote, 0, 0, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, readerPort);
        remote.guid = r->m_guid;
        remote.rd->m_rtpsReaderInfo.m_remoteGUID = r->m_guid;
        ASSERT_EQ(0, DataWriterMatchReader(dw, &remote.guid, remote.rd));
    }
    QN_UINT32 stored()
    {
        DataReaderImplLockStore(r);
        const QN_UINT32 n = r->m_recvQueue.m_storedSampleList.m_curSamplesNum;
        DataReaderImplUnlockStore(r);
        return n;
    }
};

TEST_F(Exchange, ReliableSamplesCrossLossyLoopbackOnceAndInOrder)
{
    const QN_UINT32 kSamples = 20000;
    // The fault hook is on before the receive threads start.
    omktest::UdpFaults faults(0.10, 0.0, 0.0, 20261217);

    connect(DurationFromMillis(20), DurationFromMillis(5));
    ASSERT_FALSE(HasFatalFailure());

    for (QN_UINT32 seq = 1; seq <= kSamples; ++seq) {
        BytesSample s(seq);
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE)) << seq;
    }
    // Acknowledged samples are released, those a repair still has on the
    // wire once its send returns.
    QN_UINT32 held = 0;
    const bool all = omktest::waitUntil(
        [&] {
            if (stored() != kSamples) return false;
            QNThreadMutexAcquire(dw->pubRscLock);
            const bool acked = dw->sampleManager->m_maxAckedSn.qpart == kSamples;
            held = dw->sampleManager->m_historyCache.num;
            QNThreadMutexRelease(dw->pubRscLock);
            return acked && held == 8u;
        },
        std::chrono::milliseconds(30000));
    ASSERT_TRUE(all) << stored() << " stored, acknowledged to " << dw->sampleManager->m_maxAckedSn.qpart << ", "
                     << held << " held";
    EXPECT_GT(dw->statistic.msgInfo.recvCount[RTPS_MSG_NACK], 0u);  // the hook really lost datagrams
    EXPECT_EQ(0u, dw->statistic.msgInfo.sendCount[RTPS_MSG_GAP]);  // KEEP_ALL: nothing is ever gone

    DataReaderImplLockStore(r);
    EXPECT_EQ(0, r->m_sampleLostStatus.total_count);
    QN_UINT32 expect = 1;
    for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != nullptr; n = n->m_nextStoredSample) {
        ASSERT_EQ(expect, n->m_info.write_sequence_number.low);
        BytesSample want(expect);
        DDS_Bytes* b = (DDS_Bytes*)n->m_payloadData;
        ASSERT_NE(nullptr, b);
        ASSERT_EQ(sizeOf(expect), DDS_OctetSeq_get_length(&b->value));
        ASSERT_EQ(0, memcmp(want.b.value._contiguousBuffer, b->value._contiguousBuffer, sizeOf(expect))) << expect;
        ++expect;
    }
    EXPECT_EQ(kSamples + 1, expect);
    DataReaderImplUnlockStore(r);
}

// Lockstep as a stepper drives it: each step writes one sample and waits
// until the reader acknowledged it. Once the writer knows its samples are
// awaited, a step costs one round trip: one datagram out (the DATA with a
// heartbeat that asks), one ACKNACK back, no heartbeat of the wait's own.
TEST_F(Exchange, AnAwaitedStepCostsOneDatagramEachWay)
{
    const QN_UINT32 kSteps = 200;
    connect(DurationFromSec(600), DurationFromSec(600));
    ASSERT_FALSE(HasFatalFailure());
    // A starved reader may answer late: the wait then still relies on the sample's ask.
    QNThreadMutexAcquire(dw->pubRscLock);
    dw->sampleManager->m_askAgainMs = (QN_UINT32)omktest::kStallLimit.count();
    QNThreadMutexRelease(dw->pubRscLock);
    const DDS_Duration_t limit = DurationFromMillis((QN_UINT32)omktest::kStallLimit.count());
    struct Counts {
        QN_UINT64 data, heartbeats, ackNacks;
    };
    auto counts = [&] {
        return Counts{QNMsgStatisticsInfoRead(&dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA]),
                      QNMsgStatisticsInfoRead(&dw->statistic.msgInfo.sendCount[RTPS_MSG_HEARTBEAT]),
                      QNMsgStatisticsInfoRead(&r->m_msgInfo.sendCount[RTPS_MSG_ACKNACK])};
    };
    Counts before{};
    for (QN_UINT32 seq = 1; seq <= kSteps; ++seq) {
        // The first step teaches the writer that its samples are awaited.
        if (seq == 2) before = counts();
        BytesSample s(seq % 50 == 0 ? seq + 1 : seq);  // unfragmented
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE)) << seq;
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(dw, &limit)) << seq;
    }
    const Counts after = counts();
    EXPECT_EQ(kSteps - 1, after.data - before.data);
    EXPECT_EQ(kSteps - 1, after.heartbeats - before.heartbeats);  // only those on the samples
    EXPECT_EQ(kSteps - 1, after.ackNacks - before.ackNacks);
    EXPECT_TRUE(omktest::waitUntil([&] { return stored() == kSteps; })) << stored();
}

}  // namespace
