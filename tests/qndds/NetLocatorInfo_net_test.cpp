// Transport sets over loopback: ports by participant index, receive and send
// sockets, the send path and the ping listener's service. A second process
// plays the peer.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "NetLocatorInfo.h"
#include "NetTestSupport.h"
#include "QNTimer.h"
#include "TestSupport.h"

namespace {

using namespace nettest;
using omktest::waitUntil;

Locator_t loc(QN_UINT32 kind, const char* ip, QN_UINT32 port)
{
    return nettest::locator(kind, ip, port);
}

void add(LocatorList_t* list, const Locator_t& l)
{
    LocatorListInsertLocotor(list, &l);
}

GUID_t participantGuid(QN_UINT32 id)
{
    GUID_t g{};
    g.m_prefix.m_hostId = 1;
    g.m_prefix.m_processId = (QN_UINT32)getpid();
    g.m_prefix.m_participantId = id;
    g.m_entityId = ENTITYID_PARTICIPANT;
    return g;
}

// The default shape of a participant's lists: one PDP/metatraffic group, a
// user group, loopback unicast for metatraffic and user traffic, UDP and TCP.
struct Lists {
    DPLocatorInfo li;
    explicit Lists(bool tcp = true)
    {
        DPLocatorInfoInitial(&li);
        add(&li.m_dpRecvMulticastAddrs, loc(LOCATOR_KIND_UDPv4, "239.255.0.1", 0));
        add(&li.m_dpDstMulticastAddrs, loc(LOCATOR_KIND_UDPv4, "239.255.0.1", 0));
        add(&li.m_metaMulticastAddrs, loc(LOCATOR_KIND_UDPv4, "239.255.0.1", 0));
        add(&li.m_metaUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0));
        add(&li.m_userMulticastAddrs, loc(LOCATOR_KIND_UDPv4, "239.255.0.2", 0));
        add(&li.m_userUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0));
        if (tcp) {
            add(&li.m_metaUnicastAddrs, loc(LOCATOR_KIND_TCPv4, "127.0.0.1", 0));
            add(&li.m_userUnicastAddrs, loc(LOCATOR_KIND_TCPv4, "127.0.0.1", 0));
        }
    }
    ~Lists() { DPLocatorInfoClear(&li); }
    QN_UINT32 port(LocatorList_t* l, QN_UINT32 i) { return LocatorListAt(l, i)->port; }
};

// A participant's set over the default lists of domain d, released at the end.
struct BuiltSet {
    Lists l;
    NetLocatorInfo set;
    GUID_t g;
    QN_INT32 rc;
    explicit BuiltSet(QN_UINT32 d) : g(participantGuid(1)) { rc = NetLocatorInfoInitial(&set, d, &g, nullptr, &l.li); }
    ~BuiltSet() { NetLocatorInfoCleanup(&set); }
};

struct NetLocatorInfos : ::testing::Test {
    void SetUp() override { netUp(); }
};

struct PortSet {
    QN_UINT32 pdpMc, metaMc, metaUc, userMc, userUc, tcpMeta, tcpUser, ping;
};

PortSet portsOf(Lists& l, NetLocatorInfo& set)
{
    PortSet p;
    p.pdpMc = l.port(&l.li.m_dpRecvMulticastAddrs, 0);
    p.metaMc = l.port(&l.li.m_metaMulticastAddrs, 0);
    p.metaUc = l.port(&l.li.m_metaUnicastAddrs, 0);
    p.tcpMeta = l.li.m_metaUnicastAddrs.m_size > 1 ? l.port(&l.li.m_metaUnicastAddrs, 1) : 0;
    p.userMc = l.port(&l.li.m_userMulticastAddrs, 0);
    p.userUc = l.port(&l.li.m_userUnicastAddrs, 0);
    p.tcpUser = l.li.m_userUnicastAddrs.m_size > 1 ? l.port(&l.li.m_userUnicastAddrs, 1) : 0;
    p.ping = set.m_udpv4Info.m_listenLocator != nullptr ? boundPort(set.m_udpv4Info.m_listenLocator->socket) : 0;
    return p;
}

