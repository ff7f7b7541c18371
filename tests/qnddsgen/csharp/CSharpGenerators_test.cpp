#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CSharpGenerators.h"
#include "Driver.h"
#include "GenRun.h"
#include "LineUps.h"
#include "TestSupport.h"

namespace {

const std::string kGolden = std::string(QNDDSGEN_CSHARP_TEST_DIR) + "/golden/";

using Files = std::map<std::string, std::string>;

Files readFolder(const std::string& dir)
{
    Files out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            out[name] = gentest::readFile(dir + "/" + name);
    }
    closedir(d);
    return out;
}

struct Output
{
    int status = -1;
    std::string log;
    Files files;
};

// Runs the C# line-up in this process over one IDL text.
Output generate(const std::string& idl, const std::vector<std::string>& extra = {},
                const std::vector<std::string>& blockedFiles = {})
{
    std::string dir = omktest::makeTempDir("qnddsgen_csharp");
    std::ofstream(dir + "/t.idl") << idl;
    mkdir((dir + "/out").c_str(), 0755);
    // A folder where a file is to go makes that file unwritable.
    for (const std::string& f : blockedFiles)
        mkdir((dir + "/out/" + f).c_str(), 0755);
    resetCompilerState();
    resetLineUps();
    installCSharpGenerators();
    std::vector<std::string> args = {"-i", dir + "/t.idl", "-d", dir + "/out", "-l", "C#"};
    args.insert(args.end(), extra.begin(), extra.end());
    testing::internal::CaptureStdout();
    Output o;
    o.status = qnddsgenMain(args);
    o.log = testing::internal::GetCapturedStdout();
    o.files = readFolder(dir + "/out");
    resetLineUps();
    resetCompilerState();
    std::system(("rm -rf '" + dir + "'").c_str());
    return o;
}

// The class files alone: type supports have golden texts of their own.
Files withoutTypeSupports(const Files& f)
{
    Files out;
    for (const auto& e : f)
        if (e.first.size() < 14 || e.first.compare(e.first.size() - 14, 14, "TypeSupport.cs") != 0)
            out.insert(e);
    return out;
}

std::vector<std::string> names(const Files& f)
{
    std::vector<std::string> out;
    for (const auto& e : f)
        out.push_back(e.first);
    return out;
}

struct GoldenCase
{
    const char* folder;
    bool succeeds;
    const char* logText;  // a line the log must hold, or nullptr
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.folder; }

class CSharpGolden : public testing::TestWithParam<GoldenCase>
{
};

// Every file written, byte for byte, and no other file.
TEST_P(CSharpGolden, WritesExactlyTheExpectedFiles)
{
    const GoldenCase& c = GetParam();
    std::string idl = gentest::readFile(kGolden + c.folder + "/t.idl");
    ASSERT_FALSE(idl.empty());
    Output o = generate(idl);
    EXPECT_EQ(o.status == 0, c.succeeds) << o.log;
    if (c.logText) {
        EXPECT_NE(o.log.find(c.logText), std::string::npos) << o.log;
    }
    o.files = withoutTypeSupports(o.files);
    // A failed run takes back every file it wrote.
    Files expected = c.succeeds ? readFolder(kGolden + c.folder + "/expected") : Files();
    ASSERT_EQ(names(o.files), names(expected));
    for (const auto& e : expected)
        EXPECT_EQ(o.files[e.first], e.second) << c.folder << "/" << e.first;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSharpGolden,
    testing::Values(
        // One literal without a comma; literals carry their IDL values.
        GoldenCase{"enum1", true, nullptr},
        // A built-in sequence name at file scope stops the run; files written before it are taken back.
        GoldenCase{"conflict", false, "[Error] Enum name \"LongSeq\" conflict with DDS builtin type"},
        GoldenCase{"conflictmod", true, nullptr},
        // A repeated base member in M fails the run: the sequence, reader and
        // writer files, written all the same, are taken back.
        GoldenCase{"dup", false, "fatal error: \"D\" 中存在重复变量名： \"x\""},
        GoldenCase{"tdlong", true, nullptr}, GoldenCase{"tdstruct", true, nullptr},
        GoldenCase{"tdunion", true, nullptr},
        // Namespace blocks A and B in every file, all in the output folder.
        GoldenCase{"nested", true, nullptr},
        // A derived struct without own members: the base's copy and comparison only.
        GoldenCase{"noownmembers", true, nullptr},
        // Every member form of a derived struct and of a union.
        GoldenCase{"forms", true, nullptr},
        // Same-named types of other modules keep their own files.
        GoldenCase{"twomodules", true, nullptr},
        // File-scope types keep their plain names; module types give way.
        GoldenCase{"rootnames", true, nullptr},
        // A nested struct gets its sequence but no reader or writer.
        GoldenCase{"nestedflag", true, nullptr}),
    [](const testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.folder); });

