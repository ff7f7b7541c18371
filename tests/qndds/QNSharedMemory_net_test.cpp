// Shared-memory links between processes (and within one), in the test's own
// IPC namespace. Children are forked before they touch the transport and are
// always reaped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "NetLocatorInfo.h"
#include "NetTestSupport.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNSharedMemory.h"
#include "TestSupport.h"

namespace {

using namespace nettest;
using omktest::waitUntil;

GUID_t guid(pid_t pid, QN_UINT32 participant, QN_UINT32 entity)
{
    GUID_t g;
    memset(&g, 0, sizeof(g));
    g.m_prefix.m_hostId = 0x0a0b0c0d;
    g.m_prefix.m_processId = htonl((QN_UINT32)pid);
    g.m_prefix.m_participantId = participant;
    memcpy(&g.m_entityId, &entity, sizeof(entity));
    return g;
}

// Message i: 4 bytes of i, then bytes derived from i.
std::string message(QN_UINT32 i, size_t size)
{
    std::string m(size < 4 ? 4 : size, 0);
    memcpy(&m[0], &i, 4);
    for (size_t k = 4; k < m.size(); ++k) {
        m[k] = (char)(i * 31 + k);
    }
    return m;
}

bool checkMessage(const char* p, QN_UINT32 len, QN_UINT32* index)
{
    if (len < 4) {
        return false;
    }
    memcpy(index, p, 4);
    for (QN_UINT32 k = 4; k < len; ++k) {
        if (p[k] != (char)(*index * 31 + k)) {
            return false;
        }
    }
    return true;
}

struct Received {
    std::mutex m;
    std::vector<std::pair<QN_UINT32, QN_UINT32>> got;  // index, length
    std::atomic<int> bad{0};
    static QN_INT32 cb(QNNetLocator* loc, QN_UINT32, bool, QNNetBuf* bufs, QN_UINT32 count, QN_UINT32 size,
                       QNNetSocksAddr* src, void* arg)
    {
        Received* r = static_cast<Received*>(arg);
        QN_UINT32 i = 0;
        if (loc == nullptr || loc->type != QNNET_SHAREDMEM_LOCATOR || count != 1 || src != nullptr ||
            !checkMessage(bufs[0].content, size, &i)) {
            r->bad++;
        }
        std::lock_guard<std::mutex> l(r->m);
        r->got.push_back({i, size});
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(m);
        return got.size();
    }
    // Under the lock: the receive thread may still be growing the list.
    std::pair<QN_UINT32, QN_UINT32> at(size_t i)
    {
        std::lock_guard<std::mutex> l(m);
        return got.at(i);
    }
};

struct QNSharedMemoryLinks : ::testing::Test {
    void SetUp() override { netUp(); }
    void TearDown() override { QNShmemFinalize(); }
};

QN_INT32 writeMsg(QNShmemSendLocator* l, const std::string& m)
{
    QNNetBuf b = {const_cast<char*>(m.data()), (QN_UINT32)m.size()};
    return QNShmemWrite(l, &b, 1);
}

bool alive(QNShmemSendLocator* l)
{
    return __atomic_load_n(&l->m_buffer->m_isReceiverAlive, __ATOMIC_SEQ_CST) == 1;
}

// A forked receiver registering dst with a recording callback; it reports
// over a pipe and ends when told to.
struct ReceiverChild {
    pid_t pid = -1;
    int report[2] = {-1, -1};
    int control[2] = {-1, -1};
    template <class Body>
    explicit ReceiverChild(Body body)
    {
        if (pipe(report) != 0 || pipe(control) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            close(control[1]);
            netUp();
            int rc = body(report[1], control[0]);
            QNShmemFinalize();
            _exit(rc);
        }
        close(report[1]);
        close(control[0]);
    }
    bool readReport(void* out, size_t n, int ms = 30000)
    {
        fd_set s;
        FD_ZERO(&s);
        FD_SET(report[0], &s);
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        return select(report[0] + 1, &s, nullptr, nullptr, &tv) == 1 && read(report[0], out, n) == (ssize_t)n;
    }
    void tell(char c) { (void)!write(control[1], &c, 1); }
    int reap()
    {
        int status = -1;
        if (pid > 0) {
            childtest::reapWithin(pid, &status);
            pid = -1;
        }
        close(report[0]);
        close(control[1]);
        return status;
    }
    ~ReceiverChild()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            reap();
        }
    }
};

