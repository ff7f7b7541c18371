// The clock client without any server: waiting for the run state polls and
// times out, waiting for a logic time gives -1 at once.
#include <gtest/gtest.h>

#include <chrono>

#include "ClockService/src/cs_clock_client_private.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(ClockClient, WaitForRunTimesOutAfterItsPolls)
{
    struct Case {
        int timeoutMs;
        milliseconds atLeast;  // the polls it makes: 50 of 1 ms, 3 of 100 ms
    };
    const Case cases[] = {{50, milliseconds(50)}, {250, milliseconds(300)}, {100, milliseconds(100)}};
    for (const Case& c : cases) {
        const auto t0 = steady_clock::now();
        EXPECT_EQ(-1, csc_wait_clock_run(c.timeoutMs)) << c.timeoutMs;
        const auto took = steady_clock::now() - t0;
        EXPECT_GE(took, c.atLeast) << c.timeoutMs;
        EXPECT_LT(took, c.atLeast + milliseconds(5000)) << c.timeoutMs;
    }
}

TEST(ClockClient, WithoutServerNothingRuns)
{
    EXPECT_EQ(cs_CLOCK_INVALID, csc_get_clock_state());
    EXPECT_EQ(0ull, csc_currnet_clock_id());
    timespec t = {1, 0};
    const auto t0 = steady_clock::now();
    EXPECT_EQ(-1, csc_wait_clock_lt(&t));
    EXPECT_LT(steady_clock::now() - t0, milliseconds(1000));
    timespec zero = {0, 0};
    EXPECT_EQ(0, csc_wait_clock_lt(&zero));
    timespec galt = {5, 5};
    csc_get_clock_lt(&galt);
    EXPECT_EQ(0, galt.tv_sec);
    EXPECT_EQ(0, galt.tv_nsec);
    EXPECT_STREQ("1.0.0.1", csc_version());
}

}  // namespace
