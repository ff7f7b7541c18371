#ifndef QNDDS_QNNETWORKSHARED_H
#define QNDDS_QNNETWORKSHARED_H
/* Helpers of the socket layer that its Linux and Windows halves share. */
#include "QNNetwork.h"

/* One element of a locator's gather or scatter array (see QNNetSysBufs). */
#ifdef _WIN32
typedef WSABUF QNNetSysIov;
#define QNNetSysIovSet(v, p, n) ((v).buf = (char*)(p), (v).len = (ULONG)(n))
#define QNNetSysIovLen(v) ((size_t)(v).len)
#define QNNetSysIovSkip(v, k) ((v).buf += (k), (v).len -= (ULONG)(k))
#else
typedef struct iovec QNNetSysIov;
#define QNNetSysIovSet(v, p, n) ((v).iov_base = (void*)(p), (v).iov_len = (size_t)(n))
#define QNNetSysIovLen(v) ((v).iov_len)
#define QNNetSysIovSkip(v, k) ((v).iov_base = (char*)(v).iov_base + (k), (v).iov_len -= (k))
#endif

void QNNetAddrText(QN_UINT32 netAddr, char* text);
QNNetSocksAddr* QNNetFillAddr(QN_UINT32 type, QN_UINT32 netAddr, QN_UINT32 port, QNNetSocksAddr* addr);
/* The unicast address record of a socket address the system filled in. */
void QNNetUnicastFromSys(QNNetSocksAddr* a);
bool QNNetParseDotted(const char* text, QN_UINT32* netAddr);
/* The system's dotted-decimal conversion (Linux: inet_aton's forms). */
bool QNNetSysDottedToAddr(const char* text, QN_UINT32* netAddr);
bool QNNetDottedOnly(const char* text, QN_UINT32* netAddr);
/* The optional pause of the UDP senders after every so many large sends. */
void QNNetPace(QN_UINT32 total);
QNNetECode QNNetLastMapped(void);
/* Sets an int option from *k (QNNET_EOPTION when k is null). */
QNNetECode QNNetSetIntOpt(QN_INT32 sock, int level, int name, const void* k);
/* Milliseconds of a wait; -1 (no limit) for none. */
int QNNetWaitMs(const QNNetTimeVal* wait);

/* What each platform's socket calls provide to the shared locator code.
 * Calls returning int give 0 on success; a failure leaves the system's
 * error for QNNetGetLastError. Socket handles returned are -1 on failure. */
QN_INT32 QNNetSysStartup(void);
QN_INT32 QNNetSysCleanup(void);
QN_INT32 QNNetSysSocket(int sockType);
int QNNetSysClose(QN_INT32 sock);
void QNNetSysShutdown(QN_INT32 sock);
void QNNetSysSetNoDelay(QN_INT32 sock);
int QNNetSysGetName(QN_INT32 sock, struct sockaddr_in* sa);
int QNNetSysBind(QN_INT32 sock, const struct sockaddr_in* sa);
int QNNetSysListen(QN_INT32 sock, QN_INT32 backlog);
int QNNetSysConnect(QN_INT32 sock, const struct sockaddr_in* sa);
QN_INT32 QNNetSysAccept(QN_INT32 sock, struct sockaddr_in* sa);
int QNNetSysSetOpt(QN_INT32 sock, int level, int name, const void* value, QN_UINT32 len);
QNNetECode QNNetSysSetNonBlock(QN_INT32 sock, bool on);
/* Whether a refused multicast-interface option is taken as success. */
bool QNNetSysMulticastIfUnknown(void);
/* The interface address of a text multicast-interface option. */
bool QNNetSysMulticastIfText(const char* text, QN_UINT32* iface);
QNNetECode QNNetSysSetPriority(QN_INT32 sock, const void* k);
/* select on a checked, non-empty locator array. */
QNNetECode QNNetSysSelect(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                          const QNNetTimeVal* wait, QNNetOpt opt);
/* One datagram gathered from `count` elements. */
QNNetECode QNNetSysSendTo(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* to);
/* The one datagram to each of n (at most QNNET_SEND_MANY) addresses; *sent
 * counts those that went before the first failure, whose error is returned. */
enum { QNNET_SEND_MANY = 16 };
QNNetECode QNNetSysSendToMany(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, const struct sockaddr_in* const* to,
                              QN_UINT32 n, QN_UINT32* sent);
/* One stream send of the elements; *sent is what the system took. */
QNNetECode QNNetSysSendStream(QN_INT32 sock, QNNetSysIov* iov, QN_UINT32 count, size_t* sent);
/* Waits until the socket takes more bytes; false on time-out or failure. */
bool QNNetSysWaitWritable(QN_INT32 sock, int ms);
/* One receive into the locator's first `n` read elements, filled from
 * `buffers`; a datagram larger than them is QNNET_EMSGSIZE. `from` (may be
 * null) takes the sender. */
QNNetECode QNNetSysRecv(QNNetLocator* loc, QNNetBuf* buffers, QN_UINT32 n, bool udp, struct sockaddr_in* from,
                        QN_UINT32* got);

class QNNetMutexHold {
public:
    explicit QNNetMutexHold(QNThreadMutex* m) : m_m(m)
    {
        if (m_m != NULL) {
            QNThreadMutexAcquire(m_m);
        }
    }
    ~QNNetMutexHold()
    {
        if (m_m != NULL) {
            QNThreadMutexRelease(m_m);
        }
    }
    QNNetMutexHold(const QNNetMutexHold&) = delete;
    QNNetMutexHold& operator=(const QNNetMutexHold&) = delete;

private:
    QNThreadMutex* m_m;
};

#endif /* QNDDS_QNNETWORKSHARED_H */
