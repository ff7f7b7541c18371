// The claim on Linux: a listening stream socket bound to an abstract name.
// The name lives in the network namespace, as the ports do, and goes with
// the socket, so a holder that dies gives it back. A waiter learns the
// holder's process from the socket (a connection to it carries the
// holder's credentials, also while the holder is stopped); a holder that is
// stopped, or that keeps the claim beyond the bound, is passed over: the
// waiters claim the name of the holder passed over instead, so they still
// go one at a time among themselves.
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "OMKLog.h"
#include "ParticipantClaim.h"
#include "QNBase/QNElapsedTimer.h"

namespace {

const char kName[] = "OMKKernel.participant-claim";
// No one is told when the name comes free: it is asked for again at this pace.
const std::chrono::milliseconds kRetry(2);
// How often a waiter looks at the holder.
const int64_t kLookMs = 100;
// Holders passed over in a row before the participants are made as they come.
const int kMostPassedOver = 4;

socklen_t abstractName(const std::string& name, sockaddr_un& address)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The leading zero byte makes the name abstract.
    const size_t n = std::min(name.size(), sizeof address.sun_path - 1);
    memcpy(address.sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// The process holding the name, or 0 when it cannot be told.
pid_t holderOf(const std::string& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    sockaddr_un address;
    const socklen_t length = abstractName(name, address);
    pid_t pid = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        ucred credentials;
        socklen_t size = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
            pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

// Stopped by a signal or a tracer: it does not go on by itself.
bool stopped(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t end = line.rfind(')');
    if (end == std::string::npos || end + 2 >= line.size())
        return false;
    const char state = line[end + 2];
    return state == 'T' || state == 't';
}

}  // namespace

CParticipantClaim::CParticipantClaim(std::chrono::milliseconds limit, const std::function<bool()>& goOn,
                                     std::chrono::milliseconds holderLimit)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（socket: " << strerror(errno) << "），参与者照常创建";
        return;
    }
    std::string name = kName;
    const base::CElapsedTimer waited;
    base::CElapsedTimer sinceLook;
    base::CElapsedTimer holding;  // since the holder was first seen
    pid_t holder = 0;
    bool looked = false;
    for (;;) {
        sockaddr_un address;
        const socklen_t length = abstractName(name, address);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            // Listening, so that a waiter can learn who holds it.
            ::listen(fd, SOMAXCONN);
            m_socket = fd;
            m_held = true;
            return;
        }
        const int error = errno;
        if (error != EADDRINUSE) {
            OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（bind: " << strerror(error) << "），参与者照常创建";
            break;
        }
        if (goOn && !goOn())
            break;
        if (waited.hasExpired(limit.count())) {
            OMK_LOG(omklog::WARN) << "等待独占创建模型的参与者超过" << limit.count() << "毫秒，参与者照常创建";
            break;
        }
        if (!looked || sinceLook.hasExpired(kLookMs)) {
            looked = true;
            sinceLook.restart();
            const pid_t now = holderOf(name);
            if (now != holder) {
                holder = now;
                holding.restart();
            }
            const bool stops = holder > 0 && stopped(holder);
            if (stops || holding.hasExpired(holderLimit.count())) {
                if (m_passedOver == kMostPassedOver) {
                    OMK_LOG(omklog::WARN) << "独占创建模型的参与者的进程接连不前，参与者照常创建";
                    break;
                }
                OMK_LOG(omklog::WARN) << "进程" << holder << (stops ? "已停止" : "超时")
                                      << "，仍独占创建模型的参与者，不再等待它";
                // Every waiter behind this holder moves on to the same name.
                name += "/" + std::to_string(holder);
                ++m_passedOver;
                holder = 0;
                looked = false;
                holding.restart();
                continue;
            }
        }
        std::this_thread::sleep_for(kRetry);
    }
    ::close(fd);
}

CParticipantClaim::~CParticipantClaim()
{
    if (m_socket >= 0)
        ::close(m_socket);
}
