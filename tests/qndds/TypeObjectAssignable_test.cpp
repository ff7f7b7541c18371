// Type assignability: whether type 1 can take data of type 2.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TypeObjectTestSupport.h"

using namespace typeobjtest;
using wiretest::captureBoth;

namespace {

TypeCodeHeader* enumCode(ExtensibilityKind ext, std::initializer_list<std::pair<const char*, QN_UINT32>> constants)
{
    // The enum is returned as a raw pointer, and the callers here wrap it in a Tc, which deletes
    // it.
    TypeCodeHeader* e = TypeCodeFactoryCreateEnumTC(factory(), "E", 32, ext);
    QN_UINT32 i = 0;
    for (const auto& c : constants) {
        // The index follows the list order while the value comes from the pair, so {"B", 0} is a
        // constant at index 0 whatever its name suggests.
        TypeCodeAddMemberToEnum(e, i++, c.first, c.second);
    }
    return e;
}

QN_INT32 assignable(TypeCodeHeader* a, TypeCodeHeader* b)
{
    // Each side is converted separately, so even when a and b are the same code, the comparison
    // runs on two distinct objects. Both are released on return, after the result has been
    // computed.
    Obj x(TypeObjectFactoryCreateFromTypeCode(a)), y(TypeObjectFactoryCreateFromTypeCode(b));
    EXPECT_NE(nullptr, x.p);
    EXPECT_NE(nullptr, y.p);
    // The direction matters: the first argument is the type that receives, the second the type
    // whose data arrives. 0 means assignable.
    return TypeObjectAssignableFrom(x.p, y.p);
}

// kNo pins the result to -1, while kNonZero accepts any result but 0, for pairs where the exact
// code is left open.
enum Want { kYes, kNo, kNonZero };

TEST(TypeAssignability, FromConvertedCodes)
{
    Tc eAB(enumCode(DDS_EXTENSIBLE_EXTENSIBILITY, {{"A", 0}, {"B", 1}}));
    Tc eABC(enumCode(DDS_EXTENSIBLE_EXTENSIBILITY, {{"A", 0}, {"B", 1}, {"C", 2}}));
    Tc eA(enumCode(DDS_EXTENSIBLE_EXTENSIBILITY, {{"A", 0}}));
    Tc eB(enumCode(DDS_EXTENSIBLE_EXTENSIBILITY, {{"B", 0}}));
    Tc fA(enumCode(DDS_FINAL_EXTENSIBILITY, {{"A", 0}}));
    Tc fA2(enumCode(DDS_FINAL_EXTENSIBILITY, {{"A", 0}}));
    // Despite its name, this enum holds the constant A, with value 1 where fA has 0, so the final
    // enums differ in value and not in name.
    Tc fB(enumCode(DDS_FINAL_EXTENSIBILITY, {{"A", 1}}));
    Tc mAB(enumCode(DDS_MUTABLE_EXTENSIBILITY, {{"A", 0}, {"B", 1}}));
    // Against mAB, the name A stands for 5 instead of 0. The next enum makes the opposite clash,
    // with value 1 named Z instead of B.
    Tc mTwoValues(enumCode(DDS_MUTABLE_EXTENSIBILITY, {{"A", 5}, {"B", 1}}));
    Tc mTwoNames(enumCode(DDS_MUTABLE_EXTENSIBILITY, {{"A", 0}, {"Z", 1}}));
    Tc seq10(TypeCodeFactoryCreateSequenceTC(factory(), 10, prim(DDS_TK_INT)));
    Tc seq5(TypeCodeFactoryCreateSequenceTC(factory(), 5, prim(DDS_TK_INT)));
    Tc seqShort(TypeCodeFactoryCreateSequenceTC(factory(), 10, prim(DDS_TK_SHORT)));
    Tc str10(TypeCodeFactoryCreateStringTC(factory(), 10));
    Tc str5(TypeCodeFactoryCreateStringTC(factory(), 5));
    // Both shapes hold 12 elements, so a comparison of totals would miss the difference that the
    // swapped dimensions must reveal.
    const QN_UINT32 d34[] = {3, 4}, d43[] = {4, 3};
    Tc a34(TypeCodeFactoryCreateArrayTC(factory(), 2, d34, prim(DDS_TK_INT)));
    Tc a34b(TypeCodeFactoryCreateArrayTC(factory(), 2, d34, prim(DDS_TK_INT)));
    Tc a43(TypeCodeFactoryCreateArrayTC(factory(), 2, d43, prim(DDS_TK_INT)));
    Tc sAB(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"b", str5}}));
    Tc sABC(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY,
                       {{"a", prim(DDS_TK_INT)}, {"b", str5}, {"c", prim(DDS_TK_DOUBLE)}}));
    // The second member keeps its id 1 and its type and changes just its name, so a refusal can
    // come from nothing else.
    Tc sRenamed(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"bb", str5}}));
    Tc fS(structCode("S", DDS_FINAL_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"b", str5}}));
    Tc fS2(structCode("S", DDS_FINAL_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"b", str5}}));
    // The two mutable structures differ in the bound of b, 10 against 5. The outcome must follow
    // the member's own rule: 10 takes 5, but 5 does not take 10.
    Tc mS(structCode("M", DDS_MUTABLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"b", str10}}));
    Tc mSNarrow(structCode("M", DDS_MUTABLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"b", str5}}));
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 l[] = {1};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l, prim(DDS_TK_INT));
    Tc base(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}}));
    Tc derived(TypeCodeFactoryCreateValueTypeTC(factory(), "D", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, base));
    // Id 1 continues after x, which structCode gave id 0. The flat structure below numbers its
    // members 0 and 1, so the expanded value type and the flat one line up.
    TypeCodeAddMemberToValueType(derived, 0, 1, "y", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Tc flat(structCode("D", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"y", prim(DDS_TK_INT)}}));

    // Read a row as a taking data from b. For sequences and strings a larger bound accepts a
    // smaller one, so 10 from 5 is yes and 5 from 10 is no. Extensible enums and structures accept
    // both growing and shrinking, as long as the shared part agrees.
    struct Case {
        const char* what;
        TypeCodeHeader* a;
        TypeCodeHeader* b;
        Want want;
    } cases[] = {
        {"same primitive", prim(DDS_TK_INT), prim(DDS_TK_INT), kYes},
        {"different primitives", prim(DDS_TK_INT), prim(DDS_TK_SHORT), kNonZero},
        {"primitive from constructed", prim(DDS_TK_INT), seq5, kNo},
        {"constructed from primitive", seq5, prim(DDS_TK_INT), kNo},
        {"extensible enum grows", eAB, eABC, kYes},
        {"extensible enum shrinks", eABC, eAB, kYes},
        {"extensible enum renamed", eA, eB, kNo},
        {"final enums alike", fA, fA2, kYes},
        {"final enums differ", fA, fB, kNonZero},
        {"enum flags differ", fA, eA, kNo},
        {"mutable enum alike", mAB, mAB, kYes},
        {"mutable name two values", mAB, mTwoValues, kNo},
        {"mutable value two names", mAB, mTwoNames, kNo},
        {"sequence wider", seq10, seq5, kYes},
        {"sequence narrower", seq5, seq10, kNo},
        {"sequence element differs", seq10, seqShort, kNonZero},
        {"string wider", str10, str5, kYes},
        {"string narrower", str5, str10, kNo},
        {"array same dims", a34, a34b, kYes},
        {"array swapped dims", a34, a43, kNo},
        {"final from extensible", fS, sAB, kNo},
        {"final alike", fS, fS2, kYes},
        {"extensible prefix", sAB, sABC, kYes},
        {"extensible longer", sABC, sAB, kYes},
        {"extensible renamed member", sAB, sRenamed, kNo},
        {"mutable wider member", mS, mSNarrow, kYes},
        {"mutable narrower member", mSNarrow, mS, kNo},
        {"union never", un, un, kNo},
        {"value type as its expansion", derived, flat, kYes},
    };
    for (const Case& c : cases) {
        const QN_INT32 r = assignable(c.a, c.b);
        switch (c.want) {
        case kYes:
            EXPECT_EQ(0, r) << c.what;
            break;
        case kNo:
            EXPECT_EQ(-1, r) << c.what;
            break;
        case kNonZero:
            EXPECT_NE(0, r) << c.what;
            break;
        }
    }
    // Kinds below 14 are stored by typeId as primitive ids. Two of them can be compared without a
    // library or an element, hence the null arguments.
    TypeObjectTypeId i5 = typeId(5, 5), i3 = typeId(3, 3);
    // The result 2 is neither 0 nor -1, so callers should test for 0 and not for -1 to learn
    // whether types are assignable.
    EXPECT_EQ(2, TypeLibraryElementAssignableFrom(nullptr, &i5, nullptr, nullptr, &i3, nullptr));
}

