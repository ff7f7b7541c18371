// One reliable writer of 1 KiB samples, unbatched and batched, and 1 or 4
// subscriber processes: samples/s summed over the subscribers, timed until
// each has taken them all. Per stream two topics side by side: one read by
// the first subscriber only, one read by all four, in alternating rounds, so
// every figure sees the same processes. The 4-subscriber sum over the
// 1-subscriber figure shows how far one writer's sends to several readers
// overlap; the 4-subscriber sums are also set against the unbatched
// 1-subscriber figure. A third, unbatched stream goes to readers of second
// participants, one per subscriber process, whose user data comes to one
// multicast group: one datagram per sample for all four (its ratio column is
// over the unbatched 1-subscriber figure of the round).
#include "ProcessBench.h"

namespace {

const DDS::DomainId_t kDomain = 230;
const int kSubscribers = 4, kRounds = 5;
// Samples of a timed round and of the warm-up, 1 KiB each.
const unsigned long long kSamples = 100000, kWarmUp = 20000;
const size_t kSample = 1024;
const int kWindow = 4096;
const int kBatch = 56;
const char kReady = 'R';

// The group and port the multicast readers' participants receive user data on.
const char* const kGroup = "udpv4://239.255.0.77//0";

struct Stream {
    const char* title;
    const char* oneTopic;  // read by the first subscriber only; none for the multicast stream
    const char* allTopic;  // read by all
    bool batched;
};
const Stream kStreams[] = {
    {"unbatched", "fanout-one", "fanout-all", false},
    {"batched", "fanout-batch-one", "fanout-batch-all", true},
    {"multicast", nullptr, "fanout-group-all", false},
};
const int kStreamCount = 3;

struct Shared {
    std::atomic<unsigned long long> one[kStreamCount] = {};                // taken by the first subscriber
    std::atomic<unsigned long long> all[kStreamCount][kSubscribers] = {};  // taken by each
};
Shared* g_shared = nullptr;

using procbench::BytesWriter;

DDS::DataReader* reader(procbench::Node& node, const char* topic, DDS::DataReaderListener* l)
{
    DDS_DataReaderQos q =
        procbench::defaultQos<DDS_DataReaderQos>(node.sub, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS);
    q.resource_limits.initial_samples = kWindow;
    DDS::DataReader* r = node.sub->create_datareader(node.topic(topic), q, l, DDS_DATA_AVAILABLE_STATUS);
    DDS_DataReaderQosDestroy(&q);
    return r != nullptr && procbench::matched(nullptr, r, std::chrono::seconds(20)) ? r : nullptr;
}

int subscriber(const omktest::PeerProcess::Channel& c, int k)
{
    procbench::Node node, grouped;
    procbench::SampleCounter one[kStreamCount] = {
        {&g_shared->one[0], kSample}, {&g_shared->one[1], kSample}, {&g_shared->one[2], kSample}};
    procbench::SampleCounter all[kStreamCount] = {
        {&g_shared->all[0][k], kSample}, {&g_shared->all[1][k], kSample}, {&g_shared->all[2][k], kSample}};
    int rc = 1;
    bool ok = node.start(kDomain) && grouped.start(kDomain, false, kGroup);
    for (int i = 0; i < kStreamCount && ok; ++i) {
        procbench::Node& n = kStreams[i].oneTopic != nullptr ? node : grouped;
        ok = (k != 0 || kStreams[i].oneTopic == nullptr || reader(n, kStreams[i].oneTopic, &one[i]) != nullptr) &&
             reader(n, kStreams[i].allTopic, &all[i]) != nullptr;
    }
    if (ok) {
        rc = 0;
        c.send(kReady);
        c.expect(procbench::kQuit, std::chrono::seconds(600));
    }
    grouped.leave();
    node.stop();
    return rc;
}

unsigned long long least(int stream, bool all)
{
    if (!all) return g_shared->one[stream].load();
    unsigned long long m = g_shared->all[stream][0].load();
    for (int k = 1; k < kSubscribers; ++k) m = std::min(m, g_shared->all[stream][k].load());
    return m;
}

// Samples/s delivered, summed over the subscribers of the topic; -1 on failure.
double timedRound(BytesWriter* w, DDS_Bytes& sample, int stream, bool all, unsigned long long count)
{
    const unsigned long long base = least(stream, all);
    const long long t0 = procbench::nowNs();
    for (unsigned long long i = 0; i < count; ++i) {
        if (w->write(sample, DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return -1;
    }
    w->flush();
    if (!procbench::waitUntil([&] { return least(stream, all) - base >= count; }, std::chrono::seconds(60))) {
        return -1;
    }
    const double readers = all ? kSubscribers : 1;
    return readers * (double)count / ((double)(procbench::nowNs() - t0) / 1e9);
}

BytesWriter* writer(procbench::Node& node, const char* topic, bool batched)
{
    DDS_DataWriterQos q = procbench::batchedWriterQos(node.pub, kWindow, batched ? kBatch : 1);
    q.batch.enable = batched;
    DDS::DataWriter* w = node.pub->create_datawriter(node.topic(topic), q, nullptr, DDS::STATUS_MASK_NONE);
    DDS_DataWriterQosDestroy(&q);
    return static_cast<BytesWriter*>(w);
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    g_shared = procbench::sharedPage<Shared>();
    if (g_shared == nullptr) return 1;
    omktest::PeerProcess peers[kSubscribers];
    for (int k = 0; k < kSubscribers; ++k) {
        if (!peers[k].start([k](const omktest::PeerProcess::Channel& c) { return subscriber(c, k); })) {
            fprintf(stderr, "fork failed\n");
            return 1;
        }
    }
    procbench::Node node;
    int rc = 1;
    std::vector<unsigned char> payload(kSample, 0x5a);
    DDS_Bytes sample;
    DDS_OctetSeq_loan_contiguous(&sample.value, payload.data(), kSample, kSample);
    bool ready = node.start(kDomain);
    BytesWriter* one[kStreamCount] = {};
    BytesWriter* all[kStreamCount] = {};
    for (int i = 0; i < kStreamCount && ready; ++i) {
        one[i] = kStreams[i].oneTopic != nullptr ? writer(node, kStreams[i].oneTopic, kStreams[i].batched) : nullptr;
        all[i] = writer(node, kStreams[i].allTopic, kStreams[i].batched);
        ready = (one[i] != nullptr || kStreams[i].oneTopic == nullptr) && all[i] != nullptr;
    }
    for (int k = 0; k < kSubscribers && ready; ++k) ready = peers[k].channel().expect(kReady, std::chrono::seconds(30));
    for (int i = 0; i < kStreamCount && ready; ++i) {
        ready = procbench::waitUntil(
            [&] {
                DDS_PublicationMatchedStatus s;
                return all[i]->get_publication_matched_status(s) == DDS_RETCODE_OK && s.current_count == kSubscribers;
            },
            std::chrono::seconds(20));
    }
    for (int i = 0; i < kStreamCount && ready; ++i) {
        ready = (one[i] == nullptr || timedRound(one[i], sample, i, false, kWarmUp) > 0) &&
                timedRound(all[i], sample, i, true, kWarmUp) > 0;
    }
    if (!ready) {
        fprintf(stderr, "set-up or warm-up failed\n");
    } else {
        rc = 0;
        std::vector<double> ones[kStreamCount], alls[kStreamCount];
        // dg/smp: UDP datagrams sent in the namespace per sample written to the four.
        printf("%-6s %-10s %16s %16s %8s %8s\n", "round", "stream", "1 sub smp/s", "4 subs smp/s", "ratio", "dg/smp");
        for (int r = 0; r < kRounds && rc == 0; ++r) {
            for (int i = 0; i < kStreamCount && rc == 0; ++i) {
                const double a = one[i] != nullptr ? timedRound(one[i], sample, i, false, kSamples) : ones[0].back();
                const long long d0 = procbench::udpOutDatagrams();
                const double b = timedRound(all[i], sample, i, true, kSamples);
                const long long d1 = procbench::udpOutDatagrams();
                if (a <= 0 || b <= 0) {
                    fprintf(stderr, "a round did not finish\n");
                    rc = 1;
                    break;
                }
                ones[i].push_back(a);
                alls[i].push_back(b);
                printf("%-6d %-10s %16.0f %16.0f %8.3f %8.3f\n", r, kStreams[i].title, a, b, b / a,
                       d0 < 0 || d1 < 0 ? 0.0 : (double)(d1 - d0) / (double)kSamples);
            }
        }
        if (rc == 0) {
            const double base = procbench::median(ones[0]);
            printf("reliable 1 KiB, medians of %d rounds, 4 subscriber processes in sum:\n", kRounds);
            for (int i = 0; i < kStreamCount; ++i) {
                const double a = procbench::median(ones[i]), b = procbench::median(alls[i]);
                if (one[i] == nullptr) {
                    printf("  %s: 4 subscribers %.0f samples/s, over the unbatched 1-subscriber figure %.3f\n",
                           kStreams[i].title, b, b / base);
                    continue;
                }
                printf("  %s: 1 subscriber %.0f samples/s, 4 subscribers %.0f samples/s, ratio %.3f, over the"
                       " unbatched 1-subscriber figure %.3f (goal: at least 2)\n",
                       kStreams[i].title, a, b, b / a, b / base);
            }
        }
    }
    for (int k = 0; k < kSubscribers; ++k) peers[k].channel().send(procbench::kQuit);
    DDS_OctetSeq_unloan(&sample.value);
    node.stop();
    int childRc = 0;
    for (int k = 0; k < kSubscribers; ++k) childRc |= peers[k].reap(std::chrono::seconds(10));
    if (childRc != 0) fprintf(stderr, "a subscriber process failed\n");
    return rc != 0 || childRc != 0 ? 1 : 0;
}
