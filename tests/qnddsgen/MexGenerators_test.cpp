// The MEX conversion files and MATLAB class files compared whole with their
// reviewed texts, the frame's edge cases, the type tables and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CppGenerators.h"
#include "Driver.h"
#include "GenRun.h"
#include "GenerationContext.h"
#include "LineUps.h"
#include "MexFunctionGenerator.h"
#include "MexTypeTables.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// What one run leaves behind, held in memory so that its folder can be removed. The status starts
// at -1, so a value that was not set does not look like success.
struct Files
{
    int status = -1;
    std::string log;
    std::map<std::string, std::string> out;  // file name -> text as written
};

// Runs the MEX line-up over one IDL text named t.idl.
Files generate(const std::string& idl, std::vector<std::string> extra = {}, const std::string& base = "t")
{
    std::string dir = omktest::makeTempDir("qnddsgen_mex");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the compiler opens it.
    std::ofstream(dir + "/" + base + ".idl") << idl;
    // The compiler runs inside the test process, so its state and the line-ups are reset before
    // the run and again after it. Otherwise the types or generators of one case could reach the
    // next.
    resetCompilerState();
    resetLineUps();
    // Both sets are needed: the MEX code includes the C++ type headers, so a MEX run writes those
    // files as well.
    installCppGenerators();
    installMexGenerators();
    std::vector<std::string> args = {"-i", dir + "/" + base + ".idl", "-d", dir + "/out", "-l", "MEX"};
    args.insert(args.end(), extra.begin(), extra.end());
    // directory_iterator throws on a missing folder. With the folder made here, a run that fails
    // before writing anything simply leaves an empty map.
    std::filesystem::create_directories(dir + "/out");
    testing::internal::CaptureStdout();
    Files f;
    f.status = qnddsgenMain(args);
    // Ends the capture begun above. GoogleTest allows one capture of stdout at a time, so the two
    // calls must stay paired.
    f.log = testing::internal::GetCapturedStdout();
    for (auto& e : std::filesystem::directory_iterator(dir + "/out"))
        f.out[e.path().filename().string()] = readFile(e.path().string());
    resetLineUps();
    resetCompilerState();
    std::filesystem::remove_all(dir);
    return f;
}

// Reads a reviewed text from the source tree; these are kept in UTF-8 and need gb() before they
// are compared with a generated file.
std::string golden(const std::string& name)
{
    return readFile(std::string(QNDDSGEN_TEST_DIR) + "/mex/golden/" + name);
}

// The generated files hold GB2312 while this source and the reviewed texts are UTF-8, so expected
// texts pass through here before a comparison.
std::string gb(const std::string& utf8)
{
    std::string out;
    // A failed conversion is reported without ending the test, and the caller goes on with
    // whatever `out` holds.
    EXPECT_TRUE(gb2312FromUtf8(utf8, out));
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MexGenerators, FilesOfEveryMemberKindBaseAndReferenceWhole)
{
    // The base name matters: it goes into the names of the C++ files and into the #include lines
    // of the MEX code, so it has to match the one the reviewed texts were made with.
    Files f = generate(golden("golden.idl"), {"-u", "-m", "namespace"}, "golden");
    ASSERT_EQ(f.status, 0) << f.log;
    // Indexing the map with a name the run did not write yields an empty text, so a missing file
    // shows up as a difference rather than a crash.
    for (const char* name : {"EveryMex.cpp", "Every.m", "ChildMex.cpp", "Child.m", "InnerMex.cpp", "Inner.m"})
        EXPECT_EQ(f.out[name], gb(golden(name))) << name;
    // The C++ type files come first in the line-up; bases and enums get no files of their own.
    for (const char* name : {"golden.h", "golden.cpp", "goldenTypeSupport.h", "goldenTypeSupport.cpp", "goldenDataReader.h",
                             "goldenDataWriter.h",
                             "BaseMex.cpp", "Base.m"})
        EXPECT_EQ(f.out.count(name), 1u) << name;
    EXPECT_EQ(f.out.count("ColourMex.cpp"), 0u);
}

