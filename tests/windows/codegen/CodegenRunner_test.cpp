// The Windows process runner against the stand-in tools: arguments arrive
// exactly, both outputs are drained at once and kept in order, a time-out
// ends the tool and what it started, runs in parallel stay apart.
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CodegenWinSupport.h"
#include "ProcessRunner.h"

using namespace codegen_test;
using std::chrono::milliseconds;

namespace {

// A run's time-out, far longer than any run here takes, however busy the
// machine: a run that waits it out has hung.
const milliseconds kGenerous{60 * 1000};
const double kGenerousSeconds = 60.0;
// The stand-in's sleep of the time-out case: a run ended before it was ended
// by its own time-out.
const double kToolOwnEndSeconds = 60.0;

// SolutionMaker's options with the folder and a file in it.
std::vector<std::string> solutionArgs(const std::string& folder, const std::string& object)
{
    return {"--input=" + folder + "\\Model.xml", "--output=" + folder, "--object=" + object, "--solution=1",
            "--array=1", "--active=1", "--language=cpp"};
}

std::string lines(const std::vector<std::string>& args)
{
    std::string out;
    for (const auto& a : args) out += a + "\n";
    return out;
}

// Processes running the program of that name.
int processesNamed(const wchar_t* exe)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    int n = 0;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e))
        if (_wcsicmp(e.szExeFile, exe) == 0) ++n;
    CloseHandle(snap);
    return n;
}

// Bounded wait until no process runs that program (ending is asynchronous).
bool noneLeft(const wchar_t* exe)
{
    const auto start = std::chrono::steady_clock::now();
    while (processesNamed(exe) != 0)
        if (secondsSince(start) > 10) return false;
    return true;
}

struct Workspace {
    TempFolder folder{"runner"};
    Workspace() { EXPECT_EQ(writeFile(folder.text() + "\\Model.xml", "<model/>"), 0); }
};

TEST(CodegenRunner, ToolGetsItsArgumentsAndBothOutputsInOrder)
{
    Workspace ws;
    // Blanks, quotes, backslashes before quotes and at the end, an empty
    // value, the interpreter's characters: each one argument, unchanged.
    const char* objects[] = {"a b", "say \"hi\"", "back\\\"slash", "ends\\", "", "%PATH%&|<>^"};
    for (const char* object : objects) {
        std::string output = "kept ";
        const auto args = solutionArgs(ws.folder.text(), object);
        const RunOutcome r = runCommand(tool("SolutionMaker"), args, output, kGenerous);
        ASSERT_TRUE(r.succeeded()) << describeOutcome(r) << " " << output;
        EXPECT_EQ(output, "kept SolutionMaker: 7 arguments\nSolutionMaker: done\n");
        EXPECT_EQ(readFile(ws.folder.path() / L"SolutionMaker.args"), lines(args)) << "[" << object << "]";
    }
}

TEST(CodegenRunner, ExitCodeAndRefusedStartsAreReported)
{
    Workspace ws;
    std::string output;
    {
        ScopedEnv exit(L"CODEGEN_STUB_EXIT", L"7");
        const RunOutcome r = runCommand(tool("SolutionMaker"), solutionArgs(ws.folder.text(), "m"), output, kGenerous);
        EXPECT_EQ(r.state, RunOutcome::Exited);
        EXPECT_EQ(r.status, 7);
    }
    RunOutcome r = runCommand(tool("FacadeMaker"), {"-i", "x"}, output, kGenerous);
    EXPECT_EQ(r.state, RunOutcome::Exited);
    EXPECT_EQ(r.status, 2);
    output.clear();
    r = runCommand(binDir() + "\\NoSuchTool.exe", {}, output, kGenerous);
    EXPECT_EQ(r.state, RunOutcome::NotStarted);
    EXPECT_EQ(r.error, "CreateProcess failed 2");
    r = runCommand("SolutionMaker.exe", {}, output, kGenerous);
    EXPECT_EQ(r.state, RunOutcome::NotStarted);
    EXPECT_EQ(output, "");
}

