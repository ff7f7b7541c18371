// Untrusted bytes of the time synchronisation: a host list from the topic,
// a datagram reaching a server worker and one reaching a client. Nothing may
// read outside the input; a list that decodes encodes into bytes that decode
// to the same hosts; only 40-byte packets of our codes pass the checks.
//
// Input: [kind] payload...
//   kind 0: host list; 1: request, first 4 payload bytes its source address;
//   2: reply, first 6 payload bytes its source address and port.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QNTelecom/TimeSync/NetworkTiming.h"

namespace {

using namespace net::details;

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// Copied so that any read past the payload is one past the copy.
std::vector<unsigned char> own(const uint8_t* data, size_t n) { return std::vector<unsigned char>(data, data + n); }

void hostList(const uint8_t* data, size_t n)
{
    const std::vector<unsigned char> bytes = own(data, n);
    std::vector<Host> hosts;
    if (!decodeHosts(bytes.empty() ? nullptr : bytes.data(), bytes.size(), hosts)) return;
    check(hosts.size() <= TIMING_MAX_HOSTS);
    for (const Host& h : hosts) check(h.address != 0 && h.address != 0xFFFFFFFFu);
    base::CByteArray again;
    check(encodeHosts(hosts, again));
    std::vector<Host> back;
    check(decodeHosts(reinterpret_cast<const unsigned char*>(again.constData()), static_cast<size_t>(again.size()),
                      back));
    check(back == hosts);
}

void request(const uint8_t* data, size_t n)
{
    // The first four bytes stand for the source address, which takes no part.
    if (n < 4) return;
    const std::vector<unsigned char> bytes = own(data + 4, n - 4);
    if (acceptRequest(bytes.data(), bytes.size())) {
        check(bytes.size() == TIMING_PACKET_SIZE);
        TimingData d;
        std::memcpy(&d, bytes.data(), sizeof d);
        check(d.checkCode == TIMING_EXCHANGE_CODE || d.checkCode == TIMING_PROBE_CODE);
    }
}

void reply(const uint8_t* data, size_t n)
{
    if (n < 6) return;
    Host from;
    std::memcpy(&from.address, data, 4);
    uint16_t port;
    std::memcpy(&port, data + 4, 2);
    from.port = ntohs(port);
    const std::vector<unsigned char> bytes = own(data + 6, n - 6);
    Host server;
    server.address = htonl(0x7F000002u);
    server.port = 37854;
    const TimingData sent{TIMING_EXCHANGE_CODE, 0, 1, 0, 0, 0};
    if (acceptReply(bytes.data(), bytes.size(), from, server, sent)) {
        check(bytes.size() == TIMING_PACKET_SIZE);
        TimingData d;
        std::memcpy(&d, bytes.data(), sizeof d);
        check(d.checkCode == sent.checkCode && d.t1 == sent.t1);
        d.t4 = 2;
        (void)calcOffset(d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0:
        hostList(data + 1, size - 1);
        break;
    case 1:
        request(data + 1, size - 1);
        break;
    default:
        reply(data + 1, size - 1);
        break;
    }
    return 0;
}
