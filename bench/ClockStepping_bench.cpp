// A forced clock stepped by one server process for ten client processes on
// 127.0.0.1, each step acknowledged by all (the server advances only to the
// smallest announcement), against a bare QNDDS barrier over the same
// processes in the same run: one 32-byte sample out, ten 40-byte answers
// back, the next step after all ten.
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "Lockstep.h"
#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "ClockService/src/cs_clock_server_private.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace {

using omktest::PeerProcess;
using std::chrono::milliseconds;

// Measures how many steps per second ten client processes can take together, first over a bare DDS
// barrier and then over the forced clock. main starts the clients and the server and steers them
// through their channels: 'c' lets the clients join the clock, 'p' makes the server pause it, and
// 'q' lets a process finish. Stopping the clients goes through an atomic flag in shared memory.
// Results return as plain numbers without labels, so main must read them in the order in which the
// server and clients send them.
const int kClients = 10;
const ClockId kClock = 0xc10c5eedULL;
const int kClockSeconds = 10;
const int kBareSeconds = 5;
const char kStepTopic[] = "BENCH_BARRIER_STEP";
const char kAckTopic[] = "BENCH_BARRIER_ACK";

using lockstep::kMs;
using lockstep::readLL;
using lockstep::sendLL;
using procbench::nowNs;

DDS_ReturnCode_t writeBytes(DDS::DataWriter* w, const void* data, int n)
{
    return cs::writeImage(dynamic_cast<DDS::BytesDataWriter*>(w), data, (DDS_ULong)n);
}

bool matchedAll(DDS::DataWriter* w, DDS::DataReader* r, unsigned n)
{
    return lockstep::matchedAll(w, n, r, n, std::chrono::seconds(30));
}

// Counts the answers to the current step.
struct AckCounter : DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
    // Guards step and acks, which the server loop and the listener callback both change.
    std::mutex m;
    std::condition_variable cv;
    uint64_t step = 0;
    int acks = 0;
    void on_process_sample(DDS::DataReader*, const DDS_Bytes& s, const DDS_SampleInfo&) override
    {
        size_t n = 0;
        const unsigned char* b = cs::bytesOf(s, n);
        if (b == nullptr || n != 40) return;
        uint64_t k;
        memcpy(&k, b, sizeof k);
        std::lock_guard<std::mutex> g(m);
        // Only answers carrying the current step number are counted, so a late one from an earlier
        // step cannot complete this one. The tenth match wakes the server.
        if (k == step && ++acks == kClients) cv.notify_one();
    }
};

// Answers every step with 40 octets that begin with its number.
struct Answerer : DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
    DDS::DataWriter* ack = nullptr;
    void on_process_sample(DDS::DataReader*, const DDS_Bytes& s, const DDS_SampleInfo&) override
    {
        size_t n = 0;
        const unsigned char* b = cs::bytesOf(s, n);
        if (b == nullptr || n != 32 || ack == nullptr) return;
        unsigned char out[40] = {};
        // The first 8 octets are the step number, returned unchanged; the other 32 stay zero. No
        // byte order conversion is needed between processes of one machine.
        memcpy(out, b, 8);
        writeBytes(ack, out, sizeof out);
    }
};

