// Two C models on the shared library step on the stand-in task server's
// forced clock, each one's output feeding the other's input, and end their
// processes mid-task without omkObjectExit or omkCloseHandle: one returns
// from main, the other calls exit from its step callback. The library's
// threads (DDS receive and send threads, the clock client's, the telecom
// loops, a user timer of omkCreateTimer, the log) still run while the
// static objects go: none may touch one that is gone. Meanwhile this
// process makes and deletes participants in the clock's, the messaging and
// the data domain one after another, so that the models' receive threads
// take in new participants (and read the builtin records) right up to their
// exit, as they did with models coming and going. The sanitizer builds
// turn an exit status of 0 into another for any report, so a clean end is
// 0 with nothing from a sanitizer on standard error. Several rounds, since
// the exit races the threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../QNTelecom/MessageChild.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "TestModelSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;

// A task of its own per round: a killed server's endpoints outlive it until their lease ends.
std::string task(int round) { return "3e5d7c9b-1a2f-4e6d-8b0a-c4e2f6a8b0d" + std::to_string(round); }
const unsigned kDataDomain = 100;  // the design's raw data transfer domain
const int kRounds = 4;

std::string iniText()
{
    return ini(omktest::kDomainExitMidTask,
               "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(kDataDomain) +
                   "]\nID = " + std::to_string(omktest::kDomainExitMidTaskData) + "\n",
               telecomtest::kVerboseLogSection);
}

std::string modelConfig(const std::string& instance, int round)
{
    return "<model><instance name=\"" + instance + "\"></instance><task uuid=\"" + task(round) +
           "\" name=\"exit mid task\" time_step=\"2\" join_wait_time=\"0\" passive=\"1\"/></model>";
}

// The stand-in program in place's folder, for far more steps than the models take.
bool startServer(omktest::PeerProcess& server, const Place& place, int round)
{
    return server.start([&](const omktest::PeerProcess::Channel&) {
        if (!enter(place)) return 120;
        ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
        const std::string taskArg = "--task=" + task(round);
        const std::string domain = "--domain=" + std::to_string(kDataDomain);
        const char* argv[] = {TASKSERVER_EXE, taskArg.c_str(), "--models=2", "--steps=1000000", "--step-ms=2",
                              domain.c_str(), "--quiet", nullptr};
        ::execv(TASKSERVER_EXE, const_cast<char* const*>(argv));
        return 121;
    });
}

// Participants made and deleted in the domains the models use until stopped.
class Churn {
public:
    Churn()
        : m_thread([this] {
              DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
              const unsigned domains[] = {0, omktest::kDomainExitMidTask, omktest::kDomainExitMidTaskData};
              while (!m_stop.load()) {
                  for (unsigned d : domains) {
                      DDS::DomainParticipant* p = f->create_participant(d, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
                      if (p == nullptr) continue;
                      ++m_made;
                      f->delete_participant(p);
                  }
              }
          })
    {
    }
    ~Churn()
    {
        m_stop.store(true);
        m_thread.join();
    }
    int made() const { return m_made.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_made{0};
    std::thread m_thread;
};

bool sanitizerSpoke(const std::string& err)
{
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

}  // namespace

TEST(ExitMidTask, ModelsThatReturnFromMainOrExitInACallbackWhileTheLibraryRunsEndClean)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    ASSERT_NE(nullptr, omktest::StartQuietFactory("exitmidtask"));
    telecomtest::Folder dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string base = dir.path + "/round_" + std::to_string(round);
        const Place serverPlace(base, "server", iniText());
        omktest::PeerProcess server;
        ASSERT_TRUE(startServer(server, serverPlace, round));
        modelprocess::TestModelProcess returning(EXIT_MID_TASK_EXE, base + "/model_a", iniText(),
                                                 modelConfig("model_a", round), {"return"});
        modelprocess::TestModelProcess exiting(EXIT_MID_TASK_EXE, base + "/model_b", iniText(),
                                               modelConfig("model_b", round), {"exit"});
        int a = -1, b = -1, made = 0;
        {
            // Started once every child is forked.
            const Churn churn;
            a = returning.reap(omktest::kRunLimit);
            b = exiting.reap(omktest::kRunLimit);
            made = churn.made();
        }
        server.kill();
        EXPECT_GT(made, 0) << "no participant made beside the models";
        const std::string aErr = returning.errors();
        const std::string bErr = exiting.errors();
        EXPECT_EQ(0, a) << aErr;
        EXPECT_EQ(0, b) << bErr;
        EXPECT_FALSE(sanitizerSpoke(aErr)) << aErr;
        EXPECT_FALSE(sanitizerSpoke(bErr)) << bErr;
        if (HasFailure()) break;
    }
}