TEST(TypeAssignability, HandMadeLibraries)
{
    Lib lib;
    // References into the library are held while more elements are added. That works because Lib
    // reserves 16 slots up front and this test fills 8; past the reserve, growing could move the
    // elements and leave the references dangling.
    QNAliasType& alias = lib.add(QNALIAS_TYPE_ELEMENT)->m_u.m_aliasType;
    alias.m_property.m_typeId = typeId(16, 1);
    alias.m_baseType = typeId(5, 5);
    QNAliasType& lost = lib.add(QNALIAS_TYPE_ELEMENT)->m_u.m_aliasType;
    lost.m_property.m_typeId = typeId(16, 2);
    // No element has id 404, so following this alias leads nowhere. Even compared with itself it
    // gives -1.
    lost.m_baseType = typeId(22, 404);
    QNStringType& wide = lib.add(QNSTRING_TYPE_ELEMENT)->m_u.m_stringType;
    wide.m_property.m_typeId = typeId(19, 3);
    wide.m_elementType = typeId(13, 13);
    wide.m_bound = 10;
    QNStringType& narrow = lib.add(QNSTRING_TYPE_ELEMENT)->m_u.m_stringType;
    narrow.m_property.m_typeId = typeId(19, 4);
    // Both strings have bound 10, so the element types 12 and 13 are the sole reason for a
    // refusal.
    narrow.m_elementType = typeId(12, 12);
    narrow.m_bound = 10;
    lib.add(QNENUMERATION_TYPE_ELEMENT)->m_u.m_enumerationType.m_property.m_typeId = typeId(14, 5);
    QNStructureType& badBase = lib.add(QNSTRUCTURE_TYPE_ELEMENT)->m_u.m_structureType;
    strcpy(badBase.m_property.m_name, "Bad");
    badBase.m_property.m_typeId = typeId(22, 6);
    badBase.m_baseType = typeId(14, 5);  // an enumeration, not a structure
    QNStructureType& plain = lib.add(QNSTRUCTURE_TYPE_ELEMENT)->m_u.m_structureType;
    strcpy(plain.m_property.m_name, "Plain");
    plain.m_property.m_typeId = typeId(22, 7);
    lib.add(QNMAP_TYPE_ELEMENT);

    // A failed base expansion has its own code for each side: -2 when the first type is at fault,
    // -3 when it is the second. The two rows with type 6 swap sides to show this.
    struct Case {
        const char* what;
        TypeObjectTypeId a, b;
        QN_INT32 want;
        const char* message;
    } cases[] = {
        {"alias from its base", typeId(16, 1), typeId(5, 5), 0, nullptr},
        {"base from its alias", typeId(5, 5), typeId(16, 1), 0, nullptr},
        {"alias with missing base", typeId(16, 2), typeId(16, 2), -1, nullptr},
        {"8-bit from 32-bit characters", typeId(19, 4), typeId(19, 3), -1, nullptr},
        {"invalid base first", typeId(22, 6), typeId(22, 7), -2, "expand type1 failed(Bad)."},
        {"invalid base second", typeId(22, 7), typeId(22, 6), -3, "invalid base type("},
    };
    for (const Case& c : cases) {
        // Both objects borrow lib.lib and are not wrapped in Obj, so the library is freed once, by
        // Lib.
        TypeObject x{lib.lib, c.a}, y{lib.lib, c.b};
        // 99 matches none of the expected results, so a result that was not stored cannot pass.
        QN_INT32 r = 99;
        const std::string out = captureBoth([&] { r = TypeObjectAssignableFrom(&x, &y); });
        EXPECT_EQ(c.want, r) << c.what;
        if (c.message != nullptr) {
            EXPECT_NE(std::string::npos, out.find(c.message)) << c.what << ": " << out;
        }
    }

    Lib kinds;
    for (TypeLibraryElementKind k : {QNBITSET_TYPE_ELEMENT, QNANNOTATION_TYPE_ELEMENT, QNMODULE_ELEMENT}) {
        TypeLibraryElement* e = kinds.add(k);
        TypeObjectTypeId id = typeId(static_cast<QN_INT16>(k), 1);
        // The same element stands on both sides, yet these kinds give -1: being identical is not
        // enough to be assignable.
        EXPECT_EQ(-1, TypeLibraryElementAssignableFrom(kinds.lib, &id, e, kinds.lib, &id, e)) << k;
    }
}

