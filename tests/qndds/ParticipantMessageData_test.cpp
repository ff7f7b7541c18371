#include "ParticipantMessageData.h"

#include <gtest/gtest.h>
#include <string.h>

#include "RtpsTestSupport.h"

namespace {

using rtpstest::Bytes;
using rtpstest::hex;
using rtpstest::In;
using rtpstest::Out;

ParticipantMessageData message(const QN_UINT8 kind[4])
{
    ParticipantMessageData m;
    memset((void*)&m, 0, sizeof m);
    DDS_CharSeq_initialize(&m.m_extraData);
    m.m_participantGuidPrefix = {0x0a0b0c0d, 0x01020304, 0x11223344};
    memcpy(m.m_kind, kind, 4);
    return m;
}

}  // namespace

TEST(ParticipantMessageData, TwentyBytesWithALittleEndianCountInEitherOrder)
{
    ParticipantMessageData m = message(PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE);
    for (bool le : {true, false}) {
        Out out;
        ASSERT_EQ(ParticipantMessageDataSerialize(&m, &out.mb, le, nullptr), 0);
        EXPECT_EQ(out.bytes(), hex("0d0c0b0a 04030201 44332211 00000001 00000000"));
    }
    EXPECT_EQ(ParticipantMessageDataGetSerializedSampleSize(&m, 3, nullptr), 20u);
    const char extra[3] = {7, 8, 9};
    DDS_CharSeq_from_array(&m.m_extraData, extra, 3);
    Out out;
    ASSERT_EQ(ParticipantMessageDataSerialize(&m, &out.mb, false, nullptr), 0);
    EXPECT_EQ(out.bytes(), hex("0d0c0b0a 04030201 44332211 00000001 03000000 070809"));
    for (size_t cut : {size_t(-1), size_t(14), size_t(18)}) {
        In in(out.bytes(), cut);
        ParticipantMessageData* back = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
        ASSERT_EQ(ParticipantMessageDataDeserialize(back, in.first(), false, nullptr), 0);
        EXPECT_EQ(memcmp(&back->m_participantGuidPrefix, &m.m_participantGuidPrefix, 12), 0);
        EXPECT_EQ(memcmp(back->m_kind, m.m_kind, 4), 0);
        ASSERT_EQ(DDS_CharSeq_get_length(&back->m_extraData), 3u);
        EXPECT_EQ(*DDS_CharSeq_get_reference(&back->m_extraData, 2), 9);
        ParticipantMessageDataDestroySample(nullptr, back, nullptr);
    }
    DDS_CharSeq_finalize(&m.m_extraData);
}

TEST(ParticipantMessageData, ShortOrOverlongInputFails)
{
    const char* cases[] = {
        "0d0c0b0a 04030201 44332211 00000001",          // no count
        "0d0c0b0a 04030201 44332211 00000001 05000000 0102",  // count beyond the data
        "0d0c0b0a 04030201 44332211 00000001 ffffff7f",       // a count that must not size anything
        "0d0c0b0a 04030201",
    };
    for (const char* c : cases) {
        In in(hex(c));
        ParticipantMessageData* s = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
        EXPECT_EQ(ParticipantMessageDataDeserialize(s, in.first(), true, nullptr), -1) << c;
        ParticipantMessageDataDestroySample(nullptr, s, nullptr);
    }
}

TEST(ParticipantMessageData, BothKindsOfOneParticipantShareTheKeyHash)
{
    ParticipantMessageData a = message(PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE);
    ParticipantMessageData b = message(PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE);
    DDS_InstanceHandle_t ha, hb;
    ASSERT_EQ(ParticipantMessageDataGetKeyHash(&a, nullptr, &ha, nullptr), 0);
    ASSERT_EQ(ParticipantMessageDataGetKeyHash(&b, nullptr, &hb, nullptr), 0);
    EXPECT_TRUE(ha == hb);
    EXPECT_EQ(Bytes(ha.value, ha.value + 16), hex("0d0c0b0a 04030201 44332211 00000000"));
    DDS_InstanceHandle_t nil;
    EXPECT_EQ(ParticipantMessageDataGetKeyHash(nullptr, nullptr, &nil, nullptr), -1);
    EXPECT_EQ(nil.valid, 0);
    DDS_CharSeq_finalize(&a.m_extraData);
    DDS_CharSeq_finalize(&b.m_extraData);
}
