// The data writer classes: the held object's forwarding, the implementation
// object's core calls, its binding and clean-up, and the listener adapters.
#include "DataWriterCPlusPlusImpl.h"

#include <new>

#include "DataWriterImpl.h"
#include "EntityImpl.h"
#include "Publisher.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNDDSTypePlugin.h"
#include "Topic.h"
#include "TopicImpl.h"

namespace DDS {

// The held object: operations 1 to 23 go to the implementation object; the
// untyped ones are answered here, the typed writer calls them on m_impl.
DataWriter::DataWriter(DataWriter* impl) : m_impl(impl) {}

// In this class m_impl is the C++ implementation object, not the core writer. Each forwarding
// method tests it and otherwise returns a fixed fallback: an error code, a null pointer, an empty
// mask or the nil handle. Inside the implementation object the inherited pointer is null, and the
// core writer is m_cDwImpl.
DDS_ReturnCode_t DataWriter::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->set_qos_with_profile(library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DataWriter::get_liveliness_lost_status(DDS_LivelinessLostStatus& status)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_liveliness_lost_status(status);
}
DDS_ReturnCode_t DataWriter::assert_liveliness()
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->assert_liveliness();
}
DDS_ReturnCode_t DataWriter::get_offered_deadline_missed_status(DDS_OfferedDeadlineMissedStatus& status)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_offered_deadline_missed_status(status);
}
DDS_ReturnCode_t DataWriter::get_offered_incompatible_qos_status(DDS_OfferedIncompatibleQosStatus& status)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_offered_incompatible_qos_status(status);
}
DDS_ReturnCode_t DataWriter::get_publication_matched_status(DDS_PublicationMatchedStatus& status)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_publication_matched_status(status);
}
DDS_ReturnCode_t DataWriter::get_matched_subscriptions(DDS_InstanceHandleSeq& subscription_handles)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_matched_subscriptions(subscription_handles);
}
DDS_ReturnCode_t DataWriter::get_matched_subscription_data(DDS_SubscriptionBuiltinTopicData& subscription_data,
                                                           const DDS_InstanceHandle_t& subscription_handle)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR
                             : m_impl->get_matched_subscription_data(subscription_data, subscription_handle);
}
DDS_ReturnCode_t DataWriter::wait_for_acknowledgments(const DDS_Duration_t& max_wait)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->wait_for_acknowledgments(max_wait);
}
Topic* DataWriter::get_topic()
{
    return m_impl == nullptr ? nullptr : m_impl->get_topic();
}
Publisher* DataWriter::get_publisher()
{
    return m_impl == nullptr ? nullptr : m_impl->get_publisher();
}
DDS_ReturnCode_t DataWriter::set_qos(const DDS_DataWriterQos& qos)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->set_qos(qos);
}
DDS_ReturnCode_t DataWriter::get_qos(DDS_DataWriterQos& qos)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_qos(qos);
}
DDS_ReturnCode_t DataWriter::set_listener(DataWriterListener* listener, const DDS_StatusKindMask& mask)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->set_listener(listener, mask);
}
DataWriterListener* DataWriter::get_listener()
{
    return m_impl == nullptr ? nullptr : m_impl->get_listener();
}
StatusCondition* DataWriter::get_statuscondition()
{
    return m_impl == nullptr ? nullptr : m_impl->get_statuscondition();
}
DDS_StatusKindMask DataWriter::get_status_changes()
{
    // Zero is the empty mask, so a missing implementation object looks the same as a writer with
    // no changed statuses.
    return m_impl == nullptr ? 0 : m_impl->get_status_changes();
}
DDS_ReturnCode_t DataWriter::enable()
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->enable();
}
DDS_InstanceHandle_t DataWriter::get_instance_handle()
{
    return m_impl == nullptr ? DDS_HANDLE_NIL_NATIVE : m_impl->get_instance_handle();
}
DDS_ReturnCode_t DataWriter::get_send_status(DDS_PublicationSendStatusSeq& statuses)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_send_status(statuses);
}
DDS_ReturnCode_t DataWriter::print_send_status(DDS_PublicationSendStatusSeq& statuses)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->print_send_status(statuses);
}
DDS_ReturnCode_t DataWriter::get_send_status_w_handle(DDS_PublicationSendStatus& status,
                                                      const DDS_InstanceHandle_t* subscription_handle)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->get_send_status_w_handle(status, subscription_handle);
}
DDS_ReturnCode_t DataWriter::flush()
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->flush();
}
DDS_InstanceHandle_t DataWriter::register_instance_untype(const void*, const DDS_Time_t*)
{
    // Registers nothing and returns the nil handle. The override in the implementation object does
    // the work, so callers have to reach it through that object.
    return DDS_HANDLE_NIL_NATIVE;
}
DDS_ReturnCode_t DataWriter::unregister_instance_untype(const void*, const DDS_InstanceHandle_t&, const DDS_Time_t*)
{
    // OK here means only that the call returned: nothing was passed to the core. The same goes for
    // the other untyped methods with a return code below, unlike the reader's, which mostly answer
    // with an error.
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DataWriter::get_key_value_untype(void*, const DDS_InstanceHandle_t&)
{
    return DDS_RETCODE_OK;
}
DDS_InstanceHandle_t DataWriter::lookup_instance_untype(const void*)
{
    return DDS_HANDLE_NIL_NATIVE;
}
DDS_ReturnCode_t DataWriter::write_untype_w_dst(const void*, const DDS_InstanceHandle_t&, const DDS_Time_t*,
                                                const DDS_InstanceHandle_t*)
{
    // No sample is sent from here. A typed writer that called this on itself instead of on m_impl
    // would get OK and write nothing.
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DataWriter::dispose_untype(const void*, const DDS_InstanceHandle_t&, const DDS_Time_t*)
{
    return DDS_RETCODE_OK;
}

// Only the publisher is recorded. The listener record and the core writer come into being in init,
// which has to succeed before the object is of use; until then the null members mark it as
// unbound.
DataWriterCPlusPlusImpl::DataWriterCPlusPlusImpl(PublisherImpl* publisher)
    : DataWriter(nullptr), m_pubImpl(publisher), m_listener(nullptr), m_cDwImpl(nullptr), m_typePlugin(nullptr)
{
}

DataWriterCPlusPlusImpl::~DataWriterCPlusPlusImpl()
{
    // The record was allocated in init and belongs to this object. It is null if init was not run
    // or failed, and deleting null does nothing. The core holds the same pointer, so this object
    // must not go away while the core may still call through it.
    delete m_listener;
}

// Creates the core writer itself, whereas the reader's init is handed a finished one. Returns 0 on
// success, and -1 if either the listener record or the core writer cannot be made. After -1
// nothing is left allocated here and both pointers are null, so the object can simply be deleted.
QN_INT32 DataWriterCPlusPlusImpl::init(TopicImpl* topic, const DDS_DataWriterQos& qos, DataWriterListener* listener,
                                       const DDS_StatusKindMask& mask)
{
    // The parentheses value-initialise the record, so callback slots not assigned below start out
    // null. The nothrow form turns a failed allocation into the -1 return.
    m_listener = new (std::nothrow) DataWriterListenerImpl();
    if (m_listener == nullptr) {
        return -1;
    }
    // The record is filled in completely before the core sees it. The slot can be written without
    // the gate, because no callback can be inside a listener yet.
    m_listener->m_base.m_userObject = listener;
    m_listener->on_liveliness_lost = DataWriterListenerLivelinessLostCallbackImpl;
    m_listener->on_offered_deadline_missed = DataWriterListenerOfferedDeadlineMissedCallbackImpl;
    m_listener->on_offered_incompatible_qos = DataWriterListenerOfferedIncompatibleQosCallbackImpl;
    m_listener->on_publication_matched = DataWriterListenerPublicationMatchedCallbackImpl;
    // The record goes to the core even without a listener; its adapters then do nothing.
    m_cDwImpl = PublisherCreateDataWriterImpl(m_pubImpl, topic, &qos, m_listener, mask, false);
    // The record has to be released here and the pointer reset, since the destructor deletes
    // m_listener too and would otherwise free it a second time.
    if (m_cDwImpl == nullptr) {
        delete m_listener;
        m_listener = nullptr;
        return -1;
    }
    if (m_statusCondition != nullptr) {
        // The cast is unchecked, so m_statusCondition has to be a StatusConditionCPlusPlusImpl if
        // it is set. It gets bound to the condition inside the new core writer and depends on that
        // writer's lifetime.
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&m_cDwImpl->entity.m_statusCondition);
    }
    // The entity's user object is not set in this method. Until it holds the held object,
    // boundImpl finds nothing and events from the core are dropped.
    m_cDwImpl->entity.m_cleanUpFunc = CppDataWriterCleanUpFunc;
    // Kept for the clean-up function, which needs the plugin to destroy the typed held object. A
    // writer without a topic gets null and cannot be cleaned up that way.
    m_typePlugin = m_cDwImpl->topic != nullptr ? m_cDwImpl->topic->m_typeInfo : nullptr;
    return 0;
}

// Destroys the held object first and the implementation object second. The implementation object
// is looked up before that, as the way to it leads through the held object. Returns 0 if both are
// gone, -1 if no implementation object is found, and -2 if the plugin is missing or reports
// failure, in which case the implementation object stays alive.
QN_INT32 DataWriterCPlusPlusImpl::CppDataWriterCleanUpFunc(void* userObject)
{
    DataWriter* held = static_cast<DataWriter*>(userObject);
    DataWriterCPlusPlusImpl* impl =
        held == nullptr ? nullptr : dynamic_cast<DataWriterCPlusPlusImpl*>(held->get_impl());
    if (impl == nullptr) {
        return -1;
    }
    QNDDSTypePlugin* plugin = impl->m_typePlugin;
    // The chain stops at the first missing piece, so the destroy function is called only when it
    // exists. It is a condition with an effect: a result of 0 means the held object is already
    // gone, and a result of -3 makes this function return -2.
    if (plugin == nullptr || plugin->m_destroyDataWriterFunc == nullptr ||
        plugin->m_destroyDataWriterFunc(static_cast<void*>(held), plugin->m_typeSupport) < 0) {
        return -2;
    }
    // The destructor also frees the listener record, so the core must be done with its callbacks
    // by now.
    delete impl;
    return 0;
}

DDS_ReturnCode_t DataWriterCPlusPlusImpl::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                               const char* qos_name)
{
    // The overrides from here on mostly turn references into pointers for the C interface and
    // return the core's code unchanged. They pass m_cDwImpl on without testing it.
    return DataWriterSetQosWithProfile(m_cDwImpl, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_liveliness_lost_status(DDS_LivelinessLostStatus& status)
{
    return DataWriterGetLivelinessLostStatus(m_cDwImpl, &status);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::assert_liveliness()
{
    return DataWriterAssertLiveliness(m_cDwImpl);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_offered_deadline_missed_status(DDS_OfferedDeadlineMissedStatus& status)
{
    return DataWriterGetOfferedDeadlineMissedStatus(m_cDwImpl, &status);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_offered_incompatible_qos_status(DDS_OfferedIncompatibleQosStatus& status)
{
    return DataWriterGetOfferedIncompatibleQosStatus(m_cDwImpl, &status);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_publication_matched_status(DDS_PublicationMatchedStatus& status)
{
    return DataWriterGetPublicationMatchedStatus(m_cDwImpl, &status);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_matched_subscriptions(DDS_InstanceHandleSeq& subscription_handles)
{
    return DataWriterGetMatchedSubscriptions(m_cDwImpl, &subscription_handles);
}
// The core takes the handle before the data record.
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_matched_subscription_data(
    DDS_SubscriptionBuiltinTopicData& subscription_data, const DDS_InstanceHandle_t& subscription_handle)
{
    return DataWriterGetMatchedSubscriptionData(m_cDwImpl, &subscription_handle, &subscription_data);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::wait_for_acknowledgments(const DDS_Duration_t& max_wait)
{
    return DataWriterWaitForAcknowledgments(m_cDwImpl, &max_wait);
}
Topic* DataWriterCPlusPlusImpl::get_topic()
{
    // The core returns its own topic record, and the C++ object is kept in the user object of the
    // record's base. The cast from void* is unchecked and relies on a Topic pointer having been
    // stored. A null topic or a null user object both give null.
    TopicImpl* t = DataWriterGetTopic(m_cDwImpl);
    return t == nullptr ? nullptr : static_cast<Topic*>(t->m_base.m_userObject);
}
Publisher* DataWriterCPlusPlusImpl::get_publisher()
{
    PublisherImpl* p = DataWriterGetPublisher(m_cDwImpl);
    return p == nullptr ? nullptr : static_cast<Publisher*>(p->entity.m_userObject);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::set_qos(const DDS_DataWriterQos& qos)
{
    return DataWriterSetQos(m_cDwImpl, &qos);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_qos(DDS_DataWriterQos& qos)
{
    return DataWriterGetQos(m_cDwImpl, &qos);
}
// Returns once no other thread is still inside the old listener, so the
// caller may delete it right away.
DDS_ReturnCode_t DataWriterCPlusPlusImpl::set_listener(DataWriterListener* listener, const DDS_StatusKindMask& mask)
{
    // Without a record there is no slot to store the listener in, which is the case before init or
    // after it failed.
    if (m_listener == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    // The order matters: storing first sends new callbacks to the new listener, so the wait at the
    // end is concerned just with threads that entered earlier. With the wait first, a thread could
    // still slip into the old listener after this method had returned.
    m_gate.store(&m_listener->m_base.m_userObject, listener);
    // Null tells the core that no callbacks are wanted. Otherwise it gets the same record as
    // before, with the new listener already in its slot.
    DDS_ReturnCode_t rc = DataWriterSetListener(m_cDwImpl, listener != nullptr ? m_listener : nullptr, mask);
    // Waits even if the core call failed, as the old listener has been replaced in the slot either
    // way.
    m_gate.waitIdle();
    return rc;
}
DataWriterListener* DataWriterCPlusPlusImpl::get_listener()
{
    // Two cases give null: there is no record, or the record has no listener in its slot.
    return m_listener == nullptr ? nullptr : static_cast<DataWriterListener*>(m_listener->m_base.m_userObject);
}
StatusCondition* DataWriterCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask DataWriterCPlusPlusImpl::get_status_changes()
{
    return DataWriterGetStatusChanges(m_cDwImpl);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::enable()
{
    return DataWriterEnable(m_cDwImpl);
}
DDS_InstanceHandle_t DataWriterCPlusPlusImpl::get_instance_handle()
{
    // The test is needed because the address of a member inside the core writer is taken here,
    // while the other methods pass the pointer itself.
    return m_cDwImpl == nullptr ? DDS_HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_cDwImpl->entity);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_send_status(DDS_PublicationSendStatusSeq& statuses)
{
    return DataWriterGetSendStatus(m_cDwImpl, &statuses);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::print_send_status(DDS_PublicationSendStatusSeq& statuses)
{
    return DataWriterPrintSendStatus(m_cDwImpl, &statuses);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_send_status_w_handle(DDS_PublicationSendStatus& status,
                                                                   const DDS_InstanceHandle_t* subscription_handle)
{
    // The handle is already a pointer and goes to the core as it is, null included.
    return DataWriterGetSendStatusWithHandle(m_cDwImpl, &status, subscription_handle);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::flush()
{
    return DataWriterFlush(m_cDwImpl);
}
DDS_InstanceHandle_t DataWriterCPlusPlusImpl::register_instance_untype(const void* instance_data,
                                                                       const DDS_Time_t* timestamp)
{
    // A null timestamp selects the core function that takes no time; any other pointer selects the
    // one with a timestamp. The two unregister and dispose methods choose in the same way, so null
    // is a valid argument and not an error.
    return timestamp != nullptr ? DataWriterRegisterInstanceWTimestamp(m_cDwImpl, instance_data, timestamp)
                                : DataWriterRegisterInstance(m_cDwImpl, instance_data);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::unregister_instance_untype(const void* instance_data,
                                                                     const DDS_InstanceHandle_t& handle,
                                                                     const DDS_Time_t* timestamp)
{
    // The handle is taken by reference, so the core gets a non-null pointer to it. A caller
    // without a handle passes the nil handle rather than null.
    return timestamp != nullptr ? DataWriterUnregisterInstanceWTimestamp(m_cDwImpl, instance_data, &handle, timestamp)
                                : DataWriterUnregisterInstance(m_cDwImpl, instance_data, &handle);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::get_key_value_untype(void* key_holder, const DDS_InstanceHandle_t& handle)
{
    return DataWriterGetKeyValue(m_cDwImpl, key_holder, &handle);
}
DDS_InstanceHandle_t DataWriterCPlusPlusImpl::lookup_instance_untype(const void* key_holder)
{
    return DataWriterLookupInstance(m_cDwImpl, key_holder);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::write_untype_w_dst(const void* instance_data,
                                                             const DDS_InstanceHandle_t& handle,
                                                             const DDS_Time_t* timestamp,
                                                             const DDS_InstanceHandle_t* dst_handle)
{
    // Writing has a single core function for all cases, so there is no choice here: the timestamp
    // and the destination may be null, and both are passed through unchanged.
    return DataWriterWriteWDst(m_cDwImpl, instance_data, &handle, timestamp, dst_handle);
}
DDS_ReturnCode_t DataWriterCPlusPlusImpl::dispose_untype(const void* instance_data,
                                                         const DDS_InstanceHandle_t& instance_handle,
                                                         const DDS_Time_t* timestamp)
{
    // Same choice by timestamp as for registering: with a null timestamp DataWriterDispose is
    // called, with a time given DataWriterDisposeWTimestamp.
    return timestamp != nullptr ? DataWriterDisposeWTimestamp(m_cDwImpl, instance_data, &instance_handle, timestamp)
                                : DataWriterDispose(m_cDwImpl, instance_data, &instance_handle);
}

namespace {
// The held object and its implementation behind a core writer, or nulls
// while the writer is not yet (or no longer) bound.
DataWriterCPlusPlusImpl* boundImpl(DataWriterImpl* writer, DataWriter*& held)
{
    // held is set even when the function goes on to return null, for instance if the held object
    // has no implementation object. Callers therefore have to test the returned pointer, not held.
    held = writer == nullptr ? nullptr : static_cast<DataWriter*>(writer->entity.m_userObject);
    return held == nullptr ? nullptr : dynamic_cast<DataWriterCPlusPlusImpl*>(held->get_impl());
}

// The writer callbacks all run through here. The listener is looked up anew for each event, so a
// change made by set_listener takes effect from the next one. The template parameter is the lambda
// that picks the listener method and supplies its status.
template <class F>
void dispatch(DataWriterImpl* writer, const char* callback, F&& call)
{
    DataWriter* held = nullptr;
    DataWriterCPlusPlusImpl* impl = boundImpl(writer, held);
    // The record is a separate allocation, so it needs its own test: the slot whose address goes
    // to the gate lies inside it.
    if (impl == nullptr || impl->m_listener == nullptr) {
        return;
    }
    // Counting in and reading the slot happen together under the gate, which is what
    // set_listener's wait depends on. The pass stays in scope until the listener has returned, and
    // its destructor then counts the thread out, even if there was no listener to call.
    CppGatePass pass(impl->m_gate, &impl->m_listener->m_base.m_userObject);
    DataWriterListener* listener = static_cast<DataWriterListener*>(pass.listener());
    if (listener != nullptr) {
        // Nothing a listener throws gets past this call; it is logged under the callback's name,
        // and the core thread carries on.
        CppCallListener(callback, [&] { call(listener, held); });
    }
}
}  // namespace

void DataWriterListenerLivelinessLostCallbackImpl(DataWriterImpl* writer, DDS_LivelinessLostStatus* status)
{
    // The lambda runs within dispatch, before this function returns, so capturing the status
    // pointer by reference is sound. The pointer is followed only when a listener is present, and
    // the listener gets a reference to the core's record or a copy, as its signature says.
    dispatch(writer, "on_liveliness_lost",
             [&](DataWriterListener* l, DataWriter* w) { l->on_liveliness_lost(w, *status); });
}

void DataWriterListenerOfferedDeadlineMissedCallbackImpl(DataWriterImpl* writer,
                                                         DDS_OfferedDeadlineMissedStatus* status)
{
    dispatch(writer, "on_offered_deadline_missed",
             [&](DataWriterListener* l, DataWriter* w) { l->on_offered_deadline_missed(w, *status); });
}

void DataWriterListenerOfferedIncompatibleQosCallbackImpl(DataWriterImpl* writer,
                                                          DDS_OfferedIncompatibleQosStatus* status)
{
    dispatch(writer, "on_offered_incompatible_qos",
             [&](DataWriterListener* l, DataWriter* w) { l->on_offered_incompatible_qos(w, *status); });
}

void DataWriterListenerPublicationMatchedCallbackImpl(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status)
{
    // A match can be reported while the writer is still being created inside init. The held object
    // is not bound at that point, so such an event finds no implementation object and is dropped.
    dispatch(writer, "on_publication_matched",
             [&](DataWriterListener* l, DataWriter* w) { l->on_publication_matched(w, *status); });
}

}  // namespace DDS
