// The pair mode on Linux: both roles as children of this program.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

pid_t start(char** argv, const char* role)
{
    std::vector<char*> args;
    args.push_back(argv[0]);
    args.push_back(const_cast<char*>(role));
    for (int i = 1; argv[i] != nullptr; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv("/proc/self/exe", args.data());
        _exit(127);
    }
    return pid;
}

// The exit status of pid, killing it when it is still running at end.
int reap(pid_t pid, Clock::time_point end)
{
    int st = 0;
    pid_t r = 0;
    while ((r = waitpid(pid, &st, WNOHANG)) == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    if (r == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    return r == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int runPair(char** argv)
{
    const pid_t subscriber = start(argv, "subscribe");
    const pid_t publisher = subscriber > 0 ? start(argv, "publish") : -1;
    if (subscriber < 0 || publisher < 0) {
        fprintf(stderr, "could not start the pair\n");
        if (subscriber > 0) reap(subscriber, Clock::now());
        return 1;
    }
    const Clock::time_point end = Clock::now() + milliseconds(100000);
    const int ps = reap(publisher, end), ss = reap(subscriber, end);
    printf("pair: publisher %s, subscriber %s\n", ps == 0 ? "ok" : "failed", ss == 0 ? "ok" : "failed");
    return ps == 0 && ss == 0 ? 0 : 1;
}

