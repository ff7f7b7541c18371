// Untrusted monitoring samples through their deserializers: nothing is read
// outside the input or sized from an unchecked count, and what decodes
// serializes again to exactly its stated size.
//
// Input: [selector] body...; the selector's low bit is the byte order, the
// rest picks the type.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DDSMsgStatisticsInfo.h"
#include "MessageBlock.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

void statistics(std::vector<QN_INT8>& body, bool little)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(body.data(), (QN_UINT32)body.size(), little);
    DDSMsgStatisticsInfo* s = DDSMsgStatisticsInfoCreateSample(nullptr, 1);
    check(d != nullptr && s != nullptr);
    if (DDSMsgStatisticsInfoDeserialize(s, d, nullptr) == 0) {
        QN_UINT32 size = DDSMsgStatisticsInfoGetSerializedSampleSize(s, 0);
        std::vector<QN_INT8> out(size + 8);
        CDRSerializer* c = CDRSerializerInitialWBuf(out.data(), (QN_UINT32)out.size(), little);
        check(DDSMsgStatisticsInfoSerialize(s, c) == 0 && c->m_tgaMsgBlock->m_wrPtr == size);
        CDRSerializerDestoryBuffer(c);
    }
    DDSMsgStatisticsInfoDestroySample(nullptr, s);
    CDRDeserializerDestoryBuffer(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::vector<QN_INT8> body(data + 1, data + size);
    const bool little = (data[0] & 1) != 0;
    statistics(body, little);
    return 0;
}
