#ifndef QNDDS_QNSPDPRECEPTION_H
#define QNDDS_QNSPDPRECEPTION_H
/* Remote participants: association, removal, leases. Under the
 * participant's m_dpRscLock held by the caller, except the lease callback,
 * which takes it. */
#include "QNDDSEntitySeams.h"
#include "QNSpdp.h"

QNDDS_BEGIN_C
/* 0 accepted or declined, 1 held back, negative failure. */
QN_INT32 QNSpdpAssociationParticipant(QNSpdp* spdp, const DDS_SequenceNumber_t* seq, const SPDPParticipantData* data);
/* 0 removed, 1 not known. */
QN_INT32 QNSpdpRemoveParticipant(QNSpdp* spdp, const GuidPrefix_t* prefix);
int QNSpdpExpireTimeCallback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
void DiscoveryDPInfoCleanup(DiscoveryDPInfo* info);
/* Whether a submessage from this remote endpoint makes its participant
 * speak: the one definition of it (see the source). */
bool QNSpdpSpeaks(const GUID_t* remote);
/* Whether a submessage from or to this remote builtin endpoint would match
 * the builtin endpoints of its participant with ours: they wait for the
 * participant's first word to them. */
bool QNSpdpAwaitsEndpoints(QNSpdp* spdp, const GUID_t* remote);
/* Matches them when so and marks the participant as spoken (kept at the
 * bound, on its announced lease); true when it did. A failure removes the participant
 * (its next announcement associates it again). */
bool QNSpdpMatchEndpointsOf(QNSpdp* spdp, const GUID_t* remote);
/* Something of a remote was removed: its memory goes back to the system a
 * little later (on the participant's timer, process-wide). */
void QNSpdpGiveBackLater(QNSpdp* spdp);
QNDDS_END_C

#endif /* QNDDS_QNSPDPRECEPTION_H */
