// UDP and TCP receive threads fed by a second process over loopback.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "DomainParticipantImpl.h"
#include "NetTestSupport.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNMemPoolImpl.h"
#include "QNNetRecvThread.h"
#include "TestSupport.h"
#include "UdpFaultHook.h"

namespace {

using namespace nettest;
using omktest::waitUntil;

struct Msg {
    std::string bytes;
    QN_UINT32 size;
    uint16_t srcPort;
    const char* ptr;
    QNNetLocator* loc;
    QN_INT64 atNs;  // CLOCK_MONOTONIC when delivered
};

QN_INT64 monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (QN_INT64)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Records every callback; optionally sets the next placement offset.
struct Recorder {
    std::mutex m;
    std::vector<Msg> msgs;
    std::atomic<long> tid{0};
    QN_UINT32 nextOffset = 0;
    bool placement = false;
    DomainParticipantNetRecvThread* rec = nullptr;
    // Set before the thread starts: its mode as each datagram is delivered.
    QNNetUDPRecvThread* modeOf = nullptr;
    std::atomic<bool> readWhilePolling{false};
    std::atomic<QN_UINT32> retriesWhilePolling{0};

    static QN_INT32 callback(QNNetLocator* loc, QN_UINT32, bool, QNNetBuf* bufs, QN_UINT32 count, QN_UINT32 size,
                             QNNetSocksAddr* src, void* param)
    {
        (void)param;
        Recorder* r = s_current;
        r->tid = syscall(SYS_gettid);
        Msg msg;
        QN_UINT32 left = size;
        for (QN_UINT32 i = 0; i < count && left > 0; ++i) {
            QN_UINT32 n = bufs[i].length < left ? bufs[i].length : left;
            msg.bytes.append(bufs[i].content, n);
            left -= n;
        }
        msg.size = size;
        msg.srcPort = ntohs((uint16_t)src->port);
        msg.ptr = bufs[count - 1].content;
        msg.loc = loc;
        msg.atNs = monotonicNs();
        if (r->placement && r->rec != nullptr) {
            r->rec->m_receiver.m_recvBufState.m_nextOffset = r->nextOffset;
        }
        if (r->modeOf != nullptr && r->modeOf->m_pollingMode.load()) {
            r->retriesWhilePolling = r->modeOf->m_maxNoDataRetry;
            r->readWhilePolling = true;
        }
        std::lock_guard<std::mutex> l(r->m);
        r->msgs.push_back(msg);
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(m);
        return msgs.size();
    }
    bool waitCount(size_t n, int ms = 10000)
    {
        return waitUntil([&] { return count() >= n; }, std::chrono::milliseconds(ms));
    }
    static Recorder* s_current;
};
Recorder* Recorder::s_current = nullptr;

struct QNNetRecvThreads : ::testing::Test {
    Recorder rec;
    DomainParticipantNetRecvThread record{};
    void SetUp() override
    {
        netUp();
        Recorder::s_current = &rec;
        rec.rec = &record;
    }
    void TearDown() override { Recorder::s_current = nullptr; }
};

// Forks a sender that runs fn(port) and exits; reaped by the caller.
template <class Fn>
pid_t spawn(Fn fn)
{
    pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    return pid;
}

void reap(pid_t pid)
{
    int status = 0;
    EXPECT_NE(childtest::reapWithin(pid, &status), -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void sendDatagrams(uint16_t port, int count, size_t size, bool numbered)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = loopback(port);
    std::string body(size, 'u');
    for (int i = 0; i < count; ++i) {
        if (numbered) {
            memcpy(&body[0], &i, sizeof(i));
        }
        sendto(fd, body.data(), body.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        if (i % 64 == 63) {
            usleep(200);  // keep within the receive buffer
        }
    }
    close(fd);
}

void stopAndDelete(QNNetRecvThread* t)
{
    t->stopRecvThread();
    t->join(0);
    delete t;
}

// A bound locator whose socket holds a whole test burst even while a loaded
// machine keeps the receive thread off the CPU; as root the cap is lifted.
QNNetLocator* roomyUdp()
{
    QNNetLocator* loc = boundUdp();
    if (loc != nullptr) {
        int big = 4 * 1024 * 1024;
        if (setsockopt(loc->socket, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof(big)) != 0) {
            setsockopt(loc->socket, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
        }
    }
    return loc;
}

TEST_F(QNNetRecvThreads, ChangeListQueuesAddsOnceAndRefusesWhatItCannotServe)
{
    QNNetLocator* a = boundUdp();
    QNNetLocator* b = boundUdp();
    auto* multi = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, nullptr, &record);
    EXPECT_EQ(multi->stopRecvThread(), -1);
    EXPECT_EQ(multi->addLocator(nullptr), -2);
    EXPECT_EQ(multi->removeLocator(nullptr), -2);
    EXPECT_EQ(multi->addLocator(a), 0);
    EXPECT_EQ(multi->addLocator(a), 0);
    EXPECT_EQ(multi->m_deltaLocs.size(), 1u);
    EXPECT_EQ(multi->removeLocator(b), -4);
    ASSERT_TRUE(multi->start(false, 0xFFFFFFFFu));
    ASSERT_TRUE(waitUntil([&] { return multi->containedLocator(a); }));
    EXPECT_EQ(multi->m_locs.size(), 1u);
    EXPECT_EQ(multi->addLocator(a), 0);
    EXPECT_FALSE(multi->setRecvBuf(100));
    EXPECT_EQ(multi->removeLocator(a), 0);
    EXPECT_TRUE(QNNetLocatorIsDel(a));
    ASSERT_TRUE(waitUntil([&] { return !multi->containedLocator(a); }));
    stopAndDelete(multi);

    auto* single = new QNNetUDPRecvThread(QNNET_RECVTHREAD_SINGLE_LOC, true, Recorder::callback, nullptr, &record);
    EXPECT_EQ(single->addLocator(b), 0);
    EXPECT_EQ(single->addLocator(a), -4);
    EXPECT_TRUE(single->setRecvBuf(100));
    EXPECT_EQ(single->getRecvBufLength(), 100u);
    delete single;
    QNNetDeleteLocator(a);
    QNNetDeleteLocator(b);
}

TEST_F(QNNetRecvThreads, UdpDatagramsFromAnotherProcessArriveWithSizeAndSource)
{
    for (bool useSelect : {false, true}) {
        rec.msgs.clear();
        QNNetLocator* rx = roomyUdp();
        ASSERT_NE(rx, nullptr);
        rx->userKey = QNNET_USERKEY_AUTO_DELETE;  // the thread deletes it when it drops it
        uint16_t port = ntohs((uint16_t)rx->addr.port);
        auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, useSelect, Recorder::callback, nullptr, &record);
        ASSERT_EQ(t->addLocator(rx), 0);
        ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
        pid_t pid = spawn([&] { sendDatagrams(port, 50, 700, true); });
        reap(pid);
        ASSERT_TRUE(rec.waitCount(50)) << useSelect;
        for (int i = 0; i < 50; ++i) {
            int n = -1;
            memcpy(&n, rec.msgs[i].bytes.data(), 4);
            EXPECT_EQ(n, i);
            EXPECT_EQ(rec.msgs[i].size, 700u);
            EXPECT_EQ(rec.msgs[i].srcPort, rec.msgs[0].srcPort);
            EXPECT_NE(rec.msgs[i].srcPort, 0);
        }
        EXPECT_EQ(rx->m_memPool, g_QNNetMemPool);
        EXPECT_EQ(t->removeLocator(rx), 0);
        ASSERT_TRUE(waitUntil([&] { return !t->containedLocator(rx); }));
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(t->stopRecvThread(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kPromptLimit);
        t->join(0);
        delete t;
    }
}

TEST_F(QNNetRecvThreads, TwoBuffersPlaceEachTailWhereTheCallbackSays)
{
    QNNetLocator* rx = boundUdp();
    uint16_t port = ntohs((uint16_t)rx->addr.port);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, nullptr, &record);
    t->setRecvBuf(4096);
    t->setRecvBufCount(2, 64);
    rec.placement = true;
    rec.nextOffset = 1000;
    ASSERT_EQ(t->addLocator(rx), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    sendDatagrams(port, 1, 300, false);
    ASSERT_TRUE(rec.waitCount(1));
    const QNNetBufState& st = record.m_receiver.m_recvBufState;
    EXPECT_EQ(st.m_bufferCount, 2);
    EXPECT_EQ(st.m_offset, 0u);
    const char* large = st.m_header;
    EXPECT_EQ(rec.msgs[0].ptr, large);
    EXPECT_EQ(rec.msgs[0].bytes, std::string(300, 'u'));
    // The next tail goes 1000 bytes in; an offset past the end restarts at 0.
    rec.nextOffset = 5000;
    sendDatagrams(port, 1, 300, false);
    ASSERT_TRUE(rec.waitCount(2));
    EXPECT_EQ(rec.msgs[1].ptr, large + 1000);
    EXPECT_EQ(record.m_receiver.m_recvBufState.m_offset, 1000u);
    sendDatagrams(port, 1, 300, false);
    ASSERT_TRUE(rec.waitCount(3));
    EXPECT_EQ(rec.msgs[2].ptr, large);
    stopAndDelete(t);
    QNNetDeleteLocator(rx);
}

// Lone datagrams make the waiting thread stop reading on after each one; a
// burst that follows still arrives whole and in order, and so does a lone
// datagram after it.
TEST_F(QNNetRecvThreads, BurstAfterLoneDatagramsArrivesWholeAndInOrder)
{
    for (bool useSelect : {false, true}) {
        rec.msgs.clear();
        QNNetLocator* rx = roomyUdp();
        ASSERT_NE(rx, nullptr);
        uint16_t port = ntohs((uint16_t)rx->addr.port);
        auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, useSelect, Recorder::callback, nullptr, &record);
        ASSERT_EQ(t->addLocator(rx), 0);
        ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
        size_t want = 0;
        for (int i = 0; i < 12; ++i) {
            sendDatagrams(port, 1, 100, false);
            ASSERT_TRUE(rec.waitCount(++want)) << useSelect;
        }
        sendDatagrams(port, 200, 300, true);
        want += 200;
        ASSERT_TRUE(rec.waitCount(want)) << useSelect;
        for (int i = 0; i < 200; ++i) {
            int n = -1;
            memcpy(&n, rec.msgs[12 + i].bytes.data(), 4);
            EXPECT_EQ(n, i);
        }
        sendDatagrams(port, 1, 100, false);
        ASSERT_TRUE(rec.waitCount(want + 1, 1000)) << useSelect;
        EXPECT_EQ(rec.count(), want + 1);
        stopAndDelete(t);
        QNNetDeleteLocator(rx);
    }
}

TEST_F(QNNetRecvThreads, HeavyTrafficSwitchesToPollingAndBack)
{
    QNDDSSystemConfig saved = g_qnddsSysConfig;
    g_qnddsSysConfig.m_udpAutoSwitchRecvMode = true;
    g_qnddsSysConfig.m_udpRecvCountLimit = 20;
    g_qnddsSysConfig.m_udpLoopCountLimit = 20000;
    QNNetLocator* rx = boundUdp();
    uint16_t port = ntohs((uint16_t)rx->addr.port);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, true, Recorder::callback, nullptr, &record);
    rec.modeOf = t;
    ASSERT_EQ(t->addLocator(rx), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    EXPECT_FALSE(t->m_pollingMode);
    sendDatagrams(port, 40, 100, false);
    ASSERT_TRUE(rec.waitCount(40));
    // Idle polling ends within some 20000 empty reads, which a loaded machine
    // can let pass unseen: a datagram read while polling shows the switch.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!rec.readWhilePolling) sendDatagrams(port, 1, 100, false);
            return rec.readWhilePolling.load();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1)));
    EXPECT_EQ(rec.retriesWhilePolling.load(), 1u);
    // Idle polling cycles with (almost) no receives go back to waiting.
    ASSERT_TRUE(waitUntil([&] { return !t->m_pollingMode.load(); }, std::chrono::seconds(20)));
    t->stopRecvThread();
    t->join(0);
    EXPECT_EQ(t->m_maxNoDataRetry, 1u);  // one empty read ends a waiting turn too
    delete t;
    QNNetDeleteLocator(rx);
    g_qnddsSysConfig = saved;
}

