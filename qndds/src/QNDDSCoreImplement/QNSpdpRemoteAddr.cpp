// Remote participants' send addresses and the reachability probe that puts
// their reachable unicast addresses first.
#include "QNSpdpRemoteAddr.h"

#include <string.h>
#include <time.h>

#include "DomainParticipantImpl.h"
#include "QNNetRecvThread.h"
#include "QNSedpRemote.h"
#include "QNSpdp.h"
#include "QNSpdpReception.h"
#include "QNTimer.h"
#include "QNTypeToString.h"
#include "QosLog.h"
#include "SystemConfiguration.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNSpdpRemoteAddr";

#define ADDR_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

static QN_INT64 monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static const GuidPrefix_t* selfOf(QNSpdp* spdp)
{
    return spdp ? &spdp->m_selfPartData.m_rtpsData.m_header.m_guidPrefix : NULL;
}

static const char* localText(const GuidPrefix_t* self)
{
    return self ? GuidPrefixToString(self) : "";
}

static const char* localOf(QNSpdp* spdp)
{
    return localText(selfOf(spdp));
}

static void closeSlot(QNNetLocator** slot)
{
    if (*slot) {
        QNNetDeleteLocator(*slot);
        *slot = NULL;
    }
}

static bool probedKind(const Locator_t* l)
{
    return l && (l->kind == LOCATOR_KIND_UDPv4 || l->kind == LOCATOR_KIND_UDPv6 || l->kind == LOCATOR_KIND_TCPv4 ||
                 l->kind == LOCATOR_KIND_TCPv6);
}

// Non-blocking connects on every candidate; those that cannot start are closed.
static void startConnects(const GuidPrefix_t* self, QNNetLocator** cand, QN_UINT32 n, const GUID_t* remote)
{
    for (QN_UINT32 i = 0; i < n; i++) {
        if (!cand[i]) continue;
        cand[i]->userKey = i;
        QN_UINT32 on = 1;
        QNNetECode rc = QNNetSetOption(cand[i], QNNET_LOPT_NONBLOCK, &on, NULL, 0);
        if (rc != QNNET_SUCCEED) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) set non-block option to connect socket at(%u) for remote(%s) failed(%d).",
                     localText(self), (unsigned)i, GuidToString(remote), (int)rc);
            closeSlot(&cand[i]);
            continue;
        }
        rc = QNNetConnect(cand[i], NULL, 0);
        if (rc != QNNET_SUCCEED && rc != QNNET_EWOULDBLOCK && rc != QNNET_EINPROGRESS) closeSlot(&cand[i]);
    }
}

// One look of the probe, without waiting: finds the candidates that have
// become writable (*count of them, in slot order in active) and sends an
// empty buffer on each; one that fails the send is closed and nulled in both
// arrays. Returns how many passed the send, or -1 when the look failed.
static QN_INT32 probePass(QNNetLocator** cand, QN_UINT32 n, QNNetLocator** active, QN_UINT32* count,
                          QNNetECode* netRc)
{
    *count = 0;
    *netRc = QNNET_ETIMEDOUT;
    for (QN_UINT32 i = 0; i < n; i++) active[i] = NULL;
    bool any = false;
    for (QN_UINT32 i = 0; i < n; i++) any = any || cand[i] != NULL;
    if (!any) return 0;
    QNNetTimeVal wait = {0, 0};
    *netRc = QNNetSelect(cand, n, active, count, &wait, QNNET_NOPT_SELWRLOCATOR, 0);
    if (*netRc != QNNET_SUCCEED) {
        *count = 0;
        return -1;
    }
    QN_INT32 ok = 0;
    char empty = 0;
    QNNetBuf buf = {&empty, 0};
    for (QN_UINT32 k = 0; k < *count; k++) {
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
    return ok;
}

static void logNoneAvailable(const GuidPrefix_t* self, const GUID_t* remote, QN_INT64 timeoutMs, QNNetECode rc)
{
    ADDR_LOG(QNLOG_WARNING, "local(%s) can not find available tcp/ip locators for remote(%s) in (%d %u) netRet(%d)",
             localText(self), GuidToString(remote), (int)(timeoutMs / 1000), (unsigned)((timeoutMs % 1000) * 1000000),
             (int)rc);
}

// Moves the entries the probe found reachable (active, in slot order, slot =
// userKey) to the front of the entries starting at offset.
static void moveReachableToFront(LocatorList_t* list, QN_UINT32 offset, QNNetLocator* const* active,
                                 QN_UINT32 activeNum)
{
    QN_UINT32 front = 0;
    for (QN_UINT32 k = 0; k < activeNum; k++) {
        if (!active[k]) continue;
        Locator_t* a = LocatorListAt(list, offset + front);
        Locator_t* b = LocatorListAt(list, offset + active[k]->userKey);
        if (a && b && a != b) {
            Locator_t t = *a;
            *a = *b;
            *b = t;
        }
        front++;
    }
}

// Candidate i probes locator i's IPv4 address at the given port.
static QN_UINT32 reorderCandidates(const GuidPrefix_t* self, const Locator_t* locs, QN_UINT32 n, QN_UINT32 port,
                                   QNNetLocator** cand, const GUID_t* remote)
{
    QN_UINT32 made = 0;
    for (QN_UINT32 i = 0; i < n; i++) {
        if (!probedKind(&locs[i])) continue;
        cand[i] = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, locs[i].address + 12, port,
                                     QNNET_COPT_NUMERICADDR);
        if (!cand[i]) {
            ADDR_LOG(QNLOG_WARNING, "local(%s) create tcp data trans locator at(%u) for remote(%s) failed.",
                     localText(self), (unsigned)i, GuidToString(remote));
            continue;
        }
        made++;
    }
    return made;
}

