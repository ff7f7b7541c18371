// Socket addresses of locators and the TCP send thread: the parts of the
// socket layer that need no system call of their own.
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include <string.h>

#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSleep.h"

// Builds socket address records from text, numbers and locators, slows down UDP senders, and sends
// TCP data from a separate thread. The IPv4 conversions all end in QNNetFillAddr, which fills the
// caller's record or allocates one that the caller then owns. The send thread has a single request
// slot: sendBuffer fills it and posts m_sendSema, run() sends it, stores the result and posts the
// finish semaphore. The caller must wait for that signal before it reads the result or reuses the
// slot.
std::atomic<QN_UINT32> QNNetLocator::s_maxBatchSize(0);
std::atomic<QN_UINT32> QNNetLocator::s_minSubcontractSize(0);

// Shared by every UDP sender of the process; only the pacing reads it.
static std::atomic<QN_UINT32> s_sendCount(0);

void QNNetAddrText(QN_UINT32 netAddr, char* text)
{
    struct in_addr a;
    a.s_addr = netAddr;
    if (inet_ntop(AF_INET, &a, text, 16) == NULL) {
        text[0] = '\0';
    }
}

QNNetSocksAddr* QNNetFillAddr(QN_UINT32 type, QN_UINT32 netAddr, QN_UINT32 port, QNNetSocksAddr* addr)
{
    if (type != QNNET_ADDR_IPv4 && type != QNNET_ADDR_IPv4_UNICAST && type != QNNET_ADDR_IPv4_MULTICAST) {
        return NULL;
    }
    QNNetSocksAddr* rec = addr;
    if (rec == NULL) {
        rec = static_cast<QNNetSocksAddr*>(QNMalloc(g_QNNetMemPool, sizeof(QNNetSocksAddr)));
        if (rec == NULL) {
            return NULL;
        }
    }
    // This also clears kind and shmemInfo in a caller's record, so they have to be set after this
    // call.
    memset(rec, 0, sizeof(*rec));
    rec->addr.ulAddr[0] = netAddr;
    rec->port = htons((QN_UINT16)port);
    QN_UINT8 first = rec->addr.ucAddr[0];
    rec->type = (first >= 224 && first <= 239) ? QNNET_ADDR_IPv4_MULTICAST : QNNET_ADDR_IPv4_UNICAST;
    rec->sysAddr.sin_family = AF_INET;
    rec->sysAddr.sin_port = (QN_UINT16)rec->port;
    rec->sysAddr.sin_addr.s_addr = netAddr;
    return rec;
}

// The unicast address record of a socket address the system filled in.
void QNNetUnicastFromSys(QNNetSocksAddr* a)
{
    a->type = QNNET_ADDR_IPv4_UNICAST;
    a->addr.ulAddr[0] = a->sysAddr.sin_addr.s_addr;
    a->port = a->sysAddr.sin_port;
}

// A dotted IPv4 text of at most 15 characters; the empty text is the
// wildcard. A text that does not convert is refused, never taken as
// 255.255.255.255.
bool QNNetParseDotted(const char* text, QN_UINT32* netAddr)
{
    if (text == NULL || text[0] == '\0') {
        *netAddr = 0;
        return true;
    }
    // strnlen stops after 16 bytes, so an overlong text is refused without being read to its end.
    if (strnlen(text, 16) > 15) {
        return false;
    }
    return QNNetSysDottedToAddr(text, netAddr);
}

// With m_udpDelayCount at 10, nine sends of at least m_udpDelaySize pass freely, then the tenth
// resets the counter and sleeps. Smaller sends are not counted, and a count of 0 turns pacing off.
void QNNetPace(QN_UINT32 total)
{
    const QNDDSSystemConfig& cfg = g_qnddsSysConfig;
    if (cfg.m_udpDelayCount == 0 || total < cfg.m_udpDelaySize) {
        return;
    }
    // Relaxed order is enough because the counter guards no other data; with concurrent senders
    // the spacing is approximate.
    QN_UINT32 n = s_sendCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n < cfg.m_udpDelayCount) {
        return;
    }
    s_sendCount.store(0, std::memory_order_relaxed);
    if (cfg.m_udpDelayMode == 0) {
        QNUSleep(cfg.m_udpDelayTime);
    } else if (cfg.m_udpDelayMode == 1) {
        QNSyncSleep(cfg.m_udpDelayTime);
    } else {
        QNForSleep(cfg.m_udpDelayTime);
    }
}

