#pragma once
// Loss, duplication and reordering on the UDP receive path, for the
// reliability and end-to-end tests (the test namespace shapes no traffic).
#include <cstdint>

#include "QNNetRecvThread.h"

namespace omktest {

// Each datagram is dropped with probability drop, else delivered twice with
// dup, else delivered after the next one with swap (dup and swap only on
// threads with one receive buffer). The same seed gives a thread's stream
// the same faults on every run. Threads started while the faults are off
// can only drop. Scoped: the destructor turns the faults off.
class UdpFaults {
public:
    UdpFaults(double drop, double dup, double swap, uint64_t seed) { QNNetUDPRecvSetFaults(drop, dup, swap, seed); }
    ~UdpFaults() { QNNetUDPRecvSetFaults(0.0, 0.0, 0.0, 0); }
    UdpFaults(const UdpFaults&) = delete;
    UdpFaults& operator=(const UdpFaults&) = delete;
};

}  // namespace omktest
