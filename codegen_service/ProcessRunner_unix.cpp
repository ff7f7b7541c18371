#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

typedef std::chrono::steady_clock Clock;

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

int pollTimeoutMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000 ? 1000 : int(left) + 1;
}

// Reads what one pipe has; false at its end.
bool drain(Fd& pipe, std::string& kept, std::size_t& total, std::size_t limit, std::size_t& dropped)
{
    char block[4096];
    const ssize_t n = ::read(pipe.fd, block, sizeof block);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
        pipe.reset();
        return false;
    }
    std::size_t take = std::size_t(n);
    if (total + take > limit) take = limit > total ? limit - total : 0;
    kept.append(block, take);
    total += take;
    dropped += std::size_t(n) - take;
    return true;
}

// Waits for the child until the deadline; false when it is still running.
bool reapBy(pid_t pid, Clock::time_point deadline, int& wstatus)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return true;  // nothing left to reap
        if (Clock::now() >= deadline) return false;
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

RunOutcome runCommand(const std::string& program, const std::vector<std::string>& args, std::string& output,
                      std::chrono::milliseconds timeout, std::size_t outputLimit)
{
    RunOutcome outcome;
    if (program.empty() || program[0] != '/') {
        outcome.error = "not an absolute program path: " + program;
        return outcome;
    }
    // Close-on-exec everywhere: only this run's write ends, put onto the
    // child's standard output and error, reach its child, so concurrent runs
    // never hold each other's pipes open.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        outcome.error = errnoText("pipe", errno);
        return outcome;
    }
    Fd outRead, outWrite, errRead, errWrite;
    outRead.fd = outPipe[0];
    outWrite.fd = outPipe[1];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        outcome.error = errnoText("pipe", errno);
        return outcome;
    }
    errRead.fd = errPipe[0];
    errWrite.fd = errPipe[1];

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
    // Its own process group, so a time-out takes its descendants too; default
    // signal handling and an open mask, whatever the service itself uses.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        outcome.error = errnoText(("cannot start " + program).c_str(), rc);
        return outcome;
    }
    outWrite.reset();
    errWrite.reset();

    const Clock::time_point deadline = Clock::now() + timeout;
    std::string out, err;
    std::size_t total = 0, dropped = 0;
    bool timedOut = false;
    while (outRead.fd >= 0 || errRead.fd >= 0) {
        if (Clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {errRead.fd, POLLIN, 0}};
        const int n = ::poll(fds, 2, pollTimeoutMs(deadline));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        if (fds[0].revents) drain(outRead, out, total, outputLimit, dropped);
        if (fds[1].revents) drain(errRead, err, total, outputLimit, dropped);
    }

    int wstatus = 0;
    if (!timedOut && !reapBy(pid, deadline, wstatus)) timedOut = true;
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        outcome.state = RunOutcome::TimedOut;
    } else {
        outcome.state = RunOutcome::Exited;
        outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    output += out;
    output += err;
    if (dropped > 0) output += "\n[" + std::to_string(dropped) + " bytes of tool output dropped]\n";
    return outcome;
}
