// The writer history on a hand-built writer: obtaining records under the
// history and resource rules, blocking writes released by another thread,
// the payload pool, recycling by size, acknowledgements and the purge.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RemoteReaderList.h"
#include "TestSupport.h"
#include "WriterHistoryFixture.h"

namespace {

using omktest::WriterHistoryFixture;
using std::chrono::milliseconds;

DDS_Duration_t Ms(unsigned ms)
{
    DDS_Duration_t d = {(DDS_Long)(ms / 1000), (ms % 1000) * 1000000u};
    return d;
}

struct History : ::testing::Test, WriterHistoryFixture {
    void TearDown() override { teardown(); }
    void keepLast(int depth, bool async = false, unsigned blockMs = 100)
    {
        build(
            [&](DDS_DataWriterQos& q) {
                q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
                q.history.depth = depth;
                q.reliability.max_blocking_time = Ms(blockMs);
                if (async) {
                    q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
                }
            },
            [](WriterInfo&) {});
    }
    void keepAll(int perInstance, unsigned blockMs, int maxThreads = -1)
    {
        build(
            [&](DDS_DataWriterQos& q) {
                q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                q.reliability.max_blocking_time = Ms(blockMs);
                q.resource_limits.max_samples_per_instance = perInstance;
                q.writer_resource_limits.max_concurrent_blocking_threads = maxThreads;
            },
            [](WriterInfo&) {});
    }
    // Disposed instances go 50 ms after their dispose is acknowledged.
    void purgingDisposed()
    {
        build(
            [](DDS_DataWriterQos& q) {
                q.history.depth = 10;
                q.writer_data_lifecycle.autopurge_disposed_instance_delay = Ms(50);
                q.writer_data_lifecycle.autopurge_unregistered_instance_delay = Ms(10000);
            },
            [](WriterInfo&) {});
    }
    // Under the lock: the instance's last write was its dispose.
    void disposed(InstanceInfo* i)
    {
        i->disposed = true;
        i->alive = false;
        sm->addNotaliveInstance(i->lastWriteSn, i);
    }
    bool someoneWaits()
    {
        return omktest::waitUntil([&] {
            lock();
            bool w = pub->waitingForAck;
            unlock();
            return w;
        });
    }
};

TEST_F(History, SizeZeroGivesNoSpaceAndNumbersStartAtOne)
{
    keepLast(1);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* s = nullptr;
    ASSERT_EQ(write(inst, 0, &s), DDS_RETCODE_OK);
    EXPECT_EQ(s->sampleBuf, nullptr);
    EXPECT_EQ(s->totalPktSpace, 0u);
    EXPECT_EQ(s->sn.qpart, 1);
    EXPECT_EQ(s->sampleState, SAMPLESTATE_UNSENT);
    // The record's DATA header carries the writer id and the send list starts with the RTPS header.
    EXPECT_EQ(s->validSendBufsNum, 2u);
    EXPECT_EQ(s->sendBuf[0].content, sm->rtpsHeader.content);
    EXPECT_EQ(0, memcmp(static_cast<WriterSubmsgData*>(s)->dataHeaderBuf + 12, &dw->guid.m_entityId, 4));
    DataWriterDeleteInstance(inst);
}

TEST_F(History, KeepLastDepthOneRecyclesAtOnce)
{
    keepLast(1);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer *a = nullptr, *b = nullptr;
    ASSERT_EQ(write(inst, 100, &a), DDS_RETCODE_OK);
    ASSERT_EQ(write(inst, 100, &b), DDS_RETCODE_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->sn.qpart, 2);
    EXPECT_EQ(sm->m_historyCache.num, 1u);
    EXPECT_EQ(inst->samples.num, 1u);
    EXPECT_EQ(sm->m_sampleSpaceLoanAllocCounter, 1u);  // the space stayed with the record
    DataWriterDeleteInstance(inst);
}

TEST_F(History, AsyncKeepLastWaitsForTheSendThenFails)
{
    keepLast(1, true, 60);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* a = nullptr;
    ASSERT_EQ(write(inst, 8, &a), DDS_RETCODE_OK);
    a->sampleState = SAMPLESTATE_SENDING;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(write(inst, 8), DDS_RETCODE_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, milliseconds(50));
    EXPECT_EQ(sm->m_curMaxSeqNum.qpart, 1);  // no number used up
    EXPECT_FALSE(pub->waitingForAck);

    // Completed by another thread while the write waits: the write goes on.
    lock();
    dw->statistic.maxBlockingTime = 5000;
    dw->qos.reliability.max_blocking_time = Ms(5000);
    unlock();
    std::thread sender([&] {
        ASSERT_TRUE(someoneWaits());
        lock();
        sm->sampleAcked(a);  // sent and acknowledged: the waiters are posted
        unlock();
    });
    EXPECT_EQ(write(inst, 8), DDS_RETCODE_OK);
    sender.join();
    DataWriterDeleteInstance(inst);
}

TEST_F(History, KeepAllBlocksUntilAnotherThreadAcknowledges)
{
    keepAll(1, 5000);
    InstanceInfo* inst = newInstance(1);
    ASSERT_EQ(write(inst, 16), DDS_RETCODE_OK);
    std::atomic<bool> sawFast{false}, gotLock{false};
    std::thread acker([&] {
        ASSERT_TRUE(someoneWaits());
        // The blocked writer gave the lock up.
        gotLock = QNThreadMutexAcquireWTime(dw->pubRscLock, 2000) == 0;
        if (gotLock) {
            sawFast = dw->statistic.fastHbMode && hbEvent->duration == dw->statistic.fastHbPeriod;
            sm->sampleAcked(QNSequenceNumber(1));
            unlock();
        }
    });
    EXPECT_EQ(write(inst, 16), DDS_RETCODE_OK);
    acker.join();
    EXPECT_TRUE(gotLock);
    EXPECT_TRUE(sawFast);
    EXPECT_FALSE(dw->statistic.fastHbMode);
    EXPECT_EQ(hbEvent->duration, dw->statistic.hbPeriod);
    EXPECT_EQ(sm->m_curMaxSeqNum.qpart, 2);
    DataWriterDeleteInstance(inst);
}

TEST_F(History, KeepAllTimesOutWithoutAcknowledgement)
{
    keepAll(1, 40);
    InstanceInfo* inst = newInstance(1);
    ASSERT_EQ(write(inst, 16), DDS_RETCODE_OK);
    EXPECT_EQ(write(inst, 16), DDS_RETCODE_TIMEOUT);
    EXPECT_EQ(sm->m_curMaxSeqNum.qpart, 1);
    EXPECT_FALSE(dw->statistic.fastHbMode);
    EXPECT_EQ(sm->m_semList.size(), 1u);  // the semaphore went back
    DataWriterDeleteInstance(inst);
}

TEST_F(History, BlockedThreadLimitFailsTheNextWaitAtOnce)
{
    keepAll(1, 5000, 1);
    InstanceInfo* a = newInstance(1);
    InstanceInfo* b = newInstance(2);
    ASSERT_EQ(write(a, 4), DDS_RETCODE_OK);
    ASSERT_EQ(write(b, 4), DDS_RETCODE_OK);
    std::atomic<int> blocked{-1};
    std::thread t([&] { blocked = write(a, 4); });
    ASSERT_TRUE(someoneWaits());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(write(b, 4), DDS_RETCODE_OUT_OF_RESOURCES);
    // At once, not after the 5 s a blocked write may wait.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kPromptLimit);
    ack(2);
    t.join();
    EXPECT_EQ(blocked.load(), DDS_RETCODE_OK);
    DataWriterDeleteInstance(a);
    DataWriterDeleteInstance(b);
}

TEST_F(History, UnsentReturnGivesItsNumberBackAndNoRoomGivesNoNumber)
{
    keepLast(5);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* s = nullptr;
    ASSERT_EQ(write(inst, 8, &s), DDS_RETCODE_OK);
    ASSERT_EQ(write(inst, 8, &s), DDS_RETCODE_OK);
    lock();
    sm->returnSample(s);
    unlock();
    EXPECT_EQ(inst->samples.num, 1u);
    ASSERT_EQ(write(inst, 8, &s), DDS_RETCODE_OK);
    EXPECT_EQ(s->sn.qpart, 2);

    QNSequenceNumber sn;
    sm->getFirstUnsentSeqNum(sn);
    EXPECT_EQ(sn.qpart, 1);
    sm->getFirstSample()->sampleState = SAMPLESTATE_SENT;
    s->sampleState = SAMPLESTATE_SENT;
    sm->getFirstUnsentSeqNum(sn);
    EXPECT_EQ(sn.qpart, 3);
    EXPECT_EQ(sm->getFirstSampleSeqNum(sn), 0);
    EXPECT_EQ(sn.qpart, 1);
    DataWriterDeleteInstance(inst);
}

TEST_F(History, LimitsWithoutRoomFailWithoutUsingANumber)
{
    build(
        [](DDS_DataWriterQos& q) {
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            q.resource_limits.max_samples = 0;
        },
        [](WriterInfo&) {});
    InstanceInfo* inst = newInstance(1);
    EXPECT_EQ(write(inst, 8), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(sm->m_curMaxSeqNum.qpart, 0);
    QNSequenceNumber sn;
    EXPECT_EQ(sm->getFirstSampleSeqNum(sn), -1);
    DataWriterDeleteInstance(inst);
}

TEST_F(History, SpacePoolReusesByExactSizeAndKeepsSixtyFour)
{
    keepLast(1);
    lock();
    WriterSampleEx::SampleBuf* b128 = sm->loanSampleSpace(128, false);
    sm->returnSampleSpace(b128);
    WriterSampleEx::SampleBuf* b100 = sm->loanSampleSpace(100, false);
    EXPECT_NE(b100, b128);
    EXPECT_EQ(sm->m_sampleSpaceLoanMissCounter, 1u);
    EXPECT_EQ(sm->m_sampleSpaceLoanAllocCounter, 2u);
    EXPECT_EQ(sm->loanSampleSpace(128, false), b128);
    sm->returnSampleSpace(b128);
    sm->returnSampleSpace(b100);

    WriterSampleEx::SampleBuf* bufs[65];
    for (unsigned i = 0; i < 65; ++i) {
        bufs[i] = sm->loanSampleSpace(1000 + i, false);
    }
    for (unsigned i = 0; i < 65; ++i) {
        sm->returnSampleSpace(bufs[i]);
    }
    EXPECT_EQ(sm->m_sampleSpaceNotUsed, 64u);
    EXPECT_EQ(sm->m_sampleSpaceInUsed, 0u);
    EXPECT_EQ(sm->m_sampleSpaceHeader.next->len, 1064u);  // most recently returned first
    EXPECT_EQ(sm->m_sampleSpaceHeader.prev->len, 1001u);  // the first returned ones were freed
    QN_UINT64 total = 0;
    for (WriterSampleEx::SampleBuf* b = sm->m_sampleSpaceHeader.next; b != &sm->m_sampleSpaceHeader; b = b->next) {
        total += b->len;
    }
    EXPECT_EQ(sm->m_freeSampleMem, total);
    unlock();
}

// A bounded history keeps as many spares as it can hold, so the next window
// of writes after one acknowledgement allocates nothing; an unbounded one
// keeps the configured numbers.
TEST_F(History, SparesCoverABoundedHistoryAcknowledgedAtOnce)
{
    // Caps on spare records and spaces; 0: every returned one is kept.
    struct Case {
        int maxSamples;
        QN_UINT32 recordCap, spaceCap;
    } cases[] = {{300, 0, 0}, {-1, 128, 64}};
    for (const Case& c : cases) {
        build(
            [&](DDS_DataWriterQos& q) {
                q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                q.resource_limits.max_samples = c.maxSamples;
                q.resource_limits.max_samples_per_instance = c.maxSamples;
            },
            [](WriterInfo&) {});
        InstanceInfo* inst = newInstance(1);
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(write(inst, 100), DDS_RETCODE_OK) << c.maxSamples;
        }
        ack(300);
        lock();
        const QN_UINT32 returned = 300u - sm->m_historyCache.num;
        EXPECT_GT(returned, 200u) << c.maxSamples;
        EXPECT_EQ(sm->m_dataSamples.size(), c.recordCap != 0 ? c.recordCap : returned) << c.maxSamples;
        const QN_UINT32 spaces = c.spaceCap != 0 ? c.spaceCap : returned;
        EXPECT_EQ(sm->m_sampleSpaceNotUsed, spaces) << c.maxSamples;
        const QN_UINT32 allocated = sm->m_sampleSpaceLoanAllocCounter;
        unlock();
        for (QN_UINT32 i = 0; i < returned; ++i) {
            ASSERT_EQ(write(inst, 100), DDS_RETCODE_OK) << c.maxSamples;
        }
        // The bounded history writes its next window from spares alone.
        const QN_UINT32 fresh = sm->m_sampleSpaceLoanAllocCounter - allocated;
        if (c.spaceCap == 0) {
            EXPECT_EQ(fresh, 0u);
        } else {
            EXPECT_GT(fresh, 0u);
        }
        DataWriterDeleteInstance(inst);
        teardown();
    }
}

// A new sample takes the record and the payload space given back last: the
// ones the write before it fetched ahead.
TEST_F(History, NewSamplesTakeTheSparesGivenBackLast)
{
    build([](DDS_DataWriterQos& q) { q.history.depth = 10; }, [](WriterInfo&) {});
    lock();
    const QN_UINT32 sizes[] = {100, 1024};
    for (QN_UINT32 size : sizes) {
        SCOPED_TRACE(size);
        const int n = 4;
        WriterSampleDataContainer* s[n];
        WriterSampleEx::SampleBuf* b[n];
        for (int i = 0; i < n; ++i) {
            s[i] = sm->newSample(size, true);
            ASSERT_NE(s[i], nullptr);
            b[i] = s[i]->sampleBuf;
        }
        for (int i = 0; i < n; ++i) {
            sm->returnSample(s[i]);
        }
        const QN_UINT32 allocated = sm->m_sampleSpaceLoanAllocCounter;
        for (int i = n - 1; i >= 0; --i) {
            WriterSampleDataContainer* t = sm->newSample(size, true);
            EXPECT_EQ(t, s[i]);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->sampleBuf, b[i]);
            EXPECT_EQ(t->totalPktSpace, size);
        }
        EXPECT_EQ(sm->m_sampleSpaceLoanAllocCounter, allocated);
        for (int i = n - 1; i >= 0; --i) {
            sm->returnSample(s[i]);
        }
    }
    unlock();
}