// Each case looks for one fragment in one generated file, so a failure points at a single rule,
// which the comparison of whole files cannot do.
TEST(MexGenerators, FrameEdgeCases)
{
    struct Case
    {
        const char* idl;
        // Added after the fixed arguments. With -m prefix the type P of module Geo is spelled
        // Geo_P, with -m namespace Geo::P.
        std::vector<std::string> options;
        const char* file;
        // Written in UTF-8 and converted before the search; the case with a Chinese comment line
        // would not be found without that.
        const char* expected;
    };
    // Several cases repeat one IDL text to look at different places of its output. The member
    // `long a` shows a full round trip: it goes out through mxGetInt32s into an mxINT32_CLASS
    // matrix, and comes back only as a single element that passes mxIsInt32, read through an
    // int32_T pointer.
    const std::vector<Case> cases = {
        {"struct S { long x; long y; };", {}, "SMex.cpp", "        \"x\",\"y\"\n"},
        {"struct S { long x; };", {}, "SMex.cpp", "#include \"t.h\"\n#include \"tDataWriter.h\"\n"
                                                 "#include \"tDataReader.h\"\n#include \"tTypeSupport.h\"\n"},
        // Referenced structs in ascending name order, each once.
        {"@Nested struct B { long v; };\n@Nested struct A { long v; };\nstruct S { B b1; A a; B b2[2]; };",
         {},
         "SMex.cpp",
         "#include <map>\n\n"
         "extern mxArray* AConvert2MatlabStruct(const A* cStruct, int length);\n"
         "extern mxArray* BConvert2MatlabStruct(const B* cStruct, int length);\n"
         "extern int AConvert2CStruct(const mxArray* matStruct, A* cStruct, int length);\n"
         "extern void AReleaseTemporary(A* cStruct, int length);\n"
         "extern int BConvert2CStruct(const mxArray* matStruct, B* cStruct, int length);\n"
         "extern void BReleaseTemporary(B* cStruct, int length);\n\n\n\n\n"
         "mxArray* SConvert2MatlabStruct("},
        // A nested struct: no entity methods, no empty lines around the functions.
        {"@Nested struct N { long v; };", {}, "N.m",
         "classdef N\n\n    methods (Static)\n        function sample = NFromC(sample)\n"},
        {"@Nested struct N { long v; };", {}, "NMex.cpp", "#include <map>\n\nmxArray* NConvert2MatlabStruct("},
        {"@Nested struct N { long v; };", {}, "NMex.cpp", "    (void)length;\n}\n"},
        // Prefix mode spells the C++ type flattened; the names stay the struct's own.
        {"module Geo { struct P { long v; }; };", {"-m", "prefix"}, "PMex.cpp",
         "mxArray* PConvert2MatlabStruct(const Geo_P* cStruct, int length)\n"},
        {"module Geo { struct P { long v; }; };", {"-m", "namespace"}, "PMex.cpp",
         "void PReleaseTemporary(Geo::P* cStruct, int length) \n"},
        {"struct S { long a; };", {}, "SMex.cpp",
         "        fieldValuePtr = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);\n"
         "        *mxGetInt32s(fieldValuePtr) = pStruct->a;\n"},
        // Scalars are read as their checked class holds them, never through a double.
        {"struct S { long a; };", {}, "SMex.cpp",
         "        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsInt32(fieldArrayPtr))\n"},
        {"struct S { long a; };", {}, "SMex.cpp", "        pStruct->a = (::DDS_Long)*(const int32_T*)mxGetData(fieldArrayPtr);\n"},
        {"struct S { unsigned long long u; };", {}, "SMex.cpp",
         "        pStruct->u = (::DDS_ULongLong)*(const uint64_T*)mxGetData(fieldArrayPtr);\n"},
        {"struct S { float f; };", {}, "SMex.cpp", "        pStruct->f = (::DDS_Float)*(const mxSingle*)mxGetData(fieldArrayPtr);\n"},
        // mxGetPr only for double arrays.
        {"struct S { double v[2]; };", {}, "SMex.cpp",
         "        memcpy(pStruct->v, (const void*)mxGetPr(fieldArrayPtr), sizeof(pStruct->v));\n"},
        {"struct S { short v[2]; };", {}, "SMex.cpp",
         "        memcpy(pStruct->v, (const void*)mxGetData(fieldArrayPtr), sizeof(pStruct->v));\n"},
        // Only what the members use is declared: no unused variables.
        {"struct S { long a; };", {}, "SMex.cpp",
         "    mxArray* fieldValuePtr = NULL;\n\n    for (int i = 0; i < length; ++i)\n"},
        {"struct S { long a; };", {}, "SMex.cpp", "    // 依次赋值成员\n    mxArray* fieldArrayPtr = NULL;\n"},
        {"struct S { long a; };", {}, "SMex.cpp",
         "void SReleaseTemporary(S* cStruct, int length) \n {\n    (void)cStruct;\n    (void)length;\n}\n"},
        {"typedef long T;\nstruct S { T t; };", {}, "SMex.cpp",
         "        const S* pStruct = cStruct + i;\n        (void)pStruct;\n\n    }\n"},
        {"struct S { double v[4]; };", {}, "S.m",
         "            for i = 1:length(sample)\n            end\n        end\n    end\n"},
        {"struct S { sequence<octet> o; };", {}, "S.m",
         "        function sample = SToC(sample)\n            for i = 1:length(sample)\n            end\n"},
    };
    // The generators run anew for each case, and the checks are not fatal, so one wrong fragment
    // does not hide the results of the cases after it.
    for (const Case& c : cases) {
        Files f = generate(c.idl, c.options);
        EXPECT_EQ(f.status, 0) << c.idl << "\n" << f.log;
        EXPECT_TRUE(contains(f.out[c.file], gb(c.expected))) << c.idl << "\n" << f.out[c.file];
    }
}

