// One RTPS DATA message over loopback: sent with QNNetSend and read by a
// QNNetUDPRecvThread, against a plain UDP socket pair whose receiving thread
// blocks in recv. Each iteration sends one message and waits until the
// receiving side has it, so the time is the one-way latency plus the wake-up
// of the waiting sender. A third run has the receive thread hand each message
// to the receive callback, which dispatches it to one stand-in reader. Binds
// and sends to 127.0.0.1 only.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "Data.h"
#include "DomainParticipantImpl.h"
#include "MessageBlock.h"
#include "NetLocatorInfo.h"
#include "QNLog.h"
#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "RTPSMsgHeader.h"

namespace {

std::atomic<uint64_t> g_received{0};

// One RTPS message of one DATA submessage with a CDR payload, by the codecs.
std::vector<char> rtpsData(size_t payload)
{
    std::vector<char> msg(RTPS_MSG_HEADER_SIZE + 28 + payload, 0);
    RTPSMsgHeader h;
    memset(&h, 0, sizeof(h));
    h.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    h.m_guidPrefix.m_hostId = 1;
    h.m_guidPrefix.m_processId = 2;
    h.m_guidPrefix.m_participantId = 3;
    MessageBlock mb;
    MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(msg.data()), RTPS_MSG_HEADER_SIZE, nullptr, false);
    RTPSMsgHeaderSerialize(&h, &mb);
    // The DATA submessage by its codec; the encapsulation header and the
    // payload follow it.
    Data data;
    memset(&data, 0, sizeof(data));
    ParameterListInit(&data.m_inlineQos);
    data.m_header.m_msgKind = DATA;
    data.m_header.m_subMsgFlags = 0x05;  // little-endian, with data
    data.m_writerId.entityKey[2] = 0x01;
    data.m_writerId.entityKind = 0x02;
    data.m_writerSN.low = 1;
    DataSetPayloadSize(&data, (QN_UINT32)(4 + payload));
    MessageBlock sub;
    MessageBlockInit(&sub, reinterpret_cast<QN_INT8*>(msg.data() + RTPS_MSG_HEADER_SIZE), 24, nullptr, false);
    DataSerialize(&data, &sub);
    ParameterListClearList(&data.m_inlineQos);
    char* d = msg.data() + RTPS_MSG_HEADER_SIZE;
    d[25] = 0x01;  // CDR little-endian encapsulation
    memset(d + 28, 0x5a, payload);
    return msg;
}

QN_INT32 onMessage(QNNetLocator*, QN_UINT32, bool, QNNetBuf*, QN_UINT32, QN_UINT32, QNNetSocksAddr*, void*)
{
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

void waitFor(uint64_t n)
{
    while (g_received.load(std::memory_order_acquire) < n) {
    }
}

void QNNetToRecvThread(benchmark::State& state)
{
    QNNetInit();
    std::vector<char> msg = rtpsData((size_t)state.range(0));
    QNNetLocator* rx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    QNNetBind(rx, nullptr, 0);
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, onMessage, nullptr, nullptr);
    t->addLocator(rx);
    t->start(false, 0xFFFFFFFFu);
    QNNetBuf buf{msg.data(), (QN_UINT32)msg.size()};
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        QNNetSend(tx, &buf, 1, &rx->addr, 0);
        waitFor(++sent);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)msg.size());
    t->stopRecvThread();
    t->join(0);
    delete t;
    QNNetDeleteLocator(tx);
    QNNetDeleteLocator(rx);
}

// The same message through a participant's transport set (its unicast send
// socket) to 127.0.0.1.
void NetLocatorSendToRecvThread(benchmark::State& state)
{
    QNNetInit();
    std::vector<char> msg = rtpsData((size_t)state.range(0));
    DPLocatorInfo li;
    DPLocatorInfoInitial(&li);
    NetLocatorInfo set;
    // An endpoint's set: no ping listener, so nothing binds beyond loopback.
    GUID_t g{};
    if (NetLocatorInfoInitial(&set, 200, &g, nullptr, &li) != 0) {
        state.SkipWithError("no transport set");
        return;
    }
    QNNetLocator* rx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    QNNetBind(rx, nullptr, 0);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, onMessage, nullptr, nullptr);
    t->addLocator(rx);
    t->start(false, 0xFFFFFFFFu);
    QNNetSocksAddr dst = rx->addr;
    dst.kind = LOCATOR_KIND_UDPv4;
    QNNetBuf buf{msg.data(), (QN_UINT32)msg.size()};
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        NetLocatorSendMsg(&set, &dst, 1, &buf, 1);
        waitFor(++sent);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)msg.size());
    t->stopRecvThread();
    t->join(0);
    delete t;
    QNNetDeleteLocator(rx);
    NetLocatorInfoCleanup(&set);
    DPLocatorInfoClear(&li);
}

