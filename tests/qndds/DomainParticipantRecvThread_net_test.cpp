// A participant's receive threads by thread kind, over transport sets built
// on loopback; threads are counted in /proc/self/task.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "DomainParticipantImpl.h"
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

int recvThreadsRunning()
{
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(f, name);
        n += name == "QNNetRecvThread" ? 1 : 0;
    }
    closedir(d);
    return n;
}

// A participant as far as its receive threads need one, over a transport
// set of the default lists (UDP: PDP/meta group, user group, loopback
// unicast; TCP optional) in domain d.
struct Participant {
    DomainParticipantImpl* dp;
    QNSpdp spdp{};
    NetLocatorInfo set{};
    DPLocatorInfo li;
    QNTimer* timer;
    QN_INT32 built;
    Participant(QN_UINT32 d, DDS_ReceiverThreadKind kind, bool tcp)
    {
        netUp();
        dp = new DomainParticipantImpl();
        dp->m_prefix.m_hostId = 1;
        dp->m_prefix.m_processId = (QN_UINT32)getpid();
        dp->m_prefix.m_participantId = d;
        dp->m_qos.receiver_thread_config.kind = kind;
        dp->m_qos.receiver_thread_config.receive_buffer_length = 0;
        dp->m_qos.receiver_thread_config.use_select = true;
        auto& a = dp->m_qos.thread_core_affinity;
        a.receive_thread_default_affinity_mask = a.user_data_receive_thread_affinity_mask =
            a.builtin_data_receive_thread_affinity_mask = 0xFFFFFFFFu;
        QNThreadMutexInit(&dp->m_dpRscLock);
        timer = new QNTimer();
        timer->startTimer(0xFFFFFFFFu);
        dp->m_timer = timer;
        dp->m_spdp = &spdp;
        spdp.m_netLocInfo = &set;
        DPLocatorInfoInitial(&li);
        LocatorListInsertLocotor(&li.m_dpRecvMulticastAddrs, ptr(loc(LOCATOR_KIND_UDPv4, "239.255.0.1", 0)));
        LocatorListInsertLocotor(&li.m_metaMulticastAddrs, ptr(loc(LOCATOR_KIND_UDPv4, "239.255.0.1", 0)));
        LocatorListInsertLocotor(&li.m_metaUnicastAddrs, ptr(loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0)));
        LocatorListInsertLocotor(&li.m_userMulticastAddrs, ptr(loc(LOCATOR_KIND_UDPv4, "239.255.0.2", 0)));
        LocatorListInsertLocotor(&li.m_userUnicastAddrs, ptr(loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0)));
        if (tcp) {
            LocatorListInsertLocotor(&li.m_metaUnicastAddrs, ptr(loc(LOCATOR_KIND_TCPv4, "127.0.0.1", 0)));
            LocatorListInsertLocotor(&li.m_userUnicastAddrs, ptr(loc(LOCATOR_KIND_TCPv4, "127.0.0.1", 0)));
        }
        GUID_t g{};
        g.m_prefix = dp->m_prefix;
        g.m_entityId = ENTITYID_PARTICIPANT;
        built = NetLocatorInfoInitial(&set, d, &g, nullptr, &li);
    }
    // The list copies the locator.
    static const Locator_t* ptr(const Locator_t& l) { return &l; }
    ~Participant()
    {
        DomainParticipantCleanupRecvThreads(dp);
        timer->stopTimer();
        delete timer;
        NetLocatorInfoCleanup(&set);
        DPLocatorInfoClear(&li);
        QNThreadMutexDestroy(&dp->m_dpRscLock);
        delete dp;
    }
    // Every UDP socket of the set.
    std::vector<std::pair<QNNetLocator*, QN_UINT32>> udpSockets()
    {
        std::vector<std::pair<QNNetLocator*, QN_UINT32>> out;
        for (auto it = set.m_udpv4Info.m_recvLocatorMap->begin(); it != set.m_udpv4Info.m_recvLocatorMap->end(); ++it) {
            for (QN_UINT32 i = 0; i < it->second.m_locatorNum; ++i) {
                out.push_back({it->second.m_locators[i], it->second.m_kind});
            }
        }
        return out;
    }
};

