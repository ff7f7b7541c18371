#pragma once
// QoS test helpers: a field-by-field comparison of every QoS record (empty
// text when equal, else the differing field paths), a capture of the DDS
// logger's records through a listener, and small fillers for sequences.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "DefaultQos.h"
#include "QNQosLibrary.h"
#include "QoSHelper.h"
#include "QosCompare.h"
#include "QNLog.h"
#include "TestSupport.h"

namespace qostest {

// The assignment of each record kind, by overload.
inline QN_BOOLEAN assignQos(DDS_DomainParticipantFactoryQos* t, const DDS_DomainParticipantFactoryQos* s)
{
    return DomainParticipantFactoryQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_DomainParticipantQos* t, const DDS_DomainParticipantQos* s)
{
    return DomainParticipantQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_TopicQos* t, const DDS_TopicQos* s)
{
    return TopicQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_PublisherQos* t, const DDS_PublisherQos* s)
{
    return PublisherQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_SubscriberQos* t, const DDS_SubscriberQos* s)
{
    return SubscriberQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_DataWriterQos* t, const DDS_DataWriterQos* s)
{
    return DataWriterQosAssign(t, s);
}
inline QN_BOOLEAN assignQos(DDS_DataReaderQos* t, const DDS_DataReaderQos* s)
{
    return DataReaderQosAssign(t, s);
}

// The default initialiser and Destroy of each record kind, by overload.
inline void defaultInit(DDS_DomainParticipantFactoryQos* q)
{
    DDS_DefaultDomainParticipantFactoryQosInitial(q);
}
inline void defaultInit(DDS_DomainParticipantQos* q)
{
    (void)DDS_DefaultDomainParticipantQosInitial(q);
}
inline void defaultInit(DDS_TopicQos* q)
{
    DDS_DefaultTopicQosInitial(q);
}
inline void defaultInit(DDS_PublisherQos* q)
{
    DDS_DefaultPublisherQosInitial(q);
}
inline void defaultInit(DDS_SubscriberQos* q)
{
    DDS_DefaultSubscriberQosInitial(q);
}
inline void defaultInit(DDS_DataWriterQos* q)
{
    DDS_DefaultDataWriterQosInitial(q);
}
inline void defaultInit(DDS_DataReaderQos* q)
{
    DDS_DefaultDataReaderQosInitial(q);
}
inline void destroyQos(DDS_DomainParticipantFactoryQos* q)
{
    DDS_DomainParticipantFactoryQosDestroy(q);
}
inline void destroyQos(DDS_DomainParticipantQos* q)
{
    DDS_DomainParticipantQosDestroy(q);
}
inline void destroyQos(DDS_TopicQos* q)
{
    DDS_TopicQosDestroy(q);
}
inline void destroyQos(DDS_PublisherQos* q)
{
    DDS_PublisherQosDestroy(q);
}
inline void destroyQos(DDS_SubscriberQos* q)
{
    DDS_SubscriberQosDestroy(q);
}
inline void destroyQos(DDS_DataWriterQos* q)
{
    DDS_DataWriterQosDestroy(q);
}
inline void destroyQos(DDS_DataReaderQos* q)
{
    DDS_DataReaderQosDestroy(q);
}

// Fillers: replace a sequence's contents (the sequence must be initialised).
inline void setStrings(DDS_StringSeq* seq, const std::vector<std::string>& texts)
{
    DDS_StringSeq_set_length(seq, 0);
    DDS_StringSeq_ensure_length(seq, 0, (DDS_ULong)texts.size());
    for (const std::string& t : texts) {
        DDS_String s = const_cast<DDS_String>(t.c_str());
        DDS_StringSeq_append(seq, &s);
    }
}

inline void setBytes(DDS_CharSeq* seq, const std::string& bytes)
{
    DDS_CharSeq_from_array(seq, bytes.data(), (DDS_ULong)bytes.size());
}

inline void addProperty(DDS_PropertySeq* seq, const char* name, const char* value, bool propagate)
{
    DDS_Property_t p;
    p.name = const_cast<char*>(name);
    p.value = const_cast<char*>(value);
    p.propagate = propagate ? 1 : 0;
    p.owned = 0;
    DDS_PropertySeq_append_autosize(seq, &p);
}

// Replaces a property's texts by borrowed ones (null allowed); the element
// then owns nothing.
inline void borrowPropertyTexts(DDS_Property_t* p, const char* name, const char* value)
{
    if (p->owned) {
        QNDealloc(nullptr, p->name);
        QNDealloc(nullptr, p->value);
    }
    p->owned = 0;
    p->name = const_cast<char*>(name);
    p->value = const_cast<char*>(value);
}

inline void addBinaryProperty(DDS_BinaryPropertySeq* seq, const char* name, const std::string& bytes)
{
    DDS_BinaryProperty_t p;
    BinaryPropertyInitialize(&p, nullptr, 0);
    p.name = const_cast<char*>(name);
    DDS_OctetSeq_from_array(&p.value, reinterpret_cast<const DDS_Octet*>(bytes.data()), (DDS_ULong)bytes.size());
    DDS_BinaryPropertySeq_append_autosize(seq, &p);
    p.name = nullptr;
    DDS_OctetSeq_finalize(&p.value);
}

inline std::string text(const DDS_StringSeq& seq, DDS_ULong i)
{
    return i < seq._length && seq._contiguousBuffer[i] != nullptr ? seq._contiguousBuffer[i] : "<none>";
}

// Every field of a record moved off its default (valid enumerators, lists of
// several entries, properties of both kinds) where the record stays
// consistent; v makes two fillings differ. The record must be initialised.
inline DDS_Duration_t dur(DDS_Long sec, DDS_ULong nanosec)
{
    DDS_Duration_t d = {sec, nanosec};
    return d;
}

inline std::string tagged(const char* base, int v)
{
    return std::string(base) + std::to_string(v);
}

inline void fillProperty(DDS_PropertyQosPolicy* p, int v)
{
    DDS_PropertySeq_set_length(&p->value, 0);
    DDS_BinaryPropertySeq_set_length(&p->binary_value, 0);
    addProperty(&p->value, tagged("name", v).c_str(), tagged("value", v).c_str(), true);
    addProperty(&p->value, "second", "", false);
    addBinaryProperty(&p->binary_value, tagged("bin", v).c_str(), tagged("abc", v));
}

inline void fillNonDefault(DDS_DomainParticipantFactoryQos* q, int v = 1)
{
    q->entity_factory.autoenable_created_entities = 0;
    DDS_LogQosPolicy& l = q->dds_log;
    l.console_mask = 0x12 + v;
    l.file_mask = 0x14 + v;
    l.local_level_mask = 0x1e + v;
    l.enable_distributed_log = 1;
    l.enable_distributed_log_finished = 0;
    l.distributed_log_writer_domain_id = 7 + v;
    l.distributed_log_level_mask = 6 + v;
    // Log file texts are held with their terminating zero, as profiles give them.
    setBytes(&l.file_dir, tagged("/tmp/logdir", v) + std::string(1, '\0'));
    setBytes(&l.file_name, tagged("logname", v) + std::string(1, '\0'));
    l.file_backup_kind = DDS_LOG_BACKUP_FILE_SIZE_QOS;
    l.file_backup_param = 1000 + v;
    q->min_dma_copy_size = 4096 + v;
    setStrings(&q->qos_profile.profile_paths, {tagged("a", v) + ".xml", "b.xml"});
    fillProperty(&q->property, v);
}

inline void fillNonDefault(DDS_DomainParticipantQos* q, int v = 1)
{
    setBytes(&q->user_data.value, tagged("user", v));
    q->entity_factory.autoenable_created_entities = 0;
    q->receiver_thread_config.kind = DDS_THREAD_PER_KIND;
    q->receiver_thread_config.receive_buffer_length = 65536 + v;
    q->receiver_thread_config.use_select = 0;
    const std::string port = std::to_string(7500 + v);
    DDS_TransportConfigQosPolicy* lists[] = {
        &q->domain_destination_addresses, &q->domain_receive_addresses,      &q->pdp_send_addresses,
        &q->pdp_destination_addresses,    &q->pdp_receive_addresses,         &q->metatraffic_receive_addresses,
        &q->usertraffic_receive_addresses,
    };
    int n = 0;
    for (DDS_TransportConfigQosPolicy* list : lists) {
        ++n;
        setStrings(&list->addresses, {"udpv4://127.0.0." + std::to_string(n) + "//" + port,
                                      "udpv4://239.255.0." + std::to_string(n) + "//" + port});
    }
    DDS_ThreadCoreAffinityQosPolicy& a = q->thread_core_affinity;
    a.receive_thread_default_affinity_mask = 1 + v;
    a.user_data_receive_thread_affinity_mask = 2 + v;
    a.builtin_data_receive_thread_affinity_mask = 3 + v;
    a.timer_thread_affinity_mask = 4 + v;
    a.async_send_thread_affinity_mask = 5 + v;
    const DDS_ULong masks[] = {1, (DDS_ULong)(2 + v), 0xffffffffu};
    DDS_ULongSeq_from_array(&a.tcp_receive_thread_affinity_masks, masks, 3);
    a.tcp_receive_thread_repeat_use_affinity_masks = 1;
    q->discovery_config.participant_liveliness_assert_period = dur(5 + v, 250000000);
    q->discovery_config.participant_liveliness_lease_duration = dur(60 + v, 0);
    q->message_staticstics_info_config.enable = 1;
    q->message_staticstics_info_config.send_period = dur(2, 500000000u + v);
    q->rtps_message_little_endian = 0;
    fillProperty(&q->property, v);
    q->gateway.kind = DDS_SEDP_FORWARD_GATEWAY_QOS;
    setStrings(&q->gateway.relay_addresses.addresses, {"udpv4://127.0.0.1//" + std::to_string(7600 + v),
                                                       "udpv4://127.0.0.2//" + std::to_string(7700 + v)});
}

// The policies topic, writer and reader share.
template <class T>
void fillDataPolicies(T* q, int v)
{
    q->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    q->deadline.period = dur(10 + v, 5);
    q->latency_budget.duration = dur(0, 1000 + v);
    q->liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
    q->liveliness.lease_duration = dur(20 + v, 7);
    q->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q->reliability.max_blocking_time = dur(1, 2000 + v);
    q->destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    q->history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    q->history.depth = 5 + v;
    q->resource_limits.max_samples = 100 + v;
    q->resource_limits.max_instances = 10 + v;
    q->resource_limits.max_samples_per_instance = 50 + v;
    q->resource_limits.initial_samples = 3 + v;
    q->resource_limits.max_prealloc_sample_size = 64 + v;
    q->ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
}

template <class T>
void fillTopicPolicies(T* q, int v)
{
    fillDataPolicies(q, v);
    DDS_DurabilityServiceQosPolicy& s = q->durability_service;
    s.service_cleanup_delay = dur(3, 4 + v);
    s.history_kind = DDS_KEEP_ALL_HISTORY_QOS;
    s.history_depth = 9 + v;
    s.max_samples = 90 + v;
    s.max_instances = 8 + v;
    s.max_samples_per_instance = 70 + v;
    q->transport_priority.value = 5 + v;
    q->lifespan.duration = dur(30 + v, 9);
}

inline void fillNonDefault(DDS_TopicQos* q, int v = 1)
{
    setBytes(&q->topic_data.value, tagged("topic", v));
    fillTopicPolicies(q, v);
}

template <class T>
void fillGroup(T* q, int v)
{
    q->presentation.access_scope = DDS_GROUP_PRESENTATION_QOS;
    q->presentation.coherent_access = 1;
    q->presentation.ordered_access = 1;
    setStrings(&q->partition.name, {tagged("part", v), "B*"});
    setBytes(&q->group_data.value, tagged("group", v));
    q->entity_factory.autoenable_created_entities = 0;
}

inline void fillNonDefault(DDS_PublisherQos* q, int v = 1)
{
    fillGroup(q, v);
    q->asynchronous_publisher.disable_asynchronous_write = 1;
    q->asynchronous_publisher.disable_asynchronous_batch = 1;
}

inline void fillNonDefault(DDS_SubscriberQos* q, int v = 1)
{
    fillGroup(q, v);
}

template <class T>
void fillEndpointSequences(T* q, int v)
{
    setBytes(&q->user_data.value, tagged("user", v));
    setStrings(&q->receive_addresses.addresses, {"udpv4://127.0.0.1//" + std::to_string(7800 + v),
                                                 "udpv4://127.0.0.1//" + std::to_string(7900 + v)});
    fillProperty(&q->property, v);
}

inline void fillNonDefault(DDS_DataWriterQos* q, int v = 1)
{
    fillTopicPolicies(q, v);
    fillEndpointSequences(q, v);
    q->ownership_strength.value = 40 + v;
    q->writer_data_lifecycle.autodispose_unregistered_instances = 0;
    q->writer_data_lifecycle.autopurge_unregistered_instance_delay = dur(11, v);
    q->writer_data_lifecycle.autopurge_disposed_instance_delay = dur(12, v);
    DDS_BatchQosPolicy& b = q->batch;
    b.enable = 1;
    b.max_data_bytes = 2048 + v;
    b.max_meta_data_bytes = 512 + v;
    b.max_samples = 32 + v;
    b.max_flush_delay = dur(0, 5000000 + v);
    b.source_timestamp_resolution = dur(0, 1000 + v);
    b.thread_safe_write = 1;
    q->publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    q->protocol.push_on_write = 1;
    q->protocol.rtps_reliable_writer.heartbeat_period = dur(1, 500 + v);
    q->protocol.rtps_reliable_writer.fastheartbeat_period = dur(0, 600 + v);
    q->protocol.rtps_reliable_writer.max_heartbeat_retries = 20 + v;
    q->protocol.rtps_reliable_writer.heartbeats_per_max_samples = 4 + v;
    DDS_DataWriterResourceLimitsQosPolicy& w = q->writer_resource_limits;
    w.initial_concurrent_blocking_threads = 2 + v;
    w.max_concurrent_blocking_threads = 8 + v;
    w.instance_replacement = DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT;
    w.replace_empty_instances = 1;
    w.autoregister_instances = 0;
    w.max_batches = 16 + v;
    // The record stays consistent: source time stamps need the time stamp,
    // batching refuses coalesced headers.
    q->message_mode.without_timestamp = 0;
    q->message_mode.without_inlineQos = 1;
    q->message_mode.disallow_message_coalesce = 1;
    q->message_mode.message_header_coalesce = 0;
}

inline void fillNonDefault(DDS_DataReaderQos* q, int v = 1)
{
    fillDataPolicies(q, v);
    fillEndpointSequences(q, v);
    q->time_based_filter.minimum_separation = dur(0, 3000 + v);
    q->reader_data_lifecycle.autopurge_nowriter_samples_delay = dur(13, v);
    q->reader_data_lifecycle.autopurge_disposed_samples_delay = dur(14, v);
    q->reader_data_lifecycle.purge_instance_with_not_read_samples = 0;
    q->type_compatibility.kind = DDS_DISALLOW_TYPE_COERCION;
    q->breakpoint_resume = 1;
    q->quality_evaluation.period = dur(4, v);
    q->quality_evaluation.batch = 10 + v;
    q->quality_evaluation.adjust_time = 1;
    q->quality_evaluation.initial_samples = 100 + v;
    q->quality_evaluation.max_samples = 200 + v;
}

// The DDS logger set up quietly (no console output, its file in a scratch
// folder) with a listener that keeps every record's level and text.
class LogCapture {
public:
    struct Record {
        DDS_LogType type;
        std::string text;
    };

