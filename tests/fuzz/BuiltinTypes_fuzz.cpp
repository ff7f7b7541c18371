// Untrusted samples through the builtin type supports: primitives, strings,
// keyed strings, bytes, keyed bytes, zero-copy bytes, and bytes rebuilt from
// fragments on site. Nothing may read outside the received blocks, allocate
// for a length the bytes cannot hold, or leak; a decoded sample must encode
// into exactly the size its type support states, and decode and encode again
// to the same bytes.
//
// Input: [type][flags][split] payload...
//   flags bit 0: little-endian stream; bit 1: decode twice into the same
//   sample (storage reuse); the payload is cut into two blocks at split.
//   Type 16 (on-site bytes) reads its fragment plan from the payload instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QNBuiltinTypes.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

using fuzzsupport::Chain;

template <class S>
struct TypeOps {
    S* (*create)(QNMemPool*, DDS_Boolean, const void*);
    void (*destroy)(QNMemPool*, S*, const void*);
    DDS_Long (*deserialize)(S*, CDRDeserializer*, QNMemPool*, const void*);
    DDS_Long (*deserializeKey)(S*, CDRDeserializer*, QNMemPool*, const void*);
    DDS_Long (*serialize)(const S*, CDRSerializer*, const void*);
    DDS_ULong (*sampleSize)(const S*, DDS_ULong, const void*);
    DDS_ULong (*keySize)(const S*, DDS_ULong, const void*);
    DDS_Long (*keyHash)(const S*, CDRSerializer*, DDS_KeyHash_t*, const void*);
    DDS_Boolean (*copy)(S*, const S*, QNMemPool*, const void*);
    bool encodes;  // zero-copy bytes step over the user bytes instead
    bool exact;    // no padding or text inside: the encoding is the input itself
};

#define TYPE_OPS(T, S, ENCODES, EXACT)                                                                     \
    TypeOps<S>                                                                                             \
    {                                                                                                      \
        DDS_##T##CreateSample, DDS_##T##DestroySample, DDS_##T##Deserialize, DDS_##T##DeserializeKey,      \
            DDS_##T##Serialize, DDS_##T##GetSerializedSampleSize, DDS_##T##GetSerializedKeySize,           \
            DDS_##T##GetKeyHash, DDS_##T##CopyEx, ENCODES, EXACT                                           \
    }

template <class S>
std::vector<QN_INT8> encode(const TypeOps<S>& ops, const S* sample, bool le) {
    const DDS_ULong size = ops.sampleSize(sample, 0, nullptr);
    check(size <= (1u << 20));
    // Exactly the stated size: an encoder that needs more fails here.
    std::vector<QN_INT8> buf(size + 1);
    CDRSerializer* ser = CDRSerializerInitialWBuf(buf.data(), size, le);
    check(ser != nullptr);
    check(ops.serialize(sample, ser, nullptr) == 0);
    check(CDRSerializerGetBufferSpace(ser) == 0);
    CDRSerializerDestoryBuffer(ser);
    buf.resize(size);
    return buf;
}

template <class S>
void fuzzType(const TypeOps<S>& ops, const uint8_t* payload, size_t n, uint8_t flags, uint8_t split) {
    const bool le = flags & 1;
    Chain chain(payload, n, split % (n + 1));
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, &chain.blocks[0], le);

    S* sample = ops.create(nullptr, 1, nullptr);
    check(sample != nullptr);
    DDS_Long rc = ops.deserialize(sample, &cdr, nullptr, nullptr);
    if ((flags & 2) && rc == 0) rc = ops.deserialize(sample, &cdr, nullptr, nullptr);
    check(cdr.m_totalRemains == MessageBlockTotalLength(&chain.blocks[0]));

    if (rc == 0 && ops.encodes) {
        const std::vector<QN_INT8> first = encode(ops, sample, le);
        // Read once from position 0, a primitive or a byte block is the very
        // bytes it came from.
        if (ops.exact && !(flags & 2))
            check(first.size() <= n && std::memcmp(first.data(), payload, first.size()) == 0);
        S* again = ops.create(nullptr, 1, nullptr);
        check(again != nullptr);
        CDRDeserializer* back = CDRDeserializerInitialWBuf(const_cast<QN_INT8*>(first.data()),
                                                           QN_UINT32(first.size()), le);
        check(back != nullptr);
        check(ops.deserialize(again, back, nullptr, nullptr) == 0);
        check(CDRDeserializerGetBufferLength(back) == 0);
        CDRDeserializerDestoryBuffer(back);
        check(encode(ops, again, le) == first);

        S* copy = ops.create(nullptr, 1, nullptr);
        check(copy != nullptr);
        check(ops.copy(copy, sample, nullptr, nullptr));
        check(encode(ops, copy, le) == first);
        ops.destroy(nullptr, copy, nullptr);

        // The key goes out big-endian into a block of the stated key size.
        const DDS_ULong keySize = ops.keySize(sample, 0, nullptr);
        check(keySize <= first.size() + 8);
        std::vector<QN_INT8> keyBuf(keySize + 1);
        CDRSerializer* keySer = CDRSerializerInitialWBuf(keyBuf.data(), keySize, false);
        check(keySer != nullptr);
        DDS_KeyHash_t hash;
        check(ops.keyHash(sample, keySer, &hash, nullptr) == 0);
        CDRSerializerDestoryBuffer(keySer);
        ops.destroy(nullptr, again, nullptr);
    }
    ops.destroy(nullptr, sample, nullptr);

    // The key alone, from the start of the same bytes.
    Chain keyChain(payload, n, split % (n + 1));
    CDRDeserializer keyCdr;
    CDRDeserializerInitial(&keyCdr, &keyChain.blocks[0], le);
    S* key = ops.create(nullptr, 1, nullptr);
    check(key != nullptr);
    (void)ops.deserializeKey(key, &keyCdr, nullptr, nullptr);
    check(keyCdr.m_totalRemains == MessageBlockTotalLength(&keyChain.blocks[0]));
    ops.destroy(nullptr, key, nullptr);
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

