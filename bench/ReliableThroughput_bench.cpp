// Reliable 1 KiB samples from a writer to a reader in two participants of
// one process over UDP on 127.0.0.1, each run of 1000 samples counted only
// once every one is acknowledged; against 1000 plain datagrams of the same
// size counted once a receiving thread has read them all.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/HandMatchedLoans.h"
#include "../tests/support/LoopbackPorts.h"
#include "../tests/support/LoopbackTransport.h"
#include "../tests/support/TestTypePlugin.h"
#include "BenchSupport.h"
#include "DataReaderImplReliable.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSedp.h"
#include "SampleManager.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

// Times runs of kRun samples through the reliable path and through a bare UDP socket. setUp fills
// the global g with two participants, a writer in the first, a reader in the second and a loopback
// transport for each, and matches them by hand last. ReliableDelivered writes through g.dw and
// polls the acknowledged sequence number; PlainUdpDelivered has sockets of its own and uses
// nothing of g. main must call setUp before the benchmarks run, and afterwards stops the
// transports before it deletes what they serve.
const QN_UINT32 kRun = 1000;
const size_t kSample = 1024;

using handmatch::g_reader;
using handmatch::g_writer;

// What setUp creates and main later takes down. written counts the samples of the whole process,
// not of one benchmark call, because g.dw goes on numbering when the library calls
// ReliableDelivered again.
struct World {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp[2] = {nullptr, nullptr};
    DataWriterImpl* dw = nullptr;
    DataReaderImpl* r = nullptr;
    WriterSampleList* w = nullptr;
    SubscriberImpl* sub = nullptr;
    DiscoveredReaderData* rd = nullptr;
    omktest::LoopbackTransport t[2];
    QN_UINT32 written = 0;
};
World g;

