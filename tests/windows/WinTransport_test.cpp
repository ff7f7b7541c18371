// The Windows transport under Wine: framed TCP messages through the listen
// thread and its receive threads, and shared-memory links between two
// processes over named file mappings (this program started again as the
// sending child).
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "QNSharedMemory.h"
#include "TestSupport.h"

namespace {

using omktest::waitUntil;

// Message i of a run: 4 bytes of i, then bytes derived from i.
std::string message(QN_UINT32 i, size_t size)
{
    std::string m(size < 4 ? 4 : size, 0);
    memcpy(&m[0], &i, 4);
    for (size_t k = 4; k < m.size(); ++k)
        m[k] = (char)(i * 31 + k);
    return m;
}

struct Collector {
    std::mutex m;
    std::vector<std::string> got;
    static QN_INT32 cb(QNNetLocator*, QN_UINT32, bool, QNNetBuf* bufs, QN_UINT32 count, QN_UINT32 size,
                       QNNetSocksAddr*, void* arg)
    {
        Collector* c = static_cast<Collector*>(arg != nullptr ? arg : s_tcp);
        if (count < 1 || bufs[0].length < size)
            return 0;
        std::lock_guard<std::mutex> l(c->m);
        c->got.emplace_back(bufs[0].content, size);
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(m);
        return got.size();
    }
    static Collector* s_tcp;
};
Collector* Collector::s_tcp = nullptr;

// Sizes around the receive capacity (4096) and the length prefix.
const size_t kSizes[] = {4, 5, 100, 4092, 4096, 3000, 1};

TEST(WinTransport, TcpMessagesCrossTheListenThreadInOrder)
{
    ASSERT_EQ(QNNetInit(), 0);
    Collector c;
    Collector::s_tcp = &c;
    QNNetLocator* listen = QNNetCreateLocator(QNNET_IPv4_TCP_LISTEN_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    ASSERT_NE(listen, nullptr);
    ASSERT_EQ(QNNetBind(listen, nullptr, 0), 0);
    const QN_UINT32 port = ntohs((u_short)listen->addr.port);
    auto* t = new QNNetTCPListenThread(QNNET_RECVTHREAD_SINGLE_LOC, true, nullptr, nullptr, Collector::cb, nullptr,
                                       nullptr, nullptr, false, nullptr, 0);
    t->setRecvBuf(4096);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    ASSERT_EQ(t->addLocator(listen), 0);

    QNNetLocator* conn = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, "127.0.0.1", port,
                                            QNNET_COPT_TEXTADDR | QNNET_COPT_MUTEX | QNNET_COPT_NODELAY);
    ASSERT_NE(conn, nullptr);
    ASSERT_EQ(QNNetConnect(conn, nullptr, 0), 0);
    const QN_UINT32 n = 700;
    for (QN_UINT32 i = 0; i < n; ++i) {
        const std::string m = message(i, kSizes[i % (sizeof(kSizes) / sizeof(kSizes[0]))]);
        // Two pieces, so the gather path is used.
        QNNetBuf bufs[2] = {{const_cast<char*>(m.data()), 2}, {const_cast<char*>(m.data()) + 2, (QN_UINT32)m.size() - 2}};
        ASSERT_EQ(QNNetSend(conn, bufs, 2, nullptr, 0), 0) << i;
    }
    ASSERT_TRUE(waitUntil([&] { return c.count() >= n; }, std::chrono::milliseconds(20000)));
    {
        std::lock_guard<std::mutex> l(c.m);
        ASSERT_EQ(c.got.size(), n);
        for (QN_UINT32 i = 0; i < n; ++i)
            EXPECT_EQ(c.got[i], message(i, kSizes[i % (sizeof(kSizes) / sizeof(kSizes[0]))])) << i;
    }
    QNNetDeleteLocator(conn);
    EXPECT_EQ(t->stopRecvThread(), 0);
    t->join(0);
    delete t;
    QNNetDeleteLocator(listen);
    Collector::s_tcp = nullptr;
}

GUID_t guid(DWORD pid, QN_UINT32 participant, QN_UINT32 entity)
{
    GUID_t g;
    memset(&g, 0, sizeof(g));
    g.m_prefix.m_hostId = 0x0a0b0c0d;
    g.m_prefix.m_processId = htonl(pid);
    g.m_prefix.m_participantId = participant;
    memcpy(&g.m_entityId, &entity, sizeof(entity));
    return g;
}

const QN_UINT32 kShmMessages = 3000;

// Run in the child: one link to the parent's destination, every message
// written in order (the ring of 8 KiB fills and drains many times).
int runSender(DWORD parent)
{
    QNShmemSendLocator* l = QNShmemAddSend(guid(GetCurrentProcessId(), 1, 0x102), guid(parent, 1, 0xC1), 8192, nullptr);
    if (l == nullptr)
        return 2;
    for (QN_UINT32 i = 0; i < kShmMessages; ++i) {
        const std::string m = message(i, 1 + (i * 97) % 3000);
        QNNetBuf b = {const_cast<char*>(m.data()), (QN_UINT32)m.size()};
        QN_INT32 r;
        // 1: the receiver has not attached yet (or went away): try again.
        const DWORD end = GetTickCount() + 20000;
        while ((r = QNShmemWrite(l, &b, 1)) == 1 && (LONG)(end - GetTickCount()) > 0)
            Sleep(1);
        if (r != 0)
            return 3;
    }
    // Stay until the parent has read everything (it ends us then).
    Sleep(30000);
    return 0;
}

TEST(WinTransport, SharedMemoryLinkBetweenTwoProcessesKeepsOrder)
{
    Collector c;
    const GUID_t dst = guid(GetCurrentProcessId(), 1, 0xC1);
    ASSERT_EQ(QNShmemAddRecv(dst, Collector::cb, &c), 0);

    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
    std::string line = std::string("\"") + self + "\" --gtest_filter=WinTransport.ShmSenderChild";
    std::string env = std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableA("OMK_SHM_SENDER_OF", env.c_str());
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableA("OMK_SHM_SENDER_OF", nullptr);
    const bool all = waitUntil([&] { return c.count() >= kShmMessages; }, std::chrono::milliseconds(60000));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(code == STILL_ACTIVE || code == 0) << code;
    ASSERT_TRUE(all) << c.count();
    std::lock_guard<std::mutex> l(c.m);
    for (QN_UINT32 i = 0; i < kShmMessages; ++i)
        ASSERT_EQ(c.got[i], message(i, 1 + (i * 97) % 3000)) << i;
}

// The child's entry point; does nothing unless started by the test above.
TEST(WinTransport, ShmSenderChild)
{
    const char* parent = getenv("OMK_SHM_SENDER_OF");
    if (parent == nullptr || parent[0] == '\0')
        GTEST_SKIP();
    std::exit(runSender((DWORD)strtoul(parent, nullptr, 10)));
}

// The meta mapping grants access to this user only.
TEST(WinTransport, SharedMemoryMappingsAreOwnerOnly)
{
    ASSERT_EQ(QNShmemInitial(), 0);
    HANDLE h = OpenFileMappingA(READ_CONTROL, FALSE, "QNSHMEMMETANAME");
    ASSERT_NE(h, nullptr);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
              (DWORD)ERROR_SUCCESS);
    CloseHandle(h);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char buffer[256];
    DWORD len = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &len));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &ace->SidStart));
    LocalFree(sd);
}

}  // namespace
