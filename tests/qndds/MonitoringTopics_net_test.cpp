// The monitoring topics as a monitoring application receives them over
// loopback: the distributed log of another process, and the message
// statistics and link quality of participants whose writer feeds a reader.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "BuiltinQoS.h"
#include "DDSDistlog.h"
#include "DDSDistlogTypeSupport.h"
#include "DDSMsgStatisticsInfo.h"
#include "DDSMsgStatisticsInfoTypeSupport.h"
#include "DataReaderImpl.h"
#include "DataReaderImplRead.h"
#include "DataWriterImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PeerProcess.h"
#include "ProcessUtility.h"
#include "PublisherImpl.h"
#include "QNDDSQualityEvaluationInfo.h"
#include "QNDDSQualityEvaluationInfoTypeSupport.h"
#include "QNLog.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using std::chrono::milliseconds;

// Builds the word by shifts, so the result does not depend on the byte order of the host: 00 00 01
// 02 gives 258.
QN_UINT32 bigEndianWord(const QN_UINT8* p)
{
    return ((QN_UINT32)p[0] << 24) | ((QN_UINT32)p[1] << 16) | ((QN_UINT32)p[2] << 8) | p[3];
}

// Takes every sample the reader holds into a fresh T each, handing the valid ones to f.
template <typename T, DDS_Boolean (*Init)(T*), DDS_Boolean (*Fini)(T*)>
void takeEach(DataReaderImpl* r, const std::function<void(const T&, const DDS_SampleInfo&)>& f)
{
    for (;;) {
        // Each round initialises and finalises its own sample, also the last round, where the take
        // fails. What f receives is valid only during the call, so f must copy the strings it
        // wants to keep. A fatal assertion inside f returns from f alone, and the finalising still
        // runs.
        T s;
        Init(&s);
        DDS_SampleInfo info;
        memset(&info, 0, sizeof(info));
        DDS_ReturnCode_t rc = DataReaderImplReadOrTakeNextSample(r, &s, &info, true);
        // A sample without valid data is passed over but does not end the loop; the first return
        // code other than OK does, which includes the reader having run empty.
        if (rc == DDS_RETCODE_OK && info.valid_data) {
            f(s, info);
        }
        Fini(&s);
        if (rc != DDS_RETCODE_OK) {
            return;
        }
    }
}

// A topic made the way the participant makes its own monitoring topics, on
// a participant that has none of that name, is its maker's to delete: the
// participant's contained-entity deletion leaves it.
void deleteMonitorTopics(DomainParticipantImpl* dp, const std::vector<TopicImpl*>& topics)
{
    for (TopicImpl* t : topics) {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t));
    }
}

// Creates topic, subscriber and reader in turn and returns null if one cannot be made. The type
// named by typeName must be registered on the participant beforehand. The topic is added to made
// before the later steps can fail, so the caller can still delete it.
DataReaderImpl* monitorReader(DomainParticipantImpl* dp, const char* topicName, const char* typeName,
                              DDS_ReliabilityQosPolicyKind reliability, DDS_DurabilityQosPolicyKind durability,
                              std::vector<TopicImpl*>* made = nullptr)
{
    TopicImpl* t = DomainParticipantImplCreateTopic(dp, topicName, typeName, &DEFAULT_BUILTIN_TOPIC_QOS, nullptr, 0);
    if (t != nullptr && made != nullptr) {
        made->push_back(t);
    }
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (t == nullptr || sub == nullptr) {
        return nullptr;
    }
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    q.reliability.kind = reliability;
    q.durability.kind = durability;
    // Keeps each sample until it is taken; with a short history, a newer sample could push out one
    // that arrived between two polls.
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &q, nullptr, 0);
    DDS_DataReaderQosDestroy(&q);
    return r;
}

// How many handles an entity's matched-endpoint listing gives.
template <typename E, DDS_ReturnCode_t (*List)(E*, DDS_InstanceHandleSeq*)>
QN_UINT32 listed(E* e)
{
    DDS_InstanceHandleSeq h;
    DDS_InstanceHandleSeq_initialize(&h);
    // A failed listing counts as 0, the same as no match, so a caller that polls just keeps
    // waiting.
    QN_UINT32 n = List(e, &h) == DDS_RETCODE_OK ? DDS_InstanceHandleSeq_get_length(&h) : 0;
    DDS_InstanceHandleSeq_finalize(&h);
    return n;
}
// Pointers to two instances of the template, which give the listing functions of writer and reader
// one common form.
const auto matchedSubscriptions = listed<DataWriterImpl, DataWriterGetMatchedSubscriptions>;
const auto matchedPublications = listed<DataReaderImpl, DataReaderImplGetMatchedPublications>;

