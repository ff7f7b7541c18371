// A 1 KiB message through a shared-memory link to a destination in the same
// process (written into the ring, read out by the receive thread, handed to
// the callback), against two memcpy of it: the copies the link makes.
// Then reliable 1 KiB DDS_Bytes samples between two processes, over shared
// memory and over UDP on loopback in the same run: samples/s until all are
// acknowledged, and one-way latency (ping-pong, round trip / 2).
#include "ProcessBench.h"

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
#include "../tests/support/SharedMemoryHost.h"

namespace {

// Measures shared memory at two levels. Within one process, ShmemLink sends a message and spins
// until onMessage, on the receive side, has counted it here; TwoCopies is its baseline. Between
// two processes, measure forks a child that runs echo, streams samples to it and then plays
// ping-pong, each side building its DDS entities with a Peer. main runs the forked part first,
// once for shared memory and once for UDP, and the in-process benchmarks after it.
std::atomic<uint64_t> g_received{0};

QN_INT32 onMessage(QNNetLocator*, QN_UINT32, bool, QNNetBuf*, QN_UINT32, QN_UINT32, QNNetSocksAddr*, void*)
{
    // The release pairs with the acquire in ShmemLink's wait, so whatever the callback's thread
    // did before counting is visible to the sender once it sees the count.
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

GUID_t guid(QN_UINT32 participant, QN_UINT32 entity)
{
    GUID_t g;
    memset(&g, 0, sizeof(g));
    // The process id goes in network byte order, while the entity's four bytes are copied as the
    // host stores them.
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
        // Makes the compiler treat the first copy as seen by others, so it cannot drop ring and
        // copy straight from src to dst.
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
    // Timing starts only once the link's buffer shows a live receiver, so its start-up is not
    // measured.
    while (__atomic_load_n(&l->m_buffer->m_isReceiverAlive, __ATOMIC_SEQ_CST) == 0) {
        usleep(1000);
    }
    std::vector<char> msg(n, 2);
    QNNetBuf b = {msg.data(), (QN_UINT32)n};
    // The library may call this function several times and the counter is not reset, so counting
    // goes on from its present value.
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        QNShmemWrite(l, &b, 1);
        ++sent;
        // One message is under way at a time: the next is written only after the callback has
        // counted this one. The wait spins without sleeping, so no wake-up time of this thread is
        // added to the result.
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

// ---- two processes, shared memory against UDP ----

const DDS::DomainId_t kDomain = 227;
const QN_UINT32 kSamples = 50000;
const int kTrips = 5000;
const size_t kSample = 1024;
// Bytes on the channel between the processes: the parent's kBegin lets the child build its side,
// the child's kReady says that it is matched, and kQuit ends it.
const char kBegin = 'B', kReady = 'R';
using procbench::kQuit;

// One process's DDS side, used alike by parent and child. start must succeed before topic, writer
// or reader is called, since they use dp, pub and sub unchecked; stop also works after a failed
// start.
struct Peer {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    // With shared memory the participant offers it beside UDP.
    bool start(bool shmem)
    {
        f = procbench::quietFactory();
        if (f == nullptr) return false;
        DDS_DomainParticipantQos q;
        DDS_DefaultDomainParticipantQosInitial(&q);
        q.receiver_thread_config.use_select = DDS_BOOLEAN_FALSE;
        if (shmem) omktest::offerSharedMemory(&q);
        dp = f->create_participant(kDomain, q, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DomainParticipantQosDestroy(&q);
        // A participant that could not be created leaves both pointers null, which the return
        // value reports.
        pub = dp ? dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        sub = dp ? dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        return pub != nullptr && sub != nullptr;
    }
    DDS::Topic* topic(const char* name)
    {
        return dp->create_topic_w_type_support(name, DDS::BytesTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                               nullptr, DDS::STATUS_MASK_NONE);
    }
    procbench::BytesWriter* writer(const char* name)
    {
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // KEEP_ALL with room for 1024 samples: when that many are unacknowledged, write blocks for
        // up to 10 s instead of dropping one. The stream of 50,000 thus runs at the pace of the
        // reader's acknowledgments.
        q.reliability.max_blocking_time = DurationFromMillis(10000);
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        q.resource_limits.max_samples = 1024;
        q.resource_limits.max_samples_per_instance = 1024;
        q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(10);
        DDS::Topic* t = topic(name);
        DDS::DataWriter* w = t ? pub->create_datawriter(t, q, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        DDS_DataWriterQosDestroy(&q);
        // Null when the creation failed as well as when the type does not fit, so callers need a
        // single test.
        return dynamic_cast<procbench::BytesWriter*>(w);
    }
    procbench::BytesReader* reader(const char* name)
    {
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // No sample is displaced by a newer one, so the owner has to keep taking; echo does so for
        // the stream in its loop.
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS::Topic* t = topic(name);
        DDS::DataReader* r = t ? sub->create_datareader(t, q, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        DDS_DataReaderQosDestroy(&q);
        return dynamic_cast<procbench::BytesReader*>(r);
    }
    void stop()
    {
        if (dp != nullptr) {
            // A participant that still has entities refuses to be deleted, so they go first, and
            // the factory goes last.
            dp->delete_contained_entities();
            f->delete_participant(dp);
        }
        DDS::DomainParticipantFactory::finalize_instance();
    }
};

// Takes what the reader holds; the number of valid samples, each passed to seen.
template <class F>
int takeAll(procbench::BytesReader* r, F&& seen)
{
    DDS_BytesSeq data;
    DDS_SampleInfoSeq infos;
    // A length of -1 asks for all there is. With no data the call does not return OK, no loan was
    // made and there is none to return.
    if (r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
        DDS_RETCODE_OK) {
        return 0;
    }
    int n = 0;
    for (DDS_ULong i = 0; i < data.length(); ++i) {
        // Such an entry only reports a change of the instance's state; its data must not be read.
        if (!infos[i].valid_data) continue;
        seen(data[i]);
        ++n;
    }
    // The sequences are on loan from the reader, so what seen is given is valid only during its
    // call.
    r->return_loan(data, infos);
    return n;
}

// The child: takes the stream and echoes each ping as a pong, until kQuit.
int echo(const omktest::PeerProcess::Channel& c, bool shmem)
{
    if (!c.expect(kBegin, std::chrono::seconds(300))) return 1;
    Peer p;
    // The exit code the parent reaps: 1 without a kBegin, 2 when the set-up fails, 0 after a full
    // run.
    int rc = 2;
    procbench::BytesReader* data = nullptr;
    procbench::BytesReader* ping = nullptr;
    procbench::BytesWriter* pong = nullptr;
    if (p.start(shmem) && (data = p.reader("bench-data")) != nullptr && (ping = p.reader("bench-ping")) != nullptr &&
        (pong = p.writer("bench-pong")) != nullptr && procbench::matched(pong, ping, std::chrono::seconds(20))) {
        c.send(kReady);
        pollfd fd{c.in, POLLIN, 0};
        // With a timeout of 0 this only looks: 0 means the channel is silent and the loop goes on.
        // A byte, a hang-up or an error ends it. Polling without sleep keeps the echo's delay out
        // of the measured latency.
        while (::poll(&fd, 1, 0) == 0) {
            takeAll(data, [](const DDS_Bytes&) {});
            takeAll(ping, [&](const DDS_Bytes& b) { pong->write(b, DDS::HANDLE_NIL_NATIVE); });
        }
        rc = 0;
    }
    p.stop();
    return rc;
}

struct Row {
    double samplesPerSecond = 0;
    double oneWayMicros = 0;
};

// One mode's row: a forked echo process and this process's participant.
bool measure(bool shmem, Row* row)
{
    omktest::PeerProcess child;
    // Output still in the buffers would be copied by the fork and could be printed by both
    // processes.
    fflush(nullptr);
    if (!child.start([&](const omktest::PeerProcess::Channel& c) { return echo(c, shmem); })) return false;
    child.channel().send(kBegin);
    Peer p;
    bool ok = false;
    procbench::BytesWriter* data = nullptr;
    procbench::BytesWriter* ping = nullptr;
    procbench::BytesReader* pong = nullptr;
    // Samples flow only when both sides are ready: this process sees its ping, pong and data
    // endpoints matched, and kReady says the same of the child's pong and ping.
    if (p.start(shmem) && (data = p.writer("bench-data")) != nullptr && (ping = p.writer("bench-ping")) != nullptr &&
        (pong = p.reader("bench-pong")) != nullptr && procbench::matched(ping, pong, std::chrono::seconds(20)) &&
        procbench::matched(data, nullptr, std::chrono::seconds(20)) &&
        child.channel().expect(kReady, std::chrono::seconds(30))) {
        std::vector<DDS_Octet> payload(kSample, 0x5a);
        DDS_Bytes b;
        // The sequence borrows payload's memory, so payload must outlive the loan and unloan must
        // come before b is destroyed.
        b.value.loan_contiguous(payload.data(), (DDS_ULong)kSample, (DDS_ULong)kSample);
        const long long t0 = procbench::nowNs();
        bool written = true;
        for (QN_UINT32 i = 0; i < kSamples && written; ++i) {
            written = data->write(b, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK;
        }
        // The clock runs on until the last sample is acknowledged, so samples still waiting in the
        // writer do not count as delivered. 50,000 samples in 0.5 s give 100,000 samples/s.
        ok = written && data->wait_for_acknowledgments(DurationFromMillis(60000)) == DDS_RETCODE_OK;
        row->samplesPerSecond = kSamples / ((procbench::nowNs() - t0) / 1e9);
        std::vector<long long> trips;
        for (int i = 0; ok && i < kTrips; ++i) {
            const long long sent = procbench::nowNs();
            ok = ping->write(b, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK &&
                 procbench::waitUntil([&] { return takeAll(pong, [](const DDS_Bytes&) {}) > 0; },
                                      std::chrono::seconds(10));
            trips.push_back(procbench::nowNs() - sent);
        }
        if (ok) {
            std::sort(trips.begin(), trips.end());
            // The median, entry 2500 of the 5000 sorted trips, so a few slow ones do not shift it.
            // The first division is in whole nanoseconds: a trip of 30,001 ns gives 15,000 and
            // prints as 15.0 us.
            row->oneWayMicros = trips[trips.size() / 2] / 2 / 1000.0;
        }
        b.value.unloan();
    }
    // Sent after a failure too, since the child leaves its loop only when the channel speaks.
    child.channel().send(kQuit);
    p.stop();
    return child.reap(std::chrono::seconds(30)) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // The processes first: a fork copies only the calling thread.
    if (!procbench::loopbackOnly() || !omktest::giveTheNamespaceAHostAddress()) {
        procbench::skipOutsideLoopback();
    } else {
        Row shm, udp;
        const bool a = measure(true, &shm);
        const bool b = measure(false, &udp);
        // Both rows are needed, because the last line divides one by the other.
        if (a && b) {
            printf("reliable 1 KiB DDS_Bytes between two processes (%u samples acknowledged, %d round trips):\n",
                   kSamples, kTrips);
            printf("  shared memory   %10.0f samples/s  one-way %7.1f us\n", shm.samplesPerSecond, shm.oneWayMicros);
            printf("  UDP loopback    %10.0f samples/s  one-way %7.1f us\n", udp.samplesPerSecond, udp.oneWayMicros);
            printf("  shared memory over UDP: %.2f times the rate, %.2f times the latency\n",
                   shm.samplesPerSecond / udp.samplesPerSecond, shm.oneWayMicros / udp.oneWayMicros);
        } else {
            fprintf(stderr, "the two-process rows failed (shared memory %d, UDP %d)\n", (int)a, (int)b);
        }
    }
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Registered without UseRealTime, so the name has no /real_time ending. If a filter left it
    // out, no ratios are printed.
    auto base = reporter.rates.find("TwoCopies/1024");
    if (base != reporter.rates.end()) {
        printf("bytes/s ratio to two memcpy of the message:\n");
        reporter.printRatios(base->first, base->second, 22);
    }
    benchmark::Shutdown();
    return 0;
}
