// Dynamic data: layout, member access, the CDR form and sizes, text forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QNDynamicData.h"
#include "TypeObjectTestSupport.h"

using namespace typeobjtest;
using wiretest::captureBoth;
using wiretest::hex;

namespace {

// Owns a dynamic data made by a New operation.
struct Dd {
    // Owned by this object. It stays null when New fails, and the destructor then passes that null
    // on to Delete.
    QNDynamicData* d;
    explicit Dd(const TypeCodeHeader* tc) : d(QNDynamicDataNew(tc, &DEFAULT_DYNAMIC_DATA_PROPERTY)) {}
    // Takes over an object made elsewhere, such as one from NewEx with its own properties.
    explicit Dd(QNDynamicData* raw) : d(raw) {}
    ~Dd() { QNDynamicDataDelete(d); }
    // A copy would delete the same data twice.
    Dd(const Dd&) = delete;
    Dd& operator=(const Dd&) = delete;
    QNDynamicData* operator->() const { return d; }
    // Lets a Dd be passed straight to the QNDynamicData functions; ownership stays here.
    operator QNDynamicData*() const { return d; }
};

// With key set, the key form is written and not the whole sample.
Bytes serialize(const QNDynamicData* d, bool little, bool key = false)
{
    return encodeWith(4096, little, [&](CDRSerializer* s) {
        return key ? QNDynamicDataSerializeKey(d, s) : QNDynamicDataSerialize(d, s);
    });
}

DDS_ReturnCode_t deserialize(QNDynamicData* d, const Bytes& bytes, bool little)
{
    Reader r(bytes, little);
    return QNDynamicDataDeserialize(d, &r.d);
}

// Copies the text before releasing it. A null result becomes "<null>", so a failed print shows up
// as a readable mismatch.
std::string printed(const QNDynamicData* d)
{
    char* text = QNDynamicDataGetPrintableString(d);
    std::string out = text != nullptr ? text : "<null>";
    QNDynamicDataReleasePrintableString(text);
    return out;
}

TEST(DynamicDataLayout, RecordsByBoundKind)
{
    std::vector<std::pair<std::string, TypeCodeHeader*>> names;
    Tc three(structCode("Three", DDS_EXTENSIBLE_EXTENSIBILITY,
                        {{"a", prim(DDS_TK_INT)}, {"b", prim(DDS_TK_INT)}, {"c", prim(DDS_TK_INT)}}));
    Tc sixteen(TypeCodeFactoryCreateStructTC(factory(), "Sixteen", DDS_EXTENSIBLE_EXTENSIBILITY));
    for (int i = 0; i < 16; ++i) {
        TypeCodeAddMemberToStruct(sixteen, i, i, ("m" + std::to_string(i)).c_str(), prim(DDS_TK_SHORT), QN_FALSE,
                                  QN_FALSE);
    }
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, three));
    TypeCodeAddMemberToValueType(vt, 0, 0, "x", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToValueType(vt, 1, 1, "y", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_SHORT), 0));
    const QN_UINT32 l1[] = {1}, l2[] = {2};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l1, prim(DDS_TK_INT));
    TypeCodeAddMemberToUnion(un, 1, "b", 1, l2, prim(DDS_TK_DOUBLE));
    // The owned counts fit (used / 16 + 1) * 16: 3 records give 16, and 16 give 32, so a full
    // block already brings the next one. The value type uses a record for its base besides x and y
    // but reports 2 members. The union's discriminator takes a record and is counted, which makes
    // 3.
    struct Case {
        TypeCodeHeader* tc;
        DDS_Long owned, used;
        DDS_ULong members;
    } cases[] = {{three, 16, 3, 3}, {sixteen, 32, 16, 16}, {vt, 16, 3, 2}, {un, 16, 3, 3}};
    for (const Case& c : cases) {
        Dd d(c.tc);
        ASSERT_NE(nullptr, d.d) << TypeCodeGetName(c.tc);
        EXPECT_EQ(c.owned, d->_buffer._ownedCount) << TypeCodeGetName(c.tc);
        EXPECT_EQ(c.used, d->_buffer._usedCount);
        EXPECT_EQ(c.members, QNDynamicDataGetMemberCount(d));
    }
    Dd u(un.tc);
    // Record 0 of a union is the discriminator; the labelled members follow it.
    EXPECT_EQ(DDS_TK_SHORT, u->_buffer._membersBuffer[0]._memberType);

    const QN_UINT32 d23[] = {2, 3}, six[] = {6};
    Tc grid(TypeCodeFactoryCreateArrayTC(factory(), 2, d23, prim(DDS_TK_INT)));
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 8));
    Tc names6(TypeCodeFactoryCreateArrayTC(factory(), 1, six, str));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 9, prim(DDS_TK_INT)));
    Tc holder(structCode("H", DDS_EXTENSIBLE_EXTENSIBILITY, {{"g", grid}, {"n", names6}, {"q", seq}}));
    Dd h(holder.tc);
    const QNDynamicData* g = h->_buffer._membersBuffer[0]._relatedData;
    // Two by three elements make 6. An array of primitives keeps them together in one record,
    // while the array of strings below needs one record for each of its 6 elements.
    EXPECT_EQ(6, g->_buffer._properties._initialMemberCount);
    EXPECT_EQ(6, g->_buffer._properties._maxMemberCount);
    EXPECT_EQ(1, g->_buffer._usedCount);
    EXPECT_EQ(6, h->_buffer._membersBuffer[1]._relatedData->_buffer._usedCount);
    const QNDynamicData* q = h->_buffer._membersBuffer[2]._relatedData;
    // A sequence starts without records and with a current count of 0; its bound of 9 is kept only
    // as the limit.
    EXPECT_EQ(0, q->_buffer._usedCount);
    EXPECT_EQ(0, q->_buffer._properties._initialMemberCount);
    EXPECT_EQ(9, q->_buffer._properties._maxMemberCount);

    // An increment below 1 counts as 1.
    QNDynamicDataProperty_t zero = {0, 256, 0};
    Dd z(QNDynamicDataNewEx(three, &zero));
    ASSERT_NE(nullptr, z.d);
    // The three records in use again leave one spare: 3 / 1 + 1 = 4.
    EXPECT_EQ(4, z->_buffer._ownedCount);
    // A value type without a base cannot be bound.
    ValueTypeTypeCode* raw = reinterpret_cast<ValueTypeTypeCode*>(vt.tc);
    TypeCodeHeader* base = raw->m_base;
    // Breaks the type code on purpose, for the one call that must refuse it.
    raw->m_base = nullptr;
    EXPECT_EQ(nullptr, QNDynamicDataNewEx(vt, &DEFAULT_DYNAMIC_DATA_PROPERTY));
    // Put back so that the type code is whole again when its owner releases it.
    raw->m_base = base;
}

