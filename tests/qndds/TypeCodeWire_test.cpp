// The binary wire form of type codes, its sizes and the reserved length fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TypeObjectTestSupport.h"
#include "TypeSerializer.h"

using namespace typeobjtest;
using wiretest::captureBoth;
using wiretest::hex;

namespace {

// Writes the code into blocks of the given sizes; the bytes laid end to end.
Bytes write(const TypeCodeHeader* tc, bool little, std::vector<QN_UINT32> sizes = {4096},
            QN_INT32 expect = 0)
{
    // One buffer per block, kept alive beside the blocks because each MessageBlock works on
    // storage it is handed through data().
    std::vector<std::vector<QN_INT8>> bufs;
    std::vector<MessageBlock> blocks(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The extra byte gives a block of size 0, as in the {4, 0, 1, 64} split, real storage
        // behind data(). The block is told sizes[i], so the spare byte does not count as capacity.
        bufs.emplace_back(sizes[i] + 1);
    }
    // The test runs before the decrement, so the unsigned index ends cleanly after block 0; for
    // {5, 64} it takes the values 1 and 0. blocks has its full size beforehand, so the addresses
    // used as next pointers stay valid.
    for (size_t i = sizes.size(); i-- > 0;) {
        MessageBlockInit(&blocks[i], bufs[i].data(), sizes[i], i + 1 < sizes.size() ? &blocks[i + 1] : nullptr, false);
    }
    // The result is checked here, so callers that expect a refusal such as -24 or -26 pass the
    // code in and ignore the returned bytes.
    EXPECT_EQ(expect, TypeCodeSerialize(tc, &blocks[0], little ? QN_TRUE : QN_FALSE));
    Bytes out;
    // m_wrPtr bounds what is taken from a block, so space left unused in one block does not show
    // up as a gap in the joined bytes.
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.insert(out.end(), bufs[i].begin(), bufs[i].begin() + blocks[i].m_wrPtr);
    }
    return out;
}

// Reads one code from the bytes into *tc.
QN_INT32 read(const Bytes& bytes, TypeCodeHeader** tc, QN_INT32* consumed = nullptr)
{
    // The byte order given to Reader reaches its CDRDeserializer, which is not used here. The type
    // code is read straight from r.mb, and the same call must cope with both byte orders because
    // it is told neither.
    Reader r(bytes, false);
    QN_INT32 offset = 0;
    const QN_INT32 result = TypeCodeDeserializeEx(tc, &r.mb, &offset);
    if (consumed != nullptr) {
        *consumed = offset;
    }
    return result;
}

