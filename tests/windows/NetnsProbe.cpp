// wine_netns_probe: a Windows program for the namespace test
// (tests/windows/wine-netns-check). It prints every unicast address of every
// adapter ("address TEXT"), opens a UDP socket and a listening TCP socket on
// 127.0.0.1 and prints their ports ("udp N", "tcp N"), then "ready"; it keeps
// the sockets open until a line (or the end) comes on standard input.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstdio>
#include <vector>

namespace {

bool bindLoopback(SOCKET s, unsigned* port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return false;
    *port = ntohs(a.sin_port);
    return true;
}

}  // namespace

int main()
{
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        std::fprintf(stderr, "wine_netns_probe: WSAStartup failed\n");
        return 2;
    }
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        rc = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                  &size);
    }
    if (rc != NO_ERROR && rc != ERROR_NO_DATA) {
        std::fprintf(stderr, "wine_netns_probe: GetAdaptersAddresses failed (%lu)\n", rc);
        return 2;
    }
    if (rc == NO_ERROR) {
        for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
            for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
                char text[NI_MAXHOST];
                if (getnameinfo(u->Address.lpSockaddr, u->Address.iSockaddrLength, text, sizeof text, nullptr, 0,
                                NI_NUMERICHOST) == 0)
                    std::printf("address %s\n", text);
            }
        }
    }
    SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    SOCKET tcp = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    unsigned udpPort = 0;
    unsigned tcpPort = 0;
    if (udp == INVALID_SOCKET || tcp == INVALID_SOCKET || !bindLoopback(udp, &udpPort) ||
        !bindLoopback(tcp, &tcpPort) || listen(tcp, 1) != 0) {
        std::fprintf(stderr, "wine_netns_probe: no sockets on 127.0.0.1 (%d)\n", WSAGetLastError());
        return 2;
    }
    std::printf("udp %u\ntcp %u\nready\n", udpPort, tcpPort);
    std::fflush(stdout);
    // A line, or the end of the input, ends the probe.
    char line[64];
    std::fgets(line, sizeof line, stdin);
    closesocket(udp);
    closesocket(tcp);
    WSACleanup();
    return 0;
}
