// The clock client against a stand-in server process that writes raw GALT
// messages and free-clock commands and reads the announcements.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ClockService/src/cs_clock_client_private.h"
#include "ClockTestSupport.h"
#include "DomainParticipantFactoryImpl.h"

namespace {

using namespace clocktest;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

bool clientAt(cs_CLOCK_STATE state, timespec t)
{
    timespec now;
    csc_get_clock_lt(&now);
    return csc_get_clock_state() == state && same(now, t);
}

bool reachesGALT(StandInServer& server, cs_CLOCK_STATE state, timespec t)
{
    const cs::ClockTime m = galt(state, t);
    return server.writeUntil('G', &m, sizeof m, [&] { return clientAt(state, t); });
}

cs::AdvanceTime announcement(const std::string& octets)
{
    cs::AdvanceTime a;
    if (octets.size() == sizeof a) std::memcpy(&a, octets.data(), sizeof a);
    return a;
}

// Announces until the stand-in has read that time (the writer matches late).
bool announced(StandInServer& server, timespec t)
{
    return omktest::waitUntil(
        [&] {
            timespec asked = t;
            csc_advance_lt(&asked);
            return same(announcement(server.lastAnnouncement()).advanceTime, t);
        },
        kLimit, milliseconds(20));
}

int participants() { return (int)DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance()); }

TEST(ClockClient, FollowsAForcedClockAndAnnouncesWhatItAsksForNow)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    EXPECT_EQ(kClock, csc_currnet_clock_id());
    EXPECT_EQ(cs_CLOCK_INVALID, csc_get_clock_state());
    ASSERT_TRUE(reachesGALT(server, cs_CLOCK_RUNNING, ts(5)));

    // A time before the GALT: 0 at once, and the GALT becomes the advance time.
    timespec early = ts(3);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(0, csc_wait_clock_lt(&early));
    EXPECT_LT(steady_clock::now() - t0, omktest::kPromptLimit);
    EXPECT_TRUE(same(ts(5), csc::ClockClient::Instance().getAdTime()));

    // An announcement: 40 octets, this clock, this process, the time asked for now.
    ASSERT_TRUE(announced(server, ts(7, 250)));
    const std::string octets = server.lastAnnouncement();
    ASSERT_EQ(40u, octets.size());
    const cs::AdvanceTime a = announcement(octets);
    EXPECT_EQ(kClock, a.clockId);
    EXPECT_TRUE(a.clientId == CS_GUID::ProcessGUID());
    // Asked for before the GALT: the GALT is announced.
    EXPECT_EQ(0, csc_wait_clock_lt(&early));
    EXPECT_TRUE(omktest::waitUntil([&] { return same(announcement(server.lastAnnouncement()).advanceTime, ts(5)); },
                                   kLimit, milliseconds(10)));

    // A waiter wakes with the GALT that reaches its time.
    auto waiter = std::async(std::launch::async, [] {
        timespec t = ts(6);
        return csc_wait_clock_lt(&t);
    });
    EXPECT_TRUE(server.writeGALT(galt(cs_CLOCK_RUNNING, ts(6))));
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(kLimit));
    EXPECT_EQ(0, waiter.get());
    EXPECT_TRUE(omktest::waitUntil([&] { return same(announcement(server.lastAnnouncement()).advanceTime, ts(6)); },
                                   kLimit, milliseconds(10)));

    // Paused: a time the GALT reaches still gives 0, a later one -1 at once.
    ASSERT_TRUE(reachesGALT(server, cs_CLOCK_PAUSING, ts(6, 500000000)));
    timespec before = ts(4);
    EXPECT_EQ(0, csc_wait_clock_lt(&before));
    EXPECT_TRUE(same(ts(6, 500000000), csc::ClockClient::Instance().getAdTime()));
    timespec later = ts(10);
    EXPECT_EQ(-1, csc_wait_clock_lt(&later));
    EXPECT_TRUE(same(ts(10), csc::ClockClient::Instance().getAdTime()));

    // Initialised again with the same id: state and GALT stay, one participant.
    EXPECT_EQ(1, participants());
    csc_init_client(kClock);
    EXPECT_TRUE(clientAt(cs_CLOCK_PAUSING, ts(6, 500000000)));
    EXPECT_EQ(1, participants());
    // The new connection follows the clock.
    EXPECT_TRUE(reachesGALT(server, cs_CLOCK_RUNNING, ts(8)));
    EXPECT_EQ(0, server.quit());
}

TEST(ClockClient, ANewClockIdForgetsTheOldClock)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    ASSERT_TRUE(reachesGALT(server, cs_CLOCK_RUNNING, ts(5)));
    csc_init_client(kClock + 1);
    EXPECT_EQ(kClock + 1, csc_currnet_clock_id());
    EXPECT_TRUE(clientAt(cs_CLOCK_INVALID, ts(0)));
    EXPECT_TRUE(same(ts(0), csc::ClockClient::Instance().getAdTime()));
    EXPECT_EQ(1, participants());
    // The old clock's messages are not this client's any more.
    EXPECT_TRUE(server.writeGALT(galt(cs_CLOCK_RUNNING, ts(9))));
    EXPECT_TRUE(clientAt(cs_CLOCK_INVALID, ts(0)));
    EXPECT_EQ(0, server.quit());
}

