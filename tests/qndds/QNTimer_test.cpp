// The timer thread: ids, ordering, skips, call counts, period changes and the
// deletion protocol under concurrent removal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "QNTimer.h"
#include "TestSupport.h"

namespace {

// What one event saw; the event's param points here.
struct Record {
    // The counters are atomic because the timer thread writes them while the test polls them.
    std::atomic<int> normal{0};
    std::atomic<int> deleting{0};
    std::atomic<int> normalAfterDeleting{0};
    std::atomic<bool> inNormal{false};
    std::atomic<bool> removedSync{false};
    // Counts calls that begin after a synchronous removal has returned; the removal promises that
    // there are none.
    std::atomic<int> normalAfterSyncRemove{0};
    std::atomic<unsigned> lastSkip{0};
    QNTimer* timer = nullptr;
};

int recordCallback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev)
{
    Record* r = static_cast<Record*>(ev->param);
    // DELETING is counted and nothing else. NORMAL calls are bracketed by inNormal, so a remover
    // can tell whether one was still under way when removeEvent returned.
    if (type == DELETING) {
        r->deleting++;
        return 0;
    }
    r->inNormal = true;
    if (r->deleting > 0) {
        r->normalAfterDeleting++;
    }
    if (r->removedSync) {
        r->normalAfterSyncRemove++;
    }
    // Stored before normal is raised, so a test that waited for the call count reads the skip
    // count of that call.
    r->lastSkip = ev->totalSkip;
    r->normal++;
    r->inNormal = false;
    return 0;
}

// The timer thread changes the id set too, hence the lock. An id is given back once the event's
// DELETING call is over, so the tests use this number to tell when a removal is complete.
size_t idsInUse(QNTimer& t)
{
    QNThreadMutexAcquire(&t.m_lock);
    size_t n = t.m_idSet.size();
    QNThreadMutexRelease(&t.m_lock);
    return n;
}

// Waits until a helper event has run `calls` more times: proof that the timer
// thread went through that many rounds.
void waitRounds(QNTimer& t, int calls)
{
    Record r;
    QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, recordCallback, 0, &r);
    ASSERT_NE(ev, nullptr);
    EXPECT_TRUE(omktest::waitUntil([&] { return r.normal >= calls; }));
    t.removeEvent(ev, true);
    // r lives in this stack frame and the event points at it, so the helper waits for the DELETING
    // call, the last one to use r, before it returns.
    EXPECT_TRUE(omktest::waitUntil([&] { return r.deleting == 1; }));
}

// An event whose first NORMAL call (or, with blockDeleting, its DELETING
// call) blocks until released (at most 5 s).
struct BlockingEvent {
    // Guards entered and released. The one condition variable serves both directions: the callback
    // announces that it has entered, the test that it may go on.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    bool blockDeleting = false;
    QN_UINT64 periodAfter = 0;  // a NORMAL call sets this period once released, unless 0
    std::atomic<int> normal{0};
    std::atomic<int> deleting{0};

    // Static because the timer takes a plain function; the object comes back through param. Of the
    // two kinds of call, blockDeleting picks the one that blocks, and the other is counted and
    // returns at once.
    static int callback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev)
    {
        BlockingEvent* b = static_cast<BlockingEvent*>(ev->param);
        if (type == DELETING) {
            b->deleting++;
            if (!b->blockDeleting) {
                return 0;
            }
        } else {
            b->normal++;
            if (b->blockDeleting) {
                return 0;
            }
        }
        std::unique_lock<std::mutex> g(b->m);
        b->entered = true;
        b->cv.notify_all();
        // released stays true, so later calls pass straight through. The 5 s limit frees the timer
        // thread when a failed test does not call release().
        b->cv.wait_for(g, std::chrono::seconds(5), [b] { return b->released; });
        if (type == NORMAL && b->periodAfter != 0) {
            // Written from inside the event's own call, as a user's callback would do to choose
            // its next period.
            ev->duration = b->periodAfter;
        }
        return 0;
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> g(m);
        // The predicate also covers a callback that entered before the test began to wait; its
        // notification alone would have been missed.
        return cv.wait_for(g, std::chrono::seconds(5), [this] { return entered; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> g(m);
            released = true;
        }
        cv.notify_all();
    }
};

