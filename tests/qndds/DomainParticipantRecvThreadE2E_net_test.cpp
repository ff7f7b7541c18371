// End to end: a second process sends RTPS messages to a participant over UDP
// unicast, multicast, TCP and shared memory; its receive threads hand each to
// the dispatch, whose recording fakes see it once. The clean-up leaves no
// thread, descriptor or shared-memory link behind.
#include <arpa/inet.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ChildProcessSupport.h"
#include "DomainParticipantImpl.h"
#include "NetTestSupport.h"
#include "QNSharedMemory.h"
#include "QNTimer.h"
#include "RecvDispatchFakes.h"
#include "RtpsMessageBuilder.h"
#include "TestSupport.h"

namespace {

using recvfakes::rec;
using omktest::waitUntil;

Locator_t loc(QN_UINT32 kind, const char* ip, QN_UINT32 port)
{
    return nettest::locator(kind, ip, port);
}

struct Ports {
    uint16_t udp, multicast, tcp;
    GUID_t participant;
};

bool readFull(int fd, void* p, size_t n, int ms = 20000)
{
    fd_set s;
    FD_ZERO(&s);
    FD_SET(fd, &s);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return select(fd + 1, &s, nullptr, nullptr, &tv) == 1 && read(fd, p, n) == (ssize_t)n;
}

// The sender: one DATA message per transport, each after the parent's go.
int sender(int in, int out)
{
    Ports ports;
    if (!readFull(in, &ports, sizeof(ports))) {
        return 2;
    }
    char go = 0;
    auto next = [&] {
        char c = 's';
        (void)!write(out, &c, 1);
        return readFull(in, &go, 1);
    };
    std::vector<rtpsmsg::Bytes> msgs;
    for (size_t n : {12, 13, 14, 15}) {
        msgs.push_back(rtpsmsg::Msg().data(0x05, n).b);
    }
    int u = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = nettest::loopback(ports.udp);
    sendto(u, msgs[0].data(), msgs[0].size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    if (!next()) {
        return 3;
    }
    in_addr lo;
    lo.s_addr = htonl(INADDR_LOOPBACK);
    setsockopt(u, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof(lo));
    sockaddr_in group = to;
    group.sin_port = htons(ports.multicast);
    group.sin_addr.s_addr = inet_addr("239.255.0.2");
    sendto(u, msgs[1].data(), msgs[1].size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof(group));
    close(u);
    if (!next()) {
        return 4;
    }
    int t = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in tt = nettest::loopback(ports.tcp);
    if (connect(t, reinterpret_cast<sockaddr*>(&tt), sizeof(tt)) != 0) {
        return 5;
    }
    QN_UINT32 len = (QN_UINT32)msgs[2].size();
    std::vector<char> framed(reinterpret_cast<char*>(&len), reinterpret_cast<char*>(&len) + 4);
    framed.insert(framed.end(), msgs[2].begin(), msgs[2].end());
    send(t, framed.data(), framed.size(), MSG_NOSIGNAL);
    if (!next()) {
        return 6;
    }
    close(t);
    GUID_t src{};
    src.m_prefix.m_processId = htonl((QN_UINT32)getpid());
    src.m_entityId.entityKind = 0x02;
    QNNetInit();
    QNShmemSendLocator* l = QNShmemAddSend(src, ports.participant, 65536, nullptr);
    if (l == nullptr || !waitUntil([&] { return l->m_buffer->m_isReceiverAlive == 1; }, std::chrono::seconds(20))) {
        return 7;
    }
    QNNetBuf b = {reinterpret_cast<char*>(msgs[3].data()), (QN_UINT32)msgs[3].size()};
    if (QNShmemWrite(l, &b, 1) != 0 || !next()) {
        return 8;
    }
    QNShmemRemoveSend(l);
    QNShmemFinalize();
    return 0;
}

TEST(DomainParticipantRecvThreadsEndToEnd, EveryTransportReachesTheDispatchOnce)
{
    nettest::netUp();
    const int fds = nettest::openFdCount();
    const int tasks = nettest::taskCount();
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(toChild[1]);
        close(toParent[0]);
        _exit(sender(toChild[0], toParent[1]));
    }
    close(toChild[0]);
    close(toParent[1]);
    rec().reset();
    recvfakes::FakeReader reader;
    memset(static_cast<void*>(static_cast<DataReaderImpl*>(&reader)), 0, sizeof(DataReaderImpl));
    reader.m_guid = {rtpsmsg::kLocal, {{0, 0, 0x10}, 0x07}};
    rec().readers = {&reader};
    {
        DomainParticipantImpl* dp = new DomainParticipantImpl();
        dp->m_prefix = rtpsmsg::kLocal;
        dp->m_prefix.m_processId = htonl((QN_UINT32)getpid());  // names its wake-up semaphore
        dp->m_qos.receiver_thread_config.kind = DDS_THREAD_ALL_PORTS;
        dp->m_qos.receiver_thread_config.use_select = true;
        auto& a = dp->m_qos.thread_core_affinity;
        a.receive_thread_default_affinity_mask = a.user_data_receive_thread_affinity_mask =
            a.builtin_data_receive_thread_affinity_mask = 0xFFFFFFFFu;
        QNThreadMutexInit(&dp->m_dpRscLock);
        QNMemPool* pool = new QNMemPool(true, 0);
        dp->m_memPool = pool;
        QNSpdp spdp{};
        NetLocatorInfo set{};
        spdp.m_netLocInfo = &set;
        dp->m_spdp = &spdp;
        rec().dp = dp;
        DPLocatorInfo li;
        DPLocatorInfoInitial(&li);
        Locator_t entries[] = {loc(LOCATOR_KIND_UDPv4, "239.255.0.2", 0), loc(LOCATOR_KIND_UDPv4, "127.0.0.1", 0),
                               loc(LOCATOR_KIND_TCPv4, "127.0.0.1", 0), loc(LOCATOR_KIND_SHMEM, "0.0.0.0", 65536)};
        LocatorListInsertLocotor(&li.m_userMulticastAddrs, &entries[0]);
        for (int i = 1; i < 4; ++i) {
            LocatorListInsertLocotor(&li.m_userUnicastAddrs, &entries[i]);
        }
        GUID_t g{};
        g.m_prefix = dp->m_prefix;
        g.m_entityId = ENTITYID_PARTICIPANT;
        ASSERT_EQ(NetLocatorInfoInitial(&set, 18, &g, nullptr, &li), 0);
        ASSERT_EQ(DomainParticipantInitialRecvThread(dp, nullptr), 0);
        ASSERT_NE(dp->m_shmemRecvThread, nullptr);
        ASSERT_EQ(DomainParticipantStartRecvThreads(dp), 0);
        Ports ports = {(uint16_t)LocatorListAt(&li.m_userUnicastAddrs, 0)->port,
                       (uint16_t)LocatorListAt(&li.m_userMulticastAddrs, 0)->port,
                       (uint16_t)LocatorListAt(&li.m_userUnicastAddrs, 1)->port, g};
        ASSERT_EQ(write(toChild[1], &ports, sizeof(ports)), (ssize_t)sizeof(ports));
        // A failed step still cleans up below: the receive threads use this
        // frame's records, and the child must not outlive the test.
        for (size_t n = 1; n <= 4; ++n) {
            char s = 0;
            bool ok = readFull(toParent[0], &s, 1);
            EXPECT_TRUE(ok) << "transport " << n << ": no word from the sender";
            // The emulated build starts its tests many at a time, so the
            // first datagram may wait out the translation of the receive path.
            ok = ok && waitUntil([&] { return rec().count("reader data") >= n; }, std::chrono::seconds(20));
            EXPECT_TRUE(ok) << "transport " << n << ": " << rec().count("reader data") << " delivered";
            if (!ok) {
                kill(pid, SIGKILL);
                break;
            }
            EXPECT_EQ(rec().count("reader data"), n) << "transport " << n;
            EXPECT_EQ(rec().calls.back().payloadLength, (QN_INT64)(11 + n)) << n;
            char go = 'g';
            EXPECT_EQ(write(toChild[1], &go, 1), 1);
        }
        int status = 0;
        EXPECT_NE(childtest::reapWithin(pid, &status), -1);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(rec().count("reader data"), 4u);

        DomainParticipantCleanupRecvThreads(dp);
        EXPECT_EQ(g_QNSharedMemory != nullptr ? g_QNSharedMemory->m_recvLocNum.load() : 0u, 0u);
        QNShmemFinalize();
        NetLocatorInfoCleanup(&set);
        DPLocatorInfoClear(&li);
        QNThreadMutexDestroy(&dp->m_dpRscLock);
        rec().dp = nullptr;
        delete pool;
        delete dp;
    }
    close(toChild[1]);
    close(toParent[0]);
    EXPECT_EQ(nettest::openFdCount(), fds);
    EXPECT_TRUE(waitUntil([&] { return nettest::taskCount() == tasks; }, std::chrono::seconds(20)));
}

}  // namespace
