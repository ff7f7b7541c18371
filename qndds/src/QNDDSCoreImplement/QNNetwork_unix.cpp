// Socket layer on BSD sockets with poll, select and epoll.
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>

#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"
#include "QNSleep.h"

bool g_QNNetInitialized = false;
QNMemPool* g_QNNetMemPool = NULL;

namespace {

pthread_mutex_t s_initLock = PTHREAD_MUTEX_INITIALIZER;
void (*s_shmemFinalize)(void) = NULL;

// Longest wait for writability once part of a TCP message is out; matches
// the send time-out given to accepted connections.
const int s_tcpSendStallMs = 2000;

// A batch of 64 samples gathers some 200 pieces: such a send takes its list from the stack.
const QN_UINT32 s_maxStackIov = 256;
const QN_UINT32 s_maxStackPoll = 64;

QNNetECode lastMapped()
{
    return QNNetECodeMap(QNNetGetLastError());
}

int waitMs(const QNNetTimeVal* wait)
{
    if (wait == NULL) {
        return -1;
    }
    return wait->sec * 1000 + wait->nanosec / 1000000;
}

void setNoDelay(int sock)
{
    int one = 1;
    (void)setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

struct iovec* takeIov(QN_UINT32 count)
{
    return static_cast<struct iovec*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(struct iovec))));
}

// Gives a locator's message header a fresh element array of `count`.
bool resetIov(struct msghdr* mh, QN_UINT32* count, QN_UINT32 newCount)
{
    if (mh->msg_iov != NULL) {
        QNDealloc(g_QNNetMemPool, mh->msg_iov);
    }
    memset(mh, 0, sizeof(*mh));
    *count = 0;
    if (newCount == 0) {
        return true;
    }
    struct iovec* v = takeIov(newCount);
    if (v == NULL) {
        return false;
    }
    memset(v, 0, newCount * sizeof(struct iovec));
    mh->msg_iov = v;
    mh->msg_iovlen = newCount;
    *count = newCount;
    return true;
}





void releaseLocator(QNNetLocator* loc)
{
    if (loc->wrSysBufs.msg_iov != NULL) {
        QNDealloc(g_QNNetMemPool, loc->wrSysBufs.msg_iov);
    }
    if (loc->rdSysBufs.msg_iov != NULL) {
        QNDealloc(g_QNNetMemPool, loc->rdSysBufs.msg_iov);
    }
    if (loc->wrBufMutex != NULL) {
        QNThreadMutexDestroy(loc->wrBufMutex);
        QNDealloc(g_QNNetMemPool, loc->wrBufMutex);
    }
    QNDealloc(g_QNNetMemPool, loc);
}

QNNetLocator* failCreate(QNNetLocator* loc)
{
    if (loc->socket >= 0) {
        close(loc->socket);
    }
    releaseLocator(loc);
    return NULL;
}



QNNetECode sendUdp(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count, const QNNetSocksAddr* addr)
{
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    const QNNetSocksAddr* dest = addr != NULL ? addr : &loc->addr;
    if ((dest->type & QNNET_ADDR_IPv4) == 0) {
        return QNNET_EADDRTYPE;
    }
    QNNetMutexHold hold(loc->wrBufMutex);
    struct iovec stackIov[s_maxStackIov];
    struct iovec* iov = stackIov;
    if (count > s_maxStackIov) {
        iov = takeIov(count);
        if (iov == NULL) {
            return QNNET_ENOMEM;
        }
    }
    QN_UINT32 total = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        iov[i].iov_base = buffers[i].content;
        iov[i].iov_len = buffers[i].length;
        total += buffers[i].length;
    }
    QNNetPace(total);
    struct msghdr mh;
    memset(&mh, 0, sizeof(mh));
    mh.msg_name = const_cast<struct sockaddr_in*>(&dest->sysAddr);
    mh.msg_namelen = sizeof(dest->sysAddr);
    mh.msg_iov = iov;
    mh.msg_iovlen = count;
    QNNetECode ret = QNNET_SUCCEED;
    if (sendmsg(loc->socket, &mh, 0) < 0) {
        ret = lastMapped();
    }
    if (iov != stackIov) {
        QNDealloc(g_QNNetMemPool, iov);
    }
    return ret;
}

