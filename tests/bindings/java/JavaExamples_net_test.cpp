// The Java examples qnddsgen writes with -e, tried as a new user would: for
// each kind, Demo::Reading generated with -l JAVA into a folder whose empty
// template folder the first run fills; the subscriber's template is edited to
// pause long enough to see samples and a second run writes the examples from
// it; both examples compile unchanged against qndds.jar and run as a pair on
// the examples' domain (one pair at a time), each ending on its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JavaPeers.h"

namespace {

using javatest::Peer;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool run(const std::vector<std::string>& argv, const std::string& dir, std::string* out = nullptr)
{
    Peer p(argv, dir);
    const int status = p.finish(std::chrono::seconds(120));
    if (out != nullptr) {
        *out = p.text;
    }
    EXPECT_EQ(0, status) << argv[0] << ": " << p.text;
    return status == 0;
}

std::vector<std::string> javaRun(const std::string& cls)
{
    return {JAVA_EXE, "-cp", std::string("classes:") + JAVA_JAR,
            std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, cls};
}

TEST(JavaExamples, EachKindRunsAsAPairFromItsTemplates)
{
    struct Case {
        const char* kind;
        const char* style;
    };
    const std::vector<Case> cases = {{"normal", "Standard"}, {"xml-ex", "Extension"}, {"xml-sim", "Simplify"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string dir = std::string(EXAMPLES_DIR) + "/" + c.kind;
        const std::string templates = dir + "/template/" + c.style + "/java";
        ASSERT_TRUE(run({"/bin/rm", "-rf", dir}, "/"));
        ASSERT_TRUE(run({"/bin/mkdir", "-p", templates}, "/"));
        const std::vector<std::string> gen = {QNDDSGEN_EXE, "-i", READINGS_IDL, "-d", ".", "-l", "JAVA", "-e", c.kind};
        ASSERT_TRUE(run(gen, dir));
        // The first run left the built-in templates; the subscriber's gets a longer pause.
        std::string sub = readFile(templates + "/subExample.java");
        const std::string pause = "Thread.sleep(1000);";
        const size_t at = sub.find(pause);
        ASSERT_NE(std::string::npos, at) << sub;
        sub.replace(at, pause.size(), "Thread.sleep(14000);");
        std::ofstream(templates + "/subExample.java", std::ios::binary) << sub;
        std::string said;
        ASSERT_TRUE(run(gen, dir, &said));
        EXPECT_NE(std::string::npos, said.find("template/" + std::string(c.style) + "/java/subExample.java")) << said;
        ASSERT_NE(std::string::npos, readFile(dir + "/Reading_subscription.java").find("Thread.sleep(14000);"));
        ASSERT_TRUE(run({"/bin/sh", "-c", std::string("\"") + JAVAC_EXE + "\" -encoding GBK -cp \"" + JAVA_JAR +
                                              "\" -d classes Demo/*.java Reading_publication.java "
                                              "Reading_subscription.java"},
                        dir));
        Peer subscriber(javaRun("Reading_subscription"), dir);
        ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
        Peer publisher(javaRun("Reading_publication"), dir);
        EXPECT_EQ(0, publisher.finish()) << publisher.text;
        EXPECT_EQ(0, subscriber.finish()) << subscriber.text;
        EXPECT_NE(std::string::npos, subscriber.text.find("Receive data.")) << subscriber.text;
        EXPECT_NE(std::string::npos, publisher.text.find("rite a data")) << publisher.text;
    }
}

}  // namespace
