// The subscriber class: forwarding to the core subscriber, the reader pairs'
// creation and deletion, and the subscriber-level listener adapters.
#include "SubscriberCPlusPlusImpl.h"

#include <new>

#include "Condition.h"
#include "ContentFilteredTopicImpl.h"
#include "DataReaderCPlusPlusImpl.h"
#include "DataReaderImpl.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "QNDDSTypePlugin.h"
#include "SubscriberImpl.h"
#include "TopicCPlusPlusImpl.h"
#include "TopicImpl.h"

namespace DDS {

// Presents a core subscriber as a C++ Subscriber and keeps the two sides paired. Calls go down
// through m_cSubscriber, which is null until bind runs; events come up through the core objects'
// m_userObject pointers, which lead back to the C++ objects. A reader consists of a core reader, a
// C++ implementation and a typed object made by the topic's type plugin, and creation and deletion
// handle the three in a set order. Subscriber events pass through m_gate, which set_listener uses
// as well, before they reach the user's listener.
SubscriberCPlusPlusImpl::SubscriberCPlusPlusImpl() : m_cSubscriber(nullptr), m_listener()
{
    // The callback table is filled once and does not change with the listener; set_listener only
    // swaps the user object stored in it. The core is given the table's address, so the table has
    // to live as long as this wrapper is attached.
    DataReaderListenerImpl& l = m_listener.m_datareaderlistener;
    // With no user object the adapters find a null listener and drop the event.
    l.m_base.m_userObject = nullptr;
    l.on_requested_deadline_missed = SubscriberListenerRequestedDeadlineMissedCallback;
    l.on_requested_incompatible_qos = SubscriberListenerRequestedIncompatibleQosCallback;
    l.on_sample_rejected = SubscriberListenerSampleRejectedCallback;
    l.on_sample_lost = SubscriberListenerSampleLostCallback;
    l.on_liveliness_changed = SubscriberListenerLivelinessChangedCallback;
    l.on_data_available = SubscriberListenerDataAvailableCallback;
    l.on_subscription_matched = SubscriberListenerSubscriptionMatchedCallback;
    l.on_data_arrived = nullptr;  // data-arrived never reaches a subscriber listener
    m_listener.m_on_data_on_readers = SubscriberListenerDataOnReadersCallbackImpl;
}

// Ties the wrapper to its core in both directions. Until this has run, m_cSubscriber is null and
// the core has no way back to this object.
void SubscriberCPlusPlusImpl::bind(SubscriberImpl* core, bool withCleanUp)
{
    m_cSubscriber = core;
    // With the clean-up function set, the core can have this wrapper deleted through
    // CppSubscriberCleanUpFunc. Without it, the wrapper's lifetime is left to whoever created it.
    if (withCleanUp) {
        core->m_base.m_cleanUpFunc = CppSubscriberCleanUpFunc;
    }
    // Stored as a Subscriber pointer because every reader of this field casts it back to exactly
    // that type. Storing plain this could give a different address once it has passed through
    // void*.
    core->m_base.m_userObject = static_cast<Subscriber*>(this);
    // The Entity constructor allocates the condition without throwing, so it may be null; the
    // wrapper then works without a status condition.
    if (m_statusCondition != nullptr) {
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&core->m_base.m_statusCondition);
    }
}

// Deletes the wrapper behind userObject and returns 0, or returns -1 and deletes nothing when the
// pointer is null or belongs to another Subscriber class.
QN_INT32 SubscriberCPlusPlusImpl::CppSubscriberCleanUpFunc(void* userObject)
{
    // The first cast undoes the one made in bind; only from a Subscriber pointer can dynamic_cast
    // then check the real class.
    SubscriberCPlusPlusImpl* impl = dynamic_cast<SubscriberCPlusPlusImpl*>(static_cast<Subscriber*>(userObject));
    if (impl == nullptr) {
        return -1;
    }
    delete impl;
    return 0;
}

StatusCondition* SubscriberCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask SubscriberCPlusPlusImpl::get_status_changes()
{
    return m_cSubscriber == nullptr ? 0 : SubscriberGetStatusChanges(m_cSubscriber);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::enable()
{
    return SubscriberEnable(m_cSubscriber);
}
DDS_InstanceHandle_t SubscriberCPlusPlusImpl::get_instance_handle()
{
    // Takes the address of a member of the core, so the null case is handled here and gives the
    // nil handle.
    return m_cSubscriber == nullptr ? DDS::HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_cSubscriber->m_base);
}

