// The timer queue: ids, refusals, hold-back, pause, step, speed, re-arming,
// summaries, large and concurrent timer sets and the idle cost. The Windows
// build runs the cases its queue shares (tests/WindowsTests.cmake);
// tests/windows/KernelTimers_test.cpp has those where it differs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

#include "KernelLogTestSupport.h"
#endif
#include "KernelLogCapture.h"
#include "OMKKernel/TimerQueue.h"
#include "QNBase/QNGlobal.h"
#include "TimerRecorder.h"
#include "TestTimeouts.h"

using kerneltest::Captured;
using kerneltest::LogCapture;
using kerneltest::monotonicMs;
using kerneltest::TickRecorder;

namespace {

#ifdef OMK_TEST_UNDER_EMULATOR
const int64_t kSlackMs = 30;  // Wine's and qemu's timers on a loaded host
#else
const int64_t kSlackMs = 20;
#endif

// Declare the recorder before its queue: the queue's thread may still call it
// until the queue is destroyed.
TimerCallback recordInto(TickRecorder& rec)
{
    return [&rec](int64_t counter, int64_t interval) { rec.record(counter, interval); };
}

Captured warn(const std::string& text)
{
    return {omklog::WARN, "Framework", text};
}

bool contains(const std::vector<Captured>& records, const Captured& wanted)
{
    for (const auto& r : records) {
        if (r == wanted)
            return true;
    }
    return false;
}

}  // namespace

TEST(TimerQueue, IdsAreSharedAcrossQueuesAndNeverReused)
{
    TimerQueue a("A", 0);
    TimerQueue b("B", 0);
    auto noop = [](int64_t, int64_t) {};
    const uint32_t first = a.add(1000, true, false, noop);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(b.add(1000, true, false, noop), first + 1);
    EXPECT_TRUE(a.cancel(first));
    EXPECT_EQ(a.add(1000, true, false, noop), first + 2);
    EXPECT_EQ(b.add(1000, true, false, noop), first + 3);
}

TEST(TimerQueue, AddRefusesAnEmptyCallbackAndANegativeIntervalAndKeepsAZeroInterval)
{
    LogCapture capture;
    TimerQueue q("Q", 0);
    EXPECT_EQ(q.add(100, true, false, TimerCallback()), 0u);
    EXPECT_EQ(q.add(-5, true, false, [](int64_t, int64_t) {}), 0u);
    const auto records = capture.take();
    EXPECT_TRUE(contains(records, warn("Q不能添加定时器：定时器回调函数对象为NULL")));
    EXPECT_TRUE(contains(records, warn("Q能添加定时器：timerfd设置定时间隔失败")));

    TickRecorder rec;
    const uint32_t id = q.add(0, true, false, recordInto(rec));
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(q.start());
    EXPECT_FALSE(rec.waitCount(1, 200));
    std::map<int, int64_t> counters;
    q.summary(counters);
    EXPECT_EQ(counters.count(int(id)), 1u);
}

TEST(TimerQueue, OneShotTimerFiresOnceAndLeavesTheTable)
{
    TickRecorder rec;
    TimerQueue q("Once", 0);
    const uint32_t id = q.add(30, false, false, recordInto(rec));
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1));
    EXPECT_FALSE(rec.waitCount(2, 150));
    std::map<int, int64_t> counters;
    q.summary(counters);
    EXPECT_TRUE(counters.empty());
    LogCapture capture;
    EXPECT_FALSE(q.cancel(id));
    EXPECT_TRUE(contains(capture.take(), warn("Once取消定时器失败：未找到定时器" + std::to_string(id))));
}

TEST(TimerQueue, StateChangesThatDoNotApplyAreRefusedWithTheirRecord)
{
    TimerQueue q("S", 0);
    LogCapture capture;
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool result;
        const char* record;  // null: none expected
    };
    const std::vector<Case> cases = {
        {"first start", [&] { return q.start(); }, true, nullptr},
        {"second start", [&] { return q.start(); }, false, "S不能启动定时器队列：定时器队列未停止"},
        {"step while running", [&] { return q.step(); }, false, "S不能单步：定时器队列已停止，或未处于暂停状态"},
        {"stop", [&] { return q.stop(); }, true, nullptr},
        {"stop when stopped", [&] { return q.stop(); }, false, nullptr},
        {"pause when stopped", [&] { return q.pause(); }, false, "S不能暂停：定时器队列已停止"},
        {"resume when stopped", [&] { return q.resume(); }, false, "S不能继续：定时器队列已停止"},
        {"start again", [&] { return q.start(); }, true, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.what;
        const auto records = capture.take();
        if (c.record != nullptr)
            EXPECT_TRUE(contains(records, warn(c.record))) << c.what;
        else
            EXPECT_TRUE(records.empty()) << c.what;
    }
}

