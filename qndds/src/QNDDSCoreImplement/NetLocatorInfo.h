#ifndef QNDDS_NETLOCATORINFO_H
#define QNDDS_NETLOCATORINFO_H
/* A transport set: every UDP and TCP socket through which one participant (or
 * one endpoint with locators of its own) receives and sends RTPS messages,
 * plus the shared-memory flag. Built from thirteen locator lists by a search
 * for a free participant index; the chosen ports are written back into the
 * lists. Also the send path over a set and the ping listener's service. */
#include <pthread.h>

#include "Guid_t.h"
#include "Locator_t.h"
#include "QNBasicAllocator.h"
#include "QNContainerInstances.h"
#include "QNMap.h"
#include "QNNetwork.h"
#include "QNSharedMemory.h"
#include "QNTimer.h"
#include "SPDPParticipantData.h"

typedef enum AddrRelatedKind {
    PORT_RELATED_DOMAIN_KIND = 1,
    PORT_RELATED_PDP_KIND = 4,
    PORT_RELATED_META_KIND = 8,
    PORT_RELATED_USER_KIND = 16
} AddrRelatedKind;

/* DPLocatorInfo, the thirteen locator lists a set is built from, is the
 * participant data's (SPDPParticipantData.h). */

typedef struct UDPRecvLocatorInfo {
    QNNetLocator** m_locators; /* one per interface for a multicast locator, else one */
    QN_UINT32 m_locatorNum;
    QN_UINT32 m_kind; /* OR of the AddrRelatedKind of every list naming it */
} UDPRecvLocatorInfo;

typedef struct TCPRecvLocatorInfo {
    QNNetLocator* m_locator; /* TCP listen */
    QN_UINT32 m_kind;
    bool m_useConcurrent;
} TCPRecvLocatorInfo;

typedef struct TCPSendLocatorInfo {
    QNNetLocator* m_locator;
} TCPSendLocatorInfo;

struct UDPLocatorInfo {
    typedef QNMap<Locator_t, UDPRecvLocatorInfo, LocatorCompareClass,
                  QNBasicAllocator<QNPair<const Locator_t, UDPRecvLocatorInfo> > >
        RecvLocatorMap;
    typedef ::QNNetLocatorTimeMap QNNetLocatorTimeMap;

    RecvLocatorMap* m_recvLocatorMap;
    QNNetLocator** m_multicastSendLocator;
    QN_UINT32 m_multicastSendLocatorNum;
    QNNetLocator* m_unicastSendLocator;
    QNNetLocator* m_listenLocator; /* ping listener, participants only */
    QNTimer* m_timer;
    QNTimerUserEvent* m_closeConnectEvent;
    QNNetLocatorTimeMap* m_acceptLocators;
    GUID_t m_debugGuid;
    /* Senders hold it shared over the multicast sockets; a rebuild takes it
     * alone, so a replaced socket goes once no send uses it. */
    pthread_rwlock_t m_mcastLock;
    bool m_mcastLockReady;
    /* Counts rebuilds, so a rebuild asked for a socket that was replaced
     * meanwhile does nothing (a new socket may reuse the old address). */
    QN_UINT32 m_mcastGeneration;
};

struct TCPLocatorInfo {
    typedef QNMap<Locator_t, TCPRecvLocatorInfo, LocatorCompareClass,
                  QNBasicAllocator<QNPair<const Locator_t, TCPRecvLocatorInfo> > >
        RecvLocatorMap;
    RecvLocatorMap* m_recvLocatorMap;
    void* m_sendLocatorMap; /* never created */
    GUID_t m_debugGuid;
};

typedef struct QNShmLocatorInfo {
    bool m_useShm;
} QNShmLocatorInfo;

struct NetLocatorInfo {
    UDPLocatorInfo m_udpv4Info;
    TCPLocatorInfo m_tcpv4Info;
    QNShmLocatorInfo m_shmInfo;
};

#define NETLOCATOR_MAX_PARTICIPANT_INDEX 123

QNDDS_BEGIN_C

void DPLocatorInfoInitial(DPLocatorInfo* info);
void DPLocatorInfoClear(DPLocatorInfo* info);