// A TCP connection towards an announced TCPv4 locator, ready to be probed.
static QNNetLocator* connectCandidate(const GuidPrefix_t* self, const Locator_t* l, const GUID_t* remote)
{
    QNNetLocator* loc =
        QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, l->address + 12, l->port, QNNET_COPT_NUMERICADDR);
    if (!loc) {
        ADDR_LOG(QNLOG_WARNING, "local(%s) create locator(%s) for writer(%s) failed.", localText(self), LocatorToString(l),
                 GuidToString(remote));
        return NULL;
    }
    QN_INT32 r = QNNetTCPListenThread::setTimeoutOption(loc, false);
    if (r != 0) ADDR_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setTimeoutOption failed(%d).", (int)r);
    r = QNNetTCPListenThread::setKeepAliveOption(loc, false);
    if (r != 0) ADDR_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setKeepAliveOption failed(%d).", (int)r);
    return loc;
}

// The connections that passed, back in blocking mode, move to the front of
// cand in slot order; the rest are closed. Returns how many stay.
static QN_UINT32 keepPassed(QNSpdp* spdp, QNNetLocator** cand, QN_UINT32 n, QNNetLocator* const* active,
                            QN_UINT32 activeNum, const GUID_t* remote)
{
    QN_UINT32 kept = 0;
    for (QN_UINT32 k = 0; k < activeNum; k++) {
        QNNetLocator* loc = active[k];
        if (!loc) continue;
        QN_UINT32 off = 0;
        QNNetECode e = QNNetSetOption(loc, QNNET_LOPT_NONBLOCK, &off, NULL, 0);
        if (e != QNNET_SUCCEED)
            ADDR_LOG(QNLOG_WARNING, "local(%s) revert non-block option to connect socket at(%s) for remote(%s) failed(%d).",
                     localOf(spdp), QNNetSocksAddrArrayToString(&loc->addr, 1), GuidToString(remote), (int)e);
        QN_UINT32 from = loc->userKey;
        QNNetLocator* t = cand[kept];
        cand[kept] = loc;
        cand[from] = t;
        if (t) t->userKey = from;
        kept++;
    }
    for (QN_UINT32 i = kept; i < n; i++) closeSlot(&cand[i]);
    return kept;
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

// The address set. TCPv4 locators get their socket addresses only: their
// connections come from the probe that follows on the timer thread.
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
    if (spdp && dpInfo &&
        QNPropertyListIsSameNode(&spdp->m_selfPartData.m_dcpsData.property_list,
                                 &dpInfo->m_pData.m_dcpsData.property_list))
        info->m_useShmem = unicast && LocatorListContainsKind(unicast, LOCATOR_KIND_SHMEM);
    QN_UINT32 skipped = 0;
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
    }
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
    if (info->m_locatorNum == 0) {
        ADDR_LOG(skipped > 0 ? QNLOG_WARNING : QNLOG_ERROR, "local(%s) get remote(%s) locators info failed.",
                 localOf(spdp), GuidToString(remote));
        if (skipped == 0) {
            QNDealloc(NULL, addrs);
            memset(info, 0, sizeof(*info));
            return -5;
        }
    }
    info->m_locators = addrs;
    return 0;
}

