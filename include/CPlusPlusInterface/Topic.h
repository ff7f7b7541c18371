#ifndef QNDDS_CPP_TOPIC_H
#define QNDDS_CPP_TOPIC_H
// Topic descriptions: topics (entities and descriptions at once),
// content-filtered topics over a topic, and multi-topics (not supported).
#include "QNDDSCEntity.h"

#ifdef __cplusplus
#include "QNDDSCppWrapper.h"

namespace DDS {

class TopicDescription {
public:
    virtual DomainParticipant* get_participant() = 0;
    virtual const char* get_type_name() = 0;
    virtual const char* get_name() = 0;
    virtual ~TopicDescription() {}
};

class TopicListener : public Listener {
public:
    virtual ~TopicListener() {}
    virtual void on_inconsistent_topic(Topic* /*topic*/, const DDS_InconsistentTopicStatus& /*status*/) {}
};

class Topic : public virtual DomainEntity, public virtual TopicDescription {
public:
    virtual ~Topic() {}
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_inconsistent_topic_status(DDS_InconsistentTopicStatus& status) = 0;
    virtual DDS_ReturnCode_t set_qos(const DDS_TopicQos& qos) = 0;
    virtual DDS_ReturnCode_t get_qos(DDS_TopicQos& qos) = 0;
    virtual DDS_ReturnCode_t set_listener(TopicListener* listener, DDS_StatusKindMask mask) = 0;
    virtual TopicListener* get_listener() = 0;
};

class ContentFilteredTopic : public TopicDescription {
public:
    virtual ~ContentFilteredTopic() {}
    virtual Topic* get_related_topic() = 0;
    virtual DDS_ReturnCode_t get_expression_parameters(DDS_StringSeq& parameters) = 0;
    virtual DDS_ReturnCode_t set_expression_parameters(const DDS_StringSeq& parameters) = 0;
    virtual char* get_filter_expression() = 0;
};

class MultiTopic : public TopicDescription {
public:
    virtual ~MultiTopic() {}
    virtual DDS_ReturnCode_t get_expression_parameters(DDS_StringSeq& parameters) = 0;
    virtual DDS_ReturnCode_t set_expression_parameters(const DDS_StringSeq& parameters) = 0;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_TOPIC_H
