// Result reporting shared by the benchmarks that compare bytes/s to a plain baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace omkbench {

// The plain baseline: a memcpy of n bytes per iteration.
inline void copyBaseline(benchmark::State& state, size_t n)
{
    std::vector<char> src(n, 1), dst(n);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Keeps bytes/s of every run so the ratios can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints every run but the base as its bytes/s over the base's, names padded to width.
    void printRatios(const std::string& baseName, double baseRate, int width) const
    {
        for (const auto& r : rates) {
            if (r.first != baseName) {
                printf("  %-*s %.3f\n", width, r.first.c_str(), r.second / baseRate);
            }
        }
    }
};

}  // namespace omkbench
