// Reliable 1 KiB samples from a writer in one process to a reader in
// another on 127.0.0.1, counted once the reader has taken them all, without
// and with batching in the same run: samples/s and bytes/s, the UDP
// datagrams each sample costs (counted in the namespace, ACKNACKs included)
// and the CPU seconds per million samples of each process over the timed
// writes; against plain UDP blasting of the same payload bytes, counted as
// received, in alternating rounds of the same run: once with as many
// samples' bytes per datagram as a batch carries (the batched ratio's
// baseline: the same bytes in as many datagrams as QNDDS sends) and once
// with one 1 KiB datagram per sample, with the CPU time of its sending and
// receiving threads; and the heap allocations per sample of each side after
// warm-up.
#include "ProcessBench.h"

#include <sys/syscall.h>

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

// The two streams, each on a topic of its own.
struct Stream {
    const char* title;
    const char* topic;
    bool batched;
};
const Stream kStreams[] = {
    {"reliable 1 KiB, each sample alone", "throughput-single", false},
    {"reliable 1 KiB, batches of 56", "throughput", true},
};
const int kStreamCount = 2;

struct Shared {
    std::atomic<unsigned long long> taken[kStreamCount];
    std::atomic<unsigned long long> udpBytes{0};
    std::atomic<long> udpSinkTid{0};
    std::atomic<unsigned long long> readerAllocations{0};
    std::atomic<unsigned long long> readerCpuMicros{0};
};
Shared* g_shared = nullptr;

using procbench::BytesWriter;
using procbench::median;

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
        g_shared->udpSinkTid.store(long(syscall(SYS_gettid)));
        std::vector<char> buf(kBatch * kSample + 1);
        while (!stop.load()) {
            const ssize_t n = recv(udp, buf.data(), buf.size(), 0);
            if (n > 0 && n % (ssize_t)kSample == 0) {
                g_shared->udpBytes.fetch_add((unsigned long long)n, std::memory_order_relaxed);
            }
        }
    });
    procbench::Node node;
    procbench::SampleCounter single(&g_shared->taken[0], kSample), batched(&g_shared->taken[1], kSample);
    procbench::SampleCounter* counters[kStreamCount] = {&single, &batched};
    int rc = 1;
    if (node.start(kDomain)) {
        bool ok = true;
        for (int i = 0; i < kStreamCount && ok; ++i) {
            DDS::Topic* t = node.topic(kStreams[i].topic);
            DDS_DataReaderQos rq = readerQos(node.sub);
            DDS::DataReader* r = node.sub->create_datareader(t, rq, counters[i], DDS_DATA_AVAILABLE_STATUS);
            DDS_DataReaderQosDestroy(&rq);
            ok = r != nullptr && procbench::matched(nullptr, r, std::chrono::seconds(20));
        }
        if (ok) {
            rc = 0;
            c.send(kReady);
            procbench::countBetweenMarks(c, g_shared->readerAllocations, &g_shared->readerCpuMicros);
        }
    }
    stop.store(true);
    udpSink.join();
    node.stop();
    return rc;
}

struct UdpRound {
    double rate = 0;                                    // delivered 1 KiB samples/s
    double senderCpuPerMillion = 0, receiverCpuPerMillion = 0;  // CPU seconds per million delivered
};

// Plain datagrams of perDatagram samples' bytes each; the wait ends when all
// came or none for 200 ms. The sender's CPU counts its sends only.
UdpRound udpRound(int s, const sockaddr_in& to, int perDatagram)
{
    std::vector<char> msg(perDatagram * kSample, 0x5a);
    const unsigned long long base = g_shared->udpBytes.load();
    const unsigned long long want = kSamples * kSample;
    const long sink = g_shared->udpSinkTid.load();
    const long long sink0 = procbench::threadRunNs(sink);
    const long long c0 = procbench::clockNs(CLOCK_THREAD_CPUTIME_ID);
    const long long t0 = procbench::nowNs();
    // A full socket buffer is retried; a send that keeps failing (30 s) ends the round.
    const long long giveUp = t0 + 30000000000LL;
    for (unsigned long long i = 0; i < kSamples; i += (unsigned long long)perDatagram) {
        while (sendto(s, msg.data(), msg.size(), 0, (const sockaddr*)&to, sizeof(to)) < 0) {
            if (procbench::nowNs() > giveUp) return UdpRound();
        }
    }
    const long long c1 = procbench::clockNs(CLOCK_THREAD_CPUTIME_ID);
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
    const long long sink1 = procbench::threadRunNs(sink);
    UdpRound r;
    const double delivered = (double)((seen - base) / kSample);
    r.rate = delivered / ((double)(last - t0) / 1e9);
    if (delivered > 0) {
        r.senderCpuPerMillion = (double)(c1 - c0) / 1e9 / (delivered / 1e6);
        if (sink0 >= 0 && sink1 >= sink0) r.receiverCpuPerMillion = (double)(sink1 - sink0) / 1e9 / (delivered / 1e6);
    }
    return r;
}