TEST(QNTimer, BadArgumentsAndForeignEvents)
{
    QNTimer t, other;
    Record r;
    // A missing callback, a call count of 0 and a period of 0 are each refused with a null event.
    EXPECT_EQ(t.createEvent(10, 1, nullptr, 0, &r), nullptr);
    EXPECT_EQ(t.createEvent(10, 0, recordCallback, 0, &r), nullptr);
    EXPECT_EQ(t.createEvent(0, 1, recordCallback, 0, &r), nullptr);
    // Belongs to the other timer, so each call on t below must turn it away: 1 stands for a null
    // event and -1 for a foreign one, except that setting a new period answers -2.
    QNTimerUserEvent* ev = other.createEvent(1000, 1, recordCallback, 0, &r);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(t.removeEvent(nullptr, false), 1);
    EXPECT_EQ(t.removeEvent(ev, false), -1);
    EXPECT_EQ(t.setSkip(nullptr, 1), 1);
    EXPECT_EQ(t.setSkip(ev, 1), -1);
    EXPECT_EQ(t.resetEventTrigCount(nullptr, 1, 0), 1);
    EXPECT_EQ(t.resetEventTrigCount(ev, 1, 0), -1);
    EXPECT_EQ(t.resetEventDuration(nullptr), 1);
    EXPECT_EQ(t.resetEventDuration(ev), -1);
    EXPECT_EQ(t.resetEventDuration(nullptr, 5), 1);
    EXPECT_EQ(t.resetEventDuration(ev, 5), -2);
    EXPECT_EQ(t.stopTimer(), 0);
    EXPECT_EQ(other.stopTimer(), 0);
    // Stopping a timer that was not started succeeds but delivers no DELETING call; the registered
    // event stays.
    EXPECT_EQ(r.deleting, 0);
}

TEST(QNTimer, NeverStartedTimerStillDeletesItsEvents)
{
    // Declared outside the block so that it outlives the timer, whose destructor makes the two
    // DELETING calls counted below.
    Record r;
    {
        QNTimer t;
        ASSERT_NE(t.createEvent(5, 1, recordCallback, 0, &r), nullptr);
        ASSERT_NE(t.createEvent(5, 1, recordCallback, 0, &r), nullptr);
    }
    EXPECT_EQ(r.deleting, 2);
    EXPECT_EQ(r.normal, 0);
}

TEST(QNTimer, LowestFreeIdIsHandedOut)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    // Starting a running timer again is accepted and reports success.
    EXPECT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    Record r;
    std::vector<QNTimerUserEvent*> evs;
    for (int i = 0; i < 4; ++i) {
        evs.push_back(t.createEvent(100000, 1, recordCallback, 0, &r));
        ASSERT_NE(evs.back(), nullptr);
        EXPECT_EQ(evs.back()->id, i);
    }
    EXPECT_EQ(t.removeEvent(evs[2], true), 0);
    // The timer thread finishes the removal on its own time. Creating the next event before id 2
    // is back in the pool would yield 4 instead.
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 3; }));
    QNTimerUserEvent* two = t.createEvent(100000, 1, recordCallback, 0, &r);
    ASSERT_NE(two, nullptr);
    // With 0, 1 and 3 in use, 2 is the lowest free number. Later 1, 2 and 3 are in use and 0 comes
    // back the same way.
    EXPECT_EQ(two->id, 2);
    EXPECT_EQ(t.removeEvent(evs[0], false), 0);
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 3; }));
    QNTimerUserEvent* zero = t.createEvent(100000, 1, recordCallback, 0, &r);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->id, 0);
    EXPECT_EQ(r.deleting, 2);
    EXPECT_EQ(t.stopTimer(), 0);
    // Two removals plus the four events still registered make six. Their period of 100000 ms has
    // not passed, so no NORMAL call was made.
    EXPECT_EQ(r.deleting, 6);
    EXPECT_EQ(r.normal, 0);
    EXPECT_EQ(t.stopTimer(), 0);
}

