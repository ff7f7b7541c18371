// The Windows forms of the DDS core's threads, locks, semaphores, sleeping
// and process facts.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Duration_t.h"
#include "ProcessUtility.h"
#include "QNCThread.h"
#include "QNNamedMutex.h"
#include "QNSemaphore.h"
#include "QNSleep.h"
#include "QNThread.h"
#include "QNThreadMutex.h"
#include "TestSupport.h"

TEST(WindowsDdsMutex, RecursiveHoldsAndTimedAcquire)
{
    QNThreadMutex m;
    ASSERT_EQ(QNThreadMutexInit(&m), 0);
    EXPECT_EQ(QNThreadMutexHoldsOfCaller(&m), 0);
    EXPECT_EQ(QNThreadMutexAcquire(&m), 0);
    // The try form reports success as 1, while the plain acquire reports it as 0. The same thread
    // gets in again, which makes two holds.
    EXPECT_EQ(QNThreadMutexTryAcquire(&m), 1);
    EXPECT_EQ(QNThreadMutexHoldsOfCaller(&m), 2);
    // The starting -1 differs from the expected results, so a value the thread never stored would
    // show.
    int busy = -1, timed = -1, holds = -1;
    std::thread other([&] {
        busy = QNThreadMutexTryAcquire(&m);
        // Counts the calling thread's holds only: 0 here, although the main thread has two.
        holds = QNThreadMutexHoldsOfCaller(&m);
        timed = QNThreadMutexAcquireWTime(&m, 50);
    });
    other.join();
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(holds, 0);
    // -2 is the result of a wait that ran out of time, here after 50 ms.
    EXPECT_EQ(timed, -2);
    // Both holds must be given back before another thread can take the mutex; one release would
    // leave it busy for the taker below.
    QNThreadMutexRelease(&m);
    QNThreadMutexRelease(&m);
    std::thread taker([&] {
        timed = QNThreadMutexAcquireWTime(&m, 1000);
        QNThreadMutexRelease(&m);
    });
    taker.join();
    EXPECT_EQ(timed, 0);
    QNThreadMutexDestroy(&m);
}

TEST(WindowsDdsSemaphore, CountsAreBoundedBySystem)
{
    QNSemaphore sem;
    // Starts at 1 with a maximum of 2, so one take empties it and the next try fails without
    // waiting.
    ASSERT_EQ(QNSemaphoreInit(&sem, 1, 2, NULL, true), 0);
    EXPECT_TRUE(QNSemaphoreTryTake(&sem));
    EXPECT_FALSE(QNSemaphoreTryTake(&sem));
    EXPECT_EQ(QNSemaphoreTakeWTime(&sem, 30), SEMA_OUT_OF_TIME);
    // From 0 the posts give 1, then 2, then still 2. That is why exactly two takes succeed below
    // and the third try fails.
    QNSemaphorePost(&sem);
    QNSemaphorePost(&sem);
    QNSemaphorePost(&sem);  // beyond the maximum: refused
    EXPECT_EQ(QNSemaphoreTake(&sem), SEMA_SUCCESSED);
    EXPECT_EQ(QNSemaphoreTakeWTime(&sem, 1000), SEMA_SUCCESSED);
    EXPECT_FALSE(QNSemaphoreTryTake(&sem));
    std::thread poster([&] { QNSemaphorePost(&sem); });
    // Passes whether the post comes before or during the wait.
    EXPECT_EQ(QNSemaphoreTakeWTime(&sem, 10000), SEMA_SUCCESSED);
    poster.join();
    QNSemaphoreDestroy(&sem);
    QNSemaphoreDestroy(&sem);  // a second destroy finds no handle
}

TEST(WindowsDdsSemaphore, NamedSemaphoreIsSharedByName)
{
    // The process id keeps test processes running at the same time from sharing the system-wide
    // name.
    const std::string name = "qndds_test_sem_" + std::to_string(GetCurrentProcessId());
    QNSemaphore a, b;
    ASSERT_EQ(QNSemaphoreInit(&a, 0, 4, name.c_str(), false), 0);
    ASSERT_EQ(QNSemaphoreInit(&b, 0, 4, name.c_str(), false), 0);
    QNSemaphorePost(&a);
    // The post through a is taken through b, after which a finds nothing: both objects work on one
    // count.
    EXPECT_TRUE(QNSemaphoreTryTake(&b));
    EXPECT_FALSE(QNSemaphoreTryTake(&a));
    QNSemaphoreDestroy(&a);
    QNSemaphoreDestroy(&b);
}

