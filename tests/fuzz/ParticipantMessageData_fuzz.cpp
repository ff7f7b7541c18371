// Untrusted DATA(m) bodies through the participant-message decoder: nothing
// may be read outside the input or sized from an unchecked count, and what
// decodes encodes back to the bytes it came from.
//
// Input: [cut] body...
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzChain.h"
#include "ParticipantMessageData.h"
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
    fuzzsupport::Chain in(p, n, n ? data[0] % (n + 1) : 0);
    ParticipantMessageData* s = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
    check(s != nullptr);
    if (ParticipantMessageDataDeserialize(s, in.first(), (data[0] & 1) != 0, nullptr) == 0) {
        check(in.intact());
        QN_UINT32 used = in.blocks[0].m_rdPtr + in.blocks[1].m_rdPtr;
        fuzzsupport::Out out(used + 1);
        check(ParticipantMessageDataSerialize(s, &out.block, false, nullptr) == 0);
        check(out.block.m_wrPtr == used && memcmp(out.buf.data(), p, used) == 0);
    }
    ParticipantMessageDataDestroySample(nullptr, s, nullptr);
    return 0;
}
