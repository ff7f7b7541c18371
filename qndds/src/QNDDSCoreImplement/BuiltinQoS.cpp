/*
 * Fills the fixed QoS records of the builtin discovery entities and exposes them through global
 * references. BuiltinQoSInitial does the work: it fills the topic, publisher and subscriber
 * records, then builds one template reader and one template writer, copies each into its sibling
 * records and sets the siblings' history depth afterwards. The references can be bound to from
 * program start, but the records hold the builtin values only once that function has returned 0. A
 * flag set at the very end makes later calls return at once.
 */
#include "BuiltinQoS.h"

#include "DefaultQos.h"
#include "QNNeverDestroyed.h"
#include "QoSHelper.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/BuiltinQoS";

// Set only as the last step of BuiltinQoSInitial, so a fill that stopped at a failed copy is run
// again from the start by the next call.
bool QOS_INITIALIZED = false;

namespace {
QNNeverDestroyed<DDS_TopicQos> s_default_builtin_topic_qos;
QNNeverDestroyed<DDS_PublisherQos> s_default_builtin_publisher_qos;
QNNeverDestroyed<DDS_SubscriberQos> s_default_builtin_subscriber_qos;
QNNeverDestroyed<DDS_DataReaderQos> s_default_participant_builtin_reader_qos;
QNNeverDestroyed<DDS_DataReaderQos> s_default_subscription_builtin_reader_qos;
QNNeverDestroyed<DDS_DataReaderQos> s_default_publication_builtin_reader_qos;
QNNeverDestroyed<DDS_DataReaderQos> s_default_participant_msg_builtin_reader_qos;
QNNeverDestroyed<DDS_DataReaderQos> s_default_rapidioinfodata_builtin_reader_qos;
QNNeverDestroyed<DDS_DataWriterQos> s_default_subscription_builtin_writer_qos;
QNNeverDestroyed<DDS_DataWriterQos> s_default_publication_builtin_writer_qos;
QNNeverDestroyed<DDS_DataWriterQos> s_default_participant_msg_builtin_writer_qos;
QNNeverDestroyed<DDS_DataWriterQos> s_default_rapidioinfodata_builtin_writer_qos;
}  // namespace

// These references are names for the storage above, not copies: a write through one changes the
// record that every user of the builtin QoS sees.
DDS_TopicQos& DEFAULT_BUILTIN_TOPIC_QOS = s_default_builtin_topic_qos.value;
DDS_PublisherQos& DEFAULT_BUILTIN_PUBLISHER_QOS = s_default_builtin_publisher_qos.value;
DDS_SubscriberQos& DEFAULT_BUILTIN_SUBSCRIBER_QOS = s_default_builtin_subscriber_qos.value;
DDS_DataReaderQos& DEFAULT_PARTICIPANT_BUILTIN_READER_QOS = s_default_participant_builtin_reader_qos.value;
DDS_DataReaderQos& DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS = s_default_subscription_builtin_reader_qos.value;
DDS_DataReaderQos& DEFAULT_PUBLICATION_BUILTIN_READER_QOS = s_default_publication_builtin_reader_qos.value;
DDS_DataReaderQos& DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS = s_default_participant_msg_builtin_reader_qos.value;
DDS_DataReaderQos& DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS = s_default_rapidioinfodata_builtin_reader_qos.value;
DDS_DataWriterQos& DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS = s_default_subscription_builtin_writer_qos.value;
DDS_DataWriterQos& DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS = s_default_publication_builtin_writer_qos.value;
DDS_DataWriterQos& DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS = s_default_participant_msg_builtin_writer_qos.value;
DDS_DataWriterQos& DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS = s_default_rapidioinfodata_builtin_writer_qos.value;

// The two parts are added up, so seconds(1, 1) is one second plus one nanosecond, not a range.
static DDS_Duration_t seconds(DDS_Long s, DDS_ULong ns)
{
    DDS_Duration_t d;
    d.sec = s;
    d.nanosec = ns;
    return d;
}

static void builtinGroupPresentation(DDS_PresentationQosPolicy* p)
{
    p->access_scope = DDS_TOPIC_PRESENTATION_QOS;
    p->coherent_access = 0;
    p->ordered_access = 0;
}

/* The policies every builtin reader and writer shares. */
template <class Q>
static void builtinEndpoint(Q* q)
{
    // Transient local durability together with keep-last depth 1 lets a reader that is matched
    // late still receive the latest sample of each instance.
    q->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    q->deadline.period = INFINITE_DURATION;
    q->liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    q->liveliness.lease_duration = INFINITE_DURATION;
    q->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q->reliability.max_blocking_time = DEFALUT_MAX_BLOCKING_TIME;
    q->destination_order.kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    q->history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    q->history.depth = 1;
    // -1 is the DDS value for "unlimited"; with it, history depth is what bounds the samples kept
    // per instance.
    q->resource_limits.max_samples = -1;
    q->resource_limits.max_instances = -1;
    q->resource_limits.max_samples_per_instance = -1;
    q->resource_limits.initial_samples = 0;
    q->ownership.kind = DDS_SHARED_OWNERSHIP_QOS;
    DDS_CharSeq_set_length(&q->user_data.value, 0);
}

