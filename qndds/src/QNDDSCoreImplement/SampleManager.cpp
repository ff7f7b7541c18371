/*
 * Keeps the history of one DataWriter: it hands out records for new samples, numbers them, follows
 * them until they are sent and acknowledged, and takes them back for reuse. obtainSample finds
 * room by taking a new record, recycling an old one or waiting, and sampleAcked moves the
 * acknowledged mark, wakes waiters and lets old records go through returnSample. The state is
 * guarded by the writer's pubRscLock, which the waits give up while they sleep, so the history can
 * change under a waiting thread. A record that a send still reads must not be reused, hence the
 * isSending checks. History, batches and loaned buffers must be back before destruction.
 */
#include "SampleManager.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <type_traits>

#include "Data.h"
#include "DataFrag.h"
#include "PublisherImpl.h"
#include "QNLog.h"
#include "QNTypeToString.h"
#include "RemoteReaderList.h"

// The do/while wrapper makes the macro a single statement, so it can stand in an unbraced if. The
// log lock is held around the console call and must not already be held by the caller unless it is
// recursive.
#define SM_WARN(...)                                                                                  \
    do {                                                                                              \
        QNLogAquireLock();                                                                            \
        QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, "SampleManager.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                           \
    } while (0)

#undef SM_DEBUG /* a system-metrics index in the Windows headers */
// Uses m_dw, so it works inside non-static members; the static removeNotaliveInstance spells out
// the same steps by hand. The arguments are evaluated after the debug conditions have passed, so
// formatting a handle or GUID costs nothing while debugging is off, and an argument must not have
// a side effect the code relies on.
#define SM_DEBUG(no, ...)                                                                            \
    do {                                                                                             \
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition((no), DataWriterTopicName(m_dw), &m_dw->guid)) { \
            QNLogAquireLock();                                                                       \
            QNLogToConsole(QNLOG_ADMIN_INFO, &m_dw->guid, DataWriterTopicName(m_dw), (no), "SampleManager.cpp", \
                           __FUNCTION__, __LINE__, __VA_ARGS__);                                     \
            QNLogReleaseLock();                                                                      \
        }                                                                                            \
    } while (0)

/* A caller broke an invariant of the history: nothing sane can follow. */
#define SM_FATAL(...)                                                                                 \
    do {                                                                                              \
        QNLogAquireLock();                                                                            \
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, "SampleManager.cpp", __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                           \
        abort();                                                                                      \
    } while (0)

static inline QNMemPool* PoolOf(const DataWriterImpl* dw)
{
    return dw->memPool;
}

// How many spare records of one kind a writer keeps: the configured number,
// or as many as its own history can hold when that is bounded and larger, so
// a full window acknowledged at once is reused rather than freed and
// allocated again by the next writes.
static QN_UINT32 SpareLimit(QN_UINT32 configured, QN_INT64 bound)
{
    // With 100 configured, a bound of 5000 gives 5000, a bound of 0 (unbounded) gives 100, and a
    // bound of 2000000 is cut to 1000000 so that a huge limit does not turn into a huge reserve.
    return bound > (QN_INT64)configured ? (QN_UINT32)(bound < 1000000 ? bound : 1000000) : configured;
}

// The most samples the writer's history can hold, 0 when unbounded.
static QN_INT64 HistoryBound(const DataWriterImpl* dw)
{
    const DDS_DataWriterQos& q = dw->qos;
    // Zero and negative limits both count as unbounded and become 0 here.
    const QN_INT64 maxSamples = q.resource_limits.max_samples > 0 ? q.resource_limits.max_samples : 0;
    if (q.history.kind == DDS_KEEP_LAST_HISTORY_QOS && q.history.depth > 0) {
        // A type without a key has one instance. With depth 10 and 100 instances the history holds
        // 1000 samples, or 500 if max_samples is 500. When the number of instances is not limited,
        // the depth bounds nothing and max_samples alone decides. The product is formed in 64
        // bits, as two large 32-bit limits would overflow.
        const QN_INT64 instances = !dw->statistic.keyedType ? 1 : q.resource_limits.max_instances;
        if (instances > 0) {
            const QN_INT64 last = (QN_INT64)q.history.depth * instances;
            return maxSamples != 0 && maxSamples < last ? maxSamples : last;
        }
    }
    return maxSamples;
}

// Brings a record or buffer the next write will fill into this core's cache
// ahead of time: the acknowledgement thread gave it back last, on another core.
static void FetchAhead(const void* at, size_t len)
{
    // One hint per 64 bytes: a length of 200 gives hints at 0, 64, 128 and 192. The second
    // argument asks for the line in a state ready for writing. A prefetch is a hint that does not
    // fault and changes no data, so leaving it out affects speed alone.
    const char* p = static_cast<const char*>(at);
    for (size_t off = 0; off < len; off += 64) {
        __builtin_prefetch(p + off, 1, 3);
    }
}

static QN_UINT64 NowMillis()
{
    // The monotonic clock is not moved by a change of the wall time, which would otherwise stretch
    // or cut the deadlines and heartbeat intervals computed from it. Values are good for
    // differences, not as dates.
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_UINT64)ts.tv_sec * 1000u + (QN_UINT64)ts.tv_nsec / 1000000u;
}

// The free buffers form a ring through this head, which carries no space itself. An empty list is
// a head pointing to itself, so unlinking and inserting need no case for a missing neighbour, and
// a walk ends when it is back at the head.
static void BufListInit(WriterSampleEx::SampleBuf* head)
{
    memset(head, 0, sizeof(*head));
    head->next = head;
    head->prev = head;
}

// The buffer must be on a list: its neighbours are followed without a check. Clearing the links
// marks it as being on none, the state a loaned buffer is in.
static void BufUnlink(WriterSampleEx::SampleBuf* b)
{
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->next = NULL;
    b->prev = NULL;
}

static void BufPushFront(WriterSampleEx::SampleBuf* head, WriterSampleEx::SampleBuf* b)
{
    // The old first buffer is reached through head->next, so that pointer is overwritten last.
    // Returned buffers enter at the front, where loanSampleSpace starts looking; the tail thus
    // holds the one unused for longest, which is the one trimmed.
    b->next = head->next;
    b->prev = head;
    head->next->prev = b;
    head->next = b;
}

SampleManager::SampleManager(DataWriterImpl* dw)
    : zeroCopySample(), m_historyCache(), m_sampleSpaceLoanCounter(0), m_sampleSpaceLoanMissCounter(0),
      m_sampleSpaceLoanAllocCounter(0), m_sampleSpaceInUsed(0), m_sampleSpaceNotUsed(0), m_usingSampleMem(0),
      m_freeSampleMem(0), m_loanUserSampleMem(0), m_dataSamples(), m_dataFragSamples(), m_dataFragBodies(),
      m_hbSamples(), m_gapSamples(), m_batchSamples(), m_batchSpareSamples(), m_hbBatchSamples(),
      m_maxSamplesInBatch(0), m_curMaxBatchSeqNum(), m_enableBatch(false), m_maxSamples(0), m_waitingThreadCount(0),
      m_maxAckedSn(), m_sentMaxSeqNum(), m_curMaxSeqNum(), m_waitingMaxSeqNum(), m_lastAckedSample(NULL), m_dw(dw),
      m_fragSize(0), m_hbCounter(1), m_lastAskingHbMs(0), m_lastAckWaitMs(0),
      m_askedAllSn(), m_askReliedSn(), m_askAgainMs(DEFAULT_ASK_AGAIN_MS), m_unackedAskAbove(0), m_extraHeaderLen(0),
      m_reliableWriter(false), m_asyncWriter(false),
      m_isWaitingForAllAcked(false), m_keyedType(true), m_sizeCheck(false), m_switchEndian(false),
      m_onSiteSerializing(false), m_noDurability(true), m_noSerializing(false), m_sendingWaitingList(),
      m_ackingWaitingList(), m_semList(), m_usingSemCount(0), m_maxSemCount(0), m_notaliveInstances(),
      m_deletingInstances(), m_disposedInstPurgeDelay(0), m_unregisteredInstPurgeDelay(0),
      m_instPurgeTimerEvent(NULL)
{
    memset(m_sampleElementBuf, 0, sizeof(m_sampleElementBuf));
    // One small buffer is cut into four adjoining pieces: bytes 0 to 19 for the RTPS header, 20 to
    // 23 for the encapsulation header, 24 to 27 for the inline QoS sentinel and 28 to 51 for the
    // presentation parameter. Send lists point into it, so the manager must outlive records that
    // refer to these pieces.
    char* base = reinterpret_cast<char*>(m_sampleElementBuf);
    rtpsHeader.content = base;
    rtpsHeader.length = 20;
    encapsulationHeader.content = base + 20;
    encapsulationHeader.length = 4;
    inlineQosSentinel.content = base + 24;
    inlineQosSentinel.length = 4;
    inlineQosPresentation.content = base + 28;
    inlineQosPresentation.length = 24;
    BufListInit(&m_sampleSpaceHeader);
    // The acknowledgement cursor starts on the list header, which stands before the first sample.
    // sampleAcked can then step to the next record without a special case for an empty start.
    m_lastAckedSample = &m_historyCache.header;
    QNSemaphoreInit(&m_allAckedWaitingSem, 0, 1, NULL, true);
}

// Copies what the write path needs from the QoS and the writer's info. It has to run before the
// first sample is obtained: newSample compares sizes with m_fragSize, which the constructor leaves
// at 0, so until then even a small payload would be taken for a fragmented one.
void SampleManager::setArgs()
{
    const WriterInfo& st = m_dw->statistic;
    const DDS_DataWriterQos& q = m_dw->qos;
    m_reliableWriter = st.reliableWriter;
    m_asyncWriter = q.publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    m_fragSize = st.fragmentLength;
    m_sizeCheck = st.sampleSizeCheck;
    m_onSiteSerializing = st.onSiteSerializing;
    m_extraHeaderLen = st.extraHeaderLen + 4;
    m_noSerializing = false;
    m_switchEndian = st.switchEndian;
    m_maxSemCount = (QN_UINT32)q.writer_resource_limits.max_concurrent_blocking_threads;
    m_usingSemCount = 0;
    m_keyedType = st.keyedType;

    m_disposedInstPurgeDelay = DurationGetMillisec(&q.writer_data_lifecycle.autopurge_disposed_instance_delay);
    m_unregisteredInstPurgeDelay =
        DurationGetMillisec(&q.writer_data_lifecycle.autopurge_unregistered_instance_delay);
    // One timer serves both delays, so it ticks at the shorter one: 5000 and 60000 ms give 5000.
    // The lower bound below keeps a delay of zero from producing a timer that fires without pause.
    QN_UINT64 period =
        m_disposedInstPurgeDelay < m_unregisteredInstPurgeDelay ? m_disposedInstPurgeDelay : m_unregisteredInstPurgeDelay;
    if (period < MIN_PURGE_PERIOD) {
        period = MIN_PURGE_PERIOD;
    }
    if (m_dw->generalTimer != NULL) {
        // The callback casts the event's parameter back to a DataWriterImpl, so the writer and not
        // this manager must be passed here.
        m_instPurgeTimerEvent = m_dw->generalTimer->createEvent(period, 0x7FFFFFFF, removeNotaliveInstance, 0, m_dw);
    }

    // Semaphores made ahead of time. Stopping at a failure loses nothing but the reserve, since
    // waitFor creates one when the list is empty.
    for (DDS_Long i = 0; i < q.writer_resource_limits.initial_concurrent_blocking_threads; ++i) {
        QNSemaphore sem;
        if (QNSemaphoreInit(&sem, 0, 1, NULL, true) != 0) {
            break;
        }
        m_semList.push_back(sem);
    }

    m_maxSamples = q.history.kind == DDS_KEEP_LAST_HISTORY_QOS ? (QN_UINT32)q.history.depth
                                                               : (QN_UINT32)q.resource_limits.max_samples;
    m_noDurability = q.durability.kind == DDS_VOLATILE_DURABILITY_QOS;
    /* Only KEEP_ALL makes a write wait for acknowledgements; half its
     * tighter limit leaves the readers a round trip to answer before it does. */
    m_unackedAskAbove = 0;
    if (st.keepAllHistory) {
        const QN_INT64 all = q.resource_limits.max_samples, each = q.resource_limits.max_samples_per_instance;
        // The tighter positive limit counts: 1000 samples in total and 200 per instance give 200,
        // and asking starts above 100. If neither is limited, a fixed threshold is used. For a
        // writer that is not KEEP_ALL the value stays 0, which turns the check in ackNeeded off.
        const QN_INT64 limit = all > 0 && (each <= 0 || all < each) ? all : (each > 0 ? each : 0);
        m_unackedAskAbove = limit > 0 ? (QN_UINT64)limit / 2 : UNBOUNDED_UNACKED_ASK;
    }
    m_enableBatch = st.enableBatch;
    if (m_enableBatch) {
        // A batch may not hold more samples than the history keeps, so the smaller number wins. An
        // unlimited setting of -1 becomes the largest unsigned value through the cast and loses
        // the comparison: depth 10 with an unlimited batch gives 10.
        m_maxSamplesInBatch = st.keepAllHistory ? (QN_UINT32)q.resource_limits.max_samples_per_instance
                                                : (QN_UINT32)q.history.depth;
        if ((QN_UINT32)q.batch.max_samples < m_maxSamplesInBatch) {
            m_maxSamplesInBatch = (QN_UINT32)q.batch.max_samples;
        }
    }
    // In an RTPS DATA submessage the writer id follows 12 bytes: the 4-byte submessage header, 2
    // bytes of extra flags, 2 of octetsToInlineQos and the 4-byte reader id.
    memcpy(zeroCopySample.dataHeaderBuf + 12, &m_dw->guid.m_entityId, 4);
}

