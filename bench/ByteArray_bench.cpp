// Byte array against std::string on the same inputs: appending, the
// copy-on-write detach of a shared copy, and substring search.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "QNBase/QNByteArray.h"

using base::CByteArray;

namespace {

// Runs three pairs of benchmarks, one of each pair on CByteArray and the other on std::string with
// the same input and the same work. RatioReporter records the time per iteration of each run while
// the normal console table is printed. main then rebuilds the benchmark names for each case and
// divides the two times, so the function names must keep the form BM_case_ByteArray and
// BM_case_StdString.
const int kAppendCount = 4096;
const int kDetachSize = 4096;
const int kHaystackSize = 64 * 1024;

std::string makeHaystack(const std::string& needle) {
    std::string hay;
    hay.reserve(kHaystackSize + needle.size());
    unsigned seed = 7;
    while (int(hay.size()) < kHaystackSize) {
        // The fixed seed gives the same text in each run, and unsigned overflow simply wraps.
        seed = seed * 1103515245u + 12345u;
        // Taking the value modulo 20 yields only the letters a to t. The needle has a dash as its
        // fourth character, so the text before it can match at most its first three letters and
        // the only hit is at position 65536.
        hay += char('a' + (seed >> 16) % 20);
    }
    hay += needle;  // one hit at the very end
    return hay;
}

const std::string& needleText() {
    static const std::string n = "the-needle-at-the-end";
    return n;
}

const std::string& haystackText() {
    static const std::string h = makeHaystack(needleText());
    return h;
}

void BM_Append_ByteArray(benchmark::State& state) {
    for (auto _ : state) {
        CByteArray a;
        // The mask cycles through 16 letters, a to p, one append call per character.
        for (int i = 0; i < kAppendCount; ++i) a.append(char('a' + (i & 15)));
        a.append("0123456789", 10);
        benchmark::DoNotOptimize(a.constData());
    }
    // Counts the 4096 single-character appends; the ten characters added at the end are left out
    // on both sides.
    state.SetItemsProcessed(state.iterations() * kAppendCount);
}

void BM_Append_StdString(benchmark::State& state) {
    for (auto _ : state) {
        std::string a;
        for (int i = 0; i < kAppendCount; ++i) a.push_back(char('a' + (i & 15)));
        a.append("0123456789", 10);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * kAppendCount);
}

void BM_Detach_ByteArray(benchmark::State& state) {
    // Stays alive through the loop and keeps a second reference to the bytes, so the write in each
    // round has to detach.
    const CByteArray source(kDetachSize, 'x');
    for (auto _ : state) {
        CByteArray copy = source;  // shares
        copy.data()[0] = 'y';      // first write copies the bytes
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetBytesProcessed(state.iterations() * kDetachSize);
}

void BM_Detach_StdString(benchmark::State& state) {
    const std::string source(kDetachSize, 'x');
    for (auto _ : state) {
        std::string copy = source;  // copies at once
        copy[0] = 'y';
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * kDetachSize);
}

void BM_IndexOf_ByteArray(benchmark::State& state) {
    const CByteArray hay(haystackText().data(), int(haystackText().size()));
    const CByteArray needle(needleText().data(), int(needleText().size()));
    for (auto _ : state) {
        int pos = hay.indexOf(needle);
        benchmark::DoNotOptimize(pos);
    }
    // The only hit is at the end, so a search covers the whole text: 65536 letters plus the 21 of
    // the needle, 65557 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t(haystackText().size()));
}

void BM_IndexOf_StdString(benchmark::State& state) {
    const std::string& hay = haystackText();
    const std::string& needle = needleText();
    for (auto _ : state) {
        size_t pos = hay.find(needle);
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(haystackText().size()));
}

BENCHMARK(BM_Append_ByteArray);
BENCHMARK(BM_Append_StdString);
BENCHMARK(BM_Detach_ByteArray);
BENCHMARK(BM_Detach_StdString);
BENCHMARK(BM_IndexOf_ByteArray);
BENCHMARK(BM_IndexOf_StdString);

// Keeps the time per iteration of every run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Mean, median and other aggregate rows of repeated runs are passed over; among
        // repetitions of one benchmark the last time stored wins.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ntime ratio CByteArray / std::string (below 1: byte array faster):\n");
    const char* cases[] = {"Append", "Detach", "IndexOf"};
    for (const char* c : cases) {
        const std::string ours = std::string("BM_") + c + "_ByteArray";
        const std::string plain = std::string("BM_") + c + "_StdString";
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(plain);
        // A case is dropped when a filter left out either half. Otherwise 50 ns against 100 ns
        // prints 0.50.
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("  %-8s %.2f\n", c, a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
