// The data path's question to endpoint discovery per received DATA: which
// local readers get it. A steady stream from one writer and an alternating
// pair of writers, against a plain std::map lookup of the writer. Ends with
// the two ratio lines (loan time / std::map time).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <new>
#include <string>

#include "BenchSupport.h"
#include "QNSedp.h"

namespace {

// Times QNSedpLoanMatchedReadersForData on a hand-filled QNSedp and compares it with a std::map
// lookup of the same writers. Fixture supplies the two writers and readers, loans asks for a
// writer's readers and gives the loan back in each pass, and mapLookup is the baseline.
// RatioReporter keeps the times by benchmark name, from which main pairs BM_Loan with BM_Map for
// the steady and the alternating case.
GUID_t guid(QN_UINT32 pid, QN_UINT8 key, QN_UINT8 kind)
{
    GUID_t g;
    memset(&g, 0, sizeof g);
    g.m_prefix.m_processId = pid;
    g.m_entityId.entityKey[2] = key;
    g.m_entityId.entityKind = kind;
    return g;
}

// A bare endpoint-discovery record: two remote writers, each matched with one local reader.
struct Fixture {
    QNSedp sedp;
    DiscoveredWriterInfo infos[2];
    LocalEndpointNode nodes[2];
    GUID_t writers[2];
    GUID_t readers[2];
    Fixture()
    {
        // The record is zeroed first, since this would wipe the pointers set below.
        memset((void*)&sedp, 0, sizeof sedp);
        sedp.m_remoteWriter = new (std::nothrow) DiscoveryWriterMap();
        sedp.m_localReader = new (std::nothrow) LocalReaderMap();
        // No writer is remembered at the start: neither id is one of the fixture's, so the first
        // question is answered without a previous one.
        sedp.m_lastRemoteWriterId = GUID_UNKNOWN;
        sedp.m_lastLoanId = GUID_UNKNOWN;
        for (int i = 0; i < 2; i++) {
            // Writer 0 has process id 2 and key 1, reader 0 process id 1 and key 1; the second
            // pair has key 2.
            writers[i] = guid(2, (QN_UINT8)(i + 1), 0x02);
            readers[i] = guid(1, (QN_UINT8)(i + 1), 0x07);
            memset((void*)&infos[i], 0, sizeof infos[i]);
            memset((void*)&nodes[i], 0, sizeof nodes[i]);
            infos[i].m_matchedLocalReader = new (std::nothrow) GUIDSet();
            infos[i].m_matchedLocalReader->insert(readers[i]);
            nodes[i].m_remoteId = new (std::nothrow) GUIDSet();
            (*sedp.m_remoteWriter)[writers[i]] = &infos[i];
            (*sedp.m_localReader)[readers[i]] = &nodes[i];
        }
    }
    ~Fixture()
    {
        // Just the sets and the two maps were allocated. infos and nodes are members, and the maps
        // hold their addresses.
        for (int i = 0; i < 2; i++) {
            delete infos[i].m_matchedLocalReader;
            delete nodes[i].m_remoteId;
        }
        delete sedp.m_remoteWriter;
        delete sedp.m_localReader;
    }
};

void loans(benchmark::State& state, bool alternate)
{
    Fixture f;
    RTPSReceiver rx;
    memset(&rx, 0, sizeof rx);
    // Carries the readers' process id but key 0, while their keys are 1 and 2, so it singles out
    // neither.
    const GUID_t all = guid(1, 0, 0);
    unsigned i = 0;
    for (auto _ : state) {
        unsigned n = 0;
        // Alternating, i++ & 1 gives 0, 1, 0, 1, so the writer differs from the previous one in
        // each pass; steady asks for writer 0 throughout.
        LocalEndpointNode* c = QNSedpLoanMatchedReadersForData(&f.sedp, &rx, f.writers[alternate ? (i++ & 1) : 0], all, n);
        benchmark::DoNotOptimize(c);
        // Hands the node back, so that the next pass does not find it still on loan. One is
        // enough, as each writer has one matched reader.
        if (c) c->m_loaned = false;
    }
}

void mapLookup(benchmark::State& state, bool alternate)
{
    std::map<GUID_t, int, GUIDCompareClass> m;
    GUID_t w[2] = {guid(2, 1, 0x02), guid(2, 2, 0x02)};
    m[w[0]] = 1;
    m[w[1]] = 2;
    unsigned i = 0;
    for (auto _ : state) {
        auto it = m.find(w[alternate ? (i++ & 1) : 0]);
        benchmark::DoNotOptimize(it);
    }
}

void BM_LoanSteady(benchmark::State& s) { loans(s, false); }
void BM_LoanAlternating(benchmark::State& s) { loans(s, true); }
void BM_MapSteady(benchmark::State& s) { mapLookup(s, false); }
void BM_MapAlternating(benchmark::State& s) { mapLookup(s, true); }
BENCHMARK(BM_LoanSteady);
BENCHMARK(BM_LoanAlternating);
BENCHMARK(BM_MapSteady);
BENCHMARK(BM_MapAlternating);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Leaves out failed runs and aggregates such as the mean; with repetitions the last one's
        // time stays.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) times[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    static char name[] = "SedpLoans_bench.log";
    omkbench::startQuietLogger(name, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio = loan time / std::map lookup time\n");
    for (const char* k : {"Steady", "Alternating"}) {
        // A benchmark left out by a filter reads as 0 here, so the test of m prevents a division
        // by zero.
        double l = reporter.times[std::string("BM_Loan") + k], m = reporter.times[std::string("BM_Map") + k];
        if (m > 0) std::printf("%-12s ratio %.2f\n", k, l / m);
    }
    benchmark::Shutdown();
    return 0;
}
