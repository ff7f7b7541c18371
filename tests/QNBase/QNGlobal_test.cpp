/*
 * Checks the free functions and assertion macros of the base layer against an independent source
 * of the same answer: snprintf for formatting, getpid for ids, strerror for error texts. Clock
 * readings are tested by bracketing them between two others, since no exact value can be expected.
 * Output and aborts are observed from outside, through captured stdout and death tests. The tests
 * share no state of their own, but some change the process environment or errno, so each sets what
 * it needs first.
 */
#include "QNBase/QNGlobal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string viaSnprintf(const char* fmt, const char* s, int i, double d)
{
    // The first call only measures and returns the length without the terminator, so one byte is
    // added for the second call and cut off afterwards. With "abc", 42 and 3.25 the text
    // "abc|42|3.250" has 12 characters and the buffer 13.
    int n = std::snprintf(nullptr, 0, fmt, s, i, d);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), fmt, s, i, d);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string forwardList(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // A va_list that has been read through can't be read again, so the second result equals the
    // first only if the formatter works on a copy of the list.
    std::string first = base::qnFormatString(fmt, args);
    // The caller's list must still be usable.
    std::string second = base::qnFormatString(fmt, args);
    va_end(args);
    EXPECT_EQ(first, second);
    return first;
}

}  // namespace

TEST(QNGlobal, FormatMatchesSnprintfAtAnyLength)
{
    const std::string big(9000, 'x');
    const std::string mid(4095, 'y');
    struct Case { const char* fmt; std::string arg; };
    const Case cases[] = {
        {"%s|%d|%.3f", ""},
        {"%s|%d|%.3f", "abc"},
        {"%s|%d|%.3f", mid},
        {"<%s>%08d %g", big},
        {"%s%s", std::string()},
    };
    for (const auto& c : cases) {
        // This format takes two strings, so it can't share the string, int, double call below. It
        // gets its own call, with a result of 18000 characters.
        if (std::string(c.fmt) == "%s%s") {
            EXPECT_EQ(base::qnFormatString(c.fmt, big.c_str(), big.c_str()), big + big);
            continue;
        }
        EXPECT_EQ(base::qnFormatString(c.fmt, c.arg.c_str(), 42, 3.25),
                  viaSnprintf(c.fmt, c.arg.c_str(), 42, 3.25))
            << c.arg.size();
    }
    EXPECT_EQ(base::qnFormatString(nullptr), "");
    EXPECT_EQ(forwardList("%s-%d", big.c_str(), 7), big + "-7");
}

TEST(QNGlobal, ClocksAgree)
{
    const int64_t us = base::qnGetCurrentMicroSeconds();
    const int64_t ms = base::qnGetCurrentMilliSeconds();
    const int64_t after = base::qnGetCurrentMicroSeconds();
    // Division cuts both bounds down just as a millisecond clock does. Readings of 5999 and 6001
    // microseconds allow 5 or 6 milliseconds.
    const int64_t beforeMs = us / 1000, afterMs = after / 1000;
    EXPECT_GE(ms, beforeMs);
    EXPECT_LE(ms, afterMs);
    // From the library's load, not from the epoch: never negative, and less
    // than a day (a test program lives minutes at most).
    const int64_t clk = base::qnGetCurrentClock();
    EXPECT_GE(clk, 0);
    EXPECT_LT(clk, 24LL * 3600 * 1000);
    EXPECT_LE(clk, (base::qnGetCurrentMicroSeconds() - base::g_ullStartTime) / 1000);
}

TEST(QNGlobal, IdsAreTheKernelIds)
{
    EXPECT_EQ(base::qnGetCurrentProcessId(), static_cast<int32_t>(getpid()));
    // The main thread's kernel id equals the process id.
    EXPECT_EQ(base::qnGetCurrentThreadId(), static_cast<int32_t>(getpid()));
    int32_t other = 0;
    std::thread t([&] { other = base::qnGetCurrentThreadId(); });
    // The join orders the thread's write to the captured variable before the reads below.
    t.join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, base::qnGetCurrentThreadId());
}

TEST(QNGlobal, PrintfWritesToStandardOutput)
{
    testing::internal::CaptureStdout();
    base::qnPrintf("%s=%d;", "n", 5);
    base::qnPrintf(nullptr);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "n=5;");
}

TEST(QNGlobal, EnvironmentLookup)
{
    ASSERT_EQ(setenv("QNGLOBAL_TEST_VAR", "value 1", 1), 0);
    // Removed explicitly, so that a value inherited from the caller's environment can't change the
    // result.
    unsetenv("QNGLOBAL_TEST_UNSET");
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"QNGLOBAL_TEST_VAR", "value 1"},
        {"QNGLOBAL_TEST_UNSET", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::qnGetEnvironmentValue(c.name), c.expected);
}

TEST(QNGlobal, ErrorStringOfLastError)
{
    errno = 0;
    ASSERT_EQ(open("/nonexistent/dir/file", O_RDONLY), -1);
    const int saved = errno;
    // The argument -1 selects the current errno, so nothing that may change errno can be put
    // between the failing open and this line.
    EXPECT_EQ(base::qnErrorString(-1), std::string(strerror(saved)));
    EXPECT_EQ(base::qnErrorString(EINVAL), std::string(strerror(EINVAL)));
}

TEST(QNGlobalDeathTest, AssertionsAbortWithTheirTexts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(base::qnAssert("x > 0", "f.cpp", 12), "Assertion failed: \"x > 0\"");
    EXPECT_DEATH(base::qnAssertX("IDataStreamNode", "stream is nullptr", "f.cpp", 3),
                 "Assertion failure in IDataStreamNode: \"stream is nullptr\"");
    int v = 1;
    // A condition that holds must let the program continue. The failing ones below also show that
    // the macro passes on the condition's source text.
    QN_ASSERT(v == 1);
    EXPECT_DEATH(QN_ASSERT(v == 2), "\"v == 2\"");
    EXPECT_DEATH(QN_ASSERT_X(v == 2, "here", "why"), "in here: \"why\"");
}
