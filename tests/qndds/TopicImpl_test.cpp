// Topics: creation against the registry, entity kinds, find with time-out,
// deletion under its counts and the deferred release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "DomainParticipantFactoryImpl.h"
#include "QNDDSEntitySeams.h"
#include "FactorySupport.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TopicFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("topics");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 11, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
    }
    void TearDown() override
    {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    TopicImpl* make(const char* name, const char* type = "DDS_Bytes")
    {
        return DomainParticipantCreateTopic(dp, name, type, &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    }
};

TEST_F(TopicFixture, EntityKindsAndNames)
{
    struct Case {
        const char* name;
        const char* type;
        QN_UINT8 kind;
    } cases[] = {
        {"plain", "DDS_Bytes", 0x06},
        {"keyed", "DDS_KeyedString", 0x05},
        {"BUILTIN_TOPIC_TOPIC_NAME", "DISCOVEREDTOPIC_TYPENAME", 0xC5},
        {"BUILTIN_PARTICIPANT_TOPIC_NAME", "SPDPPARTICIPANTDATA_TYPENAME", 0xC5},
        {"QNDDSMsgStatisticsInfo", "DDS_Bytes", 0x46},
        {"DDS_BuiltinQualityEvaluationTopic", "DDS_KeyedString", 0x45},
    };
    // The builtin topics are the participant's own, made with it.
    auto builtin = [](const char* name) { return strncmp(name, "BUILTIN_", 8) == 0; };
    for (const Case& c : cases) {
        TopicImpl* t = builtin(c.name) ? (TopicImpl*)DomainParticipantLookupTopicDescription(dp, c.name)
                                       : make(c.name, c.type);
        ASSERT_NE(nullptr, t) << c.name;
        EXPECT_EQ(c.kind, t->m_guid.m_entityId.entityKind) << c.name;
        EXPECT_EQ(0, memcmp(&t->m_guid.m_prefix, &dp->m_prefix, 12));
        EXPECT_TRUE(t->m_base.m_handle.valid);
        EXPECT_STREQ(c.type, TopicDescriptionGetTypeName(&t->m_description));
        EXPECT_EQ(dp, TopicDescriptionGetParticipant(&t->m_description));
        EXPECT_EQ(&t->m_description, DomainParticipantLookupTopicDescription(dp, c.name));
    }
    // Only user topics hold the participant back.
    EXPECT_EQ(2, DomainParticipantImplContainedEntitiesNum(dp));
    EXPECT_EQ(nullptr, make("plain"));
    EXPECT_EQ(nullptr, make("other", "NoSuchType"));
    EXPECT_EQ(2u, dp->m_typeInfo->find("DDS_Bytes")->second->m_relatedTopicIds->size());
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantUnRegisterType(dp, "DDS_Bytes"));
    for (const Case& c : cases) {
        if (builtin(c.name)) {
            continue;
        }
        TopicImpl* t = (TopicImpl*)DomainParticipantLookupTopicDescription(dp, c.name);
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t)) << c.name;
        EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteTopic(dp, t));
    }
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantUnRegisterType(dp, "DDS_Bytes"));
}

TEST_F(TopicFixture, FindUnderTheCallersParticipantLockOnlyLooksAndKeepsTheLockClosed)
{
    make("here");
    // A find that waited would take its whole time-out for the missing one.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(omktest::kStallLimit);
    const DDS_Duration_t wait = {DDS_Long(limit.count()), 0};
    // As a listener inside a delivery: the participant's lock is held by the caller.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    std::atomic<bool> got{false};
    std::thread other([&] {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        got = true;
        QNThreadMutexRelease(&dp->m_dpRscLock);
    });
    auto t0 = Clock::now();
    EXPECT_EQ(nullptr, DomainParticipantFindTopic(dp, "missing", &wait));
    TopicImpl* here = DomainParticipantFindTopic(dp, "here", &wait);
    EXPECT_LT(Clock::now() - t0, limit);
    EXPECT_FALSE(got) << "the caller's hold was opened";
    QNThreadMutexRelease(&dp->m_dpRscLock);
    other.join();
    EXPECT_TRUE(got);
    ASSERT_NE(nullptr, here);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, here));  // the find's reference
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, here));
}

