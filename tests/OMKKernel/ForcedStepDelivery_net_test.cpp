// Models of the test model program in a ring, stepped by the stand-in's
// forced clock: each model writes its round to its output at every step, and
// every sample must reach the next model's input before the clock begins the
// next step. Counted, not timed: each model counts its input's samples and
// the rounds missing among them, and the stand-in its input counters.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "DiscoveryDomains.h"
#include "ProgramRunSupport.h"
#include "TestModelSupport.h"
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
};

// Runs the ring to its end and checks every model's count of every round.
void runRing(const Ring& ring)
{
    kerneltest::TempDir dir("forced_step_delivery");
    const std::string text = iniText(ring.domain, ring.dataDomain);
    const std::string serverDir = msgtest::Place(dir.path, "server", text).dir;
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
    for (int i = 0; i < ring.models; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ring_%02d", i);
        models.emplace_back(new modelprocess::TestModelProcess(dir / name, text,
                                                               modelprocess::modelConfig(ring.task, name),
                                                               ring.modelArgs));
    }
    const std::string steps = std::to_string(ring.steps);
    const kerneltest::ProgramRun server = kerneltest::runProgram(
        TASKSERVER_EXE, serverDir,
        {std::string("--task=") + ring.task, "--models=" + std::to_string(ring.models), "--steps=" + steps,
         "--step-ms=10", "--domain=" + std::to_string(kDataDomain),
         "--join-ms=" + std::to_string(omktest::kRunLimit.count() / 4),
         "--reply-ms=" + std::to_string(omktest::kStallLimit.count())},
        omktest::kRunLimit, {{"HOME", serverDir}, {"QNDDS_HOME", CLOCK_QOS_HOME}});
    for (auto& m : models) EXPECT_EQ(0, m->reap(omktest::kStallLimit)) << m->dir() << ": " << m->errors();
    ASSERT_EQ(0, server.exitCode) << server.out << server.err;
    for (auto& m : models) {
        std::map<std::string, std::string> r = m->report();
        EXPECT_EQ(steps + " first 1 last " + steps + " contiguous 1", r["rounds"]) << m->dir();
        EXPECT_EQ(ring.steps, number(r, "samples")) << m->dir();
        EXPECT_EQ(0, number(r, "gaps")) << m->dir();
        EXPECT_EQ(ring.steps, number(r, "lastSample")) << m->dir();
    }
    // The stand-in saw the same, model by model.
    const std::regex line("taskserver: model ring_\\d\\d \\(pid \\d+\\): " + steps + " steps, " + steps +
                          " samples received, \\d+ log records");
    int lines = 0;
    for (std::sregex_iterator it(server.out.begin(), server.out.end(), line), end; it != end; ++it) ++lines;
    EXPECT_EQ(ring.models, lines) << server.out;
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
