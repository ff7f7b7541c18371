// Batching on the wire: byte-exact DATA_BATCH datagrams from a best-effort
// writer to a reader record on 127.0.0.1, closed by count, by size, by a
// fragmented sample, on request and by the flush timer.
#include "DataWriterTestSupport.h"

#include <string.h>

#include <chrono>

#include <regex>
#include <string>

#include "MallocFaultHook.h"
#include "PeerProcess.h"
#include "TestTimeouts.h"

namespace {

using Bytes = std::vector<QN_UINT8>;
using dwtest::MakeReader;
using dwtest::U16;
using dwtest::U32;
using dwtest::Reader;
using dwtest::UdpReceiver;

struct BytesSample {
    DDS_Bytes b;
    explicit BytesSample(size_t n, QN_UINT8 fill = 0x10)
    {
        std::vector<QN_UINT8> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = (QN_UINT8)(fill + i);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)n);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

struct BatchFixture : dwtest::Fixture {
    UdpReceiver rx;
    Reader reader;
    // Reliable readers that never answer, for the tests that move the mark
    // themselves; they outlive the writers matched with them.
    Reader quiet[2];
    void SetUp() override
    {
        domain = 74;
        Fixture::SetUp();
        MakeReader(reader, 0x0A0B0C0D, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    }
    DataWriterImpl* batching(const std::function<void(DDS_DataWriterQos&)>& tune = nullptr, PublisherImpl* on = nullptr)
    {
        return batchingTo(reader, tune, on);
    }
    // n samples of 4 bytes.
    static void writeSmall(DataWriterImpl* dw, int n)
    {
        BytesSample s(4);
        for (int i = 0; i < n; ++i) ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE)) << i;
    }
    // A reliable batching writer of a history of 32 and a reader that never answers.
    DataWriterImpl* reliableToQuiet()
    {
        MakeReader(quiet[0], 0x0A0B0C0E, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
        return batchingTo(quiet[0], [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.depth = 32;
        });
    }
    DataWriterImpl* batchingTo(Reader& to, const std::function<void(DDS_DataWriterQos&)>& tune = nullptr,
                               PublisherImpl* on = nullptr)
    {
        DataWriterImpl* dw = make(bytesTopic,
                                  [&](DDS_DataWriterQos& q) {
                                      q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
                                      q.batch.enable = true;
                                      q.batch.max_samples = 3;
                                      q.batch.max_data_bytes = 1 << 20;
                                      // Room for the batched samples of one instance.
                                      q.history.depth = 16;
                                      if (tune) tune(q);
                                  },
                                  on);
        EXPECT_NE(nullptr, dw);
        if (dw != nullptr) {
            EXPECT_EQ(0, DataWriterMatchReader(dw, &to.guid, to.rd));
        }
        return dw;
    }
};

// A datagram of one DATA_BATCH holding one 1-byte sample: its batch number and first sample.
void ExpectSingleSampleBatch(const Bytes& got, QN_UINT32 batch, QN_UINT32 first)
{
    ASSERT_EQ(20u + 12 + 44 + 8 + 4 + 8, got.size());
    EXPECT_EQ(batch, U32(got, 32 + 20));
    EXPECT_EQ(first, U32(got, 32 + 28));
    EXPECT_EQ(1u, U32(got, 32 + 36));
}

// Writes one sample stamped with the given time.
DDS_ReturnCode_t WriteAt(DataWriterImpl* dw, const DDS_Bytes* b, DDS_Long sec, DDS_ULong ns)
{
    const DDS_Time_t t = {sec, ns};
    return DataWriterWriteWTimestamp(dw, b, &DDS_HANDLE_NIL_NATIVE, &t);
}

// Three one-byte samples: one DATA_BATCH at the third write, every byte checked.
TEST_F(BatchFixture, ThirdSampleSendsOneExactBatchAndTheFourthOpensTheNext)
{
    DataWriterImpl* dw = batching();
    BytesSample s(1);
    for (QN_UINT32 i = 0; i < 2; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, WriteAt(dw, &s.b, 5, 100 + i));
    }
    EXPECT_TRUE(rx.next(50).empty());
    ASSERT_EQ(DDS_RETCODE_OK, WriteAt(dw, &s.b, 5, 102));
    const Bytes got = rx.next();
    ASSERT_EQ(128u, got.size());
    // INFO_TS with the first sample's time.
    const Bytes infoTs = {0x09, 0x01, 0x08, 0x00, 5, 0, 0, 0, 100, 0, 0, 0};
    EXPECT_EQ(infoTs, Bytes(got.begin() + 20, got.begin() + 32));
    Bytes head = {0x18, 0x01, 92, 0, 0, 0, 32, 0, 0, 0, 0, 0};
    const QN_UINT8* wid = (const QN_UINT8*)&dw->guid.m_entityId;
    head.insert(head.end(), wid, wid + 4);
    const Bytes rest = {0, 0, 0, 0, 1, 0, 0, 0,   // batch 1
                        0, 0, 0, 0, 1, 0, 0, 0,   // first sample 1
                        2, 0, 0, 0, 3, 0, 0, 0,   // last is 2 further, 3 samples
                        24, 0, 0, 0};             // information blocks' bytes
    head.insert(head.end(), rest.begin(), rest.end());
    EXPECT_EQ(head, Bytes(got.begin() + 32, got.begin() + 76));
    // Consecutive numbers, infinite time resolution: three plain 8-byte entries.
    const Bytes info = {0, 0x08, 4, 0, 8, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info, Bytes(got.begin() + 76 + 8 * i, got.begin() + 84 + 8 * i)) << i;
    }
    const Bytes encap = {0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(encap, Bytes(got.begin() + 100, got.begin() + 104));
    const Bytes payload = {1, 0, 0, 0, 0x10, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(payload, Bytes(got.begin() + 104 + 8 * i, got.begin() + 112 + 8 * i)) << i;
    }
    EXPECT_EQ(1u, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA_BATCH]);
    EXPECT_EQ(0u, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA]);
    EXPECT_EQ(3u, dw->statistic.msgInfo.sampleCount);

    ASSERT_EQ(DDS_RETCODE_OK, WriteAt(dw, &s.b, 6, 0));
    EXPECT_TRUE(rx.next(50).empty());
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    ExpectSingleSampleBatch(rx.next(), 2, 4);
    // Nothing open: a flush sends nothing more.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    EXPECT_TRUE(rx.next(50).empty());
}

