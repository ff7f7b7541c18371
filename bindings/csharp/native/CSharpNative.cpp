// libqnddscsharp: a plain C interface over the library's C++ interface for
// the C# binding's DllImport("qnddscsharp"). Entity handles are the C++
// objects; a sample crosses once, as the CDR bytes the C# type support coded.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "DataReader.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "OpaqueTake.h"
#include "OpaqueTypePlugin.h"
#include "Publisher.h"
#include "QNDDSTypeSupport.h"
#include "Subscriber.h"
#include "Topic.h"

// Turns flat C calls on void* handles, integers and byte pointers into calls on DDS entities. A
// type made by qncs_new_type carries hooks that wrap the library's writers and readers in
// CSharpWriter and CSharpReader; it has to be registered with a participant before a topic and its
// endpoints can use it. Writes pass the caller's bytes down through an OpaqueSample, takes hand
// back pointers into a batch kept in the reader, and reader events go up through one shared
// listener to a callback. Failures come back as null handles or DDS return codes.
#define QNCS_API extern "C" __attribute__((visibility("default")))

namespace {

// Calls into C#: the key hash of bytes that came without one, and a reader's
// listener event. `managed` is the GCHandle the C# side gave for the object.
typedef int (*KeyHashFn)(intptr_t managedType, const QN_INT8* data, QN_UINT32 length, int little, int keyOnly,
                         QN_UINT8* hash16);
// The meaning of a to d depends on kind, as Listener fills them; places a status does not use are
// 0.
typedef void (*StatusFn)(intptr_t managedReader, void* reader, int kind, int a, int b, int c, int d);
// Both are null until qncs_set_callbacks runs. Until then csharpKeyHash fails with -1 and
// Listener::call drops the event.
KeyHashFn g_keyHash = nullptr;
StatusFn g_status = nullptr;

// Ties one C# type support to the library's view of it. cpp is given the addresses of opaque and
// name, so both are declared ahead of it and the object stays at one heap address.
struct CSharpType {
    OpaqueType opaque;
    intptr_t managed = 0;
    std::string name;
    OpaqueTypeSupport cpp{&opaque, &name};
};

// Adds no state. Its own class lets the dynamic_cast in qncs_create_writer recognise a writer that
// makeWriter built.
class CSharpWriter : public DDS::DataWriter {
public:
    explicit CSharpWriter(DDS::DataWriter* impl) : DDS::DataWriter(impl) {}
};

class CSharpReader : public DDS::DataReader {
public:
    explicit CSharpReader(DDS::DataReader* impl) : DDS::DataReader(impl) {}
    // 0 means that no C# object is attached; readerOf then returns null and events for this reader
    // are dropped.
    intptr_t managed = 0;
    OpaqueBatch batch;  // what the last take handed to C#
};

// Carries the C# handle from qncs_create_reader to makeReader, whose hook signature has no place
// for it. Being per thread, it keeps creations on different threads apart, but it needs the hook
// to run on the thread that called create.
thread_local intptr_t t_pendingReader = 0;

void* makeWriter(void* impl, const void*)
{
    // The cast to the base comes before the change to void*, because dropWriter casts the void*
    // back to that same base type. A failed allocation gives null.
    return static_cast<DDS::DataWriter*>(new (std::nothrow) CSharpWriter(static_cast<DDS::DataWriter*>(impl)));
}

DDS_Long dropWriter(void* held, const void*)
{
    delete static_cast<CSharpWriter*>(static_cast<DDS::DataWriter*>(held));
    return DDS_RETCODE_OK;
}

void* makeReader(void* impl, const void*)
{
    CSharpReader* r = new (std::nothrow) CSharpReader(static_cast<DDS::DataReader*>(impl));
    if (r != nullptr) {
        r->managed = t_pendingReader;
        // Consumed at once, so that another reader built on this thread does not take over the
        // same C# object.
        t_pendingReader = 0;
    }
    return static_cast<DDS::DataReader*>(r);
}

DDS_Long dropReader(void* held, const void*)
{
    // Undoes the casts of makeReader in reverse. The reader's batch goes with it, and so do the
    // pointers its last take handed out.
    delete static_cast<CSharpReader*>(static_cast<DDS::DataReader*>(held));
    return DDS_RETCODE_OK;
}

// Passes the hashing to C#, which knows where the key fields lie in the bytes. Returns 0 with the
// hash marked valid, or -1 with the valid flag untouched when there is no callback or the callback
// reports failure.
DDS_Long csharpKeyHash(const OpaqueType* type, const OpaqueSample* s, DDS_KeyHash_t* result)
{
    const CSharpType* t = static_cast<const CSharpType*>(type->binding);
    if (g_keyHash == nullptr) {
        return -1;
    }
    // A sample without data is hashed from its key bytes: with length 0 and keyLength 4, C# gets
    // the key, 4 and keyOnly 1. With length 20 it gets the data, 20 and keyOnly 0, whether or not
    // a key is present.
    const bool keyOnly = s->length == 0;
    if (g_keyHash(t->managed, keyOnly ? s->key : s->data, keyOnly ? s->keyLength : s->length, s->little ? 1 : 0,
                  keyOnly ? 1 : 0, result->value) != 0) {
        return -1;
    }
    result->valid = DDS_BOOLEAN_TRUE;
    return 0;
}

// Gives null for a reader of another class, for a null pointer and for a reader without a C#
// handle, so callers need one check.
CSharpReader* readerOf(DDS::DataReader* reader)
{
    CSharpReader* r = dynamic_cast<CSharpReader*>(reader);
    return r != nullptr && r->managed != 0 ? r : nullptr;
}

// The one listener of all C# readers: every event goes to the C# reader's dispatcher.
class Listener : public DDS::DataReaderListener {
public:
    void on_data_available(DDS::DataReader* reader) override { call(reader, DDS_DATA_AVAILABLE_STATUS, 0, 0, 0, 0); }
    void on_requested_deadline_missed(DDS::DataReader* reader, const DDS_RequestedDeadlineMissedStatus& s) override
    {
        call(reader, DDS_REQUESTED_DEADLINE_MISSED_STATUS, s.total_count, s.total_count_change, 0, 0);
    }
    void on_requested_incompatible_qos(DDS::DataReader* reader, const DDS_RequestedIncompatibleQosStatus& s) override
    {
        call(reader, DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, s.total_count, s.total_count_change, s.last_policy_id, 0);
    }
    void on_sample_rejected(DDS::DataReader* reader, const DDS_SampleRejectedStatus& s) override
    {
        call(reader, DDS_SAMPLE_REJECTED_STATUS, s.total_count, s.total_count_change, s.last_reason, 0);
    }
    void on_liveliness_changed(DDS::DataReader* reader, const DDS_LivelinessChangedStatus& s) override
    {
        // The order differs from the other statuses: both totals first, then both changes. When
        // the only live writer loses its liveliness, C# gets 0, 1, -1, 1.
        call(reader, DDS_LIVELINESS_CHANGED_STATUS, s.alive_count, s.not_alive_count, s.alive_count_change,
             s.not_alive_count_change);
    }
    void on_subscription_matched(DDS::DataReader* reader, const DDS_SubscriptionMatchedStatus& s) override
    {
        call(reader, DDS_SUBSCRIPTION_MATCHED_STATUS, s.total_count, s.total_count_change, s.current_count,
             s.current_count_change);
    }
    void on_sample_lost(DDS::DataReader* reader, const DDS_SampleLostStatus& s) override
    {
        call(reader, DDS_SAMPLE_LOST_STATUS, s.total_count, s.total_count_change, 0, 0);
    }

private:
    static void call(DDS::DataReader* reader, int kind, int a, int b, int c, int d)
    {
        CSharpReader* r = readerOf(reader);
        if (r != nullptr && g_status != nullptr) {
            g_status(r->managed, static_cast<DDS::DataReader*>(r), kind, a, b, c, d);
        }
    }
};

Listener g_listener;

DDS::DataReaderListener* listenerFor(int hasListener)
{
    // A null listener means none in DDS, so hasListener 0 in qncs_set_listener removes the one
    // installed.
    return hasListener != 0 ? &g_listener : nullptr;
}

// The QoS slots C# passes: reliability, blocking sec and nanosec, history, depth, durability.
enum QosSlot { kReliability, kBlockSec, kBlockNsec, kHistory, kDepth, kDurability, kQosSlots };

// Overwrites just the policies that have a slot. The rest of q keeps what the caller loaded, which
// is why the create functions fetch the publisher's or subscriber's defaults first.
template <class Q>
void toNative(Q& q, const QN_INT32* v)
{
    q.reliability.kind = static_cast<DDS_ReliabilityQosPolicyKind>(v[kReliability]);
    q.reliability.max_blocking_time.sec = v[kBlockSec];
    q.reliability.max_blocking_time.nanosec = static_cast<DDS_ULong>(v[kBlockNsec]);
    q.history.kind = static_cast<DDS_HistoryQosPolicyKind>(v[kHistory]);
    q.history.depth = v[kDepth];
    q.durability.kind = static_cast<DDS_DurabilityQosPolicyKind>(v[kDurability]);
}

template <class Q>
void fromNative(const Q& q, QN_INT32* v)
{
    v[kReliability] = static_cast<QN_INT32>(q.reliability.kind);
    v[kBlockSec] = q.reliability.max_blocking_time.sec;
    // The unsigned value keeps its bits in the signed slot: 0xFFFFFFFF goes out as -1, and
    // toNative turns it back into 0xFFFFFFFF.
    v[kBlockNsec] = static_cast<QN_INT32>(q.reliability.max_blocking_time.nanosec);
    v[kHistory] = static_cast<QN_INT32>(q.history.kind);
    v[kDepth] = q.history.depth;
    v[kDurability] = static_cast<QN_INT32>(q.durability.kind);
}

// Writes four values to out on success and leaves out untouched otherwise. s has to stay a
// reference: callers fill it in the call that produces rc, within the same argument list, so a
// copy could be taken before it is filled.
template <class S>
int putMatched(DDS_ReturnCode_t rc, const S& s, QN_INT32* out)
{
    if (rc == DDS_RETCODE_OK) {
        out[0] = static_cast<QN_INT32>(s.total_count);
        out[1] = s.total_count_change;
        out[2] = static_cast<QN_INT32>(s.current_count);
        out[3] = s.current_count_change;
    }
    return rc;
}

}  // namespace

