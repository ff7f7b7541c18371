// Participant operations that reach discovery: ignoring remote entities,
// discovered participants and topics, the builtin subscriber, the loans that
// hold a participant back, and the QoS updates publishers and subscribers
// hand to endpoint discovery.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredTopicData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNSedp.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// Turns the prefix and kind into a GUID with entity key 0, 0, 1 and converts that into a handle.
// For 0xC1 the whole entity id is replaced by ENTITYID_PARTICIPANT, so the key and kind set before
// it do not count. Equal arguments name the same entity, which lets a test build one remote entity
// twice.
DDS_InstanceHandle_t handleOf(const GuidPrefix_t& prefix, QN_UINT8 kind, bool valid = true)
{
    GUID_t g = {};
    g.m_prefix = prefix;
    g.m_entityId.entityKey[2] = 1;
    g.m_entityId.entityKind = kind;
    if (kind == 0xC1) {
        g.m_entityId = ENTITYID_PARTICIPANT;
    }
    DDS_InstanceHandle_t h;
    GUIDToDDS_InstanceHandle(&g, &h);
    // Written after the conversion, so the caller's choice wins and a handle can name a real kind
    // of entity and still be marked invalid.
    h.valid = valid;
    return h;
}

// Gives each test a factory of its own and takes it down afterwards. The tests use domains 62 to
// 71 without repeating one, so a new test needs a number of its own to keep that up.
struct OpsFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("participant-ops");
        ASSERT_NE(nullptr, f);
    }
    void TearDown() override
    {
        // Tests may end with participants still alive, as the first one does, so these are deleted
        // before the factory is finalized; the finalize must then return OK.
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    DomainParticipantImpl* make(QN_UINT32 domain, bool enabled)
    {
        return enabled ? DomainParticipantFactoryCreateParticipant(f, domain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0)
                       : DomainParticipantFactoryCreateParticipantNotEnabled(f, domain,
                                                                             &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                             nullptr, 0);
    }
};

