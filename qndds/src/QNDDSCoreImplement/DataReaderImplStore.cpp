// What a reader keeps of a delivered sample, the instance state machine,
// and the notifications that follow. Callers hold the reader's store lock.
#include <string.h>

#include "ConditionImpl.h"
#include "DataReaderImpl.h"
#include "QNSedp.h"
#include "QNLockRank.h"
#include "DiscoveredReaderData.h"
#include "DiscoveredTopicData.h"
#include "DiscoveredWriterData.h"
#include "ParticipantMessageData.h"
#include "SPDPParticipantData.h"
#include "QNDDSTypePlugin.h"
#include "QNMemPool.h"
#include "SubscriberImpl.h"

// Adds one to the same slot number in two places, the reader's own statistics and the sending
// writer's m_recvCount. A sample without an owner writer is counted for the reader alone.
static void countSlot(DataReaderImpl* dr, DataSampleNode* node, int slot)
{
    QNMsgStatisticsInfoCountRecv(&dr->m_msgInfo, (DDS_RTPS_MESSAGE_KIND)slot);
    if (node->m_ownerWriter != NULL) {
        QNMsgStatisticsInfoAdd(&node->m_ownerWriter->m_recvCount[slot], 1);
    }
}

// Records a refused sample and notifies at once. The handle is passed in rather than read from an
// instance, because the refusal may come when no instance could be made. The change count grows
// until DataReaderImplGetSampleRejectedStatus clears it.
static void raiseRejected(DataReaderImpl* dr, QN_INT32 reason, const DDS_InstanceHandle_t& h)
{
    dr->m_sampleRejectedStatus.total_count++;
    dr->m_sampleRejectedStatus.total_count_change++;
    dr->m_sampleRejectedStatus.last_reason = reason;
    dr->m_sampleRejectedStatus.last_instance_handle = h;
    DataReaderImplInfoPlainStatus(dr, DDS_SAMPLE_REJECTED_STATUS);
}

// Reports the loss of a single sample, which is why start_seq and end_seq get the same number.
// Without an owner writer, writer_handle keeps the value of the previous loss.
static void raiseLost(DataReaderImpl* dr, DataSampleNode* node)
{
    dr->m_sampleLostStatus.total_count++;
    dr->m_sampleLostStatus.total_count_change++;
    if (node->m_ownerWriter != NULL) {
        GUIDToDDS_InstanceHandle(&node->m_ownerWriter->m_writerId, &dr->m_sampleLostStatus.writer_handle);
    }
    dr->m_sampleLostStatus.start_seq = dr->m_sampleLostStatus.end_seq = node->m_info.write_sequence_number;
    DataReaderImplInfoPlainStatus(dr, DDS_SAMPLE_LOST_STATUS);
}

// Stores the serialized key on the instance, taken from the first sample that has payload data;
// later samples find m_serializedKey set and return early. A failure is not passed on: the
// instance just stays without the key, and a later sample tries again.
static void keepSerializedKey(DataReaderImpl* dr, SubscriptionInstance* inst, DataSampleNode* node)
{
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    if (!dr->m_hasKey || inst->m_serializedKey != NULL || node->m_payloadData == NULL || tp->m_getKeySizeFunc == NULL ||
        tp->m_serializeKeyFunc == NULL) {
        return;
    }
    QN_UINT32 size = tp->m_getKeySizeFunc(node->m_payloadData, 0, tp->m_typeSupport);
    // A key size of 0 leaves buf NULL and is handled like a failed allocation.
    QN_UINT8* buf = size != 0 ? (QN_UINT8*)QNMalloc(dr->m_memPool, size) : NULL;
    if (buf == NULL) {
        return;
    }
    CDRSerializer* cdr = CDRSerializerInitialWBuf((QN_INT8*)buf, size, false);
    // A negative result is a failed serialization. The buffer then goes back to the reader's pool,
    // since the instance has not taken it over yet.
    if (cdr == NULL || tp->m_serializeKeyFunc(node->m_payloadData, cdr, tp->m_typeSupport) < 0) {
        if (cdr != NULL) {
            CDRSerializerDestoryBuffer(cdr);
        }
        QNDealloc(dr->m_memPool, buf);
        return;
    }
    // This releases the serializer, not buf, which goes on to belong to the instance.
    CDRSerializerDestoryBuffer(cdr);
    inst->m_serializedKey = buf;
    inst->m_serializedKeySize = size;
}

