// A writer's statuses and time-based policies through real writers: listener
// delivery and bubbling, getters, offered deadline, liveliness lease,
// acknowledgement waits, flush, coherent sets, resume and the matched and
// send-status queries.
#include "DataWriterTestSupport.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "QNLog.h"
#include "TestTimeouts.h"

namespace {

using dwtest::MakeReader;
using dwtest::Reader;
using dwtest::UdpReceiver;

// Written by the listener callbacks and read by the test bodies. The callbacks are lambdas without
// captures, so they can reach only globals. The counters are atomic because deadline and
// liveliness callbacks can come from the timer thread while the test thread polls.
struct Counts {
    std::atomic<int> deadline{0}, lost{0}, matched{0}, pubMatched{0}, dpMatched{0};
    std::atomic<int> lastMatchedChange{0};
};
Counts g;

// Wires three writer callbacks to the global counters. A callback fires only for statuses in the
// mask given along with the listener, so each test picks its statuses there.
DataWriterListenerImpl CountingListener()
{
    DataWriterListenerImpl l;
    // Leaves the callbacks that are not assigned below null instead of indeterminate.
    memset(static_cast<void*>(&l), 0, sizeof(l));
    l.on_offered_deadline_missed = [](DataWriterImpl*, DDS_OfferedDeadlineMissedStatus*) { g.deadline++; };
    l.on_liveliness_lost = [](DataWriterImpl*, DDS_LivelinessLostStatus*) { g.lost++; };
    l.on_publication_matched = [](DataWriterImpl*, DDS_PublicationMatchedStatus* s) {
        g.matched++;
        g.lastMatchedChange = s->current_count_change;
    };
    return l;
}

// Polls until the condition holds or the stall limit passed.
template <class F>
bool WaitFor(F cond)
{
    // A steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + omktest::kStallLimit;
    // The condition is tested before the clock, so it is evaluated at least once and one that
    // already holds returns without a pause.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Splits milliseconds into whole seconds and nanoseconds: 1500 gives {1, 500000000} and 20 gives
// {0, 20000000}. The remainder is at most 999, so the product stays within 32 bits.
DDS_Duration_t Ms(QN_UINT32 ms)
{
    return DDS_Duration_t{(DDS_Long)(ms / 1000), (DDS_ULong)(ms % 1000) * 1000000u};
}

struct StatusFixture : dwtest::Fixture {
    void SetUp() override
    {
        // Must be set before the base SetUp, which creates the participant on this domain.
        domain = 73;
        Fixture::SetUp();
        // The counters are global and would otherwise carry over from the test that ran before in
        // the same process.
        g.deadline = g.lost = g.matched = g.pubMatched = g.dpMatched = 0;
    }
    void TearDown() override
    {
        // The participant and publisher listeners go first, so no status raised while the base
        // class deletes the entities can bubble up to them.
        DomainParticipantSetListener(dp, nullptr, 0);
        PublisherSetListener(pub, nullptr, 0);
        Fixture::TearDown();
    }
};

// A fixed three-byte payload for tests that do not care about the content. It is separate from
// dwtest::BytesSample, which takes a size and is not among the names imported above.
struct BytesSample {
    DDS_Bytes b;
    BytesSample()
    {
        const QN_UINT8 v[3] = {1, 2, 3};
        DDS_OctetSeq_from_array(&b.value, v, 3);
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

// Each row sets the masks and listeners, matches one reader and checks who was told. The writer's
// mask decides first: if it holds the status, the search ends at the writer, with or without a
// listener there. Otherwise the publisher's mask is asked, and if that does not hold it either,
// the status waits for a getter.
TEST_F(StatusFixture, MatchedStatusGoesToTheListenerInChargeOrUpTheChain)
{
    struct Case {
        bool writerMask, writerListener, pubMask;
        int writerCalls, pubCalls;
        // True when nobody took delivery, so that the status bit and the change counts are still
        // there for the getter.
        bool bitLeft;
    } cases[] = {
        {true, true, true, 1, 0, false},
        {true, false, true, 0, 0, true},  // taken without a listener: neither delivered nor bubbled
        {false, true, true, 0, 1, false},
        {false, false, false, 0, 0, true},
    };
    // Both listeners live outside the loop and so outlast every writer that is given a pointer to
    // them.
    DataWriterListenerImpl wl = CountingListener();
    PublisherListenerImpl pl;
    memset(static_cast<void*>(&pl), 0, sizeof(pl));
    pl.m_datawriterlistener.on_publication_matched = [](DataWriterImpl*, DDS_PublicationMatchedStatus*) {
        g.pubMatched++;
    };
    int i = 0;
    for (const Case& c : cases) {
        DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        });
        ASSERT_NE(nullptr, dw);
        // Cleared in every round, as the expected calls are per row and not a running total.
        g.matched = g.pubMatched = 0;
        // Listeners and masks have to be in place before the match, since the match itself raises
        // the status.
        DataWriterSetListener(dw, c.writerListener ? &wl : nullptr, c.writerMask ? DDS_PUBLICATION_MATCHED_STATUS : 0);
        PublisherSetListener(pub, &pl, c.pubMask ? DDS_PUBLICATION_MATCHED_STATUS : 0);
        Reader r;
        // The host id moves on with the row, 0x100 to 0x103, so no two rounds use the same reader
        // GUID.
        MakeReader(r, 0x100 + i, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
        ASSERT_EQ(0, DataWriterMatchReader(dw, &r.guid, r.rd)) << i;
        // Read without any wait: the callbacks have to run inside the match call, on this thread.
        EXPECT_EQ(c.writerCalls, g.matched.load()) << i;
        EXPECT_EQ(c.pubCalls, g.pubMatched.load()) << i;
        EXPECT_EQ(c.bitLeft, (DataWriterGetStatusChanges(dw) & DDS_PUBLICATION_MATCHED_STATUS) != 0) << i;
        DDS_PublicationMatchedStatus st;
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetPublicationMatchedStatus(dw, &st));
        // The counts themselves do not depend on delivery. Only the change fields and the status
        // bit differ between the rows.
        EXPECT_EQ(1, st.total_count) << i;
        EXPECT_EQ(1, st.current_count) << i;
        // A delivered status had its changes zeroed; an undelivered one shows them once.
        EXPECT_EQ(c.bitLeft ? 1 : 0, st.current_count_change) << i;
        EXPECT_EQ(c.bitLeft ? 1 : 0, st.total_count_change) << i;
        // The getter above took the status, so the bit is clear in every row, including those
        // where it was left over.
        EXPECT_EQ(0, DataWriterGetStatusChanges(dw) & DDS_PUBLICATION_MATCHED_STATUS) << i;
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetPublicationMatchedStatus(dw, &st));
        // A second read finds no change since the first, though the counts stay at 1.
        EXPECT_EQ(0, st.current_count_change) << i;

        EXPECT_EQ(0, DataWriterDismatchReader(dw, &r.guid));
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetPublicationMatchedStatus(dw, &st));
        // A lost match lowers the current count from 1 to 0 but not the total, which counts
        // matches ever made.
        EXPECT_EQ(0, st.current_count) << i;
        EXPECT_EQ(1, st.total_count) << i;
        DataWriterSetListener(dw, nullptr, 0);
        ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
        i++;
    }
    // The null writer is refused before the status pointer matters, as that is null too.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterGetPublicationMatchedStatus(nullptr, nullptr));
    // The result is a bit mask and has no room for an error code, so a null writer reads as no
    // changes.
    EXPECT_EQ(0, DataWriterGetStatusChanges(nullptr));
}

