/*
 * Tests the CDR stream codec by comparing exact bytes in both byte orders and reading them back.
 * Values pass through Op into a serializer that writes over a Chain of message blocks; the
 * expected bytes are then loaded into a second Chain and read by a deserializer. The chain can be
 * cut anywhere, so the tests cover values, padding and headers that cross block borders. Later
 * tests cover strings, parameter headers with a length filled in afterwards, loans, saved
 * positions and key hashes. The last test feeds random bytes through the reader.
 */
#include "CDRSerializer.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNMD5.h"
#include "WireTestSupport.h"

namespace {

using wiretest::Bytes;
using wiretest::hex;
using wiretest::captureBoth;

// Lets a test choose the host's own order or the opposite one, whatever machine it runs on.
bool hostLittle()
{
    return QNHostIsLittleEndian();
}

// Caller-owned blocks chained in order; optional pre-written data.
struct Chain {
    // The blocks point into these buffers and at each other. Moving a Chain keeps those pointers
    // valid because the vectors hand over their storage; a copied Chain would still point into the
    // original.
    std::vector<std::vector<QN_INT8>> bufs;
    std::vector<MessageBlock> blocks;

    explicit Chain(const std::vector<QN_UINT32>& sizes) : bufs(sizes.size()), blocks(sizes.size())
    {
        for (size_t i = sizes.size(); i-- > 0;) {
            // The 0x55 filler makes padding visible: bytes that the codec skipped without writing
            // zeros would show up as 55. The extra byte gives even a block of size 0 a real
            // buffer.
            bufs[i].assign(sizes[i] + 1, 0x55);
            MessageBlockInit(&blocks[i], bufs[i].data(), sizes[i], i + 1 < sizes.size() ? &blocks[i + 1] : nullptr,
                             false);
        }
    }
    // Blocks holding data, cut at the given sizes.
    static Chain withData(const Bytes& data, const std::vector<QN_UINT32>& sizes)
    {
        Chain c(sizes);
        size_t off = 0;
        for (auto& b : c.blocks) {
            // Fills each block up to its capacity before moving to the next, so six bytes over
            // sizes {2, 4} split as 2 and 4. Setting the write pointer is what marks the bytes as
            // present for a reader.
            size_t n = std::min<size_t>(b.m_maxSize, data.size() - off);
            if (n > 0) memcpy(b.m_base, data.data() + off, n);
            b.m_wrPtr = static_cast<QN_UINT32>(n);
            off += n;
        }
        return c;
    }
    MessageBlock* head() { return &blocks[0]; }
    Bytes written() const
    {
        Bytes out;
        // Collects each block only up to its write pointer, so unused space never appears in a
        // comparison.
        for (auto& b : blocks) out.insert(out.end(), b.m_base, b.m_base + b.m_wrPtr);
        return out;
    }
};

// Two-block splits at every position, plus the single block.
std::vector<std::vector<QN_UINT32>> splitsOf(QN_UINT32 total)
{
    // For a total of 16 this gives 17 layouts: the single block, 15 two-block cuts and {1, 0, 14,
    // 1}.
    std::vector<std::vector<QN_UINT32>> out{{total}};
    for (QN_UINT32 p = 1; p < total; ++p) out.push_back({p, total - p});
    if (total >= 3) out.push_back({1, 0, total - 2, 1});  // an empty block in between
    return out;
}

// One value or an array of values of one element size, in host order.
struct Op {
    QN_UINT32 size;
    std::vector<QN_UINT64> values;
    bool array;
};

// Each value is narrowed to its own width before the copy. Copying the first bytes of the 64-bit
// value instead would pick the high, zero bytes on a big-endian host.
Bytes hostBytes(const Op& op)
{
    Bytes out(op.size * op.values.size());
    for (size_t i = 0; i < op.values.size(); ++i) {
        QN_UINT64 v = op.values[i];
        QN_UINT8 b1 = static_cast<QN_UINT8>(v);
        QN_UINT16 b2 = static_cast<QN_UINT16>(v);
        QN_UINT32 b4 = static_cast<QN_UINT32>(v);
        const void* src = op.size == 1 ? static_cast<const void*>(&b1)
                          : op.size == 2 ? static_cast<const void*>(&b2)
                          : op.size == 4 ? static_cast<const void*>(&b4)
                                         : static_cast<const void*>(&v);
        memcpy(out.data() + i * op.size, src, op.size);
    }
    return out;
}

// Sends an Op through the array or the single-value call. The codec receives host-order bytes and
// does any swapping itself.
bool put(CDRSerializer* s, const Op& op)
{
    Bytes b = hostBytes(op);
    if (op.array) return CDRSerializerPutUntypeArray(s, b.data(), static_cast<QN_UINT32>(op.values.size()), op.size);
    return CDRSerializerPutUntype(s, b.data(), op.size);
}

bool getAndCheck(CDRDeserializer* d, const Op& op)
{
    Bytes want = hostBytes(op);
    // The 0xEE fill keeps a read that reports success without storing anything from passing on
    // zeros.
    Bytes got(want.size(), 0xEE);
    bool ok = op.array ? CDRDeserializerGetUntypeArray(d, got.data(), static_cast<QN_UINT32>(op.values.size()), op.size)
                       : CDRDeserializerGetUntype(d, got.data(), op.size);
    return ok && got == want;
}

}  // namespace