TEST(CodegenRunner, FullPipesOnBothSidesDoNotHang)
{
    Workspace ws;
    // Far beyond a pipe's buffer, standard error first: a runner reading one
    // pipe after the other would wait for ever.
    const std::size_t n = 3u << 20;
    ScopedEnv err(L"CODEGEN_STUB_STDERR_BYTES", std::to_wstring(n));
    ScopedEnv out(L"CODEGEN_STUB_STDOUT_BYTES", std::to_wstring(n));
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome r =
        runCommand(tool("SolutionMaker"), solutionArgs(ws.folder.text(), "m"), output, kGenerous, 16u << 20);
    ASSERT_TRUE(r.succeeded()) << describeOutcome(r);
    EXPECT_LT(secondsSince(start), kGenerousSeconds);
    EXPECT_EQ(output, std::string(n, 'o') + "SolutionMaker: 7 arguments\n" + std::string(n, 'e') +
                          "SolutionMaker: done\n");
    // Over the limit the rest is read and dropped, and said so.
    output.clear();
    const RunOutcome cut = runCommand(tool("SolutionMaker"), solutionArgs(ws.folder.text(), "m"), output, kGenerous, n);
    ASSERT_TRUE(cut.succeeded());
    EXPECT_NE(output.find("bytes of tool output dropped]"), std::string::npos);
    EXPECT_LT(output.size(), n + 100);
}

TEST(CodegenRunner, TimeOutEndsTheToolAndWhatItStarted)
{
    Workspace ws;
    struct Case {
        const wchar_t* knob;
    } cases[] = {{L"CODEGEN_STUB_SLEEP"}, {L"CODEGEN_STUB_BACKGROUND"}};
    for (const Case& c : cases) {
        // Still running, or gone but with a child holding both pipes open.
        ScopedEnv knob(c.knob, L"60");
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        const RunOutcome r =
            runCommand(tool("SolutionMaker"), solutionArgs(ws.folder.text(), "m"), output, milliseconds(2000));
        // At its time-out, before the tool's own end (60 s on).
        EXPECT_EQ(r.state, RunOutcome::TimedOut) << describeOutcome(r);
        EXPECT_GE(secondsSince(start), 1.9);
        EXPECT_LT(secondsSince(start), kToolOwnEndSeconds);
        // The tool and the child holding its pipes are both gone.
        EXPECT_TRUE(noneLeft(L"SolutionMaker.exe")) << processesNamed(L"SolutionMaker.exe");
    }
}

TEST(CodegenRunner, ToolOutputIsTakenInTheAnsiCodePage)
{
    Workspace ws;
    const std::wstring text = L"mod\u00e9l";
    BOOL lossy = FALSE;
    char ansi[16];
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, ansi, sizeof ansi, nullptr, &lossy);
    if (n <= 0 || lossy) GTEST_SKIP() << "the ANSI code page has no e acute";
    ScopedEnv out(L"CODEGEN_STUB_STDOUT_TEXT", text);
    std::string output;
    const RunOutcome r = runCommand(tool("SolutionMaker"), solutionArgs(ws.folder.text(), "m"), output, kGenerous);
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(output, "mod\xC3\xA9lSolutionMaker: 7 arguments\nSolutionMaker: done\n");
}

TEST(CodegenRunner, ParallelRunsDoNotHoldEachOthersPipes)
{
    Workspace ws;
    const std::string mark = ws.folder.text() + "\\started";
    std::string slowOutput;
    RunOutcome slow;
    std::atomic<bool> slowEnded{false};
    std::thread t([&] {
        slow = runCommand(tool("SolutionMaker"), {"--hold=20", "--mark=" + mark}, slowOutput, kGenerous);
        slowEnded = true;
    });
    // Bounded wait for the slow tool to run; then quick runs must end on
    // their own, not when the slow one does (its hold is longer than a busy
    // machine takes over the three).
    const auto start = std::chrono::steady_clock::now();
    while (GetFileAttributesW(widen(mark, CP_ACP).c_str()) == INVALID_FILE_ATTRIBUTES && secondsSince(start) < 30)
        std::this_thread::yield();
    ASSERT_NE(GetFileAttributesW(widen(mark, CP_ACP).c_str()), INVALID_FILE_ATTRIBUTES);
    for (int i = 0; i < 3; ++i) {
        const auto quick = std::chrono::steady_clock::now();
        std::string output;
        EXPECT_TRUE(runCommand(tool("FacadeMaker"), {"-i", ws.folder.text() + "\\Model.xml", "-d", ws.folder.text(),
                                                     "-l", "python"},
                               output, kGenerous)
                        .succeeded());
        EXPECT_FALSE(slowEnded.load()) << secondsSince(quick) << " s: " << output;
    }
    t.join();
    EXPECT_TRUE(slow.succeeded());
    EXPECT_GE(secondsSince(start), 5.0);
}

}  // namespace
