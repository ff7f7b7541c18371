// The C++ type names, the type header, the four type-support files and the
// wrappers of the C++ source frame, compared whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CppGenerators.h"
#include "CppSourceGenerator.h"
#include "CppTypeNames.h"
#include "Driver.h"
#include "GenRun.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// Takes the text by value and edits that copy, so constants such as kDeclarations stay as they are
// and calls can be nested, the inner one running first.
std::string replaced(std::string text, const std::string& pattern, const std::string& by)
{
    replaceAll(text, pattern, by);
    return text;
}

// The generated files carry their Chinese text in GB2312.
std::string gb(const std::string& utf8)
{
    // A failed conversion is recorded by EXPECT_TRUE but does not stop the test; the comparison
    // that follows then works on whatever is in out. Plain ASCII text is accepted too, unlike in
    // inGb2312 of the example tests, which insists that the conversion changes something.
    std::string out;
    EXPECT_TRUE(gb2312FromUtf8(utf8, out));
    return out;
}

// The expected names depend on two settings of the shared configuration, namespaceModules and
// typeNameStyle, so the test sets both before each group of name checks. The later checks, on
// print formats, member paths, bit-field widths and numbers, run after the second reset, with the
// configuration back at its defaults.
TEST(CppTypeNames, NamesScopesFormatsPathsWidthsAndNumbers)
{
    // The configuration is one object shared by the tests of this process. It is reset before use,
    // so that settings of an earlier test cannot change the names, and again once the
    // mode-dependent checks are done.
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    BaseTypeInfo longDouble("long double", 11, "DDS_TK_DOUBLE", 8);
    BaseTypeInfo octet("octet", 1, "DDS_TK_UCHAR", 1);
    // The TypeRef values below hold plain pointers to these local objects, for example
    // strings.element to text. They must therefore stay alive, at the same address, until the last
    // cppTypeName and cppScopeOf call.
    StringInfo text;
    text.bound = 16;
    SequenceInfo strings;
    strings.element = TypeRef{KindString, &text};
    SequenceInfo octets;
    octets.element = TypeRef{KindBaseType, &octet};
    StructInfo point;
    point.qualifiedName = "M1::M2::Point";
    StructInfo top;
    top.qualifiedName = "Top";
    SequenceInfo points;
    points.element = TypeRef{KindStruct, &point};
    FwdStructInfo forward;
    // A forward declaration carries its name in key, with a trailing "@". The expected names show
    // that the mark has to be dropped: "M1::M2::Point@" becomes M1::M2::Point in namespace mode
    // and M1_M2_Point in prefix mode, the same as for the full struct.
    forward.key = "M1::M2::Point@";
    TypedefInfo alias;
    alias.qualifiedName = "M::T";
    SequenceInfo aliases;
    aliases.element = TypeRef{KindTypedef, &alias};
    ModuleInfo module;

    // One type with its three expected names. The third differs from the first in a single row,
    // the string, where DDS_Char* becomes DDS_INT8*; a sequence of strings stays DDS_StringSeq in
    // either style.
    struct Case
    {
        TypeRef type;
        std::string ns, prefix, qn;  // namespace mode, prefix mode, namespace mode with "qn_style"
    };
    // A sequence is named after its element plus "Seq", and the element's scope comes along:
    // M1::M2::Point gives M1::M2::PointSeq, or M1_M2_PointSeq in prefix mode. A typedef element
    // lends its own name, not that of the type behind it. A module and KindNone have no C++ name
    // and give an empty string; KindNone comes with a null pointer, so that answer has to follow
    // from the kind.
    const std::vector<Case> cases = {
        {{KindBaseType, &longDouble}, "DDS_Double", "DDS_Double", "DDS_Double"},
        {{KindString, &text}, "DDS_Char*", "DDS_Char*", "DDS_INT8*"},
        {{KindSequence, &strings}, "DDS_StringSeq", "DDS_StringSeq", "DDS_StringSeq"},
        {{KindSequence, &octets}, "DDS_OctetSeq", "DDS_OctetSeq", "DDS_OctetSeq"},
        {{KindStruct, &point}, "M1::M2::Point", "M1_M2_Point", "M1::M2::Point"},
        {{KindFwdStruct, &forward}, "M1::M2::Point", "M1_M2_Point", "M1::M2::Point"},
        {{KindStruct, &top}, "Top", "Top", "Top"},
        {{KindSequence, &points}, "M1::M2::PointSeq", "M1_M2_PointSeq", "M1::M2::PointSeq"},
        {{KindSequence, &aliases}, "M::TSeq", "M_TSeq", "M::TSeq"},
        {{KindModule, &module}, "", "", ""},
        {{KindNone, nullptr}, "", "", ""},
    };
    // The expected namespace-mode name serves as the failure label for all three checks, so the
    // rows with an empty name also report an empty label.
    for (const Case& c : cases) {
        cfg.namespaceModules = true;
        cfg.typeNameStyle = 0;
        EXPECT_EQ(cppTypeName(c.type), c.ns) << c.ns;
        cfg.typeNameStyle = 1;
        EXPECT_EQ(cppTypeName(c.type), c.qn) << c.ns;
        // The style goes back to 0 before the switch to prefix mode, because the prefix column
        // holds the names of the plain style. With style 1 still set, the string row would be
        // tested under a style that turns DDS_Char* into DDS_INT8*.
        cfg.typeNameStyle = 0;
        cfg.namespaceModules = false;
        EXPECT_EQ(cppTypeName(c.type), c.prefix) << c.ns;
    }
    cfg.namespaceModules = true;
    // The scope is the qualified name without its last part, so "M1::M2::Point" gives "M1::M2" and
    // "Top" gives nothing. In prefix mode the scope has been folded into the type name, hence the
    // empty answer for the very same struct below.
    EXPECT_EQ(cppScopeOf({KindStruct, &point}), "M1::M2");
    EXPECT_EQ(cppScopeOf({KindStruct, &top}), "");
    cfg.namespaceModules = false;
    EXPECT_EQ(cppScopeOf({KindStruct, &point}), "");
    cfg.reset();

    EXPECT_EQ(printFormat("long double"), "%lf");
    EXPECT_EQ(printFormat("unsigned long long"), "%llu");
    EXPECT_EQ(printFormat("octet"), "0x%02x");
    // "void" stands for a type without a format of its own and gets the plain hexadecimal "%x".
    // The octet above has a different one, "0x%02x", with a prefix and two digits.
    EXPECT_EQ(printFormat("void"), "%x");

    // Maps a member path as written in generated code to the bare member name. The leading
    // "self->", "sample->" or "dst->" goes, and so does a following "_u." of a union, so
    // "dst->_u.x" becomes "x". A leading "*" is dropped as well. The empty path and "src->x" both
    // answer "self".
    const std::map<std::string, std::string> paths = {
        {"", "self"},          {"*p", "p"},          {"self->_u.a", "a"}, {"sample->_u.b", "b"},
        {"self->c", "c"},      {"sample->d", "d"},   {"dst->_u.x", "x"},  {"dst->y", "y"},
        {"src->x", "self"},
    };
    for (const auto& p : paths)
        EXPECT_EQ(plainMemberName(p.first), p.second) << p.first;

    // Gives the bits used in the last 32-bit unit after the fields are packed in order; a field
    // that no longer fits opens a new unit. For {10, 20, 5} the first two take 30 bits, 5 more
    // would make 35, so a new unit starts and holds 5. A sum of exactly 32 still fits: {16, 16}
    // and {31, 1} give 32 and not 0, while {32, 1} leaves 1. No fields give 0.
    const std::vector<std::pair<std::vector<int>, int>> widths = {
        {{10, 20, 5}, 5}, {{16, 16}, 32}, {{8, 8}, 16}, {{}, 0}, {{32, 1}, 1}, {{31, 1}, 32}, {{17}, 17},
    };
    for (const auto& w : widths)
        EXPECT_EQ(bitFieldTailWidth(w.first), w.second);

    // Both ends of the range: zero must still print one digit, and the largest value needs 20
    // digits and would turn negative if it passed through a signed type.
    EXPECT_EQ(uint64ToString(0), "0");
    EXPECT_EQ(uint64ToString(UINT64_MAX), "18446744073709551615");
}

