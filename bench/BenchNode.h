// A QNDDS participant for benchmark processes: a quiet factory, a publisher,
// a subscriber and the DDS_Bytes type, with the QoS and match helpers the
// process benchmarks share. Holds no allocation counter, so any number of
// programs may include it.
#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DataReader.h"
#include "DataReaderListener.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNLog.h"
#include "Subscriber.h"
#include "Topic.h"

namespace procbench {

inline long long clockNs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

inline long long nowNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// Spins (yielding) until done() or the limit; false on time-out.
template <class F>
bool waitUntil(F&& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// The factory with errors only on the console. Not the core set-up of
// BenchSupport.h: its Google Benchmark header would grow the bare process
// the memory benchmark measures against.
// busyPolling: receive threads that have seen heavy traffic poll their
// sockets instead of waiting (the system setting below), trading a busy core
// for the wake-up a wait costs.
inline DDS::DomainParticipantFactory* quietFactory(bool busyPolling = false)
{
    DDS_DomainParticipantFactoryQos q;
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    if (busyPolling) {
        DDS_Property_t p;
        p.name = const_cast<char*>("sysctl.global.net.auto_switch_recv_mode");
        p.value = const_cast<char*>("true");
        p.propagate = 0;
        p.owned = 0;
        DDS_PropertySeq_append_autosize(&q.property.value, &p);
    }
    q.dds_log.console_mask = QNLOG_ERROR;
    q.dds_log.file_mask = 0;
    // The logger still opens its file: keep it out of the working folder.
    const char dir[] = "/tmp";
    DDS_CharSeq_from_array(&q.dds_log.file_dir, dir, 4);
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance_w_qos(q);
    DDS_DomainParticipantFactoryQosDestroy(&q);
    return f;
}

// One participant with a publisher, a subscriber and the DDS_Bytes type.
struct Node {
    DDS::DomainParticipantFactory* factory = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;

    // busyPolling also gives each port a receive thread of its own, so that
    // the user-data thread polls only the socket its samples come to.
    // userAddress, when given, is where this participant's user data comes to
    // (a multicast group, say) instead of the default addresses.
    bool start(DDS::DomainId_t domain, bool busyPolling = false, const char* userAddress = nullptr)
    {
        factory = quietFactory(busyPolling);
        if (factory == nullptr) return false;
        DDS_DomainParticipantQos q;
        DDS_DefaultDomainParticipantQosInitial(&q);
        // Receive threads wait in epoll: per datagram it costs less in the kernel than select.
        q.receiver_thread_config.use_select = DDS_BOOLEAN_FALSE;
        if (busyPolling) q.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
        if (userAddress != nullptr) {
            DDS_String a = const_cast<DDS_String>(userAddress);
            DDS_StringSeq_set_length(&q.usertraffic_receive_addresses.addresses, 0);
            if (!DDS_StringSeq_append_autosize(&q.usertraffic_receive_addresses.addresses, &a)) {
                DDS_DomainParticipantQosDestroy(&q);
                return false;
            }
        }
        dp = factory->create_participant(domain, q, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DomainParticipantQosDestroy(&q);
        if (dp == nullptr) return false;
        pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        return pub != nullptr && sub != nullptr;
    }
    DDS::Topic* topic(const char* name)
    {
        return dp->create_topic_w_type_support(name, DDS::BytesTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                               nullptr, DDS::STATUS_MASK_NONE);
    }
    // Deletes the participant; the factory stays for others of the process.
    void leave()
    {
        if (dp != nullptr) {
            dp->delete_contained_entities();
            factory->delete_participant(dp);
            dp = nullptr;
        }
    }
    void stop()
    {
        leave();
        DDS::DomainParticipantFactory::finalize_instance();
        DDS::BytesTypeSupport::finalize_instance();
    }
};

typedef DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq> BytesReader;
typedef DDS::QNDDSDataWriter<DDS_Bytes> BytesWriter;

inline void qosInitial(DDS_DataWriterQos* q) { DDS_DefaultDataWriterQosInitial(q); }
inline void qosInitial(DDS_DataReaderQos* q) { DDS_DefaultDataReaderQosInitial(q); }
inline void groupDefault(DDS::Publisher* p, DDS_DataWriterQos& q) { p->get_default_datawriter_qos(q); }
inline void groupDefault(DDS::Subscriber* s, DDS_DataReaderQos& q) { s->get_default_datareader_qos(q); }

// The group's default QoS with the reliability and history kinds (depth 1).
template <class Q, class G>
Q defaultQos(G* group, DDS_ReliabilityQosPolicyKind reliability, DDS_HistoryQosPolicyKind history)
{
    Q q;
    qosInitial(&q);
    groupDefault(group, q);
    q.reliability.kind = reliability;
    q.history.kind = history;
    q.history.depth = 1;
    return q;
}

// The throughput benchmarks' writer: reliable, all samples kept within a
// window, batches of up to `batch` samples flushed within 1 ms, fast
// heartbeats while samples are unacknowledged.
inline DDS_DataWriterQos batchedWriterQos(DDS::Publisher* pub, int window, int batch)
{
    DDS_DataWriterQos q = defaultQos<DDS_DataWriterQos>(pub, DDS_RELIABLE_RELIABILITY_QOS, DDS_KEEP_ALL_HISTORY_QOS);
    q.reliability.max_blocking_time = DDS_Duration_t{10, 0};
    q.resource_limits.max_samples = window;
    q.resource_limits.max_samples_per_instance = window;
    q.resource_limits.initial_samples = window;
    q.batch.enable = true;
    q.batch.max_samples = batch;
    q.batch.max_data_bytes = 60 << 10;
    q.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
    q.writer_resource_limits.max_batches = 256;
    q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 10000000};
    q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 1000000};
    return q;
}

// Takes what arrives on the receive thread and adds the valid samples of
// `size` bytes to a count.
struct SampleCounter : DDS::DataReaderListener {
    std::atomic<unsigned long long>* count;
    size_t size;
    SampleCounter(std::atomic<unsigned long long>* c, size_t s) : count(c), size(s) {}
    void on_data_available(DDS::DataReader* r) override
    {
        BytesReader* reader = static_cast<BytesReader*>(r);
        for (;;) {
            DDS_BytesSeq data;
            DDS_SampleInfoSeq infos;
            if (reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
                DDS_RETCODE_OK) {
                return;
            }
            unsigned long long n = 0;
            for (DDS_ULong i = 0; i < data.length(); ++i) {
                if (infos[i].valid_data && data[i].value.length() == size) ++n;
            }
            reader->return_loan(data, infos);
            count->fetch_add(n, std::memory_order_relaxed);
        }
    }
};

// Waits until the writer and the reader each have a match.
inline bool matched(DDS::DataWriter* w, DDS::DataReader* r, std::chrono::milliseconds limit)
{
    return waitUntil(
        [&] {
            DDS_PublicationMatchedStatus ps;
            DDS_SubscriptionMatchedStatus ss;
            bool ok = true;
            if (w != nullptr) ok = w->get_publication_matched_status(ps) == DDS_RETCODE_OK && ps.current_count > 0;
            if (ok && r != nullptr) {
                ok = r->get_subscription_matched_status(ss) == DDS_RETCODE_OK && ss.current_count > 0;
            }
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return ok;
        },
        limit);
}

}  // namespace procbench
