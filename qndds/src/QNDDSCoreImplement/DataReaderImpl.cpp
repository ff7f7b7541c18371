// The data reader's record: creation, enabling, QoS changes and deletion.
#include "DataReaderImpl.h"

#include <string.h>

#include <new>
#include <thread>

#include "AckNack.h"
#include "ContentFilteredTopicImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "EntityIdCollection.h"
#include "QNCustomerXmlParser.h"
#include "QNLog.h"
#include "QNSedp.h"
#include "QNMemPool.h"
#include "QNLockRank.h"
#include "QNQosLibrary.h"
#include "QosFromProfile.h"
#include "QNTypeToString.h"
#include "QoSHelper.h"
#include "RTPSMsgHeader.h"
#include "ReadConditionImpl.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// Store locks this thread holds, so that a call that must not wait under
// one (a listener's) can tell.
static thread_local unsigned t_storeHolds = 0;

// Counts the hold for this thread as well as taking the lock. Code that acquires m_storeLock
// directly would be missed by DataReaderImplHoldsAnyStore.
void DataReaderImplLockStore(DataReaderImpl* dr)
{
    QNThreadMutexAcquire(&dr->m_storeLock);
    ++t_storeHolds;
}

void DataReaderImplUnlockStore(DataReaderImpl* dr)
{
    --t_storeHolds;
    QNThreadMutexRelease(&dr->m_storeLock);
}

// Answers for the stores of all readers together, not for a particular one. It is a count and not
// a flag because holds nest: a thread that holds two stores and releases one is still at 1, so the
// answer stays true.
bool DataReaderImplHoldsAnyStore(void)
{
    return t_storeHolds != 0;
}

// Locks go participant, subscriber, store. The subscriber's lock is added only when the caller
// already holds the participant's; otherwise the store lock is taken alone. The result says which
// case it was and has to be passed to DataReaderImplUnlockInOrder.
bool DataReaderImplLockInOrder(DataReaderImpl* dr)
{
    SubscriberImpl* sub = dr->m_parent;
    const bool withSub = sub != NULL && sub->m_owner != NULL &&
                         QNThreadMutexHoldsOfCaller(&sub->m_owner->m_dpRscLock) > 0;
    if (withSub) {
        QNThreadMutexAcquire(&sub->m_subRscLock);
    }
    DataReaderImplLockStore(dr);
    return withSub;
}

// Releases in reverse order. It reaches the subscriber through m_parent again, so that field must
// not change between the two calls.
void DataReaderImplUnlockInOrder(DataReaderImpl* dr, bool withSub)
{
    DataReaderImplUnlockStore(dr);
    if (withSub) {
        QNThreadMutexRelease(&dr->m_parent->m_subRscLock);
    }
}

// Null while the reader has no parent, or when the participant has no timer; callers have to
// expect both.
static QNTimer* participantTimer(DataReaderImpl* dr)
{
    return dr->m_parent != NULL && dr->m_parent->m_owner != NULL ? dr->m_parent->m_owner->m_timer : NULL;
}

// The slot is cleared even when there is no timer, so a second call on it does nothing.
static void removeEvent(DataReaderImpl* dr, QNTimerUserEvent** ev)
{
    QNTimer* timer = participantTimer(dr);
    if (*ev != NULL && timer != NULL) {
        timer->removeEvent(*ev, false);
    }
    *ev = NULL;
}

// A missing timer gives null just like a failed creation, so callers test for one result.
static QNTimerUserEvent* periodicEvent(DataReaderImpl* dr, QN_UINT64 ms, QNTimerCallback cb, void* param)
{
    QNTimer* timer = participantTimer(dr);
    return timer == NULL ? NULL : timer->createEvent(ms, 0xFFFFFFFFu, cb, 0, param);
}

static bool isInfinite(const DDS_Duration_t& d)
{
    return DurationCompare(&d, &INFINITE_DURATION) == 0;
}

// One event serves both autopurge delays, so it runs at the shorter: 10 s for disposed samples and
// 5 s for samples without a writer give 5 s.
static DDS_Duration_t lifeCycleDuration(const DDS_DataReaderQos* qos)
{
    const DDS_ReaderDataLifecycleQosPolicy& l = qos->reader_data_lifecycle;
    return DurationCompare(&l.autopurge_disposed_samples_delay, &l.autopurge_nowriter_samples_delay) < 0
               ? l.autopurge_disposed_samples_delay
               : l.autopurge_nowriter_samples_delay;
}

// The remainder until base + period, or 1 ms when that time has passed.
static QN_UINT64 msUntil(const DDS_Time_t& base, const DDS_Duration_t& period, DDS_Duration_t* remainder)
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    // Callers leave out an infinite period before coming here, so the sum is that of a real due
    // time.
    DDS_Time_t due = DurationAdd(&base, &period);
    // With base 100 s and period 5 s, a call at 103 s leaves 2 s, returned as 2000; a call at 106
    // s is past due and leaves 1 ms.
    if (DurationCompare(&due, &now) <= 0) {
        remainder->sec = 0;
        remainder->nanosec = 1000000;
    } else {
        *remainder = DurationSub(&due, &now);
    }
    QN_UINT64 ms = DurationGetMillisec(remainder);
    // A remainder that converts to 0 ms is raised to 1, so the first firing is never given a zero
    // duration.
    return ms == 0 ? 1 : ms;
}

