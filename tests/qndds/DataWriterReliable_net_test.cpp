// The reliable writer on the wire: heartbeats, the answers to scripted
// ACKNACKs and NACK_FRAGs (resends, GAPs, heartbeat replies), piggybacked
// heartbeats and the release of acknowledged samples, read back byte for
// byte from a UDP socket on 127.0.0.1.
#include "DataWriterTestSupport.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestSupport.h"

QN_INT32 QNSedpGetLocalWriterLocators(QNSedp*, DataWriterImpl*, LocatorList_t* unicast, LocatorList_t*)
{
    const QN_UINT8 any[16] = {0};
    return LocatorListInsert(unicast, 1, 7400, any) < 0 ? -1 : 0;
}

namespace {

using Bytes = std::vector<QN_UINT8>;
using dwtest::MakeReader;
using dwtest::Reader;
using dwtest::UdpReceiver;

QN_UINT32 U32(const Bytes& b, size_t at)
{
    return (QN_UINT32)b[at] | ((QN_UINT32)b[at + 1] << 8) | ((QN_UINT32)b[at + 2] << 16) | ((QN_UINT32)b[at + 3] << 24);
}

Bytes Of(const void* p, size_t n)
{
    return Bytes((const QN_UINT8*)p, (const QN_UINT8*)p + n);
}

void Append(Bytes& to, const Bytes& b)
{
    to.insert(to.end(), b.begin(), b.end());
}

Bytes Le32(QN_UINT32 v)
{
    return {(QN_UINT8)v, (QN_UINT8)(v >> 8), (QN_UINT8)(v >> 16), (QN_UINT8)(v >> 24)};
}

Bytes Seq(QN_UINT32 low)
{
    Bytes b = Le32(0);
    Append(b, Le32(low));
    return b;
}

struct Submsg {
    QN_UINT8 id;
    QN_UINT8 flags;
    size_t at;  // offset of the submessage in the datagram
};

std::vector<Submsg> Walk(const Bytes& d)
{
    std::vector<Submsg> out;
    size_t at = 20;
    while (at + 4 <= d.size()) {
        out.push_back({d[at], d[at + 1], at});
        const size_t len = (size_t)d[at + 2] | ((size_t)d[at + 3] << 8);
        at += 4 + len;
    }
    return out;
}

struct BytesSample {
    DDS_Bytes b;
    explicit BytesSample(size_t n)
    {
        std::vector<QN_UINT8> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = (QN_UINT8)(i * 7);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)n);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

struct ReliableFixture : dwtest::Fixture {
    UdpReceiver rx;
    Reader reader;
    DataWriterImpl* dw = nullptr;
    QN_UINT32 ackCount = 0;