TEST(TimerQueue, StartAheadHoldsBackEveryCallbackThenFiresEachOverdueTimerOnce)
{
    TickRecorder periodic;
    TickRecorder once;
    TimerQueue q("Ahead", 0);
    q.add(100, true, false, recordInto(periodic));
    q.add(300, false, false, recordInto(once));
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start(base::qnGetCurrentMicroSeconds() + 2000000));
    ASSERT_TRUE(periodic.waitCount(1, 5000));
    ASSERT_TRUE(once.waitCount(1, 5000));
    const auto p = periodic.ticks();
    const auto o = once.ticks();
    // Never before the start; once it has come, at once.
    EXPECT_GE(p[0].atMs - begin, 2000 - kSlackMs);
    EXPECT_LE(p[0].atMs - begin, 2000 + omktest::kPromptLimit.count());
    EXPECT_GE(o[0].atMs - begin, 2000 - kSlackMs);
    EXPECT_LE(o[0].atMs - begin, 2000 + omktest::kPromptLimit.count());
    // Nineteen periods were due: one dispatch, counted once.
    EXPECT_EQ(p[0].a, 1);
    ASSERT_TRUE(periodic.waitCount(2));
    EXPECT_EQ(periodic.ticks()[1].a, 2);
    EXPECT_EQ(once.count(), 1u);
}

// The period is longer than "at once" may take on a starved machine, and the
// queue resumes just after an expiry: a queue that waited for the timer's next
// expiry would be most of a period late, and ten overdue counts would come
// before that expiry.
TEST(TimerQueue, TenPausedPeriodsGiveOneMoreCountOnResume)
{
    const int64_t kPeriod = 2 * omktest::kPromptLimit.count();
    TickRecorder rec;
    TimerQueue q("Pause", 0);
    // Armed by add: it expires every period from then on.
    const int64_t addedFrom = monotonicMs();
    q.add(kPeriod, true, false, recordInto(rec));
    const int64_t addedBy = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1, kPeriod + omktest::kStallLimit.count()));
    ASSERT_TRUE(q.pause());
    const size_t held = rec.count();
    const int64_t expiries = (monotonicMs() - addedFrom) / kPeriod + 10;
    const int64_t resumeAt = addedBy + expiries * kPeriod + 10;
    // A callback already past the pause check may still land.
    EXPECT_FALSE(rec.waitCount(held + 2, resumeAt - monotonicMs()));
    const size_t before = rec.count();
    const int64_t resumed = monotonicMs();
    ASSERT_TRUE(q.resume(0));
    ASSERT_TRUE(rec.waitCount(before + 2, kPeriod + omktest::kStallLimit.count()));
    const auto ticks = rec.ticks();
    EXPECT_EQ(ticks[before].a, ticks[before - 1].a + 1);
    EXPECT_LT(ticks[before].atMs - resumed, omktest::kPromptLimit.count());
    // The next count waits for the next expiry.
    EXPECT_GE(ticks[before + 1].atMs, addedFrom + (expiries + 1) * kPeriod);
    EXPECT_EQ(ticks[before + 1].a, ticks[before].a + 1);
}

TEST(TimerQueue, StepGrantsOnePassToAPausedQueue)
{
    TickRecorder rec;
    TimerQueue q("Step", 0);
    q.add(20, true, false, recordInto(rec));
    ASSERT_TRUE(q.pause());  // before start: start clears it
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1));
    ASSERT_TRUE(q.pause());
    const size_t held = rec.count();
    EXPECT_FALSE(rec.waitCount(held + 2, 100));
    const size_t before = rec.count();
    ASSERT_TRUE(q.step(0));
    ASSERT_TRUE(rec.waitCount(before + 1));
    EXPECT_FALSE(rec.waitCount(before + 2, 150));
    EXPECT_EQ(rec.ticks()[before].a, rec.ticks()[before - 1].a + 1);
}

namespace {

// A timer never fires before its interval, and then at once: intervals that
// differ by more than that allowance tell the effective interval apart on a
// starved machine too.
const int64_t kLongInterval = 4 * omktest::kPromptLimit.count();

void expectFirstTickAfter(TickRecorder& rec, int64_t begin, int64_t intervalMs, const std::string& what)
{
    ASSERT_TRUE(rec.waitCount(1, intervalMs + omktest::kStallLimit.count())) << what;
    const int64_t at = rec.ticks()[0].atMs - begin;
    EXPECT_GE(at, intervalMs - kSlackMs) << what;
    EXPECT_LE(at, intervalMs + omktest::kPromptLimit.count()) << what;
}

}  // namespace

