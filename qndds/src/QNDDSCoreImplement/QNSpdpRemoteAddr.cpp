// Remote participants' send addresses and the reachability probe that puts
// their reachable unicast addresses first.
#include "QNSpdpRemoteAddr.h"

#include <string.h>
#include <time.h>

#include "QNNetRecvThread.h"
#include "QNSedpRemote.h"
#include "QNSpdp.h"
#include "QNTypeToString.h"
#include "QosLog.h"
#include "SystemConfiguration.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNSpdpRemoteAddr";

#define ADDR_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

// Time the probes of the association running on this thread may still take;
// negative outside an association (each probe then gets the whole time-out).
static thread_local QN_INT64 t_probeBudgetMs = -1;

void QNSpdpProbeBudgetReset(QNSpdp*)
{
    t_probeBudgetMs = (QN_INT64)g_qnddsSysConfig.m_auto_sort_timeout;
}

static QN_INT64 monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static const char* localOf(QNSpdp* spdp)
{
    return spdp ? GuidPrefixToString(&spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix) : "";
}

static void closeSlot(QNNetLocator** slot)
{
    if (*slot) {
        QNNetDeleteLocator(*slot);
        *slot = NULL;
    }
}

QN_INT32 QNSpdpSortConnections(QNSpdp* spdp, QNNetLocator** cand, QN_UINT32 n, QNNetLocator** active,
                               QN_UINT32* activeNum, const GUID_t* remote)
{
    if (n == 0) return 0;
    *activeNum = 0;
    for (QN_UINT32 i = 0; i < n; i++) {
        if (!cand[i]) continue;
        cand[i]->userKey = i;
        QN_UINT32 on = 1;
        QNNetECode rc = QNNetSetOption(cand[i], QNNET_LOPT_NONBLOCK, &on, NULL, 0);
        if (rc != QNNET_SUCCEED) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) set non-block option to connect socket at(%u) for remote(%s) failed(%d).",
                     localOf(spdp), (unsigned)i, GuidToString(remote), (int)rc);
            closeSlot(&cand[i]);
            continue;
        }
        rc = QNNetConnect(cand[i], NULL, 0);
        if (rc != QNNET_SUCCEED && rc != QNNET_EWOULDBLOCK && rc != QNNET_EINPROGRESS) closeSlot(&cand[i]);
    }
    QN_INT64 remaining = t_probeBudgetMs >= 0 ? t_probeBudgetMs : (QN_INT64)g_qnddsSysConfig.m_auto_sort_timeout;
    for (;;) {
        bool any = false;
        for (QN_UINT32 i = 0; i < n; i++) any = any || cand[i] != NULL;
        QNNetTimeVal wait;
        wait.sec = (QN_INT32)(remaining / 1000);
        wait.nanosec = (QN_INT32)((remaining % 1000) * 1000000);
        QN_UINT32 count = 0;
        for (QN_UINT32 i = 0; i < n; i++) active[i] = NULL;
        const QN_INT64 start = monotonicMs();
        QNNetECode rc = any ? QNNetSelect(cand, n, active, &count, &wait, QNNET_NOPT_SELWRLOCATOR, 0) : QNNET_ETIMEDOUT;
        const QN_INT64 took = monotonicMs() - start;
        remaining = remaining > took ? remaining - took : 0;
        if (t_probeBudgetMs >= 0) t_probeBudgetMs = remaining;
        if (rc != QNNET_SUCCEED || count == 0) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) can not find available tcp/ip locators for remote(%s) in (%d %u) netRet(%d)",
                     localOf(spdp), GuidToString(remote), wait.sec, (unsigned)wait.nanosec, (int)rc);
            return -1;
        }
        QN_UINT32 ok = 0;
        char empty = 0;
        QNNetBuf buf = {&empty, 0};
        for (QN_UINT32 k = 0; k < count; k++) {
            QNNetLocator* loc = active[k];
            if (!loc) continue;
            if (QNNetSend(loc, &buf, 1, NULL, 0) != QNNET_SUCCEED) {
                QN_UINT32 slot = loc->userKey;
                active[k] = NULL;
                if (slot < n) closeSlot(&cand[slot]);
                continue;
            }
            ok++;
        }
        if (ok > 0) {
            *activeNum = count;
            return 0;
        }
    }
}