/* ---- probes off the receive thread ----
 * A probe job runs as a repeating event on the participant's timer thread:
 * the first call starts the non-blocking connects, later calls look at them
 * without waiting, and when every probe of the job has passed or the one
 * shared time-out is over, the result is applied under the participant's
 * lock to whatever record of that remote is filed then. No lock is held
 * while connecting or looking. The DELETING call touches nothing but the
 * job, so a participant torn down meanwhile is never reached. */

enum ProbeUse { PROBE_REORDER_META, PROBE_REORDER_USER, PROBE_CONNECT_USER, PROBE_CONNECT_META, PROBE_CONNECT_WRITER };

// One probe: its announced locators (slot i probes locators[i]).
struct ProbeSet {
    ProbeUse use;
    QN_INT32 state; /* 0 probing, 1 passed, -1 failed */
    QN_UINT32 n;
    QN_UINT32 activeNum;
    Locator_t locators[QNSPDP_MAX_PROBE_CANDIDATES];
    QNNetLocator* cand[QNSPDP_MAX_PROBE_CANDIDATES];
    QNNetLocator* active[QNSPDP_MAX_PROBE_CANDIDATES];
};

struct QNSpdpProbeJob {
    DomainParticipantImpl* dp; /* lives while its timer runs */
    QNTimer* timer;
    GuidPrefix_t local;        /* for messages: the participant's record is not read off the lock */
    GUID_t remote;             /* the participant ({prefix, participant}) or the writer */
    QN_UINT32 port;            /* the reordering probes' port */
    QN_INT64 deadline;
    bool started;
    bool finished;
    QN_UINT32 setNum;
    ProbeSet sets[4];
};

static const QN_UINT64 kProbeLookMs = 5;

static void closeSet(ProbeSet* set)
{
    for (QN_UINT32 i = 0; i < set->n; i++) closeSlot(&set->cand[i]);
}

// Takes up to eight entries of list (reordering: every entry; connections:
// TCPv4 ones only) as one probe of the job.
static void addSet(QNSpdpProbeJob* job, ProbeUse use, const LocatorList_t* list, QN_UINT32 from)
{
    ProbeSet* set = &job->sets[job->setNum];
    memset(set, 0, sizeof(*set));
    set->use = use;
    const bool reorder = use == PROBE_REORDER_META || use == PROBE_REORDER_USER;
    for (QN_UINT32 i = from; i < list->m_size && set->n < QNSPDP_MAX_PROBE_CANDIDATES; i++) {
        const Locator_t* l = LocatorListConstAt(list, i);
        if (!l || (!reorder && l->kind != LOCATOR_KIND_TCPv4)) continue;
        set->locators[set->n++] = *l;
    }
    if (set->n > (reorder ? 1u : 0u)) job->setNum++;
}

static void startSets(QNSpdpProbeJob* job)
{
    for (QN_UINT32 s = 0; s < job->setNum; s++) {
        ProbeSet* set = &job->sets[s];
        if (set->use == PROBE_REORDER_META || set->use == PROBE_REORDER_USER) {
            reorderCandidates(&job->local, set->locators, set->n, job->port, set->cand, &job->remote);
        } else {
            for (QN_UINT32 i = 0; i < set->n; i++)
                set->cand[i] = connectCandidate(&job->local, &set->locators[i], &job->remote);
        }
        startConnects(&job->local, set->cand, set->n, &job->remote);
    }
}

// One look without waiting; true when every probe has come to an end.
static bool lookAtSets(QNSpdpProbeJob* job, bool last)
{
    bool all = true;
    for (QN_UINT32 s = 0; s < job->setNum; s++) {
        ProbeSet* set = &job->sets[s];
        if (set->state != 0) continue;
        QN_UINT32 count = 0;
        QNNetECode rc;
        const QN_INT32 ok = probePass(set->cand, set->n, set->active, &count, &rc);
        if (ok > 0) {
            set->state = 1;
            set->activeNum = count;
        } else if (ok < 0 || last) {
            set->state = -1;
            logNoneAvailable(&job->local, &job->remote, (QN_INT64)g_qnddsSysConfig.m_auto_sort_timeout, rc);
        } else {
            bool any = false;
            for (QN_UINT32 i = 0; i < set->n; i++) any = any || set->cand[i] != NULL;
            if (!any) {
                set->state = -1;
                logNoneAvailable(&job->local, &job->remote, (QN_INT64)g_qnddsSysConfig.m_auto_sort_timeout, rc);
            } else {
                all = false;
            }
        }
    }
    return all;
}