// Raises two enabled statuses and takes them back one at a time. The condition's trigger value has
// to stay true until the last enabled bit is cleared, and the getters are what clears the bits.
TEST_F(StatusFixture, StatusConditionFollowsTheStatusBits)
{
    DataWriterImpl* dw = make(bytesTopic);
    ASSERT_NE(nullptr, dw);
    StatusConditionImpl* c = EntityGetStatusCondition(DataWriterAsEntity(dw));
    // Only statuses enabled here count towards the trigger value, so both have to be named before
    // they are raised.
    StatusConditionSetEnabledStatuses(c, DDS_PUBLICATION_MATCHED_STATUS | DDS_LIVELINESS_LOST_STATUS);
    Reader r;
    MakeReader(r, 0x200, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &r.guid, r.rd));
    EXPECT_TRUE(StatusConditionGetTriggerVal(c));
    // Raises the status by hand, with the writer's lock held, instead of waiting for a lease to
    // lapse. The writer has no listener, so the status stays pending, and the 1 passed here comes
    // back as the total count below.
    QNThreadMutexAcquire(dw->pubRscLock);
    DataWriterInfoPlainStatus(dw, DDS_LIVELINESS_LOST_STATUS, 1, nullptr);
    QNThreadMutexRelease(dw->pubRscLock);
    DDS_PublicationMatchedStatus m;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetPublicationMatchedStatus(dw, &m));
    EXPECT_TRUE(StatusConditionGetTriggerVal(c));  // liveliness lost still set
    DDS_LivelinessLostStatus l;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetLivelinessLostStatus(dw, &l));
    EXPECT_EQ(1, l.total_count);
    EXPECT_EQ(1, l.total_count_change);
    EXPECT_FALSE(StatusConditionGetTriggerVal(c));
    DDS_OfferedIncompatibleQosStatus q;
    // The getter fills a sequence inside the status, which therefore needs initializing before the
    // call and finalizing after it.
    DDS_QosPolicyCountSeq_initialize(&q.policies);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetOfferedIncompatibleQosStatus(dw, &q));
    // The policy list has its full eight entries even though no incompatible reader was ever met.
    EXPECT_EQ(8u, DDS_QosPolicyCountSeq_get_length(&q.policies));
    DDS_QosPolicyCountSeq_finalize(&q.policies);
}

