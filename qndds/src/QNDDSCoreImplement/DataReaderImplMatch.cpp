// The reader's side of matching remote writers: compatibility checks, the
// per-writer record, the matched, liveliness and incompatible-QoS statuses,
// writer liveliness and the instances a lost writer leaves behind.
#include <string.h>

#include "DataReaderImpl.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantImpl.h"
#include "PartitionMatch.h"
#include "QNCustomerXmlParser.h"
#include "QNSedp.h"
#include "QNSharedMemory.h"
#include "QNSleep.h"
#include "QNSpdp.h"
#include "QNTypeToString.h"
#include "QoSHelper.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

namespace {

// Sets the valid flag by hand, so a handle built from a GUID always counts as usable, even for a
// writer this reader no longer holds.
DDS_InstanceHandle_t handleOf(const GUID_t& g)
{
    DDS_InstanceHandle_t h;
    GUIDToDDS_InstanceHandle(&g, &h);
    h.valid = 1;
    return h;
}

// Returns a borrowed pointer that lasts only until DataReaderImplDisAssociateWriter deletes the
// record, so callers hold the store lock across the lookup and every use of the result. NULL
// covers both a missing map and an unmatched writer.
WriterSampleList* findWriter(DataReaderImpl* dr, const GUID_t& id)
{
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    if (map == NULL) {
        return NULL;
    }
    WriterSampleMap::iterator it = map->find(id);
    return it == map->end() ? NULL : it->second;
}

bool infinite(const DDS_Duration_t& d)
{
    return DurationCompare(&d, &INFINITE_DURATION) == 0;
}

// The top two bits of an RTPS entity kind are clear only for user-defined entities. Kind 0x03
// gives 0 and passes, while a builtin kind such as 0xC2 leaves 0xC0 and does not.
bool isUserEntity(const GUID_t& g)
{
    return (g.m_entityId.entityKind & 0xC0) == 0;
}

// Joins the halves into one number so that sequence numbers can be compared and incremented
// directly. The high half goes through an unsigned type first, because shifting a negative value
// left is not well defined. With high 1 and low 5 the result is 4294967301.
QN_INT64 sn64(const DDS_SequenceNumber_t& s)
{
    return (QN_INT64)(((QN_UINT64)(QN_UINT32)s.high << 32) | s.low);
}

// Inverse of sn64. Adding one in 64 bits and splitting again carries correctly: high 0 with low
// 0xFFFFFFFF, plus one, becomes high 1 with low 0.
DDS_SequenceNumber_t snOf(QN_INT64 v)
{
    DDS_SequenceNumber_t s;
    s.high = (QN_INT32)((QN_UINT64)v >> 32);
    s.low = (QN_UINT32)v;
    return s;
}

// Yields an empty string instead of NULL, so the result can go straight into a %s log argument.
const char* topicOf(DataReaderImpl* dr)
{
    return dr->m_relatedTopic != NULL ? dr->m_relatedTopic->m_description.m_topicName : "";
}

DomainParticipantImpl* participantOf(DataReaderImpl* dr)
{
    return dr->m_parent != NULL ? dr->m_parent->m_owner : NULL;
}

// Reception resumes after the number stored for this pair.
void resumeFromStore(DataReaderImpl* dr, WriterSampleList* w)
{
    DDS_SequenceNumber_t sn = SEQUENCENUMBER_ZERO;
    if (g_customerXmlParser == NULL || !g_customerXmlParser->get_sn(dr->m_guid, w->m_writerId, sn)) {
        DR_LOG(QNLOG_WARNING, "no history sn for datareader[%s] to datawriter[%s]", GuidToString(&dr->m_guid),
               GuidToString2(&w->m_writerId));
        // Whatever a failed lookup leaves in sn is discarded, so a pair without a stored number
        // starts from zero and expects sample 1 first.
        sn = SEQUENCENUMBER_ZERO;
    }
    // The four counters must agree with one another. A stored number of 41 means that 41 is the
    // highest one seen and reserved, and that 42 is the next one both expected and delivered.
    w->m_maxSeqNum = sn;
    w->m_expectNum = snOf(sn64(sn) + 1);
    w->m_deliveringNum = w->m_expectNum;
    w->m_maxReservedSeqNum = sn;
}

void attachShmem(DataReaderImpl* dr, WriterSampleList* w, const DiscoveredWriterData* wd)
{
    // A writer of this process gets no shared memory from its readers
    // either (it sends them none): answers go over the network.
    const GuidPrefix_t& a = dr->m_guid.m_prefix;
    const GuidPrefix_t& b = w->m_writerId.m_prefix;
    if (!wd->m_rtpsWriterInfo.m_useShmem || (a.m_hostId == b.m_hostId && a.m_processId == b.m_processId)) {
        return;
    }
    // Without writer-specific locators the link is addressed to the participant entity under the
    // writer's prefix, so writers of one remote participant share the same destination. Otherwise
    // it goes to the writer's own GUID.
    GUID_t dst = w->m_writerId;
    if (!wd->m_rtpsWriterInfo.m_writerSpecificLocators) {
        dst.m_entityId = ENTITYID_PARTICIPANT;
    }
    QNShmemSendLocator* link = QNShmemAddSend(dr->m_guid, dst, 65536, NULL);
    if (link == NULL) {
        DR_LOG(QNLOG_WARNING, "QNShmemAddSend failed.");
    }
    // Kept under the general locator type, so DataReaderImplDisAssociateWriter has to cast it back
    // before removing the link. A failed attach stores NULL here, which the removal skips, and the
    // match itself goes on.
    w->m_sendLocator = (QNNetLocator*)link;
}

void notify(DataReaderImpl* dr, DDS_StatusKind kind)
{
    DataReaderImplInfoPlainStatus(dr, kind);
}

// Works only on an alive instance whose last related writer has already been taken out, so
// eraseRelated must run first. True means the state changed in this call, which tells the caller
// that there is something to announce. A disposed instance keeps its state.
bool notAliveNoWriters(SubscriptionInstance* inst, const GUID_t& writer, const DDS_Time_t& now)
{
    if (inst->m_instanceState != DDS_ALIVE_INSTANCE_STATE || !inst->m_relatedWriters->empty()) {
        return false;
    }
    inst->m_instanceState = DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
    inst->m_notAliveNoWriterTime = now;
    // Each instance carries its own node for this notice, and it is used again on every loss.
    // Marking it unread and not taken lets the application receive it once more after an earlier
    // notice was consumed.
    DataSampleNode* na = inst->m_notAliveNode;
    na->m_info.publication_handle = handleOf(writer);
    na->m_info.source_timestamp = now;
    na->m_info.instance_state = DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
    na->m_timeStamp = now;
    na->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
    na->m_taked = 0;
    return true;
}

// An entry is looked up by writer id together with strength, so w->m_strength must equal the
// strength under which the writer was inserted. rekeyStrength keeps the two in step. False means
// the writer was not related to this instance.
bool eraseRelated(SubscriptionInstance* inst, const WriterSampleList* w)
{
    OwnerStrengthNode n;
    n.m_writerId = w->m_writerId;
    n.m_strengthVal = w->m_strength;
    OwnerStrengthSet::iterator it = inst->m_relatedWriters->find(n);
    if (it == inst->m_relatedWriters->end()) {
        return false;
    }
    inst->m_relatedWriters->erase(it);
    return true;
}

} // namespace

