// Endpoint discovery's record: builtin endpoints, topic records, received
// topic data, property propagation and the receive entry points. The
// builtin writers' write path is stood in for here, so the announcements
// are checked as they reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinDataTypeSupport.h"
#include "BuiltinQoS.h"
#include "ContentFilteredTopicImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantOperations.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantFactoryImpl.h"
#include "FactorySupport.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNPropertyQos.h"
#include "QNSedp.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// What one topic announcement held when it reached the builtin topic writer. The strings and the
// key are copied out, so the checks do not depend on how long the sample lives.
struct Announced {
    bool dispose;
    std::string topicName, typeName;
    GUID_t key;
    DDS_ReliabilityQosPolicyKind reliability;
    std::string topicData;
};

std::vector<Announced>& announced()
{
    static std::vector<Announced> a;
    return a;
}

// What one writer announcement held. Of the properties just the names are kept, which is enough to
// tell which of them were carried.
struct WriterAnnounced {
    bool dispose;
    GUID_t guid;
    std::string topicName;
    std::vector<std::string> properties;
};

std::vector<WriterAnnounced>& writerAnnounced()
{
    static std::vector<WriterAnnounced> a;
    return a;
}

// What one reader announcement held. Fields that were null in the sample arrive here as empty
// strings, so a reader on a plain topic shows up with an empty filterClass.
struct ReaderAnnounced {
    bool dispose;
    GUID_t guid;
    std::string topicName, filterClass, filterTopic, related, expression;
};

std::vector<ReaderAnnounced>& readerAnnounced()
{
    static std::vector<ReaderAnnounced> a;
    return a;
}

// A std::string must not be built from a null pointer, so null becomes the empty string. The
// recorded lists therefore cannot tell a null name from an empty one.
std::string text(const char* s)
{
    return s != nullptr ? s : "";
}

void recordReader(bool dispose, const DiscoveredReaderData* r)
{
    const DDS_ContentFilterProperty_t& f = r->m_dcpsSubData.content_filter_property;
    // The values follow the member order of ReaderAnnounced. The last five are all strings, so two
    // of them in the wrong order would still compile and would show up as a failed comparison at
    // best.
    readerAnnounced().push_back({dispose, r->m_rtpsReaderInfo.m_remoteGUID, text(r->m_dcpsSubData.topic_name),
                                 text(f.filterClassName), text(f.contentFilteredTopicName), text(f.relatedTopicName),
                                 text(f.filterExpression)});
}

QNSedp* g_sedp = nullptr;
DDS_ReturnCode_t failWrites = DDS_RETCODE_OK;
// The answer of the stood-in QNSedpRemoveDiscoveredDataWriter. A test sets -1 to see how the
// callers handle a removal that failed.
QN_INT32 removeWriterResult = 0;

void recordWriter(bool dispose, const DiscoveredWriterData* w)
{
    WriterAnnounced a{dispose, w->m_rtpsWriterInfo.m_remoteGUID,
                      w->m_dcpsPubData.topic_name ? w->m_dcpsPubData.topic_name : "", {}};
    for (QN_UINT32 i = 0; i < w->m_dcpsPubData.property_list.size; ++i) {
        a.properties.push_back(DDS_PropertyListAt(&w->m_dcpsPubData.property_list, i)->name);
    }
    writerAnnounced().push_back(a);
}

// Takes an untyped sample, so the caller must already have established that the writer is the
// builtin topic writer. Both callers compare with m_topicWriter first.
void record(bool dispose, const void* sample)
{
    const DDS_TopicBuiltinTopicData* t = (const DDS_TopicBuiltinTopicData*)sample;
    Announced a{dispose, t->topic_name ? t->topic_name : "", t->type_name ? t->type_name : "", {}, t->reliability.kind,
                std::string()};
    // The sample's key has its own type. Its leading bytes are read as a GUID so that the tests
    // can compare it with the topic's m_guid.
    memcpy(&a.key, &t->key, sizeof(a.key));
    // The topic data is a counted sequence without a terminator, so it is appended element by
    // element: {'h', 'i'} becomes "hi".
    for (DDS_ULong i = 0; i < DDS_CharSeq_get_length(&t->topic_data.value); ++i) {
        a.topicData += (char)*DDS_CharSeq_get_reference(&t->topic_data.value, i);
    }
    announced().push_back(a);
}

}  // namespace

// Defined outside the unnamed namespace so that the discovery code links to it. The writer pointer
// decides how the sample is read: publication, subscription or topic data. A sample from another
// writer, such as the participant message writer, is accepted and not recorded.
DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t*)
{
    // Tested before recording, so a test can rely on the announced lists staying as they were
    // after a failed write.
    if (failWrites != DDS_RETCODE_OK) {
        return failWrites;
    }
    if (g_sedp != nullptr && writer == g_sedp->m_pubWriter) {
        recordWriter(false, (const DiscoveredWriterData*)sample);
    } else if (g_sedp != nullptr && writer == g_sedp->m_subWriter) {
        recordReader(false, (const DiscoveredReaderData*)sample);
    } else if (g_sedp != nullptr && writer == g_sedp->m_topicWriter) {
        record(false, sample);
    }
    return DDS_RETCODE_OK;
}

// Sorts samples by writer as DataWriterWrite does, with dispose set to true. The sample is noted
// before the result is looked at, so a dispose that is made to fail still appears in the lists.
DDS_ReturnCode_t DataWriterDispose(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t*)
{
    if (g_sedp != nullptr && writer == g_sedp->m_pubWriter) {
        recordWriter(true, (const DiscoveredWriterData*)sample);
    } else if (g_sedp != nullptr && writer == g_sedp->m_subWriter) {
        recordReader(true, (const DiscoveredReaderData*)sample);
    } else if (g_sedp != nullptr && writer == g_sedp->m_topicWriter) {
        record(true, sample);
    }
    return failWrites;
}

// Changes nothing in the tables and just gives the chosen result. Tests that use it look at the
// caller's return code and at the ignored set, not at the discovered writers.
QN_INT32 QNSedpRemoveDiscoveredDataWriter(QNSedp*, const GUID_t*, DiscoveryWriterMap::iterator*)
{
    return removeWriterResult;
}

std::vector<std::string> spdpTopics;  // "+name" added, "-name" removed
// Additions and removals go into one list, so their order can be checked too. Topic "w" gives
// "+pub w" for a writer and "+sub w" for a reader.
QN_INT32 QNSpdpAddTopic(QNSpdp*, const char* topicName, bool publication)
{
    spdpTopics.push_back(std::string(publication ? "+pub " : "+sub ") + topicName);
    return 0;
}

QN_INT32 QNSpdpRemoveTopic(QNSpdp*, const char* topicName, bool publication)
{
    spdpTopics.push_back(std::string(publication ? "-pub " : "-sub ") + topicName);
    return 0;
}

// Answers to a writer's changed QoS, one slot for each value of the key byte that remoteGuid sets.
// Zero keeps the match; in the writer QoS test a 1 ends it.
QN_INT32 updateAnswer[256];
// Counts the calls of DataWriterMatchReader, refused readers included. SetUp does not reset it, so
// a test sets it to zero right before the step it wants to measure.
int writerMatches = 0;
QN_INT32 DataWriterImplUpdateReaderQos(DataWriterImpl*, const GUID_t* reader, const DiscoveredReaderData*)
{
    return updateAnswer[reader->m_entityId.entityKey[2]];
}

// The host of the remote endpoints the tests make up.
constexpr QN_UINT32 kRemoteHost = 0x0A0B0C0D;

