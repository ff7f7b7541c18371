// The monitoring topics as their writers see them: the distributed log, the
// periodic message statistics and the readers' link quality. What reaches
// the data writer's write is serialized with the topic's own type support
// and read back.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "DDSDistlog.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PublisherImpl.h"
#include "QNDDSQualityEvaluationInfo.h"
#include "QNLog.h"
#include "QNTypeToString.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// One recorded write. The samples of different writers end up in one list, so the writer pointer
// serves as the key for finding them again.
struct Written {
    DataWriterImpl* writer;
    std::string topic;
    std::vector<QN_INT8> bytes;  // little-endian CDR of the sample
    bool subLockHeld;            // the watched reader's store lock held meanwhile
};

// Shared by the writing threads and the test thread. The mutex guards the list and the watched
// lock pointer, and the condition variable is signalled after each added record.
struct Recorder {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Written> all;
    QNThreadMutex* watchedSubLock = nullptr;
};

Recorder& rec()
{
    // Created on first use and never deleted, so a thread that still writes while the process
    // exits finds it intact.
    static Recorder* r = new Recorder();
    return *r;
}

bool heldByMe(QNThreadMutex* m)
{
    // Reads the owner that glibc stores inside a locked mutex. It is the kernel's thread id, hence
    // gettid and not pthread_self. Another thread's locking cannot produce a false yes, since only
    // the calling thread can put its own id there.
    return m != nullptr && m->m_lock.__data.__owner == (int)syscall(SYS_gettid);
}

std::vector<QN_INT8> serialize(const std::string& topic, const void* sample)
{
    std::vector<QN_INT8> buf(1 << 16);
    CDRSerializer* c = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), true);
    // Stays -1 for a topic not listed below, and the result is then an empty vector, the same as
    // after a failed serialization.
    DDS_Long r = -1;
    if (topic == "QNDDS_DIST_LOG_TOPIC") {
        r = DDSLogMessageSerialize((const DDSLogMessage*)sample, c);
    } else if (topic == "QNDDSMsgStatisticsInfo") {
        r = DDSMsgStatisticsInfoSerialize((const DDSMsgStatisticsInfo*)sample, c);
    } else if (topic == "DDS_BuiltinQualityEvaluationTopic") {
        r = DDSQualityEvaluationInfoSerialize((const DDSQualityEvaluationInfo*)sample, c);
    }
    // The write index of the serializer's block is the number of bytes produced. It must be read
    // before the serializer is destroyed.
    buf.resize(r == 0 ? c->m_tgaMsgBlock->m_wrPtr : 0);
    CDRSerializerDestoryBuffer(c);
    return buf;
}

// The number of samples recorded on w so far, which is also the 0-based index of the next one.
// Passing it to waitNth therefore waits for a sample written after this call.
size_t countOn(DataWriterImpl* w)
{
    std::lock_guard<std::mutex> l(rec().m);
    size_t n = 0;
    for (const Written& x : rec().all) {
        n += x.writer == w ? 1 : 0;
    }
    return n;
}

// Waits for the k-th (0-based) sample written on w and returns a copy.
bool waitNth(DataWriterImpl* w, size_t k, Written* out, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    std::unique_lock<std::mutex> l(rec().m);
    // Used in two ways: with null it only tells whether the sample is there, with a target it
    // copies it. The second condition is evaluated only for records of w, so n counts that writer
    // alone.
    auto nth = [&](Written* dst) {
        size_t n = 0;
        for (const Written& x : rec().all) {
            if (x.writer == w && n++ == k) {
                if (dst != nullptr) {
                    *dst = x;
                }
                return true;
            }
        }
        return false;
    };
    // The predicate is tested before the first sleep, so a sample already recorded is found at
    // once. On a timeout out is left as it was.
    if (!rec().cv.wait_for(l, limit, [&] { return nth(nullptr); })) {
        return false;
    }
    // The lock has been held since the predicate last succeeded, so this search finds the same
    // record.
    return nth(out);
}

// A sample of T that initialises and finalises itself, read back from CDR bytes.
template <typename T, DDS_Boolean (*Init)(T*), DDS_Boolean (*Fini)(T*),
          DDS_Long (*Read)(T*, CDRDeserializer*, QNMemPool*)>
struct Decoded {
    T m;
    // Initialising and finalising are tied to the object's lifetime, so a test that leaves early
    // through a failed assertion still frees the sample. Copying would finalise the same contents
    // twice.
    Decoded() { Init(&m); }
    ~Decoded() { Fini(&m); }
    // Works on its own copy of the bytes, so the recorded ones stay unchanged whatever the reading
    // does to its buffer.
    bool decode(std::vector<QN_INT8> b)
    {
        // The last argument has to match the one given to the serializer above, or the two would
        // disagree on the byte order.
        CDRDeserializer* d = CDRDeserializerInitialWBuf(b.data(), (QN_UINT32)b.size(), true);
        bool ok = Read(&m, d, nullptr) == 0;
        CDRDeserializerDestoryBuffer(d);
        return ok;
    }
};
typedef Decoded<DDSLogMessage, DDSLogMessageInitialize, DDSLogMessageFinalize, DDSLogMessageDeserialize> LogSample;
typedef Decoded<DDSQualityEvaluationInfo, DDSQualityEvaluationInfoInitialize, DDSQualityEvaluationInfoFinalize,
                DDSQualityEvaluationInfoDeserialize>
    Quality;
