// Printable text of type objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TypeObjectTestSupport.h"

using namespace typeobjtest;

namespace {

std::string text(const TypeObject* obj)
{
    QN_INT8* s = GetTypeObjectPrintableString(obj);
    // Null becomes a marker, since building a std::string from a null pointer is undefined, and
    // the marker can be compared like other results.
    if (s == nullptr) {
        return "<null>";
    }
    // The text is copied before the printable string is released.
    std::string out(s);
    ReleaseTypeObjectPrintableString(s);
    return out;
}

std::string textOf(TypeCodeHeader* tc)
{
    Obj obj(TypeObjectFactoryCreateFromTypeCode(tc));
    // A separate marker tells a code that could not be converted from an object that could not be
    // printed.
    return obj.p != nullptr ? text(obj.p) : "<no object>";
}

const std::string kExt = "//@Extensibility DDS_EXTENSIBLE_EXTENSIBILITY\n\n";

TEST(TypeObjectText, DefinitionsOfConvertedCodes)
{
    Tc q(structCode("Q", DDS_EXTENSIBLE_EXTENSIBILITY, {{"z", prim(DDS_TK_INT)}}));
    // Q is used by two members, but its definition is expected once, ahead of P, so a type is
    // printed before its first use and not repeated.
    Tc p(structCode("P", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"y", q}, {"w", q}}));
    Tc keyed(TypeCodeFactoryCreateStructTC(factory(), "K", DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(keyed, 0, 0, "id", prim(DDS_TK_INT), QN_TRUE, QN_FALSE);
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "A", 0);
    TypeCodeAddMemberToEnum(en, 1, "B", 1);
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 l12[] = {1, 2}, l3[] = {3};
    // Labels 1 and 2 belong to one member, so both case lines precede a. The default line comes
    // with the same member, and the printed ids are 1 and 2 although the indexes are 0 and 1.
    TypeCodeAddMemberToUnion(un, 0, "a", 2, l12, prim(DDS_TK_INT));
    TypeCodeAddMemberToUnion(un, 1, "b", 1, l3, prim(DDS_TK_FLOAT));
    Tc b(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}}));
    Tc d(TypeCodeFactoryCreateValueTypeTC(factory(), "D", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, b));
    TypeCodeAddMemberToValueType(d, 0, 0, "b", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 10));
    const QN_UINT32 d23[] = {2, 3};
    // An array has no definition of its own, so printing it yields just the definition of its
    // element type Q.
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 2, d23, q));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 4, str));
    // Inside a structure the same array appears as the composed name Q[2][3], and the sequence as
    // sequence<string<char, 10>, 4>, nested from the inside out.
    Tc holder(structCode("H", DDS_MUTABLE_EXTENSIBILITY, {{"a", arr}, {"s", seq}}));

    const std::string qBlock = "struct Q\n{\n\tlong z;//@ID 0 \n};" + kExt;
    struct Case {
        TypeCodeHeader* tc;
        std::string want;
    } cases[] = {
        {prim(DDS_TK_SHORT), "short value;\n\n"},
        {p, qBlock + "struct P\n{\n\tlong x;//@ID 0 \n\tQ y;//@ID 1 \n\tQ w;//@ID 2 \n};" + kExt},
        {keyed, "struct K\n{\n\tlong id;//@ID 0  @key\n};//@Extensibility DDS_FINAL_EXTENSIBILITY\n\n"},
        {en, "enum E\n{\n\tA = 0,\n\tB = 1\n};//@Extensibility DDS_FINAL_EXTENSIBILITY @BitBound(32) \n\n"},
        {un, "union U switch()\n{\nlong discriminator)\n{\ncase 1:\ncase 2:\ndefault:\n\tlong a;//@ID 1 \n"
             "case 3:\n\tfloat b;//@ID 2 \n};//@Extensibility DDS_MUTABLE_EXTENSIBILITY\n\n"},
        {d, "struct B\n{\n\tlong a;//@ID 0 \n};" + kExt + "struct D : B\n{\n\tlong b;//@ID 0 \n};" + kExt},
        {str, "string<char, 10> value;\n\n"},
        {arr, qBlock},
        {holder, qBlock + "struct H\n{\n\tQ[2][3] a;//@ID 0 \n\tsequence<string<char, 10>, 4> s;//@ID 1 \n};"
                          "//@Extensibility DDS_MUTABLE_EXTENSIBILITY\n\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, textOf(c.tc));
    }
}

