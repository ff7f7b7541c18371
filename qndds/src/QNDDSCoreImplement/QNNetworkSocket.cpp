// Locators, sends, receives and options over the system calls that each
// platform's QNNetSys* functions provide (QNNetwork_unix.cpp, _win.cpp).
// Kept apart from QNNetwork.cpp so that the TCP send thread reaches
// QNNetSend across units, where a test may wrap it at link time.
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "QNLog.h"
#include "QNMemPoolImpl.h"

// Set together with g_QNNetMemPool by QNNetInit and cleared together by QNNetFinal, both under
// s_initLock.
bool g_QNNetInitialized = false;
// Source of the locators, their mutexes and their element arrays. Locators have to be deleted
// before QNNetFinal deletes the pool, since releaseLocator hands their memory back to it.
QNMemPool* g_QNNetMemPool = NULL;

namespace {

// Serialises QNNetInit and QNNetFinal, so two threads starting at once build one pool.
pthread_mutex_t s_initLock = PTHREAD_MUTEX_INITIALIZER;
// Hook that QNNetFinal runs before the pool goes; NULL means there is none.
void (*s_shmemFinalize)(void) = NULL;

// Longest wait for writability once part of a TCP message is out; matches
// the send time-out given to accepted connections.
const int s_tcpSendStallMs = 2000;

// A batch of 64 samples gathers some 200 pieces: such a send takes its list from the stack.
const QN_UINT32 s_maxStackIov = 256;

// Uninitialised elements from the pool, or NULL without memory. The caller fills them and returns
// them with QNDealloc to the same pool.
QNNetSysIov* takeIov(QN_UINT32 count)
{
    return static_cast<QNNetSysIov*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(QNNetSysIov))));
}

// Gives a locator's buffer array a fresh element array of `count`.
bool resetIov(QNNetSysBufs* mh, QN_UINT32* count, QN_UINT32 newCount)
{
    // The old array goes before the new one is sought, so a failed allocation leaves the locator
    // with none and a count of 0. sendTcp then takes a pooled list for each message, and QNNetRecv
    // answers QNNET_EBADPARAM. A newCount of 0 leads to the same state, but reports success.
    if (mh->msg_iov != NULL) {
        QNDealloc(g_QNNetMemPool, mh->msg_iov);
    }
    memset(mh, 0, sizeof(*mh));
    *count = 0;
    if (newCount == 0) {
        return true;
    }
    QNNetSysIov* v = takeIov(newCount);
    if (v == NULL) {
        return false;
    }
    memset(v, 0, newCount * sizeof(QNNetSysIov));
    mh->msg_iov = v;
    mh->msg_iovlen = newCount;
    *count = newCount;
    return true;
}

// Frees what the locator owns and then the locator itself, which must go last because it holds the
// other pointers. It does not close the socket; callers do that first. Members still NULL from the
// initial memset are skipped, so a half-built locator can be passed too.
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

// Undoes a partly built locator at any stage after its memset. The NULL result lets
// QNNetCreateLocator write "return failCreate(loc)"; QNNetAccept ignores it and returns its own
// code.
QNNetLocator* failCreate(QNNetLocator* loc)
{
    if (loc->socket >= 0) {
        QNNetSysClose(loc->socket);
    }
    releaseLocator(loc);
    return NULL;
}

// The gather array of a datagram: on the stack, or pooled when larger; NULL without memory.
QNNetSysIov* gatherIov(const QNNetBuf* buffers, QN_UINT32 count, QNNetSysIov* stackIov, QN_UINT32* total)
{
    // 256 buffers still fit the stack array, 257 take a pooled one. The caller tells them apart by
    // comparing the result with stackIov.
    QNNetSysIov* iov = count > s_maxStackIov ? takeIov(count) : stackIov;
    if (iov == NULL) {
        return NULL;
    }
    *total = 0;
    // The elements point at the caller's buffers and copy nothing, so the buffers must stay
    // unchanged until the send returns.
    for (QN_UINT32 i = 0; i < count; ++i) {
        QNNetSysIovSet(iov[i], buffers[i].content, buffers[i].length);
        *total += buffers[i].length;
    }
    return iov;
}

