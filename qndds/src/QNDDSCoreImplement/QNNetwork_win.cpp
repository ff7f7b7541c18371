// Socket layer on Winsock 2.2 with select and WSAPoll; there is no epoll.
// The system calls below the shared locator code, the error codes and the
// readiness waits. select takes up to 4096 sockets (the set size is chosen
// before the first Winsock header).
#ifndef FD_SETSIZE
#define FD_SETSIZE 4096
#endif
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <mswsock.h>
#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"
#include "QNNetWaitShared.h"

namespace {

// Widens the stored 32-bit handle back to a SOCKET. Going through the unsigned type first keeps a
// handle with its top bit set from being sign-extended on 64-bit Windows: 0x80000004, held as a
// negative number, comes back as 0x80000004 and not as 0xffffffff80000004.
SOCKET sys(QN_INT32 sock)
{
    return (SOCKET)(ULONG_PTR)(QN_UINT32)sock;
}

// The Winsock side of the shared wait templates: QNNetFillSets, QNNetSelectSets and QNNetPollOn
// take it as a type parameter and reach the platform through its types and static functions, so
// its member names are an interface to keep.
struct WaitSys {
    typedef WSAPOLLFD PollFd;
    typedef ULONG Count;
    static constexpr short s_out = POLLWRNORM;
    static constexpr short s_in = POLLRDNORM;
    static SOCKET handle(QN_INT32 sock) { return sys(sock); }
    static bool valid(SOCKET fd) { return fd != INVALID_SOCKET; }
    // Tests the wanted bits alone: a revents that holds just POLLERR or POLLHUP gives false here.
    static bool ready(short revents, short want) { return (revents & want) != 0; }
    static int poll(PollFd* fds, Count n, int ms) { return WSAPoll(fds, n, ms); }
    static const char* errorText(int) { return "WSAPoll"; }
};

}  // namespace

QN_INT32 QNNetSysStartup(void)
{
    WSADATA data;
    // WSAStartup hands back its error code as the return value; WSAGetLastError cannot be relied
    // on while Winsock is not initialised. Each successful call needs its own WSACleanup.
    return WSAStartup(MAKEWORD(2, 2), &data);
}

QN_INT32 QNNetSysCleanup(void)
{
    // WSACleanup reports failure as SOCKET_ERROR, so the real code has to be fetched separately.
    return WSACleanup() == 0 ? 0 : QNNetGetLastError();
}

QN_INT32 QNNetSysSocket(int sockType)
{
    // Stream sockets name TCP outright; for other types protocol 0 lets Winsock choose the
    // default, which is UDP for SOCK_DGRAM. After a -1 the reason is still available from
    // QNNetGetLastError.
    SOCKET sock = socket(AF_INET, sockType, sockType == SOCK_STREAM ? IPPROTO_TCP : 0);
    if (sock == INVALID_SOCKET) {
        return -1;
    }
    if (sockType == SOCK_DGRAM) {
        // A port-unreachable answer to an earlier send must not fail the
        // next receive (Winsock reports it there as a reset).
        BOOL report = FALSE;
        // WSAIoctl requires a byte-count pointer when no OVERLAPPED is given, even though the
        // count is not used. The call's result is dropped, so a refusal of the option does not
        // cost the caller the socket.
        DWORD got = 0;
        (void)WSAIoctl(sock, SIO_UDP_CONNRESET, &report, sizeof(report), NULL, 0, &got, NULL, NULL);
    }
    // Keeps the low 32 bits of the handle; sys() is the inverse, and the two casts have to stay a
    // pair.
    return (QN_INT32)(QN_UINT32)sock;
}

int QNNetSysClose(QN_INT32 sock)
{
    return closesocket(sys(sock));
}

// Ends both directions but leaves the handle open, so QNNetSysClose is still needed afterwards.
// The result is dropped, because shutting down a socket that is no longer connected is an ordinary
// case.
void QNNetSysShutdown(QN_INT32 sock)
{
    shutdown(sys(sock), SD_BOTH);
}

