/*
 * Splits entity QoS into small per-policy records, so that DDS_TopicQos and DDS_SubscriberQos are
 * built by embedding the policies they need, and the builtin topic data reuse the same records for
 * what discovery reports. The enumerations come first, then the standard policies, then the
 * product's own, some of which embed an earlier record. No defaults are set here: a C caller has
 * to run an initialiser such as DDS_DefaultTopicQosInitial before reading a record, and the
 * matching destroy function to give the sequences back. Field order and enumerator values are part
 * of the binary interface, so changing them affects already compiled callers.
 */
#ifndef QNDDS_QOSPOLICY_H
#define QNDDS_QOSPOLICY_H
/* The QoS policy records and their enumerations, shared by every entity QoS
 * record. A record owns the buffers of its sequence members and nothing else.
 * In C++ the sequence members are classes, so a record that holds one gets a
 * constructor (empty sequences), a destructor and a deep-copy assignment. */
#include "Duration_t.h"
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSeqTypeDefine.h"

/* Every QoS enumeration is stored as a signed 32-bit integer. C++ gets the
 * type fixed, so a record holding a value outside its kind (from C code or a
 * profile file) can still be read and refused by the checks. */
#ifdef __cplusplus
#define QNDDS_QOS_ENUM_BASE : int32_t
#else
#define QNDDS_QOS_ENUM_BASE
#endif

/* Values ascend with the strength of the guarantee, so offered and requested kinds can be compared
   as numbers: a transient-local writer (1) satisfies a volatile reader (0), but not the other way
   round. */
typedef enum DDS_DurabilityQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_VOLATILE_DURABILITY_QOS = 0,
    DDS_TRANSIENT_LOCAL_DURABILITY_QOS = 1,
    DDS_TRANSIENT_DURABILITY_QOS = 2,
    DDS_PERSISTENT_DURABILITY_QOS = 3
} DDS_DurabilityQosPolicyKind;

/* Keep-last is bounded by depth in DDS_HistoryQosPolicy; keep-all ignores depth and is bounded by
   the resource limits instead. */
typedef enum DDS_HistoryQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_KEEP_LAST_HISTORY_QOS = 0,
    DDS_KEEP_ALL_HISTORY_QOS = 1
} DDS_HistoryQosPolicyKind;

/* The scopes widen as the values rise, so an offered group scope (2) covers a requested topic
   scope (1). */
typedef enum DDS_PresentationQosPolicyAccessScopeKind QNDDS_QOS_ENUM_BASE {
    DDS_INSTANCE_PRESENTATION_QOS = 0,
    DDS_TOPIC_PRESENTATION_QOS = 1,
    DDS_GROUP_PRESENTATION_QOS = 2
} DDS_PresentationQosPolicyAccessScopeKind;

/* Unlike the ordered kinds, DDS matching wants the same ownership value on both sides; neither one
   covers the other. */
typedef enum DDS_OwnershipQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_SHARED_OWNERSHIP_QOS = 0,
    DDS_EXCLUSIVE_OWNERSHIP_QOS = 1
} DDS_OwnershipQosPolicyKind;

/* Ordered from weakest to strictest assertion, so an offer of manual-by-topic (2) satisfies a
   request for automatic (0). */
typedef enum DDS_LivelinessQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_AUTOMATIC_LIVELINESS_QOS = 0,
    DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS = 1,
    DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS = 2
} DDS_LivelinessQosPolicyKind;

/* There is no value 0: a zero-filled record holds an invalid kind. */
typedef enum DDS_ReliabilityQosPolicyKind QNDDS_QOS_ENUM_BASE {
    /* The order still works for matching although it starts at 1: a reliable offer (2) satisfies a
       best-effort request (1). */
    DDS_BEST_EFFORT_RELIABILITY_QOS = 1,
    DDS_RELIABLE_RELIABILITY_QOS = 2
} DDS_ReliabilityQosPolicyKind;

/* Ordered as well: a writer offering source-timestamp order (1) satisfies a reader asking for
   reception order (0). */
typedef enum DDS_DestinationOrderQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS = 0,
    DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS = 1
} DDS_DestinationOrderQosPolicyKind;

typedef enum DDS_TypeConsistencyKind QNDDS_QOS_ENUM_BASE {
    DDS_DISALLOW_TYPE_COERCION = 0,
    DDS_ALLOW_TYPE_COERCION = 1
} DDS_TypeConsistencyKind;