// The datagram of the buffers to each of n addresses: one plain send, or
// turns of at most QNNET_SEND_MANY; *sent counts those that went.
QNNetECode sendGathered(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                        const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent)
{
    // Held over all turns, so senders sharing the locator do not mix their batches. A locator made
    // without QNNET_COPT_MUTEX has a NULL mutex and is not locked.
    QNNetMutexHold hold(loc->wrBufMutex);
    QNNetSysIov stackIov[s_maxStackIov];
    QN_UINT32 total = 0;
    QNNetSysIov* iov = gatherIov(buffers, count, stackIov, &total);
    if (iov == NULL) {
        return QNNET_ENOMEM;
    }
    QNNetECode ret = QNNET_SUCCEED;
    // A single address skips the batch machinery; the loop below then does not run because it asks
    // for n > 1.
    if (n == 1) {
        QNNetPace(total);
        ret = QNNetSysSendTo(loc->socket, iov, count, &addrs[0]->sysAddr);
        *sent = ret == QNNET_SUCCEED ? 1 : 0;
    }
    const struct sockaddr_in* to[QNNET_SEND_MANY];
    // Relies on *sent being 0 on entry, as both callers set it, because it is also the index of
    // the next address. With n = 40 the turns carry 16, 16 and 8 addresses. A failed turn still
    // adds what went, so addrs[*sent] is then the address that failed.
    while (n > 1 && *sent < n && ret == QNNET_SUCCEED) {
        const QN_UINT32 left = n - *sent;
        const QN_UINT32 k = left < (QN_UINT32)QNNET_SEND_MANY ? left : (QN_UINT32)QNNET_SEND_MANY;
        for (QN_UINT32 i = 0; i < k; ++i) {
            // Paces once per datagram, as in the single send, although the whole turn leaves in
            // one call afterwards.
            QNNetPace(total);
            to[i] = &addrs[*sent + i]->sysAddr;
        }
        QN_UINT32 went = 0;
        ret = QNNetSysSendToMany(loc->socket, iov, count, to, k, &went);
        *sent += went;
    }
    if (iov != stackIov) {
        QNDealloc(g_QNNetMemPool, iov);
    }
    return ret;
}

// Sends one datagram to addr or, when that is NULL, to the address stored in the locator. A
// locator created without an address has type 0 there and is refused with QNNET_EADDRTYPE.
QNNetECode sendUdp(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count, const QNNetSocksAddr* addr)
{
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    const QNNetSocksAddr* dest = addr != NULL ? addr : &loc->addr;
    if ((dest->type & QNNET_ADDR_IPv4) == 0) {
        return QNNET_EADDRTYPE;
    }
    QN_UINT32 sent = 0;
    return sendGathered(loc, buffers, count, &dest, 1, &sent);
}