TEST_F(QNNetRecvThreads, PortSwitchFlagEndsTheTurnAndIsCleared)
{
    QNNetLocator* rx = boundUdp();
    uint16_t port = ntohs((uint16_t)rx->addr.port);
    bool flag = false;
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, &flag, &record);
    EXPECT_EQ(t->m_portSwitchFlag, &flag);
    ASSERT_EQ(t->addLocator(rx), 0);
    __atomic_store_n(&flag, true, __ATOMIC_RELEASE);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    sendDatagrams(port, 1, 10, false);
    ASSERT_TRUE(waitUntil([&] { return !__atomic_load_n(&flag, __ATOMIC_ACQUIRE); }));
    // The turn it ended was the datagram's; the next turn reads it.
    ASSERT_TRUE(rec.waitCount(1));
    stopAndDelete(t);
    QNNetDeleteLocator(rx);
}

// The sanitizer runtime's allocation hooks (absent without it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

// Hooks counting heap allocations made on one thread, and a callback that
// itself allocates nothing.
std::atomic<long> g_watchTid{0};
std::atomic<int> g_allocs{0};
std::atomic<int> g_delivered{0};
std::atomic<const char*> g_lowest{nullptr};
std::atomic<const char*> g_highest{nullptr};
void onMalloc(const volatile void*, size_t)
{
    if (g_watchTid.load(std::memory_order_relaxed) != 0 && syscall(SYS_gettid) == g_watchTid.load()) {
        g_allocs.fetch_add(1);
    }
}
void onFree(const volatile void*) {}
size_t poolBlocksInUse()
{
    size_t n = 0;
    for (auto& node : g_QNNetMemPool->m_memList) {
        n += node.usingSize;
    }
    return n;
}
QN_INT32 countingCallback(QNNetLocator*, QN_UINT32, bool, QNNetBuf* bufs, QN_UINT32, QN_UINT32 size, QNNetSocksAddr*,
                          void*)
{
    static thread_local bool first = true;
    if (first) {
        first = false;
        g_watchTid = syscall(SYS_gettid);
    }
    const char* lo = bufs[0].content;
    const char* hi = lo + size;
    if (g_lowest.load() == nullptr || lo < g_lowest.load()) {
        g_lowest = lo;
    }
    if (hi > g_highest.load()) {
        g_highest = hi;
    }
    g_delivered.fetch_add(1);
    return 0;
}

