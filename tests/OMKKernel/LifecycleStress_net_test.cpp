// A model through every lifecycle transition while its own threads write,
// send and step. The stand-in task server of the test process, with a forced
// clock paced to the wall clock, sends START, STEP, PAUSE, RESUME, STOP, RESET
// and RELEASE in a seeded random order, a design and parameters again where
// STOP or RELEASE ended the transfer, and now and then has the model exit and
// join again. Meanwhile four threads of the model write its two outputs, send
// custom states and write kernel log records (which the log forwarding sends
// on), and its step writes too; every call must give a code of its contract.
// The model runs in a forked child made before the test process makes any
// DDS entity. A second test joins, exits and joins again three times.
//
// OMK_LIFECYCLE_SEED=<n> repeats the run of that seed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OMKKernel/OMKKernel.h"
#include "StandInSupport.h"
#include "TestSupport.h"

namespace {

using namespace msgtest;
using standin::Session;
using standin::StandIn;
using Channel = omktest::PeerProcess::Channel;
using Steady = std::chrono::steady_clock;

const unsigned kDesignDomain = 12;

std::string iniText(unsigned messaging, unsigned data)
{
    return ini(messaging,
               "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDesignDomain) +
                   "]\nID = " + std::to_string(data) + "\n",
               telecomtest::kLogSection);
}

// A task of its own per run, so that copies running side by side never meet.
std::string taskOf(unsigned seed)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e1f0c0d-%04x-4000-8000-%04x%08x", static_cast<unsigned>(::getpid()) & 0xFFFFu,
                  (seed >> 16) & 0xFFFFu, seed);
    return text;
}

std::string writeModelConfig(const std::string& dir, const std::string& task)
{
    const std::string path = dir + "/ModelConfig.xml";
    telecomtest::writeFile(path, "<model><instance name=\"stressed\"></instance><task uuid=\"" + task +
                                     "\" name=\"lifecycle\" time_step=\"10\" join_wait_time=\"0\" passive=\"1\"/></model>");
    return path;
}

// ---- the model child ----

struct ModelSide {
    OMKHandle model = OMK_INVALID_HANDLE;
    OMKHandle out[2] = {OMK_INVALID_HANDLE, OMK_INVALID_HANDLE};
    std::atomic<bool> stop{false};
    std::atomic<long long> written{0}, refused{0}, states{0}, records{0}, steps{0}, received{0};
    std::atomic<long long> unexpected{0};
    std::atomic<int> firstUnexpected{0};
};
ModelSide* g_side = nullptr;

// A write gives 0, or 12 while the outputs are closed; nothing else.
void classify(int rc)
{
    if (rc == OMK_RETCODE_OK) {
        ++g_side->written;
    } else if (rc == OMK_RETCODE_ILLEGAL_OPERATION) {
        ++g_side->refused;
    } else {
        int none = 0;
        g_side->firstUnexpected.compare_exchange_strong(none, rc);
        ++g_side->unexpected;
    }
}

int onCommand(const OMKCommandData*) { return 0; }

void onStep(const OMKStepPara* step)
{
    ++g_side->steps;
    const int32_t round = static_cast<int32_t>(step->currentRound);
    classify(omkDataWrite(g_side->out[0], &round, sizeof round));
}

void onInput(const OMKMessageHead*, const void*) { ++g_side->received; }

// The four threads of the model program: two writers, states, log records.
// States and records go to the stand-in, whose one reader the answers share:
// a pause of 2 ms between them (some ten in each transition) keeps the
// answers within their wait even under ThreadSanitizer (a flood of them
// would queue every answer behind it). The writers pause 20 µs, far below a
// transition's time, so that copies of the test side by side leave the
// transitions some processor.
const std::chrono::microseconds kReportPace(2000);
const std::chrono::microseconds kWritePace(20);

std::vector<std::thread> startModelThreads(ModelSide& side)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&side, i] {
            for (int32_t v = 0; !side.stop.load(); ++v) {
                classify(omkDataWrite(side.out[i], &v, sizeof v));
                std::this_thread::sleep_for(kWritePace);
            }
        });
    }
    threads.emplace_back([&side] {
        for (long long n = 0; !side.stop.load(); ++n) {
            const std::string value = std::to_string(n);
            omkObjectStateSend(side.model, "load", value.data(), static_cast<uint32_t>(value.size()));
            ++side.states;
            std::this_thread::sleep_for(kReportPace);
        }
    });
    threads.emplace_back([&side] {
        for (long long n = 0; !side.stop.load(); ++n) {
            omkLog(__FILE__, __LINE__, "stress", 5, "record %lld", n);
            ++side.records;
            std::this_thread::sleep_for(kReportPace);
        }
    });
    return threads;
}

