// Sequence-number arithmetic, the two bitmap sets and the received-fragment bitmap.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <vector>

#include "DisjointFragmentNum.h"
#include "FragmentNumberSet.h"
#include "MessageBlock.h"
#include "SequenceNumberFacility.h"
#include "SequenceNumberSet.h"

namespace {

// Builds the 64-bit number high * 2^32 + low. The high half is signed and the low half unsigned,
// so a negative number carries its sign in high alone.
DDS_SequenceNumber_t sn(QN_INT32 high, QN_UINT32 low)
{
    DDS_SequenceNumber_t s;
    s.high = high;
    s.low = low;
    return s;
}

bool same(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b)
{
    return a.high == b.high && a.low == b.low;
}

// Owns a buffer together with the message block that writes into it. bytes is declared before mb
// so that the storage exists when the constructor body passes its address on. mb is set up on that
// address, so a copied Block would still refer to the buffer of the original; use it by reference,
// as the round-trip loop below does.
struct Block {
    std::vector<QN_INT8> bytes;
    MessageBlock mb;
    explicit Block(size_t n) : bytes(n) { MessageBlockInit(&mb, bytes.data(), (QN_UINT32)n, NULL, false); }
};

TEST(SequenceNumber, ArithmeticCarriesAndBorrows)
{
    DDS_SequenceNumber_t a = sn(0, 0xFFFFFFFFu);
    SequenceNumberSelfIncrease(&a);
    EXPECT_TRUE(same(a, sn(1, 0)));
    SequenceNumberSelfDecrease(&a);
    EXPECT_TRUE(same(a, sn(0, 0xFFFFFFFFu)));
    DDS_SequenceNumber_t x = sn(1, 0), y = sn(0, 1);
    // Borrow across the halves: 2^32 minus 1 leaves high 0 and low 0xFFFFFFFF. The addition below
    // is the same step in reverse, with the carry moving into high.
    EXPECT_TRUE(same(SequenceNumberSub(&x, &y), sn(0, 0xFFFFFFFFu)));
    DDS_SequenceNumber_t p = sn(0, 0xFFFFFFFFu), q = sn(0, 1);
    EXPECT_TRUE(same(SequenceNumberAdd(&p, &q), sn(1, 0)));
}

TEST(SequenceNumber, CompareGivesDistanceAndSignEvenAcrossTheExtremes)
{
    struct Case {
        DDS_SequenceNumber_t a, b;
        QN_INT32 want;
    };
    // Small distances come back exactly, even across the 32-bit boundary: (1, 2) is 2^32 + 2, and
    // taking away 2^32 - 1 gives 3. Differences too large for the result are clamped to INT_MAX or
    // INT_MIN, so the sign stays usable. The unknown value sorts below zero and the start value,
    // and its distance to them is reported as an extreme.
    const Case cases[] = {
        {sn(0, 10), sn(0, 7), 3},
        {sn(0, 7), sn(0, 10), -3},
        {sn(1, 2), sn(0, 0xFFFFFFFFu), 3},
        {sn(5, 5), sn(5, 5), 0},
        {SEQUENCENUMBER_MAXIMUM, SEQUENCENUMBER_UNKNOWN, INT_MAX},
        {SEQUENCENUMBER_UNKNOWN, SEQUENCENUMBER_MAXIMUM, INT_MIN},
        {SEQUENCENUMBER_START, SEQUENCENUMBER_UNKNOWN, INT_MAX},
        {SEQUENCENUMBER_UNKNOWN, SEQUENCENUMBER_ZERO, INT_MIN},
        {SEQUENCENUMBER_MAXIMUM, SEQUENCENUMBER_START, INT_MAX},
        {SEQUENCENUMBER_UNKNOWN, SEQUENCENUMBER_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SequenceNumCompare(&c.a, &c.b), c.want) << c.a.high << ":" << c.a.low;
    }
    DDS_SequenceNumber_t mid = sn(0, 5);
    EXPECT_TRUE(SequenceNumInRange(&mid, &SEQUENCENUMBER_UNKNOWN, &SEQUENCENUMBER_MAXIMUM));
    EXPECT_FALSE(SequenceNumInRange(&SEQUENCENUMBER_MAXIMUM, &SEQUENCENUMBER_START, &mid));
}

TEST(SequenceNumber, RangeValidity)
{
    struct Case {
        SequenceRange r;
        bool valid;
    };
    // A single-number range counts as valid, a reversed one does not. The unknown value spoils a
    // range at either end, while the maximum is accepted as an upper bound.
    const Case cases[] = {
        {{sn(0, 1), sn(0, 5)}, true},
        {{sn(0, 5), sn(0, 5)}, true},
        {{sn(0, 6), sn(0, 5)}, false},
        {{SEQUENCENUMBER_UNKNOWN, sn(0, 5)}, false},
        {{sn(0, 1), SEQUENCENUMBER_UNKNOWN}, false},
        {{sn(0, 1), SEQUENCENUMBER_MAXIMUM}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SequenceNumRangeValid(&c.r), c.valid);
    }
}

TEST(SequenceNumberSet, SizesAndByteExactWireForm)
{
    struct Case {
        QN_UINT32 bits, size;
    };
    // The size is an 8-byte base, a 4-byte bit count and one 4-byte word per started group of 32
    // bits. For 33 bits that is 12 + 2 * 4 = 20. A fragment set has a 4-byte base, hence 4 bytes
    // less for the same count.
    for (const Case& c : {Case{0, 12}, Case{1, 16}, Case{32, 16}, Case{33, 20}, Case{256, 44}}) {
        SequenceNumberSet s;
        memset(&s, 0, sizeof(s));
        s.m_numBits = c.bits;
        EXPECT_EQ(SequenceNumberSetGetSize(&s), c.size);
        FragmentNumberSet f;
        memset(&f, 0, sizeof(f));
        f.m_numBits = c.bits;
        EXPECT_EQ(FragmentNumberSetGetSize(&f), c.size - 4);
    }
    SequenceNumberSet s;
    memset(&s, 0, sizeof(s));
    s.m_base = sn(1, 2);
    s.m_numBits = 33;
    s.m_bitMap[0] = 0x80000001u;
    s.m_bitMap[1] = 0x40000000u;
    s.m_bitMap[2] = 0xDEADBEEFu; // beyond the bit count: not on the wire
    Block big(64);
    ASSERT_TRUE(SequenceNumberSetSerialize(&s, &big.mb, false));
    // 33 bits need two bitmap words, so 12 + 8 = 20 bytes go out and the third word is left
    // behind. Words are written whole, not cut at the last counted bit.
    const QN_UINT8 be[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 33, 0x80, 0, 0, 1, 0x40, 0, 0, 0};
    ASSERT_EQ(big.mb.m_wrPtr, sizeof(be));
    EXPECT_EQ(memcmp(big.bytes.data(), be, sizeof(be)), 0);
    Block little(64);
    ASSERT_TRUE(SequenceNumberSetSerialize(&s, &little.mb, true));
    // Byte order is applied to each 32-bit field on its own: the high half of the base still
    // precedes the low half in little-endian form.
    const QN_UINT8 le[] = {1, 0, 0, 0, 2, 0, 0, 0, 33, 0, 0, 0, 1, 0, 0, 0x80, 0, 0, 0, 0x40};
    EXPECT_EQ(memcmp(little.bytes.data(), le, sizeof(le)), 0);

    for (bool order : {false, true}) {
        Block& b = order ? little : big;
        SequenceNumberSet back;
        // The non-zero fill makes untouched words recognisable: deserializing must write the two
        // announced words and leave the rest of the caller's structure alone.
        memset(&back, 0x5A, sizeof(back));
        ASSERT_TRUE(SequenceNumberSetDeserialize(&back, &b.mb, order));
        EXPECT_TRUE(same(back.m_base, s.m_base));
        EXPECT_EQ(back.m_numBits, 33u);
        EXPECT_EQ(back.m_bitMap[0], s.m_bitMap[0]);
        EXPECT_EQ(back.m_bitMap[1], s.m_bitMap[1]);
        EXPECT_EQ(back.m_bitMap[2], 0x5A5A5A5Au); // untouched beyond the bit count
    }
}

TEST(FragmentNumberSet, ByteExactWireFormBothOrders)
{
    FragmentNumberSet f;
    memset(&f, 0, sizeof(f));
    // The first bitmap bit, the top bit of word 0, stands for the base itself. With base 3, the
    // top bit of word 1 is at offset 32 and stands for fragment 35.
    f.m_base = 3;
    f.m_numBits = 38;
    f.m_bitMap[0] = 0x80000000u;
    f.m_bitMap[1] = 0x80000000u;
    Block big(64);
    // The fragment functions return 0 for success and a negative code for failure, whereas the
    // sequence-number functions return true for success. Testing one like the other would invert
    // the result.
    ASSERT_EQ(FragmentNumberSetSerialize(&f, &big.mb, false), 0);
    const QN_UINT8 be[] = {0, 0, 0, 3, 0, 0, 0, 38, 0x80, 0, 0, 0, 0x80, 0, 0, 0};
    ASSERT_EQ(big.mb.m_wrPtr, sizeof(be));
    EXPECT_EQ(memcmp(big.bytes.data(), be, sizeof(be)), 0);
    FragmentNumberSet back;
    // Clearing first matters here: the comparison covers the whole structure, including bitmap
    // words that the stream does not carry.
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(FragmentNumberSetDeserialize(&back, &big.mb, false), 0);
    EXPECT_EQ(memcmp(&back, &f, sizeof(f)), 0);

    Block little(64);
    ASSERT_EQ(FragmentNumberSetSerialize(&f, &little.mb, true), 0);
    const QN_UINT8 le[] = {3, 0, 0, 0, 38, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80};
    EXPECT_EQ(memcmp(little.bytes.data(), le, sizeof(le)), 0);
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(FragmentNumberSetDeserialize(&back, &little.mb, true), 0);
    EXPECT_EQ(memcmp(&back, &f, sizeof(f)), 0);

    // The set needs 8 + 2 * 4 = 16 bytes, so 12 bytes hold the header but not the full bitmap.
    Block tiny(12);
    testing::internal::CaptureStdout();
    EXPECT_EQ(FragmentNumberSetSerialize(&f, &tiny.mb, false), -1);
    testing::internal::GetCapturedStdout();
}

TEST(BitmapSets, MalformedStreamsAreRefused)
{
    struct Case {
        std::vector<QN_UINT8> bytes;
        bool snOk;
    };
    const Case cases[] = {
        // more than 256 bits announced
        {{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0}, false},
        // short header
        {{0, 0, 0}, false},
        // 64 bits announced, one word present
        {{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 64, 1, 2, 3, 4}, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        std::vector<QN_INT8> copy(c.bytes.begin(), c.bytes.end());
        MessageBlock mb;
        MessageBlockInit(&mb, copy.data(), (QN_UINT32)copy.size(), NULL, false);
        // The bytes were put into the buffer directly rather than through a serializer, so the
        // write position has to be moved to their end by hand.
        mb.m_wrPtr = (QN_UINT32)copy.size();
        SequenceNumberSet s;
        testing::internal::CaptureStdout();
        EXPECT_EQ(SequenceNumberSetDeserialize(&s, &mb, false), c.snOk) << i;
        testing::internal::GetCapturedStdout();
    }
    // Fragment set announcing 257 bits.
    std::vector<QN_INT8> bytes = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    MessageBlock mb;
    MessageBlockInit(&mb, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    mb.m_wrPtr = (QN_UINT32)bytes.size();
    FragmentNumberSet f;
    // A return of -2 covers both an excessive bit count and a bitmap shorter than announced; -1 is
    // the code for an incomplete 8-byte header.
    EXPECT_EQ(FragmentNumberSetDeserialize(&f, &mb, false), -2);
    std::vector<QN_INT8> shortHead = {0, 0, 0, 1};
    MessageBlockInit(&mb, shortHead.data(), 4, NULL, false);
    mb.m_wrPtr = 4;
    testing::internal::CaptureStdout();
    EXPECT_EQ(FragmentNumberSetDeserialize(&f, &mb, false), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("deserialize fragment header failed("), std::string::npos);
    std::vector<QN_INT8> shortMap = {0, 0, 0, 1, 0, 0, 0, 64, 1, 2, 3, 4};
    MessageBlockInit(&mb, shortMap.data(), 12, NULL, false);
    mb.m_wrPtr = 12;
    testing::internal::CaptureStdout();
    EXPECT_EQ(FragmentNumberSetDeserialize(&f, &mb, false), -2);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("deserialize fragment bit map failed("), std::string::npos);
}

// Marks inclusive, 1-based fragment ranges in a fresh bitmap; an empty list gives a bitmap with
// nothing received. Each number must lie in 1 to 4160, otherwise the insert expectation fails.
DisjointFragmentNum received(std::initializer_list<std::pair<QN_UINT32, QN_UINT32>> ranges)
{
    DisjointFragmentNum d;
    DisjointFragmentNumInitial(&d);
    for (auto r : ranges) {
        for (QN_UINT32 f = r.first; f <= r.second; ++f) {
            EXPECT_TRUE(DisjointFragmentNumInsert(&d, f));
        }
    }
    return d;
}

TEST(DisjointFragmentNum, BitOperationsCheckTheRange)
{
    DisjointFragmentNum d;
    DisjointFragmentNumInitial(&d);
    struct Case {
        QN_UINT32 f;
        bool ok;
    };
    // Fragment numbers start at 1 and end at 4160, which is 130 words of 32 bits. Outside that
    // range insert, contains and remove all report false. Each pass removes what it inserted, so
    // the bitmap is empty again afterwards.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{32, true}, Case{33, true}, Case{4160, true},
                          Case{4161, false}, Case{0xFFFFFFFFu, false}}) {
        EXPECT_EQ(DisjointFragmentNumInsert(&d, c.f), c.ok) << c.f;
        EXPECT_EQ(DisjointFragmentNumContains(&d, c.f), c.ok) << c.f;
        EXPECT_EQ(DisjointFragmentNumRemove(&d, c.f), c.ok) << c.f;
        EXPECT_FALSE(DisjointFragmentNumContains(&d, c.f)) << c.f;
    }
    EXPECT_EQ(d.m_seqRangeSet[0], 0u);
    DisjointFragmentNumInsert(&d, 33);
    // Fragment f sits in word (f - 1) / 32 at bit (f - 1) % 32, counted from the lowest bit.
    // Fragment 33 is therefore bit 0 of word 1. The sets sent on the wire count from the highest
    // bit instead, so the two layouts must not be mixed.
    EXPECT_EQ(d.m_seqRangeSet[1], 1u);
    DisjointFragmentNumCleanup(&d);
    EXPECT_EQ(d.m_seqRangeSet[1], 0u);
    // With no bit set the answer is 32, one past the last valid position, so callers need to check
    // for it before shifting.
    EXPECT_EQ(getFirstOneBit(0), 32u);
    EXPECT_EQ(getFirstOneBit(0x80u), 7u);
    EXPECT_EQ(getOneBitsNum(0xF0F0u), 8u);
    EXPECT_EQ(reverseBits(1u), 0x80000000u);
    EXPECT_EQ(reverseBits(0x0000000Fu), 0xF0000000u);
}

