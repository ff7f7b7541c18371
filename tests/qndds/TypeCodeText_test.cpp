// IDL-like text of type codes and the two naming operations.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "TypeObjectTestSupport.h"

using namespace typeobjtest;

namespace {

// Copies the text so that the library's buffer can be released at once through its own release
// call. A failed print becomes "<null>", which lets failures sit in the same tables as real
// output.
std::string text(const TypeCodeHeader* tc)
{
    QN_INT8* s = TypeCodeGetTypePrintableString(tc);
    if (s == nullptr) {
        return "<null>";
    }
    std::string out(s);
    TypeCodeReleasePrintableString(s);
    return out;
}

// Compares complete output, so every tab, space and newline counts, including the blanks after
// union labels and enum commas.
TEST(TypeCodeText, IdlOfEveryPrintableKind)
{
    const QN_UINT32 three[] = {3}, d234[] = {2, 3, 4}, d34[] = {3, 4};
    Tc arr3(TypeCodeFactoryCreateArrayTC(factory(), 1, three, prim(DDS_TK_DOUBLE)));
    Tc pos(TypeCodeFactoryCreateStructTC(factory(), "Pos", DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(pos, 0, 0, "id", prim(DDS_TK_INT), QN_TRUE, QN_FALSE);
    TypeCodeAddMemberToStruct(pos, 1, 1, "v", arr3, QN_FALSE, QN_FALSE);

    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 labels[] = {1, 2};
    TypeCodeAddMemberToUnion(un, 0, "a", 2, labels, prim(DDS_TK_INT));

    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "A", 0);
    TypeCodeAddMemberToEnum(en, 1, "B", 1);
    Tc one(TypeCodeFactoryCreateEnumTC(factory(), "One", 32, DDS_FINAL_EXTENSIBILITY));
    // Stored as the unsigned value 0xFFFFFFFD but printed as signed, -3.
    TypeCodeAddMemberToEnum(one, 0, "Only", static_cast<QN_UINT32>(-3));

    Tc str8(TypeCodeFactoryCreateStringTC(factory(), 8));
    Tc seqStr(TypeCodeFactoryCreateSequenceTC(factory(), 2, str8));
    Tc seqInt(TypeCodeFactoryCreateSequenceTC(factory(), 5, prim(DDS_TK_INT)));
    Tc cube(TypeCodeFactoryCreateArrayTC(factory(), 3, d234, prim(DDS_TK_INT)));
    // Mixes member types whose text wraps the element type (sequences) with an array, whose
    // dimensions follow the member name, and a struct, which appears by name without its
    // definition.
    Tc holder(structCode("H", DDS_EXTENSIBLE_EXTENSIBILITY, {{"t", seqStr}, {"s", seqInt}, {"m", cube}, {"p", pos}}));

    Tc b(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}}));
    // Printing a value type writes the full definition of its base first, then its own with the
    // base named after the colon.
    Tc d(TypeCodeFactoryCreateValueTypeTC(factory(), "D", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, b));
    TypeCodeAddMemberToValueType(d, 0, 0, "b", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Tc empty(TypeCodeFactoryCreateStructTC(factory(), "S", DDS_EXTENSIBLE_EXTENSIBILITY));
    // Printed on its own, a sequence uses the "Int32" spelling and just the bound, unlike
    // "sequence<long, 5>" inside a struct.
    Tc seq100(TypeCodeFactoryCreateSequenceTC(factory(), 100, prim(DDS_TK_INT)));
    Tc arr34(TypeCodeFactoryCreateArrayTC(factory(), 2, d34, prim(DDS_TK_INT)));
    Tc str10(TypeCodeFactoryCreateStringTC(factory(), 10));
    TypeCodeHeader alias{DDS_TK_ALIAS, 0, nullptr}, null{DDS_TK_NULL, 0, nullptr};

    struct Case {
        const TypeCodeHeader* tc;
        const char* idl;
    } cases[] = {
        {pos, "struct Pos\n{\n\tlong id; //@key\n\tdouble v[3];\n};\n"},
        {un, "union U switch(long)\n{ \n1: \n2: \n\tlong a;\n};\n"},
        {en, "enum E\n{\n\tA = 0, \n\tB = 1\n};\n"},
        {one, "enum One\n{\n\tOnly = -3\n};\n"},
        {holder, "struct H\n{\n\tsequence<string<8>, 2> t;\n\tsequence<long, 5> s;\n\tlong m[2][3][4];\n\tPos p;\n};\n"},
        {d, "struct B\n{\n\tlong a;\n};\n\nstruct D : struct B\n{\n\tlong b;\n};\n"},
        {empty, "struct S\n{\n};\n"},
        {seq100, "Int32<100>\n"},
        {arr34, "Int32[3][4]\n"},
        {str10, "string<10> value;\n"},
        {prim(DDS_TK_CHAR), "char value;\n"},
        {prim(DDS_TK_ULONGLONG), "unsigned long long value;\n"},
        {&alias, "<null>"},
        {&null, "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.idl, text(c.tc)) << c.idl;
    }
    EXPECT_EQ(-1, TypeCodePrintIDL(&alias));
    // TypeCodePrintIDL writes to standard output instead of returning text, so the stream is
    // captured around the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, TypeCodePrintIDL(pos));
    // Relies on pos staying the first row of the table.
    EXPECT_EQ(cases[0].idl, testing::internal::GetCapturedStdout());
}

// Starts with a buffer that is too small, so printing must enlarge it several times without losing
// what was already written.
TEST(TypeCodeText, BufferGrowsByDoubling)
{
    Tc big(TypeCodeFactoryCreateStructTC(factory(), "Big", DDS_EXTENSIBLE_EXTENSIBILITY));
    std::string expected = "struct Big\n{\n";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "member_" + std::to_string(i);
        TypeCodeAddMemberToStruct(big, i, i, name.c_str(), prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
        expected += "\tlong " + name + ";\n";
    }
    expected += "};\n";
    QN_UINT32 length = 128;
    // Comes from the library's allocator because the printer may replace it and the release call
    // frees it; both pointer and length are passed by address and must be read again afterwards.
    QN_INT8* buffer = static_cast<QN_INT8*>(QNMalloc(nullptr, length));
    buffer[0] = '\0';
    ASSERT_EQ(0, TypeCodePrintIDLImpl(big, QN_FALSE, &buffer, &length));
    EXPECT_EQ(expected, buffer);
    // The text is 13 + 10 * 16 + 30 * 17 + 3 = 686 characters, so 512 is still too small and 1024
    // is the first doubling that holds it.
    EXPECT_EQ(1024u, length);  // 128 doubled until the 600-odd bytes fit
    TypeCodeReleasePrintableString(buffer);
}

// An array's text comes in two parts: the type name gives the element type, the suffix gives the
// dimensions. Other kinds have an empty suffix, not null.
TEST(TypeCodeText, NamesAndSuffixes)
{
    const QN_UINT32 d234[] = {2, 3, 4};
    Tc cube(TypeCodeFactoryCreateArrayTC(factory(), 3, d234, prim(DDS_TK_USHORT)));
    Tc unbounded(TypeCodeFactoryCreateStringTC(factory(), 0x7fffffff));
    Tc nested(TypeCodeFactoryCreateSequenceTC(factory(), 3, unbounded));
    // Names nest from the inside out, each level adding its own bound after the element's name.
    Tc twice(TypeCodeFactoryCreateSequenceTC(factory(), 4, nested));
    struct Case {
        const TypeCodeHeader* tc;
        const char* name;
        const char* dims;
    } cases[] = {{cube, "unsigned short", "[2][3][4]"},
                 {unbounded, "string<2147483647>", ""},
                 {twice, "sequence<sequence<string<2147483647>, 3>, 4>", ""},
                 {prim(DDS_TK_UINT), "unsigned int", ""}};
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, TypeCodeImplGetTypeName(c.tc));
        EXPECT_STREQ(c.name, TypeCodeImplGetTypeName(c.tc));
        EXPECT_STREQ(c.dims, TypeCodeImplPrintArrayDime(c.tc));
    }
    TypeCodeHeader alias{DDS_TK_ALIAS, 0, nullptr};
    EXPECT_EQ(nullptr, TypeCodeImplGetTypeName(&alias));
}

