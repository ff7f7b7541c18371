#pragma once
// Participants count as on one host, and so use shared memory, when they
// announce a common address of an interface other than loopback. A
// loopback-only test namespace gets one from a veth pair inside it (nothing
// sent there leaves the namespace). Only for such a namespace, as root.
#include <stdlib.h>
#include <unistd.h>

#include "DomainParticipantQos.h"
#include "QNPrimitiveSeq.h"

namespace omktest {

// The link window of a reader's shared-memory locator is its port.
constexpr const char* kSharedMemoryAddress = "shmem://default//4194304";

inline bool giveTheNamespaceAHostAddress()
{
    return getuid() == 0 && system("ip link show omkshm0 >/dev/null 2>&1 || "
                                   "(ip link add omkshm0 type veth peer name omkshm1 && "
                                   "ip addr add 10.233.0.1/24 dev omkshm0 && "
                                   "ip link set omkshm1 up && ip link set omkshm0 up)") == 0;
}

// The participant receives user traffic over shared memory beside UDP.
inline bool offerSharedMemory(DDS_DomainParticipantQos* q)
{
    DDS_String shm = const_cast<DDS_String>(kSharedMemoryAddress);
    return DDS_StringSeq_append_autosize(&q->usertraffic_receive_addresses.addresses, &shm);
}

}  // namespace omktest
