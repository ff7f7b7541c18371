// Bytes to hexadecimal text and a type's 32-digit unicode text to bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "OMKKernel/Utils.h"

TEST(KernelHex, HexToStringWritesTwoLowerCaseDigitsPerByte)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x9C};
    // Two digits a byte and the terminator: 9 characters for the 4 bytes.
    char out[2 * sizeof(bytes) + 1];
    // With no zero in the buffer, a terminator that hexToString did not write would show as
    // trailing x characters.
    std::memset(out, 'x', sizeof(out));
    utils::hexToString(bytes, 2, out);
    EXPECT_STREQ(out, "0aff");
    utils::hexToString(bytes, 4, out);
    EXPECT_STREQ(out, "0aff009c");
    // No bytes must still write the terminator, or the "0aff009c" of the call before would remain.
    utils::hexToString(bytes, 0, out);
    EXPECT_STREQ(out, "");
}

TEST(KernelHex, UnicodeToHexReadsExactlyThirtyTwoDigits)
{
    struct Case {
        const char* text;
        bool result;
        unsigned char expected[16];
        size_t checked;  // leading bytes compared
    };
    // Text after the 32nd digit is ignored, and both letter cases are read. A text that stops
    // early gives false but keeps the bytes read so far.
    const Case cases[] = {
        {"00112233445566778899aabbccddeeff and more", true,
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, 16},
        {"00112233445566778899AABBCCDDEEFF", true,
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, 16},
        // 31 digits: the first fifteen bytes and the high half of the last.
        {"0123456789abcdef0123456789abcde", false,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xe0}, 16},
        {"12g4", false, {0x12}, 1},
        {"", false, {}, 0},
    };
    for (const auto& c : cases) {
        unsigned char out[16];
        std::memset(out, 0x5A, sizeof(out));
        EXPECT_EQ(utils::unicodeToHex(c.text, out), c.result) << c.text;
        EXPECT_EQ(std::memcmp(out, c.expected, c.checked), 0) << c.text;
        // Bytes behind the last one written must keep the fill: "12g4" writes 0x12 and leaves
        // bytes 1 to 15 at 0x5A.
        for (size_t i = c.checked + (c.checked < 16 && std::strlen(c.text) % 2 == 1 ? 1 : 0); i < 16; ++i)
            EXPECT_EQ(out[i], 0x5A) << c.text << " byte " << i;
    }
}
