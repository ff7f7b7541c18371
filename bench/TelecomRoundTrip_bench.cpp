// Request/reply round trip of the telecom layer between two processes on
// 127.0.0.1, for 64 B and 4 KiB payloads, against a bare QNDDS round trip
// measured in the same run between the same two processes on the same
// participant: a TelecomMessage writer and reader on each side, each side's
// thread waiting in a wait set, taking the sample and writing it back.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "QNBase/QNThread.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/Message/TelecomClient.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomMessageTypeSupport.h"
#include "WaitSet.h"
#include "ConditionImpl.h"
#include "ReadConditionImpl.h"
#include "WaitSetImpl.h"

namespace {

using Clock = std::chrono::steady_clock;
using MessageDomain = net::CDomainOperator<TelecomMessageTypeSupport, 0>;

const int kRounds = 2000;
const int kWarmUp = 200;
const char kPing[] = "BENCH_BARE_PING";
const char kPong[] = "BENCH_BARE_PONG";
const char kServer[] = "BENCH_ROUND_TRIP";

// A reader with its wait set on a NOT_READ read condition.
struct WaitingReader {
    TelecomMessageDataReader* reader = nullptr;
    WaitSetImpl* ws = nullptr;
    DDS::ReadCondition* cond = nullptr;

    bool open(const char* topic)
    {
        reader = static_cast<TelecomMessageDataReader*>(MessageDomain::getInstance().subscribe(topic, nullptr, true, false));
        if (reader == nullptr) return false;
        cond = reader->create_readcondition(DDS::NOT_READ_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
        ws = WaitSetNew();
        return cond != nullptr && ws != nullptr &&
               WaitSetAttachCondition(ws, &static_cast<DDS::ReadConditionCPlusPlusImpl*>(cond)->m_cReadCondition->m_base) ==
                   DDS_RETCODE_OK;
    }
    // Waits up to ms for a sample and hands each taken one to f.
    template <class F>
    bool takeWithin(int ms, F f)
    {
        ConditionImplSeq active;
        ConditionImplSeq_initialize(&active);
        const DDS_Duration_t t = {ms / 1000, static_cast<DDS_UnsignedLong>((ms % 1000) * 1000000)};
        const DDS_ReturnCode_t rc = WaitSetWait(ws, &active, &t);
        ConditionImplSeq_finalize(&active);
        if (rc != DDS_RETCODE_OK) return false;
        TelecomMessageSeq samples;
        DDS::SampleInfoSeq infos;
        if (reader->take(samples, infos, -1, DDS::NOT_READ_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return false;
        }
        bool any = false;
        for (DDS_ULong i = 0; i < samples.length(); ++i) {
            if (infos[i].valid_data) {
                f(samples[i]);
                any = true;
            }
        }
        reader->return_loan(samples, infos);
        return any;
    }
};

// The server's answer: the request's own bytes to the requester's reader.
class Echo : public net::CMessageHandler {
public:
    explicit Echo(net::CMessageConnection& c) : m_c(c) {}
    void onMessage(const net::MessageContext& m) override
    {
        if (m.requestNo != 0) m_c.writer()->send(static_cast<int>(m.requestNo), m.subGuid, m.data, m.subGuid);
    }
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}

private:
    net::CMessageConnection& m_c;
};

int server(const omktest::PeerProcess::Channel& ch)
{
    TelecomInitialize(entry::TELECOM_CONTROL);
    WaitingReader ping;
    auto* pong = static_cast<TelecomMessageDataWriter*>(MessageDomain::getInstance().publish(kPong, nullptr, true, false));
    if (!ping.open(kPing) || pong == nullptr) return 2;
    net::CMessageConnection connection(kServer, false);
    if (!connection.isValid()) return 3;
    Echo echo(connection);
    net::CMessageLoop loop;
    loop.setHandler(&echo);
    loop.startLoop(connection.reader());
    std::atomic<bool> quit{false};
    std::thread bare([&] {
        while (!quit) {
            ping.takeWithin(200, [&](const TelecomMessage& m) { pong->write(m, DDS::HANDLE_NIL_NATIVE); });
        }
    });
    ch.send('S');
    ch.expect('Q', std::chrono::seconds(600));
    quit = true;
    bare.join();
    loop.exitLoop();
    return 0;
}

struct Stats {
    double medianUs = 0, p99Us = 0;
};

Stats stats(std::vector<long long>& ns)
{
    std::sort(ns.begin(), ns.end());
    Stats s;
    if (ns.empty()) return s;
    s.medianUs = ns[ns.size() / 2] / 1000.0;
    s.p99Us = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
    return s;
}

long long since(Clock::time_point t) { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count(); }

bool bareRounds(WaitingReader& pong, TelecomMessageDataWriter* ping, int size, std::vector<long long>& out)
{
    TelecomMessage m;
    TelecomMessageInitialize(&m);
    const std::string payload(static_cast<size_t>(size), 'p');
    DDS_CharSeq_from_array(&m.data, payload.data(), static_cast<DDS_ULong>(size));
    bool ok = true;
    for (int i = 1; ok && i <= kWarmUp + kRounds; ++i) {
        m.requestNo = i;
        const Clock::time_point start = Clock::now();
        ping->write(m, DDS::HANDLE_NIL_NATIVE);
        bool back = false;
        while (!back && ok) {
            ok = pong.takeWithin(5000, [&](const TelecomMessage& r) { back = back || r.requestNo == i; });
        }
        if (i > kWarmUp) out.push_back(since(start));
    }
    TelecomMessageFinalize(&m);
    return ok;
}

class Quiet : public net::CTelecomHandler {
public:
    void onMessage(const base::CByteArray&) override {}
    void onConnectStatusChanged(bool connected) override { up = connected; }
    std::atomic<bool> up{false};
};

}  // namespace

int main()
{
    char dir[] = "/tmp/omk_telecom_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
    if (system("mkdir -p config") != 0) return 1;
    std::ofstream("config/config.ini") << "[Log]\nMaxLevel = 2\nToConsole = false\n[Domain]\nID = 135\n"
                                          "LocalAddress = 127.0.0.1\n";
    setenv("HOME", dir, 1);
    omktest::PeerProcess peer;
    if (!peer.start(server)) return 1;
    TelecomInitialize(entry::TELECOM_CONTROL);
    WaitingReader pong;
    auto* ping = static_cast<TelecomMessageDataWriter*>(MessageDomain::getInstance().publish(kPing, nullptr, true, false));
    if (!pong.open(kPong) || ping == nullptr || !peer.channel().expect('S', std::chrono::seconds(120))) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    // The bare pair is matched once a ping comes back.
    {
        TelecomMessage m;
        TelecomMessageInitialize(&m);
        m.requestNo = -1;
        bool matched = false;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
        while (!matched && Clock::now() < end) {
            ping->write(m, DDS::HANDLE_NIL_NATIVE);
            pong.takeWithin(100, [&](const TelecomMessage&) { matched = true; });
        }
        while (pong.takeWithin(200, [](const TelecomMessage&) {})) {
        }
        TelecomMessageFinalize(&m);
        if (!matched) {
            fprintf(stderr, "bare pair did not match\n");
            return 1;
        }
    }
    Quiet handler;
    net::CTelecomClient client;
    if (!client.connect(kServer, &handler)) return 1;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (!handler.up && Clock::now() < end) base::CThread::sleep(10);
    if (!handler.up) {
        fprintf(stderr, "telecom client did not connect\n");
        return 1;
    }
    double ratio64 = 0;
    for (int size : {64, 4096}) {
        std::vector<long long> bare, telecom;
        if (!bareRounds(pong, ping, size, bare)) {
            fprintf(stderr, "bare round trip lost a sample\n");
            return 1;
        }
        const std::string payload(static_cast<size_t>(size), 't');
        const base::CByteArray request(payload.data(), size);
        for (int i = 0; i < kWarmUp + kRounds; ++i) {
            base::CByteArray reply;
            const Clock::time_point start = Clock::now();
            if (client.request(request, &reply, 5000) != 0 || reply.size() != size) {
                fprintf(stderr, "request %d failed\n", i);
                return 1;
            }
            if (i >= kWarmUp) telecom.push_back(since(start));
        }
        const Stats b = stats(bare), t = stats(telecom);
        printf("%5d B  bare QNDDS round trip: median %8.1f us  p99 %8.1f us\n", size, b.medianUs, b.p99Us);
        printf("%5d B  telecom request/reply: median %8.1f us  p99 %8.1f us  (median ratio %.2f)\n", size, t.medianUs,
               t.p99Us, t.medianUs / b.medianUs);
        if (size == 64) ratio64 = t.medianUs / b.medianUs;
    }
    client.disconnect();
    peer.channel().send('Q');
    const int status = peer.reap(std::chrono::seconds(60));
    MessageDomain::getInstance().unpublish(ping);
    printf("telecom request/reply round trip, median ratio to bare QNDDS: %.2f (goal 1.3)\n", ratio64);
    fflush(stdout);
    _exit(status == 0 ? 0 : 1);
}
