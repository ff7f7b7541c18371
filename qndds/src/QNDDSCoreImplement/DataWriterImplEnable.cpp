// The writer's life: enable with its derived settings and prebuilt headers,
// destroy with the deferred release of the record, and the QoS changes.
#include <string.h>

#include <mutex>
#include <new>
#include <unordered_map>

#include "DataReaderImpl.h"
#include "DataWriterImplLog.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "EntityIdCollection.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNEndian.h"
#include "QNQosLibrary.h"
#include "QosFromProfile.h"
#include "QNSedp.h"
#include "QoSHelper.h"
#include "RTPSMsgHeader.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SubmessageHeader.h"
#include "TopicImpl.h"

namespace {

// Gap before a destroyed writer's deletion event first looks at the record, and between later
// looks. Up to 100 renewals are granted for unfinished sends, so the limit is about 100 x 11 ms =
// 1.1 s; queued asynchronous jobs are waited for beyond that.
const QN_UINT64 DELETION_DELAY = 11;      /* ms */

// Both halves must carry the infinite value. A duration with just one of them counts as finite and
// gets a timer.
bool IsInfinite(const DDS_Duration_t& d)
{
    return d.sec == DDS_DURATION_INFINITE_SEC && d.nanosec == DDS_DURATION_INFINITE_NSEC;
}

// A zero deadline period or liveliness lease switches its check off just as an infinite one does,
// so neither becomes a timer with a period of 0 ms.
bool IsZero(const DDS_Duration_t& d)
{
    return d.sec == 0 && d.nanosec == 0;
}

bool SameEntityId(const EntityId_t& a, const EntityId_t& b)
{
    return memcmp(&a, &b, sizeof(EntityId_t)) == 0;
}

// An id outside the five listed, another built-in one included, comes back as application defined.
// Whether a writer counts as built-in is decided separately, from the entity kind bits, in
// DataWriterEnable.
DataWriterType WriterTypeOf(const EntityId_t& id)
{
    if (SameEntityId(id, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER)) return DWT_BUILTIN_PARTICIPANT;
    if (SameEntityId(id, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER)) return DWT_BUILTIN_PUBLICATIONS;
    if (SameEntityId(id, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER)) return DWT_BUILTIN_SUBSCRIPTIONS;
    if (SameEntityId(id, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER)) return DWT_BUILTIN_TOPICS;
    if (SameEntityId(id, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER)) return DWT_BUILTIN_PARTICIPANT_MESSAGE;
    return DWT_APPLICATION_DEFINED;
}

// Writes byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of the target: 0x0021 becomes 21 00 when little is set and 00 21 otherwise.
void PutU16(QN_UINT8* at, QN_UINT16 v, bool little)
{
    at[little ? 0 : 1] = (QN_UINT8)(v & 0xFF);
    at[little ? 1 : 0] = (QN_UINT8)(v >> 8);
}

// Byte i of the value, counted from the least significant, lands at offset i for little endian and
// 3 - i for big endian, so 8 is stored as 08 00 00 00 or 00 00 00 08.
void PutU32(QN_UINT8* at, QN_UINT32 v, bool little)
{
    for (int i = 0; i < 4; ++i) {
        at[little ? i : 3 - i] = (QN_UINT8)(v >> (8 * i));
    }
}

/* The bound one locator puts on the payload per message; 0: no bound. */
QN_UINT32 LocatorBound(const Locator_t& l, bool multicast, bool builtin)
{
    const QNDDSSystemConfig& c = g_qnddsSysConfig;
    // Built-in writers get fixed bounds while others take theirs from the system configuration, so
    // tuning a transport's packet length leaves discovery traffic as it was. Multicast falls back
    // to the UDP bound even for the TCP and shared memory kinds.
    switch (l.kind) {
    case 1:
    case 2:
        return builtin ? 0xFF80u : c.m_udpMaxPacketLength;
    case 8:
    case 16:
        if (multicast) return builtin ? 0xFF80u : c.m_udpMaxPacketLength;
        return builtin ? 2100000u : c.m_tcpMaxPacketLength;
    case 0x1000000:
        if (multicast) return builtin ? 0xFF80u : c.m_udpMaxPacketLength;
        return builtin ? 0x100000u : c.m_shmemMaxPacketLength;
    case 100:
        return builtin ? 0x400000u : c.m_rapidioMaxPacketLength;
    default:
        return 0;
    }
}

// Lowers len to the smallest bound in the list and never raises it, so calls for several lists can
// be chained. With len 2000000 and built-in bounds of 0x100000 (1048576) and 0xFF80 (65408), the
// result is 65408. An empty list, or one of unknown kinds, leaves len alone.
void BoundByList(QN_UINT32& len, LocatorList_t* list, bool multicast, bool builtin)
{
    for (QN_UINT32 i = 0; i < list->m_size; ++i) {
        const QN_UINT32 b = LocatorBound(*LocatorListAt(list, i), multicast, builtin);
        if (b != 0 && b < len) {
            len = b;
        }
    }
}

/* Enabled writers not yet freed, with their publisher: a timer event finds
 * its writer's locks here without reading a writer that may be gone. */
std::mutex g_liveLock;
// The caller must hold g_liveLock. The map is allocated once and never deleted, so a timer thread
// that is still running while static objects are destroyed at process exit can go on using it.
std::unordered_map<const void*, PublisherImpl*>& LiveWriters()
{
    static std::unordered_map<const void*, PublisherImpl*>* m = new std::unordered_map<const void*, PublisherImpl*>();
    return *m;
}

/* Writers destroyed while enabled whose record waits for its timer event. */
std::mutex g_pendingLock;
DataWriterImpl* g_pending = NULL;

// Puts the writer at the head of a list threaded through the writers themselves, so nothing is
// allocated and adding cannot fail. A writer must not be added while it is still listed, as that
// would overwrite its link.
void PendingAdd(DataWriterImpl* dw)
{
    std::lock_guard<std::mutex> l(g_pendingLock);
    dw->pendingCleanupNext = g_pending;
    g_pending = dw;
}

/* True when the writer was still listed (and is no longer). */
bool PendingRemove(DataWriterImpl* dw)
{
    std::lock_guard<std::mutex> l(g_pendingLock);
    // p points at the link that leads to the current entry, either g_pending or the previous
    // writer's field, so the head is unlinked by the same assignment as an entry in the middle.
    for (DataWriterImpl** p = &g_pending; *p != NULL; p = &(*p)->pendingCleanupNext) {
        if (*p == dw) {
            *p = dw->pendingCleanupNext;
            dw->pendingCleanupNext = NULL;
            return true;
        }
    }
    return false;
}

// Takes one writer of this publisher off the list, or returns NULL when none is left. Handing them
// out singly lets the caller clean up without holding g_pendingLock, and the search restarts from
// the head because the list may have changed in between.
DataWriterImpl* PendingTakeOf(PublisherImpl* pub)
{
    std::lock_guard<std::mutex> l(g_pendingLock);
    for (DataWriterImpl** p = &g_pending; *p != NULL; p = &(*p)->pendingCleanupNext) {
        if ((*p)->factory == pub) {
            DataWriterImpl* dw = *p;
            *p = dw->pendingCleanupNext;
            dw->pendingCleanupNext = NULL;
            return dw;
        }
    }
    return NULL;
}

bool StillSending(const DataWriterImpl* dw)
{
    const SampleManager* sm = dw->sampleManager;
    // Without an asynchronous send thread nobody owes a completion for a cached sample, so the
    // cache need not be scanned.
    if (sm == NULL || dw->factory == NULL || dw->factory->asyncSendThread == NULL) {
        return false;
    }
    for (const WriterSampleEx* s = sm->m_historyCache.header.next; s != NULL; s = s->next) {
        if (s->sampleState == SAMPLESTATE_SENDING || SampleManager::inFlight(s)) {
            return true;
        }
    }
    return false;
}

// Takes the field by reference and clears it even when there is no timer, so a second call for the
// same event does nothing. The clean-up after a failed enable and the destruction of a writer both
// depend on that.
void RemoveEvent(QNTimer* timer, QNTimerUserEvent*& ev)
{
    if (ev != NULL && timer != NULL) {
        timer->removeEvent(ev, false);
    }
    ev = NULL;
}

void DestroyRemoteReaders(DataWriterImpl* dw)
{
    if (dw->remoteReaders == NULL) {
        return;
    }
    // The list was built by placement new in pool memory, so its destructor has to be called by
    // hand before the block goes back. Clearing the pointer lets both clean-up paths call this
    // without freeing twice.
    dw->remoteReaders->~RemoteReaderList();
    QNDealloc(dw->memPool, dw->remoteReaders);
    dw->remoteReaders = NULL;
}

void DestroySampleManager(DataWriterImpl* dw)
{
    SampleManager* sm = dw->sampleManager;
    if (sm == NULL) {
        return;
    }
    // Whatever no instance holds any more (notifications of a keyless writer).
    while (sm->m_historyCache.num != 0) {
        WriterSampleEx* s = sm->m_historyCache.header.next;
        if (s->mainSubmsg == SUBMSG_DATA || s->mainSubmsg == SUBMSG_DATAFRAG) {
            WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(s);
            // A non-null instPrev marks a sample that is still linked into its instance's list. It
            // must leave that list before the reference is dropped and the sample is returned, or
            // the instance would keep a link to returned memory.
            if (d->instanceInfoRef != NULL && d->instPrev != NULL) {
                d->instanceInfoRef->samples.removeSample(d);
            }
            d->instanceInfoRef = NULL;
        }
        sm->returnSample(s);
    }
    while (sm->m_batchSamples.num != 0) {
        sm->returnSample(sm->m_batchSamples.header.next);
    }
    // Both caches must be empty by now, since their samples are given back through the manager
    // itself, which is gone after this line.
    sm->~SampleManager();
    QNDealloc(dw->memPool, sm);
    dw->sampleManager = NULL;
}

// Prebuilt bytes of every message: RTPS header, encapsulation, sentinel and
// the presentation and coherent-set parameters.
const char* PrepareHeaders(DataWriterImpl* dw)
{
    SampleManager* sm = dw->sampleManager;
    const bool le = dw->statistic.littleEndian;
    RTPSMsgHeader h;
    memset(&h, 0, sizeof(h));
    memcpy(&h.m_protocol, "RTPS", 4);
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    h.m_guidPrefix = dw->guid.m_prefix;
    MessageBlock mb;
    if (!MessageBlockInit(&mb, (QN_INT8*)sm->rtpsHeader.content, sm->rtpsHeader.length, NULL, false) ||
        !RTPSMsgHeaderSerialize(&h, &mb)) {
        return "DataWriter %s of Topic %s enable failed: failed to serialize message header.";
    }
    QN_UINT8* enc = (QN_UINT8*)sm->encapsulationHeader.content;
    const DataWriterType t = dw->statistic.writerType;
    // The range test relies on the participant, publications, subscriptions and topics types
    // having neighbouring enum values. Those writers send parameter lists, so a little endian one
    // gets 00 03 where an ordinary writer gets 00 01.
    const bool pl = t >= DWT_BUILTIN_PARTICIPANT && t <= DWT_BUILTIN_TOPICS;
    enc[0] = 0x00;
    enc[1] = pl ? (le ? 0x03 : 0x02) : (le ? 0x01 : 0x00);
    enc[2] = 0;
    enc[3] = 0;
    // The zero-copy sample carries its own header buffer, so it needs its own copy of the four
    // encapsulation bytes, placed straight after the smallest data header.
    memcpy(sm->zeroCopySample.dataHeaderBuf + DATA_HEADER_MINSIZE, enc, 4);

    QN_UINT8* sentinel = (QN_UINT8*)sm->inlineQosSentinel.content;
    PutU16(sentinel, 0x0001, le);
    PutU16(sentinel + 2, 0, le);

    QN_UINT8* p = (QN_UINT8*)sm->inlineQosPresentation.content;
    const DDS_PresentationQosPolicy& pres = dw->factory->qos.presentation;
    // The buffer holds two parameters of 12 bytes, each with a 2-byte id, a 2-byte length of 8 and
    // its value. The presentation value fills offsets 4 to 11: four bytes of scope, two flags and
    // two bytes of padding. The coherent-set value fills 16 to 23.
    PutU16(p, 0x0021, le);
    PutU16(p + 2, 8, le);
    PutU32(p + 4, (QN_UINT32)pres.access_scope, le);
    p[8] = pres.coherent_access ? 1 : 0;
    p[9] = pres.ordered_access ? 1 : 0;
    p[10] = 0;
    p[11] = 0;
    PutU16(p + 12, 0x0056, le);
    PutU16(p + 14, 8, le);
    memset(p + 16, 0, 8);
    // Points into the prebuilt buffer, so a sequence number can be put in place without rebuilding
    // the parameter. The pointer is good only as long as the sample manager's buffer lives.
    dw->coherentSetSnLoc = (DDS_SequenceNumber_t*)(void*)(p + 16);
    return NULL;
}

// A type without a key has no entries in dw->instances, so its samples need one stand-alone
// instance. It starts neither alive nor disposed, marked empty and with the nil handle. Returns
// false when the pool has no memory, leaving nokeyInst untouched.
bool MakeNokeyInstance(DataWriterImpl* dw)
{
    void* mem = QNMalloc(dw->memPool, sizeof(InstanceInfo));
    if (mem == NULL) {
        return false;
    }
    InstanceInfo* inst = new (mem) InstanceInfo();
    inst->alive = false;
    inst->disposed = false;
    inst->unregistered = false;
    inst->emptyInst = true;
    inst->instHandle = DDS_HANDLE_NIL_NATIVE;
    inst->dwPtr = dw;
    dw->nokeyInst = inst;
    return true;
}

void FreeKeyHashBuf(DataWriterImpl* dw)
{
    if (dw->keyHashBuf != NULL) {
        QNDealloc(dw->memPool, dw->keyHashBuf);
        dw->keyHashBuf = NULL;
        dw->keyHashBufLen = 0;
    }
}

}  // namespace

