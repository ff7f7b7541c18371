// The Windows halves of the receive threads: no epoll (every thread selects),
// and the options of accepted TCP connections over Winsock.
#include "QNNetRecvThread.h"

#include <string.h>

#include "QNLog.h"
#include "QNNetSys.h"

QN_INT32 QNNetRecvThreadOpenEpoll(bool* useSelect)
{
    *useSelect = true;
    return -1;
}

void QNNetRecvThreadCloseEpoll(QN_INT32 fd)
{
    (void)fd;
}

QN_INT32 QNNetTCPListenThread::setTimeoutOption(QNNetLocator* loc, bool useConcurrent)
{
    (void)useConcurrent;
    // One 32-bit millisecond value for both directions.
    DWORD ms = S_TIMEOUT_SEC.load(std::memory_order_relaxed) * 1000u +
               S_TIMEOUT_NANOSEC.load(std::memory_order_relaxed) / 1000000u;
    QN_INT32 ret = 0;
    SOCKET s = (SOCKET)(QN_UINT32)loc->socket;
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)) != 0) {
        int e = WSAGetLastError();
        QNDDS_LOG(QNLOG_WARNING, "setsockopt SO_RECVTIMO failed(%u %s).", (unsigned)e, "Winsock");
        ret = -1;
    }
    if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)) != 0) {
        int e = WSAGetLastError();
        QNDDS_LOG(QNLOG_WARNING, "setsockopt SO_SNDTIMEO failed(%u %s).", (unsigned)e, "Winsock");
        ret = -2;
    }
    return ret;
}

QN_INT32 QNNetTCPListenThread::setKeepAliveOption(QNNetLocator* loc, bool useConcurrent)
{
    (void)loc;
    (void)useConcurrent;
    QNDDS_LOG(QNLOG_WARNING, "ignoring keep_alive option on Windows.");
    return 0;
}
