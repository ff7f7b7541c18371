// Topics and content-filtered topics: forwarding to the core records, the
// binding the participant performs, the clean-up hooks and the topic-level
// listener adapter.
#include "TopicCPlusPlusImpl.h"

#include "Condition.h"
#include "ContentFilteredTopicImpl.h"
#include "DomainParticipant.h"
#include "EntityImpl.h"
#include "TopicImpl.h"

namespace DDS {

namespace {
DomainParticipant* participantOf(const TopicDescriptionImpl* td)
{
    DomainParticipantImpl* dp = td == nullptr ? nullptr : TopicDescriptionGetParticipant(td);
    return dp == nullptr ? nullptr : static_cast<DomainParticipant*>(dp->m_base.m_userObject);
}
}  // namespace

TopicCPlusPlusImpl::TopicCPlusPlusImpl() : m_cTopic(nullptr), m_cListener()
{
    m_cListener.m_base.m_userObject = nullptr;
    m_cListener.m_on_inconsistent_topic = TopicListenerInconsistentTopicCallbackImpl;
}

void TopicCPlusPlusImpl::bind(TopicImpl* core, bool withCleanUp)
{
    m_cTopic = core;
    core->m_base.m_userObject = static_cast<Topic*>(this);
    if (withCleanUp) {
        core->m_base.m_cleanUpFunc = CppTopicCleanUpFunc;
    }
    core->m_description.m_userObject = static_cast<TopicDescription*>(this);
    if (m_statusCondition != nullptr) {
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&core->m_base.m_statusCondition);
    }
}

QN_INT32 TopicCPlusPlusImpl::CppTopicCleanUpFunc(void* userObject)
{
    TopicCPlusPlusImpl* impl = dynamic_cast<TopicCPlusPlusImpl*>(static_cast<Topic*>(userObject));
    if (impl == nullptr) {
        return -1;
    }
    delete impl;
    return 0;
}

StatusCondition* TopicCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask TopicCPlusPlusImpl::get_status_changes()
{
    return m_cTopic == nullptr ? 0 : (EntityGetStatusChanges(&m_cTopic->m_base) & 0xFFFFu);
}
DDS_ReturnCode_t TopicCPlusPlusImpl::enable()
{
    return TopicEnable(m_cTopic);
}
DDS_InstanceHandle_t TopicCPlusPlusImpl::get_instance_handle()
{
    return m_cTopic == nullptr ? DDS_HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_cTopic->m_base);
}
DomainParticipant* TopicCPlusPlusImpl::get_participant()
{
    return m_cTopic == nullptr ? nullptr : participantOf(&m_cTopic->m_description);
}
const char* TopicCPlusPlusImpl::get_type_name()
{
    return m_cTopic == nullptr ? nullptr : TopicDescriptionGetTypeName(&m_cTopic->m_description);
}
const char* TopicCPlusPlusImpl::get_name()
{
    return m_cTopic == nullptr ? nullptr : TopicDescriptionGetName(&m_cTopic->m_description);
}
DDS_ReturnCode_t TopicCPlusPlusImpl::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                          const char* qos_name)
{
    return TopicSetQosWithProfile(m_cTopic, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t TopicCPlusPlusImpl::get_inconsistent_topic_status(DDS_InconsistentTopicStatus& status)
{
    return TopicGetInconsistentTopicStatus(m_cTopic, &status);
}
DDS_ReturnCode_t TopicCPlusPlusImpl::set_qos(const DDS_TopicQos& qos)
{
    return TopicSetQos(m_cTopic, &qos);
}
DDS_ReturnCode_t TopicCPlusPlusImpl::get_qos(DDS_TopicQos& qos)
{
    return TopicGetQos(m_cTopic, &qos);
}
// Returns once no other thread is still inside the old listener.
DDS_ReturnCode_t TopicCPlusPlusImpl::set_listener(TopicListener* listener, DDS_StatusKindMask mask)
{
    m_gate.store(&m_cListener.m_base.m_userObject, listener);
    DDS_ReturnCode_t rc = TopicSetListener(m_cTopic, listener != nullptr ? &m_cListener : nullptr, mask);
    m_gate.waitIdle();
    return rc;
}
TopicListener* TopicCPlusPlusImpl::get_listener()
{
    return static_cast<TopicListener*>(m_cListener.m_base.m_userObject);
}

void ContentFilteredTopicCPlusPlusImpl::bind(ContentFilteredTopicImpl* core)
{
    m_cContentFilterTopic = core;
    core->m_base.m_userObject = static_cast<TopicDescription*>(this);
    core->m_base.m_tdCleanUpFunc = CppContentFilterTopicCleanUpFunc;
}

QN_INT32 ContentFilteredTopicCPlusPlusImpl::CppContentFilterTopicCleanUpFunc(void* userObject)
{
    ContentFilteredTopicCPlusPlusImpl* impl =
        dynamic_cast<ContentFilteredTopicCPlusPlusImpl*>(static_cast<TopicDescription*>(userObject));
    if (impl == nullptr) {
        return -1;
    }
    delete impl;
    return 0;
}

DomainParticipant* ContentFilteredTopicCPlusPlusImpl::get_participant()
{
    return m_cContentFilterTopic == nullptr ? nullptr : participantOf(&m_cContentFilterTopic->m_base);
}
const char* ContentFilteredTopicCPlusPlusImpl::get_type_name()
{
    return m_cContentFilterTopic == nullptr ? nullptr : TopicDescriptionGetTypeName(&m_cContentFilterTopic->m_base);
}
const char* ContentFilteredTopicCPlusPlusImpl::get_name()
{
    return m_cContentFilterTopic == nullptr ? nullptr : TopicDescriptionGetName(&m_cContentFilterTopic->m_base);
}
Topic* ContentFilteredTopicCPlusPlusImpl::get_related_topic()
{
    TopicImpl* t = ContentFilteredTopicGetRelatedTopic(m_cContentFilterTopic);
    return t == nullptr ? nullptr : static_cast<Topic*>(t->m_base.m_userObject);
}
DDS_ReturnCode_t ContentFilteredTopicCPlusPlusImpl::get_expression_parameters(DDS_StringSeq& parameters)
{
    return ContentFilteredTopicGetExpressionParamters(m_cContentFilterTopic, &parameters);
}
DDS_ReturnCode_t ContentFilteredTopicCPlusPlusImpl::set_expression_parameters(const DDS_StringSeq& parameters)
{
    return ContentFilteredTopicSetExpressionParamters(m_cContentFilterTopic, &parameters);
}
char* ContentFilteredTopicCPlusPlusImpl::get_filter_expression()
{
    return m_cContentFilterTopic == nullptr ? nullptr : m_cContentFilterTopic->m_filterExp;
}

void TopicListenerInconsistentTopicCallbackImpl(TopicImpl* topic, DDS_InconsistentTopicStatus* status)
{
    Topic* held = topic == nullptr ? nullptr : static_cast<Topic*>(topic->m_base.m_userObject);
    TopicCPlusPlusImpl* impl = dynamic_cast<TopicCPlusPlusImpl*>(held);
    if (impl == nullptr) {
        return;
    }
    CppGatePass pass(impl->m_gate, &impl->m_cListener.m_base.m_userObject);
    TopicListener* listener = static_cast<TopicListener*>(pass.listener());
    if (listener != nullptr) {
        CppCallListener("on_inconsistent_topic", [&] { listener->on_inconsistent_topic(held, *status); });
    }
}

}  // namespace DDS
