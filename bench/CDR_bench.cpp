// CDR encode and decode of a struct of 16 mixed scalars and a 1 KiB octet
// sequence, against a plain memcpy of the same encoded bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDRSerializer.h"
#include "MessageBlock.h"

namespace {

// Encodes and decodes one fixed struct field by field through the CDR serializer and compares the
// byte rates with a plain copy of equal length. serialize and deserialize must visit the fields in
// the same order, because the encoding carries no field names. Both work on a MessageBlock over a
// 4096-byte buffer: its write index tells how much was encoded, and its read index is rewound to
// decode the same bytes again. main prints the rates relative to BM_Memcpy.
struct Sample {
    QN_INT8 a;
    QN_UINT8 b;
    QN_INT16 c;
    QN_UINT16 d;
    QN_INT32 e;
    QN_UINT32 f;
    QN_INT64 g;
    QN_UINT64 h;
    float i;
    double j;
    QN_BOOLEAN k;
    QN_INT8 l;
    QN_INT16 m;
    QN_INT32 n;
    QN_INT64 o;
    double p;
    QN_UINT32 seqLength;
    QN_UINT8 seq[1024];
};

Sample makeSample()
{
    Sample s;
    // Clears the padding between fields as well, so the whole struct has defined contents.
    memset(&s, 0, sizeof(s));
    s.a = -1;
    s.b = 2;
    s.c = -3;
    s.d = 4;
    s.e = -5;
    s.f = 6;
    s.g = -7;
    s.h = 8;
    s.i = 9.5f;
    s.j = 10.25;
    s.k = 1;
    s.l = 'x';
    s.m = 13;
    s.n = 14;
    s.o = 15;
    s.p = 16.0;
    s.seqLength = sizeof(s.seq);
    for (size_t x = 0; x < sizeof(s.seq); ++x) s.seq[x] = static_cast<QN_UINT8>(x);
    return s;
}

// Both macros expect locals named ok, s and cdr, and take the width from the field itself. A
// failed step leaves ok false for good, though the following fields are still attempted.
#define PUT(f) ok &= CDRSerializerPutUntype(cdr, &s.f, sizeof(s.f))
#define GET(f) ok &= CDRDeserializerGetUntype(cdr, &s.f, sizeof(s.f))

bool serialize(const Sample& s, CDRSerializer* cdr)
{
    bool ok = true;
    PUT(a); PUT(b); PUT(c); PUT(d); PUT(e); PUT(f); PUT(g); PUT(h);
    PUT(i); PUT(j); PUT(k); PUT(l); PUT(m); PUT(n); PUT(o); PUT(p);
    // The length goes ahead of the octets, since the decoder needs it to know how many to read.
    PUT(seqLength);
    ok &= CDRSerializerPutUntypeArray(cdr, s.seq, s.seqLength, 1);
    return ok;
}

bool deserialize(Sample& s, CDRDeserializer* cdr)
{
    bool ok = true;
    GET(a); GET(b); GET(c); GET(d); GET(e); GET(f); GET(g); GET(h);
    GET(i); GET(j); GET(k); GET(l); GET(m); GET(n); GET(o); GET(p);
    GET(seqLength);
    // The length comes from the encoded data, so it is checked before the array read; a value
    // above 1024 would write past the end of seq.
    if (!ok || s.seqLength > sizeof(s.seq)) return false;
    return CDRDeserializerGetUntypeArray(cdr, s.seq, s.seqLength, 1);
}

// Encoded size of the sample, the same in both byte orders.
QN_UINT32 encodedSize()
{
    // Zero means not measured yet. The first call encodes one sample and later calls return the
    // stored size.
    static QN_UINT32 size = 0;
    if (size == 0) {
        std::vector<QN_INT8> buf(4096);
        MessageBlock block;
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, &block, true);
        serialize(makeSample(), &cdr);
        size = block.m_wrPtr;
    }
    return size;
}

void BM_Memcpy(benchmark::State& state)
{
    omkbench::copyBaseline(state, encodedSize());
}

void BM_Serialize(benchmark::State& state)
{
    const bool little = state.range(0) != 0;
    // Built before the loop, so filling the struct is not part of the timing.
    const Sample sample = makeSample();
    std::vector<QN_INT8> buf(4096);
    MessageBlock block;
    for (auto _ : state) {
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, &block, little);
        if (!serialize(sample, &cdr)) state.SkipWithError("serialize failed");
        // These two calls make the compiler treat the written bytes as used; otherwise it could
        // drop the stores being measured.
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * encodedSize());
}

void BM_Deserialize(benchmark::State& state)
{
    const bool little = state.range(0) != 0;
    std::vector<QN_INT8> buf(4096);
    MessageBlock block;
    MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
    CDRSerializer ser;
    CDRSerializerInitial(&ser, &block, little);
    serialize(makeSample(), &ser);
    const QN_UINT32 written = block.m_wrPtr;
    Sample out;
    for (auto _ : state) {
        // Decoding moves the read index forward, so without this reset a second round would start
        // behind the sample.
        block.m_rdPtr = 0;
        block.m_wrPtr = written;
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &block, little);
        if (!deserialize(out, &cdr)) state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
}

BENCHMARK(BM_Memcpy);
// Each argument gives a run of its own, 1 for little-endian and 0 for big-endian.
BENCHMARK(BM_Serialize)->Arg(1)->Arg(0)->ArgName("little");
BENCHMARK(BM_Deserialize)->Arg(1)->Arg(0)->ArgName("little");

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("BM_Memcpy");
    // Without a positive baseline rate, for instance when a filter excluded it, the ratios cannot
    // be formed.
    if (base == reporter.rates.end() || base->second <= 0) {
        return 0;
    }
    printf("\nencoded sample: %u bytes; ratio of bytes/s to plain memcpy:\n", encodedSize());
    reporter.printRatios("BM_Memcpy", base->second, 28);
    benchmark::Shutdown();
    return 0;
}