// Writes one frame: a 32-bit length in host byte order, then the buffers. The length counts the
// payload and not itself. The loop goes on until the whole frame is out or the connection is given
// up, since a stream send may take just a part. On success nothing of the frame is left for the
// caller to send.
QNNetECode sendTcp(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count)
{
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    // Taken before wrSysBufs is read, because QNNET_LOPT_WRSYSBUFCOUNT swaps that array under the
    // same mutex. Holding it to the end also keeps the frames of two senders from interleaving.
    QNNetMutexHold hold(loc->wrBufMutex);
    // One element more than the buffers, for the length prefix: an array of 64 serves messages of
    // up to 63 buffers.
    const QN_UINT32 n = count + 1;
    QNNetSysIov* iov = loc->wrSysBufs.msg_iov;
    bool pooled = false;
    // Locators from QNNetAccept have no send array, so their messages come this way.
    if (iov == NULL || loc->wrSysBufCount < n) {
        iov = takeIov(n);
        if (iov == NULL) {
            return QNNET_ENOMEM;
        }
        pooled = true;
    }
    QN_UINT32 prefix = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        QNNetSysIovSet(iov[i + 1], buffers[i].content, buffers[i].length);
        prefix += buffers[i].length;
    }
    // The element points at the local prefix, which is complete by now and lives until the loop
    // ends.
    QNNetSysIovSet(iov[0], &prefix, sizeof(prefix));
    const size_t want = (size_t)prefix + sizeof(prefix);
    size_t sent = 0;
    QN_UINT32 first = 0;
    QNNetECode ret = QNNET_SUCCEED;
    while (sent < want) {
        size_t r = 0;
        QNNetECode code = QNNetSysSendStream(loc->socket, iov + first, n - first, &r);
        if (code != QNNET_SUCCEED) {
            // Nothing is out yet, so the stream still stands at a frame boundary. The code goes
            // back as it is, and the caller may send the same message again.
            if (sent == 0) {
                ret = code;
                break;
            }
            // Part of the frame is out: wait for room (never spin with the
            // mutex held); if none comes, end the connection so the peer
            // never reads a torn frame followed by the next message.
            if ((code == QNNET_EWOULDBLOCK || code == QNNET_EAGAIN || code == QNNET_EINTR) &&
                (code == QNNET_EINTR || QNNetSysWaitWritable(loc->socket, s_tcpSendStallMs))) {
                continue;
            }
            // The shutdown ends the connection but leaves loc->socket open for its owner to
            // delete.
            QNNetSysShutdown(loc->socket);
            // A would-block code would read as "try again", which is wrong once the connection is
            // shut down, so it becomes a time-out.
            ret = (code == QNNET_EWOULDBLOCK || code == QNNET_EAGAIN) ? QNNET_ETIMEDOUT : code;
            break;
        }
        sent += r;
        size_t skip = r;
        // Moves past the elements that went out whole, then trims the one cut in the middle. With
        // buffers of 100 and 50 bytes, prefix is 150 and want is 154. If the first send takes 60,
        // the 4 prefix bytes use up element 0 and skip is 56; element 1 then starts 56 bytes
        // further on with 44 left. Elements of length 0 are passed as well, because skip >= 0
        // holds.
        while (first < n && skip >= QNNetSysIovLen(iov[first])) {
            skip -= QNNetSysIovLen(iov[first]);
            ++first;
        }
        if (first < n && skip > 0) {
            QNNetSysIovSkip(iov[first], skip);
        }
    }
    if (pooled) {
        QNDealloc(g_QNNetMemPool, iov);
    }
    return ret;
}

