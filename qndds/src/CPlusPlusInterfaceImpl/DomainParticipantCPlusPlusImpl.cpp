// The participant class: forwarding to the core participant, the wrappers of
// what it contains, and the participant-level listener adapters.
#include "DomainParticipantCPlusPlusImpl.h"

#include <string.h>

#include <new>

#include "Condition.h"
#include "ContentFilteredTopicImpl.h"
#include "DataReaderCPlusPlusImpl.h"
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherCPlusPlusImpl.h"
#include "PublisherImpl.h"
#include "QNDDSDataReader.h"
#include "QNDDSTypeSupport.h"
#include "QNSedp.h"
#include "SubscriberCPlusPlusImpl.h"
#include "SubscriberImpl.h"
#include "TopicCPlusPlusImpl.h"
#include "TopicImpl.h"

namespace DDS {

// Leaves a wrapper without a core: associateWithCObj has to supply one before the forwarding
// methods are of use. The listener record is completely filled in here, so that set_listener later
// only has to change the listener and tell the core.
DomainParticipantCPlusPlusImpl::DomainParticipantCPlusPlusImpl(DomainParticipantFactoryImpl* factory)
    : m_factory(factory),
      m_cParticipant(nullptr),
      m_listener(),
      m_builtinSubscriber(nullptr),
      m_builtinPartDataReader(nullptr),
      m_builtinPubDataReader(nullptr),
      m_builtinSubDataReader(nullptr),
      m_builtinPartTopic(nullptr),
      m_builtinPubTopic(nullptr),
      m_builtinSubTopic(nullptr)
{
    m_listener.m_domainlistener = DomainParticipantOnDomainReceivedCallbackImpl;
    // This one user object slot serves the whole nested record. set_listener writes it,
    // get_listener reads it and toParticipantListener reads it through the gate, so the writer and
    // reader parts need no listener pointer of their own. Null means that no listener is set.
    m_listener.m_topiclistener.m_base.m_userObject = nullptr;
    m_listener.m_topiclistener.m_on_inconsistent_topic = DomainParticipantInconsistentTopicCallback;
    // The writer callbacks sit two levels down, in the publisher part of the record. A status
    // reported for a writer therefore arrives with the writer as argument, and the adapters work
    // back from it to the participant.
    DataWriterListenerImpl& w = m_listener.m_publisherlistener.m_datawriterlistener;
    w.on_offered_deadline_missed = DomainParticipantOfferedDeadlineMissedCallback;
    w.on_offered_incompatible_qos = DomainParticipantOfferedIncompatibleQosCallback;
    w.on_liveliness_lost = DomainParticipantLivelinessLostCallback;
    w.on_publication_matched = DomainParticipantPublicationMatchedCallback;
    DataReaderListenerImpl& r = m_listener.m_subscriberlistener.m_datareaderlistener;
    r.on_requested_deadline_missed = DomainParticipantRequestedDeadlineMissedCallback;
    r.on_requested_incompatible_qos = DomainParticipantRequestedIncompatibleQosCallback;
    r.on_sample_rejected = DomainParticipantSampleRejectedCallback;
    r.on_sample_lost = DomainParticipantSampleLostCallback;
    r.on_liveliness_changed = DomainParticipantLivelinessChangedCallback;
    r.on_data_available = DomainParticipantDataAvailableCallback;
    r.on_subscription_matched = DomainParticipantSubscriptionMatchedCallback;
    r.on_data_arrived = nullptr;  // data-arrived never reaches a participant listener
    // Unlike the reader callbacks above, this one belongs to the subscriber level and receives the
    // core subscriber rather than a reader.
    m_listener.m_subscriberlistener.m_on_data_on_readers = DomainParticipantDataOnReadersCallback;
}

// Ties wrapper and core together in both directions. It must run before createBuiltinUserObject,
// which asks m_cParticipant for the builtin entities.
void DomainParticipantCPlusPlusImpl::associateWithCObj(DomainParticipantImpl* core)
{
    core->m_base.m_cleanUpFunc = CppDomainParticipantCleanUpFunc;
    // The cast fixes which pointer goes into the void slot. The clean-up hook and
    // toParticipantListener cast it back to DomainParticipant first, so storing a pointer of
    // another class in the hierarchy could give them a wrong address.
    core->m_base.m_userObject = static_cast<DomainParticipant*>(this);
    m_cParticipant = core;
    // The condition's wrapper can exist before there is a core, so it is connected to the core's
    // condition only now. Without a condition wrapper there is nothing to connect.
    if (m_statusCondition != nullptr) {
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&core->m_base.m_statusCondition);
    }
}

// Frees the builtin wrappers if they are still there. With a core attached, its entities are made
// to forget the wrappers first; after a successful cleanup the pointer is null and the slots are
// empty, so the call does nothing.
DomainParticipantCPlusPlusImpl::~DomainParticipantCPlusPlusImpl()
{
    destoryBuiltinUserObject(m_cParticipant != nullptr);
}

// Deletes the core participant through the factory. When the factory refuses, the core pointer and
// the builtin wrappers stay as they are and the participant can still be used.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::cleanup()
{
    DDS_ReturnCode_t rc = DomainParticipantFactoryDeleteParticipant(m_factory, m_cParticipant);
    if (rc == DDS_RETCODE_OK) {
        m_cParticipant = nullptr;
        // False, because the builtin core entities went with the participant: their user object
        // fields must not be written any more.
        destoryBuiltinUserObject(false);
    }
    return rc;
}

