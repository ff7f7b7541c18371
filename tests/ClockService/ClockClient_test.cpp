// The clock client without any server: waiting for the run state polls and
// times out, waiting for a logic time gives -1 at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ClockService/src/cs_clock_client_private.h"
#include "TestTimeouts.h"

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
        EXPECT_LT(took, c.atLeast + omktest::kPromptLimit) << c.timeoutMs;
    }
}

TEST(ClockClient, WithoutServerNothingRuns)
{
    EXPECT_EQ(cs_CLOCK_INVALID, csc_get_clock_state());
    EXPECT_EQ(0ull, csc_currnet_clock_id());
    timespec t = {1, 0};
    const auto t0 = steady_clock::now();
    EXPECT_EQ(-1, csc_wait_clock_lt(&t));
    EXPECT_LT(steady_clock::now() - t0, omktest::kPromptLimit);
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
        // Never before its time-out or the change; then at once (the
        // result tells which ended it).
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, std::max(c.atLeast, milliseconds(20)) + omktest::kPromptLimit) << c.name;
    }
    EXPECT_EQ(-1, csc_wait_clock_lt_timeout(nullptr, 10));
    feed(cs_CLOCK_INVALID, 0);
}

// A clock that starts again at an earlier time is another clock (a new
// task's): a wait for a time of the old one ends with -1 at once, also when
// the new clock's first message came before the wait began; a later time, or
// the same one again, of the same clock changes nothing.
TEST(ClockClient, ClockBegunAgainEarlierEndsAWaitForTheOldClocksTime)
{
    csc::ClockClient& client = csc::ClockClient::Instance();
    auto feed = [&](long long ms) {
        cs::ClockTime m;
        m.clockId = client.clockId();
        m.state = cs_CLOCK_RUNNING;
        m.type = cs_CLOCK_FORCE_TYPE;
        m.galt = timespec{static_cast<time_t>(ms / 1000), (ms % 1000) * 1000000L};
        client.updateClockFromForceClock(m);
    };
    struct Case {
        const char* name;
        std::function<int(const timespec&)> wait;  // for 5 s 10 ms, from a clock at 5 s
        long long meanwhileMs;                     // fed 20 ms into the wait
        int want;
    };
    uint64_t before = 0;
    const Case cases[] = {
        {"the library's wait", [&](const timespec& t) { return client.waitGALT(t); }, 0, -1},
        {"the wait with a time-out", [&](const timespec& t) { return client.waitGALT(t, 60000); }, 0, -1},
        {"of the generation seen", [&](const timespec& t) { return client.waitGALT(t, 60000, before); }, 0, -1},
        {"the same clock going on", [&](const timespec& t) { return client.waitGALT(t, 60000); }, 5010, 0},
    };
    for (const Case& c : cases) {
        feed(5000);
        feed(5000);  // the same time again
        client.state(nullptr, &before);
        std::thread other([&] {
            std::this_thread::sleep_for(milliseconds(20));
            feed(c.meanwhileMs);
        });
        const auto t0 = steady_clock::now();
        EXPECT_EQ(c.want, c.wait(timespec{5, 10000000})) << c.name;
        // Ended by what was fed 20 ms in, at once then.
        EXPECT_LT(steady_clock::now() - t0, milliseconds(20) + omktest::kPromptLimit) << c.name;
        other.join();
        uint64_t after = 0;
        client.state(nullptr, &after);
        EXPECT_EQ(c.meanwhileMs < 5000, after != before) << c.name;
    }
    // The new clock came before the wait for the old one's time began.
    feed(5000);
    client.state(nullptr, &before);
    feed(0);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(-1, client.waitGALT(timespec{5, 10000000}, 60000, before));
    EXPECT_LT(steady_clock::now() - t0, omktest::kPromptLimit);
    client.forgetState();
}

// A clock whose server is gone is forgotten: the state of no clock, with
// another generation, the clock id and the connection kept.
TEST(ClockClient, ForgottenClockKeepsItsIdAndConnection)
{
    csc::ClockClient& client = csc::ClockClient::Instance();
    const ClockId id = client.clockId();
    const std::shared_ptr<csc::ClockClientDDS> connection = client.connection();
    cs::ClockTime m;
    m.clockId = id;
    m.state = cs_CLOCK_RUNNING;
    m.type = cs_CLOCK_FORCE_TYPE;
    m.galt = timespec{3, 0};
    client.updateClockFromForceClock(m);
    client.advanceTime(timespec{3, 5000000});
    uint64_t before = 0, after = 0;
    client.state(nullptr, &before);
    client.forgetState();
    timespec galt = {9, 9};
    EXPECT_EQ(cs_CLOCK_INVALID, client.state(&galt, &after));
    EXPECT_NE(before, after);
    EXPECT_EQ(0, galt.tv_sec);
    EXPECT_EQ(0, galt.tv_nsec);
    const timespec advance = client.getAdTime();
    EXPECT_EQ(0, advance.tv_sec);
    EXPECT_EQ(0, advance.tv_nsec);
    EXPECT_EQ(id, client.clockId());
    EXPECT_EQ(connection, client.connection());
    // Waits for any time but 0 end at once: nothing runs.
    EXPECT_EQ(-1, csc_wait_clock_lt_timeout(&m.galt, 60000));
}