// Two rules are checked: enums, typedefs and unions give no MEX or MATLAB file, and a struct
// member of a kind the conversions do not handle is dropped with a warning while the run still
// succeeds.
TEST(MexGenerators, OnlyStructsGiveFilesAndUnconvertedKindsAreReported)
{
    Files none = generate("enum E { A, B };\ntypedef long T;\nunion U switch (long) { case 1: long a; };");
    EXPECT_EQ(none.status, 0) << none.log;
    // The folder need not be empty, since the C++ generators run too; only names with the MEX or
    // MATLAB endings are wrong here.
    for (const auto& file : none.out)
        EXPECT_FALSE(contains(file.first, "Mex.cpp") || contains(file.first, ".m")) << file.first;

    // Each member the conversions leave out is named once, with where it stands, on the message log.
    struct Case
    {
        const char* idl;
        // How conversion code would spell the dropped member; this text must not occur in the MEX
        // file.
        const char* member;
        const char* name;
        // The end of the warning, beginning with the place. In `struct S { T t;` eleven characters
        // stand before the member's type, which gives column 12; the line is 2 where another
        // declaration comes first.
        const char* where;
    };
    // Each struct also has a plain `long v`, which shows that dropping one member leaves its
    // neighbour converted. In the last case the annotation written after `P p;` counts for p, not
    // for the v that follows it.
    const std::vector<Case> cases = {
        {"typedef long T;\nstruct S { T t; long v; };", "pStruct->t", "S::t",
         "t.idl:2:12) of typedef type is left out of the MEX conversions\n\n"},
        {"struct S { sequence<string<8> > names; long v; };", "pStruct->names", "S::names",
         "t.idl:1:12) of sequence of string type is left out of the MEX conversions\n\n"},
        {"union U switch (long) { case 1: long a; };\nstruct S { U u; long v; };", "pStruct->u", "S::u",
         "t.idl:2:12) of union type is left out of the MEX conversions\n\n"},
        // A MATLAB struct holds no pointer to share.
        {"struct P { long x; };\nstruct S { P p; @shared\nlong v; };", "pStruct->p", "S::p",
         "t.idl:2:12) of shared struct type is left out of the MEX conversions\n\n"},
    };
    for (const Case& c : cases) {
        Files f = generate(c.idl);
        EXPECT_EQ(f.status, 0) << f.log;
        // One warning, before the success line.
        EXPECT_EQ(f.log.rfind("[Warning] member \"" + std::string(c.name) + "\" ("), 0u) << f.log;
        // The two texts are joined into one, so nothing may stand between the warning and the
        // success line.
        EXPECT_TRUE(contains(f.log, std::string(c.where) + "[Info] 生成成功\n\n")) << f.log;
        // The log begins with the warning, at position 0; a search from position 1 therefore finds
        // only a second one.
        EXPECT_EQ(f.log.find("[Warning]", 1), std::string::npos) << f.log;
        EXPECT_FALSE(contains(f.out["SMex.cpp"], c.member)) << f.out["SMex.cpp"];
        EXPECT_TRUE(contains(f.out["SMex.cpp"], "pStruct->v")) << f.out["SMex.cpp"];
    }
    // A base's member left out is named once, however many structs derive from it.
    Files d = generate("typedef long T;\nstruct B { T t; };\nstruct C : B { long v; };\nstruct D : B { long w; };");
    EXPECT_EQ(d.status, 0) << d.log;
    // Equal first and last positions mean a single occurrence. They are also equal when the name
    // is absent, so the next check is needed to show that the warning is there at all.
    EXPECT_EQ(d.log.find("\"B::t\""), d.log.rfind("\"B::t\"")) << d.log;
    EXPECT_TRUE(contains(d.log, "[Warning] member \"B::t\" (")) << d.log;
    EXPECT_TRUE(contains(d.log, "t.idl:2:12) of typedef type")) << d.log;
}

