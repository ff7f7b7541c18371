// The announcement schedule and the reply suppression window.
#include "PDataResendDuration.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDataSuppression.h"

TEST(PDataResendDuration, IntervalsGrowToAlmostThePeriod)
{
    struct Case {
        DDS_Duration_t period;
        std::vector<QN_UINT64> intervals;  // the sixth and seventh repeat the fifth
    } cases[] = {
        {{30, 0}, {3052, 6787, 11602, 18388, 29989, 29989, 29989}},
        {{1, 0}, {101, 224, 382, 605, 986, 986, 986}},
        {{100, 0}, {10175, 22628, 38682, 61309, 99990, 99990, 99990}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period.sec);
        PDataResendDuration d;
        PDataResendDurationInitial(&d, &c.period);
        EXPECT_EQ(d.m_timeDecNum, 5u);
        // The first interval comes from its own call and the later ones through the pointer given
        // to the next call, so seven expected values take one first call and six next calls.
        QN_UINT64 ms = PDataResendDurationFirstDuration(&d);
        std::vector<QN_UINT64> got = {ms};
        for (size_t i = 1; i < c.intervals.size(); i++) {
            PDataResendDurationGetNextDuration(&d, &ms);
            got.push_back(ms);
        }
        EXPECT_EQ(got, c.intervals);
        // Six next calls leave the counter at 5, equal to m_timeDecNum: it stops at the last step,
        // and the interval stays there too, at 29989 ms for a period of 30 s.
        EXPECT_EQ(d.m_timerDecCounter, 5u);
        PDataResendDurationDestroy(&d);
    }
}

TEST(PDataSuppression, OneReplyPerWindow)
{
    PDataSuppression s;
    const DDS_Duration_t window = {0, 10000000};
    PDataSuppressionInitial(&s, &window);
    EXPECT_TRUE(PdataSuppressionReplyRequest(&s));  // the first is always granted
    EXPECT_FALSE(PdataSuppressionReplyRequest(&s));
    struct Case {
        QN_UINT32 agoNs;
        bool granted;
    } cases[] = {{5000000, false}, {9000000, false}, {10000000, true}, {50000000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agoNs);
        DDS_Time_t now;
        QNGetNowTime(&now);
        const DDS_Duration_t ago = {0, c.agoNs};
        // The last grant is moved into the past instead of sleeping. With a window of 10 ms, an
        // age of 9 ms leaves 1 ms for the call to run and still be refused, while an age of
        // exactly 10 ms is already granted.
        s.m_lastRequestReply = DurationSub(&now, &ago);
        EXPECT_EQ(PdataSuppressionReplyRequest(&s), c.granted);
    }
}