// A value is aligned to its own size, counted from the start of the stream and not from a block.
// In the first case one byte is followed by three zeros, so the 4-byte value starts at offset 4.
// In the last case the 8-byte value needs six zeros after BEEF. Where the blocks are cut must not
// change the result.
TEST(CDRSerializer, AlignedBytesInBothOrdersOverAnyBlockSplit)
{
    struct Case {
        std::vector<Op> ops;
        const char* be;
        const char* le;
    };
    const Case cases[] = {
        {{{1, {0x01}, false}, {4, {0x11223344}, false}}, "01 000000 11223344", "01 000000 44332211"},
        {{{4, {0xA1B2C3D4}, false}, {8, {0x0102030405060708ull}, false}},
         "A1B2C3D4 00000000 0102030405060708", "D4C3B2A1 00000000 0807060504030201"},
        {{{1, {0xFF}, false}, {2, {0x0102}, false}, {1, {0x03}, false}, {8, {0x1122334455667788ull}, false}},
         "FF 00 0102 03 000000 1122334455667788", "FF 00 0201 03 000000 8877665544332211"},
        {{{1, {0x07}, false}, {2, {1, 2, 3}, true}}, "07 00 0001 0002 0003", "07 00 0100 0200 0300"},
        {{{1, {0x07}, false}, {1, {0xA, 0xB, 0xC}, true}, {4, {0x10, 0x20}, true}},
         "07 0A0B0C 00000010 00000020", "07 0A0B0C 10000000 20000000"},
        {{{2, {0xBEEF}, false}, {8, {0xCAFE}, true}}, "BEEF 000000000000 000000000000CAFE",
         "EFBE 000000000000 FECA000000000000"},
    };
    for (const auto& c : cases) {
        for (bool little : {false, true}) {
            const Bytes want = hex(little ? c.le : c.be);
            const QN_UINT32 total = static_cast<QN_UINT32>(want.size());
            for (const auto& sizes : splitsOf(total)) {
                Chain out(sizes);
                CDRSerializer s;
                CDRSerializerInitial(&s, out.head(), little);
                for (const auto& op : c.ops) ASSERT_TRUE(put(&s, op)) << c.be;
                EXPECT_EQ(out.written(), want) << c.be << " split " << sizes[0];
                // The blocks add up to exactly the expected size, so nothing may be left over, and
                // the index has counted padding as well as values.
                EXPECT_EQ(CDRSerializerGetBufferSpace(&s), 0u);
                EXPECT_EQ(s.m_index, total);

                Chain in = Chain::withData(want, sizes);
                CDRDeserializer d;
                CDRDeserializerInitial(&d, in.head(), little);
                for (const auto& op : c.ops) EXPECT_TRUE(getAndCheck(&d, op)) << c.be << " split " << sizes[0];
                EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 0u);
                // Once the last value has been read there is no current block any more.
                EXPECT_EQ(d.m_curProcessMsgBlock, nullptr);
            }
        }
    }
}

// After one byte, a 4-byte value needs three bytes of padding and four of data, 7 in all, but only
// 6 remain. The padding must not be written either, so the write pointer stays at 1.
TEST(CDRSerializer, ValueThatDoesNotFitWritesNothing)
{
    for (bool little : {false, true}) {
        Chain c({7});
        CDRSerializer s;
        CDRSerializerInitial(&s, c.head(), little);
        QN_UINT8 one = 1;
        QN_UINT32 v = 5;
        ASSERT_TRUE(CDRSerializerPutUntype(&s, &one, 1));
        EXPECT_FALSE(CDRSerializerPutUntype(&s, &v, 4));  // needs 3 + 4
        EXPECT_EQ(c.blocks[0].m_wrPtr, 1u);
        EXPECT_EQ(CDRSerializerGetBufferSpace(&s), 6u);
    }
}

// The 4-byte encapsulation is written before the serializer starts, so alignment counts from
// behind it and the 8-byte value follows at once. Counted from the block start, it would get four
// bytes of padding.
TEST(CDRSerializer, OriginIsTheStartPositionNotTheBlockStart)
{
    Chain c({16});
    const QN_UINT8 encap[4] = {0x00, 0x01, 0x00, 0x00};
    ASSERT_EQ(MessageBlockWriteData(c.head(), encap, 4), 0);
    CDRSerializer s;
    CDRSerializerInitial(&s, c.head(), true);
    const QN_UINT64 v = 0x0807060504030201ull;
    ASSERT_TRUE(CDRSerializerPutUntype(&s, &v, 8));
    EXPECT_EQ(c.written(), hex("00010000 0102030405060708"));
}