char waitControl(int fd, int ms = 60000)
{
    fd_set s;
    FD_ZERO(&s);
    FD_SET(fd, &s);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    char c = 0;
    if (select(fd + 1, &s, nullptr, nullptr, &tv) == 1) {
        (void)!read(fd, &c, 1);
    }
    return c;
}

TEST_F(QNSharedMemoryLinks, TwoProcessesExchangeTenThousandMessages)
{
    const pid_t parent = getpid();
    ReceiverChild child([&](int report, int control) {
        static Received rec;
        // The receive thread holds the first message until the sender has
        // queued a large part of the burst, so the burst reaches the receiver
        // within one accept cycle however slowly a loaded machine sends it.
        static std::atomic<bool> go{false};
        auto gated = [](QNNetLocator* loc, QN_UINT32 flags, bool keep, QNNetBuf* bufs, QN_UINT32 count,
                        QN_UINT32 size, QNNetSocksAddr* src, void* arg) {
            waitUntil([] { return go.load(); }, std::chrono::seconds(60));
            return Received::cb(loc, flags, keep, bufs, count, size, src, arg);
        };
        GUID_t dst = guid(getpid(), 1, 0xc1);
        if (QNShmemAddRecv(dst, gated, &rec) != 0) {
            return 2;
        }
        char ready = 'r';
        (void)!write(report, &ready, 1);
        if (waitControl(control) != 'g') {
            return 3;
        }
        go = true;
        // The mode changes at the accept thread's cycles: watch it while the
        // burst arrives and until a quiet cycle brings wake-up mode back.
        bool polled = false, back = false;
        waitUntil(
            [&] {
                const bool polling = g_QNSharedMemory->m_useAsyncMode.load() == 0;
                polled = polled || polling;
                back = polled && !polling;
                return back && rec.count() >= 10000;
            },
            std::chrono::seconds(60));
        int result[4] = {(int)rec.count(), rec.bad.load(), polled ? 1 : 0, back ? 1 : 0};
        for (size_t i = 0; i < rec.got.size(); ++i) {
            if (rec.got[i].first != i) {
                result[1]++;
            }
        }
        (void)!write(report, result, sizeof(result));
        waitControl(control);
        QNShmemRemoveRecv(GUID_UNKNOWN, dst);
        return 0;
    });
    char ready = 0;
    ASSERT_TRUE(child.readReport(&ready, 1));
    // A window that holds the first 6000 messages (about 4.5 MB) while the
    // receiver is held.
    QNShmemSendLocator* l = QNShmemAddSend(guid(parent, 1, 0x102), guid(child.pid, 1, 0xc1), 1 << 23, nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alive(l); }));
    std::mt19937 rng(11);
    for (QN_UINT32 i = 0; i < 10000; ++i) {
        ASSERT_EQ(writeMsg(l, message(i, 4 + rng() % 1500)), 0) << i;
        if (i == 6000) {
            child.tell('g');
        }
    }
    int result[4] = {0, 0, 0, 0};
    ASSERT_TRUE(child.readReport(result, sizeof(result)));
    EXPECT_EQ(result[0], 10000);
    EXPECT_EQ(result[1], 0);
    EXPECT_EQ(result[2], 1) << "more than 1000 messages a cycle switch to polling";
    EXPECT_EQ(result[3], 1);
    child.tell('q');
    EXPECT_EQ(child.reap(), 0);
    EXPECT_EQ(QNShmemRemoveSend(l), 0);
}

TEST_F(QNSharedMemoryLinks, StoppedReceiverIsDeadForItsSenders)
{
    const pid_t parent = getpid();
    ReceiverChild child([&](int report, int control) {
        static Received rec;
        QNShmemAddRecv(guid(getpid(), 1, 0xc1), Received::cb, &rec);
        char ready = 'r';
        (void)!write(report, &ready, 1);
        waitControl(control);
        return 0;
    });
    char ready = 0;
    ASSERT_TRUE(child.readReport(&ready, 1));
    QNShmemSendLocator* l = QNShmemAddSend(guid(parent, 1, 0x102), guid(child.pid, 1, 0xc1), 4096, nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alive(l); }));
    // Let the accept thread finish a cycle before stopping it between cycles.
    usleep(50000);
    kill(child.pid, SIGSTOP);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return !alive(l); }));
    // Five of the accept thread's 100 ms cycles without a heartbeat, then at once.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5 * std::chrono::milliseconds(100) + omktest::kPromptLimit);
    QN_INT32 r = 0;
    for (int i = 0; i < 100 && r == 0; ++i) {
        r = writeMsg(l, message((QN_UINT32)i, 500));
    }
    EXPECT_EQ(r, 1);
    kill(child.pid, SIGCONT);
    usleep(600000);
    // It drains its ring again, but stays dead for this link.
    EXPECT_FALSE(alive(l));
    child.tell('q');
    EXPECT_EQ(child.reap(), 0);
    EXPECT_EQ(QNShmemRemoveSend(l), 0);
}

