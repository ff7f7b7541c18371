#ifndef QNDDS_LISTENERIMPL_H
#define QNDDS_LISTENERIMPL_H
/* Status kinds and the listener records of every entity: tables of
 * callbacks, where a null entry handles nothing. */
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "QNSequence.h"
#include "SequenceNumberFacility.h"

typedef enum DDS_StatusKind {
    DDS_INCONSISTENT_TOPIC_STATUS = 1,
    DDS_OFFERED_DEADLINE_MISSED_STATUS = 2,
    DDS_REQUESTED_DEADLINE_MISSED_STATUS = 4,
    DDS_OFFERED_INCOMPATIBLE_QOS_STATUS = 32,
    DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS = 64,
    DDS_SAMPLE_LOST_STATUS = 128,
    DDS_SAMPLE_REJECTED_STATUS = 256,
    DDS_DATA_ON_READERS_STATUS = 512,
    DDS_DATA_AVAILABLE_STATUS = 1024,
    DDS_LIVELINESS_LOST_STATUS = 2048,
    DDS_LIVELINESS_CHANGED_STATUS = 4096,
    DDS_PUBLICATION_MATCHED_STATUS = 8192,
    DDS_SUBSCRIPTION_MATCHED_STATUS = 16384
} DDS_StatusKind;

typedef QN_UINT32 DDS_StatusKindMask;

typedef struct DDS_InconsistentTopicStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
} DDS_InconsistentTopicStatus;

/* The writer's and reader's status records; their change counters are reset
 * after a listener callback. */
typedef struct DDS_QosPolicyCount {
    QN_INT32 policy_id;
    QN_INT32 count;
} DDS_QosPolicyCount;
QNDDS_SEQUENCE_RECORD(DDS_QosPolicyCountSeq, DDS_QosPolicyCount)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(DDS_QosPolicyCountSeq, DDS_QosPolicyCount)
QNDDS_END_C

typedef struct DDS_OfferedDeadlineMissedStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
    DDS_InstanceHandle_t last_instance_handle;
} DDS_OfferedDeadlineMissedStatus;

typedef struct DDS_OfferedIncompatibleQosStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
    QN_INT32 last_policy_id;
    DDS_QosPolicyCountSeq policies;
} DDS_OfferedIncompatibleQosStatus;

typedef struct DDS_LivelinessLostStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
} DDS_LivelinessLostStatus;

typedef struct DDS_PublicationMatchedStatus {
    QN_UINT32 total_count;
    QN_INT32 total_count_change;
    QN_UINT32 current_count;
    QN_INT32 current_count_change;
    DDS_InstanceHandle_t last_subscription_handle;
} DDS_PublicationMatchedStatus;

typedef DDS_OfferedDeadlineMissedStatus DDS_RequestedDeadlineMissedStatus;
typedef DDS_OfferedIncompatibleQosStatus DDS_RequestedIncompatibleQosStatus;
/* The writer and the first and last sequence number of the last loss. */
typedef struct DDS_SampleLostStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
    DDS_InstanceHandle_t writer_handle;
    DDS_SequenceNumber_t start_seq;
    DDS_SequenceNumber_t end_seq;
} DDS_SampleLostStatus;

typedef struct DDS_SampleRejectedStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
    QN_INT32 last_reason;
    DDS_InstanceHandle_t last_instance_handle;
} DDS_SampleRejectedStatus;

typedef struct DDS_LivelinessChangedStatus {
    QN_UINT32 alive_count;
    QN_UINT32 not_alive_count;
    QN_INT32 alive_count_change;
    QN_INT32 not_alive_count_change;
    DDS_InstanceHandle_t last_publication_handle;
} DDS_LivelinessChangedStatus;

typedef struct DDS_SubscriptionMatchedStatus {
    QN_UINT32 total_count;
    QN_INT32 total_count_change;
    QN_UINT32 current_count;
    QN_INT32 current_count_change;
    DDS_InstanceHandle_t last_publication_handle;
} DDS_SubscriptionMatchedStatus;

struct TopicImpl;
struct DomainParticipantImpl;

/* Called with the announced domain id of every readable "RTPX" announcement. */
typedef void (*DomainParticipantDomainCallBack)(DomainParticipantImpl* participant, QN_UINT32 domainId);
struct DataWriterImpl;
struct DataReaderImpl;
struct SubscriberImpl;

typedef struct ListenerImpl {
    void* m_userObject; /* the layer above */
} ListenerImpl;

typedef struct TopicListenerImpl {
    ListenerImpl m_base;
    void (*m_on_inconsistent_topic)(TopicImpl* topic, DDS_InconsistentTopicStatus* status);
} TopicListenerImpl;

typedef struct DataWriterListenerImpl {
    ListenerImpl m_base;
    void (*on_offered_deadline_missed)(DataWriterImpl* writer, DDS_OfferedDeadlineMissedStatus* status);
    void (*on_offered_incompatible_qos)(DataWriterImpl* writer, DDS_OfferedIncompatibleQosStatus* status);
    void (*on_liveliness_lost)(DataWriterImpl* writer, DDS_LivelinessLostStatus* status);
    void (*on_publication_matched)(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status);
} DataWriterListenerImpl;

typedef struct PublisherListenerImpl {
    DataWriterListenerImpl m_datawriterlistener;
} PublisherListenerImpl;

typedef struct DataReaderListenerImpl {
    ListenerImpl m_base;
    void (*on_requested_deadline_missed)(DataReaderImpl* reader, DDS_RequestedDeadlineMissedStatus* status);
    void (*on_requested_incompatible_qos)(DataReaderImpl* reader, DDS_RequestedIncompatibleQosStatus* status);
    void (*on_sample_rejected)(DataReaderImpl* reader, DDS_SampleRejectedStatus* status);
    void (*on_sample_lost)(DataReaderImpl* reader, DDS_SampleLostStatus* status);
    void (*on_liveliness_changed)(DataReaderImpl* reader, DDS_LivelinessChangedStatus* status);
    void (*on_data_available)(DataReaderImpl* reader);
    void (*on_data_arrived)(DataReaderImpl* reader, const void* payload, void* sampleNode);
    void (*on_subscription_matched)(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status);
} DataReaderListenerImpl;

typedef struct SubscriberListenerImpl {
    DataReaderListenerImpl m_datareaderlistener;
    void (*m_on_data_on_readers)(SubscriberImpl* subscriber);
} SubscriberListenerImpl;

typedef struct DomainParticipantListenerImpl {
    TopicListenerImpl m_topiclistener;
    PublisherListenerImpl m_publisherlistener;
    SubscriberListenerImpl m_subscriberlistener;
    DomainParticipantDomainCallBack m_domainlistener; /* may be null; not used by status propagation */
} DomainParticipantListenerImpl;

/* Runs the listener's callback for a writer or reader status, resets the
 * record's change counters and clears the entity's bit; false when the
 * listener or the callback is missing (nothing changes). Defined with the
 * writer and reader records. */
QNDDS_BEGIN_C
bool DataWriterListenerImplCall(const DataWriterListenerImpl* listener, DataWriterImpl* writer, DDS_StatusKind kind);
bool DataReaderListenerImplCall(const DataReaderListenerImpl* listener, DataReaderImpl* reader, DDS_StatusKind kind);
QNDDS_END_C

#endif /* QNDDS_LISTENERIMPL_H */