class CSharpTypeSupportGolden : public testing::TestWithParam<const char*>
{
};

// Every type support file of the IDL text, whole, and no other.
TEST_P(CSharpTypeSupportGolden, WritesTheExpectedTypeSupports)
{
    const std::string folder = kGolden + "typesupport/" + GetParam();
    std::string idl = gentest::readFile(folder + "/t.idl");
    ASSERT_FALSE(idl.empty());
    Output o = generate(idl);
    ASSERT_EQ(o.status, 0) << o.log;
    Files supports;
    for (const auto& e : o.files)
        if (withoutTypeSupports({e}).empty())
            supports.insert(e);
    Files expected = readFolder(folder + "/expected");
    ASSERT_EQ(names(supports), names(expected));
    for (const auto& e : expected)
        EXPECT_EQ(supports[e.first], e.second) << GetParam() << "/" << e.first;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSharpTypeSupportGolden,
    testing::Values(
        // A struct of file scope: class head at four spaces, members at eight.
        "rootstruct",
        // A union in A::B: nested namespaces, its plain name as type name.
        "unionmodule",
        // Maximum key sizes 16, 17 and unbounded pick the hash form.
        "keysizes",
        // Arrays of three and of one double, sequences of structs, strings and enums in the size code.
        "sizes",
        // A FINAL struct with a base: the base first in every method.
        "finalbase",
        // A MUTABLE struct with a MUTABLE base and a MUTABLE union: parameter lists matched by id.
        "mutable"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The example programs of -e, whole (their Chinese comments in GB2312, byte
// for byte), and no other example file.
TEST(CSharpGenerators, ExamplesWriteTheExpectedPrograms)
{
    struct Case {
        const char* folder;
        std::vector<std::string> args;
        const char* expected;  // the folder of the expected texts; nullptr: the run fails
    };
    const std::vector<Case> cases = {
        {"square", {"-e", "NORMAL", "-example_name", "M::Square"}, "square"},
        // The example kind does not change the programs.
        {"square", {"-e", "XML-EX", "-example_name", "M::Square"}, "square"},
        // A root type: no module in its C# name.
        {"point", {"-e", "NORMAL"}, "point"},
        // No struct or union to show: the run fails and writes no example.
        {"noexample", {"-e", "NORMAL"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.args[1]);
        std::string idl = gentest::readFile(kGolden + "examples/" + c.folder + "/t.idl");
        ASSERT_FALSE(idl.empty());
        Output o = generate(idl, c.args);
        Files examples;
        for (const auto& e : o.files)
            if (e.first.find("_publication") != std::string::npos || e.first.find("_subscription") != std::string::npos)
                examples.insert(e);
        if (c.expected == nullptr) {
            EXPECT_NE(o.status, 0) << o.log;
            EXPECT_NE(o.log.find("No valid type found to generate example."), std::string::npos) << o.log;
            EXPECT_TRUE(examples.empty());
            continue;
        }
        EXPECT_EQ(o.status, 0) << o.log;
        Files expected = readFolder(kGolden + "examples/" + c.expected + "/expected");
        ASSERT_EQ(names(examples), names(expected));
        for (const auto& e : expected)
            EXPECT_EQ(examples[e.first], e.second) << e.first;
    }
}

TEST(CSharpGenerators, UnwritableExampleFailsTheRun)
{
    Output o = generate("struct Point { long x; };", {"-e", "NORMAL"}, {"t_publication.cs"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.log.find("t_publication.cs"), std::string::npos) << o.log;
}

TEST(CSharpGenerators, BuiltinSequenceNameConflictsAtFileScope)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"struct StringSeq { long a; };", "Struct name \"StringSeq\""},
        {"union OctetSeq switch (long) { case 1: long a; };", "Union name \"OctetSeq\""},
        {"typedef long BooleanSeq;", "Typedef name \"BooleanSeq\""},
        {"enum ULongLongSeq { A };", "Enum name \"ULongLongSeq\""},
    };
    for (const auto& c : cases) {
        Output o = generate(c.first);
        EXPECT_NE(o.status, 0) << c.first;
        EXPECT_NE(o.log.find("[Error] " + c.second + " conflict with DDS builtin type"), std::string::npos) << o.log;
        EXPECT_TRUE(o.files.empty()) << c.first;
        // Inside a module the same name is an ordinary type.
        Output inModule = generate("module M { " + c.first + " };");
        EXPECT_EQ(inModule.status, 0) << inModule.log;
        EXPECT_FALSE(inModule.files.empty());
    }
}

TEST(CSharpGenerators, LanguageAcceptedOnlyOnceInstalled)
{
    resetCompilerState();
    resetLineUps();
    testing::internal::CaptureStdout();
    int refused = qnddsgenMain({"-i", "none.idl", "-l", "C#"});
    testing::internal::GetCapturedStdout();
    EXPECT_NE(refused, 0);
    EXPECT_FALSE(languageAvailable("C#"));
    installCSharpGenerators();
    EXPECT_TRUE(languageAvailable("C#"));
    resetLineUps();
}

TEST(CSharpGenerators, UnwritableFileFailsTheRunAndTheOthersAreTakenBack)
{
    Output o = generate("struct A { long a; }; struct B { long b; };", {}, {"ASeq.cs"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.log.find("ASeq.cs"), std::string::npos) << o.log;
    for (const char* f : {"A.cs", "B.cs", "BSeq.cs", "ADataWriter.cs", "BDataReader.cs"})
        EXPECT_TRUE(o.files[f].empty()) << f;
}

TEST(CSharpGenerators, UnboundedModeSetsNoMaximum)
{
    const std::string idl = "struct S { sequence<long> q; sequence<long, 10> b; };";
    Output bounded = generate(idl);
    Output unbounded = generate(idl, {"-u"});
    ASSERT_EQ(bounded.status, 0) << bounded.log;
    ASSERT_EQ(unbounded.status, 0) << unbounded.log;
    const std::string& d = bounded.files["S.cs"];
    const std::string& u = unbounded.files["S.cs"];
    EXPECT_NE(d.find("this.q.maximum(255);"), std::string::npos) << d;
    EXPECT_EQ(u.find("this.q.maximum("), std::string::npos) << u;
    EXPECT_NE(d.find("this.b.maximum(10);"), std::string::npos);
    EXPECT_NE(u.find("this.b.maximum(10);"), std::string::npos);
}

// A maximum size past what get_max_size's uint holds is told as no bound.
TEST(CSharpGenerators, MaximumSizePastAUintIsNoBound)
{
    struct Case
    {
        const char* idl;
        const char* told;
    };
    const Case cases[] = {
        {"struct Big { sequence<unsigned short, 12> s[2147483647]; };", "return 0xffffffff;"},
        {"struct Big { octet a[2147483647]; octet b[2147483647]; };", "return 4294967294;"},
        {"struct Big { octet a[2147483647]; octet b[2147483647]; octet c; octet d; };", "return 0xffffffff;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idl);
        Output o = generate(c.idl);
        ASSERT_EQ(o.status, 0) << o.log;
        const std::string& ts = o.files["BigTypeSupport.cs"];
        const std::size_t at = ts.find("public uint get_max_size()");
        ASSERT_NE(at, std::string::npos) << ts;
        EXPECT_NE(ts.find(c.told, at), std::string::npos) << ts.substr(at, 200);
        EXPECT_LT(ts.find(c.told, at), ts.find("}", at)) << ts.substr(at, 200);
    }
}

}  // namespace