std::vector<std::string> sysvSegments()
{
    std::ifstream f("/proc/sysvipc/shm");
    std::vector<std::string> keys;
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        keys.push_back(key);
    }
    return keys;
}

std::string semPath(pid_t pid)
{
    return "/dev/shm/sem.QNSHMEMNOTEMPTYSEMANAME-" + std::to_string(pid);
}

TEST_F(QNSharedMemoryLinks, OwnerOnlyObjectsAndOnlyTheMetaSegmentLeft)
{
    const pid_t parent = getpid();
    ReceiverChild child([&](int report, int control) {
        static Received rec;
        GUID_t dst = guid(getpid(), 1, 0xc1);
        QNShmemAddRecv(dst, Received::cb, &rec);
        char ready = 'r';
        (void)!write(report, &ready, 1);
        waitControl(control);
        int n = (int)rec.count();
        (void)!write(report, &n, sizeof(n));
        QNShmemRemoveRecv(GUID_UNKNOWN, dst);
        return 0;
    });
    char ready = 0;
    ASSERT_TRUE(child.readReport(&ready, 1));
    QNShmemSendLocator* l = QNShmemAddSend(guid(parent, 1, 0x102), guid(child.pid, 1, 0xc1), 8192, nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alive(l); }));
    for (QN_UINT32 i = 0; i < 10; ++i) {
        ASSERT_EQ(writeMsg(l, message(i, 100)), 0);
    }
    for (int id : {l->m_shmid, g_QNSharedMemory->m_metaId}) {
        shmid_ds ds;
        ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
        EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
    }
    for (pid_t p : {parent, child.pid}) {
        struct stat st;
        ASSERT_EQ(stat(semPath(p).c_str(), &st), 0) << semPath(p);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    usleep(300000);
    child.tell('q');
    int n = 0;
    ASSERT_TRUE(child.readReport(&n, sizeof(n)));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(child.reap(), 0);
    EXPECT_EQ(QNShmemRemoveSend(l), 0);
    QNShmemFinalize();
    EXPECT_EQ(sysvSegments(), std::vector<std::string>{"26231"});
    struct stat st;
    EXPECT_NE(stat(semPath(parent).c_str(), &st), 0);
    EXPECT_NE(stat(semPath(child.pid).c_str(), &st), 0);
}

TEST_F(QNSharedMemoryLinks, RemovalBySourceKeepsTheRestAndWholeRemovalUnregisters)
{
    Received rec;
    const pid_t me = getpid();
    GUID_t x = guid(me, 9, 0xc1), s1 = guid(me, 1, 0x102), s2 = guid(me, 2, 0x102);
    ASSERT_EQ(QNShmemAddRecv(x, Received::cb, &rec), 0);
    QNShmemSendLocator* l1 = QNShmemAddSend(s1, x, 4096, nullptr);
    QNShmemSendLocator* l2 = QNShmemAddSend(s2, x, 4096, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alive(l1) && alive(l2); }));
    ASSERT_EQ(writeMsg(l1, message(0, 40)), 0);
    ASSERT_TRUE(waitUntil([&] { return rec.count() == 1; }));
    EXPECT_EQ(QNShmemRemoveRecv(s1, x), 0);
    QNSharedMemory* s = g_QNSharedMemory;
    ASSERT_TRUE(waitUntil([&] { return s->m_recvLocNum.load() == 1; }));
    EXPECT_EQ(memcmp(&s->m_recvLocs[0].m_srcId, &s2, sizeof(GUID_t)), 0);
    EXPECT_TRUE(s->m_localRecv.find(x) != s->m_localRecv.end());
    // A whole removal returns once no callback for X can run.
    EXPECT_EQ(QNShmemRemoveRecv(GUID_UNKNOWN, x), 0);
    EXPECT_EQ(s->m_recvLocNum.load(), 0u);
    EXPECT_TRUE(s->m_localRecv.find(x) == s->m_localRecv.end());
    EXPECT_EQ(QNShmemRemoveSend(l1), 0);
    EXPECT_EQ(QNShmemRemoveSend(l2), 0);
    EXPECT_EQ(QNShmemRemoveSend(nullptr), 0);
}