TEST_F(OpsFixture, IgnoreOperationsCheckStateAndHandle)
{
    DomainParticipantImpl* idle = make(62, false);
    DomainParticipantImpl* dp = make(63, true);
    ASSERT_NE(nullptr, idle);
    ASSERT_NE(nullptr, dp);
    GuidPrefix_t remote = {0x0a0b0c0d, 0x11, 0x22};
    const DDS_InstanceHandle_t participant = handleOf(remote, 0xC1), writer = handleOf(remote, 0x02),
                               reader = handleOf(remote, 0x07), invalid = handleOf(remote, 0xC1, false);
    using Op = DDS_ReturnCode_t (*)(DomainParticipantImpl*, const DDS_InstanceHandle_t*);
    // One row is one call, made later in the loop in row order. In the not-enabled rows the handle
    // is of the right kind, so only the participant's state can cause the refusal; in the rows
    // with a wrong handle the participant is enabled, so only the handle can.
    struct Case {
        const char* what;
        Op op;
        DomainParticipantImpl* on;
        const DDS_InstanceHandle_t* handle;
        DDS_ReturnCode_t expect;
    } cases[] = {
        {"participant, not enabled", DomainParticipantIgnoreParticipant, idle, &participant, DDS_RETCODE_NOT_ENABLED},
        {"publication, not enabled", DomainParticipantIgnorePublication, idle, &writer, DDS_RETCODE_NOT_ENABLED},
        {"subscription, not enabled", DomainParticipantIgnoreSubscription, idle, &reader, DDS_RETCODE_NOT_ENABLED},
        {"topic", DomainParticipantIgnoreTopic, dp, &participant, DDS_RETCODE_UNSUPPORTED},
        {"participant with a writer's handle", DomainParticipantIgnoreParticipant, dp, &writer, DDS_RETCODE_BAD_PARAMETER},
        {"participant with an invalid handle", DomainParticipantIgnoreParticipant, dp, &invalid, DDS_RETCODE_BAD_PARAMETER},
        {"publication with a reader's handle", DomainParticipantIgnorePublication, dp, &reader, DDS_RETCODE_BAD_PARAMETER},
        {"subscription with a writer's handle", DomainParticipantIgnoreSubscription, dp, &writer, DDS_RETCODE_BAD_PARAMETER},
        {"participant", DomainParticipantIgnoreParticipant, dp, &participant, DDS_RETCODE_OK},
        {"publication", DomainParticipantIgnorePublication, dp, &writer, DDS_RETCODE_OK},
        {"subscription", DomainParticipantIgnoreSubscription, dp, &reader, DDS_RETCODE_OK},
        {"no participant", DomainParticipantIgnorePublication, nullptr, &writer, DDS_RETCODE_BAD_PARAMETER},
        {"no handle", DomainParticipantIgnorePublication, dp, nullptr, DDS_RETCODE_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expect, c.op(c.on, c.handle)) << c.what;
    }
    // Ignored endpoints are remembered by endpoint discovery.
    GUID_t w;
    // The ignored set is keyed by GUID, so the writer's handle is converted back before the
    // lookup.
    GUIDFromDDS_InstanceHandle(&w, &writer);
    EXPECT_NE(dp->m_sedp->m_ignoredEndpoint->end(), dp->m_sedp->m_ignoredEndpoint->find(w));

    DDS_ParticipantBuiltinTopicData data;
    DDS_ParticipantBuiltinTopicDataInitial(&data);
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DomainParticipantGetDiscoveredParticipantData(idle, &data, &participant));
    // A writer's handle is refused with PRECONDITION_NOT_MET here, while the ignore call above
    // answers BAD_PARAMETER to the same handle. A participant handle nobody was discovered under
    // gets the same code as the wrong kind.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantGetDiscoveredParticipantData(dp, &data, &writer));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantGetDiscoveredParticipantData(dp, &data, &participant))
        << "nobody discovered under that prefix";
    DDS_ParticipantBuiltinTopicDataDestroy(&data);

    DDS_InstanceHandleSeq handles;
    DDS_InstanceHandleSeq_initialize(&handles);
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DomainParticipantGetDiscoveredParticipants(idle, &handles));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetDiscoveredParticipants(dp, &handles));
    DDS_InstanceHandleSeq_finalize(&handles);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantGetDiscoveredParticipants(dp, nullptr));
}

