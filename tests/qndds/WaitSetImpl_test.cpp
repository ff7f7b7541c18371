// Conditions and wait sets with real threads and bounded waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "EntityImpl.h"
#include "QNMemPool.h"
#include "ReadConditionImpl.h"
#include "TestSupport.h"
#include "WaitSetImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ties the sequence's initialize and finalize to a scope, so it is also released when a failing
// ASSERT leaves the test early. An index passed to at() must be below len().
struct Seq {
    ConditionImplSeq s;
    Seq() { ConditionImplSeq_initialize(&s); }
    ~Seq() { ConditionImplSeq_finalize(&s); }
    DDS_ULong len() { return ConditionImplSeq_get_length(&s); }
    ConditionImpl* at(DDS_ULong i) { return *ConditionImplSeq_get_reference(&s, i); }
};

// Gives each test one wait set and two guard conditions, none of them attached yet.
struct WaitSetFixture : ::testing::Test {
    WaitSetImpl* ws = nullptr;
    GuardConditionImpl* g1 = nullptr;
    GuardConditionImpl* g2 = nullptr;
    void SetUp() override
    {
        ws = WaitSetNew();
        g1 = GuardConditionNew();
        g2 = GuardConditionNew();
        ASSERT_NE(nullptr, ws);
        ASSERT_NE(nullptr, g1);
        ASSERT_NE(nullptr, g2);
    }
    void TearDown() override
    {
        // Many tests end with conditions still attached. They are deleted before the wait set, so
        // this order relies on the deletion taking them off the set.
        GuardConditionDelete(g1);
        GuardConditionDelete(g2);
        WaitSetDelete(ws);
    }
    // Reads the flag under the condition list lock because another thread is usually in the wait.
    // Tests poll this before they trigger, so that the trigger meets a blocked waiter and not one
    // that has yet to look.
    bool blocked(WaitSetImpl* w)
    {
        ConditionListLock();
        bool b = w->m_isBlocking;
        ConditionListUnlock();
        return b;
    }
};

// The reserved infinite value: a wait given this ends only through a trigger, so tests using it
// wait on a future with a limit of their own.
const DDS_Duration_t kInfinite = {0x7FFFFFFF, 0xFFFFFFFFu};

TEST_F(WaitSetFixture, GuardSetMidWaitEndsItWithOk)
{
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    Seq active;
    // A time-out far beyond the trigger, so a loaded machine cannot mistake
    // one for the other: the result tells which ended the wait.
    const DDS_Duration_t limit = DurationFromMillis(QN_UINT32(omktest::kStallLimit.count()));
    // Taken before the thread starts, so the setter's 100 ms and the measured time share one
    // origin. The lower bound of 95 ms below leaves a little slack.
    auto start = Clock::now();
    std::thread setter([&] {
        while (Clock::now() - start < std::chrono::milliseconds(100)) std::this_thread::yield();
        GuardConditionSetTriggerVal(g1, true);
    });
    DDS_ReturnCode_t r = WaitSetWait(ws, &active.s, &limit);
    auto took = Clock::now() - start;
    // Join before any ASSERT: returning with a joinable thread would terminate the program, and
    // the lambda refers to locals of this function.
    setter.join();
    EXPECT_EQ(DDS_RETCODE_OK, r);
    ASSERT_EQ(1u, active.len());
    EXPECT_EQ(&g1->m_base, active.at(0));
    EXPECT_GE(took, std::chrono::milliseconds(95));
    EXPECT_LT(took, omktest::kStallLimit);
}