TEST(DomainParticipantRecvThreads, AllPortsGivesOneUdpAndOneListenThread)
{
    const int before = recvThreadsRunning();
    {
        Participant p(12, DDS_THREAD_ALL_PORTS, true);
        ASSERT_EQ(p.built, 0);
        ASSERT_EQ(DomainParticipantInitialRecvThread(p.dp, nullptr), 0);
        DomainParticipantNetRecvThread* udp = p.dp->m_allPortRecvThread[0];
        DomainParticipantNetRecvThread* tcp = p.dp->m_allPortRecvThread[1];
        ASSERT_NE(udp, nullptr);
        ASSERT_NE(tcp, nullptr);
        EXPECT_NE(dynamic_cast<QNNetUDPRecvThread*>(udp->m_thread), nullptr);
        EXPECT_NE(dynamic_cast<QNNetTCPListenThread*>(tcp->m_thread), nullptr);
        EXPECT_EQ(udp->m_thread->getRecvBufLength(), 65536u);  // any UDP datagram fits
        EXPECT_EQ(tcp->m_thread->getRecvBufLength(), 2100004u);
        EXPECT_EQ(p.dp->m_perPortRecvThreadsNum, 0u);
        EXPECT_EQ(recvThreadsRunning(), before);  // made, not started
        ASSERT_EQ(DomainParticipantStartRecvThreads(p.dp), 0);
        EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before + 2; }));
        for (auto& s : p.udpSockets()) {
            EXPECT_TRUE(waitUntil([&] { return udp->m_thread->containedLocator(s.first); }));
        }
        EXPECT_EQ(udp->m_realtedKind, (QN_UINT32)(PORT_RELATED_PDP_KIND | PORT_RELATED_META_KIND | PORT_RELATED_USER_KIND));
        EXPECT_EQ(memcmp(&udp->m_receiver.m_localPrefix, &p.dp->m_prefix, sizeof(GuidPrefix_t)), 0);
        EXPECT_EQ(udp->m_netBufs[0].length, 20u);
        EXPECT_EQ(memcmp(udp->m_netBufs[0].content, "RTPS\x02\x01", 6), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before; }));
}

TEST(DomainParticipantRecvThreads, PerKindAndPerPortSlots)
{
    {
        Participant p(13, DDS_THREAD_PER_KIND, false);
        ASSERT_EQ(p.built, 0);
        ASSERT_EQ(DomainParticipantInitialRecvThread(p.dp, nullptr), 0);
        ASSERT_EQ(DomainParticipantStartRecvThreads(p.dp), 0);
        DomainParticipantNetRecvThread* meta = p.dp->m_perKindMetaRecvThread[0];
        DomainParticipantNetRecvThread* user = p.dp->m_perKindUserRecvThread[0];
        ASSERT_NE(meta, nullptr);
        ASSERT_NE(user, nullptr);
        for (auto& s : p.udpSockets()) {
            DomainParticipantNetRecvThread* want = (s.second & PORT_RELATED_USER_KIND) != 0 ? user : meta;
            EXPECT_TRUE(waitUntil([&] { return want->m_thread->containedLocator(s.first); })) << s.second;
        }
        EXPECT_EQ(meta->m_realtedKind, (QN_UINT32)(PORT_RELATED_PDP_KIND | PORT_RELATED_META_KIND));
        EXPECT_EQ(user->m_realtedKind, (QN_UINT32)PORT_RELATED_USER_KIND);
    }
    const int before = recvThreadsRunning();
    Participant p(14, DDS_THREAD_PER_PORT, true);
    ASSERT_EQ(p.built, 0);
    ASSERT_EQ(DomainParticipantInitialRecvThread(p.dp, nullptr), 0);
    EXPECT_EQ(p.dp->m_perPortRecvThreadsNum, 6u);  // 4 UDP sockets, 2 TCP listen sockets
    ASSERT_EQ(DomainParticipantStartRecvThreads(p.dp), 0);
    EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before + 6; }));
}