// A name or suffix too long for its scratch space yields null, and that failure must reach the
// top: the whole print fails instead of returning shortened text.
TEST(TypeCodeText, NamesThatDoNotFitFailThePrint)
{
    const std::string longName(300, 'x');
    Tc inner(TypeCodeFactoryCreateStructTC(factory(), longName.c_str(), DDS_EXTENSIBLE_EXTENSIBILITY));
    Tc outer(structCode("Outer", DDS_EXTENSIBLE_EXTENSIBILITY, {{"i", inner}}));
    EXPECT_EQ(nullptr, TypeCodeImplGetTypeName(inner));
    EXPECT_EQ("<null>", text(outer));
    // Sixty times "[1000000]" makes 540 characters. Creating such an array works; only its text
    // does not fit.
    std::vector<QN_UINT32> dims(60, 1000000);
    Tc wide(TypeCodeFactoryCreateArrayTC(factory(), 60, dims.data(), prim(DDS_TK_INT)));
    EXPECT_EQ(nullptr, TypeCodeImplPrintArrayDime(wide));
    Tc holder(structCode("W", DDS_EXTENSIBLE_EXTENSIBILITY, {{"w", wide}}));
    EXPECT_EQ("<null>", text(holder));
}

// Returned names live in scratch space that must be separate for each thread, or one thread would
// read the other's text. The two expected strings differ in length and content, so a mix-up shows.
TEST(TypeCodeText, ScratchTextsArePerThread)
{
    Tc a(TypeCodeFactoryCreateStringTC(factory(), 1));
    Tc b(TypeCodeFactoryCreateStringTC(factory(), 22));
    bool sameA = true, sameB = true;
    // Compares right after each call, since the next call may reuse the space. The flag stays
    // false after the first mismatch.
    auto run = [](const TypeCodeHeader* tc, const char* want, bool* same) {
        for (int i = 0; i < 2000; ++i) {
            const QN_INT8* n = TypeCodeImplGetTypeName(tc);
            *same = *same && std::string(n) == want;
        }
    };
    // Each thread gets a flag of its own, read after both joins, so the flags need no lock.
    std::thread ta(run, a.tc, "string<1>", &sameA);
    std::thread tb(run, b.tc, "string<22>", &sameB);
    ta.join();
    tb.join();
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
}

}  // namespace