TEST_F(WaitSetFixture, ZeroTimeoutAndPresetTriggers)
{
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g2->m_base));
    Seq active;
    // A zero time-out makes the wait a poll: it reports a time-out at once if nothing is
    // triggered, and adds nothing to the sequence.
    EXPECT_EQ(DDS_RETCODE_TIMEOUT, WaitSetWait(ws, &active.s, &ZERO_DURATION));
    EXPECT_EQ(0u, active.len());
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, WaitSetWait(ws, &active.s, nullptr));

    // Two triggered come back most recently attached first, after what active held.
    ConditionImpl* held = &g1->m_base;
    // Room for one entry, already used, forces the wait to enlarge the buffer. Results are
    // appended and not replaced, so g1 appears twice: at 0 as the held entry and at 2 as a result.
    ASSERT_TRUE(ConditionImplSeq_set_maximum(&active.s, 1));
    ASSERT_TRUE(ConditionImplSeq_append(&active.s, &held));
    GuardConditionSetTriggerVal(g1, true);
    GuardConditionSetTriggerVal(g2, true);
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetWait(ws, &active.s, &ZERO_DURATION));
    ASSERT_EQ(3u, active.len());
    EXPECT_EQ(&g1->m_base, active.at(0));
    EXPECT_EQ(&g2->m_base, active.at(1));
    EXPECT_EQ(&g1->m_base, active.at(2));

    // A full sequence that does not own its buffer cannot grow.
    ConditionImplSeq lent;
    ConditionImplSeq_initialize(&lent);
    ConditionImpl* buf[1];
    // Both length and maximum are 0, so there is no room even though buf has a slot. Both
    // conditions are still triggered, which means the wait has results that it cannot store.
    ASSERT_TRUE(ConditionImplSeq_loan_contiguous(&lent, buf, 0, 0));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, WaitSetWait(ws, &lent, &ZERO_DURATION));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, WaitSetGetConditions(ws, &lent));
    // The loan has to be given back before finalize, because the buffer is on the stack and not
    // the sequence's to release.
    ConditionImplSeq_unloan(&lent);
    ConditionImplSeq_finalize(&lent);

    Seq all;
    // Lists attached conditions whatever their trigger state, in the same order as wait results:
    // the one attached last comes first.
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetGetConditions(ws, &all.s));
    ASSERT_EQ(2u, all.len());
    EXPECT_EQ(&g2->m_base, all.at(0));
}

// A set of a condition already true changes nothing and takes no lock; a wait
// still sees it at once, and a set after a reset wakes a blocked waiter.
TEST_F(WaitSetFixture, RepeatedSetKeepsTheTriggerAndAResetOneWakesAgain)
{
    // Set before attaching, so the wait has to notice a trigger that was raised while the
    // condition belonged to no wait set.
    GuardConditionSetTriggerVal(g1, true);
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    GuardConditionSetTriggerVal(g1, true);
    EXPECT_TRUE(ConditionImplGetTriggerVal(&g1->m_base));
    Seq active;
    const DDS_Duration_t tenSeconds = {10, 0};
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetWait(ws, &active.s, &tenSeconds));
    ASSERT_EQ(1u, active.len());
    GuardConditionSetTriggerVal(g1, false);
    GuardConditionSetTriggerVal(g1, false);
    EXPECT_FALSE(ConditionImplGetTriggerVal(&g1->m_base));
    EXPECT_EQ(DDS_RETCODE_TIMEOUT, WaitSetWait(ws, &active.s, &ZERO_DURATION));
    // Set once the wait blocks: it wakes then, before its time-out.
    std::atomic<bool> sawBlocked{false};
    std::thread setter([&] {
        // The polling is bounded so that the join below cannot hang. If the limit passes, the
        // trigger is still set, and sawBlocked records that the waiter was not seen blocking.
        const auto limit = Clock::now() + omktest::kStallLimit;
        while (!blocked(ws) && Clock::now() < limit) std::this_thread::yield();
        sawBlocked = blocked(ws);
        GuardConditionSetTriggerVal(g1, true);
    });
    // Twice the setter's own limit, so even a setter that gives up polling raises the trigger
    // before this wait should time out.
    const DDS_Duration_t wait = DurationFromMillis(QN_UINT32(2 * omktest::kStallLimit.count()));
    const DDS_ReturnCode_t r = WaitSetWait(ws, &active.s, &wait);
    setter.join();
    EXPECT_TRUE(sawBlocked.load());
    EXPECT_EQ(DDS_RETCODE_OK, r);
}

