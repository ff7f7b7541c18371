// Socket layer on Winsock 2.2 with select and WSAPoll; there is no epoll.
// select takes up to 4096 sockets (the set size is chosen before the first
// Winsock header).
#ifndef FD_SETSIZE
#define FD_SETSIZE 4096
#endif
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <mswsock.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"
#include "QNSleep.h"

bool g_QNNetInitialized = false;
QNMemPool* g_QNNetMemPool = NULL;

namespace {

SOCKET sys(QN_INT32 sock)
{
    return (SOCKET)(ULONG_PTR)(QN_UINT32)sock;
}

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

void setNoDelay(QN_INT32 sock)
{
    BOOL one = TRUE;
    (void)setsockopt(sys(sock), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
}

WSABUF* takeIov(QN_UINT32 count)
{
    return static_cast<WSABUF*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(WSABUF))));
}

// Gives a locator's buffer array a fresh element array of `count`.
bool resetIov(QNNetSysBufs* mh, QN_UINT32* count, QN_UINT32 newCount)
{
    if (mh->msg_iov != NULL) {
        QNDealloc(g_QNNetMemPool, mh->msg_iov);
    }
    memset(mh, 0, sizeof(*mh));
    *count = 0;
    if (newCount == 0) {
        return true;
    }
    WSABUF* v = takeIov(newCount);
    if (v == NULL) {
        return false;
    }
    memset(v, 0, newCount * sizeof(WSABUF));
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
        closesocket(sys(loc->socket));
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
    WSABUF stackIov[s_maxStackIov];
    WSABUF* iov = stackIov;
    if (count > s_maxStackIov) {
        iov = takeIov(count);
        if (iov == NULL) {
            return QNNET_ENOMEM;
        }
    }
    QN_UINT32 total = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        iov[i].buf = buffers[i].content;
        iov[i].len = buffers[i].length;
        total += buffers[i].length;
    }
    QNNetPace(total);
    QNNetECode ret = QNNET_SUCCEED;
    DWORD sent = 0;
    if (WSASendTo(sys(loc->socket), iov, count, &sent, 0, reinterpret_cast<const struct sockaddr*>(&dest->sysAddr),
                  sizeof(dest->sysAddr), NULL, NULL) != 0) {
        ret = lastMapped();
    }
    if (iov != stackIov) {
        QNDealloc(g_QNNetMemPool, iov);
    }
    return ret;
}

