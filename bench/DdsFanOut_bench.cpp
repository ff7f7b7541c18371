// One reliable writer of unbatched 1 KiB samples and 1 or 4 subscriber
// processes: samples/s summed over the subscribers, timed until each has
// taken them all. Two topics side by side: one read by the first subscriber
// only, one read by all four, in alternating rounds, so both figures see the
// same processes. The 4-subscriber sum over the 1-subscriber figure shows how
// far one writer's sends to several readers overlap.
#include "ProcessBench.h"

namespace {

const DDS::DomainId_t kDomain = 230;
const char* const kOneTopic = "fanout-one";
const char* const kAllTopic = "fanout-all";
const int kSubscribers = 4, kRounds = 5;
// Samples of a timed round and of the warm-up, 1 KiB each.
const unsigned long long kSamples = 100000, kWarmUp = 20000;
const size_t kSample = 1024;
const int kWindow = 4096;
const char kReady = 'R';

struct Shared {
    std::atomic<unsigned long long> one{0};                // taken by the first subscriber on kOneTopic
    std::atomic<unsigned long long> all[kSubscribers] = {};  // taken by each on kAllTopic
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
    procbench::Node node;
    procbench::SampleCounter one(&g_shared->one, kSample), all(&g_shared->all[k], kSample);
    int rc = 1;
    if (node.start(kDomain) && (k != 0 || reader(node, kOneTopic, &one) != nullptr) &&
        reader(node, kAllTopic, &all) != nullptr) {
        rc = 0;
        c.send(kReady);
        c.expect(procbench::kQuit, std::chrono::seconds(600));
    }
    node.stop();
    return rc;
}

unsigned long long least(bool all)
{
    if (!all) return g_shared->one.load();
    unsigned long long m = g_shared->all[0].load();
    for (int k = 1; k < kSubscribers; ++k) m = std::min(m, g_shared->all[k].load());
    return m;
}

// Samples/s delivered, summed over the subscribers of the topic; -1 on failure.
double timedRound(BytesWriter* w, DDS_Bytes& sample, bool all, unsigned long long count)
{
    const unsigned long long base = least(all);
    const long long t0 = procbench::nowNs();
    for (unsigned long long i = 0; i < count; ++i) {
        if (w->write(sample, DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return -1;
    }
    if (!procbench::waitUntil([&] { return least(all) - base >= count; }, std::chrono::seconds(60))) return -1;
    const double readers = all ? kSubscribers : 1;
    return readers * (double)count / ((double)(procbench::nowNs() - t0) / 1e9);
}

BytesWriter* writer(procbench::Node& node, const char* topic)
{
    DDS_DataWriterQos q = procbench::batchedWriterQos(node.pub, kWindow, 1);
    q.batch.enable = false;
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
    BytesWriter* one = ready ? writer(node, kOneTopic) : nullptr;
    BytesWriter* all = ready ? writer(node, kAllTopic) : nullptr;
    ready = one != nullptr && all != nullptr;
    for (int k = 0; k < kSubscribers && ready; ++k) ready = peers[k].channel().expect(kReady, std::chrono::seconds(30));
    ready = ready && procbench::waitUntil(
                         [&] {
                             DDS_PublicationMatchedStatus s;
                             return all->get_publication_matched_status(s) == DDS_RETCODE_OK &&
                                    s.current_count == kSubscribers;
                         },
                         std::chrono::seconds(20));
    if (!ready || timedRound(one, sample, false, kWarmUp) < 0 || timedRound(all, sample, true, kWarmUp) < 0) {
        fprintf(stderr, "set-up or warm-up failed\n");
    } else {
        rc = 0;
        std::vector<double> ones, alls;
        printf("%-6s %16s %16s %8s\n", "round", "1 sub smp/s", "4 subs smp/s", "ratio");
        for (int r = 0; r < kRounds && rc == 0; ++r) {
            const double a = timedRound(one, sample, false, kSamples);
            const double b = timedRound(all, sample, true, kSamples);
            if (a <= 0 || b <= 0) {
                fprintf(stderr, "a round did not finish\n");
                rc = 1;
                break;
            }
            ones.push_back(a);
            alls.push_back(b);
            printf("%-6d %16.0f %16.0f %8.3f\n", r, a, b, b / a);
        }
        if (rc == 0) {
            const double a = procbench::median(ones), b = procbench::median(alls);
            printf("reliable unbatched 1 KiB, medians of %d rounds: 1 subscriber %.0f samples/s, 4 subscriber"
                   " processes %.0f samples/s in sum, ratio %.3f (goal: at least 2)\n",
                   kRounds, a, b, b / a);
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
