#pragma once
// The fixed values of the time-synchronisation exchange, shared by every
// server and client: a datagram carrying neither code is not ours.
#include <cstdint>

namespace net {
namespace details {

// checkCode of an ordinary time request ("NTPX").
const int32_t TIMING_EXCHANGE_CODE = 0x5854504E;
// checkCode of a request that only asks whether a server answers ("NTPP").
const int32_t TIMING_PROBE_CODE = 0x5054504E;
// t3 of the answer to a probe.
const int64_t TIMING_PROBE_MARKER = 0x45424F5250LL;

// The port a host text without one is served on.
const uint16_t TIMING_DEFAULT_PORT = 37854;
// Bytes of one exchange packet.
const unsigned TIMING_PACKET_SIZE = 40;
// Exchanges of one burst.
const unsigned TIMING_BURST_SIZE = 16;
// Most hosts a host list may carry.
const unsigned TIMING_MAX_HOSTS = 256;

}  // namespace details
}  // namespace net