struct OrderLog {
    std::mutex m;
    std::vector<int> ids;
};

TEST(QNTimer, EventsDueTogetherRunInIdOrder)
{
    // Static so that the lambda below can use it without a capture; a lambda with captures would
    // not convert to the plain function the timer expects. Cleared first because it outlives one
    // run of the test.
    static OrderLog log;
    log.ids.clear();
    QNTimer t;
    auto cb = [](QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev) {
        if (type == NORMAL) {
            std::lock_guard<std::mutex> g(log.m);
            log.ids.push_back(ev->id);
        }
        return 0;
    };
    // Created before the start: the start re-bases all of them to one due time.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(t.createEvent(30, 1, cb, 0, nullptr), nullptr);
    }
    // All six events share a period of 30 and now a base time, so they fall due together and only
    // the id decides the order.
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    ASSERT_TRUE(omktest::waitUntil([&] {
        std::lock_guard<std::mutex> g(log.m);
        return log.ids.size() == 6;
    }));
    std::lock_guard<std::mutex> g(log.m);
    EXPECT_EQ(log.ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(QNTimer, SkipsAndCallCounts)
{
    struct Case {
        unsigned trigNum;
        unsigned skipNum;
        int wantCalls;
        unsigned wantSkipAtCall;
    };
    // Skips come once, before the first call, and do not use up calls. In the last case one due
    // time is skipped and then two calls follow, with totalSkip still 1 at the second.
    const Case cases[] = {{1, 2, 1, 2}, {3, 0, 3, 0}, {2, 1, 2, 1}};
    for (const Case& c : cases) {
        QNTimer t;
        ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
        Record r;
        QNTimerUserEvent* ev = t.createEvent(2, c.trigNum, recordCallback, c.skipNum, &r);
        ASSERT_NE(ev, nullptr);
        ASSERT_TRUE(omktest::waitUntil([&] { return r.normal >= c.wantCalls; }));
        // Ten more rounds of the timer thread give a surplus call the time to show itself before
        // the counts are compared.
        waitRounds(t, 10);
        EXPECT_EQ(r.normal, c.wantCalls) << c.trigNum;
        EXPECT_EQ(r.lastSkip, c.wantSkipAtCall);
        EXPECT_EQ(ev->triggered, (unsigned)c.wantCalls);
        EXPECT_EQ(r.deleting, 0);
        // Used up, yet still registered: removal brings the one DELETING call.
        EXPECT_EQ(t.removeEvent(ev, true), 0);
        ASSERT_TRUE(omktest::waitUntil([&] { return r.deleting == 1; }));
        EXPECT_EQ(r.normal, c.wantCalls);
    }
}

TEST(QNTimer, EndlessSkipNeverCallsButStillDeletes)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    Record r;
    // 0xFFFFFFFF stands for endless, both as call count and as skip count: the event keeps falling
    // due, and each time is counted as a skip.
    QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, recordCallback, 0xFFFFFFFFu, &r);
    ASSERT_NE(ev, nullptr);
    // The timer thread counts skips under its lock.
    ASSERT_TRUE(omktest::waitUntil([&] {
        QNThreadMutexAcquire(&t.m_lock);
        const bool skipped = ev->totalSkip >= 5;
        QNThreadMutexRelease(&t.m_lock);
        return skipped;
    }));
    EXPECT_EQ(r.normal, 0);
    // Ending the skip lets calls through at the next due times; the setting back to endless then
    // leaves removal to bring the DELETING call.
    EXPECT_EQ(t.setSkip(ev, 0), 0);
    ASSERT_TRUE(omktest::waitUntil([&] { return r.normal >= 1; }));
    EXPECT_EQ(t.setSkip(ev, 0xFFFFFFFFu), 0);
    EXPECT_EQ(t.removeEvent(ev, true), 0);
    ASSERT_TRUE(omktest::waitUntil([&] { return r.deleting == 1; }));
}

