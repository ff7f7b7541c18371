/*
 * Checks the C functions of the builtin types against literal wire bytes, sizes, hashes, printed
 * text and type codes. Samples usually go through a Writer, whose bytes are compared with a hex
 * table and then handed to a Reader for decoding. The tables hold big-endian bytes, and the
 * little-endian expectation is made from them by reversing just the multi-octet numbers. Samples
 * that borrow literals or local arrays have those pointers cleared before they are finalized,
 * since finalizing releases owned storage. The tests share no fixture; what outlives a test is the
 * cached type codes, which matters to the test that races for the first call.
 */
#include "QNBuiltinTypes.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MessageBlock.h"
#include "QNMemPool.h"
#include "WireTestSupport.h"

namespace {

using wiretest::Bytes;
using wiretest::hex;

// Writes two lower-case digits per octet, high half first, so the octet 0xf1 becomes "f1" and
// sixteen octets give the 32 characters the hash tests compare.
std::string hexOf(const QN_UINT8* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// A serializer over a buffer of its own, optionally after `skip` octets so
// that the sample starts at that stream position.
struct Writer {
    // The block points into buf and the serializer points at the block, so a Writer must stay
    // where it was built: a copy would still refer to the first object's members.
    std::vector<QN_INT8> buf;
    MessageBlock block;
    CDRSerializer cdr;
    // Write position after the skipped octets. written() and bytes() count from here, so alignment
    // padding is included and the filler is not.
    QN_UINT32 start = 0;

    Writer(size_t size, bool little, QN_UINT32 skip = 0) : buf(size)
    {
        // The null next block makes this a chain of one. Output beyond size then has nowhere to
        // go, which the tests with a two-octet Writer use to provoke a failure.
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(size), NULL, false);
        CDRSerializerInitial(&cdr, &block, little);
        if (skip > 0) {
            // The filler goes through the serializer instead of being set up in the block by hand,
            // so the serializer itself advances to position skip. Its value is not zero, which
            // keeps it distinct from alignment padding.
            std::vector<QN_INT8> pad(skip, 0x55);
            // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot
            // be used in a constructor.
            EXPECT_TRUE(CDRSerializerPutUntypeArray(&cdr, pad.data(), skip, 1));
        }
        start = block.m_wrPtr;
    }
    // For a four-octet value after one skipped octet, m_wrPtr ends at 8 and start is 1, giving 7:
    // three octets of padding and the value.
    QN_UINT32 written() const { return block.m_wrPtr - start; }
    Bytes bytes() const
    {
        // Returns a copy, so the result can outlive the Writer and be changed freely by a test.
        return Bytes(reinterpret_cast<const QN_UINT8*>(buf.data()) + start,
                     reinterpret_cast<const QN_UINT8*>(buf.data()) + block.m_wrPtr);
    }
};

// Decodes from its own copy of the data, which lets callers pass temporaries. As in Writer, the
// members refer to each other by address, so the object must not be copied. Results that point
// into the received bytes stay valid only while the Reader lives.
struct Reader {
    std::vector<QN_INT8> buf;
    MessageBlock block;
    CDRDeserializer cdr;

    Reader(const Bytes& data, bool little) : buf(data.begin(), data.end())
    {
        // An empty vector may have no storage to point at. One spare octet provides some, and
        // m_wrPtr below still says that nothing is readable.
        if (buf.empty()) {
            buf.push_back(0);
        }
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), NULL, false);
        // Nothing was written through this block, so the end of the readable data is set by hand.
        // It uses data.size(), not buf.size(), because the two differ by the spare octet when the
        // input is empty.
        block.m_wrPtr = static_cast<QN_UINT32>(data.size());
        CDRDeserializerInitial(&cdr, &block, little);
    }
};

// Turns a big-endian expectation into the little-endian one. The positions are octet offsets of
// four-octet words, each of which must lie wholly inside b. With {0}, 00000003 616200 becomes
// 03000000 616200: the length turns round and the text stays.
Bytes swap4Words(Bytes b, std::initializer_list<size_t> at)
{
    for (size_t p : at) {
        std::reverse(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p) + 4);
    }
    return b;
}

