// A best-effort writer's write() of 64 B and 1 KiB samples to one matched UDP
// endpoint on 127.0.0.1, against sendmsg of a datagram of the same size, and
// the heap allocations per write after warm-up; 1 KiB samples also batched.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/TestTypePlugin.h"
#include "BenchSupport.h"
#include "HeapCount.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "TopicImpl.h"

namespace {

struct World {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    TopicImpl* topic = nullptr;
    DataWriterImpl* dw = nullptr;
    DataWriterImpl* batched = nullptr;
    DiscoveredReaderData* rd = nullptr;
    int rx = -1;
    sockaddr_in rxAddr = {};
    std::atomic<bool> stop{false};
    std::thread drain;
};
World g;

bool setUp()
{
    g.f = omkbench::startQuietFactory();
    if (g.f == nullptr) return false;
    g.dp = DomainParticipantFactoryCreateParticipant(g.f, 78, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    if (g.dp == nullptr || omktest::RegisterTestTypes(g.dp) != DDS_RETCODE_OK) return false;
    g.pub = DomainParticipantCreatePublisher(g.dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    g.topic = DomainParticipantCreateTopic(g.dp, "bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    if (g.pub == nullptr || g.topic == nullptr) return false;
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    g.dw = PublisherCreateDataWriter(g.pub, g.topic, &wq, nullptr, 0);
    // The same writer with batches of 32 samples.
    wq.batch.enable = true;
    wq.batch.max_samples = 32;
    wq.batch.max_data_bytes = 64 << 10;
    wq.history.depth = 64;
    g.batched = PublisherCreateDataWriter(g.pub, g.topic, &wq, nullptr, 0);
    DDS_DataWriterQosDestroy(&wq);
    if (g.dw == nullptr || g.batched == nullptr) return false;

    g.rx = socket(AF_INET, SOCK_DGRAM, 0);
    int big = 8 << 20;
    setsockopt(g.rx, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    g.rxAddr.sin_family = AF_INET;
    g.rxAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(g.rx, (sockaddr*)&g.rxAddr, sizeof(g.rxAddr));
    socklen_t len = sizeof(g.rxAddr);
    getsockname(g.rx, (sockaddr*)&g.rxAddr, &len);
    timeval tv = {0, 100000};
    setsockopt(g.rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    // Drains the receiver so both runs see the same socket state.
    g.drain = std::thread([] {
        char buf[70000];
        while (!g.stop.load()) {
            (void)recv(g.rx, buf, sizeof(buf), 0);
        }
    });

    g.rd = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
    GUID_t r = {};
    r.m_prefix.m_hostId = 0x0A0B0C0D;
    r.m_entityId.entityKey[2] = 1;
    r.m_entityId.entityKind = 0x07;
    g.rd->m_rtpsReaderInfo.m_remoteGUID = r;
    const QN_UINT8 addr[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    LocatorListInsert(&g.rd->m_rtpsReaderInfo.m_unicastLocatorList, 1, ntohs(g.rxAddr.sin_port), addr);
    g.rd->m_rtpsReaderInfo.m_readerSpecificLocators = true;
    return DataWriterMatchReader(g.dw, &r, g.rd) == 0 && DataWriterMatchReader(g.batched, &r, g.rd) == 0;
}

// The datagram a write of n payload bytes makes: header, INFO_TS, DATA, payload.
size_t DatagramSize(size_t n)
{
    return 20 + 12 + 24 + ((4 + 4 + n + 3) & ~(size_t)3);
}

void PlainSendmsg(benchmark::State& state)
{
    const size_t n = DatagramSize((size_t)state.range(0));
    std::vector<char> msg(n, 0x5a);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    iovec iov = {msg.data(), n};
    msghdr h = {};
    h.msg_name = &g.rxAddr;
    h.msg_namelen = sizeof(g.rxAddr);
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sendmsg(fd, &h, 0));
    }
    close(fd);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

void WriteLoop(benchmark::State& state, DataWriterImpl* dw)
{
    const size_t n = (size_t)state.range(0);
    std::vector<QN_UINT8> payload(n, 0x5a);
    DDS_Bytes b;
    DDS_OctetSeq_from_array(&b.value, payload.data(), (DDS_ULong)n);
    for (int i = 0; i < 100; ++i) {
        DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE);
    }
    const long before = Mallocs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE));
    }
    state.counters["mallocs_per_write"] =
        state.iterations() != 0 ? (double)(Mallocs() - before) / (double)state.iterations() : 0.0;
    DDS_OctetSeq_finalize(&b.value);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)DatagramSize(n));
    state.SetItemsProcessed((int64_t)state.iterations());
}

void DataWriterWriteUdp(benchmark::State& state)
{
    WriteLoop(state, g.dw);
}

void DataWriterWriteBatchedUdp(benchmark::State& state)
{
    WriteLoop(state, g.batched);
}

BENCHMARK(PlainSendmsg)->Arg(64)->Arg(1024);
BENCHMARK(DataWriterWriteUdp)->Arg(64)->Arg(1024);
BENCHMARK(DataWriterWriteBatchedUdp)->Arg(1024);

}  // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        fprintf(stderr, "writer set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("ratio to sendmsg of the same bytes (1.0 = as fast):\n");
    for (const char* size : {"64", "1024"}) {
        printf("  write, %s B: %.3f\n", size,
               reporter.ratio(std::string("DataWriterWriteUdp/") + size, std::string("PlainSendmsg/") + size));
    }
    printf("1 KiB samples/s, batched over unbatched: %.3f\n",
           reporter.ratio("DataWriterWriteBatchedUdp/1024", "DataWriterWriteUdp/1024"));
    g.stop.store(true);
    g.drain.join();
    DataWriterDismatchReader(g.dw, &g.rd->m_rtpsReaderInfo.m_remoteGUID);
    DataWriterDismatchReader(g.batched, &g.rd->m_rtpsReaderInfo.m_remoteGUID);
    DiscoveredReaderDataDestroySample(nullptr, g.rd, nullptr);
    DomainParticipantDeleteContainedEntities(g.dp);
    DomainParticipantFactoryDeleteParticipant(g.f, g.dp);
    DomainParticipantFactoryFinalizeInstance();
    close(g.rx);
    return 0;
}
