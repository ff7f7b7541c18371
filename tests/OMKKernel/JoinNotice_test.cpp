// What a model says when its task server does not answer its join, or takes
// it out of the task before any design: the texts, and when each is said as
// the link's notifications come in, from the join's thread, the notice's
// own and the telecom threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KernelLogCapture.h"
#include "OMKKernel/JoinNotice.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using kerneltest::Captured;

// The last number is the wait in milliseconds, the one field that withWait replaces. The instance
// name "radar" is what makes the English lines start with "model radar:", which the prefix checks
// below look for.
const JoinFacts kFacts{"radar", "0A1B2C3D-0000-4000-8000-000000000001", "harbour", 17, 2500};
const std::string kServer = "TASK_SERVER_0A1B2C3D-0000-4000-8000-000000000001";

// Works on a copy, so kFacts stays as it is and the cases differ by the wait alone: 500 for a join
// that waits, 0 and -1 for one that does not.
JoinFacts withWait(int64_t waitMs)
{
    JoinFacts f = kFacts;
    f.waitMs = waitMs;
    return f;
}

// The two records of a text, one a line.
std::vector<Captured> recordsOf(omklog::Severity severity, const std::string& text)
{
    // The first newline parts the Chinese line from the English one. A text without a newline
    // would give the whole text twice, because npos + 1 wraps to 0.
    const size_t nl = text.find('\n');
    return {{severity, "Framework", text.substr(0, nl)}, {severity, "Framework", text.substr(nl + 1)}};
}

// Compares the leading characters only, since the notices carry a measured time that differs from
// run to run. A text shorter than start compares unequal and gives false.
bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

// The texts are compared whole, so a change of wording must be made here too. The ServerName shown
// is what stands before "_TASK_SERVER_" in the server's name: "lab_TASK_SERVER_..." gives "lab",
// and a name without such a start gives "not set".
TEST(JoinNotice, TextsNameTheTaskTheServerAndTheMessagingDomain)
{
    const JoinFacts facts{"radar", "0A1B2C3D-0000-4000-8000-000000000001", "harbour", 17, 2500};
    const std::string plain = "TASK_SERVER_0A1B2C3D-0000-4000-8000-000000000001";
    const struct {
        std::string server;
        std::string serverName;  // as the English line gives it
        std::string chinese;     // as the Chinese line gives it
    } cases[] = {
        {plain, "not set", "未设置"},
        {"lab_" + plain, "lab", "lab"},
    };
    for (const auto& c : cases) {
        const std::string text = joinUnansweredText(facts, c.server, 2500);
        EXPECT_EQ("模型radar加入任务harbour后2500毫秒内未得到任务服务器的应答，继续等待：等待的服务器" + c.server +
                      "（任务ID 0A1B2C3D-0000-4000-8000-000000000001，config.ini的[Address] ServerName " + c.chinese +
                      "，消息域 17）。可能的原因：任务服务器未运行；任务服务器的任务ID、ServerName或消息域与本模型的不同；"
                      "两者之间的网络不通。\n"
                      "model radar: no answer from its task server within 2500 ms of the join; still waiting. It waits "
                      "for " + c.server + " (task 0A1B2C3D-0000-4000-8000-000000000001, ServerName " + c.serverName +
                      ", messaging domain 17). Likely causes: no task server runs; the server serves another task id, "
                      "ServerName or messaging domain (ModelConfig.xml's task uuid and config.ini's [Address] "
                      "ServerName and [Domain] ID must be the same on both sides); no network between them.",
                  text)
            << c.server;
    }
    // The 4100 differs from the 2500 in the facts, so the text has to show the time handed over by
    // the caller and not the configured wait.
    EXPECT_EQ("模型radar的任务服务器" + plain + "在加入任务4100毫秒后应答\nmodel radar: its task server " + plain +
                  " answered, 4100 ms after the join",
              joinAnsweredLateText(facts, plain, 4100));
    EXPECT_EQ("模型radar在收到互联设计之前被任务服务器" + plain +
                  "释放：服务器没有让本模型参加任务，常见的原因是任务中已有实例名为radar的模型（任务服务器的输出说明原因）；"
                  "模型继续等待新的互联设计。\nmodel radar: released by its task server " + plain +
                  " before any design: the server took it out of the task, most often because a model of instance "
                  "name \"radar\" is in the task already (the server's output says why); it goes on waiting for a "
                  "new design.",
              releasedBeforeDesignText(facts, plain));
}


