// Models of the test model program in a ring, stepped by the stand-in's
// forced clock: each model writes its round to its output at every step, and
// every sample must reach the next model's input before the clock begins the
// next step. Counted, not timed: each model counts its input's samples and
// the rounds missing among them, and the stand-in its input counters.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "DiscoveryDomains.h"
#include "KernelLogTestSupport.h"
#include "ProgramRunSupport.h"
#include "TestModelSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

const unsigned kDataDomain = 100;  // the design's raw data transfer domain

std::string iniText(unsigned domain, unsigned dataDomain)
{
    return msgtest::ini(domain,
                        "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDataDomain) +
                            "]\nID = " + std::to_string(dataDomain) + "\n",
                        telecomtest::kLogSection);
}

long long number(const std::map<std::string, std::string>& report, const char* key)
{
    auto it = report.find(key);
    return it != report.end() ? std::atoll(it->second.c_str()) : -1;
}

struct Ring {
    unsigned domain, dataDomain;
    const char* task;
    int models;
    long long steps;
    // Extra arguments of every model program.
    std::vector<std::string> modelArgs;
    // The model that stops itself (SIGSTOP) as this round begins (0: none).
    int stopped = -1;
    long long stopAt = 0;
    // The model whose data domain hears nothing until START's function (-1: none).
    int held = -1;
};

// A clock participant lease short enough that the clock goes on without a
// stopped model within a test, while the model's data participant keeps its
// own, longer lease.
std::string shortClockLease() { return modelprocess::clockLeaseProfiles(1000, 4); }

// How often text occurs in the kernel log files of a model's folder.
int logged(const std::string& dir, const std::string& text)
{
    int n = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir + "/logs", ec)) {
        const std::string content = telecomtest::readFile(f.path().string());
        for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + text.size())) ++n;
    }
    return n;
}

struct RingRun {
    kerneltest::TempDir dir{"forced_step_delivery"};
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
    kerneltest::ProgramRun server;
};

// Starts the models and runs the stand-in to its end; meanwhile, when
// given, beside on a thread of its own.
void run(const Ring& ring, RingRun& out, const std::function<void(RingRun&)>& beside = nullptr)
{
    const std::string text = iniText(ring.domain, ring.dataDomain);
    const std::string serverDir = msgtest::Place(out.dir.path, "server", text).dir;
    for (int i = 0; i < ring.models; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ring_%02d", i);
        std::vector<std::string> args = ring.modelArgs;
        // A model leaves a task that runs longer than its own limit: never
        // before the stand-in's run has ended, however slowly a lossy ring steps.
        args.push_back("--run-s=" + std::to_string(omktest::kRunLimit.count() / 1000 + 30));
        if (i == ring.stopped) args.push_back("--stop-at=" + std::to_string(ring.stopAt));
        if (i == ring.held) args.push_back("--hold-data=" + std::to_string(ring.dataDomain));
        if (ring.stopped >= 0) telecomtest::writeFile(out.dir / name + "/QNDDS_QOS_PROFILES.xml", shortClockLease());
        out.models.emplace_back(new modelprocess::TestModelProcess(out.dir / name, text,
                                                                   modelprocess::modelConfig(ring.task, name), args));
    }
    const std::string steps = std::to_string(ring.steps);
    std::thread aside;
    if (beside) aside = std::thread([&] { beside(out); });
    out.server = kerneltest::runProgram(
        TASKSERVER_EXE, serverDir,
        {std::string("--task=") + ring.task, "--models=" + std::to_string(ring.models), "--steps=" + steps,
         "--step-ms=10", "--domain=" + std::to_string(kDataDomain),
         "--join-ms=" + std::to_string(omktest::kRunLimit.count() / 4),
         "--reply-ms=" + std::to_string(omktest::kStallLimit.count())},
        omktest::kRunLimit, {{"HOME", serverDir}, {"QNDDS_HOME", CLOCK_QOS_HOME}});
    if (aside.joinable()) aside.join();
}

// Runs the ring to its end and checks every model's count of every round;
// then, when given, more of the run.
void runRing(const Ring& ring, const std::function<void(RingRun&)>& after = nullptr)
{
    RingRun r;
    run(ring, r);
    const kerneltest::ProgramRun& server = r.server;
    const std::string steps = std::to_string(ring.steps);
    for (auto& m : r.models) EXPECT_EQ(0, m->reap(omktest::kStallLimit)) << m->dir() << ": " << m->errors();
    ASSERT_EQ(0, server.exitCode) << server.out << server.err;
    for (auto& m : r.models) {
        std::map<std::string, std::string> report = m->report();
        EXPECT_EQ(steps + " first 1 last " + steps + " contiguous 1", report["rounds"]) << m->dir();
        EXPECT_EQ(ring.steps, number(report, "samples")) << m->dir();
        EXPECT_EQ(0, number(report, "gaps")) << m->dir();
        EXPECT_EQ(ring.steps, number(report, "lastSample")) << m->dir();
    }
    // The stand-in saw the same, model by model.
    const std::regex line("taskserver: model ring_\\d\\d \\(pid \\d+\\): " + steps + " steps, " + steps +
                          " samples received, \\d+ log records");
    int lines = 0;
    for (std::sregex_iterator it(server.out.begin(), server.out.end(), line), end; it != end; ++it) ++lines;
    EXPECT_EQ(ring.models, lines) << server.out;
    if (after) after(r);
}

}  // namespace