/* A zero-filled DDS_ReceiverThreadConfigQosPolicy selects DDS_THREAD_PER_PORT. */
typedef enum DDS_ReceiverThreadKind QNDDS_QOS_ENUM_BASE {
    DDS_THREAD_PER_PORT = 0,
    DDS_THREAD_PER_KIND = 1,
    DDS_THREAD_ALL_PORTS = 2
} DDS_ReceiverThreadKind;

/* Consecutive numbers, not flags: 3 is the user kind and not the sum of the SPDP (1) and SEDP (2)
   kinds, so test with equality. */
typedef enum DDS_GatewayQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_NO_FORWARD_GATEWAY_QOS = 0,
    DDS_SPDP_FORWARD_GATEWAY_QOS = 1,
    DDS_SEDP_FORWARD_GATEWAY_QOS = 2,
    DDS_USER_FORWARD_GATEWAY_QOS = 3,
    DDS_USER_FORWARD_ONLY_GATEWAY_QOS = 4
} DDS_GatewayQosPolicyKind;

typedef enum DDS_LogBackupKind QNDDS_QOS_ENUM_BASE {
    DDS_LOG_BACKUP_NOTUSED_QOS = 0,
    DDS_LOG_BACKUP_EXIST_FILE = 1,
    DDS_LOG_BACKUP_FILE_SIZE_QOS = 2,
    DDS_LOG_BACKUP_TIME_INTERVAL_QOS = 3
} DDS_LogBackupKind;

typedef enum DDS_PublishModeQosPolicyKind QNDDS_QOS_ENUM_BASE {
    DDS_SYNCHRONOUS_PUBLISH_MODE_QOS = 0,
    DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS = 1
} DDS_PublishModeQosPolicyKind;

/* These are not bit flags either. Combining alive (1) and disposed (2) with a bitwise or gives 3,
   which is alive-then-disposed, whereas alive-or-disposed is 5. */
typedef enum DDS_DataWriterResourceLimitsInstanceReplacementKind QNDDS_QOS_ENUM_BASE {
    DDS_UNREGISTERED_INSTANCE_REPLACEMENT = 0,
    DDS_ALIVE_INSTANCE_REPLACEMENT = 1,
    DDS_DISPOSED_INSTANCE_REPLACEMENT = 2,
    DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT = 3,
    DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT = 4,
    DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT = 5
} DDS_DataWriterResourceLimitsInstanceReplacementKind;

/* Names a policy in the incompatible-QoS statuses. */
typedef enum DDS_QosPolicyId_t QNDDS_QOS_ENUM_BASE {
    /* The ids up to 24 are the standard ones and the product's own start at 50, with a gap
       between. A table indexed directly by id would need 52 entries, so a lookup must cope with
       the unused numbers. */
    DDS_INVALID_QOS_POLICY_ID = 0,
    DDS_USERDATA_QOS_POLICY_ID = 1,
    DDS_DURABILITY_QOS_POLICY_ID = 2,
    DDS_PRESENTATION_QOS_POLICY_ID = 3,
    DDS_DEADLINE_QOS_POLICY_ID = 4,
    DDS_LATENCYBUDGET_QOS_POLICY_ID = 5,
    DDS_OWNERSHIP_QOS_POLICY_ID = 6,
    DDS_OWNERSHIPSTRENGTH_QOS_POLICY_ID = 7,
    DDS_LIVELINESS_QOS_POLICY_ID = 8,
    DDS_TIMEBASEDFILTER_QOS_POLICY_ID = 9,
    DDS_PARTITION_QOS_POLICY_ID = 10,
    DDS_RELIABILITY_QOS_POLICY_ID = 11,
    DDS_DESTINATIONORDER_QOS_POLICY_ID = 12,
    DDS_HISTORY_QOS_POLICY_ID = 13,
    DDS_RESOURCELIMITS_QOS_POLICY_ID = 14,
    DDS_ENTITYFACTORY_QOS_POLICY_ID = 15,
    DDS_WRITERDATALIFECYCLE_QOS_POLICY_ID = 16,
    DDS_READERDATALIFECYCLE_QOS_POLICY_ID = 17,
    DDS_TOPICDATA_QOS_POLICY_ID = 18,
    DDS_GROUPDATA_QOS_POLICY_ID = 19,
    DDS_TRANSPORTPRIORITY_QOS_POLICY_ID = 20,
    DDS_LIFESPAN_QOS_POLICY_ID = 21,
    DDS_DURABILITYSERVICE_QOS_POLICY_ID = 22,
    DDS_DATA_REPRESENTATION_QOS_POLICY_ID = 23,
    DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_ID = 24,
    DDS_NETWORKCONFIG_QOS_POLICY_ID = 50,
    DDS_DISCOVERYCONFIG_QOS_POLICY_ID = 51
} DDS_QosPolicyId_t;

