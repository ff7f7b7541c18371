// Java clients and a Java service of the generated RPC classes of the Rich
// interface, each a process of the loopback-only namespace: every operation
// returns the service's results with inout and out holders carried back,
// 200 calls in a row all answer, two clients calling at once each get their
// own replies, and a client without a service returns after its reply wait
// with the failure visible and its holders unchanged; and the example mains
// run as they are written; and a Java client calls the C++ test service.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "JavaPeers.h"

namespace {

using javatest::Peer;

const std::string kDomain = std::to_string(static_cast<unsigned>(omktest::kDomainJavaRpc));

std::vector<std::string> java(const std::vector<std::string>& args, const char* mainClass = "RpcPeer",
                              const char* classPath = JAVA_CLASSPATH)
{
    std::vector<std::string> argv = {JAVA_EXE, "-Xss2m", "-cp", classPath,
                                     std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, mainClass};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(JavaRpc, ClientsGetTheirOwnResultsFromAServiceProcess)
{
    struct Case {
        const char* name;
        int clients;
    };
    const Case cases[] = {{"one client, 200 calls", 1}, {"two clients at once", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer service(java({"service", kDomain, "120"}));
        ASSERT_TRUE(service.waitFor("SERVING")) << service.text;
        std::vector<std::unique_ptr<Peer>> clients;
        // Distinct ids make each client's arguments, and so its expected results, its own.
        for (int i = 0; i < c.clients; ++i)
            clients.push_back(std::make_unique<Peer>(java({"client", kDomain, std::to_string(i + 1), "200"})));
        for (auto& p : clients)
            expectOk(*p, "client");
        // The destructor kills and reaps the service.
    }
}

TEST(JavaRpc, ClientWithoutServiceFailsAfterTheReplyWait)
{
    Peer p(java({"absent", kDomain}));
    expectOk(p, "absent");
}

// The example mains as qnddsgen wrote them: the service serves its 30
// seconds and ends, the client makes its client and ends, both cleanly.
TEST(JavaRpc, ExampleMainsRunAsWritten)
{
    Peer service(java({}, "RichService_main"));
    Peer client(java({}, "RichClient_main"));
    const int clientStatus = client.finish(std::chrono::seconds(60));
    EXPECT_EQ(0, clientStatus) << client.text;
    const int serviceStatus = service.finish(std::chrono::seconds(90));
    EXPECT_EQ(0, serviceStatus) << service.text;
}

// The C++ service serves until its input ends.
TEST(JavaRpc, JavaClientCallsTheCppService)
{
    Peer service({CPP_RPC_SERVICE_EXE, "service", kDomain}, ".", true);
    ASSERT_TRUE(service.waitFor("service ready")) << service.text;
    Peer client(java({kDomain}, "CppServicePeer", JAVA_CPP_CLASSPATH));
    expectOk(client, "cppservice");
    service.closeInput();
    EXPECT_EQ(0, service.finish(std::chrono::seconds(30))) << service.text;
}

}  // namespace
