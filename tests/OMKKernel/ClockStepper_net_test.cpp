// The clock stepper against a forced clock of a clock-server process: every
// party is a child process (the parent makes no DDS entity). The model
// child steps passively or actively; the server child reports its client
// table; the exit tests end a stepper whose next logic time never comes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "../ClockService/ClockServerTestSupport.h"
#include "KernelLogCapture.h"
#include "ManagerTestSupport.h"
#include "OMKKernel/StepManager.h"
#include "TestTimeouts.h"

namespace {

using namespace clocktest;
using omktest::PeerProcess;
using Channel = omktest::PeerProcess::Channel;
using managertest::Steps;

const long long kMs = 1000000LL;
const ClockId kBase = 0x57e9a000;

// Rounds 1..n with time stamps 0, step, 2 step ... in order: 0, else the
// first round that differs (or n + 1 for a round too many).
int32_t checkRounds(const std::vector<_OMKStepPara>& seen, size_t n, int64_t stepMs)
{
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i >= n) return static_cast<int32_t>(n + 1);
        if (seen[i].currentRound != static_cast<int64_t>(i + 1) ||
            seen[i].timestamp != static_cast<int64_t>(i) * stepMs) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return seen.size() == n ? 0 : -static_cast<int32_t>(seen.size());
}

// CPU time of the whole process over one second, in per mille of one core.
int32_t cpuPerMille()
{
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const long long start = monoNs();
    std::this_thread::sleep_for(milliseconds(1000));
    ::getrusage(RUSAGE_SELF, &after);
    auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    return static_cast<int32_t>((us(after) - us(before)) * 1000000LL / (monoNs() - start));
}

// The model child: a passive step callback, or (active) a thread of its own
// that collects and ends every round, holding now and then and checking
// that the clock has not moved on meanwhile. Commands from the parent:
// 'u' CPU over a second; 'n' wait for the rounds and check them; 's' wait
// until no step comes for the prompt limit; 'd' the GALT messages its client dropped;
// 'x' exit, answered with its duration; 'c' the rounds so far; 'm' marks the
// rounds so far; 'f' the time stamp (ms) + 1 of the first round after the
// mark, 0 while none came.
// A passive model that exits in its step callback at this round (0: never);
// set in the model's child only.
int64_t g_exitAt = 0;

class ExitingSteps : public CStepCallbacker {
public:
    ExitingSteps(CStepManager& m, Steps& s) : m_m(m), m_s(s) {}
    void onStepCallback(const _OMKStepPara* p) override
    {
        m_s.onStepCallback(p);
        if (p->currentRound == g_exitAt) m_m.exit();
    }

private:
    CStepManager& m_m;
    Steps& m_s;
};

int model(const Channel& c, ClockId id, bool active, size_t rounds, int64_t stepMs)
{
    CStepManager m;
    Steps* steps = new Steps;
    std::atomic<int32_t> activeResult{-1};
    std::thread modelThread;
    m.setPassive(!active);
    if (!active && g_exitAt > 0) m.setCallback(new ExitingSteps(m, *steps));
    if (!active && g_exitAt == 0) m.setCallback(steps);
    m.setStepWait(active);
    m.initialize(static_cast<int64_t>(id), stepMs);
    m.join();
    if (active) {
        modelThread = std::thread([&] {
            for (size_t r = 1; r <= rounds; ++r) {
                _OMKStepPara p{};
                if (m.wait(&p, 60000) != OMK_RETCODE_OK) {
                    activeResult = 1000 + static_cast<int32_t>(r);
                    return;
                }
                if (r % 25 == 0) std::this_thread::sleep_for(milliseconds(20));  // a slow round
                timespec galt;
                csc_get_clock_lt(&galt);
                // Held at the start of the round until it ends.
                if (toNs(galt) != p.timestamp * kMs) {
                    activeResult = 2000 + static_cast<int32_t>(r);
                    return;
                }
                steps->onStepCallback(&p);
                m.end(p.currentRound);
            }
            activeResult = 0;
        });
    }
    if (!c.send('j')) return 1;
    int rc = 0;
    size_t mark = 0;
    for (char k; rc == 0 && (k = c.receive(milliseconds(120000))) != 0 && k != 'q';) {
        int32_t v = 0;
        if (k == 'u') v = cpuPerMille();
        if (k == 'c' || k == 'm') {
            const size_t n = steps->seen().size();
            if (k == 'm') mark = n;
            v = static_cast<int32_t>(n);
        }
        if (k == 'f') {
            const std::vector<_OMKStepPara> seen = steps->seen();
            v = seen.size() > mark ? static_cast<int32_t>(seen[mark].timestamp + 1) : 0;
        }
        if (k == 'n') {
            steps->waitWhileStepping(rounds, omktest::kStallLimit);
            // A round too many would come within a few steps.
            steps->settle(milliseconds(300), milliseconds(5000));
            v = checkRounds(steps->seen(), rounds, stepMs);
            if (active && v == 0) v = activeResult.load();
        }
        // Stepping has stopped once no step came for as long as one may be
        // put off on a busy machine.
        if (k == 's') v = static_cast<int32_t>(steps->settle(omktest::kPromptLimit, omktest::kRunLimit / 4));
        if (k == 'w') {
            // The client has its connection: the stepper is past its set-up.
            v = omktest::waitUntil(
                    [&] { return csc_currnet_clock_id() == id && csc::ClockClient::Instance().connection(); },
                    kLimit, milliseconds(1))
                    ? 0
                    : 1;
        }
        if (k == 'd') v = static_cast<int32_t>(std::min<uint64_t>(csc::ClockClient::Instance().droppedMessages(), INT32_MAX));
        if (k == 'x') {
            const long long start = monoNs();
            m.exit();
            v = static_cast<int32_t>((monoNs() - start) / kMs);
        }
        if (!sendInt(c, v)) rc = 2;
    }
    m.release();
    if (modelThread.joinable()) modelThread.join();
    m.exit();
    if (!active) m.setCallback(nullptr);
    if (active || g_exitAt > 0) delete steps;
    return rc;
}

