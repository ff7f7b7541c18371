// The distributed-log sample: layout, early ends, lying strings, long
// strings, registration and the cached type code.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "DDSDistlogTypeSupport.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "FactorySupport.h"
#include "QNDDSQualityEvaluationInfo.h"
#include "QNEndian.h"

namespace {

// Checks the log message sample from its serialized bytes up to its registration with a
// participant. In the byte tests a Log owns an initialized sample, write turns it into bytes, and
// read rebuilds a second Log from them, sometimes after they were cut or patched. word looks into
// the bytes in between, so a layout error shows even when both directions agree on it. The last
// two tests leave the bytes alone and check the shared type code, registration and deep copies of
// nested sequences.
struct Log {
    DDSLogMessage m;
    // gtest's ASSERT macros return from the function and do not compile in a constructor, so a
    // failed initialization is only recorded here and the test goes on.
    Log() { EXPECT_TRUE(DDSLogMessageInitialize(&m)); }
    ~Log() { DDSLogMessageFinalize(&m); }
};

// The serializer works directly in buf, so the bytes outlive it. 65536 bytes leave room for the
// 16000-character content used further down.
std::vector<QN_INT8> write(const DDSLogMessage& s, bool little, DDS_Long* result)
{
    std::vector<QN_INT8> buf(1 << 16);
    CDRSerializer* c = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), little);
    *result = DDSLogMessageSerialize(&s, c);
    // The write position belongs to the serializer, so it must be read before the serializer is
    // destroyed.
    buf.resize(c->m_tgaMsgBlock->m_wrPtr);
    CDRSerializerDestoryBuffer(c);
    return buf;
}

// bytes comes by value and is gone when this returns, yet callers go on to read the strings in
// out. The sample therefore has to own its strings, not point into the stream.
DDS_Long read(std::vector<QN_INT8> bytes, bool little, DDSLogMessage* out)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(bytes.data(), (QN_UINT32)bytes.size(), little);
    // Keeps whatever the deserializer prints out of the test log. gtest allows one stdout capture
    // at a time, so read must not be called while another is active.
    testing::internal::CaptureStdout();
    DDS_Long r = DDSLogMessageDeserialize(out, d, nullptr);
    testing::internal::GetCapturedStdout();
    CDRDeserializerDestoryBuffer(d);
    return r;
}

// Swaps only if stream and host differ in byte order. On a little-endian host the big-endian bytes
// 00 00 01 00 load as 0x00010000 and swap to 256. memcpy allows any offset, aligned or not.
QN_UINT32 word(const std::vector<QN_INT8>& b, size_t at, bool little)
{
    QN_UINT32 v;
    memcpy(&v, b.data() + at, 4);
    return little == QNHostIsLittleEndian() ? v : SwitchEndian32(v);
}

// Needs a sample whose strings are already allocated, since strcpy writes into the existing
// buffers: 255 characters and the NUL just fill 256 bytes. A sample initialized without strings
// must not come here.
void fill(DDSLogMessage* m, const std::string& text)
{
    for (char* p : {m->rtps_app_name, m->function, m->debug_topic_name, m->content, m->file}) {
        strcpy(p, text.c_str());
    }
    m->version[0] = 1;
    m->version[1] = 0;
    m->rtps_host_id = 0x11;
    m->rtps_app_id = 0x22;
    m->level = 4;
    m->debug_num = -5;
    m->thread_id = 0x0102030405060708ull;
    m->line_no = 99;
    for (QN_UINT32 i = 0; i < 4; ++i) {
        m->entity_id[i] = 0xE0 + i;
    }
    m->time = 1700000000123LL;
}

TEST(DDSLogMessage, FullStringsMakeTheMaximumLayoutInBothOrders)
{
    Log s;
    fill(&s.m, std::string(255, 'x'));
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        DDS_Long r = -9;
        std::vector<QN_INT8> b = write(s.m, little, &r);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(b.size(), 1360u);
        // The maximum counts 255 characters for each string. It does not limit what can be sent,
        // as the 16000-character content in a later test shows.
        EXPECT_EQ(DDSLogMessageGetSerializedSampleMaxSize(), 1360u);
        EXPECT_EQ(DDSLogMessageGetSerializedSampleSize(&s.m, 0), 1360u);
        // A full string takes 4 bytes of length and 256 of text with its NUL. The length at 12
        // thus puts level at 16 + 256 = 272, and one more string puts debug_num at 276 + 260 =
        // 536. The four entity_id words start at 1336, and time fills 1352 to 1360.
        struct At {
            size_t offset;
            QN_UINT32 value;
        } fields[] = {{4, 0x11}, {8, 0x22}, {12, 256}, {272, 4}, {536, (QN_UINT32)-5}, {1072, 256}, {1332, 99},
                      {1336, 0xE0}, {1348, 0xE3}};
        for (const At& f : fields) {
            EXPECT_EQ(word(b, f.offset, little), f.value) << f.offset;
        }
        EXPECT_EQ(b[0], 1);
        Log back;
        ASSERT_EQ(read(b, little, &back.m), 0);
        EXPECT_EQ(std::string(back.m.content), std::string(255, 'x'));
        EXPECT_EQ(back.m.thread_id, s.m.thread_id);
        EXPECT_EQ(back.m.time, s.m.time);
        EXPECT_EQ(memcmp(back.m.entity_id, s.m.entity_id, 16), 0);
    }
}