// Only the test's own remote writers are counted: the participant also
// discovers itself, and its receive thread then associates the builtin readers.
int associations = 0;
// Answers 0 for every writer, so a new reader accepts whatever discovery offers it. What is left
// to check is which writers are offered, and which are dropped again afterwards.
QN_INT32 DataReaderImplAssociationWriter(DataReaderImpl*, const GUID_t* writer, const DiscoveredWriterData*)
{
    if (writer->m_prefix.m_hostId == kRemoteHost) ++associations;
    return 0;
}

std::vector<QN_UINT8> readerDropped;  // key bytes of the writers a reader was told to drop
QN_INT32 DataReaderImplDisAssociateWriter(DataReaderImpl*, const GUID_t* writer)
{
    readerDropped.push_back(writer->m_entityId.entityKey[2]);
    return 0;
}

// The writer's answer per reader key byte; the dismatched readers are noted.
QN_INT32 matchAnswer[256];
std::vector<QN_UINT8> dismatched;
// Gives the answer chosen for the reader's key byte. In the matching test 0 accepts the reader, 1
// stands for differing partitions and -101 for incompatible QoS.
QN_INT32 DataWriterMatchReader(DataWriterImpl*, const GUID_t* reader, const DiscoveredReaderData*)
{
    ++writerMatches;
    return matchAnswer[reader->m_entityId.entityKey[2]];
}

QN_INT32 DataWriterDismatchReader(DataWriterImpl*, const GUID_t* reader)
{
    if (reader == nullptr) {
        return 0;  // a writer's deletion releases all its readers
    }
    dismatched.push_back(reader->m_entityId.entityKey[2]);
    return 0;
}