// Builds what depends on the QoS before enabling: the sample queue, the timer events and the
// cached flags. An enabled reader is left untouched, so DataReaderImplSetQos can call this in both
// states and re-arms the events itself. Values come from the argument and not from m_qos, which on
// a QoS change still holds the old settings. On -1 the parts already made stay in the record;
// creation then deletes the reader, which ends them.
QN_INT32 DataReaderQosInitial(DataReaderImpl* dr, const DDS_DataReaderQos* qos)
{
    if (dr->m_base.m_enabled == ENABLED) {
        return 0;
    }
    // A reader may be configured several times before it is enabled, so the queue of the previous
    // round goes first.
    ReceivedSampleQueueCleanup(dr);
    if (ReceivedSampleQueueInitial(dr, qos) != 0) {
        DR_LOG(QNLOG_ERROR, "initial DataReader received sample queue failed.");
        return -1;
    }
    dr->m_lifeCycleCheckDuration = lifeCycleDuration(qos);
    if (!isInfinite(dr->m_lifeCycleCheckDuration)) {
        removeEvent(dr, &dr->m_lifeCycleCheckEvent);
        dr->m_lifeCycleCheckEvent = periodicEvent(dr, DurationGetMillisec(&dr->m_lifeCycleCheckDuration),
                                                  DataReaderImplReaderLifeCycleEventCheck, dr);
        if (dr->m_lifeCycleCheckEvent == NULL) {
            DR_LOG(QNLOG_ERROR, "create lifecycle autopurge timerevent failed.");
            return -1;
        }
    }
    removeEvent(dr, &dr->m_livelinessCheckEvent);
    // Created whatever the lease is, an infinite one included, unlike the lifecycle and quality
    // events.
    dr->m_livelinessCheckEvent = periodicEvent(dr, DurationGetMillisec(&qos->liveliness.lease_duration),
                                               DataReaderImplWriterLivelinessCheckEvent, dr);
    if (dr->m_livelinessCheckEvent == NULL) {
        DR_LOG(QNLOG_ERROR, "create liveliness checker timerevent failed.");
        return -1;
    }
    // Replaced like the others, so a reader re-configured before enabling
    // holds one event of each and none outlives it.
    removeEvent(dr, &dr->m_lifeSpanEvent);
    // 0xFFFFFFFF ms is about 49 days, so with this starting period the event is practically idle.
    dr->m_lifeSpanEvent = periodicEvent(dr, 0xFFFFFFFFull, DataReaderImplLifeSpanEventCheck, dr);
    if (dr->m_lifeSpanEvent == NULL) {
        DR_LOG(QNLOG_ERROR, "create lifespan event checker timerevent failed.");
        return -1;
    }
    // Infinite stands for no expiry pending, which fits the queue just built.
    dr->m_nextExpireTime = INFINITE_DURATION;
    dr->m_needDeadline = !isInfinite(qos->deadline.period);
    dr->m_needTimeBasedFilter = DurationCompare(&qos->time_based_filter.minimum_separation, &ZERO_DURATION) != 0;
    dr->m_needQuatityEval = !isInfinite(qos->quality_evaluation.period);
    removeEvent(dr, &dr->m_qualityEvalEvent);
    if (dr->m_needQuatityEval) {
        dr->m_qualityEvalEvent = periodicEvent(dr, DurationGetMillisec(&qos->quality_evaluation.period),
                                               DataReaderImplQualityEvalEventCheck, dr);
        if (dr->m_qualityEvalEvent == NULL) {
            DR_LOG(QNLOG_ERROR, "create m_qualityEvalEvent event checker timerevent failed.");
            return -1;
        }
    }
    return 0;
}

// The two top bits of the kind octet mark a builtin entity: 0xC7 matches, while the user kinds
// 0x07 and 0x04 do not. The bare 0xC0 stored after a failed id choice matches too, which keeps
// deletion from returning an id this reader does not hold.
static bool isBuiltinKind(const GUID_t& g)
{
    return (g.m_entityId.entityKind & 0xC0) == 0xC0;
}

// Builtin topic id, else a 3-octet property key, else a loan.
static bool chooseReaderEntityId(DataReaderImpl* dr, DomainParticipantImpl* dp, const DDS_DataReaderQos* qos)
{
    // The prefix is the participant's, so only the entity id has to be unique within it.
    dr->m_guid.m_prefix = dp->m_prefix;
    if (DomainParticipantGetBuiltinEntityId(dr->m_relatedTopic->m_description.m_topicName, &dr->m_guid.m_entityId,
                                            true)) {
        return true;
    }
    // The RTPS kinds for a user reader: 7 with a key, 4 without. m_hasKey must therefore be set
    // from the type plugin before this is called.
    const QN_UINT8 kind = dr->m_hasKey ? 7 : 4;
    const DDS_BinaryPropertySeq* bins = &qos->property.binary_value;
    // The first property with this name decides. A bad length or an id already in use fails the
    // creation; it does not fall through to a loaned id.
    for (DDS_ULong i = 0; i < DDS_BinaryPropertySeq_get_length(bins); i++) {
        const DDS_BinaryProperty_t* p = DDS_BinaryPropertySeq_get_reference(bins, i);
        if (p->name == NULL || strcmp(p->name, "qndds.sys.guid.entityId") != 0) {
            continue;
        }
        if (DDS_OctetSeq_get_length(&p->value) != 3) {
            DR_LOG(QNLOG_ERROR, "the lenth of the value of the qndds.sys.guid.entityId is error.");
            return false;
        }
        for (DDS_ULong k = 0; k < 3; k++) {
            dr->m_guid.m_entityId.entityKey[k] = *DDS_OctetSeq_get_reference(&p->value, k);
        }
        // The property supplies the three key octets only; the kind still follows the type, so a
        // configured id cannot disagree with whether the topic has a key.
        dr->m_guid.m_entityId.entityKind = kind;
        if (EntityIdCollectionFind(dp->m_entityCollection, &dr->m_guid.m_entityId)) {
            DR_LOG(QNLOG_ERROR, "loan DataReader GUID failed.");
            // Held by another entity: never give that one's id back.
            dr->m_guid.m_entityId.entityKind = 0xC0;
            return false;
        }
        return true;
    }
    if (!EntityIdCollectionLoan(dp->m_entityCollection, kind, &dr->m_guid.m_entityId)) {
        DR_LOG(QNLOG_ERROR, "loan DataReader GUID failed.");
        // Nothing was loaned, and this kind makes DataReaderImplDelete skip the return of the id.
        dr->m_guid.m_entityId.entityKind = 0xC0;
        return false;
    }
    return true;
}

