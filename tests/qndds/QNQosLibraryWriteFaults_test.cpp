// The texts an entity writer logs when one of its elements cannot be created,
// each failure provoked in turn through a link-time wrap of the tree's child
// creation (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QNQosLibrary.h"
#include "QosTestSupport.h"

namespace {

// Number of the child creation that is to fail, counted from 1. With 0 no failure is provoked, and
// creations aren't counted either.
long g_failAt = 0;
// Creations seen since the last reset. It goes on counting after the provoked failure, and
// expectTexts compares it with the requested number to learn whether that creation was reached at
// all.
long g_calls = 0;

}  // namespace

// The linker's wrap option binds this name to the original function and sends calls of
// QNXMLAddChild to the __wrap_ function below. Both need C linkage and must stay outside the
// unnamed namespace, or the linker wouldn't find them under these exact names.
extern "C" QNXMLElement* __real_QNXMLAddChild(QNXMLElement* xml, const char* name, size_t off);

// Must keep the parameters and return type of the real function, because the callers were compiled
// against that one and the linker doesn't compare signatures.
extern "C" QNXMLElement* __wrap_QNXMLAddChild(QNXMLElement* xml, const char* name, size_t off)
{
    // The test for 0 comes first, so the counter stands still while the fault is off. The
    // comparison is for equality: with g_failAt at 3, creations 1 and 2 go through, the third
    // returns null and a fourth would succeed again. A writer that carries on after a failure
    // therefore isn't stopped by a second one.
    if (g_failAt != 0 && ++g_calls == g_failAt) {
        return nullptr;
    }
    // Everything else goes to the real function with its arguments unchanged, so apart from the
    // one failure the tree is built as usual.
    return __real_QNXMLAddChild(xml, name, off);
}

