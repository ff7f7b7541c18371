// One-way latency of a 12-byte sample between two processes on 127.0.0.1
// (ping-pong, one way = round trip / 2), median and p99, against a plain UDP
// ping-pong of datagrams as long as the sample's message, in alternating
// rounds of the same run; the UDP datagrams each round trip costs, counted
// in the namespace, against the plain ping-pong's; and the heap allocations
// per sample of each side after warm-up. Each configuration has participants
// of its own: best-effort with the default receive threads, which wait for
// datagrams, and with busy polling and a receive thread per port; reliable
// (KEEP_LAST 1) with the default receive threads, free and with both
// processes pinned to one CPU (the plain ping-pong pinned the same way).
#include "ProcessBench.h"

#include <condition_variable>
#include <mutex>

#include "ListenerImpl.h"

namespace {

const DDS::DomainId_t kDomain = 228;
const int kRounds = 5;
const int kWarmUp = 2000;
const int kTrips = 20000;
// Header, INFO_TS, DATA, encapsulation, octet count and the 12 bytes.
const size_t kDatagram = 20 + 12 + 24 + 4 + 4 + 12;
using procbench::kEnd;
using procbench::kQuit;
const char kReady = 'R';
// Both echo processes are forked before the first participant exists, since
// a fork copies only the calling thread; each waits for this to begin.
const char kBegin = 'B';

struct Shared {
    std::atomic<unsigned long long> echoAllocations{0};
};
Shared* g_shared = nullptr;

// The 12 bytes: the trip number and the sender's clock.
struct Stamp {
    unsigned int trip;
    long long sentNs;
};
void packStamp(unsigned char* b, unsigned int trip, long long sentNs)
{
    memcpy(b, &trip, 4);
    memcpy(b + 4, &sentNs, 8);
}
Stamp unpackStamp(const unsigned char* b)
{
    Stamp s;
    memcpy(&s.trip, b, 4);
    memcpy(&s.sentNs, b + 4, 8);
    return s;
}

using procbench::BytesReader;
using procbench::BytesWriter;

// One measured configuration.
struct Config {
    const char* title;
    bool busyPolling;
    bool reliable;
    bool pinned;  // both processes on one CPU, the plain ping-pong too
};
const Config kConfigs[] = {
    {"best-effort, default receive threads, waiting for datagrams", false, false, false},
    {"best-effort, busy-polling receive threads, one per port", true, false, false},
    {"reliable, default receive threads", false, true, false},
    {"reliable, default receive threads, both processes pinned to one CPU", false, true, true},
};
const int kConfigCount = (int)(sizeof(kConfigs) / sizeof(kConfigs[0]));
// The CPU of the pinned configurations.
int g_cpu = -1;

DDS_ReliabilityQosPolicyKind reliabilityOf(const Config& c)
{
    return c.reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
}
DDS_DataWriterQos writerQos(DDS::Publisher* pub, const Config& c)
{
    return procbench::defaultQos<DDS_DataWriterQos>(pub, reliabilityOf(c), DDS_KEEP_LAST_HISTORY_QOS);
}
DDS_DataReaderQos readerQos(DDS::Subscriber* sub, const Config& c)
{
    return procbench::defaultQos<DDS_DataReaderQos>(sub, reliabilityOf(c), DDS_KEEP_LAST_HISTORY_QOS);
}

// The echo side: every ping goes back on the pong topic from the receive thread.
struct Echo : DDS::DataReaderListener {
    BytesWriter* out = nullptr;
    void on_data_available(DDS::DataReader* r) override
    {
        BytesReader* reader = static_cast<BytesReader*>(r);
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        if (reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return;
        }
        for (DDS_ULong i = 0; i < data.length(); ++i) {
            if (infos[i].valid_data) out->write(data[i], DDS_HANDLE_NIL_NATIVE);
        }
        reader->return_loan(data, infos);
    }
};

// The measuring side: each pong of the awaited trip is timed and the next ping sent.
// The receive thread sends through out, the main thread (first ping of a run and
// the retry of a lost one) through starter: a writer is not written from two
// threads at once unless its batch policy asks for thread-safe writes.
struct Timer : DDS::DataReaderListener {
    struct Ping {
        DDS_Bytes sample;
        unsigned char bytes[12];
        Ping() { DDS_OctetSeq_loan_contiguous(&sample.value, bytes, 12, 12); }
        ~Ping() { DDS_OctetSeq_unloan(&sample.value); }
    };
    BytesWriter* out = nullptr;
    BytesWriter* starter = nullptr;
    Ping ping, startPing;
    std::vector<long long> rtt;
    std::atomic<unsigned int> awaited{0};
    unsigned int first = 0, last = 0;
    bool record = false;
    std::atomic<bool> done{false};
    std::mutex lock;
    std::condition_variable finished;

