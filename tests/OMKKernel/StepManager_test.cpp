// The step manager with steps delivered from test threads (the common wait,
// pending steps, step-wait, passive callbacks, time-step changes) and the
// local stepper on its own timer queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "KernelLogCapture.h"
#include "ManagerTestSupport.h"
#include "OMKKernel/StepManager.h"
#include "TestTimeouts.h"

namespace {

using managertest::elapsedMs;
using managertest::Steps;
using std::chrono::milliseconds;

// Splits milliseconds into seconds and nanoseconds: 1030 becomes 1 s and 30000000 ns. Only for v
// >= 0, since a negative remainder would wrap in the unsigned cast.
_OMKTimeval ms(int64_t v) { return _OMKTimeval{v / 1000, static_cast<uint64_t>(v % 1000) * 1000000u}; }

TEST(StepManager, CommonWait)
{
    struct Row {
        const char* name;
        int waitMs;
        // What happens on another thread meanwhile: a step, a release or nothing.
        std::function<void(CStepManager&)> other;
        _OMKReturnCode want;
        long long minMs, maxMs;
    };
    const std::vector<Row> rows = {
        {"0: nothing pending", 0, nullptr, OMK_RETCODE_NO_DATA, 0, omktest::kPromptLimit.count()},
        {"negative: woken by a step", -1,
         [](CStepManager& m) {
             // Gives the main thread time to enter wait(). If it is late, the result is the same,
             // because a step that comes early stays pending for the next wait.
             std::this_thread::sleep_for(milliseconds(30));
             m.step(1, 20, ms(40));
         },
         OMK_RETCODE_OK, 0, omktest::kStallLimit.count()},
        {"negative: ended by release", -1,
         [](CStepManager& m) {
             std::this_thread::sleep_for(milliseconds(30));
             m.release();
         },
         OMK_RETCODE_ERROR, 0, omktest::kStallLimit.count()},
        {"positive: time-out", 50, nullptr, OMK_RETCODE_TIMEOUT, 30, 50 + omktest::kPromptLimit.count()},
        // Its result, not its time, tells the release from the time-out.
        {"positive: released while waiting", static_cast<int>(omktest::kStallLimit.count()),
         [](CStepManager& m) {
             std::this_thread::sleep_for(milliseconds(30));
             m.release();
         },
         OMK_RETCODE_ERROR, 0, omktest::kStallLimit.count()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CStepManager m;
        m.initialize(1, 20);
        std::thread other;
        // std::ref is needed because std::thread would otherwise copy its argument, and the step
        // has to reach this very manager.
        if (r.other) other = std::thread(r.other, std::ref(m));
        _OMKStepPara p{};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(r.want, m.wait(&p, r.waitMs));
        // Taken before the join, so that the other thread's ending does not count as waiting time.
        // The join itself must come before m goes out of scope.
        const long long took = elapsedMs(start);
        if (other.joinable()) other.join();
        EXPECT_GE(took, r.minMs);
        EXPECT_LE(took, r.maxMs);
        if (r.want == OMK_RETCODE_OK) {
            EXPECT_EQ(1, p.currentRound);
            EXPECT_EQ(40, p.timestamp);
        }
    }
    // Never initialized: even an endless wait comes back with an error here instead of blocking.
    CStepManager released;
    _OMKStepPara p{};
    EXPECT_EQ(OMK_RETCODE_ERROR, released.wait(&p, -1));
}

TEST(StepManager, ActiveTwoStepsBeforeOneWaitGiveTheSecond)
{
    CStepManager m;
    m.initialize(1, 30);
    m.step(1, 99, ms(0));
    // Only one step is kept pending, so this one replaces round 1, which nobody collected.
    m.step(2, 99, ms(1030));
    _OMKStepPara p{};
    EXPECT_EQ(OMK_RETCODE_OK, m.wait(&p, 0));
    // The active record carries the manager's time step.
    EXPECT_EQ(2, p.currentRound);
    EXPECT_EQ(30, p.timestep);
    EXPECT_EQ(1030, p.timestamp);
    aub::RunRound round;
    // A value status() would not give by itself, so that the 0 below proves it was written.
    round.round = 7;
    m.status(round);
    EXPECT_EQ(0, round.round);
    // The first wait used up the step, yet the current time stays at 1030.
    EXPECT_EQ(OMK_RETCODE_NO_DATA, m.wait(&p, 0));
    EXPECT_EQ(1030, m.current());
    _OMKTimeval t{};
    m.current(&t);
    EXPECT_EQ(1, t.sec);
    EXPECT_EQ(30000000u, t.nanosec);
    // A null target is allowed and must simply do nothing.
    m.current(nullptr);
    m.setCurrent(ms(2500));
    EXPECT_EQ(2500, m.current());
}

TEST(StepManager, StepWaitHoldsTheStepperUntilItsRoundEnds)
{
    CStepManager m;
    m.initialize(1, 10);
    m.setStepWait(true);
    std::mutex mu;
    std::condition_variable cv;
    // Set only after step() has returned, so it counts the rounds that were let go, not those
    // handed to wait().
    int delivered = 0;
    std::thread stepper([&] {
        for (int r = 1; r <= 3; ++r) {
            m.step(r, 10, ms(r * 10));
            // Locked after step() returns; holding the mutex during a held step would block
            // deliveredIs() as well.
            std::lock_guard<std::mutex> lock(mu);
            delivered = r;
            cv.notify_all();
        }
    });
    // Returns whether round n was let go within the limit. False is the proof that the stepper is
    // still held, so that check takes its full limit; the others return as soon as the round is
    // through.
    auto deliveredIs = [&](int n, milliseconds limit) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, limit, [&] { return delivered >= n; });
    };
    _OMKStepPara p{};
    ASSERT_EQ(OMK_RETCODE_OK, m.wait(&p, 10000));
    EXPECT_EQ(1, p.currentRound);
    m.end(5);  // another round: still held
    EXPECT_FALSE(deliveredIs(1, milliseconds(100)));
    m.end(1);
    EXPECT_TRUE(deliveredIs(1, milliseconds(10000)));
    ASSERT_EQ(OMK_RETCODE_OK, m.wait(&p, 10000));
    EXPECT_EQ(2, p.currentRound);
    // A release lets the stepper go on without ends.
    m.release();
    EXPECT_TRUE(deliveredIs(3, milliseconds(10000)));
    stepper.join();
}