TEST(TypeAssignability, ExpansionListsBaseMembersFirst)
{
    Tc base(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}}));
    // The chain is B with x, M with y and T with z, so the expansion has to climb two levels
    // before it can list x.
    Tc mid(TypeCodeFactoryCreateValueTypeTC(factory(), "M", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, base));
    TypeCodeAddMemberToValueType(mid, 0, 1, "y", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Tc top(TypeCodeFactoryCreateValueTypeTC(factory(), "T", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, mid));
    TypeCodeAddMemberToValueType(top, 0, 2, "z", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Obj obj(TypeObjectFactoryCreateFromTypeCode(top));
    ASSERT_NE(nullptr, obj.p);
    // The element is found in the object's library and used in place, so obj must outlive e.
    const TypeLibraryElement* e = FindTypeInTypeLibrary(obj->m_library, &obj->m_typeId);
    ASSERT_NE(nullptr, e);
    QNStructureType out;
    // Only the member sequence is prepared, since it is what the expansion fills and what the test
    // reads. It is finalized at the end because out is a plain local that no owner releases.
    QNMemberSeq_initialize(&out.m_member);
    ASSERT_EQ(0, ExpandBaseTypeMemberToStructType(obj->m_library, &e->m_u.m_structureType, &out));
    // Expected is x, y, z, from the root down. That is the order a flat structure with the same
    // members would have.
    ASSERT_EQ(3u, out.m_member._length);
    EXPECT_STREQ("x", out.m_member._contiguousBuffer[0].m_property.m_name);
    EXPECT_STREQ("y", out.m_member._contiguousBuffer[1].m_property.m_name);
    EXPECT_STREQ("z", out.m_member._contiguousBuffer[2].m_property.m_name);
    QNMemberSeq_finalize(&out.m_member);
}

TEST(TypeAssignability, CyclesAreNotAssignable)
{
    Lib lib;
    QNStructureType& loop = lib.add(QNSTRUCTURE_TYPE_ELEMENT)->m_u.m_structureType;
    // The flag puts the structure among the mutable types, so the comparison goes through its
    // member, whose type is the structure again.
    loop.m_property.m_flag = QN_IS_MUTABLE;
    loop.m_property.m_typeId = typeId(22, 1);
    QNMemberSeq_ensure_length(&loop.m_member, 1, 1);
    loop.m_member._contiguousBuffer[0].m_property.m_typeId = typeId(22, 1);
    TypeObject x{lib.lib, typeId(22, 1)};
    QN_INT32 r = 0;
    // The same object is passed twice and still gives a nonzero result. The message shows that a
    // depth limit ends the recursion, so a type that contains itself is reported as not
    // assignable.
    const std::string out = captureBoth([&] { r = TypeObjectAssignableFrom(&x, &x); });
    EXPECT_NE(0, r);
    EXPECT_NE(std::string::npos, out.find("nested deeper than")) << out;
}

}  // namespace