void QNNetSysSetNoDelay(QN_INT32 sock)
{
    BOOL one = TRUE;
    (void)setsockopt(sys(sock), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
}

int QNNetSysGetName(QN_INT32 sock, struct sockaddr_in* sa)
{
    // An in-out argument: it must hold the room available before the call, or getsockname has no
    // valid size to work with.
    int len = sizeof(*sa);
    return getsockname(sys(sock), reinterpret_cast<struct sockaddr*>(sa), &len);
}

int QNNetSysBind(QN_INT32 sock, const struct sockaddr_in* sa)
{
    return bind(sys(sock), reinterpret_cast<const struct sockaddr*>(sa), sizeof(*sa));
}

int QNNetSysListen(QN_INT32 sock, QN_INT32 backlog)
{
    return listen(sys(sock), backlog);
}

int QNNetSysConnect(QN_INT32 sock, const struct sockaddr_in* sa)
{
    return connect(sys(sock), reinterpret_cast<const struct sockaddr*>(sa), sizeof(*sa));
}

QN_INT32 QNNetSysAccept(QN_INT32 sock, struct sockaddr_in* sa)
{
    int len = sizeof(*sa);
    SOCKET accepted = accept(sys(sock), reinterpret_cast<struct sockaddr*>(sa), &len);
    // INVALID_SOCKET is translated to the -1 that QNNetSysSocket also uses for failure; on a
    // non-blocking listener this includes the case that no connection is waiting.
    if (accepted == INVALID_SOCKET) {
        return -1;
    }
    return (QN_INT32)(QN_UINT32)accepted;
}

int QNNetSysSetOpt(QN_INT32 sock, int level, int name, const void* value, QN_UINT32 len)
{
    return setsockopt(sys(sock), level, name, static_cast<const char*>(value), (int)len);
}

QNNetECode QNNetSysSetNonBlock(QN_INT32 sock, bool on)
{
    u_long arg = on ? 1 : 0;
    if (ioctlsocket(sys(sock), FIONBIO, &arg) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

bool QNNetSysMulticastIfUnknown(void)
{
    return false;
}

// Gives the address in network byte order. The result is true for every text, and one that
// inet_addr cannot parse leaves INADDR_NONE in the output.
bool QNNetSysMulticastIfText(const char* text, QN_UINT32* iface)
{
    // The dotted-decimal conversion, without further check.
    *iface = (QN_UINT32)inet_addr(text);
    return true;
}

QNNetECode QNNetSysSetPriority(QN_INT32 sock, const void* k)
{
    (void)sock;
    (void)k;
    return QNNET_SUCCEED;
}

QNNetECode QNNetSysSendTo(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* to)
{
    DWORD sent = 0;
    // The count buffers are gathered into one datagram. With no OVERLAPPED and no completion
    // routine the call is synchronous, so the buffers are free for reuse on return. A datagram
    // goes whole or fails, which is why the byte count is not passed on.
    if (WSASendTo(sys(sock), iov, count, &sent, 0, reinterpret_cast<const struct sockaddr*>(to), sizeof(*to), NULL,
                  NULL) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetSysSendToMany(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* const* to,
                              QN_UINT32 n, QN_UINT32* sent)
{
    // Winsock has no multi-datagram send: one call each.
    for (*sent = 0; *sent < n; ++*sent) {
        // The loop counter is the caller's output, so it is exact at every exit: with n = 3 and a
        // failure on the second address, *sent is 1 and to[1] is the one that failed.
        const QNNetECode r = QNNetSysSendTo(sock, iov, count, to[*sent]);
        if (r != QNNET_SUCCEED) {
            return r;
        }
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetSysSendStream(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, size_t* sent)
{
    DWORD r = 0;
    // A non-blocking stream socket may take fewer bytes than offered, so success does not mean
    // everything went out: the caller has to compare *sent with its total. On failure *sent is
    // left untouched.
    if (WSASend(sys(sock), iov, count, &r, 0, NULL, NULL) != 0) {
        return QNNetLastMapped();
    }
    *sent = (size_t)r;
    return QNNET_SUCCEED;
}

bool QNNetSysWaitWritable(QN_INT32 sock, int ms)
{
    WSAPOLLFD p;
    p.fd = sys(sock);
    p.events = POLLWRNORM;
    p.revents = 0;
    int r = WSAPoll(&p, 1, ms);
    // A time-out gives r = 0 and a failed poll a negative r; both count as not writable. A
    // connection that failed also wakes the poll with r > 0, so the error bits have to be looked
    // at as well.
    return r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

QNNetECode QNNetSysRecv(QNNetLocator* loc, QNNetBuf* buffers, QN_UINT32 n, bool udp, struct sockaddr_in* from,
                        QN_UINT32* got)
{
    (void)udp;
    // The locator's own WSABUF array is refilled on each call. It needs room for n entries, and
    // two receives at once on the same locator would overwrite each other's descriptors.
    WSABUF* iov = loc->rdSysBufs.msg_iov;
    for (QN_UINT32 i = 0; i < n; ++i) {
        QNNetSysIovSet(iov[i], buffers[i].content, buffers[i].length);
    }
    int fromLen = sizeof(*from);
    DWORD r = 0;
    DWORD flags = 0;
    // A datagram larger than the buffers fails with WSAEMSGSIZE: refused,
    // never handed on cut.
    if (WSARecvFrom(sys(loc->socket), iov, n, &r, &flags, reinterpret_cast<struct sockaddr*>(from),
                    from != NULL ? &fromLen : NULL, NULL, NULL) != 0) {
        return QNNetLastMapped();
    }
    *got = (QN_UINT32)r;
    // On a stream socket success with *got = 0 means that the peer has closed its side in an
    // orderly way.
    return QNNET_SUCCEED;
}

bool QNNetSysDottedToAddr(const char* text, QN_UINT32* netAddr)
{
    struct in_addr a;
    // inet_pton takes strictly four decimal parts, so a short form such as 10.1, which inet_addr
    // would accept, is refused here. The output is written on success alone.
    if (!(inet_pton(AF_INET, text, &a) == 1)) {
        return false;
    }
    *netAddr = a.s_addr;
    return true;
}

QN_INT32 QNNetGetLastError(void)
{
    // Winsock keeps this code per thread and a later call may replace it, so it must be read
    // straight after the call that failed.
    return (QN_INT32)WSAGetLastError();
}

// Translates a raw Winsock code to the library's own numbering. Several codes look alike but are
// separate constants with separate results, such as WSAENOMORE and WSA_E_NO_MORE, or WSAECANCELLED
// and WSA_E_CANCELLED.
QNNetECode QNNetECodeMap(QN_INT32 raw)
{
    switch (raw) {
    case 0: return QNNET_SUCCEED;
    case WSAEINTR: return QNNET_EINTR;
    case WSAEBADF: return QNNET_EBADF;
    case WSAEACCES: return QNNET_EACCES;
    case WSAEFAULT: return QNNET_EFAULT;
    case WSAEINVAL: return QNNET_EINVAL;
    case WSAEMFILE: return QNNET_EMFILE;
    case WSAEWOULDBLOCK: return QNNET_EWOULDBLOCK;
    case WSAEINPROGRESS: return QNNET_EINPROGRESS;
    case WSAEALREADY: return QNNET_EALREADY;
    case WSAENOTSOCK: return QNNET_ENOTSOCK;
    case WSAEDESTADDRREQ: return QNNET_EDESTADDRREQ;
    case WSAEMSGSIZE: return QNNET_EMSGSIZE;
    case WSAEPROTOTYPE: return QNNET_EPROTOTYPE;
    case WSAENOPROTOOPT: return QNNET_ENOPROTOOPT;
    case WSAEPROTONOSUPPORT: return QNNET_EPROTONOSUPPORT;
    case WSAESOCKTNOSUPPORT: return QNNET_ESOCKTNOSUPPORT;
    case WSAEOPNOTSUPP: return QNNET_EOPNOTSUPP;
    case WSAEPFNOSUPPORT: return QNNET_EPFNOSUPPORT;
    case WSAEAFNOSUPPORT: return QNNET_EAFNOSUPPORT;
    case WSAEADDRINUSE: return QNNET_EADDRINUSE;
    case WSAEADDRNOTAVAIL: return QNNET_EADDRNOTAVAIL;
    case WSAENETDOWN: return QNNET_ENETDOWN;
    case WSAENETUNREACH: return QNNET_ENETUNREACH;
    case WSAENETRESET: return QNNET_ENETRESET;
    case WSAECONNABORTED: return QNNET_ECONNABORTED;
    case WSAECONNRESET: return QNNET_ECONNRESET;
    case WSAENOBUFS: return QNNET_ENOBUFS;
    case WSAEISCONN: return QNNET_EISCONN;
    case WSAENOTCONN: return QNNET_ENOTCONN;
    case WSAESHUTDOWN: return QNNET_ESHUTDOWN;
    case WSAETOOMANYREFS: return QNNET_ETOOMANYREFS;
    case WSAETIMEDOUT: return QNNET_ETIMEDOUT;
    case WSAECONNREFUSED: return QNNET_ECONNREFUSED;
    case WSAELOOP: return QNNET_ELOOP;
    case WSAENAMETOOLONG: return QNNET_ENAMETOOLONG;
    case WSAEHOSTDOWN: return QNNET_EHOSTDOWN;
    case WSAEHOSTUNREACH: return QNNET_EHOSTUNREACH;
    case WSAENOTEMPTY: return QNNET_ENOTEMPTY;
    case WSAEPROCLIM: return QNNET_EPROCLIM;
    case WSAEUSERS: return QNNET_EUSERS;
    case WSAEDQUOT: return QNNET_EDQUOT;
    case WSAESTALE: return QNNET_ESTALE;
    case WSAEREMOTE: return QNNET_EREMOTE;
    case WSAEDISCON: return QNNET_EDISCON;
    case WSAENOMORE: return QNNET_ENOMORE;
    case WSAEINVALIDPROCTABLE: return QNNET_EINVALIDPROCTABLE;
    case WSAEINVALIDPROVIDER: return QNNET_EINVALIDPROVIDER;
    case WSAEPROVIDERFAILEDINIT: return QNNET_EPROVIDERFAILEDINIT;
    case WSAEREFUSED: return QNNET_EREFUSED;
    case WSASYSNOTREADY: return QNNET_SYSNOTREADY;
    case WSAVERNOTSUPPORTED: return QNNET_VERNOTSUPPORTED;
    case WSANOTINITIALISED: return QNNET_NOTINITIALISED;
    case WSASYSCALLFAILURE: return QNNET_SYSCALLFAILURE;
    case WSASERVICE_NOT_FOUND: return QNNET_SERVICE_NOT_FOUND;
    case WSATYPE_NOT_FOUND: return QNNET_TYPE_NOT_FOUND;
    case WSA_E_NO_MORE: return QNNET_E_NO_MORE;
    case WSA_E_CANCELLED: return QNNET_E_CANCELLED;
    case WSAHOST_NOT_FOUND: return QNNET_HOST_NOT_FOUND;
    case WSATRY_AGAIN: return QNNET_TRY_AGAIN;
    case WSANO_RECOVERY: return QNNET_NO_RECOVERY;
    case WSANO_DATA: return QNNET_NO_DATA;
    case WSA_QOS_RECEIVERS: return QNNET_QOS_RECEIVERS;
    case WSA_QOS_SENDERS: return QNNET_QOS_SENDERS;
    case WSA_QOS_NO_SENDERS: return QNNET_QOS_NO_SENDERS;
    case WSA_QOS_NO_RECEIVERS: return QNNET_QOS_NO_RECEIVERS;
    case WSA_QOS_REQUEST_CONFIRMED: return QNNET_QOS_REQUEST_CONFIRMED;
    case WSA_QOS_ADMISSION_FAILURE: return QNNET_QOS_ADMISSION_FAILURE;
    case WSA_QOS_POLICY_FAILURE: return QNNET_QOS_POLICY_FAILURE;
    case WSA_QOS_BAD_STYLE: return QNNET_QOS_BAD_STYLE;
    case WSA_QOS_BAD_OBJECT: return QNNET_QOS_BAD_OBJECT;
    case WSA_QOS_TRAFFIC_CTRL_ERROR: return QNNET_QOS_TRAFFIC_CTRL_ERROR;
    case WSA_QOS_GENERIC_ERROR: return QNNET_QOS_GENERIC_ERROR;
    case WSA_QOS_ESERVICETYPE: return QNNET_QOS_ESERVICETYPE;
    case WSA_QOS_EFLOWSPEC: return QNNET_QOS_EFLOWSPEC;
    case WSA_QOS_EPROVSPECBUF: return QNNET_QOS_EPROVSPECBUF;
    case WSA_QOS_EFILTERSTYLE: return QNNET_QOS_EFILTERSTYLE;
    case WSA_QOS_EFILTERTYPE: return QNNET_QOS_EFILTERTYPE;
    case WSA_QOS_EFILTERCOUNT: return QNNET_QOS_EFILTERCOUNT;
    case WSA_QOS_EOBJLENGTH: return QNNET_QOS_EOBJLENGTH;
    case WSA_QOS_EFLOWCOUNT: return QNNET_QOS_EFLOWCOUNT;
    case WSA_QOS_EUNKOWNPSOBJ: return QNNET_QOS_EUNKOWNPSOBJ;
    case WSA_QOS_EPOLICYOBJ: return QNNET_QOS_EPOLICYOBJ;
    case WSA_QOS_EFLOWDESC: return QNNET_QOS_EFLOWDESC;
    case WSA_QOS_EPSFLOWSPEC: return QNNET_QOS_EPSFLOWSPEC;
    case WSA_QOS_EPSFILTERSPEC: return QNNET_QOS_EPSFILTERSPEC;
    case WSA_QOS_ESDMODEOBJ: return QNNET_QOS_ESDMODEOBJ;
    case WSA_QOS_ESHAPERATEOBJ: return QNNET_QOS_ESHAPERATEOBJ;
    case WSA_QOS_RESERVED_PETYPE: return QNNET_QOS_RESERVED_PETYPE;
    case WSAECANCELLED: return QNNET_ECANCELED;
    // A code without a case of its own stays recoverable, because it is shifted by a fixed amount:
    // raw 6 comes back as 212.
    default: return (QNNetECode)(206 + raw);
    }
}

QNNetECode QNNetSysSelect(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                          const QNNetTimeVal* wait, QNNetOpt opt)
{
    // A Winsock fd_set is an array of handles with a counter, and FD_SET silently drops what does
    // not fit. Refusing up front avoids waiting on part of the sockets: 4096 pass, 4097 give
    // QNNET_ELOCCOUNT.
    if (count > FD_SETSIZE) {
        QNDDS_LOG(QNLOG_ERROR, "too many sockets(%u) for select, max(%u).", count, (unsigned)FD_SETSIZE);
        return QNNET_ELOCCOUNT;
    }
    // The sets are large (4096 sockets each): kept per thread, not on the stack.
    static thread_local fd_set mainSet;
    static thread_local fd_set exSet;
    if (!QNNetFillSets<WaitSys>(locs, count, &mainSet, &exSet)) {
        // Winsock refuses a select without sockets.
        return QNNET_EINVAL;
    }
    // Winsock ignores the first argument.
    return QNNetSelectSets<WaitSys>(locs, count, active, activeCount, wait, opt, 0, &mainSet, &exSet);
}

QNNetECode QNNetPoll(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                     const QNNetTimeVal* wait, QNNetOpt opt)
{
    return QNNetPollOn<WaitSys>(locs, count, active, activeCount, wait, opt);
}

QNNetECode QNNetEpollCTL(QN_INT32 epfd, QNNetLocator* loc, QNNetEpollCtlMode mode)
{
    (void)epfd;
    (void)loc;
    (void)mode;
    return QNNET_ENOTSUP;
}

QNNetECode QNNetEpoll(QN_INT32 epfd, QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active,
                      QN_UINT32* activeCount, const QNNetTimeVal* wait)
{
    (void)epfd;
    (void)locs;
    (void)count;
    (void)active;
    (void)wait;
    // Returns at once without waiting and reports no active locators, so a caller that loops on
    // the count finds nothing to handle.
    if (activeCount != NULL) {
        *activeCount = 0;
    }
    return QNNET_SUCCEED;
}