TEST_F(NetLocatorInfos, ParticipantsTakeTheRtpsPortsOfTheirIndex)
{
    // Domains no participant of another test uses: their ports are all free.
    const QN_UINT32 d0 = 180, d1 = 181, b0 = 7400 + 250 * d0, b1 = 7400 + 250 * d1;
    const int fds = openFdCount();
    // The second process builds its set while the first holds its own.
    int go[2], back[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(back), 0);
    pid_t pid = fork();
    if (pid == 0) {
        netUp();
        char c;
        if (read(go[0], &c, 1) != 1) {
            _exit(2);
        }
        Lists l(false);
        NetLocatorInfo set;
        GUID_t g = participantGuid(2);
        PortSet p{};
        if (NetLocatorInfoInitial(&set, d0, &g, nullptr, &l.li) == 0) {
            p = portsOf(l, set);
        }
        (void)!write(back[1], &p, sizeof(p));
        (void)!read(go[0], &c, 1);
        NetLocatorInfoCleanup(&set);
        _exit(0);
    }
    Lists l(false);
    NetLocatorInfo set;
    GUID_t g = participantGuid(1);
    ASSERT_EQ(NetLocatorInfoInitial(&set, d0, &g, nullptr, &l.li), 0);
    PortSet p = portsOf(l, set);
    EXPECT_EQ(p.pdpMc, b0);
    EXPECT_EQ(p.metaMc, b0);
    EXPECT_EQ(p.userMc, b0 + 1);
    EXPECT_EQ(p.metaUc, b0 + 10);
    EXPECT_EQ(p.userUc, b0 + 11);
    EXPECT_EQ(p.ping, b0 + 10);
    EXPECT_EQ(l.port(&l.li.m_dpDstMulticastAddrs, 0), b0);
    // One group in the PDP and metatraffic lists: one socket set, both roles.
    Locator_t group = loc(LOCATOR_KIND_UDPv4, "239.255.0.1", b0);
    auto it = set.m_udpv4Info.m_recvLocatorMap->find(group);
    ASSERT_TRUE(it != set.m_udpv4Info.m_recvLocatorMap->end());
    EXPECT_EQ(it->second.m_kind, (QN_UINT32)(PORT_RELATED_PDP_KIND | PORT_RELATED_META_KIND));
    EXPECT_EQ(it->second.m_locatorNum, 1u);
    EXPECT_EQ(set.m_udpv4Info.m_recvLocatorMap->size(), 4u);
    EXPECT_EQ(set.m_tcpv4Info.m_recvLocatorMap->size(), 0u);
    EXPECT_EQ(set.m_udpv4Info.m_multicastSendLocatorNum, 1u);
    EXPECT_NE(set.m_udpv4Info.m_unicastSendLocator, nullptr);
    EXPECT_FALSE(set.m_shmInfo.m_useShm);

    char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    PortSet q{};
    ASSERT_EQ(read(back[0], &q, sizeof(q)), (ssize_t)sizeof(q));
    EXPECT_EQ(q.metaUc, b0 + 12);
    EXPECT_EQ(q.userUc, b0 + 13);
    EXPECT_EQ(q.pdpMc, b0);
    EXPECT_EQ(q.ping, b0 + 12);
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    EXPECT_NE(childtest::reapWithin(pid, &status), -1);

    Lists l1;
    NetLocatorInfo set1;
    ASSERT_EQ(NetLocatorInfoInitial(&set1, d1, &g, nullptr, &l1.li), 0);
    PortSet p1 = portsOf(l1, set1);
    EXPECT_EQ(p1.pdpMc, b1);
    EXPECT_EQ(p1.userMc, b1 + 1);
    EXPECT_EQ(p1.metaUc, b1 + 10);
    EXPECT_EQ(p1.userUc, b1 + 11);
    // The TCP search is its own: the ping listener holds TCP b1 + 10, so the
    // TCP receive sockets settle on the next index.
    EXPECT_EQ(p1.tcpMeta, b1 + 12);
    EXPECT_EQ(p1.tcpUser, b1 + 13);
    EXPECT_EQ(set1.m_tcpv4Info.m_recvLocatorMap->size(), 2u);
    NetLocatorInfoCleanup(&set1);
    NetLocatorInfoCleanup(&set);
    NetLocatorInfoCleanup(&set);  // twice: nothing released twice
    close(go[0]);
    close(go[1]);
    close(back[0]);
    close(back[1]);
    EXPECT_EQ(openFdCount(), fds);
}