/* Standard policies. */

typedef struct DDS_UserDataQosPolicy {
    /* Opaque application bytes that the middleware does not interpret. The count comes from the
       sequence, not from a terminating zero, so the value may contain zero bytes. */
    DDS_CharSeq value;
} DDS_UserDataQosPolicy;

typedef struct DDS_TopicDataQosPolicy {
    DDS_CharSeq value;
} DDS_TopicDataQosPolicy;

typedef struct DDS_GroupDataQosPolicy {
    /* Set on the subscriber, yet also present in DDS_SubscriptionBuiltinTopicData, so a discovered
       reader shows the group data of its subscriber. */
    DDS_CharSeq value;
} DDS_GroupDataQosPolicy;

typedef struct DDS_DurabilityQosPolicy {
    DDS_DurabilityQosPolicyKind kind;
} DDS_DurabilityQosPolicy;

/* Describes the history kept on behalf of late joiners for transient and persistent data. It
   repeats the history and resource fields because these limits are separate from those of the
   writer itself. */
typedef struct DDS_DurabilityServiceQosPolicy {
    DDS_Duration_t service_cleanup_delay;
    DDS_HistoryQosPolicyKind history_kind;
    DDS_Long history_depth;
    DDS_Long max_samples;
    DDS_Long max_instances;
    DDS_Long max_samples_per_instance;
} DDS_DurabilityServiceQosPolicy;

typedef struct DDS_PresentationQosPolicy {
    DDS_PresentationQosPolicyAccessScopeKind access_scope;
    /* Both flags apply within access_scope: with topic scope, for example, ordering spans the
       instances of one topic but not several topics. */
    DDS_Boolean coherent_access;
    DDS_Boolean ordered_access;
} DDS_PresentationQosPolicy;

typedef struct DDS_DeadlineQosPolicy {
    /* Matching needs the offered period to be no longer than the requested one: a 1 s writer suits
       a 2 s reader, while a 3 s writer does not. */
    DDS_Duration_t period;
} DDS_DeadlineQosPolicy;

typedef struct DDS_LatencyBudgetQosPolicy {
    /* A hint about acceptable delay, not a limit that is enforced on delivery. */
    DDS_Duration_t duration;
} DDS_LatencyBudgetQosPolicy;

typedef struct DDS_OwnershipQosPolicy {
    DDS_OwnershipQosPolicyKind kind;
} DDS_OwnershipQosPolicy;

typedef struct DDS_OwnershipStrengthQosPolicy {
    /* Matters only under exclusive ownership, where the strongest live writer of an instance is
       the one whose samples are delivered. */
    DDS_Long value;
} DDS_OwnershipStrengthQosPolicy;

typedef struct DDS_LivelinessQosPolicy {
    DDS_LivelinessQosPolicyKind kind;
    /* As with the deadline, the offered lease must not exceed the requested one, otherwise the
       reader would wait less time than the writer promises to keep. */
    DDS_Duration_t lease_duration;
} DDS_LivelinessQosPolicy;

typedef struct DDS_TimeBasedFilterQosPolicy {
    /* Has to be no longer than the reader's deadline period; a 5 s separation with a 2 s deadline
       would make the reader miss its own deadline. */
    DDS_Duration_t minimum_separation;
} DDS_TimeBasedFilterQosPolicy;

typedef struct DDS_PartitionQosPolicy {
    /* An empty sequence stands for the default partition. The strings belong to the record, so in
       C a plain struct assignment would leave two records sharing one buffer. */
    DDS_StringSeq name;
} DDS_PartitionQosPolicy;

typedef struct DDS_ReliabilityQosPolicy {
    DDS_ReliabilityQosPolicyKind kind;
    /* Bounds how long a write may block when a reliable writer has no room left for the sample. */
    DDS_Duration_t max_blocking_time;
} DDS_ReliabilityQosPolicy;

typedef struct DDS_DestinationOrderQosPolicy {
    DDS_DestinationOrderQosPolicyKind kind;
} DDS_DestinationOrderQosPolicy;