// The deadline check run by hand on a writer whose timer would come only in
// an hour, so the instances' ages are set exactly.
TEST_F(StatusFixture, DeadlineCheckReportsDueInstancesAndTimesTheNextRun)
{
    DataWriterListenerImpl wl = CountingListener();
    // This period is what the writer's own timer starts with. The ages lambda later shortens only
    // the value in the QoS, which the check reads, so the timer itself does not speed up.
    DataWriterImpl* dw = make(keyedTopic, [](DDS_DataWriterQos& q) { q.deadline.period = DDS_Duration_t{3600, 0}; });
    ASSERT_NE(nullptr, dw);
    DataWriterSetListener(dw, &wl, DDS_OFFERED_DEADLINE_MISSED_STATUS);
    DDS_KeyedString a{(DDS_Char*)"a", (DDS_Char*)"1"}, b{(DDS_Char*)"b", (DDS_Char*)"2"};
    // The first write of each key creates its instance, which the lookups below rely on.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &a, &DDS_HANDLE_NIL_NATIVE));
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE));
    const DDS_InstanceHandle_t hb = DataWriterLookupInstance(dw, &b);
    // The instance is still written through this pointer after its dispose further down, so a
    // disposed instance has to stay allocated.
    InstanceInfo* ia = dw->instances.find(DataWriterLookupInstance(dw, &a))->second;
    InstanceInfo* ib = dw->instances.find(hb)->second;
    QNTimerUserEvent ev;
    // A stand-alone event with delFlag false. The check takes the writer from param and leaves the
    // time to its next run, in milliseconds, in duration.
    memset(&ev, 0, sizeof(ev));
    ev.param = dw;
    // Ages in tens of seconds: no time that passes between the steps, however
    // busy the machine, makes one due; what did pass is taken off the next run.
    using Clock = std::chrono::steady_clock;
    Clock::time_point set;
    // Sets the last update of both instances as far back as asked, with a period of 50 s. An age
    // of 10 s leaves 40 s to go, and an age of 50 s or more is a miss.
    auto ages = [&](QN_UINT32 ageA, QN_UINT32 ageB) {
        // The ages and the period are shared with the writer's timer, so they change together
        // under the writer's lock.
        QNThreadMutexAcquire(dw->pubRscLock);
        dw->qos.deadline.period = Ms(50000);
        // Taken before the timestamp that the ages are counted from, so the time later reckoned as
        // passed is never too short and the lower bound in nextRunIn holds on a slow machine.
        set = Clock::now();
        DDS_Time_t now;
        QNGetNowTime(&now);
        const DDS_Duration_t da = Ms(ageA), db = Ms(ageB);
        ia->lastDeadlineUpdateTimestamp = DurationSub(&now, &da);
        ib->lastDeadlineUpdateTimestamp = DurationSub(&now, &db);
        QNThreadMutexRelease(dw->pubRscLock);
    };
    // The next run: due in dueMs of the ages set, less what passed since
    // (and a millisecond's rounding).
    auto nextRunIn = [&](QN_UINT32 dueMs) {
        // With 10000 ms due and 3 ms passed, a duration from 9996 to 10000 is accepted.
        const QN_UINT32 passed = QN_UINT32(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - set).count());
        EXPECT_GE(ev.duration + passed + 1, dueMs);
        EXPECT_LE(ev.duration, dueMs);
    };
    // Written 10 and 40 s ago: nothing due, the next run in 10 s.
    ages(10000, 40000);
    // The nearest deadline sets the next run: 50 - 10 leaves 40 s for the first instance, 50 - 40
    // leaves 10 s for the second.
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(NORMAL, &ev));
    EXPECT_EQ(0, g.deadline.load());
    nextRunIn(10000);
    // 10 s later the second misses; its deadline starts again from now.
    ages(20000, 50000);
    // Only the second instance has used up its 50 s. It restarts with a full period, so the first,
    // with 50 - 20 = 30 s to go, comes next.
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(NORMAL, &ev));
    EXPECT_EQ(1, g.deadline.load());
    // The status names the instance that missed, here the second one.
    EXPECT_EQ(0, memcmp(hb.value, dw->offeredDeadlineMissedStatus.last_instance_handle.value, 16));
    EXPECT_EQ(1, dw->offeredDeadlineMissedStatus.total_count);
    // Delivery to the listener zeroes the change, while the total keeps counting.
    EXPECT_EQ(0, dw->offeredDeadlineMissedStatus.total_count_change);
    // 30 s for the first.
    nextRunIn(30000);
    // A deleting call and a removed event report nothing; a disposed instance is not looked at.
    ages(60000, 60000);
    // Both instances are 10 s overdue here, so a count still at 1 shows that the call was ignored
    // and not that nothing was due.
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(DELETING, &ev));
    ev.delFlag = true;
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(NORMAL, &ev));
    EXPECT_EQ(1, g.deadline.load());
    ev.delFlag = false;
    // From here on only the second instance can miss. Both are made overdue again, and the count
    // goes from 1 to 2; it would reach 3 if the disposed one were still checked.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterDispose(dw, &a, &DDS_HANDLE_NIL_NATIVE));
    ages(60000, 60000);
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(NORMAL, &ev));
    EXPECT_EQ(2, g.deadline.load());
    EXPECT_EQ(2, dw->offeredDeadlineMissedStatus.total_count);
    // The listener is a local of this test, while the writer lives on until TearDown.
    DataWriterSetListener(dw, nullptr, 0);
}

