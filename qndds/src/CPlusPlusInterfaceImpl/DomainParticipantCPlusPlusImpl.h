/*
 * Declares the C++ side of a participant whose state lives in a core record, with this object
 * holding the listener table and the wrappers around it. The factory constructs the wrapper first,
 * passes the address of its listener table to the core, binds the resulting core participant,
 * makes the builtin wrappers and only then enables it. Teardown runs through cleanup(), and the
 * wrapper is deleted only if that returned OK. Application calls enter through the virtual
 * methods, while statuses come back through the free callback functions at the end, which receive
 * core records.
 */
#ifndef QNDDS_DOMAINPARTICIPANTCPLUSPLUSIMPL_H
#define QNDDS_DOMAINPARTICIPANTCPLUSPLUSIMPL_H
// The participant over its core record: makes and deletes the publisher,
// subscriber and topic wrappers, wraps the auto-created publisher and
// subscriber on first use, and hands participant-level statuses to the
// application's listener. Only the participant factory makes it.
#include <mutex>

#include "CppListenerGate.h"
#include "DomainParticipant.h"
#include "ListenerImpl.h"

struct DomainParticipantImpl;
struct SubscriberImpl;
struct DomainParticipantFactoryImpl;

namespace DDS {

class SubscriberCPlusPlusImpl;
class TopicCPlusPlusImpl;

// The core keeps a pointer to this object as user object and may hold the address of its listener
// table, so an instance has to stay at one address from creation until the core participant is
// gone or has been told to forget it.
class DomainParticipantCPlusPlusImpl : public DomainParticipant {
public:
    // Only the core factory is given here. The core participant can't be, because creating it
    // already needs the address of this object's m_listener; associateWithCObj supplies it
    // afterwards.
    explicit DomainParticipantCPlusPlusImpl(DomainParticipantFactoryImpl* factory);
    // Releases the builtin wrappers still held, disconnecting them while the core participant is bound.
    virtual ~DomainParticipantCPlusPlusImpl();

    // Used by the factory.
    void associateWithCObj(DomainParticipantImpl* core);
    // Wrappers of the builtin subscriber, its three topics and readers: 0 OK, 1 failure (nothing kept).
    int createBuiltinUserObject();
    // Deletes those wrappers; with disconnectFromCObj the core records forget them first.
    void destoryBuiltinUserObject(bool disconnectFromCObj);
    // Takes the core subscriber, not its wrapper, and the topic name tells which of the builtin
    // readers is wanted.
    DataReader* createBuiltinDataReader(SubscriberImpl* subscriber, const char* topic_name);
    // Deletes the core participant (refused while it holds entities), then the builtin wrappers; the
    // caller deletes this on OK.
    DDS_ReturnCode_t cleanup();
    // Its address also serves as an identity mark. The factory compares it with the core record's
    // m_cleanUpFunc before casting m_userObject to this class, so a core participant carrying this
    // function must have a wrapper of this class as its user object, stored as a DomainParticipant
    // pointer.
    static QN_INT32 CppDomainParticipantCleanUpFunc(void* userObject);

