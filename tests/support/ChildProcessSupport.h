#pragma once
// Bounded reaping of forked test children, and a child run with its output
// captured.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "PeerProcess.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace childtest {

// waitpid with a deadline: the child's pid once it has ended, or -1 after
// killing and reaping a child that did not end in time.
inline pid_t reapWithin(pid_t pid, int* status, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    pid_t got = 0;
    omktest::waitUntil(
        [&] {
            got = waitpid(pid, status, WNOHANG);
            return got != 0;
        },
        timeout);
    if (got == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, status, 0);
        return -1;
    }
    return got;
}

struct ChildRun {
    int status = -1;         // the body's result; -1 when it hung and was killed
    std::string err;         // what it wrote on standard error and output
    long long elapsedMs = -1;  // from the start of the body to its end, as the child measured
};

// Runs body in a forked child with its standard error and output captured;
// a child still running after kStallLimit is killed.
inline ChildRun runCaptured(const std::function<int()>& body)
{
    ChildRun run;
    char name[] = "/tmp/child-output-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return run;
    ::unlink(name);
    omktest::PeerProcess child;
    const bool started = child.start([&](const omktest::PeerProcess::Channel& ch) {
        ::dup2(fd, 2);
        ::dup2(fd, 1);
        const auto began = std::chrono::steady_clock::now();
        const int result = body();
        std::fflush(nullptr);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
        // The time goes up the channel as decimal digits and a full stop.
        for (const char c : std::to_string(ms) + ".") ch.send(c);
        return result;
    });
    if (started) {
        std::string digits;
        for (char c = 0; (c = child.channel().receive(omktest::kStallLimit)) != 0 && c != '.';) digits += c;
        run.status = child.reap(omktest::kStallLimit);
        if (!digits.empty() && run.status != -1) run.elapsedMs = std::stoll(digits);
    }
    std::string text;
    char block[4096];
    ssize_t n = 0;
    ::lseek(fd, 0, SEEK_SET);
    while ((n = ::read(fd, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(n));
    ::close(fd);
    run.err = text;
    return run;
}

}  // namespace childtest