    void SetUp() override
    {
        domain = 74;
        Fixture::SetUp();
        MakeReader(reader, 0x0A0B0C0D, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    }
    // A reliable KEEP_LAST(100) writer whose timer stays quiet during a test.
    void start(const std::function<void(DDS_DataWriterQos&)>& tune = nullptr)
    {
        dw = make(bytesTopic, [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            q.history.depth = 100;
            q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromSec(600);
            q.protocol.rtps_reliable_writer.fastheartbeat_period = DurationFromSec(600);
            if (tune) tune(q);
        });
        ASSERT_NE(nullptr, dw);
        ASSERT_EQ(0, DataWriterMatchReader(dw, &reader.guid, reader.rd));
    }
    ReaderInfo* rd() { return dw->remoteReaders->reliableReaders.begin()->second; }
    void write(QN_UINT32 n, size_t size = 8)
    {
        BytesSample s(size);
        for (QN_UINT32 i = 0; i < n; ++i) {
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
        }
    }
    // A writer that batches ten samples at a time, its thirty samples sent.
    void thirtyInBatchesOfTen()
    {
        start([](DDS_DataWriterQos& q) {
            q.batch.enable = DDS_BOOLEAN_TRUE;
            q.batch.max_samples = 10;
            q.batch.max_data_bytes = 64 * 1024;
        });
        write(30);
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
        drain();
    }
    // Every datagram that arrives until the socket stays quiet for a moment.
    std::vector<Bytes> drain()
    {
        std::vector<Bytes> out;
        for (Bytes b = rx.next(50); !b.empty(); b = rx.next(50)) out.push_back(b);
        return out;
    }
    QN_INT32 ackNack(QN_UINT32 base, QN_UINT32 numBits, QN_UINT32 bits, bool final, QN_UINT32 count = 0,
                     const Reader* from = nullptr, bool batch = false)
    {
        if (from == nullptr) from = &reader;
        AckNack a;
        AckNackInitial(&a, final ? 1 : 0, 1);
        if (batch) a.m_header.m_msgKind = ACKNACK_BATCH;
        a.m_readerId = from->guid.m_entityId;
        a.m_writerId = dw->guid.m_entityId;
        a.m_readerSNState.m_base = {0, base};
        a.m_readerSNState.m_numBits = numBits;
        memset(a.m_readerSNState.m_bitMap, 0, sizeof(a.m_readerSNState.m_bitMap));
        a.m_readerSNState.m_bitMap[0] = bits;
        a.m_count = count != 0 ? count : ++ackCount;
        QNThreadMutexAcquire(dw->pubRscLock);
        const QN_INT32 r = DataWriterInfoAckNack(dw, &from->guid.m_prefix, nullptr, &a);
        QNThreadMutexRelease(dw->pubRscLock);
        return r;
    }
    QN_INT32 nackFrag(QN_UINT32 sn, QN_UINT32 base, QN_UINT32 numBits, QN_UINT32 bits, QN_UINT32 count, bool last)
    {
        NackFrag n;
        NackFragInitial(&n, 1);
        n.m_readerId = reader.guid.m_entityId;
        n.m_writerId = dw->guid.m_entityId;
        n.m_writerSN = {0, sn};
        n.m_fragNumState.m_base = base;
        n.m_fragNumState.m_numBits = numBits;
        memset(n.m_fragNumState.m_bitMap, 0, sizeof(n.m_fragNumState.m_bitMap));
        n.m_fragNumState.m_bitMap[0] = bits;
        n.m_count = count;
        QNThreadMutexAcquire(dw->pubRscLock);
        const QN_INT32 r = DataWriterInfoNackFrag(dw, &reader.guid.m_prefix, &n, last);
        QNThreadMutexRelease(dw->pubRscLock);
        return r;
    }
    // A thread in DataWriterWaitForAcknowledgments for up to `seconds`; rc gets its result.
    std::thread waitForAcknowledgments(int seconds, std::atomic<int>& rc)
    {
        return std::thread([this, seconds, &rc] {
            const DDS_Duration_t wait = DurationFromSec(seconds);
            rc = DataWriterWaitForAcknowledgments(dw, &wait);
        });
    }
    bool waitStarted()
    {
        return omktest::waitUntil([&] {
            QNThreadMutexAcquire(dw->pubRscLock);
            const bool w = dw->sampleManager->m_isWaitingForAllAcked;
            QNThreadMutexRelease(dw->pubRscLock);
            return w;
        });
    }
    int tick()
    {
        return DataWriterInfoHeartbeat(NORMAL, dw->heartbeatTimerEvent);
    }
    Bytes prefixed(const Bytes& submsg) const
    {
        Bytes want = Of("RTPS", 4);
        Append(want, {0x02, 0x01});
        Append(want, Of(&VENDORID_QN, 2));
        Append(want, Of(&dw->guid.m_prefix, 12));
        Append(want, {0x0E, 0x01, 12, 0});
        Append(want, Of(&reader.guid.m_prefix, 12));
        Append(want, submsg);
        return want;
    }
    Bytes heartbeat(QN_UINT8 flags, QN_UINT32 first, QN_UINT32 last, QN_UINT32 count) const
    {
        Bytes hb = {0x07, flags, 28, 0};
        Append(hb, Of(&reader.guid.m_entityId, 4));
        Append(hb, Of(&dw->guid.m_entityId, 4));
        Append(hb, Seq(first));
        Append(hb, Seq(last));
        Append(hb, Le32(count));
        return prefixed(hb);
    }
    Bytes gap(QN_UINT32 from, QN_UINT32 to) const
    {
        Bytes g = {0x08, 0x01, 28, 0};
        Append(g, Of(&reader.guid.m_entityId, 4));
        Append(g, Of(&dw->guid.m_entityId, 4));
        Append(g, Seq(from));
        Append(g, Seq(to));
        Append(g, Le32(0));
        return prefixed(g);
    }
    // The sequence number of a resent DATA or DATA_FRAG addressed to the reader.
    QN_UINT32 resentSn(const Bytes& d) const
    {
        const std::vector<Submsg> s = Walk(d);
        EXPECT_GE(s.size(), 3u);
        if (s.size() < 3) return 0;
        EXPECT_EQ(0x0E, s[0].id);
        EXPECT_EQ(Of(&reader.guid.m_prefix, 12), Bytes(d.begin() + 24, d.begin() + 36));
        const Submsg& data = s[2];
        EXPECT_TRUE(data.id == 0x15 || data.id == 0x16);
        EXPECT_EQ(Of(&reader.guid.m_entityId, 4), Bytes(d.begin() + data.at + 8, d.begin() + data.at + 12));
        return U32(d, data.at + 20);
    }
};

TEST_F(ReliableFixture, MatchingAnnouncesTheEmptyHistoryByteForByte)
{
    start();
    const Bytes got = rx.next();
    // Addressed to the new reader, answer wanted, count 1, nothing written yet.
    EXPECT_EQ(heartbeat(0x01, 1, 0, 1), got);
    EXPECT_EQ(1u, dw->statistic.msgInfo.sendCount[RTPS_MSG_HEARTBEAT]);
    write(3);
    drain();
    // A heartbeat reply is final and covers what the volatile reader still lacks.
    ASSERT_EQ(0, ackNack(2, 0, 0, false));
    EXPECT_EQ(heartbeat(0x03, 2, 3, 2), rx.next());
}

TEST_F(ReliableFixture, AckNackResendsRequestedSamplesAndGapsWhatIsGone)
{
    start();
    write(7);
    drain();
    // Sample 6 has left the history.
    SampleManager* sm = dw->sampleManager;
    WriterSampleEx* six = sm->m_historyCache.header.next;
    while (six != nullptr && six->sn.qpart != 6) six = six->next;
    ASSERT_NE(nullptr, six);
    QNThreadMutexAcquire(dw->pubRscLock);
    sm->returnSample(six);
    QNThreadMutexRelease(dw->pubRscLock);

    ASSERT_EQ(0, ackNack(5, 3, 0xA0000000u, true));  // bits 0 and 2: 5 and 7
    const std::vector<Bytes> got = drain();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(5u, resentSn(got[0]));
    EXPECT_EQ(gap(6, 7), got[1]);
    EXPECT_EQ(7u, resentSn(got[2]));
    EXPECT_EQ(7, rd()->maxNackSeq.qpart);
    EXPECT_TRUE(dw->statistic.fastHbMode);
    EXPECT_EQ(5, rd()->ackedSN.qpart);
    EXPECT_EQ(4, sm->m_maxAckedSn.qpart);

    // Asked for without F, the answer (a repair or a GAP) is followed by a
    // heartbeat without F too: the reader's next request follows one round
    // trip later. Nothing asked for, the reply keeps F unless an earlier
    // request is still outstanding.
    struct Case {
        QN_UINT32 base, bitmap;
        size_t datagrams;
        QN_UINT8 heartbeatFlags;
    } cases[] = {
        {5, 0x20000000u, 3, 0x01},  // 7: GAP [6, 7), 7, heartbeat
        {5, 0x40000000u, 2, 0x01},  // 6 is gone: GAP [6, 7), heartbeat
        {5, 0x00000000u, 2, 0x01},  // nothing, but 7 is still outstanding
        {8, 0x00000000u, 1, 0x03},  // nothing, and 7 has arrived
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, ackNack(c.base, c.base == 5 ? 3 : 0, c.bitmap, false));
        const std::vector<Bytes> again = drain();
        ASSERT_EQ(c.datagrams, again.size()) << c.bitmap;
        const std::vector<Submsg> hb = Walk(again.back());
        ASSERT_EQ(2u, hb.size());  // INFO_DST, HEARTBEAT
        EXPECT_EQ(0x07, hb[1].id);
        EXPECT_EQ(c.heartbeatFlags, hb[1].flags) << c.bitmap;
    }

