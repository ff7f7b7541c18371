// What the Windows variants of the base library do differently from Linux.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QNBase/QNConfigFile.h"
#include "QNBase/QNEncoding.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNWaitCondition.h"
#include "TestSupport.h"

using base::CFileSystem;

TEST(WindowsGlobal, IdsAndErrorTexts)
{
    EXPECT_EQ(base::qnGetCurrentProcessId(), static_cast<int32_t>(GetCurrentProcessId()));
    EXPECT_EQ(base::qnGetCurrentThreadId(), static_cast<int32_t>(GetCurrentThreadId()));
    EXPECT_NE(base::qnErrorString(ERROR_FILE_NOT_FOUND), "FormatMessage error");
    EXPECT_FALSE(base::qnErrorString(ERROR_FILE_NOT_FOUND).empty());
    // A code the system has no message for gives the fixed fallback text.
    EXPECT_EQ(base::qnErrorString(0x7FFFFFF0), "FormatMessage error");
    SetLastError(ERROR_ACCESS_DENIED);
    // -1 asks for the calling thread's last error, so SetLastError stands directly before it.
    EXPECT_EQ(base::qnErrorString(-1), base::qnErrorString(ERROR_ACCESS_DENIED));
}

TEST(WindowsGlobal, ClockIsTheSystemFileTime)
{
    // A FILETIME counts 100 ns units from 1601. Dividing by 10 gives microseconds, and the
    // constant is the span from 1601 to 1970, 11644473600 seconds, in microseconds. The high half
    // is widened before the shift, or its bits would be lost.
    auto systemUs = [] {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        return static_cast<int64_t>(((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10) -
               11644473600000000LL;
    };
    // Read between two readings of the system's, so that no wait for the
    // processor counts; the coarse clock may lag the precise one by its tick.
    const int64_t before = systemUs();
    const int64_t us = base::qnGetCurrentMicroSeconds();
    const int64_t after = systemUs();
    const int64_t kTickUs = 100000;
    EXPECT_GE(us, before - kTickUs) << us << " " << before;
    EXPECT_LE(us, after + kTickUs) << us << " " << after;
    EXPECT_GE(base::qnGetCurrentClock(), 0);
}

TEST(WindowsEncoding, CodePageConversions)
{
    // Four characters, three bytes each in UTF-8 and two each in GB2312, so 12 bytes become 8.
    const std::string utf8 = "中文测试";
    const std::string gb = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";
    EXPECT_EQ(base::qnEncodingConvert(utf8, base::UTF8, base::GB2312), gb);
    EXPECT_EQ(base::qnEncodingConvert(gb, base::GB2312, base::UTF8), utf8);
    EXPECT_EQ(base::qnMultiByteToWideChar(utf8, base::UTF8), L"中文测试");
    // The same set on both sides returns the input unchecked.
    EXPECT_EQ(base::qnEncodingConvert("ok\xFF", base::UTF8, base::UTF8), "ok\xFF");
    // Empty input needs care because the Windows conversion calls treat a length of 0 as an error;
    // the result here must be plain empty text.
    EXPECT_EQ(base::qnEncodingConvert("", base::UTF8, base::GB2312), "");
}

TEST(WindowsFileSystem, PathRulesOfTheWindowsVariant)
{
    // Read before anything is created, so it is a lower bound for every write time checked further
    // down.
    const int64_t making = CFileSystem::filetime();
    const std::string dir = omktest::makeTempDir("winfs");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(CFileSystem::ticksPerTime_t(), 10000000);
    // Removing a path that does not exist counts as a failure.
    EXPECT_FALSE(CFileSystem::removeAll(dir + "\\not-there"));
    EXPECT_TRUE(CFileSystem::makePath(dir + "\\a\\b"));
    EXPECT_TRUE(CFileSystem::isDirectory(dir + "\\a\\b"));
    // Given a file's path, makeDir creates the folder that would hold it. The file itself is not
    // made, which the count of entries below confirms.
    EXPECT_TRUE(CFileSystem::makeDir(dir + "\\c\\file.txt"));
    EXPECT_TRUE(CFileSystem::isDirectory(dir + "\\c"));
    const base::CByteArray data("abc", 3);
    EXPECT_TRUE(CFileSystem::writeAll(dir + "\\a\\b\\f.bin", data));
    EXPECT_TRUE(CFileSystem::isFile(dir + "\\a\\b\\f.bin"));
    EXPECT_TRUE(CFileSystem::isReadable(dir + "\\a\\b\\f.bin"));
    EXPECT_EQ(CFileSystem::size(dir + "\\a\\b\\f.bin"), 3u);
    EXPECT_TRUE(CFileSystem::copyFile(dir + "\\a\\b\\f.bin", dir + "\\c\\g.bin"));
    EXPECT_EQ(CFileSystem::size(dir + "\\c\\g.bin"), 3u);
    EXPECT_TRUE(CFileSystem::rename(dir + "\\c\\g.bin", dir + "\\c\\h.bin"));
    EXPECT_TRUE(CFileSystem::exists(dir + "\\c\\h.bin"));
    EXPECT_FALSE(CFileSystem::exists(dir + "\\c\\g.bin"));

    struct Case { const char* path; const char* name; const char* suffix; const char* parent; bool exe; };
    // Both separators are understood and kept as written. The suffix includes its dot and keeps
    // its case, while the executable check ignores case and goes by the suffix, as these paths
    // need not exist. A bare name has an empty parent.
    const Case cases[] = {
        {"C:\\run\\model.exe", "model.exe", ".exe", "C:\\run", true},
        {"C:/run/tool.COM", "tool.COM", ".COM", "C:/run", true},
        {"plain", "plain", "", "", false},
        {"C:\\run\\log.txt", "log.txt", ".txt", "C:\\run", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileSystem::filename(c.path), c.name) << c.path;
        EXPECT_EQ(CFileSystem::fileSuffix(c.path), c.suffix) << c.path;
        EXPECT_EQ(CFileSystem::parentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(CFileSystem::isExecutable(c.path), c.exe) << c.path;
    }

    // Breadth first, "." and ".." never listed, times in file-time units.
    const base::FileInfoList all = CFileSystem::entryInfoList(dir, CFileSystem::NoFilter, true);
    std::vector<std::string> names;
    for (const auto& f : all)
        names.push_back(f.filepath.substr(dir.size()));
    // The five are \a, \a\b, \a\b\f.bin, \c and \c\h.bin: folders count too, and g.bin is gone
    // since the rename.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_NE(std::find(names.begin(), names.end(), "\\a\\b\\f.bin"), names.end());
    for (const auto& f : all) {
        // Written here, between these readings of the clock (a second's
        // rounding of the file system's clock aside).
        EXPECT_GE(f.lastWriteTime + CFileSystem::ticksPerTime_t(), making) << f.filepath;
        // The upper bound is read afresh for each entry, so it cannot lie before the write.
        EXPECT_LE(f.lastWriteTime, CFileSystem::filetime() + CFileSystem::ticksPerTime_t()) << f.filepath;
        EXPECT_EQ(f.filepath.find("\\."), std::string::npos) << f.filepath;
    }
    const base::FileInfoList files = CFileSystem::entryInfoList(dir, CFileSystem::Files, true);
    // Only f.bin and h.bin remain once folders are filtered out.
    EXPECT_EQ(files.size(), 2u);

    EXPECT_NE(CFileSystem::applicationFileName().find(".exe"), std::string::npos);
    EXPECT_FALSE(CFileSystem::applicationDirPath().empty());
    // The folder still has content here, so this also covers removal of a whole tree.
    EXPECT_TRUE(CFileSystem::removeAll(dir));
    EXPECT_FALSE(CFileSystem::exists(dir));
}

TEST(WindowsConfigFile, UserProfileFolderIsSearchedWithBackslashes)
{
    const std::string dir = omktest::makeTempDir("wincfg");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(CFileSystem::makePath(dir + "\\.qnconfig"));
    ASSERT_TRUE(CFileSystem::writeAll(dir + "\\.qnconfig\\user.ini", base::CByteArray("[a]\n", 4)));
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow.
    const std::string saved = base::qnGetEnvironmentValue("USERPROFILE");
    ASSERT_EQ(setenv("USERPROFILE", dir.c_str(), 1), 0);
    // The first name exists nowhere, so the search has to go on to the second one, in the
    // profile's .qnconfig folder.
    EXPECT_EQ(base::qnGetConfigFile("omk-no-such.ini", "user.ini", false), dir + "\\.qnconfig\\user.ini");
    // When neither name is found the answer is an empty path, not an error.
    EXPECT_EQ(base::qnGetConfigFile("omk-no-such.ini", "omk-no-such.ini", true), "");
    setenv("USERPROFILE", saved.c_str(), 1);
    EXPECT_TRUE(CFileSystem::removeAll(dir));
}

namespace {

// Queues itself on the condition and notes its tag once it is awake. It holds only references, so
// the mutex, the condition and the list must outlive the thread; ready_ and order_ are touched
// under the mutex.
class PriorityWaiter : public base::CThread {
public:
    PriorityWaiter(base::CMutex& m, base::CWaitCondition& c, bool& ready, std::vector<int>& order, int tag)
        : m_(m), c_(c), ready_(ready), order_(order), tag_(tag)
    {
    }

protected:
    void run() override
    {
        base::CMutexLocker locker(m_);
        // Set while the mutex is held, which is given up only inside wait. Whoever locks the mutex
        // and reads true therefore knows that this thread is already waiting.
        ready_ = true;
        c_.wait(locker, 30000);
        // wait returns with the mutex held again, so the list needs no lock of its own.
        order_.push_back(tag_);
    }

private:
    base::CMutex& m_;
    base::CWaitCondition& c_;
    bool& ready_;
    std::vector<int>& order_;
    int tag_;
};

}  // namespace

TEST(WindowsWaitCondition, NotifyOneWakesTheHighestPriorityFirstThenInArrivalOrder)
{
    base::CMutex m;
    base::CWaitCondition c;
    std::vector<int> order;
    // The index is also the tag: 0 and 2 are normal, 1 is the highest and arrives second.
    const base::CThread::Priority priorities[] = {base::CThread::NormalPriority,
                                                  base::CThread::HighestPriority,
                                                  base::CThread::NormalPriority};
    std::vector<std::unique_ptr<PriorityWaiter>> threads;
    for (int i = 0; i < 3; ++i) {
        bool ready = false;
        threads.emplace_back(new PriorityWaiter(m, c, ready, order, i));
        // Started one at a time, each only after the one before is queued, which fixes the arrival
        // order as 0, 1, 2.
        threads.back()->start(priorities[i]);
        // Once the thread has given the mutex up inside wait, it is queued.
        ASSERT_TRUE(omktest::waitUntil([&] {
            base::CMutexLocker locker(m);
            return ready;
        }));
    }
    // The next notify waits until the woken thread has noted its tag. Several threads awake at
    // once would race for the mutex, and the list would then show that race instead of the order
    // of waking.
    for (size_t woken = 1; woken <= 3; ++woken) {
        c.notify_one();
        ASSERT_TRUE(omktest::waitUntil([&] {
            base::CMutexLocker locker(m);
            return order.size() == woken;
        }));
    }
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(10000));
    // Pure arrival order would give 0, 1, 2. Priority puts 1 first, and the two equal ones keep
    // their order.
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

TEST(WindowsWaitCondition, TimedWaitsAndNotifyAll)
{
    base::CMutex m;
    base::CWaitCondition c;
    {
        base::CMutexLocker locker(m);
        // A zero time-out gives up at once, with false for "not notified".
        EXPECT_FALSE(c.wait(locker, 0));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.wait(locker, 100));
        // 10 ms below the asked 100, to allow for coarse timers.
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));
    }
    std::atomic<int> woken{0};
    std::atomic<int> waiting{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            base::CMutexLocker locker(m);
            ++waiting;
            // Counts only the waits ended by a notification; one that ran into its 30 seconds
            // returns false and would leave the total below 4.
            if (c.wait(locker, 30000))
                ++woken;
        });
    }
    // The count is read under the mutex: at 4, each thread has released it inside wait, so
    // notify_all cannot come too early for any of them.
    ASSERT_TRUE(omktest::waitUntil([&] {
        base::CMutexLocker locker(m);
        return waiting.load() == 4;
    }));
    {
        // The woken threads need this mutex to return from wait, so the lock must end with this
        // block, before the joins.
        base::CMutexLocker locker(m);
        c.notify_all();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(woken.load(), 4);
}