// A builtin reader's goodbye of an instance it never held, of an endpoint
// discovery does not know (one dropped at its bound, or never announced),
// tells discovery nothing: it passes as filtered out rather than making an
// instance.
static bool goodbyeOfUnknown(DataReaderImpl* dr, const SubscriptionInstance* inst, const DataSampleNode* node)
{
    if (inst != NULL || !dr->m_hasKey || node->m_statusInfo == STATUSINFO_DATA ||
        (dr->m_guid.m_entityId.entityKind & 0xC0) != 0xC0 || dr->m_parent == NULL || dr->m_parent->m_owner == NULL) {
        return false;
    }
    return !QNSedpKnowsAnnounced(dr->m_parent->m_owner->m_sedp, &dr->m_guid, &node->m_info.instance_handle);
}

// Decides whether a sample may be stored, and prepares its times and its instance for
// DataReaderImplStoreDataSample. 0 means go ahead. Positive values are drops: 1 filtered, 2 older
// by source time, 3 no instance or not from the owner, 5 too soon after the last sample. -1 means
// the history is full and -2 that the instance's not-alive node is on loan. The checks run in this
// order, so a sample refused early creates no instance.
QN_INT32 DataReaderImplVerifyStoreSampleCondition(DataReaderImpl* dr, DataSampleNode* node)
{
    SubscriptionInstance* inst = DataReaderImplGetSampleInstance(dr, node);
    if (node->m_filtered || goodbyeOfUnknown(dr, inst, node)) {
        countSlot(dr, node, 25);
        return 1;
    }
    // Compares with the source time of the last data sample stored for the instance. If that was
    // 10 s, a sample stamped 9 s is dropped, while another one stamped 10 s passes.
    if (dr->m_qos.destination_order.kind == DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS && inst != NULL &&
        DurationCompare(&inst->m_lastSampleSrcTime, &node->m_info.source_timestamp) > 0) {
        countSlot(dr, node, 26);
        return 2;
    }
    // The clock is read only if a feature of this reader needs the reception time; otherwise the
    // stamp is marked invalid.
    if (dr->m_needDeadline || dr->m_needLifeSpan || dr->m_needTimeBasedFilter || dr->m_needQuatityEval) {
        QNGetNowTime(&node->m_timeStamp);
    } else {
        node->m_timeStamp = INVALID_DURATION;
    }
    WriterSampleList* w = node->m_ownerWriter;
    // An infinite expire time makes the lifespan check pass over the sample. That is the case
    // without an owner writer or with an infinite writer lifespan.
    if (w == NULL || DurationCompare(&w->m_lifeSpan, &INFINITE_DURATION) == 0) {
        node->m_expireTime = INFINITE_DURATION;
    } else {
        node->m_expireTime = DurationAdd(&node->m_timeStamp, &w->m_lifeSpan);
        // The timer is moved only when this sample expires before the earliest one known. With
        // m_nextExpireTime at 100 s, a sample received at 90 s with a lifespan of 5 s expires at
        // 95 s, so the event is set to 5000 ms. Later expiries need no reset, because the lifespan
        // check works out the next time itself.
        if (DurationCompare(&node->m_expireTime, &dr->m_nextExpireTime) < 0) {
            dr->m_nextExpireTime = node->m_expireTime;
            QNTimer* timer = dr->m_parent != NULL && dr->m_parent->m_owner != NULL ? dr->m_parent->m_owner->m_timer
                                                                                    : NULL;
            if (timer != NULL && dr->m_lifeSpanEvent != NULL) {
                timer->resetEventDuration(dr->m_lifeSpanEvent, DurationGetMillisec(&w->m_lifeSpan));
            }
        }
    }
    bool created = false;
    if (inst == NULL) {
        inst = SubscriptionInstanceNew(dr, &node->m_info.instance_handle);
        // Without an instance the sample can't be kept, so it is reported both as rejected and as
        // lost, whatever the reliability.
        if (inst == NULL) {
            raiseRejected(dr, 1, node->m_info.instance_handle);
            raiseLost(dr, node);
            return 3;
        }
        // From here the instance can be found by its handle. It joins the m_createdInstances list
        // later, when DataReaderImplStoreDataSample runs.
        if (dr->m_recvQueue.m_instances != NULL) {
            (*dr->m_recvQueue.m_instances)[node->m_info.instance_handle] = inst;
        }
        node->m_ownerInstance = inst;
        created = true;
    }
    // Runs ahead of the ownership and history checks, so the key is kept even if this sample is
    // refused further down.
    keepSerializedKey(dr, inst, node);
    // A new instance skips the ownership, separation and history checks below.
    if (created) {
        return 0;
    }
    // The first entry of m_relatedWriters counts as the owner. With an owner of strength 10, a
    // writer of strength 8 is dropped, and so is another writer of strength 10; the owner itself
    // and a writer of strength 12 pass. A message that unregisters is let through at any strength,
    // so that its writer can be taken out of the set.
    if (dr->m_qos.ownership.kind == DDS_EXCLUSIVE_OWNERSHIP_QOS && w != NULL &&
        (node->m_statusInfo == STATUSINFO_DATA || node->m_statusInfo == STATUSINFO_DISPOSED) &&
        !inst->m_relatedWriters->empty()) {
        // An instance without writers has no owner: its first writer is heard.
        const OwnerStrengthNode& owner = *inst->m_relatedWriters->begin();
        if (w->m_strength < owner.m_strengthVal ||
            (w->m_strength == owner.m_strengthVal && GUIDCompare(&w->m_writerId, &owner.m_writerId) != 0)) {
            countSlot(dr, node, 28);
            return 3;
        }
    }
    // Dispose and unregister are recorded in the instance's single m_notAliveNode and take no
    // history space, so the limits below don't apply. While the application has that node on loan
    // its fields must not be overwritten, hence -2.
    if (node->m_statusInfo != STATUSINFO_DATA) {
        return inst->m_notAliveNode->m_loaned ? -2 : 0;
    }
    // m_lastSampleTime moves only when a sample is stored, so dropped samples don't extend the
    // wait. With a separation of 100 ms and the last stored sample at 1000 ms, one at 1060 ms is
    // dropped and one at 1100 ms passes.
    if (dr->m_needTimeBasedFilter) {
        DDS_Duration_t gap = DurationSub(&node->m_timeStamp, &inst->m_lastSampleTime);
        if (DurationCompare(&gap, &dr->m_qos.time_based_filter.minimum_separation) < 0) {
            countSlot(dr, node, 25);
            return 5;
        }
    }
    // The casts to unsigned turn an unlimited setting of -1 into the largest 32-bit value,
    // 4294967295, so the count stays below it.
    const bool keepAll = dr->m_qos.history.kind == DDS_KEEP_ALL_HISTORY_QOS;
    const QN_UINT32 limit = keepAll ? (QN_UINT32)dr->m_qos.resource_limits.max_samples_per_instance
                                    : (QN_UINT32)dr->m_qos.history.depth;
    // A keyless reader doesn't fill the instance's own list, so its samples are counted in the
    // reader's stored list.
    const QN_UINT32 count = dr->m_hasKey ? inst->m_samples.m_curSamplesNum
                                         : dr->m_recvQueue.m_storedSampleList.m_curSamplesNum;
    if (count < limit) {
        return 0;
    }
    // Keep-last makes room by dropping one sample of this instance. With depth 1 and one sample
    // stored, that sample goes and the new one is accepted. If nothing could be purged, or under
    // keep-all, the new sample is refused.
    if (!keepAll && DataReaderImplPurgeInstanceSamples(dr, inst, 1) == 1) {
        return 0;
    }
    // Detaches the refused sample, so it no longer refers to an instance that doesn't hold it.
    node->m_ownerInstance = NULL;
    dr->m_rejectedByInstance = 1;
    raiseRejected(dr, 3, node->m_info.instance_handle);
    // A best-effort writer doesn't send again, so here a rejected sample is also a lost one. A
    // reliable writer can still repeat it.
    if (dr->m_qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        raiseLost(dr, node);
    }
    countSlot(dr, node, 24);
    return -1;
}

