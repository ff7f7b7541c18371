/*
 * Runs the IDL compiler's C line-up in process on short IDL texts and compares the generated t.h
 * and t.c with expected pieces of text. The tests pass each text to generate(), which writes it to
 * a temporary folder, calls qnddsgenMain and hands back status, log and both files as strings.
 * Header pieces are looked up in order and source pieces anywhere, so even blanks and line breaks
 * in the output count. Line-ups and compiler state outlive a run, which is why generate() resets
 * them before and after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CGenerators.h"
#include "Driver.h"
#include "LineUps.h"
#include "TestSupport.h"

namespace {

// What one run leaves behind, held as strings because generate() deletes the folder before it
// returns.
struct Output
{
    int status = -1;
    std::string log, header, source;
};

// A file that cannot be opened gives an empty string and no error, so a run that wrote nothing
// shows up in the status check or as a piece of text not found.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the C line-up over one IDL text named t.idl.
Output generate(const std::string& idl, std::vector<std::string> extra = {})
{
    std::string dir = omktest::makeTempDir("qnddsgen_c");
    // The stream is a temporary: it closes, and so flushes, at the end of this statement, before
    // the compiler opens the file.
    std::ofstream(dir + "/t.idl") << idl;
    // Both resets come before the installation, since resetLineUps() after installCGenerators()
    // would drop the generators this run needs.
    resetCompilerState();
    resetLineUps();
    installCGenerators();
    std::vector<std::string> args = {"-i", dir + "/t.idl", "-d", dir + "/out", "-l", "C"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The capture spans only the compiler call: gtest allows one stdout capture at a time, and its
    // own reports must not land in the log.
    testing::internal::CaptureStdout();
    Output o;
    o.status = qnddsgenMain(args);
    o.log = testing::internal::GetCapturedStdout();
    o.header = readFile(dir + "/out/t.h");
    o.source = readFile(dir + "/out/t.c");
    resetLineUps();
    resetCompilerState();
    std::system(("rm -rf '" + dir + "'").c_str());
    return o;
}

// Expected opening of a header made from t.idl. The guard t_H_ follows the file name, so it holds
// only as long as generate() keeps that name.
const std::string kPrologue =
    "#ifndef t_H_\n#define t_H_\n\n#include \"OsResource.h\"\n#include \"QNSequence.h\"\n#include \"TypeCode.h\"\n"
    "#include \"InstanceHandle_t.h\"\n#include \"CDRStream.h\"\n#include \"QNBuiltinTypes.h\"\n\n#ifdef __cplusplus\n"
    "extern \"C\"\n{\n#endif\n";
const std::string kEpilogue = "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";

TEST(CHeaderGenerator, FrameAndDeclarations)
{
    // A forward declaration alone declares nothing: scopes do not list it.
    Output o = generate("struct F;\n");
    EXPECT_EQ(o.status, 0) << o.log;
    // Full equality, not a search: with nothing declared the epilogue must follow the prologue
    // directly.
    EXPECT_EQ(o.header, kPrologue + kEpilogue);

    struct Case
    {
        std::string idl;
        std::vector<std::string> lines;  // consecutive lines that must appear in this order
    };
    // Member annotations belong to the member before them, so "octet a; @BitWidth(5)" makes a five
    // bits wide. The run of bit-field octets is expected back to front, c, b, a, while the IDs
    // keep the declaration order 0, 1, 2; the plain long ends the run. B : A lists the inherited x
    // and q first, and s goes on with ID 2. Strings and sequences without a bound show 255 unless
    // -u is given. Union labels come out sorted: case 2, case 1 is printed as 1 2.
    const std::vector<Case> cases = {
        {"enum E { A, B };",
         {"typedef enum E\n{\n    A = 0,\n    B = 1\n} E;/* @BitBound(32) */\n\nDDS_USER_SEQUENCE_C(ESeq, E);\n\n"
          "TypeCode* EGetTypeCode();\n\nTypeCodeHeader* EGetInnerTypeCode();\n\n"}},
        {"struct S { octet a; @BitWidth(5) octet b; @BitWidth(3) octet c; @BitWidth(1) long plain; "
         "long d; @BitWidth(2) };",
         {"    DDS_Octet c : 1; /* @ID(2) */\n    DDS_Octet b : 3; /* @ID(1) */\n    DDS_Octet a : 5; /* @ID(0) */\n"
          "    DDS_Long plain; /* @ID(3) */\n    DDS_Long d : 2; /* @ID(4) */\n"}},
        {"struct A { long x; @Key sequence<long> q; };\nstruct B : A { string<4> s; };",
         {"typedef struct B\n{\n    DDS_Long x; /* @ID(0) @Key*/\n"
          "    DDS_LongSeq q; /* @ID(1)*/ /* maximum length = (255) */\n"
          "    DDS_Char* s; /* @ID(2) */ /* maximum length = (4) */\n} B; /* @Extensibility(EXTENSIBLE) */\n"}},
        {"struct Node;\nstruct Node { long v; Node next; @shared };", {"    struct Node* next; /* @ID(1) */\n"}},
        {"typedef sequence<long> LS;\nstruct P { long x; };\ntypedef P P2;",
         {"DDS_USER_SEQUENCE_CPP(LS ,DDS_Long);\n\n", "typedef P P2;\n\nDDS_USER_SEQUENCE_C(P2Seq, P2);\n"}},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) @Nested struct K { long k; @Key string s; };",
         {"    DDS_Char* s; /* @ID(1) */ /* maximum length = (255) */\n} K; /* @Extensibility(MUTABLE) @Nested */\n",
          "DDS_Long KSerializeIgnoreListEnd(const K* sample, CDRSerializer *cdr);\n\n"
          "DDS_ULong KGetSerializedSampleSizeIgnoreListEnd(const K* sample, DDS_ULong currentAlignment);\n\n"
          "DDS_Long KSerializeKeyIgnoreListEnd(const K* sample, CDRSerializer *cdr);\n\n"}},
        {"union U switch (long) { case 2: case 1: long a; default: double d[2]; };",
         {"typedef struct U\n{\n    DDS_Long _d;\n    struct U_u\n    {\n        DDS_Long a; /* 1 2 */\n"
          "        DDS_Double d[2]; /* default */\n    } _u;\n} U; /* @Extensibility(EXTENSIBLE)*/\n"}},
        {"struct S { string s; sequence<long> q; };",
         {"    DDS_Char* s; /* @ID(0) */ /* unbounded string */ \n    DDS_LongSeq q; /* @ID(1) */ /* unbounded sequence */ \n"}},
        {"struct S { long a; };",
         {"DDS_Boolean SInitializeEx(\n    S* self,\n    QNMemPool* pool,\n    DDS_Boolean allocateMemory);\n",
          "/* 底层使用函数 */\nS* SCreateSample(\n    QNMemPool* pool,\n    DDS_Boolean allocMutable);\n",
          "#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE\nDDS_Boolean SNoSerializingSupported();\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> extra;
        // The "unbounded" remarks in the header need -u. The case is picked by its IDL text, so
        // another case with the same member text would get the option too.
        if (c.idl.find("string s; sequence<long> q;") != std::string::npos)
            extra = {"-u"};
        Output r = generate(c.idl, extra);
        EXPECT_EQ(r.status, 0) << r.log;
        std::size_t pos = 0;
        for (const auto& l : c.lines) {
            // The search starts where the previous piece was found, so a piece that is out of
            // order fails: after a match at 250, the next one is sought from 250 on.
            std::size_t at = r.header.find(l, pos);
            EXPECT_NE(at, std::string::npos) << c.idl << "\nmissing:\n" << l << "\nin:\n" << r.header;
            // After a miss the position stays, so the pieces that follow are still checked and
            // reported.
            pos = at == std::string::npos ? pos : at;
        }
    }
}

