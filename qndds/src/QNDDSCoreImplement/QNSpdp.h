#ifndef QNDDS_QNSPDP_H
#define QNDDS_QNSPDP_H
/* Participant discovery, as far as the receive path calls it. */
#include "Data.h"
#include "Guid_t.h"
#include "InfoTimestamp.h"
#include "MessageBlock.h"
#include "RTPSReceiver.h"
#include "SPDPParticipantData.h"
#include "SequenceNumberFacility.h"

struct NetLocatorInfo;

typedef struct QNSpdp {
    struct NetLocatorInfo* m_netLocInfo; /* the participant's transport set */
} QNSpdp;

QNDDS_BEGIN_C
/* A known sender's participant is alive at the message's reception time. */
void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp* spdp, const RTPSReceiver* receiver);
/* One clock-offset measurement. */
void QNSpdpProcessNTPSubMessage(QNSpdp* spdp, const RTPSReceiver* receiver, const InfoNTP* ntpMsg);
/* 0 nothing new, 1 on to the builtin participant reader, negative unreadable;
 * the payload's read position is left where it was. */
QN_INT32 QNSpdpPreprocessDatap(QNSpdp* spdp, const Data* pdata, MessageBlock* payload, const GUID_t* srcId,
                               const GUID_t* dstId);
QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp* spdp, const DDS_SequenceNumber_t* seqNum,
                                         const SPDPParticipantData* data, const GuidPrefix_t* prefix);
QNDDS_END_C

/* The participant's published (true) or subscribed topic list of its next
 * announcement, counted per reference; 0 or -1. */
QN_INT32 QNSpdpAddTopic(QNSpdp* spdp, const char* topicName, bool publication);
QN_INT32 QNSpdpRemoveTopic(QNSpdp* spdp, const char* topicName, bool publication);

#endif /* QNDDS_QNSPDP_H */
