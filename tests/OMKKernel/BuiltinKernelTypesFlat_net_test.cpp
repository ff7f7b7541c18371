// 100,000 distinct INT32 values from a writer process to a reader process
// through the kernel's INT32 binding: neither side's memory grows with the
// number of values sent, and handing a sample on costs as much at the end
// as at the start.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Blocks that the sanitizer holds back after free would count as resident
// memory of the process; the test measures what the program keeps.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

#include "DataReaderListener.h"
#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/DataAvailable.h"
#include "PeerProcess.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "Topic.h"

namespace {

const int kValues = 100000;
const int kSpan = 10000;  // the first and the last samples compared
const char kReady = 'R', kGo = 'G', kDone = 'D', kQuit = 'Q';
const char kTopic[] = "kt_flat_int32";

// Written by the reader process, read by the writer process.
struct Shared {
    std::atomic<int> received{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<long> residentBeforeKiB{0};
    std::atomic<long> residentAfterKiB{0};
    std::atomic<long long> firstNs{0};
    std::atomic<long long> firstSamples{0};
    std::atomic<long long> lastNs{0};
    std::atomic<long long> lastSamples{0};
};
Shared* g_shared = nullptr;

long residentKiB()
{
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long size = 0, resident = 0;
    const int n = fscanf(f, "%ld %ld", &size, &resident);
    fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long long nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void countSample(OMKHandle, const DDS_SampleInfo*, const void* data, uint32_t size)
{
    const int expected = g_shared->received.load(std::memory_order_relaxed);
    int32_t v = -1;
    if (size == 4)
        memcpy(&v, data, 4);
    if (v != expected)
        g_shared->outOfOrder.fetch_add(1);
    g_shared->received.store(expected + 1, std::memory_order_release);
}

// Times each data-available call against the samples it handed on.
struct Timed : DDS::DataReaderListener {
    void on_data_available(DDS::DataReader* r) override
    {
        const int from = g_shared->received.load(std::memory_order_acquire);
        const long long t0 = nowNs();
        entry().ddsSupport.ddsDataAvailable(r, nullptr);
        const long long t = nowNs() - t0;
        const int n = g_shared->received.load(std::memory_order_acquire) - from;
        if (from < kSpan) {
            g_shared->firstNs += t;
            g_shared->firstSamples += n;
        } else if (from >= kValues - kSpan) {
            g_shared->lastNs += t;
            g_shared->lastSamples += n;
        }
    }
    static const TypeSupport& entry() { return baseTypeSupports.at(OMK_UUID_INT32); }
};

struct Node {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* topic = nullptr;
    bool start()
    {
        if (omktest::StartQuietFactory("kerneltypesflat") == nullptr)
            return false;
        f = DDS::DomainParticipantFactory::get_instance();
        dp = f != nullptr ? f->create_participant(omktest::kDomainKernelTypesFlat, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                                  nullptr, 0)
                          : nullptr;
        if (dp == nullptr)
            return false;
        DDS::TypeSupport* ts = Timed::entry().ddsSupport.typeSupport;
        if (ts->register_type(dp, nullptr) != DDS_RETCODE_OK)
            return false;
        topic = dp->create_topic(kTopic, ts->get_type_name(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        return topic != nullptr;
    }
    void stop()
    {
        if (f != nullptr)
            f->delete_contained_entities();
        DDS::DomainParticipantFactory::finalize_instance();
    }
};

int readerProcess(const omktest::PeerProcess::Channel& c)
{
    Node node;
    if (!node.start())
        return 2;
    omk::setDataAvailableSink(countSample);
    DDS::Subscriber* sub = node.dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    sub->get_default_datareader_qos(q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    static Timed listener;
    DDS::DataReader* r = sub->create_datareader(node.topic, q, &listener, DDS::STATUS_MASK_ALL);
    DDS_DataReaderQosDestroy(&q);
    if (r == nullptr)
        return 3;
    c.send(kReady);
    if (!c.expect(kGo, std::chrono::seconds(60)))
        return 4;
    g_shared->residentBeforeKiB = residentKiB();
    c.send(kGo);
    omktest::waitUntil([] { return g_shared->received.load() >= kValues; }, std::chrono::seconds(240),
                       std::chrono::milliseconds(2));
    g_shared->residentAfterKiB = residentKiB();
    c.send(kDone);
    c.expect(kQuit, std::chrono::seconds(60));
    node.stop();
    return 0;
}

TEST(BuiltinKernelTypes, DistinctValuesKeepMemoryAndTakeTimeFlat)
{
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    g_shared = new (page) Shared();
    omktest::PeerProcess reader;
    ASSERT_TRUE(reader.start(readerProcess));
    const omktest::PeerProcess::Channel& c = reader.channel();
    ASSERT_TRUE(c.expect(kReady, std::chrono::seconds(60)));

    Node node;
    ASSERT_TRUE(node.start());
    DDS::Publisher* pub = node.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    pub->get_default_datawriter_qos(q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time = DDS_Duration_t{10, 0};
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // A bounded window: a writer faster than the reader waits, it does not queue.
    q.resource_limits.max_samples = 256;
    q.resource_limits.max_samples_per_instance = 256;
    DDS::DataWriter* w = pub->create_datawriter(node.topic, q, nullptr, 0);
    DDS_DataWriterQosDestroy(&q);
    ASSERT_NE(nullptr, w);
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            DDS_PublicationMatchedStatus st = {};
            return w->get_publication_matched_status(st) == DDS_RETCODE_OK && st.current_count >= 1;
        },
        std::chrono::seconds(30)));
    c.send(kGo);
    ASSERT_TRUE(c.expect(kGo, std::chrono::seconds(30)));

    const DDSDataWrite write = Timed::entry().ddsSupport.ddsDataWrite;
    const long writerBefore = residentKiB();
    int failed = 0;
    for (int32_t v = 0; v < kValues; ++v) {
        if (write(w, &v, 4, nullptr, nullptr) != DDS_RETCODE_OK)
            ++failed;
    }
    EXPECT_TRUE(c.expect(kDone, std::chrono::seconds(240)));
    const long writerAfter = residentKiB();
    c.send(kQuit);
    node.stop();
    EXPECT_EQ(0, reader.reap(std::chrono::seconds(60)));

    EXPECT_EQ(0, failed);
    EXPECT_EQ(kValues, g_shared->received.load());
    EXPECT_EQ(0, g_shared->outOfOrder.load());
    const long readerGrowth = g_shared->residentAfterKiB - g_shared->residentBeforeKiB;
    const long writerGrowth = writerAfter - writerBefore;
    EXPECT_LT(readerGrowth, 5 * 1024) << "reader resident memory, KiB";
    EXPECT_LT(writerGrowth, 5 * 1024) << "writer resident memory, KiB";
    ASSERT_GT(g_shared->firstSamples.load(), 0);
    ASSERT_GT(g_shared->lastSamples.load(), 0);
    const double first = double(g_shared->firstNs.load()) / double(g_shared->firstSamples.load());
    const double last = double(g_shared->lastNs.load()) / double(g_shared->lastSamples.load());
    printf("reader +%ld KiB, writer +%ld KiB; data-available per sample: first %.0f ns, last %.0f ns\n",
           readerGrowth, writerGrowth, first, last);
    EXPECT_LT(last, 1.5 * first);
    munmap(page, sizeof(Shared));
}

}  // namespace
