// Text forms of identity values, string sequences and property lists.
#include "QNTypeToString.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "DataReaderImpl.h"
#include "QNLog.h"
#include "QNNetwork.h"

namespace {

// Stands in for a missing value, so a result can go straight to a %s conversion. Returning this
// constant leaves the thread's buffer alone, so a text made there by an earlier call stays
// readable.
const char* const s_null = "null";

// Appends to buffer[size] at *used; a text beyond the limit is cut there.
// False when the formatting routine itself fails.
bool appendf(char* buffer, size_t size, size_t* used, const char* format, ...) __attribute__((format(printf, 4, 5)));
bool appendf(char* buffer, size_t size, size_t* used, const char* format, ...)
{
    // A full buffer counts as success, not failure: nothing is written and callers carry on. The
    // test also keeps the later size - *used at 2 or more, so that subtraction can't wrap around.
    if (*used + 1 >= size) {
        return true;
    }
    va_list args;
    va_start(args, format);
    // The return value is the length the whole text would need, not what was stored, so it has to
    // be capped before it is added to *used. With size 64 and *used 60, a 10-character text stores
    // 3 characters and a terminator; *used becomes 63, and the next call stops at the test above.
    int n = vsnprintf(buffer + *used, size - *used, format, args);
    va_end(args);
    // On this path *used keeps its old value, so a later append would start again at the same
    // place.
    if (n < 0) {
        QNDDS_LOG(QNLOG_WARNING, "content is too long.");
        return false;
    }
    *used += (size_t)n < size - *used ? (size_t)n : size - *used - 1;
    return true;
}

// Writes three groups of eight hex digits, 30 characters and a terminator, so the 33-byte buffers
// of both callers hold the whole text. The caller supplies the buffer, which lets the public twins
// share one format.
const char* prefixText(const GuidPrefix_t* prefix, char* buffer, size_t size)
{
    if (prefix == NULL) {
        return s_null;
    }
    size_t used = 0;
    // Leaves a terminated empty string behind in case the append adds nothing.
    buffer[0] = '\0';
    appendf(buffer, size, &used, "(%08x)(%08x)(%08x)", prefix->m_hostId, prefix->m_processId,
            prefix->m_participantId);
    return buffer;
}

// The entity id is folded into one 32-bit number and becomes the fourth group after the three of
// the prefix. That makes 40 characters and a terminator, within the 43 bytes both callers pass.
const char* guidText(const GUID_t* guid, char* buffer, size_t size)
{
    if (guid == NULL) {
        return s_null;
    }
    size_t used = 0;
    buffer[0] = '\0';
    appendf(buffer, size, &used, "(%08x)(%08x)(%08x)(%08x)", guid->m_prefix.m_hostId, guid->m_prefix.m_processId,
            guid->m_prefix.m_participantId, EntityIdToUINT32(&guid->m_entityId));
    return buffer;
}

// The 16 value bytes are printed in array order as 32 hex digits without gaps.
const char* handleText(const DDS_InstanceHandle_t* h, char* buffer, size_t size)
{
    // An invalid handle reads the same as a missing one. The value bytes are formatted only for a
    // handle marked valid, which is why the text can start with a constant 1.
    if (h == NULL || !h->valid) {
        return s_null;
    }
    size_t used = 0;
    buffer[0] = '\0';
    const QN_UINT8* v = h->value;
    appendf(buffer, size, &used, "%u:%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x",
            1u, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
            v[13], v[14], v[15]);
    return buffer;
}

}  // namespace

const char* GuidPrefixToString(const GuidPrefix_t* prefix)
{
    // Being thread_local, the buffer is not disturbed by other threads, but a second call in the
    // same thread overwrites it. The pointer must not outlive the thread; copy the text to keep it
    // longer.
    static thread_local char s_text[33];
    return prefixText(prefix, s_text, sizeof(s_text));
}

const char* GuidPrefixToString2(const GuidPrefix_t* prefix)
{
    // A separate array from the one in GuidPrefixToString. Sharing one would make a message with
    // two prefixes show the same prefix twice.
    static thread_local char s_text[33];
    return prefixText(prefix, s_text, sizeof(s_text));
}