TEST(DisjointFragmentNum, FirstMissingFragment)
{
    struct Case {
        DisjointFragmentNum d;
        QN_UINT32 first, last, want;
    };
    // When fragments 1 to 40 are all present the answer is 41, one past last, so a result must be
    // compared with last before it is treated as missing. The answer 0 means that the search found
    // no gap before the end of the bitmap, or began beyond it.
    const Case cases[] = {
        {received({{1, 31}, {33, 33}}), 1, 40, 32},
        {received({{1, 40}}), 1, 40, 41},
        {received({}), 1, 40, 1},
        {received({{1, 10}}), 5, 40, 11},
        {received({{1, 3}, {5, 40}}), 4, 40, 4},
        {received({{1, 4160}}), 1, 4160, 0},       // nothing missing: none
        {received({{1, 4160}}), 4000, 4160, 0},
        {received({{1, 4159}}), 4100, 4160, 4160},
        {received({}), 4161, 4200, 0},               // beyond the bitmap
    };
    for (const Case& c : cases) {
        // The preset matches no expected value, so a call that leaves the output unwritten fails,
        // also where 0 is expected.
        QN_UINT32 got = 12345;
        DisjointFragmentNumGetFirstAckSeqNum(&c.d, c.first, c.last, &got);
        EXPECT_EQ(got, c.want) << c.first << ".." << c.last;
    }
}