// Everything one in-process run of the C++ line-up writes for t.idl.
struct Files
{
    // Starts at -1 so that a result that was not filled in cannot be taken for the success value
    // 0.
    int status = -1;
    std::string log;
    std::map<std::string, std::string> out;
    std::vector<std::string> sources, headers;  // registered for every example project
};

// Appended to the base name of an IDL file, "t" in the in-process runs, these give the six files
// of one C++ run. Tests that walk over the whole set use this list, so a file added to the C++
// output has to be added here to be read and checked.
const char* const kSuffixes[] = {".h", ".cpp", "DataReader.h", "DataWriter.h", "TypeSupport.h", "TypeSupport.cpp"};

// Runs the compiler inside the test process on one IDL text and collects its exit status, its
// output, its files and the registered file names before the temporary folder is deleted. Nothing
// is asserted here: tests that expect a failing run use it too, and callers check status
// themselves. The extra arguments are added after the fixed ones, and a non-empty blockedFile
// names an output file whose path is occupied beforehand.
Files generate(const std::string& idl, std::vector<std::string> extra = {},
               const std::string& blockedFile = std::string())
{
    std::string dir = omktest::makeTempDir("qnddsgen_cpp");
    std::ofstream(dir + "/t.idl") << idl;
    if (!blockedFile.empty()) {
        // A folder in the place of an output file: that file cannot be written.
        ::mkdir((dir + "/out").c_str(), 0755);
        ::mkdir((dir + "/out/" + blockedFile).c_str(), 0755);
    }
    // The run starts from a cleared compiler state and cleared line-ups, after which the C++
    // generators are installed. The order matters: clearing the line-ups after the installation
    // would undo it.
    resetCompilerState();
    resetLineUps();
    installCppGenerators();
    // Standard output is captured just around the compiler call, so the log holds the messages of
    // this run. The capture is ended right after the call, before anything else in this function
    // can print.
    testing::internal::CaptureStdout();
    Files f;
    std::vector<std::string> args = {"-i", dir + "/t.idl", "-d", dir + "/out", "-l", "C++"};
    args.insert(args.end(), extra.begin(), extra.end());
    f.status = qnddsgenMain(args);
    f.log = testing::internal::GetCapturedStdout();
    // The registered names are taken from the shared configuration while it still describes this
    // run, that is, before resetCompilerState is called again below.
    f.sources = GeneratorConfig::instance().outputFiles->filesOf(OutputFileRegistry::Source, 1);
    f.headers = GeneratorConfig::instance().outputFiles->filesOf(OutputFileRegistry::Header, 2);
    // The files are read into memory here because their folder is removed below. A file that the
    // run did not leave behind shows up as an empty string, which the failure tests rely on.
    for (const char* suffix : kSuffixes)
        f.out[std::string("t") + suffix] = readFile(dir + "/out/t" + suffix);
    // Clears the shared state a second time, so that the installed generators and the options of
    // this run do not reach the next test in the same process.
    resetLineUps();
    resetCompilerState();
    std::system(("rm -rf '" + dir + "'").c_str());
    return f;
}

// The per-type declarations of the header for the name "@".
const char* const kDeclarations = R"(DDS_USER_SEQUENCE_CPP(@Seq, ::@@);

// 用户使用接口
DDS_Boolean @Initialize(
    @* self);

DDS_Boolean @InitializeEx(
    @* self,
    QNMemPool* pool,
    DDS_Boolean allocateMemory);

void @Finalize(
    @* self);

void @FinalizeEx(
    @* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers);

DDS_Boolean @Copy(
    @* dst,
    const @* src);

DDS_Boolean @CopyEx(
    @* dst,
    const @* src,
    QNMemPool* pool);

void @PrintData(
    const @* sample);

DDS::TypeCode* @GetTypeCode();

// 底层使用函数
@* @CreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable);

void @DestroySample(
    QNMemPool* pool,
    @* sample);

DDS_ULong @GetSerializedSampleMaxSize();

DDS_ULong @GetSerializedSampleSize(
    const @* sample,
    DDS_ULong currentAlignment);

DDS_Long @Serialize(
    const @* sample,
    CDRSerializer* cdr);

DDS_Long @Deserialize(
    @* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_ULong @GetSerializedKeyMaxSize();

DDS_ULong @GetSerializedKeySize(
    const @* sample,
    DDS_ULong currentAlignment);

DDS_Long @SerializeKey(
    const @* sample,
    CDRSerializer* cdr);

DDS_Long @DeserializeKey(
    @* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool);

DDS_Long @GetKeyHash(
    const @* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result);

DDS_Boolean @HasKey();

TypeCodeHeader* @GetInnerTypeCode();

#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE
DDS_Boolean @NoSerializingSupported();

DDS_ULong @FixedHeaderLength();

DDS_Long @OnSiteDeserialize(CDRDeserializer* cdr,
    @* sample,
    DDS_ULong offset,
    DDS_ULong totalSize,
    DDS_Char* payload,
    DDS_ULong payloadLen,
    DDS_ULong fixedHeaderLen);

#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/

#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE
DDS_Char* @LoanSampleBuf(@* sample, DDS_Boolean takeBuffer);

void @ReturnSampleBuf(DDS_Char* sampleBuf);

DDS_Long @LoanDeserialize(@* sampleBuf,
    CDRDeserializer* cdr,
    DDS_ULong curIndex,
    DDS_ULong totalNum,
    DDS_Char* base,
    DDS_ULong offset,
    DDS_ULong space,
    DDS_ULong fixedHeaderLen);

#endif/*_QNDDS_INCLUDE_NO_SERIALIZE_MODE*/
)";

// The element of the sequence is named from the global scope: `qualified`
// is the name after "::" ("M::X" in namespace mode).
std::string declarations(const std::string& name, const std::string& qualified = "")
{
    // The sequence element "::@@" has to be filled in before the single "@". For name "X" and
    // qualified "M::X" the first line becomes "DDS_USER_SEQUENCE_CPP(XSeq, ::M::X);"; in the other
    // order "::@@" would already have turned into "::XX" and the qualified name would have no
    // place to go. Without a qualified name, as for a global struct such as Top, the plain name is
    // used for both.
    return replaced(replaced(kDeclarations, "::@@", "::" + (qualified.empty() ? name : qualified)), "@", name);
}

// The forms that count nesting levels, of a struct that holds samples.
const char* const kCountingForms = R"(void @FinalizeExDepth(
    @* self,
    QNMemPool* pool,
    DDS_Boolean deletePointers,
    DDS_ULong depth);

DDS_Boolean @CopyExDepth(
    @* dst,
    const @* src,
    QNMemPool* pool,
    DDS_ULong depth);

void @PrintDataDepth(
    const @* sample,
    DDS_ULong depth);

DDS_ULong @GetSerializedSampleSizeDepth(
    const @* sample,
    DDS_ULong currentAlignment,
    DDS_ULong depth);

DDS_ULong @GetSerializedKeySizeDepth(
    const @* sample,
    DDS_ULong currentAlignment,
    DDS_ULong depth);

DDS_Long @SerializeDepth(
    const @* sample,
    CDRSerializer* cdr,
    DDS_ULong depth);

DDS_Long @SerializeKeyDepth(
    const @* sample,
    CDRSerializer* cdr,
    DDS_ULong depth);

DDS_Long @DeserializeDepth(
    @* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool,
    DDS_ULong depth);

DDS_Long @DeserializeKeyDepth(
    @* sample,
    CDRDeserializer* cdr,
    QNMemPool* pool,
    DDS_ULong depth);

)";

// Kept in UTF-8 like the rest of the expected text, so an expectation that contains it has to go
// through gb() before it is compared. In the header files it follows the two include-guard lines;
// the .cpp files begin with it.
const char* const kBanner = "/*************************************************************/\n"
                            "/*           此文件由编译器生成，请勿随意修改                */\n"
                            "/*************************************************************/\n";

