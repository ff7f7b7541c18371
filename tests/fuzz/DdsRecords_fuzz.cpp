// Untrusted bytes through the locator-list, sequence-number-set,
// fragment-number-set and property-list decoders, the address-string parser
// and the received-fragment bitmap: nothing may read outside the input, and
// whatever decodes must encode back to the bytes it came from.
//
// Input: [selector][flags] payload...
//   selector % 6: 0 locator list, 1 sequence-number set, 2 fragment-number
//   set, 3 property list (first two payload bytes: parameter length),
//   4 address string, 5 fragment bitmap operations.
//   flags bit 0: little-endian stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DisjointFragmentNum.h"
#include "FragmentNumberSet.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "PropertyList.h"
#include "QuietDdsLog.h"
#include "SequenceNumberSet.h"

namespace {

// The initialiser runs once at program start, before the first input arrives; the value itself is
// never tested.
const bool g_quiet = fuzzsupport::quietDdsLog();

// Traps rather than asserts, so a broken property still ends the process in a build with NDEBUG.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A block over an exact copy of the input, so reads past it are caught.
struct Input {
    std::vector<QN_INT8> bytes;
    MessageBlock mb;
    Input(const uint8_t* p, size_t n) : bytes(p, p + n) {
        // mb points into the storage of bytes, so a copied Input would still refer to the
        // original's buffer; pass it by reference. An empty input becomes a NULL block of size 0.
        MessageBlockInit(&mb, bytes.empty() ? NULL : bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
        mb.m_wrPtr = (QN_UINT32)bytes.size();
    }
    QN_UINT32 consumed() const { return mb.m_rdPtr; }
};

struct Output {
    std::vector<QN_INT8> bytes;
    MessageBlock mb;
    // The extra byte keeps the buffer non-empty, and an encoding one byte too long still fits, to
    // be caught by the length comparison in sameBytes.
    explicit Output(size_t n) : bytes(n + 1) {
        MessageBlockInit(&mb, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    }
};

// Lengths are compared first, so memcmp runs only over bytes that were both read and written.
bool sameBytes(const Input& in, const Output& out) {
    return out.mb.m_wrPtr == in.consumed() && memcmp(out.bytes.data(), in.bytes.data(), in.consumed()) == 0;
}

void locatorList(const uint8_t* p, size_t n, bool little) {
    Input in(p, n);
    LocatorList_t list;
    LocatorListInitial(&list);
    if (LocatorListDeserialize(&list, &in.mb, little)) {
        // LocatorListGetSize has to come out 4 below the bytes consumed, while the two number sets
        // below must report the full amount.
        check(in.consumed() == 4 + LocatorListGetSize(&list));
        Output out(in.consumed());
        check(LocatorListSerialize(&list, &out.mb, little));
        check(sameBytes(in, out));
        char* text = LocatorListToString(&list);
        check(text != NULL);
        QNDealloc(NULL, text);
    }
    // Checked after a failed decode too: a list may hold one entry per 24 input bytes at most, so
    // 50 bytes allow 2, whatever count the input claims.
    check(list.m_size <= n / 24);
    LocatorListClear(&list);
}

void sequenceSet(const uint8_t* p, size_t n, bool little) {
    Input in(p, n);
    SequenceNumberSet set;
    if (SequenceNumberSetDeserialize(&set, &in.mb, little)) {
        check(set.m_numBits <= 256);
        check(in.consumed() == SequenceNumberSetGetSize(&set));
        Output out(in.consumed());
        check(SequenceNumberSetSerialize(&set, &out.mb, little));
        check(sameBytes(in, out));
    }
}

void fragmentSet(const uint8_t* p, size_t n, bool little) {
    Input in(p, n);
    FragmentNumberSet set;
    // Success is 0 for the fragment set's calls but true for the sequence set's, so the two tests
    // can't be swapped.
    if (FragmentNumberSetDeserialize(&set, &in.mb, little) == 0) {
        check(set.m_numBits <= 256);
        check(in.consumed() == FragmentNumberSetGetSize(&set));
        Output out(in.consumed());
        check(FragmentNumberSetSerialize(&set, &out.mb, little) == 0);
        check(sameBytes(in, out));
    }
}

void propertyList(const uint8_t* p, size_t n, bool little) {
    if (n < 2) return;
    // Big-endian whatever the stream order: bytes 01 02 give 258. The value is not limited to n -
    // 2, so the decoder also meets lengths larger than its block.
    QN_UINT32 paralen = (QN_UINT32)p[0] << 8 | p[1];
    Input in(p + 2, n - 2);
    DDS_PropertyList list;
    if (PropertyListDeserialize(&list, &in.mb, paralen, little)) {
        check(in.consumed() == paralen);
        for (QN_UINT32 i = 0; i < list.size; ++i) {
            const DDS_Property* prop = DDS_PropertyListAt(&list, i);
            check(prop != NULL && prop->name != NULL && prop->value != NULL);
        }
        // Sized from the decoded list, not from the input; only the encoded length is compared,
        // not the bytes.
        Output out(PropertyListGetSize(&list));
        check(PropertyListSerialize(&list, &out.mb, little));
        check(out.mb.m_wrPtr == PropertyListGetSize(&list));
    }
    DDS_PropertyListClear(&list);
}

void addressString(const uint8_t* p, size_t n) {
    std::string text(reinterpret_cast<const char*>(p), n);
    text = text.c_str();  // up to the first NUL
    char type[16];
    char addr[16];
    unsigned port = 0;
    unsigned mask = 0;
    if (SplitStringAddr(&text[0], type, addr, &port, &mask)) {
        // Both buffers hold 16 chars, leaving 15 plus the terminator. The type must not be empty,
        // while the address may be.
        check(strlen(type) >= 1 && strlen(type) <= 15);
        check(strlen(addr) <= 15);
    }
    Locator_t loc;
    memset(&loc, 0, sizeof(loc));
    if (LocatorFromString(&loc, text.c_str()) == 0 &&
        (loc.kind == LOCATOR_KIND_UDPv4 || loc.kind == LOCATOR_KIND_TCPv4)) {
        check(loc.port <= 65535);
    }
}

void fragmentBitmap(const uint8_t* p, size_t n) {
    DisjointFragmentNum d;
    DisjointFragmentNumInitial(&d);
    size_t i = 0;
    // Reads big-endian and pads with zeros past the end: a lone last byte 0x12 yields 0x1200, or
    // 4608. Each call in the loop below consumes at least one byte, so the loop ends.
    auto next16 = [&]() -> QN_UINT32 {
        QN_UINT32 v = 0;
        for (int k = 0; k < 2; ++k) v = (v << 8) | (i < n ? p[i++] : 0);
        return v;
    };
    QN_UINT32 last = next16();
    QN_UINT32 maxNum = next16();
    QN_UINT32 start = next16();
    while (i < n) {
        QN_UINT32 f = next16();
        bool inRange = f >= 1 && f <= 4160;
        // Inserting a number twice must succeed both times, since the expected result depends on
        // the range 1 to 4160 alone.
        check(DisjointFragmentNumInsert(&d, f) == inRange);
        check(DisjointFragmentNumContains(&d, f) == inRange);
    }
    FragmentNumberSet set;
    QN_UINT32 nextStart = start;
    check(DisjointFragmentNumGetSeqSet(&d, last, maxNum, &set, &nextStart) == 0);
    check(set.m_numBits <= 256 && set.m_numBits <= maxNum);
    for (QN_UINT32 b = 0; b < set.m_numBits; ++b) {
        // Bits run from the most significant down, and a set bit means missing: b = 33 is word 1,
        // shift 30.
        bool missing = (set.m_bitMap[b / 32] >> (31 - b % 32)) & 1u;
        QN_UINT32 f = set.m_base + b;
        // Numbers outside the bitmap's range can't be stored, so their bits are left unchecked.
        if (f >= 1 && f <= 4160) check(missing == !DisjointFragmentNumContains(&d, f));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    if (size < 2) return 0;
    const bool little = (data[1] & 1) != 0;
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    switch (data[0] % 6) {
    case 0:
        locatorList(p, n, little);
        break;
    case 1:
        sequenceSet(p, n, little);
        break;
    case 2:
        fragmentSet(p, n, little);
        break;
    case 3:
        propertyList(p, n, little);
        break;
    case 4:
        addressString(p, n);
        break;
    default:
        fragmentBitmap(p, n);
        break;
    }
    return 0;
}
