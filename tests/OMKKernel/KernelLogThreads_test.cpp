// The kernel log written from many threads at once, and the job thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "KernelLogTestSupport.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKLog.h"
#include "OMKKernel/logging/Appender.h"
#include "QNBase/QNConfigFile.h"

namespace {

using kerneltest::readFile;
using kerneltest::TempDir;

// Stays at 10 or below: the pattern reads the thread number as one digit.
const int kThreads = 8;
// The pattern spells this number out as "of 5000", so both change together.
const int kRecords = 5000;

TEST(KernelLog, EightThreadsWriteWholeRecords)
{
    TempDir dir("klog_threads");
    kerneltest::writeFile(dir / "config.ini", "[Other]\nKey=1\n");
    // The log starts from the INI file once per process: in this folder.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // Must come before the first use of the log, which reads the settings of the file named here.
    base::qnSetCurrentConfigFile(dir / "config.ini");
    OMKLogParam param = {};
    param.dirname = "threads";
    param.filename = "threads.log";
    param.toFile = true;
    param.fileMaxSeverity = 4;
    // The largest size the field can hold keeps the file from rolling over, so all records are in
    // the one file read below.
    param.fileMaxSize = 0xFFFFFFFFu;
    omkLogSet(&param);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                OMK_LOG(omklog::INFO) << "thread " << t << " record " << i << " of " << kRecords;
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Nothing is flushed first: a record has to be in the file by the time its log call has
    // returned.
    const std::string text = readFile(dir / "threads/threads.log");
    // One whole record: the line with time, level, thread and category, the line with the source
    // place, the text and an empty line. Two records mixed into each other cannot match.
    const std::regex record(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[INFO\\]  \\[\\d+\\] \\[Framework\\]\n"
        "[^\n]*KernelLogThreads_test\\.cpp:\\d+\\([^\n]*\\)\n"
        "thread (\\d) record (\\d+) of 5000\n\n");
    // Everything after the banner is whole records, each thread's in order.
    const size_t start = text.find("-\n\n");
    ASSERT_NE(start, std::string::npos);
    std::vector<int> next(kThreads, 0);
    int count = 0;
    // Skips the 3 characters found, the last dash of the banner and the two newlines, to stand on
    // the first record.
    auto it = text.cbegin() + static_cast<std::ptrdiff_t>(start + 3);
    std::smatch m;
    // match_continuous ties the match to the current position. Without it the search would jump
    // over a torn record and the damage would pass unseen.
    while (it != text.cend() && std::regex_search(it, text.cend(), m, record, std::regex_constants::match_continuous)) {
        const int t = std::stoi(m[1].str());
        ASSERT_LT(t, kThreads);
        // Records of different threads may mix in any order, but those of one thread must count up
        // from 0 without a gap.
        ASSERT_EQ(std::stoi(m[2].str()), next[t]) << "thread " << t;
        ++next[t];
        ++count;
        it = m[0].second;
    }
    EXPECT_TRUE(it == text.cend()) << "not a whole record at byte " << (it - text.cbegin());
    EXPECT_EQ(count, kThreads * kRecords);
}

TEST(KernelLog, ReconfiguredWhileThreadsLog)
{
    const int kWriters = 4;
    const int kEach = 2000;
    const int kSets = 40;
    TempDir dir("klog_reconfigure");
    // The strings behind dirname and filename live only until the lambda returns, so each call
    // hands over fresh ones. Every second call also turns the remote appender on, so the list of
    // appenders changes its length while others log.
    auto set = [&](int i) {
        const std::string name = "set" + std::to_string(i) + ".log";
        OMKLogParam param = {};
        param.dirname = dir.path.c_str();
        param.filename = name.c_str();
        param.toFile = true;
        param.toRemote = (i % 2) == 0;
        param.fileMaxSeverity = 4;
        param.remoteMaxSeverity = 4;
        omkLogSet(&param);
    };
    set(0);
    std::atomic<bool> stop(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                OMK_LOG(omklog::INFO) << "writer " << t << " record " << i;
                (void)omklog::CLogger::isPrint2Console();
            }
        });
    }
    // Changes the remembered name and folder without pause while the sets swap files. No record
    // may be lost by it.
    threads.emplace_back([&] {
        while (!stop.load()) {
            omklog::CLogger::setFileName("named.log");
            omklog::CLogger::setDir(dir / "named");
        }
    });
    // Each call swaps in a new file; no record may fall between two.
    for (int i = 1; i < kSets; ++i)
        set(i);
    // Joins the writers by index and leaves the last thread, the renaming one, which would not end
    // before stop is set.
    for (int t = 0; t < kWriters; ++t)
        threads[t].join();
    stop = true;
    threads.back().join();

    // Every file the sets made, backups included: the last file may roll over
    // when the writers outrun the sets.
    size_t records = 0;
    // Counts in files whose names start with "set" only, so a record that went into named.log
    // would be missing from the total.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        if (!entry.is_regular_file() || entry.path().filename().string().rfind("set", 0) != 0)
            continue;
        const std::string text = readFile(entry.path().string());
        // The leading newline counts the text line of a record only. The sum over the files must
        // be 4 * 2000 = 8000.
        for (size_t at = text.find("\nwriter "); at != std::string::npos; at = text.find("\nwriter ", at + 1))
            ++records;
    }
    EXPECT_EQ(records, size_t(kWriters * kEach));
}

TEST(LogAppender, LoopQueueRunsJobsInOrder)
{
    // Declared outside the block, so they outlive the queue whose jobs use them.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> done;
    {
        CLoopQueue queue;
        for (int i = 0; i < 100; ++i) {
            queue.push([&, i] {
                std::lock_guard<std::mutex> lock(m);
                done.push_back(i);
                cv.notify_all();
            });
        }
        // Declared after the queue and so released before the queue is destroyed; a job that needs
        // the mutex then cannot block that destruction. The condition is tested before waiting, as
        // the jobs may all have run by now.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done.size() == 100; }));
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(done[i], i);
}

TEST(LogAppender, LoopQueueWaitsForARunningJob)
{
    std::atomic<bool> started(false);
    std::atomic<bool> finished(false);
    {
        CLoopQueue queue;
        queue.push([&] {
            started = true;
            // Longer than the queue's usual 300 ms wait at destruction.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            finished = true;
        });
        // Without this wait the queue could be destroyed before its job began, and the case would
        // not be about a running job.
        ASSERT_TRUE(omktest::waitUntil([&] { return started.load(); }, std::chrono::seconds(20)));
    }
    // Read right after the destructor, which must have stayed until the 600 ms job was over.
    EXPECT_TRUE(finished.load());
}

}  // namespace
