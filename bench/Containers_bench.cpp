// QNMap (heap and pool nodes) against std::map: insert, find and iterate at
// 10^3 and 10^6 elements. Ends with one ratio line per case (QNMap / std::map
// time; below 1 means QNMap is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "QNMap.h"
#include "QNMemPoolAllocator.h"

namespace {

typedef std::map<uint64_t, uint64_t> StdMap;
typedef QNMap<uint64_t, uint64_t, _less<uint64_t>, QNBasicAllocator<QNPair<const uint64_t, uint64_t> > >
    HeapMap;
typedef QNMap<uint64_t, uint64_t, _less<uint64_t>,
              QNMemPoolAllocator<QNPair<const uint64_t, uint64_t> > >
    PoolMap;

const std::vector<uint64_t>& keys(size_t n)
{
    static std::map<size_t, std::vector<uint64_t> > cache;
    std::vector<uint64_t>& k = cache[n];
    if (k.empty()) {
        std::mt19937_64 rng(42);
        k.resize(n);
        for (uint64_t& x : k) x = rng();
    }
    return k;
}

const std::vector<uint64_t>& probes(size_t n)
{
    static std::map<size_t, std::vector<uint64_t> > cache;
    std::vector<uint64_t>& p = cache[n];
    if (p.empty()) {
        p = keys(n);
        std::shuffle(p.begin(), p.end(), std::mt19937_64(7));
    }
    return p;
}

void put(StdMap& m, uint64_t k) { m.insert(std::make_pair(k, k)); }
template <class M>
void put(M& m, uint64_t k)
{
    m.insert(QNMakePair(k, k));
}

template <class M>
void BM_Insert(benchmark::State& state)
{
    const std::vector<uint64_t>& k = keys(size_t(state.range(0)));
    for (auto _ : state) {
        M m;
        for (uint64_t x : k) put(m, x);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(k.size()));
}

template <class M>
void BM_Find(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    M m;
    for (uint64_t x : keys(n)) put(m, x);
    const std::vector<uint64_t>& p = probes(n);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint64_t x : p) sum += m.find(x)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

template <class M>
void BM_Iterate(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    M m;
    for (uint64_t x : keys(n)) put(m, x);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (typename M::iterator it = m.begin(); it != m.end(); ++it) sum += it->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

#define CONTAINER_BENCH(op)                                                            \
    BENCHMARK_TEMPLATE(BM_##op, StdMap)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);  \
    BENCHMARK_TEMPLATE(BM_##op, HeapMap)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(BM_##op, PoolMap)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

CONTAINER_BENCH(Insert)
CONTAINER_BENCH(Find)
CONTAINER_BENCH(Iterate)

// Keeps the console output and remembers the time per iteration of each run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[name] = r.GetAdjustedRealTime();  // with repetitions: the median
                medians[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !medians[name]) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        // Creates the process-wide pools and faults in their first chunks,
        // so the first timed pool run does not carry that one-time cost.
        PoolMap warm;
        for (uint64_t x : keys(1000000)) put(warm, x);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio = QNMap time / std::map time (below 1: QNMap faster)\n");
    for (const char* op : {"Insert", "Find", "Iterate"}) {
        for (const char* n : {"1000", "1000000"}) {
            std::string base = std::string("BM_") + op + "<StdMap>/" + n;
            auto b = reporter.times.find(base);
            if (b == reporter.times.end() || b->second <= 0) continue;
            for (const char* kind : {"HeapMap", "PoolMap"}) {
                auto q = reporter.times.find(std::string("BM_") + op + "<" + kind + ">/" + n);
                if (q == reporter.times.end()) continue;
                std::printf("%-8s n=%-8s %-8s ratio %.2f\n", op, n, kind, q->second / b->second);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
