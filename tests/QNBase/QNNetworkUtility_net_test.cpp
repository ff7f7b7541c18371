// Address choice inside private network namespaces holding veth interfaces
// with chosen addresses. Nothing is sent; addresses are only assigned.
#include "QNBase/QNNetworkUtility.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "QNBase/QNConfigFile.h"
#include "TestSupport.h"

using base::CNetworkUtility;
using namespace std::chrono_literals;

namespace {

uint32_t addr(const char* text)
{
    return inet_addr(text);
}

std::string text(uint32_t a)
{
    return CNetworkUtility::convert(a);
}

// The "ip" tool, wherever the system keeps it; empty when there is none.
std::string ipTool()
{
    for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(p, X_OK) == 0)
            return p;
    }
    return std::string();
}

bool sh(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

bool ip(const std::string& args)
{
    return sh(ipTool() + " " + args);
}

// Commands of "ip" that build the interfaces of one scenario.
struct Veth {
    const char* name;
    const char* address;  // with prefix length, or null for none
    bool peerUp;
};

bool buildInterfaces(const std::vector<Veth>& veths)
{
    for (const auto& v : veths) {
        const std::string n = v.name;
        if (!ip("link add " + n + " type veth peer name " + n + "p"))
            return false;
        if (v.address != nullptr && !ip("addr add " + std::string(v.address) + " dev " + n))
            return false;
        if (!ip("link set " + n + " up"))
            return false;
        if (v.peerUp && !ip("link set " + n + "p up"))
            return false;
    }
    return true;
}

// Failures recorded so far in the running test (a child inherits the
// parent's, so it compares counts).
int failedParts()
{
    const testing::TestResult* r = testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i)
        n += r->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

// Runs body in a forked child inside a new network namespace; the child's
// expectations decide its exit code. The parent waits with a deadline and
// always reaps.
void inNamespace(const std::vector<Veth>& veths, const std::function<void()>& body)
{
    if (ipTool().empty())
        GTEST_SKIP() << "no ip tool to build interfaces";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        if (unshare(CLONE_NEWNET) != 0)
            code = 77;
        else if (!buildInterfaces(veths))
            code = 78;
        else {
            const int before = failedParts();
            body();
            code = failedParts() > before ? 1 : 0;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    pid_t r = 0;
    while ((r = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);  // polling the child, bounded by the deadline
    if (r == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "namespace child timed out";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no permission for a network namespace";
    ASSERT_NE(WEXITSTATUS(status), 78) << "could not build the veth interfaces";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expectations failed in the namespace child";
}

// Carrier comes up asynchronously after "ip link set up".
bool listBecomes(const std::vector<std::string>& expected)
{
    return omktest::waitUntil(
        [&] {
            std::vector<std::string> v;
            testing::internal::CaptureStderr();
            CNetworkUtility::localAddresses(v, true);
            testing::internal::GetCapturedStderr();
            return v == expected;
        },
        20s);
}

}  // namespace

TEST(CNetworkUtilityNet, OnlyLoopbackGivesLoopbackWithMessageEachTime)
{
    inNamespace({}, [] {
        ip("link set lo up");
        for (int i = 0; i < 2; ++i) {
            CNetworkUtility::Addresses v;
            testing::internal::CaptureStderr();
            EXPECT_EQ(CNetworkUtility::localAddresses(v, true), 1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "本机物理网卡未激活，使用环回IP：127.0.0.1\n");
            EXPECT_EQ(v, CNetworkUtility::Addresses{0x0100007Fu});
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(CNetworkUtility::localAddress(), 0x0100007Fu);
        EXPECT_EQ(CNetworkUtility::lcoalAddressString(), "127.0.0.1");
        testing::internal::GetCapturedStderr();
    });
}

TEST(CNetworkUtilityNet, ListKeepsUpRunningBroadcastInterfacesInOrder)
{
    inNamespace({{"va", "10.0.0.5/8", true}, {"vb", "192.168.1.20/24", true}, {"vc", "10.9.9.9/8", false}},
                [] {
                    // vc lacks a carrier (its peer is down), so it is not running.
                    ASSERT_TRUE(listBecomes({"10.0.0.5", "192.168.1.20"}));
                    EXPECT_TRUE(CNetworkUtility::isLocalAddress(addr("192.168.1.20")));
                    EXPECT_TRUE(CNetworkUtility::isLocalAddress(std::string("10.0.0.5")));
                    EXPECT_FALSE(CNetworkUtility::isLocalAddress(addr("10.9.9.9")));
                    EXPECT_FALSE(CNetworkUtility::isLocalAddress(std::string("10.0.0.")));
                    EXPECT_EQ(CNetworkUtility::lcoalAddressString(), "10.0.0.5");
                });
}

TEST(CNetworkUtilityNet, SelectionByAddressAndMask)
{
    inNamespace({{"va", "10.0.0.5/8", true}, {"vb", "192.168.1.20/24", true}}, [] {
        ASSERT_TRUE(listBecomes({"10.0.0.5", "192.168.1.20"}));
        struct Case { const char* addr; const char* mask; const char* expected; };
        const Case numeric[] = {
            {"192.168.1.77", "255.255.255.0", "192.168.1.20"},  // first in the subnet
            {"192.168.1.77", "255.0.255.0", "10.0.0.5"},        // invalid mask: first address
            {"192.168.1.20", "255.0.255.0", "192.168.1.20"},    // exact match
            {"172.16.0.1", "255.255.0.0", "10.0.0.5"},          // nothing in the subnet
            {"10.200.0.1", "255.0.0.0", "10.0.0.5"},
        };
        for (const auto& c : numeric)
            EXPECT_EQ(text(CNetworkUtility::selectLocalAddress(addr(c.addr), addr(c.mask))), c.expected)
                << c.addr << " " << c.mask;
        const Case texts[] = {
            {"192.168.1.77", "255.255.255.0", "192.168.1.20"},
            {"192.168.1.77", "255.0.255.0", "192.168.1.20"},  // invalid mask becomes 255.0.0.0
            {"192.168.1.77", "300.1.1.1", "10.0.0.5"},        // bad text: the default address
            {"bad", "255.255.255.0", "10.0.0.5"},
        };
        for (const auto& c : texts)
            EXPECT_EQ(text(CNetworkUtility::selectLocalAddress(std::string(c.addr), std::string(c.mask))),
                      c.expected)
                << c.addr << " " << c.mask;
        EXPECT_EQ(CNetworkUtility::selectLocalAddress(0u, addr("255.255.255.0")), CNetworkUtility::localAddress());
        EXPECT_EQ(text(CNetworkUtility::selectLocalAddress(addr("192.168.1.20"))), "192.168.1.20");
        EXPECT_EQ(text(CNetworkUtility::selectLocalAddress(addr("1.1.1.1"))), "10.0.0.5");
    });
}

TEST(CNetworkUtilityNet, DefaultAddressChangesOnlyToOwnAddresses)
{
    inNamespace({{"va", "10.0.0.5/8", true}, {"vb", "192.168.1.20/24", true}}, [] {
        ASSERT_TRUE(listBecomes({"10.0.0.5", "192.168.1.20"}));
        EXPECT_EQ(text(CNetworkUtility::localAddress()), "10.0.0.5");
        EXPECT_FALSE(CNetworkUtility::setDefaultLocalAddress(addr("1.2.3.4")));
        EXPECT_EQ(text(CNetworkUtility::localAddress()), "10.0.0.5");
        EXPECT_TRUE(CNetworkUtility::setDefaultLocalAddress(addr("192.168.1.20")));
        EXPECT_EQ(text(CNetworkUtility::localAddress()), "192.168.1.20");
    });
}

TEST(CNetworkUtilityNet, ConfiguredAddressChoice)
{
    struct Case { const char* ini; std::vector<Veth> veths; std::vector<std::string> list; const char* expected; };
    const Case cases[] = {
        {"[Address]\nDefault = 172.16.5.5\nSubnetMask = 255.255.0.0\n",
         {{"va", "10.0.0.5/8", true}, {"vb", "172.16.9.9/16", true}},
         {"10.0.0.5", "172.16.9.9"},
         "172.16.9.9"},
        // Defaults: 100.1.1.1 in 100.1.0.0/16.
        {"[Other]\nx = 1\n",
         {{"va", "10.0.0.5/8", true}, {"vb", "100.1.7.7/16", true}},
         {"10.0.0.5", "100.1.7.7"},
         "100.1.7.7"},
        {"[Address]\nDefault = 100.1.1.1\n",
         {{"va", "100.1.3.3/16", true}, {"vb", "100.1.1.1/16", true}},
         {"100.1.3.3", "100.1.1.1"},
         "100.1.1.1"},
        {"[Address]\nDefault =\nSubnetMask = nonsense\n",
         {{"va", "10.0.0.5/8", true}, {"vb", "100.1.7.7/16", true}},
         {"10.0.0.5", "100.1.7.7"},
         "10.0.0.5"},
    };
    for (const auto& c : cases) {
        const std::string dir = omktest::makeTempDir("netcfg");
        const std::string file = dir + "/config.ini";
        std::ofstream(file) << c.ini;
        inNamespace(c.veths, [&] {
            ASSERT_TRUE(listBecomes(c.list));
            testing::internal::CaptureStdout();
            base::qnSetCurrentConfigFile(file);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(text(base::qnGetDefaultLocalAddress()), c.expected) << c.ini;
        });
        std::remove(file.c_str());
        std::remove(dir.c_str());
    }
}
