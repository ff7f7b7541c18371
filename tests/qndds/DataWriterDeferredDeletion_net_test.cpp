// Writers deleted while their heartbeat, batch-flush, purge and deletion
// events fire on the timer threads, and publishers deleted right behind them:
// no event may read a freed writer (run under AddressSanitizer and
// ThreadSanitizer).
#include "DataWriterTestSupport.h"

#include <chrono>
#include <thread>

namespace {

using dwtest::BytesSample;
using dwtest::Fixture;
using dwtest::MakeReader;
using dwtest::Reader;
using dwtest::UdpReceiver;

struct DeletionFixture : Fixture {
    UdpReceiver rx;
    Reader reliable, bestEffort;
    void SetUp() override
    {
        domain = 76;
        Fixture::SetUp();
        MakeReader(reliable, 0x0A0B0C21, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
        MakeReader(bestEffort, 0x0A0B0C22, 2, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    }
    // A new publisher and a reliable writer of it on its send thread, further tuned; null when either failed.
    DataWriterImpl* asyncReliable(PublisherImpl*& p, const std::function<void(DDS_DataWriterQos&)>& tune)
    {
        p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        if (p == nullptr) return nullptr;
        DataWriterImpl* w = make(bytesTopic, [&](DDS_DataWriterQos& q) {
            q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            tune(q);
        }, p);
        return w != nullptr && p->asyncSendThread != nullptr ? w : nullptr;
    }
};

// Rounds of a publisher with a reliable, a batching and two fragmenting
// writers, written, then deleted while their 1 ms timers fire.
void runRounds(DeletionFixture* t, int rounds)
{
    DomainParticipantImpl* dp = t->dp;
    Reader& reliable = t->reliable;
    Reader& bestEffort = t->bestEffort;
    BytesSample small(64), big(200000);  // big: fragments over UDP
    for (int round = 0; round < rounds; ++round) {
        PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, p);
        DataWriterImpl* rel = t->make(t->bytesTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            q.history.depth = 8;
            q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 1000000};
            q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 1000000};
        }, p);
        DataWriterImpl* batched = t->make(t->bytesTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            q.batch.enable = true;
            q.batch.max_samples = 4;
            q.batch.max_data_bytes = 1 << 20;
            q.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
            q.history.depth = 16;
        }, p);
        DataWriterImpl* frag = t->make(t->keyedTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 1000000};
            q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 1000000};
        }, p);
        DataWriterImpl* fragBytes = t->make(t->bytesTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 1000000};
        }, p);
        ASSERT_NE(nullptr, rel);
        ASSERT_NE(nullptr, batched);
        ASSERT_NE(nullptr, frag);
        ASSERT_NE(nullptr, fragBytes);
        ASSERT_EQ(0, DataWriterMatchReader(rel, &reliable.guid, reliable.rd));
        ASSERT_EQ(0, DataWriterMatchReader(batched, &bestEffort.guid, bestEffort.rd));
        ASSERT_EQ(0, DataWriterMatchReader(frag, &reliable.guid, reliable.rd));
        ASSERT_EQ(0, DataWriterMatchReader(fragBytes, &reliable.guid, reliable.rd));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(rel, &small.b, &DDS_HANDLE_NIL_NATIVE));
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(batched, &small.b, &DDS_HANDLE_NIL_NATIVE));
            DDS_KeyedString k;
            char key[8];
            snprintf(key, sizeof(key), "k%d", i);
            k.key = key;
            k.value = (DDS_Char*)"v";
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(frag, &k, &DDS_HANDLE_NIL_NATIVE));
            if (i % 3 == 0) {
                EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(fragBytes, &big.b, &DDS_HANDLE_NIL_NATIVE));
            }
        }
        // Disposed instances give the purge event work.
        for (int i = 0; i < 3; ++i) {
            DDS_KeyedString k;
            char key[8];
            snprintf(key, sizeof(key), "k%d", i);
            k.key = key;
            k.value = (DDS_Char*)"v";
            DataWriterDispose(frag, &k, &DDS_HANDLE_NIL_NATIVE);
        }
        // Let the 1 ms timers fire a few times before and while the writers go.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, rel));
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, batched));
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, frag));
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, fragBytes));
        // Every other round the publisher goes at once: its writers' records
        // are freed here while their deletion events may be due.
        if (round % 2 == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(11 + round % 3));
        }
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
    }
}

TEST_F(DeletionFixture, TwentyRoundsOfWritersDeletedWhileTheirTimersFire)
{
    runRounds(this, 20);
}