// Tokens from the test: 'x' exit and join again (answered 'j' or 'f'), 'n'
// answered 'y' once a step has come after it, else 'n'; 'q' ends.
int modelBody(const Channel& ch, const Place& place, const std::string& config, bool busy)
{
    if (!enter(place)) return 90;
    ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
    ModelSide side;
    g_side = &side;
    const OMKTypeInfo info = {"5e1f0c0d-0000-4000-8000-00000000beef", "StressModel", "lifecycle stress", "1.0"};
    side.model = omkCreateObject(&info, config.c_str(), "1.0", nullptr);
    if (side.model == OMK_INVALID_HANDLE) return 91;
    // The records of the logging thread go to the server, not into the file.
    const OMKLogParam log = {"logs", nullptr, false, true, true, 4, 5, 4, 0};
    omkLogSet(&log);
    omkObjectRegisterCommandCallback(side.model, onCommand);
    omkObjectRegisterStepCallback(side.model, onStep);
    side.out[0] = omkObjectRegisterOutputFunction(side.model, "out1", OMK_UUID_INT32);
    side.out[1] = omkObjectRegisterOutputFunction(side.model, "out2", OMK_UUID_INT32);
    const OMKHandle in = omkObjectRegisterInputFunction(side.model, "in", OMK_UUID_INT32, onInput);
    if (side.out[0] == OMK_INVALID_HANDLE || side.out[1] == OMK_INVALID_HANDLE || in == OMK_INVALID_HANDLE) return 92;
    if (omkObjectJoin(side.model) != OMK_RETCODE_OK) return 93;
    std::vector<std::thread> threads;
    if (busy) threads = startModelThreads(side);
    int failures = 0;
    for (char k; (k = ch.receive(seconds(180))) != 0 && k != 'q';) {
        if (k == 'x') {
            omkObjectExit(side.model, 0);
            const bool exited = omkObjectWait(side.model, 0) == OMK_RETCODE_NOT_ENABLED;
            const bool joined = omkObjectJoin(side.model) == OMK_RETCODE_OK;
            failures += (exited ? 0 : 1) + (joined ? 0 : 1);
            ch.send(exited && joined ? 'j' : 'f');
        } else if (k == 'n') {
            const long long before = side.steps.load();
            const bool stepped = omktest::waitUntil([&] { return side.steps.load() > before; }, seconds(60),
                                                    milliseconds(5));
            ch.send(stepped ? 'y' : 'n');
        }
    }
    side.stop.store(true);
    for (std::thread& t : threads) t.join();
    omkObjectExit(side.model, 0);
    failures += omkObjectWait(side.model, 0) == OMK_RETCODE_NOT_ENABLED ? 0 : 1;
    failures += omkCloseHandle(side.model) == OMK_RETCODE_OK ? 0 : 1;
    std::ofstream("report.txt") << "written " << side.written << "\nrefused " << side.refused << "\nstates "
                                << side.states << "\nrecords " << side.records << "\nsteps " << side.steps
                                << "\nreceived " << side.received << "\nunexpected " << side.unexpected
                                << "\nfirst " << side.firstUnexpected << "\n";
    g_side = nullptr;
    return failures + (side.unexpected.load() != 0 ? 10 : 0);
}

std::map<std::string, long long> readReport(const std::string& dir)
{
    std::map<std::string, long long> values;
    std::istringstream in(telecomtest::readFile(dir + "/report.txt"));
    std::string name;
    long long value = 0;
    while (in >> name >> value) values[name] = value;
    return values;
}

// A model child and the stand-in of the test process, each in its folder.
struct ModelRun {
    telecomtest::Folder dir;
    std::unique_ptr<Place> modelPlace, serverPlace;
    omktest::PeerProcess model;
    StandIn standIn;

    // The child first: it is forked before this process makes a DDS entity.
    bool start(const std::string& task, unsigned messaging, unsigned data, bool busy)
    {
        const std::string text = iniText(messaging, data);
        modelPlace.reset(new Place(dir.path, "model", text));
        serverPlace.reset(new Place(dir.path, "server", text));
        const std::string config = writeModelConfig(modelPlace->dir, task);
        const Place& place = *modelPlace;
        return model.start([&place, config, busy](const Channel& ch) { return modelBody(ch, place, config, busy); }) &&
               standIn.start(*serverPlace, task);
    }
    // The model ends; its exit status is 0 when all its calls gave what they should.
    void finish()
    {
        ASSERT_TRUE(model.channel().send('q'));
        EXPECT_EQ(0, model.reap(seconds(120))) << telecomtest::readFile(modelPlace->dir + "/stderr.txt");
    }
};