// Erasing a writer that was never entered does nothing, so DataWriterImplCleanup can call this for
// writers that were never enabled.
void DataWriterMarkLive(DataWriterImpl* dw, bool live)
{
    std::lock_guard<std::mutex> l(g_liveLock);
    if (live) {
        LiveWriters()[dw] = dw->factory;
    } else {
        LiveWriters().erase(dw);
    }
}

// The pointer serves purely as a map key and is not dereferenced, so it may belong to a writer
// that has already been freed. NULL then means the writer is gone.
PublisherImpl* DataWriterLivePublisher(const void* dw)
{
    std::lock_guard<std::mutex> l(g_liveLock);
    std::unordered_map<const void*, PublisherImpl*>::const_iterator it = LiveWriters().find(dw);
    return it != LiveWriters().end() ? it->second : NULL;
}

// Returns the lock without acquiring it, or NULL when the event is removed or its writer gone. The
// writer can still disappear before the caller gets the lock, so the caller must test
// QNTimerEventRemoved again while holding it, as DataWriterInfoDeleteDataWriter does.
QNThreadMutex* DataWriterEventLock(const QNTimerUserEvent* event)
{
    if (event == NULL || QNTimerEventRemoved(event)) {
        return NULL;
    }
    PublisherImpl* pub = DataWriterLivePublisher(event->param);
    return pub != NULL ? &pub->pubRscLock : NULL;
}

