// Socket layer on BSD sockets with poll, select and epoll: the system calls
// below the shared locator code, the error codes and the readiness waits.
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <unistd.h>

#include "QNLog.h"
#include "QNMemPool.h"
#include "QNNetWaitShared.h"

namespace {

// QNNetEpoll keeps up to this many events on the stack and takes a larger list from the pool.
const QN_UINT32 s_maxStackPoll = 64;

// What the wait templates of QNNetWaitShared.h need to know of this platform. QNNetPollOn,
// QNNetFillSets and QNNetSelectSets take it as a template argument; it has no state and is not
// instantiated.
struct WaitSys {
    typedef struct pollfd PollFd;
    typedef nfds_t Count;
    static constexpr short s_out = POLLOUT;
    static constexpr short s_in = POLLIN;
    static int handle(QN_INT32 sock) { return sock; }
    static bool valid(int fd) { return fd >= 0; }
    // An exact match, not a mask: POLLIN together with POLLHUP or POLLERR does not count as ready
    // here.
    static bool ready(short revents, short want) { return revents == want; }
    // The leading :: is needed, since a bare poll would name this member again.
    static int poll(PollFd* fds, Count n, int ms) { return ::poll(fds, n, ms); }
    static const char* errorText(int e) { return strerror(e); }
};

}  // namespace

// BSD sockets need no startup; 0 lets QNNetInit go on to publish its pool.
QN_INT32 QNNetSysStartup(void)
{
    return 0;
}

QN_INT32 QNNetSysCleanup(void)
{
    return 0;
}

QN_INT32 QNNetSysSocket(int sockType)
{
    // Protocol 0 leaves the choice to the system, which is UDP for a datagram socket.
    return socket(AF_INET, sockType, sockType == SOCK_STREAM ? IPPROTO_TCP : 0);
}

// On Linux the descriptor is gone even when close reports an error, so a failed close must not be
// repeated.
int QNNetSysClose(QN_INT32 sock)
{
    return close(sock);
}

// No result is given, because a socket without a connection reports ENOTCONN here and
// QNNetCloseSocket calls this for every kind.
void QNNetSysShutdown(QN_INT32 sock)
{
    shutdown(sock, SHUT_RDWR);
}