// An annotation written after a member's semicolon belongs to the member before it: "long id;
// @Key" makes id the key, and "octet flags; @BitWidth(3)" makes flags a 3-bit field. An annotation
// written before a struct, such as @Nested, belongs to that struct. Point has no key member of its
// own and is keyed through Base, and Node refers to itself through a @shared member.
const char* const kHeaderIdl = R"(module M
{
    enum Color { RED, GREEN = 5 };
    @Extensibility(MUTABLE_EXTENSIBILITY)
    struct Base { long id; @Key };
    @Extensibility(MUTABLE_EXTENSIBILITY)
    struct Point : Base
    {
        octet flags; @BitWidth(3)
        short grid[2][3];
        string<10> label;
        string free;
        sequence<long> values;
    };
    struct Node;
    @Nested
    struct Node { long v; Node next; @shared };
    union Pick switch (long) { case 3: case 1: long n; default: Color c; };
    typedef sequence<Point, 4> Points;
    typedef Point Alias;
    typedef Alias Alias2;
    typedef string<6> Tag;
};
struct Top { long k; @Key };
)";

// Builds the complete expected header once per module mode from the same pieces and compares it as
// one string, so order, blank lines and trailing spaces count as well. The lambdas hide the
// difference between the modes: d gives the name a type is declared under and q the name it is
// referred to by.
TEST(CppHeaderGenerator, WholeHeaderInBothModuleModes)
{
    for (bool namespaces : {true, false}) {
        SCOPED_TRACE(namespaces ? "namespace" : "prefix");
        // With -u a string or sequence without a bound is declared as unbounded, as the members
        // free and values show, while label keeps its stated bound of 10.
        std::vector<std::string> args = {"-u"};
        if (!namespaces)
            args.insert(args.end(), {"-m", "prefix"});
        Files f = generate(kHeaderIdl, args);
        ASSERT_EQ(f.status, 0) << f.log;
        // Declared and referred to alike: "M::X" is declared as X inside the
        // namespace, "M_X" is declared as M_X in prefix mode.
        auto d = [&](const std::string& n) { return namespaces ? n : "M_" + n; };
        // Types are named from the global scope where a member or parameter could hide them.
        auto q = [&](const std::string& n) { return namespaces ? "::M::" + n : "::M_" + n; };
        // q yields a name with a leading "::", and declarations puts its own "::" in front, so the
        // first two characters are cut off: "::M::Base" is passed on as "M::Base" and ends up as
        // "::M::Base" again.
        auto decl = [&](const std::string& n) { return declarations(d(n), q(n).substr(2)); };
        // The additional functions of a MUTABLE struct: two for the whole sample and, when the
        // struct has a key, two more for the key. Point is passed as keyed although its own
        // members are not, because the key id it inherits from Base counts.
        auto mutableExtras = [](const std::string& n, bool keyed) {
            std::string t = "DDS_Long @SerializeIgnoreListEnd(const @* sample, CDRSerializer *cdr);\n\n"
                            "DDS_ULong @GetSerializedSampleSizeIgnoreListEnd(const @* sample, DDS_ULong currentAlignment);\n\n";
            if (keyed)
                t += "DDS_Long @SerializeKeyIgnoreListEnd(const @* sample, CDRSerializer *cdr);\n\n"
                     "DDS_ULong @GetSerializedKeySizeIgnoreListEnd(const @* sample, DDS_ULong currentAlignment);\n\n";
            return replaced(t, "@", n);
        };
        // Rules to note in this text: member ids go on from the base struct, so flags in Point is
        // @ID(1) after id in Base. The labels of "case 3: case 1:" appear in ascending order as "1
        // 3". The forward declaration of Node leaves no line of its own. Node also gets the forms
        // with a depth parameter because it holds samples of a struct. The alias of a struct gets
        // a full set of functions, whereas the alias of that alias gets a typedef and a sequence.
        std::string expected = std::string("#ifndef t_H_\n#define t_H_\n\n") + kBanner +
            "#include \"OsResource.h\"\n#include \"QNSequence.h\"\n#include \"TypeCode.h\"\n#include \"CDRStream.h\"\n"
            "#include \"QNDDSCppWrapper.h\"\n#include \"QNBuiltinTypes.h\"\n\ntypedef struct QNMemPool QNMemPool;\n\n\n"
            "#ifdef __cplusplus\nextern \"C\"\n{\n#endif\n" +
            (namespaces ? "namespace M\n{\n" : "") +
            "typedef enum " + d("Color") + " : DDS_Long\n{\n    RED = 0,\n    GREEN = 5\n} " + d("Color") +
            ";// @BitBound(32)\n\n"
            "DDS_USER_SEQUENCE_CPP(" + d("ColorSeq") + ", " + q("Color") + ");\n\n"
            "DDS::TypeCode* " + d("Color") + "GetTypeCode();\n\n"
            "TypeCodeHeader* " + d("Color") + "GetInnerTypeCode();\n\n"
            "typedef struct " + d("Base") + "\n{\n    DDS_Long id; // @ID(0) @Key\n} " + d("Base") +
            "; // @Extensibility(MUTABLE)\n\n" + decl("Base") + mutableExtras(d("Base"), true) +
            "typedef struct " + d("Point") + " : public " + q("Base") + "\n{\n"
            "    DDS_Octet flags : 3; // @ID(1)// @bitwidth(3) \n"
            "    DDS_Short grid[2][3]; // @ID(2)\n"
            "    DDS_Char* label; // @ID(3) /* maximum length = (10) */\n"
            "    DDS_Char* free; // @ID(4) /* unbounded string */ \n"
            "    DDS_LongSeq values; // @ID(5) /* unbounded sequence */ \n"
            "} " + d("Point") + "; // @Extensibility(MUTABLE)\n\n" + decl("Point") +
            mutableExtras(d("Point"), true) +
            "typedef struct " + d("Node") + "\n{\n    DDS_Long v; // @ID(0)\n    " + q("Node") + "* next; // @ID(1)\n} " +
            d("Node") + "; // @Extensibility(EXTENSIBLE) @Nested\n\n" + decl("Node") +
            replaced(kCountingForms, "@", d("Node")) +
            "typedef struct " + d("Pick") + "\n{\n    DDS_Long _d;\n    struct " + d("Pick") + "_u\n    {\n"
            "        DDS_Long n; // 1 3\n        " + q("Color") + " c; // default\n    } _u;\n} " + d("Pick") +
            "; // @Extensibility(EXTENSIBLE)\n\n" + decl("Pick") +
            "DDS_USER_SEQUENCE_CPP(" + d("Points") + ", " + q("Point") + ");\n\n"
            "DDS_USER_SEQUENCE_CPP(" + d("PointsSeq") + ", " + q("Points") + ");\n\n"
            "typedef " + q("Point") + " " + d("Alias") + ";\n\n" + decl("Alias") +
            "typedef " + q("Alias") + " " + d("Alias2") + ";\n\n"
            // A sequence of the alias of an alias is named after it.
            "DDS_USER_SEQUENCE_CPP(" + d("Alias2Seq") + ", " + q("Alias2") + ");\n\n"
            "typedef DDS_Char* " + d("Tag") + ";\n\n"
            "DDS_USER_SEQUENCE_CPP(" + d("TagSeq") + ", " + q("Tag") + ");\n\n" +
            (namespaces ? "}\n" : "") +
            "typedef struct Top\n{\n    DDS_Long k; // @ID(0) @Key\n} Top; // @Extensibility(EXTENSIBLE)\n\n" +
            declarations("Top") + "#ifdef __cplusplus\n}\n#endif\n#endif\n";
        // The expected text is converted as a whole, since the banner and the comments between the
        // declarations contain Chinese characters.
        EXPECT_EQ(f.out["t.h"], gb(expected));
    }
}