TEST(TimerQueue, SpeedRescalesPeriodicTimersThatAreNotFixed)
{
    struct Case {
        double factor;
        bool fixSpeed;
        int64_t interval;
    };
    const Case cases[] = {{2.0, false, kLongInterval / 2}, {0.0, false, kLongInterval}, {2.0, true, kLongInterval}};
    // Side by side: each case waits for its own first tick.
    TickRecorder recs[3];
    std::vector<std::unique_ptr<TimerQueue>> queues;
    const int64_t begin = monotonicMs();
    for (size_t i = 0; i < 3; ++i) {
        queues.emplace_back(new TimerQueue("Speed", 0));
        queues[i]->add(kLongInterval, true, cases[i].fixSpeed, recordInto(recs[i]));
        queues[i]->speed(cases[i].factor);
        ASSERT_TRUE(queues[i]->start());
    }
    for (size_t i = 0; i < 3; ++i)
        expectFirstTickAfter(recs[i], begin, cases[i].interval,
                             "speed " + std::to_string(cases[i].factor) + (cases[i].fixSpeed ? " fixed" : ""));
}

TEST(TimerQueue, SpeedFarAboveTheIntervalGivesOneMillisecondAndSaysSo)
{
    TickRecorder rec;
    TimerQueue q("Fast", 0);
    q.add(100, true, false, recordInto(rec));
    testing::internal::CaptureStderr();
    q.speed(1000.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[OMKernel::TimerQueue::speed] set interval error, will be set to 1\n");
    // Fifty 1 ms periods take less than fifty of the 100 ms ones it was set
    // from, however late a busy machine runs each (each comes at once when
    // due).
    const int64_t asSet = 50 * 100;
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(50, asSet + omktest::kStallLimit.count()));
    EXPECT_LT(monotonicMs() - begin, asSet);
}

TEST(TimerQueue, ResetArmsTheNewIntervalAtTheTimersSpeed)
{
    TickRecorder rec;
    TimerQueue q("Reset", 0);
    const int64_t begin = monotonicMs();
    const uint32_t id = q.add(kLongInterval, true, false, recordInto(rec));
    q.speed(2.0);
    q.reset(id, 0);  // ignored
    q.reset(id, 2 * kLongInterval);
    ASSERT_TRUE(q.start());
    // Not half the old interval, nor the new one unscaled.
    expectFirstTickAfter(rec, begin, kLongInterval, "reset at speed 2");
    EXPECT_EQ(rec.ticks()[0].b, 2 * kLongInterval);  // the interval given, not the effective one
}

TEST(TimerQueue, SummaryKeepsTheEntriesAlreadyInTheMapAndResetZeroesCounters)
{
    TickRecorder rec;
    TimerQueue q("Sum", 0);
    const uint32_t fast = q.add(10, true, false, recordInto(rec));
    const uint32_t slow = q.add(100000, true, false, [](int64_t, int64_t) {});
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(3));
    std::map<int, int64_t> counters = {{int(fast), -7}};
    q.summary(counters);
    EXPECT_EQ(counters[int(fast)], -7);
    EXPECT_EQ(counters[int(slow)], 0);
    ASSERT_TRUE(q.stop());
    q.reset();
    std::map<int, int64_t> zeroed;
    q.summary(zeroed);
    EXPECT_EQ(zeroed[int(fast)], 0);
}

TEST(TimerQueue, StopFromItsOwnCallbackIsRefusedAndTheQueueGoesOn)
{
    TickRecorder rec;
    TimerQueue q("SelfStop", 0);
    std::atomic<int> result(-1);
    q.add(20, true, false, [&](int64_t counter, int64_t interval) {
        if (counter == 1)
            result = q.stop() ? 1 : 0;
        rec.record(counter, interval);
    });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(3));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.load(), 0);
    EXPECT_NE(err.find("线程自己不能等待自己: SelfStop"), std::string::npos) << err;
    EXPECT_TRUE(q.stop());
}

TEST(TimerQueue, AThrowingCallbackIsLoggedAndTheQueueGoesOn)
{
    LogCapture capture;
    TickRecorder rec;
    TimerQueue q("Throw", 0);
    q.add(10, true, false, [&](int64_t counter, int64_t interval) {
        rec.record(counter, interval);
        if (counter == 1)
            throw std::runtime_error("boom");
    });
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(3));
    ASSERT_TRUE(q.stop());
    const Captured error{omklog::ERRR, "Framework", "Throw定时器回调抛出异常：boom"};
    EXPECT_TRUE(contains(capture.take(), error));
}

