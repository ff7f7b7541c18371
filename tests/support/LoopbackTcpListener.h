#pragma once
// A TCP listener on 127.0.0.x at a port (0: an ephemeral one) that counts the
// connections made to it, for the tests of the address probes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace omktest {

struct LoopbackTcpListener {
    int fd = -1;
    uint16_t port = 0;  // 0 when it could not listen
    explicit LoopbackTcpListener(const char* ip, uint16_t wanted = 0)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wanted);
        inet_aton(ip, &a.sin_addr);
        if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 16) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
    }
    ~LoopbackTcpListener() { close(fd); }
    LoopbackTcpListener(const LoopbackTcpListener&) = delete;
    LoopbackTcpListener& operator=(const LoopbackTcpListener&) = delete;

    // Connections made to it since the last call (each accepted and closed);
    // a connection closed by its maker still waits in the queue.
    int connections()
    {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int n = 0;
        for (int c; (c = accept(fd, nullptr, nullptr)) >= 0; n++) close(c);
        return n;
    }
};

}  // namespace omktest