TEST(DDSLogMessage, NullAndEmptyStringsTravelApart)
{
    Log s;
    // The Log constructor has already allocated the strings, so they are released before the
    // sample is initialized again without them.
    DDSLogMessageFinalize(&s.m);
    ASSERT_TRUE(DDSLogMessageInitializeEx(&s.m, nullptr, 0)); // every string null
    DDS_Long r = -9;
    std::vector<QN_INT8> nulls = write(s.m, true, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(nulls.size(), DDSLogMessageGetSerializedSampleSize(&s.m, 0));
    // A null string is sent as length 0 with no text, an empty one as length 1 for its NUL. That
    // one byte is what lets the reader tell them apart.
    EXPECT_EQ(word(nulls, 12, true), 0u);
    Log empty;
    std::vector<QN_INT8> empties = write(empty.m, true, &r);
    EXPECT_EQ(word(empties, 12, true), 1u);
    EXPECT_EQ(empties.size(), DDSLogMessageGetSerializedSampleSize(&empty.m, 0));
    // This Log starts with allocated empty strings, so the null found afterwards must come from
    // the stream.
    Log a;
    ASSERT_EQ(read(nulls, true, &a.m), 0);
    EXPECT_EQ(a.m.content, nullptr);
    Log b;
    ASSERT_EQ(read(empties, true, &b.m), 0);
    ASSERT_NE(b.m.content, nullptr);
    EXPECT_STREQ(b.m.content, "");
}

TEST(DDSLogMessage, AStreamEndingEarlyResetsTheLaterMembers)
{
    Log s;
    fill(&s.m, "abc");
    DDS_Long r = -9;
    std::vector<QN_INT8> b = write(s.m, true, &r);
    // version, two ids, app name (4 + 4), level: 24 bytes.
    b.resize(24);
    Log back;
    // Old values in the target make a reset visible: a member that was merely skipped would still
    // hold "old" or -5. version[0] is 7 for the same reason, since fill would leave the very 1
    // that the stream carries.
    fill(&back.m, "old");
    back.m.version[0] = 7;
    ASSERT_EQ(read(b, true, &back.m), 0);
    EXPECT_EQ(back.m.level, 4u);
    EXPECT_STREQ(back.m.rtps_app_name, "abc");
    EXPECT_EQ(back.m.function, nullptr);
    EXPECT_EQ(back.m.content, nullptr);
    EXPECT_EQ(back.m.debug_num, 0);
    EXPECT_EQ(back.m.thread_id, 0u);
    EXPECT_EQ(back.m.time, 0);
    EXPECT_EQ(back.m.version[0], 1); // read from the stream
    EXPECT_EQ(back.m.entity_id[0], 0xE0u); // kept
}

TEST(DDSLogMessage, RefusesLyingStringsAndKeepsLongOnesWhole)
{
    Log s;
    fill(&s.m, "abc");
    DDS_Long r = -9;
    std::vector<QN_INT8> good = write(s.m, true, &r);
    struct Case {
        const char* what;
        size_t at;
        QN_UINT32 value;
        DDS_Long result;
    } cases[] = {
        {"length beyond the bytes", 12, 0xFFFFFFFFu, -4},
        {"no NUL at the end", 16, 0x64636261u, -4}, // "abcd"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QN_INT8> b = good;
        // The first case replaces the length of the app name, the second its text. A length of
        // 0xFFFFFFFF added to offset 16 in 32 bits wraps to 15, so a bounds check made on such a
        // sum would let it through.
        memcpy(b.data() + c.at, &c.value, 4);
        Log back;
        EXPECT_EQ(read(b, true, &back.m), c.result);
        EXPECT_STREQ(back.m.rtps_app_name, "");
    }
    // A content far above the preallocated 256 bytes, received and copied.
    std::string big(16000, 'q');
    DDSLogMessage* src = DDSLogMessageCreateSample(nullptr, 0);
    ASSERT_NE(src, nullptr);
    src->content = const_cast<char*>(big.c_str());
    std::vector<QN_INT8> b = write(*src, true, &r);
    // content was only borrowed from big, which still owns the memory, so it is taken out before
    // the sample is destroyed.
    src->content = nullptr;
    DDSLogMessageDestroySample(nullptr, src);
    Log received;
    ASSERT_EQ(read(b, true, &received.m), 0);
    EXPECT_EQ(std::string(received.m.content), big);
    // The target starts with its own allocated strings: the copy has to replace content with a
    // larger one and turn function back to null.
    Log copy;
    ASSERT_TRUE(DDSLogMessageCopySample(&copy.m, &received.m));
    EXPECT_EQ(std::string(copy.m.content), big);
    EXPECT_EQ(copy.m.function, nullptr);
}

TEST(DDSLogMessage, RegistersTwiceAndCachesOneTypeCode)
{
    TypeCodeHeader* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread writes only its own slot, and the joins come before the slots are read, so
        // seen needs no lock.
        threads.emplace_back([&seen, i]() { seen[i] = DDSLogMessageGetTypeCode(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (TypeCodeHeader* tc : seen) {
        EXPECT_EQ(tc, seen[0]);
    }
    // An array counts as one member: version, two ids, five strings, level, debug_num, thread_id,
    // line_no, entity_id and time make 14.
    EXPECT_EQ(TypeCodeGetMemberCount(seen[0]), 14);
    EXPECT_EQ(DDSLogMessageGetInnerTypeCode(), seen[0]);
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("distlog");
    ASSERT_NE(f, nullptr);
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 33, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(DDSLogMessageTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDSLogMessageTypeSupportRegisterType(dp, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDSLogMessageTypeSupportUnRegisterType(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDSLogMessageTypeSupportUnRegisterType(dp, nullptr), DDS_RETCODE_OK);
    EXPECT_STREQ(DDSLogMessageTypeSupportGetTypeName(), "QNDDSLogMessage");
    EXPECT_EQ(DomainParticipantFactoryDeleteParticipant(f, dp), DDS_RETCODE_OK);
    EXPECT_EQ(DomainParticipantFactoryFinalizeInstance(), DDS_RETCODE_OK);
}

TEST(DDSLogMessage, MonitoringSequencesCopyTheirElementsDeeply)
{
    Log a;
    fill(&a.m, "deep");
    DDSLogMessageSeq logs;
    ASSERT_TRUE(DDSLogMessageSeq_append_autosize(&logs, &a.m));
    DDSLogMessageSeq logCopy;
    ASSERT_NE(DDSLogMessageSeq_copy(&logCopy, &logs), nullptr);
    DDSLogMessage* c = DDSLogMessageSeq_get_reference(&logCopy, 0);
    EXPECT_STREQ(c->content, "deep");
    // Equal text alone would also pass with a shared pointer. Different addresses show that the
    // copy has its own string.
    EXPECT_NE(c->content, DDSLogMessageSeq_get_reference(&logs, 0)->content);

    DDSMsgStatisticsInfo stats;
    DDSMsgStatisticsInfoInitialize(&stats);
    DDSEntityMsgStatisticsInfo e;
    DDSEntityMsgStatisticsInfoInitialize(&e);
    e.sampleCount = 3;
    ASSERT_TRUE(DDSEntityMsgStatisticsInfoSeq_append_autosize(&stats.statisticsInfos, &e));
    DDSMsgStatisticsInfoSeq statSeq;
    ASSERT_TRUE(DDSMsgStatisticsInfoSeq_append_autosize(&statSeq, &stats));
    DDSMsgStatisticsInfoSeq statCopy;
    ASSERT_NE(DDSMsgStatisticsInfoSeq_copy(&statCopy, &statSeq), nullptr);
    const DDSMsgStatisticsInfo* sc = DDSMsgStatisticsInfoSeq_get_reference(&statCopy, 0);
    ASSERT_EQ(DDSEntityMsgStatisticsInfoSeq_get_length(&sc->statisticsInfos), 1u);
    EXPECT_EQ(DDSEntityMsgStatisticsInfoSeq_get_reference(&sc->statisticsInfos, 0)->sampleCount, 3u);
    DDSMsgStatisticsInfoFinalize(&stats);

    DDSQualityEvaluationInfo q;
    DDSQualityEvaluationInfoInitialize(&q);
    DDS_LinkQualityEvaluationInfo link;
    DDS_LinkQualityEvaluationInfoInitializeEx(&link, nullptr, 1);
    // The 8 sits three sequences deep: latency_infos inside infos inside qs. Finding it in qc
    // shows that the copy went down through every level.
    DDS_Long l = 8;
    DDS_LongSeq_append_autosize(&link.latency_infos, &l);
    ASSERT_TRUE(DDS_LinkQualityEvaluationInfoSeq_append_autosize(&q.infos, &link));
    DDSQualityEvaluationInfoSeq qs;
    ASSERT_TRUE(DDSQualityEvaluationInfoSeq_append_autosize(&qs, &q));
    DDSQualityEvaluationInfoSeq qc;
    ASSERT_NE(DDSQualityEvaluationInfoSeq_copy(&qc, &qs), nullptr);
    const DDS_LinkQualityEvaluationInfo* lc =
        DDS_LinkQualityEvaluationInfoSeq_get_reference(&DDSQualityEvaluationInfoSeq_get_reference(&qc, 0)->infos, 0);
    EXPECT_EQ(*DDS_LongSeq_get_reference(&lc->latency_infos, 0), 8);
    DDS_LinkQualityEvaluationInfoFinalizeEx(&link, nullptr, 1);
    DDSQualityEvaluationInfoFinalize(&q);
}

}  // namespace
