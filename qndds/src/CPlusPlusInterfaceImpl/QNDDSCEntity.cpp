// The C entity interface: each function forwards to the core function of the
// same meaning on the record behind the handle. No exception leaves it: the
// core allocates without throwing, and each entry answers ERROR or null to
// anything thrown below it.
#include <string.h>

#include "DataReaderListener.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryCPlusPlusImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "Publisher.h"
#include "PublisherImpl.h"
#include "QNDDSCEntityGuard.h"
#include "QNLog.h"
#include "Subscriber.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

// Turns the C++ factory object into the core record that serves as the C handle.
DomainParticipantFactoryImpl* coreFactory(DDS::DomainParticipantFactory* factory)
{
    // A dynamic_cast of a null pointer gives null, so a failed get_instance comes out as a null
    // handle, as does a factory of some other class.
    DDS::DomainParticipantFactoryCPlusPlusImpl* impl =
        dynamic_cast<DDS::DomainParticipantFactoryCPlusPlusImpl*>(factory);
    return impl == nullptr ? nullptr : impl->m_cdpFactory;
}

// The C functions take only the factory the C++ singleton holds.
bool isTheFactory(DDS_DomainParticipantFactory* self)
{
    // Only addresses are compared, so a foreign handle is refused without being read. The null
    // test comes first because a null handle would otherwise match whenever the peek itself gives
    // null.
    return self != nullptr && self == DomainParticipantFactoryPeekInstance();
}

// The topic of that name, made from the type support when there is none
// (a description that is no topic gives null); the type support is not
// used when the name exists.
TopicDescriptionImpl* topicForProfileEndpoint(DDS_DomainParticipant* self, const char* topic_name,
                                              DDS_TypeSupport* type_support)
{
    // The lookup comes first so that several endpoints on one name share a single topic instead of
    // each trying to create it.
    TopicDescriptionImpl* found = DomainParticipantLookupTopicDescription(self, topic_name);
    if (found != nullptr) {
        // Returned as found, whatever its kind. The writer entry tests the kind itself, and the
        // reader entry passes the description on.
        return found;
    }
    // Reached only when a topic has to be made, so a caller may pass a null type support for a
    // name that already exists. Both function pointers are tested because both are called below.
    if (type_support == nullptr || type_support->register_type == nullptr || type_support->get_type_name == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "bad parameter  topic_name(%p) type_support(%p).", (const void*)topic_name,
                  (void*)type_support);
        return nullptr;
    }
    // Registration has to precede topic creation, which refers to the type by name. The null name
    // leaves the choice of name to the type support, and the topic below is created under
    // get_type_name(), so the two must agree.
    DDS_ReturnCode_t rc = type_support->register_type(self, nullptr);
    if (rc != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_ERROR, "auto register type failed(%d).", (int)rc);
        return nullptr;
    }
    // The topic gets the default QoS and no listener; the profile names given by the caller apply
    // to the endpoint only.
    TopicImpl* topic = DomainParticipantCreateTopic(self, topic_name, type_support->get_type_name(),
                                                    &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    if (topic == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create_topic_w_type_support failed.");
        return nullptr;
    }
    // This is the address of a member inside the topic, so it is valid only as long as the topic
    // is, and must not be freed by itself.
    return &topic->m_description;
}

}  // namespace

extern "C" {

DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance(void)
{
    // The guard returns from inside its try block, so nothing has to follow it. The address
    // returned is the one that isTheFactory later expects.
    QNDDS_C_GUARD(nullptr, coreFactory(DDS::DomainParticipantFactory::get_instance()));
}

DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance_w_profile(const char* qos_file_path,
                                                                                 const char* library_name,
                                                                                 const char* profile_name,
                                                                                 const char* qos_name)
{
    QNDDS_C_GUARD(nullptr, coreFactory(DDS::DomainParticipantFactory::get_instance_w_profile(
                               qos_file_path, library_name, profile_name, qos_name)));
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_finalize_instance(void)
{
    // Acts on the singleton that the C++ interface uses too, so finalizing here ends the factory
    // for callers of both interfaces.
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DDS::DomainParticipantFactory::finalize_instance());
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory* self,
                                                                           DDS_DomainParticipantQos* qos)
{
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DomainParticipantFactoryGetDefaultParticipantQos(self, qos));
}

DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory* self,
                                                                      DDS_DomainId_t domain_id,
                                                                      const DDS_DomainParticipantQos* qos,
                                                                      DDS_DomainParticipantListener* listener,
                                                                      DDS_StatusKindMask mask)
{
    // A handle that is not the current factory gives null, and the core is never called with it.
    // The commas of the core call sit inside its parentheses, so the macro still sees two
    // arguments.
    QNDDS_C_GUARD(nullptr, isTheFactory(self)
                               ? DomainParticipantFactoryCreateParticipant(self, domain_id, qos, listener, mask)
                               : nullptr);
}

DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant_with_qos_profile(
    DDS_DomainParticipantFactory* self, DDS_DomainId_t domain_id, const char* library_name, const char* profile_name,
    const char* qos_name, DDS_DomainParticipantListener* listener, DDS_StatusKindMask mask)
{
    // Applies the same handle test as the plain variant, but hands on the names of a profile
    // instead of a QoS structure.
    QNDDS_C_GUARD(nullptr, isTheFactory(self) ? DomainParticipantFactoryCreateParticipantWithQosProfile(
                                                    self, domain_id, library_name, profile_name, qos_name,
                                                    listener, mask)
                                              : nullptr);
}

// Deletes only participants that have no user object. One that has a user object is tied to a C++
// object which would be left pointing at a deleted record, so it is refused with BAD_PARAMETER and
// has to be deleted through the C++ interface.
DDS_ReturnCode_t DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory* self,
                                                                 DDS_DomainParticipant* participant)
{
    // The one-line guard holds a single expression, so a body with several statements spells out
    // the try and catch pair. The null test must stay ahead of the user object test, which reads
    // through the participant.
    QNDDS_C_TRY
    {
        if (!isTheFactory(self) || participant == nullptr) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        if (participant->m_base.m_userObject != nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "participant(%p) belongs to the C++ interface.", (void*)participant);
            return DDS_RETCODE_BAD_PARAMETER;
        }
        return DomainParticipantFactoryDeleteParticipant(self, participant);
    }
    QNDDS_C_CATCH(DDS_RETCODE_ERROR)
}

DDS_Topic* DDS_DomainParticipant_create_topic(DDS_DomainParticipant* self, const char* topic_name,
                                              const char* type_name, const DDS_TopicQos* qos,
                                              DDS_TopicListener* listener, DDS_StatusKindMask mask)
{
    // The core record itself is the C handle; no C++ object is made around it here.
    QNDDS_C_GUARD(nullptr, DomainParticipantCreateTopic(self, topic_name, type_name, qos, listener, mask));
}

DDS_Publisher* DDS_DomainParticipant_create_publisher(DDS_DomainParticipant* self, const DDS_PublisherQos* qos,
                                                      DDS_PublisherListener* listener, DDS_StatusKindMask mask)
{
    QNDDS_C_GUARD(nullptr, DomainParticipantCreatePublisher(self, qos, listener, mask));
}

DDS_Subscriber* DDS_DomainParticipant_create_subscriber(DDS_DomainParticipant* self, const DDS_SubscriberQos* qos,
                                                        DDS_SubscriberListener* listener, DDS_StatusKindMask mask)
{
    QNDDS_C_GUARD(nullptr, DomainParticipantCreateSubscriber(self, qos, listener, mask));
}

DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant* self)
{
    // The participant itself stays and is removed by
    // DDS_DomainParticipantFactory_delete_participant. Handles to the entities it contained must
    // not be used after this succeeds.
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DomainParticipantDeleteContainedEntities(self));
}