// Two application threads, each with its own publishers, delete writers of
// the same participant side by side.
TEST_F(DeletionFixture, TwoThreadsDeleteWritersSideBySide)
{
    std::thread other([this] { runRounds(this, 10); });
    runRounds(this, 10);
    other.join();
}

TEST_F(DeletionFixture, PublisherWithABatchThreadIsNotDeletedUnderItsCallersHold)
{
    PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, p);
    DataWriterImpl* batched = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.batch.enable = true;
        q.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
    }, p);
    ASSERT_NE(nullptr, batched);
    ASSERT_NE(nullptr, p->batchTimer);
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, batched));
    // As a listener inside a walk that holds the participant's and the
    // publisher's locks: joining the batch thread could never end, so the
    // deletion is refused untouched.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&p->pubRscLock);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeletePublisher(dp, p));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_NE(nullptr, p->batchTimer);
    QNThreadMutexRelease(&p->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
}

// A reader unmatched, then the writer and its publisher deleted, while the
// publisher's send thread still holds jobs for them: no job reads the freed
// endpoint's send records or the freed writer. The caller holds the
// publisher's lock across the writes and the unmatch, as a listener would:
// the send thread waits for it with the jobs queued.
TEST_F(DeletionFixture, ReaderUnmatchedWhileTheSendThreadHoldsItsJobs)
{
    PublisherImpl* p = nullptr;
    DataWriterImpl* w = asyncReliable(p, [](DDS_DataWriterQos& q) {
        // Room for every sample: no record is recycled while the thread still sends it.
        q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
        q.history.depth = 200;
        q.resource_limits.max_samples = 200;
        q.resource_limits.max_samples_per_instance = 200;
    });
    ASSERT_NE(nullptr, w);
    BytesSample small(64);
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(0, DataWriterMatchReader(w, &reliable.guid, reliable.rd));
        QNThreadMutexAcquire(&p->pubRscLock);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &small.b, &DDS_HANDLE_NIL_NATIVE));
        }
        EXPECT_EQ(0, DataWriterDismatchReader(w, &reliable.guid));
        QNThreadMutexRelease(&p->pubRscLock);
        EXPECT_TRUE(omktest::waitUntil([&] { return p->asyncSendThread[0]->waiting() == 0; }));
    }
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, w));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
}

// An acknowledged KEEP_ALL record is not recycled while the send thread still
// holds a job that sends it. The caller holds the publisher's lock, as a
// listener would, so the thread cannot complete its jobs; an ACKNACK then
// acknowledges every sample. Writes that need a record wait and time out
// instead, and only the first samples' datagrams ever leave: a recycled
// record would have sent the bigger samples' bytes from the queued jobs.
TEST_F(DeletionFixture, AcknowledgedKeepAllRecordsWaitForTheirQueuedSends)
{
    PublisherImpl* p = nullptr;
    DataWriterImpl* w = asyncReliable(p, [](DDS_DataWriterQos& q) {
        q.reliability.max_blocking_time = DDS_Duration_t{0, 20000000};
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        q.resource_limits.max_samples = 4;
        q.resource_limits.max_samples_per_instance = 4;
    });
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(0, DataWriterMatchReader(w, &reliable.guid, reliable.rd));
    BytesSample small(64), big(4000);
    QNThreadMutexAcquire(&p->pubRscLock);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &small.b, &DDS_HANDLE_NIL_NATIVE));
    }
    AckNack a = dwtest::AckNackBelow(reliable, w, 5, 1);
    DataWriterInfoAckNack(w, &reliable.guid.m_prefix, nullptr, &a);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(DDS_RETCODE_TIMEOUT, DataWriterWrite(w, &big.b, &DDS_HANDLE_NIL_NATIVE));
    }
    QNThreadMutexRelease(&p->pubRscLock);
    EXPECT_TRUE(omktest::waitUntil([&] { return p->asyncSendThread[0]->waiting() == 0; }));
    int dataGrams = 0;
    for (std::vector<QN_UINT8> b = rx.next(200); !b.empty(); b = rx.next(200)) {
        EXPECT_LT(b.size(), 1000u);
        dataGrams += b.size() > 100 ? 1 : 0;
    }
    EXPECT_EQ(4, dataGrams);
    // Completed, the records are free again.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &big.b, &DDS_HANDLE_NIL_NATIVE));
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(p, w));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, p));
}

}  // namespace