TEST(DynamicDataLayout, CopyClearAndRebind)
{
    Tc s(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"t", prim(DDS_TK_DOUBLE)}}));
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 l[] = {1};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l, prim(DDS_TK_INT));
    Dd src(s.tc);
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt32(src, "a", -1, 41));
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetDouble64(src, "t", -1, 0.5));

    QNDynamicData fresh;
    // No New call prepares this object, so it has to start as zeros, which means unbound. The copy
    // then binds it to the source's type.
    memset(&fresh, 0, sizeof(fresh));
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataCopy(&fresh, src));
    EXPECT_EQ(s.tc, fresh._type);
    EXPECT_EQ(0, QNDynamicDataCompareEx(&fresh, src));
    // The object is on the stack, so its contents are finalized and it is not deleted.
    QNDynamicDataFinalize(&fresh);

    Dd u(un.tc);
    // An object already bound to another type is not rebound by a copy; the copy is refused.
    EXPECT_EQ(DDS_RETCODE_ILLEGAL_OPERATION, QNDynamicDataCopy(u, src));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, QNDynamicDataCopy(nullptr, src));

    Dd c(s.tc);
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataCopyData(c, src));
    EXPECT_TRUE(QNDynamicDataEqual(c, src));
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataClearAllMembers(c));
    // Cleared primitive members give no bytes at all, unlike a string or an array that was never
    // set, which ByteCases expects to go out as zeros.
    EXPECT_TRUE(serialize(c, false).empty());
    DDS_Long v = 0;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, QNDynamicDataGetInt32(nullptr, &v, "a", -1));
    // A bound object has to be unbound before it can take another type. The second bind below
    // fails because the union is already in place.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataUnbindType(c));
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataBindType(c, un));
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataBindType(c, s));  // already bound
    // The object is a union by now. It does have a member a, but clearing a single member is
    // refused.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataClearMember(c, "a", -1));

    QNDynamicDataSeq seq;
    QNDynamicDataSeq_initialize(&seq);
    ASSERT_TRUE(QNDynamicDataSeq_ensure_length(&seq, 1, 1));
    ASSERT_TRUE(QNDynamicDataCopyEx(QNDynamicDataSeq_get_reference(&seq, 0), src, nullptr));
    // Assigning through a reference makes this a self-assignment, which must neither free nor lose
    // the element.
    QNDynamicDataSeq& same = seq;
    seq = same;
    EXPECT_EQ(1u, seq._length);
    QNDynamicDataSeq other;
    QNDynamicDataSeq_initialize(&other);
    // The copy has elements of its own: both sequences are finalized separately below.
    other = seq;
    EXPECT_EQ(0, QNDynamicDataSeq_compare(&other, &seq));
    QNDynamicDataSeq_finalize(&other);
    QNDynamicDataSeq_finalize(&seq);
}

