// Reliable 1 KiB samples with batching from a writer in one process to a
// reader in another on 127.0.0.1, counted once the reader has taken them
// all, samples/s and bytes/s; against plain UDP blasting of the same payload
// bytes, counted as received, in alternating rounds of the same run: once
// with as many samples' bytes per datagram as a batch carries (the ratio's
// baseline: the same bytes in as many datagrams as QNDDS sends) and once
// with one 1 KiB datagram per sample; and the heap allocations per sample
// of each side after warm-up.
#include "ProcessBench.h"

#include "ListenerImpl.h"

namespace {

const DDS::DomainId_t kDomain = 229;
const int kRounds = 5;
const unsigned long long kSamples = 200000;
const unsigned long long kWarmUp = 50000;
const size_t kSample = 1024;
// Samples per DATA_BATCH, so one datagram carries close to the most one message can.
const int kBatch = 56;
// The writer's window, within the reader's socket buffer: a larger one overflows it and waits for repairs.
const int kWindow = 4096;
using procbench::kEnd;
using procbench::kQuit;
const char kReady = 'R';

struct Shared {
    std::atomic<unsigned long long> taken{0};
    std::atomic<unsigned long long> udpBytes{0};
    std::atomic<unsigned long long> readerAllocations{0};
};
Shared* g_shared = nullptr;

using procbench::BytesWriter;

DDS_DataReaderQos readerQos(DDS::Subscriber* sub)
{
    DDS_DataReaderQos q =
        procbench::defaultQos<DDS_DataReaderQos>(sub, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS);
    // Spare sample records for as many samples as the writer has in flight:
    // beyond initial_samples a returned record and its sample object are freed.
    q.resource_limits.initial_samples = kWindow;
    return q;
}

int child(const omktest::PeerProcess::Channel& c, int udp)
{
    std::atomic<bool> stop{false};
    std::thread udpSink([&] {
        std::vector<char> buf(kBatch * kSample + 1);
        while (!stop.load()) {
            const ssize_t n = recv(udp, buf.data(), buf.size(), 0);
            if (n > 0 && n % (ssize_t)kSample == 0) {
                g_shared->udpBytes.fetch_add((unsigned long long)n, std::memory_order_relaxed);
            }
        }
    });
    procbench::Node node;
    procbench::SampleCounter counter(&g_shared->taken, kSample);
    int rc = 1;
    if (node.start(kDomain)) {
        DDS::Topic* t = node.topic("throughput");
        DDS_DataReaderQos rq = readerQos(node.sub);
        DDS::DataReader* r = node.sub->create_datareader(t, rq, &counter, DDS_DATA_AVAILABLE_STATUS);
        DDS_DataReaderQosDestroy(&rq);
        if (r != nullptr && procbench::matched(nullptr, r, std::chrono::seconds(20))) {
            rc = 0;
            c.send(kReady);
            procbench::countBetweenMarks(c, g_shared->readerAllocations);
        }
    }
    stop.store(true);
    udpSink.join();
    node.stop();
    return rc;
}

// Delivered 1 KiB samples/s of plain datagrams of perDatagram samples' bytes
// each; the wait ends when all came or none for 200 ms.
double udpRound(int s, const sockaddr_in& to, int perDatagram)
{
    std::vector<char> msg(perDatagram * kSample, 0x5a);
    const unsigned long long base = g_shared->udpBytes.load();
    const unsigned long long want = kSamples * kSample;
    const long long t0 = procbench::nowNs();
    // A full socket buffer is retried; a send that keeps failing (30 s) ends the round.
    const long long giveUp = t0 + 30000000000LL;
    for (unsigned long long i = 0; i < kSamples; i += (unsigned long long)perDatagram) {
        while (sendto(s, msg.data(), msg.size(), 0, (const sockaddr*)&to, sizeof(to)) < 0) {
            if (procbench::nowNs() > giveUp) return 0.0;
        }
    }
    unsigned long long seen = base;
    long long last = procbench::nowNs();
    for (;;) {
        const unsigned long long n = g_shared->udpBytes.load();
        const long long now = procbench::nowNs();
        if (n != seen) {
            seen = n;
            last = now;
        }
        if (n - base >= want || now - last > 200000000LL) break;
        std::this_thread::yield();
    }
    return (double)((seen - base) / kSample) / ((double)(last - t0) / 1e9);
}

// Samples/s of count reliable writes, timed until the reader has taken them all.
double ddsRound(BytesWriter* w, DDS_Bytes& sample, unsigned long long count)
{
    const unsigned long long base = g_shared->taken.load();
    const long long t0 = procbench::nowNs();
    for (unsigned long long i = 0; i < count; ++i) {
        if (w->write(sample, DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return -1;
    }
    w->flush();
    if (!procbench::waitUntil([&] { return g_shared->taken.load() - base >= count; }, std::chrono::seconds(30))) {
        return -1;
    }
    return (double)count / ((double)(procbench::nowNs() - t0) / 1e9);
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    g_shared = procbench::sharedPage<Shared>();
    sockaddr_in parentAddr, childAddr;
    int parentUdp = procbench::loopbackSocket(&parentAddr, 0);
    int childUdp = procbench::loopbackSocket(&childAddr, 32 << 20);
    if (g_shared == nullptr || parentUdp < 0 || childUdp < 0) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    timeval tv = {0, 200000};
    setsockopt(childUdp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));

    omktest::PeerProcess peer;
    if (!peer.start([&](const omktest::PeerProcess::Channel& c) {
            close(parentUdp);
            return child(c, childUdp);
        })) {
        fprintf(stderr, "fork failed\n");
        return 1;
    }
    close(childUdp);

    procbench::Node node;
    int rc = 1;
    std::vector<unsigned char> payload(kSample, 0x5a);
    DDS_Bytes sample;
    DDS_OctetSeq_loan_contiguous(&sample.value, payload.data(), kSample, kSample);
    if (node.start(kDomain)) {
        DDS::Topic* t = node.topic("throughput");
        DDS_DataWriterQos wq = procbench::batchedWriterQos(node.pub, kWindow, kBatch);
        BytesWriter* w = static_cast<BytesWriter*>(node.pub->create_datawriter(t, wq, nullptr, DDS::STATUS_MASK_NONE));
        DDS_DataWriterQosDestroy(&wq);
        const auto& c = peer.channel();
        if (w == nullptr || !procbench::matched(w, nullptr, std::chrono::seconds(20)) ||
            !c.expect(kReady, std::chrono::seconds(20))) {
            fprintf(stderr, "the two participants did not match\n");
        } else {
            rc = 0;
            std::vector<double> ratios, rates;
            printf("%-6s %14s %14s %14s %14s %8s %11s %11s\n", "round", "udp 1K smp/s", "udp 56K smp/s", "dds smp/s",
                   "dds MB/s", "x udp56K", "alloc/smp W", "alloc/smp R");
            for (int round = 0; round < kRounds && rc == 0; ++round) {
                const double single = udpRound(parentUdp, childAddr, 1);
                const double u = udpRound(parentUdp, childAddr, kBatch);
                if (single <= 0.0 || u <= 0.0) {
                    fprintf(stderr, "plain UDP sends kept failing\n");
                    rc = 1;
                    break;
                }
                if (ddsRound(w, sample, kWarmUp) < 0) {
                    fprintf(stderr, "warm-up did not finish\n");
                    rc = 1;
                    break;
                }
                if (!procbench::startMeasure(c)) {
                    fprintf(stderr, "the reader process did not take its mark\n");
                    rc = 1;
                    break;
                }
                const unsigned long long a0 = procbench::heapAllocations();
                const double d = ddsRound(w, sample, kSamples);
                const unsigned long long a1 = procbench::heapAllocations();
                c.send(kEnd);
                if (d < 0 || !c.expect(kEnd, std::chrono::seconds(10))) {
                    fprintf(stderr, "the reader did not take every sample within 30 s\n");
                    rc = 1;
                    break;
                }
                ratios.push_back(d / u);
                rates.push_back(d);
                printf("%-6d %14.0f %14.0f %14.0f %14.1f %8.3f %11.3f %11.3f\n", round, single, u, d, d * kSample / 1e6,
                       d / u, (double)(a1 - a0) / kSamples, (double)g_shared->readerAllocations.load() / kSamples);
            }
            if (rc == 0) {
                std::sort(ratios.begin(), ratios.end());
                std::sort(rates.begin(), rates.end());
                printf("reliable batched 1 KiB samples over plain UDP datagrams of %d KiB, the bytes of one batch"
                       " (median of %d rounds): %.3f\n",
                       kBatch, kRounds, ratios[ratios.size() / 2]);
                printf("reliable 1 KiB samples per second (median): %.0f, %.1f MB/s (goal: at least 1000000)\n",
                       rates[rates.size() / 2], rates[rates.size() / 2] * kSample / 1e6);
            }
        }
        c.send(kQuit);
    }
    DDS_OctetSeq_unloan(&sample.value);
    const int childRc = peer.reap(std::chrono::seconds(10));
    node.stop();
    close(parentUdp);
    if (childRc != 0) fprintf(stderr, "reader process failed (%d)\n", childRc);
    return rc != 0 || childRc != 0 ? 1 : 0;
}
