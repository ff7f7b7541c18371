/*
 * Drives the log appenders with finished records and compares the resulting files, byte for byte
 * where possible. Each test gets a temporary folder, builds a rolling appender there with a size
 * limit, a backup count and a number of days to keep, and then looks at file names and contents.
 * Rolling depends on size and on the calendar day, so some tests replace the log's clock and
 * others set the modification times of prepared files. An appender opens its file at the first
 * write and puts a separator line in front at each opening, which is why most expected contents
 * begin with it. Failures are provoked with folders, links and devices in the file's place.
 */
#include "QNBase/QNLogAppender.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "QNBase/QNThread.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using logtest::dateSuffix;
using logtest::listNames;
using logtest::readFile;
using logtest::separator;
using logtest::setModified;
using logtest::writeFile;

namespace {

typedef RollingFileAppender<TxtFormatter> Rolling;

// The clock hook takes a plain function, which can't carry state, so the time it returns is kept
// here.
std::atomic<time_t> g_fakeNow(0);
time_t fakeClock()
{
    return g_fakeNow.load();
}

// Local noon of 10 March 2026, in whatever zone the test runs.
time_t marchTenthNoon()
{
    // Months count from 0, so 2 is March, and -1 lets mktime work out daylight saving time itself.
    // Noon is used because adding 86400 seconds then lands on the next calendar day even if the
    // clocks shift by an hour.
    struct tm day;
    std::memset(&day, 0, sizeof(day));
    day.tm_year = 2026 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 10;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return ::mktime(&day);
}

class LogAppenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = omktest::makeTempDir("logappender");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override
    {
        // The clock is shared by the whole process. Left in place, the fixed time would decide the
        // rolls and file ages of the tests that follow.
        Util::setLogClock(nullptr);
        // With an error code the removal doesn't throw, so a failed clean-up can't hide the result
        // of the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // A finished record, as the registry hands it over.
    static std::unique_ptr<base::CRecord> record(const std::string& text,
                                                 base::Severity severity = base::INFO)
    {
        std::unique_ptr<base::CRecord> r(
            new base::CRecord(severity, "a.cpp", 80, "init", "system"));
        *r << text;
        // The record must be completed before an appender or the formatter gets it, so every test
        // that uses this helper may write the record at once and more than once.
        r->ready();
        return r;
    }