TEST_F(OpsFixture, DiscoveredTopicsListedInGuidOrderAndCopied)
{
    // Discovered topics need no enabled participant.
    DomainParticipantImpl* dp = make(64, false);
    ASSERT_NE(nullptr, dp);
    GuidPrefix_t remote = {1, 2, 3};
    GUID_t guids[2];
    const char* names[2] = {"second", "first"};
    for (int i = 0; i < 2; i++) {
        DDS_InstanceHandle_t h = handleOf(remote, 0x05);
        // Gives the two topics different GUIDs: i = 0 puts 9 into "second", i = 1 puts 8 into
        // "first", so arrival order and GUID order are opposite and a list in arrival order would
        // fail below.
        h.value[14] = (QN_UINT8)(9 - i); // the second one sorts first
        GUIDFromDDS_InstanceHandle(&guids[i], &h);
        DDS_TopicBuiltinTopicData t;
        DDS_TopicBuiltinTopicDataInitial(&t);
        // The names are borrowed string literals, and t is not passed to Destroy, unlike the
        // copies fetched below.
        t.topic_name = const_cast<char*>(names[i]);
        t.type_name = const_cast<char*>("T");
        ASSERT_EQ(0, QNSedpOnTopicDataReceived(dp->m_sedp, &t, &guids[i]));
    }
    DDS_InstanceHandle_t buf[1];
    DDS_InstanceHandleSeq lent;
    DDS_InstanceHandleSeq_initialize(&lent);
    // Lends the sequence a buffer with length 0 and maximum 0. The two handles do not fit and a
    // lent sequence cannot grow, so the call must fail and leave the length at 0.
    ASSERT_TRUE(DDS_InstanceHandleSeq_loan_contiguous(&lent, buf, 0, 0));
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, DomainParticipantGetDiscoveredTopics(dp, &lent));
    EXPECT_EQ(0u, DDS_InstanceHandleSeq_get_length(&lent));
    DDS_InstanceHandleSeq_unloan(&lent);

    DDS_InstanceHandleSeq handles;
    DDS_InstanceHandleSeq_initialize(&handles);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantGetDiscoveredTopics(dp, &handles));
    ASSERT_EQ(2u, DDS_InstanceHandleSeq_get_length(&handles));
    const char* expectOrder[2] = {"first", "second"};
    for (DDS_ULong i = 0; i < 2; i++) {
        const DDS_InstanceHandle_t* h = DDS_InstanceHandleSeq_get_reference(&handles, i);
        EXPECT_TRUE(h->valid);
        DDS_TopicBuiltinTopicData out;
        DDS_TopicBuiltinTopicDataInitial(&out);
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantGetDiscoveredTopicData(dp, &out, h));
        EXPECT_STREQ(expectOrder[i], out.topic_name);
        DDS_TopicBuiltinTopicDataDestroy(&out);
    }
    DDS_InstanceHandleSeq_finalize(&handles);
    DDS_TopicBuiltinTopicData out;
    DDS_TopicBuiltinTopicDataInitial(&out);
    // Kind 0x06 matches neither stored topic, both of which were made with 0x05, so nothing is
    // found. The answer is BAD_PARAMETER, where an undiscovered participant gave
    // PRECONDITION_NOT_MET.
    const DDS_InstanceHandle_t unknown = handleOf(remote, 0x06);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantGetDiscoveredTopicData(dp, &out, &unknown));
    DDS_TopicBuiltinTopicDataDestroy(&out);
}