TEST(CppHeaderGenerator, AliasOnlyFileAndRepeatedNames)
{
    // A typedef of a primitive type produces the typedef line and a sequence named after the
    // alias, LSeq, but no functions. Without a module there is no namespace line either.
    Files alias = generate("typedef long L;\n");
    ASSERT_EQ(alias.status, 0) << alias.log;
    EXPECT_EQ(alias.out["t.h"],
              gb(std::string("#ifndef t_H_\n#define t_H_\n\n") + kBanner +
                 "#include \"OsResource.h\"\n#include \"QNSequence.h\"\n#include \"TypeCode.h\"\n"
                 "#include \"CDRStream.h\"\n#include \"QNDDSCppWrapper.h\"\n#include \"QNBuiltinTypes.h\"\n\n"
                 "typedef struct QNMemPool QNMemPool;\n\n\n#ifdef __cplusplus\nextern \"C\"\n{\n#endif\n"
                 "typedef DDS_Long L;\n\nDDS_USER_SEQUENCE_CPP(LSeq, ::L);\n\n#ifdef __cplusplus\n}\n#endif\n#endif\n"));

    // The member a occurs twice in S. The valid structs A and B before and after it show that one
    // bad type is enough to fail the run and that the good ones are not written on their own.
    Files repeated = generate("module M { struct A { long x; }; struct S { long a; short a; }; struct B { long y; }; };");
    EXPECT_NE(repeated.status, 0);
    EXPECT_NE(repeated.log.find("中存在重复变量名"), std::string::npos) << repeated.log;
    // The failed run leaves no header behind.
    EXPECT_TRUE(repeated.out["t.h"].empty());
}

// The expected files are put together type by type, in the order of the IDL text. Inner is marked
// @Nested and has no entry in any of the four files; as they are compared whole, a stray mention
// of it would fail the test.
TEST(CppTypeSupportGenerator, FourFilesOfStructsUnionAndNestedStruct)
{
    const char* idl = "module Demo\n{\n    struct A { long x; };\n    struct B { long y; };\n"
                      "    @Nested\n    struct Inner { long z; };\n"
                      "    union U switch (long) { case 1: long a; };\n};\n";
    for (bool namespaces : {true, false}) {
        SCOPED_TRACE(namespaces ? "namespace" : "prefix");
        Files f = generate(idl, namespaces ? std::vector<std::string>{} : std::vector<std::string>{"-m", "prefix"});
        ASSERT_EQ(f.status, 0) << f.log;
        const std::string open = namespaces ? "namespace Demo\n{\n" : "";
        const std::string close = namespaces ? "}\n" : "";
        // Declared names are flattened in prefix mode, so A becomes Demo_A, while the namespace
        // lines in open and close are then empty.
        auto n = [&](const std::string& t) { return namespaces ? t : "Demo_" + t; };
        std::string reader = "#ifndef tDataReader_h__\n#define tDataReader_h__\n" + std::string(kBanner) +
            "\n#include \"t.h\"\n#include \"QNDDSDataReader.h\"\n\n" + open;
        std::string writer = "#ifndef tDataWriter_h__\n#define tDataWriter_h__\n" + std::string(kBanner) +
            "\n#include \"t.h\"\n#include \"QNDDSDataWriter.h\"\n\n" + open;
        // This header includes QNDDSTypeSupport.h but not t.h, although its lines name the user
        // types. The source file below therefore includes t.h before tTypeSupport.h, and that
        // order has to stay.
        std::string supportHeader = "#ifndef tTypeSupport_h__\n#define tTypeSupport_h__\n" + std::string(kBanner) +
            "\n#include \"QNDDSTypeSupport.h\"\n\n" + open;
        std::string supportSource = std::string(kBanner) +
            "#include <stdlib.h>\n#include \"QNDDSTypePlugin.h\"\n#include \"t.h\"\n#include \"tTypeSupport.h\"\n"
            "#include \"tDataReader.h\"\n#include \"tDataWriter.h\"\n#include \"QNDDSTypeSupport.cpp\"\n\n" + open;
        // The blank lines depend on the kind of type. In the writer header and the source file a
        // struct entry starts with an empty line and a union entry does not; in the type-support
        // header the union entry ends with one instead. The isUnion conditions reproduce exactly
        // this.
        for (const char* idlName : {"A", "B", "U"}) {
            const std::string t = n(idlName);
            const bool isUnion = std::string(idlName) == "U";
            reader += "typedef struct " + t + "Seq " + t + "Seq;\n\ntypedef DDS::QNDDSDataReader<" + t + ", " + t +
                "Seq> " + t + "DataReader;\n\n";
            writer += (isUnion ? "" : "\n") + std::string("typedef DDS::QNDDSDataWriter<") + t + "> " + t +
                "DataWriter;\n\n";
            supportHeader += "DDSTypeSupport(" + t + "TypeSupport, " + t + ");\n" + (isUnion ? "\n" : "");
            // The registered name is the IDL name in both modes.
            supportSource += (isUnion ? "" : "\n") + std::string("const DDS_Char* ") + t + "_TYPENAME = \"" + idlName +
                "\";\nDDSTypeSupportImpl(" + t + "TypeSupport, " + t + ", " + t + "_TYPENAME);\n\n";
        }
        EXPECT_EQ(f.out["tDataReader.h"], gb(reader + close + "#endif\n\n"));
        EXPECT_EQ(f.out["tDataWriter.h"], gb(writer + close + "#endif\n\n"));
        EXPECT_EQ(f.out["tTypeSupport.h"], gb(supportHeader + close + "#endif\n\n"));
        // A source file has no include guard, so there is no closing "#endif" here, unlike in the
        // three headers above.
        EXPECT_EQ(f.out["tTypeSupport.cpp"], gb(supportSource + close));
        // Every file is registered for the example projects, as the
        // generators are destroyed (the last made first).
        EXPECT_EQ(f.sources, (std::vector<std::string>{"tTypeSupport.cpp", "t.cpp"}));
        // The order is part of the check: the generators register their files on destruction, so
        // t.h, the type header, comes last here just as t.cpp does among the sources.
        EXPECT_EQ(f.headers, (std::vector<std::string>{"tDataReader.h", "tDataWriter.h", "tTypeSupport.h", "t.h"}));
    }
}

// The text of `source` from the line `from` up to, not including, the line `to`.
std::string section(const std::string& source, const std::string& from, const std::string& to)
{
    // Uses the first occurrence of from, and starts looking for to at that same position, so to
    // must not occur inside from or the section is cut short. If either line is absent the result
    // is "<missing>", which makes an equality check fail with a readable difference instead of
    // comparing an empty text.
    std::size_t a = source.find(from);
    std::size_t b = a == std::string::npos ? a : source.find(to, a);
    return b == std::string::npos ? "<missing>" : source.substr(a, b - a);
}

// The instantiation block and the wrappers W1 to W10 of «@»; «failed» is the
// CreateSample message's tail, «max»/«keymax» the two size lines, «digest»
// the key-hash argument, «haskey» the HasKey answer and «compare» the Compare
// function (MUTABLE structs).
const char* const kWrappers = R"(#define T ::@
#define TSeq @Seq
#define TINITIALIZE @InitializeEx
#define TFINALIZE @FinalizeEx
#define TCOPY @CopyEx

#include "QNSequence.cpp"
#include "QNCPlusPlusSequence.cpp"

#undef TCOPY
#undef TFINALIZE
#undef TINITIALIZE
#undef TSeq
#undef T

DDS_Boolean @Initialize(@* self)
{
    return @InitializeEx(self, NULL, true);
}

void @Finalize(@* self)
{
    @FinalizeEx(self, NULL, true);
}

«compare»DDS_Boolean @Copy(
    @* dst,
    const @* src)
{
    return @CopyEx(dst, src, NULL);
}

@* @CreateSample(
    QNMemPool* pool,
    DDS_Boolean allocMutable)
{
    @* newSample = (@*)QNMalloc(pool, sizeof(@));
    if (newSample == NULL)
    {
        printf("malloc for @«failed»");
        return NULL;
    }
    if (!@InitializeEx(newSample, pool, allocMutable))
    {
        printf("initial Sample failed.");
        @DestroySample(pool, newSample);
        return NULL;
    }
    return newSample;
}

void @DestroySample(QNMemPool* pool, @* sample)
{
    if (sample == NULL) return;
    @FinalizeEx(sample, pool, true);
    QNDealloc(pool, sample);
}

