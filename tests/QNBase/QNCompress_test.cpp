/*
 * Checks that qnCompress puts a 4-byte big-endian length in front of a zlib stream, that
 * qnUncompress restores the data, and that a bad frame gives a null array with an exact stderr
 * message. The helpers move bytes in and out of std::string so that comparisons include embedded
 * zeros. Frames are also exchanged with Python's zlib in both directions, which would expose a
 * format error that both functions share.
 */
#include "QNBase/QNCompress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using base::CByteArray;

std::string bytesOf(const CByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

// The pointer is valid only while the string lives unchanged, so callers pass named strings or
// parameters.
const unsigned char* u(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string compressed(const std::string& s, int level = -1) {
    return bytesOf(base::qnCompress(u(s), int(s.size()), level));
}

// One sentence is 45 bytes, so the result is 900 bytes, or 0x384: the length in the first four
// bytes of the Python frame.
std::string fox() {
    std::string s;
    for (int i = 0; i < 20; i++) s += "The quick brown fox jumps over the lazy dog. ";
    return s;
}

// Made by Python: len(d).to_bytes(4, 'big') + zlib.compress(d, 9) for fox().
const std::string kPythonFrame(
    "\x00\x00\x03\x84\x78\xda\x0b\xc9\x48\x55\x28\x2c\xcd\x4c\xce\x56\x48\x2a\xca\x2f\xcf\x53"
    "\x48\xcb\xaf\x50\xc8\x2a\xcd\x2d\x28\x56\xc8\x2f\x4b\x2d\x52\x28\x01\x4a\xe7\x24\x56\x55"
    "\x2a\xa4\xe4\xa7\xeb\x29\x84\x8c\x2a\x1e\x55\x3c\xaa\x98\xda\x8a\x01\x47\xa5\x43\x1c",
    65);

TEST(QNCompress, EmptyAndNullInput) {
    testing::internal::CaptureStderr();
    // A null pointer is accepted with size 0 and gives a frame with no zlib stream. With size 5 it
    // is an error.
    const CByteArray empty = base::qnCompress(nullptr, 0);
    EXPECT_EQ(bytesOf(empty), std::string(4, '\0'));
    EXPECT_TRUE(base::qnUncompress(empty).isNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(base::qnCompress(nullptr, 5).isNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qnCompress: Data is null!\n");
}

TEST(QNCompress, RoundTripsAtEveryLevel) {
    // The fixed seed repeats the same bytes on each run; random data barely compresses, so the
    // output may exceed the input.
    std::mt19937 rng(7);
    std::string random(5000, '\0');
    for (char& c : random) c = char(rng());
    // The zeros come near deflate's largest expansion ratio.
    const std::string cases[] = {"x", "hello", fox(), random, std::string(3000000, '\0')};
    for (const std::string& data : cases) {
        for (int level : {-5, -1, 0, 1, 9, 42}) {
            const std::string frame = compressed(data, level);
            ASSERT_GE(frame.size(), 5u);
            // The uint8_t casts matter where char is signed: 0x84 would sign-extend and fill the
            // upper bits. For fox() the last two bytes are 03 84, giving 3 * 256 + 132 = 900.
            const uint32_t declared = (uint32_t(uint8_t(frame[0])) << 24) |
                                      (uint32_t(uint8_t(frame[1])) << 16) |
                                      (uint32_t(uint8_t(frame[2])) << 8) | uint8_t(frame[3]);
            EXPECT_EQ(declared, data.size());
            EXPECT_EQ(bytesOf(base::qnUncompress(u(frame), int(frame.size()))), data)
                << data.size() << " at level " << level;
        }
    }
    // Levels outside -1..9 are zlib's default.
    EXPECT_EQ(compressed("hello", 42), compressed("hello", -1));
    EXPECT_EQ(compressed("hello", 42).substr(0, 4), std::string("\0\0\0\5", 4));
}

TEST(QNCompress, BadFramesGiveNullWithTheirMessage) {
    const std::string good = compressed(fox());
    std::string damaged = good;
    // Bytes 0-3 hold the length and 4-5 the zlib header, so this damages the deflate data and
    // leaves both headers intact.
    damaged[8] = char(damaged[8] ^ 0x55);
    damaged[9] = char(damaged[9] ^ 0x55);
    std::string declaredSmaller = good;
    declaredSmaller.replace(0, 4, std::string("\0\0\0\1", 4));
    std::string declaredLarger = good;
    // 0x400 is 1024, more than the 900 bytes the stream yields.
    declaredLarger.replace(0, 4, std::string("\0\0\x04\0", 4));
    std::string huge = good;
    huge.replace(0, 4, "\xFF\xFF\xFF\xFF");
    std::string overBound = good;
    // 0x40000001 is one byte above 1 GiB.
    overBound.replace(0, 4, std::string("\x40\0\0\x01", 4));

    const char* corrupted = "qnUncompress: Input data is corrupted\n";
    struct Case {
        const char* name;
        std::string frame;
        const char* message;
    };
    const Case cases[] = {
        {"3 bytes", "abc", corrupted},
        {"length only, not zero", std::string("\1\0\0\0", 4), corrupted},
        {"FF FF FF FF", huge, corrupted},
        {"declared above 1 GiB", overBound, corrupted},
        {"declared beyond what deflate can expand to", std::string("\x01\0\0\0", 4) + good.substr(4),
         corrupted},
        {"declared smaller than the data", declaredSmaller, corrupted},
        {"declared larger than the data", declaredLarger, corrupted},
        {"damaged stream", damaged, "qnUncompress: Z_DATA_ERROR: Input data is corrupted\n"},
        {"stream cut short", good.substr(0, good.size() - 6),
         "qnUncompress: Z_DATA_ERROR: Input data is corrupted\n"},
    };
    for (const auto& c : cases) {
        // Only one stderr capture may be active, so each case fetches its own before the next
        // starts.
        testing::internal::CaptureStderr();
        const CByteArray out = base::qnUncompress(u(c.frame), int(c.frame.size()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(out.isNull()) << c.name;
        EXPECT_EQ(err, c.message) << c.name;
    }

    testing::internal::CaptureStderr();
    EXPECT_TRUE(base::qnUncompress(nullptr, 10).isNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qnUncompress: Data is null\n");
}

TEST(QNCompress, FrameFromPythonZlibIsRestored) {
    EXPECT_EQ(bytesOf(base::qnUncompress(CByteArray(kPythonFrame.data(), int(kPythonFrame.size())))),
              fox());
}

TEST(QNCompress, FrameMadeHereIsRestoredByPythonZlib) {
    if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with zlib is not available";
    std::string data = fox();
    // Adds each byte value once, for 1156 bytes in total; hex on both sides keeps them clear of
    // text encoding.
    for (int i = 0; i < 256; i++) data += char(i);
    const std::string frame = compressed(data, 6);
    std::string hexFrame;
    for (unsigned char c : frame) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", c);
        hexFrame += buf;
    }
    // Hex digits need no shell quoting. A failed assert makes Python exit non-zero, which pclose
    // reports below.
    const std::string cmd =
        "python3 -c \"import sys,zlib;f=bytes.fromhex(sys.argv[1]);d=zlib.decompress(f[4:]);"
        "assert int.from_bytes(f[:4],'big')==len(d);sys.stdout.write(d.hex())\" " +
        hexFrame + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    std::string expect;
    for (unsigned char c : data) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        expect += b;
    }
    EXPECT_EQ(out, expect);
}

}  // namespace
