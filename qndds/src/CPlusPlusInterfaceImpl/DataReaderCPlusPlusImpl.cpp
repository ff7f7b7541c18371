// The data reader classes: the held object's forwarding, the implementation
// object's core calls, read conditions, binding and clean-up, and the
// listener adapters.
#include "DataReaderCPlusPlusImpl.h"

#include <stdint.h>

#include <new>

#include "DataReaderImpl.h"
#include "EntityImpl.h"
#include "QNDDSTypePlugin.h"
#include "QNLog.h"
#include "ReadConditionImpl.h"
#include "Subscriber.h"
#include "SubscriberImpl.h"
#include "Topic.h"
#include "TopicImpl.h"

namespace DDS {

// The held object: operations go to the implementation object, except the
// untyped sample operations, which the typed reader calls on get_impl().
DataReader::DataReader(DataReader* impl) : m_cppImpl(impl) {}

// The call argument may contain commas because they sit inside its own parentheses, so the
// preprocessor sees one argument. The call goes through m_cppImpl to the override in
// DataReaderCPlusPlusImpl, which has the same name. The fallback answers for a held object that
// has no implementation object, and it must convert to the method's return type. The semicolon is
// left to the place of use.
#define HELD_FORWARD(fallback, call) return m_cppImpl == nullptr ? (fallback) : m_cppImpl->call

DDS_ReturnCode_t DataReader::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, set_qos_with_profile(library_name, profile_name, qos_name));
}
ReadCondition* DataReader::create_readcondition(const DDS_SampleStateMask& sample_mask,
                                                const DDS_ViewStateMask& view_mask,
                                                const DDS_InstanceStateMask& instance_mask)
{
    HELD_FORWARD(nullptr, create_readcondition(sample_mask, view_mask, instance_mask));
}
QueryCondition* DataReader::create_querycondition(const DDS_SampleStateMask& sample_mask,
                                                  const DDS_ViewStateMask& view_mask,
                                                  const DDS_InstanceStateMask& instance_mask,
                                                  const char* query_expression, const DDS_StringSeq& query_parameters)
{
    // The fallback is null rather than an error code, as in the other methods that return a
    // pointer, so a caller has a single failure value to test.
    HELD_FORWARD(nullptr,
                 create_querycondition(sample_mask, view_mask, instance_mask, query_expression, query_parameters));
}
DDS_ReturnCode_t DataReader::delete_readcondition(ReadCondition* condition)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, delete_readcondition(condition));
}
DDS_ReturnCode_t DataReader::delete_contained_entities()
{
    HELD_FORWARD(DDS_RETCODE_ERROR, delete_contained_entities());
}
DDS_ReturnCode_t DataReader::wait_for_historical_data(const DDS_Duration_t& max_wait)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, wait_for_historical_data(max_wait));
}
DDS_ReturnCode_t DataReader::get_liveliness_changed_status(DDS_LivelinessChangedStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_liveliness_changed_status(status));
}
DDS_ReturnCode_t DataReader::get_requested_deadline_missed_status(DDS_RequestedDeadlineMissedStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_requested_deadline_missed_status(status));
}
DDS_ReturnCode_t DataReader::get_requested_incompatible_qos_status(DDS_RequestedIncompatibleQosStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_requested_incompatible_qos_status(status));
}
DDS_ReturnCode_t DataReader::get_sample_lost_status(DDS_SampleLostStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_sample_lost_status(status));
}
DDS_ReturnCode_t DataReader::get_sample_rejected_status(DDS_SampleRejectedStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_sample_rejected_status(status));
}
DDS_ReturnCode_t DataReader::get_subscription_matched_status(DDS_SubscriptionMatchedStatus& status)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_subscription_matched_status(status));
}
TopicDescription* DataReader::get_topicdescription()
{
    HELD_FORWARD(nullptr, get_topicdescription());
}
Subscriber* DataReader::get_subscriber()
{
    HELD_FORWARD(nullptr, get_subscriber());
}
DDS_ReturnCode_t DataReader::get_matched_publication_data(DDS_PublicationBuiltinTopicData& publication_data,
                                                          const DDS_InstanceHandle_t& publication_handle)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_matched_publication_data(publication_data, publication_handle));
}
DDS_ReturnCode_t DataReader::get_matched_publications(DDS_InstanceHandleSeq& publication_handles)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_matched_publications(publication_handles));
}
DDS_ReturnCode_t DataReader::set_qos(const DDS_DataReaderQos& qos)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, set_qos(qos));
}
DDS_ReturnCode_t DataReader::get_qos(DDS_DataReaderQos& qos)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_qos(qos));
}
DDS_ReturnCode_t DataReader::set_listener(DataReaderListener* listener, const DDS_StatusKindMask& mask)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, set_listener(listener, mask));
}
DataReaderListener* DataReader::get_listener()
{
    HELD_FORWARD(nullptr, get_listener());
}
StatusCondition* DataReader::get_statuscondition()
{
    HELD_FORWARD(nullptr, get_statuscondition());
}
DDS_StatusKindMask DataReader::get_status_changes()
{
    // An empty mask stands for "no implementation object", so a caller cannot tell that case from
    // a reader with no changed statuses.
    HELD_FORWARD(0, get_status_changes());
}
DDS_InstanceHandle_t DataReader::get_instance_handle()
{
    HELD_FORWARD(DDS_HANDLE_NIL_NATIVE, get_instance_handle());
}
DDS_ReturnCode_t DataReader::enable()
{
    HELD_FORWARD(DDS_RETCODE_ERROR, enable());
}
DDS_ReturnCode_t DataReader::get_data_instance(DDS_InstanceHandleSeq& handles, DDS_SampleStateMask sample_mask,
                                               DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, get_data_instance(handles, sample_mask, view_mask, instance_mask));
}
DataReader* DataReader::get_impl()
{
    // Gives the implementation object, or null if there is none. The clean-up function and
    // dispatch rely on this to get from the held object, which the core stores, to the object that
    // owns the gate and the listener record.
    return m_cppImpl;
}
DDS_ReturnCode_t DataReader::read_or_take_untype(DataReaderReadOrTakeParams&)
{
    // Called on the held object this always fails and leaves the parameters untouched. The working
    // version is the override in the implementation object, so a typed reader has to go through
    // get_impl() first.
    return DDS_RETCODE_ERROR;
}
DDS_ReturnCode_t DataReader::read_or_take_next_sample_untype(char*, DDS_SampleInfo*, bool)
{
    return DDS_RETCODE_ERROR;
}
DDS_ReturnCode_t DataReader::return_loan_untype(void**, DDS_Long, DDS_SampleInfoSeq*)
{
    return DDS_RETCODE_ERROR;
}
DDS_ReturnCode_t DataReader::return_recv_buffer_untype(DDS_SampleInfo* info)
{
    // Unlike read_or_take_untype and return_loan_untype, the two receive buffer calls are
    // forwarded, so they work on the held object as well as on the implementation object.
    HELD_FORWARD(DDS_RETCODE_ERROR, return_recv_buffer_untype(info));
}
DDS_ReturnCode_t DataReader::loan_recv_buffer_untype(DDS_SampleInfo* info)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, loan_recv_buffer_untype(info));
}
DDS_ReturnCode_t DataReader::record_data(DDS_SampleInfoSeq& infos, bool finish)
{
    HELD_FORWARD(DDS_RETCODE_ERROR, record_data(infos, finish));
}
DDS_ReturnCode_t DataReader::get_key_value_untype(void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_ERROR;
}
DDS_InstanceHandle_t DataReader::lookup_instance_untype(const void*)
{
    // The nil handle is the "not found" answer here, because this method has no error code to
    // return.
    return DDS_HANDLE_NIL_NATIVE;
}