TEST_F(NetLocatorInfos, NoFreeIndexFailsAndLeavesNothingOpen)
{
    const QN_UINT32 d = 5;
    const int fds = openFdCount();
    std::vector<int> held;
    for (QN_UINT32 p = 0; p <= 123; ++p) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = loopback((uint16_t)(7410 + 250 * d + 2 * p));
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << p;
        held.push_back(s);
    }
    LogCapture log;
    Lists l;
    NetLocatorInfo set;
    memset(&set, 0, sizeof(set));
    GUID_t g = participantGuid(1);
    set.m_udpv4Info.m_debugGuid = g;
    EXPECT_EQ(UDPLocatorInfoInitial(&set.m_udpv4Info, d, &l.li), -12);
    EXPECT_EQ(log.count(QNLOG_ERROR, "no availiable port under domain(5)"), 1);
    NetLocatorInfoCleanup(&set);
    EXPECT_EQ(NetLocatorInfoInitial(&set, d, &g, nullptr, &l.li), -1);
    for (int s : held) {
        close(s);
    }
    EXPECT_EQ(openFdCount(), fds);
    // A domain whose first ports already pass 65535 fails the same way
    // instead of wrapping to other ports.
    Lists big;
    EXPECT_EQ(NetLocatorInfoInitial(&set, 233, &g, nullptr, &big.li), -1);
    EXPECT_EQ(log.count(QNLOG_ERROR, "no availiable port under domain(233)"), 1);
    EXPECT_EQ(openFdCount(), fds);
    NetLocatorInfo zero{};
    NetLocatorInfoCleanup(&zero);
    NetLocatorInfoCleanup(nullptr);
}

TEST_F(NetLocatorInfos, ConfiguredPortsAndOtherKinds)
{
    const QN_UINT32 d = 6;
    int taken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in ta = loopback(0);
    bind(taken, reinterpret_cast<sockaddr*>(&ta), sizeof(ta));
    const QN_UINT32 takenPort = boundPort(taken);
    Lists l;
    add(&l.li.m_userUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 65536));
    // Fixed ports in this file lie below the ephemeral range and the RTPS
    // ports of the domains tests use, so no parallel test can hold them.
    add(&l.li.m_userUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 5301));
    add(&l.li.m_userUnicastAddrs, loc(LOCATOR_KIND_UDPv6, "127.0.0.1", 0));
    add(&l.li.m_userUnicastAddrs, loc(LOCATOR_KIND_SHMEM, "0.0.0.0", 4096));
    NetLocatorInfo set;
    GUID_t g = participantGuid(1);
    ASSERT_EQ(NetLocatorInfoInitial(&set, d, &g, nullptr, &l.li), 0);
    const QN_UINT32 sysPort = l.port(&l.li.m_userUnicastAddrs, 2);
    EXPECT_NE(sysPort, 65536u);
    EXPECT_NE(sysPort, 0u);
    EXPECT_EQ(l.port(&l.li.m_userUnicastAddrs, 0), 7411u + 250 * d);
    EXPECT_EQ(l.port(&l.li.m_userUnicastAddrs, 3), 5301u);
    EXPECT_EQ(l.port(&l.li.m_userUnicastAddrs, 4), 0u);  // other kinds skipped
    EXPECT_TRUE(set.m_shmInfo.m_useShm);
    EXPECT_TRUE(set.m_udpv4Info.m_recvLocatorMap->find(loc(LOCATOR_KIND_UDPv4, "127.0.0.1", sysPort)) !=
                set.m_udpv4Info.m_recvLocatorMap->end());
    NetLocatorInfoCleanup(&set);

    Lists clash;
    add(&clash.li.m_userUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", takenPort));
    EXPECT_EQ(NetLocatorInfoInitial(&set, d, &g, nullptr, &clash.li), -1);
    close(taken);
}