const char* GuidToString(const GUID_t* guid)
{
    static thread_local char s_text[43];
    return guidText(guid, s_text, sizeof(s_text));
}

const char* GuidToString2(const GUID_t* guid)
{
    static thread_local char s_text[43];
    return guidText(guid, s_text, sizeof(s_text));
}

const char* InstanceHandleToString(const DDS_InstanceHandle_t* handle)
{
    static thread_local char s_text[110];
    return handleText(handle, s_text, sizeof(s_text));
}

const char* InstanceHandleToString2(const DDS_InstanceHandle_t* handle)
{
    static thread_local char s_text[110];
    return handleText(handle, s_text, sizeof(s_text));
}

// Gives a header line and then one line per string. An owned sequence of "a" and a null string
// with maximum 2 gives "ownership(1) length(2) maximum(2):", then "a", then "null". Several QoS
// formatters below call this function, so they overwrite a text the same thread got from it
// earlier.
const char* QNStringSeqToString(const DDS_StringSeq* seq)
{
    static thread_local char s_text[8321];
    if (seq == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    if (!appendf(s_text, sizeof(s_text), &used, "ownership(%u) length(%u) maximum(%u):\n", (unsigned)seq->_owned,
                 (unsigned)seq->_length, (unsigned)seq->_maximum)) {
        return s_text;
    }
    // The test on used ends the loop once the buffer is full. appendf reports success in that
    // state, so without the test a long sequence would be walked to its end for nothing.
    for (DDS_ULong i = 0; i < seq->_length && used + 1 < sizeof(s_text); ++i) {
        DDS_String* slot = DDS_StringSeq_get_reference(seq, i);
        // Both a missing slot and a null string in a slot are printed as "null", so the number of
        // lines still matches the length as long as the text fits.
        const char* text = slot != NULL && *slot != NULL ? *slot : s_null;
        if (!appendf(s_text, sizeof(s_text), &used, "%s\n", text)) {
            break;
        }
    }
    return s_text;
}

// The size comes first on its own line and the pairs follow on one line. One property with name
// "a" and no value gives "size(1)", a line break and "name(a), value(null) ".
const char* PropertyListToString(const DDS_PropertyList* list)
{
    static thread_local char s_text[16492];
    if (list == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    if (!appendf(s_text, sizeof(s_text), &used, "size(%u)\n", (unsigned)list->size)) {
        return s_text;
    }
    // As with string sequences, the loop has to watch for a full buffer itself, because appendf
    // returns true then.
    for (QN_UINT32 i = 0; i < list->size && used + 1 < sizeof(s_text); ++i) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
        if (!appendf(s_text, sizeof(s_text), &used, "name(%s), value(%s) ", p->name != NULL ? p->name : s_null,
                     p->value != NULL ? p->value : s_null)) {
            break;
        }
    }
    return s_text;
}

/* ------------------------------------------------- QoS record text forms */

namespace {

// Opaque bytes as text: up to the length, and so up to a first zero byte.
class BytesText {
public:
    // A char sequence carries a length but no terminator, so %s can't be used on its buffer
    // directly. The bytes are copied into a block one longer than the sequence and closed with a
    // zero. The bytes 41 42 00 43 with length 4 are all copied, yet print as "AB".
    explicit BytesText(const DDS_CharSeq& seq)
    {
        const DDS_ULong n = seq._length;
        m_text = static_cast<char*>(QNMalloc(NULL, n + 1));
        if (m_text != NULL) {
            if (n != 0 && seq._contiguousBuffer != NULL) {
                memcpy(m_text, seq._contiguousBuffer, n);
            }
            m_text[n] = '\0';
        }
    }
    // The block belongs to this object alone. The formatters keep the object as a local, so it
    // lives until their text has been written to the static buffer, and the returned pointer does
    // not depend on it.
    ~BytesText() { QNDealloc(NULL, m_text); }
    // A copy would hold the same pointer, and both destructors would release it.
    BytesText(const BytesText&) = delete;
    BytesText& operator=(const BytesText&) = delete;
    // When the allocation failed the text is empty, so the rest of the record is still printed.
    const char* c_str() const { return m_text != NULL ? m_text : ""; }

private:
    // Owned block from QNMalloc, or null after a failed allocation.
    char* m_text;
};

}  // namespace

const char* DomainParticipantFactoryQosToString(const DDS_DomainParticipantFactoryQos* qos)
{
    static thread_local char s_text[1056];
    if (qos == NULL) {
        return s_null;
    }
    // The default is recognised by its address, not by its contents. A copy of the default record
    // is printed field by field.
    if (qos == &DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT) {
        return "default";
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used, "entity_factory(%u)", (unsigned)qos->entity_factory.autoenable_created_entities);
    return s_text;
}

// Durations appear as (seconds, nanoseconds), here and in the other QoS texts. The whole record is
// formatted by a single append, so whatever does not fit is lost from the end: user data of 600
// printable characters alone exceeds the 500 bytes, and the message statistics that follow it are
// then missing from the text.
const char* DomainParticipantQosToString(const DDS_DomainParticipantQos* qos)
{
    static thread_local char s_text[500];
    if (qos == NULL) {
        return s_null;
    }
    if (qos == &DDS_DOMAINPARTICIPANT_QOS_DEFAULT) {
        return "default";
    }
    const DDS_DiscoveryConfigQosPolicy& d = qos->discovery_config;
    const DDS_MsgStatisticsInfoQosPolicy& m = qos->message_staticstics_info_config;
    BytesText userData(qos->user_data.value);
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "entity_factory(%u), discovery_config(participant_liveliness_assert_period(%d, %u), "
            "participant_liveliness_lease_duration(%d, %u)), user_data(%s), message_staticstics_info_config(enable(%u), "
            "send_period(%d, %u))",
            (unsigned)qos->entity_factory.autoenable_created_entities, d.participant_liveliness_assert_period.sec,
            d.participant_liveliness_assert_period.nanosec, d.participant_liveliness_lease_duration.sec,
            d.participant_liveliness_lease_duration.nanosec, userData.c_str(), (unsigned)m.enable, m.send_period.sec,
            m.send_period.nanosec);
    return s_text;
}