// An output file that cannot be opened must turn the whole run into a failure, for the MEX source
// and for the class file alike.
TEST(MexGenerators, FileThatCannotBeWrittenFailsTheRun)
{
    for (const char* blocked : {"SMex.cpp", "S.m"}) {
        SCOPED_TRACE(blocked);
        std::string dir = omktest::makeTempDir("qnddsgen_mex_blocked");
        std::ofstream(dir + "/t.idl") << "struct S { long v; };";
        // A folder where the file goes: it cannot be opened for writing.
        std::filesystem::create_directories(dir + "/out/" + blocked);
        // This starts the built program with `dir` as its working folder, unlike generate(), so
        // the messages name the files by the relative path out/.
        gentest::RunResult r = gentest::runGen({"-i", "t.idl", "-d", "out", "-l", "MEX"}, dir);
        EXPECT_EQ(r.status, 255) << r.out;
        EXPECT_TRUE(contains(r.out, "[Error] 写入文件 \"out/" + std::string(blocked) + "\" 失败:21\n")) << r.out;
        // An error followed by the success line would tell the user that the files are complete.
        EXPECT_FALSE(contains(r.out, "生成成功")) << r.out;
        std::filesystem::remove_all(dir);
    }
}

// The checks on structs must come before their files are opened: a refused struct has to leave
// neither a half-written nor an empty MEX file.
TEST(MexGenerators, RefusedStructsFailTheRunBeforeTheirFiles)
{
    struct Case
    {
        const char* idl;
        // Each part has to occur somewhere in the log, in whatever order: the names involved and
        // the place in the IDL.
        std::vector<std::string> inLog;
        const char* unwritten;
    };
    const std::vector<Case> cases = {
        {"struct Empty { };", {"\"Empty\"", "t.idl:1:"}, "EmptyMex.cpp"},
        {"module A { struct P { long v; }; };\nmodule B { struct P { long w; }; };", {"A::P", "B::P", "t.idl:2:"},
         "PMex.cpp"},
    };
    for (const Case& c : cases) {
        Files f = generate(c.idl);
        EXPECT_NE(f.status, 0) << c.idl;
        for (const std::string& part : c.inLog)
            EXPECT_TRUE(contains(f.log, part)) << part << "\n" << f.log;
        // The refusal has to be worded by the generator, not be the text of a string range
        // exception that happens to end the run.
        EXPECT_FALSE(contains(f.log, "invalid string position")) << f.log;
        EXPECT_EQ(f.out.count(c.unwritten), 0u) << c.idl;
    }
}

