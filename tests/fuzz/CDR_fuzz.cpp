// Untrusted bytes through the CDR decoder over one block or a chain of up to
// four separately allocated blocks, parameter headers and member skips
// included: nothing may read outside the blocks, and the decoder's count of
// unread bytes must always match what the chain really holds.
//
// Input: [flags][split1][split2][split3][opCount] ops... payload...
//   flags bit 0: little-endian stream; bits 1-2: blocks - 1; bit 3: single
//   buffer through CDRDeserializerInitialWBuf; bit 4: the first block starts
//   with 4 consumed bytes (an encapsulation header); bit 5: walk the payload
//   as a parameter list after the ops.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "MessageBlock.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

struct Ops {
    const uint8_t* p;
    size_t n;
    size_t i = 0;
    bool more() const { return i < n; }
    uint8_t next() { return i < n ? p[i++] : 0; }
    uint32_t next32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | next();
        return v;
    }
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// The counters may never claim bytes the chain does not hold, nor lose any.
void checkCounters(const CDRDeserializer* d) {
    check(d->m_totalRemains == MessageBlockTotalLength(d->m_srcMsgBlock));
    bool found = d->m_curProcessMsgBlock == nullptr;
    for (const MessageBlock* b = d->m_srcMsgBlock; b != nullptr; b = b->m_cont) {
        check(b->m_rdPtr <= b->m_wrPtr && b->m_wrPtr <= b->m_maxSize);
        if (b == d->m_curProcessMsgBlock) found = true;
    }
    check(found);
}

// Touches every loaned byte so ASan sees a loan that runs past its block.
unsigned touch(const QN_INT8* p, uint32_t len) {
    unsigned sum = 0;
    for (uint32_t k = 0; k < len; ++k) sum += static_cast<unsigned char>(p[k]);
    return sum;
}

const uint32_t kSizes[] = {1, 2, 4, 8};

// The payload laid flat: what every successful read must have delivered,
// wherever the block boundaries fell.
struct Flat {
    const uint8_t* p;
    size_t n;
    bool swap;  // stream order differs from the host's
};

