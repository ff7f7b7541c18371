// Writer liveliness both ways: DATA(m) for the local AUTOMATIC and
// MANUAL_BY_PARTICIPANT writers, and the alive state of remote writers.
#include <string.h>
#include <time.h>

#include "QNClockIds.h"

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSedpLog.h"
#include "QNSedpRemote.h"

// Keeps writer leases going in both directions. Outgoing, a timer callback sends the automatic
// kind and a direct call the manual kind, both through m_msgWriter with the one sample m_msgData,
// whose kind is therefore set before each write. Incoming, a DATA(m) renews m_lastClaimLiveTime of
// the sender's writers of that kind and revives those marked m_notLive. Expiry is found on demand:
// QNSedpAssertWriterLiveliness compares stamp plus lease with the clock and sets m_notLive, which
// QNSedpWriterBecomeAlive clears again.
static const QN_UINT32 kAutomatic = 1;
static const QN_UINT32 kManual = 2;

// The coarse clock: read once per received DATA, and leases need no finer steps.
void QNSedpLivelinessNow(DDS_Time_t* now)
{
    struct timespec ts;
    // Monotonic time does not jump when the wall clock is set, so a lease can neither run out nor
    // stretch that way. Stamps from here may be compared with each other, not with wall time or a
    // peer's timestamps.
    clock_gettime(QN_CLOCK_MONOTONIC_COARSE, &ts);
    now->sec = (DDS_Long)ts.tv_sec;
    now->nanosec = (DDS_ULong)ts.tv_nsec;
}

static QN_UINT32 kindOf(const ParticipantMessageData* m)
{
    const QN_UINT8* k = (const QN_UINT8*)m->m_kind;
    // The kind travels as four bytes, most significant first, whatever the host's byte order: 00
    // 00 00 02 reads as 2. The unsigned casts keep the shift by 24 out of the sign bit of int.
    return ((QN_UINT32)k[0] << 24) | ((QN_UINT32)k[1] << 16) | ((QN_UINT32)k[2] << 8) | k[3];
}

static void setKind(ParticipantMessageData* m, QN_UINT32 kind)
{
    QN_UINT8* k = (QN_UINT8*)m->m_kind;
    k[0] = (QN_UINT8)(kind >> 24);
    k[1] = (QN_UINT8)(kind >> 16);
    k[2] = (QN_UINT8)(kind >> 8);
    k[3] = (QN_UINT8)kind;
}

int QNSedpSendAutoLiveliness(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // The DELETING call returns before event->param is read, so self is not used while the timer
    // is taken down.
    if (type == DELETING || !event) return 0;
    QNSedp* self = (QNSedp*)event->param;
    // The set and the shortest lease are read under the participant's lock;
    // the write itself runs without it (its locks come before the participant's).
    QNThreadMutexAcquire(&self->m_owner->m_dpRscLock);
    // Without an automatic writer the period is 2^32 - 1 milliseconds, close to 50 days.
    QN_UINT64 period = 0xFFFFFFFFULL;
    // The set must stay ordered by m_leaseDuration, since begin() is taken as the shortest lease.
    // A lease of 10 s gives 3333 ms between sends.
    if (self->m_automaticWriter && !self->m_automaticWriter->empty()) {
        // several assertions per lease, so one late DATA(m) does not cost a writer its liveliness
        period = DurationGetMillisec(&self->m_automaticWriter->begin()->m_leaseDuration) / 3;
        // A lease below 3 ms divides down to 0; the timer gets 1 ms instead of a zero duration.
        if (period == 0) period = 1;
    }
    setDebugEntity(self, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER);
    setKind(&self->m_msgData, kAutomatic);
    // The pointer is copied while the lock is held, because the write below runs after the
    // release.
    DataWriterImpl* writer = self->m_msgWriter;
    QNThreadMutexRelease(&self->m_owner->m_dpRscLock);
    // A missing writer counts as success, so the timer still gets its next period.
    DDS_ReturnCode_t rc = writer ? DataWriterWrite(writer, &self->m_msgData, &DDS_HANDLE_NIL_NATIVE) : DDS_RETCODE_OK;
    if (rc != DDS_RETCODE_OK)
        SEDP_LOG(QNLOG_ERROR, "local(%s) send auto data(m) failed(%d).", localText(self), (int)rc);
    // Stored even after a failed write, so the next attempt follows the shortest lease as it was
    // read in this run.
    event->duration = period;
    SEDP_DEBUG(self, 225, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) send auto data(m) and set duration(%ld)",
               localText(self), (long)period);
    return 0;
}

