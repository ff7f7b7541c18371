#ifndef QNDDS_TOPICCPLUSPLUSIMPL_H
#define QNDDS_TOPICCPLUSPLUSIMPL_H
// Topics and content-filtered topics over their core records. The core
// topic's entity part holds the wrapper as DDS::Topic*, its description part
// as DDS::TopicDescription*; a content-filtered topic's description holds
// its wrapper as DDS::TopicDescription*.
#include "CppListenerGate.h"
#include "ListenerImpl.h"
#include "Topic.h"

struct TopicImpl;
struct ContentFilteredTopicImpl;

namespace DDS {

class TopicCPlusPlusImpl : public Topic {
public:
    TopicCPlusPlusImpl();
    virtual ~TopicCPlusPlusImpl() {}

    // Binds the wrapper to its core topic: user objects, clean-up hook
    // (not for a topic whose wrapper another object owns), status condition.
    void bind(TopicImpl* core, bool withCleanUp = true);
    // The core's clean-up hook: deletes a TopicCPlusPlusImpl; -1 for anything else.
    static QN_INT32 CppTopicCleanUpFunc(void* userObject);

    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_InstanceHandle_t get_instance_handle();
    virtual DomainParticipant* get_participant();
    virtual const char* get_type_name();
    virtual const char* get_name();
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual DDS_ReturnCode_t get_inconsistent_topic_status(DDS_InconsistentTopicStatus& status);
    virtual DDS_ReturnCode_t set_qos(const DDS_TopicQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_TopicQos& qos);
    virtual DDS_ReturnCode_t set_listener(TopicListener* listener, DDS_StatusKindMask mask);
    virtual TopicListener* get_listener();

    TopicImpl* m_cTopic;
    TopicListenerImpl m_cListener;
    CppListenerGate m_gate;

private:
    TopicCPlusPlusImpl(const TopicCPlusPlusImpl&);
    TopicCPlusPlusImpl& operator=(const TopicCPlusPlusImpl&);
};

class ContentFilteredTopicCPlusPlusImpl : public ContentFilteredTopic {
public:
    ContentFilteredTopicCPlusPlusImpl() : m_cContentFilterTopic(nullptr) {}
    virtual ~ContentFilteredTopicCPlusPlusImpl() {}

    void bind(ContentFilteredTopicImpl* core);
    static QN_INT32 CppContentFilterTopicCleanUpFunc(void* userObject);

    virtual DomainParticipant* get_participant();
    virtual const char* get_type_name();
    virtual const char* get_name();
    virtual Topic* get_related_topic();
    virtual DDS_ReturnCode_t get_expression_parameters(DDS_StringSeq& parameters);
    virtual DDS_ReturnCode_t set_expression_parameters(const DDS_StringSeq& parameters);
    virtual char* get_filter_expression();

    ContentFilteredTopicImpl* m_cContentFilterTopic;
};

void TopicListenerInconsistentTopicCallbackImpl(TopicImpl* topic, DDS_InconsistentTopicStatus* status);

}  // namespace DDS

#endif  // QNDDS_TOPICCPLUSPLUSIMPL_H
