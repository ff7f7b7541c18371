// Untrusted DATA(p) parameter lists through the participant-data decoder:
// nothing may be read outside the input, and whatever decodes must encode and
// decode again to the same sample.
//
// Input: [flags] parameter list...   flags bit 0: little-endian; the other
// bits choose where the list is cut into two blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DiscoveryParameterCodec.h"
#include "FuzzChain.h"
#include "QuietDdsLog.h"
#include "SPDPParticipantData.h"
#include "VendorTimeForm.h"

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
    const bool le = data[0] & 1;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    fuzzsupport::Chain in(p, n, n ? (data[0] >> 1) % (n + 1) : 0);
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    check(s != nullptr);
    QN_INT32 rc = SPDPParticipantDataDeserialize(s, in.first(), le, nullptr);
    check(in.intact());
    if (rc == 0 && s->m_dcpsData.property_list.size < 256) {
        QN_UINT32 room = SPDPParticipantDataGetSerializedSampleSize(s, 0, nullptr);
        if (room) {
            fuzzsupport::Out out(room);
            check(SPDPParticipantDataSerialize(s, &out.block, le, nullptr) == 0);
            check(out.block.m_wrPtr == room);
            std::vector<QN_INT8> b = out.bytes();
            fuzzsupport::Chain again(reinterpret_cast<const uint8_t*>(b.data()), b.size(), b.size() / 2);
            SPDPParticipantData* t = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
            check(SPDPParticipantDataDeserialize(t, again.first(), le, nullptr) == 0);
            check(SPDPParticipantDataCompare(s, t));
            check(memcmp(&t->m_rtpsData.m_header.m_guidPrefix, &s->m_rtpsData.m_header.m_guidPrefix, 12) == 0);
            check(t->m_dcpsData.property_list.size == s->m_dcpsData.property_list.size);
            SPDPParticipantDataDestroySample(nullptr, t, nullptr);
        }
    }
    SPDPParticipantData* copy = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    (void)SPDPParticipantDataCopySample(copy, s, nullptr, nullptr);
    SPDPParticipantDataDestroySample(nullptr, copy, nullptr);
    SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    // The same list as another vendor's: the lease in the fraction form reads
    // as whole nanoseconds; and as a goodbye keyed by the participant's GUID.
    {
        VendorTimeFormScope fraction(true);
        fuzzsupport::Chain foreign(p, n, n / 2);
        SPDPParticipantData* f = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
        if (SPDPParticipantDataDeserialize(f, foreign.first(), le, nullptr) == 0) {
            const DDS_Duration_t& l = f->m_rtpsData.m_leaseDuration;
            check(l.nanosec < 1000000000u || l.nanosec == 0xFFFFFFFFu);
        }
        check(foreign.intact());
        SPDPParticipantDataDestroySample(nullptr, f, nullptr);
    }
    fuzzsupport::Chain key(p, n, n / 3);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    if (DiscoveryReadKeyHandle(key.first(), le, PID_PARTICIPANT_GUID, &h) == 0) check(h.valid);
    check(key.intact());
    return 0;
}