#undef HELD_FORWARD

// The base gets a null pointer because this object is the end of the forwarding chain: it
// overrides the operations and talks to the core itself. The listener record is a plain member,
// value-initialised so that slots not assigned below are null. Its address is what set_listener
// hands to the core, so this object must live as long as the core may use that record.
DataReaderCPlusPlusImpl::DataReaderCPlusPlusImpl()
    : DataReader(nullptr), m_impl(nullptr), m_listener(), m_typePlugin(nullptr)
{
    // The user object slot holds the application's listener. While it is null, dispatch enters the
    // gate, finds nothing to call and leaves again.
    m_listener.m_base.m_userObject = nullptr;
    // The function pointers are set once and stay the same for each listener. Changing the
    // listener changes just the user object slot, which is why the adapters must look the listener
    // up anew on each event.
    m_listener.on_requested_deadline_missed = DataReaderListenerRequestedDeadlineMissedCallbackImpl;
    m_listener.on_requested_incompatible_qos = DataReaderListenerRequestedIncompatibleQosCallbackImpl;
    m_listener.on_sample_rejected = DataReaderListenerSampleRejectedCallbackImpl;
    m_listener.on_sample_lost = DataReaderListenerSampleLostCallbackImpl;
    m_listener.on_liveliness_changed = DataReaderListenerLivelinessChangedCallbackImpl;
    m_listener.on_data_available = DataReaderListenerDataAvailableCallbackImpl;
    m_listener.on_data_arrived = DataReaderListenerSampleArrivedCallbackImpl;
    m_listener.on_subscription_matched = DataReaderListenerSubscriptionMatchedCallbackImpl;
}