TEST_F(QNSharedMemoryLinks, WaitingLinksWaitForTheirDestinationAndForRoom)
{
    const pid_t me = getpid();
    GUID_t z = guid(me, 8, 0xc1);
    // The other process starts before this one touches the transport and
    // makes its link when told.
    ReceiverChild other([&](int report, int control) {
        waitControl(control);
        QNShmemSendLocator* l = QNShmemAddSend(guid(getpid(), 1, 0x102), z, 256, nullptr);
        char c = l != nullptr ? 'w' : 'x';
        (void)!write(report, &c, 1);
        bool attached = l != nullptr && waitUntil([&] { return alive(l); }, std::chrono::seconds(20));
        c = attached ? 'a' : 'n';
        (void)!write(report, &c, 1);
        QNShmemRemoveSend(l);
        return 0;
    });
    LogCapture log;
    Received rec;
    GUID_t y = guid(me, 7, 0xc1);
    QNShmemSendLocator* early = QNShmemAddSend(guid(me, 1, 0x102), y, 4096, nullptr);
    ASSERT_NE(early, nullptr);
    usleep(300000);
    EXPECT_FALSE(alive(early));
    EXPECT_EQ(QNShmemMetaWaitingCount(g_QNSharedMemory->m_metaData), 1u);
    // Messages written before the receiver attaches wait in the ring; once
    // the estimate is used up the write gives 1.
    ASSERT_EQ(writeMsg(early, message(0, 100)), 0);
    QN_INT32 r = 0;
    for (QN_UINT32 i = 1; i < 100 && r == 0; ++i) {
        r = writeMsg(early, message(i, 100));
    }
    EXPECT_EQ(r, 1);
    ASSERT_EQ(QNShmemAddRecv(y, Received::cb, &rec), 0);
    ASSERT_TRUE(waitUntil([&] { return alive(early); }));
    ASSERT_TRUE(waitUntil([&] { return rec.count() > 0; }));
    EXPECT_EQ(rec.at(0).first, 0u);
    EXPECT_EQ(QNShmemRemoveSend(early), 0);
    EXPECT_EQ(QNShmemRemoveRecv(GUID_UNKNOWN, y), 0);

    // 64 receive links to Z from this process; a 65th from another process
    // waits, warned about each cycle, until one is removed.
    ASSERT_EQ(QNShmemAddRecv(z, Received::cb, &rec), 0);
    std::vector<QNShmemSendLocator*> links;
    for (QN_UINT32 i = 0; i < 64; ++i) {
        links.push_back(QNShmemAddSend(guid(me, 100 + i, 0x102), z, 256, nullptr));
        ASSERT_NE(links.back(), nullptr) << i;
    }
    EXPECT_EQ(QNShmemAddSend(guid(me, 999, 0x102), z, 256, nullptr), nullptr);  // 65th send link of a process
    ASSERT_TRUE(waitUntil([&] { return g_QNSharedMemory->m_recvLocNum.load() == 64; }));
    log.clear();
    other.tell('g');
    char c = 0;
    ASSERT_TRUE(other.readReport(&c, 1));
    EXPECT_EQ(c, 'w');
    ASSERT_TRUE(waitUntil([&] { return log.count(QNLOG_WARNING, "too many recv links, max links(64)") >= 2; }));
    EXPECT_EQ(QNShmemMetaWaitingCount(g_QNSharedMemory->m_metaData), 1u);
    EXPECT_EQ(QNShmemRemoveRecv(guid(me, 100, 0x102), z), 0);
    ASSERT_TRUE(other.readReport(&c, 1));
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(other.reap(), 0);
    EXPECT_EQ(QNShmemRemoveRecv(GUID_UNKNOWN, z), 0);
    for (auto* l : links) {
        EXPECT_EQ(QNShmemRemoveSend(l), 0);
    }
}