TEST_F(BatchFixture, InformationEntriesCarryTimeBeyondTheResolution)
{
    DataWriterImpl* dw = batching([](DDS_DataWriterQos& q) { q.batch.source_timestamp_resolution = {0, 1000000}; });
    BytesSample s(1);
    for (DDS_ULong ns : {0u, 500000u, 5000000u}) {
        ASSERT_EQ(DDS_RETCODE_OK, WriteAt(dw, &s.b, 7, ns));
    }
    const Bytes got = rx.next();
    ASSERT_EQ(128u + 8, got.size());
    EXPECT_EQ(32u, U32(got, 72));  // 8 + 8 + 16
    const Bytes plain = {0, 0x08, 4, 0, 8, 0, 0, 0};
    EXPECT_EQ(plain, Bytes(got.begin() + 76, got.begin() + 84));
    EXPECT_EQ(plain, Bytes(got.begin() + 84, got.begin() + 92));  // within 1 ms of the last carried time
    const Bytes timed = {0, 0x09, 12, 0, 8, 0, 0, 0, 7, 0, 0, 0, 0x40, 0x4B, 0x4C, 0x00};
    EXPECT_EQ(timed, Bytes(got.begin() + 92, got.begin() + 108));
}

TEST_F(BatchFixture, OversizedAndFragmentedSamplesCloseTheOpenBatchFirst)
{
    DataWriterImpl* dw = batching();
    const QN_UINT32 frag = dw->statistic.fragmentLength;
    BytesSample small(1), big(frag / 2), huge(frag + 100);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &small.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &big.b, &DDS_HANDLE_NIL_NATIVE));
    EXPECT_TRUE(rx.next(50).empty());
    // A second half-fragment sample would pass the fragment length: the open batch goes first.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &big.b, &DDS_HANDLE_NIL_NATIVE));
    Bytes b1 = rx.next();
    ASSERT_GT(b1.size(), 76u);
    EXPECT_EQ(0x18, b1[32]);
    EXPECT_EQ(2u, U32(b1, 32 + 36));
    EXPECT_TRUE(rx.next(50).empty());
    // A fragmented sample: the open batch (one sample), then the fragments on their own.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &huge.b, &DDS_HANDLE_NIL_NATIVE));
    Bytes b2 = rx.next();
    ASSERT_GT(b2.size(), 76u);
    EXPECT_EQ(0x18, b2[32]);
    EXPECT_EQ(1u, U32(b2, 32 + 36));
    EXPECT_EQ(3u, U32(b2, 32 + 28));
    Bytes f1 = rx.next();
    ASSERT_GT(f1.size(), 40u);
    EXPECT_EQ(0x16, f1[32]);  // DATA_FRAG
    EXPECT_FALSE(rx.next().empty());
    EXPECT_EQ(2u, dw->statistic.msgInfo.sendCount[RTPS_MSG_DATA_BATCH]);
}