TEST(DynamicDataAccess, SelectionAndPrimitiveRules)
{
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "RED", 3);
    Tc base(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"inherited", prim(DDS_TK_SHORT)}}));
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, base));
    TypeCodeAddMemberToValueType(vt, 0, 0, "own", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToValueType(vt, 1, 1, "e", en, QN_FALSE, QN_FALSE);
    Dd d(vt.tc);

    DDS_Long i32 = 0;
    // The member exists but holds no value yet, which is reported differently from the two calls
    // below, where no member can be found.
    EXPECT_EQ(DDS_RETCODE_NO_DATA, QNDynamicDataGetInt32(d, &i32, nullptr, 0));  // fresh
    // Without a name, and with -1 for the index, nothing is selected.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, QNDynamicDataGetInt32(d, &i32, nullptr, -1));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, QNDynamicDataGetInt32(d, &i32, "absent", -1));
    // The index counts the value type's own members, so 0 is "own" although record 0 holds the
    // base.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt32(d, nullptr, 0, 77));  // index 0: first own member
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt32(d, &i32, "own", -1));
    EXPECT_EQ(77, i32);
    // A name that is not among the type's own members is looked up in the base as well.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt16(d, "inherited", -1, -5));
    DDS_Short i16 = 0;
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt16(d, &i16, "inherited", -1));
    EXPECT_EQ(-5, i16);
    // Values are not converted: a long member refuses a double.
    EXPECT_EQ(DDS_RETCODE_ILLEGAL_OPERATION, QNDynamicDataSetDouble64(d, "own", -1, 1.0));

    // An enumeration takes SetInt32 and reads only as an enumeration.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt32(d, "e", -1, 3));
    EXPECT_EQ(DDS_RETCODE_ILLEGAL_OPERATION, QNDynamicDataGetInt32(d, &i32, "e", -1));
    DDS_ULong ev = 0;
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetEnum(d, &ev, "e", -1));
    EXPECT_EQ(3u, ev);
    const char* name = nullptr;
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetEnumString(d, &name, "e", -1));
    EXPECT_STREQ("RED", name);

    // Here the index counts records and not own members: 0 is the base and does not count as a
    // member, 1 is "own", 2 is "e" and 3 is past the end. Names are matched against own members
    // only, so "inherited" is not found, although the setters and getters reach it.
    struct Exists {
        const char* name;
        DDS_Long index;
        bool want;
    } exists[] = {{nullptr, 0, false}, {nullptr, 1, true}, {nullptr, 2, true}, {nullptr, 3, false},
                  {"own", -1, true}, {"inherited", -1, false}, {nullptr, -1, false}};
    for (const Exists& e : exists) {
        EXPECT_EQ(e.want, QNDynamicDataMemberExists(d, e.name, e.index) != 0) << e.index;
    }
    QNDynamicDataMemberInfo info;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetMemberInfo(d, &info, "e", -1));
    // The enumeration was added with id 1 but reports 2, its record position after the base and
    // "own".
    EXPECT_EQ(2, info._memberId);
    EXPECT_STREQ("e", info._memberName);
    EXPECT_EQ(DDS_TK_ENUM, info._memberKind);
    EXPECT_EQ(4u, info._elementCount);
    const QNDynamicData* parent = nullptr;
    // Hands out the base part that lives inside d. It is not a copy, so the test does not delete
    // it.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetParentDataConst(d, &parent));
    EXPECT_EQ(TypeCodeGetBaseType(vt), parent->_type);
}

TEST(DynamicDataAccess, StringsAndArrays)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 200));
    const QN_UINT32 six[] = {6}, three[] = {3};
    Tc arr6(TypeCodeFactoryCreateArrayTC(factory(), 1, six, prim(DDS_TK_INT)));
    Tc names3(TypeCodeFactoryCreateArrayTC(factory(), 1, three, str));
    Tc shorts(TypeCodeFactoryCreateSequenceTC(factory(), 8, prim(DDS_TK_SHORT)));
    Tc s(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"s", str}, {"a", arr6}, {"n", names3}, {"q", shorts}}));
    Dd d(s.tc);

    // Sizes include the NUL. 63 characters take 64 bytes and stay inside the record; 64 characters
    // take 65 and move to a separate block of 128. The rows run on the same member, so the last
    // one also covers shrinking from the long text to an empty one.
    struct Text {
        size_t chars;
        bool variable;
        DDS_Long block;
    } texts[] = {{63, false, 0}, {64, true, 128}, {0, false, 0}};
    for (const Text& t : texts) {
        const std::string v(t.chars, 'x');
        ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetString(d, "s", -1, v.c_str()));
        const QNDynamicDataMember& m = d->_buffer._membersBuffer[0];
        EXPECT_EQ(static_cast<DDS_Long>(t.chars + 1), m._memberSize);
        if (t.variable) {
            EXPECT_EQ(t.block, m._variablePartSize);
        }
        EXPECT_EQ(static_cast<DDS_Long>(t.chars + 1), QNDynamicDataGetStringSize(d, "s", -1));
    }
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetString(d, "s", -1, "abcde"));
    char small[4];
    char* buf = small;
    DDS_ULong size = sizeof(small);
    // "abcde" needs 6 bytes and the buffer has 4. The call fails but reports the size needed, so a
    // caller can try again with enough room.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataGetString(d, &buf, &size, "s", -1));
    EXPECT_EQ(6u, size);
    // A null pointer asks the call to allocate the text, which the caller then frees.
    char* mine = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetString(d, &mine, &size, "s", -1));
    EXPECT_STREQ("abcde", mine);
    QNDealloc(nullptr, mine);

    const DDS_Long ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten values go into an array of six: the first six are stored, the rest are dropped, and the
    // call still succeeds.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt32Array(d, "a", -1, 10, ten));
    EXPECT_EQ(6, d->_buffer._membersBuffer[1]._relatedData->_buffer._properties._initialMemberCount);
    DDS_Long out[10] = {0};
    // Goes in as the room in out and comes back as the number of elements copied.
    DDS_ULong len = 10;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt32Array(d, out, &len, "a", -1));
    EXPECT_EQ(6u, len);
    EXPECT_EQ(6, out[5]);

    const char* five[] = {"a", "b", "c", "d", "e"};
    // String arrays are stricter than primitive ones: five strings for three places fail and are
    // not cut. Fewer than three are accepted, and the used count becomes the number given.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataSetStringArray(d, "n", -1, 5, five));
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetStringArray(d, "n", -1, 2, five));
    EXPECT_EQ(2, d->_buffer._membersBuffer[2]._relatedData->_buffer._usedCount);
    const char* withNull[] = {"a", nullptr};
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, QNDynamicDataSetStringArray(d, "n", -1, 2, withNull));
    // Null slots make the call allocate each string, so the two that were filled are freed below.
    char* got[3] = {nullptr, nullptr, nullptr};
    len = 3;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetStringArray(d, got, &len, "n", -1));
    ASSERT_EQ(2u, len);
    EXPECT_STREQ("a", got[0]);
    EXPECT_STREQ("b", got[1]);
    QNDealloc(nullptr, got[0]);
    QNDealloc(nullptr, got[1]);

    const DDS_Short three16[] = {7, 8, 9};
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetInt16Array(d, "q", -1, 3, three16));
    DDS_ShortSeq lent;
    DDS_ShortSeq_initialize(&lent);
    // Lends the member's own storage without copying, as the address check shows. The sequence
    // must be unloaned before it is finalized, and it is good only while the member is left alone.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt16SeqConst(d, &lent, "q", -1));
    EXPECT_EQ(3u, lent._length);
    EXPECT_EQ(reinterpret_cast<DDS_Short*>(d->_buffer._membersBuffer[3]._variablePart), lent._contiguousBuffer);
    DDS_ShortSeq_unloan(&lent);
    DDS_ShortSeq owning;
    DDS_ShortSeq_initialize(&owning);
    // A sequence with room of its own cannot take a loan, so the const form fails and says so. The
    // plain form copies into that same sequence.
    DDS_ShortSeq_set_maximum(&owning, 4);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    const std::string said = captureBoth([&] { r = QNDynamicDataGetInt16SeqConst(d, &owning, "q", -1); });
    EXPECT_EQ(DDS_RETCODE_ERROR, r);
    EXPECT_EQ("LoanContiguous failed.\n", said);
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt16Seq(d, &owning, "q", -1));
    EXPECT_EQ(9, owning._contiguousBuffer[2]);
    DDS_ShortSeq_finalize(&owning);
    DDS_ShortSeq_finalize(&lent);
}