// Adds a writer with its strength to the instance's set. The erase on unregister builds the same
// pair of id and strength, so the two must stay alike.
static void relateWriter(SubscriptionInstance* inst, const GUID_t* writerId, QN_UINT32 strength)
{
    OwnerStrengthNode n;
    n.m_writerId = *writerId;
    n.m_strengthVal = strength;
    inst->m_relatedWriters->insert(n);
}

// Applies a dispose or unregister to the instance and copies the message's times, sequence number
// and publication handle into the not-alive node, which stands for the change in the stored list.
// Returns 0 when the change has to be shown to the application and 1 when there is nothing new to
// show.
QN_INT32 DataReaderDisposeOrUnregisterReceived(DataReaderImpl*, const GUID_t* writerId, DataSampleNode* node,
                                               SubscriptionInstance* inst)
{
    DataSampleNode* na = inst->m_notAliveNode;
    na->m_timeStamp = node->m_timeStamp;
    na->m_info.source_timestamp = node->m_info.source_timestamp;
    na->m_info.write_sequence_number = node->m_info.write_sequence_number;
    na->m_info.publication_handle = node->m_info.publication_handle;
    QN_INT32 result = 1;
    const STATUSINFO st = node->m_statusInfo;
    // A plain dispose leaves the writer related to the instance; an unregister, with or without
    // dispose, removes it.
    if (st != STATUSINFO_DISPOSED && node->m_ownerWriter != NULL) {
        OwnerStrengthNode n;
        n.m_writerId = *writerId;
        n.m_strengthVal = node->m_ownerWriter->m_strength;
        inst->m_relatedWriters->erase(n);
    }
    // Only an alive instance becomes disposed. A repeated dispose refreshes the copied fields
    // above but keeps the first m_disposeTime, from which the autopurge delay runs, and raises no
    // second notification.
    if (StatusInfoIsDisposed(st) && inst->m_instanceState == DDS_ALIVE_INSTANCE_STATE) {
        inst->m_instanceState = DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE;
        inst->m_disposeTime = na->m_timeStamp;
        na->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
        na->m_taked = 0;
        result = 0;
    }
    // The instance loses its writers only with the last one. If A and B both write it and A
    // unregisters, B is still in the set and the state stays; once B unregisters too, the set is
    // empty and the state changes.
    if (StatusInfoIsUnregistered(st) && inst->m_relatedWriters->empty()) {
        inst->m_instanceState = DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
        inst->m_notAliveNoWriterTime = na->m_timeStamp;
        na->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
        na->m_taked = 0;
        result = 0;
    }
    na->m_info.instance_state = inst->m_instanceState;
    return result;
}