    // Everything acknowledged: the request is satisfied and fast mode ends.
    EXPECT_EQ(0, rd()->maxNackSeq.qpart);
    EXPECT_FALSE(dw->statistic.fastHbMode);
    EXPECT_EQ(7, sm->m_maxAckedSn.qpart);
}

// A sample whose earlier send still waits on the send path is not queued a
// second time for a request: it reaches the reader all the same. The
// heartbeat after the answer still asks the reader to answer.
TEST_F(ReliableFixture, AckNackDoesNotResendWhatIsStillBeingSent)
{
    start();
    write(3);
    drain();
    WriterSampleEx* two = dw->sampleManager->m_historyCache.header.next->next;
    ASSERT_EQ(2, two->sn.qpart);
    QNThreadMutexAcquire(dw->pubRscLock);
    two->sentInfoCount = 1;  // as an asynchronous send leaves it until done
    QNThreadMutexRelease(dw->pubRscLock);
    ASSERT_EQ(0, ackNack(1, 3, 0xE0000000u, false));  // 1, 2 and 3
    const std::vector<Bytes> got = drain();
    QNThreadMutexAcquire(dw->pubRscLock);
    two->sentInfoCount = 0;
    QNThreadMutexRelease(dw->pubRscLock);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(1u, resentSn(got[0]));
    EXPECT_EQ(3u, resentSn(got[1]));
    const std::vector<Submsg> hb = Walk(got[2]);
    ASSERT_EQ(2u, hb.size());
    EXPECT_EQ(0x07, hb[1].id);
    EXPECT_EQ(0x01, hb[1].flags);
    EXPECT_EQ(3, rd()->maxNackSeq.qpart);
}

TEST_F(ReliableFixture, AckNackCountsFinalFlagAndBounds)
{
    start();
    write(3);
    drain();
    struct Case {
        QN_UINT32 base, count;
        bool final;
        QN_INT32 result;
        size_t datagrams;  // heartbeat replies
        QN_INT64 ackedSN;
    } cases[] = {
        {2, 7, false, 0, 1, 2},
        {3, 7, false, 2, 0, 2},  // same count: a duplicate, nothing changes
        {3, 1, true, 0, 0, 3},   // a restarted reader is taken, F set: no reply
        {1000, 2, false, 0, 1, 4},  // cannot acknowledge what was never written
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, ackNack(c.base, 0, 0, c.final, c.count)) << c.base;
        EXPECT_EQ(c.datagrams, drain().size()) << c.base;
        EXPECT_EQ(c.ackedSN, rd()->ackedSN.qpart) << c.base;
    }
    EXPECT_EQ(3, dw->sampleManager->m_maxAckedSn.qpart);
    EXPECT_EQ(1u, dw->statistic.msgInfo.recvCount[RTPS_MSG_INVALID]);