// There is no shortcut for a default record here, so any non-null record is printed in full. The
// partition names come from QNStringSeqToString, with its header and line breaks, and are placed
// before the group data.
const char* PublisherQosToString(const DDS_PublisherQos* qos)
{
    static thread_local char s_text[826];
    if (qos == NULL) {
        return s_null;
    }
    // Has to be declared before the append and stay alive through it, since c_str() points into
    // its block.
    BytesText groupData(qos->group_data.value);
    size_t used = 0;
    s_text[0] = '\0';
    // The nested sequence text can be up to 8320 characters long, far more than this buffer. A
    // long partition list therefore cuts off itself and the fields behind it.
    appendf(s_text, sizeof(s_text), &used,
            "presentation: {access_scope(%u), coherent_access(%u), ordered_access(%u)}, partition: {name(%s)}, "
            "group_data: {value(%s)}, entity_factory: {autoenable_created_entities(%u)}, asynchronous_publisher: "
            "{disable_asynchronous_write(%u), disable_asynchronous_batch(%u)}",
            (unsigned)qos->presentation.access_scope, (unsigned)qos->presentation.coherent_access,
            (unsigned)qos->presentation.ordered_access, QNStringSeqToString(&qos->partition.name), groupData.c_str(),
            (unsigned)qos->entity_factory.autoenable_created_entities,
            (unsigned)qos->asynchronous_publisher.disable_asynchronous_write,
            (unsigned)qos->asynchronous_publisher.disable_asynchronous_batch);
    return s_text;
}