    std::string m_dir;
};

TEST_F(LogAppenderTest, FormatPadsSeverityAndBracketsThreadAndCategory)
{
    struct Case {
        base::Severity severity;
        const char* column;
    };
    // Bracketed name and padding together fill eight columns: "[WARN]" gets two blanks and
    // "[FATAL]" one. A value outside the scale, such as 42, is shown as NONE.
    const Case cases[] = {
        {base::FATAL, "[FATAL] "}, {base::ERRR, "[ERROR] "}, {base::WARN, "[WARN]  "},
        {base::INFO, "[INFO]  "},  {base::DBUG, "[DEBUG] "}, {base::VERB, "[VERB]  "},
        {base::NONE, "[NONE]  "},  {static_cast<base::Severity>(42), "[NONE]  "},
    };
    logtest::Regex time("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}$");
    for (const Case& c : cases) {
        const auto r = record("hello", c.severity);
        // The stamp is taken from the record itself, so the comparison doesn't depend on when the
        // test runs. The pattern checks its shape separately, since a malformed stamp would
        // otherwise appear on both sides.
        const std::string stamp = r->context().timestamp.toString(true, false, false);
        regmatch_t m[1];
        EXPECT_TRUE(time.match(stamp, m, 1)) << stamp;
        const std::string expected = stamp + " " + c.column + "[" +
                                     std::to_string(base::CThread::currentThreadId()) +
                                     "] [system]\na.cpp:80(init)\nhello\n\n";
        EXPECT_EQ(expected, TxtFormatter::format(*r)) << c.column;
    }
}

TEST_F(LogAppenderTest, ConsoleAppenderWritesTheFormattedRecordToItsStream)
{
    const auto r = record("to the console");
    {
        // Each appender has its own block and its own capture, so text sent to the wrong stream
        // would leave the expected capture empty.
        ConsoleAppender<TxtFormatter> out(ConsoleAppender<TxtFormatter>::streamStdOut);
        testing::internal::CaptureStdout();
        out.write(*r);
        EXPECT_EQ(TxtFormatter::format(*r), testing::internal::GetCapturedStdout());
    }
    {
        ConsoleAppender<TxtFormatter> err(ConsoleAppender<TxtFormatter>::streamStdErr);
        testing::internal::CaptureStderr();
        err.write(*r);
        EXPECT_EQ(TxtFormatter::format(*r), testing::internal::GetCapturedStderr());
    }
}

TEST_F(LogAppenderTest, EveryOpeningStartsWithTheSeparator)
{
    const auto first = record("first run");
    const auto second = record("second run");
    {
        // The folder has two missing levels, and the constructor has to create both without
        // creating the file yet.
        Rolling app("app.log", m_dir + "/sub/logs", 10485760, 10, 30);
        EXPECT_FALSE(fs::exists(path("sub/logs/app.log")));  // opened on first write only
        app.write(*first);
    }
    {
        // The first appender is gone by now. The new one must append to the existing file and mark
        // its own start with a second separator.
        Rolling app("app.log", m_dir + "/sub/logs", 10485760, 10, 30);
        app.write(*second);
    }
    EXPECT_EQ(separator() + TxtFormatter::format(*first) + separator() +
                  TxtFormatter::format(*second),
              readFile(path("sub/logs/app.log")));
    EXPECT_EQ(79u, separator().size());
}

TEST_F(LogAppenderTest, FolderThatCannotBeMadeFailsConstruction)
{
    // A regular file in the middle of the path makes creating the folder fail for every user,
    // which missing permissions would not do for root.
    writeFile(path("blocker"), "x");
    try {
        Rolling app("app.log", path("blocker/logs"), 100, 10, 30);
        ADD_FAILURE() << "constructed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("failed to create log file's directory!", e.what());
    }
}

TEST_F(LogAppenderTest, SizeRollHappensOnlyAboveTheLimit)
{
    const uint64_t limit = 10485760;
    const std::string file = path("app.log");
    writeFile(file, "");
    // With the separator the file holds exactly the limit.
    ASSERT_EQ(0, ::truncate(file.c_str(), static_cast<off_t>(limit - separator().size())));
    // Backup names carry the day of the file, so the expected name is derived from the file's own
    // time stamp and not from a second look at the clock.
    struct stat st;
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    const std::string backup1 = file + dateSuffix(st.st_mtime) + ".01";

    Rolling app("app.log", m_dir, limit, 10, 30);
    const auto r1 = record("just over");
    const auto r2 = record("fresh file");
    // The file holds 10485681 prepared bytes and the 79 of the separator, exactly 10485760. Equal
    // isn't above, so this record still goes into the old file, and the next one finds it too
    // large and rolls.
    app.write(*r1);
    EXPECT_EQ(limit + TxtFormatter::format(*r1).size(), fs::file_size(file));
    EXPECT_FALSE(fs::exists(backup1));

    app.write(*r2);
    ASSERT_TRUE(fs::exists(backup1));
    EXPECT_EQ(limit + TxtFormatter::format(*r1).size(), fs::file_size(backup1));
    EXPECT_EQ(separator() + TxtFormatter::format(*r2), readFile(file));
}

TEST_F(LogAppenderTest, RollShiftsTodaysBackupsAndDropsTheOldest)
{
    const std::string file = path("app.log");
    // These 7 bytes and the 79 of the separator make 86, above the limit of 10 set below, so the
    // first write rolls before its record is stored.
    writeFile(file, "current");
    const std::string day = file + dateSuffix(::time(nullptr));
    char index[16];
    // With ten backups allowed, all places are taken. The roll moves number n to n + 1, and the
    // former tenth, "b10", has nowhere to go and is lost.
    for (int i = 1; i <= 10; ++i) {
        std::snprintf(index, sizeof(index), ".%02d", i);
        writeFile(day + index, "b" + std::to_string(i));
    }
    writeFile(path("app.log.2020-01-01.01"), "other day");

    Rolling app("app.log", m_dir, 10, 10, 30);
    const auto r = record("after roll");
    app.write(*r);

    for (int i = 2; i <= 10; ++i) {
        std::snprintf(index, sizeof(index), ".%02d", i);
        EXPECT_EQ("b" + std::to_string(i - 1), readFile(day + index)) << index;
    }
    EXPECT_EQ("current" + separator(), readFile(day + ".01"));
    // A backup of another day keeps its number, and it isn't deleted either, because its age is
    // taken from the modification time and not from the date in its name.
    EXPECT_EQ("other day", readFile(path("app.log.2020-01-01.01")));
    EXPECT_EQ(separator() + TxtFormatter::format(*r), readFile(file));
    // The current file, ten backups of today and the one of the other day.
    EXPECT_EQ(12u, listNames(m_dir).size());
}

TEST_F(LogAppenderTest, BackupNumberWidthFollowsTheBackupCount)
{
    struct Case {
        uint64_t backups;
        const char* first;
    };
    // The number is padded to as many digits as the backup count has, so 10 gives ".01" and 9
    // gives ".1". A count of 0 behaves like 1.
    const Case cases[] = {{0, ".1"},    {1, ".1"},     {9, ".1"},     {10, ".01"},
                          {99, ".01"},  {100, ".001"}, {999, ".001"}, {1000, ".0001"}};
    for (const Case& c : cases) {
        const std::string dir = path("w" + std::to_string(c.backups));
        {
            // A zero limit rolls at once: the opened file becomes backup 1.
            Rolling app("app.log", dir, 0, c.backups, 30);
            app.write(*record("x"));
        }
        const std::string backup = dir + "/app.log" + dateSuffix(::time(nullptr)) + c.first;
        // The separator alone exceeds a limit of zero, so the backup contains nothing else and the
        // record is found in the new file.
        EXPECT_EQ(separator(), readFile(backup)) << backup;
        EXPECT_EQ(2u, listNames(dir).size()) << c.backups;
    }
}

TEST_F(LogAppenderTest, ZeroBackupsKeepsOnlyThePreviousFile)
{
    Rolling app("app.log", m_dir, 0, 0, 30);
    const auto r1 = record("one");
    const auto r2 = record("two");
    const auto r3 = record("three");
    // Each write rolls first. The backup is the bare separator after the first, holds "one" after
    // the second and "two" after the third, each time replacing the one before.
    app.write(*r1);
    app.write(*r2);
    app.write(*r3);
    const std::string backup = path("app.log") + dateSuffix(::time(nullptr)) + ".1";
    EXPECT_EQ(separator() + TxtFormatter::format(*r2), readFile(backup));
    EXPECT_EQ(separator() + TxtFormatter::format(*r3), readFile(path("app.log")));
    EXPECT_EQ(2u, listNames(m_dir).size());
}

TEST_F(LogAppenderTest, DayRollGivesTheFileTheOldDaysBackupName)
{
    const time_t noon = marchTenthNoon();
    g_fakeNow = noon;
    Util::setLogClock(&fakeClock);

    Rolling app("app.log", m_dir, 10485760, 10, 30);
    const auto r1 = record("tenth");
    const auto r2 = record("eleventh");
    const auto r3 = record("eleventh again");
    app.write(*r1);
    // One day passes between two writes of the same open appender, so the roll has to be noticed
    // while writing and not only when opening. The backup gets the day on which the file was in
    // use, the 10th.
    g_fakeNow = noon + 86400;
    app.write(*r2);
    app.write(*r3);
    EXPECT_EQ(separator() + TxtFormatter::format(*r1), readFile(path("app.log.2026-03-10.01")));
    EXPECT_EQ(separator() + TxtFormatter::format(*r2) + TxtFormatter::format(*r3),
              readFile(path("app.log")));

    // On the 12th the file holding both records of the 11th is moved under that day's name. That
    // makes two backups and the current file.
    g_fakeNow = noon + 2 * 86400;
    app.write(*r1);
    EXPECT_TRUE(fs::exists(path("app.log.2026-03-11.01")));
    EXPECT_EQ(3u, listNames(m_dir).size());
}

TEST_F(LogAppenderTest, FileOfAnEarlierDayBecomesItsBackupBeforeTheFirstRecord)
{
    const std::string file = path("app.log");
    writeFile(file, "old run\n");
    const time_t earlier = ::time(nullptr) - 3 * 86400;
    // The prepared file gets a date three days back, which is the only sign that it belongs to an
    // earlier day.
    ASSERT_TRUE(setModified(file, earlier));

    Rolling app("app.log", m_dir, 10485760, 10, 30);
    const auto r = record("new run");
    app.write(*r);
    // The old content has no separator at its end, which shows that the file was moved away before
    // it could be opened for appending.
    EXPECT_EQ("old run\n", readFile(file + dateSuffix(earlier) + ".01"));
    EXPECT_EQ(separator() + TxtFormatter::format(*r), readFile(file));
}

TEST_F(LogAppenderTest, OnlyOwnOldFilesAreDeletedAtConstructionAndAtEveryRoll)
{
    const time_t now = ::time(nullptr);
    struct Case {
        const char* name;
        int ageDays;
        bool deleted;
    };
    // Thirty days or more by modification time is old enough, 29 is not. The others are past that
    // age but must stay, because their names don't fit exactly: another base name, a text suffix,
    // a trailing x, a leading x or a month with one digit.
    const Case cases[] = {
        {"app.log.2020-01-01.03", 31, true}, {"app.log.2020-01-02", 30, true},
        {"app.log.2020-01-03.1", 29, false}, {"other.log", 40, false},
        {"app.log.bak", 40, false},          {"app.log.2020-01-01.03x", 40, false},
        {"xapp.log", 40, false},             {"app.log.2020-1-01.01", 40, false},
    };
    for (const Case& c : cases) {
        writeFile(path(c.name), c.name);
        ASSERT_TRUE(setModified(path(c.name), now - c.ageDays * 86400));
    }
    testing::internal::CaptureStdout();
    Rolling app("app.log", m_dir, 0, 10, 30);
    // The capture is read before any write, so these deletions can only come from the constructor.
    const std::string printed = testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        EXPECT_EQ(c.deleted, !fs::exists(path(c.name))) << c.name;
        const std::string line = "Deleting " + path(c.name) + "\n";
        EXPECT_EQ(c.deleted, printed.find(line) != std::string::npos) << printed;
    }