TEST_F(BatchFixture, TimerSendsAPartialBatch)
{
    DataWriterImpl* dw = batching([](DDS_DataWriterQos& q) { q.batch.max_flush_delay = {0, 20000000}; });
    BytesSample s(1);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_NE(nullptr, dw->batchTimerEvent);
    const Bytes got = rx.next(2000);
    ASSERT_EQ(20u + 12 + 44 + 8 + 4 + 8, got.size());
    EXPECT_EQ(1u, U32(got, 32 + 36));
}

// The flush timer's wait: none open waits a period, an open batch waits out
// the rest of its delay from its first sample (rounded up to the timer's
// milliseconds), and is due once that passed, not before.
TEST(BatchTimer, WaitRunsFromTheOpenBatchsFirstSample)
{
    // Stamps and now in microseconds, periods and waits in milliseconds.
    struct Case {
        QN_UINT64 stamp, now, period, wait;
    } cases[] = {
        {0, 500000, 20, 20},       // nothing open
        {0, 500000, 0, 1},         // period not yet known
        {500001, 500000, 20, 20},  // opened just now
        {495001, 500000, 20, 15},  // opened 5 ms ago
        {483001, 500000, 20, 3},
        {481001, 500000, 20, 1},
        {480002, 500000, 20, 1},   // 1 us short of its delay: one tick more
        {480001, 500000, 20, 0},   // its delay is over
        {101, 500000, 20, 0},
        {600001, 500000, 20, 0},   // the clock went back: flush rather than wait
        {1, 0, 1, 1},
        {1000, 1001, 1, 1},        // 2 us old across a millisecond tick: not due
        {1, 999, 1, 1},
        {1, 1000, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wait, DataWriterBatchWait(c.stamp, c.now, c.period))
            << c.stamp << " at " << c.now << " period " << c.period;
    }
}

// A batch opened just after another left is flushed by the timer within its
// delay (not a delay after the earlier flush, nor never); the timer sees the
// open batch on its event and nothing once it left. It may be late by what
// "at once" may take on a starved machine; the longest delay is longer than
// that, so a batch that waited out one delay more is still told apart.
TEST_F(BatchFixture, BatchOpenedJustAfterAFlushLeavesWithinTheDelay)
{
    const long long kLateMs = omktest::kPromptLimit.count();
    const DDS_ULong delaysMs[] = {5, 20, 60, (DDS_ULong)(2 * kLateMs)};
    QN_UINT32 writers = 0;
    for (DDS_ULong ms : delaysMs) {
        SCOPED_TRACE(ms);
        DataWriterImpl* dw = batching([&](DDS_DataWriterQos& q) { q.batch.max_flush_delay = {0, ms * 1000000}; });
        ASSERT_NE(nullptr, dw);
        ++writers;
        BytesSample s(1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
        }
        // Closed by count, or in more batches by the timer where this thread
        // was held up past a short delay between the writes.
        QN_UINT32 batches = 0;
        for (QN_UINT32 last = 0; last < 3;) {
            const Bytes got = rx.next();
            ASSERT_GE(got.size(), 32u + 40);
            ++batches;
            last = U32(got, 32 + 28) + U32(got, 32 + 36) - 1;
        }
        ASSERT_NE(nullptr, dw->batchTimerEvent);
        EXPECT_EQ(0u, __atomic_load_n(&dw->batchTimerEvent->ownerStamp, __ATOMIC_ACQUIRE));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
        // Open on the event, unless this thread was held up past the delay
        // and the timer already sent it.
        if (__atomic_load_n(&dw->batchTimerEvent->ownerStamp, __ATOMIC_ACQUIRE) == 0) {
            EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(ms)) << "closed before its delay";
        }
        const Bytes got = rx.next((int)(ms + omktest::kStallLimit.count()));
        const auto waited =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        ExpectSingleSampleBatch(got, batches + 1, 4);
        EXPECT_GE(waited, (long long)ms * 1000);
        EXPECT_LE(waited, ((long long)ms + kLateMs) * 1000);
        EXPECT_EQ(0u, __atomic_load_n(&dw->batchTimerEvent->ownerStamp, __ATOMIC_ACQUIRE));
    }
    EXPECT_EQ(4u, writers);
    // Nothing else was open: no further datagram.
    EXPECT_TRUE(rx.next(100).empty());
}

