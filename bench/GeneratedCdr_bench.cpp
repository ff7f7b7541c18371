// Generated C serializer and deserializer of a struct of 16 mixed scalars and
// a 1 KiB octet sequence, against a plain memcpy of the same encoded bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "GeneratedCdr.h"
#include "MessageBlock.h"

namespace {

constexpr size_t kRoom = 4096;

BenchSample makeSample()
{
    BenchSample s;
    BenchSampleInitializeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    s.a = -1; s.b = 2; s.c = -3; s.d = 4; s.e = -5; s.f = 6; s.g = -7; s.h = 8;
    s.i = 9.5f; s.j = 10.25; s.k = 1; s.l = 'x'; s.m = 13; s.n = 14; s.o = 15; s.p = 16.0;
    DDS_OctetSeq_ensure_length(&s.seq, 1024, 1024);
    for (DDS_ULong x = 0; x < 1024; ++x)
        *DDS_OctetSeq_get_reference(&s.seq, x) = static_cast<DDS_Octet>(x);
    return s;
}

size_t encodedSize()
{
    BenchSample s = makeSample();
    size_t n = BenchSampleGetSerializedSampleSize(&s, 0);
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    return n;
}

void Serialize(benchmark::State& state)
{
    BenchSample s = makeSample();
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    CDRSerializer cdr;
    size_t n = 0;
    for (auto _ : state) {
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        CDRSerializerInitial(&cdr, &block, true);
        if (BenchSampleSerialize(&s, &cdr) != 0)
            state.SkipWithError("serialize failed");
        n = kRoom - CDRSerializerGetBufferSpace(&cdr);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
}

void Deserialize(benchmark::State& state)
{
    BenchSample s = makeSample();
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
    CDRSerializer ser;
    CDRSerializerInitial(&ser, &block, true);
    BenchSampleSerialize(&s, &ser);
    const QN_UINT32 n = block.m_wrPtr;
    BenchSample out;
    BenchSampleInitializeEx(&out, nullptr, DDS_BOOLEAN_TRUE);
    CDRDeserializer cdr;
    for (auto _ : state) {
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        block.m_wrPtr = n;
        CDRDeserializerInitial(&cdr, &block, true);
        if (BenchSampleDeserialize(&out, &cdr, nullptr) != 0)
            state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(&out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
    BenchSampleFinalizeEx(&out, nullptr, DDS_BOOLEAN_TRUE);
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
}

void Memcpy(benchmark::State& state) { omkbench::copyBaseline(state, encodedSize()); }

}  // namespace

BENCHMARK(Memcpy);
BENCHMARK(Serialize);
BENCHMARK(Deserialize);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("Memcpy");
    if (base != reporter.rates.end() && base->second > 0) {
        printf("generated CDR bytes/s over memcpy:\n");
        reporter.printRatios("Memcpy", base->second, 12);
    }
    benchmark::Shutdown();
    return 0;
}