// A writer without keys has no instance to age before its first write, so its deadline starts only
// with that write. The real timer is used here, with a short period.
TEST_F(StatusFixture, KeylessWriterMissesOnTheTimerOnlyOnceWritten)
{
    DataWriterListenerImpl wl = CountingListener();
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.deadline.period = Ms(20); });
    ASSERT_NE(nullptr, dw);
    DataWriterSetListener(dw, &wl, DDS_OFFERED_DEADLINE_MISSED_STATUS);
    // Never written: a check by hand reports nothing.
    QNTimerUserEvent ev;
    // This event belongs to the test and not to the timer, so the check can be called directly
    // beside the writer's own timer event.
    memset(&ev, 0, sizeof(ev));
    ev.param = dw;
    ASSERT_EQ(0, DataWriterInfoDeadlineMissed(NORMAL, &ev));
    EXPECT_EQ(0, g.deadline.load());
    // With nothing to measure from, the next run is a whole period away.
    EXPECT_EQ(20u, ev.duration);
    BytesSample s;
    // A single write is enough. No other follows, so every later period is a miss.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    // Once writing stops the timer reports a miss every period.
    EXPECT_TRUE(WaitFor([] { return g.deadline.load() >= 2; }));
    // The timer keeps running until the writer is deleted in TearDown, so the local listener has
    // to be taken off before it goes out of scope.
    DataWriterSetListener(dw, nullptr, 0);
}

// Every row lets a 15 ms lease lapse, checks that further lapses stay silent, then asserts
// liveliness and expects exactly one new report. The rows cover both manual kinds and both ways to
// assert.
TEST_F(StatusFixture, LapsedLeaseIsReportedOnceUntilTheNextAssertion)
{
    struct Case {
        DDS_LivelinessQosPolicyKind kind;
        bool byParticipant;  // asserted through the participant rather than the writer
    } cases[] = {
        {DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, false},
        {DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, false},
        {DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, true},
    };
    DataWriterListenerImpl wl = CountingListener();
    for (const Case& c : cases) {
        // Reset before the writer exists, as its lease starts to run at creation.
        g.lost = 0;
        // Listened to from its creation: the lease may lapse before any later call.
        DDS_DataWriterQos q;
        // Creates the writer directly instead of through make(), which passes no listener.
        DDS_DefaultDataWriterQosInitial(&q);
        q.liveliness.kind = c.kind;
        q.liveliness.lease_duration = Ms(15);
        DataWriterImpl* dw = PublisherCreateDataWriter(pub, bytesTopic, &q, &wl, DDS_LIVELINESS_LOST_STATUS);
        DDS_DataWriterQosDestroy(&q);
        ASSERT_NE(nullptr, dw);
        // The skip counter is read through this event below, so its absence has to end the test
        // here.
        ASSERT_NE(nullptr, dw->livelinessTimerEvent);
        ASSERT_TRUE(WaitFor([] { return g.lost.load() == 1; }));
        // Several more periods pass silently.
        // The timer thread counts skips atomically.
        const QN_UINT32 skipped = __atomic_load_n(&dw->livelinessTimerEvent->totalSkip, __ATOMIC_RELAXED);
        // Three more skips show that the timer really came round three times. Without them a count
        // of 1 could just mean that the test looked too early.
        ASSERT_TRUE(WaitFor([&] {
            return __atomic_load_n(&dw->livelinessTimerEvent->totalSkip, __ATOMIC_RELAXED) >= skipped + 3;
        }));
        EXPECT_EQ(1, g.lost.load());
        // An assertion by either route starts the lease anew. As nothing asserts again, it lapses
        // once more and brings the second report.
        EXPECT_EQ(DDS_RETCODE_OK, c.byParticipant ? DomainParticipantAssertLiveliness(dp) : DataWriterAssertLiveliness(dw));
        EXPECT_TRUE(WaitFor([] { return g.lost.load() == 2; }));
        DataWriterSetListener(dw, nullptr, 0);
        // Removed within the round, so the participant's assertion in the last row does not meet
        // writers of earlier rows.
        ASSERT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    }
    DataWriterImpl* automatic = make(bytesTopic);
    // The call is accepted on a writer left at the default liveliness as well, so callers need not
    // look at the kind first.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterAssertLiveliness(automatic));
    // A null writer gives the plain error code here, unlike the acknowledgement wait and flush,
    // which answer with a bad parameter.
    EXPECT_EQ(DDS_RETCODE_ERROR, DataWriterAssertLiveliness(nullptr));
}

// A manual-by-topic writer keeps its own lease: the participant's assertion leaves it alone.
TEST_F(StatusFixture, ParticipantAssertionLeavesTopicLeasesAlone)
{
    DataWriterImpl* dw = make(bytesTopic, [&](DDS_DataWriterQos& q) {
        q.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
        // Long enough that the lease cannot lapse while the test looks at its timer event.
        q.liveliness.lease_duration = DDS_Duration_t{3600, 0};
    });
    ASSERT_NE(nullptr, dw);
    // Parks the event with a skip count that serves as a marker. An assertion that reaches this
    // writer resets the count to 0, so the marker tells whether one did.
    dw->generalTimer->setSkip(dw->livelinessTimerEvent, 0xFFFFFFFFu);
    // The remaining skips are visible only through the QNTimerEvent view of the same event.
    QNTimerEvent* ev = reinterpret_cast<QNTimerEvent*>(dw->livelinessTimerEvent);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantAssertLiveliness(dp));
    EXPECT_EQ(0xFFFFFFFFu, ev->skipNext);
    // The writer's own assertion does reset the marker, which shows that the check after the
    // participant's call could have failed.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterAssertLiveliness(dw));
    EXPECT_EQ(0u, ev->skipNext);
}

