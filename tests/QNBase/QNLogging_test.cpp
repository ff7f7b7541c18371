/*
 * Tests the log record by itself and then the whole path from a log statement through the registry
 * to files, console and listeners. The registry exists once per process and reads its settings
 * when it is created, so each registry test runs its body in a forked child with a fresh one. The
 * child works inside the test's temporary folder, writes a configuration first and sends its
 * complaints back through a pipe as text, where an empty text means that all held. The parent then
 * checks how the child ended, its captured output and the log files it left. Registry tests
 * therefore look for results in two places, the child's report and the folder.
 */
#include "QNBase/QNLogging.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNLogAppender.h"
#include "QNBase/QNThread.h"
#include "TestSupport.h"

// Stand-ins for the types of the control-message and telecom layers.
namespace aub {
struct Version {
    int ma, mi, pa;
};
std::ostream& operator<<(std::ostream& os, const Version& v)
{
    return os << v.ma << "." << v.mi << "." << v.pa;
}
}  // namespace aub

namespace net {
struct CInstanceHandle {
    unsigned char val[16];
};
}  // namespace net

namespace base {
std::ostream& operator<<(std::ostream& os, const net::CInstanceHandle& handle)
{
    // Hex and the fill character remain set on the stream after the return, while the width
    // applies to one value only and is set again for each byte. The commas split the 16 bytes into
    // groups of 4, 4, 4, 3 and 1.
    os << "(" << std::hex << std::setfill('0');
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 8 || i == 12 || i == 15)
            os << ",";
        // Without the cast the byte would be printed as a character and not as a number.
        os << std::setw(2) << static_cast<unsigned>(handle.val[i]);
    }
    return os << ")";
}
}  // namespace base

namespace fs = std::filesystem;
using logtest::readFile;
using logtest::writeFile;