TEST_F(History, ReplacingRefitsSpaceAndFragmentChains)
{
    build([](DDS_DataWriterQos& q) { q.history.depth = 10; }, [](WriterInfo& st) { st.fragmentLength = 1024; });
    lock();
    struct Case {
        QN_UINT32 from, to;
        bool newBuffer;
    } cases[] = {{1000, 200, true}, {1000, 300, false}, {1000, 1000, false}, {100, 900, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        WriterSampleDataContainer* s = sm->newSample(c.from, true);
        ASSERT_NE(s, nullptr);
        WriterSampleEx::SampleBuf* before = s->sampleBuf;
        ASSERT_TRUE(sm->replaceSample(s, c.to));
        EXPECT_EQ(s->sampleBuf != before, c.newBuffer);
        EXPECT_EQ(s->totalPktSpace, c.newBuffer ? c.to : c.from);
        EXPECT_EQ(sm->m_historyCache.header.prev, s);
    }
    unlock();
}

TEST_F(History, FragmentChainsShrinkOrMakeWayForOneRecord)
{
    build([](DDS_DataWriterQos& q) { q.history.depth = 10; }, [](WriterInfo& st) { st.fragmentLength = 256; });
    lock();
    WriterSampleDataContainer* s = sm->newSample(1024, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mainSubmsg, SUBMSG_DATAFRAG);
    EXPECT_EQ(s->pktLinkNum, 4u);
    EXPECT_EQ(s->totalPktSpace, 1024u);
    QN_UINT32 count = 0;
    for (WriterSampleEx* r = s; r != nullptr; r = r->pktNext, ++count) {
        EXPECT_EQ(r->pktLinkNum, 4u - count);
        EXPECT_EQ(r->totalPktSpace, 256u * (4u - count));
    }
    EXPECT_EQ(count, 4u);

    WriterSampleDataContainer* same = s;
    ASSERT_TRUE(sm->replaceSample(same, 500));
    EXPECT_EQ(same, s);
    EXPECT_EQ(s->pktLinkNum, 2u);
    EXPECT_EQ(sm->m_dataFragBodies.size(), 2u);

    ASSERT_TRUE(sm->replaceSample(same, 200));
    EXPECT_NE(same, s);
    EXPECT_EQ(same->mainSubmsg, SUBMSG_DATA);
    EXPECT_EQ(sm->m_dataFragSamples.size(), 1u);
    EXPECT_EQ(sm->m_historyCache.num, 1u);

    // A spare chain is reused for the next fragmented sample, grown from spare bodies.
    WriterSampleDataContainer* again = sm->newSample(1024, true);
    EXPECT_EQ(again, s);
    EXPECT_EQ(again->pktLinkNum, 4u);
    EXPECT_EQ(sm->m_dataFragBodies.size(), 0u);
    unlock();
}

TEST_F(History, AcknowledgementsMoveTheMarkAndShrinkAVolatileHistory)
{
    keepLast(100);
    InstanceInfo* inst = newInstance(1);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(write(inst, 8), DDS_RETCODE_OK);
    }
    lock();
    sm->sampleAcked(QNSequenceNumber(50));  // beyond the newest: only the mark moves
    EXPECT_EQ(sm->m_maxAckedSn.qpart, 50);
    EXPECT_EQ(sm->m_historyCache.num, 20u);
    EXPECT_EQ(sm->getFirstSample()->sampleState, SAMPLESTATE_UNSENT);
    unlock();

    ack(20);
    EXPECT_EQ(sm->m_historyCache.num, 8u);
    EXPECT_EQ(sm->getFirstSample()->sn.qpart, 13);
    EXPECT_EQ(inst->samples.num, 8u);
    ASSERT_EQ(write(inst, 8), DDS_RETCODE_OK);
    ack(21);
    EXPECT_EQ(sm->m_historyCache.num, 8u);
    DataWriterDeleteInstance(inst);
}

