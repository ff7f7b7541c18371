// Setting the system's wall clock: refused for an unprivileged process, and
// in the tests always through a test setter, so that no test ever sets the
// machine's clock (strace checks that from outside).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "ClockService/src/cs_clock_define_private.h"
#include "TestSupport.h"

namespace {

// Runs argv with standard error (and output) into a file; the exit status, or -1.
int runProgram(const std::vector<std::string>& argv, std::string& err)
{
    const std::string dir = omktest::makeTempDir("realtime");
    const std::string errPath = dir + "/stderr.txt";
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 2) < 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (childtest::reapWithin(pid, &status, std::chrono::seconds(120)) != pid || !WIFEXITED(status)) return -1;
    std::ifstream in(errPath);
    std::ostringstream s;
    s << in.rdbuf();
    err = s.str();
    ::unlink(errPath.c_str());
    ::rmdir(dir.c_str());
    return WEXITSTATUS(status);
}

// Real time less monotonic time: unchanged unless someone set the clock.
double wallOffset()
{
    timespec r, m;
    clock_gettime(CLOCK_REALTIME, &r);
    clock_gettime(CLOCK_MONOTONIC, &m);
    return (double)(r.tv_sec - m.tv_sec) + (double)(r.tv_nsec - m.tv_nsec) / 1e9;
}

// The helper run as nobody, from a copy that user can reach: the build tree
// may lie under a folder only its owner can enter.
std::vector<std::string> unprivileged(const omktest::StagedProgram& child)
{
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", child.program()};
}

TEST(RealTime, UnprivilegedProcessIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "setpriv needs root";
    const omktest::StagedProgram child(SET_REAL_TIME_CHILD, {});
    ASSERT_FALSE(child.program().empty()) << child.error();
    const double before = wallOffset();
    std::string err;
    ASSERT_EQ(0, runProgram(unprivileged(child), err)) << err;
    EXPECT_EQ("Error: You must be root to set the system time.\n", err);
    EXPECT_NEAR(before, wallOffset(), 1.0) << "the real-time clock moved";
}

timespec g_received = {0, 0};
int g_calls = 0;
int recordingSetter(const timespec* t)
{
    g_received = *t;
    ++g_calls;
    return 0;
}
int refusingSetter(const timespec*)
{
    errno = EPERM;
    return -1;
}

TEST(RealTime, TestSetterReceivesTheInstant)
{
    if (geteuid() != 0) GTEST_SKIP() << "the setter is only reached by the superuser";
    const cs_real_time_setter previous = cs_replace_real_time_setter(&recordingSetter);
    timespec t = {1234567890, 987654321};
    cs_set_real_time(&t);
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ(1234567890, g_received.tv_sec);
    EXPECT_EQ(987654321, g_received.tv_nsec);

    cs_replace_real_time_setter(&refusingSetter);
    testing::internal::CaptureStderr();
    cs_set_real_time(&t);
    EXPECT_EQ("Error setting time: Operation not permitted\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(&refusingSetter, cs_replace_real_time_setter(previous));
}

TEST(RealTime, ReadsTheRealTimeClock)
{
    timespec a, b, c;
    clock_gettime(CLOCK_REALTIME, &a);
    cs_get_real_time(&b);
    clock_gettime(CLOCK_REALTIME, &c);
    EXPECT_LE(cs_compare_timespec(a, b), 0);
    EXPECT_LE(cs_compare_timespec(b, c), 0);
}

// From outside: strace sees neither the refused helper nor the setter test
// make a call that sets the clock.
TEST(RealTime, NoTestCallSetsTheClock)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    char self[4096] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const omktest::StagedProgram child(SET_REAL_TIME_CHILD, {});
    ASSERT_FALSE(child.program().empty()) << child.error();
    const std::vector<std::vector<std::string>> runs = {
        unprivileged(child),
        {self, "--gtest_filter=RealTime.TestSetterReceivesTheInstant"},
    };
    for (const std::vector<std::string>& run : runs) {
        // The leak checker cannot run under ptrace.
        std::vector<std::string> argv = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-e",
                                         "trace=clock_settime,settimeofday,adjtimex,clock_adjtime"};
        argv.insert(argv.end(), run.begin(), run.end());
        std::string err;
        ASSERT_EQ(0, runProgram(argv, err)) << err;
        EXPECT_EQ(std::string::npos, err.find("clock_settime(")) << err;
        EXPECT_EQ(std::string::npos, err.find("settimeofday(")) << err;
        EXPECT_EQ(std::string::npos, err.find("adjtimex(")) << err;
        EXPECT_EQ(std::string::npos, err.find("clock_adjtime(")) << err;
    }
}

}  // namespace
