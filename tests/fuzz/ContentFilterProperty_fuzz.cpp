// Untrusted content-filter properties (parameter 0x0035 of remote
// subscription data): nothing is read outside the input or sized from an
// unchecked length, and what decodes encodes to bytes that decode to it again.
//
// Input: [cut] value...; the cut's low bit is the byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ContentFilterProperty_t.h"
#include "FuzzChain.h"
#include "QNMemPool.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    if (size < 1) return 0;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    const bool little = (data[0] & 1) != 0;
    fuzzsupport::Chain in(p, n, n ? data[0] % (n + 1) : 0);
    DDS_ContentFilterProperty_t prop;
    QN_INT32 r = ContentFilterPropertyDeserialize(&prop, in.first(), little);
    check(in.intact());
    check(r <= 0 && r >= -17);
    char* texts[4] = {prop.contentFilteredTopicName, prop.relatedTopicName, prop.filterClassName,
                      prop.filterExpression};
    if (r == 0) {
        QN_UINT32 used = in.blocks[0].m_rdPtr + in.blocks[1].m_rdPtr;
        QN_UINT32 want = ContentFilterPropertyGetSerializeSize(&prop);
        fuzzsupport::Out out(want + 8);
        check(ContentFilterPropertySerialize(&prop, &out.block, little) == 0);
        check(out.block.m_wrPtr == want && want <= used);
        // Read back, the encoding gives the same record (padding bytes and
        // whatever follows an inner NUL are not part of it).
        DDS_ContentFilterProperty_t again;
        check(ContentFilterPropertyDeserialize(&again, &out.block, little) == 0);
        char* back[4] = {again.contentFilteredTopicName, again.relatedTopicName, again.filterClassName,
                         again.filterExpression};
        for (int i = 0; i < 4; ++i) {
            check(strcmp(texts[i], back[i]) == 0);
            QNDealloc(nullptr, back[i]);
        }
        const DDS_ULong n = DDS_StringSeq_get_length(&prop.expressionParameters);
        check(DDS_StringSeq_get_length(&again.expressionParameters) == n);
        for (DDS_ULong i = 0; i < n; ++i) {
            check(strcmp(*DDS_StringSeq_get_reference(&prop.expressionParameters, i),
                         *DDS_StringSeq_get_reference(&again.expressionParameters, i)) == 0);
        }
    } else {
        for (char* t : texts) check(t == nullptr);
    }
    for (char* t : texts) QNDealloc(nullptr, t);
    return 0;
}
