#pragma once
// The few socket calls the connection handling makes, for both builds.
// Include after httplib.h (it brings the system's socket headers).
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <string.h>

typedef SOCKET SocketHandle;
typedef WSAPOLLFD SocketPoll;
const int kShutWrite = SD_SEND;
const int kShutBoth = SD_BOTH;
// Accepted sockets are made non-blocking instead (makeNonBlocking).
const int kNoWait = 0;
const int kNoSignal = 0;

inline int pollSockets(SocketPoll* fds, std::size_t n, int ms) { return ::WSAPoll(fds, ULONG(n), ms); }
inline void closeSocket(SocketHandle s) { ::closesocket(s); }
inline bool interrupted() { return false; }
inline bool wouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }
inline bool caseEqual(const char* a, const char* b) { return ::_stricmp(a, b) == 0; }
// Non-blocking, and kept from the tool processes the service starts.
inline void makeNonBlocking(SocketHandle s)
{
    u_long on = 1;
    ::ioctlsocket(s, FIONBIO, &on);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

// Readable once signalled: a UDP socket on the loopback address that sends
// to itself (WSAPoll waits on sockets only).
class WakeSignal {
public:
    WakeSignal()
    {
        SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof a;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::closesocket(s);
            return;
        }
        makeNonBlocking(s);
        m_sock = s;
    }
    ~WakeSignal()
    {
        if (m_sock != INVALID_SOCKET) ::closesocket(m_sock);
    }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    bool valid() const { return m_sock != INVALID_SOCKET; }
    SocketHandle handle() const { return m_sock; }
    void signal()
    {
        const char one = 1;
        if (valid()) ::send(m_sock, &one, 1, 0);
    }
    void drain()
    {
        char scratch[64];
        while (valid() && ::recv(m_sock, scratch, sizeof scratch, 0) > 0) {
        }
    }

private:
    SOCKET m_sock = INVALID_SOCKET;
};
#else
#include <cerrno>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "UniqueFd.h"

typedef int SocketHandle;
typedef pollfd SocketPoll;
const int kShutWrite = SHUT_WR;
const int kShutBoth = SHUT_RDWR;
const int kNoWait = MSG_DONTWAIT;
const int kNoSignal = MSG_NOSIGNAL;

inline int pollSockets(SocketPoll* fds, std::size_t n, int ms) { return ::poll(fds, nfds_t(n), ms); }
inline void closeSocket(SocketHandle s) { ::close(s); }
inline bool interrupted() { return errno == EINTR; }
inline bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
inline bool caseEqual(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }
inline void makeNonBlocking(SocketHandle) {}

// Readable once signalled: an eventfd.
class WakeSignal {
public:
    WakeSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    bool valid() const { return m_fd.valid(); }
    SocketHandle handle() const { return m_fd.get(); }
    void signal()
    {
        const uint64_t one = 1;
        if (valid()) (void)!::write(m_fd.get(), &one, sizeof one);
    }
    void drain()
    {
        uint64_t n;
        if (valid()) (void)!::read(m_fd.get(), &n, sizeof n);
    }

private:
    UniqueFd m_fd;
};
#endif