TEST_F(BatchFixture, OpenCoherentSetGivesTheLongHeaderWithInlineQos)
{
    PublisherImpl* cp = dwtest::CoherentPublisher(dp);
    ASSERT_NE(nullptr, cp);
    DataWriterImpl* dw = batching(nullptr, cp);
    BytesSample s(1);
    ASSERT_EQ(DDS_RETCODE_OK, PublisherBeginCoherentChanges(cp));
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, PublisherEndCoherentChanges(cp));  // flushes the batch
    const Bytes got = rx.next();
    ASSERT_GE(got.size(), 32u + 72);
    EXPECT_EQ(0x18, got[32]);
    EXPECT_EQ(0x03, got[33]);  // E and Q
    EXPECT_EQ(72u + U32(got, 32 + 68) + 8, U16(got, 34));
    EXPECT_EQ(0x0001u, U16(got, 32 + 64));  // the sentinel closes the inline QoS
    // The next batch, opened after the set ended, is short again.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    const Bytes after = rx.next();
    ASSERT_GE(after.size(), 32u + 44);
    EXPECT_EQ(0x01, after[33]);
    EXPECT_EQ(44u + 8 + 8, U16(after, 34));
}

// Every batch still held names exactly the run of the history from its
// first to its last sample, and every sample that names a batch is in it.
void ExpectBatchesMatchTheHistory(SampleManager* sm)
{
    for (WriterSampleEx* x = sm->m_batchSamples.header.next; x != NULL && x != &sm->m_batchSamples.header;
         x = x->next) {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(x);
        QN_UINT32 i = 0;
        for (WriterSampleEx* s = b->firstSample; s != NULL; s = s->next, ++i) {
            ASSERT_LT(i, b->batchedSamples.size()) << "batch " << b->sn.qpart;
            EXPECT_EQ(s, b->batchedSamples[i]) << "batch " << b->sn.qpart;
            EXPECT_EQ(b, b->batchedSamples[i]->batchSample) << "batch " << b->sn.qpart;
            if (s == b->lastSample) break;
        }
        EXPECT_EQ(i + 1, b->batchedSamples.size()) << "batch " << b->sn.qpart;
    }
    for (WriterSampleEx* s = sm->m_historyCache.header.next; s != NULL; s = s->next) {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgData*>(s)->batchSample;
        if (b == NULL) continue;
        bool held = false;
        for (QN_UINT32 i = 0; i < b->batchedSamples.size(); ++i) held = held || b->batchedSamples[i] == s;
        EXPECT_TRUE(held) << "sample " << s->sn.qpart;
    }
}