// Turns off Nagle's delay, so small frames leave at once. A failure costs latency only and is
// ignored.
void QNNetSysSetNoDelay(QN_INT32 sock)
{
    int one = 1;
    (void)setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

int QNNetSysGetName(QN_INT32 sock, struct sockaddr_in* sa)
{
    socklen_t len = sizeof(*sa);
    return getsockname(sock, reinterpret_cast<struct sockaddr*>(sa), &len);
}

int QNNetSysBind(QN_INT32 sock, const struct sockaddr_in* sa)
{
    return bind(sock, reinterpret_cast<const struct sockaddr*>(sa), sizeof(*sa));
}

int QNNetSysListen(QN_INT32 sock, QN_INT32 backlog)
{
    return listen(sock, backlog);
}

int QNNetSysConnect(QN_INT32 sock, const struct sockaddr_in* sa)
{
    return connect(sock, reinterpret_cast<const struct sockaddr*>(sa), sizeof(*sa));
}

// On Linux the new socket does not inherit O_NONBLOCK from the listening one; it starts out
// blocking.
QN_INT32 QNNetSysAccept(QN_INT32 sock, struct sockaddr_in* sa)
{
    socklen_t len = sizeof(*sa);
    return accept(sock, reinterpret_cast<struct sockaddr*>(sa), &len);
}

int QNNetSysSetOpt(QN_INT32 sock, int level, int name, const void* value, QN_UINT32 len)
{
    return setsockopt(sock, level, name, value, (socklen_t)len);
}

// Reads the flags first and changes the one bit, so the other file status flags of the socket
// survive.
QNNetECode QNNetSysSetNonBlock(QN_INT32 sock, bool on)
{
    int fl = fcntl(sock, F_GETFL, 0);
    if (fl < 0) {
        return QNNetLastMapped();
    }
    fl = on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    if (fcntl(sock, F_SETFL, fl) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

bool QNNetSysMulticastIfUnknown(void)
{
    // Linux always knows the option; qemu-user 7.2 refuses it. The routing
    // table then chooses the interface, as before the call.
    return errno == ENOPROTOOPT;
}

bool QNNetSysMulticastIfText(const char* text, QN_UINT32* iface)
{
    return QNNetDottedOnly(text, iface);
}

QNNetECode QNNetSysSetPriority(QN_INT32 sock, const void* k)
{
    return QNNetSetIntOpt(sock, SOL_SOCKET, SO_PRIORITY, k);
}

QNNetECode QNNetSysSendTo(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* to)
{
    struct msghdr mh;
    memset(&mh, 0, sizeof(mh));
    // msg_name is not const in the system's struct, but sendmsg only reads the address.
    mh.msg_name = const_cast<struct sockaddr_in*>(to);
    mh.msg_namelen = sizeof(*to);
    mh.msg_iov = iov;
    mh.msg_iovlen = count;
    // A datagram goes whole or not at all, so the byte count needs no check, unlike in
    // QNNetSysSendStream.
    if (sendmsg(sock, &mh, 0) < 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

// Builds one header per address, all pointing at the same elements, so the payload is described
// once. n must not exceed QNNET_SEND_MANY, the size of mm; sendGathered cuts its turns to that.
QNNetECode QNNetSysSendToMany(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* const* to,
                              QN_UINT32 n, QN_UINT32* sent)
{
    struct mmsghdr mm[QNNET_SEND_MANY];
    memset(mm, 0, n * sizeof(mm[0]));
    for (QN_UINT32 i = 0; i < n; ++i) {
        mm[i].msg_hdr.msg_name = const_cast<struct sockaddr_in*>(to[i]);
        mm[i].msg_hdr.msg_namelen = sizeof(*to[i]);
        mm[i].msg_hdr.msg_iov = iov;
        mm[i].msg_hdr.msg_iovlen = count;
    }
    *sent = 0;
    // sendmmsg reports a count, not the error, when it fails after the first datagram. If the
    // third of 8 fails, it returns 2; the next call starts at mm[2] and, if the failure persists,
    // returns -1 with the error. *sent is then 2.
    while (*sent < n) {
        const int r = sendmmsg(sock, mm + *sent, n - *sent, 0);
        if (r < 0) {
            return QNNetLastMapped();
        }
        *sent += (QN_UINT32)r;
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetSysSendStream(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, size_t* sent)
{
    struct msghdr mh;
    memset(&mh, 0, sizeof(mh));
    mh.msg_iov = iov;
    mh.msg_iovlen = count;
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default. Now it is an ordinary EPIPE. A short count is normal, and
    // sendTcp continues from it.
    ssize_t r = sendmsg(sock, &mh, MSG_NOSIGNAL);
    if (r < 0) {
        return QNNetLastMapped();
    }
    *sent = (size_t)r;
    return QNNET_SUCCEED;
}

// Used by sendTcp between the parts of a frame. A signal starts the wait again with the full ms,
// so the total can be longer than ms.
bool QNNetSysWaitWritable(QN_INT32 sock, int ms)
{
    struct pollfd p;
    p.fd = sock;
    p.events = POLLOUT;
    p.revents = 0;
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r > 0) {
            // poll reports these three without being asked. A broken or closed socket counts as
            // not writable, so the sender gives up and does not retry on it.
            return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        }
        if (r == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Receives a single UDP buffer with recvfrom, everything else through the locator's own message
// header. That header is shared state, so one thread at a time may receive on a locator. n must
// not exceed rdSysBufCount, which QNNetRecv ensures.
QNNetECode QNNetSysRecv(QNNetLocator* loc, QNNetBuf* buffers, QN_UINT32 n, bool udp, struct sockaddr_in* from,
                        QN_UINT32* got)
{
    if (udp && n == 1) {
        // One buffer: recvfrom costs the kernel less than recvmsg, which
        // shows in a thread that polls; MSG_TRUNC gives the true length.
        socklen_t fromLen = sizeof(*from);
        ssize_t r = recvfrom(loc->socket, buffers[0].content, buffers[0].length, MSG_TRUNC,
                             reinterpret_cast<struct sockaddr*>(from), from != NULL ? &fromLen : NULL);
        if (r < 0) {
            return QNNetLastMapped();
        }
        // With MSG_TRUNC a 1500-byte datagram read into 1024 bytes returns 1500, which is how the
        // cut is noticed. The datagram has left the queue by then and cannot be read again.
        if ((size_t)r > buffers[0].length) {
            return QNNET_EMSGSIZE;
        }
        *got = (QN_UINT32)r;
        return QNNET_SUCCEED;
    }
    struct msghdr* mh = &loc->rdSysBufs;
    for (QN_UINT32 i = 0; i < n; ++i) {
        QNNetSysIovSet(mh->msg_iov[i], buffers[i].content, buffers[i].length);
    }
    // The header now tells the elements in use, not the size of the array; rdSysBufCount keeps
    // that.
    mh->msg_iovlen = n;
    // recvmsg writes its results into the header, so the fields left by the previous receive are
    // set again for each call.
    mh->msg_control = NULL;
    mh->msg_controllen = 0;
    mh->msg_flags = 0;
    mh->msg_name = from;
    mh->msg_namelen = from != NULL ? sizeof(*from) : 0;
    ssize_t r = recvmsg(loc->socket, mh, 0);
    if (r < 0) {
        return QNNetLastMapped();
    }
    // A datagram larger than the buffers is refused, never handed on cut.
    if (udp && (mh->msg_flags & MSG_TRUNC) != 0) {
        return QNNET_EMSGSIZE;
    }
    *got = (QN_UINT32)r;
    return QNNET_SUCCEED;
}

// Accepts shortened forms as well: "127.1" gives 127.0.0.1. *netAddr is untouched when the text is
// refused.
bool QNNetSysDottedToAddr(const char* text, QN_UINT32* netAddr)
{
    struct in_addr a;
    if (!(inet_aton(text, &a) != 0)) {
        return false;
    }
    *netAddr = a.s_addr;
    return true;
}

// errno belongs to the calling thread, so failures in other threads do not show here.
QN_INT32 QNNetGetLastError(void)
{
    return (QN_INT32)errno;
}

// Turns an errno value into the layer's own code, which callers compare without knowing the
// platform.
QNNetECode QNNetECodeMap(QN_INT32 raw)
{
    switch (raw) {
    case 0: return QNNET_SUCCEED;
    // EWOULDBLOCK has the same value on Linux, so a second case for it would not compile; both
    // arrive as QNNET_EWOULDBLOCK.
    case EAGAIN: return QNNET_EWOULDBLOCK;
    case EINTR: return QNNET_EINTR;
    case EBADF: return QNNET_EBADF;
    case EACCES: return QNNET_EACCES;
    case EFAULT: return QNNET_EFAULT;
    case EBUSY: return QNNET_EBUSY;
    case EINVAL: return QNNET_EINVAL;
    case EPIPE: return QNNET_EPIPE;
    case EDEADLK: return QNNET_EDEADLK;
    case ENAMETOOLONG: return QNNET_ENAMETOOLONG;
    case ENOLCK: return QNNET_ENOLCK;
    case ENOSYS: return QNNET_ENOSYS;
    case ENOTEMPTY: return QNNET_ENOTEMPTY;
    case ELOOP: return QNNET_ELOOP;
    case ENOMSG: return QNNET_ENOMSG;
    case EIDRM: return QNNET_EIDRM;
    case ECHRNG: return QNNET_ECHRNG;
    case EL2NSYNC: return QNNET_EL2NSYNC;
    case EL3HLT: return QNNET_EL3HLT;
    case EL3RST: return QNNET_EL3RST;
    case ELNRNG: return QNNET_ELNRNG;
    case EUNATCH: return QNNET_EUNATCH;
    case ENOCSI: return QNNET_ENOCSI;
    case EL2HLT: return QNNET_EL2HLT;
    case EBADE: return QNNET_EBADE;
    case EBADR: return QNNET_EBADR;
    case EXFULL: return QNNET_EXFULL;
    case ENOANO: return QNNET_ENOANO;
    case EBFONT: return QNNET_EBFONT;
    case ENOSTR: return QNNET_ENOSTR;
    case ENODATA: return QNNET_ENODATA;
    case ETIME: return QNNET_ETIME;
    case ENOSR: return QNNET_ENOSR;
    case ENONET: return QNNET_ENONET;
    case ENOPKG: return QNNET_ENOPKG;
    case EREMOTE: return QNNET_EREMOTE;
    case ENOLINK: return QNNET_ENOLINK;
    case EADV: return QNNET_EADV;
    case ESRMNT: return QNNET_ESRMNT;
    case ECOMM: return QNNET_ECOMM;
    case EPROTO: return QNNET_EPROTO;
    case EMULTIHOP: return QNNET_EMULTIHOP;
    case EDOTDOT: return QNNET_EDOTDOT;
    case EBADMSG: return QNNET_EBADMSG;
    case EOVERFLOW: return QNNET_EOVERFLOW;
    case ENOTUNIQ: return QNNET_ENOTUNIQ;
    case EBADFD: return QNNET_EBADFD;
    case EREMCHG: return QNNET_EREMCHG;
    case ELIBACC: return QNNET_ELIBACC;
    case ELIBBAD: return QNNET_ELIBBAD;
    case ELIBSCN: return QNNET_ELIBSCN;
    case ELIBMAX: return QNNET_ELIBMAX;
    case ELIBEXEC: return QNNET_ELIBEXEC;
    case EILSEQ: return QNNET_EILSEQ;
    case ERESTART: return QNNET_ERESTART;
    case EUSERS: return QNNET_EUSERS;
    case ENOTSOCK: return QNNET_ENOTSOCK;
    case EDESTADDRREQ: return QNNET_EDESTADDRREQ;
    case EMSGSIZE: return QNNET_EMSGSIZE;
    case EPROTOTYPE: return QNNET_EPROTOTYPE;
    case ENOPROTOOPT: return QNNET_ENOPROTOOPT;
    case EPROTONOSUPPORT: return QNNET_EPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return QNNET_ESOCKTNOSUPPORT;
    case EOPNOTSUPP: return QNNET_EOPNOTSUPP;
    case EPFNOSUPPORT: return QNNET_EPFNOSUPPORT;
    case EAFNOSUPPORT: return QNNET_EAFNOSUPPORT;
    case EADDRINUSE: return QNNET_EADDRINUSE;
    case EADDRNOTAVAIL: return QNNET_EADDRNOTAVAIL;
    case ENETDOWN: return QNNET_ENETDOWN;
    case ENETUNREACH: return QNNET_ENETUNREACH;
    case ENETRESET: return QNNET_ENETRESET;
    case ECONNABORTED: return QNNET_ECONNABORTED;
    case ECONNRESET: return QNNET_ECONNRESET;
    case ENOBUFS: return QNNET_ENOBUFS;
    case EISCONN: return QNNET_EISCONN;
    case ENOTCONN: return QNNET_ENOTCONN;
    case ESHUTDOWN: return QNNET_ESHUTDOWN;
    case ETOOMANYREFS: return QNNET_ETOOMANYREFS;
    case ETIMEDOUT: return QNNET_ETIMEDOUT;
    case ECONNREFUSED: return QNNET_ECONNREFUSED;
    case EHOSTDOWN: return QNNET_EHOSTDOWN;
    case EHOSTUNREACH: return QNNET_EHOSTUNREACH;
    case EALREADY: return QNNET_EALREADY;
    case EINPROGRESS: return QNNET_EINPROGRESS;
    case ESTALE: return QNNET_ESTALE;
    case EUCLEAN: return QNNET_EUCLEAN;
    case ENOTNAM: return QNNET_ENOTNAM;
    case ENAVAIL: return QNNET_ENAVAIL;
    case EISNAM: return QNNET_EISNAM;
    case EREMOTEIO: return QNNET_EREMOTEIO;
    case EDQUOT: return QNNET_EDQUOT;
    case ENOMEDIUM: return QNNET_ENOMEDIUM;
    case EMEDIUMTYPE: return QNNET_EMEDIUMTYPE;
    case ECANCELED: return QNNET_ECANCELED;
    case ENOKEY: return QNNET_ENOKEY;
    case EKEYEXPIRED: return QNNET_EKEYEXPIRED;
    case EKEYREVOKED: return QNNET_EKEYREVOKED;
    case EKEYREJECTED: return QNNET_EKEYREJECTED;
    case EOWNERDEAD: return QNNET_EOWNERDEAD;
    case ENOTRECOVERABLE: return QNNET_ENOTRECOVERABLE;
    case ERFKILL: return QNNET_ERFKILL;
    case EHWPOISON: return QNNET_EHWPOISON;
    // Unlisted errors stay distinguishable by being shifted, not folded into one code: EPERM, 1 on
    // Linux, gives 207.
    default: return (QNNetECode)(206 + raw);
    }
}

// Uses select when every descriptor fits an fd_set, and otherwise gives the whole call to
// QNNetPoll with the same arguments. NULL entries are skipped.
QNNetECode QNNetSysSelect(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                          const QNNetTimeVal* wait, QNNetOpt opt)
{
    int maxFd = -1;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] == NULL) {
            continue;
        }
        int s = locs[i]->socket;
        // An fd_set has room for descriptors below FD_SETSIZE, 1024 in glibc. FD_SET on a larger
        // or negative one would write outside the set, so 1023 still goes to select and 1024 to
        // poll.
        if (s < 0 || s >= FD_SETSIZE) {
            return QNNetPoll(locs, count, active, activeCount, wait, opt);
        }
        if (s > maxFd) {
            maxFd = s;
        }
    }
    fd_set mainSet;
    fd_set exSet;
    (void)QNNetFillSets<WaitSys>(locs, count, &mainSet, &exSet);
    return QNNetSelectSets<WaitSys>(locs, count, active, activeCount, wait, opt, maxFd, &mainSet, &exSet);
}

QNNetECode QNNetPoll(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                     const QNNetTimeVal* wait, QNNetOpt opt)
{
    return QNNetPollOn<WaitSys>(locs, count, active, activeCount, wait, opt);
}

// Adds a locator to an epoll set or takes it out. The set stores the bare pointer, so a locator
// must not be freed while QNNetEpoll could still report it.
QNNetECode QNNetEpollCTL(QN_INT32 epfd, QNNetLocator* loc, QNNetEpollCtlMode mode)
{
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    struct epoll_event ev;
    memset(&ev, 0, sizeof(ev));
    switch (mode) {
    case QNNET_CTL_ADD:
        // Without EPOLLET the set is level-triggered: a locator with unread data is reported again
        // by the next wait.
        ev.events = EPOLLIN | EPOLLPRI;
        ev.data.ptr = loc;
        if (epoll_ctl(epfd, EPOLL_CTL_ADD, loc->socket, &ev) != 0) {
            return QNNetLastMapped();
        }
        return QNNET_SUCCEED;
    case QNNET_CTL_DEL:
        if (epoll_ctl(epfd, EPOLL_CTL_DEL, loc->socket, &ev) != 0) {
            QNNetECode code = QNNetLastMapped();
            // EBADF is what a socket already closed by QNNetMarkRecvDel gives. Closing the last
            // descriptor took it out of the set, so the removal counts as done.
            return code == QNNET_EBADF ? QNNET_SUCCEED : code;
        }
        return QNNET_SUCCEED;
    // The watched events are the same for every locator, so there is nothing to modify.
    case QNNET_CTL_MOD:
        return QNNET_SUCCEED;
    default:
        return QNNET_EBADPARAM;
    }
}

// Waits on what QNNetEpollCTL registered in epfd. locs is checked for NULL but not read; count
// limits the events of one call, so active needs room for that many. A time-out is a success with
// *activeCount 0. After a failure, including a signal's QNNET_EINTR, *activeCount is left as it
// was.
QNNetECode QNNetEpoll(QN_INT32 epfd, QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active,
                      QN_UINT32* activeCount, const QNNetTimeVal* wait)
{
    (void)locs;
    if (locs == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    struct epoll_event stackEv[s_maxStackPoll];
    struct epoll_event* ev = stackEv;
    if (count > s_maxStackPoll) {
        ev = static_cast<struct epoll_event*>(
            QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(struct epoll_event))));
        if (ev == NULL) {
            return QNNET_ENOMEM;
        }
    }
    QNNetECode ret = QNNET_SUCCEED;
    int r = epoll_wait(epfd, ev, (int)count, QNNetWaitMs(wait));
    if (r < 0) {
        // Mapped before the list goes back to the pool, which could change errno.
        ret = QNNetLastMapped();
    } else if (active != NULL && activeCount != NULL) {
        for (int i = 0; i < r; ++i) {
            // The pointer that QNNET_CTL_ADD stored comes back here, so no search by descriptor is
            // needed.
            active[i] = static_cast<QNNetLocator*>(ev[i].data.ptr);
        }
        *activeCount = (QN_UINT32)r;
    }
    if (ev != stackEv) {
        QNDealloc(g_QNNetMemPool, ev);
    }
    return ret;
}
