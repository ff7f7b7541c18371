/*
 * Checks the conversions of CByteArray between raw bytes and text, numbers and length-prefixed
 * frames. Apart from the floating-point parsing test, the tests walk a table of literal inputs and
 * expected results, and the base64 and percent tests also round-trip generated bytes. Results go
 * through a helper that copies by explicit size, so zero bytes and high bytes take part in the
 * comparison. The frame test is order dependent: encoder and decoder advance the pointer they are
 * given, and later calls continue where earlier ones stopped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "QNBase/QNByteArray.h"

using base::CByteArray;

namespace {
std::string str(const CByteArray& a) { return std::string(a.constData(), size_t(a.size())); }
CByteArray bytes(const std::string& s) { return CByteArray(s.data(), int(s.size())); }
}  // namespace

TEST(ByteArrayConversions, Base64MatchesRfc4648Vectors) {
    // The decoder must accept padded and unpadded text alike. One byte such as "f" has 8 bits and
    // so needs two 6-bit characters, which leaves two places for "=".
    struct Case {
        const char* plain;
        const char* encoded;
        const char* omitted;
    } cases[] = {
        {"", "", ""},           {"f", "Zg==", "Zg"},        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg"}, {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        const CByteArray plain(c.plain);
        EXPECT_EQ(str(plain.toBase64()), c.encoded);
        EXPECT_EQ(str(plain.toBase64(CByteArray::OmitTrailingEquals)), c.omitted);
        EXPECT_EQ(str(CByteArray::fromBase64(CByteArray(c.encoded))), c.plain);
        EXPECT_EQ(str(CByteArray::fromBase64(CByteArray(c.omitted))), c.plain);
    }
    // A null array encodes to an empty but non-null result, unlike toPercentEncoding below, which
    // keeps null as null.
    EXPECT_FALSE(CByteArray().toBase64().isNull());

    // These two bytes reach both characters in which the alphabets differ: FB FF splits into the
    // 6-bit groups 62, 63 and 60, which are "+", "/" and "8" in the standard alphabet and "-", "_"
    // and "8" in the URL one.
    const CByteArray fbff("\xFB\xFF");
    EXPECT_EQ(str(fbff.toBase64()), "+/8=");
    EXPECT_EQ(str(fbff.toBase64(CByteArray::Base64UrlEncoding)), "-_8=");
    EXPECT_EQ(str(fbff.toBase64(CByteArray::Base64UrlEncoding | CByteArray::OmitTrailingEquals)),
              "-_8");
    EXPECT_EQ(str(CByteArray::fromBase64(CByteArray("-_8="), CByteArray::Base64UrlEncoding)),
              "\xFB\xFF");
    // Characters outside the chosen alphabet are skipped, not treated as errors. With the URL
    // alphabet that includes "+" and "/", so the next check also reduces to "Zm9v".
    EXPECT_EQ(str(CByteArray::fromBase64(CByteArray("Zm 9v!!"))), "foo");
    EXPECT_EQ(str(CByteArray::fromBase64(CByteArray("Zm+9/v"), CByteArray::Base64UrlEncoding)), "foo");

    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // 256 is 85 * 3 + 1, so this round trip covers every byte value and also ends in a padded
    // group.
    EXPECT_EQ(str(CByteArray::fromBase64(bytes(all).toBase64())), all);
}

TEST(ByteArrayConversions, HexMatchesRfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* hex;
    } cases[] = {{"", ""},           {"f", "66"},         {"fo", "666f"},
                 {"foo", "666f6f"},  {"foobar", "666f6f626172"}};
    for (const auto& c : cases) {
        EXPECT_EQ(str(CByteArray(c.plain).toHex()), c.hex);
        EXPECT_EQ(str(CByteArray::fromHex(CByteArray(c.hex))), c.plain);
        EXPECT_EQ(str(CByteArray::fromHex(CByteArray(c.hex).toUpper())), c.plain);
    }
    EXPECT_EQ(str(CByteArray("\x01\xAB").toHex()), "01ab");
    EXPECT_EQ(str(CByteArray::fromHex(CByteArray("01AB"))), "\x01\xAB");
    // Non-digits are skipped before pairing, so spaces may fall even between the two digits of one
    // byte.
    EXPECT_EQ(str(CByteArray::fromHex(CByteArray("0 1 a b"))), "\x01\xAB");
    // Digits are paired from the right, so an odd count leaves the first digit alone as a low
    // nibble: "abc" becomes 0A BC, not AB 0C.
    EXPECT_EQ(str(CByteArray::fromHex(CByteArray("abc"))), "\x0A\xBC");
    EXPECT_EQ(str(CByteArray::fromHex(CByteArray("zz"))), "");
}

TEST(ByteArrayConversions, PercentEncoding) {
    const CByteArray src("a b~");
    EXPECT_EQ(str(src.toPercentEncoding()), "a%20b~");
    // The first argument lists bytes to leave as they are, the second lists bytes to encode even
    // if they are normally kept. When a byte is in both, as in the fourth check, encoding wins.
    EXPECT_EQ(str(src.toPercentEncoding(CByteArray(" "))), "a b~");
    EXPECT_EQ(str(src.toPercentEncoding(CByteArray(), CByteArray("a"))), "%61%20b~");
    EXPECT_EQ(str(src.toPercentEncoding(CByteArray(" "), CByteArray(" "))), "a%20b~");
    // With "-" as the escape character a literal "-" has to be escaped too (0x2D gives "-2D"), or
    // decoding could not tell it from an escape.
    EXPECT_EQ(str(CByteArray("a-b").toPercentEncoding(CByteArray(), CByteArray(), '-')), "a-2Db");
    EXPECT_EQ(str(CByteArray("\xFF/").toPercentEncoding()), "%FF%2F");
    EXPECT_TRUE(CByteArray().toPercentEncoding().isNull());
    EXPECT_FALSE(CByteArray("").toPercentEncoding().isNull());
    const CByteArray plain("abc-_.~");
    // When nothing needs escaping the result shares the source block, so equal addresses are
    // expected.
    EXPECT_EQ(plain.toPercentEncoding().constData(), plain.constData());

    // An escape cut off by the end of the text stays literal, as in "%4" and "100%". Non-hex
    // digits are not rejected: they enter with their character code, so "%zz" gives (0x7A << 4 |
    // 0x7A) cut to 0xFA, and "%%4" gives (0x25 << 4 | 4) cut to 0x54, which is "T".
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"%41%4", "A%4"}, {"%zz", "\xFA"}, {"a%20b", "a b"}, {"%", "%"}, {"%%41", "T1"},
        {"100%", "100%"}, {"%ff%FF", "\xFF\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(CByteArray::fromPercentEncoding(CByteArray(c.in))), c.out) << c.in;
    EXPECT_EQ(str(CByteArray::fromPercentEncoding(CByteArray("a-20b"), '-')), "a b");
    EXPECT_TRUE(CByteArray::fromPercentEncoding(CByteArray()).isNull());
    EXPECT_FALSE(CByteArray::fromPercentEncoding(CByteArray("")).isNull());

    std::string all;
    for (int i = 1; i < 256; ++i) all += char(i);
    EXPECT_EQ(str(CByteArray::fromPercentEncoding(bytes(all).toPercentEncoding())), all);
}

TEST(ByteArrayConversions, IntegerParsing) {
    // Trailing text after a number is tolerated ("12abc" is 12), but a value outside int yields 0
    // with ok false instead of a truncated number. Base 0 picks the base from the prefix, so "010"
    // is octal 8, and base 1 is refused.
    struct Case {
        const char* text;
        int base;
        int value;
        bool ok;
    } cases[] = {
        {" 42", 10, 42, true},        {"abc", 10, 0, false},        {"", 10, 0, false},
        {"4294967296", 10, 0, false}, {"-5", 10, -5, true},         {"12abc", 10, 12, true},
        {"0x1F", 16, 31, true},       {"010", 0, 8, true},          {"2147483647", 10, INT_MAX, true},
        {"-2147483648", 10, INT_MIN, true}, {"2147483648", 10, 0, false},
        {"99999999999999999999", 10, 0, false}, {"7", 1, 0, false}, {"z", 36, 35, true},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected flag makes a call that never writes ok fail
        // the check.
        bool ok = !c.ok;
        EXPECT_EQ(CByteArray(c.text).toInt(&ok, c.base), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = true;
    EXPECT_EQ(CByteArray().toInt(&ok), 0);
    EXPECT_FALSE(ok);
    // The narrow unsigned parser refuses a negative number, while toULongLong further down accepts
    // "-1" and wraps it to the largest value.
    EXPECT_EQ(CByteArray("-1").toUShort(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CByteArray("-1").toShort(&ok), -1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("65535").toUShort(&ok), 65535);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("32768").toShort(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CByteArray("4294967295").toUInt(&ok), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("-1").toULongLong(&ok), 18446744073709551615ull);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("18446744073709551615").toULongLong(&ok), 18446744073709551615ull);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("18446744073709551616").toULongLong(&ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CByteArray("-9223372036854775808").toLongLong(&ok), LLONG_MIN);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("9223372036854775808").toLongLong(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CByteArray("-7").toLong(&ok), -7L);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("123").toInt(), 123);  // ok may be null

    // The byte after the two-byte view is another digit, so a parser that ran past the view would
    // return 321 instead of 32.
    static const char raw[] = "321xyz";
    EXPECT_EQ(CByteArray::fromRawData(raw, 2).toInt(&ok), 32);  // the raw text is terminated first
    EXPECT_TRUE(ok);
}

TEST(ByteArrayConversions, FloatingParsing) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(CByteArray("3.25").toDouble(&ok), 3.25);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CByteArray("x").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);
    // Overflow reports 0 with ok false, not infinity. Infinity is a valid result only when the
    // text spells it out.
    EXPECT_EQ(CByteArray("1e999").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::isinf(CByteArray("inf").toDouble(&ok)));
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(CByteArray("1.5").toFloat(&ok), 1.5f);
    EXPECT_TRUE(ok);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the range must be checked
    // again for the narrower type.
    EXPECT_EQ(CByteArray("1e39").toFloat(&ok), 0.0f);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::isinf(CByteArray("-inf").toFloat(&ok)));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::isnan(CByteArray("nan").toFloat(&ok)));
    EXPECT_TRUE(ok);
}

TEST(ByteArrayConversions, NumberToText) {
    // In base 10 negatives carry a minus sign, but in other bases they print as two's complement
    // of the argument's width: -255 is ffffff01 as int and has 16 digits as long long.
    struct Case {
        CByteArray got;
        const char* expected;
    } cases[] = {
        {CByteArray::number(-255, 16), "ffffff01"},
        {CByteArray::number(-255), "-255"},
        {CByteArray::number(255, 2), "11111111"},
        {CByteArray::number(-1, 16), "ffffffff"},
        {CByteArray::number(35, 36), "z"},
        {CByteArray::number(0u), "0"},
        {CByteArray::number(-255LL, 16), "ffffffffffffff01"},
        {CByteArray::number(LLONG_MIN), "-9223372036854775808"},
        {CByteArray::number(18446744073709551615ull), "18446744073709551615"},
        {CByteArray::number(18446744073709551615ull, 2), "1111111111111111111111111111111111111111111111111111111111111111"},
        {CByteArray::number(3.14159, 'f', 2), "3.14"},
        {CByteArray::number(1.0, 'g', -1), "1"},
        {CByteArray::number(1.5e10, 'e', 3), "1.500e+10"},
        {CByteArray::number(1e300, 'f', 0).left(4), "1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(c.got), c.expected);
    // A 1 followed by 300 places makes 301 characters, far longer than the other results. The
    // table compares only the first four digits because 1e300 has no exact binary form.
    EXPECT_EQ(CByteArray::number(1e300, 'f', 0).size(), 301);

    // The two overloads treat existing content differently: the floating-point one adds its text
    // after "x", the integer one replaces "old".
    CByteArray x("x");
    x.setNum(2.5, 'f', 1);
    EXPECT_EQ(str(x), "x2.5");
    CByteArray y("old");
    y.setNum(42);
    EXPECT_EQ(str(y), "42");
}

TEST(ByteArrayConversions, BufferCodecFrames) {
    const CByteArray abc("abc");
    // A frame is a four-byte length followed by the payload, so three bytes of content need 7.
    EXPECT_EQ(abc.getBufferSize(), 7u);
    char buf[16] = {};
    char* p = buf;
    EXPECT_EQ(abc.encode(p, 6), 0u);  // size + 3 bytes: too small
    // A refused encode must leave the pointer where it was, because the successful call below
    // reuses it.
    EXPECT_EQ(p, buf);
    char* nullBuf = nullptr;
    EXPECT_EQ(abc.encode(nullBuf, 100), 0u);
    EXPECT_EQ(abc.encode(p, 7), 7u);
    EXPECT_EQ(p, buf + 7);
    // The length is stored high byte first. The literal is split before "abc" because those
    // letters are hex digits and would otherwise join the last escape.
    EXPECT_EQ(std::string(buf, 7), std::string("\x00\x00\x00\x03" "abc", 7));

    const char* in = buf;
    CByteArray back;
    EXPECT_EQ(back.decode(in, 7), 7u);
    EXPECT_EQ(str(back), "abc");
    EXPECT_EQ(in, buf + 7);

    // Zero available bytes return 0, while a short header or a prefix larger than the available
    // data returns 0xFFFFFFFF. In the fifth row the caller claims far more bytes than exist, so
    // the decoder must refuse before it copies. The last row is a valid frame with no payload and
    // consumes just its header.
    struct Case {
        std::string frame;
        unsigned length;
        unsigned expected;
    } cases[] = {
        {"", 0, 0u},
        {std::string("\x00\x00", 2), 2, 0xFFFFFFFFu},
        {std::string("\x00\x00\x00\x05" "ab", 6), 6, 0xFFFFFFFFu},
        {std::string("\xFF\xFF\xFF\xFF" "ab", 6), 6, 0xFFFFFFFFu},
        {std::string("\x7F\xFF\xFF\xFF" "ab", 6), 0xFFFFFFFFu, 0xFFFFFFFFu},
        {std::string("\x00\x00\x00\x00", 4), 4, 4u},
    };
    for (const auto& c : cases) {
        const char* q = c.frame.data();
        CByteArray target("keep");
        EXPECT_EQ(target.decode(q, c.length), c.expected) << c.frame.size();
        // On both kinds of refusal neither the read pointer nor the target may change.
        if (c.expected == 0xFFFFFFFFu || c.expected == 0) {
            EXPECT_EQ(q, c.frame.data());
            EXPECT_EQ(str(target), "keep");
        }
    }
    const char* nullIn = nullptr;
    CByteArray t;
    EXPECT_EQ(t.decode(nullIn, 10), 0u);

    char out[32];
    char* w = out;
    EXPECT_EQ(base::qnEncodeBuffer(w, "xyz", 3), 7u);
    EXPECT_EQ(base::qnEncodeBuffer(w, CByteArray("hello")), 9u);
    // Two frames back to back take 7 + 9 bytes, and decoding must read them in the same order.
    EXPECT_EQ(w, out + 16);
    const char* r = out;
    CByteArray first, second;
    EXPECT_EQ(base::qnDecodeBuffer(r, first), 7u);
    EXPECT_EQ(base::qnDecodeBuffer(r, second), 9u);
    EXPECT_EQ(str(first), "xyz");
    EXPECT_EQ(str(second), "hello");

    char v[4];
    char* vp = v;
    const unsigned value = 0x01020304u;
    EXPECT_EQ(base::qnEncodeVar<unsigned int>(vp, value), 4u);
    // The bytes run from high to low, so the encoded form does not depend on the byte order of the
    // host.
    EXPECT_EQ(std::string(v, 4), "\x01\x02\x03\x04");
    const char* vr = v;
    unsigned readBack = 0;
    EXPECT_EQ(base::qnDecodeVar<unsigned int>(vr, readBack), 4u);
    EXPECT_EQ(readBack, value);
}