namespace {

int inconsistentCalls = 0;
// Counts calls, not differing types: two foreign type names found together raise total_count by
// two but lead to a single call.
void onInconsistent(TopicImpl*, DDS_InconsistentTopicStatus*)
{
    ++inconsistentCalls;
}

// Everything but the host, the third key byte and the kind stays zero. The key byte therefore
// identifies an endpoint within a test, and it is also the index into matchAnswer and
// updateAnswer. The kind matters as well: the tests pass 0x02 for writers, 0x04 or 0x07 for
// readers and 0x05 for topics.
GUID_t remoteGuid(QN_UINT8 key, QN_UINT8 kind = 0x02)
{
    GUID_t g{};
    g.m_prefix.m_hostId = kRemoteHost;
    g.m_entityId.entityKey[2] = key;
    g.m_entityId.entityKind = kind;
    return g;
}

// Gives each test a new factory and an enabled participant with the test types registered. The
// test body starts with the participant's lock held and keeps it until it calls unlock() or
// TearDown does.
struct SedpFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    QNSedp* sedp = nullptr;
    TopicListenerImpl listener{};
    void SetUp() override
    {
        f = omktest::StartQuietFactory("sedp");
        ASSERT_NE(nullptr, f);
        // Domain 41. The tests that need a second participant create it in domain 42 or 43, and
        // participants of different domains do not discover each other, so the announcements of
        // one do not disturb the other.
        dp = DomainParticipantFactoryCreateParticipant(f, 41, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        sedp = dp->m_sedp;
        // Set once the participant exists, so what its creation wrote is not recorded. The lists
        // are cleared after this line, which also drops anything that arrives in between.
        g_sedp = sedp;
        announced().clear();
        writerAnnounced().clear();
        readerAnnounced().clear();
        failWrites = DDS_RETCODE_OK;
        removeWriterResult = 0;
        inconsistentCalls = 0;
        spdpTopics.clear();
        dismatched.clear();
        // Zero is the accepting answer, so by default each remote reader is matched and stays
        // matched.
        memset(matchAnswer, 0, sizeof(matchAnswer));
        memset(updateAnswer, 0, sizeof(updateAnswer));
        listener.m_on_inconsistent_topic = onInconsistent;
        // The tests call into discovery and change its tables directly, as
        // its callers do: under the participant's lock, which the receive
        // thread holds while it walks an announcement that arrived.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        // Records that this thread holds the lock, so that TearDown releases it exactly when it is
        // still held.
        locked = true;
    }
    // Does nothing if the fixture already holds the lock. Repeated calls therefore need just one
    // unlock().
    void lock()
    {
        if (!locked) QNThreadMutexAcquire(&dp->m_dpRscLock);
        locked = true;
    }
    // The factory's lock comes before a participant's: a test that makes or
    // deletes participants lets go first.
    void unlock()
    {
        if (locked) QNThreadMutexRelease(&dp->m_dpRscLock);
        locked = false;
    }
    // The order matters. The participant's lock is let go before the factory is entered, writes
    // succeed again so that the withdrawals during deletion do not fail, and g_sedp is cleared
    // before the record it points to is destroyed. gtest runs this after a failed assertion too,
    // so a test that stops early does not leave the lock held.
    void TearDown() override
    {
        unlock();
        failWrites = DDS_RETCODE_OK;
        g_sedp = nullptr;
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    // The status mask is set only together with a listener. Topics made without one still count
    // inconsistencies in m_topicStatus but call nobody.
    TopicImpl* make(const char* name, const char* type = "DDS_Bytes", TopicListenerImpl* l = nullptr)
    {
        return DomainParticipantCreateTopic(dp, name, type, &DDS_TOPIC_QOS_DEFAULT, l,
                                            l ? DDS_INCONSISTENT_TOPIC_STATUS : 0);
    }
    // Makes a writer that discovery does not know yet. The caller registers it with
    // QNSedpAddLocalDataWriter, so the test decides when the announcement happens and can prepare
    // remote readers or a failing write first.
    DataWriterImpl* writer(TopicImpl* topic, QN_INT32 leaseSec, const char* prop = nullptr, bool propagate = false)
    {
        if (pub == nullptr) {
            // Writers left not enabled: each test registers them with discovery itself.
            DDS_PublisherQos pq;
            DDS_DefaultPublisherQosInitial(&pq);
            pq.entity_factory.autoenable_created_entities = false;
            pub = DomainParticipantCreatePublisher(dp, &pq, nullptr, 0);
            DDS_PublisherQosDestroy(&pq);
        }
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        q.liveliness.lease_duration.sec = leaseSec;
        // Cleared as well, so that the lease is a whole number of seconds and the expected timer
        // periods can be worked out from leaseSec alone.
        q.liveliness.lease_duration.nanosec = 0;
        if (prop != nullptr) {
            DDS_PropertyQos_AppendProperty(&q.property, prop, "v", propagate);
        }
        DataWriterImpl* w = PublisherCreateDataWriter(pub, topic, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return w;
    }
    // Created by the first call of writer() and shared by the later ones of the same test.
    PublisherImpl* pub = nullptr;
    // False until SetUp has taken the lock. If an assertion stops SetUp early, TearDown then
    // releases nothing.
    bool locked = false;
    // Readers are made and deleted under the participant's and subscriber's locks, as their owners do.
    DataReaderImpl* newReader(SubscriberImpl* sub, TopicImpl* t, const DDS_DataReaderQos* q)
    {
        // The fixture usually holds this lock already, so the same thread takes it a second time.
        // This relies on the mutex being recursive. The participant's lock comes before the
        // subscriber's, and they are released in reverse.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        DataReaderImpl* r = DataReaderImplNew(sub, &t->m_description, q, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return r;
    }
    DDS_ReturnCode_t deleteReader(SubscriberImpl* sub, DataReaderImpl* r)
    {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        // The result is kept until both locks are released, so a failed deletion does not leave
        // either of them held.
        DDS_ReturnCode_t rc = DataReaderImplDelete(r);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return rc;
    }
    // Null means that the name has no entry. Otherwise the pointer refers to the value inside the
    // map, so it must not be used once the entry has been removed. The tests therefore call this
    // again after each step.
    TopicTypeInfo* entry(const char* name)
    {
        TopicMap::iterator it = sedp->m_topics->find(name);
        return it == sedp->m_topics->end() ? nullptr : &it->second;
    }
};

// Runs without the fixture: destroying a null record needs neither a factory nor a participant.
TEST(SedpRecord, DestroyOfNullGivesZero)
{
    EXPECT_EQ(0, QNSedpDestroy(nullptr));
}

TEST_F(SedpFixture, RecordHoldsEnabledBuiltinPublisherAndSubscriberAndIdleLivelinessEvent)
{
    ASSERT_NE(nullptr, sedp);
    EXPECT_EQ(dp, sedp->m_owner);
    ASSERT_NE(nullptr, sedp->m_builtinPub);
    ASSERT_NE(nullptr, sedp->m_builtinSub);
    EXPECT_EQ(ENABLED, sedp->m_builtinPub->entity.m_enabled);
    ASSERT_NE(nullptr, sedp->m_autoSendTimer);
    // Idle: the builtin writers' leases are infinite.
    EXPECT_GE(sedp->m_autoSendTimer->duration, 0xFFFFFFFFULL);
    EXPECT_EQ(0, memcmp(&sedp->m_msgData.m_participantGuidPrefix, &dp->m_prefix, sizeof(GuidPrefix_t)));
    // Starts empty; the participant's discovery of itself may already have
    // lent one of its builtin readers.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Copied under the lock, because the receive thread can change the cached id. The checks below
    // then look at one and the same value.
    const GUID_t lastLoan = sedp->m_lastLoanId;
    QNThreadMutexRelease(&dp->m_dpRscLock);
    if (GUIDCompare(&GUID_UNKNOWN, &lastLoan) != 0) {
        EXPECT_EQ(0, memcmp(&lastLoan.m_prefix, &dp->m_prefix, sizeof(GuidPrefix_t)));
        // The two top bits of an entity kind mark a builtin entity: 0xC7 & 0xC0 gives 0xC0, while
        // a user reader's 0x07 gives 0.
        EXPECT_EQ(0xC0, lastLoan.m_entityId.entityKind & 0xC0) << "a builtin reader";
    }
    EXPECT_EQ(0, memcmp(&sedp->m_debugGuid.m_prefix, &dp->m_prefix, sizeof(GuidPrefix_t)));
    // Only the enabled builtin writers are registered.
    for (LocalWriterMap::iterator it = sedp->m_localWriter->begin(); it != sedp->m_localWriter->end(); ++it) {
        EXPECT_EQ(0xC0, it->first.m_entityId.entityKind & 0xC0);
    }
    EXPECT_TRUE(sedp->m_remoteReader->empty());
}

bool sameId(const EntityId_t& a, const EntityId_t& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Five builtin topics, four writers and five readers with the standard ids and
// the builtin QoS; the readers hand what they receive to the participant.
TEST_F(SedpFixture, ParticipantOwnsTheBuiltinTopicsWritersAndReaders)
{
    // One row per builtin topic. A row with null writer fields has a reader but no writer in this
    // record; the loop tests writerId and skips the writer checks for it. The message reader is
    // not a member of the record, so its row finds it by topic name through the subscriber.
    struct Case {
        const char* topic;
        const char* type;
        DataWriterImpl* writer;
        const EntityId_t* writerId;
        const DDS_DataWriterQos* writerQos;
        DataReaderImpl* reader;
        const EntityId_t* readerId;
        const DDS_DataReaderQos* readerQos;
    } cases[] = {
        {BUILTIN_TOPIC_TOPIC_NAME, DISCOVEREDTOPIC, sedp->m_topicWriter, &ENTITYID_SEDP_BUILTIN_TOPIC_WRITER,
         &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, sedp->m_topicReader, &ENTITYID_SEDP_BUILTIN_TOPIC_READER,
         &DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS},
        {BUILTIN_PARTICIPANT_TOPIC_NAME, SPDPPARTICIPANTDATA_TYPENAME, nullptr, nullptr, nullptr, sedp->m_partReader,
         &ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, &DEFAULT_PARTICIPANT_BUILTIN_READER_QOS},
        {BUILTIN_PUBLICATION_TOPIC_NAME, DISCOVEREDWRITER_TYPENAME, sedp->m_pubWriter,
         &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS, sedp->m_pubReader,
         &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, &DEFAULT_PUBLICATION_BUILTIN_READER_QOS},
        {BUILTIN_SUBSCRIPTION_TOPIC_NAME, DISCOVEREDREADER_TYPENAME, sedp->m_subWriter,
         &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, sedp->m_subReader,
         &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER, &DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS},
        {BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, PARTICIPANT_MSG_TYPENAME, sedp->m_msgWriter,
         &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, &DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS,
         SubscriberLookupDataReader(sedp->m_builtinSub, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME),
         &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER, &DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS},
    };
    for (const Case& c : cases) {
        TopicImpl* t = QNSedpLookupLocalTopic(sedp, c.topic);
        ASSERT_NE(nullptr, t) << c.topic;
        // A builtin topic's kind: the two builtin bits 0xC0 together with 0x05.
        EXPECT_EQ(0xC5, t->m_guid.m_entityId.entityKind) << c.topic;
        EXPECT_STREQ(c.type, t->m_description.m_typeName);
        if (c.writerId != nullptr) {
            ASSERT_NE(nullptr, c.writer) << c.topic;
            EXPECT_TRUE(sameId(*c.writerId, c.writer->guid.m_entityId)) << c.topic;
            EXPECT_EQ(c.writerQos->reliability.kind, c.writer->qos.reliability.kind) << c.topic;
            EXPECT_EQ(c.writerQos->durability.kind, c.writer->qos.durability.kind) << c.topic;
            EXPECT_EQ(c.writerQos->history.depth, c.writer->qos.history.depth) << c.topic;
            EXPECT_EQ(t, c.writer->topic);
        }
        ASSERT_NE(nullptr, c.reader) << c.topic;
        EXPECT_TRUE(sameId(*c.readerId, c.reader->m_guid.m_entityId)) << c.topic;
        EXPECT_EQ(c.readerQos->reliability.kind, c.reader->m_qos.reliability.kind) << c.topic << " never switched";
        EXPECT_EQ(c.readerQos->durability.kind, c.reader->m_qos.durability.kind) << c.topic;
        EXPECT_EQ(c.readerQos->history.depth, c.reader->m_qos.history.depth) << c.topic;
        EXPECT_EQ(t, c.reader->m_relatedTopic);
        EXPECT_EQ(&DomainParticipantOnBuiltinDataReceived, c.reader->m_builtinListener.m_builtinDataReceived);
        EXPECT_EQ(ENABLED, c.reader->m_base.m_enabled) << c.topic;
        LocalReaderMap::iterator n = sedp->m_localReader->find(c.reader->m_guid);
        // The reader must also be known to discovery itself, both in the table by GUID and,
        // further below, in the id set of its topic's entry.
        ASSERT_TRUE(n != sedp->m_localReader->end()) << c.topic << " registered";
        EXPECT_EQ(nullptr, n->second->m_netInfo);
        ASSERT_NE(nullptr, entry(c.topic)->m_localReaderIds);
        EXPECT_EQ(1u, entry(c.topic)->m_localReaderIds->size());
    }
    // The loop has found five different readers in this table, so a size of five shows that it
    // holds nothing else.
    EXPECT_EQ(5u, sedp->m_localReader->size());
    EXPECT_TRUE(readerAnnounced().empty()) << "builtin readers are never announced";
    EXPECT_TRUE(spdpTopics.empty());
}

TEST_F(SedpFixture, BuiltinCleanupDeletesTheTopicsAndUnregistersTheTypes)
{
    unlock();
    // A participant of its own is taken apart here, so the fixture's stays whole. g_sedp still
    // points to the fixture's record, so what is written here is not recorded.
    DomainParticipantImpl* other =
        DomainParticipantFactoryCreateParticipant(f, 43, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, other);
    QNSedp* s = other->m_sedp;
    // Under its lock throughout: its receive thread walks announcements meanwhile.
    QNThreadMutexAcquire(&other->m_dpRscLock);
    // The pointers are expected to be null afterwards, so later code can tell that the builtin
    // endpoints are gone instead of reaching deleted ones.
    EXPECT_EQ(0, QNSedpCleanupBuiltinEndpoints(s));
    EXPECT_EQ(nullptr, s->m_builtinPub);
    EXPECT_EQ(nullptr, s->m_builtinSub);
    EXPECT_EQ(nullptr, s->m_subReader);
    EXPECT_EQ(nullptr, s->m_partReader);
    EXPECT_EQ(nullptr, s->m_topicReader);
    EXPECT_EQ(nullptr, s->m_topicWriter);
    EXPECT_TRUE(s->m_localReader->empty()) << "the builtin readers went with their subscriber";
    const char* topics[] = {BUILTIN_TOPIC_TOPIC_NAME, BUILTIN_PARTICIPANT_TOPIC_NAME, BUILTIN_PUBLICATION_TOPIC_NAME,
                            BUILTIN_SUBSCRIPTION_TOPIC_NAME, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME};
    const char* types[] = {DISCOVEREDTOPIC, SPDPPARTICIPANTDATA_TYPENAME, DISCOVEREDWRITER_TYPENAME,
                           DISCOVEREDREADER_TYPENAME, PARTICIPANT_MSG_TYPENAME};
    // The two arrays run in parallel: topics[i] was made with types[i]. A type can be unregistered
    // only when its topic is gone, so both are checked.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(nullptr, QNSedpLookupLocalTopic(s, topics[i])) << topics[i];
        EXPECT_EQ(nullptr, DomainParticipantGetTypeSupport(other, types[i])) << types[i];
    }
    // Released before the deletion below, because the factory's lock has to be taken before a
    // participant's.
    QNThreadMutexRelease(&other->m_dpRscLock);
    // Also shows that a participant can be deleted when its builtin endpoints were cleaned up
    // beforehand.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, other));
}

// Remote endpoints of types announced before the local topic "T" of type
// DDS_Bytes exists: the differing type names are counted once each.
TEST_F(SedpFixture, InconsistentTopicCountsDifferingTypeNamesOnce)
{
    // The types in remoteTypesBefore arrive before the local topic exists, those in
    // remoteTypesAfter once it does. In the second row "B" and "C" are waiting when the topic is
    // created: the count becomes 2 with one listener call. In the last row the second "B" is not
    // counted again, so the count stays 1, and just the third endpoint is accepted.
    struct Case {
        std::vector<const char*> remoteTypesBefore;
        std::vector<const char*> remoteTypesAfter;
        QN_UINT32 count;
        int listenerCalls;
        std::vector<int> hasEndpointAfter;  // -1 untouched
    } cases[] = {
        {{"DDS_Bytes"}, {}, 0, 0, {}},
        {{"B", "C"}, {}, 2, 1, {}},
        {{"DDS_Bytes", "B"}, {}, 1, 1, {}},
        {{}, {"B", "B", "DDS_Bytes"}, 1, 1, {0, 0, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new topic name for each case, T0, T1 and so on, since type names already seen under
        // one name would otherwise count in the next case.
        std::string name = "T" + std::to_string(n++);
        inconsistentCalls = 0;
        QN_UINT8 key = 1;
        TopicImpl* t = nullptr;
        // As on the receive thread: the listener is called once the
        // participant's lock is let go.
        unlock();
        {
            // Declared before lock() and destroyed at the end of the block, after unlock(). The
            // pending listener calls are made by then, so inconsistentCalls is read only after the
            // block.
            ListenerCallScope calls(dp);
            lock();
            for (const char* type : c.remoteTypesBefore) {
                // Starts as true, so the check below shows that the call left it alone while there
                // was no local topic to compare with.
                bool has = true;
                GUID_t g = remoteGuid(key++);
                ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, name.c_str(), type, &g, &has));
                EXPECT_TRUE(has) << "untouched without a local topic";
            }
            t = make(name.c_str(), "DDS_Bytes", &listener);
            ASSERT_NE(nullptr, t) << name;
            for (size_t i = 0; i < c.remoteTypesAfter.size(); ++i) {
                // Starts as true again, so the expected 0 for a differing type shows that the call
                // really wrote false.
                bool has = true;
                GUID_t g = remoteGuid(key++);
                ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, name.c_str(), c.remoteTypesAfter[i], &g, &has));
                EXPECT_EQ(c.hasEndpointAfter[i] == 1, has) << name << " " << i;
            }
            unlock();
        }
        EXPECT_EQ(c.count, t->m_topicStatus.total_count) << name;
        EXPECT_EQ(c.listenerCalls, inconsistentCalls) << name;
        lock();
        EXPECT_EQ(t, QNSedpLookupLocalTopic(sedp, name.c_str()));
        // The name already has a local topic, so the answer is 1, even though it is the very same
        // object.
        EXPECT_EQ(1, QNSedpAddTopic(sedp, t)) << "a second local topic of the name";
    }
    EXPECT_EQ(nullptr, QNSedpLookupLocalTopic(sedp, nullptr));
    EXPECT_EQ(nullptr, QNSedpLookupLocalTopic(sedp, "absent"));
}

TEST_F(SedpFixture, UserTopicIsAnnouncedAndDisposedBuiltinTopicNever)
{
    DDS_TopicQos q;
    DDS_DefaultTopicQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_Char data[] = {'h', 'i'};
    DDS_CharSeq_from_array(&q.topic_data.value, data, 2);
    TopicImpl* user = DomainParticipantCreateTopic(dp, "user", "DDS_KeyedString", &q, nullptr, 0);
    DDS_TopicQosDestroy(&q);
    ASSERT_NE(nullptr, user);
    // Creating the topic is enough: the participant is enabled, so the topic is enabled and
    // announced at once.
    ASSERT_EQ(1u, announced().size());
    // A copy, not a reference. The later dispose appends to the vector, which may move its
    // elements, and the key is still needed after that.
    const Announced a = announced()[0];
    EXPECT_FALSE(a.dispose);
    EXPECT_EQ("user", a.topicName);
    EXPECT_EQ("DDS_KeyedString", a.typeName);
    EXPECT_EQ(0, GUIDCompare(&user->m_guid, &a.key));
    EXPECT_EQ(DDS_RELIABLE_RELIABILITY_QOS, a.reliability);
    EXPECT_EQ("hi", a.topicData);

    TopicImpl* builtin = QNSedpLookupLocalTopic(sedp, BUILTIN_TOPIC_TOPIC_NAME);
    ASSERT_NE(nullptr, builtin);
    EXPECT_EQ(0xC5, builtin->m_guid.m_entityId.entityKind);
    // Enabling a builtin topic succeeds without sending anything, so the list must not grow.
    EXPECT_EQ(0, QNSedpEnableTopic(sedp, builtin));
    EXPECT_EQ(1u, announced().size());

    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, user));
    ASSERT_EQ(2u, announced().size());
    EXPECT_TRUE(announced()[1].dispose);
    // The dispose must carry the key of the first announcement, since the key is what ties it to
    // the topic that others have stored.
    EXPECT_EQ(0, GUIDCompare(&a.key, &announced()[1].key));

    TopicImpl* other = make("other");
    ASSERT_NE(nullptr, other);
    failWrites = DDS_RETCODE_ERROR;
    // Enabling passes the write's own code on, while removal below reports any failed dispose as
    // -1. Callers cannot handle the two results alike.
    EXPECT_EQ(DDS_RETCODE_ERROR, QNSedpEnableTopic(sedp, other));
    EXPECT_EQ(-1, QNSedpRemoveTopic(sedp, other)) << "a failed dispose";
    EXPECT_EQ(nullptr, entry("other")) << "the entry goes also when the dispose failed";
    failWrites = DDS_RETCODE_OK;
    // A zeroed topic with nothing but a name, which no entry knows. Enabling it reports that there
    // is no data; removing it counts as done already.
    TopicImpl stranger{};
    char name[] = "never-added";
    stranger.m_description.m_topicName = name;
    EXPECT_EQ(DDS_RETCODE_NO_DATA, QNSedpEnableTopic(sedp, &stranger));
    EXPECT_EQ(0, QNSedpRemoveTopic(sedp, &stranger));
}