// An acknowledgement from a reader gives back a bounded step under the lock;
// the writes take the rest a few at a time besides the record each reuses,
// until only what is unacknowledged is left. The waiters are posted at once.
TEST_F(History, AcknowledgementsGiveBackInBoundedStepsAndWritesTakeTheRest)
{
    keepLast(100);
    InstanceInfo* inst = newInstance(1);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(write(inst, 8), DDS_RETCODE_OK);
    }
    lock();
    sm->sampleAcked(QNSequenceNumber(60), SampleManager::ACKED_RETURN_STEP);
    EXPECT_EQ(sm->m_maxAckedSn.qpart, 60);
    EXPECT_EQ(sm->m_historyCache.num, 60u - SampleManager::ACKED_RETURN_STEP);
    sm->returnAckedStep(0);
    EXPECT_EQ(sm->m_historyCache.num, 60u - SampleManager::ACKED_RETURN_STEP);
    unlock();
    // Each write gives back two and reuses the oldest acknowledged one.
    QN_UINT32 acked = 60u - SampleManager::ACKED_RETURN_STEP;
    QN_UINT32 unacked = 0;
    while (acked != 0) {
        ASSERT_EQ(write(inst, 8), DDS_RETCODE_OK);
        const QN_UINT32 back = acked < SampleManager::WRITE_RETURN_STEP ? acked : SampleManager::WRITE_RETURN_STEP;
        acked -= back;
        if (acked != 0) {
            --acked;
        }
        ++unacked;
        EXPECT_EQ(sm->m_historyCache.num, acked + unacked);
    }
    EXPECT_EQ(sm->getFirstSample()->sn.qpart, 61);
    EXPECT_EQ(inst->samples.num, unacked);
    DataWriterDeleteInstance(inst);
}

