// The POSIX platform helpers of the clock service: local addresses, the
// process id, and reading and setting the real-time clock.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNBase/QNLogging.h"

namespace {

// Resolves the host's own name to IPv4 addresses and gives access to the process id and the
// realtime clock. Reading the clock goes straight to the system, while setting it passes through a
// replaceable function held in g_setter, the one piece of changeable state here.
const char kCategory[] = "ClockService";

int systemSetter(const timespec* time) { return clock_settime(CLOCK_REALTIME, time); }

// Atomic, so a setter can be swapped while another thread sets the time. It never holds null,
// which lets cs_set_real_time call it unchecked.
std::atomic<cs_real_time_setter> g_setter{&systemSetter};

}  // namespace

std::vector<uint32_t> GetLocalIP()
{
    std::vector<uint32_t> result;
    // Zero filled and offered one byte short, so even a cut-off name stays terminated.
    char host[256] = {0};
    if (gethostname(host, sizeof host - 1) != 0) {
        QN_LOG_CAT(base::WARN, kCategory) << "gethostname failed.";
        return result;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0) {
        QN_LOG_CAT(base::WARN, kCategory) << "getaddrinfo failed.";
        return result;
    }
    for (addrinfo* p = found; p != nullptr; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr != nullptr && p->ai_addrlen >= sizeof(sockaddr_in)) {
            result.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
        }
    }
    freeaddrinfo(found);
    return result;
}

int32_t CurrentProcessId() { return static_cast<int32_t>(getpid()); }

void cs_get_real_time(timespec* time)
{
    if (time != nullptr) clock_gettime(CLOCK_REALTIME, time);
}

void cs_set_real_time(timespec* time)
{
    // Tested before the setter is loaded, so a replacement setter is not reached either unless the
    // process runs as root.
    if (geteuid() != 0) {
        std::cerr << "Error: You must be root to set the system time." << std::endl;
        return;
    }
    if (time == nullptr) return;
    if (g_setter.load()(time) != 0) {
        std::cerr << "Error setting time: " << std::strerror(errno) << std::endl;
    }
}

cs_real_time_setter cs_replace_real_time_setter(cs_real_time_setter setter)
{
    return g_setter.exchange(setter != nullptr ? setter : &systemSetter);
}