typedef struct DDS_HistoryQosPolicy {
    DDS_HistoryQosPolicyKind kind;
    /* Counted per instance and used with keep-last only. It must fit within
       max_samples_per_instance: a depth of 10 with a limit of 5 is inconsistent. */
    DDS_Long depth;
} DDS_HistoryQosPolicy;

/* The limits depend on each other: max_samples must not be below max_samples_per_instance, since
   one instance alone could otherwise exceed the total. */
typedef struct DDS_ResourceLimitsQosPolicy {
    DDS_Long max_samples;
    DDS_Long max_instances;
    DDS_Long max_samples_per_instance;
    DDS_Long initial_samples;
    DDS_Long max_prealloc_sample_size;
} DDS_ResourceLimitsQosPolicy;

typedef struct DDS_EntityFactoryQosPolicy {
    /* When false, entities created by this factory stay disabled until they are enabled
       explicitly, which leaves time to finish their setup. */
    DDS_Boolean autoenable_created_entities;
} DDS_EntityFactoryQosPolicy;

typedef struct DDS_WriterDataLifecycleQosPolicy {
    /* When true, unregistering an instance also disposes it, so readers see it as disposed and not
       merely as having no writers. */
    DDS_Boolean autodispose_unregistered_instances;
    DDS_Duration_t autopurge_unregistered_instance_delay;
    DDS_Duration_t autopurge_disposed_instance_delay;
} DDS_WriterDataLifecycleQosPolicy;

typedef struct DDS_ReaderDataLifecycleQosPolicy {
    /* Runs from the moment an instance loses its last writer; after that its remaining samples may
       be dropped even if the application has not taken them. */
    DDS_Duration_t autopurge_nowriter_samples_delay;
    DDS_Duration_t autopurge_disposed_samples_delay;
    DDS_Boolean purge_instance_with_not_read_samples;
} DDS_ReaderDataLifecycleQosPolicy;

typedef struct DDS_TransportPriorityQosPolicy {
    DDS_Long value;
} DDS_TransportPriorityQosPolicy;

typedef struct DDS_LifespanQosPolicy {
    /* Added to the source timestamp to find the expiry: a sample stamped at 10 s with a 5 s
       lifespan is stale from 15 s on. */
    DDS_Duration_t duration;
} DDS_LifespanQosPolicy;

typedef struct DDS_TypeConsistencyEnforcementQosPolicy {
    DDS_TypeConsistencyKind kind;
} DDS_TypeConsistencyEnforcementQosPolicy;

/* Properties whose propagate is set travel with the discovery data;
 * binary properties stay local. */
#ifndef QNDDS_PROPERTYQOSPOLICY_DEFINED
#define QNDDS_PROPERTYQOSPOLICY_DEFINED
/* The guard macro allows another header to define this record too, provided it tests and sets the
   same macro. Both definitions must then keep the same layout. */
typedef struct DDS_PropertyQosPolicy {
    DDS_PropertySeq value;
    DDS_BinaryPropertySeq binary_value;
} DDS_PropertyQosPolicy;
#endif

/* Own policies. */

typedef struct DDS_ReceiverThreadConfigQosPolicy {
    DDS_ReceiverThreadKind kind;
    DDS_Long receive_buffer_length;
    DDS_Boolean use_select;
} DDS_ReceiverThreadConfigQosPolicy;

/* Locator strings "type://address//port". */
typedef struct DDS_TransportConfigQosPolicy {
    DDS_StringSeq addresses;
} DDS_TransportConfigQosPolicy;

typedef struct DDS_ThreadCoreAffinityQosPolicy {
    /* Each mask has 32 bits, so as a set of cores it can name cores 0 to 31; 0x5, for instance, is
       cores 0 and 2. */
    DDS_ULong receive_thread_default_affinity_mask;
    DDS_ULong user_data_receive_thread_affinity_mask;
    DDS_ULong builtin_data_receive_thread_affinity_mask;
    DDS_ULong timer_thread_affinity_mask;
    DDS_ULong async_send_thread_affinity_mask;
    DDS_ULongSeq tcp_receive_thread_affinity_masks;
    QN_BOOLEAN tcp_receive_thread_repeat_use_affinity_masks;
} DDS_ThreadCoreAffinityQosPolicy;

typedef struct DDS_DiscoveryConfigQosPolicy {
    /* Should be clearly shorter than the lease below. With a 10 s period and a 25 s lease, one
       lost announcement is still followed by another in time. */
    DDS_Duration_t participant_liveliness_assert_period;
    DDS_Duration_t participant_liveliness_lease_duration;
} DDS_DiscoveryConfigQosPolicy;

