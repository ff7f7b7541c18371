// The writer's statuses and time-based policies: status raising and getters,
// the offered deadline and liveliness lease, the writer's share of the
// publisher's coherent sets, resume, acknowledgement waits and flush, and the
// matched-subscription and send-status queries.
#include <string.h>

#include "DataReaderImpl.h"
#include "DataWriterImplLog.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "TopicImpl.h"

namespace {

void SetStatusBit(DataWriterImpl* dw, DDS_StatusKind kind)
{
    // Relaxed order is enough for the bit itself; the counters behind it are protected by
    // pubRscLock, which the getters hold while copying.
    __atomic_or_fetch(&dw->entity.m_statusMask, (QN_UINT16)kind, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&dw->entity.m_statusCondition, (QN_UINT32)kind);
}

// The bit goes; the condition stays triggered while another enabled bit is set.
void ClearStatusBit(DataWriterImpl* dw, DDS_StatusKind kind)
{
    // The test uses the mask value this very operation left, not a second read. If 0x6 remains and
    // 0x4 is enabled, the condition stays triggered; if 0x2 is enabled and 0x4 remains, it is
    // reset.
    const QN_UINT16 left =
        __atomic_and_fetch(&dw->entity.m_statusMask, (QN_UINT16)~(QN_UINT32)kind, __ATOMIC_RELAXED);
    StatusConditionImpl* c = &dw->entity.m_statusCondition;
    if ((left & StatusConditionGetEnabledStatuses(c)) == 0) {
        StatusConditionImplResetTrigger(c);
    }
}

// Goes from writer to publisher to participant, and gives NULL when the writer or its publisher is
// missing.
DomainParticipantImpl* ParticipantOf(DataWriterImpl* dw)
{
    return dw != NULL && dw->factory != NULL ? dw->factory->factory : NULL;
}

// Takes the participant's lock, then the publisher's; false (nothing held)
// once the event is being removed.
/* A writer's event: nothing of the writer is read before both locks are had
 * and the event is still in force (a freed writer had its events removed). */
bool LockBoth(const QNTimerUserEvent* ev)
{
    // The publisher is looked up from the bare pointer, so no field of the writer is read to find
    // the locks.
    PublisherImpl* pub = QNTimerEventRemoved(ev) ? NULL : DataWriterLivePublisher(ev->param);
    if (pub == NULL || pub->factory == NULL) {
        return false;
    }
    DomainParticipantImpl* dp = pub->factory;
    // Participant before publisher, as in DataWriterAssertLiveliness. Taking them the other way
    // round in one place could deadlock the two.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&pub->pubRscLock);
    // Asked a second time because the event may have been removed while this thread waited for the
    // locks.
    if (QNTimerEventRemoved(ev)) {
        QNThreadMutexRelease(&pub->pubRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return false;
    }
    return true;
}

// Counterpart of a LockBoth that returned true. It reaches the locks through the writer, which
// must therefore still exist, and releases them in reverse order.
void UnlockBoth(DataWriterImpl* dw)
{
    QNThreadMutexRelease(dw->pubRscLock);
    QNThreadMutexRelease(&ParticipantOf(dw)->m_dpRscLock);
}

// Milliseconds, the same unit the deadline period is converted to, so the two can be subtracted
// directly.
QN_UINT64 NowMs()
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    return DurationGetMillisec(&now);
}

// Undoes the silence that DataWriterInfoLivelinessLost sets on the event, then starts its duration
// afresh. A writer without a lease event or timer is left alone.
void RestartLease(DataWriterImpl* dw)
{
    if (dw->livelinessTimerEvent != NULL && dw->generalTimer != NULL) {
        dw->generalTimer->setSkip(dw->livelinessTimerEvent, 0);
        dw->generalTimer->resetEventDuration(dw->livelinessTimerEvent);
    }
}

void FlushAndRestartBatch(DataWriterImpl* dw)
{
    if (!dw->statistic.enableBatch) {
        return;
    }
    DataWriterBatchFlushImpl(dw, NULL);
}

// Readers being dropped all at once leave their entries empty before the map goes.
DDS_Long MatchedCount(const RemoteReaderList* rl)
{
    // Counts the entries that still hold a reader, not the map sizes: three entries of which one
    // is already emptied give 2. No list gives 0.
    DDS_Long n = 0;
    if (rl != NULL) {
        const ReadersMap* maps[2] = {&rl->besteffortReaders, &rl->reliableReaders};
        for (const ReadersMap* m : maps) {
            for (ReadersMap::const_iterator it = m->begin(); it != m->end(); ++it) {
                n += it->second != NULL ? 1 : 0;
            }
        }
    }
    return n;
}

DDS_InstanceHandle_t HandleOfGuid(const GUID_t& g)
{
    // A subscription handle is simply the reader's 16 GUID bytes plus the valid mark, so turning
    // one into the other needs no table.
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    memcpy(h.value, &g, 16);
    h.valid = QN_TRUE;
    return h;
}

// Reverse of HandleOfGuid. The valid mark is not looked at here, so callers that care test it
// first.
GUID_t GuidOfHandle(const DDS_InstanceHandle_t& h)
{
    GUID_t g;
    memcpy(&g, h.value, 16);
    return g;
}

// Equal prefixes mean the same participant, though perhaps a different endpoint in it.
bool SamePrefix(const GUID_t& a, const GUID_t& b)
{
    return memcmp(&a.m_prefix, &b.m_prefix, sizeof(GuidPrefix_t)) == 0;
}

bool SameGuid(const GUID_t& a, const GUID_t& b)
{
    return memcmp(&a, &b, sizeof(GUID_t)) == 0;
}

// The address is stored in network order, so the four bytes come out in the order they are read,
// first octet first. With NULL the output keeps what it had, which is zeros in FillEntry.
void CopyIPv4(DDS_Octet out[4], const QNNetSocksAddr* a)
{
    if (a != NULL) {
        memcpy(out, &a->sysAddr.sin_addr, 4);
    }
}

// The first matching state wins. Reconnecting hides everything else, and errors count only after
// some send has succeeded: no success yet and three errors still reads as waiting.
DDS_LocatorStatusKind StatusOf(const PublisherSendInfo& si)
{
    if (si.reconnecting) {
        return DDS_LOCATOR_STATUS_RECONNECTING;
    }
    if (!si.hasSendSucc) {
        return DDS_LOCATOR_STATUS_WATING_SEND;
    }
    return si.errCount != 0 ? DDS_LOCATOR_STATUS_ERROR : DDS_LOCATOR_STATUS_SENDED;
}

// One endpoint's entry. Locators and send records are paired by position
// only as far as both exist.
bool FillEntry(const RemoteDREndpoint& ep, DDS_PublicationSendStatus* out)
{
    out->subscription_handle = HandleOfGuid(ep.guid);
    QN_UINT32 n = (QN_UINT32)ep.sendInfos.size();
    // With three send records and two locators, two entries are filled. Neither container is read
    // past its end.
    if ((QN_UINT32)ep.rtpsLocators.size() < n) {
        n = (QN_UINT32)ep.rtpsLocators.size();
    }
    if (!DDS_PublicationSendLocatorSeq_ensure_length(&out->send_locators, n, n)) {
        return false;
    }
    // The set has no index, so its iterator moves in step with i; the two advance together or
    // addresses and ports would be mixed up.
    LocatorsSet::const_iterator loc = ep.rtpsLocators.begin();
    for (QN_UINT32 i = 0; i < n; ++i, ++loc) {
        const PublisherSendInfo& si = ep.sendInfos[i];
        DDS_PublicationSendLocator* e = DDS_PublicationSendLocatorSeq_get_reference(&out->send_locators, i);
        // Zeroed first because not every transport kind below writes an address; the others then
        // report 0.0.0.0.
        memset(e, 0, sizeof(*e));
        e->locator_type = (DDS_TransportKind)loc->kind;
        e->locator_port = loc->port;
        e->locator_return_code = (DDS_Long)si.err;
        // For UDP the address comes from the send record itself, for TCP from the locator the
        // record refers to, if it has one.
        switch (loc->kind) {
        case DDS_TRANSPORT_KIND_UDPv4:
        case DDS_TRANSPORT_KIND_UDPv4_RAW:
            CopyIPv4(e->locator_addr, si.addr);
            break;
        case DDS_TRANSPORT_KIND_TCPv4:
        case DDS_TRANSPORT_KIND_TCPv4_RAW:
            CopyIPv4(e->locator_addr, si.locator != NULL ? &si.locator->addr : NULL);
            break;
        default:
            break;
        }
        // One record is in use per endpoint. With index 1 of three, entries 0 and 2 are reported
        // as not valid whatever their own send state is.
        e->locator_status = i == ep.validSendInfoIdx ? StatusOf(si) : DDS_LOCATOR_STATUS_NOT_VALID;
    }
    return true;
}

// Takes pubRscLock; false, with the lock given back, when the writer is not enabled.
bool LockEnabled(DataWriterImpl* dw)
{
    // The enabled state is tested under the lock, so it cannot go stale between test and use by
    // others who hold it. After true the caller owns the lock and must release it on every way
    // out.
    QNThreadMutexAcquire(dw->pubRscLock);
    if (dw->entity.m_enabled != ENABLED) {
        QNThreadMutexRelease(dw->pubRscLock);
        return false;
    }
    return true;
}

template <class Status>
DDS_ReturnCode_t TakeStatus(DataWriterImpl* dw, Status* out, Status DataWriterImpl::*member, DDS_StatusKind kind,
                            void (*reset)(Status*))
{
    if (dw == NULL || out == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copy, reset and clearing of the bit happen under one hold of the lock. A change counted by
    // another holder falls wholly before or after them and is not lost in between. Unlike the
    // queries below, this also works on a writer that is not enabled.
    QNThreadMutexAcquire(dw->pubRscLock);
    *out = dw->*member;
    reset(&(dw->*member));
    ClearStatusBit(dw, kind);
    QNThreadMutexRelease(dw->pubRscLock);
    return DDS_RETCODE_OK;
}

}  // namespace

// Raises one status: sets the bit, updates the counters, then delivers. Delivery is deferred, or
// goes to the writer's own listener if its mask has the kind, or else up to the publisher. The
// counters are updated first so that a callback finds them current. The result is 0 on every path.
QN_INT32 DataWriterInfoPlainStatus(DataWriterImpl* dw, DDS_StatusKind kind, QN_INT32 change, void* param)
{
    DW_DEBUG(dw, 1450, "Informing status %d, change count %d.", (int)kind, (int)change);
    SetStatusBit(dw, kind);
    switch (kind) {
    case DDS_OFFERED_DEADLINE_MISSED_STATUS:
        if (param != NULL) {
            DDS_OfferedDeadlineMissedStatus& s = dw->offeredDeadlineMissedStatus;
            s.total_count += change;
            s.total_count_change += change;
            s.last_instance_handle = static_cast<InstanceInfo*>(param)->instHandle;
        }
        break;
    case DDS_LIVELINESS_LOST_STATUS:
        dw->livelinessLostStatus.total_count += change;
        dw->livelinessLostStatus.total_count_change += change;
        break;
    case DDS_PUBLICATION_MATCHED_STATUS: {
        DDS_PublicationMatchedStatus& s = dw->publicationMatchedStatus;
        // The change is negative when readers go. Totals count gains alone, while the current
        // count is taken from the maps. With a change of -1 and two readers left, total_count
        // stays, current_count is 2 and current_count_change drops by one.
        if (change > 0) {
            s.total_count += change;
            s.total_count_change += change;
        }
        s.current_count = MatchedCount(dw->remoteReaders);
        s.current_count_change += change;
        break;
    }
    default:  // incompatible QoS: counted by the matching
        break;
    }
    // When deferral takes the status over, nothing is delivered here; the bit and the counters are
    // already in place.
    if (DataWriterImplDeferStatus(dw, kind)) {
        return 0;
    }
    if ((dw->listenerMask & (DDS_StatusKindMask)kind) != 0) {
        // Taken here; without a listener or callback the bit waits for the getter.
        DataWriterListenerImplCall(dw->listener, dw, kind);
    } else if (dw->factory != NULL) {
        PublisherInfoDataWriterPlainStatus(dw->factory, dw, kind);
    }
    return 0;
}

QN_UINT16 DataWriterGetStatusChanges(DataWriterImpl* dw)
{
    // Reading the changes clears nothing; the individual getters do that.
    return dw == NULL ? 0 : EntityGetStatusChanges(&dw->entity);
}

DDS_ReturnCode_t DataWriterGetLivelinessLostStatus(DataWriterImpl* dw, DDS_LivelinessLostStatus* status)
{
    // Reading resets the change since the last call and keeps the running total: after two lapses,
    // one read gives 2 and 2, the next 2 and 0.
    return TakeStatus<DDS_LivelinessLostStatus>(dw, status, &DataWriterImpl::livelinessLostStatus,
                                                DDS_LIVELINESS_LOST_STATUS,
                                                [](DDS_LivelinessLostStatus* s) { s->total_count_change = 0; });
}

DDS_ReturnCode_t DataWriterGetOfferedDeadlineMissedStatus(DataWriterImpl* dw, DDS_OfferedDeadlineMissedStatus* status)
{
    return TakeStatus<DDS_OfferedDeadlineMissedStatus>(
        dw, status, &DataWriterImpl::offeredDeadlineMissedStatus, DDS_OFFERED_DEADLINE_MISSED_STATUS,
        [](DDS_OfferedDeadlineMissedStatus* s) { s->total_count_change = 0; });
}

DDS_ReturnCode_t DataWriterGetPublicationMatchedStatus(DataWriterImpl* dw, DDS_PublicationMatchedStatus* status)
{
    return TakeStatus<DDS_PublicationMatchedStatus>(dw, status, &DataWriterImpl::publicationMatchedStatus,
                                                    DDS_PUBLICATION_MATCHED_STATUS,
                                                    [](DDS_PublicationMatchedStatus* s) {
                                                        // This status has two deltas, and both restart;
                                                        // current_count is a state, not a delta, and is
                                                        // kept.
                                                        s->total_count_change = 0;
                                                        s->current_count_change = 0;
                                                    });
}

// The counters go as the caller's own sequence copy; nothing resets when that fails.
DDS_ReturnCode_t DataWriterGetOfferedIncompatibleQosStatus(DataWriterImpl* dw,
                                                           DDS_OfferedIncompatibleQosStatus* status)
{
    if (dw == NULL || status == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Not done through TakeStatus, because its plain assignment would not give the caller a
    // policies sequence of its own. The copy and the reset still share one hold of the lock.
    QNThreadMutexAcquire(dw->pubRscLock);
    const DDS_OfferedIncompatibleQosStatus& src = dw->offeredIncompatibleQosStatus;
    status->total_count = src.total_count;
    status->total_count_change = src.total_count_change;
    status->last_policy_id = src.last_policy_id;
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (DDS_QosPolicyCountSeq_copy(&status->policies, &src.policies) == NULL) {
        DW_LOG(QNLOG_ERROR, "copy qospolicycountseq failed.");
        r = DDS_RETCODE_ERROR;
    } else {
        dw->offeredIncompatibleQosStatus.total_count_change = 0;
        ClearStatusBit(dw, DDS_OFFERED_INCOMPATIBLE_QOS_STATUS);
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

// Timer callback for the offered deadline. It reports each instance whose last update is at least
// a period old and sets the event to fire when the next one is due. With a period of 1000 ms and
// ages of 300 and 1200, the second is reported and the event next fires in 700 ms.
int DataWriterInfoDeadlineMissed(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL) {
        return 0;
    }
    DataWriterImpl* dw = (DataWriterImpl*)event->param;
    ListenerCallScope calls(NULL); // the listeners run after the locks go
    // Before this succeeds the writer pointer may be compared and passed on but not followed, as
    // the writer may be gone.
    if (dw == NULL || !LockBoth(event)) {
        return 0;
    }
    if (dw->statistic.enableBatch) {
        DataWriterBatchFlushImpl(dw, NULL);
    }
    const QN_UINT64 period = DurationGetMillisec(&dw->qos.deadline.period);
    const QN_UINT64 now = NowMs();
    QN_UINT64 next = period;
    auto check = [&](InstanceInfo* inst) {
        const DDS_Duration_t& last = inst->lastDeadlineUpdateTimestamp;
        // A zero stamp means no update to measure from; taken as a time it would look like a very
        // old one and count as a miss.
        if (last.sec == 0 && last.nanosec == 0) {
            return;
        }
        const QN_UINT64 at = DurationGetMillisec(&last);
        // Unsigned subtraction would wrap if the stamp lay ahead of the clock and give a false
        // miss, so such an instance counts as just updated.
        const QN_UINT64 d = now > at ? now - at : 0;
        if (d >= period) {
            DataWriterInfoPlainStatus(dw, DDS_OFFERED_DEADLINE_MISSED_STATUS, 1, inst);
            // Renewing the stamp starts a new period, so an instance that stays silent is reported
            // once per period and not on each firing.
            QNGetNowTime(&inst->lastDeadlineUpdateTimestamp);
        } else if (period - d < next) {
            next = period - d;
        }
    };
    if (dw->statistic.keyedType) {
        for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
            // Instances no longer alive owe no updates.
            if (it->second->alive) {
                check(it->second);
            }
        }
    } else if (dw->nokeyInst != NULL) {
        check(dw->nokeyInst);
    }
    // The event is never given a duration of 0; a period under one millisecond ends up as 1.
    event->duration = next == 0 ? 1 : next;
    UnlockBoth(dw);
    return 0;
}

// Timer callback for a lease that ran out without an assertion. It counts one loss and then mutes
// its own event, which RestartLease makes active again.
int DataWriterInfoLivelinessLost(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL) {
        return 0;
    }
    DataWriterImpl* dw = (DataWriterImpl*)event->param;
    ListenerCallScope calls(NULL); // the listener runs after the locks go
    if (dw == NULL || !LockBoth(event)) {
        return 0;
    }
    DataWriterInfoPlainStatus(dw, DDS_LIVELINESS_LOST_STATUS, 1, NULL);
    // Silent until the next assertion: one lapse is one report.
    dw->generalTimer->setSkip(event, 0xFFFFFFFFu);
    UnlockBoth(dw);
    return 0;
}

// The publisher calls this for all its writers; only those whose liveliness
// goes with the participant's take it.
QN_INT32 DataWriterInfoLivelinessAssert(DataWriterImpl* dw)
{
    // Writers with manual-by-topic liveliness are passed over: an assertion made for the
    // participant does not speak for them, so they must assert on their own.
    if (dw != NULL && dw->qos.liveliness.kind == DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS) {
        RestartLease(dw);
    }
    return 0;
}

// What happens depends on the liveliness kind. By participant, the call is handed to the
// participant; by topic, this writer's lease restarts and a heartbeat may go out as well. With the
// automatic kind an enabled writer gets OK and nothing is done. The participant's lock is taken
// before the publisher's, the order the timer callbacks use.
DDS_ReturnCode_t DataWriterAssertLiveliness(DataWriterImpl* dw)
{
    if (dw == NULL) {
        return DDS_RETCODE_ERROR;
    }
    DW_DEBUG(dw, 1695, "Writer asserting liveliness.");
    DomainParticipantImpl* dp = ParticipantOf(dw);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(dw->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (dw->entity.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else if (dw->qos.liveliness.kind == DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS) {
        // The lease is not restarted directly in this branch; for this kind that is done in
        // DataWriterInfoLivelinessAssert.
        r = DomainParticipantAssertLiveliness(dp);
    } else if (dw->qos.liveliness.kind == DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS) {
        RestartLease(dw);
        // The count goes up before the heartbeat is sent, because RTPS readers disregard a
        // heartbeat whose count they have already seen.
        dw->statistic.hbInfo.hbCounter++;
        if (dw->statistic.reliableWriter) {
            DataWriterSendHeartbeat(dw, NULL, true, true);
        }
        r = DomainParticipantAssertLiveliness(dp);
    }
    QNThreadMutexRelease(dw->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

void DataWriterInfoCoherentChangesBegined(DataWriterImpl* dw)
{
    DW_DEBUG(dw, 1490, "Coherent changes starting.");
    // Samples batched before the set began are sent off before the flag is raised, so they do not
    // end up in the set.
    FlushAndRestartBatch(dw);
    dw->coherentChanges = QN_TRUE;
}

void DataWriterInfoCoherentChangesEnded(DataWriterImpl* dw)
{
    DW_DEBUG(dw, 1510, "Coherent changes ended.");
    // The flag goes down before the flush, the mirror image of the start: at both ends the flush
    // runs outside the set.
    dw->coherentChanges = QN_FALSE;
    FlushAndRestartBatch(dw);
}

void DataWriterResumePublications(DataWriterImpl* dw)
{
    DW_DEBUG(dw, 1470, "Resuming publication.");
    if (dw->statistic.enableBatch) {
        // Batched samples go in their batches, never one by one.
        DataWriterSendHeldBatches(dw);
        DataWriterBatchFlushImpl(dw, NULL);
        return;
    }
    // Without batching, everything unsent goes out with no reader, sample or other restriction
    // passed.
    DataWriterSendUnsentData(dw, NULL, NULL, NULL);
}

DDS_ReturnCode_t DataWriterWaitForAcknowledgments(DataWriterImpl* dw, const DDS_Duration_t* maxWait)
{
    if (dw == NULL || maxWait == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    PublisherImpl* pub = dw->factory;
    // The earlier value is put back, not a plain false, so a wait that had already set the flag
    // does not lose it when this one ends.
    const bool saved = pub->waitingForAck;
    pub->waitingForAck = true;
    const QN_INT32 r = (QN_INT32)dw->sampleManager->waitForAllAcked(maxWait);
    pub->waitingForAck = saved;
    QNThreadMutexRelease(dw->pubRscLock);
    // Zero is success, a negative result an error, and a positive one means the time ran out.
    return r == 0 ? DDS_RETCODE_OK : (r < 0 ? DDS_RETCODE_ERROR : DDS_RETCODE_TIMEOUT);
}

DDS_ReturnCode_t DataWriterFlush(DataWriterImpl* dw)
{
    if (dw == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    // The flushed batch leaves after the publisher's lock.
    const QN_INT32 r = DataWriterBatchFlushUnlocked(dw, true);
    QNThreadMutexRelease(dw->pubRscLock);
    // The flush result is passed on unchanged as the return code.
    return (DDS_ReturnCode_t)r;
}

DDS_ReturnCode_t DataWriterGetMatchedSubscriptions(DataWriterImpl* dw, DDS_InstanceHandleSeq* handles)
{
    if (dw == NULL || handles == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    // Counts map entries, also those whose reader is already emptied, because the handles are made
    // from the keys. The lock is held from here through the loop, so the loop fills exactly n
    // places.
    const DDS_ULong n = (DDS_ULong)(rl->besteffortReaders.size() + rl->reliableReaders.size());
    if (!DDS_InstanceHandleSeq_ensure_length(handles, n, n)) {
        QNThreadMutexRelease(dw->pubRscLock);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ULong i = 0;
    const ReadersMap* maps[2] = {&rl->besteffortReaders, &rl->reliableReaders};
    for (const ReadersMap* m : maps) {
        for (ReadersMap::const_iterator it = m->begin(); it != m->end(); ++it) {
            *DDS_InstanceHandleSeq_get_reference(handles, i++) = HandleOfGuid(it->first);
        }
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DataWriterGetMatchedSubscriptionData(DataWriterImpl* dw, const DDS_InstanceHandle_t* handle,
                                                      DDS_SubscriptionBuiltinTopicData* data)
{
    if (dw == NULL || handle == NULL || data == NULL || !handle->valid) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    const GUID_t g = GuidOfHandle(*handle);
    // Stays NULL both for an unknown handle and for an entry already emptied, so either ends as a
    // bad parameter.
    ReaderInfo* reader = NULL;
    ReadersMap::iterator it = rl->besteffortReaders.find(g);
    if (it != rl->besteffortReaders.end()) {
        reader = it->second;
    } else if ((it = rl->reliableReaders.find(g)) != rl->reliableReaders.end()) {
        reader = it->second;
    }
    DDS_ReturnCode_t r = DDS_RETCODE_BAD_PARAMETER;
    if (reader != NULL) {
        r = DDS_RETCODE_OK;
        // A known reader without discovery data is an error, which keeps it apart from a handle
        // that matches nobody.
        if (reader->rdData == NULL || DDS_SubscriptionBuiltinTopicDataCopy(data, &reader->rdData->m_dcpsSubData) != 0) {
            DW_LOG(QNLOG_WARNING, "Get subscription data failed: failed to copy subscription data.");
            r = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

// A reliable reader counts as known once an ACKNACK from it has been counted. A best-effort reader
// sends none, so being matched is enough. For a handle in neither map the output is left as it
// was.
DDS_ReturnCode_t DataWriterGetMatchedSubscriptionAcknowledged(DataWriterImpl* dw, const DDS_InstanceHandle_t* handle,
                                                               DDS_Boolean* known)
{
    if (dw == NULL || handle == NULL || known == NULL || !handle->valid) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    const GUID_t g = GuidOfHandle(*handle);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    ReadersMap::iterator it = rl->reliableReaders.find(g);
    if (it != rl->reliableReaders.end()) {
        *known = it->second->ackNackCount > 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    } else if (rl->besteffortReaders.find(g) != rl->besteffortReaders.end()) {
        *known = DDS_BOOLEAN_TRUE;
    } else {
        r = DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

// Prompts a reliable reader that has not answered yet by sending it a heartbeat. A reader that has
// answered, or a best-effort one, needs nothing and gives OK; an unmatched handle is a bad
// parameter.
DDS_ReturnCode_t DataWriterAskAcknowledgement(DataWriterImpl* dw, const DDS_InstanceHandle_t* handle)
{
    if (dw == NULL || handle == NULL || !handle->valid) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    ReadersMap::iterator it = rl->reliableReaders.find(GuidOfHandle(*handle));
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (it == rl->reliableReaders.end()) {
        r = rl->besteffortReaders.find(GuidOfHandle(*handle)) == rl->besteffortReaders.end() ? DDS_RETCODE_BAD_PARAMETER
                                                                                             : DDS_RETCODE_OK;
    } else if (it->second->ackNackCount == 0 && dw->sampleManager != NULL) {
        // As the periodic heartbeat does: the message leaves at the flush.
        ++dw->statistic.hbInfo.hbCounter;
        DataWriterOpenSends(dw);
        // A failure is noted but does not return at once: the sends opened above still have to be
        // flushed, and the lock released.
        if (DataWriterSendHeartbeat(dw, it->second, false, false) != 0) {
            r = DDS_RETCODE_ERROR;
        }
        DataWriterFlushSends(dw);
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

DDS_ReturnCode_t DataWriterGetSendStatus(DataWriterImpl* dw, DDS_PublicationSendStatusSeq* statuses)
{
    if (dw == NULL || statuses == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    // One entry per endpoint, in list order. The lock covers sizing and filling, so the count
    // still fits when the loop runs.
    RemoteReaderList::EndpointList& eps = dw->remoteReaders->endpointsList;
    const DDS_ULong n = (DDS_ULong)eps.size();
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    if (!DDS_PublicationSendStatusSeq_ensure_length(statuses, n, n)) {
        r = DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ULong i = 0;
    // The loop stops at the first entry that cannot be filled; the caller then has a sequence of
    // full length whose later entries were not written by this call.
    for (RemoteReaderList::EndpointList::iterator it = eps.begin(); r == DDS_RETCODE_OK && it != eps.end(); ++it) {
        if (!FillEntry(*it, DDS_PublicationSendStatusSeq_get_reference(statuses, i++))) {
            r = DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

DDS_ReturnCode_t DataWriterGetSendStatusWithHandle(DataWriterImpl* dw, DDS_PublicationSendStatus* status,
                                                   const DDS_InstanceHandle_t* dst)
{
    if (dw == NULL || status == NULL || dst == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!LockEnabled(dw)) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    const GUID_t g = GuidOfHandle(*dst);
    // An exact GUID match ends the search. Failing that, an endpoint of the same participant
    // serves, and of several such the last in the list is taken.
    const RemoteDREndpoint* exact = NULL;
    const RemoteDREndpoint* byPrefix = NULL;
    RemoteReaderList::EndpointList& eps = dw->remoteReaders->endpointsList;
    for (RemoteReaderList::EndpointList::iterator it = eps.begin(); exact == NULL && it != eps.end(); ++it) {
        if (SameGuid(it->guid, g)) {
            exact = &*it;
        } else if (SamePrefix(it->guid, g)) {
            byPrefix = &*it;
        }
    }
    const RemoteDREndpoint* ep = exact != NULL ? exact : byPrefix;
    // The result when neither an exact nor a prefix match was found.
    DDS_ReturnCode_t r = DDS_RETCODE_BAD_PARAMETER;
    if (ep != NULL) {
        r = FillEntry(*ep, status) ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

namespace {

// Gives NULL for an unlisted kind, so that the caller prints the bare number instead.
const char* TransportName(QN_UINT32 kind)
{
    switch (kind) {
    case DDS_TRANSPORT_KIND_RESERVED: return "DDS_TRANSPORT_KIND_RESERVED";
    case DDS_TRANSPORT_KIND_UDPv4: return "DDS_TRANSPORT_KIND_UDPv4";
    case DDS_TRANSPORT_KIND_UDPv6: return "DDS_TRANSPORT_KIND_UDPv6";
    case DDS_TRANSPORT_KIND_TCPv4: return "DDS_TRANSPORT_KIND_TCPv4";
    case DDS_TRANSPORT_KIND_TCPv6: return "DDS_TRANSPORT_KIND_TCPv6";
    case DDS_TRANSPORT_KIND_UDPv4_RAW: return "DDS_TRANSPORT_KIND_UDPv4_RAW";
    case DDS_TRANSPORT_KIND_TCPv4_RAW: return "DDS_TRANSPORT_KIND_TCPv4_RAW";
    case DDS_TRANSPORT_KIND_RAPIDIO: return "DDS_TRANSPORT_KIND_RAPIDIO";
    case DDS_TRANSPORT_KIND_PCIE: return "DDS_TRANSPORT_KIND_PCIE";
    case DDS_TRANSPORT_KIND_TCPv4_CC: return "DDS_TRANSPORT_KIND_TCPv4_CC";
    case DDS_TRANSPORT_KIND_TCPv4_MC: return "DDS_TRANSPORT_KIND_TCPv4_MC";
    case DDS_TRANSPORT_KIND_SHMEM: return "DDS_TRANSPORT_KIND_SHMEM";
    default: return NULL;
    }
}

// Same convention as TransportName: NULL means the value has no name here.
const char* LocatorStatusName(QN_UINT32 s)
{
    switch (s) {
    case DDS_LOCATOR_STATUS_NOT_VALID: return "DDS_LOCATOR_STATUS_NOT_VALID";
    case DDS_LOCATOR_STATUS_WATING_SEND: return "DDS_LOCATOR_STATUS_WATING_SEND";
    case DDS_LOCATOR_STATUS_SENDED: return "DDS_LOCATOR_STATUS_SENDED";
    case DDS_LOCATOR_STATUS_ERROR: return "DDS_LOCATOR_STATUS_ERROR";
    case DDS_LOCATOR_STATUS_RECONNECTING: return "DDS_LOCATOR_STATUS_RECONNECTING";
    default: return NULL;
    }
}

// As a macro, it makes file, function and line those of the place of use.
#define SS_TEXT(...) QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__)

}  // namespace

// Prints a sequence as DataWriterGetSendStatus fills it. It works on the caller's copy and does
// not take pubRscLock, so the text shows the state at the time of the query. Missing arguments
// print nothing, and the result is 0 either way.
QN_INT32 DataWriterPrintSendStatus(DataWriterImpl* dw, const DDS_PublicationSendStatusSeq* statuses)
{
    if (dw == NULL || statuses == NULL) {
        return 0;
    }
    const char* typeName = dw->topic != NULL && dw->topic->m_description.m_typeName != NULL
                               ? dw->topic->m_description.m_typeName
                               : "";
    const DDS_ULong n = DDS_PublicationSendStatusSeq_get_length(statuses);
    // The log's lock is held from here to the end so that the many pieces come out as one block.
    // Nothing in between may return early, or the lock would stay held.
    QNLogAquireLock();
    QNLogBeginLog(QNLOG_ADMIN_INFO, __FILE__, __FUNCTION__, __LINE__, true);
    if (n == 0) {
        SS_TEXT("DataWriter(%s) topic(%s) type(%s) no matched DataReader\n", GuidToString(&dw->guid),
                DataWriterTopicName(dw), typeName);
    } else {
        SS_TEXT("DataWriter(%s) topic(%s) type(%s) matched DataReader num(%u)\n", GuidToString(&dw->guid),
                DataWriterTopicName(dw), typeName, (unsigned)n);
    }
    for (DDS_ULong i = 0; i < n; ++i) {
        const DDS_PublicationSendStatus* e = DDS_PublicationSendStatusSeq_get_reference(statuses, i);
        const GUID_t g = GuidOfHandle(e->subscription_handle);
        const DDS_ULong m = DDS_PublicationSendLocatorSeq_get_length(&e->send_locators);
        // An endpoint for which FillEntry could pair no locator with a send record.
        if (m == 0) {
            SS_TEXT("match DataReader(%s) without send\n", GuidToString(&g));
            continue;
        }
        SS_TEXT("send to (%s) \n", GuidToString(&g));
        for (DDS_ULong j = 0; j < m; ++j) {
            const DDS_PublicationSendLocator* l = DDS_PublicationSendLocatorSeq_get_reference(&e->send_locators, j);
            SS_TEXT("\t sendInfo index(%u)\n", (unsigned)j);
            const char* tn = TransportName((QN_UINT32)l->locator_type);
            if (tn != NULL) {
                SS_TEXT("\t\t type: %s(%u) \n", tn, (unsigned)l->locator_type);
            } else {
                SS_TEXT("\t\t type: UNKNOWN(%d) \n", (int)l->locator_type);
            }
            SS_TEXT("\t\t addr: %u.%u.%u.%u\n", (unsigned)l->locator_addr[0], (unsigned)l->locator_addr[1],
                    (unsigned)l->locator_addr[2], (unsigned)l->locator_addr[3]);
            SS_TEXT("\t\t port: %u\n", (unsigned)l->locator_port);
            const char* sn = LocatorStatusName((QN_UINT32)l->locator_status);
            if (sn != NULL) {
                SS_TEXT("\t\t status: %s(%u) \n", sn, (unsigned)l->locator_status);
            } else {
                SS_TEXT("\t\t status: UNKNOWN(%d) \n", (int)l->locator_status);
            }
            SS_TEXT("\t\t errno: %d\n", (int)l->locator_return_code);
        }
    }
    QNLogEndLog();
    QNLogReleaseLock();
    return 0;
}