// Runs f with standard output redirected and returns what was printed. The flush pushes text still
// in stdio's buffer into the capture. Calls must not be nested, since the framework allows one
// capture of stdout at a time.
std::string captured(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// ---------------------------------------------------------------- primitives

TEST(QNBuiltinTypes, PrimitiveGoldenBytesInBothOrdersWithPadding)
{
    struct Case {
        const char* name;
        // The serialize and size functions take differently typed sample pointers; wrapping them
        // gives the rows one common signature. The lambdas capture the samples by reference, so
        // these must live as long as the table.
        std::function<DDS_Long(CDRSerializer*)> put;
        std::function<DDS_ULong(QN_UINT32)> size;
        const char* bigEndianPadded;  // written at stream position 1
        // Octets in the value itself, which tells how much of the end of the expectation to
        // reverse.
        long width;
    };
    DDS_Long l = 1;
    DDS_Short s = -2;
    DDS_Double d = 1.0;
    DDS_Boolean b = 1;
    DDS_ULongLong ull = 0x0102030405060708ull;
    DDS_Float f = 1.0f;
    const Case cases[] = {
        {"Long", [&](CDRSerializer* c) { return DDS_LongSerialize(&l, c); },
         [&](QN_UINT32 a) { return DDS_LongGetSerializedSampleSize(&l, a); }, "000000 00000001", 4},
        {"Short", [&](CDRSerializer* c) { return DDS_ShortSerialize(&s, c); },
         [&](QN_UINT32 a) { return DDS_ShortGetSerializedSampleSize(&s, a); }, "00 fffe", 2},
        {"Double", [&](CDRSerializer* c) { return DDS_DoubleSerialize(&d, c); },
         [&](QN_UINT32 a) { return DDS_DoubleGetSerializedSampleSize(&d, a); }, "00000000000000 3ff0000000000000", 8},
        {"Boolean", [&](CDRSerializer* c) { return DDS_BooleanSerialize(&b, c); },
         [&](QN_UINT32 a) { return DDS_BooleanGetSerializedSampleSize(&b, a); }, "01", 1},
        {"ULongLong", [&](CDRSerializer* c) { return DDS_ULongLongSerialize(&ull, c); },
         [&](QN_UINT32 a) { return DDS_ULongLongGetSerializedSampleSize(&ull, a); },
         "00000000000000 0102030405060708", 8},
        {"Float", [&](CDRSerializer* c) { return DDS_FloatSerialize(&f, c); },
         [&](QN_UINT32 a) { return DDS_FloatGetSerializedSampleSize(&f, a); }, "000000 3f800000", 4},
    };
    for (const Case& c : cases) {
        for (bool little : {false, true}) {
            // Position 1 forces the largest padding: one octet for a two-octet value, three for
            // four and seven for eight, while the Boolean needs none. The longest case ends at 1 +
            // 7 + 8 = 16, well inside the buffer.
            Writer w(32, little, 1);
            ASSERT_EQ(0, c.put(&w.cdr)) << c.name;
            Bytes expect = hex(c.bigEndianPadded);
            if (little) {
                // Reversing only the last width octets turns 00 fffe into 00 feff for the Short
                // and leaves the padding in front.
                std::reverse(expect.end() - c.width, expect.end());  // the value follows the padding
            }
            EXPECT_EQ(expect, w.bytes()) << c.name << " little=" << little;
            // The size function is told the same start position and must count the padding too,
            // for example 7 + 8 = 15 for the Double.
            EXPECT_EQ(w.written(), c.size(1)) << c.name;
        }
    }
}

TEST(QNBuiltinTypes, PrimitiveRoundTripsAndRejectsShortInput)
{
    DDS_LongLong v = -1234567890123ll;
    Writer w(16, true);
    ASSERT_EQ(0, DDS_LongLongSerialize(&v, &w.cdr));
    // The bytes carry no mark of their order, so the reader has to be given the same flag as the
    // writer.
    Reader r(w.bytes(), true);
    DDS_LongLong back = 0;
    EXPECT_EQ(0, DDS_LongLongDeserialize(&back, &r.cdr, NULL));
    EXPECT_EQ(v, back);

    // Three octets cannot hold a DDS_Long, so decoding must stop with -2 instead of reading past
    // m_wrPtr.
    Bytes shortInput = hex("000000");
    Reader r2(shortInput, false);
    DDS_Long l = 7;
    EXPECT_EQ(-2, DDS_LongDeserialize(&l, &r2.cdr, NULL));
    // The same limit on the output side: two octets of room for a four-octet value, with no
    // further block to continue in.
    Writer tiny(2, false);
    EXPECT_EQ(-2, DDS_LongSerialize(&l, &tiny.cdr));
}

TEST(QNBuiltinTypes, DoubleSizeCountsPaddingFromPosition)
{
    DDS_Double d = 0;
    // From position 4 an eight-octet value needs four octets of padding, so 4 + 8 = 12. Positions
    // 8 and 0 are already aligned and give 8.
    EXPECT_EQ(12u, DDS_DoubleGetSerializedSampleSize(&d, 4));
    EXPECT_EQ(8u, DDS_DoubleGetSerializedSampleSize(&d, 8));
    EXPECT_EQ(8u, DDS_DoubleGetSerializedKeySize(&d, 0));
}

// -------------------------------------------------------------------- keys

TEST(QNBuiltinTypes, LongKeyHashIsMd5OfItsBigEndianBytes)
{
    DDS_Long one = 1;
    // The caller supplies the serializer in which the key is laid out before hashing. Big-endian
    // order makes the hashed octets 00 00 00 01 for this key; a little-endian one would lay out
    // other octets.
    Writer w(16, false);
    DDS_KeyHash_t h;
    ASSERT_EQ(0, DDS_LongGetKeyHash(&one, &w.cdr, &h));
    EXPECT_TRUE(h.valid);
    EXPECT_EQ("f1450306517624a57eafbbf8ed995985", hexOf(h.value, 16));

    DDS_Long two = 2;
    // A fresh writer starts the second key at position 0, with nothing left from the first key in
    // front of it.
    Writer w2(16, false);
    DDS_KeyHash_t h2;
    ASSERT_EQ(0, DDS_LongGetKeyHash(&two, &w2.cdr, &h2));
    EXPECT_EQ("f11177d2ec63d995fb4ac628e0d782df", hexOf(h2.value, 16));
}

TEST(QNBuiltinTypes, KeyedTypesHashTheirKeyOnly)
{
    DDS_KeyedBytes a;
    DDS_KeyedBytes b;
    DDS_KeyedBytesInitialize(&a);
    DDS_KeyedBytesInitialize(&b);
    char key[] = "k1";
    a.key = key;
    b.key = key;
    // The two values differ in both content and length while the keys are the same, so equal
    // hashes show that the value took no part.
    DDS_Octet oa[] = {1, 2, 3};
    DDS_Octet ob[] = {9};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&a.value, oa, 3));
    ASSERT_TRUE(DDS_OctetSeq_from_array(&b.value, ob, 1));
    DDS_KeyHash_t ha;
    DDS_KeyHash_t hb;
    Writer wa(64, false);
    Writer wb(64, false);
    ASSERT_EQ(0, DDS_KeyedBytesGetKeyHash(&a, &wa.cdr, &ha));
    ASSERT_EQ(0, DDS_KeyedBytesGetKeyHash(&b, &wb.cdr, &hb));
    EXPECT_TRUE(ha == hb);
    // Both keys point at the local array. They are cleared so that finalizing releases the
    // sequences but does not try to free that array.
    a.key = NULL;
    b.key = NULL;
    DDS_KeyedBytesFinalize(&a);
    DDS_KeyedBytesFinalize(&b);

    // A null key is still hashable: it is laid out as a length word of zero and nothing else, and
    // the call succeeds.
    DDS_KeyedString ks = {NULL, NULL};
    Writer wk(16, false);
    DDS_KeyHash_t hk;
    ASSERT_EQ(0, DDS_KeyedStringGetKeyHash(&ks, &wk.cdr, &hk));
    EXPECT_EQ("f1d3ff8443297732862df21dc4e57262", hexOf(hk.value, 16));  // md5 of 00 00 00 00
}

// A key that does not fit into the serializer must yield an error, a message and the nil handle,
// not a half-built hash.
TEST(QNBuiltinTypes, FailedKeySerializationGivesNilHandle)
{
    DDS_Long v = 5;
    Writer w(2, false);
    DDS_KeyHash_t h;
    // Fills the handle with a pattern first, so the comparisons below pass only if the failing
    // call really wrote the nil value.
    memset(&h, 0xAB, sizeof(h));
    std::string out = captured([&] { EXPECT_EQ(-1, DDS_LongGetKeyHash(&v, &w.cdr, &h)); });
    EXPECT_TRUE(h == DDS_HANDLE_NIL_NATIVE);
    // Compares the value octets and the one octet after them; whatever else the struct contains is
    // left out of this byte comparison.
    EXPECT_EQ(0, memcmp(&h, &DDS_HANDLE_NIL_NATIVE, sizeof(h.value) + 1));
    EXPECT_NE(std::string::npos, out.find("serialize key failed."));
}

// ------------------------------------------------------------------ strings

