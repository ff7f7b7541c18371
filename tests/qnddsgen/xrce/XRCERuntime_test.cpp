// The test stand-in of the DDS-XRCE client runtime: the rules the generated
// XRCE-C code relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DDSXRCEBuiltinSeq.h"
#include "DDSXRCECdrBuffer.h"

namespace {

// Checks the cursor functions that write and read aligned values in a byte buffer, and the
// sequences laid over caller arrays. The buffer tests place some lead bytes first to force
// padding, make one call, then compare the used count and the bytes with positions worked out by
// hand or by the padding function. Reads run through a second cursor, since a cursor carries its
// own offset. Refused calls matter as much as accepted ones: they must leave offset, bytes, target
// and sequence length as they were.
constexpr std::uint8_t kFill = 0xAA;

struct Buffer
{
    // capacity is what the cursor is told; the vector is one byte longer and prefilled with kFill,
    // so a write past the end shows as a changed guard byte instead of touching foreign memory.
    // The prefill also makes zero padding visible as a real write.
    explicit Buffer(std::uint32_t capacity, bool little = true) : bytes(capacity + 1, kFill)
    {
        DDS_XRCE_CdrBufferInit(&cdr, bytes.data(), capacity, little);
    }
    std::vector<std::uint8_t> bytes;  // one guard byte past the capacity
    // Works on the storage of bytes, so bytes must not be resized while the cursor is in use.
    DDS_XRCE_CdrBuffer cdr;
};

// The value in the host's own order, as a variable of that size holds it.
void storeNative(std::uint8_t* out, std::uint64_t v, std::uint32_t size)
{
    // The casts keep the low bits, and copying from a variable of the right width gives the host's
    // order without a test for it: 0x0102 in two bytes is 02 01 on a little-endian host. Copying
    // from v directly would take the wrong end on a big-endian one.
    std::uint8_t b1 = static_cast<std::uint8_t>(v);
    std::uint16_t b2 = static_cast<std::uint16_t>(v);
    std::uint32_t b4 = static_cast<std::uint32_t>(v);
    switch (size) {
    case 1: std::memcpy(out, &b1, 1); break;
    case 2: std::memcpy(out, &b2, 2); break;
    case 4: std::memcpy(out, &b4, 4); break;
    default: std::memcpy(out, &v, 8); break;
    }
}

TEST(XRCERuntime, PaddingLength)
{
    const struct
    {
        // pad brings len up to the next multiple of n: 17 with 8 needs 7 to reach 24, and 4 with 4
        // needs none. Alignments 1 and 0 give 0, so 0 must not be used as a divisor.
        std::uint32_t len, n, pad;
    } rows[] = {{0, 4, 0}, {1, 4, 3}, {3, 4, 1}, {4, 4, 0}, {5, 8, 3}, {9, 2, 1}, {7, 1, 0}, {5, 0, 0}, {17, 8, 7}};
    for (const auto& r : rows)
        EXPECT_EQ(DDS_XRCE_CdrGetPaddingLen(r.len, r.n), r.pad) << r.len << " " << r.n;
}

TEST(XRCERuntime, ValuesAlignToTheirSizeFromTheBufferStartInBothByteOrders)
{
    // All eight bytes differ, so a swapped or misplaced byte cannot go unnoticed.
    const std::uint64_t value = 0x0102030405060708ull;
    for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
        // Leads of 0 to 9 cover each remainder modulo 8 and go past the first 8-byte boundary.
        for (std::uint32_t before = 0; before <= 9; ++before) {
            for (bool little : {true, false}) {
                Buffer b(64, little);
                std::vector<std::uint8_t> lead(before, 0x11);
                ASSERT_TRUE(DDS_XRCE_CdrWriteByte1Arr(&b.cdr, lead.data(), before));
                // Keeps the top size bytes of value: for size 2 the shift is 48 and leaves 0x0102,
                // for size 8 it is 0.
                const std::uint64_t v = value >> (8 * (8 - size));  // 0x01, 0x0102, ...
                std::uint8_t native[8];
                storeNative(native, v, size);
                ASSERT_TRUE(DDS_XRCE_CdrWriteMultiBytes(&b.cdr, native, size));
                // With 3 bytes before and size 4 the padding is 1, so the value starts at 4 and
                // the used count is 8.
                std::uint32_t at = before + DDS_XRCE_CdrGetPaddingLen(before, size);
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&b.cdr), at + size);
                // Padding must be written as 0; bytes merely skipped would still hold kFill.
                for (std::uint32_t i = before; i < at; ++i)
                    EXPECT_EQ(b.bytes[i], 0) << "padding at " << i;
                // Byte i is taken from the low end in little order and from the high end in big
                // order. For 0x0102 in big order, i = 0 shifts by 8 and gives 01.
                for (std::uint32_t i = 0; i < size; ++i)
                    EXPECT_EQ(b.bytes[at + i], static_cast<std::uint8_t>(v >> (8 * (little ? i : size - 1 - i))))
                        << size << " " << before;

                DDS_XRCE_CdrBuffer r;
                DDS_XRCE_CdrBufferInit(&r, b.bytes.data(), 64, little);
                // The reader has to pass the same lead bytes, because alignment counts from the
                // start of the buffer and not from the current value.
                std::vector<std::uint8_t> skip(before);
                ASSERT_TRUE(DDS_XRCE_CdrReadByte1Arr(&r, skip.data(), before));
                std::uint8_t out[8] = {};
                ASSERT_TRUE(DDS_XRCE_CdrReadMultiBytes(&r, out, size));
                // Both sides are in host order, so this holds whichever order the buffer used.
                EXPECT_EQ(std::memcmp(out, native, size), 0);
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&r), at + size);
            }
        }
    }
}