// Builds the wrappers of the builtin subscriber, its three topics and its three readers, in that
// order. Returns 0 when all seven exist and 1 otherwise, in which case those already made are
// released again.
int DomainParticipantCPlusPlusImpl::createBuiltinUserObject()
{
    SubscriberCPlusPlusImpl* sub = new (std::nothrow) SubscriberCPlusPlusImpl();
    SubscriberImpl* coreSub = DomainParticipantGetBuiltinSubscriber(m_cParticipant);
    // One test covers both failures, since deleting a null pointer does nothing. Nothing has been
    // stored in a member yet, so no further undoing is needed.
    if (sub == nullptr || coreSub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "new SubscriberCPlusPlusImpl(builtinSub) failed.");
        delete sub;
        return 1;
    }
    // No clean-up hook: these wrappers go with the participant wrapper, not with the core.
    sub->bind(coreSub, false);
    // Stored as soon as it is bound, so that each later failure can leave the release to
    // destoryBuiltinUserObject.
    m_builtinSubscriber = sub;

    // Pairs a topic name with the address of the member that receives its wrapper, which lets one
    // loop fill three different members.
    struct BuiltinTopic {
        const char* name;
        TopicCPlusPlusImpl** slot;
    };
    const BuiltinTopic topics[] = {
        {BUILTIN_PARTICIPANT_TOPIC_NAME, &m_builtinPartTopic},
        {BUILTIN_SUBSCRIPTION_TOPIC_NAME, &m_builtinSubTopic},
        {BUILTIN_PUBLICATION_TOPIC_NAME, &m_builtinPubTopic},
    };
    for (const BuiltinTopic& b : topics) {
        // The participant made them before this wrapper: a lookup, no reference taken.
        TopicDescriptionImpl* d = DomainParticipantLookupTopicDescription(m_cParticipant, b.name);
        // Null here stands for any of three failures: no such description, a description that is
        // not a plain topic, or no memory. The kind has to be checked before the cast below, which
        // is valid only for a description that sits at the start of a topic record.
        TopicCPlusPlusImpl* t =
            d == nullptr || d->m_kind != TOPIC_KIND ? nullptr : new (std::nothrow) TopicCPlusPlusImpl();
        if (t == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "new TopicCPlusPlusImpl(builtinTopic) failed.");
            // True, because the core participant lives on and must not keep pointers to deleted
            // wrappers. If the second topic fails, for example, the subscriber and the first topic
            // are released and the slots still empty are skipped.
            destoryBuiltinUserObject(true);
            return 1;
        }
        // the description is the topic record's first member
        t->bind(reinterpret_cast<TopicImpl*>(d), false);
        *b.slot = t;
    }

    // All three are attempted before the check. If only the second fails, the first and third are
    // set and get released below, while the empty slot is passed over.
    m_builtinPartDataReader = createBuiltinDataReader(coreSub, BUILTIN_PARTICIPANT_TOPIC_NAME);
    m_builtinPubDataReader = createBuiltinDataReader(coreSub, BUILTIN_PUBLICATION_TOPIC_NAME);
    m_builtinSubDataReader = createBuiltinDataReader(coreSub, BUILTIN_SUBSCRIPTION_TOPIC_NAME);
    if (m_builtinPartDataReader == nullptr || m_builtinPubDataReader == nullptr || m_builtinSubDataReader == nullptr) {
        destoryBuiltinUserObject(true);
        return 1;
    }
    return 0;
}

namespace {

// Deletes a builtin wrapper; with disconnect the core entity, which stays,
// forgets it and its condition's wrapper too.
template <class Wrapper>
void releaseBuiltin(Wrapper*& slot, EntityImpl* core, void** descriptionUserObject, bool disconnect)
{
    // An empty slot is a normal case, not an error. It makes the release repeatable, so it can
    // follow a half-finished creation or run again from the destructor after cleanup.
    if (slot == nullptr) {
        return;
    }
    if (disconnect && core != nullptr) {
        // Cleared before the delete, as the core entity stays reachable: get_builtin_subscriber,
        // for one, returns whatever this field holds.
        core->m_userObject = nullptr;
        core->m_statusCondition.m_base.m_userObject = nullptr;
        // Given for topics only. A topic's description has a user object field of its own, the one
        // lookup_topicdescription reads, so clearing the entity's field alone would leave a stale
        // pointer there.
        if (descriptionUserObject != nullptr) {
            *descriptionUserObject = nullptr;
        }
    }
    delete slot;
    // The slot is a reference to the participant's member, so this empties the member itself and
    // marks the wrapper as released.
    slot = nullptr;
}

// A builtin reader consists of two objects, the typed reader in the slot and the implementation
// behind it, and both are released here. TypedReader has to be the class that
// createBuiltinDataReader used for the same slot.
template <class TypedReader>
void releaseBuiltinReader(DataReader*& slot, bool disconnect)
{
    if (slot == nullptr) {
        return;
    }
    // Fetched first, because the typed reader can no longer be asked for it once it is destroyed.
    // For an implementation of another class the result is null; then nothing is disconnected and
    // the delete below has no effect.
    DataReaderCPlusPlusImpl* impl = dynamic_cast<DataReaderCPlusPlusImpl*>(slot->get_impl());
    if (disconnect && impl != nullptr && impl->m_impl != nullptr) {
        impl->m_impl->m_base.m_userObject = nullptr;
    }
    // The static_cast is unchecked and relies on the template argument given by the caller. The
    // typed reader goes before the implementation, the reverse of the order in which they were
    // made.
    TypedReader::destroyI(static_cast<TypedReader*>(slot), nullptr);
    delete impl;
    slot = nullptr;
}

}  // namespace

// Releases whichever builtin wrappers exist and empties their slots. The flag tells whether the
// core entities are still alive: true makes them forget their wrappers, false leaves the core
// memory alone.
void DomainParticipantCPlusPlusImpl::destoryBuiltinUserObject(bool disconnectFromCObj)
{
    // The core pointer is read out of the wrapper now, since releaseBuiltin deletes the wrapper.
    SubscriberImpl* sub = m_builtinSubscriber == nullptr ? nullptr : m_builtinSubscriber->m_cSubscriber;
    releaseBuiltin(m_builtinSubscriber, sub == nullptr ? nullptr : &sub->m_base, nullptr, disconnectFromCObj);
    // Holds the addresses of the members rather than their values, so that the loop can set the
    // members to null.
    TopicCPlusPlusImpl** topics[] = {&m_builtinPartTopic, &m_builtinPubTopic, &m_builtinSubTopic};
    for (TopicCPlusPlusImpl** t : topics) {
        TopicImpl* core = *t == nullptr ? nullptr : (*t)->m_cTopic;
        // Only addresses inside the core topic are formed here. releaseBuiltin writes through them
        // just when it is told to disconnect, so passing them is harmless after the core topic has
        // gone.
        releaseBuiltin(*t, core == nullptr ? nullptr : &core->m_base,
                       core == nullptr ? nullptr : &core->m_description.m_userObject, disconnectFromCObj);
    }
    // Each type argument must match its slot: participant, publication and subscription data in
    // the same pairing that createBuiltinDataReader makes from the topic names.
    releaseBuiltinReader<ParticipantBuiltinTopicDataDataReader>(m_builtinPartDataReader, disconnectFromCObj);
    releaseBuiltinReader<PublicationBuiltinTopicDataDataReader>(m_builtinPubDataReader, disconnectFromCObj);
    releaseBuiltinReader<SubscriptionBuiltinTopicDataDataReader>(m_builtinSubDataReader, disconnectFromCObj);
}