QN_INT32 QNSedpSendManualByParticipantLiveliness(QNSedp* self)
{
    setDebugEntity(self, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER);
    // Having no manual writer is a success, not an error: there is nothing to assert and no sample
    // goes out.
    if (!self->m_manualByParticipantWriter || self->m_manualByParticipantWriter->empty()) {
        SEDP_DEBUG(self, 227, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) ignore manual data(m) since no such kind writer.",
                   localText(self));
        return 0;
    }
    setKind(&self->m_msgData, kManual);
    DDS_ReturnCode_t rc = self->m_msgWriter ? DataWriterWrite(self->m_msgWriter, &self->m_msgData, &DDS_HANDLE_NIL_NATIVE)
                                            : DDS_RETCODE_OK;
    if (rc != DDS_RETCODE_OK) {
        SEDP_LOG(QNLOG_ERROR, "local(%s) send manual data(m) failed(%d).", localText(self), (int)rc);
        return -1;
    }
    SEDP_DEBUG(self, 228, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) send manual data(m) finish.", localText(self));
    return 0;
}

QN_INT32 QNSedpWriterBecomeAlive(QNSedp* self, const GUID_t* writer, DiscoveredWriterInfo* info)
{
    // Readers are told of the change from not alive to alive, not of each sign of life. Received
    // data comes through here as well, so the early return also keeps the usual case short.
    if (!info->m_notLive) {
        SEDP_DEBUG(self, 236, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                   "local(%s) ignore writer(%s) liveliness since already alive state.", localText(self),
                   GuidToString(writer));
        return 0;
    }
    info->m_notLive = false;
    for (GUIDSet::iterator it = info->m_matchedLocalReader->begin(); it != info->m_matchedLocalReader->end(); ++it) {
        LocalReaderMap::iterator n = self->m_localReader->find(*it);
        // The match set holds GUIDs, not pointers, so a reader that has left m_localReader is
        // simply passed over.
        if (n == self->m_localReader->end()) continue;
        if (n->second->m_isDeleting) {
            SEDP_DEBUG(self, 237, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                       "local(%s) ignore info writer(%s) liveliness deleting reader(%s)", localText(self),
                       GuidToString(writer), GuidToString2(&*it));
            continue;
        }
        QN_INT32 r = DataReaderImplOnLivelinessReceived((DataReaderImpl*)n->second->m_entityImpl, writer);
        // One reader's failure does not keep the others from being told, and the result stays 0.
        // As m_notLive is already cleared, the failed reader is not told again until the writer
        // has lapsed and come back.
        if (r < 0)
            SEDP_LOG(QNLOG_ERROR, "local(%s) info writer(%s) liveliness to reader(%s) failed(%d)", localText(self),
                     GuidToString(writer), GuidToString2(&*it), (int)r);
        SEDP_DEBUG(self, 238, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) info writer(%s) liveliness to reader(%s)",
                   localText(self), GuidToString(writer), GuidToString2(&*it));
    }
    SEDP_DEBUG(self, 239, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) info writer(%s) liveliness finish",
               localText(self), GuidToString(writer));
    return 0;
}

