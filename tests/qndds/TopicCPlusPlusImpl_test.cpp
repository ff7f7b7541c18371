// Topics and content-filtered topics as the participant makes them: one
// string for both views of a topic, the related topic, the topic listener
// adapter and the clean-up hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Condition.h"
#include "ContentFilteredTopicImpl.h"
#include "CppTestSupport.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantOperations.h"
#include "TopicCPlusPlusImpl.h"
#include "TopicImpl.h"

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

struct CppTopicTest : omktest::CppParticipantFixture {
    DDS::TopicCPlusPlusImpl* wrapper = nullptr;
    TopicImpl* core = nullptr;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFactory("cpptopic"));
        dp = f->create_participant(omktest::kDomainCppEntityClasses, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NO_FATAL_FAILURE(addTopic("cpptopic"));
        wrapper = dynamic_cast<DDS::TopicCPlusPlusImpl*>(topic);
        ASSERT_NE(nullptr, wrapper);
        core = wrapper->m_cTopic;
        ASSERT_NE(nullptr, core);
    }
};

TEST_F(CppTopicTest, BothViewsOfATopicGiveTheCoresStrings)
{
    DDS::Topic* t = wrapper;
    TopicDescriptionImpl* td = DomainParticipantLookupTopicDescription(coreParticipant(), "cpptopic");
    ASSERT_NE(nullptr, td);
    DDS::TopicDescription* view = static_cast<DDS::TopicDescription*>(td->m_userObject);
    ASSERT_EQ(static_cast<DDS::TopicDescription*>(t), view);
    EXPECT_EQ(t->get_type_name(), view->get_type_name());
    EXPECT_EQ(TopicDescriptionGetTypeName(td), view->get_type_name());
    EXPECT_STREQ("cpptopic", view->get_name());
    EXPECT_STREQ(omktest::kCountedKeyedString, view->get_type_name());
    EXPECT_EQ(dp, t->get_participant());
    EXPECT_EQ(dp, view->get_participant());
    EXPECT_TRUE(EntityGetInstanceHandle(&core->m_base) == t->get_instance_handle());
    DDS::StatusCondition* sc = t->get_statuscondition();
    ASSERT_NE(nullptr, sc);
    EXPECT_EQ(static_cast<DDS::Entity*>(t), sc->get_entity());
}

TEST_F(CppTopicTest, ListenerAdapterAndPendingStatus)
{
    EXPECT_EQ(0u, wrapper->get_status_changes() & DDS_INCONSISTENT_TOPIC_STATUS);
    TopicImplInfoUser(core); // no topic listener: the status stays pending
    EXPECT_NE(0u, wrapper->get_status_changes() & DDS_INCONSISTENT_TOPIC_STATUS);

    RecordingTopicListener l;
    EXPECT_EQ(DDS_RETCODE_OK, wrapper->set_listener(&l, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(&wrapper->m_cListener, core->m_listener);
    EXPECT_EQ(&l, wrapper->get_listener());
    DDS_InconsistentTopicStatus st = {};
    core->m_listener->m_on_inconsistent_topic(core, &st);
    EXPECT_EQ(1, l.calls);
    EXPECT_EQ(static_cast<DDS::Topic*>(wrapper), l.topic);
    l.throwing = true;
    core->m_listener->m_on_inconsistent_topic(core, &st);
    EXPECT_EQ(2, l.calls);
    EXPECT_EQ(DDS_RETCODE_OK, wrapper->set_listener(nullptr, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(nullptr, core->m_listener);
    EXPECT_EQ(nullptr, wrapper->get_listener());
}

TEST_F(CppTopicTest, ContentFilteredTopicOverTheTopicWrapper)
{
    DDS_StringSeq params;
    DDS::ContentFilteredTopic* made = dp->create_contentfilteredtopic("cft", topic, "key = 'a'", params);
    ASSERT_NE(nullptr, made);
    DDS::ContentFilteredTopicCPlusPlusImpl* cft = dynamic_cast<DDS::ContentFilteredTopicCPlusPlusImpl*>(made);
    ASSERT_NE(nullptr, cft);
    ContentFilteredTopicImpl* cfCore = cft->m_cContentFilterTopic;
    ASSERT_NE(nullptr, cfCore);
    EXPECT_EQ(static_cast<DDS::TopicDescription*>(cft), cfCore->m_base.m_userObject);
    EXPECT_EQ(static_cast<DDS::TopicDescription*>(cft), dp->lookup_topicdescription("cft"));
    EXPECT_EQ(static_cast<DDS::Topic*>(wrapper), cft->get_related_topic());
    EXPECT_EQ(cfCore->m_filterExp, cft->get_filter_expression());
    EXPECT_STREQ("key = 'a'", cft->get_filter_expression());
    EXPECT_STREQ(wrapper->get_type_name(), cft->get_type_name());
    EXPECT_STREQ("cft", cft->get_name());
    EXPECT_EQ(dp, cft->get_participant());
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