// Counting every incompatible policy lets the application see them all.
QN_INT32 DataReaderImplSetQosRxOMatchFailed(DataReaderImpl* dr, QN_INT32 policyId, QN_UINT32 entry)
{
    DDS_QosPolicyCountSeq* seq = &dr->m_incompatibleQosStatus.policies;
    // An entry outside the sequence changes no counter at all, so total_count and the per-policy
    // counts stay consistent with each other.
    if (entry >= DDS_QosPolicyCountSeq_get_length(seq)) {
        return -1;
    }
    dr->m_incompatibleQosStatus.total_count++;
    dr->m_incompatibleQosStatus.total_count_change++;
    dr->m_incompatibleQosStatus.last_policy_id = policyId;
    DDS_QosPolicyCountSeq_get_reference(seq, entry)->count++;
    return 0;
}

// Returns 0 when the writer's offer satisfies this reader and -1 otherwise. A mismatch also
// changes the incompatible-QoS status, so this is not a plain test: calling it again for the same
// writer counts the same policies again.
QN_INT32 DataReaderImplQosRox(DataReaderImpl* dr, const DiscoveredWriterData* wd)
{
    const DDS_PublicationBuiltinTopicData* p = &wd->m_dcpsPubData;
    const DDS_DataReaderQos* q = &dr->m_qos;
    // All eight checks are evaluated before any is counted, so one failure does not hide the rest.
    // The presentation policy is compared with the subscriber's QoS, since it belongs to the
    // parent and not to the reader.
    const bool ok[8] = {
        DurabilityQosRxO(&p->durability, &q->durability) != 0,
        PresentationQosRxO(&p->presention, &dr->m_parent->m_qos.presentation) != 0,
        DeadlineQosRxO(&p->deadline, &q->deadline) != 0,
        LatencyBudgetQosRxO(&p->latency_budget, &q->latency_budget) != 0,
        OwnershipQosRxO(&p->ownership, &q->ownership) != 0,
        LivelinessQosRxO(&p->liveliness, &q->liveliness) != 0,
        ReliabilityQosRxO(&p->reliability, &q->reliability) != 0,
        DestinationOrderQosRxO(&p->destination_order, &q->destination_order) != 0,
    };
    // DDS policy ids in the same order as the checks above; the two arrays must be changed
    // together. The position selects the counter and the id is what gets reported: a reliability
    // mismatch is position 6, raises policies[6] and sets last_policy_id to 11. If deadline fails
    // as well, total_count rises by 2 and last_policy_id still ends at 11.
    static const QN_INT32 ids[8] = {2, 3, 4, 5, 6, 8, 11, 12};
    bool failed = false;
    for (QN_UINT32 i = 0; i < 8; ++i) {
        if (!ok[i]) {
            failed = true;
            if (DataReaderImplSetQosRxOMatchFailed(dr, ids[i], i) != 0) {
                return -1;
            }
        }
    }
    if (!QNDDSSystemDataReaderConfigRxO(&dr->m_drConfig, &p->property_list)) {
        DR_LOG(QNLOG_WARNING, "DataReader %s match Writer %s failed of Topic %s.", GuidToString(&dr->m_guid),
               GuidToString2(&wd->m_rtpsWriterInfo.m_remoteGUID), topicOf(dr));
        return -1;
    }
    if (failed) {
        // One notification covers all the policies counted in the loop.
        notify(dr, DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS);
        return -1;
    }
    return 0;
}