// Server: the bare barrier, then the clock; reports steps and nanoseconds of each.
int server(const PeerProcess::Channel& c)
{
    if (DDS::DDSIF::Init(nullptr, "default") == nullptr) return 1;
    DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(0, "udp_dp");
    if (dp == nullptr) return 2;
    DDS::TypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    static AckCounter counter;
    DDS::DataWriter* w = DDS::DDSIF::PubTopic(dp, kStepTopic, bytes, "cs_galt_writer", nullptr);
    DDS::DataReader* r = DDS::DDSIF::SubTopic(dp, kAckTopic, bytes, "cs_advance_time_reader", &counter);
    // Stepping starts only when all ten clients are matched in both directions; a step sent
    // earlier could miss a client and would never collect ten answers.
    if (w == nullptr || r == nullptr || !matchedAll(w, r, kClients)) return 3;
    long long steps = 0;
    const long long start = nowNs(), end = start + kBareSeconds * 1000 * kMs;
    unsigned char msg[32] = {};
    while (nowNs() < end) {
        uint64_t k;
        {
            std::lock_guard<std::mutex> g(counter.m);
            // The new number and the cleared count are set under one lock and before the write, so
            // even an answer that arrives at once is counted for the right step.
            k = ++counter.step;
            counter.acks = 0;
        }
        memcpy(msg, &k, 8);
        if (writeBytes(w, msg, sizeof msg) != DDS_RETCODE_OK) return 4;
        std::unique_lock<std::mutex> g(counter.m);
        // The condition is tested before sleeping, so answers that came in between the write and
        // this lock are not missed. After five seconds without all ten, the server gives up.
        if (!counter.cv.wait_for(g, milliseconds(5000), [] { return counter.acks == kClients; })) return 5;
        ++steps;
    }
    // The time is taken afresh here, so it includes the part of the last step that ran past the
    // planned end.
    if (!sendLL(c, steps) || !sendLL(c, nowNs() - start)) return 6;

    if (css_create_clock(kClock) != 0) return 7;
    timespec zero = {0, 0}, pause = {1000000, 0};
    css_init_clock(kClock, cs_CLOCK_FORCE_TYPE, 0.0, &zero, &pause);
    std::vector<cs_CLIENT_STATUS> rows;
    const long long waitEnd = nowNs() + 60000 * kMs;
    // Polls every 5 ms, for up to 60 seconds, until the clock has a row for each of the ten
    // clients, so that it does not start running with some of them absent.
    for (css::ClockServer::ReadAdTime(kClock, rows); rows.size() < (size_t)kClients;
         css::ClockServer::ReadAdTime(kClock, rows)) {
        if (nowNs() > waitEnd) return 8;
        std::this_thread::sleep_for(milliseconds(5));
    }
    const long long run = nowNs();
    css_run_clock(kClock);
    if (!c.expect('p', milliseconds(120000))) return 9;
    css_pause_clock(kClock);
    // Taken right after the pause, so that fetching the status does not lengthen the measured
    // time.
    const long long ran = nowNs() - run;
    cs_CLOCK_STATUS st{};
    css_get_clock_status(kClock, &st);
    // The clients step in milliseconds, so the time reached in milliseconds is also the number of
    // steps: 19 s and 500,000,000 ns give 19500.
    const long long galtMs = ((long long)st.galt.tv_sec * 1000000000LL + st.galt.tv_nsec) / kMs;
    if (!sendLL(c, galtMs) || !sendLL(c, ran)) return 10;
    css_free_lock(kClock);
    // The server stays up until main has collected the clients' figures and sends 'q'.
    return c.expect('q', milliseconds(60000)) ? 0 : 11;
}

// Client: answers the bare barrier, then steps the clock until told to stop;
// reports the steps seen and those skipped.
int client(const PeerProcess::Channel& c, std::atomic<bool>* stop)
{
    if (DDS::DDSIF::Init(nullptr, "default") == nullptr) return 1;
    DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(0, "udp_dp");
    if (dp == nullptr) return 2;
    DDS::TypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    static Answerer answerer;
    // The writer is set before the subscription is made, so the listener has something to answer
    // with from the first sample on.
    answerer.ack = DDS::DDSIF::PubTopic(dp, kAckTopic, bytes, "cs_advance_time_writer", nullptr);
    DDS::DataReader* r = DDS::DDSIF::SubTopic(dp, kStepTopic, bytes, "cs_galt_reader", &answerer);
    if (answerer.ack == nullptr || r == nullptr) return 3;
    // Holds the client back from the clock until the bare figures are in; the barrier is meanwhile
    // answered by the listener.
    if (!c.expect('c', milliseconds(120000))) return 4;

    csc_init_client(kClock);
    timespec first = {0, kMs};
    const long long waitEnd = nowNs() + 60000 * kMs;
    // Announces the first millisecond again after each wait that did not succeed, until the clock
    // runs or 60 seconds have passed.
    do {
        if (nowNs() > waitEnd) return 5;
        csc_advance_lt(&first);
    } while (csc_wait_clock_run(20) != 0);
    long long seen = 0, skipped = 0;
    for (long long i = 1; !stop->load(); ++i) {
        // Splits the step number into seconds and nanoseconds: step 1500 becomes 1 s and
        // 500,000,000 ns.
        timespec t = {(time_t)(i / 1000), (long)(i % 1000) * kMs};
        if (csc_wait_clock_lt(&t) != 0) break;
        timespec now;
        csc_get_clock_lt(&now);
        const long long at = ((long long)now.tv_sec * 1000000000LL + now.tv_nsec) / kMs;
        // The clock may already be past the awaited step. Waiting for 5 and finding 8 adds 3 to
        // skipped, counts one step seen and goes on with 9.
        if (at != i) {
            skipped += at - i;
            i = at;
        }
        ++seen;
    }
    if (!sendLL(c, seen) || !sendLL(c, skipped)) return 6;
    return c.expect('q', milliseconds(60000)) ? 0 : 7;
}

}  // namespace

