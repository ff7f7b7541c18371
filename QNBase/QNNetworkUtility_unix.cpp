#include "QNNetworkUtility.h"

#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include "QNNetworkUtility_p.h"

namespace base {

namespace {

// Up, broadcast, running and multicast.
const unsigned kUsableFlags = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;

}  // namespace

int CNetworkUtility::localAddresses(Addresses& v, bool includeVirtual)
{
    (void)includeVirtual;
    v.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        std::perror("getifaddrs");
        return 0;
    }
    for (ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_addr == nullptr)
            continue;
        if ((ifa->ifa_flags & IFF_LOOPBACK) != 0 || (ifa->ifa_flags & kUsableFlags) != kUsableFlags)
            continue;
        if (ifa->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in sin;
        std::memcpy(&sin, ifa->ifa_addr, sizeof(sin));
        const uint32_t ip = sin.sin_addr.s_addr;
        if (isLoopbackAddress(ip))
            continue;
        v.push_back(ip);
    }
    freeifaddrs(list);
    if (v.empty()) {
        std::fprintf(stderr, "本机物理网卡未激活，使用环回IP：127.0.0.1\n");
        v.push_back(htonl(INADDR_LOOPBACK));
    }
    return static_cast<int>(v.size());
}

}  // namespace base
