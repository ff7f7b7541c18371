// The time synchronisation over loopback: a worker's answers and what it
// drops, a request from outside every subnet of the server's host (a
// namespace behind a veth pair), a master whose clock runs 250 ms ahead and slave processes that
// measure that lead, a master on the slave's own host, a server that cannot
// bind all its addresses, and prompt ends of slaves and masters.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "MessageChild.h"
#include "QNBase/QNThreadPool.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/Message/MessageConnection.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "TelecomMessageTypeSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;
using namespace net::details;
using Channel = omktest::PeerProcess::Channel;

const long long kLead = 250000;

int64_t aheadClock() { return base::qnGetCurrentMicroSeconds() + kLead; }

// Threads of this process with that name.
int threadsNamed(const std::string& name)
{
    int n = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::string comm = telecomtest::readFile(std::string("/proc/self/task/") + e->d_name + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm == name) ++n;
    }
    ::closedir(dir);
    return n;
}

bool noThreadNamedWithin(const std::string& name, Clock::duration limit)
{
    const Clock::time_point end = Clock::now() + limit;
    while (threadsNamed(name) != 0) {
        if (Clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

template <class P>
bool within(Clock::duration limit, P p)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!p()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

Host host(const char* address, uint16_t port)
{
    Host h;
    h.address = ::inet_addr(address);
    h.port = port;
    return h;
}

// A test's own end of the exchange, on 127.0.0.1 unless told otherwise.
struct Peer {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    explicit Peer(const char* address = "127.0.0.1")
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = ::inet_addr(address);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Peer() { ::close(fd); }
    void send(const void* data, size_t n, const Host& to)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = to.address;
        a.sin_port = htons(to.port);
        ::sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The length of the next datagram within the limit, -1 for none.
    long receive(TimingData& d, int limitMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, limitMs) != 1) return -1;
        return static_cast<long>(::recv(fd, &d, sizeof d, MSG_TRUNC));
    }
};

bool portFree(const char* address, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::inet_addr(address);
    a.sin_port = htons(port);
    // Without address reuse: refused while a worker's socket holds it.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

TEST(NetworkTimingNet, WorkerAnswersProbesAndExchangesAndCountsTheRest)
{
    CMyNTPServerWorker worker(::inet_addr("127.0.0.2"), 0);
    const Host server = host("127.0.0.2", worker.port());
    ASSERT_NE(0, server.port);
    EXPECT_TRUE(within(seconds(10), [] { return threadsNamed("NTPServerWorker") == 1; }));
    Peer peer;

    TimingData probe{TIMING_PROBE_CODE, 0, 123, 0, 0, 77};
    peer.send(&probe, sizeof probe, server);
    TimingData reply{};
    ASSERT_EQ(40, peer.receive(reply, 30000));
    EXPECT_EQ(TIMING_PROBE_CODE, reply.checkCode);
    EXPECT_EQ(123, reply.t1);
    EXPECT_GT(reply.t2, 0);
    EXPECT_EQ(TIMING_PROBE_MARKER, reply.t3);
    EXPECT_EQ(0, reply.t4);

    const int64_t before = base::qnGetCurrentMicroSeconds();
    TimingData exchange{TIMING_EXCHANGE_CODE, 0, 456, 0, 0, 0};
    peer.send(&exchange, sizeof exchange, server);
    ASSERT_EQ(40, peer.receive(reply, 30000));
    EXPECT_EQ(TIMING_EXCHANGE_CODE, reply.checkCode);
    EXPECT_EQ(456, reply.t1);
    EXPECT_GE(reply.t2, before);
    EXPECT_GE(reply.t3, reply.t2);

    unsigned char junk[200] = {};
    std::memcpy(junk, &exchange, sizeof exchange);
    TimingData unknown{0x1234, 0, 1, 0, 0, 0};
    struct Case {
        const char* what;
        const void* data;
        size_t length;
    } cases[] = {{"1 byte", junk, 1},       {"39 bytes", junk, 39},          {"41 bytes", junk, 41},
                 {"200 bytes", junk, 200}, {"unknown code", &unknown, 40}};
    unsigned long long dropped = 0;
    for (const Case& c : cases) {
        peer.send(c.data, c.length, server);
        EXPECT_EQ(-1, peer.receive(reply, 200)) << c.what;
        ++dropped;
        EXPECT_TRUE(within(seconds(10), [&] { return worker.dropped() == dropped; })) << c.what;
    }
    EXPECT_EQ(2u, worker.answered());

    const Clock::time_point stopAt = Clock::now();
    worker.stop();
    EXPECT_LT(Clock::now() - stopAt, omktest::kPromptLimit);
    EXPECT_TRUE(noThreadNamedWithin("NTPServerWorker", seconds(5)));
    EXPECT_TRUE(portFree("127.0.0.2", server.port));
}

// The "ip" tool, wherever the system keeps it; empty when there is none.
std::string ipTool()
{
    for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (::access(p, X_OK) == 0) return p;
    }
    return std::string();
}

bool ip(const std::string& args) { return std::system((ipTool() + " " + args + " >/dev/null 2>&1").c_str()) == 0; }

// Whether address (network order) lies in a subnet of an interface of this namespace.
bool inLocalSubnet(uint32_t address)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return true;
    bool inside = false;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        const uint32_t a = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        const uint32_t m = reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
        inside = inside || (a & m) == (address & m);
    }
    ::freeifaddrs(list);
    return inside;
}

