#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "TestTimeouts.h"

using namespace std::chrono;

namespace {

bool tryLockFromOtherThread(base::CMutex& m)
{
    bool taken = false;
    std::thread t([&] {
        taken = m.try_lock();
        if (taken)
            m.unlock();
    });
    t.join();
    return taken;
}

int64_t elapsedMs(steady_clock::time_point since)
{
    return duration_cast<milliseconds>(steady_clock::now() - since).count();
}

}  // namespace

TEST(QNMutex, TryLockOnBusyMutexFailsAndReports)
{
    base::CMutex m;
    m.lock();
    testing::internal::CaptureStderr();
    const bool taken = tryLockFromOtherThread(m);
    const std::string err = testing::internal::GetCapturedStderr();
    m.unlock();
    EXPECT_FALSE(taken);
    EXPECT_EQ(err, std::string("CMutex::try_lock: mutex try_lock failure: ") + strerror(EBUSY) + "\n");
    EXPECT_TRUE(tryLockFromOtherThread(m));
}

TEST(QNMutex, RecursiveMutexIsReentrant)
{
    base::CMutex m(base::CMutex::Recursive);
    m.lock();
    EXPECT_TRUE(m.try_lock());
    m.unlock();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tryLockFromOtherThread(m));
    testing::internal::GetCapturedStderr();
    m.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(m));
}

TEST(QNMutex, FailedUnlockIsReported)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer stops the process at this deliberate misuse";
#endif
    base::CMutex m(base::CMutex::Recursive);
    testing::internal::CaptureStderr();
    m.unlock();  // not held: the system refuses
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("CMutex::unlock: mutex unlock failure: ") + strerror(EPERM) + "\n");
    EXPECT_TRUE(tryLockFromOtherThread(m));
}

TEST(QNMutex, LockerReleasedEarlyUnlocksOnce)
{
    base::CMutex m;
    testing::internal::CaptureStderr();
    {
        base::CMutexLocker locker(m);
        EXPECT_EQ(locker.mutex(), &m);
        EXPECT_FALSE(tryLockFromOtherThread(m));
        locker.unlock();
        EXPECT_TRUE(tryLockFromOtherThread(m));
        locker.lock();
    }
    EXPECT_TRUE(tryLockFromOtherThread(m));
    {
        base::CMutexLocker locker(m);
        locker.unlock();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("unlock failure"), std::string::npos) << err;
    EXPECT_TRUE(tryLockFromOtherThread(m));
}

TEST(QNMutex, CountsUnderContention)
{
    base::CMutex m;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                base::CMutexLocker l(m);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8L * 20000);
}

TEST(QNWaitCondition, TimedWaitsEndOnTime)
{
    base::CMutex m;
    base::CWaitCondition cv;
    cv.notify_one();  // nobody waits: must not be remembered
    cv.notify_all();
    struct Case { unsigned long ms; };
    const Case cases[] = {{0}, {30}, {100}};
    for (const auto& c : cases) {
        base::CMutexLocker l(m);
        const auto start = steady_clock::now();
        EXPECT_FALSE(cv.wait(l, c.ms));
        const int64_t took = elapsedMs(start);
        EXPECT_GE(took, static_cast<int64_t>(c.ms)) << c.ms;
        // Never early; late by what a busy machine may add.
        EXPECT_LE(took, static_cast<int64_t>(c.ms) + omktest::kPromptLimit.count()) << c.ms;
    }
}

TEST(QNWaitCondition, UnlimitedWaitReturnsOnNotify)
{
    base::CMutex m;
    base::CWaitCondition cv;
    bool ready = false;
    bool stillHeld = false;
    std::promise<bool> done;
    auto result = done.get_future();
    std::thread waiter([&] {
        m.lock();
        ready = true;
        const bool woken = cv.wait(m, ULONG_MAX);
        // The mutex is held again on return.
        stillHeld = !tryLockFromOtherThread(m);
        m.unlock();
        done.set_value(woken);
    });
    ASSERT_TRUE(omktest::waitUntil([&] {
        base::CMutexLocker l(m);
        return ready;
    }));
    {
        // Holding m after `ready` means the waiter is inside wait().
        base::CMutexLocker l(m);
        cv.notify_one();
    }
    const bool finished = result.wait_for(seconds(5)) == std::future_status::ready;
    if (!finished)
        cv.notify_all();
    waiter.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result.get());
    EXPECT_TRUE(stillHeld);
}

TEST(QNWaitCondition, SurplusNotifyIsNotKept)
{
    base::CMutex m;
    base::CWaitCondition cv;
    std::atomic<int> phase{0};
    bool inWait = false;
    bool first = false;
    bool second = true;
    testing::internal::CaptureStderr();
    std::thread waiter([&] {
        base::CMutexLocker l(m);
        inWait = true;
        first = cv.wait(l, 5000);
        phase = 1;
        second = cv.wait(l, 50);
        phase = 2;
    });
    ASSERT_TRUE(omktest::waitUntil([&] {
        base::CMutexLocker l(m);
        return inWait;
    }));
    {
        base::CMutexLocker l(m);
        cv.notify_one();
        cv.notify_one();
    }
    waiter.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(phase.load(), 2);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(QNWaitCondition, NotifyAllWakesEveryWaiter)
{
    base::CMutex m;
    base::CWaitCondition cv;
    constexpr int kThreads = 8;
    int waiting = 0;
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            base::CMutexLocker l(m);
            ++waiting;
            if (cv.wait(l, 5000))
                ++woken;
        });
    ASSERT_TRUE(omktest::waitUntil([&] {
        base::CMutexLocker l(m);
        return waiting == kThreads;
    }));
    {
        base::CMutexLocker l(m);
        cv.notify_all();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(woken.load(), kThreads);
}

TEST(QNWaitCondition, ProducerConsumerHandsOverEveryItem)
{
    base::CMutex m;
    base::CWaitCondition cv;
    std::vector<int> items;
    constexpr int kItems = 5000;
    long sum = 0;
    int got = 0;
    std::thread consumer([&] {
        base::CMutexLocker l(m);
        const auto deadline = steady_clock::now() + seconds(10);
        while (got < kItems && steady_clock::now() < deadline) {
            if (items.empty()) {
                cv.wait(l, 100);
                continue;
            }
            sum += items.back();
            items.pop_back();
            ++got;
        }
    });
    for (int i = 1; i <= kItems; ++i) {
        base::CMutexLocker l(m);
        items.push_back(i);
        cv.notify_one();
    }
    consumer.join();
    EXPECT_EQ(got, kItems);
    EXPECT_EQ(sum, static_cast<long>(kItems) * (kItems + 1) / 2);
}