TEST_F(OpsFixture, BuiltinSubscriberAndDiscoveryLoansHoldTheParticipant)
{
    DomainParticipantImpl* dp = make(65, true);
    ASSERT_NE(nullptr, dp);
    EXPECT_EQ(nullptr, DomainParticipantGetBuiltinSubscriber(nullptr));
    SubscriberImpl* builtin = DomainParticipantGetBuiltinSubscriber(dp);
    ASSERT_NE(nullptr, builtin);
    EXPECT_EQ(dp->m_sedp->m_builtinSub, builtin);
    // The builtin subscriber is held by discovery and kept out of m_subscribers, so it does not
    // add to the count of contained entities, which starts at 0 below.
    EXPECT_EQ(dp->m_subscribers->end(), dp->m_subscribers->find(builtin)) << "not one of the user's subscribers";

    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
    // Builtin discovery readers come later; a reader of this participant stands in for each in turn.
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "loans", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, sub);
    DataReaderImpl* dr = SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dr);
    // Three entities were made but the count is 2: the topic and the subscriber. The reader
    // belongs to its subscriber and is not counted at the participant.
    EXPECT_EQ(2, DomainParticipantImplContainedEntitiesNum(dp));
    DataReaderImpl** slots[] = {&dp->m_sedp->m_partReader, &dp->m_sedp->m_pubReader, &dp->m_sedp->m_subReader};
    for (DataReaderImpl** slot : slots) {
        // Kept so the slot can be restored. Otherwise discovery would still point at dr after the
        // contained entities are deleted.
        DataReaderImpl* was = *slot;
        *slot = dr;
        EXPECT_EQ(2, DomainParticipantImplContainedEntitiesNum(dp)) << "no loan out";
        // Set by hand to look like one loan not yet returned. The count then jumps from 2 to
        // 2147483647, the largest signed 32-bit value, instead of rising to 3.
        dr->m_loanedNum = 1;
        EXPECT_EQ(2147483647, DomainParticipantImplContainedEntitiesNum(dp));
        // Cleared before the next slot is tried, and before the deletion at the end, since a
        // reader with a loan outstanding may not be deleted.
        dr->m_loanedNum = 0;
        *slot = was;
    }
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(OpsFixture, QosChangesReachEndpointDiscoveryForEnabledEndpoints)
{
    // In a participant that is not enabled the endpoints created below start not enabled too,
    // which the first pair of SetQos calls depends on.
    DomainParticipantImpl* dp = make(66, false);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "upd", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    DataWriterImpl* dw = PublisherCreateDataWriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    DataReaderImpl* dr = SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dw);
    ASSERT_NE(nullptr, dr);

    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    DDS_String part = const_cast<DDS_String>("a");
    ASSERT_TRUE(DDS_StringSeq_set_maximum(&pq.partition.name, 1));
    ASSERT_TRUE(DDS_StringSeq_append(&pq.partition.name, &part));
    DDS_SubscriberQos sq;
    DDS_DefaultSubscriberQosInitial(&sq);
    ASSERT_TRUE(DDS_StringSeq_set_maximum(&sq.partition.name, 1));
    ASSERT_TRUE(DDS_StringSeq_append(&sq.partition.name, &part));
    // Endpoints not enabled are not announced yet: nothing to tell.
    EXPECT_EQ(DDS_RETCODE_OK, PublisherSetQos(pub, &pq));
    EXPECT_EQ(DDS_RETCODE_OK, SubscriberSetQos(sub, &sq));
    // An enabled endpoint discovery does not know is refused by it.
    dw->entity.m_enabled = ENABLED;
    dr->m_base.m_enabled = ENABLED;
    // This QoS equals the one accepted just above, yet the call fails. The update is therefore
    // handed to discovery even when the partition has not changed.
    EXPECT_EQ(DDS_RETCODE_ERROR, PublisherSetQos(pub, &pq));
    EXPECT_EQ(DDS_RETCODE_ERROR, SubscriberSetQos(sub, &sq));
    dw->entity.m_enabled = NOT_ENABLED;
    dr->m_base.m_enabled = NOT_ENABLED;
    DDS_PublisherQosDestroy(&pq);
    DDS_SubscriberQosDestroy(&sq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
}

TEST_F(OpsFixture, DefaultPairIsRenewedAfterEveryDeletionPath)
{
    DomainParticipantImpl* dp = make(67, true);
    ASSERT_NE(nullptr, dp);
    PublisherImpl* pub = DomainParticipantGetAutoCreatedPublisher(dp);
    SubscriberImpl* sub = DomainParticipantGetAutoCreatedSubscriber(dp);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    // The stored default pointers must be null once the pair is gone; left set, the next get call
    // would hand out a deleted object.
    EXPECT_EQ(nullptr, dp->m_autoCreatedPub);
    EXPECT_EQ(nullptr, dp->m_autoCreatedSub);
    PublisherImpl* pub2 = DomainParticipantGetAutoCreatedPublisher(dp);
    SubscriberImpl* sub2 = DomainParticipantGetAutoCreatedSubscriber(dp);
    // The new pair is not compared with the old one, since memory may be reused at the same
    // address.
    ASSERT_NE(nullptr, pub2);
    ASSERT_NE(nullptr, sub2);
    EXPECT_NE(dp->m_publishers->end(), dp->m_publishers->find(pub2));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, pub2));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteSubscriber(dp, sub2));
    EXPECT_EQ(nullptr, dp->m_autoCreatedPub);
    EXPECT_EQ(nullptr, dp->m_autoCreatedSub);
    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
}

