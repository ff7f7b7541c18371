/*
 * Tests which configuration file is found from the program's folder, the working directory, HOME
 * and /etc, and how the current file is remembered. The fixture builds a temporary tree with a
 * copy of this binary, and runProbe starts that copy with a chosen environment and working
 * directory. The copy takes the probe branch while its globals are initialised, prints labelled
 * paths and exits, and the tests compare that output. Each probe is a new process, so the
 * remembered file starts out unset.
 */
#include "QNBase/QNConfigFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The lookup depends on where the program lies, so the tests run a copy of
// this very binary inside a temporary tree; with OMK_CONFIG_PROBE set it
// prints what it finds and exits before the tests start.
const bool g_probe = [] {
    // An ordinary test run lacks this variable, so the initialiser returns false and main goes on
    // to the tests.
    const char* mode = std::getenv("OMK_CONFIG_PROBE");
    if (mode == nullptr)
        return false;
    if (std::strcmp(mode, "lookup") == 0) {
        // The third argument drops the config subfolder: false finds app/bin/config/config.ini,
        // true finds app/bin/config.ini.
        std::printf("both=%s\n", base::qnGetConfigFile("config.ini", "config.ini", false).c_str());
        std::printf("nodir=%s\n", base::qnGetConfigFile("config.ini", "config.ini", true).c_str());
        std::printf("apponly=%s\n", base::qnGetConfigFile("config.ini", "", false).c_str());
        // An empty first name is expected to give an empty result even on a machine that has the
        // system file.
        std::printf("none=%s\n", base::qnGetConfigFile("", "config.ini", false).c_str());
    } else if (std::strcmp(mode, "current") == 0) {
        std::printf("a=%s\n", base::qnGetCurrentConfigFile().c_str());
        std::printf("b=%s\n", base::qnGetCurrentConfigFile().c_str());
        // The file appears between calls b and c, so c shows whether an empty result is searched
        // for again. The temporary stream closes at the end of the statement, before c is asked
        // for.
        if (const char* late = std::getenv("OMK_PROBE_CREATE"))
            std::ofstream(late) << "[s]\n";
        std::printf("c=%s\n", base::qnGetCurrentConfigFile().c_str());
        // This path does not exist, so d must still give the same file as c.
        base::qnSetCurrentConfigFile(std::getenv("OMK_PROBE_MISSING"));
        std::printf("d=%s\n", base::qnGetCurrentConfigFile().c_str());
        base::qnSetCurrentConfigFile(std::getenv("OMK_PROBE_OTHER"));
        std::printf("e=%s\n", base::qnGetCurrentConfigFile().c_str());
    } else if (std::strcmp(mode, "race") == 0) {
        // Threads that ask for the first time together.
        constexpr int kThreads = 16;
        // Forms a starting gate: each thread counts itself in and spins until all 16 are there,
        // which brings their first calls close together. The five-second deadline keeps a late
        // thread from blocking the others for good.
        std::atomic<int> arrived{0};
        // Sized before the threads start, so each writes its own element without a lock; the
        // elements are read only after the joins.
        std::vector<std::string> seen(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ++arrived;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (arrived.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
                }
                seen[i] = base::qnGetCurrentConfigFile();
            });
        }
        for (auto& t : threads)
            t.join();
        for (const auto& s : seen)
            std::printf("got=%s\n", s.c_str());
    } else if (std::strcmp(mode, "setfirst") == 0) {
        base::qnSetCurrentConfigFile(std::getenv("OMK_PROBE_OTHER"));
        std::printf("a=%s\n", base::qnGetCurrentConfigFile().c_str());
    }
    // _exit does not flush stdio, and output to a pipe is buffered, so without this flush the
    // parent could receive nothing.
    std::fflush(stdout);
    _exit(0);
}();

struct Env {
    // Added after runProbe has dropped the inherited HOME and OMK_ variables, so a probe has a
    // HOME only if it is listed here.
    std::vector<std::pair<std::string, std::string>> vars;
    bool unsetHome = false;
};

