// What a target cannot compile is refused by the built compiler with its
// place in the IDL and exit code -1: names the target language reserves, a
// type holding a sequence of itself where the sequence type comes after the
// type, union labels the discriminator cannot hold. What a target can
// compile is accepted and compiled with that target's compiler: C and XRCE-C
// with gcc, C++ with g++, Java with javac, C# with mcs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Holds a temporary folder for the life of a test: the constructor makes it and the destructor
// removes it with everything in it. Pass it by reference, as a copy would delete the folder when
// it goes out of scope.
struct Dir
{
    Dir() : path(omktest::makeTempDir("qnddsgen_refusal")) {}
    ~Dir() { fs::remove_all(path); }
    std::string path;
};

// Runs the generator from inside the folder, with relative paths, so that its messages name the
// input as plain "t.idl", which is how the expected texts spell it.
gentest::RunResult generate(const Dir& d, const std::string& idl, const std::string& language)
{
    // The unnamed stream dies at the end of this statement, which flushes and closes t.idl before
    // the generator reads it.
    std::ofstream(d.path + "/t.idl") << idl;
    // One Dir serves many runs. Without emptying out/ here, compileTarget would also pick up the
    // sources an earlier case or language left there.
    fs::remove_all(d.path + "/out");
    fs::create_directories(d.path + "/out");
    return gentest::runGen({"-i", "t.idl", "-d", "out", "-l", language}, d.path);
}

// Walks the whole tree below dir, so sources in package or module subfolders are found too. The
// extension includes its dot and is compared whole: ".c" does not match t.cpp. The order of the
// result is unspecified, and a dir that does not exist makes the iterator throw.
std::vector<std::string> filesWith(const std::string& dir, const std::string& extension)
{
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == extension)
            files.push_back(e.path().string());
    return files;
}

// Compiles what qnddsgen wrote into out/ with the target's compiler; a
// skipped compiler (not installed) counts as passed with a note.
gentest::RunResult compileTarget(const Dir& d, const std::string& language)
{
    const std::string out = d.path + "/out";
    std::vector<std::string> args;
    std::string exe;
    if (language == "C" || language == "XRCE-C") {
        exe = "/usr/bin/gcc";
        // With -fsyntax-only gcc does its checks without writing objects, and -Werror turns a
        // warning in generated code into a failed status.
        args = {"-std=c11", "-fsyntax-only", "-Wall", "-Werror", "-I" + out};
        if (language == "C")
            args.insert(args.end(), {"-I" QNDDS_INCLUDE_DIR, "-I" QNDDS_CPP_INCLUDE_DIR});
        else
            args.push_back("-I" QNDDSGEN_TEST_DIR "/xrce/runtime");
        for (auto& f : filesWith(out, ".c"))
            args.push_back(f);
    } else if (language == "C++") {
        exe = "/usr/bin/g++";
        args = {"-std=c++17", "-fsyntax-only", "-Wall", "-Werror", "-I" + out, "-I" QNDDS_INCLUDE_DIR,
                "-I" QNDDS_CPP_INCLUDE_DIR};
        for (auto& f : filesWith(out, ".cpp"))
            args.push_back(f);
    } else if (language == "JAVA") {
        exe = JAVAC_EXE;
        fs::create_directories(d.path + "/classes");
        // javac decodes the sources as GBK whatever the locale of the machine, and the classes go
        // to a folder beside out/, apart from the sources.
        args = {"-encoding", "GBK", "-cp", QNDDS_JAR, "-d", d.path + "/classes"};
        for (auto& f : filesWith(out, ".java"))
            args.push_back(f);
    } else if (language == "C#") {
        exe = MCS_EXE;
        args = {"-nologo", "-target:library", std::string("-r:") + CSHARP_BINDING, "-out:" + d.path + "/t.dll"};
        for (auto& f : filesWith(out, ".cs"))
            args.push_back(f);
    }
    // exe is still empty for a language without a branch above, such as MEX. An empty or
    // nonexistent path gives status 0, so callers that check the status pass; the reason stands in
    // out.
    if (exe.empty() || !fs::exists(exe)) {
        gentest::RunResult skipped;
        skipped.status = 0;
        skipped.out = "no compiler for " + language;
        return skipped;
    }
    return gentest::runProgram(exe, args, d.path, std::chrono::minutes(5));
}

// One IDL text, the languages that must each refuse it, and the message they share. The text is
// searched for within the output, so a row may give just the tail of a message.
struct Refused
{
    const char* idl;
    std::vector<const char*> languages;
    const char* message;  // the text after "[Error] ", "%s" standing for the language
};