    // A reader this writer does not know.
    AckNack a;
    AckNackInitial(&a, 1, 1);
    a.m_readerId = reader.guid.m_entityId;
    a.m_count = 9;
    GuidPrefix_t other = reader.guid.m_prefix;
    other.m_hostId ^= 1;
    QNThreadMutexAcquire(dw->pubRscLock);
    EXPECT_EQ(1, DataWriterInfoAckNack(dw, &other, nullptr, &a));
    QNThreadMutexRelease(dw->pubRscLock);
    EXPECT_EQ(-1, DataWriterInfoAckNack(dw, &other, nullptr, nullptr));
}

// A reader that starts counting its ACKNACKs again takes the history of a
// writer that keeps it for late joiners, but only when it keeps history too:
// a volatile one stays after what was written before it matched.
TEST_F(ReliableFixture, ARestartMovesTheMarkBackOnlyForAReaderThatKeepsHistory)
{
    start([](DDS_DataWriterQos& q) { q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS; });
    write(3);
    drain();
    Reader late;
    MakeReader(late, 0x0A0B0C0E, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    Reader durable;
    MakeReader(durable, 0x0A0B0C0F, 3, DDS_RELIABLE_RELIABILITY_QOS, DDS_TRANSIENT_LOCAL_DURABILITY_QOS, rx.port);
    struct Case {
        const char* what;
        const Reader* r;
        QN_INT64 matchedAt, afterRestart;
    } cases[] = {
        {"volatile", &late, 4, 4},
        {"transient local", &durable, 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, DataWriterMatchReader(dw, &c.r->guid, c.r->rd)) << c.what;
        drain();
        ReaderInfo* info = dw->remoteReaders->reliableReaders.find(c.r->guid)->second;
        EXPECT_EQ(c.matchedAt, info->ackedSN.qpart) << c.what;
        ASSERT_EQ(0, ackNack(4, 0, 0, true, 5, c.r)) << c.what;
        ASSERT_EQ(0, ackNack(1, 0, 0, true, 1, c.r)) << c.what;
        EXPECT_EQ(c.afterRestart, info->ackedSN.qpart) << c.what;
        // Its record goes before it does.
        EXPECT_EQ(0, DataWriterDismatchReader(dw, &c.r->guid)) << c.what;
    }
}

TEST_F(ReliableFixture, TimeProbeIsAnsweredWithTheThreeTimesFirst)
{
    start();
    write(1);
    drain();
    AckNack a;
    AckNackInitial(&a, 1, 1);
    a.m_header.m_subMsgFlags |= 0x08;
    a.m_readerId = reader.guid.m_entityId;
    a.m_writerId = dw->guid.m_entityId;
    a.m_readerSNState.m_base = {0, 2};
    a.m_count = 1;
    RTPSReceiver rcv;
    memset((void*)&rcv, 0, sizeof(rcv));
    rcv.m_timestamp = {0x11, 0x22};
    rcv.m_receivedTimeStamp = {0x33, 0x44};
    QNThreadMutexAcquire(dw->pubRscLock);
    ASSERT_EQ(0, DataWriterInfoAckNack(dw, &reader.guid.m_prefix, &rcv, &a));
    QNThreadMutexRelease(dw->pubRscLock);
    const Bytes got = rx.next();
    // [RTPS header, INFO_NTP] to the reader's own endpoint, no INFO_DST.
    ASSERT_EQ(48u, got.size());
    Bytes want = {0x48, 0x01, 24, 0};
    for (QN_UINT32 v : {0x11u, 0x22u, 0x33u, 0x44u}) Append(want, Le32(v));
    EXPECT_EQ(want, Bytes(got.begin() + 20, got.begin() + 40));
    EXPECT_NE(0u, U32(got, 40));  // the time it was sent
    EXPECT_TRUE(drain().empty());
}

TEST_F(ReliableFixture, NackFragResendsExactlyTheFragmentsAskedFor)
{
    start();
    drain();
    const QN_UINT32 frag = dw->statistic.fragmentLength;
    // Encapsulation and length word included: five fragments.
    write(1, 4 * frag + frag / 2 - 8);
    const std::vector<Bytes> sent = drain();
    ASSERT_GE(sent.size(), 5u);
    ASSERT_EQ(0, nackFrag(1, 3, 2, 0xC0000000u, 1, true));
    const std::vector<Bytes> got = drain();
    ASSERT_EQ(3u, got.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(1u, resentSn(got[i]));
        const Submsg f = Walk(got[i])[2];
        EXPECT_EQ(3u + i, U32(got[i], f.at + 24));  // the fragment's number
        // The same bytes as when it first left, after the INFO_DST.
        const Bytes& first = sent[2 + i];
        EXPECT_EQ(Bytes(first.end() - 64, first.end()), Bytes(got[i].end() - 64, got[i].end()));
    }
    // Without F: the reader answers at once, so its next request does not
    // wait for a periodic heartbeat.
    EXPECT_EQ(heartbeat(0x01, 1, 1, 2), got[2]);
    EXPECT_EQ(1, rd()->maxNackSeq.qpart);
    EXPECT_TRUE(dw->statistic.fastHbMode);

    // Not the last submessage of its message: no heartbeat after it.
    ASSERT_EQ(0, nackFrag(1, 5, 1, 0x80000000u, 2, false));
    EXPECT_EQ(1u, drain().size());
    // Old count, base 0, no bits, a fragment past the chain, a sample never written.
    EXPECT_EQ(2, nackFrag(1, 1, 1, 0x80000000u, 2, true));
    EXPECT_EQ(3, nackFrag(1, 0, 1, 0x80000000u, 3, true));
    EXPECT_EQ(0, nackFrag(1, 1, 0, 0, 4, true));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(0, nackFrag(1, 6, 1, 0x80000000u, 5, true));
    EXPECT_EQ(gap(1, 2), rx.next());
    EXPECT_EQ(0, nackFrag(2, 1, 1, 0x80000000u, 6, true));
    EXPECT_TRUE(drain().empty());
}

TEST_F(ReliableFixture, NackFragForASampleGoneGapsItsNumber)
{
    start();
    write(3, 2 * 70000);
    drain();
    SampleManager* sm = dw->sampleManager;
    QNThreadMutexAcquire(dw->pubRscLock);
    sm->returnSample(sm->m_historyCache.header.next);
    QNThreadMutexRelease(dw->pubRscLock);
    EXPECT_EQ(0, nackFrag(1, 1, 1, 0x80000000u, 1, true));
    EXPECT_EQ(gap(1, 2), rx.next());
    // A restarted reader (ACKNACK count 1) counts its NACK_FRAGs from 1 again.
    ASSERT_EQ(0, ackNack(1, 0, 0, true, 1));
    EXPECT_EQ(0, nackFrag(1, 1, 1, 0x80000000u, 1, true));
    EXPECT_EQ(gap(1, 2), rx.next());
}

TEST_F(ReliableFixture, PeriodicTicksAskForAnAnswerEveryFifthTime)
{
    start();
    drain();
    EXPECT_EQ(0, tick());  // nothing written: silent
    EXPECT_TRUE(drain().empty());
    write(2);
    drain();
    const QN_UINT32 c0 = dw->sampleManager->m_hbCounter;
    for (QN_UINT32 t = 1; t <= 10; ++t) {
        EXPECT_EQ(0, tick());
        const Bytes want = heartbeat(t % 5 == 0 ? 0x01 : 0x03, 1, 2, c0 + t - 1);
        EXPECT_EQ(want, rx.next()) << t;
    }
    EXPECT_EQ(10u, dw->statistic.hbInfo.periodicHbCounter);
    // Fully acknowledged: no heartbeat, no count.
    ASSERT_EQ(0, ackNack(3, 0, 0, true));
    EXPECT_EQ(0, tick());
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(10u, dw->statistic.hbInfo.periodicHbCounter);
}

TEST_F(ReliableFixture, PeriodicHeartbeatsGoOnlyToReadersStillLackingSamples)
{
    start();
    Reader second;
    MakeReader(second, 0x0A0B0C0E, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &second.guid, second.rd));
    write(2);
    drain();
    ASSERT_EQ(0, ackNack(3, 0, 0, true));  // the first reader has everything
    EXPECT_EQ(0, tick());
    const std::vector<Bytes> got = drain();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(Of(&second.guid.m_prefix, 12), Bytes(got[0].begin() + 24, got[0].begin() + 36));
    // Both have everything: nothing is sent and nothing is counted.
    AckNack a;
    AckNackInitial(&a, 1, 1);
    a.m_readerId = second.guid.m_entityId;
    a.m_readerSNState.m_base = {0, 3};
    a.m_count = 1;
    QNThreadMutexAcquire(dw->pubRscLock);
    ASSERT_EQ(0, DataWriterInfoAckNack(dw, &second.guid.m_prefix, nullptr, &a));
    QNThreadMutexRelease(dw->pubRscLock);
    const QN_UINT32 ticks = dw->statistic.hbInfo.periodicHbCounter, counts = dw->statistic.hbInfo.hbCounter;
    EXPECT_EQ(0, tick());
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(ticks, dw->statistic.hbInfo.periodicHbCounter);
    EXPECT_EQ(counts, dw->statistic.hbInfo.hbCounter);
}