TEST(NetworkTimingNet, WorkerAnswersARequestFromOutsideEverySubnet)
{
    // The slave sits in a namespace of its own behind a veth pair, on a
    // subnet of its own, reaching the server's subnet by a route.
    const char* kServer = "10.251.0.1";
    const char* kSlave = "10.252.0.2";
    if (ipTool().empty()) GTEST_SKIP() << "no ip tool to build the veth pair";
    telecomtest::Folder dir;
    const std::string portFile = dir.path + "/port";
    omktest::PeerProcess slave;
    ASSERT_TRUE(slave.start([&](const Channel& ch) {
        if (::unshare(CLONE_NEWNET) != 0) return 77;
        ch.send('N');
        if (!ch.expect('C', seconds(30))) return 1;
        if (!ip("link set lo up") || !ip(std::string("addr add ") + kSlave + "/24 dev omkts1") ||
            !ip("link set omkts1 up") || !ip("route add 10.251.0.0/24 dev omkts1")) {
            return 78;
        }
        const Host server = host(kServer, static_cast<uint16_t>(std::atoi(telecomtest::readFile(portFile).c_str())));
        Peer peer(kSlave);
        // Sent again until answered: the pair's carrier comes up on its own time.
        TimingData probe{TIMING_PROBE_CODE, 0, 321, 0, 0, 0}, reply{};
        long n = -1;
        for (const Clock::time_point end = Clock::now() + seconds(20); n != 40 && Clock::now() < end;) {
            peer.send(&probe, sizeof probe, server);
            n = peer.receive(reply, 200);
        }
        if (n != 40 || reply.checkCode != TIMING_PROBE_CODE || reply.t1 != 321 || reply.t2 <= 0) return 2;
        TimingData exchange{TIMING_EXCHANGE_CODE, 0, 654, 0, 0, 0};
        peer.send(&exchange, sizeof exchange, server);
        if (peer.receive(reply, 10000) != 40 || reply.checkCode != TIMING_EXCHANGE_CODE || reply.t1 != 654 ||
            reply.t3 < reply.t2) {
            return 3;
        }
        return 0;
    }));
    if (!slave.channel().expect('N', seconds(30))) {
        const int code = slave.reap(seconds(10));
        if (code == 77) GTEST_SKIP() << "no network namespace can be made here";
        FAIL() << "the slave's namespace never came up: " << code;
    }
    const std::string peerEnd = "netns " + std::to_string(slave.pid());
    if (!ip("link add omkts0 type veth peer name omkts1 " + peerEnd)) {
        slave.kill();
        slave.reap(seconds(10));
        GTEST_SKIP() << "no veth pair can be made here";
    }
    ASSERT_TRUE(ip(std::string("addr add ") + kServer + "/24 dev omkts0") && ip("link set omkts0 up") &&
                ip("route add 10.252.0.0/24 dev omkts0"));
    ASSERT_FALSE(inLocalSubnet(::inet_addr(kSlave)));
    {
        CMyNTPServerWorker worker(::inet_addr(kServer), 0);
        ASSERT_NE(0, worker.port());
        telecomtest::writeFile(portFile, std::to_string(worker.port()));
        slave.channel().send('C');
        EXPECT_EQ(0, slave.reap(seconds(60)));
        // Counted after the answer left: the slave may have it first.
        EXPECT_TRUE(within(seconds(10), [&] { return worker.answered() >= 2u; }));
        EXPECT_EQ(0u, worker.dropped());
    }
    ip("link del omkts0");
}

