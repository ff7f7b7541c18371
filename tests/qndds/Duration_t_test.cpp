#include <gtest/gtest.h>

#include <string.h>

#include <cstdio>
#include <string>

#include "Duration_t.h"

namespace {

DDS_Duration_t D(DDS_Long s, DDS_ULong ns)
{
    DDS_Duration_t d = {s, ns};
    return d;
}

void expectEq(const DDS_Duration_t& got, const DDS_Duration_t& want, const std::string& what)
{
    EXPECT_EQ(got.sec, want.sec) << what;
    EXPECT_EQ(got.nanosec, want.nanosec) << what;
}

TEST(Duration, AddCarriesOnceAndSaturatesAtInfinity)
{
    struct Case {
        DDS_Duration_t a, b, want;
    } cases[] = {
        {D(1, 999999999), D(0, 1), D(2, 0)},
        {D(1, 500000000), D(2, 600000000), D(4, 100000000)},
        {D(0x7FFFFFFF, 999999999), D(0, 1), INFINITE_DURATION},
        {D(0x7FFFFFF0, 0), D(100, 0), INFINITE_DURATION},
        {D(1, 0), INFINITE_DURATION, INFINITE_DURATION},
        {D(5, 0), D(-3, 0), D(2, 0)},
    };
    for (const Case& c : cases) {
        std::string what = std::to_string(c.a.sec) + "+" + std::to_string(c.b.sec);
        expectEq(DurationAdd(&c.a, &c.b), c.want, what);
        expectEq(c.a + c.b, c.want, what);
    }
}

TEST(Duration, SubBorrowsWithoutSaturation)
{
    struct Case {
        DDS_Duration_t a, b, want;
    } cases[] = {
        {D(5, 0), D(3, 500000000), D(1, 500000000)},
        {D(3, 0), D(5, 0), D(-2, 0)},
        {D(2, 100), D(2, 100), D(0, 0)},
        {D(-0x7FFFFFFF - 1, 0), D(1, 0), D(0x7FFFFFFF, 0)},
    };
    for (const Case& c : cases) {
        expectEq(DurationSub(&c.a, &c.b), c.want, std::to_string(c.a.sec));
        expectEq(c.a - c.b, c.want, std::to_string(c.a.sec));
    }
}

TEST(Duration, CompareAndOperatorsOrderSecondsSignedNanosUnsigned)
{
    struct Case {
        DDS_Duration_t a, b;
        int want;
    } cases[] = {
        {D(-1, 0), D(0, 0), -1},
        {D(2, 5), D(2, 4), 1},
        {D(7, 7), D(7, 7), 0},
        {D(0, 0xFFFFFFFF), D(1, 0), -1},
        {INFINITE_DURATION, D(0x7FFFFFFF, 999999999), 1},
        {INVALID_DURATION, ZERO_DURATION, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationCompare(&c.a, &c.b), c.want) << c.a.sec << "," << c.a.nanosec;
        EXPECT_EQ(c.a == c.b, c.want == 0);
        EXPECT_EQ(c.a < c.b, c.want < 0);
        EXPECT_EQ(c.a <= c.b, c.want <= 0);
        EXPECT_EQ(c.a > c.b, c.want > 0);
        EXPECT_EQ(c.a >= c.b, c.want >= 0);
    }
}

TEST(Duration, ConversionsTruncateAndKeepSpecialValuesRaw)
{
    expectEq(DurationFromMillis(1500), D(1, 500000000), "ms");
    expectEq(DurationFromMicros(2000001), D(2, 1000), "us");
    expectEq(DurationFromNanos(0xFFFFFFFFu), D(4, 294967295), "ns");
    expectEq(DurationFromSec(0x80000000u), D(-0x7FFFFFFF - 1, 0), "sec wraps");

    struct Case {
        DDS_Duration_t d;
        QN_UINT64 ms, us;
    } cases[] = {
        {D(2, 999999), 2000, 2000999},
        {INFINITE_DURATION, 2147483651294ull, 2147483651294967ull},
        {D(-1, 0), (QN_UINT64)-1000, (QN_UINT64)-1000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationGetMillisec(&c.d), c.ms);
        EXPECT_EQ(DurationGetMicrosec(&c.d), c.us);
    }
}

TEST(Duration, ConstantsHoldTheirValues)
{
    struct Case {
        const DDS_Duration_t* d;
        DDS_Duration_t want;
    } cases[] = {
        {&INFINITE_DURATION, D(0x7FFFFFFF, 0xFFFFFFFF)}, {&INVALID_DURATION, D(-1, 0xFFFFFFFF)},
        {&DDS_TIME_INFINITE, D(0x7FFFFFFF, 0xFFFFFFFF)}, {&DDS_TIME_INVALID, D(-1, 0xFFFFFFFF)},
        {&DEFALUT_HB_RESP_DELAY, D(0, 100000000)},       {&DEFALUT_NACK_RESP_DELAY, D(0, 200000000)},
        {&DEFALUT_UPDATE_PARTICIPANT, D(30, 0)},         {&DEFALUT_PARTICIPANT_LEASE, D(100, 0)},
        {&DEFALUT_REFRESH_UNACK, D(0, 10000000)},        {&DEFAULT_DATAP_SUPPRESSION, D(0, 10000000)},
        {&DEFALUT_MAX_BLOCKING_TIME, D(0, 100000000)},   {&DEFALUT_HB_PERIOD, D(1, 0)},
    };
    for (const Case& c : cases) {
        expectEq(*c.d, c.want, "constant");
    }
    EXPECT_EQ(g_clockId, CLOCK_MONOTONIC);
}

TEST(Duration, NowTimeNeverGoesBackwardsOnTheDefaultClock)
{
    DDS_Time_t prev;
    QNGetNowTime(&prev);
    for (int i = 0; i < 10000; ++i) {
        DDS_Time_t now;
        QNGetNowTime(&now);
        ASSERT_LE(DurationCompare(&prev, &now), 0);
        ASSERT_LE(now.nanosec, 999999999u);
        prev = now;
    }
}

TEST(Duration, TimeStringsUseTheirFormatsAndReturnEpochMillis)
{
    char buf1[64];
    char buf2[64];
    QN_INT64 ms1 = QNGetNowTimeString(buf1);
    QN_INT64 ms2 = QNGetNowTimeString2(buf2);
    int y, mo, d, h, mi, s, ms;
    char tail;
    ASSERT_EQ(sscanf(buf1, "%d-%d-%d %d:%d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail), 7) << buf1;
    EXPECT_EQ(strlen(buf1), 23u);
    EXPECT_EQ(ms1 % 1000, ms);
    ASSERT_EQ(sscanf(buf2, "%d-%d-%d-%d-%d-%d-%d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail), 7) << buf2;
    EXPECT_EQ(strchr(buf2, ' '), nullptr);
    EXPECT_EQ(strchr(buf2, ':'), nullptr);
    EXPECT_GE(ms2, ms1);
    EXPECT_GT(ms1, 1600000000000LL);
}

}  // namespace