// Takes a half-enabled writer back to NOT_ENABLED but keeps the record, so enabling can be tried
// again. It copes with a failure at different stages because each resource is tested before it is
// released. DataWriterEnable calls it with the participant's and the publisher's locks held.
DataWriterImpl* DataWriterCleanupEnableRsc(DataWriterImpl*& dw)
{
    DestroyRemoteReaders(dw);
    // The instance goes before the sample manager, which exists from an earlier step of enabling
    // than the instance does, so the two are undone in reverse order.
    if (dw->nokeyInst != NULL) {
        InstanceInfo* inst = dw->nokeyInst;
        dw->nokeyInst = NULL;
        DataWriterDeleteInstance(inst);
    }
    DestroySampleManager(dw);
    if (dw->msgBuf != NULL) {
        QNDealloc(dw->memPool, dw->msgBuf);
        dw->msgBuf = NULL;
        dw->msgBufCount = 0;
    }
    RemoveEvent(dw->generalTimer, dw->deadlineTimerEvent);
    RemoveEvent(dw->generalTimer, dw->livelinessTimerEvent);
    RemoveEvent(dw->generalTimer, dw->heartbeatTimerEvent);
    // The flag is set only after the lock was initialized successfully, so it also tells whether
    // there is a lock to destroy.
    if (dw->statistic.threadSafeWrite) {
        QNThreadMutexDestroy(&dw->threadSafeWriteLock);
        dw->statistic.threadSafeWrite = false;
    }
    dw->entity.m_enabled = NOT_ENABLED;
    return dw;
}

