// A task server killed and started again before its lease ran out: the new
// server's endpoints match the models while the old one is still their
// server, and once the old one's lease ends the models take the new one,
// greet it and answer it, within 5 s of its start.
#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "TestModelSupport.h"
#include "TestTimeouts.h"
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

const unsigned kDataDomain = 100;  // the design's raw data transfer domain

// The stand-in program in place's folder, its output in files there.
bool startProgram(omktest::PeerProcess& program, const Place& place, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {TASKSERVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return program.start([&](const Channel&) {
        if (!enter(place)) return 120;
        ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TASKSERVER_EXE, argv.data());
        return 121;
    });
}

// Until the traced program's output shows every one of n processes report a
// round above 0, within limit.
bool awaitSteppingReports(const Place& place, size_t n, milliseconds limit)
{
    const std::regex report(R"(taskserver: <- pid (\d+) 302/1 \(run-round report\) number \d+, round ([1-9]\d*))");
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        const std::string out = telecomtest::readFile(place.dir + "/stdout.txt");
        std::set<std::string> stepping;
        for (std::sregex_iterator it(out.begin(), out.end(), report), last; it != last; ++it)
            stepping.insert((*it)[1]);
        if (stepping.size() >= n) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
}

}  // namespace

// The stand-in killed while ten models step on its clock, and started again
// for a run of its own: once the old one's lease has ended the models greet
// the new one, take its design although the old task's transfer still ran,
// and follow its clock, which starts again at 0, from its very first step.
TEST(ServerRestart, TenModelsTakeTheRestartedServersDesignAndStepOnItsClockFromItsFirstStep)
{
    const char task[] = "4d2c1b0a-9e8f-4a7b-8c6d-5e4f3a2b1c0d";
    const size_t models = 10;
    const long long steps = 300;
    telecomtest::Folder dir;
    const std::string text =
        ini(omktest::kDomainServerRestartTask,
            "LivelinessLeaseDuration = 3\nLivelinessAssertPeriod = 1\n[Address]\nDefault = 127.0.0.1\n"
            "[RawDataTransfer:" + std::to_string(kDataDomain) + "]\nID = " +
                std::to_string(omktest::kDomainServerRestartTaskData) + "\n",
            telecomtest::kLogSection);
    const Place first(dir.path, "server1", text), second(dir.path, "server2", text);
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> processes;
    for (size_t i = 0; i < models; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "restart_%02zu", i);
        processes.emplace_back(new modelprocess::TestModelProcess(dir.path + "/" + name, text,
                                                                  modelprocess::modelConfig(task, name)));
    }
    const std::string common = std::string("--task=") + task;
    const std::string modelCount = "--models=" + std::to_string(models);
    const std::string domain = "--domain=" + std::to_string(kDataDomain);
    omktest::PeerProcess oldServer, newServer;
    // A run far longer than the test: it is killed while the models step.
    ASSERT_TRUE(startProgram(oldServer, first,
                             {common, modelCount, "--steps=100000000", "--step-ms=10", domain, "--trace",
                              "--join-ms=" + std::to_string(omktest::kRunLimit.count() / 4)}));
    ASSERT_TRUE(awaitSteppingReports(first, models, omktest::kRunLimit / 4))
        << telecomtest::readFile(first.dir + "/stdout.txt") << processes[0]->errors();
    oldServer.kill(SIGKILL);
    oldServer.reap(omktest::kStallLimit);
    const Clock::time_point killed = Clock::now();

    ASSERT_TRUE(startProgram(newServer, second,
                             {common, modelCount, "--steps=" + std::to_string(steps), "--step-ms=10", domain,
                              "--trace", "--join-ms=" + std::to_string(omktest::kStallLimit.count()),
                              "--reply-ms=5000"}));
    // Once joined, its own run: design, clock, status, STOP, release, end.
    const int code = newServer.reap(omktest::kRunLimit / 2);
    const std::string out = telecomtest::readFile(second.dir + "/stdout.txt");
    ASSERT_EQ(0, code) << out << telecomtest::readFile(second.dir + "/stderr.txt");
    for (auto& m : processes) EXPECT_EQ(0, m->reap(omktest::kStallLimit)) << m->dir() << ": " << m->errors();
    // Every model stepped the new clock from its time 0, every step of it,
    // and got every sample of its neighbour's steps.
    const std::string all = std::to_string(steps);
    for (auto& m : processes) {
        std::map<std::string, std::string> r = m->report();
        EXPECT_EQ(all, r["runSteps"]) << m->dir();
        EXPECT_EQ("0", r["runFirstStamp"]) << m->dir();
        EXPECT_EQ("0", r["gaps"]) << m->dir();
        EXPECT_EQ(all, r["lastSample"]) << m->dir();
    }
    const std::regex line("taskserver: model restart_\\d\\d \\(pid \\d+\\): " + all + " steps, " + all +
                          " samples received, ");
    size_t lines = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) ++lines;
    EXPECT_EQ(models, lines) << out;
    // The old task's transfer was released for the new design, by every model.
    for (auto& m : processes) {
        const std::string log = telecomtest::readFile(m->dir() + "/logs/omk_test_model.log");
        EXPECT_NE(std::string::npos, log.find("设计传输服务的任务服务器已断开，释放原任务")) << m->dir();
    }
    std::printf("the restarted server's run ended %.1f s after the kill\n",
                std::chrono::duration<double>(Clock::now() - killed).count());
}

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