// Both addresses are in network byte order. An iface of INADDR_ANY leaves the choice of interface
// to the system.
QNNetECode joinGroup(QN_INT32 sock, QN_UINT32 group, QN_UINT32 iface)
{
    struct ip_mreq m;
    m.imr_multiaddr.s_addr = group;
    m.imr_interface.s_addr = iface;
    if (QNNetSysSetOpt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof(m)) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

QNNetECode setMulticastIf(QN_INT32 sock, QN_UINT32 iface)
{
    struct in_addr a;
    a.s_addr = iface;
    if (QNNetSysSetOpt(sock, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof(a)) != 0) {
        // Asked straight after the failed call, because the answer depends on the system error
        // that call left.
        if (QNNetSysMulticastIfUnknown()) {
            return QNNET_SUCCEED;
        }
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

}  // namespace

// Reads a QN_INT32 from k and passes it on as the int that these socket options expect.
QNNetECode QNNetSetIntOpt(QN_INT32 sock, int level, int name, const void* k)
{
    if (k == NULL) {
        return QNNET_EOPTION;
    }
    int v = *static_cast<const QN_INT32*>(k);
    if (QNNetSysSetOpt(sock, level, name, &v, sizeof(v)) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

// Has to follow the failed system call directly; a call in between, even a free, may replace the
// error.
QNNetECode QNNetLastMapped(void)
{
    return QNNetECodeMap(QNNetGetLastError());
}

int QNNetWaitMs(const QNNetTimeVal* wait)
{
    if (wait == NULL) {
        return -1;
    }
    // Drops fractions of a millisecond: 2 s and 500000000 ns give 2500, while 0 s and 999999 ns
    // give 0, which is a check without waiting.
    return wait->sec * 1000 + wait->nanosec / 1000000;
}

// The hook stays registered after QNNetFinal has run it, so it runs again after a later QNNetInit
// and QNNetFinal. Passing NULL removes it.
void QNNetSetShmemFinalize(void (*fn)(void))
{
    s_shmemFinalize = fn;
}

// Repeated calls succeed without effect and are not counted, so one QNNetFinal undoes any number
// of them. A failure leaves the layer uninitialised, and a later call may try again.
QN_INT32 QNNetInit(void)
{
    pthread_mutex_lock(&s_initLock);
    if (!g_QNNetInitialized) {
        QNMemPool* pool = new (std::nothrow) QNMemPool(true, 0);
        if (pool == NULL) {
            pthread_mutex_unlock(&s_initLock);
            return QNNET_ENOMEM;
        }
        QN_INT32 started = QNNetSysStartup();
        if (started != 0) {
            delete pool;
            pthread_mutex_unlock(&s_initLock);
            return QNNetECodeMap(started);
        }
        // Published only after the system startup succeeded, so a failed start leaves no pool
        // behind.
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
            // Runs while the pool still exists, so the hook can give memory back to it. It also
            // runs with s_initLock held, so it must not call QNNetInit or QNNetFinal, which would
            // lock the same non-recursive mutex again.
            s_shmemFinalize();
        }
        delete g_QNNetMemPool;
        g_QNNetMemPool = NULL;
        g_QNNetInitialized = false;
        QN_INT32 r = QNNetSysCleanup();
        pthread_mutex_unlock(&s_initLock);
        return QNNetECodeMap(r);
    }
    pthread_mutex_unlock(&s_initLock);
    return QNNET_SUCCEED;
}

// The shutdown comes first because on Linux close alone does not wake a thread blocked in a
// receive or accept on the socket. Its outcome is ignored; the result is that of the close.
QN_INT32 QNNetCloseSocket(QN_INT32 sock)
{
    QNNetSysShutdown(sock);
    return QNNetSysClose(sock);
}

// Builds a locator in steps: zeroed record, text address, mutex, address record, socket, element
// arrays. A failing step hands everything to failCreate and gives NULL. It neither binds nor
// connects. With neither address option set, loc->addr keeps type 0, so QNNetBind, QNNetConnect
// and QNNetSend then need an address of their own.
QNNetLocator* QNNetCreateLocator(QNNetLocatorType type, const void* address, QN_UINT32 port, QN_UINT32 option)
{
    QNNetLocator* loc = static_cast<QNNetLocator*>(QNMalloc(g_QNNetMemPool, sizeof(QNNetLocator)));
    if (loc == NULL) {
        printf("alloc QNNetLocator from g_QNNetMemPool failed.\n");
        return NULL;
    }
    memset(loc, 0, sizeof(*loc));
    loc->type = type;
    // The memset left 0 here, which is a valid descriptor; -1 keeps failCreate from closing a
    // socket that is not ours.
    loc->socket = -1;
    loc->m_locThNum = -1;
    if (address != NULL && (option & QNNET_COPT_TEXTADDR) != 0) {
        const char* text = static_cast<const char*>(address);
        // A text that fills rawAddr entirely is refused too, as its terminator would not fit.
        // strnlen stops at the array size, so an overlong text is not read to its end.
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
            // The mutex was not initialised, so it is freed here and set to NULL; otherwise
            // releaseLocator would destroy it.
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
    // Shared memory has no socket: the locator leaves with socket -1, no element arrays and no
    // address record, just the text in rawAddr if one was given.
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
        // The address is copied as four bytes in network order, so the caller's pointer needs no
        // alignment.
        memcpy(&netAddr, address, sizeof(netAddr));
        QNNetTransNumericAddr(QNNET_ADDR_IPv4, netAddr, 0, port, &loc->addr);
        QNNetAddrText(netAddr, loc->rawAddr);
        loc->port = port;
    }
    loc->socket = QNNetSysSocket(sockType);
    if (loc->socket < 0) {
        printf("create socket failed, errno(%d).\n", QNNetGetLastError());
        return failCreate(loc);
    }
    if (sockType == SOCK_STREAM && (option & QNNET_COPT_NODELAY) != 0) {
        QNNetSysSetNoDelay(loc->socket);
    }
    // A listening socket carries no data, so it gets no element arrays. If the second array fails,
    // failCreate frees the first.
    if (type != QNNET_IPv4_TCP_LISTEN_LOCATOR) {
        if (!resetIov(&loc->wrSysBufs, &loc->wrSysBufCount, QNNET_SYSBUF_COUNT) ||
            !resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, QNNET_SYSBUF_COUNT)) {
            return failCreate(loc);
        }
    }
    return loc;
}

// Ends the use of the socket but keeps the locator's memory, so threads that still hold the
// pointer can look at it. QNNetDeleteLocator frees it later.
QNNetECode QNNetMarkRecvDel(QNNetLocator* loc)
{
    if (loc == NULL) {
        return QNNET_EBADPARAM;
    }
    // Marked before the close, so a thread whose call fails because of the close finds the mark.
    // QNNetListen uses it to answer QNNET_DELLOC in place of the system's error.
    QNNetLocatorSetDel(loc, true);
    if (loc->socket >= 0) {
        QNNetCloseSocket(loc->socket);
        // Keeps QNNetDeleteLocator from closing the number again, which the system may have given
        // to another socket by then.
        loc->socket = -1;
    }
    return QNNET_SUCCEED;
}

// Frees the locator even when closing fails; the code only reports that failure. No other thread
// may still use the locator.
QNNetECode QNNetDeleteLocator(QNNetLocator* loc)
{
    if (loc == NULL) {
        return QNNET_SUCCEED;
    }
    QNNetECode ret = QNNET_SUCCEED;
    if (loc->socket >= 0 && QNNetCloseSocket(loc->socket) != 0) {
        // Fetched before releaseLocator, whose calls could change the system error.
        ret = QNNetLastMapped();
    }
    loc->socket = -1;
    releaseLocator(loc);
    return ret;
}

// Gives the local end of the socket, not the peer. The port comes back in network byte order.
QNNetECode QNNetGetAddrInfo(QNNetLocator* loc, QN_UINT32* port, char* text)
{
    if (loc == NULL || port == NULL) {
        return QNNET_EBADPARAM;
    }
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    if (QNNetSysGetName(loc->socket, &sa) != 0) {
        return QNNetLastMapped();
    }
    *port = sa.sin_port;
    if (text != NULL) {
        QNNetAddrText(sa.sin_addr.s_addr, text);
    }
    return QNNET_SUCCEED;
}

// Binds to addr or, when that is NULL, to the locator's own record. A given addr is also written
// to: it receives the chosen port.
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
    if (QNNetSysBind(loc->socket, &rec->sysAddr) != 0) {
        return QNNetLastMapped();
    }
    // Port 0 lets the system choose, and the real number is read back into the record. Zero looks
    // the same in either byte order, so the test needs no conversion.
    if ((rec->port & 0xFFFFu) == 0) {
        QN_UINT32 chosen = 0;
        QNNetECode r = QNNetGetAddrInfo(loc, &chosen, NULL);
        if (r != QNNET_SUCCEED) {
            QNDDS_LOG(QNLOG_ERROR, "get port info failed(%d).", (int)r);
            return r;
        }
        rec->port = chosen;
        rec->sysAddr.sin_port = (QN_UINT16)chosen;
    }
    if (rec != &loc->addr) {
        loc->addr = *rec;
        QNNetAddrText(rec->addr.ulAddr[0], loc->rawAddr);
        // rec->port is in network order and loc->port in host order. On a little-endian host, port
        // 7400 (0x1CE8) stands in rec as 0xE81C, and ntohs gives 7400 back.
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
    if (QNNetSysListen(loc->socket, backlog) != 0) {
        return QNNetLocatorIsDel(loc) ? QNNET_DELLOC : QNNetLastMapped();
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
    // Allocated before the accept, so without memory the connection stays queued for a later call.
    QNNetLocator* loc = static_cast<QNNetLocator*>(QNMalloc(g_QNNetMemPool, sizeof(QNNetLocator)));
    if (loc == NULL) {
        return QNNET_ENOMEM;
    }
    memset(loc, 0, sizeof(*loc));
    loc->socket = -1;
    const QN_INT32 fd = QNNetSysAccept(listenLoc->socket, &loc->addr.sysAddr);
    if (fd < 0) {
        // Read before QNDealloc can disturb the system error.
        QNNetECode ret = QNNetLastMapped();
        QNDealloc(g_QNNetMemPool, loc);
        return ret;
    }
    loc->socket = fd;
    if ((option & QNNET_COPT_NODELAY) != 0) {
        QNNetSysSetNoDelay(fd);
    }
    loc->type = type;
    // Derives the address record from the sockaddr that accept filled in; the text below is made
    // from that record, so this has to come first.
    QNNetUnicastFromSys(&loc->addr);
    loc->port = ntohs(loc->addr.sysAddr.sin_port);
    QNNetAddrText(loc->addr.addr.ulAddr[0], loc->rawAddr);
    loc->m_locThNum = -1;
    // A plain back pointer: releaseLocator does not free the listening locator.
    loc->ownListenLoc = listenLoc;
    if (!resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, QNNET_SYSBUF_COUNT)) {
        // Also closes the accepted socket, so the peer sees the connection end.
        failCreate(loc);
        return QNNET_ENOMEM;
    }
    // A data connection starts with the listener's user key and value, so its events can be
    // assigned as the listener's are.
    if (type == QNNET_IPv4_TCP_DATATRANS_LOCATOR) {
        loc->userKey = listenLoc->userKey;
        loc->userValue = listenLoc->userValue;
    }
    *newLoc = loc;
    return QNNET_SUCCEED;
}

// addr is used for this call and not stored in the locator. On a non-blocking socket a connection
// still under way comes back as QNNET_EINPROGRESS, not as success.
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
    if (QNNetSysConnect(loc->socket, &rec->sysAddr) != 0) {
        return QNNetLastMapped();
    }
    return QNNET_SUCCEED;
}

// For TCP, addr is ignored: the connection fixes the peer.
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

// Failures show in both results: *sent tells how many leading addresses were served, the code why
// it stopped. With n = 5 and addrs[2] NULL, two datagrams go, *sent is 2 and the code is
// QNNET_EADDRTYPE. A system failure keeps its own code. With n = 0 nothing is sent and the call
// succeeds.
QNNetECode QNNetSendToMany(QNNetLocator* loc, const QNNetBuf* buffers, QN_UINT32 count,
                           const QNNetSocksAddr* const* addrs, QN_UINT32 n, QN_UINT32* sent)
{
    *sent = 0;
    if (loc == NULL || buffers == NULL || count == 0 || (n != 0 && addrs == NULL)) {
        return QNNET_EBADPARAM;
    }
    if (loc->type != QNNET_IPv4_UDP_LOCATOR) {
        return QNNET_ELOCTYPE;
    }
    if (loc->socket < 0) {
        return QNNET_ELOCINIT;
    }
    QN_UINT32 usable = 0;  // those before the first unusable address go; it is the failure
    while (usable < n && addrs[usable] != NULL && (addrs[usable]->type & QNNET_ADDR_IPv4) != 0) {
        ++usable;
    }
    const QNNetECode ret = usable == 0 ? QNNET_SUCCEED : sendGathered(loc, buffers, count, addrs, usable, sent);
    return ret == QNNET_SUCCEED && *sent < n ? QNNET_EADDRTYPE : ret;
}

// One receive, with no knowledge of sendTcp's frames: on TCP it may deliver part of a frame or
// several, and the caller has to find the length prefixes. A TCP success with size 0 means that
// the peer has closed its side.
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
    // The read elements limit how many buffers one call can fill; further buffers stay untouched.
    // The limit is 0 after a read array was set to 0 or could not be allocated.
    QN_UINT32 n = count < loc->rdSysBufCount ? count : loc->rdSysBufCount;
    if (n == 0) {
        return QNNET_EBADPARAM;
    }
    const bool udp = loc->type == QNNET_IPv4_UDP_LOCATOR;
    struct sockaddr_in* from = NULL;
    if (udp && source != NULL) {
        memset(source, 0, sizeof(*source));
        from = &source->sysAddr;
    }
    QN_UINT32 got = 0;
    QNNetECode ret = QNNetSysRecv(loc, buffers, n, udp, from, &got);
    if (ret != QNNET_SUCCEED) {
        return ret;
    }
    if (udp) {
        if (source != NULL) {
            QNNetUnicastFromSys(source);
        }
    } else if (source != NULL) {
        *source = loc->addr;
    }
    if (size != NULL) {
        *size = got;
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
    return QNNetSysSelect(locs, count, active, activeCount, wait, opt);
}

// The meaning of k and v depends on the option: integers, addresses or text. Options that reach a
// system call report its failure, also for a locator whose socket is -1.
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
        // The read array has no lock, so no thread may be in QNNetRecv on this locator while it is
        // replaced.
        bool wr = option == QNNET_LOPT_WRSYSBUFCOUNT;
        // The send array changes only under the senders' lock.
        QNNetMutexHold hold(wr ? loc->wrBufMutex : NULL);
        bool ok = wr ? resetIov(&loc->wrSysBufs, &loc->wrSysBufCount, n)
                     : resetIov(&loc->rdSysBufs, &loc->rdSysBufCount, n);
        return ok ? QNNET_SUCCEED : QNNET_ENOMEM;
    }
    case QNNET_LOPT_NONBLOCK:
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        return QNNetSysSetNonBlock(s, *static_cast<const QN_INT32*>(k) != 0);
    case QNNET_LOPT_REUSEADDR:
        return QNNetSetIntOpt(s, SOL_SOCKET, SO_REUSEADDR, k);
    // k is the group and v the interface, both as text; without v the system chooses the
    // interface.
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
        return QNNetSetIntOpt(s, SOL_SOCKET, SO_SNDBUF, k);
    case QNNET_LOPT_RCVBUF:
        return QNNetSetIntOpt(s, SOL_SOCKET, SO_RCVBUF, k);
    case QNNET_LOPT_MULTICASTIF_TEXTADDR: {
        if (k == NULL) {
            return QNNET_EOPTION;
        }
        QN_UINT32 iface = 0;
        if (!QNNetSysMulticastIfText(static_cast<const char*>(k), &iface)) {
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
        return QNNetSetIntOpt(s, SOL_SOCKET, SO_BROADCAST, k);
    case QNNET_LOPT_SET_TTL: {
        if (k == NULL || v == NULL) {
            return QNNET_EOPTION;
        }
        // v gives the size of the value at k, because Linux takes this option as a single byte or
        // as an int. Sizes outside 1 to 4 are refused before k is read.
        QN_UINT32 len = *static_cast<const QN_UINT32*>(v);
        if (len == 0 || len > sizeof(QN_INT32)) {
            return QNNET_EBADPARAM;
        }
        if (QNNetSysSetOpt(s, IPPROTO_IP, IP_MULTICAST_TTL, k, len) != 0) {
            return QNNetLastMapped();
        }
        return QNNET_SUCCEED;
    }
    case QNNET_LOPT_PRIORITY:
        return QNNetSysSetPriority(s, k);
    default:
        return QNNET_EOPTION;
    }
}