// Frees the record's own parts and then the record. Timer events, topic references and the sample
// queue are not touched: on a fully created reader DataReaderImplDelete must have dealt with them
// first. No thread may hold or wait for the store lock by now, as it is destroyed here.
static void releaseRecord(DataReaderImpl* dr)
{
    DDS_QosPolicyCountSeq_finalize(&dr->m_incompatibleQosStatus.policies);
    QNDealloc(NULL, dr->m_relatedTypePlugin);
    delete dr->m_readConditions;
    // The block's buffer is reached through the block, so it goes first.
    if (dr->m_ackMsgBlk != NULL) {
        MessageBlockListDestroyBuffer(dr->m_ackMsgBlk);
        QNDealloc(NULL, dr->m_ackMsgBlk);
    }
    // Only forgotten, not freed, in contrast to m_publicAddr.
    dr->m_sendLocator = NULL;
    QNDealloc(NULL, dr->m_publicAddr);
    DDS_DataReaderQosDestroy(&dr->m_qos);
    EntityImplDestroy(&dr->m_base);
    QNThreadMutexDestroy(&dr->m_storeLock);
    QNDealloc(NULL, dr);
}

// Zero-filled, with its store lock made; null on failure.
static DataReaderImpl* newRecord()
{
    DataReaderImpl* dr = (DataReaderImpl*)QNMalloc(NULL, sizeof(DataReaderImpl));
    if (dr == NULL) {
        return NULL;
    }
    // Later code relies on the zeros: unset event slots, pointers and counters read as absent, so
    // a reader that fails halfway through creation can go through the ordinary deletion.
    memset((void*)dr, 0, sizeof(*dr));
    if (QNThreadMutexInit(&dr->m_storeLock) != 0) {
        QNDealloc(NULL, dr);
        return NULL;
    }
    return dr;
}