TEST(QNBuiltinTypes, StringGoldenBytesAndRoundTrip)
{
    struct Case {
        const char* text;
        const char* bigEndian;
    };
    // The length word counts the closing NUL, so "ab" has length 3 and the empty text has length
    // 1. Length 0 is left for a null string, which is how null and empty stay distinct through a
    // round trip.
    const Case cases[] = {{NULL, "00000000"}, {"", "00000001 00"}, {"ab", "00000003 616200"}};
    for (const Case& c : cases) {
        for (bool little : {false, true}) {
            DDS_String s = const_cast<char*>(c.text);
            Writer w(32, little);
            ASSERT_EQ(0, DDS_StringSerialize(&s, &w.cdr));
            Bytes expect = hex(c.bigEndian);
            if (little) {
                // Only the length is a multi-octet number; the characters have the same order on
                // both sides.
                expect = swap4Words(expect, {0});
            }
            EXPECT_EQ(expect, w.bytes());
            EXPECT_EQ(w.written(), DDS_StringGetSerializedSampleSize(&s, 0));

            Reader r(w.bytes(), little);
            // Must start as null or as owned storage, because the decoder looks at the existing
            // string to see whether it can be reused.
            DDS_String back = NULL;
            ASSERT_EQ(0, DDS_StringDeserialize(&back, &r.cdr, NULL));
            if (c.text == NULL) {
                EXPECT_EQ(nullptr, back);
            } else {
                ASSERT_NE(nullptr, back);
                EXPECT_STREQ(c.text, back);
            }
            // Also runs for the null text, so finalizing a string that is already null has to be
            // harmless.
            DDS_StringFinalize(&back);
        }
    }
    DDS_String none = NULL;
    EXPECT_EQ(7u, DDS_StringGetSerializedSampleSize(&none, 1));  // 3 padding + 4
}

TEST(QNBuiltinTypes, StringDeserializeReusesLongEnoughStorage)
{
    DDS_String text = NULL;
    DDS_String src = const_cast<char*>("hello");
    // Copying into a null string allocates, here six octets for "hello" with its NUL. The decodes
    // below then work on storage the string owns.
    ASSERT_TRUE(DDS_StringCopyEx(&text, &src, NULL));
    char* before = text;

    DDS_String shorter = const_cast<char*>("hi");
    Writer w(32, false);
    ASSERT_EQ(0, DDS_StringSerialize(&shorter, &w.cdr));
    Reader r(w.bytes(), false);
    ASSERT_EQ(0, DDS_StringDeserialize(&text, &r.cdr, NULL));
    // "hi" needs three octets and fits into the six already there, so the pointer must not change.
    // Callers that hold it would otherwise be left with a stale address.
    EXPECT_EQ(before, text);
    EXPECT_STREQ("hi", text);

    DDS_String longer = const_cast<char*>("a much longer text");
    Writer w2(64, false);
    ASSERT_EQ(0, DDS_StringSerialize(&longer, &w2.cdr));
    Reader r2(w2.bytes(), false);
    ASSERT_EQ(0, DDS_StringDeserialize(&text, &r2.cdr, NULL));
    // This text needs 19 octets, so the storage has to be replaced. The address is not compared,
    // since an allocator may hand out the same one again.
    EXPECT_STREQ("a much longer text", text);
    DDS_StringFinalize(&text);
    EXPECT_EQ(nullptr, text);
}

TEST(QNBuiltinTypes, StringCopyReusesOrReplacesAndCopiesNull)
{
    DDS_String dst = NULL;
    DDS_String src = const_cast<char*>("abcdef");
    ASSERT_TRUE(DDS_StringCopyEx(&dst, &src, NULL));
    char* storage = dst;
    DDS_String small = const_cast<char*>("xy");
    ASSERT_TRUE(DDS_StringCopyEx(&dst, &small, NULL));
    // Copying follows the same reuse rule as decoding: the shorter text goes into the existing
    // storage.
    EXPECT_EQ(storage, dst);
    EXPECT_STREQ("xy", dst);
    // Copying a null source makes the target null, not an empty string, in line with the way the
    // wire format keeps the two apart.
    DDS_String none = NULL;
    ASSERT_TRUE(DDS_StringCopyEx(&dst, &none, NULL));
    EXPECT_EQ(nullptr, dst);
    DDS_String a = const_cast<char*>("a");
    DDS_String b = const_cast<char*>("b");
    // The arguments are addresses of strings, and the sign follows the order of the texts as with
    // strcmp.
    EXPECT_LT(DDS_StringCompare(&a, &b), 0);
    EXPECT_EQ(0, DDS_StringCompare(&a, &a));
}

TEST(QNBuiltinTypes, KeyedStringWithNullKeyIsElevenBytes)
{
    for (bool little : {false, true}) {
        DDS_KeyedString ks = {NULL, const_cast<char*>("ab")};
        Writer w(32, little);
        ASSERT_EQ(0, DDS_KeyedStringSerialize(&ks, &w.cdr));
        // The null key takes four octets, the value's length another four and "ab" with its NUL
        // three, which makes eleven. The first part ends at position 4, so no padding comes
        // between.
        Bytes expect = hex("00000000 00000003 616200");
        if (little) {
            expect = swap4Words(expect, {0, 4});
        }
        EXPECT_EQ(expect, w.bytes());
        EXPECT_EQ(11u, DDS_KeyedStringGetSerializedSampleSize(&ks, 0));
        EXPECT_EQ(4u, DDS_KeyedStringGetSerializedKeySize(&ks, 0));

        Reader r(w.bytes(), little);
        DDS_KeyedString back;
        // Sets both pointers to a defined state, which decoding needs because it may reuse the
        // strings it finds.
        DDS_KeyedStringInitialize(&back);
        ASSERT_EQ(0, DDS_KeyedStringDeserialize(&back, &r.cdr, NULL));
        EXPECT_EQ(nullptr, back.key);
        EXPECT_STREQ("ab", back.value);
        DDS_KeyedStringFinalize(&back);
    }
}

// Lengths and counts from the wire never drive allocation or copying past
// what is there, and a received text must end in its NUL.
TEST(QNBuiltinTypes, DecodersRefuseMalformedInput)
{
    struct Case {
        const char* name;
        const char* input;
    };
    // These inputs give a length that is itself cut off, one of nearly 2 GiB with two octets
    // behind it, one just above the 0x7FFFFFFF limit that the string type code reports, a text
    // whose third octet is not zero, and a length of 4 with three octets present.
    const Case strings[] = {
        {"truncated length", "0000"},
        {"length past the data", "7ffffff0 6162"},
        {"length above the bound", "80000000 00"},
        {"no terminating NUL", "00000003 616263"},
        {"data one short", "00000004 616200"},
    };
    for (const Case& c : strings) {
        Reader r(hex(c.input), false);
        DDS_String s = NULL;
        // Only the sign is checked for strings, so this test does not tie the different faults to
        // particular codes. The capture keeps any messages out of the test output.
        captured([&] { EXPECT_LT(DDS_StringDeserialize(&s, &r.cdr, NULL), 0) << c.name; });
        // A failed decode may leave the string null or may have allocated it. In the second case
        // it must still be terminated, and no row that could be partly read has a length above 4.
        if (s != NULL) {
            EXPECT_LT(strlen(s), 4u) << c.name;  // stays a terminated text
        }
        DDS_StringFinalize(&s);

        // A good key comes first: length 2, "a" with its NUL, and two octets of padding up to
        // position 8. The failure therefore happens in the value, after the key has been decoded,
        // and finalizing must cope with that half-filled record.
        Reader rk(hex(std::string("00000002 6100 0000 ") + c.input), false);
        DDS_KeyedString ks;
        DDS_KeyedStringInitialize(&ks);
        captured([&] { EXPECT_LT(DDS_KeyedStringDeserialize(&ks, &rk.cdr, NULL), 0) << c.name; });
        DDS_KeyedStringFinalize(&ks);
    }
    const Case octets[] = {
        {"truncated length", "000000"},
        {"length past the data", "7ffffff0 0102"},
        {"length above the bound", "ffffffff 01"},
        {"one octet short", "00000003 0102"},
    };
    for (const Case& c : octets) {
        Reader r(hex(c.input), false);
        DDS_Bytes b;
        captured([&] { EXPECT_EQ(-2, DDS_BytesDeserialize(&b, &r.cdr, NULL)) << c.name; });
        // The largest stated length that is plausible here is 3, in the row that is one octet
        // short. A bigger maximum would mean that a length from the wire had driven an allocation
        // before being checked against the data.
        EXPECT_LE(b.value._maximum, 3u) << c.name;

        // The prefix is an empty key: length 1, its NUL and three octets of padding, so the length
        // under test is read at position 8.
        Reader rk(hex(std::string("00000001 00 000000 ") + c.input), false);
        DDS_KeyedBytes kb;
        DDS_KeyedBytesInitialize(&kb);
        captured([&] { EXPECT_EQ(-2, DDS_KeyedBytesDeserialize(&kb, &rk.cdr, NULL)) << c.name; });
        DDS_KeyedBytesFinalize(&kb);
    }
}