TEST_F(OpsFixture, DeletionChecksInTheirOrder)
{
    DomainParticipantImpl* dp = make(68, true);
    DomainParticipantImpl* other = make(69, true);
    ASSERT_NE(nullptr, dp);
    ASSERT_NE(nullptr, other);
    PublisherImpl* foreignPub = DomainParticipantCreatePublisher(other, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* foreignSub = DomainParticipantCreateSubscriber(other, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(foreignPub && foreignSub && pub && sub);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantFactoryDeleteParticipant(f, dp));
    // Enabled, their records are freed on the timer thread under the
    // participant's lock: held here, a second call still finds them.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Here the rows hold results, not calls to make. The calls run while the array is initialized,
    // and a braced list is evaluated from left to right, so each second deletion follows the
    // first. Reordering rows changes what is tested.
    struct Case {
        const char* what;
        DDS_ReturnCode_t got;
        DDS_ReturnCode_t expect;
    } cases[] = {
        {"publisher of another participant", DomainParticipantDeletePublisher(dp, foreignPub),
         DDS_RETCODE_PRECONDITION_NOT_MET},
        {"subscriber of another participant", DomainParticipantDeleteSubscriber(dp, foreignSub),
         DDS_RETCODE_PRECONDITION_NOT_MET},
        {"publisher", DomainParticipantDeletePublisher(dp, pub), DDS_RETCODE_OK},
        {"publisher deleted, not yet freed", DomainParticipantDeletePublisher(dp, pub), DDS_RETCODE_ALREADY_DELETED},
        {"subscriber", DomainParticipantDeleteSubscriber(dp, sub), DDS_RETCODE_OK},
        {"subscriber deleted, not yet freed", DomainParticipantDeleteSubscriber(dp, sub), DDS_RETCODE_BAD_PARAMETER},
        {"no publisher", DomainParticipantDeletePublisher(dp, nullptr), DDS_RETCODE_BAD_PARAMETER},
    };
    // The lock is released before the results are checked, and nothing between taking it and here
    // can return early, so the timer thread is not kept waiting.
    QNThreadMutexRelease(&dp->m_dpRscLock);
    for (const Case& c : cases) {
        EXPECT_EQ(c.expect, c.got) << c.what;
    }

    // A topic found once more needs a second deletion; the builtin topics always stay.
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "twice", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    // Finding the topic returns the same object and counts as one more use, so creation and lookup
    // together need two deletions.
    ASSERT_EQ(t, DomainParticipantFindTopic(dp, "twice", nullptr));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(1, DomainParticipantImplContainedEntitiesNum(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
    // The count is 0 although a builtin topic can still be looked up: builtin topics are not
    // counted and do not stop the participant from being deleted.
    EXPECT_NE(nullptr, DomainParticipantLookupTopicDescription(dp, BUILTIN_PUBLICATION_TOPIC_NAME));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(OpsFixture, ImmutablePolicyChangesOnlyBeforeEnabling)
{
    DomainParticipantImpl* dp = make(70, false);
    ASSERT_NE(nullptr, dp);
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantGetQos(dp, &q));
    q.receiver_thread_config.receive_buffer_length += 1024;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantEnable(dp));
    // Raised again because setting the value already in force would change nothing. With a start
    // of X, X + 1024 was accepted and X + 2048 is refused.
    q.receiver_thread_config.receive_buffer_length += 1024;
    EXPECT_EQ(DDS_RETCODE_IMMUTABLE_POLICY, DomainParticipantSetQos(dp, &q));
    DDS_DomainParticipantQosDestroy(&q);
}

TEST_F(OpsFixture, PublisherWaitingForAcknowledgementsStaysListed)
{
    DomainParticipantImpl* dp = make(71, true);
    ASSERT_NE(nullptr, dp);
    PublisherImpl* pub = DomainParticipantGetAutoCreatedPublisher(dp);
    ASSERT_NE(nullptr, pub);
    pub->waitingForAck = true; // as while another thread waits
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteContainedEntities(dp));
    // The refused deletion leaves the publisher listed and still the default one, so no second
    // default is made while a thread is waiting in it.
    EXPECT_NE(dp->m_publishers->end(), dp->m_publishers->find(pub));
    EXPECT_EQ(pub, DomainParticipantGetAutoCreatedPublisher(dp));
    // With the flag cleared the same call succeeds, so a refusal can simply be retried.
    pub->waitingForAck = false;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
}

}  // namespace