bool hostIsLittle() {
    const uint32_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// count elements of s bytes read from flat position at, in host order.
void expectValues(const Flat& f, size_t at, const void* got, uint32_t count, uint32_t s) {
    if (count == 0) return;  // an empty array reads nothing, not even padding
    const uint8_t* g = static_cast<const uint8_t*>(got);
    check(at + size_t(count) * s <= f.n);
    for (size_t e = 0; e < count; ++e)
        for (uint32_t k = 0; k < s; ++k)
            check(g[e * s + k] == f.p[at + e * s + (f.swap ? s - 1 - k : k)]);
}

size_t readPosition(const CDRDeserializer* d) {
    return MessageBlockGetRdPtr(d->m_srcMsgBlock);
}

void runOps(CDRDeserializer* d, Ops& ops, const Flat& flat) {
    unsigned sink = 0;
    QN_UINT32 mark = d->m_totalRemains;
    for (int steps = 0; ops.more() && steps < 256; ++steps) {
        const uint8_t op = ops.next();
        switch (op % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {
            uint64_t v = 0;
            const uint32_t size = kSizes[op % 4];
            const size_t at = readPosition(d) + CDRDeserializerImplGetAlignSize(d, size);
            if (CDRDeserializerGetUntype(d, &v, size)) expectValues(flat, at, &v, 1, size);
            break;
        }
        case 4: {
            // Sizes no primitive has: 3, 5..16.
            uint8_t buf[16];
            const uint32_t s = 3 + ops.next() % 14;
            (void)CDRDeserializerGetUntype(d, buf, s == 4 ? 16 : s);
            break;
        }
        case 5: {
            const uint32_t count = ops.next();
            const uint32_t size = kSizes[ops.next() % 4];
            std::vector<uint8_t> buf(size_t(count) * size + 1);
            const size_t at = readPosition(d) + (size == 1 ? 0 : CDRDeserializerImplGetAlignSize(d, size));
            if (CDRDeserializerGetUntypeArray(d, buf.data(), count, size))
                expectValues(flat, at, buf.data(), count, size);
            break;
        }
        case 6: {
            const uint32_t capacity = ops.next();
            std::vector<uint8_t> buf(capacity + 1);
            QN_UINT32 length = 0;
            const size_t at = readPosition(d) + CDRDeserializerImplGetAlignSize(d, 4);
            // The exact capacity, not the spare byte, bounds the string.
            if (CDRDeserializerGetString(d, buf.data(), &length, capacity)) {
                expectValues(flat, at, &length, 1, 4);
                expectValues(flat, at + 4, buf.data(), length, 1);
            }
            break;
        }
        case 7: {
            const uint32_t len = ops.next();
            const size_t at = readPosition(d);
            const QN_INT8* p = CDRDeserializerLoanContiguousByte(d, len);
            if (p != nullptr) {
                sink += touch(p, len);
                expectValues(flat, at, p, len, 1);
            }
            break;
        }
        case 8: {
            QN_UINT32 id = 0, len = 0;
            QN_BOOLEAN ext = 0, mu = 0;
            if (ParameterHeaderDeserialize(d, &id, &len, &ext, &mu) == 0) mark = d->m_totalRemains;
            break;
        }
        case 9:
            (void)CDRDeserializerAheadLength(d, mark, ops.next() % 2 ? ops.next32() : ops.next());
            break;
        case 10:
            CDRDeserializerPushState(d);
            break;
        default:
            CDRDeserializerPopState(d);
            break;
        }
        (void)CDRDeserializerImplGetAlignSize(d, kSizes[op % 4]);
        checkCounters(d);
    }
    (void)sink;
}

// What a mutable-type reader does: header, part of the member, skip to the
// next header, until the list end or a failure.
void walkParameterList(CDRDeserializer* d) {
    for (int members = 0; members < 512; ++members) {
        QN_UINT32 id = 0, len = 0;
        QN_BOOLEAN ext = 0, mu = 0;
        if (ParameterHeaderDeserialize(d, &id, &len, &ext, &mu) != 0) break;
        checkCounters(d);
        if (id == 1 && !ext) break;  // PID_LIST_END
        const QN_UINT32 mark = d->m_totalRemains;
        switch (id % 4) {
        case 0: {
            char text[64];
            QN_UINT32 n = 0;
            (void)CDRDeserializerGetString(d, text, &n, sizeof text);
            break;
        }
        case 1: {
            int32_t v[3];
            (void)CDRDeserializerGetUntypeArray(d, v, 3, 4);
            break;
        }
        case 2: {
            double v;
            (void)CDRDeserializerGetUntype(d, &v, 8);
            break;
        }
        default:
            break;
        }
        checkCounters(d);
        const bool skipped = CDRDeserializerAheadLength(d, mark, len);
        checkCounters(d);
        if (!skipped) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    if (size < 5 || size > (1u << 16)) return 0;
    const uint8_t flags = data[0];
    const size_t opCount = data[4];
    size_t at = 5;
    Ops ops{data + at, opCount < size - at ? opCount : size - at};
    at += ops.n;
    const uint8_t* payload = data + at;
    const size_t payloadSize = size - at;
    const bool little = flags & 1;
    const Flat flat{payload, payloadSize, little != hostIsLittle()};

    if (flags & 8) {
        // A buffer of exactly the payload's size.
        std::vector<QN_INT8> buf(payload, payload + payloadSize);
        QN_INT8 dummy = 0;
        CDRDeserializer* d =
            CDRDeserializerInitialWBuf(buf.empty() ? &dummy : buf.data(), QN_UINT32(payloadSize), little);
        if (d == nullptr) return 0;
        checkCounters(d);
        runOps(d, ops, flat);
        if (flags & 32) walkParameterList(d);
        CDRDeserializerDestoryBuffer(d);
        return 0;
    }

    const int blocks = 1 + ((flags >> 1) & 3);
    std::vector<std::vector<QN_INT8>> buffers(blocks);
    MessageBlock chain[4] = {};  // backup offsets too: a pop without a push restores zeros
    size_t left = payloadSize;
    const uint8_t* p = payload;
    for (int b = 0; b < blocks; ++b) {
        size_t n = b + 1 == blocks ? left : data[1 + b] % (left + 1);
        buffers[b].assign(p, p + n);
        p += n;
        left -= n;
    }
    for (int b = blocks - 1; b >= 0; --b) {
        // new[] of 0 bytes still gives a distinct pointer ASan guards.
        QN_INT8* base = buffers[b].empty() ? new QN_INT8[0] : buffers[b].data();
        MessageBlockInit(&chain[b], base, QN_UINT32(buffers[b].size()), b + 1 < blocks ? &chain[b + 1] : nullptr,
                         false);
        chain[b].m_wrPtr = QN_UINT32(buffers[b].size());
    }
    if ((flags & 16) && chain[0].m_wrPtr >= 4) chain[0].m_rdPtr = 4;

    CDRDeserializer d;
    CDRDeserializerInitial(&d, &chain[0], little);
    checkCounters(&d);
    runOps(&d, ops, flat);
    if (flags & 32) walkParameterList(&d);

    for (int b = 0; b < blocks; ++b)
        if (buffers[b].empty()) delete[] chain[b].m_base;
    return 0;
}