int main()
{
    // The profiles lie in the build folder; the logs go there too.
    setenv("QNDDS_HOME", CLOCK_BENCH_HOME, 1);
    // Folder and environment are set before any process is started, so that the clients and the
    // server inherit them.
    if (chdir(CLOCK_BENCH_HOME) != 0) return 1;
    // The mapping is shared, so a store by main is visible in the client processes; an ordinary
    // variable would be a separate copy in each.
    auto* stop = static_cast<std::atomic<bool>*>(
        mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (stop == MAP_FAILED) return 1;
    // The mapping is only raw memory, so the atomic is constructed in it before the first client
    // can read it.
    new (stop) std::atomic<bool>(false);
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        // Held by pointer, so the process object keeps its address when the vector grows.
        clients.emplace_back(new PeerProcess());
        if (!clients.back()->start([&](const PeerProcess::Channel& c) { return client(c, stop); })) return 1;
    }
    PeerProcess srv;
    if (!srv.start(server)) return 1;
    int failed = 0;
    // The times start at 1 so that the divisions below stay defined if a read fails; the rate is
    // then 0.
    long long bareSteps = 0, bareNs = 1, galtMs = 0, clockNs = 1;
    // The longer limit leaves room for the matching, up to 30 seconds, as well as the barrier run
    // itself.
    if (!readLL(srv, bareSteps, 120000) || !readLL(srv, bareNs)) {
        fprintf(stderr, "bare QNDDS barrier failed\n");
        failed = 1;
    }
    const double bare = (double)bareSteps * 1e9 / (double)bareNs;
    printf("bare QNDDS barrier, %d client processes: %.0f steps/s (%lld steps)\n", kClients, bare, bareSteps);
    fflush(stdout);
    // Sent even after a failed barrier, as the clients would otherwise sit waiting for it.
    for (auto& c : clients) c->channel().send('c');
    if (!failed) {
        // The clock runs once every client has announced; then ten seconds.
        std::this_thread::sleep_for(std::chrono::seconds(kClockSeconds) + milliseconds(1500));
    }
    // A client looks at the flag only between steps, so it first comes back from the wait it is
    // in.
    stop->store(true);
    srv.channel().send('p');
    if (!readLL(srv, galtMs) || !readLL(srv, clockNs)) {
        fprintf(stderr, "clock server failed\n");
        failed = 1;
    }
    // -1 stands for no client read yet; the first figure replaces it and later ones can only lower
    // it.
    long long minSeen = -1, skippedAll = 0;
    for (int i = 0; i < kClients; ++i) {
        long long seen = 0, skipped = 0;
        if (!readLL(*clients[i], seen) || !readLL(*clients[i], skipped)) {
            fprintf(stderr, "client %d failed\n", i);
            failed = 1;
            continue;
        }
        if (skipped != 0) printf("client %d: %lld steps skipped\n", i, skipped);
        skippedAll += skipped;
        minSeen = minSeen < 0 ? seen : std::min(minSeen, seen);
    }
    // Released only after the reports of all clients have been asked for, since a process exits
    // once it gets this.
    for (auto& c : clients) c->channel().send('q');
    srv.channel().send('q');
    if (srv.reap(milliseconds(30000)) != 0) failed = 1;
    for (auto& c : clients) {
        if (c->reap(milliseconds(30000)) != 0) failed = 1;
    }
    // Steps over nanoseconds, scaled to seconds: 20000 steps in 10,000,000,000 ns are 2000
    // steps/s.
    const double steps = (double)galtMs * 1e9 / (double)clockNs;
    printf("forced clock: %lld steps in %.2f s, fewest seen by a client %lld, skipped %lld\n", galtMs,
           (double)clockNs / 1e9, minSeen, skippedAll);
    printf("forced clock, %d client processes: %.0f steps/s, each acknowledged by all (goal 2000); ratio to the bare "
           "QNDDS barrier: %.2f\n",
           kClients, steps, bare > 0 ? steps / bare : 0.0);
    return failed;
}