TEST_F(QNNetRecvThreads, SteadyTrafficAllocatesNothingOnTheReceiveThread)
{
    if (__sanitizer_install_malloc_and_free_hooks == nullptr) {
        GTEST_SKIP() << "needs the sanitizer runtime";
    }
    QNNetLocator* rx = roomyUdp();
    uint16_t port = ntohs((uint16_t)rx->addr.port);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, countingCallback, nullptr, &record);
    t->setRecvBuf(2048);
    ASSERT_EQ(t->addLocator(rx), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    sendDatagrams(port, 100, 64, false);
    ASSERT_TRUE(waitUntil([] { return g_delivered.load() >= 100; }));
    const long tid = g_watchTid.load();
    g_watchTid = 0;
    const size_t poolBefore = poolBlocksInUse();
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    g_watchTid = tid;
    pid_t pid = spawn([&] { sendDatagrams(port, 10000, 64, false); });
    reap(pid);
    bool all = waitUntil([] { return g_delivered.load() >= 10100; }, std::chrono::seconds(15));
    g_watchTid = 0;
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
    EXPECT_TRUE(all) << g_delivered.load();
    EXPECT_EQ(g_allocs.load(), 0);
    EXPECT_EQ(poolBlocksInUse(), poolBefore);
    // Every message lay inside the thread's one receive buffer.
    EXPECT_LE(g_highest.load() - g_lowest.load(), 2048);
    stopAndDelete(t);
    QNNetDeleteLocator(rx);
}