TEST(CSourceGenerator, FunctionsOfEachDefinition)
{
    struct Case
    {
        std::string idl;
        std::vector<std::string> present;
        // Pieces that must not occur, such as functions for a typedef of a base type. A case that
        // leaves the list out gets an empty one.
        std::vector<std::string> absent = {};
    };
    // The last argument of CDRSerializeGetKeyHash turns true when the key exceeds 16 bytes: two
    // long long keys make 16 and give false, one more octet makes 17 and gives true. The maximum
    // size saturates: a sequence of 536870910 longs needs 4 + 4 * 536870910 = 2147483644 bytes,
    // three of them 6442450932, above 4294967295, so MAX_UINT32_VALUE is returned; a struct that
    // refers to itself gets the same. Two arrays of two dimensions share one declaration of
    // labels2. A string of bound 10 allocates 11 bytes, one for the terminator.
    const std::vector<Case> cases = {
        {"module M { struct S { long x; }; };",
         {"#include \"t.h\"\n\n\n#define T M_S\n#define TSeq M_SSeq\n#define TINITIALIZE M_SInitializeEx\n",
          "DDS_Boolean M_SHasKey()\n{\n    return false;\n}\n", "return 4;",
          "ret = CDRSerializeGetKeyHash(cdr, result->value, false);",
          "TypeCodeHeader* M_SGetInnerTypeCode()\n{\n    return M_SGetTypeCode();\n}\n"},
         {"SerializeIgnoreListEnd"}},
        {"struct S;\nstruct S { long v; S next; @shared };",
         {"DDS_ULong SGetSerializedSampleMaxSize()\n{\n    return MAX_UINT32_VALUE;\n}"}, {}},
        {"struct S { sequence<long, 536870910> a[3]; };",
         {"DDS_ULong SGetSerializedSampleMaxSize()\n{\n    return MAX_UINT32_VALUE;\n}"}},
        {"struct K { long long a; @Key long long b; @Key };", {"CDRSerializeGetKeyHash(cdr, result->value, false);"}, {}},
        {"struct K { long long a; @Key long long b; @Key octet c; @Key };",
         {"CDRSerializeGetKeyHash(cdr, result->value, true);"}, {}},
        {"typedef long L;\ntypedef string<4> N;\ntypedef L L2;\nstruct P { long x; };\ntypedef P P2;\n"
         "typedef sequence<string> SS;\ntypedef sequence<P> PS;\nenum E { A };",
         {"#define T DDS_Char* \n#define TSeq SS\n#define TINITIALIZE DDS_StringInitializeEx\n"
          "#define TCOPY DDS_StringInnerCopyEx\n#define TCOMPARE DDS_StringCompare\n",
          "#define T P\n#define TSeq PS\n\n#include \"QNSequence.cpp\"\n",
          "DDS_Boolean P2HasKey()\n{\n    return false;\n}", "DDS_ULong P2GetSerializedSampleMaxSize()\n{\n    return MAX_UINT32_VALUE;\n}",
          "TypeCodeHeader* EGetInnerTypeCode()\n{\nreturn EGetTypeCode();\n}\n",
          "s_typeCode = memberTc;"},
         {"LInitializeEx", "NInitializeEx", "L2InitializeEx", "ECopyEx"}},
        {"struct S { long a; string<10> b; };",
         {"memberTc = TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryGetInstance(), DDS_TK_INT);",
          "memberTc = TypeCodeFactoryCreateStringTC(TypeCodeFactoryGetInstance(),10);",
          "        false);\n    TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), memberTc);\n"}},
        {"struct S { long m[2][3]; long n[4][5]; };",
         {"{\n    DDS_ULong labels2[2];\n    DDS_Long ret = 0;", "labels2[0] = 2;\n        labels2[1] = 3;\n"
          "        memberTc = TypeCodeFactoryCreateArrayTC(TypeCodeFactoryGetInstance(),2, labels2, eleTc);"}},
        {"union U switch (long) { case 1: case 2: long x; default: short y; };",
         {"DDS_Long xValues[2];\n    DDS_Long yValues[1];", "        \"U\",\n        memberTc,\n        1);",
          "xValues[0] = 1;\n    xValues[1] = 2;", "yValues[0] = -0x1234;", "        \"y\",\n        1,\n"}},
        {"struct B { long a; };\nstruct D : B { long b; };",
         {"s_typeCode = TypeCodeFactoryCreateValueTypeTC(TypeCodeFactoryGetInstance(),\n        \"D\",\n"
          "        DDS_MODIFIER_NONE,\n        DDS_EXTENSIBLE_EXTENSIBILITY,\n        BGetTypeCode());",
          "if (!BInitializeEx((B*) self, pool, allocateMemory))", "BFinalizeEx((B*) self, pool, deletePointers);"}},
        // Enums start at their first literal, arrays of them too (in a block of their own).
        {"enum E { A };\nstruct S { E e; long l; E arr[2]; string<10> s; sequence<long> q; sequence<long> r; };",
         {"    self->e = A;\n\n    self->l = 0;\n\n    {\n        E* enum1Array = (E*) self->arr;\n"
          "        DDS_ULong enum1Index;\n        for (enum1Index = 0; enum1Index < 2; ++enum1Index)\n        {\n"
          "            enum1Array[enum1Index] = A;\n        }\n    }\n\n    self->s = NULL;\n\n"
          "    DDS_LongSeq_initialize_ex(&self->q, pool, allocateMemory);\n",
          "        self->s = (DDS_Char*) QNMalloc(pool, 10 + 1);",
          "        if (!DDS_LongSeq_set_maximum(&self->q, 255))"},
         {"self->e = 0;", "E* arrArray;"}},
        // Arrays of base types, union cases included, start at zero.
        {"struct S { long a[2][3]; };\nunion U switch (long) { case 1: long x; default: double d[4]; };",
         {"    memset(self->a, 0, sizeof(self->a));\n", "    memset(self->_u.d, 0, sizeof(self->_u.d));\n"}},
        // An enum discriminator starts at the enum's first literal, a boolean one at false.
        {"enum E { B = 4, C };\nunion U switch (E) { case C: long x; };", {"    self->_d = B;\n"}},
        {"union U switch (boolean) { case 1: long x; };", {"    self->_d = false;\n"}},
        // Labels beyond 32 bits keep their low bits in the type code's label array.
        {"union W switch (long long) { case 4294967297: long a; case 1: short b; };",
         {"aValues[0] = (DDS_Long) 4294967297LL;", "bValues[0] = 1;"}},
        {"typedef sequence<long> LS;\nstruct N;\nstruct N { LS v; N next; @shared };",
         {"    LS_initialize_ex(&self->v, pool, allocateMemory);\n\n    self->next = NULL;\n",
          "        if (self->next != NULL)\n        {\n            if (depth < 64)\n"
          "                NFinalizeExDepth(self->next, pool, deletePointers, depth + 1);"},
         {"LS_set_maximum"}},
        {"union U switch (long) { case 1: string<3> s; };", {"self->_d = (DDS_Long)-0x1234;"}, {}},
    };
    for (const auto& c : cases) {
        Output r = generate(c.idl);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const auto& p : c.present)
            EXPECT_NE(r.source.find(p), std::string::npos) << c.idl << "\nmissing:\n" << p;
        // A search for an unwanted piece also passes on an empty file; the status check and the
        // present list, filled in every case, rule that out.
        for (const auto& a : c.absent)
            EXPECT_EQ(r.source.find(a), std::string::npos) << c.idl << "\nunexpected:\n" << a;
    }
}