// Waits until the socket takes more bytes; false on time-out or failure.
bool waitWritable(int sock)
{
    struct pollfd p;
    p.fd = sock;
    p.events = POLLOUT;
    p.revents = 0;
    for (;;) {
        int r = poll(&p, 1, s_tcpSendStallMs);
        if (r > 0) {
            return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        }
        if (r == 0 || errno != EINTR) {
            return false;
        }
    }
}

QNNetECode sendTcp(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count)
{
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    QNNetMutexHold hold(loc->wrBufMutex);
    const QN_UINT32 n = count + 1;
    struct iovec* iov = loc->wrSysBufs.msg_iov;
    bool pooled = false;
    if (iov == NULL || loc->wrSysBufCount < n) {
        iov = takeIov(n);
        if (iov == NULL) {
            return QNNET_ENOMEM;
        }
        pooled = true;
    }
    QN_UINT32 prefix = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        iov[i + 1].iov_base = buffers[i].content;
        iov[i + 1].iov_len = buffers[i].length;
        prefix += buffers[i].length;
    }
    iov[0].iov_base = &prefix;
    iov[0].iov_len = sizeof(prefix);
    const size_t want = (size_t)prefix + sizeof(prefix);
    size_t sent = 0;
    QN_UINT32 first = 0;
    QNNetECode ret = QNNET_SUCCEED;
    while (sent < want) {
        struct msghdr mh;
        memset(&mh, 0, sizeof(mh));
        mh.msg_iov = iov + first;
        mh.msg_iovlen = n - first;
        ssize_t r = sendmsg(loc->socket, &mh, MSG_NOSIGNAL);
        if (r < 0) {
            QNNetECode code = lastMapped();
            if (sent == 0) {
                ret = code;
                break;
            }
            // Part of the frame is out: wait for room (never spin with the
            // mutex held); if none comes, end the connection so the peer
            // never reads a torn frame followed by the next message.
            if ((code == QNNET_EWOULDBLOCK || code == QNNET_EAGAIN || code == QNNET_EINTR) &&
                (code == QNNET_EINTR || waitWritable(loc->socket))) {
                continue;
            }
            shutdown(loc->socket, SHUT_RDWR);
            ret = (code == QNNET_EWOULDBLOCK || code == QNNET_EAGAIN) ? QNNET_ETIMEDOUT : code;
            break;
        }
        sent += (size_t)r;
        size_t skip = (size_t)r;
        while (first < n && skip >= iov[first].iov_len) {
            skip -= iov[first].iov_len;
            ++first;
        }
        if (first < n && skip > 0) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + skip;
            iov[first].iov_len -= skip;
        }
    }
    if (pooled) {
        QNDealloc(g_QNNetMemPool, iov);
    }
    return ret;
}

}  // namespace

bool QNNetSysDottedToAddr(const char* text, QN_UINT32* netAddr)
{
    struct in_addr a;
    if (!(inet_aton(text, &a) != 0)) {
        return false;
    }
    *netAddr = a.s_addr;
    return true;
}

void QNNetSetShmemFinalize(void (*fn)(void))
{
    s_shmemFinalize = fn;
}

QN_INT32 QNNetInit(void)
{
    pthread_mutex_lock(&s_initLock);
    if (!g_QNNetInitialized) {
        QNMemPool* pool = new (std::nothrow) QNMemPool(true, 0);
        if (pool == NULL) {
            pthread_mutex_unlock(&s_initLock);
            return QNNET_ENOMEM;
        }
        g_QNNetMemPool = pool;
        g_QNNetInitialized = true;
    }
    pthread_mutex_unlock(&s_initLock);
    return QNNET_SUCCEED;
}