// Waits until the socket takes more bytes; false on time-out or failure.
bool waitWritable(QN_INT32 sock)
{
    WSAPOLLFD p;
    p.fd = sys(sock);
    p.events = POLLWRNORM;
    p.revents = 0;
    int r = WSAPoll(&p, 1, s_tcpSendStallMs);
    return r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

QNNetECode sendTcp(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count)
{
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    QNNetMutexHold hold(loc->wrBufMutex);
    const QN_UINT32 n = count + 1;
    WSABUF* iov = loc->wrSysBufs.msg_iov;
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
        iov[i + 1].buf = buffers[i].content;
        iov[i + 1].len = buffers[i].length;
        prefix += buffers[i].length;
    }
    iov[0].buf = reinterpret_cast<char*>(&prefix);
    iov[0].len = sizeof(prefix);
    const size_t want = (size_t)prefix + sizeof(prefix);
    size_t sent = 0;
    QN_UINT32 first = 0;
    QNNetECode ret = QNNET_SUCCEED;
    while (sent < want) {
        DWORD r = 0;
        if (WSASend(sys(loc->socket), iov + first, n - first, &r, 0, NULL, NULL) != 0) {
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
            shutdown(sys(loc->socket), SD_BOTH);
            ret = (code == QNNET_EWOULDBLOCK || code == QNNET_EAGAIN) ? QNNET_ETIMEDOUT : code;
            break;
        }
        sent += (size_t)r;
        size_t skip = (size_t)r;
        while (first < n && skip >= iov[first].len) {
            skip -= iov[first].len;
            ++first;
        }
        if (first < n && skip > 0) {
            iov[first].buf += skip;
            iov[first].len -= (ULONG)skip;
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
    if (!(inet_pton(AF_INET, text, &a) == 1)) {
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
        WSADATA data;
        int started = WSAStartup(MAKEWORD(2, 2), &data);
        if (started != 0) {
            delete pool;
            pthread_mutex_unlock(&s_initLock);
            return QNNetECodeMap(started);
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
        QN_INT32 r = WSACleanup() == 0 ? 0 : QNNetGetLastError();
        pthread_mutex_unlock(&s_initLock);
        return QNNetECodeMap(r);
    }
    pthread_mutex_unlock(&s_initLock);
    return QNNET_SUCCEED;
}

QN_INT32 QNNetGetLastError(void)
{
    return (QN_INT32)WSAGetLastError();
}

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
    default: return (QNNetECode)(206 + raw);
    }
}

QN_INT32 QNNetCloseSocket(QN_INT32 sock)
{
    shutdown(sys(sock), SD_BOTH);
    return closesocket(sys(sock));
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
    SOCKET sock = socket(AF_INET, sockType, sockType == SOCK_STREAM ? IPPROTO_TCP : 0);
    if (sock == INVALID_SOCKET) {
        printf("create socket failed, errno(%d).\n", QNNetGetLastError());
        return failCreate(loc);
    }
    loc->socket = (QN_INT32)(QN_UINT32)sock;
    if (sockType == SOCK_DGRAM) {
        // A port-unreachable answer to an earlier send must not fail the
        // next receive (Winsock reports it there as a reset).
        BOOL report = FALSE;
        DWORD got = 0;
        (void)WSAIoctl(sock, SIO_UDP_CONNRESET, &report, sizeof(report), NULL, 0, &got, NULL, NULL);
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
    int len = sizeof(sa);
    memset(&sa, 0, sizeof(sa));
    if (getsockname(sys(loc->socket), reinterpret_cast<struct sockaddr*>(&sa), &len) != 0) {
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
    if (bind(sys(loc->socket), reinterpret_cast<struct sockaddr*>(&rec->sysAddr), sizeof(rec->sysAddr)) != 0) {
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
        rec->sysAddr.sin_port = (u_short)chosen;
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
    if (listen(sys(loc->socket), backlog) != 0) {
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
    int len = sizeof(loc->addr.sysAddr);
    SOCKET accepted = accept(sys(listenLoc->socket), reinterpret_cast<struct sockaddr*>(&loc->addr.sysAddr), &len);
    if (accepted == INVALID_SOCKET) {
        QNNetECode ret = lastMapped();
        QNDealloc(g_QNNetMemPool, loc);
        return ret;
    }
    const QN_INT32 fd = (QN_INT32)(QN_UINT32)accepted;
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
    if (connect(sys(loc->socket), reinterpret_cast<struct sockaddr*>(&rec->sysAddr), sizeof(rec->sysAddr)) != 0) {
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
    WSABUF* iov = loc->rdSysBufs.msg_iov;
    for (QN_UINT32 i = 0; i < n; ++i) {
        iov[i].buf = buffers[i].content;
        iov[i].len = buffers[i].length;
    }
    struct sockaddr_in* from = NULL;
    int fromLen = 0;
    if (udp && source != NULL) {
        memset(source, 0, sizeof(*source));
        from = &source->sysAddr;
        fromLen = sizeof(source->sysAddr);
    }
    DWORD got = 0;
    DWORD flags = 0;
    // A datagram larger than the buffers fails with WSAEMSGSIZE: refused,
    // never handed on cut.
    if (WSARecvFrom(sys(loc->socket), iov, n, &got, &flags, reinterpret_cast<struct sockaddr*>(from),
                    from != NULL ? &fromLen : NULL, NULL, NULL) != 0) {
        return lastMapped();
    }
    if (udp) {
        if (source != NULL) {
            QNNetUnicastFromSys(source);
        }
    } else if (source != NULL) {
        *source = loc->addr;
    }
    if (size != NULL) {
        *size = (QN_UINT32)got;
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
    if (count > FD_SETSIZE) {
        QNDDS_LOG(QNLOG_ERROR, "too many sockets(%u) for select, max(%u).", count, (unsigned)FD_SETSIZE);
        return QNNET_ELOCCOUNT;
    }
    // The sets are large (4096 sockets each): kept per thread, not on the stack.
    static thread_local fd_set mainSet;
    static thread_local fd_set exSet;
    FD_ZERO(&mainSet);
    FD_ZERO(&exSet);
    bool any = false;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] != NULL && locs[i]->socket >= 0) {
            FD_SET(sys(locs[i]->socket), &mainSet);
            FD_SET(sys(locs[i]->socket), &exSet);
            any = true;
        }
    }
    if (!any) {
        // Winsock refuses a select without sockets.
        return QNNET_EINVAL;
    }
    const int maxFd = 0;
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
            if (locs[i] != NULL && locs[i]->socket >= 0 && FD_ISSET(sys(locs[i]->socket), &mainSet)) {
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
        want = POLLWRNORM;
        break;
    case QNNET_NOPT_SELRDLOCATOR:
        want = POLLRDNORM;
        break;
    default:
        return QNNET_EBADPARAM;
    }
    WSAPOLLFD stackFds[s_maxStackPoll];
    QNNetLocator* stackOwners[s_maxStackPoll];
    WSAPOLLFD* fds = stackFds;
    QNNetLocator** owners = stackOwners;
    if (count > s_maxStackPoll) {
        fds = static_cast<WSAPOLLFD*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(WSAPOLLFD))));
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
    ULONG nfds = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] == NULL) {
            continue;
        }
        fds[nfds].fd = sys(locs[i]->socket);
        fds[nfds].events = want;
        fds[nfds].revents = 0;
        owners[nfds] = locs[i];
        ++nfds;
    }
    QNNetECode ret = QNNET_SUCCEED;
    int r = WSAPoll(fds, nfds, waitMs(wait));
    if (r < 0) {
        int e = QNNetGetLastError();
        QNDDS_LOG(QNLOG_ERROR, "pool failed(%d %s).", e, "WSAPoll");
        ret = QNNetECodeMap(e);
    } else if (active != NULL && activeCount != NULL) {
        // Error and hang-up count as ready too: the reader then sees the
        // failure and drops the connection instead of every wait returning
        // at once with nothing read.
        const short broken = POLLERR | POLLHUP | POLLNVAL;
        QN_UINT32 k = 0;
        for (ULONG i = 0; i < nfds; ++i) {
            if (fds[i].fd != INVALID_SOCKET && ((fds[i].revents & want) != 0 || (fds[i].revents & broken) != 0)) {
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
    if (activeCount != NULL) {
        *activeCount = 0;
    }
    return QNNET_SUCCEED;
}

namespace {

QNNetECode setInt(QN_INT32 sock, int level, int name, const void* k)
{
    if (k == NULL) {
        return QNNET_EOPTION;
    }
    int v = *static_cast<const QN_INT32*>(k);
    if (setsockopt(sys(sock), level, name, reinterpret_cast<const char*>(&v), sizeof(v)) != 0) {
        return lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode joinGroup(QN_INT32 sock, QN_UINT32 group, QN_UINT32 iface)
{
    struct ip_mreq m;
    m.imr_multiaddr.s_addr = group;
    m.imr_interface.s_addr = iface;
    if (setsockopt(sys(sock), IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&m), sizeof(m)) != 0) {
        return lastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode setMulticastIf(QN_INT32 sock, QN_UINT32 iface)
{
    struct in_addr a;
    a.s_addr = iface;
    if (setsockopt(sys(sock), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&a), sizeof(a)) != 0) {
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
    const QN_INT32 s = loc->socket;
    switch (option) {
    case QNNET_LOPT_WRSYSBUFCOUNT:
    case QNNET_LOPT_RDSYSBUFCOUNT: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        QN_UINT32 n = *static_cast<const QN_UINT32*>(k);
        bool wr = option == QNNET_LOPT_WRSYSBUFCOUNT;
        // The changes of the send array are made under the platform's lock.
        QNNetMutexHold hold(wr ? loc->wrBufMutex : NULL);
        bool ok = wr ? resetIov(&loc->wrSysBufs, &loc->wrSysBufCount, n)
                     : resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, n);
        return ok ? QNNET_SUCCEED : QNNET_ENOMEM;
    }
    case QNNET_LOPT_NONBLOCK: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        u_long on = *static_cast<const QN_INT32*>(k) != 0 ? 1 : 0;
        if (ioctlsocket(sys(s), FIONBIO, &on) != 0) {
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
        // The dotted-decimal conversion, without further check.
        return setMulticastIf(s, (QN_UINT32)inet_addr(static_cast<const char*>(k)));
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
        if (setsockopt(sys(s), IPPROTO_IP, IP_MULTICAST_TTL, static_cast<const char*>(k), (int)len) != 0) {
            return lastMapped();
        }
        return QNNET_SUCCEED;
    }
    case QNNET_LOPT_PRIORITY:
        return QNNET_SUCCEED;
    default:
        return QNNET_EOPTION;
    }
}
