// The generated C example pairs (shapes.idl per example kind, and the OMG
// ShapeType), and C with C++ pairs of one type, run as two processes each,
// one pair at a time, in the examples' domain 1: the subscriber prints a
// sample with the fields the publisher wrote, and the end of its standard
// input runs a C subscriber's clean-up to exit status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ExamplePair.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using examplepair::readUntil;
using examplepair::reap;
using examplepair::spawn;

TEST(CExamples, EachPairExchangesASampleAndTheSubscriberCleansUpAtEndOfInput)
{
    if (!omktest::inIsolatedNetwork()) {
        GTEST_SKIP() << "needs the loopback-only namespace";
    }
    struct Case {
        const char* name;
        std::vector<std::string> pub, sub;
        const char* printed;      // the sample as the subscriber prints it
        const char* profileFrom;  // the example folder whose profile file the pair reads, if any
        bool cCleanUp;            // a C subscriber: end of input ends it with status 0
    };
    const char* const shape = "sample->color(4): BLUE\r\n\r\nsample->x: 7\r\n\r\nsample->y: 11\r\n";
    const char* const shapeType =
        "sample->color(7): MAGENTA\r\n\r\nsample->x: 120\r\n\r\nsample->y: 45\r\n\r\nsample->shapesize: 30\r\n";
    // The C++ examples qnddsgen writes for the same IDL type register the
    // same name: C and C++ peers match both ways. A C++ subscriber waits for
    // ever and is ended.
    const char* const reading = "sample->id: 42\r\n\r\nsample->name(5): gauge\r\n";
    const Case cases[] = {
        {"normal", {EXAMPLE_PUB_NORMAL}, {EXAMPLE_SUB_NORMAL}, shape, nullptr, true},
        {"xml-ex", {EXAMPLE_PUB_XML_EX}, {EXAMPLE_SUB_XML_EX}, shape, "xml-ex", true},
        {"xml-sim", {EXAMPLE_PUB_XML_SIM}, {EXAMPLE_SUB_XML_SIM}, shape, "xml-sim", true},
        {"shapetype", {EXAMPLE_PUB_SHAPETYPE}, {EXAMPLE_SUB_SHAPETYPE}, shapeType, nullptr, true},
        {"C publisher, C++ subscriber", {EXAMPLE_PUB_READINGS}, {EXAMPLE_CPP_SUB_READINGS}, reading, nullptr, false},
        {"C++ publisher, C subscriber", {EXAMPLE_CPP_PUB_READINGS}, {EXAMPLE_SUB_READINGS}, reading, nullptr, true},
        {"C publisher, C++ subscriber (xml-sim)", {EXAMPLE_PUB_READINGS_SIM}, {EXAMPLE_CPP_SUB_READINGS_SIM}, reading,
         "xml-sim", false},
        {"C++ publisher, C subscriber (xml-sim)", {EXAMPLE_CPP_PUB_READINGS_SIM}, {EXAMPLE_SUB_READINGS_SIM}, reading,
         "xml-sim", true},
        {"ShapeType C++ publisher, C subscriber", {EXAMPLE_CPP_PUB_SHAPETYPE}, {EXAMPLE_SUB_SHAPETYPE}, shapeType,
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = omktest::makeTempDir("c_example");
        // The XML kinds read the profile file qnddsgen wrote beside them.
        if (c.profileFrom) {
            std::string profile = std::string(EXAMPLE_OUT_DIR) + "/example_" + c.profileFrom + "/QNDDS_QOS_PROFILES.xml";
            std::error_code e;
            ASSERT_TRUE(std::filesystem::copy_file(profile, dir + "/QNDDS_QOS_PROFILES.xml", e)) << e.message();
        }
        examplepair::PairResult r = examplepair::runPair(c.pub, c.sub, dir, c.printed, c.cCleanUp);
        EXPECT_TRUE(r.received) << r.out;
        EXPECT_NE(r.out.find("received data"), std::string::npos) << r.out;
        // The rest of the output names a failed clean-up step.
        EXPECT_EQ(r.subStatus, 0) << r.out;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
