// One IDL interface (rpc/calc.idl: in, inout and out parameters of every
// kind, a string result, an attribute) through every target, with and
// without @Service: qnddsgen ends with success and the warning of its rule,
// and everything it wrote, examples included, compiles with the target's
// compiler (C and C++ programs also link with the library). C++ and Java
// write the RPC code of a served interface only; C, C#, XRCE-C and MEX leave
// a served interface's request and reply types out. A struct marked as an
// RPC request or reply type fails the run where no RPC headers exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TargetCompile.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using gentest::readFile;
using targetcompile::compileTarget;
using targetcompile::kToolLimit;
using targetcompile::missingTool;

struct Target
{
    const char* language;  // the -l value
    const char* named;     // the language as the warnings name it
    bool rpc;              // writes RPC code
};

const Target kTargets[] = {{"C", "C", false},      {"C++", "C++", true},        {"JAVA", "Java", true},
                           {"C#", "C#", false},    {"XRCE-C", "XRCE-C", false}, {"MEX", "MEX", false}};

struct Case
{
    Target target;
    bool service;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.target.language << (c.service ? " with @Service" : " without @Service");
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Target& t : kTargets)
        for (bool s : {true, false})
            cases.push_back({t, s});
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (const char* c = info.param.target.language; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : (*c == '+' ? 'p' : (*c == '#' ? 's' : '_'));
    return n + (info.param.service ? "_Service" : "_Plain");
}

bool anyFileHas(const std::string& dir, const std::string& text)
{
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && readFile(e.path().string()).find(text) != std::string::npos)
            return true;
    return false;
}

std::string calcIdl(bool service)
{
    std::string text = readFile(std::string(QNDDSGEN_TEST_DIR) + "/rpc/calc.idl");
    const std::string mark = "@Service\n";
    const std::size_t at = text.find(mark);
    EXPECT_NE(std::string::npos, at);
    if (!service && at != std::string::npos)
        text.erase(at, mark.size());
    return text;
}

class RpcTargets : public testing::TestWithParam<Case>
{
};

TEST_P(RpcTargets, GeneratedCodeCompilesAndTheRuleIsWarned)
{
    const Case c = GetParam();
    const std::string language = c.target.language;
    const std::string tool = missingTool(language);
    if (!tool.empty())
        GTEST_SKIP() << "no " << tool << " in this build";
    const std::string dir = omktest::makeTempDir("qnddsgen_rpc_targets");
    {
        std::ofstream(dir + "/calc.idl") << calcIdl(c.service);
    }
    fs::create_directories(dir + "/out");
    gentest::RunResult r =
        gentest::runProgram(QNDDSGEN_EXE, {"-i", "calc.idl", "-d", "out", "-l", language, "-e", "normal"}, dir,
                            kToolLimit);
    ASSERT_EQ(0, r.status) << r.out;

    std::string warning;
    if (!c.service)
        warning = std::string("[Warning] Interface \"Calc\" is not marked @Service: no ") + c.target.named +
            " RPC classes or examples are written for it\n";
    else if (!c.target.rpc)
        warning = "[Warning] Interface \"Calc\" is marked @Service, but -l " + language +
            " writes no RPC code: its request and reply types \"Calc_Request\" and \"Calc_Reply\", which need the "
            "RPC headers, are left out\n";
    // The MEX generator names each member its conversions leave out; those
    // notes are its own, not the interface rule's.
    std::string out = r.out;
    const std::string leftOut = " is left out of the MEX conversions\n\n";
    for (std::size_t at; (at = out.find("[Warning] member ")) != std::string::npos;) {
        const std::size_t end = out.find(leftOut, at);
        ASSERT_NE(std::string::npos, end) << out;
        out.erase(at, end + leftOut.size() - at);
    }
    EXPECT_EQ((warning.empty() ? "" : warning + "\n") + "[Info] 生成成功\n\n", out);

    // The RPC files of the served interface, and only of it.
    const bool rpcFiles = c.service && c.target.rpc;
    const std::vector<std::string> rpc = language == "C++"
        ? std::vector<std::string>{"calcRPC.h", "calcRPC.cpp", "calcClient.h", "calcClient.cpp", "calcService.h",
                                   "calcService.cpp", "calc_clientMain.cpp", "calc_serviceMain.cpp"}
        : std::vector<std::string>{"CalcClient.java", "CalcService.java", "Calc_Replier.java", "Calc_Requester.java",
                                   "CalcClient_main.java", "CalcService_main.java"};
    if (c.target.rpc) {
        for (const std::string& f : rpc)
            EXPECT_EQ(rpcFiles, fs::exists(dir + "/out/" + f)) << f;
    }
    EXPECT_EQ(rpcFiles || !c.service, anyFileHas(dir + "/out", "Calc_Request")) << "request type";

    compileTarget(language, dir);
    if (!HasFailure())
        fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, RpcTargets, testing::ValuesIn(allCases()), caseName);

