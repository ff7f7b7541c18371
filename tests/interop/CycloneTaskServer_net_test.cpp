// Model processes greet a task server written on Eclipse Cyclone DDS's public
// C API, whose request reader is a standard reliable, volatile one: it never
// gets a sample written before it matched the writer. Fifty models start one
// after another (a few at a time alive); each one's handshake must arrive,
// exactly once, and the model must answer the server's event that follows.
// Ten models run a whole task under it, on its own forced clock, and each
// gets every sample of every step.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../OMKKernel/TestModelSupport.h"
#include "../QNTelecom/MessageChild.h"
#include "CycloneSupport.h"
#include "DiscoveryDomains.h"
#include "QNBase/QNUtility.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Without the dashes of a UUID: the outside stack allows none in topic names.
const char kTask[] = "0c1d2e3f4a5b4c6d8e7fa0b1c2d3e4f5";
const int kModels = 50;
const size_t kAlive = 8;  // models running at once
const milliseconds kStagger(250);

std::string modelConfig(int i)
{
    return "<model><instance name=\"greeter_" + std::to_string(i) + "\"></instance><task uuid=\"" + kTask +
           "\" name=\"handshake task\" time_step=\"10\" join_wait_time=\"0\" passive=\"1\"/></model>";
}

// Its next line that begins with one of kinds; false when the server ended first.
bool nextOf(interoptest::Lines& lines, const std::string& kinds, std::string* line, std::vector<std::string>* others,
            milliseconds limit)
{
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        const auto rest = std::chrono::duration_cast<milliseconds>(end - Clock::now());
        if (rest.count() <= 0 || !lines.next(line, rest)) return false;
        if (!line->empty() && kinds.find((*line)[0]) != std::string::npos) return true;
        if (!line->empty() && (*line)[0] == 'X') others->push_back(*line);
    }
}

}  // namespace

TEST(CycloneTaskServer, FiftyModelsGreetAStandardServerExactlyOnceEach)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    const Clock::time_point began = Clock::now();
    telecomtest::Folder dir;
    const std::string serverName = "TASK_SERVER_" + base::to_upper(std::string(kTask));
    const std::string ini = msgtest::ini(omktest::kDomainInteropTaskServer, "[Address]\nDefault = 127.0.0.1\n",
                                         telecomtest::kLogSection);
    omktest::PeerProcess server;
    ASSERT_TRUE(interoptest::startCyclonePeer(
        server, CYCLONE_TASK_SERVER_EXE,
        {std::to_string(omktest::kDomainInteropTaskServer), serverName, std::to_string(kModels)}));
    interoptest::Lines lines(server.channel().in);
    std::string line;
    ASSERT_TRUE(lines.next(&line, seconds(60)) && line == "S") << line;

    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> models;
    std::vector<pid_t> pids;  // a reaped model's is gone from it
    std::map<pid_t, modelprocess::TestModelProcess*> byPid;
    std::map<long, int> handshakes;
    std::set<long> answered;
    std::vector<std::string> failures;
    std::string end;
    size_t reaped = 0;
    Clock::time_point nextStart = Clock::now();
    const Clock::time_point deadline = Clock::now() + seconds(150);
    while (end.empty() && Clock::now() < deadline) {
        if (models.size() < static_cast<size_t>(kModels) && models.size() - reaped < kAlive &&
            Clock::now() >= nextStart) {
            const int i = static_cast<int>(models.size());
            models.emplace_back(new modelprocess::TestModelProcess(
                HANDSHAKE_MODEL_EXE, dir.path + "/model_" + std::to_string(i), ini, modelConfig(i)));
            pids.push_back(models.back()->pid());
            byPid[pids.back()] = models.back().get();
            nextStart = Clock::now() + kStagger;
        }
        if (!lines.next(&line, milliseconds(20))) continue;
        std::istringstream in(line);
        std::string kind;
        long pid = 0;
        in >> kind >> pid;
        if (kind == "H") {
            ++handshakes[pid];
        } else if (kind == "A") {
            answered.insert(pid);
            auto it = byPid.find(static_cast<pid_t>(pid));
            if (it != byPid.end()) {
                EXPECT_EQ(0, it->second->reap(seconds(60))) << "model " << pid << ": " << it->second->errors();
                ++reaped;
            }
        } else if (kind == "E") {
            end = line;
        } else {
            failures.push_back(line);
        }
    }
    // After the last answer the server waits a second for late duplicates.
    const seconds endWait(answered.size() == static_cast<size_t>(kModels) ? 30 : 1);
    while (end.empty() && lines.next(&line, endWait)) {
        if (line[0] == 'E') end = line;
    }
    EXPECT_FALSE(end.empty()) << "the server did not end";
    EXPECT_EQ(0, server.reap(end.empty() ? seconds(1) : seconds(30))) << end;
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ("E 50 50 50", end);
    ASSERT_EQ(static_cast<size_t>(kModels), models.size());
    int missing = 0, repeated = 0;
    for (size_t i = 0; i < pids.size(); ++i) {
        const auto h = handshakes.find(pids[i]);
        if (h == handshakes.end()) {
            ++missing;
        } else if (h->second != 1) {
            ++repeated;
        }
        EXPECT_EQ(1u, answered.count(pids[i])) << "model " << i << " never answered: " << models[i]->errors();
    }
    EXPECT_EQ(0, missing) << "models whose handshake never arrived";
    EXPECT_EQ(0, repeated) << "models whose handshake arrived more than once";
    for (auto& m : models) m->reap(seconds(1));
    std::printf("50 models greeted the server in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - began).count());
}

