/* The reader's three timer callbacks: autopurge of not-alive instances,
 * lifespan expiry and per-instance deadlines. Each runs on the participant's
 * timer thread under the participant's lock, then the subscriber's. */
#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "SubscriberImpl.h"

namespace {

// Gives NULL when the reader, its subscriber or the participant is missing; lockBoth then gives up
// before it takes a lock.
DomainParticipantImpl* participantOf(DataReaderImpl* dr)
{
    return dr != NULL && dr->m_parent != NULL ? dr->m_parent->m_owner : NULL;
}

// Takes the participant's lock, then the subscriber's and the store lock (the
// listeners called keep their order), giving up (nothing held) once the
// event is being removed.
bool lockBoth(DataReaderImpl* dr, const QNTimerUserEvent* ev)
{
    DomainParticipantImpl* dp = participantOf(dr);
    if (dp == NULL) {
        return false;
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // The flag is read again after each wait for a lock, because the event may have been marked
    // for removal in the meantime.
    if (ev->delFlag) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return false;
    }
    DataReaderImplLockInOrder(dr);
    if (ev->delFlag) {
        DataReaderImplUnlockInOrder(dr, true);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return false;
    }
    return true;
}

// Releases in the reverse order of lockBoth. Call it only after lockBoth returned true, since it
// uses the participant without a check.
void unlockBoth(DataReaderImpl* dr)
{
    DataReaderImplUnlockInOrder(dr, true);
    QNThreadMutexRelease(&participantOf(dr)->m_dpRscLock);
}

bool isInfinite(const DDS_Duration_t& d)
{
    return DurationCompare(&d, &INFINITE_DURATION) == 0;
}

// Whole milliseconds from now until `when`; `when` not after now gives 0.
QN_UINT64 msFromNow(const DDS_Time_t& now, const DDS_Time_t& when)
{
    if (DurationCompare(&when, &now) <= 0) {
        return 0;
    }
    // Reached only when `when` is later than now, so the difference is positive. The result can
    // still be 0 for less than a millisecond, which the lifespan check raises to 1.
    DDS_Duration_t rest = DurationSub(&when, &now);
    return DurationGetMillisec(&rest);
}

// An unread not-alive sample is a notification the application has not seen:
// it goes only when the QoS says so.
bool purgeCandidate(const DataReaderImpl* dr, const SubscriptionInstance* inst)
{
    // The instance must be not alive, with no sample still on its way into the store and none on
    // loan, because those still refer to it.
    return inst->m_instanceState != DDS_ALIVE_INSTANCE_STATE && inst->m_notStoredSample == 0 &&
           inst->m_loanedSampleNum == 0 &&
           (dr->m_qos.reader_data_lifecycle.purge_instance_with_not_read_samples ||
            (inst->m_notAliveNode != NULL && inst->m_notAliveNode->m_info.sample_state == DDS_READ_SAMPLE_STATE));
}

// The state selects both the delay and the time it runs from. An instance disposed at 100 s with a
// delay of 30 s is due from 130 s on, that moment included. An infinite delay turns the purge off.
bool purgeDue(const DataReaderImpl* dr, const SubscriptionInstance* inst, const DDS_Time_t& now)
{
    const DDS_ReaderDataLifecycleQosPolicy& l = dr->m_qos.reader_data_lifecycle;
    const bool noWriters = inst->m_instanceState == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
    const DDS_Duration_t& delay = noWriters ? l.autopurge_nowriter_samples_delay : l.autopurge_disposed_samples_delay;
    if (isInfinite(delay)) {
        return false;
    }
    const DDS_Time_t& start = noWriters ? inst->m_notAliveNoWriterTime : inst->m_disposeTime;
    DDS_Time_t due = DurationAdd(&start, &delay);
    return DurationCompare(&now, &due) >= 0;
}

// Gives every sample of the instance back to the store, detached first so the
// instance's own counters stay as they are: the instance goes next.
void releaseInstanceSamples(DataReaderImpl* dr, SubscriptionInstance* inst)
{
    DataSampleNode* node = inst->m_samples.m_samples;
    while (node != NULL) {
        // The link is read before the node is given back, as the node must not be used afterwards.
        DataSampleNode* next = node->m_nextInstanceSample;
        // The not-alive node belongs to the instance itself and is not returned with the samples.
        if (node != inst->m_notAliveNode) {
            node->m_ownerInstance = NULL;
            DataSampleNodeMgrReturnSample(dr, node);
        }
        node = next;
    }
    inst->m_samples.m_samples = inst->m_samples.m_taills = NULL;
    inst->m_samples.m_curSamplesNum = 0;
}

} // namespace

// Walks the created instances and removes those whose delay has run out. Keyless readers are
// passed over, so their single instance is not purged here.
int DataReaderImplReaderLifeCycleEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL || QNTimerEventRemoved(event)) {
        return 0;
    }
    DataReaderImpl* dr = (DataReaderImpl*)event->param;
    if (dr == NULL || !dr->m_hasKey || !lockBoth(dr, event)) {
        return 0;
    }
    event->duration = DurationGetMillisec(&dr->m_lifeCycleCheckDuration);
    DDS_Time_t now;
    QNGetNowTime(&now);
    dr->m_lastLifeCycleTime = now;
    ReceivedSampleQueue* q = &dr->m_recvQueue;
    SubscriptionInstance* inst = q->m_createdInstances.m_head;
    while (inst != NULL) {
        // Saved first, because the cleanup below may remove the current instance from the list.
        SubscriptionInstance* next = inst->m_nextInstance;
        if (purgeCandidate(dr, inst) && purgeDue(dr, inst, now)) {
            releaseInstanceSamples(dr, inst);
            // The map entry must go before the cleanup: the handle is read from the instance, and
            // the map must not keep a pointer to one that is gone.
            if (q->m_instances != NULL) {
                q->m_instances->erase(inst->m_handle);
            }
            // A failed cleanup ends the walk; the locks are released before returning -1.
            if (SubscriptionInstanceCleanup(dr, inst) != 0) {
                QNDDS_LOG(QNLOG_ERROR, "SubscriptionInstanceCleanup failed in lifeCycleEvent check.");
                unlockBoth(dr);
                return -1;
            }
        }
        inst = next;
    }
    unlockBoth(dr);
    return 0;
}

