// A data writer's history cycle (obtain a record, fill its payload, mark it
// sent and acknowledged) against malloc, memcpy and free of the same bytes,
// for 64 B and 1 KiB samples. Heap allocations inside the measured cycles
// (after a warm-up) are counted and printed: the history's steady state makes
// none.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "../tests/support/WriterHistoryFixture.h"
#include "BenchSupport.h"

// Times a writer history's obtain, fill and acknowledge cycle against plain heap use of the same
// size. The malloc defined here forwards to __libc_malloc and counts calls only while g_counting
// is set, which HistoryObtainFillAck does around its timed loop. main runs both benchmarks through
// a RateReporter, then looks up their rates by name to print the ratios and the allocation total.
extern "C" void* __libc_malloc(size_t);

namespace {
std::atomic<bool> g_counting{false};
std::atomic<unsigned long long> g_mallocs{0};
}  // namespace

// Counts the heap allocations of the measured loops; everything else passes through.
extern "C" void* malloc(size_t n)
{
    // The counter is process-wide, so a malloc on any thread counts while the flag is set.
    if (g_counting.load(std::memory_order_relaxed)) {
        g_mallocs.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_malloc(n);
}

namespace {

// Sums the counts of each run, including the shorter trial runs the library makes to choose an
// iteration count; heap_allocs shows one run alone.
unsigned long long g_historyAllocs = 0;

void BaselineMallocCopyFree(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    std::vector<char> src(n, 7);
    for (auto _ : state) {
        char* p = static_cast<char*>(malloc(n));
        memcpy(p, src.data(), n);
        // Keeps the compiler from dropping the malloc, copy and free as unused work.
        benchmark::DoNotOptimize(p);
        free(p);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

void HistoryObtainFillAck(benchmark::State& state)
{
    const QN_UINT32 n = (QN_UINT32)state.range(0);
    omktest::WriterHistoryFixture f;
    f.build([](DDS_DataWriterQos& q) { q.history.depth = 16; }, [](WriterInfo& st) { st.fragmentLength = 8192; });
    InstanceInfo* inst = f.newInstance(1);
    std::vector<char> src(n, 7);
    auto cycle = [&]() {
        f.lock();
        WriterSampleDataContainer* s = nullptr;
        if (f.sm->obtainSample(*inst, n, s) != DDS_RETCODE_OK) {
            f.unlock();
            return false;
        }
        inst->samples.addSample(s);
        s->instanceInfoRef = inst;
        // The payload starts 4 bytes into the buffer, while userDataLen counts just the n payload
        // bytes.
        memcpy(s->sampleBuf->buf + 4, src.data(), n);
        s->userDataLen = n;
        s->sampleState = SAMPLESTATE_SENT;
        f.sm->sampleAcked(s);
        f.unlock();
        return true;
    };
    // Runs four times the depth of 16, so that first-use allocations fall before counting starts.
    for (int i = 0; i < 64; ++i) {
        cycle();
    }
    g_mallocs = 0;
    g_counting = true;
    for (auto _ : state) {
        if (!cycle()) {
            state.SkipWithError("obtain failed");
            break;
        }
    }
    // Counting stops before the counters map is touched, since inserting a key allocates.
    g_counting = false;
    g_historyAllocs += g_mallocs.load();
    state.counters["heap_allocs"] = (double)g_mallocs.load();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
    f.lock();
    DataWriterDeleteInstance(inst);
    f.unlock();
    f.teardown();
}

BENCHMARK(BaselineMallocCopyFree)->Arg(64)->Arg(1024);
BENCHMARK(HistoryObtainFillAck)->Arg(64)->Arg(1024);

}  // namespace

int main(int argc, char** argv)
{
    static char logName[] = "writer-history-bench";
    omkbench::startQuietLogger(logName, QNLOG_ERROR | QNLOG_WARNING);
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("history cycle over malloc+memcpy+free (bytes/s ratio):\n");
    // Must match the Arg values above: the library names a run by function and argument, as in
    // HistoryObtainFillAck/64.
    for (const char* size : {"64", "1024"}) {
        printf("  %4s B  %.3f\n", size,
               reporter.ratio(std::string("HistoryObtainFillAck/") + size,
                              std::string("BaselineMallocCopyFree/") + size));
    }
    printf("heap allocations in measured history cycles: %llu\n", g_historyAllocs);
    benchmark::Shutdown();
    return 0;
}
