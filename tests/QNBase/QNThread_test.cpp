/*
 * Checks CThread through what a caller can observe: return values, atomics written by the thread
 * body, /proc entries, scheduler queries and captured stderr. GatedThread holds a run open until
 * the test releases its gate, while FnThread runs a lambda that gets its own thread object. A test
 * that needs a live run polls for a published id or run count first, because start() returning
 * does not show that run() has begun. Objects and captured locals must outlive the run, so tests
 * wait before deleting; the one that deletes a running object watches the kernel task instead.
 */
#include "QNBase/QNThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "TestTimeouts.h"

using base::CThread;
using namespace std::chrono_literals;
using omktest::Gate;

namespace {

// Stops inside run() until the test opens the gate, so the running state can be examined without
// relying on timing. The gate is borrowed and must outlive the thread itself, not just this
// object.
class GatedThread : public CThread {
public:
    GatedThread(const char* name, Gate& gate) : CThread(name), m_gate(gate) {}
    std::atomic<int> runs{0};
    std::atomic<int> tid{0};

protected:
    void run() override
    {
        // The published id is the last use of this object: a test may delete
        // it as soon as it sees the id.
        Gate& gate = m_gate;
        // Counted before the id is stored, so a test that sees a non-zero tid also sees this run
        // in runs.
        ++runs;
        tid = static_cast<int>(CThread::currentThreadId());
        gate.waitOpen();
    }

private:
    Gate& m_gate;
};

// Runs a callable as the thread body and hands it the thread object, so a lambda can call methods
// on its own thread. The callable is stored by value, but anything it captures by reference must
// live until the run has ended.
template <typename F>
class FnThread : public CThread {
public:
    FnThread(const char* name, F f) : CThread(name), m_f(f) {}

protected:
    void run() override { m_f(this); }

private:
    F m_f;
};

// Deduces F, since a lambda's type cannot be written out. The caller owns the object and deletes
// it after a successful wait.
template <typename F>
FnThread<F>* makeThread(const char* name, F f)
{
    return new FnThread<F>(name, f);
}

// Gives an empty string when the task is already gone: the stream does not open and getline stores
// nothing. getline also drops the newline that ends the kernel's text.
std::string readComm(int tid)
{
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string s;
    std::getline(f, s);
    return s;
}

bool taskExists(int tid)
{
    struct stat st;
    return ::stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

}  // namespace

TEST(CThread, NameAppearsInProcComm)
{
    Gate gate;
    // The name has 16 characters, one more than the kernel keeps, so the final '2' is missing from
    // the expected text below.
    GatedThread t("omkNamedWorker42", gate);
    t.start();
    // The id is stored before run() starts, the thread's own reading inside it.
    ASSERT_TRUE(omktest::waitUntil([&] { return t.threadId() != 0 && t.tid.load() != 0; }));
    EXPECT_EQ(static_cast<int>(t.threadId()), t.tid.load());
    // The kernel keeps 15 characters of a thread name.
    EXPECT_TRUE(omktest::waitUntil([&] { return readComm(t.tid) == "omkNamedWorker4"; }))
        << readComm(t.tid);
    gate.release();
    EXPECT_TRUE(t.wait(10000));
}

TEST(CThread, SelfWaitReturnsFalseWithMessage)
{
    // -1 means the body never stored a result, which keeps that case apart from the 0 of a refused
    // wait.
    std::atomic<int> result{-1};
    auto* t = makeThread("selfwaiter", [&](CThread* self) { result = self->wait(5000) ? 1 : 0; });
    // Capturing starts before the thread does, as the message is written from inside the run, and
    // ends only after the wait.
    testing::internal::CaptureStderr();
    t->start();
    ASSERT_TRUE(t->wait(10000));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.load(), 0);
    EXPECT_NE(err.find("线程自己不能等待自己: selfwaiter\n"), std::string::npos) << err;
    delete t;
}

TEST(CThread, SecondStartWhileRunningDoesNothing)
{
    Gate gate;
    GatedThread t("twice", gate);
    t.start();
    t.start();
    ASSERT_TRUE(omktest::waitUntil([&] { return t.runs.load() == 1; }));
    EXPECT_TRUE(t.isRunning());
    gate.release();
    ASSERT_TRUE(t.wait(10000));
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_TRUE(t.isFinished());
    EXPECT_FALSE(t.isRunning());
    // A finished thread may run again.
    t.start();
    // The gate is not released a second time; the earlier release also lets this run through.
    ASSERT_TRUE(t.wait(10000));
    EXPECT_EQ(t.runs.load(), 2);
}

