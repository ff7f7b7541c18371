// The generated C++ remote-procedure-call code of an interface over every
// parameter kind, run as a service process and client processes in the
// loopback-only namespace, each on its own reserved domain: every value the
// client gets is the one the service computed; without a service a call fails
// within the client's wait; a reply that comes after its call gave up is not
// the next call's answer; two clients at once get their own answers; bounded
// strings are refused on both sides; and the generated example pair runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "ExamplePair.h"
#include "GenRun.h"
#include "TestSupport.h"

namespace {

using examplepair::reap;
using examplepair::spawn;

// A service process that ends when its input does; always reaped.
class ServiceProcess
{
public:
    ServiceProcess(const std::vector<std::string>& argv)
    {
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0)
            return;
        char name[] = "/tmp/rpc_service_XXXXXX";
        int log = mkstemp(name);
        m_log = name;
        m_pid = spawn(argv, ".", input[0], log);
        close(input[0]);
        close(log);
        m_input = input[1];
    }
    ~ServiceProcess()
    {
        stop();
        unlink(m_log.c_str());
    }
    // What it printed, for the failure messages.
    std::string output() const { return gentest::readFile(m_log); }
    // The exit status after the end of its input, or -1000 when it had to be killed.
    int stop()
    {
        if (m_pid <= 0)
            return m_status;
        close(m_input);
        m_status = reap(m_pid, std::chrono::seconds(20));
        if (m_status == -1000) {
            kill(m_pid, SIGKILL);
            reap(m_pid, std::chrono::seconds(10));
        }
        m_pid = -1;
        return m_status;
    }
    // Ends it at once (the example service loops for ever).
    void kill9()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        m_status = reap(m_pid, std::chrono::seconds(10));
        close(m_input);
        m_pid = -1;
    }
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_status = -1000;
    std::string m_log;
};

std::string domain(int d) { return std::to_string(d); }

gentest::RunResult client(const char* exe, int d, const std::string& scenario, const std::string& tag = "0")
{
    return gentest::runProgram(exe, {"client", domain(d), scenario, tag}, ".", std::chrono::seconds(90));
}

class CppRPC : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!omktest::inIsolatedNetwork())
            GTEST_SKIP() << "needs the loopback-only namespace";
    }
};

struct Variant
{
    const char* name;
    const char* exe;
};
const Variant kVariants[] = {{"default bounds", RPC_PAIR_DEFAULT}, {"unbounded (-u)", RPC_PAIR_UNBOUNDED}};

TEST_F(CppRPC, EveryOperationReturnsWhatTheServiceComputed)
{
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        ServiceProcess service({v.exe, "service", domain(omktest::kDomainCppRpcCalls)});
        ASSERT_TRUE(service.started());
        auto r = client(v.exe, omktest::kDomainCppRpcCalls, "calls", "3");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("calls done, 0 failures"), std::string::npos) << r.out;
        EXPECT_EQ(service.stop(), 0) << service.output();
    }
}

TEST_F(CppRPC, WithoutAServiceACallFailsWithinItsWaitAndLeavesItsOutParameters)
{
    auto r = client(RPC_PAIR_DEFAULT, omktest::kDomainCppRpcNoService, "noservice");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("send request failed"), std::string::npos) << r.out;
}

TEST_F(CppRPC, AReplyAfterItsCallGaveUpIsNotTheNextCallsAnswer)
{
    ServiceProcess service({RPC_PAIR_DEFAULT, "service", domain(omktest::kDomainCppRpcLateReply)});
    ASSERT_TRUE(service.started());
    auto r = client(RPC_PAIR_DEFAULT, omktest::kDomainCppRpcLateReply, "late");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("wait_for_replies failed"), std::string::npos) << r.out;
    EXPECT_EQ(service.stop(), 0) << service.output();
}

TEST_F(CppRPC, TwoClientsCallingOneServiceAtOnceEachGetTheirOwnAnswers)
{
    ServiceProcess service({RPC_PAIR_DEFAULT, "service", domain(omktest::kDomainCppRpcTwoClients)});
    ASSERT_TRUE(service.started());
    // Both run their calls at the same time; each checks the answers to its own values.
    pid_t other = fork();
    if (other == 0) {
        auto r = client(RPC_PAIR_DEFAULT, omktest::kDomainCppRpcTwoClients, "many", "2");
        _exit(r.status == 0 ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    auto first = client(RPC_PAIR_DEFAULT, omktest::kDomainCppRpcTwoClients, "many", "1");
    const int otherStatus = reap(other, std::chrono::seconds(120));
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(otherStatus, 0);
    EXPECT_EQ(service.stop(), 0) << service.output();
}

TEST_F(CppRPC, BoundedStringsAreRefusedOnTheClientAndTheServiceSide)
{
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        ServiceProcess service({v.exe, "service", domain(omktest::kDomainCppRpcBounds)});
        ASSERT_TRUE(service.started());
        auto r = client(v.exe, omktest::kDomainCppRpcBounds, "bounds");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("who can not exceed 8 bytes."), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("send request failed"), std::string::npos) << r.out;
        EXPECT_EQ(service.stop(), 0) << service.output();
    }
}

TEST_F(CppRPC, GeneratedExampleClientAndServiceRunAsTwoProcesses)
{
    // Both skeletons use the examples' domain; the service loops for ever.
    ServiceProcess service({RPC_SERVICE_EXAMPLE});
    ASSERT_TRUE(service.started());
    auto r = gentest::runProgram(RPC_CLIENT_EXAMPLE, {}, ".", std::chrono::seconds(60));
    EXPECT_EQ(r.status, 0) << r.out;
    service.kill9();
}

}  // namespace