TEST_F(QNSharedMemoryLinks, OversizeMessagesFailAtOnceAndBrokenLinksAreDropped)
{
    LogCapture log;
    Received rec;
    const pid_t me = getpid();
    GUID_t x = guid(me, 9, 0xc1);
    ASSERT_EQ(QNShmemAddRecv(x, Received::cb, &rec), 0);
    QNShmemSendLocator* small = QNShmemAddSend(guid(me, 1, 0x102), x, 64, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(writeMsg(small, std::string(60, 'x')), -1);  // 64 bytes with its length: beyond W - 1
    EXPECT_EQ(writeMsg(small, message(0, 59)), 0);
    const QN_UINT32 cap = g_qnddsSysConfig.m_shmemMaxPacketLength + 1024;
    QNShmemSendLocator* big = QNShmemAddSend(guid(me, 2, 0x102), x, 2 * cap, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(writeMsg(big, std::string(cap + 1, 'y')), -1);
    EXPECT_GE(log.count(QNLOG_ERROR, "longer than the link allows"), 2);
    ASSERT_TRUE(waitUntil([&] { return alive(small) && alive(big); }));
    ASSERT_TRUE(waitUntil([&] { return rec.count() == 1; }));

    // Corrupted by the test in the live segments: a write position outside
    // the window, and a length beyond what was written.
    const QN_UINT32 before = g_QNShmemBrokenLinks.load();
    __atomic_store_n(&small->m_buffer->m_wrPtr, 5000u, __ATOMIC_SEQ_CST);
    char* ring = reinterpret_cast<char*>(big->m_buffer) + QNSHMEM_HEADER_SIZE;
    const QN_UINT32 rd = __atomic_load_n(&big->m_buffer->m_rdPtr, __ATOMIC_SEQ_CST);
    const QN_UINT32 huge = 0x7ffffff0u;
    memcpy(ring + rd, &huge, 4);
    __atomic_store_n(&big->m_buffer->m_wrPtr, rd + 8, __ATOMIC_SEQ_CST);
    QNSemaphorePost(&g_QNSharedMemory->m_notEmptySema);
    ASSERT_TRUE(waitUntil([&] { return g_QNShmemBrokenLinks.load() == before + 2; }));
    ASSERT_TRUE(waitUntil([&] { return g_QNSharedMemory->m_recvLocNum.load() == 0; }));
    EXPECT_EQ(rec.count(), 1u);
    EXPECT_EQ(rec.bad.load(), 0);
    EXPECT_EQ(QNShmemRemoveSend(small), 0);
    EXPECT_EQ(QNShmemRemoveSend(big), 0);
}

}  // namespace

namespace {

// Another local user makes our meta segment first, readable and writable by
// all: it is refused, logged, and left alone.
TEST_F(QNSharedMemoryLinks, ForeignMetaSegmentIsRefused)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a segment as another user needs root";
    }
    QNShmemFinalize();
    const key_t key = (key_t)QNShmemMetaKey();
    const int old = shmget(key, 0, 0);
    if (old >= 0) {
        ASSERT_EQ(0, shmctl(old, IPC_RMID, nullptr));
    }
    // The creator runs as nobody.
    const pid_t creator = fork();
    if (creator == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        _exit(shmget(key, QNSHMEM_META_SIZE, IPC_CREAT | IPC_EXCL | 0666) >= 0 ? 0 : 3);
    }
    int status = -1;
    ASSERT_EQ(creator, childtest::reapWithin(creator, &status));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const int foreign = shmget(key, 0, 0);
    ASSERT_GE(foreign, 0);
    {
        LogCapture log;
        EXPECT_EQ(-1, QNShmemInitial());
        EXPECT_EQ(nullptr, g_QNSharedMemory);
        EXPECT_EQ(1, log.count(QNLOG_ERROR, "of uid(65534) mode(666) is not this user's own: refused."));
    }
    shmid_ds ds;
    ASSERT_EQ(0, shmctl(foreign, IPC_STAT, &ds));
    EXPECT_EQ(0u, (unsigned)ds.shm_nattch);  // never attached
    EXPECT_EQ(0, shmctl(foreign, IPC_RMID, nullptr));
    // Without it, ours is made owner-only again.
    ASSERT_EQ(0, QNShmemInitial());
    ASSERT_EQ(0, shmctl(g_QNSharedMemory->m_metaId, IPC_STAT, &ds));
    EXPECT_EQ(0600u, ds.shm_perm.mode & 0777u);
    EXPECT_EQ(key, ds.shm_perm.__key);
}

}  // namespace