TEST_F(SedpFixture, TopicOfANotEnabledParticipantIsAnnouncedOnEnable)
{
    unlock();
    DomainParticipantImpl* idle =
        DomainParticipantFactoryCreateParticipantNotEnabled(f, 42, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, idle);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(idle));
    // Watch the new participant's record from here on, or its announcement would go unrecorded. It
    // is set back before that participant is deleted.
    g_sedp = idle->m_sedp;
    TopicImpl* t = DomainParticipantCreateTopic(idle, "later", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    // The topic is in the record but has not been written: a participant that is not enabled must
    // not announce. Enabling it makes up for that with a single announcement.
    EXPECT_TRUE(announced().empty());
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantEnable(idle));
    ASSERT_EQ(1u, announced().size());
    EXPECT_EQ("later", announced()[0].topicName);
    g_sedp = sedp;
    // A participant that still contains entities cannot be deleted, so the topic goes first.
    DomainParticipantDeleteContainedEntities(idle);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, idle));
}

TEST_F(SedpFixture, DeletingATopicKeepsTheEntryOnlyWhileRemoteEndpointsReferToIt)
{
    TopicImpl* shared = make("shared");
    TopicImpl* alone = make("alone");
    ASSERT_NE(nullptr, shared);
    ASSERT_NE(nullptr, alone);
    bool has = false;
    GUID_t g = remoteGuid(9);
    // This remote endpoint is what keeps the "shared" entry alive when the local topic is deleted.
    // "alone" has none, so its entry goes with the topic.
    ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, "shared", "DDS_Bytes", &g, &has));
    EXPECT_TRUE(has);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, shared));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, alone));
    TopicTypeInfo* kept = entry("shared");
    ASSERT_NE(nullptr, kept);
    // The entry stays but must let go of the deleted topic. Otherwise the lookup would hand out a
    // dangling pointer, and a new topic of the name would be turned away as a second one.
    EXPECT_EQ(nullptr, kept->m_localTopic);
    EXPECT_EQ(nullptr, entry("alone"));
    // A new local topic of the kept name takes the entry over.
    TopicImpl* again = make("shared");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(again, entry("shared")->m_localTopic);
    // The endpoint that was kept has the new topic's type name, so taking the entry over adds no
    // inconsistency.
    EXPECT_EQ(0u, again->m_topicStatus.total_count);
}

