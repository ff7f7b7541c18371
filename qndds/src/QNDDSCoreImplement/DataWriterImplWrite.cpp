// The application's write path: write, register, unregister and dispose,
// key operations, instance replacement and deletion.
#include <string.h>

#include <new>

#include "DataWriterImplLog.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNEndian.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "TopicImpl.h"

namespace {

// Smallest size asked for the key-hash buffer. A 4-byte key still gets 64 bytes, so a writer with
// small keys allocates once and never regrows.
const QN_UINT32 MIN_KEYHASH_BUF = 64;

// Stores byte by byte with shifts, so the result depends only on the flag and not on the host's
// byte order: 0x0070 becomes 70 00 when little is true and 00 70 when it is false.
void PutU16(QN_UINT8* at, QN_UINT16 v, bool little)
{
    at[little ? 0 : 1] = (QN_UINT8)(v & 0xFF);
    at[little ? 1 : 0] = (QN_UINT8)(v >> 8);
}

DDS_Duration_t Now()
{
    DDS_Time_t t;
    QNGetNowTime(&t);
    return t;
}

// Two invalid handles count as the same here whatever bytes they hold, because the comparison
// looks at the valid flags first.
bool SameHandle(const DDS_InstanceHandle_t& a, const DDS_InstanceHandle_t& b)
{
    return DataWriterInstanceHandleCmp(&a, &b) == 0;
}

// Timer callback, scheduled by TakeLocks when the participant's lock was busy. The event's param
// is the participant. The call made while the event is being deleted must do nothing, hence the
// check on the type.
int AssertLivelinessLater(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING || event == NULL || event->param == NULL) {
        return 0;
    }
    DomainParticipantAssertLiveliness((DomainParticipantImpl*)event->param);
    return 0;
}

/* Lock order of the write path: the writer's write lock, then (manual
 * liveliness only) the participant's lock just long enough to take the
 * publisher's and assert liveliness. The participant's lock is only tried:
 * a caller inside a listener may hold a lock its holder waits for. */
void TakePublisherLock(DataWriterImpl* dw)
{
    QNThreadMutexAcquire(dw->pubRscLock);
    // The messages go out after the publisher's lock is given up, so that a
    // write (to a stalled TCP peer too) does not hold up the acknowledgements
    // and the other writers. A batching write sends little but its
    // heartbeats, and deferring those cost a third more datagrams per
    // batched sample.
    if (!dw->statistic.enableBatch) {
        DataWriterOpenSendsInTurn(dw);
    }
}

// Takes the write lock before the publisher's lock, and ReleaseLocks gives them up in reverse. The
// same writeLock value must be passed to both, or the write lock stays held or is released without
// being owned.
void TakeLocks(DataWriterImpl* dw, bool writeLock)
{
    if (writeLock && dw->statistic.threadSafeWrite) {
        QNThreadMutexAcquire(&dw->threadSafeWriteLock);
    }
    if (dw->qos.liveliness.kind == DDS_AUTOMATIC_LIVELINESS_QOS) {
        TakePublisherLock(dw);
        return;
    }
    DomainParticipantImpl* dp = dw->factory->factory;
    // With the participant's lock in hand, the publisher's lock is taken and liveliness asserted
    // at once. The participant's lock is then dropped before the deferred sends are opened, so it
    // is not held during the write itself.
    if (QNThreadMutexTryAcquire(&dp->m_dpRscLock)) {
        QNThreadMutexAcquire(dw->pubRscLock);
        DomainParticipantAssertLiveliness(dp);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        if (!dw->statistic.enableBatch) {
            DataWriterOpenSendsInTurn(dw);
        }
        return;
    }
    // The participant's lock was busy. The write goes on under the publisher's lock alone, and the
    // assertion is left to a timer event that runs outside this call.
    TakePublisherLock(dw);
    if (dp->m_timer != NULL) {
        dp->m_timer->createEvent(1, 1, AssertLivelinessLater, 0, dp);
    }
}

void ReleaseLocks(DataWriterImpl* dw, bool writeLock)
{
    // Pending sends are flushed while the publisher's lock is still owned by this call. The result
    // is dropped here, so a caller that must report a late send failure has to flush for itself
    // first, as DataWriterWriteWDstImpl does.
    DataWriterFlushSends(dw);
    QNThreadMutexRelease(dw->pubRscLock);
    if (writeLock && dw->statistic.threadSafeWrite) {
        QNThreadMutexRelease(&dw->threadSafeWriteLock);
    }
}

/* The key-hash and status-info parameters the instance's samples carry. */
void BuildInstanceQos(DataWriterImpl* dw, InstanceInfo* inst)
{
    // Layout of the 28 bytes: 0 to 3 the key-hash header, 4 to 19 the hash, 20 to 23 the
    // status-info header, 24 to 27 the status. The headers follow the writer's byte order; the
    // hash is copied as plain bytes.
    const bool le = dw->statistic.littleEndian;
    QN_UINT8* b = inst->inlineQosBuf;
    PutU16(b, 0x0070, le);
    PutU16(b + 2, 16, le);
    memcpy(b + 4, inst->instHandle.value, 16);
    PutU16(b + 20, 0x0071, le);
    PutU16(b + 22, 4, le);
    memset(b + 24, 0, 4);
    // Both net buffers and statusInfoLoc point into inlineQosBuf rather than at copies.
    // Registration can therefore re-key a recycled instance by rewriting bytes 4 to 19 alone. The
    // lengths include the 4-byte headers: 4 + 16 = 20 and 4 + 4 = 8.
    inst->keyHashInlineQosNetBuf.content = (char*)b;
    inst->keyHashInlineQosNetBuf.length = 20;
    inst->statusInfoInlineQosNetBuf.content = (char*)(b + 20);
    inst->statusInfoInlineQosNetBuf.length = 8;
    inst->statusInfoLoc = b + 24;
}