// An element size of 3 is aligned to 3, which gives two zeros after the first byte. Without
// swapping, the bytes are copied as they are. When the stream's order differs from the host's,
// both the write and the read are refused.
TEST(CDRSerializer, OddElementSizeFollowsTheByteOrderRule)
{
    const QN_UINT8 three[3] = {0xAA, 0xBB, 0xCC};
    const QN_UINT8 one = 0x01;
    for (bool swapped : {false, true}) {
        Chain c({16});
        CDRSerializer s;
        // Picks the stream order relative to the host, so the swapped round really swaps on either
        // kind of machine.
        CDRSerializerInitial(&s, c.head(), swapped ? !hostLittle() : hostLittle());
        ASSERT_TRUE(CDRSerializerPutUntype(&s, &one, 1));
        if (swapped) {
            EXPECT_FALSE(CDRSerializerPutUntype(&s, three, 3));
            EXPECT_EQ(c.written(), hex("01 0000"));  // the alignment stays written
        } else {
            EXPECT_TRUE(CDRSerializerPutUntype(&s, three, 3));
            EXPECT_EQ(c.written(), hex("01 0000 AABBCC"));
        }
        Chain in = Chain::withData(hex("01 0000 AABBCC"), {6});
        CDRDeserializer d;
        CDRDeserializerInitial(&d, in.head(), swapped ? !hostLittle() : hostLittle());
        QN_UINT8 got[3] = {};
        ASSERT_TRUE(CDRDeserializerGetUntype(&d, got, 1));
        EXPECT_EQ(CDRDeserializerGetUntype(&d, got, 3), !swapped);
    }
}

// The length passed in and written counts the terminating NUL, so "abc" is 4 and an empty string
// is 1. A null string with length 0 writes just the zero length, which keeps it distinct from an
// empty one.
TEST(CDRSerializer, StringsCarryTheirLengthAndNul)
{
    struct Case {
        const char* text;
        QN_UINT32 length;
        const char* be;
    };
    const Case cases[] = {
        {nullptr, 0, "00000000"},
        {"abc", 4, "00000004 61626300"},
        {"", 1, "00000001 00"},
    };
    for (const auto& c : cases) {
        Chain out({32});
        CDRSerializer s;
        CDRSerializerInitial(&s, out.head(), false);
        ASSERT_TRUE(CDRSerializerPutString(&s, c.text, c.length));
        EXPECT_EQ(out.written(), hex(c.be));
    }
}

TEST(CDRDeserializer, StringReadNeverPassesCapacityOrData)
{
    struct Case {
        const char* stream;
        QN_UINT32 capacity;
        bool ok;
        QN_UINT32 length;
        const char* text;  // destination afterwards
    };
    // The stated length is reported even when the read fails, so a caller can see that 4 bytes
    // were wanted against a capacity of 3, or 0x64 = 100 against 4 bytes present. If the length
    // itself can't be read, the output keeps its earlier value, here 0xFFFF. A zero length
    // succeeds without touching the destination.
    const Case cases[] = {
        {"00000004 61626300", 4, true, 4, "abc"},
        {"00000004 61626300", 3, false, 4, "xxxx"},      // too small: untouched
        {"00000064 61626300", 1000, false, 100, "xxxx"},  // states more than is there
        {"00000000", 4, true, 0, "xxxx"},
        {"000000", 4, false, 0xFFFF, "xxxx"},
    };
    for (const auto& c : cases) {
        Chain in = Chain::withData(hex(c.stream), {static_cast<QN_UINT32>(hex(c.stream).size())});
        CDRDeserializer d;
        CDRDeserializerInitial(&d, in.head(), false);
        char dst[8] = "xxxx";
        QN_UINT32 length = 0xFFFF;
        bool ok = false;
        // The capture keeps the codec's messages about refused reads out of the test output.
        captureBoth([&] { ok = CDRDeserializerGetString(&d, dst, &length, c.capacity); });
        EXPECT_EQ(ok, c.ok) << c.stream;
        EXPECT_EQ(length, c.length) << c.stream;
        EXPECT_STREQ(dst, c.text) << c.stream;
    }
}

TEST(CDRDeserializer, ArrayLongerThanTheDataFails)
{
    Chain in = Chain::withData(hex("0001 0002 0003"), {2, 4});
    CDRDeserializer d;
    CDRDeserializerInitial(&d, in.head(), false);
    QN_UINT16 dst[4] = {};
    // Four 2-byte elements need 8 bytes and the two blocks hold 6.
    EXPECT_FALSE(CDRDeserializerGetUntypeArray(&d, dst, 4, 2));
    EXPECT_FALSE(CDRDeserializerGetUntypeArray(&d, dst, 0x80000001u, 2));  // count × size overflows 32 bits
    // Neither refused call consumed anything, so all three elements can still be read. In 32 bits
    // the previous product, 0x80000001 × 2, would wrap to 2 and look as if it fitted.
    ASSERT_TRUE(CDRDeserializerGetUntypeArray(&d, dst, 3, 2));
    EXPECT_EQ(dst[2], 3);
}

// Two blocks of 2 give 4 bytes of total space for 5. The check covers the whole chain before the
// copy starts, so not even the first bytes are written.
TEST(CDRSerializer, ByteArrayOverflowReportsAndFails)
{
    Chain out({2, 2});
    CDRSerializer s;
    CDRSerializerInitial(&s, out.head(), false);
    const QN_UINT8 bytes[5] = {1, 2, 3, 4, 5};
    bool ok = true;
    std::string log = captureBoth([&] { ok = CDRSerializerPutUntypeArray(&s, bytes, 5, 1); });
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("assert MessageBlockTotalSpace(4) < length(5) failed."), std::string::npos) << log;
    EXPECT_EQ(out.written(), Bytes{});
}