// Goes through the ways a wait can end: refused arguments, nothing to wait for, a timeout, and an
// acknowledgement that arrives during the wait.
TEST_F(StatusFixture, WaitForAcknowledgments)
{
    const DDS_Duration_t zero = {0, 0};
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterWaitForAcknowledgments(nullptr, &zero));
    DataWriterImpl* be = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    });
    ASSERT_NE(nullptr, be);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterWaitForAcknowledgments(be, nullptr));
    BytesSample s;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(be, &s.b, &DDS_HANDLE_NIL_NATIVE));
    const DDS_Duration_t hour = {3600, 0};
    // Best-effort samples are never acknowledged, so the call must return at once. The limit of an
    // hour makes a mistaken wait unmistakable.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(be, &hour));

    DataWriterImpl* rel = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    });
    ASSERT_NE(nullptr, rel);
    Reader r;
    MakeReader(r, 0x300, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    // The reader exists only as discovery data and never answers, so samples written from here on
    // stay unacknowledged until the test acknowledges them.
    ASSERT_EQ(0, DataWriterMatchReader(rel, &r.guid, r.rd));
    // A zero limit still succeeds when nothing is outstanding, because that is checked before time
    // counts.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(rel, &zero));  // nothing written yet
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(rel, &s.b, &DDS_HANDLE_NIL_NATIVE));
    const DDS_Duration_t brief = Ms(20);
    EXPECT_EQ(DDS_RETCODE_TIMEOUT, DataWriterWaitForAcknowledgments(rel, &brief));
    // The flag must be dropped on a timeout too. Left set, it would make the thread below
    // acknowledge before the second wait had begun.
    EXPECT_FALSE(pub->waitingForAck);

    // Another thread acknowledges once the wait has begun (and given up the lock).
    std::thread acker([&] {
        bool seen = false;
        WaitFor([&] {
            // The flag and the sample manager are both used under the writer's lock. The thread
            // gets it during the wait only because the waiting call gives it up.
            QNThreadMutexAcquire(rel->pubRscLock);
            seen = pub->waitingForAck;
            if (seen) {
                QNSequenceNumber sn;
                // Acknowledges the highest sequence number, which is that of the single sample
                // written to this writer.
                rel->sampleManager->getCurMaxSn(sn);
                rel->sampleManager->sampleAcked(sn);
            }
            QNThreadMutexRelease(rel->pubRscLock);
            return seen;
        });
    });
    // An upper bound only. The call is expected to return when the acknowledgement arrives, long
    // before this.
    const DDS_Duration_t limit = {5, 0};
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterWaitForAcknowledgments(rel, &limit));
    // The thread uses locals of this test by reference, so it has to end before they do.
    acker.join();
    EXPECT_FALSE(pub->waitingForAck);
}

// Checks the refusals in turn: no writer, no batching, not enabled. The disabled writer then
// serves to show that the other calls refuse it as well and leave no lock behind.
TEST_F(StatusFixture, FlushNeedsAnEnabledBatchingWriter)
{
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterFlush(nullptr));
    const DDS_Duration_t zero = {0, 0};
    DataWriterImpl* plain = make(bytesTopic);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataWriterFlush(plain));
    DataWriterImpl* batching = make(bytesTopic, [](DDS_DataWriterQos& q) { q.batch.enable = true; });
    ASSERT_NE(nullptr, batching);
    // Flushing with nothing batched is a success and not an error.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterFlush(batching));

    PublisherImpl* manual = nullptr;
    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    // Writers made on this publisher stay disabled until someone enables them, which nobody does
    // here.
    pq.entity_factory.autoenable_created_entities = false;
    // Not deleted in this test: TearDown deletes everything the participant contains, this
    // publisher and its writer included.
    manual = DomainParticipantCreatePublisher(dp, &pq, nullptr, 0);
    DDS_PublisherQosDestroy(&pq);
    ASSERT_NE(nullptr, manual);
    DataWriterImpl* off = make(bytesTopic, nullptr, manual);
    ASSERT_NE(nullptr, off);
    ASSERT_NE(ENABLED, off->entity.m_enabled);
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DataWriterFlush(off));
    DDS_InstanceHandleSeq hs;
    DDS_InstanceHandleSeq_initialize(&hs);
    DDS_PublicationSendStatusSeq ss;
    DDS_PublicationSendStatusSeq_initialize(&ss);
    // The arguments of these four calls are valid, so the refusal can come only from the disabled
    // state.
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DataWriterGetMatchedSubscriptions(off, &hs));
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DataWriterGetSendStatus(off, &ss));
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DataWriterAssertLiveliness(off));
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DataWriterWaitForAcknowledgments(off, &zero));
    // The lock is free for another thread afterwards.
    bool free = false;
    // Tried from another thread, because a recursive mutex would let its owner in again and hide a
    // leaked lock. Trying instead of acquiring turns a leak into a failed check and not a hang.
    std::thread t([&] {
        free = QNThreadMutexTryAcquire(off->pubRscLock);
        if (free) QNThreadMutexRelease(off->pubRscLock);
    });
    t.join();
    EXPECT_TRUE(free);
    DDS_InstanceHandleSeq_finalize(&hs);
    DDS_PublicationSendStatusSeq_finalize(&ss);
}