// Runs the probe with a bounded wait; always reaps the child.
std::string runProbe(const std::string& exe, const std::string& cwd, const Env& env)
{
    std::vector<std::string> strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string s = *e;
        // The caller's own HOME or probe settings would otherwise change the result. Other
        // variables are passed on unchanged.
        if (s.rfind("HOME=", 0) == 0 || s.rfind("OMK_", 0) == 0)
            continue;
        strings.push_back(s);
    }
    for (const auto& v : env.vars)
        strings.push_back(v.first + "=" + v.second);
    // The pointers refer to text owned by strings, so they are taken only once that vector is
    // complete; a later push_back could move the text.
    std::vector<char*> envp;
    for (auto& s : strings)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::string exeCopy = exe;
    char* argv[] = {&exeCopy[0], nullptr};

    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    // The argument and environment arrays are ready before the fork, so the child makes only plain
    // system calls until execve replaces it.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        // Separate exit codes tell a bad working directory (3) from a failed start (4).
        if (chdir(cwd.c_str()) != 0)
            _exit(3);
        execve(exe.c_str(), argv, envp.data());
        _exit(4);
    }
    // While the parent held this write end open, read would not report end of file, and a finished
    // probe would look like a timeout.
    close(fds[1]);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool timedOut = false;
    for (;;) {
        // Recomputed on each round, so the 30 seconds cover the whole run and not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p = {fds[0], POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out; a negative result other than EINTR ends the loop without
        // counting as a timeout.
        if (r <= 0) {
            timedOut = r == 0;
            break;
        }
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        // Zero is end of file, which comes once the child has exited and its end of the pipe is
        // closed.
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The kill must come before waitpid, which would otherwise block on a child that hangs.
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut)
        return "timed out";
    // The text holds the raw wait status, not the exit code: on Linux exit code 3 shows as 768,
    // which is 3 * 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "probe failed: " + std::to_string(status);
    return out;
}

// Gives each test its own tree: app/bin holds the program, work is the working directory and home
// serves as HOME.
class ConfigLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Paths are compared as text, so symbolic links in the temporary folder's path are
        // resolved first.
        root = fs::canonical(omktest::makeTempDir("cfg")).string();
        fs::create_directories(root + "/app/bin");
        fs::create_directories(root + "/work");
        fs::create_directories(root + "/home");
        exe = root + "/app/bin/probe";
        // A real copy is needed, because a symbolic link could lead the lookup back to the
        // original binary's folder.
        fs::copy_file("/proc/self/exe", exe);
        fs::permissions(exe, fs::perms::owner_all);
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void put(const std::string& rel) const
    {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel) << "[Address]\n";
    }
    std::string lookup(bool withHome = true) const
    {
        Env env;
        env.vars.push_back({"OMK_CONFIG_PROBE", "lookup"});
        if (withHome)
            env.vars.push_back({"HOME", root + "/home"});
        return runProbe(exe, root + "/work", env);
    }
    std::string root;
    std::string exe;
};

// The real /etc is outside the temporary tree, so the tests adapt to the host: this gives the
// system path if it is readable, otherwise an empty string.
std::string systemFile()
{
    return access("/etc/qnconfig/config.ini", R_OK) == 0 ? "/etc/qnconfig/config.ini" : "";
}

}  // namespace

TEST_F(ConfigLookupTest, FirstReadableCandidateWins)
{
    struct Case { std::vector<std::string> files; std::string winner; };
    // Each case drops the winner of the one before it, so together they establish the order
    // program folder, working directory, program's parent folder, HOME.
    const std::vector<Case> cases = {
        {{"app/bin/config/config.ini", "work/config/config.ini", "app/config/config.ini",
          "home/.qnconfig/config.ini"},
         "app/bin/config/config.ini"},
        {{"work/config/config.ini", "app/config/config.ini", "home/.qnconfig/config.ini"},
         "work/config/config.ini"},
        {{"app/config/config.ini", "home/.qnconfig/config.ini"}, "app/config/config.ini"},
        {{"home/.qnconfig/config.ini"}, "home/.qnconfig/config.ini"},
    };
    for (const auto& c : cases) {
        for (const auto& f : c.files)
            put(f);
        const std::string out = lookup();
        // The label and the closing newline make this match the whole path, not just part of a
        // longer one.
        EXPECT_NE(out.find("both=" + root + "/" + c.winner + "\n"), std::string::npos) << out;
        for (const auto& f : c.files)
            fs::remove(root + "/" + f);
    }
}