// Puts a sample into the reader's lists, or applies its dispose or unregister. A result other than
// 0 means that nothing was queued. The bookkeeping at the top also runs for samples already
// refused through m_storeRst.
QN_INT32 DataReaderImplStoreDataSample(DataReaderImpl* dr, const GUID_t* writerId, DataSampleNode* node)
{
    SubscriptionInstance* inst = node->m_ownerInstance;
    // Counts down the samples that refer to the instance but are not stored yet. Autopurge leaves
    // the instance alone until this is 0, so it has to happen before the early returns.
    if (inst != NULL && inst->m_notStoredSample > 0) {
        inst->m_notStoredSample--;
    }
    WriterSampleList* w = node->m_ownerWriter;
    // Successive samples from one writer skip the insertion into the set; it is done when the
    // source changes.
    if (w != NULL && inst != NULL && GUIDCompare(&inst->m_lastSrcId, writerId) != 0) {
        relateWriter(inst, writerId, w->m_strength);
        inst->m_lastSrcId = *writerId;
    }
    if (node->m_storeRst != 0) {
        return node->m_storeRst;
    }
    if (inst == NULL) {
        return 1;
    }
    ReceivedSampleQueue* q = &dr->m_recvQueue;
    // An instance in the list is either its head or has a predecessor. One that is neither has not
    // been linked yet, and this test keeps it from being linked twice.
    if (q->m_createdInstances.m_head != inst && inst->m_preInstance == NULL) {
        if (w != NULL) {
            relateWriter(inst, writerId, w->m_strength);
        }
        DataReaderImplInsertToInstanceList(&q->m_createdInstances, inst);
        if (!dr->m_hasKey) {
            q->m_nokeyInstance = inst;
        }
    }
    if (node->m_payloadData != NULL) {
        // Only keyed readers keep a list per instance, which is why the history check counts
        // keyless samples in the stored list.
        if (dr->m_hasKey) {
            DataReaderImplInsertToInstanceSampleList(&inst->m_samples, node);
        }
        // Data brings a not-alive instance back. A disposed instance that gets data has its
        // m_disposedGenCount raised from 0 to 1 and is seen as new again. Its not-alive node
        // leaves the stored list, since that notification is now out of date.
        if (inst->m_instanceState != DDS_ALIVE_INSTANCE_STATE) {
            if (inst->m_instanceState == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
                inst->m_disposedGenCount++;
            } else {
                inst->m_noWritersGenCount++;
            }
            inst->m_viewState = DDS_NEW_VIEW_STATE;
            DataReaderImplRemoveFromSampleList(&q->m_storedSampleList, inst->m_notAliveNode);
        }
        inst->m_instanceState = DDS_ALIVE_INSTANCE_STATE;
        // The generation counts are copied after the step above, so the sample that revives an
        // instance already carries the new generation.
        node->m_info.no_writers_generation_count = inst->m_noWritersGenCount;
        if (dr->m_hasKey) {
            node->m_info.disposed_generation_count = inst->m_disposedGenCount;
        }
        node->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
        node->m_info.valid_data = 1;
        node->m_info.view_state = inst->m_viewState;
        node->m_info.instance_state = DDS_ALIVE_INSTANCE_STATE;
        inst->m_notReadStateSampleNum++;
        // The reception time serves the separation filter and the deadline check; the source time
        // serves the ordering check by source timestamp.
        inst->m_lastSampleTime = node->m_timeStamp;
        inst->m_lastSampleSrcTime = node->m_info.source_timestamp;
        DataReaderImplInsertToSampleList(&q->m_storedSampleList, node);
        return 0;
    }
    QN_INT32 r = DataReaderDisposeOrUnregisterReceived(dr, writerId, node, inst);
    if (r == 0) {
        // The instance has a single not-alive node, which may still be queued from an earlier
        // change. Taking it out first keeps it from being linked twice.
        DataReaderImplRemoveFromSampleList(&q->m_storedSampleList, inst->m_notAliveNode);
        DataReaderImplInsertToSampleList(&q->m_storedSampleList, inst->m_notAliveNode);
    }
    return r;
}