QN_INT32 QNNetFinal(void)
{
    pthread_mutex_lock(&s_initLock);
    if (g_QNNetInitialized) {
        if (s_shmemFinalize != NULL) {
            s_shmemFinalize();
        }
        delete g_QNNetMemPool;
        g_QNNetMemPool = NULL;
        g_QNNetInitialized = false;
    }
    pthread_mutex_unlock(&s_initLock);
    return QNNET_SUCCEED;
}

QN_INT32 QNNetGetLastError(void)
{
    return (QN_INT32)errno;
}

QNNetECode QNNetECodeMap(QN_INT32 raw)
{
    switch (raw) {
    case 0: return QNNET_SUCCEED;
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
    default: return (QNNetECode)(206 + raw);
    }
}

QN_INT32 QNNetCloseSocket(QN_INT32 sock)
{
    shutdown(sock, SHUT_RDWR);
    return close(sock);
}

QNNetLocator* QNNetCreateLocator(QNNetLocatorType type, const void* address, QN_UINT32 port, QN_UINT32 option)
{
    QNNetLocator* loc = static_cast<QNNetLocator*>(QNMalloc(g_QNNetMemPool, sizeof(QNNetLocator)));
    if (loc == NULL) {
        printf("alloc QNNetLocator from g_QNNetMemPool failed.\n");
        return NULL;
    }
    memset(loc, 0, sizeof(*loc));
    loc->type = type;
    loc->socket = -1;
    loc->m_locThNum = -1;
    if (address != NULL && (option & QNNET_COPT_TEXTADDR) != 0) {
        const char* text = static_cast<const char*>(address);
        if (strnlen(text, sizeof(loc->rawAddr)) >= sizeof(loc->rawAddr)) {
            printf("bad parameter: addr is too long.\n");
            return failCreate(loc);
        }
        strcpy(loc->rawAddr, text);
        loc->port = port;
    }
    if ((option & QNNET_COPT_MUTEX) != 0) {
        loc->wrBufMutex = static_cast<QNThreadMutex*>(QNMalloc(g_QNNetMemPool, sizeof(QNThreadMutex)));
        if (loc->wrBufMutex == NULL || QNThreadMutexInit(loc->wrBufMutex) != 0) {
            printf("QNThreadMutexInit(loc->wrBufMutex) failed.\n");
            if (loc->wrBufMutex != NULL) {
                QNDealloc(g_QNNetMemPool, loc->wrBufMutex);
                loc->wrBufMutex = NULL;
            }
            return failCreate(loc);
        }
    }
    int sockType = 0;
    switch (type) {
    case QNNET_IPv4_UDP_LOCATOR:
        sockType = SOCK_DGRAM;
        break;
    case QNNET_IPv4_TCP_LISTEN_LOCATOR:
    case QNNET_IPv4_TCP_DATATRANS_LOCATOR:
        sockType = SOCK_STREAM;
        break;
    case QNNET_SHAREDMEM_LOCATOR:
        return loc;
    default:
        return failCreate(loc);
    }
    if ((option & QNNET_COPT_TEXTADDR) != 0) {
        if (QNNetTransTextAddr(QNNET_ADDR_IPv4, loc->rawAddr, loc->port, &loc->addr) == NULL) {
            printf("bad parameter: addr(%s) is no IPv4 address.\n", loc->rawAddr);
            return failCreate(loc);
        }
    } else if ((option & QNNET_COPT_NUMERICADDR) != 0) {
        if (address == NULL) {
            if (type == QNNET_IPv4_UDP_LOCATOR) {
                printf("bad parameter: addr is NULL.\n");
            }
            return failCreate(loc);
        }
        QN_UINT32 netAddr;
        memcpy(&netAddr, address, sizeof(netAddr));
        QNNetTransNumericAddr(QNNET_ADDR_IPv4, netAddr, 0, port, &loc->addr);
        QNNetAddrText(netAddr, loc->rawAddr);
        loc->port = port;
    }
    loc->socket = socket(AF_INET, sockType, sockType == SOCK_STREAM ? IPPROTO_TCP : 0);
    if (loc->socket < 0) {
        printf("create socket failed, errno(%d).\n", errno);
        return failCreate(loc);
    }
    if (sockType == SOCK_STREAM && (option & QNNET_COPT_NODELAY) != 0) {
        setNoDelay(loc->socket);
    }
    if (type != QNNET_IPv4_TCP_LISTEN_LOCATOR) {
        if (!resetIov(&loc->wrSysBufs, &loc->wrSysBufCount, QNNET_SYSBUF_COUNT) ||
            !resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, QNNET_SYSBUF_COUNT)) {
            return failCreate(loc);
        }
    }
    return loc;
}

