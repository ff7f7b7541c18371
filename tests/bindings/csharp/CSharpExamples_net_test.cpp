// The C# examples qnddsgen writes with -e, tried as a new user would:
// Demo::Reading generated with -l C# -e, both programs compiled unchanged
// with mcs against QNDDS_CSharp.dll and run with mono as a pair on the
// examples' domain (one pair at a time); the subscriber prints what the
// publisher wrote, then both are ended and reaped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "JavaPeers.h"

namespace {

using javatest::Peer;

bool run(const std::vector<std::string>& argv, const std::string& dir)
{
    Peer p(argv, dir);
    const int status = p.finish(std::chrono::seconds(120));
    EXPECT_EQ(0, status) << argv[0] << ": " << p.text;
    return status == 0;
}

TEST(CSharpExamples, PairRunsAsGenerated)
{
    static_assert(omktest::kDomainCSharpExamples == 80, "the examples' own domain");
    setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
    setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
    const std::string dir = EXAMPLES_DIR;
    ASSERT_TRUE(run({"/bin/rm", "-rf", dir}, "/"));
    ASSERT_TRUE(run({"/bin/mkdir", "-p", dir}, "/"));
    ASSERT_TRUE(run({QNDDSGEN_EXE, "-i", READINGS_IDL, "-d", ".", "-l", "C#", "-e", "NORMAL"}, dir));
    const std::string types = "Demo_Names.cs Reading.cs ReadingDataReader.cs ReadingDataWriter.cs ReadingSeq.cs "
                              "ReadingTypeSupport.cs ";
    for (const char* role : {"publication", "subscription"}) {
        ASSERT_TRUE(run({"/bin/sh", "-c",
                         std::string("\"") + MCS_EXE + "\" -nologo -r:\"" + CSHARP_BINDING + "\" -out:" + role +
                             ".exe " + types + "readings_" + role + ".cs"},
                        dir));
    }
    Peer subscriber({MONO_EXE, "subscription.exe"}, dir);
    ASSERT_TRUE(subscriber.waitFor("QNDDS version")) << subscriber.text;
    Peer publisher({MONO_EXE, "publication.exe"}, dir);
    // The publisher writes one sample a second; the subscriber prints each.
    EXPECT_TRUE(subscriber.waitFor("sample.id: 0")) << subscriber.text << publisher.text;
    EXPECT_EQ(std::string::npos, publisher.text.find("failed")) << publisher.text;
    // Both run until they are ended; the destructors kill and reap them.
}

}  // namespace