// Ties the three parts together: the core reader, the held object that the application uses, and
// this implementation object. With a null core, m_impl stays null and nothing else is touched, so
// no clean-up hook is installed and the caller still has both C++ objects to dispose of.
void DataReaderCPlusPlusImpl::init(DataReaderImpl* core, DataReader* held)
{
    m_impl = core;
    if (core == nullptr) {
        return;
    }
    // The core keeps the held object, not this one. It is stored as a DataReader pointer and must
    // be cast back from void* to exactly that type, as dispatch and the clean-up function do.
    core->m_base.m_userObject = held;
    core->m_base.m_cleanUpFunc = CppDataReaderCleanUpFunc;
    // The plugin is remembered here because the clean-up function needs it to destroy the held
    // object. A reader without a related topic gets a null plugin, and its clean-up then answers
    // -2.
    m_typePlugin = core->m_relatedTopic != nullptr ? core->m_relatedTopic->m_typeInfo : nullptr;
    if (m_statusCondition != nullptr) {
        // The cast is unchecked: m_statusCondition has to be a StatusConditionCPlusPlusImpl
        // whenever it is set. Binding points it at the condition embedded in the core reader, so
        // it is of use only while that reader exists.
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&core->m_base.m_statusCondition);
    }
}

// Takes down both C++ objects of one reader. The implementation object is fetched through the held
// object first, since that path is gone once the held object is destroyed. Returns 0 when both are
// gone, -1 when no implementation object is found, and -2 when the held object could not be
// destroyed. For a null userObject, held and impl are both null and the result is -1.
QN_INT32 DataReaderCPlusPlusImpl::CppDataReaderCleanUpFunc(void* userObject)
{
    DataReader* held = static_cast<DataReader*>(userObject);
    DataReaderCPlusPlusImpl* impl =
        held == nullptr ? nullptr : dynamic_cast<DataReaderCPlusPlusImpl*>(held->get_impl());
    if (impl == nullptr) {
        return -1;
    }
    QNDDSTypePlugin* plugin = impl->m_typePlugin;
    // The last operand does the real work: it destroys the held object, whose typed class is known
    // to the plugin and not to this code. It runs only if the plugin and its function exist. A
    // negative result counts as failure, so -1 leads to -2 here with the implementation object
    // kept, while 0 or more goes on to delete it.
    if (plugin == nullptr || plugin->m_destroyDataReaderFunc == nullptr ||
        plugin->m_destroyDataReaderFunc(static_cast<void*>(held), plugin->m_typeSupport) < 0) {
        return -2;
    }
    delete impl;
    return 0;
}

