// The Windows timer queue (waitable timers armed by the queue's thread) and
// the user timers over it: what it shares with the Linux queue, and where it
// differs: timers armed at start, an interval of 0 or below firing once,
// cancelled and one-shot timers kept in the table, more than 64 timers.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../OMKKernel/KernelLogCapture.h"
#include "../OMKKernel/TimerRecorder.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/TimerQueue.h"
#include "QNBase/QNGlobal.h"

using kerneltest::Captured;
using kerneltest::LogCapture;
using kerneltest::monotonicMs;
using kerneltest::TickRecorder;

namespace {

// Wine's timers run on a loaded host: generous, but well below a period.
const int64_t kSlackMs = 30;

TimerCallback recordInto(TickRecorder& rec)
{
    return [&rec](int64_t counter, int64_t interval) { rec.record(counter, interval); };
}

bool contains(const std::vector<Captured>& records, const std::string& text)
{
    for (const auto& r : records) {
        if (r.text == text)
            return true;
    }
    return false;
}

int64_t counterOf(TimerQueue& q, uint32_t id)
{
    std::map<int, int64_t> counters;
    q.summary(counters);
    auto it = counters.find(int(id));
    return it == counters.end() ? -1 : it->second;
}

}  // namespace

TEST(WinTimerQueue, IdsAreSharedAcrossQueuesAndNeverReused)
{
    TimerQueue a("A", 0);
    TimerQueue b("B", 0);
    auto noop = [](int64_t, int64_t) {};
    const uint32_t first = a.add(1000, true, false, noop);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(b.add(1000, true, false, noop), first + 1);
    EXPECT_TRUE(a.cancel(first));
    EXPECT_EQ(a.add(1000, true, false, noop), first + 2);
}

TEST(WinTimerQueue, EmptyCallbackIsRefusedAndIntervalsOfZeroOrBelowFireOnceAfterAMillisecond)
{
    LogCapture capture;
    TimerQueue q("Q", 0);
    EXPECT_EQ(q.add(100, true, false, TimerCallback()), 0u);
    EXPECT_TRUE(contains(capture.take(), "Q不能添加定时器：定时器回调函数对象为NULL"));
    TickRecorder zero;
    TickRecorder negative;
    const uint32_t z = q.add(0, true, false, recordInto(zero));
    const uint32_t n = q.add(-5, true, false, recordInto(negative));
    ASSERT_NE(z, 0u);
    ASSERT_NE(n, 0u);
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(zero.waitCount(1));
    ASSERT_TRUE(negative.waitCount(1));
    EXPECT_LE(zero.ticks()[0].atMs - begin, kSlackMs);
    EXPECT_FALSE(zero.waitCount(2, 150));
    EXPECT_EQ(negative.count(), 1u);
    // Fired and closed, the records stay listed until the queue is cleared.
    EXPECT_EQ(counterOf(q, z), 1);
    EXPECT_EQ(counterOf(q, n), 1);
    q.clear();
    EXPECT_EQ(counterOf(q, z), -1);
}

TEST(WinTimerQueue, ATimerAddedBeforeTheStartFirstFiresOneIntervalAfterIt)
{
    TickRecorder rec;
    TimerQueue q("Later", 0);
    q.add(200, true, false, recordInto(rec));
    // Not armed yet: nothing fires while the queue is stopped.
    EXPECT_FALSE(rec.waitCount(1, 300));
    const int64_t started = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1));
    EXPECT_GE(rec.ticks()[0].atMs - started, 200 - kSlackMs);
    EXPECT_LE(rec.ticks()[0].atMs - started, 200 + kSlackMs);
    EXPECT_EQ(rec.ticks()[0].a, 1);
}

TEST(WinTimerQueue, CancelledTimerStaysListedAndNeverFiresAgain)
{
    LogCapture capture;
    TickRecorder rec;
    TimerQueue q("Cancel", 0);
    const uint32_t id = q.add(20, true, false, recordInto(rec));
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(2));
    ASSERT_TRUE(q.cancel(id));
    const size_t atCancel = rec.count();
    EXPECT_FALSE(rec.waitCount(atCancel + 1, 150));
    EXPECT_EQ(counterOf(q, id), int64_t(atCancel));
    EXPECT_FALSE(q.cancel(id + 1000));
    EXPECT_TRUE(contains(capture.take(), "Cancel取消定时器失败：未找到定时器" + std::to_string(id + 1000)));
}

