// Publishers and subscribers of a participant: creation, enabling, nesting
// counters, deferred deletion and what blocks the participant's deletion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "DataWriterImpl.h"
#include "DataReaderImpl.h"
#include "EntityIdCollection.h"
#include "QNPropertyQos.h"
#include "FactorySupport.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// Gives a test its own factory through f and takes it down again afterwards. A test body is free
// to stop early at a failed ASSERT, because the clean-up sits in TearDown, which gtest runs either
// way.
struct PubSubFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("pubsub");
        ASSERT_NE(nullptr, f);
    }
    void TearDown() override
    {
        // Participants a test left behind, for example after a failed ASSERT, have to go first:
        // the next line expects the factory to finalize with DDS_RETCODE_OK.
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
};

TEST_F(PubSubFixture, EnableNeedsAnEnabledParticipant)
{
    // Starting from a participant that is not enabled is what lets the test see publisher and
    // subscriber in the NOT_ENABLED state and have their own enable calls refused.
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipantNotEnabled(f, 20, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(NOT_ENABLED, pub->entity.m_enabled);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, PublisherEnable(pub));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, SubscriberEnable(sub));
    // The refused call must leave no trace: the state is still NOT_ENABLED and no send locator has
    // been made.
    EXPECT_EQ(NOT_ENABLED, pub->entity.m_enabled);
    EXPECT_EQ(0u, (unsigned)pub->sendLocators.size());
    // The kind tells the entity types apart: 8 for a publisher, 9 for a subscriber. The
    // publisher's is read from its guid, the subscriber's from the last byte of its handle.
    EXPECT_EQ(8, pub->guid.m_entityId.entityKind);
    EXPECT_EQ(9, sub->m_base.m_handle.value[15]);

    // Enabling the participant enables its children; an enabled publisher makes no new sockets.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantEnable(dp));
    EXPECT_EQ(ENABLED, pub->entity.m_enabled);
    EXPECT_EQ(ENABLED, sub->m_base.m_enabled);
    ASSERT_EQ(1u, (unsigned)pub->sendLocators.size());
    // The pointer is kept because a count of 1 would not show a locator that had been released and
    // replaced. After the repeated enable both the count and the pointer must be the same.
    QNNetLocator* first = pub->sendLocators[0];
    EXPECT_EQ(DDS_RETCODE_OK, PublisherEnable(pub));
    EXPECT_EQ(1u, (unsigned)pub->sendLocators.size());
    EXPECT_EQ(first, pub->sendLocators[0]);

    // A participant with children refuses deletion and keeps them, so the count that follows is
    // still 2: one publisher and one subscriber.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantFactoryDeleteParticipant(f, dp));
    EXPECT_EQ(2, DomainParticipantImplContainedEntitiesNum(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, pub));
    // Deleting the same publisher twice has its own return code, ALREADY_DELETED. Readers differ:
    // a second SubscriberDeleteDataReader answers PRECONDITION_NOT_MET.
    EXPECT_EQ(DDS_RETCODE_ALREADY_DELETED, DomainParticipantDeletePublisher(dp, pub));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteSubscriber(dp, sub));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

