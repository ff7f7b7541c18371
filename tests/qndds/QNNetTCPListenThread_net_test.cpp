// The TCP listen thread with connections made by a second process.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "NetTestSupport.h"
#include "QNNetRecvThread.h"
#include "TestSupport.h"

namespace {

using namespace nettest;
using omktest::waitUntil;

std::string framed(const std::string& body)
{
    QN_UINT32 len = (QN_UINT32)body.size();
    return std::string(reinterpret_cast<const char*>(&len), 4) + body;
}

struct Seen {
    QNNetLocator* loc;
    long tid;
    std::string body;
};

// Receive callback, parameter creator and destroyer that record everything.
struct Probe {
    std::mutex m;
    std::vector<Seen> seen;
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    bool giveNull = false;

    static Probe* s_probe;
    static QN_INT32 onMessage(QNNetLocator* loc, QN_UINT32, bool, QNNetBuf* bufs, QN_UINT32, QN_UINT32 size,
                              QNNetSocksAddr*, void* param)
    {
        EXPECT_NE(param, nullptr);
        std::lock_guard<std::mutex> l(s_probe->m);
        s_probe->seen.push_back({loc, syscall(SYS_gettid), std::string(bufs[0].content, size)});
        return 0;
    }
    static void* create(QNNetRecvThread*, void* fact)
    {
        Probe* p = static_cast<Probe*>(fact);
        if (p->giveNull) {
            return nullptr;
        }
        p->created++;
        return new int(7);
    }
    static void destroy(void* param)
    {
        s_probe->destroyed++;
        delete static_cast<int*>(param);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(m);
        return seen.size();
    }
    Seen at(size_t i)
    {
        std::lock_guard<std::mutex> l(m);
        return seen[i];
    }
};
Probe* Probe::s_probe = nullptr;

struct QNNetTCPListenThreads : ::testing::Test {
    Probe probe;
    QNNetLocator* listen = nullptr;
    uint16_t port = 0;
    void SetUp() override
    {
        netUp();
        Probe::s_probe = &probe;
        listen = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
        ASSERT_NE(listen, nullptr);
        QN_INT32 one = 1;
        QNNetSetOption(listen, QNNET_LOPT_REUSEADDR, &one, nullptr, 0);
        ASSERT_EQ(QNNetBind(listen, nullptr, 0), 0);
        port = ntohs((uint16_t)listen->addr.port);
    }
    void TearDown() override
    {
        QNNetDeleteLocator(listen);
        Probe::s_probe = nullptr;
    }
    QNNetTCPListenThread* make(QNNetRecvThreadType type, bool roundRobin, std::vector<QN_UINT32> masks,
                               bool useSelect = false)
    {
        auto* t = new QNNetTCPListenThread(type, useSelect, nullptr, nullptr, Probe::onMessage, Probe::create,
                                           Probe::destroy, &probe, roundRobin, masks.data(), (QN_UINT32)masks.size());
        t->setRecvBuf(4096);
        EXPECT_TRUE(t->start(false, 0xFFFFFFFFu));
        EXPECT_EQ(t->addLocator(listen), 0);
        return t;
    }
};

size_t noCoreCount(QNNetTCPListenThread* t)
{
    QNThreadMutexAcquire(&t->m_recvThreadMapLock);
    const size_t n = t->m_noCoreLocs.size();
    QNThreadMutexRelease(&t->m_recvThreadMapLock);
    return n;
}

// A connection's slot, written by the listen thread under its map lock (the
// connection's own thread never reads it); the connection must be open.
int slotOf(QNNetTCPListenThread* t, const Seen& seen)
{
    QNThreadMutexAcquire(&t->m_recvThreadMapLock);
    const int slot = seen.loc->m_locThNum;
    QNThreadMutexRelease(&t->m_recvThreadMapLock);
    return slot;
}

void stopAndDelete(QNNetTCPListenThread* t)
{
    EXPECT_EQ(t->stopRecvThread(), 0);
    t->join(0);
    delete t;
}

// A child holding connections, driven by one-byte commands on a pipe:
// 'o' open one more and send "hello <n>", 'c' close the oldest open one,
// 's' send "again <n>" on every open one, 'q' quit. It answers each command
// with one byte once done.
struct Peer {
    pid_t pid = -1;
    int cmd = -1;
    int ack = -1;
    explicit Peer(uint16_t port)
    {
        int toChild[2], toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(toChild[1]);
            close(toParent[0]);
            std::vector<int> open;
            size_t oldest = 0;
            int n = 0;
            char c;
            while (read(toChild[0], &c, 1) == 1 && c != 'q') {
                if (c == 'o') {
                    int fd = socket(AF_INET, SOCK_STREAM, 0);
                    sockaddr_in to = loopback(port);
                    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
                    std::string m = framed("hello " + std::to_string(n++));
                    send(fd, m.data(), m.size(), MSG_NOSIGNAL);
                    open.push_back(fd);
                } else if (c == 'c' && oldest < open.size()) {
                    close(open[oldest++]);
                } else if (c == 's') {
                    for (size_t i = oldest; i < open.size(); ++i) {
                        std::string m = framed("again " + std::to_string(i));
                        send(open[i], m.data(), m.size(), MSG_NOSIGNAL);
                    }
                } else if (c == 'e') {
                    // Report how many open connections the listener ended.
                    char ended = 0;
                    for (size_t i = oldest; i < open.size(); ++i) {
                        char b;
                        timeval tv{2, 0};
                        setsockopt(open[i], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
                        if (recv(open[i], &b, 1, 0) == 0) {
                            ++ended;
                        }
                    }
                    write(toParent[1], &ended, 1);
                    continue;
                }
                write(toParent[1], &c, 1);
            }
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        cmd = toChild[1];
        ack = toParent[0];
    }
    char send1(char c)
    {
        write(cmd, &c, 1);
        char r = 0;
        timeval tv{10, 0};
        setsockopt(ack, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        fd_set s;
        FD_ZERO(&s);
        FD_SET(ack, &s);
        if (select(ack + 1, &s, nullptr, nullptr, &tv) == 1) {
            read(ack, &r, 1);
        }
        return r;
    }
    ~Peer()
    {
        if (pid > 0) {
            char q = 'q';
            write(cmd, &q, 1);
            int status;
            childtest::reapWithin(pid, &status);
        }
        close(cmd);
        close(ack);
    }
};

int cpuOfMask(QN_UINT32 mask)
{
    return __builtin_ctz(mask);
}

std::set<int> affinityOf(long tid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::set<int> out;
    if (sched_getaffinity((pid_t)tid, sizeof(set), &set) != 0) {
        return out;
    }
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set)) {
            out.insert(i);
        }
    }
    return out;
}