// The entries discovery calls stay weak, so that discovery's own tests can
// put recording readers in their place.
QNDDS_TEST_SEAM QN_INT32 DataReaderImplAssociationWriter(DataReaderImpl* dr, const GUID_t* writerGuid,
                                         const DiscoveredWriterData* wd)
{
    if (dr == NULL || writerGuid == NULL || wd == NULL || dr->m_parent == NULL) {
        return -1;
    }
    // Its listeners are called once the store lock is let go (by the caller's
    // scope when the caller defers already).
    ListenerCallScope calls(participantOf(dr));
    // Declared after the listener scope on purpose: C++ destroys locals in reverse order, so the
    // store lock is released before the deferred calls run. Swapping the two lines would run
    // listeners under the lock.
    DataReaderStoreLock lock(dr);
    // Discovery may announce a writer again; an existing record is left as it is, so the match is
    // counted only once. Changed QoS goes through DataReaderImplUpdateWriterQos.
    if (findWriter(dr, *writerGuid) != NULL) {
        return 0;
    }
    // PartitionMatch returns 0 for a match. Partitions are tested before QoS because a writer in
    // another partition is simply not a candidate and must not be counted as incompatible.
    if (PartitionMatch(&dr->m_parent->m_qos.partition.name, &wd->m_dcpsPubData.partition.name) != 0) {
        return 1;
    }
    if (DataReaderImplQosRox(dr, wd) != 0) {
        return 2;
    }
    WriterSampleList* w = WriterSampleListNew(dr, writerGuid);
    if (w == NULL) {
        DR_LOG(QNLOG_ERROR, "malloc for WritrerSampleList failed.");
        return -1;
    }
    w->m_strength = (QN_UINT32)wd->m_dcpsPubData.ownership_strength.value;
    w->m_lifeSpan = wd->m_dcpsPubData.lifespan.duration;
    // The flag is shared by the whole reader: one writer with a finite lifespan is enough to set
    // it.
    if (!infinite(w->m_lifeSpan)) {
        dr->m_needLifeSpan = 1;
    }
    attachShmem(dr, w, wd);
    DomainParticipantImpl* dp = participantOf(dr);
    w->m_diffTime = dp != NULL && dp->m_spdp != NULL ? QNSpdpGetNTPDiffTime(dp->m_spdp, writerGuid) : 0;
    const DDS_InstanceHandle_t h = handleOf(*writerGuid);
    // A newly matched writer counts as alive at once. Later changes only move it between
    // alive_count and not_alive_count, and their sum stays equal to the number of matched writers.
    dr->m_livelinessStatus.alive_count++;
    dr->m_livelinessStatus.alive_count_change++;
    dr->m_livelinessStatus.last_publication_handle = h;
    notify(dr, DDS_LIVELINESS_CHANGED_STATUS);
    dr->m_matchedStatus.total_count++;
    dr->m_matchedStatus.total_count_change++;
    dr->m_matchedStatus.current_count++;
    dr->m_matchedStatus.current_count_change++;
    dr->m_matchedStatus.last_publication_handle = h;
    notify(dr, DDS_SUBSCRIPTION_MATCHED_STATUS);
    // A best-effort reader sends no ACKNACK, so its match is complete here.
    if (dr->m_qos.reliability.kind != DDS_RELIABLE_RELIABILITY_QOS) {
        return 0;
    }
    const DDS_DurabilityQosPolicyKind dk = dr->m_qos.durability.kind;
    // Resuming needs the option switched on, a user reader, and transient-local or persistent
    // durability. It comes before the ACKNACK so that the restored numbers are already in the
    // record when the first request is sent.
    if (dr->m_qos.breakpoint_resume && isUserEntity(dr->m_guid) &&
        (dk == DDS_TRANSIENT_LOCAL_DURABILITY_QOS || dk == DDS_PERSISTENT_DURABILITY_QOS)) {
        resumeFromStore(dr, w);
    }
    // The record exists and both statuses have been raised by now, so a result of -3 reports a
    // failed request and not a missing match.
    if (DataReaderImplSendAckNack(dr, w) < 0) {
        DR_LOG(QNLOG_ERROR, "send request acknack failed.");
        return -3;
    }
    return 0;
}

