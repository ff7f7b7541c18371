// The build projects qnddsgen writes, used as a new user would: make builds
// the example programs against the staged QNDDS folder, and the programs so
// built exchange a sample in the loopback-only namespace.
#include <gtest/gtest.h>

#include <fstream>

#include "ExamplePair.h"
#include "ProjectSupport.h"

namespace {

using namespace projecttest;

// Make in `dir` with its output collected; -j2 keeps the shared machine usable.
gentest::RunResult make(const std::string& dir, std::vector<std::string> args,
                        const std::vector<std::string>& environment = {})
{
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back("make");
    argv.push_back("-j2");
    argv.insert(argv.end(), args.begin(), args.end());
    return gentest::runProgram("/usr/bin/env", {argv.begin() + 1, argv.end()}, dir, std::chrono::minutes(10));
}

bool haveGcc()
{
    // The written files name gcc and g++; a library built by another compiler may not link.
    return std::string(PROJECT_CXX_COMPILER_ID) == "GNU" && fs::exists("/usr/bin/make");
}

// The written subscriber prints each sample it takes; the written publisher
// sends its sample as created, the key 0.
const char* const kReceived = "sample->id: 0\r\n";

TEST(ProjectBuild, MakefileProjectBuildsBothProgramsThatExchangeASample)
{
    if (!haveGcc())
        GTEST_SKIP() << "needs gcc and make";
    struct Case {
        const char* language;
        const char* extension;
    };
    const Case cases[] = {{"C", ".c"}, {"C++", ".cpp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Generated r = generateIn("project_build", "Shapes.idl", c.language, "LINUXMAKEFILE", {"-e", "NORMAL"});
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        ASSERT_TRUE(fs::exists(r.out() + "/Shapes_publication" + c.extension));
        const std::string home = std::string("QNDDS_HOME=") + QNDDS_SDK_DIR;
        const std::string flags = std::string("COMMONFLAGS=") + PROJECT_SANITIZER_FLAGS;
        struct Build {
            const char* config;
            std::string commonFlags;
            const char* folder;
        };
        std::vector<Build> builds = {{"CONFIG=RELEASE", flags, "Release"}, {"CONFIG=DEBUG", flags, "Debug"}};
        // An unsanitized library links into a sanitizer build as well.
        if (std::string(PROJECT_SANITIZER_FLAGS).empty())
            builds.insert(builds.begin(), {"CONFIG=DEBUG", "COMMONFLAGS=-fsanitize=address", "Debug"});
        for (std::size_t i = 0; i < builds.size(); ++i) {
            const Build& b = builds[i];
            SCOPED_TRACE(std::string(b.config) + " " + b.commonFlags);
            for (const char* makefile : {"pubMakefile", "subMakefile"}) {
                auto built = make(r.out(), {"-f", makefile, home, b.config, b.commonFlags});
                ASSERT_EQ(built.status, 0) << built.out;
            }
            EXPECT_TRUE(fs::exists(r.out() + "/" + b.folder + "/Shapes_publication"));
            EXPECT_TRUE(fs::exists(r.out() + "/" + b.folder + "/Shapes_subscription"));
            if (i + 1 < builds.size() && std::string(b.folder) == builds[i + 1].folder) {
                ASSERT_EQ(make(r.out(), {"-f", "pubMakefile", "clean", home, b.config}).status, 0);
                EXPECT_FALSE(fs::exists(r.out() + "/" + b.folder)) << "clean removes the build folder";
            }
        }
        if (omktest::inIsolatedNetwork()) {
            // A C subscriber cleans up at the end of its input, a C++ one waits for ever.
            const bool cleanUp = std::string(c.language) == "C";
            auto pair = examplepair::runPair({r.out() + "/Debug/Shapes_publication"},
                                             {r.out() + "/Debug/Shapes_subscription"}, r.out() + "/Debug", kReceived,
                                             cleanUp);
            EXPECT_TRUE(pair.received) << pair.out;
            EXPECT_NE(pair.out.find("received data"), std::string::npos) << pair.out;
            EXPECT_EQ(pair.subStatus, 0) << pair.out;
        }
        ASSERT_EQ(make(r.out(), {"-f", "pubMakefile", "clean", home, "CONFIG=RELEASE"}).status, 0);
        EXPECT_FALSE(fs::exists(r.out() + "/Release"));
        fs::remove_all(r.dir);
    }
}

// With an interface the two programs are the remote-procedure-call client and
// service, built from the six files of the interface as well.
TEST(ProjectBuild, MakefileProjectOfAnInterfaceBuildsItsClientAndService)
{
    if (!haveGcc())
        GTEST_SKIP() << "needs gcc and make";
    const std::string dir = freshDir("project_rpc_build");
    {
        std::ofstream idl(dir + "/Adder.idl");
        idl << "module S { @Service interface Adder { long add(in long a, inout string text); }; };\n";
    }
    auto r = generate(dir, "Adder.idl", "C++", "LINUXMAKEFILE", {"-e", "NORMAL"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string home = std::string("QNDDS_HOME=") + QNDDS_SDK_DIR;
    const std::string flags = std::string("COMMONFLAGS=") + PROJECT_SANITIZER_FLAGS;
    for (const char* makefile : {"pubMakefile", "subMakefile"}) {
        auto built = make(dir + "/out", {"-f", makefile, home, "CONFIG=RELEASE", flags});
        ASSERT_EQ(built.status, 0) << built.out;
    }
    EXPECT_TRUE(fs::exists(dir + "/out/Release/Adder_publication"));
    EXPECT_TRUE(fs::exists(dir + "/out/Release/Adder_subscription"));
    fs::remove_all(dir);
}

TEST(ProjectBuild, EclipseProjectsBuildWithTheFolderInTheCompilersPaths)
{
    if (!haveGcc())
        GTEST_SKIP() << "needs gcc and make";
    struct Case {
        const char* language;
        const char* extension;
        const char* libs;  // objects.mk's libraries
    };
    const Case cases[] = {{"C", ".c", "-lQNDDSCzd -lpthread -lstdc++"}, {"C++", ".cpp", "-lQNDDSCppzd -lpthread"}};
    const std::string sdk = QNDDS_SDK_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Generated r = generateIn("project_eclipse_build", "Shapes.idl", c.language, "LINUXECLIPSE", {"-e", "NORMAL"});
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        ASSERT_TRUE(fs::exists(r.out() + "/Shapes_publication" + c.extension));
        const std::string own = std::string(c.language) == "C" ? "CInterface" : "CPlusPlusInterface";
        const std::vector<std::string> env = {"CPATH=" + sdk + "/include/" + own + ":" + sdk + "/include/QNDDSCoreInterface",
                                              "LIBRARY_PATH=" + sdk + "/lib"};
        for (const char* kind : {"publication", "subscription"}) {
            // A sanitized library needs its run-time at link time.
            auto built = make(r.out() + "/" + kind, {std::string("LIBS=") + c.libs + " " + PROJECT_SANITIZER_FLAGS}, env);
            ASSERT_EQ(built.status, 0) << built.out;
            EXPECT_TRUE(fs::exists(r.out() + "/" + kind + "/Shapes_" + kind));
        }
        if (omktest::inIsolatedNetwork()) {
            auto pair = examplepair::runPair({r.out() + "/publication/Shapes_publication"},
                                             {r.out() + "/subscription/Shapes_subscription"}, r.out(), kReceived,
                                             std::string(c.language) == "C");
            EXPECT_TRUE(pair.received) << pair.out;
        }
        fs::remove_all(r.dir);
    }
}

}  // namespace
