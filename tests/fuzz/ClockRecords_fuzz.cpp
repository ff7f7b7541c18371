// Untrusted clock samples: arbitrary octets handed to the intake of the
// client's GALT and free-clock command listeners and of the server's
// advance-time listener, as the DDS receive threads hand them over. Only
// whole records may be taken; the time arithmetic behind a taken record,
// the free engine's among it, must hold for any value.
//
// Input: [listener] octets...
//   listener % 3: 0 GALT, 1 free-clock command, 2 advance time.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "ClockService/src/cs_clock_server_dds.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog() && std::freopen("/dev/null", "w", stdout) != nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    if (size < 1) return 0;
    static csc::GALTMsgListener galt(&csc::ClockClient::Instance());
    static csc::FreeTypeClockCmdListener cmd(&csc::ClockClient::Instance());
    static css::AdvanceTimeListener advance(0);

    DDS_Bytes sample;
    DDS_OctetSeq_initialize(&sample.value);
    const DDS_ULong n = static_cast<DDS_ULong>(size - 1);
    if (n > 0 && !DDS_OctetSeq_loan_contiguous(&sample.value, (DDS_Octet*)(data + 1), n, n)) return 0;
    DDS_SampleInfo info = {};
    switch (data[0] % 3) {
    case 0:
        galt.on_process_sample(nullptr, sample, info);
        break;
    case 1:
        cmd.on_process_sample(nullptr, sample, info);
        break;
    default:
        advance.on_process_sample(nullptr, sample, info);
        break;
    }
    if (n > 0) DDS_OctetSeq_unloan(&sample.value);
    // A command may have started the free engine: every input ends with it stopped.
    cs::FreeTypeClockCmd pause;
    pause.cmd = cs_FREE_TYPE_CLOCK_CMD_PAUSE;
    pause.clockId = csc::ClockClient::Instance().clockId();
    csc::ClockClient::Instance().doFreeClockCommand(pause);
    return 0;
}