// Acknowledgements step over whole batches below the mark and stop at the
// first sample at or above it, with every batch kept (or reused when the
// writer runs out of batch records) and every one given back.
TEST_F(BatchFixture, AcknowledgementsStopAtTheMarkAcrossBatches)
{
    const int batchLimits[] = {256, 2};
    const QN_INT64 marks[] = {2, 3, 4, 8, 13, 17, 20};
    for (int k = 0; k < 2; ++k) {
        MakeReader(quiet[k], 0x0A0B0C0E + k, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    }
    for (int k = 0; k < 2; ++k) {
        const int maxBatches = batchLimits[k];
        SCOPED_TRACE(maxBatches);
        DataWriterImpl* dw = batchingTo(quiet[k], [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.depth = 32;
            q.writer_resource_limits.max_batches = maxBatches;
        });
        ASSERT_NE(nullptr, dw);
        // Batches of three; the last two samples stay in the open batch.
        ASSERT_NO_FATAL_FAILURE(writeSmall(dw, 20));
        SampleManager* sm = dw->sampleManager;
        QNThreadMutexAcquire(dw->pubRscLock);
        ExpectBatchesMatchTheHistory(sm);
        for (QN_INT64 mark : marks) {
            SCOPED_TRACE(mark);
            WriterSampleEx* want = sm->m_historyCache.header.next;
            while (want != NULL && want->sn.qpart < mark) want = want->next;
            ASSERT_NE(nullptr, want);
            sm->sampleAcked(QNSequenceNumber(mark));
            EXPECT_EQ(want, sm->m_lastAckedSample);
            EXPECT_EQ(mark, sm->m_maxAckedSn.qpart);
            ExpectBatchesMatchTheHistory(sm);
        }
        QNThreadMutexRelease(dw->pubRscLock);
    }
}

// A batch whose send completes late (queued behind another sender, while a
// write waits for a send) is acknowledged then only when the mark has passed
// its last sample: its own number counts batches, not samples. Acknowledged
// early, its samples would leave the history unacknowledged, and a reader's
// request for them would be answered with a GAP.
TEST_F(BatchFixture, ABatchWhoseSendCompletesIsAcknowledgedOnlyOnceTheMarkPassedItsLastSample)
{
    DataWriterImpl* dw = reliableToQuiet();
    ASSERT_NE(nullptr, dw);
    // Batches of three: batch 4 holds samples 10 to 12.
    ASSERT_NO_FATAL_FAILURE(writeSmall(dw, 20));
    SampleManager* sm = dw->sampleManager;
    QNThreadMutexAcquire(dw->pubRscLock);
    auto batch = [&](QN_INT64 n) {
        WriterSampleEx* b = sm->m_batchSamples.header.next;
        while (b != NULL && b->sn.qpart != n) b = b->next;
        return static_cast<WriterSubmsgDataBatch*>(b);
    };
    WriterSubmsgDataBatch* above = batch(4);
    if (above == nullptr || above->lastSample == nullptr || above->lastSample->sn.qpart != 12) {
        QNThreadMutexRelease(dw->pubRscLock);
        FAIL() << "no batch 4 of samples 10 to 12";
    }
    sm->sampleAcked(QNSequenceNumber(8));
    // A write waits for the newest sample to leave, as one does when a
    // KEEP_ALL history is full of samples still on their way.
    SampleManager::SampleWaitingStruct waiting;
    waiting.samplePtr = sm->m_historyCache.header.prev;
    if (QNSemaphoreInit(&waiting.sem, 0, 1, nullptr, true) != 0) {
        QNThreadMutexRelease(dw->pubRscLock);
        FAIL() << "no semaphore";
    }
    sm->m_sendingWaitingList.push_back(waiting);
    sm->sampleSent(above);
    sm->m_sendingWaitingList.clear();
    QNSemaphoreDestroy(&waiting.sem);
    EXPECT_EQ(8, sm->m_maxAckedSn.qpart);
    // Its samples stay in the history, unacknowledged.
    QN_INT64 kept = 0;
    for (WriterSampleEx* x = sm->m_historyCache.header.next; x != NULL; x = x->next) {
        if (x->sn.qpart >= 10 && x->sn.qpart <= 12) {
            EXPECT_NE(SAMPLESTATE_ACKED, x->sampleState) << x->sn.qpart;
            ++kept;
        }
    }
    EXPECT_EQ(3, kept);
    QNThreadMutexRelease(dw->pubRscLock);
}

// A heartbeat announces the batches that left, never the open one: a reader
// told of samples still on their way asks for them and has them resent one
// by one before the batch brings them again.
TEST_F(BatchFixture, HeartbeatsAnnounceOnlyTheBatchesThatLeft)
{
    DataWriterImpl* dw = reliableToQuiet();
    ASSERT_NE(nullptr, dw);
    SampleManager* sm = dw->sampleManager;
    // First and last batch, first and last sample announced.
    auto announced = [&] {
        std::vector<QN_INT64> v;
        QNThreadMutexAcquire(dw->pubRscLock);
        WriterSubmsgHbBatch* hb = sm->newHbBatch(nullptr, true, false);
        if (hb != nullptr) {
            QN_UINT8* at[] = {hb->hbBatchLoc.firstBatchSnLoc, hb->hbBatchLoc.lastBatchSnLoc, hb->hbBatchLoc.firstSnLoc,
                              hb->hbBatchLoc.lastSnLoc};
            for (QN_UINT8* p : at) {
                QN_INT32 high;
                QN_UINT32 low;
                memcpy(&high, p, 4);
                memcpy(&low, p + 4, 4);
                v.push_back(((QN_INT64)high << 32) | low);
            }
            sm->returnSample(hb);
        }
        QNThreadMutexRelease(dw->pubRscLock);
        return v;
    };
    using V = std::vector<QN_INT64>;
    BytesSample s(4);
    // Only an open batch: nothing announced yet (first = last + 1).
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    EXPECT_EQ((V{1, 0, 1, 0}), announced());
    // Batch 1 (samples 1 to 3) left, sample 4 opened batch 2.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    }
    EXPECT_EQ((V{1, 1, 1, 3}), announced());
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    EXPECT_EQ((V{1, 2, 1, 4}), announced());
}

// Without a batch record the sample is not kept unsent: the write fails and
// the next sample gets the same number.
TEST_F(BatchFixture, WriteWithoutABatchRecordFailsAndGivesItsNumberBack)
{
    DataWriterImpl* dw = batching();
    ASSERT_NE(nullptr, dw);
    dw->statistic.batchInfo.maxBatches = 0;  // below what the QoS lets one ask for
    BytesSample s(1);
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    QNSequenceNumber sn;
    dw->sampleManager->getCurMaxSn(sn);
    EXPECT_EQ(0, sn.qpart);
    EXPECT_TRUE(rx.next(50).empty());
}

// The first sample of a batch whose information block cannot be had: the
// record opened for it goes back with its batch number, so neither a flush
// nor the timer's tick finds a batch pointing at the sample given back.
TEST_F(BatchFixture, FreshBatchWithoutAnInformationBlockIsGivenBack)
{
    DataWriterImpl* dw = batching([](DDS_DataWriterQos& q) { q.batch.max_flush_delay = {0, 10000000}; });
    ASSERT_NE(nullptr, dw);
    BytesSample s(1);
    mallocfault::armSize(WriterSubmsgDataBatch::SampleInfoBlockSize);
    const DDS_ReturnCode_t r = DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE);
    const long failed = mallocfault::calls();
    mallocfault::disarm();
    ASSERT_EQ(1, failed);  // the block was asked for, and refused
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, r);
    {
        QNThreadMutexAcquire(dw->pubRscLock);
        SampleManager* sm = dw->sampleManager;
        QNSequenceNumber sn, batchSn;
        sm->getCurMaxSn(sn);
        sm->getMaxBatchSn(batchSn);
        EXPECT_EQ(0, sn.qpart);
        EXPECT_EQ(0, batchSn.qpart);
        EXPECT_EQ(0u, sm->m_batchSamples.num);
        EXPECT_EQ(nullptr, sm->getFirstUnsentBatchSample());
        QNThreadMutexRelease(dw->pubRscLock);
    }
    // Several ticks of the flush timer, then a flush: nothing to send.
    EXPECT_TRUE(rx.next(100).empty());
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    EXPECT_TRUE(rx.next(50).empty());
    // The next sample opens batch 1 with sample 1, as if nothing had happened.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
    ExpectSingleSampleBatch(rx.next(), 1, 1);
    EXPECT_TRUE(rx.next(50).empty());
}