    // Created after the constructor's clean-up, so only the clean-up that goes with a roll can
    // remove it. The zero limit makes the next write roll.
    writeFile(path("app.log.2020-02-02.01"), "aged later");
    ASSERT_TRUE(setModified(path("app.log.2020-02-02.01"), now - 31 * 86400));
    testing::internal::CaptureStdout();
    app.write(*record("rolls at once"));
    const std::string atRoll = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(path("app.log.2020-02-02.01")));
    EXPECT_NE(std::string::npos, atRoll.find("Deleting " + path("app.log.2020-02-02.01")));
    EXPECT_TRUE(fs::exists(path("other.log")));
}

TEST_F(LogAppenderTest, FailedOpenIsReportedOnceAndRetriedOnTheNextRecord)
{
    // Opening a folder for writing fails for every user, root included.
    fs::create_directory(path("app.log"));  // a folder where the file should be
    Rolling app("app.log", m_dir, 10485760, 10, 30);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(app.write(*record("lost")));
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("RollingFileAppender: ");
    ASSERT_NE(std::string::npos, first) << err;
    // Three records fail but only one message may appear, otherwise a lasting fault would flood
    // the console.
    EXPECT_EQ(std::string::npos, err.find("RollingFileAppender: ", first + 1)) << err;
    EXPECT_NE(std::string::npos, err.find("cannot open log file")) << err;

    // With the obstacle gone, the same appender must recover by itself. The lost records are not
    // written later, so the file holds only the new one.
    fs::remove(path("app.log"));
    const auto r = record("kept");
    app.write(*r);
    EXPECT_EQ(separator() + TxtFormatter::format(*r), readFile(path("app.log")));
}

