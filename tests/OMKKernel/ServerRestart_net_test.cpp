// A task server killed and started again before its lease ran out: the new
// server's endpoints match the models while the old one is still their
// server, and once the old one's lease ends the models take the new one,
// greet it and answer it, within 5 s of its start.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "TestModelSupport.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;

const char kTask[] = "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const size_t kModels = 2;

std::string iniText()
{
    // A short lease, so that the old server is lost soon after the new one came.
    return ini(omktest::kDomainServerRestart,
               "LivelinessLeaseDuration = 3\nLivelinessAssertPeriod = 1\n[Address]\nDefault = 127.0.0.1\n");
}

// A server: 'J' once both models greeted it within joinMs of its start
// (then, with answer, each answers a task query: 'A'), 'T' when they did not.
int serverBody(const Place& place, const Channel& ch, int64_t joinMs, bool answer)
{
    const Clock::time_point began = Clock::now();
    if (!enter(place)) return 90;
    taskserver::CTaskServerCore core(base::to_upper(std::string(kTask)), taskserver::Settings());
    if (!core.start()) return 91;
    const int64_t rest = joinMs - std::chrono::duration_cast<milliseconds>(Clock::now() - began).count();
    if (!core.waitClients(kModels, rest)) {
        ch.send('T');
        return 1;
    }
    ch.send('J');
    if (!answer) return ch.expect('Q', seconds(120)) ? 0 : 2;
    int answered = 0;
    for (const taskserver::ClientInfo& c : core.clients()) {
        aub::TaskInfo info;
        info.uuid = kTask;
        core.sendTaskQuery(c.subGuid, info);
        answered += core.waitFor(c.subGuid, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, 20000, nullptr) ? 1 : 0;
    }
    ch.send(answered == static_cast<int>(kModels) ? 'A' : 'N');
    for (const taskserver::ClientInfo& c : core.clients()) {
        aub::EventContext end;
        end.sequenceNo = 1;
        end.name = "task_end";
        core.sendEvent(c.subGuid, end);
    }
    return ch.expect('Q', seconds(120)) ? 0 : 3;
}

}  // namespace

TEST(ServerRestart, ModelsGreetAServerRestartedWithinTheLeaseWithinFiveSeconds)
{
    telecomtest::Folder dir;
    const std::string text = iniText();
    const Place first(dir.path, "server1", text), second(dir.path, "server2", text);
    omktest::PeerProcess oldServer, newServer;
    ASSERT_TRUE(oldServer.start([&](const Channel& ch) { return serverBody(first, ch, 60000, false); }));
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
    for (size_t i = 0; i < kModels; ++i) {
        models.emplace_back(new modelprocess::TestModelProcess(
            dir.path + "/model" + std::to_string(i), text,
            modelprocess::modelConfig(kTask, "restarted_" + std::to_string(i))));
    }
    ASSERT_TRUE(oldServer.channel().expect('J', seconds(60))) << models[0]->errors();

    oldServer.kill(SIGKILL);
    oldServer.reap(seconds(30));
    const Clock::time_point restarted = Clock::now();
    ASSERT_TRUE(newServer.start([&](const Channel& ch) { return serverBody(second, ch, 5000, true); }));
    EXPECT_TRUE(newServer.channel().expect('J', seconds(30))) << "the models did not greet it within 5 s";
    const double took = std::chrono::duration<double>(Clock::now() - restarted).count();
    EXPECT_TRUE(newServer.channel().expect('A', seconds(60))) << "the models did not answer it";
    for (auto& m : models) EXPECT_EQ(0, m->reap(seconds(60))) << m->errors();
    newServer.channel().send('Q');
    EXPECT_EQ(0, newServer.reap(seconds(30)));
    // The new server was taken as a spare, not found again after the loss.
    for (size_t i = 0; i < kModels; ++i) {
        const std::string log = telecomtest::readFile(dir.path + "/model" + std::to_string(i) + "/logs/omk_test_model.log");
        EXPECT_NE(std::string::npos, log.find("采用新的服务器发布者")) << "model " << i;
    }
    std::printf("greeted the restarted server %.1f s after its start\n", took);
}