// Works like PublisherQosToString with other punctuation and without the asynchronous publisher
// settings. Both use the one QNStringSeqToString buffer of the thread, but each copies the text
// into its own buffer before returning, so their results can appear in the same message.
const char* SubscriberQosToString(const DDS_SubscriberQos* qos)
{
    static thread_local char s_text[710];
    if (qos == NULL) {
        return s_null;
    }
    BytesText groupData(qos->group_data.value);
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "presentation:{access_scope(%u) coherent_access(%u) ordered_access(%u)} partition:{name(%s)} "
            "group_data:{value(%s)} entity_factory{autoenable_created_entities(%u)}",
            (unsigned)qos->presentation.access_scope, (unsigned)qos->presentation.coherent_access,
            (unsigned)qos->presentation.ordered_access, QNStringSeqToString(&qos->partition.name), groupData.c_str(),
            (unsigned)qos->entity_factory.autoenable_created_entities);
    return s_text;
}

// Prints four policies: durability, durability service, history and resource limits. All values
// are numbers, so no allocation is needed and the length varies only with the number of digits.
const char* TopicQosToString(const DDS_TopicQos* qos)
{
    static thread_local char s_text[483];
    if (qos == NULL) {
        return s_null;
    }
    // These references only shorten the argument list; they point into *qos and copy nothing.
    const DDS_DurabilityServiceQosPolicy& s = qos->durability_service;
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "durability: {kind(%u)}, durability_service: {service_cleanup_delay(%d, %u), history_kind(%d), "
            "history_depth(%d), max_samples(%d), max_instances(%d), max_samples_per_insatance(%d)}, history: "
            "{kind(%d), depth(%d)}, resource_limits: {max_samples(%d), max_instances(%d), "
            "max_samples_per_instance(%d), initial_samples(%d), max_prealloc_sample_size(%d)} ",
            (unsigned)qos->durability.kind, s.service_cleanup_delay.sec, s.service_cleanup_delay.nanosec,
            (int)s.history_kind, s.history_depth, s.max_samples, s.max_instances, s.max_samples_per_instance,
            (int)qos->history.kind, qos->history.depth, r.max_samples, r.max_instances, r.max_samples_per_instance,
            r.initial_samples, r.max_prealloc_sample_size);
    return s_text;
}