DDS_ReturnCode_t SubscriberCPlusPlusImpl::set_default_datareader_qos_with_profile(const char* library_name,
                                                                                  const char* profile_name,
                                                                                  const char* qos_name)
{
    return SubscriberSetDefaultDataReaderQosWithProfile(m_cSubscriber, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                               const char* qos_name)
{
    return SubscriberSetQosWithProfile(m_cSubscriber, library_name, profile_name, qos_name);
}

// Starts from the default reader QoS and lets the named profile fill it in, then continues as
// create_datareader. The profiles come from the factory that owns the participant, so an unbound
// subscriber or a failed profile lookup gives null.
DataReader* SubscriberCPlusPlusImpl::create_datareader_with_qos_profile(TopicDescription* topic,
                                                                        const char* library_name,
                                                                        const char* profile_name,
                                                                        const char* qos_name,
                                                                        DataReaderListener* listener,
                                                                        DDS_StatusKindMask mask)
{
    DomainParticipantImpl* dp = m_cSubscriber == nullptr ? nullptr : m_cSubscriber->m_owner;
    DDS_DataReaderQos qos = DDS_DATAREADER_QOS_DEFAULT;
    if (dp == nullptr || DomainParticipantFactoryGetDataReaderQosFromProfile(dp->m_factory, &qos, library_name,
                                                                              profile_name, qos_name) != 0) {
        return nullptr;
    }
    return create_datareader(topic, qos, listener, mask);
}

// Reuses the topic description if the participant already knows the name, and creates a topic
// otherwise. The type_support argument counts only in the second case; for a known name the type
// is the one the topic already has.
DataReader* SubscriberCPlusPlusImpl::create_datareader_with_topic_and_qos_profile(
    const char* topic_name, TypeSupport* type_support, const char* library_name, const char* profile_name,
    const char* qos_name, DataReaderListener* listener, DDS_StatusKindMask mask)
{
    DomainParticipant* dp = get_participant();
    if (dp == nullptr) {
        return nullptr;
    }
    // May also yield a content-filtered topic, which create_datareader accepts alongside a plain
    // one.
    TopicDescription* desc = dp->lookup_topicdescription(topic_name);
    if (desc == nullptr) {
        // The new topic has default QoS and no listener; the profile arguments apply only to the
        // reader. It is not removed again if creating the reader fails afterwards.
        Topic* topic = dp->create_topic_w_type_support(topic_name, type_support, DDS::TOPIC_QOS_DEFAULT, nullptr,
                                                       DDS::STATUS_MASK_NONE);
        if (topic == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "create_topic_w_type_support failed.");
            return nullptr;
        }
        desc = topic;
    }
    return create_datareader_with_qos_profile(desc, library_name, profile_name, qos_name, listener, mask);
}

