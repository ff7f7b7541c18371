// The clock server in its own process, with an observer process reading
// every GALT message it publishes and client processes stepping with the
// csc_* functions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ClockServerTestSupport.h"
#include "FreeRunningClock.h"
#include "TestTimeouts.h"

namespace {

using namespace clocktest;
using omktest::PeerProcess;

const long long kMs = 1000000LL;

// Server script: create (twice), reset a forced clock (again at each 'i'),
// wait for the parent's 'g', run, check the status once the clock pauses by
// itself, and free the clock (twice) at the parent's 'q'.
int forcedServer(const PeerProcess::Channel& c, ClockId id, timespec pause, double speed)
{
    if (css_create_clock(id) != 0 || css_create_clock(id) != 0) return 1;
    timespec zero = ts(0);
    css_init_clock(id, cs_CLOCK_FORCE_TYPE, speed, &zero, &pause);
    if (!c.send('r')) return 2;
    for (char k; (k = c.receive(kLimit)) != 'g';) {
        if (k != 'i') return 2;
        css_init_clock(id, cs_CLOCK_FORCE_TYPE, speed, &zero, &pause);
    }
    css_run_clock(id);
    cs_CLOCK_STATUS st{};
    if (!omktest::waitUntil(
            [&] {
                css_get_clock_status(id, &st);
                return st.state == cs_CLOCK_PAUSING;
            },
            kLimit, milliseconds(5))) {
        return 3;
    }
    // An unknown id leaves the record untouched.
    cs_CLOCK_STATUS untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    cs_CLOCK_STATUS probe = untouched;
    css_get_clock_status(id + 1, &probe);
    if (std::memcmp(&probe, &untouched, sizeof probe) != 0) return 4;
    if (st.real_speed != 1.0 || st.set_speed != speed || !same(st.galt, pause)) return 5;
    // The clock and its writer stay until the parent heard the run to its
    // end: a writer deleted at once takes its last messages, still on their
    // way or to be repaired, with it.
    const bool quit = c.expect('q', kLimit);
    css_free_lock(id);
    css_free_lock(id);
    return quit ? 0 : 6;
}

struct ForcedRun {
    std::vector<Seen> seen;
    long long runNs = 0;
    int server = -1;
    int observer = -1;
};

ForcedRun runForced(ClockId id, timespec pause, double speed)
{
    ForcedRun r;
    Observer obs;
    PeerProcess server;
    if (!obs.start(id)) return r;
    if (!startChild(server, [&](const PeerProcess::Channel& c) { return forcedServer(c, id, pause, speed); }) ||
        !server.channel().expect('r', kLimit) || !obs.matched()) {
        r.observer = obs.finish();
        return r;
    }
    // The observer's reader has matched, but the server's writer may not know
    // it yet and would send to nobody: reset until a READY arrives. READY
    // messages that come after are skipped.
    bool ready = false;
    const long long deadline = monoNs() + kLimit.count() * kMs;
    for (Seen s; !ready && monoNs() < deadline;) {
        server.channel().send('i');
        while (!ready && obs.next(s, milliseconds(200))) ready = s.msg.state == cs_CLOCK_READY;
    }
    if (!ready) {
        ADD_FAILURE() << "no READY reached the observer";
        server.channel().send('q');
        r.server = server.reap(kLimit);
        r.observer = obs.finish();
        return r;
    }
    r.runNs = monoNs();
    server.channel().send('g');
    for (Seen s; obs.next(s);) {
        if (s.msg.state == cs_CLOCK_READY) continue;
        r.seen.push_back(s);
        if (s.msg.state == cs_CLOCK_PAUSING) break;
    }
    server.channel().send('q');
    r.server = server.reap(kLimit);
    r.observer = obs.finish();
    return r;
}

TEST(ClockServerNet, ForcedClockAtSpeedOneFollowsWallTimeAndPausesAtExactlyItsPauseTime)
{
    const ForcedRun r = runForced(kClock + 0x100, ts(1), 1.0);
    EXPECT_EQ(0, r.server);
    EXPECT_EQ(0, r.observer);
    ASSERT_GE(r.seen.size(), 10u);
    const Seen& last = r.seen.back();
    EXPECT_EQ(cs_CLOCK_PAUSING, last.msg.state);
    EXPECT_TRUE(same(last.msg.galt, ts(1)));
    EXPECT_EQ(cs_CLOCK_FORCE_TYPE, last.msg.type);
    EXPECT_EQ(kClock + 0x100, last.msg.clockId);
    long long prev = -1;
    for (const Seen& s : r.seen) {
        const long long g = toNs(s.msg.galt);
        EXPECT_GE(g, prev);
        prev = g;
        // Never ahead of the wall time since the run (plus the run's own hop).
        if (s.msg.state == cs_CLOCK_RUNNING) {
            EXPECT_LE(g, s.arrivalNs - r.runNs + 50 * kMs);
        }
    }
    // Paced: a second of logic time takes about a second.
    EXPECT_GE(last.arrivalNs - r.runNs, 900 * kMs);
}

TEST(ClockServerNet, SpeedZeroWithoutClientsRisesInStepsOfTenMillisecondsToThePauseTime)
{
    const ForcedRun r = runForced(kClock + 0x101, ts(0, 300 * kMs), 0.0);
    EXPECT_EQ(0, r.server);
    // The run message at 0, then 10 ms … 300 ms.
    ASSERT_EQ(31u, r.seen.size());
    for (size_t i = 0; i < r.seen.size(); ++i) {
        EXPECT_EQ(static_cast<long long>(i) * 10 * kMs, toNs(r.seen[i].msg.galt)) << i;
        EXPECT_EQ(i + 1 == r.seen.size() ? cs_CLOCK_PAUSING : cs_CLOCK_RUNNING, r.seen[i].msg.state) << i;
    }
}

// An announcement of 40 octets as the library's clients send it.
cs::AdvanceTime announcementAt(ClockId id, timespec t)
{
    cs::AdvanceTime a;
    a.clockId = id;
    a.advanceTime = t;
    return a;
}

TEST(ClockServerNet, AnUnchangedGALTIsPublishedAgainAfterTenMillisecondsAndASetRateSendsNothing)
{
    const ClockId id = kClock + 0x105;
    Observer obs;
    PeerProcess server;
    ASSERT_TRUE(obs.start(id));
    ASSERT_TRUE(startChild(server, [&](const PeerProcess::Channel& c) {
        if (css_create_clock(id) != 0) return 1;
        timespec zero = ts(0), pause = ts(100);
        css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
        if (!c.send('r') || !c.expect('g', kLimit)) return 2;
        css_set_rate(id, 3.0);
        cs_CLOCK_STATUS st{};
        css_get_clock_status(id, &st);
        if (st.set_speed != 3.0 || st.real_speed != 1.0 || !c.send('s') || !c.expect('g', kLimit)) return 3;
        css_set_rate(id, 0.0);
        // One client that wants 50 ms and no further holds the clock there.
        css::ClockServer::AdvanceTime(announcementAt(id, ts(0, 50 * kMs)));
        css_run_clock(id);
        const bool quit = c.expect('q', kLimit);
        css_free_lock(id);
        return quit ? 0 : 4;
    }));
    ASSERT_TRUE(server.channel().expect('r', kLimit));
    ASSERT_TRUE(obs.matched());
    server.channel().send('g');
    ASSERT_TRUE(server.channel().expect('s', kLimit));
    // The READY of the reset may come; nothing after the set rate.
    Seen s;
    while (obs.next(s, milliseconds(300))) EXPECT_EQ(cs_CLOCK_READY, s.msg.state);
    server.channel().send('g');
    std::vector<Seen> held;
    while (held.size() < 6 && obs.next(s)) {
        if (s.msg.state == cs_CLOCK_RUNNING && same(s.msg.galt, ts(0, 50 * kMs))) held.push_back(s);
    }
    ASSERT_EQ(6u, held.size());
    // One step to 50 ms, then the same GALT again each 10 ms, never sooner
    // (by the times they were written at: a busy observer may read two at
    // once; the clock's rounding to the millisecond aside).
    for (size_t i = 2; i < held.size(); ++i) EXPECT_GE(held[i].writtenNs - held[i - 1].writtenNs, 9 * kMs) << i;
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(kLimit));
    EXPECT_EQ(0, obs.finish());
}

