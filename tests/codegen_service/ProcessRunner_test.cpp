// Running the outside tools: argument vectors reach them unchanged, outputs
// are drained together, time-outs kill and reap, concurrent runs stay apart.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "CodegenTestSupport.h"
#include "ProcessRunner.h"
#include "TestTimeouts.h"

using namespace cgtest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Builds exactly seven arguments, the count that the expected "SolutionMaker: 7 arguments" output
// relies on. The object name stays inside one vector element, so it needs no quoting.
std::vector<std::string> solutionArgs(const TempDir& dir, const std::string& object)
{
    return {"--input=" + dir / "Model.xml", "--output=" + dir.path(), "--object=" + object, "--solution=1",
            "--array=1", "--active=1", "--language=cpp"};
}

bool noChildLeft()
{
    // WNOHANG gives 0 while a child still runs and a pid for one that ended unreaped, so only -1
    // with ECHILD means that no child is left. A zombie found here is reaped by the call, so a
    // second call could answer differently.
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// A /proc file, or "" when its process has gone meanwhile (reading a
// vanished process's file fails, which a stream reports by throwing).
std::string procFile(const std::string& path)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0) out.append(buf, (size_t)n);
    ::close(fd);
    // A read error discards the part already read, so callers get the text up to end of file or
    // "".
    return n < 0 ? std::string() : out;
}

// True while a live process has exactly this argument vector.
bool running(const std::vector<std::string>& argv)
{
    std::string wanted;
    // The kernel ends each argument in cmdline with a NUL, so {"sleep", "37"} must match the nine
    // bytes "sleep\0" "37\0". Entries of /proc that are not processes yield "" and do not match.
    for (const auto& a : argv) wanted += a + '\0';
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string cmd = procFile(e.path().string() + "/cmdline");
        if (cmd != wanted) continue;
        const std::string stat = procFile(e.path().string() + "/stat");
        // The command name stands in parentheses and may itself hold spaces or ')', so the search
        // is for the last one. The state letter follows two characters on: in "12 (a) b) Z 1" that
        // is 'Z', a zombie, which does not count as live.
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
        return true;
    }
    return false;
}

}  // namespace

TEST(ProcessRunner, LargeStandardErrorFirstEndsNormally)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    // 256 KiB is more than a Linux pipe holds by default (64 KiB), so the tool blocks on writing
    // unless its standard error is drained while it runs.
    EnvGuard err("CODEGEN_STUB_STDERR_BYTES", std::to_string(256 * 1024));
    // Text already in the buffer must survive, because a run appends its output.
    std::string buffer = "before|";
    const RunOutcome r = runCommand(tool("SolutionMaker"), solutionArgs(dir, "M"), buffer, milliseconds(20000));
    ASSERT_EQ(r.state, RunOutcome::Exited) << r.error;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(buffer, "before|SolutionMaker: 7 arguments\n" + std::string(256 * 1024, 'e') + "SolutionMaker: done\n");
}

TEST(ProcessRunner, ArgumentsArriveUnchanged)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    const std::string marker = dir / "marker";
    // Each value holds something a shell or an option parser could split, expand or take for its
    // own.
    const char* values[] = {"two words", "\"quoted\" 'single'", "a;b&&c|d", "$(touch MARK)", "line\nfeed",
                            "-rf --help", "%PATH% `id` \\back\\"};
    for (const char* raw : values) {
        std::string v = raw;
        const auto at = v.find("MARK");
        // Puts the real path in place of the four letters MARK, so a shell that expanded $(touch
        // ...) would create the marker file tested after the loop.
        if (at != std::string::npos) v.replace(at, 4, marker);
        const auto args = solutionArgs(dir, v);
        std::string buffer;
        const RunOutcome r = runCommand(tool("SolutionMaker"), args, buffer, milliseconds(20000));
        EXPECT_TRUE(r.succeeded()) << v << ": " << describeOutcome(r) << buffer;
        EXPECT_EQ(readFile(dir / "SolutionMaker.args"), argsFile(args)) << v;
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ProcessRunner, FailuresAreReported)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    std::string buffer = "kept";
    const RunOutcome missing = runCommand(dir / "NoSuchTool", {}, buffer, milliseconds(5000));
    EXPECT_EQ(missing.state, RunOutcome::NotStarted);
    EXPECT_NE(describeOutcome(missing).find("could not start"), std::string::npos);
    // A bare name must not start the tool either; the other runs pass the path that tool() gives.
    EXPECT_EQ(runCommand("SolutionMaker", {}, buffer, milliseconds(5000)).state, RunOutcome::NotStarted);
    EXPECT_EQ(buffer, "kept");

    // A tool that ran and refused its arguments counts as Exited with its own status, unlike one
    // that could not be started.
    const RunOutcome badOption = runCommand(tool("SolutionMaker"), {"--bogus=1"}, buffer, milliseconds(20000));
    EXPECT_EQ(badOption.state, RunOutcome::Exited);
    EXPECT_EQ(badOption.status, 2);
    EXPECT_EQ(describeOutcome(badOption), "exit status 2");

    // Set only after the bad-option run, so that the status 2 above comes from the option and not
    // from this knob.
    EnvGuard code("CODEGEN_STUB_EXIT", "4");
    const RunOutcome failed = runCommand(tool("SolutionMaker"), solutionArgs(dir, "M"), buffer, milliseconds(20000));
    EXPECT_EQ(failed.state, RunOutcome::Exited);
    EXPECT_EQ(failed.status, 4);
    EXPECT_TRUE(noChildLeft());
}

