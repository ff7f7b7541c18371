// Encode and decode of the submessages on the hot path: a DATA with inline
// QoS (status info, key hash), a HEARTBEAT and an ACKNACK, each against a
// plain memcpy of its own encoded bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "AckNack.h"
#include "BenchSupport.h"
#include "Data.h"
#include "Heartbeat.h"
#include "MessageBlock.h"

namespace {

// Times the codecs on one fixed example of each submessage, chosen by a kind of 0, 1 or 2. Records
// holds the examples, and encoded turns one into bytes, which BM_Deserialize decodes and whose
// length BM_Memcpy copies; BM_Serialize encodes straight from a Records of its own. main joins the
// rates by benchmark name and kind, so the names registered and the names looked up must agree.
const EntityId_t kReader = {{0, 0, 1}, 0x07};
const EntityId_t kWriter = {{0, 0, 1}, 0x02};
// Indexed by kind, so the order must be that of the cases in Records::encode.
const char* const kNames[] = {"DATA with inline QoS", "HEARTBEAT", "ACKNACK"};

struct Records {
    Data data;
    Heartbeat hb;
    AckNack ack;
    Records()
    {
        // Zeroing comes before ParameterListInit; the other way round it would wipe the list just
        // set up.
        memset(&data, 0, sizeof(data));
        ParameterListInit(&data.m_inlineQos);
        data.m_header = {DATA, 0x07, 0};
        data.m_readerId = kReader;
        data.m_writerId = kWriter;
        data.m_writerSN = {0, 42};
        const QN_UINT32 status = 0;
        const QN_UINT8 hash[16] = {1, 2, 3, 4};
        ParameterListInsert(&data.m_inlineQos, 0x0070, 16, hash);
        ParameterListInsert(&data.m_inlineQos, 0x0071, 4, &status);
        ParameterListInsert(&data.m_inlineQos, 0x0001, 0, NULL);
        DataSetPayloadSize(&data, 1024);
        hb = {{HEARTBEAT, 0x01, 28}, kReader, kWriter, {0, 1}, {0, 42}, 7};
        memset(&ack, 0, sizeof(ack));
        AckNackInitial(&ack, 1, 1);
        ack.m_readerId = kReader;
        ack.m_writerId = kWriter;
        ack.m_readerSNState.m_base = {0, 40};
        // The set covers 8 numbers from 40, that is 40 to 47. The bitmap counts from its highest
        // bit, and 0xA0000000 has the first and third set, so samples 40 and 42 are asked for.
        ack.m_readerSNState.m_numBits = 8;
        ack.m_readerSNState.m_bitMap[0] = 0xA0000000u;
        ack.m_header.m_submessageLength = ACKNACK_HEADER_MINSIZE;
        ack.m_count = 3;
    }
    // The inserted parameters belong to the list and are released with the record.
    ~Records() { ParameterListClearList(&data.m_inlineQos); }
    QN_INT32 encode(int kind, MessageBlock* mb) const
    {
        switch (kind) {
        case 0: return DataSerialize(&data, mb);
        case 1: return HBSerialize(&hb, mb);
        default: return AckNackSerialize(&ack, mb);
        }
    }
};

// The DATA is followed by its encapsulation header, which the decoder reads.
std::vector<QN_INT8> encoded(int kind)
{
    // Built on the first call and shared by later ones; encode is const and leaves it unchanged.
    static Records records;
    std::vector<QN_INT8> buf(256);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), QN_UINT32(buf.size()), nullptr, false);
    records.encode(kind, &mb);
    if (kind == 0) {
        const QN_UINT8 cdr[4] = {0, 1, 0, 0};
        MessageBlockWriteData(&mb, cdr, 4);
    }
    // Cuts the 256 bytes down to those written, so size() is the length of the message.
    buf.resize(mb.m_wrPtr);
    return buf;
}

void BM_Memcpy(benchmark::State& state)
{
    omkbench::copyBaseline(state, encoded(int(state.range(0))).size());
}

void BM_Serialize(benchmark::State& state)
{
    const int kind = int(state.range(0));
    Records records;
    std::vector<QN_INT8> buf(256);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), QN_UINT32(buf.size()), nullptr, false);
    for (auto _ : state) {
        // Each pass writes from the start again; without the reset the messages would follow one
        // another and overrun the 256 bytes. After the loop m_wrPtr is therefore the length of one
        // message, which the byte count below uses.
        mb.m_wrPtr = 0;
        if (records.encode(kind, &mb) != 0) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mb.m_wrPtr));
}

void BM_Deserialize(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::vector<QN_INT8> bytes = encoded(kind);
    MessageBlock mb;
    MessageBlockInit(&mb, bytes.data(), QN_UINT32(bytes.size()), nullptr, false);
    // The bytes did not come through this block, so its end of data is set by hand.
    mb.m_wrPtr = QN_UINT32(bytes.size());
    Records out;
    for (auto _ : state) {
        mb.m_rdPtr = 0;
        QN_INT32 rc = kind == 0 ? DataDeserialize(&out.data, &mb)
                                : kind == 1 ? HBDeserialize(&out.hb, &mb) : AckNackDeserialize(&out.ack, &mb);
        if (rc != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The range includes both ends, giving kinds 0, 1 and 2, and the argument's name makes the suffix
// /kind:0 and so on that main searches for.
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->ArgName("kind");
BENCHMARK(BM_Serialize)->DenseRange(0, 2)->ArgName("kind");
BENCHMARK(BM_Deserialize)->DenseRange(0, 2)->ArgName("kind");

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nratio of bytes/s to a plain memcpy of the same encoded bytes:\n");
    for (int kind = 0; kind < 3; ++kind) {
        const std::string suffix = "/kind:" + std::to_string(kind);
        auto base = reporter.rates.find("BM_Memcpy" + suffix);
        // A filter can leave the baseline out; then there is nothing to divide by and the kind is
        // passed over.
        if (base == reporter.rates.end() || base->second <= 0) continue;
        for (const char* op : {"BM_Serialize", "BM_Deserialize"}) {
            auto it = reporter.rates.find(op + suffix);
            if (it != reporter.rates.end()) {
                // op + 3 skips the prefix BM_, so BM_Serialize prints as Serialize.
                printf("  %-22s %-15s (%zu bytes) %.3f\n", kNames[kind], op + 3, encoded(kind).size(),
                       it->second / base->second);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