// Builtin readers decode by the sending writer: one reader id can stand for
// several discovery topics only through the writer that sent the sample.
static QN_INT32 deserializeBuiltin(DataReaderImpl* dr, const GUID_t* writer, bool little, MessageBlock* payload,
                                   void* sample)
{
    if (writer == NULL || sample == NULL || payload == NULL) {
        return -1;
    }
    const EntityId_t& w = writer->m_entityId;
    if (memcmp(&w, &ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER, sizeof(w)) == 0) {
        SPDPParticipantData* p = static_cast<SPDPParticipantData*>(sample);
        const QN_INT32 r = SPDPParticipantDataDeserialize(p, payload, little, NULL);
        // These fields are not left to the message: they are filled from the reader's own record,
        // and only after a successful decode.
        if (r >= 0) {
            p->m_rtpsData.m_ddsversion[0] = dr->m_currentVersion[0];
            p->m_rtpsData.m_ddsversion[1] = dr->m_currentVersion[1];
            p->m_dcpsData.create_time.sec = dr->m_createTime.sec;
            p->m_dcpsData.create_time.nanosec = dr->m_createTime.nanosec;
        }
        return r;
    }
    if (memcmp(&w, &ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, sizeof(w)) == 0) {
        return DiscoveredWriterDataDeserialize(static_cast<DiscoveredWriterData*>(sample), payload, little, NULL);
    }
    if (memcmp(&w, &ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, sizeof(w)) == 0) {
        return DiscoveredReaderDataDeserialize(static_cast<DiscoveredReaderData*>(sample), payload, little, NULL);
    }
    if (memcmp(&w, &ENTITYID_SEDP_BUILTIN_TOPIC_WRITER, sizeof(w)) == 0) {
        return DiscoveredTopicDataDeserialize(static_cast<DDS_TopicBuiltinTopicData*>(sample), payload, little, NULL);
    }
    if (memcmp(&w, &ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, sizeof(w)) == 0) {
        return ParticipantMessageDataDeserialize(static_cast<ParticipantMessageData*>(sample), payload, little, NULL);
    }
    // A builtin sample from a writer id not handled above can't be decoded and counts as a
    // failure.
    return -1;
}