TEST(XRCERuntime, ArraysAlignOnceThenRun)
{
    Buffer b(32, false);
    std::uint8_t one = 7;
    std::uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
    ASSERT_TRUE(DDS_XRCE_CdrWriteMultiBytes(&b.cdr, &one, 1));
    ASSERT_TRUE(DDS_XRCE_CdrWriteMultiBytesArr(&b.cdr, shorts, 3, 2));
    // The byte 7 sits at 0, one padding byte at 1, and the shorts fill 2 to 7 in big order with no
    // gaps between them.
    const std::uint8_t expected[] = {7, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&b.cdr), sizeof expected);
    EXPECT_EQ(std::memcmp(b.bytes.data(), expected, sizeof expected), 0);
    // The offset is 8, already a multiple of 4, so the word follows without padding at 8 to 11 and
    // the used count becomes 12.
    std::uint32_t len = 9;
    ASSERT_TRUE(DDS_XRCE_CdrWriteByte4(&b.cdr, &len));
    const std::uint8_t lenBytes[] = {0, 0, 0, 9};
    EXPECT_EQ(std::memcmp(b.bytes.data() + 8, lenBytes, 4), 0);

    DDS_XRCE_CdrBuffer r;
    DDS_XRCE_CdrBufferInit(&r, b.bytes.data(), 32, false);
    std::uint8_t o = 0;
    std::uint16_t back[3] = {};
    std::uint32_t lenBack = 0;
    ASSERT_TRUE(DDS_XRCE_CdrReadMultiBytes(&r, &o, 1));
    ASSERT_TRUE(DDS_XRCE_CdrReadMultiBytesArr(&r, back, 3, 2));
    ASSERT_TRUE(DDS_XRCE_CdrReadByte4(&r, &lenBack));
    EXPECT_EQ(o, 7);
    EXPECT_EQ(std::memcmp(back, shorts, sizeof shorts), 0);
    EXPECT_EQ(lenBack, 9u);
    // Empty runs move nothing but the alignment, and need no storage.
    EXPECT_TRUE(DDS_XRCE_CdrReadByte1Arr(&r, nullptr, 0));
    // Still 12, the end of the word read before: the empty run did not advance the cursor.
    EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&r), 12u);
}

