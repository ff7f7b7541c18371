// The remote-procedure-call files qnddsgen writes with -l C++ for an IDL
// interface, and the client and service examples with -e: the worked example
// and operations without parameters, with two out parameters and with a
// string result, in both module modes, compared whole; and the names an
// included IDL file's six files use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

const char* const kSuffixes[] = {"RPC.h",     "RPC.cpp",     "Client.h",        "Client.cpp",
                                 "Service.h", "Service.cpp", "_clientMain.cpp", "_serviceMain.cpp"};

class CppRPCFiles : public ::testing::Test
{
protected:
    void SetUp() override { dir = omktest::makeTempDir("qnddsgen_cpp_rpc"); }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

// The reviewed texts are kept in UTF-8; the files carry their Chinese in GB2312.
std::string golden(const std::string& path)
{
    std::string out;
    EXPECT_TRUE(gb2312FromUtf8(readFile(path), out)) << path;
    return out;
}

struct Case
{
    const char* idl;
    const char* mode;
    const char* goldenDir;
};

TEST_F(CppRPCFiles, SixFilesAndBothExamplesWholeInBothModuleModes)
{
    // Calc sits at file level, so both modes write the same text; Ops sits in a module.
    const Case cases[] = {{"calc", "namespace", "calc"},
                          {"calc", "prefix", "calc"},
                          {"ops", "namespace", "ops_namespace"},
                          {"ops", "prefix", "ops_prefix"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.idl) + " " + c.mode);
        std::system(("rm -rf '" + dir + "/out'").c_str());
        auto r = gentest::runGen({"-i", std::string(QNDDSGEN_TEST_DIR) + "/cpp/rpc/" + c.idl + ".idl", "-d", "out",
                                  "-l", "C++", "-m", c.mode, "-e", "normal"},
                                 dir);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
        for (const char* suffix : kSuffixes) {
            const std::string name = std::string(c.idl) + suffix;
            EXPECT_EQ(readFile(dir + "/out/" + name),
                      golden(std::string(QNDDSGEN_TEST_DIR) + "/cpp/rpc/" + c.goldenDir + "/" + name))
                << name;
        }
        // The examples of an interface run replace the publication examples.
        EXPECT_TRUE(readFile(dir + "/out/" + c.idl + "_publication.cpp").empty());
        EXPECT_TRUE(readFile(dir + "/out/" + c.idl + "_subscription.cpp").empty());
    }
}

TEST_F(CppRPCFiles, ExamplesTakeTheFileLevelInterfacesInOrderAndNoModule)
{
    auto r = gentest::runGen(
        {"-i", std::string(QNDDSGEN_TEST_DIR) + "/cpp/rpc/two.idl", "-d", "out", "-l", "C++", "-e", "normal"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* suffix : {"_clientMain.cpp", "_serviceMain.cpp"}) {
        const std::string name = std::string("two") + suffix;
        EXPECT_EQ(readFile(dir + "/out/" + name), golden(std::string(QNDDSGEN_TEST_DIR) + "/cpp/rpc/two/" + name))
            << name;
    }
    // The module's interface is in the type files all the same.
    EXPECT_NE(readFile(dir + "/out/twoClient.h").find("namespace M\n{\nclass CClient{"), std::string::npos);
}

TEST_F(CppRPCFiles, EachIdlFileNamesItsOwnFilesAndAFileWithoutInterfacesGetsFramesOnly)
{
    std::system(("cp '" QNDDSGEN_TEST_DIR "/cpp/rpc/calc.idl' '" + dir + "/calc.idl'").c_str());
    {
        std::ofstream main(dir + "/app.idl");
        main << "#include <calc.idl>\nstruct Plain { long x; };\n";
    }
    auto r = gentest::runGen({"-i", "app.idl", "-d", "out", "-l", "C++"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // The included file's interface: its files name it, not the main file.
    const std::string calcDir = std::string(QNDDSGEN_TEST_DIR) + "/cpp/rpc/calc/";
    for (const char* suffix : {"RPC.h", "RPC.cpp", "Client.h", "Client.cpp", "Service.h", "Service.cpp"})
        EXPECT_EQ(readFile(dir + "/out/calc" + std::string(suffix)), golden(calcDir + "calc" + suffix)) << suffix;
    // The main file without interfaces: prologues and epilogues of its own name.
    std::string banner;
    ASSERT_TRUE(gb2312FromUtf8("/*************************************************************/\n"
                               "/*           此文件由编译器生成，请勿随意修改                */\n"
                               "/*************************************************************/\n",
                               banner));
    EXPECT_EQ(readFile(dir + "/out/appRPC.h"), "#ifndef appRPC_h__\n#define appRPC_h__\n" + banner +
                                                   "\n#include \"app.h\"\n#include \"appDataReader.h\"\n"
                                                   "#include \"appDataWriter.h\"\n#include \"appTypeSupport.h\"\n"
                                                   "#include \"QNDDSRPCRequester.h\"\n#include \"QNDDSRPCReplier.h\"\n"
                                                   "#include \"DomainParticipantFactory.h\"\n\n#endif\n\n");
    EXPECT_EQ(readFile(dir + "/out/appRPC.cpp"), banner + "#include \"appRPC.h\"\n\n");
    EXPECT_EQ(readFile(dir + "/out/appClient.h"), "#ifndef appClient_h__\n#define appClient_h__\n" + banner +
                                                      "\n#include \"appRPC.h\"\n#include \"QNDDSRPCListener.h\"\n"
                                                      "#include <string>\n\n#endif\n\n");
    EXPECT_EQ(readFile(dir + "/out/appClient.cpp"), banner + "#include \"appClient.h\"\n#include <string.h>\n\n");
    EXPECT_EQ(readFile(dir + "/out/appService.h"), "#ifndef appService_h__\n#define appService_h__\n" + banner +
                                                       "\n#include \"appRPC.h\"\n#include <string>\n\n#endif\n\n");
    EXPECT_EQ(readFile(dir + "/out/appService.cpp"), banner + "#include \"appService.h\"\n#include <string.h>\n\n");
}

}  // namespace
