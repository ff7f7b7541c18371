// The clock server in its own process, with an observer process reading
// every GALT message it publishes and client processes stepping with the
// csc_* functions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ClockServerTestSupport.h"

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
    // One step to 50 ms, then the same GALT about every 10 ms (on average:
    // a loaded machine may deliver two at once).
    EXPECT_GE(held.back().arrivalNs - held[1].arrivalNs, 4 * 5 * kMs);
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

TEST(ClockServerNet, PauseResetAndFreeOfAClockRunningWithoutPauseReturnWithinACycle)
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
            const long long before = monoNs();
            if (round == 0) css_pause_clock(id);
            if (round == 1) css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &st.galt, &pause);
            if (round == 2) css_free_lock(id);
            // Generous for a loaded machine; a cycle is far shorter.
            if (monoNs() - before > 2000 * kMs) return 20 + round;
            // The engine thread has ended when the call returns.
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
// to the pause time, each GALT exactly the one asked for; reports the
// number of steps seen and the longest wait in ms. holdAt: the step before
// which this client holds back 200 ms.
int steppingClient(const PeerProcess::Channel& c, ClockId id, int steps, int holdAt, int freezeAt = 0)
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
    long long longest = 0;
    for (int i = 1; i <= steps; ++i) {
        if (i == holdAt) std::this_thread::sleep_for(milliseconds(200));
        if (i == freezeAt) {
            // Stops answering; the parent kills it here.
            c.send('h');
            c.expect('q', milliseconds(120000));
            return 4;
        }
        timespec t = ts(0, i * kMs);
        const long long before = monoNs();
        if (csc_wait_clock_lt(&t) != 0) break;
        longest = std::max(longest, monoNs() - before);
        timespec now;
        csc_get_clock_lt(&now);
        if (!same(now, t)) break;
        ++good;
    }
    timespec beyond = ts(0, (steps + 1) * kMs);
    const int32_t last = csc_wait_clock_lt(&beyond);
    if (!sendInt(c, good) || !sendInt(c, static_cast<int32_t>(longest / kMs)) || !sendInt(c, last)) return 2;
    return c.expect('q', kLimit) ? 0 : 3;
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
    const int kClients = 4, kSteps = 500;
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new PeerProcess());
        const int hold = i == 0 ? 250 : 0;
        ASSERT_TRUE(startChild(*clients.back(),
                               [=](const PeerProcess::Channel& c) { return steppingClient(c, id, kSteps, hold); }));
    }
    PeerProcess server;
    ASSERT_TRUE(startChild(
        server, [&](const PeerProcess::Channel& c) { return steppingServer(c, id, kClients, kSteps); }));
    int32_t rows = -1;
    EXPECT_TRUE(readInt(server, rows, milliseconds(60000)));
    EXPECT_EQ(kClients, rows);
    for (int i = 0; i < kClients; ++i) {
        int32_t good = -1, longest = -1, last = 0;
        EXPECT_TRUE(readInt(*clients[i], good) && readInt(*clients[i], longest) && readInt(*clients[i], last)) << i;
        EXPECT_EQ(kSteps, good) << i;
        EXPECT_EQ(-1, last) << i;
        // The others wait for the one holding back.
        if (i != 0) {
            EXPECT_GE(longest, 180) << i;
        }
        clients[i]->channel().send('q');
    }
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(milliseconds(60000)));
    for (auto& c : clients) EXPECT_EQ(0, c->reap(kLimit));
}

// Free-running client: answers the parent's questions. 's' its state, 't'
// its logic time and the wall time it read it at, 'w' starts a waiter for a
// far time, 'j' its result (within the limit), 'q' ends.
int freeClient(const PeerProcess::Channel& c, ClockId id)
{
    csc_init_client(id);
    // A model that wants to run far ahead: the clock's pace decides.
    timespec far = ts(100000);
    csc_advance_lt(&far);
    std::thread waiter;
    std::atomic<int> waited{1};
    int rc = 0;
    for (char k; (k = c.receive(milliseconds(60000))) != 0 && k != 'q';) {
        if (k == 's') {
            if (!sendInt(c, csc_get_clock_state())) rc = 1;
        } else if (k == 't') {
            // The engine publishes the time it computed on its last round
            // (every 2 ms, much later on a starved machine): of the readings
            // over several of its rounds, the freshest, the one furthest
            // ahead of the wall time it was read at (the clock's speed is 2).
            long long v[2] = {0, 0};
            long long lead = 0, last = -1;
            const long long until = monoNs() + 200 * kMs;
            for (int rounds = 0; rounds < 10 && (last < 0 || monoNs() < until);) {
                timespec lt, wall;
                csc_get_clock_lt(&lt);
                cs_get_real_time(&wall);
                const long long l = toNs(lt), w = toNs(wall);
                if (l != last) ++rounds;
                if (last < 0 || l - 2 * w > lead) {
                    lead = l - 2 * w;
                    v[0] = l;
                    v[1] = w;
                }
                last = l;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!writeAll(c.out, v, sizeof v)) rc = 2;
        } else if (k == 'w') {
            waiter = std::thread([&] {
                timespec t = far;
                waited = csc_wait_clock_lt(&t);
            });
        } else if (k == 'j') {
            const bool done = omktest::waitUntil([&] { return waited != 1; }, kLimit, milliseconds(2));
            if (!sendInt(c, done ? waited.load() : 1)) rc = 3;
        }
    }
    if (waiter.joinable()) waiter.join();
    return rc;
}