// The last argument is the current offset, and each result includes the padding needed from there:
// a 4-byte value at offset 1 takes 3 + 4 = 7. Two 8-byte elements at offset 12 take 4 + 16 = 20.
// An empty array takes nothing, not even padding. A string of length 4 at offset 1 takes 3 + 4 + 4
// = 11.
TEST(CDRSerializer, SizeCalculatorsCarryTheAlignment)
{
    struct Case {
        QN_UINT32 got, want;
    };
    const Case cases[] = {
        {CDRSerializerGetUntypeSize(4, 1), 7},      {CDRSerializerGetUntypeSize(8, 4), 12},
        {CDRSerializerGetUntypeSize(2, 0), 2},      {CDRSerializerGetUntypeSize(1, 3), 1},
        {CDRSerializerGetUntypeArraySize(2, 3, 1), 7}, {CDRSerializerGetUntypeArraySize(4, 0, 3), 0},
        {CDRSerializerGetUntypeArraySize(8, 2, 12), 20}, {CDRSerializerGetStringSize(4, 1), 11},
        {CDRSerializerGetStringSize(0, 0), 4},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

// The header is written first with its length open, then the body, then the length through the
// returned pointer. The 5 body bytes are padded to 8, and 8 is the length stored. The extended
// form puts 7F01 0008 in front and carries the id and the length as 4-byte fields.
TEST(CDRSerializer, ParameterHeadersShortAndExtended)
{
    struct Case {
        bool extended, little;
        const char* want;
    };
    const Case cases[] = {
        {false, false, "0005 0008 B1B2B3B4B5 000000"},
        {true, false, "7F01 0008 00000005 00000008 B1B2B3B4B5 000000"},
        {false, true, "0500 0800 B1B2B3B4B5 000000"},
        {true, true, "017F 0800 05000000 08000000 B1B2B3B4B5 000000"},
    };
    const QN_UINT8 body[5] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    for (const auto& c : cases) {
        Chain out({64});
        CDRSerializer s;
        CDRSerializerInitial(&s, out.head(), c.little);
        QN_INT8* place = ParameterHeaderSerialize(&s, c.extended, true, 5);
        ASSERT_NE(place, nullptr);
        // The index restarts after the header, so the body is aligned from its own first byte.
        EXPECT_EQ(s.m_index, 0u);
        QN_UINT32 before = CDRSerializerGetBufferSpace(&s);
        ASSERT_TRUE(CDRSerializerPutUntypeArray(&s, body, 5, 1));
        QN_UINT32 after = CDRSerializerGetBufferSpace(&s);
        // The body length is the drop in free space. It must be measured before this call, which
        // itself appends padding. The last argument is the width of the length field and has to
        // match the header form.
        ASSERT_TRUE(ParameterLenSerialize(&s, place, before - after, c.extended ? 4 : 2));
        EXPECT_EQ(out.written(), hex(c.want)) << c.want;
    }
}

// With the short header the body starts at stream offset 6, and with the extended one at 14.
// Neither is a multiple of 8, yet the 8-byte value follows without padding because alignment
// restarts at the body. The length fields stay zero, as ParameterLenSerialize is not called.
TEST(CDRSerializer, ParameterBodyIsAlignedFromItsFirstByte)
{
    for (bool extended : {false, true}) {
        Chain out({64});
        CDRSerializer s;
        CDRSerializerInitial(&s, out.head(), false);
        const QN_UINT8 one = 1;
        ASSERT_TRUE(CDRSerializerPutUntype(&s, &one, 1));
        ASSERT_NE(ParameterHeaderSerialize(&s, extended, false, 9), nullptr);
        const QN_UINT64 v = 0x0102030405060708ull;
        ASSERT_TRUE(CDRSerializerPutUntype(&s, &v, 8));
        EXPECT_EQ(out.written(), hex(extended ? "01 00 7F01 0008 00000009 00000000 0102030405060708"
                                              : "01 00 0009 0000 0102030405060708"));
    }
}

TEST(CDRSerializer, LongBodyNeverGoesIntoAShortHeader)
{
    struct Case {
        bool extended;
        QN_UINT32 bodyLen;
        bool ok;
    };
    // A short length has 16 bits and the length stored is the padded one, so 65532 is the largest
    // that fits. 65533 is padded to 65536, which would be stored as 0. The extended form has 32
    // bits and takes 70000.
    const Case cases[] = {
        {false, 65532, true},
        {false, 65533, false},  // padded to 65536
        {false, 70000, false},
        {true, 70000, true},
    };
    std::vector<QN_UINT8> body(70000, 0x42);
    for (const auto& c : cases) {
        // Larger than any body plus header, so a refusal comes from the length field and not from
        // lack of space.
        Chain out({80000});
        CDRSerializer s;
        CDRSerializerInitial(&s, out.head(), false);
        QN_INT8* place = ParameterHeaderSerialize(&s, c.extended, true, 3);
        ASSERT_NE(place, nullptr);
        QN_UINT32 before = CDRSerializerGetBufferSpace(&s);
        ASSERT_TRUE(CDRSerializerPutUntypeArray(&s, body.data(), c.bodyLen, 1));
        QN_UINT32 len = before - CDRSerializerGetBufferSpace(&s);
        bool ok = true;
        captureBoth([&] { ok = ParameterLenSerialize(&s, place, len, c.extended ? 4 : 2); });
        EXPECT_EQ(ok, c.ok) << c.bodyLen;
        const QN_UINT8* field = reinterpret_cast<const QN_UINT8*>(place);
        if (c.ok) {
            // Rounds up to a multiple of 4, as the codec does. The stored bytes are then put
            // together by hand in big-endian order, the order this serializer was started with.
            QN_UINT32 want = (c.bodyLen + 3) & ~3u;
            QN_UINT32 stored = c.extended ? (QN_UINT32(field[0]) << 24 | QN_UINT32(field[1]) << 16 |
                                             QN_UINT32(field[2]) << 8 | field[3])
                                          : (QN_UINT32(field[0]) << 8 | field[1]);
            EXPECT_EQ(stored, want);
        } else {
            EXPECT_EQ(field[0], 0);
            EXPECT_EQ(field[1], 0);
            // The pass cannot go on to a list end that would look valid.
            bool listEnd = true;
            captureBoth([&] { listEnd = ParameterHeaderSerialize(&s, false, true, 0x3F02) != nullptr; });
            EXPECT_FALSE(listEnd);
        }
    }
}

// The 2-byte id leaves one byte in the first block, so the 2-byte length would be split. Its place
// is handed out as a single pointer, which requires adjacent bytes, so the header is refused.
TEST(CDRSerializer, LengthFieldAcrossBlocksIsRefused)
{
    Chain out({3, 8});
    CDRSerializer s;
    CDRSerializerInitial(&s, out.head(), false);
    // Starts as a non-null value so that the null seen afterwards must come from the call. The
    // null place is then passed on, and the length call has to refuse it too.
    QN_INT8* place = reinterpret_cast<QN_INT8*>(1);
    std::string log = captureBoth([&] { place = ParameterHeaderSerialize(&s, false, false, 5); });
    EXPECT_EQ(place, nullptr);
    EXPECT_NE(log.find("len across messageblock(2 1)"), std::string::npos) << log;
    EXPECT_FALSE(ParameterLenSerialize(&s, place, 0, 2));
}

TEST(CDRDeserializer, ParameterHeaderFormsAndFailures)
{
    struct Case {
        const char* stream;
        bool little;
        QN_INT32 rc;
        QN_UINT32 id, length;
        bool extended, mustUnderstand;
    };
    // Bit 0x4000 of a short id is the must-understand flag: 4005 reads as id 5 with the flag set.
    // Id 3F01 announces the extended form, whose own 4-byte id carries the flag in its top bits,
    // so 40000007 is id 7 with the flag. The failures tell how far reading got, and the outputs
    // keep what was read until then: in "7F01 0008 0000" the extended id is cut short, giving -2
    // with the short header's 0x3F01 and its flag.
    const Case cases[] = {
        {"0005 0008", false, 0, 5, 8, false, false},
        {"4005 0008", false, 0, 5, 8, false, true},
        {"0500 0800", true, 0, 5, 8, false, false},
        {"7F01 0008 40000007 00000010", false, 0, 7, 16, true, true},
        {"3F01 0008 00000007 00000010", false, 0, 7, 16, true, false},
        {"017F 0800 07000000 10000000", true, 0, 7, 16, true, false},
        {"00", false, -1, 0, 0, false, false},
        {"0005 00", false, -2, 5, 0, false, false},
        {"7F01 00", false, -1, 0x3F01, 0, false, true},
        {"7F01 0008 0000", false, -2, 0x3F01, 0, true, true},
        {"7F01 0008 00000001 00", false, -3, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        Bytes data = hex(c.stream);
        Chain in = Chain::withData(data, {static_cast<QN_UINT32>(data.size())});
        CDRDeserializer d;
        CDRDeserializerInitial(&d, in.head(), c.little);
        QN_UINT32 id = 0, length = 0;
        QN_BOOLEAN extended = 0, mu = 0;
        QN_INT32 rc = 0;
        captureBoth([&] { rc = ParameterHeaderDeserialize(&d, &id, &length, &extended, &mu); });
        EXPECT_EQ(rc, c.rc) << c.stream;
        EXPECT_EQ(id, c.id) << c.stream;
        EXPECT_EQ(length, c.length) << c.stream;
        EXPECT_EQ(extended != 0, c.extended) << c.stream;
        EXPECT_EQ(mu != 0, c.mustUnderstand) << c.stream;
        if (rc == 0) {
            // After a complete header, alignment restarts for the body, just as on the writing
            // side.
            EXPECT_EQ(d.m_processedIndex, 0u);
        }
    }
}

// Skipping works from the length remaining right after the header, not from how much the caller
// has read. Here 16 bytes remain and the member has 8, so the next header starts when 8 remain.
// After one long 12 remain and 4 are skipped; after two nothing is skipped. A third long leaves 4,
// already past the member's end, and the call fails.
TEST(CDRDeserializer, AheadLengthLandsOnTheNextHeader)
{
    // Member 1 (8 bytes: two longs), member 2 (4 bytes), spread over three blocks.
    const Bytes data = hex("0001 0008 00000001 00000002 0002 0004 00000009");
    struct Case {
        int longsRead;  // of member 1 before skipping
        bool ok;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        Chain in = Chain::withData(data, {6, 3, 11});
        CDRDeserializer d;
        CDRDeserializerInitial(&d, in.head(), false);
        QN_UINT32 id = 0, length = 0;
        QN_BOOLEAN ext = 0, mu = 0;
        ASSERT_EQ(ParameterHeaderDeserialize(&d, &id, &length, &ext, &mu), 0);
        // Must be taken directly after the header and before any of the body is read, since the
        // end of the member is worked out from it.
        QN_UINT32 mark = CDRDeserializerGetBufferLength(&d);
        QN_UINT32 v = 0;
        for (int i = 0; i < c.longsRead; ++i) ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
        QN_UINT32 remainsBefore = CDRDeserializerGetBufferLength(&d);
        ASSERT_EQ(CDRDeserializerAheadLength(&d, mark, length), c.ok) << c.longsRead;
        if (!c.ok) continue;
        if (c.longsRead == 2) {
            EXPECT_EQ(CDRDeserializerGetBufferLength(&d), remainsBefore);
        }
        ASSERT_EQ(ParameterHeaderDeserialize(&d, &id, &length, &ext, &mu), 0);
        EXPECT_EQ(id, 2u);
        ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
        EXPECT_EQ(v, 9u);
    }
}

// The header states 0x10 = 16 bytes while only 4 follow. The refused skip leaves the position
// where it was.
TEST(CDRDeserializer, AheadLengthBeyondTheDataFails)
{
    Chain in = Chain::withData(hex("0001 0010 00000001"), {8});
    CDRDeserializer d;
    CDRDeserializerInitial(&d, in.head(), false);
    QN_UINT32 id = 0, length = 0;
    QN_BOOLEAN ext = 0, mu = 0;
    ASSERT_EQ(ParameterHeaderDeserialize(&d, &id, &length, &ext, &mu), 0);
    EXPECT_FALSE(CDRDeserializerAheadLength(&d, CDRDeserializerGetBufferLength(&d), length));
    EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 4u);
}

// A loan is a pointer straight into a block, without a copy, so the bytes must lie together in the
// current block. A successful loan advances the position and the alignment index as a read would.
// A request for 0 bytes gets null.
TEST(CDRDeserializer, LoansComeFromTheCurrentBlockOnly)
{
    Chain in = Chain::withData(hex("0102030405060708 1112131415161718"), {8, 8});
    CDRDeserializer d;
    CDRDeserializerInitial(&d, in.head(), false);
    EXPECT_EQ(CDRDeserializerLoanContiguousByte(&d, 0), nullptr);
    QN_INT8* p = CDRDeserializerLoanContiguousByte(&d, 6);
    ASSERT_EQ(p, in.blocks[0].m_base);
    EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 10u);
    EXPECT_EQ(d.m_processedIndex, 6u);

    // After the loan of 6, two bytes are left in this block and ten in the chain. A request for 4
    // fails although the data is there, because it would cross into the next block. Nothing is
    // consumed, so the two bytes can still be read below.
    QN_INT8* straddling = reinterpret_cast<QN_INT8*>(1);
    std::string log = captureBoth([&] { straddling = CDRDeserializerLoanContiguousByte(&d, 4); });
    EXPECT_EQ(straddling, nullptr);
    EXPECT_NE(log.find("not enough length to loan remains(2) request(4)"), std::string::npos) << log;

    // A byte run that ends exactly at the block end leaves the codec in that
    // block, so the next loan has nothing there.
    QN_UINT8 two[2];
    ASSERT_TRUE(CDRDeserializerGetUntypeArray(&d, two, 2, 1));
    QN_INT8* second = reinterpret_cast<QN_INT8*>(1);
    log = captureBoth([&] { second = CDRDeserializerLoanContiguousByte(&d, 8); });
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(log.find("not enough length to loan remains(0) request(8)"), std::string::npos) << log;
    EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 8u);
    // A typed read moves on past the exhausted block; a loan then starts in the next.
    QN_UINT8 one = 0;
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &one, 1));
    EXPECT_EQ(one, 0x11);
    EXPECT_EQ(CDRDeserializerLoanContiguousByte(&d, 7), in.blocks[1].m_base + 1);
    EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 0u);
}

