// What a model says when its task server does not answer its join: the
// test model program joins a task no server serves (its wait given, or none,
// or under a ServerName of its own), says on its standard error and in its
// log what it waits for and why it may not come, goes on waiting, and says
// so once a server of that name answers after all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../QNTelecom/MessageChild.h"
#include "OMKKernel/JoinNotice.h"
#include "StandInSupport.h"
#include "TestModelSupport.h"
#include "PeerProcess.h"
#include "TestTimeouts.h"

namespace {

using msgtest::Place;

const unsigned kDomain = omktest::kDomainJoinNotice;

std::string iniText(const std::string& address = "")
{
    return msgtest::ini(kDomain, "[Address]\nDefault = 127.0.0.1\n" + address, telecomtest::kLogSection);
}

std::string config(const std::string& task, const std::string& instance, const std::string& waitMs)
{
    return "<model><instance name=\"" + instance + "\"></instance><task uuid=\"" + task +
           "\" name=\"notice task\" time_step=\"10\" join_wait_time=\"" + waitMs + "\" passive=\"1\"/></model>";
}

// Until the model's standard error holds text, within the limit.
bool saidWithin(const modelprocess::TestModelProcess& m, const std::string& text, std::chrono::milliseconds limit)
{
    return omktest::waitUntil([&] { return m.errors().find(text) != std::string::npos; }, limit,
                              std::chrono::milliseconds(20));
}

std::string logOf(const modelprocess::TestModelProcess& m)
{
    return telecomtest::readFile(m.dir() + "/logs/omk_test_model.log");
}

}  // namespace

// A wait of 800 ms that passes unanswered is told at once, on standard
// error and in the log; the model still runs, and a server of its task that
// starts later is answered, which it tells too. With a ServerName the
// notice names the full server name.
TEST(JoinNotice, AnUnansweredJoinWaitIsToldAndTheLateAnswerToo)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    struct Case {
        const char* task;
        std::string address;
        std::string server;  // its full name
        std::string serverName;
    };
    const Case cases[] = {
        {"5e0b7a10-3c2d-4e1f-8a9b-0c1d2e3f4a01", "", "TASK_SERVER_5E0B7A10-3C2D-4E1F-8A9B-0C1D2E3F4A01", "not set"},
        {"5e0b7a10-3c2d-4e1f-8a9b-0c1d2e3f4a02", "ServerName = lab\n", "lab_TASK_SERVER_5E0B7A10-3C2D-4E1F-8A9B-0C1D2E3F4A02",
         "lab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        telecomtest::Folder dir;
        modelprocess::TestModelProcess model(dir.path + "/waiter", iniText(c.address), config(c.task, "waiter", "800"));
        const std::string english = "model waiter: no answer from its task server within ";
        ASSERT_TRUE(saidWithin(model, english, omktest::kStallLimit)) << model.errors();
        const std::string err = model.errors();
        EXPECT_NE(std::string::npos, err.find("模型waiter加入任务notice task后")) << err;
        EXPECT_NE(std::string::npos, err.find("It waits for " + c.server + " (task " + base::to_upper(c.task) +
                                              ", ServerName " + c.serverName + ", messaging domain " +
                                              std::to_string(kDomain) + ")"))
            << err;
        // Told after the wait: "within N ms" with N at least the wait.
        const size_t at = err.find(english) + english.size();
        EXPECT_GE(std::atoll(err.c_str() + at), 800) << err;
        EXPECT_NE(std::string::npos, logOf(model).find("[WARN]")) << logOf(model);
        EXPECT_NE(std::string::npos, logOf(model).find(english)) << logOf(model);
        // The join went on: the model runs and waits.
        EXPECT_TRUE(omktest::waitUntil(
            [&] { return telecomtest::readFile(model.dir() + "/stdout.txt").find("join 0") != std::string::npos; },
            omktest::kStallLimit));

        // A server of its task answers it at last, in a process of its own
        // (each reads its INI file once).
        const Place serverPlace(dir.path, "server", iniText(c.address));
        omktest::PeerProcess server;
        const std::string task = c.task;
        ASSERT_TRUE(server.start([&serverPlace, task](const omktest::PeerProcess::Channel& ch) {
            if (!msgtest::enter(serverPlace)) return 90;
            standin::StandIn standIn;
            if (!standIn.start(serverPlace, task)) return 91;
            const bool greeted = standIn.core->waitClients(1, omktest::kStallLimit.count());
            ch.expect('x', omktest::kStallLimit);
            return greeted ? 0 : 92;
        }));
        EXPECT_TRUE(saidWithin(model, "model waiter: its task server " + c.server + " answered, ", omktest::kStallLimit))
            << model.errors();
        server.channel().send('x');
        EXPECT_EQ(0, server.reap(omktest::kStallLimit)) << telecomtest::readFile(serverPlace.dir + "/stderr.txt");
    }
}

// With no wait (join_wait_time 0) the join returns at once; the notice
// comes once the model has had no answer for the notice's time.
TEST(JoinNotice, AJoinThatDoesNotWaitIsToldAfterTheNoticeTime)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    telecomtest::Folder dir;
    const std::string task = "5e0b7a10-3c2d-4e1f-8a9b-0c1d2e3f4a03";
    modelprocess::TestModelProcess model(dir.path + "/waiter", iniText(), config(task, "waiter", "0"));
    ASSERT_TRUE(omktest::waitUntil(
        [&] { return telecomtest::readFile(model.dir() + "/stdout.txt").find("join 0") != std::string::npos; },
        omktest::kStallLimit));
    const auto joined = std::chrono::steady_clock::now();
    const std::string english = "model waiter: no answer from its task server within ";
    ASSERT_TRUE(saidWithin(model, english, std::chrono::milliseconds(CJoinNotice::kUnwaitedNoticeMs) + omktest::kStallLimit))
        << model.errors();
    EXPECT_GE(std::chrono::steady_clock::now() - joined, std::chrono::milliseconds(CJoinNotice::kUnwaitedNoticeMs) -
                                                             omktest::kPromptLimit);
    const std::string err = model.errors();
    const size_t at = err.find(english) + english.size();
    EXPECT_GE(std::atoll(err.c_str() + at), CJoinNotice::kUnwaitedNoticeMs) << err;
    EXPECT_NE(std::string::npos, err.find("TASK_SERVER_" + base::to_upper(task))) << err;
}