TEST_F(History, AcknowledgingBetweenRecordsTakesTheNextHigher)
{
    keepLast(100);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* s[3];
    for (auto& r : s) {
        ASSERT_EQ(write(inst, 8, &r), DDS_RETCODE_OK);
    }
    lock();
    inst->samples.removeSample(s[1]);
    s[1]->instanceInfoRef = nullptr;
    sm->returnSample(s[1]);
    sm->sampleAcked(QNSequenceNumber(2));
    EXPECT_EQ(s[2]->sampleState, SAMPLESTATE_ACKED);
    EXPECT_EQ(sm->m_maxAckedSn.qpart, 3);
    EXPECT_EQ(sm->m_lastAckedSample, s[2]);
    unlock();
    // A best-effort writer never waits for all acknowledgements; nor one without reliable readers.
    EXPECT_EQ(sm->waitForAllAcked(nullptr), 0u);
    DataWriterDeleteInstance(inst);
}

// The last numbers' records are gone when their acknowledgement comes, so
// only the mark moves; a writer waiting for all acknowledgements must still
// wake, since acknowledging the same numbers again changes nothing.
TEST_F(History, AnAcknowledgementPastEveryRecordWakesTheWaiterForAll)
{
    keepAll(100, 5000);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* s[3];
    for (auto& r : s) {
        ASSERT_EQ(write(inst, 8, &r), DDS_RETCODE_OK);
    }
    RemoteReaderList readers;
    ReaderInfo reader;
    readers.ackedSeqNums.insert(DataReaderMinSeqNum(&reader, QNSequenceNumber(1)));
    lock();
    dw->remoteReaders = &readers;
    inst->samples.removeSample(s[2]);
    s[2]->instanceInfoRef = nullptr;
    sm->returnSample(s[2]);
    unlock();
    std::thread acker([&] {
        ASSERT_TRUE(omktest::waitUntil([&] {
            lock();
            const bool w = sm->m_isWaitingForAllAcked;
            unlock();
            return w;
        }));
        ack(3);
    });
    const auto t0 = std::chrono::steady_clock::now();
    const DDS_Duration_t wait = Ms(QN_UINT32(omktest::kStallLimit.count()));
    lock();
    const QN_UINT32 r = sm->waitForAllAcked(&wait);
    dw->remoteReaders = nullptr;
    unlock();
    acker.join();
    // Ended by the acknowledgement, before its time-out.
    EXPECT_EQ(r, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kStallLimit);
    EXPECT_EQ(sm->m_maxAckedSn.qpart, 3);
    DataWriterDeleteInstance(inst);
}