TEST_F(QNNetRecvThreads, FaultHookDropsTheSameDatagramsForTheSameSeed)
{
    auto run = [&](double drop) {
        rec.msgs.clear();
        std::vector<int> got;
        omktest::UdpFaults faults(drop, 0.0, 0.0, 7);
        QNNetLocator* rx = roomyUdp();
        uint16_t port = ntohs((uint16_t)rx->addr.port);
        auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, nullptr, &record);
        t->addLocator(rx);
        t->start(false, 0xFFFFFFFFu);
        sendDatagrams(port, 10000, 32, true);
        // The last one is followed by nothing: wait until the stream is quiet.
        size_t last = 0;
        waitUntil(
            [&] {
                size_t now = rec.count();
                bool quiet = now == last && now > 0;
                last = now;
                usleep(50000);
                return quiet;
            },
            std::chrono::seconds(15));
        stopAndDelete(t);
        QNNetDeleteLocator(rx);
        for (auto& m : rec.msgs) {
            int n;
            memcpy(&n, m.bytes.data(), 4);
            got.push_back(n);
        }
        return got;
    };
    std::vector<int> first = run(0.1);
    std::vector<int> second = run(0.1);
    EXPECT_GT(first.size(), 8800u);
    EXPECT_LT(first.size(), 9200u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(run(0.0).size(), 10000u);
}