// Puts the language in place of the first "%s": for C#, "reserved word of %s," becomes "reserved
// word of C#,". The text is a copy, so the table keeps its placeholder. A text without one is
// returned as it is, since replace() at npos would throw.
std::string withLanguage(std::string text, const std::string& language)
{
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, language);
    return text;
}

TEST(TargetRefusals, NamesTheTargetReservesAreRefusedWithTheirPlace)
{
    // The places are line and column, both from 1. A member is reported at its name: in "struct K
    // { long class; };" eleven characters precede long and five more precede class, hence 1:17. A
    // struct, module or typedef is reported where its declaration starts, hence 1:1 for "struct
    // int".
    const std::vector<Refused> cases = {
        {"struct K { long class; };", {"C++", "JAVA", "C#", "MEX"},
         "Value \"class\" in file \"t.idl\" is not valid, expected value: a name that is no reserved word of %s, "
         "actual value: class (t.idl:1:17)"},
        {"struct K { long a;\n  double int; };", {"C", "C++", "JAVA", "C#", "XRCE-C", "MEX"},
         "Value \"int\" in file \"t.idl\" is not valid, expected value: a name that is no reserved word of %s, "
         "actual value: int (t.idl:2:10)"},
        {"struct K { long goto; };", {"C", "C++", "JAVA", "XRCE-C", "MEX"}, "actual value: goto (t.idl:1:17)"},
        {"struct K { long namespace; };", {"C++", "C#", "MEX"}, "actual value: namespace (t.idl:1:17)"},
        {"struct K { long lock; };", {"C#"}, "actual value: lock (t.idl:1:17)"},
        {"struct K { long end; };", {"MEX"}, "actual value: end (t.idl:1:17)"},
        {"struct int { long a; };", {"C", "C++", "JAVA", "C#", "XRCE-C", "MEX"}, "actual value: int (t.idl:1:1)"},
        {"enum E { A, class };", {"C++", "JAVA", "C#", "MEX"}, "actual value: class (t.idl:1:13)"},
        {"module package { struct S { long a; }; };", {"JAVA"}, "actual value: package (t.idl:1:1)"},
        {"union U switch (long) { case 1: long lock; };", {"C#"}, "actual value: lock (t.idl:1:38)"},
        {"typedef long class;", {"C++", "JAVA", "C#", "MEX"}, "actual value: class (t.idl:1:1)"},
    };
    Dir d;
    for (const Refused& c : cases) {
        for (const char* language : c.languages) {
            SCOPED_TRACE(std::string(language) + ": " + c.idl);
            gentest::RunResult r = generate(d, c.idl, language);
            // The generator exits with -1, of which the system passes on the low eight bits: 255.
            EXPECT_EQ(r.status, 255) << r.out;
            EXPECT_NE(r.out.find("[Error] "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(withLanguage(c.message, language)), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("生成成功"), std::string::npos) << r.out;
        }
    }
}

// The counterpart of the test above: a word that one target reserves must not be refused for
// another. "lock", refused for C#, has to generate and compile in C, XRCE-C, C++ and Java.
TEST(TargetRefusals, NamesOnlyOtherTargetsReserveCompile)
{
    struct Accepted
    {
        const char* idl;
        std::vector<const char*> languages;
    };
    const std::vector<Accepted> cases = {
        {"struct K { long class; long lock; long namespace; long end; };", {"C", "XRCE-C"}},
        {"struct K { long lock; long end; long restrict; };", {"C++", "JAVA"}},
        {"struct K { long end; long package; long restrict; };", {"C#"}},
    };
    Dir d;
    for (const Accepted& c : cases) {
        for (const char* language : c.languages) {
            SCOPED_TRACE(std::string(language) + ": " + c.idl);
            gentest::RunResult r = generate(d, c.idl, language);
            // ASSERT leaves the whole test, as a failed run has no output to compile. The compile
            // check below is an EXPECT, so the remaining languages still run after it fails.
            ASSERT_EQ(r.status, 0) << r.out;
            gentest::RunResult built = compileTarget(d, language);
            EXPECT_EQ(built.status, 0) << built.out;
        }
    }
}

TEST(TargetRefusals, SequenceOfItselfIsRefusedWhereTheTargetCannotCompileIt)
{
    const char* const idls[] = {"struct Self { long v; sequence<Self, 4> kids; };",
                                "union Self switch (long) { case 1: long v; case 2: sequence<Self, 4> kids; };"};
    Dir d;
    for (const char* idl : idls) {
        for (const char* language : {"C", "C++", "XRCE-C", "MEX"}) {
            SCOPED_TRACE(std::string(language) + ": " + idl);
            gentest::RunResult r = generate(d, idl, language);
            EXPECT_EQ(r.status, 255) << r.out;
            // The expected text stops after "1:" because the column of kids differs between the
            // struct and the union.
            EXPECT_NE(r.out.find("[Error] Feature \"sequence of the enclosing type in " + std::string(language) +
                                 "\" in file \"t.idl\" location \"kids\" is not supported (t.idl:1:"),
                      std::string::npos)
                << r.out;
        }
        // Java and C# hold sequence elements by reference.
        for (const char* language : {"JAVA", "C#"}) {
            SCOPED_TRACE(std::string(language) + ": " + idl);
            gentest::RunResult r = generate(d, idl, language);
            ASSERT_EQ(r.status, 0) << r.out;
            gentest::RunResult built = compileTarget(d, language);
            EXPECT_EQ(built.status, 0) << built.out;
        }
    }
}

TEST(TargetRefusals, UnionLabelsOutsideTheDiscriminatorAreRefused)
{
    struct Case
    {
        const char* idl;
        const char* message;
    };
    // The limits follow the discriminator's type, seen through a typedef: S is a short, so -40000
    // is refused at its own case, 2:38. For an enum the label's number must belong to one of its
    // literals: Z is the third literal of F, so it counts as 2, while E has just 0 and 1.
    const std::vector<Case> cases = {
        {"union U switch (short) { case 40000: long a; };",
         "Value \"U case label\" in file \"t.idl\" is not valid, expected value: -32768 <= U case label <= 32767, "
         "actual value: 40000 (t.idl:1:26)"},
        {"union U switch (unsigned short) { case -1: long a; };", "0 <= U case label <= 65535, actual value: -1"},
        {"union U switch (octet) { case 256: long a; };", "0 <= U case label <= 255, actual value: 256"},
        {"union U switch (char) { case 128: long a; };", "-128 <= U case label <= 127, actual value: 128"},
        {"union U switch (boolean) { case 2: long a; };", "0 <= U case label <= 1, actual value: 2"},
        {"union U switch (long) { case 2147483648: long a; };",
         "-2147483648 <= U case label <= 2147483647, actual value: 2147483648"},
        {"union U switch (unsigned long) { case 4294967296: long a; };",
         "0 <= U case label <= 4294967295, actual value: 4294967296"},
        {"union U switch (unsigned long long) { case -3: long a; };",
         "0 <= U case label <= 18446744073709551615, actual value: -3"},
        {"enum E { A, B };\nunion U switch (E) { case 5: long a; };",
         "expected value: a value of a literal of E, actual value: 5 (t.idl:2:22)"},
        {"enum E { A, B };\nenum F { X, Y, Z };\nunion U switch (E) { case Z: long a; };",
         "expected value: a value of a literal of E, actual value: 2 (t.idl:3:22)"},
        {"typedef short S;\nunion U switch (S) { case 1: long a; case -40000: long b; };",
         "-32768 <= U case label <= 32767, actual value: -40000 (t.idl:2:38)"},
    };
    Dir d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idl);
        gentest::RunResult r = generate(d, c.idl, "C");
        EXPECT_EQ(r.status, 255) << r.out;
        EXPECT_NE(r.out.find("[Error] "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST(TargetRefusals, LabelsOfSixtyFourAndThirtyTwoBitsCompileInEveryTarget)
{
    // The labels are chosen to collide if cut to 32 bits: 4294967297 is 2^32 + 1, whose low half
    // is 1, so in W it would duplicate case 1 and the switch would not compile. 4000000000 is past
    // the signed 32-bit limit of 2147483647 but fits WL's unsigned discriminator.
    const char* const idl =
        "union W switch (long long) { case 4294967297: long a; case 1: short b; case -5: double c; "
        "default: octet d; };\n"
        "union WU switch (unsigned long long) { case 4294967297: long a; case 9223372036854775807: short b; };\n"
        "union WL switch (unsigned long) { case 4000000000: long a; case 1: short b; };\n"
        "struct H { W w; WU wu; WL wl; };\n";
    Dir d;
    // JAVA refuses the labels of W and WU past 32 bits: its type code holds an int.
    for (const char* language : {"C", "C++", "C#", "XRCE-C"}) {
        SCOPED_TRACE(language);
        gentest::RunResult r = generate(d, idl, language);
        ASSERT_EQ(r.status, 0) << r.out;
        gentest::RunResult built = compileTarget(d, language);
        EXPECT_EQ(built.status, 0) << built.out;
    }
}

}  // namespace