// Gives back the expired samples and finds the earliest expiry among the rest in the same walk,
// then sets the timer for it.
int DataReaderImplLifeSpanEventCheck(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL) {
        return 0;
    }
    DataReaderImpl* dr = (DataReaderImpl*)event->param;
    if (dr == NULL || !lockBoth(dr, event)) {
        return 0;
    }
    DataSampleList* stored = &dr->m_recvQueue.m_storedSampleList;
    DDS_Time_t next = INFINITE_DURATION;
    DDS_Time_t now;
    QNGetNowTime(&now);
    bool loanHeld = false;
    for (DataSampleNode* node = stored->m_samples; node != NULL;) {
        DataSampleNode* after = node->m_nextStoredSample;
        const SubscriptionInstance* inst = node->m_ownerInstance;
        // The not-alive node tells of a state change and doesn't expire with a writer's lifespan.
        const bool notAliveNode = inst != NULL && node == inst->m_notAliveNode;
        if (!notAliveNode && !isInfinite(node->m_expireTime)) {
            // With now at 100 s, samples expiring at 103 s and 107 s stay and next becomes 103 s;
            // one that expires at exactly 100 s is already due.
            if (DurationCompare(&node->m_expireTime, &now) > 0) {
                if (DurationCompare(&node->m_expireTime, &next) < 0) {
                    next = node->m_expireTime;
                }
            } else if (node->m_loaned) {
                loanHeld = true;
            } else {
                DataSampleNodeMgrReturnSample(dr, node);
            }
        }
        node = after;
    }
    // The store path compares new samples with this value. When nothing is left to expire it is
    // infinite, so the next sample with a finite lifespan sets the timer again.
    dr->m_nextExpireTime = next;
    if (!isInfinite(next)) {
        const QN_UINT64 ms = msFromNow(now, next);
        event->duration = ms == 0 ? 1 : ms;
    } else {
        // An expired sample on loan is looked at again soon, not in a spin.
        event->duration = loanHeld ? 1 : (QN_UINT64)-1;
    }
    unlockBoth(dr);
    return 0;
}

// Checks one instance: the event's parameter is the instance, and the reader is reached through
// m_owner.
int DataReaderImplInstanceDeadlineCheckEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL) {
        return 0;
    }
    SubscriptionInstance* inst = (SubscriptionInstance*)event->param;
    DataReaderImpl* dr = inst == NULL ? NULL : inst->m_owner;
    ListenerCallScope calls(NULL); // the listener runs after the locks go
    if (dr == NULL || !lockBoth(dr, event)) {
        return 0;
    }
    const DDS_Duration_t& period = dr->m_qos.deadline.period;
    const QN_UINT64 periodMs = DurationGetMillisec(&period);
    DDS_Time_t now;
    QNGetNowTime(&now);
    inst->m_lastDeadlineCheckTime = now;
    // If the last sample's time is not before now, for example after the clock was set back, the
    // elapsed time counts as zero instead of negative.
    DDS_Duration_t elapsed = DurationCompare(&now, &inst->m_lastSampleTime) > 0
                                 ? DurationSub(&now, &inst->m_lastSampleTime)
                                 : ZERO_DURATION;
    // Samples don't restart this timer here; the callback waits for what is left instead. With a
    // period of 1000 ms and the last sample 400 ms ago, it runs again in 600 ms.
    if (DurationCompare(&elapsed, &period) < 0) {
        DDS_Duration_t rest = DurationSub(&period, &elapsed);
        const QN_UINT64 ms = DurationGetMillisec(&rest);
        event->duration = ms == 0 ? 1 : ms;
    } else {
        // After a miss the timer waits a whole period, so an instance that stays silent is counted
        // again once per period. The lower bound of 1 keeps a period under a millisecond from
        // giving 0.
        event->duration = periodMs == 0 ? 1 : periodMs;
        // An instance that is disposed or without writers is not expected to get data, so its
        // silence is no miss.
        if (inst->m_instanceState == DDS_ALIVE_INSTANCE_STATE) {
            DDS_RequestedDeadlineMissedStatus& s = dr->m_deadlineMissedStatus;
            s.total_count++;
            s.total_count_change++;
            s.last_instance_handle = inst->m_handle;
            DataReaderImplInfoPlainStatus(dr, DDS_REQUESTED_DEADLINE_MISSED_STATUS);
            // The owner missed its deadline and loses its place. The next entry becomes the owner,
            // or, if the set is now empty, the ownership check lets the next writer through at any
            // strength.
            if (dr->m_qos.ownership.kind == DDS_EXCLUSIVE_OWNERSHIP_QOS && inst->m_relatedWriters != NULL &&
                !inst->m_relatedWriters->empty()) {
                inst->m_relatedWriters->erase(inst->m_relatedWriters->begin());
            }
        }
    }
    unlockBoth(dr);
    return 0;
}
