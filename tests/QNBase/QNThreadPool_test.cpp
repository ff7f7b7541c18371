#include "QNBase/QNThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "TestTimeouts.h"

using base::CRunnable;
using base::CThreadPool;
using namespace std::chrono_literals;
using omktest::Gate;

namespace {

class Task : public CRunnable {
public:
    Task(std::function<void()> f, std::atomic<int>* deleted = nullptr, bool autoDel = true)
        : m_f(std::move(f)), m_deleted(deleted)
    {
        setAutoDelete(autoDel);
    }
    ~Task() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    void run() override { m_f(); }

private:
    std::function<void()> m_f;
    std::atomic<int>* m_deleted;
};

// Records the order and the kernel thread of each run.
struct Log {
    std::mutex m;
    std::vector<int> order;
    std::vector<int> tids;
    void add(int i)
    {
        std::lock_guard<std::mutex> l(m);
        order.push_back(i);
        tids.push_back(static_cast<int>(gettid()));
    }
};

bool taskExists(int tid)
{
    struct stat st;
    return ::stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

}  // namespace

TEST(CThreadPool, NullTaskIsRefused)
{
    CThreadPool pool;
    EXPECT_FALSE(pool.execute(nullptr, 0));
    EXPECT_GE(pool.maxThreadCount(), 1);
    EXPECT_EQ(pool.expiryTimeout(), 30000);
    EXPECT_EQ(pool.maxPendingTaskCount(), 2147483647);
}

TEST(CThreadPool, OneWorkerRunsQueuedTasksInArrivalOrder)
{
    CThreadPool pool;
    pool.setMaxThreadCount(1);
    Gate gate;
    Log log;
    ASSERT_TRUE(pool.execute(new Task([&] { log.add(0); gate.waitOpen(); })));
    const int priorities[] = {5, 0, 9};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.execute(new Task([&log, i] { log.add(i + 1); }), priorities[i]));
    gate.release();
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::set<int>(log.tids.begin(), log.tids.end()).size(), 1u);
}

TEST(CThreadPool, LimitBoundsConcurrencyAndReusesWorkers)
{
    CThreadPool pool;
    pool.setMaxThreadCount(2);
    Gate gate;
    Log log;
    std::atomic<int> running{0}, peak{0};
    for (int i = 0; i < 6; ++i) {
        pool.execute(new Task([&, i] {
            const int now = ++running;
            int p = peak;
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            log.add(i);
            gate.waitOpen();
            --running;
        }));
    }
    ASSERT_TRUE(omktest::waitUntil([&] { return running.load() == 2; }));
    EXPECT_FALSE(omktest::waitUntil([&] { return running.load() > 2; }, 50ms));
    gate.release();
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(peak.load(), 2);
    EXPECT_EQ(log.order.size(), 6u);
    EXPECT_EQ(std::set<int>(log.tids.begin(), log.tids.end()).size(), 2u);
}

TEST(CThreadPool, ZeroLimitStillRunsFirstTaskThenQueues)
{
    CThreadPool pool;
    pool.setMaxThreadCount(0);
    std::atomic<int> ran{0};
    std::atomic<int> deleted{0};
    ASSERT_TRUE(pool.execute(new Task([&] { ++ran; }, &deleted)));
    ASSERT_TRUE(omktest::waitUntil([&] { return deleted.load() == 1; }));
    // The worker expired; with the limit at 0 new work waits in the queue.
    ASSERT_TRUE(pool.execute(new Task([&] { ++ran; }, &deleted)));
    EXPECT_FALSE(omktest::waitUntil([&] { return ran.load() == 2; }, 100ms));
    EXPECT_FALSE(pool.waitForDone(0));
    pool.setMaxThreadCount(1);
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(ran.load(), 2);
    // Moving the queued task to a worker did not count it twice.
    EXPECT_EQ(deleted.load(), 2);
}

TEST(CThreadPool, IdleWorkerExpiresAndPoolRestartsIt)
{
    CThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(50);
    std::atomic<int> firstTid{0}, secondTid{0};
    ASSERT_TRUE(pool.execute(new Task([&] { firstTid = static_cast<int>(gettid()); })));
    ASSERT_TRUE(omktest::waitUntil([&] { return firstTid.load() != 0; }));
    // After 50 ms without work the worker's thread ends.
    ASSERT_TRUE(omktest::waitUntil([&] { return !taskExists(firstTid); }, 10s));
    ASSERT_TRUE(pool.execute(new Task([&] { secondTid = static_cast<int>(gettid()); })));
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_NE(secondTid.load(), 0);
    EXPECT_NE(secondTid.load(), firstTid.load());
}

TEST(CThreadPool, WaitForDoneOnIdlePoolAndReuseAfterReset)
{
    CThreadPool pool;
    EXPECT_TRUE(pool.waitForDone(-1));
    std::atomic<int> ran{0};
    ASSERT_TRUE(pool.execute(new Task([&] { ++ran; })));
    ASSERT_TRUE(pool.waitForDone(-1));
    ASSERT_TRUE(pool.execute(new Task([&] { ++ran; })));
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(ran.load(), 2);
}

TEST(CThreadPool, WaitForDoneTimesOutWhileTaskRuns)
{
    CThreadPool pool;
    Gate gate;
    ASSERT_TRUE(pool.execute(new Task([&] { gate.waitOpen(); })));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(pool.waitForDone(100));
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 95ms);
    EXPECT_LT(took, 100ms + omktest::kPromptLimit);
    gate.release();
    EXPECT_TRUE(pool.waitForDone(10000));
}