// Decodes a payload into sample. Entity kinds with both top bits set are builtin and are decoded
// by writer id: 0xC7 & 0xC0 gives 0xC0, while 0x07 gives 0. Other readers use the functions of
// their type plugin. A negative result means failure.
QN_INT32 DataReaderImplDeserialize(DataReaderImpl* dr, const GUID_t* writer, bool littleEndian, MessageBlock* payload,
                                   DataSampleNode* node, void* sample)
{
    if ((dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0) {
        return deserializeBuiltin(dr, writer, littleEndian, payload, sample);
    }
    QNDDSTypePlugin* tp = dr->m_relatedTypePlugin;
    if (tp == NULL || tp->m_deserializeFunc == NULL || sample == NULL) {
        return -1;
    }
    const QN_UINT32 before = payload->m_wrPtr - payload->m_rdPtr;
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, payload, littleEndian);
    QN_INT32 r = tp->m_deserializeFunc(sample, &cdr, dr->m_memPool, tp->m_typeSupport);
    // The size is taken from how far the read pointer moved, which is meaningful only for a
    // payload in a single block. It is rounded up to a multiple of 4: 13 bytes become 16, and 16
    // stay 16. For chained blocks m_sampleSize is left alone and no sample is counted here.
    if (r >= 0 && payload->m_cont == NULL) {
        const QN_UINT32 consumed = before - (payload->m_wrPtr - payload->m_rdPtr);
        node->m_sampleSize = (consumed + 3u) & ~3u;
        QNMsgStatisticsInfoCountSamples(&dr->m_msgInfo, 1, node->m_sampleSize);
    }
    return r;
}

// Sets the status in the reader's mask and in its status condition together. The mask is changed
// atomically here, as it is where listeners and getters clear bits.
static void setStatus(DataReaderImpl* dr, QN_UINT32 bit)
{
    __atomic_or_fetch(&dr->m_base.m_statusMask, (QN_UINT16)bit, __ATOMIC_RELAXED);
    StatusConditionImplSetStatus(&dr->m_base.m_statusCondition, bit);
}

