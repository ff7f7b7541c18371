// One 64-byte DDS_Bytes sample written, taken on loan and returned, through
// the typed C++ writer and reader against the core calls they forward to
// (DataWriterWriteWDst, DataReaderImplReadOrTake, DataReaderImplReturnLoan),
// on the same writer and reader of two participants of one process over UDP
// on 127.0.0.1; with the heap allocations of both paths per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/HandMatchedLoans.h"
#include "../tests/support/LoopbackTransport.h"
#include "BenchSupport.h"
#include "HeapCount.h"
#include "DataReaderCPlusPlusImpl.h"
#include "DataReaderImplRead.h"
#include "DataReaderImplReliable.h"
#include "DataWriterCPlusPlusImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

const size_t kSample = 64;

struct World {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp[2] = {nullptr, nullptr};
    SubscriberImpl* sub = nullptr;
    DataWriterImpl* dw = nullptr;
    DataReaderImpl* r = nullptr;
    WriterSampleList* w = nullptr;
    DDS::BytesDataWriter* typedWriter = nullptr;
    DDS::BytesDataReader* typedReader = nullptr;
    DiscoveredReaderData* rd = nullptr;
    omktest::LoopbackTransport t[2];
};
World g;

bool setUp()
{
    g.f = omkbench::startQuietFactory();
    if (g.f == nullptr) return false;
    for (int i = 0; i < 2; ++i) {
        g.dp[i] = DomainParticipantFactoryCreateParticipant(g.f, 92 + i, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        // The builtin plugin, whose factories make the typed writer and reader.
        if (g.dp[i] == nullptr ||
            DomainParticipantRegisterType(g.dp[i], "DDS_Bytes", DDS::DDS_BytesPluginNew()) != DDS_RETCODE_OK) {
            return false;
        }
    }
    PublisherImpl* pub = DomainParticipantCreatePublisher(g.dp[0], &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* wt = DomainParticipantCreateTopic(g.dp[0], "bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    g.sub = DomainParticipantCreateSubscriber(g.dp[1], &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    TopicImpl* rt = DomainParticipantCreateTopic(g.dp[1], "bench", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    if (pub == nullptr || wt == nullptr || g.sub == nullptr || rt == nullptr) return false;

    // The pairs in the publisher's and subscriber's order: implementation
    // object, core entity, typed object from the plugin, binding.
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    wq.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    wq.history.depth = 8;
    wq.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(10);
    wq.protocol.rtps_reliable_writer.fastheartbeat_period = DurationFromMillis(2);
    DDS::DataWriterCPlusPlusImpl* wi = new DDS::DataWriterCPlusPlusImpl(pub);
    const bool writerMade = wi->init(wt, wq, nullptr, 0) == 0;
    DDS_DataWriterQosDestroy(&wq);
    if (!writerMade) return false;
    QNDDSTypePlugin* plugin = wi->m_typePlugin;
    g.typedWriter = static_cast<DDS::BytesDataWriter*>(static_cast<DDS::DataWriter*>(
        plugin->m_createDataWriterFunc(static_cast<DDS::DataWriter*>(wi), plugin->m_typeSupport)));
    g.dw = wi->m_cDwImpl;
    g.dw->entity.m_userObject = static_cast<DDS::DataWriter*>(g.typedWriter);
    if (wi->enable() != DDS_RETCODE_OK) return false;

    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    rq.history.depth = 8;
    DDS::DataReaderCPlusPlusImpl* ri = new DDS::DataReaderCPlusPlusImpl();
    g.r = SubscriberImplCreateDataReaderNotEnabled(g.sub, &rt->m_description, &rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    if (g.r == nullptr) return false;
    plugin = rt->m_typeInfo;
    g.typedReader = static_cast<DDS::BytesDataReader*>(static_cast<DDS::DataReader*>(
        plugin->m_createDataReaderFunc(static_cast<DDS::DataReader*>(ri), plugin->m_typeSupport)));
    ri->init(g.r, g.typedReader);
    if (SubscriberImplAutoEnable(g.sub, g.r) != DDS_RETCODE_OK) return false;
    g.r->m_drConfig.m_maxNackNum = SEQUENCENUMBERSET_MAX_BITS;
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    g.w = WriterSampleListNew(g.r, &g.dw->guid);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    if (g.w == nullptr) return false;

    // Matched by hand over the participants' loopback transports.
    if (!g.t[0].start(g.dp[0], 92) || !g.t[1].start(g.dp[1], 93)) return false;
    g.rd = handmatch::matchReliable(g.dw, g.r, g.t[0].port(), g.t[1].port());
    return g.rd != nullptr;
}

void tearDown()
{
    g.t[0].stop();
    g.t[1].stop();
    handmatch::g_writer = nullptr;
    handmatch::g_reader = nullptr;
    DataWriterDismatchReader(g.dw, &g.r->m_guid);
    DiscoveredReaderDataDestroySample(nullptr, g.rd, nullptr);
    QNThreadMutexAcquire(&g.sub->m_subRscLock);
    WriterSampleListDelete(g.r, g.w);
    QNThreadMutexRelease(&g.sub->m_subRscLock);
    // The core deletes the pairs through their clean-up hooks.
    for (int i = 0; i < 2; ++i) {
        DomainParticipantDeleteContainedEntities(g.dp[i]);
        DomainParticipantFactoryDeleteParticipant(g.f, g.dp[i]);
    }
    DomainParticipantFactoryFinalizeInstance();
}

// Spins until take gives a sample; false after 10 s (a lost datagram waits for the repair).
bool until(const std::function<bool()>& taken)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!taken()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// One pass: write, loaned take, return; the samples per iteration and the allocations counted.
template <class Pass>
void exchangeLoop(benchmark::State& state, Pass pass)
{
    std::vector<QN_UINT8> payload(kSample, 0x5a);
    DDS_Bytes b;
    DDS_OctetSeq_from_array(&b.value, payload.data(), (DDS_ULong)kSample);
    for (int i = 0; i < 100; ++i) {
        if (!pass(b)) {
            state.SkipWithError("warm-up exchange failed");
            DDS_OctetSeq_finalize(&b.value);
            return;
        }
    }
    const long before = Mallocs();
    for (auto _ : state) {
        if (!pass(b)) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.counters["mallocs_per_iteration"] =
        state.iterations() != 0 ? (double)(Mallocs() - before) / (double)state.iterations() : 0.0;
    DDS_OctetSeq_finalize(&b.value);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSample);
}

void TypedClasses(benchmark::State& state)
{
    DDS_BytesSeq data;
    DDS_SampleInfoSeq infos;
    exchangeLoop(state, [&](const DDS_Bytes& b) {
        if (g.typedWriter->write(b, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return false;
        const bool got = until([&] {
            return g.typedReader->take(data, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                       DDS::ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
        });
        return got && !data.has_ownership() && g.typedReader->return_loan(data, infos) == DDS_RETCODE_OK;
    });
}

void CoreCalls(benchmark::State& state)
{
    DDS_SampleInfoSeq infos;
    exchangeLoop(state, [&](const DDS_Bytes& b) {
        if (DataWriterWriteWDst(g.dw, &b, &DDS_HANDLE_NIL_NATIVE, nullptr, nullptr) != DDS_RETCODE_OK) return false;
        DataReaderReadOrTakeParams p;
        const bool got = until([&] {
            p.isLoan = DDS_BOOLEAN_FALSE;
            p.dataPtrArray = nullptr;
            p.dataCount = 0;
            p.sampleInfos = &infos;
            p.dataSeqLen = 0;
            p.dataSeqMaxLen = 0;
            p.dataSeq_has_ownership = DDS_BOOLEAN_TRUE;
            p.dataSeqBuffer = nullptr;
            p.dataSize = sizeof(DDS_Bytes);
            p.dataSeqBufferType = 0;
            p.maxSamples = 1;
            p.handle = nullptr;
            p.isNext = DDS_BOOLEAN_FALSE;
            p.sampleMask = DDS::ANY_SAMPLE_STATE;
            p.viewMask = DDS::ANY_VIEW_STATE;
            p.instanceMask = DDS::ANY_INSTANCE_STATE;
            p.isTake = DDS_BOOLEAN_TRUE;
            p.userCondition = nullptr;
            p.readCondition = nullptr;
            return DataReaderImplReadOrTake(g.r, &p) == DDS_RETCODE_OK;
        });
        // The infos' loan ends with the return, as the typed reader's return_loan ends it.
        return got && p.isLoan &&
               DataReaderImplReturnLoan(g.r, p.dataPtrArray, (QN_INT32)p.dataCount, &infos) == DDS_RETCODE_OK &&
               DDS_SampleInfoSeq_unloan(&infos);
    });
}

// Also keeps each run's allocations per iteration, for the summary.
class ExchangeReporter : public omkbench::RateReporter {
public:
    std::map<std::string, double> mallocs;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto it = run.counters.find("mallocs_per_iteration");
            if (it != run.counters.end()) {
                mallocs[run.benchmark_name()] = it->second.value;
            }
        }
        omkbench::RateReporter::ReportRuns(runs);
    }
};

BENCHMARK(CoreCalls)->UseRealTime();
BENCHMARK(TypedClasses)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    ExchangeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("typed classes over core calls, write + loaned take + return of 64 B (1.0 = as fast): %.3f\n",
           reporter.ratio("TypedClasses/real_time", "CoreCalls/real_time"));
    const double coreMallocs = reporter.mallocs["CoreCalls/real_time"];
    const double typedMallocs = reporter.mallocs["TypedClasses/real_time"];
    // Equal as printed: the counts are averages over runs of different lengths.
    printf("heap allocations per iteration: core calls %.2f, typed classes %.2f: %s\n", coreMallocs, typedMallocs,
           std::fabs(coreMallocs - typedMallocs) < 0.005 ? "equal" : "differ");
    tearDown();
    return 0;
}