TEST_F(SedpFixture, ReceivedTopicDataIsStoredOnceAndRemovedByDispose)
{
    DDS_TopicBuiltinTopicData first, second;
    DDS_TopicBuiltinTopicDataInitial(&first);
    DDS_TopicBuiltinTopicDataInitial(&second);
    // The samples merely borrow these stack arrays, so they are not passed to a function that
    // would release their strings. What the record stores must be a copy of its own.
    char n1[] = "first", n2[] = "second", ty[] = "X";
    first.topic_name = n1;
    first.type_name = ty;
    second.topic_name = n2;
    second.type_name = ty;
    GUID_t a = remoteGuid(1, 0x05), b = remoteGuid(2, 0x05);
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, &first, &a));
    // Data for a GUID that is already stored is accepted with 0 but does not replace the first, so
    // the name found below is still "first".
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, &second, &a));
    ASSERT_EQ(1u, sedp->m_discoveredTopicInfos->size());
    EXPECT_STREQ("first", sedp->m_discoveredTopicInfos->find(a)->second->topic_name);
    EXPECT_NE(n1, sedp->m_discoveredTopicInfos->find(a)->second->topic_name) << "an own copy";
    // Null data stands for a dispose. For a GUID that was not stored there is nothing to do, and
    // that is not an error.
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, nullptr, &b)) << "unknown dispose";
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, &second, &b));
    DiscoveredTopicDataMap::iterator next;
    // The iterator given back points to the entry after the removed one, so a caller can go on
    // walking the map while it removes entries.
    EXPECT_EQ(0, QNSedpRemoveDiscoveredTopic(sedp, &a, &next));
    ASSERT_TRUE(next != sedp->m_discoveredTopicInfos->end());
    EXPECT_EQ(0, GUIDCompare(&b, &next->first));
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, nullptr, &b));
    EXPECT_TRUE(sedp->m_discoveredTopicInfos->empty());
    // Stored data left at destruction is released with the record (checked by the sanitizer).
    EXPECT_EQ(0, QNSedpOnTopicDataReceived(sedp, &first, &a));
}

TEST(SedpProperties, OnlyPropagatedPropertiesAreCarried)
{
    struct Case {
        std::vector<std::pair<const char*, bool>> props;
        std::vector<const char*> carried;
    } cases[] = {
        {{}, {}},
        {{{"a", false}, {"b", false}}, {}},
        {{{"a", true}, {"b", false}, {"c", true}}, {"a", "c"}},
    };
    for (const Case& c : cases) {
        DDS_PropertyQosPolicy qos;
        DDS_PropertySeq_initialize(&qos.value);
        DDS_BinaryPropertySeq_initialize(&qos.binary_value);
        ASSERT_TRUE(DDS_PropertySeq_ensure_length(&qos.value, (DDS_ULong)c.props.size(), (DDS_ULong)c.props.size()));
        for (size_t i = 0; i < c.props.size(); ++i) {
            DDS_Property_t* p = DDS_PropertySeq_get_reference(&qos.value, (DDS_ULong)i);
            p->name = (DDS_Char*)c.props[i].first;
            p->value = (DDS_Char*)"v";
            p->propagate = c.props[i].second;
            // Name and value point to string literals, so the element is marked as not owning
            // them.
            p->owned = false;
        }
        DDS_PropertyList list;
        DDS_PropertyListInitial(&list);
        // Entries without the propagate flag are left out and the others keep their order: a, b, c
        // with b not propagated gives a, c.
        EXPECT_EQ(0, QNSedpFillPropertyListFromQos(&list, &qos));
        ASSERT_EQ(c.carried.size(), (size_t)list.size);
        for (size_t i = 0; i < c.carried.size(); ++i) {
            EXPECT_STREQ(c.carried[i], DDS_PropertyListAt(&list, (QN_UINT32)i)->name);
            EXPECT_STREQ("v", DDS_PropertyListAt(&list, (QN_UINT32)i)->value);
        }
        DDS_PropertyListClear(&list);
        DDS_PropertySeq_set_length(&qos.value, 0);
        DDS_PropertySeq_finalize(&qos.value);
        DDS_BinaryPropertySeq_finalize(&qos.binary_value);
    }
}

// The same null sample is used twice. With the removal succeeding the answer is 0; with the
// removal giving -1 it is -2, so the caller can tell a failed removal from its own results.
TEST_F(SedpFixture, ReceivedWriterDisposeWithAFailedRemovalGivesMinusTwo)
{
    GUID_t g = remoteGuid(3);
    EXPECT_EQ(0, QNSedpOnWriterDataReceived(sedp, nullptr, &g));
    removeWriterResult = -1;
    EXPECT_EQ(-2, QNSedpOnWriterDataReceived(sedp, nullptr, &g));
}