/* A send failure is the write's failure: no INFO_DST area, or a dropped destination. */
DDS_ReturnCode_t SendResult(QN_INT32 r)
{
    // Only -1 is told apart from the other failures: -1 gives OUT_OF_RESOURCES, while for example
    // -2 or 1 gives ERROR.
    return r == 0 ? DDS_RETCODE_OK : (r == -1 ? DDS_RETCODE_OUT_OF_RESOURCES : DDS_RETCODE_ERROR);
}

// Looks among the best-effort readers first, then the reliable ones. NULL means the GUID is no
// matched reader; the write path then looks it up as a bare endpoint.
ReaderInfo* FindReader(RemoteReaderList* rl, const GUID_t& g)
{
    ReadersMap::iterator it = rl->besteffortReaders.find(g);
    if (it != rl->besteffortReaders.end()) {
        return it->second;
    }
    it = rl->reliableReaders.find(g);
    return it != rl->reliableReaders.end() ? it->second : NULL;
}

// An instance that is in the map but was disposed or unregistered also yields NULL. The write path
// then goes through registration, which brings the entry back to life.
InstanceInfo* LiveInstance(DataWriterImpl* dw, const DDS_InstanceHandle_t& h)
{
    InstanceListMap::iterator it = dw->instances.find(h);
    return it != dw->instances.end() && it->second->alive ? it->second : NULL;
}

}  // namespace