TEST_F(QNNetTCPListenThreads, ListensWithBacklog128AndRefusesOtherLocators)
{
    auto* t = make(QNNET_RECVTHREAD_MULTI_LOCS, false, {});
    QNNetLocator* udp = boundUdp();
    EXPECT_EQ(t->addLocator(udp), -3);
    EXPECT_EQ(t->addLocator(nullptr), -3);
    int acc = 0;
    socklen_t len = sizeof(acc);
    getsockopt(listen->socket, SOL_SOCKET, SO_ACCEPTCONN, &acc, &len);
    EXPECT_EQ(acc, 1);
    // A listening socket's send queue column is its backlog.
    std::string cmd = "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    char line[512] = {0};
    ASSERT_NE(f, nullptr);
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    {
        char state[32];
        unsigned recvq = 0, sendq = 0;
        ASSERT_EQ(sscanf(line, "%31s %u %u", state, &recvq, &sendq), 3) << line;
        EXPECT_EQ(sendq, 128u) << line;
    }
    pclose(f);
    {
        Peer peer(port);
        peer.send1('o');
        ASSERT_TRUE(waitUntil([&] { return probe.count() == 1; }));
        EXPECT_EQ(probe.at(0).body, "hello 0");
    }
    stopAndDelete(t);
    QNNetDeleteLocator(udp);
}