QNNetECode QNNetMarkRecvDel(QNNetLocator* loc)
{
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    QNNetLocatorSetDel(loc, true);
    if (loc->socket >= 0) {
        QNNetCloseSocket(loc->socket);
        loc->socket = -1;
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetDeleteLocator(QNNetLocator* loc)
{
    if (loc == NULL) {
        return QNNET_SUCCEED;
    }
    QNNetECode ret = QNNET_SUCCEED;
    if (loc->socket >= 0 && QNNetCloseSocket(loc->socket) != 0) {
        ret = lastMapped();
    }
    loc->socket = -1;
    releaseLocator(loc);
    return ret;
}




QNNetECode QNNetGetAddrInfo(QNNetLocator* loc, QN_UINT32* port, char* text)
{
    if (loc == NULL || port == NULL) {
        return QNNET_EBADPARAM;
    }
    struct sockaddr_in sa;
    socklen_t len = sizeof(sa);
    memset(&sa, 0, sizeof(sa));
    if (getsockname(loc->socket, reinterpret_cast<struct sockaddr*>(&sa), &len) != 0) {
        return lastMapped();
    }
    *port = sa.sin_port;
    if (text != NULL) {
        QNNetAddrText(sa.sin_addr.s_addr, text);
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetBind(QNNetLocator* loc, QNNetSocksAddr* addr, QN_UINT32 option)
{
    (void)option;
    if (loc == NULL || loc->socket < 0) {
        return QNNET_EBADPARAM;
    }
    QNNetSocksAddr* rec = addr != NULL ? addr : &loc->addr;
    if ((rec->type & QNNET_ADDR_IPv4) == 0) {
        return QNNET_EBADPARAM;
    }
    if (bind(loc->socket, reinterpret_cast<struct sockaddr*>(&rec->sysAddr), sizeof(rec->sysAddr)) != 0) {
        return lastMapped();
    }
    if ((rec->port & 0xFFFFu) == 0) {
        QN_UINT32 chosen = 0;
        QNNetECode r = QNNetGetAddrInfo(loc, &chosen, NULL);
        if (r != QNNET_SUCCEED) {
            QNDDS_LOG(QNLOG_ERROR, "get port info failed(%d).", (int)r);
            return r;
        }
        rec->port = chosen;
        rec->sysAddr.sin_port = (in_port_t)chosen;
    }
    if (rec != &loc->addr) {
        loc->addr = *rec;
        QNNetAddrText(rec->addr.ulAddr[0], loc->rawAddr);
        loc->port = ntohs((QN_UINT16)rec->port);
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetListen(QNNetLocator* loc, QN_INT32 backlog, QN_UINT32 option)
{
    (void)option;
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    if (loc->type != QNNET_IPv4_TCP_LISTEN_LOCATOR) {
        return QNNET_ELOCTYPE;
    }
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    if (listen(loc->socket, backlog) != 0) {
        return QNNetLocatorIsDel(loc) ? QNNET_DELLOC : lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetAccept(QNNetLocator* listenLoc, QNNetLocator** newLoc, QN_UINT32 option, QNNetLocatorType type)
{
    if (listenLoc == NULL || newLoc == NULL) {
        return QNNET_EBADPARAM;
    }
    if (listenLoc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    QNNetLocator* loc = static_cast<QNNetLocator*>(QNMalloc(g_QNNetMemPool, sizeof(QNNetLocator)));
    if (loc == NULL) {
        return QNNET_ENOMEM;
    }
    memset(loc, 0, sizeof(*loc));
    loc->socket = -1;
    socklen_t len = sizeof(loc->addr.sysAddr);
    int fd = accept(listenLoc->socket, reinterpret_cast<struct sockaddr*>(&loc->addr.sysAddr), &len);
    if (fd < 0) {
        QNNetECode ret = lastMapped();
        QNDealloc(g_QNNetMemPool, loc);
        return ret;
    }
    loc->socket = fd;
    if ((option & QNNET_COPT_NODELAY) != 0) {
        setNoDelay(fd);
    }
    loc->type = type;
    QNNetUnicastFromSys(&loc->addr);
    loc->port = ntohs(loc->addr.sysAddr.sin_port);
    QNNetAddrText(loc->addr.addr.ulAddr[0], loc->rawAddr);
    loc->m_locThNum = -1;
    loc->ownListenLoc = listenLoc;
    if (!resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, QNNET_SYSBUF_COUNT)) {
        failCreate(loc);
        return QNNET_ENOMEM;
    }
    if (type == QNNET_IPv4_TCP_DATATRANS_LOCATOR) {
        loc->userKey = listenLoc->userKey;
        loc->userValue = listenLoc->userValue;
    }
    *newLoc = loc;
    return QNNET_SUCCEED;
}

QNNetECode QNNetConnect(QNNetLocator* loc, QNNetSocksAddr* addr, QN_UINT32 option)
{
    (void)option;
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    QNNetSocksAddr* rec = addr != NULL ? addr : &loc->addr;
    if ((rec->type & QNNET_ADDR_IPv4) == 0) {
        return QNNET_EADDRTYPE;
    }
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    if (connect(loc->socket, reinterpret_cast<struct sockaddr*>(&rec->sysAddr), sizeof(rec->sysAddr)) != 0) {
        return lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetSend(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count, const QNNetSocksAddr* addr,
                     QN_UINT32 option)
{
    (void)option;
    if (loc == NULL || buffers == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    switch (loc->type) {
    case QNNET_IPv4_UDP_LOCATOR:
        return sendUdp(loc, buffers, count, addr);
    case QNNET_IPv4_TCP_DATATRANS_LOCATOR:
        return sendTcp(loc, buffers, count);
    default:
        return QNNET_ELOCTYPE;
    }
}

QNNetECode QNNetRecv(QNNetLocator* loc, QNNetBuf* buffers, QN_UINT32 count, QN_UINT32* size, QNNetSocksAddr* source,
                     QN_UINT32 option)
{
    (void)option;
    if (loc == NULL || buffers == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    if (loc->type != QNNET_IPv4_UDP_LOCATOR && loc->type != QNNET_IPv4_TCP_DATATRANS_LOCATOR) {
        return QNNET_ELOCTYPE;
    }
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    QN_UINT32 n = count < loc->rdSysBufCount ? count : loc->rdSysBufCount;
    if (n == 0) {
        return QNNET_EBADPARAM;
    }
    const bool udp = loc->type == QNNET_IPv4_UDP_LOCATOR;
    if (udp && n == 1) {
        // One buffer: recvfrom costs the kernel less than recvmsg, which
        // shows in a thread that polls; MSG_TRUNC gives the true length.
        struct sockaddr_in* from = NULL;
        socklen_t fromLen = 0;
        if (source != NULL) {
            memset(source, 0, sizeof(*source));
            from = &source->sysAddr;
            fromLen = sizeof(source->sysAddr);
        }
        ssize_t r = recvfrom(loc->socket, buffers[0].content, buffers[0].length, MSG_TRUNC,
                             reinterpret_cast<struct sockaddr*>(from), from != NULL ? &fromLen : NULL);
        if (r < 0) {
            return lastMapped();
        }
        if ((size_t)r > buffers[0].length) {
            return QNNET_EMSGSIZE;
        }
        if (source != NULL) {
            QNNetUnicastFromSys(source);
        }
        if (size != NULL) {
            *size = (QN_UINT32)r;
        }
        return QNNET_SUCCEED;
    }
    struct msghdr* mh = &loc->rdSysBufs;
    for (QN_UINT32 i = 0; i < n; ++i) {
        mh->msg_iov[i].iov_base = buffers[i].content;
        mh->msg_iov[i].iov_len = buffers[i].length;
    }
    mh->msg_iovlen = n;
    mh->msg_control = NULL;
    mh->msg_controllen = 0;
    mh->msg_flags = 0;
    if (udp && source != NULL) {
        memset(source, 0, sizeof(*source));
        mh->msg_name = &source->sysAddr;
        mh->msg_namelen = sizeof(source->sysAddr);
    } else {
        mh->msg_name = NULL;
        mh->msg_namelen = 0;
    }
    ssize_t r = recvmsg(loc->socket, mh, 0);
    if (r < 0) {
        return lastMapped();
    }
    if (udp) {
        // A datagram larger than the buffers is refused, never handed on cut.
        if ((mh->msg_flags & MSG_TRUNC) != 0) {
            return QNNET_EMSGSIZE;
        }
        if (source != NULL) {
            QNNetUnicastFromSys(source);
        }
    } else if (source != NULL) {
        *source = loc->addr;
    }
    if (size != NULL) {
        *size = (QN_UINT32)r;
    }
    return QNNET_SUCCEED;
}


QNNetECode QNNetSelect(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                       const QNNetTimeVal* wait, QNNetOpt opt, QN_UINT32 flag)
{
    (void)flag;
    if (locs == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    int maxFd = -1;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] == NULL) {
            continue;
        }
        int s = locs[i]->socket;
        if (s < 0 || s >= FD_SETSIZE) {
            return QNNetPoll(locs, count, active, activeCount, wait, opt);
        }
        if (s > maxFd) {
            maxFd = s;
        }
    }
    fd_set mainSet;
    fd_set exSet;
    FD_ZERO(&mainSet);
    FD_ZERO(&exSet);
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] != NULL) {
            FD_SET(locs[i]->socket, &mainSet);
            FD_SET(locs[i]->socket, &exSet);
        }
    }
    struct timeval tv;
    struct timeval* tvp = NULL;
    if (wait != NULL) {
        tv.tv_sec = wait->sec;
        tv.tv_usec = wait->nanosec / 1000;
        tvp = &tv;
    }
    int r;
    switch (opt) {
    case QNNET_NOPT_SELWRLOCATOR:
        r = select(maxFd + 1, NULL, &mainSet, &exSet, tvp);
        break;
    case QNNET_NOPT_SELRDLOCATOR:
        r = select(maxFd + 1, &mainSet, NULL, &exSet, tvp);
        break;
    case QNNET_NOPT_SELWRLOCATORONLY:
        r = select(maxFd + 1, NULL, &mainSet, NULL, tvp);
        break;
    default:
        return QNNET_EBADPARAM;
    }
    if (r < 0) {
        return lastMapped();
    }
    if (active != NULL && activeCount != NULL) {
        QN_UINT32 k = 0;
        for (QN_UINT32 i = 0; i < count && r > 0; ++i) {
            if (locs[i] != NULL && FD_ISSET(locs[i]->socket, &mainSet)) {
                active[k++] = locs[i];
            }
        }
        *activeCount = k;
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetPoll(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                     const QNNetTimeVal* wait, QNNetOpt opt)
{
    if (locs == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    short want;
    switch (opt) {
    case QNNET_NOPT_SELWRLOCATOR:
    case QNNET_NOPT_SELWRLOCATORONLY:
        want = POLLOUT;
        break;
    case QNNET_NOPT_SELRDLOCATOR:
        want = POLLIN;
        break;
    default:
        return QNNET_EBADPARAM;
    }
    struct pollfd stackFds[s_maxStackPoll];
    QNNetLocator* stackOwners[s_maxStackPoll];
    struct pollfd* fds = stackFds;
    QNNetLocator** owners = stackOwners;
    if (count > s_maxStackPoll) {
        fds = static_cast<struct pollfd*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(struct pollfd))));
        owners = static_cast<QNNetLocator**>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(QNNetLocator*))));
        if (fds == NULL || owners == NULL) {
            if (fds != NULL) {
                QNDealloc(g_QNNetMemPool, fds);
            }
            if (owners != NULL) {
                QNDealloc(g_QNNetMemPool, owners);
            }
            QNDDS_LOG(QNLOG_ERROR, "malloc for targetfds failed(%u).", count);
            return QNNET_ELOCCOUNT;
        }
    }
    nfds_t nfds = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] == NULL) {
            continue;
        }
        fds[nfds].fd = locs[i]->socket;
        fds[nfds].events = want;
        fds[nfds].revents = 0;
        owners[nfds] = locs[i];
        ++nfds;
    }
    QNNetECode ret = QNNET_SUCCEED;
    int r = poll(fds, nfds, waitMs(wait));
    if (r < 0) {
        int e = errno;
        QNDDS_LOG(QNLOG_ERROR, "pool failed(%d %s).", e, strerror(e));
        ret = QNNetECodeMap(e);
    } else if (active != NULL && activeCount != NULL) {
        // Error and hang-up count as ready too: the reader then sees the
        // failure and drops the connection instead of every wait returning
        // at once with nothing read.
        const short broken = POLLERR | POLLHUP | POLLNVAL;
        QN_UINT32 k = 0;
        for (nfds_t i = 0; i < nfds; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents == want || (fds[i].revents & broken) != 0)) {
                active[k++] = owners[i];
            }
        }
        *activeCount = k;
    }
    if (fds != stackFds) {
        QNDealloc(g_QNNetMemPool, fds);
        QNDealloc(g_QNNetMemPool, owners);
    }
    return ret;
}

