// The claim on Linux: a socket bound to an abstract name. The name lives in
// the network namespace, as the ports do, and goes with the socket, so a
// holder that dies gives it back.
#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

#include "OMKLog.h"
#include "ParticipantClaim.h"
#include "QNBase/QNElapsedTimer.h"

namespace {

const char kName[] = "OMKKernel.participant-claim";
// No one is told when the name comes free: it is asked for again at this pace.
const std::chrono::milliseconds kRetry(2);

}  // namespace

CParticipantClaim::CParticipantClaim(std::chrono::milliseconds limit)
{
    sockaddr_un name;
    memset(&name, 0, sizeof name);
    name.sun_family = AF_UNIX;
    // The leading zero byte makes the name abstract.
    memcpy(name.sun_path + 1, kName, sizeof kName - 1);
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + sizeof kName);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（socket: " << strerror(errno) << "），参与者照常创建";
        return;
    }
    const base::CElapsedTimer waited;
    for (;;) {
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&name), length) == 0) {
            m_socket = fd;
            m_held = true;
            return;
        }
        const int error = errno;
        if (error != EADDRINUSE) {
            OMK_LOG(omklog::WARN) << "不能独占创建模型的参与者（bind: " << strerror(error) << "），参与者照常创建";
            break;
        }
        if (waited.hasExpired(limit.count())) {
            OMK_LOG(omklog::WARN) << "等待独占创建模型的参与者超过" << limit.count() << "毫秒，参与者照常创建";
            break;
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