namespace {

// Runs until told to stop. Its two fields are atomic because the test and the thread use them
// without a mutex.
class Spinner : public base::CThread {
public:
    std::atomic<bool> stop{false};
    std::atomic<unsigned> seenId{0};

protected:
    void run() override
    {
        // Doubles as the sign that run has begun, since 0 means not yet.
        seenId = base::CThread::currentThreadId();
        while (!stop.load())
            base::CThread::sleep(1);
        // Ends through exit instead of returning, so the test sees the finished state reached that
        // way.
        exit(7);
    }
};

}  // namespace

TEST(WindowsThread, LifecycleOverBeginThreadEx)
{
    Spinner t;
    EXPECT_EQ(t.threadId(), 0u);
    // A thread never started has nothing to wait for, so even a zero time-out succeeds.
    EXPECT_TRUE(t.wait(0));
    t.start(base::CThread::HighPriority);
    EXPECT_TRUE(t.isRunning());
    EXPECT_NE(t.threadId(), 0u);
    ASSERT_TRUE(omktest::waitUntil([&] { return t.seenId.load() != 0; }));
    EXPECT_EQ(t.seenId.load(), t.threadId());
    t.start();  // no effect while it runs
    // stop is still false, so this wait can only time out.
    EXPECT_FALSE(t.wait(50));
    testing::internal::CaptureStderr();
    // Inheriting is refused for a thread that already runs, with a message on the error stream.
    t.setPriority(base::CThread::InheritPriority);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "不能设置为InheritPriority\n");
    t.stop = true;
    // Waits without a limit, so stop has to be set first or this would not return.
    EXPECT_TRUE(t.wait(ULONG_MAX));
    EXPECT_TRUE(t.isFinished());
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.threadId(), 0u);
    t.terminate();  // finished: nothing happens
    // A finished thread starts again.
    t.stop = false;
    // Both fields are reset before the restart: a stop left true would end the new run at once,
    // and an old id would satisfy the wait below before the thread had begun.
    t.seenId = 0;
    t.start();
    ASSERT_TRUE(omktest::waitUntil([&] { return t.seenId.load() != 0; }));
    t.stop = true;
    EXPECT_TRUE(t.wait(10000));
    EXPECT_GE(base::CThread::idealThreadCount(), 1);
}