// Every call with a buffer one byte short of what it needs: refused, with
// offset, buffer bytes and the value read into unchanged; with the byte
// there it succeeds.
TEST(XRCERuntime, EveryCallRefusedAtTheLastByteChangesNothing)
{
    struct Call
    {
        const char* name;
        std::uint32_t lead;  // bytes written before, so that padding is needed
        // Worked out as lead, then padding, then data: 3x4 after 2 bytes pads to 4 and ends at 4 +
        // 12 = 16; 2x8 after 3 bytes pads to 8 and ends at 24. Byte runs do not align, so 5 bytes
        // after 3 end at 8.
        std::uint32_t need;  // end offset of the call
        bool (*write)(DDS_XRCE_CdrBuffer*);
        bool (*read)(DDS_XRCE_CdrBuffer*, std::uint8_t* into);
    };
    // Static, so that the lambdas can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointers in Call.
    static const std::uint8_t src[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const Call calls[] = {
        {"MultiBytes 1", 0, 1, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytes(c, src, 1); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytes(c, o, 1); }},
        {"MultiBytes 2", 1, 4, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytes(c, src, 2); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytes(c, o, 2); }},
        {"MultiBytes 4", 1, 8, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytes(c, src, 4); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytes(c, o, 4); }},
        {"MultiBytes 8", 1, 16, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytes(c, src, 8); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytes(c, o, 8); }},
        {"MultiBytesArr 3x4", 2, 16, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytesArr(c, src, 3, 4); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytesArr(c, o, 3, 4); }},
        {"MultiBytesArr 2x8", 3, 24, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteMultiBytesArr(c, src, 2, 8); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadMultiBytesArr(c, o, 2, 8); }},
        {"Byte4", 3, 8,
         [](DDS_XRCE_CdrBuffer* c) {
             std::uint32_t v;
             std::memcpy(&v, src, 4);
             return DDS_XRCE_CdrWriteByte4(c, &v);
         },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) {
             std::uint32_t v;
             // v starts with the caller's bytes and is copied back even after a refusal, so a
             // change made by a refused call reaches the check on into.
             std::memcpy(&v, o, 4);
             bool ok = DDS_XRCE_CdrReadByte4(c, &v);
             std::memcpy(o, &v, 4);
             return ok;
         }},
        {"Byte1Arr", 3, 8, [](DDS_XRCE_CdrBuffer* c) { return DDS_XRCE_CdrWriteByte1Arr(c, src, 5); },
         [](DDS_XRCE_CdrBuffer* c, std::uint8_t* o) { return DDS_XRCE_CdrReadByte1Arr(c, o, 5); }},
    };
    for (const Call& call : calls) {
        // One byte short still leaves room for the padding: MultiBytes 4 after 1 byte needs 8, and
        // with 7 the three padding bytes fit but the value does not. The whole need must therefore
        // be checked before the first padding byte is written.
        for (std::uint32_t capacity : {call.need - 1, call.need}) {
            const bool fits = capacity == call.need;
            Buffer w(capacity);
            std::vector<std::uint8_t> lead(call.lead, 0x33);
            ASSERT_TRUE(DDS_XRCE_CdrWriteByte1Arr(&w.cdr, lead.data(), call.lead));
            // Taken after the lead bytes and including the guard, so the comparison sees any
            // padding left by a refused write.
            std::vector<std::uint8_t> before = w.bytes;
            EXPECT_EQ(call.write(&w.cdr), fits) << call.name;
            if (!fits) {
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&w.cdr), call.lead) << call.name;
                EXPECT_EQ(w.bytes, before) << call.name;
            } else {
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&w.cdr), call.need) << call.name;
                EXPECT_EQ(w.bytes[capacity], kFill) << call.name << ": wrote past the capacity";
            }

            // Reading the same layout from bytes that end one short.
            std::vector<std::uint8_t> full(call.need + 1, 0x5C);
            // The memory is long enough in both rounds; only the capacity told to the cursor makes
            // the read fail.
            DDS_XRCE_CdrBuffer r;
            DDS_XRCE_CdrBufferInit(&r, full.data(), capacity, true);
            std::vector<std::uint8_t> skip(call.lead);
            ASSERT_TRUE(DDS_XRCE_CdrReadByte1Arr(&r, skip.data(), call.lead));
            // The largest read in the table is 2x8 = 16 bytes, so 32 hold them all.
            std::uint8_t into[32];
            std::memset(into, 0xEE, sizeof into);
            EXPECT_EQ(call.read(&r, into), fits) << call.name;
            if (!fits) {
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&r), call.lead) << call.name;
                for (std::uint8_t byte : into)
                    ASSERT_EQ(byte, 0xEE) << call.name << ": value changed by a refused read";
            } else {
                EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&r), call.need) << call.name;
            }
        }
    }
}