std::string timingIni() { return ini(omktest::kDomainTelecomTiming, "", telecomtest::kLogSection); }

// A master serving hosts until told 'Q'; says 'S' once started.
int masterBody(const Place& place, const Channel& ch, const std::string& hosts, bool ahead)
{
    if (!enter(place)) return 90;
    if (ahead) setTimeSource(&aheadClock);
    Checks c;
    c.that(net::CTiming::init(true, hosts));
    c.that(!net::CTiming::init(true, hosts));
    c.that(!net::CTiming::setOffset(1000));
    c.that(net::CTiming::offset() == 0);
    ch.send(c.failed == 0 ? 'S' : 'F');
    ch.receive(milliseconds(240000));
    net::CTiming::exit();
    c.that(noThreadNamedWithin("NTPServerWorker", seconds(5)));
    return c.failed;
}

// A slave that must find the master and measure the lead; ends itself.
int slaveBody(const Place& place, const Host& expected, long long lead, bool ownHost)
{
    if (!enter(place)) return 90;
    Checks c;
    const Clock::time_point start = Clock::now();
    c.that(net::CTiming::init(false, ""));                                              // 1
    c.that(within(seconds(15) - (Clock::now() - start), [] { return net::CTiming::synchState(); }));  // 2
    c.that(CMyNTPClient::getInstance().hosts() == std::vector<Host>({expected}));      // 3
    c.that(CMyNTPClient::getInstance().server() == expected);                          // 4
    const long long offset = net::CTiming::offset();
    c.that(offset >= lead - 2000 && offset <= lead + 2000);                             // 5
    if (ownHost) c.that(offset == 0);                                                   // 6
    c.that(threadsNamed("NTPClient") == (ownHost ? 0 : 1));                             // 7
    const int64_t localNow = net::CTiming::local();
    const int64_t masterNow = net::CTiming::master();
    c.that(masterNow - localNow >= offset);                                                            // 8
    // Asleep between bursts: the end is prompt all the same.
    const Clock::time_point exitAt = Clock::now();
    net::CTiming::exit();
    c.that(Clock::now() - exitAt < milliseconds(1500));                                 // 9
    c.that(noThreadNamedWithin("NTPClient", milliseconds(1500) - (Clock::now() - exitAt)));  // 10
    c.that(!net::CTiming::synchState() && net::CTiming::offset() == 0);               // 11
    if (c.failed != 0) std::cout << "offset " << offset << std::endl;
    return c.failed;
}

TEST(NetworkTimingNet, SlavesMeasureTheLeadOfTheirMaster)
{
    telecomtest::Folder dir;
    const std::string text = timingIni();
    Place masterPlace(dir.path, "master", text);
    omktest::PeerProcess master;
    ASSERT_TRUE(master.start([&](const Channel& ch) { return masterBody(masterPlace, ch, "127.0.0.2", true); }));
    ASSERT_EQ('S', master.channel().receive(milliseconds(60000)));
    // Ten fresh slaves, five at a time: each gets the list directed to its reader.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<Place>> places;
        std::vector<std::unique_ptr<omktest::PeerProcess>> slaves;
        for (int i = 0; i < 5; ++i) {
            places.push_back(std::make_unique<Place>(dir.path, "slave" + std::to_string(round * 5 + i), text));
            slaves.push_back(std::make_unique<omktest::PeerProcess>());
            const Place& place = *places.back();
            ASSERT_TRUE(slaves.back()->start(
                [&place](const Channel&) { return slaveBody(place, host("127.0.0.2", 37854), kLead, false); }));
        }
        for (int i = 0; i < 5; ++i) EXPECT_EQ(0, slaves[i]->reap(seconds(120))) << "slave " << round * 5 + i;
    }
    master.channel().send('Q');
    EXPECT_EQ(0, master.reap(seconds(60)));
}