TEST_F(NetLocatorInfos, MulticastLeavesOnceFromEverySendingInterface)
{
    const QN_UINT32 d = 7;
    // The peer: a plain member of the group on loopback.
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    setsockopt(peer, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(5304);
    any.sin_addr.s_addr = inet_addr("239.255.7.7");
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    ip_mreq m{};
    m.imr_multiaddr.s_addr = inet_addr("239.255.7.7");
    m.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(setsockopt(peer, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof(m)), 0);

    Lists l;
    add(&l.li.m_dpSendUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 5302));
    add(&l.li.m_dpSendUnicastAddrs, loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 5303));
    NetLocatorInfo set;
    GUID_t g = participantGuid(1);
    ASSERT_EQ(NetLocatorInfoInitial(&set, d, &g, nullptr, &l.li), 0);
    ASSERT_EQ(set.m_udpv4Info.m_multicastSendLocatorNum, 2u);
    EXPECT_EQ(boundPort(set.m_udpv4Info.m_multicastSendLocator[0]->socket), 5302);
    EXPECT_EQ(boundPort(set.m_udpv4Info.m_multicastSendLocator[1]->socket), 5303);
    Locator_t dst = loc(LOCATOR_KIND_UDPv4, "239.255.7.7", 5304);
    QNNetSocksAddr addr;
    ASSERT_NE(QNNetSocksAddrFromLocator(&dst, &addr, false), nullptr);
    std::string msg = "RTPS multicast";
    QNNetBuf b = {&msg[0], (QN_UINT32)msg.size()};
    EXPECT_EQ(NetLocatorSendMsg(&set, &addr, 1, &b, 1), 0);
    std::vector<uint16_t> from;
    timeval tv{2, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    for (int i = 0; i < 2; ++i) {
        char buf[64];
        sockaddr_in src{};
        socklen_t sl = sizeof(src);
        ssize_t n = recvfrom(peer, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&src), &sl);
        ASSERT_EQ(n, (ssize_t)msg.size());
        from.push_back(ntohs(src.sin_port));
    }
    std::sort(from.begin(), from.end());
    EXPECT_EQ(from, (std::vector<uint16_t>{5302, 5303}));
    NetLocatorInfoCleanup(&set);
    close(peer);

    // Without a multicast destination there is no multicast send socket.
    LogCapture log;
    Lists none;
    LocatorListClear(&none.li.m_dpDstMulticastAddrs);
    ASSERT_EQ(NetLocatorInfoInitial(&set, d, &g, nullptr, &none.li), 0);
    EXPECT_EQ(set.m_udpv4Info.m_multicastSendLocatorNum, 0u);
    EXPECT_EQ(log.count(QNLOG_WARNING, "multicast send locator number is ZERO"), 1);
    EXPECT_EQ(NetLocatorSendMsg(&set, &addr, 1, &b, 1), 0);
    NetLocatorInfoCleanup(&set);
}

TEST_F(NetLocatorInfos, MulticastRebuildNeverFreesASocketInUse)
{
    // Senders keep using the multicast sockets while another thread keeps
    // replacing them (as after host-unreachable): the sanitizer build sees
    // any send through a freed socket.
    BuiltSet built(19);
    ASSERT_EQ(built.rc, 0);
    UDPLocatorInfo& u = built.set.m_udpv4Info;
    ASSERT_EQ(u.m_multicastSendLocatorNum, 1u);
    const QN_UINT32 ifAddr = u.m_multicastSendLocator[0]->addr.addr.ulAddr[0];
    Locator_t dst = loc(LOCATOR_KIND_UDPv4, "239.255.19.19", 9419);
    QNNetSocksAddr addr;
    ASSERT_NE(QNNetSocksAddrFromLocator(&dst, &addr, false), nullptr);
    std::string msg = "m";
    QNNetBuf b = {&msg[0], 1};
    std::atomic<bool> stop{false};
    std::atomic<int> sends{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            while (!stop.load()) {
                NetLocatorSendMsg(&built.set, &addr, 1, &b, 1);
                sends++;
            }
        });
    }
    ASSERT_TRUE(waitUntil([&] { return sends.load() > 0; }));
    const QN_UINT32 first = u.m_mcastGeneration;
    for (QN_UINT32 i = 0; i < 200; ++i) {
        if (i % 20 == 0) {
            const int seen = sends.load();
            waitUntil([&] { return sends.load() > seen; });  // sends go on between rebuilds
        }
        EXPECT_EQ(UDPLocatorInfoRebuildMulticastSendLocator(&u, 0, first + i), 0);
        // A second rebuild for the socket already replaced does nothing.
        EXPECT_EQ(UDPLocatorInfoRebuildMulticastSendLocator(&u, 0, first + i), 0);
    }
    const QN_UINT32 rebuilt = u.m_mcastGeneration - first;
    stop = true;
    for (auto& t : senders) {
        t.join();
    }
    EXPECT_EQ(rebuilt, 200u);
    EXPECT_GT(sends.load(), 0);
    // The new socket keeps the interface and carries the send lock.
    EXPECT_EQ(u.m_multicastSendLocator[0]->addr.addr.ulAddr[0], ifAddr);
    EXPECT_NE(u.m_multicastSendLocator[0]->wrBufMutex, nullptr);
}