// One format string covers the whole record, and its conversions are matched to the arguments
// purely by position. A new field needs its conversion and its argument at the same place in both
// lists. Most values are integers, so a swapped pair would compile and print under the wrong
// labels.
const char* DataWriterQosToString(const DDS_DataWriterQos* qos)
{
    static thread_local char s_text[2582];
    if (qos == NULL) {
        return s_null;
    }
    const DDS_DurabilityServiceQosPolicy& s = qos->durability_service;
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    const DDS_WriterDataLifecycleQosPolicy& l = qos->writer_data_lifecycle;
    const DDS_BatchQosPolicy& b = qos->batch;
    const DDS_RtpsReliableWriterProtocol& p = qos->protocol.rtps_reliable_writer;
    const DDS_DataWriterResourceLimitsQosPolicy& w = qos->writer_resource_limits;
    const DDS_DataWriterMessageModeQosPolicy& m = qos->message_mode;
    // User data sits in the middle of the record. Long data pushes ownership, batch, protocol and
    // the later policies towards the cut at the end of the buffer.
    BytesText userData(qos->user_data.value);
    size_t used = 0;
    s_text[0] = '\0';
    // Enumerations and flags are cast to int or unsigned because a variable argument must have
    // exactly the type its conversion expects. The receive addresses come last, so a long address
    // list can cut only itself.
    appendf(s_text, sizeof(s_text), &used,
            "durability: {kind(%d)}, durability_service: {service_cleanup_delay(%d, %u), history_kind(%d), "
            "history_depth(%d), max_samples(%d), max_instances(%d), max_samples_per_instance(%d)}, deadline: "
            "{period(%d ,%u)}, latency_budget: {duration(%d, %u)}, liveliness: {kind(%u), lease_duration(%d, %u)}, "
            "reliability: {kind(%d), max_blocking_time(%d, %u)},destination_order: {kind(%u)}, history: {kind(%d), "
            "depth(%d)}, resource_limits: {max_samples(%d), max_instances(%d), max_samples_per_instance(%d), "
            "initial_sample(%d), max_prealloc_sample_size(%d)}, transport_priority: {value(%d)}, lifespan: "
            "{duration(%d, %u)}, user_data: {value(%s)}, ownership: {kind(%d)}, ownership_strength: {value(%d)},  "
            "writer_data_lifecycle: {autodispose_unregistered_instances(%d), autopurge_unregistered_instance_delay(%d, "
            "%u), autopurge_disposed_instance_delay(%d, %u)}, batch: {enable(%d), max_data_bytes(%d), "
            "max_meta_data_bytes(%d), max_samples(%d), max_flush_delay(%d, %u), source_timestamp_resolution(%d, %u), "
            "thread_safe_write(%d)}, publish_mode: {kind(%d)}, protocol: {push_on_write(%d), "
            "rtps_reliable_writer{heartbeat_period(%d, %u), fastheartbeat_period(%d, %u), "
            "heartbeats_per_max_samples(%d)}}, writer_resource_limits: {initial_concurrent_blocking_threads(%d), "
            "max_concurrent_blocking_threads(%d), instance_replacement(%d), replace_empty_instances(%d), "
            "autoregister_instances(%d), max_batches(%d)}, message_mode: {without_timestamp(%d), "
            "without_inlineQos(%d), disallow_message_coalesce(%d), message_header_coalesce(%d)}, "
            "receive_addresses(%s)",
            (int)qos->durability.kind, s.service_cleanup_delay.sec, s.service_cleanup_delay.nanosec,
            (int)s.history_kind, s.history_depth, s.max_samples, s.max_instances, s.max_samples_per_instance,
            qos->deadline.period.sec, qos->deadline.period.nanosec, qos->latency_budget.duration.sec,
            qos->latency_budget.duration.nanosec, (unsigned)qos->liveliness.kind, qos->liveliness.lease_duration.sec,
            qos->liveliness.lease_duration.nanosec, (int)qos->reliability.kind, qos->reliability.max_blocking_time.sec,
            qos->reliability.max_blocking_time.nanosec, (unsigned)qos->destination_order.kind, (int)qos->history.kind,
            qos->history.depth, r.max_samples, r.max_instances, r.max_samples_per_instance, r.initial_samples,
            r.max_prealloc_sample_size, qos->transport_priority.value, qos->lifespan.duration.sec,
            qos->lifespan.duration.nanosec, userData.c_str(), (int)qos->ownership.kind, qos->ownership_strength.value,
            (int)l.autodispose_unregistered_instances, l.autopurge_unregistered_instance_delay.sec,
            l.autopurge_unregistered_instance_delay.nanosec, l.autopurge_disposed_instance_delay.sec,
            l.autopurge_disposed_instance_delay.nanosec, (int)b.enable, b.max_data_bytes, b.max_meta_data_bytes,
            b.max_samples, b.max_flush_delay.sec, b.max_flush_delay.nanosec, b.source_timestamp_resolution.sec,
            b.source_timestamp_resolution.nanosec, (int)b.thread_safe_write, (int)qos->publish_mode.kind,
            (int)qos->protocol.push_on_write, p.heartbeat_period.sec, p.heartbeat_period.nanosec,
            p.fastheartbeat_period.sec, p.fastheartbeat_period.nanosec, p.heartbeats_per_max_samples,
            w.initial_concurrent_blocking_threads, w.max_concurrent_blocking_threads, (int)w.instance_replacement,
            (int)w.replace_empty_instances, (int)w.autoregister_instances, w.max_batches, (int)m.without_timestamp,
            (int)m.without_inlineQos, (int)m.disallow_message_coalesce, (int)m.message_header_coalesce,
            QNStringSeqToString(&qos->receive_addresses.addresses));
    return s_text;
}

