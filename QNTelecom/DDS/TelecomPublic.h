#pragma once
// The configuration records of a telecom domain, as read from the INI file,
// and the telecom QoS set that its users create writers and readers with.
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// One domain's DDS id, profile file and the QoS names of its entities.
struct DomainConfig {
    std::string domainName;
    unsigned domainId = 0;
    std::string profiles;
    std::string qosConfigName;
    std::string qosLibraryName;
    std::string qosProfileName;
    std::string participantFactoryQosName;
    std::string participantQosName;
    std::string topicQosName;
    std::string publisherQosName;
    std::string subscriberQosName;
    std::string dataWriterQosName;
    std::string dataReaderQosName;
    // Which participant of the name this is: set by the domain object, never reused in a process.
    unsigned long long participantSerial = 0;

    bool isEnableQosProfile() const { return !qosLibraryName.empty() && !qosProfileName.empty(); }
    bool isEnableParticipantFactoryQos() const { return isEnableQosProfile() && !participantFactoryQosName.empty(); }
    bool isEnableParticipantQos() const { return isEnableQosProfile() && !participantQosName.empty(); }
    bool isEnablePublisherQos() const { return isEnableQosProfile() && !publisherQosName.empty(); }
    bool isEnableSubscriberQos() const { return isEnableQosProfile() && !subscriberQosName.empty(); }
    bool isEnableTopicQos() const { return isEnableQosProfile() && !topicQosName.empty(); }
    bool isEnableDataWriterQos() const { return isEnableQosProfile() && !dataWriterQosName.empty(); }
    bool isEnableDataReaderQos() const { return isEnableQosProfile() && !dataReaderQosName.empty(); }
};

// What a participant is created with when no profile names its QoS.
struct DomainParameter {
    unsigned domainId = 0;
    unsigned livelinessAssertPeriod = 8;    // seconds
    unsigned livelinessLeaseDuration = 30;  // seconds
    std::vector<std::string> addresses;     // this host's IPv4 addresses to receive on
};

struct Duration_t {
    Duration_t(int64_t s, uint32_t ns) : sec(s), nanosec(ns) {}
    int64_t sec;
    uint32_t nanosec;
};

const Duration_t NET_INFINITE_DURATION(9223372036854775807LL, 4294967295u);
const Duration_t NET_INVALID_DURATION(9223372036854775807LL, 4294967295u);

enum LivelinessQosPolicyKind : uint32_t {
    AUTOMATIC_LIVELINESS_QOS = 0,
    MANUAL_BY_PARTICIPANT_LIVELINESS_QOS = 1,
    MANUAL_BY_TOPIC_LIVELINESS_QOS = 2
};
enum HistoryQosPolicyKind : uint32_t { KEEP_LAST_HISTORY_QOS = 0, KEEP_ALL_HISTORY_QOS = 1 };
// 0 is neither kind: it only matters once the policy is enabled.
enum ReliabilityQosPolicyKind : uint32_t { BEST_EFFORT_RELIABILITY_QOS = 1, RELIABLE_RELIABILITY_QOS = 2 };
enum OwnershipQosPolicyKind : uint32_t { SHARED_OWNERSHIP_QOS = 0, EXCLUSIVE_OWNERSHIP_QOS = 1 };
enum DurabilityQosPolicyKind : uint32_t {
    VOLATILE_DURABILITY_QOS = 0,
    TRANSIENT_LOCAL_DURABILITY_QOS = 1,
    TRANSIENT_DURABILITY_QOS = 2,
    PERSISTENT_DURABILITY_QOS = 3
};

// Each policy is applied to a writer or reader only when enabled.
struct LivelinessQosPolicy {
    bool enabled = false;
    LivelinessQosPolicyKind kind = AUTOMATIC_LIVELINESS_QOS;
    Duration_t lease_duration = NET_INFINITE_DURATION;
};
struct DeadlineQosPolicy {
    bool enabled = false;
    Duration_t period = NET_INFINITE_DURATION;
};
struct LifespanQosPolicy {
    bool enabled = false;
    Duration_t duration = NET_INFINITE_DURATION;
};
struct HistoryQosPolicy {
    bool enabled = false;
    HistoryQosPolicyKind kind = KEEP_LAST_HISTORY_QOS;
    int32_t depth = 1;
};
struct ReliabilityQosPolicy {
    bool enabled = false;
    ReliabilityQosPolicyKind kind = static_cast<ReliabilityQosPolicyKind>(0);
    Duration_t max_blocking_time = Duration_t(0, 100000000u);
    int32_t heartbeats_per_max_samples = 8;
};
struct ResourceLimitsQosPolicy {
    bool enabled = false;
    int32_t max_samples = -1;
    int32_t max_instances = -1;
    int32_t max_samples_per_instance = -1;
    int32_t initial_samples = 1;
    int32_t max_prealloc_sample_size = 0;
};
struct OwnershipQosPolicy {
    bool enabled = false;
    OwnershipQosPolicyKind kind = SHARED_OWNERSHIP_QOS;
};
struct OwnershipStrengthQosPolicy {
    bool enabled = false;
    int32_t value = 0;
};
struct BatchQosPolicy {
    bool enabled = false;
    int32_t max_data_bytes = 1024;
    int32_t max_meta_data_bytes = -1;
    int32_t max_samples = -1;
    Duration_t max_flush_delay = NET_INFINITE_DURATION;
    Duration_t source_timestamp_resolution = NET_INFINITE_DURATION;
    bool thread_safe_write = false;
};
struct DurabilityQosPolicy {
    bool enabled = false;
    DurabilityQosPolicyKind kind = VOLATILE_DURABILITY_QOS;
};

struct QosPolicy {
    LivelinessQosPolicy liveliness;
    DeadlineQosPolicy deadline;
    LifespanQosPolicy lifespan;
    HistoryQosPolicy history;
    ReliabilityQosPolicy reliability;
    ResourceLimitsQosPolicy resource_limits;
    OwnershipQosPolicy ownership;
    OwnershipStrengthQosPolicy ownership_strength;
    BatchQosPolicy batch;
    DurabilityQosPolicy durability;
};

}  // namespace net
