// The kernel log's rolling file: size and daily rollover, numbered dated
// backups and removal of old files.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "KernelLogTestSupport.h"
#include "OMKKernel/OMKLog.h"
#include "OMKKernel/logging/Appender.h"

namespace {

using kerneltest::FileAppender;
using kerneltest::readFile;
using kerneltest::writeFile;

const uint64_t kLimit = 1048576;
// "\n" + 29 dashes + " YYYY-MM-DD HH:MM:SS " + 29 dashes + "\n\n"
const size_t kBannerSize = 82;

// Uses local time, so expected backup names change day at local midnight.
std::string dateOf(time_t when)
{
    tm t;
    localtime_r(&when, &t);
    char text[48];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

// A file that is missing or cannot be read counts as 0, so a wrong path fails the comparison and
// does not throw.
uint64_t sizeOf(const std::string& path)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// Sets both the access and the modification time back, since the appender judges a file by its
// time and not by the date in its name.
void setAge(const std::string& path, time_t secondsAgo)
{
    timeval times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - secondsAgo;
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

void writeRecord(FileAppender& appender, const std::string& text)
{
    omklog::CRecord record(omklog::INFO, "Rolling.cpp", 7, "test", "Framework");
    record << text;
    record.ready();
    appender.write(record);
}

// Builds its record with the same arguments as writeRecord, so the length is that of the record in
// the file. The two must be changed together; the tests use only the length, never the text.
std::string recordText(const std::string& text)
{
    omklog::CRecord record(omklog::INFO, "Rolling.cpp", 7, "test", "Framework");
    record << text;
    record.ready();
    return omklog::TxtFormatter::format(record);
}

const std::regex kBanner("^\n-{29} \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d -{29}\n\n");

class RollingFile : public ::testing::Test {
protected:
    RollingFile() : dir("klog_rolling") {}
    // The default date is worked out at each call, so it is today's. backup(3, "2020-01-01") gives
    // Engine.log.2020-01-01.03 in the test's folder.
    std::string backup(int index, const std::string& date = dateOf(time(nullptr))) const
    {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), ".%02d", index);
        return dir / "Engine.log." + date + suffix;
    }
    kerneltest::TempDir dir;
};

TEST_F(RollingFile, NothingIsOpenedBeforeTheFirstWrite)
{
    // The constructor makes both missing folder levels at once but leaves the file to the first
    // write.
    FileAppender appender("Engine.log", dir.path + "/a/b", kLimit, 10, 30);
    EXPECT_EQ(appender.filePath(), dir.path + "/a/b/Engine.log");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/a/b"));
    EXPECT_FALSE(std::filesystem::exists(appender.filePath()));
    writeRecord(appender, "first");
    const std::string text = readFile(appender.filePath());
    EXPECT_TRUE(std::regex_search(text, kBanner)) << text;
    EXPECT_EQ(text.size(), kBannerSize + recordText("first").size());
    // The last 8 characters are a line end, the five letters of first and two more line ends: the
    // text has a line of its own and a blank line follows.
    EXPECT_EQ(text.substr(text.size() - 8), "\nfirst\n\n");
}

TEST_F(RollingFile, FileAtTheLimitTakesOneMoreRecordThenRolls)
{
    // Opening adds the 82-byte banner, so 1048494 bytes grow to exactly kLimit. A file rolls only
    // when it is past the limit, so the first record still goes in.
    writeFile(dir / "Engine.log", std::string(kLimit - kBannerSize, 'x'));
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    writeRecord(appender, "one more");
    const uint64_t full = kLimit + recordText("one more").size();
    EXPECT_EQ(sizeOf(dir / "Engine.log"), full);
    EXPECT_FALSE(std::filesystem::exists(backup(1)));

    // The size is checked before a record is written: the previous one took the file past the
    // limit, and only this write moves it to backup 01.
    writeRecord(appender, "next");
    EXPECT_EQ(sizeOf(backup(1)), full);
    const std::string text = readFile(dir / "Engine.log");
    EXPECT_TRUE(std::regex_search(text, kBanner)) << text;
    EXPECT_EQ(text.size(), kBannerSize + recordText("next").size());
}

TEST_F(RollingFile, RolloverDropsBackupTenAndShiftsTheOthers)
{
    for (int i = 1; i <= 10; ++i)
        writeFile(backup(i), "backup " + std::to_string(i));
    // One byte past the limit, so the very first write rolls.
    writeFile(dir / "Engine.log", std::string(kLimit + 1, 'c'));
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    EXPECT_EQ(appender.buildRolloverFileName(10), backup(10));
    writeRecord(appender, "after");

    // Compares only the original bytes, as the appender may have added a banner behind them before
    // the roll.
    EXPECT_EQ(readFile(backup(1)).substr(0, kLimit + 1), std::string(kLimit + 1, 'c'));
    // Each backup holds the text of the index before it: 02 now says backup 1, and 10 says backup
    // 9. The old backup 10 is gone, not moved to 11.
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(readFile(backup(i)), "backup " + std::to_string(i - 1)) << i;
    EXPECT_FALSE(std::filesystem::exists(backup(11)));
    EXPECT_EQ(sizeOf(dir / "Engine.log"), kBannerSize + recordText("after").size());
}

TEST_F(RollingFile, YesterdaysFileMovesToItsOwnDateFirst)
{
    writeFile(dir / "Engine.log", "yesterday's records\n");
    // The file's time alone makes it yesterday's; it is far below the size limit, so only the
    // change of day can roll it.
    setAge(dir / "Engine.log", 86400);
    const std::string yesterday = dateOf(time(nullptr) - 86400);
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    writeRecord(appender, "today");
    // The backup carries the date of the file's records and not today's, and the exact text shows
    // that no banner was added to it before the move.
    EXPECT_EQ(readFile(backup(1, yesterday)), "yesterday's records\n");
    const std::string text = readFile(dir / "Engine.log");
    EXPECT_TRUE(std::regex_search(text, kBanner)) << text;
    EXPECT_EQ(text.size(), kBannerSize + recordText("today").size());

    // The day has changed once: the next record stays in today's file.
    writeRecord(appender, "again");
    EXPECT_FALSE(std::filesystem::exists(backup(1)));
}

TEST_F(RollingFile, OldFilesOfThisLogAreDeletedOthersStay)
{
    // Both names carry dates long past, but the file times set below decide: with a limit of 30
    // days, 31 days old is deleted and 29 days old stays.
    const std::string old = backup(3, "2020-01-01");
    const std::string young = backup(4, "2020-01-02");
    const std::string foreign = dir / "Other.log";
    // As old as the deleted files and beginning with the log's name, but without a date and number
    // behind it, so it is not taken for a backup.
    const std::string lookalike = dir / "Engine.log.bak";
    for (const std::string& path : {dir / "Engine.log", old, young, foreign, lookalike})
        writeFile(path, "x");
    for (const std::string& path : {dir / "Engine.log", old, foreign, lookalike})
        setAge(path, 31 * 86400);
    setAge(young, 29 * 86400);

    ::testing::internal::CaptureStdout();
    // The cleanup happens in the constructor; no record is written in this test.
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("Deleting " + old + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Deleting " + dir / "Engine.log" + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(foreign), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(dir / "Engine.log"));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_TRUE(std::filesystem::exists(lookalike));
}

TEST_F(RollingFile, NoFileGrowsPastTheLimitByMoreThanOneRecord)
{
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    const std::string text(1000, 'r');
    const size_t recordSize = recordText(text).size();
    // Counts record bytes only, without banners. Each full file takes about one limit's worth, so
    // three limits' worth fill two backups and leave the rest in the current file.
    for (uint64_t written = 0; written < 3 * kLimit; written += recordSize)
        writeRecord(appender, text);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        ++files;
        // As the size is checked before writing, a file can pass the limit by the last record it
        // took, but by no more.
        EXPECT_LE(entry.file_size(), kLimit + recordSize) << entry.path();
    }
    EXPECT_EQ(files, 3);  // the file and backups 01 and 02
    EXPECT_TRUE(std::filesystem::exists(backup(2)));
}

TEST_F(RollingFile, FolderThatCannotBeMadeRaises)
{
    writeFile(dir / "plain", "a file, not a folder");
    try {
        // The folder would lie below a plain file, which fails for any user, and the constructor
        // itself raises.
        FileAppender appender("Engine.log", dir / "plain" + "/logs", kLimit, 10, 30);
        FAIL() << "no error";
    } catch (const omklog::LogFileError& e) {
        EXPECT_STREQ(e.what(), "failed to create log file's directory!");
        EXPECT_EQ(e.folder(), dir / "plain" + "/logs");
    }
}

TEST_F(RollingFile, FileThatCannotBeOpenedRaisesAtTheFirstWrite)
{
    // A folder in the log file's place cannot be opened for writing, even by root. The constructor
    // does not open the file, so it succeeds and the error comes with write().
    std::filesystem::create_directory(dir / "Engine.log");
    FileAppender appender("Engine.log", dir.path, kLimit, 10, 30);
    omklog::CRecord record(omklog::INFO, "f.c", 1, "fn", "User");
    record.ready();
    try {
        appender.write(record);
        FAIL() << "no error";
    } catch (const omklog::LogFileError& e) {
        EXPECT_STREQ(e.what(), "cannot open log file");
        EXPECT_EQ(e.folder(), dir.path);
        // The system's error number must travel with the exception, next to the text and the
        // folder.
        EXPECT_NE(e.error(), 0);
    }
}

// A file system that fills up in the middle of a record: records are whole
// or absent, the first failure is told once on standard error, and records
// are written again once there is room.
struct FullDisk {
    // Also the name of the case's subfolder and the label in a failing test's trace.
    const char* name;
    // In the child, before the appender: leaves the folder room for about
    // 4000 bytes of the log; 77 when this machine cannot.
    int (*fill)(const std::string& dir);
    // Makes room again.
    void (*free)(const std::string& dir);
    // Compared word for word with what the appender prints, so it has to be the C library's
    // English text.
    const char* error;  // the system's text for the failure
};

const long kRoom = 4000;

// SIGXFSZ is ignored because by default it would kill the child at the first write past the limit,
// before the appender could see an error. 91 and 92 tell which call failed.
int limitFileSize(const std::string&)
{
    // A write past the limit is cut short, the next one fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit r;
    if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return 91;
    // Only the soft limit is lowered; the hard limit stays, so liftFileSize can raise it again
    // without special rights.
    r.rlim_cur = static_cast<rlim_t>(kRoom);
    return ::setrlimit(RLIMIT_FSIZE, &r) == 0 ? 0 : 92;
}

void liftFileSize(const std::string&)
{
    rlimit r;
    if (::getrlimit(RLIMIT_FSIZE, &r) == 0) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
}

int mountTinyTmpfs(const std::string& dir)
{
    // A mount of this child's own, in a namespace of its own (and a user
    // namespace of its own when it is not root).
    if (::unshare(CLONE_NEWNS) != 0) {
        // Read before the unshare: in a new user namespace without a map, these calls would give
        // the overflow ids instead of the real ones.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
        // An unprivileged process may write gid_map only after setgroups has been denied, so this
        // write comes before the maps.
        writeFile("/proc/self/setgroups", "deny");
        // Maps id 0 inside to the caller's own id outside, for a range of one; this gives the
        // child the standing it needs to mount.
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // A new mount namespace can still share mount events with the one it was copied from; making
    // everything private keeps the tmpfs out of the machine's own mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    // 16 pages, 15 of them taken by a file that free() removes: one page,
    // 4096 bytes, for the log.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    writeFile(dir + "/filler", std::string(15 * 4096, 'f'));
    // A shorter filler would leave the log more room than one page and make the count of fitting
    // records wrong, so it ends as 93.
    return sizeOf(dir + "/filler") == 15 * 4096 ? 0 : 93;
}

void removeFiller(const std::string& dir)
{
    // Gives back 15 pages, 61440 bytes, plenty for the one record still to come.
    std::remove((dir + "/filler").c_str());
}

// In the child: writes 100 records of 300-odd bytes, of which about a dozen
// fit, checking after each that it went in whole or not at all; then makes
// room and writes one more. 0 when all held.
int fillTheLog(const FullDisk& disk, const std::string& folder)
{
    const int filled = disk.fill(folder);
    if (filled != 0) return filled;
    const std::string path = folder + "/Engine.log";
    FileAppender appender("Engine.log", folder, kLimit, 10, 30);
    // What the file must hold after the records so far; it grows only by whole records.
    std::string expected;
    int whole = 0;
    for (int i = 0; i < 100; ++i) {
        omklog::CRecord record(omklog::INFO, "Rolling.cpp", 7, "test", "Framework");
        // The number and the letter differ from record to record, so a piece of one record cannot
        // pass for another.
        record << "record " << i << " " << std::string(256, static_cast<char>('a' + i % 26));
        record.ready();
        appender.write(record);
        const std::string text = omklog::TxtFormatter::format(record);
        // The file is read back after each write, so a cut record is found at once and reported
        // with its number.
        const std::string now = readFile(path);
        // The banner holds a time unknown here, so the first record is checked by the banner's
        // pattern, the total size and the text at offset 82. From then on the file must equal the
        // previous content plus the new text exactly.
        if (i == 0 && std::regex_search(now, kBanner) && now.size() == kBannerSize + text.size() &&
            now.compare(kBannerSize, text.size(), text) == 0) {
            expected = now;
            ++whole;
        } else if (i > 0 && now == expected + text) {
            expected = now;
            ++whole;
        } else if (now != expected) {
            std::fprintf(stderr, "record %d cut: %zu bytes, %zu expected\n", i, now.size(), expected.size());
            return 94;
        }
    }
    // About 3900 bytes remain after the banner, enough for some twelve records of 300-odd bytes; 5
    // to 20 leaves space for changes in the record's format. 4096 is the larger of the two disks'
    // room.
    if (whole < 5 || whole > 20 || static_cast<long>(expected.size()) > 4096) {
        std::fprintf(stderr, "%d records in %zu bytes\n", whole, expected.size());
        return 95;
    }
    disk.free(folder);
    omklog::CRecord last(omklog::INFO, "Rolling.cpp", 8, "test", "Framework");
    last << "after room was made";
    last.ready();
    appender.write(last);
    // The new record must stand directly behind the last whole one: no remains of a dropped
    // record, and no second banner.
    return readFile(path) == expected + omklog::TxtFormatter::format(last) ? 0 : 96;
}

TEST_F(RollingFile, FullDiskKeepsRecordsWholeAndSaysSoOnce)
{
    const FullDisk disks[] = {
        {"file size limit", limitFileSize, liftFileSize, "File too large"},
        {"full tmpfs", mountTinyTmpfs, removeFiller, "No space left on device"},
    };
    for (const FullDisk& disk : disks) {
        SCOPED_TRACE(disk.name);
        const std::string folder = dir / disk.name;
        std::filesystem::create_directory(folder);
        // A child, because the ignored signal, the file size limit and the mount all apply to a
        // whole process and end with it.
        const childtest::ChildRun run = childtest::runCaptured([&] { return fillTheLog(disk, folder); });
        // 77 means that this machine allows no such mount, so the case is skipped and not failed.
        if (run.status == 77) {
            std::printf("no mount of its own here: the %s case is left out\n", disk.name);
            continue;
        }
        EXPECT_EQ(0, run.status) << run.err;
        // The whole of standard error is compared, so although most of the 100 records are
        // dropped, the message may appear only once.
        EXPECT_EQ("OMKRollingFileAppender: " + folder + "/Engine.log: " + disk.error + "; the log record is dropped\n",
                  run.err);
    }
}

}  // namespace
