#ifndef QNDDS_CPP_DOMAINPARTICIPANT_H
#define QNDDS_CPP_DOMAINPARTICIPANT_H
// The participant's interface class (an entity without a domain parent)
// and its listener, which takes what its publishers, topics and
// subscribers leave.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* C form; the creations enable what they create as the parent's QoS says. */
QNDDS_API DDS_Topic* DDS_DomainParticipant_create_topic(DDS_DomainParticipant* self, const char* topic_name,
                                                        const char* type_name, const DDS_TopicQos* qos,
                                                        DDS_TopicListener* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_Publisher* DDS_DomainParticipant_create_publisher(DDS_DomainParticipant* self,
                                                                const DDS_PublisherQos* qos,
                                                                DDS_PublisherListener* listener,
                                                                DDS_StatusKindMask mask);
QNDDS_API DDS_Subscriber* DDS_DomainParticipant_create_subscriber(DDS_DomainParticipant* self,
                                                                  const DDS_SubscriberQos* qos,
                                                                  DDS_SubscriberListener* listener,
                                                                  DDS_StatusKindMask mask);
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant* self);
/* On the auto-created publisher (subscriber), with the topic made from the
 * type support when the name is new. */
QNDDS_API DDS_DataWriter* DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(
    DDS_DomainParticipant* self, const char* topic_name, DDS_TypeSupport* type_support, const char* library_name,
    const char* profile_name, const char* qos_name, DDS_DataWriterListener* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_DataReader* DDS_DomainParticipant_create_datareader_with_topic_and_qos_profile(
    DDS_DomainParticipant* self, const char* topic_name, DDS_TypeSupport* type_support, const char* library_name,
    const char* profile_name, const char* qos_name, DDS_DataReaderListener* listener, DDS_StatusKindMask mask);
/* What generated type supports register; the plugin must outlive the participant. */
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipant_register_type(DDS_DomainParticipant* self, const char* type_name,
                                                               QNDDSTypePlugin* plugin);
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipant_unregister_type(DDS_DomainParticipant* self,
                                                                 const char* type_name);
QNDDS_END_C

#ifdef __cplusplus
#include "Publisher.h"
#include "QNDDSCppWrapper.h"
#include "QNDDSTypePlugin.h"
#include "Subscriber.h"
#include "Topic.h"

namespace DDS {

class DomainParticipantListener : public PublisherListener, public TopicListener, public SubscriberListener {
public:
    virtual ~DomainParticipantListener() {}
    virtual void on_domain_received(DDS::ULong /*domain_id*/) {}
};

class DomainParticipant : public Entity {
public:
    virtual ~DomainParticipant() {}
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_default_topic_qos_with_profile(const char* library_name, const char* profile_name,
                                                                const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_default_publisher_qos_with_profile(const char* library_name,
                                                                    const char* profile_name,
                                                                    const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_default_subscriber_qos_with_profile(const char* library_name,
                                                                     const char* profile_name,
                                                                     const char* qos_name) = 0;
    virtual Publisher* create_publisher_with_qos_profile(const char* library_name, const char* profile_name,
                                                         const char* qos_name, PublisherListener* listener,
                                                         DDS_StatusKindMask mask) = 0;
    virtual Subscriber* create_subscriber_with_qos_profile(const char* library_name, const char* profile_name,
                                                           const char* qos_name, SubscriberListener* listener,
                                                           DDS_StatusKindMask mask) = 0;
    virtual Topic* create_topic_with_qos_profile(const char* topic_name, const char* type_name,
                                                 const char* library_name, const char* profile_name,
                                                 const char* qos_name, TopicListener* listener,
                                                 DDS_StatusKindMask mask) = 0;
    virtual DataWriter* create_datawriter_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataWriterListener* listener,
                                                                     DDS_StatusKindMask mask) = 0;
    virtual DataReader* create_datareader_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataReaderListener* listener,
                                                                     DDS_StatusKindMask mask) = 0;
    virtual Publisher* get_auto_created_publisher() = 0;
    virtual Subscriber* get_auto_created_subscriber() = 0;
    virtual Subscriber* get_builtin_subscriber() = 0;
    virtual DDS_ReturnCode_t get_discovered_participants(DDS_InstanceHandleSeq& participant_handles) = 0;
    virtual DDS_ReturnCode_t get_discovered_participant_data(DDS_ParticipantBuiltinTopicData& participant_data,
                                                             const DDS_InstanceHandle_t& participant_handle) = 0;
    virtual DomainId_t get_domain_id() = 0;
    virtual DomainParticipantListener* get_listener() = 0;
    virtual DDS_ReturnCode_t get_qos(DDS_DomainParticipantQos& qos) = 0;
    virtual DDS_ReturnCode_t ignore_participant(const DDS_InstanceHandle_t& handle) = 0;
    virtual DDS_ReturnCode_t set_listener(DomainParticipantListener* listener, const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t set_qos(const DDS_DomainParticipantQos& qos) = 0;
    virtual Publisher* create_publisher(const DDS_PublisherQos& qos, PublisherListener* listener,
                                        const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_publisher(Publisher* publisher) = 0;
    virtual DDS_ReturnCode_t get_publishers(PublisherSeq& publishers) = 0;
    virtual Subscriber* create_subscriber(const DDS_SubscriberQos& qos, SubscriberListener* listener,
                                          const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_subscriber(Subscriber* subscriber) = 0;
    virtual DDS_ReturnCode_t get_subscribers(SubscriberSeq& subscribers) = 0;
    virtual Topic* create_topic(const char* topic_name, const char* type_name, const DDS_TopicQos& qos,
                                TopicListener* listener, const DDS_StatusKindMask& mask) = 0;
    virtual Topic* create_topic_w_type_support(const char* topic_name, TypeSupport* type_support,
                                               const DDS_TopicQos& qos, TopicListener* listener,
                                               const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_topic(Topic* topic) = 0;
    virtual Topic* find_topic(const char* topic_name, const DDS_Duration_t& timeout) = 0;
    virtual TopicDescription* lookup_topicdescription(const char* name) = 0;
    virtual DDS_ReturnCode_t ignore_topic(const DDS_InstanceHandle_t& handle) = 0;
    virtual DDS_ReturnCode_t ignore_publication(const DDS_InstanceHandle_t& handle) = 0;
    virtual DDS_ReturnCode_t ignore_subscription(const DDS_InstanceHandle_t& handle) = 0;
    virtual DDS_ReturnCode_t delete_contained_entities() = 0;
    virtual bool contains_entity(const DDS_InstanceHandle_t& handle) = 0;
    virtual DDS_ReturnCode_t set_default_subscriber_qos(const DDS_SubscriberQos& qos) = 0;
    virtual DDS_ReturnCode_t set_default_publisher_qos(const DDS_PublisherQos& qos) = 0;
    virtual DDS_ReturnCode_t set_default_topic_qos(const DDS_TopicQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_subscriber_qos(DDS_SubscriberQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_publisher_qos(DDS_PublisherQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_topic_qos(DDS_TopicQos& qos) = 0;
    virtual ContentFilteredTopic* create_contentfilteredtopic(const char* name, const Topic* related_topic,
                                                              const char* filter_expression,
                                                              const DDS_StringSeq& parameters) = 0;
    virtual DDS_ReturnCode_t delete_contentfilteredtopic(ContentFilteredTopic* topic) = 0;
    virtual MultiTopic* create_multitopic(const char* name, const char* type_name,
                                          const char* subscription_expression, const char** parameters) = 0;
    virtual DDS_ReturnCode_t delete_multitopic(MultiTopic* topic) = 0;
    virtual DDS_ReturnCode_t get_discovered_topics(DDS_InstanceHandleSeq& topic_handles) = 0;
    virtual DDS_ReturnCode_t get_discovered_topic_data(DDS_TopicBuiltinTopicData& topic_data,
                                                       const DDS_InstanceHandle_t& topic_handle) = 0;
    virtual DDS_ReturnCode_t get_current_time(DDS_Time_t& current_time) = 0;
    virtual DDS_ReturnCode_t assert_liveliness() = 0;
    // A type's plugin under a name.
    virtual DDS_ReturnCode_t register_type(const char* type_name, QNDDSTypePlugin* plugin) = 0;
    virtual DDS_ReturnCode_t unregister_type(const char* type_name) = 0;
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_DOMAINPARTICIPANT_H