TEST(WindowsDdsNamedMutex, HoldersOfOneNameExcludeEachOther)
{
    const std::string name = "qndds_test_mutex_" + std::to_string(GetCurrentProcessId());
    QNNamedMutex a, b;
    ASSERT_EQ(QNNamedMutexInitial(&a, name.c_str()), 0);
    ASSERT_EQ(QNNamedMutexInitial(&b, name.c_str()), 0);
    ASSERT_EQ(QNNamedMutexAcquire(&a), 0);
    std::atomic<bool> got{false};
    // The second acquire runs on its own thread, which leaves the test's thread free to check that
    // it blocks and then to release a.
    std::thread other([&] {
        EXPECT_EQ(QNNamedMutexAcquire(&b), 0);
        got = true;
        QNNamedMutexRelease(&b);
    });
    // Waits 100 ms for something that must not happen while a is held.
    EXPECT_FALSE(omktest::waitUntil([&] { return got.load(); }, std::chrono::milliseconds(100)));
    EXPECT_EQ(QNNamedMutexRelease(&a), 0);
    // The join comes before b is finalized, since the thread still uses b until its release.
    other.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(QNNamedMutexFinalize(&a), 0);
    EXPECT_EQ(QNNamedMutexFinalize(&b), 0);
}

TEST(WindowsDdsSleep, CounterClockAndSleeps)
{
    const QN_UINT64 t0 = QNSleepGettimestamp(0);
    QNSleep(20);
    const QN_UINT64 t1 = QNSleepGettimestamp(0);
    // The clock counts microseconds: a 20 ms sleep should give about 20000, and the bound of 15000
    // tolerates one that ends up to 5 ms early.
    EXPECT_GE(t1 - t0, 15000u);
    QNSyncSleep(2000);
    EXPECT_GE(QNSleepGettimestamp(0) - t1, 2000u);
    QNUSleep(500);  // below a millisecond: a zero-length sleep
    QNForSleep(100);
}

TEST(WindowsDdsTime, NowIsTheUtcWallClock)
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    const long long sys = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // The two clocks are read one after the other and compared in whole seconds, so a small
    // difference either way is accepted.
    EXPECT_LE(std::llabs((long long)now.sec - sys), 2);
    EXPECT_LT(now.nanosec, 1000000000u);
}

namespace {

// Counts its passes until m_bRun turns false. The 1 ms sleep in each pass keeps a stop request
// from waiting long, and the counter is atomic because the test reads it from another thread.
class Worker : public QNThread {
public:
    Worker() : QNThread("worker") {}
    std::atomic<int> loops{0};
    void run() override
    {
        while (m_bRun) {
            ++loops;
            QNSleep(1);
        }
    }
};

void* countTo(void* arg)
{
    ++*static_cast<std::atomic<int>*>(arg);
    return NULL;
}

}  // namespace

TEST(WindowsDdsThread, StartSuspendedResumeAndJoin)
{
    Worker w;
    ASSERT_TRUE(w.start(true, 0xFFFFFFFFu));
    EXPECT_NE(w.getThreadID(), 0u);
    EXPECT_TRUE(w.start(false, 0xFFFFFFFFu));  // running: nothing happens
    QNSleep(30);
    EXPECT_EQ(w.loops.load(), 0);  // created suspended
    w.resume();
    ASSERT_TRUE(omktest::waitUntil([&] { return w.loops.load() > 0; }));
    // The first processor this process may run on (a job or a cpuset may
    // leave processor 0 out).
    DWORD_PTR allowed = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system));
    // Keeps the lowest set bit. With processors 2 and 3 allowed the mask is 1100 in binary, its
    // negation ends in 0100, and the AND of both gives 0100, processor 2.
    const unsigned first = static_cast<unsigned>(allowed & (~allowed + 1));
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(w.threadSetCoreAffinityMask(first));
    w.setStop(true);
    EXPECT_TRUE(w.getStop());
    w.join(10000);
    // After the join the object no longer reports a thread id, which the C form below shows as
    // well.
    EXPECT_EQ(w.getThreadID(), 0u);

    QNCThread c;
    std::atomic<int> count{0};
    ASSERT_EQ(QNCThreadInitial(&c, countTo, "counter", 0), 0);
    // countTo() gets the address of count, so count has to live until the join.
    ASSERT_TRUE(QNCThreadStart(&c, 0xFFFFu, &count));
    QNCThreadJoin(&c, 10000);
    EXPECT_EQ(count.load(), 1);
    EXPECT_EQ(c.m_threadId, 0u);
}

TEST(WindowsDdsProcess, FactsOfThisProcess)
{
    EXPECT_EQ(QNGetProcessId(), (int)GetCurrentProcessId());
    char name[260];
    ASSERT_EQ(QNGetProcessName(name, sizeof(name)), 0);
    // Tied to the name the test program is built under; renaming the target means changing this
    // text and the one below.
    EXPECT_EQ(std::string(name), "test_windows_DdsThreadsLocks_test.exe");
    char tooSmall[4];
    // Four bytes cannot hold the name, and the call reports that with -1.
    EXPECT_EQ(QNGetProcessName(tooSmall, sizeof(tooSmall)), -1);
    char path[260];
    ASSERT_EQ(QNGetProcessPath(path, sizeof(path)), 0);
    EXPECT_NE(std::string(path).find("\\test_windows_DdsThreadsLocks_test.exe"), std::string::npos) << path;
    char user[256];
    EXPECT_EQ(QNGetUserName(user, sizeof(user)), 0);
    EXPECT_GT(strlen(user), 0u);
}
