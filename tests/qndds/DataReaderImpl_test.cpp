// Data readers on a subscriber: creation, enabling, QoS changes and the
// deferred release of a deleted reader.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ContentFilteredTopicImpl.h"
#include "DataReaderImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNPropertyQos.h"
#include "HeldTimer.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// Gives each test a fresh factory, participant, subscriber and two topics, one keyed and one of
// plain bytes, and no readers. Tests make a reader with create and remove it with destroy, which
// hold the participant's lock and then the subscriber's around the call. start is kept apart from
// SetUp so that a test can drop these entities and build them again under a participant that is
// not enabled.
struct ReaderFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* keyed = nullptr;
    TopicImpl* bytes = nullptr;
    QNDDSTypePlugin zeroCopy;

    void SetUp() override
    {
        f = omktest::StartQuietFactory("reader");
        ASSERT_NE(nullptr, f);
        start(true);
    }
    void start(bool enabled)
    {
        // Both branches pass the same arguments, so the enabled state is the one difference. A
        // reader made below the participant that is not enabled cannot be enabled itself, which
        // EnableUnderDisabledSubscriberFails relies on.
        dp = enabled ? DomainParticipantFactoryCreateParticipant(f, 61, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0)
                     : DomainParticipantFactoryCreateParticipantNotEnabled(f, 61, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                           nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        // The plugin is the bytes plugin with one function swapped. It is a fixture member rather
        // than a local because registration receives its address, and the participant is used long
        // after start returns.
        zeroCopy = *omktest::BytesTypePlugin();
        // The lambda captures nothing, so it converts to the plain function pointer this field
        // holds.
        zeroCopy.m_typecodeFunc = [](const void* ts) { return DDS_ZeroCopyBytesGetInnerTypeCode(ts); };
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "DDS_ZeroCopyBytes", &zeroCopy));
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        keyed = DomainParticipantCreateTopic(dp, "Keyed", "DDS_KeyedString", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        bytes = DomainParticipantCreateTopic(dp, "Bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        // A fatal assertion returns from start only. When SetUp made the call, gtest sees the
        // recorded failure and skips the test body.
        ASSERT_TRUE(sub && keyed && bytes);
    }
    void TearDown() override
    {
        // The order matters: the participant and what it contains go first, then the factory
        // instance is finalized, which must succeed.
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }

    DataReaderImpl* create(TopicImpl* t, const DDS_DataReaderQos* qos)
    {
        // Participant lock first, subscriber lock second, released in reverse. destroy keeps the
        // same order; taking them the other way round in one place could deadlock two threads.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        // The reader gets no listener and an empty status mask. A null result is passed on after
        // both locks are released, since some tests expect creation to fail.
        DataReaderImpl* r = DataReaderImplNew(sub, &t->m_description, qos, nullptr, 0, sub->m_memPool);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return r;
    }
    DDS_ReturnCode_t destroy(DataReaderImpl* r)
    {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        QNThreadMutexAcquire(&sub->m_subRscLock);
        // The code is kept until both locks are released, so a refused deletion leaves neither of
        // them held and the test can try again.
        DDS_ReturnCode_t rc = DataReaderImplDelete(r);
        QNThreadMutexRelease(&sub->m_subRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return rc;
    }
};

// Owns a reader QoS that starts from the defaults and is destroyed at the end of the scope, also
// when an ASSERT leaves the test early. key and prop return the object itself so that calls can be
// chained.
struct Qos {
    DDS_DataReaderQos q;
    Qos() { DDS_DefaultDataReaderQosInitial(&q); }
    ~Qos() { DDS_DataReaderQosDestroy(&q); }
    Qos& key(std::vector<QN_UINT8> octets)
    {
        // The octet sequence is temporary and finalized right after the append, so the later
        // create depends on the property holding its own octets.
        DDS_OctetSeq s;
        DDS_OctetSeq_initialize(&s);
        EXPECT_TRUE(DDS_OctetSeq_from_array(&s, octets.data(), (DDS_ULong)octets.size()));
        DDS_PropertyQos_AppendBinaryProperty(&q.property, "qndds.sys.guid.entityId", &s, false);
        DDS_OctetSeq_finalize(&s);
        return *this;
    }
    Qos& prop(const char* name, const char* value)
    {
        DDS_PropertyQos_AppendProperty(&q.property, name, value, false);
        return *this;
    }
};

TEST_F(ReaderFixture, CreationChoosesTheEntityIdOrFails)
{
    // The rows run in order and build on each other: "same key again" fails because the reader of
    // the first row is still alive in made.
    struct Case {
        const char* name;
        bool keyedTopic;
        std::vector<QN_UINT8> key; // empty: no property
        const char* recvBuffers;
        // 7 and 4 are the RTPS entity kinds of a user reader with key and without key, so the kind
        // must follow the topic's type.
        int kind; // -1: creation fails
    } cases[] = {
        {"keyed key", true, {1, 2, 3}, nullptr, 7},
        {"keyless key", false, {4, 5, 6}, nullptr, 4},
        {"same key again", true, {1, 2, 3}, nullptr, -1},
        {"two octets", true, {1, 2}, nullptr, -1},
        {"four octets", true, {1, 2, 3, 4}, nullptr, -1},
        {"loaned id", true, {}, nullptr, 7},
        {"two receive buffers, no addresses", false, {}, "2", -1},
    };
    std::vector<DataReaderImpl*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qos q;
        // Without the property the reader gets an id of its own, so the comparison of key octets
        // further down is skipped for such rows.
        if (!c.key.empty()) {
            q.key(c.key);
        }
        if (c.recvBuffers != nullptr) {
            q.prop("sysctl.dr.recv_buffer_count", c.recvBuffers);
        }
        // Taken before the attempt, so that a failed creation can be shown to leave the topic's
        // count where it was, whichever step it failed at.
        const QN_UINT32 attached = (c.keyedTopic ? keyed : bytes)->m_attachedObjCount;
        DataReaderImpl* r = create(c.keyedTopic ? keyed : bytes, &q.q);
        // Creation has to succeed exactly when the row names a kind. As this is fatal, the code
        // below can rely on the null check alone.
        ASSERT_EQ(r != nullptr, c.kind >= 0);
        if (r == nullptr) {
            EXPECT_EQ(attached, (c.keyedTopic ? keyed : bytes)->m_attachedObjCount);
            continue;
        }
        made.push_back(r);
        EXPECT_EQ(c.kind, r->m_guid.m_entityId.entityKind);
        if (!c.key.empty()) {
            EXPECT_EQ(0, memcmp(c.key.data(), r->m_guid.m_entityId.entityKey, 3));
        }
        EXPECT_EQ(r->m_hasKey, c.keyedTopic);
        EXPECT_EQ(NOT_ENABLED, r->m_base.m_enabled);
        // The status holds its eight policy entries from the start, before any mismatch. Entries
        // are addressed by position: the last one, at index 7, carries policy id 12.
        EXPECT_EQ(8u, DDS_QosPolicyCountSeq_get_length(&r->m_incompatibleQosStatus.policies));
        EXPECT_EQ(12, DDS_QosPolicyCountSeq_get_reference(&r->m_incompatibleQosStatus.policies, 7)->policy_id);
        EXPECT_EQ(&r->m_relatedTopic->m_description, DataReaderImplGetTopicDescription(r));
    }
    for (DataReaderImpl* r : made) {
        EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
    }
    // Zero shows that neither the deleted readers nor the failed attempts still hold the topic.
    EXPECT_EQ(0u, keyed->m_attachedObjCount);
    // The key is free again once its reader is gone.
    Qos q;
    q.key({1, 2, 3});
    DataReaderImpl* again = create(keyed, &q.q);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(DDS_RETCODE_OK, destroy(again));
}

