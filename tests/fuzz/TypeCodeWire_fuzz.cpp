// Untrusted bytes through the type-code wire reader: nothing may read
// outside the input, a code that reads must write exactly its computed size
// and read back to the same bytes, and deleting it must release everything.
//
// Input: [cut] payload...   the payload is split into two blocks at
// cut % (payload length + 1).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QuietDdsLog.h"
#include "TypeCodeImpl.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<QN_INT8> write(const TypeCodeHeader* tc, bool little) {
    const QN_UINT32 size = TypeCodeGetSize(tc, 0);
    std::vector<QN_INT8> out(size + 1);
    MessageBlock mb;
    MessageBlockInit(&mb, out.data(), size, nullptr, false);
    check(TypeCodeSerialize(tc, &mb, little ? QN_TRUE : QN_FALSE) == 0);
    check(mb.m_wrPtr == size);
    out.resize(size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    fuzzsupport::Chain chain(p, n, data[0] % (n + 1));
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    const QN_UINT32 registered = f->m_typecodes.size();
    TypeCodeHeader* tc = nullptr;
    QN_INT32 offset = 0;
    const QN_INT32 r = TypeCodeDeserializeEx(&tc, chain.first(), &offset);
    check(chain.intact());
    if (r == 0 && tc != nullptr && TypeCodeGetSize(tc, 0) > 0) {
        for (bool little : {false, true}) {
            std::vector<QN_INT8> bytes = write(tc, little);
            MessageBlock mb;
            MessageBlockInit(&mb, bytes.data(), static_cast<QN_UINT32>(bytes.size()), nullptr, false);
            mb.m_wrPtr = static_cast<QN_UINT32>(bytes.size());
            TypeCodeHeader* again = nullptr;
            QN_INT32 off2 = 0;
            check(TypeCodeDeserializeEx(&again, &mb, &off2) == 0 && again != nullptr);
            check(write(again, little) == bytes);
            TypeCodeFactoryDeleteTC(f, again);
        }
    }
    if (r != 0) check(tc == nullptr || TypeCodeImplIsPrimitive(tc));
    TypeCodeFactoryDeleteTC(f, tc);
    check(f->m_typecodes.size() == registered);
    return 0;
}