// Only the ownership sets that hold the writer are re-keyed: a writer must
// never join an instance it has not written.
static void rekeyStrength(DataReaderImpl* dr, WriterSampleList* w, QN_UINT32 newStrength)
{
    OwnerStrengthNode oldNode;
    oldNode.m_writerId = w->m_writerId;
    oldNode.m_strengthVal = w->m_strength;
    OwnerStrengthNode newNode = oldNode;
    newNode.m_strengthVal = newStrength;
    SubscriptionInstance* only = dr->m_recvQueue.m_nokeyInstance;
    // A keyed reader walks its list of created instances; a keyless one visits its single instance
    // once, or none if it does not exist yet.
    SubscriptionInstance* inst = dr->m_hasKey ? dr->m_recvQueue.m_createdInstances.m_head : only;
    for (; inst != NULL; inst = dr->m_hasKey ? inst->m_nextInstance : NULL) {
        OwnerStrengthSet::iterator it = inst->m_relatedWriters->find(oldNode);
        if (it != inst->m_relatedWriters->end()) {
            // The strength is part of the set's ordering, so an entry cannot be edited in place.
            // It is taken out under the old strength and inserted under the new one.
            inst->m_relatedWriters->erase(it);
            inst->m_relatedWriters->insert(newNode);
        }
    }
    // Stored together with the re-keyed sets under the same lock. If the two differed,
    // eraseRelated would miss the writer later and its instances would never lose their last
    // writer.
    w->m_strength = newStrength;
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplUpdateWriterQos(DataReaderImpl* dr, const GUID_t* writerGuid, const DiscoveredWriterData* wd)
{
    if (dr == NULL || writerGuid == NULL || wd == NULL || dr->m_parent == NULL) {
        return -1;
    }
    // Its listeners are called once the store lock is let go (by the caller's
    // scope when the caller defers already).
    ListenerCallScope calls(participantOf(dr));
    DataReaderStoreLock lock(dr);
    WriterSampleList* w = findWriter(dr, *writerGuid);
    if (w == NULL) {
        // An unknown writer may have become compatible through this change, so it gets a full
        // matching attempt. That call takes the store lock again on the same thread, so the lock
        // has to allow nested holds.
        return DataReaderImplAssociationWriter(dr, writerGuid, wd);
    }
    // A change that breaks the match ends it. The result is 1 for a partition mismatch and for a
    // QoS mismatch alike, unlike the 1 and 2 of DataReaderImplAssociationWriter.
    if (PartitionMatch(&dr->m_parent->m_qos.partition.name, &wd->m_dcpsPubData.partition.name) != 0 ||
        DataReaderImplQosRox(dr, wd) != 0) {
        DataReaderImplDisAssociateWriter(dr, writerGuid);
        return 1;
    }
    w->m_lifeSpan = wd->m_dcpsPubData.lifespan.duration;
    if (!infinite(w->m_lifeSpan)) {
        dr->m_needLifeSpan = 1;
    }
    const QN_UINT32 strength = (QN_UINT32)wd->m_dcpsPubData.ownership_strength.value;
    // Under shared ownership the new strength is ignored. The recorded strength then stays the one
    // used in the instance sets, so later lookups still find the writer.
    if (dr->m_qos.ownership.kind == DDS_EXCLUSIVE_OWNERSHIP_QOS && strength != w->m_strength) {
        rekeyStrength(dr, w, strength);
    }
    return 0;
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplDisAssociateWriter(DataReaderImpl* dr, const GUID_t* writerId)
{
    if (dr == NULL || writerId == NULL || dr->m_parent == NULL) {
        return 0;
    }
    // Its listeners are called once the store lock is let go (by the caller's
    // scope when the caller defers already).
    ListenerCallScope calls(participantOf(dr));
    DataReaderStoreLock lock(dr);
    // The cached last writer is dropped before anything is deleted, as it could point to the
    // record about to go. Clearing it for another writer only costs the shortcut.
    dr->m_lastRemoteWriterId = GUID_UNKNOWN;
    dr->m_lastWriterInfo = NULL;
    WriterSampleList* w = findWriter(dr, *writerId);
    if (w == NULL) {
        return 0;
    }
    // Must precede the deletion, because it needs the record's id and strength to take the writer
    // out of its instances. It also moves a live writer to the not-alive count, which is what the
    // decrement below relies on.
    if (DataReaderImplDataWriterBecomeNotlive(dr, w) != 0) {
        DR_LOG(QNLOG_ERROR, "info not live failed.");
    }
    if (w->m_sendLocator != NULL) {
        QNShmemRemoveSend((QNShmemSendLocator*)w->m_sendLocator);
        w->m_sendLocator = NULL;
    }
    // Stored samples outlive their writer's record: none may point at it.
    for (DataSampleNode* n = dr->m_recvQueue.m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
        if (n->m_ownerWriter == w) {
            n->m_ownerWriter = NULL;
        }
    }
    // Read now, since w is gone after the next call.
    const bool finite = !infinite(w->m_lifeSpan);
    WriterSampleListDelete(dr, w);
    if (finite) {
        // Only the loss of a finite lifespan can change the reader-wide flag, so only then are the
        // remaining writers searched for another finite one.
        dr->m_needLifeSpan = 0;
        WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
        for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it) {
            if (!infinite(it->second->m_lifeSpan)) {
                dr->m_needLifeSpan = 1;
                break;
            }
        }
    }
    const DDS_InstanceHandle_t h = handleOf(*writerId);
    // The writer is no longer matched, so it leaves the not-alive count too. With one live writer
    // the alive and not-alive counts go from 1 and 0 to 0 and 1, and then to 0 and 0.
    dr->m_livelinessStatus.not_alive_count--;
    dr->m_livelinessStatus.not_alive_count_change--;
    dr->m_livelinessStatus.last_publication_handle = h;
    notify(dr, DDS_LIVELINESS_CHANGED_STATUS);
    dr->m_matchedStatus.current_count--;
    dr->m_matchedStatus.current_count_change--;
    dr->m_matchedStatus.last_publication_handle = h;
    notify(dr, DDS_SUBSCRIPTION_MATCHED_STATUS);
    return 0;
}

// Returns 1 on a change and 0 if the writer was alive already, so repeated assertions do not
// inflate the counts. A caller that raises the status itself passes false for notifyStatus.
QN_INT32 DataReaderImplDataWriterBecomeAlive(DataReaderImpl* dr, WriterSampleList* w, bool notifyStatus)
{
    if (w->m_isAlive) {
        DR_DEBUG(dr, 604, "reader(%s) writer(%s) is alive.", GuidToString(&dr->m_guid), GuidToString2(&w->m_writerId));
        return 0;
    }
    dr->m_livelinessStatus.alive_count++;
    dr->m_livelinessStatus.alive_count_change++;
    dr->m_livelinessStatus.not_alive_count--;
    dr->m_livelinessStatus.not_alive_count_change--;
    dr->m_livelinessStatus.last_publication_handle = handleOf(w->m_writerId);
    w->m_isAlive = 1;
    if (notifyStatus) {
        notify(dr, DDS_LIVELINESS_CHANGED_STATUS);
    }
    return 1;
}

// Raises no liveliness status itself; both callers do so afterwards. The counts move only if the
// writer was alive, but the instances are visited in either case, so a writer already marked not
// alive is still removed from them.
QN_INT32 DataReaderImplDataWriterBecomeNotlive(DataReaderImpl* dr, WriterSampleList* w)
{
    if (w->m_isAlive) {
        dr->m_livelinessStatus.alive_count--;
        dr->m_livelinessStatus.alive_count_change--;
        dr->m_livelinessStatus.not_alive_count++;
        dr->m_livelinessStatus.not_alive_count_change++;
        dr->m_livelinessStatus.last_publication_handle = handleOf(w->m_writerId);
    }
    w->m_isAlive = 0;
    DDS_Time_t now;
    QNGetNowTime(&now);
    ReceivedSampleQueue* q = &dr->m_recvQueue;
    if (dr->m_hasKey) {
        if (q->m_instances == NULL) {
            return 0;
        }
        bool changed = false;
        for (InstanceMap::iterator it = q->m_instances->begin(); it != q->m_instances->end(); ++it) {
            if (eraseRelated(it->second, w)) {
                // The call stands to the left of || so that it runs for every instance. With
                // changed first, short-circuiting would skip all instances after the first that
                // changed.
                changed = notAliveNoWriters(it->second, w->m_writerId, now) || changed;
            }
        }
        // The user is informed once for the whole pass, however many instances changed.
        if (changed) {
            DataReaderImplInfoUser(dr, NULL);
        }
        return 0;
    }
    SubscriptionInstance* inst = q->m_nokeyInstance;
    if (inst == NULL || !eraseRelated(inst, w)) {
        return 0;
    }
    if (notAliveNoWriters(inst, w->m_writerId, now)) {
        inst->m_viewState = DDS_NEW_VIEW_STATE;
        // The node may still be linked from an earlier loss. Removing it first keeps it from being
        // linked twice and gives it a fresh place in the list.
        DataReaderImplRemoveFromSampleList(&q->m_storedSampleList, inst->m_notAliveNode);
        DataReaderImplInsertToSampleList(&q->m_storedSampleList, inst->m_notAliveNode);
        DataReaderImplInfoUser(dr, NULL);
    }
    return 0;
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplOnLivelinessReceived(DataReaderImpl* dr, const GUID_t* writerId)
{
    if (dr == NULL || writerId == NULL || dr->m_parent == NULL) {
        return -1;
    }
    // Its listeners are called once the store lock is let go (by the caller's
    // scope when the caller defers already).
    ListenerCallScope calls(participantOf(dr));
    DataReaderStoreLock lock(dr);
    WriterSampleList* w = findWriter(dr, *writerId);
    if (w == NULL) {
        DR_DEBUG(dr, 600, "reader(%s) ignore liveliness from srcId(%s) due to writer not matched",
                 GuidToString(&dr->m_guid), GuidToString2(writerId));
        // Liveliness from an unmatched writer is counted as an invalid message but is not an error
        // for the caller.
        QNMsgStatisticsInfoCountRecv(&dr->m_msgInfo, RTPS_MSG_INVALID);
        return 0;
    }
    DR_DEBUG(dr, 601, "reader(%s) received liveliness from srcId(%s)", GuidToString(&dr->m_guid),
             GuidToString2(writerId));
    DataReaderImplDataWriterBecomeAlive(dr, w, true);
    return 0;
}

int DataReaderImplWriterLivelinessCheckEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // The event is checked before its parameter is used, since a deleted or removed event may
    // outlive its reader.
    if (type == DELETING || event == NULL || QNTimerEventRemoved(event) || event->param == NULL) {
        return 0;
    }
    DataReaderImpl* dr = (DataReaderImpl*)event->param;
    DomainParticipantImpl* dp = participantOf(dr);
    if (dp == NULL) {
        return 0;
    }
    ListenerCallScope calls(dp); // the listener runs after the locks go
    // The participant lock is taken first, then the reader's locks, and they are released in
    // reverse. Code that needs both must keep this order or risk a deadlock.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Once removed, the reader may be freed by the time the lock is had.
    if (QNTimerEventRemoved(event)) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return 0;
    }
    // Records whether the subscriber's lock was taken as well; the same value must be handed back
    // when unlocking.
    const bool withSub = DataReaderImplLockInOrder(dr);
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    // Checked once more, because the event can also be removed while this thread waits for the
    // reader's locks.
    if (!QNTimerEventRemoved(event) && map != NULL) {
        for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it) {
            WriterSampleList* w = it->second;
            const bool live = QNSedpAssertWriterLiveliness(dp->m_sedp, &w->m_writerId) != 0;
            // Only a change of state raises the status. The not-alive call also clears the writer
            // from its instances, but it leaves the writer map alone, so the iteration stays
            // valid.
            if (w->m_isAlive && !live) {
                DataReaderImplDataWriterBecomeNotlive(dr, w);
                notify(dr, DDS_LIVELINESS_CHANGED_STATUS);
            } else if (!w->m_isAlive && live) {
                DataReaderImplDataWriterBecomeAlive(dr, w, false);
                notify(dr, DDS_LIVELINESS_CHANGED_STATUS);
            }
            w->m_isAlive = live;
        }
    }
    DataReaderImplUnlockInOrder(dr, withSub);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}

