// Generated C and C++ serializers and deserializers of a struct of 16 mixed
// scalars and a 1 KiB octet sequence, against a plain memcpy of the same
// encoded bytes; the C++ target's sample is the same type inside a module.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "GeneratedCdr.h"
#include "GeneratedCdrCpp.h"
#include "MessageBlock.h"

namespace {

// Times generated CDR code for two targets through one set of templates. Target holds a sample
// type's functions, so serializeWith and deserializeWith run the same loop for the C and the C++
// type. Each builds its sample with makeSample, works in a buffer of kRoom bytes and reports the
// encoded bytes handled. main then compares the collected rates with memcpy and the two targets
// with each other, finding them by benchmark function name.
constexpr size_t kRoom = 4096;

// The functions of one target's sample type.
template <class T>
struct Target {
    DDS_Boolean (*init)(T*, QNMemPool*, DDS_Boolean);
    void (*fini)(T*, QNMemPool*, DDS_Boolean);
    // Both serialize and deserialize return 0 on success, which is what the loops test.
    DDS_Long (*serialize)(const T*, CDRSerializer*);
    DDS_Long (*deserialize)(T*, CDRDeserializer*, QNMemPool*);
    DDS_ULong (*size)(const T*, DDS_ULong);
};

const Target<BenchSample> kC = {BenchSampleInitializeEx, BenchSampleFinalizeEx, BenchSampleSerialize,
                                BenchSampleDeserialize, BenchSampleGetSerializedSampleSize};
const Target<CppBench_BenchSample> kCpp = {CppBench_BenchSampleInitializeEx, CppBench_BenchSampleFinalizeEx,
                                           CppBench_BenchSampleSerialize, CppBench_BenchSampleDeserialize,
                                           CppBench_BenchSampleGetSerializedSampleSize};

// The returned sample owns its sequence buffer, so the caller must pass it to the matching fini
// with the same null pool.
template <class T>
T makeSample(const Target<T>& t)
{
    T s;
    t.init(&s, nullptr, DDS_BOOLEAN_TRUE);
    s.a = -1; s.b = 2; s.c = -3; s.d = 4; s.e = -5; s.f = 6; s.g = -7; s.h = 8;
    s.i = 9.5f; s.j = 10.25; s.k = 1; s.l = 'x'; s.m = 13; s.n = 14; s.o = 15; s.p = 16.0;
    // The length is set first because the loop writes through references to existing elements. The
    // values wrap at 256, so 0 to 255 appears four times.
    DDS_OctetSeq_ensure_length(&s.seq, 1024, 1024);
    for (DDS_ULong x = 0; x < 1024; ++x)
        *DDS_OctetSeq_get_reference(&s.seq, x) = static_cast<DDS_Octet>(x);
    return s;
}

size_t encodedSize()
{
    BenchSample s = makeSample(kC);
    size_t n = BenchSampleGetSerializedSampleSize(&s, 0);
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    return n;
}

template <class T>
void serializeWith(benchmark::State& state, const Target<T>& t)
{
    T s = makeSample(t);
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    CDRSerializer cdr;
    size_t n = 0;
    for (auto _ : state) {
        // Rewinds the block to the start of buf on each pass. Every sample takes more than 1,024
        // bytes, so without this the 4,096 would run out before a fourth pass ended.
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        CDRSerializerInitial(&cdr, &block, true);
        if (t.serialize(&s, &cdr) != 0)
            state.SkipWithError("serialize failed");
        // The bytes written are the room minus what the serializer has left; the sample doesn't
        // change, so the last pass's value holds for all of them.
        n = kRoom - CDRSerializerGetBufferSpace(&cdr);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
    t.fini(&s, nullptr, DDS_BOOLEAN_TRUE);
}

template <class T>
void deserializeWith(benchmark::State& state, const Target<T>& t)
{
    T s = makeSample(t);
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
    CDRSerializer ser;
    CDRSerializerInitial(&ser, &block, true);
    t.serialize(&s, &ser);
    // Serializing once outside the timed loop leaves the encoded length in m_wrPtr.
    const QN_UINT32 n = block.m_wrPtr;
    // One output sample is reused for all passes and finalized once after the loop, so its set-up
    // and release stay out of the timing.
    T out;
    t.init(&out, nullptr, DDS_BOOLEAN_TRUE);
    CDRDeserializer cdr;
    for (auto _ : state) {
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        // The block was just initialized again, so the write position must be put back to mark the
        // n encoded bytes as readable.
        block.m_wrPtr = n;
        CDRDeserializerInitial(&cdr, &block, true);
        if (t.deserialize(&out, &cdr, nullptr) != 0)
            state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(&out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
    t.fini(&out, nullptr, DDS_BOOLEAN_TRUE);
    t.fini(&s, nullptr, DDS_BOOLEAN_TRUE);
}

void Serialize(benchmark::State& state) { serializeWith(state, kC); }
void Deserialize(benchmark::State& state) { deserializeWith(state, kC); }
void CppSerialize(benchmark::State& state) { serializeWith(state, kCpp); }
void CppDeserialize(benchmark::State& state) { deserializeWith(state, kCpp); }

void Memcpy(benchmark::State& state) { omkbench::copyBaseline(state, encodedSize()); }

}  // namespace

BENCHMARK(Memcpy);
BENCHMARK(Serialize);
BENCHMARK(Deserialize);
BENCHMARK(CppSerialize);
BENCHMARK(CppDeserialize);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark filter on the command line can leave out Memcpy; the ratios are then skipped.
    auto base = reporter.rates.find("Memcpy");
    if (base != reporter.rates.end() && base->second > 0) {
        printf("generated CDR bytes/s over memcpy:\n");
        reporter.printRatios("Memcpy", base->second, 12);
    }
    // The C++ target against the C target of the same run (time ratio).
    for (const char* op : {"Serialize", "Deserialize"}) {
        auto c = reporter.rates.find(op);
        auto cpp = reporter.rates.find(std::string("Cpp") + op);
        // Time is the inverse of rate for equal bytes, so the C rate is on top: 2.0 GB/s for C
        // against 1.6 for C++ prints 1.25x.
        if (c != reporter.rates.end() && cpp != reporter.rates.end() && cpp->second > 0)
            printf("C++ %s takes %.2fx the C target's time\n", op, c->second / cpp->second);
    }
    benchmark::Shutdown();
    return 0;
}