TEST(ProcessRunner, OverrunningToolsAreKilledAndReaped)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    struct Case {
        const char* knob;
        // The 37 must match the {"sleep", "37"} searched for after the loop.
        const char* seconds;
    } cases[] = {{"CODEGEN_STUB_SLEEP", "30"}, {"CODEGEN_STUB_BACKGROUND", "37"}};
    for (const auto& c : cases) {
        EnvGuard knob(c.knob, c.seconds);
        std::string buffer;
        const auto start = Clock::now();
        const RunOutcome r = runCommand(tool("SolutionMaker"), solutionArgs(dir, "M"), buffer, milliseconds(1500));
        const auto took = Clock::now() - start;
        EXPECT_EQ(r.state, RunOutcome::TimedOut) << c.knob;
        // Killed at the time-out, before the tool's own end (30 s on).
        const milliseconds toolOwnEnd(30000);
        EXPECT_GE(took, milliseconds(1500)) << c.knob;
        EXPECT_LT(took, toolOwnEnd) << c.knob;
        // Checked straight after each run: the killed tool must have been waited for before
        // runCommand returns.
        EXPECT_TRUE(noChildLeft()) << c.knob;
    }
    // The background child went with its tool's process group.
    const auto deadline = Clock::now() + omktest::kStallLimit;
    while (running({"sleep", "37"}) && Clock::now() < deadline) std::this_thread::yield();
    // waitpid covers direct children only, so noChildLeft cannot see a process the tool started;
    // hence the search through /proc, repeated until a deadline because a kill need not show at
    // once.
    EXPECT_FALSE(running({"sleep", "37"}));
}

TEST(ProcessRunner, ConcurrentRunsEndWithTheirOwnTool)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    // The slow run ends when this test lets it (its tool waits for a line on
    // a pipe of its own), whatever the machine's pace.
    int release[2];
    ASSERT_EQ(0, ::pipe(release));
    // pipe() sets no close-on-exec flag, so the shell can inherit the read end under the same
    // number; with descriptor 5 the command is "read line < /dev/fd/5".
    const std::string waitFor = "read line < /dev/fd/" + std::to_string(release[0]);
    RunOutcome longRun;
    std::string longBuffer;
    // The thread writes longRun and longBuffer by reference, so they must not be read before the
    // join.
    std::thread slow([&] { longRun = runCommand("/bin/sh", {"-c", waitFor}, longBuffer, omktest::kRunLimit); });
    // The fast run starts while the slow one's pipes exist.
    const auto deadline = Clock::now() + omktest::kStallLimit;
    while (!running({"/bin/sh", "-c", waitFor}) && Clock::now() < deadline) std::this_thread::yield();
    std::string buffer;
    // The slow tool is released only after this call returns, so a fast run that waited for it
    // would hit kStallLimit and fail.
    const RunOutcome fast =
        runCommand(tool("SolutionMaker"), solutionArgs(dir, "M"), buffer, omktest::kStallLimit);
    // Ended while the slow one still runs.
    const bool slowStillRuns = running({"/bin/sh", "-c", waitFor});
    // An EXPECT, not an ASSERT: returning before the join would destroy a joinable thread, which
    // terminates the program.
    EXPECT_EQ(1, ::write(release[1], "\n", 1));
    slow.join();
    ::close(release[0]);
    ::close(release[1]);
    EXPECT_TRUE(fast.succeeded()) << describeOutcome(fast);
    EXPECT_TRUE(slowStillRuns);
    EXPECT_TRUE(longRun.succeeded()) << describeOutcome(longRun);
}

TEST(ProcessRunner, OutputBeyondTheLimitIsDrainedAndDropped)
{
    TempDir dir;
    putFile(dir / "Model.xml", "<m/>");
    EnvGuard err("CODEGEN_STUB_STDERR_BYTES", std::to_string(200 * 1000));
    std::string buffer;
    const RunOutcome r = runCommand(tool("SolutionMaker"), solutionArgs(dir, "M"), buffer, milliseconds(20000), 1000);
    EXPECT_TRUE(r.succeeded()) << describeOutcome(r);
    const std::string out = "SolutionMaker: 7 arguments\n";
    // The 20 is the length of "SolutionMaker: done\n" and out has 27 bytes, so 200000 + 27 + 20 -
    // 1000 = 199047 bytes are dropped.
    const size_t dropped = 200 * 1000 + out.size() + 20 - 1000;
    EXPECT_EQ(buffer.substr(0, 1000), std::string(1000, 'e'));
    // The notice comes on top of the limit, so the buffer ends up longer than 1000 bytes.
    EXPECT_EQ(buffer.substr(1000), "\n[" + std::to_string(dropped) + " bytes of tool output dropped]\n");
}