// Logs one record with a fixed file, function and line. The log lock is held around the call, and
// the text goes through "%s" so that a percent sign in it is not taken for a format.
void logAt(DDS_LogType type, const char* text)
{
    QNLogAquireLock();
    QNLogToConsole(type, nullptr, nullptr, 0, "dir/peer.cpp", "logAt", 9, "%s", text);
    QNLogReleaseLock();
}

// The peer: publishes its log on the distributed-log domain, errors only;
// logs a warning and an error once a reader is matched.
int distLogPeer(const omktest::PeerProcess::Channel& c)
{
    // Each step that can fail returns a code of its own, from 10 to 15, so a result other than 0
    // tells the parent where the peer stopped.
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("distlog-peer");
    if (f == nullptr) {
        return 10;
    }
    DDS_DomainParticipantFactoryQos fq;
    DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
    fq.dds_log.console_mask = 0;
    fq.dds_log.enable_distributed_log = true;
    // Only errors may go out, so the warning logged further down must not reach the reader.
    fq.dds_log.distributed_log_level_mask = QNLOG_ERROR;
    fq.dds_log.distributed_log_writer_domain_id = omktest::kDomainDistLogPeer;
    DDS_ReturnCode_t set = DomainParticipantFactorySetQos(f, &fq);
    DDS_DomainParticipantFactoryQosDestroy(&fq);
    // Setting the QoS is what creates the log writer, so a null writer after a successful return
    // is a failure as well.
    if (set != DDS_RETCODE_OK || g_distLogDw == nullptr) {
        return 11;
    }
    // Logged before any reader exists: the writer's history keeps it for a late joiner.
    logAt(QNLOG_ERROR, "early error");
    // The parent makes its reader only after 'E'. Waiting for the log to become idle first makes
    // sure that the record was handled before any reader of the parent existed.
    if (!QNLogDistLogWaitIdle(5000) || !c.send('E')) {
        return 15;
    }
    if (!omktest::waitUntil([] { return matchedSubscriptions(g_distLogDw) > 0; }, milliseconds(5000))) {
        return 12;
    }
    // The warning goes first on purpose. Once the later error has arrived, a warning that had been
    // published would have come before it, so its absence means something.
    logAt(QNLOG_WARNING, "peer warning");
    logAt(QNLOG_ERROR, "peer error");
    // The peer stays alive until 'D' arrives. If it left right after logging, its writer could be
    // gone before the reader had received the records.
    if (!QNLogDistLogWaitIdle(5000) || !c.send('L') || !c.expect('D', milliseconds(10000))) {
        return 13;
    }
    DomainParticipantFactoryDeleteContainedEntities(f);
    return DomainParticipantFactoryFinalizeInstance() == DDS_RETCODE_OK ? 0 : 14;
}