// Creates a reader that is not yet enabled. All memory is obtained up front, so one check covers
// it. Until the topic is attached, a failure frees the record directly; after that, failures clear
// ok, the remaining steps are skipped, and DataReaderImplDelete at the end undoes the attachment,
// events and entity id together. A new step has to keep to the side it belongs on. Returns null on
// every failure.
DataReaderImpl* DataReaderImplNew(SubscriberImpl* sub, TopicDescriptionImpl* td, const DDS_DataReaderQos* qos,
                                  DataReaderListenerImpl* listener, DDS_StatusKindMask mask, QNMemPool* pool)
{
    if (sub == NULL || td == NULL || qos == NULL) {
        return NULL;
    }
    DataReaderImpl* dr = newRecord();
    MessageBlock* ack = (MessageBlock*)QNMalloc(NULL, sizeof(MessageBlock));
    // Header, INFO_TS, INFO_DST, the widest ACKNACK and room for NACK_FRAGs.
    const QN_UINT32 ackSize = RTPS_MSG_HEADER_SIZE + ACKNACK_REPLY_MAXSIZE + 8 * 64;
    QN_INT8* ackBuf = (QN_INT8*)QNMalloc(NULL, ackSize);
    QNDDSTypePlugin* plugin = (QNDDSTypePlugin*)QNMalloc(NULL, sizeof(QNDDSTypePlugin));
    ConditionSet* conds = new (std::nothrow) ConditionSet();
    if (dr == NULL || ack == NULL || ackBuf == NULL || plugin == NULL || conds == NULL) {
        DR_LOG(QNLOG_ERROR, "malloc for DataReaderImpl failed.");
        // The lock was made in newRecord and has to be destroyed before its memory goes. The other
        // four blocks are still plain allocations with nothing attached.
        if (dr != NULL) {
            QNThreadMutexDestroy(&dr->m_storeLock);
        }
        QNDealloc(NULL, dr);
        QNDealloc(NULL, ack);
        QNDealloc(NULL, ackBuf);
        QNDealloc(NULL, plugin);
        delete conds;
        return NULL;
    }
    MessageBlockInit(ack, ackBuf, ackSize, NULL, true);
    dr->m_ackMsgBlk = ack;
    dr->m_readConditions = conds;
    dr->m_memPool = pool;
    // For a filtered topic both descriptions are kept: the filter, and the underlying topic that
    // provides the type. The cast depends on m_kind being right.
    if (td->m_kind == CONTENT_FILTER_TOPIC_KIND) {
        dr->m_contentFilterTopic = (ContentFilteredTopicImpl*)td;
        dr->m_relatedTopic = ContentFilteredTopicGetRelatedTopic(dr->m_contentFilterTopic);
    } else {
        dr->m_relatedTopic = (TopicImpl*)td;
    }
    DDS_DefaultDataReaderQosInitial(&dr->m_qos);
    EntityImplInit(&dr->m_base);
    DDS_QosPolicyCountSeq_initialize(&dr->m_incompatibleQosStatus.policies);
    // The topic is not attached and the filter's count is not raised yet, so releaseRecord is
    // enough; DataReaderImplDelete would take back references that were never given. The plugin is
    // stored first so that it is freed with the record.
    if (dr->m_relatedTopic == NULL || dr->m_relatedTopic->m_typeInfo == NULL) {
        DR_LOG(QNLOG_ERROR, "malloc for DataReaderImpl failed.");
        dr->m_relatedTypePlugin = plugin;
        dr->m_guid.m_entityId.entityKind = 0xC0;
        releaseRecord(dr);
        return NULL;
    }
    // Taken after the early exit above, and balanced by the -1 in DataReaderImplDelete.
    if (dr->m_contentFilterTopic != NULL) {
        ContentFilteredTopicChangeRef(dr->m_contentFilterTopic, 1);
    }
    *plugin = *dr->m_relatedTopic->m_typeInfo;
    // A copy of the topic's plugin structure that the reader frees itself. The copy is shallow:
    // m_typeSupport still points to the same object the topic uses.
    dr->m_relatedTypePlugin = plugin;
    const void* ts = plugin->m_typeSupport;
    // Plugin functions are optional here: a missing one reads as false or 0.
    dr->m_onSiteDeSerialize = plugin->m_noSerializingSupportedFunc != NULL && plugin->m_noSerializingSupportedFunc(ts);
    dr->m_fixedHeaderLen = plugin->m_fixedHeaderLengthFunc != NULL ? plugin->m_fixedHeaderLengthFunc(ts) : 0;
    dr->m_hasKey = plugin->m_hasKeyFunc != NULL && plugin->m_hasKeyFunc(ts);
    dr->m_maxSampleSize = plugin->m_getMaxSizeFunc != NULL ? plugin->m_getMaxSizeFunc(ts) : 0;
    // From here on the topic counts this reader, and DataReaderImplDelete detaches it.
    TopicImplAttachObj(dr->m_relatedTopic);
    dr->m_parent = sub;
    DomainParticipantImpl* dp = sub->m_owner;
    // A failure does not return at once: the lock rank and the handle are still set, and the
    // shared exit below deletes the reader.
    bool ok = chooseReaderEntityId(dr, dp, qos);
    // A builtin reader's delivery runs discovery, which takes writers'
    // publisher locks and user readers' store locks: it ranks with the former.
    if (isBuiltinKind(dr->m_guid)) {
        QNThreadMutexSetRank(&dr->m_storeLock, QNLOCK_RANK_ENTITY, "builtin reader store lock");
    } else {
        QNThreadMutexSetRank(&dr->m_storeLock, QNLOCK_RANK_READER, "reader store lock");
    }
    // Derived from the GUID, so it has to follow the choice of the entity id.
    GUIDToDDS_InstanceHandle(&dr->m_guid, &dr->m_base.m_handle);
    dr->m_base.m_handle.valid = 1;
    dr->m_msgInfo.guid = dr->m_guid;
    if (ok && !DataReaderQosAssign(&dr->m_qos, qos)) {
        DR_LOG(QNLOG_ERROR, "assign datareaderqos failed.");
        ok = false;
    }
    if (ok && DataReaderQosInitial(dr, qos) != 0) {
        DR_LOG(QNLOG_ERROR, "initial datareaderqos failed.");
        ok = false;
    }
    if (ok) {
        QNDDSSystemDataReaderConfigInitialize(&dr->m_drConfig);
        // Builtin readers keep the initial configuration; properties are applied to user readers
        // only, here and in DataReaderImplSetQos.
        if (!isBuiltinKind(dr->m_guid)) {
            QNDDSSystemConfigSetDataReaderConfig(&dr->m_drConfig, dr->m_qos.property);
        }
        // Checked after the properties were applied, since they can change the buffer count.
        // Builtin readers pass through the same test with their initial values.
        if (dr->m_drConfig.m_recvBufferCount == 2 &&
            DDS_StringSeq_get_length(&dr->m_qos.receive_addresses.addresses) == 0) {
            DR_LOG(QNLOG_ERROR,
                   "DataReaderQos.receive_addresses should be set When sysctl.dr.recv_buffer_count is set to 2");
            ok = false;
        }
    }
    dr->m_listener = listener;
    dr->m_listenerMask = mask;
    if (ok) {
        static const QN_INT32 policyIds[8] = {2, 3, 4, 5, 6, 8, 11, 12};
        // Room for all eight entries is made first, then each policy is listed with a count of 0.
        if (!DDS_QosPolicyCountSeq_set_maximum(&dr->m_incompatibleQosStatus.policies, 8)) {
            DR_LOG(QNLOG_ERROR, "ensure qospolicycountseq failed.");
            ok = false;
        }
        for (int i = 0; ok && i < 8; i++) {
            DDS_QosPolicyCount c = {policyIds[i], 0};
            DDS_QosPolicyCountSeq_append(&dr->m_incompatibleQosStatus.policies, &c);
        }
    }
    if (ok && dr->m_qos.breakpoint_resume) {
        // One parser serves the whole process: the first reader with breakpoint_resume creates it,
        // and it outlives that reader. initialize is called for each such reader.
        if (g_customerXmlParser == NULL) {
            g_customerXmlParser = new (std::nothrow) QNCustomerXmlParser();
        }
        if (g_customerXmlParser == NULL || g_customerXmlParser->initialize(false) < 0) {
            DR_LOG(QNLOG_ERROR, "g_customerXmlParser initialize failed.");
            ok = false;
        }
    }
    if (!ok) {
        // The reader was never enabled, so this frees the record at once and leaves no deferred
        // release behind.
        DataReaderImplDelete(dr);
        return NULL;
    }
    return dr;
}