DDS_ReturnCode_t DataReaderCPlusPlusImpl::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                               const char* qos_name)
{
    // Like most overrides below, this adds no check of its own: m_impl goes to the core as it is,
    // and the core's return code goes back unchanged.
    return DataReaderSetQosWithProfile(m_impl, library_name, profile_name, qos_name);
}

// Builds a pair, the core condition and its C++ object, each pointing at the other. Both are
// created before either is checked, so the failure path below can undo whichever half exists. The
// caller gets the C++ object or null, never half a pair.
ReadCondition* DataReaderCPlusPlusImpl::create_readcondition(const DDS_SampleStateMask& sample_mask,
                                                             const DDS_ViewStateMask& view_mask,
                                                             const DDS_InstanceStateMask& instance_mask)
{
    ReadConditionImpl* core = DataReaderImplCreateReadCondition(m_impl, sample_mask, view_mask, instance_mask);
    // The nothrow form makes a failed allocation come back as null, so it is handled together with
    // a failed core call. An exception here would leave the core condition without an owner.
    ReadConditionCPlusPlusImpl* object = new (std::nothrow) ReadConditionCPlusPlusImpl();
    if (core != nullptr && object != nullptr) {
        core->m_base.m_cleanUpFunc = CppConditionCleanUpFunc;
        // delete_readcondition and read_or_take_untype use this link to get from the application's
        // condition to the core's.
        object->m_cReadCondition = core;
        // The object is converted to Condition before it becomes a void*, because a base class
        // pointer may differ from the object's own address. Code that reads it back has to cast to
        // Condition, not to the derived class.
        core->m_base.m_userObject = static_cast<Condition*>(object);
        return object;
    }
    // The log shows the low 32 bits of each pointer, and 00000000 normally marks the half that is
    // missing. On a 64-bit system a core condition at 0x00007f12a0b4c8d0 with a failed allocation
    // is logged as (a0b4c8d0, 00000000).
    QNDDS_LOG(QNLOG_ERROR, "create C/C++ ReadCondition failed.(%08x, %08x)", (unsigned)(uintptr_t)core,
              (unsigned)(uintptr_t)object);
    if (core != nullptr) {
        // The clean-up hook is installed only on the success path, so this call has no C++ object
        // to free through it, and the object is deleted separately below.
        DataReaderImplDeleteReadCondition(m_impl, core);
    }
    delete object;
    return nullptr;
}

QueryCondition* DataReaderCPlusPlusImpl::create_querycondition(const DDS_SampleStateMask&, const DDS_ViewStateMask&,
                                                               const DDS_InstanceStateMask&, const char*,
                                                               const DDS_StringSeq&)
{
    return nullptr;
}