TEST_F(QNNetRecvThreads, FaultHookDuplicatesAndSwapsWithOneBuffer)
{
    omktest::UdpFaults faults(0.0, 0.2, 0.2, 3);
    QNNetLocator* rx = roomyUdp();
    uint16_t port = ntohs((uint16_t)rx->addr.port);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, nullptr, &record);
    t->addLocator(rx);
    t->start(false, 0xFFFFFFFFu);
    sendDatagrams(port, 200, 16, true);
    ASSERT_TRUE(rec.waitCount(200));
    usleep(100000);
    stopAndDelete(t);
    QNNetDeleteLocator(rx);
    std::vector<int> seen;
    for (auto& m : rec.msgs) {
        int n;
        memcpy(&n, m.bytes.data(), 4);
        seen.push_back(n);
    }
    std::vector<int> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GT(seen.size(), 200u);                                            // duplicates
    EXPECT_NE(seen, sorted);                                                 // reordering
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 200);  // nothing lost
}

// ---- TCP ----

std::string framed(const std::string& body)
{
    QN_UINT32 len = (QN_UINT32)body.size();
    return std::string(reinterpret_cast<const char*>(&len), 4) + body;
}

struct TcpServer {
    int lfd = -1;
    uint16_t port = 0;
    TcpServer()
    {
        lfd = plainListener();
        port = boundPort(lfd);
    }
    ~TcpServer() { close(lfd); }
    // Our side of a connection made by a child process.
    QNNetLocator* acceptOne()
    {
        QNNetLocator listen{};
        listen.socket = lfd;
        QNNetLocator* loc = nullptr;
        if (QNNetAccept(&listen, &loc, 0, QNNET_IPv4_TCP_DATATRANS_LOCATOR) != 0) {
            return nullptr;
        }
        loc->ownListenLoc = nullptr;
        return loc;
    }
};