TEST_F(LogAppenderTest, FailedSystemWriteIsReportedOnceAndTheRecordDropped)
{
    struct stat st;
    if (::stat("/dev/full", &st) != 0)
        GTEST_SKIP() << "no /dev/full";
    // Same day as the device's time stamp, so no roll touches the link.
    g_fakeNow = st.st_mtime;
    Util::setLogClock(&fakeClock);
    // The device opens normally and then fails each write as if the disk were full, so this
    // reaches the write error and not the open error.
    fs::create_symlink("/dev/full", path("app.log"));
    Rolling app("app.log", m_dir, 10485760, 10, 30);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(app.write(*record("nowhere")));
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("RollingFileAppender: ");
    ASSERT_NE(std::string::npos, first) << err;
    EXPECT_EQ(std::string::npos, err.find("RollingFileAppender: ", first + 1)) << err;
    EXPECT_TRUE(fs::is_symlink(path("app.log")));
    // No backup may appear: a failed write must not be taken for a reason to roll.
    EXPECT_EQ(1u, listNames(m_dir).size());
}

TEST_F(LogAppenderTest, ConcurrentWritersAcrossRollsLoseAndTearNothing)
{
    const int threads = 4;
    const int perThread = 2000;
    {
        // The small limit forces many rolls while the threads write. With 999 backups of 32 KiB
        // there is room for about 31 MiB, so none is dropped for lack of a place and a missing
        // record means a real loss.
        Rolling app("app.log", m_dir, 32 * 1024, 999, 30);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&app, t] {
                for (int i = 0; i < perThread; ++i) {
                    base::CRecord r(base::WARN, __FILE__, __LINE__, "worker", "load");
                    r << "w" << t << " " << i;
                    r.ready();
                    app.write(r);
                }
            });
        }
        // All workers are joined inside the block, because they use the appender by reference and
        // it is destroyed at the block's end.
        for (std::thread& w : workers)
            w.join();
    }
    std::map<std::string, int> seen;
    size_t files = 0;
    for (const std::string& name : listNames(m_dir)) {
        ++files;
        std::vector<logtest::ParsedRecord> records;
        std::string error;
        ASSERT_TRUE(logtest::parseLog(readFile(path(name)), records, error)) << name << ": " << error;
        for (const auto& r : records) {
            EXPECT_EQ("[WARN]", r.severity);
            EXPECT_EQ("load", r.category);
            ++seen[r.message];
        }
    }
    // Without enough files the test would pass without having exercised concurrent rolls.
    EXPECT_GT(files, 5u);
    // The 8000 messages differ from each other, so the size of the map reveals lost ones and the
    // counts below reveal those written twice.
    EXPECT_EQ(static_cast<size_t>(threads * perThread), seen.size());
    for (const auto& s : seen)
        EXPECT_EQ(1, s.second) << s.first;
}