// The position is saved at offset 1. The first 4-byte read skips three bytes of padding, crosses
// into the second block and gets 2. After the restore the same read starts at offset 1 and gets
// the four zero bytes there, and the next one takes 00 00 02 00 from offset 5. The restore has to
// bring back the block as well as the offset in it.
TEST(CDRDeserializer, PopRestartsAtTheSavedPosition)
{
    Chain in = Chain::withData(hex("01 000000 00000002 00000003"), {3, 9});
    CDRDeserializer d;
    CDRDeserializerInitial(&d, in.head(), false);
    QN_UINT8 b = 0;
    QN_UINT32 v = 0;
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &b, 1));
    CDRDeserializerPushState(&d);
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
    EXPECT_EQ(v, 2u);
    CDRDeserializerPopState(&d);
    EXPECT_EQ(CDRDeserializerGetBufferLength(&d), 11u);
    EXPECT_EQ(d.m_processedIndex, 0u);
    // Alignment now counts from the restored position: no padding skipped.
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
    EXPECT_EQ(v, 0x00000200u);
}

// The previous-sample slot of each stream: empty after initialising, kept
// by a restored read position, emptied again by a new start.
TEST(CDRStreams, LastSampleSlotIsEmptyUntilSetAndSurvivesPopState)
{
    // Only the address matters, as a recognizable non-null pointer.
    int previous = 0;
    Chain out({16});
    CDRSerializer w;
    CDRSerializerInitial(&w, out.head(), false);
    EXPECT_EQ(CDRSerializerGetLastSample(&w), nullptr);
    CDRSerializerSetLastSample(&w, &previous);
    EXPECT_EQ(CDRSerializerGetLastSample(&w), &previous);
    CDRSerializerInitial(&w, out.head(), false);
    EXPECT_EQ(CDRSerializerGetLastSample(&w), nullptr);
    EXPECT_EQ(CDRSerializerGetLastSample(nullptr), nullptr);
    // Setting on a null stream must simply do nothing.
    CDRSerializerSetLastSample(nullptr, &previous);

    Chain in = Chain::withData(hex("00000001 00000002"), {8});
    CDRDeserializer d;
    CDRDeserializerInitial(&d, in.head(), false);
    EXPECT_EQ(CDRDeserializerGetLastSample(&d), nullptr);
    CDRDeserializerSetLastSample(&d, &previous);
    CDRDeserializerPushState(&d);
    QN_UINT32 v = 0;
    ASSERT_TRUE(CDRDeserializerGetUntype(&d, &v, 4));
    CDRDeserializerPopState(&d);
    EXPECT_EQ(CDRDeserializerGetLastSample(&d), &previous);
    CDRDeserializerInitial(&d, in.head(), false);
    EXPECT_EQ(CDRDeserializerGetLastSample(&d), nullptr);
    EXPECT_EQ(CDRDeserializerGetLastSample(nullptr), nullptr);
}

