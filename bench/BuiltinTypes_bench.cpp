// Builtin sample codecs: a 1 KiB DDS_Bytes and a keyed string encoded and
// decoded into reused samples, against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MessageBlock.h"
#include "QNBuiltinTypes.h"

namespace {

// Times the encoding and decoding of a DDS_Bytes sample and a full round trip of a
// DDS_KeyedString, next to a plain copy of as many bytes. The samples come from one shared
// fixture, and the codec runs work on a MessageBlock laid over a 4096-byte buffer, whose write
// index gives the encoded length. After the runs, main looks up the copy's rate by its benchmark
// name and prints the ratios against it.
const QN_UINT32 kOctets = 1024;

struct Fixture {
    DDS_Bytes bytes;
    DDS_KeyedString keyed;
    std::string key = "sensor/temperature/42";
    std::string value = std::string(200, 'v');

    Fixture()
    {
        std::vector<DDS_Octet> data(kOctets);
        for (QN_UINT32 i = 0; i < kOctets; ++i) {
            // The cast keeps the low eight bits, so the pattern repeats every 256 octets: i = 255
            // gives 255 and i = 256 gives 0.
            data[i] = static_cast<DDS_Octet>(i);
        }
        DDS_OctetSeq_from_array(&bytes.value, data.data(), kOctets);
        // The sample only points into the fixture's own strings, so these must not be resized or
        // moved while it is in use.
        keyed.key = &key[0];
        keyed.value = &value[0];
    }
};

Fixture& fixture()
{
    // Built in place on the first call and handed out by reference; the pointers in a copied
    // fixture would still aim at the strings of the first one.
    static Fixture f;
    return f;
}

QN_UINT32 bytesSize()
{
    return DDS_BytesGetSerializedSampleSize(&fixture().bytes, 0);
}

void BM_Memcpy(benchmark::State& state)
{
    omkbench::copyBaseline(state, bytesSize());
}

void BM_BytesSerialize(benchmark::State& state)
{
    std::vector<QN_INT8> buf(4096);
    MessageBlock block;
    for (auto _ : state) {
        // Starts the block over so that each round writes from the front of buf; without this,
        // 4096 bytes would have no room for a fourth sample of over 1,024 octets.
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, &block, state.range(0) != 0);
        if (DDS_BytesSerialize(&fixture().bytes, &cdr) != 0) state.SkipWithError("serialize failed");
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesSize());
}

void BM_BytesDeserialize(benchmark::State& state)
{
    const bool little = state.range(0) != 0;
    std::vector<QN_INT8> buf(4096);
    MessageBlock block;
    MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
    CDRSerializer ser;
    CDRSerializerInitial(&ser, &block, little);
    DDS_BytesSerialize(&fixture().bytes, &ser);
    const QN_UINT32 written = block.m_wrPtr;
    DDS_Bytes out;  // reused: the steady state allocates nothing
    for (auto _ : state) {
        // Rewinds the reader and marks the encoded bytes as present again, so each round decodes
        // the same sample without encoding it anew.
        block.m_rdPtr = 0;
        block.m_wrPtr = written;
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &block, little);
        if (DDS_BytesDeserialize(&out, &cdr, nullptr) != 0) state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
}

void BM_KeyedStringRoundTrip(benchmark::State& state)
{
    std::vector<QN_INT8> buf(4096);
    MessageBlock block;
    DDS_KeyedString out;
    DDS_KeyedStringInitialize(&out);
    QN_UINT32 written = 0;
    for (auto _ : state) {
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false);
        CDRSerializer ser;
        CDRSerializerInitial(&ser, &block, true);
        DDS_KeyedStringSerialize(&fixture().keyed, &ser);
        written = block.m_wrPtr;
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &block, true);
        if (DDS_KeyedStringDeserialize(&out, &cdr, nullptr) != 0) state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
    }
    DDS_KeyedStringFinalize(&out);
    // Each encoded byte counts once, although a round both writes and reads it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BytesSerialize)->Arg(1)->Arg(0)->ArgName("little");
BENCHMARK(BM_BytesDeserialize)->Arg(1)->Arg(0)->ArgName("little");
BENCHMARK(BM_KeyedStringRoundTrip);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("BM_Memcpy");
    // A benchmark filter can leave the baseline out; then there is nothing to divide by and no
    // ratios are printed.
    if (base == reporter.rates.end() || base->second <= 0) {
        return 0;
    }
    printf("\nDDS_Bytes sample: %u bytes; ratio of bytes/s to plain memcpy:\n", bytesSize());
    reporter.printRatios("BM_Memcpy", base->second, 32);
    benchmark::Shutdown();
    return 0;
}