// One design for every model (the outside server writes to all of them at
// once): each model's output and input on one reliable topic, so that every
// input takes the samples of all ten outputs, its own included. The server
// runs its own forced clock, each GALT the smallest advance time the models
// announced; a step's samples must all have arrived before the next begins.
TEST(CycloneTaskServer, TenModelsGetEverySampleOfTwoThousandStepsOfItsForcedClock)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    const char task[] = "5e6f708192a34b5c8d9eafb0c1d2e3f4";
    const int models = 10;
    const long long steps = 2000;
    const unsigned dataDomain = 100;
    telecomtest::Folder dir;
    const std::string upper = base::to_upper(std::string(task));
    const uint64_t clockId = static_cast<uint64_t>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
    const std::string ini = msgtest::ini(omktest::kDomainInteropTaskRun,
                                         "[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:" + std::to_string(dataDomain) +
                                             "]\nID = " + std::to_string(omktest::kDomainInteropTaskRunData) + "\n",
                                         telecomtest::kLogSection);
    omktest::PeerProcess server;
    ASSERT_TRUE(interoptest::startCyclonePeer(
        server, CYCLONE_TASK_SERVER_EXE,
        {std::to_string(omktest::kDomainInteropTaskRun), "TASK_SERVER_" + upper, std::to_string(models),
         std::to_string(clockId), std::to_string(steps), "10", std::to_string(dataDomain), "all"}));
    interoptest::Lines lines(server.channel().in);
    std::string line;
    ASSERT_TRUE(lines.next(&line, seconds(60)) && line == "S") << line;
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> processes;
    for (int i = 0; i < models; ++i) {
        const std::string name = "stepper_" + std::to_string(i);
        processes.emplace_back(new modelprocess::TestModelProcess(
            TEST_MODEL_EXE, dir.path + "/" + name, ini,
            "<model><instance name=\"" + name + "\"></instance><task uuid=\"" + task +
                "\" name=\"forced task\" time_step=\"10\" join_wait_time=\"0\" passive=\"1\"/></model>",
            {"--peers=" + std::to_string(models)}));
    }
    std::vector<std::string> failures;
    std::string run, end;
    const milliseconds limit = std::chrono::duration_cast<milliseconds>(omktest::kRunLimit) / 2;
    if (nextOf(lines, "CE", &line, &failures, limit) && line[0] == 'C') {
        run = line;
        nextOf(lines, "E", &end, &failures, limit);
    } else {
        end = line;
    }
    EXPECT_EQ(0, server.reap(end.empty() ? seconds(1) : seconds(30))) << end;
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ("E " + std::to_string(models) + " 0", end);
    EXPECT_EQ(0u, run.find("C " + std::to_string(steps) + " ")) << run;
    const std::string all = std::to_string(steps);
    for (auto& m : processes) {
        EXPECT_EQ(0, m->reap(omktest::kStallLimit)) << m->dir() << ": " << m->errors();
        std::map<std::string, std::string> r = m->report();
        EXPECT_EQ(all + " first 1 last " + all + " contiguous 1", r["rounds"]) << m->dir();
        EXPECT_EQ(std::to_string(steps * models), r["samples"]) << m->dir();
        // Every round from every model: none missing, none twice.
        EXPECT_EQ(std::to_string(models) + " " + std::to_string(models), r["perRound"]) << m->dir();
    }
    std::printf("%s\n", run.c_str());
}