TEST_F(ReaderFixture, BuiltinTopicReaderKeepsDefaultSettings)
{
    // The builtin topics are the participant's own, made with it.
    TopicImpl* t = (TopicImpl*)DomainParticipantLookupTopicDescription(dp, "BUILTIN_PUBLICATION_TOPIC_NAME");
    ASSERT_NE(nullptr, t);
    Qos q;
    // Both settings would change an ordinary reader. On a builtin topic the fixed entity id wins
    // over the key 9, 9, 9 and the limit stays at 64 instead of 77.
    q.key({9, 9, 9}).prop("sysctl.dr.max_nack_sample_num", "77");
    DataReaderImpl* r = create(t, &q.q);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, memcmp(&r->m_guid.m_entityId, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, sizeof(EntityId_t)));
    EXPECT_EQ(64u, r->m_drConfig.m_maxNackNum);
    Qos u;
    // The counterpart on a user topic: the same property gives 77 here, so the 64 above comes from
    // the topic and not from a property that is never read.
    u.prop("sysctl.dr.max_nack_sample_num", "77");
    DataReaderImpl* user = create(bytes, &u.q);
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(77u, user->m_drConfig.m_maxNackNum);
    EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
    EXPECT_EQ(DDS_RETCODE_OK, destroy(user));
}