    virtual StatusCondition* get_statuscondition();
    virtual DDS_StatusKindMask get_status_changes();
    virtual DDS_ReturnCode_t enable();
    virtual DDS_InstanceHandle_t get_instance_handle();

    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    // This and the next two set defaults for entities created later from a named profile;
    // set_qos_with_profile above concerns the participant itself.
    virtual DDS_ReturnCode_t set_default_topic_qos_with_profile(const char* library_name, const char* profile_name,
                                                                const char* qos_name);
    virtual DDS_ReturnCode_t set_default_publisher_qos_with_profile(const char* library_name,
                                                                    const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t set_default_subscriber_qos_with_profile(const char* library_name,
                                                                     const char* profile_name, const char* qos_name);
    virtual Publisher* create_publisher_with_qos_profile(const char* library_name, const char* profile_name,
                                                         const char* qos_name, PublisherListener* listener,
                                                         DDS_StatusKindMask mask);
    virtual Subscriber* create_subscriber_with_qos_profile(const char* library_name, const char* profile_name,
                                                           const char* qos_name, SubscriberListener* listener,
                                                           DDS_StatusKindMask mask);
    virtual Topic* create_topic_with_qos_profile(const char* topic_name, const char* type_name,
                                                 const char* library_name, const char* profile_name,
                                                 const char* qos_name, TopicListener* listener,
                                                 DDS_StatusKindMask mask);
    // Neither a publisher nor a Topic is passed, just a topic name and the type support, so the
    // participant has to provide both. The reader variant below works likewise with a subscriber.
    virtual DataWriter* create_datawriter_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataWriterListener* listener,
                                                                     DDS_StatusKindMask mask);
    virtual DataReader* create_datareader_with_topic_and_qos_profile(const char* topic_name, TypeSupport* type_support,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     DataReaderListener* listener,
                                                                     DDS_StatusKindMask mask);
    virtual Publisher* get_auto_created_publisher();
    virtual Subscriber* get_auto_created_subscriber();
    virtual Subscriber* get_builtin_subscriber();
    virtual DDS_ReturnCode_t get_discovered_participants(DDS_InstanceHandleSeq& participant_handles);
    virtual DDS_ReturnCode_t get_discovered_participant_data(DDS_ParticipantBuiltinTopicData& participant_data,
                                                             const DDS_InstanceHandle_t& participant_handle);
    virtual DomainId_t get_domain_id();
    virtual DomainParticipantListener* get_listener();
    virtual DDS_ReturnCode_t get_qos(DDS_DomainParticipantQos& qos);
    // By the DDS standard, ignoring a remote entity can't be undone while the participant lives.
    // The same holds for the topic, publication and subscription variants.
    virtual DDS_ReturnCode_t ignore_participant(const DDS_InstanceHandle_t& handle);
    virtual DDS_ReturnCode_t set_listener(DomainParticipantListener* listener, const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t set_qos(const DDS_DomainParticipantQos& qos);
    virtual Publisher* create_publisher(const DDS_PublisherQos& qos, PublisherListener* listener,
                                        const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_publisher(Publisher* publisher);
    virtual DDS_ReturnCode_t get_publishers(PublisherSeq& publishers);
    virtual Subscriber* create_subscriber(const DDS_SubscriberQos& qos, SubscriberListener* listener,
                                          const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_subscriber(Subscriber* subscriber);
    virtual DDS_ReturnCode_t get_subscribers(SubscriberSeq& subscribers);
    // The type is named by string, so under DDS rules it must have been registered with this
    // participant under that name. The variant below takes the type support object in place of the
    // name.
    virtual Topic* create_topic(const char* topic_name, const char* type_name, const DDS_TopicQos& qos,
                                TopicListener* listener, const DDS_StatusKindMask& mask);
    virtual Topic* create_topic_w_type_support(const char* topic_name, TypeSupport* type_support,
                                               const DDS_TopicQos& qos, TopicListener* listener,
                                               const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_topic(Topic* topic);
    // May wait up to the timeout for a topic to appear. lookup_topicdescription takes no timeout,
    // since it looks only at what the participant already knows locally.
    virtual Topic* find_topic(const char* topic_name, const DDS_Duration_t& timeout);
    virtual TopicDescription* lookup_topicdescription(const char* name);
    virtual DDS_ReturnCode_t ignore_topic(const DDS_InstanceHandle_t& handle);
    virtual DDS_ReturnCode_t ignore_publication(const DDS_InstanceHandle_t& handle);
    virtual DDS_ReturnCode_t ignore_subscription(const DDS_InstanceHandle_t& handle);
    // Empties the participant but leaves it alive. Use it before deleting the participant, because
    // cleanup() is refused while entities remain.
    virtual DDS_ReturnCode_t delete_contained_entities();
    virtual bool contains_entity(const DDS_InstanceHandle_t& handle);
    virtual DDS_ReturnCode_t set_default_subscriber_qos(const DDS_SubscriberQos& qos);
    virtual DDS_ReturnCode_t set_default_publisher_qos(const DDS_PublisherQos& qos);
    virtual DDS_ReturnCode_t set_default_topic_qos(const DDS_TopicQos& qos);
    virtual DDS_ReturnCode_t get_default_subscriber_qos(DDS_SubscriberQos& qos);
    virtual DDS_ReturnCode_t get_default_publisher_qos(DDS_PublisherQos& qos);
    virtual DDS_ReturnCode_t get_default_topic_qos(DDS_TopicQos& qos);
    // Parameters are matched to the expression by position: with the expression "x > %0" and the
    // single parameter "5", readers of the filtered topic get samples whose x is above 5.
    virtual ContentFilteredTopic* create_contentfilteredtopic(const char* name, const Topic* related_topic,
                                                              const char* filter_expression,
                                                              const DDS_StringSeq& parameters);
    virtual DDS_ReturnCode_t delete_contentfilteredtopic(ContentFilteredTopic* topic);
    virtual MultiTopic* create_multitopic(const char* name, const char* type_name,
                                          const char* subscription_expression, const char** parameters);
    virtual DDS_ReturnCode_t delete_multitopic(MultiTopic* topic);
    virtual DDS_ReturnCode_t get_discovered_topics(DDS_InstanceHandleSeq& topic_handles);
    virtual DDS_ReturnCode_t get_discovered_topic_data(DDS_TopicBuiltinTopicData& topic_data,
                                                       const DDS_InstanceHandle_t& topic_handle);
    virtual DDS_ReturnCode_t get_current_time(DDS_Time_t& current_time);
    virtual DDS_ReturnCode_t assert_liveliness();
    virtual DDS_ReturnCode_t register_type(const char* type_name, QNDDSTypePlugin* plugin);
    virtual DDS_ReturnCode_t unregister_type(const char* type_name);

    // The core factory handed to the constructor, the same record the C++ factory uses for
    // creating and deleting participants.
    DomainParticipantFactoryImpl* m_factory;
    // A rolled-back creation sets this to null once the core participant is deleted, so that the
    // destructor running next doesn't treat a dead record as still bound.
    DomainParticipantImpl* m_cParticipant;
    // The application's listener is stored inside it, at m_topiclistener.m_base.m_userObject. The
    // core receives this table's address only when a listener was given at creation, and a null
    // pointer otherwise.
    DomainParticipantListenerImpl m_listener;
    // This and the six pointers below form one set, made by createBuiltinUserObject and released
    // by destoryBuiltinUserObject. The Part, Pub and Sub suffixes pair each reader with its topic.
    SubscriberCPlusPlusImpl* m_builtinSubscriber;
    DataReader* m_builtinPartDataReader;
    DataReader* m_builtinPubDataReader;
    DataReader* m_builtinSubDataReader;
    TopicCPlusPlusImpl* m_builtinPartTopic;
    TopicCPlusPlusImpl* m_builtinPubTopic;
    TopicCPlusPlusImpl* m_builtinSubTopic;
    CppListenerGate m_gate;
    // One wrapper of the auto-created publisher and subscriber, however many threads ask first.
    std::mutex m_autoCreatedLock;

private:
    // Copying is blocked because a copy would share the core participant and the builtin wrappers
    // with the original, and both destructors would try to release them.
    DomainParticipantCPlusPlusImpl(const DomainParticipantCPlusPlusImpl&);
    DomainParticipantCPlusPlusImpl& operator=(const DomainParticipantCPlusPlusImpl&);
};

// The callbacks from here on are given core records, whereas an application listener expects C++
// objects, so the wrapper must be found from the record before the listener can be called.
void DomainParticipantOnDomainReceivedCallbackImpl(DomainParticipantImpl* participant, QN_UINT32 domainId);
void DomainParticipantInconsistentTopicCallback(TopicImpl* topic, DDS_InconsistentTopicStatus* status);
void DomainParticipantOfferedDeadlineMissedCallback(DataWriterImpl* writer, DDS_OfferedDeadlineMissedStatus* status);
void DomainParticipantLivelinessLostCallback(DataWriterImpl* writer, DDS_LivelinessLostStatus* status);
void DomainParticipantOfferedIncompatibleQosCallback(DataWriterImpl* writer,
                                                     DDS_OfferedIncompatibleQosStatus* status);
void DomainParticipantPublicationMatchedCallback(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status);
void DomainParticipantRequestedDeadlineMissedCallback(DataReaderImpl* reader,
                                                      DDS_RequestedDeadlineMissedStatus* status);
void DomainParticipantLivelinessChangedCallback(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status);
void DomainParticipantRequestedIncompatibleQosCallback(DataReaderImpl* reader,
                                                       DDS_RequestedIncompatibleQosStatus* status);
void DomainParticipantSampleRejectedCallback(DataReaderImpl* reader, DDS_SampleRejectedStatus* status);
void DomainParticipantSubscriptionMatchedCallback(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status);
void DomainParticipantSampleLostCallback(DataReaderImpl* reader, DDS_SampleLostStatus* status);
// Unlike the status callbacks, this one and the next carry no status structure: the reader or
// subscriber alone tells the application where to look for data.
void DomainParticipantDataAvailableCallback(DataReaderImpl* reader);
void DomainParticipantDataOnReadersCallback(SubscriberImpl* subscriber);

}  // namespace DDS

#endif  // QNDDS_DOMAINPARTICIPANTCPLUSPLUSIMPL_H