// Runs a table of calls against one publisher, so a step starts from the counters the step before
// it left. Reordering the rows changes the expected values.
TEST_F(PubSubFixture, SuspensionCoherenceAndAckWaits)
{
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 21, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    PublisherImpl* pub = DomainParticipantGetAutoCreatedPublisher(dp);
    ASSERT_NE(nullptr, pub);
    // Asking again returns the same publisher rather than a second one.
    EXPECT_EQ(pub, DomainParticipantGetAutoCreatedPublisher(dp));
    // One call with the return code it must give and the values of both counters after it.
    // Checking both shows that suspending leaves the coherent depth alone and the other way round.
    struct Step {
        DDS_ReturnCode_t (*op)(PublisherImpl*);
        DDS_ReturnCode_t expect;
        QN_UINT32 suspended;
        QN_INT32 depth;
    } steps[] = {
        {PublisherSuspendPublications, DDS_RETCODE_OK, 1, 0},
        {PublisherSuspendPublications, DDS_RETCODE_OK, 2, 0},
        {PublisherResumePublications, DDS_RETCODE_OK, 1, 0},
        {PublisherResumePublications, DDS_RETCODE_OK, 0, 0},
        {PublisherResumePublications, DDS_RETCODE_PRECONDITION_NOT_MET, 0, 0},
        {PublisherBeginCoherentChanges, DDS_RETCODE_OK, 0, 1},
        {PublisherBeginCoherentChanges, DDS_RETCODE_OK, 0, 2},
        {PublisherEndCoherentChanges, DDS_RETCODE_OK, 0, 1},
        {PublisherEndCoherentChanges, DDS_RETCODE_OK, 0, 0},
        {PublisherEndCoherentChanges, DDS_RETCODE_PRECONDITION_NOT_MET, 0, 0},
    };
    int i = 0;
    // Suspension nests: two suspends and two resumes take the count through 1, 2, 1, 0. The fifth
    // call, one resume too many, is refused and the count stays 0. The coherent depth then goes 1,
    // 2, 1, 0 in the same way, and its extra end is refused too.
    for (const Step& s : steps) {
        EXPECT_EQ(s.expect, s.op(pub)) << "step " << i;
        EXPECT_EQ(s.suspended, pub->publicationSuspended) << "step " << i;
        EXPECT_EQ(s.depth, pub->coherentChangeDepth) << "step " << i;
        i++;
    }
    // This test creates no writer, so there is nothing to wait for, and even a zero timeout gives
    // OK instead of a timeout. The waiting flag must be down again on return.
    EXPECT_EQ(DDS_RETCODE_OK, PublisherWaitForAcknowledgments(pub, &ZERO_DURATION));
    EXPECT_FALSE(pub->waitingForAck);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, PublisherWaitForAcknowledgments(pub, nullptr));

    SubscriberImpl* sub = DomainParticipantGetAutoCreatedSubscriber(dp);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(DDS_RETCODE_UNSUPPORTED, SubscriberBeginAccess(sub));
    EXPECT_EQ(DDS_RETCODE_UNSUPPORTED, SubscriberEndAccess(sub));
    // No data arrives in this test, so the status bit is set by hand. Reading the changes also
    // clears them: the first call returns the bit, the second returns 0.
    sub->m_base.m_statusMask = DDS_DATA_ON_READERS_STATUS;
    EXPECT_EQ(DDS_DATA_ON_READERS_STATUS, SubscriberGetStatusChanges(sub));
    EXPECT_EQ(0, SubscriberGetStatusChanges(sub));

    // Deleting everything: the enabled publisher goes through its deferred release.
    EntityId_t pubId = pub->guid.m_entityId;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(0, DomainParticipantImplContainedEntitiesNum(dp));
    EXPECT_EQ(nullptr, dp->m_autoCreatedPub);
    // The entity key is free again at once.
    EXPECT_FALSE(EntityIdCollectionFind(dp->m_entityCollection, &pubId));
    EntityIdCollectionReturn(dp->m_entityCollection, &pubId);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(PubSubFixture, DefaultQosAndParticipantQos)
{
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 22, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    // The initial value is true, so false makes it visible whether a new publisher really took the
    // participant's changed default.
    pq.entity_factory.autoenable_created_entities = false;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantSetDefaultPublisherQos(dp, &pq));
    // DDS_PUBLISHER_QOS_DEFAULT stands for the participant's current default here, not for fixed
    // values: the publisher comes out with autoenable false, as set just before.
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    EXPECT_FALSE(pub->qos.entity_factory.autoenable_created_entities);
    // Given to the setter, the same constant puts the initial values back. pq still holds false at
    // this point, so the true read afterwards can only come from the participant.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantSetDefaultPublisherQos(dp, &DDS_PUBLISHER_QOS_DEFAULT));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetDefaultPublisherQos(dp, &pq));
    EXPECT_TRUE(pq.entity_factory.autoenable_created_entities);
    DDS_PublisherQosDestroy(&pq);

    TopicImpl* t = nullptr;
    // The topic below names its type by string, so the types are registered with the participant
    // first.
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    t = DomainParticipantCreateTopic(dp, "t", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2, DomainParticipantImplContainedEntitiesNum(dp));
    // An attached object keeps the topic from being deleted. Deleting the contained entities then
    // reports PRECONDITION_NOT_MET but does not roll back: of the publisher and the topic, only
    // the topic is left, and the count drops from 2 to 1.
    TopicImplAttachObj(t);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(1, DomainParticipantImplContainedEntitiesNum(dp)); // the publisher went all the same
    // Once the attachment is gone, the same call finishes the job. A caller can therefore repeat
    // it after a partial failure.
    TopicImplDetachObj(t);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));

    DDS_Duration_t now;
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetCurrentTime(dp, &now));
    EXPECT_EQ(22u, DomainParticipantGetDomainId(dp));
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetQos(dp, &q));
    // Writing back exactly what was read must be accepted, even though the participant is already
    // enabled.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q));
    DDS_DomainParticipantQosDestroy(&q);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

}  // namespace