DDS_ReturnCode_t DataReaderCPlusPlusImpl::delete_readcondition(ReadCondition* condition)
{
    // The cast yields null both for a null argument and for a condition of another class, and
    // either way the core is not called. After a successful delete the caller's pointer is dead,
    // since the object went with the core condition.
    ReadConditionCPlusPlusImpl* object = dynamic_cast<ReadConditionCPlusPlusImpl*>(condition);
    if (object == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    // The core deletes the object through the condition's clean-up hook.
    return DataReaderImplDeleteReadCondition(m_impl, object->m_cReadCondition);
}

DDS_ReturnCode_t DataReaderCPlusPlusImpl::delete_contained_entities()
{
    // The C++ condition objects are not tracked in this class. What links them to the core
    // conditions is the hook set in create_readcondition, so deleting them has to go through the
    // core.
    return DataReaderImplDeleteContainedEntities(m_impl);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::wait_for_historical_data(const DDS_Duration_t& max_wait)
{
    // The reference becomes a pointer for the C interface. The core works on the caller's own
    // object, with no copy made here; the status and QoS methods below follow the same pattern.
    return DataReaderImplWaitForHistoricalData(m_impl, &max_wait);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_liveliness_changed_status(DDS_LivelinessChangedStatus& status)
{
    return DataReaderImplGetLivelinessChangedStatus(m_impl, &status);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_requested_deadline_missed_status(
    DDS_RequestedDeadlineMissedStatus& status)
{
    return DataReaderImplGetRequestedDeadlineMissedStatus(m_impl, &status);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_requested_incompatible_qos_status(
    DDS_RequestedIncompatibleQosStatus& status)
{
    return DataReaderImplGetRequestedIncompatibleQosStatus(m_impl, &status);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_sample_lost_status(DDS_SampleLostStatus& status)
{
    return DataReaderImplGetSampleLostStatus(m_impl, &status);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_sample_rejected_status(DDS_SampleRejectedStatus& status)
{
    return DataReaderImplGetSampleRejectedStatus(m_impl, &status);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_subscription_matched_status(DDS_SubscriptionMatchedStatus& status)
{
    return DataReaderImplGetSubscriptionMatchedStatus(m_impl, &status);
}
TopicDescription* DataReaderCPlusPlusImpl::get_topicdescription()
{
    TopicDescriptionImpl* td = DataReaderImplGetTopicDescription(m_impl);
    // A topic description keeps its user object directly, while a subscriber keeps it in its base
    // record. The cast from void* is unchecked and relies on a TopicDescription pointer having
    // been stored. A null user object comes out as null.
    return td == nullptr ? nullptr : static_cast<TopicDescription*>(td->m_userObject);
}
Subscriber* DataReaderCPlusPlusImpl::get_subscriber()
{
    SubscriberImpl* sub = DataReaderImplGetSubscriber(m_impl);
    return sub == nullptr ? nullptr : static_cast<Subscriber*>(sub->m_base.m_userObject);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_matched_publication_data(
    DDS_PublicationBuiltinTopicData& publication_data, const DDS_InstanceHandle_t& publication_handle)
{
    return DataReaderImplGetMatchedPublicationData(m_impl, &publication_data, &publication_handle);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_matched_publications(DDS_InstanceHandleSeq& publication_handles)
{
    return DataReaderImplGetMatchedPublications(m_impl, &publication_handles);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::set_qos(const DDS_DataReaderQos& qos)
{
    return DataReaderImplSetQos(m_impl, &qos);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_qos(DDS_DataReaderQos& qos)
{
    return DataReaderImplGetQos(m_impl, &qos);
}
// Returns once no other thread is still inside the old listener, so the
// caller may delete it right away.
DDS_ReturnCode_t DataReaderCPlusPlusImpl::set_listener(DataReaderListener* listener, const DDS_StatusKindMask& mask)
{
    // The slot must change before the wait. From here on, entering callbacks get the new listener,
    // so the number of threads inside the old one can only fall. Waiting first would let another
    // thread enter the old listener after the wait had ended.
    m_gate.store(&m_listener.m_base.m_userObject, listener);
    // The core is given the adapter record, never the application's listener, and null when there
    // is no listener to call. The record's address is the same for each listener.
    DDS_ReturnCode_t rc = DataReaderImplSetListener(m_impl, listener != nullptr ? &m_listener : nullptr, mask);
    // The wait takes place whatever rc says, because the slot has already been changed and the old
    // listener may still be running.
    m_gate.waitIdle();
    return rc;
}
DataReaderListener* DataReaderCPlusPlusImpl::get_listener()
{
    // Returns the application's listener taken from the record's slot, not the record itself;
    // after set_listener with null it is null.
    return static_cast<DataReaderListener*>(m_listener.m_base.m_userObject);
}
StatusCondition* DataReaderCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask DataReaderCPlusPlusImpl::get_status_changes()
{
    return DataReaderImplGetStatusChanges(m_impl);
}
DDS_InstanceHandle_t DataReaderCPlusPlusImpl::get_instance_handle()
{
    // The one override that tests m_impl itself: it needs the address of a member inside the core
    // reader, which cannot be formed from a null pointer.
    return m_impl == nullptr ? DDS_HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_impl->m_base);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::enable()
{
    return DataReaderImplEnable(m_impl);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_data_instance(DDS_InstanceHandleSeq& handles,
                                                            DDS_SampleStateMask sample_mask,
                                                            DDS_ViewStateMask view_mask,
                                                            DDS_InstanceStateMask instance_mask)
{
    return DataReaderImplGetDataInstance(m_impl, &handles, sample_mask, view_mask, instance_mask);
}
// Only a held object's get_impl is a DDS::DataReader; this object's core
// reader is a C record and must not be handed out as one.
DataReader* DataReaderCPlusPlusImpl::get_impl()
{
    return nullptr;
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::read_or_take_untype(DataReaderReadOrTakeParams& params)
{
    // Cleared first, so that a value left over from an earlier use of the same params cannot
    // select samples. Without a user condition the core then sees null.
    params.readCondition = nullptr;
    if (params.userCondition != nullptr) {
        // userCondition must point at a ReadCondition, since the first cast is not checked. The
        // second one is: a condition of another class is refused with a bad parameter code before
        // the core is reached.
        ReadConditionCPlusPlusImpl* c =
            dynamic_cast<ReadConditionCPlusPlusImpl*>(static_cast<ReadCondition*>(params.userCondition));
        if (c == nullptr) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        params.readCondition = c->m_cReadCondition;
    }
    return DataReaderImplReadOrTake(m_impl, &params);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::read_or_take_next_sample_untype(char* sample, DDS_SampleInfo* info,
                                                                          bool take)
{
    // The C interface has its own boolean constants, so the C++ bool is mapped explicitly. In DDS
    // terms, take removes the sample from the reader and read leaves it there.
    return DataReaderImplReadOrTakeNextSample(m_impl, sample, info, take ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::return_loan_untype(void** data, DDS_Long count, DDS_SampleInfoSeq* infos)
{
    return DataReaderImplReturnLoan(m_impl, data, count, infos);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::return_recv_buffer_untype(DDS_SampleInfo* info)
{
    return DataReaderImplReturnRecvBuffer(m_impl, info);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::loan_recv_buffer_untype(DDS_SampleInfo* info)
{
    return DataReaderImplLoanRecvBuffer(m_impl, info);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::record_data(DDS_SampleInfoSeq& infos, bool finish)
{
    return DataReaderImplRecordData(m_impl, &infos, finish ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}
DDS_ReturnCode_t DataReaderCPlusPlusImpl::get_key_value_untype(void* key_holder, const DDS_InstanceHandle_t* handle)
{
    return DataReaderImplGetKeyValue(m_impl, key_holder, handle);
}
DDS_InstanceHandle_t DataReaderCPlusPlusImpl::lookup_instance_untype(const void* instance_data)
{
    return DataReaderImplLookupInstance(m_impl, instance_data);
}

namespace {
// The common path of the reader callbacks: from the core reader to the held object, on to the
// implementation object, through its gate and into the listener. If a link is missing, the event
// is dropped without a log entry. The callback name is used only in the message for a listener
// that throws.
template <class F>
void dispatch(DataReaderImpl* reader, const char* callback, F&& call)
{
    DataReader* held = reader == nullptr ? nullptr : static_cast<DataReader*>(reader->m_base.m_userObject);
    DataReaderCPlusPlusImpl* impl =
        held == nullptr ? nullptr : dynamic_cast<DataReaderCPlusPlusImpl*>(held->get_impl());
    if (impl == nullptr) {
        return;
    }
    // The pass fetches the listener and counts this thread in as one step. Reading the slot
    // directly would let set_listener finish its wait while this thread still held the old
    // pointer. The destructor counts the thread out at the end of the function, also when the
    // listener is null.
    CppGatePass pass(impl->m_gate, &impl->m_listener.m_base.m_userObject);
    DataReaderListener* listener = static_cast<DataReaderListener*>(pass.listener());
    if (listener != nullptr) {
        // The listener gets the held object, the one the application knows, and not the
        // implementation object. Exceptions stop inside CppCallListener, so they don't reach the
        // core thread that raised the event.
        CppCallListener(callback, [&] { call(listener, held); });
    }
}
}  // namespace

void DataReaderListenerRequestedDeadlineMissedCallbackImpl(DataReaderImpl* reader,
                                                           DDS_RequestedDeadlineMissedStatus* status)
{
    // The status is dereferenced inside the lambda, so only when there is a listener to receive
    // it; the core must then supply a valid pointer. The other status adapters work the same way.
    dispatch(reader, "on_requested_deadline_missed",
             [&](DataReaderListener* l, DataReader* r) { l->on_requested_deadline_missed(r, *status); });
}
void DataReaderListenerRequestedIncompatibleQosCallbackImpl(DataReaderImpl* reader,
                                                            DDS_RequestedIncompatibleQosStatus* status)
{
    dispatch(reader, "on_requested_incompatible_qos",
             [&](DataReaderListener* l, DataReader* r) { l->on_requested_incompatible_qos(r, *status); });
}
void DataReaderListenerSampleRejectedCallbackImpl(DataReaderImpl* reader, DDS_SampleRejectedStatus* status)
{
    dispatch(reader, "on_sample_rejected",
             [&](DataReaderListener* l, DataReader* r) { l->on_sample_rejected(r, *status); });
}
void DataReaderListenerSampleLostCallbackImpl(DataReaderImpl* reader, DDS_SampleLostStatus* status)
{
    dispatch(reader, "on_sample_lost", [&](DataReaderListener* l, DataReader* r) { l->on_sample_lost(r, *status); });
}
void DataReaderListenerLivelinessChangedCallbackImpl(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status)
{
    dispatch(reader, "on_liveliness_changed",
             [&](DataReaderListener* l, DataReader* r) { l->on_liveliness_changed(r, *status); });
}
void DataReaderListenerDataAvailableCallbackImpl(DataReaderImpl* reader)
{
    dispatch(reader, "on_data_available", [&](DataReaderListener* l, DataReader* r) { l->on_data_available(r); });
}
void DataReaderListenerSampleArrivedCallbackImpl(DataReaderImpl* reader, const void* sample, void* sampleNode)
{
    // Without a node there is no sample info to pass on, so the event ends here, before the gate
    // is entered.
    if (sampleNode == nullptr) {
        return;
    }
    // The node is read as a DDS_SampleInfo, which requires the info to lie at the very start of
    // the node. Moving it within the node would break this cast without a compile error.
    const DDS_SampleInfo* info = static_cast<const DDS_SampleInfo*>(sampleNode);
    dispatch(reader, "on_data_arrived", [&](DataReaderListener* l, DataReader* r) {
        // The core passes the sample as const, while the listener method takes a plain pointer.
        // The cast only bridges the two signatures and makes no copy.
        l->on_data_arrived(r, const_cast<void*>(sample), *info);
    });
}
void DataReaderListenerSubscriptionMatchedCallbackImpl(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status)
{
    dispatch(reader, "on_subscription_matched",
             [&](DataReaderListener* l, DataReader* r) { l->on_subscription_matched(r, *status); });
}

}  // namespace DDS
