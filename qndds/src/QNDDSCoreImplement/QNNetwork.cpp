// Socket addresses of locators and the TCP send thread: the parts of the
// socket layer that need no system call of their own.
#include "QNNetwork.h"

#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSleep.h"

std::atomic<QN_UINT32> QNNetLocator::s_maxBatchSize(0);
std::atomic<QN_UINT32> QNNetLocator::s_minSubcontractSize(0);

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
            memset(rec, 0, sizeof(*rec));
        }
        rec->type = QNNET_ADDR_SHMEM;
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
        if (QNNetSocksAddrFromLocator(loc, &netAddr[*addrNum], ignoreAddr) == NULL) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                           "QNNetSocksAddrFromLocator(%s, %d) failed.", LocatorToString(loc), (int)ignoreAddr);
            QNLogReleaseLock();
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
            sendBuffer(NULL, 0);
            QNSleep(1);
        }
        join(0);
    }
    m_sendLocator = NULL;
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
        memcpy(m_buffers, buffers, bufferCount * sizeof(QNNetBuf));
    }
    m_bufferCount = buffers != NULL ? bufferCount : 0;
    QNSemaphorePost(&m_sendSema);
}

QNNetECode QNNetTCPSendThread::connect(QNNetSocksAddr* addr, QN_UINT32 option)
{
    return QNNetConnect(m_sendLocator, addr, option);
}

QNNetECode QNNetTCPSendThread::getAddr(QN_UINT32* port, char* addr)
{
    return QNNetGetAddrInfo(m_sendLocator, port, addr);
}
