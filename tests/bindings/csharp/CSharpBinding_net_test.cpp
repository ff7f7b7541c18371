// The QNDDS C# binding across processes: mono programs over the generated C#
// Reading (and Blob) publish and take against each other and against C++
// and Java peers over the same IDL, in the loopback-only namespace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "JavaPeers.h"

namespace {

using javatest::domain;
using javatest::expectOk;
using javatest::Peer;

enum Lang { kCSharp, kCpp, kJava };

class CSharpBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The assembly and libqnddscsharp, as a user puts them on mono's and the loader's paths.
        setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
        setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
    }
};

std::vector<std::string> peer(Lang lang, const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    if (lang == kCSharp) {
        argv = {MONO_EXE, "--debug", CSHARP_PEER};
    } else if (lang == kCpp) {
        argv = {CPP_PEER_EXE};
    } else {
        argv = {JAVA_EXE, "-Xss2m", "-cp", JAVA_CLASSPATH, std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH,
                "BindingPeer"};
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

bool haveJava()
{
    return JAVA_EXE[0] != '\0';
}

TEST_F(CSharpBinding, WritesAndTakesInOneProcess)
{
    Peer p(peer(kCSharp, {"local", domain(omktest::kDomainCSharpBindingLocal), "50"}));
    expectOk(p, "local");
}

// Each pair exchanges its samples reliably and in order, the subscriber
// checking every field; the subscriber starts first and says when its reader
// exists, the publisher waits for the match.
TEST_F(CSharpBinding, PairsExchangeAcrossProcesses)
{
    struct Case {
        const char* name;
        Lang pub, sub;
        std::vector<std::string> pubArgs, subArgs;
        const char* pubRole;
        const char* subRole;
    };
    const std::string d = domain(omktest::kDomainCSharpBindingPairs);
    const std::vector<Case> cases = {
        {"C# to C#", kCSharp, kCSharp, {"pub", d, "1000", "cs_to_cs"}, {"sub", d, "1000", "cs_to_cs"}, "pub", "sub"},
        {"C# to C++", kCSharp, kCpp, {"pub", d, "1000", "cs_to_cpp"}, {"sub", d, "1000", "cs_to_cpp"}, "pub", "sub"},
        {"C++ to C#", kCpp, kCSharp, {"pub", d, "1000", "cpp_to_cs"}, {"sub", d, "1000", "cpp_to_cs"}, "pub", "sub"},
        {"C# to Java", kCSharp, kJava, {"pub", d, "1000", "cs_to_java"}, {"sub", d, "1000", "cs_to_java"}, "pub",
         "sub"},
        {"Java to C#", kJava, kCSharp, {"pub", d, "1000", "java_to_cs"}, {"sub", d, "1000", "java_to_cs"}, "pub",
         "sub"},
        {"C# to C#, one sample in fragments", kCSharp, kCSharp, {"blobpub", d}, {"blobsub", d}, "blobpub", "blobsub"},
        {"C# to Java, one sample in fragments", kCSharp, kJava, {"blobpub", d}, {"blobsub", d}, "blobpub", "blobsub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.pub == kJava || c.sub == kJava) && !haveJava()) {
            continue;
        }
        Peer sub(peer(c.sub, c.subArgs));
        ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
        Peer pub(peer(c.pub, c.pubArgs));
        expectOk(pub, c.pubRole);
        expectOk(sub, c.subRole);
    }
}

// A C# writer and a C++ or Java writer of the same key value: the C++ reader
// sees both samples under one instance handle, the key hash on the wire.
TEST_F(CSharpBinding, KeyedWritersOfEveryLanguageAddressOneInstance)
{
    const std::string d = domain(omktest::kDomainCSharpBindingKeys);
    for (Lang other : {kCpp, kJava}) {
        if (other == kJava && !haveJava()) {
            continue;
        }
        SCOPED_TRACE(other == kCpp ? "C# and C++" : "C# and Java");
        const std::string topic = other == kCpp ? "cs_cpp_keys" : "cs_java_keys";
        Peer sub(peer(kCpp, {"keysub", d, topic}));
        ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
        Peer csPub(peer(kCSharp, {"keypub", d, topic}));
        Peer otherPub(peer(other, {"keypub", d, topic}));
        expectOk(csPub, "keypub");
        expectOk(otherPub, "keypub");
        expectOk(sub, "keysub");
    }
}

// The listener runs on library threads; its first call throws, which is
// reported and dropped, and later calls take every sample.
TEST_F(CSharpBinding, ListenerRunsOnLibraryThreadsAndSurvivesAThrow)
{
    const std::string d = domain(omktest::kDomainCSharpBindingListener);
    Peer sub(peer(kCSharp, {"listen", d, "200", "cs_listen"}));
    ASSERT_TRUE(sub.waitFor("READY")) << sub.text;
    Peer pub(peer(kCpp, {"pub", d, "200", "cs_listen"}));
    expectOk(pub, "pub");
    expectOk(sub, "listen");
    EXPECT_NE(std::string::npos, sub.text.find("on_data_available threw")) << sub.text;
    EXPECT_NE(std::string::npos, sub.text.find("thrown by the test's listener")) << sub.text;
}

// Registering the type and creating and deleting a participant with a
// listening reader 100 times: over the second half the heap grows by less
// than a participant's records a round.
TEST_F(CSharpBinding, ParticipantRoundsHoldNoMoreThanTheFirst)
{
    Peer p(peer(kCSharp, {"rounds", domain(omktest::kDomainCSharpBindingRounds), "100"}));
    expectOk(p, "rounds");
}

}  // namespace