TEST(DomainParticipantRecvThreads, ZeroCopyReaderGetsAThreadPerSocketFreedOnTheTimer)
{
    Participant p(15, DDS_THREAD_ALL_PORTS, false);
    ASSERT_EQ(p.built, 0);
    // The reader's own transport set: one unicast locator.
    DPLocatorInfo eli;
    DPLocatorInfoInitial(&eli);
    Locator_t u = loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0);
    LocatorListInsertLocotor(&eli.m_userUnicastAddrs, &u);
    GUID_t rg{};
    rg.m_prefix = p.dp->m_prefix;
    rg.m_entityId.entityKind = 0x04;  // a reader with key
    NetLocatorInfo eset;
    ASSERT_EQ(NetLocatorInfoInitial(&eset, 15, &rg, nullptr, &eli), 0);
    DataReaderImpl reader{};
    reader.m_drConfig.m_recvBufferCount = 2;
    reader.m_drConfig.m_alignPayloadSize = 64;
    reader.m_drConfig.m_maxSampleSize = 8192;
    const int before = recvThreadsRunning();
    ASSERT_EQ(DomainParticipantAddEntityRecvThread(p.dp, &eset, &rg, &reader), 0);
    ASSERT_EQ(p.dp->m_perPortRecvThreadsNum, 1u);
    EXPECT_EQ(p.dp->m_allPortRecvThread[0], nullptr);
    QNNetRecvThread* t = p.dp->m_perPortRecvThreads[0]->m_thread;
    EXPECT_EQ(t->getRecvBufLength(), 8192u);
    EXPECT_EQ(t->m_recvBufCount, 2u);
    EXPECT_EQ(t->m_alignSize, 64u);
    EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before + 1; }));
    auto it = eset.m_udpv4Info.m_recvLocatorMap->begin();
    EXPECT_EQ(it->second.m_locators[0]->userKey, (QN_UINT32)QNNET_USERKEY_ONE_READER);
    EXPECT_EQ(it->second.m_locators[0]->userValue, &reader);
    ASSERT_TRUE(waitUntil([&] { return t->containedLocator(it->second.m_locators[0]); }));
    // Removal gives the slot back at once and ends the thread on the timer.
    EXPECT_EQ(DomainParticipantRemoveEntityRecvThread(p.dp, &eset, &rg), 0);
    EXPECT_EQ(p.dp->m_perPortRecvThreadsNum, 0u);
    EXPECT_EQ(p.dp->m_perPortRecvThreads[0], nullptr);
    EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before; }));
    EXPECT_EQ(DomainParticipantRemoveEntityRecvThread(p.dp, nullptr, &rg), 0);
    EXPECT_EQ(DomainParticipantAddEntityRecvThread(p.dp, nullptr, &rg, &reader), 0);
    // The socket was the thread's to delete; the set no longer owns it.
    NetLocatorInfoCleanup(&eset);
    DPLocatorInfoClear(&eli);
}