// The models do not wait at START for their peers themselves: the runtime's
// START does, or the first step's samples would go to readers their writers
// do not know yet.
TEST(ForcedStepDelivery, TwentyModelsReceiveEverySampleOfTwoThousandSteps)
{
    runRing({omktest::kDomainForcedStepDelivery, omktest::kDomainForcedStepDeliveryData,
             "2b6f1d40-3c7e-4a18-9f05-6d2e8c1b7a90", 20, 2000, {"--peers=0"}});
}

// A reliable output keeps only its last sample: one lost on the wire and not
// yet repaired when the next step wrote again would be gone for good. Here
// each model loses a share of the datagrams it receives while the clock
// runs, so that many samples need their repair before the next step.
TEST(ForcedStepDelivery, SamplesLostOnTheWireAreRepairedBeforeTheNextStep)
{
    runRing({omktest::kDomainForcedStepRepair, omktest::kDomainForcedStepRepairData,
             "6e0a9c27-51d4-4b83-a7f6-0c3d2e1f4b58", 4, 500, {"--drop=0.01", "--drop-rounds=500"}});
}

// A tenth of every model's received datagrams lost over a thousand steps:
// every step's sample is repaired before the next, and the clock never
// stands still for a model whose answers were lost.
TEST(ForcedStepDelivery, TenModelsLosingATenthOfTheirDatagramsMissNoStep)
{
    runRing({omktest::kDomainForcedStepLossy, omktest::kDomainForcedStepLossyData,
             "0d7c3e91-8a25-4f6b-b1e0-59c2a7d4e836", 10, 1000, {"--drop=0.1", "--drop-rounds=1000"}});
}

// A model stopped mid-run (SIGSTOP) answers nothing: the clock goes on
// without it once its clock lease ran out, and the model that feeds it waits
// for its acknowledgement once, for one deadline, not at every step until
// the stopped reader's own lease ends. Once that wait is logged the stopped
// process is killed, so that the stand-in stops waiting for its answers,
// while its reader stays matched until its lease ends, after the run. Every
// other model steps and receives every round.
TEST(ForcedStepDelivery, AStoppedModelHoldsItsFeederForOneDeadlineOnly)
{
    const int kModels = 10, kStopped = 3;
    const long long kSteps = 400, kStopAt = 50;
    Ring ring{omktest::kDomainForcedStepStopped, omktest::kDomainForcedStepStoppedData,
              "9a41c6e2-07b3-4d5f-8e2a-c3b1f0d65a47", kModels, kSteps, {"--peers=0"}};
    ring.stopped = kStopped;
    ring.stopAt = kStopAt;
    ASSERT_FALSE(shortClockLease().empty());
    const std::string stall = "有接收者在期限内未确认数据，步进不再等待它，直到它再次确认";
    const std::string timedOut = "毫秒内未被全部接收者确认，时钟继续步进";
    RingRun r;
    std::atomic<bool> held{false};
    run(ring, r, [&](RingRun& run) {
        const std::string feeder = run.models[kStopped - 1]->dir();
        held = omktest::waitUntil([&] { return logged(feeder, stall) > 0; }, omktest::kRunLimit);
        ::kill(run.models[kStopped]->pid(), SIGKILL);
    });
    EXPECT_TRUE(held.load()) << "the feeder never logged its wait";
    const std::string steps = std::to_string(kSteps);
    int stalls = 0;
    for (int i = 0; i < kModels; ++i) {
        modelprocess::TestModelProcess& m = *r.models[static_cast<size_t>(i)];
        if (i == kStopped) {
            m.reap(omktest::kStallLimit);
            continue;
        }
        EXPECT_EQ(0, m.reap(omktest::kStallLimit)) << m.dir() << ": " << m.errors();
        std::map<std::string, std::string> report = m.report();
        EXPECT_EQ(steps + " first 1 last " + steps + " contiguous 1", report["rounds"]) << m.dir();
        EXPECT_EQ(0, number(report, "gaps")) << m.dir();
        // The stopped model's successor has its rounds up to the stop only.
        const long long fed = i == kStopped + 1 ? kStopAt - 1 : kSteps;
        EXPECT_EQ(fed, number(report, "samples")) << m.dir();
        EXPECT_EQ(fed, number(report, "lastSample")) << m.dir();
        const int own = logged(m.dir(), stall);
        EXPECT_EQ(i == kStopped - 1 ? 1 : 0, own) << m.dir();
        stalls += own;
        EXPECT_EQ(0, logged(m.dir(), timedOut)) << m.dir();
    }
    EXPECT_EQ(1, stalls);
    // The stand-in misses the stopped model's answers and its successor's
    // later samples, and nothing else.
    char stopped[16], successor[16];
    std::snprintf(stopped, sizeof stopped, "ring_%02d", kStopped);
    std::snprintf(successor, sizeof successor, "ring_%02d", kStopped + 1);
    std::istringstream err(r.server.err);
    for (std::string l; std::getline(err, l);) {
        if (l.find("taskserver:") == std::string::npos) continue;
        EXPECT_TRUE(l.find(stopped) != std::string::npos || l.find(successor) != std::string::npos) << l;
    }
}