TEST_F(NetLocatorInfos, SendPathServesEachDestinationByItsKind)
{
    const QN_UINT32 d = 8;
    LogCapture log;
    BuiltSet built(d);
    ASSERT_EQ(built.rc, 0);
    NetLocatorInfo& set = built.set;
    QNNetLocator* rx = boundUdp();
    QN_INT32 on = 1;
    QNNetSetOption(rx, QNNET_LOPT_NONBLOCK, &on, nullptr, 0);
    Locator_t u = loc(LOCATOR_KIND_UDPv4, "127.0.0.1", ntohs((uint16_t)rx->addr.port));
    Locator_t t = u;
    t.kind = LOCATOR_KIND_TCPv4;
    Locator_t s = loc(LOCATOR_KIND_SHMEM, "0.0.0.0", 1);
    QNNetSocksAddr dst[4];
    QNNetSocksAddrFromLocator(&t, &dst[0], false);
    QNNetSocksAddrFromLocator(&s, &dst[1], false);
    memset(&dst[2], 0, sizeof(dst[2]));
    dst[2].type = 1;  // bare IPv4: unsupported
    QNNetSocksAddrFromLocator(&u, &dst[3], false);
    std::string msg = "hello";
    QNNetBuf b = {&msg[0], (QN_UINT32)msg.size()};
    EXPECT_EQ(NetLocatorSendMsg(&set, dst, 4, &b, 1), -6);
    char buf[70000];
    QNNetBuf in = {buf, sizeof(buf)};
    QN_UINT32 size = 0;
    ASSERT_TRUE(waitUntil([&] { return QNNetRecv(rx, &in, 1, &size, nullptr, 0) == 0; }));
    EXPECT_EQ(std::string(buf, size), msg);
    EXPECT_EQ(QNNetRecv(rx, &in, 1, &size, nullptr, 0), QNNET_EWOULDBLOCK);  // exactly once

    // Oversize: the only destination gives -2 without a WARNING; the first
    // of two, the second succeeding, one WARNING and 0.
    std::string big(66000, 'b');
    QNNetBuf bb = {&big[0], (QN_UINT32)big.size()};
    log.clear();
    EXPECT_EQ(NetLocatorSendMsg(&set, &dst[3], 1, &bb, 1), -2);
    EXPECT_EQ(log.count(QNLOG_WARNING, "unicast send buffer"), 0);
    NetLocatorInfoCleanup(&set);
    QNNetDeleteLocator(rx);
}

TEST_F(NetLocatorInfos, AFailedFirstOfTwoWarnsOnce)
{
    const QN_UINT32 d = 9;
    LogCapture log;
    BuiltSet built(d);
    ASSERT_EQ(built.rc, 0);
    NetLocatorInfo& set = built.set;
    QNNetLocator* rx = boundUdp();
    Locator_t u = loc(LOCATOR_KIND_UDPv4, "127.0.0.1", ntohs((uint16_t)rx->addr.port));
    QNNetSocksAddr dst[2];
    QNNetSocksAddrFromLocator(&u, &dst[0], false);
    QNNetSocksAddrFromLocator(&u, &dst[1], false);
    // The same buffers go to every destination, so the first of two fails
    // for a reason of its own: port 0 (EINVAL).
    dst[0].port = 0;
    dst[0].sysAddr.sin_port = 0;
    std::string msg = "x";
    QNNetBuf b = {&msg[0], 1};
    log.clear();
    EXPECT_EQ(NetLocatorSendMsg(&set, dst, 2, &b, 1), 0);
    EXPECT_EQ(log.count(QNLOG_WARNING, "unicast send buffer"), 1);
    log.clear();
    EXPECT_EQ(NetLocatorSendMsg(&set, dst, 1, &b, 1), -2);
    EXPECT_EQ(log.count(QNLOG_WARNING, "unicast send buffer"), 0);
    NetLocatorInfoCleanup(&set);
    QNNetDeleteLocator(rx);
}

