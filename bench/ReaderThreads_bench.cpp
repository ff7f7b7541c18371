// Readers of one participant fed side by side: the parent holds one
// participant with a receive thread per port and N reliable readers, each on
// a port (so a receive thread) of its own and a topic of its own; N forked
// writer processes each write reliable batched 1 KiB samples to one of them.
// Counted from the start signal until every reader has taken all its
// samples, in samples/s summed over the readers, for 1 reader fed by 1
// writer process and for 4 readers fed by 4: how far the 4-reader sum rises
// over the 1-reader figure shows how far the receive threads of one
// participant work side by side. Readers share one subscriber, each with a
// store lock of its own; with --subscriber-each each has a subscriber of its
// own too, the figure one subscriber should come near.
#include "ProcessBench.h"

#include <string>

namespace {

const DDS::DomainId_t kDomain = 230;
const int kMaxPairs = 4;
const int kRounds = 5;
const unsigned long long kSamples = 200000;
const unsigned long long kWarmUp = 20000;
const size_t kSample = 1024;
const int kBatch = 56;
const int kWindow = 4096;
// Tokens: the parent's 'W'arm-up and 'G'o, the child's 'R'eady and 'D'one.
const char kReady = 'R', kWarm = 'W', kGo = 'G', kDone = 'D';
using procbench::kQuit;
using procbench::BytesWriter;

std::string topicName(int i) { return "reader-threads-" + std::to_string(i); }

// A free UDP port of 127.0.0.1 at the time of asking.
int freePort()
{
    sockaddr_in a;
    const int s = procbench::loopbackSocket(&a, 0);
    if (s < 0) return -1;
    close(s);
    return ntohs(a.sin_port);
}

bool writeAll(BytesWriter* w, DDS_Bytes& sample, unsigned long long count)
{
    for (unsigned long long i = 0; i < count; ++i) {
        if (w->write(sample, DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return false;
    }
    return w->flush() == DDS_RETCODE_OK;
}

// One writer process: writes its warm-up and its measured runs when told.
int writerChild(const omktest::PeerProcess::Channel& c, int index)
{
    procbench::Node node;
    std::vector<unsigned char> payload(kSample, 0x5a);
    DDS_Bytes sample;
    DDS_OctetSeq_loan_contiguous(&sample.value, payload.data(), kSample, kSample);
    int rc = 1;
    if (node.start(kDomain)) {
        DDS::Topic* t = node.topic(topicName(index).c_str());
        DDS_DataWriterQos wq = procbench::batchedWriterQos(node.pub, kWindow, kBatch);
        BytesWriter* w = static_cast<BytesWriter*>(node.pub->create_datawriter(t, wq, nullptr, DDS::STATUS_MASK_NONE));
        DDS_DataWriterQosDestroy(&wq);
        if (w != nullptr && procbench::matched(w, nullptr, std::chrono::seconds(20))) {
            rc = 0;
            c.send(kReady);
            for (;;) {
                const char token = c.receive(std::chrono::seconds(120));
                if (token == kWarm || token == kGo) {
                    if (!writeAll(w, sample, token == kWarm ? kWarmUp : kSamples)) {
                        rc = 2;
                        break;
                    }
                    c.send(kDone);
                } else {
                    break;  // kQuit, or a silent parent
                }
            }
        }
    }
    DDS_OctetSeq_unloan(&sample.value);
    node.stop();
    return rc;
}

struct Readers {
    procbench::Node node;
    std::atomic<unsigned long long> taken[kMaxPairs] = {};
    procbench::SampleCounter counters[kMaxPairs] = {{&taken[0], kSample}, {&taken[1], kSample}, {&taken[2], kSample},
                                                    {&taken[3], kSample}};
};

// Summed samples/s of one run of `pairs` writers, each sending count samples,
// timed until every reader has taken them; -1 when one does not finish.
double run(Readers& rs, omktest::PeerProcess* peers, int pairs, char token, unsigned long long count)
{
    unsigned long long base[kMaxPairs];
    for (int i = 0; i < pairs; ++i) base[i] = rs.taken[i].load();
    const long long t0 = procbench::nowNs();
    for (int i = 0; i < pairs; ++i) peers[i].channel().send(token);
    const bool all = procbench::waitUntil(
        [&] {
            for (int i = 0; i < pairs; ++i) {
                if (rs.taken[i].load() - base[i] < count) return false;
            }
            return true;
        },
        std::chrono::seconds(60));
    const long long t1 = procbench::nowNs();
    for (int i = 0; i < pairs; ++i) {
        if (!peers[i].channel().expect(kDone, std::chrono::seconds(10))) return -1;
    }
    return all ? (double)(count * (unsigned long long)pairs) / ((double)(t1 - t0) / 1e9) : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const bool subscriberEach = argc > 1 && std::string(argv[1]) == "--subscriber-each";
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    // The writer processes fork before the parent makes any DDS entity.
    omktest::PeerProcess peers[kMaxPairs];
    for (int i = 0; i < kMaxPairs; ++i) {
        if (!peers[i].start([i](const omktest::PeerProcess::Channel& c) { return writerChild(c, i); })) {
            fprintf(stderr, "fork failed\n");
            return 1;
        }
    }
    Readers rs;
    int rc = 1;
    // busyPolling: a receive thread per port.
    if (rs.node.start(kDomain, true)) {
        rc = 0;
        for (int i = 0; i < kMaxPairs && rc == 0; ++i) {
            DDS::Topic* t = rs.node.topic(topicName(i).c_str());
            DDS_DataReaderQos q =
                procbench::defaultQos<DDS_DataReaderQos>(rs.node.sub, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS);
            q.resource_limits.initial_samples = kWindow;
            const std::string own = "udpv4://127.0.0.1//" + std::to_string(freePort());
            DDS_String addr = (DDS_String)own.c_str();
            DDS_StringSeq_append_autosize(&q.receive_addresses.addresses, &addr);
            DDS::Subscriber* sub = subscriberEach && i > 0 ? rs.node.dp->create_subscriber(
                                                                  DDS::SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                  DDS::STATUS_MASK_NONE)
                                                            : rs.node.sub;
            DDS::DataReader* r =
                sub == nullptr ? nullptr : sub->create_datareader(t, q, &rs.counters[i], DDS_DATA_AVAILABLE_STATUS);
            DDS_StringSeq_set_length(&q.receive_addresses.addresses, 0);
            DDS_DataReaderQosDestroy(&q);
            if (r == nullptr || !procbench::matched(nullptr, r, std::chrono::seconds(20)) ||
                !peers[i].channel().expect(kReady, std::chrono::seconds(20))) {
                fprintf(stderr, "reader %d did not match its writer process\n", i);
                rc = 1;
            }
        }
        const int sizes[] = {1, kMaxPairs};
        double figures[2] = {0, 0};
        for (int k = 0; k < 2 && rc == 0; ++k) {
            const int pairs = sizes[k];
            std::vector<double> rates;
            if (run(rs, peers, pairs, kWarm, kWarmUp) < 0) {
                fprintf(stderr, "warm-up of %d readers did not finish\n", pairs);
                rc = 1;
                break;
            }
            for (int round = 0; round < kRounds; ++round) {
                const double d = run(rs, peers, pairs, kGo, kSamples);
                if (d < 0) {
                    fprintf(stderr, "%d readers did not take every sample within 60 s\n", pairs);
                    rc = 1;
                    break;
                }
                printf("%d reader(s), round %d: %.0f samples/s\n", pairs, round, d);
                rates.push_back(d);
            }
            figures[k] = median(rates);
        }
        if (rc == 0) {
            printf("reliable batched 1 KiB samples/s into one participant (median of %d rounds):"
                   " 1 reader from 1 writer process %.0f, %d readers (%s) from %d writer processes %.0f (x%.2f)\n",
                   kRounds, figures[0], kMaxPairs, subscriberEach ? "a subscriber each" : "one subscriber", kMaxPairs,
                   figures[1], figures[0] > 0 ? figures[1] / figures[0] : 0.0);
        }
    }
    for (int i = 0; i < kMaxPairs; ++i) peers[i].channel().send(kQuit);
    int childFailed = 0;
    for (int i = 0; i < kMaxPairs; ++i) {
        const int childRc = peers[i].reap(std::chrono::seconds(20));
        if (childRc != 0) {
            fprintf(stderr, "writer process %d failed (%d)\n", i, childRc);
            childFailed = 1;
        }
    }
    rs.node.stop();
    return rc != 0 || childFailed != 0 ? 1 : 0;
}