TEST(DynamicDataWire, ByteCases)
{
    // Starts a list of small types, each showing one rule of the encoding in a few bytes.
    Tc bl(structCode("BL", DDS_EXTENSIBLE_EXTENSIBILITY, {{"b", prim(DDS_TK_BOOLEAN)}, {"l", prim(DDS_TK_INT)}}));
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 16));
    Tc ss(structCode("SS", DDS_EXTENSIBLE_EXTENSIBILITY, {{"s", str}}));
    const QN_UINT32 four[] = {4};
    Tc arr4(TypeCodeFactoryCreateArrayTC(factory(), 1, four, prim(DDS_TK_INT)));
    Tc ka(TypeCodeFactoryCreateStructTC(factory(), "KA", DDS_EXTENSIBLE_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(ka, 0, 0, "a", arr4, QN_TRUE, QN_FALSE);
    Tc shorts(TypeCodeFactoryCreateSequenceTC(factory(), 8, prim(DDS_TK_SHORT)));
    Tc sq(structCode("SQ", DDS_EXTENSIBLE_EXTENSIBILITY, {{"q", shorts}}));
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 l1[] = {1}, l2[] = {2};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l1, prim(DDS_TK_INT));
    TypeCodeAddMemberToUnion(un, 1, "b", 1, l2, prim(DDS_TK_DOUBLE));
    Tc key(TypeCodeFactoryCreateStructTC(factory(), "K", DDS_EXTENSIBLE_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(key, 0, 0, "x", prim(DDS_TK_DOUBLE), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(key, 1, 1, "id", prim(DDS_TK_INT), QN_TRUE, QN_FALSE);
    TypeCodeAddMemberToStruct(key, 2, 2, "y", prim(DDS_TK_SHORT), QN_FALSE, QN_FALSE);
    Tc lsl(structCode("LSL", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}, {"s", str}, {"b", prim(DDS_TK_INT)}}));
    Tc base(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_SHORT)}}));
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, base));
    TypeCodeAddMemberToValueType(vt, 0, 0, "y", prim(DDS_TK_SHORT), QN_FALSE, QN_FALSE);

    Dd a(bl.tc);
    QNDynamicDataSetBoolean(a, "b", -1, 1);
    QNDynamicDataSetInt32(a, "l", -1, 0x01020304);
    // The boolean takes one byte, and three bytes of padding bring the long to offset 4, for 8 in
    // total.
    EXPECT_EQ(hex("01000000 01020304"), serialize(a, false));
    EXPECT_EQ(8, QNDynamicDataGetSerializeSize(a, 0));

    Dd b(ss.tc);
    // A string that was never set is written as length 0 with no NUL. Once set, the length counts
    // the NUL, so "ab" gives 3.
    EXPECT_EQ(hex("00000000"), serialize(b, false));
    QNDynamicDataSetString(b, "s", -1, "ab");
    EXPECT_EQ(hex("00000003 616200"), serialize(b, false));

    Dd c(ka.tc);
    EXPECT_EQ(Bytes(16, 0), serialize(c, false));  // never stored: zeros
    const DDS_Long two[] = {5, 6};
    QNDynamicDataSetInt32Array(c, "a", -1, 2, two);
    // An array has a fixed size on the wire, so the two elements that were not given are filled
    // with zeros. The key form is the same because the array is the type's only member and is its
    // key.
    EXPECT_EQ(hex("00000005 00000006 00000000 00000000"), serialize(c, false));
    EXPECT_EQ(hex("00000005 00000006 00000000 00000000"), serialize(c, false, true));

    Dd e(sq.tc);
    const DDS_Short three[] = {1, 2, 3};
    QNDynamicDataSetInt16Array(e, "q", -1, 3, three);
    EXPECT_EQ(hex("00000003 0001 0002 0003"), serialize(e, false));
    // The object still holds three shorts at this point. Reading a count of 0 must empty it and
    // not leave the old elements behind.
    ASSERT_EQ(DDS_RETCODE_OK, deserialize(e, hex("00000000"), false));
    EXPECT_EQ(0, e->_buffer._membersBuffer[0]._relatedData->_buffer._properties._initialMemberCount);

    Dd u(un.tc);
    // Neither label is 9, so only the discriminator is written even though member a holds a value.
    QNDynamicDataSetInt32(u, "discriminator", -1, 9);
    QNDynamicDataSetInt32(u, "a", -1, 1);
    EXPECT_EQ(hex("00000009"), serialize(u, false));
    // 4 bytes of discriminator plus 8 for the double, with no padding between them.
    EXPECT_EQ(12, QNDynamicDataGetMaxSerializeSize(un, 0));

    Dd f(lsl.tc);
    EXPECT_EQ(8, QNDynamicDataGetSerializeSizeEx(f, 0, DDS_BOOLEAN_TRUE));

    Dd k(key.tc);
    QNDynamicDataSetDouble64(k, "x", -1, 1.0);
    QNDynamicDataSetInt32(k, "id", -1, 7);
    QNDynamicDataSetInt16(k, "y", -1, 2);
    // Only id is marked as key. The double before it is left out and takes up no room, so the key
    // is just 4 bytes.
    EXPECT_EQ(hex("00000007"), serialize(k, false, true));
    EXPECT_EQ(4, QNDynamicDataGetSerializeKeySize(k, 0));
    EXPECT_EQ(4, QNDynamicDataGetMaxSerializeKeySize(key, 0));

    Dd v(vt.tc);
    QNDynamicDataSetInt16(v, "x", -1, 1);
    QNDynamicDataSetInt16(v, "y", -1, 2);
    // The base part is written first, then the type's own members.
    EXPECT_EQ(hex("0001 0002"), serialize(v, false));
}