namespace {

std::string messageOf(base::CRecord& r)
{
    // The message is complete only after this call, so it has to come before message().
    r.ready();
    return r.message();
}

TEST(LogRecordTest, SeverityTextsCoverTheScaleAndNothingElse)
{
    struct Case {
        int value;
        const char* text;
    };
    // Both ends are exceeded by one: 7 and -1 must fall back to NONE and not read past a table.
    const Case cases[] = {{0, "[NONE]"}, {1, "[FATAL]"}, {2, "[ERROR]"}, {3, "[WARN]"},
                          {4, "[INFO]"}, {5, "[DEBUG]"}, {6, "[VERB]"},  {7, "[NONE]"},
                          {-1, "[NONE]"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, base::severityToString(static_cast<base::Severity>(c.value)));
}

TEST(LogRecordTest, ContextHoldsTheStatementsFacts)
{
    // Readings before and after enclose the record's own time stamp, which can't be predicted
    // exactly.
    const int64_t before = base::CTimestamp::now();
    base::CRecord r(base::WARN, "f.cpp", 12, "fn");
    const base::CLogContext& c = r.context();
    EXPECT_EQ(base::WARN, c.severity);
    EXPECT_STREQ("f.cpp", c.file);
    EXPECT_EQ(12, c.line);
    EXPECT_STREQ("fn", c.function);
    EXPECT_STREQ("default", c.category);
    EXPECT_EQ(base::CThread::currentThreadId(), c.threadId);
    EXPECT_GE(static_cast<int64_t>(c.timestamp), before);
    EXPECT_LE(static_cast<int64_t>(c.timestamp), static_cast<int64_t>(base::CTimestamp::now()));
    EXPECT_EQ("", messageOf(r));
}

TEST(LogRecordTest, StreamedPartsJoinWithoutSeparators)
{
    const char* none = nullptr;
    char* noneMutable = nullptr;
    struct Case {
        std::function<void(base::CRecord&)> fill;
        const char* expected;
    };
    // The cases are functions because the parts have different types and can't be kept as data. A
    // null text is written as "(null)", hex stays in force until dec is set, so 16 prints as 10,
    // and the printf-style call appends to what was streamed before.
    const Case cases[] = {
        {[&](base::CRecord& r) { r << "a" << none << noneMutable << std::string("b"); },
         "a(null)(null)b"},
        {[](base::CRecord& r) {
             r << -3 << " " << 4u << " " << static_cast<unsigned short>(5) << " " << -6LL;
         },
         "-3 4 5 -6"},
        {[](base::CRecord& r) { r << std::hex << 255 << " " << 16u << std::dec << " " << 10; },
         "ff 10 10"},
        {[](base::CRecord& r) { r << "n=" ; r("%d-%s", 5, "x"); }, "n=5-x"},
        {[](base::CRecord& r) { r << 1.5 << 'c' << std::endl; }, "1.5c\n"},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps text and number format of one from reaching the next.
        base::CRecord r(base::INFO, "f.cpp", 1, "fn", "cat");
        c.fill(r);
        EXPECT_EQ(c.expected, messageOf(r));
    }
}

TEST(LogRecordTest, OutIpPrintsTheDottedQuadAndKeepsTheStreamFormat)
{
    const unsigned char bytes[4] = {192, 168, 1, 20};
    unsigned address;
    // Copying the bytes fixes their order in memory, so the expected address doesn't depend on the
    // byte order of the machine.
    std::memcpy(&address, bytes, sizeof(address));
    base::CRecord r(base::INFO, "f.cpp", 1, "fn");
    // The address stays decimal although hex is set, and hex is still in force afterwards, so 255
    // gives ff. The width of 4 passes over the second address and pads the 7 to "   7".
    r << std::hex << base::outIp(address) << " " << 255 << " " << std::setw(4)
      << base::outIp(0x0100007Fu) << 7;
    EXPECT_EQ("192.168.1.20 ff 127.0.0.1   7", messageOf(r));
}

TEST(LogRecordTest, ForeignTypesUseTheirOwnInsertion)
{
    net::CInstanceHandle handle;
    for (int i = 0; i < 16; ++i)
        handle.val[i] = static_cast<unsigned char>(i);
    base::CRecord r(base::INFO, "f.cpp", 1, "fn");
    // The final 255 comes out as ff because the insertion of the handle leaves the stream in hex.
    r << aub::Version{1, 6, 0} << " " << handle << " " << 255;
    EXPECT_EQ("1.6.0 (00010203,04050607,08090a0b,0c0d0e,0f) ff", messageOf(r));
}

// The registry is one per process: each of these runs in a child of its own.
struct ChildResult {
    bool exitedCleanly = false;
    int status = 0;
    std::string report;  // the child's own complaints, empty when all held
    std::string out;
    std::string err;
};

// Forks, runs the body in the child with stdout and stderr sent to files in the given folder, and
// returns when the child has ended or the time is up. The body's return value, or the text of an
// exception, travels back through a pipe. One deadline covers reading the report and waiting for
// the exit, so a hanging child can't block the test program.
ChildResult runInChild(const std::string& dir, const std::function<std::string()>& body,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(30000))
{
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.report = "pipe failed";
        return result;
    }
    // Text still buffered at the fork would exist in both processes and could be written twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        const int out = ::open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The folder becomes the working directory, so relative paths used by the body, such as
        // the default log folder, end up inside it.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(dir.c_str()) != 0) {
            report = "child set-up failed";
        } else {
            try {
                report = body();
            } catch (const std::exception& e) {
                report = std::string("exception: ") + e.what();
            } catch (...) {
                report = "unknown exception";
            }
        }
        // The child leaves by _exit, which doesn't flush these buffers, so text still held in them
        // would be missing from the captured files.
        std::cout.flush();
        std::fflush(nullptr);
        size_t done = 0;
        // A write to a pipe may take only part of the data, so it is repeated from where it
        // stopped.
        while (done < report.size()) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        result.report = "fork failed";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Never below zero, because poll takes a negative timeout as no limit at all.
        return static_cast<int>(std::max<long long>(0, left.count()));
    };
    char buffer[4096];
    // The loop can see the end of the data only because the parent has closed its own copy of the
    // write end. With that copy open, read would wait even after the child was gone.
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs());
        if (ready <= 0)
            break;  // time is up
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;  // the child closed its end
        result.report.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    pid_t reaped = 0;
    // WNOHANG returns 0 while the child is still running. The child may close the pipe a moment
    // before it can be reaped, so the question is repeated until the deadline.
    while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && remainingMs() > 0)
        ::poll(nullptr, 0, 5);  // polling interval of the bounded reap
    // The kill is followed by a blocking wait, which leaves no zombie behind. The variable keeps
    // its 0, so this child doesn't count as cleanly ended whatever the status says.
    if (reaped == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.report += " [child timed out]";
    }
    result.status = status;
    result.exitedCleanly = reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.out = readFile(dir + "/stdout.txt");
    result.err = readFile(dir + "/stderr.txt");
    return result;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search moves on by one character, so overlapping hits count too: "aa" is found twice in
    // "aaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