// Total order over handles: an invalid one sorts before a valid one, two invalid ones are equal,
// and two valid ones compare by their 16 bytes. The memcmp result is reduced to -1, 0 or 1.
QN_INT32 DataWriterInstanceHandleCmp(const DDS_InstanceHandle_t* a, const DDS_InstanceHandle_t* b)
{
    if (!a->valid) {
        return b->valid ? -1 : 0;
    }
    if (!b->valid) {
        return 1;
    }
    const int c = memcmp(a->value, b->value, 16);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Fills the handle from the sample's key and marks it valid only when the plugin's function
// succeeds; a negative result means there is no usable handle. The scratch buffer belongs to the
// writer and is shared, so the callers in this unit hold the publisher's lock.
QN_INT32 DataWriterGetKeyHash(DataWriterImpl* dw, const void* sample, DDS_InstanceHandle_t* handle)
{
    QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
    if (tp == NULL || tp->m_getKeyHashFunc == NULL) {
        return -1;
    }
    // 0xFFFFFFFF stands for a key without a known upper bound, whether the plugin says so or has
    // no such function. The size is then measured on this very sample: a 200-byte key asks for 200
    // bytes, a 4-byte key is raised to 64.
    QN_UINT32 size = tp->m_getMaxKeySizeFunc != NULL ? tp->m_getMaxKeySizeFunc(tp->m_typeSupport) : 0xFFFFFFFFu;
    if (size == 0xFFFFFFFFu) {
        size = tp->m_getKeySizeFunc != NULL ? tp->m_getKeySizeFunc(sample, 0, tp->m_typeSupport) : 0;
    }
    if (size < MIN_KEYHASH_BUF) {
        size = MIN_KEYHASH_BUF;
    }
    // One buffer per writer, grown only: no allocation per write.
    if (dw->keyHashBufLen < size) {
        // The new buffer is allocated before the old one is freed. If the allocation fails,
        // keyHashBuf and keyHashBufLen still describe the old buffer, and a later smaller key can
        // use it.
        QN_INT8* b = (QN_INT8*)QNMalloc(dw->memPool, size);
        if (b == NULL) {
            DW_LOG(QNLOG_ERROR,
                   "Get key hash failed: failed to initialize MessageBlock with size %u in DataWriter %s of Topic %s.",
                   size, GuidToString(&dw->guid), DataWriterTopicName(dw));
            return -1;
        }
        if (dw->keyHashBuf != NULL) {
            QNDealloc(dw->memPool, dw->keyHashBuf);
        }
        dw->keyHashBuf = b;
        dw->keyHashBufLen = size;
    }
    MessageBlock mb;
    MessageBlockInit(&mb, dw->keyHashBuf, size, NULL, false);
    CDRSerializer cdr;
    // The byte order is fixed to false here and does not follow the writer's littleEndian as in
    // DataWriterCopyKey. The serialized key, and so the hash, is then the same for writers of
    // either byte order.
    CDRSerializerInitial(&cdr, &mb, false);
    const QN_INT32 r = tp->m_getKeyHashFunc(sample, &cdr, handle, tp->m_typeSupport);
    if (r >= 0) {
        handle->valid = QN_TRUE;
    }
    return r;
}

// Keeps a serialized copy of the key for DataWriterGetKeyValue. Returns 0 when a copy was stored
// and 1 when there is none. It overwrites keyHolder without freeing it, so the caller must release
// an earlier copy first, and dwPtr must already be set.
QN_INT32 DataWriterCopyKey(InstanceInfo* inst, const void* sample)
{
    DataWriterImpl* dw = inst->dwPtr;
    QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
    if (tp == NULL || tp->m_getKeySizeFunc == NULL || tp->m_serializeKeyFunc == NULL) {
        return 1;
    }
    inst->keySize = tp->m_getKeySizeFunc(sample, 0, tp->m_typeSupport);
    inst->keyHolder = inst->keySize != 0 ? QNMalloc(dw->memPool, inst->keySize) : NULL;
    if (inst->keyHolder == NULL) {
        inst->keySize = 0;
        return 1;
    }
    MessageBlock mb;
    MessageBlockInit(&mb, (QN_INT8*)inst->keyHolder, inst->keySize, NULL, false);
    CDRSerializer cdr;
    // Written in the writer's byte order; DataWriterGetKeyValue must read it back with the same
    // flag.
    CDRSerializerInitial(&cdr, &mb, dw->statistic.littleEndian);
    tp->m_serializeKeyFunc(sample, &cdr, tp->m_typeSupport);
    return 0;
}

// Picks the instance whose slot a new key may take, or NULL when none qualifies. One pass keeps
// the least recently active candidate of each group, and the policy then chooses between the
// groups. Nothing is changed here: the caller removes the instance from the map and re-keys it.
InstanceInfo* DataWriterFindRelpaceInstance(DataWriterImpl* dw)
{
    DW_DEBUG(dw, 1210, "Trying to find an instance to replace.");
    QNSequenceNumber acked;
    dw->sampleManager->getMaxAckedSn(acked);
    InstanceInfo* empty = NULL;
    InstanceInfo* unregistered = NULL;
    InstanceInfo* disposed = NULL;
    InstanceInfo* alive = NULL;
    // Keeps the candidate with the lowest last activity number. On a tie the one met first stays.
    auto keep = [](InstanceInfo*& cand, InstanceInfo* i) {
        if (cand == NULL || i->lastActivitySn < cand->lastActivitySn) cand = i;
    };
    for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
        InstanceInfo* i = it->second;
        // An empty instance enters no other group. When replace_empty_instances is off it is
        // therefore not chosen at all, even if it is also disposed or unregistered.
        if (i->emptyInst) {
            keep(empty, i);
            continue;
        }
        // The list is circular around its header, so the header's instPrev is the newest sample.
        // With everything up to 10 acknowledged, an instance whose newest sample is 12 is passed
        // over, while one ending at 10 qualifies unless a sample of it is still on the wire.
        const QNSequenceNumber newest = i->samples.num != 0 ? i->samples.header.instPrev->sn : QNSequenceNumber();
        // A sample still on the wire would stay with the instance's new key.
        if (acked < newest || dw->sampleManager->instanceOnWire(i)) {
            continue;
        }
        // The groups overlap: an instance unregistered with autodispose is a candidate both as
        // unregistered and as disposed.
        if (i->unregistered) keep(unregistered, i);
        if (i->disposed) keep(disposed, i);
        if (i->alive) keep(alive, i);
    }
    const DDS_DataWriterResourceLimitsQosPolicy& w = dw->qos.writer_resource_limits;
    if (w.replace_empty_instances && empty != NULL) {
        DW_DEBUG(dw, 1211, "Found an empty instance %s to replace.", InstanceHandleToString(&empty->instHandle));
        return empty;
    }
    // Unregistered instances are taken whatever instance_replacement says; the policy below only
    // decides about alive and disposed ones.
    if (unregistered != NULL) {
        DW_DEBUG(dw, 1212, "Found an unregistered instance %s to replace.",
                 InstanceHandleToString(&unregistered->instHandle));
        return unregistered;
    }
    InstanceInfo* r = NULL;
    // 1 takes alive only, 2 disposed only, 3 alive before disposed, 4 disposed before alive, 5
    // whichever was active longer ago. Any other value replaces neither. For 5, an alive instance
    // last active at 40 and a disposed one at 25 give the disposed one, and so does a tie.
    switch ((int)w.instance_replacement) {
    case 1:
        r = alive;
        break;
    case 2:
        r = disposed;
        break;
    case 3:
        r = alive != NULL ? alive : disposed;
        break;
    case 4:
        r = disposed != NULL ? disposed : alive;
        break;
    case 5:
        if (alive != NULL && disposed != NULL) {
            r = alive->lastActivitySn < disposed->lastActivitySn ? alive : disposed;
        } else {
            r = alive != NULL ? alive : disposed;
        }
        break;
    default:
        break;
    }
    if (r != NULL && r == alive) {
        DW_DEBUG(dw, 1213, "Found an alive instance %s to replace.", InstanceHandleToString(&r->instHandle));
    } else if (r != NULL) {
        DW_DEBUG(dw, 1214, "Found a disposed instance %s to replace.", InstanceHandleToString(&r->instHandle));
    }
    return r;
}

