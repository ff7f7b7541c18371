#ifndef QNDDS_QNSPDPREMOTEADDR_H
#define QNDDS_QNSPDPREMOTEADDR_H
/* Send addresses of a remote participant or endpoint, and the reordering of
 * an announced unicast list by reachability. Runs under the participant's
 * m_dpRscLock held by the caller; the ...Later probes then run on the
 * participant's timer thread without it. */
#include "Guid_t.h"
#include "Locator_t.h"
#include "QNNetwork.h"

struct QNSpdp;
struct DiscoveryDPInfo;

/* The most candidates one probe opens connections to. */
#define QNSPDP_MAX_PROBE_CANDIDATES 8u

typedef struct QNSpdpRemoteAddrInfo {
    QNNetSocksAddr* m_locators; /* usable unicast first, then multicast; owned */
    QN_UINT32 m_locatorNum;
    QNNetLocator** m_connectionLocators; /* connected TCP locators, best first; owned */
    QN_UINT32 m_connectionLocatorNum;
    bool m_useShmem;
} QNSpdpRemoteAddrInfo;

QNDDS_BEGIN_C
/* 0, -1 no memory for the addresses, -5 nothing usable. The record is
 * zeroed first. TCPv4 locators get their socket addresses only: their
 * connections come from a later probe. */
QN_INT32 QNSpdpRemoteAddrInfoInitial(QNSpdpRemoteAddrInfo* info, const struct DiscoveryDPInfo* dpInfo,
                                     struct QNSpdp* spdp, const GUID_t* remote, const LocatorList_t* unicast,
                                     const LocatorList_t* multicast);
QN_INT32 QNSpdpRemoteAddrInfoFinilize(QNSpdpRemoteAddrInfo* info);
/* Probes a just associated participant's announced addresses (the
 * reordering of its metatraffic and usertraffic unicast lists when reorder,
 * and connections to its TCPv4 locators) on the timer thread, all within one
 * auto_sort_timeout; the result is applied under m_dpRscLock to the record
 * filed for that prefix when the probe ends. 0 (also when there is nothing
 * to probe), or -1 when no probe could be started. */
QN_INT32 QNSpdpProbeParticipantLater(struct QNSpdp* spdp, const struct DiscoveryDPInfo* info, bool reorder);
/* The same for the TCPv4 locators a remote writer announced of its own. */
QN_INT32 QNSpdpProbeWriterLater(struct QNSpdp* spdp, const GUID_t* writer, const LocatorList_t* unicast);
QNDDS_END_C

#endif /* QNDDS_QNSPDPREMOTEADDR_H */