// Samples spill over block boundaries on both sides.
TEST(QNBuiltinTypes, KeyedBytesRoundTripAcrossChainedBlocks)
{
    DDS_KeyedBytes src;
    DDS_KeyedBytesInitialize(&src);
    src.key = const_cast<char*>("a longer key");
    std::vector<DDS_Octet> oct(23);
    for (size_t i = 0; i < oct.size(); ++i) {
        oct[i] = static_cast<DDS_Octet>(i + 1);
    }
    ASSERT_TRUE(DDS_OctetSeq_from_array(&src.value, oct.data(), static_cast<DDS_ULong>(oct.size())));
    // The key takes 4 + 13 octets, three of padding bring it to 20, and the value adds 4 + 23, for
    // 47 in all.
    const QN_UINT32 size = DDS_KeyedBytesGetSerializedSampleSize(&src, 0);
    for (bool little : {false, true}) {
        // Seven is no multiple of four, so numbers are split between blocks. The value's length
        // word at positions 20 to 23, for one, begins in the third block and ends in the fourth.
        const QN_UINT32 kBlock = 7;
        // Rounds up: (47 + 6) / 7 gives 7 blocks with room for 49 octets.
        const QN_UINT32 count = (size + kBlock - 1) / kBlock;
        std::vector<std::vector<QN_INT8>> bufs(count, std::vector<QN_INT8>(kBlock));
        std::vector<MessageBlock> blocks(count);
        // The index is unsigned; testing before the decrement ends the loop after block 0 without
        // wrapping round. The vector already has its final size, so the addresses stored as next
        // pointers stay valid.
        for (QN_UINT32 i = count; i-- > 0;) {
            MessageBlockInit(&blocks[i], bufs[i].data(), kBlock, i + 1 < count ? &blocks[i + 1] : NULL, false);
        }
        CDRSerializer ser;
        CDRSerializerInitial(&ser, &blocks[0], little);
        ASSERT_EQ(0, DDS_KeyedBytesSerialize(&src, &ser));
        CDRDeserializer des;
        // Reading starts again at the first block and follows the same chain, with the write
        // positions that the serializer left in the blocks.
        CDRDeserializerInitial(&des, &blocks[0], little);
        DDS_KeyedBytes back;
        DDS_KeyedBytesInitialize(&back);
        ASSERT_EQ(0, DDS_KeyedBytesDeserialize(&back, &des, NULL));
        EXPECT_STREQ(src.key, back.key);
        EXPECT_EQ(0, DDS_OctetSeq_compare(&src.value, &back.value));
        DDS_KeyedBytesFinalize(&back);
    }
    // The key is a string literal and must not be released with the sample.
    src.key = NULL;
    DDS_KeyedBytesFinalize(&src);
}

// -------------------------------------------------------------------- bytes

TEST(QNBuiltinTypes, BytesGoldenBytesAndLoanedTargetFails)
{
    DDS_Bytes empty;
    Writer w(16, false);
    ASSERT_EQ(0, DDS_BytesSerialize(&empty, &w.cdr));
    EXPECT_EQ(hex("00000000"), w.bytes());

    // A sequence on loaned storage refuses to be decoded into with -3, even though the incoming
    // value is empty and the loan has room for four octets.
    DDS_Bytes loaned;
    DDS_Octet storage[4] = {0};
    ASSERT_TRUE(DDS_OctetSeq_loan_contiguous(&loaned.value, storage, 0, 4));
    Reader r(w.bytes(), false);
    captured([&] { EXPECT_EQ(-3, DDS_BytesDeserialize(&loaned, &r.cdr, NULL)); });
    // Ends the loan before the sample goes out of scope, so the local array is not taken for
    // storage the sequence owns.
    DDS_OctetSeq_unloan(&loaned.value);

    for (bool little : {false, true}) {
        DDS_Bytes b;
        DDS_Octet data[] = {0xde, 0xad, 0xbe};
        ASSERT_TRUE(DDS_OctetSeq_from_array(&b.value, data, 3));
        // Starting at position 2 puts two octets of padding before the length word, so the sample
        // takes 2 + 4 + 3 = 9 octets.
        Writer wb(32, little, 2);
        ASSERT_EQ(0, DDS_BytesSerialize(&b, &wb.cdr));
        Bytes expect = hex("0000 00000003 deadbe");
        if (little) {
            // The offset counts from the start of the expected bytes, where the length word
            // follows the two padding octets.
            expect = swap4Words(expect, {2});
        }
        EXPECT_EQ(expect, wb.bytes());
        EXPECT_EQ(wb.written(), DDS_BytesGetSerializedSampleSize(&b, 2));
    }
}

