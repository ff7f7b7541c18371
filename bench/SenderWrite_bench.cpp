// The price of an output's gate on the write path: one INT32 sample through
// CSender::write (gate, checks, network time stamp, the binding's write
// function, statistics) against the bare part a sender cannot do without
// (time stamp and the call of the write function), and the gate's passage
// alone against one shared atomic count up and down; each from 1 and from 4
// threads writing the same output at once, with the heap allocations per
// write. The write function does nothing, so that only the kernel's own
// work is measured.
#include <benchmark/benchmark.h>

#include <atomic>

#include "HeapCount.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Sender.h"
#include "QNBase/QNGate.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"

namespace {

int writeNothing(DDS::DataWriter*, const void*, uint32_t, const OMKUuid*, const OMKTimeval*) { return 0; }

char g_writer;  // only its address is used
TypeSupport g_type;
CSender* g_sender = nullptr;
base::CGate g_gate(true);
std::atomic<long> g_count{0};

void setUp()
{
    if (g_sender != nullptr) return;
    g_type = baseTypeSupports.at(OMK_UUID_INT32);
    g_type.ddsSupport.ddsDataWrite = writeNothing;
    HandleWrapper::allocate<CSender>(HandleWrapper::Output, "out", nullptr, g_sender);
    g_sender->setTypeSupport(&g_type);
    g_sender->m_writers.emplace_back("topic", reinterpret_cast<DDS::DataWriter*>(&g_writer), nullptr);
    g_sender->flag(true);
}

void report(benchmark::State& state, long mallocsBefore)
{
    if (state.thread_index() == 0)
        state.counters["allocs/write"] =
            benchmark::Counter(double(Mallocs() - mallocsBefore) / double(state.iterations() * state.threads()));
}

void SenderWrite(benchmark::State& state)
{
    setUp();
    const int32_t value = 7;
    const long before = Mallocs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_sender->write(&value, sizeof value));
    }
    report(state, before);
}

// What any sender does per sample: the time stamp and the binding's call.
void BareWrite(benchmark::State& state)
{
    setUp();
    const int32_t value = 7;
    const DDSDataWrite fn = g_type.ddsSupport.ddsDataWrite;
    DDS::DataWriter* writer = reinterpret_cast<DDS::DataWriter*>(&g_writer);
    const long before = Mallocs();
    for (auto _ : state) {
        const int64_t t = net::CTiming::master();
        OMKTimeval stamp;
        stamp.sec = t / 1000000;
        stamp.nanosec = static_cast<uint64_t>(t % 1000000) * 1000u;
        benchmark::DoNotOptimize(fn(writer, &value, sizeof value, nullptr, &stamp));
    }
    report(state, before);
}

void GatePass(benchmark::State& state)
{
    for (auto _ : state) {
        const base::CGate::Pass pass(g_gate);
        benchmark::DoNotOptimize(static_cast<bool>(pass));
    }
}

// The least a count of writers under way costs: one shared atomic up and down.
void SharedCount(benchmark::State& state)
{
    for (auto _ : state) {
        g_count.fetch_add(1, std::memory_order_acquire);
        g_count.fetch_sub(1, std::memory_order_release);
    }
}

}  // namespace

BENCHMARK(SenderWrite)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BareWrite)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(GatePass)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SharedCount)->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