TEST_F(History, PurgePeriodFollowsTheShorterDelay)
{
    struct Case {
        unsigned disposed, unregistered, period;
    } cases[] = {{50, 10000, 100}, {200, 300, 200}, {300, 200, 200}};
    for (const Case& c : cases) {
        build(
            [&](DDS_DataWriterQos& q) {
                q.writer_data_lifecycle.autopurge_disposed_instance_delay = Ms(c.disposed);
                q.writer_data_lifecycle.autopurge_unregistered_instance_delay = Ms(c.unregistered);
            },
            [](WriterInfo&) {});
        ASSERT_NE(sm->m_instPurgeTimerEvent, nullptr);
        EXPECT_EQ(sm->m_instPurgeTimerEvent->duration, c.period);
        teardown();
    }
}

TEST_F(History, DisposedInstanceIsPurgedOnceItsDisposeIsAcknowledged)
{
    purgingDisposed();
    InstanceInfo* gone = newInstance(1);
    InstanceInfo* rewritten = newInstance(2);
    InstanceInfo* reborn = newInstance(3);
    InstanceInfo* insts[] = {gone, rewritten, reborn};
    for (InstanceInfo* i : insts) {
        dw->instances[i->instHandle] = i;
        ASSERT_EQ(write(i, 8), DDS_RETCODE_OK);
        lock();
        disposed(i);
        unlock();
    }
    lock();
    sm->addNotaliveInstance(gone->lastWriteSn, gone);  // a second add keeps one entry
    EXPECT_EQ(sm->m_notaliveInstances.size(), 3u);
    unlock();
    ASSERT_EQ(write(rewritten, 8), DDS_RETCODE_OK);  // written again after its dispose
    lock();
    sm->sampleAcked(QNSequenceNumber(4));
    EXPECT_TRUE(gone->deleted);
    EXPECT_FALSE(rewritten->deleted);
    EXPECT_EQ(sm->m_notaliveInstances.size(), 0u);
    EXPECT_EQ(sm->m_deletingInstances.size(), 2u);
    reborn->alive = true;  // registered again before the purge tick: kept
    unlock();
    ASSERT_TRUE(omktest::waitUntil([&] {
        lock();
        bool done = sm->m_deletingInstances.size() == 0;
        unlock();
        return done;
    }));
    lock();
    EXPECT_EQ(dw->instances.size(), 2u);  // only the disposed one is gone
    EXPECT_TRUE(dw->instances.find(rewritten->instHandle) != dw->instances.end());
    EXPECT_TRUE(dw->instances.find(reborn->instHandle) != dw->instances.end());
    unlock();
}

}  // namespace

