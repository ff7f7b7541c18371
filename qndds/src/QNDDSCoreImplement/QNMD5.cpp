/*
 * Computes a 16-byte digest from input that may arrive in pieces of any length. Input gathers in a
 * 64-byte buffer, and each full block is mixed into four state words, while a 64-bit count tracks
 * the bits taken in. Finalising feeds the padding and the saved count through the same update
 * path, then stores the state as the digest. After that further input is ignored, and only then do
 * the two read methods succeed.
 */
#include "QNMD5.h"

#include <stdio.h>
#include <string.h>

namespace {

inline QN_UINT32 rotl(QN_UINT32 x, int n)
{
    // n must stay within 1 to 31, as a shift by 32 would be undefined; the shift table holds 4 to
    // 23.
    return (x << n) | (x >> (32 - n));
}

inline QN_UINT32 F(QN_UINT32 x, QN_UINT32 y, QN_UINT32 z) { return (x & y) | (~x & z); }
inline QN_UINT32 G(QN_UINT32 x, QN_UINT32 y, QN_UINT32 z) { return (x & z) | (y & ~z); }
inline QN_UINT32 H(QN_UINT32 x, QN_UINT32 y, QN_UINT32 z) { return x ^ y ^ z; }
inline QN_UINT32 I(QN_UINT32 x, QN_UINT32 y, QN_UINT32 z) { return y ^ (x | ~z); }

// Per-step shift amounts, by round.
const int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32).
const QN_UINT32 T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// A single 1 bit followed by zeros; the remaining elements are zero-initialised.
const QN_UINT8 PADDING[64] = {0x80};

// Writes each word low byte first whatever the host's byte order, so digests agree across
// machines.
void encode(QN_UINT8* out, const QN_UINT32* in, unsigned words)
{
    for (unsigned i = 0; i < words; ++i) {
        out[4 * i] = static_cast<QN_UINT8>(in[i]);
        out[4 * i + 1] = static_cast<QN_UINT8>(in[i] >> 8);
        out[4 * i + 2] = static_cast<QN_UINT8>(in[i] >> 16);
        out[4 * i + 3] = static_cast<QN_UINT8>(in[i] >> 24);
    }
}

}  // namespace

QNMD5::QNMD5()
{
    init();
}

// A null pointer or zero length gives the digest of the empty message, since update() then adds
// nothing.
QNMD5::QNMD5(const void* bytes, QN_UINT32 length)
{
    init();
    update(bytes, length);
    finalize();
}

void QNMD5::init()
{
    finalized = false;
    memset(buffer, 0, sizeof(buffer));
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    memset(digest, 0, sizeof(digest));
}

void QNMD5::transform(const QN_UINT8 block[64])
{
    QN_UINT32 x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<QN_UINT32>(block[4 * i]) | (static_cast<QN_UINT32>(block[4 * i + 1]) << 8) |
               (static_cast<QN_UINT32>(block[4 * i + 2]) << 16) |
               (static_cast<QN_UINT32>(block[4 * i + 3]) << 24);
    }
    QN_UINT32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        QN_UINT32 f;
        int g;
        int round = i / 16;
        switch (round) {
        case 0:
            f = F(b, c, d);
            g = i;
            break;
        case 1:
            f = G(b, c, d);
            // Each round visits all 16 words in its own order: here i = 16, 17, 18 read words 1,
            // 6, 11.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = H(b, c, d);
            g = (3 * i + 5) % 16;
            break;
        default:
            f = I(b, c, d);
            g = (7 * i) % 16;
            break;
        }
        QN_UINT32 tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + T[i] + x[g], S[round][i % 4]);
        a = tmp;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void QNMD5::update(const void* bytes, QN_UINT32 length)
{
    if (finalized || bytes == NULL || length == 0) {
        return;
    }
    const QN_UINT8* input = static_cast<const QN_UINT8*>(bytes);
    // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64.
    QN_UINT32 index = (count[0] >> 3) & 0x3F;
    // The bit count is 64 bits over two words, low word first.
    QN_UINT32 bitsLow = length << 3;
    count[0] += bitsLow;
    if (count[0] < bitsLow) {
        ++count[1];
    }
    // The three bits lost by length << 3 belong in the high word: 0x20000000 bytes add 0 to the
    // low word and 1 here.
    count[1] += length >> 29;

    QN_UINT32 partLen = 64 - index;
    QN_UINT32 i = 0;
    // With 60 bytes waiting and 70 arriving, 4 complete the buffer, the next 64 are transformed
    // straight from the input and 2 are left to store.
    if (length >= partLen) {
        memcpy(&buffer[index], input, partLen);
        transform(buffer);
        for (i = partLen; i + 63 < length; i += 64) {
            transform(&input[i]);
        }
        index = 0;
    }
    memcpy(&buffer[index], &input[i], length - i);
}

void QNMD5::finalize()
{
    if (finalized) {
        return;
    }
    QN_UINT8 bits[8];
    // The count must be saved before padding, because update() counts the padding too.
    encode(bits, count, 2);
    QN_UINT32 index = (count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8-byte count: index 3 takes 53 bytes, while
    // index 60 takes 60 and spills into another block.
    QN_UINT32 padLen = (index < 56) ? (56 - index) : (120 - index);
    update(PADDING, padLen);
    update(bits, 8);
    encode(digest, state, 4);
    memset(buffer, 0, sizeof(buffer));
    // Set only now, since update() would otherwise have ignored the padding.
    finalized = true;
}

QN_INT32 QNMD5::getDigest(QN_UINT8* digestOut) const
{
    if (!finalized || digestOut == NULL) {
        return -1;
    }
    memcpy(digestOut, digest, sizeof(digest));
    return 0;
}

QN_INT32 QNMD5::hexDigest(char* hexOut) const
{
    if (!finalized || hexOut == NULL) {
        return -1;
    }
    for (int i = 0; i < 16; ++i) {
        // Size 3 covers two digits and a NUL, which the next pair overwrites.
        snprintf(hexOut + 2 * i, 3, "%02x", digest[i]);
    }
    hexOut[32] = '\0';
    return 0;
}