DDS_ULong @GetSerializedSampleMaxSize()
{
    return «max»;
}

DDS_ULong @GetSerializedKeyMaxSize()
{
    return «keymax»;
}

DDS_Long @GetKeyHash(
    const @* sample,
    CDRSerializer* cdr,
    DDS::KeyHash_t* result)
{
    DDS_Long ret = @SerializeKey(sample, cdr);
    if (ret < 0)
    {
        printf("serialize key failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    ret = CDRSerializeGetKeyHash(cdr, result->value, «digest»);
    if (ret < 0)
    {
        printf("get keyhash failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    result->valid = true;
    return 0;
}

DDS_Boolean @HasKey()
{
    return «haskey»;
}

TypeCodeHeader* @GetInnerTypeCode()
{
#ifdef _QNDDS_INCLUDE_TYPECODE
    DDS::TypeCode* userTypeCode = @GetTypeCode();
    if (userTypeCode == NULL) return NULL;
    return userTypeCode->getImpl();
#else
    return NULL;
#endif
}

)";

// Fills the template for one type. The compare argument is left empty for types that are not
// MUTABLE structs, and the marker then disappears without leaving a blank line. The value of
// failed includes its own leading space or lack of it: the message of a struct ends in " failed.",
// that of a union or alias in "failed.".
std::string wrappers(const std::string& name, const std::string& failed, const std::string& max,
                     const std::string& keyMax, const std::string& digest, const std::string& hasKey,
                     const std::string& compare = std::string())
{
    // The guillemets keep the markers apart, so replacing «max» does not touch «keymax». The type
    // name goes in last, for the "@" characters of the template; a compare text passed in already
    // contains its final names.
    std::string t = kWrappers;
    for (const auto& r : std::vector<std::pair<std::string, std::string>>{{"«compare»", compare},
                                                                          {"«failed»", failed},
                                                                          {"«max»", max},
                                                                          {"«keymax»", keyMax},
                                                                          {"«digest»", digest},
                                                                          {"«haskey»", hasKey}})
        replaceAll(t, r.first, r.second);
    return replaced(t, "@", name);
}

// The first struct has two keys: id takes 4 bytes, 4 bytes of padding follow and v takes 8, which
// gives the 16 expected as its maximum size. For the union, 4 bytes of discriminator plus the
// larger branch, a string of 4 length bytes, 4 characters and a terminator, make 13. Big holds 3
// sequences of 536870910 longs at 4 bytes, about 6442450920 bytes, far above the 32-bit limit of
// 4294967295.
const char* const kFrameIdl = R"(struct Rec { long id; @Key long long v; @Key };
union U switch (long) { case 1: long a; default: string<4> s; };
struct Big { sequence<long, 536870910> a[3]; };
typedef Rec RecAlias;
struct Plain { long x; };
typedef Plain PlainAlias;
typedef sequence<string<8>, 3> Words;
typedef string<5> Label;
typedef sequence<Label> Labels;
@Extensibility(MUTABLE_EXTENSIBILITY)
struct Node { long v; @Key Node next; @shared };
@Extensibility(MUTABLE_EXTENSIBILITY)
struct Spares
{
    octet bits; @BitWidth(3)
    string<8> name;
    string<4> tags[2][2];
    Label labels[3];
    Node inner;
    Plain plain;
    sequence<long, 4> q;
    Labels names;
    long grid[2][3];
    Node link; @shared
    Plain held; @shared
};
@Extensibility(MUTABLE_EXTENSIBILITY)
struct Bare {};
)";

TEST(CppSourceGenerator, FrameWrappersCompareAndSequenceBlocks)
{
    // The count runs on over the whole process, so earlier tests may have raised it. The check at
    // the end uses the difference from this value: Node contributes 2 members, Spares 11 and Bare
    // none, 13 together.
    const std::int64_t spareBefore = CppSourceGenerator::spareSlotCount();
    Files f = generate(kFrameIdl);
    ASSERT_EQ(f.status, 0) << f.log;
    const std::string& src = f.out["t.cpp"];
    // The position must be 0, so the file starts with exactly this text and the instantiation
    // block of the first type, Rec, follows the includes directly.
    EXPECT_EQ(src.find(gb(std::string(kBanner) + "#include \"QNMemPool.h\"\n#include <stdio.h>\n#include <stdlib.h>\n"
                              "#include <string.h>\n#include \"t.h\"\n\n#define T ::Rec\n")),
              0u);

    // A keyed struct of 12 key bytes: no digest of the key.
    EXPECT_EQ(section(src, "#define T ::Rec\n", "DDS_Boolean RecInitializeEx("),
              gb(wrappers("Rec", " failed.", "16", "16", "false", "true")));
    // Unions: a null pool is the process-wide pool, as for structs.
    EXPECT_EQ(section(src, "#define T ::U\n", "DDS_Boolean UInitializeEx("),
              gb(wrappers("U", "failed.", "13", "13", "false", "false")));
    // 6.4 GB does not fit the 32-bit answer.
    EXPECT_NE(section(src, "DDS_ULong BigGetSerializedSampleMaxSize()", "DDS_ULong BigGetSerializedKeyMaxSize()")
                  .find("return MAX_UINT32_VALUE;"),
              std::string::npos);
    // An alias has its own sequence and answers HasKey as its struct does.
    EXPECT_EQ(section(src, "#define T ::RecAlias\n", "DDS_Boolean RecAliasInitializeEx("),
              gb(wrappers("RecAlias", "failed.", "MAX_UINT32_VALUE", "MAX_UINT32_VALUE", "true", "true")));
    // The counterpart of RecAlias, whose struct has a key: Plain has none, so its alias must
    // answer false. An answer fixed for aliases in general would fail one of the two checks.
    EXPECT_NE(section(src, "#define T ::PlainAlias\n", "DDS_Boolean PlainAliasInitializeEx(")
                  .find("DDS_Boolean PlainAliasHasKey()\n{\n    return false;\n}\n"),
              std::string::npos);

    // Sequences of strings, directly and through an alias of strings.
    const std::string stringHooks = "#define TINITIALIZE DDS_StringInitializeEx\n#define TCOPY @\n"
                                    "#define TCOMPARE DDS_StringCompare\n#define TFINALIZE DDS_StringFinalizeEx\n\n"
                                    "#include \"QNSequence.cpp\"\n#include \"QNCPlusPlusSequence.cpp\"\n\n"
                                    "#undef TFINALIZE\n#undef TCOMPARE\n#undef TCOPY\n#undef TINITIALIZE\n"
                                    "#undef TSeq\n#undef T\n\n";
    // The hooks for string elements are the same in the three blocks apart from TCOPY. A sequence
    // of plain strings copies with DDS_StringInnerCopyEx, a sequence whose element is the alias
    // Label with DDS_StringCopyEx. The bounds 3 and 8 of Words do not show up in the block.
    EXPECT_NE(src.find("#define T DDS_Char*\n#define TSeq Words\n" + replaced(stringHooks, "@", "DDS_StringInnerCopyEx")),
              std::string::npos);
    EXPECT_NE(src.find("#define T ::Label\n#define TSeq Labels\n" + replaced(stringHooks, "@", "DDS_StringCopyEx")),
              std::string::npos);
    // LabelSeq comes from the typedef Label itself, not from Labels, so one alias of a string
    // leads to two separate sequences with the same element type.
    EXPECT_NE(src.find("#define T ::Label\n#define TSeq LabelSeq\n" + replaced(stringHooks, "@", "DDS_StringCopyEx")),
              std::string::npos);

    // The MUTABLE Compare compares values: strings by content, arrays of
    // strings element by element, @shared members by pointee.
    // A struct that holds samples compares them one level deeper, and unequal past the limit.
    const std::string nodeCompare = "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\nDDS_Boolean NodeCompare(\n    Node* dst,\n"
                                    "    const Node* src)\n{\n    return NodeCompareDepth(dst, src, 0);\n}\n\n"
                                    "DDS_Boolean NodeCompareDepth(\n    Node* dst,\n    const Node* src,\n"
                                    "    DDS_ULong depth)\n{\n    (void)depth;\n"
                                    "    if(memcmp(&dst->v, &src->v, sizeof(DDS_Long)) != 0)\n    {\n        return false;\n    }\n"
                                    "    if ((dst->next == NULL) != (src->next == NULL) || (dst->next != NULL && "
                                    "(depth >= 64 || NodeCompareDepth(dst->next, src->next, depth + 1) != true)))\n"
                                    "    {\n        return false;\n    }\n"
                                    "    return true;\n}\n#endif //_QNDDS_INCLUDE_SPARE_TYPE\n";
    // Node contains itself through next, so its sample size has no finite maximum, while the key
    // is just v and stays at 12. In the comparison each step along next raises depth by one. A
    // node whose next points to itself is followed at depths 0 to 63; at depth 64 the non-null
    // pointer alone makes the result unequal, so the recursion ends.
    EXPECT_EQ(section(src, "#define T ::Node\n", "DDS_Boolean NodeInitializeEx("),
              gb(wrappers("Node", " failed.", "MAX_UINT32_VALUE", "12", "false", "true", nodeCompare)));
    // Builds one member check: the given condition followed by the block that returns false. The
    // condition brings its own indentation.
    auto differs = [](const std::string& test) { return test + "\n    {\n        return false;\n    }\n"; };
    // An array of strings is walked with one flat index over the product of its dimensions, so
    // tags[2][2] is expected with count 4 and labels[3] with 3. Two null elements are equal, and a
    // null against a string is not.
    auto stringArray = [](const std::string& m, const std::string& count) {
        return "    for (DDS_ULong " + m + "Index = 0; " + m + "Index < " + count + "; ++" + m + "Index)\n    {\n"
               "        const char* dstElement = ((const char* const*)&dst->" + m + ")[" + m + "Index];\n"
               "        const char* srcElement = ((const char* const*)&src->" + m + ")[" + m + "Index];\n"
               "        if ((dstElement == NULL) != (srcElement == NULL) || (dstElement != NULL && "
               "strcmp(dstElement, srcElement) != 0))\n        {\n            return false;\n        }\n    }\n";
    };
    // The checks follow the order of the members. The bit-field bits is compared by value, since
    // C++ does not allow taking its address for memcmp. The MUTABLE struct Node has a Compare
    // function and gets called; Plain is not MUTABLE, so its bytes are compared. The embedded
    // inner keeps the current depth, whereas the pointer link goes one deeper. The grid of 2 by 3
    // gives the factor 6.
    const std::string sparesCompare = "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\nDDS_Boolean SparesCompare(\n    Spares* dst,\n"
                                      "    const Spares* src)\n{\n    return SparesCompareDepth(dst, src, 0);\n}\n\n"
                                      "DDS_Boolean SparesCompareDepth(\n    Spares* dst,\n    const Spares* src,\n"
                                      "    DDS_ULong depth)\n{\n    (void)depth;\n" +
        differs("    if (dst->bits != src->bits)") +
        differs("    if ((dst->name == NULL) != (src->name == NULL) || (dst->name != NULL && strcmp((const char*)dst->name, "
                "(const char*)src->name) != 0))") +
        stringArray("tags", "4") + stringArray("labels", "3") +
        differs("    if(NodeCompareDepth(&dst->inner, &src->inner, depth) != true)") +
        differs("    if(memcmp(&dst->plain, &src->plain, sizeof(Plain)) != 0)") +
        differs("    if(DDS_LongSeq_compare(&dst->q, &src->q) != 0)") +
        differs("    if(Labels_compare(&dst->names, &src->names) != 0)") +
        differs("    if(memcmp(&dst->grid, &src->grid, sizeof(DDS_Long) * 6) != 0)") +
        differs("    if ((dst->link == NULL) != (src->link == NULL) || (dst->link != NULL && (depth >= 64 || "
                "NodeCompareDepth(dst->link, src->link, depth + 1) != true)))") +
        differs("    if ((dst->held == NULL) != (src->held == NULL) || (dst->held != NULL && memcmp(dst->held, "
                "src->held, sizeof(Plain)) != 0))") +
        "    return true;\n}\n#endif //_QNDDS_INCLUDE_SPARE_TYPE\n";
    // The opening parenthesis in the first search text matters: it selects SparesCompare itself,
    // with SparesCompareDepth following inside the section, up to the Copy wrapper.
    EXPECT_EQ(section(src, "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\nDDS_Boolean SparesCompare(", "DDS_Boolean SparesCopy("),
              gb(sparesCompare));
    // A struct without members is equal to any other of its type and needs no form with a depth.
    // The text is pure ASCII, so it is compared without conversion.
    EXPECT_EQ(section(src, "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\nDDS_Boolean BareCompare(", "DDS_Boolean BareCopy("),
              "#ifdef _QNDDS_INCLUDE_SPARE_TYPE\nDDS_Boolean BareCompare(\n    Bare* dst,\n    const Bare* src)\n{\n"
              "    return true;\n}\n#endif //_QNDDS_INCLUDE_SPARE_TYPE\n");
    // The own members of the three MUTABLE structs, counted over the run.
    EXPECT_EQ(CppSourceGenerator::spareSlotCount() - spareBefore, 2 + 11 + 0);

    // The CDR families write their bodies.
    EXPECT_NE(src.find("DDS_Long RecSerialize(const Rec* sample, CDRSerializer *cdr)\n{\n"), std::string::npos);
    EXPECT_EQ(src.find("RecSerialize: not generated"), std::string::npos);
}

TEST(CppSourceGenerator, EnumTypeCodeAndNamespaces)
{
    // The enumerators are given out of order by value, X = 7 before Y = 2, to show that the type
    // code numbers them by position: X gets index 0 and Y index 1, each with its own value.
    Files f = generate("module A { module B { enum E { X = 7, Y = 2 }; }; };");
    ASSERT_EQ(f.status, 0) << f.log;
    // An enum gets a sequence block without initialize, copy or finalize hooks. The type code is
    // built once and kept in a static pointer. If adding a member fails, the code is deleted and
    // the pointer set back to NULL, so a later call starts afresh instead of returning a
    // half-built or deleted code. The type code carries the full name A::B::E, while the functions
    // inside the namespaces use the short one.
    const std::string expected = std::string(kBanner) +
        "#include \"QNMemPool.h\"\n#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include \"t.h\"\n\n"
        "namespace A\n{\n\nnamespace B\n{\n\n"
        "#define T ::A::B::E\n#define TSeq ESeq\n\n#include \"QNSequence.cpp\"\n#include \"QNCPlusPlusSequence.cpp\"\n\n"
        "#undef TSeq\n#undef T\n\n"
        "DDS::TypeCode* EGetTypeCode()\n{\n    static DDS::TypeCode* s_typeCode = NULL;\n"
        "    if (s_typeCode != NULL) return s_typeCode;\n\n"
        "    s_typeCode = DDS::TypeCodeFactory::getInstance().createEnumTC(\n        \"A::B::E\",\n        32,\n"
        "        DDS_EXTENSIBLE_EXTENSIBILITY);\n    if (s_typeCode == NULL)\n    {\n"
        "        printf(\"create enum E typecode failed.\");\n        return s_typeCode;\n    }\n    DDS_Long ret;\n"
        "    ret = s_typeCode->addMemberToEnum(0, \"X\", 7);\n    if (ret < 0)\n    {\n"
        "        printf(\"add enum member X failed(%d).\", ret);\n"
        "        DDS::TypeCodeFactory::getInstance().deleteTC(s_typeCode);\n        s_typeCode = NULL;\n"
        "        return NULL;\n    }\n"
        "    ret = s_typeCode->addMemberToEnum(1, \"Y\", 2);\n    if (ret < 0)\n    {\n"
        "        printf(\"add enum member Y failed(%d).\", ret);\n"
        "        DDS::TypeCodeFactory::getInstance().deleteTC(s_typeCode);\n        s_typeCode = NULL;\n"
        "        return NULL;\n    }\n    return s_typeCode;\n}\n\n"
        "TypeCodeHeader* EGetInnerTypeCode()\n{\n#ifdef _QNDDS_INCLUDE_TYPECODE\n"
        "    DDS::TypeCode* userTypeCode = EGetTypeCode();\n    if (userTypeCode == NULL) { return NULL; }\n"
        "    return userTypeCode->getImpl();\n#else\n    return NULL;\n#endif\n}\n\n}\n}\n";
    EXPECT_EQ(f.out["t.cpp"], gb(expected));
}

// The operation ping takes no parameters, so its request type Svc_ping_In has nothing to hold and
// shrinks to one macro line in the header and one in the source. The reply Svc_ping_Out carries
// the long result and is generated as an ordinary struct.
TEST(CppSourceGenerator, RemoteProcedurePlaceholderIsOneLine)
{
    Files f = generate("@Service interface Svc { long ping(); };\n");
    ASSERT_EQ(f.status, 0) << f.log;
    EXPECT_NE(f.out["t.h"].find("#include \"QNBuiltinTypes.h\"\n#include \"RequestHeader.h\"\n#include \"ReplyHeader.h\"\n"),
              std::string::npos);
    // The struct of the reply must come directly after the placeholder line, so no function
    // declarations for Svc_ping_In can stand in between.
    EXPECT_NE(f.out["t.h"].find("\nQNDDSRPCDummyType(Svc_ping_In);\n\ntypedef struct Svc_ping_Out\n"), std::string::npos);
    EXPECT_NE(f.out["t.cpp"].find("#include \"t.h\"\n\n#include \"tRPC.h\"\n\n"), std::string::npos);
    EXPECT_NE(f.out["t.cpp"].find("\nQNDDSRPCDummyTypeImpl(Svc_ping_In);\n\n#define T ::Svc_ping_Out\n"), std::string::npos);
    // The placeholder type must not be registered: its name may not occur in the type-support
    // source at all.
    EXPECT_EQ(f.out["tTypeSupport.cpp"].find("Svc_ping_In"), std::string::npos);
}

TEST(CppGenerators, UnwritableFileFailsTheRunAndTheOthersAreTakenBack)
{
    // Three different files are blocked in turn, one run each, so the clean-up is checked
    // whichever of these generators meets the error.
    for (const char* blocked : {"t.h", "t.cpp", "tTypeSupport.cpp"}) {
        SCOPED_TRACE(blocked);
        Files f = generate("struct S { long x; };", {}, blocked);
        EXPECT_NE(f.status, 0);
        // The message has to name the path that could not be written, not just report that some
        // file failed.
        EXPECT_NE(f.log.find(std::string("/out/") + blocked + "\" 失败"), std::string::npos) << f.log;
        for (const char* suffix : kSuffixes) {
            const std::string name = std::string("t") + suffix;
            // The blocked name itself is left out, because a folder stands in its place; the other
            // five files must be gone or empty.
            if (name != blocked) {
                EXPECT_TRUE(f.out[name].empty()) << name;
            }
        }
    }
}

// Unlike the tests above, this one starts the built compiler through runGen instead of calling its
// main function in the test process. The files go straight into the temporary folder, not into a
// subfolder.
TEST(CppGenerators, BuiltCompilerWritesSixFilesPerIdlFileInEveryMode)
{
    // The two module modes, each with and without -u.
    const std::vector<std::vector<std::string>> variants = {{}, {"-u"}, {"-m", "prefix"}, {"-m", "prefix", "-u"}};
    for (const auto& extra : variants) {
        std::string dir = omktest::makeTempDir("qnddsgen_cpp_set");
        std::vector<std::string> args = {"-i", std::string(QNDDSGEN_TEST_DIR) + "/idl/types.idl", "-d", dir, "-l", "C++"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The status is checked with EXPECT and not ASSERT, so that a failure does not skip the
        // removal of the temporary folder at the end of the loop.
        gentest::RunResult r = gentest::runGen(args, dir);
        EXPECT_EQ(r.status, 0) << r.out;
        // The run is given types.idl alone, yet a second set of six files named common is expected
        // from the same run.
        for (const char* base : {"types", "common"})
            for (const char* suffix : kSuffixes) {
                const std::string text = readFile(dir + "/" + base + suffix);
                EXPECT_NE(text.find("#include"), std::string::npos) << base << suffix;
            }
        const std::string header = readFile(dir + "/types.h");
        // The mode is derived from the number of extra arguments: {} and {"-u"} have fewer than
        // two and mean namespace mode, {"-m", "prefix"} has two. A new variant with two or more
        // arguments in namespace mode would be misjudged here.
        const bool prefix = extra.size() >= 2;
        EXPECT_NE(header.find(prefix ? "typedef struct Outer_Inner_Holder\n"
                                     : "namespace Outer\n{\nnamespace Inner\n{\ntypedef struct Holder\n"),
                  std::string::npos);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
}

// The lifecycle, copy, print and type-code functions of a struct without
// members, bounded and unbounded strings, arrays of strings and of structs,
// a @shared member, a base struct, a union with a default case and a member
// of a typedef of long, compared whole with the reviewed text.
TEST(CppSourceEmitters, LifecycleCopyPrintAndTypeCodeFunctionsWhole)
{
    const std::string dir = std::string(QNDDSGEN_TEST_DIR) + "/cpp/golden/";
    Files f = generate(readFile(dir + "emitters.idl"), {"-u"});
    ASSERT_EQ(f.status, 0) << f.log;
    const std::string& src = f.out["t.cpp"];
    std::string functions;
    // The sections are joined in the order of this list, which must match the order in the
    // reviewed text. Each runs from InitializeEx up to the Serialize function of the same type, so
    // a function that moved outside this range would show as a difference.
    for (const char* t : {"Empty", "Texts", "Arr", "Node", "Derived", "U", "UsesCount"})
        functions += section(src, std::string("DDS_Boolean ") + t + "InitializeEx(", std::string("DDS_Long ") + t + "Serialize(");
    // Both sides are compared as raw bytes, without gb(), so the reviewed file has to be stored in
    // the bytes that the generator writes.
    EXPECT_EQ(functions, readFile(dir + "emitters_u.txt"));
}

// The CDR, key, loan and on-site functions of a struct of base members and a
// byte tail, a keyed MUTABLE struct, a MUTABLE struct holding it as a spare
// member and a FINAL struct whose base has a key, compared whole with the
// reviewed text.
TEST(CppSourceEmitters, CdrKeyAndZeroCopyFunctionsWhole)
{
    const std::string dir = std::string(QNDDSGEN_TEST_DIR) + "/cpp/golden/";
    Files f = generate(readFile(dir + "cdr.idl"), {"-u"});
    ASSERT_EQ(f.status, 0) << f.log;
    const std::string& src = f.out["t.cpp"];
    std::string functions;
    // In the MUTABLE structs First and Second the part to compare begins at
    // SerializeIgnoreListEnd, in the other two at Serialize. The source is cut there first, so
    // that the short search text, for example "DDS_Long First", matches at position 0 of the rest
    // and not at an earlier function. The function searched for has to exist, since substr throws
    // when find returns npos.
    for (const char* t : {"Bytes", "First", "Second", "Leaf"}) {
        const std::string from = std::string("DDS_Long ") + t;
        const bool mutableStruct = std::string(t) == "First" || std::string(t) == "Second";
        const std::string head = src.substr(src.find(from + (mutableStruct ? "SerializeIgnoreListEnd(" : "Serialize(")));
        functions += section(head, from, "#endif/*_QNDDS_INCLUDE_ONSITE_DESERILIZE*/");
    }
    EXPECT_EQ(functions, readFile(dir + "cdr_u.txt"));
}

TEST(CppSourceEmitters, DefaultBoundsEnumScopesAndRegisteredNames)
{
    // The typedef Longs is put in front of the module, so its name stays Longs in both modes,
    // while P and E change to M_P and M_E in prefix mode.
    const std::string idl = "module M { enum E { RED, BLUE }; struct P { E e; string u; sequence<long> q; Longs l; }; };";
    for (bool namespaces : {true, false}) {
        SCOPED_TRACE(namespaces ? "namespace" : "prefix");
        Files f = generate("typedef sequence<long, 3> Longs;\n" + idl,
                           namespaces ? std::vector<std::string>{} : std::vector<std::string>{"-m", "prefix"});
        ASSERT_EQ(f.status, 0) << f.log;
        const std::string& src = f.out["t.cpp"];
        const std::string p = namespaces ? "P" : "M_P";
        const std::string init = section(src, "DDS_Boolean " + p + "InitializeEx(", "void " + p + "FinalizeEx(");
        // An enum member starts with the first enumerator. Enumerator names are not prefixed, so
        // in prefix mode RED lies in the global scope and is written ::RED, whereas in namespace
        // mode it belongs to M.
        EXPECT_NE(init.find(namespaces ? "    self->e = M::RED;\n" : "    self->e = ::RED;\n"), std::string::npos) << init;
        // Without -u strings and sequences carry the configured bound.
        EXPECT_NE(init.find("        self->u = (DDS_Char*) QNMalloc(pool, 255 + 1);\n"), std::string::npos) << init;
        // The configured bound of 255 is used as it is for a sequence; for the string above one
        // byte is added for the terminating zero.
        EXPECT_NE(init.find("        if (!DDS_LongSeq_set_maximum(&self->q, 255))\n"), std::string::npos) << init;
        // A typedef of a bounded sequence gets no maximum.
        EXPECT_NE(init.find("    Longs_initialize_ex(&self->l, pool, allocateMemory);\n"), std::string::npos) << init;
        EXPECT_EQ(init.find("Longs_set_maximum"), std::string::npos) << init;
        const std::string tc = section(src, "DDS::TypeCode* " + p + "GetTypeCode()", "DDS_Long " + p + "Serialize(");
        // The type code takes the name in the form of the module mode, M::P or M_P. This differs
        // from the name registered in the type-support source, which is the bare IDL name in both
        // modes.
        EXPECT_NE(tc.find(std::string("    s_typeCode = factory.createStructTC(\n        \"") +
                          (namespaces ? "M::P" : "M_P") + "\",\n        DDS_EXTENSIBLE_EXTENSIBILITY);\n"),
                  std::string::npos) << tc;
        EXPECT_NE(tc.find("printf(\"create struct " + p + " typecode failed.\");"), std::string::npos) << tc;
        EXPECT_NE(tc.find(std::string("    memberTc = ") + (namespaces ? "M::" : "M_") + "EGetTypeCode();\n"),
                  std::string::npos) << tc;
        EXPECT_NE(tc.find("    memberTc = factory.createStringTC(255);\n"), std::string::npos) << tc;
        // A sequence of a primitive code keeps no element code to delete.
        EXPECT_NE(tc.find("    memberTc = factory.getPrimitiveTC(DDS_TK_INT);\n    if (memberTc != NULL)\n    {\n"
                          "        memberTc = factory.createSequenceTC(255, memberTc);\n    }\n"),
                  std::string::npos) << tc;
        // The typedef's bound of 3 is kept in the type code even though the initialization above
        // sets no maximum for that member.
        EXPECT_NE(tc.find("        memberTc = factory.createSequenceTC(3, memberTc);\n"), std::string::npos) << tc;
    }
}

TEST(CppSourceEmitters, SequenceOfStringsDeletesItsElementCode)
{
    Files f = generate("typedef sequence<short, 3> Row;\nstruct S { sequence<string<6>, 2> names; sequence<Row> rows; };");
    ASSERT_EQ(f.status, 0) << f.log;
    const std::string tc = section(f.out["t.cpp"], "DDS::TypeCode* SGetTypeCode()", "DDS_Long SSerialize(");
    // The string code is created for this member, so it is held in eleTc and deleted after the
    // sequence code has been made from it. Deleting it earlier would leave createSequenceTC
    // without its element.
    EXPECT_NE(tc.find("    memberTc = factory.createStringTC(6);\n    if (memberTc != NULL)\n    {\n"
                      "        eleTc = memberTc;\n        memberTc = factory.createSequenceTC(2, eleTc);\n"
                      "        factory.deleteTC(eleTc);\n    }\n"),
              std::string::npos) << tc;
    // The element typedef stands for its sequence, created here and deleted once wrapped.
    EXPECT_NE(tc.find("    memberTc = factory.getPrimitiveTC(DDS_TK_SHORT);\n    if (memberTc != NULL)\n    {\n"
                      "        memberTc = factory.createSequenceTC(3, memberTc);\n    }\n    if (memberTc != NULL)\n    {\n"
                      "        eleTc = memberTc;\n        memberTc = factory.createSequenceTC(255, eleTc);\n"
                      "        factory.deleteTC(eleTc);\n    }\n"),
              std::string::npos) << tc;
    // Nested sequences print with an index of their own at each level.
    const std::string print = section(f.out["t.cpp"], "void SPrintData(", "DDS::TypeCode* SGetTypeCode()");
    EXPECT_NE(print.find("        for (DDS_ULong nest1I = 0; nest1I < nest1TmpLen; ++nest1I)\n"), std::string::npos)
        << print;
}

TEST(CppSourceEmitters, RemainingMemberDefaultsFromTheNamedMember)
{
    // The struct is assembled by hand here without a compiler run, so the configuration has to be
    // put into its default state explicitly before the generator uses it.
    GeneratorConfig::instance().reset();
    BaseTypeInfo longType("long", 5, "DDS_TK_INT", 4);
    StringInfo text;
    text.bound = 8;
    SequenceInfo longs;
    longs.element = TypeRef{KindBaseType, &longType};
    longs.bound = 4;
    StructInfo inner;
    inner.qualifiedName = "Inner";
    StructInfo s;
    s.qualifiedName = "S";
    // Appends one member to s. The order of the calls below is the order of declaration, and
    // writeRemainingMemberDefaults goes by that order.
    auto member = [&](TypeRef type, const char* name, std::vector<std::int64_t> dims = {}, bool shared = false) {
        MemberInfo m;
        m.type = type;
        m.name = name;
        m.dimensions = std::move(dims);
        m.shared = shared;
        s.members.push_back(m);
    };
    member({KindBaseType, &longType}, "a");
    member({KindString, &text}, "s");
    member({KindSequence, &longs}, "q");
    member({KindStruct, &inner}, "p", {}, true);
    member({KindBaseType, &longType}, "grid", {2, 2});
    member({KindStruct, &inner}, "items", {2});

    CppSourceGenerator gen(GenerationContext::instance());
    // A new writer is made for each call, so the texts do not add up, and level 1 gives the four
    // spaces of indentation expected below. Empty text means that no statement was written.
    auto defaults = [&](const std::string& from) {
        CodeWriter w;
        w.level = 1;
        gen.writeRemainingMemberDefaults(w, &s, from);
        return w.text();
    };
    // The output starts with the named member itself and leaves out those before it, here a. A
    // pointer member, whether string or @shared, is set to NULL, a primitive array is cleared in
    // one memset, and an array of structs is initialized element by element, with -2 returned if
    // one of them fails.
    EXPECT_EQ(defaults("s"), "    sample->s = NULL;\n    DDS_LongSeq_initialize_ex(&sample->q, pool, true);\n"
                             "    sample->p = NULL;\n"
                             "    memset(sample->grid, 0, sizeof(sample->grid));\n"
                             "    Inner* itemsArray = (Inner*) sample->items;\n"
                             "    for (DDS_ULong itemsIndex = 0; itemsIndex < 2; ++itemsIndex)\n    {\n"
                             "        if (!InnerInitializeEx(&itemsArray[itemsIndex], pool, true))\n        {\n"
                             "            printf(\"Initialize member items failed.\");\n            return -2;\n"
                             "        }\n    }\n");
    // Starting at the last member must give exactly the tail of the longer text, so the text of a
    // member does not depend on where the writing began.
    EXPECT_EQ(defaults("items"), defaults("s").substr(defaults("s").find("    Inner* itemsArray")));
    // The names are matched with regard to case: "A" does not find the member a. An unknown name
    // writes nothing, rather than falling back to the defaults of the whole struct.
    EXPECT_EQ(defaults("A"), "");
    EXPECT_EQ(defaults("nothing"), "");
}

}  // namespace