namespace {

TEST_F(History, DestroyingTheHistoryDeletesInstancesStillHeld)
{
    keepLast(4);
    InstanceInfo* acked = newInstance(1);
    InstanceInfo* pending = newInstance(2);
    ASSERT_EQ(write(acked, 8), DDS_RETCODE_OK);
    ASSERT_EQ(write(pending, 8), DDS_RETCODE_OK);
    lock();
    for (InstanceInfo* i : {acked, pending}) {
        i->unregistered = true;
        i->alive = false;
        sm->addNotaliveInstance(i->lastWriteSn, i);
    }
    sm->sampleAcked(QNSequenceNumber(1));
    sm->addNotaliveInstance(QNSequenceNumber(9), acked);  // handed to the purge already: refused
    EXPECT_EQ(sm->m_deletingInstances.size(), 1u);
    EXPECT_EQ(sm->m_notaliveInstances.size(), 1u);
    unlock();
    // The teardown frees both through the history's destructor (the sanitizer checks for leaks).
}

}  // namespace

namespace {

TEST_F(History, LateJoinersStartAfterWhatWasSentOrAtTheOldestKept)
{
    keepLast(4);
    InstanceInfo* inst = newInstance(1);
    WriterSampleDataContainer* s = nullptr;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(write(inst, 8, &s), DDS_RETCODE_OK);
        s->sampleState = SAMPLESTATE_SENT;
    }
    lock();
    QNSequenceNumber volatileStart, keptStart;
    sm->getFirstUnsentSeqNum(volatileStart);
    EXPECT_EQ(sm->getFirstSampleSeqNum(keptStart), 0);
    unlock();
    EXPECT_EQ(volatileStart.qpart, 11);  // a volatile reader is offered nothing written before it
    EXPECT_EQ(keptStart.qpart, 7);       // a transient-local one starts at the oldest sample kept
    DataWriterDeleteInstance(inst);
}

}  // namespace