// Checks the words from which the generated code builds its MATLAB names, one row for each IDL
// base type, then the small text helpers.
TEST(MexTypeTables, WordsOfEveryBaseTypeAndNumberTexts)
{
    struct Row
    {
        const char* idl;
        const char* check;
        // The spelling found in names such as mxIsInt32 and mxGetInt32s.
        const char* mixed;
        // The spelling found in class constants such as mxINT32_CLASS.
        const char* upper;
        const char* ctype;
    };
    // The IDL type does not follow from the words: octet and char share Uint8, and double and long
    // double share Double. void has no MATLAB class, so its three words are empty and only the C++
    // name remains.
    const std::vector<Row> rows = {
        {"octet", "Numeric", "Uint8", "UINT8", "::DDS_Octet"},
        {"char", "Numeric", "Uint8", "UINT8", "::DDS_Char"},
        {"short", "Numeric", "Int16", "INT16", "::DDS_Short"},
        {"long", "Numeric", "Int32", "INT32", "::DDS_Long"},
        {"long long", "Numeric", "Int64", "INT64", "::DDS_LongLong"},
        {"unsigned short", "Numeric", "Uint16", "UINT16", "::DDS_UShort"},
        {"unsigned long", "Numeric", "Uint32", "UINT32", "::DDS_ULong"},
        {"unsigned long long", "Numeric", "Uint64", "UINT64", "::DDS_ULongLong"},
        {"float", "Numeric", "Single", "SINGLE", "::DDS_Float"},
        {"double", "Numeric", "Double", "DOUBLE", "::DDS_Double"},
        // Held as a DDS_Double, a MATLAB double carries it.
        {"long double", "Numeric", "Double", "DOUBLE", "::DDS_Double"},
        {"boolean", "Logical", "Logical", "LOGICAL", "::DDS_Boolean"},
        {"void", "", "", "", "void"},
    };
    for (const Row& r : rows) {
        BaseTypeInfo b(r.idl, 0, "", 0);
        EXPECT_EQ(mexCheckTypeName(&b), r.check) << r.idl;
        // The flag chooses the spelling: false gives Int32, true gives INT32.
        EXPECT_EQ(mexClassName(&b, false), r.mixed) << r.idl;
        EXPECT_EQ(mexClassName(&b, true), r.upper) << r.idl;
        EXPECT_EQ(mexCTypeName(&b), r.ctype) << r.idl;
    }
    // The largest 32-bit unsigned value would come out as -1 if it passed through a signed int on
    // the way.
    EXPECT_EQ(uintToString(4294967295u), "4294967295");
    EXPECT_EQ(uintToString(0), "0");
    EXPECT_EQ(intToString(-12), "-12");
    // The replacement contains the placeholder itself. Replaced text is not searched again, so
    // each #A# becomes x#A# just once; searching again from the start would never end.
    EXPECT_EQ(MexFunctionGenerator::fillTemplate("#A#-#A#", "#A#", "x#A#"), "x#A#-x#A#");
    EXPECT_EQ(MexFunctionGenerator::fillTemplate("none", "#A#", "x"), "none");
}

// Runs the built program instead of calling the generators in the test process, which also covers
// how the program itself installs them. No -m is given here, yet the texts of Every and Child
// equal those of the namespace run.
TEST(MexGenerators, BuiltCompilerWritesMex)
{
    std::string dir = omktest::makeTempDir("qnddsgen_mex_run");
    gentest::RunResult r = gentest::runGen(
        {"-i", std::string(QNDDSGEN_TEST_DIR) + "/mex/golden/golden.idl", "-d", dir, "-l", "MEX", "-u"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readFile(dir + "/EveryMex.cpp"), gb(golden("EveryMex.cpp")));
    EXPECT_EQ(readFile(dir + "/Child.m"), gb(golden("Child.m")));
    std::filesystem::remove_all(dir);
}

}  // namespace