TEST(QNTimer, ResetTrigCountRearmsAUsedUpEvent)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    Record r;
    QNTimerUserEvent* ev = t.createEvent(1, 1, recordCallback, 0, &r);
    ASSERT_TRUE(omktest::waitUntil([&] { return r.normal == 1; }));
    // Arms the event for two more calls, counted afresh: one old call and two new ones make 3 in
    // the record, while triggered ends at 2.
    EXPECT_EQ(t.resetEventTrigCount(ev, 2, 0), 0);
    ASSERT_TRUE(omktest::waitUntil([&] { return r.normal == 3; }));
    waitRounds(t, 5);
    EXPECT_EQ(r.normal, 3);
    EXPECT_EQ(ev->totalTrigs, 2u);
    EXPECT_EQ(ev->triggered, 2u);
}

TEST(QNTimer, PeriodChangedInsideCallback)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    struct State {
        std::atomic<int> calls{0};
        std::atomic<QN_UINT64> durationAfterZero{0};
        std::atomic<int> resetInside{0};
        QNTimer* timer;
    } s;
    s.timer = &t;
    auto cb = [](QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev) {
        State* st = static_cast<State*>(ev->param);
        if (type != NORMAL) {
            return 0;
        }
        // The first call tries a reset and sets the period to 0, the second looks at what became
        // of the 0, and the calls up to the sixth show that the event goes on with the period of
        // 2.
        int n = ++st->calls;
        if (n == 1) {
            // Not in the map while its own callback runs.
            st->resetInside = st->timer->resetEventDuration(ev, 5);
            ev->duration = 0;
        } else if (n == 2) {
            st->durationAfterZero = ev->duration;
            ev->duration = 2;
        }
        return 0;
    };
    QNTimerUserEvent* ev = t.createEvent(3, 0xFFFFFFFFu, cb, 0, &s);
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(omktest::waitUntil([&] { return s.calls >= 6; }));
    // The two-argument reset is refused with -3 when it comes from the event's own callback; there
    // the period is changed by writing ev->duration.
    EXPECT_EQ(s.resetInside, -3);
    // A period of 0 is raised to the minimum after the call, so the event does not fall due again
    // without a pause.
    EXPECT_EQ(s.durationAfterZero, QNTimer::MIN_THREAD_SUSPEND_DURATION);
    EXPECT_EQ(t.removeEvent(ev, true), 0);
}

TEST(QNTimer, ResetDurationPostponesNextCall)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    struct State {
        std::atomic<QN_UINT64> firstCall{0};
        QNTimer* timer;
    } s;
    s.timer = &t;
    auto cb = [](QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev) {
        State* st = static_cast<State*>(ev->param);
        // Keeps the time of the first call alone; 0 means that none has come yet.
        if (type == NORMAL && st->firstCall == 0) {
            st->firstCall = st->timer->QNTimerGetNowTime();
        }
        return 0;
    };
    // The thread's start re-bases existing events; let that pass first.
    waitRounds(t, 1);
    // Long enough that a loaded machine cannot pass the due time between the
    // wait below and the reset.
    const QN_UINT64 period = 3000;
    QNTimerUserEvent* ev = t.createEvent(period, 0xFFFFFFFFu, cb, 0, &s);
    ASSERT_NE(ev, nullptr);
    // The pointer handed to users also addresses the timer's own, larger record, so the cast
    // reaches its bookkeeping fields.
    const QN_UINT64 created = reinterpret_cast<QNTimerEvent*>(ev)->lastTrigTime;
    // Wait on the clock until shortly before the due time.
    ASSERT_TRUE(omktest::waitUntil([&] { return t.QNTimerGetNowTime() >= created + 200; }));
    ASSERT_EQ(s.firstCall, 0u);
    // Read before the reset, so the reset itself happens at this time or later and both checks
    // below are true lower limits.
    const QN_UINT64 before = t.QNTimerGetNowTime();
    EXPECT_EQ(t.resetEventDuration(ev), 0);
    QNTimerEvent* e = reinterpret_cast<QNTimerEvent*>(ev);
    // The time already gone is added to the due time. For an event created at 1000 and reset at
    // 1200, the call moves from 4000 to 4200 or later.
    EXPECT_GE(e->skipDuration, before - created);
    ASSERT_TRUE(omktest::waitUntil([&] { return s.firstCall != 0; }, std::chrono::milliseconds(period + 10000)));
    EXPECT_GE(s.firstCall, before + period);

    // The two-argument form stores the new period as well as starting it from now.
    EXPECT_EQ(t.resetEventDuration(ev, 2), 0);
    EXPECT_EQ(ev->duration, 2u);
    EXPECT_EQ(t.removeEvent(ev, true), 0);
}