// Refuses the null or empty text that QNNetParseDotted would accept as the wildcard.
bool QNNetDottedOnly(const char* text, QN_UINT32* netAddr)
{
    return text != NULL && text[0] != '\0' && QNNetParseDotted(text, netAddr);
}

QNNetSocksAddr* QNNetTransTextAddr(QN_UINT32 type, const char* text, QN_UINT32 port, QNNetSocksAddr* addr)
{
    QN_UINT32 netAddr = 0;
    if (!QNNetParseDotted(text, &netAddr)) {
        // Null can mean a bad text here, or an unsupported type or failed allocation in
        // QNNetFillAddr.
        return NULL;
    }
    return QNNetFillAddr(type, netAddr, port, addr);
}

QNNetSocksAddr* QNNetTransNumericAddr(QN_UINT32 type, QN_UINT64 lowAddr, QN_UINT64 extAddr, QN_UINT32 port,
                                      QNNetSocksAddr* addr)
{
    (void)extAddr;
    // Just the low 32 bits are used, and they must already be in network order.
    return QNNetFillAddr(type, (QN_UINT32)lowAddr, port, addr);
}

QNNetECode QNNetDeleteAddr(QNNetSocksAddr* addr)
{
    if (addr != NULL) {
        // The record must come from g_QNNetMemPool; never pass one that lives on the stack or
        // inside an array.
        QNDealloc(g_QNNetMemPool, addr);
    }
    return QNNET_SUCCEED;
}

QNNetECode QNNetDataSendBatchFlush(QNNetLocator* loc)
{
    return loc == NULL ? QNNET_EBADPARAM : QNNET_SUCCEED;
}

QNNetSocksAddr* QNNetSocksAddrFromLocator(const Locator_t* locator, QNNetSocksAddr* netAddr, bool ignoreAddr)
{
    if (locator == NULL) {
        return NULL;
    }
    if (locator->kind == LOCATOR_KIND_UDPv4 || locator->kind == LOCATOR_KIND_TCPv4) {
        QN_UINT32 ip = 0;
        if (!ignoreAddr) {
            memcpy(&ip, locator->address + 12, sizeof(ip));
        }
        QNNetSocksAddr* rec = QNNetTransNumericAddr(QNNET_ADDR_IPv4, ip, 0, locator->port, netAddr);
        if (rec != NULL) {
            // Set last, because QNNetFillAddr zeroes the record.
            rec->kind = locator->kind;
        }
        return rec;
    }
    if (locator->kind == LOCATOR_KIND_SHMEM) {
        QNNetSocksAddr* rec = netAddr;
        if (rec == NULL) {
            rec = static_cast<QNNetSocksAddr*>(QNMalloc(NULL, sizeof(QNNetSocksAddr)));
            if (rec == NULL) {
                QNDDS_LOG(QNLOG_ERROR, "malloc for QNNetSocksAddr failed.");
                return NULL;
            }
            // Only a new record is cleared; one from the caller keeps its other fields.
            memset(rec, 0, sizeof(*rec));
        }
        rec->type = QNNET_ADDR_SHMEM;
        // Stored without htons, unlike the IPv4 port.
        rec->port = locator->port;
        rec->kind = locator->kind;
        return rec;
    }
    QNDDS_LOG(QNLOG_WARNING, "unsupported transport kind(%d).", (int)locator->kind);
    return NULL;
}