// Two special records are answered by name before any field is read. They are told apart by
// address, so an equal copy of either one is printed field by field.
const char* DataReaderQosToString(const DDS_DataReaderQos* qos)
{
    static thread_local char s_text[1435];
    if (qos == NULL) {
        return s_null;
    }
    if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
        return "DDS_DATAREADER_QOS_DEFAULT";
    }
    if (qos == &DDS_DATAREADER_QOS_USE_TOPIC_QOS) {
        return "DDS_DATAREADER_QOS_USE_TOPIC_QOS";
    }
    // From here on the record is an ordinary one, and its text is built in one append as for the
    // writer.
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    const DDS_ReaderDataLifecycleQosPolicy& l = qos->reader_data_lifecycle;
    BytesText userData(qos->user_data.value);
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "durability: {kind(%d)}, deadline: {period(%d, %u)}, latency_budget: {duration(%d, %u)}, "
            "liveliness:{kind(%u), lease_duration(%d, %u)}, reliability: {kind(%d), max_blocking_time(%d, %u)}, "
            "destination_order: {kind(%u)}, history: {kind(%d), depth(%d)}, resource_limits: {max_samples(%d), "
            "max_instances(%d), max_samples_per_instance(%d), initial_samples(%d), max_prealloc_sample_size(%d)}, "
            "user_data: {value(%s)}, ownership: {kind(%u)}, time_based_filter: {minimum_separation(%d, %u)}, "
            "reader_data_lifecycle: {autopurge_nowritr_samples_delay(%d, %u), autopurge_disposed_samples_delay(%d, "
            "%u), purge_instance_with_not_read_samples(%d)}, type_compatibility: {kind(%d)}, receive_addresses(%s).",
            (int)qos->durability.kind, qos->deadline.period.sec, qos->deadline.period.nanosec,
            qos->latency_budget.duration.sec, qos->latency_budget.duration.nanosec, (unsigned)qos->liveliness.kind,
            qos->liveliness.lease_duration.sec, qos->liveliness.lease_duration.nanosec, (int)qos->reliability.kind,
            qos->reliability.max_blocking_time.sec, qos->reliability.max_blocking_time.nanosec,
            (unsigned)qos->destination_order.kind, (int)qos->history.kind, qos->history.depth, r.max_samples,
            r.max_instances, r.max_samples_per_instance, r.initial_samples, r.max_prealloc_sample_size,
            userData.c_str(), (unsigned)qos->ownership.kind, qos->time_based_filter.minimum_separation.sec,
            qos->time_based_filter.minimum_separation.nanosec, l.autopurge_nowriter_samples_delay.sec,
            l.autopurge_nowriter_samples_delay.nanosec, l.autopurge_disposed_samples_delay.sec,
            l.autopurge_disposed_samples_delay.nanosec, (int)l.purge_instance_with_not_read_samples,
            (int)qos->type_compatibility.kind, QNStringSeqToString(&qos->receive_addresses.addresses));
    return s_text;
}

// Lists where each buffer lies and how long it is, not its bytes; QNNetBufToStringDetails prints
// those. Zero buffers give "null", the same as a null array.
const char* QNNetBufToString(const QNNetBuf* buffers, unsigned count)
{
    static thread_local char s_text[296];
    if (buffers == NULL || count == 0) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    // No check for a full buffer is made: further appends write nothing, so extra entries only
    // cost loop passes.
    for (unsigned i = 0; i < count; ++i) {
        appendf(s_text, sizeof(s_text), &used, "base(%p) length(%u) ", static_cast<const void*>(buffers[i].content),
                buffers[i].length);
    }
    return s_text;
}