TEST(WinTimerQueue, StateChangesThatDoNotApplyAreRefusedWithTheirRecord)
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
            EXPECT_TRUE(contains(records, c.record)) << c.what;
        else
            EXPECT_TRUE(records.empty()) << c.what;
    }
}

TEST(WinTimerQueue, StartAheadArmsEveryTimerForThatTime)
{
    TickRecorder periodic;
    TickRecorder once;
    TimerQueue q("Ahead", 0);
    q.add(100, true, false, recordInto(periodic));
    q.add(300, false, false, recordInto(once));
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start(base::qnGetCurrentMicroSeconds() + 1000000));
    ASSERT_TRUE(periodic.waitCount(1, 5000));
    ASSERT_TRUE(once.waitCount(1, 5000));
    for (const auto& t : {periodic.ticks()[0], once.ticks()[0]}) {
        EXPECT_GE(t.atMs - begin, 1000 - kSlackMs);
        EXPECT_LE(t.atMs - begin, 1000 + kSlackMs);
        EXPECT_EQ(t.a, 1);
    }
    ASSERT_TRUE(periodic.waitCount(3));
    EXPECT_NEAR(kerneltest::meanPeriod(periodic.ticks(), 0), 100.0, double(kSlackMs));
    EXPECT_EQ(once.count(), 1u);
}

TEST(WinTimerQueue, PausedPeriodsGiveOneMoreCountOnResume)
{
    TickRecorder rec;
    TimerQueue q("Pause", 0);
    q.add(50, true, false, recordInto(rec));
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1));
    ASSERT_TRUE(q.pause());
    const size_t held = rec.count();
    EXPECT_FALSE(rec.waitCount(held + 2, 500));
    const size_t before = rec.count();
    const int64_t resumed = monotonicMs();
    ASSERT_TRUE(q.resume(0));
    ASSERT_TRUE(rec.waitCount(before + 2));
    const auto ticks = rec.ticks();
    EXPECT_EQ(ticks[before].a, ticks[before - 1].a + 1);
    EXPECT_LE(ticks[before].atMs - resumed, kSlackMs);
}

TEST(WinTimerQueue, StepGrantsOnePassToAPausedQueue)
{
    TickRecorder rec;
    TimerQueue q("Step", 0);
    q.add(20, true, false, recordInto(rec));
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(1));
    ASSERT_TRUE(q.pause());
    const size_t held = rec.count();
    EXPECT_FALSE(rec.waitCount(held + 2, 100));
    const size_t before = rec.count();
    ASSERT_TRUE(q.step(0));
    ASSERT_TRUE(rec.waitCount(before + 1));
    EXPECT_FALSE(rec.waitCount(before + 2, 150));
}

TEST(WinTimerQueue, SpeedAndResetRearmAtTheNextPass)
{
    struct Case {
        const char* what;
        double factor;
        bool fixSpeed;
        int64_t reset;  // 0: none
        double period;
    };
    const Case cases[] = {
        {"twice as fast", 2.0, false, 0, 50},
        {"a factor of 0 is ignored", 0.0, false, 0, 100},
        {"fixed speed", 2.0, true, 0, 100},
        {"new interval at the timer's speed", 2.0, false, 200, 100},
    };
    for (const auto& c : cases) {
        TickRecorder rec;
        TimerQueue q("Speed", 0);
        const uint32_t id = q.add(100, true, c.fixSpeed, recordInto(rec));
        q.speed(c.factor);
        q.reset(id, 0);  // ignored
        if (c.reset > 0)
            q.reset(id, c.reset);
        ASSERT_TRUE(q.start());
        ASSERT_TRUE(rec.waitCount(6)) << c.what;
        EXPECT_NEAR(kerneltest::meanPeriod(rec.ticks(), 0), c.period, double(kSlackMs)) << c.what;
        EXPECT_EQ(rec.ticks()[0].b, c.reset > 0 ? c.reset : 100) << c.what;
    }
}

TEST(WinTimerQueue, SpeedFarAboveTheIntervalGivesOneMillisecondSilently)
{
    TickRecorder rec;
    TimerQueue q("Fast", 0);
    q.add(100, true, false, recordInto(rec));
    testing::internal::CaptureStderr();
    q.speed(1000.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(50, 3000));
    EXPECT_LT(monotonicMs() - begin, 2000);  // fifty 100 ms periods take five seconds
}