// Begin and end reach every writer of the publisher, so one plain and one batching writer are
// checked for the same flag.
TEST_F(StatusFixture, CoherentSetMarksTheWritersBetweenBeginAndEnd)
{
    PublisherImpl* cp = dwtest::CoherentPublisher(dp);
    ASSERT_NE(nullptr, cp);
    DataWriterImpl* a = make(bytesTopic, nullptr, cp);
    DataWriterImpl* b = make(bytesTopic, [](DDS_DataWriterQos& q) { q.batch.enable = true; }, cp);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(DDS_RETCODE_OK, PublisherBeginCoherentChanges(cp));
    EXPECT_TRUE(a->coherentChanges);
    EXPECT_TRUE(b->coherentChanges);
    ASSERT_EQ(DDS_RETCODE_OK, PublisherEndCoherentChanges(cp));
    EXPECT_FALSE(a->coherentChanges);
    EXPECT_FALSE(b->coherentChanges);
}

// The writer stays matched while its publisher is suspended. The write itself succeeds, nothing
// reaches the socket, and resuming sends the sample without another write.
TEST_F(StatusFixture, ResumeSendsWhatWasHeldBack)
{
    UdpReceiver rx;
    Reader r;
    // Giving the reader the receiver's port makes the writer send to the real socket.
    MakeReader(r, 0x400, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;  // the held sample stays in the history
    });
    ASSERT_NE(nullptr, dw);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &r.guid, r.rd));
    ASSERT_EQ(DDS_RETCODE_OK, PublisherSuspendPublications(pub));
    BytesSample s;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    // A short limit, since silence is expected here and the whole limit is always spent.
    EXPECT_TRUE(rx.next(50).empty());
    ASSERT_EQ(DDS_RETCODE_OK, PublisherResumePublications(pub));
    const std::vector<QN_UINT8> got = rx.next();
    ASSERT_FALSE(got.empty());
    // The RTPS header takes 20 bytes and a timestamp submessage 12 (4 of header, 8 of time), so
    // byte 32 is the id of the submessage that follows.
    EXPECT_EQ(0x15, got[32]);  // the held DATA
}

TEST_F(StatusFixture, MatchedSubscriptionsListBestEffortThenReliable)
{
    DataWriterImpl* dw = make(bytesTopic);
    ASSERT_NE(nullptr, dw);
    Reader r1, r2, r3;
    // Keys 2, 3 and 1 are matched in that order, so the expected order differs both from the order
    // of matching and from plain key order.
    MakeReader(r1, 0x500, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    MakeReader(r2, 0x500, 3, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    MakeReader(r3, 0x500, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    for (Reader* r : {&r1, &r2, &r3}) ASSERT_EQ(0, DataWriterMatchReader(dw, &r->guid, r->rd));
    DDS_InstanceHandleSeq hs;
    DDS_InstanceHandleSeq_initialize(&hs);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetMatchedSubscriptions(dw, &hs));
    ASSERT_EQ(3u, DDS_InstanceHandleSeq_get_length(&hs));
    // Best effort comes first with keys 1 and 3, then the reliable reader with key 2. Sorting by
    // key alone would have put the reliable one in the middle.
    const GUID_t* order[3] = {&r3.guid, &r2.guid, &r1.guid};
    for (DDS_ULong i = 0; i < 3; ++i) {
        EXPECT_EQ(0, memcmp(order[i], DDS_InstanceHandleSeq_get_reference(&hs, i)->value, 16)) << i;
    }
    DDS_InstanceHandleSeq_finalize(&hs);
    // A borrowed buffer too small for the readers.
    DDS_InstanceHandle_t one[1];
    DDS_InstanceHandleSeq lent;
    DDS_InstanceHandleSeq_initialize(&lent);
    // A loan with room for one handle, while three readers are matched. The sequence does not own
    // the buffer and may not grow it, so the call has to fail.
    ASSERT_TRUE(DDS_InstanceHandleSeq_loan_contiguous(&lent, one, 0, 1));
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, DataWriterGetMatchedSubscriptions(dw, &lent));
    // Gives the stack array back before it goes out of scope.
    DDS_InstanceHandleSeq_unloan(&lent);

    DDS_SubscriptionBuiltinTopicData data;
    DDS_SubscriptionBuiltinTopicDataInitial(&data);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    // An instance handle carries the 16 bytes of the reader's GUID, and it also needs its valid
    // flag set to be accepted.
    memcpy(h.value, &r1.guid, 16);
    h.valid = QN_TRUE;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetMatchedSubscriptionData(dw, &h, &data));
    EXPECT_EQ(DDS_RELIABLE_RELIABILITY_QOS, data.reliability.kind);
    DDS_SubscriptionBuiltinTopicDataDestroy(&data);
    // Changing the last byte gives a GUID that no matched reader has.
    h.value[15] ^= 0xFF;
    DDS_SubscriptionBuiltinTopicDataInitial(&data);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterGetMatchedSubscriptionData(dw, &h, &data));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterGetMatchedSubscriptionData(dw, &DDS_HANDLE_NIL_NATIVE, &data));
    DDS_SubscriptionBuiltinTopicDataDestroy(&data);
}

