// A C model in active mode and a C++ model in passive mode, both against the
// shared library alone, driven by the stand-in task server through the
// whole exchange: 100 forced steps of 5 ms, each model reading the other's
// output every step.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "ChildProcessSupport.h"
#include "DiscoveryDomains.h"
#include "KernelLogTestSupport.h"
#include "ProgramRunSupport.h"
#include "TestModelSupport.h"

namespace {

const unsigned kDataDomain = 100;  // the design's raw data transfer domain
const char kTask[] = "5b7e1c00-2d3e-4f50-8a61-7c8d9e0f1a2b";

int number(const std::map<std::string, std::string>& report, const char* key)
{
    auto it = report.find(key);
    return it != report.end() ? std::atoi(it->second.c_str()) : -1;
}

std::string iniText()
{
    return msgtest::ini(omktest::kDomainTaskServerModels,
                        "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDataDomain) +
                            "]\nID = " + std::to_string(omktest::kDomainTaskServerModelsData) + "\n",
                        telecomtest::kLogSection);
}

std::string modelConfig(const std::string& instance, bool passive)
{
    return "<model><instance name=\"" + instance + "\"></instance><task uuid=\"" + kTask +
           "\" name=\"mixed task\" time_step=\"5\" join_wait_time=\"0\" passive=\"" + (passive ? "1" : "0") +
           "\"/></model>";
}

}  // namespace

TEST(CInterface, ActiveCModelAndPassiveCxxModelRunAHundredStepsThroughTheTaskServer)
{
    kerneltest::TempDir dir("task_models");
    const std::string serverDir = msgtest::Place(dir.path, "server", iniText()).dir;
    modelprocess::TestModelProcess cModel(TASK_MODEL_C_EXE, dir / "model_c", iniText(), modelConfig("model_c", false));
    modelprocess::TestModelProcess cxxModel(TASK_MODEL_CXX_EXE, dir / "model_cxx", iniText(),
                                            modelConfig("model_cxx", true));
    const kerneltest::ProgramRun server = kerneltest::runProgram(
        TASKSERVER_EXE, serverDir,
        {std::string("--task=") + kTask, "--models=2", "--steps=100", "--step-ms=5",
         "--domain=" + std::to_string(kDataDomain), "--event=go=now", "--active=model_c"},
        std::chrono::seconds(180), {{"HOME", serverDir}, {"QNDDS_HOME", CLOCK_QOS_HOME}});
    EXPECT_EQ(cModel.reap(std::chrono::seconds(60)), 0) << cModel.errors();
    EXPECT_EQ(cxxModel.reap(std::chrono::seconds(60)), 0) << cxxModel.errors();
    ASSERT_EQ(server.exitCode, 0) << server.out << server.err;
    // The active model's steps come from the clock: its own reports give
    // round 0 once its program took the step.
    for (const char* line : {"taskserver: model model_c (pid ", "): 100 steps, 100 samples received",
                             "taskserver: model model_cxx (pid ", "): 100 steps, 100 samples received",
                             "all answers as expected"})
        EXPECT_NE(server.out.find(line), std::string::npos) << server.out;

    const std::map<std::string, std::string> c = cModel.report();
    EXPECT_EQ(number(c, "init"), 0);  // INIT waited for, then ended by the model
    EXPECT_GE(number(c, "commands"), 2);  // START and STOP, read and ended
    EXPECT_EQ(number(c, "steps"), 100);
    EXPECT_EQ(number(c, "reads"), 100);  // the other's sample of each round
    EXPECT_EQ(number(c, "go"), 1);
    EXPECT_EQ(number(c, "ended"), 1);
    EXPECT_EQ(number(c, "exit"), 0);

    const std::map<std::string, std::string> cxx = cxxModel.report();
    EXPECT_EQ(number(cxx, "init"), 1);
    EXPECT_GE(number(cxx, "commands"), 2);
    EXPECT_EQ(number(cxx, "steps"), 100);
    EXPECT_EQ(number(cxx, "samples"), 100);
    EXPECT_EQ(number(cxx, "go"), 1);
    EXPECT_GE(number(cxx, "matches"), 2);  // its reader and its writer
    EXPECT_EQ(number(cxx, "ended"), 1);
}