namespace {

// Every one of count periodic timers reaches wanted dispatches within
// limitMs, and none is dispatched more often than it expired.
void allTimersFire(int count, int64_t periodMs, int64_t wanted, int64_t limitMs)
{
    TimerQueue q("Many", 0);
    std::vector<std::atomic<int64_t>> counts(static_cast<size_t>(count));
    // Each timer expires every period from its add on.
    const int64_t added = monotonicMs();
    for (int i = 0; i < count; ++i)
        ASSERT_NE(q.add(periodMs, true, false, [&counts, i](int64_t counter, int64_t) { counts[size_t(i)] = counter; }),
                  0u);
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    auto allReached = [&] {
        for (const auto& c : counts) {
            if (c.load() < wanted)
                return false;
        }
        return true;
    };
    while (!allReached() && monotonicMs() - begin < limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t elapsed = monotonicMs() - begin;
    ASSERT_TRUE(q.stop());
    // (One more for the clock's millisecond rounding.)
    const int64_t expiries = (monotonicMs() - added) / periodMs + 1;
    EXPECT_TRUE(allReached()) << "after " << elapsed << " ms";
    for (const auto& c : counts)
        EXPECT_LE(c.load(), expiries);  // never more than the expiries until it stopped
}

}  // namespace

TEST(TimerQueue, AThousandTimersAllFireInOneQueue)
{
    // 0.5 s of 10 ms periods on an idle machine: 100,000 callbacks a second,
    // which a starved machine's sanitizer build falls far behind of.
    allTimersFire(1000, 10, 50, omktest::kStallLimit.count());
}

// More than one Windows wait takes (64 handles).
TEST(TimerQueue, AHundredAndFiftyTimersAllFireInOneQueue)
{
    allTimersFire(150, 50, 5, omktest::kStallLimit.count());
}

TEST(TimerQueue, AddAndCancelFromAnotherThreadWhileDispatching)
{
    TimerQueue q("Churn", 0);
    std::atomic<int64_t> dispatched(0);
    for (int i = 0; i < 20; ++i)
        q.add(1, true, false, [&](int64_t, int64_t) { ++dispatched; });
    ASSERT_TRUE(q.start());

    struct Watch {
        std::atomic<bool> cancelled{false};
    };
    std::atomic<int> lateCallbacks(0);
    std::atomic<int> cancels(0);
#ifdef _WIN32
    // Windows arms every timer again whenever the set changes, here every
    // millisecond, and dispatches at most one timer a pass.
    const int64_t kDispatches = 20;
#else
    const int64_t kDispatches = 20 * 100;
#endif
    // Until a hundred cancels and the dispatches have come, however long a
    // busy machine takes over them, as long as they come.
    auto enough = [&] { return cancels.load() > 100 && dispatched.load() > kDispatches; };
    std::thread churn([&] {
        std::vector<std::pair<uint32_t, std::shared_ptr<Watch>>> live;
        for (omktest::StallWatch stall; !enough() && stall.moving(cancels.load() + dispatched.load());) {
            auto watch = std::make_shared<Watch>();
            const uint32_t id = q.add(1, true, false, [watch, &lateCallbacks](int64_t, int64_t) {
                if (watch->cancelled)
                    ++lateCallbacks;
            });
            if (id != 0)
                live.emplace_back(id, watch);
            if (live.size() > 5) {
                if (q.cancel(live.front().first)) {
                    live.front().second->cancelled = true;
                    ++cancels;
                }
                live.erase(live.begin());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto& entry : live) {
            if (q.cancel(entry.first))
                entry.second->cancelled = true;
        }
    });
    churn.join();
    ASSERT_TRUE(q.stop());
    EXPECT_EQ(lateCallbacks.load(), 0);
    EXPECT_GT(cancels.load(), 100);
    EXPECT_GT(dispatched.load(), kDispatches);
}

#ifndef _WIN32
TEST(TimerQueue, AStartedQueueWithoutTimersCostsLittle)
{
    // In a child of its own: the process's other threads cost nothing there.
    const int rc = kerneltest::inChild([] {
        TimerQueue q("Idle", 0);
        CHILD_CHECK(q.start());
        auto cpuUs = [] {
            rusage usage = {};
            getrusage(RUSAGE_SELF, &usage);
            return int64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
                   usage.ru_stime.tv_usec;
        };
        const int64_t before = cpuUs();
        std::this_thread::sleep_for(std::chrono::seconds(1));  // measuring, not waiting for anything
        const int64_t used = cpuUs() - before;
        CHILD_CHECK(q.stop());
        std::fprintf(stderr, "idle queue: %lld us of CPU in one second\n", static_cast<long long>(used));
        CHILD_CHECK(used < 20000);
        return 0;
    });
    EXPECT_EQ(rc, 0);
}
#endif
