// The C++ example programs over the test IDL's type in both module modes,
// each publisher and subscriber pair as two processes on loopback, one pair
// at a time, in a folder holding the example profile file: the subscriber
// prints "received data" within a bounded wait, then both are ended and
// reaped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChildProcessSupport.h"
#include "DiscoveryDomains.h"
#include "TestSupport.h"

namespace {

static_assert(omktest::kDomainExamples == 1, "the example texts publish in domain 1");

// A running example: its pid and the read end of its output.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawnExample(const std::string& dir, const char* mode, const char* style, const char* role)
{
    Child c;
    int fds[2];
    if (pipe(fds) != 0) {
        return c;
    }
    c.pid = fork();
    if (c.pid == 0) {
        // A failing example waits on getchar(): let it read end of file.
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        execl(CPP_EXAMPLES_EXE, CPP_EXAMPLES_EXE, mode, style, role, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads c's output until it holds `text` or the deadline passes.
bool outputShows(const Child& c, const std::string& text, std::chrono::milliseconds limit, std::string& seen)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (seen.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t got = read(c.out, buf, sizeof buf);
        if (got <= 0) {
            return false;  // the program ended
        }
        seen.append(buf, static_cast<size_t>(got));
    }
    return true;
}

// The examples loop for ever: end and reap.
void stop(Child& c)
{
    if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(c.pid, childtest::reapWithin(c.pid, &status, std::chrono::seconds(10)));
    }
    if (c.out >= 0) {
        close(c.out);
    }
    c = Child();
}

struct CppExamples : ::testing::Test {
    void SetUp() override
    {
        root = omktest::makeTempDir("cppexamples");
        std::ofstream(root + "/shapes.idl") << "module Demo\n{\nstruct Reading\n{\n    long id; @Key\n};\n};\n";
        // The profile file the compiler writes next to the examples of the XML kinds.
        const std::string cmd = "cd '" + root + "' && " QNDDSGEN_EXE " -i shapes.idl -d out -l C -e xml-ex >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        dir = root + "/out";
        ASSERT_TRUE(std::ifstream(dir + "/QNDDS_QOS_PROFILES.xml").good());
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string root;
    std::string dir;
};

// Namespace mode names the example type Demo::Reading, prefix mode Demo_Gauge.
TEST_F(CppExamples, EachPublisherReachesItsSubscriber)
{
    for (const char* mode : {"namespace", "prefix"}) {
        for (const char* style : {"Standard", "Extension", "Simplify"}) {
            SCOPED_TRACE(std::string(mode) + " " + style);
            Child sub = spawnExample(dir, mode, style, "subscription");
            Child pub = spawnExample(dir, mode, style, "publication");
            const bool started = sub.pid > 0 && pub.pid > 0;
            std::string seen;
            const bool received = started && outputShows(sub, "received data", std::chrono::seconds(20), seen);
            // The listener took the sample through the typed reader and printed it.
            const bool printed = received && outputShows(sub, "sample->tags: 0", std::chrono::seconds(5), seen) &&
                                 seen.find("sample->id: 0") != std::string::npos;
            std::string published;
            if (started) {
                outputShows(pub, "send a data", std::chrono::milliseconds(100), published);
            }
            stop(pub);
            stop(sub);
            ASSERT_TRUE(started);
            EXPECT_TRUE(received && printed)
                << "subscriber printed:\n" << seen << "\npublisher printed:\n" << published;
        }
    }
}

}  // namespace