template <class List>
void SampleManager::freeSpares(List& list)
{
    while (list.size() != 0) {
        // The pointer type is stripped of its reference to get a copy: a reference to the front
        // element would dangle after pop_front. The record type is deduced from the list, so the
        // destructor of the concrete type runs before the memory goes back to the pool.
        typename std::remove_reference<decltype(list.front())>::type rec = list.front();
        list.pop_front();
        dropExtraBuf(rec);
        typedef typename std::remove_pointer<decltype(rec)>::type Rec;
        rec->~Rec();
        QNDealloc(PoolOf(m_dw), rec);
    }
}

// Tears down in the order of dependence: first the timer that works on the instance sets, then the
// instances, then the records, and last the buffers, because destroying a record hands its buffers
// back to the free list.
SampleManager::~SampleManager()
{
    QNMemPool* pool = PoolOf(m_dw);
    for (SemList::iterator it = m_semList.begin(); it != m_semList.end(); ++it) {
        QNSemaphoreDestroy(&*it);
    }
    m_semList.clear();
    if (m_instPurgeTimerEvent != NULL && m_dw->generalTimer != NULL) {
        m_dw->generalTimer->removeEvent(m_instPurgeTimerEvent, false);
    }
    m_instPurgeTimerEvent = NULL;

    SM_DEBUG(650, "Trying to delete %u instances.",
             (unsigned)(m_deletingInstances.size() + m_notaliveInstances.size()));
    while (!m_deletingInstances.empty()) {
        InstanceInfo* inst = *m_deletingInstances.begin();
        m_deletingInstances.erase(m_deletingInstances.begin());
        // A result other than 0 means the instance was not deleted by that call, and its key
        // holder and memory are released here. An instance may be in just one of the two sets, or
        // the second loop would meet freed memory; addNotaliveInstance and sampleAcked see to
        // that.
        if (DataWriterDeleteInstance(inst) != 0) {
            QNDealloc(pool, inst->keyHolder);
            QNDealloc(pool, inst);
        }
    }
    while (!m_notaliveInstances.empty()) {
        InstanceInfo* inst = m_notaliveInstances.begin()->second;
        m_notaliveInstances.erase(m_notaliveInstances.begin());
        if (DataWriterDeleteInstance(inst) != 0) {
            QNDealloc(pool, inst->keyHolder);
            QNDealloc(pool, inst);
        }
    }

    SM_DEBUG(651, "Trying to delete %u samples. History cache has %u samples.", (unsigned)m_dataSamples.size(),
             m_historyCache.num);
    if (m_historyCache.num != 0) {
        SM_FATAL("History of DataWriter %s still holds %u samples.", GuidToString(&m_dw->guid), m_historyCache.num);
    }
    while (m_dataSamples.size() != 0) {
        WriterSubmsgData* s = m_dataSamples.back();
        m_dataSamples.pop_back();
        destroyDataSubmsg(s);
    }
    SM_DEBUG(652, "Trying to delete %u frag samples.", (unsigned)m_dataFragSamples.size());
    while (m_dataFragSamples.size() != 0) {
        WriterSubmsgDataFrag* head = m_dataFragSamples.front();
        m_dataFragSamples.pop_front();
        destroyFragChain(head);
    }
    SM_DEBUG(653, "Trying to delete %u frag bodies.", (unsigned)m_dataFragBodies.size());
    while (m_dataFragBodies.size() != 0) {
        WriterSubmsgDataFrag* body = m_dataFragBodies.front();
        m_dataFragBodies.pop_front();
        if (body->sampleBuf != NULL) {
            returnSampleSpace(body->sampleBuf);
        }
        // The content is freed when it is a separate block, not when the pointer leads to the same
        // bytes as the body's own infoDst.
        if (m_dw->isUserForward && body->infoDstPtr != NULL && body->infoDstPtr->content != NULL &&
            body->infoDstPtr->content != body->infoDst.content) {
            QNDealloc(pool, body->infoDstPtr->content);
            body->infoDstPtr->content = NULL;
            body->infoDstPtr->length = 0;
        }
        body->~WriterSubmsgDataFrag();
        QNDealloc(pool, body);
    }
    SM_DEBUG(654, "Trying to delete %u heartbeat samples.", (unsigned)m_hbSamples.size());
    freeSpares(m_hbSamples);
    SM_DEBUG(655, "Trying to delete %u gap samples.", (unsigned)m_gapSamples.size());
    freeSpares(m_gapSamples);
    SM_DEBUG(656, "Trying to delete %u batch samples. Batch history cache has %u samples.",
             (unsigned)m_batchSpareSamples.size(), m_batchSamples.num);
    if (m_batchSamples.num != 0) {
        SM_FATAL("Batch history of DataWriter %s still holds %u batches.", GuidToString(&m_dw->guid),
                 m_batchSamples.num);
    }
    while (m_batchSpareSamples.size() != 0) {
        WriterSubmsgDataBatch* b = m_batchSpareSamples.front();
        m_batchSpareSamples.pop_front();
        destroyBatch(b);
    }
    SM_DEBUG(657, "Trying to delete %u heartbeat batch samples.", (unsigned)m_hbBatchSamples.size());
    freeSpares(m_hbBatchSamples);
    SM_DEBUG(658,
             "Trying to clear %u sample buffers. %u buffers in used. Using buffers total length %llu, free buffer "
             "total length %llu.",
             m_sampleSpaceNotUsed, m_sampleSpaceInUsed, (unsigned long long)m_usingSampleMem,
             (unsigned long long)m_freeSampleMem);
    // Can be judged only now: spare fragment chains and bodies keep their buffers, and these count
    // as in use until the loops above have destroyed their owners.
    if (m_sampleSpaceInUsed != 0) {
        SM_FATAL("DataWriter %s still has %u sample buffers on loan.", GuidToString(&m_dw->guid), m_sampleSpaceInUsed);
    }
    while (m_sampleSpaceHeader.next != &m_sampleSpaceHeader) {
        WriterSampleEx::SampleBuf* b = m_sampleSpaceHeader.next;
        BufUnlink(b);
        QNDealloc(pool, b);
    }
    if (zeroCopySample.infoDstArr != NULL) {
        QNDealloc(pool, zeroCopySample.infoDstArr);
        zeroCopySample.infoDstArr = NULL;
    }
    QNSemaphoreDestroy(&m_allAckedWaitingSem);
}

/* The record that goes on the wire for a sample and counts its sends in
 * flight: its batch, the first fragment of its chain, or itself. */
static const WriterSampleEx* SentRecord(const WriterSampleEx* sample)
{
    if (sample->mainSubmsg == SUBMSG_DATA) {
        const WriterSubmsgDataBatch* batch = static_cast<const WriterSubmsgData*>(sample)->batchSample;
        if (batch != NULL) {
            return batch;
        }
    }
    // A fragment leads to the head of its chain, and a head points to itself. A plain record has
    // no head and stands for itself.
    return sample->pktHead != NULL ? sample->pktHead : sample;
}

bool SampleManager::inFlight(const WriterSampleEx* sample)
{
    // A batched sample asked for again goes on its own: that send is counted
    // on the sample, its batch's on the batch.
    return sample->sentInfoCount != 0 || SentRecord(sample)->sentInfoCount != 0;
}

bool SampleManager::isSending(const WriterSampleEx* sample) const
{
    // An acknowledgement may come back before the send thread is through
    // with the record: it stays in use while a send has not completed.
    if (inFlight(sample)) {
        return true;
    }
    const WriterSampleEx* r = SentRecord(sample);
    // A different record without a chain means the sample went out in a batch, and the batch
    // carries the sending state. A fragment or a single sample is judged by its own state below.
    if (r != sample && sample->pktHead == NULL) {
        return r->sampleState == SAMPLESTATE_SENDING;
    }
    return sample->sampleState == SAMPLESTATE_SENDING;
}

/* ---- candidates and waits ---- */

WriterSampleDataContainer* SampleManager::freeCandidate(InstanceInfo* inst, bool& isPlaceholder)
{
    // Finds the record a writer may recycle or wait for: the first in the instance's list, or in
    // the whole history when inst is NULL, that no other thread waits on. The caller still has to
    // check whether it is acknowledged or being sent. NULL comes back when not even a placeholder
    // could be made.
    isPlaceholder = false;
    if (inst != NULL) {
        for (WriterSampleDataContainer* s = inst->samples.header.instNext; s != NULL; s = s->instNext) {
            if (s->waitingRefCount == 0) {
                return s;
            }
        }
    } else {
        for (WriterSampleEx* s = m_historyCache.header.next; s != NULL; s = s->next) {
            if (s->waitingRefCount == 0) {
                return static_cast<WriterSampleDataContainer*>(s);
            }
        }
    }
    WriterSampleDataContainer* p = newSample(0, false);
    if (p == NULL) {
        return NULL;
    }
    // The placeholder gets a number beyond the written ones and beyond earlier placeholders: with
    // 40 written and 42 the last waited for, it gets 43. An acknowledgement wait on it therefore
    // ends when the mark has moved on that far, and waiting writers line up one behind the other.
    if (m_waitingMaxSeqNum < m_curMaxSeqNum) {
        m_waitingMaxSeqNum = m_curMaxSeqNum;
    }
    ++m_waitingMaxSeqNum.qpart;
    p->sn = m_waitingMaxSeqNum;
    isPlaceholder = true;
    return p;
}

void SampleManager::dropPlaceholder(WriterSampleDataContainer* placeholder)
{
    // A placeholder has no buffer and no place in the history, so it goes straight to the spares;
    // returnSample would abort on a record that is not in the history.
    keepSpare(static_cast<WriterSubmsgData*>(placeholder));
}

// A record the spare list cannot take (its growth found no memory) is destroyed.
void SampleManager::keepSpare(WriterSubmsgData* record)
{
    // The list reports a failed insertion just by not having grown, so the size is compared before
    // and after. The caller must not touch the record afterwards, as it may be gone.
    const QN_UINT32 before = m_dataSamples.size();
    m_dataSamples.push_back(record);
    if (m_dataSamples.size() == before) {
        destroyDataSubmsg(record);
    }
}