TEST(WinTimerQueue, SummaryKeepsTheEntriesAlreadyInTheMapAndResetZeroesCounters)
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
    EXPECT_EQ(counterOf(q, fast), 0);
}

TEST(WinTimerQueue, StopFromItsOwnCallbackIsRefusedAndTheQueueGoesOn)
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

TEST(WinTimerQueue, AThrowingCallbackIsLoggedAndTheQueueGoesOn)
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
    EXPECT_TRUE(contains(capture.take(), "Throw定时器回调抛出异常：boom"));
}

TEST(WinTimerQueue, MoreTimersThanOneWaitTakesAllFire)
{
    // Three groups of at most 64 waitable timers.
    const int kTimers = 150;
    const int64_t kWanted = 5;
    TimerQueue q("Many", 0);
    std::vector<std::atomic<int64_t>> counts(kTimers);
    for (int i = 0; i < kTimers; ++i)
        ASSERT_NE(q.add(50, true, false, [&counts, i](int64_t counter, int64_t) { counts[i] = counter; }), 0u);
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    auto allReached = [&] {
        for (const auto& c : counts) {
            if (c.load() < kWanted)
                return false;
        }
        return true;
    };
    while (!allReached() && monotonicMs() - begin < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t elapsed = monotonicMs() - begin;
    ASSERT_TRUE(q.stop());
    EXPECT_TRUE(allReached()) << "after " << elapsed << " ms";
    for (const auto& c : counts)
        EXPECT_LE(c.load(), elapsed / 50 + 1);  // never more than the expiries
}

TEST(WinTimerQueue, AddAndCancelFromAnotherThreadWhileDispatching)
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
    std::thread churn([&] {
        std::vector<std::pair<uint32_t, std::shared_ptr<Watch>>> live;
        const int64_t end = monotonicMs() + 1500;
        while (monotonicMs() < end) {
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
    EXPECT_GT(cancels.load(), 50);
    EXPECT_GT(dispatched.load(), 20);
}

namespace {

void recordTick(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    static_cast<TickRecorder*>(userData)->record(count, intervalMs, totalMs, userData);
}

}  // namespace

TEST(WinLocalTimer, FirstTickComesOneIntervalAfterTheStartThenRoundsAndTotals)
{
    TickRecorder rec;
    OMKHandle timer = omkCreateTimer(100, 1, recordTick, &rec);
    ASSERT_NE(timer, OMK_INVALID_HANDLE);
    // Created stopped: on Windows the timer is armed by its start.
    EXPECT_FALSE(rec.waitCount(1, 250));
    const int64_t started = monotonicMs();
    omkStartTimer(timer);
    ASSERT_TRUE(rec.waitCount(3));
    omkStopTimer(timer);
    const auto ticks = rec.ticks();
    EXPECT_GE(ticks[0].atMs - started, 100 - kSlackMs);
    EXPECT_LE(ticks[0].atMs - started, 100 + kSlackMs);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].a, int64_t(i + 1));
        EXPECT_EQ(ticks[i].b, 100);
        EXPECT_EQ(ticks[i].c, 100 * int64_t(i + 1));
        EXPECT_EQ(ticks[i].user, &rec);
    }
    const size_t atStop = rec.count();
    EXPECT_FALSE(rec.waitCount(atStop + 1, 250));
    omkDestroyTimer(timer);
    omkStartTimer(timer);  // destroyed: nothing happens
}

TEST(WinLocalTimer, SingleZeroTicksOnceAndBadArgumentsAreRefused)
{
    TickRecorder rec;
    OMKHandle timer = omkCreateTimer(50, 0, recordTick, &rec);
    ASSERT_NE(timer, OMK_INVALID_HANDLE);
    omkStartTimer(timer);
    ASSERT_TRUE(rec.waitCount(1));
    EXPECT_FALSE(rec.waitCount(2, 200));
    EXPECT_EQ(rec.ticks()[0].c, 50);
    omkDestroyTimer(timer);
    EXPECT_EQ(omkCreateTimer(0, 1, recordTick, &rec), OMK_INVALID_HANDLE);
    EXPECT_EQ(omkCreateTimer(100, 0, nullptr, nullptr), OMK_INVALID_HANDLE);
}