TEST(QNBuiltinTypes, BytesDecodedOnSiteEqualWholeDecode)
{
    DDS_Bytes src;
    std::vector<DDS_Octet> data(1000);
    for (size_t i = 0; i < data.size(); ++i) {
        // Successive octets differ by 7 modulo 256, so no value recurs within 256 positions and a
        // fragment stored at the wrong place shows up in the comparison.
        data[i] = static_cast<DDS_Octet>(i * 7 + 3);
    }
    ASSERT_TRUE(DDS_OctetSeq_from_array(&src.value, data.data(), static_cast<DDS_ULong>(data.size())));
    for (bool little : {false, true}) {
        Writer w(2048, little);
        ASSERT_EQ(0, DDS_BytesSerialize(&src, &w.cdr));
        const Bytes wire = w.bytes();
        const QN_UINT32 total = static_cast<QN_UINT32>(wire.size());

        Reader whole(wire, little);
        DDS_Bytes expect;
        ASSERT_EQ(0, DDS_BytesDeserialize(&expect, &whole.cdr, NULL));

        // The encoded sample has 4 + 1000 octets. Pieces of 96 make eleven fragments, the last of
        // which starts at 960 and has 44 octets.
        const QN_UINT32 fragSize = 96;
        std::vector<QN_UINT32> order;
        for (QN_UINT32 off = 0; off < total; off += fragSize) {
            order.push_back(off);
        }
        // The length word travels in the fragment at offset 0, which now arrives last. Until then
        // the decoder has just the offset and the total size to place the octets by.
        std::reverse(order.begin(), order.end());  // first fragment last
        DDS_Bytes* onSite = DDS_BytesCreateSample(NULL, 1);
        ASSERT_NE(nullptr, onSite);
        for (QN_UINT32 off : order) {
            QN_UINT32 len = std::min(fragSize, total - off);
            // Cuts out one piece as a separate buffer. Only the piece at offset 0 begins with the
            // length word; the others are plain value octets.
            Bytes frag(wire.begin() + off, wire.begin() + off + len);
            Reader fr(frag, little);
            // Offsets count from the start of the encoded sample, header included. With a
            // four-octet header, the fragment at offset 96 belongs at index 92 of the value.
            ASSERT_EQ(0, DDS_BytesOnSiteDeserialize(&fr.cdr, onSite, off, total,
                                                    reinterpret_cast<QN_INT8*>(frag.data()), len,
                                                    DDS_BytesFixedHeaderLength(NULL)))
                << off;
        }
        EXPECT_EQ(0, DDS_OctetSeq_compare(&expect.value, &onSite->value));
        DDS_BytesDestroySample(NULL, onSite);
    }
}

TEST(QNBuiltinTypes, OnSiteFragmentsOutsideTheSampleAreRefused)
{
    // A complete sample: length 8 and eight octets, twelve in total. The rows below bend one
    // aspect of it at a time.
    Bytes first = hex("00000008 0102030405060708");
    struct Case {
        const char* name;
        QN_UINT32 offset, totalSize, payloadLen, fixedHeaderLen;
        const char* firstWord;  // length word read from the deserializer
    };
    // With a total of 12 and a header of 4 there is room for eight value octets. The rows ask for
    // 8 + 8 = 16 octets, start or stop inside the header, give a total of 3, state a length of 9
    // where 8 fit, or begin at 20.
    const Case cases[] = {
        {"runs past the end", 8, 12, 8, 4, "00000008"},
        {"offset inside the header", 2, 12, 2, 4, "00000008"},
        {"first shorter than the header", 0, 12, 2, 4, "00000008"},
        {"size below the header", 0, 3, 3, 4, "00000008"},
        {"stated length above the buffer", 0, 12, 12, 4, "00000009"},
        {"offset past the end", 20, 12, 1, 4, "00000008"},
    };
    for (const Case& c : cases) {
        // Each row patches the length word in its own copy, so the change for one row does not
        // reach the next.
        Bytes payload = first;
        Bytes word = hex(c.firstWord);
        std::copy(word.begin(), word.end(), payload.begin());
        Reader r(payload, false);
        DDS_Bytes b;
        std::string out = captured([&] {
            EXPECT_LT(DDS_BytesOnSiteDeserialize(&r.cdr, &b, c.offset, c.totalSize,
                                                 reinterpret_cast<QN_INT8*>(payload.data()), c.payloadLen,
                                                 c.fixedHeaderLen),
                      0)
                << c.name;
        });
        // A refused fragment must leave a usable sequence: a length above the maximum would let
        // later code read past the buffer.
        EXPECT_LE(b.value._length, b.value._maximum) << c.name;
    }
    // The other types take no fragments.
    EXPECT_EQ(0, DDS_StringOnSiteDeserialize(NULL, NULL, 0, 0, NULL, 0, 0));
}

// --------------------------------------------------------------- zero copy

TEST(QNBuiltinTypes, ZeroCopyWritesTheLengthAndStepsOverUserBytes)
{
    // One buffer serves as both sample and output. The first four octets are kept free for the
    // length word and the user bytes already sit behind them.
    std::vector<QN_INT8> buffer(64, 0);
    const char user[] = "payload";
    memcpy(buffer.data() + 4, user, 7);
    DDS_ZeroCopyBytes z;
    DDS_ZeroCopyBytesInitialize(&z);
    z.value = buffer.data();
    z.totalLength = 64;
    z.userBuffer = buffer.data() + 4;
    z.userLength = 7;

    MessageBlock block;
    // The block writes into the very buffer that holds the user bytes, which is what lets the
    // serializer fill in the length and just move its position forward.
    MessageBlockInit(&block, buffer.data(), 64, NULL, false);
    CDRSerializer cdr;
    CDRSerializerInitial(&cdr, &block, false);
    ASSERT_EQ(0, DDS_ZeroCopyBytesSerialize(&z, &cdr));
    // Four octets of length and seven of user data; the position must move past the user bytes
    // although they were not copied.
    EXPECT_EQ(11u, block.m_wrPtr);
    EXPECT_EQ(11u, DDS_ZeroCopyBytesGetSerializedSampleSize(&z, 0));
    EXPECT_EQ(hex("00000007 7061796c6f6164"),
              Bytes(reinterpret_cast<QN_UINT8*>(buffer.data()), reinterpret_cast<QN_UINT8*>(buffer.data()) + 11));

    Reader r(Bytes(reinterpret_cast<QN_UINT8*>(buffer.data()), reinterpret_cast<QN_UINT8*>(buffer.data()) + 11),
             false);
    DDS_ZeroCopyBytes got;
    ASSERT_EQ(0, DDS_ZeroCopyBytesDeserialize(&got, &r.cdr, NULL));
    EXPECT_EQ(r.buf.data() + 4, got.value);  // a view into the received bytes
    EXPECT_EQ(got.value, got.userBuffer);
    EXPECT_EQ(7, got.userLength);
    EXPECT_EQ(0, got.reservedLength);

    // Copying duplicates the pointers, not the bytes, so copy and got both depend on the storage
    // inside r.
    DDS_ZeroCopyBytes copy;
    ASSERT_TRUE(DDS_ZeroCopyBytesCopyEx(&copy, &got, NULL));
    EXPECT_EQ(got.value, copy.value);
    // The value points into the reader's vector. Finalizing may clear the pointer but must not
    // free what it points at.
    EXPECT_TRUE(DDS_ZeroCopyBytesFinalize(&copy));
    EXPECT_EQ(nullptr, copy.value);
}

