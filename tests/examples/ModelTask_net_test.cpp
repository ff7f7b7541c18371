// The example task's launcher: a whole run of the stand-in task server and
// the two example models, and a run whose C++ model is killed on the way.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "ChildProcessSupport.h"
#include "TestTimeouts.h"
#include "model_task_limits.h"

namespace {

using Clock = std::chrono::steady_clock;

// The launcher with its output in a pipe; always reaped.
class Launcher {
public:
    Launcher()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            if (::dup2(fds[1], 1) < 0 || ::dup2(fds[1], 2) < 0)
                _exit(120);
            ::execl(MODEL_TASK_EXE, MODEL_TASK_EXE, static_cast<char*>(nullptr));
            _exit(121);
        }
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Launcher()
    {
        finish(std::chrono::seconds(1));
        if (m_out >= 0)
            ::close(m_out);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Reads until the output matches, or until it ends or the time is up.
    bool readUntil(const std::regex& pattern, std::chrono::milliseconds limit)
    {
        const auto by = Clock::now() + limit;
        while (!std::regex_search(m_output, pattern)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - Clock::now()).count();
            if (left <= 0 || !readSome(int(left)))
                return false;
        }
        return true;
    }

    // The exit code, -1 when it did not exit within the limit (it is killed).
    int finish(std::chrono::milliseconds limit)
    {
        const auto by = Clock::now() + limit;
        while (m_out >= 0 && Clock::now() < by)
            readSome(100);
        if (m_pid > 0) {
            int status = 0;
            if (childtest::reapWithin(m_pid, &status, std::chrono::seconds(1)) == m_pid && WIFEXITED(status))
                m_code = WEXITSTATUS(status);
            m_pid = -1;
        }
        return m_code;
    }