TEST_F(SedpFixture, UserWriterIsRecordedAnnouncedListedAndWithdrawn)
{
    TopicImpl* t = make("w");
    ASSERT_NE(nullptr, t);
    DataWriterImpl* w = writer(t, 2, "shown", true);
    ASSERT_NE(nullptr, w);
    // The enabled builtin writers are registered already.
    const size_t builtins = sedp->m_localWriter->size();
    const size_t autos = sedp->m_automaticWriter->size();
    // Added to the writer's own QoS before it is registered. Registration builds the announcement
    // from that QoS, so this property has its chance to appear and must be left out for lack of
    // the propagate flag.
    DDS_PropertyQos_AppendProperty(&w->qos.property, "hidden", "v", false);
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    LocalWriterMap::iterator n = sedp->m_localWriter->find(w->guid);
    ASSERT_TRUE(n != sedp->m_localWriter->end());
    EXPECT_EQ(w, n->second->m_entityImpl);
    EXPECT_EQ(nullptr, n->second->m_netInfo);
    ASSERT_NE(nullptr, entry("w")->m_localWriterIds);
    EXPECT_EQ(1u, entry("w")->m_localWriterIds->size());
    EXPECT_EQ(std::vector<std::string>{"+pub w"}, spdpTopics);
    ASSERT_EQ(1u, writerAnnounced().size());
    EXPECT_FALSE(writerAnnounced()[0].dispose);
    EXPECT_EQ(0, GUIDCompare(&w->guid, &writerAnnounced()[0].guid));
    EXPECT_EQ("w", writerAnnounced()[0].topicName);
    EXPECT_EQ(std::vector<std::string>{"shown"}, writerAnnounced()[0].properties);
    // The writer has AUTOMATIC liveliness, the default kind, and a finite lease, so it joins the
    // writers whose liveliness the timer asserts.
    EXPECT_EQ(autos + 1, sedp->m_automaticWriter->size());

    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid));
    EXPECT_EQ(builtins, sedp->m_localWriter->size());
    EXPECT_TRUE(entry("w")->m_localWriterIds->empty()) << "the set stays, empty";
    EXPECT_EQ(autos, sedp->m_automaticWriter->size());
    ASSERT_EQ(2u, writerAnnounced().size());
    EXPECT_TRUE(writerAnnounced()[1].dispose);
    EXPECT_EQ(std::vector<std::string>({"+pub w", "-pub w"}), spdpTopics);
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid)) << "unknown writer";

    // A builtin writer is registered but neither announced nor listed.
    DataWriterImpl* b = sedp->m_msgWriter;
    ASSERT_NE(nullptr, b);
    // Taken out and put back in, so both directions are seen for a builtin writer. The counts of
    // announcements and topic changes must stay at the two that the user writer caused.
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &b->guid));
    EXPECT_EQ(builtins - 1, sedp->m_localWriter->size());
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, b, &b->guid));
    EXPECT_EQ(builtins, sedp->m_localWriter->size());
    EXPECT_EQ(2u, writerAnnounced().size());
    EXPECT_EQ(2u, spdpTopics.size());

    // A failed announcement undoes the registration.
    failWrites = DDS_RETCODE_ERROR;
    // The writer was removed above, so the table is back at its starting size. The failed write
    // must leave it there and the topic's id set empty, or later code would find a writer that
    // nobody was told about.
    EXPECT_EQ(-5, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    EXPECT_EQ(builtins, sedp->m_localWriter->size());
    EXPECT_TRUE(entry("w")->m_localWriterIds->empty());
    failWrites = DDS_RETCODE_OK;
}

// The AUTOMATIC assertions run at a third of the shortest lease.
TEST_F(SedpFixture, AutomaticEventFollowsTheShortestLease)
{
    TopicImpl* t = make("live");
    ASSERT_NE(nullptr, t);
    // Periods in milliseconds, with integer division: 2 s gives 2000 / 3 = 666. The 5 s lease is
    // longer and changes nothing, and the 1 s lease shortens the period to 1000 / 3 = 333.
    struct Case {
        QN_INT32 leaseSec;
        QN_UINT64 period;
    } cases[] = {{2, 666}, {5, 666}, {1, 333}};
    std::vector<DataWriterImpl*> writers;
    const size_t autos = sedp->m_automaticWriter->size();
    for (const Case& c : cases) {
        DataWriterImpl* w = writer(t, c.leaseSec);
        ASSERT_NE(nullptr, w);
        writers.push_back(w);
        ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
        ASSERT_NE(nullptr, sedp->m_autoSendTimer);
        EXPECT_EQ(c.period, sedp->m_autoSendTimer->duration) << c.leaseSec;
    }
    // Removing writers keeps the period.
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &writers[2]->guid));
    // The remaining leases of 2 s and 5 s would allow 666, yet the timer keeps the shorter period.
    // It then asserts more often than needed, which no lease can suffer from.
    EXPECT_EQ(333u, sedp->m_autoSendTimer->duration);
    EXPECT_EQ(autos + 2, sedp->m_automaticWriter->size());
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &writers[i]->guid));
}

TEST_F(SedpFixture, NewWriterMatchesDiscoveredReadersOfItsTypeOnly)
{
    TopicImpl* t = make("m");
    ASSERT_NE(nullptr, t);
    // key byte, entity kind, type name, writer's answer, ignored, matched
    struct Case {
        QN_UINT8 key;
        QN_UINT8 kind;
        const char* type;
        QN_INT32 answer;
        bool ignored;
        bool matched;
    } cases[] = {
        {1, 0x07, "DDS_Bytes", 0, false, true},
        {2, 0x04, "DDS_Bytes", 1, false, false},     // partitions differ
        {3, 0x07, "DDS_Bytes", -101, false, false},  // incompatible
        {4, 0x07, "DDS_Bytes", 0, true, false},      // ignored: dropped again
        {5, 0x07, "Other", 0, false, false},         // another type name
        {6, 0x02, "DDS_Bytes", 0, false, false},     // a writer kind
    };
    std::vector<DiscoveredReaderInfo*> infos;
    for (const Case& c : cases) {
        GUID_t g = remoteGuid(c.key, c.kind);
        bool has = false;
        ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, "m", c.type, &g, &has));
        // Raw memory, so each member used here is set by hand. The reader data may stay null
        // because the stood-in writer functions do not look at it. The test does not free the
        // entry, since the record's map holds it from here on.
        DiscoveredReaderInfo* info = (DiscoveredReaderInfo*)QNMalloc(NULL, sizeof(DiscoveredReaderInfo));
        info->m_readerData = nullptr;
        info->m_matchedLocalWriter = new (std::nothrow) MatchedLocalWriterInfoMap();
        (*sedp->m_remoteReader)[g] = info;
        infos.push_back(info);
        matchAnswer[c.key] = c.answer;
        if (c.ignored) sedp->m_ignoredEndpoint->insert(g);
    }
    DataWriterImpl* w = writer(t, 3);
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    LocalEndpointNode* node = sedp->m_localWriter->find(w->guid)->second;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        GUID_t g = remoteGuid(c.key, c.kind);
        // A match is kept on both sides, in the writer's set of remote ids and in the reader's map
        // of local writers. Both must agree for each row, or a later removal would clean up just
        // one of them.
        EXPECT_EQ(c.matched, node->m_remoteId->find(g) != node->m_remoteId->end()) << (int)c.key;
        MatchedLocalWriterInfoMap::iterator e = infos[i]->m_matchedLocalWriter->find(w->guid);
        EXPECT_EQ(c.matched, e != infos[i]->m_matchedLocalWriter->end() && e->second.matched) << (int)c.key;
    }
    // Only reader 4 was accepted and then found to be ignored, so it alone has to be released.
    // Readers 2 and 3 were refused by the writer, and 5 and 6 were not eligible, so there is no
    // match to undo.
    EXPECT_EQ(std::vector<QN_UINT8>{4}, dismatched);
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid));
    EXPECT_TRUE(infos[0]->m_matchedLocalWriter->empty()) << "the reader forgets the removed writer";
}