typedef struct DDS_MsgStatisticsInfoQosPolicy {
    DDS_Boolean enable;
    DDS_Duration_t send_period;
} DDS_MsgStatisticsInfoQosPolicy;

typedef struct DDS_GatewayQosPolicy {
    DDS_GatewayQosPolicyKind kind;
    /* Embedding this policy makes the gateway record an owner of strings, so copying and
       destroying it must reach into the nested sequence. */
    DDS_TransportConfigQosPolicy relay_addresses;
} DDS_GatewayQosPolicy;

/* Masks are bit sets over the logger's levels. */
typedef struct DDS_LogQosPolicy {
    DDS_ULong console_mask;
    DDS_ULong file_mask;
    DDS_ULong local_level_mask;
    DDS_Boolean enable_distributed_log;
    DDS_Boolean enable_distributed_log_finished;
    DDS_Long distributed_log_writer_domain_id;
    /* Signed, unlike the three masks above. Convert it to unsigned before shifting, because a
       value with the top bit set may carry its sign along. */
    DDS_Long distributed_log_level_mask;
    DDS_CharSeq file_dir;
    DDS_CharSeq file_name;
    DDS_LogBackupKind file_backup_kind;
    DDS_Long file_backup_param;
} DDS_LogQosPolicy;

typedef struct DDS_QosProfileQosPolicy {
    DDS_StringSeq profile_paths;
} DDS_QosProfileQosPolicy;

/* Holds only scalars and durations, so a plain assignment is a complete copy in C as well. */
typedef struct DDS_BatchQosPolicy {
    DDS_Boolean enable;
    DDS_Long max_data_bytes;
    DDS_Long max_meta_data_bytes;
    DDS_Long max_samples;
    DDS_Duration_t max_flush_delay;
    DDS_Duration_t source_timestamp_resolution;
    DDS_Boolean thread_safe_write;
} DDS_BatchQosPolicy;

typedef struct DDS_PublishModeQosPolicy {
    DDS_PublishModeQosPolicyKind kind;
} DDS_PublishModeQosPolicy;

typedef struct DDS_RtpsReliableWriterProtocol {
    DDS_Duration_t heartbeat_period;
    DDS_Duration_t fastheartbeat_period;
    /* Heartbeats tell a reliable reader which sequence numbers are available so that it can ask
       for missing ones; this limits how often they are repeated without success. */
    DDS_Long max_heartbeat_retries;
    DDS_Long heartbeats_per_max_samples;
} DDS_RtpsReliableWriterProtocol;

typedef struct DDS_DataWriterProtocolQosPolicy {
    /* When false, samples wait until a reader requests them instead of being sent as they are
       written. */
    DDS_Boolean push_on_write;
    DDS_RtpsReliableWriterProtocol rtps_reliable_writer;
} DDS_DataWriterProtocolQosPolicy;

typedef struct DDS_DataWriterResourceLimitsQosPolicy {
    DDS_Long initial_concurrent_blocking_threads;
    DDS_Long max_concurrent_blocking_threads;
    DDS_DataWriterResourceLimitsInstanceReplacementKind instance_replacement;
    DDS_Boolean replace_empty_instances;
    DDS_Boolean autoregister_instances;
    DDS_Long max_batches;
} DDS_DataWriterResourceLimitsQosPolicy;

typedef struct DDS_DataWriterMessageModeQosPolicy {
    DDS_Boolean without_timestamp;
    DDS_Boolean without_inlineQos;
    DDS_Boolean disallow_message_coalesce;
    DDS_Boolean message_header_coalesce;
} DDS_DataWriterMessageModeQosPolicy;

/* The flags are negative: zero leaves asynchronous writing and batching available, and true turns
   them off. */
typedef struct DDS_AsynchronousPublisherQosPolicy {
    DDS_Boolean disable_asynchronous_write;
    DDS_Boolean disable_asynchronous_batch;
} DDS_AsynchronousPublisherQosPolicy;

/* Link-quality evaluation of a reader's received samples. */
typedef struct DDS_QualityEvaluationQosPolicy {
    DDS_Duration_t period;
    DDS_Long batch;
    DDS_Boolean adjust_time;
    /* Unsigned here, while DDS_ResourceLimitsQosPolicy has signed fields of the same names.
       Copying -1 across would give 4294967295. */
    DDS_ULong initial_samples;
    DDS_ULong max_samples;
} DDS_QualityEvaluationQosPolicy;

#endif /* QNDDS_QOSPOLICY_H */