TEST(TypeCodeWire, ByteVectors)
{
    // Bound 10 appears as the last four bytes of the string vectors, 0A000000 or 0000000A.
    Tc str10(TypeCodeFactoryCreateStringTC(factory(), 10));
    Tc s(TypeCodeFactoryCreateStructTC(factory(), "S", DDS_FINAL_EXTENSIBILITY));
    // The vectors show the layout: a four-byte kind, whose fourth byte is 80 in the little-endian
    // form, then a two-byte length counting what follows it. For the string that is 2 bytes of
    // padding plus the 4-byte bound, giving 6. For the structure it is 2 + 4 + 2 + 2 + 4 = 14,
    // with the NUL counted in the name length of 2.
    struct Case {
        const TypeCodeHeader* tc;
        bool little;
        const char* bytes;
    } cases[] = {
        {prim(DDS_TK_INT), true, "02000080 0000"},
        {prim(DDS_TK_INT), false, "00000002 0000"},
        {str10, true, "0D000080 0600 0000 0A000000"},
        {str10, false, "0000000D 0006 0000 0000000A"},
        {s, true, "0A000080 0E00 0000 02000000 5300 0000 00000000"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = write(c.tc, c.little);
        EXPECT_EQ(hex(c.bytes), bytes) << c.bytes;
        // The size function must agree with the writer byte for byte, since it computes its figure
        // without producing output.
        EXPECT_EQ(bytes.size(), TypeCodeGetSize(c.tc, 0));
    }
    EXPECT_EQ(6u, TypeCodeGetSize(prim(DDS_TK_INT), 0));
    // The second argument is the offset at which the code would start. From 1, three bytes bring
    // the kind to offset 4, and 3 + 6 = 9.
    EXPECT_EQ(9u, TypeCodeGetSize(prim(DDS_TK_INT), 1));
    TypeCodeHeader alias{DDS_TK_ALIAS, 0, nullptr};
    Tc seqOfAlias(TypeCodeFactoryCreateSequenceTC(factory(), 2, str10));
    // Changing the kind in place makes an unsupported element inside an otherwise valid sequence.
    // The size must then be 0 for the whole sequence, not the size of its outer part.
    reinterpret_cast<SequenceTypeCode*>(seqOfAlias.tc)->m_elementTc->m_tcType = DDS_TK_ALIAS;
    EXPECT_EQ(0u, TypeCodeGetSize(nullptr, 0));
    EXPECT_EQ(0u, TypeCodeGetSize(&alias, 0));
    EXPECT_EQ(0u, TypeCodeGetSize(seqOfAlias, 0));
    // The real kind goes back before the Tc owners delete their codes, so deletion sees the string
    // that was created.
    reinterpret_cast<SequenceTypeCode*>(seqOfAlias.tc)->m_elementTc->m_tcType = DDS_TK_STRING;
}

TEST(TypeCodeWire, RoundTripInBothByteOrders)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 12));
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "Color", 32, DDS_FINAL_EXTENSIBILITY));
    // The constants 1 and 7 differ from the indexes 0 and 1, so a codec that mixed up index and
    // value would be caught.
    TypeCodeAddMemberToEnum(en, 0, "RED", 1);
    TypeCodeAddMemberToEnum(en, 1, "GREEN", 7);
    const QN_UINT32 dims[] = {2, 5};
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 2, dims, en));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 9, str));
    Tc st(TypeCodeFactoryCreateStructTC(factory(), "Rec", DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(st, 0, 0, "key", prim(DDS_TK_LONGLONG), QN_TRUE, QN_FALSE);
    TypeCodeAddMemberToStruct(st, 1, 1, "names", seq, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(st, 2, 2, "grid", arr, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(st, 3, 3, "c", prim(DDS_TK_CHAR), QN_FALSE, QN_FALSE);
    // The structure becomes the base of the value type, so this one code also carries nested
    // members, a sequence of strings and an array of enums.
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "Derived", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, st));
    TypeCodeAddMemberToValueType(vt, 0, 0, "extra", prim(DDS_TK_DOUBLE), QN_FALSE, QN_FALSE);

    for (const TypeCodeHeader* tc : {st.tc, vt.tc, en.tc, arr.tc}) {
        const Bytes be = write(tc, false), le = write(tc, true);
        ASSERT_EQ(be.size(), le.size());
        EXPECT_EQ(be.size(), TypeCodeGetSize(tc, 0));
        // Once padded, the code starts at offset 4, which is aligned for four-byte fields just as
        // 0 is, so the rest keeps its size.
        EXPECT_EQ(be.size() + 3, TypeCodeGetSize(tc, 1)) << "3 bytes of padding in front";
        TypeCodeHeader* fromBe = nullptr;
        TypeCodeHeader* fromLe = nullptr;
        QN_INT32 used = 0;
        ASSERT_EQ(0, read(be, &fromBe, &used));
        // The consumed count must cover the entire encoding, or a caller reading several codes in
        // a row would start the next one in the wrong place.
        EXPECT_EQ(static_cast<QN_INT32>(be.size()), used);
        ASSERT_EQ(0, read(le, &fromLe));
        Tc a(fromBe), b(fromLe);
        // Decoded codes carry their wire lengths, so they compare with each
        // other, and write the same bytes as the original.
        EXPECT_TRUE(TypeCodeCompare(a, b)) << tc->m_tcType;
        EXPECT_EQ(be, write(a, false));
        EXPECT_EQ(le, write(b, true));
    }
    TypeCodeHeader* back = nullptr;
    ASSERT_EQ(0, read(write(st, true), &back));
    Tc rec(back);
    const StructMemTypeCode* key = reinterpret_cast<StructTypeCode*>(back)->m_members;
    EXPECT_STREQ("key", key->m_name);
    EXPECT_TRUE(key->m_isKey);
    // This compares pointers: a decoded primitive member refers to the factory's shared code, not
    // to a new one.
    EXPECT_EQ(prim(DDS_TK_LONGLONG), key->m_tc);
    EXPECT_NE(0, back->m_tclen);
}

TEST(TypeCodeWire, UnionsAndUnknownKinds)
{
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    Tc emptyUnion(TypeCodeFactoryCreateUnionTC(factory(), "V", prim(DDS_TK_INT), 0));
    const QN_UINT32 l[] = {1};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l, prim(DDS_TK_INT));
    // A union with a member is refused with -24, while the empty union below is written and has a
    // matching size.
    write(un, true, {4096}, -24);
    const Bytes bytes = write(emptyUnion, true);
    EXPECT_EQ(bytes.size(), TypeCodeGetSize(emptyUnion, 0));

    TypeCodeHeader* target = nullptr;
    QN_INT32 r = -1, used = 0;
    // Reading the empty union back succeeds and consumes its bytes, yet hands over no code.
    // Callers must therefore check the pointer as well as the result.
    const std::string out = captureBoth([&] { r = read(bytes, &target, &used); });
    EXPECT_EQ(0, r);
    EXPECT_EQ(nullptr, target);
    EXPECT_EQ(static_cast<QN_INT32>(bytes.size()), used);
    EXPECT_NE(std::string::npos, out.find("unknown typecode type(id: 11)")) << out;

    // A kind 16 is stepped over by its length; the code after it reads.
    Bytes two = hex("10000080 0400 DEADBEEF 0000 02000080 0000");
    // The first code takes 4 + 2 + 4 = 10 bytes. The two zero bytes after DEADBEEF are padding
    // that brings the second kind to offset 12.
    Reader in(two, false);
    // Both calls share this offset and in.mb, since the padding before the second code depends on
    // how far the first one went.
    QN_INT32 offset = 0;
    TypeCodeHeader* first = nullptr;
    captureBoth([&] { EXPECT_EQ(0, TypeCodeDeserializeEx(&first, &in.mb, &offset)); });
    EXPECT_EQ(nullptr, first);
    TypeCodeHeader* second = nullptr;
    EXPECT_EQ(0, TypeCodeDeserializeEx(&second, &in.mb, &offset));
    EXPECT_EQ(prim(DDS_TK_INT), second);
}