// A participant's QoS change re-times its periodic event from another thread,
// possibly while that event's call runs: the new period holds all the same.
TEST(QNTimer, PeriodSetFromAnotherThreadDuringTheCallHolds)
{
    BlockingEvent s;  // outlives the timer, whose last call may still use it
    std::atomic<int> ticks{0};
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, BlockingEvent::callback, 0, &s);
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(s.waitEntered());
    // From another thread the reset is accepted even though the call is still blocked, unlike the
    // same request from inside the callback.
    EXPECT_EQ(t.resetEventDuration(ev, 60000), 0);
    QNThreadMutexAcquire(&t.m_lock);
    // Read under the lock, because the timer thread handles the same field once the call returns.
    EXPECT_EQ(ev->duration, 60000u);
    QNThreadMutexRelease(&t.m_lock);
    s.release();
    // A 1 ms event as the clock: 50 of its calls are well past the old period.
    auto tick = [](QNTIMER_TRIG_TYPE type, QNTimerUserEvent* e) {
        if (type == NORMAL) {
            ++*static_cast<std::atomic<int>*>(e->param);
        }
        return 0;
    };
    QNTimerUserEvent* clock = t.createEvent(1, 0xFFFFFFFFu, tick, 0, &ticks);
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(omktest::waitUntil([&] { return ticks >= 50; }));
    // Had the old period of 1 ms come back after the call, 50 rounds of the other event would have
    // brought more calls than this one.
    EXPECT_EQ(s.normal, 1);
    EXPECT_EQ(t.removeEvent(clock, true), 0);
    EXPECT_EQ(t.removeEvent(ev, true), 0);
}

// Also when the call that was running sets a period of a minute: the
// removal still comes at once, not a minute later.
TEST(QNTimer, RemovalDuringRunningCallbackGivesOneDeleting)
{
    for (QN_UINT64 periodAfter : {QN_UINT64(0), QN_UINT64(60000)}) {
        SCOPED_TRACE(periodAfter);
        BlockingEvent s;  // outlives the timer, whose last call may still use it
        // With 60000 the callback changes its period after the removal was requested, and the
        // deletion must not wait for that new due time.
        s.periodAfter = periodAfter;
        QNTimer t;
        ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
        QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, BlockingEvent::callback, 0, &s);
        ASSERT_NE(ev, nullptr);
        ASSERT_TRUE(s.waitEntered());
        // Without the synchronous flag the removal returns while the call is still blocked; the
        // DELETING call can come only after it.
        EXPECT_EQ(t.removeEvent(ev, false), 0);
        s.release();
        ASSERT_TRUE(omktest::waitUntil([&] { return s.deleting == 1; }));
        ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
        waitRounds(t, 5);
        EXPECT_EQ(s.deleting, 1);
        // The blocked call remains the only NORMAL one: after the removal request no further due
        // time is served.
        EXPECT_EQ(s.normal, 1);
    }
}

TEST(QNTimer, SyncRemovalDuringRunningCallbackOutlivesNoEvent)
{
    BlockingEvent s;  // outlives the timer, whose last call may still use it
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, BlockingEvent::callback, 0, &s);
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(s.waitEntered());
    std::atomic<bool> returned{false};
    // Starts at a value other than the expected 0, so a remover that did not store its result
    // would be noticed.
    std::atomic<int> rc{-100};
    std::thread remover([&] {
        rc = t.removeEvent(ev, true);
        returned = true;
    });
    // The remover has marked the event and waits for the running call.
    auto marked = [&] {
        QNThreadMutexAcquire(&t.m_lock);
        // The event can still be read here: its callback is blocked, so the timer thread cannot
        // have deleted it yet.
        bool d = ev->delFlag;
        QNThreadMutexRelease(&t.m_lock);
        return d;
    };
    EXPECT_TRUE(omktest::waitUntil(marked));
    // The remover is known to have marked the event, so not having returned means it is waiting
    // for the blocked call.
    EXPECT_FALSE(returned.load());
    s.release();
    remover.join();
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(omktest::waitUntil([&] { return s.deleting == 1; }));
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
    EXPECT_EQ(s.normal, 1);
}