QN_INT32 QNSpdpSortLocatorList(QNSpdp* spdp, const QN_UINT8 version[2], const GUID_t* remote, LocatorList_t* list,
                               QN_UINT32 port)
{
    if (!g_qnddsSysConfig.m_enable_autosort || !list || (version[0] == 0 && version[1] == 0) || list->m_size <= 1)
        return 0;
    // bounded: a peer announcing many addresses cannot make us open many sockets
    const QN_UINT32 n = list->m_size < QNSPDP_MAX_PROBE_CANDIDATES ? list->m_size : QNSPDP_MAX_PROBE_CANDIDATES;
    QNNetLocator** cand = (QNNetLocator**)QNMalloc(NULL, n * (QN_UINT32)sizeof(QNNetLocator*));
    QNNetLocator** active = (QNNetLocator**)QNMalloc(NULL, n * (QN_UINT32)sizeof(QNNetLocator*));
    if (!cand || !active) {
        ADDR_LOG(QNLOG_WARNING, "local(%s) malloc connection locators(%p %p %u) for participant(%s) failed.",
                 localOf(spdp), (void*)cand, (void*)active, (unsigned)n, GuidToString(remote));
        QNDealloc(NULL, cand);
        QNDealloc(NULL, active);
        return 0;
    }
    memset(cand, 0, n * sizeof(QNNetLocator*));
    memset(active, 0, n * sizeof(QNNetLocator*));
    QN_UINT32 made = 0;
    for (QN_UINT32 i = 0; i < n; i++) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (!l || (l->kind != LOCATOR_KIND_UDPv4 && l->kind != LOCATOR_KIND_UDPv6 && l->kind != LOCATOR_KIND_TCPv4 &&
                   l->kind != LOCATOR_KIND_TCPv6))
            continue;
        cand[i] = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, l->address + 12, port, QNNET_COPT_NUMERICADDR);
        if (!cand[i]) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) create tcp data trans locator at(%u) for remote(%s) failed.",
                     localOf(spdp), (unsigned)i, GuidToString(remote));
            continue;
        }
        made++;
    }
    if (made > 0) {
        QN_UINT32 activeNum = 0;
        QN_INT32 rc = QNSpdpSortConnections(spdp, cand, n, active, &activeNum, remote);
        if (rc < 0) {
            char* text = LocatorListToString(list);
            ADDR_LOG(QNLOG_WARNING, "local (%s) sort connection for remote(%s) locators(%s) failed(%d)", localOf(spdp),
                     GuidToString(remote), text ? text : "", (int)rc);
            QNDealloc(NULL, text);
        } else {
            QN_UINT32 front = 0;
            for (QN_UINT32 k = 0; k < activeNum; k++) {
                if (!active[k]) continue;
                QN_UINT32 at = active[k]->userKey;
                Locator_t* a = LocatorListAt(list, front);
                Locator_t* b = LocatorListAt(list, at);
                if (a && b && a != b) {
                    Locator_t t = *a;
                    *a = *b;
                    *b = t;
                }
                front++;
            }
        }
        for (QN_UINT32 i = 0; i < n; i++) closeSlot(&cand[i]);
    }
    QNDealloc(NULL, cand);
    QNDealloc(NULL, active);
    return 0;
}

QN_INT32 QNSpdpRemoteAddrInfoFinilize(QNSpdpRemoteAddrInfo* info)
{
    if (!info) return 0;
    QNDealloc(NULL, info->m_locators);
    info->m_locators = NULL;
    info->m_locatorNum = 0;
    if (info->m_connectionLocators) {
        for (QN_UINT32 i = 0; i < info->m_connectionLocatorNum; i++) closeSlot(&info->m_connectionLocators[i]);
        info->m_connectionLocatorNum = 0;
        QNDealloc(NULL, info->m_connectionLocators);
        info->m_connectionLocators = NULL;
    }
    return 0;
}

static QN_UINT32 sizeOf(const LocatorList_t* l)
{
    return l ? l->m_size : 0;
}