TEST(StepManager, PassiveCallbackGetsTheStepAndWaitIsRefused)
{
    kerneltest::LogCapture log;
    CStepManager m;
    // Handed over to the manager, which deletes it when the callback is replaced by null. The
    // pointer stays usable for the checks until then.
    Steps* steps = new Steps;
    m.setPassive(true);
    m.setCallback(steps);
    m.initialize(0x1A2b, 40);
    m.setStepWait(true);
    // The callback has already run when step() returns, on this same thread. Step-wait does not
    // hold a passive step, otherwise end(3) would never be reached.
    m.step(3, 25, ms(1234));
    ASSERT_EQ(1u, steps->seen().size());
    EXPECT_EQ(3, steps->seen()[0].currentRound);
    // The step's own 25, not the 40 given to initialize(); an active wait() reports the manager's
    // value instead.
    EXPECT_EQ(25, steps->seen()[0].timestep);
    EXPECT_EQ(1234, steps->seen()[0].timestamp);
    m.end(3);
    _OMKStepPara p{};
    EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, m.wait(&p, -1));
    // The ID is logged in lower-case hex, whatever the case of the literal.
    const std::vector<kerneltest::Captured> want = {
        {omklog::INFO, "Framework", "时钟服务 ID = 0x1a2b"},
        {omklog::WARN, "Framework", "被动模式下不能主动等待步进，请使用被动回调方式"}};
    EXPECT_EQ(want, log.take());
    m.setCallback(nullptr);  // deletes steps
}

TEST(StepManager, TimeStepChangesNeedAStepperAndAValueAboveZero)
{
    kerneltest::LogCapture log;
    CStepManager m;
    m.setLocalMode(true);
    m.initialize(1, 20);
    // Drops the records of initialize(), so that the lists below hold only what the time-step
    // calls and join() log.
    log.take();
    m.setTimeStep(0);
    m.setTimeStep(500);  // before join: nothing, no record
    EXPECT_EQ(20, m.timeStep());
    const std::vector<kerneltest::Captured> zero = {{omklog::INFO, "Framework", "不更新步长，设置的值为0"}};
    EXPECT_EQ(zero, log.take());
    // From here on there is a stepper to take the change, so 40 is stored and logged where 500 was
    // ignored.
    m.join();
    m.setTimeStep(40);
    EXPECT_EQ(40, m.timeStep());
    m.exit();
    const std::vector<kerneltest::Captured> joined = {{omklog::INFO, "Framework", "使用本地模式步进服务"},
                                                      {omklog::INFO, "Framework", "设置步长为 40 毫秒"}};
    EXPECT_EQ(joined, log.take());
}