QNNetECode QNNetEpollCTL(QN_INT32 epfd, QNNetLocator* loc, QNNetEpollCtlMode mode)
{
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    struct epoll_event ev;
    memset(&ev, 0, sizeof(ev));
    switch (mode) {
    case QNNET_CTL_ADD:
        ev.events = EPOLLIN | EPOLLPRI;
        ev.data.ptr = loc;
        if (epoll_ctl(epfd, EPOLL_CTL_ADD, loc->socket, &ev) != 0) {
            return lastMapped();
        }
        return QNNET_SUCCEED;
    case QNNET_CTL_DEL:
        if (epoll_ctl(epfd, EPOLL_CTL_DEL, loc->socket, &ev) != 0) {
            QNNetECode code = lastMapped();
            return code == QNNET_EBADF ? QNNET_SUCCEED : code;
        }
        return QNNET_SUCCEED;
    case QNNET_CTL_MOD:
        return QNNET_SUCCEED;
    default:
        return QNNET_EBADPARAM;
    }
}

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
    int r = epoll_wait(epfd, ev, (int)count, waitMs(wait));
    if (r < 0) {
        ret = lastMapped();
    } else if (active != NULL && activeCount != NULL) {
        for (int i = 0; i < r; ++i) {
            active[i] = static_cast<QNNetLocator*>(ev[i].data.ptr);
        }
        *activeCount = (QN_UINT32)r;
    }
    if (ev != stackEv) {
        QNDealloc(g_QNNetMemPool, ev);
    }
    return ret;
}