// A new reader accepts every discovered writer of its topic and type; an
// ignored one is dropped again, as the writer side does.
TEST_F(SedpFixture, NewReaderDropsAnAcceptedButIgnoredWriter)
{
    TopicImpl* t = make("ri");
    ASSERT_NE(nullptr, t);
    std::vector<DiscoveredWriterInfo*> infos;
    for (QN_UINT8 key : {1, 2}) {
        GUID_t g = remoteGuid(key, 0x02);
        bool has = false;
        ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, "ri", "DDS_Bytes", &g, &has));
        DiscoveredWriterInfo* info = (DiscoveredWriterInfo*)QNMalloc(NULL, sizeof(DiscoveredWriterInfo));
        // Brings the raw memory to a known state before the one member that the matching fills,
        // the set of matched readers, is created.
        memset((void*)info, 0, sizeof(*info));
        info->m_matchedLocalReader = new (std::nothrow) GUIDSet();
        (*sedp->m_remoteWriter)[g] = info;
        infos.push_back(info);
    }
    GUID_t ignored = remoteGuid(2, 0x02);
    sedp->m_ignoredEndpoint->insert(ignored);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    // SetUp does not clear this list, so it is emptied just before the reader is made.
    readerDropped.clear();
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &q, nullptr, 0);
    DDS_DataReaderQosDestroy(&q);
    ASSERT_NE(nullptr, r);
    // The reader is enabled by its subscriber as part of its creation and has registered itself,
    // so the node is there without a call of QNSedpAddLocalDataReader.
    LocalEndpointNode* node = sedp->m_localReader->find(r->m_guid)->second;
    // The stood-in reader accepts both writers, so the single remaining id shows that the ignored
    // one was taken out again and not merely refused.
    EXPECT_EQ(1u, node->m_remoteId->size());
    EXPECT_EQ(1u, infos[0]->m_matchedLocalReader->size());
    EXPECT_TRUE(infos[1]->m_matchedLocalReader->empty());
    EXPECT_EQ(std::vector<QN_UINT8>{2}, readerDropped);
    EXPECT_EQ(DDS_RETCODE_OK, SubscriberDeleteDataReader(sub, r));
    EXPECT_TRUE(infos[0]->m_matchedLocalReader->empty()) << "the writer forgets the removed reader";
}

TEST_F(SedpFixture, IgnoredWriterStaysIgnored)
{
    GUID_t g = remoteGuid(7);
    // The removal is made to fail on purpose: the GUID has to be in the ignored set in any case,
    // since that set is what keeps the writer from being matched later.
    removeWriterResult = -1;
    EXPECT_EQ(0, QNSedpIgnoreDataWriter(sedp, &g)) << "also when the removal fails";
    EXPECT_TRUE(sedp->m_ignoredEndpoint->find(g) != sedp->m_ignoredEndpoint->end());
}

// Readers register when their subscriber enables them.
TEST_F(SedpFixture, ReaderIsAnnouncedWithItsFilterAndWithdrawn)
{
    TopicImpl* t = make("r");
    ASSERT_NE(nullptr, t);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    spdpTopics.clear();
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DataReaderImpl* r = newReader(sub, t, &q);
    DDS_DataReaderQosDestroy(&q);
    ASSERT_NE(nullptr, r);
    // newReader may return a reader that is not enabled and so not registered. Registering just in
    // that case keeps it to one entry and one announcement.
    if (r->m_base.m_enabled != ENABLED) {
        ASSERT_EQ(0, QNSedpAddLocalDataReader(sedp, r, &r->m_guid));
    }
    ASSERT_TRUE(sedp->m_localReader->find(r->m_guid) != sedp->m_localReader->end());
    ASSERT_EQ(1u, readerAnnounced().size());
    const ReaderAnnounced a = readerAnnounced()[0];
    EXPECT_EQ(0, GUIDCompare(&r->m_guid, &a.guid));
    EXPECT_EQ("r", a.topicName);
    EXPECT_EQ("", a.filterClass) << "a plain topic carries no filter";
    EXPECT_EQ(std::vector<std::string>{"+sub r"}, spdpTopics);
    EXPECT_EQ(1u, entry("r")->m_localReaderIds->size());

    // The same reader described on a content-filtered topic.
    ContentFilteredTopicImpl cft{};
    char name[] = "rf", expression[] = "x > %0";
    cft.m_base.m_topicName = name;
    cft.m_topic = t;
    cft.m_filterExp = expression;
    DDS_StringSeq_initialize(&cft.m_filterPara);
    // Attached for the length of one call. It is taken off again right after, because the reader
    // lives longer than this stack object.
    r->m_contentFilterTopic = &cft;
    DiscoveredReaderData* d = DiscoveredReaderDataCreateSample(NULL, true, NULL);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, QNSedpFillLocalDiscoveredSubscriptionData(d, r));
    r->m_contentFilterTopic = nullptr;
    const DDS_ContentFilterProperty_t& f = d->m_dcpsSubData.content_filter_property;
    // The filter class is not set by the test; the fill function supplies the name of the DDS SQL
    // filter itself. The reader's own topic "r" becomes the related topic of "rf".
    EXPECT_STREQ("DDSSQL", f.filterClassName);
    EXPECT_STREQ("rf", f.contentFilteredTopicName);
    EXPECT_STREQ("r", f.relatedTopicName);
    EXPECT_STREQ("x > %0", f.filterExpression);
    DiscoveredReaderDataDestroySample(NULL, d, NULL);
    EXPECT_EQ(-1, QNSedpFillLocalDiscoveredSubscriptionData(nullptr, r));

    // Under the participant's lock, as a reader's deletion runs: the receive
    // threads lend readers under it and would otherwise refill the cache.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Put into the cache by hand, as if this reader had been the last one lent. Its removal has to
    // reset the cache, or a later lookup could hand out a reader that no longer exists.
    sedp->m_lastLoanId = r->m_guid;
    EXPECT_EQ(0, QNSedpRemoveLocalDataReader(sedp, &r->m_guid));
    EXPECT_EQ(0, GUIDCompare(&GUID_UNKNOWN, &sedp->m_lastLoanId)) << "the loan cache forgets the reader";
    QNThreadMutexRelease(&dp->m_dpRscLock);
    EXPECT_TRUE(sedp->m_localReader->find(r->m_guid) == sedp->m_localReader->end());
    ASSERT_EQ(2u, readerAnnounced().size());
    EXPECT_TRUE(readerAnnounced()[1].dispose);
    EXPECT_EQ(0, QNSedpRemoveLocalDataReader(sedp, &r->m_guid)) << "unknown reader";
    // The reader is already unknown to discovery here, so its deletion must cope with a second
    // removal.
    EXPECT_EQ(DDS_RETCODE_OK, deleteReader(sub, r));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
}

