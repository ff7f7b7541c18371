// Sockets over loopback: UDP gather sends, multicast, TCP framing and its
// partial sends, readiness waits and descriptor ownership.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "QNNetwork.h"
#include "QNSemaphore.h"
#include "TestSupport.h"

namespace {

using namespace nettest;
using omktest::waitUntil;

struct QNNetSockets : ::testing::Test {
    void SetUp() override { netUp(); }
};

// A connected pair: our TCP data locator and the plain peer socket.
struct TcpPair {
    QNNetLocator* loc = nullptr;
    int peer = -1;
    TcpPair(QN_UINT32 option = 0)
    {
        int lfd = plainListener();
        uint16_t port = boundPort(lfd);
        loc = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", port, QNNET_COPT_TEXTADDR | option);
        if (loc != nullptr && QNNetConnect(loc, nullptr, 0) == 0) {
            peer = accept(lfd, nullptr, nullptr);
        }
        close(lfd);
    }
    ~TcpPair()
    {
        QNNetDeleteLocator(loc);
        if (peer >= 0) {
            close(peer);
        }
    }
};

// Small socket buffers on both ends, so a large frame goes out in parts.
void shrinkBuffers(TcpPair& p, int size)
{
    setsockopt(p.loc->socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(p.peer, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    QN_UINT32 on = 1;
    QNNetSetOption(p.loc, QNNET_LOPT_NONBLOCK, &on, nullptr, 0);
}

std::string frame(const std::vector<std::string>& parts)
{
    std::string body;
    for (auto& p : parts) {
        body += p;
    }
    QN_UINT32 len = (QN_UINT32)body.size();
    return std::string(reinterpret_cast<const char*>(&len), 4) + body;
}

std::vector<QNNetBuf> bufsOf(std::vector<std::string>& parts)
{
    std::vector<QNNetBuf> out;
    for (auto& p : parts) {
        out.push_back(QNNetBuf{&p[0], (QN_UINT32)p.size()});
    }
    return out;
}

TEST_F(QNNetSockets, UdpGatherArrivesAsOneDatagramWithItsSource)
{
    QNNetLocator* rx = boundUdp();
    ASSERT_NE(rx, nullptr);
    EXPECT_NE(rx->addr.port, 0u);
    EXPECT_EQ(rx->addr.sysAddr.sin_port, (in_port_t)rx->addr.port);
    EXPECT_EQ(ntohs((uint16_t)rx->addr.port), boundPort(rx->socket));
    QN_UINT32 on = 1;
    ASSERT_EQ(QNNetSetOption(rx, QNNET_LOPT_NONBLOCK, &on, nullptr, 0), 0);
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    ASSERT_NE(tx, nullptr);
    QNNetSocksAddr unset{};
    std::vector<std::string> parts = {"abc", std::string(1000, 'x'), "tail"};
    auto bufs = bufsOf(parts);
    EXPECT_EQ(QNNetSend(tx, bufs.data(), 3, &unset, 0), QNNET_EADDRTYPE);
    ASSERT_EQ(QNNetSend(tx, bufs.data(), 3, &rx->addr, 0), 0);
    QNNetLocator* one[1] = {rx};
    QNNetLocator* act[1] = {nullptr};
    QN_UINT32 n = 0;
    QNNetTimeVal tv{5, 0};
    ASSERT_EQ(QNNetPoll(one, 1, act, &n, &tv, QNNET_NOPT_SELRDLOCATOR), 0);
    ASSERT_EQ(n, 1u);
    char big[2048];
    QNNetBuf in{big, sizeof(big)};
    QN_UINT32 size = 0;
    QNNetSocksAddr src;
    ASSERT_EQ(QNNetRecv(rx, &in, 1, &size, &src, 0), 0);
    EXPECT_EQ(std::string(big, size), parts[0] + parts[1] + parts[2]);
    EXPECT_EQ(src.type, 3u);
    EXPECT_EQ(src.addr.ulAddr[0], htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs((uint16_t)src.port), boundPort(tx->socket));
    EXPECT_EQ(QNNetRecv(rx, &in, 1, &size, &src, 0), QNNET_EWOULDBLOCK);

    // More than 16 buffers take their list from the pool.
    std::vector<std::string> many(40, "yz");
    auto manyBufs = bufsOf(many);
    ASSERT_EQ(QNNetSend(tx, manyBufs.data(), 40, &rx->addr, 0), 0);
    ASSERT_EQ(QNNetPoll(one, 1, act, &n, &tv, QNNET_NOPT_SELRDLOCATOR), 0);
    ASSERT_EQ(QNNetRecv(rx, &in, 1, &size, nullptr, 0), 0);
    EXPECT_EQ(size, 80u);
    QNNetDeleteLocator(tx);
    QNNetDeleteLocator(rx);
}

// One gathered datagram to many addresses: each gets the same bytes, more
// addresses than one system call takes go in turns, and an unusable address
// stops the sends there with its error and the count of those before it.
TEST_F(QNNetSockets, UdpSendToManyGivesEachAddressTheSameDatagram)
{
    struct Case {
        QN_UINT32 receivers;
        int unusableAt;  // -1: none
    } cases[] = {{1, -1}, {3, -1}, {20, -1}, {5, 2}, {4, 0}};
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    ASSERT_NE(tx, nullptr);
    std::vector<std::string> parts = {"head", std::string(1000, 'q'), "end"};
    auto bufs = bufsOf(parts);
    const std::string whole = parts[0] + parts[1] + parts[2];
    QN_UINT32 sent = 7;
    EXPECT_EQ(QNNetSendToMany(tx, bufs.data(), 0, nullptr, 0, &sent), QNNET_EBADPARAM);
    EXPECT_EQ(sent, 0u);
    for (const Case& c : cases) {
        std::vector<QNNetLocator*> rx;
        std::vector<const QNNetSocksAddr*> addrs;
        QNNetSocksAddr unset{};
        for (QN_UINT32 i = 0; i < c.receivers; ++i) {
            rx.push_back(boundUdp());
            ASSERT_NE(rx.back(), nullptr);
            QN_UINT32 on = 1;
            ASSERT_EQ(QNNetSetOption(rx.back(), QNNET_LOPT_NONBLOCK, &on, nullptr, 0), 0);
            addrs.push_back((int)i == c.unusableAt ? &unset : &rx.back()->addr);
        }
        const QN_UINT32 want = c.unusableAt < 0 ? c.receivers : (QN_UINT32)c.unusableAt;
        EXPECT_EQ(QNNetSendToMany(tx, bufs.data(), 3, addrs.data(), c.receivers, &sent),
                  c.unusableAt < 0 ? QNNET_SUCCEED : QNNET_EADDRTYPE)
            << c.receivers;
        EXPECT_EQ(sent, want) << c.receivers;
        for (QN_UINT32 i = 0; i < c.receivers; ++i) {
            QNNetLocator* one[1] = {rx[i]};
            QNNetLocator* act[1] = {nullptr};
            QN_UINT32 n = 0;
            QNNetTimeVal tv{i < want ? 5 : 0, i < want ? 0 : 100000000};
            ASSERT_EQ(QNNetPoll(one, 1, act, &n, &tv, QNNET_NOPT_SELRDLOCATOR), 0);
            ASSERT_EQ(n, i < want ? 1u : 0u) << c.receivers << " " << i;
            if (i >= want) continue;
            char big[2048];
            QNNetBuf in{big, sizeof(big)};
            QN_UINT32 size = 0;
            QNNetSocksAddr src;
            ASSERT_EQ(QNNetRecv(rx[i], &in, 1, &size, &src, 0), 0);
            EXPECT_EQ(std::string(big, size), whole);
            EXPECT_EQ(ntohs((uint16_t)src.port), boundPort(tx->socket));
            EXPECT_EQ(QNNetRecv(rx[i], &in, 1, &size, &src, 0), QNNET_EWOULDBLOCK);
        }
        for (QNNetLocator* l : rx) QNNetDeleteLocator(l);
    }
    // Only datagram locators send this way.
    TcpPair p;
    ASSERT_NE(p.loc, nullptr);
    const QNNetSocksAddr* none[1] = {&p.loc->addr};
    EXPECT_EQ(QNNetSendToMany(p.loc, bufs.data(), 3, none, 1, &sent), QNNET_ELOCTYPE);
    EXPECT_EQ(sent, 0u);
    QNNetDeleteLocator(tx);
}

TEST_F(QNNetSockets, OversizeDatagramIsRefusedNotCut)
{
    QNNetLocator* rx = boundUdp();
    ASSERT_NE(rx, nullptr);
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    std::string msg(300, 'm');
    for (int i = 0; i < 300; ++i) msg[i] = (char)('a' + i % 26);
    QNNetBuf out{&msg[0], 300};
    // One buffer and a header buffer followed by the body read differently.
    for (QN_UINT32 count : {1u, 2u}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(QNNetSend(tx, &out, 1, &rx->addr, 0), 0);
        char small[100];
        QNNetBuf in[2] = {{small, count == 1 ? 100u : 50u}, {small + 50, 50}};
        QN_UINT32 size = 0;
        EXPECT_EQ(QNNetRecv(rx, in, count, &size, nullptr, 0), QNNET_EMSGSIZE);
        EXPECT_EQ(size, 0u);
        // A datagram that fits exactly is read whole, split across the buffers.
        QNNetBuf fits{&msg[0], 100};
        ASSERT_EQ(QNNetSend(tx, &fits, 1, &rx->addr, 0), 0);
        QNNetSocksAddr src;
        ASSERT_EQ(QNNetRecv(rx, in, count, &size, &src, 0), 0);
        EXPECT_EQ(size, 100u);
        EXPECT_EQ(ntohs((uint16_t)src.port), boundPort(tx->socket));
        EXPECT_EQ(std::string(small, 100), msg.substr(0, 100));
    }
    QNNetDeleteLocator(tx);
    QNNetDeleteLocator(rx);
}

TEST_F(QNNetSockets, MulticastOverLoopbackReachesTheGroupMember)
{
    QNNetLocator* rx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "239.255.0.1", 0, QNNET_COPT_TEXTADDR);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->addr.type, 5u);
    QN_INT32 one = 1;
    ASSERT_EQ(QNNetSetOption(rx, QNNET_LOPT_REUSEADDR, &one, nullptr, 0), 0);
    ASSERT_EQ(QNNetBind(rx, nullptr, 0), 0);
    ASSERT_EQ(QNNetSetOption(rx, QNNET_LOPT_ADD_MEMBERSHIP_TEXTADDR, "239.255.0.1", "127.0.0.1", 0), 0);
    EXPECT_EQ(QNNetSetOption(rx, QNNET_LOPT_ADD_MEMBERSHIP_TEXTADDR, "239.255.x", nullptr, 0), QNNET_EBADPARAM);

    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(QNNetSetOption(tx, QNNET_LOPT_MULTICASTIF_TEXTADDR, "no address", nullptr, 0), QNNET_EBADPARAM);
    EXPECT_EQ(QNNetSetOption(tx, QNNET_LOPT_MULTICASTIF_TEXTADDR, nullptr, nullptr, 0), QNNET_EOPTION);
    EXPECT_EQ(QNNetSetOption(tx, QNNET_LOPT_NO_DELAY, &one, nullptr, 0), QNNET_EOPTION);
    EXPECT_EQ(QNNetSetOption(tx, QNNET_LOPT_CORE_AFFNINTY, &one, nullptr, 0), QNNET_EOPTION);
    ASSERT_EQ(QNNetSetOption(tx, QNNET_LOPT_MULTICASTIF_TEXTADDR, "127.0.0.1", nullptr, 0), 0);
    QN_UINT32 ttlLen = 1;
    QN_UINT8 ttl = 1;
    EXPECT_EQ(QNNetSetOption(tx, QNNET_LOPT_SET_TTL, &ttl, nullptr, 0), QNNET_EOPTION);
    ASSERT_EQ(QNNetSetOption(tx, QNNET_LOPT_SET_TTL, &ttl, &ttlLen, 0), 0);
    std::string msg = "to the group";
    QNNetBuf out{&msg[0], (QN_UINT32)msg.size()};
    ASSERT_EQ(QNNetSend(tx, &out, 1, &rx->addr, 0), 0);
    QNNetLocator* locs[1] = {rx};
    QNNetLocator* act[1];
    QN_UINT32 n = 0;
    QNNetTimeVal tv{5, 0};
    ASSERT_EQ(QNNetSelect(locs, 1, act, &n, &tv, QNNET_NOPT_SELRDLOCATOR, 0), 0);
    ASSERT_EQ(n, 1u);
    char buf[64];
    QNNetBuf in{buf, sizeof(buf)};
    QN_UINT32 size = 0;
    ASSERT_EQ(QNNetRecv(rx, &in, 1, &size, nullptr, 0), 0);
    EXPECT_EQ(std::string(buf, size), msg);
    QNNetDeleteLocator(tx);
    QNNetDeleteLocator(rx);
}

TEST_F(QNNetSockets, TcpFramesCarryTheHostOrderLengthBeforeTheBuffers)
{
    struct Case {
        int buffers;
        int size;
    } cases[] = {{2, 0}, {20, 7}, {15, 3}, {16, 1}};
    for (const Case& c : cases) {
        TcpPair p(QNNET_COPT_MUTEX | QNNET_COPT_NODELAY);
        ASSERT_GE(p.peer, 0);
        std::vector<std::string> parts;
        if (c.size == 0) {
            parts = {std::string(10, 'a'), std::string(20, 'b')};
        } else {
            for (int i = 0; i < c.buffers; ++i) {
                parts.push_back(std::string((size_t)c.size, (char)('a' + i)));
            }
        }
        auto bufs = bufsOf(parts);
        ASSERT_EQ(QNNetSend(p.loc, bufs.data(), (QN_UINT32)bufs.size(), nullptr, 0), 0);
        std::string want = frame(parts);
        EXPECT_EQ(readExactly(p.peer, want.size()), want) << c.buffers;
        if (c.size == 0) {
            QN_UINT32 len = 0;
            memcpy(&len, want.data(), 4);
            EXPECT_EQ(len, 30u);
            EXPECT_EQ(want.size(), 34u);
        }
    }
}

TEST_F(QNNetSockets, TcpPartialSendCompletesAndWouldBlockSendsNothing)
{
    TcpPair p;
    ASSERT_GE(p.peer, 0);
    shrinkBuffers(p, 32768);

    std::string big(1024 * 1024, 0);
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = (char)(i * 7);
    }
    std::string got;
    std::thread reader([&] {
        // The frame is many times the two socket buffers, so the sender
        // meets would-block in the middle of it.
        got = readExactly(p.peer, big.size() + 4, 20000);
    });
    QNNetBuf b{&big[0], (QN_UINT32)big.size()};
    EXPECT_EQ(QNNetSend(p.loc, &b, 1, nullptr, 0), 0);
    reader.join();
    EXPECT_TRUE(got == frame({big}));

