/*
 * Defines the status bits and the callback tables through which entities report status changes.
 * The tables nest: a writer's table lies inside the publisher's and a reader's inside the
 * subscriber's, and the participant's holds those two and the topic's. Code that takes a reader or
 * writer table can therefore be given the inner part of a higher one. Status records and entities
 * are only declared here, which keeps the header free of their includes.
 */
#ifndef QNDDS_LISTENERIMPL_H
#define QNDDS_LISTENERIMPL_H
/* Status kinds and the listener records of every entity: tables of
 * callbacks, where a null entry handles nothing. */
#include "QNDDSBasicTypes.h"

/* Each kind is a single bit so that kinds can be combined in one mask; the values 8 and 16 are not
   assigned. */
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

/* An OR of DDS_StatusKind values: offered deadline missed (2) with offered incompatible QoS (32)
   gives 34. */
typedef QN_UINT32 DDS_StatusKindMask;

typedef struct DDS_InconsistentTopicStatus {
    QN_UINT32 total_count;
    QN_UINT32 total_count_change;
} DDS_InconsistentTopicStatus;

struct TopicImpl;
struct DomainParticipantImpl;

/* Called with the announced domain id of every readable "RTPX" announcement. */
typedef void (*DomainParticipantDomainCallBack)(DomainParticipantImpl* participant, QN_UINT32 domainId);
struct DataWriterImpl;
struct DataReaderImpl;
struct SubscriberImpl;
/* Pointers to these are enough for the callback types; code that reads a status field needs the
   full definition. */
struct DDS_OfferedDeadlineMissedStatus;
struct DDS_OfferedIncompatibleQosStatus;
struct DDS_LivelinessLostStatus;
struct DDS_PublicationMatchedStatus;
struct DDS_RequestedDeadlineMissedStatus;
struct DDS_RequestedIncompatibleQosStatus;
struct DDS_SampleRejectedStatus;
struct DDS_SampleLostStatus;
struct DDS_LivelinessChangedStatus;
struct DDS_SubscriptionMatchedStatus;

/* Comes first in the topic, writer and reader tables, so a pointer to such a table also points to
   its ListenerImpl. A participant's record holds three of them, each with an m_userObject of its
   own to set. */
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

/* Adds nothing to the writer table, so its callbacks are the writer's own. */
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
    /* Not called by DataReaderListenerImplCall, which reports new data through on_data_available. */
    void (*on_data_arrived)(DataReaderImpl* reader, const void* payload, void* sampleNode);
    void (*on_subscription_matched)(DataReaderImpl* reader, DDS_SubscriptionMatchedStatus* status);
} DataReaderListenerImpl;

typedef struct SubscriberListenerImpl {
    DataReaderListenerImpl m_datareaderlistener;
    void (*m_on_data_on_readers)(SubscriberImpl* subscriber);
} SubscriberListenerImpl;

/* Each nested table has separate entries: a callback set for the reader part does nothing for the
   writer or topic part. */
typedef struct DomainParticipantListenerImpl {
    TopicListenerImpl m_topiclistener;
    PublisherListenerImpl m_publisherlistener;
    SubscriberListenerImpl m_subscriberlistener;
    DomainParticipantDomainCallBack m_domainlistener; /* may be null; not used by status propagation */
} DomainParticipantListenerImpl;

#endif /* QNDDS_LISTENERIMPL_H */