    // Without the colours the library's console records switch on and off.
    std::string output() const { return std::regex_replace(m_output, std::regex("\x1b\\[[0-9;]*m"), ""); }

private:
    bool readSome(int ms)
    {
        if (m_out < 0)
            return false;
        pollfd fd = {m_out, POLLIN, 0};
        if (::poll(&fd, 1, ms) <= 0)
            return true;  // time up or interrupted: the caller looks at the clock
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(m_out);
            m_out = -1;
            return false;
        }
        m_output.append(buffer, size_t(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_code = -1;
    std::string m_output;
};

// The pid of a program the launcher started.
pid_t startedPid(const std::string& output, const std::string& name)
{
    std::smatch m;
    return std::regex_search(output, m, std::regex("started " + name + " \\(pid ([0-9]+)\\)")) ? pid_t(std::stol(m[1]))
                                                                                              : -1;
}

bool alive(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// The first number the pattern's group takes in text, in milliseconds; -1 without one.
std::chrono::milliseconds msIn(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    return std::chrono::milliseconds(std::regex_search(text, m, std::regex(pattern)) ? std::stoll(m[1]) : -1);
}

// How long the stand-in waits for each answer: its default, as its usage
// says (the launcher gives it no --reply-ms).
std::chrono::milliseconds standInReplyWait()
{
    std::string usage;
    if (FILE* p = ::popen(TASKSERVER_EXE " --help", "r")) {
        char block[4096];
        for (size_t n; (n = std::fread(block, 1, sizeof block, p)) > 0;)
            usage.append(block, n);
        ::pclose(p);
    }
    return msIn(usage, "--reply-ms=N [^\n]*\\(default ([0-9]+)\\)");
}

}  // namespace

TEST(ModelTask, BothModelsRunFiveHundredStepsAndTheServerFindsEveryAnswer)
{
    Launcher run;
    // Each model prints its step 500 as it begins; the stand-in's last line
    // comes as it ends. The run, status, STOP, release and end event after
    // the last step take round trips only.
    ASSERT_TRUE(run.readUntil(std::regex("model_c: step 500 at"), std::chrono::seconds(90))) << run.output();
    ASSERT_TRUE(run.readUntil(std::regex("model_cpp: step 500 at"), std::chrono::seconds(30))) << run.output();
    const auto lastStep = Clock::now();
    ASSERT_TRUE(run.readUntil(std::regex("taskserver: 2 models, "), std::chrono::seconds(30))) << run.output();
    const auto afterLastStep = Clock::now() - lastStep;
    const int code = run.finish(std::chrono::seconds(30));
    const std::string out = run.output();
    // An answer waited for until the stand-in's time for it ran out would
    // take longer; the few round trips take a prompt limit each.
    const std::chrono::milliseconds replyWait = standInReplyWait();
    ASSERT_GE(replyWait, 5 * omktest::kPromptLimit);
    EXPECT_LT(afterLastStep, replyWait) << out;
    EXPECT_EQ(code, 0) << out;
    for (const char* line :
         {"[model_c] model_c: joined the task, active", "[model_cpp] model_cpp: joined the task, passive",
          "[model_c] model_c: step 3 at 20 ms: sent 3, last received 2 from model_cpp",
          "[model_c] model_c: event task_end", "[model_cpp] model_cpp: event task_end",
          "[model_c] model_c: 500 steps, 500 sent, 500 received, 0 gaps, ",
          "[model_cpp] model_cpp: 500 steps, 500 sent, 500 received, 0 gaps, ",
          "example_model_task: taskserver exited 0", "example_model_task: model_c exited 0",
          "example_model_task: model_cpp exited 0"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The active model's steps too: its own reports give round 0 once its
    // program took the step.
    for (const char* model : {"model_c", "model_cpp"})
        EXPECT_TRUE(std::regex_search(out, std::regex(std::string("\\[taskserver\\] taskserver: model ") + model +
                                                      " \\(pid [0-9]+\\): 500 steps, 500 samples received, ")))
            << model << "\n" << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\\[taskserver\\] taskserver: 2 models, 500 steps of 10 ms in "
                                                  "[0-9.]+ s \\([0-9.]+ steps/s\\), 1000 samples exchanged, all "
                                                  "answers as expected\n")))
        << out;
}

TEST(ModelTask, KillingTheCxxModelMidRunFailsTheServerAndTheLauncherSoon)
{
    Launcher run;
    ASSERT_TRUE(run.readUntil(std::regex("model_cpp: step 1 at"), std::chrono::seconds(60))) << run.output();
    const pid_t server = startedPid(run.output(), "taskserver");
    const pid_t cModel = startedPid(run.output(), "model_c");
    const pid_t cxxModel = startedPid(run.output(), "model_cpp");
    ASSERT_GT(server, 0);
    ASSERT_GT(cModel, 0);
    ASSERT_GT(cxxModel, 0);
    ASSERT_EQ(::kill(cxxModel, SIGKILL), 0);
    const auto killed = Clock::now();
    const int code = run.finish(std::chrono::seconds(60));
    const auto took = Clock::now() - killed;
    const std::string out = run.output();
    EXPECT_NE(code, 0) << out;
    // The stand-in names the killed process at once and waits for no answer
    // of it. The launcher reaps its children as soon as they end, so the
    // stand-in may find the status taken already.
    EXPECT_TRUE(std::regex_search(out, std::regex("taskserver: model model_cpp \\(pid " + std::to_string(cxxModel) +
                                                  "\\): its process (was killed by signal 9 \\(SIGKILL\\)|ended) "
                                                  "while the clock ran, after [0-9]+ steps\n")))
        << out;
    EXPECT_EQ(std::string::npos, out.find("model_cpp (pid " + std::to_string(cxxModel) + "): expected")) << out;
    // The waits the kill costs: the stand-in's clock stands still for its
    // reply time (the killed model's clock client is in the clock's table
    // until its lease runs out); the launcher gives the models a while to
    // follow the server. Everything else (answers, exits) is allowed a stall
    // limit in all.
    const std::chrono::milliseconds stoodStill = msIn(out, "taskserver: clock stood still at [0-9]+ ms for ([0-9]+) ms");
    ASSERT_GT(stoodStill.count(), 0) << out;
    const auto soon = stoodStill + modeltask::kAfterServer + omktest::kStallLimit;
    ASSERT_LT(soon, modeltask::kRunLimit);
    EXPECT_LT(took, soon) << out;
    EXPECT_NE(out.find("answers not as expected\n"), std::string::npos) << out;
    EXPECT_NE(out.find("example_model_task: taskserver exited 1"), std::string::npos) << out;
    EXPECT_NE(out.find("example_model_task: model_cpp ended by signal 9"), std::string::npos) << out;
    for (pid_t pid : {server, cModel, cxxModel})
        EXPECT_FALSE(alive(pid)) << pid;
}
