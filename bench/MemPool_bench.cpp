// QNMalloc/QNDealloc against malloc/free for blocks of one size, on 1 and 8
// threads: alternating allocate/release, bursts (64 allocations, then 64
// releases) and blocks released on another thread than their allocator's.
// Ends with the ratio of each pair measured in this run (medians of three).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QNMemPool.h"

namespace {

const int kBurst = 64;

struct PoolAlloc {
    static void* get(size_t n) { return QNMalloc(NULL, (unsigned)n); }
    static void put(void* p) { QNDealloc(NULL, p); }
};

struct SysAlloc {
    static void* get(size_t n) { return malloc(n); }
    static void put(void* p) { free(p); }
};

template <class A>
void alternate(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    for (auto _ : state) {
        char* p = static_cast<char*>(A::get(size));
        p[0] = 1;
        benchmark::DoNotOptimize(p);
        A::put(p);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class A>
void burst(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    void* blocks[kBurst];
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            blocks[i] = A::get(size);
            static_cast<char*>(blocks[i])[0] = (char)i;
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBurst; ++i) {
            A::put(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

// One-way ring from a thread to its partner (thread index ^ 1).
struct Ring {
    static const size_t kSize = 1024;
    void* slots[kSize];
    alignas(64) std::atomic<size_t> head{0};  // next to read (consumer)
    alignas(64) std::atomic<size_t> tail{0};  // next to write (producer)
    alignas(64) std::atomic<bool> producerDone{false};

    bool push(void* p)
    {
        size_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) == kSize) {
            return false;
        }
        slots[t % kSize] = p;
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    void* pop()
    {
        size_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire)) {
            return nullptr;
        }
        void* p = slots[h % kSize];
        head.store(h + 1, std::memory_order_release);
        return p;
    }
};

Ring g_rings[8];  // ring i carries blocks from thread i to thread i ^ 1

// Each thread allocates bursts that its partner releases, and releases the
// partner's: every block crosses threads once.
template <class A>
void crossThread(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    const int me = state.thread_index();
    Ring& out = g_rings[me];
    Ring& in = g_rings[me ^ 1];
    // The previous run left every ring empty; only its flag is reset here,
    // before the start barrier.
    out.producerDone.store(false);
    auto drainIn = [&in] {
        while (void* p = in.pop()) {
            A::put(p);
        }
    };
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            void* p = A::get(size);
            static_cast<char*>(p)[0] = (char)i;
            if (!out.push(p)) {
                drainIn();
                // A partner far behind (or waiting at the end of its loop)
                // takes no more: release here rather than wait for it.
                if (!out.push(p)) {
                    A::put(p);
                }
            }
        }
        drainIn();
    }
    out.producerDone.store(true, std::memory_order_release);
    while (!in.producerDone.load(std::memory_order_acquire)) {
        drainIn();
    }
    drainIn();
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void registerAll()
{
    struct Kind {
        const char* name;
        void (*pool)(benchmark::State&);
        void (*sys)(benchmark::State&);
        std::vector<int> threads;
    } kinds[] = {
        {"alternate", alternate<PoolAlloc>, alternate<SysAlloc>, {1, 8}},
        {"burst", burst<PoolAlloc>, burst<SysAlloc>, {1, 8}},
        {"cross", crossThread<PoolAlloc>, crossThread<SysAlloc>, {2, 8}},
    };
    // Each pair runs back to back, so a change of machine load or clock
    // speed during the run meets both sides alike.
    for (const Kind& k : kinds) {
        for (int t : k.threads) {
            for (int size = 16; size <= 4096; size *= 4) {
                for (auto side : {std::make_pair("QNMalloc", k.pool), std::make_pair("malloc", k.sys)}) {
                    benchmark::RegisterBenchmark((std::string(side.first) + "/" + k.name).c_str(), side.second)
                        ->Arg(size)
                        ->Threads(t)
                        ->UseRealTime()
                        ->MinTime(0.2)
                        ->Repetitions(3)
                        ->ReportAggregatesOnly(true);
                }
            }
        }
    }
}

// Prints the usual table and keeps the times to compare the pairs at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions: other processes on the machine disturb single runs.
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
                continue;
            }
            std::string name = run.run_name.str();
            bool pooled = name.rfind("QNMalloc/", 0) == 0;
            std::string key = name.substr(name.find('/') + 1);
            // Only case, size and threads tell the pairs apart.
            for (const char* part : {"/min_time:0.200", "/repeats:3", "/real_time"}) {
                size_t at = key.find(part);
                if (at != std::string::npos) {
                    key.erase(at, strlen(part));
                }
            }
            (pooled ? m_pool : m_sys)[key] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s %12s %8s\n", "case/size/threads", "QNMalloc ns", "malloc ns", "ratio");
        for (const auto& entry : m_pool) {
            auto it = m_sys.find(entry.first);
            if (it == m_sys.end() || it->second <= 0) {
                continue;
            }
            std::printf("%-40s %12.1f %12.1f %8.2f\n", entry.first.c_str(), entry.second, it->second,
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
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