// Announcements whose time is out of range never reach the client table
// (whose times the forced engine computes with); a sound one does.
TEST(ClockServerNet, AnnouncementsOutOfRangeAreDropped)
{
    const ClockId id = kClock + 0x106;
    PeerProcess server;
    ASSERT_TRUE(startChild(server, [&](const PeerProcess::Channel&) {
        if (css_create_clock(id) != 0) return 1;
        const timespec bad[] = {{INT64_MAX, 0}, {static_cast<time_t>(cs::MAX_TIME_SECONDS + 1), 0},
                                {1, 1000000000}, {1, -1}, {-1, 0}};
        std::vector<cs_CLIENT_STATUS> rows;
        int rc = 0;
        for (const timespec& t : bad) {
            css::ClockServer::AdvanceTime(announcementAt(id, t));
            css::ClockServer::ReadAdTime(id, rows);
            if (!rows.empty()) rc = 2;
        }
        css::ClockServer::AdvanceTime(announcementAt(id, ts(3)));
        css::ClockServer::ReadAdTime(id, rows);
        if (rc == 0 && (rows.size() != 1 || !same(rows[0].advance_logic_time, ts(3)))) rc = 3;
        css_free_lock(id);
        return rc;
    }));
    EXPECT_EQ(0, server.reap(kLimit));
}