// Where the announced entries of a reordering probe stand in the list now
// (appointed addresses may have been put in front), or -1 when they are gone.
static QN_INT32 findAnnounced(const LocatorList_t* list, const ProbeSet* set)
{
    for (QN_UINT32 at = 0; at + set->n <= list->m_size; at++) {
        bool same = true;
        for (QN_UINT32 i = 0; i < set->n && same; i++)
            same = memcmp(LocatorListConstAt(list, at + i), &set->locators[i], sizeof(Locator_t)) == 0;
        if (same) return (QN_INT32)at;
    }
    return -1;
}

// Gives the passed connections of a probe to an address set that has none.
static void installConnections(QNSpdp* spdp, QNSpdpProbeJob* job, ProbeSet* set, QNSpdpRemoteAddrInfo* addr)
{
    if (set->state != 1 || addr->m_connectionLocators) return;
    QNNetLocator** kept = (QNNetLocator**)QNMalloc(NULL, set->n * (QN_UINT32)sizeof(QNNetLocator*));
    if (!kept) return;
    const QN_UINT32 num = keepPassed(spdp, set->cand, set->n, set->active, set->activeNum, &job->remote);
    for (QN_UINT32 i = 0; i < num; i++) {
        kept[i] = set->cand[i];
        set->cand[i] = NULL;
    }
    if (num == 0) {
        QNDealloc(NULL, kept);
        return;
    }
    addr->m_connectionLocators = kept;
    addr->m_connectionLocatorNum = num;
}

// The socket addresses follow a reordered list; connections stay.
static void followList(DiscoveryDPInfo* info, QNSpdp* spdp, const GUID_t* remote, QNSpdpRemoteAddrInfo* addr,
                       const LocatorList_t* unicast, const LocatorList_t* multicast)
{
    QNSpdpRemoteAddrInfo fresh;
    if (QNSpdpRemoteAddrInfoInitial(&fresh, info, spdp, remote, unicast, multicast) != 0) return;
    QNDealloc(NULL, addr->m_locators);
    addr->m_locators = fresh.m_locators;
    addr->m_locatorNum = fresh.m_locatorNum;
    addr->m_useShmem = fresh.m_useShmem;
}

static void applyToParticipant(QNSpdp* spdp, QNSpdpProbeJob* job)
{
    DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(spdp, &job->remote.m_prefix);
    if (!info) return;
    DPLocatorInfo& li = info->m_pData.m_rtpsData.m_locaInfo;
    bool reordered[2] = {false, false};
    for (QN_UINT32 s = 0; s < job->setNum; s++) {
        ProbeSet* set = &job->sets[s];
        if (set->state != 1) continue;
        if (set->use == PROBE_REORDER_META || set->use == PROBE_REORDER_USER) {
            const bool meta = set->use == PROBE_REORDER_META;
            LocatorList_t* list = meta ? &li.m_metaUnicastAddrs : &li.m_userUnicastAddrs;
            const QN_INT32 at = findAnnounced(list, set);
            if (at < 0) continue;
            moveReachableToFront(list, (QN_UINT32)at, set->active, set->activeNum);
            reordered[meta ? 0 : 1] = true;
        } else {
            installConnections(spdp, job, set,
                               set->use == PROBE_CONNECT_META ? &info->m_remoteMetaAddrs : &info->m_remoteUserAddrs);
        }
    }
    if (reordered[0])
        followList(info, spdp, &job->remote, &info->m_remoteMetaAddrs, &li.m_metaUnicastAddrs, &li.m_metaMulticastAddrs);
    if (reordered[1])
        followList(info, spdp, &job->remote, &info->m_remoteUserAddrs, &li.m_userUnicastAddrs, &li.m_userMulticastAddrs);
}

static void applyToWriter(QNSpdp* spdp, QNSpdpProbeJob* job)
{
    QNSedp* sedp = spdp->m_sedp;
    if (!sedp || !sedp->m_remoteWriter) return;
    DiscoveryWriterMap::iterator it = sedp->m_remoteWriter->find(job->remote);
    if (it == sedp->m_remoteWriter->end()) return;
    DiscoveredWriterInfo* w = it->second;
    if (!w->m_writerData || !w->m_writerData->m_rtpsWriterInfo.m_writerSpecificLocators) return;
    installConnections(spdp, job, &job->sets[0], &w->m_remoteAddr);
}

