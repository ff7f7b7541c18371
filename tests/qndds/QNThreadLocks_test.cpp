/*
 * Drives the thread, mutex, semaphore, sleep and configuration primitives with real threads and
 * forked children, and checks return codes, fields and elapsed times. ProbeThread serves the tests
 * of start, stop and affinity: its run() publishes what it saw, then the test stops, wakes and
 * joins it before the object goes out of scope. Tests that change g_qnddsSysConfig or g_clockId
 * open with a ConfigScope, which puts both back. The process tests set up the shared object before
 * fork() and learn the outcome from the exit status or the shared memory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "Duration_t.h"
#include "QNCThread.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNGlobalMemPool.h"
#include "QNNamedMutex.h"
#include "QNSemaphore.h"
#include "QNSleep.h"
#include "QNThread.h"
#include "QNThreadMutex.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast truncates to whole milliseconds, so a wait of 49.9 ms reads as 49. The lower limits in
// the tests lie a few milliseconds under the requested timeout and absorb this.
long long msSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// Applies one "sysctl.global." property to a configuration record.
void applyGlobal(QNDDSSystemConfig* cfg, const char* key, const char* value)
{
    // The policy carries a single property that borrows the caller's strings; the const_casts only
    // fit the field types. The effect can reach beyond cfg: AppliesTheThreeSettings sees the clock
    // setting change g_clockId and the memory mode change g_gMemPool.
    DDS_PropertyQosPolicy policy;
    DDS_Property_t p;
    p.name = const_cast<char*>(key);
    p.value = const_cast<char*>(value);
    p.propagate = 0;
    p.owned = 0;
    DDS_PropertySeq_append_autosize(&policy.value, &p);
    QNDDSSystemConfigSetGlobalConfig(cfg, policy);
}

// Restores the CPU-number flag and the clock after a test changes them.
struct ConfigScope {
    // Both values are copied when the scope is built, so it has to be declared before the first
    // change. Declared first in a test, it is also destroyed last, after the threads and
    // semaphores that ran under the changed settings.
    QNDDSSystemConfig saved = g_qnddsSysConfig;
    clockid_t clock = g_clockId;
    // A destructor does the restoring because a failed ASSERT or a GTEST_SKIP returns from the
    // test in the middle.
    ~ConfigScope()
    {
        g_qnddsSysConfig = saved;
        g_clockId = clock;
    }
};

// CPUs this process may run on.
std::vector<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    std::vector<int> cpus;
    // Stops at processor 31 because the tests turn these numbers into bits of an unsigned mask
    // with 1u << cpu, and a shift by 32 or more is undefined.
    for (int i = 0; i < 32; ++i) {
        if (CPU_ISSET(i, &set)) {
            cpus.push_back(i);
        }
    }
    return cpus;
}

// Lists the set in ascending order, so results compare directly with expected vectors. It goes
// through the whole set, so a processor that should not be there shows up as a difference.
std::vector<int> cpusOf(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set)) {
            cpus.push_back(i);
        }
    }
    return cpus;
}

// Records its own affinity, then loops until asked to stop, woken by a semaphore.
class ProbeThread : public QNThread {
public:
    // The semaphore starts empty with a bound of 1, unnamed and in the condition-variable flavour.
    // run() uses it until it returns, so the thread must be joined before the destructor destroys
    // it.
    ProbeThread() : QNThread("probe") { QNSemaphoreInit(&m_wake, 0, 1, NULL, true); }
    ~ProbeThread() override { QNSemaphoreDestroy(&m_wake); }
    void run() override
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        // Process id 0 means the calling thread, so this reads the affinity that start() gave to
        // the new thread, not that of the test.
        sched_getaffinity(0, sizeof(set), &set);
        m_cpus = cpusOf(set);
        m_runs++;
        // Set after m_cpus and m_runs: a test that has seen m_started may read the plain vector,
        // because the atomic store and load order the two threads.
        m_started = true;
        while (m_bRun) {
            // The 20 ms limit makes the loop look at m_bRun again even when nobody posts; a post
            // merely shortens the wait.
            QNSemaphoreTakeWTime(&m_wake, 20);
        }
        m_finished = true;
    }
    // Stops the thread and waits for its end. The flag is cleared before the post: the other way
    // round, the loop could use up the token, still find m_bRun set and sleep for another round.
    void finish()
    {
        setStop(true);
        QNSemaphorePost(&m_wake);
        join(0);
    }
    bool running() const { return m_bRun; }
    pthread_t handle() const { return m_threadId; }

    QNSemaphore m_wake;
    std::vector<int> m_cpus;
    std::atomic<int> m_runs{0};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
};

TEST(QNThread, StartRunsOnceAndStopEndsTheLoop)
{
    ProbeThread t;
    // A thread that was not started yet already counts as stopped; getStop() turns false with
    // start().
    EXPECT_TRUE(t.getStop());
    ASSERT_TRUE(t.start(false, 0xFFFFFFFFu));
    EXPECT_TRUE(t.start(false, 0xFFFFFFFFu));  // already running: nothing new
    ASSERT_TRUE(omktest::waitUntil([&] { return t.m_started.load(); }));
    EXPECT_FALSE(t.getStop());
    // stop(0) asks for the end without waiting for it here; the post cuts the current sleep short
    // and join(0) waits until run() has returned, so m_finished can be read right after.
    EXPECT_TRUE(t.stop(0));
    QNSemaphorePost(&t.m_wake);
    t.join(0);
    EXPECT_TRUE(t.m_finished);
    // One run in spite of two start() calls: the second one reported success without launching
    // another thread.
    EXPECT_EQ(t.m_runs.load(), 1);
    EXPECT_EQ(t.getThreadID(), 0u);  // joined
}

TEST(QNThread, NamesAreCutTo255Characters)
{
    std::string longName(300, 'x');
    ProbeThread t;
    t.setThreadName(longName.c_str());
    // 300 characters go in and 255 stay, not counting the terminator.
    EXPECT_EQ(strlen(t.getThreadName()), 255u);
    // A shorter name after the long one must replace it entirely, with nothing of the old text
    // behind it.
    t.setThreadName("QNTimer");
    EXPECT_STREQ(t.getThreadName(), "QNTimer");
}

TEST(QNThread, AffinityMaskIsVisibleInsideTheThread)
{
    ConfigScope scope;
    // With the flag at 0 the affinity argument is a bit mask, in which bit n stands for processor
    // n.
    g_qnddsSysConfig.m_useCPUID = 0;
    std::vector<int> cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    struct Case {
        std::vector<int> want;
    };
    std::vector<Case> cases = {{{cpus[0]}}};
    // The second case leaves a gap. With processors 0 to 3 allowed, it asks for 0 and 2, that is
    // mask 1 | 4 = 5; reading 5 as a processor number or filling the gap would give another list.
    if (cpus.size() >= 3) {
        cases.push_back({{cpus[0], cpus[2]}});
    }
    for (const Case& c : cases) {
        unsigned mask = 0;
        for (int cpu : c.want) {
            mask |= 1u << cpu;
        }
        ProbeThread t;
        ASSERT_TRUE(t.start(false, mask));
        ASSERT_TRUE(omktest::waitUntil([&] { return t.m_started.load(); }));
        EXPECT_EQ(t.m_cpus, c.want) << mask;
        t.finish();
    }
}

TEST(QNThread, CpuNumberModePinsOneProcessorAndRefusesAbove63)
{
    ConfigScope scope;
    applyGlobal(&g_qnddsSysConfig, "sysctl.global.use_cpu_id", "true");
    // Checked first, because without the flag the argument below would be taken as a mask and the
    // results would mean something else.
    ASSERT_EQ(g_qnddsSysConfig.m_useCPUID, 1u);
    std::vector<int> cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    {
        ProbeThread t;
        // Here the argument is the processor's number itself: 3 means processor 3, whereas as a
        // mask it would mean processors 0 and 1.
        ASSERT_TRUE(t.start(false, (unsigned)cpus[0]));
        ASSERT_TRUE(omktest::waitUntil([&] { return t.m_started.load(); }));
        EXPECT_EQ(t.m_cpus, std::vector<int>{cpus[0]});
        t.finish();
    }
    {
        ProbeThread t;
        // 64 is the first number past the accepted range. A refused start must leave the object as
        // if it had not been called: not running, no thread handle, run() not entered.
        EXPECT_FALSE(t.start(false, 64));
        EXPECT_FALSE(t.running());
        EXPECT_EQ(t.handle(), (pthread_t)0);
        EXPECT_EQ(t.m_runs.load(), 0);
    }
}

TEST(QNThread, RunningThreadCanBeMoved)
{
    ConfigScope scope;
    g_qnddsSysConfig.m_useCPUID = 0;
    std::vector<int> cpus = allowedCpus();
    if (cpus.size() < 2) {
        GTEST_SKIP() << "needs two processors";
    }
    ProbeThread t;
    ASSERT_TRUE(t.start(false, 1u << cpus[0]));
    ASSERT_TRUE(omktest::waitUntil([&] { return t.m_started.load(); }));
    // An empty mask names no processor and is refused; the thread goes on with its old affinity.
    EXPECT_FALSE(t.threadSetCoreAffinityMask(0));
    ASSERT_TRUE(t.threadSetCoreAffinityMask(1u << cpus[1]));
    cpu_set_t set;
    CPU_ZERO(&set);
    // Asks the system from outside through the handle, since run() recorded m_cpus once, before
    // the move.
    ASSERT_EQ(pthread_getaffinity_np(t.handle(), sizeof(set), &set), 0);
    EXPECT_EQ(cpusOf(set), std::vector<int>{cpus[1]});
    t.finish();
}

TEST(QNThread, JoinWithTimeoutReturnsWhileTheThreadStillRuns)
{
    // Blocks on its gate and ignores m_bRun, so the timed join is bound to run out while the
    // thread is still alive.
    struct Blocker : QNThread {
        QNSemaphore gate;
        std::atomic<bool> done{false};
        Blocker() : QNThread("blocker") { QNSemaphoreInit(&gate, 0, 1, NULL, true); }
        ~Blocker() override { QNSemaphoreDestroy(&gate); }
        void run() override
        {
            QNSemaphoreTake(&gate);
            done = true;
        }
    } t;
    ASSERT_TRUE(t.start(false, 0xFFFFFFFFu));
    auto t0 = Clock::now();
    t.join(100);
    long long waited = msSince(t0);
    EXPECT_GE(waited, 90);
    EXPECT_LT(waited, 100 + omktest::kPromptLimit.count());
    // Together with the elapsed time this shows that join() came back because of its limit and not
    // because the thread had ended.
    EXPECT_FALSE(t.done);
    // The gate must open before the unlimited join, which would otherwise wait for a thread that
    // nothing wakes. The join in turn must come before the destructor takes the gate away.
    QNSemaphorePost(&t.gate);
    t.join(0);
    EXPECT_TRUE(t.done);
}

// Shared between the test and cthreadBody. self lets the body poll the stop flag of its own
// record; the plain cpus vector is filled before the first increment of loops and read after the
// join.
struct CThreadArg {
    QNCThread* self;
    std::atomic<int> loops{0};
    std::atomic<bool> ended{false};
    std::vector<int> cpus;
};

void* cthreadBody(void* p)
{
    CThreadArg* arg = static_cast<CThreadArg*>(p);
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    arg->cpus = cpusOf(set);
    while (arg->self->m_bRun) {
        arg->loops++;
        // Gives the processor away between checks, so the polling loop does not hold up the thread
        // that will clear m_bRun.
        sched_yield();
    }
    arg->ended = true;
    return NULL;
}

TEST(QNCThread, RunsItsFunctionUntilAskedToStop)
{
    ConfigScope scope;
    QNCThread rec;
    // Fills the record with nonzero bytes, so the checks after QNCThreadInitial prove that it sets
    // the name's terminator, the priority and m_bRun itself and does not rely on cleared memory.
    memset(static_cast<void*>(&rec), 0x7F, sizeof(rec));
    std::string longName(400, 'n');
    ASSERT_EQ(QNCThreadInitial(&rec, cthreadBody, longName.c_str(), 128), 0);
    EXPECT_EQ(strlen(rec.m_threadName), 255u);
    EXPECT_EQ(rec.m_priority, 128u);
    EXPECT_FALSE(rec.m_bRun);
    CThreadArg arg;
    arg.self = &rec;
    // CPU-number mode: 0 means no affinity for the C-style thread.
    g_qnddsSysConfig.m_useCPUID = 1;
    ASSERT_TRUE(QNCThreadStart(&rec, 0, &arg));
    // One counted loop proves that the body found m_bRun set, so the stop below ends a loop that
    // was really running.
    ASSERT_TRUE(omktest::waitUntil([&] { return arg.loops.load() > 0; }));
    QNCThreadSetStop(&rec);
    QNCThreadJoin(&rec, 0);
    EXPECT_TRUE(arg.ended);
    // Without an affinity request a new thread inherits its creator's processors. Had 0 been taken
    // as a processor number, the list would hold processor 0 alone.
    EXPECT_EQ(arg.cpus, allowedCpus());

    QNCThread bad;
    QNCThreadInitial(&bad, cthreadBody, "bad", 0);
    // 64 is refused here as in the class-based thread, and the record must not be left marked as
    // running.
    EXPECT_FALSE(QNCThreadStart(&bad, 64, &arg));
    EXPECT_FALSE(bad.m_bRun);
}

// The return conventions differ: acquire and release give 0 on success, the try form gives 1 when
// it took the lock and 0 when it is busy, and the timed form gives 0 for success and -2 for a
// timeout.
TEST(QNThreadMutex, RecursiveTryAndTimedAcquisition)
{
    QNThreadMutex m;
    ASSERT_EQ(QNThreadMutexInit(&m), 0);
    EXPECT_EQ(QNThreadMutexAcquire(&m), 0);
    EXPECT_EQ(QNThreadMutexAcquire(&m), 0);
    EXPECT_EQ(QNThreadMutexTryAcquire(&m), 1);
    int otherTry = -1;
    int otherTimed = -1;
    long long waited = 0;
    // Contention needs a second thread, since the owner would just add another hold to the
    // recursive mutex.
    std::thread other([&] {
        otherTry = QNThreadMutexTryAcquire(&m);
        auto t0 = Clock::now();
        otherTimed = QNThreadMutexAcquireWTime(&m, 50);
        waited = msSince(t0);
    });
    other.join();
    EXPECT_EQ(otherTry, 0);
    EXPECT_EQ(otherTimed, -2);
    EXPECT_GE(waited, 45);
    EXPECT_LT(waited, 50 + omktest::kPromptLimit.count());
    // Three holds were taken, two plain and one by the try, and the mutex becomes free with the
    // third release.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QNThreadMutexRelease(&m), 0);
    }
    // Free now: the timed acquisition takes it.
    EXPECT_EQ(QNThreadMutexAcquireWTime(&m, 1000), 0);
    int tryAfter = -1;
    // Another thread must find the mutex busy, which shows that the timed call really took it and
    // did not merely return 0.
    std::thread prober([&] { tryAfter = QNThreadMutexTryAcquire(&m); });
    prober.join();
    EXPECT_EQ(tryAfter, 0);
    EXPECT_EQ(QNThreadMutexRelease(&m), 0);
    QNThreadMutexDestroy(&m);
}

TEST(QNThreadMutex, HoldsOfCallerCountsOnlyTheCallingThreadsHolds)
{
    QNThreadMutex m;
    ASSERT_EQ(QNThreadMutexInit(&m), 0);
    EXPECT_EQ(QNThreadMutexHoldsOfCaller(&m), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QNThreadMutexAcquire(&m), 0);
    }
    EXPECT_EQ(QNThreadMutexHoldsOfCaller(&m), 3);
    // Another thread holds none and cannot take it.
    int otherHolds = -1;
    int otherTry = -1;
    std::thread other([&] {
        // The count belongs to the caller: while the main thread has 3 holds, this thread must
        // read 0, not the mutex's total.
        otherHolds = QNThreadMutexHoldsOfCaller(&m);
        otherTry = QNThreadMutexTryAcquire(&m);
    });
    other.join();
    EXPECT_EQ(otherHolds, 0);
    EXPECT_EQ(otherTry, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QNThreadMutexRelease(&m), 0);
    }
    EXPECT_EQ(QNThreadMutexHoldsOfCaller(&m), 0);
    QNThreadMutexDestroy(&m);
}

TEST(QNThreadMutex, GuardsACounterAcrossEightThreads)
{
    QNThreadMutex m;
    ASSERT_EQ(QNThreadMutexInit(&m), 0);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                QNThreadMutexAcquire(&m);
                // The nested hold checks that the inner release keeps the lock. If it let go
                // early, another thread could enter; the plain counter has no other protection,
                // and 8 threads times 5000 rounds must give exactly 40000.
                QNThreadMutexAcquire(&m);
                ++counter;
                QNThreadMutexRelease(&m);
                QNThreadMutexRelease(&m);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(counter, 40000);
    QNThreadMutexDestroy(&m);
}

// A waiter spins a little, then sleeps: a hold far longer than the spin
// still hands the lock over, and only once it is released.
TEST(QNThreadMutex, AWaiterOutlastingItsSpinGetsTheLockWhenReleased)
{
    QNThreadMutex m;
    ASSERT_EQ(QNThreadMutexInit(&m), 0);
    ASSERT_EQ(QNThreadMutexAcquire(&m), 0);
    std::atomic<bool> released{false};
    bool sawRelease = false;
    std::thread waiter([&] {
        QNThreadMutexAcquire(&m);
        // Read while holding the lock. The holder sets released before it lets go, so a false here
        // would mean that the lock changed hands too early.
        sawRelease = released.load();
        QNThreadMutexRelease(&m);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the hold, far beyond the spin
    released = true;
    EXPECT_EQ(QNThreadMutexRelease(&m), 0);
    waiter.join();
    EXPECT_TRUE(sawRelease);
    QNThreadMutexDestroy(&m);
}

// A waiter that spins in vain shortens the lock's spin; one that may run on
// one CPU only does not spin at all. Each round: the holder keeps the lock
// until the waiter gave up spinning (or, pinned, for a while), then releases.
TEST(QNThreadMutex, LostSpinsShortenTheSpinAndAPinnedWaiterNeverSpins)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    struct Case {
        bool pinned;
        int rounds;
    } cases[] = {{false, 6}, {true, 2}};
    for (const Case& c : cases) {
        if (!c.pinned && CPU_COUNT(&all) < 2) {
            continue;  // one CPU: the process never spins
        }
        QNThreadMutex m;
        ASSERT_EQ(QNThreadMutexInit(&m), 0);
        // Holds the spin time before the first round and after each one, so 6 rounds give 7
        // values. The loads are atomic because the waiter's thread may be changing the field.
        std::vector<unsigned> spins{__atomic_load_n(&m.m_spinNs, __ATOMIC_RELAXED)};
        for (int r = 0; r < c.rounds; ++r) {
            ASSERT_EQ(QNThreadMutexAcquire(&m), 0);
            std::atomic<bool> got{false};
            std::thread waiter([&] {
                if (c.pinned) {
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    // Pins the waiter to the processor it is running on at this moment, which is
                    // therefore one it is allowed to use.
                    CPU_SET(sched_getcpu(), &one);
                    pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
                }
                QNThreadMutexAcquire(&m);
                got = true;
                QNThreadMutexRelease(&m);
            });
            const unsigned before = spins.back();
            if (c.pinned) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the hold
            } else {
                // A changed spin time is the sign that the waiter gave up spinning. Releasing
                // before that could let the spin succeed, and the round would not count as lost.
                // The pinned waiter gives no such sign, hence the fixed sleep above.
                EXPECT_TRUE(omktest::waitUntil([&] { return __atomic_load_n(&m.m_spinNs, __ATOMIC_RELAXED) != before; }));
            }
            EXPECT_FALSE(got.load());
            QNThreadMutexRelease(&m);
            waiter.join();
            EXPECT_TRUE(got.load());
            spins.push_back(__atomic_load_n(&m.m_spinNs, __ATOMIC_RELAXED));
        }
        // Unpinned, each lost round must leave a smaller value than the one before; pinned, the
        // value must stay at its start because no spin took place.
        for (size_t i = 1; i < spins.size(); ++i) {
            if (c.pinned) {
                EXPECT_EQ(spins[i], spins[0]) << "round " << i;
            } else {
                EXPECT_LT(spins[i], spins[i - 1]) << "round " << i;
            }
        }
        QNThreadMutexDestroy(&m);
    }
}

TEST(QNSemaphore, EmptyTimedTakeTimesOutInEveryFlavour)
{
    // Named semaphores are visible to the whole system, so the process id keeps test runs that
    // overlap from sharing one.
    std::string name = "/qndds_sem_empty_" + std::to_string(getpid());
    struct Case {
        const char* name;
        bool cond;
    } cases[] = {{NULL, true}, {NULL, false}, {name.c_str(), false}};
    for (const Case& c : cases) {
        QNSemaphore s;
        ASSERT_EQ(QNSemaphoreInit(&s, 0, 4, c.name, c.cond), 0);
        auto t0 = Clock::now();
        // A timeout of 0 asks for an immediate answer: an empty semaphore reports the timeout at
        // once.
        EXPECT_EQ(QNSemaphoreTakeWTime(&s, 0), SEMA_OUT_OF_TIME);
        EXPECT_LT(msSince(t0), omktest::kPromptLimit.count());
        t0 = Clock::now();
        EXPECT_EQ(QNSemaphoreTakeWTime(&s, 30), SEMA_OUT_OF_TIME);
        long long waited = msSince(t0);
        EXPECT_GE(waited, 25);
        EXPECT_LT(waited, 30 + omktest::kPromptLimit.count());
        EXPECT_FALSE(QNSemaphoreTryTake(&s));
        // From here each post supplies one token for one way of taking it: timed, immediate and
        // unlimited. The semaphore is empty again each time, so no step lives on a leftover.
        QNSemaphorePost(&s);
        EXPECT_EQ(QNSemaphoreTakeWTime(&s, 1000), SEMA_SUCCESSED);
        QNSemaphorePost(&s);
        EXPECT_TRUE(QNSemaphoreTryTake(&s));
        QNSemaphorePost(&s);
        EXPECT_EQ(QNSemaphoreTake(&s), SEMA_SUCCESSED);
        QNSemaphoreDestroy(&s);
    }
    QNSemaphoreDestroy(NULL);
}

TEST(QNSemaphore, ConditionCounterStopsAtItsBoundAndResets)
{
    QNSemaphore s;
    ASSERT_EQ(QNSemaphoreInit(&s, 1, 2, "ignored", true), 0);
    // The condition flavour does not keep the name it was given.
    EXPECT_EQ(s.m_name, nullptr);
    for (int i = 0; i < 5; ++i) {
        QNSemaphorePost(&s);
    }
    // Counting starts at 1 with a bound of 2: the first post reaches 2 and the other four leave it
    // there.
    EXPECT_EQ(s.m_curSemNum, 2u);
    // Reset empties the counter and does not go back to the starting count of 1, so the next try
    // finds nothing.
    QNSemaphoreReset(&s);
    EXPECT_FALSE(QNSemaphoreTryTake(&s));
    QNSemaphoreDestroy(&s);
    EXPECT_EQ(s.m_mutex, nullptr);
}

TEST(QNSemaphore, WakeWithoutTokenIsNeverReportedAsSuccess)
{
    QNSemaphore s;
    ASSERT_EQ(QNSemaphoreInit(&s, 0, 0, NULL, true), 0);  // bound 0: posts only wake
    std::atomic<bool> done{false};
    SemaReturnCode result = SEMA_UNKNOWN_ERROR;
    std::thread waiter([&] {
        result = QNSemaphoreTakeWTime(&s, 200);
        done = true;
    });
    auto t0 = Clock::now();
    // Keeps waking the waiter for its whole 200 ms. A take that trusted a wake-up without checking
    // the counter would report success. The 10 s limit ends the posting if the waiter fails to
    // finish.
    while (!done && msSince(t0) < 10000) {
        QNSemaphorePost(&s);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(result, SEMA_OUT_OF_TIME);
    QNSemaphoreDestroy(&s);
}

TEST(QNSemaphore, TokensPassBetweenThreads)
{
    for (bool cond : {true, false}) {
        QNSemaphore s;
        // The bound is far above the 2000 posts, so none is dropped even if the producer finishes
        // before a consumer starts.
        ASSERT_EQ(QNSemaphoreInit(&s, 0, 1000000, NULL, cond), 0);
        const int kItems = 2000;
        std::atomic<int> taken{0};
        std::vector<std::thread> consumers;
        for (int c = 0; c < 4; ++c) {
            consumers.emplace_back([&] {
                // Four consumers take 500 tokens each, exactly what is produced; a lost token
                // shows as a timeout and a lower total, a surplus one in the final try.
                for (int i = 0; i < kItems / 4; ++i) {
                    if (QNSemaphoreTakeWTime(&s, 10000) == SEMA_SUCCESSED) {
                        taken++;
                    }
                }
            });
        }
        std::thread producer([&] {
            for (int i = 0; i < kItems; ++i) {
                QNSemaphorePost(&s);
            }
        });
        producer.join();
        for (auto& th : consumers) {
            th.join();
        }
        EXPECT_EQ(taken.load(), kItems) << cond;
        EXPECT_FALSE(QNSemaphoreTryTake(&s));
        QNSemaphoreDestroy(&s);
    }
}

TEST(QNSemaphore, ConditionWaitsFollowTheConfiguredClock)
{
    ConfigScope scope;
    for (clockid_t clock : {CLOCK_REALTIME, CLOCK_PROCESS_CPUTIME_ID}) {
        // Set before the init because the semaphore settles on its clock there. The process CPU
        // clock hardly moves while the process sleeps, yet the 30 ms must still pass in real time.
        g_clockId = clock;
        QNSemaphore s;
        ASSERT_EQ(QNSemaphoreInit(&s, 0, 1, NULL, true), 0);
        g_clockId = CLOCK_MONOTONIC;  // a later change does not move its deadlines
        auto t0 = Clock::now();
        EXPECT_EQ(QNSemaphoreTakeWTime(&s, 30), SEMA_OUT_OF_TIME);
        long long waited = msSince(t0);
        EXPECT_GE(waited, 25);
        EXPECT_LT(waited, 30 + omktest::kPromptLimit.count());
        QNSemaphoreDestroy(&s);
    }
}

TEST(QNSemaphore, NamedSemaphoreIsSharedWithAnotherProcess)
{
    std::string name = "/qndds_sem_shared_" + std::to_string(getpid());
    QNSemaphore owner;
    ASSERT_EQ(QNSemaphoreInit(&owner, 0, 1, name.c_str(), false), 0);
    EXPECT_TRUE(owner.m_created);
    EXPECT_STREQ(owner.m_name, name.c_str());
    struct stat st;
    // On Linux a named semaphore appears under /dev/shm as "sem." plus the name without its
    // leading slash, which substr(1) removes. The mode check shows that only the owner may open
    // it.
    ASSERT_EQ(stat(("/dev/shm/sem." + name.substr(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QNSemaphore other;
        int rc = QNSemaphoreInit(&other, 5, 1, name.c_str(), false);
        // The name exists already, so the child must come out as an opener and not as the creator;
        // that decides who removes the name on destruction.
        bool opened = rc == 0 && !other.m_created;
        if (opened) {
            QNSemaphorePost(&other);
            QNSemaphoreDestroy(&other);
        }
        // _exit skips the exit handlers and buffered output copied from the parent, and carries
        // the child's verdict in the status.
        _exit(opened ? 0 : 1);
    }
    EXPECT_EQ(QNSemaphoreTakeWTime(&owner, 10000), SEMA_SUCCESSED);
    int status = 0;
    ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The opener's destruction left the name; the creator's removes it.
    sem_t* probe = sem_open(name.c_str(), 0);
    ASSERT_NE(probe, SEM_FAILED);
    sem_close(probe);
    QNSemaphoreDestroy(&owner);
    EXPECT_EQ(sem_open(name.c_str(), 0), SEM_FAILED);
}

// Lies in memory that parent and child both map. The counter is a plain long, so only the mutex
// keeps increments from being lost.
struct SharedArea {
    QNNamedMutex mutex;
    long counter;
};

TEST(QNNamedMutex, SerialisesTwoProcesses)
{
    // MAP_SHARED keeps parent and child on the same pages after fork(); a private mapping would
    // give the child its own copy of mutex and counter.
    void* mem = mmap(NULL, sizeof(SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    SharedArea* area = static_cast<SharedArea*>(mem);
    // Initialised once, before the fork, so both processes find a finished mutex and neither sets
    // it up again under the other.
    ASSERT_EQ(QNNamedMutexInitial(&area->mutex, "unused"), 0);
    area->counter = 0;
    const int kLoops = 20000;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < kLoops; ++i) {
            QNNamedMutexAcquire(&area->mutex);
            area->counter++;
            QNNamedMutexRelease(&area->mutex);
        }
        _exit(0);
    }
    for (int i = 0; i < kLoops; ++i) {
        EXPECT_EQ(QNNamedMutexAcquire(&area->mutex), 0);
        area->counter++;
        QNNamedMutexRelease(&area->mutex);
    }
    int status = 0;
    // The child has to be gone before the total is read: 20000 from each side make 40000.
    ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(area->counter, 2L * kLoops);
    EXPECT_EQ(QNNamedMutexFinalize(&area->mutex), 0);
    munmap(mem, sizeof(SharedArea));
}

TEST(QNNamedMutex, HolderThatDiesLeavesTheMutexUsable)
{
    void* mem = mmap(NULL, sizeof(SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    SharedArea* area = static_cast<SharedArea*>(mem);
    ASSERT_EQ(QNNamedMutexInitial(&area->mutex, "unused"), 0);
    area->counter = 0;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QNNamedMutexAcquire(&area->mutex);
        area->counter = 1;
        _exit(0);  // dies holding the lock
    }
    int status = 0;
    // Reaping comes first, so the acquisition below meets a mutex whose holder is certainly dead.
    ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
    ASSERT_EQ(area->counter, 1);
    // The first round takes over from the dead holder; the other two show that the mutex stays
    // usable after that release. The counter goes from the child's 1 to 4.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QNNamedMutexAcquire(&area->mutex), 0) << i;
        area->counter++;
        EXPECT_EQ(QNNamedMutexRelease(&area->mutex), 0);
    }
    EXPECT_EQ(area->counter, 4);
    EXPECT_EQ(QNNamedMutexFinalize(&area->mutex), 0);
    munmap(mem, sizeof(SharedArea));
}

TEST(QNSleep, SleepsAtLeastAsLongAsAsked)
{
    struct Case {
        void (*fn)(unsigned);
        unsigned arg;
        // The least time in microseconds. QNSleep counts in milliseconds, so its 20 becomes 20000,
        // while the other two already take microseconds.
        long long minUs;
    } cases[] = {{QNSleep, 20, 20000}, {QNUSleep, 3000, 3000}, {QNSyncSleep, 2000, 2000}};
    for (const Case& c : cases) {
        QN_UINT64 t0 = QNSleepGettimestamp(CLOCK_MONOTONIC);
        c.fn(c.arg);
        QN_UINT64 t1 = QNSleepGettimestamp(CLOCK_MONOTONIC);
        EXPECT_GE((long long)(t1 - t0), c.minUs) << c.arg;
        EXPECT_LT((long long)(t1 - t0), 5000000LL) << c.arg;
    }
    QNForSleep(100000);
    QN_UINT64 real = QNSleepGettimestamp(CLOCK_REALTIME);
    // The stamp counts microseconds since the epoch: 1.6 billion seconds times a million. A stamp
    // in seconds or milliseconds would fall far short.
    EXPECT_GT(real, 1600000000ull * 1000000ull);
}

TEST(QNDDSSystemConfig, AppliesTheThreeSettings)
{
    ConfigScope scope;
    // Works on a copy, so the record the rest of the process uses stays as it was; the clock and
    // the pool mode are still changed globally.
    QNDDSSystemConfig cfg = g_qnddsSysConfig;
    cfg.m_useCPUID = 0;
    cfg.m_mempool_memmode = 1;
    // Starts at 1 so that the bare "0" in the list below would show if it were accepted without
    // its "clockId:" prefix.
    cfg.m_getTimeKind = 1;
    // malformed values change nothing
    struct Case {
        const char* key;
        const char* value;
    } refused[] = {
        {"sysctl.global.use_cpu_id", "yes"},          {"sysctl.global.time.clock_id", "clockId:8"},
        {"sysctl.global.time.clock_id", "clockId:1x"}, {"sysctl.global.time.clock_id", "0"},
        {"sysctl.global.mempool.mem_mode", ""},       {"sysctl.global.unknown", "1"},
    };
    for (const Case& c : refused) {
        applyGlobal(&cfg, c.key, c.value);
        EXPECT_EQ(cfg.m_useCPUID, 0u) << c.key << "=" << c.value;
        EXPECT_EQ(cfg.m_getTimeKind, 1) << c.key << "=" << c.value;
        EXPECT_EQ(cfg.m_mempool_memmode, 1) << c.key << "=" << c.value;
    }
    applyGlobal(&cfg, "sysctl.global.use_cpu_id", "true");
    applyGlobal(&cfg, "sysctl.global.time.clock_id", "clockId:0");
    applyGlobal(&cfg, "sysctl.global.mempool.mem_mode", "0");
    EXPECT_EQ(cfg.m_useCPUID, 1u);
    EXPECT_EQ(cfg.m_getTimeKind, 0);
    // The clock setting goes beyond the record: it also switches the global clock that new
    // condition semaphores use.
    EXPECT_EQ(g_clockId, CLOCK_REALTIME);
    EXPECT_EQ(cfg.m_mempool_memmode, 0);
    EXPECT_EQ(g_gMemPool->m_memMode.load(), 0);
    applyGlobal(&cfg, "sysctl.global.mempool.mem_mode", "1");
    EXPECT_EQ(g_gMemPool->m_memMode.load(), 1);
    applyGlobal(&cfg, "sysctl.global.use_cpu_id", "false");
    EXPECT_EQ(cfg.m_useCPUID, 0u);
}

}  // namespace