// A reader whose only locator is 127.0.0.1 port 0: every send to it fails
// at once (the kernel refuses the port) and nothing leaves the machine.
void MakeUnreachableReader(Reader& r, QN_UINT32 host)
{
    MakeReader(r, host, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    LocatorListInsert(&r.rd->m_rtpsReaderInfo.m_unicastLocatorList, 1, 0, addr);
    r.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
}

// The send a write sets off fails: the write says so, batched or not, and
// whether the failing batch closes after the sample, before it or ahead of a
// fragmented one.
TEST_F(BatchFixture, FailedSendOfAWriteIsItsResult)
{
    struct Case {
        const char* what;
        bool batch;
        std::vector<size_t> before;  // written first, sent nowhere yet
        size_t last;                 // the write whose send fails; 0: a fragment's worth more
    } cases[] = {
        {"unbatched", false, {}, 1},
        {"third sample closes the batch", true, {1, 1}, 1},
        {"larger sample closes the open batch first", true, {1, 2}, 2},
        {"fragmented sample closes the open batch first", true, {1}, 0},
    };
    QN_UINT32 host = 0x0B000001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader bad;
        MakeUnreachableReader(bad, host++);
        const bool batch = c.batch;
        DataWriterImpl* dw = batchingTo(bad, [batch](DDS_DataWriterQos& q) { q.batch.enable = batch; });
        ASSERT_NE(nullptr, dw);
        const QN_UINT32 frag = dw->statistic.fragmentLength;
        auto size = [frag](size_t n) { return n == 0 ? frag + 100 : n == 2 ? frag / 2 : n; };
        for (size_t n : c.before) {
            BytesSample s(size(n));
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE)) << n;
        }
        BytesSample s(size(c.last));
        EXPECT_EQ(DDS_RETCODE_ERROR, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    }
}