namespace {

using qostest::Defaulted;
using qostest::LogCapture;

// The texts of the writers' message lists, in writing order.
const std::vector<std::string> kReaderTexts = {
    "add durability failed",
    "add kind in durability failed",
    "add deadline failed",
    "add period  failed",
    "add sec in period failed",
    "add nanosec in period failed",
    "add latnecy_budget  failed",
    "add duration in latnecy_budget  failed",
    "add sec in duration  failed",
    "add nanosec in duration  failed",
    "add liveliness   failed",
    "add kind in liveliness  failed",
    "add lease_duration in liveliness  failed",
    "add sec in lease_duration  failed",
    "add nanosec in lease_duration  failed",
    "add reliability failed",
    "add kind in reliability  failed",
    "add max_blocking_time in reliability  failed",
    "add sec in max_blocking_time failed",
    "add nanosec in max_blocking_time failed",
    "add destination   failed",
    "add kind in destination_order failed",
    "add history failed",
    "add kind in history failed",
    "add depth in history failed",
    "add resource_limits failed",
    "add max_samples in resource_limits failed",
    "add max_instances in resource_limits failed",
    "add max_samples_per_instance in resouce_limits failed",
    "add initiaal_samples in resouce_limits failed",
    "add max_prealloc_sample_size in resouce_limits failed",
    "add user_data failed",
    "add value in user_data failed",
    "add ownership failed",
    "add kind in ownership failed",
    "add mtime_based_filter failed",
    "add minimum_separation in tiem_based_filter failed",
    "add sec in minimum_separation failed",
    "add nanosec in minimum_separation failed",
    "add reader_data_lifecycle failed",
    "add autopurge_nowriter_samples_delay in reader_data_lifecycle failed",
    "add autopurge_disposed_samples_delay in reader_data_lifecycle failed",
    "add purge_instance_with_not_read_samples in reader_data_lifecycle failed",
    "add sec in autopurge_nowriter_samples_delay failed",
    "add nanosec in autopurge_nowriter_samples_delay failed",
    "add sec in autopurge_disposed_samples_delay failed",
    "add nanosec in autopurge_disposed_samples_delay failed",
    "add type_compatibility failed",
    "add kind in type_compatibility failed",
    "add receive_addresses failed",
    "add addresses in receive_addresses failed",
};

// The entries are compared letter by letter, with their spelling and spacing, so they must follow
// the texts in the writer exactly. Two of them differ by one space only: "add nanosec in duration
// failed" stands with latency_budget and "add nanosec in duration  failed" with lifespan. Tidying
// the spaces here would make the two equal and the test fail.
const std::vector<std::string> kTopicTexts = {
    "add topic_data failed",
    "add value in topic_data failed",
    "add kind in durability failed",
    "add durability_service failed",
    "add service_cleanup_delay failed",
    "add sec in secvice_cleanup_delay failed",
    "add nanosec in secvice_cleanup_delay failed",
    "add history_kind in durability_service failed",
    "add history-depth in durability_service failed",
    "add max_samples in durability_service failed",
    "add max_instances in durability_service failed",
    "add max_samples_per_instance in durability_service failed",
    "add deadline failed",
    "add period in dealine failed",
    " add sec in period failed",
    " add nanosec in period failed",
    "create latency_budget failed",
    "create duration in latency_budget failed",
    "add sec in duration failed",
    "add nanosec in duration failed",
    "add liveliness  failed",
    "add kind in liveliness  failed",
    "add lease_duration in liveliness  failed",
    "add sec in lease_duration  failed",
    "add nanosec in lease_duration  failed",
    "add reliability failed",
    "add kindin reliability  failed",
    "add max_blocking_time in reliability  failed",
    "add sec in max_blocking_time failed",
    "add nanosec in max_blocking_time failed",
    "add destination   failed",
    "add kind in destination_order failed",
    "add history failed",
    "add kind in history failed",
    "add depth in history failed",
    "add resource_limits failed",
    "add max_samples in resource_limits failed",
    "add max_instances in resource_limits failed",
    "add max_samples_per_instance in resouce_limits failed",
    "add initiaal_samples in resouce_limits failed",
    "add max_prealloc_sample_size in resouce_limits failed",
    "add transport_priority failed",
    "add value in transport_priority failed",
    "add lifespan failed",
    "add duration inlifespan failed",
    "add sec in lifespan failed",
    "add nanosec in duration  failed",
    "add ownership failed",
    "add kind in ownership failed",
};

// The entry for element(0) of the addresses can be logged only if the record has an address to
// write. The test therefore asks for one when it runs this list, and a single address gives the
// index 0. The other entries need nothing beyond the default record.
const std::vector<std::string> kWriterTexts = {
    "creating durability fail",
    "creating durability's kind fail",
    "creating durability_service fail",
    "creating durability_service'sservice_cleanup_delay fail",
    "creating service_cleanup_delay's sec fail",
    "creating service_cleanup_delay's nanosec fail",
    "creating durability_service's history_kind fail",
    "creating durability_service's history_depth fail",
    "creating durability_service's max_samples fail",
    "creating durability_service's max_instances fail",
    "creating deadline fail",
    "creating deadline's period fail",
    "creating deadline's period's sec fail",
    "creating deadline's period's nanosec fail",
    "creating latency_budget fail",
    "creating latency_budget's duration fail",
    "creating latency_budget's duration's sec fail",
    "creating latency_budget's duration's nanosec fail",
    "creating liveliness fail",
    "creating liveliness' kind fail",
    "creating liveliness' lease_duration fail",
    "creating liveliness' lease_duration's sec fail",
    "creating liveliness' lease_duration's nanosec fail",
    "creating reliability fail",
    "creating reliability's kind fail",
    "creating reliability's max_blocking_time fail",
    "creating reliability's max_blocking_time's sec fail",
    "creating reliability's max_blocking_time's nanosec fail",
    "creating destination_order fail",
    "creating destination_order's kind fail",
    "creating history fail",
    "creating history's kind fail",
    "creating history's depth fail",
    "creating resouce_limits fail",
    "creating max_samples of resouce_limits fail",
    "creating max_instances of resouce_limits fail",
    "creating max_samples_per_instance of resouce_limits fail",
    "creating initial_samples of resouce_limits fail",
    "creating  transport_priority fail",
    "creating value of transport_priority fail",
    "creating lifespan fail",
    "creating duration of lifespan fail",
    "creating sec of duration of lifespan fail",
    "creating nanosec of duration of lifespan fail",
    "creating user_data fail",
    "creating value of user_data fail",
    "creating ownership fail",
    "creating kind of ownership fail",
    "creating ownership_strength fail",
    "creating value of ownership_strength fail",
    "creating writer_data_lifecycle fail",
    "creating autodispose_unregistered_instances of writer_data_lifecycle fail",
    "creating batch fail",
    "creating enable of batch fail",
    "creating max_data_bytes of batch fail",
    "creating max_meta_data_bytes of batch fail",
    "creating max_samples of batch fail",
    "creating max_flush_delay of batch fail",
    "creating sec of max_flush_delay of batch fail",
    "creating nanosec of max_flush_delay of batch fail",
    "creating source_timestamp_resolution batch fail",
    "creating sec of source_timestamp_resolution of batch fail",
    "creating nanosec of source_timestamp_resolution of batch fail",
    " creating thread_safe_write of batch fail",
    "creating publish_mode fail",
    "creating kind of publish_mode fail",
    "creating protocol fail",
    "creating push_on_write of protocol fail",
    "creating rtps_reliable_writer of protocol fail",
    "creating heartbeat_period of rtps_reliable_writer of protocol fail",
    "creating sec of heartbeat_period of rtps_reliable_writer of protocol fail",
    "creating nanosec of heartbeat_period of rtps_reliable_writer of protocol fail",
    "creating fastheartbeat_period of rtps_reliable_writer of protocol fail",
    "creating sec of fastheartbeat_period of rtps_reliable_writer of protocol fail",
    "creating nanosec of fastheartbeat_period of rtps_reliable_writer of protocol fail",
    "creating max_heartbeat_retries of rtps_reliable_writer of protocol fail",
    "creating heartbeats_per_max_sample of rtps_reliable_writer of protocol fail",
    "creating writer _resource_limits  fail",
    "creating initial_concurrent_blocking_threads of writer _resource_limits  fail",
    "creating max_concurrent_blocking_threads of writer _resource_limits fail",
    "creating instance_replacement of writer _resource_limits fail",
    "creating replace_empty_instances of writer _resource_limits  fail",
    "creating autoregister_instances of writer _resource_limits fail",
    "creating max_batches of writer _resource_limits fail",
    "creating message_mode fail",
    "creating without_timestamp of message_mode fail",
    "creating without_inlineQos of message_mode fail",
    "creating disallow_message_coalesce of message_mode  fail",
    "creating message_header_coalesce of message_mode  fail",
    "creating receive_addresses fail",
    "creating addresses of receive_addresses fail",
    "creating  element(0) of addresses of receive_addresses fail",
    "creating property failed",
};

// Several texts end in a space, which is part of what is compared. The entries for file_dir and
// for the element below qos_profile are the reason why expectTexts gives this record a directory
// and one profile path.
const std::vector<std::string> kFactoryTexts = {
    "add entity_factory failed ",
    "add  autoenable_created_entities in entity_factory failed ",
    "add dds_log  failed ",
    "add console_mask in dds_log  failed ",
    "add file_mask in dds_log  failed ",
    "add local_level_mask in dds_log  failed ",
    "add enable_distributed_log in dds_log  failed ",
    "add distributed_log_writer_domain_id in dds_log  failed ",
    "add distributed_log_level_mask in dds_log  failed ",
    "add file_dir in dds_log failed",
    "add min_dma_copy_size   failed ",
    "add qos_profile  failed ",
    "add element  failed ",
    "add property failed",
};

// The address lists have entries for the list and its "addresses" child but none for single
// elements, as this record keeps its default lists. The text about "enable" ends in a space and
// has no "failed" like its neighbours.
const std::vector<std::string> kParticipantTexts = {
    "add user_data in dpQosRoot failed",
    "add value in user_data failed",
    "add entity_factory failed",
    "add autoenable_created_entities in entity_factory failed",
    "add receiver_thread_config fialed",
    "add kind in receiver_thread_config failed",
    "add receive_buffer_length in receiver_thread_config failed",
    "add domain_destination_addresses failed",
    "add addresses in domain_destination_addresses failed",
    "add domain_receive_addresses failed",
    "add addresses in domain_receive_addresses failed",
    "add pdp_destination_addresses failed",
    "add addresses in pdp_destination_addresses failed",
    "add pdp_receive_addresses failed",
    "add addresses in pdp_receive_addresses failed",
    "add metatraffic_receive_addresses failed",
    "add addresses in metatraffic_receive_addresses failed",
    "add usertraffic_receive_addresses failed",
    "add addresses in usertraffic_receive_addresses failed",
    "add pdp_send_addresses failed",
    "add addresses in pdp_send_addresses failed",
    "add thread_core_affinity failed",
    "add receive_thread_default_affinity_mask in  thread_core_affinity failed",
    "add user_data_receive_thread_affinity_mask in  thread_core_affinity failed",
    "add builtin_data_receive_thread_affinity_mask in  thread_core_affinity failed",
    "add async_send_thread_affinity_mask in  thread_core_affinity failed",
    "add discovery_config failed",
    "add participant_liveliness_assert_period in discovery_config failed",
    "add sec in participant_liveliness_assert_period failed",
    "add nanosec in participant_liveliness_assert_period failed",
    "add participant_liveliness_lease_duration in discovery_config failed",
    "add sec in participant_liveliness_lease_duration failed",
    "add nanosec in participant_liveliness_lease_duration failed",
    "add message_staticstics_info_config  failed",
    "add enable in message_staticstics_info_config ",
    "add send_period in message_staticstics_info_config failed",
    "add sec in send_peroid failed",
    "add nanosec in send_peroid failed",
    "add rtps_message_little_endian failed",
    "add property failed",
};

// The entry for an element of the partition name depends on the one name that expectTexts puts
// into the record. With an empty partition there would be no such element to fail.
const std::vector<std::string> kSubscriberTexts = {
    "creating presentation of SubscriberQos fail",
    "creating access_scope of presentation of SubscriberQos fail",
    "creating coherent_access of presentation of SubscriberQos fail",
    "creating ordered_access of presentation of SubscriberQos fail",
    "creating partition of SubscriberQos fail",
    "creating name of partition of SubscriberQos fail",
    "creating element of name of partition of SubscriberQos fail",
    "creating group_data of SubscriberQos fail",
    "creating value of group_data of SubscriberQos fail",
    "creating entity_factory of SubscriberQos fail",
    "creating autoenable_created_entities of entity_factory of SubscriberQos fail",
};

// Has the same eleven steps as the subscriber's list with another ending, then three for
// asynchronous_publisher. The run of spaces in the coherent_access text is part of the comparison.
const std::vector<std::string> kPublisherTexts = {
    "creating presentation of publisher_qos fail",
    "creating access_scope of presentation of publisher_qos fail",
    "creating coherent_access of presentation of publisher_qos       fail",
    "creating ordered_access of presentation of publisher_qos fail",
    "creating partition of publisher_qos fail",
    "creating name of partition of publisher_qos fail",
    "creating element of name of partition of publisher_qos fail",
    "creating group_data of publisher_qos fail",
    "creating value of group_data of publisher_qos fail",
    "creating entity_factory of publisher_qos fail",
    "creating autoenable_created_entities of entity_factory of publisher_qos fail",
    "creating asynchronous_publisher of publisher_qos fail",
    "creating disable_asynchronous_write of asynchronous_publisher of publisher_qos fail",
    "creating disable_asynchronous_batch of asynchronous_publisher of publisher_qos fail",
};

// Fails each creation of one write in turn: every failure is refused, and
// each text of the writer's list is logged by exactly the creation it names.
template <class R>
void expectTexts(QN_INT32 (*write)(R*, QNXMLElement*), const std::vector<std::string>& texts, int receiveAddresses = 0)
{
    LogCapture log;
    // One record serves all passes of the loop below. This works because the writers are expected
    // to read it only, so the same number means the same element in each pass.
    Defaulted<R> q;
    // The branch has to be chosen at compile time. A plain if would be compiled for all seven
    // record types, and those without receive_addresses would not build.
    if constexpr (std::is_same<R, DDS_DataWriterQos>::value || std::is_same<R, DDS_DataReaderQos>::value) {
        // Makes as many copies of the address as the caller asked for. With the default of 0 the
        // list is empty, which is how the reader runs.
        std::vector<std::string> addresses(receiveAddresses, "udpv4://127.0.0.1//7400");
        qostest::setStrings(&q.q.receive_addresses.addresses, addresses);
    }
    // One path and a short directory name are enough to make the writer create the elements that
    // depend on them.
    if constexpr (std::is_same<R, DDS_DomainParticipantFactoryQos>::value) {
        qostest::setStrings(&q.q.qos_profile.profile_paths, {"a.xml"});
        qostest::setBytes(&q.q.dds_log.file_dir, "d");
    }
    if constexpr (std::is_same<R, DDS_SubscriberQos>::value || std::is_same<R, DDS_PublisherQos>::value) {
        // A single name gives the writer one partition element to create, and with it one more
        // place to fail.
        qostest::setStrings(&q.q.partition.name, {"A"});
    }
    // Gathers the texts of all passes. The same text may be logged in many passes, since outer
    // levels can report too, and a set keeps it once, so the count below is 0 or 1.
    std::set<std::string> seen;
    // The loop has no upper bound because the number of elements isn't known beforehand. For a
    // record with three elements, passes 1 to 3 fail in turn; in pass 4 only three creations are
    // counted, the write succeeds and the loop ends.
    for (long n = 1;; ++n) {
        // Each pass starts with an empty root, as a failed write may leave the children it had
        // already added.
        QNXMLElement* root = QNXMLNew("r");
        log.clear();
        // Both globals are set right before the write. A count left from the previous pass would
        // shift the failure to another element.
        g_calls = 0;
        g_failAt = n;
        const QN_INT32 rc = write(&q.q, root);
        // Switched off before anything else runs, so that nothing outside the write can hit the
        // fault. The counter keeps its value for the check below.
        g_failAt = 0;
        // The root belongs to this loop whether the write succeeded or not, and whatever was
        // attached to it is released here too.
        QNXMLFree(root);
        // Fewer creations than n means that the failure was not provoked and the write ran to its
        // end. It then has to return 0, and there are no further elements to try.
        if (g_calls < n) {
            EXPECT_EQ(rc, 0);
            break;
        }
        // Reached when creation n did fail. A writer that drops the null and returns 0 would hand
        // out an incomplete document as a good one, so -1 is required for each element, also for
        // those whose text isn't in the list.
        EXPECT_EQ(rc, -1) << "creation " << n;
        // All records of the pass are taken over without checking which one belongs to creation n.
        for (const auto& r : log.records()) {
            seen.insert(r.text);
        }
    }
    for (const std::string& t : texts) {
        // Works in one direction: a listed text that was not logged is reported, while a logged
        // text that is missing from the list passes. A new message in a writer must be added to
        // its list by hand to be covered.
        EXPECT_EQ(seen.count(t), 1u) << "never logged: '" << t << "'";
    }
}

// Runs the seven entity writers one after the other. They share the two globals, which expectTexts
// sets anew in each pass, so the order of the calls doesn't matter.
TEST(QNQosLibraryWriteFaults, EveryCreationFailureLogsItsText)
{
    // The record type is given explicitly, and it decides which fields expectTexts fills before it
    // starts writing.
    expectTexts<DDS_DataReaderQos>(QosLibraryDataReaderQosToXMLElement, kReaderTexts);
    expectTexts<DDS_TopicQos>(QosLibraryTopicQosToXMLElement, kTopicTexts);
    // The 1 asks for one receive address, without which the text for element(0) could not appear.
    // The reader's list has no such text and runs without addresses.
    expectTexts<DDS_DataWriterQos>(QosLibraryDataWriterQosToXMLElement, kWriterTexts, 1);
    expectTexts<DDS_DomainParticipantFactoryQos>(QosLibraryDomainParticipantFactoryQosToXMLElement, kFactoryTexts);
    expectTexts<DDS_DomainParticipantQos>(QosLibraryDomainParticipantQosToXMLElement, kParticipantTexts);
    expectTexts<DDS_SubscriberQos>(QosLibrarySubscriberQosToXMLElement, kSubscriberTexts);
    expectTexts<DDS_PublisherQos>(QosLibraryPublisherQosToXMLElement, kPublisherTexts);
}

}  // namespace
