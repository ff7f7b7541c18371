// Reliable KEEP_ALL streams through receive loss: 100,000 samples of 1 KiB
// with 0, 1, 10 and 20 % of the datagrams of both directions dropped by the
// receive path's seeded fault hook, and 200 KB samples (fragmented) without
// and with 10 % loss. Writer history 1,024 (64 for the large samples),
// heartbeat period 100 ms, the reader's settings the defaults. Each row
// prints its time, samples/s and the ratio to the lossless row of its size,
// marked when below the goal (10 % loss: a quarter of the lossless rate,
// 20 %: a tenth); every sample must arrive once and in order, or the program
// fails.
#include <stdio.h>
#include <stdlib.h>

#include "../tests/support/LossyReliableRun.h"
#include "BenchSupport.h"
#include "LoopbackOnly.h"

namespace {

struct Line {
    const char* what;
    lossrun::Row row;
    double goal;  // least ratio to the lossless row; 0: none
};

}  // namespace

int main(int argc, char** argv)
{
    // --quick: a tenth of the samples; --nack=N: N samples asked for per
    // ACKNACK instead of the reader's default. To try settings by hand.
    bool quick = false;
    QN_UINT32 nack = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--quick") == 0) quick = true;
        if (strncmp(argv[i], "--nack=", 7) == 0) nack = (QN_UINT32)atoi(argv[i] + 7);
    }
    const QN_UINT32 small = quick ? 10000 : 100000, large = quick ? 200 : 2000;
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    DomainParticipantFactoryImpl* f = omkbench::startQuietFactory();
    if (f == nullptr) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    const Line lines[] = {
        {"1 KiB, no loss", {0.0, 1024, small, 1024}, 0},
        {"1 KiB, 1 % loss", {0.01, 1024, small, 1024}, 0},
        {"1 KiB, 10 % loss", {0.10, 1024, small, 1024}, 0.25},
        {"1 KiB, 20 % loss", {0.20, 1024, small, 1024}, 0.10},
        {"200 KB, no loss", {0.0, 200 * 1024, large, 64}, 0},
        {"200 KB, 10 % loss", {0.10, 200 * 1024, large, 64}, 0},
    };
    // NACKs: ACKNACKs that asked for samples; twice: DATA the reader
    // received again after it had it (repairs sent more often than needed).
    printf("%-20s %9s %8s %12s %7s %9s %8s %s\n", "row", "samples", "time s", "samples/s", "ratio", "NACKs", "twice",
           "");
    double lossless = 0;
    bool ok = true;
    QN_UINT64 seed = 83;
    for (const Line& l : lines) {
        const lossrun::Result r = lossrun::run(f, 88, l.row, seed++, std::chrono::milliseconds(600000), nack);
        if (l.row.loss == 0) lossless = r.rate();
        const double ratio = lossless > 0 ? r.rate() / lossless : 0.0;
        const bool exact = r.setUp && r.complete && r.outOfOrder == 0 && r.badContents == 0 && r.lost == 0;
        const bool fast = l.goal == 0 || ratio >= l.goal;
        ok = ok && exact;  // a slow row is reported, a wrong one fails
        printf("%-20s %9u %8.2f %12.0f %7.3f %9llu %8llu %s%s\n", l.what, r.taken, r.seconds, r.rate(), ratio,
               (unsigned long long)r.nacks, (unsigned long long)r.duplicates, exact ? "every sample once, in order" : "INCOMPLETE OR OUT OF ORDER",
               fast ? "" : " (below the goal)");
        fflush(stdout);
    }
    DomainParticipantFactoryFinalizeInstance();
    return ok ? 0 : 1;
}