    Timer() : rtt(kTrips) {}

    static void send(BytesWriter* w, Ping& p, unsigned int trip)
    {
        packStamp(p.bytes, trip, procbench::nowNs());
        w->write(p.sample, DDS_HANDLE_NIL_NATIVE);
    }
    void on_data_available(DDS::DataReader* r) override
    {
        BytesReader* reader = static_cast<BytesReader*>(r);
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        if (reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return;
        }
        const long long now = procbench::nowNs();
        bool next = false;
        unsigned int trip = 0;
        for (DDS_ULong i = 0; i < data.length(); ++i) {
            if (!infos[i].valid_data || data[i].value.length() != 12) continue;
            Stamp s = unpackStamp(data[i].value.get_contiguous_buffer());
            if (s.trip != awaited.load() || s.trip >= last) continue;
            if (record) rtt[s.trip - first] = now - s.sentNs;
            trip = s.trip + 1;
            next = true;
        }
        reader->return_loan(data, infos);
        if (!next) return;
        awaited.store(trip);
        if (trip < last) {
            send(out, ping, trip);
        } else {
            std::lock_guard<std::mutex> g(lock);
            done.store(true);
            finished.notify_one();
        }
    }
    // count more trips, numbered on from the last run's so that a late pong
    // of an earlier run is ignored; a trip lost on the way is sent again after 100 ms.
    bool run(unsigned int count, bool timed)
    {
        const unsigned int from = last;
        done.store(false);
        first = from;
        record = timed;
        last = from + count;
        awaited.store(from);
        send(starter, startPing, from);
        unsigned int seen = from;
        auto stalled = std::chrono::steady_clock::now();
        const auto limit = stalled + std::chrono::seconds(60);
        // The watchdog sleeps: a spinning one would take a core from the receive threads.
        while (!done.load()) {
            {
                std::unique_lock<std::mutex> g(lock);
                finished.wait_for(g, std::chrono::milliseconds(20), [&] { return done.load(); });
            }
            const auto now = std::chrono::steady_clock::now();
            const unsigned int a = awaited.load();
            if (a != seen) {
                seen = a;
                stalled = now;
            } else if (now - stalled > std::chrono::milliseconds(100)) {
                send(starter, startPing, a);
                stalled = now;
            }
            if (now > limit) return false;
        }
        return true;
    }
};

// A writer on one topic (two with second) and a reader with the listener on
// the other, matched.
bool pingPong(procbench::Node& node, const Config& cfg, const char* out, const char* in, DDS::DataReaderListener* l,
              BytesWriter** w, BytesWriter** second = nullptr)
{
    DDS::Topic* to = node.topic(out);
    DDS::Topic* from = node.topic(in);
    if (to == nullptr || from == nullptr) return false;
    DDS_DataWriterQos wq = writerQos(node.pub, cfg);
    DDS_DataReaderQos rq = readerQos(node.sub, cfg);
    *w = static_cast<BytesWriter*>(node.pub->create_datawriter(to, wq, nullptr, DDS::STATUS_MASK_NONE));
    if (second != nullptr) {
        *second = static_cast<BytesWriter*>(node.pub->create_datawriter(to, wq, nullptr, DDS::STATUS_MASK_NONE));
    }
    DDS::DataReader* r = node.sub->create_datareader(from, rq, l, DDS_DATA_AVAILABLE_STATUS);
    DDS_DataWriterQosDestroy(&wq);
    DDS_DataReaderQosDestroy(&rq);
    return *w != nullptr && r != nullptr && procbench::matched(*w, r, std::chrono::seconds(20)) &&
           (second == nullptr ||
            (*second != nullptr && procbench::matched(*second, nullptr, std::chrono::seconds(20))));
}

int child(const omktest::PeerProcess::Channel& c, int udp, sockaddr_in parentUdp, const Config& cfg)
{
    // Before any thread starts: every thread of the process inherits it.
    if (cfg.pinned && !procbench::pinTo(g_cpu)) return 2;
    std::atomic<bool> stop{false};
    std::thread udpEcho([&] {
        char buf[2048];
        while (!stop.load()) {
            ssize_t n = recv(udp, buf, sizeof(buf), 0);
            if (n > 0) sendto(udp, buf, (size_t)n, 0, (sockaddr*)&parentUdp, sizeof(parentUdp));
        }
    });
    procbench::Node node;
    Echo echo;
    int rc = 1;
    if (c.expect(kBegin, std::chrono::seconds(300)) && node.start(kDomain, cfg.busyPolling) &&
        pingPong(node, cfg, "latency-pong", "latency-ping", &echo, &echo.out)) {
        rc = 0;
        c.send(kReady);
        procbench::countBetweenMarks(c, g_shared->echoAllocations);
    }
    stop.store(true);
    // Wakes the plain echo so that it sees the stop.
    sockaddr_in self;
    socklen_t len = sizeof(self);
    getsockname(udp, (sockaddr*)&self, &len);
    sendto(udp, "x", 1, 0, (sockaddr*)&self, sizeof(self));
    udpEcho.join();
    node.stop();
    return rc;
}

struct Result {
    double median = 0, p99 = 0;
};

// What one configuration's rounds give (medians over the rounds).
struct Summary {
    double medianRatio = 0, p99Ratio = 0;
    double udpMedian = 0, ddsMedian = 0;
    double udpDatagrams = 0, ddsDatagrams = 0;  // per round trip
};

Result oneWay(std::vector<long long>& rtt)
{
    Result r;
    r.median = procbench::percentile(rtt, 0.5) / 2000.0;
    r.p99 = procbench::percentile(rtt, 0.99) / 2000.0;
    return r;
}

bool udpRound(int s, const sockaddr_in& to, std::vector<long long>& rtt)
{
    char msg[kDatagram], back[2048];
    memset(msg, 0x5a, sizeof(msg));
    for (int i = -kWarmUp; i < kTrips; ++i) {
        const long long t0 = procbench::nowNs();
        for (;;) {
            sendto(s, msg, sizeof(msg), 0, (const sockaddr*)&to, sizeof(to));
            if (recv(s, back, sizeof(back), 0) == (ssize_t)sizeof(msg)) break;
            if (procbench::nowNs() - t0 > 5000000000LL) return false;
        }
        if (i >= 0) rtt[(size_t)i] = procbench::nowNs() - t0;
    }
    return true;
}

// One configuration's echo process and the plain UDP sockets of its rounds.
struct Peer {
    const Config* cfg = nullptr;
    int udp = -1;
    sockaddr_in peerAddr{};
    omktest::PeerProcess process;