TEST_F(WaitSetFixture, AttachTwiceOnceDetachTwiceRefused)
{
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    // Attaching again succeeds without adding a second entry, so a single detach removes the
    // condition and the next one is refused.
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    Seq all;
    WaitSetGetConditions(ws, &all.s);
    EXPECT_EQ(1u, all.len());
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDetachCondition(ws, &g1->m_base));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, WaitSetDetachCondition(ws, &g1->m_base));
    // m_owner heads the list of wait sets holding the condition; it is null once the last of them
    // has let go.
    EXPECT_EQ(nullptr, g1->m_base.m_owner);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, WaitSetAttachCondition(nullptr, &g1->m_base));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, WaitSetDetachCondition(ws, nullptr));
}

TEST_F(WaitSetFixture, InfiniteWaitReturnsOnlyOnTriggerAndSecondWaiterRefused)
{
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    std::atomic<bool> returned{false};
    Seq active;
    auto waiter = std::async(std::launch::async, [&] {
        DDS_ReturnCode_t r = WaitSetWait(ws, &active.s, &kInfinite);
        returned = true;
        return r;
    });
    ASSERT_TRUE(omktest::waitUntil([&] { return blocked(ws); }));
    Seq other;
    auto t0 = Clock::now();
    // A wait set admits one waiting thread at a time. The second is turned away immediately, even
    // with an infinite time-out, instead of queueing behind the first.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, WaitSetWait(ws, &other.s, &kInfinite));
    EXPECT_LT(Clock::now() - t0, omktest::kPromptLimit);
    // This wait is expected to fail: for 150 ms the first waiter must stay blocked, which also
    // shows that the refused call did not wake it.
    EXPECT_FALSE(omktest::waitUntil([&] { return returned.load(); }, std::chrono::milliseconds(150)));
    GuardConditionSetTriggerVal(g1, true);
    // Checked before get(), which would otherwise block for good if the trigger were missed.
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(omktest::kStallLimit));
    EXPECT_EQ(DDS_RETCODE_OK, waiter.get());
}

TEST_F(WaitSetFixture, OneConditionWakesTwoWaitSets)
{
    WaitSetImpl* ws2 = WaitSetNew();
    ASSERT_NE(nullptr, ws2);
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &g1->m_base));
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws2, &g1->m_base));
    Seq a1, a2;
    auto w1 = std::async(std::launch::async, [&] { return WaitSetWait(ws, &a1.s, &kInfinite); });
    auto w2 = std::async(std::launch::async, [&] { return WaitSetWait(ws2, &a2.s, &kInfinite); });
    // Both waiters must be blocked before the single trigger, so that one set call has to wake two
    // sleeping threads.
    ASSERT_TRUE(omktest::waitUntil([&] { return blocked(ws) && blocked(ws2); }));
    GuardConditionSetTriggerVal(g1, true);
    ASSERT_EQ(std::future_status::ready, w1.wait_for(std::chrono::seconds(5)));
    ASSERT_EQ(std::future_status::ready, w2.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(DDS_RETCODE_OK, w1.get());
    EXPECT_EQ(DDS_RETCODE_OK, w2.get());
    // Detaching from the first leaves the second attachment.
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDetachCondition(ws, &g1->m_base));
    // Exactly one node remains, pointing at ws2. Deleting ws2 while the condition is still
    // attached then removes that node as well.
    ASSERT_NE(nullptr, g1->m_base.m_owner);
    EXPECT_EQ(ws2, g1->m_base.m_owner->m_value);
    EXPECT_EQ(nullptr, g1->m_base.m_owner->m_nextNode);
    WaitSetDelete(ws2);
    EXPECT_EQ(nullptr, g1->m_base.m_owner);
}

