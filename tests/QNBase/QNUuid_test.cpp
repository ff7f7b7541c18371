/*
 * Checks version 7 UUIDs at two levels: the uuidv7_generate step with a chosen clock, random bytes
 * and predecessor, and the base:: wrappers that use the real clock. The step derives each UUID
 * from the previous one, and its status tells how timestamp and counter moved. Byte-wise
 * comparison is meaningful because the timestamp comes first, most significant byte first,
 * followed by the counter. The last test runs the generator from several threads and looks for
 * duplicates and broken order.
 */
#include "QNBase/QNUuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "QNBase/QNGlobal.h"

namespace {

using Uuid = std::vector<uint8_t>;

// Reads the first 6 bytes as a big-endian 48-bit number of milliseconds: 00 00 00 00 01 F4 gives
// 500.
uint64_t timestampOf(const uint8_t* u) {
    uint64_t ts = 0;
    for (int i = 0; i < 6; i++) ts = (ts << 8) | u[i];
    return ts;
}

// Joins the 42 counter bits, 4 + 8 + 6 + 24. The masks leave out the version in the high half of
// byte 6 and the variant in the top two bits of byte 8.
uint64_t counterOf(const uint8_t* u) {
    return (uint64_t(u[6] & 0x0F) << 38) | (uint64_t(u[7]) << 30) | (uint64_t(u[8] & 0x3F) << 24) |
           (uint64_t(u[9]) << 16) | (uint64_t(u[10]) << 8) | u[11];
}

// Fixed and all different, so results repeat and a byte in the output shows which input byte it
// came from.
const uint8_t kRand[10] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};

TEST(QNUuid, GeneratedUuidsAreVersion7WithRfcVariantAndCurrentTime) {
    for (int i = 0; i < 200; i++) {
        const int64_t before = base::qnGetCurrentMilliSeconds();
        uint8_t u[16];
        ASSERT_TRUE(base::qnGenerateUuid(u));
        const int64_t after = base::qnGetCurrentMilliSeconds();
        EXPECT_EQ(u[6] >> 4, 7);
        EXPECT_EQ(u[8] >> 6, 2);
        const int64_t ts = int64_t(timestampOf(u));
        // Within one process the timestamp may run a little ahead of the
        // clock (counter exhaustion) but never far.
        EXPECT_GE(ts, before - 5);
        EXPECT_LE(ts, after + 5);

        const std::string text = base::qnGenerateUuidString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '7');
        // The variant fixes the top two bits of this digit to binary 10, which leaves only 8, 9, a
        // and b.
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        uint8_t parsed[16];
        EXPECT_TRUE(base::qnUuidFromString(text.c_str(), parsed));
    }
}

TEST(QNUuid, GenerationStepFollowsClockAndCounter) {
    uint8_t prev[16];
    ASSERT_EQ(uuidv7_generate(prev, 1000000, kRand, nullptr), 0);
    EXPECT_EQ(timestampOf(prev), 1000000u);

    struct Case {
        const char* name;
        uint64_t now;
        int8_t status;
        uint64_t expectTs;  // 0: same as previous
        bool counterPlusOne;
    };
    // A clock that is 5 s behind keeps the old timestamp and raises the counter, so order holds.
    // One that is 11 s behind is followed, and the new UUID then sorts before its predecessor.
    const Case cases[] = {
        {"same millisecond", 1000000, 2, 0, true},
        {"back 5 s keeps timestamp", 1000000 - 5000, 2, 0, true},
        {"back 11 s follows clock", 1000000 - 11000, 4, 1000000 - 11000, false},
        {"clock ahead", 1000001, 1, 1000001, false},
    };
    for (const auto& c : cases) {
        uint8_t p[16];
        ASSERT_EQ(uuidv7_generate(p, 1000000, kRand, nullptr), 0);
        uint8_t out[16];
        EXPECT_EQ(uuidv7_generate(out, c.now, kRand, p), c.status) << c.name;
        EXPECT_EQ(timestampOf(out), c.expectTs ? c.expectTs : timestampOf(p)) << c.name;
        if (c.counterPlusOne) {
            EXPECT_EQ(counterOf(out), counterOf(p) + 1) << c.name;
            EXPECT_GT(std::memcmp(out, p, 16), 0) << c.name;
            // A counter step refreshes only the last 4 bytes, from the first 4 random ones.
            EXPECT_EQ(std::memcmp(out + 12, kRand, 4), 0) << c.name;
        } else {
            // A fresh counter uses all 10 random bytes, so the tenth ends up last.
            EXPECT_EQ(out[15], kRand[9]) << c.name;
        }
        EXPECT_EQ(out[6] >> 4, 7) << c.name;
        EXPECT_EQ(out[8] >> 6, 2) << c.name;
    }
}