// Puts the calling thread to sleep until the sample is sent or acknowledged, or time runs out. It
// is called with pubRscLock held, gives the lock up while sleeping and returns with it held again.
// The reference count on the record keeps freeCandidate from offering it to another writer
// meanwhile. OUT_OF_RESOURCES means that no wait took place and the lock was kept throughout,
// which calling loops must treat as a reason to stop.
DDS_ReturnCode_t SampleManager::waitFor(WriterSampleEx* sample, bool forSending)
{
    if (m_usingSemCount >= m_maxSemCount) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    SampleWaitingStruct w;
    w.samplePtr = sample;
    if (m_semList.size() != 0) {
        w.sem = m_semList.front();
        m_semList.pop_front();
    } else if (QNSemaphoreInit(&w.sem, 0, 1, NULL, true) != 0) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    SampleWaitingList& list = forSending ? m_sendingWaitingList : m_ackingWaitingList;
    const size_t before = list.size();
    list.push_back(w);
    if (list.size() == before) {
        m_semList.push_back(w.sem);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    SampleWaitingList::iterator entry = list.end();
    --entry;
    /* Posters reach the entry's own record (nodes never move): a copy of a
     * semaphore keeps a count of its own. */
    QNSemaphore* sem = &entry->sem;
    ++m_usingSemCount;
    PublisherImpl* pub = m_dw->factory;
    if (pub != NULL) {
        pub->waitingForAck = true;
    }
    ++sample->waitingRefCount;
    ++m_waitingThreadCount;
    const long long sn = (long long)sample->sn.qpart;
    if (forSending) {
        SM_DEBUG(850, "Waiting for sample %lld sending.", sn);
    } else {
        SM_DEBUG(870, "Waiting for sample %lld acked.", sn);
    }

    // A wait for an acknowledgement sleeps for one slice at most. A wait for sending sleeps in
    // slices until the QoS blocking time is used up, looking at the record's state after each.
    const QN_UINT32 slice = m_dw->statistic.maxBlockingTime;
    QNThreadMutex* lock = m_dw->pubRscLock;
    // What this write queued must leave first: the wait may be for it, and
    // other threads queue behind it meanwhile.
    const bool reopen = DataWriterSendsOpen(m_dw);
    DataWriterFlushSends(m_dw);
    QNThreadMutexRelease(lock);
    QNSemaphoreTakeWTime(sem, slice);
    QNThreadMutexAcquire(lock);
    if (forSending) {
        /* The state is read under the lock; the lock is given up again for
         * every further slice. */
        const QN_UINT64 limit = DurationGetMillisec(&m_dw->qos.reliability.max_blocking_time);
        const QN_UINT64 start = NowMillis();
        // The sum is capped instead of wrapping: with the clock at 1000 and a limit of all ones,
        // plain addition would give 999, a deadline already past.
        const QN_UINT64 deadline = limit > ~0ULL - start ? ~0ULL : start + limit;
        while (isSending(sample) && NowMillis() < deadline) {
            QNThreadMutexRelease(lock);
            QNSemaphoreTakeWTime(sem, slice);
            QNThreadMutexAcquire(lock);
        }
    }

    // Restores what was found before the wait; a writer whose sends were not held open is left
    // that way.
    if (reopen) {
        DataWriterOpenSends(m_dw);
    }
    --sample->waitingRefCount;
    --m_waitingThreadCount;
    if (pub != NULL) {
        pub->waitingForAck = m_waitingThreadCount != 0;
    }
    // A post that came after the time-out but before the lock was regained is consumed here. Left
    // in place, it would wake the next thread that borrows the semaphore at once.
    while (QNSemaphoreTryTake(sem)) {
    }
    // The pointer leads into the list entry, so the semaphore has to be stored before the entry is
    // erased.
    m_semList.push_back(*sem);
    list.erase(entry);
    --m_usingSemCount;

    if (forSending) {
        if (isSending(sample)) {
            SM_DEBUG(852, "Waiting for sample %lld sending failed.", sn);
            return DDS_RETCODE_TIMEOUT;
        }
        SM_DEBUG(851, "Waiting for sample %lld sending succeeded.", sn);
        return DDS_RETCODE_OK;
    }
    // The record decides, not the semaphore. An acknowledgement that arrived just after the
    // time-out still counts as success, while a thread woken by releaseSampleWaiting because the
    // sample is being removed gets TIMEOUT unless the mark has passed it.
    if (isAcked(sample)) {
        SM_DEBUG(872, "Waiting for sample %lld acked succeeded.", sn);
        return DDS_RETCODE_OK;
    }
    SM_DEBUG(871, "Waiting for sample %lld acked failed.", sn);
    return DDS_RETCODE_TIMEOUT;
}

DDS_ReturnCode_t SampleManager::waitForSending(WriterSampleEx* sample)
{
    return waitFor(sample, true);
}

DDS_ReturnCode_t SampleManager::waitForAcked(WriterSampleEx* sample)
{
    return waitFor(sample, false);
}

// Speeds up the answer it waits for: the heartbeat timer goes to its fast period and a heartbeat
// is sent at once, then the thread sleeps in waitForAcked. The record passed in must stay valid
// over a release of the lock.
DDS_ReturnCode_t SampleManager::fastHbWait(WriterSampleEx* sample)
{
    WriterInfo& st = m_dw->statistic;
    if (m_dw->generalTimer != NULL && m_dw->heartbeatTimerEvent != NULL) {
        m_dw->generalTimer->resetEventDuration(m_dw->heartbeatTimerEvent, st.fastHbPeriod);
    }
    st.fastHbMode = true;
    DataWriterSendHeartbeat(m_dw, NULL, false, false);
    const DDS_ReturnCode_t r = waitForAcked(sample);
    // Several writers can wait at the same time and share one timer. The normal period comes back
    // when the last of them leaves; an earlier return to it would slow down the others.
    st.fastHbMode = m_ackingWaitingList.size() != 0;
    if (!st.fastHbMode && m_dw->generalTimer != NULL && m_dw->heartbeatTimerEvent != NULL) {
        m_dw->generalTimer->resetEventDuration(m_dw->heartbeatTimerEvent, st.hbPeriod);
    }
    return r;
}

// Waits for both conditions a KEEP_ALL writer needs before it may overwrite a record. A
// placeholder was not sent, so for it the acknowledgement part is enough.
DDS_ReturnCode_t SampleManager::keepAllWait(WriterSampleEx* sample, bool isPlaceholder)
{
    DDS_ReturnCode_t r = fastHbWait(sample);
    // Acknowledged is not enough: a send still in flight reads the record.
    if (r == DDS_RETCODE_OK && !isPlaceholder && isSending(sample)) {
        r = waitForSending(sample);
    }
    return r;
}

// Wakes one thread that waits for this sample's acknowledgement and tells the caller to hold back.
// The waiter still owns a pointer to the record until it has run, so a true result means the
// record must not be removed yet.
bool SampleManager::releaseSampleWaiting(WriterSampleEx* sample)
{
    if (sample->mainSubmsg != SUBMSG_DATA && sample->mainSubmsg != SUBMSG_DATAFRAG) {
        return false;
    }
    for (SampleWaitingList::iterator it = m_ackingWaitingList.begin(); it != m_ackingWaitingList.end(); ++it) {
        if (it->samplePtr->sn == sample->sn) {
            SM_DEBUG(932, "Informing sample acking waiting thread on sample %lld because sample is being removed.",
                     (long long)sample->sn.qpart);
            QNSemaphorePost(&it->sem);
            return true;
        }
    }
    return false;
}

// Empties an instance's sample list, oldest first. It returns 0 when done, 1 when a waiting thread
// was woken and 2 when a sample is still being sent. In the last two cases the samples handled so
// far are gone and the call can be repeated once the lock has been free. With leaving set, a
// sample on the wire is cut from the instance but stays in the history.
QN_INT32 SampleManager::clearInstance(InstanceInfo* inst, bool leaving)
{
    while (inst->samples.num != 0) {
        WriterSampleDataContainer* s = inst->samples.header.instNext;
        if (releaseSampleWaiting(s)) {
            return 1;
        }
        // Given back, the record (or its buffer) would be the next one taken,
        // rewritten while the send still reads it.
        const bool onWire = s->prev != NULL && isSending(s);
        if (onWire && !leaving) {
            return 2;
        }
        // The record leaves the instance first, so that the loop advances even when it is not
        // given back, and its reference is cleared so that leaveHistory does not reach for the
        // instance later. A record with no prev is outside the history, and returnSample would
        // abort on it.
        inst->samples.removeSample(s);
        s->instanceInfoRef = NULL;
        if (s->prev != NULL && !onWire) {
            returnSample(s);
        }
    }
    return 0;
}

bool SampleManager::instanceOnWire(const InstanceInfo* inst) const
{
    // Asked before an instance is deleted: its samples refer to it, and a send may still be
    // reading them.
    for (const WriterSampleDataContainer* s = inst->samples.header.instNext; s != NULL; s = s->instNext) {
        if (isSending(s)) {
            return true;
        }
    }
    return false;
}

/* ---- obtaining a record ---- */

/* Ends a case that recycles the candidate c after its wait gave r; inst is
 * named in the warnings when the case looked at one instance. */
bool SampleManager::recycle(WriterSampleDataContainer* c, bool ph, DDS_ReturnCode_t r, QN_UINT32 size,
                            const InstanceInfo* inst, WriterSampleDataContainer*& sample)
{
    const char* topic = DataWriterTopicName(m_dw);
    // Taken now because replaceSample may swap the record for another one or give it away, after
    // which c must not be read.
    const long long oldSn = (long long)c->sn.qpart;
    if (r != DDS_RETCODE_OK) {
        if (inst != NULL) {
            SM_WARN("Waiting sample (sn:%lld) space failed: %d in instance %s in DataWriter %s of topic %s", oldSn,
                    (int)r, InstanceHandleToString(&inst->instHandle), GuidToString(&m_dw->guid), topic);
        } else {
            SM_WARN("Waiting sample (sn:%lld) space failed: %d in DataWriter %s of topic %s", oldSn, (int)r,
                    GuidToString(&m_dw->guid), topic);
        }
        if (ph) {
            dropPlaceholder(c);
        }
        return false;
    }
    // A placeholder whose wait succeeded becomes the real sample through the same call. It has no
    // space and no place in the history, so replaceSample finds it too small, provides a buffer
    // and adds it to the list.
    sample = c;
    if (replaceSample(sample, size)) {
        return true;
    }
    if (inst != NULL) {
        SM_WARN("Failed to replace sample (sn:%lld) in instance %s in DataWriter %s of topic %s.", oldSn,
                InstanceHandleToString(&inst->instHandle), GuidToString(&m_dw->guid), topic);
    } else {
        SM_WARN("Failed to replace sample (sn:%lld) in DataWriter %s of topic %s.", oldSn, GuidToString(&m_dw->guid),
                topic);
    }
    return false;
}

// Delivers the record for the next write, numbered and linked into the history, in one of four
// ways: a writer without history reuses what is not being sent; an instance at its limit recycles
// one of its own samples; below the total limit a new or acknowledged record is taken; at the
// total limit a sample of whatever instance is recycled. Waits may release pubRscLock, so the
// caller cannot rely on earlier looks at the history. On failure out is untouched and no number is
// used.
DDS_ReturnCode_t SampleManager::obtainSample(InstanceInfo& inst, QN_UINT32 size, WriterSampleDataContainer*& out)
{
    const WriterInfo& st = m_dw->statistic;
    const DDS_DataWriterQos& q = m_dw->qos;
    const char* topic = DataWriterTopicName(m_dw);
    // A payload of 100 bytes asks for 104. An empty one stays at 0, which tells newSample to loan
    // no buffer at all.
    if (size != 0) {
        size += 4;
    }
    WriterSampleDataContainer* sample = NULL;
    bool ph = false;

    // What acknowledgements left in the history leaves here, on the core
    // that fills the records next, a few per write.
    returnAckedStep(WRITE_RETURN_STEP);
    if (st.noHistoryCache) {
        SM_DEBUG(670, "Trying to obtain sample with size %u. No history is needed.", size);
        // A record that a write on another thread still sends stays with it:
        // the next free one is taken, else a new one.
        WriterSampleEx* free = m_historyCache.header.next;
        while (free != NULL && isSending(free)) {
            free = free->next;
        }
        if (free != NULL) {
            sample = static_cast<WriterSampleDataContainer*>(free);
            if (!replaceSample(sample, size)) {
                SM_WARN("Failed to replace sample with size %u in DataWriter %s of topic %s.", size,
                        GuidToString(&m_dw->guid), topic);
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
        } else {
            sample = newSample(size, true);
        }
        if (sample == NULL) {
            SM_WARN("Failed to create new sample with size %u in DataWriter %s of topic %s.", size,
                    GuidToString(&m_dw->guid), topic);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    } else if ((q.history.kind == DDS_KEEP_LAST_HISTORY_QOS && inst.samples.num >= (QN_UINT32)q.history.depth) ||
               (st.keepAllHistory && inst.samples.num >= (QN_UINT32)q.resource_limits.max_samples_per_instance)) {
        // The instance is full: with depth 3 and 3 samples held, one of them has to make room even
        // if the history as a whole has space left.
        const bool keepLast = q.history.kind == DDS_KEEP_LAST_HISTORY_QOS;
        if (keepLast) {
            SM_DEBUG(671,
                     "Trying to obtain sample with size %u. Keep last, history depth %d. Instance samples %u, first "
                     "sn %lld.",
                     size, q.history.depth, inst.samples.num,
                     inst.samples.num != 0 ? (long long)inst.samples.header.instNext->sn.qpart : 0LL);
        } else {
            SM_DEBUG(673,
                     "Trying to obtain sample with size %u. Keep all, max samples per instance %d. Instance samples "
                     "%u, first sn %lld.",
                     size, q.resource_limits.max_samples_per_instance, inst.samples.num,
                     inst.samples.num != 0 ? (long long)inst.samples.header.instNext->sn.qpart : 0LL);
        }
        WriterSampleDataContainer* c = freeCandidate(&inst, ph);
        if (c == NULL) {
            SM_WARN("Failed to create new sample with size %u in DataWriter %s of topic %s.", size,
                    GuidToString(&m_dw->guid), topic);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        DDS_ReturnCode_t r = DDS_RETCODE_OK;
        if (keepLast) {
            // KEEP_LAST may overwrite a sample nobody has acknowledged, so the candidate is waited
            // for only while it is being sent. A placeholder means that other threads already wait
            // on the instance's samples, and this one waits as well.
            if (ph || isSending(c)) {
                SM_DEBUG(672, "Trying to wait sample space. Current sn %lld.", (long long)m_curMaxSeqNum.qpart);
                r = waitForSending(c);
            }
        } else if (ph || !isAcked(c) || st.fastHbMode || isSending(c)) {
            // KEEP_ALL may not lose an unacknowledged sample. The write blocks until a reader
            // confirms it, and a time-out is passed up to the caller with the old sample still in
            // the history.
            r = keepAllWait(c, ph);
        }
        if (!recycle(c, ph, r, size, &inst, sample)) {
            return r != DDS_RETCODE_OK ? r : DDS_RETCODE_OUT_OF_RESOURCES;
        }
    } else if (m_historyCache.num < (QN_UINT32)q.resource_limits.max_samples) {
        // This branch is also where an unlimited history ends up: a max_samples of -1 turns into
        // 4294967295 in the unsigned comparison, which the number of samples stays below.
        SM_DEBUG(675, "Trying to obtain sample with size %u. Resource limitation not reach. Memory used %u.", size,
                 (unsigned)m_usingSampleMem);
        const QN_UINT64 wanted = (QN_UINT64)size + m_loanUserSampleMem;
        // Above the waiting limit the write is slowed down by one wait. Its result is ignored on
        // purpose of the branch: whatever it was, the write goes on to take a record.
        if (wanted > m_dw->m_dwConfig.m_loanSampleSpaceWaitingLimit && m_historyCache.num != 0) {
            WriterSampleDataContainer* c = freeCandidate(NULL, ph);
            if (c != NULL) {
                if (ph || !isAcked(c) || isSending(c)) {
                    (void)fastHbWait(c);
                }
                // Here the placeholder served as something to wait on and is not turned into the
                // sample, so it is given back.
                if (ph) {
                    dropPlaceholder(c);
                }
            }
        }
        // Above the blocking limit the write keeps waiting. The wanted size is worked out once
        // before the loop, so the way out is through the history shrinking below two samples, a
        // candidate that is acknowledged and no longer being sent, or a lack of semaphores.
        while (wanted > m_dw->m_dwConfig.m_loanSampleSpaceBlockingLimit && m_historyCache.num >= 2) {
            WriterSampleDataContainer* c = freeCandidate(NULL, ph);
            if (c == NULL || (!ph && isAcked(c) && !isSending(c))) {
                break;
            }
            const DDS_ReturnCode_t r = fastHbWait(c);
            if (ph) {
                dropPlaceholder(c);
            }
            /* Every semaphore in use: the wait failed without giving up the
             * lock, so repeating it would spin with the lock held. */
            if (r == DDS_RETCODE_OUT_OF_RESOURCES) {
                break;
            }
        }
        WriterSampleDataContainer* oldest = getFirstSample();
        // Volatile writers owe old samples to nobody who joins late, so an acknowledged one is
        // reused before memory is asked for. If that fails the pointer is reset: replaceSample may
        // already have given the record away, and a fresh one is tried next.
        if (m_noDurability && oldest != NULL && isAcked(oldest)) {
            sample = oldest;
            if (!replaceSample(sample, size)) {
                sample = NULL;
            }
        }
        if (sample == NULL) {
            sample = newSample(size, true);
        }
        // With no memory for a new record, an acknowledged oldest sample is given up even when the
        // durability would have kept it for late readers.
        if (sample == NULL) {
            oldest = getFirstSample();
            if (oldest != NULL && isAcked(oldest)) {
                sample = oldest;
                if (!replaceSample(sample, size)) {
                    sample = NULL;
                }
            }
        }
        if (sample == NULL) {
            SM_WARN("Failed to create new sample with size %u in DataWriter %s of topic %s.", size,
                    GuidToString(&m_dw->guid), topic);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    } else {
        WriterSampleDataContainer* oldest = getFirstSample();
        SM_DEBUG(674, "Trying to obtain sample with size %u. Keep all:%d, max samples %d. Samples %u, first sn %lld.",
                 size, (int)st.keepAllHistory, q.resource_limits.max_samples, m_historyCache.num,
                 oldest != NULL ? (long long)oldest->sn.qpart : 0LL);
        /* Limits that leave no room at all: nothing to recycle or wait on. */
        if (oldest == NULL) {
            SM_WARN("Failed to create new sample with size %u in DataWriter %s of topic %s.", size,
                    GuidToString(&m_dw->guid), topic);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        WriterSampleDataContainer* c = freeCandidate(NULL, ph);
        if (c == NULL) {
            SM_WARN("Failed to create new sample with size %u in DataWriter %s of topic %s.", size,
                    GuidToString(&m_dw->guid), topic);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        DDS_ReturnCode_t r = DDS_RETCODE_OK;
        // The same rule as for a full instance: KEEP_ALL waits for acknowledgement and sending,
        // other kinds just for a send in progress.
        if (st.keepAllHistory) {
            if (ph || !isAcked(c) || st.fastHbMode || isSending(c)) {
                r = keepAllWait(c, ph);
            }
        } else if (isSending(c)) {
            r = waitForSending(c);
        }
        if (!recycle(c, ph, r, size, NULL, sample)) {
            return r != DDS_RETCODE_OK ? r : DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }

    sample->sampleState = SAMPLESTATE_UNSENT;
    // The number is assigned after the last step that can fail, so failed attempts leave no hole
    // in the sequence. Together with the UNSENT state it lets giveBackSn take the number back if
    // the write is abandoned later.
    ++m_curMaxSeqNum.qpart;
    sample->sn = m_curMaxSeqNum;
    SM_DEBUG(676, "New sample with size %u is obtained. Sn %lld, frags %u.", size, (long long)sample->sn.qpart,
             sample->pktLinkNum);
    sample->disableBatch = false;
    out = sample;
    return DDS_RETCODE_OK;
}

// Serializes the DATA header into the record's own buffer. It runs when a record is created;
// records from the spare list keep theirs, so what it writes must hold for the whole life of the
// writer. The lowest flag bit tells the receiver the byte order.
static bool WriteDataHeader(WriterSubmsgData* s, const DataWriterImpl* dw)
{
    Data d;
    memset(&d, 0, sizeof(d));
    d.m_header.m_msgKind = DATA;
    d.m_header.m_subMsgFlags = dw->statistic.littleEndian ? 0x01 : 0x00;
    d.m_writerId = dw->guid.m_entityId;
    DataSetPayloadSize(&d, 0);
    MessageBlock mb;
    if (!MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(s->dataHeaderBuf), DATA_HEADER_MINSIZE, NULL, false)) {
        return false;
    }
    return DataSerialize(&d, &mb) == 0;
}

static bool WriteDataFragHeader(WriterSubmsgDataFrag* s, const DataWriterImpl* dw, QN_UINT32 fragSize)
{
    DataFrag d;
    memset(&d, 0, sizeof(d));
    d.m_header.m_msgKind = DATA_FRAG;
    d.m_header.m_subMsgFlags = dw->statistic.littleEndian ? 0x01 : 0x00;
    // The fragment size field of DATA_FRAG has 16 bits, so the upper 16 bits travel in the extra
    // flags. A size of 70000 (0x00011170) gives the flags 0x00 and 0x01 and a field of 0x1170,
    // which is 4464.
    d.m_extraFlags[0] = (QN_UINT8)(fragSize >> 24);
    d.m_extraFlags[1] = (QN_UINT8)(fragSize >> 16);
    // Counted from behind this field, as RTPS defines it: reader id 4, writer id 4, sequence
    // number 8, first fragment 4, fragment count 2, fragment size 2 and sample size 4 make 28
    // bytes.
    d.m_octetsToInlineQos = 28;
    d.m_readerId = dw->remoteReaderId;
    d.m_writerId = dw->guid.m_entityId;
    d.m_fragInSubMsg = 1;
    d.m_fragSize = (QN_UINT16)(fragSize & 0xFFFFu);
    MessageBlock mb;
    if (!MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(s->dataFragHeaderBuf), DATAFRAG_HEADER_MINSIZE, NULL,
                          false)) {
        return false;
    }
    return DataFragSerialize(&d, &mb) == 0;
}

// Inserts the body directly behind the head, not at the end. The body records the number of links
// and the space there were before it, and the head keeps the totals. With 1000-byte fragments, the
// first body gets 1 and 1000 and the head goes to 2 and 2000; the second gets 2 and 2000, stands
// before the first, and the head shows 3 and 3000. The body's curPktSpace must be set beforehand.
void SampleManager::linkFragBody(WriterSampleEx* head, WriterSampleEx* body)
{
    body->pktNext = head->pktNext;
    body->pktPrev = head;
    body->pktHead = head;
    if (head->pktNext == NULL) {
        head->pktPrev = body;
    }
    head->pktNext = body;
    body->pktLinkNum = head->pktLinkNum;
    body->totalPktSpace = head->totalPktSpace;
    head->totalPktSpace += body->curPktSpace;
    ++head->pktLinkNum;
}

// When no further body can be had, those already added stay linked and counted. The chain is
// consistent but too short, and the callers put it on the spare list instead of using it.
bool SampleManager::growChain(WriterSampleEx* head, QN_UINT32 fragsNum)
{
    while (head->pktLinkNum < fragsNum) {
        WriterSubmsgDataFrag* body = obtainFragBody();
        if (body == NULL) {
            return false;
        }
        linkFragBody(head, body);
    }
    return true;
}

// Takes bodies from directly behind the head, so the ones linked last leave first and the counts
// stored in the remaining bodies still fit. The head itself is not removed, whatever number is
// asked for.
void SampleManager::shrinkChain(WriterSampleEx* head, QN_UINT32 fragsNum)
{
    while (head->pktLinkNum > fragsNum && head->pktNext != NULL) {
        WriterSampleEx* body = head->pktNext;
        head->pktNext = body->pktNext;
        if (head->pktNext == NULL) {
            head->pktPrev = head;
        }
        head->totalPktSpace -= body->curPktSpace;
        --head->pktLinkNum;
        body->pktNext = NULL;
        returnFragBody(static_cast<WriterSubmsgDataFrag*>(body));
    }
}

// Makes a record with room for size bytes: a chain of fragments above the fragment size, otherwise
// a single DATA record. Spares come first, then the pool. Loaning buffers can wait for
// acknowledgements and release the lock. The record is linked into the history just when asked,
// and its sequence number is left to the caller. NULL means that memory ran out.
WriterSampleDataContainer* SampleManager::newSample(QN_UINT32 size, bool addToHistoryCache)
{
    if (size > m_fragSize) {
        const QN_UINT32 fragsNum = fragsFor(size);
        SM_DEBUG(970, "Creating writer sample with frags, total size %u, frag size %u.", size, m_fragSize);
        // Takes the first spare chain that is long enough, or failing that the longest, so that
        // the fewest bodies have to be added. With chains of 2, 5 and 3 links, a need for 4 picks
        // the 5 and cuts it, and a need for 6 picks the 5 and adds one.
        SubmsgDataFragList::iterator best = m_dataFragSamples.end();
        for (SubmsgDataFragList::iterator it = m_dataFragSamples.begin(); it != m_dataFragSamples.end(); ++it) {
            if ((*it)->pktLinkNum >= fragsNum) {
                best = it;
                break;
            }
            if (best == m_dataFragSamples.end() || (*it)->pktLinkNum > (*best)->pktLinkNum) {
                best = it;
            }
        }
        WriterSubmsgDataFrag* head = NULL;
        if (best != m_dataFragSamples.end()) {
            head = *best;
            m_dataFragSamples.erase(best);
            head->sentInfoCount = 0;
            shrinkChain(head, fragsNum);
        } else {
            head = obtainFragBody();
            if (head == NULL) {
                return NULL;
            }
            // obtainFragBody leaves these three fields alone, as they differ between a head and a
            // body. As a chain of one the head points to itself, which SentRecord relies on.
            head->pktLinkNum = 1;
            head->totalPktSpace = m_fragSize;
            head->pktHead = head;
        }
        if (!growChain(head, fragsNum)) {
            // The chain stays on the spare list with the bodies it has got so far, and the next
            // large sample can continue from there.
            m_dataFragSamples.push_back(head);
            return NULL;
        }
        if (addToHistoryCache) {
            m_historyCache.addSample(head);
        }
        SM_DEBUG(971, "Creating writer sample with size %u succeeded.", size);
        return head;
    }

    SM_DEBUG(972, "Creating writer sample with size %u.", size);
    QNMemPool* pool = PoolOf(m_dw);
    WriterSubmsgData* s = NULL;
    if (m_dataSamples.size() != 0) {
        // Spares are taken from the same end at which they are returned, so the record used most
        // recently comes first and the one behind it can be fetched ahead.
        s = m_dataSamples.back();
        m_dataSamples.pop_back();
        if (m_dataSamples.size() != 0) {
            FetchAhead(m_dataSamples.back(), sizeof(WriterSubmsgData));
        }
    } else {
        void* mem = QNMalloc(pool, sizeof(WriterSubmsgData));
        if (mem == NULL) {
            SM_WARN("Alloc new sample failed.");
            return NULL;
        }
        s = new (mem) WriterSubmsgData();
        if (!WriteDataHeader(s, m_dw)) {
            s->~WriterSubmsgData();
            QNDealloc(pool, s);
            SM_WARN("Serialized Data header failed.");
            return NULL;
        }
        if (!m_dw->statistic.littleEndian) {
            WriterSampleEx::SetupSampleBigEndian(s);
        }
        // The first two send buffers are the shared RTPS header and the record's own DATA header.
        // They stay in place while the record is reused.
        s->sendBuf[0] = rtpsHeader;
        s->sendBuf[1] = s->dataHeaderNetBuf;
        s->validSendBufsNum = 2;
        s->submsgHeaderLen = DATA_HEADER_MINSIZE;
    }
    // No buffer is loaned for an empty payload or when the writer serializes on site. The pointers
    // are then cleared, because a reused record must not show space it does not have.
    if (size != 0 && !m_onSiteSerializing) {
        WriterSampleEx::SampleBuf* buf = loanSampleSpace(size, true);
        if (buf == NULL) {
            keepSpare(s);
            return NULL;
        }
        s->sampleBuf = buf;
        s->curPktSpace = s->totalPktSpace = buf->len;
    } else {
        s->sampleBuf = NULL;
        s->curPktSpace = s->totalPktSpace = 0;
    }
    if (addToHistoryCache) {
        m_historyCache.addSample(s);
    }
    SM_DEBUG(973, "Creating writer sample with size %u succeeded.", size);
    return s;
}

// Takes a record out of the history and out of its instance. The cursor steps back to the previous
// record first, while the link is still there; otherwise the next acknowledgement would start from
// a recycled record. A prev of NULL means the record is in no list, so calling this twice does no
// harm.
void SampleManager::leaveHistory(WriterSampleEx* sample)
{
    if (m_lastAckedSample == sample) {
        m_lastAckedSample = sample->prev;
    }
    if (sample->prev != NULL) {
        m_historyCache.removeSample(sample);
    }
    if (sample->instanceInfoRef != NULL) {
        WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(sample);
        if (d->instPrev != NULL) {
            sample->instanceInfoRef->samples.removeSample(d);
        }
        sample->instanceInfoRef = NULL;
    }
}

// Detaches the record whose send buffers were appended to this sample's. With 5 valid buffers of
// which 2 came from the union, 3 remain. A DATA record is destroyed directly, since returnSample
// insists on finding it in the history; other kinds go back through returnSample.
void SampleManager::giveBackUnion(WriterSampleEx* sample)
{
    WriterSampleEx* u = sample->unionSample;
    if (u == NULL) {
        return;
    }
    if (u->mainSubmsg == SUBMSG_DATA) {
        destroyDataSubmsg(static_cast<WriterSubmsgData*>(u));
    } else {
        returnSample(u);
    }
    sample->validSendBufsNum -= sample->unionSampleNum;
    sample->unionSample = NULL;
    sample->unionSampleNum = 0;
}

void SampleManager::freeSpaceOf(WriterSampleDataContainer* sample)
{
    if (sample->sampleBuf != NULL) {
        returnSampleSpace(sample->sampleBuf);
        sample->sampleBuf = NULL;
    }
    // Zero space is what makes replaceSample loan a new buffer for the next payload.
    sample->curPktSpace = sample->totalPktSpace = 0;
}

// Refits a used record for a new payload and links it into the history again. The pointer is both
// input and output, as a plain record and a chain can be exchanged for one another. After a
// failure the old record may already be on a spare list, so the caller must drop the pointer. The
// exception is a record still being sent, which is refused before anything has changed.
bool SampleManager::replaceSample(WriterSampleDataContainer*& sample, QN_UINT32 size)
{
    const long long oldSn = (long long)sample->sn.qpart;
    const unsigned oldLen = sample->userDataLen;
    SM_DEBUG(990, "Replacing writer sample %lld with size %u by new sample size %u.", oldSn, oldLen, size);
    if (isSending(sample)) {
        SM_DEBUG(991, "Replacing writer sample %lld failed because sample is sending.", oldSn);
        return false;
    }
    if (m_enableBatch && sample->mainSubmsg == SUBMSG_DATA) {
        WriterSubmsgDataBatch* batch = static_cast<WriterSubmsgData*>(sample)->batchSample;
        if (batch != NULL) {
            // A batch lists its samples, so it has to go before one of them is rewritten.
            // Returning it clears the batchSample pointers of the samples in it.
            returnSample(batch);
        }
    }
    leaveHistory(sample);
    giveBackUnion(sample);

    const QN_UINT32 T = sample->totalPktSpace;
    const QN_UINT32 F = m_fragSize;
    const bool isData = sample->mainSubmsg == SUBMSG_DATA;
    const bool isFrag = sample->mainSubmsg == SUBMSG_DATAFRAG;
    // Nothing to fit: either the writer does not check sizes and the record already has space, or
    // the payload is not kept in a loaned buffer at all.
    if ((!m_sizeCheck && T > 0) || m_onSiteSerializing) {
        SM_DEBUG(992,
                 "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing need to be "
                 "cheanged.",
                 oldSn, oldLen, size);
    } else if (T < size) {
        // Too little space. With fragments of 1000 bytes, a plain record of 400 gets a bigger
        // buffer for a payload of 900 and is exchanged for a chain for one of 2500.
        if (isData && size > F) {
            // Spare DATA records carry no buffer: newSample overwrites the pointer without looking
            // at it, so a buffer left here would be lost and stay counted as in use.
            freeSpaceOf(sample);
            keepSpare(static_cast<WriterSubmsgData*>(sample));
            sample = newSample(size, true);
            if (sample == NULL) {
                return false;
            }
            SM_DEBUG(1003,
                     "Replacing writer sample %lld with size %u by new sample size %u succeeded, sample space "
                     "increased.",
                     oldSn, oldLen, size);
        } else if (isData) {
            freeSpaceOf(sample);
            WriterSampleEx::SampleBuf* buf = loanSampleSpace(size, true);
            if (buf == NULL) {
                keepSpare(static_cast<WriterSubmsgData*>(sample));
                return false;
            }
            sample->sampleBuf = buf;
            sample->curPktSpace = sample->totalPktSpace = buf->len;
            SM_DEBUG(1002, "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing changed.",
                     oldSn, oldLen, size);
        } else if (isFrag && size <= F) {
            m_dataFragSamples.push_back(static_cast<WriterSubmsgDataFrag*>(sample));
            sample = newSample(size, true);
            if (sample == NULL) {
                return false;
            }
            SM_DEBUG(1004, "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing changed.",
                     oldSn, oldLen, size);
        } else if (isFrag) {
            // A chain is enlarged in place, keeping the bodies and buffers it has. If that fails
            // it becomes a spare as it stands.
            if (!growChain(sample, fragsFor(size))) {
                m_dataFragSamples.push_back(static_cast<WriterSubmsgDataFrag*>(sample));
                SM_DEBUG(1005, "Replacing writer sample %lld failed because failed to create new frag sample.", oldSn);
                return false;
            }
            SM_DEBUG(1007, "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing changed.",
                     oldSn, oldLen, size);
        } else {
            SM_FATAL("Replacing writer sample %lld failed because of invalid sample type.", oldSn);
        }
    } else if (T - size > F && isFrag && size > F) {
        // The chain has more than one fragment to spare. With fragments of 1000 bytes, a chain of
        // 5000 for a payload of 2500 is cut, while one of 3000 has 500 left over and is kept. The
        // difference cannot wrap, since the case of too little space was handled before.
        const QN_UINT32 before = sample->pktLinkNum;
        shrinkChain(sample, fragsFor(size));
        SM_DEBUG(997,
                 "Replacing writer sample %lld with size %u by new sample size %u succeeded, decreased %u link node.",
                 oldSn, oldLen, size, before - sample->pktLinkNum);
    } else if (T - size > F && isFrag) {
        // The payload now fits a plain record, so the whole chain becomes a spare and keeps its
        // buffers for the next large sample.
        m_dataFragSamples.push_back(static_cast<WriterSubmsgDataFrag*>(sample));
        sample = newSample(size, true);
        if (sample == NULL) {
            SM_DEBUG(995, "Replacing writer sample %lld failed because failed to create new sample.", oldSn);
            return false;
        }
        SM_DEBUG(996, "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing changed.",
                 oldSn, oldLen, size);
    } else if (isData && T > 4 * (QN_UINT64)size) {
        // A buffer more than four times too big is exchanged: 1000 bytes are given up for a
        // payload of 200 but kept for one of 300. The product is formed in 64 bits so that a large
        // size cannot wrap.
        freeSpaceOf(sample);
        /* A record reused for no payload keeps no space at all. */
        if (size != 0) {
            WriterSampleEx::SampleBuf* buf = loanSampleSpace(size, true);
            if (buf == NULL) {
                keepSpare(static_cast<WriterSubmsgData*>(sample));
                SM_DEBUG(998, "Replacing writer sample %lld failed because failed to obtain space for new sample.",
                         oldSn);
                return false;
            }
            sample->sampleBuf = buf;
            sample->curPktSpace = sample->totalPktSpace = buf->len;
        }
        SM_DEBUG(1000,
                 "Replacing writer sample %lld with size %u by new sample size %u succeeded, sample space decreased.",
                 oldSn, oldLen, size);
    } else {
        SM_DEBUG(1001, "Replacing writer sample %lld with size %u by new sample size %u succeeded, nothing changed.",
                 oldSn, oldLen, size);
    }
    // leaveHistory took the record out above, whereas one from newSample is already linked. The
    // prev pointer tells them apart, and adding a record twice would corrupt the list.
    if (sample->prev == NULL) {
        m_historyCache.addSample(sample);
    }
    sample->sentInfoCount = 0;
    return true;
}

/* ---- returning records ---- */

void SampleManager::giveBackSn(const WriterSampleEx* sample)
{
    // Number 42 is taken back if it is the newest and was not sent, and the next write uses it
    // again, leaving no gap for readers to ask about. Once 43 has been given out, or 42 has been
    // sent, the number stays used.
    if (sample->sampleState == SAMPLESTATE_UNSENT && sample->sn == m_curMaxSeqNum) {
        --m_curMaxSeqNum.qpart;
    }
}

void SampleManager::dropExtraBuf(WriterSampleEx* sample)
{
    if (sample->extraBuf != NULL) {
        returnSampleSpace(sample->extraBuf);
        sample->extraBuf = NULL;
    }
}

// Releases what the record owns and then the record. It was built in pool memory with placement
// new, so the destructor is called by hand. The record must already be out of the history and the
// instance list, as no list is touched here.
void SampleManager::destroyDataSubmsg(WriterSubmsgData* sample)
{
    QNMemPool* pool = PoolOf(m_dw);
    if (sample->sampleBuf != NULL) {
        returnSampleSpace(sample->sampleBuf);
        sample->sampleBuf = NULL;
    }
    dropExtraBuf(sample);
    if (m_dw->isUserForward && sample->infoDstPtrContent != NULL) {
        QNDealloc(pool, sample->infoDstPtrContent);
        sample->infoDstPtrContent = NULL;
        sample->infoDstPtrLen = 0;
    }
    sample->~WriterSubmsgData();
    QNDealloc(pool, sample);
}

void SampleManager::destroyFragChain(WriterSampleEx* head)
{
    QNMemPool* pool = PoolOf(m_dw);
    WriterSampleEx* r = head;
    while (r != NULL) {
        // Read before the record is freed, since the link is part of it.
        WriterSampleEx* next = r->pktNext;
        WriterSubmsgDataFrag* f = static_cast<WriterSubmsgDataFrag*>(r);
        giveBackUnion(f);
        if (f->sampleBuf != NULL) {
            returnSampleSpace(f->sampleBuf);
        }
        if (f->extraBuf != NULL) {
            returnSampleSpace(f->extraBuf);
        }
        if (m_dw->isUserForward && f->infoDstPtrContent != NULL) {
            QNDealloc(pool, f->infoDstPtrContent);
        }
        f->~WriterSubmsgDataFrag();
        QNDealloc(pool, f);
        r = next;
    }
}

void SampleManager::destroyBatch(WriterSubmsgDataBatch* b)
{
    QNMemPool* pool = PoolOf(m_dw);
    for (QN_UINT32 i = 0; i < b->sampleInfoList.size(); ++i) {
        QNDealloc(pool, b->sampleInfoList[i].content);
    }
    if (b->extraBuf != NULL) {
        returnSampleSpace(b->extraBuf);
    }
    b->~WriterSubmsgDataBatch();
    QNDealloc(pool, b);
}

template <class List, class Rec>
static void KeepOrFree(List& list, Rec* rec, QNMemPool* pool)
{
    if (list.size() > SampleManager::MAX_SPARE_CONTROL_SAMPLES) {
        rec->~Rec();
        QNDealloc(pool, rec);
    } else {
        list.push_back(rec);
    }
}

// Takes back a record of whatever kind and files it for reuse or frees it. Samples and batches
// must be in their history, otherwise the process stops, because a second return would put one
// record on a spare list twice. The record belongs to this manager again afterwards, and the
// caller must not read it.
void SampleManager::returnSample(WriterSampleEx* sample)
{
    QNMemPool* pool = PoolOf(m_dw);
    switch (sample->mainSubmsg) {
    case SUBMSG_DATA: {
        WriterSubmsgData* d = static_cast<WriterSubmsgData*>(sample);
        giveBackUnion(d);
        dropExtraBuf(d);
        SM_DEBUG(730, "Returning sample with sn %lld, length %u.", (long long)d->sn.qpart, d->userDataLen);
        if (d->prev == NULL) {
            SM_FATAL("Returning sample %lld that is not in the history.", (long long)d->sn.qpart);
        }
        giveBackSn(d);
        if (m_enableBatch && d->batchSample != NULL) {
            // Returning one sample ends its whole batch; the other samples stay in the history but
            // no longer point to it. returnAcked asks batchStillWanted first for this reason.
            returnSample(d->batchSample);
        }
        leaveHistory(d);
        freeSpaceOf(d);
        if (m_dataSamples.size() < SpareLimit(m_dw->m_dwConfig.m_maxSpareSamples, HistoryBound(m_dw))) {
            keepSpare(d);
        } else {
            destroyDataSubmsg(d);
        }
        break;
    }
    case SUBMSG_DATAFRAG: {
        WriterSubmsgDataFrag* f = static_cast<WriterSubmsgDataFrag*>(sample);
        SM_DEBUG(731, "Returning sample frag with sn %lld, length %u.", (long long)f->sn.qpart, f->userDataLen);
        if (f->prev == NULL) {
            SM_FATAL("Returning sample %lld that is not in the history.", (long long)f->sn.qpart);
        }
        giveBackSn(f);
        leaveHistory(f);
        // A chain kept as a spare holds on to its buffers, which go on counting as used memory.
        // Above the limit it is destroyed instead, and its buffers return to the free list where
        // plain samples can use them too.
        if (m_usingSampleMem > FRAG_CHAIN_KEEP_LIMIT) {
            destroyFragChain(f);
        } else {
            m_dataFragSamples.push_back(f);
        }
        break;
    }
    case SUBMSG_HB:
        SM_DEBUG(734, "Returning heartbeat on address %p.", (void*)sample);
        dropExtraBuf(sample);
        KeepOrFree(m_hbSamples, static_cast<WriterSubmsgHb*>(sample), pool);
        break;
    case SUBMSG_GAP:
        SM_DEBUG(735, "Returning gap on address %p.", (void*)sample);
        dropExtraBuf(sample);
        KeepOrFree(m_gapSamples, static_cast<WriterSubmsgGap*>(sample), pool);
        break;
    case SUBMSG_HBBATCH:
        SM_DEBUG(733, "Returning heartbeatbatch on address %p.", (void*)sample);
        dropExtraBuf(sample);
        KeepOrFree(m_hbBatchSamples, static_cast<WriterSubmsgHbBatch*>(sample), pool);
        break;
    case SUBMSG_DATABATCH: {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(sample);
        SM_DEBUG(732, "Returning sample batch with sn %lld, length %u.", (long long)b->sn.qpart, b->samplesTotalLen);
        if (b->prev == NULL) {
            SM_FATAL("Returning batch %lld that is not in the batch history.", (long long)b->sn.qpart);
        }
        if (m_lastAckedSample == b) {
            m_lastAckedSample = b->prev;
        }
        if (b->sampleState == SAMPLESTATE_UNSENT && b->sn == m_curMaxBatchSeqNum) {
            --m_curMaxBatchSeqNum.qpart;
        }
        m_batchSamples.removeSample(b);
        // The samples outlive the batch in the history, so their pointers to it are cleared before
        // it can be reused or freed.
        for (QN_UINT32 i = 0; i < b->batchedSamples.size(); ++i) {
            b->batchedSamples[i]->batchSample = NULL;
        }
        b->batchedSamples.clear();
        // One entry and its content stay for the next use of the batch; destroyBatch frees that
        // last one.
        while (b->sampleInfoList.size() > 1) {
            QNDealloc(pool, b->sampleInfoList.back().content);
            b->sampleInfoList.pop_back();
        }
        m_batchSpareSamples.push_back(b);
        const QN_UINT32 keep =
            SpareLimit(m_dw->m_dwConfig.m_maxSpareSamples, m_dw->qos.writer_resource_limits.max_batches);
        // Surplus batches leave from the front, so the ones returned longest ago are destroyed
        // first.
        while (m_batchSpareSamples.size() > keep) {
            WriterSubmsgDataBatch* oldest = m_batchSpareSamples.front();
            m_batchSpareSamples.pop_front();
            destroyBatch(oldest);
        }
        break;
    }
    default:
        SM_FATAL("Trying to return unknown message(%d) on address %p.", (int)sample->mainSubmsg, (void*)sample);
    }
}

/* ---- sample space and fragment bodies ---- */

WriterSampleEx::SampleBuf* SampleManager::loanSampleSpace(QN_UINT32 size, bool needWaiting)
{
    SM_DEBUG(910, "Loaning sample space %u, using space %u, free space %u.", size, (unsigned)m_usingSampleMem,
             (unsigned)m_freeSampleMem);
    // Counted as loaned before the search, because the waits below can release the lock. A failed
    // allocation takes the count back.
    ++m_sampleSpaceLoanCounter;
    ++m_sampleSpaceInUsed;
    for (WriterSampleEx::SampleBuf* b = m_sampleSpaceHeader.next; b != &m_sampleSpaceHeader; b = b->next) {
        // The length has to match exactly: a request for 100 bytes is not served by a free buffer
        // of 104. The miss counter grows by one for each buffer passed over, not for each request.
        if (b->len == size) {
            // The neighbour is looked at before unlinking, which clears the link. It is the likely
            // choice for the next write of the same size.
            if (b->next != &m_sampleSpaceHeader) {
                FetchAhead(b->next, sizeof(*b) + size);
            }
            BufUnlink(b);
            m_usingSampleMem += size;
            m_freeSampleMem -= size;
            --m_sampleSpaceNotUsed;
            return b;
        }
        ++m_sampleSpaceLoanMissCounter;
    }
    const QNDDSSystemDataWriterConfig& cfg = m_dw->m_dwConfig;
    // Above the waiting limit the thread waits once for the oldest sample; from the blocking limit
    // on it repeats waits that time out and steps over samples already acknowledged. The limits
    // delay an allocation but do not refuse it: whatever the waits gave, the code goes on to ask
    // the pool.
    if (needWaiting && m_usingSampleMem + size > cfg.m_sampleSpaceWaitingLimit && m_historyCache.num != 0) {
        WriterSampleEx* s = m_historyCache.header.next;
        if (m_usingSampleMem + size >= cfg.m_sampleSpaceBlockingLimit) {
            while (s != NULL && m_usingSampleMem + size > cfg.m_sampleSpaceBlockingLimit && m_historyCache.num > 1) {
                if (isAcked(s)) {
                    s = s->next;
                    continue;
                }
                const DDS_ReturnCode_t r = fastHbWait(s);
                /* Also stop when no semaphore was free: the lock was never given up. */
                if (r == DDS_RETCODE_OK || r == DDS_RETCODE_OUT_OF_RESOURCES) {
                    break;
                }
            }
        } else if (!isAcked(s)) {
            (void)fastHbWait(s);
        }
    }
    // Header and payload share one block, and buf points right behind the header. Freeing the
    // header therefore frees the payload too, and buf must not be freed by itself.
    void* mem = QNMalloc(PoolOf(m_dw), (unsigned)(sizeof(WriterSampleEx::SampleBuf) + size));
    if (mem == NULL) {
        --m_sampleSpaceInUsed;
        return NULL;
    }
    WriterSampleEx::SampleBuf* b = static_cast<WriterSampleEx::SampleBuf*>(mem);
    b->buf = reinterpret_cast<char*>(b + 1);
    b->len = size;
    b->resLen = 0;
    b->ref = 0;
    b->prev = b->next = NULL;
    m_usingSampleMem += size;
    ++m_sampleSpaceLoanAllocCounter;
    SM_DEBUG(911, "Loaning sample space %u succeeded on address %p, using space %u, free space %u.", size, (void*)b,
             (unsigned)m_usingSampleMem, (unsigned)m_freeSampleMem);
    return b;
}

void SampleManager::returnSampleSpace(WriterSampleEx::SampleBuf* buf)
{
    // A writer that serializes on site gets no buffer from newSample, so there is nothing to take
    // back or count.
    if (m_onSiteSerializing || buf == NULL) {
        return;
    }
    SM_DEBUG(931, "Returning sample space %u on address %p, using space %u, free space %u.", buf->len, (void*)buf,
             (unsigned)m_usingSampleMem, (unsigned)m_freeSampleMem);
    // A loaned space is on no list: giving it back touches no other space,
    // which the writing thread may be filling on another core.
    BufPushFront(&m_sampleSpaceHeader, buf);
    ++m_sampleSpaceNotUsed;
    --m_sampleSpaceInUsed;
    m_usingSampleMem -= buf->len;
    m_freeSampleMem += buf->len;
    // One buffer has come in, so dropping one is enough to hold the limit. It is taken from the
    // tail, the place of the buffer unused for longest.
    if (m_sampleSpaceNotUsed > SpareLimit(MAX_FREE_SAMPLE_SPACES, HistoryBound(m_dw))) {
        WriterSampleEx::SampleBuf* last = m_sampleSpaceHeader.prev;
        BufUnlink(last);
        m_freeSampleMem -= last->len;
        --m_sampleSpaceNotUsed;
        QNDealloc(PoolOf(m_dw), last);
    }
}

// Provides a fragment with a buffer of the fragment size and its header already written. The
// result is on no list, and its links and space are set, but the link count and the chain head are
// left to the caller. NULL is returned when memory runs out, with the lists still consistent.
WriterSubmsgDataFrag* SampleManager::obtainFragBody()
{
    if (m_onSiteSerializing) {
        SM_FATAL("Fragment bodies are never used by DataWriter %s, which serializes on site.",
                 GuidToString(&m_dw->guid));
    }
    SM_DEBUG(1010, "Obtaining frag body, frag size %u, free frag bodies %u.", m_fragSize,
             (unsigned)m_dataFragBodies.size());
    WriterSubmsgDataFrag* body = NULL;
    if (m_dataFragBodies.size() != 0) {
        // The body is removed from the list only after it has its buffer, so a failed loan leaves
        // it where it was.
        body = m_dataFragBodies.front();
        if (body->sampleBuf == NULL) {
            WriterSampleEx::SampleBuf* buf = loanSampleSpace(m_fragSize, true);
            if (buf == NULL) {
                return NULL;
            }
            body->sampleBuf = buf;
            if (body->validSendBufsNum < WriterSampleEx::DEFAULT_SENDBUF_LEN) {
                QNNetBuf& e = body->sendBuf[body->validSendBufsNum++];
                e.content = buf->buf;
                e.length = buf->len;
                body->userData = &e;
            }
        }
        body->sampleContent |= USER_DATA;
        m_dataFragBodies.pop_front();
    } else {
        QNMemPool* pool = PoolOf(m_dw);
        void* mem = QNMalloc(pool, sizeof(WriterSubmsgDataFrag));
        if (mem == NULL) {
            return NULL;
        }
        body = new (mem) WriterSubmsgDataFrag();
        if (!WriteDataFragHeader(body, m_dw, m_fragSize)) {
            body->~WriterSubmsgDataFrag();
            QNDealloc(pool, body);
            return NULL;
        }
        if (!m_dw->statistic.littleEndian) {
            WriterSampleEx::SetupSampleBigEndian(body);
        }
        body->sendBuf[0] = rtpsHeader;
        body->sendBuf[1] = body->dataHeaderNetBuf;
        body->validSendBufsNum = 2;
        body->submsgHeaderLen = DATAFRAG_HEADER_MINSIZE;
        WriterSampleEx::SampleBuf* buf = loanSampleSpace(m_fragSize, true);
        if (buf == NULL) {
            // A new body without a buffer is kept. The next call finds it in the branch above,
            // where the buffer goes into the third send slot because two are in use.
            m_dataFragBodies.push_back(body);
            return NULL;
        }
        body->sampleBuf = buf;
        body->sendBuf[2].content = buf->buf;
        body->sendBuf[2].length = buf->len;
        body->validSendBufsNum = 3;
        body->sampleContent = USER_DATA;
        body->userData = &body->sendBuf[2];
    }
    body->pktNext = NULL;
    body->pktPrev = NULL;
    body->curPktSpace = m_fragSize;
    return body;
}

// A body taken out of a chain keeps its buffer, ready for the next obtainFragBody. What was
// piggybacked on it is returned first, so that the stored body has just its own send buffers.
void SampleManager::returnFragBody(WriterSubmsgDataFrag* body)
{
    SM_DEBUG(1030, "Returning frag body, frag size %u, free frag bodies %u.", m_fragSize,
             (unsigned)m_dataFragBodies.size());
    if (body->unionSample != NULL) {
        returnSample(body->unionSample);
        body->validSendBufsNum -= body->unionSampleNum;
        body->unionSample = NULL;
        body->unionSampleNum = 0;
    }
    m_dataFragBodies.push_back(body);
}

/* ---- not-alive instances ---- */

void SampleManager::addNotaliveInstance(const QNSequenceNumber& sn, InstanceInfo* inst)
{
    // An instance may have one entry here, filed under its latest number. The search starts again
    // after an erase because the iterator is no longer valid then.
    bool erased = true;
    while (erased) {
        erased = false;
        for (NotaliveInstanceList::iterator it = m_notaliveInstances.begin(); it != m_notaliveInstances.end(); ++it) {
            if (it->second == inst) {
                m_notaliveInstances.erase(it);
                erased = true;
                break;
            }
        }
    }
    // An instance already waiting for deletion is not listed a second time, as two entries would
    // lead to deleting it twice.
    if (m_deletingInstances.find(inst) != m_deletingInstances.end()) {
        return;
    }
    m_notaliveInstances[sn] = inst;
}

// Timer callback that deletes the instances sampleAcked has marked. Being static, it finds the
// manager through the writer in the event's parameter. It does the work under the writer's lock
// and leaves what cannot be deleted now for a later tick.
QN_INT32 SampleManager::removeNotaliveInstance(QNTIMER_TRIG_TYPE trigType, QNTimerUserEvent* event)
{
    if (trigType == DELETING) {
        return 0;
    }
    DataWriterImpl* dw = event != NULL ? static_cast<DataWriterImpl*>(event->param) : NULL;
    if (dw == NULL) {
        return -1;
    }
    // Once removed, the writer may be freed by the time the lock is had:
    // nothing of it is read before the removal is looked at.
    QNThreadMutex* lock = DataWriterEventLock(event);
    if (lock == NULL) {
        return 0;
    }
    QNThreadMutexAcquire(lock);
    SampleManager* self = QNTimerEventRemoved(event) ? NULL : dw->sampleManager;
    if (self == NULL) {
        QNThreadMutexRelease(lock);
        return 0;
    }
    // Finished instances are gathered first and erased after the walk, so the set does not change
    // while it is being iterated.
    DeletingInstanceList done;
    for (DeletingInstanceList::iterator it = self->m_deletingInstances.begin();
         it != self->m_deletingInstances.end(); ++it) {
        InstanceInfo* inst = *it;
        if (!inst->deleted) {
            continue;
        }
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(950, DataWriterTopicName(dw), &dw->guid)) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ADMIN_INFO, &dw->guid, DataWriterTopicName(dw), 950, "SampleManager.cpp",
                           __FUNCTION__, __LINE__, "Deleting instance %s.", InstanceHandleToString(&inst->instHandle));
            QNLogReleaseLock();
        }
        // The instance has come back to life since it was marked: it leaves the list but is not
        // deleted.
        if (inst->alive) {
            done.insert(inst);
            continue;
        }
        // A sample of it is still on the wire: a later tick deletes it.
        if (self->instanceOnWire(inst)) {
            continue;
        }
        dw->instances.erase(inst->instHandle);
        // Copied because the instance, and the handle in it, may be gone after the call; the
        // warning prints the copy. If the deletion fails, the instance stays in the set and is
        // tried again.
        const DDS_InstanceHandle_t handle = inst->instHandle;
        if (DataWriterDeleteInstance(inst) != 0) {
            SM_WARN("Instance %s not deleted, try again later.", InstanceHandleToString(&handle));
        } else {
            done.insert(inst);
        }
    }
    for (DeletingInstanceList::iterator it = done.begin(); it != done.end(); ++it) {
        self->m_deletingInstances.erase(*it);
    }
    QNThreadMutexRelease(dw->pubRscLock);
    return 0;
}

/* ---- acknowledgements ---- */

void SampleManager::sampleAcked(const QNSequenceNumber& sn, QN_UINT32 returnAtMost)
{
    // Continues from where the last acknowledgement stopped rather than from the oldest sample.
    // With 5, 6, 7 and 8 in the history and the cursor on 5, a mark of 7 stops at 7, which the
    // other overload then treats as acknowledged. A mark of 10 runs off the end: the cursor goes
    // back to the header, and the mark is kept in m_maxAckedSn although no record carries it.
    WriterSampleEx* c = m_lastAckedSample;
    while (c != NULL && c->sn < sn) {
        // A batch wholly below the mark is passed in one step: its samples
        // lie side by side in the history, and each is a cache miss here.
        const WriterSampleEx* last = c != &m_historyCache.header ? batchLast(c) : NULL;
        c = (last != NULL && last->sn < sn ? last : c)->next;
    }
    if (c == NULL) {
        c = &m_historyCache.header;
    }
    m_lastAckedSample = c;
    if (c == &m_historyCache.header) {
        if (m_maxAckedSn < sn) {
            m_maxAckedSn = sn;
        }
        // No record left to mark, but the mark has passed what the waiters
        // wait for: a writer waiting for all acknowledgements would
        // otherwise sleep until its time-out, since later acknowledgements
        // of the same numbers change nothing.
        postAckWaiters();
        if (m_isWaitingForAllAcked && !(m_maxAckedSn < m_curMaxSeqNum)) {
            SM_DEBUG(777, "Informing all acked waiting thread.");
            QNSemaphorePost(&m_allAckedWaitingSem);
        }
        return;
    }
    sampleAcked(c, returnAtMost);
}

// Gives the last sample of the batch that this sample belongs to, or NULL when it is not batched.
// The caller must not pass the list header, which is no DATA record although it has the same base
// type.
const WriterSampleEx* SampleManager::batchLast(const WriterSampleEx* sample) const
{
    if (!m_enableBatch || sample->mainSubmsg != SUBMSG_DATA) {
        return NULL;
    }
    const WriterSubmsgDataBatch* b = static_cast<const WriterSubmsgData*>(sample)->batchSample;
    return b != NULL ? b->lastSample : NULL;
}

bool SampleManager::batchStillWanted(const WriterSampleEx* sample, const QNSequenceNumber& below) const
{
    // Returning a sample returns its whole batch: a batch with numbers the
    // mark has not passed must stay for the repairs and acknowledgements
    // that name it.
    if (!m_enableBatch || sample->mainSubmsg != SUBMSG_DATA) {
        return false;
    }
    const WriterSubmsgDataBatch* b = static_cast<const WriterSubmsgData*>(sample)->batchSample;
    // With a batch of 11 to 20 and a mark of 15, the batch stays whole, samples 11 to 14 included;
    // once the mark passes 20 it can go.
    return b != NULL && !(b->lastSn < below);
}

void SampleManager::noReliableReaders()
{
    // Nobody is left to acknowledge: a wait for all acknowledgements is over.
    if (m_isWaitingForAllAcked) {
        QNSemaphorePost(&m_allAckedWaitingSem);
    }
}

QNSequenceNumber SampleManager::lowestWaited() const
{
    // Starts at the largest number, so that with no waiting threads the result sets no limit and
    // the callers' minimum with the acknowledged mark picks the mark.
    QNSequenceNumber minWaiting(0x7FFFFFFFFFFFFFFFLL);
    const SampleWaitingList* lists[2] = {&m_sendingWaitingList, &m_ackingWaitingList};
    for (int l = 0; l < 2; ++l) {
        for (SampleWaitingList::const_iterator it = lists[l]->begin(); it != lists[l]->end(); ++it) {
            if (it->samplePtr->sn < minWaiting) {
                minWaiting = it->samplePtr->sn;
            }
        }
    }
    return minWaiting;
}

// Returns a few acknowledged samples from the writing thread. With a mark of 50 and a thread
// waiting on 30, samples below 30 may go; the waited one must stay because the waiter holds a
// pointer to it. Writers that keep samples for late readers return nothing here.
void SampleManager::returnAckedStep(QN_UINT32 atMost)
{
    if (!m_noDurability || m_historyCache.num <= MIN_KEPT_VOLATILE_SAMPLES) {
        return;
    }
    QNSequenceNumber below = lowestWaited();
    if (m_maxAckedSn < below) {
        below = m_maxAckedSn;
    }
    returnAcked(below, atMost);
}

void SampleManager::returnAcked(const QNSequenceNumber& minWaiting, QN_UINT32 atMost)
{
    WriterSampleEx* oldest = NULL;
    // Works from the oldest end and stops at the first record that has to stay, so no holes appear
    // in the history. The comparison is strict: the sample that carries the mark itself remains.
    // The bounded count keeps a single call short even after a large acknowledgement.
    for (QN_UINT32 n = 0; n < atMost && m_historyCache.num > MIN_KEPT_VOLATILE_SAMPLES &&
                          (oldest = m_historyCache.header.next) != NULL && oldest->sn < minWaiting &&
                          !batchStillWanted(oldest, minWaiting) && !isSending(oldest);
         ++n) {
        if (oldest->next != NULL) {
            FetchAhead(oldest->next, sizeof(WriterSubmsgData));
        }
        returnSample(oldest);
    }
}

// Wakes the threads whose sample the mark has reached, those waiting for sending included; waitFor
// checks the state again after waking. The entries stay in the lists until their threads have run,
// so the number returned still covers them and protects their records from being returned in the
// meantime.
QNSequenceNumber SampleManager::postAckWaiters()
{
    SampleWaitingList* lists[2] = {&m_sendingWaitingList, &m_ackingWaitingList};
    for (int l = 0; l < 2; ++l) {
        for (SampleWaitingList::iterator it = lists[l]->begin(); it != lists[l]->end(); ++it) {
            const QNSequenceNumber& wsn = it->samplePtr->sn;
            if (!(m_maxAckedSn < wsn)) {
                if (l == 0) {
                    SM_DEBUG(774, "Informing sample sending waiting thread on sample %lld.", (long long)wsn.qpart);
                } else {
                    SM_DEBUG(775, "Informing sample acking waiting thread on sample %lld.", (long long)wsn.qpart);
                }
                QNSemaphorePost(&it->sem);
            }
        }
    }
    return lowestWaited();
}

// Handles the acknowledgement of one record. Control records go straight back to their spares; for
// samples it advances the mark, wakes waiters, queues finished instances for deletion and returns
// old records. Control comes here from the search by number and, for piggybacked records, from the
// function itself.
void SampleManager::sampleAcked(WriterSampleEx* sample, QN_UINT32 returnAtMost)
{
    if (inFlight(sample)) {
        // The send path still reads the record and its piggybacked
        // heartbeat: its completion (sampleSent) acknowledges it.
        QNSequenceNumber sn = sample->sn;
        if (sample->mainSubmsg == SUBMSG_DATABATCH) {
            const WriterSubmsgDataBatch* b = static_cast<const WriterSubmsgDataBatch*>(sample);
            if (b->lastSample != NULL) {
                sn = b->lastSample->sn;
            }
        }
        // Control records do not stand for a written sample, so they must not move the mark.
        const bool control = sample->mainSubmsg == SUBMSG_HB || sample->mainSubmsg == SUBMSG_GAP ||
                             sample->mainSubmsg == SUBMSG_HBBATCH;
        if (!control && m_maxAckedSn < sn) {
            m_maxAckedSn = sn;
        }
        return;
    }
    if (sample->unionSample != NULL) {
        WriterSampleEx* u = sample->unionSample;
        // Detached before the nested call, which returns the piggybacked record to its spare list.
        // If the sample still pointed to it, giveBackUnion would return it a second time.
        sample->validSendBufsNum -= sample->unionSampleNum;
        sample->unionSample = NULL;
        sample->unionSampleNum = 0;
        sampleAcked(u);
    }
    sample->sampleState = SAMPLESTATE_ACKED;
    QNSequenceNumber sn = sample->sn;
    switch (sample->mainSubmsg) {
    case SUBMSG_HB:
        SM_DEBUG(770, "Informing heartbeat on address %p acked.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_GAP:
        SM_DEBUG(771, "Informing gap on address %p acked.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_HBBATCH:
        SM_DEBUG(772, "Informing heartbeatbatch on address %p acked.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_DATAFRAG:
        SM_DEBUG(778, "Informing data_frag with sn %lld frag %u acked.", (long long)sn.qpart, sample->frag);
        break;
    case SUBMSG_DATABATCH: {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(sample);
        // The whole batch is confirmed at once: for 11 to 20 each sample changes state, and the
        // mark and the cursor go to 20.
        for (QN_UINT32 i = 0; i < b->batchedSamples.size(); ++i) {
            b->batchedSamples[i]->sampleState = SAMPLESTATE_ACKED;
        }
        if (b->lastSample != NULL) {
            m_lastAckedSample = b->lastSample;
            sn = b->lastSample->sn;
        }
        break;
    }
    default:
        m_lastAckedSample = sample;
        break;
    }
    SM_DEBUG(773, "Informing sample %lld acked.", (long long)sn.qpart);
    /* The mark only moves forward. */
    if (m_maxAckedSn < sn) {
        m_maxAckedSn = sn;
    }

    QNSequenceNumber minWaiting = postAckWaiters();

    while (!m_notaliveInstances.empty()) {
        NotaliveInstanceList::iterator it = m_notaliveInstances.begin();
        if (m_maxAckedSn < it->first) {
            break;
        }
        InstanceInfo* inst = it->second;
        // The entry is out of date if the instance was written again or is no longer disposed or
        // unregistered. One disposed at 30 and written at 35 loses its entry for 30 and lives on.
        if (inst->lastWriteSn != it->first || (!inst->disposed && !inst->unregistered)) {
            m_notaliveInstances.erase(it);
            continue;
        }
        SM_DEBUG(776, "Trying to remove not alive instance %s.", InstanceHandleToString(&inst->instHandle));
        // The instance is just marked here. The timer callback deletes it, since samples of it may
        // still be on the wire.
        inst->deleted = true;
        m_deletingInstances.insert(inst);
        m_notaliveInstances.erase(it);
    }

    // A record may go if it lies below both the mark and the lowest number still waited for.
    if (m_maxAckedSn < minWaiting) {
        minWaiting = m_maxAckedSn;
    }
    SM_DEBUG(779, "Min waiting sn %lld, trying to return sample with sn less than it.", (long long)minWaiting.qpart);
    const WriterSampleEx* oldest = m_historyCache.header.next;
    if (oldest != NULL && sn.low() != oldest->sn.low() && m_noDurability) {
        returnAcked(minWaiting, returnAtMost);
    }

    if (m_isWaitingForAllAcked && !(m_maxAckedSn < m_historyCache.header.prev->sn)) {
        SM_DEBUG(777, "Informing all acked waiting thread.");
        QNSemaphorePost(&m_allAckedWaitingSem);
    }
}

// Tells whether the writer itself has a reason to want answers: a thread is waiting, or the
// unacknowledged samples near half of the KEEP_ALL limit. With a threshold of 100, 80 open
// samples, a heartbeat on each 8th send and batches of 4, 80 + 32 exceeds 100 and the answer is
// yes, although 80 alone would not.
bool SampleManager::ackNeeded() const
{
    if (m_waitingThreadCount != 0 || m_isWaitingForAllAcked || m_dw->statistic.fastHbMode) {
        return true;
    }
    const QN_UINT64 unacked =
        m_maxAckedSn < m_curMaxSeqNum ? (QN_UINT64)(m_curMaxSeqNum.qpart - m_maxAckedSn.qpart) : 0;
    // The next piggybacked heartbeat comes this many samples later: ask now
    // when the half would be passed before it.
    const QN_UINT64 perHb = (QN_UINT64)m_dw->statistic.hbInfo.piggybackHBSamples *
                            (m_enableBatch && m_maxSamplesInBatch > 0 ? m_maxSamplesInBatch : 1);
    return m_unackedAskAbove != 0 && unacked + perHb > m_unackedAskAbove;
}

bool SampleManager::piggybackHbAsks()
{
    // Without a need it still asks once per heartbeat period, so the mark keeps moving on a writer
    // that sends steadily.
    return ackNeeded() || ackAwaited() || NowMillis() - m_lastAskingHbMs >= m_dw->statistic.hbPeriod;
}

// For one heartbeat period after a wait for all acknowledgements began, piggybacked heartbeats go
// on asking, so that the next such wait may find the question already sent. Zero means there has
// been no such wait.
bool SampleManager::ackAwaited() const
{
    return m_lastAckWaitMs != 0 && NowMillis() - m_lastAckWaitMs < m_dw->statistic.hbPeriod;
}

// Notes that a heartbeat was built. One without the final flag obliges readers to answer; if it
// goes to all of them, the newest number is stored, and waitForAllAcked can rely on answers to it.
void SampleManager::heartbeatBuilt(bool finalFlag, bool toAll)
{
    if (!finalFlag) {
        m_lastAskingHbMs = NowMillis();
        if (toAll) {
            m_askedAllSn = m_curMaxSeqNum;
        }
    }
}

namespace {

SemaReturnCode TakeFor(QNSemaphore* sem, QN_UINT64 ms, bool forever)
{
    if (forever) {
        return QNSemaphoreTake(sem);
    }
    // The semaphore takes 32-bit milliseconds, so a longer time is capped: 5000000000 becomes
    // 4294967295 instead of being cut to a much shorter wait.
    return QNSemaphoreTakeWTime(sem, ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : (QN_UINT32)ms);
}

}  // namespace

// Blocks until the samples written so far are acknowledged. It returns 0 on success, also when
// there is nothing to wait for or no reliable reader, 1 on time-out and -1 on a semaphore error. A
// NULL maxWait means no time limit. pubRscLock must be held on entry and is held again on return.
QN_UINT32 SampleManager::waitForAllAcked(const DDS_Duration_t* maxWait)
{
    if (!m_reliableWriter || !(m_maxAckedSn < m_curMaxSeqNum)) {
        return 0;
    }
    m_isWaitingForAllAcked = true;
    const QN_UINT32 readers =
        m_dw->remoteReaders != NULL ? (QN_UINT32)m_dw->remoteReaders->ackedSeqNums.size() : 0;
    SM_DEBUG(890, "Waiting for all samples acked. Current reliable readers %u", readers);
    QN_UINT32 result = 0;
    if (readers >= 1) {
        /* A post left over from an earlier waiter that timed out says nothing now. */
        while (QNSemaphoreTryTake(&m_allAckedWaitingSem)) {
        }
        m_lastAckWaitMs = NowMillis();
        // Fixed before the lock is released, since other threads may write meanwhile and move
        // m_curMaxSeqNum on.
        const QNSequenceNumber target = m_curMaxSeqNum;
        const bool forever = maxWait == NULL;
        const QN_UINT64 total = forever ? 0 : DurationGetMillisec(maxWait);
        /* Readers that have everything answer only a heartbeat that asks. The
         * newest sample may have carried one to all of them already: their
         * answers are then on the way, and asking again only doubles the
         * datagrams. One wait relies on it, and only for a while. */
        const bool asked = m_askedAllSn == target && !(m_askReliedSn == target);
        QN_UINT64 first = total;
        if (asked) {
            // With a limit of 1000 ms and 20 ms before asking again, the first wait takes 20, then
            // a heartbeat goes out and the second wait has 980. If the limit is the shorter one, a
            // single wait covers it and no second question follows.
            m_askReliedSn = target;
            if (forever || m_askAgainMs < total) {
                first = m_askAgainMs;
            }
        } else {
            DataWriterSendHeartbeat(m_dw, NULL, false, false);
            m_askReliedSn = target;
        }
        QNThreadMutexRelease(m_dw->pubRscLock);
        SemaReturnCode r = TakeFor(&m_allAckedWaitingSem, first, forever && !asked);
        QNThreadMutexAcquire(m_dw->pubRscLock);
        if (asked && r == SEMA_OUT_OF_TIME && (forever || first < total)) {
            // The answer may have arrived between the time-out and getting the lock back; then no
            // further heartbeat is needed.
            if (isAcked(target)) {
                r = SEMA_SUCCESSED;
            } else {
                DataWriterSendHeartbeat(m_dw, NULL, false, false);
                QNThreadMutexRelease(m_dw->pubRscLock);
                r = TakeFor(&m_allAckedWaitingSem, total - first, forever);
                QNThreadMutexAcquire(m_dw->pubRscLock);
            }
        }
        result = r == SEMA_SUCCESSED ? 0 : (r == SEMA_UNKNOWN_ERROR ? (QN_UINT32)-1 : 1);
    }
    m_isWaitingForAllAcked = false;
    return result;
}

/* ---- history queries ---- */

QN_INT32 SampleManager::getFirstSampleSeqNum(QNSequenceNumber& sn)
{
    // An empty history gives a default-constructed number and -1, so the caller has to look at the
    // result before using sn.
    if (m_historyCache.header.next == NULL) {
        sn = QNSequenceNumber();
        return -1;
    }
    sn = m_historyCache.header.next->sn;
    return 0;
}

// Walks back from the newest sample and stops at the first that is no longer unsent, which avoids
// going through a long sent history. With 5 sent and 6 and 7 unsent the result is 6. NULL means
// the newest sample is not unsent, or that the history is empty.
WriterSampleEx* SampleManager::getFirstUnsentSample()
{
    WriterSampleEx* found = NULL;
    for (WriterSampleEx* s = m_historyCache.header.prev; s != &m_historyCache.header; s = s->prev) {
        if (s->sampleState != SAMPLESTATE_UNSENT) {
            break;
        }
        found = s;
    }
    return found;
}

void SampleManager::getFirstUnsentSeqNum(QNSequenceNumber& sn)
{
    WriterSampleEx* s = getFirstUnsentSample();
    if (s != NULL) {
        sn = s->sn;
    } else {
        // Nothing is waiting to be sent, so the first unsent number is the one the next write will
        // get.
        sn = QNSequenceNumber(m_curMaxSeqNum.qpart + 1);
    }
}

// Returns the oldest sample, or NULL for an empty history, which callers have to check before
// using it.
WriterSampleDataContainer* SampleManager::getFirstSample()
{
    return static_cast<WriterSampleDataContainer*>(m_historyCache.header.next);
}
