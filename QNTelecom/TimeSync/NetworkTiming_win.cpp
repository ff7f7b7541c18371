// The Winsock half of the time synchronisation: datagram sockets, the error
// texts and the processor a thread keeps to.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "QNBase/QNGlobal.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"

namespace net {
namespace details {

namespace {

// Winsock 2.2 for the whole process, started by the first socket.
void startWinsock()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

SOCKET socketOf(intptr_t value) { return static_cast<SOCKET>(value); }

}  // namespace

uint32_t dottedAddress(const std::string& text) { return ::inet_addr(text.c_str()); }

std::string socketErrorText() { return base::qnErrorString(WSAGetLastError()); }

bool socketTimedOut()
{
    const int e = WSAGetLastError();
    return e == WSAETIMEDOUT || e == WSAEWOULDBLOCK;
}

void setSocketTimedOut() { WSASetLastError(WSAETIMEDOUT); }

void keepToProcessors(uint64_t mask) { (void)SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(mask)); }

void CMyUDPSocket::setAddress(uint32_t address, uint16_t port)
{
    if (m_fd.load() >= 0) {
        QN_LOG(base::ERRR) << "重复设置地址";
        throw std::runtime_error("CMyUDPSocket::setAddress() repeated set!");
    }
    startWinsock();
    // Overlapped, as socket() makes them: Wine keeps to the receive time-out
    // of such sockets only. Not inherited by child processes.
    const SOCKET s =
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        QN_LOG(base::ERRR) << "创建套接字失败: " << socketErrorText();
        throw std::runtime_error("CMyUDPSocket::setAddress() failed to create socket!");
    }
    const BOOL on = TRUE;
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        QN_LOG(base::ERRR) << "地址复用错误: " << socketErrorText();
        ::closesocket(s);
        throw std::runtime_error("CMyUDPSocket::setAddress() failed to reuse address!");
    }
    // A reply to a peer that has gone must not end the next receive with
    // WSAECONNRESET, as no POSIX datagram socket would.
    BOOL report = FALSE;
    DWORD returned = 0;
    (void)::WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    sin.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        QN_LOG(base::ERRR) << "套接字绑定错误: " << socketErrorText();
        ::closesocket(s);
        m_address = 0;
        m_port = 0;
        throw std::runtime_error("CMyUDPSocket::setAddress(): udp socket bind error");
    }
    m_address = address;
    m_port = port;
    m_fd.store(static_cast<intptr_t>(s));
}

void CMyUDPSocket::setReceiveTimeout(int msecs)
{
    const intptr_t fd = m_fd.load();
    if (fd < 0 || msecs < 1) return;
    // Winsock takes the time-out as milliseconds.
    const DWORD ms = static_cast<DWORD>(msecs);
    (void)::setsockopt(socketOf(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

void CMyUDPSocket::shutdown()
{
    const intptr_t fd = m_fd.load();
    if (fd < 0) return;
    (void)::shutdown(socketOf(fd), SD_BOTH);
    // A Winsock receive blocked in another thread is not ended by the
    // shutdown of a datagram socket: an empty datagram to it is.
    const uint16_t port = boundPort();
    const SOCKET waker = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (waker == INVALID_SOCKET || port == 0) {
        if (waker != INVALID_SOCKET) ::closesocket(waker);
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_address != 0 ? m_address : htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    (void)::sendto(waker, "", 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::closesocket(waker);
}

void CMyUDPSocket::close()
{
    const intptr_t fd = m_fd.exchange(-1);
    if (fd >= 0) ::closesocket(socketOf(fd));
}

uint16_t CMyUDPSocket::boundPort() const
{
    const intptr_t fd = m_fd.load();
    sockaddr_in sin{};
    int len = sizeof sin;
    if (fd < 0 || ::getsockname(socketOf(fd), reinterpret_cast<sockaddr*>(&sin), &len) != 0) return m_port;
    return ntohs(sin.sin_port);
}

long CMyUDPSocket::sendTo(const void* data, size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    const int n = ::sendto(socketOf(m_fd.load()), static_cast<const char*>(data), static_cast<int>(length), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == SOCKET_ERROR ? -1 : static_cast<long>(n);
}

long CMyUDPSocket::receiveFrom(void* data, size_t capacity, Host* from)
{
    sockaddr_in peer{};
    int len;
    int n;
    do {
        len = sizeof peer;
        n = ::recvfrom(socketOf(m_fd.load()), static_cast<char*>(data), static_cast<int>(capacity), 0,
                       reinterpret_cast<sockaddr*>(&peer), &len);
        // Where the port-unreachable report cannot be turned off it is no error of ours.
    } while (n == SOCKET_ERROR && (WSAGetLastError() == WSAEINTR || WSAGetLastError() == WSAECONNRESET));
    // A longer datagram is cut to the buffer: its length is told only as longer.
    const bool truncated = n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE;
    if (from != nullptr)
        *from = (n != SOCKET_ERROR || truncated) && peer.sin_family == AF_INET ? Host{peer.sin_addr.s_addr, ntohs(peer.sin_port)}
                                                                              : Host();
    if (truncated) return static_cast<long>(capacity) + 1;
    return n == SOCKET_ERROR ? -1 : static_cast<long>(n);
}

}  // namespace details
}  // namespace net