// Returns the handle of the sample's key, creating, reviving or recycling an instance as needed,
// or the nil handle on failure. The write path calls this while it already holds the publisher's
// lock, so that lock must allow the same thread to take it again.
DDS_InstanceHandle_t DataWriterRegisterInstanceWTimestamp(DataWriterImpl* dw, const void* sample,
                                                          const DDS_Time_t* ts)
{
    if (dw == NULL || sample == NULL || ts == NULL) {
        return DDS_HANDLE_NIL_NATIVE;
    }
    if (dw->entity.m_enabled != ENABLED) {
        DW_LOG(QNLOG_WARNING, "Register instance failed: DataWriter %s of Topic %s not enabled.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        return DDS_HANDLE_NIL_NATIVE;
    }
    // A type without a key has no instances to register, so the nil handle here is not logged as a
    // failure.
    if (!dw->statistic.keyedType) {
        return DDS_HANDLE_NIL_NATIVE;
    }
    QNThreadMutexAcquire(dw->pubRscLock);
    DW_DEBUG(dw, 1570, "Registering instance with sample on address %p", sample);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    // A key that cannot be hashed names no instance.
    if (DataWriterGetKeyHash(dw, sample, &h) < 0) {
        QNThreadMutexRelease(dw->pubRscLock);
        return DDS_HANDLE_NIL_NATIVE;
    }
    InstanceListMap::iterator it = dw->instances.find(h);
    if (it != dw->instances.end()) {
        InstanceInfo* inst = it->second;
        // An entry that was disposed or unregistered is revived in place: it keeps its samples and
        // its key copy, and the higher generation tells its new life from the former one. An
        // instance that is already alive is returned untouched.
        if (!inst->alive) {
            inst->unregistered = false;
            inst->disposed = false;
            inst->alive = true;
            ++inst->generation;
            inst->lastWriteSn = QNSequenceNumber();
            inst->lastActivitySn = QNSequenceNumber();
            inst->lastDeadlineUpdateTimestamp = DDS_TIME_ZERO;
        }
        QNThreadMutexRelease(dw->pubRscLock);
        return h;
    }
    InstanceInfo* inst = NULL;
    // The cast turns the unlimited value -1 into 4294967295, so such a writer does not reach the
    // limit. With max_instances 2 and two entries in the map, a third key has to replace one of
    // them.
    if ((QN_UINT32)dw->instances.size() >= (QN_UINT32)dw->qos.resource_limits.max_instances) {
        inst = DataWriterFindRelpaceInstance(dw);
        if (inst == NULL) {
            QNThreadMutexRelease(dw->pubRscLock);
            DW_LOG(QNLOG_WARNING, "Register instance failed: failed to replace any instance in DataWriter %s of Topic %s.",
                   GuidToString(&dw->guid), DataWriterTopicName(dw));
            return DDS_HANDLE_NIL_NATIVE;
        }
        // Must come before instHandle is overwritten, since the old handle is the key of the map
        // entry. Done later, the old entry would stay and two keys would lead to the same object.
        dw->instances.erase(inst->instHandle);
        inst->alive = true;
        inst->disposed = false;
        inst->unregistered = false;
        inst->emptyInst = true;
        inst->instHandle = h;
        inst->generation = 0;
        inst->registerTimestamp = *ts;
        inst->disposeTimestamp = DDS_TIME_ZERO;
        inst->lastAssertWriteTimestamp = DDS_TIME_ZERO;
        inst->lastWriteSn = QNSequenceNumber();
        inst->lastActivitySn = QNSequenceNumber();
        // The former key's copy goes back to the pool first, because DataWriterCopyKey simply
        // overwrites the pointer. Setting it to NULL also covers the case where no new copy can be
        // made.
        if (inst->keyHolder != NULL) {
            QNDealloc(dw->memPool, inst->keyHolder);
            inst->keyHolder = NULL;
        }
        DataWriterCopyKey(inst, sample);
        // Drops the samples written under the former key, so that they are not taken for samples
        // of the new one.
        DataWriterClearInstanceSamples(inst);
        dw->instances[h] = inst;
        inst->lastDeadlineUpdateTimestamp = DDS_TIME_ZERO;
    } else {
        void* mem = QNMalloc(dw->memPool, sizeof(InstanceInfo));
        if (mem == NULL) {
            QNThreadMutexRelease(dw->pubRscLock);
            DW_LOG(QNLOG_ERROR,
                   "Register instance failed: failed to alloc memory for new instance in DataWriter %s of Topic %s.",
                   GuidToString(&dw->guid), DataWriterTopicName(dw));
            return DDS_HANDLE_NIL_NATIVE;
        }
        // Constructed in memory from the writer's pool, so the object must go back to that pool
        // and not through a plain delete.
        inst = new (mem) InstanceInfo();
        inst->alive = true;
        inst->emptyInst = true;
        inst->instHandle = h;
        inst->registerTimestamp = *ts;
        // The order matters: DataWriterCopyKey reaches the writer through dwPtr, and
        // BuildInstanceQos copies the hash out of instHandle, so both fields are set before those
        // calls.
        inst->dwPtr = dw;
        BuildInstanceQos(dw, inst);
        DataWriterCopyKey(inst, sample);
        dw->instances[h] = inst;
    }
    // Needed for a recycled instance, whose parameter block was built for the former key and is
    // not rebuilt. For a new instance it writes the same bytes again.
    memcpy(inst->inlineQosBuf + 4, h.value, 16);
    DW_DEBUG(dw, 1571, "New instance %s created", InstanceHandleToString(&h));
    QNThreadMutexRelease(dw->pubRscLock);
    return h;
}

DDS_InstanceHandle_t DataWriterRegisterInstance(DataWriterImpl* dw, const void* sample)
{
    const DDS_Time_t now = Now();
    return DataWriterRegisterInstanceWTimestamp(dw, sample, &now);
}

// Common path of the plain, timestamped and directed writes: find or register the instance,
// serialize the sample into the history, send or batch it, then flush. A NULL handle means the key
// is hashed, a NULL tsIn means the current time or zero, and a NULL dst addresses no single
// reader.
DDS_ReturnCode_t DataWriterWriteWDstImpl(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                         const DDS_Time_t* tsIn, const GUID_t* dst, QN_UINT32 sampleSize)
{
    if (dw == NULL || sample == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw->entity.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    // Such a writer's records have no payload space: its samples go out in place.
    if (dw->statistic.onSiteSerializing) {
        return DataWriterWriteZeroCopySampleImpl(dw, sample, tsIn, dst);
    }
    const DDS_InstanceHandle_t given = handle != NULL ? *handle : DDS_HANDLE_NIL_NATIVE;
    DW_DEBUG(dw, 1650, "Writing sample on address %p in instance %s to %s", sample, InstanceHandleToString(&given),
             dst != NULL ? GuidToString(dst) : "");
    WriterInfo& st = dw->statistic;
    QN_UINT32 flags = USER_DATA;
    // The caller's timestamp wins. Without one, a writer that sends no timestamps uses zero and
    // spares the clock call.
    const DDS_Time_t ts = tsIn != NULL ? *tsIn : (st.withoutTs ? DDS_TIME_ZERO : Now());
    TakeLocks(dw, true);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    InstanceInfo* inst = NULL;
    if (st.keyedType) {
        DDS_InstanceHandle_t h = given;
        // A valid handle from the caller spares the hashing. It is compared with the sample's key
        // only further down, when the instance has to be registered.
        if (!h.valid && DataWriterGetKeyHash(dw, sample, &h) < 0) {
            ReleaseLocks(dw, true);
            return DDS_RETCODE_BAD_PARAMETER;
        }
        inst = LiveInstance(dw, h);
        if (inst == NULL) {
            if (!dw->qos.writer_resource_limits.autoregister_instances) {
                ReleaseLocks(dw, true);
                DW_LOG(QNLOG_ERROR, "Write failed: unregistered instance %s in DataWriter %s of Topic %s.",
                       InstanceHandleToString(&h), GuidToString(&dw->guid), DataWriterTopicName(dw));
                return DDS_RETCODE_BAD_PARAMETER;
            }
            const DDS_InstanceHandle_t reg = DataWriterRegisterInstanceWTimestamp(dw, sample, &ts);
            if (!reg.valid) {
                ReleaseLocks(dw, true);
                DW_LOG(QNLOG_ERROR, "Write failed: failed to register instance %s in DataWriter %s of Topic %s.",
                       InstanceHandleToString(&h), GuidToString(&dw->guid), DataWriterTopicName(dw));
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
            // In RTPS the two top bits of the entity kind mark built-in entities, so 0xC2 skips
            // this check and 0x02 does not. For the others, a handle given by the caller must
            // match the one derived from the key.
            if ((dw->guid.m_entityId.entityKind & 0xC0) != 0xC0 && given.valid && !SameHandle(given, reg)) {
                ReleaseLocks(dw, true);
                DW_LOG(QNLOG_WARNING,
                       "Write failed: invalid instance handle %s in parameter. Sample instance %s. DataWriter %s of "
                       "Topic %s.",
                       InstanceHandleToString(&given), InstanceHandleToString2(&reg), GuidToString(&dw->guid),
                       DataWriterTopicName(dw));
                return DDS_RETCODE_BAD_PARAMETER;
            }
            inst = LiveInstance(dw, reg);
            if (inst == NULL) {
                ReleaseLocks(dw, true);
                DW_LOG(QNLOG_ERROR,
                       "Write failed: inconsistency detected after register new instance %s. Registered instance "
                       "became not alive in DataWriter %s of Topic %s.",
                       InstanceHandleToString(&reg), GuidToString(&dw->guid), DataWriterTopicName(dw));
                return DDS_RETCODE_BAD_PARAMETER;
            }
        }
        if (!st.withoutInlineQos) {
            flags |= INLINEQOS_KEYHASH;
        }
    } else {
        // All samples of an unkeyed type share this single instance.
        inst = dw->nokeyInst;
    }
    if (!st.withoutTs) {
        flags |= SUBMSG_INFOTS;
    }
    if (dst != NULL || dw->isUserForward) {
        flags |= SUBMSG_INFODST;
    }
    // Ordering by source timestamp demands that time does not run backwards within an instance.
    // After 10 s and 500 ns, a sample at 10 s and 499 ns is refused, while an equal one passes.
    // The timestamp is then sent even if the writer otherwise leaves it out.
    if (st.bySourceDestinationOrder) {
        if (DurationCompare(&ts, &inst->lastAssertWriteTimestamp) < 0) {
            // Copied while the lock is held, since another thread may change the instance once the
            // locks are released.
            const DDS_Duration_t last = inst->lastAssertWriteTimestamp;
            ReleaseLocks(dw, true);
            DW_LOG(QNLOG_WARNING,
                   "Write failed: invalid timestamp, last timestamp %d:%u, new timestamp %d:%u. DataWriter %s, Topic %s.",
                   last.sec, last.nanosec, ts.sec, ts.nanosec, GuidToString(&dw->guid), DataWriterTopicName(dw));
            return DDS_RETCODE_BAD_PARAMETER;
        }
        flags |= SUBMSG_INFOTS;
    }
    if (dw->coherentChanges) {
        flags |= INLINEQOS_PRESENTATION | INLINEQOS_COHERENTSET;
    }
    inst->lastAssertWriteTimestamp = ts;
    WriterSampleDataContainer* s = NULL;
    // Sets s only for use after a result of 0; any other result is handed to the caller as the
    // return code.
    const QN_INT32 ser = DataWriterSerializeSample(dw, ts, sample, inst, dst, flags, s, sampleSize);
    if (ser != 0) {
        ReleaseLocks(dw, true);
        return (DDS_ReturnCode_t)ser;
    }
    inst->alive = true;
    s->sampleDst = dst != NULL ? *dst : GUID_UNKNOWN;
    // Samples of a coherent set carry the sequence number of its first sample, and 0/0 means no
    // set has begun. In a set of samples 7, 8 and 9, sample 7 stores its own number and the other
    // two leave it in place. A write outside a set clears it again.
    if (!dw->coherentChanges) {
        dw->firstCoherentSample.high = 0;
        dw->firstCoherentSample.low = 0;
        if (dw->coherentSetSnLoc != NULL) {
            memset(dw->coherentSetSnLoc, 0, sizeof(DDS_SequenceNumber_t));
        }
    } else if (dw->firstCoherentSample.high == 0 && dw->firstCoherentSample.low == 0) {
        dw->firstCoherentSample = s->sn;
        DDS_SequenceNumber_t v = dw->firstCoherentSample;
        // The two halves are swapped separately, since the number travels as a high and a low
        // 32-bit word, not as one 64-bit value.
        if (st.switchEndian) {
            v.high = (DDS_Long)SwitchEndian32((QN_UINT32)v.high);
            v.low = SwitchEndian32(v.low);
        }
        memcpy(dw->coherentSetSnLoc, &v, sizeof(v));
    }
    inst->lastWriteSn = s->sn;
    // DataWriterFindRelpaceInstance ranks instances by this number, so the write makes this
    // instance the last choice in its group.
    inst->lastActivitySn = s->sn;
    if (st.deadlineCheck) {
        inst->lastDeadlineUpdateTimestamp = Now();
    }
    ReaderInfo* reader = NULL;
    RemoteDREndpoint* ep = NULL;
    if (dst != NULL) {
        // A matched reader is preferred; the endpoint lookup is only the fallback for a
        // destination that is not matched. At most one of the two pointers is set.
        reader = FindReader(dw->remoteReaders, *dst);
        if (reader == NULL) {
            ep = dw->remoteReaders->findEndpoint(*dst);
        }
    }
    const bool batched = st.enableBatch && !s->disableBatch;
    if (batched) {
        result = DataWriterBatchStep(dw, s, ts, reader, ep);
    } else {
        result = SendResult(DataWriterSendUnsentData(dw, s, reader, ep));
    }
    // A sample addressed to one reader leaves a sequence number the others do not receive. In RTPS
    // a GAP is what keeps a reliable reader from waiting for such a number. Batched samples do not
    // take this step here.
    if (reader != NULL && !batched) {
        DataWriterSendGapToNoDstReader(dw, reader);
    }
    // Flushed here, ahead of ReleaseLocks, because that one discards the result. A late failure
    // replaces only an OK, so the first error is the one reported.
    const QN_INT32 late = DataWriterFlushSends(dw);
    if (result == DDS_RETCODE_OK && late != 0) {
        result = SendResult(late);
    }
    ReleaseLocks(dw, true);
    DW_DEBUG(dw, 1654, "Writer finished.");
    return result;
}

QNDDS_TEST_SEAM DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* dw, const void* sample,
                                                       const DDS_InstanceHandle_t* handle)
{
    // Weak: discovery's own tests record the announcements at this entry.
    if (dw == NULL || sample == NULL || handle == NULL) {
        return DDS_RETCODE_ERROR;
    }
    const DDS_Time_t ts = dw->statistic.withoutTs ? DDS_TIME_ZERO : Now();
    if (dw->statistic.onSiteSerializing) {
        return DataWriterWriteZeroCopySampleImpl(dw, sample, &ts, NULL);
    }
    return DataWriterWriteWDstImpl(dw, sample, handle, &ts, NULL, 0);
}

// A NULL timestamp is refused unless the writer sends none, whereas the directed write accepts
// NULL and uses the current time. The in-place path is chosen before this check and receives the
// timestamp as given.
DDS_ReturnCode_t DataWriterWriteWTimestamp(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                           const DDS_Time_t* ts)
{
    if (dw == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw->statistic.onSiteSerializing) {
        return DataWriterWriteZeroCopySampleImpl(dw, sample, ts, NULL);
    }
    if (ts == NULL && !dw->statistic.withoutTs) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DataWriterWriteWDstImpl(dw, sample, handle, ts, NULL, 0);
}

DDS_ReturnCode_t DataWriterWriteWDst(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                     const DDS_Time_t* ts, const DDS_InstanceHandle_t* dst)
{
    if (dw == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    GUID_t g;
    if (dst != NULL) {
        // The destination handle carries the GUID of the reader in its value bytes.
        memcpy(&g, dst->value, sizeof(GUID_t));
    }
    if (dw->statistic.onSiteSerializing) {
        return DataWriterWriteZeroCopySampleImpl(dw, sample, ts, dst != NULL ? &g : NULL);
    }
    return DataWriterWriteWDstImpl(dw, sample, handle, ts, dst != NULL ? &g : NULL, 0);
}

// Sends an instance's change of state as a sample without data that takes its own sequence number
// in the history. The caller must have set the matching timestamp on the instance and must hold
// the publisher's lock.
QN_INT32 DataWriterSendDisposeUnregisterInfo(InstanceInfo* inst, bool unregistered, bool disposed)
{
    DataWriterImpl* dw = inst->dwPtr;
    DW_DEBUG(dw, 1190, "Trying send disposed(%d) or unregistered(%d) information for instance %s.", (int)disposed,
             (int)unregistered, InstanceHandleToString(&inst->instHandle));
    QN_UINT32 flags = INLINEQOS_KEYHASH | INLINEQOS_STATUSINFO;
    if (!dw->statistic.withoutTs) flags |= SUBMSG_INFOTS;
    if (dw->isUserForward) flags |= SUBMSG_INFODST;
    // When both flags are set the dispose time is used. The callers then give both timestamps the
    // same value.
    const DDS_Duration_t ts = disposed ? inst->disposeTimestamp : inst->unregisterTimestamp;
    WriterSampleDataContainer* s = NULL;
    const QN_INT32 r = DataWriterSerializeSample(dw, ts, NULL, inst, NULL, flags, s, 0);
    if (r != 0) {
        DW_LOG(QNLOG_ERROR,
               "Send Dispose/Unregister information failed: obtain new sample failed(%d) in DataWriter %s of Topic %s.",
               (int)r, GuidToString(&dw->guid), DataWriterTopicName(dw));
        return r;
    }
    s->sampleDst = GUID_UNKNOWN;
    // The last status byte has bit 0 for disposed and bit 1 for unregistered: dispose alone gives
    // 1, unregister alone 2, both together 3. With neither flag the value is 4.
    inst->statusInfoLoc[3] = unregistered ? (disposed ? 3 : 2) : (disposed ? 1 : 4);
    // The instance has a single status byte, which its next notification overwrites. The sample's
    // record keeps its own copy: after a dispose and then an unregister, the first record still
    // says 1.
    s->instanceQos[WriterSampleDataContainer::STATUS_FLAGS_AT] = inst->statusInfoLoc[3];
    inst->lastWriteSn = s->sn;
    inst->lastActivitySn = s->sn;
    dw->sampleManager->addNotaliveInstance(s->sn, inst);
    // A batching writer flushes at once, so the notification does not wait for further samples to
    // fill the batch.
    if (dw->statistic.enableBatch) {
        DataWriterBatchFlushImpl(dw, NULL);
        return DDS_RETCODE_OK;
    }
    return SendResult(DataWriterSendUnsentData(dw, s, NULL, NULL));
}

/* The instance named by the sample's key, checked against the caller's handle. */
static DDS_ReturnCode_t InstanceOfKey(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                      InstanceInfo*& inst, const char* what)
{
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    if (DataWriterGetKeyHash(dw, sample, &h) < 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The handle is optional: a nil one skips the comparison, a valid one must name the same key
    // as the sample.
    if (handle->valid && DataWriterInstanceHandleCmp(handle, &h) != 0) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DW_DEBUG(dw, what[0] == 'U' ? 1590 : 1610, "%s instance %s", what, InstanceHandleToString(&h));
    InstanceListMap::iterator it = dw->instances.find(h);
    // A disposed instance still passes, so it can be unregistered afterwards; one already
    // unregistered is refused.
    if (it == dw->instances.end() || it->second->unregistered) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    inst = it->second;
    return DDS_RETCODE_OK;
}

/* Unregister or dispose: the same checks and locks (no write lock), then the notification. */
static DDS_ReturnCode_t ChangeInstance(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                       const DDS_Time_t* ts, bool unregister)
{
    if (dw == NULL || sample == NULL || handle == NULL || ts == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw->entity.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    TakeLocks(dw, false);
    // Checked only after the locks are taken, so under a manual liveliness kind even this call
    // without effect asserts liveliness, at once or through the timer.
    if (!dw->statistic.keyedType) {
        ReleaseLocks(dw, false);
        return DDS_RETCODE_OK;
    }
    InstanceInfo* inst = NULL;
    DDS_ReturnCode_t r = InstanceOfKey(dw, sample, handle, inst, unregister ? "Unregistering" : "Disposing");
    if (r == DDS_RETCODE_OK && unregister) {
        const bool autodispose = dw->qos.writer_data_lifecycle.autodispose_unregistered_instances;
        inst->unregistered = true;
        // The timestamps are set before the notification is sent, because
        // DataWriterSendDisposeUnregisterInfo reads them from the instance.
        inst->unregisterTimestamp = *ts;
        inst->alive = false;
        const bool wasDisposed = inst->disposed;
        if (autodispose) {
            inst->disposed = true;
            inst->disposeTimestamp = *ts;
        }
        r = (DDS_ReturnCode_t)DataWriterSendDisposeUnregisterInfo(inst, true, autodispose);
        if (r != DDS_RETCODE_OK) {
            inst->unregistered = false;
            inst->alive = true;
            inst->disposed = autodispose ? false : wasDisposed;
        }
    } else if (r == DDS_RETCODE_OK && !inst->disposed) {
        // Reached only for an instance not yet disposed. Disposing it a second time sends nothing
        // and returns OK.
        inst->disposed = true;
        inst->disposeTimestamp = *ts;
        inst->alive = false;
        r = (DDS_ReturnCode_t)DataWriterSendDisposeUnregisterInfo(inst, false, true);
    }
    ReleaseLocks(dw, false);
    return r;
}

DDS_ReturnCode_t DataWriterUnregisterInstanceWTimestamp(DataWriterImpl* dw, const void* sample,
                                                        const DDS_InstanceHandle_t* handle, const DDS_Time_t* ts)
{
    return ChangeInstance(dw, sample, handle, ts, true);
}

DDS_ReturnCode_t DataWriterUnregisterInstance(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle)
{
    const DDS_Time_t now = Now();
    return DataWriterUnregisterInstanceWTimestamp(dw, sample, handle, &now);
}

DDS_ReturnCode_t DataWriterDisposeWTimestamp(DataWriterImpl* dw, const void* sample, const DDS_InstanceHandle_t* handle,
                                             const DDS_Time_t* ts)
{
    return ChangeInstance(dw, sample, handle, ts, false);
}

QNDDS_TEST_SEAM DDS_ReturnCode_t DataWriterDispose(DataWriterImpl* dw, const void* sample,
                                                         const DDS_InstanceHandle_t* handle)
{
    const DDS_Time_t now = Now();
    return DataWriterDisposeWTimestamp(dw, sample, handle, &now);
}

// Rebuilds the key fields from the serialized copy made at registration. The lookup goes by handle
// alone, so an unknown handle gives BAD_PARAMETER.
DDS_ReturnCode_t DataWriterGetKeyValue(DataWriterImpl* dw, void* keyHolder, const DDS_InstanceHandle_t* handle)
{
    if (dw == NULL || keyHolder == NULL || handle == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw->entity.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    QNThreadMutexAcquire(dw->pubRscLock);
    InstanceListMap::iterator it = dw->instances.find(*handle);
    if (it == dw->instances.end()) {
        QNThreadMutexRelease(dw->pubRscLock);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    InstanceInfo* inst = it->second;
    QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
    if (tp != NULL && tp->m_deserializeKeyFunc != NULL && inst->keyHolder != NULL) {
        MessageBlock mb;
        MessageBlockInit(&mb, (QN_INT8*)inst->keyHolder, inst->keySize, NULL, false);
        // The block was set up as empty; moving the write position to the end of the stored key
        // marks its bytes as there to be read.
        mb.m_wrPtr = inst->keySize;
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &mb, dw->statistic.littleEndian);
        tp->m_deserializeKeyFunc(keyHolder, &cdr, dw->memPool, tp->m_typeSupport);
    }
    // Read under the lock but judged after it. For a disposed or unregistered instance the key may
    // already have been copied out when ERROR is returned, so callers must go by the return code
    // and not by the holder's content.
    const bool live = !inst->disposed && !inst->unregistered;
    QNThreadMutexRelease(dw->pubRscLock);
    if (!live) {
        DW_LOG(QNLOG_WARNING, "Get key value failed: failed to copy sample.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// A pure lookup that does not register anything. A disposed instance is still found; an
// unregistered one, an unknown key and a key that cannot be hashed all give the nil handle.
DDS_InstanceHandle_t DataWriterLookupInstance(DataWriterImpl* dw, const void* keyHolder)
{
    if (dw == NULL || keyHolder == NULL || dw->entity.m_enabled != ENABLED) {
        return DDS_HANDLE_NIL_NATIVE;
    }
    QNThreadMutexAcquire(dw->pubRscLock);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    DDS_InstanceHandle_t r = DDS_HANDLE_NIL_NATIVE;
    if (DataWriterGetKeyHash(dw, keyHolder, &h) >= 0) {
        InstanceListMap::iterator it = dw->instances.find(h);
        if (it != dw->instances.end() && !it->second->unregistered) {
            r = h;
        }
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return r;
}

// Unregisters every instance and passes their ownership to the sample manager. It takes no lock
// itself. Returns -1 without touching anything when the writer is not enabled or has no history.
QN_INT32 DataWriterDeleteAllInstance(DataWriterImpl* dw)
{
    if (dw == NULL || dw->entity.m_enabled != ENABLED || dw->sampleManager == NULL) {
        return -1;
    }
    DW_DEBUG(dw, 1430, "Deleting all instances.");
    const DDS_Time_t now = Now();
    const bool autodispose = dw->qos.writer_data_lifecycle.autodispose_unregistered_instances;
    // A pass of its own, so that the old samples of all instances are dropped before the first
    // notification takes a record in the history.
    for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
        DataWriterDropInstanceSamples(it->second);
    }
    for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
        InstanceInfo* inst = it->second;
        inst->unregisterTimestamp = now;
        inst->unregistered = true;
        inst->alive = false;
        if (autodispose) {
            inst->disposed = true;
            inst->disposeTimestamp = now;
        }
        DataWriterSendDisposeUnregisterInfo(inst, true, autodispose);
        QNSequenceNumber sn;
        // Everything up to the newest number, the notification just made included, is reported as
        // acknowledged, so the history does not wait for readers to confirm it.
        dw->sampleManager->getCurMaxSn(sn);
        dw->sampleManager->sampleAcked(sn);
    }
    // An instance whose notification failed is handed to the history all the same: it frees them all.
    SampleManager* sm = dw->sampleManager;
    for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
        InstanceInfo* inst = it->second;
        if (sm->m_deletingInstances.find(inst) != sm->m_deletingInstances.end()) {
            continue;
        }
        bool listed = false;
        // This list is searched by value, since its entries are found by sequence number and not
        // by instance. An instance already in either list is left alone, so that it is not handed
        // over twice.
        for (NotaliveInstanceList::iterator n = sm->m_notaliveInstances.begin(); n != sm->m_notaliveInstances.end();
             ++n) {
            listed = listed || n->second == inst;
        }
        if (!listed) {
            inst->deleted = true;
            sm->m_deletingInstances.insert(inst);
        }
    }
    // Drops only the pointers; the instance objects live on until the history frees them.
    dw->instances.clear();
    return 0;
}