// In a child: a connection to the port without send delay, or exit 3.
int connectedSocket(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in to = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        _exit(3);
    }
    return fd;
}

// A child that connects and writes the given pieces with pauses between.
pid_t tcpChild(uint16_t port, std::vector<std::string> pieces, int pauseMs = 30, int holdMs = 0)
{
    return spawn([=] {
        const int fd = connectedSocket(port);
        for (auto& p : pieces) {
            size_t off = 0;
            while (off < p.size()) {
                ssize_t n = send(fd, p.data() + off, p.size() - off, MSG_NOSIGNAL);
                if (n <= 0) {
                    _exit(4);
                }
                off += (size_t)n;
            }
            usleep((useconds_t)pauseMs * 1000);
        }
        usleep((useconds_t)holdMs * 1000);
        close(fd);
    });
}

struct ExitProbe {
    std::atomic<int> calls{0};
    static void cb(QNNetRecvThread*, void* p) { static_cast<ExitProbe*>(p)->calls++; }
};

TEST_F(QNNetRecvThreads, TcpStreamIsCutIntoWholeMessagesInOrder)
{
    QNDDSSystemConfig saved = g_qnddsSysConfig;
    g_qnddsSysConfig.m_tcpMaxPacketLength = 1000;
    LogCapture log;
    TcpServer srv;
    std::string a = framed("first message"), b = framed("second"), big = framed(std::string(3000, 'B'));
    std::string split = framed(std::string(2500, 's').substr(0, 900));
    std::string c = framed(std::string(900, 'c'));
    std::vector<std::string> pieces = {
        a + b,                   // two messages in one write
        c.substr(0, 2),          // a prefix split over two writes
        c.substr(2, 300),        // then a message split over several
        c.substr(302, 400),
        c.substr(702),
        big.substr(0, 1500),     // an oversize message, discarded
        big.substr(1500) + framed("after"),
    };
    pid_t pid = tcpChild(srv.port, pieces);
    QNNetLocator* conn = srv.acceptOne();
    ASSERT_NE(conn, nullptr);
    auto* t = new QNNetTCPRecvThread(QNNET_RECVTHREAD_SINGLE_LOC, false, Recorder::callback, &record, true);
    EXPECT_EQ(t->getRecvBufLength(), 1004u);
    ExitProbe exitProbe;
    t->setThreadExitCallback(ExitProbe::cb, &exitProbe);
    ASSERT_EQ(t->addLocator(conn), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    reap(pid);
    ASSERT_TRUE(rec.waitCount(4));
    ASSERT_EQ(rec.count(), 4u);
    EXPECT_EQ(rec.msgs[0].bytes, "first message");
    EXPECT_EQ(rec.msgs[1].bytes, "second");
    EXPECT_EQ(rec.msgs[1].size, 6u);
    EXPECT_EQ(rec.msgs[2].bytes, std::string(900, 'c'));
    EXPECT_EQ(rec.msgs[3].bytes, "after");
    EXPECT_EQ(log.count(QNLOG_WARNING, "not enough buffer space (1004) for new packet with length (3000)"), 1);
    // The peer closed: the connection is dropped and deleted, and the
    // single-locator thread ends through its exit callback.
    ASSERT_TRUE(waitUntil([&] { return exitProbe.calls.load() == 1; }));
    EXPECT_TRUE(t->m_recvStop.load());
    EXPECT_TRUE(t->m_locs.empty());
    t->join(0);
    delete t;
    g_qnddsSysConfig = saved;
}

TEST_F(QNNetRecvThreads, StalledPeerNeitherSpinsNorDelaysStopAndIsDropped)
{
    TcpServer srv;
    std::string msg = framed(std::string(500, 'x'));
    auto* t = new QNNetTCPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, &record, true);
    int before = openFdCount();
    // The peer sends a tenth of a frame and holds its end until this side
    // closes it (at most a stall limit).
    pid_t pid = spawn([&] {
        const int fd = connectedSocket(srv.port);
        if (send(fd, msg.data(), 100, MSG_NOSIGNAL) != 100) _exit(4);
        char b;
        pollfd p{fd, POLLIN, 0};
        const bool closed = poll(&p, 1, int(omktest::kStallLimit.count())) == 1 && recv(fd, &b, 1, 0) <= 0;
        close(fd);
        _exit(closed ? 0 : 5);
    });
    QNNetLocator* conn = srv.acceptOne();
    ASSERT_NE(conn, nullptr);
    ASSERT_EQ(t->addLocator(conn), 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    // A thread that spun would take the second; one that waits, next to
    // nothing (a busy machine gives a spinning one less, never a waiting one
    // more).
    timespec c0, c1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    usleep(1000000);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    double cpu = (double)(c1.tv_sec - c0.tv_sec) + (double)(c1.tv_nsec - c0.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 0.3);
    // Dropped (and deleted) once no byte came for two seconds, never sooner,
    // while the peer still held its end (it exits 0 on seeing the close).
    std::chrono::steady_clock::time_point dropped{};
    ASSERT_TRUE(waitUntil([&] {
        if (t->containedLocator(conn)) return false;
        dropped = std::chrono::steady_clock::now();
        return true;
    }));
    EXPECT_GE(dropped - started, std::chrono::milliseconds(2000));
    EXPECT_EQ(rec.count(), 0u);
    EXPECT_EQ(openFdCount(), before);
    reap(pid);
    stopAndDelete(t);

    // A stop while a message is in progress is not held up.
    pid = tcpChild(srv.port, {msg.substr(0, 100)}, 0, 3000);
    conn = srv.acceptOne();
    ASSERT_NE(conn, nullptr);
    t = new QNNetTCPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, true, Recorder::callback, &record, false);
    ASSERT_EQ(t->addLocator(conn), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    usleep(200000);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(t->stopRecvThread(), 0);
    // At once, not when the peer sends the rest or closes (3 s on).
    EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kPromptLimit);
    t->join(0);
    t->clearLocators();
    delete t;
    reap(pid);
}

