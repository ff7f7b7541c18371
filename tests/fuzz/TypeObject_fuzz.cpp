// Untrusted bytes through the type-object decoder, as discovery reads them
// from remote announcements: nothing may read outside the input, whatever
// decodes must encode again to exactly its computed size and read back to
// the same bytes, and printing it, judging its assignability to itself,
// converting, cloning and deleting it must be safe.
//
// Input: [flags][cut] payload...
//   flags bit 0: little-endian stream; cut: the payload is split into two
//   blocks at cut % (payload length + 1).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CDRSerializer.h"
#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QNMemPool.h"
#include "QuietDdsLog.h"
#include "TypeCodeImpl.h"
#include "TypeObject.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<QN_INT8> encode(const TypeObject* obj, bool little) {
    const QN_UINT32 size = TypeObjectGetSize(obj);
    std::vector<QN_INT8> out(size);
    MessageBlock mb;
    MessageBlockInit(&mb, out.empty() ? nullptr : out.data(), size, nullptr, false);
    CDRSerializer s;
    CDRSerializerInitial(&s, &mb, little);
    check(TypeObjectSerialize(obj, &s) == 0);
    check(mb.m_wrPtr == size);
    return out;
}

void release(TypeObject* obj) {
    TypeObjectFactoryDeleteTypeObject(obj);
    QNDealloc(nullptr, obj);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool little = (data[0] & 1) != 0;
    const uint8_t* p = data + 2;
    const size_t n = size - 2;
    fuzzsupport::Chain chain(p, n, data[1] % (n + 1));
    CDRDeserializer d;
    CDRDeserializerInitial(&d, chain.first(), little);

    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(nullptr, sizeof(TypeObject)));
    obj->m_library = nullptr;
    const QN_INT32 r = TypeObjectDeserialize(obj, &d);
    check(chain.intact());
    if (r == 0) {
        const std::vector<QN_INT8> bytes = encode(obj, little);
        TypeObject* again = static_cast<TypeObject*>(QNMalloc(nullptr, sizeof(TypeObject)));
        again->m_library = nullptr;
        MessageBlock mb;
        std::vector<QN_INT8> copy(bytes);
        copy.push_back(0);
        MessageBlockInit(&mb, copy.data(), static_cast<QN_UINT32>(bytes.size()), nullptr, false);
        mb.m_wrPtr = static_cast<QN_UINT32>(bytes.size());
        CDRDeserializer d2;
        CDRDeserializerInitial(&d2, &mb, little);
        check(TypeObjectDeserialize(again, &d2) == 0);
        check(encode(again, little) == bytes);
        release(again);

        QN_INT8* text = GetTypeObjectPrintableString(obj);
        ReleaseTypeObjectPrintableString(text);
        (void)TypeObjectAssignableFrom(obj, obj);

        TypeCodeHeader* tc = TypeObjectToTypeCode(obj);
        if (tc != nullptr) {
            TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), tc);
        }
        TypeObject* clone = TypeObjectFactoryCloneTypeObject(obj);
        if (clone != nullptr) {
            check(encode(clone, little) == bytes);
            release(clone);
        }
    }
    release(obj);
    return 0;
}