TEST(ClockServerNet, PauseResetAndFreeOfAClockRunningWithoutPauseReturnWithItsEngineEnded)
{
    const ClockId id = kClock + 0x106;
    PeerProcess server;
    ASSERT_TRUE(startChild(server, [&](const PeerProcess::Channel&) {
        Records::instance();
        if (css_create_clock(id) != 0) return 1;
        timespec zero = ts(0), pause = ts(1000000);
        css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
        const std::string end = "[INFO] end force clock thread, id= " + std::to_string(id);
        for (int round = 0; round < 3; ++round) {
            css_run_clock(id);
            // A second run of a running clock changes nothing.
            if (round == 0) css_run_clock(id);
            cs_CLOCK_STATUS st{};
            // Running flat out: the GALT climbs 10 ms a cycle.
            if (!omktest::waitUntil(
                    [&] {
                        css_get_clock_status(id, &st);
                        return toNs(st.galt) >= 200 * kMs * (round + 1);
                    },
                    kLimit, milliseconds(1))) {
                return 10 + round;
            }
            if (round == 0) css_pause_clock(id);
            if (round == 1) css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &st.galt, &pause);
            if (round == 2) css_free_lock(id);
            // The call returned (the pause time is days away), and the engine
            // thread has ended when it does.
            if (Records::instance().count(end) != round + 1) return 30 + round;
            cs_CLOCK_STATUS after;
            std::memset(&after, 0x5a, sizeof after);
            cs_CLOCK_STATUS probe = after;
            css_get_clock_status(id, &probe);
            if (round == 2) {
                if (std::memcmp(&probe, &after, sizeof after) != 0) return 40;
            } else if (probe.state != (round == 0 ? cs_CLOCK_PAUSING : cs_CLOCK_READY)) {
                return 41 + round;
            } else if (round == 0) {
                // Nothing moves after the pause.
                cs_CLOCK_STATUS later{};
                std::this_thread::sleep_for(milliseconds(50));
                css_get_clock_status(id, &later);
                if (!same(later.galt, probe.galt)) return 43;
            }
        }
        return 0;
    }));
    EXPECT_EQ(0, server.reap(milliseconds(60000)));
}