QN_INT32 QNSpdpRemoteAddrInfoInitial(QNSpdpRemoteAddrInfo* info, const DiscoveryDPInfo* dpInfo, QNSpdp* spdp,
                                     const GUID_t* remote, const LocatorList_t* unicast,
                                     const LocatorList_t* multicast)
{
    memset(info, 0, sizeof(*info));
    const QN_UINT32 n = sizeOf(unicast) + sizeOf(multicast);
    const QN_UINT32 slots = n > 0 ? n : 1;
    QNNetSocksAddr* addrs = (QNNetSocksAddr*)QNMalloc(NULL, slots * (QN_UINT32)sizeof(QNNetSocksAddr));
    if (!addrs) {
        ADDR_LOG(QNLOG_ERROR, "local(%s) process remote(%s) alloc memory for locators(%u) failed.", localOf(spdp),
                 GuidToString(remote), (unsigned)n);
        return -1;
    }
    memset(addrs, 0, slots * sizeof(QNNetSocksAddr));
    QNNetLocator** cand = (QNNetLocator**)QNMalloc(NULL, slots * (QN_UINT32)sizeof(QNNetLocator*));
    QNNetLocator** active = (QNNetLocator**)QNMalloc(NULL, slots * (QN_UINT32)sizeof(QNNetLocator*));
    if (!cand || !active) {
        ADDR_LOG(QNLOG_ERROR, "local(%s) process remote(%s) alloc memory for connectionsLocators(%u) failed.",
                 localOf(spdp), GuidToString(remote), (unsigned)n);
        QNDealloc(NULL, addrs);
        QNDealloc(NULL, cand);
        QNDealloc(NULL, active);
        return -2;
    }
    memset(cand, 0, slots * sizeof(QNNetLocator*));
    memset(active, 0, slots * sizeof(QNNetLocator*));
    if (spdp && dpInfo &&
        QNPropertyListIsSameNode(&spdp->m_selfPartData.m_dcpsData.property_list,
                                 &dpInfo->m_pData.m_dcpsData.property_list))
        info->m_useShmem = unicast && LocatorListContainsKind(unicast, LOCATOR_KIND_SHMEM);
    QN_UINT32 skipped = 0, candNum = 0;
    for (QN_UINT32 i = 0; i < sizeOf(unicast); i++) {
        const Locator_t* l = LocatorListConstAt(unicast, i);
        if (!l) continue;
        if (l->kind == LOCATOR_KIND_SHMEM && !info->m_useShmem) {
            skipped++;
            continue;
        }
        if (!QNNetSocksAddrFromLocator(l, &addrs[info->m_locatorNum], false)) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) transform locator(%s) for writer(%s) failed.", localOf(spdp),
                     LocatorToString(l), GuidToString(remote));
            if (l->kind == LOCATOR_KIND_RAPIDIO) skipped++;
            continue;
        }
        info->m_locatorNum++;
        if (l->kind != LOCATOR_KIND_TCPv4 || candNum >= QNSPDP_MAX_PROBE_CANDIDATES) continue;
        QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, l->address + 12, l->port,
                                               QNNET_COPT_NUMERICADDR);
        if (!loc) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) create locator(%s) for writer(%s) failed.", localOf(spdp),
                     LocatorToString(l), GuidToString(remote));
            continue;
        }
        QN_INT32 r = QNNetTCPListenThread::setTimeoutOption(loc, false);
        if (r != 0) ADDR_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setTimeoutOption failed(%d).", (int)r);
        r = QNNetTCPListenThread::setKeepAliveOption(loc, false);
        if (r != 0) ADDR_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setKeepAliveOption failed(%d).", (int)r);
        cand[candNum++] = loc;
    }
    if (candNum > 0) {
        QN_UINT32 activeNum = 0;
        QN_INT32 rc = QNSpdpSortConnections(spdp, cand, candNum, active, &activeNum, remote);
        if (rc < 0) {
            char* text = LocatorListToString(unicast);
            ADDR_LOG(QNLOG_WARNING, "local (%s) sort connection for remote(%s) locators(%s) failed(%d)", localOf(spdp),
                     GuidToString(remote), text ? text : "", (int)rc);
            QNDealloc(NULL, text);
            for (QN_UINT32 i = 0; i < candNum; i++) closeSlot(&cand[i]);
        } else {
            for (QN_UINT32 k = 0; k < activeNum; k++) {
                QNNetLocator* loc = active[k];
                if (!loc) continue;
                QN_UINT32 off = 0;
                QNNetECode e = QNNetSetOption(loc, QNNET_LOPT_NONBLOCK, &off, NULL, 0);
                if (e != QNNET_SUCCEED)
                    ADDR_LOG(QNLOG_WARNING,
                             "local(%s) revert non-block option to connect socket at(%s) for remote(%s) failed(%d).",
                             localOf(spdp), QNNetSocksAddrArrayToString(&loc->addr, 1), GuidToString(remote), (int)e);
                QN_UINT32 from = loc->userKey;
                QNNetLocator* t = cand[info->m_connectionLocatorNum];
                cand[info->m_connectionLocatorNum] = loc;
                cand[from] = t;
                if (t) t->userKey = from;
                info->m_connectionLocatorNum++;
            }
            for (QN_UINT32 i = info->m_connectionLocatorNum; i < candNum; i++) closeSlot(&cand[i]);
        }
    }
    QNDealloc(NULL, active);
    for (QN_UINT32 i = 0; i < sizeOf(multicast); i++) {
        const Locator_t* l = LocatorListConstAt(multicast, i);
        if (!l) continue;
        if (!QNNetSocksAddrFromLocator(l, &addrs[info->m_locatorNum], false)) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) transform locator(%s) for writer(%s) failed.", localOf(spdp),
                     LocatorToString(l), GuidToString(remote));
            continue;
        }
        info->m_locatorNum++;
    }
    if (info->m_locatorNum == 0 && info->m_connectionLocatorNum == 0) {
        ADDR_LOG(skipped > 0 ? QNLOG_WARNING : QNLOG_ERROR, "local(%s) get remote(%s) locators info failed.",
                 localOf(spdp), GuidToString(remote));
        if (skipped == 0) {
            QNDealloc(NULL, addrs);
            QNDealloc(NULL, cand);
            memset(info, 0, sizeof(*info));
            return -5;
        }
    }
    info->m_locators = addrs;
    if (info->m_connectionLocatorNum > 0) {
        info->m_connectionLocators = cand;
    } else {
        QNDealloc(NULL, cand);
    }
    return 0;
}