    bool start(const Config& config)
    {
        cfg = &config;
        sockaddr_in own;
        udp = procbench::loopbackSocket(&own, 0);
        int childUdp = procbench::loopbackSocket(&peerAddr, 0);
        if (udp < 0 || childUdp < 0) {
            if (childUdp >= 0) close(childUdp);
            fprintf(stderr, "set-up failed\n");
            return false;
        }
        timeval tv = {0, 200000};
        setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        setsockopt(childUdp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        const int parentUdp = udp;
        const bool ok = process.start([&](const omktest::PeerProcess::Channel& c) {
            close(parentUdp);
            return child(c, childUdp, own, config);
        });
        close(childUdp);
        if (!ok) fprintf(stderr, "fork failed\n");
        return ok;
    }
    ~Peer()
    {
        if (udp >= 0) close(udp);
    }
};

// One configuration's rounds, or false when it failed.
bool measure(Peer& peer, Summary* out)
{
    const Config& cfg = *peer.cfg;
    const int parentUdp = peer.udp;
    const sockaddr_in childAddr = peer.peerAddr;
    cpu_set_t saved;
    // The participant's threads start after this and inherit it.
    if (cfg.pinned && !procbench::pinTo(g_cpu, &saved)) {
        fprintf(stderr, "cannot pin to CPU %d\n", g_cpu);
        return false;
    }
    peer.process.channel().send(kBegin);
    procbench::Node node;
    Timer timer;
    int rc = 1;
    if (node.start(kDomain, cfg.busyPolling)) {
        const auto& c = peer.process.channel();
        if (!pingPong(node, cfg, "latency-ping", "latency-pong", &timer, &timer.out, &timer.starter) ||
            !c.expect(kReady, std::chrono::seconds(20))) {
            fprintf(stderr, "the two participants did not match\n");
        } else {
            std::vector<long long> udpRtt(kTrips);
            std::vector<double> ratios, p99Ratios, udpMedians, ddsMedians, udpDgrams, ddsDgrams;
            rc = 0;
            if (cfg.pinned) {
                printf("%s (CPU %d):\n", cfg.title, g_cpu);
            } else {
                printf("%s:\n", cfg.title);
            }
            printf("%-6s %12s %12s %12s %12s %8s %8s %9s %9s %11s %11s\n", "round", "udp med us", "udp p99 us",
                   "dds med us", "dds p99 us", "med x", "p99 x", "udp dg/rt", "dds dg/rt", "alloc/smp A",
                   "alloc/smp B");
            for (int round = 0; round < kRounds && rc == 0; ++round) {
                const long long u0 = procbench::udpOutDatagrams();
                if (!udpRound(parentUdp, childAddr, udpRtt)) {
                    fprintf(stderr, "plain UDP ping-pong lost its peer\n");
                    rc = 1;
                    break;
                }
                const long long u1 = procbench::udpOutDatagrams();
                Result u = oneWay(udpRtt);
                if (!timer.run((unsigned)kWarmUp, false)) {
                    fprintf(stderr, "warm-up did not finish\n");
                    rc = 1;
                    break;
                }
                if (!procbench::startMeasure(c)) {
                    fprintf(stderr, "the echo process did not take its mark\n");
                    rc = 1;
                    break;
                }
                const unsigned long long a0 = procbench::heapAllocations();
                timer.rtt.assign(kTrips, 0);
                const long long d0 = procbench::udpOutDatagrams();
                const bool ok = timer.run((unsigned)kTrips, true);
                const long long d1 = procbench::udpOutDatagrams();
                const unsigned long long a1 = procbench::heapAllocations();
                c.send(kEnd);
                if (!ok || !c.expect(kEnd, std::chrono::seconds(10))) {
                    fprintf(stderr, "measured trips did not finish\n");
                    rc = 1;
                    break;
                }
                Result d = oneWay(timer.rtt);
                const double perA = (double)(a1 - a0) / kTrips;
                const double perB = (double)g_shared->echoAllocations.load() / kTrips;
                const double udpPerTrip = u0 < 0 || u1 < 0 ? 0.0 : (double)(u1 - u0) / (kWarmUp + kTrips);
                const double ddsPerTrip = d0 < 0 || d1 < 0 ? 0.0 : (double)(d1 - d0) / kTrips;
                ratios.push_back(d.median / u.median);
                p99Ratios.push_back(d.p99 / u.p99);
                udpMedians.push_back(u.median);
                ddsMedians.push_back(d.median);
                udpDgrams.push_back(udpPerTrip);
                ddsDgrams.push_back(ddsPerTrip);
                printf("%-6d %12.2f %12.2f %12.2f %12.2f %8.3f %8.3f %9.3f %9.3f %11.3f %11.3f\n", round, u.median,
                       u.p99, d.median, d.p99, d.median / u.median, d.p99 / u.p99, udpPerTrip, ddsPerTrip, perA, perB);
            }
            if (rc == 0) {
                out->medianRatio = procbench::median(ratios);
                out->p99Ratio = procbench::median(p99Ratios);
                out->udpMedian = procbench::median(udpMedians);
                out->ddsMedian = procbench::median(ddsMedians);
                out->udpDatagrams = procbench::median(udpDgrams);
                out->ddsDatagrams = procbench::median(ddsDgrams);
            }
        }
        c.send(kQuit);
    }
    const int childRc = peer.process.reap(std::chrono::seconds(10));
    node.stop();
    if (cfg.pinned) sched_setaffinity(0, sizeof(saved), &saved);
    if (childRc != 0) fprintf(stderr, "echo process failed (%d)\n", childRc);
    return rc == 0 && childRc == 0;
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    g_shared = procbench::sharedPage<Shared>();
    if (g_shared == nullptr) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_cpu = procbench::lastAllowedCpu();
    Peer peers[kConfigCount];
    for (int i = 0; i < kConfigCount; ++i) {
        if (!peers[i].start(kConfigs[i])) return 1;
    }
    Summary sums[kConfigCount];
    for (int i = 0; i < kConfigCount; ++i) {
        if (!measure(peers[i], &sums[i])) return 1;
    }
    printf("one-way latency of a 12-byte sample over plain UDP (median of %d rounds; goal: best-effort median at most"
           " 1.15, reliable pinned at most 1.8):\n",
           kRounds);
    for (int i = 0; i < kConfigCount; ++i) {
        const Summary& m = sums[i];
        printf("  %s: median %.3f (%.2f us against %.2f us), p99 %.3f\n", kConfigs[i].title, m.medianRatio,
               m.ddsMedian, m.udpMedian, m.p99Ratio);
    }
    printf("UDP datagrams per round trip, counted in the namespace (goal: reliable 2, as plain UDP):\n");
    for (int i = 0; i < kConfigCount; ++i) {
        const Summary& m = sums[i];
        printf("  %s: %.3f against %.3f for plain UDP, ratio %.3f\n", kConfigs[i].title, m.ddsDatagrams,
               m.udpDatagrams, m.udpDatagrams > 0 ? m.ddsDatagrams / m.udpDatagrams : 0.0);
    }
    printf("heap allocations per sample after warm-up: alloc/smp (A = timing side, B = echo side; goal 0; %llu in this"
           " process in all)\n",
           procbench::heapAllocations());
    return 0;
}