// Client script: announce the first step until the clock runs, then step
// to the pause time, each GALT exactly the one asked for; reports the number
// of steps seen, the result of a wait beyond the pause, and two times on the
// monotonic clock: when it ended its hold, and when its wait for step
// watchAt returned. holdAt: the step before which this client holds back
// 200 ms; freezeAt: the step at which it stops answering (the parent kills
// it there).
int steppingClient(const PeerProcess::Channel& c, ClockId id, int steps, int holdAt, int freezeAt = 0,
                   int watchAt = 0)
{
    csc_init_client(id);
    timespec first = ts(0, kMs);
    if (!omktest::waitUntil(
            [&] {
                csc_advance_lt(&first);
                return csc_wait_clock_run(50) == 0;
            },
            kLimit, milliseconds(1))) {
        return 1;
    }
    int32_t good = 0;
    long long heldUntil = 0, watched = 0;
    for (int i = 1; i <= steps; ++i) {
        if (i == holdAt) {
            std::this_thread::sleep_for(milliseconds(200));
            heldUntil = monoNs();
        }
        if (i == freezeAt) {
            c.send('h');
            c.expect('q', milliseconds(120000));
            return 4;
        }
        timespec t = ts(0, i * kMs);
        if (csc_wait_clock_lt(&t) != 0) break;
        if (i == watchAt) watched = monoNs();
        timespec now;
        csc_get_clock_lt(&now);
        if (!same(now, t)) break;
        ++good;
    }
    timespec beyond = ts(0, (steps + 1) * kMs);
    const int32_t last = csc_wait_clock_lt(&beyond);
    const long long times[2] = {heldUntil, watched};
    if (!sendInt(c, good) || !sendInt(c, last) || !writeAll(c.out, times, sizeof times)) return 2;
    return c.expect('q', kLimit) ? 0 : 3;
}

// What a stepping client reported.
struct Stepped {
    int32_t good = -1, last = 0;
    long long heldUntil = 0, watched = 0;
};

bool readStepped(PeerProcess& p, Stepped* s)
{
    long long times[2] = {};
    if (!readInt(p, s->good) || !readInt(p, s->last) || !readAll(p.channel().in, times, sizeof times)) return false;
    s->heldUntil = times[0];
    s->watched = times[1];
    return true;
}

// A server counting the table's rows before the run (clients) and after
// the pause; pause is steps ms.
int steppingServer(const PeerProcess::Channel& c, ClockId id, int clients, int steps)
{
    if (css_create_clock(id) != 0) return 1;
    timespec zero = ts(0), pause = ts(0, steps * kMs);
    css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
    std::vector<cs_CLIENT_STATUS> rows;
    // Every client announces before the clock runs.
    if (!omktest::waitUntil(
            [&] {
                css::ClockServer::ReadAdTime(id, rows);
                return rows.size() == static_cast<size_t>(clients);
            },
            kLimit, milliseconds(5))) {
        return 2;
    }
    css_run_clock(id);
    cs_CLOCK_STATUS st{};
    if (!omktest::waitUntil(
            [&] {
                css_get_clock_status(id, &st);
                return st.state == cs_CLOCK_PAUSING;
            },
            milliseconds(60000), milliseconds(5))) {
        return 3;
    }
    css::ClockServer::ReadAdTime(id, rows);
    if (!same(st.galt, pause) || !sendInt(c, static_cast<int32_t>(rows.size()))) return 4;
    const bool quit = c.expect('q', milliseconds(60000));
    css_free_lock(id);
    return quit ? 0 : 5;
}