// A struct the user marks as a request or reply type gets the header member;
// a target without RPC headers refuses it instead of writing code that
// cannot compile.
TEST(RpcTargets, HeaderStructFailsTheRunWhereNoHeadersExist)
{
    for (const Target& t : kTargets) {
        for (const char* annotation : {"@RPCRequestType", "@RPCReplyType"}) {
            SCOPED_TRACE(std::string(t.language) + " " + annotation);
            const std::string dir = omktest::makeTempDir("qnddsgen_rpc_header_struct");
            std::ofstream(dir + "/h.idl") << annotation << " struct Own { long x; };\n";
            fs::create_directories(dir + "/out");
            gentest::RunResult r = gentest::runGen({"-i", "h.idl", "-d", "out", "-l", t.language}, dir);
            if (t.rpc) {
                EXPECT_EQ(0, r.status) << r.out;
                EXPECT_NE(std::string::npos, r.out.find("生成成功")) << r.out;
            } else {
                EXPECT_EQ(255, r.status) << r.out;
                EXPECT_EQ(std::string::npos, r.out.find("生成成功")) << r.out;
                EXPECT_NE(std::string::npos,
                          r.out.find(std::string("[Error] Feature \"") + annotation + " with -l " + t.language + "\""))
                    << r.out;
            }
            fs::remove_all(dir);
        }
    }
}

// Generates `idl` for every target with a tool here, with `extra` options,
// and compiles what each wrote.
void compilesInEveryTarget(const std::string& idl, const std::vector<std::string>& extra)
{
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.language);
        if (!missingTool(t.language).empty())
            continue;
        const std::string dir = omktest::makeTempDir("qnddsgen_every_target");
        std::ofstream(dir + "/s.idl") << idl;
        fs::create_directories(dir + "/out");
        std::vector<std::string> args = {"-i", "s.idl", "-d", "out", "-l", t.language};
        args.insert(args.end(), extra.begin(), extra.end());
        gentest::RunResult r = gentest::runProgram(QNDDSGEN_EXE, args, dir, kToolLimit);
        ASSERT_EQ(0, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("生成成功")) << r.out;
        compileTarget(t.language, dir);
        if (!testing::Test::HasFailure())
            fs::remove_all(dir);
    }
}

// Structs that point to each other through shared members, in a module and
// at file level: every target writes code that compiles (MEX leaves the
// shared members out and says so).
TEST(SharedMembers, StructsThatPointToEachOtherCompileInEveryTarget)
{
    compilesInEveryTarget("module M {\n"
                          "struct B;\n"
                          "struct A { long v; B b; @shared };\n"
                          "struct B { long w; A a; @shared\n sequence<A, 4> more; };\n"
                          "};\n"
                          "struct Q;\n"
                          "struct P { M::A a; Q q; @shared };\n"
                          "struct Q { P p; @shared };\n",
                          {"-e", "normal"});
}

// Two modules that each lower an interface into one program: each writes its
// support typedefs, and the C++ code defines nothing twice.
TEST(RpcTargets, TwoModulesWithInterfacesCompileInEveryTarget)
{
    compilesInEveryTarget("module R1 { @Service interface I1 { long f(in long x); }; };\n"
                          "module R2 { @Service interface I2 { long g(in long y); }; };\n",
                          {});
}

}  // namespace
