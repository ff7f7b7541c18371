// Model programs against the shared library alone, joined in local mode on
// the loopback: a local design on domain 7 with an INT32 output and an input
// on one topic, stepping every 20 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "CppInterfaceSupport.h"
#include "JoinTestSupport.h"
#include "OMKKernel/StatusBroadcastor.h"
#include "ProgramRunSupport.h"

namespace {

struct Counts {
    int commands = -1, steps = -1, received = -1, exitCode = -1;
};

Counts runLocal(const char* exe, bool passive, kerneltest::ProgramRun& run)
{
    kerneltest::TempDir dir("local_mode");
    jointest::TaskElement task;
    task.passive = passive;
    task.timeStep = "20";
    const std::string config = jointest::writeConfig(dir.path, "local", task, jointest::localDesign(7));
    run = kerneltest::runProgram(exe, dir.path, {config});
    Counts c;
    // The library prints its own lines around the program's.
    const size_t at = run.out.rfind("commands ");
    if (at != std::string::npos)
        std::sscanf(run.out.c_str() + at, "commands %d steps %d received %d exit %d", &c.commands, &c.steps,
                    &c.received, &c.exitCode);
    return c;
}

// The sample of each step comes back over the loopback before the next; a
// loaded machine may be late with one or two.
void expectRan(const Counts& c, const kerneltest::ProgramRun& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(c.commands, 2) << run.out;  // INIT and START
    EXPECT_GE(c.steps, 40) << run.out;
    EXPECT_GE(c.received, c.steps - 2) << run.out;
    EXPECT_EQ(c.exitCode, 0) << run.out;
}

}  // namespace

TEST(CInterface, ActiveCProgramStepsInLocalModeAndReadsItsOwnOutput)
{
    kerneltest::ProgramRun run;
    expectRan(runLocal(LOCAL_MODE_C_EXE, false, run), run);
}

TEST(CppInterface, PassiveCxxProgramStepsInLocalModeAndReceivesItsOwnOutput)
{
    kerneltest::ProgramRun run;
    expectRan(runLocal(LOCAL_MODE_CXX_EXE, true, run), run);
}

TEST(CppInterface, ModelWithoutValidUuidJoinsLocallyAndSteps)
{
    struct Case {
        const char* uuid;
        const char* text;
    } cases[] = {{nullptr, ""}, {"not-a-uuid", "not-a-uuid"}};
    for (const Case& c : cases) {
        kerneltest::TempDir dir("cpp_uuid");
        const std::string config =
            jointest::writeConfig(dir.path, "local", jointest::TaskElement(), jointest::localDesign(7));
        const omk::TypeInfo info = {c.uuid, "CppModel", nullptr, nullptr};
        cpptest::Model model(info);
        model.setConfigFile(config.c_str());
        ASSERT_TRUE(model.join(0)) << c.text;
        EXPECT_TRUE(model.localMode());
        EXPECT_TRUE(omktest::waitUntil([&] { return model.steps.load() >= 3; }, std::chrono::seconds(20)))
            << c.text;
        const CModel* runtime = cpptest::runtimeOf(model);
        const OMKUuid zero = {};
        EXPECT_EQ(std::memcmp(runtime->uuid().Data, zero.Data, sizeof zero.Data), 0) << c.text;
        const std::string document =
            StatusBroadcastor(runtime->entity(), runtime->taskInfo(), true).getStatusMessage();
        EXPECT_NE(document.find(std::string("<model uuid=\"") + c.text + "\" name=\"CppModel\""), std::string::npos)
            << document;
        model.exit(0);
        EXPECT_EQ(model.status(), OMK_MODEL_STATUS_EXITED);
    }
}