TEST(ClockServerNet, FourClientProcessesStepEveryMillisecondAndTheSlowestHoldsTheClockBack)
{
    const ClockId id = kClock + 0x102;
    const int kClients = 4, kSteps = 500, kHold = 250;
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new PeerProcess());
        const int hold = i == 0 ? kHold : 0;
        ASSERT_TRUE(startChild(*clients.back(), [=](const PeerProcess::Channel& c) {
            return steppingClient(c, id, kSteps, hold, 0, kHold);
        }));
    }
    PeerProcess server;
    ASSERT_TRUE(startChild(
        server, [&](const PeerProcess::Channel& c) { return steppingServer(c, id, kClients, kSteps); }));
    int32_t rows = -1;
    EXPECT_TRUE(readInt(server, rows, milliseconds(60000)));
    EXPECT_EQ(kClients, rows);
    std::vector<Stepped> stepped(kClients);
    for (int i = 0; i < kClients; ++i) {
        EXPECT_TRUE(readStepped(*clients[i], &stepped[i])) << i;
        EXPECT_EQ(kSteps, stepped[i].good) << i;
        EXPECT_EQ(-1, stepped[i].last) << i;
        clients[i]->channel().send('q');
    }
    // The others' step came only after the one holding back asked for it.
    ASSERT_GT(stepped[0].heldUntil, 0);
    for (int i = 1; i < kClients; ++i) EXPECT_GT(stepped[i].watched, stepped[0].heldUntil) << i;
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(milliseconds(60000)));
    for (auto& c : clients) EXPECT_EQ(0, c->reap(kLimit));
}

// Each client starts its run when the command reaches it, the server when
// its engine thread starts, within a prompt limit of each other; then each
// client keeps the pace the server set. A reading of a client's time is late
// by as long as a starved machine puts off its engine (it updates every
// 2 ms) or its answer, at most the prompt limit: over four of those of wall
// time a client at that pace stays within that lateness of it, where one at
// half the pace falls behind by twice as much. How small the offsets are is
// a figure of the machine's load: bench/FreeRunningClock_bench prints them as
// ratios of its run.
TEST(ClockServerNet, FreeRunningClientsFollowReadyRunAndPauseAtTheServersPace)
{
    using freeclock::kSpeed;
    freeclock::Session session;
    std::string why;
    ASSERT_TRUE(session.start(kClock + 0x104, 2, &why)) << why;
    const long long promptNs = std::chrono::nanoseconds(omktest::kPromptLimit).count();
    const long long late = static_cast<long long>(kSpeed * static_cast<double>(promptNs));  // in logic time
    const long long spanNs = 4 * promptNs;
    // The first reading once every engine has computed a time of the run.
    freeclock::Reading first;
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            if (!session.read(&first) || first.serverGalt <= freeclock::kStartNs) return false;
            for (long long t : first.clientTime)
                if (t <= freeclock::kStartNs) return false;
            return true;
        },
        omktest::kStallLimit, milliseconds(5)));
    EXPECT_EQ(cs_CLOCK_RUNNING, first.serverState);
    for (size_t i = 0; i < session.clients(); ++i) {
        // The run's command and the reading, each at once.
        EXPECT_LE(std::llabs(first.offset[i]), 2 * late) << "client " << i;
    }
    std::vector<long long> previous = first.clientTime;
    const int kRounds = 5;
    for (int round = 1; round <= kRounds; ++round) {
        // Until the server's engine has moved its time on by a fifth of the span more.
        const long long due =
            first.serverGalt + static_cast<long long>(kSpeed * static_cast<double>(spanNs * round / kRounds));
        freeclock::Reading r;
        ASSERT_TRUE(omktest::waitUntil([&] { return session.status(&r) && r.serverGalt >= due; },
                                       milliseconds(spanNs / kMs) + omktest::kStallLimit, milliseconds(5)));
        ASSERT_TRUE(session.read(&r));
        EXPECT_EQ(cs_CLOCK_RUNNING, r.serverState) << round;
        for (size_t i = 0; i < session.clients(); ++i) {
            EXPECT_GT(r.clientTime[i], previous[i]) << "client " << i << ", round " << round;
            EXPECT_LE(std::llabs(freeclock::offPace(first, r, i)), late)
                << "client " << i << ", round " << round << ": " << freeclock::offPace(first, r, i) / kMs
                << " ms off the pace since the first reading";
        }
        previous = r.clientTime;
    }
    long long paused = -1;
    std::vector<int32_t> waited, states;
    ASSERT_TRUE(session.pause(&paused, &waited, &states));
    EXPECT_EQ(cs_CLOCK_PAUSING, paused);
    for (size_t i = 0; i < session.clients(); ++i) {
        EXPECT_EQ(-1, waited[i]) << "client " << i << ": its wait for a far time did not end at the pause";
        EXPECT_EQ(cs_CLOCK_PAUSING, states[i]) << "client " << i;
    }
    for (int code : session.end()) EXPECT_EQ(0, code);
}

