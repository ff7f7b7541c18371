// The clock records byte for byte, the topic names, the time-value
// arithmetic, the client identity and the intake of received octets.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "ClockService/src/cs_clock_define_private.h"

namespace {

// Shows the bytes in memory order, so on a little-endian machine a number appears with its lowest
// byte first: 500, which is 0x1f4, in eight bytes gives f401000000000000.
std::string hex(const void* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

timespec ts(long long s, long ns) { return timespec{static_cast<time_t>(s), ns}; }

TEST(ClockRecords, ClockTimeImage)
{
    // The record is 32 bytes without gaps: 8 for the clock id, 4 each for state and type, 8 each
    // for seconds and nanoseconds.
    cs::ClockTime t;
    t.clockId = 1;
    t.state = cs_CLOCK_RUNNING;
    t.type = cs_CLOCK_FORCE_TYPE;
    t.galt = ts(3, 500);
    EXPECT_EQ("0100000000000000" "02000000" "02000000" "0300000000000000" "f401000000000000", hex(&t, sizeof t));
}

TEST(ClockRecords, AdvanceTimeImage)
{
    cs::AdvanceTime a;
    a.clockId = 0x1a2b;
    // Sixteen different values show that the client id is stored in index order, between the clock
    // id and the time, in a record of 40 bytes.
    for (int i = 0; i < 16; ++i) a.clientId.value[i] = static_cast<unsigned char>(i);
    a.advanceTime = ts(2, 0);
    EXPECT_EQ("2b1a000000000000" "000102030405060708090a0b0c0d0e0f" "0200000000000000" "0000000000000000",
              hex(&a, sizeof a));
}

TEST(ClockRecords, FreeTypeClockCmdImage)
{
    cs::FreeTypeClockCmd c;
    c.clockId = 1;
    c.speed = 2.0;
    c.cmd = cs_FREE_TYPE_CLOCK_CMD_RUN;
    c.runLogicTime = ts(10, 0);
    c.pauseLogicTime = ts(20, 0);
    // The four zero bytes after the command are the padding. The 32 zero digits are the 16 bytes
    // of a time this test leaves unset, between the run and pause logic times; 0x14 is the 20 s of
    // the pause. Together 72 bytes.
    EXPECT_EQ("0100000000000000" "0000000000000040" "01000000" "00000000" "0a00000000000000" "0000000000000000" +
                  std::string(32, '0') + "1400000000000000" "0000000000000000",
              hex(&c, sizeof c));
}

TEST(ClockRecords, FreshFreeTypeClockCmdIsZeroButSpeedOne)
{
    cs::FreeTypeClockCmd c;
    // 000000000000f03f is the double 1.0 in little-endian order; the 112 digits after it are the
    // remaining 56 of the 72 bytes.
    EXPECT_EQ("0000000000000000" "000000000000f03f" + std::string(112, '0'), hex(&c, sizeof c));
}

TEST(ClockRecords, SuffixAndTopicNames)
{
    // The suffix is an underscore and 16 lowercase hex digits, padded with zeros, so it has the
    // same length for small and large ids.
    EXPECT_EQ("_0000000000001a2b", get_suffix_from_clock_id(0x1A2B));
    EXPECT_EQ("_ffffffffffffffff", get_suffix_from_clock_id(~0ull));
    EXPECT_EQ("cs_glat_all_msg_0000000000000001", cs::GALT_TOPIC + get_suffix_from_clock_id(1));
    EXPECT_STREQ("cs_free_type_clock_cmd_msg", cs::FREE_TYPE_CLOCK_CMD_TOPIC);
    EXPECT_STREQ("cs_advance_logic_time_msg", cs::ADVANCE_LOGIC_TIME_TOPIC);
}

TEST(ClockRecords, TimeValueArithmetic)
{
    struct Case {
        const char* what;
        timespec got;
        timespec expected;
    };
    // These three wrappers turn functions with an output parameter into expressions, so each case
    // fits on one row of the table.
    auto run = [](void (*f)(const timespec&, const timespec&, timespec&), timespec a, timespec b) {
        timespec out;
        f(a, b, out);
        return out;
    };
    auto ms = [](timespec a, int32_t m) {
        timespec out;
        cs_add_timespec_ms(a, m, out);
        return out;
    };
    auto mul = [](timespec a, double r) {
        timespec out;
        cs_multiply_timespec(a, r, out);
        return out;
    };
    timespec speed;
    // The result is the first time plus the elapsed time scaled by the speed: 10 + (102 - 100) x
    // 2.0 = 14 s.
    cs_speed_timespec(ts(10, 0), ts(100, 0), ts(102, 0), 2.0, speed);
    // Results stay normalized, with nanoseconds from 0 to 999999999: 100 - 200 ns borrows a second
    // and leaves 999999900. The product saturates at INT64_MAX nanoseconds in total, hence the
    // quotient and remainder by 1000000000, while sum and difference saturate in the seconds.
    const Case cases[] = {
        {"5 s 100 ns - 2 s 200 ns", run(cs_subtract_timespec, ts(5, 100), ts(2, 200)), ts(2, 999999900)},
        {"subtraction without borrow", run(cs_subtract_timespec, ts(5, 300), ts(2, 200)), ts(3, 100)},
        {"addition carrying", run(cs_add_timespec, ts(1, 600000000), ts(2, 700000000)), ts(4, 300000000)},
        {"addition without carry", run(cs_add_timespec, ts(1, 1), ts(2, 2)), ts(3, 3)},
        {"1.9 s + 250 ms", ms(ts(1, 900000000), 250), ts(2, 150000000)},
        {"1.9 s - 250 ms", ms(ts(1, 900000000), -250), ts(1, 650000000)},
        {"1.9 s + 2500 ms", ms(ts(1, 900000000), 2500), ts(4, 400000000)},
        {"3 s x 0.5", mul(ts(3, 0), 0.5), ts(1, 500000000)},
        {"3 s x 0", mul(ts(3, 0), 0.0), ts(0, 0)},
        {"1.5 s x 3", mul(ts(1, 500000000), 3.0), ts(4, 500000000)},
        {"speed: 10 s + 2 s x 2.0", speed, ts(14, 0)},
        // Received values may hold anything: the sums saturate rather than overflow.
        {"saturating sum", run(cs_add_timespec, ts(INT64_MAX, 0), ts(1, 0)), ts(INT64_MAX, 0)},
        {"saturating difference", run(cs_subtract_timespec, ts(INT64_MIN, 0), ts(1, 0)), ts(INT64_MIN, 0)},
        {"saturating product", mul(ts(INT64_MAX, 0), 2.0), ts(INT64_MAX / 1000000000, INT64_MAX % 1000000000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected.tv_sec, c.got.tv_sec) << c.what;
        EXPECT_EQ(c.expected.tv_nsec, c.got.tv_nsec) << c.what;
    }
    // Seconds decide first and nanoseconds only break a tie: 2 s 0 ns is later than 1 s 999999999
    // ns.
    EXPECT_EQ(-1, cs_compare_timespec(ts(1, 5), ts(2, 0)));
    EXPECT_EQ(1, cs_compare_timespec(ts(2, 0), ts(1, 999999999)));
    EXPECT_EQ(-1, cs_compare_timespec(ts(1, 4), ts(1, 5)));
    EXPECT_EQ(0, cs_compare_timespec(ts(1, 5), ts(1, 5)));
}

TEST(ClockRecords, IdentityBytesKeepTheirRanges)
{
    // Many fresh identities are tried because arbitrary bytes could have the right upper halves by
    // chance; only those four bits are fixed, the lower ones may vary.
    for (int i = 0; i < 10000; ++i) {
        const CS_GUID g;
        ASSERT_EQ(0x40, g.value[6] & 0xF0) << i;
        ASSERT_EQ(0x80, g.value[8] & 0xF0) << i;
    }
}

TEST(ClockRecords, IdentityOrderIsByUnsignedBytes)
{
    CS_GUID a(CS_GUID::Zero{});
    CS_GUID b(CS_GUID::Zero{});
    // As a signed char 0x80 would be -128 and sort below 0. The 0x7F in the last byte of `a` shows
    // that the first differing byte decides.
    b.value[0] = 0x80;
    a.value[15] = 0x7F;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a != b);
    CS_GUID c = b;
    EXPECT_TRUE(c == b);
}

TEST(ClockRecords, ProcessIdentityIsOneForConcurrentFirstUses)
{
    // Sized before the threads start, so the elements never move and each thread writes only its
    // own one without a lock.
    std::vector<const CS_GUID*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &CS_GUID::ProcessGUID(); });
    }
    for (std::thread& t : threads) t.join();
    // Addresses are compared, not contents: all threads must get the very same object, not equal
    // copies.
    for (const CS_GUID* g : seen) EXPECT_EQ(seen[0], g);
    const CS_GUID& g = CS_GUID::ProcessGUID();
    int32_t pid = 0;
    // Bytes 0 to 3 hold the address and 4 to 7 the process id, both in the machine's byte order.
    // They are copied out because a byte array need not be aligned for an int32_t.
    std::memcpy(&pid, g.value + 4, 4);
    EXPECT_EQ(static_cast<int32_t>(getpid()), pid);
    EXPECT_EQ(0x80, g.value[8] & 0xF0);
    const std::vector<uint32_t> local = GetLocalIP();
    uint32_t address = 0;
    std::memcpy(&address, g.value, 4);
    EXPECT_EQ(local.empty() ? 0x7F000001u : local.front(), address);
}