TEST(TypeCodeWire, LengthFieldStraddlingTwoBlocks)
{
    Tc str10(TypeCodeFactoryCreateStringTC(factory(), 10));
    for (bool little : {true, false}) {
        const Bytes whole = write(str10, little);
        // The length field sits at bytes 4 and 5, so a first block of 5 bytes holds half of it. In
        // {4, 0, 1, 64} the kind fills the first block, the empty one is skipped, and the two
        // length bytes land in the third and fourth.
        EXPECT_EQ(whole, write(str10, little, {5, 64})) << little;
        EXPECT_EQ(whole, write(str10, little, {4, 0, 1, 64})) << little;
    }
    MessageBlock a, b;
    std::vector<QN_INT8> ba(3), bb(3);
    MessageBlockInit(&b, bb.data(), 3, nullptr, false);
    MessageBlockInit(&a, ba.data(), 3, &b, false);
    // With 2 of its 3 bytes written, a has one left, so a request for 2 bytes takes one from a and
    // one from b.
    a.m_wrPtr = 2;
    MessageBlockPos pos[2];
    ASSERT_TRUE(MessageBlockGetPositions(&a, 2, pos));
    EXPECT_EQ(&a, pos[0].curMsg);
    EXPECT_EQ(2, pos[0].wrPtr);
    EXPECT_EQ(1, pos[0].copyBytes);
    EXPECT_EQ(&b, pos[1].curMsg);
    EXPECT_EQ(1, pos[1].copyBytes);
    // The chain has 1 + 3 = 4 free bytes, so 5 cannot be placed.
    EXPECT_FALSE(MessageBlockGetPositions(&a, 5, pos));
}

TEST(TypeCodeWire, WritingRefusesBodiesTheLengthCannotState)
{
    Tc big(TypeCodeFactoryCreateStructTC(factory(), "Big", DDS_EXTENSIBLE_EXTENSIBILITY));
    // With these names, 400 members need more than 400 * 200 = 80000 bytes, past the 65535 a
    // two-byte length can hold. The 200000-byte block leaves space shortage out of the picture.
    const std::string pad(200, 'n');
    for (int i = 0; i < 400; ++i) {
        const std::string name = pad + std::to_string(i);
        TypeCodeAddMemberToStruct(big, i, i, name.c_str(), prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    }
    captureBoth([&] { write(big, true, {200000}, -26); });
}

TEST(TypeCodeWire, HostileInputsFail)
{
    Tc st(structCode("T", DDS_FINAL_EXTENSIBILITY, {{"m", prim(DDS_TK_INT)}}));
    // The name length is at offset 8, the letter T at 12 with its NUL at 13, and the member count
    // at 16. The NUL at 29 ends the member name.
    const Bytes good = write(st, false);  // 0000000A LLLL 0000 00000002 5400 0000 00000001 ...
    struct Case {
        const char* what;
        size_t at;
        Bytes patch;
        QN_INT32 code;
    } cases[] = {
        {"name past the input", 8, hex("00010000"), -6},
        {"name without NUL", 13, hex("55"), -8},
        {"member count past the input", 16, hex("7FFFFFFF"), -11},
        {"member name without NUL", 29, hex("41"), -13},
    };
    const size_t registered = factory()->m_typecodes.size();
    for (const Case& c : cases) {
        // Starting from a fresh copy keeps one patch from affecting the next case, so the result
        // code belongs to a single damaged field.
        Bytes bytes = good;
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<long>(c.at));
        TypeCodeHeader* tc = nullptr;
        QN_INT32 r = 0;
        captureBoth([&] { r = read(bytes, &tc); });
        EXPECT_EQ(c.code, r) << c.what;
        EXPECT_EQ(nullptr, tc) << c.what;
    }
    EXPECT_EQ(registered, factory()->m_typecodes.size());  // partial codes were deleted

    // Nesting beyond 64 levels is refused.
    TypeCodeHeader* deep = TypeCodeFactoryCloneTC(factory(), prim(DDS_TK_INT));
    // Each round wraps the previous code in a sequence and then deletes it, which relies on the
    // new sequence not referring to the code it was made from.
    for (int i = 0; i < 70; ++i) {
        TypeCodeHeader* next = TypeCodeFactoryCreateSequenceTC(factory(), 1, deep);
        TypeCodeFactoryDeleteTC(factory(), deep);
        deep = next;
    }
    Tc owner(deep);
    EXPECT_EQ(0u, TypeCodeGetSize(deep, 0));
    // Writing 70 levels is expected to succeed with result 0, although the size function gives 0
    // for the same code. It is the reader that refuses the nesting.
    const Bytes nested = write(deep, true, {8192});
    TypeCodeHeader* back = nullptr;
    QN_INT32 r = 0;
    captureBoth([&] { r = read(nested, &back); });
    EXPECT_NE(0, r);
    EXPECT_EQ(nullptr, back);
}

