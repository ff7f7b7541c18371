#pragma once
// Builds XML QoS snippets for the profile tests, and the elements that
// carry the values of qostest::fillNonDefault(record, v).
#include <string>
#include <vector>

#include "QNXMLParser.h"

namespace qosxml {

inline std::string el(const std::string& name, const std::string& inner)
{
    return "<" + name + ">" + inner + "</" + name + ">";
}

inline std::string dur(const std::string& name, const std::string& sec, const std::string& nanosec)
{
    return el(name, el("sec", sec) + el("nanosec", nanosec));
}

inline std::string items(const std::string& name, const std::vector<std::string>& texts)
{
    std::string inner;
    for (const std::string& t : texts) {
        inner += el("element", t);
    }
    return el(name, inner);
}

// An address list element holding its addresses.
inline std::string addresses(const std::string& name, const std::vector<std::string>& texts)
{
    return el(name, items("addresses", texts));
}

// Octet data in the byte-list form, one signed decimal item per byte.
inline std::string bytes(const std::string& name, const std::string& data)
{
    std::string inner;
    for (unsigned char c : data) {
        inner += el("element", std::to_string((int)(signed char)c));
    }
    return "<" + name + "><value sequenceMaxLength=\"" + std::to_string(data.size()) + "\">" + inner + "</value></" +
           name + ">";
}

inline std::string n(int base, int v)
{
    return std::to_string(base + v);
}

inline std::string property(int v)
{
    const std::string t = std::to_string(v);
    return el("property",
              el("value", el("element", el("name", "name" + t) + el("value", "value" + t) + el("propagate", "true")) +
                              el("element", el("name", "second") + el("value", "") + el("propagate", "false"))) +
                  el("binary_value", el("element", el("name", "bin" + t) + el("value", "abc" + t))));
}

inline std::string dataPolicies(int v)
{
    return el("durability", el("kind", "DDS_TRANSIENT_LOCAL_DURABILITY_QOS")) + el("deadline", dur("period", n(10, v), "5")) +
           el("latency_budget", dur("duration", "0", n(1000, v))) +
           el("liveliness", el("kind", "MANUAL_BY_TOPIC_LIVELINESS_QOS") + dur("lease_duration", n(20, v), "7")) +
           el("reliability", el("kind", "DDS_RELIABLE_RELIABILITY_QOS") + dur("max_blocking_time", "1", n(2000, v))) +
           el("destination_order", el("kind", "BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS")) +
           el("history", el("kind", "DDS_KEEP_ALL_HISTORY_QOS") + el("depth", n(5, v))) +
           el("resource_limits", el("max_samples", n(100, v)) + el("max_instances", n(10, v)) +
                                     el("max_samples_per_instance", n(50, v)) + el("initial_samples", n(3, v)) +
                                     el("max_prealloc_sample_size", n(64, v))) +
           el("ownership", el("kind", "DDS_EXCLUSIVE_OWNERSHIP_QOS"));
}

inline std::string topicPolicies(int v)
{
    return el("durability_service", dur("service_cleanup_delay", "3", n(4, v)) + el("history_kind", "KEEP_ALL_HISTORY_QOS") +
                                        el("history_depth", n(9, v)) + el("max_samples", n(90, v)) +
                                        el("max_instances", n(8, v)) + el("max_samples_per_instance", n(70, v))) +
           el("transport_priority", el("value", n(5, v))) + el("lifespan", dur("duration", n(30, v), "9"));
}

inline std::string endpointSequences(int v)
{
    return bytes("user_data", "user" + std::to_string(v)) +
           addresses("receive_addresses", {"udpv4://127.0.0.1//" + n(7800, v), "udpv4://127.0.0.1//" + n(7900, v)}) +
           property(v);
}

inline std::string writer(int v)
{
    return el("datawriter_qos",
              dataPolicies(v) + topicPolicies(v) + endpointSequences(v) + el("ownership_strength", el("value", n(40, v))) +
                  el("writer_data_lifecycle", el("autodispose_unregistered_instances", "false")) +
                  el("batch", el("enable", "true") + el("max_data_bytes", n(2048, v)) +
                                  el("max_meta_data_bytes", n(512, v)) + el("max_samples", n(32, v)) +
                                  dur("max_flush_delay", "0", n(5000000, v)) +
                                  dur("source_timestamp_resolution", "0", n(1000, v)) + el("thread_safe_write", "true")) +
                  el("publish_mode", el("kind", "DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS")) +
                  el("protocol", el("push_on_write", "true") +
                                     el("rtps_reliable_writer", dur("heartbeat_period", "1", n(500, v)) +
                                                                    dur("fastheartbeat_period", "0", n(600, v)) +
                                                                    el("max_heartbeat_retries", n(20, v)) +
                                                                    el("heartbeats_per_max_samples", n(4, v)))) +
                  el("writer_resource_limits", el("initial_concurrent_blocking_threads", n(2, v)) +
                                                   el("max_concurrent_blocking_threads", n(8, v)) +
                                                   el("instance_replacement", "ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT") +
                                                   el("replace_empty_instances", "true") +
                                                   el("autoregister_instances", "false") + el("max_batches", n(16, v))) +
                  el("message_mode", el("without_timestamp", "false") + el("without_inlineQos", "true") +
                                         el("disallow_message_coalesce", "true") +
                                         el("message_header_coalesce", "false") + el("enable_raw_transfer", "any")));
}

inline std::string reader(int v)
{
    return el("datareader_qos",
              dataPolicies(v) + endpointSequences(v) + el("time_based_filter", dur("minimum_separation", "0", n(3000, v))) +
                  el("reader_data_lifecycle", dur("autopurge_nowriter_samples_delay", "13", n(0, v)) +
                                                  dur("autopurge_disposed_samples_delay", "14", n(0, v)) +
                                                  el("purge_instance_with_not_read_samples", "false")) +
                  el("type_compatibility", el("kind", "DISALLOW_TYPE_COERCION")) +
                  el("quality_evaluation", dur("period", "4", n(0, v)) + el("batch", n(10, v)) +
                                               el("adjust_time", "true") + el("initial_samples", n(100, v)) +
                                               el("max_samples", n(200, v))));
}

inline std::string topic(int v)
{
    return el("topic_qos", bytes("topic_data", "topic" + std::to_string(v)) + dataPolicies(v) + topicPolicies(v));
}

inline std::string group(int v)
{
    return el("presentation", el("access_scope", "GROUP_PRESENTATION_QOS") + el("coherent_access", "true") +
                                  el("ordered_access", "true")) +
           el("partition", items("name", {"part" + std::to_string(v), "B*"})) +
           bytes("group_data", "group" + std::to_string(v)) +
           el("entity_factory", el("autoenable_created_entities", "false"));
}

inline std::string publisher(int v)
{
    return el("publisher_qos", group(v) + el("asynchronous_publisher", el("disable_asynchronous_write", "true") +
                                                                          el("disable_asynchronous_batch", "true")));
}

inline std::string subscriber(int v)
{
    return el("subscriber_qos", group(v));
}

inline std::string participant(int v)
{
    const std::string port = n(7500, v);
    const char* const lists[] = {"domain_destination_addresses", "domain_receive_addresses", "pdp_send_addresses",
                                 "pdp_destination_addresses",    "pdp_receive_addresses",    "metatraffic_receive_addresses",
                                 "usertraffic_receive_addresses"};
    std::string addressLists;
    int i = 0;
    for (const char* list : lists) {
        ++i;
        addressLists += addresses(list, {"udpv4://127.0.0." + std::to_string(i) + "//" + port,
                                         "udpv4://239.255.0." + std::to_string(i) + "//" + port});
    }
    return el("participant_qos",
              bytes("user_data", "user" + std::to_string(v)) +
                  el("entity_factory", el("autoenable_created_entities", "false")) +
                  el("receiver_thread_config", el("kind", "THREAD_PER_KIND") + el("receive_buffer_length", n(65536, v)) +
                                                   el("use_select", "false")) +
                  addressLists +
                  el("thread_core_affinity",
                     el("receive_thread_default_affinity_mask", n(1, v)) +
                         el("user_data_receive_thread_affinity_mask", n(2, v)) +
                         el("builtin_data_receive_thread_affinity_mask", n(3, v)) +
                         el("timer_thread_affinity_mask", n(4, v)) + el("async_send_thread_affinity_mask", n(5, v)) +
                         items("tcp_receive_thread_affinity_masks", {"1", n(2, v), "0xffffffff"}) +
                         el("tcp_receive_thread_repeat_use_affinity_masks", "true")) +
                  el("discovery_config", dur("participant_liveliness_assert_period", n(5, v), "250000000") +
                                             dur("participant_liveliness_lease_duration", n(60, v), "0")) +
                  el("message_staticstics_info_config", el("enable", "true") + dur("send_peroid", "2", n(500000000, v))) +
                  el("rtps_message_little_endian", "false") + property(v) +
                  el("gateway", el("kind", "DDS_SEDP_FORWARD_GATEWAY_QOS") +
                                    addresses("relay_addresses", {"udpv4://127.0.0.1//" + n(7600, v),
                                                                  "udpv4://127.0.0.2//" + n(7700, v)})));
}

inline std::string factory(int v)
{
    return el("participantfactory_qos",
              el("entity_factory", el("autoenable_created_entities", "false")) +
                  el("dds_log", el("console_mask", n(0x12, v)) + el("file_mask", n(0x14, v)) +
                                    el("local_level_mask", n(0x1e, v)) + el("enable_distributed_log", "true") +
                                    el("distributed_log_writer_domain_id", n(7, v)) +
                                    el("distributed_log_level_mask", n(6, v)) +
                                    el("file_dir", "/tmp/logdir" + std::to_string(v)) +
                                    el("file_name", "logname" + std::to_string(v)) +
                                    el("file_backup_kind", "LOG_BACKUP_FILE_SIZE_QOS") +
                                    el("file_backup_param", n(1000, v))) +
                  el("min_dma_copy_size", n(4096, v)) +
                  el("qos_profile", items("profile_paths", {"a" + std::to_string(v) + ".xml", "b.xml"})) + property(v));
}

// A parsed snippet; the text stays alive as long as the tree.
struct Doc {
    std::string text;
    QNXMLElement* root;
    explicit Doc(std::string t) : text(std::move(t))
    {
        root = QNXMLParseString(&text[0], text.size());
    }
    ~Doc() { QNXMLFree(root); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    std::string error() const { return QNXMLError(root); }
};

}  // namespace qosxml
