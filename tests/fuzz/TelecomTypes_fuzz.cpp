// Untrusted telecom samples: TelecomMessage and TimeSyncData decoded in both
// byte orders from a two-block chain, and TelecomMessage rebuilt on site
// from fragments whose offsets and totals come from the input. Nothing may
// read outside the blocks, grow data past the bytes there, or write a
// fragment outside the sample; a decoded sample encodes into exactly its
// stated size and decodes again to the same bytes. A message reader's
// payload (plain, or the compression frame) is refused or expanded within
// the bounds the frame may declare.
//
// Input: [type][flags][split] payload...
//   type 0: TelecomMessage, 1: TimeSyncData, 2: TelecomMessage on site,
//   3: a received message's payload;
//   flags bit 0: little-endian stream (type 3: the compress flag); split
//   cuts the payload into two blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QNTelecom/Message/MessageReader.h"
#include "QuietDdsLog.h"
#include "TelecomMessage.h"
#include "TimeSyncData.h"

namespace {

// The sample functions report refusals on the standard output.
const bool g_quiet = fuzzsupport::quietDdsLog() && std::freopen("/dev/null", "w", stdout) != nullptr;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

template <class S>
struct Ops {
    S* (*create)(QNMemPool*, DDS_Boolean);
    void (*destroy)(QNMemPool*, S*);
    DDS_Long (*deserialize)(S*, CDRDeserializer*, QNMemPool*);
    DDS_Long (*serialize)(const S*, CDRSerializer*);
    DDS_ULong (*size)(const S*, DDS_ULong);
};

template <class S>
std::vector<QN_INT8> encode(const Ops<S>& ops, const S* sample, bool le) {
    const DDS_ULong size = ops.size(sample, 0);
    check(size <= (1u << 17));
    std::vector<QN_INT8> buf(size + 1);
    CDRSerializer* ser = CDRSerializerInitialWBuf(buf.data(), size, le);
    check(ser != nullptr);
    check(ops.serialize(sample, ser) == 0);
    check(CDRSerializerGetBufferSpace(ser) == 0);
    CDRSerializerDestoryBuffer(ser);
    buf.resize(size);
    return buf;
}

template <class S>
void fuzzType(const Ops<S>& ops, const uint8_t* payload, size_t n, bool le, uint8_t split) {
    fuzzsupport::Chain chain(payload, n, split % (n + 1));
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, chain.first(), le);
    S* sample = ops.create(nullptr, 1);
    check(sample != nullptr);
    const DDS_Long rc = ops.deserialize(sample, &cdr, nullptr);
    check(chain.intact());
    if (rc == 0) {
        const std::vector<QN_INT8> once = encode(ops, sample, le);
        S* again = ops.create(nullptr, 1);
        check(again != nullptr);
        CDRDeserializer* in = CDRDeserializerInitialWBuf(once.empty() ? nullptr : const_cast<QN_INT8*>(once.data()),
                                                         QN_UINT32(once.size()), le);
        check(in != nullptr);
        check(ops.deserialize(again, in, nullptr) == 0);
        CDRDeserializerDestoryBuffer(in);
        check(encode(ops, again, le) == once);
        ops.destroy(nullptr, again);
    }
    ops.destroy(nullptr, sample);
}

struct Reader {
    const uint8_t* p;
    size_t n;
    size_t i = 0;
    uint32_t u16() {
        uint32_t v = 0;
        for (int k = 0; k < 2; ++k) v = (v << 8) | (i < n ? p[i++] : 0);
        return v;
    }
};

// Fragments as a reader hands them over: the first through a deserializer
// over its bytes, later ones at their offsets. The total is bounded the way
// a reader bounds what it reassembles; the length handed over is the real one.
void fuzzOnSite(const uint8_t* payload, size_t n, bool le) {
    Reader r{payload, n};
    const DDS_ULong header = TelecomMessageFixedHeaderLength();
    const DDS_ULong totalSize = r.u16();
    const int fragments = 1 + int(r.u16() % 8);
    TelecomMessage* sample = TelecomMessageCreateSample(nullptr, 1);
    check(sample != nullptr);
    for (int f = 0; f < fragments && r.i < n; ++f) {
        const DDS_ULong offset = f == 0 ? 0 : r.u16();
        const size_t want = r.u16();
        const size_t len = want < n - r.i ? want : n - r.i;
        std::vector<QN_INT8> frag(payload + r.i, payload + r.i + len);
        r.i += len;
        QN_INT8 none = 0;
        QN_INT8* base = frag.empty() ? &none : frag.data();
        CDRDeserializer* cdr = CDRDeserializerInitialWBuf(base, QN_UINT32(frag.size()), le);
        check(cdr != nullptr);
        const DDS_Long rc = TelecomMessageOnSiteDeserialize(cdr, sample, offset, totalSize,
                                                            frag.empty() ? nullptr : base, DDS_ULong(frag.size()),
                                                            header);
        CDRDeserializerDestoryBuffer(cdr);
        check(DDS_CharSeq_get_length(&sample->data) <= DDS_CharSeq_get_maximum(&sample->data));
        if (rc == 0) {
            check(DDS_CharSeq_get_maximum(&sample->data) == totalSize - header);
        }
    }
    TelecomMessageDestroySample(nullptr, sample);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    if (size < 3 || size > (1u << 16)) return 0;
    const uint8_t type = data[0] % 4;
    const bool le = data[1] & 1;
    const uint8_t split = data[2];
    const uint8_t* p = data + 3;
    const size_t n = size - 3;
    switch (type) {
    case 0:
        fuzzType(Ops<TelecomMessage>{TelecomMessageCreateSample, TelecomMessageDestroySample,
                                     TelecomMessageDeserialize, TelecomMessageSerialize,
                                     TelecomMessageGetSerializedSampleSize},
                 p, n, le, split);
        break;
    case 1:
        fuzzType(Ops<TimeSyncData>{TimeSyncDataCreateSample, TimeSyncDataDestroySample, TimeSyncDataDeserialize,
                                   TimeSyncDataSerialize, TimeSyncDataGetSerializedSampleSize},
                 p, n, le, split);
        break;
    case 2:
        fuzzOnSite(p, n, le);
        break;
    default: {
        base::CByteArray out;
        const int32_t compress = le ? 1 : 0;
        const bool ok = net::details::payloadOf(reinterpret_cast<const char*>(p), static_cast<uint32_t>(n), compress, out);
        check(compress == 1 || (ok && static_cast<size_t>(out.size()) == n && memcmp(out.constData(), p, n) == 0));
        check(!ok || out.size() <= (1 << 30));
        break;
    }
    }
    return 0;
}
