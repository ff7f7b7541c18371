// The clock client without any server: waiting for the run state polls and
// times out, waiting for a logic time gives -1 at once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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

// The wait with a time-out, on a clock fed straight into the client: 0 once
// reached, -1 when the clock stops running, 1 when the time is up.
TEST(ClockClient, WaitForALogicTimeWithATimeOut)
{
    csc::ClockClient& client = csc::ClockClient::Instance();
    auto feed = [&](cs_CLOCK_STATE state, long ns) {
        cs::ClockTime m;
        m.clockId = client.clockId();
        m.state = state;
        m.type = cs_CLOCK_FORCE_TYPE;
        m.galt = timespec{0, ns};
        client.updateClockFromForceClock(m);
    };
    feed(cs_CLOCK_RUNNING, 5000000);
    struct Case {
        const char* name;
        long ns;
        int timeoutMs;
        std::function<void()> meanwhile;
        int want;
        milliseconds atLeast;
    };
    const Case cases[] = {
        {"reached already", 5000000, 50, nullptr, 0, milliseconds(0)},
        {"time-out", 6000000, 50, nullptr, 1, milliseconds(50)},
        {"time-out below 1 taken as 1", 6000000, 0, nullptr, 1, milliseconds(1)},
        {"reached meanwhile", 6000000, 60000, [&] { feed(cs_CLOCK_RUNNING, 6000000); }, 0, milliseconds(0)},
        {"paused meanwhile", 7000000, 60000, [&] { client.setState(cs_CLOCK_PAUSING); }, -1, milliseconds(0)},
    };
    for (const Case& c : cases) {
        std::thread other;
        if (c.meanwhile) {
            other = std::thread([&] {
                std::this_thread::sleep_for(milliseconds(20));
                c.meanwhile();
            });
        }
        timespec t = {0, c.ns};
        const auto t0 = steady_clock::now();
        EXPECT_EQ(c.want, csc_wait_clock_lt_timeout(&t, c.timeoutMs)) << c.name;
        const auto took = steady_clock::now() - t0;
        if (other.joinable()) other.join();
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, milliseconds(10000)) << c.name;
    }
    EXPECT_EQ(-1, csc_wait_clock_lt_timeout(nullptr, 10));
    feed(cs_CLOCK_INVALID, 0);
}

}  // namespace