// The profiles with a participant lease of 2 s, in a fresh folder.
std::string shortLeaseHome()
{
    const std::string dir = omktest::makeTempDir("clocklease");
    std::string profiles = shippedProfiles();
    const std::string dp = "<participant_qos name=\"udp_dp\"/>";
    const size_t at = profiles.find(dp);
    if (at == std::string::npos) return "";
    profiles.replace(at, dp.size(),
                     "<participant_qos name=\"udp_dp\"><discovery_config>"
                     "<participant_liveliness_lease_duration><sec>2</sec></participant_liveliness_lease_duration>"
                     "<participant_liveliness_assert_period><sec>0</sec><nanosec>500000000</nanosec>"
                     "</participant_liveliness_assert_period></discovery_config></participant_qos>");
    std::ofstream(dir + "/QNDDS_QOS_PROFILES.xml") << profiles;
    return dir;
}

TEST(ClockServerNet, AKilledClientLeavesTheTableAndTheOthersKeepStepping)
{
    const std::string home = shortLeaseHome();
    ASSERT_FALSE(home.empty());
    const ClockId id = kClock + 0x103;
    const int kClients = 4, kSteps = 300, kFreeze = 100;
    const milliseconds kLease(2000);  // shortLeaseHome's
    std::vector<std::unique_ptr<PeerProcess>> clients;
    auto start = [&](PeerProcess& p, const std::function<int(const PeerProcess::Channel&)>& body) {
        return p.start([&, body](const PeerProcess::Channel& c) {
            ::setenv("QNDDS_HOME", home.c_str(), 1);
            return body(c);
        });
    };
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new PeerProcess());
        const int freeze = i == kClients - 1 ? kFreeze : 0;
        ASSERT_TRUE(start(*clients.back(), [=](const PeerProcess::Channel& c) {
            return steppingClient(c, id, kSteps, 0, freeze, kFreeze);
        }));
    }
    PeerProcess server;
    ASSERT_TRUE(start(server, [&](const PeerProcess::Channel& c) { return steppingServer(c, id, kClients, kSteps); }));
    PeerProcess& lost = *clients.back();
    ASSERT_TRUE(lost.channel().expect('h', milliseconds(60000)));
    lost.kill();
    const long long killed = monoNs();
    EXPECT_EQ(-1, lost.reap(kLimit));
    int32_t rows = -1;
    EXPECT_TRUE(readInt(server, rows, milliseconds(60000)));
    EXPECT_EQ(kClients - 1, rows);
    for (int i = 0; i + 1 < kClients; ++i) {
        Stepped s;
        EXPECT_TRUE(readStepped(*clients[i], &s)) << i;
        EXPECT_EQ(kSteps, s.good) << i;
        EXPECT_EQ(-1, s.last) << i;
        // Its step waited for the killed client's lease, one check of it (a
        // lease again at most) and no longer.
        EXPECT_LE(s.watched - killed, (2 * kLease + omktest::kPromptLimit).count() * kMs) << i;
        clients[i]->channel().send('q');
    }
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(milliseconds(60000)));
    for (int i = 0; i + 1 < kClients; ++i) EXPECT_EQ(0, clients[i]->reap(kLimit));
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

}  // namespace