    // Fill the connection with nobody reading: the next send would block
    // before its first byte, returns 4 and puts nothing on the wire.
    std::string chunk(65536, 'f');
    QNNetBuf cb{&chunk[0], (QN_UINT32)chunk.size()};
    size_t queued = 0;
    QNNetECode r = QNNET_SUCCEED;
    for (int i = 0; i < 1000; ++i) {
        ssize_t s = send(p.loc->socket, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (s < 0) {
            break;
        }
        queued += (size_t)s;
    }
    r = QNNetSend(p.loc, &cb, 1, nullptr, 0);
    EXPECT_EQ(r, QNNET_EWOULDBLOCK);
    std::string drained = readExactly(p.peer, queued + 1, 500);
    EXPECT_EQ(drained.size(), queued);
}

TEST_F(QNNetSockets, TcpSendStalledMidFrameEndsTheConnection)
{
    TcpPair p;
    ASSERT_GE(p.peer, 0);
    shrinkBuffers(p, 4096);
    std::string big(4 * 1024 * 1024, 'q');
    QNNetBuf b{&big[0], (QN_UINT32)big.size()};
    auto t0 = std::chrono::steady_clock::now();
    QNNetECode r = QNNetSend(p.loc, &b, 1, nullptr, 0);
    auto spent = std::chrono::steady_clock::now() - t0;
    EXPECT_NE(r, QNNET_SUCCEED);
    // Given up after two seconds without progress, then at once.
    EXPECT_GE(spent, std::chrono::milliseconds(1990));
    EXPECT_LT(spent, std::chrono::milliseconds(2000) + omktest::kPromptLimit);
    // The peer reads the torn frame's bytes, then the end of the stream:
    // no further message can follow it.
    std::string rest = readExactly(p.peer, big.size() + 4);
    EXPECT_LT(rest.size(), big.size() + 4);
    char c;
    EXPECT_EQ(recv(p.peer, &c, 1, MSG_DONTWAIT), 0);
}

TEST_F(QNNetSockets, TcpSendThreadSendsOneFramedMessage)
{
    TcpPair p;
    ASSERT_GE(p.peer, 0);
    QNSemaphore finish;
    ASSERT_EQ(QNSemaphoreInit(&finish, 0, 10, nullptr, true), 0);
    auto* t = new QNNetTCPSendThread(p.loc, &finish);
    EXPECT_EQ(t->getSendLocator(), p.loc);
    QN_UINT32 port = 0;
    char text[16];
    EXPECT_EQ(t->getAddr(&port, text), 0);
    EXPECT_STREQ(text, "127.0.0.1");
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    std::vector<std::string> parts = {std::string(10, '1'), std::string(20, '2')};
    auto bufs = bufsOf(parts);
    t->sendBuffer(bufs.data(), 2);
    ASSERT_EQ(QNSemaphoreTakeWTime(&finish, 5000), SEMA_SUCCESSED);
    EXPECT_EQ(t->getSendRst(), QNNET_SUCCEED);
    EXPECT_EQ(readExactly(p.peer, 34), frame(parts));
    delete t;
    EXPECT_EQ(QNSemaphoreTakeWTime(&finish, 5000), SEMA_SUCCESSED);
    QNSemaphoreDestroy(&finish);
}

TEST_F(QNNetSockets, WaitsReportReadyLocators)
{
    QNNetLocator* none[1] = {nullptr};
    QNNetLocator* act[200];
    QN_UINT32 n = 99;
    QNNetTimeVal zero{0, 0};
    EXPECT_EQ(QNNetSelect(none, 0, act, &n, &zero, QNNET_NOPT_SELRDLOCATOR, 0), QNNET_EBADPARAM);
    EXPECT_EQ(QNNetSelect(nullptr, 1, act, &n, &zero, QNNET_NOPT_SELRDLOCATOR, 0), QNNET_EBADPARAM);
    EXPECT_EQ(QNNetPoll(none, 1, act, &n, &zero, QNNET_NOPT_DEFAULT), QNNET_EBADPARAM);

    // 70 receivers, every other one with a datagram waiting.
    std::vector<QNNetLocator*> rx;
    QNNetLocator* tx = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 0, 0);
    char byte = 'x';
    QNNetBuf b{&byte, 1};
    for (int i = 0; i < 70; ++i) {
        rx.push_back(boundUdp());
        ASSERT_NE(rx.back(), nullptr);
        if (i % 2 == 0) {
            ASSERT_EQ(QNNetSend(tx, &b, 1, &rx.back()->addr, 0), 0);
        }
    }
    QNNetTimeVal tv{2, 0};
    ASSERT_TRUE(waitUntil([&] {
        QNNetPoll(rx.data(), 70, act, &n, &zero, QNNET_NOPT_SELRDLOCATOR);
        return n == 35;
    }));
    for (QN_UINT32 i = 0; i < n; ++i) {
        EXPECT_EQ(act[i], rx[2 * i]);
    }
    ASSERT_EQ(QNNetSelect(rx.data(), 70, act, &n, &tv, QNNET_NOPT_SELRDLOCATOR, 0), 0);
    EXPECT_EQ(n, 35u);