// One model's data participant hears nothing until its START function runs,
// after the runtime's START wait for its peers ran out: its output and its
// input match their peers only after that, as a model whose discovery is
// slow would. The first write of each step's output then waits for its
// reader, and every sample of every step arrives all the same.
TEST(ForcedStepDelivery, AReaderMatchedAfterTheStartWaitMissesNoSample)
{
    const int kHeld = 1;
    Ring ring{omktest::kDomainForcedStepLateMatch, omktest::kDomainForcedStepLateMatchData,
              "4c8e2a61-9b3d-4f70-a5e1-2d6c0b9f7e34", 4, 300, {"--peers=0"}};
    ring.held = kHeld;
    runRing(ring, [&](RingRun& r) {
        // The held model's START wait ran out, and no first write's wait did.
        EXPECT_GE(logged(r.models[kHeld]->dir(), "未连接到对端，模型照常启动"), 1) << r.models[kHeld]->dir();
        for (auto& m : r.models) EXPECT_EQ(0, logged(m->dir(), "没有接收者，数据照常发送")) << m->dir();
    });
}

// Seeded random rings: a model count, a run length and a share of received
// datagrams lost drawn from the seed; every model must receive every round.
// OMK_STEP_FUZZ_SEED=<n> replays a seed, OMK_STEP_FUZZ_SECONDS=<s> runs
// random seeds that long (none without it).
namespace {

unsigned long long stepFuzzEnv(const char* name, unsigned long long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

void runSeededRing(unsigned long long seed)
{
    std::mt19937_64 rng(seed);
    const int models = 2 + static_cast<int>(rng() % 9);
    const long long steps = 50 + static_cast<long long>(rng() % 400);
    static const char* const kShares[] = {"0", "0.01", "0.05", "0.1", "0.2"};
    const char* share = kShares[rng() % 5];
    // without START's wait for peers, the first write's own wait must keep every sample
    const bool startWaits = rng() % 2 == 0;
    // a model whose peers match only after START's wait ran out
    const int held = rng() % 4 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(models)) : -1;
    std::printf("forced step fuzz seed %llu: %d models, %lld steps, %s of the datagrams lost, START %s, %s\n", seed,
                models, steps, share, startWaits ? "waits for peers" : "does not wait",
                held >= 0 ? ("model " + std::to_string(held) + " matched late").c_str() : "none matched late");
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (OMK_STEP_FUZZ_SEED=" + std::to_string(seed) + " replays it)");
    Ring ring{omktest::kDomainForcedStepFuzz, omktest::kDomainForcedStepFuzzData,
              "5c8e2a17-9d34-4f60-b7a1-3e0c6d9f2b84", models, steps,
              {std::string("--drop=") + share, "--drop-rounds=" + std::to_string(steps),
               startWaits ? "--peers=1" : "--peers=0"}};
    ring.held = held;
    runRing(ring);
}

}  // namespace

TEST(ForcedStepFuzz, FixedSeed) { runSeededRing(stepFuzzEnv("OMK_STEP_FUZZ_SEED", 1)); }

TEST(ForcedStepFuzzLong, FromTheEnvironment)
{
    const unsigned long long seconds = stepFuzzEnv("OMK_STEP_FUZZ_SECONDS", 0);
    if (seconds == 0) GTEST_SKIP() << "OMK_STEP_FUZZ_SECONDS=<s> runs random seeds that long";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::random_device device;
    int seeds = 0;
    while (std::chrono::steady_clock::now() < end && !::testing::Test::HasFailure()) {
        runSeededRing((static_cast<unsigned long long>(device()) << 32) | device());
        ++seeds;
    }
    std::printf("forced step fuzz total: %d seeds\n", seeds);
}