TEST(MonitoringTopicsNet, DistributedLogOfAnotherProcessReachesAReader)
{
    omktest::PeerProcess peer;
    // The peer is started before this process has a factory, so the fork does not happen while
    // factory threads are running.
    ASSERT_TRUE(peer.start(distLogPeer));
    ASSERT_TRUE(peer.channel().expect('E', milliseconds(8000)));
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("distlog-reader");
    ASSERT_NE(nullptr, f);
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, omktest::kDomainDistLogPeer,
                                                                          &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ(DDS_RETCODE_OK, DDSLogMessageTypeSupportRegisterType(dp, "QNDDSLogMessage"));
    // Transient-local durability asks for the writer's kept history, and reliable delivery for its
    // repair. A volatile reader would miss the record logged before it existed.
    DataReaderImpl* r = monitorReader(dp, "QNDDS_DIST_LOG_TOPIC", "QNDDSLogMessage", DDS_RELIABLE_RELIABILITY_QOS,
                                      DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    ASSERT_NE(nullptr, r);

    std::vector<std::string> contents;
    std::vector<QN_UINT32> levels;
    std::vector<std::pair<QN_UINT32, QN_UINT32>> ids;
    std::vector<std::string> names;
    DDS_InstanceHandle_t from;
    memset(&from, 0, sizeof(from));
    // Each call takes what has arrived since the last one and appends it, so the vectors keep the
    // order of reception over all polls. It returns true once the last expected record is among
    // them.
    auto collect = [&] {
        takeEach<DDSLogMessage, DDSLogMessageInitialize, DDSLogMessageFinalize>(
            r, [&](const DDSLogMessage& m, const DDS_SampleInfo& info) {
                contents.push_back(m.content != nullptr ? m.content : "");
                levels.push_back(m.level);
                ids.push_back({m.rtps_host_id, m.rtps_app_id});
                names.push_back(m.rtps_app_name != nullptr ? m.rtps_app_name : "");
                // Keeps the writer's handle from the latest sample; its first bytes are compared
                // below with the ids carried inside the records.
                from = info.publication_handle;
            });
        return std::find(contents.begin(), contents.end(), "peer error\n") != contents.end();
    };
    EXPECT_TRUE(omktest::waitUntil(collect, milliseconds(8000)));
    EXPECT_TRUE(peer.channel().expect('L', milliseconds(8000)));
    // One more take after 'L' picks up records that came in after the polling ended, before the
    // contents are checked.
    collect();
    peer.channel().send('D');
    EXPECT_EQ(0, peer.reap(milliseconds(8000)));

    // The early record first, from the history; then the live ones.
    ASSERT_FALSE(contents.empty());
    auto early = std::find(contents.begin(), contents.end(), "early error\n");
    // This also proves that the early record arrived: if it were missing, the search would give
    // end(), which is not less than any position.
    EXPECT_LT(early, std::find(contents.begin(), contents.end(), "peer error\n"));
    char name[256];
    // The peer is a fork of this process, so both have the same process name and the local one can
    // serve as the expected value.
    ASSERT_EQ(0, QNGetProcessName(name, sizeof(name)));
    // The writer's participant is the peer's: its prefix words, big-endian.
    EXPECT_NE(0, memcmp(from.value, &dp->m_prefix, sizeof(GuidPrefix_t)));
    // Checks each record, not just the two known ones, since the peer may have logged other errors
    // of its own.
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(contents[i]);
        EXPECT_EQ((QN_UINT32)QNLOG_ERROR, levels[i]);
        EXPECT_NE("peer warning\n", contents[i]);
        EXPECT_EQ('\n', contents[i].back());
        // The first four bytes of the handle are the host id and the next four the application id.
        EXPECT_EQ(bigEndianWord(from.value), ids[i].first);
        EXPECT_EQ(bigEndianWord(from.value + 4), ids[i].second);
        EXPECT_EQ(std::string(name), names[i]);
    }
    DomainParticipantDeleteContainedEntities(dp);
    DomainParticipantFactoryDeleteParticipant(f, dp);
    // No factory threads are left for the next test's fork.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
}

