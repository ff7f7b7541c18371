/*
 * Checks the text form and clock source of CTimestamp and the millisecond arithmetic of
 * CElapsedTimer. Timestamps are microseconds since the epoch, so fixed values can be compared with
 * exact text. Clock readings vary, so they are bracketed by readings taken before and after. The
 * local-time test changes the process-wide TZ and puts it back before it checks its result.
 */
#include "QNBase/QNTimestamp.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNGlobal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

TEST(QNTimestamp, UtcTextForms)
{
    // micro brings the milliseconds along even when ms is false, as the two rows for 1500 show.
    // Digits left out are cut, not rounded: 999999 with ms alone ends in .999.
    struct Case { int64_t us; bool ms; bool micro; const char* expected; };
    const Case cases[] = {
        {0, false, false, "1970-01-01 00:00:00"},
        {1500, true, true, "1970-01-01 00:00:00.001.500"},
        {1500, false, true, "1970-01-01 00:00:00.001.500"},
        {999999, true, false, "1970-01-01 00:00:00.999"},
        {1773237909123456LL, true, true, "2026-03-11 14:05:09.123.456"},
        {1773237909123456LL, true, false, "2026-03-11 14:05:09.123"},
        {1773237909123456LL, false, false, "2026-03-11 14:05:09"},
        // Before the epoch the text still names the instant.
        {-1, true, true, "1969-12-31 23:59:59.999.999"},
        // Beyond four-digit years the text grows instead of failing.
        {253402300800000001LL, true, true, "10000-01-01 00:00:00.000.001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::CTimestamp(c.us).toString(c.ms, c.micro, true), c.expected) << c.us;
}

TEST(QNTimestamp, LocalTimeFollowsTheZone)
{
    const char* old = getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // POSIX counts offsets westward, so "UTC-8" lies eight hours east of UTC and the epoch reads
    // 08:00.
    setenv("TZ", "UTC-8", 1);
    tzset();
    const std::string text = base::CTimestamp(0).toString(true, false, false);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, "1970-01-01 08:00:00.000");
}

TEST(QNTimestamp, NowIsTheWallClock)
{
    const int64_t before = base::qnGetCurrentMicroSeconds();
    const int64_t now = base::CTimestamp::now();
    const int64_t after = base::qnGetCurrentMicroSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_TRUE(base::CTimestamp::now().valid());
    EXPECT_FALSE(base::CTimestamp::invalid().valid());
    base::CTimestamp t(10);
    t += 5;
    EXPECT_EQ(static_cast<int64_t>(t), 15);
}

TEST(QNElapsedTimer, StartsAtZeroAndExpires)
{
    using std::chrono::steady_clock;
    auto msSince = [](steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - t).count();
    };
    // Taken before the timer exists, so the time since then can never be less than what the timer
    // reports.
    const steady_clock::time_point made = steady_clock::now();
    base::CElapsedTimer timer;
    EXPECT_TRUE(timer.hasExpired(0));
    EXPECT_FALSE(timer.hasExpired(60000));
    const int64_t first = timer.restart();
    // Never more than has passed around it.
    EXPECT_GE(first, 0);
    EXPECT_LE(first, msSince(made));
    // Spin on the monotonic clock until 20 ms have passed.
    const steady_clock::time_point restarted = steady_clock::now();
    // Bounds the loop, so a timer that never expires fails the checks below instead of hanging the
    // test.
    const int64_t deadline = base::qnGetCurrentMilliSeconds() + 5000;
    while (!timer.hasExpired(20) && base::qnGetCurrentMilliSeconds() < deadline) {
    }
    EXPECT_GE(timer.elapsed(), 20);
    // The timer restarted slightly before restarted was read; the extra millisecond covers that
    // gap.
    EXPECT_LE(timer.elapsed(), msSince(restarted) + 1);
}

// Readings in whole milliseconds cut at both ends could call 0.1 ms past a
// tick "1 ms elapsed": a wait measured by the timer must never end early.
TEST(QNElapsedTimer, NeverReportsMoreThanHasPassed)
{
    for (int64_t ms : {1, 2, 3, 5}) {
        // Repeated so that the timer starts at different points within a millisecond, where
        // rounding would show.
        for (int round = 0; round < 20; ++round) {
            // Read before the timer is made, so passed includes the timer's whole span and a
            // shorter value means it expired early.
            const auto t0 = std::chrono::steady_clock::now();
            base::CElapsedTimer timer;
            while (!timer.hasExpired(ms)) {
            }
            const auto passed = std::chrono::steady_clock::now() - t0;
            EXPECT_GE(passed, std::chrono::milliseconds(ms)) << ms << " ms, round " << round;
        }
    }
}