TEST_F(LogAppenderTest, RollWhoseReopenFailsKeepsTheBackups)
{
    struct Case {
        const char* name;
        bool byDay;  // else by size
    };
    const Case cases[] = {{"size", false}, {"day", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Both cases share one folder, so the files of the first are cleared away before the
        // second.
        for (const std::string& name : listNames(m_dir))
            fs::remove_all(path(name), ec);
        const time_t noon = marchTenthNoon();
        g_fakeNow = noon;
        Util::setLogClock(&fakeClock);
        const std::string file = path("app.log");
        const std::string backup = file + ".2026-03-10.";
        writeFile(file, "current");
        for (int i = 1; i <= 3; ++i)
            writeFile(backup + std::to_string(i), "b" + std::to_string(i));
        // The files get the fake day as their date. With today's date they would look like files
        // of another day and be rolled at the first opening.
        for (const std::string& name : listNames(m_dir))
            ASSERT_TRUE(setModified(path(name), noon));

        // Above the separator alone, below it with a record: the size case rolls at r2.
        Rolling app("app.log", m_dir, c.byDay ? 10485760 : 100, 5, 3650);
        const auto r1 = record("before");
        const auto lost = record("lost");
        const auto r6 = record("after");
        // In the size case "current" and the separator make 86 bytes, under the limit of 100, so
        // this record is still accepted and lifts the file above it.
        app.write(*r1);
        if (c.byDay)
            g_fakeNow = noon + 86400;
        // A link into a missing folder: the roll cannot move it and the reopen fails.
        fs::remove(file);
        fs::create_symlink(path("missing/app.log"), file);
        testing::internal::CaptureStderr();
        // The first attempt shifts the backups and then fails to open the file. The other three
        // must not shift them again, or b1 to b3 would move on and finally fall off the end at
        // five.
        for (int i = 0; i < 4; ++i)
            app.write(*lost);
        testing::internal::GetCapturedStderr();
        fs::remove(file);
        app.write(*r6);

        // Number 1 stays empty, because there was no file that could be moved there. The others
        // have moved up by exactly one place.
        EXPECT_FALSE(fs::exists(backup + "1"));
        EXPECT_EQ("b1", readFile(backup + "2"));
        EXPECT_EQ("b2", readFile(backup + "3"));
        EXPECT_EQ("b3", readFile(backup + "4"));
        EXPECT_FALSE(fs::exists(backup + "5"));
        EXPECT_EQ(separator() + TxtFormatter::format(*r6), readFile(file));
    }
}

}  // namespace