TEST_F(ReaderFixture, EnableTwiceAndZeroCopyBytesTurnsBestEffort)
{
    Qos q;
    // Both readers ask for reliable delivery, so the difference seen after enabling comes from the
    // topic's type.
    q.q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DataReaderImpl* rel = create(bytes, &q.q);
    TopicImpl* zc = DomainParticipantCreateTopic(dp, "ZC", "DDS_ZeroCopyBytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, zc);
    DataReaderImpl* zero = create(zc, &q.q);
    ASSERT_TRUE(rel && zero);
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(rel));
    // The timer's address is remembered because a second enable must report OK and yet leave this
    // very timer in place, not start another one.
    QNTimerUserEvent* ack = rel->m_ackSendTimer;
    EXPECT_NE(nullptr, ack);
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(rel));
    EXPECT_EQ(ack, rel->m_ackSendTimer);
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(zero));
    // Enabling rewrites the reader's own QoS for this type. A best-effort reader acknowledges
    // nothing, so it has no acknowledgement timer.
    EXPECT_EQ(DDS_BEST_EFFORT_RELIABILITY_QOS, zero->m_qos.reliability.kind);
    EXPECT_EQ(nullptr, zero->m_ackSendTimer);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataReaderImplEnable(nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, destroy(rel));
    EXPECT_EQ(DDS_RETCODE_OK, destroy(zero));
    // An enabled reader is released after destroy has returned, so the test waits for the count to
    // reach zero before teardown begins.
    EXPECT_TRUE(omktest::waitUntil([] { return DataReaderImplPendingReleases() == 0; }));
}

TEST_F(ReaderFixture, EnableUnderDisabledSubscriberFails)
{
    // Drops what SetUp built. start then assigns dp, sub and both topics anew, so pointers read
    // before this call must not be used after it.
    DomainParticipantFactoryDeleteContainedEntities(f);
    start(false);
    Qos q;
    DataReaderImpl* r = create(bytes, &q.q);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplEnable(r));
    EXPECT_EQ(NOT_ENABLED, r->m_base.m_enabled);
    EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
    EXPECT_EQ(0u, DataReaderImplPendingReleases()); // never enabled: freed at once
}