// Weak: the receive-dispatch tests record the calls in its place.
QNDDS_TEST_SEAM QN_INT32 QNSedpOnMessageDataReceived(QNSedp* self, const ParticipantMessageData* data, const GUID_t* guid)
{
    setDebugEntity(self, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER);
    const QN_UINT8* k = (const QN_UINT8*)data->m_kind;
    const QN_UINT32 kind = kindOf(data);
    // An unknown kind is dropped with 0, the same result as for a message that was processed.
    if (kind != kAutomatic && kind != kManual) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) received unknown data(m) kind(%02x%02x%02x%02x) from remote(%s).",
                 localText(self), k[0], k[1], k[2], k[3], GuidToString(guid));
        return 0;
    }
    // Only a participant speaks for its own writers.
    if (guid && GuidPrefixCompare(&data->m_participantGuidPrefix, &guid->m_prefix) != 0) {
        SEDP_LOG(QNLOG_WARNING, "local(%s) drop data(m) for participant(%s) sent by(%s).", localText(self),
                 GuidPrefixToString2(&data->m_participantGuidPrefix), GuidToString(guid));
        return 0;
    }
    const DDS_LivelinessQosPolicyKind want =
        kind == kAutomatic ? DDS_AUTOMATIC_LIVELINESS_QOS : DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS;
    DDS_Time_t now;
    QNSedpLivelinessNow(&now);
    // GUIDs sort by prefix first, so one participant's writers lie side by side in the map.
    // Starting from the unknown entity id, the lowest, lands on the first of them, and the loop
    // ends at the first other prefix. A participant without known writers gives no pass at all.
    GUID_t from = {data->m_participantGuidPrefix, ENTITYID_UNKNOWN};
    for (DiscoveryWriterMap::iterator it = self->m_remoteWriter->lower_bound(from);
         it != self->m_remoteWriter->end() &&
         GuidPrefixCompare(&it->first.m_prefix, &data->m_participantGuidPrefix) == 0;
         ++it) {
        DiscoveredWriterInfo* info = it->second;
        const DDS_LivelinessQosPolicyKind has = info->m_writerData->m_dcpsPubData.liveliness.kind;
        // The wanted kind is one of two, so a MANUAL_BY_TOPIC writer is passed over here and its
        // lease is not renewed by DATA(m).
        if (has != want) {
            SEDP_DEBUG(self, kind == kAutomatic ? 217 : 221, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                       kind == kAutomatic ? "local(%s) ignore atomatic data(m) for writer(%s) kind(%d) not matched."
                                          : "local(%s) ignore manual data(m) for writer(%s) kind(%d) not matched.",
                       localText(self), GuidToString(&it->first), (int)has);
            continue;
        }
        SEDP_DEBUG(self, kind == kAutomatic ? 218 : 222, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                   "local(%s) writer(%s) kind(%d) become alive at(%d %u) last(%d %u).", localText(self),
                   GuidToString(&it->first), (int)has, now.sec, now.nanosec, info->m_lastClaimLiveTime.sec,
                   info->m_lastClaimLiveTime.nanosec);
        // Live writers are stamped too, as this is what moves their deadline on; the call after it
        // then returns early for them.
        info->m_lastClaimLiveTime = now;
        QNSedpWriterBecomeAlive(self, &it->first, info);
    }
    SEDP_DEBUG(self, kind == kAutomatic ? 219 : 223, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
               kind == kAutomatic ? "local(%s) process auto(%02x%02x%02x%02x) data(m) from remote(%s) finish."
                                  : "local(%s) process manual(%02x%02x%02x%02x) data(m) from remote(%s) finish.",
               localText(self), k[0], k[1], k[2], k[3], GuidToString(guid));
    return 0;
}

// Weak: the reader's liveliness tests give their own answer.
QNDDS_TEST_SEAM QN_INT32 QNSedpAssertWriterLiveliness(QNSedp* self, const GUID_t* writer)
{
    setDebugEntity(self, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER);
    // The result is 1 for alive; 0 covers a writer that is unknown, one that lapsed earlier and
    // one that lapses in this very call.
    DiscoveryWriterMap::iterator it = self->m_remoteWriter->find(*writer);
    if (it == self->m_remoteWriter->end()) {
        SEDP_DEBUG(self, 231, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                   "local(%s) ignore assert writer(%s) liveliness due to not found.", localText(self),
                   GuidToString(writer));
        return 0;
    }
    DiscoveredWriterInfo* info = it->second;
    // A lapsed writer is not revived by asking: that takes a new claim, which renews the stamp and
    // clears the flag together.
    if (info->m_notLive) {
        SEDP_DEBUG(self, 232, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME, "local(%s) writer(%s) liveliness not alive.",
                   localText(self), GuidToString(writer));
        return 0;
    }
    const DDS_Duration_t& lease = info->m_writerData->m_dcpsPubData.liveliness.lease_duration;
    DDS_Time_t deadline = DurationAdd(&info->m_lastClaimLiveTime, &lease);
    DDS_Time_t now;
    QNSedpLivelinessNow(&now);
    // The deadline itself still counts as alive: a last claim at 100 s with a lease of 10 s gives
    // 1 at exactly 110 s and 0 after that.
    if (DurationCompare(&now, &deadline) <= 0) {
        SEDP_DEBUG(self, 234, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
                   "local(%s) assert writer(%s) liveliness alive at(%d %u) last(%d %u) lease(%d %u).", localText(self),
                   GuidToString(writer), now.sec, now.nanosec, info->m_lastClaimLiveTime.sec,
                   info->m_lastClaimLiveTime.nanosec, lease.sec, lease.nanosec);
        return 1;
    }
    SEDP_DEBUG(self, 233, BUILTIN_PARTICIPANT_MSG_TOPIC_NAME,
               "local(%s) set writer(%s) liveliness not alive at(%d %u) last(%d %u) lease(%d %u).", localText(self),
               GuidToString(writer), now.sec, now.nanosec, info->m_lastClaimLiveTime.sec,
               info->m_lastClaimLiveTime.nanosec, lease.sec, lease.nanosec);
    // No reader is called from here; the caller learns of the lapse from the 0. With the flag set,
    // the next claim tells the matched readers again.
    info->m_notLive = true;
    return 0;
}
