// Where the Windows timer queue (waitable timers armed by the queue's
// thread) and the user timers over it differ from Linux: timers armed at the
// start, an interval of 0 or below firing once, cancelled and one-shot timers
// kept in the table, no line for a speed far above the interval. The cases
// both share are tests/OMKKernel/TimerQueue_test.cpp's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../OMKKernel/KernelLogCapture.h"
#include "../OMKKernel/TimerRecorder.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/TimerQueue.h"
#include "QNBase/QNGlobal.h"
#include "TestTimeouts.h"

using kerneltest::Captured;
using kerneltest::LogCapture;
using kerneltest::monotonicMs;
using kerneltest::TickRecorder;

namespace {

// How much earlier than its due time Wine's timer may seem to fire, by the
// rounding of the two clocks. Late is allowed up to kPromptLimit: on a loaded
// host a dispatch waits for the processor.
const int64_t kSlackMs = 30;
const int64_t kPromptMs = omktest::kPromptLimit.count();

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
    EXPECT_LE(zero.ticks()[0].atMs - begin, kPromptMs);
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
    EXPECT_LE(rec.ticks()[0].atMs - started, 200 + kPromptMs);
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

TEST(WinTimerQueue, SpeedFarAboveTheIntervalGivesOneMillisecondSilently)
{
    TickRecorder rec;
    TimerQueue q("Fast", 0);
    q.add(100, true, false, recordInto(rec));
    testing::internal::CaptureStderr();
    q.speed(1000.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Fifty 1 ms periods take less than fifty of the 100 ms ones it was set
    // from, however late a busy machine runs each.
    const int64_t asSet = 50 * 100;
    const int64_t begin = monotonicMs();
    ASSERT_TRUE(q.start());
    ASSERT_TRUE(rec.waitCount(50));
    EXPECT_LT(monotonicMs() - begin, asSet);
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
    // Not at the start, nor one interval after the creation (before it).
    EXPECT_GE(ticks[0].atMs - started, 100 - kSlackMs);
    EXPECT_LE(ticks[0].atMs - started, 100 + kPromptMs);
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