TEST_F(WaitSetFixture, StatusConditionTriggersOnlyOnEnabledChange)
{
    EntityImpl entity;
    EntityImplInit(&entity);
    StatusConditionImpl* sc = EntityGetStatusCondition(&entity);
    EXPECT_EQ(&entity, StatusConditionGetEntity(sc));
    EXPECT_EQ(0u, StatusConditionGetEnabledStatuses(sc));
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &sc->m_base));
    // No status is enabled yet, so the change is not reported. Enabling 0x4 afterwards does not
    // bring it back; it takes a new change.
    EXPECT_FALSE(StatusConditionImplSetStatus(sc, 0x4));
    StatusConditionSetEnabledStatuses(sc, 0x4);
    EXPECT_FALSE(StatusConditionGetTriggerVal(sc)); // not re-evaluated by enabling
    EXPECT_FALSE(StatusConditionImplSetStatus(sc, 0x8));
    Seq active;
    auto w = std::async(std::launch::async, [&] { return WaitSetWait(ws, &active.s, &kInfinite); });
    ASSERT_TRUE(omktest::waitUntil([&] { return blocked(ws); }));
    // One enabled bit among those reported is enough: 0x4 | 0x8 overlaps the mask 0x4, whereas 0x8
    // alone did not.
    EXPECT_TRUE(StatusConditionImplSetStatus(sc, 0x4 | 0x8));
    ASSERT_EQ(std::future_status::ready, w.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(DDS_RETCODE_OK, w.get());
    // Destroying the entity also takes its status condition off the wait set, so the list below is
    // empty without an explicit detach.
    EntityImplDestroy(&entity);
    Seq all;
    WaitSetGetConditions(ws, &all.s);
    EXPECT_EQ(0u, all.len());
}

TEST_F(WaitSetFixture, ListChangesDuringWaitsAreSafe)
{
    // One thread waits in short rounds while another attaches, detaches and triggers.
    std::atomic<bool> stop{false};
    std::atomic<int> oks{0};
    std::thread waiter([&] {
        Seq active;
        // Two milliseconds, so waits keep starting and ending while the list changes under them.
        const DDS_Duration_t d = {0, 2000000};
        while (!stop) {
            // Waits append to the sequence, so without this it would grow with each successful
            // round.
            ConditionImplSeq_set_length(&active.s, 0);
            if (WaitSetWait(ws, &active.s, &d) == DDS_RETCODE_OK) oks++;
        }
    });
    for (int i = 0; i < 2000; i++) {
        WaitSetAttachCondition(ws, &g1->m_base);
        // Even rounds set the trigger and odd ones clear it, both while g1 is attached. The last
        // round, 1999, leaves it cleared and detached.
        GuardConditionSetTriggerVal(g1, i % 2 == 0);
        WaitSetAttachCondition(ws, &g2->m_base);
        WaitSetDetachCondition(ws, &g1->m_base);
        WaitSetDetachCondition(ws, &g2->m_base);
    }
    // The loop may finish without any wait having caught a trigger. Leaving a true condition
    // attached makes sure that one of the next rounds succeeds.
    GuardConditionSetTriggerVal(g1, true);
    WaitSetAttachCondition(ws, &g1->m_base);
    EXPECT_TRUE(omktest::waitUntil([&] { return oks.load() > 0; }));
    stop = true;
    waiter.join();
}

TEST(ReadConditionTest, TriggerAndDestroyDetaches)
{
    WaitSetImpl* ws = WaitSetNew();
    ASSERT_NE(nullptr, ws);
    auto* rc = (ReadConditionImpl*)QNMalloc(nullptr, sizeof(ReadConditionImpl));
    ASSERT_NE(nullptr, rc);
    // The memory comes straight from the pool, so the base must be initialized and the owner
    // cleared by hand before use. This m_owner is the read condition's own field, separate from
    // the wait set list in m_base.
    ConditionImplInit(&rc->m_base, READ_CONDITION_KIND);
    rc->m_owner = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &rc->m_base));
    ReadConditionSetTriggerValue(rc, true);
    EXPECT_TRUE(ReadConditionGetTriggerVal(rc));
    Seq active;
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetWait(ws, &active.s, &ZERO_DURATION));
    // Destroyed while still attached and triggered: the call must succeed and leave the wait set's
    // condition list empty, or the set would keep a pointer to a destroyed condition.
    EXPECT_EQ(DDS_RETCODE_OK, ReadConditionDestroy(rc));
    EXPECT_EQ(nullptr, ws->m_conditions);
    WaitSetDelete(ws);
}

}  // namespace