typedef Decoded<DDSMsgStatisticsInfo, DDSMsgStatisticsInfoInitialize, DDSMsgStatisticsInfoFinalize,
                DDSMsgStatisticsInfoDeserialize>
    Statistics;

// While this is true, the topic creation wrapped below returns null. It is global, so a test that
// sets it must clear it; TearDown does so too, in case an assertion ends the test early.
bool g_failTopicCreation = false;

QN_UINT32 bigEndianWord(const QN_UINT8* p)
{
    return ((QN_UINT32)p[0] << 24) | ((QN_UINT32)p[1] << 16) | ((QN_UINT32)p[2] << 8) | p[3];
}

void setCharSeq(DDS_CharSeq* seq, const std::string& text)
{
    // The length is that of the text alone; no terminating zero is stored in the sequence.
    DDS_CharSeq_ensure_length(seq, (DDS_ULong)text.size(), (DDS_ULong)text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        *DDS_CharSeq_get_reference(seq, (DDS_ULong)i) = text[i];
    }
}

}  // namespace

// What reaches the write path is recorded as its serialized form.
DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t*)
{
    // This definition stands in for the writer's real write, so nothing goes on the wire. The
    // topic name selects the serializer, and a writer without a topic gives an empty name and thus
    // empty bytes.
    std::string topic = writer != nullptr && writer->topic != nullptr && writer->topic->m_description.m_topicName
                            ? writer->topic->m_description.m_topicName
                            : "";
    // Serialized before the recorder's lock is taken, which keeps the locked part short. It has to
    // happen during the call, because the sample belongs to the caller.
    Written w{writer, topic, serialize(topic, sample), false};
    std::lock_guard<std::mutex> l(rec().m);
    // Asked on the thread that performs the write, so it tells whether the code calling the write
    // still holds the watched lock.
    w.subLockHeld = heldByMe(rec().watchedSubLock);
    rec().all.push_back(w);
    rec().cv.notify_all();
    return DDS_RETCODE_OK;
}

// With the linker's wrap option, calls to the plain name go to the __wrap_ function, while the
// __real_ name reaches the library's own function.
extern "C" TopicImpl* __real_DomainParticipantCreateTopic(DomainParticipantImpl* self, const char* topicName,
                                                          const char* typeName, const DDS_TopicQos* qos,
                                                          TopicListenerImpl* listener, DDS_StatusKindMask mask);
extern "C" TopicImpl* __wrap_DomainParticipantCreateTopic(DomainParticipantImpl* self, const char* topicName,
                                                          const char* typeName, const DDS_TopicQos* qos,
                                                          TopicListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (g_failTopicCreation) {
        return nullptr;
    }
    return __real_DomainParticipantCreateTopic(self, topicName, typeName, qos, listener, mask);
}

