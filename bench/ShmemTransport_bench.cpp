// A 1 KiB message through a shared-memory link to a destination in the same
// process (written into the ring, read out by the receive thread, handed to
// the callback), against two memcpy of it: the copies the link makes.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "QNNetwork.h"
#include "QNSharedMemory.h"

namespace {

std::atomic<uint64_t> g_received{0};

QN_INT32 onMessage(QNNetLocator*, QN_UINT32, bool, QNNetBuf*, QN_UINT32, QN_UINT32, QNNetSocksAddr*, void*)
{
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

GUID_t guid(QN_UINT32 participant, QN_UINT32 entity)
{
    GUID_t g;
    memset(&g, 0, sizeof(g));
    g.m_prefix.m_processId = htonl((QN_UINT32)getpid());
    g.m_prefix.m_participantId = participant;
    memcpy(&g.m_entityId, &entity, sizeof(entity));
    return g;
}

void TwoCopies(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    std::vector<char> src(n, 1), ring(n), dst(n);
    for (auto _ : state) {
        memcpy(ring.data(), src.data(), n);
        benchmark::ClobberMemory();
        memcpy(dst.data(), ring.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

void ShmemLink(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    QNNetInit();
    GUID_t dst = guid(1, 0xc1);
    if (QNShmemAddRecv(dst, onMessage, nullptr) != 0) {
        state.SkipWithError("no shared memory");
        return;
    }
    QNShmemSendLocator* l = QNShmemAddSend(guid(2, 0x102), dst, 1 << 20, nullptr);
    if (l == nullptr) {
        state.SkipWithError("no link");
        return;
    }
    while (__atomic_load_n(&l->m_buffer->m_isReceiverAlive, __ATOMIC_SEQ_CST) == 0) {
        usleep(1000);
    }
    std::vector<char> msg(n, 2);
    QNNetBuf b = {msg.data(), (QN_UINT32)n};
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        QNShmemWrite(l, &b, 1);
        ++sent;
        while (g_received.load(std::memory_order_acquire) < sent) {
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
    QNShmemRemoveRecv(GUID_UNKNOWN, dst);
    QNShmemRemoveSend(l);
    QNShmemFinalize();
}

BENCHMARK(TwoCopies)->Arg(1024);
BENCHMARK(ShmemLink)->Arg(1024)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("TwoCopies/1024");
    if (base != reporter.rates.end()) {
        printf("bytes/s ratio to two memcpy of the message:\n");
        reporter.printRatios(base->first, base->second, 22);
    }
    benchmark::Shutdown();
    return 0;
}
