// A data reader's receive-and-take cycle for 64 B and 1 KiB DDS_Bytes
// samples: one DATA through the reader's receive entry (the best-effort fast
// path and the reliable ordered path) into the store, then taken on a loan
// and given back, against a memcpy of the payload. Heap allocations inside
// the measured cycles (after a warm-up) are counted and printed: the steady
// state makes none. Sends nothing.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/TestTypePlugin.h"
#include "BenchSupport.h"
#include "DataReaderImplRead.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// Defines the program's own malloc, which counts calls while a flag is set and passes them on to
// glibc's allocator. setUp fills the global World once; each ReceiveTake run then makes its own
// reader and writer record, feeds the reader directly on the benchmark thread and sets the flag
// only around the timed loop. main divides the rates by those of Memcpy and prints the summed
// count before it deletes the participant.
extern "C" void* __libc_malloc(size_t);

namespace {
std::atomic<bool> g_counting{false};
std::atomic<unsigned long long> g_mallocs{0};
}  // namespace

// Counts the heap allocations of the measured loops; everything else passes through.
extern "C" void* malloc(size_t n)
{
    // Relaxed order is enough, as the counter publishes no other data. Calls from any thread count
    // while the flag is set, and nothing in here may allocate, or malloc would call itself.
    if (g_counting.load(std::memory_order_relaxed)) {
        g_mallocs.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_malloc(n);
}

namespace {

struct World {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    SubscriberImpl* sub = nullptr;
    TopicImpl* topic = nullptr;
};
World g;
// Summed over all ReceiveTake runs, including the trial runs in which the library searches for an
// iteration count.
unsigned long long g_readerAllocs = 0;

bool setUp()
{
    g.f = omkbench::startQuietFactory();
    if (g.f == nullptr) return false;
    g.dp = DomainParticipantFactoryCreateParticipant(g.f, 78, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    // The types are registered before the topic is created, because the topic refers to DDS_Bytes
    // by name.
    if (g.dp == nullptr || omktest::RegisterTestTypes(g.dp) != DDS_RETCODE_OK) return false;
    g.sub = DomainParticipantCreateSubscriber(g.dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    g.topic = DomainParticipantCreateTopic(g.dp, "Bytes", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    return g.sub != nullptr && g.topic != nullptr;
}

DataReaderImpl* newReader(DDS_ReliabilityQosPolicyKind kind)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    q.reliability.kind = kind;
    q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    q.history.depth = 1;
    // Participant lock first, then subscriber lock, released in reverse. deleteReader uses the
    // same order; taking them the other way round in one place could deadlock.
    QNThreadMutexAcquire(&g.dp->m_dpRscLock);
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    DataReaderImpl* r = DataReaderImplNew(g.sub, &g.topic->m_description, &q, nullptr, 0, g.sub->m_memPool);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    QNThreadMutexRelease(&g.dp->m_dpRscLock);
    DDS_DataReaderQosDestroy(&q);
    if (r != nullptr && DataReaderImplEnable(r) != DDS_RETCODE_OK) return nullptr;
    return r;
}

void deleteReader(DataReaderImpl* r)
{
    QNThreadMutexAcquire(&g.dp->m_dpRscLock);
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    DataReaderImplDelete(r);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    QNThreadMutexRelease(&g.dp->m_dpRscLock);
}

void Memcpy(benchmark::State& state)
{
    omkbench::copyBaseline(state, (size_t)state.range(0));
}

// range(0): payload bytes; range(1): 1 reliable, 0 best effort.
void ReceiveTake(benchmark::State& state)
{
    const QN_UINT32 n = (QN_UINT32)state.range(0);
    const bool reliable = state.range(1) != 0;
    DataReaderImpl* r = newReader(reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS);
    DiscoveredWriterData* wd = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    if (r == nullptr || wd == nullptr) {
        state.SkipWithError("setup failed");
        return;
    }
    GUID_t writer;
    memset(&writer, 0, sizeof(writer));
    writer.m_prefix.m_hostId = 0x55;
    writer.m_entityId.entityKind = 3;
    wd->m_rtpsWriterInfo.m_remoteGUID = writer;
    // The writer offers what the reader requests: in DDS a reliable reader does not match a
    // best-effort writer.
    wd->m_dcpsPubData.reliability.kind = reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
    if (DataReaderImplAssociationWriter(r, &writer, wd) != 0) {
        state.SkipWithError("match failed");
        return;
    }
    // For n = 64 the body is 68 bytes, for n = 1024 it is 1028. It is built once and reused by
    // each cycle.
    std::vector<QN_INT8> body(4 + n);
    memcpy(body.data(), &n, 4); // little-endian length, then the octets
    for (QN_UINT32 i = 0; i < n; ++i) body[4 + i] = (QN_INT8)i;
    DDS_SampleInfoSeq infos;
    DDS_SampleInfoSeq_initialize(&infos);
    QN_UINT32 seq = 0;
    auto cycle = [&]() {
        MessageBlock blk;
        MessageBlockInit(&blk, body.data(), (QN_UINT32)body.size(), NULL, false);
        // The block wraps body, which is already filled, so the write position is moved to its end
        // by hand.
        blk.m_wrPtr = (QN_UINT32)body.size();
        Data d;
        memset((void*)&d, 0, sizeof(d));
        d.m_header.m_subMsgFlags = 0x01 | DATA_FLAG_DATA;
        // Numbers run on without a gap across warm-up and measurement: the warm-up uses 1 to 64,
        // the first timed cycle 65. A reliable reader holds back samples after a gap and drops a
        // repeated number.
        d.m_writerSN.low = ++seq;
        d.m_dataInfo.m_cdrType[1] = 0x01;
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        rcv.m_nextMsgOffset = blk.m_wrPtr;
        if (DataReaderImplOnDataReceivedRapid(r, writer, d, &blk, rcv) != 0) return false;
        DataReaderReadOrTakeParams p;
        memset(&p, 0, sizeof(p));
        p.sampleInfos = &infos;
        p.dataSeq_has_ownership = 1;
        // -1 sets no limit and the full masks accept every state, so the take returns whatever is
        // stored. Each cycle empties the store again, hence the check for exactly one sample.
        p.maxSamples = -1;
        p.sampleMask = p.viewMask = p.instanceMask = 0xFFFF;
        p.isTake = 1;
        if (DataReaderImplReadOrTake(r, &p) != DDS_RETCODE_OK || p.dataCount != 1) return false;
        benchmark::DoNotOptimize(p.dataPtrArray[0]);
        if (DataReaderImplReturnLoan(r, p.dataPtrArray, 0, &infos) != DDS_RETCODE_OK) return false;
        // The loan is returned while infos still refers to it; unloan then leaves the sequence
        // empty, ready for the next cycle's loan.
        DDS_SampleInfoSeq_unloan(&infos);
        return true;
    };
    for (int i = 0; i < 64; ++i) cycle();
    // Zeroed after the warm-up and before the flag is set, so warm-up allocations stay out of the
    // count.
    g_mallocs = 0;
    g_counting = true;
    for (auto _ : state) {
        if (!cycle()) {
            state.SkipWithError("receive or take failed");
            break;
        }
    }
    // Cleared before the counters entry below is made, since inserting into that map allocates.
    g_counting = false;
    g_readerAllocs += g_mallocs.load();
    state.counters["heap_allocs"] = (double)g_mallocs.load();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
    DDS_SampleInfoSeq_finalize(&infos);
    // The reader goes before wd, the record it was associated with.
    deleteReader(r);
    DiscoveredWriterDataDestroySample(NULL, wd, NULL);
}

BENCHMARK(Memcpy)->Arg(64)->Arg(1024);
BENCHMARK(ReceiveTake)->Args({64, 0})->Args({1024, 0})->Args({64, 1})->Args({1024, 1});

}  // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        fprintf(stderr, "participant setup failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("receive+take over memcpy of the payload (bytes/s ratio):\n");
    for (const char* size : {"64", "1024"}) {
        for (const char* path : {"0", "1"}) {
            // The names are rebuilt from the registered arguments: ReceiveTake/1024/1 is the
            // reliable path, divided by Memcpy/1024.
            printf("  %4s B %-11s %.3f\n", size, path[0] == '0' ? "best-effort" : "reliable",
                   reporter.ratio(std::string("ReceiveTake/") + size + "/" + path, std::string("Memcpy/") + size));
        }
    }
    printf("heap allocations in measured receive+take cycles: %llu\n", g_readerAllocs);
    benchmark::Shutdown();
    DomainParticipantDeleteContainedEntities(g.dp);
    DomainParticipantFactoryDeleteParticipant(g.f, g.dp);
    DomainParticipantFactoryFinalizeInstance();
    return 0;
}
