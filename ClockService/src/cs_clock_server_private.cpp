// The server registry's entries. Until clock servers exist in this library,
// an announcement finds no server and is dropped.
#include "ClockService/src/cs_clock_server_private.h"

namespace css {

void ClockServer::AdvanceTime(const cs::AdvanceTime&) {}

}  // namespace css