TEST(CThread, WaitTimesOutThenSucceeds)
{
    Gate gate;
    GatedThread t("waited", gate);
    t.start();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.wait(100));
    const auto took = std::chrono::steady_clock::now() - begin;
    // The lower bound leaves 10 ms of slack below the requested 100 ms, and the upper one allows
    // for late scheduling.
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, 100ms + omktest::kPromptLimit);
    gate.release();
    // The release has to come first: with a limit this large, a run still held at the gate would
    // leave the test hanging.
    EXPECT_TRUE(t.wait(ULONG_MAX));
}

TEST(CThread, IdleObjectStates)
{
    Gate gate;
    GatedThread t(nullptr, gate);
    EXPECT_TRUE(t.wait(0));  // never started
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.isFinished());
    EXPECT_EQ(t.threadId(), 0u);
    EXPECT_EQ(t.priority(), CThread::InheritPriority);
    t.terminate();  // nothing runs: nothing happens
    // Opened before the start, so this run passes the gate without a stop.
    gate.release();
    t.start();
    ASSERT_TRUE(t.wait(10000));
    // The id returns to 0 when a run ends, which is why other tests can poll for a non-zero id to
    // detect a live run.
    EXPECT_EQ(t.threadId(), 0u);
    t.terminate();  // finished: nothing happens
    EXPECT_TRUE(t.isFinished());
}

// exit() does not interrupt the body; the body has to poll exitFlag() and return by itself.
TEST(CThread, ExitSetsFlagOnly)
{
    std::atomic<bool> sawFlag{false};
    auto* t = makeThread("exiter", [&](CThread* self) {
        omktest::waitUntil([&] { return self->exitFlag(); }, 10s);
        sawFlag = self->exitFlag();
    });
    t->start();
    EXPECT_FALSE(t->exitFlag());
    t->exit(3);
    ASSERT_TRUE(t->wait(10000));
    EXPECT_TRUE(sawFlag.load());
    t->start();  // a new start clears the flag
    // Must follow start(): a flag set earlier would be cleared, and the body would poll for its
    // full 10 s.
    t->exit(0);
    ASSERT_TRUE(t->wait(10000));
    delete t;
}

TEST(CThread, TerminateCancelsBlockedThread)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto* t = makeThread("cancelled", [&](CThread*) {
        char c;
        // Nothing is ever written and the write end stays open, so read() blocks. Closing fds[1]
        // early would make it return 0 and end the loop without a cancellation.
        while (read(fds[0], &c, 1) != 0) {  // blocks at a cancellation point
        }
    });
    t->start();
    ASSERT_TRUE(omktest::waitUntil([&] { return t->threadId() != 0; }));
    // Built while the thread is alive, because threadId() is 0 after the run and the path could no
    // longer be formed.
    const std::string task = "/proc/self/task/" + std::to_string(t->threadId());
    t->terminate();
    EXPECT_TRUE(t->wait(10000));
    EXPECT_TRUE(t->isFinished());
    EXPECT_EQ(t->threadId(), 0u);
    delete t;
    // wait() returns once the thread's clean-up ran; the cancellation still
    // unwinds past it. A process that exits meanwhile can take the unwinder's
    // frame tables away (a static program, slow under emulation: abort).
    struct stat st;
    EXPECT_TRUE(omktest::waitUntil([&] { return stat(task.c_str(), &st) != 0; }));
    // Closed only once the task is gone, since the body reads fds by reference.
    close(fds[0]);
    close(fds[1]);
}

TEST(CThread, LongNameIsCutTo79Characters)
{
    // The stored name is visible here only through the message text, which repeats 79 of the 100
    // characters.
    const std::string name(100, 'n');
    Gate gate;
    GatedThread t(name.c_str(), gate);
    testing::internal::CaptureStderr();
    t.setPriority(CThread::HighPriority);  // not running: reported, nothing changes
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "不能设置线程优先级，线程" + std::string(79, 'n') + "没有运行。\n");
    EXPECT_EQ(t.priority(), CThread::InheritPriority);
}

TEST(CThread, DestroyingRunningThreadReportsAndStaysSafe)
{
    Gate gate;
    auto* t = new GatedThread("stillrunning", gate);
    t->start();
    ASSERT_TRUE(omktest::waitUntil([&] { return t->tid.load() != 0; }));
    // Copied out because the object is deleted before the id is last used.
    const int tid = t->tid;
    testing::internal::CaptureStderr();
    delete t;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(":stillrunning）退出时仍在运行。\n"), std::string::npos) << err;
    // rfind with start position 0 can match only at the very beginning, so this is a prefix check.
    EXPECT_EQ(err.rfind("线程（", 0), 0u) << err;
    // The thread ends after its object is gone; its end step must not touch freed memory.
    gate.release();
    // With the object gone there is nothing to wait on, so the kernel's task entry is polled. The
    // test must not return earlier, as the thread still uses the gate on this stack.
    EXPECT_TRUE(omktest::waitUntil([&] { return !taskExists(tid); }, 10s));
}

