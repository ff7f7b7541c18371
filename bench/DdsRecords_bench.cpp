// Submessage pieces (a 256-bit sequence-number set, a fragment-number set and
// an 8-locator list) encoded and decoded over a message block, against a
// plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FragmentNumberSet.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "SequenceNumberSet.h"

namespace {

// Encoded size: 44 bytes for the sequence-number set (base 8, bit count 4, bitmap 32), 40 for the
// fragment set, whose base takes only 4, then a 4-byte locator count and 8 locators of 24 (kind 4,
// port 4, address 16), 280 in all. BM_Encode computes its rate from this constant, so it must
// change together with Pieces.
const QN_UINT32 kPieceBytes = 44 + 40 + 4 + 8 * 24;

struct Pieces {
    SequenceNumberSet sn;
    FragmentNumberSet frag;
    LocatorList_t locators;
    Pieces()
    {
        memset(&sn, 0, sizeof(sn));
        sn.m_base.low = 1000;
        sn.m_numBits = 256;
        memset(&frag, 0, sizeof(frag));
        frag.m_base = 7;
        frag.m_numBits = 256;
        for (int i = 0; i < 8; ++i) {
            // 256 bits fill all eight words; word 3, for example, is 0x03030303 here and
            // 0xFCFCFCFC in the fragment set.
            sn.m_bitMap[i] = 0x01010101u * (QN_UINT32)i;
            frag.m_bitMap[i] = ~sn.m_bitMap[i];
        }
        LocatorListInitial(&locators);
        QN_UINT8 addr[16] = {0};
        for (QN_UINT8 i = 0; i < 8; ++i) {
            addr[15] = i;
            LocatorListInsert(&locators, LOCATOR_KIND_UDPv4, 7400u + i, addr);
        }
    }
    ~Pieces() { LocatorListClear(&locators); }
};

// The fragment call signals success with 0, the other two with a true value, hence the mixed
// tests. BM_Decode must read the pieces back in this same order.
bool encodeAll(const Pieces& p, MessageBlock* mb, bool little)
{
    return SequenceNumberSetSerialize(&p.sn, mb, little) && FragmentNumberSetSerialize(&p.frag, mb, little) == 0 &&
           LocatorListSerialize(&p.locators, mb, little);
}

void BM_Memcpy(benchmark::State& state)
{
    omkbench::copyBaseline(state, kPieceBytes);
}

void BM_Encode(benchmark::State& state)
{
    const bool little = state.range(0) != 0;
    Pieces p;
    std::vector<QN_INT8> buf(1024);
    MessageBlock mb;
    for (auto _ : state) {
        // Every pass starts again at the front of the buffer: 1024 bytes hold three encodings of
        // 280 bytes, not a fourth.
        MessageBlockInit(&mb, buf.data(), (QN_UINT32)buf.size(), NULL, false);
        if (!encodeAll(p, &mb, little)) {
            state.SkipWithError("encode failed");
            // SkipWithError does not leave a range-for loop by itself.
            break;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPieceBytes);
}

void BM_Decode(benchmark::State& state)
{
    const bool little = state.range(0) != 0;
    Pieces p;
    std::vector<QN_INT8> buf(1024);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), (QN_UINT32)buf.size(), NULL, false);
    encodeAll(p, &mb, little);
    // The rate of decoding counts the bytes really written, not kPieceBytes.
    const QN_UINT32 written = mb.m_wrPtr;
    SequenceNumberSet sn;
    FragmentNumberSet frag;
    LocatorList_t list;
    LocatorListInitial(&list);
    for (auto _ : state) {
        // Rewinds the block, as the previous pass has read it to the end.
        mb.m_rdPtr = 0;
        if (!SequenceNumberSetDeserialize(&sn, &mb, little) || FragmentNumberSetDeserialize(&frag, &mb, little) != 0 ||
            !LocatorListDeserialize(&list, &mb, little)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(&sn);
        benchmark::DoNotOptimize(&frag);
        benchmark::DoNotOptimize(&list);
    }
    LocatorListClear(&list);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Encode)->Arg(1)->Arg(0)->ArgName("little");
BENCHMARK(BM_Decode)->Arg(1)->Arg(0)->ArgName("little");

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.rates.find("BM_Memcpy");
    // A benchmark filter can leave BM_Memcpy out; without a positive base rate there is nothing to
    // divide by, so no ratios are printed.
    if (base != reporter.rates.end() && base->second > 0) {
        printf("\nsubmessage pieces: %u bytes; ratio of bytes/s to plain memcpy:\n", kPieceBytes);
        reporter.printRatios("BM_Memcpy", base->second, 28);
    }
    benchmark::Shutdown();
    return 0;
}