TEST_F(ReliableFixture, EveryTwelfthRecordCarriesAHeartbeat)
{
    start();  // 8 heartbeats per 100 samples
    drain();
    ASSERT_EQ(12u, dw->statistic.hbInfo.piggybackHBSamples);
    write(24);
    const std::vector<Bytes> got = drain();
    ASSERT_EQ(24u, got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const std::vector<Submsg> s = Walk(got[i]);
        const bool carries = s.back().id == 0x07;
        EXPECT_EQ(i == 11 || i == 23, carries) << i;
        if (carries) {
            const Bytes& d = got[i];
            const size_t at = s.back().at;
            // Final: matching has just asked, and nothing makes the writer wait.
            EXPECT_EQ(0x03, d[at + 1]);
            EXPECT_EQ(i + 1, U32(d, at + 24));  // lastSN: this very sample
        }
    }
    // The piggybacked records went back: the next sample is sent without them.
    EXPECT_EQ(0u, dw->sampleManager->m_historyCache.header.prev->unionSampleNum);
}

// The flags of the heartbeat that ends the last datagram got, 0 when it carries none.
QN_UINT8 LastHeartbeatFlags(const std::vector<Bytes>& got)
{
    if (got.empty()) return 0;
    const std::vector<Submsg> s = Walk(got.back());
    return s.empty() || s.back().id != 0x07 ? 0 : got.back()[s.back().at + 1];
}

