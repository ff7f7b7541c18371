#pragma once
// One harness body for the publication, subscription and topic decoders:
// nothing may be read outside the input, and whatever decodes must encode
// into exactly its reported size and decode again to the same bytes.
//
// Input: [flags] parameter list...   flags bit 0: little-endian; the other
// bits choose where the list is cut into two blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DiscoveryParameterCodec.h"
#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QuietDdsLog.h"
#include "VendorTimeForm.h"

namespace fuzzsupport {

template <class S>
struct EndpointCodec {
    S* (*create)(QNMemPool*, bool, const void*);
    void (*destroy)(QNMemPool*, S*, const void*);
    QN_INT32 (*copy)(S*, const S*, QNMemPool*, const void*);
    QN_UINT32 (*size)(const S*, QN_UINT32, const void*);
    QN_INT32 (*serialize)(const S*, MessageBlock*, bool, const void*);
    QN_INT32 (*deserialize)(S*, MessageBlock*, bool, const void*);
    const void* (*typeObject)(const S*);
};

inline void check(bool ok)
{
    if (!ok) __builtin_trap();
}

template <class S>
bool encode(const EndpointCodec<S>& c, const S* s, bool le, std::vector<QN_INT8>* bytes)
{
    QN_UINT32 room = c.size(s, 0, nullptr);
    check(room >= 4);
    Out out(room);
    if (c.serialize(s, &out.block, le, nullptr) != 0) return false;  // e.g. properties beyond 16-bit lengths
    check(out.block.m_wrPtr == room);
    *bytes = out.bytes();
    return true;
}

template <class S>
int runEndpointCodec(const EndpointCodec<S>& c, const uint8_t* data, size_t size)
{
    static const bool quiet = quietDdsLog();
    (void)quiet;
    if (size < 1) return 0;
    const bool le = data[0] & 1;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    Chain in(p, n, n ? (data[0] >> 1) % (n + 1) : 0);
    S* s = c.create(nullptr, false, nullptr);
    check(s != nullptr);
    QN_INT32 rc = c.deserialize(s, in.first(), le, nullptr);
    check(in.intact());
    std::vector<QN_INT8> once;
    if (rc == 0 && encode(c, s, le, &once)) {
        Chain again(reinterpret_cast<const uint8_t*>(once.data()), once.size(), once.size() / 2);
        S* t = c.create(nullptr, false, nullptr);
        check(c.deserialize(t, again.first(), le, nullptr) == 0);
        std::vector<QN_INT8> twice;
        // a type object this system could not read back is dropped: the lists then differ by it
        if ((c.typeObject(s) == nullptr) == (c.typeObject(t) == nullptr)) {
            check(encode(c, t, le, &twice));
            check(twice == once);
        }
        c.destroy(nullptr, t, nullptr);
    }
    S* copy = c.create(nullptr, false, nullptr);
    (void)c.copy(copy, s, nullptr, nullptr);
    c.destroy(nullptr, copy, nullptr);
    c.destroy(nullptr, s, nullptr);
    // The same list as another vendor's: durations in the fraction form,
    // and as a goodbye whose key is the endpoint's GUID.
    {
        VendorTimeFormScope fraction(true);
        Chain foreign(p, n, n / 2);
        S* f = c.create(nullptr, false, nullptr);
        (void)c.deserialize(f, foreign.first(), le, nullptr);
        check(foreign.intact());
        c.destroy(nullptr, f, nullptr);
    }
    Chain key(p, n, n / 3);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    if (DiscoveryReadKeyHandle(key.first(), le, PID_ENDPOINT_GUID, &h) == 0) check(h.valid);
    check(key.intact());
    return 0;
}

}  // namespace fuzzsupport