// What a peer sends with a time, state, type or command out of range is
// dropped and counted before any arithmetic: the clock keeps its state and
// GALT, a free command does not turn it into a free clock.
TEST(ClockClient, MessagesOutOfRangeAreDroppedAndCounted)
{
    csc::ClockClient& client = csc::ClockClient::Instance();
    cs::ClockTime good;
    good.clockId = client.clockId();
    good.state = cs_CLOCK_RUNNING;
    good.type = cs_CLOCK_FORCE_TYPE;
    good.galt = timespec{7, 250000000};
    client.updateClockFromForceClock(good);
    struct Case {
        const char* what;
        int64_t sec;
        int64_t nsec;
        int32_t state;
        int32_t type;
    };
    const Case cases[] = {
        {"seconds INT64_MAX", INT64_MAX, 0, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"seconds past the microsecond range", cs::MAX_TIME_SECONDS + 1, 0, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"nanoseconds of a whole second", 8, 1000000000, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"nanoseconds INT64_MAX", 8, INT64_MAX, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"negative nanoseconds", 8, -1, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"negative seconds", -1, 0, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"seconds INT64_MIN", INT64_MIN, 0, cs_CLOCK_RUNNING, cs_CLOCK_FORCE_TYPE},
        {"unknown state", 8, 0, 4, cs_CLOCK_FORCE_TYPE},
        {"negative state", 8, 0, -1, cs_CLOCK_FORCE_TYPE},
        {"unknown type", 8, 0, cs_CLOCK_RUNNING, 3},
    };
    uint64_t dropped = client.droppedMessages();
    for (const Case& c : cases) {
        cs::ClockTime m = good;
        m.galt.tv_sec = static_cast<time_t>(c.sec);
        m.galt.tv_nsec = static_cast<long>(c.nsec);
        m.state = static_cast<cs_CLOCK_STATE>(c.state);
        m.type = static_cast<cs_CLOCK_TYPE>(c.type);
        client.updateClockFromForceClock(m);
        EXPECT_EQ(++dropped, client.droppedMessages()) << c.what;
        EXPECT_EQ(cs_CLOCK_RUNNING, client.state()) << c.what;
        const timespec galt = client.getGALT();
        EXPECT_EQ(7, galt.tv_sec) << c.what;
        EXPECT_EQ(250000000, galt.tv_nsec) << c.what;
    }
    // The largest usable time is taken.
    cs::ClockTime last = good;
    last.galt = timespec{static_cast<time_t>(cs::MAX_TIME_SECONDS), 999999999};
    client.updateClockFromForceClock(last);
    EXPECT_EQ(dropped, client.droppedMessages());
    EXPECT_EQ(cs::MAX_TIME_SECONDS, static_cast<int64_t>(client.getGALT().tv_sec));

    struct Command {
        const char* what;
        cs::FreeTypeClockCmd cmd;
    };
    std::vector<Command> commands;
    const auto with = [&](const char* what, const std::function<void(cs::FreeTypeClockCmd&)>& change) {
        cs::FreeTypeClockCmd c;
        c.clockId = client.clockId();
        c.cmd = cs_FREE_TYPE_CLOCK_CMD_READY;
        change(c);
        commands.push_back(Command{what, c});
    };
    with("unknown command", [](cs::FreeTypeClockCmd& c) { c.cmd = static_cast<cs_FREE_TYPE_CLOCK_CMD_TYPE>(4); });
    with("speed NaN", [](cs::FreeTypeClockCmd& c) { c.speed = std::nan(""); });
    with("speed infinite", [](cs::FreeTypeClockCmd& c) { c.speed = HUGE_VAL; });
    with("negative speed", [](cs::FreeTypeClockCmd& c) { c.speed = -1.0; });
    with("run time INT64_MAX", [](cs::FreeTypeClockCmd& c) { c.runLogicTime.tv_sec = INT64_MAX; });
    with("pause nanoseconds of a second", [](cs::FreeTypeClockCmd& c) { c.pauseLogicTime.tv_nsec = 1000000000; });
    with("negative wall time", [](cs::FreeTypeClockCmd& c) { c.runWallTime.tv_sec = -5; });
    for (const Command& c : commands) {
        client.doFreeClockCommand(c.cmd);
        EXPECT_EQ(++dropped, client.droppedMessages()) << c.what;
        EXPECT_EQ(cs_CLOCK_RUNNING, client.state()) << c.what;
        // Still a forced clock: the free update changes nothing.
        client.updateFromFreeClock(timespec{1, 0});
        EXPECT_EQ(cs::MAX_TIME_SECONDS, static_cast<int64_t>(client.getGALT().tv_sec)) << c.what;
    }
    good.state = cs_CLOCK_INVALID;
    good.type = cs_CLOCK_NO_TYPE;
    good.galt = timespec{0, 0};
    client.updateClockFromForceClock(good);
}

}  // namespace