DomainParticipantImpl* participant(DomainParticipantFactoryImpl* f, bool statistics)
{
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    q.message_staticstics_info_config.enable = statistics ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    q.message_staticstics_info_config.send_period.sec = 0;
    // 50 milliseconds given in nanoseconds, short enough for many periods to pass within the
    // waiting limits below.
    q.message_staticstics_info_config.send_period.nanosec = 50u * 1000000u;
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, omktest::kDomainMonitoringLinks, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

// Owns the octet sequence it fills and frees it when it goes out of scope. A copy would free the
// same storage twice, so pass it by address.
struct BytesSample {
    DDS_Bytes b;
    BytesSample()
    {
        const QN_UINT8 v[6] = {1, 2, 3, 4, 5, 6};
        DDS_OctetSeq_from_array(&b.value, v, sizeof(v));
    }
    ~BytesSample() { DDS_OctetSeq_finalize(&b.value); }
};

bool samePrefix(const QN_UINT8* guid, const DomainParticipantImpl* dp)
{
    // A GUID is a 12-byte participant prefix followed by a 4-byte entity id. Comparing the prefix
    // alone tells which participant an endpoint belongs to.
    return memcmp(guid, &dp->m_prefix, sizeof(GuidPrefix_t)) == 0;
}

// A writer's participant A and a reader's participant B publish statistics;
// B's reader evaluates its link; a monitor C reads both topics.
TEST(MonitoringTopicsNet, StatisticsAndLinkQualityReachAMonitor)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("monitoring-links");
    ASSERT_NE(nullptr, f);
    DomainParticipantImpl* a = participant(f, true);
    DomainParticipantImpl* b = participant(f, true);
    // C sends no statistics itself, so the samples it receives can only come from A or B.
    DomainParticipantImpl* c = participant(f, false);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(DDS_RETCODE_OK, DDSMsgStatisticsInfoTypeSupportRegisterType(c, nullptr));
    ASSERT_EQ(DDS_RETCODE_OK, DDSQualityEvaluationInfoTypeSupportRegisterType(c, nullptr));
    std::vector<TopicImpl*> monitorTopics;
    // Best effort is enough here: the counters are cumulative and sent anew each period, so a lost
    // sample is made up for by the next one.
    DataReaderImpl* stats = monitorReader(c, "QNDDSMsgStatisticsInfo", "DDSMsgStatisticsInfo",
                                          DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, &monitorTopics);
    DataReaderImpl* quality = monitorReader(c, "DDS_BuiltinQualityEvaluationTopic", "DDSQualityEvaluationInfo",
                                            DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS,
                                            &monitorTopics);
    ASSERT_NE(nullptr, stats);
    ASSERT_NE(nullptr, quality);

    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(a));
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(b));
    TopicImpl* ta = DomainParticipantCreateTopic(a, "mon_flow", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    TopicImpl* tb = DomainParticipantCreateTopic(b, "mon_flow", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    PublisherImpl* pub = DomainParticipantCreatePublisher(a, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(b, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(ta && tb && pub && sub);
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;  // no repairs: each sample is one DATA
    DataWriterImpl* w = PublisherCreateDataWriter(pub, ta, &wq, nullptr, 0);
    DDS_DataWriterQosDestroy(&wq);
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    rq.quality_evaluation.period.sec = 0;
    // A period above zero turns on the link evaluation of this reader. The same 50 ms come back as
    // 50000 microseconds in the published figures.
    rq.quality_evaluation.period.nanosec = 50u * 1000000u;
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &tb->m_description, &rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_NE(nullptr, w);
    ASSERT_NE(nullptr, r);
    // Both ends must see the match before the first write. A best-effort writer does not repeat
    // samples for a reader it meets later, and then the counts would stay below 5.
    ASSERT_TRUE(omktest::waitUntil([&] { return matchedSubscriptions(w) == 1 && matchedPublications(r) == 1; },
                                   milliseconds(5000)));

    const QN_UINT64 kSent = 5;
    // Five samples therefore add up to 5 * 12 = 60 bytes, the size expected on both sides.
    const QN_UINT64 kSampleBytes = 12;  // length word and 6 octets, padded to 4
    for (QN_UINT64 i = 0; i < kSent; ++i) {
        BytesSample s;
        ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(w, &s.b, &DDS_HANDLE_NIL_NATIVE));
    }
    // Waits until all five were delivered, so that the totals checked below are final and a later
    // sample cannot differ from them.
    ASSERT_TRUE(omktest::waitUntil(
        [&] { return QNMsgStatisticsInfoRead(&r->m_msgInfo.recvCount[RTPS_DELIVERED_DATA]) == kSent; },
        milliseconds(5000)));

    // Statistics: each participant lists its one application entity, never a
    // monitoring writer; the writer's DATA and the reader's match the samples.
    bool writerSeen = false, readerSeen = false;
    QN_UINT64 lastSent = 0, lastDelivered = 0;  // counters never go down
    auto statsDone = [&] {
        takeEach<DDSMsgStatisticsInfo, DDSMsgStatisticsInfoInitialize, DDSMsgStatisticsInfoFinalize>(
            stats, [&](const DDSMsgStatisticsInfo& m, const DDS_SampleInfo& info) {
                const QN_UINT8* from = info.publication_handle.value;
                EXPECT_TRUE(samePrefix(from, a) || samePrefix(from, b));
                const DDS_ULong n = DDSEntityMsgStatisticsInfoSeq_get_length(&m.statisticsInfos);
                ASSERT_LE(n, 1u);
                // A participant publishes from the moment it is created, so its early samples can
                // precede its writer or reader and carry an empty list.
                if (n == 0) {
                    return;
                }
                const DDSEntityMsgStatisticsInfo* e = DDSEntityMsgStatisticsInfoSeq_get_reference(&m.statisticsInfos, 0);
                if (samePrefix(from, a)) {
                    ASSERT_EQ(0, memcmp(e->guid, &w->guid, 16));
                    // The count of DATA, the number of samples and their size must agree within
                    // one and the same sample, here 5, 5 and 60. Samples sent before the last
                    // write hold smaller numbers and simply do not set the flag.
                    writerSeen = writerSeen || (e->sendCount[RTPS_MSG_DATA] == kSent && e->sampleCount == kSent &&
                                                e->sampleSize == kSent * kSampleBytes);
                    EXPECT_LE(e->sendCount[RTPS_MSG_DATA], kSent);
                    EXPECT_GE(e->sendCount[RTPS_MSG_DATA], lastSent);
                    lastSent = e->sendCount[RTPS_MSG_DATA];
                } else {
                    ASSERT_EQ(0, memcmp(e->guid, &r->m_guid, 16));
                    readerSeen = readerSeen || (e->recvCount[RTPS_MSG_DATA] == kSent &&
                                                e->recvCount[RTPS_DELIVERED_DATA] == kSent && e->sampleCount == kSent &&
                                                e->sampleSize == kSent * kSampleBytes);
                    // Compares with the previous sample from B. Best-effort delivery may drop
                    // samples, but the ones that arrive must not show a falling count.
                    EXPECT_GE(e->recvCount[RTPS_DELIVERED_DATA], lastDelivered);
                    lastDelivered = e->recvCount[RTPS_DELIVERED_DATA];
                }
            });
        return writerSeen && readerSeen;
    };
    EXPECT_TRUE(omktest::waitUntil(statsDone, milliseconds(5000)));

    // Link quality: B's one link, from A's writer, with the samples counted.
    bool linkSeen = false;
    auto qualityDone = [&] {
        takeEach<DDSQualityEvaluationInfo, DDSQualityEvaluationInfoInitialize, DDSQualityEvaluationInfoFinalize>(
            quality, [&](const DDSQualityEvaluationInfo& m, const DDS_SampleInfo& info) {
                EXPECT_TRUE(samePrefix(info.publication_handle.value, b));
                ASSERT_EQ(1u, DDS_LinkQualityEvaluationInfoSeq_get_length(&m.infos));
                const DDS_LinkQualityEvaluationInfo* l = DDS_LinkQualityEvaluationInfoSeq_get_reference(&m.infos, 0);
                EXPECT_EQ(0, memcmp(l->writer_id, &w->guid, 16));
                EXPECT_EQ(0, memcmp(l->reader_id, &r->m_guid, 16));
                // The first 16 entries are fixed figures of the period, with the period itself at
                // index 0. Single latencies follow from index 16, and there may be none.
                ASSERT_GE(DDS_LongSeq_get_length(&l->latency_infos), 16u);
                EXPECT_EQ(50000, *DDS_LongSeq_get_reference(&l->latency_infos, 0));
                // One host, one clock: each latency lies between 0 and a second.
                for (DDS_ULong i = 16; i < DDS_LongSeq_get_length(&l->latency_infos); ++i) {
                    const DDS_Long us = *DDS_LongSeq_get_reference(&l->latency_infos, i);
                    EXPECT_TRUE(us >= 0 && us < 1000000) << us;
                }
                // Samples with fewer counted are allowed, as the evaluation may publish while the
                // five are still arriving. One with the full count ends the wait.
                linkSeen = linkSeen || (l->sample_count == kSent && l->rtps_smsg_recv_count[RTPS_MSG_DATA] == kSent);
            });
        return linkSeen;
    };
    EXPECT_TRUE(omktest::waitUntil(qualityDone, milliseconds(5000)));
    // Only the evaluating reader's participant has a quality writer.
    QNThreadMutexAcquire(&a->m_dpRscLock);
    EXPECT_EQ(nullptr, a->m_qualityEvalWriter);
    QNThreadMutexRelease(&a->m_dpRscLock);

    for (DomainParticipantImpl* dp : {a, b, c}) {
        // The order matters. Readers go first with the contained entities, because a topic still
        // used by a reader cannot be deleted; then C's monitoring topics, which that step leaves
        // behind; the participant goes last, when it is empty.
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        if (dp == c) {
            deleteMonitorTopics(c, monitorTopics);
        }
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    }
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
}

}  // namespace