TEST(QNTimer, StopWhileSyncRemoverWaitsFreesNothingEarly)
{
    BlockingEvent s;
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, BlockingEvent::callback, 0, &s);
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(s.waitEntered());
    std::thread remover([&] { EXPECT_EQ(t.removeEvent(ev, true), 0); });
    // The stop must meet a remover that is already waiting, so the test first watches the count of
    // waiting synchronous removers.
    ASSERT_TRUE(omktest::waitUntil([&] {
        QNThreadMutexAcquire(&t.m_lock);
        bool waiting = t.m_syncRemovals > 0;
        QNThreadMutexRelease(&t.m_lock);
        return waiting;
    }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        t.stopTimer();
        stopped = true;
    });
    // The callback is let go only after the stop was launched. Timer thread, stopper and remover
    // then finish in whatever order they get the lock, and still one DELETING call must result.
    s.release();
    stopper.join();
    remover.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_EQ(s.deleting, 1);
}

TEST(QNTimer, ConcurrentCreateAndRemoveGiveExactlyOneDeleting)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    const int threads = 8, perThread = 40;
    std::vector<std::unique_ptr<Record>> records;
    for (int i = 0; i < threads * perThread; ++i) {
        records.emplace_back(new Record());
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w) {
        pool.emplace_back([&, w] {
            for (int i = 0; i < perThread; ++i) {
                // Each of the 320 events has a record of its own, so a doubled or missing DELETING
                // call can be pinned on one event and cannot cancel out in a sum.
                Record* r = records[w * perThread + i].get();
                QNTimerUserEvent* ev = t.createEvent(1 + (i % 3), 0xFFFFFFFFu, recordCallback, 0, r);
                if (ev == nullptr) {
                    failures++;
                    continue;
                }
                // Even numbers wait for a NORMAL call first, odd ones are removed right away,
                // perhaps before they fell due.
                if (i % 2 == 0 && !omktest::waitUntil([&] { return r->normal >= 1; })) {
                    failures++;
                }
                // Combined with the test on even numbers this covers all four cases in turn: 0
                // waits and removes synchronously, 1 only removes synchronously, 2 waits and
                // removes asynchronously, 3 only removes asynchronously.
                const bool sync = i % 4 < 2;
                t.removeEvent(ev, sync);
                if (sync) {
                    // Once a synchronous removal has returned, no call may be running. The flag
                    // set next makes the callback count any call that starts later.
                    if (r->inNormal) {
                        failures++;
                    }
                    r->removedSync = true;
                }
            }
        });
    }
    for (auto& th : pool) {
        th.join();
    }
    EXPECT_EQ(failures, 0);
    // Asynchronous removals may still be pending after the threads have ended, so the records are
    // compared once the id set is empty.
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
    waitRounds(t, 5);
    for (auto& r : records) {
        EXPECT_EQ(r->deleting, 1);
        EXPECT_EQ(r->normalAfterDeleting, 0);
        EXPECT_EQ(r->normalAfterSyncRemove, 0);
    }
}

TEST(QNTimer, StopDeliversDeletingToRemainingEvents)
{
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    Record r;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(t.createEvent(100000, 1, recordCallback, 0, &r), nullptr);
    }
    // The stop makes the DELETING calls itself before it returns, so neither the count nor the id
    // set needs a wait.
    EXPECT_EQ(t.stopTimer(), 0);
    EXPECT_EQ(r.deleting, 5);
    EXPECT_EQ(idsInUse(t), 0u);
    // It may be started again.
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    Record again;
    ASSERT_NE(t.createEvent(1, 1, recordCallback, 0, &again), nullptr);
    ASSERT_TRUE(omktest::waitUntil([&] { return again.normal == 1; }));
    EXPECT_EQ(t.stopTimer(), 0);
    EXPECT_EQ(again.deleting, 1);
}