bool QNNetSocksAddrsFromLocatorList(const LocatorList_t* locator, QNNetSocksAddr* netAddr, QN_UINT32* addrNum,
                                    bool ignoreAddr, bool includeConnectLoc)
{
    if (locator == NULL || netAddr == NULL || addrNum == NULL) {
        return false;
    }
    QN_UINT32 size = locator->m_size;
    for (QN_UINT32 i = 0; i < size; ++i) {
        const Locator_t* loc = LocatorListConstAt(locator, i);
        if (loc == NULL) {
            continue;
        }
        if (loc->kind == LOCATOR_KIND_TCPv4 && !includeConnectLoc) {
            continue;
        }
        // Records are appended from *addrNum on, so the caller must initialise it and leave room
        // for m_size more. Starting at 2, three locators with one TCP entry skipped fill slots 2
        // and 3 and leave 4.
        if (QNNetSocksAddrFromLocator(loc, &netAddr[*addrNum], ignoreAddr) == NULL) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                           "QNNetSocksAddrFromLocator(%s, %d) failed.", LocatorToString(loc), (int)ignoreAddr);
            QNLogReleaseLock();
            // Records converted before the failure stay in the array and remain counted.
            return false;
        }
        ++*addrNum;
    }
    return true;
}

QNNetTCPSendThread::QNNetTCPSendThread(QNNetLocator* locator, QNSemaphore* finishSema)
    : QNThread("QNUnSpecifed"),
      m_sendLocator(locator),
      m_finishSema(finishSema),
      m_bufferCount(0),
      m_sendStop(false),
      m_sendRst(QNNET_SUCCEED)
{
    memset(m_buffers, 0, sizeof(m_buffers));
    QNSemaphoreInit(&m_sendSema, 0, 1, NULL, true);
}

QNNetTCPSendThread::~QNNetTCPSendThread()
{
    m_bRun = false;
    // A thread that never ran has nothing to wake.
    if (m_threadId != 0) {
        while (!m_sendStop.load()) {
            // This empty request sets m_bufferCount to 0, so earlier requests must have finished.
            // run() still posts m_finishSema for it, so that semaphore must outlive this object.
            sendBuffer(NULL, 0);
            QNSleep(1);
        }
        join(0);
    }
    m_sendLocator = NULL;
    // Destroyed after the join, when run() can no longer be using it.
    QNSemaphoreDestroy(&m_sendSema);
}

void QNNetTCPSendThread::run()
{
    // The flag is read once a request is taken: the destructor clears it
    // before its wake-up request, so that request is always served and
    // signals the finish semaphore exactly once.
    for (;;) {
        QNSemaphoreTake(&m_sendSema);
        const bool last = !m_bRun;
        // Stored before the post, so the woken caller finds the result of its own request.
        m_sendRst = QNNetSend(m_sendLocator, m_buffers, m_bufferCount, NULL, 0);
        if (m_finishSema != NULL) {
            QNSemaphorePost(m_finishSema);
        }
        if (last) {
            break;
        }
    }
    m_sendStop = true;
}

void QNNetTCPSendThread::sendBuffer(const QNNetBuf* buffers, QN_UINT32 bufferCount)
{
    if (bufferCount > MAX_BUFFERS) {
        // The request holds 16 elements; a longer one is refused whole.
        m_sendRst = QNNET_EBADPARAM;
        if (m_finishSema != NULL) {
            QNSemaphorePost(m_finishSema);
        }
        return;
    }
    if (buffers != NULL && bufferCount > 0) {
        // Copies pointers and lengths, not the bytes they refer to.
        memcpy(m_buffers, buffers, bufferCount * sizeof(QNNetBuf));
    }
    m_bufferCount = buffers != NULL ? bufferCount : 0;
    // Posted last, since the thread may read the slot at once.
    QNSemaphorePost(&m_sendSema);
}

QNNetECode QNNetTCPSendThread::connect(QNNetSocksAddr* addr, QN_UINT32 option)
{
    // Runs on the calling thread and does not wait for a pending send.
    return QNNetConnect(m_sendLocator, addr, option);
}

QNNetECode QNNetTCPSendThread::getAddr(QN_UINT32* port, char* addr)
{
    return QNNetGetAddrInfo(m_sendLocator, port, addr);
}
