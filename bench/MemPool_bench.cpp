// QNMalloc/QNDealloc against malloc/free: batches of blocks of one size,
// single- and multi-threaded. Ends with the ratio of each pair.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "QNMemPool.h"

namespace {

const int kBatch = 32;

void BM_QNMalloc(benchmark::State& state)
{
    const unsigned size = (unsigned)state.range(0);
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = QNMalloc(NULL, size);
            static_cast<char*>(blocks[i])[0] = (char)i;
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) {
            QNDealloc(NULL, blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = malloc(size);
            static_cast<char*>(blocks[i])[0] = (char)i;
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) {
            free(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_QNMalloc)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(8)->UseRealTime();

// Prints the usual table and keeps the times to compare the pairs at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            std::string name = run.benchmark_name();
            bool pooled = name.rfind("BM_QNMalloc", 0) == 0;
            std::string key = name.substr(name.find('/'));
            (pooled ? m_pool : m_sys)[key] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %14s %14s %10s\n", "size/threads", "QNMalloc ns", "malloc ns", "ratio");
        for (const auto& entry : m_pool) {
            auto it = m_sys.find(entry.first);
            if (it == m_sys.end() || it->second <= 0) {
                continue;
            }
            std::printf("%-24s %14.1f %14.1f %10.2f\n", entry.first.c_str(), entry.second, it->second,
                        entry.second / it->second);
        }
        std::printf("ratio = QNMalloc/QNDealloc time over malloc/free time (below 1 is faster)\n");
    }

private:
    std::map<std::string, double> m_pool;
    std::map<std::string, double> m_sys;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
