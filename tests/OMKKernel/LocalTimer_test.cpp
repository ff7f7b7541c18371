// User timers as a C program calls them: ticks, stop and start, one-shot,
// refusals and unknown handles, and a throwing timer function.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "ChildProcessSupport.h"
#include "KernelLogTestSupport.h"

#include "KernelLogCapture.h"
#include "OMKKernel/OMKKernel.h"
#include "TimerRecorder.h"

using kerneltest::monotonicMs;
using kerneltest::TickRecorder;

namespace {

// A plain C-style function, as a model program registers it.
void recordTick(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    // The user pointer serves twice: it finds the recorder and is stored with the tick, so a test
    // can check that it came back unchanged. The recorder must therefore outlive the timer.
    static_cast<TickRecorder*>(userData)->record(count, intervalMs, totalMs, userData);
}

// Records before throwing, so tick 1 still counts for waitCount; later ticks return normally.
void throwOnFirst(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    recordTick(count, intervalMs, totalMs, userData);
    if (count == 1)
        throw std::runtime_error("timer boom");
}

// A non-null callback for the refusal cases, so that only the interval can be the reason for
// refusing.
void unused(int64_t, int64_t, int64_t, void*) {}

}  // namespace

TEST(LocalTimer, PeriodicTimerTicksStopsAndResumesWithItsCountAndTotal)
{
    TickRecorder rec;
    OMKHandle timer = omkCreateTimer(50, 1, recordTick, &rec);
    ASSERT_NE(timer, OMK_INVALID_HANDLE);
    omkStartTimer(timer);
    ASSERT_TRUE(rec.waitCount(3));
    omkStopTimer(timer);
    // Taken after omkStopTimer has returned, so any tick stamped later counts as late below.
    const int64_t stopped = monotonicMs();
    // 200 ms spans four 50 ms periods, so a timer still running would reach atStop + 2, while a
    // single tick under way does not.
    const size_t atStop = rec.count();
    // At most one tick already under way when the stop came, which ends at
    // once; none after it.
    EXPECT_FALSE(rec.waitCount(atStop + 2, 200));
    size_t late = 0;
    for (const auto& t : rec.ticks()) {
        late += t.atMs > stopped ? 1 : 0;
        EXPECT_LE(t.atMs, stopped + omktest::kPromptLimit.count());
    }
    EXPECT_LE(late, 1u);
    omkStartTimer(timer);
    omkStartTimer(timer);  // a running timer stays as it is
    ASSERT_TRUE(rec.waitCount(atStop + 2));
    omkDestroyTimer(timer);
    const auto ticks = rec.ticks();
    // Count and total carry on across the stop: the fourth tick must report 4 and 200, not 1 and
    // 50. The total is count times interval, so the time spent stopped is not in it.
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].a, int64_t(i + 1));
        EXPECT_EQ(ticks[i].b, 50);
        EXPECT_EQ(ticks[i].c, 50 * int64_t(i + 1));
        EXPECT_EQ(ticks[i].user, &rec);
    }
    omkStartTimer(timer);  // destroyed: nothing happens
    omkStopTimer(timer);
    omkDestroyTimer(timer);
}

TEST(LocalTimer, SingleZeroTicksOnce)
{
    TickRecorder rec;
    OMKHandle timer = omkCreateTimer(100, 0, recordTick, &rec);
    ASSERT_NE(timer, OMK_INVALID_HANDLE);
    omkStartTimer(timer);
    ASSERT_TRUE(rec.waitCount(1));
    // Three further intervals pass without a second tick.
    EXPECT_FALSE(rec.waitCount(2, 300));
    EXPECT_EQ(rec.ticks()[0].c, 100);
    omkDestroyTimer(timer);
}

TEST(LocalTimer, RefusesABadIntervalOrANullCallbackAndIgnoresUnknownHandles)
{
    EXPECT_EQ(omkCreateTimer(0, 1, unused, nullptr), OMK_INVALID_HANDLE);
    EXPECT_EQ(omkCreateTimer(-10, 1, unused, nullptr), OMK_INVALID_HANDLE);
    EXPECT_EQ(omkCreateTimer(100, 0, nullptr, nullptr), OMK_INVALID_HANDLE);
    // Its address gives a non-null handle that omkCreateTimer never returned. The loop has no
    // expectations: it passes when the calls simply return.
    int notATimer = 0;
    for (OMKHandle h : {OMKHandle(nullptr), OMK_INVALID_HANDLE, OMKHandle(&notATimer)}) {
        omkStartTimer(h);
        omkStopTimer(h);
        omkDestroyTimer(h);
    }
}