TEST(QNBuiltinTypes, ZeroCopyDeserializeOfEmptyAndShortInput)
{
    Reader empty(hex("00000000"), false);
    DDS_ZeroCopyBytes z;
    // Fills the record with a pattern so that fields the decoder leaves alone would fail the
    // checks below.
    memset(&z, 0x11, sizeof(z));
    ASSERT_EQ(0, DDS_ZeroCopyBytesDeserialize(&z, &empty.cdr, NULL));
    EXPECT_EQ(nullptr, z.value);
    EXPECT_EQ(nullptr, z.userBuffer);
    EXPECT_EQ(0, z.userLength);

    // States sixteen octets with two present. As the result is a view into the data, there must be
    // that many contiguous octets to lend, and the call fails.
    Reader shortInput(hex("00000010 0102"), false);
    std::string out = captured([&] { EXPECT_EQ(-1, DDS_ZeroCopyBytesDeserialize(&z, &shortInput.cdr, NULL)); });
    EXPECT_NE(std::string::npos, out.find("get loan contiguousByte failed.\n"));

    // A sample without a buffer carries no user bytes.
    DDS_ZeroCopyBytes none;
    DDS_ZeroCopyBytesInitialize(&none);
    none.userLength = 5;
    Writer w(16, false);
    ASSERT_EQ(0, DDS_ZeroCopyBytesSerialize(&none, &w.cdr));
    // Checks that size and output agree when a length is set without a buffer; the number itself
    // is not fixed here.
    EXPECT_EQ(w.written(), DDS_ZeroCopyBytesGetSerializedSampleSize(&none, 0));
}

// ------------------------------------------------------------ sizes, flags

TEST(QNBuiltinTypes, EverySizeEqualsTheBytesWritten)
{
    DDS_KeyedString ks = {const_cast<char*>("key"), const_cast<char*>("value!")};
    DDS_Bytes b;
    DDS_Octet oct[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&b.value, oct, 5));
    DDS_KeyedBytes kb;
    DDS_KeyedBytesInitialize(&kb);
    kb.key = const_cast<char*>("kk");
    ASSERT_TRUE(DDS_OctetSeq_from_array(&kb.value, oct, 3));
    DDS_String str = const_cast<char*>("text");
    DDS_Short sh = 3;
    DDS_LongLong ll = 4;
    DDS_Octet o = 9;
    DDS_String nullText = NULL;
    DDS_KeyedString halfNull = {NULL, const_cast<char*>("x")};
    DDS_Bytes none;
    DDS_Double dbl = 2.5;
    DDS_Boolean flag = 1;
    DDS_ZeroCopyBytes zc;
    DDS_ZeroCopyBytesInitialize(&zc);
    char user[3] = {1, 2, 3};
    // Here the user bytes lie outside the Writer's buffer, so what counts is how far the position
    // moves, not what the output holds.
    zc.value = user;
    zc.userBuffer = user;
    zc.userLength = 3;

    struct Case {
        const char* name;
        std::function<DDS_Long(CDRSerializer*)> put;
        std::function<DDS_ULong(QN_UINT32)> size;
    };
    const Case cases[] = {
        {"String", [&](CDRSerializer* c) { return DDS_StringSerialize(&str, c); },
         [&](QN_UINT32 a) { return DDS_StringGetSerializedSampleSize(&str, a); }},
        {"KeyedString", [&](CDRSerializer* c) { return DDS_KeyedStringSerialize(&ks, c); },
         [&](QN_UINT32 a) { return DDS_KeyedStringGetSerializedSampleSize(&ks, a); }},
        {"KeyedStringKey", [&](CDRSerializer* c) { return DDS_KeyedStringSerializeKey(&ks, c); },
         [&](QN_UINT32 a) { return DDS_KeyedStringGetSerializedKeySize(&ks, a); }},
        {"Bytes", [&](CDRSerializer* c) { return DDS_BytesSerialize(&b, c); },
         [&](QN_UINT32 a) { return DDS_BytesGetSerializedSampleSize(&b, a); }},
        {"KeyedBytes", [&](CDRSerializer* c) { return DDS_KeyedBytesSerialize(&kb, c); },
         [&](QN_UINT32 a) { return DDS_KeyedBytesGetSerializedSampleSize(&kb, a); }},
        {"KeyedBytesKey", [&](CDRSerializer* c) { return DDS_KeyedBytesSerializeKey(&kb, c); },
         [&](QN_UINT32 a) { return DDS_KeyedBytesGetSerializedKeySize(&kb, a); }},
        {"Short", [&](CDRSerializer* c) { return DDS_ShortSerialize(&sh, c); },
         [&](QN_UINT32 a) { return DDS_ShortGetSerializedSampleSize(&sh, a); }},
        {"LongLong", [&](CDRSerializer* c) { return DDS_LongLongSerialize(&ll, c); },
         [&](QN_UINT32 a) { return DDS_LongLongGetSerializedSampleSize(&ll, a); }},
        {"Octet", [&](CDRSerializer* c) { return DDS_OctetSerialize(&o, c); },
         [&](QN_UINT32 a) { return DDS_OctetGetSerializedSampleSize(&o, a); }},
        {"NullString", [&](CDRSerializer* c) { return DDS_StringSerialize(&nullText, c); },
         [&](QN_UINT32 a) { return DDS_StringGetSerializedKeySize(&nullText, a); }},
        {"KeyedStringNullKey", [&](CDRSerializer* c) { return DDS_KeyedStringSerialize(&halfNull, c); },
         [&](QN_UINT32 a) { return DDS_KeyedStringGetSerializedSampleSize(&halfNull, a); }},
        {"EmptyBytesKey", [&](CDRSerializer* c) { return DDS_BytesSerializeKey(&none, c); },
         [&](QN_UINT32 a) { return DDS_BytesGetSerializedKeySize(&none, a); }},
        {"Double", [&](CDRSerializer* c) { return DDS_DoubleSerialize(&dbl, c); },
         [&](QN_UINT32 a) { return DDS_DoubleGetSerializedSampleSize(&dbl, a); }},
        {"Boolean", [&](CDRSerializer* c) { return DDS_BooleanSerializeKey(&flag, c); },
         [&](QN_UINT32 a) { return DDS_BooleanGetSerializedKeySize(&flag, a); }},
        {"ZeroCopyBytes", [&](CDRSerializer* c) { return DDS_ZeroCopyBytesSerialize(&zc, c); },
         [&](QN_UINT32 a) { return DDS_ZeroCopyBytesGetSerializedSampleSize(&zc, a); }},
    };
    for (const Case& c : cases) {
        // Positions 0 to 7 cover every remainder for values aligned to at most eight octets. A
        // Double at 3, for instance, needs five octets of padding and gives 13.
        for (QN_UINT32 a = 0; a < 8; ++a) {
            Writer w(64, false, a);
            ASSERT_EQ(0, c.put(&w.cdr)) << c.name;
            EXPECT_EQ(w.written(), c.size(a)) << c.name << " at " << a;
        }
    }
    // The key is a literal, so it is detached before the sample's own sequence is released.
    kb.key = NULL;
    DDS_KeyedBytesFinalize(&kb);
}

