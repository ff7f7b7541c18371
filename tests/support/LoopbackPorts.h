#pragma once
// Ports of 127.0.0.1 for plain sockets of the tests, and ports nobody has.
// POSIX sockets: only the Linux-only tests use it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace omktest {

// Binds fd (UDP or TCP) to a port of 127.0.0.1 the system picks; the port
// in host order.
inline unsigned short BindLoopback(int fd)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&a, sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, (sockaddr*)&a, &len);
    return ntohs(a.sin_port);
}

// A UDP port of 127.0.0.1 free at the time of asking.
inline unsigned short FreeLoopbackUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const unsigned short port = BindLoopback(fd);
    close(fd);
    return port;
}

}  // namespace omktest
