// The kernel log's record text, its statement streams and the console and
// log-sender appenders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "KernelLogTestSupport.h"
#include "OMKKernel/OMKLog.h"
#include "OMKKernel/ServerManager.h"
#include "OMKKernel/logging/Appender.h"

namespace {

using omklog::CRecord;

// Local time is what a record prints: pin it to UTC for fixed texts.
class LogAppender : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // A record with the time stamp and thread id the test chooses.
    static void pin(CRecord& record, int64_t timestamp, int64_t threadId)
    {
        omklog::CLogContext& context = const_cast<omklog::CLogContext&>(record.context());
        context.timestamp = timestamp;
        context.threadId = threadId;
    }

    static int64_t utcMicros(int year, int month, int day, int hour, int minute, int second, int ms)
    {
        tm t = {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return static_cast<int64_t>(timegm(&t)) * 1000000 + ms * 1000;
    }
};

TEST_F(LogAppender, RecordTextIsByteExact)
{
    CRecord record(omklog::INFO, "ModelConfig.cpp", 12, "readTaskInfo", "Framework");
    record << "读取模型配置文件" << "/a/b.xml";
    record.ready();
    pin(record, utcMicros(2024, 5, 6, 7, 8, 9, 10), 4242);
    EXPECT_EQ(omklog::TxtFormatter::format(record),
              "2024-05-06 07:08:09.010 [INFO]  [4242] [Framework]\nModelConfig.cpp:12(readTaskInfo)\n"
              "读取模型配置文件/a/b.xml\n\n");
}

TEST_F(LogAppender, SeverityTextsPadToSevenColumns)
{
    const char* const expected[] = {"[NONE]  ", "[FATAL] ", "[ERROR] ", "[WARN]  ",
                                    "[INFO]  ", "[DEBUG] ", "[VERB]  ", "[NONE]  "};
    for (int severity = 0; severity <= 7; ++severity) {
        CRecord record(static_cast<omklog::Severity>(severity), "f.c", 1, "fn", "User");
        record.ready();
        pin(record, 0, 1);
        const std::string text = omklog::TxtFormatter::format(record);
        EXPECT_EQ(text.substr(24, 8), expected[severity]) << severity;
        EXPECT_EQ(text.substr(32, 11), "[1] [User]\n") << severity;
    }
    EXPECT_STREQ(omklog::TxtFormatter::severityToString(omklog::DBUG), "[DEBUG]");
    EXPECT_STREQ(omklog::TxtFormatter::relativepath("a/b/c.cpp"), "a/b/c.cpp");
}

TEST_F(LogAppender, StreamedPartsPrintAsTheirText)
{
    CRecord record(omklog::WARN, "f.c", 1, "fn", "Framework");
    const char* missing = nullptr;
    const std::string addressPrefix = "at ";
    record << missing << ' ' << false << ' ' << std::hex << 255 << ' ' << addressPrefix
           << omklog::outIp(0x0100007Fu) << ' ' << 255 << ' ' << std::dec << int64_t(-7) << ' '
           << uint64_t(18446744073709551615ull);
    record.ready();
    EXPECT_EQ(record.message(), "(null) false ff at 127.0.0.1 ff -7 18446744073709551615");
}

TEST_F(LogAppender, OutIpRestoresWidthAndFlags)
{
    std::ostringstream os;
    os << std::hex;
    os.width(20);
    omklog::IOManipHelper<uint32_t> ip = omklog::outIp(0x0A0B0C0Du);
    ip.print(os, ip.value);
    EXPECT_EQ(os.str(), "13.12.11.10");
    EXPECT_EQ(os.width(), 20);
    EXPECT_TRUE(os.flags() & std::ios_base::hex);
}

TEST_F(LogAppender, ConsoleWritesTheRecordText)
{
    CRecord record(omklog::ERRR, "Console.cpp", 3, "run", "Framework");
    record << "控制台";
    record.ready();
    pin(record, utcMicros(2024, 1, 2, 3, 4, 5, 6), 7);
    kerneltest::ConsoleAppender console(kerneltest::ConsoleAppender::streamStdOut);
    EXPECT_EQ(console.maxSeverity(), omklog::VERB);
    ::testing::internal::CaptureStdout();
    console.write(record);
    std::cout.flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "2024-01-02 03:04:05.006 [ERROR] [7] [Framework]\nConsole.cpp:3(run)\n控制台\n\n");
}

TEST_F(LogAppender, CheckAcceptsUpToTheMaximum)
{
    OMKLogSenderAppender sender;
    sender.setMaxSeverity(omklog::INFO);
    EXPECT_TRUE(sender.check(omklog::NONE));
    EXPECT_TRUE(sender.check(omklog::INFO));
    EXPECT_FALSE(sender.check(omklog::DBUG));
    EXPECT_FALSE(sender.check(static_cast<omklog::Severity>(7)));
}

TEST_F(LogAppender, SenderWithoutServerLinkSendsNothing)
{
    ASSERT_EQ(CServerManager::globalInstance(), nullptr);
    CRecord record(omklog::INFO, "f.c", 1, "fn", "User");
    record << "nowhere";
    record.ready();
    OMKLogSenderAppender sender;
    sender.write(record);
}

}  // namespace