namespace {

// Ties the QoS to a scope: initialized on construction, destroyed at the end. The loop below makes
// a new one per case, so an entity id property set for one case does not reach the next.
struct WriterQos {
    DDS_DataWriterQos q;
    WriterQos() { DDS_DefaultDataWriterQosInitial(&q); }
    ~WriterQos() { DDS_DataWriterQosDestroy(&q); }
    // Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void entityId(const QN_UINT8* bytes, unsigned n)
    {
        DDS_OctetSeq o;
        DDS_OctetSeq_initialize(&o);
        ASSERT_TRUE(DDS_OctetSeq_from_array(&o, bytes, n));
        ASSERT_TRUE(DDS_PropertyQos_AppendBinaryProperty(&q.property, "qndds.sys.guid.entityId", &o, false));
        DDS_OctetSeq_finalize(&o);
    }
};

TEST_F(PubSubFixture, WriterEntityIds)
{
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 23, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* keyed = DomainParticipantCreateTopic(dp, "keyed", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    TopicImpl* plain = DomainParticipantCreateTopic(dp, "plain", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    // The builtin topics are the participant's own, made with it.
    TopicImpl* builtin = (TopicImpl*)DomainParticipantLookupTopicDescription(dp, "BUILTIN_PUBLICATION_TOPIC_NAME");
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(keyed && plain && builtin && pub);

    const QN_UINT8 key[3] = {0x12, 0x34, 0x56};
    // One byte more than an entity key holds; the fourth byte of an entity id is its kind, which
    // is not for the caller to set here.
    const QN_UINT8 four[4] = {1, 2, 3, 4};
    // A null prop leaves the property out, so the participant picks the key. The kind is compared
    // only if a writer was created, and the key only if fixedKey is set.
    struct Case {
        TopicImpl* topic;
        const QN_UINT8* prop;
        unsigned propLen;
        bool created;
        QN_UINT8 kind; /* 0: any loaned kind check skipped */
        bool fixedKey;
    } cases[] = {
        {plain, key, 3, true, 3, true},
        {keyed, key, 3, false, 0, false}, // the same key again
        {keyed, four, 4, false, 0, false},
        {keyed, nullptr, 0, true, 2, false},
        {builtin, nullptr, 0, true, 0xC2, false},
    };
    int i = 0;
    // The writers stay alive between cases, which is why the order counts: the second case fails
    // because the first still uses key 12 34 56. The topic decides the kind: 3 for the plain type,
    // 2 for the keyed one, 0xC2 for the builtin topic.
    for (const Case& c : cases) {
        WriterQos q;
        if (c.prop != nullptr) q.entityId(c.prop, c.propLen);
        DataWriterImpl* dw = PublisherCreateDataWriter(pub, c.topic, &q.q, nullptr, 0);
        EXPECT_EQ(c.created, dw != nullptr) << i;
        if (dw != nullptr) {
            EXPECT_EQ(c.kind, dw->guid.m_entityId.entityKind) << i;
            if (c.fixedKey) {
                EXPECT_EQ(0, memcmp(dw->guid.m_entityId.entityKey, key, 3)) << i;
            }
            EXPECT_EQ(pub, dw->factory);
            // A writer has no publisher lock of its own but points at its publisher's, so the
            // publisher has to outlive it.
            EXPECT_EQ(&pub->pubRscLock, dw->pubRscLock);
            EXPECT_EQ(8u, DDS_QosPolicyCountSeq_get_length(&dw->offeredIncompatibleQosStatus.policies));
        }
        i++;
    }
    EntityId_t pubBuiltin;
    ASSERT_TRUE(DomainParticipantGetBuiltinEntityId("BUILTIN_PUBLICATION_TOPIC_NAME", &pubBuiltin, false));
    DataWriterImpl* bw = PublisherLookupDataWriter(pub, "BUILTIN_PUBLICATION_TOPIC_NAME");
    ASSERT_NE(nullptr, bw);
    // A writer on a builtin topic gets that topic's fixed id instead of a newly chosen one. All
    // four bytes are compared, key and kind.
    EXPECT_EQ(0, memcmp(&bw->guid.m_entityId, &pubBuiltin, 4));
    // The writer made in the first case still uses the topic, so the topic cannot go yet.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteTopic(dp, plain));
    EXPECT_EQ(2, PublisherImplDelete(pub, false)); // writers remain
    // Its clean-up destroys its lock: a caller that holds it cannot delete it.
    QNThreadMutexAcquire(&pub->pubRscLock);
    // The refusal must come before any writer is removed; the lookup after the release checks that
    // the writer on "plain" is still there.
    EXPECT_EQ(4, PublisherImplDelete(pub, true));
    QNThreadMutexRelease(&pub->pubRscLock);
    EXPECT_NE(nullptr, PublisherLookupDataWriter(pub, "plain")) << "refused untouched";
    // Writer first, then topic: the deletion refused above succeeds as soon as the topic's last
    // writer is gone.
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, PublisherLookupDataWriter(pub, "plain")));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, plain));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

}  // namespace