QNDDS_TEST_SEAM QN_INT32 DataReaderImplBuiltinRemoveEndpoint(DataReaderImpl* dr, const GUID_t* remoteWriter, const GUID_t* endpoint)
{
    if (dr == NULL || endpoint == NULL || dr->m_parent == NULL) {
        return -1;
    }
    DataReaderStoreLock lock(dr);
    DataSampleNode notice;
    // Fields not set below must read as zero. The notice lives on this stack frame, so whoever
    // receives it may use it only during the call.
    memset((void*)&notice, 0, sizeof(notice));
    notice.m_statusInfo = STATUSINFO_UNREGESTERED_DISPOSED;
    notice.m_info.instance_state = DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE;
    if (remoteWriter != NULL) {
        notice.m_info.publication_handle = handleOf(*remoteWriter);
        notice.m_ownerWriter = findWriter(dr, *remoteWriter);
        if (notice.m_ownerWriter != NULL) {
            // The notice matches no received sample, so it carries the number expected next from
            // that writer. With an unknown writer it stays zero.
            notice.m_info.write_sequence_number = notice.m_ownerWriter->m_expectNum;
        }
    }
    QNGetNowTime(&notice.m_info.source_timestamp);
    notice.m_timeStamp = notice.m_info.source_timestamp;
    notice.m_info.instance_handle = handleOf(*endpoint);
    if (!dr->m_hasKey || dr->m_recvQueue.m_instances == NULL) {
        return 0;
    }
    // In this reader an instance stands for a remote endpoint, keyed by the endpoint's GUID. An
    // endpoint that was never stored needs no notice and gives 0.
    InstanceMap::iterator it = dr->m_recvQueue.m_instances->find(notice.m_info.instance_handle);
    if (it == dr->m_recvQueue.m_instances->end()) {
        return 0;
    }
    const GUID_t src = remoteWriter != NULL ? *remoteWriter : GUID_UNKNOWN;
    if (DataReaderDisposeOrUnregisterReceived(dr, &src, &notice, it->second) == 0 &&
        DataReaderImplInfoUser(dr, NULL) != 0) {
        DR_LOG(QNLOG_ERROR, "info user failed.");
        return -1;
    }
    return 0;
}

