// The POSIX half of the time synchronisation: datagram sockets and the
// error texts.
#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "QNBase/QNGlobal.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"

namespace net {
namespace details {

// The result is already in network byte order, as sin_addr wants it, so callers pass it on without
// htonl. Text that is no IPv4 address gives INADDR_NONE, the same bits as 255.255.255.255.
uint32_t dottedAddress(const std::string& text) { return ::inet_addr(text.c_str()); }

std::string socketErrorText() { return base::qnErrorString(errno); }

// Reads the errno of the receive that just failed, so no other system call may come between. An
// expired SO_RCVTIMEO shows up as EAGAIN.
bool socketTimedOut() { return errno == EAGAIN || errno == EWOULDBLOCK; }

void setSocketTimedOut() { errno = EAGAIN; }

// The mask is ignored here; only the Windows half pins the thread.
void keepToProcessors(uint64_t) {}

// The address is in network byte order, the port in host order. A second call throws until close()
// has put m_fd back to -1.
void CMyUDPSocket::setAddress(uint32_t address, uint16_t port)
{
    if (m_fd.load() >= 0) {
        QN_LOG(base::ERRR) << "重复设置地址";
        throw std::runtime_error("CMyUDPSocket::setAddress() repeated set!");
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        QN_LOG(base::ERRR) << "创建套接字失败: " << socketErrorText();
        throw std::runtime_error("CMyUDPSocket::setAddress() failed to create socket!");
    }
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        // Logged before ::close, which may overwrite errno.
        QN_LOG(base::ERRR) << "地址复用错误: " << socketErrorText();
        ::close(fd);
        throw std::runtime_error("CMyUDPSocket::setAddress() failed to reuse address!");
    }
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    sin.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        QN_LOG(base::ERRR) << "套接字绑定错误: " << socketErrorText();
        ::close(fd);
        m_address = 0;
        m_port = 0;
        throw std::runtime_error("CMyUDPSocket::setAddress(): udp socket bind error");
    }
    m_address = address;
    m_port = port;
    // Published last, so a thread that loads a valid m_fd finds a socket already bound.
    m_fd.store(fd);
}

void CMyUDPSocket::setReceiveTimeout(int msecs)
{
    const int fd = static_cast<int>(m_fd.load());
    // A zero timeval would mean waiting without limit, so values below 1 leave the setting alone.
    if (fd < 0 || msecs < 1) return;
    timeval tv;
    tv.tv_sec = msecs / 1000;
    // 1500 ms becomes 1 s and 500000 µs.
    tv.tv_usec = (msecs % 1000) * 1000;
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

void CMyUDPSocket::shutdown()
{
    const int fd = static_cast<int>(m_fd.load());
    // On a datagram socket this reports ENOTCONN but still wakes the receiver.
    if (fd >= 0) (void)::shutdown(fd, SHUT_RDWR);
}

void CMyUDPSocket::close()
{
    // The exchange lets one caller alone get the descriptor, so a repeated or concurrent close()
    // does nothing.
    const int fd = static_cast<int>(m_fd.exchange(-1));
    if (fd >= 0) ::close(fd);
}

// After a bind to port 0 the system picks the port, and getsockname tells which; without a socket
// the port given to setAddress() is returned.
uint16_t CMyUDPSocket::boundPort() const
{
    const int fd = static_cast<int>(m_fd.load());
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0) return m_port;
    return ntohs(sin.sin_port);
}

long CMyUDPSocket::sendTo(const void* data, size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    return static_cast<long>(
        ::sendto(static_cast<int>(m_fd.load()), data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

// May return more than capacity, which means the datagram was cut; -1 is an error, with the reason
// in errno.
long CMyUDPSocket::receiveFrom(void* data, size_t capacity, Host* from)
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    long n;
    do {
        // MSG_TRUNC: the datagram's real length, so that a longer one is told apart.
        n = static_cast<long>(::recvfrom(static_cast<int>(m_fd.load()), data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&peer), &len));
    } while (n < 0 && errno == EINTR);
    // A failed receive leaves peer zeroed, so the family test gives an empty Host.
    if (from != nullptr) *from = peer.sin_family == AF_INET ? Host{peer.sin_addr.s_addr, ntohs(peer.sin_port)} : Host();
    return n;
}

}  // namespace details
}  // namespace net