TEST(ClockServerNet, FreeRunningClientsFollowReadyRunAndPauseAtTheServersPace)
{
    const ClockId id = kClock + 0x104;
    const int kClients = 2;
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new PeerProcess());
        ASSERT_TRUE(startChild(*clients.back(), [=](const PeerProcess::Channel& c) { return freeClient(c, id); }));
    }
    // Server: 'i' resets (again), 'r' runs, 'p' pauses, 't' sends GALT and wall, 'q' ends.
    PeerProcess server;
    ASSERT_TRUE(startChild(server, [&](const PeerProcess::Channel& c) {
        if (css_create_clock(id) != 0) return 1;
        for (char k; (k = c.receive(milliseconds(60000))) != 0 && k != 'q';) {
            timespec start = ts(5), pause = ts(100000);
            if (k == 'i') css_init_clock(id, cs_CLOCK_FREE_TYPE, 2.0, &start, &pause);
            if (k == 'r') css_run_clock(id);
            if (k == 'p') css_pause_clock(id);
            cs_CLOCK_STATUS st{};
            css_get_clock_status(id, &st);
            const long long v[3] = {toNs(st.galt), toNs(st.wall), st.state};
            if (!writeAll(c.out, v, sizeof v)) return 2;
        }
        css_free_lock(id);
        return 0;
    }));
    long long status[3] = {};
    auto ask = [&](char k) { return server.channel().send(k) && readAll(server.channel().in, status, sizeof status); };
    auto stateOf = [&](PeerProcess& p) {
        int32_t st = -1;
        return p.channel().send('s') && readInt(p, st) ? st : -1;
    };
    // Commands before the match are lost: reset until every client is READY.
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            if (!ask('i')) return false;
            for (auto& c : clients) {
                if (stateOf(*c) != cs_CLOCK_READY) return false;
            }
            return true;
        },
        kLimit, milliseconds(50)));
    ASSERT_TRUE(ask('r'));
    for (auto& c : clients) {
        ASSERT_TRUE(omktest::waitUntil([&] { return stateOf(*c) == cs_CLOCK_RUNNING; }, kLimit, milliseconds(5)));
        c->channel().send('w');
    }
    // Each client starts its run when the command reaches it, the server when
    // its engine thread starts: that skew stays as it was (within a loaded
    // machine's bound), and the pace is the server's. A client's engine
    // updates its time every 2 ms, which a starved machine can put off by
    // tens of milliseconds; a client at the wrong pace drifts 50 ms a round.
    std::vector<long long> skew(clients.size());
    for (int round = 0; round < 5; ++round) {
        // Until the server's engine has moved its copy on by 100 ms more.
        ASSERT_TRUE(omktest::waitUntil([&] { return ask('t') && status[0] >= (5000 + 100 * (round + 1)) * kMs; },
                                       kLimit, milliseconds(5)));
        EXPECT_EQ(cs_CLOCK_RUNNING, status[2]);
        for (size_t i = 0; i < clients.size(); ++i) {
            long long v[2] = {};
            ASSERT_TRUE(clients[i]->channel().send('t') && readAll(clients[i]->channel().in, v, sizeof v));
            // The server's logic time carried to the moment the client read its own.
            const long long serverAt = status[0] + (v[1] - status[1]) * 2;
            if (round == 0) {
                skew[i] = v[0] - serverAt;
                EXPECT_NEAR(0.0, static_cast<double>(skew[i]), 200.0 * kMs);
            }
            EXPECT_NEAR(static_cast<double>(serverAt + skew[i]), static_cast<double>(v[0]), 80.0 * kMs) << round;
            EXPECT_GT(v[0], 5 * 1000 * kMs);
        }
    }
    ASSERT_TRUE(ask('p'));
    EXPECT_EQ(cs_CLOCK_PAUSING, status[2]);
    for (auto& c : clients) {
        int32_t r = 1;
        EXPECT_TRUE(c->channel().send('j') && readInt(*c, r));
        EXPECT_EQ(-1, r);
        EXPECT_EQ(cs_CLOCK_PAUSING, stateOf(*c));
        c->channel().send('q');
    }
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(kLimit));
    for (auto& c : clients) EXPECT_EQ(0, c->reap(kLimit));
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
            return steppingClient(c, id, kSteps, 0, freeze);
        }));
    }
    PeerProcess server;
    ASSERT_TRUE(start(server, [&](const PeerProcess::Channel& c) { return steppingServer(c, id, kClients, kSteps); }));
    PeerProcess& lost = *clients.back();
    ASSERT_TRUE(lost.channel().expect('h', milliseconds(60000)));
    lost.kill();
    EXPECT_EQ(-1, lost.reap(kLimit));
    int32_t rows = -1;
    EXPECT_TRUE(readInt(server, rows, milliseconds(60000)));
    EXPECT_EQ(kClients - 1, rows);
    for (int i = 0; i + 1 < kClients; ++i) {
        int32_t good = -1, longest = -1, last = 0;
        EXPECT_TRUE(readInt(*clients[i], good) && readInt(*clients[i], longest) && readInt(*clients[i], last)) << i;
        EXPECT_EQ(kSteps, good) << i;
        EXPECT_EQ(-1, last) << i;
        // The lease (2 s) and its check, with room for a loaded machine.
        EXPECT_LE(longest, 8000) << i;
        clients[i]->channel().send('q');
    }
    server.channel().send('q');
    EXPECT_EQ(0, server.reap(milliseconds(60000)));
    for (int i = 0; i + 1 < kClients; ++i) EXPECT_EQ(0, clients[i]->reap(kLimit));
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

}  // namespace