    // A socket numbered 1500 makes select behave as poll.
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    if (rl.rlim_cur <= 1500 && rl.rlim_max > 1500) {
        rl.rlim_cur = 1600;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    int low = rx[0]->socket;
    ASSERT_EQ(dup2(low, 1500), 1500);
    rx[0]->socket = 1500;
    QN_UINT32 nSel = 0;
    QN_UINT32 nPoll = 0;
    QNNetLocator* actPoll[200];
    ASSERT_EQ(QNNetSelect(rx.data(), 70, act, &nSel, &tv, QNNET_NOPT_SELRDLOCATOR, 0), 0);
    ASSERT_EQ(QNNetPoll(rx.data(), 70, actPoll, &nPoll, &tv, QNNET_NOPT_SELRDLOCATOR), 0);
    EXPECT_EQ(nSel, nPoll);
    EXPECT_EQ(std::vector<QNNetLocator*>(act, act + nSel), std::vector<QNNetLocator*>(actPoll, actPoll + nPoll));
    close(1500);
    rx[0]->socket = low;

    // epoll hands back the locator itself.
    int ep = epoll_create1(0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(QNNetEpollCTL(ep, rx[i], QNNET_CTL_ADD), 0);
    }
    EXPECT_EQ(QNNetEpollCTL(ep, rx[0], QNNET_CTL_MOD), 0);
    ASSERT_EQ(QNNetEpoll(ep, rx.data(), 4, act, &n, &tv), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_TRUE((act[0] == rx[0] && act[1] == rx[2]) || (act[0] == rx[2] && act[1] == rx[0]));
    EXPECT_EQ(QNNetEpollCTL(ep, rx[1], QNNET_CTL_DEL), 0);
    QNNetMarkRecvDel(rx[3]);
    EXPECT_EQ(QNNetEpollCTL(ep, rx[3], QNNET_CTL_DEL), 0);
    close(ep);
    for (auto* l : rx) {
        QNNetDeleteLocator(l);
    }
    QNNetDeleteLocator(tx);
}

TEST_F(QNNetSockets, PollReportsABrokenConnection)
{
    TcpPair p;
    ASSERT_GE(p.peer, 0);
    // The peer resets the connection: the locator is reported so its reader
    // sees the failure.
    struct linger lg{1, 0};
    setsockopt(p.peer, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    close(p.peer);
    p.peer = -1;
    QNNetLocator* locs[1] = {p.loc};
    QNNetLocator* act[1];
    QN_UINT32 n = 0;
    QNNetTimeVal tv{5, 0};
    ASSERT_EQ(QNNetPoll(locs, 1, act, &n, &tv, QNNET_NOPT_SELWRLOCATOR), 0);
    EXPECT_EQ(n, 1u);
}

TEST_F(QNNetSockets, PeerCloseReadsZeroAndDescriptorsCloseOnce)
{
    int before = openFdCount();
    {
        TcpPair p;
        ASSERT_GE(p.peer, 0);
        std::string hello = "hi";
        ASSERT_EQ(send(p.peer, hello.data(), 2, 0), 2);
        close(p.peer);
        p.peer = -1;
        char buf[16];
        QNNetBuf in{buf, sizeof(buf)};
        QN_UINT32 size = 99;
        QNNetSocksAddr src;
        ASSERT_EQ(QNNetRecv(p.loc, &in, 1, &size, &src, 0), 0);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(src.addr.ulAddr[0], p.loc->addr.addr.ulAddr[0]);
        ASSERT_EQ(QNNetRecv(p.loc, &in, 1, &size, nullptr, 0), 0);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(openFdCount(), before);

    QNNetLocator* loc = boundUdp();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(openFdCount(), before + 1);
    int fd = loc->socket;
    EXPECT_EQ(QNNetMarkRecvDel(loc), 0);
    EXPECT_TRUE(QNNetLocatorIsDel(loc));
    EXPECT_EQ(loc->socket, -1);
    EXPECT_EQ(openFdCount(), before);
    // A descriptor reused by someone else in between must survive.
    int other = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(other, fd);
    EXPECT_EQ(QNNetDeleteLocator(loc), 0);
    EXPECT_EQ(fcntl(other, F_GETFD), 0);
    close(other);
    EXPECT_EQ(QNNetDeleteLocator(nullptr), 0);

    QNNetLocator* listen = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    ASSERT_NE(listen, nullptr);
    ASSERT_EQ(QNNetBind(listen, nullptr, 0), 0);
    ASSERT_EQ(QNNetListen(listen, 8, 0), 0);
    QNNetLocator* udp = boundUdp();
    EXPECT_EQ(QNNetListen(udp, 8, 0), QNNET_ELOCTYPE);
    char b = 0;
    QNNetBuf one{&b, 1};
    EXPECT_EQ(QNNetSend(listen, &one, 1, nullptr, 0), QNNET_ELOCTYPE);
    EXPECT_EQ(QNNetRecv(listen, &one, 1, nullptr, nullptr, 0), QNNET_ELOCTYPE);
    QN_UINT32 on = 1;
    QNNetSetOption(listen, QNNET_LOPT_NONBLOCK, &on, nullptr, 0);
    QNNetLocator* acc = nullptr;
    EXPECT_EQ(QNNetAccept(listen, &acc, 0, QNNET_IPv4_TCP_DATATRANS_LOCATOR), QNNET_EWOULDBLOCK);
    listen->userKey = 6;
    int c = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = loopback(ntohs((uint16_t)listen->addr.port));
    ASSERT_EQ(connect(c, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ASSERT_TRUE(waitUntil([&] {
        return QNNetAccept(listen, &acc, QNNET_COPT_NODELAY, QNNET_IPv4_TCP_DATATRANS_LOCATOR) == 0;
    }));
    EXPECT_EQ(acc->userKey, 6u);
    EXPECT_EQ(acc->port, boundPort(c));
    EXPECT_STREQ(acc->rawAddr, "127.0.0.1");
    EXPECT_EQ(acc->rdSysBufCount, 16u);
    EXPECT_EQ(acc->wrSysBufCount, 0u);
    int nd = 0;
    socklen_t ndl = sizeof(nd);
    getsockopt(acc->socket, IPPROTO_TCP, TCP_NODELAY, &nd, &ndl);
    EXPECT_EQ(nd, 1);
    close(c);
    QNNetDeleteLocator(acc);
    QNNetDeleteLocator(udp);
    QNNetDeleteLocator(listen);
    EXPECT_EQ(openFdCount(), before);
}

TEST_F(QNNetSockets, ConnectToNothingIsRefused)
{
    int lfd = plainListener();
    uint16_t port = boundPort(lfd);
    close(lfd);
    QNNetLocator* loc =
        QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", port, QNNET_COPT_TEXTADDR);
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(QNNetConnect(loc, nullptr, 0), QNNET_ECONNREFUSED);
    QNNetSocksAddr shm{};
    shm.type = 64;
    EXPECT_EQ(QNNetConnect(loc, &shm, 0), QNNET_EADDRTYPE);
    QNNetDeleteLocator(loc);
}

}  // namespace
