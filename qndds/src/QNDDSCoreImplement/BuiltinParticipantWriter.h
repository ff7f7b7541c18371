#ifndef QNDDS_BUILTINPARTICIPANTWRITER_H
#define QNDDS_BUILTINPARTICIPANTWRITER_H
/* The participant's SPDP announcer: its DATA(p) message kept ready as three
 * buffers (RTPS header, DATA submessage with inline QoS, payload), rebuilt
 * with the next sequence number on every change, sent on a growing schedule
 * and on demand to the PDP, TCP PDP and domain destinations, and disposed of
 * at destruction. Its lock comes after the participant's m_dpRscLock. */
#include "Guid_t.h"
#include "PDataResendDuration.h"
#include "PDataSuppression.h"
#include "QNContainerInstances.h"
#include "NetLocatorInfo.h"
#include "QNNetwork.h"
#include "QNThreadMutex.h"
#include "SPDPParticipantData.h"
#include "SequenceNumberFacility.h"

struct QNSpdp;
struct QNTimerUserEvent;
class QNTimer;

/* The most a DATA(p) message may take: one UDP datagram. */
#define QNSPDP_MAX_DATAP_BYTES 65507u

typedef QNMap<GuidPrefix_t, QNNetSocksAddr*, GuidPrefixCompareClass,
              QNBasicAllocator<QNPair<const GuidPrefix_t, QNNetSocksAddr*> > >
    GuidPrefixPdpAddrMap;
typedef QNMap<GuidPrefix_t, unsigned int, GuidPrefixCompareClass,
              QNBasicAllocator<QNPair<const GuidPrefix_t, unsigned int> > >
    GuidPrefixPdpAddrNumMap;

typedef struct BuiltinParticipantWriter {
    struct QNSpdp* m_owner;
    GUID_t m_guid;
    QNTimer* m_timer;
    struct QNTimerUserEvent* m_event; /* the resend event; null until enabled */
    QNNetBuf m_dataMsg[3];
    DDS_SequenceNumber_t m_seqNum; /* the next announcement's */
    NetLocatorInfo* m_sendLocator; /* the SPDP transport set, not owned */
    QNNetSocksAddr* m_remoteDomainAddr;
    QN_UINT32 m_domainSendNum;
    QNNetSocksAddr* m_remotePdpAddr;
    QN_UINT32 m_pdpSendNum;
    DDS_Time_t m_createTime;
    QNNetBuf m_dpAliveDataMsg; /* the header alone, SPDP-forwarding gateways */
    /* per known participant (SPDP-forwarding gateways) its PDP unicast addresses */
    GuidPrefixPdpAddrMap* m_knownPdpAddr;
    GuidPrefixPdpAddrNumMap* m_knownPdpAddrNum;
    QNNetLocator** m_remoteConnectedPdpAddr; /* one per TCPv4 PDP destination */
    QN_UINT32 m_connectedPdpSendNum;
    QN_UINT32* m_newlyConnected; /* as many entries as TCP destinations */
    PDataResendDuration m_resendDuration;
    PDataSuppression m_suppressionReply;
    QNThreadMutex* m_lock;
    bool m_littleEndian;
    /* the destruction waits for the event's last call: set by it, polled by
     * the destroyer (a semaphore could be destroyed while its poster is still
     * inside the post) */
    bool m_delInfoWaiting;
    bool m_delInfoDone;
    bool m_enabled;    /* sends go out (stays set through the disposal) */
    bool m_destroying; /* the resend callback sends no more */
    QN_INT32 m_gatewayKind;
} BuiltinParticipantWriter;

QNDDS_BEGIN_C
/* A writer with its message built (sequence number 1) that sends nothing
 * until enabled; null on failure. */
BuiltinParticipantWriter* BuiltinParticipantWriterNew(struct QNSpdp* owner, QNTimer* timer,
                                                      const SPDPParticipantData* data, NetLocatorInfo* transports,
                                                      const DPLocatorInfo* lists, bool littleEndian,
                                                      const DDS_Duration_t* period);
/* Starts the schedule and sends at once; 0 or -1. */
QN_INT32 BuiltinParticipantWriterEnable(BuiltinParticipantWriter* writer);
/* Sends the disposal when the writer was enabled and frees everything;
 * called by the participant's teardown with its one hold of the
 * participant's lock, which it drops while it waits for the timer thread. */
void BuiltinParticipantWriterDestroy(BuiltinParticipantWriter* writer);
/* The keep-alive message (the announcement's RTPS header), once; 0, -1, -2. */
QN_INT32 BuiltinParticipantWriterCreateAliveData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data);
int BuiltinParticipantWriterResendTimerCallback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* Rebuilds the announcement (null: the disposal) with the next sequence
 * number and sends it when enabled; 0 or negative. */
QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data);
/* Not enabled: nothing is sent, 0. A reply with locators goes to them
 * alone; one without is subject to the suppression window. 0 or -1. */
QN_INT32 BuiltinParticipantWriterSendParticipant(BuiltinParticipantWriter* writer, bool isReply,
                                                 const LocatorList_t* replyLocators);
/* A participant's PDP receive unicast addresses; a known prefix keeps its
 * first entry. 0, or -1 (no maps, no memory, an address not convertible). */
QN_INT32 BuiltinParticipantWriterAddKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix,
                                            const LocatorList_t* list);
/* 0, or -1 for an unknown prefix. */
QN_INT32 BuiltinParticipantWriterRemoveKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix);
/* The two known-participant maps, empty; and their release with the arrays. */
QN_INT32 BuiltinParticipantWriterKnownDPInitial(BuiltinParticipantWriter* writer);
void BuiltinParticipantWriterKnownDPDestroy(BuiltinParticipantWriter* writer);
/* Frees the contents of the three message buffers. */
void BuiltinParticipantWriterImplDeleteDataMsg(BuiltinParticipantWriter* writer);
QNDDS_END_C

#endif /* QNDDS_BUILTINPARTICIPANTWRITER_H */