TEST(NetworkTimingNet, MasterOnTheSlavesOwnHostNeedsNoExchange)
{
    telecomtest::Folder dir;
    const std::string text = timingIni();
    Place masterPlace(dir.path, "master", text), slavePlace(dir.path, "slave", text);
    omktest::PeerProcess master, slave;
    ASSERT_TRUE(master.start([&](const Channel& ch) { return masterBody(masterPlace, ch, "127.0.0.1:40005", true); }));
    ASSERT_EQ('S', master.channel().receive(milliseconds(60000)));
    ASSERT_TRUE(slave.start([&](const Channel&) { return slaveBody(slavePlace, host("127.0.0.1", 40005), 0, true); }));
    EXPECT_EQ(0, slave.reap(seconds(120)));
    master.channel().send('Q');
    EXPECT_EQ(0, master.reap(seconds(60)));
}

// Blocks the pool's one thread until released.
struct Blocker : base::CRunnable {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool running = false;
    void run() override
    {
        std::unique_lock<std::mutex> lock(m);
        running = true;
        cv.notify_all();
        cv.wait_for(lock, seconds(60), [this] { return released; });
    }
};

TEST(NetworkTimingNet, MasterEndsWithRepliersStillQueued)
{
    telecomtest::runChecks(timingIni(), [](telecomtest::Report& r) {
        // A server that cannot bind its second address leaves nothing started.
        try {
            net::CTiming::init(true, "127.0.0.2:40011 192.0.2.1:40012");
            r.that(false, "no exception");
        } catch (const std::runtime_error& e) {
            r.equal(std::string("CMyUDPSocket::setAddress(): udp socket bind error"), std::string(e.what()), "bind");
        }
        r.that(!CMyNTPServer::getInstance().started(), "not started");
        r.that(noThreadNamedWithin("NTPServerWorker", seconds(5)), "first worker stopped");
        r.that(portFree("127.0.0.2", 40011), "first port free");

        base::CThreadPool* pool = base::CThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        Blocker* blocker = new Blocker;
        blocker->setAutoDelete(false);
        pool->execute(blocker);
        {
            std::unique_lock<std::mutex> lock(blocker->m);
            r.that(blocker->cv.wait_for(lock, seconds(30), [&] { return blocker->running; }), "pool blocked");
        }
        r.that(net::CTiming::init(true, "127.0.0.2:40011"), "init again");
        r.that(!net::CTiming::setOffset(5) && net::CTiming::offset() == 0, "setOffset after init");
        // A reader of the host list in this process: its replier waits on the pool.
        auto& domain = net::CDomainOperator<TelecomMessageTypeSupport, 0>::getInstance();
        DDS::DataReader* reader =
            domain.subscribe(net::getServerFullName("TOPIC_TIMING_HOST_BROADCAST"), nullptr, true, false);
        r.that(reader != nullptr, "reader");
        r.that(within(seconds(30), [] { return CMyNTPServerReplier::queued() == 1; }), "replier queued");
        const Clock::time_point exitAt = Clock::now();
        net::CTiming::exit();
        r.that(Clock::now() - exitAt < milliseconds(1500), "exit is prompt");
        r.that(noThreadNamedWithin("NTPServerWorker", seconds(5)), "workers gone");
        r.that(portFree("127.0.0.2", 40011), "port free after exit");
        r.that(!CMyNTPServer::getInstance().started(), "server stopped");
        {
            std::lock_guard<std::mutex> lock(blocker->m);
            blocker->released = true;
        }
        blocker->cv.notify_all();
        r.that(within(seconds(30), [] { return CMyNTPServerReplier::idle() == 1; }), "replier found no writer");
        // The pool went on to the replier: it no longer touches the blocker.
        delete blocker;
        pool->setMaxThreadCount(threads);
        if (reader != nullptr) domain.unsubscribe(reader);
    });
}

