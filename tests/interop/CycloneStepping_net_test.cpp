// Models stepped by the task server written on Eclipse Cyclone DDS's public
// C API (cyclone_task_server.c): its messaging participant in the task's
// messaging domain, its forced clock in domain 0, every control message
// written to every model. Forty models with the messaging domain moved to 1
// step a thousand times, answer STOP and end with the task.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../OMKKernel/TestModelSupport.h"
#include "CycloneSupport.h"
#include "QNBase/QNUtility.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Without the dashes of a UUID: the outside stack allows none in topic names.
const char kTask[] = "3a4b5c6d7e8f40a1b2c3d4e5f6071829";
const int kModels = 40;
const int kMessagingDomain = 1;
const int kDataDomain = 100;  // made by the design, which has no inputs or outputs
const int kSteps = 1000;
const int kStepMs = 10;  // the models' configured time step

}  // namespace

TEST(CycloneStepping, FortyModelsWithTheMessagingDomainMovedStepAThousandTimesAndAnswerStop)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    telecomtest::Folder dir;
    const std::string upper = base::to_upper(std::string(kTask));
    const uint64_t clockId =
        static_cast<uint64_t>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
    const std::string ini = "[Log]\nMaxLevel = 3\nToConsole = false\n[Domain]\nID = " +
                            std::to_string(kMessagingDomain) + "\nLocalAddress = 127.0.0.1\n[Address]\nDefault = 127.0.0.1\n";
    omktest::PeerProcess server;
    ASSERT_TRUE(interoptest::startCyclonePeer(
        server, CYCLONE_TASK_SERVER_EXE,
        {std::to_string(kMessagingDomain), "TASK_SERVER_" + upper, std::to_string(kModels), std::to_string(clockId),
         std::to_string(kSteps), std::to_string(kStepMs), std::to_string(kDataDomain)}));
    interoptest::Lines lines(server.channel().in);
    std::string line;
    ASSERT_TRUE(lines.next(&line, omktest::kStallLimit) && line == "S") << line;
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
    for (int i = 0; i < kModels; ++i) {
        const std::string name = "stepper_" + std::to_string(i);
        models.emplace_back(
            new modelprocess::TestModelProcess(dir.path + "/" + name, ini, modelprocess::modelConfig(kTask, name)));
    }
    std::string out;
    const Clock::time_point end = Clock::now() + omktest::kRunLimit;
    while (line[0] != 'E' && lines.next(&line, std::chrono::duration_cast<milliseconds>(end - Clock::now())))
        out += line + "\n";
    EXPECT_EQ(0, server.reap(omktest::kStallLimit)) << out;
    // Each ends once "task_end" came.
    for (auto& m : models) EXPECT_EQ(0, m->reap(omktest::kStallLimit)) << m->dir() << ": " << m->errors();
    // Greeted, designed, given parameters and started; the clock's clients,
    // its thousand steps and the answers to STOP and to "task_end".
    const std::string all = std::to_string(kModels);
    for (const std::string& expected :
         {"J " + all, "D " + all, "P " + all, "G " + all, "R " + all, "Q " + all, "F " + all, "E " + all + " 0"})
        EXPECT_NE(std::string::npos, out.find(expected + "\n")) << expected << " in\n" << out;
    EXPECT_NE(std::string::npos, out.find("C " + std::to_string(kSteps) + " ")) << out;
    EXPECT_EQ(std::string::npos, out.find("X ")) << out;
    std::printf("%s", out.c_str());
}
