// Listener calls for writer and reader statuses, with the change counters
// reset after each call.
#include "ListenerImpl.h"

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "QNLockRank.h"
#include "QNSequenceImpl.h"

// Hands a changed status of a writer or reader to the matching callback of a listener record and
// tells the caller whether a callback took it. Both dispatchers go the same way: refuse a null
// record, check that no lock is held for application entities, pick the callback by status kind,
// call it, then zero the change counters. A false return leaves the counters as they were, so the
// change is still there to be reported elsewhere.
QNDDS_SEQUENCE_DEFINE_BYTES(DDS_QosPolicyCountSeq, DDS_QosPolicyCount)

// The application's entities only: discovery's own listeners run under its locks.
static void checkUnlocked(const EntityId_t& id, const char* call)
{
    // Both top bits set mark a built-in entity in RTPS: kind 0xC2 skips the check, 0x02 goes
    // through it.
    if ((id.entityKind & 0xC0) != 0xC0) {
        QNLockCheckNoneHeld(call);
    }
}

bool DataWriterListenerImplCall(const DataWriterListenerImpl* l, DataWriterImpl* w, DDS_StatusKind kind)
{
    if (l == NULL) {
        return false;
    }
    checkUnlocked(w->guid.m_entityId, "a writer status listener");
    switch (kind) {
    case DDS_OFFERED_DEADLINE_MISSED_STATUS:
        if (l->on_offered_deadline_missed == NULL) return false;
        // The callback gets the writer's own status record, not a copy, so the changes can be read
        // only until it returns; the total count goes on.
        l->on_offered_deadline_missed(w, &w->offeredDeadlineMissedStatus);
        w->offeredDeadlineMissedStatus.total_count_change = 0;
        break;
    case DDS_OFFERED_INCOMPATIBLE_QOS_STATUS:
        if (l->on_offered_incompatible_qos == NULL) return false;
        l->on_offered_incompatible_qos(w, &w->offeredIncompatibleQosStatus);
        w->offeredIncompatibleQosStatus.total_count_change = 0;
        break;
    case DDS_LIVELINESS_LOST_STATUS:
        if (l->on_liveliness_lost == NULL) return false;
        l->on_liveliness_lost(w, &w->livelinessLostStatus);
        w->livelinessLostStatus.total_count_change = 0;
        break;
    case DDS_PUBLICATION_MATCHED_STATUS:
        if (l->on_publication_matched == NULL) return false;
        l->on_publication_matched(w, &w->publicationMatchedStatus);
        w->publicationMatchedStatus.total_count_change = 0;
        w->publicationMatchedStatus.current_count_change = 0;
        break;
    default:
        return false;
    }
    // Reached only after a callback ran. Kind 32 gives the mask 0xFFDF, which clears that one bit;
    // the atomic operation keeps bits that other threads change at the same time.
    __atomic_and_fetch(&w->entity.m_statusMask, (QN_UINT16)~(QN_UINT32)kind, __ATOMIC_RELAXED);
    return true;
}

bool DataReaderListenerImplCall(const DataReaderListenerImpl* l, DataReaderImpl* r, DDS_StatusKind kind)
{
    if (l == NULL) {
        return false;
    }
    checkUnlocked(r->m_guid.m_entityId, "a reader listener");
    switch (kind) {
    case DDS_REQUESTED_DEADLINE_MISSED_STATUS:
        if (l->on_requested_deadline_missed == NULL) return false;
        l->on_requested_deadline_missed(r, &r->m_deadlineMissedStatus);
        r->m_deadlineMissedStatus.total_count_change = 0;
        break;
    case DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS:
        if (l->on_requested_incompatible_qos == NULL) return false;
        l->on_requested_incompatible_qos(r, &r->m_incompatibleQosStatus);
        r->m_incompatibleQosStatus.total_count_change = 0;
        break;
    case DDS_SAMPLE_LOST_STATUS:
        if (l->on_sample_lost == NULL) return false;
        l->on_sample_lost(r, &r->m_sampleLostStatus);
        r->m_sampleLostStatus.total_count_change = 0;
        break;
    case DDS_SAMPLE_REJECTED_STATUS:
        if (l->on_sample_rejected == NULL) return false;
        l->on_sample_rejected(r, &r->m_sampleRejectedStatus);
        r->m_sampleRejectedStatus.total_count_change = 0;
        break;
    case DDS_LIVELINESS_CHANGED_STATUS:
        if (l->on_liveliness_changed == NULL) return false;
        l->on_liveliness_changed(r, &r->m_livelinessStatus);
        r->m_livelinessStatus.alive_count_change = 0;
        r->m_livelinessStatus.not_alive_count_change = 0;
        break;
    case DDS_SUBSCRIPTION_MATCHED_STATUS:
        if (l->on_subscription_matched == NULL) return false;
        l->on_subscription_matched(r, &r->m_matchedStatus);
        r->m_matchedStatus.total_count_change = 0;
        r->m_matchedStatus.current_count_change = 0;
        break;
    case DDS_DATA_AVAILABLE_STATUS:
        if (l->on_data_available == NULL) return false;
        // New data has no status record, so there is no counter to reset.
        l->on_data_available(r);
        break;
    // Kinds of other entities end here, and so does DDS_DATA_ON_READERS_STATUS, whose callback
    // sits in the subscriber's record.
    default:
        return false;
    }
    return true;
}