// In a child with a host name of its own that no resolver knows.
TEST(ClockRecords, UnresolvableHostGivesLoopbackInIdentity)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Gives the child a host name of its own, so that sethostname leaves the machine's name
        // alone. This needs privileges; exit code 77 tells the parent to skip, 2 means an address
        // was found after all, 3 a wrong identity.
        if (unshare(CLONE_NEWUTS) != 0) _exit(77);
        const char name[] = "clock-identity-unresolvable.invalid";
        if (sethostname(name, sizeof name - 1) != 0) _exit(77);
        if (!GetLocalIP().empty()) _exit(2);
        const CS_GUID& g = CS_GUID::ProcessGUID();
        // 0x7F000001, the loopback address, as it lies in little-endian memory.
        const unsigned char loopback[4] = {0x01, 0x00, 0x00, 0x7F};
        // _exit ends the child here; returning would let it carry on with the parent's test run.
        _exit(std::memcmp(g.value, loopback, 4) == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(pid, childtest::reapWithin(pid, &status));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no UTS namespace of its own";
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(ClockRecords, IntakeTakesOnlyWholeRecords)
{
    unsigned char buf[80];
    // The bytes run from 1 to 80, none zero and none repeated, so a shifted or skipped copy would
    // show.
    for (size_t i = 0; i < sizeof buf; ++i) buf[i] = static_cast<unsigned char>(i + 1);
    struct Case {
        size_t length;
        bool galt, cmd, advance;
    };
    // A clock time needs exactly 32 octets and a command exactly 72. An advance message is taken
    // at 40 and also at 72, where only the first 40 octets count; one octet more or less is
    // refused.
    const Case cases[] = {
        {0, false, false, false},  {31, false, false, false}, {32, true, false, false},
        {33, false, false, false}, {39, false, false, false}, {40, false, false, true},
        {41, false, false, false}, {71, false, false, false}, {72, false, true, true},
        {73, false, false, false}, {80, false, false, false},
    };
    for (const Case& c : cases) {
        cs::ClockTime t;
        cs::FreeTypeClockCmd f;
        cs::AdvanceTime a;
        EXPECT_EQ(c.galt, cs::readClockTime(buf, c.length, t)) << c.length;
        EXPECT_EQ(c.cmd, cs::readFreeTypeClockCmd(buf, c.length, f)) << c.length;
        EXPECT_EQ(c.advance, cs::readAdvanceTime(buf, c.length, a)) << c.length;
        if (c.advance) {
            EXPECT_EQ(0, std::memcmp(&a, buf, sizeof a)) << "the first 40 octets of " << c.length;
        }
        if (c.cmd) {
            // The octets at the padding's place, 20 to 23, hold 21 to 24, so a plain copy of the
            // buffer would not give 0.
            EXPECT_EQ(0u, f.padding) << "padding is ignored";
        }
    }
    cs::ClockTime t;
    // The length is valid here, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(cs::readClockTime(nullptr, 32, t));
}

TEST(ClockRecords, DottedAddress)
{
    // The highest byte comes first: 0xC0A80AFF splits into C0, A8, 0A and FF, that is
    // 192.168.10.255.
    EXPECT_EQ("127.0.0.1", IPToString(0x7F000001u));
    EXPECT_EQ("192.168.10.255", IPToString(0xC0A80AFFu));
    EXPECT_EQ(static_cast<int32_t>(getpid()), CurrentProcessId());
}

}  // namespace