// Dumps the bytes as hex in rows of 16, each row handed to the log as one piece. With one buffer
// of 20 bytes and totalSize 18, the first row is sent when j reaches 16, the loop ends after two
// more bytes, and the short second row is sent by the test after the loop.
int QNNetBufToStringDetails(const QNNetBuf* buffers, unsigned count, unsigned totalSize)
{
    // A null array is treated as empty, so the record still appears and says bufferCount(0).
    if (buffers == NULL) {
        count = 0;
    }
    // Opens the record that QNLogEndLog closes. A return added between the two would leave it
    // open.
    QNLogBeginLog(QNLOG_ERROR, __FILE__, __FUNCTION__, __LINE__, true);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "bufferCount(%u):", count);
    // Counts across all buffers, so totalSize limits the whole dump and not each buffer. Once it
    // is used up, later buffers still get their line with index and length, but no bytes.
    unsigned printed = 0;
    for (unsigned i = 0; i < count; ++i) {
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "\nbuffer(%u) length(%u):", i,
                       buffers[i].length);
        const QN_UINT8* bytes = reinterpret_cast<const QN_UINT8*>(buffers[i].content);
        // Exactly one full row: a line break, 16 times two digits and a space, and the terminator,
        // 1 + 48 + 1 = 50. More bytes per row need a larger array and the same change in the
        // modulo test.
        char row[16 * 3 + 2];
        // Zero means that row holds nothing yet. The array is not initialised, so both places that
        // send it test used first.
        size_t used = 0;
        for (QN_UINT32 j = 0; j < buffers[i].length && printed < totalSize && bytes != NULL; ++j, ++printed) {
            // True at j = 0 as well, which starts the first row; there is no earlier row to send
            // then. Since j restarts with each buffer, a new buffer always begins a new row.
            if (j % 16 == 0) {
                if (used > 0) {
                    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", row);
                }
                used = 0;
                row[0] = '\0';
                appendf(row, sizeof(row), &used, "\n");
            }
            appendf(row, sizeof(row), &used, "%02x ", bytes[j]);
        }
        // Sends the last row, full or partial, which the loop leaves unsent because it sends a row
        // only when the next one starts.
        if (used > 0) {
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", row);
        }
    }
    QNLogEndLog();
    return 0;
}

