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
    long long readBytes = -1;  // what the body read from files, pipes and devices; -1 when unknown
};

// Bytes this process has read so far ("rchar" of /proc/self/io), -1 when
// the system does not say.
inline long long bytesReadSoFar()
{
    FILE* f = std::fopen("/proc/self/io", "r");
    if (f == nullptr) return -1;
    long long n = -1;
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "rchar: %lld", &n) == 1) break;
    std::fclose(f);
    return n;
}

// Runs body in a forked child with its standard error and output captured;
// a child still running after kStallLimit is killed. How much the body read
// tells a reader that refused a file at once from one that read it first,
// on any machine.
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
        const long long readBefore = bytesReadSoFar();
        const auto began = std::chrono::steady_clock::now();
        const int result = body();
        std::fflush(nullptr);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
        const long long readAfter = bytesReadSoFar();
        const long long read = readBefore >= 0 && readAfter >= 0 ? readAfter - readBefore : -1;
        // The time and the bytes read go up the channel as decimal numbers,
        // a space between, a full stop after.
        for (const char c : std::to_string(ms) + " " + std::to_string(read) + ".") ch.send(c);
        return result;
    });
    if (started) {
        std::string figures;
        for (char c = 0; (c = child.channel().receive(omktest::kStallLimit)) != 0 && c != '.';) figures += c;
        run.status = child.reap(omktest::kStallLimit);
        long long ms = -1, read = -1;
        if (run.status != -1 && std::sscanf(figures.c_str(), "%lld %lld", &ms, &read) == 2) {
            run.elapsedMs = ms;
            run.readBytes = read;
        }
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