TEST(DomainParticipantRecvThreads, BuiltinTcpConnectionsAndSlotLimits)
{
    Participant p(16, DDS_THREAD_ALL_PORTS, false);
    ASSERT_EQ(p.built, 0);
    ASSERT_EQ(DomainParticipantInitialRecvThread(p.dp, nullptr), 0);
    int lfd = plainListener();
    QNNetLocator* c = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", boundPort(lfd),
                                         QNNET_COPT_TEXTADDR);
    ASSERT_EQ(QNNetConnect(c, nullptr, 0), 0);
    QNNetLocator* list[1] = {c};
    ASSERT_EQ(DomainParticipantAddLocatorToBuiltinThread(p.dp, list, 1), 0);
    DomainParticipantNetRecvThread* t = p.dp->m_allPortRecvThread[1];
    ASSERT_NE(t, nullptr);
    EXPECT_NE(dynamic_cast<QNNetTCPRecvThread*>(t->m_thread), nullptr);
    EXPECT_EQ(t->m_realtedKind, (QN_UINT32)PORT_RELATED_DOMAIN_KIND);
    EXPECT_TRUE(waitUntil([&] { return t->m_thread->containedLocator(c); }));

    // With a TCP listen socket in that slot the connection is refused (-3).
    Participant q(17, DDS_THREAD_ALL_PORTS, true);
    ASSERT_EQ(q.built, 0);
    ASSERT_EQ(DomainParticipantInitialRecvThread(q.dp, nullptr), 0);
    QNNetLocator* c2 = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", boundPort(lfd),
                                          QNNET_COPT_TEXTADDR);
    QNNetLocator* list2[1] = {c2};
    LogCapture log;
    EXPECT_EQ(DomainParticipantAddLocatorToBuiltinThread(q.dp, list2, 1), -3);
    EXPECT_EQ(log.count(QNLOG_ERROR, "to recv thread failed errno(-3)."), 1);

    // Per port: a 129th slot is refused, nothing written past the array.
    q.dp->m_qos.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
    const QN_UINT32 saved = q.dp->m_perPortRecvThreadsNum;
    q.dp->m_perPortRecvThreadsNum = DP_MAX_PER_PORT_RECV_THREADS;
    EXPECT_EQ(DomainParticipantAddLocatorToBuiltinThread(q.dp, list2, 1), -1);
    EXPECT_EQ(q.dp->m_perPortRecvThreadsNum, DP_MAX_PER_PORT_RECV_THREADS);
    q.dp->m_perPortRecvThreadsNum = saved;
    q.dp->m_qos.receiver_thread_config.kind = (DDS_ReceiverThreadKind)7;
    EXPECT_EQ(DomainParticipantAddLocatorToBuiltinThread(q.dp, list2, 1), -1);
    q.dp->m_qos.receiver_thread_config.kind = DDS_THREAD_ALL_PORTS;
    QNNetDeleteLocator(c2);
    close(lfd);
}

TEST(DomainParticipantRecvThreads, RecordsAndTheirTimerDestruction)
{
    netUp();
    DomainParticipantImpl dp{};
    // Kind 0: a record without a thread.
    DomainParticipantNetRecvThread* none =
        DomainParticipantNetRecvThreadNew(QNNET_RECVTHREAD_MULTI_LOCS, 0, 0, true, QNNetRecvCallBack, &dp);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_thread, nullptr);
    EXPECT_EQ(DomainParticipantNetRecvThreadDestroy(none), 0);
    EXPECT_EQ(DomainParticipantNetRecvThreadDestroy(nullptr), 0);
    DomainParticipantDeleteNetRecvThread(nullptr);

    // A destruction still pending when its timer goes (a DELETING call
    // first) destroys the thread then; a normal trigger clears the event's
    // parameter first, so the DELETING call after it does nothing.
    const int before = recvThreadsRunning();
    for (QNTIMER_TRIG_TYPE first : {DELETING, NORMAL}) {
        DomainParticipantNetRecvThread* rec =
            DomainParticipantNetRecvThreadNew(QNNET_RECVTHREAD_SINGLE_LOC, 3, 2048, true, QNNetRecvCallBack, &dp);
        ASSERT_NE(rec, nullptr);
        ASSERT_TRUE(rec->m_thread->start(false, 0xFFFFFFFFu));
        ASSERT_TRUE(waitUntil([&] { return recvThreadsRunning() == before + 1; }));
        QNTimerUserEvent ev{};
        ev.param = rec;
        EXPECT_EQ(DomainParticipantInfoDestoryNetRecvThread(first, &ev), 0);
        EXPECT_EQ(ev.param, nullptr);
        EXPECT_EQ(DomainParticipantInfoDestoryNetRecvThread(DELETING, &ev), 0);
        EXPECT_TRUE(waitUntil([&] { return recvThreadsRunning() == before; }));
    }
    QNTimerUserEvent empty{};
    EXPECT_EQ(DomainParticipantInfoDestoryNetRecvThread(NORMAL, &empty), -1);
}

}  // namespace