// Each sample is written while a waiter waits for 50 s on a running clock at
// 1 s, then a PAUSING marker at 2 s: had the client taken the sample, the
// waiter would have returned 0.
TEST(ClockClient, IgnoresSamplesOfOtherSizesAndOtherClocks)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    // The announcements the test waits for must not go before the writer matched.
    ASSERT_TRUE(announced(server, ts(0, 1)));
    struct Case {
        const char* what;
        std::string octets;
    };
    const cs::ClockTime far = galt(cs_CLOCK_RUNNING, ts(99));
    std::string image(reinterpret_cast<const char*>(&far), sizeof far);
    const cs::ClockTime other = galt(cs_CLOCK_RUNNING, ts(99), kClock + 1);
    const Case cases[] = {
        {"33 octets", image + '\0'},
        {"31 octets", image.substr(0, 31)},
        {"no octets", std::string()},
        {"another clock id", std::string(reinterpret_cast<const char*>(&other), sizeof other)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reachesGALT(server, cs_CLOCK_RUNNING, ts(1))) << c.what;
        auto waiter = std::async(std::launch::async, [] {
            timespec t = ts(50);
            return csc_wait_clock_lt(&t);
        });
        // The waiter has announced: it waits by the time the sample comes.
        ASSERT_TRUE(server.announcementCame(ts(50))) << c.what;
        ASSERT_TRUE(server.write('G', c.octets.data(), static_cast<uint32_t>(c.octets.size()))) << c.what;
        ASSERT_TRUE(server.writeGALT(galt(cs_CLOCK_PAUSING, ts(2)))) << c.what;
        ASSERT_EQ(std::future_status::ready, waiter.wait_for(kLimit)) << c.what;
        EXPECT_EQ(-1, waiter.get()) << c.what;
        EXPECT_TRUE(clientAt(cs_CLOCK_PAUSING, ts(2))) << c.what;
    }
    EXPECT_EQ(0, server.quit());
}

TEST(ClockClient, FreeClockPausesByItselfAtItsPauseTime)
{
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    const cs::FreeTypeClockCmd ready = command(cs_FREE_TYPE_CLOCK_CMD_READY, 20.0, ts(10), ts(20));
    ASSERT_TRUE(server.writeUntil('F', &ready, sizeof ready, [] { return clientAt(cs_CLOCK_READY, ts(10)); }));
    const auto t0 = steady_clock::now();
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_RUN)));
    ASSERT_TRUE(omktest::waitUntil([] { return csc_get_clock_state() == cs_CLOCK_PAUSING; }, kLimit,
                                   milliseconds(1)));
    const auto took = steady_clock::now() - t0;
    // 10 s of logic time at speed 20: never sooner, and paced by the wall
    // clock, not by its own rounds (which a busy machine puts off).
    EXPECT_GE(took, milliseconds(450));
    EXPECT_LT(took, milliseconds(500) + omktest::kPromptLimit);
    timespec at;
    csc_get_clock_lt(&at);
    EXPECT_GE(cs_compare_timespec(at, ts(20)), 0);
    EXPECT_LT(cs_compare_timespec(at, ts(21)), 0);
    EXPECT_TRUE(omktest::waitUntil([] { return threadsNamed("ClockClientFree") == 0; }, kLimit));
    EXPECT_EQ(0, server.quit());
}

TEST(ClockClient, FreeClockRunsOnceAndAPauseWakesItsWaiters)
{
    Records& records = Records::instance();
    StandInServer server;
    ASSERT_TRUE(server.start());
    csc_init_client(kClock);
    ASSERT_TRUE(announced(server, ts(0, 1)));
    const cs::FreeTypeClockCmd ready = command(cs_FREE_TYPE_CLOCK_CMD_READY, 1.0, ts(0), ts(10000000));
    ASSERT_TRUE(server.writeUntil('F', &ready, sizeof ready, [] { return clientAt(cs_CLOCK_READY, ts(0)); }));
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_RUN)));
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_RUN)));
    // The speed command comes after both: once the clock races, both RUNs were handled.
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_SPEED, 1000.0)));
    ASSERT_TRUE(omktest::waitUntil(
        [] {
            timespec t;
            csc_get_clock_lt(&t);
            return t.tv_sec >= 100;
        },
        kLimit, milliseconds(1)));
    EXPECT_EQ(cs_CLOCK_RUNNING, csc_get_clock_state());
    EXPECT_EQ(1, records.count("[DEBUG] set state:2"));
    EXPECT_EQ(1, threadsNamed("ClockClientFree"));

    auto waiter = std::async(std::launch::async, [] {
        timespec t = ts(100000000);
        return csc_wait_clock_lt(&t);
    });
    // A PAUSE follows whatever happens, so that the waiter never outlives the test.
    EXPECT_TRUE(server.announcementCame(ts(100000000)));
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_PAUSE)));
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(kLimit)) << "the pause did not reach the waiter";
    EXPECT_EQ(-1, waiter.get());
    EXPECT_EQ(cs_CLOCK_PAUSING, csc_get_clock_state());
    // Its run has ended; the thread itself is gone a moment later.
    EXPECT_TRUE(omktest::waitUntil([] { return threadsNamed("ClockClientFree") == 0; }, kLimit));
    // Paused, the clock stands.
    timespec a, b;
    csc_get_clock_lt(&a);
    ASSERT_TRUE(server.writeCommand(command(cs_FREE_TYPE_CLOCK_CMD_SPEED, 2000.0)));
    ASSERT_TRUE(server.writeGALT(galt(cs_CLOCK_PAUSING, ts(1), kClock + 5)));
    csc_get_clock_lt(&b);
    EXPECT_TRUE(same(a, b));
    EXPECT_EQ(0, server.quit());
}

}  // namespace
