/*
 * Checks the C string helpers of the byte array header against fixed expectations: copying and
 * duplicating, comparing, parsing numbers, splitting and the checksum. Null pointers are passed
 * throughout, and the helpers must answer them with a defined result instead of reading them.
 * Comparison results are reduced to their sign, and the checksum is also computed bit by bit to
 * have a second source.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "QNBase/QNByteArray.h"

TEST(CStringHelpers, LengthsAndCopies) {
    EXPECT_EQ(base::qnStringLength(nullptr), 0u);
    EXPECT_EQ(base::qnStringLength("abc"), 3u);
    EXPECT_EQ(base::qnStringLengthN("abcdef", 3), 3u);
    EXPECT_EQ(base::qnStringLengthN("ab", 30), 2u);
    EXPECT_EQ(base::qnStringLengthN(nullptr, 3), 0u);

    char buf[16];
    // Filling the buffer first shows that the terminator found later was written by the copy.
    std::memset(buf, 'Z', sizeof(buf));
    // The size counts the terminator, so 4 leaves room for "abc". With size 0, below, not even a
    // terminator is written.
    EXPECT_EQ(base::qnStringCopyN(buf, "abcdef", 4), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(base::qnStringCopyN(nullptr, "x", 4), nullptr);
    EXPECT_EQ(base::qnStringCopyN(buf, nullptr, 4), nullptr);
    buf[0] = 'Q';
    EXPECT_EQ(base::qnStringCopyN(buf, "abc", 0), buf);
    EXPECT_EQ(buf[0], 'Q');

    EXPECT_EQ(base::qnStringCopy(buf, "hello"), buf);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(base::qnStringCopy(buf, nullptr), nullptr);
    EXPECT_EQ(base::qnStringCopy(nullptr, "x"), nullptr);
}

TEST(CStringHelpers, Duplicates) {
    char* d = base::qnStringDuplicate("text");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "text");
    // This duplicate is released with free, while those of qnStringDuplicateN need delete[].
    std::free(d);
    EXPECT_EQ(base::qnStringDuplicate(nullptr), nullptr);

    char* whole = base::qnStringDuplicateN("abcdef", 2);
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole, "abcdef");  // never cut at maxlen
    delete[] whole;
    // A length beyond the text gives a block of 10 + 1 characters, with everything after the six
    // letters set to zero.
    char* padded = base::qnStringDuplicateN("abcdef", 10);
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(std::string(padded, 11), std::string("abcdef\0\0\0\0\0", 11));
    delete[] padded;
    EXPECT_EQ(base::qnStringDuplicateN(nullptr, 3), nullptr);
}

TEST(CStringHelpers, ReplaceAndCompare) {
    char text[] = "a-b-c";
    EXPECT_EQ(base::qnStringReplace(text, '-', '+'), text);
    EXPECT_STREQ(text, "a+b+c");
    EXPECT_EQ(base::qnStringReplace(nullptr, 'a', 'b'), nullptr);

    // The three signs belong to the length-limited, the case-insensitive and the combined
    // comparison. "ABC" and "abd" with n = 2 differ by case only, so the last is 0. \xC9 and \xE9
    // must fold together as Latin-1 letters, and two null pointers are equal.
    struct Case {
        const char* a;
        const char* b;
        unsigned n;
        int cmpN, cmpI, cmpNI;  // signs
    } cases[] = {
        {"ABC", "abd", 2, -1, -1, 0},  {"abc", "abc", 5, 0, 0, 0},     {nullptr, "", 1, -1, -1, -1},
        {"", nullptr, 1, 1, 1, 1},     {nullptr, nullptr, 5, 0, 0, 0}, {"ab\xC9", "AB\xE9", 3, 1, 0, 0},
        {"abc", "ab", 3, 1, 1, 1},     {"ab", "abc", 2, 0, -1, 0},
    };
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(base::qnStringCompareN(c.a, c.b, c.n)), c.cmpN) << (c.a ? c.a : "null");
        EXPECT_EQ(sign(base::qnStringCompareI(c.a, c.b)), c.cmpI) << (c.a ? c.a : "null");
        EXPECT_EQ(sign(base::qnStringCompareNI(c.a, c.b, c.n)), c.cmpNI) << (c.a ? c.a : "null");
    }
}

TEST(CStringHelpers, TextToInteger) {
    // Parsing stops at the first character that is not a digit. Base 0 takes the base from the
    // prefix: "0x10" is 16 and, further down, "017" is octal 15.
    EXPECT_EQ(base::qnString2Int("12abc", 10), 12);
    EXPECT_EQ(base::qnString2Int(std::string(" -7"), 10), -7);
    EXPECT_EQ(base::qnString2Int(static_cast<const char*>(nullptr), 10), 0);
    EXPECT_EQ(base::qnString2Int("0x10", 0), 16);
    // The minus sign is applied in unsigned arithmetic, giving 2^64 - 1.
    EXPECT_EQ(base::qnString2ULongLong("-1", 10), 18446744073709551615ull);
    EXPECT_EQ(base::qnString2ULongLong(nullptr, 10), 0u);
    EXPECT_EQ(base::qnString2LongLong(static_cast<const char*>(nullptr), 10), 0);
    // A number too large for the type is held at its maximum, not wrapped.
    EXPECT_EQ(base::qnString2LongLong(std::string("99999999999999999999"), 10), LLONG_MAX);
    EXPECT_EQ(base::qnString2LongLong("017", 0), 15);
}

TEST(CStringHelpers, SplitString) {
    // Each character of the delimiter text splits on its own, and empty pieces are dropped, so
    // "a,,b," gives two. A null delimiter returns the source whole. The text ends at an embedded
    // zero byte, even though the std::string goes on to 6 characters.
    struct Case {
        std::string src;
        const char* delimiter;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"a b", "", {"a b"}},
        {"a b", nullptr, {"a b"}},
        {"a;b,c", ";,", {"a", "b", "c"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {std::string("a,b\0,c", 6), ",", {"a", "b"}},
        {"  a ,, b ;", " ,;", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // Both values of the last argument must give the same pieces for these inputs.
        EXPECT_EQ(base::qnSplitString(c.src, c.delimiter, false), c.expected) << c.src;
        EXPECT_EQ(base::qnSplitString(c.src, c.delimiter, true), c.expected) << c.src;
    }
}

TEST(CStringHelpers, ChecksumIsCrc16X25) {
    // 0x906E is the published check value of CRC-16/X-25 for these nine digits.
    EXPECT_EQ(base::qnChecksum("123456789", 9), 0x906E);
    // With no bytes, the start value 0xFFFF is merely complemented, which gives 0.
    EXPECT_EQ(base::qnChecksum("", 0), 0x0000);
    EXPECT_EQ(base::qnChecksum(nullptr, 0), 0x0000);
    // Bitwise reference: reflected polynomial 0x8408, init 0xFFFF, complemented.
    const std::string data = "The quick brown fox \xFF\x00\x80";
    unsigned crc = 0xFFFF;
    for (unsigned char ch : data) {
        crc ^= ch;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    // crc is wider than 16 bits, so the complement is masked before the comparison.
    EXPECT_EQ(base::qnChecksum(data.data(), unsigned(data.size())), uint16_t(~crc & 0xFFFF));
}