// Samples/s of count reliable writes of stream i, timed until the reader has taken them all.
double ddsRound(int i, BytesWriter* w, DDS_Bytes& sample, unsigned long long count)
{
    std::atomic<unsigned long long>& taken = g_shared->taken[i];
    const unsigned long long base = taken.load();
    const long long t0 = procbench::nowNs();
    for (unsigned long long i = 0; i < count; ++i) {
        if (w->write(sample, DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return -1;
    }
    w->flush();
    if (!procbench::waitUntil([&] { return taken.load() - base >= count; }, std::chrono::seconds(30))) {
        return -1;
    }
    return (double)count / ((double)(procbench::nowNs() - t0) / 1e9);
}

// One stream's timed round.
struct Round {
    double rate = 0;
    double datagramsPerSample = 0;
    double writerCpuPerMillion = 0, readerCpuPerMillion = 0;  // CPU seconds
    double writerAllocations = 0, readerAllocations = 0;      // per sample
};

// A warm-up and a timed round of stream i; false when either failed.
bool streamRound(int i, BytesWriter* w, DDS_Bytes& sample, const omktest::PeerProcess::Channel& c, Round* out)
{
    if (ddsRound(i, w, sample, kWarmUp) < 0) {
        fprintf(stderr, "warm-up of %s did not finish\n", kStreams[i].title);
        return false;
    }
    if (!procbench::startMeasure(c)) {
        fprintf(stderr, "the reader process did not take its mark\n");
        return false;
    }
    const unsigned long long a0 = procbench::heapAllocations();
    const long long d0 = procbench::udpOutDatagrams();
    const double cpu0 = procbench::ownCpuSeconds();
    const double rate = ddsRound(i, w, sample, kSamples);
    const double cpu1 = procbench::ownCpuSeconds();
    const long long d1 = procbench::udpOutDatagrams();
    const unsigned long long a1 = procbench::heapAllocations();
    c.send(kEnd);
    if (rate < 0 || !c.expect(kEnd, std::chrono::seconds(10))) {
        fprintf(stderr, "the reader did not take every sample of %s within 30 s\n", kStreams[i].title);
        return false;
    }
    const double millions = (double)kSamples / 1e6;
    out->rate = rate;
    out->datagramsPerSample = d0 < 0 || d1 < 0 ? 0.0 : (double)(d1 - d0) / (double)kSamples;
    out->writerCpuPerMillion = (cpu1 - cpu0) / millions;
    out->readerCpuPerMillion = (double)g_shared->readerCpuMicros.load() / 1e6 / millions;
    out->writerAllocations = (double)(a1 - a0) / (double)kSamples;
    out->readerAllocations = (double)g_shared->readerAllocations.load() / (double)kSamples;
    return true;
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
        BytesWriter* writers[kStreamCount] = {nullptr, nullptr};
        bool made = true;
        for (int i = 0; i < kStreamCount; ++i) {
            DDS::Topic* t = node.topic(kStreams[i].topic);
            DDS_DataWriterQos wq = procbench::batchedWriterQos(node.pub, kWindow, kBatch);
            wq.batch.enable = kStreams[i].batched;
            writers[i] =
                static_cast<BytesWriter*>(node.pub->create_datawriter(t, wq, nullptr, DDS::STATUS_MASK_NONE));
            DDS_DataWriterQosDestroy(&wq);
            made = made && writers[i] != nullptr && procbench::matched(writers[i], nullptr, std::chrono::seconds(20));
        }
        const auto& c = peer.channel();
        if (!made || !c.expect(kReady, std::chrono::seconds(20))) {
            fprintf(stderr, "the two participants did not match\n");
        } else {
            rc = 0;
            std::vector<double> ratios, singleRatios;
            std::vector<double> rates[kStreamCount], dgrams[kStreamCount], cpuW[kStreamCount], cpuR[kStreamCount];
            std::vector<double> udpRates, udpCpuS, udpCpuR;
            printf("%-6s %-36s %12s %9s %9s %8s %9s %9s %11s %11s\n", "round", "stream", "smp/s", "MB/s", "x udp",
                   "dg/smp", "cpu s/M W", "cpu s/M R", "alloc/smp W", "alloc/smp R");
            for (int round = 0; round < kRounds && rc == 0; ++round) {
                const UdpRound one = udpRound(parentUdp, childAddr, 1);
                const UdpRound big = udpRound(parentUdp, childAddr, kBatch);
                const double single = one.rate, u = big.rate;
                if (single <= 0.0 || u <= 0.0) {
                    fprintf(stderr, "plain UDP sends kept failing\n");
                    rc = 1;
                    break;
                }
                udpRates.push_back(single);
                udpCpuS.push_back(one.senderCpuPerMillion);
                udpCpuR.push_back(one.receiverCpuPerMillion);
                printf("%-6d %-36s %12.0f %9.1f %9s %8s %9.2f %9.2f\n", round, "plain UDP, one 1 KiB datagram each",
                       single, single * kSample / 1e6, "", "", one.senderCpuPerMillion, one.receiverCpuPerMillion);
                printf("%-6d %-36s %12.0f %9.1f %9s %8s %9.2f %9.2f\n", round, "plain UDP, 56 KiB datagrams", u,
                       u * kSample / 1e6, "", "", big.senderCpuPerMillion, big.receiverCpuPerMillion);
                for (int i = 0; i < kStreamCount && rc == 0; ++i) {
                    Round r;
                    if (!streamRound(i, writers[i], sample, c, &r)) {
                        rc = 1;
                        break;
                    }
                    const double base = kStreams[i].batched ? u : single;
                    (kStreams[i].batched ? ratios : singleRatios).push_back(r.rate / base);
                    rates[i].push_back(r.rate);
                    dgrams[i].push_back(r.datagramsPerSample);
                    cpuW[i].push_back(r.writerCpuPerMillion);
                    cpuR[i].push_back(r.readerCpuPerMillion);
                    printf("%-6d %-36s %12.0f %9.1f %9.3f %8.3f %9.2f %9.2f %11.3f %11.3f\n", round, kStreams[i].title,
                           r.rate, r.rate * kSample / 1e6, r.rate / base, r.datagramsPerSample, r.writerCpuPerMillion,
                           r.readerCpuPerMillion, r.writerAllocations, r.readerAllocations);
                }
            }
            if (rc == 0) {
                printf("medians of %d rounds (x udp: against one 1 KiB datagram per sample alone, against 56 KiB"
                       " datagrams batched):\n",
                       kRounds);
                for (int i = 0; i < kStreamCount; ++i) {
                    const double w = median(cpuW[i]), r = median(cpuR[i]);
                    printf("  %s: %.0f samples/s, x udp %.3f, %.3f datagrams per sample, CPU s per million samples"
                           " %.2f (writer %.2f, reader %.2f)\n",
                           kStreams[i].title, median(rates[i]), median(kStreams[i].batched ? ratios : singleRatios),
                           median(dgrams[i]), w + r, w, r);
                }
                const double us = median(udpCpuS), ur = median(udpCpuR);
                printf("  plain UDP, one 1 KiB datagram each: %.0f datagrams/s delivered, CPU s per million"
                       " %.2f (sending thread %.2f, receiving thread %.2f)\n",
                       median(udpRates), us + ur, us, ur);
                const double batchedRate = median(rates[1]);
                printf("reliable batched 1 KiB samples over plain UDP datagrams of %d KiB, the bytes of one batch"
                       " (median of %d rounds): %.3f\n",
                       kBatch, kRounds, median(ratios));
                printf("reliable 1 KiB samples per second (median): %.0f, %.1f MB/s (goal: at least 1500000)\n",
                       batchedRate, batchedRate * kSample / 1e6);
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