    LogCapture()
    {
        if (g_logInfo == nullptr || !g_logInfo->m_init) {
            static std::string dir = omktest::makeTempDir("qoslog");
            QNLogParam param;
            QNLogParamInitial(&param);
            param.consoleMask = 0;
            param.fileMask = 0;
            param.distMask = 0;
            param.logFileDir = const_cast<char*>(dir.c_str());
            param.logFileName = const_cast<char*>("qos");
            QNLogInitial(&param);
        }
        m_cb.initialize_callback = nullptr;
        m_cb.finalize_callback = nullptr;
        m_cb.log_output_callback = [](DDS_LogType type, const char*, unsigned, const char*, const char*, const char*,
                                      unsigned, const char* content, void* self) {
            std::string t = content != nullptr ? content : "";
            if (!t.empty() && t.back() == '\n') {
                t.pop_back();
            }
            static_cast<LogCapture*>(self)->m_records.push_back({type, t});
            return -1;  // shown nowhere else
        };
        m_cb.log_callback_param = this;
        QNLogSetListener(&m_cb);
    }
    ~LogCapture() { QNLogRemoveListener(&m_cb); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Record>& records() const { return m_records; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Record& r : m_records) {
            out.push_back(r.text);
        }
        return out;
    }
    void clear() { m_records.clear(); }

private:
    QNLogCallback m_cb;
    std::vector<Record> m_records;
};

// A repository deleted at scope end.
struct Repo {
    QosLibraryRepo* r = QosLibraryRepoNew();
    ~Repo() { QosLibraryRepoDelete(r); }
    Repo() = default;
    Repo(const Repo&) = delete;
    Repo& operator=(const Repo&) = delete;
};

// A default record (v 0) or one filled with the non-default values of
// variant v, destroyed at scope end.
template <class T>
struct Defaulted {
    T q;
    explicit Defaulted(int v = 0)
    {
        defaultInit(&q);
        if (v != 0) {
            fillNonDefault(&q, v);
        }
    }
    ~Defaulted() { destroyQos(&q); }
    Defaulted(const Defaulted&) = delete;
    Defaulted& operator=(const Defaulted&) = delete;
};

// An expected log record.
struct Rec {
    DDS_LogType type;
    std::string text;
};

inline Rec err(const std::string& text)
{
    return {QNLOG_ERROR, text};
}

inline Rec warn(const std::string& text)
{
    return {QNLOG_WARNING, text};
}

inline std::string show(const std::vector<LogCapture::Record>& records)
{
    std::string out;
    for (const auto& r : records) {
        out += "[" + std::to_string(r.type) + "] " + r.text + "\n";
    }
    return out;
}

inline void expectRecords(const LogCapture& log, const std::vector<Rec>& expected, const std::string& name)
{
    const auto& got = log.records();
    bool same = got.size() == expected.size();
    for (size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].type == expected[i].type && got[i].text == expected[i].text;
    }
    EXPECT_TRUE(same) << name << "\ngot:\n" << show(got);
}

// One row of a check table: a change to a default record, the answer and
// the exact log records.
template <class T>
struct Case {
    const char* name;
    std::function<void(T&)> change;
    bool expected;
    std::vector<Rec> logs;
};

template <class T>
void runChecks(const std::vector<Case<T>>& cases, const std::function<QN_BOOLEAN(const T*)>& check)
{
    LogCapture log;
    for (const Case<T>& c : cases) {
        Defaulted<T> r;
        if (c.change) {
            c.change(r.q);
        }
        log.clear();
        EXPECT_EQ(check(&r.q) != 0, c.expected) << c.name;
        expectRecords(log, c.logs, c.name);
    }
}

// Changeability rows: a change to the second of two default records.
template <class T>
void runChangeable(const std::vector<Case<T>>& cases, QN_BOOLEAN (*check)(const T*, const T*))
{
    runChecks<T>(cases, [check](const T* changed) {
        Defaulted<T> current;
        return check(&current.q, changed);
    });
}

}  // namespace qostest