// A flush whose batch cannot be sent fails and says why.
TEST_F(BatchFixture, FailedFlushReturnsAnErrorAndLogsIt)
{
    Reader bad;
    MakeUnreachableReader(bad, 0x0B000100);
    DataWriterImpl* dw = batchingTo(bad);
    ASSERT_NE(nullptr, dw);
    BytesSample s(1);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    dwtest::LogCapture log;
    ASSERT_TRUE(log.listening);
    EXPECT_EQ(DDS_RETCODE_ERROR, DataWriterFlush(dw));
    log.stop();
    const std::string text = log.said();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("Batch flush failed\\((-?[0-9]+)\\)\\.\n"))) << text;
    EXPECT_NE("0", m[1].str());
    // Nothing open any more: the next flush has nothing to fail on.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterFlush(dw));
}

// Batches closed and opened while publication is suspended leave, in order, on resume.
TEST_F(BatchFixture, ResumeSendsHeldBatchesWhole)
{
    DataWriterImpl* dw = batching();
    BytesSample s(1);
    ASSERT_EQ(DDS_RETCODE_OK, PublisherSuspendPublications(pub));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    }
    EXPECT_TRUE(rx.next(50).empty());
    ASSERT_EQ(DDS_RETCODE_OK, PublisherResumePublications(pub));
    const Bytes first = rx.next(), second = rx.next();
    ASSERT_GT(first.size(), 76u);
    ASSERT_GT(second.size(), 76u);
    EXPECT_EQ(0x18, first[32]);
    EXPECT_EQ(1u, U32(first, 32 + 20));
    EXPECT_EQ(3u, U32(first, 32 + 36));
    EXPECT_EQ(0x18, second[32]);
    EXPECT_EQ(2u, U32(second, 32 + 20));
    EXPECT_EQ(1u, U32(second, 32 + 36));
    EXPECT_TRUE(rx.next(50).empty());
}

// Deleting the participant's entities while a batching writer's flush timer
// is due: the timer's callback waits for the publisher's lock, so the
// publisher must not hold it while it stops that timer, and the callback
// must not touch the writer deleted meanwhile. Run in a child process that
// is killed if it hangs.
TEST(BatchTimer, DeletingAPublisherWhoseFlushTimerIsDueEnds)
{
    omktest::PeerProcess child;
    ASSERT_TRUE(child.start([](const omktest::PeerProcess::Channel&) {
        DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("batch-timer");
        DomainParticipantImpl* dp =
            f ? DomainParticipantFactoryCreateParticipant(f, 75, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0) : nullptr;
        if (dp == nullptr || omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return 1;
        BytesSample s(8);
        for (int i = 0; i < 150; ++i) {
            TopicImpl* t = DomainParticipantCreateTopic(dp, "bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
            PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
            DDS_DataWriterQos q;
            DDS_DefaultDataWriterQosInitial(&q);
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            q.batch.enable = true;
            q.batch.max_samples = 3;
            q.batch.max_flush_delay = {0, 1000000};
            q.history.depth = 16;
            DataWriterImpl* dw = t && p ? PublisherCreateDataWriter(p, t, &q, nullptr, 0) : nullptr;
            DDS_DataWriterQosDestroy(&q);
            if (dw == nullptr || DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 2;
            if (DomainParticipantDeleteContainedEntities(dp) != DDS_RETCODE_OK) return 3;
        }
        DomainParticipantFactoryDeleteParticipant(f, dp);
        DomainParticipantFactoryFinalizeInstance();
        return 0;
    }));
    EXPECT_EQ(0, child.reap(std::chrono::milliseconds(20000)));
}

}  // namespace