// Each block has a notice of its own and empties the capture before the next, so a record left
// over would be counted in the wrong case. The calls follow a link's life: begin, the end of the
// join's wait, an answer or a release, then end.
TEST(JoinNotice, WhatIsSaidFollowsWhatTheLinkSaw)
{
    kerneltest::LogCapture capture;
    // The captured records outlive a LogCapture object, so what an earlier test left behind is
    // dropped first.
    capture.take();
    {
        SCOPED_TRACE("a wait that passed unanswered: said at once");
        CJoinNotice notice;
        notice.begin(withWait(500), kServer);
        // With a wait above 0 the join has already waited long enough, so the notice is logged
        // before this call returns and the take right after it finds both records.
        notice.joinWaitEnded(false);
        const std::vector<Captured> got = capture.take();
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ(omklog::WARN, got[0].severity);
        EXPECT_TRUE(startsWith(got[0].text, "模型radar加入任务harbour后")) << got[0].text;
        EXPECT_TRUE(startsWith(got[1].text, "model radar: no answer from its task server within ")) << got[1].text;
        // Then the answer comes.
        notice.connected();
        const std::vector<Captured> late = capture.take();
        ASSERT_EQ(2u, late.size());
        EXPECT_EQ(omklog::INFO, late[1].severity);
        EXPECT_TRUE(startsWith(late[1].text, "model radar: its task server " + kServer + " answered, ")) << late[1].text;
        notice.end();
        // After end the link is gone, and a notification that still comes in must say nothing,
        // even though the notice had been given before.
        notice.connected();
        EXPECT_TRUE(capture.take().empty());
    }
    {
        SCOPED_TRACE("a wait that the answer ended: nothing said");
        CJoinNotice notice;
        notice.begin(withWait(500), kServer);
        notice.joinWaitEnded(true);
        notice.connected();
        notice.end();
        EXPECT_TRUE(capture.take().empty());
    }
    {
        SCOPED_TRACE("no wait: said once the notice time passed");
        // The argument is the notice time in milliseconds. It counts here because the join itself
        // does not wait: the text comes from the notice's own thread about 100 ms later, so the
        // case has to poll for it.
        CJoinNotice notice(100);
        // Read before begin, so the time measured below can never be shorter than the one the
        // notice waited.
        const auto began = std::chrono::steady_clock::now();
        notice.begin(withWait(0), kServer);
        notice.joinWaitEnded(false);
        std::vector<Captured> got;
        ASSERT_TRUE(omktest::waitUntil(
            [&] {
                // take empties the store, and one poll may find just the first of the two records,
                // so the finds are gathered over the polls.
                for (const Captured& c : capture.take()) got.push_back(c);
                return got.size() >= 2;
            },
            omktest::kStallLimit));
        EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(100));
        EXPECT_TRUE(startsWith(got[1].text, "model radar: no answer from its task server within ")) << got[1].text;
        // Reads the number right behind the fixed words; atoll stops at the blank before "ms". A
        // text with "within 103 ms" gives 103, and anything under 100 would mean that the notice
        // came early.
        EXPECT_GE(std::atoll(got[1].text.c_str() + std::string("model radar: no answer from its task server within ").size()),
                  100);
        notice.end();
        EXPECT_TRUE(capture.take().empty());
    }
    {
        SCOPED_TRACE("no wait, answered before the notice time: nothing said");
        // The notice time is as long as kRunLimit, so a watch that slept it out would show as a
        // slow end below. The wait of -1 is taken like 0: no wait.
        CJoinNotice notice(omktest::kRunLimit.count());
        notice.begin(withWait(-1), kServer);
        notice.joinWaitEnded(false);
        notice.connected();
        // The watch ended with the answer: end has nothing to wait for.
        const auto began = std::chrono::steady_clock::now();
        notice.end();
        EXPECT_LT(std::chrono::steady_clock::now() - began, omktest::kPromptLimit);
        EXPECT_TRUE(capture.take().empty());
    }
    {
        SCOPED_TRACE("no wait, the link went before the notice time: nothing said, the watch ends at once");
        CJoinNotice notice(omktest::kRunLimit.count());
        notice.begin(withWait(0), kServer);
        notice.joinWaitEnded(false);
        const auto began = std::chrono::steady_clock::now();
        // Nobody has answered, so the watch is still running here and end itself must wake it.
        notice.end();
        EXPECT_LT(std::chrono::steady_clock::now() - began, omktest::kPromptLimit);
        EXPECT_TRUE(capture.take().empty());
    }
    {
        SCOPED_TRACE("released before any design, while the link is up only");
        CJoinNotice notice;
        // Without a begin there are no facts and no server to name, so a release must stay silent.
        notice.releasedBeforeDesign();
        EXPECT_TRUE(capture.take().empty());
        notice.begin(withWait(0), kServer);
        notice.joinWaitEnded(true);
        notice.connected();
        notice.releasedBeforeDesign();
        // This text holds no measured time, so both records can be compared in full, the Chinese
        // one first.
        EXPECT_EQ(recordsOf(omklog::WARN, releasedBeforeDesignText(kFacts, kServer)), capture.take());
        notice.end();
        notice.releasedBeforeDesign();
        EXPECT_TRUE(capture.take().empty());
    }
}