void PlainUdp(benchmark::State& state)
{
    std::vector<char> msg = rtpsData((size_t)state.range(0));
    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t al = sizeof(a);
    getsockname(rx, reinterpret_cast<sockaddr*>(&a), &al);
    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    std::atomic<bool> run{true};
    std::thread reader([&] {
        std::vector<char> in(65536);
        while (run.load()) {
            if (recv(rx, in.data(), in.size(), 0) > 0) {
                g_received.fetch_add(1, std::memory_order_release);
            }
        }
    });
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        sendto(tx, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        waitFor(++sent);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)msg.size());
    run = false;
    sendto(tx, msg.data(), 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    reader.join();
    close(tx);
    close(rx);
}

// The participant the dispatch run delivers to, with one matched reader.
struct DispatchTarget {
    DomainParticipantImpl dp;
    QNSpdp spdp;
    DomainParticipantNetRecvThread thread;
    DispatchTarget()
    {
        memset(static_cast<void*>(&dp), 0, sizeof(dp)); // zeroed as the participant builds it
        memset(static_cast<void*>(&spdp), 0, sizeof(spdp));
        memset(&thread, 0, sizeof(thread));
        dp.m_spdp = &spdp;
        QNThreadMutexInit(&dp.m_dpRscLock);
        thread.m_owner = &dp;
        ParameterListInit(&thread.m_dataMsg.m_inlineQos);
    }
};

void QNNetToDispatch(benchmark::State& state)
{
    QNNetInit();
    static DispatchTarget target;
    std::vector<char> msg = rtpsData((size_t)state.range(0));
    QNNetLocator* rx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    QNNetBind(rx, nullptr, 0);
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, QNNetRecvCallBack, nullptr, &target.thread);
    t->addLocator(rx);
    t->start(false, 0xFFFFFFFFu);
    QNNetBuf buf{msg.data(), (QN_UINT32)msg.size()};
    uint64_t sent = g_received.load();
    for (auto _ : state) {
        QNNetSend(tx, &buf, 1, &rx->addr, 0);
        waitFor(++sent);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)msg.size());
    t->stopRecvThread();
    t->join(0);
    delete t;
    QNNetDeleteLocator(tx);
    QNNetDeleteLocator(rx);
}

BENCHMARK(PlainUdp)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(QNNetToRecvThread)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(NetLocatorSendToRecvThread)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(QNNetToDispatch)->Arg(64)->Arg(1024)->UseRealTime();

}  // namespace

// Discovery knows the one reader, which takes the payload as a reader would.
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t&, const GUID_t&,
                                                   unsigned& readerNum)
{
    readerNum = 1;
    static DataReaderImpl reader;
    static LocalEndpointNode node{};
    node.m_entityImpl = &reader;
    node.m_loaned = true;
    return &node;
}

QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl*, const GUID_t&, Data&, MessageBlock* payload,
                                           RTPSReceiver& receiver)
{
    static char sink[65536];
    const QN_UINT32 at = MessageBlockGetRdPtr(payload);
    if (receiver.m_nextMsgOffset > at && receiver.m_nextMsgOffset - at <= sizeof(sink)) {
        MessageBlockReadData(payload, sink, receiver.m_nextMsgOffset - at);
    }
    g_received.fetch_add(1, std::memory_order_release);
    return 0;
}

int main(int argc, char** argv)
{
    // Errors only: an idle logger would let every receive trace through.
    static char logName[] = "udp-transport-bench";
    omkbench::startQuietLogger(logName, QNLOG_ERROR);
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("latency ratio to raw UDP (target at most 1.15):\n");
    for (const char* size : {"64", "1024"}) {
        auto base = reporter.rates.find(std::string("PlainUdp/") + size + "/real_time");
        const char* runs[2][2] = {{"QNNetToRecvThread/", "QNNetSend + QNNetUDPRecvThread"},
                                  {"NetLocatorSendToRecvThread/", "NetLocatorSendMsg + QNNetUDPRecvThread"}};
        for (auto& run : runs) {
            auto ours = reporter.rates.find(std::string(run[0]) + size + "/real_time");
            if (base != reporter.rates.end() && ours != reporter.rates.end() && ours->second > 0) {
                printf("  %s, %s B payload: %.3f\n", run[1], size, base->second / ours->second);
            }
        }
        auto dispatch = reporter.rates.find(std::string("QNNetToDispatch/") + size + "/real_time");
        if (base != reporter.rates.end() && dispatch != reporter.rates.end() && dispatch->second > 0) {
            printf("  ... + QNNetRecvCallBack to one reader, %s B payload: %.3f\n", size,
                   base->second / dispatch->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