// The digest covers the bytes written so far, padding included: in the last case 4 + 2 + 2 of
// padding + 8 = 16 bytes. A key of only 4 bytes is hashed as well, and with these keys the result
// is the same for both values of needMd5.
TEST(CDRSerializer, KeyHashIsTheMd5OfTheBigEndianKey)
{
    struct Case {
        std::vector<Op> ops;
        const char* text;  // appended as a string when not null
        const char* md5;
    };
    const Case cases[] = {
        {{{4, {5}, false}}, nullptr, "bb3e7acf9d8474b5672b2aa6f27bf644"},
        {{{4, {5}, false}}, "abc", "28c90d92208e37aa67bdda803d61237e"},
        {{{4, {1}, false}, {2, {2}, false}, {8, {3}, false}}, nullptr, "5c67f362945e4e7b4c873359b5d227e5"},
    };
    for (const auto& c : cases) {
        Chain out({64});
        CDRSerializer s;
        CDRSerializerInitial(&s, out.head(), false);
        for (const auto& op : c.ops) ASSERT_TRUE(put(&s, op));
        if (c.text) {
            ASSERT_TRUE(CDRSerializerPutString(&s, c.text, static_cast<QN_UINT32>(strlen(c.text) + 1)));
        }
        for (bool needMd5 : {false, true}) {
            QN_UINT8 hash[16];
            ASSERT_EQ(CDRSerializeGetKeyHash(&s, hash, needMd5), 0);
            // Sixteen bytes give 32 digits and one NUL; each snprintf overwrites the NUL of the
            // one before.
            char text[33];
            for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", hash[i]);
            EXPECT_STREQ(text, c.md5);
        }
    }
}