TEST(DynamicDataWire, UnionDiscriminatorByItsKind)
{
    for (TCTypeKind kind : {DDS_TK_SHORT, DDS_TK_CHAR, DDS_TK_INT}) {
        Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(kind), 0));
        // Labels are kept as 32 bits, so a narrower discriminator must be widened with its sign
        // before it is compared: as a short, -1 is 0xFFFF and has to match 0xFFFFFFFF.
        const QN_UINT32 minusOne[] = {0xFFFFFFFFu};
        TypeCodeAddMemberToUnion(un, 0, "a", 1, minusOne, prim(DDS_TK_UCHAR));
        Dd u(un.tc);
        if (kind == DDS_TK_SHORT) {
            // Index 0 of a union selects its discriminator.
            QNDynamicDataSetInt16(u, nullptr, 0, -1);
        } else if (kind == DDS_TK_CHAR) {
            QNDynamicDataSetInt8(u, nullptr, 0, -1);
        } else {
            QNDynamicDataSetInt32(u, nullptr, 0, -1);
        }
        QNDynamicDataSetUInt8(u, "a", -1, 0xAB);
        const Bytes bytes = serialize(u, true);
        ASSERT_FALSE(bytes.empty());
        // Without a match the output would end with the discriminator, whose last byte is 0xFF.
        EXPECT_EQ(0xAB, bytes.back()) << kind;  // the member with label -1 was written
    }
}

// {bool, long, string, sequence<short>, long[4], union, nested struct}.
struct Reference {
    // The member order matters: big is declared last and so destroyed first, before the types it
    // is built from.
    Tc str{TypeCodeFactoryCreateStringTC(factory(), 32)};
    Tc shorts{TypeCodeFactoryCreateSequenceTC(factory(), 10, prim(DDS_TK_SHORT))};
    Tc arr;
    Tc un{TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_SHORT), 0)};
    Tc inner{structCode("Inner", DDS_EXTENSIBLE_EXTENSIBILITY, {{"c", prim(DDS_TK_CHAR)}, {"z", prim(DDS_TK_LONGLONG)}})};
    Tc big;
    Reference()
    {
        const QN_UINT32 four[] = {4};
        // The array and the outer struct are made in the body because they need the local
        // dimensions and the finished union.
        arr.tc = TypeCodeFactoryCreateArrayTC(factory(), 1, four, prim(DDS_TK_INT));
        const QN_UINT32 l1[] = {1}, l2[] = {2};
        TypeCodeAddMemberToUnion(un, 0, "x", 1, l1, prim(DDS_TK_INT));
        TypeCodeAddMemberToUnion(un, 1, "y", 1, l2, prim(DDS_TK_DOUBLE));
        big.tc = structCode("Big", DDS_EXTENSIBLE_EXTENSIBILITY,
                            {{"f", prim(DDS_TK_BOOLEAN)}, {"l", prim(DDS_TK_INT)}, {"s", str}, {"q", shorts},
                             {"a", arr}, {"u", un}, {"in", inner}});
    }
    // These values must agree with the ones the reference script encodes; a change on one side
    // alone makes the comparison fail.
    void fill(QNDynamicData* d) const
    {
        QNDynamicDataSetBoolean(d, "f", -1, 1);
        QNDynamicDataSetInt32(d, "l", -1, -7);
        QNDynamicDataSetString(d, "s", -1, "hello");
        const DDS_Short q[] = {1, -2, 3};
        QNDynamicDataSetInt16Array(d, "q", -1, 3, q);
        const DDS_Long a[] = {10, 20, 30, 40};
        QNDynamicDataSetInt32Array(d, "a", -1, 4, a);
        // Binding gives access to the nested data in place, so what is set through u and in ends
        // up in d itself.
        QNDynamicData* u = QNDynamicDataBindComplexMember(d, "u", -1);
        // Discriminator 2 selects y, so the double below is what gets encoded.
        QNDynamicDataSetInt16(u, "discriminator", -1, 2);
        QNDynamicDataSetDouble64(u, "y", -1, 2.5);
        QNDynamicData* in = QNDynamicDataBindComplexMember(d, "in", -1);
        QNDynamicDataSetInt8(in, "c", -1, 'Z');
        QNDynamicDataSetInt64(in, "z", -1, 0x0102030405060708LL);
    }
};

