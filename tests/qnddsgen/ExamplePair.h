#pragma once
// Child processes of the example-pair tests: a spawned program in a folder
// with chosen standard streams, reading its output up to a bounded deadline,
// and reaping it within a limit.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"

namespace examplepair {

using Clock = std::chrono::steady_clock;

// A child running argv in `dir` with stdin from `in` and stdout/stderr to `out`.
inline pid_t spawn(const std::vector<std::string>& argv, const std::string& dir, int in, int out)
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
inline bool readUntil(int fd, std::string& text, Clock::time_point deadline, Pred until)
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
inline int reap(pid_t pid, std::chrono::milliseconds limit)
{
    int st = 0;
    return childtest::reapWithin(pid, &st, limit) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1000;
}

struct PairResult
{
    bool received = false;  // the subscriber printed the awaited text in time
    std::string out;        // all the subscriber printed ("\r\n" line ends)
    int subStatus = 0;      // its exit status after the end of its input
};

// Runs a publisher and a subscriber in `dir` until what the subscriber
// printed satisfies `done` (30 s at most), then ends the subscriber's input:
// with `cleanUp` it must exit by itself, else it is killed. Both are always reaped.
template <class Done>
inline PairResult runPairUntil(const std::vector<std::string>& pubArgv, const std::vector<std::string>& subArgv,
                               const std::string& dir, Done done, bool cleanUp = true)
{
    PairResult r;
    // Close-on-exec everywhere: a child holding the input's write end
    // would keep the subscriber from ever seeing its end.
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int master = -1, slave = -1;
    int input[2];
    // A terminal on the subscriber's output keeps its printf line-buffered.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe2(input, O_CLOEXEC) != 0) {
        r.out = "no terminal or pipe for the pair";
        return r;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    pid_t pub = spawn(pubArgv, dir, devnull, devnull);
    pid_t sub = spawn(subArgv, dir, input[0], slave);
    close(slave);
    close(input[0]);
    close(devnull);
    r.received = readUntil(master, r.out, Clock::now() + std::chrono::seconds(30), [&] { return done(r.out); });
    close(input[1]);  // end of input: a C subscriber cleans up
    if (cleanUp) {
        r.subStatus = reap(sub, std::chrono::seconds(30));
    } else {
        kill(sub, SIGKILL);
        reap(sub, std::chrono::seconds(10));
    }
    readUntil(master, r.out, Clock::now(), [] { return false; });
    close(master);
    kill(pub, SIGKILL);
    reap(pub, std::chrono::seconds(10));
    return r;
}

// Runs the pair until the subscriber prints `printed`; see runPairUntil.
inline PairResult runPair(const std::vector<std::string>& pubArgv, const std::vector<std::string>& subArgv,
                          const std::string& dir, const std::string& printed, bool cleanUp = true)
{
    return runPairUntil(
        pubArgv, subArgv, dir, [&](const std::string& out) { return out.find(printed) != std::string::npos; },
        cleanUp);
}

// How often `part` stands in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

}  // namespace examplepair