TEST(LocalTimer, AThrowingTimerFunctionIsLoggedAndTheTimerGoesOn)
{
    kerneltest::LogCapture capture;
    TickRecorder rec;
    OMKHandle timer = omkCreateTimer(10, 1, throwOnFirst, &rec);
    omkStartTimer(timer);
    // The exception comes at tick 1, so ticks 2 and 3 prove that the timer survived it.
    ASSERT_TRUE(rec.waitCount(3));
    omkDestroyTimer(timer);
    // The entry must match in full; its text ends with the what() string from throwOnFirst.
    const kerneltest::Captured error{omklog::ERRR, "Framework", "用户定时器回调抛出异常：timer boom"};
    bool found = false;
    for (const auto& r : capture.take())
        found = found || r == error;
    EXPECT_TRUE(found);
}

TEST(LocalTimer, TimersRunOnThreadsOfTheirOwn)
{
    TickRecorder slow;
    TickRecorder fast;
    // The slow timer's function blocks until the fast one ticked twice.
    struct Blocker {
        TickRecorder* fast;
        TickRecorder* slow;
    } blocker{&fast, &slow};
    auto blocking = [](int64_t count, int64_t interval, int64_t total, void* user) {
        auto* b = static_cast<Blocker*>(user);
        // On a shared thread this wait would hold up the fast timer too, and its count would still
        // be short when the slow tick is recorded. The wait's result is dropped; the check on
        // fast.count() decides.
        b->fast->waitCount(2);
        b->slow->record(count, interval, total, user);
    };
    OMKHandle a = omkCreateTimer(10, 0, blocking, &blocker);
    OMKHandle b = omkCreateTimer(10, 1, recordTick, &fast);
    omkStartTimer(a);
    omkStartTimer(b);
    ASSERT_TRUE(slow.waitCount(1));
    EXPECT_GE(fast.count(), 2u);
    omkDestroyTimer(a);
    omkDestroyTimer(b);
}

TEST(LocalTimer, ATimerMayDestroyItselfFromItsCallback)
{
    struct Self {
        TickRecorder rec;
        // Atomic because the test thread stores it and the callback loads it.
        std::atomic<OMKHandle> handle{nullptr};
    } self;
    auto destroyOnFirst = [](int64_t count, int64_t interval, int64_t total, void* user) {
        auto* s = static_cast<Self*>(user);
        s->rec.record(count, interval, total, user);
        omkDestroyTimer(s->handle.load());
    };
    testing::internal::CaptureStderr();
    OMKHandle timer = omkCreateTimer(10, 1, destroyOnFirst, &self);
    // Must be stored before the start, or the first tick could load the null handle and destroy
    // nothing.
    self.handle = timer;
    omkStartTimer(timer);
    ASSERT_TRUE(self.rec.waitCount(1));
    EXPECT_FALSE(self.rec.waitCount(2, 200));
    omkStartTimer(timer);  // gone from the list
    EXPECT_FALSE(self.rec.waitCount(2, 100));
    const std::string err = testing::internal::GetCapturedStderr();
    // The callback destroys its own timer, so a destroy that joined the timer's thread from there
    // would be that thread waiting for itself.
    EXPECT_EQ(err.find("线程自己不能等待自己"), std::string::npos) << err;
}

TEST(LocalTimer, ACProgramRunsItsTimersThroughTheSharedLibrary)
{
    kerneltest::TempDir dir("local_timer_c");
    const std::string outPath = dir / "out.txt";
    const std::string errPath = dir / "err.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 marks a failed redirection and 127 a failed exec, apart from the program's own 0 and
        // 1.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execl(LOCAL_TIMER_C_EXE, LOCAL_TIMER_C_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << kerneltest::readFile(errPath);
    const std::string out = kerneltest::readFile(outPath);
    // Searching backwards from position 0 can match only there, which makes this a prefix test. A
    // sixth line, from a tick under way at a stop, is thus accepted.
    EXPECT_EQ(out.rfind("1 20 20\n2 20 40\n3 20 60\n4 20 80\n5 20 100\n", 0), 0u) << out;
}