namespace {

// Counts listener calls. It lives outside the test because the callback is a lambda without
// captures and cannot reach the test's locals.
int g_available = 0;

TEST_F(PubSubFixture, ReadersOnASubscriber)
{
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 24, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    DomainParticipantImpl* other =
        DomainParticipantFactoryCreateParticipant(f, 25, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(dp && other);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(other));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "r", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    // Same name and type as the topic in dp, so when sub refuses it, the owning participant is the
    // difference that counts.
    TopicImpl* foreign = DomainParticipantCreateTopic(other, "r", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(t && foreign && sub);

    DataReaderImpl* a = SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    // A second reader on the same topic is allowed. This one passes the constant that asks for the
    // topic's QoS in place of the reader default.
    DataReaderImpl* b =
        SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_USE_TOPIC_QOS, nullptr, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(7, a->m_guid.m_entityId.entityKind);
    EXPECT_EQ(nullptr, SubscriberCreateDataReader(sub, &foreign->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0));
    // Counts a and b; the refused reader on the foreign topic has left nothing behind.
    EXPECT_EQ(2u, SubscriberImplContainedEntities(sub));
    // Both a and b read topic "r", so the test asks only that some reader is found, not which one.
    EXPECT_NE(nullptr, SubscriberLookupDataReader(sub, "r"));
    EXPECT_TRUE(SubscriberImplContainsEntity(sub, &a->m_base.m_handle));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteTopic(dp, t));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteSubscriber(dp, sub));

    DataReaderImplSeq seq;
    DataReaderImplSeq_initialize(&seq);
    // Neither reader has received a sample, so the call succeeds with an empty list; having no
    // match is not an error.
    EXPECT_EQ(DDS_RETCODE_OK, SubscriberGetDataReaders(sub, &seq, 3, 3, 7));
    EXPECT_EQ(0u, DataReaderImplSeq_get_length(&seq));
    DataReaderImplSeq_finalize(&seq);

    // The reader is given a pointer to this local, so it must stay in scope while a can call it.
    // Callbacks not set here remain null.
    DataReaderListenerImpl l = {};
    l.on_data_available = [](DataReaderImpl*) { g_available++; };
    a->m_listener = &l;
    a->m_listenerMask = DDS_DATA_AVAILABLE_STATUS;
    // The status bits are set by hand, as no writer sends anything. Only a has the listener and
    // the bit, so with two readers on the subscriber the count must still be exactly 1.
    a->m_base.m_statusMask = DDS_DATA_AVAILABLE_STATUS;
    sub->m_base.m_statusMask = DDS_DATA_ON_READERS_STATUS;
    EXPECT_EQ(DDS_RETCODE_OK, SubscriberNotifyDataReaders(sub));
    EXPECT_EQ(1, g_available);
    // Notifying uses up the status: the bit is cleared on the reader and on the subscriber, so the
    // same data is not announced twice.
    EXPECT_EQ(0, a->m_base.m_statusMask & DDS_DATA_AVAILABLE_STATUS);
    EXPECT_EQ(0, sub->m_base.m_statusMask & DDS_DATA_ON_READERS_STATUS);