// Must run in the child before the first log statement, because that one creates the registry,
// which reads the settings at that moment.
std::string useConfig(const std::string& dir, const std::string& text)
{
    writeFile(dir + "/config.ini", text);
    base::qnSetCurrentConfigFile(dir + "/config.ini");
    return std::string();
}

class LoggerRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = omktest::makeTempDir("logging");
        ASSERT_FALSE(m_dir.empty());
        // The log is named after the running program, so the name is asked for and not written out
        // here.
        m_logName = base::CFileSystem::applicationFileName() + ".log";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::vector<logtest::ParsedRecord> records(const std::string& file)
    {
        std::vector<logtest::ParsedRecord> out;
        std::string error;
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns one. A parse error fails the test but still yields what was read.
        EXPECT_TRUE(logtest::parseLog(readFile(file), out, error)) << file << ": " << error;
        return out;
    }

    std::string m_dir;
    std::string m_logName;
};

// Used as a streamed argument, it leaves a trace when the argument is evaluated. A suppressed
// statement must leave the counter alone.
int countCall(int& calls)
{
    ++calls;
    return calls;
}

TEST_F(LoggerRegistryTest, DefaultsLogInfoToTheFileAndTheConsole)
{
    const std::string dir = m_dir;
    const ChildResult child = runInChild(dir, [dir] {
        // The text has a MaxLevel, but in another section, so the defaults have to apply: level
        // INFO and console on.
        useConfig(dir, "[Other]\nMaxLevel = 0\n");
        int calls = 0;
        QN_LOG(base::INFO) << "info line " << countCall(calls);
        QN_LOG(base::DBUG) << "debug line " << countCall(calls);
        // The INFO statement raises the counter to 1 and the DEBUG one must not touch it.
        if (calls != 1)
            return std::string("a suppressed statement evaluated its arguments");
        if (!base::CLogger::isPrint2Console())
            return std::string("no console");
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    EXPECT_NE(std::string::npos, child.out.find("MaxLevel = [INFO]\nToConsole = true\n"))
        << child.out;
    EXPECT_EQ(1u, countOf(child.out, "info line 1\n"));
    EXPECT_EQ(0u, countOf(child.out, "debug line"));

    const auto logged = records(m_dir + "/logs/" + m_logName);
    // The first record is the registry's own banner in the category "system", so the test's
    // records start at index 1 here and in the tests below.
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ("[INFO]", logged[0].severity);
    EXPECT_EQ("system", logged[0].category);
    EXPECT_NE(std::string::npos, logged[0].source.find("(CLoggerRegistry)")) << logged[0].source;
    // Branch, hash and compiler vary between builds and only have to be present. The version is
    // fixed, so this pattern has to change along with the version number.
    logtest::Regex banner(
        "^Git branch: .+\nGit Hash: .+\nCompiler: .+\nVersion: 1\\.6\\.0\n"
        "Build Date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$");
    regmatch_t m[1];
    EXPECT_TRUE(banner.match(logged[0].message, m, 1)) << logged[0].message;
    EXPECT_EQ("[INFO]", logged[1].severity);
    EXPECT_EQ("default", logged[1].category);
    EXPECT_EQ("info line 1", logged[1].message);
    EXPECT_NE(std::string::npos, logged[1].source.find(__FILE__));
}

TEST_F(LoggerRegistryTest, MaxLevelZeroSuppressesEveryStatementAndConsoleCanBeOff)
{
    const std::string dir = m_dir;
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nMaxLevel = 0\nToConsole = false\n");
        int calls = 0;
        // Even FATAL is above a level of 0, so none of the six severities may get through.
        for (int s = base::FATAL; s <= base::VERB; ++s)
            QN_LOG(static_cast<base::Severity>(s)) << countCall(calls);
        if (calls != 0)
            return std::string("a suppressed statement evaluated its arguments");
        if (base::CLogger::isPrint2Console())
            return std::string("console configured");
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    EXPECT_NE(std::string::npos, child.out.find("MaxLevel = [NONE]\nToConsole = false\n"))
        << child.out;
    EXPECT_EQ(std::string::npos, child.out.find("[INFO]")) << child.out;
    const auto logged = records(m_dir + "/logs/" + m_logName);
    // The banner is written to the file regardless of the level, so one record is expected and not
    // an empty log.
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ("system", logged[0].category);
}

TEST_F(LoggerRegistryTest, SetDirBeforeTheFirstStatementChoosesTheFolder)
{
    const std::string dir = m_dir;
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nToConsole = false\n");
        // A relative folder with two missing levels, taken from the child's working directory.
        if (!base::CLogger::setDir("custom/deeper"))
            return std::string("first setDir refused");
        QN_LOG(base::WARN) << "first";
        // The statement above has created the registry and opened the log, so the folder can't be
        // changed any more. The refused folder must not even be created, which the parent checks.
        if (base::CLogger::setDir(dir + "/other"))
            return std::string("second setDir accepted");
        QN_LOG_CAT(base::ERRR, "net") << "second";
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    const auto logged = records(m_dir + "/custom/deeper/" + m_logName);
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ("first", logged[1].message);
    EXPECT_EQ("[WARN]", logged[1].severity);
    EXPECT_EQ("second", logged[2].message);
    EXPECT_EQ("net", logged[2].category);
    EXPECT_FALSE(fs::exists(m_dir + "/other"));
    EXPECT_FALSE(fs::exists(m_dir + "/logs"));
}

TEST_F(LoggerRegistryTest, SetDirThatCannotBeMadeFallsBackToLogs)
{
    const std::string dir = m_dir;
    writeFile(m_dir + "/blocker", "a file");
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nToConsole = false\n");
        // The refused folder must not be remembered either, since the next statement has to end up
        // in the default one.
        if (base::CLogger::setDir(dir + "/blocker/sub"))
            return std::string("setDir accepted an impossible folder");
        QN_LOG(base::INFO) << "fell back";
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    const auto logged = records(m_dir + "/logs/" + m_logName);
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ("fell back", logged[1].message);
}

TEST_F(LoggerRegistryTest, UnmakeableLogFolderLeavesTheConsoleAndNeverThrows)
{
    const std::string dir = m_dir;
    // The default folder's name is taken by a file, so there is no place left for a log. The
    // failure must go to stderr and the console output must continue.
    writeFile(m_dir + "/logs", "a file where the folder should be");
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nToConsole = true\n");
        try {
            QN_LOG(base::INFO) << "still here";
        } catch (...) {
            return std::string("the statement threw");
        }
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    EXPECT_NE(std::string::npos, child.err.find("failed to create log file's directory!"))
        << child.err;
    EXPECT_EQ(1u, countOf(child.out, "still here\n")) << child.out;
}

// Turns each record into one line of text for comparison. It has no lock and is meant for
// statements from a single thread.
class CollectingListener : public base::CLoggerListener {
public:
    void write(const base::CLogContext& context, const std::string& message) override
    {
        seen.push_back(std::string(base::severityToString(context.severity)) + " " +
                       context.category + " " + message);
    }
    std::vector<std::string> seen;
};

class ThrowingAppender : public IAppender {
public:
    void write(const base::CRecord&) override { throw std::runtime_error("appender broke"); }
};

TEST_F(LoggerRegistryTest, ListenersSeeEveryRecordAndAFailingAppenderNeverThrows)
{
    const std::string dir = m_dir;
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nMaxLevel = 5\nToConsole = false\n");
        // Static, because the registry keeps calling the listener through its address after the
        // body's local variables are gone.
        static CollectingListener listener;
        // Through this interface a null listener is ignored. The registry's own method treats it
        // as a failed assertion, which the next test checks.
        base::CLogger::addListener(nullptr);
        base::CSingleton<CLoggerRegistry>::getInstance().addAppender(new ThrowingAppender);
        base::CLogger::addListener(&listener);
        try {
            QN_LOG(base::INFO) << "one";
            QN_LOG_CAT(base::DBUG, "net")("two %d", 2);
            QN_LOG(base::VERB) << "hidden";
            QN_LOG_CAT(base::ERRR, "x") << "three";
        } catch (...) {
            return std::string("a statement threw");
        }
        // Level 5 lets DEBUG pass and hides VERB, so three of the four statements arrive, in the
        // order they were made.
        const std::vector<std::string> expected = {"[INFO] default one", "[DEBUG] net two 2",
                                                   "[ERROR] x three"};
        if (listener.seen != expected) {
            std::string got;
            for (const auto& s : listener.seen)
                got += s + "|";
            return "listener saw " + got;
        }
        return std::string();
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
    // The appender throws for every record that reaches it, yet its message may appear only once.
    EXPECT_EQ(1u, countOf(child.err, "appender broke")) << child.err;
    // The file appender comes first and is unaffected.
    const auto logged = records(m_dir + "/logs/" + m_logName);
    // The banner and the three visible statements.
    ASSERT_EQ(4u, logged.size());
    EXPECT_EQ("three", logged[3].message);
}

TEST_F(LoggerRegistryTest, NullAppenderOrListenerIsAnAssertionFailure)
{
    struct Case {
        std::function<void()> add;
        const char* expression;
    };
    const Case cases[] = {
        {[] { base::CSingleton<CLoggerRegistry>::getInstance().addAppender(nullptr); },
         "appender != nullptr"},
        {[] { base::CSingleton<CLoggerRegistry>::getInstance().addListener(nullptr); },
         "listener != nullptr"},
    };
    for (const Case& c : cases) {
        const std::string dir = m_dir;
        // The expected abort would end the test program itself, so each case needs its own child.
        // The report "survived" arrives only if the assertion didn't stop the call.
        const ChildResult child = runInChild(dir, [dir, &c] {
            useConfig(dir, "[Log]\nToConsole = false\n");
            c.add();
            return std::string("survived");
        });
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT)
            << child.report;
        EXPECT_NE(std::string::npos, child.err.find(c.expression)) << child.err;
    }
}

class CountingListener : public base::CLoggerListener {
public:
    void write(const base::CLogContext&, const std::string&) override { ++calls; }
    // Atomic, because the logging thread counts while the main thread reads. The same listener is
    // added thousands of times and called once for each, so the total grows quickly and gets a
    // wide type.
    std::atomic<long long> calls{0};
};

TEST_F(LoggerRegistryTest, ListenersAddedWhileAnotherThreadLogsAreSafe)
{
    const std::string dir = m_dir;
    const ChildResult child = runInChild(dir, [dir] {
        useConfig(dir, "[Log]\nMaxLevel = 5\nToConsole = false\n");
        static CountingListener listener;
        base::CLogger::addListener(&listener);
        std::atomic<bool> done{false};
        std::atomic<int> records{0};
        std::thread logger([&] {
            // At least two records are written even if all additions finish before this thread
            // gets going, so the check for a listener call can't fail through bad timing.
            while (!done.load() || records.load() < 2) {
                QN_LOG(base::INFO) << "busy";
                ++records;
            }
        });
        // Every addition may move the list the logging thread is walking.
        for (int i = 0; i < 30000; ++i)
            base::CLogger::addListener(&listener);
        // Set only after the last addition, so that logging and adding overlap for as long as
        // possible.
        done = true;
        logger.join();
        return listener.calls.load() > 0 ? std::string() : std::string("no listener call");
    });
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);
}

