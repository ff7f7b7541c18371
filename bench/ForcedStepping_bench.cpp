// Forced stepping over many processes on 127.0.0.1. The baseline: a bare
// QNDDS lockstep over the same number of processes in the same run (see
// Lockstep.h). The program also serves as one side of the lockstep for the
// script that spreads it over simulated hosts:
//   ForcedStepping_bench lockstep-worker INDEX PROCESSES
//   ForcedStepping_bench lockstep-coordinator PROCESSES ROUNDS [WHERE]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "Lockstep.h"
#include "LoopbackOnly.h"

namespace {

using omktest::PeerProcess;
using std::chrono::milliseconds;

struct Scenario {
    int processes;
    int rounds;
};
const Scenario kScenarios[] = {{10, 10000}, {100, 2000}};

bool number(const char* text, int low, int high, int* out)
{
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = (int)v;
    return true;
}

// The lockstep over forked processes: the coordinator's figures.
lockstep::Result forkedLockstep(const Scenario& s)
{
    lockstep::Result res;
    res.processes = s.processes;
    res.status = 1;
    std::vector<std::unique_ptr<PeerProcess>> workers;
    for (int i = 0; i < s.processes; ++i) {
        workers.emplace_back(new PeerProcess());
        if (!workers.back()->start([i, &s](const PeerProcess::Channel&) { return lockstep::worker(i, s.processes); })) {
            workers.pop_back();
            break;
        }
    }
    PeerProcess coordinator;
    if ((int)workers.size() == s.processes && coordinator.start([&s](const PeerProcess::Channel& c) {
            const lockstep::Result r = lockstep::coordinator(s.processes, s.rounds);
            return ::write(c.out, &r, sizeof r) == (ssize_t)sizeof r ? r.status : 1;
        })) {
        lockstep::Result got;
        if (lockstep::readAll(coordinator.channel().in, &got, sizeof got, 480000)) res = got;
    }
    if (coordinator.reap(milliseconds(30000)) != 0 && res.status == 0) res.status = 1;
    for (size_t i = 0; i < workers.size(); ++i) {
        const int rc = workers[i]->reap(milliseconds(30000));
        if (rc != 0) {
            fprintf(stderr, "lockstep process %zu of %d ended with %d\n", i, s.processes, rc);
            if (res.status == 0) res.status = 1;
        }
    }
    return res;
}

int usage()
{
    fprintf(stderr,
            "usage: ForcedStepping_bench\n"
            "       ForcedStepping_bench lockstep-worker INDEX PROCESSES\n"
            "       ForcedStepping_bench lockstep-coordinator PROCESSES ROUNDS [WHERE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int index = 0, processes = 0, rounds = 0;
    if (argc == 4 && strcmp(argv[1], "lockstep-worker") == 0) {
        if (!number(argv[3], 2, 1000, &processes) || !number(argv[2], 0, processes - 1, &index)) return usage();
        return lockstep::worker(index, processes);
    }
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "lockstep-coordinator") == 0) {
        if (!number(argv[2], 2, 1000, &processes) || !number(argv[3], 10, 10000000, &rounds)) return usage();
        const lockstep::Result r = lockstep::coordinator(processes, rounds);
        lockstep::print(r, argc == 5 ? argv[4] : "");
        return r.status;
    }
    if (argc != 1) return usage();
    // Participants announce themselves on every interface: loopback only.
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    int failed = 0;
    std::vector<lockstep::Result> bare;
    for (const Scenario& s : kScenarios) {
        bare.push_back(forkedLockstep(s));
        lockstep::print(bare.back(), "");
        if (bare.back().status != 0 || bare.back().lost() != 0 || bare.back().gaps != 0) failed = 1;
    }
    printf("bare QNDDS lockstep, %d processes: %.0f rounds/s; %d processes: %.0f rounds/s\n", bare[0].processes,
           bare[0].rate(), bare[1].processes, bare[1].rate());
    return failed;
}