// The answer, the notice time and the link's end race one another, each
// a seeded random while after the join: each round says nothing, or the
// notice, or the notice and the late answer, in that order and each once;
// the next join begins afresh.
TEST(JoinNotice, AnswerNoticeAndEndRacingSayEachAtMostOnceInOrder)
{
    kerneltest::LogCapture capture;
    capture.take();
    // The seed is printed and repeated in the failure message, so the same delays can be tried
    // again; how the threads are scheduled still differs between runs.
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    // One notice serves all rounds, which shows that begin clears what the round before left. Its
    // time of 1 ms lies inside the 0 to 2499 microseconds drawn for the answer and the end, so
    // either may come before or after it.
    CJoinNotice notice(1);
    int outcomes[3] = {0, 0, 0};
    // Spins instead of sleeping, because a sleep can overrun by more than the few microseconds
    // that decide who comes first.
    auto spin = [](std::chrono::microseconds d) {
        const auto until = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    for (int round = 0; round < 300; ++round) {
        const std::chrono::microseconds answerAfter(random() % 2500), endAfter(random() % 2500);
        // About one round in four has no answer at all.
        const bool answers = random() % 4 != 0;
        notice.begin(withWait(0), kServer);
        notice.joinWaitEnded(false);
        std::thread link([&] {
            spin(answerAfter);
            if (answers) notice.connected();
        });
        spin(endAfter);
        notice.end();
        link.join();
        // The first end may run before or during connected. Once the link thread is joined, this
        // second end must be harmless, and no call of the round is left that could add a record
        // after the take.
        notice.end();
        const std::vector<Captured> got = capture.take();
        // Each text is two records, so an odd count would be half a text. A late answer without
        // its notice would also give two records; the WARN check on the first one rules that out.
        ASSERT_TRUE(got.size() == 0 || got.size() == 2 || got.size() == 4) << "seed " << seed << " round " << round;
        if (got.size() >= 2) {
            EXPECT_EQ(omklog::WARN, got[0].severity) << round;
            EXPECT_TRUE(startsWith(got[1].text, "model radar: no answer")) << round << got[1].text;
        }
        if (got.size() == 4) {
            EXPECT_EQ(omklog::INFO, got[3].severity) << round;
            EXPECT_TRUE(startsWith(got[3].text, "model radar: its task server")) << round << got[3].text;
        }
        // Sizes 0, 2 and 4 become the indexes 0, 1 and 2; the assertion above keeps the index
        // inside the array.
        ++outcomes[got.size() / 2];
    }
    std::printf("rounds with nothing said %d, the notice %d, the notice and the answer %d\n", outcomes[0],
                outcomes[1], outcomes[2]);
}