// Creates a writer from a topic name alone: it takes the participant's own publisher, finds or
// makes the topic, then creates the writer from the named profile. Each failure on the way gives
// null.
DDS_DataWriter* DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(
    DDS_DomainParticipant* self, const char* topic_name, DDS_TypeSupport* type_support, const char* library_name,
    const char* profile_name, const char* qos_name, DDS_DataWriterListener* listener, DDS_StatusKindMask mask)
{
    // The publisher is fetched before the topic, so a failure there leaves no newly registered
    // type or topic behind. The kind test must precede the cast, because only a description of
    // TOPIC_KIND lies inside a TopicImpl. The cast also relies on m_description being the first
    // member of TopicImpl, so that both have the same address.
    QNDDS_C_TRY
    {
        if (self == nullptr || topic_name == nullptr) {
            return nullptr;
        }
        PublisherImpl* publisher = DomainParticipantGetAutoCreatedPublisher(self);
        if (publisher == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "DomainParticipant::get_auto_created_publisher failed.");
            return nullptr;
        }
        TopicDescriptionImpl* description = topicForProfileEndpoint(self, topic_name, type_support);
        if (description == nullptr || description->m_kind != TOPIC_KIND) {
            return nullptr;
        }
        return PublisherCreateDataWriterWithQosProfile(publisher, reinterpret_cast<TopicImpl*>(description),
                                                       library_name, profile_name, qos_name, listener, mask);
    }
    QNDDS_C_CATCH(nullptr)
}

// The reader counterpart of the function above, using the participant's own subscriber.
DDS_DataReader* DDS_DomainParticipant_create_datareader_with_topic_and_qos_profile(
    DDS_DomainParticipant* self, const char* topic_name, DDS_TypeSupport* type_support, const char* library_name,
    const char* profile_name, const char* qos_name, DDS_DataReaderListener* listener, DDS_StatusKindMask mask)
{
    // No kind test is made here: the subscriber takes a description and not a topic, so nothing is
    // cast and a description that is no topic can be passed on.
    QNDDS_C_TRY
    {
        if (self == nullptr || topic_name == nullptr) {
            return nullptr;
        }
        SubscriberImpl* subscriber = DomainParticipantGetAutoCreatedSubscriber(self);
        if (subscriber == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "DomainParticipant::get_auto_created_subscriber failed.");
            return nullptr;
        }
        TopicDescriptionImpl* description = topicForProfileEndpoint(self, topic_name, type_support);
        if (description == nullptr) {
            return nullptr;
        }
        return SubscriberCreateDataReaderWithProfile(subscriber, description, library_name, profile_name, qos_name,
                                                     listener, mask);
    }
    QNDDS_C_CATCH(nullptr)
}

DDS_ReturnCode_t DDS_DomainParticipant_register_type(DDS_DomainParticipant* self, const char* type_name,
                                                     QNDDSTypePlugin* plugin)
{
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DomainParticipantRegisterType(self, type_name, plugin));
}

DDS_ReturnCode_t DDS_DomainParticipant_unregister_type(DDS_DomainParticipant* self, const char* type_name)
{
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DomainParticipantUnRegisterType(self, type_name));
}

// Meant to fill a QoS structure that the caller adjusts and then passes to
// DDS_Publisher_create_datawriter.
DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos(DDS_Publisher* self, DDS_DataWriterQos* qos)
{
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, PublisherGetDefaultDataWriterQos(self, qos));
}

DDS_DataWriter* DDS_Publisher_create_datawriter(DDS_Publisher* self, DDS_Topic* topic, const DDS_DataWriterQos* qos,
                                                DDS_DataWriterListener* listener, DDS_StatusKindMask mask)
{
    QNDDS_C_GUARD(nullptr, PublisherCreateDataWriter(self, topic, qos, listener, mask));
}

DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos(DDS_Subscriber* self, DDS_DataReaderQos* qos)
{
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, SubscriberGetDefaultDatareaderQos(self, qos));
}

// Takes a topic description where the writer entry takes a topic, in line with the profile
// variants above.
DDS_DataReader* DDS_Subscriber_create_datareader(DDS_Subscriber* self, DDS_TopicDescription* topic,
                                                 const DDS_DataReaderQos* qos, DDS_DataReaderListener* listener,
                                                 DDS_StatusKindMask mask)
{
    QNDDS_C_GUARD(nullptr, SubscriberCreateDataReader(self, topic, qos, listener, mask));
}

// Call this before filling in the callbacks, since it erases whatever the record holds.
void DDS_DataReaderListener_initial(DDS_DataReaderListener* self)
{
    if (self != nullptr) {
        // Zeroing makes each callback that the application does not set read as null instead of as
        // an indeterminate address. Nothing here can throw, so the function has no guard.
        memset(self, 0, sizeof *self);
    }
}

}  // extern "C"