// The design of every session: the input and the first output on one
// reliable topic, the second output on a best-effort one.
aub::ModelInitDesign stressDesign()
{
    aub::ModelIO io;
    io.transmissionType = aub::ModelIO::Reliable;
    io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::All;
    aub::ModelInitDesign d;
    d.domainId = kDesignDomain;
    io.interfaceName = "in";
    io.topicName = "loop";
    d.inputs.push_back(io);
    io.interfaceName = "out1";
    d.outputs.push_back(io);
    io.interfaceName = "out2";
    io.topicName = "side";
    io.transmissionType = aub::ModelIO::BestEffort;
    d.outputs.push_back(io);
    return d;
}

// What the model sends besides the answers, counted and dropped all along
// on a thread of its own: the flood must not fill the store the answers are
// looked for in.
class Reports {
public:
    explicit Reports(taskserver::CTaskServerCore& core) : m_core(core), m_thread([this] { run(); }) {}
    ~Reports() { stop(); }
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
        drain();
    }
    size_t states() const { return m_states.load(); }
    size_t records() const { return m_records.load(); }

private:
    void run()
    {
        while (!m_stop.load()) {
            drain();
            std::this_thread::sleep_for(milliseconds(2));  // a pace, not a wait for anything
        }
    }
    void drain()
    {
        m_states += m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, nullptr);
        m_records += m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, nullptr);
        m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, nullptr);
        m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, nullptr);
        m_core.takeAll(aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT, nullptr);
    }

    taskserver::CTaskServerCore& m_core;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_states{0}, m_records{0};
    std::thread m_thread;
};

// The transitions drawn, RELEASE among the commands.
const int kRelease = -1;
struct Pick {
    int command;
    const char* name;
    bool endsTransfer;
};
const Pick kCommands[] = {{aub::TASK_COMMAND_START, "start", false}, {aub::TASK_COMMAND_STEP, "step", false},
                          {aub::TASK_COMMAND_PAUSE, "pause", false}, {aub::TASK_COMMAND_RESUME, "resume", false},
                          {aub::TASK_COMMAND_RESET, "reset", false}, {aub::TASK_COMMAND_STOP, "stop", true},
                          {kRelease, "release", true}};

long long valueOf(const std::map<std::string, long long>& report, const char* name)
{
    auto it = report.find(name);
    return it != report.end() ? it->second : -1;
}