TEST(QNUuid, CounterExhaustionAndTimestampLimits) {
    uint8_t prev[16];
    std::memset(prev, 0, sizeof prev);
    // Previous timestamp 500, counter at its maximum.
    prev[4] = 0x01;
    prev[5] = 0xF4;
    // The 7 is the version and the F fills the top 4 counter bits. Likewise 0xBF below is variant
    // binary 10 followed by six counter bits set.
    prev[6] = 0x7F;
    prev[7] = 0xFF;
    prev[8] = 0xBF;
    prev[9] = prev[10] = prev[11] = 0xFF;
    ASSERT_EQ(counterOf(prev), 0x3FFFFFFFFFFull);
    uint8_t out[16];
    // The counter cannot grow, so the timestamp moves to 501 although the clock still says 500.
    EXPECT_EQ(uuidv7_generate(out, 500, kRand, prev), 3);
    EXPECT_EQ(timestampOf(out), 501u);

    uint8_t untouched[16];
    std::memset(untouched, 0xEE, sizeof untouched);
    // 2^48 is one more than the timestamp field can hold. The call fails before it writes any
    // output.
    EXPECT_EQ(uuidv7_generate(untouched, 0x1000000000000ull, kRand, nullptr), -1);
    for (uint8_t b : untouched) EXPECT_EQ(b, 0xEE);

    // Overwrites the timestamp only; the full counter set above stays, so neither part can
    // advance.
    std::memset(prev, 0xFF, 6);  // timestamp at the 48-bit maximum, counter maximum
    EXPECT_EQ(uuidv7_generate(untouched, 0xFFFFFFFFFFFFull, kRand, prev), -2);
    for (uint8_t b : untouched) EXPECT_EQ(b, 0xEE);

    EXPECT_EQ(uuidv7_status_n_rand_consumed(2), 4);
    for (int8_t s : {0, 1, 3, 4, -1, -2}) EXPECT_EQ(uuidv7_status_n_rand_consumed(s), 10);
}

TEST(QNUuid, TextFormAndParsing) {
    uint8_t seq[16];
    for (int i = 0; i < 16; i++) seq[i] = uint8_t(i);
    EXPECT_EQ(base::qnUuidToString(seq), "00010203-0405-0607-0809-0a0b0c0d0e0f");

    struct Case {
        const char* text;
        bool ok;
    };
    // Blanks or a brace are skipped in front but not accepted behind. Hyphens must stand at their
    // exact places, and hex digits may be in either case.
    const Case cases[] = {
        {"00010203-0405-0607-0809-0a0b0c0d0e0f", true},
        {"00010203-0405-0607-0809-0A0B0C0D0E0F", true},
        {"{00010203-0405-0607-0809-0a0b0c0d0e0f", true},
        {"  00010203-0405-0607-0809-0a0b0c0d0e0f", true},
        {"00010203-0405-0607-0809-0a0b0c0d0e0f}", false},
        {"000102030405-0607-0809-0a0b0c0d0e0f", false},
        {"0001020-30405-0607-0809-0a0b0c0d0e0f", false},
        {"00010203-0405-0607-0809-0a0b0c0d0e0", false},
        {"00010203-0405-0607-0809-0a0b0c0d0e0g", false},
        {"", false},
        {"{}-", false},
    };
    for (const auto& c : cases) {
        uint8_t out[16];
        EXPECT_EQ(base::qnUuidFromString(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::memcmp(out, seq, 16), 0) << c.text;
        }
    }
}

TEST(QNUuid, ConcurrentGenerationIsUniqueAndOrderedPerThread) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    // Sized before the threads start, so the outer vector never moves, and each thread touches
    // only its own element. No lock is needed.
    std::vector<std::vector<Uuid>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&made, t] {
            made[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; i++) {
                Uuid u(16);
                base::qnGenerateUuid(u.data());
                made[t].push_back(u);
            }
        });
    }
    // The lists may be read only after every writer has been joined.
    for (auto& th : threads) th.join();

    std::set<Uuid> all;
    for (const auto& list : made) {
        // Order is required within one thread's list only; nothing is claimed between threads.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    // The set drops repeats, so any size below 8 * 2000 = 16000 means that a UUID was issued
    // twice.
    EXPECT_EQ(all.size(), size_t(kThreads * kPerThread));
}

}  // namespace