TEST(CThread, ExceptionInRunDoesNotEndProcess)
{
    auto* t = makeThread("thrower", [](CThread*) { throw std::runtime_error("boom"); });
    testing::internal::CaptureStderr();
    t->start();
    ASSERT_TRUE(t->wait(10000));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("boom"), std::string::npos) << err;
    EXPECT_TRUE(t->isFinished());
    delete t;
}

TEST(CThread, StackSizeAndIdlePriorityAreApplied)
{
    std::atomic<size_t> stack{0};
    std::atomic<int> policy{-1};
    auto* t = makeThread("sized", [&](CThread*) {
        pthread_attr_t attr;
        // Asks for the attributes of the running thread, so the size compared is the one in effect
        // and not the one requested. The filled attr has to be destroyed.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            size_t s = 0;
            pthread_attr_getstacksize(&attr, &s);
            stack = s;
            pthread_attr_destroy(&attr);
        }
        // An argument of 0 means the calling thread, so this must run inside the body.
        policy = sched_getscheduler(0);
    });
    t->setStackSize(512 * 1024);
    EXPECT_EQ(t->stackSize(), 512u * 1024u);
    t->start(CThread::IdlePriority);
    ASSERT_TRUE(t->wait(10000));
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer enlarges every thread stack by its own share.
    EXPECT_GE(stack.load(), 512u * 1024u);
#else
    EXPECT_EQ(stack.load(), 512u * 1024u);
#endif
    EXPECT_EQ(policy.load(), SCHED_IDLE);
    delete t;
}

TEST(CThread, UnixPriorityMapping)
{
    // policy goes in and outPolicy is expected back, as the function may change it. The SCHED_FIFO
    // rows above idle follow step*98/6+1 in integer arithmetic: step 0 gives 1, step 5 gives
    // 490/6+1 = 82 and step 6 gives 99.
    struct Case { CThread::Priority p; int policy; bool ok; int prio; int outPolicy; };
    const Case cases[] = {
        {CThread::IdlePriority, SCHED_FIFO, true, 0, SCHED_IDLE},
        {CThread::LowestPriority, SCHED_FIFO, true, 1, SCHED_FIFO},
        {CThread::NormalPriority, SCHED_FIFO, true, 33, SCHED_FIFO},  // 2*98/6+1
        {CThread::TimeCriticalPriority, SCHED_FIFO, true, 82, SCHED_FIFO},
        {CThread::InheritPriority, SCHED_FIFO, true, 99, SCHED_FIFO},
        {CThread::HighPriority, SCHED_OTHER, true, 0, SCHED_OTHER},
        {CThread::HighPriority, 12345, false, -7, 12345},
    };
    for (const auto& c : cases) {
        int policy = c.policy;
        // A start value that no successful row expects, so the last row shows that a failed call
        // leaves the output untouched.
        int prio = -7;
        EXPECT_EQ(base::details::calculateUnixPriority(c.p, &policy, &prio), c.ok) << c.p;
        EXPECT_EQ(prio, c.prio) << c.p;
        EXPECT_EQ(policy, c.outPolicy) << c.p;
    }
}

TEST(CThread, StaticHelpers)
{
    EXPECT_GE(CThread::idealThreadCount(), 1);
    EXPECT_EQ(CThread::currentThreadId(), static_cast<CThread::ID>(gettid()));
    const auto begin = std::chrono::steady_clock::now();
    CThread::sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 29ms);
}

TEST(CThread, SetPriorityChangesRunningThread)
{
    Gate gate;
    GatedThread t("reprio", gate);
    t.start(CThread::InheritPriority);
    ASSERT_TRUE(omktest::waitUntil([&] { return t.tid.load() != 0; }));
    t.setPriority(CThread::IdlePriority);
    EXPECT_EQ(t.priority(), CThread::IdlePriority);
    // Asks the kernel, which shows that the change reached the thread and not just the object. The
    // closed gate keeps the tid valid meanwhile.
    EXPECT_EQ(sched_getscheduler(t.tid), SCHED_IDLE);
    gate.release();
    ASSERT_TRUE(t.wait(10000));
    EXPECT_EQ(t.priority(), CThread::InheritPriority);  // reset at the end of the run
}
