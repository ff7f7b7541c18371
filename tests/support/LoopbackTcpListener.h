#pragma once
// A TCP listener on 127.0.0.x at a port (0: an ephemeral one) that counts the
// connections made to it, for the tests of the address probes.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace omktest {

struct LoopbackTcpListener {
    int fd = -1;
    int filler = -1;
    uint16_t port = 0;  // 0 when it could not listen
    // silent: the accept queue is kept full, so connects to it never complete
    // (nothing answers their SYN).
    explicit LoopbackTcpListener(const char* ip, uint16_t wanted = 0, bool silent = false)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wanted);
        inet_aton(ip, &a.sin_addr);
        if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, silent ? 0 : 16) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
        if (silent) {
            // the one connection the queue takes; bounded, though loopback completes it at once
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            pollfd p{filler, POLLOUT, 0};
            if (connect(filler, (sockaddr*)&a, sizeof a) != 0 && (errno != EINPROGRESS || poll(&p, 1, 2000) != 1))
                port = 0;
        }
    }
    ~LoopbackTcpListener()
    {
        if (filler >= 0) close(filler);
        close(fd);
    }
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
