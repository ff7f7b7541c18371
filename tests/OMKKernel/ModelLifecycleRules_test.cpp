// The lifecycle rules a model object keeps without a task: registrations
// from several threads at once, local controls only while it runs, no join
// inside a callback, and inputs and outputs that go only with their model.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "OMKKernel/OMKKernel.h"

namespace {

using modeltest::ModelFixture;

class ModelLifecycleRules : public ModelFixture {};

std::atomic<int> g_commands{0};

int countCommand(const OMKCommandData*)
{
    ++g_commands;
    return 0;
}

}  // namespace

// What they register lands whole: every output, once, in the model's
// description and under its handle.
TEST_F(ModelLifecycleRules, RegistrationsFromSeveralThreadsAllLand)
{
    const int kThreads = 4, kEach = 20;
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "out" + std::to_string(t) + "_" + std::to_string(i);
                if (omkObjectRegisterOutputFunction(handle, name.c_str(), OMK_UUID_INT32) != OMK_INVALID_HANDLE) ++made;
                // Every thread also tries the one name they share.
                omkObjectRegisterOutputFunction(handle, "shared", OMK_UUID_INT32);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(made.load(), kThreads * kEach);
    EXPECT_EQ(model->entity().outputs.size(), static_cast<size_t>(kThreads * kEach + 1));
    EXPECT_EQ(model->m_childs.size(), static_cast<size_t>(kThreads * kEach + 1));
}

// As the task server could not send it to a model that does not run.
TEST_F(ModelLifecycleRules, ALocalControlOfAModelThatDoesNotRunDoesNothing)
{
    g_commands = 0;
    omkObjectRegisterCommandCallback(handle, countCommand);
    omkObjectLocalControl(handle, OMK_COMMAND_PAUSE);
    EXPECT_EQ(g_commands.load(), 0);
    CModelTestAccess::setRunning(*model, true);
    omkObjectLocalControl(handle, OMK_COMMAND_PAUSE);
    EXPECT_EQ(g_commands.load(), 1);
    CModelTestAccess::setRunning(*model, false);
    omkObjectLocalControl(handle, OMK_COMMAND_PAUSE);
    EXPECT_EQ(g_commands.load(), 1);
}

// A callback runs only while the model runs or leaves; the exit under way
// waits for it, so no join can begin in it.
TEST_F(ModelLifecycleRules, AJoinInsideACallbackGivesTwelve)
{
    const CCallbackScope inside;
    EXPECT_EQ(omkObjectJoin(handle), OMK_RETCODE_ILLEGAL_OPERATION);
    omkObjectExit(handle, 0);  // idle: nothing
    EXPECT_EQ(omkObjectWait(handle, 0), OMK_RETCODE_NOT_ENABLED);
}

TEST_F(ModelLifecycleRules, InputsOutputsAndTimersGoOnlyWithTheirModel)
{
    const OMKHandle in = omkObjectRegisterInputFunction(handle, "in", OMK_UUID_INT32, nullptr);
    const OMKHandle out = omkObjectRegisterOutputFunction(handle, "out", OMK_UUID_INT32);
    omkObjectRegisterTimerFunction(handle, "tick", nullptr);
    ASSERT_EQ(model->m_childs.size(), 3u);
    for (OMKHandle child : model->m_childs) EXPECT_EQ(omkCloseHandle(child), OMK_RETCODE_ILLEGAL_OPERATION);
    int32_t value = 3;
    EXPECT_EQ(omkDataRead(in, nullptr, &value, sizeof value), OMK_RETCODE_NO_DATA);
    EXPECT_EQ(omkDataWrite(out, &value, sizeof value), OMK_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(model->m_childs.size(), 3u);
    const size_t live = HandleWrapper::liveCount();
    dropModel();
    EXPECT_EQ(HandleWrapper::liveCount(), live - 4);
    EXPECT_EQ(omkDataRead(in, nullptr, &value, sizeof value), OMK_RETCODE_BAD_PARAMETER);
}