// Builds the reader in steps: C++ implementation, core reader not yet enabled, typed object,
// linking, and enabling last. Each failure undoes what exists so far and returns null. The pointer
// handed out is the typed object, not the implementation, and it is the one to give to
// delete_datareader.
DataReader* SubscriberCPlusPlusImpl::create_datareader(TopicDescription* topic, const DDS_DataReaderQos& qos,
                                                       DataReaderListener* listener, const DDS_StatusKindMask& mask)
{
    // Two core objects are needed: desc is what the reader subscribes to, related is the real
    // topic that carries the type. For a plain topic both come from the same object; for a
    // content-filtered one desc is the filter and related the topic beneath it.
    TopicDescriptionImpl* desc = nullptr;
    TopicImpl* related = nullptr;
    if (TopicCPlusPlusImpl* t = dynamic_cast<TopicCPlusPlusImpl*>(topic)) {
        related = t->m_cTopic;
        desc = related == nullptr ? nullptr : &related->m_description;
    } else if (ContentFilteredTopicCPlusPlusImpl* cf = dynamic_cast<ContentFilteredTopicCPlusPlusImpl*>(topic)) {
        if (cf->m_cContentFilterTopic != nullptr) {
            desc = &cf->m_cContentFilterTopic->m_base;
            related = cf->m_cContentFilterTopic->m_topic;
        }
    }
    // Also catches a null topic and a topic of a foreign class, since both dynamic casts then give
    // null and desc stays null.
    if (desc == nullptr || related == nullptr || m_cSubscriber == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "topic parameter is not valid.");
        return nullptr;
    }
    DataReaderCPlusPlusImpl* impl = new (std::nothrow) DataReaderCPlusPlusImpl();
    if (impl == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create cpp DataReaderCPlusPlusImpl failed.");
        return nullptr;
    }
    // Set before the core reader is created, because the core is given this listener table and
    // might use it from then on.
    impl->m_listener.m_base.m_userObject = listener;
    // Created without being enabled, so the typed object can be made and linked before the reader
    // starts work. Without a listener the core gets a null table rather than one with an empty
    // user object.
    DataReaderImpl* core = SubscriberImplCreateDataReaderNotEnabled(
        m_cSubscriber, desc, &qos, listener != nullptr ? &impl->m_listener : nullptr, mask);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create c DataReaderImpl failed.");
        delete impl;
        return nullptr;
    }
    QNDDSTypePlugin* plugin = related->m_typeInfo;
    DataReader* held = nullptr;
    // The plugin wraps the implementation in an object of the topic's data type. Without a plugin
    // or a factory function held stays null and the creation is undone below.
    if (plugin != nullptr && plugin->m_createDataReaderFunc != nullptr) {
        held = static_cast<DataReader*>(
            plugin->m_createDataReaderFunc(static_cast<DataReader*>(impl), plugin->m_typeSupport));
    }
    if (held == nullptr) {
        // No typed object to hand out (a C-registered type has no factory): take the core reader back.
        QNDDS_LOG(QNLOG_ERROR, "create typed DataReader failed.");
        // The implementation is deleted only once the core reader is gone. If the core refuses, it
        // may still point at impl->m_listener, so impl has to stay alive.
        if (SubscriberDeleteDataReader(m_cSubscriber, core) == DDS_RETCODE_OK) {
            delete impl;
        }
        return nullptr;
    }
    // Links implementation, core and typed object. It has to precede enabling, since event
    // handling finds the typed object through the core reader.
    impl->init(core, held);
    if (SubscriberImplAutoEnable(m_cSubscriber, core) != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_ERROR, "auto enable c DataReaderImpl failed.");
        // From here on all three parts exist and are linked, so the normal deletion path can take
        // them down together.
        delete_datareader(held);
        return nullptr;
    }
    return held;
}