TEST(XRCERuntime, RefusesBadSizesAndMissingStorage)
{
    Buffer b(64);
    std::uint8_t v[16] = {};
    // Only 1, 2, 4 and 8 are value sizes. v has 16 bytes, so even the size 16 row names memory
    // that exists.
    for (std::uint32_t size : {0u, 3u, 5u, 16u}) {
        EXPECT_FALSE(DDS_XRCE_CdrWriteMultiBytes(&b.cdr, v, size)) << size;
        EXPECT_FALSE(DDS_XRCE_CdrReadMultiBytesArr(&b.cdr, v, 1, size)) << size;
    }
    EXPECT_FALSE(DDS_XRCE_CdrWriteMultiBytes(&b.cdr, nullptr, 4));
    EXPECT_FALSE(DDS_XRCE_CdrWriteByte1Arr(&b.cdr, nullptr, 2));
    // A count whose byte total passes 32 bits is refused, not wrapped.
    EXPECT_FALSE(DDS_XRCE_CdrWriteMultiBytesArr(&b.cdr, v, 0x40000001u, 4));
    // None of the refused calls above may have moved the offset.
    EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&b.cdr), 0u);
    DDS_XRCE_CdrBuffer none;
    // The capacity of 100 must not count when there is no buffer behind it.
    DDS_XRCE_CdrBufferInit(&none, nullptr, 100, true);
    EXPECT_FALSE(DDS_XRCE_CdrWriteByte1Arr(&none, v, 1));
    EXPECT_FALSE(DDS_XRCE_CdrWriteMultiBytes(nullptr, v, 1));
}

TEST(XRCERuntime, SequencesOverCallerStorage)
{
    std::int32_t storage[3] = {10, 20, 30};
    DDS_XRCE_Int32Seq s;
    EXPECT_FALSE(DDS_XRCE_Int32Seq_Init(&s, nullptr, 3));
    ASSERT_TRUE(DDS_XRCE_Int32Seq_Init(&s, storage, 3));
    EXPECT_EQ(s.init_flags, DDS_XRCE_SEQUENCE_INIT_FLAG);
    EXPECT_EQ(s.maximum, 3u);
    // Init starts at length 0 although the array holds values, and GetAt goes by the length, not
    // the maximum, so even index 0 has no element yet.
    EXPECT_EQ(DDS_XRCE_Int32Seq_GetLength(&s), 0u);
    EXPECT_EQ(DDS_XRCE_Int32Seq_GetAt(&s, 0), nullptr);

    const struct
    {
        std::uint32_t length;
        bool accepted;
        // The rows run in order on one sequence, and a refused length keeps the previous one: 4 is
        // above the maximum of 3, so the 2 from the row before stays.
        std::uint32_t after;
    } lengths[] = {{2, true, 2}, {4, false, 2}, {3, true, 3}, {0xFFFFFFFFu, false, 3}, {0, true, 0}};
    for (const auto& l : lengths) {
        EXPECT_EQ(DDS_XRCE_Int32Seq_SetLength(&s, l.length), l.accepted) << l.length;
        EXPECT_EQ(DDS_XRCE_Int32Seq_GetLength(&s), l.after) << l.length;
    }
    ASSERT_TRUE(DDS_XRCE_Int32Seq_SetLength(&s, 2));
    ASSERT_NE(DDS_XRCE_Int32Seq_GetAt(&s, 1), nullptr);
    // Growing the length exposes what the array already holds; SetLength does not clear it.
    EXPECT_EQ(*DDS_XRCE_Int32Seq_GetAt(&s, 1), 20);
    // Index 2 lies inside the storage but not below the length of 2.
    for (std::uint32_t out : {2u, 3u, 0xFFFFFFFFu})
        EXPECT_EQ(DDS_XRCE_Int32Seq_GetAt(&s, out), nullptr) << out;

    char a[] = "a";
    char* words[1] = {a};
    DDS_XRCE_StringSeq w;
    ASSERT_TRUE(DDS_XRCE_StringSeq_Init(&w, words, 1));
    ASSERT_TRUE(DDS_XRCE_StringSeq_SetLength(&w, 1));
    // GetAt returns the address of the element, here a char pointer, hence the dereference.
    EXPECT_STREQ(*DDS_XRCE_StringSeq_GetAt(&w, 0), "a");
    // Without storage only the empty sequence exists.
    DDS_XRCE_BooleanSeq e;
    ASSERT_TRUE(DDS_XRCE_BooleanSeq_Init(&e, nullptr, 0));
    EXPECT_FALSE(DDS_XRCE_BooleanSeq_SetLength(&e, 1));
    EXPECT_TRUE(DDS_XRCE_BooleanSeq_SetLength(&e, 0));
    // A null sequence counts as empty.
    EXPECT_EQ(DDS_XRCE_BooleanSeq_GetLength(nullptr), 0u);
}

}  // namespace