TEST(TypeObjectText, UnprintableLibrariesGiveNull)
{
    // An alias whose base is not in the library.
    Lib lib;
    QNAliasType& alias = lib.add(QNALIAS_TYPE_ELEMENT)->m_u.m_aliasType;
    strcpy(alias.m_property.m_name, "A");
    alias.m_property.m_typeId = typeId(16, 1);
    alias.m_baseType = typeId(22, 99);
    // A structure whose member is the structure itself.
    QNStructureType& loop = lib.add(QNSTRUCTURE_TYPE_ELEMENT)->m_u.m_structureType;
    strcpy(loop.m_property.m_name, "L");
    loop.m_property.m_typeId = typeId(22, 2);
    // The member sequence needs its one entry before that entry can be given the id of the
    // enclosing structure.
    QNMemberSeq_ensure_length(&loop.m_member, 1, 1);
    loop.m_member._contiguousBuffer[0].m_property.m_typeId = typeId(22, 2);
    // An array whose composed name cannot fit 256 bytes.
    QNArrayType& wide = lib.add(QNARRAY_TYPE_ELEMENT)->m_u.m_arrayType;
    wide.m_property.m_typeId = typeId(17, 3);
    wide.m_elementType = typeId(5, 5);
    // Each dimension prints as [1000000000], 12 characters, so 40 of them need 480 and overflow
    // the 256 bytes.
    std::vector<DDS_ULong> dims(40, 1000000000u);
    DDS_ULongSeq_from_array(&wide.m_bound, dims.data(), 40);
    // A usable alias, for the working case.
    QNAliasType& fine = lib.add(QNALIAS_TYPE_ELEMENT)->m_u.m_aliasType;
    strcpy(fine.m_property.m_name, "Count");
    fine.m_property.m_typeId = typeId(16, 5);
    fine.m_baseType = typeId(7, 7);
    lib.add(QNBITSET_TYPE_ELEMENT);

    // The working alias shares the library with the broken types, which shows that they do no harm
    // to a type that does not refer to them.
    TypeObject ok{lib.lib, typeId(16, 5)};
    EXPECT_EQ("typedef long long Count;\n\n", text(&ok));
    for (QN_INT64 which : {1, 2, 3}) {
        // The kinds match the ids set above: 1 is the alias (16), 2 the structure (22) and 3 the
        // array (17).
        const QN_INT16 kind = which == 1 ? 16 : (which == 2 ? 22 : 17);
        TypeObject bad{lib.lib, typeId(kind, which)};
        std::string got;
        wiretest::captureBoth([&] { got = text(&bad); });
        EXPECT_EQ("<null>", got) << kind;
    }
    TypeObject missing{lib.lib, typeId(19, 1234)};
    std::string got;
    wiretest::captureBoth([&] { got = text(&missing); });
    EXPECT_EQ("<null>", got);  // the bitset ends the lookup before anything is found
}

TEST(TypeObjectText, ContentGrowsByDoubling)
{
    QN_UINT32 length = 4;
    QN_INT8* buffer = static_cast<QN_INT8*>(QNMalloc(nullptr, length));
    // New content goes after the string already in the buffer, so it must start out as an empty
    // one.
    buffer[0] = '\0';
    // Three characters and the NUL fill the 4 bytes exactly, so the buffer does not grow.
    ASSERT_EQ(0, StoreTypeObjectPrintableContent("abc", &buffer, &length));
    EXPECT_EQ(4u, length);
    // Now 3 + 9 + 1 = 13 bytes are needed, so 4 doubles to 8 and then to 16. The buffer is passed
    // by address because growing may replace it; pointers saved earlier must not be used
    // afterwards.
    ASSERT_EQ(0, StoreTypeObjectPrintableContent("defghijkl", &buffer, &length));
    EXPECT_EQ(16u, length);
    EXPECT_STREQ("abcdefghijkl", buffer);
    ReleaseTypeObjectPrintableString(buffer);
}

}  // namespace