namespace {

struct MonitorFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    std::string dir;
    void SetUp() override
    {
        // Each test begins with a factory of its own, which TearDown finalises after deleting what
        // it contains.
        f = omktest::StartQuietFactory("monitoring");
        ASSERT_NE(nullptr, f);
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        dir = cwd;
        std::lock_guard<std::mutex> l(rec().m);
        // The recorder outlives the single test, so old samples are dropped here. The watched
        // pointer is cleared as well, because it may refer to a reader that no longer exists.
        rec().all.clear();
        rec().watchedSubLock = nullptr;
    }
    void TearDown() override
    {
        g_failTopicCreation = false;
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    // Returns a QoS that owns its sequences, so the caller must destroy it. The mask is a set of
    // level bits: -1 has all of them set and lets every level through.
    DDS_DomainParticipantFactoryQos distLogQos(int mask, int domain)
    {
        DDS_DomainParticipantFactoryQos fq;
        DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
        fq.dds_log.console_mask = 0;
        fq.dds_log.enable_distributed_log = true;
        fq.dds_log.distributed_log_level_mask = mask;
        fq.dds_log.distributed_log_writer_domain_id = domain;
        setCharSeq(&fq.dds_log.file_dir, dir);
        return fq;
    }
};

// The path carries a directory so that the test can check that only "monitor.cpp" arrives in the
// record. The log lock is held around the call.
void logAt(DDS_LogType type, const char* text)
{
    QNLogAquireLock();
    QNLogToConsole(type, nullptr, nullptr, 0, "dir/monitor.cpp", "logAt", 7, "%s", text);
    QNLogReleaseLock();
}

// Waits for a record with this text on w: the system's own threads log too,
// so the test's records need not be the only ones.
bool waitLogText(DataWriterImpl* w, const char* text, Written* out,
                 std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto found = [&]() {
        std::lock_guard<std::mutex> l(rec().m);
        for (const Written& x : rec().all) {
            LogSample s;
            // The writer is compared first, so the bytes of other topics are not decoded as log
            // messages.
            if (x.writer == w && s.decode(x.bytes) && strcmp(s.m.content, text) == 0) {
                if (out != nullptr) {
                    *out = x;
                }
                return true;
            }
        }
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + limit;
    // Searches at least once before looking at the clock, so a limit of 0 asks whether the record
    // is there right now. The lock is released between searches, which lets the writing threads
    // add records.
    while (!found()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(MonitorFixture, DistributedLogPublishesDecodableRecordsOfItsMask)
{
    DDS_DomainParticipantFactoryQos fq = distLogQos(QNLOG_ERROR, 61);
    // Applying the QoS is what creates the participant, publisher and writer checked next.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &fq));
    ASSERT_NE(nullptr, g_distLogDP);
    ASSERT_NE(nullptr, g_distLogPublisher);
    ASSERT_NE(nullptr, g_distLogDw);
    EXPECT_EQ(61u, g_distLogDP->m_domainId);
    EXPECT_STREQ("QNDDS_DIST_LOG_TOPIC", g_distLogDw->topic->m_description.m_topicName);
    EXPECT_STREQ("QNDDSLogMessage", g_distLogDw->topic->m_description.m_typeName);
    EXPECT_EQ(DDS_TRANSIENT_LOCAL_DURABILITY_QOS, g_distLogDw->qos.durability.kind);
    EXPECT_EQ(DDS_KEEP_ALL_HISTORY_QOS, g_distLogDw->qos.history.kind);
    EXPECT_EQ(1, g_distLogDw->qos.resource_limits.max_instances);
    EXPECT_EQ(1000, g_distLogDw->qos.resource_limits.max_samples_per_instance);
    EXPECT_EQ(1000, g_distLogDw->qos.resource_limits.max_samples);

    // A second start creates nothing.
    DomainParticipantImpl* dp = g_distLogDP;
    DataWriterImpl* dw = g_distLogDw;
    // Called directly with the entities in place; the unchanged pointers show that it kept them
    // and built no second set.
    EXPECT_EQ(0, QNDDSInitDistLogEntities());
    EXPECT_EQ(dp, g_distLogDP);
    EXPECT_EQ(dw, g_distLogDw);

    // Mask 2: the warning is not published, the error is.
    logAt(QNLOG_WARNING, "a warning");
    logAt(QNLOG_ERROR, "an error");
    Written w;
    ASSERT_TRUE(waitLogText(dw, "an error\n", &w));
    // The warning was logged before the error. Once the queue is idle, a wrongly published warning
    // would already be recorded, so the search below needs no waiting time.
    ASSERT_TRUE(QNLogDistLogWaitIdle(5000));
    EXPECT_FALSE(waitLogText(dw, "a warning\n", nullptr, std::chrono::milliseconds(0)));
    LogSample s;
    ASSERT_TRUE(s.decode(w.bytes));
    const QN_UINT8* prefix = (const QN_UINT8*)&dp->m_prefix;
    // The record names its participant by the first two words of the GUID prefix, read as
    // big-endian.
    EXPECT_EQ(bigEndianWord(prefix), s.m.rtps_host_id);
    EXPECT_EQ(bigEndianWord(prefix + 4), s.m.rtps_app_id);
    EXPECT_EQ(1, s.m.version[0]);
    EXPECT_EQ(0, s.m.version[1]);
    EXPECT_GT(strlen(s.m.rtps_app_name), 0u);
    EXPECT_EQ((QN_UINT32)QNLOG_ERROR, s.m.level);
    EXPECT_STREQ("an error\n", s.m.content);
    EXPECT_STREQ("logAt", s.m.function);
    EXPECT_STREQ("monitor.cpp", s.m.file);
    EXPECT_EQ(7u, s.m.line_no);

    // The default mask publishes every level.
    DDS_DomainParticipantFactoryQosDestroy(&fq);
    fq = distLogQos(-1, 61);
    // The domain is the same as before, so the writer stays and only the mask changes.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactorySetQos(f, &fq));
    EXPECT_EQ(dw, g_distLogDw);
    logAt(QNLOG_WARNING, "now a warning");
    ASSERT_TRUE(waitLogText(dw, "now a warning\n", &w));
    LogSample s2;
    ASSERT_TRUE(s2.decode(w.bytes));
    EXPECT_EQ((QN_UINT32)QNLOG_WARNING, s2.m.level);
    EXPECT_STREQ("now a warning\n", s2.m.content);
    DDS_DomainParticipantFactoryQosDestroy(&fq);
}

TEST_F(MonitorFixture, FailedDistributedLogTopicLeavesNothing)
{
    g_failTopicCreation = true;
    // The failure comes at the topic, after a participant could already have been made. The null
    // globals and the failed lookup below show that no half-built set stays behind.
    EXPECT_EQ(1, QNDDSInitDistLogEntities());
    g_failTopicCreation = false;
    EXPECT_EQ(nullptr, g_distLogDP);
    EXPECT_EQ(nullptr, g_distLogPublisher);
    EXPECT_EQ(nullptr, g_distLogDw);
    EXPECT_EQ(nullptr, DomainParticipantFactoryLookupParticipant(f, 0));
    // With a factory but no entities, deletion has nothing to do.
    EXPECT_EQ(0, QNDDSDeleteDistLogEntities());
    // Through the factory's QoS the failure fails the setting.
    DDS_DomainParticipantFactoryQos fq = distLogQos(-1, 62);
    g_failTopicCreation = true;
    // The same failure by way of the QoS, on domain 62. The caller must learn of it through the
    // return code, and again no participant may remain.
    EXPECT_EQ(DDS_RETCODE_ERROR, DomainParticipantFactorySetQos(f, &fq));
    g_failTopicCreation = false;
    EXPECT_EQ(nullptr, g_distLogDP);
    EXPECT_EQ(nullptr, DomainParticipantFactoryLookupParticipant(f, 62));
    DDS_DomainParticipantFactoryQosDestroy(&fq);
}

// Plain pointers without ownership. The entities belong to their participant and go away with the
// factory's contents in TearDown.
struct Entities {
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* topic = nullptr;
    DataWriterImpl* writer = nullptr;
    DataReaderImpl* reader = nullptr;
};

DomainParticipantImpl* participantWithStatistics(DomainParticipantFactoryImpl* f, QN_UINT32 domain, DDS_Long ms)
{
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    q.message_staticstics_info_config.enable = DDS_BOOLEAN_TRUE;
    q.message_staticstics_info_config.send_period.sec = 0;
    // Milliseconds to nanoseconds: 30 gives 30000000. The seconds stay 0, so ms has to be below
    // 1000.
    q.message_staticstics_info_config.send_period.nanosec = (DDS_ULong)ms * 1000000u;
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, domain, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

TEST_F(MonitorFixture, StatisticsPublishEveryPeriodTheCountersOfApplicationEntities)
{
    DomainParticipantImpl* dp = participantWithStatistics(f, 63, 30);
    ASSERT_NE(nullptr, dp);
    DataWriterImpl* sw = dp->m_msgStatisticsInfoWriter;
    ASSERT_NE(nullptr, sw);
    ASSERT_NE(nullptr, dp->m_msgStatistcsInfoTimer);
    // The statistics publisher is kept out of the participant's set of publishers, apart from
    // those the application creates.
    EXPECT_EQ(dp->m_publishers->end(), dp->m_publishers->find(dp->m_msgStatisticsInfoPublisher));

    // No application entities: an empty sample each period, four bytes of zero count.
    Written w;
    // Index 1 is the second sample, so this shows that the timer repeats and does not fire just
    // once.
    ASSERT_TRUE(waitNth(sw, 1, &w));
    EXPECT_EQ(std::vector<QN_INT8>(4, 0), w.bytes);

    Entities e;
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    e.topic = DomainParticipantCreateTopic(dp, "stats_topic", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, e.topic);
    e.pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    e.sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, e.pub);
    ASSERT_NE(nullptr, e.sub);
    e.writer = PublisherCreateDataWriter(e.pub, e.topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    e.reader = SubscriberCreateDataReader(e.sub, &e.topic->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, e.writer);
    ASSERT_NE(nullptr, e.reader);
    const unsigned kSent = 7;
    for (unsigned i = 0; i < kSent; ++i) {
        // The counters are raised directly instead of by traffic, so the expected values of 7 and
        // 1 are exact.
        QNMsgStatisticsInfoCountSend(&e.writer->statistic.msgInfo, RTPS_MSG_DATA);
    }
    QNMsgStatisticsInfoCountRecv(&e.reader->m_msgInfo, RTPS_DELIVERED_DATA);
    // The quality writer exists too, and is not listed either.
    Quality none;
    // The first publication creates the quality writer and sends nothing, which is all that is
    // needed here.
    ASSERT_EQ(0, DomainParticipantImplSendQualityEvaluationInfo(dp, &none.m));
    ASSERT_NE(nullptr, dp->m_qualityEvalWriter);

    // The next samples hold the writer, then the reader, and no monitoring writer.
    size_t k = countOn(sw);
    Statistics got;
    bool seen = false;
    for (size_t i = k; i < k + 5 && !seen; ++i) {
        ASSERT_TRUE(waitNth(sw, i, &w));
        ASSERT_TRUE(got.decode(w.bytes));
        seen = DDSEntityMsgStatisticsInfoSeq_get_length(&got.m.statisticsInfos) == 2;
    }
    ASSERT_TRUE(seen);
    const DDSEntityMsgStatisticsInfo* ew = DDSEntityMsgStatisticsInfoSeq_get_reference(&got.m.statisticsInfos, 0);
    const DDSEntityMsgStatisticsInfo* er = DDSEntityMsgStatisticsInfoSeq_get_reference(&got.m.statisticsInfos, 1);
    EXPECT_EQ(0, memcmp(ew->guid, &e.writer->statistic.msgInfo.guid, 16));
    EXPECT_EQ(kSent, ew->sendCount[RTPS_MSG_DATA]);
    EXPECT_EQ(0, memcmp(er->guid, &e.reader->m_msgInfo.guid, 16));
    EXPECT_EQ(1u, er->recvCount[RTPS_DELIVERED_DATA]);
    // Byte-exact element: count, guid, 4 bytes of padding, the counters.
    ASSERT_EQ(4u + 2u * 516u - 4u, w.bytes.size());
    EXPECT_EQ(0, memcmp(w.bytes.data() + 4, &e.writer->statistic.msgInfo.guid, 16));
    QN_UINT64 data = 0;
    // The counters of the first element start at 24, 8 bytes each. Copying the bytes out avoids an
    // unaligned access.
    memcpy(&data, w.bytes.data() + 4 + 16 + 4 + 8 * RTPS_MSG_DATA, 8);
    EXPECT_EQ(kSent, data);

    // A new period re-times the same event and writer.
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantGetQos(dp, &q));
    q.message_staticstics_info_config.send_period.nanosec = 45u * 1000000u;
    // Remembered so that the check below can tell a re-timed event from one that was deleted and
    // created again.
    QNTimerUserEvent* ev = dp->m_msgStatistcsInfoTimer;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q));
    EXPECT_EQ(ev, dp->m_msgStatistcsInfoTimer);
    EXPECT_EQ(sw, dp->m_msgStatisticsInfoWriter);
    // The event holds its duration in milliseconds.
    EXPECT_EQ(45u, (unsigned)ev->duration);

    // Off and on again: everything goes, then a new set publishes.
    q.message_staticstics_info_config.enable = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q));
    EXPECT_EQ(nullptr, dp->m_msgStatisticsInfoWriter);
    EXPECT_EQ(nullptr, dp->m_msgStatisticsInfoPublisher);
    EXPECT_EQ(nullptr, dp->m_msgStatistcsInfoTimer);
    q.message_staticstics_info_config.enable = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q));
    ASSERT_NE(nullptr, dp->m_msgStatisticsInfoWriter);
    ASSERT_NE(nullptr, dp->m_msgStatistcsInfoTimer);
    EXPECT_EQ(dp->m_publishers->end(), dp->m_publishers->find(dp->m_msgStatisticsInfoPublisher));
    DataWriterImpl* again = dp->m_msgStatisticsInfoWriter;
    EXPECT_EQ(ENABLED, again->entity.m_enabled);  // switched on while the participant runs
    // The new writer may have been given the address of the deleted one, whose samples are still
    // in the list. Counting first makes sure that only a sample written from now on ends the wait.
    ASSERT_TRUE(waitNth(again, countOn(again), &w));
    DDS_DomainParticipantQosDestroy(&q);
}