// A heartbeat on data is final in the steady state and asks for an answer
// when the writer needs acknowledgements now: its KEEP_ALL history would be
// more than half full of unacknowledged samples by the next piggybacked
// heartbeat, a wait for acknowledgements is on, or no heartbeat has asked
// for a heartbeat period.
TEST_F(ReliableFixture, PiggybackedHeartbeatAsksOnlyWhenAcknowledgementsAreNeeded)
{
    struct Step {
        const char* what;
        int written;      // samples written before the step's one, none acknowledged (something to wait for)
        bool waiter;      // a wait for acknowledgements is on while it is written
        bool periodOver;  // the last asking heartbeat is a heartbeat period old
        QN_UINT8 flags;
    };
    const Step steps[] = {
        {"steady state", 0, false, false, 0x03},
        {"four of ten unacknowledged", 3, false, false, 0x03},
        {"five of ten unacknowledged, the next heartbeat one sample later", 4, false, false, 0x01},
        {"a wait for acknowledgements", 1, true, false, 0x01},
        {"a heartbeat period without asking", 0, false, true, 0x01},
    };
    for (const Step& c : steps) {
        start([](DDS_DataWriterQos& q) {
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            q.history.depth = 10;
            q.resource_limits.max_samples = 10;
            q.resource_limits.max_samples_per_instance = 10;
        });
        ASSERT_NE(nullptr, dw) << c.what;
        ASSERT_EQ(1u, dw->statistic.hbInfo.piggybackHBSamples) << c.what;
        write((QN_UINT32)c.written);
        drain();
        std::atomic<int> rc{-1};
        std::thread waiter;
        if (c.waiter) {
            waiter = waitForAcknowledgments(10, rc);
            EXPECT_TRUE(waitStarted()) << c.what;
            // The wait sends a heartbeat of its own, which asks.
            const std::vector<Bytes> own = drain();
            EXPECT_EQ(1u, own.size()) << c.what;
            EXPECT_EQ(0x01, LastHeartbeatFlags(own)) << c.what;
        }
        if (c.periodOver) {
            QNThreadMutexAcquire(dw->pubRscLock);
            dw->sampleManager->m_lastAskingHbMs -= dw->statistic.hbPeriod;
            QNThreadMutexRelease(dw->pubRscLock);
        }
        write(1);
        EXPECT_EQ(c.flags, LastHeartbeatFlags(drain())) << c.what;
        if (c.waiter) {
            // A periodic tick asks as well while the wait is on.
            EXPECT_EQ(0, tick());
            const std::vector<Bytes> got = drain();
            EXPECT_EQ(1u, got.size()) << c.what;
            EXPECT_EQ(0x01, LastHeartbeatFlags(got)) << c.what;
            const QNSequenceNumber top = dw->sampleManager->m_curMaxSeqNum;
            EXPECT_EQ(0, ackNack((QN_UINT32)top.qpart + 1, 0, 0, true));
            waiter.join();
            EXPECT_EQ(DDS_RETCODE_OK, rc.load()) << c.what;
        }
        if (c.periodOver) {
            // It has asked: the next one is final again.
            write(1);
            EXPECT_EQ(0x03, LastHeartbeatFlags(drain())) << c.what;
        }
        ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
        dw = nullptr;
        ackCount = 0;
    }
}

