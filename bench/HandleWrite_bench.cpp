// The price of the handle table on the C write path: one INT32 sample
// through omkDataWrite (the table's look-up and the handle's gate, then
// CSender::write) against CSender::write on the same output, and a handle's
// resolution alone; each from 1 and from 4 threads writing the same output
// at once, with the heap allocations per write. The binding's write function
// does nothing, so that only the kernel's own work is measured.
#include <benchmark/benchmark.h>

#include "HeapCount.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/Sender.h"

namespace {

int writeNothing(DDS::DataWriter*, const void*, uint32_t, const OMKUuid*, const OMKTimeval*) { return 0; }

char g_writer;  // only its address is used
TypeSupport g_type;
CSender* g_sender = nullptr;
OMKHandle g_handle = nullptr;

void setUp()
{
    if (g_sender != nullptr) return;
    g_type = baseTypeSupports.at(OMK_UUID_INT32);
    g_type.ddsSupport.ddsDataWrite = writeNothing;
    g_handle = HandleWrapper::allocate<CSender>(HandleWrapper::Output, "out", nullptr, g_sender);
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

void HandleWrite(benchmark::State& state)
{
    setUp();
    const int32_t value = 7;
    const long before = Mallocs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(omkDataWrite(g_handle, &value, sizeof value));
    }
    report(state, before);
}

// The baseline: the same write without the handle.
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

void HandleResolve(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        const HandleRef ref(g_handle);
        benchmark::DoNotOptimize(ref.as<CSender>());
    }
}

}  // namespace

BENCHMARK(HandleWrite)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SenderWrite)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(HandleResolve)->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