// A fake node: the given times of reception and source, and a payload size.
DataSampleNode nodeAt(DDS_Long recvSec, DDS_ULong recvNs, DDS_Long srcSec, DDS_ULong srcNs, QN_UINT32 payload)
{
    DataSampleNode n;
    // Fields not set below stay zero, among them m_sampleSize, which a test sets itself when it
    // needs one.
    memset((void*)&n, 0, sizeof(n));
    n.m_timeStamp.sec = recvSec;
    n.m_timeStamp.nanosec = recvNs;
    n.m_info.source_timestamp.sec = srcSec;
    n.m_info.source_timestamp.nanosec = srcNs;
    n.m_payloadLen = payload;
    return n;
}

DataReaderImpl* evaluatingReader(DomainParticipantImpl* dp, SubscriberImpl* sub, TopicImpl* topic, DDS_Long periodMs,
                                 DDS_ULong maxSamples, DDS_Boolean adjust)
{
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    // Splits the period into seconds and nanoseconds: 60000 ms give 60 and 0, 20 ms give 0 and
    // 20000000.
    rq.quality_evaluation.period.sec = periodMs / 1000;
    rq.quality_evaluation.period.nanosec = (DDS_ULong)(periodMs % 1000) * 1000000u;
    rq.quality_evaluation.max_samples = maxSamples;
    rq.quality_evaluation.initial_samples = 4;
    rq.quality_evaluation.adjust_time = adjust;
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &topic->m_description, &rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    (void)dp;
    return r;
}