TEST(LocalStepper, RoundsCarryMultiplesOfTheTimeStepAndExitEndsThem)
{
    CStepManager m;
    Steps* steps = new Steps;
    m.setPassive(true);
    m.setCallback(steps);
    m.setLocalMode(true);
    m.initialize(1, 20);
    m.join();
    ASSERT_TRUE(steps->waitFor(3, milliseconds(10000)));
    m.exit();
    // Copied after exit(), so the count is final. More than three rounds may have come by then,
    // hence only the first three are checked: round 3 has timestamp 20 * 3 = 60.
    const std::vector<_OMKStepPara> seen = steps->seen();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<int64_t>(i + 1), seen[i].currentRound);
        EXPECT_EQ(20, seen[i].timestep);
        EXPECT_EQ(static_cast<int64_t>(20 * (i + 1)), seen[i].timestamp);
    }
    // Nothing after exit.
    EXPECT_FALSE(steps->waitFor(seen.size() + 1, milliseconds(100)));
    // Deletes steps, so it has to follow the last waitFor().
    m.setCallback(nullptr);
}

// A model that exits in its own step callback: its stepper stops there and
// is deleted by the next join, whose stepper counts from 1 again.
TEST(LocalStepper, ExitFromTheStepCallbackStopsTheStepper)
{
    CStepManager m;
    std::atomic<int> exits{0};
    // Stays with the test, because the manager owns only the Exiting object that refers to it. It
    // is deleted at the end, after that object.
    Steps* steps = new Steps;
    class Exiting : public CStepCallbacker {
    public:
        Exiting(CStepManager& m, Steps& s, std::atomic<int>& exits) : m_m(m), m_s(s), m_exits(exits) {}
        void onStepCallback(const _OMKStepPara* p) override
        {
            // Recorded before the exit, so round 3 is counted among the steps seen.
            m_s.onStepCallback(p);
            if (p->currentRound == 3) {
                // Runs inside the step callback, so exit() must return without waiting for that
                // callback to finish. The counter goes up only afterwards, which makes it proof
                // that exit() came back.
                m_m.exit();
                ++m_exits;
            }
        }

    private:
        CStepManager& m_m;
        Steps& m_s;
        std::atomic<int>& m_exits;
    };
    m.setPassive(true);
    m.setCallback(new Exiting(m, *steps, exits));
    m.setLocalMode(true);
    m.initialize(1, 5);
    m.join();
    ASSERT_TRUE(steps->waitFor(3, milliseconds(10000)));
    // Still 3 after the quiet time: no fourth round followed the exit.
    EXPECT_EQ(3u, steps->settle(milliseconds(200), milliseconds(10000)));
    EXPECT_EQ(1, exits.load());
    m.join();
    // Three rounds from the first stepper and three from the second, which exits at its own round
    // 3 again.
    ASSERT_TRUE(steps->waitFor(6, milliseconds(10000)));
    EXPECT_EQ(6u, steps->settle(milliseconds(200), milliseconds(10000)));
    EXPECT_EQ(2, exits.load());
    const std::vector<_OMKStepPara> seen = steps->seen();
    // Index 3 is the second stepper's first step: round and timestamp start afresh at 1 and 5.
    EXPECT_EQ(1, seen[3].currentRound);
    EXPECT_EQ(5, seen[3].timestamp);
    m.setCallback(nullptr);
    delete steps;
}

TEST(LocalStepper, AnActiveModelCollectsAndEndsItsRounds)
{
    CStepManager m;
    m.setPassive(false);
    m.setLocalMode(true);
    // With step-wait on, the stepper cannot overwrite a round before it is collected, which is
    // what makes the exact sequence below certain.
    m.setStepWait(true);
    m.initialize(1, 5);
    m.join();
    for (int64_t r = 1; r <= 5; ++r) {
        _OMKStepPara p{};
        ASSERT_EQ(OMK_RETCODE_OK, m.wait(&p, 10000));
        // Held by step-wait: no round is skipped.
        EXPECT_EQ(r, p.currentRound);
        EXPECT_EQ(5 * r, p.timestamp);
        aub::RunRound round;
        m.status(round);
        EXPECT_EQ(0, round.round);
        // Lets the stepper go on; without it the next wait() would run into its 10 s limit.
        m.end(r);
    }
    m.exit();
}

}  // namespace
