/*
 * Checks an MD5 class against the digests published in RFC 1321, feeding each input once whole
 * through the constructor and once in pieces through update and finalize, and checks that a digest
 * can be read only after finalize has run.
 */
#include "QNMD5.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

TEST(QNMD5, PassesTheRfc1321Suite)
{
    struct Case {
        const char* input;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        char hex[33];
        QNMD5 whole(c.input, static_cast<QN_UINT32>(strlen(c.input)));
        ASSERT_EQ(whole.hexDigest(hex), 0);
        EXPECT_STREQ(hex, c.hex) << c.input;

        // Fed in uneven pieces it gives the same digest.
        QNMD5 pieces;
        size_t len = strlen(c.input);
        // Piece lengths run 1, 3, 7, 15, 31 and so on; the 80-byte input is cut as 1+3+7+15+31+23,
        // so its last piece crosses the 64-byte MD5 block boundary. Empty input makes no update
        // call at all.
        for (size_t off = 0, step = 1; off < len; off += step, step = step * 2 + 1) {
            size_t n = std::min(step, len - off);
            pieces.update(c.input + off, static_cast<QN_UINT32>(n));
        }
        pieces.finalize();
        ASSERT_EQ(pieces.hexDigest(hex), 0);
        EXPECT_STREQ(hex, c.hex) << c.input;
    }
}

TEST(QNMD5, DigestOnlyOnceFinalised)
{
    QNMD5 md5;
    QN_UINT8 digest[16];
    char hex[33];
    md5.update("abc", 3);
    EXPECT_EQ(md5.getDigest(digest), -1);
    EXPECT_EQ(md5.hexDigest(hex), -1);
    md5.finalize();
    // A repeated finalize must leave the digest of "abc" as it is, hence 0x90 first and 0x72 last.
    md5.finalize();
    md5.update("more", 4);  // ignored once finalised
    ASSERT_EQ(md5.getDigest(digest), 0);
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
}