    EXPECT_EQ(DDS_RETCODE_OK, SubscriberDeleteDataReader(sub, a));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, SubscriberDeleteDataReader(sub, a));
    // Reader b is still there and goes with its subscriber and topic; only then can the
    // participant itself be deleted.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(other));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, other));
}

#if !defined(NDEBUG)
// The subscriber's lock and its readers' store locks are ranked once made:
// taking the former under the latter aborts.
TEST_F(PubSubFixture, ASubscribersLockUnderItsReadersStoreLockAborts)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, which matters in a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipant(f, 24, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "ranked", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(t && sub);
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, r);
    // The block runs in the child, so the parent never holds the store lock it takes. The
    // parentheses in the expected text are escaped because it is matched as a regular expression.
    EXPECT_DEATH(
        {
            DataReaderImplLockStore(r);
            QNThreadMutexAcquire(&sub->m_subRscLock);
        },
        "taking subscriber lock \\(rank 3\\) while holding reader store lock \\(rank 4\\)");
    // The other way round is the order.
    QNThreadMutexAcquire(&sub->m_subRscLock);
    // Rank 3 is held and rank 4 is taken next, so the ranks rise and nothing aborts. The store
    // lock is released first, in reverse order.
    DataReaderImplLockStore(r);
    EXPECT_TRUE(DataReaderImplHoldsAnyStore());
    DataReaderImplUnlockStore(r);
    QNThreadMutexRelease(&sub->m_subRscLock);
    EXPECT_FALSE(DataReaderImplHoldsAnyStore());
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}
#endif

}  // namespace

namespace {

TEST_F(PubSubFixture, ListingContainmentAndLiveliness)
{
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipantNotEnabled(f, 26, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    // Liveliness can be asserted only once the participant is enabled; the same call succeeds
    // right after that.
    EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, DomainParticipantAssertLiveliness(dp));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantEnable(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantAssertLiveliness(dp));
    PublisherImpl* p1 = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    PublisherImpl* p2 = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(p1 && p2);

    // A sequence that owns its memory starts empty and is grown by the call to hold both
    // publishers.
    PublisherImplSeq owned;
    PublisherImplSeq_initialize(&owned);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetPublishers(dp, &owned));
    EXPECT_EQ(2u, PublisherImplSeq_get_length(&owned));
    PublisherImplSeq_finalize(&owned);
    PublisherImplSeq lent;
    PublisherImplSeq_initialize(&lent);
    PublisherImplPtr one[1];
    // The lent buffer has room for one pointer and two publishers exist. A lent sequence cannot
    // grow, so the call fails, and its length stays 0 rather than holding a partial list.
    ASSERT_TRUE(PublisherImplSeq_loan_contiguous(&lent, one, 0, 1));
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, DomainParticipantGetPublishers(dp, &lent));
    EXPECT_EQ(0u, PublisherImplSeq_get_length(&lent));
    // The array belongs to the test, so the loan is ended before the sequence is finalized.
    PublisherImplSeq_unloan(&lent);
    PublisherImplSeq_finalize(&lent);

    ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    TopicImpl* t = DomainParticipantCreateTopic(dp, "c", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    // Placed under p2, not directly under the participant, so that the containment check has to
    // look inside the publishers as well.
    DataWriterImpl* w = PublisherCreateDataWriter(p2, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(DomainParticipantContainsEntity(dp, &p1->entity.m_handle));
    EXPECT_TRUE(DomainParticipantContainsEntity(dp, &w->entity.m_handle));
    EXPECT_TRUE(DomainParticipantContainsEntity(dp, &t->m_base.m_handle));
    // A participant does not count as contained in itself.
    EXPECT_FALSE(DomainParticipantContainsEntity(dp, &dp->m_base.m_handle));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

}  // namespace