bool setUp()
{
    g.f = omkbench::startQuietFactory();
    if (g.f == nullptr) return false;
    for (int i = 0; i < 2; ++i) {
        // The participants sit in domains 88 and 89, so DDS discovery does not pair them; the
        // hand-made match at the end of setUp does.
        g.dp[i] = DomainParticipantFactoryCreateParticipant(g.f, 88 + i, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        if (g.dp[i] == nullptr || omktest::RegisterTestTypes(g.dp[i]) != DDS_RETCODE_OK) return false;
    }
    PublisherImpl* pub = DomainParticipantCreatePublisher(g.dp[0], &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* wt = DomainParticipantCreateTopic(g.dp[0], "bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    g.sub = DomainParticipantCreateSubscriber(g.dp[1], &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* rt = DomainParticipantCreateTopic(g.dp[1], "bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    if (pub == nullptr || wt == nullptr || g.sub == nullptr || rt == nullptr) return false;

    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Nothing here takes samples from the reader, so it keeps just the newest one; under KEEP_ALL
    // the untaken samples would pile up.
    rq.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    rq.history.depth = 1;
    // The participant's lock is taken before the subscriber's and released after it; main's
    // teardown nests them the same way.
    QNThreadMutexAcquire(&g.dp[1]->m_dpRscLock);
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    g.r = DataReaderImplNew(g.sub, &rt->m_description, &rq, nullptr, 0, g.sub->m_memPool);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    QNThreadMutexRelease(&g.dp[1]->m_dpRscLock);
    DDS_DataReaderQosDestroy(&rq);
    if (g.r == nullptr || DataReaderImplEnable(g.r) != DDS_RETCODE_OK) return false;
    g.r->m_drConfig.m_maxNackNum = SEQUENCENUMBERSET_MAX_BITS;

    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // A reliable reader acknowledges in answer to heartbeats, so short periods keep down the wait
    // for the last acknowledgment of a run.
    wq.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(10);
    wq.protocol.rtps_reliable_writer.fastheartbeat_period = DurationFromMillis(2);
    g.dw = PublisherCreateDataWriter(pub, wt, &wq, nullptr, 0);
    DDS_DataWriterQosDestroy(&wq);
    if (g.dw == nullptr) return false;
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    g.w = WriterSampleListNew(g.r, &g.dw->guid);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    if (g.w == nullptr) return false;

    if (!g.t[0].start(g.dp[0], 88) || !g.t[1].start(g.dp[1], 89)) return false;
    g.rd = handmatch::matchReliable(g.dw, g.r, g.t[0].port(), g.t[1].port());
    return g.rd != nullptr;
}

// Polls done until it holds or 10 s have passed. The condition is tested before the clock, so one
// that already holds succeeds at once, even after a long pause.
bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// A reliable DATA of kSample payload bytes on the wire: header, INFO_TS, DATA, payload.
const size_t kDatagram = 20 + 12 + 24 + 4 + 4 + kSample;

void PlainUdpDelivered(benchmark::State& state)
{
    int rx = socket(AF_INET, SOCK_DGRAM, 0), tx = socket(AF_INET, SOCK_DGRAM, 0);
    int big = 16 << 20;
    setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(omktest::BindLoopback(rx));
    // 100,000 microseconds: without a datagram recv gives up after 0.1 s, so the thread gets to
    // look at stop and the join below can end.
    timeval tv = {0, 100000};
    setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::atomic<QN_UINT64> got{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<char> buf(2048);
        while (!stop.load()) {
            if (recv(rx, buf.data(), buf.size(), 0) > 0) got.fetch_add(1);
        }
    });
    std::vector<char> msg(kDatagram, 0x5a);
    QN_UINT64 sent = 0;
    for (auto _ : state) {
        for (QN_UINT32 i = 0; i < kRun; ++i) {
            sendto(tx, msg.data(), msg.size(), 0, (sockaddr*)&a, sizeof(a));
        }
        // got is not reset between iterations, so the target grows with it: 1000 after the first,
        // 2000 after the second.
        sent += kRun;
        // Loopback drops nothing with this buffer; a lost datagram only ends the wait.
        waitFor([&] { return got.load() >= sent; });
    }
    stop.store(true);
    reader.join();
    close(rx);
    close(tx);
    // Counts the 1024 payload bytes and not the 1088 of the datagram, as ReliableDelivered does,
    // so the ratio of the two rates is a ratio of samples.
    state.SetBytesProcessed((int64_t)state.iterations() * kRun * (int64_t)kSample);
}

void ReliableDelivered(benchmark::State& state)
{
    std::vector<QN_UINT8> payload(kSample, 0x5a);
    DDS_Bytes b;
    DDS_OctetSeq_from_array(&b.value, payload.data(), (DDS_ULong)kSample);
    for (auto _ : state) {
        for (QN_UINT32 i = 0; i < kRun; ++i) {
            if (DataWriterWrite(g.dw, &b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
                state.SkipWithError("write failed");
                break;
            }
        }
        g.written += kRun;
        const bool all = waitFor([&] {
            QNThreadMutexAcquire(g.dw->pubRscLock);
            // Sequence numbers start at 1, so after 2000 writes the last sample is number 2000 and
            // the run ends once the acknowledged number reaches it. The lock covers just this read
            // and is free between polls, so that acknowledgments can be processed.
            const bool acked = g.dw->sampleManager->m_maxAckedSn.qpart >= (QN_INT64)g.written;
            QNThreadMutexRelease(g.dw->pubRscLock);
            return acked;
        });
        if (!all) {
            state.SkipWithError("not acknowledged within 10 s");
            break;
        }
    }
    DDS_OctetSeq_finalize(&b.value);
    state.SetBytesProcessed((int64_t)state.iterations() * kRun * (int64_t)kSample);
}

// Wall time, since other threads do part of the work while this one waits. It also puts /real_time
// into the names that main looks up.
BENCHMARK(PlainUdpDelivered)->UseRealTime();
BENCHMARK(ReliableDelivered)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.ratio("ReliableDelivered/real_time", "PlainUdpDelivered/real_time");
    printf("reliable 1 KiB samples acknowledged, over plain UDP datagrams received (1.0 = as fast): %.3f\n", ratio);
    // Bytes per second over 1024 give samples: 102,400,000 prints as 100000. A benchmark left out
    // by a filter has no rate and prints 0.
    printf("reliable samples per second: %.0f\n",
           reporter.rates.count("ReliableDelivered/real_time") != 0
               ? reporter.rates["ReliableDelivered/real_time"] / (double)kSample
               : 0.0);
    // Delivery stops first; then the match is undone, while writer, reader and g.rd all still
    // exist.
    g.t[0].stop();
    g.t[1].stop();
    g_writer = nullptr;
    g_reader = nullptr;
    DataWriterDismatchReader(g.dw, &g.r->m_guid);
    DiscoveredReaderDataDestroySample(nullptr, g.rd, nullptr);
    QNThreadMutexAcquire(&g.dp[1]->m_dpRscLock);
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    // The list was made for g.r, so it goes before the reader does.
    WriterSampleListDelete(g.r, g.w);
    DataReaderImplDelete(g.r);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    QNThreadMutexRelease(&g.dp[1]->m_dpRscLock);
    for (int i = 0; i < 2; ++i) {
        DomainParticipantDeleteContainedEntities(g.dp[i]);
        DomainParticipantFactoryDeleteParticipant(g.f, g.dp[i]);
    }
    DomainParticipantFactoryFinalizeInstance();
    return 0;
}