// A bytes sample rebuilt from fragments as a reader with one receive buffer
// does it: the first fragment (with the 4-byte length word) through a
// deserializer, later ones copied at their offsets. Offsets, sizes and the
// stated length all come from outside; the sample size is bounded the way a
// reader bounds what it reassembles.
void fuzzOnSite(const uint8_t* payload, size_t n, uint8_t flags) {
    Reader r{payload, n};
    const DDS_ULong header = DDS_BytesFixedHeaderLength(nullptr);
    check(DDS_BytesNoSerializingSupported(nullptr));
    const DDS_ULong totalSize = r.u16();
    const int fragments = 1 + int(r.u16() % 8);
    DDS_Bytes* sample = DDS_BytesCreateSample(nullptr, 1, nullptr);
    check(sample != nullptr);
    for (int f = 0; f < fragments && r.i < n; ++f) {
        const DDS_ULong offset = f == 0 ? 0 : r.u16();
        const size_t want = r.u16();
        const size_t len = want < n - r.i ? want : n - r.i;
        std::vector<QN_INT8> frag(payload + r.i, payload + r.i + len);
        r.i += len;
        QN_INT8 none = 0;
        QN_INT8* base = frag.empty() ? &none : frag.data();
        CDRDeserializer* cdr = CDRDeserializerInitialWBuf(base, QN_UINT32(frag.size()), flags & 1);
        check(cdr != nullptr);
        // A payload length that overstates the fragment must be refused
        // by the reader first; here the length is always the real one.
        (void)DDS_BytesOnSiteDeserialize(cdr, sample, offset, totalSize, frag.empty() ? nullptr : base,
                                         DDS_ULong(frag.size()), header);
        CDRDeserializerDestoryBuffer(cdr);
        check(DDS_OctetSeq_get_length(&sample->value) <= DDS_OctetSeq_get_maximum(&sample->value));
    }
    DDS_BytesDestroySample(nullptr, sample, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    if (size < 3 || size > (1u << 16)) return 0;
    const uint8_t type = data[0] % 17;
    const uint8_t flags = data[1];
    const uint8_t split = data[2];
    const uint8_t* p = data + 3;
    const size_t n = size - 3;
    switch (type) {
    case 0: fuzzType(TYPE_OPS(Boolean, DDS_Boolean, true, true), p, n, flags, split); break;
    case 1: fuzzType(TYPE_OPS(Octet, DDS_Octet, true, true), p, n, flags, split); break;
    case 2: fuzzType(TYPE_OPS(Char, DDS_Char, true, true), p, n, flags, split); break;
    case 3: fuzzType(TYPE_OPS(Short, DDS_Short, true, true), p, n, flags, split); break;
    case 4: fuzzType(TYPE_OPS(UShort, DDS_UShort, true, true), p, n, flags, split); break;
    case 5: fuzzType(TYPE_OPS(Long, DDS_Long, true, true), p, n, flags, split); break;
    case 6: fuzzType(TYPE_OPS(ULong, DDS_ULong, true, true), p, n, flags, split); break;
    case 7: fuzzType(TYPE_OPS(LongLong, DDS_LongLong, true, true), p, n, flags, split); break;
    case 8: fuzzType(TYPE_OPS(ULongLong, DDS_ULongLong, true, true), p, n, flags, split); break;
    case 9: fuzzType(TYPE_OPS(Float, DDS_Float, true, true), p, n, flags, split); break;
    case 10: fuzzType(TYPE_OPS(Double, DDS_Double, true, true), p, n, flags, split); break;
    case 11: fuzzType(TYPE_OPS(String, DDS_String, true, false), p, n, flags, split); break;
    case 12: fuzzType(TYPE_OPS(KeyedString, DDS_KeyedString, true, false), p, n, flags, split); break;
    case 13: fuzzType(TYPE_OPS(Bytes, DDS_Bytes, true, true), p, n, flags, split); break;
    case 14: fuzzType(TYPE_OPS(KeyedBytes, DDS_KeyedBytes, true, false), p, n, flags, split); break;
    case 15: fuzzType(TYPE_OPS(ZeroCopyBytes, DDS_ZeroCopyBytes, false, false), p, n, flags, split); break;
    default: fuzzOnSite(p, n, flags); break;
    }
    return 0;
}
