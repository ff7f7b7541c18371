// The Linux halves of the receive threads: the epoll instance and the
// options of accepted TCP connections.
#include "QNNetRecvThread.h"

#include <errno.h>
#include <sched.h>
#include <time.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "QNLog.h"

// Creates and closes the epoll descriptor, and applies the configured timeouts and keep-alive
// settings to a locator's socket. The setters read their settings afresh on each call, so a
// changed value affects sockets configured afterwards. A failed option does not stop the ones
// after it: each failure is logged, and the negative result names the last one, with 0 meaning
// that all were set.
QN_INT32 QNNetRecvThreadOpenEpoll(bool* useSelect)
{
    (void)useSelect;
    // The kernel ignores this size hint but rejects a value that is not positive.
    QN_INT32 fd = epoll_create(1024);
    if (fd < 0) {
        QNDDS_LOG(QNLOG_ERROR, "epoll_create failed %d", (int)QNNetECodeMap(QNNetGetLastError()));
    }
    return fd;
}

void QNNetRecvThreadCloseEpoll(QN_INT32 fd)
{
    close(fd);
}

QN_INT32 QNNetTCPListenThread::setTimeoutOption(QNNetLocator* loc, bool useConcurrent)
{
    (void)useConcurrent;
    struct timeval tv;
    tv.tv_sec = S_TIMEOUT_SEC.load(std::memory_order_relaxed);
    // Nanoseconds become microseconds, so 500000000 gives 500000 and anything below 1000 gives 0.
    // If the seconds are 0 too, the kernel takes it as no timeout and calls may block
    // indefinitely.
    tv.tv_usec = S_TIMEOUT_NANOSEC.load(std::memory_order_relaxed) / 1000;
    QN_INT32 ret = 0;
    if (setsockopt(loc->socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) {
        // Saved first, because the logging calls may change errno.
        int e = errno;
        QNDDS_LOG(QNLOG_WARNING, "setsockopt SO_RECVTIMO failed(%u %s).", (unsigned)e, strerror(e));
        ret = -1;
    }
    if (setsockopt(loc->socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) != 0) {
        int e = errno;
        QNDDS_LOG(QNLOG_WARNING, "setsockopt SO_SNDTIMEO failed(%u %s).", (unsigned)e, strerror(e));
        ret = -2;
    }
    return ret;
}

QN_INT32 QNNetTCPListenThread::setKeepAliveOption(QNNetLocator* loc, bool useConcurrent)
{
    (void)useConcurrent;
    // The kernel reads the idle time and interval in seconds, but TCP_USER_TIMEOUT in
    // milliseconds.
    struct Step {
        int level;
        int name;
        int value;
        const char* text;
    } steps[] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1, "setsockopt SO_KEEPALIVE failed(%u %s)."},
        {IPPROTO_TCP, TCP_KEEPIDLE, (int)S_TCP_KEEPIDLE_TIME.load(std::memory_order_relaxed),
         "setsockopt TCP_KEEPIDLE failed(%u %s)."},
        {IPPROTO_TCP, TCP_KEEPINTVL, (int)S_TCP_KEEPINTVL_TIME.load(std::memory_order_relaxed),
         "setsockopt TCP_KEEPINTVL failed(%u %s)."},
        {IPPROTO_TCP, TCP_KEEPCNT, (int)S_TCP_KEEPCNT_COUNT.load(std::memory_order_relaxed),
         "setsockopt TCP_KEEPCNT failed(%u %s)."},
        {IPPROTO_TCP, TCP_USER_TIMEOUT, (int)S_TCP_USER_TIMEOUT.load(std::memory_order_relaxed),
         "setsockopt TCP_USER_TIMEOUT failed(%u %s)."},
    };
    QN_INT32 ret = 0;
    for (int i = 0; i < 5; ++i) {
        if (setsockopt(loc->socket, steps[i].level, steps[i].name, &steps[i].value, sizeof(int)) != 0) {
            int e = errno;
            QNLogAquireLock();
            QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, steps[i].text,
                           (unsigned)e, strerror(e));
            QNLogReleaseLock();
            // A failed SO_KEEPALIVE gives -1 and a failed TCP_USER_TIMEOUT -5.
            ret = -(i + 1);
        }
    }
    return ret;
}

