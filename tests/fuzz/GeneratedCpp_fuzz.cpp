// Feeds the input to the generated C++ readers of the IDL test set and of the
// probe type of the cross-language reader test: the first byte picks the
// type, the second the byte order and the split of the data over two blocks;
// the sample is read whole and as a key, written back when it was taken, then
// finalised. The pick after the test set's types assembles a Frame in place
// from fragments of the input, as a reader of a fragmented sample does; the
// one after it is the probe type.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "CdrTypes.h"
#include "FuzzChain.h"
#include "QuietDdsLog.h"
#include "probe.h"
#include "types.h"

namespace {

#define PREFIXED(prefix, name) prefix##name
const CdrType kTypes[] = {CDR_TYPE_LIST(CDR_TYPE_ROW, PREFIXED, DDS::KeyHash_t)};
const CdrType kProbe = CDR_TYPE_ROW("Probe", Probe, DDS::KeyHash_t);

void writeBack(const CdrType& t, const void* sample, bool key, bool le)
{
    std::vector<QN_INT8> out(1 << 16);
    CDRSerializer* w = CDRSerializerInitialWBuf(out.data(), QN_UINT32(out.size()), le);
    if (key)
        t.serializeKey(sample, w);
    else
        t.serialize(sample, w);
    CDRSerializerDestoryBuffer(w);
}

// Fragments of `step` bytes at rising offsets, under a total that may differ
// from the bytes given.
void onSite(const uint8_t* p, size_t n, uint8_t shape)
{
    Frame f;
    if (!FrameInitializeEx(&f, NULL, true))
        return;
    const bool le = (shape & 1) != 0;
    const DDS_ULong total = DDS_ULong(n) + (shape >> 5) - 4;
    const size_t step = ((shape >> 1) & 0x0F) * 8 + 4;
    const DDS_ULong fixed = FrameFixedHeaderLength();
    for (size_t off = 0; off < n; off += step) {
        const size_t len = n - off < step ? n - off : step;
        std::vector<QN_INT8> piece(p + off, p + off + len);
        CDRDeserializer* r = CDRDeserializerInitialWBuf(piece.data(), QN_UINT32(piece.size()), le);
        const DDS_Long rc = FrameOnSiteDeserialize(r, &f, DDS_ULong(off), total, piece.data(), DDS_ULong(len), fixed);
        CDRDeserializerDestoryBuffer(r);
        if (rc < 0)
            break;
    }
    writeBack(kTypes[18], &f, false, le);
    FrameFinalizeEx(&f, NULL, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietDdsLog();
    if (size < 2)
        return 0;
    const size_t pick = data[0] % (kCdrTypeCount + 2);
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    if (pick == kCdrTypeCount) {
        onSite(p, n, data[1]);
        return 0;
    }
    const CdrType& t = pick < kCdrTypeCount ? kTypes[pick] : kProbe;
    const bool le = (data[1] & 1) != 0;
    const size_t cut = n == 0 ? 0 : (data[1] >> 1) % (n + 1);
    for (int key = 0; key < 2; ++key) {
        fuzzsupport::Chain chain(p, n, cut);
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, chain.first(), le);
        std::vector<unsigned char> sample(t.size);
        t.init(sample.data());
        if ((key ? t.deserializeKey : t.deserialize)(sample.data(), &cdr) == 0)
            writeBack(t, sample.data(), key != 0, le);
        t.fini(sample.data());
    }
    return 0;
}