// Follows one reader with a locator and one without from matching to the first send, through the
// list getter, the getter by handle and the printed form.
TEST_F(StatusFixture, SendStatusPairsLocatorsWithSendRecordsAndPrints)
{
    UdpReceiver rx;
    Reader own, bare;
    MakeReader(own, 0x600, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    MakeReader(bare, 0x601, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    });
    ASSERT_NE(nullptr, dw);
    DDS_PublicationSendStatusSeq ss;
    DDS_PublicationSendStatusSeq_initialize(&ss);
    // No matched reader is an empty list and not an error.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatus(dw, &ss));
    EXPECT_EQ(0u, DDS_PublicationSendStatusSeq_get_length(&ss));
    ASSERT_EQ(0, DataWriterMatchReader(dw, &own.guid, own.rd));
    ASSERT_EQ(0, DataWriterMatchReader(dw, &bare.guid, bare.rd));

    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatus(dw, &ss));
    ASSERT_EQ(2u, DDS_PublicationSendStatusSeq_get_length(&ss));
    const DDS_PublicationSendStatus* e = DDS_PublicationSendStatusSeq_get_reference(&ss, 0);
    EXPECT_EQ(0, memcmp(&own.guid, e->subscription_handle.value, 16));
    ASSERT_EQ(1u, DDS_PublicationSendLocatorSeq_get_length(&e->send_locators));
    const DDS_PublicationSendLocator* l = DDS_PublicationSendLocatorSeq_get_reference(&e->send_locators, 0);
    EXPECT_EQ(DDS_TRANSPORT_KIND_UDPv4, l->locator_type);
    EXPECT_EQ(rx.port, l->locator_port);
    const DDS_Octet lo[4] = {127, 0, 0, 1};
    EXPECT_EQ(0, memcmp(lo, l->locator_addr, 4));
    // Matching alone sends no sample, so the locator is still waiting.
    EXPECT_EQ(DDS_LOCATOR_STATUS_WATING_SEND, l->locator_status);
    // The locator-less reader is listed under its participant's endpoint.
    const DDS_PublicationSendStatus* p = DDS_PublicationSendStatusSeq_get_reference(&ss, 1);
    GUID_t part = bare.guid;
    // The entry keeps the reader's prefix and has the participant's entity id in place of the
    // reader's own.
    part.m_entityId = ENTITYID_PARTICIPANT;
    EXPECT_EQ(0, memcmp(&part, p->subscription_handle.value, 16));

    BytesSample s;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &s.b, &DDS_HANDLE_NIL_NATIVE));
    // Once the datagram has arrived the send has certainly happened, so the status read next can
    // be expected to show it.
    ASSERT_FALSE(rx.next().empty());
    DDS_PublicationSendStatus one;
    PublicationSendStatusInitialize(&one, nullptr, false);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    memcpy(h.value, &own.guid, 16);
    h.valid = QN_TRUE;
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatusWithHandle(dw, &one, &h));
    ASSERT_EQ(1u, DDS_PublicationSendLocatorSeq_get_length(&one.send_locators));
    EXPECT_EQ(DDS_LOCATOR_STATUS_SENDED, DDS_PublicationSendLocatorSeq_get_reference(&one.send_locators, 0)->locator_status);
    memcpy(h.value, &bare.guid, 16);  // found through its prefix
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatusWithHandle(dw, &one, &h));
    EXPECT_EQ(0, memcmp(&part, one.subscription_handle.value, 16));
    // With the prefix changed, neither the full GUID nor the participant lookup can match.
    h.value[0] ^= 0xFF;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterGetSendStatusWithHandle(dw, &one, &h));
    PublicationSendStatusFinalize(&one, nullptr, false);

    // The list above dates from before the write and would still show the locator as waiting.
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatus(dw, &ss));
    // Capture starts only now, so log output of the earlier steps does not get into the text.
    dwtest::LogCapture log;
    ASSERT_TRUE(log.listening);
    EXPECT_EQ(0, DataWriterPrintSendStatus(dw, &ss));
    log.stop();
    const std::string text = log.said();
    char port[64];
    // The port is known only at run time, so this expected line has to be built.
    snprintf(port, sizeof(port), "\t\t port: %u\n", (unsigned)rx.port);
    const std::string lines[] = {"matched DataReader num(2)\n", "\t sendInfo index(0)\n",
                                 "\t\t type: DDS_TRANSPORT_KIND_UDPv4(1) \n", "\t\t addr: 127.0.0.1\n", port,
                                 "\t\t status: DDS_LOCATOR_STATUS_SENDED(2) \n", "\t\t errno: 0\n"};
    // The lines are looked for one by one, so other log output in between does no harm.
    for (const std::string& line : lines) EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    EXPECT_NE(std::string::npos, text.find("without send\n")) << text;
    DDS_PublicationSendStatusSeq_finalize(&ss);
}