TEST(QNTimer, The65536thEventIsRefused)
{
    std::atomic<int> deletions{0};
    auto cb = [](QNTIMER_TRIG_TYPE type, QNTimerUserEvent* ev) {
        if (type == DELETING) {
            ++*static_cast<std::atomic<int>*>(ev->param);
        }
        return 0;
    };
    {
        // The block ends the timer before the deletions are counted. It is not started, so the
        // destructor delivers them.
        QNTimer t;
        for (int i = 0; i < 65535; ++i) {
            QNTimerUserEvent* ev = t.createEvent(100000, 1, cb, 0, &deletions);
            ASSERT_NE(ev, nullptr) << i;
            // The ids run from 0 to 65534 without a gap, which makes 65535 events the most a timer
            // holds.
            ASSERT_EQ(ev->id, i);
        }
        // The capture encloses just the refused creation, so the comparison covers exactly what
        // that one call prints.
        testing::internal::CaptureStdout();
        QNTimerUserEvent* refused = t.createEvent(100000, 1, cb, 0, &deletions);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(out, "too many events.\n");
    }
    // The refused event adds nothing: it was not registered and gets no DELETING call.
    EXPECT_EQ(deletions, 65535);
}

// True while at least one synchronous removeEvent waits for a running call. The count is read
// under the timer's lock, as it changes under other threads.
bool syncRemoverWaits(QNTimer& t)
{
    QNThreadMutexAcquire(&t.m_lock);
    bool waiting = t.m_syncRemovals > 0;
    QNThreadMutexRelease(&t.m_lock);
    return waiting;
}

TEST(QNTimer, RemovalTwiceGivesOneDeleting)
{
    BlockingEvent s;  // outlives the timer, whose last call may still use it
    s.blockDeleting = true;
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    QNTimerUserEvent* ev = t.createEvent(100000, 1, BlockingEvent::callback, 0, &s);
    ASSERT_NE(ev, nullptr);
    // The blocked DELETING call keeps the event alive for the second removal,
    // whatever the timer thread has reached by then.
    EXPECT_EQ(t.removeEvent(ev, false), 0);
    // A repeated removal also reports success but must not bring a second DELETING call.
    EXPECT_EQ(t.removeEvent(ev, false), 0);
    s.release();
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
    waitRounds(t, 3);
    EXPECT_EQ(s.deleting, 1);
}

TEST(QNTimer, SyncRemovalDuringDeletingWaitsForTheCallAndNothingIsFreedUnderIt)
{
    BlockingEvent s;  // outlives the timer, whose last call may still use it
    s.blockDeleting = true;
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    QNTimerUserEvent* ev = t.createEvent(100000, 1, BlockingEvent::callback, 0, &s);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(t.removeEvent(ev, false), 0);
    ASSERT_TRUE(s.waitEntered());  // the DELETING call runs now
    std::atomic<bool> returned{false};
    std::thread late([&] {
        // Comes after the deletion has begun. It still succeeds, but has to wait until the running
        // DELETING call has returned.
        EXPECT_EQ(t.removeEvent(ev, true), 0);
        returned = true;
    });
    ASSERT_TRUE(omktest::waitUntil([&] { return syncRemoverWaits(t); }));
    // The blocked call has not been released, so a remover that is back already would not have
    // waited for it.
    EXPECT_FALSE(returned.load());
    s.release();
    late.join();
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
    waitRounds(t, 3);
    EXPECT_EQ(s.deleting, 1);
    EXPECT_EQ(s.normal, 0);
}