// These variants create the stream record over a plain caller's buffer; a null buffer gives no
// record. Sixteen bytes are just enough: 2 for the first value, 6 of padding and 8 for the second.
// Destroying the serializer must leave the buffer alone, since the deserializer reads from it
// next.
TEST(CDRSerializer, OwnBufferRecordsRoundTrip)
{
    EXPECT_EQ(CDRSerializerInitialWBuf(nullptr, 8, false), nullptr);
    EXPECT_EQ(CDRDeserializerInitialWBuf(nullptr, 8, false), nullptr);
    QN_INT8 buf[16] = {};
    CDRSerializer* s = CDRSerializerInitialWBuf(buf, sizeof(buf), true);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(CDRSerializerIsLittleEndian(s));
    EXPECT_FALSE(CDRSerializerNoSerializingMode(s));
    const QN_UINT16 a = 0x1234;
    const QN_UINT64 b = 0x1122334455667788ull;
    ASSERT_TRUE(CDRSerializerPutUntype(s, &a, 2));
    ASSERT_TRUE(CDRSerializerPutUntype(s, &b, 8));
    EXPECT_EQ(CDRSerializerGetBufferSpace(s), 0u);
    CDRSerializerDestoryBuffer(s);

    CDRDeserializer* d = CDRDeserializerInitialWBuf(buf, sizeof(buf), true);
    ASSERT_NE(d, nullptr);
    QN_UINT16 a2 = 0;
    QN_UINT64 b2 = 0;
    ASSERT_TRUE(CDRDeserializerGetUntype(d, &a2, 2));
    ASSERT_TRUE(CDRDeserializerGetUntype(d, &b2, 8));
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(CDRDeserializerGetBufferLength(d), 0u);
    CDRDeserializerDestoryBuffer(d);
}