// Copies the figures of a link. Index 0 is the period in microseconds, 1 the number of samples in
// the period, 2 and 3 the smallest and largest latency, 4 their sum; single latencies start at 16.
std::vector<DDS_Long> latencies(WriterSampleList* w)
{
    std::vector<DDS_Long> out;
    DDS_LongSeq* s = &w->m_qualityEvalInfo.latency_infos;
    for (DDS_ULong i = 0; i < DDS_LongSeq_get_length(s); ++i) {
        out.push_back(*DDS_LongSeq_get_reference(s, i));
    }
    return out;
}

// A participant with a topic of the test type and a subscriber.
bool subscriberSide(DomainParticipantFactoryImpl* f, QN_UINT32 domain, const char* topicName, Entities* e)
{
    // On a false result e may be partly filled. Nothing needs undoing by the caller, as TearDown
    // deletes whatever the factory contains.
    e->dp = DomainParticipantFactoryCreateParticipant(f, domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    if (e->dp == nullptr || omktest::RegisterTestTypes(e->dp) != DDS_RETCODE_OK) {
        return false;
    }
    e->topic = DomainParticipantCreateTopic(e->dp, topicName, "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    e->sub = DomainParticipantCreateSubscriber(e->dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    return e->topic != nullptr && e->sub != nullptr;
}

TEST_F(MonitorFixture, QualityFiguresOfALinkFollowTheSamples)
{
    Entities e;
    ASSERT_TRUE(subscriberSide(f, 64, "q_topic", &e));
    DomainParticipantImpl* dp = e.dp;
    TopicImpl* topic = e.topic;
    SubscriberImpl* sub = e.sub;
    struct Case {
        DDS_ULong maxSamples;
        DDS_Boolean adjust;
        QN_INT64 diffTime;
        std::vector<DDS_Long> tail;  // entries from 16 on
        DDS_Long e5, e6;
    };
    // With this value as m_diffTime no correction is applied, and entry 6 is expected to read -1
    // if adjusting is switched on.
    const QN_INT64 kUnknown = 4294967295LL;
    const Case cases[] = {
        {8, DDS_BOOLEAN_FALSE, 0, {-1000, 250, 3000}, 0, 0},
        {0, DDS_BOOLEAN_FALSE, 0, {}, 0, 0},
        {8, DDS_BOOLEAN_TRUE, kUnknown, {-1000, 250, 3000}, 0, -1},
        {8, DDS_BOOLEAN_TRUE, 100, {-900, 350, 3100}, 0, 100},
        {2, DDS_BOOLEAN_FALSE, 0, {-1000, 250}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSamples);
        // A period of 60 seconds keeps the reader's own periodic publication from coming in
        // between the checks of a case.
        DataReaderImpl* dr = evaluatingReader(dp, sub, topic, 60000, c.maxSamples, c.adjust);
        ASSERT_NE(nullptr, dr);
        GUID_t wg = GUID_UNKNOWN;
        wg.m_entityId.entityKind = 0x02;
        // Held from the creation of the writer's list to its deletion, so no other thread that
        // honours this lock works on the link while its figures are compared.
        QNThreadMutexAcquire(&sub->m_subRscLock);
        WriterSampleList* w = WriterSampleListNew(dr, &wg);
        ASSERT_NE(nullptr, w);
        w->m_diffTime = c.diffTime;
        // Latency is reception minus source time. The three samples give 10.000000 - 10.001000 =
        // -1000, 10.000500 - 10.000250 = 250 and 11.000000 - 10.997000 = 3000 microseconds; a
        // negative one is kept as it is.
        DataSampleNode samples[] = {nodeAt(10, 0, 10, 1000000, 100), nodeAt(10, 500000, 10, 250000, 0),
                                    nodeAt(11, 0, 10, 997000000, 40)};
        // This sample has a payload length of 0, so its size is taken from m_sampleSize. The total
        // is then 100 + 12 + 40 = 152.
        samples[1].m_sampleSize = 12;
        for (DataSampleNode& n : samples) {
            DataReaderImplUpdateQualityEvalInfo(dr, w, &n);
        }
        std::vector<DDS_Long> lat = latencies(w);
        // At most maxSamples single latencies are stored. With a limit of 2 the third has no entry
        // of its own, yet it still counts in the figures at 1 to 4.
        ASSERT_EQ(16u + c.tail.size(), lat.size());
        EXPECT_EQ(60000000, lat[0]);
        EXPECT_EQ(3, lat[1]);
        const QN_INT64 adj = c.adjust && c.diffTime != kUnknown ? c.diffTime : 0;
        EXPECT_EQ(-1000 + adj, lat[2]);
        EXPECT_EQ(3000 + adj, lat[3]);
        // The sum carries the correction once per sample: for a difference of 100 it is 2250 + 300
        // = 2550.
        EXPECT_EQ(2250 + 3 * adj, lat[4]);
        EXPECT_EQ(c.e5, lat[5]);
        EXPECT_EQ(c.e6, lat[6]);
        EXPECT_EQ(std::vector<DDS_Long>(lat.begin() + 16, lat.end()), c.tail);
        EXPECT_EQ(3u, w->m_qualityEvalInfo.sample_count);
        EXPECT_EQ(152u, w->m_qualityEvalInfo.sample_size);

        // After a publication the next sample restarts the period's figures.
        w->m_resetQualityEvalInfo = 1;
        // The latency is 20.000000 - 19.999995, so 5 microseconds, and as the only sample of its
        // period it is both smallest and largest.
        DataSampleNode later = nodeAt(20, 0, 19, 999995000, 8);
        DataReaderImplUpdateQualityEvalInfo(dr, w, &later);
        lat = latencies(w);
        ASSERT_EQ(c.maxSamples > 0 ? 17u : 16u, lat.size());
        EXPECT_EQ(1, lat[1]);
        EXPECT_EQ(5 + adj, lat[2]);
        EXPECT_EQ(5 + adj, lat[3]);
        // The overall count goes on from 3 to 4; only the figures in the latency list start again.
        EXPECT_EQ(4u, w->m_qualityEvalInfo.sample_count);
        // The list is deleted while the lock is still held and before its reader is, since the
        // deletion needs the reader.
        WriterSampleListDelete(dr, w);
        QNThreadMutexRelease(&sub->m_subRscLock);
        EXPECT_EQ(DDS_RETCODE_OK, SubscriberDeleteDataReader(sub, dr));
    }
    // The default QoS measures nothing.
    DataReaderImpl* plain = SubscriberCreateDataReader(sub, &topic->m_description, &DDS_DATAREADER_QOS_DEFAULT,
                                                       nullptr, 0);
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->m_needQuatityEval);
    GUID_t wg = GUID_UNKNOWN;
    QNThreadMutexAcquire(&sub->m_subRscLock);
    WriterSampleList* w = WriterSampleListNew(plain, &wg);
    DataSampleNode n = nodeAt(1, 0, 1, 0, 4);
    // Without an evaluation period the update returns with the link unchanged, so the count below
    // stays 0.
    DataReaderImplUpdateQualityEvalInfo(plain, w, &n);
    EXPECT_EQ(0u, w->m_qualityEvalInfo.sample_count);
    WriterSampleListDelete(plain, w);
    QNThreadMutexRelease(&sub->m_subRscLock);
}

TEST_F(MonitorFixture, FirstQualityPublicationOnlyCreatesTheWriter)
{
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, 65, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                          nullptr, 0);
    ASSERT_NE(nullptr, dp);
    Quality empty;
    EXPECT_EQ(nullptr, dp->m_qualityEvalWriter);
    // Returns success although nothing was written: this call only sets up the publisher, topic
    // and writer. The count of 0 below confirms it.
    EXPECT_EQ(0, DomainParticipantImplSendQualityEvaluationInfo(dp, &empty.m));
    ASSERT_NE(nullptr, dp->m_qualityEvalWriter);
    EXPECT_EQ(ENABLED, dp->m_qualityEvalWriter->entity.m_enabled);
    EXPECT_EQ(0u, countOn(dp->m_qualityEvalWriter));
    EXPECT_EQ(dp->m_publishers->end(), dp->m_publishers->find(dp->m_qualityEvalPublisher));
    EXPECT_STREQ("DDS_BuiltinQualityEvaluationTopic", dp->m_qualityEvalTopic->m_description.m_topicName);
    // The writer now exists, so the second call does write: an empty list of links, which is four
    // zero bytes.
    EXPECT_EQ(0, DomainParticipantImplSendQualityEvaluationInfo(dp, &empty.m));
    Written w;
    ASSERT_TRUE(waitNth(dp->m_qualityEvalWriter, 0, &w));
    EXPECT_EQ(std::vector<QN_INT8>(4, 0), w.bytes);
}