TEST_F(QNNetTCPListenThreads, EveryConnectionGetsTimeoutsAndKeepAlive)
{
    auto* t = make(QNNET_RECVTHREAD_SINGLE_LOC, false, {});
    Peer peer(port);
    peer.send1('o');
    ASSERT_TRUE(waitUntil([&] { return probe.count() == 1; }));
    int s = probe.at(0).loc->socket;
    auto opt = [&](int level, int name) {
        int v = -1;
        socklen_t l = sizeof(v);
        getsockopt(s, level, name, &v, &l);
        return v;
    };
    EXPECT_EQ(opt(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(opt(IPPROTO_TCP, TCP_KEEPIDLE), 5);
    EXPECT_EQ(opt(IPPROTO_TCP, TCP_KEEPINTVL), 1);
    EXPECT_EQ(opt(IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(opt(IPPROTO_TCP, TCP_USER_TIMEOUT), 1000);
    for (int name : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        timeval tv{};
        socklen_t l = sizeof(tv);
        getsockopt(s, SOL_SOCKET, name, &tv, &l);
        EXPECT_EQ(tv.tv_sec, 2);
        EXPECT_EQ(tv.tv_usec, 0);
    }
    stopAndDelete(t);
}

TEST_F(QNNetTCPListenThreads, SlotsArePinnedAndHandedOnWhenAConnectionEnds)
{
    const QN_UINT32 masks[2] = {1u << 0, 1u << (sysconf(_SC_NPROCESSORS_ONLN) > 1 ? 1 : 0)};
    auto* t = make(QNNET_RECVTHREAD_SINGLE_LOC, false, {masks[0], masks[1]});
    Peer peer(port);
    for (int i = 0; i < 3; ++i) {
        peer.send1('o');
        ASSERT_TRUE(waitUntil([&] { return probe.count() == (size_t)i + 1; }));
    }
    EXPECT_EQ(slotOf(t, probe.at(0)), 0);
    EXPECT_EQ(slotOf(t, probe.at(1)), 1);
    EXPECT_EQ(slotOf(t, probe.at(2)), -1);
    EXPECT_EQ(affinityOf(probe.at(0).tid), std::set<int>{cpuOfMask(masks[0])});
    EXPECT_EQ(noCoreCount(t), 1u);
    QNNetLocator* third = probe.at(2).loc;
    long thirdTid = probe.at(2).tid;
    peer.send1('c');
    // The hand-over takes the waiting locator off the list before it gives
    // it the slot, both under the thread map's lock.
    ASSERT_TRUE(waitUntil([&] {
        QNThreadMutexAcquire(&t->m_recvThreadMapLock);
        const bool handedOn = t->m_noCoreLocs.size() == 0 && third->m_locThNum >= 0;
        QNThreadMutexRelease(&t->m_recvThreadMapLock);
        return handedOn;
    }));
    EXPECT_EQ(third->m_locThNum, 0);
    EXPECT_EQ(affinityOf(thirdTid), std::set<int>{cpuOfMask(masks[0])});
    EXPECT_EQ(t->m_freeThMask, 3u);
    // The ended thread is joined at the next hand-over once it has left its
    // loop; it hands its slot on before that, so wait for it to be done.
    ASSERT_TRUE(waitUntil([&] {
        QNThreadMutexAcquire(&t->m_recvThreadMapLock);
        const bool done = t->m_delThreadList.size() == 1 && (*t->m_delThreadList.begin())->m_exitDone.load();
        QNThreadMutexRelease(&t->m_recvThreadMapLock);
        return done;
    }));
    // The new connection's thread may read its first message before it is
    // joined.
    peer.send1('o');
    ASSERT_TRUE(waitUntil([&] { return probe.count() == 4; }));
    EXPECT_EQ(slotOf(t, probe.at(3)), -1);
    EXPECT_TRUE(waitUntil([&] { return probe.destroyed.load() == 1; }));
    EXPECT_EQ(probe.destroyed.load(), 1);
    stopAndDelete(t);
    EXPECT_EQ(probe.created.load(), 4);
    EXPECT_EQ(probe.destroyed.load(), 4);
}

TEST_F(QNNetTCPListenThreads, RoundRobinCyclesTheMasksAndFreesNothing)
{
    auto* t = make(QNNET_RECVTHREAD_SINGLE_LOC, true, {1u, 1u});
    Peer peer(port);
    for (int i = 0; i < 4; ++i) {
        peer.send1('o');
        ASSERT_TRUE(waitUntil([&] { return probe.count() == (size_t)i + 1; }));
        EXPECT_EQ(slotOf(t, probe.at((size_t)i)), i % 2);
    }
    peer.send1('c');
    peer.send1('o');
    ASSERT_TRUE(waitUntil([&] { return probe.count() == 5; }));
    EXPECT_EQ(slotOf(t, probe.at(4)), 0);
    EXPECT_EQ(noCoreCount(t), 0u);
    stopAndDelete(t);
}

TEST_F(QNNetTCPListenThreads, MultiModeSharesOneThreadAndRemovalDropsItsConnections)
{
    for (auto type : {QNNET_RECVTHREAD_MULTI_LOCS, QNNET_RECVTHREAD_SINGLE_LOC}) {
        probe.seen.clear();
        auto* t = make(type, false, {}, type == QNNET_RECVTHREAD_SINGLE_LOC);
        Peer peer(port);
        for (int i = 0; i < 3; ++i) {
            peer.send1('o');
        }
        ASSERT_TRUE(waitUntil([&] { return probe.count() == 3; }));
        std::set<long> tids;
        for (size_t i = 0; i < 3; ++i) {
            tids.insert(probe.at(i).tid);
        }
        if (type == QNNET_RECVTHREAD_MULTI_LOCS) {
            EXPECT_EQ(tids.size(), 1u);
            ASSERT_EQ(t->m_recvThreadMap.size(), 1u);
            EXPECT_EQ(t->m_recvThreadMap.begin()->first, nullptr);
        } else {
            EXPECT_EQ(tids.size(), 3u);
        }
        EXPECT_EQ(t->removeLocator(listen), 0);
        ASSERT_TRUE(waitUntil([&] { return !t->containedLocator(listen); }));
        if (type == QNNET_RECVTHREAD_MULTI_LOCS) {
            EXPECT_EQ(peer.send1('e'), 3);  // every connection ended
        } else {
            peer.send1('s');
            ASSERT_TRUE(waitUntil([&] { return probe.count() == 6; }));
        }
        stopAndDelete(t);
        QNNetLocatorSetDel(listen, false);
    }
}

TEST_F(QNNetTCPListenThreads, CyclesAndStopsLeaveNothingBehind)
{
    const int fds = openFdCount();
    const int tasks = taskCount();
    auto* t = make(QNNET_RECVTHREAD_SINGLE_LOC, false, {});
    pid_t pid = fork();
    if (pid == 0) {
        for (int i = 0; i < 100; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to = loopback(port);
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            std::string m = framed("cycle " + std::to_string(i));
            send(fd, m.data(), m.size(), MSG_NOSIGNAL);
            close(fd);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_NE(childtest::reapWithin(pid, &status), -1);
    ASSERT_TRUE(waitUntil([&] { return probe.count() == 100; }, std::chrono::seconds(20))) << probe.count();
    std::set<std::string> bodies;
    for (size_t i = 0; i < 100; ++i) {
        bodies.insert(probe.at(i).body);
    }
    EXPECT_EQ(bodies.size(), 100u);
    stopAndDelete(t);
    EXPECT_EQ(probe.created.load(), 100);
    EXPECT_EQ(probe.destroyed.load(), 100);
    EXPECT_EQ(openFdCount(), fds);
    EXPECT_TRUE(waitUntil([&] { return taskCount() == tasks; }));

    // A stop in the middle of a burst of connections.
    probe.seen.clear();
    t = make(QNNET_RECVTHREAD_SINGLE_LOC, false, {});
    pid = fork();
    if (pid == 0) {
        std::vector<int> open;
        for (int i = 0; i < 60; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to = loopback(port);
            if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
                close(fd);
                break;
            }
            std::string m = framed("burst");
            send(fd, m.data(), m.size(), MSG_NOSIGNAL);
            open.push_back(fd);
        }
        usleep(300000);
        _exit(0);
    }
    ASSERT_TRUE(waitUntil([&] { return probe.count() >= 5; }));
    stopAndDelete(t);
    ASSERT_NE(childtest::reapWithin(pid, &status), -1);
    EXPECT_EQ(probe.created.load(), probe.destroyed.load());
    // The listen socket's backlog may still hold connections never accepted.
    QNNetDeleteLocator(listen);
    listen = QNNetCreateLocator(QNNET_SHAREDMEM_LOCATOR, nullptr, 0, 0);
    EXPECT_EQ(openFdCount(), fds - 1);
    EXPECT_TRUE(waitUntil([&] { return taskCount() == tasks; }));
}

TEST_F(QNNetTCPListenThreads, NoParameterMeansNoReceiveThread)
{
    probe.giveNull = true;
    auto* t = make(QNNET_RECVTHREAD_SINGLE_LOC, false, {});
    Peer peer(port);
    peer.send1('o');
    EXPECT_EQ(peer.send1('e'), 1);  // closed by the listen thread
    EXPECT_EQ(probe.count(), 0u);
    EXPECT_EQ(t->m_recvThreadMap.size(), 0u);
    stopAndDelete(t);
}

TEST_F(QNNetTCPListenThreads, ChangeListAndExitCallbackEdgeCases)
{
    auto* t = new QNNetTCPListenThread(QNNET_RECVTHREAD_MULTI_LOCS, false, nullptr, nullptr, Probe::onMessage,
                                       nullptr, nullptr, nullptr, false, nullptr, 0);
    QNNetLocator* second = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    ASSERT_EQ(QNNetBind(second, nullptr, 0), 0);
    ASSERT_EQ(t->addLocator(listen), 0);
    ASSERT_EQ(t->addLocator(second), 0);
    ASSERT_EQ(t->m_deltaLocs.size(), 2u);
    EXPECT_EQ(t->removeLocator(boundUdp()), -4);
    EXPECT_EQ(t->m_deltaLocs.size(), 2u);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    ASSERT_TRUE(waitUntil([&] { return t->containedLocator(second); }));
    ASSERT_EQ(t->m_locs.size(), 2u);
    EXPECT_EQ(t->m_locs[0], listen);
    EXPECT_EQ(t->m_locs[1], second);
    EXPECT_EQ(t->m_deltaLocs.capacity(), 0u);
    // An exit callback for a thread the map does not hold changes nothing.
    QNNetTCPRecvThread stranger(QNNET_RECVTHREAD_SINGLE_LOC, false, nullptr, nullptr, true);
    QNNetTCPListenThread::TCPRecvThreadExitCallback(&stranger, t);
    EXPECT_EQ(t->m_delThreadList.begin(), t->m_delThreadList.end());
    stopAndDelete(t);
    QNNetDeleteLocator(second);
}

}  // namespace