TEST(QNBuiltinTypes, KeyFlagsMaxSizesAndOnSiteSlots)
{
    struct Case {
        const char* name;
        DDS_Boolean (*hasKey)(const void*);
        DDS_ULong (*maxSize)(const void*);
        DDS_ULong (*maxKey)(const void*);
        DDS_Boolean (*noSer)(const void*);
        DDS_ULong (*fixed)(const void*);
        bool key;
        bool onSite;
    };
// Builds the row from the type's name: ROW(Long, true, false) yields the text "Long" and the five
// functions DDS_LongHasKey to DDS_LongFixedHeaderLength. A type that lacks one of them fails to
// compile.
#define ROW(T, K, O)                                                                                             \
    {#T, DDS_##T##HasKey, DDS_##T##GetSerializedSampleMaxSize, DDS_##T##GetSerializedKeyMaxSize,                \
     DDS_##T##NoSerializingSupported, DDS_##T##FixedHeaderLength, K, O}
    const Case cases[] = {ROW(Boolean, true, false),   ROW(Octet, true, false),     ROW(Char, true, false),
                          ROW(Short, true, false),     ROW(UShort, true, false),    ROW(Long, true, false),
                          ROW(ULong, true, false),     ROW(LongLong, true, false),  ROW(ULongLong, true, false),
                          ROW(Float, true, false),     ROW(Double, true, false),    ROW(String, false, false),
                          ROW(KeyedString, true, false), ROW(Bytes, false, true),   ROW(KeyedBytes, true, false),
                          ROW(ZeroCopyBytes, false, false)};
#undef ROW
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, c.hasKey(NULL) != 0) << c.name;
        // The upper limits are the same for each type, even the Boolean, whose encoding takes one
        // octet, so they are no use for sizing a buffer.
        EXPECT_EQ(0xFFFFFFFFu, c.maxSize(NULL)) << c.name;
        EXPECT_EQ(0xFFFFFFFFu, c.maxKey(NULL)) << c.name;
        EXPECT_EQ(c.onSite, c.noSer(NULL) != 0) << c.name;
        // Only Bytes can be assembled from fragments. Its fixed header is the four-octet length
        // word in front of the value; the other types report 0.
        EXPECT_EQ(c.onSite ? 4u : 0u, c.fixed(NULL)) << c.name;
    }
}

// --------------------------------------------------------------- type codes

TEST(QNBuiltinTypes, TypeCodesAreCachedAndDescribeTheTypes)
{
    struct Prim {
        TypeCodeHeader* (*get)(void);
        TCTypeKind kind;
    };
    // The kinds do not follow the type names throughout: Octet maps to UCHAR, Long to INT and
    // ULong to UINT.
    const Prim prims[] = {{DDS_BooleanGetTypeCode, DDS_TK_BOOLEAN}, {DDS_OctetGetTypeCode, DDS_TK_UCHAR},
                          {DDS_CharGetTypeCode, DDS_TK_CHAR},       {DDS_ShortGetTypeCode, DDS_TK_SHORT},
                          {DDS_UShortGetTypeCode, DDS_TK_USHORT},   {DDS_LongGetTypeCode, DDS_TK_INT},
                          {DDS_ULongGetTypeCode, DDS_TK_UINT},      {DDS_LongLongGetTypeCode, DDS_TK_LONGLONG},
                          {DDS_ULongLongGetTypeCode, DDS_TK_ULONGLONG}, {DDS_FloatGetTypeCode, DDS_TK_FLOAT},
                          {DDS_DoubleGetTypeCode, DDS_TK_DOUBLE},   {DDS_StringGetTypeCode, DDS_TK_STRING}};
    for (const Prim& p : prims) {
        TypeCodeHeader* tc = p.get();
        ASSERT_NE(nullptr, tc);
        EXPECT_EQ(p.kind, tc->m_tcType);
        // A second call must return the same object, which lets code compare type codes by
        // address.
        EXPECT_EQ(tc, p.get());
    }
    EXPECT_EQ(0x7FFFFFFF, TypeCodeGetMaxLength(DDS_StringGetTypeCode()));
    EXPECT_EQ(DDS_LongGetTypeCode(), DDS_LongGetInnerTypeCode(NULL));

    struct Member {
        const char* name;
        TCTypeKind kind;
        bool key;
    };
    struct Struct {
        TypeCodeHeader* (*get)(void);
        const char* name;
        std::vector<Member> members;
    };
    // Members are listed in wire order, and the key flags agree with the HasKey functions: the two
    // keyed types mark their first member and DDS_Bytes marks none.
    const Struct structs[] = {
        {DDS_KeyedStringGetTypeCode, "DDS_KeyedString", {{"key", DDS_TK_STRING, true}, {"value", DDS_TK_STRING, false}}},
        {DDS_BytesGetTypeCode, "DDS_Bytes", {{"value", DDS_TK_SEQUENCE, false}}},
        {DDS_KeyedBytesGetTypeCode, "DDS_KeyedBytes", {{"key", DDS_TK_STRING, true}, {"value", DDS_TK_SEQUENCE, false}}},
    };
    for (const Struct& s : structs) {
        TypeCodeHeader* tc = s.get();
        ASSERT_NE(nullptr, tc) << s.name;
        EXPECT_EQ(tc, s.get());
        EXPECT_STREQ(s.name, TypeCodeGetName(tc));
        // Stops the test on a mismatch, because the loop uses the expected count to index the
        // members of the type code.
        ASSERT_EQ(static_cast<QN_INT32>(s.members.size()), TypeCodeGetMemberCount(tc));
        for (QN_UINT32 i = 0; i < s.members.size(); ++i) {
            EXPECT_STREQ(s.members[i].name, TypeCodeGetMemberName(tc, i));
            TypeCodeHeader* m = TypeCodeGetMemberType(tc, i);
            ASSERT_NE(nullptr, m);
            EXPECT_EQ(s.members[i].kind, m->m_tcType);
            TypeCodeExceptionCode ec = TC_EC_OK;
            EXPECT_EQ(s.members[i].key, TypeCodeIsMemberKey(tc, i, &ec) != 0);
            if (m->m_tcType == DDS_TK_SEQUENCE) {
                EXPECT_EQ(DDS_TK_UCHAR, TypeCodeGetElementType(m)->m_tcType);
                EXPECT_EQ(0x7FFFFFFF, TypeCodeGetMaxLength(m));
            }
        }
    }
}