TEST_F(MonitorFixture, ReaderTickPublishesItsLinksWithoutTheStoreLock)
{
    Entities e;
    ASSERT_TRUE(subscriberSide(f, 66, "tick_topic", &e));
    DomainParticipantImpl* dp = e.dp;
    TopicImpl* topic = e.topic;
    SubscriberImpl* sub = e.sub;
    DataReaderImpl* dr = evaluatingReader(dp, sub, topic, 20, 16, DDS_BOOLEAN_FALSE);
    ASSERT_NE(nullptr, dr);
    {
        std::lock_guard<std::mutex> l(rec().m);
        // Set under the recorder's lock because the ticking thread reads it in the write. It is in
        // place before the link exists, so each sample that lists the link has been checked.
        rec().watchedSubLock = &dr->m_storeLock;
    }
    GUID_t wg = GUID_UNKNOWN;
    wg.m_prefix.m_hostId = 0x42;
    wg.m_entityId.entityKind = 0x02;
    // The reader's tick is already running on another thread. Holding the store lock over the
    // whole setup keeps it from publishing a link with only part of its counters.
    DataReaderImplLockStore(dr);
    WriterSampleList* link = WriterSampleListNew(dr, &wg);
    ASSERT_NE(nullptr, link);
    QNMsgStatisticsInfoAdd(&link->m_recvCount[RTPS_MSG_DATA], 2);
    // The two latencies are 2000 and 3000 microseconds, and the payloads add up to 20 bytes.
    DataSampleNode a = nodeAt(5, 2000000, 5, 0, 10);
    DataSampleNode b = nodeAt(5, 3000000, 5, 0, 10);
    DataReaderImplUpdateQualityEvalInfo(dr, link, &a);
    DataReaderImplUpdateQualityEvalInfo(dr, link, &b);
    DataReaderImplUnlockStore(dr);

    // The first tick makes the participant's writer; later ones publish the link.
    ASSERT_TRUE(omktest::waitUntil([dp] {
        // The tick creates the writer on its own thread, so the pointer is polled under the
        // participant's lock.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        bool made = dp->m_qualityEvalWriter != nullptr;
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return made;
    }));
    DataWriterImpl* qw = dp->m_qualityEvalWriter;
    Written w;
    Quality got;
    bool seen = false;
    // Ticks from before the link was added may have produced empty samples, so several are looked
    // at.
    for (size_t i = 0; i < 5 && !seen; ++i) {
        ASSERT_TRUE(waitNth(qw, i, &w));
        EXPECT_FALSE(w.subLockHeld);
        ASSERT_TRUE(got.decode(w.bytes));
        seen = DDS_LinkQualityEvaluationInfoSeq_get_length(&got.m.infos) == 1;
    }
    ASSERT_TRUE(seen);
    const DDS_LinkQualityEvaluationInfo* li = DDS_LinkQualityEvaluationInfoSeq_get_reference(&got.m.infos, 0);
    EXPECT_EQ(0, memcmp(li->writer_id, &wg, 16));
    EXPECT_EQ(0, memcmp(li->reader_id, &dr->m_guid, 16));
    EXPECT_EQ(2u, li->rtps_smsg_recv_count[RTPS_MSG_DATA]);
    EXPECT_EQ(2u, li->sample_count);
    EXPECT_EQ(20u, li->sample_size);
    // 16 fixed entries and one for each of the two latencies.
    ASSERT_EQ(18u, DDS_LongSeq_get_length(&li->latency_infos));
    EXPECT_EQ(20000, *DDS_LongSeq_get_reference(&li->latency_infos, 0));
    EXPECT_EQ(2, *DDS_LongSeq_get_reference(&li->latency_infos, 1));
    EXPECT_EQ(2000, *DDS_LongSeq_get_reference(&li->latency_infos, 16));
    EXPECT_EQ(3000, *DDS_LongSeq_get_reference(&li->latency_infos, 17));
    // One sample a period.
    size_t k = countOn(qw);
    // Asks for the second sample from now on, which shows that the publishing goes on and still
    // happens without the store lock.
    ASSERT_TRUE(waitNth(qw, k + 1, &w));
    EXPECT_FALSE(w.subLockHeld);
    DataReaderImplLockStore(dr);
    // The tick may be going through the links at this moment, so the link is removed under the
    // store lock as well.
    WriterSampleListDelete(dr, link);
    DataReaderImplUnlockStore(dr);
    {
        std::lock_guard<std::mutex> l(rec().m);
        // The watched lock is part of the reader, which TearDown deletes, so the pointer must not
        // be left for writes that come later.
        rec().watchedSubLock = nullptr;
    }
}