static void freeJob(QNSpdpProbeJob* job)
{
    for (QN_UINT32 s = 0; s < job->setNum; s++) closeSet(&job->sets[s]);
    QNDealloc(NULL, job);
}

static int probeEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    QNSpdpProbeJob* job = (QNSpdpProbeJob*)event->param;
    if (type == DELETING) {
        freeJob(job);
        return 0;
    }
    if (job->finished) return 0;
    if (!job->started) {
        startSets(job);
        job->started = true;
        event->duration = kProbeLookMs;
    }
    if (!lookAtSets(job, monotonicMs() >= job->deadline)) return 0;
    DomainParticipantImpl* dp = job->dp;
    // Teardown holds the participant's lock while it stops this timer: never
    // wait for the lock then (the DELETING call follows).
    while (QNThreadMutexAcquireWTime(&dp->m_dpRscLock, kProbeLookMs) != 0) {
        if (job->timer->getStop()) return 0;
    }
    job->finished = true;
    // Torn down meanwhile: the participant's maps are gone; nothing is applied.
    if (dp->m_spdp && dp->m_spdp->m_discParts) {
        if (job->sets[0].use == PROBE_CONNECT_WRITER) {
            applyToWriter(dp->m_spdp, job);
        } else {
            applyToParticipant(dp->m_spdp, job);
        }
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    job->timer->removeEvent(event, false);
    return 0;
}

static QN_INT32 startJob(QNSpdp* spdp, QNSpdpProbeJob* job)
{
    if (job->setNum == 0 || !spdp->m_timer || !spdp->m_relatedDp) {
        QNDealloc(NULL, job);
        return 0;
    }
    job->dp = spdp->m_relatedDp;
    job->timer = spdp->m_timer;
    job->local = *selfOf(spdp);
    job->deadline = monotonicMs() + (QN_INT64)g_qnddsSysConfig.m_auto_sort_timeout;
    if (!spdp->m_timer->createEvent(1, 0xFFFFFFFFu, probeEvent, 0, job)) {
        QNDealloc(NULL, job);
        return -1;
    }
    return 0;
}

static QNSpdpProbeJob* newJob(const GUID_t* remote)
{
    QNSpdpProbeJob* job = (QNSpdpProbeJob*)QNMalloc(NULL, sizeof(QNSpdpProbeJob));
    if (job) {
        memset((void*)job, 0, sizeof(*job));
        job->remote = *remote;
    }
    return job;
}

QN_INT32 QNSpdpProbeParticipantLater(QNSpdp* spdp, const DiscoveryDPInfo* info, bool reorder)
{
    if (!spdp || !info) return -1;
    const SPDPParticipantData& c = info->m_pData;
    const DPLocatorInfo& li = c.m_rtpsData.m_locaInfo;
    GUID_t remote = {c.m_rtpsData.m_header.m_guidPrefix, ENTITYID_PARTICIPANT};
    QNSpdpProbeJob* job = newJob(&remote);
    if (!job) return -1;
    const QN_UINT8* v = c.m_rtpsData.m_ddsversion;
    // Only announced entries are probed: appointed ones stand in front.
    const QN_UINT32 meta = info->m_appointedMeta, user = info->m_appointedUser;
    if (reorder && g_qnddsSysConfig.m_enable_autosort && (v[0] != 0 || v[1] != 0)) {
        const Locator_t* first = LocatorListConstAt(&li.m_metaUnicastAddrs, meta);
        job->port = first ? first->port : 0;
        addSet(job, PROBE_REORDER_META, &li.m_metaUnicastAddrs, meta);
        addSet(job, PROBE_REORDER_USER, &li.m_userUnicastAddrs, user);
    }
    addSet(job, PROBE_CONNECT_USER, &li.m_userUnicastAddrs, user);
    addSet(job, PROBE_CONNECT_META, &li.m_metaUnicastAddrs, meta);
    return startJob(spdp, job);
}

QN_INT32 QNSpdpProbeWriterLater(QNSpdp* spdp, const GUID_t* writer, const LocatorList_t* unicast)
{
    if (!spdp || !writer || !unicast) return -1;
    QNSpdpProbeJob* job = newJob(writer);
    if (!job) return -1;
    addSet(job, PROBE_CONNECT_WRITER, unicast, 0);
    return startJob(spdp, job);
}
