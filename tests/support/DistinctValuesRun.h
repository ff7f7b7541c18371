#pragma once
// Distinct INT32 values at full speed from a writer process to a reader
// process through the kernel's INT32 write and data-available functions,
// over the DDS type support given (the kernel's keyless one, or the keyed
// DDS builtin one): what the test of flat memory and the benchmark of the
// two bindings both measure. Fork before the calling process makes any DDS
// entity (see PeerProcess.h).
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "DataReaderListener.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/DataAvailable.h"
#include "PeerProcess.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "Topic.h"

namespace omktest {

inline long residentKiB()
{
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long size = 0, resident = 0;
    const int n = fscanf(f, "%ld %ld", &size, &resident);
    fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

inline long long clockNs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
inline long long monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

inline void groupDefaults(DDS::Subscriber* sub, DDS_DataReaderQos& q)
{
    DDS_DefaultDataReaderQosInitial(&q);
    sub->get_default_datareader_qos(q);
}
inline void groupDefaults(DDS::Publisher* pub, DDS_DataWriterQos& q)
{
    DDS_DefaultDataWriterQosInitial(&q);
    pub->get_default_datawriter_qos(q);
}

// The group's default QoS, reliable and keeping all samples.
template <class Q, class G>
Q reliableKeepAll(G* group)
{
    Q q;
    groupDefaults(group, q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    return q;
}

struct DistinctValuesParams {
    DDS::TypeSupport* typeSupport = nullptr;  // registered by both processes
    DDS::DomainId_t domain = 0;
    const char* topic = "distinct_int32";
    int values = 100000;
    int span = 10000;     // the first and the last samples whose take time is compared
    int window = 256;     // samples the writer may have unacknowledged
    long long budgetNs = 0;  // the writer stops after this long (0: never)
    // The quiet factory of each process; heap allocations so far (may be null).
    DDS::DomainParticipantFactory* (*factory)() = nullptr;
    unsigned long long (*allocations)() = nullptr;
    // CPUs the two processes keep to (-1: any), so that their threads do not
    // move between cores of different speed in the middle of a run.
    int readerCpu = -1;
    int writerCpu = -1;
};

// Filled by the two processes in memory they share with the caller.
struct DistinctValuesResult {
    std::atomic<int> written{-1};  // known once the writer is done
    std::atomic<int> received{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> failedWrites{0};
    std::atomic<long long> startNs{0};  // first write
    std::atomic<long long> endNs{0};    // last sample handed on
    std::atomic<long> readerBeforeKiB{0}, readerAfterKiB{0};
    std::atomic<long> writerBeforeKiB{0}, writerAfterKiB{0};
    std::atomic<long long> firstNs{0}, firstSamples{0};
    std::atomic<long long> lastNs{0}, lastSamples{0};
    // The receive thread's own CPU time in the same calls (with the clock's
    // own cost, alike in both spans): the time a busy machine gives to other
    // processes does not count.
    std::atomic<long long> firstCpuNs{0}, lastCpuNs{0};
    // The 10th percentile of that CPU time per sample over the span's calls:
    // the work itself, which what other processes do to caches and cores only
    // ever adds to.
    std::atomic<long long> firstLowCpuNs{0}, lastLowCpuNs{0};
    // After the first span samples.
    std::atomic<unsigned long long> readerAllocations{0}, writerAllocations{0};

    double firstPerSampleNs() const { return firstSamples > 0 ? double(firstNs) / double(firstSamples) : 0.0; }
    double lastPerSampleNs() const { return lastSamples > 0 ? double(lastNs) / double(lastSamples) : 0.0; }
    double firstCpuPerSampleNs() const { return firstSamples > 0 ? double(firstCpuNs) / double(firstSamples) : 0.0; }
    double lastCpuPerSampleNs() const { return lastSamples > 0 ? double(lastCpuNs) / double(lastSamples) : 0.0; }
    double samplesPerSecond() const
    {
        return endNs > startNs ? double(written) / (double(endNs - startNs) / 1e9) : 0.0;
    }
};

namespace distinct_values {

inline const TypeSupport& int32Entry()
{
    return baseTypeSupports.at(OMK_UUID_INT32);
}

inline DistinctValuesResult*& result()
{
    static DistinctValuesResult* r = nullptr;
    return r;
}

inline void countSample(OMKHandle, const DDS_SampleInfo*, const void* data, uint32_t size)
{
    DistinctValuesResult* r = result();
    const int expected = r->received.load(std::memory_order_relaxed);
    int32_t v = -1;
    if (size == 4)
        memcpy(&v, data, 4);
    if (v != expected)
        r->outOfOrder.fetch_add(1);
    r->received.store(expected + 1, std::memory_order_release);
}

// Each data-available call: the index of its first sample, the samples it
// handed on and its time; summed per span once the run is over.
struct TimedListener : DDS::DataReaderListener {
    struct Call {
        int from;
        int samples;
        long long ns;
        long long cpuNs;
    };
    explicit TimedListener(const DistinctValuesParams& p) : params(p), calls(size_t(p.values) + 1) {}
    void on_data_available(DDS::DataReader* reader) override
    {
        DistinctValuesResult* r = result();
        const int from = r->received.load(std::memory_order_acquire);
        const long long c0 = clockNs(CLOCK_THREAD_CPUTIME_ID);
        const long long t0 = monotonicNs();
        int32Entry().ddsSupport.ddsDataAvailable(reader, nullptr);
        const long long t1 = monotonicNs();
        const long long c1 = clockNs(CLOCK_THREAD_CPUTIME_ID);
        const int to = r->received.load(std::memory_order_acquire);
        if (to == from)
            return;
        const size_t n = count.load(std::memory_order_relaxed);
        if (n < calls.size()) {
            calls[n] = Call{from, to - from, t1 - t0, c1 - c0};
            count.store(n + 1, std::memory_order_release);
        }
        if (params.allocations != nullptr) {
            if (from < params.span && to >= params.span)
                allocationsFrom = params.allocations();
            r->readerAllocations = params.allocations() - allocationsFrom;
        }
        r->endNs = t1;
    }
    void summarise(int total) const
    {
        DistinctValuesResult* r = result();
        const size_t n = count.load(std::memory_order_acquire);
        std::vector<long long> first, last;
        first.reserve(n);
        last.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const Call& c = calls[i];
            if (c.from < params.span) {
                r->firstNs += c.ns;
                r->firstCpuNs += c.cpuNs;
                r->firstSamples += c.samples;
                first.push_back(c.cpuNs / c.samples);
            } else if (c.from >= total - params.span) {
                r->lastNs += c.ns;
                r->lastCpuNs += c.cpuNs;
                r->lastSamples += c.samples;
                last.push_back(c.cpuNs / c.samples);
            }
        }
        r->firstLowCpuNs = tenthPercentile(first);
        r->lastLowCpuNs = tenthPercentile(last);
    }
    static long long tenthPercentile(std::vector<long long>& v)
    {
        if (v.empty())
            return 0;
        const auto k = v.begin() + long(v.size() / 10);
        std::nth_element(v.begin(), k, v.end());
        return *k;
    }
    const DistinctValuesParams& params;
    // Made (and touched) before the reader's baseline: filling it adds no memory.
    std::vector<Call> calls;
    std::atomic<size_t> count{0};
    unsigned long long allocationsFrom = 0;
};

const char kReady = 'R', kGo = 'G', kDone = 'D', kQuit = 'Q';

struct Side {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* topic = nullptr;
    bool start(const DistinctValuesParams& p)
    {
        f = p.factory();
        dp = f != nullptr ? f->create_participant(p.domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0) : nullptr;
        if (dp == nullptr || p.typeSupport->register_type(dp, nullptr) != DDS_RETCODE_OK)
            return false;
        topic = dp->create_topic(p.topic, p.typeSupport->get_type_name(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        return topic != nullptr;
    }
    void stop()
    {
        if (f != nullptr)
            f->delete_contained_entities();
        DDS::DomainParticipantFactory::finalize_instance();
    }
};

template <class F>
bool waitFor(F&& done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void keepToCpu(int cpu)
{
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

inline int reader(const PeerProcess::Channel& c, const DistinctValuesParams& p)
{
    keepToCpu(p.readerCpu);
    DistinctValuesResult* r = result();
    Side side;
    if (!side.start(p))
        return 2;
    omk::setDataAvailableSink(countSample);
    DDS::Subscriber* sub = side.dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (sub == nullptr)
        return 3;
    DDS_DataReaderQos q = reliableKeepAll<DDS_DataReaderQos>(sub);
    static TimedListener* listener = new TimedListener(p);  // outlives the receive threads
    DDS::DataReader* dr = sub->create_datareader(side.topic, q, listener, DDS::STATUS_MASK_ALL);
    DDS_DataReaderQosDestroy(&q);
    if (dr == nullptr)
        return 4;
    c.send(kReady);
    if (!c.expect(kGo, std::chrono::seconds(60)))
        return 5;
    r->readerBeforeKiB = residentKiB();
    c.send(kGo);
    waitFor(
        [&] {
            const int written = r->written.load();
            return r->received.load() >= (written >= 0 ? written : p.values);
        },
        std::chrono::seconds(600));
    r->readerAfterKiB = residentKiB();
    listener->summarise(r->received.load());
    c.send(kDone);
    c.expect(kQuit, std::chrono::seconds(600));
    side.stop();
    return 0;
}

inline int writer(const PeerProcess::Channel& c, const DistinctValuesParams& p)
{
    keepToCpu(p.writerCpu);
    DistinctValuesResult* r = result();
    Side side;
    if (!side.start(p))
        return 2;
    DDS::Publisher* pub = side.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    if (pub == nullptr)
        return 3;
    DDS_DataWriterQos q = reliableKeepAll<DDS_DataWriterQos>(pub);
    q.reliability.max_blocking_time = DDS_Duration_t{60, 0};
    // A writer ahead of its reader waits instead of queueing.
    q.resource_limits.max_samples = p.window;
    q.resource_limits.max_samples_per_instance = p.window;
    q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 10000000};
    q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 1000000};
    DDS::DataWriter* w = pub->create_datawriter(side.topic, q, nullptr, 0);
    DDS_DataWriterQosDestroy(&q);
    if (w == nullptr)
        return 4;
    if (!waitFor(
            [&] {
                DDS_PublicationMatchedStatus st = {};
                return w->get_publication_matched_status(st) == DDS_RETCODE_OK && st.current_count >= 1;
            },
            std::chrono::seconds(60)))
        return 5;
    c.send(kReady);
    if (!c.expect(kGo, std::chrono::seconds(60)))
        return 6;
    const DDSDataWrite write = int32Entry().ddsSupport.ddsDataWrite;
    r->writerBeforeKiB = residentKiB();
    r->startNs = monotonicNs();
    unsigned long long allocationsFrom = 0;
    int32_t v = 0;
    while (v < p.values) {
        if (v == p.span && p.allocations != nullptr)
            allocationsFrom = p.allocations();
        if (write(w, &v, 4, nullptr, nullptr) != DDS_RETCODE_OK)
            r->failedWrites.fetch_add(1);
        ++v;
        if (p.budgetNs > 0 && (v & 1023) == 0 && monotonicNs() - r->startNs > p.budgetNs)
            break;
    }
    if (p.allocations != nullptr)
        r->writerAllocations = p.allocations() - allocationsFrom;
    r->written = v;
    c.send(kDone);
    if (!c.expect(kGo, std::chrono::seconds(600)))
        return 7;
    r->writerAfterKiB = residentKiB();
    c.send(kDone);
    c.expect(kQuit, std::chrono::seconds(600));
    side.stop();
    return 0;
}

}  // namespace distinct_values

// Runs both processes to the end and reaps them; null when a process failed
// (its reason on standard error). The result stays valid until the next run.
inline const DistinctValuesResult* runDistinctValues(const DistinctValuesParams& p)
{
    using namespace distinct_values;
    static void* page = nullptr;
    if (page != nullptr)
        munmap(page, sizeof(DistinctValuesResult));
    page = mmap(nullptr, sizeof(DistinctValuesResult), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        page = nullptr;
        return nullptr;
    }
    result() = new (page) DistinctValuesResult();
    PeerProcess readerProcess, writerProcess;
    if (!readerProcess.start([&](const PeerProcess::Channel& c) { return reader(c, p); }) ||
        !writerProcess.start([&](const PeerProcess::Channel& c) { return writer(c, p); }))
        return nullptr;
    const PeerProcess::Channel& rc = readerProcess.channel();
    const PeerProcess::Channel& wc = writerProcess.channel();
    // The writer sends once it sees the reader; the reader takes its
    // baseline before the first value, the writer after all were received.
    bool ran = rc.expect(kReady, std::chrono::seconds(120)) && wc.expect(kReady, std::chrono::seconds(120));
    ran = ran && rc.send(kGo) && rc.expect(kGo, std::chrono::seconds(60)) && wc.send(kGo) &&
          wc.expect(kDone, std::chrono::seconds(900)) && rc.expect(kDone, std::chrono::seconds(900)) &&
          wc.send(kGo) && wc.expect(kDone, std::chrono::seconds(60));
    rc.send(kQuit);
    wc.send(kQuit);
    const int rs = readerProcess.reap(std::chrono::seconds(60));
    const int ws = writerProcess.reap(std::chrono::seconds(60));
    const DistinctValuesResult* r = result();
    if (!ran || rs != 0 || ws != 0 || r->written <= p.span || r->received != r->written) {
        fprintf(stderr, "distinct values run failed: reader %d, writer %d, %d of %d received\n", rs, ws,
                r->received.load(), r->written.load());
        return nullptr;
    }
    return r;
}

}  // namespace omktest