TEST_F(ReaderFixture, DeletionWaitsForLoansAndConditionsThenOutlivesTheCall)
{
    Qos q;
    DataReaderImpl* r = create(keyed, &q.q);
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
    // Set by hand in place of a real loan. Deletion is refused while the count is not zero, and
    // the refusal must leave the reader usable.
    r->m_loanedNum = 1;
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, destroy(r));
    r->m_loanedNum = 0;
    // The address belongs to no object; only its presence in the set matters. It has to be erased
    // again before anything could follow the pointer.
    ReadConditionImpl* fake = reinterpret_cast<ReadConditionImpl*>(0x1000);
    r->m_readConditions->insert(fake);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, destroy(r));
    r->m_readConditions->erase(fake);
    // Still working: its store lends and takes back.
    QNThreadMutexAcquire(&sub->m_subRscLock);
    // The store is used under the subscriber's lock, and the node goes back at once so that no
    // loan stands in the way of the deletion below.
    DataSampleNode* n = DataSampleNodeMgrLoanSample(r, 1);
    ASSERT_NE(nullptr, n);
    DataSampleNodeMgrReturnSample(r, n);
    QNThreadMutexRelease(&sub->m_subRscLock);
    {
        // Waiting for entered makes sure the timer is held before the deletion, so the pending
        // release can be seen as a count of 1. The end of this block lets the timer go on, and the
        // count then falls to zero.
        omktest::HeldTimer hold(dp->m_timer);
        ASSERT_TRUE(hold.entered.waitOpen());
        EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
        EXPECT_EQ(1u, DataReaderImplPendingReleases());
    }
    EXPECT_TRUE(omktest::waitUntil([] { return DataReaderImplPendingReleases() == 0; }));
}

TEST_F(ReaderFixture, DeletingTheSubscriberCompletesPendingReleases)
{
    Qos q;
    DataReaderImpl* r = create(bytes, &q.q);
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
    // The hold lasts until the end of the test body, so the timer cannot be what finishes the
    // release. Deleting the subscriber has to do it, and the zero is therefore checked without
    // waiting.
    omktest::HeldTimer hold(dp->m_timer);
    ASSERT_TRUE(hold.entered.waitOpen());
    ASSERT_EQ(DDS_RETCODE_OK, destroy(r));
    ASSERT_EQ(1u, DataReaderImplPendingReleases());
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteSubscriber(dp, sub));
    EXPECT_EQ(0u, DataReaderImplPendingReleases());
}

TEST_F(ReaderFixture, ReconfiguredBeforeEnableHoldsOneEventOfEach)
{
    Qos q;
    // A period of one second gives the reader a quality evaluation event, which is checked below
    // along with the lifespan event.
    q.q.quality_evaluation.period.sec = 1;
    q.q.quality_evaluation.period.nanosec = 0;
    DataReaderImpl* r = create(bytes, &q.q);
    ASSERT_NE(nullptr, r);
    // Removed events linger until the timer thread frees them: count the reader's live ones
    // (discovery adds events of its own meanwhile).
    auto live = [this, r] {
        // The timer's own lock keeps the event map still while it is walked, as the timer thread
        // changes it too.
        QNThreadMutexAcquire(&dp->m_timer->m_lock);
        size_t n = 0;
        for (QNTimer::EVENT_MAP::iterator it = dp->m_timer->m_events.begin(); it != dp->m_timer->m_events.end();
             ++it) {
            n += (it->second->delFlag || it->second->userEvent.param != r) ? 0 : 1;
        }
        QNThreadMutexRelease(&dp->m_timer->m_lock);
        return n;
    };
    const size_t events = live();
    EXPECT_LT(0u, events);
    // The same QoS is applied three times. Had each pass left one old event behind, the count
    // would end at events + 3 instead of events.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplSetQos(r, &q.q));
    }
    EXPECT_EQ(events, live());
    EXPECT_NE(nullptr, r->m_lifeSpanEvent);
    EXPECT_NE(nullptr, r->m_qualityEvalEvent);
    EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
}

