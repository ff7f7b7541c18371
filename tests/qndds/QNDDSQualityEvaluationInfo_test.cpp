// Link quality evaluation samples: the parameter-list form, unknown
// members, lying counts and registration.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "FactorySupport.h"
#include "QNDDSQualityEvaluationInfoTypeSupport.h"
#include "QNEndian.h"

namespace {

// Checks the wire form of the link quality samples by building the expected bytes by hand and
// comparing them with what the serializer writes. The write and read helpers each wrap one
// serializer or deserializer around a byte vector, while u16, u32 and cat assemble parameter
// headers and values in a chosen byte order. Hand-made streams then go through the same read
// helper to show which error comes back and how much of the sample was already filled in. The last
// test nests a link sample in the evaluation sample, and registers that type with a real
// participant.
typedef std::vector<QN_INT8> Bytes;

// Cuts the 1024-byte buffer down to the block's write position, so the size of the result is the
// number of bytes written.
Bytes write(const DDS_LinkQualityEvaluationInfo& s, bool little)
{
    Bytes buf(1024);
    CDRSerializer* c = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), little);
    EXPECT_EQ(DDS_LinkQualityEvaluationInfoSerialize(&s, c), 0);
    buf.resize(c->m_tgaMsgBlock->m_wrPtr);
    CDRSerializerDestoryBuffer(c);
    return buf;
}

// Takes the bytes by value because the deserializer is given a mutable pointer. Whatever a failing
// read prints is captured and dropped; the result code is what the tests look at.
DDS_Long read(Bytes b, bool little, DDS_LinkQualityEvaluationInfo* out)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(b.data(), (QN_UINT32)b.size(), little);
    testing::internal::CaptureStdout();
    DDS_Long r = DDS_LinkQualityEvaluationInfoDeserialize(out, d, nullptr);
    testing::internal::GetCapturedStdout();
    CDRDeserializerDestoryBuffer(d);
    return r;
}

Bytes u16(QN_UINT16 v, bool little)
{
    // Swaps only when the wanted order is not the host's, so the memcpy gives the same bytes on
    // any machine: 0x7F01 becomes 01 7F in little endian and 7F 01 in big endian.
    if (little != QNHostIsLittleEndian()) v = SwitchEndian16(v);
    Bytes b(2);
    memcpy(b.data(), &v, 2);
    return b;
}
Bytes u32(QN_UINT32 v, bool little)
{
    if (little != QNHostIsLittleEndian()) v = SwitchEndian32(v);
    Bytes b(4);
    memcpy(b.data(), &v, 4);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Pairs initialize with finalize, so the sequence inside the sample is released even when an
// ASSERT leaves the test early.
struct Link {
    DDS_LinkQualityEvaluationInfo v;
    Link() { DDS_LinkQualityEvaluationInfoInitializeEx(&v, nullptr, 1); }
    ~Link() { DDS_LinkQualityEvaluationInfoFinalizeEx(&v, nullptr, 1); }
};

TEST(LinkQualityEvaluationInfo, EndsWithTheExtendedLatencyParameterAndTheListEnd)
{
    Link s;
    s.v.version = 3;
    s.v.writer_id[0] = 0xAA;
    s.v.rtps_smsg_recv_count[29] = 5;
    s.v.sample_count = 9;
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        Bytes b = write(s.v, little);
        EXPECT_EQ(b.size(), DDS_LinkQualityEvaluationInfoGetSerializedSampleSize(&s.v, 0));
        // version: id 0, length 4, value 3; writer_id follows with id 1, length 16.
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), cat({u16(0, little), u16(4, little), u32(3, little),
                                                          u16(1, little), u16(16, little)}));
        // The length 8 covers the two words after it: member id 6 and value length 4. The zero
        // that follows is that value, the count of the empty latency_infos. The list end closes
        // the sample with length 0.
        Bytes tail = cat({u16(0x7F01, little), u16(8, little), u32(6, little), u32(4, little), u32(0, little),
                          u16(0x3F02, little), u16(0, little)});
        ASSERT_GE(b.size(), tail.size());
        EXPECT_EQ(Bytes(b.end() - (long)tail.size(), b.end()), tail);
        Link back;
        ASSERT_EQ(read(b, little, &back.v), 0);
        EXPECT_EQ(back.v.version, 3u);
        EXPECT_EQ(back.v.writer_id[0], 0xAA);
        EXPECT_EQ(back.v.rtps_smsg_recv_count[29], 5u);
        EXPECT_EQ(back.v.sample_count, 9u);
    }
    // With one latency the last member is no longer empty, so the size calculation must follow the
    // sequence's length and not a fixed layout.
    DDS_Long l = 42;
    ASSERT_TRUE(DDS_LongSeq_append_autosize(&s.v.latency_infos, &l));
    Bytes b = write(s.v, true);
    EXPECT_EQ(b.size(), DDS_LinkQualityEvaluationInfoGetSerializedSampleSize(&s.v, 0));
    Link back;
    ASSERT_EQ(read(b, true, &back.v), 0);
    ASSERT_EQ(DDS_LongSeq_get_length(&back.v.latency_infos), 1u);
    EXPECT_EQ(*DDS_LongSeq_get_reference(&back.v.latency_infos, 0), 42);
}