static void builtinReader(DDS_DataReaderQos* q)
{
    // The defaults must come first: they fill the whole record, and the lines below then override
    // single policies. In the reverse order the builtin values would be lost.
    DDS_DefaultDataReaderQosInitial(q);
    builtinEndpoint(q);
    q->latency_budget.duration = INFINITE_DURATION;
    q->time_based_filter.minimum_separation = seconds(0, 0);
    // Samples of an instance that has no writer left, or that was disposed, are kept for one more
    // second before they may be purged.
    q->reader_data_lifecycle.autopurge_nowriter_samples_delay = seconds(1, 0);
    q->reader_data_lifecycle.autopurge_disposed_samples_delay = seconds(1, 0);
    q->reader_data_lifecycle.purge_instance_with_not_read_samples = 1;
}

static void builtinWriter(DDS_DataWriterQos* q)
{
    // Same order as in builtinReader: defaults, then the shared endpoint policies, then what
    // applies to writers alone.
    DDS_DefaultDataWriterQosInitial(q);
    builtinEndpoint(q);
    q->lifespan.duration = INFINITE_DURATION;
    // With autodispose off, unregistering an instance does not also dispose it; a disposal has to
    // be sent explicitly.
    q->writer_data_lifecycle.autodispose_unregistered_instances = 0;
    q->writer_data_lifecycle.autopurge_disposed_instance_delay = seconds(1, 0);
    q->batch.enable = 0;
    q->protocol.push_on_write = 1;
    q->protocol.rtps_reliable_writer.heartbeat_period = seconds(1, 1);
    q->protocol.rtps_reliable_writer.heartbeats_per_max_samples = 1;
    q->writer_resource_limits.autoregister_instances = 1;
    q->message_mode.without_timestamp = 0;
    q->message_mode.without_inlineQos = 0;
    q->message_mode.disallow_message_coalesce = 0;
    q->message_mode.message_header_coalesce = 0;
}

// A negative result names the copy that failed: -1 to -4 are the readers and -5 to -7 the writers,
// in table order. Records filled before the failure keep their values.
QN_INT32 BuiltinQoSInitial(void)
{
    if (QOS_INITIALIZED) return 0;
    DDS_DefaultTopicQosInitial(&DEFAULT_BUILTIN_TOPIC_QOS);

    DDS_DefaultPublisherQosInitial(&DEFAULT_BUILTIN_PUBLISHER_QOS);
    builtinGroupPresentation(&DEFAULT_BUILTIN_PUBLISHER_QOS.presentation);
    DDS_StringSeq_set_length(&DEFAULT_BUILTIN_PUBLISHER_QOS.partition.name, 0);
    DDS_CharSeq_set_length(&DEFAULT_BUILTIN_PUBLISHER_QOS.group_data.value, 0);
    DEFAULT_BUILTIN_PUBLISHER_QOS.entity_factory.autoenable_created_entities = 1;
    // Both asynchronous paths are switched off for the builtin publisher.
    DEFAULT_BUILTIN_PUBLISHER_QOS.asynchronous_publisher.disable_asynchronous_write = 1;
    DEFAULT_BUILTIN_PUBLISHER_QOS.asynchronous_publisher.disable_asynchronous_batch = 1;

    DDS_DefaultSubscriberQosInitial(&DEFAULT_BUILTIN_SUBSCRIBER_QOS);
    builtinGroupPresentation(&DEFAULT_BUILTIN_SUBSCRIBER_QOS.presentation);
    DDS_StringSeq_set_length(&DEFAULT_BUILTIN_SUBSCRIBER_QOS.partition.name, 0);
    DDS_CharSeq_set_length(&DEFAULT_BUILTIN_SUBSCRIBER_QOS.group_data.value, 0);
    DEFAULT_BUILTIN_SUBSCRIBER_QOS.entity_factory.autoenable_created_entities = 1;

    // This record serves as the template for the four readers below and is still reliable at this
    // point.
    builtinReader(&DEFAULT_PARTICIPANT_BUILTIN_READER_QOS);
    struct ReaderCopy {
        DDS_DataReaderQos* qos;
        const char* name;
        QN_INT32 code;
        QN_INT32 depth;
    } readers[] = {
        {&DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS, "DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS", -1, 1},
        {&DEFAULT_PUBLICATION_BUILTIN_READER_QOS, "DEFAULT_PUBLICATION_BUILTIN_READER_QOS", -2, 1},
        {&DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS, "DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS", -3, 16},
        {&DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS, "DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS", -4, 1},
    };
    for (const ReaderCopy& r : readers) {
        if (!DataReaderQosAssign(r.qos, &DEFAULT_PARTICIPANT_BUILTIN_READER_QOS)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataReaderQosAssign %s failed.", r.name);
            return r.code;
        }
        // The copy brought the template's depth of 1, so the table's depth is applied after it;
        // only the RAPIDIOINFODATA records differ, with 16.
        r.qos->history.depth = r.depth;
    }
    // Must stay behind the loop. Participant announcements are read best effort, and setting this
    // earlier would hand best effort to the four copied readers, which have to remain reliable.
    DEFAULT_PARTICIPANT_BUILTIN_READER_QOS.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;

    // The template for the three writers below; unlike the reader template it is not changed after
    // the copies, so all four writers stay reliable.
    builtinWriter(&DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS);
    struct WriterCopy {
        DDS_DataWriterQos* qos;
        const char* name;
        QN_INT32 code;
        QN_INT32 depth;
    } writers[] = {
        {&DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS, "DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS", -5, 1},
        {&DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS, "DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS", -6, 1},
        {&DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS, "DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS", -7, 16},
    };
    for (const WriterCopy& w : writers) {
        if (!DataWriterQosAssign(w.qos, &DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQosAssign %s failed.", w.name);
            return w.code;
        }
        w.qos->history.depth = w.depth;
    }
    QOS_INITIALIZED = true;
    return 0;
}