QN_INT32 NetLocatorInfoInitial(NetLocatorInfo* self, QN_UINT32 domainId, const GUID_t* localGuid, const void* dpQos,
                               DPLocatorInfo* locInfo);
QN_INT32 NetLocatorInfoCleanup(NetLocatorInfo* self);
/* Whether the last NetLocatorInfoInitial of the calling thread failed for
 * want of a free participant index (UDP -12 or TCP -5): what a caller that
 * only sees a participant not made can tell its user. */
QNDDS_API QN_BOOLEAN NetLocatorInfoLastLackedIndex(void);
QN_INT32 UDPLocatorInfoInitial(UDPLocatorInfo* self, QN_UINT32 domainId, DPLocatorInfo* locInfo);
QN_INT32 UDPLocatorInfoCleanup(UDPLocatorInfo* self);
QN_INT32 UDPLocatorInfoClearRecvLocator(UDPLocatorInfo* self);
QN_INT32 InitialUDPRecvLocator(UDPLocatorInfo* self, LocatorList_t* locatorList, QN_UINT32 port, QN_UINT32 kind,
                               bool testBind, const QN_UINT32* ifAddrs, QN_UINT32 ipNum);
QN_INT32 UDPRecvLocatorInfoInitial(UDPRecvLocatorInfo* self, const Locator_t* locator, bool testBind,
                                   const QN_UINT32* ifAddrs, QN_UINT32 ipNum, const GUID_t* debugGuid);
QN_INT32 UDPRecvLocatorInfoFinalize(UDPRecvLocatorInfo* self);
QN_INT32 InitialUdpv4MulticastSendLocator(UDPLocatorInfo* self, const QN_UINT32* localIfAddrs,
                                          const QN_UINT32* localPorts, QN_UINT32 localIfAddrNum,
                                          const LocatorList_t* locator);
QN_INT32 LocatorListUDPAssignPort(LocatorList_t* list, QN_UINT32 port);
QN_INT32 TCPLocatorInfoInitial(TCPLocatorInfo* self, QN_UINT32 domainId, DPLocatorInfo* locInfo);
QN_INT32 TCPLocatorInfoCleanup(TCPLocatorInfo* self);
QN_INT32 TCPLocatorInfoClearRecvLocator(TCPLocatorInfo* self);
QN_INT32 InitialTCPRecvLocator(TCPLocatorInfo* self, LocatorList_t* locatorList, QN_UINT32 port, QN_UINT32 kind,
                               bool testBind);
QN_INT32 TCPRecvLocatorInfoInitial(TCPRecvLocatorInfo* self, const Locator_t* locator, bool testBind,
                                   const GUID_t* debugGuid);
QN_INT32 LocatorListTCPAssignPort(LocatorList_t* list, QN_UINT32 port);

/* Send path. The rebuild of multicast socket j after host-unreachable, seen
 * by a send at generation seenGeneration, waits until no send uses the old
 * socket; nothing when a rebuild came between. 0, -3 no new socket, -4 no
 * interface. */
QN_INT32 UDPLocatorInfoRebuildMulticastSendLocator(UDPLocatorInfo* self, QN_UINT32 j, QN_UINT32 seenGeneration);
QN_INT32 NetLocatorSendMsg(NetLocatorInfo* self, QNNetSocksAddr* dstAddr, QN_UINT32 locatorNum, QNNetBuf* tmpBuf,
                           QN_UINT32 bufNum);
QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo* self, QNNetLocator** dstAddr, QN_UINT32 locatorNum,
                                       QN_UINT32* connectedSuccIndexs, QNNetBuf* tmpBuf, QN_UINT32 bufNum);
QN_INT32 QNShmLocatorSendWAddr(QNShmemSendLocator* sendLoc, QNNetBuf* tmpBuf, QN_UINT32 bufNum);
QN_INT32 QNDDSCreateDeleteConnection(NetLocatorInfo* self, QNTimer* timer);
int QNDDSAutoSortAddrEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);

QNDDS_END_C

#endif /* QNDDS_NETLOCATORINFO_H */