TEST(CSourceGenerator, CodecStatements)
{
    struct Case
    {
        std::string idl;
        std::vector<std::string> present;
    };
    // Arrays of base types are coded flat: long a[2][3] becomes one call for 6 elements of 4
    // bytes. The mutable union numbers its cases by position, 1 and 2, whatever their labels 7 and
    // 9. Bit fields fill a unit from the low end and are not split: a takes 3 bits (mask 0x7,
    // shift 0), b 4 bits (0xF, shift 3), and c needs 2 with one left, so it opens a new byte at
    // shift 0. In the long case 20 + 20 passes 32, so c starts anew and d lands at shift 20.
    const std::vector<Case> cases = {
        {"struct S { long a[2][3]; };",
         {"if (!CDRSerializerPutUntypeArray(cdr, (const DDS_Octet*) sample->a, 6, 4))",
          "if (!CDRDeserializerGetUntypeArray(cdr, (DDS_Octet*) sample->a, 6, 4))"}},
        {"struct P { long x; };\nstruct S { P pts[4]; };",
         {"P* cur1 = (P*) sample->pts;", "if (PSerialize(&cur1[idx2], cdr) < 0)"}},
        {"struct S { sequence<long> q; };",
         {"if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->q._length, 4))",
          "if (!CDRSerializerPutUntypeArray(cdr, (DDS_Octet*)sample->q._contiguousBuffer, sample->q._length, 4))",
          "#ifdef _QNDDS_INCLUDE_NO_SERIALIZE_MODE\n"}},
        {"struct S { string s; };",
         {"if (!CDRSerializerPutString(cdr, (DDS_Char*) sample->s, sample->s == NULL ? 0 : (QN_UINT32) strlen(sample->s) + 1))"}},
        {"@Extensibility(MUTABLE_EXTENSIBILITY) union U switch (long) { case 7: long a; case 9: short b; };",
         {"lenAddr = ParameterHeaderSerialize(\n        cdr,\n        useExtend,\n        true,\n        0);",
          "                true,\n                1);", "                true,\n                2);",
          "if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) == NULL)"}},
        {"struct S { long x; octet a; @BitWidth(3) octet b; @BitWidth(4) octet c; @BitWidth(2) };",
         {"combineCharValue |= (DDS_Octet)(((DDS_ULong) sample->a & 0x7u) << 0);",
          "combineCharValue |= (DDS_Octet)(((DDS_ULong) sample->b & 0xFu) << 3);",
          "combineCharValue |= (DDS_Octet)(((DDS_ULong) sample->c & 0x3u) << 0);"}},
        {"struct S { long x; long a; @BitWidth(32) long b; @BitWidth(20) long c; @BitWidth(20) long d; @BitWidth(4) };",
         {"& 0xFFFFFFFFu) << 0);", "DDS_ULong restValue = 0;", "restValue |= (DDS_ULong)(((DDS_ULong) sample->d & 0xFu) << 20);"}},
        {"struct K { long id; @Key long v; };",
         {"DDS_Long KSerializeKey(const K* sample, CDRSerializer *cdr)\n{\n    if (!CDRSerializerPutUntype(cdr, (DDS_Octet*) &sample->id, 4))"}},
        {"struct S { long a; @Key };\ntypedef S S2;",
         {"return SSerializeKey((const S*) sample, cdr);"}},
    };
    for (const auto& c : cases) {
        Output r = generate(c.idl);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const auto& p : c.present)
            EXPECT_NE(r.source.find(p), std::string::npos) << c.idl << "\nmissing:\n" << p;
    }
}

TEST(CSourceGenerator, OptionsAndRefusals)
{
    // Under -u no string buffer is allocated up front and no sequence maximum is set, yet the code
    // that frees s must still be there.
    Output u = generate("struct S { string s; sequence<long> q; };", {"-u"});
    EXPECT_EQ(u.source.find("(DDS_Char*) QNMalloc(pool, 255 + 1)"), std::string::npos);
    EXPECT_EQ(u.source.find("_set_maximum"), std::string::npos);
    EXPECT_NE(u.source.find("QNDealloc(pool, self->s);"), std::string::npos);
    // A bound of 0 does not mean unbounded here: the expected maximum is still 255.
    Output z = generate("struct S { sequence<long> q; };", {"-sequence_bound", "0"});
    EXPECT_NE(z.source.find("DDS_LongSeq_set_maximum(&self->q, 255)"), std::string::npos);

    Output spare = generate("struct S { long a; @spare };");
    // qnddsgenMain is called directly, so the refusal is seen as its plain return value. The error
    // text is searched for inside the log, since other lines may stand around it.
    EXPECT_EQ(spare.status, -1);
    EXPECT_NE(spare.log.find("[Error] 当前语言不支持稀疏类型"), std::string::npos) << spare.log;
}

}  // namespace