// Endpoints whose locators and send records differ in number, as they do
// while a reader's locators change: entries pair position by position only
// as far as both lists go, and nothing past either is read.
TEST_F(StatusFixture, SendStatusPairsOnlyWhereLocatorsAndSendRecordsBothExist)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    });
    ASSERT_NE(nullptr, dw);
    struct Case {
        QN_UINT32 locators;
        QN_UINT32 records;
        // An index into the send records. It may lie past the paired entries or past all records,
        // as the last two rows do.
        QN_UINT32 valid;  // the endpoint's valid send record
    } cases[] = {
        {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {3, 1, 0}, {1, 3, 0}, {2, 2, 1}, {2, 4, 3}, {4, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locators << " locators, " << c.records << " records, valid "
                                          << c.valid);
        // Owns the addresses that the send records point to. It has its full size from the start,
        // so the pointers stay good, and it outlives the endpoint's stay in the writer's list.
        std::vector<QNNetSocksAddr> addrs(c.records);
        RemoteDREndpoint ep;
        ep.guid.m_prefix.m_hostId = 0x700;
        ep.guid.m_entityId.entityKey[2] = 9;
        ep.guid.m_entityId.entityKind = 0x07;
        for (QN_UINT32 i = 0; i < c.locators; ++i) {
            Locator_t l;
            memset(&l, 0, sizeof(l));
            l.kind = DDS_TRANSPORT_KIND_UDPv4;
            // Ports rise from 7410 with the position, so each result shows which locator it came
            // from.
            l.port = 7410 + i;
            l.address[12] = 127;
            l.address[15] = 1;
            ep.rtpsLocators.insert(l);
        }
        for (QN_UINT32 i = 0; i < c.records; ++i) {
            memset(&addrs[i], 0, sizeof(addrs[i]));
            const QN_UINT8 ip[4] = {127, 0, 0, (QN_UINT8)(10 + i)};
            memcpy(&addrs[i].sysAddr.sin_addr, ip, 4);
            PublisherImpl::PublisherSendInfo si;
            memset(static_cast<void*>(&si), 0, sizeof(si));
            LocatorListInitial(&si.reconnLocList);
            si.type = 1;
            si.addr = &addrs[i];
            // A code per record, 100 and up, that has to come back as the entry's return code.
            si.err = (QNNetECode)(100 + i);
            si.hasSendSucc = true;
            ep.sendInfos.push_back(si);
        }
        ep.validSendInfoIdx = c.valid;
        QNThreadMutexAcquire(dw->pubRscLock);
        // Placed in the list directly, without matching, because a matched reader would bring its
        // own locators and records.
        dw->remoteReaders->endpointsList.push_back(ep);
        QNThreadMutexRelease(dw->pubRscLock);

        DDS_PublicationSendStatusSeq ss;
        DDS_PublicationSendStatusSeq_initialize(&ss);
        DDS_PublicationSendStatus one;
        PublicationSendStatusInitialize(&one, nullptr, false);
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        memcpy(h.value, &ep.guid, 16);
        h.valid = QN_TRUE;
        EXPECT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatus(dw, &ss));
        EXPECT_EQ(DDS_RETCODE_OK, DataWriterGetSendStatusWithHandle(dw, &one, &h));
        // Three locators with one record give one entry, one locator with three records gives one
        // too, and with either list empty there is none.
        const QN_UINT32 n = std::min(c.locators, c.records);
        // The endpoint is listed even when it has no pair to show.
        ASSERT_EQ(1u, DDS_PublicationSendStatusSeq_get_length(&ss));
        const DDS_PublicationSendStatus* listed = DDS_PublicationSendStatusSeq_get_reference(&ss, 0);
        // Both getters have to give the same answer, so the same checks run on each result.
        for (const DDS_PublicationSendStatus* e : {listed, (const DDS_PublicationSendStatus*)&one}) {
            EXPECT_EQ(0, memcmp(&ep.guid, e->subscription_handle.value, 16));
            ASSERT_EQ(n, DDS_PublicationSendLocatorSeq_get_length(&e->send_locators));
            for (QN_UINT32 i = 0; i < n; ++i) {
                const DDS_PublicationSendLocator* l = DDS_PublicationSendLocatorSeq_get_reference(&e->send_locators, i);
                EXPECT_EQ(DDS_TRANSPORT_KIND_UDPv4, l->locator_type) << i;
                EXPECT_EQ(7410 + i, l->locator_port) << i;
                const DDS_Octet ip[4] = {127, 0, 0, (DDS_Octet)(10 + i)};
                // The address comes from the send record, while the port checked above comes from
                // the locator.
                EXPECT_EQ(0, memcmp(ip, l->locator_addr, 4)) << i;
                EXPECT_EQ((DDS_Long)(100 + i), l->locator_return_code) << i;
                // With two pairs and valid record 1, entry 0 is not valid and entry 1 is sent.
                // With valid record 3 and only two pairs, no entry is sent.
                EXPECT_EQ(i == c.valid ? DDS_LOCATOR_STATUS_SENDED : DDS_LOCATOR_STATUS_NOT_VALID, l->locator_status)
                    << i;
            }
        }
        PublicationSendStatusFinalize(&one, nullptr, false);
        DDS_PublicationSendStatusSeq_finalize(&ss);

        QNThreadMutexAcquire(dw->pubRscLock);
        RemoteReaderList::EndpointList& eps = dw->remoteReaders->endpointsList;
        // The endpoint has to go before the addresses it points to are destroyed, and so that the
        // next row again finds a single entry. The loop stops right after the erase, which
        // invalidates the iterator.
        for (RemoteReaderList::EndpointList::iterator it = eps.begin(); it != eps.end(); ++it) {
            if (memcmp(&it->guid, &ep.guid, sizeof(GUID_t)) == 0) {
                eps.erase(it);
                break;
            }
        }
        QNThreadMutexRelease(dw->pubRscLock);
    }
}

}  // namespace