// The reference script beside this file; a relative source path is taken
// from the build folder, two levels above the test binary.
std::string referenceScript()
{
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/'));
    if (!dir.empty() && dir[0] != '/') {
        char exe[4096];
        // readlink adds no terminator, so one byte is left free for the one written below.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0) {
            exe[n] = '\0';
            std::string build(exe);
            // Each cut drops one path part: /b/tests/run becomes /b/tests and then /b, onto which
            // the relative source folder is joined.
            build = build.substr(0, build.find_last_of('/'));
            build = build.substr(0, build.find_last_of('/'));
            dir = build + "/" + dir;
        }
    }
    return dir + "/dynamic_data_reference.py";
}

// Runs the script and turns each line it prints into one encoding. If it cannot be started the
// result is empty, which the caller's count check reports.
std::vector<Bytes> referenceEncodings()
{
    const std::string script = referenceScript();
    FILE* p = popen(("python3 " + script).c_str(), "r");
    std::vector<Bytes> out;
    if (p == nullptr) {
        return out;
    }
    char line[4096];
    // A line has to fit in 4095 characters, or it would arrive in pieces and be taken for several
    // encodings. The line end is removed because the rest is parsed as hex.
    while (fgets(line, sizeof(line), p) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        out.push_back(hex(s));
    }
    pclose(p);
    return out;
}