TEST(QNTimer, RemovalFromSeveralThreadsAtOnceGivesOneDeleting)
{
    for (bool blockDeleting : {false, true}) {
        BlockingEvent s;  // outlives the timer
        s.blockDeleting = blockDeleting;
        QNTimer t;
        ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
        // Endless, period 1: removals meet both NORMAL and DELETING calls.
        QNTimerUserEvent* ev = t.createEvent(1, 0xFFFFFFFFu, BlockingEvent::callback, 0, &s);
        ASSERT_NE(ev, nullptr);
        // In this variant NORMAL calls pass without blocking, so a first removal is needed to
        // bring the DELETING call that will block.
        if (blockDeleting) {
            EXPECT_EQ(t.removeEvent(ev, false), 0);
        }
        ASSERT_TRUE(s.waitEntered());  // a NORMAL or the DELETING call blocks
        // Three synchronous removers wait for the blocked call, three others
        // return at once; only then may the event go.
        std::atomic<int> asyncDone{0};
        std::vector<std::thread> removers;
        for (int i = 0; i < 6; ++i) {
            removers.emplace_back([&, i] {
                // Removers 0, 2 and 4 are synchronous, 1, 3 and 5 are not. Each must get 0,
                // although the event is already marked for deletion by another.
                EXPECT_EQ(t.removeEvent(ev, i % 2 == 0), 0);
                if (i % 2 != 0) {
                    ++asyncDone;
                }
            });
        }
        // Both halves must be in place before the release: three removers waiting and three
        // already back. Otherwise a late one could reach for an event that is gone.
        ASSERT_TRUE(omktest::waitUntil([&] {
            QNThreadMutexAcquire(&t.m_lock);
            const bool waiting = t.m_syncRemovals == 3;
            QNThreadMutexRelease(&t.m_lock);
            return waiting && asyncDone == 3;
        }));
        s.release();
        for (auto& th : removers) {
            th.join();
        }
        ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
        waitRounds(t, 3);
        EXPECT_EQ(s.deleting, 1) << blockDeleting;
    }
}

TEST(QNTimer, DueTimesBeyondTheKeyRangeMeanNever)
{
    // Values around 2 to the power of 48 and at the top of 64 bits. The second stays below that
    // power by itself, but passes it once the current time is added. With the last, a plain sum
    // would wrap: 5000 plus the maximum gives 4999, a time already past.
    const QN_UINT64 periods[] = {1ULL << 48, (1ULL << 48) - 1, 1ULL << 60, ~0ULL};
    QNTimer t;
    ASSERT_EQ(t.startTimer(0xFFFFFFFFu), 0);
    std::vector<std::unique_ptr<Record>> records;
    std::vector<QNTimerUserEvent*> evs;
    for (QN_UINT64 period : periods) {
        records.emplace_back(new Record());
        evs.push_back(t.createEvent(period, 0xFFFFFFFFu, recordCallback, 0, records.back().get()));
        ASSERT_NE(evs.back(), nullptr);
    }
    waitRounds(t, 20);
    for (size_t i = 0; i < evs.size(); ++i) {
        EXPECT_EQ(records[i]->normal, 0) << periods[i];
        // A new period from now saturates the same way.
        EXPECT_EQ(t.resetEventDuration(evs[i]), 0);
        EXPECT_EQ(t.resetEventDuration(evs[i], periods[i]), 0);
    }
    waitRounds(t, 5);
    for (size_t i = 0; i < evs.size(); ++i) {
        EXPECT_EQ(records[i]->normal, 0) << periods[i];
        // An event that does not fall due can still be removed, and its DELETING call comes
        // without waiting for the due time.
        EXPECT_EQ(t.removeEvent(evs[i], true), 0);
    }
    ASSERT_TRUE(omktest::waitUntil([&] { return idsInUse(t) == 0; }));
    EXPECT_EQ(t.stopTimer(), 0);
    for (auto& r : records) {
        EXPECT_EQ(r->deleting, 1);
    }
}

}  // namespace

TEST(QNTimer, EmptyEventMapHeadReadsKeyZero)
{
    // The timer thread reads begin()'s key before comparing it with end().
    QNTimer::EVENT_MAP events;
    // In an empty map the first position is also the end position, so the two reads below go
    // through end() and must give key 0 and a null event.
    EXPECT_TRUE(events.begin() == events.end());
    EXPECT_EQ(0u, (*events.begin()).first);
    EXPECT_EQ(nullptr, (*events.begin()).second);
}
