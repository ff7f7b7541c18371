// One clock server and three client processes step a forced clock 1,000
// times; prints the steps per second and the last GALT.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ClockService/src/cs_clock_client_private.h"
#include "ClockService/src/cs_clock_server_private.h"

namespace {

const ClockId kClock = 0xe8a3b1e5ULL;
const int kClients = 3;
const long kSteps = 1000;
const long kMs = 1000000L;
using Clock = std::chrono::steady_clock;

// A client: announce the first step until the clock runs, then every step.
int client()
{
    csc_init_client(kClock);
    timespec first = {0, kMs};
    const auto end = Clock::now() + std::chrono::seconds(60);
    do {
        if (Clock::now() > end) return 1;
        csc_advance_lt(&first);
    } while (csc_wait_clock_run(20) != 0);
    for (long i = 1; i <= kSteps; ++i) {
        timespec t = {i / 1000, (i % 1000) * kMs};
        if (csc_wait_clock_lt(&t) != 0) return 2;
        timespec now;
        csc_get_clock_lt(&now);
        if (now.tv_sec != t.tv_sec || now.tv_nsec != t.tv_nsec) return 3;
    }
    // The clock pauses at its last step.
    timespec beyond = {(kSteps + 1) / 1000, ((kSteps + 1) % 1000) * kMs};
    return csc_wait_clock_lt(&beyond) == -1 ? 0 : 4;
}

// Reaps the child within the limit; kills it past that.
int reap(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    int st = 0;
    pid_t r;
    while ((r = waitpid(pid, &st, WNOHANG)) == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (r == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int main()
{
    // The clients fork before this process makes any DDS entity.
    std::vector<pid_t> clients;
    for (int i = 0; i < kClients; ++i) {
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) _exit(client());
        clients.push_back(pid);
    }
    int failed = 0;
    if (css_create_clock(kClock) != 0) {
        std::fprintf(stderr, "the clock server could not be made\n");
        failed = 1;
    } else {
        timespec zero = {0, 0}, pause = {kSteps / 1000, (kSteps % 1000) * kMs};
        css_init_clock(kClock, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
        std::vector<cs_CLIENT_STATUS> rows;
        const auto end = Clock::now() + std::chrono::seconds(60);
        for (css::ClockServer::ReadAdTime(kClock, rows); rows.size() < (size_t)kClients && Clock::now() < end;
             css::ClockServer::ReadAdTime(kClock, rows)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto start = Clock::now();
        css_run_clock(kClock);
        cs_CLOCK_STATUS st{};
        for (css_get_clock_status(kClock, &st); st.state == cs_CLOCK_RUNNING && Clock::now() < end;
             css_get_clock_status(kClock, &st)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long steps = (long)(st.galt.tv_sec * 1000 + st.galt.tv_nsec / kMs);
        std::printf("%d client processes: %.0f steps/s; last GALT %lld.%09ld s (%s)\n", kClients,
                    (double)steps / seconds, (long long)st.galt.tv_sec, st.galt.tv_nsec,
                    st.state == cs_CLOCK_PAUSING ? "PAUSING" : "still running");
        if (st.state != cs_CLOCK_PAUSING || steps != kSteps) failed = 1;
    }
    for (pid_t pid : clients) {
        const int rc = reap(pid, std::chrono::seconds(30));
        if (rc != 0) {
            std::fprintf(stderr, "client %d ended with %d\n", (int)pid, rc);
            failed = 1;
        }
    }
    css_free_lock(kClock);
    return failed;
}
