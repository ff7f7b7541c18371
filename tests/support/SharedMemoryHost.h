#pragma once
// Participants count as on one host, and so use shared memory, when they
// announce a common address of an interface other than loopback. A
// loopback-only test namespace gets one from a veth pair inside it (nothing
// sent there leaves the namespace). Only for such a namespace, as root.
#include <ifaddrs.h>
#include <net/if.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "DomainParticipantQos.h"
#include "QNPrimitiveSeq.h"

namespace omktest {

// The link window of a reader's shared-memory locator is its port.
constexpr const char* kSharedMemoryAddress = "shmem://default//4194304";

// Whether the address is on a running interface, as participants look for it.
inline bool hostAddressRunning()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool running = false;
    for (struct ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        running = running || (a->ifa_name != nullptr && strcmp(a->ifa_name, "omkshm0") == 0 &&
                              a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET &&
                              (a->ifa_flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING));
    }
    freeifaddrs(list);
    return running;
}

// The kernel marks a new veth running a moment after it is set up, later
// under load; a participant made before that announces no host address and
// is taken for another host's.
inline bool giveTheNamespaceAHostAddress()
{
    if (getuid() != 0 || system("ip link show omkshm0 >/dev/null 2>&1 || "
                                "(ip link add omkshm0 type veth peer name omkshm1 && "
                                "ip addr add 10.233.0.1/24 dev omkshm0 && "
                                "ip link set omkshm1 up && ip link set omkshm0 up)") != 0) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hostAddressRunning()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The participant receives user traffic over shared memory beside UDP.
inline bool offerSharedMemory(DDS_DomainParticipantQos* q)
{
    DDS_String shm = const_cast<DDS_String>(kSharedMemoryAddress);
    return DDS_StringSeq_append_autosize(&q->usertraffic_receive_addresses.addresses, &shm);
}

}  // namespace omktest