TEST(DisjointFragmentNum, NackFragSetFromBitmap)
{
    {
        DisjointFragmentNum d = received({{1, 2}, {4, 34}, {36, 40}});
        FragmentNumberSet s;
        memset(&s, 0, sizeof(s));
        // next goes in as the fragment to search from and comes out as the first one after the
        // span covered.
        QN_UINT32 next = 1;
        EXPECT_EQ(DisjointFragmentNumGetSeqSet(&d, 40, 256, &s, &next), 0);
        EXPECT_EQ(s.m_base, 3u);
        // The span runs from the first gap to last: 40 - 3 + 1 = 38 bits. Missing fragment 35 is
        // at offset 32, the top bit of word 1. Only that bit is compared because the word also
        // reaches past fragment 40.
        EXPECT_EQ(s.m_numBits, 38u);
        EXPECT_EQ(s.m_bitMap[0], 0x80000000u);
        EXPECT_EQ(s.m_bitMap[1] & 0x80000000u, 0x80000000u);
        EXPECT_EQ(next, 41u);
    }
    {
        // Base at the start of a bitmap word: each output word is its own word.
        DisjointFragmentNum d = received({{1, 32}, {34, 64}, {66, 70}});
        FragmentNumberSet s;
        memset(&s, 0, sizeof(s));
        QN_UINT32 next = 1;
        DisjointFragmentNumGetSeqSet(&d, 70, 256, &s, &next);
        EXPECT_EQ(s.m_base, 33u);
        EXPECT_EQ(s.m_bitMap[0], 0x80000000u);
        // The shift keeps the top six bits, fragments 65 to 70: 100000 in binary is 0x20.
        EXPECT_EQ(s.m_bitMap[1] >> 26, 0x20u); // 65 missing, 66-70 here; after last counts as missing
        EXPECT_EQ(s.m_numBits, 38u);
        EXPECT_EQ(next, 71u);
    }
    {
        // Everything from the next start to last has arrived.
        DisjointFragmentNum d = received({{1, 40}});
        FragmentNumberSet s;
        memset(&s, 0, sizeof(s));
        QN_UINT32 next = 5;
        DisjointFragmentNumGetSeqSet(&d, 40, 256, &s, &next);
        EXPECT_EQ(s.m_base, 41u);
        EXPECT_EQ(s.m_numBits, 0u);
        EXPECT_EQ(next, 41u);
    }
    {
        // The full bitmap: no fragment missing anywhere.
        DisjointFragmentNum d = received({{1, 4160}});
        FragmentNumberSet s;
        memset(&s, 0, sizeof(s));
        QN_UINT32 next = 4100;
        DisjointFragmentNumGetSeqSet(&d, 4160, 256, &s, &next);
        // The first-missing search yields 0 for a full bitmap, yet the set must still get last + 1
        // as its base, with a zero bit count.
        EXPECT_EQ(s.m_numBits, 0u);
        EXPECT_EQ(s.m_base, 4161u);
        EXPECT_EQ(next, 4161u);
    }
    {
        // maxNum bounds the span; nothing received at all.
        DisjointFragmentNum d = received({});
        FragmentNumberSet s;
        memset(&s, 0, sizeof(s));
        QN_UINT32 next = 1;
        DisjointFragmentNumGetSeqSet(&d, 4160, 1000, &s, &next);
        EXPECT_EQ(s.m_base, 1u);
        // The set holds eight words, so a maxNum of 1000 is cut to 256 bits, covering fragments 1
        // to 256.
        EXPECT_EQ(s.m_numBits, 256u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s.m_bitMap[i], 0xFFFFFFFFu);
        }
        EXPECT_EQ(next, 257u);
        // Continues from the next value left by the call above: ten bits from 257 cover up to 266,
        // and next becomes 267.
        DisjointFragmentNumGetSeqSet(&d, 4160, 10, &s, &next);
        EXPECT_EQ(s.m_base, 257u);
        EXPECT_EQ(s.m_numBits, 10u);
        EXPECT_EQ(next, 267u);
    }
}

TEST(BitmapSets, PrintDataFormsOneRecord)
{
    SequenceNumberSet s;
    memset(&s, 0, sizeof(s));
    s.m_base = sn(-1, 7);
    s.m_numBits = 40;
    s.m_bitMap[0] = 0xAB;
    s.m_bitMap[1] = 0xCD;
    testing::internal::CaptureStdout();
    SequenceNumberSetPrintData(&s);
    // A null set must be tolerated; the call is made inside the capture so that anything it prints
    // stays out of the test log.
    SequenceNumberSetPrintData(NULL);
    std::string out = testing::internal::GetCapturedStdout();
    // The high half is printed as signed, so -1 appears as such, and bitmap words appear as eight
    // hex digits with leading zeros.
    EXPECT_NE(out.find("m_base(-1 7)"), std::string::npos) << out;
    EXPECT_NE(out.find("m_bitMap[1] = (000000cd)"), std::string::npos) << out;
}

}  // namespace