TEST(CThreadPool, CancelDropsQueuedTaskOnly)
{
    CThreadPool pool;
    pool.setMaxThreadCount(1);
    Gate gate;
    std::atomic<int> started{0}, deleted{0}, queuedRan{0};
    auto* running = new Task([&] { ++started; gate.waitOpen(); }, &deleted);
    auto* queued = new Task([&] { ++queuedRan; }, &deleted);
    Task kept([&] { ++queuedRan; }, nullptr, false);
    ASSERT_TRUE(pool.execute(running));
    ASSERT_TRUE(omktest::waitUntil([&] { return started.load() == 1; }));
    ASSERT_TRUE(pool.execute(queued));
    ASSERT_TRUE(pool.execute(&kept));
    pool.cancel(queued);  // auto-deleted: gone at once
    EXPECT_EQ(deleted.load(), 1);
    pool.cancel(&kept);  // not auto-deleted: only taken out
    pool.cancel(running);  // already running: nothing happens
    gate.release();
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_EQ(deleted.load(), 2);
}

TEST(CThreadPool, ClearDropsQueuedAndLeavesRunning)
{
    CThreadPool pool;
    pool.setMaxThreadCount(1);
    Gate gate;
    std::atomic<int> started{0}, finished{0}, deleted{0}, queuedRan{0};
    ASSERT_TRUE(pool.execute(new Task([&] { ++started; gate.waitOpen(); ++finished; }, &deleted)));
    ASSERT_TRUE(omktest::waitUntil([&] { return started.load() == 1; }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.execute(new Task([&] { ++queuedRan; }, &deleted)));
    pool.clear();
    EXPECT_EQ(deleted.load(), 3);
    gate.release();
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_EQ(deleted.load(), 4);
}

TEST(CThreadPool, TaskExceptionIsReportedAndPoolGoesOn)
{
    struct Case { std::function<void()> f; const char* message; };
    const Case cases[] = {
        {[] { throw std::runtime_error("task failed"); }, "标准异常：task failed\n"},
        {[] { throw 42; }, "非标准异常。\n"},
    };
    for (const auto& c : cases) {
        CThreadPool pool;
        pool.setMaxThreadCount(1);
        std::atomic<int> deleted{0}, after{0};
        testing::internal::CaptureStderr();
        ASSERT_TRUE(pool.execute(new Task(c.f, &deleted)));
        ASSERT_TRUE(pool.execute(new Task([&] { ++after; }, &deleted)));
        ASSERT_TRUE(pool.waitForDone(10000));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(after.load(), 1);
        EXPECT_EQ(deleted.load(), 2);
    }
}

TEST(CThreadPool, TaskNotAutoDeletedSurvives)
{
    std::atomic<int> deleted{0}, ran{0};
    Task t([&] { ++ran; }, &deleted, false);
    {
        CThreadPool pool;
        ASSERT_TRUE(pool.execute(&t));
        ASSERT_TRUE(pool.execute(&t));
        ASSERT_TRUE(pool.waitForDone(10000));
    }
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(deleted.load(), 0);
}

TEST(CThreadPool, DestructionDropsQueuedAndWaitsForRunning)
{
    Gate gate;
    std::atomic<int> started{0}, finished{0}, deleted{0};
    std::thread releaser;
    {
        CThreadPool pool;
        pool.setMaxThreadCount(1);
        ASSERT_TRUE(pool.execute(new Task([&] { ++started; gate.waitOpen(); ++finished; }, &deleted)));
        ASSERT_TRUE(omktest::waitUntil([&] { return started.load() == 1; }));
        ASSERT_TRUE(pool.execute(new Task([&] { ++finished; }, &deleted)));
        releaser = std::thread([&] {
            omktest::waitUntil([&] { return deleted.load() == 1; }, 10s);
            gate.release();
        });
    }
    releaser.join();
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(deleted.load(), 2);
}

TEST(CThreadPool, ManyProducersWithFastExpiry)
{
    CThreadPool pool;
    pool.setMaxThreadCount(4);
    pool.setExpiryTimeout(1);  // workers expire and restart all the time
    constexpr int kProducers = 8;
    constexpr int kTasks = 400;
    std::atomic<int> ran{0}, deleted{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kTasks; ++i) {
                pool.execute(new Task([&] { ++ran; }, &deleted));
                if (i % 40 == 0)  // pacing, so that idle workers expire between bursts
                    std::this_thread::sleep_for(2ms);
            }
        });
    }
    for (auto& t : producers)
        t.join();
    ASSERT_TRUE(pool.waitForDone(60000));
    EXPECT_EQ(ran.load(), kProducers * kTasks);
    EXPECT_EQ(deleted.load(), kProducers * kTasks);
}

TEST(CThreadPool, GlobalInstanceIsOneObject)
{
    CThreadPool* a = CThreadPool::globalInstance();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, CThreadPool::globalInstance());
    std::atomic<int> ran{0};
    ASSERT_TRUE(a->execute(new Task([&] { ++ran; })));
    EXPECT_TRUE(a->waitForDone(10000));
    EXPECT_EQ(ran.load(), 1);
}

TEST(CThreadPool, TaskEndingItsThreadLeavesPoolConsistent)
{
    CThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<int> deleted{0}, after{0};
    ASSERT_TRUE(pool.execute(new Task([] { pthread_exit(nullptr); }, &deleted)));
    ASSERT_TRUE(omktest::waitUntil([&] { return deleted.load() == 1; }));
    ASSERT_TRUE(pool.execute(new Task([&] { ++after; }, &deleted)));
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(after.load(), 1);
    EXPECT_EQ(deleted.load(), 2);
}