namespace {

QNNetECode setInt(int sock, int level, int name, const void* k)
{
    if (k == NULL) {
        return QNNET_EOPTION;
    }
    int v = *static_cast<const QN_INT32*>(k);
    if (setsockopt(sock, level, name, &v, sizeof(v)) != 0) {
        return lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode joinGroup(int sock, QN_UINT32 group, QN_UINT32 iface)
{
    struct ip_mreq m;
    m.imr_multiaddr.s_addr = group;
    m.imr_interface.s_addr = iface;
    if (setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof(m)) != 0) {
        return lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode setMulticastIf(int sock, QN_UINT32 iface)
{
    struct in_addr a;
    a.s_addr = iface;
    if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof(a)) != 0) {
        // Linux always knows the option; qemu-user 7.2 refuses it. The
        // routing table then chooses the interface, as before the call.
        if (errno == ENOPROTOOPT) {
            return QNNET_SUCCEED;
        }
        return lastMapped();
    }
    return QNNET_SUCCEED;
}


}  // namespace

QNNetECode QNNetSetOption(QNNetLocator* loc, QNNetLocatorOpt option, const void* k, const void* v, QN_UINT32 flag)
{
    (void)flag;
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    const int s = loc->socket;
    switch (option) {
    case QNNET_LOPT_WRSYSBUFCOUNT:
    case QNNET_LOPT_RDSYSBUFCOUNT: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        QN_UINT32 n = *static_cast<const QN_UINT32*>(k);
        bool wr = option == QNNET_LOPT_WRSYSBUFCOUNT;
        QNNetMutexHold hold(wr ? loc->wrBufMutex : NULL);
        bool ok = wr ? resetIov(&loc->wrSysBufs, &loc->wrSysBufCount, n)
                     : resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, n);
        return ok ? QNNET_SUCCEED : QNNET_ENOMEM;
    }
    case QNNET_LOPT_NONBLOCK: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        int fl = fcntl(s, F_GETFL, 0);
        if (fl < 0) {
            return lastMapped();
        }
        fl = *static_cast<const QN_INT32*>(k) != 0 ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
        if (fcntl(s, F_SETFL, fl) != 0) {
            return lastMapped();
        }
        return QNNET_SUCCEED;
    }
    case QNNET_LOPT_REUSEADDR:
        return setInt(s, SOL_SOCKET, SO_REUSEADDR, k);
    case QNNET_LOPT_ADD_MEMBERSHIP_TEXTADDR: {
        QN_UINT32 group = 0;
        QN_UINT32 iface = INADDR_ANY;
        if (!QNNetDottedOnly(static_cast<const char*>(k), &group) ||
            (v != NULL && !QNNetParseDotted(static_cast<const char*>(v), &iface))) {
            return QNNET_EBADPARAM;
        }
        return joinGroup(s, group, iface);
    }
    case QNNET_LOPT_ADD_MEMBERSHIP_NUMERICADDR:
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        return joinGroup(s, *static_cast<const QN_UINT32*>(k),
                         v != NULL ? *static_cast<const QN_UINT32*>(v) : (QN_UINT32)INADDR_ANY);
    case QNNET_LOPT_SNDBUF:
        return setInt(s, SOL_SOCKET, SO_SNDBUF, k);
    case QNNET_LOPT_RCVBUF:
        return setInt(s, SOL_SOCKET, SO_RCVBUF, k);
    case QNNET_LOPT_MULTICASTIF_TEXTADDR: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        QN_UINT32 iface = 0;
        if (!QNNetDottedOnly(static_cast<const char*>(k), &iface)) {
            return QNNET_EBADPARAM;
        }
        return setMulticastIf(s, iface);
    }
    case QNNET_LOPT_MULTICASTIF_NUMERICADDR:
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        return setMulticastIf(s, *static_cast<const QN_UINT32*>(k));
    case QNNET_LOPT_BROADCAST:
        return setInt(s, SOL_SOCKET, SO_BROADCAST, k);
    case QNNET_LOPT_SET_TTL: {
        if (k == NULL || v == NULL) {
            return QNNET_EOPTION;
        }
        QN_UINT32 len = *static_cast<const QN_UINT32*>(v);
        if (len == 0 || len > sizeof(QN_INT32)) {
            return QNNET_EBADPARAM;
        }
        if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, k, len) != 0) {
            return lastMapped();
        }
        return QNNET_SUCCEED;
    }
    case QNNET_LOPT_PRIORITY:
        return setInt(s, SOL_SOCKET, SO_PRIORITY, k);
    default:
        return QNNET_EOPTION;
    }
}
