// Topics and content-filtered topics over their core records, bound as the
// participant binds them: one string for both views of a topic, the related
// topic, the topic listener adapter and the clean-up hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Condition.h"
#include "ContentFilteredTopicImpl.h"
#include "CppEntityPairing.h"
#include "TopicCPlusPlusImpl.h"

namespace {

struct RecordingTopicListener : DDS::TopicListener {
    int calls = 0;
    DDS::Topic* topic = nullptr;
    bool throwing = false;
    void on_inconsistent_topic(DDS::Topic* t, const DDS_InconsistentTopicStatus&) override
    {
        ++calls;
        topic = t;
        if (throwing) {
            throw std::runtime_error("listener failure");
        }
    }
};

struct CppTopicTest : omktest::CppTopicFixture {
    DDS::TopicCPlusPlusImpl* wrapper = nullptr;
    void SetUp() override
    {
        start("cpptopic", 158);
        wrapper = new DDS::TopicCPlusPlusImpl();
        wrapper->bind(topic);
    }
};

TEST_F(CppTopicTest, BothViewsOfATopicGiveTheCoresStrings)
{
    DDS::Topic* t = wrapper;
    TopicDescriptionImpl* td = DomainParticipantLookupTopicDescription(dp, "cpptopic");
    ASSERT_NE(nullptr, td);
    DDS::TopicDescription* view = static_cast<DDS::TopicDescription*>(td->m_userObject);
    ASSERT_EQ(static_cast<DDS::TopicDescription*>(t), view);
    EXPECT_EQ(t->get_type_name(), view->get_type_name());
    EXPECT_EQ(TopicDescriptionGetTypeName(td), view->get_type_name());
    EXPECT_STREQ("cpptopic", view->get_name());
    EXPECT_EQ(nullptr, t->get_participant()); // the participant has no wrapper here
    EXPECT_TRUE(EntityGetInstanceHandle(&topic->m_base) == t->get_instance_handle());
    DDS::StatusCondition* sc = t->get_statuscondition();
    ASSERT_NE(nullptr, sc);
    EXPECT_EQ(static_cast<DDS::Entity*>(t), sc->get_entity());
}

TEST_F(CppTopicTest, ListenerAdapterAndPendingStatus)
{
    EXPECT_EQ(0u, wrapper->get_status_changes() & DDS_INCONSISTENT_TOPIC_STATUS);
    TopicImplInfoUser(topic); // no topic listener: the status stays pending
    EXPECT_NE(0u, wrapper->get_status_changes() & DDS_INCONSISTENT_TOPIC_STATUS);

    RecordingTopicListener l;
    EXPECT_EQ(DDS_RETCODE_OK, wrapper->set_listener(&l, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(&wrapper->m_cListener, topic->m_listener);
    EXPECT_EQ(&l, wrapper->get_listener());
    DDS_InconsistentTopicStatus st = {};
    topic->m_listener->m_on_inconsistent_topic(topic, &st);
    EXPECT_EQ(1, l.calls);
    EXPECT_EQ(static_cast<DDS::Topic*>(wrapper), l.topic);
    l.throwing = true;
    topic->m_listener->m_on_inconsistent_topic(topic, &st);
    EXPECT_EQ(2, l.calls);
    EXPECT_EQ(DDS_RETCODE_OK, wrapper->set_listener(nullptr, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(nullptr, topic->m_listener);
    EXPECT_EQ(nullptr, wrapper->get_listener());
}

TEST_F(CppTopicTest, ContentFilteredTopicOverTheTopicWrapper)
{
    DDS_StringSeq params;
    ContentFilteredTopicImpl* core = DomainParticipantCreateContentFilteredTopic(dp, "cft", topic, "key = 'a'", &params);
    ASSERT_NE(nullptr, core);
    DDS::ContentFilteredTopicCPlusPlusImpl* cft = new DDS::ContentFilteredTopicCPlusPlusImpl();
    cft->bind(core);
    EXPECT_EQ(static_cast<DDS::Topic*>(wrapper), cft->get_related_topic());
    EXPECT_EQ(core->m_filterExp, cft->get_filter_expression());
    EXPECT_STREQ("key = 'a'", cft->get_filter_expression());
    EXPECT_STREQ(wrapper->get_type_name(), cft->get_type_name());
    EXPECT_STREQ("cft", cft->get_name());
    DDS_StringSeq got;
    EXPECT_EQ(DDS_RETCODE_OK, cft->get_expression_parameters(got));
    EXPECT_EQ(0u, got.length());
    // The participant's clean-up deletes both wrappers through their hooks (leak check).
}

TEST_F(CppTopicTest, CleanUpHooksRefuseForeignObjects)
{
    EXPECT_EQ(-1, DDS::TopicCPlusPlusImpl::CppTopicCleanUpFunc(nullptr));
    EXPECT_EQ(-1, DDS::ContentFilteredTopicCPlusPlusImpl::CppContentFilterTopicCleanUpFunc(nullptr));
    DDS::ContentFilteredTopicCPlusPlusImpl* cft = new DDS::ContentFilteredTopicCPlusPlusImpl();
    EXPECT_EQ(0, DDS::ContentFilteredTopicCPlusPlusImpl::CppContentFilterTopicCleanUpFunc(
                     static_cast<DDS::TopicDescription*>(cft)));
}

}  // namespace
