// Message counters and the message statistics sample: layouts, lying
// counts, registration and counting across threads.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DDSMsgStatisticsInfoTypeSupport.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "FactorySupport.h"
#include "QNEndian.h"

namespace {

// Checks the message statistics sample in its serialized form and the counters that feed it. write
// and read carry a sample through a plain byte buffer, and word picks single values out of it in
// the stream's byte order. Hand-made streams then test how impossible element counts are refused.
// The threading test leaves serialization out: several threads count into one shared
// QNMsgStatisticsInfo while another keeps copying it, and the exact totals are compared after all
// have been joined.
struct Written {
    std::vector<QN_INT8> buf;
    QN_UINT32 size;
    DDS_Long result;
};

// A sample with n elements takes 8 + 512 * n bytes when n is at least 1, so the default room holds
// three (1544 bytes) but not four (2056). Pass a larger room for more.
Written write(const DDSMsgStatisticsInfo& s, bool little, QN_UINT32 room = 2048)
{
    Written w{std::vector<QN_INT8>(room), 0, 0};
    CDRSerializer* c = CDRSerializerInitialWBuf(w.buf.data(), room, little);
    w.result = DDSMsgStatisticsInfoSerialize(&s, c);
    w.size = c->m_tgaMsgBlock->m_wrPtr;
    CDRSerializerDestoryBuffer(c);
    w.buf.resize(w.size);
    return w;
}

// Unlike the log message helper, this one does not capture stdout, so a caller that expects a
// refusal can capture around it.
DDS_Long read(std::vector<QN_INT8> bytes, bool little, DDSMsgStatisticsInfo* out)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(bytes.data(), (QN_UINT32)bytes.size(), little);
    DDS_Long r = DDSMsgStatisticsInfoDeserialize(out, d, nullptr);
    CDRDeserializerDestoryBuffer(d);
    return r;
}

QN_UINT32 word(const std::vector<QN_INT8>& b, size_t at, bool little)
{
    QN_UINT32 v;
    memcpy(&v, b.data() + at, 4);
    return little == QNHostIsLittleEndian() ? v : SwitchEndian32(v);
}

TEST(DDSMsgStatisticsInfo, LaysOutCountGuidPaddingAndCountersInBothOrders)
{
    DDSMsgStatisticsInfo s;
    ASSERT_TRUE(DDSMsgStatisticsInfoInitialize(&s));
    for (bool little : {true, false}) {
        Written empty = write(s, little);
        EXPECT_EQ(empty.result, 0);
        // An empty sequence is just its count, and four zero bytes read the same in either byte
        // order.
        EXPECT_EQ(empty.buf, std::vector<QN_INT8>(4, 0));
        EXPECT_EQ(DDSMsgStatisticsInfoGetSerializedSampleSize(&s, 0), 4u);
    }
    DDSEntityMsgStatisticsInfo e;
    DDSEntityMsgStatisticsInfoInitialize(&e);
    for (int i = 0; i < 16; ++i) {
        e.guid[i] = (QN_UINT8)(0xA0 + i);
    }
    for (QN_UINT32 k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
        e.sendCount[k] = k;
        e.recvCount[k] = 100 + k;
    }
    e.sampleCount = 7;
    e.sampleSize = 0x0102030405060708ull;
    ASSERT_TRUE(DDSEntityMsgStatisticsInfoSeq_append_autosize(&s.statisticsInfos, &e));
    EXPECT_EQ(DDSEntityMsgStatisticsInfoGetSerializedSampleSize(&e, 0), 512u);
    // The second argument is the offset the element starts at, and it changes the padding. From 0
    // the GUID ends at 16, already aligned for the 8-byte counters. From 4 it ends at 20 and needs
    // 4 bytes more, so the size grows from 512 to 516.
    EXPECT_EQ(DDSEntityMsgStatisticsInfoGetSerializedSampleSize(&e, 4), 516u);
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        Written one = write(s, little);
        ASSERT_EQ(one.result, 0);
        // The 4 bytes of the count and the 516 of an element starting at offset 4.
        ASSERT_EQ(one.size, 520u);
        EXPECT_EQ(DDSMsgStatisticsInfoGetSerializedSampleSize(&s, 0), 520u);
        EXPECT_EQ(word(one.buf, 0, little), 1u);
        EXPECT_EQ((QN_UINT8)one.buf[4], 0xA0);
        EXPECT_EQ((QN_UINT8)one.buf[19], 0xAF);
        EXPECT_EQ(word(one.buf, 20, little), 0u); // padding
        // sendCount[1] is the second 8-byte value after the padding.
        EXPECT_EQ(word(one.buf, little ? 32 : 36, little), 1u);
        // sampleSize is the last value, at 512 to 520. Its low half comes first in little-endian
        // order and second in big-endian, hence 512 or 516.
        EXPECT_EQ(word(one.buf, little ? 512 : 516, little), 0x05060708u);
        DDSMsgStatisticsInfo back;
        DDSMsgStatisticsInfoInitialize(&back);
        ASSERT_EQ(read(one.buf, little, &back), 0);
        ASSERT_EQ(DDSEntityMsgStatisticsInfoSeq_get_length(&back.statisticsInfos), 1u);
        // Compares all counters at once, which works only while the struct has no padding bytes of
        // its own.
        EXPECT_EQ(memcmp(DDSEntityMsgStatisticsInfoSeq_get_reference(&back.statisticsInfos, 0), &e, sizeof(e)), 0);
        DDSMsgStatisticsInfoFinalize(&back);
    }
    DDSMsgStatisticsInfoFinalize(&s);
}