// One thread serving two connections: a peer trickling a frame (a byte per
// 100 ms, for 10 s) holds none of the other's 1,000 messages back by more
// than 100 ms, and is dropped at its frame's deadline (2 s from its first
// byte), however it trickles: long before its last byte.
TEST_F(QNNetRecvThreads, TricklingPeerDelaysNoOtherConnection)
{
    QNDDSSystemConfig saved = g_qnddsSysConfig;
    g_qnddsSysConfig.m_tcpMaxPacketLength = 1000;
    TcpServer srv;
    auto* t = new QNNetTCPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, Recorder::callback, &record, true);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    const std::string slowFrame = framed(std::string(100, 's'));
    // Sends go on after it is dropped, and then fail; it ends with the number
    // of bytes it could send (100: never dropped).
    const pid_t slow = spawn([&] {
        const int fd = connectedSocket(srv.port);
        size_t i = 0;
        for (; i < 100; ++i) {
            if (send(fd, slowFrame.data() + i, 1, MSG_NOSIGNAL) != 1) break;
            usleep(100000);
        }
        close(fd);
        _exit(int(i));
    });
    QNNetLocator* slowConn = srv.acceptOne();
    ASSERT_NE(slowConn, nullptr);
    ASSERT_EQ(t->addLocator(slowConn), 0);
    const QN_INT64 slowStart = monotonicNs();
    // Each message carries the sender's monotonic time (one clock for both processes).
    const pid_t fast = spawn([&] {
        const int fd = connectedSocket(srv.port);
        for (int i = 0; i < 1000; ++i) {
            const QN_INT64 now = monotonicNs();
            const std::string m = framed(std::string(reinterpret_cast<const char*>(&now), sizeof(now)));
            if (send(fd, m.data(), m.size(), MSG_NOSIGNAL) != (ssize_t)m.size()) _exit(4);
            usleep(1000);
        }
        close(fd);
    });
    QNNetLocator* fastConn = srv.acceptOne();
    ASSERT_NE(fastConn, nullptr);
    ASSERT_EQ(t->addLocator(fastConn), 0);
    // When the trickler is dropped, noted while the other's messages come
    // (on a starved machine they may still come long after).
    QN_INT64 slowDropped = 0;
    for (omktest::StallWatch watch; rec.count() < 1000 && watch.moving((long long)rec.count());) {
        if (slowDropped == 0 && !t->containedLocator(slowConn)) slowDropped = monotonicNs();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(rec.count(), 1000u);
    reap(fast);
    QN_INT64 worst = 0;
    {
        std::lock_guard<std::mutex> l(rec.m);
        for (const Msg& m : rec.msgs) {
            ASSERT_EQ(8u, m.size);
            QN_INT64 sent = 0;
            memcpy(&sent, m.bytes.data(), sizeof(sent));
            worst = std::max(worst, m.atNs - sent);
        }
    }
    // A thread that waited for the trickled frame would hold them for its two
    // seconds; one that does not, only as long as a busy machine delays any.
    EXPECT_LT(worst, std::chrono::nanoseconds(omktest::kPromptLimit).count()) << worst / 1000000 << " ms";
    // The trickled frame had two seconds from its start, not from its last
    // byte (10 s on): dropped while it still trickles, however starved.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (slowDropped == 0 && !t->containedLocator(slowConn)) slowDropped = monotonicNs();
            return slowDropped != 0;
        },
        omktest::kStallLimit));
    // At its deadline, two seconds from its first byte (sent before it was
    // added), and at once then.
    EXPECT_LT(slowDropped - slowStart, std::chrono::nanoseconds(std::chrono::milliseconds(2000) + omktest::kPromptLimit).count());
    EXPECT_EQ(1000u, rec.count());
    int status = 0;
    ASSERT_EQ(slow, childtest::reapWithin(slow, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LT(WEXITSTATUS(status), 100) << "the trickler sent its whole frame: it was not dropped while it trickled";
    stopAndDelete(t);
    g_qnddsSysConfig = saved;
}

TEST(QNNetTcpReassembly, MessagesNeverReachPastTheBuffer)
{
    // A capacity of 16 (buffer 32): after 7 messages of 3 bytes and a split
    // prefix, the next message's missing bytes would pass the end.
    std::vector<char> buf(32);
    QNNetTcpReassembly r;
    r.attach(buf.data(), 16);
    std::string stream;
    for (int i = 0; i < 7; ++i) {
        stream += framed(std::string(3, (char)('a' + i)));
    }
    stream += framed(std::string(16, 'z'));
    stream += framed(std::string(40, 'o'));  // oversize: skipped
    stream += framed("end");
    std::vector<std::string> got;
    std::vector<QN_UINT32> skipped;
    size_t pos = 0;
    size_t chunks[] = {16, 16, 3, 1, 5};
    size_t k = 0;
    while (pos < stream.size()) {
        QN_UINT32 room = 0;
        char* at = r.nextRead(&room);
        ASSERT_GE(at, buf.data());
        ASSERT_LE(at + room, buf.data() + buf.size());
        size_t n = std::min<size_t>({room, chunks[k++ % 5], stream.size() - pos});
        memcpy(at, stream.data() + pos, n);
        pos += n;
        r.feed(
            (QN_UINT32)n,
            [&](char* m, QN_UINT32 len) {
                EXPECT_GE(m, buf.data());
                EXPECT_LE(m + len, buf.data() + buf.size());
                got.emplace_back(m, len);
            },
            [&](QN_UINT32 len) { skipped.push_back(len); });
    }
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[6], "ggg");
    EXPECT_EQ(got[7], std::string(16, 'z'));
    EXPECT_EQ(got[8], "end");
    EXPECT_EQ(skipped, std::vector<QN_UINT32>{40});
    EXPECT_FALSE(r.inProgress());
}

}  // namespace