// Moves only the block's write pointer, for bytes that were put in place by other means. The
// alignment index stays 0 and the reported space stays 8. The limit is checked against the write
// pointer, so 6 more after 3 would make 9 and is refused without moving anything.
TEST(CDRSerializer, AheadWrPtrSkipsPlacedBytesOnly)
{
    Chain out({8});
    CDRSerializer s;
    CDRSerializerInitial(&s, out.head(), false);
    ASSERT_TRUE(CDRSerializerAheadWrPtr(&s, 3));
    EXPECT_EQ(out.blocks[0].m_wrPtr, 3u);
    EXPECT_EQ(s.m_index, 0u);
    EXPECT_EQ(CDRSerializerGetBufferSpace(&s), 8u);
    EXPECT_FALSE(CDRSerializerAheadWrPtr(&s, 6));
    EXPECT_EQ(out.blocks[0].m_wrPtr, 3u);
}

// The in-place version takes any length: with three bytes the middle one stays where it is, and
// one byte or none is left unchanged.
TEST(QNEndian, SwitchesReverseBytes)
{
    EXPECT_EQ(SwitchEndian16(0x0102), 0x0201);
    EXPECT_EQ(SwitchEndian32(0x01020304u), 0x04030201u);
    EXPECT_EQ(SwitchEndian64(0x0102030405060708ull), 0x0807060504030201ull);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"01020304", "04030201"}, {"010203", "030201"}, {"01", "01"}, {"", ""}};
    for (const auto& c : cases) {
        Bytes b = hex(c.in);
        SwitchMemory(b.data(), static_cast<QN_UINT32>(b.size()));
        EXPECT_EQ(b, hex(c.out)) << c.in;
    }
}

TEST(CDRDeserializer, ArbitraryBytesFailCleanly)
{
    // A parameter-list reader over random bytes cut into random blocks must
    // only ever fail; the sanitizers catch any read outside the buffers.
    QN_UINT32 seed = 12345;
    // A generator with a fixed seed, so every run sees the same inputs and a failure can be
    // repeated. The upper half of the state is returned because the low bits of such a generator
    // vary poorly.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2000; ++round) {
        Bytes data(next() % 96);
        // At least about a quarter of the bytes become 0x3F, so ids such as 3F01 for an extended
        // header and 3F02 for the list end turn up far more often than in evenly random data.
        for (auto& b : data) b = static_cast<QN_UINT8>(next() % 4 == 0 ? 0x3F : next());
        std::vector<QN_UINT32> sizes;
        for (size_t left = data.size(); left > 0;) {
            QN_UINT32 n = std::min<QN_UINT32>(static_cast<QN_UINT32>(left), 1 + next() % 16);
            sizes.push_back(n);
            left -= n;
        }
        // An empty input still needs one block, because head() takes the address of the first.
        if (sizes.empty()) sizes.push_back(0);
        Chain in = Chain::withData(data, sizes);
        CDRDeserializer d;
        CDRDeserializerInitial(&d, in.head(), round % 2 == 0);
        for (int member = 0; member < 16; ++member) {
            QN_UINT32 id = 0, length = 0;
            QN_BOOLEAN ext = 0, mu = 0;
            // Stops at a failed header or the list end. The loop is also limited to 16 members, so
            // a round always ends.
            if (ParameterHeaderDeserialize(&d, &id, &length, &ext, &mu) < 0 || id == 0x3F02) break;
            QN_UINT32 mark = CDRDeserializerGetBufferLength(&d);
            char text[8];
            QN_UINT32 textLen = 0;
            QN_UINT64 wide = 0;
            // The id chooses how the body is consumed: as a string, a wide value, a loan or not at
            // all. The results are ignored on purpose, as a failed read is fine here and the skip
            // below has to cope with wherever it left the position.
            switch (id % 4) {
            case 0: CDRDeserializerGetString(&d, text, &textLen, sizeof(text)); break;
            case 1: CDRDeserializerGetUntype(&d, &wide, 8); break;
            case 2: CDRDeserializerLoanContiguousByte(&d, length); break;
            default: break;
            }
            if (!CDRDeserializerAheadLength(&d, mark, length)) break;
            // The remaining length may never exceed what the chain holds, which would mean that
            // the bookkeeping had gone backwards past the start or wrapped around.
            ASSERT_LE(CDRDeserializerGetBufferLength(&d), MessageBlockTotalLength(in.head()));
        }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}