TEST_F(ReaderFixture, QosChangesRespectImmutablePoliciesAndRearmDeadlines)
{
    Qos q;
    q.q.deadline.period.sec = 100;
    q.q.deadline.period.nanosec = 0;
    DataReaderImpl* r = create(keyed, &q.q);
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplEnable(r));
    // Two instances: one last checked long ago, one just now.
    SubscriptionInstance* inst[2];
    QNThreadMutexAcquire(&sub->m_subRscLock);
    for (int i = 0; i < 2; ++i) {
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        h.valid = 1;
        // The first octet tells the instances apart: 1 for inst[0] and 2 for inst[1]. The missed
        // status is matched against it at the end.
        h.value[0] = (QN_UINT8)(i + 1);
        inst[i] = SubscriptionInstanceNew(r, &h);
        ASSERT_NE(nullptr, inst[i]);
        (*r->m_recvQueue.m_instances)[h] = inst[i];
        // An instance has to be both in the handle map and in this list; the lock is held until
        // both instances are complete.
        DataReaderImplInsertToInstanceList(&r->m_recvQueue.m_createdInstances, inst[i]);
    }
    // With the new period of 50 s, a last check 1000 s ago is overdue by 950 s, while the other
    // instance is due only 50 s from now.
    inst[0]->m_lastDeadlineCheckTime.sec -= 1000;
    QNThreadMutexRelease(&sub->m_subRscLock);

    Qos changed;
    changed.q.deadline.period.sec = 50;
    changed.q.deadline.period.nanosec = 0;
    Qos immutable;
    // The deadline alone could be changed. Paired with a new history depth the whole request is
    // refused, so the period must still read 100 and not 50.
    immutable.q.deadline = changed.q.deadline;
    immutable.q.history.depth = 7;
    EXPECT_EQ(DDS_RETCODE_IMMUTABLE_POLICY, DataReaderImplSetQos(r, &immutable.q));
    EXPECT_EQ(100, r->m_qos.deadline.period.sec);
    Qos invalid;
    invalid.q.history.depth = 0;
    EXPECT_NE(DDS_RETCODE_OK, DataReaderImplSetQos(r, &invalid.q));

    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplSetQos(r, &changed.q));
    EXPECT_EQ(50, r->m_qos.deadline.period.sec);
    // The overdue one is checked after 1 ms and, never written, misses; the other waits 50 s.
    DDS_RequestedDeadlineMissedStatus missed;
    const auto until = std::chrono::steady_clock::now() + omktest::kStallLimit;
    // The status is copied under the subscriber's lock, since the check runs on another thread.
    // The loop ends at the first miss or at the stall limit, so a miss that never comes fails the
    // test instead of hanging it.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QNThreadMutexAcquire(&sub->m_subRscLock);
        missed = r->m_deadlineMissedStatus;
        QNThreadMutexRelease(&sub->m_subRscLock);
    } while (missed.total_count == 0 && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(1, missed.total_count);
    EXPECT_EQ(1, missed.last_instance_handle.value[0]);
    // The second instance has missed nothing and still has its check scheduled.
    EXPECT_NE(nullptr, inst[1]->m_deadlineCheckEvent);
    EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
}

TEST_F(ReaderFixture, ContentFilteredTopicReaderHoldsOneReference)
{
    DDS_StringSeq none;
    DDS_StringSeq_initialize(&none);
    ContentFilteredTopicImpl* cft = DomainParticipantCreateContentFilteredTopic(dp, "Filtered", keyed, "key = 'a'",
                                                                                &none);
    ASSERT_NE(nullptr, cft);
    const QN_INT32 before = ContentFilteredTopicGetRef(cft);
    Qos q;
    // The locking of create is repeated here because create takes a topic, while this reader is
    // built on the filter's description.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&sub->m_subRscLock);
    DataReaderImpl* r = DataReaderImplNew(sub, &cft->m_base, &q.q, nullptr, 0, sub->m_memPool);
    QNThreadMutexRelease(&sub->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(&cft->m_base, DataReaderImplGetTopicDescription(r));
    // The reader reports the filtered topic as its description but works on the topic below it,
    // which is where the key and kind 7 come from.
    EXPECT_EQ(keyed, r->m_relatedTopic);
    EXPECT_TRUE(r->m_hasKey);
    EXPECT_EQ(7, r->m_guid.m_entityId.entityKind);
    EXPECT_EQ(before + 1, ContentFilteredTopicGetRef(cft));
    EXPECT_EQ(DDS_RETCODE_OK, destroy(r));
    // The reference is back as soon as destroy returns, and the filtered topic can then be
    // deleted.
    EXPECT_EQ(before, ContentFilteredTopicGetRef(cft));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContentFilterTopic(dp, cft));
}

} // namespace