namespace {

// Where a send still reads a record: its completion is owed (a deferred or
// queued send), or a send thread is at it.
struct OnWire {
    const char* name;
    bool counted;
};
const OnWire kOnWire[] = {{"completion owed", true}, {"send thread at it", false}};

void MarkOnWire(WriterSampleEx* s, const OnWire& w, bool on)
{
    if (w.counted) {
        s->sentInfoCount = on ? 1 : 0;
    } else {
        s->sampleState = on ? SAMPLESTATE_SENDING : SAMPLESTATE_SENT;
    }
}

// A record on the wire never reaches the spares when its instance's samples
// are cleared: while the writer stays, the clearing stops at it (the instance
// is not deleted yet); as the writer goes, it leaves the instance but stays in
// the history, and the next record taken is another one.
TEST_F(History, ASampleOnTheWireStaysOutOfTheSparesWhenItsInstanceIsCleared)
{
    keepLast(4);
    for (const OnWire& w : kOnWire) {
        SCOPED_TRACE(w.name);
        InstanceInfo* inst = newInstance(1);
        WriterSampleDataContainer *sent = nullptr, *onWire = nullptr;
        ASSERT_EQ(write(inst, 100, &sent), DDS_RETCODE_OK);
        ASSERT_EQ(write(inst, 100, &onWire), DDS_RETCODE_OK);
        lock();
        MarkOnWire(onWire, w, true);
        EXPECT_EQ(2, DataWriterClearInstanceSamples(inst));
        EXPECT_EQ(1u, inst->samples.num);
        EXPECT_EQ(onWire, inst->samples.header.instNext);
        EXPECT_EQ(-1, DataWriterDeleteInstance(inst));

        EXPECT_EQ(0, DataWriterDropInstanceSamples(inst));
        EXPECT_EQ(0u, inst->samples.num);
        EXPECT_EQ(nullptr, onWire->instanceInfoRef);
        EXPECT_EQ(1u, sm->m_historyCache.num);
        EXPECT_EQ(onWire, sm->m_historyCache.header.next);
        WriterSampleDataContainer* next = sm->newSample(100, true);
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(sent, next);
        EXPECT_NE(onWire->sampleBuf, next->sampleBuf);
        sm->returnSample(next);

        // Once its send completed it goes like any other record.
        MarkOnWire(onWire, w, false);
        sm->returnSample(onWire);
        EXPECT_EQ(0, DataWriterDeleteInstance(inst));
        unlock();
    }
}

// An acknowledgement may come before the send is through: the purge deletes
// an instance (and its inline QoS) only once no sample of it is on the wire.
TEST_F(History, ThePurgeWaitsForASampleOnTheWire)
{
    purgingDisposed();
    for (const OnWire& w : kOnWire) {
        SCOPED_TRACE(w.name);
        InstanceInfo* gone = newInstance(1);
        dw->instances[gone->instHandle] = gone;
        WriterSampleDataContainer* s = nullptr;
        ASSERT_EQ(write(gone, 8, &s), DDS_RETCODE_OK);
        lock();
        disposed(gone);
        sm->sampleAcked(gone->lastWriteSn);
        ASSERT_EQ(sm->m_deletingInstances.size(), 1u);
        // One purge tick, after which this many instances are left.
        auto tick = [&](size_t left) {
            SampleManager::removeNotaliveInstance(NORMAL, sm->m_instPurgeTimerEvent);
            lock();
            EXPECT_EQ(sm->m_deletingInstances.size(), left);
            EXPECT_EQ(dw->instances.size(), left);
            unlock();
        };
        MarkOnWire(s, w, true);
        unlock();
        tick(1);
        lock();
        EXPECT_EQ(gone->samples.header.instNext, s);
        MarkOnWire(s, w, false);
        unlock();
        tick(0);
    }
}

// An instance given up for a new key keeps none of its samples: one with a
// sample on the wire is passed by until that send completes.
TEST_F(History, ReplacementPassesAnInstanceWithASampleOnTheWire)
{
    keepLast(4);
    InstanceInfo* older = newInstance(1);
    InstanceInfo* newer = newInstance(2);
    for (InstanceInfo* i : {older, newer}) {
        dw->instances[i->instHandle] = i;
        ASSERT_EQ(write(i, 8), DDS_RETCODE_OK);
        i->lastActivitySn = i->lastWriteSn;
        i->unregistered = true;
        i->alive = false;
    }
    ack(2);
    lock();
    for (const OnWire& w : kOnWire) {
        SCOPED_TRACE(w.name);
        MarkOnWire(older->samples.header.instNext, w, true);
        EXPECT_EQ(newer, DataWriterFindRelpaceInstance(dw));
        MarkOnWire(older->samples.header.instNext, w, false);
        EXPECT_EQ(older, DataWriterFindRelpaceInstance(dw));
    }
    unlock();
}

}  // namespace