TEST(DynamicDataWire, MatchesAnIndependentEncoder)
{
    // Checked before looking for Python, so a missing script is a failure, while a missing
    // interpreter only skips the test.
    FILE* script = fopen(referenceScript().c_str(), "r");
    ASSERT_NE(nullptr, script) << referenceScript();
    fclose(script);
    if (system("python3 -c pass >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not available";
    }
    const std::vector<Bytes> want = referenceEncodings();
    // The script prints the big-endian form first and the little-endian form second, the order in
    // which the loop below counts.
    ASSERT_EQ(2u, want.size());
    Reference ref;
    Dd d(ref.big.tc);
    ref.fill(d);
    for (int order = 0; order < 2; ++order) {
        const bool little = order == 1;
        const Bytes bytes = serialize(d, little);
        EXPECT_EQ(want[order], bytes) << (little ? "little" : "big");
        // The computed size must be exact, whereas the maximum only has to be no smaller.
        EXPECT_EQ(static_cast<DDS_Long>(bytes.size()), QNDynamicDataGetSerializeSize(d, 0));
        EXPECT_LE(static_cast<DDS_Long>(bytes.size()), QNDynamicDataGetMaxSerializeSize(ref.big, 0));
        Dd back(ref.big.tc);
        ASSERT_EQ(DDS_RETCODE_OK, deserialize(back, bytes, little));
        EXPECT_TRUE(QNDynamicDataEqual(back, d));
        // Writing the read-back object again also catches differences that the equality check
        // might let pass.
        EXPECT_EQ(bytes, serialize(back, little));
    }
}

TEST(DynamicDataWire, HostileInputsFail)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 8));
    Tc shorts(TypeCodeFactoryCreateSequenceTC(factory(), 4, prim(DDS_TK_SHORT)));
    Tc s(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"s", str}}));
    Tc q(structCode("Q", DDS_EXTENSIBLE_EXTENSIBILITY, {{"q", shorts}}));
    // 0000000A announces 9 letters and their NUL, one letter over the bound of 8. In the row
    // without a NUL the length 3 fits both the bound and the input, so the missing terminator
    // alone must make it fail.
    struct Case {
        const char* what;
        TypeCodeHeader* tc;
        const char* bytes;
    } cases[] = {
        {"string past the input", s, "00000020 6162"},
        {"string over its bound", s, "0000000A 61616161616161616100"},
        {"string without NUL", s, "00000003 616263"},
        {"sequence over its bound", q, "00000005 0001000200030004 0005"},
        {"sequence past the input", q, "00000004 0001"},
    };
    for (const Case& c : cases) {
        Dd d(c.tc);
        EXPECT_EQ(DDS_RETCODE_ERROR, deserialize(d, hex(c.bytes), false)) << c.what;
    }

    // This struct has a wire form of its own: a total length and then that many raw bytes, with no
    // offset and no sequence count. 00000003 010203 therefore puts 3 bytes into value.
    Tc zc(TypeCodeFactoryCreateStructTC(factory(), "DDS_ZeroCopyBytes", DDS_EXTENSIBLE_EXTENSIBILITY));
    Tc octets(TypeCodeFactoryCreateSequenceTC(factory(), 0x7fffffff, prim(DDS_TK_UCHAR)));
    TypeCodeAddMemberToStruct(zc, 0, 0, "totalLength", prim(DDS_TK_UINT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(zc, 1, 1, "offset", prim(DDS_TK_UINT), QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(zc, 2, 2, "value", octets, QN_FALSE, QN_FALSE);
    Dd z(zc.tc);
    // 16 bytes are announced and only 2 follow.
    EXPECT_EQ(DDS_RETCODE_ERROR, deserialize(z, hex("00000010 0102"), false));
    ASSERT_EQ(DDS_RETCODE_OK, deserialize(z, hex("00000003 010203"), false));
    EXPECT_EQ(3, z->_buffer._membersBuffer[2]._memberSize);
    // Two bytes cannot hold the 4-byte length, so reading stops at the first field and names it in
    // the message.
    std::string said = captureBoth([&] { EXPECT_EQ(DDS_RETCODE_ERROR, deserialize(z, hex("0000"), false)); });
    EXPECT_EQ("deserialize sample->totalLength failed.", said);

    // Fragments: the total below the header, and a fragment outside the block.
    Tc frag(structCode("F", DDS_EXTENSIBLE_EXTENSIBILITY, {{"n", prim(DDS_TK_INT)}, {"q", shorts}}));
    Dd fr(frag.tc);
    const char payload[16] = {0};
    Bytes none = hex("00000001");
    // Reading moves the position forward, so each call gets a fresh reader over the same bytes.
    Reader r1(none, false);
    // The total of 4 is smaller than the 8 given as the last argument.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataDeserializeEx(fr, &r1.d, 0, 0, 4, payload, 16, 8));
    Reader r2(none, false);
    // A fragment at 100 starts beyond the total of 72. The accepted call below places 16 bytes at
    // 8, which ends at 24 and fits.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataDeserializeEx(fr, &r2.d, 0, 100, 72, payload, 16, 8));
    Reader r3(none, false);
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataDeserializeEx(fr, &r3.d, 0, 8, 72, payload, 16, 8));
}

TEST(DynamicDataText, BlockAndRowForms)
{
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "GREEN", 2);
    const QN_UINT32 two[] = {2};
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 1, two, prim(DDS_TK_USHORT)));
    Tc inner(structCode("In", DDS_EXTENSIBLE_EXTENSIBILITY, {{"b", prim(DDS_TK_SHORT)}}));
    Tc outer(structCode("Out", DDS_EXTENSIBLE_EXTENSIBILITY,
                        {{"a", prim(DDS_TK_INT)}, {"s", inner}, {"e", en}, {"c", arr}, {"u", prim(DDS_TK_USHORT)},
                         {"d", prim(DDS_TK_DOUBLE)}}));
    Dd d(outer.tc);
    EXPECT_EQ("struct Out\n{\n\t", printed(d));  // stops at the first member without a value
    QNDynamicDataSetInt32(d, "a", -1, 5);
    // Binds the nested struct and sets its member in place, so it prints one tab deeper than its
    // parent.
    QNDynamicDataSetInt16(QNDynamicDataBindComplexMember(d, "s", -1), "b", -1, -3);
    QNDynamicDataSetInt32(d, "e", -1, 2);
    const DDS_UShort vals[] = {65535, 1};
    QNDynamicDataSetUInt16Array(d, "c", -1, 2, vals);
    QNDynamicDataSetUInt16(d, "u", -1, 65535);
    QNDynamicDataSetDouble64(d, "d", -1, 0.25);
    EXPECT_EQ("struct Out\n{\n"
              "\tlong a : 5 \n"
              "\tstruct In\n\t{\n\t\tshort b : -3 \n\t}\n"
              "\tE e : 2 \n"
              "\tunsigned short c[2] : 2 [ -1 1 ]\n"
              "\tunsigned short u : 65535 \n"
              "\tdouble d : 0.250000 \n"
              "}\n",
              printed(d));
    char* types = nullptr;
    char* values = nullptr;
    // Gives two tab-separated strings, one of column names and one of values. Nested members get a
    // dotted name such as s.b, an array stays in one column with commas between its elements, and
    // an enumeration shows both its name and its number.
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetPrintRow(d, &types, &values));
    EXPECT_STREQ("a\ts.b\te\tc[2]\tu\td\t", types);
    EXPECT_STREQ("5\t-3\tGREEN(2)\t-1,1\t65535\t0.250000\t", values);
    // Both strings belong to the caller and are released together, before the variables are used
    // again.
    QNDynamicDataReleasePrintRow(types, values);

    // In a value type an enumeration prints its name.
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, inner));
    TypeCodeAddMemberToValueType(vt, 0, 0, "e", en, QN_FALSE, QN_FALSE);
    Dd v(vt.tc);
    QNDynamicDataSetInt16(v, "b", -1, 1);
    QNDynamicDataSetInt32(v, "e", -1, 2);
    // The base prints as a nested block marked [base], ahead of the type's own members.
    EXPECT_EQ("struct V\n{\n\t[base] struct In\n\t{\n\t\tshort b : 1 \n\t}\n\tE e : GREEN \n}\n", printed(v));

    // An empty primitive sequence writes its header column only.
    Tc shorts(TypeCodeFactoryCreateSequenceTC(factory(), 4, prim(DDS_TK_SHORT)));
    Tc sq(structCode("SQ", DDS_EXTENSIBLE_EXTENSIBILITY, {{"q", shorts}, {"n", prim(DDS_TK_INT)}}));
    Dd e(sq.tc);
    QNDynamicDataSetInt32(e, "n", -1, 4);
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetPrintRow(e, &types, &values));
    EXPECT_STREQ("q[0]\tn\t", types);
    EXPECT_STREQ("4\t", values);
    QNDynamicDataReleasePrintRow(types, values);

    // A path over 255 characters fails the row form.
    const std::string longName(300, 'p');
    // A single name of 300 characters is enough to pass the limit; no nesting is needed.
    Tc deep(structCode("D", DDS_EXTENSIBLE_EXTENSIBILITY, {{longName.c_str(), prim(DDS_TK_INT)}}));
    Dd l(deep.tc);
    QNDynamicDataSetInt32(l, nullptr, 0, 1);
    EXPECT_EQ(DDS_RETCODE_ERROR, QNDynamicDataGetPrintRow(l, &types, &values));
    QNDynamicDataReleasePrintRow(types, values);
}

