// The generated C example pairs (shapes.idl per example kind, and the OMG
// ShapeType) run as two processes each, one pair at a time, in the examples'
// domain 1: the subscriber prints a sample with the fields the publisher
// wrote, and the end of its standard input runs its clean-up to exit status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A child running argv in `dir` with stdin from `in` and stdout/stderr to `out`.
pid_t spawn(const std::vector<std::string>& argv, const std::string& dir, int in, int out)
{
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        // The examples never free their QoS records; that is theirs to leak.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Reads `fd` into `text` until `until` holds or the deadline passes; false
// at the deadline or when the writer side is gone without it.
template <class Pred>
bool readUntil(int fd, std::string& text, Clock::time_point deadline, Pred until)
{
    char buf[4096];
    while (!until()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) {
            return until();
        }
        text.append(buf, static_cast<size_t>(got));
    }
    return true;
}

// Exit status, or -1000 when it did not end in time (then killed and reaped).
int reap(pid_t pid, std::chrono::milliseconds limit)
{
    int st = 0;
    return childtest::reapWithin(pid, &st, limit) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1000;
}

TEST(CExamples, EachPairExchangesASampleAndTheSubscriberCleansUpAtEndOfInput)
{
    if (!omktest::inIsolatedNetwork()) {
        GTEST_SKIP() << "needs the loopback-only namespace";
    }
    struct Case {
        const char* name;
        std::vector<std::string> pub, sub;
        const char* printed;      // the sample as the subscriber prints it
        const char* profileFrom;  // the example folder whose profile file the pair reads, if any
        bool cCleanUp;            // a C subscriber: end of input ends it with status 0
    };
    const char* const shape = "sample->color(4): BLUE\r\n\r\nsample->x: 7\r\n\r\nsample->y: 11\r\n";
    // The C++ examples of the same IDL type register the same name: C and C++
    // peers match both ways.
    const Case cases[] = {
        {"normal", {EXAMPLE_PUB_NORMAL}, {EXAMPLE_SUB_NORMAL}, shape, nullptr, true},
        {"xml-ex", {EXAMPLE_PUB_XML_EX}, {EXAMPLE_SUB_XML_EX}, shape, "xml-ex", true},
        {"xml-sim", {EXAMPLE_PUB_XML_SIM}, {EXAMPLE_SUB_XML_SIM}, shape, "xml-sim", true},
        {"shapetype", {EXAMPLE_PUB_SHAPETYPE}, {EXAMPLE_SUB_SHAPETYPE},
         "sample->color(7): MAGENTA\r\n\r\nsample->x: 120\r\n\r\nsample->y: 45\r\n\r\nsample->shapesize: 30\r\n",
         nullptr, true},
        {"C publisher, C++ subscriber", {EXAMPLE_PUB_READINGS}, {CPP_EXAMPLES_EXE, "namespace", "Standard", "subscription"},
         "sample->id: 42\r\n\r\nsample->name(5): gauge\r\n", nullptr, false},
        {"C++ publisher, C subscriber", {CPP_EXAMPLES_EXE, "namespace", "Standard", "publication"},
         {EXAMPLE_SUB_READINGS}, "sample->id: 0\r\n\r\nsample->name(0): \r\n", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = omktest::makeTempDir("c_example");
        // The XML kinds read the profile file qnddsgen wrote beside them.
        if (c.profileFrom) {
            std::string profile = std::string(EXAMPLE_OUT_DIR) + "/example_" + c.profileFrom + "/QNDDS_QOS_PROFILES.xml";
            std::error_code e;
            ASSERT_TRUE(std::filesystem::copy_file(profile, dir + "/QNDDS_QOS_PROFILES.xml", e)) << e.message();
        }
        // Close-on-exec everywhere: a child holding the input's write end
        // would keep the subscriber from ever seeing its end.
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        int master = -1, slave = -1;
        int input[2];
        // A terminal on the subscriber's output keeps its printf line-buffered.
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        pid_t pub = spawn(c.pub, dir, devnull, devnull);
        pid_t sub = spawn(c.sub, dir, input[0], slave);
        close(slave);
        close(input[0]);
        close(devnull);

        std::string out;
        // The terminal turns each line end into "\r\n".
        bool received = readUntil(master, out, Clock::now() + std::chrono::seconds(30),
                                  [&] { return out.find(c.printed) != std::string::npos; });
        EXPECT_TRUE(received) << out;
        EXPECT_NE(out.find("received data"), std::string::npos) << out;
        close(input[1]);  // end of input: a C subscriber cleans up
        int subStatus = 0;
        if (c.cCleanUp) {
            subStatus = reap(sub, std::chrono::seconds(30));
        } else {
            kill(sub, SIGKILL);
            reap(sub, std::chrono::seconds(10));
        }
        // The rest of the output names a failed clean-up step.
        readUntil(master, out, Clock::now(), [] { return false; });
        EXPECT_EQ(subStatus, 0) << out;
        close(master);
        kill(pub, SIGKILL);
        reap(pub, std::chrono::seconds(10));
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
