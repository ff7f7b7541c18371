// The QNDDS Java binding across processes: Java programs over the generated
// Java Reading (and Blob) publish and take against each other and against
// C++ peers over the generated C++ Reading, in the loopback-only namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "JavaPeers.h"

namespace {

using javatest::domain;
using javatest::expectOk;
using javatest::Peer;

std::vector<std::string> java(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {JAVA_EXE, "-Xss2m", "-cp", JAVA_CLASSPATH,
                                     std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, "BindingPeer"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> cpp(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {CPP_PEER_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(JavaBinding, WritesAndTakesInOneProcess)
{
    Peer p(java({"local", domain(omktest::kDomainJavaBindingLocal), "50"}));
    expectOk(p, "local");
}

// Each pair exchanges its samples reliably and in order, the subscriber
// checking every field; the subscriber starts first and says when its reader
// exists, the publisher waits for the match.
TEST(JavaBinding, PairsExchangeAcrossProcesses)
{
    struct Case {
        const char* name;
        bool javaPub, javaSub;
        std::vector<std::string> pubArgs, subArgs;
        const char* pubRole;
        const char* subRole;
    };
    const std::string d = domain(omktest::kDomainJavaBindingPairs);
    const std::vector<Case> cases = {
        {"Java to C++", true, false, {"pub", d, "1000", "java_to_cpp"}, {"sub", d, "1000", "java_to_cpp"}, "pub", "sub"},
        {"C++ to Java", false, true, {"pub", d, "1000", "cpp_to_java"}, {"sub", d, "1000", "cpp_to_java"}, "pub", "sub"},
        {"Java to Java", true, true, {"pub", d, "1000", "java_to_java"}, {"sub", d, "1000", "java_to_java"}, "pub",
         "sub"},
        {"Java to Java, one sample in fragments", true, true, {"blobpub", d}, {"blobsub", d}, "blobpub", "blobsub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer sub(c.javaSub ? java(c.subArgs) : cpp(c.subArgs));
        ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
        Peer pub(c.javaPub ? java(c.pubArgs) : cpp(c.pubArgs));
        expectOk(pub, c.pubRole);
        expectOk(sub, c.subRole);
    }
}

// A Java and a C++ writer of the same key value: the C++ reader sees both
// samples under one instance handle, which is the key hash on the wire.
TEST(JavaBinding, KeyedJavaAndCppWritersAddressOneInstance)
{
    const std::string d = domain(omktest::kDomainJavaBindingKeys);
    Peer sub(cpp({"keysub", d, "java_keys"}));
    ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
    Peer javaPub(java({"keypub", d, "java_keys"}));
    Peer cppPub(cpp({"keypub", d, "java_keys"}));
    expectOk(javaPub, "keypub");
    expectOk(cppPub, "keypub");
    expectOk(sub, "keysub");
}

// The listener runs on library threads attached to the JVM; its first call
// throws, which is reported and dropped; after finalize_instance no thread is
// left attached (the Java peer checks and says so).
TEST(JavaBinding, ListenerRunsOnAttachedThreadsAndSurvivesAThrow)
{
    const std::string d = domain(omktest::kDomainJavaBindingListener);
    Peer sub(java({"listen", d, "200", "java_listen"}));
    ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
    Peer pub(cpp({"pub", d, "200", "java_listen"}));
    expectOk(pub, "pub");
    expectOk(sub, "listen");
    EXPECT_NE(std::string::npos, sub.text.find("on_data_available threw")) << sub.text;
    EXPECT_NE(std::string::npos, sub.text.find("thrown by the test's listener")) << sub.text;
}

// The Java type registers the library's type code made from its Java type
// code: the one the generated C++ of the same IDL registers.
TEST(JavaBinding, JavaTypeRegistersTheTypeCodeOfTheCppType)
{
    Peer j(java({"typecode", domain(omktest::kDomainJavaBindingLocal)}));
    Peer c(cpp({"typecode"}));
    ASSERT_EQ(0, j.finish()) << j.text;
    ASSERT_EQ(0, c.finish()) << c.text;
    auto code = [](const std::string& text) {
        const size_t at = text.find("TYPECODE<");
        return at == std::string::npos ? std::string() : text.substr(at, text.find(">\n", at) - at);
    };
    EXPECT_FALSE(code(c.text).empty()) << c.text;
    EXPECT_EQ(code(c.text), code(j.text));
}

TEST(JavaBinding, JvmExitsWhenTheProgramSkipsTheCleanUp)
{
    Peer p(java({"exitonly", domain(omktest::kDomainJavaBindingLocal)}));
    EXPECT_EQ(0, p.finish(std::chrono::seconds(60))) << p.text;
}

}  // namespace