TEST(DynamicDataText, SinkTruncatesHugePieces)
{
    const std::string huge(70000, 'h');
    // The sink gets the buffer, its length and its capacity by address, because it may have to
    // replace the buffer to make room.
    DDS_ULong length = 0, capacity = 1024;
    // The buffer must come from QNMalloc, the same allocator that is used to release it at the
    // end.
    char* buffer = static_cast<char*>(QNMalloc(nullptr, capacity));
    buffer[0] = '\0';
    const std::string said =
        captureBoth([&] { EXPECT_EQ(0, QNDynamicDataPutValueToBuffer(&buffer, &length, &capacity, "%s", huge.c_str())); });
    EXPECT_NE(std::string::npos, said.find("printf buffer is not enough, output maybe truncated."));
    // The piece of 70000 characters is cut below 64 KiB, yet the call still returns 0. Length and
    // strlen must agree, so the cut text is terminated and the count is of what was kept.
    EXPECT_LT(length, 65536u);
    EXPECT_EQ(length, strlen(buffer));
    QNDealloc(nullptr, buffer);
}

}  // namespace

namespace {

TEST(DynamicDataAccess, ConstructedElementsRoundTrip)
{
    Tc name(TypeCodeFactoryCreateStringTC(factory(), 12));
    Tc item(structCode("Item", DDS_EXTENSIBLE_EXTENSIBILITY, {{"id", prim(DDS_TK_INT)}, {"label", name}}));
    Tc items(TypeCodeFactoryCreateSequenceTC(factory(), 4, item));
    Tc tags(TypeCodeFactoryCreateSequenceTC(factory(), 3, name));
    Tc bag(structCode("Bag", DDS_EXTENSIBLE_EXTENSIBILITY, {{"items", items}, {"tags", tags}, {"first", item}}));
    Dd d(bag.tc);

    Dd one(item.tc), two(item.tc);
    QNDynamicDataSetInt32(one, "id", -1, 1);
    QNDynamicDataSetString(one, "label", -1, "one");
    QNDynamicDataSetInt32(two, "id", -1, 2);
    QNDynamicDataSetString(two, "label", -1, "two");
    const QNDynamicData* pair[] = {one, two};
    // The elements are copied in: one and two keep their owners, and two is used again for "first"
    // just below.
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetComplexMemberSequence(d, "items", -1, 2, pair));
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetComplexMember(d, "first", -1, two));
    DDS_StringSeq in;
    DDS_StringSeq_initialize(&in);
    DDS_StringSeq_ensure_length(&in, 2, 2);
    DDS_String a = const_cast<DDS_String>("red"), b = const_cast<DDS_String>("blue");
    DDS_StringSeq_set(&in, 0, &a);
    DDS_StringSeq_set(&in, 1, &b);
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataSetStringSeq(d, "tags", -1, &in));

    const Bytes bytes = serialize(d, true);
    // The nested strings have different lengths, so the size has to be worked out by the same walk
    // as the writing, padding included.
    EXPECT_EQ(static_cast<DDS_Long>(bytes.size()), QNDynamicDataGetSerializeSize(d, 0));
    Dd back(bag.tc);
    ASSERT_EQ(DDS_RETCODE_OK, deserialize(back, bytes, true));
    EXPECT_TRUE(QNDynamicDataEqual(back, d));
    EXPECT_EQ(bytes, serialize(back, true));

    // Null slots make the call create the elements, so the test deletes the two it receives.
    QNDynamicData* got[2] = {nullptr, nullptr};
    DDS_ULong len = 2;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetComplexMemberArray(back, got, &len, "items", -1));
    ASSERT_EQ(2u, len);
    DDS_Long id = 0;
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataGetInt32(got[1], &id, "id", -1));
    EXPECT_EQ(2, id);
    QNDynamicDataDelete(got[0]);
    QNDynamicDataDelete(got[1]);
    // This too is handed over as an object of its own; it is compared with the source and then
    // deleted.
    QNDynamicData* first = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetComplexMember(back, &first, "first", -1));
    EXPECT_TRUE(QNDynamicDataEqual(first, two));
    QNDynamicDataDelete(first);
    DDS_StringSeq out;
    DDS_StringSeq_initialize(&out);
    ASSERT_EQ(DDS_RETCODE_OK, QNDynamicDataGetStringSeq(back, &out, "tags", -1));
    ASSERT_EQ(2u, out._length);
    EXPECT_STREQ("blue", out._contiguousBuffer[1]);
    DDS_StringSeq_finalize(&out);
    DDS_StringSeq_finalize(&in);
    // A count of 0 empties the sequence, and its used records go back to 0.
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataSetComplexMemberSequence(d, "items", -1, 0, pair));
    EXPECT_EQ(0, d->_buffer._membersBuffer[0]._relatedData->_buffer._usedCount);
}

}  // namespace

namespace {

TEST(DynamicDataLayout, UnbindingAComplexMemberEmptiesItWithoutLeaks)
{
    Tc inner(structCode("In", DDS_EXTENSIBLE_EXTENSIBILITY, {{"b", prim(DDS_TK_SHORT)}}));
    Tc outer(structCode("Out", DDS_EXTENSIBLE_EXTENSIBILITY, {{"s", inner}}));
    Dd d(outer.tc);
    // Points into d, which stays the owner, so the nested data is never deleted here.
    QNDynamicData* nested = QNDynamicDataBindComplexMember(d, "s", -1);
    ASSERT_NE(nullptr, nested);
    // With neither a name nor an index there is no member to bind, and the answer is null.
    EXPECT_EQ(nullptr, QNDynamicDataBindComplexMember(d, nullptr, -1));
    EXPECT_EQ(DDS_RETCODE_OK, QNDynamicDataUnbindComplexMember(nested));
    // The nested object itself stays in place inside d after the unbind; only its type and its
    // records are gone.
    EXPECT_EQ(nullptr, nested->_type);
    EXPECT_EQ(0, nested->_buffer._ownedCount);
    EXPECT_TRUE(QNDynamicDataIsValid(nested));  // no longer initialised
}

}  // namespace