TEST_F(TopicFixture, FindWaitsForATopicAnotherThreadCreates)
{
    EXPECT_EQ(nullptr, DomainParticipantFindTopic(dp, "later", nullptr));
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(omktest::kStallLimit);
    const DDS_Duration_t wait = {DDS_Long(limit.count()), 0};
    auto t0 = Clock::now();
    std::thread creator([&] {
        while (Clock::now() - t0 < std::chrono::milliseconds(500)) std::this_thread::yield();
        make("later");
    });
    TopicImpl* found = DomainParticipantFindTopic(dp, "later", &wait);
    auto took = Clock::now() - t0;
    creator.join();
    // Found when it was made: not before, and not at the time-out.
    ASSERT_NE(nullptr, found);
    EXPECT_GE(took, std::chrono::milliseconds(490));
    EXPECT_LT(took, limit);
    EXPECT_EQ(2u, TopicImplGetRef(found));
    // The find's reference is given back by one deletion, the topic goes with the next.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, found));
    EXPECT_EQ(found, DomainParticipantFindTopic(dp, "later", nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, found));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, found));
    EXPECT_EQ(nullptr, DomainParticipantLookupTopicDescription(dp, "later"));

    // An infinite time-out does not wrap to a short wait; a second waiter still finds its topic.
    const DDS_Duration_t infinite = {0x7FFFFFFF, 0xFFFFFFFFu};
    auto a = std::async(std::launch::async, [&] { return DomainParticipantFindTopic(dp, "a", &infinite); });
    auto b = std::async(std::launch::async, [&] { return DomainParticipantFindTopic(dp, "b", &infinite); });
    // The waiters count under the participant's lock.
    ASSERT_TRUE(omktest::waitUntil([&] {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        const bool both = dp->m_findTopicWaiters == 2;
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return both;
    }));
    TopicImpl* ta = make("a");
    TopicImpl* tb = make("b");
    ASSERT_EQ(std::future_status::ready, a.wait_for(std::chrono::seconds(5)));
    ASSERT_EQ(std::future_status::ready, b.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(ta, a.get());
    EXPECT_EQ(tb, b.get());
    EXPECT_EQ(nullptr, dp->m_findTopicName);
    for (TopicImpl* t : {ta, ta, tb, tb}) EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t));
}

TEST_F(TopicFixture, AttachedTopicIsNotDeletedAndQosRules)
{
    TopicImpl* t = make("used");
    ASSERT_NE(nullptr, t);
    TopicImplAttachObj(t);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DomainParticipantDeleteTopic(dp, t));
    TopicImplDetachObj(t);

    DDS_TopicQos q;
    DDS_DefaultTopicQosInitial(&q);
    ASSERT_EQ(DDS_RETCODE_OK, TopicGetQos(t, &q));
    q.deadline.period.sec = 5;
    EXPECT_EQ(DDS_RETCODE_OK, TopicSetQos(t, &q));
    EXPECT_EQ(5, t->m_qos.deadline.period.sec);
    q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    EXPECT_EQ(DDS_RETCODE_IMMUTABLE_POLICY, TopicSetQos(t, &q));
    DDS_TopicQosDestroy(&q);

    DDS_InconsistentTopicStatus st;
    t->m_topicStatus.total_count = 2;
    t->m_topicStatus.total_count_change = 2;
    TopicImplInfoUser(t);
    EXPECT_TRUE(t->m_base.m_statusMask & DDS_INCONSISTENT_TOPIC_STATUS);
    EXPECT_EQ(DDS_RETCODE_OK, TopicGetInconsistentTopicStatus(t, &st));
    EXPECT_EQ(2u, st.total_count);
    EXPECT_EQ(2u, st.total_count_change);
    EXPECT_EQ(0u, t->m_topicStatus.total_count_change);
    EXPECT_FALSE(t->m_base.m_statusMask & DDS_INCONSISTENT_TOPIC_STATUS);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteTopic(dp, t));
}

}  // namespace
