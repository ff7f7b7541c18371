// Untrusted monitoring samples through their deserializers: nothing is read
// outside the input or sized from an unchecked count, and what decodes
// serializes again to exactly its stated size.
//
// Input: [selector] body...; the selector's low bit is the byte order, the
// rest picks the type.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DDSDistlog.h"
#include "DDSMsgStatisticsInfo.h"
#include "MessageBlock.h"
#include "QNDDSQualityEvaluationInfo.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

void statistics(std::vector<QN_INT8>& body, QN_UINT32 n, bool little)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(body.data(), n, little);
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

void logMessage(std::vector<QN_INT8>& body, QN_UINT32 n, bool little)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(body.data(), n, little);
    DDSLogMessage* s = DDSLogMessageCreateSample(nullptr, 1);
    check(d != nullptr && s != nullptr);
    if (DDSLogMessageDeserialize(s, d, nullptr) == 0) {
        QN_UINT32 size = DDSLogMessageGetSerializedSampleSize(s, 0);
        std::vector<QN_INT8> out(size + 8);
        CDRSerializer* c = CDRSerializerInitialWBuf(out.data(), (QN_UINT32)out.size(), little);
        check(DDSLogMessageSerialize(s, c) == 0 && c->m_tgaMsgBlock->m_wrPtr == size);
        CDRSerializerDestoryBuffer(c);
        DDSLogMessage* copy = DDSLogMessageCreateSample(nullptr, 1);
        check(copy != nullptr && DDSLogMessageCopySample(copy, s));
        DDSLogMessageDestroySample(nullptr, copy);
    }
    DDSLogMessageDestroySample(nullptr, s);
    CDRDeserializerDestoryBuffer(d);
}

void quality(std::vector<QN_INT8>& body, QN_UINT32 n, bool little)
{
    CDRDeserializer* d = CDRDeserializerInitialWBuf(body.data(), n, little);
    DDSQualityEvaluationInfo* s = DDSQualityEvaluationInfoCreateSample(nullptr, 1);
    check(d != nullptr && s != nullptr);
    if (DDSQualityEvaluationInfoDeserialize(s, d, nullptr) == 0) {
        QN_UINT32 size = DDSQualityEvaluationInfoGetSerializedSampleSize(s, 0);
        std::vector<QN_INT8> out(size + 8);
        CDRSerializer* c = CDRSerializerInitialWBuf(out.data(), (QN_UINT32)out.size(), little);
        check(DDSQualityEvaluationInfoSerialize(s, c) == 0 && c->m_tgaMsgBlock->m_wrPtr == size);
        CDRSerializerDestoryBuffer(c);
    }
    DDSQualityEvaluationInfoDestroySample(nullptr, s);
    CDRDeserializerDestoryBuffer(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // One spare byte so that even an empty body has a buffer.
    std::vector<QN_INT8> body(size, 0);
    memcpy(body.data(), data + 1, size - 1);
    const QN_UINT32 n = (QN_UINT32)(size - 1);
    const bool little = (data[0] & 1) != 0;
    switch ((data[0] >> 1) % 3) {
    case 0:
        statistics(body, n, little);
        break;
    case 1:
        logMessage(body, n, little);
        break;
    default:
        quality(body, n, little);
        break;
    }
    return 0;
}
