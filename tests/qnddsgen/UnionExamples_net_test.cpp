// Union example pairs as qnddsgen writes them with -e normal, publishers
// unchanged, so that they send their samples as the initializers leave them:
// - c/examples/choice.idl, an enum-switched union without a default inside a
//   struct with arrays and enums, as a C, C++, Java and C# pair each: the
//   subscriber takes every sample, with the first literal and zeros;
// - c/examples/pick.idl, a union without a default whose new samples select
//   no case, from a C publisher to a C, C++, Java and C# subscriber: each
//   takes the discriminator alone.
// The pairs run one at a time on the examples' domain; the Java and C#
// programs are generated and compiled here (javac, mcs), the C and C++ ones
// at build time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExamplePair.h"
#include "GenRun.h"
#include "JavaPeers.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using examplepair::occurrences;
using gentest::edit;
using javatest::Peer;

bool run(const std::vector<std::string>& argv, const std::string& dir)
{
    Peer p(argv, dir);
    const int status = p.finish(std::chrono::seconds(180));
    EXPECT_EQ(0, status) << argv[0] << ": " << p.text;
    return status == 0;
}

struct Folder
{
    explicit Folder(const char* name) : path(omktest::makeTempDir(name)) {}
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

// A C or C++ pair until the subscriber has printed `each` `count` times.
examplepair::PairResult nativePair(const char* pub, const char* sub, const std::string& each, std::size_t count,
                                   bool cleanUp)
{
    Folder dir("union_pair");
    return examplepair::runPairUntil(
        {pub}, {sub}, dir.path, [&](const std::string& out) { return occurrences(out, each) >= count; }, cleanUp);
}

bool haveJava() { return std::string(JAVA_EXE).size() > 0 && std::string(JAVAC_EXE).size() > 0; }
bool haveCSharp() { return std::string(MONO_EXE).size() > 0 && std::string(MCS_EXE).size() > 0; }

// The Java examples of `idl` compiled in `dir`; the subscriber listens for
// `listenMs` and, when asked, on the C examples' topic.
bool javaExamples(const std::string& idl, const std::string& dir, const std::string& type, int listenMs, bool cTopic)
{
    if (!run({QNDDSGEN_EXE, "-i", idl, "-d", ".", "-l", "JAVA", "-e", "normal"}, dir))
        return false;
    const std::string sub = dir + "/" + type + "_subscription.java";
    EXPECT_TRUE(edit(sub, "Thread.sleep(1000);", "Thread.sleep(" + std::to_string(listenMs) + ");"));
    if (cTopic) {
        EXPECT_TRUE(edit(sub, "\"TestTopicName\"", "\"example\""));
    }
    return run({"/bin/sh", "-c",
                std::string("mkdir -p classes && \"") + JAVAC_EXE + "\" -encoding GBK -cp \"" + JAVA_JAR +
                    "\" -d classes $(find . -name '*.java')"},
               dir);
}

std::vector<std::string> javaRun(const std::string& cls)
{
    return {JAVA_EXE, "-cp", std::string("classes:") + JAVA_JAR,
            std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, cls};
}

// The C# examples of `idl` compiled in `dir` as publication.exe and
// subscription.exe; the subscriber, when asked, on the C examples' domain and topic.
bool csharpExamples(const std::string& idl, const std::string& dir, const std::string& base, bool cPeer)
{
    setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
    setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
    if (!run({QNDDSGEN_EXE, "-i", idl, "-d", ".", "-l", "C#", "-e", "normal"}, dir))
        return false;
    if (cPeer) {
        const std::string sub = dir + "/" + base + "_subscription.cs";
        EXPECT_TRUE(edit(sub, "uint domain_id = 80;", "uint domain_id = 1;"));
        EXPECT_TRUE(edit(sub, "\"TestTopicName\"", "\"example\""));
    }
    for (const std::string role : {"publication", "subscription"}) {
        std::string types;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() == ".cs" && name.find("_publication") == std::string::npos &&
                name.find("_subscription") == std::string::npos)
                types += " " + name;
        }
        if (!run({"/bin/sh", "-c",
                  std::string("\"") + MCS_EXE + "\" -nologo -r:\"" + CSHARP_BINDING + "\" -out:" + role + ".exe" +
                      types + " " + base + "_" + role + ".cs"},
                 dir))
            return false;
    }
    return true;
}