// Accepts the typed object and finds the implementation through get_impl. If the core refuses the
// deletion, its code is returned and all three parts remain, so the caller may try again; after OK
// the pointer is dead.
DDS_ReturnCode_t SubscriberCPlusPlusImpl::delete_datareader(DataReader* reader)
{
    if (reader == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DataReaderCPlusPlusImpl* impl = dynamic_cast<DataReaderCPlusPlusImpl*>(reader->get_impl());
    if (impl == nullptr || impl->m_impl == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Topic and plugin are read before the core reader is deleted, since m_relatedTopic lies in
    // memory that goes with it. The plugin stored in the implementation serves when there is no
    // related topic.
    TopicImpl* related = impl->m_impl->m_relatedTopic;
    QNDDSTypePlugin* plugin = related == nullptr ? impl->m_typePlugin : related->m_typeInfo;
    DDS_ReturnCode_t rc = SubscriberDeleteDataReader(m_cSubscriber, impl->m_impl);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // Cleared so that nothing run during the destruction below can reach the deleted core reader
    // through the implementation.
    impl->m_impl = nullptr;
    // The typed object was built around impl, so it is destroyed first and impl after it.
    if (plugin != nullptr && plugin->m_destroyDataReaderFunc != nullptr) {
        (void)plugin->m_destroyDataReaderFunc(reader, plugin->m_typeSupport);
    }
    delete impl;
    return DDS_RETCODE_OK;
}

DataReader* SubscriberCPlusPlusImpl::lookup_datareader(const char* topic_name)
{
    DataReaderImpl* r = SubscriberLookupDataReader(m_cSubscriber, topic_name);
    // The core reader's user object is the DataReader that create_datareader handed out, so the
    // caller gets back the same pointer.
    return r == nullptr ? nullptr : static_cast<DataReader*>(r->m_base.m_userObject);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::begin_access()
{
    return SubscriberBeginAccess(m_cSubscriber);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::end_access()
{
    return SubscriberEndAccess(m_cSubscriber);
}

// Collects the matching core readers in a local sequence and then translates each into its C++
// object. The local sequence is finalized on every way out. On an error readers may be left as it
// was, so its contents count only after OK.
DDS_ReturnCode_t SubscriberCPlusPlusImpl::get_datareaders(DataReaderSeq& readers,
                                                          const DDS_SampleStateMask& sample_states,
                                                          const DDS_ViewStateMask& view_states,
                                                          const DDS_InstanceStateMask& instance_states)
{
    DataReaderImplSeq local;
    DataReaderImplSeq_initialize(&local);
    DDS_ReturnCode_t rc =
        SubscriberGetDataReaders(m_cSubscriber, &local, sample_states, view_states, instance_states);
    if (rc != DDS_RETCODE_OK) {
        DataReaderImplSeq_finalize(&local);
        return rc;
    }
    DDS_ULong n = DataReaderImplSeq_get_length(&local);
    // A sequence that owns its memory is grown to fit, while a lent one cannot be. With three
    // matching readers and a maximum of 2, an owned sequence grows to 3 and a lent one gives
    // OUT_OF_RESOURCES.
    if (DDS::DataReaderSeq_get_maximum(&readers) < n) {
        if (!DDS::DataReaderSeq_has_ownership(&readers)) {
            QNDDS_LOG(QNLOG_ERROR, "user space is not enough.");
            DataReaderImplSeq_finalize(&local);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (!DDS::DataReaderSeq_set_maximum(&readers, n)) {
            QNDDS_LOG(QNLOG_ERROR, "maximum for DataReaderSeq failed(%d).", (int)n);
            DataReaderImplSeq_finalize(&local);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    // The length must be set before the loop, so that the elements written by index lie inside the
    // sequence. With no matching reader it becomes 0.
    DDS::DataReaderSeq_set_length(&readers, n);
    // Element access, since set refuses a lent sequence.
    for (DDS_ULong i = 0; i < n; ++i) {
        DataReaderImpl* r = *DataReaderImplSeq_get_reference(&local, i);
        readers[i] = static_cast<DataReader*>(r->m_base.m_userObject);
    }
    DataReaderImplSeq_finalize(&local);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t SubscriberCPlusPlusImpl::notify_datareaders()
{
    return SubscriberNotifyDataReaders(m_cSubscriber);
}
// Goes up through the core's owner and back to the C++ side by its user object. Null means that
// the subscriber is unbound or has no owner.
DomainParticipant* SubscriberCPlusPlusImpl::get_participant()
{
    DomainParticipantImpl* dp = m_cSubscriber == nullptr ? nullptr : m_cSubscriber->m_owner;
    return dp == nullptr ? nullptr : static_cast<DomainParticipant*>(dp->m_base.m_userObject);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::delete_contained_entities()
{
    return SubscriberDeleteContainedEntities(m_cSubscriber);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::set_default_datareader_qos(const DDS_DataReaderQos& qos)
{
    return SubscriberSetDefaultDataReaderQos(m_cSubscriber, &qos);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::get_default_datareader_qos(DDS_DataReaderQos& qos)
{
    return SubscriberGetDefaultDatareaderQos(m_cSubscriber, &qos);
}
// Works on the two arguments alone and does not touch m_cSubscriber, so it needs no bound
// subscriber.
DDS_ReturnCode_t SubscriberCPlusPlusImpl::copy_from_topic_qos(DDS_DataReaderQos& reader_qos,
                                                              const DDS_TopicQos& topic_qos)
{
    return SubscriberCopyFromTopicQos(&reader_qos, &topic_qos);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::set_qos(const DDS_SubscriberQos& qos)
{
    return SubscriberSetQos(m_cSubscriber, &qos);
}
DDS_ReturnCode_t SubscriberCPlusPlusImpl::get_qos(DDS_SubscriberQos& qos)
{
    return SubscriberGetQos(m_cSubscriber, &qos);
}
// The new listener is stored first and the core told second, so an event let in by the new mask
// already finds the new listener. The wait on the gate comes last, after both changes. A null
// listener also takes the callback table away from the core.
DDS_ReturnCode_t SubscriberCPlusPlusImpl::set_listener(SubscriberListener* listener, const DDS_StatusKindMask& mask)
{
    m_gate.store(&m_listener.m_datareaderlistener.m_base.m_userObject, listener);
    DDS_ReturnCode_t rc = SubscriberSetListener(m_cSubscriber, listener != nullptr ? &m_listener : nullptr, mask);
    m_gate.waitIdle();
    return rc;
}
// Returns the pointer last stored by set_listener, or null. The cast relies on that pointer having
// been stored as a SubscriberListener.
SubscriberListener* SubscriberCPlusPlusImpl::get_listener()
{
    return static_cast<SubscriberListener*>(m_listener.m_datareaderlistener.m_base.m_userObject);
}

namespace {

// Calls f(listener) through the gate of the subscriber wrapper sub.
template <class F>
void toSubscriberListener(SubscriberImpl* sub, const char* name, F f)
{
    // Finds the wrapper from the core's user object. A null subscriber, a null user object or
    // another Subscriber class ends in a null owner, and the event is dropped without a message.
    SubscriberCPlusPlusImpl* owner =
        sub == nullptr ? nullptr
                       : dynamic_cast<SubscriberCPlusPlusImpl*>(static_cast<Subscriber*>(sub->m_base.m_userObject));
    if (owner == nullptr) {
        return;
    }
    // The listener is taken from the pass, not read from the field directly, and the pass stays in
    // scope until the call has returned. Shortening its scope would let the listener run outside
    // the gate that set_listener waits on.
    CppGatePass pass(owner->m_gate, &owner->m_listener.m_datareaderlistener.m_base.m_userObject);
    SubscriberListener* l = static_cast<SubscriberListener*>(pass.listener());
    if (l != nullptr) {
        CppCallListener(name, [&] { f(l); });
    }
}

// Handles events that start at a reader but go to the subscriber's listener: m_parent leads to the
// subscriber whose listener is called, and the reader's user object becomes the DataReader
// argument.
template <class F>
void readerToSubscriberListener(DataReaderImpl* reader, const char* name, F f)
{
    if (reader == nullptr) {
        return;
    }
    DataReader* held = static_cast<DataReader*>(reader->m_base.m_userObject);
    toSubscriberListener(reader->m_parent, name, [&](SubscriberListener* l) { f(l, held); });
}

}  // namespace

// The one event here that belongs to the subscriber itself, so it skips the reader step and passes
// the Subscriber as argument.
void SubscriberListenerDataOnReadersCallbackImpl(SubscriberImpl* subscriber)
{
    Subscriber* s = subscriber == nullptr ? nullptr : static_cast<Subscriber*>(subscriber->m_base.m_userObject);
    toSubscriberListener(subscriber, "on_data_on_readers", [&](SubscriberListener* l) { l->on_data_on_readers(s); });
}
void SubscriberListenerDataAvailableCallback(DataReaderImpl* reader)
{
    readerToSubscriberListener(reader, "on_data_available",
                               [&](SubscriberListener* l, DataReader* r) { l->on_data_available(r); });
}
// The core passes the status by pointer and the listener takes the object itself, so status must
// not be null when a listener is set. It is dereferenced inside the lambda, hence not at all when
// the event is dropped. The other status callbacks below work the same way.
void SubscriberListenerRequestedDeadlineMissedCallback(DataReaderImpl* reader,
                                                       DDS_RequestedDeadlineMissedStatus* status)
{
    readerToSubscriberListener(reader, "on_requested_deadline_missed", [&](SubscriberListener* l, DataReader* r) {
        l->on_requested_deadline_missed(r, *status);
    });
}
void SubscriberListenerLivelinessChangedCallback(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status)
{
    readerToSubscriberListener(reader, "on_liveliness_changed",
                               [&](SubscriberListener* l, DataReader* r) { l->on_liveliness_changed(r, *status); });
}
void SubscriberListenerRequestedIncompatibleQosCallback(DataReaderImpl* reader,
                                                        DDS_RequestedIncompatibleQosStatus* status)
{
    readerToSubscriberListener(reader, "on_requested_incompatible_qos", [&](SubscriberListener* l, DataReader* r) {
        l->on_requested_incompatible_qos(r, *status);
    });
}
void SubscriberListenerSampleRejectedCallback(DataReaderImpl* reader, DDS_SampleRejectedStatus* status)
{
    readerToSubscriberListener(reader, "on_sample_rejected",
                               [&](SubscriberListener* l, DataReader* r) { l->on_sample_rejected(r, *status); });
}
void SubscriberListenerSubscriptionMatchedCallback(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status)
{
    readerToSubscriberListener(reader, "on_subscription_matched", [&](SubscriberListener* l, DataReader* r) {
        l->on_subscription_matched(r, *status);
    });
}
void SubscriberListenerSampleLostCallback(DataReaderImpl* reader, DDS_SampleLostStatus* status)
{
    readerToSubscriberListener(reader, "on_sample_lost",
                               [&](SubscriberListener* l, DataReader* r) { l->on_sample_lost(r, *status); });
}

}  // namespace DDS