unsigned seedOf()
{
    if (const char* given = std::getenv("OMK_LIFECYCLE_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device()();
}

TEST(LifecycleStress, ModelSurvivesEveryTransitionWhileItsThreadsWriteSendAndStep)
{
    const unsigned seed = seedOf();
    std::printf("seed %u (OMK_LIFECYCLE_SEED=%u repeats this run)\n", seed, seed);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    ModelRun run;
    ASSERT_TRUE(run.start(taskOf(seed), omktest::kDomainLifecycleStress, omktest::kDomainLifecycleStressData, true));
    omktest::PeerProcess& model = run.model;
    StandIn& standIn = run.standIn;
    taskserver::CTaskServerCore& core = *standIn.core;

    const auto began = Steady::now();
    // A bound well inside the test's own time-out, for a starved machine.
    const auto deadline = began + seconds(240);
    std::set<std::string> seen;
    Reports reports(core);
    int64_t sequence = 0;
    int transitions = 0, rejoins = 0;
    std::map<std::string, int> counts;
    std::vector<std::string> trail;
    auto awaitStep = [&] {
        ++counts["steps"];
        const bool stepped = model.channel().send('n') && model.channel().receive(seconds(60)) == 'y';
        EXPECT_TRUE(stepped) << "no step within 60 s";
        return stepped;
    };
    bool ok = true;
    while (ok && (transitions < 200 || rejoins < 3) && Steady::now() < deadline) {
        net::CInstanceHandle client;
        ASSERT_TRUE(standIn.nextClient(seen, static_cast<size_t>(rejoins) + 1, &client))
            << "the model's join " << rejoins + 1 << " did not greet the server";
        Session s(core, client, sequence);
        // Each join steps before its first teardown can come.
        ok = s.design(stressDesign(), 0) && s.param(true) && awaitStep();
        bool transferUp = true;
        transitions += 2;
        // One session: transitions until the model is to exit and join again.
        while (ok && Steady::now() < deadline) {
            const unsigned pick = random() % 100;
            if (pick < 2 && transitions >= 20) break;
            const size_t n = sizeof kCommands / sizeof kCommands[0];
            if (pick >= 92 && transferUp) {
                // Until the model steps: the clock reaches a new stepper a
                // moment after the design, and the next teardown then meets
                // a stepping model.
                trail.push_back("steps");
                ok = awaitStep();
            } else if (pick < 88) {
                const Pick& c = kCommands[pick % n];
                trail.push_back(c.name);
                ok = c.command == kRelease ? s.release() : s.command(static_cast<aub::TaskCommand>(c.command));
                ++counts[c.name];
                if (c.endsTransfer) transferUp = false;
            } else {
                // A new design where the transfer ended; its parameters then give INIT.
                trail.push_back("design");
                ok = s.design(stressDesign(), transferUp ? 1 : 0) && s.param(true);
                ++counts["design"];
                transferUp = true;
                ++transitions;
            }
            ++transitions;
            if (transitions >= 200 && rejoins >= 3) break;
        }
        if (!ok || (transitions >= 200 && rejoins >= 3)) break;
        trail.push_back("rejoin");
        ASSERT_TRUE(model.channel().send('x'));
        ASSERT_EQ('j', model.channel().receive(seconds(60))) << "exit and join " << rejoins + 1;
        ++rejoins;
        ++counts["rejoin"];
    }
    const double took = std::chrono::duration<double>(Steady::now() - began).count();
    std::string last;
    for (size_t i = trail.size() > 12 ? trail.size() - 12 : 0; i < trail.size(); ++i) last += " " + trail[i];
    EXPECT_TRUE(ok) << "the last transitions:" << last;
    EXPECT_GE(transitions, 200);
    EXPECT_GE(rejoins, 3);
    run.finish();
    reports.stop();
    EXPECT_EQ(0u, core.dropped());
    const std::map<std::string, long long> r = readReport(run.modelPlace->dir);
    std::ostringstream summary;
    summary << transitions << " transitions (";
    for (const auto& c : counts) summary << c.first << " " << c.second << ", ";
    summary << "), " << rejoins << " joins again in " << took << " s; model: ";
    for (const auto& v : r) summary << v.first << " " << v.second << ", ";
    summary << "server: states " << reports.states() << ", records " << reports.records();
    std::printf("%s\n", summary.str().c_str());
    RecordProperty("summary", summary.str());
    EXPECT_EQ(0, valueOf(r, "unexpected")) << "first unexpected write code " << valueOf(r, "first");
    EXPECT_GT(valueOf(r, "written"), 0);
    EXPECT_GT(valueOf(r, "refused"), 0);
    EXPECT_GT(valueOf(r, "steps"), 0);
    EXPECT_GT(reports.states(), 0u);
    EXPECT_GT(reports.records(), 0u);
}

TEST(LifecycleStress, JoinExitJoinThreeTimesGreetsTheServerEachTimeAndSteps)
{
    ModelRun run;
    ASSERT_TRUE(run.start(taskOf(0x10e1u), omktest::kDomainLifecycleRejoin, omktest::kDomainLifecycleRejoinData, false));
    omktest::PeerProcess& model = run.model;
    StandIn& standIn = run.standIn;
    taskserver::CTaskServerCore& core = *standIn.core;
    std::set<std::string> seen;
    int64_t sequence = 0;
    for (int join = 1; join <= 3; ++join) {
        net::CInstanceHandle client;
        ASSERT_TRUE(standIn.nextClient(seen, static_cast<size_t>(join), &client)) << "join " << join << " greeted nobody";
        Session s(core, client, sequence);
        ASSERT_TRUE(s.design(stressDesign(), 0) && s.param(true) && s.command(aub::TASK_COMMAND_START)) << "join " << join;
        ASSERT_TRUE(model.channel().send('n'));
        EXPECT_EQ('y', model.channel().receive(seconds(90))) << "no step after join " << join;
        if (join < 3) {
            ASSERT_TRUE(model.channel().send('x'));
            ASSERT_EQ('j', model.channel().receive(seconds(60))) << "exit and join " << join;
        }
    }
    run.finish();
    // One handshake per connection.
    EXPECT_EQ(3u, core.takeAll(aub::MT_HANDSHAKE, 0, nullptr));
    EXPECT_EQ(3u, core.clients().size());
}

}  // namespace
