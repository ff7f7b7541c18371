/*
 * Checks the functions that turn IDL types and names into C# text. One test parses a small IDL
 * module into the shared GenerationContext, looks up its struct H there and compares the C# name
 * of each member with a table, so the parse must come before the lookup. The others need no IDL:
 * they pass fixed strings to the lookup functions, or let a CodeWriter collect namespace text and
 * compare its text and level.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CSharpNames.h"
#include "CheckSupport.h"

namespace {

// The order of H's members is part of the test, since they are matched by position. F is declared
// before H and defined after it, so fwd refers to a struct without a body at that point.
const char* const kTypes = R"idl(
module M
{
    enum E { A };
    struct S { long a; };
    union U switch (long) { case 1: long a; };
    typedef E TE;
    typedef S TS;
    typedef long TL;
    typedef TL TL2;
    typedef string<4> TStr;
    typedef sequence<long> TSeq;
    struct F;
    struct H
    {
        octet o; char c; short s; unsigned short us; long l; unsigned long ul;
        long long ll; unsigned long long ull; float f; double d; long double ld; boolean b;
        string str;
        E e; S st; U un;
        TE te; TS ts; TL2 tl2; TStr tstr; TSeq tseq;
        sequence<unsigned long> su;
        sequence<S> ss;
        sequence<TL> stl;
        sequence<TE> ste;
        sequence<string> sst;
        sequence<TS> sts;
        F fwd; @shared
    };
    struct F { long x; };
};
)idl";

TEST(CSharpNames, TypeNamesByKind)
{
    auto r = gentest::checkText(kTypes);
    ASSERT_TRUE(r.ok) << r.messages;
    StructInfo* h = GenerationContext::instance().lookupStruct("M::H");
    ASSERT_NE(h, nullptr);
    // One row for each member of H, in declaration order; a new member needs its row at the same
    // position.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"o", "byte"},
        {"c", "sbyte"},
        {"s", "short"},
        {"us", "ushort"},
        {"l", "int"},
        {"ul", "uint"},
        {"ll", "long"},
        {"ull", "ulong"},
        {"f", "float"},
        {"d", "double"},
        {"ld", "double"},
        {"b", "bool"},
        {"str", "String"},
        {"e", "M.E"},
        {"st", "M.S"},
        {"un", "M.U"},
        // Typedefs of values name the value's type, the others themselves.
        {"te", "M.E"},
        {"ts", "M.TS"},
        {"tl2", "int"},
        {"tstr", "String"},
        {"tseq", "M.TSeq"},
        {"su", "QNDDS_CSharp.ULongSeq"},
        {"ss", "M.SSeq"},
        // A typedef of a base type holds that type's values: its built-in sequence.
        {"stl", "QNDDS_CSharp.LongSeq"},
        {"ste", "M.ESeq"},
        {"sst", "StringSeq"},
        {"sts", "M.TSSeq"},
        {"fwd", "M.F"},
    };
    // Stops the test on a length mismatch, which keeps the loop below from indexing past the end
    // of members.
    ASSERT_EQ(h->members.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(h->members[i].name, expected[i].first);
        EXPECT_EQ(csharpTypeName(h->members[i].type), expected[i].second) << expected[i].first;
    }
    // An interface kind, a struct kind without its info and the base type void have no C# name and
    // give empty text.
    EXPECT_EQ(csharpTypeName(KindInterface, h), "");
    EXPECT_EQ(csharpTypeName(KindStruct, nullptr), "");
    EXPECT_EQ(csharpTypeName(TypeRef{KindBaseType, GenerationContext::instance().lookupBaseType("void")}), "");
}

TEST(CSharpNames, BuiltinSequences)
{
    // Left is the C# element type plus "Seq", right the IDL-based name. The two differ in width
    // words: C# long has 64 bits, so "longSeq" pairs with "LongLongSeq" and "intSeq" with
    // "LongSeq".
    const std::vector<std::pair<std::string, std::string>> table = {
        {"byteSeq", "OctetSeq"},    {"sbyteSeq", "CharSeq"},      {"shortSeq", "ShortSeq"},
        {"ushortSeq", "UShortSeq"}, {"intSeq", "LongSeq"},        {"uintSeq", "ULongSeq"},
        {"longSeq", "LongLongSeq"}, {"ulongSeq", "ULongLongSeq"}, {"floatSeq", "FloatSeq"},
        {"doubleSeq", "DoubleSeq"}, {"boolSeq", "BooleanSeq"},    {"DDS_StringSeq", "StringSeq"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(csharpBuiltinSequenceName(row.first), "QNDDS_CSharp." + row.second);
        EXPECT_TRUE(isCSharpBuiltinSequence(row.second)) << row.second;
        EXPECT_FALSE(isCSharpBuiltinSequence(row.first)) << row.first;
    }
    // Names outside the table come back unchanged. "StringSeq" is a result and not a key, so it
    // gains no prefix here.
    for (const char* other : {"StringSeq", "M.SSeq", "IntSeq", "", "intSeq2"})
        EXPECT_EQ(csharpBuiltinSequenceName(other), other);
    // The match is exact: other case, other abbreviations or a namespace prefix make it fail.
    for (const char* other : {"LLongSeq", "ULLongSeq", "LDoubleSeq", "longseq", "", "QNDDS_CSharp.LongSeq"})
        EXPECT_FALSE(isCSharpBuiltinSequence(other)) << other;
}

TEST(CSharpNames, TypeKindNames)
{
    for (const char* k : {"NULL", "SHORT", "INT", "USHORT", "UINT", "FLOAT", "DOUBLE", "BOOLEAN", "CHAR", "UCHAR",
                          "STRUCT", "UNION", "ENUM", "STRING", "SEQUENCE", "ARRAY", "ALIAS", "LONGLONG", "ULONGLONG",
                          "VALUETYPE"})
        EXPECT_EQ(csharpTypeKindName(std::string("DDS_TK_") + k), std::string("TK_") + k);
    // Unknown kinds fall back to TK_NULL; lower case or one trailing blank is enough to miss.
    for (const char* other : {"DDS_TK_VOID", "TK_INT", "", "DDS_TK_int", "DDS_TK_INT "})
        EXPECT_EQ(csharpTypeKindName(other), "TK_NULL") << other;
}

TEST(CSharpNames, NamespaceBlocks)
{
    CodeWriter empty;
    empty.level = 1;
    EXPECT_EQ(openCSharpNamespaces(empty, ""), 0);
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(empty.level, 1);

    // The result counts the opened blocks, and level rises by the same number: from 1, "A.B" gives
    // 2 and leaves level 3.
    CodeWriter two;
    two.level = 1;
    EXPECT_EQ(openCSharpNamespaces(two, "A.B"), 2);
    EXPECT_EQ(two.text(), "    namespace A\n    {\n        namespace B\n        {\n");
    EXPECT_EQ(two.level, 3);

    CodeWriter one;
    EXPECT_EQ(openCSharpNamespaces(one, "Solo"), 1);
    EXPECT_EQ(one.text(), "namespace Solo\n{\n");
}

}  // namespace