// ---- callbacks, factory and participant

QNCS_API void qncs_set_callbacks(KeyHashFn keyHash, StatusFn status)
{
    // Native pointers do not keep C# delegates from being collected, so the C# side must hold on
    // to both for as long as calls can arrive.
    g_keyHash = keyHash;
    g_status = status;
}

QNCS_API void* qncs_factory_get_instance()
{
    return DDS::DomainParticipantFactory::get_instance();
}

QNCS_API int qncs_factory_finalize()
{
    return DDS::DomainParticipantFactory::finalize_instance();
}

QNCS_API void* qncs_create_participant(void* factory, int domain)
{
    if (factory == nullptr || domain < 0) {
        return nullptr;
    }
    // The participant gets no listener; events reach C# through the listeners of its readers.
    return static_cast<DDS::DomainParticipantFactory*>(factory)->create_participant(
        static_cast<DDS::DomainId_t>(domain), DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
}

// DDS refuses to delete a participant that still contains entities, so
// qncs_delete_contained_entities or single deletions come first.
QNCS_API int qncs_delete_participant(void* factory, void* dp)
{
    if (factory == nullptr || dp == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return static_cast<DDS::DomainParticipantFactory*>(factory)->delete_participant(
        static_cast<DDS::DomainParticipant*>(dp));
}

// Ends the publishers, subscribers, topics, writers and readers below the participant, so C# must
// drop their handles and any batch pointers from those readers.
QNCS_API int qncs_delete_contained_entities(void* dp)
{
    return dp == nullptr ? DDS_RETCODE_BAD_PARAMETER
                         : static_cast<DDS::DomainParticipant*>(dp)->delete_contained_entities();
}

QNCS_API void* qncs_create_publisher(void* dp)
{
    return dp == nullptr ? nullptr
                         : static_cast<DDS::DomainParticipant*>(dp)->create_publisher(DDS::PUBLISHER_QOS_DEFAULT,
                                                                                      nullptr, 0);
}

QNCS_API void* qncs_create_subscriber(void* dp)
{
    return dp == nullptr ? nullptr
                         : static_cast<DDS::DomainParticipant*>(dp)->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT,
                                                                                       nullptr, 0);
}

// ---- types and topics

// Kept for the life of the process, one per C# type support: a participant
// may hold the plugin until it is deleted.
QNCS_API void* qncs_new_type(intptr_t managed, const char* name, int hasKey, QN_UINT32 maxSize, QN_UINT32 maxKeySize)
{
    if (name == nullptr) {
        return nullptr;
    }
    CSharpType* t = new (std::nothrow) CSharpType;
    if (t == nullptr) {
        return nullptr;
    }
    t->name = name;
    t->managed = managed;
    // The create and destroy hooks work in pairs: what makeWriter or makeReader allocates is freed
    // by dropWriter or dropReader.
    OpaqueTypeHooks hooks;
    hooks.keyHash = csharpKeyHash;
    hooks.createWriter = makeWriter;
    hooks.destroyWriter = dropWriter;
    hooks.createReader = makeReader;
    hooks.destroyReader = dropReader;
    // The last argument has to be t, as csharpKeyHash casts the type's binding back to CSharpType.
    OpaqueTypeInit(&t->opaque, hasKey != 0, maxSize, maxKeySize, hooks, t);
    return t;
}

QNCS_API int qncs_register_type(void* type, void* dp, const char* name)
{
    if (type == nullptr || dp == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return static_cast<CSharpType*>(type)->cpp.register_type(static_cast<DDS::DomainParticipant*>(dp), name);
}

// The type string must be a name already registered with this same participant through
// qncs_register_type.
QNCS_API void* qncs_create_topic(void* dp, const char* topic, const char* type)
{
    if (dp == nullptr || topic == nullptr || type == nullptr) {
        return nullptr;
    }
    return static_cast<DDS::DomainParticipant*>(dp)->create_topic(topic, type, DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
}

// ---- writers

QNCS_API int qncs_default_writer_qos(void* pub, QN_INT32* out)
{
    if (pub == nullptr || out == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The QoS struct is set up and released by explicit calls, so nothing returns between Initial
    // and Destroy. The other functions here that use a QoS struct keep to the same pattern.
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    DDS_ReturnCode_t rc = static_cast<DDS::Publisher*>(pub)->get_default_datawriter_qos(q);
    if (rc == DDS_RETCODE_OK) {
        fromNative(q, out);
    }
    DDS_DataWriterQosDestroy(&q);
    return rc;
}

QNCS_API void* qncs_create_writer(void* pub, void* topic, const QN_INT32* qos)
{
    if (pub == nullptr || topic == nullptr || qos == nullptr) {
        return nullptr;
    }
    DDS::Publisher* p = static_cast<DDS::Publisher*>(pub);
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    CSharpWriter* w = nullptr;
    if (p->get_default_datawriter_qos(q) == DDS_RETCODE_OK) {
        toNative(q, qos);
        // Creation reaches makeWriter through the type's hooks. The dynamic_cast passes a null
        // from a failed creation on as null, and also gives null for a writer of another class.
        w = dynamic_cast<CSharpWriter*>(p->create_datawriter(static_cast<DDS::Topic*>(topic), q, nullptr, 0));
    }
    DDS_DataWriterQosDestroy(&q);
    return w;
}

// Tells C# which byte order the participant's QoS asks for. There is no error result: a null
// writer, a missing parent or a failed QoS query all give 1, little endian.
QNCS_API int qncs_writer_little_endian(void* writer)
{
    DDS::Publisher* p = writer == nullptr ? nullptr : static_cast<CSharpWriter*>(writer)->get_publisher();
    DDS::DomainParticipant* dp = p == nullptr ? nullptr : p->get_participant();
    if (dp == nullptr) {
        return 1;
    }
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    int little = 1;
    if (dp->get_qos(q) == DDS_RETCODE_OK) {
        little = q.rtps_message_little_endian ? 1 : 0;
    }
    DDS_DomainParticipantQosDestroy(&q);
    return little;
}

// The bytes are borrowed for the call: the library copies what it keeps.
QNCS_API int qncs_write(void* writer, QN_INT8* data, int length, int little, QN_INT8* key, int keyLength,
                        const QN_UINT8* keyHash)
{
    // keyLength counts only when a key is given. A length of 0 is accepted, but data must still be
    // non-null.
    if (writer == nullptr || data == nullptr || length < 0 || (key != nullptr && keyLength < 0)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    OpaqueSample s;
    s.data = data;
    s.length = static_cast<QN_UINT32>(length);
    s.little = little != 0;
    if (key != nullptr) {
        s.key = key;
        s.keyLength = static_cast<QN_UINT32>(keyLength);
    }
    // Exactly 16 bytes are read from keyHash. Without it hasKeyHash is not set here, and the hash
    // is left to the csharpKeyHash hook.
    if (keyHash != nullptr) {
        memcpy(s.keyHash.value, keyHash, 16);
        s.keyHash.valid = DDS_BOOLEAN_TRUE;
        s.hasKeyHash = true;
    }
    // The nil handle names no instance, so the instance follows from the sample's key. s lives on
    // this stack frame and points at the caller's bytes.
    return static_cast<CSharpWriter*>(writer)->get_impl()->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr,
                                                                             nullptr);
}

QNCS_API int qncs_writer_matched(void* writer, QN_INT32* out)
{
    if (writer == nullptr || out == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_PublicationMatchedStatus s = {};
    return putMatched(static_cast<CSharpWriter*>(writer)->get_impl()->get_publication_matched_status(s), s, out);
}

QNCS_API int qncs_wait_for_acknowledgments(void* writer, int sec, int nanosec)
{
    if (writer == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Duration_t d;
    d.sec = sec;
    d.nanosec = static_cast<DDS_ULong>(nanosec);
    // Blocks the calling thread until the matched reliable readers have acknowledged or the time
    // is up.
    return static_cast<CSharpWriter*>(writer)->get_impl()->wait_for_acknowledgments(d);
}

// ---- readers

QNCS_API int qncs_default_reader_qos(void* sub, QN_INT32* out)
{
    if (sub == nullptr || out == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DDS_ReturnCode_t rc = static_cast<DDS::Subscriber*>(sub)->get_default_datareader_qos(q);
    if (rc == DDS_RETCODE_OK) {
        fromNative(q, out);
    }
    DDS_DataReaderQosDestroy(&q);
    return rc;
}

// `managed` is held by the reader from its creation on, so that no listener call finds it missing.
QNCS_API void* qncs_create_reader(void* sub, void* topic, const QN_INT32* qos, intptr_t managed, int hasListener,
                                  QN_UINT32 mask)
{
    // A managed value of 0 is refused because readerOf reads it as no C# object and would drop the
    // reader's events.
    if (sub == nullptr || topic == nullptr || qos == nullptr || managed == 0) {
        return nullptr;
    }
    DDS::Subscriber* s = static_cast<DDS::Subscriber*>(sub);
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    CSharpReader* r = nullptr;
    if (s->get_default_datareader_qos(q) == DDS_RETCODE_OK) {
        toNative(q, qos);
        t_pendingReader = managed;
        r = dynamic_cast<CSharpReader*>(
            s->create_datareader(static_cast<DDS::Topic*>(topic), q, listenerFor(hasListener), mask));
        // Cleared here too, for a creation that failed before makeReader ran; otherwise the next
        // reader built on this thread could pick up the old handle.
        t_pendingReader = 0;
    }
    DDS_DataReaderQosDestroy(&q);
    return r;
}

QNCS_API int qncs_set_listener(void* reader, int hasListener, QN_UINT32 mask)
{
    if (reader == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return static_cast<CSharpReader*>(reader)->get_impl()->set_listener(listenerFor(hasListener), mask);
}

QNCS_API int qncs_reader_matched(void* reader, QN_INT32* out)
{
    if (reader == nullptr || out == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_SubscriptionMatchedStatus s = {};
    return putMatched(static_cast<CSharpReader*>(reader)->get_impl()->get_subscription_matched_status(s), s, out);
}

// One take under the given masks: the reader lends its samples, their bytes
// are copied into the reader's batch, which stays valid until its next take.
QNCS_API int qncs_take(void* reader, int max, QN_UINT32 sampleMask, QN_UINT32 viewMask, QN_UINT32 instanceMask,
                       QN_INT8** bytes, int* bytesLength, QN_INT32** meta, QN_INT8** handles, int* count)
{
    // max must be positive, so the DDS value for unlimited, -1, is refused as well.
    if (reader == nullptr || max <= 0 || bytes == nullptr || bytesLength == nullptr || meta == nullptr ||
        handles == nullptr || count == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    CSharpReader* r = static_cast<CSharpReader*>(reader);
    *count = 0;
    // The count is already 0 here, so a take that fails or finds nothing reports no samples and
    // leaves the other outputs alone. Refilling the batch ends the pointers of the previous take,
    // so takes on one reader must not overlap, and C# must be done with the old bytes first.
    DDS_ReturnCode_t rc = OpaqueTake(r->get_impl(), max, sampleMask, viewMask, instanceMask, r->batch);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    *bytes = r->batch.bytes.data();
    *bytesLength = static_cast<int>(r->batch.bytes.size());
    *meta = r->batch.meta.data();
    *handles = r->batch.handles.data();
    *count = r->batch.count();
    // The pointers lead into vectors the reader owns: C# reads them and frees nothing.
    return DDS_RETCODE_OK;
}