TEST_F(MonitorFixture, ReceiveStateDumpOfOneWriter)
{
    Entities e;
    ASSERT_TRUE(subscriberSide(f, 67, "dump_topic", &e));
    DataReaderImpl* dr = SubscriberCreateDataReader(e.sub, &e.topic->m_description, &DDS_DATAREADER_QOS_DEFAULT,
                                                    nullptr, 0);
    ASSERT_NE(nullptr, dr);
    GUID_t wg = GUID_UNKNOWN;
    QNThreadMutexAcquire(&e.sub->m_subRscLock);
    WriterSampleList* w = WriterSampleListNew(dr, &wg);
    ASSERT_NE(nullptr, w);
    // The one value changed by hand. It appears as 0.9 in the dump, high part first; the other
    // numbers expected below are those of a new list.
    w->m_maxSeqNum.low = 9;
    // The dump goes through the log, so the error level has to be on while it is captured. The
    // mask is set back to 0 right afterwards.
    QNLogSetMask(QNLOG_ERROR, 0, 0);
    testing::internal::CaptureStdout();
    WriterSampleListPrintData(w);
    WriterSampleListPrintData(nullptr);
    std::string raw = testing::internal::GetCapturedStdout();
    QNLogSetMask(0, 0, 0);
    std::string out;  // without the console's colour codes
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b') {
            // Skips from the escape character up to the closing 'm', as in ESC [ 3 1 m, and the
            // outer loop then steps over the 'm' itself. The bound also ends the skip if the text
            // stops in the middle of a code.
            while (i < raw.size() && raw[i] != 'm') {
                ++i;
            }
            continue;
        }
        out += raw[i];
    }
    // The text ends after "offset(0): ", so what follows for the window's contents is not
    // compared.
    const std::string want = std::string("writer(") + GuidToString(&wg) +
                             ") recv state:\nm_expectNum(0.1)\nm_deliveringNum(0.1)\nm_maxReservedSeqNum(0.0)\n"
                             "m_maxSeqNum(0.9)\nm_recvWindowSize(1)\noffset(0): ";
    EXPECT_NE(std::string::npos, out.find(want)) << out;
    // First and last occurrence are the same, so the heading was printed once, by the call with a
    // real list.
    EXPECT_EQ(out.find("recv state"), out.rfind("recv state"));  // nothing for a null record
    WriterSampleListDelete(dr, w);
    QNThreadMutexRelease(&e.sub->m_subRscLock);
}

}  // namespace
