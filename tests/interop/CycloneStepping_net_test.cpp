// Models stepped by a task server written on Eclipse Cyclone DDS's public C
// API (cyclone_stepping_server.c): its messaging participant in the task's
// messaging domain, its forced clock in domain 0, every control message
// written to every model. Forty models with the messaging domain moved to 1
// step a thousand times and all answer STOP.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../OMKKernel/TestModelSupport.h"
#include "AubCommonLib/AubTaskControl.h"
#include "CycloneSupport.h"
#include "QNBase/QNTimestamp.h"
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
const int kDataDomain = 100;
const int kSteps = 1000;
const int kStepMs = 10;  // the models' configured time step

void writeMessage(const std::string& path, const aub::AbstractMessage& m)
{
    const base::CByteArray bytes = m.toBuffer();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// The messages the server writes to every model: a design without inputs or
// outputs (its data domain is made all the same), the parameters (which
// issue INIT), START and STOP.
void writeMessages(const std::string& dir)
{
    aub::MsgInitDesign design;
    design.value().domainId = kDataDomain;
    writeMessage(dir + "/design.bin", design);
    aub::MsgInitParam param;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    param.value().startTime = aub::TimeSpec(now.tv_sec, static_cast<unsigned long long>(now.tv_nsec));
    writeMessage(dir + "/param.bin", param);
    aub::MsgTaskCommand start;
    start.value().sequenceNo = 1;
    start.value().command = aub::TASK_COMMAND_START;
    start.value().timestamp = static_cast<long long>(base::CTimestamp::now());
    start.value().timeStep = kStepMs;
    writeMessage(dir + "/start.bin", start);
    aub::MsgTaskCommand stop = start;
    stop.value().sequenceNo = 2;
    stop.value().command = aub::TASK_COMMAND_STOP;
    writeMessage(dir + "/stop.bin", stop);
}

}  // namespace

TEST(CycloneStepping, FortyModelsWithTheMessagingDomainMovedStepAThousandTimesAndAnswerStop)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    telecomtest::Folder dir;
    writeMessages(dir.path);
    const std::string upper = base::to_upper(std::string(kTask));
    const uint64_t clockId =
        static_cast<uint64_t>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
    const std::string ini = "[Log]\nMaxLevel = 3\nToConsole = false\n[Domain]\nID = " +
                            std::to_string(kMessagingDomain) + "\nLocalAddress = 127.0.0.1\n[Address]\nDefault = 127.0.0.1\n";
    omktest::PeerProcess server;
    ASSERT_TRUE(interoptest::startCyclonePeer(
        server, CYCLONE_STEPPING_SERVER_EXE,
        {std::to_string(kMessagingDomain), "TASK_SERVER_" + upper, std::to_string(kModels), std::to_string(kSteps),
         std::to_string(kStepMs), std::to_string(clockId), dir.path}));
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
    // The models wait for an end event that this server does not send.
    for (auto& m : models) ::kill(m->pid(), SIGKILL);
    for (auto& m : models) m->reap(omktest::kStallLimit);
    // Greeted, designed, given parameters and started; the clock's clients,
    // its thousand steps and the answers to STOP.
    const std::string all = std::to_string(kModels);
    for (const std::string& expected : {"J " + all, "D " + all, "P " + all, "G " + all, "R " + all, "Q " + all})
        EXPECT_NE(std::string::npos, out.find(expected + "\n")) << expected << " in\n" << out;
    EXPECT_NE(std::string::npos, out.find("C " + std::to_string(kSteps) + " ")) << out;
    EXPECT_EQ(std::string::npos, out.find("X ")) << out;
    std::printf("%s", out.c_str());
}