TEST_F(SedpFixture, TopicDataChangeReannouncesTheTopicsWriters)
{
    TopicImpl* t = make("td");
    ASSERT_NE(nullptr, t);
    DataWriterImpl* w = writer(t, 4);
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    size_t topicsBefore = announced().size();
    DDS_Char data[] = {'z'};
    // Changes the topic's QoS in place. The update call receives just the topic and has to carry
    // the new data over to the stored announcement of each local writer.
    DDS_CharSeq_from_array(&t->m_qos.topic_data.value, data, 1);
    EXPECT_EQ(0, QNSedpUpdateTopicQos(sedp, t));
    // One from the registration and one from the update.
    ASSERT_EQ(2u, writerAnnounced().size());
    DiscoveredWriterData* stored = sedp->m_localWriter->find(w->guid)->second->m_writerData;
    EXPECT_EQ(1u, DDS_CharSeq_get_length(&stored->m_dcpsPubData.topic_data.value));
    EXPECT_EQ(topicsBefore, announced().size()) << "no new DATA(t)";
    failWrites = DDS_RETCODE_ERROR;
    EXPECT_EQ(-2, QNSedpUpdateTopicQos(sedp, t));
    failWrites = DDS_RETCODE_OK;
    // Has the same name but is not the object in the entry. The update compares the objects, so
    // this one causes no announcement.
    TopicImpl other{};
    other.m_description.m_topicName = t->m_description.m_topicName;
    EXPECT_EQ(0, QNSedpUpdateTopicQos(sedp, &other)) << "another object of the name";
    EXPECT_EQ(2u, writerAnnounced().size());
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid));
}

TEST_F(SedpFixture, ReaderQosChangeReannouncesAndRestoresOnAFailedWrite)
{
    TopicImpl* t = make("rq");
    ASSERT_NE(nullptr, t);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DataReaderImpl* r = newReader(sub, t, &q);
    ASSERT_NE(nullptr, r);
    // As in the filter test, register only when creating the reader has not done so.
    if (sedp->m_localReader->find(r->m_guid) == sedp->m_localReader->end()) {
        ASSERT_EQ(0, QNSedpAddLocalDataReader(sedp, r, &r->m_guid));
    }
    // A discovered writer of the topic, so that a re-match would show.
    GUID_t g = remoteGuid(5, 0x02);
    bool has = false;
    ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, "rq", "DDS_Bytes", &g, &has));
    DiscoveredWriterInfo* info = (DiscoveredWriterInfo*)QNMalloc(NULL, sizeof(DiscoveredWriterInfo));
    memset((void*)info, 0, sizeof(*info));
    info->m_matchedLocalReader = new (std::nothrow) GUIDSet();
    (*sedp->m_remoteWriter)[g] = info;
    DiscoveredReaderData* stored = sedp->m_localReader->find(r->m_guid)->second->m_readerData;
    // The number so far depends on how the reader was registered, so the checks count from here.
    size_t before = readerAnnounced().size();
    associations = 0;

    // The minimum separation is not compared between reader and writer, so changing it needs a new
    // announcement but no new matching.
    q.time_based_filter.minimum_separation.sec = 1;
    EXPECT_EQ(0, QNSedpDataReaderUpdateQos(sedp, &r->m_guid, &q, nullptr));
    EXPECT_EQ(before + 1, readerAnnounced().size());
    EXPECT_EQ(1, stored->m_dcpsSubData.time_based_filter.minimum_separation.sec);
    EXPECT_EQ(0, associations) << "a filter change does not re-match";

    EXPECT_EQ(0, QNSedpDataReaderUpdateQos(sedp, &r->m_guid, &q, nullptr));
    EXPECT_EQ(before + 1, readerAnnounced().size()) << "nothing changed";

    // The deadline is a policy that reader and writer must agree on, so a change can make or break
    // a match and the discovered writers are gone through again.
    q.deadline.period.sec = 9;
    q.deadline.period.nanosec = 0;
    failWrites = DDS_RETCODE_ERROR;
    EXPECT_EQ(-1, QNSedpDataReaderUpdateQos(sedp, &r->m_guid, &q, nullptr));
    failWrites = DDS_RETCODE_OK;
    // Restoring is what makes a retry work. The call below passes the same QoS; had the stored
    // data kept the 9, it would see no change and send nothing.
    EXPECT_NE(9, stored->m_dcpsSubData.deadline.period.sec) << "restored after the failed write";
    EXPECT_EQ(0, associations);

    EXPECT_EQ(0, QNSedpDataReaderUpdateQos(sedp, &r->m_guid, &q, nullptr));
    EXPECT_EQ(9, stored->m_dcpsSubData.deadline.period.sec);
    // Exactly the one made-up writer is associated again. The failed attempt must not have touched
    // the matches, so the count goes from 0 to 1.
    EXPECT_EQ(1, associations) << "a deadline change re-matches";
    EXPECT_EQ(1u, info->m_matchedLocalReader->size());
    GUID_t unknown = remoteGuid(77, 0x07);
    EXPECT_EQ(-1, QNSedpDataReaderUpdateQos(sedp, &unknown, &q, nullptr));
    DDS_DataReaderQosDestroy(&q);

    EXPECT_EQ(DDS_RETCODE_OK, deleteReader(sub, r));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
}

TEST_F(SedpFixture, WriterQosChangeReannouncesAndRematchesOnlyWhenMatchingCanChange)
{
    TopicImpl* t = make("wq");
    ASSERT_NE(nullptr, t);
    GUID_t g = remoteGuid(8, 0x07);
    bool has = false;
    ASSERT_NE(nullptr, QNSedpAddDiscoveredTopic(sedp, "wq", "DDS_Bytes", &g, &has));
    DiscoveredReaderInfo* info = (DiscoveredReaderInfo*)QNMalloc(NULL, sizeof(DiscoveredReaderInfo));
    info->m_readerData = nullptr;
    info->m_matchedLocalWriter = new (std::nothrow) MatchedLocalWriterInfoMap();
    (*sedp->m_remoteReader)[g] = info;
    DataWriterImpl* w = writer(t, 3);
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    LocalEndpointNode* node = sedp->m_localWriter->find(w->guid)->second;
    ASSERT_EQ(1u, node->m_remoteId->size());
    // Registration has matched the reader once already, so the count starts again from zero here.
    writerMatches = 0;
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    // Taken from the writer, whose 3 s lease differs from the default. Liveliness takes part in
    // matching, so a difference here would hide that lifespan alone causes no new match.
    q.liveliness = w->qos.liveliness;
    q.lifespan.duration.sec = 7;
    EXPECT_EQ(0, QNSedpDataWriterUpdateQos(sedp, &w->guid, &q, nullptr));
    EXPECT_EQ(2u, writerAnnounced().size());
    EXPECT_EQ(0, writerMatches) << "lifespan does not touch the matches";
    q.deadline.period.sec = 4;
    q.deadline.period.nanosec = 0;
    failWrites = DDS_RETCODE_ERROR;
    EXPECT_EQ(-2, QNSedpDataWriterUpdateQos(sedp, &w->guid, &q, nullptr));
    failWrites = DDS_RETCODE_OK;
    // The stored data has to go back to the old deadline, so that the repeated call below still
    // finds a difference and announces it.
    EXPECT_NE(4, node->m_writerData->m_dcpsPubData.deadline.period.sec) << "restored";
    updateAnswer[8] = 1;  // the reader no longer accepts the writer
    EXPECT_EQ(0, QNSedpDataWriterUpdateQos(sedp, &w->guid, &q, nullptr));
    // The writer side accepts the reader again, but the update then answers 1, and that ends the
    // match. Both sides must forget it, as the two checks below show.
    EXPECT_EQ(1, writerMatches);
    EXPECT_TRUE(node->m_remoteId->empty());
    EXPECT_TRUE(info->m_matchedLocalWriter->empty());
    GUID_t unknown = remoteGuid(99, 0x02);
    EXPECT_EQ(-1, QNSedpDataWriterUpdateQos(sedp, &unknown, &q, nullptr));
    DDS_DataWriterQosDestroy(&q);
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid));
}

}  // namespace
