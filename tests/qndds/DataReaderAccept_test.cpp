// What a reader keeps: acceptance results and counters, the instance state
// machine, exclusive ownership, and the timed purges and deadlines.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "DataReaderImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TestTimeouts.h"
#include "TopicImpl.h"

namespace {

struct AcceptFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* topic = nullptr;
    DataReaderImpl* r = nullptr;
    std::vector<WriterSampleList*> writers;

    void SetUp() override
    {
        f = omktest::StartQuietFactory("accept");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 63, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        topic = DomainParticipantCreateTopic(dp, "Keyed", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_TRUE(sub && topic);
    }
    void TearDown() override
    {
        if (r != nullptr) {
            QNThreadMutexAcquire(&dp->m_dpRscLock);
            QNThreadMutexAcquire(&sub->m_subRscLock);
            for (WriterSampleList* w : writers) {
                WriterSampleListDelete(r, w);
            }
            EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDelete(r));
            QNThreadMutexRelease(&sub->m_subRscLock);
            QNThreadMutexRelease(&dp->m_dpRscLock);
        }
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    void make(void (*tune)(DDS_DataReaderQos*))
    {
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        tune(&q);
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        r = DataReaderImplNew(sub, &topic->m_description, &q, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        DDS_DataReaderQosDestroy(&q);
        ASSERT_NE(nullptr, r);
    }
    WriterSampleList* writer(QN_UINT8 id, QN_UINT32 strength)
    {
        GUID_t g;
        memset(&g, 0, sizeof(g));
        g.m_entityId.entityKind = 2;
        g.m_entityId.entityKey[2] = id;
        WriterSampleList* w = WriterSampleListNew(r, &g);
        w->m_strength = strength;
        writers.push_back(w);
        return w;
    }
    // One delivered sample: acceptance, then storing as the window would.
    QN_INT32 deliver(WriterSampleList* w, QN_UINT8 key, STATUSINFO st, QN_INT32 srcSec, QN_INT32* stored = nullptr)
    {
        DataSampleNode* n = DataSampleNodeMgrLoanSample(r, 1);
        if (n == nullptr) {
            return -100;
        }
        n->m_ownerWriter = w;
        n->m_statusInfo = st;
        n->m_info.instance_handle = DDS_HANDLE_NIL_NATIVE;
        n->m_info.instance_handle.valid = 1;
        n->m_info.instance_handle.value[0] = key;
        n->m_info.source_timestamp.sec = srcSec;
        n->m_info.write_sequence_number.low = ++seq;
        QNDDSTypePlugin* tp = r->m_relatedTypePlugin;
        if (st == STATUSINFO_DATA && n->m_payloadData == nullptr) {
            n->m_payloadData = tp->m_createSampleFunc(r->m_memPool, 1, tp->m_typeSupport);
        } else if (st != STATUSINFO_DATA && n->m_payloadData != nullptr) {
            tp->m_destroySampleFunc(r->m_memPool, n->m_payloadData, tp->m_typeSupport);
            n->m_payloadData = nullptr;
        }
        n->m_storeRst = DataReaderImplVerifyStoreSampleCondition(r, n);
        const QN_INT32 acc = n->m_storeRst;
        QN_INT32 s = acc < 0 ? acc : DataReaderImplStoreDataSample(r, &w->m_writerId, n);
        if (stored != nullptr) {
            *stored = s;
        }
        if (acc < 0 || s != 0 || n->m_payloadData == nullptr) {
            n->m_ownerInstance = acc < 0 ? nullptr : n->m_ownerInstance;
            DataSampleNodeMgrReturnSample(r, n);
        }
        return acc;
    }
    SubscriptionInstance* instance(QN_UINT8 key)
    {
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        h.valid = 1;
        h.value[0] = key;
        InstanceMap::iterator it = r->m_recvQueue.m_instances->find(h);
        return it == r->m_recvQueue.m_instances->end() ? nullptr : it->second;
    }
    QN_UINT32 seq = 0;
};

TEST_F(AcceptFixture, DestinationOrderAndTheFirstSampleOfAnInstance)
{
    make([](DDS_DataReaderQos* q) {
        q->destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
        q->time_based_filter.minimum_separation.sec = 100;
        q->time_based_filter.minimum_separation.nanosec = 0;
    });
    WriterSampleList* w = writer(1, 0);
    struct Step {
        QN_UINT8 key;
        QN_INT32 srcSec;
        QN_INT32 result;
    } steps[] = {
        {1, 10, 0}, // first of its instance: no filter applies
        {1, 10, 5}, // equal time passes the order check, the time filter drops it
        {1, 9, 2},  // earlier: dropped by destination order
        {2, 1, 0},  // another new instance
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, deliver(w, s.key, STATUSINFO_DATA, s.srcSec));
    }
    EXPECT_EQ(1u, r->m_msgInfo.recvCount[26]);
    EXPECT_EQ(1u, r->m_msgInfo.recvCount[25]);
    EXPECT_EQ(1u, w->m_recvCount[26]);
}

TEST_F(AcceptFixture, KeepLastDepthOneWithLoanedSampleRejects)
{
    struct Case {
        DDS_ReliabilityQosPolicyKind kind;
        QN_UINT32 lost;
    } cases[] = {{DDS_BEST_EFFORT_RELIABILITY_QOS, 1}, {DDS_RELIABLE_RELIABILITY_QOS, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        static DDS_ReliabilityQosPolicyKind kind;
        kind = c.kind;
        make([](DDS_DataReaderQos* q) {
            q->history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            q->history.depth = 1;
            q->reliability.kind = kind;
        });
        WriterSampleList* w = writer(1, 0);
        EXPECT_EQ(0, deliver(w, 1, STATUSINFO_DATA, 1));
        EXPECT_EQ(0, deliver(w, 1, STATUSINFO_DATA, 2)); // replaces the first
        EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
        r->m_recvQueue.m_storedSampleList.m_samples->m_loaned = 1;
        EXPECT_EQ(-1, deliver(w, 1, STATUSINFO_DATA, 3));
        EXPECT_EQ(3, r->m_sampleRejectedStatus.last_reason);
        EXPECT_EQ(c.lost, r->m_sampleLostStatus.total_count);
        EXPECT_TRUE(r->m_rejectedByInstance);
        r->m_recvQueue.m_storedSampleList.m_samples->m_loaned = 0;
        TearDown();
        r = nullptr;
        writers.clear();
        SetUp();
    }
}

TEST_F(AcceptFixture, InstanceLimitWithNothingToReclaimRejectsAndLoses)
{
    make([](DDS_DataReaderQos* q) { q->resource_limits.max_instances = 1; });
    WriterSampleList* w = writer(1, 0);
    EXPECT_EQ(0, deliver(w, 1, STATUSINFO_DATA, 1));
    EXPECT_EQ(3, deliver(w, 2, STATUSINFO_DATA, 1));
    EXPECT_EQ(1, r->m_sampleRejectedStatus.last_reason);
    EXPECT_EQ(2, r->m_sampleRejectedStatus.last_instance_handle.value[0]);
    EXPECT_EQ(1u, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(seq, r->m_sampleLostStatus.start_seq.low);
    EXPECT_EQ(seq, r->m_sampleLostStatus.end_seq.low);
}

TEST_F(AcceptFixture, ExclusiveOwnershipKeepsTheStrongestUntilItUnregisters)
{
    make([](DDS_DataReaderQos* q) { q->ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS; });
    WriterSampleList* weak = writer(1, 5);
    WriterSampleList* strong = writer(2, 7);
    WriterSampleList* zero = writer(3, 0);
    EXPECT_EQ(0, deliver(zero, 9, STATUSINFO_DATA, 1)); // an instance without owner hears anyone
    EXPECT_EQ(0, deliver(weak, 1, STATUSINFO_DATA, 1));
    EXPECT_EQ(0, deliver(strong, 1, STATUSINFO_DATA, 1));
    EXPECT_EQ(3, deliver(weak, 1, STATUSINFO_DATA, 1));
    EXPECT_EQ(3, deliver(weak, 1, STATUSINFO_DISPOSED, 1));
    EXPECT_GE(r->m_msgInfo.recvCount[28], 2u);
    EXPECT_EQ(0, deliver(strong, 1, STATUSINFO_UNREGESTERED, 1));
    EXPECT_EQ(0, deliver(weak, 1, STATUSINFO_DATA, 1));
    EXPECT_EQ(DDS_ALIVE_INSTANCE_STATE, instance(1)->m_instanceState);
}

TEST_F(AcceptFixture, InstanceStatesFollowDisposeUnregisterAndRebirth)
{
    make([](DDS_DataReaderQos*) {});
    WriterSampleList* a = writer(1, 0);
    WriterSampleList* b = writer(2, 0);
    QN_INT32 st = 0;
    // A dispose of an unseen key: a disposed instance without data.
    EXPECT_EQ(0, deliver(a, 5, STATUSINFO_DISPOSED, 1, &st));
    EXPECT_EQ(0, st);
    ASSERT_NE(nullptr, instance(5));
    EXPECT_EQ(DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE, instance(5)->m_instanceState);
    EXPECT_EQ(0u, instance(5)->m_samples.m_curSamplesNum);
    EXPECT_EQ(instance(5)->m_notAliveNode, r->m_recvQueue.m_storedSampleList.m_taills);
    EXPECT_EQ(0, deliver(a, 5, STATUSINFO_DISPOSED, 2, &st));
    EXPECT_EQ(1, st); // already disposed: nothing to report
    // Data brings it back with the generation counted.
    EXPECT_EQ(0, deliver(a, 5, STATUSINFO_DATA, 3));
    EXPECT_EQ(DDS_ALIVE_INSTANCE_STATE, instance(5)->m_instanceState);
    EXPECT_EQ(1u, instance(5)->m_disposedGenCount);
    EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_taills->m_info.disposed_generation_count);
    // Two writers: the first unregister changes nothing, the second ends it.
    EXPECT_EQ(0, deliver(b, 5, STATUSINFO_DATA, 4));
    EXPECT_EQ(0, deliver(a, 5, STATUSINFO_UNREGESTERED, 5, &st));
    EXPECT_EQ(1, st);
    EXPECT_EQ(0, deliver(b, 5, STATUSINFO_UNREGESTERED, 6, &st));
    EXPECT_EQ(0, st);
    EXPECT_EQ(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, instance(5)->m_instanceState);
}

// Runs one of the reader's timer callbacks as the timer thread would.
struct TimerRun {
    QNTimerUserEvent ev;
    explicit TimerRun(void* param, QN_UINT64 period = 1000)
    {
        memset(&ev, 0, sizeof(ev));
        ev.param = param;
        ev.duration = period;
    }
    int operator()(int (*cb)(QNTIMER_TRIG_TYPE, QNTimerUserEvent*)) { return cb(NORMAL, &ev); }
};

// Milliseconds on the monotonic clock since t.
QN_UINT64 msSince(std::chrono::steady_clock::time_point t)
{
    return (QN_UINT64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

DDS_Time_t secondsAgo(int s)
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    now.sec -= s;
    return now;
}

TEST_F(AcceptFixture, LifeCyclePurgesNotAliveInstancesOnceTheirDelayHasPassed)
{
    struct Case {
        STATUSINFO end;     // how the instance stops being alive
        int agoSec;         // when it did
        bool notAliveRead;  // its not-alive sample was read
        bool purgeNotRead;  // purge_instance_with_not_read_samples
        bool loaned;        // a sample of it is out on loan
        bool purged;
    } cases[] = {
        {STATUSINFO_UNREGESTERED, 20, false, false, false, false}, // unread notification kept
        {STATUSINFO_UNREGESTERED, 20, true, false, false, true},
        {STATUSINFO_UNREGESTERED, 20, true, true, false, true},
        {STATUSINFO_UNREGESTERED, 20, false, true, false, true},   // the flag lets unread ones go too
        {STATUSINFO_UNREGESTERED, 5, true, false, false, false},   // delay not over
        {STATUSINFO_UNREGESTERED, 20, true, false, true, false},   // loaned
        {STATUSINFO_DISPOSED, 20, true, false, false, false},      // its delay is infinite here
        {STATUSINFO_DATA, 20, true, true, false, false},           // alive: never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << c.end << " ago " << c.agoSec << " read " << c.notAliveRead
                                          << " flag " << c.purgeNotRead << " loaned " << c.loaned);
        static bool flag;
        flag = c.purgeNotRead;
        make([](DDS_DataReaderQos* q) {
            // Long periods: the reader's own timer events never fire during the test.
            q->reader_data_lifecycle.autopurge_nowriter_samples_delay.sec = 10;
            q->reader_data_lifecycle.autopurge_nowriter_samples_delay.nanosec = 0;
            q->reader_data_lifecycle.purge_instance_with_not_read_samples = flag;
        });
        WriterSampleList* w = writer(1, 0);
        ASSERT_EQ(0, deliver(w, 4, STATUSINFO_DATA, 1));
        ASSERT_EQ(0, deliver(w, 7, STATUSINFO_DATA, 1)); // stays alive throughout
        if (c.end != STATUSINFO_DATA) {
            ASSERT_EQ(0, deliver(w, 4, c.end, 2));
        }
        SubscriptionInstance* inst = instance(4);
        ASSERT_NE(nullptr, inst);
        inst->m_notAliveNoWriterTime = inst->m_disposeTime = secondsAgo(c.agoSec);
        inst->m_notAliveNode->m_info.sample_state = c.notAliveRead ? DDS_READ_SAMPLE_STATE : DDS_NOT_READ_SAMPLE_STATE;
        inst->m_loanedSampleNum = c.loaned ? 1 : 0;
        const QN_UINT32 available = r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum;

        TimerRun run(r, 5);
        EXPECT_EQ(0, run(DataReaderImplReaderLifeCycleEventCheck));
        EXPECT_EQ(10000u, run.ev.duration); // the period is set again from the QoS
        EXPECT_EQ(c.purged, instance(4) == nullptr);
        EXPECT_NE(nullptr, instance(7));
        if (c.purged) {
            EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum); // key 7's sample
            EXPECT_EQ(available + 1, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum);
        } else if (inst != nullptr) {
            inst->m_loanedSampleNum = 0;
        }
        TearDown();
        r = nullptr;
        writers.clear();
        SetUp();
    }
}

TEST_F(AcceptFixture, LifeSpanRemovesExpiredSamplesButNotLoanedOnesAndRearms)
{
    make([](DDS_DataReaderQos*) {});
    WriterSampleList* w = writer(1, 0);
    w->m_lifeSpan.sec = 100;
    w->m_lifeSpan.nanosec = 0;
    r->m_needLifeSpan = 1; // as matching a writer with a lifespan sets it
    const auto delivering = std::chrono::steady_clock::now();
    for (QN_UINT8 key = 1; key <= 3; ++key) {
        ASSERT_EQ(0, deliver(w, key, STATUSINFO_DATA, 1));
    }
    DataSampleNode* first = r->m_recvQueue.m_storedSampleList.m_samples;
    DataSampleNode* second = first->m_nextStoredSample;
    DataSampleNode* third = second->m_nextStoredSample;
    first->m_expireTime = secondsAgo(1);
    second->m_expireTime = secondsAgo(1);
    second->m_loaned = 1;
    const DDS_Time_t late = third->m_expireTime;

    TimerRun run(r, (QN_UINT64)-1);
    EXPECT_EQ(0, run(DataReaderImplLifeSpanEventCheck));
    EXPECT_EQ(2u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    EXPECT_EQ(second, r->m_recvQueue.m_storedSampleList.m_samples);
    EXPECT_EQ(0, DurationCompare(&late, &r->m_nextExpireTime));
    // Set again for the last one's expiry: 100 s after its delivery, less
    // what has passed since (and a millisecond's rounding).
    const QN_UINT64 lifespanMs = 100000;
    EXPECT_GE(run.ev.duration + msSince(delivering) + 1, lifespanMs);
    EXPECT_LE(run.ev.duration, lifespanMs);

    // The loan returned, the next run takes it; then the last one expires too.
    second->m_loaned = 0;
    third->m_expireTime = secondsAgo(0);
    EXPECT_EQ(0, run(DataReaderImplLifeSpanEventCheck));
    EXPECT_EQ(0u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    EXPECT_EQ(0, DurationCompare(&INFINITE_DURATION, &r->m_nextExpireTime));
    EXPECT_EQ((QN_UINT64)-1, run.ev.duration);
}

TEST_F(AcceptFixture, DeadlineMissesCountWhileAliveAndHandOverExclusiveOwnership)
{
    make([](DDS_DataReaderQos* q) {
        q->deadline.period.sec = 10;
        q->deadline.period.nanosec = 0;
        q->ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    });
    WriterSampleList* weak = writer(1, 3);
    WriterSampleList* strong = writer(2, 9);
    ASSERT_EQ(0, deliver(weak, 5, STATUSINFO_DATA, 1));
    ASSERT_EQ(0, deliver(strong, 5, STATUSINFO_DATA, 2)); // takes the instance over
    ASSERT_NE(0, deliver(weak, 5, STATUSINFO_DATA, 3));
    SubscriptionInstance* inst = instance(5);
    ASSERT_NE(nullptr, inst);
    ASSERT_EQ(2u, inst->m_relatedWriters->size());
    TimerRun run(inst, 10000);

    // A sample 4 s ago: no miss, the next run comes after the rest of the
    // period (less what has passed since, and a millisecond's rounding).
    const auto stamped = std::chrono::steady_clock::now();
    inst->m_lastSampleTime = secondsAgo(4);
    EXPECT_EQ(0, run(DataReaderImplInstanceDeadlineCheckEvent));
    EXPECT_EQ(0, r->m_deadlineMissedStatus.total_count);
    const QN_UINT64 restMs = 6000;
    EXPECT_GE(run.ev.duration + msSince(stamped) + 1, restMs);
    EXPECT_LE(run.ev.duration, restMs);

    // Silent for longer than the period: one miss per run, the strongest writer loses the instance.
    inst->m_lastSampleTime = secondsAgo(20);
    EXPECT_EQ(0, run(DataReaderImplInstanceDeadlineCheckEvent));
    EXPECT_EQ(10000u, run.ev.duration);
    EXPECT_EQ(1, r->m_deadlineMissedStatus.total_count);
    EXPECT_EQ(1, r->m_deadlineMissedStatus.total_count_change);
    EXPECT_EQ(5, r->m_deadlineMissedStatus.last_instance_handle.value[0]);
    ASSERT_EQ(1u, inst->m_relatedWriters->size());
    EXPECT_EQ(0, GUIDCompare(&weak->m_writerId, &inst->m_relatedWriters->begin()->m_writerId));
    EXPECT_EQ(0, deliver(weak, 5, STATUSINFO_DATA, 4)); // the next strongest is heard now
    inst->m_lastSampleTime = secondsAgo(20);
    EXPECT_EQ(0, run(DataReaderImplInstanceDeadlineCheckEvent));
    EXPECT_EQ(2, r->m_deadlineMissedStatus.total_count);

    // A disposed instance misses nothing.
    ASSERT_EQ(0, deliver(weak, 5, STATUSINFO_DISPOSED, 5));
    inst->m_lastSampleTime = secondsAgo(20);
    EXPECT_EQ(0, run(DataReaderImplInstanceDeadlineCheckEvent));
    EXPECT_EQ(2, r->m_deadlineMissedStatus.total_count);
}

TEST_F(AcceptFixture, TimerCallbacksDoNothingForEventsBeingRemoved)
{
    make([](DDS_DataReaderQos*) {});
    WriterSampleList* w = writer(1, 0);
    w->m_lifeSpan.sec = 100;
    r->m_needLifeSpan = 1;
    ASSERT_EQ(0, deliver(w, 1, STATUSINFO_DATA, 1));
    r->m_recvQueue.m_storedSampleList.m_samples->m_expireTime = secondsAgo(1);
    TimerRun run(r, 7);
    run.ev.delFlag = true;
    EXPECT_EQ(0, run(DataReaderImplLifeSpanEventCheck));
    EXPECT_EQ(0, run(DataReaderImplReaderLifeCycleEventCheck));
    EXPECT_EQ(0, DataReaderImplLifeSpanEventCheck(DELETING, &run.ev));
    EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    EXPECT_EQ(7u, run.ev.duration);
}

TEST_F(AcceptFixture, ShortLifespanExpiresOnTheParticipantTimer)
{
    make([](DDS_DataReaderQos*) {});
    WriterSampleList* w = writer(1, 0);
    w->m_lifeSpan = DurationFromMillis(100);
    r->m_needLifeSpan = 1;
    const auto start = std::chrono::steady_clock::now();
    QNThreadMutexAcquire(&sub->m_subRscLock); // the timer thread takes it too
    ASSERT_EQ(0, deliver(w, 1, STATUSINFO_DATA, 1));
    QNThreadMutexRelease(&sub->m_subRscLock);
    QN_UINT32 left = 1;
    while (left != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QNThreadMutexAcquire(&sub->m_subRscLock);
        left = r->m_recvQueue.m_storedSampleList.m_curSamplesNum;
        QNThreadMutexRelease(&sub->m_subRscLock);
    }
    EXPECT_EQ(0u, left);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
}

// The participant's timer thread checks the deadline while the instance is
// written every 50 ms: no miss. The period is longer than a busy machine may
// put off the writing thread. Once writing stops it misses once a period,
// never sooner, and each at once when its period is out.
TEST_F(AcceptFixture, LiveDeadlineHoldsWhileWrittenThenMissesOncePerPeriod)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const milliseconds period = 2 * omktest::kPromptLimit, pace(50);
    const int writes = 20, misses = 3;
    bool paced = false;
    for (int attempt = 0; attempt < 5 && !paced; ++attempt) {
        if (attempt != 0) {
            TearDown();
            r = nullptr;
            writers.clear();
            SetUp();
        }
        make([](DDS_DataReaderQos* q) {
            q->deadline.period = DurationFromMillis(QN_UINT32(2 * omktest::kPromptLimit.count()));
        });
        WriterSampleList* w = writer(1, 0);
        // As the receive path stores, under the locks the timer callback takes.
        auto write = [&](QN_INT32 src) {
            QNThreadMutexAcquire(&dp->m_dpRscLock);
            QNThreadMutexAcquire(&sub->m_subRscLock);
            const QN_INT32 got = deliver(w, 1, STATUSINFO_DATA, src);
            QNThreadMutexRelease(&sub->m_subRscLock);
            QNThreadMutexRelease(&dp->m_dpRscLock);
            return got;
        };
        auto missed = [&] {
            QNThreadMutexAcquire(&sub->m_subRscLock);
            const DDS_Long n = r->m_deadlineMissedStatus.total_count;
            QNThreadMutexRelease(&sub->m_subRscLock);
            return n;
        };
        Clock::duration widest(0);
        Clock::time_point prevStart = Clock::now(), lastStart = prevStart, lastEnd = prevStart;
        Clock::time_point next = prevStart;
        for (int i = 0; i < writes; ++i) {
            if (i != 0) {
                next += pace;
                std::this_thread::sleep_until(next); // the writer's pace, not a synchronisation
            }
            lastStart = Clock::now();
            ASSERT_EQ(0, write(i + 1));
            lastEnd = Clock::now();
            if (i != 0) {
                widest = std::max(widest, lastEnd - prevStart);
            }
            prevStart = lastStart;
        }
        const DDS_Long whileWritten = missed();
        if (widest >= period - milliseconds(5)) {
            continue; // the machine stalled the writer itself: not a run of this case
        }
        paced = true;
        EXPECT_EQ(0, whileWritten);

        // Silent now: watch the count grow, noting when each miss is first seen.
        std::vector<Clock::time_point> seen;
        const Clock::time_point limit = lastEnd + misses * (period + omktest::kPromptLimit) + omktest::kStallLimit;
        DDS_Long n = whileWritten;
        while ((int)seen.size() < misses && Clock::now() < limit) {
            std::this_thread::sleep_for(milliseconds(2));
            const DDS_Long now = missed();
            const Clock::time_point at = Clock::now();
            for (; n < now; ++n) {
                seen.push_back(at);
            }
        }
        ASSERT_GE((int)seen.size(), misses) << "misses seen after the last write";
        for (int k = 1; k <= misses; ++k) {
            // Never more than one per period (timer rounding allowed for),
            // and each at once when its period is out (a timer set again
            // from the one before: a late one puts off the next).
            EXPECT_GE(seen[k - 1] - lastStart, k * (period - milliseconds(2))) << "miss " << k;
            EXPECT_LE(seen[k - 1] - lastEnd, k * (period + omktest::kPromptLimit)) << "miss " << k;
        }
        EXPECT_EQ(1, r->m_deadlineMissedStatus.last_instance_handle.value[0]);
    }
    EXPECT_TRUE(paced) << "the writer was never within a period of its 50 ms pace";
}

} // namespace