TEST(LinkQualityEvaluationInfo, SkipsUnknownMembersUnlessTheyMustBeUnderstood)
{
    const bool le = true;
    Bytes end = cat({u16(0x3F02, le), u16(0, le)});
    // 0x4020 is id 0x20 with the 0x4000 bit set, which turns a skipped member into error -3. The
    // version column shows how far reading got: a parameter of length 2 holding a 4-byte value
    // still stores 5 before -4 is returned, and so does the stream that lacks its list end.
    struct Case {
        const char* what;
        Bytes bytes;
        DDS_Long result;
        QN_UINT32 version;
    } cases[] = {
        {"unknown id skipped", cat({u16(0x20, le), u16(4, le), u32(77, le), u16(0, le), u16(4, le), u32(5, le), end}),
         0, 5},
        {"unknown must-understand", cat({u16(0x4020, le), u16(4, le), u32(77, le), end}), -3, 0},
        {"value past its parameter", cat({u16(0, le), u16(2, le), u32(5, le), end}), -4, 5},
        {"length past the data", cat({u16(0, le), u16(400, le), u32(5, le)}), -4, 0},
        {"latency count huge", cat({u16(0x7F01, le), u16(8, le), u32(6, le), u32(4, le), u32(0xFFFFFFFFu, le), end}),
         -4, 0},
        {"no list end", cat({u16(0, le), u16(4, le), u32(5, le)}), -2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Link back;
        EXPECT_EQ(read(c.bytes, le, &back.v), c.result);
        EXPECT_EQ(back.v.version, c.version);
        // Holds for the count 0xFFFFFFFF as well: a count must be checked against the data before
        // room is reserved for it.
        EXPECT_EQ(DDS_LongSeq_get_maximum(&back.v.latency_infos), 0u);
    }
}

TEST(LinkQualityEvaluationInfo, TheEvaluationSampleRoundTripsAndRegisters)
{
    DDSQualityEvaluationInfo* s = DDSQualityEvaluationInfoCreateSample(nullptr, 1);
    ASSERT_NE(s, nullptr);
    Link one;
    one.v.sample_size = 1234;
    ASSERT_TRUE(DDS_LinkQualityEvaluationInfoSeq_append_autosize(&s->infos, &one.v));
    Bytes buf(2048);
    CDRSerializer* c = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), true);
    ASSERT_EQ(DDSQualityEvaluationInfoSerialize(s, c), 0);
    const QN_UINT32 n = c->m_tgaMsgBlock->m_wrPtr;
    CDRSerializerDestoryBuffer(c);
    EXPECT_EQ(n, DDSQualityEvaluationInfoGetSerializedSampleSize(s, 0));
    DDSQualityEvaluationInfo* back = DDSQualityEvaluationInfoCreateSample(nullptr, 1);
    // Only the n bytes written are handed over, not the whole 2048, so reading past the sample
    // would fail here.
    CDRDeserializer* d = CDRDeserializerInitialWBuf(buf.data(), n, true);
    ASSERT_EQ(DDSQualityEvaluationInfoDeserialize(back, d, nullptr), 0);
    CDRDeserializerDestoryBuffer(d);
    ASSERT_EQ(DDS_LinkQualityEvaluationInfoSeq_get_length(&back->infos), 1u);
    EXPECT_EQ(DDS_LinkQualityEvaluationInfoSeq_get_reference(&back->infos, 0)->sample_size, 1234u);
    DDSQualityEvaluationInfoDestroySample(nullptr, back);
    DDSQualityEvaluationInfoDestroySample(nullptr, s);
    TypeCodeHeader* tc = DDSQualityEvaluationInfoGetTypeCode();
    ASSERT_NE(tc, nullptr);
    // Ids run from 0 for version to 6 for latency_infos, which makes seven members.
    EXPECT_EQ(TypeCodeGetMemberCount(DDS_LinkQualityEvaluationInfoGetTypeCode()), 7);
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("quality");
    ASSERT_NE(f, nullptr);
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 34, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(DDSQualityEvaluationInfoTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    // Registering the same type again succeeds, and the single unregister below is enough before
    // the participant is deleted.
    EXPECT_EQ(DDSQualityEvaluationInfoTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDSQualityEvaluationInfoTypeSupportUnRegisterType(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDSQualityEvaluationInfoTypeSupportUnRegisterType(dp, nullptr), DDS_RETCODE_OK);
    // The participant goes before the factory that created it is finalized.
    EXPECT_EQ(DomainParticipantFactoryDeleteParticipant(f, dp), DDS_RETCODE_OK);
    EXPECT_EQ(DomainParticipantFactoryFinalizeInstance(), DDS_RETCODE_OK);
}

}  // namespace