// Wraps a reader that the core already has: finds it by topic name, makes the implementation, then
// the typed reader for that topic, and finally links the three. On failure it returns null and the
// implementation it allocated is deleted.
DataReader* DomainParticipantCPlusPlusImpl::createBuiltinDataReader(SubscriberImpl* subscriber,
                                                                    const char* topic_name)
{
    DataReaderImpl* core = SubscriberLookupDataReader(subscriber, topic_name);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "SubscriberLookupDataReader(%s) failed.", topic_name);
        return nullptr;
    }
    DataReaderCPlusPlusImpl* impl = new (std::nothrow) DataReaderCPlusPlusImpl();
    if (impl == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "new DataReaderCPlusPlusImpl(%s) failed.", topic_name);
        return nullptr;
    }
    DataReader* typed = nullptr;
    // The topic name decides the typed class. Any other name leaves typed null, which ends in the
    // same clean-up as a createI that fails. A further builtin topic needs a branch here and a
    // matching release.
    if (strcmp(topic_name, BUILTIN_PARTICIPANT_TOPIC_NAME) == 0) {
        typed = ParticipantBuiltinTopicDataDataReader::createI(impl, nullptr);
    } else if (strcmp(topic_name, BUILTIN_PUBLICATION_TOPIC_NAME) == 0) {
        typed = PublicationBuiltinTopicDataDataReader::createI(impl, nullptr);
    } else if (strcmp(topic_name, BUILTIN_SUBSCRIPTION_TOPIC_NAME) == 0) {
        typed = SubscriptionBuiltinTopicDataDataReader::createI(impl, nullptr);
    }
    if (typed == nullptr) {
        delete impl;
        return nullptr;
    }
    // Comes after createI because init needs both ends, the core reader and the typed reader that
    // stands for it towards the application.
    impl->init(core, typed);
    // Set after init so that null is the final value, whatever init stored. With a hook left in
    // place, the core would also release a reader that destoryBuiltinUserObject deletes.
    core->m_base.m_cleanUpFunc = nullptr;  // released by the participant wrapper
    return typed;
}

// The hook that associateWithCObj installs in the core. Returns 0 after deleting the wrapper, or
// -1 with nothing deleted when the user object is null or belongs to another class.
QN_INT32 DomainParticipantCPlusPlusImpl::CppDomainParticipantCleanUpFunc(void* userObject)
{
    // Two steps are needed: a void pointer cannot be the source of a dynamic_cast, and the
    // static_cast must name exactly the type that was stored. The dynamic_cast then confirms the
    // real class.
    DomainParticipantCPlusPlusImpl* impl =
        dynamic_cast<DomainParticipantCPlusPlusImpl*>(static_cast<DomainParticipant*>(userObject));
    if (impl == nullptr) {
        return -1;
    }
    delete impl;
    return 0;
}

StatusCondition* DomainParticipantCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask DomainParticipantCPlusPlusImpl::get_status_changes()
{
    // Without a core no status can have changed, so the answer is an empty mask rather than a core
    // call.
    return m_cParticipant == nullptr ? 0 : DomainParticipantGetStatusChanges(m_cParticipant);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::enable()
{
    return DomainParticipantEnable(m_cParticipant);
}
DDS_InstanceHandle_t DomainParticipantCPlusPlusImpl::get_instance_handle()
{
    // The nil handle is the answer for a wrapper that has no core, as there is no entity to take a
    // handle from.
    return m_cParticipant == nullptr ? DDS::HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_cParticipant->m_base);
}

DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_qos_with_profile(const char* library_name,
                                                                      const char* profile_name, const char* qos_name)
{
    return DomainParticipantSetQosWithProfile(m_cParticipant, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_topic_qos_with_profile(const char* library_name,
                                                                                    const char* profile_name,
                                                                                    const char* qos_name)
{
    return DomainParticipantSetDefaultTopicQosWithProfile(m_cParticipant, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_publisher_qos_with_profile(const char* library_name,
                                                                                        const char* profile_name,
                                                                                        const char* qos_name)
{
    return DomainParticipantSetDefaultPublisherQosWithProfile(m_cParticipant, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_subscriber_qos_with_profile(const char* library_name,
                                                                                         const char* profile_name,
                                                                                         const char* qos_name)
{
    return DomainParticipantSetDefaultSubscriberQosWithProfile(m_cParticipant, library_name, profile_name, qos_name);
}

// Turns the named profile into a QoS value and then takes the same path as create_publisher. A
// profile that cannot be read gives null before any entity has been made.
Publisher* DomainParticipantCPlusPlusImpl::create_publisher_with_qos_profile(const char* library_name,
                                                                             const char* profile_name,
                                                                             const char* qos_name,
                                                                             PublisherListener* listener,
                                                                             DDS_StatusKindMask mask)
{
    // Starts from the default so that the structure is properly initialised when the factory fills
    // it from the profile.
    DDS_PublisherQos qos = DDS_PUBLISHER_QOS_DEFAULT;
    if (DomainParticipantFactoryGetPublisherQosFromProfile(m_factory, &qos, library_name, profile_name, qos_name) !=
        DDS_RETCODE_OK) {
        return nullptr;
    }
    return create_publisher(qos, listener, mask);
}
Subscriber* DomainParticipantCPlusPlusImpl::create_subscriber_with_qos_profile(const char* library_name,
                                                                               const char* profile_name,
                                                                               const char* qos_name,
                                                                               SubscriberListener* listener,
                                                                               DDS_StatusKindMask mask)
{
    DDS_SubscriberQos qos = DDS_SUBSCRIBER_QOS_DEFAULT;
    // Profiles are looked up at the factory, not at the participant, so this works on m_factory
    // while the creation below works on the core participant.
    if (DomainParticipantFactoryGetSubscriberQosFromProfile(m_factory, &qos, library_name, profile_name, qos_name) !=
        DDS_RETCODE_OK) {
        return nullptr;
    }
    return create_subscriber(qos, listener, mask);
}
// Only the QoS comes from the profile. The topic and type names go on to create_topic unchanged,
// and null comes back if either the profile lookup or the creation fails.
Topic* DomainParticipantCPlusPlusImpl::create_topic_with_qos_profile(const char* topic_name, const char* type_name,
                                                                     const char* library_name,
                                                                     const char* profile_name, const char* qos_name,
                                                                     TopicListener* listener, DDS_StatusKindMask mask)
{
    DDS_TopicQos qos = DDS_TOPIC_QOS_DEFAULT;
    if (DomainParticipantFactoryGetTopicQosFromProfile(m_factory, &qos, library_name, profile_name, qos_name) !=
        DDS_RETCODE_OK) {
        return nullptr;
    }
    return create_topic(topic_name, type_name, qos, listener, mask);
}

// The participant creates no writer itself: it borrows the automatically created publisher, whose
// wrapper is made on first use, and lets that resolve topic, type and profile. The writer thus
// belongs to that publisher.
DataWriter* DomainParticipantCPlusPlusImpl::create_datawriter_with_topic_and_qos_profile(
    const char* topic_name, TypeSupport* type_support, const char* library_name, const char* profile_name,
    const char* qos_name, DataWriterListener* listener, DDS_StatusKindMask mask)
{
    Publisher* pub = get_auto_created_publisher();
    if (pub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "get_auto_created_publisher failed.");
        return nullptr;
    }
    return pub->create_datawriter_with_topic_and_qos_profile(topic_name, type_support, library_name, profile_name,
                                                             qos_name, listener, mask);
}
// The reader counterpart, which goes through the automatically created subscriber. That subscriber
// remains even when the creation of the reader fails.
DataReader* DomainParticipantCPlusPlusImpl::create_datareader_with_topic_and_qos_profile(
    const char* topic_name, TypeSupport* type_support, const char* library_name, const char* profile_name,
    const char* qos_name, DataReaderListener* listener, DDS_StatusKindMask mask)
{
    Subscriber* sub = get_auto_created_subscriber();
    if (sub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "get_auto_created_subscriber failed.");
        return nullptr;
    }
    return sub->create_datareader_with_topic_and_qos_profile(topic_name, type_support, library_name, profile_name,
                                                             qos_name, listener, mask);
}

// The core's user object field doubles as the record of whether a wrapper exists, so no member is
// kept for it. The first call makes and binds the wrapper and later calls return the same one.
Publisher* DomainParticipantCPlusPlusImpl::get_auto_created_publisher()
{
    PublisherImpl* core = DomainParticipantGetAutoCreatedPublisher(m_cParticipant);
    if (core == nullptr) {
        return nullptr;
    }
    // Checked and bound under the lock (not held across the core call): two first callers get one wrapper.
    std::lock_guard<std::mutex> g(m_autoCreatedLock);
    if (core->entity.m_userObject == nullptr) {
        PublisherCPlusPlusImpl* w = new (std::nothrow) PublisherCPlusPlusImpl();
        if (w == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "new PublisherCPlusPlusImpl(builtinSub) failed.");
            // Nothing has been bound at this point, so a later call finds the field still null and
            // tries again.
            return nullptr;
        }
        // True asks for the clean-up hook, unlike the builtin wrappers: this wrapper goes when the
        // core publisher does, so the participant wrapper does not have to release it.
        w->bind(core, true);
    }
    // Read back from the core so that the new and the already existing wrapper take the same way
    // out.
    return static_cast<Publisher*>(core->entity.m_userObject);
}
// Works as get_auto_created_publisher does and shares its lock, so the two kinds of wrapper are
// never made at the same moment.
Subscriber* DomainParticipantCPlusPlusImpl::get_auto_created_subscriber()
{
    SubscriberImpl* core = DomainParticipantGetAutoCreatedSubscriber(m_cParticipant);
    if (core == nullptr) {
        return nullptr;
    }
    // Checked and bound under the lock (not held across the core call): two first callers get one wrapper.
    std::lock_guard<std::mutex> g(m_autoCreatedLock);
    if (core->m_base.m_userObject == nullptr) {
        SubscriberCPlusPlusImpl* w = new (std::nothrow) SubscriberCPlusPlusImpl();
        if (w == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "new SubscriberCPlusPlusImpl(builtinSub) failed.");
            return nullptr;
        }
        w->bind(core, true);
    }
    return static_cast<Subscriber*>(core->m_base.m_userObject);
}

// Creates nothing: it returns the wrapper that createBuiltinUserObject bound, or null when the
// core has no builtin subscriber or no wrapper is bound to it.
Subscriber* DomainParticipantCPlusPlusImpl::get_builtin_subscriber()
{
    SubscriberImpl* core = DomainParticipantGetBuiltinSubscriber(m_cParticipant);
    return core == nullptr ? nullptr : static_cast<Subscriber*>(core->m_base.m_userObject);
}
// The caller's sequence is passed by address and filled by the core directly, so no copy is made
// here. The other discovery queries hand over their output objects in the same way.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_discovered_participants(DDS_InstanceHandleSeq& participant_handles)
{
    return DomainParticipantGetDiscoveredParticipants(m_cParticipant, &participant_handles);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_discovered_participant_data(
    DDS_ParticipantBuiltinTopicData& participant_data, const DDS_InstanceHandle_t& participant_handle)
{
    return DomainParticipantGetDiscoveredParticipantData(m_cParticipant, &participant_data, &participant_handle);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::ignore_participant(const DDS_InstanceHandle_t& handle)
{
    return DomainParticipantIgnoreParticipant(m_cParticipant, &handle);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::ignore_topic(const DDS_InstanceHandle_t& handle)
{
    return DomainParticipantIgnoreTopic(m_cParticipant, &handle);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::ignore_publication(const DDS_InstanceHandle_t& handle)
{
    return DomainParticipantIgnorePublication(m_cParticipant, &handle);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::ignore_subscription(const DDS_InstanceHandle_t& handle)
{
    return DomainParticipantIgnoreSubscription(m_cParticipant, &handle);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_discovered_topics(DDS_InstanceHandleSeq& topic_handles)
{
    return DomainParticipantGetDiscoveredTopics(m_cParticipant, &topic_handles);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_discovered_topic_data(DDS_TopicBuiltinTopicData& topic_data,
                                                                           const DDS_InstanceHandle_t& topic_handle)
{
    return DomainParticipantGetDiscoveredTopicData(m_cParticipant, &topic_data, &topic_handle);
}

DomainId_t DomainParticipantCPlusPlusImpl::get_domain_id()
{
    return DomainParticipantGetDomainId(m_cParticipant);
}
// Returns the application's own listener, not the record that the core holds. It is null until
// set_listener has stored one.
DomainParticipantListener* DomainParticipantCPlusPlusImpl::get_listener()
{
    return static_cast<DomainParticipantListener*>(m_listener.m_topiclistener.m_base.m_userObject);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_qos(DDS_DomainParticipantQos& qos)
{
    return DomainParticipantGetQos(m_cParticipant, &qos);
}
// Replaces the listener in three ordered steps: store it, tell the core, wait on the gate. The
// result is the core's return code.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_listener(DomainParticipantListener* listener,
                                                              const DDS_StatusKindMask& mask)
{
    // Goes first so that a callback the core starts because of the next call already finds the new
    // listener. The store runs through the gate because callbacks on other threads read the same
    // slot.
    m_gate.store(&m_listener.m_topiclistener.m_base.m_userObject, listener);
    // The core receives the address of the member record, which must therefore live as long as the
    // core may call it. With a null listener it gets no record at all, so the mask has no adapters
    // to act on.
    DDS_ReturnCode_t rc =
        DomainParticipantSetListener(m_cParticipant, listener != nullptr ? &m_listener : nullptr, mask);
    // Has to come last: waiting before the core took the change would miss callbacks that begin in
    // between. The wait covers toParticipantListener, which passes through this same gate.
    m_gate.waitIdle();
    return rc;
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_qos(const DDS_DomainParticipantQos& qos)
{
    return DomainParticipantSetQos(m_cParticipant, &qos);
}

// The wrapper is made before the core publisher, since the listener record given to the core is a
// member of the wrapper. If the core creation fails the wrapper is deleted and null is returned.
Publisher* DomainParticipantCPlusPlusImpl::create_publisher(const DDS_PublisherQos& qos, PublisherListener* listener,
                                                            const DDS_StatusKindMask& mask)
{
    PublisherCPlusPlusImpl* w = new (std::nothrow) PublisherCPlusPlusImpl();
    if (w == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C++ Publisher object failed.");
        return nullptr;
    }
    // Filled in before the core exists, because the core may use the record from the moment it is
    // created.
    w->m_listener.m_datawriterlistener.m_base.m_userObject = listener;
    PublisherImpl* core =
        DomainParticipantCreatePublisher(m_cParticipant, &qos, listener != nullptr ? &w->m_listener : nullptr, mask);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C Publisher object failed.");
        delete w;
        return nullptr;
    }
    w->bind(core, true);
    return w;
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_publisher(Publisher* publisher)
{
    // The cast yields null both for a null argument and for a Publisher that is not of this class,
    // so one test rejects both.
    PublisherCPlusPlusImpl* w = dynamic_cast<PublisherCPlusPlusImpl*>(publisher);
    if (w == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = DomainParticipantDeletePublisher(m_cParticipant, w->m_impl);
    // The wrapper may go only when the core publisher has gone. If the core refuses, the caller's
    // pointer stays valid and the delete can be tried again later.
    if (rc == DDS_RETCODE_OK) {
        delete w;
    }
    return rc;
}
// Follows create_publisher: wrapper, listener, core, bind. The order matters for the same reason,
// as the core is given the address of a record inside the wrapper.
Subscriber* DomainParticipantCPlusPlusImpl::create_subscriber(const DDS_SubscriberQos& qos,
                                                              SubscriberListener* listener,
                                                              const DDS_StatusKindMask& mask)
{
    SubscriberCPlusPlusImpl* w = new (std::nothrow) SubscriberCPlusPlusImpl();
    if (w == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C++ Subscriber object failed.");
        return nullptr;
    }
    w->m_listener.m_datareaderlistener.m_base.m_userObject = listener;
    SubscriberImpl* core = DomainParticipantCreateSubscriber(m_cParticipant, &qos,
                                                             listener != nullptr ? &w->m_listener : nullptr, mask);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C Subscriber object failed.");
        delete w;
        return nullptr;
    }
    w->bind(core, true);
    return w;
}
// Null or a subscriber of another class is a bad parameter. The wrapper outlives a refused
// deletion, so the subscriber remains usable.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_subscriber(Subscriber* subscriber)
{
    SubscriberCPlusPlusImpl* w = dynamic_cast<SubscriberCPlusPlusImpl*>(subscriber);
    if (w == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = DomainParticipantDeleteSubscriber(m_cParticipant, w->m_cSubscriber);
    if (rc == DDS_RETCODE_OK) {
        delete w;
    }
    return rc;
}

namespace {

// Copies the wrappers (user objects) of a core entity list into the
// application's sequence; a loaned sequence that is too short is left as it was.
template <class LocalSeq, class Seq, class Core, class Wrapper>
DDS_ReturnCode_t copyWrappers(LocalSeq& local, Seq& seq, const char* seqName, void* (*userObjectOf)(Core*),
                              DDS_ULong (*localLength)(const LocalSeq*), Core** (*localAt)(const LocalSeq*, DDS_ULong),
                              DDS_Boolean (*localFinalize)(LocalSeq*))
{
    // The sequence functions come in as pointers because each core list type has its own set of C
    // functions. This function takes over the local list and finalizes it on every return path, so
    // callers must not do so again.
    DDS_ULong n = localLength(&local);
    // Storage is touched only if it is too short. With three entities, a sequence with room for
    // five is used as it is, an owned one with room for two is enlarged to three, and a loaned one
    // with room for two ends in an error.
    if (seq.maximum() < n) {
        if (!seq.has_ownership()) {
            QNDDS_LOG(QNLOG_ERROR, "user space is not enough.");
            localFinalize(&local);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (!seq.maximum(n)) {
            QNDDS_LOG(QNLOG_ERROR, "maximum for %s failed(%d).", seqName, (int)n);
            localFinalize(&local);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    // Set before the loop so that the elements exist when they are assigned. With no entities the
    // length becomes 0 and old entries are no longer visible.
    seq.length(n);
    // Element access, since set_at refuses a lent sequence.
    for (DDS_ULong i = 0; i < n; ++i) {
        // localAt gives the address of a list element, hence the extra dereference to reach the
        // core entity. An entity without a wrapper yields a null entry, so the length still equals
        // the number of core entities.
        seq[i] = static_cast<Wrapper*>(userObjectOf(*localAt(&local, i)));
    }
    localFinalize(&local);
    return DDS_RETCODE_OK;
}

// Publisher and subscriber records name their entity part differently, entity here and m_base
// below. These two small functions hide that difference from copyWrappers.
void* publisherUserObject(PublisherImpl* p)
{
    return p->entity.m_userObject;
}
void* subscriberUserObject(SubscriberImpl* s)
{
    return s->m_base.m_userObject;
}

}  // namespace

// Collects the core publishers in a local list and then translates them to wrappers. The
// application's sequence is not touched when the core call fails.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_publishers(PublisherSeq& publishers)
{
    PublisherImplSeq local;
    PublisherImplSeq_initialize(&local);
    DDS_ReturnCode_t rc = DomainParticipantGetPublishers(m_cParticipant, &local);
    if (rc != DDS_RETCODE_OK) {
        // Only this path finalizes the list here; after a success copyWrappers does it.
        PublisherImplSeq_finalize(&local);
        return rc;
    }
    // The template arguments are spelled out because Wrapper appears in no parameter and cannot be
    // deduced. It must be the class whose pointer was stored as the user object.
    return copyWrappers<PublisherImplSeq, PublisherSeq, PublisherImpl, Publisher>(
        local, publishers, "PublisherSeq", publisherUserObject, PublisherImplSeq_get_length,
        PublisherImplSeq_get_reference, PublisherImplSeq_finalize);
}
// The same two stages as get_publishers, with the accessor that fits the subscriber record.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_subscribers(SubscriberSeq& subscribers)
{
    SubscriberImplSeq local;
    SubscriberImplSeq_initialize(&local);
    DDS_ReturnCode_t rc = DomainParticipantGetSubscribers(m_cParticipant, &local);
    if (rc != DDS_RETCODE_OK) {
        SubscriberImplSeq_finalize(&local);
        return rc;
    }
    return copyWrappers<SubscriberImplSeq, SubscriberSeq, SubscriberImpl, Subscriber>(
        local, subscribers, "SubscriberSeq", subscriberUserObject, SubscriberImplSeq_get_length,
        SubscriberImplSeq_get_reference, SubscriberImplSeq_finalize);
}

// Follows the pattern of create_publisher: the wrapper exists first and holds the listener record,
// the core topic is created with it, and the two are bound last.
Topic* DomainParticipantCPlusPlusImpl::create_topic(const char* topic_name, const char* type_name,
                                                    const DDS_TopicQos& qos, TopicListener* listener,
                                                    const DDS_StatusKindMask& mask)
{
    TopicCPlusPlusImpl* w = new (std::nothrow) TopicCPlusPlusImpl();
    if (w == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C/C++ Topic object failed(%08x).", 0u);
        return nullptr;
    }
    w->m_cListener.m_base.m_userObject = listener;
    TopicImpl* core = DomainParticipantImplCreateTopic(m_cParticipant, topic_name, type_name, &qos,
                                                       listener != nullptr ? &w->m_cListener : nullptr, mask);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create C TopicImpl object failed(%08x).", 0u);
        delete w;
        return nullptr;
    }
    w->bind(core);
    // Placed after bind so that the core topic already has its wrapper when TopicImplInfoUser
    // runs. Called earlier, it would work on a topic whose user object is not yet set.
    if (core->m_needInfoUser) {
        TopicImplInfoUser(core);
    }
    return w;
}
// Spares the application the separate registration step: the type is registered with this
// participant and the topic is then created under the type support's own name. Null for either
// pointer is rejected before anything is registered.
Topic* DomainParticipantCPlusPlusImpl::create_topic_w_type_support(const char* topic_name, TypeSupport* type_support,
                                                                   const DDS_TopicQos& qos, TopicListener* listener,
                                                                   const DDS_StatusKindMask& mask)
{
    if (topic_name == nullptr || type_support == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "bad parameter  topic_name(%p) type_support(%p).", (const void*)topic_name,
                  (void*)type_support);
        return nullptr;
    }
    // No name is given, so the registration has to end up under the name that get_type_name
    // returns below; the topic is created with that name.
    DDS_ReturnCode_t rc = type_support->register_type(this, nullptr);
    if (rc != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_ERROR, "auto register type failed(%d).", (int)rc);
        return nullptr;
    }
    return create_topic(topic_name, type_support->get_type_name(), qos, listener, mask);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_topic(Topic* topic)
{
    TopicCPlusPlusImpl* w = dynamic_cast<TopicCPlusPlusImpl*>(topic);
    // A wrapper without a core topic is refused as well, since the reference count below is read
    // from the core topic.
    if (w == nullptr || w->m_cTopic == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // find_topic adds references that share this wrapper; only the last one frees it.
    QN_UINT32 refs = TopicImplGetRef(w->m_cTopic);
    DDS_ReturnCode_t rc = DomainParticipantDeleteTopic(m_cParticipant, w->m_cTopic);
    if (rc == DDS_RETCODE_OK && refs == 1) {
        delete w;
    }
    return rc;
}
// Returns the wrapper already bound to the topic and makes no new one, so the creator and the
// finder hold the same pointer. Null means that the core found no topic or that the topic has no
// wrapper.
Topic* DomainParticipantCPlusPlusImpl::find_topic(const char* topic_name, const DDS_Duration_t& timeout)
{
    TopicImpl* t = DomainParticipantFindTopic(m_cParticipant, topic_name, &timeout);
    return t == nullptr ? nullptr : static_cast<Topic*>(t->m_base.m_userObject);
}
TopicDescription* DomainParticipantCPlusPlusImpl::lookup_topicdescription(const char* name)
{
    TopicDescriptionImpl* d = DomainParticipantLookupTopicDescription(m_cParticipant, name);
    // Uses the description's user object and not the entity's, because the name may belong to
    // something other than a plain topic. The stored pointer is therefore read as the common base
    // TopicDescription.
    return d == nullptr ? nullptr : static_cast<TopicDescription*>(d->m_userObject);
}
// Frees no wrapper itself. Wrappers bound with a clean-up hook are released by the core as it
// deletes their entities, so the application's pointers to them are void after a success.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_contained_entities()
{
    return DomainParticipantDeleteContainedEntities(m_cParticipant);
}
bool DomainParticipantCPlusPlusImpl::contains_entity(const DDS_InstanceHandle_t& handle)
{
    // The core answers with its own integer boolean; the comparison turns any value other than
    // zero into true.
    return DomainParticipantContainsEntity(m_cParticipant, &handle) != 0;
}
// The wrapper keeps no copy of the default QoS values. Setters and getters alike go to the core,
// so both always speak of the same state.
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_subscriber_qos(const DDS_SubscriberQos& qos)
{
    return DomainParticipantSetDefaultSubscriberQos(m_cParticipant, &qos);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_publisher_qos(const DDS_PublisherQos& qos)
{
    return DomainParticipantSetDefaultPublisherQos(m_cParticipant, &qos);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::set_default_topic_qos(const DDS_TopicQos& qos)
{
    return DomainParticipantSetDefaultTopicQos(m_cParticipant, &qos);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_default_subscriber_qos(DDS_SubscriberQos& qos)
{
    return DomainParticipantGetDefaultSubscriberQos(m_cParticipant, &qos);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_default_publisher_qos(DDS_PublisherQos& qos)
{
    return DomainParticipantGetDefaultPublisherQos(m_cParticipant, &qos);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_default_topic_qos(DDS_TopicQos& qos)
{
    return DomainParticipantGetDefaultTopicQos(m_cParticipant, &qos);
}

// Needs a related topic that is one of this layer's wrappers, because the core wants the core
// topic inside it. Null or a foreign topic gives null.
ContentFilteredTopic* DomainParticipantCPlusPlusImpl::create_contentfilteredtopic(const char* name,
                                                                                  const Topic* related_topic,
                                                                                  const char* filter_expression,
                                                                                  const DDS_StringSeq& parameters)
{
    const TopicCPlusPlusImpl* related = dynamic_cast<const TopicCPlusPlusImpl*>(related_topic);
    if (related == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "topic parameter invalid.");
        return nullptr;
    }
    ContentFilteredTopicImpl* core = DomainParticipantCreateContentFilteredTopic(m_cParticipant, name, related->m_cTopic,
                                                                                 filter_expression, &parameters);
    // Made whether or not the core call succeeded, so that one test below can decide on both. No
    // listener is involved, so the wrapper need not come first as it does in create_publisher.
    ContentFilteredTopicCPlusPlusImpl* w = new (std::nothrow) ContentFilteredTopicCPlusPlusImpl();
    if (core != nullptr && w != nullptr) {
        w->bind(core);
        return w;
    }
    QNDDS_LOG(QNLOG_ERROR, "create C/C++ ContentFilteredTopic object failed(%p %p).", (void*)core, (void*)w);
    // Undoes whichever half exists. With a core but no wrapper the delete does nothing and the
    // core object is removed; in the opposite case only the wrapper is freed.
    delete w;
    if (core != nullptr) {
        DomainParticipantDeleteContentFilterTopic(m_cParticipant, core);
    }
    return nullptr;
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_contentfilteredtopic(ContentFilteredTopic* topic)
{
    ContentFilteredTopicCPlusPlusImpl* w = dynamic_cast<ContentFilteredTopicCPlusPlusImpl*>(topic);
    if (w == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = DomainParticipantDeleteContentFilterTopic(m_cParticipant, w->m_cContentFilterTopic);
    // As with the other entities, the wrapper is kept when the core refuses, so that the caller's
    // pointer remains good.
    if (rc == DDS_RETCODE_OK) {
        delete w;
    }
    return rc;
}
// Multi-topics are not supported: the arguments are ignored, and null is returned in every case.
MultiTopic* DomainParticipantCPlusPlusImpl::create_multitopic(const char*, const char*, const char*, const char**)
{
    return nullptr;
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::delete_multitopic(MultiTopic*)
{
    // create_multitopic hands none out, so there is nothing valid to delete and the answer is a
    // fixed error.
    return DDS_RETCODE_ERROR;
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::get_current_time(DDS_Time_t& current_time)
{
    return DomainParticipantGetCurrentTime(m_cParticipant, &current_time);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::assert_liveliness()
{
    return DomainParticipantAssertLiveliness(m_cParticipant);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::register_type(const char* type_name, QNDDSTypePlugin* plugin)
{
    return DomainParticipantRegisterType(m_cParticipant, type_name, plugin);
}
DDS_ReturnCode_t DomainParticipantCPlusPlusImpl::unregister_type(const char* type_name)
{
    return DomainParticipantUnRegisterType(m_cParticipant, type_name);
}

namespace {

// Calls f(listener) through the gate of the participant wrapper of dp.
template <class F>
void toParticipantListener(DomainParticipantImpl* dp, const char* name, F f)
{
    // Works back from the core participant to its wrapper. A null participant, one with no wrapper
    // bound, or a user object of another class gives null, and the callback is dropped silently.
    DomainParticipantCPlusPlusImpl* owner =
        dp == nullptr ? nullptr
                      : dynamic_cast<DomainParticipantCPlusPlusImpl*>(
                            static_cast<DomainParticipant*>(dp->m_base.m_userObject));
    if (owner == nullptr) {
        return;
    }
    // The pass is a local object and lasts until the function returns, so the listener call below
    // happens while it is held. Narrowing its scope would let set_listener finish waiting while
    // the old listener is still running.
    CppGatePass pass(owner->m_gate, &owner->m_listener.m_topiclistener.m_base.m_userObject);
    // Taken from the pass and not straight from the slot, as set_listener may be changing the slot
    // on another thread. Null means that no listener is to be called.
    DomainParticipantListener* l = static_cast<DomainParticipantListener*>(pass.listener());
    if (l != nullptr) {
        CppCallListener(name, [&] { f(l); });
    }
}

DomainParticipantImpl* ownerOf(DataWriterImpl* w)
{
    // Climbs from writer to publisher to participant. A null at any stage ends in null, which
    // toParticipantListener ignores.
    PublisherImpl* pub = w == nullptr ? nullptr : DataWriterGetPublisher(w);
    return pub == nullptr ? nullptr : PublisherGetParticipant(pub);
}
DomainParticipantImpl* ownerOf(DataReaderImpl* r)
{
    // The reader's chain is read directly from the fields, parent subscriber and then its owner,
    // with both the reader and its parent checked.
    return r == nullptr || r->m_parent == nullptr ? nullptr : r->m_parent->m_owner;
}

// A writer or reader without wrapper (the core's own discovery endpoints) is
// none of the application's: its statuses are not handed on as a null entity.
template <class F>
void writerToParticipant(DataWriterImpl* w, const char* name, F f)
{
    // Read as DataWriter, the base class of what is stored there, since the writer's typed class
    // is unknown at this level.
    DataWriter* held = w == nullptr ? nullptr : static_cast<DataWriter*>(w->entity.m_userObject);
    if (held != nullptr) {
        // Adapts the two-argument callback to the one-argument form by adding the writer. The
        // captures are references, so the listener call must be over before this function returns.
        toParticipantListener(ownerOf(w), name, [&](DomainParticipantListener* l) { f(l, held); });
    }
}
template <class F>
void readerToParticipant(DataReaderImpl* r, const char* name, F f)
{
    // The same filter for readers; here the user object is the reader handed to the application.
    DataReader* held = r == nullptr ? nullptr : static_cast<DataReader*>(r->m_base.m_userObject);
    if (held != nullptr) {
        toParticipantListener(ownerOf(r), name, [&](DomainParticipantListener* l) { f(l, held); });
    }
}

}  // namespace

// Needs no entity lookup, because the core passes the participant itself.
void DomainParticipantOnDomainReceivedCallbackImpl(DomainParticipantImpl* participant, QN_UINT32 domainId)
{
    toParticipantListener(participant, "on_domain_received",
                          [&](DomainParticipantListener* l) { l->on_domain_received(domainId); });
}
void DomainParticipantInconsistentTopicCallback(TopicImpl* topic, DDS_InconsistentTopicStatus* status)
{
    // Checked here since the topic is dereferenced straight away, for its wrapper and for its
    // owner.
    if (topic == nullptr) {
        return;
    }
    Topic* t = static_cast<Topic*>(topic->m_base.m_userObject);
    // A topic's participant is recorded in its description part, not in the entity part that holds
    // the wrapper.
    toParticipantListener(topic->m_description.m_owner, "on_inconsistent_topic",
                          [&](DomainParticipantListener* l) { l->on_inconsistent_topic(t, *status); });
}
// The status pointer is dereferenced only inside the lambda, thus only when both a wrapper and a
// listener were found. The other writer and reader adapters that carry a status work the same way.
void DomainParticipantOfferedDeadlineMissedCallback(DataWriterImpl* writer, DDS_OfferedDeadlineMissedStatus* status)
{
    writerToParticipant(writer, "on_offered_deadline_missed", [&](DomainParticipantListener* l, DataWriter* w) {
        l->on_offered_deadline_missed(w, *status);
    });
}
void DomainParticipantLivelinessLostCallback(DataWriterImpl* writer, DDS_LivelinessLostStatus* status)
{
    writerToParticipant(writer, "on_liveliness_lost",
                        [&](DomainParticipantListener* l, DataWriter* w) { l->on_liveliness_lost(w, *status); });
}
void DomainParticipantOfferedIncompatibleQosCallback(DataWriterImpl* writer, DDS_OfferedIncompatibleQosStatus* status)
{
    writerToParticipant(writer, "on_offered_incompatible_qos", [&](DomainParticipantListener* l, DataWriter* w) {
        l->on_offered_incompatible_qos(w, *status);
    });
}
void DomainParticipantPublicationMatchedCallback(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status)
{
    writerToParticipant(writer, "on_publication_matched",
                        [&](DomainParticipantListener* l, DataWriter* w) { l->on_publication_matched(w, *status); });
}
// The signature has to match the slot in the reader part of the record that the constructor fills.
// The name string goes along to CppCallListener and should stay equal to the listener method
// called.
void DomainParticipantRequestedDeadlineMissedCallback(DataReaderImpl* reader,
                                                      DDS_RequestedDeadlineMissedStatus* status)
{
    readerToParticipant(reader, "on_requested_deadline_missed", [&](DomainParticipantListener* l, DataReader* r) {
        l->on_requested_deadline_missed(r, *status);
    });
}
void DomainParticipantLivelinessChangedCallback(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status)
{
    readerToParticipant(reader, "on_liveliness_changed",
                        [&](DomainParticipantListener* l, DataReader* r) { l->on_liveliness_changed(r, *status); });
}
void DomainParticipantRequestedIncompatibleQosCallback(DataReaderImpl* reader,
                                                       DDS_RequestedIncompatibleQosStatus* status)
{
    readerToParticipant(reader, "on_requested_incompatible_qos", [&](DomainParticipantListener* l, DataReader* r) {
        l->on_requested_incompatible_qos(r, *status);
    });
}
void DomainParticipantSampleRejectedCallback(DataReaderImpl* reader, DDS_SampleRejectedStatus* status)
{
    readerToParticipant(reader, "on_sample_rejected",
                        [&](DomainParticipantListener* l, DataReader* r) { l->on_sample_rejected(r, *status); });
}
void DomainParticipantSubscriptionMatchedCallback(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status)
{
    readerToParticipant(reader, "on_subscription_matched",
                        [&](DomainParticipantListener* l, DataReader* r) { l->on_subscription_matched(r, *status); });
}
void DomainParticipantSampleLostCallback(DataReaderImpl* reader, DDS_SampleLostStatus* status)
{
    readerToParticipant(reader, "on_sample_lost",
                        [&](DomainParticipantListener* l, DataReader* r) { l->on_sample_lost(r, *status); });
}
// Carries no status: the listener is told only which reader has data and fetches the samples
// itself.
void DomainParticipantDataAvailableCallback(DataReaderImpl* reader)
{
    readerToParticipant(reader, "on_data_available",
                        [&](DomainParticipantListener* l, DataReader* r) { l->on_data_available(r); });
}
void DomainParticipantDataOnReadersCallback(SubscriberImpl* subscriber)
{
    if (subscriber == nullptr) {
        return;
    }
    Subscriber* s = static_cast<Subscriber*>(subscriber->m_base.m_userObject);
    // The subscriber knows its participant directly, so the climb through a reader's parent is not
    // needed here.
    toParticipantListener(subscriber->m_owner, "on_data_on_readers",
                          [&](DomainParticipantListener* l) { l->on_data_on_readers(s); });
}

}  // namespace DDS