// Announces the reader to discovery and then marks it enabled. The single-pass loop lets each exit
// break to the two releases at the bottom. Enabling an enabled reader returns OK without
// announcing it again.
DDS_ReturnCode_t DataReaderImplEnable(DataReaderImpl* dr)
{
    if (dr == NULL) {
        DR_LOG(QNLOG_ERROR, "bad parameter self(%08x).", 0u);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    SubscriberImpl* sub = dr->m_parent;
    DomainParticipantImpl* dp = sub->m_owner;
    // The two locks below are released by hand before the return, so the scope ends, and the
    // listener calls run, after this function has let them go.
    ListenerCallScope calls(dp); // matches made here call their listeners at the end
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&sub->m_subRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    do {
        if (dr->m_base.m_enabled == ENABLED) {
            break;
        }
        // An entity cannot be enabled before the one that owns it.
        if (sub->m_base.m_enabled == NOT_ENABLED) {
            DR_LOG(QNLOG_ERROR, "owner Subscriber not enabled.");
            r = DDS_RETCODE_PRECONDITION_NOT_MET;
            break;
        }
        QNDDSTypePlugin* tp = dr->m_relatedTopic->m_typeInfo;
        const TypeCodeHeader* tc = tp != NULL && tp->m_typecodeFunc != NULL ? tp->m_typecodeFunc(tp->m_typeSupport)
                                                                            : NULL;
        const QN_INT8* typeName = tc != NULL ? TypeCodeGetName(tc) : NULL;
        // Has to come before discovery is told, so that the reader is announced as best effort; it
        // also keeps the acknowledgement timer further down from being created.
        if (typeName != NULL && strcmp((const char*)typeName, "DDS_ZeroCopyBytes") == 0 &&
            dr->m_qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS) {
            DR_LOG(QNLOG_WARNING, "Reliability has been disabled with ZeroCopyBytes reader %s of Topic %s.",
                   GuidToString(&dr->m_guid), dr->m_relatedTopic->m_description.m_topicName);
            DataReaderImplLockStore(dr);
            dr->m_qos.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            DataReaderImplUnlockStore(dr);
        }
        // The enabled flag is still off during this call, so a failure leaves the reader not
        // enabled and the caller can try again.
        if (QNSedpAddLocalDataReader(dp->m_sedp, dr, &dr->m_guid) < 0) {
            const GuidPrefix_t& w = dr->m_guid.m_prefix;
            DR_LOG(QNLOG_ERROR, "QNSedpAddLocalDataReader(%08x %08x %08x %08x) failed.", w.m_hostId, w.m_processId,
                   w.m_participantId,
                   EntityIdToUINT32(&dr->m_guid.m_entityId));
            r = DDS_RETCODE_ERROR;
            break;
        }
        DataReaderImplLockStore(dr);
        // Only a reliable reader acknowledges. The event repeats every 3000 ms and is created
        // together with the enabled flag under the store lock.
        if (dr->m_qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS && dp->m_timer != NULL) {
            dr->m_ackSendTimer = dp->m_timer->createEvent(3000, 0x7FFFFFFF, DataReaderImplSendAckNackPeriod, 0, dr);
        }
        dr->m_base.m_enabled = ENABLED;
        DataReaderImplUnlockStore(dr);
    } while (0);
    QNThreadMutexRelease(&sub->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

// Every instance's deadline event again, due from its last check.
static DDS_ReturnCode_t rearmDeadlines(DataReaderImpl* dr)
{
    // Reads the new period from m_qos, so the QoS must be assigned before the call, and the store
    // lock held while the instances are walked.
    QNTimer* timer = participantTimer(dr);
    const DDS_Duration_t& period = dr->m_qos.deadline.period;
    SubscriptionInstance* only = dr->m_recvQueue.m_nokeyInstance;
    // A keyed reader has a list of instances, an unkeyed one a single instance that may be null;
    // the loop step ends the walk after that one.
    SubscriptionInstance* inst = dr->m_hasKey ? dr->m_recvQueue.m_createdInstances.m_head : only;
    for (; inst != NULL; inst = dr->m_hasKey ? inst->m_nextInstance : NULL) {
        removeEvent(dr, &inst->m_deadlineCheckEvent);
        // An infinite deadline ends here with the old event removed and none in its place.
        if (isInfinite(period) || timer == NULL) {
            continue;
        }
        DDS_Duration_t rest;
        // The first firing counts from the last check, not from now. Last check at 100 s, new
        // period 4 s, now 103 s: the first comes after 1000 ms, later ones every 4000 ms. Repeated
        // QoS changes therefore do not push a deadline ahead.
        QN_UINT64 first = msUntil(inst->m_lastDeadlineCheckTime, period, &rest);
        inst->m_deadlineCheckEvent = timer->createEvent(DurationGetMillisec(&period), 0xFFFFFFFFu,
                                                        DataReaderImplInstanceDeadlineCheckEvent, 0, inst);
        if (inst->m_deadlineCheckEvent == NULL ||
            timer->resetEventDuration(inst->m_deadlineCheckEvent, first) < 0) {
            DR_LOG(QNLOG_ERROR, "create deadlineCheckEvent timer failed(%d %u).", (int)rest.sec,
                   (unsigned)rest.nanosec);
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// Chooses the QoS, validates it, checks it against the current one, stores it, tells discovery and
// then re-arms the timers whose periods changed. A rejected QoS leaves the reader as it was.
// Errors from discovery or the timers come after the new QoS has been stored, and it stays stored.
DDS_ReturnCode_t DataReaderImplSetQos(DataReaderImpl* dr, const DDS_DataReaderQos* qos)
{
    if (dr == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    SubscriberImpl* sub = dr->m_parent;
    DomainParticipantImpl* dp = sub->m_owner;
    ListenerCallScope calls(dp); // matches changed here call their listeners at the end
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&sub->m_subRscLock);
    DDS_DataReaderQos chosen;
    // Initialized even if unused, because the destroy at the end runs on all paths.
    DDS_DefaultDataReaderQosInitial(&chosen);
    const DDS_DataReaderQos* nq = qos;
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    // Made without taking the lock; the steps below lock and unlock it as they need.
    DataReaderStoreLock store(dr, false);
    do {
        // The two special values are recognised by address. A copy of the default QoS is treated
        // as an ordinary QoS with those contents.
        if (qos == &DDS_DATAREADER_QOS_DEFAULT) {
            nq = &sub->m_defaultReaderQos;
        } else if (qos == &DDS_DATAREADER_QOS_USE_TOPIC_QOS) {
            if (!DataReaderQosCopyFromTopicQos(&chosen, &dr->m_relatedTopic->m_qos)) {
                r = DDS_RETCODE_ERROR;
                break;
            }
            nq = &chosen;
        }
        const bool enabled = dr->m_base.m_enabled == ENABLED;
        if (!DataReaderQosValid(nq)) {
            DR_LOG(QNLOG_ERROR, "DataReaderQos is invalid.");
            r = DDS_RETCODE_BAD_PARAMETER;
            break;
        }
        if (!DataReaderQosConsistent(nq)) {
            DR_LOG(QNLOG_ERROR, "DataReaderQos is inconsistent.");
            r = DDS_RETCODE_INCONSISTENT;
            break;
        }
        store.lock();
        // Immutable policies bind only once the reader is enabled. The store lock is needed from
        // here because m_qos is compared and then replaced.
        if (enabled && !DataReaderQosChangeable(&dr->m_qos, nq)) {
            DR_LOG(QNLOG_ERROR, "modified un-changeable DataReadeQos.");
            r = DDS_RETCODE_IMMUTABLE_POLICY;
            break;
        }
        // Returns at once for an enabled reader, whose queue and samples are thereby kept; one not
        // yet enabled gets a new queue and new events.
        if (DataReaderQosInitial(dr, nq) != 0) {
            DR_LOG(QNLOG_ERROR, "initial DataReader failed according qos.");
            r = DDS_RETCODE_ERROR;
            break;
        }
        // Saved before the assignment overwrites it, to see below whether the deadlines have to be
        // re-armed.
        const DDS_Duration_t oldDeadline = dr->m_qos.deadline.period;
        // A caller may pass the reader's own m_qos, which must not be assigned onto itself.
        if (nq != &dr->m_qos && !DataReaderQosAssign(&dr->m_qos, nq)) {
            DR_LOG(QNLOG_ERROR, "copy DataReaderQos failed.");
            r = DDS_RETCODE_ERROR;
            break;
        }
        if (!isBuiltinKind(dr->m_guid)) {
            QNDDSSystemConfigSetDataReaderConfig(&dr->m_drConfig, dr->m_qos.property);
        }
        // Discovery has not been told of this reader yet, and its events were just built from the
        // new QoS.
        if (!enabled) {
            break;
        }
        // Discovery is called without the store lock, as in DataReaderImplDelete. The
        // participant's and subscriber's locks stay held, so no other QoS change comes in between.
        store.unlock();
        if (QNSedpDataReaderUpdateQos(dp->m_sedp, &dr->m_guid, &dr->m_qos, &sub->m_qos) < 0) {
            DR_LOG(QNLOG_ERROR, "info Sedp update DataReaderQos failed.");
            r = DDS_RETCODE_ERROR;
            break;
        }
        store.lock();
        if (DurationCompare(&oldDeadline, &dr->m_qos.deadline.period) != 0 &&
            (r = rearmDeadlines(dr)) != DDS_RETCODE_OK) {
            break;
        }
        DDS_Duration_t lc = lifeCycleDuration(&dr->m_qos);
        // Compared with the period the current event was made for, so an unchanged delay keeps its
        // event and phase.
        if (DurationCompare(&lc, &dr->m_lifeCycleCheckDuration) != 0) {
            removeEvent(dr, &dr->m_lifeCycleCheckEvent);
            if (!isInfinite(lc)) {
                DDS_Duration_t rest;
                // Counted from the last check, so that changing the QoS does not delay a purge
                // that is nearly due: last check at 50 s, new delay 10 s, now 57 s gives 3000 ms.
                QN_UINT64 first = msUntil(dr->m_lastLifeCycleTime, lc, &rest);
                dr->m_lifeCycleCheckEvent =
                    periodicEvent(dr, DurationGetMillisec(&lc), DataReaderImplReaderLifeCycleEventCheck, dr);
                if (dr->m_lifeCycleCheckEvent == NULL ||
                    participantTimer(dr)->resetEventDuration(dr->m_lifeCycleCheckEvent, first) < 0) {
                    DR_LOG(QNLOG_ERROR, "create lifeCycleEventCheck timer failed(%d %u).", (int)lc.sec,
                           (unsigned)lc.nanosec);
                    r = DDS_RETCODE_ERROR;
                    break;
                }
            }
            // Reached when the event was re-armed or is no longer needed. After a failure the old
            // value stays, so setting the same QoS again still shows a difference and is tried
            // anew.
            dr->m_lifeCycleCheckDuration = lc;
        }
    } while (0);
    // Reached with the store lock held or not, depending on which break was taken; the lock object
    // keeps track.
    store.unlock();
    DDS_DataReaderQosDestroy(&chosen);
    QNThreadMutexRelease(&sub->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

DDS_ReturnCode_t DataReaderImplGetQos(DataReaderImpl* dr, DDS_DataReaderQos* qos)
{
    if (dr == NULL || qos == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // DataReaderImplSetQos replaces m_qos under the same lock, so the copy cannot mix two
    // settings.
    DataReaderImplLockStore(dr);
    bool ok = DataReaderQosAssign(qos, &dr->m_qos);
    DataReaderImplUnlockStore(dr);
    if (!ok) {
        DR_LOG(QNLOG_ERROR, "copy DataReaderQos failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DataReaderSetQosWithProfile(DataReaderImpl* dr, const char* library, const char* profile,
                                             const char* qosName)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstance();
    DDS_DataReaderQos qos;
    // Done before the lookup because the destroy below also runs when the profile is not found.
    DDS_DefaultDataReaderQosInitial(&qos);
    DDS_ReturnCode_t r;
    if (f == NULL || !QosReadFromProfile(f, library, profile, qosName, &qos, false)) {
        DR_LOG(QNLOG_ERROR, "Get DataReaderQos from profile failed, QoS library: %s, QoS profile: %s, QoS name: %s",
               library != NULL ? library : "", profile != NULL ? profile : "", qosName != NULL ? qosName : "");
        r = DDS_RETCODE_ERROR;
    } else {
        r = DataReaderImplSetQos(dr, &qos);
    }
    DDS_DataReaderQosDestroy(&qos);
    return r;
}

DDS_ReturnCode_t DataReaderImplSetListener(DataReaderImpl* dr, DataReaderListenerImpl* listener,
                                           DDS_StatusKindMask mask)
{
    DataReaderImplLockStore(dr);
    // Stored atomically even under the lock, so code that loads these fields without it sees whole
    // values. Listener and mask are two stores, so only a holder of the lock is sure to see a
    // matching pair.
    __atomic_store_n(&dr->m_listener, listener, __ATOMIC_RELEASE);
    __atomic_store_n(&dr->m_listenerMask, mask, __ATOMIC_RELEASE);
    DataReaderImplUnlockStore(dr);
    DataReaderImplWaitRunningNotices(dr->m_parent->m_owner, dr); // none still uses the old one
    return DDS_RETCODE_OK;
}

DataReaderListenerImpl* DataReaderImplGetListener(DataReaderImpl* dr)
{
    return dr->m_listener;
}

QN_UINT16 DataReaderImplGetStatusChanges(DataReaderImpl* dr)
{
    // Read without a lock: the result is a snapshot that another thread may change at once.
    return dr == NULL ? 0 : __atomic_load_n(&dr->m_base.m_statusMask, __ATOMIC_RELAXED);
}

EntityImpl* DataReaderImplAsEntity(DataReaderImpl* dr)
{
    return &dr->m_base;
}

// Gives back what the reader was created on: the filtered topic if there was one, else the plain
// topic.
TopicDescriptionImpl* DataReaderImplGetTopicDescription(DataReaderImpl* dr)
{
    return dr->m_contentFilterTopic != NULL ? (TopicDescriptionImpl*)dr->m_contentFilterTopic
                                            : &dr->m_relatedTopic->m_description;
}

SubscriberImpl* DataReaderImplGetSubscriber(DataReaderImpl* dr)
{
    return dr->m_parent;
}

// Readers deleted while enabled wait here for their release event. A
// subscriber being deleted completes its own first, so no event touches it
// afterwards; the lock is taken by nothing else, so it nests under any.
struct PendingRelease {
    // Already disabled and emptied by DataReaderImplDelete; its record is what remains to be
    // freed.
    DataReaderImpl* reader;
    // Identifies the entry when the timer calls back, and is removed along with it.
    QNTimerUserEvent* event;
    PendingRelease* next;
};
static pthread_mutex_t s_pendingLock = PTHREAD_MUTEX_INITIALIZER;
// Newest entry first, guarded by s_pendingLock.
static PendingRelease* s_pending = NULL;

// Unlinks the first matching entry and hands it to the caller, who must hold s_pendingLock and
// frees the entry or links it back. Walking the address of the link lets the head and later
// entries be removed the same way.
static PendingRelease* takePending(bool (*match)(const PendingRelease*, const void*), const void* key)
{
    for (PendingRelease** p = &s_pending; *p != NULL; p = &(*p)->next) {
        if (match(*p, key)) {
            PendingRelease* found = *p;
            *p = found->next;
            return found;
        }
    }
    return NULL;
}

static bool byEvent(const PendingRelease* p, const void* key)
{
    return p->event == key;
}

static bool bySubscriber(const PendingRelease* p, const void* key)
{
    return p->reader->m_parent == key;
}

// The record's own parts only: nobody can reach a deleted reader any more.
DDS_ReturnCode_t DataReaderImplCleanup(DataReaderImpl* dr)
{
    releaseRecord(dr);
    return DDS_RETCODE_OK;
}

// Keeps the record from being freed while a thread feeds the reader. It is a count because several
// threads may do so at once; each pin needs its own unpin.
void DataReaderImplPinDispatch(DataReaderImpl* dr)
{
    __atomic_add_fetch(&dr->m_dispatchPins, 1, __ATOMIC_ACQ_REL);
}

void DataReaderImplUnpinDispatch(DataReaderImpl* dr)
{
    // The release half of this pairs with the acquiring load in pinned, so whoever sees 0 also
    // sees all that the feeding thread wrote before the record is freed.
    __atomic_sub_fetch(&dr->m_dispatchPins, 1, __ATOMIC_ACQ_REL);
}

static bool pinned(const DataReaderImpl* dr)
{
    return __atomic_load_n(&dr->m_dispatchPins, __ATOMIC_ACQUIRE) != 0;
}

// A feeding receive thread holds no lock a deletion holds: it ends soon.
static void waitUnpinned(const DataReaderImpl* dr)
{
    while (pinned(dr)) {
        std::this_thread::yield();
    }
}

// Runs after the events that end the reader's own receive threads (due
// sooner), so none of them still reaches it; a thread feeding it puts the
// release off to a later call. When the timer ends first, its DELETING call
// releases the record.
int DataReaderInfoDeleteDataReader(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (event == NULL || (type != DELETING && event->param == NULL)) {
        return -1;
    }
    pthread_mutex_lock(&s_pendingLock);
    // Looked up by event and not through the reader in param: if the subscriber has already
    // completed this release, nothing is found and the freed reader is not touched.
    PendingRelease* p = takePending(byEvent, event);
    // The entry goes back on the list and the event is left in place, so its next call tries
    // again. The timer thread is not held up.
    if (p != NULL && type != DELETING && pinned(p->reader)) {
        p->next = s_pending;
        s_pending = p;
        pthread_mutex_unlock(&s_pendingLock);
        return 0;
    }
    if (p != NULL) {
        waitUnpinned(p->reader);
        // Fetched before the cleanup, since it is reached through the reader, which is gone
        // afterwards. In a DELETING call the timer is ending its events itself, so none is removed
        // here.
        QNTimer* timer = type == DELETING ? NULL : participantTimer(p->reader);
        DataReaderImplCleanup(p->reader);
        if (timer != NULL) {
            timer->removeEvent(event, false);
        }
        QNDealloc(NULL, p);
    }
    pthread_mutex_unlock(&s_pendingLock);
    return 0;
}

// Passes over readers that have receive threads of their own; these stay listed for their event or
// for a later call with ownReceivers set.
static bool bySubscriberWithoutOwnReceivers(const PendingRelease* p, const void* key)
{
    return p->reader->m_parent == key && !p->reader->m_ownReceivers;
}

// Frees the waiting readers of this subscriber without waiting for their events. With ownReceivers
// false, those with their own receive threads are left, so the caller must not set it before those
// threads have ended.
void DataReaderImplCompleteDeferredReleases(SubscriberImpl* sub, bool ownReceivers)
{
    pthread_mutex_lock(&s_pendingLock);
    PendingRelease* p;
    // Each pass searches from the head again, as the previous entry has been unlinked and freed.
    // The pending lock is held throughout, so a release event for the same reader cannot run its
    // cleanup at the same time.
    while ((p = takePending(ownReceivers ? bySubscriber : bySubscriberWithoutOwnReceivers, sub)) != NULL) {
        waitUnpinned(p->reader);
        QNTimer* timer = participantTimer(p->reader);
        if (timer != NULL) {
            timer->removeEvent(p->event, false);
        }
        DataReaderImplCleanup(p->reader);
        QNDealloc(NULL, p);
    }
    pthread_mutex_unlock(&s_pendingLock);
}

// A snapshot: the number can change as soon as the lock is released.
QN_UINT32 DataReaderImplPendingReleases(void)
{
    pthread_mutex_lock(&s_pendingLock);
    QN_UINT32 n = 0;
    for (PendingRelease* p = s_pending; p != NULL; p = p->next) {
        n++;
    }
    pthread_mutex_unlock(&s_pendingLock);
    return n;
}

// Under the subscriber's lock. The store lock is let go around discovery's
// removal, which writes; a feeding thread meanwhile finds the reader
// disabled.
DDS_ReturnCode_t DataReaderImplDelete(DataReaderImpl* dr)
{
    DataReaderStoreLock store(dr);
    // Refused while samples are on loan, a listener call is running or read conditions remain. The
    // test comes before any change, so the reader stays usable and the caller can retry.
    if (dr->m_loanedNum != 0 || dr->m_inListener != 0 ||
        (dr->m_readConditions != NULL && !dr->m_readConditions->empty())) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Remembered before the flag is cleared: it decides below whether discovery has to be told and
    // whether the release is deferred.
    const bool enabled = dr->m_base.m_enabled == ENABLED;
    dr->m_base.m_enabled = NOT_ENABLED;
    // The callbacks get this reader as their parameter, so the events end before anything they use
    // is taken apart.
    removeEvent(dr, &dr->m_lifeCycleCheckEvent);
    removeEvent(dr, &dr->m_livelinessCheckEvent);
    removeEvent(dr, &dr->m_ackSendTimer);
    removeEvent(dr, &dr->m_lifeSpanEvent);
    removeEvent(dr, &dr->m_qualityEvalEvent);
    if (dr->m_relatedTopic != NULL) {
        // Undoes the attachment and the filter reference made in DataReaderImplNew.
        TopicImplDetachObj(dr->m_relatedTopic);
        if (dr->m_contentFilterTopic != NULL) {
            ContentFilteredTopicChangeRef(dr->m_contentFilterTopic, -1);
        }
    }
    // Takes the store lock again on a thread that already holds it, so that lock must stay
    // recursive.
    if (!isBuiltinKind(dr->m_guid) && dr->m_listener != NULL &&
        DataReaderImplSetListener(dr, NULL, 0) != DDS_RETCODE_OK) {
        DR_LOG(QNLOG_WARNING, "set reader %s Listener NULL failed.", GuidToString(&dr->m_guid));
    }
    WriterSampleMap* writers = dr->m_recvQueue.m_writerSampleList;
    while (writers != NULL && !writers->empty()) {
        // A copy, because the key inside the map goes away with the entry and the id is still
        // compared afterwards.
        GUID_t id = writers->begin()->first;
        DataReaderImplDisAssociateWriter(dr, &id);
        if (!writers->empty() && GUIDCompare(&writers->begin()->first, &id) == 0) {
            writers->erase(writers->begin()); // never loop on a writer that will not go
        }
    }
    DomainParticipantImpl* dp = dr->m_parent != NULL ? dr->m_parent->m_owner : NULL;
    store.unlock();
    // Only an enabled reader was announced.
    if (enabled && dp != NULL && QNSedpRemoveLocalDataReader(dp->m_sedp, &dr->m_guid) < 0) {
        DR_LOG(QNLOG_ERROR, "info Sedp remove DataReader failed.");
        result = DDS_RETCODE_ERROR;
    }
    // Builtin ids are not from the collection, and a failed id choice carries the builtin bits, so
    // neither is returned.
    if (!isBuiltinKind(dr->m_guid) && dp != NULL &&
        !EntityIdCollectionReturn(dp->m_entityCollection, &dr->m_guid.m_entityId)) {
        DR_LOG(QNLOG_ERROR, "return DataReader GUID failed.");
        result = DDS_RETCODE_ERROR;
    }
    store.lock();
    // A failure is logged but does not change the result, and the deletion goes on.
    if (DataReaderImplDeleteContainedEntities(dr) != DDS_RETCODE_OK) {
        DR_LOG(QNLOG_ERROR, "delete contained entities failed.");
    }
    ReceivedSampleQueueCleanup(dr);
    store.unlock();
    // A reader that was not enabled is freed here and now, so dr must not be used after this; the
    // result is a local.
    if (!enabled) {
        DataReaderImplCleanup(dr);
        return result;
    }
    QNTimer* timer = participantTimer(dr);
    PendingRelease* p = (PendingRelease*)QNMalloc(NULL, sizeof(PendingRelease));
    // Held from before the event is created until its entry is listed. Otherwise the callback
    // could run first, find no entry and leave the reader unreleased.
    pthread_mutex_lock(&s_pendingLock);
    // The event first comes after 11 ms and repeats, which gives a release that was put off by a
    // pin its next chance.
    QNTimerUserEvent* ev = p != NULL && timer != NULL ? timer->createEvent(11, 0xFFFFFFFFu, DataReaderInfoDeleteDataReader, 0, dr)
                                                      : NULL;
    // Without an event the record stays allocated, since a receive thread might still reach it;
    // only the unused list entry is freed.
    if (ev == NULL) {
        DR_LOG(QNLOG_ERROR, "create DataReader deletion event failed. Memeory leaked.");
        QNDealloc(NULL, p);
    } else {
        p->reader = dr;
        p->event = ev;
        p->next = s_pending;
        s_pending = p;
    }
    pthread_mutex_unlock(&s_pendingLock);
    return result;
}