TEST(DDSMsgStatisticsInfo, RefusesCountsTheBytesCannotHold)
{
    struct Case {
        std::vector<QN_INT8> bytes;
        DDS_Long result;
    } cases[] = {
        {{}, -2},
        {{'\xff', '\xff', '\xff', '\xff', 0, 0, 0, 0}, -2},
        {{1, 0, 0, 0, 0, 0, 0, 0}, -2},
    };
    // In turn: no bytes for the count itself, a huge count with 4 bytes behind it, and a count of
    // 1 where the element would need 516 bytes but has 4.
    for (const Case& c : cases) {
        DDSMsgStatisticsInfo s;
        DDSMsgStatisticsInfoInitialize(&s);
        testing::internal::CaptureStdout();
        EXPECT_EQ(read(c.bytes, true, &s), c.result);
        testing::internal::GetCapturedStdout();
        // The sequence must not have been grown to the claimed count. A refusal that came only
        // after reserving 0xFFFFFFFF elements would fail here.
        EXPECT_LE(DDSEntityMsgStatisticsInfoSeq_get_maximum(&s.statisticsInfos), 1u);
        DDSMsgStatisticsInfoFinalize(&s);
    }
}

TEST(DDSMsgStatisticsInfo, CountersStayExactWhileCopied)
{
    QNMsgStatisticsInfo info;
    memset(&info, 0, sizeof(info));
    const int kThreads = 4;
    const int kRounds = 20000;
    // Every step adds 1 to both 32-bit halves, so they stay equal as long as the low half does not
    // overflow. The 80000 steps here end at 0x0001388000013880, far from that.
    const QN_UINT64 kStep = 0x100000001ull; // a torn read shows unequal halves
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread copier([&]() {
        DDSEntityMsgStatisticsInfo snap;
        while (!done) {
            QNMsgStatisticsInfoCopy(&snap, &info);
            if ((snap.sampleSize >> 32) != (snap.sampleSize & 0xFFFFFFFFu)) {
                ++torn;
            }
        }
    });
    std::vector<std::thread> counters;
    for (int t = 0; t < kThreads; ++t) {
        counters.emplace_back([&]() {
            for (int i = 0; i < kRounds; ++i) {
                QNMsgStatisticsInfoCountSend(&info, RTPS_MSG_DATA);
                QNMsgStatisticsInfoCountRecv(&info, RTPS_MSG_INVALID);
                QNMsgStatisticsInfoCountSamples(&info, 1, kStep);
            }
        });
    }
    for (std::thread& t : counters) {
        t.join();
    }
    // Set only after the counting threads are joined, so the copier runs beside them to the end.
    // Setting it earlier would let copying stop while counts still change.
    done = true;
    copier.join();
    EXPECT_EQ(torn.load(), 0);
    DDSEntityMsgStatisticsInfo total;
    QNMsgStatisticsInfoCopy(&total, &info);
    EXPECT_EQ(total.sendCount[RTPS_MSG_DATA], (QN_UINT64)kThreads * kRounds);
    EXPECT_EQ(total.recvCount[RTPS_MSG_INVALID], (QN_UINT64)kThreads * kRounds);
    EXPECT_EQ(total.sampleCount, (QN_UINT64)kThreads * kRounds);
    EXPECT_EQ(total.sampleSize, kStep * kThreads * kRounds);
    // A kind that was not counted stays at zero, so no count went to the wrong place.
    EXPECT_EQ(total.sendCount[RTPS_MSG_GAP], 0u);
}

TEST(DDSMsgStatisticsInfo, RegistersLikeAnyType)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("msgstats");
    ASSERT_NE(f, nullptr);
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 32, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(DDSMsgStatisticsInfoTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    // Registering the same type again is accepted, and a single unregister afterwards succeeds as
    // well.
    EXPECT_EQ(DDSMsgStatisticsInfoTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDSMsgStatisticsInfoTypeSupportUnRegisterType(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDSMsgStatisticsInfoTypeSupportUnRegisterType(dp, nullptr), DDS_RETCODE_OK);
    // These two types have no inner type code, unlike the log message, so code that handles types
    // in general must accept null here.
    EXPECT_EQ(DDSMsgStatisticsInfoGetInnerTypeCode(), nullptr);
    EXPECT_EQ(DDSEntityMsgStatisticsInfoGetInnerTypeCode(), nullptr);
    EXPECT_STREQ(DDSMsgStatisticsInfoTypeSupportGetTypeName(), "DDSMsgStatisticsInfo");
    EXPECT_EQ(DomainParticipantFactoryDeleteParticipant(f, dp), DDS_RETCODE_OK);
    EXPECT_EQ(DomainParticipantFactoryFinalizeInstance(), DDS_RETCODE_OK);
}

}  // namespace