TEST_F(LoggerRegistryTest, FourThreadsOfFiftyThousandRecordsStayWhole)
{
    // Both are constants with known values, so the lambdas below can use them without capturing
    // them.
    const int threads = 4;
    const int perThread = 50000;
    const std::string dir = m_dir;
    const ChildResult child = runInChild(
        dir,
        [dir] {
            useConfig(dir, "[Log]\nMaxLevel = 6\nToConsole = false\n");
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                // The first statements race to create the registry.
                workers.emplace_back([t] {
                    for (int i = 0; i < perThread; ++i)
                        QN_LOG_CAT(base::VERB, "load") << "T" << t << " N" << i;
                });
            }
            for (std::thread& w : workers)
                w.join();
            return std::string();
        },
        std::chrono::milliseconds(240000));
    ASSERT_TRUE(child.exitedCleanly) << child.report << child.err;
    EXPECT_EQ("", child.report);

    // One counter for each thread and record number, filled from all log files together, since a
    // thread's records may be spread over several of them.
    std::vector<std::vector<char>> seen(threads, std::vector<char>(perThread, 0));
    std::map<int, std::set<unsigned long>> threadIds;
    size_t banners = 0;
    size_t files = 0;
    for (const std::string& name : logtest::listNames(m_dir + "/logs")) {
        // Backups have the log's name followed by a suffix, so every entry in the folder must
        // start with it.
        ASSERT_EQ(0u, name.rfind(m_logName, 0)) << name;
        ++files;
        std::vector<logtest::ParsedRecord> logged = records(m_dir + "/logs/" + name);
        for (const auto& r : logged) {
            if (r.category == "system") {
                ++banners;
                continue;
            }
            int t = -1;
            int i = -1;
            char tail = 0;
            // The additional %c detects anything behind the number. A whole message such as "T2
            // N17" gives two conversions, and one with another record's text attached gives three.
            ASSERT_EQ(2, std::sscanf(r.message.c_str(), "T%d N%d%c", &t, &i, &tail)) << r.message;
            ASSERT_TRUE(t >= 0 && t < threads && i >= 0 && i < perThread) << r.message;
            EXPECT_EQ("[VERB]", r.severity);
            EXPECT_EQ("load", r.category);
            ++seen[t][i];
            threadIds[t].insert(r.threadId);
        }
    }
    // Four threads raced to make the first statement. A second banner would mean that the registry
    // was created twice.
    EXPECT_EQ(1u, banners);
    EXPECT_GE(files, 3u);  // over 20 MiB rolls at 10 MiB
    for (int t = 0; t < threads; ++t) {
        // Records of one worker must all show the same thread id, so an id from another thread's
        // record would be noticed here.
        EXPECT_EQ(1u, threadIds[t].size());
        size_t once = 0;
        // Only a count of exactly 1 is accepted, so a lost record and a repeated one both lower
        // the sum below 50000 and can't cancel each other out.
        for (char count : seen[t])
            once += count == 1 ? 1 : 0;
        EXPECT_EQ(static_cast<size_t>(perThread), once) << "thread " << t;
    }
}

}  // namespace