// The clock-server child: creates the clock ('r'); on 'j' reports how long
// the first row of its client table took; 'i' resets a forced clock at speed
// 0 from 0 to the pause time; 'g' runs it; 'q' frees it and ends.
int server(const Channel& c, ClockId id, timespec pause)
{
    if (css_create_clock(id) != 0 || !c.send('r')) return 1;
    std::vector<cs_CLIENT_STATUS> rows;
    for (char k; (k = c.receive(milliseconds(120000))) != 0 && k != 'q';) {
        int32_t v = 0;
        if (k == 'j') {
            const long long start = monoNs();
            const bool seen = omktest::waitUntil(
                [&] {
                    css::ClockServer::ReadAdTime(id, rows);
                    return !rows.empty();
                },
                kLimit, milliseconds(1));
            cs_CLOCK_STATUS st{};
            css_get_clock_status(id, &st);
            v = seen && st.state == cs_CLOCK_INVALID ? static_cast<int32_t>((monoNs() - start) / kMs) : -1;
        }
        timespec zero = ts(0);
        if (k == 'i') css_init_clock(id, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
        if (k == 'g') css_run_clock(id);
        if (!sendInt(c, v)) return 2;
    }
    css_free_lock(id);
    return 0;
}

struct Parties {
    PeerProcess srv, mdl;
    // The answer to one command.
    int32_t ask(PeerProcess& p, char k, milliseconds limit = milliseconds(120000))
    {
        int32_t v = -99;
        if (!p.channel().send(k) || !readInt(p, v, limit)) return -98;
        return v;
    }
    bool start(ClockId id, timespec pause, bool active, size_t rounds, int64_t stepMs, int64_t exitAt = 0)
    {
        return startChild(srv, [=](const Channel& c) { return server(c, id, pause); }) &&
               srv.channel().expect('r', kLimit) && startModel(id, active, rounds, stepMs, exitAt);
    }
    bool startModel(ClockId id, bool active, size_t rounds, int64_t stepMs, int64_t exitAt = 0)
    {
        return startChild(mdl,
                          [=](const Channel& c) {
                              g_exitAt = exitAt;
                              return model(c, id, active, rounds, stepMs);
                          }) &&
               mdl.channel().expect('j', kLimit);
    }
    // Both started, the model announced, the clock reset and run.
    bool run(ClockId id, timespec pause, bool active, size_t rounds, int64_t exitAt = 0)
    {
        return start(id, pause, active, rounds, 5, exitAt) && ask(srv, 'j') >= 0 && ask(srv, 'i') == 0 && ask(srv, 'g') == 0;
    }
    void finish()
    {
        if (mdl.running()) {
            mdl.channel().send('q');
            EXPECT_EQ(0, mdl.reap(kLimit));
        }
        if (srv.running()) {
            srv.channel().send('q');
            EXPECT_EQ(0, srv.reap(kLimit));
        }
    }
};

// A waiting model's CPU share, per mille: its DDS threads' and its idle
// loop's wake-ups cost a few per cent at most (a sanitizer, a tracer or a
// busy machine make each dearer); a stepper that polled without pause would
// take all the core it gets, which on a machine busy enough to give it less
// than this lets the check pass: a busy machine gives a poller less, never a
// waiting one more.
const int32_t kIdleCpuPerMille = 300;

TEST(ClockStepper, PassiveCallbackSeesEveryRoundOfAForcedClockOnce)
{
    Parties p;
    ASSERT_TRUE(p.start(kBase + 1, ts(1), false, 200, 5));
    // Announced before the clock is even reset (how soon is the discovery's
    // time between two new processes: a figure of the machine's load).
    const int32_t rowMs = p.ask(p.srv, 'j');
    EXPECT_GE(rowMs, 0);
    const int32_t invalidCpu = p.ask(p.mdl, 'u');
    EXPECT_EQ(0, p.ask(p.srv, 'i'));
    const int32_t readyCpu = p.ask(p.mdl, 'u');
    std::printf("first row after %d ms; CPU while waiting: %d per mille (INVALID), %d (READY)\n", rowMs, invalidCpu,
                readyCpu);
    EXPECT_LT(invalidCpu, kIdleCpuPerMille);
    EXPECT_LT(readyCpu, kIdleCpuPerMille);
    EXPECT_EQ(0, p.ask(p.srv, 'g'));
    EXPECT_EQ(0, p.ask(p.mdl, 'n'));
    p.finish();
}

TEST(ClockStepper, ActiveModelWithStepWaitHoldsTheClockAtEachRound)
{
    Parties p;
    ASSERT_TRUE(p.run(kBase + 2, ts(1), true, 200));
    EXPECT_EQ(0, p.ask(p.mdl, 'n'));
    p.finish();
}

TEST(ClockStepper, ExitWhileThePausedClockHoldsTheNextLogicTime)
{
    Parties p;
    ASSERT_TRUE(p.run(kBase + 3, ts(0, 50 * kMs), false, 10));
    // Rounds at 0 … 45 ms; the clock pauses at 50 ms. The exit comes at once
    // (the stepper's waits look at its flag every 100 ms): it does not wait
    // for a logic time that never comes.
    EXPECT_EQ(0, p.ask(p.mdl, 'n'));
    EXPECT_LT(p.ask(p.mdl, 'x'), omktest::kPromptLimit.count());
    p.finish();
}

TEST(ClockStepper, ExitAfterTheClockServerWasKilled)
{
    Parties p;
    ASSERT_TRUE(p.run(kBase + 4, ts(100000), false, 0));
    // Stepping, then the server is gone while the next logic time is awaited.
    p.srv.kill();
    EXPECT_EQ(-1, p.srv.reap(kLimit));
    EXPECT_GT(p.ask(p.mdl, 's'), 0);
    EXPECT_LT(p.ask(p.mdl, 'x'), omktest::kPromptLimit.count());
    p.finish();
}

// The clock's server dies while the model waits for its next logic time,
// and a new task's clock of the same id runs from 0; the first the model
// hears of it is a running clock at 0 (its reset was missed). A clock that
// starts again at an earlier time is a new one: the model steps at its 0 at
// once, instead of waiting until it passes the old clock's time.
TEST(ClockStepper, ClockBegunAgainAtAnEarlierTimeIsFollowedAtOnce)
{
    const ClockId id = kBase + 8;
    Parties p;
    ASSERT_TRUE(p.run(id, ts(100000), false, 0));
    ASSERT_TRUE(omktest::waitUntil([&] { return p.ask(p.mdl, 'c') >= 50; }, kLimit, milliseconds(10)));
    p.srv.kill();
    EXPECT_EQ(-1, p.srv.reap(kLimit));
    // Whatever was under way has been stepped: the model waits now.
    EXPECT_GE(p.ask(p.mdl, 's'), 50);
    EXPECT_GE(p.ask(p.mdl, 'm'), 50);
    StandInServer fresh;
    ASSERT_TRUE(fresh.start(id));
    const cs::ClockTime zero = galt(cs_CLOCK_RUNNING, ts(0), id);
    // Written until it is heard (what comes before the match is lost).
    EXPECT_TRUE(fresh.writeUntil('G', &zero, sizeof zero, [&] { return p.ask(p.mdl, 'f') != 0; }));
    EXPECT_EQ(1, p.ask(p.mdl, 'f')) << "the first round after the restart is not at the new clock's 0";
    EXPECT_EQ(0, fresh.quit());
    p.finish();
}

TEST(ClockStepper, ExitFromTheStepCallbackEndsTheRounds)
{
    Parties p;
    ASSERT_TRUE(p.run(kBase + 6, ts(100000), false, 7, 7));
    // Rounds 1 to 7 and no more; the stepper is gone at the next exit.
    EXPECT_EQ(0, p.ask(p.mdl, 'n'));
    EXPECT_LT(p.ask(p.mdl, 'x'), omktest::kPromptLimit.count());
    p.finish();
}

TEST(ClockStepper, ExitWithoutAnyClockServer)
{
    Parties p;
    ASSERT_TRUE(p.startModel(kBase + 5, false, 0, 5));
    EXPECT_EQ(0, p.ask(p.mdl, 'w'));
    EXPECT_LT(p.ask(p.mdl, 'x'), omktest::kPromptLimit.count());
    p.finish();
}

// Another writer on the clock's GALT topic sends absurd times, states and
// types while the model steps: each is dropped and counted before any
// arithmetic (the sanitizer build would stop at an overflow), and the
// rounds of the real clock still come one by one with their time stamps.
TEST(ClockStepper, AbsurdGALTMessagesAreDroppedWhileTheModelSteps)
{
    const ClockId id = kBase + 7;
    Parties p;
    ASSERT_TRUE(p.start(id, ts(1), false, 200, 5));
    StandInServer rogue;
    ASSERT_TRUE(rogue.start(id));
    std::vector<cs::ClockTime> absurd;
    const timespec times[] = {{INT64_MAX, 0}, {1, 1000000000}, {-1, 0}, {1, -1}, {INT64_MIN, 999999999}};
    for (const timespec& t : times) absurd.push_back(galt(cs_CLOCK_RUNNING, t, id));
    cs::ClockTime state = galt(cs_CLOCK_RUNNING, ts(1), id);
    state.state = static_cast<cs_CLOCK_STATE>(9);
    absurd.push_back(state);
    cs::ClockTime type = galt(cs_CLOCK_RUNNING, ts(1), id);
    type.type = static_cast<cs_CLOCK_TYPE>(-3);
    absurd.push_back(type);
    // Written until the model dropped one: the rogue writer has matched.
    ASSERT_TRUE(omktest::waitUntil([&] { return rogue.writeGALT(absurd[0]) && p.ask(p.mdl, 'd') > 0; }, kLimit,
                                   milliseconds(20)));
    ASSERT_GE(p.ask(p.srv, 'j'), 0);
    ASSERT_EQ(0, p.ask(p.srv, 'i'));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (size_t i = 0; !stop.load(); ++i) {
            if (!rogue.writeGALT(absurd[i % absurd.size()])) return;
            ++written;
        }
    });
    EXPECT_EQ(0, p.ask(p.srv, 'g'));
    EXPECT_EQ(0, p.ask(p.mdl, 'n'));
    stop.store(true);
    writer.join();
    EXPECT_GT(written.load(), static_cast<int>(absurd.size()));
    EXPECT_GT(p.ask(p.mdl, 'd'), static_cast<int32_t>(absurd.size()));
    EXPECT_EQ(0, rogue.quit());
    p.finish();
}

// A model whose clock client cannot make its DDS entities (no profile file
// anywhere) says so in an ERROR record instead of waiting silently for ever.
TEST(ClockStepper, ClientWithoutItsEntitiesIsReported)
{
    PeerProcess p;
    ASSERT_TRUE(p.start([](const Channel& c) {
        char dir[] = "/tmp/omk_stepper_noprofile_XXXXXX";
        if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) return 1;
        ::setenv("QNDDS_HOME", dir, 1);
        kerneltest::LogCapture capture;
        int found = 0;
        {
            CStepManager m;
            m.setPassive(true);
            m.initialize(static_cast<int64_t>(kBase + 6), 5);
            m.join();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (found == 0 && std::chrono::steady_clock::now() < deadline) {
                for (const auto& r : capture.take()) {
                    if (r.severity == omklog::ERRR && r.text.find("时钟服务客户端未能创建DDS参与者或发布者") == 0) found = 1;
                }
                if (found == 0) std::this_thread::sleep_for(milliseconds(10));
            }
            m.exit();
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return c.send(found ? 'e' : 'n') ? 0 : 2;
    }));
    EXPECT_TRUE(p.channel().expect('e', kLimit));
    EXPECT_EQ(0, p.reap(kLimit));
}

}  // namespace