int descriptorsInUse()
{
    int highest = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dirent* e = dir != nullptr ? ::readdir(dir) : nullptr) {
        if (e->d_name[0] != '.') highest = std::max(highest, std::atoi(e->d_name));
    }
    if (dir != nullptr) ::closedir(dir);
    return highest + 1;
}

TEST(NetworkTimingNet, SearchingSlaveEndsPromptlyAndSocketFailuresStayInside)
{
    telecomtest::runChecks(timingIni(), [](telecomtest::Report& r) {
        LockedRecords records("default");
        CMyNTPClient& client = CMyNTPClient::getInstance();
        // Nothing answers on 127.0.0.9: the client probes, then waits 10 s.
        for (int round = 0; round < 2; ++round) {
            const std::string tag = "round " + std::to_string(round) + ": ";
            r.that(net::CTiming::init(false, ""), tag + "init");
            const size_t failures = records.count("[WARN] 未找到时统服务器。");
            client.initialize({host("127.0.0.9", 40021)});
            r.that(within(seconds(10), [] { return threadsNamed("NTPClient") == 1; }), tag + "thread");
            if (round == 1) {
                r.that(within(seconds(10), [&] { return records.count("[WARN] 未找到时统服务器。") > failures; }),
                       tag + "search failed");
            }
            const Clock::time_point exitAt = Clock::now();
            net::CTiming::exit();
            r.that(Clock::now() - exitAt < milliseconds(1500), tag + "exit is prompt");
            r.that(noThreadNamedWithin("NTPClient", milliseconds(1500) - (Clock::now() - exitAt)),
                   tag + "thread gone");
        }

        // No descriptor left for the socket: logged, no thread, the next list tries again.
        r.that(net::CTiming::init(false, ""), "init");
        rlimit old{};
        ::getrlimit(RLIMIT_NOFILE, &old);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(descriptorsInUse());
        ::setrlimit(RLIMIT_NOFILE, &tight);
        // Whatever slots are left below the limit are taken too.
        std::vector<int> taken;
        for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
        client.initialize({host("127.0.0.9", 40021)});
        for (int fd : taken) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old);
        r.that(threadsNamed("NTPClient") == 0, "no thread without a socket");
        r.that(records.countIf([](const std::string& s) { return s.find("[ERROR] 创建套接字失败: ") == 0; }) == 1,
               "socket failure logged");
        client.initialize({host("127.0.0.9", 40021)});
        r.that(within(seconds(10), [] { return threadsNamed("NTPClient") == 1; }), "thread on the next list");
        net::CTiming::exit();
        r.that(noThreadNamedWithin("NTPClient", seconds(2)), "thread gone at last");
    });
}

}  // namespace

namespace {

TEST(NetworkTimingNet, NoMessagingDomainStartsNeitherSide)
{
    // Domain 233 has no ports: the messaging domain cannot start.
    telecomtest::runChecks(ini(233, "", telecomtest::kLogSection), [](telecomtest::Report& r) {
        for (int round = 0; round < 2; ++round) {
            const std::string tag = "round " + std::to_string(round) + ": ";
            r.that(!net::CTiming::init(true, "127.0.0.2:40031"), tag + "master refused");
            r.that(!CMyNTPServer::getInstance().started(), tag + "server not started");
            r.that(noThreadNamedWithin("NTPServerWorker", seconds(5)), tag + "worker stopped");
            r.that(portFree("127.0.0.2", 40031), tag + "port free");
            r.that(!net::CTiming::init(false, ""), tag + "slave refused");
            r.that(net::CTiming::setOffset(3), tag + "still not started");
        }
    });
}

}  // namespace