// A writer whose acknowledgements are awaited asks for them with the sample
// itself: its DATA carries a heartbeat without the final flag, and the wait
// that follows sends nothing of its own. A wait that hears nothing for a
// while asks again, as does one that no sample asked for.
TEST_F(ReliableFixture, AnAwaitedSampleAsksItselfAndItsWaitSendsNothing)
{
    start();
    drain();
    write(1);
    drain();
    const QN_UINT32 stall = (QN_UINT32)omktest::kStallLimit.count();
    // Acknowledges sample `sn` while a wait of its own is on.
    auto acknowledgeDuringWait = [&](QN_UINT32 sn, std::vector<Bytes>& sentByWait, bool oneExpected) {
        std::atomic<int> rc{-1};
        std::thread waiter = waitForAcknowledgments(int(stall / 1000), rc);
        EXPECT_TRUE(waitStarted()) << sn;
        if (oneExpected) {
            const Bytes first = rx.next((int)stall);
            if (!first.empty()) sentByWait.push_back(first);
        }
        for (const Bytes& b : drain()) sentByWait.push_back(b);
        EXPECT_EQ(0, ackNack(sn + 1, 0, 0, true)) << sn;
        waiter.join();
        EXPECT_EQ(DDS_RETCODE_OK, rc.load()) << sn;
    };
    // Sample 1 went out before anything waited: the wait asks on its own.
    std::vector<Bytes> own;
    acknowledgeDuringWait(1, own, true);
    ASSERT_EQ(1u, own.size());
    EXPECT_EQ(0x01, LastHeartbeatFlags(own));
    EXPECT_EQ(1u, U32(own[0], Walk(own[0]).back().at + 24));  // lastSN

    // Sample 2 carries the asking heartbeat, to every reader: INFO_TS, DATA, HEARTBEAT.
    QNThreadMutexAcquire(dw->pubRscLock);
    dw->sampleManager->m_askAgainMs = stall;
    QNThreadMutexRelease(dw->pubRscLock);
    const QN_UINT32 count = dw->sampleManager->m_hbCounter;
    write(1);
    const std::vector<Bytes> got = drain();
    ASSERT_EQ(1u, got.size());
    const std::vector<Submsg> s = Walk(got[0]);
    ASSERT_EQ(3u, s.size());
    const QN_UINT8 kinds[3][2] = {{0x09, 0x01}, {0x15, 0x05}, {0x07, 0x01}};  // little endian; data; not final
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i][0], s[i].id) << i;
        EXPECT_EQ(kinds[i][1], s[i].flags) << i;
    }
    EXPECT_EQ(2u, U32(got[0], s[1].at + 20));
    Bytes hb = {0x07, 0x01, 28, 0, 0, 0, 0, 0};  // to every reader
    Append(hb, Of(&dw->guid.m_entityId, 4));
    Append(hb, Seq(2));
    Append(hb, Seq(2));
    Append(hb, Le32(count));
    EXPECT_EQ(hb, Bytes(got[0].begin() + (long)s[2].at, got[0].end()));
    std::vector<Bytes> silent;
    acknowledgeDuringWait(2, silent, false);
    EXPECT_TRUE(silent.empty()) << silent.size() << " datagrams from the wait";

    // Sample 3 asked, but no answer comes within the while: the wait asks again.
    write(1);
    EXPECT_EQ(0x01, LastHeartbeatFlags(drain()));
    QNThreadMutexAcquire(dw->pubRscLock);
    dw->sampleManager->m_askAgainMs = 1;
    QNThreadMutexRelease(dw->pubRscLock);
    std::vector<Bytes> again;
    acknowledgeDuringWait(3, again, true);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(0x01, LastHeartbeatFlags(again));
    EXPECT_EQ(3u, U32(again[0], Walk(again[0]).back().at + 24));
}

TEST_F(ReliableFixture, AcknowledgedSamplesLeaveTheHistory)
{
    start();
    write(20);
    drain();
    SampleManager* sm = dw->sampleManager;
    EXPECT_EQ(20u, sm->m_historyCache.num);
    ASSERT_EQ(0, ackNack(11, 0, 0, true));
    EXPECT_EQ(10, sm->m_maxAckedSn.qpart);
    // Released below the acknowledged mark: 10 and later stay.
    EXPECT_EQ(11u, sm->m_historyCache.num);
    EXPECT_EQ(10, sm->m_historyCache.header.next->sn.qpart);
    ASSERT_EQ(0, ackNack(21, 0, 0, true));
    EXPECT_EQ(20, sm->m_maxAckedSn.qpart);
    EXPECT_EQ(8u, sm->m_historyCache.num);  // the last eight stay
}

// A plain ACKNACK acknowledges everything below its base, whether the
// writer batches or not: with the last sample acknowledged, a wait for
// acknowledgements returns at once.
TEST_F(ReliableFixture, AckNackAcknowledgesEverythingBelowItsBaseWithOrWithoutBatches)
{
    struct Case {
        int batch;  // samples per batch; 0 sends each alone
        QN_UINT32 base;
        QN_INT64 acked;
    };
    const Case cases[] = {{0, 5, 4}, {0, 7, 6}, {4, 5, 4}, {4, 7, 6}};
    for (const Case& c : cases) {
        start([&](DDS_DataWriterQos& q) {
            if (c.batch > 0) {
                q.batch.enable = DDS_BOOLEAN_TRUE;
                q.batch.max_samples = c.batch;
                q.batch.max_data_bytes = 64 * 1024;
            }
        });
        write(6);
        if (c.batch > 0) {
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
        }
        drain();
        ASSERT_EQ(0, ackNack(c.base, 0, 0, true));
        EXPECT_EQ(c.acked, dw->sampleManager->m_maxAckedSn.qpart) << c.batch << " " << c.base;
        if (c.base == 7) {
            const DDS_Duration_t none = {0, 0};
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(dw, &none)) << c.batch;
        }
        ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
        dw = nullptr;
        ackCount = 0;
    }
}

// An acknowledgement inside the last batch returns the samples below it but
// keeps that batch: the batch acknowledgement that follows names it, and a
// wait for acknowledgements then ends.
TEST_F(ReliableFixture, APartlyAcknowledgedBatchStaysUntilItsLastSampleIsAcknowledged)
{
    thirtyInBatchesOfTen();
    SampleManager* sm = dw->sampleManager;
    ASSERT_EQ(0, ackNack(26, 0, 0, true));
    EXPECT_EQ(25, sm->m_maxAckedSn.qpart);
    EXPECT_EQ(1u, sm->m_batchSamples.num);
    // One ACKNACK gives back a bounded step; the next one the rest below the
    // open batch, and no further.
    EXPECT_EQ(1 + (QN_INT64)SampleManager::ACKED_RETURN_STEP, sm->m_historyCache.header.next->sn.qpart);
    ASSERT_EQ(0, ackNack(26, 0, 0, true));
    EXPECT_EQ(21, sm->m_historyCache.header.next->sn.qpart);
    ASSERT_EQ(0, ackNack(26, 0, 0, true));
    EXPECT_EQ(21, sm->m_historyCache.header.next->sn.qpart);
    EXPECT_EQ(1u, sm->m_batchSamples.num);
    const QN_UINT32 lastBatch = (QN_UINT32)sm->m_curMaxBatchSeqNum.qpart;
    ASSERT_EQ(0, ackNack(lastBatch + 1, 0, 0, true, 0, nullptr, true));
    EXPECT_EQ(30, sm->m_maxAckedSn.qpart);
    const DDS_Duration_t none = {0, 0};
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(dw, &none));
}