TEST(TypeCodeWire, DecodingIntoAGivenCode)
{
    Tc src(structCode("New", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_SHORT)}, {"y", prim(DDS_TK_FLOAT)}}));
    const Bytes bytes = write(src, true);
    Tc given(structCode("Old", DDS_FINAL_EXTENSIBILITY, {{"q", prim(DDS_TK_INT)}}));
    Reader r(bytes, false);
    // This form fills an existing code of the same kind. The old name and the member q are
    // replaced, not merged: one member before, two after.
    ASSERT_EQ(0, TypeCodeDeserialize(given, &r.mb));
    EXPECT_STREQ("New", TypeCodeGetName(given));
    EXPECT_EQ(2, TypeCodeGetMemberCount(given));
    TypeCodeHeader* fresh = nullptr;
    ASSERT_EQ(0, read(bytes, &fresh));
    Tc freshOwner(fresh);
    EXPECT_TRUE(TypeCodeCompare(fresh, given));

    Tc otherKind(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    Reader r2(bytes, false);
    // A structure cannot be decoded into an enum. The call gives -9, and the name check after it
    // shows the target kept its content.
    EXPECT_EQ(-9, TypeCodeDeserialize(otherKind, &r2.mb));
    EXPECT_STREQ("E", TypeCodeGetName(otherKind));

    // A code made and not handed back is released (the leak checker watches).
    const size_t before = factory()->m_typecodes.size();
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 3));
    Reader r3(write(str, false), false);
    EXPECT_EQ(0, TypeCodeDeserialize(nullptr, &r3.mb));
    // The count was taken before str existed, so the one extra entry is str itself and the decoded
    // code has left none behind.
    EXPECT_EQ(before + 1, factory()->m_typecodes.size());
}

TEST(TypeCodeWire, PrimitiveCodecByteOrders)
{
    const QN_UINT32 v = 0x01020304;
    const QN_UINT8 raw16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<QN_INT8> buf(64);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), 64, nullptr, false);
    // The last argument names the byte order to produce, false for big-endian, so the expected
    // bytes do not depend on the host.
    ASSERT_TRUE(BaseTypeSerialize(&v, &mb, 4, false));
    ASSERT_TRUE(BaseTypeSerialize(&v, &mb, 4, true));
    EXPECT_TRUE(BaseTypeSerialize(raw16, &mb, 16, true));
    EXPECT_FALSE(BaseTypeSerialize(raw16, &mb, 16, false));
    // 4 + 4 + 16 = 24: the refused big-endian write of 16 bytes did not move the write position.
    EXPECT_EQ(24u, mb.m_wrPtr);
    EXPECT_EQ(hex("01020304 04030201"), Bytes(buf.begin(), buf.begin() + 8));
    QN_UINT32 a = 0, b = 0;
    QN_UINT8 sixteen[16];
    ASSERT_TRUE(BaseTypeDeserialize(&a, &mb, 4, false));
    ASSERT_TRUE(BaseTypeDeserialize(&b, &mb, 4, true));
    EXPECT_EQ(v, a);
    EXPECT_EQ(v, b);
    EXPECT_FALSE(BaseTypeDeserialize(sixteen, &mb, 16, false));
    // Unlike the refused write, the refused read does advance: 4 + 4 + 16 = 24. The position alone
    // does not tell whether a read succeeded.
    EXPECT_EQ(24u, mb.m_rdPtr);
}

}  // namespace