// The first calls race to fill the cache: every thread sees one code.
TEST(QNBuiltinTypes, ConcurrentFirstTypeCodeCallsAgree)
{
    const int kThreads = 8;
    // Sized before the threads start, so each one writes to its own element and no lock is needed;
    // the results are read after the joins.
    std::vector<TypeCodeHeader*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads are running. No
        // other test in this file asks for this type code, so its cache can still be empty here.
        threads.emplace_back([&seen, i] { seen[i] = DDS_ZeroCopyBytesGetTypeCode(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ASSERT_NE(nullptr, seen[0]);
    for (TypeCodeHeader* tc : seen) {
        EXPECT_EQ(seen[0], tc);
    }
    EXPECT_STREQ("DDS_ZeroCopyBytes", TypeCodeGetName(seen[0]));
    // The record itself has more fields than this: userBuffer and userLength are local bookkeeping
    // that the type code does not describe.
    EXPECT_EQ(3, TypeCodeGetMemberCount(seen[0]));
    EXPECT_STREQ("reservedLength", TypeCodeGetMemberName(seen[0], 1));
}

// -------------------------------------------------------------------- print

TEST(QNBuiltinTypes, PrintDataTexts)
{
    DDS_Long l = -5;
    DDS_Octet o = 0xA;
    DDS_Double d = 1.5;
    DDS_String none = NULL;
    DDS_String s = const_cast<char*>("hey");
    DDS_KeyedString ks = {NULL, const_cast<char*>("v")};
    DDS_Bytes b;
    DDS_Octet two[] = {1, 0xff};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&b.value, two, 2));
    char raw[4] = {'a', 'b', 'c', 'd'};  // no NUL inside the buffer
    // The fields are, in order, totalLength, reservedLength, value, userBuffer and userLength.
    // Since raw has no terminator, printing must stop at a length instead of looking for a NUL.
    DDS_ZeroCopyBytes z = {4, 0, raw, raw, 4};
    struct Case {
        std::function<void()> print;
        // The number in parentheses counts characters without the NUL, so "hey" shows 3 although
        // its wire length is 4. A null string shows 0.
        const char* text;
    };
    const Case cases[] = {
        {[&] { DDS_LongPrintData(&l); }, "*sample: -5\n"},
        {[&] { DDS_OctetPrintData(&o); }, "*sample: 0x0a\n"},
        {[&] { DDS_DoublePrintData(&d); }, "*sample: 1.500000\n"},
        {[&] { DDS_LongPrintData(NULL); }, "NULL\n"},
        {[&] { DDS_StringPrintData(&none); }, "sample(0): NULL\n\n"},
        {[&] { DDS_StringPrintData(&s); }, "sample(3): hey\n\n"},
        {[&] { DDS_KeyedStringPrintData(&ks); }, "sample->key(0): NULL\n\nsample->value(1): v\n\n"},
        {[&] { DDS_BytesPrintData(&b); },
         "sample->value: 2\n*DDS_OctetSeqGetReference(&sample->value, i): 0x01\n"
         "*DDS_OctetSeqGetReference(&sample->value, i): 0xff\n\n"},
        {[&] { DDS_ZeroCopyBytesPrintData(&z); },
         "sample->totalLength: 4\n\nsample->reservedLength: 0\n\nsample->value(4): abcd\n\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, captured(c.print));
    }
}

// ---------------------------------------------------------------- lifecycle

TEST(QNBuiltinTypes, CreateCopyDestroyOnThePool)
{
    DDS_KeyedString* a = DDS_KeyedStringCreateSample(NULL, 1);
    DDS_KeyedString* b = DDS_KeyedStringCreateSample(NULL, 1);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // A new sample starts with null strings, which lets the copy below treat it as an empty
    // target.
    EXPECT_EQ(nullptr, a->key);
    DDS_KeyedString src = {const_cast<char*>("k"), const_cast<char*>("v")};
    // The source holds literals, so the copy must allocate its own texts; destroying a later
    // releases those and not the literals.
    ASSERT_TRUE(DDS_KeyedStringCopyEx(a, &src, NULL));
    ASSERT_TRUE(DDS_KeyedStringCopySample(b, a));
    EXPECT_STREQ("k", b->key);
    // Both samples are destroyed separately below, so sharing one key would free it twice.
    EXPECT_NE(a->key, b->key);
    DDS_KeyedStringDestroySample(NULL, a);
    DDS_KeyedStringDestroySample(NULL, b);
    // Destroying a null sample is accepted and does nothing the caller has to guard against.
    DDS_KeyedStringDestroySample(NULL, NULL);

    DDS_Double* d = DDS_DoubleCreateSample(NULL, 1);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0.0, *d);
    DDS_DoubleDestroySample(NULL, d);

    DDS_Bytes* bytes = DDS_BytesCreateSample(NULL, 1);
    ASSERT_NE(nullptr, bytes);
    EXPECT_TRUE(DDS_OctetSeq_is_initialized(&bytes->value));
    DDS_BytesDestroySample(NULL, bytes);
}

// --------------------------------------------------------------- sequences

TEST(QNBuiltinTypes, StringSequenceComparesTextsRecordsCompareBytes)
{
    DDS_StringSeq a;
    DDS_StringSeq b;
    DDS_String texts[] = {const_cast<char*>("x"), const_cast<char*>("yz")};
    ASSERT_TRUE(a.from_array(texts, 2));
    ASSERT_TRUE(b.from_array(texts, 2));
    EXPECT_NE(a[0], b[0]);  // separate storage
    EXPECT_EQ(0, a.compare(b));
    DDS_String other = const_cast<char*>("yy");
    ASSERT_TRUE(b.set_at(1, other));
    // The first texts are equal, so the second decides: "yz" sorts after "yy".
    EXPECT_GT(a.compare(b), 0);

    DDS_KeyedStringSeq ka;
    DDS_KeyedStringSeq kb;
    DDS_KeyedString e = {const_cast<char*>("k"), const_cast<char*>("v")};
    // The sequence starts empty, so appending has to make room first. The strings are copied too,
    // which is why the two records end up with different pointers.
    ASSERT_TRUE(ka.append_autosize(e));
    ASSERT_TRUE(kb.append_autosize(e));
    EXPECT_NE(0, ka.compare(kb));  // the records hold different pointers
    EXPECT_STREQ("v", ka[0].value);
}

TEST(QNBuiltinTypes, BytesSequencesCopyDeepZeroCopyShares)
{
    DDS_BytesSeq seq;
    DDS_Bytes e;
    DDS_Octet oct[] = {4, 5};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&e.value, oct, 2));
    ASSERT_TRUE(seq.append_autosize(e));
    // The copy constructor must duplicate the octets; with a shared buffer both sequences would
    // release the same storage.
    DDS_BytesSeq copy(seq);
    ASSERT_EQ(1u, copy.length());
    EXPECT_NE(seq[0].value._contiguousBuffer, copy[0].value._contiguousBuffer);
    EXPECT_EQ(0, DDS_OctetSeq_compare(&seq[0].value, &copy[0].value));

    char raw[8];
    DDS_ZeroCopyBytes z = {8, 0, raw, raw, 8};
    DDS_ZeroCopyBytesSeq zs;
    ASSERT_TRUE(zs.append_autosize(z));
    // For zero-copy records the copy takes over the pointer to raw and nothing else, so raw has to
    // outlive both sequences.
    DDS_ZeroCopyBytesSeq zc(zs);
    EXPECT_EQ(raw, zc[0].value);
    // Clearing must leave raw alone, since it is a local array that neither sequence owns.
    EXPECT_TRUE(zc.clear());
}

}  // namespace