// A header with no parts, or with a null part array, gives an empty text and not "null"; only a
// null header gives that.
const char* QNNetMsgHeaderToString(const QNNetSysBufs* header)
{
    static thread_local char s_text[64];
    if (header == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    for (size_t i = 0; i < header->msg_iovlen && header->msg_iov != NULL; ++i) {
        appendf(s_text, sizeof(s_text), &used, "%p %u", QNNetSysBufBase(header, i),
                (unsigned)QNNetSysBufLength(header, i));
    }
    return s_text;
}

namespace {

// Appends at *used instead of starting a text, so it serves both as a whole text and as the tail
// of a locator. The address is shown as four 32-bit words in hex and the port in decimal.
void appendSocksAddr(char* buffer, size_t size, size_t* used, const QNNetSocksAddr* a)
{
    appendf(buffer, size, used, "type(%u) port(%u) addr(%08x %08x %08x %08x) cpuId(%u)", a->type, a->port,
            a->addr.ulAddr[0], a->addr.ulAddr[1], a->addr.ulAddr[2], a->addr.ulAddr[3], a->cpuId);
}

}  // namespace

const char* QNNetSocksAddrToString(const QNNetSocksAddr* addr)
{
    static thread_local char s_text[96];
    if (addr == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendSocksAddr(s_text, sizeof(s_text), &used, addr);
    return s_text;
}

// Repeats the array length in every entry and shows only the first four address bytes. The port is
// in hex here: 7400 reads port(1ce8), while QNNetSocksAddrToString prints port(7400).
const char* QNNetSocksAddrArrayToString(const QNNetSocksAddr* addrs, unsigned length)
{
    static thread_local char s_text[3489];
    if (addrs == NULL || length == 0) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    for (unsigned i = 0; i < length; ++i) {
        const QN_UINT8* b = addrs[i].addr.ucAddr;
        // Ends early only when formatting fails. After the buffer is full the remaining passes add
        // nothing.
        if (!appendf(s_text, sizeof(s_text), &used, "length(%u) type(%u) port(%04x) addr(%02x %02x %02x %02x) cpuId(%u) ",
                     length, addrs[i].type, addrs[i].port, b[0], b[1], b[2], b[3], addrs[i].cpuId)) {
            break;
        }
    }
    return s_text;
}

// Joins the locator's own fields and its socket address through the shared used offset. Two ports
// appear in the result: the locator's in hex, then the address's in decimal.
const char* QNNetLocatorToString(const QNNetLocator* loc)
{
    static thread_local char s_text[165];
    if (loc == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used, "type(%u) port(%04x) del(%d) userKey(%u) ", (unsigned)loc->type, loc->port,
            (int)QNNetLocatorIsDel(loc), loc->userKey);
    appendSocksAddr(s_text, sizeof(s_text), &used, &loc->addr);
    return s_text;
}

// Each prefix is printed as 24 hex digits without separators, unlike the bracketed groups of
// GuidPrefixToString, so a search for one form does not find the other. The timestamp is printed
// whatever m_haveTimestamp says, so read the two together.
const char* RTPSReceiverToString(const RTPSReceiver* self)
{
    static thread_local char s_text[161];
    if (self == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "RTPSReceiver m_localPrefix(%08x%08x%08x) m_destGuidPrefix(%08x%08x%08x) m_haveTimestamp(%u) "
            "m_timestamp(%d %u)",
            self->m_localPrefix.m_hostId, self->m_localPrefix.m_processId, self->m_localPrefix.m_participantId,
            self->m_destGuidPrefix.m_hostId, self->m_destGuidPrefix.m_processId,
            self->m_destGuidPrefix.m_participantId, (unsigned)self->m_haveTimestamp, self->m_timestamp.sec,
            self->m_timestamp.nanosec);
    return s_text;
}

// Sends one piece of an open record, so it belongs between QNLogBeginLog and QNLogEndLog. The
// function name and line are those of the place where the macro is used. kTypeToStringPath may be
// defined below it because the name is looked up only on expansion.
#define TTS_PIECE(...) \
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kTypeToStringPath, __FUNCTION__, __LINE__, __VA_ARGS__)

// A fixed text in place of __FILE__, whose value depends on how the compiler was called.
static const char* const kTypeToStringPath = "qndds/src/QNDDSCoreImplement/QNTypeToString";

// Prints the sequence numbers first and then one entry per slot of the receive window. It takes no
// lock on the list, so the caller must keep the list from changing meanwhile.
void WriterSampleListPrintData(const WriterSampleList* w)
{
    // Leaves before the record is opened, so begin and end stay paired.
    if (w == NULL) {
        return;
    }
    QNLogBeginLog(QNLOG_ERROR, kTypeToStringPath, __FUNCTION__, __LINE__, true);
    // GuidToString writes to the thread's buffer here, which replaces a text the caller may still
    // hold from it.
    TTS_PIECE("writer(%s) recv state:\n", GuidToString(&w->m_writerId));
    // The two halves of a 64-bit sequence number are printed side by side; the dot is not a
    // decimal point. 1.5 means high 1 and low 5, that is 4294967296 + 5 = 4294967301.
    TTS_PIECE("m_expectNum(%d.%u)\n", (int)w->m_expectNum.high, (unsigned)w->m_expectNum.low);
    TTS_PIECE("m_deliveringNum(%d.%u)\n", (int)w->m_deliveringNum.high, (unsigned)w->m_deliveringNum.low);
    TTS_PIECE("m_maxReservedSeqNum(%d.%u)\n", (int)w->m_maxReservedSeqNum.high,
              (unsigned)w->m_maxReservedSeqNum.low);
    TTS_PIECE("m_maxSeqNum(%d.%u)\n", (int)w->m_maxSeqNum.high, (unsigned)w->m_maxSeqNum.low);
    TTS_PIECE("m_recvWindowSize(%d)\n", (int)w->m_recvWindowSize);
    // Without a sample array no slots are listed, whatever the window size says. The offset is the
    // index in the array, and the pointer is the node stored there.
    for (QN_UINT32 i = 0; w->m_recvedSamples != NULL && i < w->m_recvWindowSize; ++i) {
        TTS_PIECE("offset(%d): %p\t", (int)i, (void*)w->m_recvedSamples[i].m_sampleNode);
        // Breaks the line after offsets 3, 7, 11 and so on. A window of 6 gives one row of four
        // and a last row of two without a line break of its own.
        if (i % 4 == 3) {
            TTS_PIECE("\n");
        }
    }
    QNLogEndLog();
}
