// Whether a benchmark may start participants here (make bench runs the
// benchmarks in a loopback-only namespace when it can).
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>

namespace procbench {

// True when every IPv4 address of the host is a loopback one: participants
// announce themselves on every interface, and no packet may leave the machine.
inline bool loopbackOnly()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool only = true;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) != 0) {
            const unsigned a = ntohl(((sockaddr_in*)i->ifa_addr)->sin_addr.s_addr);
            if ((a >> 24) != 127) only = false;
        }
    }
    freeifaddrs(list);
    return only;
}

// Says why the benchmark does not run and gives its exit status (0: not a failure).
inline int skipOutsideLoopback()
{
    printf("skipped: needs a network namespace with loopback only (make bench makes one when run as root)\n");
    return 0;
}

}  // namespace procbench
