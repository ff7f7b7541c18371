#ifndef QNDDS_BUILTINPARTICIPANTWRITER_H
#define QNDDS_BUILTINPARTICIPANTWRITER_H
/* The participant's SPDP announcer: its DATA(p) message kept ready as three
 * buffers (RTPS header, DATA submessage with inline QoS, payload) and rebuilt
 * with the next sequence number on every change. The schedule, the sends and
 * the known-participant tables come with the transport set. */
#include "Guid_t.h"
#include "PDataResendDuration.h"
#include "PDataSuppression.h"
#include "QNContainerInstances.h"
#include "QNNetwork.h"
#include "SPDPParticipantData.h"
#include "SequenceNumberFacility.h"

struct QNSpdp;
struct QNTimerUserEvent;

typedef QNMap<GuidPrefix_t, QNNetSocksAddr*, GuidPrefixCompareClass,
              QNBasicAllocator<QNPair<const GuidPrefix_t, QNNetSocksAddr*> > >
    GuidPrefixPdpAddrMap;
typedef QNMap<GuidPrefix_t, unsigned int, GuidPrefixCompareClass,
              QNBasicAllocator<QNPair<const GuidPrefix_t, unsigned int> > >
    GuidPrefixPdpAddrNumMap;

typedef struct BuiltinParticipantWriter {
    struct QNSpdp* m_owner;
    GUID_t m_guid;
    struct QNTimerUserEvent* m_event; /* the resend event; null until enabled */
    QNNetBuf m_dataMsg[3];
    DDS_SequenceNumber_t m_seqNum; /* the next announcement's */
    DDS_Time_t m_createTime;
    PDataResendDuration m_resendDuration;
    PDataSuppression m_suppressionReply;
    bool m_littleEndian;
    /* per known participant (SPDP-forwarding gateways) its PDP unicast addresses */
    GuidPrefixPdpAddrMap* m_knownPdpAddr;
    GuidPrefixPdpAddrNumMap* m_knownPdpAddrNum;
} BuiltinParticipantWriter;

QNDDS_BEGIN_C
/* Rebuilds the announcement (null: the disposal) with the next sequence
 * number and sends it when enabled; 0 or negative. */
QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data);
/* Not enabled: nothing is sent, 0. */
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