TEST_F(NetLocatorInfos, TcpDestinationsConnectForTheNextMessage)
{
    const QN_UINT32 d = 10;
    BuiltSet built(d);
    ASSERT_EQ(built.rc, 0);
    NetLocatorInfo& set = built.set;
    int lfd = plainListener();
    QNNetLocator* conn = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", boundPort(lfd),
                                            QNNET_COPT_TEXTADDR | QNNET_COPT_MUTEX);
    int gone = plainListener();
    int closedPort = boundPort(gone);
    close(gone);
    QNNetLocator* refused =
        QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", (QN_UINT32)closedPort, QNNET_COPT_TEXTADDR);
    QNNetLocator* udp = boundUdp();
    std::string first = "lost", second = "delivered";
    QNNetBuf b1 = {&first[0], (QN_UINT32)first.size()};
    QNNetBuf b2 = {&second[0], (QN_UINT32)second.size()};
    QNNetLocator* dsts[1] = {conn};
    QN_UINT32 marks[3] = {0, 0, 0};
    EXPECT_EQ(NetLocatorSendMsgWNetLocators(&set, dsts, 1, marks, &b1, 1), 0);
    EXPECT_EQ(marks[0], 1u);
    EXPECT_EQ(NetLocatorSendMsgWNetLocators(&set, dsts, 1, marks, &b2, 1), 0);
    int peer = accept(lfd, nullptr, nullptr);
    QN_UINT32 len = (QN_UINT32)second.size();
    EXPECT_EQ(readExactly(peer, 4 + second.size()), std::string(reinterpret_cast<char*>(&len), 4) + second);
    // A refused connection is a failed send and is not marked; another type
    // is unsupported and the next destination is still served.
    QNNetLocator* mixed[3] = {refused, udp, conn};
    memset(marks, 0, sizeof(marks));
    EXPECT_EQ(NetLocatorSendMsgWNetLocators(&set, mixed, 3, marks, &b2, 1), -6);
    EXPECT_EQ(marks[0], 0u);
    EXPECT_EQ(readExactly(peer, 4 + second.size()).size(), 4 + second.size());
    close(peer);
    close(lfd);
    QNNetDeleteLocator(conn);
    QNNetDeleteLocator(refused);
    QNNetDeleteLocator(udp);
    NetLocatorInfoCleanup(&set);
}

TEST_F(NetLocatorInfos, PingListenerClosesProbesAfterTheTimeout)
{
    const QN_UINT32 d = 11;
    BuiltSet built(d);
    ASSERT_EQ(built.rc, 0);
    NetLocatorInfo& set = built.set;
    const uint16_t ping = boundPort(set.m_udpv4Info.m_listenLocator->socket);
    QNTimer* timer = new QNTimer();
    ASSERT_EQ(timer->startTimer(0xFFFFFFFFu), 0);
    EXPECT_EQ(QNDDSCreateDeleteConnection(nullptr, timer), -1);
    ASSERT_EQ(QNDDSCreateDeleteConnection(&set, timer), 0);
    // A DELETING trigger closes nothing.
    QNTimerUserEvent fake{};
    fake.param = &set;
    EXPECT_EQ(QNDDSAutoSortAddrEvent(DELETING, &fake), 0);
    int probe[2];
    ASSERT_EQ(pipe(probe), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = loopback(ping);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            _exit(3);
        }
        auto t0 = std::chrono::steady_clock::now();
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        char c;
        ssize_t n = recv(fd, &c, 1, 0);
        long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        long out[2] = {(long)n, ms};
        (void)!write(probe[1], out, sizeof(out));
        _exit(0);
    }
    long got[2] = {-2, 0};
    ASSERT_EQ(read(probe[0], got, sizeof(got)), (ssize_t)sizeof(got));
    int status = 0;
    EXPECT_NE(childtest::reapWithin(pid, &status), -1);
    EXPECT_EQ(got[0], 0) << "the probe sees the end of the stream";
    // Accepted within one 500 ms period of connecting, closed 1010 to 1510 ms
    // after acceptance.
    EXPECT_GE(got[1], 1000);
    EXPECT_LE(got[1], 2100);
    NetLocatorInfoCleanup(&set);
    timer->stopTimer();
    delete timer;
    close(probe[0]);
    close(probe[1]);
}

}  // namespace