// A plain ACKNACK asks for a batched sample, which goes again on its own,
// queued for the holder of the writer's send lock. An acknowledgement of
// everything meanwhile leaves the record in the history: the queued send
// still reads it, and its one completion finds it with that send counted.
// Only an acknowledgement after the completion lets it go.
TEST_F(ReliableFixture, ABatchedSampleResentAloneStaysUntilThatSendCompletes)
{
    thirtyInBatchesOfTen();
    SampleManager* sm = dw->sampleManager;
    auto find = [&](QN_INT64 sn) {
        WriterSampleEx* s = sm->m_historyCache.header.next;
        while (s != nullptr && s->sn.qpart != sn) s = s->next;
        return s;
    };
    dwtest::LogCapture log;
    QNThreadMutexAcquire(dw->pubRscLock);
    DataWriterOpenSendsInTurn(dw);
    const QN_INT32 asked = ackNack(11, 1, 0x80000000u, false);  // 11, its batch's first, again
    WriterSampleEx* eleven = find(11);
    const QN_UINT32 queued = eleven != nullptr ? eleven->sentInfoCount : 0;
    const QN_INT32 all = ackNack(31, 0, 0, true);
    const bool kept = find(11) == eleven && eleven != nullptr && eleven->sentInfoCount == 1;
    const QN_INT32 flushed = DataWriterFlushSends(dw);
    const QN_UINT32 after = eleven != nullptr ? eleven->sentInfoCount : 1;
    QNThreadMutexRelease(dw->pubRscLock);
    EXPECT_EQ(0, asked);
    EXPECT_EQ(0, all);
    EXPECT_EQ(1u, queued);
    EXPECT_TRUE(kept);
    EXPECT_EQ(0, flushed);
    EXPECT_EQ(0u, after);
    const std::vector<Bytes> got = drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(11u, resentSn(got[0]));
    log.stop();
    EXPECT_EQ(std::string::npos, log.said().find("sent info count")) << log.said();

    write(1);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    drain();
    ASSERT_EQ(0, ackNack(32, 0, 0, true));
    EXPECT_EQ(31, sm->m_maxAckedSn.qpart);
    EXPECT_EQ(8u, sm->m_historyCache.num);  // the last eight stay
    EXPECT_EQ(24, sm->m_historyCache.header.next->sn.qpart);
}

// A reader that leaves before acknowledging ends a wait for
// acknowledgements, batched or not.
TEST_F(ReliableFixture, TheLastReaderLeavingEndsAWaitForAcknowledgements)
{
    for (int batch : {0, 10}) {
        start([&](DDS_DataWriterQos& q) {
            if (batch > 0) {
                q.batch.enable = DDS_BOOLEAN_TRUE;
                q.batch.max_samples = batch;
                q.batch.max_data_bytes = 64 * 1024;
            }
        });
        write(25);
        if (batch > 0) {
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
        }
        drain();
        ASSERT_EQ(0, ackNack(13, 0, 0, true));
        std::atomic<int> rc{-1};
        // Ended by the dismatch, before its own time-out.
        const auto limit = std::chrono::duration_cast<std::chrono::seconds>(omktest::kStallLimit);
        const auto t0 = std::chrono::steady_clock::now();
        std::thread waiter = waitForAcknowledgments(int(limit.count()), rc);
        EXPECT_TRUE(waitStarted());
        EXPECT_EQ(0, DataWriterDismatchReader(dw, &reader.guid));
        waiter.join();
        EXPECT_EQ(DDS_RETCODE_OK, rc.load()) << batch;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, limit) << batch;
        ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
        dw = nullptr;
        ackCount = 0;
    }
}

TEST_F(ReliableFixture, DirectedSampleIsGappedForTheOtherReliableReaders)
{
    start();
    Reader second;
    MakeReader(second, 0x0A0B0C0E, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &second.guid, second.rd));
    write(1);
    drain();
    DDS_InstanceHandle_t dst = DDS_HANDLE_NIL_NATIVE;
    memcpy(dst.value, &second.guid, 16);
    dst.valid = QN_TRUE;
    BytesSample s(4);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWriteWDst(dw, &s.b, &DDS_HANDLE_NIL_NATIVE, nullptr, &dst));
    bool gapped = false;
    for (const Bytes& d : drain()) {
        gapped = gapped || d == gap(2, 3);
    }
    EXPECT_TRUE(gapped);
    // Asked for by the first reader, the directed sample is gapped too.
    ASSERT_EQ(0, ackNack(2, 1, 0x80000000u, true));
    EXPECT_EQ(gap(2, 3), rx.next());
}

}  // namespace