DDS_ReturnCode_t DataReaderImplGetMatchedPublicationData(DataReaderImpl* dr, DDS_PublicationBuiltinTopicData* data,
                                                         const DDS_InstanceHandle_t* handle)
{
    if (dr == NULL || data == NULL || handle == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DomainParticipantImpl* dp = participantOf(dr);
    // Both locks are held until the copy is done, because the lookup returns discovery's own
    // record and not a copy. The order is participant first, then store, as in the liveliness
    // timer.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    DataReaderImplLockStore(dr);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    GUID_t id;
    GUIDFromDDS_InstanceHandle(&id, handle);
    if (dr->m_base.m_enabled != ENABLED) {
        r = DDS_RETCODE_NOT_ENABLED;
    } else {
        DiscoveredWriterData* wd = dp->m_sedp != NULL ? QNSedpLookupDiscoveredWriterData(dp->m_sedp, &id) : NULL;
        // Being discovered is not enough: the writer must also be matched with this reader,
        // otherwise the handle is rejected as a bad parameter.
        if (wd == NULL || findWriter(dr, id) == NULL) {
            r = DDS_RETCODE_BAD_PARAMETER;
        } else if (DDS_PublicationBuiltinTopicDataCopy(data, &wd->m_dcpsPubData) != 0) {
            r = DDS_RETCODE_ERROR;
        }
    }
    DataReaderImplUnlockStore(dr);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    if (r == DDS_RETCODE_BAD_PARAMETER) {
        DR_LOG(QNLOG_ERROR, "can not find correlated remote writer with parameter publicationHandle.");
    } else if (r == DDS_RETCODE_ERROR) {
        DR_LOG(QNLOG_ERROR, "copy DDS_PublicationBuiltinTopicData failed.");
    }
    return r;
}

DDS_ReturnCode_t DataReaderImplGetMatchedPublications(DataReaderImpl* dr, DDS_InstanceHandleSeq* handles)
{
    if (dr == NULL || handles == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DataReaderStoreLock lock(dr);
    if (dr->m_base.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    // A missing map counts as no writers. The result is then an empty sequence and success, and
    // the loop below never touches the map.
    const QN_UINT32 n = map != NULL ? (QN_UINT32)map->size() : 0;
    const QN_UINT32 max = DDS_InstanceHandleSeq_get_maximum(handles);
    if (max < n) {
        // A sequence that does not own its buffer cannot be enlarged. For 5 writers and room for
        // 2, an owned sequence grows to 5, while a loaned one is refused with its contents
        // untouched.
        if (!DDS_InstanceHandleSeq_has_ownership(handles)) {
            DR_LOG(QNLOG_ERROR, "publicationHandles maxlen is not enough(%d, %d).", (int)n, (int)max);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (!DDS_InstanceHandleSeq_set_maximum(handles, n)) {
            DR_LOG(QNLOG_ERROR, "failed to alloc space for publicationHandles(%d).", (int)n);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    DDS_InstanceHandleSeq_set_length(handles, n);
    QN_UINT32 i = 0;
    if (n != 0) {
        for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it, ++i) {
            *DDS_InstanceHandleSeq_get_reference(handles, i) = handleOf(it->first);
        }
    }
    return DDS_RETCODE_OK;
}

// Complete means that no matched writer still owes history, so a reader without writers is
// complete at once. Callers hold the store lock, since deliveries change these numbers.
static bool historyComplete(DataReaderImpl* dr)
{
    WriterSampleMap* map = dr->m_recvQueue.m_writerSampleList;
    if (map == NULL) {
        return true;
    }
    for (WriterSampleMap::iterator it = map->begin(); it != map->end(); ++it) {
        const WriterSampleList* w = it->second;
        // The maximum sequence number marks an end that is not known. It is left out of the
        // comparison, as no expected number would ever reach it and the wait could end only by
        // timeout.
        const bool unknownEnd = sn64(w->m_historySeq) == sn64(SEQUENCENUMBER_MAXIMUM);
        // A writer whose m_hbCounter is still 0 keeps the reader waiting. So does one with
        // m_expectNum 7 and m_historySeq 10.
        if (w->m_hbCounter == 0 || (!unknownEnd && sn64(w->m_expectNum) < sn64(w->m_historySeq))) {
            return false;
        }
    }
    return true;
}

DDS_ReturnCode_t DataReaderImplWaitForHistoricalData(DataReaderImpl* dr, const DDS_Duration_t* maxWait)
{
    if (dr == NULL || maxWait == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    {
        // The lock lives only in this block. It has to be released before the hold count is read
        // below, or this function's own hold would be counted and every wait refused.
        DataReaderStoreLock lock(dr);
        if (dr->m_base.m_enabled != ENABLED) {
            return DDS_RETCODE_NOT_ENABLED;
        }
        if (dr->m_qos.durability.kind == DDS_VOLATILE_DURABILITY_QOS ||
            dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
            return DDS_RETCODE_OK;
        }
    }
    // Inside its caller's own hold of the store (the reader's listener) no
    // delivery could end the wait.
    if (QNThreadMutexHoldsOfCaller(&dr->m_storeLock) > 0) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_Time_t now;
    QNGetNowTime(&now);
    // Fixed once before the loop, so the polling does not stretch the total wait.
    const DDS_Time_t deadline = DurationAdd(&now, maxWait);
    while (DurationCompare(&deadline, &now) > 0) {
        {
            // Taken anew on each pass and released before the sleep; deliveries need the store
            // lock to advance the numbers being waited for.
            DataReaderStoreLock lock(dr);
            if (historyComplete(dr)) {
                return DDS_RETCODE_OK;
            }
        }
        QNSleep(1);
        QNGetNowTime(&now);
    }
    return DDS_RETCODE_TIMEOUT;
}
