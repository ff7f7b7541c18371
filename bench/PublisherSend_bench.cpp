// A publisher's send path against plain baselines: PublisherSend through one
// UDP record to a local receiver versus a sendmsg loop on the same socket
// kind, and the hand-off to the asynchronous send thread versus a
// mutex-and-vector queue. Binds and sends to 127.0.0.1 only.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "QNLog.h"

namespace {

// Times four loops over one global World, which main fills before any of them runs and takes down
// after the last has returned. The two UDP loops send to the same loopback address, the two queue
// loops push jobs of the same type. The reporter keeps one rate per benchmark name, and main looks
// the names up in pairs and divides them.
struct World {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    int rx = -1;
    sockaddr_in rxAddr = {};
    Locator_t loc = {};
};
World g;

bool setUp()
{
    g.f = omkbench::startQuietFactory();
    if (g.f == nullptr) return false;
    g.dp = DomainParticipantFactoryCreateParticipant(g.f, 77, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    if (g.dp == nullptr) return false;
    g.pub = DomainParticipantCreatePublisher(g.dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    // Nothing reads this socket: it gives both senders a live port, and once its receive buffer is
    // full the kernel drops further datagrams.
    g.rx = socket(AF_INET, SOCK_DGRAM, 0);
    g.rxAddr.sin_family = AF_INET;
    g.rxAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(g.rx, (sockaddr*)&g.rxAddr, sizeof(g.rxAddr));
    // Binding with port 0 lets the system pick one; getsockname writes it into rxAddr, so it must
    // run before sin_port is read below.
    socklen_t len = sizeof(g.rxAddr);
    getsockname(g.rx, (sockaddr*)&g.rxAddr, &len);
    g.loc.kind = 1;
    // The locator takes the port in host byte order and the IPv4 address in bytes 12 to 15, here
    // 127, 0, 0, 1.
    g.loc.port = ntohs(g.rxAddr.sin_port);
    g.loc.address[12] = 127;
    g.loc.address[15] = 1;
    return g.pub != nullptr;
}

void PlainSendmsg(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    std::vector<char> msg(n, 0x5a);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    iovec iov = {msg.data(), n};
    msghdr h = {};
    h.msg_name = &g.rxAddr;
    h.msg_namelen = sizeof(g.rxAddr);
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sendmsg(fd, &h, MSG_DONTWAIT));
    }
    close(fd);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

void PublisherSendUdp(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    std::vector<char> msg(n, 0x5a);
    PublisherSendInfoList list;
    // Made once, outside the timed loop, so the loop pays for sending alone. One record means one
    // destination per call, as in the sendmsg baseline.
    list.push_back(PublisherCreateSendInfo(g.pub, &g.loc, false, nullptr, 0, 0, nullptr));
    QNNetBuf buf = {msg.data(), (QN_UINT32)n};
    QN_UINT32 valid = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            PublisherSend(g.pub, nullptr, SENDDATA_DATA, &buf, 1, 0, &list, valid, false, 0, nullptr));
    }
    DataWriterImpl owner = {};
    owner.factory = g.pub;
    PublisherDestroySendInfos(&owner, &list);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

// The hand-off alone: jobs without records, so the thread's walk is empty.
void AsyncHandOff(benchmark::State& state)
{
    AsyncPublishThread t(g.pub, nullptr);
    t.init();
    t.start(false, 0xFFFFFFFFu);
    PublisherSendInfoList empty;
    PublisherSample job = {SENDDATA_DATA, nullptr, 0, nullptr, &empty, nullptr, false, nullptr};
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.insertSample(job));
    }
    // Stop and join come before t and empty leave scope, since each queued job carries a pointer
    // to empty.
    t.infoStop();
    t.join(-1);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sizeof(job));
}

void MutexVectorQueue(benchmark::State& state)
{
    std::mutex m;
    std::vector<PublisherSample> q;
    // With room for 65,536 jobs and a clear at exactly that size, push_back never reallocates;
    // clear keeps the capacity.
    q.reserve(1 << 16);
    PublisherSample job = {SENDDATA_DATA, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr};
    for (auto _ : state) {
        std::lock_guard<std::mutex> l(m);
        q.push_back(job);
        if (q.size() == (1u << 16)) q.clear();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sizeof(job));
}

// The argument becomes part of the name, as in PlainSendmsg/64, which main searches for, so the
// sizes in both places must agree.
BENCHMARK(PlainSendmsg)->Arg(64)->Arg(1024)->Arg(8192);
BENCHMARK(PublisherSendUdp)->Arg(64)->Arg(1024)->Arg(8192);
BENCHMARK(MutexVectorQueue);
BENCHMARK(AsyncHandOff);

}  // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        fprintf(stderr, "publisher set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("ratio to the plain baseline (1.0 = as fast):\n");
    for (const char* size : {"64", "1024", "8192"}) {
        auto base = reporter.rates.find(std::string("PlainSendmsg/") + size);
        auto ours = reporter.rates.find(std::string("PublisherSendUdp/") + size);
        // A benchmark left out by a filter has no rate, and its line is skipped. Both sides count
        // n bytes per iteration, so 800 against 1000 MB/s prints 0.800.
        if (base != reporter.rates.end() && ours != reporter.rates.end() && base->second > 0) {
            printf("  PublisherSend, %s B: %.3f\n", size, ours->second / base->second);
        }
    }
    auto mq = reporter.rates.find("MutexVectorQueue");
    auto ah = reporter.rates.find("AsyncHandOff");
    if (mq != reporter.rates.end() && ah != reporter.rates.end() && mq->second > 0) {
        printf("  asynchronous hand-off: %.3f\n", ah->second / mq->second);
    }
    // Contained entities go first, then the participant, then the factory: DDS refuses to delete a
    // participant that still has entities.
    DomainParticipantDeleteContainedEntities(g.dp);
    DomainParticipantFactoryDeleteParticipant(g.f, g.dp);
    DomainParticipantFactoryFinalizeInstance();
    close(g.rx);
    return 0;
}
