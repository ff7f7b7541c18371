// The C interface's edge cases of a joined model, from the C11 program: one
// model joined to a task server that is not there, one in local mode.
#include <gtest/gtest.h>

#include <string>

#include "JoinTestSupport.h"
#include "ProgramRunSupport.h"

TEST(CInterface, CProgramRunsTheCasesOfAJoinedModel)
{
    kerneltest::TempDir remote("c_interface_remote");
    kerneltest::TempDir local("c_interface_local");
    jointest::TaskElement task;
    task.passive = false;
    const std::string remoteConfig = jointest::writeConfig(remote.path, "remote", task);
    const std::string localConfig = jointest::writeConfig(local.path, "local", task, jointest::localDesign(7));
    // The joined model's clock client takes its participant QoS from the shipped profiles.
    const kerneltest::ProgramRun run =
        kerneltest::runProgram(C_INTERFACE_C_EXE, remote.path, {"joined", remoteConfig, localConfig},
                               std::chrono::seconds(60), {{"QNDDS_HOME", CLOCK_QOS_HOME}});
    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("failures: 0"), std::string::npos) << run.out;
}