TEST_F(ConfigLookupTest, NothingFoundGivesEmpty)
{
    const std::string out = lookup();
    EXPECT_NE(out.find("both=" + systemFile() + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("none=\n"), std::string::npos) << out;
    // Without HOME there is no user candidate at all.
    EXPECT_NE(lookup(false).find("both=" + systemFile() + "\n"), std::string::npos);
}

TEST_F(ConfigLookupTest, NoDirAndEmptyUserName)
{
    put("app/bin/config/config.ini");
    put("app/bin/config.ini");
    put("home/.qnconfig/config.ini");
    std::string out = lookup();
    EXPECT_NE(out.find("nodir=" + root + "/app/bin/config.ini\n"), std::string::npos) << out;
    EXPECT_NE(out.find("apponly=" + root + "/app/bin/config/config.ini\n"), std::string::npos) << out;
    // With both program files gone only the one under HOME is left, and the lookup with an empty
    // user name must not return it.
    fs::remove(root + "/app/bin/config/config.ini");
    fs::remove(root + "/app/bin/config.ini");
    out = lookup();
    // An empty user name searches only the program-related folders.
    EXPECT_NE(out.find("apponly=\n"), std::string::npos) << out;
}

TEST_F(ConfigLookupTest, UnreadableCandidateIsSkipped)
{
    put("app/bin/config/config.ini");
    put("work/config/config.ini");
    // Relies on running as an ordinary user: root can read a file with mode 0, and this first
    // candidate would then win.
    fs::permissions(root + "/app/bin/config/config.ini", fs::perms::none);
    const std::string out = lookup();
    EXPECT_NE(out.find("both=" + root + "/work/config/config.ini\n"), std::string::npos) << out;
}

TEST_F(ConfigLookupTest, CurrentFileIsAnnouncedOnceAndReplacedOnlyByExistingFiles)
{
    put("other.ini");
    Env env;
    env.vars = {{"OMK_CONFIG_PROBE", "current"},
                {"HOME", root + "/home"},
                {"OMK_PROBE_CREATE", root + "/work/config/config.ini"},
                {"OMK_PROBE_MISSING", root + "/missing.ini"},
                {"OMK_PROBE_OTHER", root + "/other.ini"}};
    // The probe creates the file itself, but a stream cannot create the missing folder.
    fs::create_directories(root + "/work/config");
    // The expected path once the probe has created its file. A system file, if there is one, was
    // already found by the first call and stays current.
    const std::string found = systemFile().empty() ? root + "/work/config/config.ini" : systemFile();
    const std::string out = runProbe(exe, root + "/work", env);
    const std::string first = systemFile();
    // With nothing found the announcement says where the file was looked for.
    const std::string where = first.empty() ? "未找到配置文件config.ini，查找位置：" + root + "/app/bin/config/config.ini; " +
                                                  root + "/work/config/config.ini; " + root +
                                                  "/app/config/config.ini; " + root +
                                                  "/home/.qnconfig/config.ini; /etc/qnconfig/config.ini\n"
                                            : std::string();
    // The whole output is compared, so a second announcement after c or e would fail the test too.
    const std::string expected = "应用当前配置：" + first + "\n" + where +
                                 "a=" + first + "\n" +
                                 "b=" + first + "\n" +
                                 // While nothing is known every call searches again.
                                 "c=" + found + "\n" +
                                 "d=" + found + "\n" +
                                 "e=" + root + "/other.ini\n";
    EXPECT_EQ(out, expected);
}

TEST_F(ConfigLookupTest, SetterBeforeGetterAnnouncesTheSetFile)
{
    put("other.ini");
    Env env;
    // The path contains /../ on purpose: it must come back as it was given, not shortened.
    env.vars = {{"OMK_CONFIG_PROBE", "setfirst"}, {"OMK_PROBE_OTHER", root + "/work/../other.ini"}};
    const std::string out = runProbe(exe, root + "/work", env);
    EXPECT_EQ(out, "应用当前配置：" + root + "/work/../other.ini\n" + "a=" + root + "/work/../other.ini\n");
}

TEST_F(ConfigLookupTest, FirstUseFromManyThreadsAnnouncesOnceAndAgrees)
{
    put("work/config/config.ini");
    const std::string found = systemFile().empty() ? root + "/work/config/config.ini" : systemFile();
    Env env;
    env.vars = {{"OMK_CONFIG_PROBE", "race"}, {"HOME", root + "/home"}};
    std::string expected = "应用当前配置：" + found + "\n";
    // The count must equal kThreads in the probe's race mode. Only one announcement may come
    // before these lines.
    for (int i = 0; i < 16; ++i)
        expected += "got=" + found + "\n";
    // Each run is a fresh process, so each one races the first use again.
    for (int run = 0; run < 6; ++run)
        ASSERT_EQ(runProbe(exe, root + "/work", env), expected) << "run " << run;
}