// Failures take two routes out of the loop. Those found before anything is allocated set result
// and just leave; later ones set failure, which triggers the clean-up and is logged after both
// locks are released. A writer that is already enabled returns OK with nothing repeated.
DDS_ReturnCode_t DataWriterEnable(DataWriterImpl* dw)
{
    if (dw == NULL || dw->factory == NULL || dw->factory->factory == NULL || dw->topic == NULL ||
        dw->memPool == NULL || dw->generalTimer == NULL) {
        return DDS_RETCODE_ERROR;
    }
    PublisherImpl* pub = dw->factory;
    DomainParticipantImpl* dp = pub->factory;
    DW_DEBUG(dw, 1550, "Enabling DataWriter.");
    ListenerCallScope calls(dp); // matches made here call their listeners at the end
    // The participant's lock is taken before the publisher's, here and in DataWriterSetQos. Code
    // that took them the other way round could deadlock with either.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(dw->pubRscLock);
    const char* failure = NULL;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    do {
        if (dw->entity.m_enabled == ENABLED) {
            break;
        }
        // Entered before the first timer event is created, because an event looks up its lock
        // through this entry. The entry remains after a failed enable and is erased when the
        // record is freed.
        DataWriterMarkLive(dw, true);
        if (pub->entity.m_enabled == NOT_ENABLED) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            break;
        }
        const DDS_DataWriterQos& q = dw->qos;
        PublisherInfoDataWriterEnable(pub, dw);
        // A finite flush delay needs the batch timer to send partly filled batches, so enabling is
        // refused without one. Nothing has been allocated yet, which is why this leaves without
        // the clean-up.
        if (q.batch.enable && !IsInfinite(q.batch.max_flush_delay) && dw->batchTimer == NULL) {
            dw->entity.m_enabled = NOT_ENABLED;
            result = DDS_RETCODE_ERROR;
            break;
        }
        dw->entity.m_enabled = ENABIEING;
        WriterInfo& st = dw->statistic;
        // Read afresh from the configuration on each attempt, so a repeated enable does not
        // subtract the 512 bytes below from an already reduced length.
        st.fragmentLength = dw->m_dwConfig.m_fragmentLength;

        void* mem = QNMalloc(dw->memPool, sizeof(RemoteReaderList));
        if (mem == NULL) {
            failure = "DataWriter %s of Topic %s enable failed: failed to alloc memory space for Readers list.";
            break;
        }
        dw->remoteReaders = new (mem) RemoteReaderList();
        mem = QNMalloc(dw->memPool, sizeof(SampleManager));
        if (mem == NULL) {
            failure = "DataWriter %s of Topic %s enable failed: failed to alloc memory space for Samples list.";
            break;
        }
        dw->sampleManager = new (mem) SampleManager(dw);

        QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
        const void* ts = tp != NULL ? tp->m_typeSupport : NULL;
        st.reliableWriter = q.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS;
        st.asyncWrite = q.publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        st.keepAllHistory = q.history.kind == DDS_KEEP_ALL_HISTORY_QOS;
        // With KEEP_LAST the history depth serves as both the total and the per-instance limit;
        // the resource limits count only for KEEP_ALL.
        st.maxSamplesCount = st.keepAllHistory ? q.resource_limits.max_samples : q.history.depth;
        st.maxSamplesCountPerInstance = st.keepAllHistory ? q.resource_limits.max_samples_per_instance : q.history.depth;
        // Either of the top two bits makes a writer built-in here, so kinds 0x42 and 0xC2 both
        // qualify and 0x02 does not. The fixed transport bounds below are stricter and need both
        // bits, so 0x42 takes the configured ones.
        st.isBuiltin = (dw->guid.m_entityId.entityKind & 0xC0) != 0;
        st.sampleMaxSize = tp != NULL && tp->m_getMaxSizeFunc != NULL ? tp->m_getMaxSizeFunc(ts) : 0;
        st.fixedSampleSize = false;
        st.msgHeaderCoalesce = q.message_mode.message_header_coalesce;
        st.writerType = WriterTypeOf(dw->guid.m_entityId);

        LocatorList_t uni, multi;
        LocatorListInitial(&uni);
        LocatorListInitial(&multi);
        if (QNSedpGetLocalWriterLocators(dp->m_sedp, dw, &uni, &multi) < 0) {
            LocatorListClear(&uni);
            LocatorListClear(&multi);
            failure = "DataWriter %s of Topic %s enable failed: failed to get local writer locator.";
            break;
        }
        const bool fixedBounds = (dw->guid.m_entityId.entityKind & 0xC0) == 0xC0;
        // The tightest transport decides, because one fragment length serves every destination. A
        // built-in writer whose smallest bound is the UDP one ends with 65408 - 512 = 64896 bytes
        // of payload, the 512 leaving room for what surrounds it.
        BoundByList(st.fragmentLength, &uni, false, fixedBounds);
        BoundByList(st.fragmentLength, &multi, true, fixedBounds);
        st.fragmentLength -= 512;
        LocatorListClear(&uni);
        LocatorListClear(&multi);

        // A maximum of 0, which is also what a type without a size function gets, tells nothing
        // about the size, so samples must be checked when written. A known maximum needs the check
        // only if it exceeds one fragment.
        st.sampleSizeCheck =
            st.sampleMaxSize == 0 || (!st.fixedSampleSize && st.sampleMaxSize > st.fragmentLength);
        st.enableBatch = q.batch.enable;
        st.asyncBatchFlush = !IsInfinite(q.batch.max_flush_delay);
        // The seconds are widened to 64 bits before multiplying, since 5 s is already 5000000000
        // ns and does not fit in 32 bits.
        st.batchInfo.tsResolution = (QN_INT64)q.batch.source_timestamp_resolution.sec * 1000000000LL +
                                    (QN_INT64)q.batch.source_timestamp_resolution.nanosec;
        // A batch must fit in one fragment. With a fragment length of 64896, a limit of 1024 is
        // kept, while 0, a negative value or 100000 gives 64896.
        st.batchInfo.maxDataBytes = q.batch.max_data_bytes >= 1 && (QN_UINT32)q.batch.max_data_bytes <= st.fragmentLength
                                        ? (QN_UINT32)q.batch.max_data_bytes
                                        : st.fragmentLength;
        st.batchInfo.maxSamples = (QN_UINT32)q.batch.max_samples;
        if (st.keepAllHistory && ((QN_UINT32)q.resource_limits.max_samples < st.batchInfo.maxSamples ||
                                  (QN_UINT32)q.resource_limits.max_samples_per_instance < st.batchInfo.maxSamples)) {
            st.batchInfo.maxSamples = (QN_UINT32)q.resource_limits.max_samples_per_instance;
        }
        st.batchInfo.maxBatches = (QN_UINT32)q.writer_resource_limits.max_batches;

        st.keyedType = tp != NULL && tp->m_hasKeyFunc != NULL && tp->m_hasKeyFunc(ts);
        st.bySourceDestinationOrder = q.destination_order.kind == DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
        st.withoutTs = q.message_mode.without_timestamp;
        st.withoutInlineQos = q.message_mode.without_inlineQos;
        st.disallowMsgCoalesce = q.message_mode.disallow_message_coalesce;
        st.deadlineCheck = !IsZero(q.deadline.period) && !IsInfinite(q.deadline.period);
        if (st.deadlineCheck) {
            dw->deadlineTimerEvent = dw->generalTimer->createEvent(DurationGetMillisec(&q.deadline.period), 0x7FFFFFFF,
                                                                   DataWriterInfoDeadlineMissed, 0, dw);
            // Writing on without the deadline check would go unnoticed.
            if (dw->deadlineTimerEvent == NULL) {
                failure = "DataWriter %s of Topic %s enable failed: failed to create deadline check event.";
                break;
            }
        }
        st.livelinessCheck = !IsZero(q.liveliness.lease_duration) && !IsInfinite(q.liveliness.lease_duration);
        st.littleEndian = dp->m_qos.rtps_message_little_endian;
        // True when the byte order of the messages differs from the host's: a little endian host
        // swaps for big endian messages, and a big endian host for little endian ones.
        st.switchEndian = QNHostIsLittleEndian() ? !st.littleEndian : st.littleEndian;
        if (q.batch.thread_safe_write) {
            // Writes through an unset lock would not be serialised at all.
            const int r = QNThreadMutexInit(&dw->threadSafeWriteLock);
            if (r != 0) {
                failure = "DataWriter %s of Topic %s enable failed: failed to initialize the write lock.";
                break;
            }
            st.threadSafeWrite = true;
        }

        // The cache can be left out only when samples need not outlive the write call.
        // Transient-local durability keeps them for late readers, asynchronous publishing until
        // the send thread takes them, and batching until the flush.
        st.noHistoryCache = !(q.durability.kind == DDS_TRANSIENT_LOCAL_DURABILITY_QOS ||
                              q.publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
        if (st.enableBatch) {
            st.noHistoryCache = false;
        }
        TypeCodeHeader* tc = tp != NULL && tp->m_typecodeFunc != NULL ? tp->m_typecodeFunc(ts) : NULL;
        const QN_INT8* tcName = tc != NULL ? TypeCodeGetName(tc) : NULL;
        // Runs after the batching rule and overrides it, so a writer of this type goes without the
        // history cache in either case. It must also come before the heartbeat settings, because
        // clearing reliableWriter here is what keeps the heartbeat event from being created.
        if (tcName != NULL && strcmp((const char*)tcName, "DDS_ZeroCopyBytes") == 0) {
            if (st.reliableWriter) {
                DW_LOG(QNLOG_WARNING, "Reliability has been disabled with ZeroCopyBytes writer %s of Topic %s.",
                       GuidToString(&dw->guid), DataWriterTopicName(dw));
                st.reliableWriter = false;
            }
            st.onSiteSerializing = true;
            st.msgHeaderCoalesce = true;
            st.noHistoryCache = true;
        } else {
            st.onSiteSerializing = false;
        }
        st.rawTransfer = false;

        dw->msgBuf = (MessageBlock*)QNMalloc(dw->memPool, sizeof(MessageBlock));
        if (dw->msgBuf == NULL) {
            failure = "DataWriter %s of Topic %s enable failed: failed to alloc memory space for net buffers.";
            break;
        }
        memset(dw->msgBuf, 0, sizeof(MessageBlock));
        dw->msgBufCount = 1;
        memcpy(&st.msgInfo.guid, &dw->guid, sizeof(GUID_t));
        const QN_UINT64 mbt = DurationGetMillisec(&q.reliability.max_blocking_time);
        // The field has 32 bits, so a blocking time beyond 4294967295 ms, about 49.7 days, is cut
        // to that value instead of wrapping to a short one.
        st.maxBlockingTime = mbt > 0xFFFFFFFFull ? 0xFFFFFFFFu : (QN_UINT32)mbt;

        if (st.reliableWriter) {
            // Spreads the wanted number of heartbeats over the history, or over the batches when
            // batching, and keeps the interval between 1 and 32. A depth of 32 with 8 heartbeats
            // gives one per 4 samples; a depth of 4 with 8 gives 0, raised to 1; a setting of 0
            // skips the division and ends at 32.
            const QN_INT32 h = q.protocol.rtps_reliable_writer.heartbeats_per_max_samples;
            QN_UINT32 every = 0xFFFFFFFFu;
            if (h != 0) {
                every = st.enableBatch ? (QN_UINT32)q.writer_resource_limits.max_batches / (QN_UINT32)h
                                       : (QN_UINT32)(st.maxSamplesCount / h);
            }
            if (every == 0) every = 1;
            if (every > 32) every = 32;
            st.hbInfo.piggybackHBSamples = every;
        }
        st.hbInfo.nextPiggybackHBSamplesLeft = st.hbInfo.piggybackHBSamples;

        dw->sampleManager->setArgs();
        if (!st.keyedType && !MakeNokeyInstance(dw)) {
            failure = "DataWriter %s of Topic %s enable failed: failed to alloc memory space for nokey instance.";
            break;
        }
        dw->remoteReaderId = ENTITYID_UNKNOWN;
        failure = PrepareHeaders(dw);
        if (failure != NULL) {
            break;
        }

        dw->batchTimerEvent = NULL;
        // An automatic writer gets no event here even though livelinessCheck may be set: under
        // that kind the middleware itself asserts liveliness, not the application.
        if (q.liveliness.kind != DDS_AUTOMATIC_LIVELINESS_QOS && st.livelinessCheck) {
            dw->livelinessTimerEvent = dw->generalTimer->createEvent(
                DurationGetMillisec(&q.liveliness.lease_duration), 0x7FFFFFFF, DataWriterInfoLivelinessLost, 0, dw);
            if (dw->livelinessTimerEvent == NULL) {
                failure = "DataWriter %s of Topic %s enable failed: failed to create liveliness check event.";
                break;
            }
        } else {
            dw->livelinessTimerEvent = NULL;
        }
        if (st.reliableWriter) {
            st.hbPeriod = DurationGetMillisec(&q.protocol.rtps_reliable_writer.heartbeat_period);
            st.fastHbPeriod = DurationGetMillisec(&q.protocol.rtps_reliable_writer.fastheartbeat_period);
            // A period that converts to 0 ms takes the default, so the repeating heartbeat event
            // is not created with a zero interval.
            if (st.hbPeriod == 0) st.hbPeriod = DurationGetMillisec(&DEFALUT_HB_PERIOD);
            if (st.fastHbPeriod == 0) st.fastHbPeriod = DurationGetMillisec(&DEFALUT_HB_PERIOD);
            dw->heartbeatTimerEvent =
                dw->generalTimer->createEvent(st.hbPeriod, 0x7FFFFFFF, DataWriterInfoHeartbeat, 0, dw);
            if (dw->heartbeatTimerEvent == NULL) {
                failure = "DataWriter %s of Topic %s enable failed: failed to create heartbeat send event.";
                break;
            }
        }

        memset(&dw->noRtpsDataHeader, 0, sizeof(dw->noRtpsDataHeader));
        // Copies exactly eight characters; the magic field gets no terminating zero and must be
        // compared by length.
        memcpy(dw->noRtpsDataHeader.protocolHeader.magic, "QNNORTPS", 8);
        dw->noRtpsDataHeader.protocolHeader.flags[0] = st.littleEndian ? 1 : 0;
        dw->noRtpsDataHeader.protocolHeader.writerId = dw->guid;
        // Enabling can run again after a failed attempt, when the sequence may already hold masks,
        // so it is emptied and set up anew before the copy.
        DDS_ULongSeq_finalize(&dw->m_available_affinity_masks);
        DDS_ULongSeq_initialize(&dw->m_available_affinity_masks);
        DDS_ULongSeq_copy(&dw->m_available_affinity_masks, &dw->m_dwConfig.m_asynchronous_send_thread_affinity_masks);

        // Set before discovery is told, so whatever the announcement does with the writer during
        // the call finds it enabled. If the announcement fails, the clean-up sets the state back.
        dw->entity.m_enabled = ENABLED;
        if (QNSedpAddLocalDataWriter(dp->m_sedp, dw, &dw->guid) < 0) {
            failure = "DataWriter %s of Topic %s enable failed: failed to inform SEDP.";
            break;
        }
    } while (false);
    if (failure != NULL) {
        DataWriterCleanupEnableRsc(dw);
        result = DDS_RETCODE_ERROR;
    } else if (result == DDS_RETCODE_OK) {
        DW_DEBUG(dw, 1551, "DataWriter enabling done.");
    }
    QNThreadMutexRelease(dw->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    if (failure != NULL) {
        DW_LOG(QNLOG_ERROR, failure, GuidToString(&dw->guid), DataWriterTopicName(dw));
    }
    return result;
}

// Frees the record itself, so dw must not be used after the call. For a writer that was enabled,
// no send may be outstanding and no pending entry may remain, because the list is linked through
// the record.
QN_INT32 DataWriterImplCleanup(DataWriterImpl* dw)
{
    DW_DEBUG(dw, 1250, "Cleaning up DataWriter.");
    // Under the publisher's lock: an event that found the writer live finds its own removal once it has the lock.
    DataWriterMarkLive(dw, false);
    // Kept in a local because the last deallocation needs the pool after the writer's destructor
    // has run.
    QNMemPool* pool = dw->memPool;
    // The map's sets were built in pool memory, so each is destroyed and given back by hand;
    // clearing the map alone would release just the pointers.
    if (dw->isUserForward) {
        for (ReaderMap::iterator it = dw->sendInfoDst.begin(); it != dw->sendInfoDst.end(); it++) {
            if (it->second != NULL) {
                it->second->~ReaderSet();
                QNDealloc(pool, it->second);
            }
        }
        dw->sendInfoDst.clear();
    }
    // sendLocator is merely forgotten here, whereas publicAddr is given back to the pool.
    dw->sendLocator = NULL;
    if (dw->publicAddr != NULL) {
        QNDealloc(pool, dw->publicAddr);
        dw->publicAddr = NULL;
    }
    DestroyRemoteReaders(dw);
    DestroySampleManager(dw);
    FreeKeyHashBuf(dw);
    if (dw->sendSamplesBuf != NULL) {
        QNDealloc(pool, dw->sendSamplesBuf);
    }
    if (dw->msgBuf != NULL) {
        QNDealloc(pool, dw->msgBuf);
    }
    DDS_ULongSeq_finalize(&dw->m_dwConfig.m_asynchronous_send_thread_affinity_masks);
    DDS_ULongSeq_finalize(&dw->m_available_affinity_masks);
    DDS_DataWriterQosDestroy(&dw->qos);
    DDS_QosPolicyCountSeq_finalize(&dw->offeredIncompatibleQosStatus.policies);
    EntityImplDestroy(&dw->entity);
    dw->~DataWriterImpl();
    QNDealloc(pool, dw);
    return 0;
}

// One look at a destroyed writer's record. It either frees the record, puts the writer back on the
// pending list with a new event, or leaves the freeing to a write still on the wire. It runs on
// the timer and competes with DataWriterCompletePendingCleanups for the same writers.
int DataWriterInfoDeleteDataWriter(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (type == DELETING) {
        return 0;
    }
    // Nothing of the writer is read until the lock is had and the writer is
    // still pending: a publisher's deletion may have freed it meanwhile.
    QNThreadMutex* lock = DataWriterEventLock(event);
    if (lock == NULL) {
        return 0;
    }
    DataWriterImpl* dw = (DataWriterImpl*)event->param;
    QNThreadMutexAcquire(lock);
    // Whoever takes the writer off the pending list owns the record, so of this event and the
    // publisher's deletion just one goes on. From here each way out must list the writer again,
    // mark it for freeing after its sends, or free it.
    if (QNTimerEventRemoved(event) || !PendingRemove(dw)) {
        QNThreadMutexRelease(lock);
        return 0;
    }
    QNTimer* timer = dw->generalTimer;
    // A send thread still holds a job of the writer: it reads the writer and
    // its records, so the record waits for it however long it takes.
    const bool queued = dw->asyncJobs.load(std::memory_order_acquire) != 0;
    // A send thread still owes a completion for a record, or a flush is on
    // the wire: the record must outlive it (up to about a second).
    if (queued || ((StillSending(dw) || dw->sendsOnWire != 0) && dw->statistic.fragsDelayCount < 100)) {
        // The counter stops at 101, so the value 100 is met once and the warning appears a single
        // time, however many more rounds the jobs take.
        if (queued && dw->statistic.fragsDelayCount == 100) {
            DW_LOG(QNLOG_WARNING,
                   "DataWriter %s of Topic %s still has %u asynchronous send jobs after a second: its deletion waits "
                   "for them.",
                   GuidToString(&dw->guid), DataWriterTopicName(dw), (unsigned)dw->asyncJobs.load());
        }
        if (dw->statistic.fragsDelayCount <= 100) {
            ++dw->statistic.fragsDelayCount;
        }
        QNTimerUserEvent* next = timer->createEvent(DELETION_DELAY, 1, DataWriterInfoDeleteDataWriter, 0, dw);
        if (next != NULL || queued) {
            // Without an event the publisher's deletion frees it, after its send threads ended.
            dw->deleteEvent = next;
            PendingAdd(dw);
            timer->removeEvent(event, false);
            QNThreadMutexRelease(lock);
            return 0;
        }
    }
    timer->removeEvent(event, false);
    if (dw->sendsOnWire != 0) {
        // The writer is no longer pending at this point, so the publisher's deletion will not find
        // it and the flush is left as the sole owner.
        dw->freeAfterSends = true;  // a write still on the wire after a second: its flush leaves it
    } else {
        DataWriterImplCleanup(dw);
    }
    QNThreadMutexRelease(lock);
    return 0;
}

// Finishes a publisher's pending writers at once instead of waiting for their events. The
// asynchronous job count is not looked at, so the publisher's send threads must have ended before
// this is called.
void DataWriterCompletePendingCleanups(PublisherImpl* pub)
{
    if (pub == NULL) {
        return;
    }
    QNThreadMutexAcquire(&pub->pubRscLock);
    for (DataWriterImpl* dw = PendingTakeOf(pub); dw != NULL; dw = PendingTakeOf(pub)) {
        // The event finds itself removed and frees nothing.
        if (dw->deleteEvent != NULL && dw->generalTimer != NULL) {
            dw->generalTimer->removeEvent(dw->deleteEvent, false);
        }
        dw->deleteEvent = NULL;
        // A heartbeat of the timer thread is on the wire: waiting for it here
        // could wait under a caller's hold of this lock. That call frees the
        // record when it has the lock back, and the publisher's own deletion
        // event runs on the same timer thread after it.
        if (dw->sendsOnWire != 0) {
            // Already off the pending list, so the loop moves on to the next writer and does not
            // meet this one again.
            dw->freeAfterSends = true;
            continue;
        }
        DataWriterImplCleanup(dw);
    }
    QNThreadMutexRelease(&pub->pubRscLock);
}

// Returns -1 for a null writer, -2 when no deletion event could be created and 0 otherwise. A
// writer that was not enabled is freed before the return; an enabled one is taken apart here and
// its record freed later by DataWriterInfoDeleteDataWriter. In both cases the caller must stop
// using dw.
QN_INT32 DataWriterDestroy(DataWriterImpl* dw)
{
    if (dw == NULL) {
        return -1;
    }
    DW_DEBUG(dw, 1390, "Destroying writer %s of topic %s.", GuidToString(&dw->guid), DataWriterTopicName(dw));
    PublisherImpl* pub = dw->factory;
    // Remembered now because it decides later whether discovery must be told and whether the
    // record may be freed at once. A writer that was not enabled was never announced, so nobody
    // else can be sending from it.
    const bool enabled = dw->entity.m_enabled == ENABLED;
    if (enabled) {
        DataWriterDeleteAllInstance(dw);
        DataWriterDismatchReader(dw, NULL);
    }
    RemoveEvent(dw->generalTimer, dw->deadlineTimerEvent);
    // The instance is not deleted here but handed to the sample manager as no longer alive, under
    // the current highest sequence number. Clearing nokeyInst completes the handover, so it has
    // one owner.
    if (dw->nokeyInst != NULL && dw->sampleManager != NULL) {
        InstanceInfo* inst = dw->nokeyInst;
        DataWriterDropInstanceSamples(inst);
        inst->alive = false;
        inst->disposed = true;
        inst->unregistered = true;
        QNSequenceNumber sn;
        dw->sampleManager->getCurMaxSn(sn);
        dw->sampleManager->addNotaliveInstance(sn, inst);
        dw->nokeyInst = NULL;
    }
    RemoveEvent(dw->generalTimer, dw->livelinessTimerEvent);
    RemoveEvent(dw->generalTimer, dw->heartbeatTimerEvent);
    // The flush event belongs to the batch timer, not to the general timer that holds the other
    // events, so it has to be removed there.
    if (dw->statistic.asyncBatchFlush && dw->batchTimerEvent != NULL && dw->batchTimer != NULL) {
        dw->batchTimer->removeEvent(dw->batchTimerEvent, false);
        dw->batchTimerEvent = NULL;
    }
    if (!dw->statistic.isBuiltin && dw->listener != NULL) {
        DataWriterSetListener(dw, NULL, 0);
    }
    if (enabled && pub != NULL && pub->factory != NULL &&
        QNSedpRemoveLocalDataWriter(pub->factory->m_sedp, &dw->guid) != 0) {
        DW_LOG(QNLOG_ERROR, "Destroying DataWriter %s of topic %s failed: failed to remove DataWriter from SEDP.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
    }
    // Ids with both top bits set are the fixed built-in ones and do not go back to the collection;
    // the others are returned so that they can be given out again.
    if ((dw->guid.m_entityId.entityKind & 0xC0) != 0xC0 && pub != NULL && pub->factory != NULL &&
        !EntityIdCollectionReturn(pub->factory->m_entityCollection, &dw->guid.m_entityId)) {
        DW_LOG(QNLOG_ERROR, "Destroying DataWriter %s of topic %s failed: failed to return EntityId.",
               GuidToString(&dw->guid), DataWriterTopicName(dw));
    }
    if (dw->statistic.threadSafeWrite) {
        QNThreadMutexDestroy(&dw->threadSafeWriteLock);
        dw->statistic.threadSafeWrite = false;
    }
    if (dw->topic != NULL) {
        TopicImplDetachObj(dw->topic);
        // From here the topic may be deleted before this record is freed (its
        // clean-up waits for sends): nothing of the writer reaches it again.
        __atomic_store_n(&dw->topic, (TopicImpl*)NULL, __ATOMIC_RELEASE);
    }
    if (!enabled) {
        DataWriterImplCleanup(dw);
        return 0;
    }
    dw->deleteEvent = dw->generalTimer->createEvent(DELETION_DELAY, 1, DataWriterInfoDeleteDataWriter, 0, dw);
    if (dw->deleteEvent == NULL) {
        DW_LOG(QNLOG_ERROR,
               "Destroying DataWriter %s of Topic %s failed: failed to create DataWriter deletion event. Memory leak "
               "happened. %u",
               GuidToString(&dw->guid), DataWriterTopicName(dw), (unsigned)dw->statistic.fragsDelayCount);
        return -2;
    }
    // Listed after the event exists, so a failure to create it leaves no entry behind. An event
    // finding no entry would free nothing, which is why the 11 ms delay comes first.
    PendingAdd(dw);
    return 0;
}

// Works on a private copy and changes the writer only after the copy has passed its checks: valid
// in itself, consistent with the publisher and, for an enabled writer, without a change to an
// immutable policy. Each check has its own return code, and the first to fail decides.
DDS_ReturnCode_t DataWriterSetQos(DataWriterImpl* dw, const DDS_DataWriterQos* qos)
{
    if (dw == NULL || qos == NULL || dw->factory == NULL || dw->factory->factory == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PublisherImpl* pub = dw->factory;
    DomainParticipantImpl* dp = pub->factory;
    DDS_DataWriterQos work;
    DDS_DefaultDataWriterQosInitial(&work);
    ListenerCallScope calls(dp); // matches changed here call their listeners at the end
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(dw->pubRscLock);
    DDS_ReturnCode_t r = DDS_RETCODE_OK;
    do {
        // The default is recognised by its address, not its contents, and stands for the
        // publisher's current default writer QoS. A caller's copy of that constant is taken as an
        // ordinary user QoS.
        if (qos == &DDS_DATAWRITER_QOS_DEFAULT) {
            DW_DEBUG(dw, 1690, "Setting default DataWriterQos.");
            if (!DataWriterQosAssign(&work, &pub->defaultDataWriterQos)) {
                r = DDS_RETCODE_ERROR;
                break;
            }
        } else {
            DW_DEBUG(dw, 1692, "writer(%s) topic(%s) setting user defined DataWriterQos %s.", GuidToString(&dw->guid),
                     DataWriterTopicName(dw), "");
            if (!DataWriterQosAssign(&work, qos)) {
                r = DDS_RETCODE_ERROR;
                break;
            }
        }
        if (!DataWriterQosValid(&work)) {
            r = DDS_RETCODE_BAD_PARAMETER;
            break;
        }
        if (!DataWriterQosConsistent(&work, &pub->qos)) {
            r = DDS_RETCODE_INCONSISTENT;
            break;
        }
        if (dw->entity.m_enabled == ENABLED && !DataWriterQosChangeable(&dw->qos, &work)) {
            r = DDS_RETCODE_IMMUTABLE_POLICY;
            break;
        }
        // Must come before the new QoS is copied into the writer, because both the comparison and
        // the old period are read from dw->qos.
        if (DurationCompare(&work.deadline.period, &dw->qos.deadline.period) != 0) {
            WriterInfo& st = dw->statistic;
            st.deadlineCheck = !IsZero(work.deadline.period) && !IsInfinite(work.deadline.period);
            if (st.deadlineCheck && dw->entity.m_enabled != NOT_ENABLED) {
                const QN_UINT64 oldMs = DurationGetMillisec(&dw->qos.deadline.period);
                const QN_UINT64 period = DurationGetMillisec(&work.deadline.period);
                DW_DEBUG(dw, 1693, "Resetting deadline check event duration from %u ms to %u ms.", (unsigned)oldMs,
                         (unsigned)period);
                RemoveEvent(dw->generalTimer, dw->deadlineTimerEvent);
                DDS_Time_t now;
                QNGetNowTime(&now);
                QN_UINT64 delay = period;
                // Finds the time until the first instance would miss the new deadline, counting
                // what has already passed. With a period of 1000 ms, an instance updated 300 ms
                // ago gives 700; one updated 1200 ms ago is overdue and gives 1, so the check runs
                // almost at once.
                auto lower = [&](const InstanceInfo* inst) {
                    DDS_Duration_t since = DurationSub(&now, &inst->lastDeadlineUpdateTimestamp);
                    const QN_UINT64 d = DurationGetMillisec(&since);
                    if (d >= period) {
                        delay = 1;
                    } else if (period - d < delay) {
                        delay = period - d;
                    }
                };
                // Instances that are not alive owe no update and are passed over, and a keyless
                // writer counts only once something was written. If none qualifies, the delay
                // stays at the full period.
                if (st.keyedType) {
                    for (InstanceListMap::iterator it = dw->instances.begin(); it != dw->instances.end(); ++it) {
                        if (it->second->alive) lower(it->second);
                    }
                } else if (dw->nokeyInst != NULL && dw->nokeyInst->lastWriteSn.qpart != 0) {
                    lower(dw->nokeyInst);
                }
                dw->deadlineTimerEvent =
                    dw->generalTimer->createEvent(delay, 0x7FFFFFFF, DataWriterInfoDeadlineMissed, 0, dw);
            }
        }
        if (!DataWriterQosAssign(&dw->qos, &work)) {
            DW_LOG(QNLOG_WARNING, "Set QoS failed: failed to copy new QoS policy.");
            r = DDS_RETCODE_ERROR;
            break;
        }
        // Only user-defined writers take configuration from the QoS properties; kinds with either
        // top bit set keep what they have.
        if ((dw->guid.m_entityId.entityKind & 0xC0) == 0) {
            QNDDSSystemConfigSetDataWriterConfig(&dw->m_dwConfig, dw->qos.property);
        }
        // Discovery knows a writer only once it has been enabled. Before that the stored QoS is
        // enough, as enabling announces the writer with it.
        if (dw->entity.m_enabled == ENABLED &&
            QNSedpDataWriterUpdateQos(dp->m_sedp, &dw->guid, &dw->qos, &pub->qos) < 0) {
            DW_LOG(QNLOG_WARNING, "Set QoS failed: failed to update new QoS policy.");
            r = DDS_RETCODE_ERROR;
            break;
        }
    } while (false);
    // Reached from every break above, so the working copy is released whatever the outcome.
    DDS_DataWriterQosDestroy(&work);
    QNThreadMutexRelease(dw->pubRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}

// Reads the named QoS into a local and passes it to DataWriterSetQos, so the same checks apply as
// for a QoS given directly. When the factory does not exist or the profile cannot be read, the
// writer is left unchanged and an error is returned.
DDS_ReturnCode_t DataWriterSetQosWithProfile(DataWriterImpl* dw, const char* library, const char* profile,
                                             const char* qosName)
{
    if (dw == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DW_DEBUG(dw, 1710, "Setting DataWriterQos from QoS library %s - profile %s - QoS.", library, profile);
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryPeekInstance();
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    if (f == NULL || !QosReadFromProfile(f, library, profile, qosName, &q, false)) {
        DW_LOG(QNLOG_ERROR, "Get DataWriterQos from profile failed, QoS library: %s, QoS profile: %s, QoS name: %s",
               library != NULL ? library : "", profile != NULL ? profile : "", qosName != NULL ? qosName : "");
        DDS_DataWriterQosDestroy(&q);
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t r = DataWriterSetQos(dw, &q);
    // DataWriterSetQos works from its own copy, so the local one can be released straight after,
    // whether or not the change was accepted.
    DDS_DataWriterQosDestroy(&q);
    return r;
}