// Announces new data in one of three ways: noted for a later batch notice, handed to
// DataReaderImplNotifyDataAvailable, or by calling the listeners right here. The status bit is set
// first, so it is visible even when the call comes later.
QN_INT32 DataReaderImplInfoUser(DataReaderImpl* dr, DataSampleNode* node)
{
    setStatus(dr, DDS_DATA_AVAILABLE_STATUS);
    const bool user = (dr->m_guid.m_entityId.entityKind & 0xC0) != 0xC0;
    const bool arrived = dr->m_drConfig.m_useDataArrived && dr->m_listener != NULL &&
                         dr->m_listener->on_data_arrived != NULL && node != NULL;
    // A data-arrived call may wait for the end of the receive walk too, the
    // node held for it meanwhile.
    const bool arrivalLater = arrived && user && DataReaderImplDeferArrived(dr, node);
    // One notice for a whole batch: each listener call would take one sample.
    if (dr->m_holdDataAvailable && (!arrived || arrivalLater)) {
        dr->m_dataAvailableHeld = true;
        return 0;
    }
    // Discovery's own readers, and a data-arrived call made outside a walk
    // (the node is valid only now), are called at once; the rest may wait
    // for the end of the receive walk.
    if ((!arrived || arrivalLater) && user) {
        DataReaderImplNotifyDataAvailable(dr);
        DataReaderImplSetReadConditonTriggerValue(dr);
        return 0;
    }
    if (user) {
        QNLockCheckNoneHeld("a data-arrived listener");
    }
    ++dr->m_inListener;
    // The subscriber is asked first. If it handles the data, which a result of 0 tells, the
    // reader's own listener is not called.
    const bool taken = dr->m_parent != NULL && SubscriberImplDataOnDataReader(dr->m_parent, dr) == 0;
    if (!taken) {
        DataReaderListenerImpl* l = dr->m_listener;
        if (dr->m_drConfig.m_useDataArrived && l != NULL && l->on_data_arrived != NULL && node != NULL) {
            l->on_data_arrived(dr, node->m_payloadData, node);
        }
        // The reader's mask decides who is told. If it includes data-available, the bit is cleared
        // even without a callback to call; otherwise the subscriber gets the status.
        if (dr->m_listenerMask & DDS_DATA_AVAILABLE_STATUS) {
            if (l != NULL && l->on_data_available != NULL) {
                l->on_data_available(dr);
            }
            __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_AVAILABLE_STATUS, __ATOMIC_RELAXED);
        } else if (dr->m_parent != NULL) {
            SubscriberImplInfoDataReaderPlainStatus(dr->m_parent, dr, DDS_DATA_AVAILABLE_STATUS);
        }
    }
    --dr->m_inListener;
    // Done after the listeners, which may have taken samples and so changed what the read
    // conditions should show.
    DataReaderImplSetReadConditonTriggerValue(dr);
    return 0;
}

// Delivers a status other than data-available: to the reader's listener if its mask includes the
// status, otherwise to the subscriber. The caller must have updated the status structure before,
// as raiseLost and raiseRejected do.
QN_INT32 DataReaderImplInfoPlainStatus(DataReaderImpl* dr, DDS_StatusKind status)
{
    setStatus(dr, status);
    // When the call is deferred, the status bit stays set for now.
    if (DataReaderImplDeferStatus(dr, status)) {
        return 0;
    }
    ++dr->m_inListener;
    if (dr->m_listenerMask & status) {
        if (dr->m_listener != NULL) {
            DataReaderListenerImplCall(dr->m_listener, dr, status);
        }
        __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~status, __ATOMIC_RELAXED);
    } else if (dr->m_parent != NULL) {
        SubscriberImplInfoDataReaderPlainStatus(dr->m_parent, dr, status);
    }
    --dr->m_inListener;
    return 0;
}

// Common body of the simple status getters. src refers to the reader's own field and is read only
// once the store lock is held. The copy comes before the reset: with a total of 5 and a change of
// 2 the caller gets 5 and 2, and the reader keeps 5 and 0.
template <class Status>
static QN_INT32 takeStatus(DataReaderImpl* dr, Status* out, const Status& src, QN_UINT32 bit, void (*reset)(Status*))
{
    DataReaderImplLockStore(dr);
    *out = src;
    // The cast is valid because src refers to a member of the non-const reader.
    reset(const_cast<Status*>(&src));
    __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~bit, __ATOMIC_RELAXED);
    DataReaderImplUnlockStore(dr);
    return 0;
}

