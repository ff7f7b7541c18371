// Untrusted bytes through the sequence codecs that read straight from a
// message-block chain: char, octet, string, property and binary-property
// sequences. Nothing may read outside the blocks, allocate for a count the
// bytes cannot hold or leak; whatever decodes must encode, decode and encode
// again to the same bytes, in the size the codec states.
//
// Input: [codec][flags][split][unused][unused] payload...
//   codec % 5: char, octet, string, property, binary-property sequence;
//   flags bit 0: little-endian; the payload is cut into two blocks at split.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QuietDdsLog.h"
#include "QNSeqTypeDefine.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

using fuzzsupport::Chain;

using fuzzsupport::Out;

// encode(x) = b1; decode(b1) = y; encode(y) must be b1 again.
template <class T, class Init, class Fini, class Enc, class Dec>
void roundTrip(T& decoded, size_t room, bool le, Init init, Fini fini, Enc enc, Dec dec) {
    Out first(room);
    if (!enc(&decoded, &first.block, le)) return;  // some decodable values have no encoding
    T again;
    init(&again);
    Out second(room);
    check(dec(&again, &first.block, le));
    check(first.block.m_rdPtr == first.block.m_wrPtr);
    check(enc(&again, &second.block, le));
    check(first.bytes() == second.bytes());
    fini(&again);
}

template <class T, class Init, class Fini, class Enc, class Dec>
void fuzzCodec(Chain& chain, size_t room, bool le, Init init, Fini fini, Enc enc, Dec dec) {
    T value;
    init(&value);
    const bool ok = dec(&value, chain.first(), le);
    check(chain.intact());
    if (ok) roundTrip<T>(value, room, le, init, fini, enc, dec);
    fini(&value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    if (size < 5 || size > (1u << 16)) return 0;
    const uint8_t codec = data[0];
    const bool le = data[1] & 1;
    const uint8_t* payload = data + 5;
    const size_t n = size - 5;
    Chain chain(payload, n, data[2] % (n + 1));
    // Padding and terminators can at most double tiny texts; 4 bytes of
    // count per element at most add 4 per input byte.
    const size_t room = 8 * n + 64;

    switch (codec % 5) {
    case 0:
        fuzzCodec<DDS_CharSeq>(
            chain, room, le, [](DDS_CharSeq* s) { DDS_CharSeq_initialize(s); },
            [](DDS_CharSeq* s) { DDS_CharSeq_finalize(s); },
            [](DDS_CharSeq* s, MessageBlock* b, bool l) { return bool(QNINT8SeqSerialize(s, b, l)); },
            [](DDS_CharSeq* s, MessageBlock* b, bool l) { return bool(QNINT8SeqDeserialize(s, b, l)); });
        break;
    case 1:
        fuzzCodec<DDS_OctetSeq>(
            chain, room, le, [](DDS_OctetSeq* s) { DDS_OctetSeq_initialize(s); },
            [](DDS_OctetSeq* s) { DDS_OctetSeq_finalize(s); },
            [](DDS_OctetSeq* s, MessageBlock* b, bool l) { return bool(QNUINT8SeqSerialize(s, b, l)); },
            [](DDS_OctetSeq* s, MessageBlock* b, bool l) { return bool(QNUINT8SeqDeserialize(s, b, l)); });
        break;
    case 2:
        fuzzCodec<DDS_StringSeq>(
            chain, room, le, [](DDS_StringSeq* s) { DDS_StringSeq_initialize(s); },
            [](DDS_StringSeq* s) { DDS_StringSeq_finalize(s); },
            [](DDS_StringSeq* s, MessageBlock* b, bool l) {
                const QN_UINT32 before = b->m_wrPtr;
                const bool ok = QNStringSeqSerialize(s, b, l);
                if (ok) check(b->m_wrPtr - before == QNStringSeqGetSerializeSize(s));
                return ok;
            },
            [](DDS_StringSeq* s, MessageBlock* b, bool l) { return bool(QNStringSeqDeserialize(s, b, l)); });
        break;
    case 3:
        fuzzCodec<DDS_PropertySeq>(
            chain, room, le, [](DDS_PropertySeq* s) { DDS_PropertySeq_initialize(s); },
            [](DDS_PropertySeq* s) { DDS_PropertySeq_finalize(s); },
            [](DDS_PropertySeq* s, MessageBlock* b, bool l) {
                const QN_UINT32 before = b->m_wrPtr;
                const bool ok = PropertySeqSerialize(s, b, l);
                if (ok) check(b->m_wrPtr - before == PropertySeqGetSerializeSize(s));
                return ok;
            },
            [](DDS_PropertySeq* s, MessageBlock* b, bool l) { return bool(PropertySeqDeserialize(s, b, l)); });
        break;
    case 4:
        fuzzCodec<DDS_BinaryPropertySeq>(
            chain, room, le, [](DDS_BinaryPropertySeq* s) { DDS_BinaryPropertySeq_initialize(s); },
            [](DDS_BinaryPropertySeq* s) { DDS_BinaryPropertySeq_finalize(s); },
            [](DDS_BinaryPropertySeq* s, MessageBlock* b, bool l) {
                const QN_UINT32 before = b->m_wrPtr;
                const bool ok = BinaryPropertySeqSerialize(s, b, l);
                if (ok) check(b->m_wrPtr - before == BinaryPropertySeqGetSerializeSize(s));
                return ok;
            },
            [](DDS_BinaryPropertySeq* s, MessageBlock* b, bool l) {
                return bool(BinaryPropertySeqDeserialize(s, b, l));
            });
        break;
    }
    return 0;
}