TEST(UnionExamples, EnumSwitchedUnionPairTakesEveryInitializedSampleInEachLanguage)
{
    if (!omktest::inIsolatedNetwork())
        GTEST_SKIP() << "needs the loopback-only namespace";
    {
        SCOPED_TRACE("C");
        // A sample's last printed line ends the wait, so three are printed whole.
        auto r = nativePair(EXAMPLE_C_PUB_CHOICE, EXAMPLE_C_SUB_CHOICE, "sample->_u.ticks: 0\r\n", 3, true);
        EXPECT_TRUE(r.received) << r.out;
        EXPECT_EQ(r.subStatus, 0) << r.out;
        // The enum at its first literal, the arrays zero, the union on the first literal's case.
        for (const char* printed : {"sample->mode: 3\r\n", "gridArray[3]: 0\r\n", "modesArray[1]: 3\r\n",
                                    "sample->_d: 3\r\n", "sample->_u.ticks: 0\r\n"})
            EXPECT_GE(occurrences(r.out, printed), 3u) << printed << "\n" << r.out;
    }
    {
        SCOPED_TRACE("C++");
        auto r = nativePair(EXAMPLE_CPP_PUB_CHOICE, EXAMPLE_CPP_SUB_CHOICE, "sample->_u.ticks: 0\r\n", 3, false);
        EXPECT_TRUE(r.received) << r.out;
        for (const char* printed : {"sample->mode: 3\r\n", "gridArray[3]: 0\r\n", "modesArray[1]: 3\r\n",
                                    "sample->_d: 3\r\n", "sample->_u.ticks: 0\r\n"})
            EXPECT_GE(occurrences(r.out, printed), 3u) << printed << "\n" << r.out;
    }
    if (haveJava()) {
        SCOPED_TRACE("Java");
        Folder dir("union_java");
        ASSERT_TRUE(javaExamples(CHOICE_IDL, dir.path, "Panel", 16000, false));
        Peer subscriber(javaRun("Panel_subscription"), dir.path);
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher(javaRun("Panel_publication"), dir.path);
        EXPECT_EQ(0, publisher.finish()) << publisher.text;
        EXPECT_EQ(0, subscriber.finish()) << subscriber.text;
        // Ten samples written one a second; the first may go before the reader is matched.
        EXPECT_EQ(occurrences(publisher.text, "Write a data ."), 10u) << publisher.text;
        EXPECT_GE(occurrences(subscriber.text, "Receive data."), 9u) << subscriber.text << publisher.text;
    }
    if (haveCSharp()) {
        SCOPED_TRACE("C#");
        Folder dir("union_csharp");
        ASSERT_TRUE(csharpExamples(CHOICE_IDL, dir.path, "choice", false));
        Peer subscriber({MONO_EXE, "subscription.exe"}, dir.path);
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher({MONO_EXE, "publication.exe"}, dir.path);
        // The union prints its own members' names: _d and the case's, the case last.
        EXPECT_TRUE(examplepair::readUntil(subscriber.out, subscriber.text,
                                           examplepair::Clock::now() + std::chrono::seconds(30),
                                           [&] { return occurrences(subscriber.text, "sample.ticks: 0\n") >= 3; }))
            << subscriber.text << publisher.text;
        for (const char* printed : {"sample.mode: IDLE\n", "sample.grid[3]: 0\n", "sample.modes[1]: IDLE\n",
                                    "sample._d: 3\n"})
            EXPECT_GE(occurrences(subscriber.text, printed), 3u) << printed << "\n" << subscriber.text;
        EXPECT_EQ(std::string::npos, publisher.text.find("failed")) << publisher.text;
    }
}

TEST(UnionExamples, DiscriminatorWithoutACaseFromACPublisherIsTakenByEveryReader)
{
    if (!omktest::inIsolatedNetwork())
        GTEST_SKIP() << "needs the loopback-only namespace";
    // The C initializer's discriminator, -0x1234 as a short, selects no case.
    {
        SCOPED_TRACE("C subscriber");
        auto r = nativePair(EXAMPLE_C_PUB_PICK, EXAMPLE_C_SUB_PICK, "sample->_d: -4660\r\n", 3, true);
        EXPECT_TRUE(r.received) << r.out;
        EXPECT_EQ(r.subStatus, 0) << r.out;
    }
    {
        SCOPED_TRACE("C++ subscriber");
        auto r = nativePair(EXAMPLE_C_PUB_PICK, EXAMPLE_CPP_SUB_PICK, "sample->_d: -4660\r\n", 3, false);
        EXPECT_TRUE(r.received) << r.out;
    }
    if (haveJava()) {
        SCOPED_TRACE("Java subscriber");
        Folder dir("pick_java");
        ASSERT_TRUE(javaExamples(PICK_IDL, dir.path, "Pick", 8000, true));
        Peer subscriber(javaRun("Pick_subscription"), dir.path);
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher({EXAMPLE_C_PUB_PICK}, dir.path);
        EXPECT_EQ(0, subscriber.finish()) << subscriber.text;
        EXPECT_GE(occurrences(subscriber.text, "Receive data."), 3u) << subscriber.text << publisher.text;
    }
    if (haveCSharp()) {
        SCOPED_TRACE("C# subscriber");
        Folder dir("pick_csharp");
        ASSERT_TRUE(csharpExamples(PICK_IDL, dir.path, "pick", true));
        Peer subscriber({MONO_EXE, "subscription.exe"}, dir.path);
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher({EXAMPLE_C_PUB_PICK}, dir.path);
        EXPECT_TRUE(examplepair::readUntil(subscriber.out, subscriber.text,
                                           examplepair::Clock::now() + std::chrono::seconds(30),
                                           [&] { return occurrences(subscriber.text, "sample._d: -4660") >= 3; }))
            << subscriber.text << publisher.text;
    }
}

}  // namespace