QN_INT32 DataReaderImplGetSampleLostStatus(DataReaderImpl* dr, DDS_SampleLostStatus* status)
{
    return takeStatus<DDS_SampleLostStatus>(dr, status, dr->m_sampleLostStatus, DDS_SAMPLE_LOST_STATUS,
                                            [](DDS_SampleLostStatus* s) { s->total_count_change = 0; });
}

QN_INT32 DataReaderImplGetSampleRejectedStatus(DataReaderImpl* dr, DDS_SampleRejectedStatus* status)
{
    return takeStatus<DDS_SampleRejectedStatus>(dr, status, dr->m_sampleRejectedStatus, DDS_SAMPLE_REJECTED_STATUS,
                                                [](DDS_SampleRejectedStatus* s) { s->total_count_change = 0; });
}

// Liveliness has two change counts, and both restart at 0; the current counts stay.
QN_INT32 DataReaderImplGetLivelinessChangedStatus(DataReaderImpl* dr, DDS_LivelinessChangedStatus* status)
{
    return takeStatus<DDS_LivelinessChangedStatus>(dr, status, dr->m_livelinessStatus, DDS_LIVELINESS_CHANGED_STATUS,
                                                   [](DDS_LivelinessChangedStatus* s) {
                                                       s->alive_count_change = 0;
                                                       s->not_alive_count_change = 0;
                                                   });
}

// Both the total and the current change restart, while the counts themselves carry on.
QN_INT32 DataReaderImplGetSubscriptionMatchedStatus(DataReaderImpl* dr, DDS_SubscriptionMatchedStatus* status)
{
    return takeStatus<DDS_SubscriptionMatchedStatus>(dr, status, dr->m_matchedStatus, DDS_SUBSCRIPTION_MATCHED_STATUS,
                                                     [](DDS_SubscriptionMatchedStatus* s) {
                                                         s->total_count_change = 0;
                                                         s->current_count_change = 0;
                                                     });
}

QN_INT32 DataReaderImplGetRequestedDeadlineMissedStatus(DataReaderImpl* dr, DDS_RequestedDeadlineMissedStatus* status)
{
    return takeStatus<DDS_RequestedDeadlineMissedStatus>(
        dr, status, dr->m_deadlineMissedStatus, DDS_REQUESTED_DEADLINE_MISSED_STATUS,
        [](DDS_RequestedDeadlineMissedStatus* s) { s->total_count_change = 0; });
}

// The policy sequence is the caller's own copy; nothing resets when it fails.
QN_INT32 DataReaderImplGetRequestedIncompatibleQosStatus(DataReaderImpl* dr,
                                                         DDS_RequestedIncompatibleQosStatus* status)
{
    // Doesn't use takeStatus, because a plain structure copy would make the caller share the
    // reader's policy sequence. The sequence is copied by itself, under the same lock.
    DataReaderImplLockStore(dr);
    const DDS_RequestedIncompatibleQosStatus& src = dr->m_incompatibleQosStatus;
    status->total_count = src.total_count;
    status->total_count_change = src.total_count_change;
    status->last_policy_id = src.last_policy_id;
    DDS_QosPolicyCountSeq_initialize(&status->policies);
    QN_INT32 r = 0;
    // The counts are already in status at this point, so a caller that gets 1 must not rely on the
    // policies that go with them.
    if (DDS_QosPolicyCountSeq_copy(&status->policies, &src.policies) == NULL) {
        DR_LOG(QNLOG_ERROR, "copy qospolicycountseq failed.");
        r = 1;
    } else {
        dr->m_incompatibleQosStatus.total_count_change = 0;
        __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, __ATOMIC_RELAXED);
    }
    DataReaderImplUnlockStore(dr);
    return r;
}
