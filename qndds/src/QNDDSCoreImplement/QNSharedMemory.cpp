// The shared-memory transport: ring and header rules over plain memory, the
// links, threads and meta list; the segments, the meta lock and the process
// id come from the platform halves (QNSharedMemory_unix.cpp, _win.cpp).
#include "QNSharedMemory.h"

#include <pthread.h>
#include <sched.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"
#include "QNSleep.h"
#include "QNTypeToString.h"

// Separate processes map this struct at the same time, so its offsets are part of the protocol
// between them. Moving a field must fail the build here rather than make two processes read
// different places.
static_assert(offsetof(QNShmemMetaData, m_waitingdstId) == 1024, "meta layout");
static_assert(offsetof(QNShmemMetaData, m_waitingSize) == 2048, "meta layout");
static_assert(offsetof(QNShmemMetaData, m_waitingCount) == 2304, "meta layout");
static_assert(offsetof(QNShmemMetaData, m_lock) == 2312, "meta layout");
static_assert(offsetof(QNShmemMetaData, m_waitingkey) == 2312 + sizeof(QNNamedMutex), "meta layout");
#if defined(__x86_64__) && !defined(_WIN32)
static_assert(offsetof(QNShmemMetaData, m_waitingkey) == 2352, "meta layout (x86-64 mutex size)");
#endif
static_assert(sizeof(QNShmemMetaData) == QNSHMEM_META_SIZE, "meta size");
static_assert(sizeof(QNMappedShmem) == QNSHMEM_HEADER_SIZE, "link header");

namespace {

// Copies n bytes to the ring at pos, wrapping at the window's end.
QN_UINT32 putBytes(char* ring, QN_UINT32 wnd, QN_UINT32 pos, const char* src, QN_UINT32 n)
{
    // pos must be below wnd and n at most wnd. With wnd 16, pos 14 and n 4, two bytes go to 14 and
    // 15, two to 0 and 1, and the result is 2; a copy ending exactly at the window's end returns
    // 0.
    const QN_UINT32 first = n < wnd - pos ? n : wnd - pos;
    memcpy(ring + pos, src, first);
    if (first < n) {
        memcpy(ring, src + first, n - first);
        return n - first;
    }
    pos += n;
    return pos == wnd ? 0 : pos;
}

QN_UINT32 getBytes(const char* ring, QN_UINT32 wnd, QN_UINT32 pos, char* dst, QN_UINT32 n)
{
    const QN_UINT32 first = n < wnd - pos ? n : wnd - pos;
    memcpy(dst, ring + pos, first);
    if (first < n) {
        memcpy(dst + first, ring, n - first);
        return n - first;
    }
    pos += n;
    return pos == wnd ? 0 : pos;
}

}  // namespace

// Free bytes for a writer, one less than the real gap: a completely full ring would have rd equal
// to wr and look empty. With wnd 100, rd 10 and wr 90 the difference -80 becomes 20 and the result
// is 19.
QN_UINT32 QNShmemRingFree(QN_UINT32 rd, QN_UINT32 wr, QN_UINT32 wnd)
{
    QN_INT64 f = (QN_INT64)rd - (QN_INT64)wr;
    if (f <= 0) {
        f += wnd;
    }
    return (QN_UINT32)(f - 1);
}

// Writes a four-byte length word in the machine's own byte order, then the buffers back to back;
// total counts the word as well as the payload. The caller must have made room first and must
// store the returned write position afterwards.
QN_UINT32 QNShmemRingPut(char* ring, QN_UINT32 wnd, QN_UINT32 wr, const QNNetBuf* buffers, QN_UINT32 count,
                         QN_UINT32 total)
{
    QN_UINT32 pos = putBytes(ring, wnd, wr, reinterpret_cast<const char*>(&total), 4);
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (buffers[i].length > 0) {
            pos = putBytes(ring, wnd, pos, buffers[i].content, buffers[i].length);
        }
    }
    return pos;
}

// Returns 1 with a message in out, 0 for an empty ring and -1 for contents that cannot be a
// message. payloadLen and newRd are set only on 1, and the caller advances the shared read
// pointer.
QN_INT32 QNShmemRingGet(const char* ring, QN_UINT32 wnd, QN_UINT32 rd, QN_UINT32 wr, char* out, QN_UINT32 outCap,
                        QN_UINT32* payloadLen, QN_UINT32* newRd)
{
    if (wnd < 5 || rd >= wnd || wr >= wnd) {
        return -1;
    }
    if (rd == wr) {
        return 0;
    }
    const QN_UINT32 used = wr > rd ? wr - rd : wnd - rd + wr;
    if (used < 4) {
        return -1;
    }
    QN_UINT32 total = 0;
    QN_UINT32 pos = getBytes(ring, wnd, rd, reinterpret_cast<char*>(&total), 4);
    // The length comes from shared memory, so it is held to the bytes actually stored and to the
    // output buffer. Testing total < 4 first keeps total - 4 from wrapping. With 20 bytes used, a
    // total of 24 is refused.
    if (total < 4 || total > used || total - 4 > outCap) {
        return -1;
    }
    const QN_UINT32 payload = total - 4;
    if (payload > 0) {
        pos = getBytes(ring, wnd, pos, out, payload);
    }
    *payloadLen = payload;
    *newRd = pos;
    return 1;
}

bool QNShmemLinkValid(const QNMappedShmem* seg, QN_UINT32 segSize)
{
    // Without this test the subtraction below could wrap for a tiny segment. What passes has a
    // window of at least 5 bytes, the least QNShmemRingGet accepts.
    if (segSize <= QNSHMEM_HEADER_SIZE + 4) {
        return false;
    }
    const QN_UINT32 wnd = __atomic_load_n(&seg->m_wndSize, __ATOMIC_ACQUIRE);
    return wnd == segSize - QNSHMEM_HEADER_SIZE && __atomic_load_n(&seg->m_rdPtr, __ATOMIC_ACQUIRE) < wnd &&
           __atomic_load_n(&seg->m_wrPtr, __ATOMIC_ACQUIRE) < wnd;
}

QN_UINT32 QNShmemMetaWaitingCount(const QNShmemMetaData* meta)
{
    const QN_UINT32 n = __atomic_load_n(&meta->m_waitingCount, __ATOMIC_ACQUIRE);
    // A count beyond the arrays is read as an empty list, so loops bounded by this function stay
    // within them.
    return n <= QNSHMEM_MAX_WAITING ? n : 0;
}

bool QNShmemMetaWaitingValid(const QNShmemMetaData* meta, QN_UINT32 k, QN_UINT32 realSize)
{
    if (k >= QNSHMEM_MAX_WAITING) {
        return false;
    }
    const QN_UINT32 size = meta->m_waitingSize[k];
    return size > QNSHMEM_HEADER_SIZE + 4 && size <= realSize && meta->m_waitingkey[k] > 0;
}


QNSharedMemory* g_QNSharedMemory = NULL;
std::atomic<QN_UINT32> g_QNShmemBrokenLinks(0);

namespace {

// Stem of the wake-up semaphore's name. The receiving process appends its own process id and a
// sender appends the process word of the destination GUID; the two must agree for a post to reach
// the receiver.
const char* const s_semaName = "QNSHMEMNOTEMPTYSEMANAME";
const char* const s_topic = "QNDDS_SHMEM_TOPIC";
pthread_mutex_t s_stateLock = PTHREAD_MUTEX_INITIALIZER;
thread_local bool t_onRecvThread = false;

// The receive thread's test loss: the share, its seed and a generation that
// makes the thread restart its draws when a test changes them.
std::atomic<double> s_dropShare(0.0);
std::atomic<QN_UINT64> s_dropSeed(0);
std::atomic<QN_UINT32> s_dropGeneration(0);

struct DropDraws {
    QN_UINT32 generation = 0;
    QN_UINT64 state = 0;
    // A share of zero or less returns before drawing, so the sequence advances only while loss is
    // switched on. The same seed gives the same run of draws.
    bool drop()
    {
        const double share = s_dropShare.load(std::memory_order_relaxed);
        if (share <= 0.0) {
            return false;
        }
        const QN_UINT32 g = s_dropGeneration.load(std::memory_order_acquire);
        if (g != generation) {
            generation = g;
            state = s_dropSeed.load(std::memory_order_relaxed);
        }
        QN_UINT64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits over 2 to the 53rd give a value from 0 up to but not including 1, so a
        // share of 1 drops everything.
        return (double)(z >> 11) * (1.0 / 9007199254740992.0) < share;
    }
};

// Reads by adding zero, which is a full read-modify-write: the page must be mapped writable even
// for a caller that only wants the value.
QN_UINT32 shmLoad(const QN_UINT32* p)
{
    return __atomic_fetch_add(const_cast<QN_UINT32*>(p), 0, __ATOMIC_SEQ_CST);
}

void shmStore(QN_UINT32* p, QN_UINT32 v)
{
    __atomic_store_n(p, v, __ATOMIC_SEQ_CST);
}

char* ringOf(QNMappedShmem* seg)
{
    return reinterpret_cast<char*>(seg) + QNSHMEM_HEADER_SIZE;
}

bool sameGuid(const GUID_t& a, const GUID_t& b)
{
    return memcmp(&a, &b, sizeof(GUID_t)) == 0;
}

bool isUnknown(const GUID_t& g)
{
    return sameGuid(g, GUID_UNKNOWN);
}

QN_UINT32 processWord(const GUID_t& g)
{
    const QN_UINT8* b = reinterpret_cast<const QN_UINT8*>(&g.m_prefix.m_processId);
    return ((QN_UINT32)b[0] << 24) | ((QN_UINT32)b[1] << 16) | ((QN_UINT32)b[2] << 8) | b[3];
}

bool debugOn(unsigned no)
{
    return QNLogVerifyDebugCondition(no, s_topic, &GUID_UNKNOWN);
}

#define SHM_DEBUG(no, ...)                                                                              \
    do {                                                                                                \
        QNLogAquireLock();                                                                              \
        if (debugOn(no)) {                                                                              \
            QNLogToConsole(QNLOG_ADMIN_INFO, &GUID_UNKNOWN, s_topic, (no), __FILE__, __FUNCTION__, __LINE__, \
                           __VA_ARGS__);                                                                \
        }                                                                                               \
        QNLogReleaseLock();                                                                             \
    } while (0)

void closeState(QNSharedMemory* s)
{
    QNShmSysCloseMeta(s);
    // After a start that failed early the semaphores may never have been made, and the flag keeps
    // them from being destroyed then.
    if (s->m_semasReady) {
        QNSemaphoreDestroy(&s->m_notEmptySema);
        QNSemaphoreDestroy(&s->m_emptyRecvSema);
        s->m_semasReady = false;
    }
}

QNSharedMemory* state()
{
    return __atomic_load_n(&g_QNSharedMemory, __ATOMIC_ACQUIRE);
}

void lockMeta(QNSharedMemory* s)
{
    QNNamedMutexAcquire(s->m_lock);
}

void unlockMeta(QNSharedMemory* s)
{
    QNNamedMutexRelease(s->m_lock);
}

// Moves later entries down, keeping their order. The caller holds the meta lock, passes k below
// the count, and looks at index k again afterwards because another entry may now be there.
void removeWaiting(QNShmemMetaData* meta, QN_UINT32 k)
{
    QN_UINT32 n = QNShmemMetaWaitingCount(meta);
    for (QN_UINT32 j = k; j + 1 < n; ++j) {
        meta->m_waitingsrcId[j] = meta->m_waitingsrcId[j + 1];
        meta->m_waitingdstId[j] = meta->m_waitingdstId[j + 1];
        meta->m_waitingSize[j] = meta->m_waitingSize[j + 1];
        meta->m_waitingkey[j] = meta->m_waitingkey[j + 1];
    }
    if (n > 0) {
        meta->m_waitingCount = n - 1;
    }
}

// The receive thread acknowledges a pass without links; true once it has
// done so for this request (an earlier acknowledgement does not count).
bool handshake(QNSharedMemory* s)
{
    // The request number goes up before the link count is zeroed, so a receive thread that sees
    // this zero also reads at least this number. The count is still 0 on return, whatever the
    // result: the caller must set it again.
    const QN_UINT32 asked = s->m_handshakeAsked.fetch_add(1) + 1;
    s->m_recvLocNum = 0;
    QNSemaphorePost(&s->m_notEmptySema);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // The signed difference survives wrap-around: asked 1 against seen 0xFFFFFFFF gives -2,
        // still waiting.
        if ((QN_INT32)(s->m_handshakeSeen.load() - asked) >= 0) {
            return true;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (ms >= 10) {
            return false;
        }
        QNSemaphoreTakeWTime(&s->m_emptyRecvSema, 1);
    }
}

void detachRecv(QNShmemRecvLocator* r)
{
    QNShmSysDetachRecv(r);
}

// Drops the receive links that match (or are broken) after the handshake;
// false when the receive thread did not answer (nothing changes).
bool dropLinks(QNSharedMemory* s, const GUID_t* src, const GUID_t* dst)
{
    // The receive thread walks m_recvLocs without the meta lock. The handshake keeps its count at
    // 0, so links can be unmapped and the array compacted; the new count is stored only when the
    // array is whole again.
    const QN_UINT32 c0 = s->m_recvLocNum.load();
    if (!handshake(s)) {
        s->m_recvLocNum = c0;
        return false;
    }
    QN_UINT32 c = c0;
    for (QN_UINT32 k = 0; k < c;) {
        QNShmemRecvLocator& r = s->m_recvLocs[k];
        // Null pointers for both select just the broken links, and an unknown source selects links
        // from all sources to dst.
        bool match = r.m_broken ||
                     (dst != NULL && sameGuid(r.m_dstId, *dst) && (isUnknown(*src) || sameGuid(r.m_srcId, *src)));
        if (!match) {
            ++k;
            continue;
        }
        SHM_DEBUG(2400, "remove recv link(%u) %08x %08x %08x %08x %08x %08x", c, r.m_srcId.m_prefix.m_processId,
                  r.m_srcId.m_prefix.m_participantId, EntityIdToUINT32(&r.m_srcId.m_entityId),
                  r.m_dstId.m_prefix.m_processId, r.m_dstId.m_prefix.m_participantId,
                  EntityIdToUINT32(&r.m_dstId.m_entityId));
        detachRecv(&r);
        for (QN_UINT32 j = k; j + 1 < c; ++j) {
            s->m_recvLocs[j] = s->m_recvLocs[j + 1];
        }
        --c;
    }
    s->m_recvLocNum = c;
    return true;
}

// Turns waiting entries into receive links for destinations registered in this process. Other
// entries stay, since the list is shared and another process may own them. The caller holds the
// meta lock.
void attachWaiting(QNSharedMemory* s)
{
    QNShmemMetaData* meta = s->m_metaData;
    for (QN_UINT32 k = 0; k < QNShmemMetaWaitingCount(meta);) {
        QNShmemLocalRecvMap::iterator reg = s->m_localRecv.find(meta->m_waitingdstId[k]);
        if (reg == s->m_localRecv.end()) {
            ++k;
            continue;
        }
        const QN_UINT32 c = s->m_recvLocNum.load();
        if (c >= QNSHMEM_MAX_LINKS) {
            QNDDS_LOG(QNLOG_WARNING, "too many recv links, max links(%u)", c);
            return;
        }
        // Slot c lies past the published count, so the receive thread does not look at it while it
        // is filled; after a failed open it is simply cleared and reused.
        QNShmemRecvLocator& r = s->m_recvLocs[c];
        memset(&r, 0, sizeof(r));
        r.m_srcId = meta->m_waitingsrcId[k];
        r.m_dstId = meta->m_waitingdstId[k];
        r.m_callback = reg->second.m_callback;
        r.m_callbackArg = reg->second.m_callbackArg;
        SHM_DEBUG(2401, "add recv link(%u) %08x%08x%08x %08x%08x%08x", c, r.m_srcId.m_prefix.m_processId,
                  r.m_srcId.m_prefix.m_participantId, EntityIdToUINT32(&r.m_srcId.m_entityId),
                  r.m_dstId.m_prefix.m_processId, r.m_dstId.m_prefix.m_participantId,
                  EntityIdToUINT32(&r.m_dstId.m_entityId));
        QN_INT32 id = -1;
        QN_UINT32 real = 0;
        QNMappedShmem* seg = QNShmSysOpenWaiting(meta, k, &id, &real);
        if (seg == NULL || !QNShmemLinkValid(seg, real)) {
            if (seg != NULL) {
                QNShmSysRejectWaiting(seg, id);
            }
            // A segment that is gone never comes back: its entry goes.
            removeWaiting(meta, k);
            g_QNShmemBrokenLinks++;
            continue;
        }
        QNShmSysAttached(id);
        r.m_shmid = id;
        r.m_buffer = seg;
        r.m_segSize = real;
        // Only now may the receive thread see the slot, with buffer and size in place. The alive
        // flag follows, as it makes a writer facing a full ring wait for this reader.
        s->m_recvLocNum = c + 1;
        shmStore(&seg->m_isReceiverAlive, 1);
        removeWaiting(meta, k);
    }
}

void acceptCycle(QNSharedMemory* s)
{
    lockMeta(s);
    const QN_UINT32 n = s->m_recvLocNum.load();
    // More than 1000 reads since the previous cycle switch to polling: writers stop posting the
    // semaphore and the receive thread stops sleeping on it. At 1000 or fewer both go back to
    // posts.
    const QN_UINT32 async = s->m_recvNum.load() > 1000 ? 0 : 1;
    s->m_useAsyncMode = async;
    for (QN_UINT32 i = 0; i < n; ++i) {
        shmStore(&s->m_recvLocs[i].m_buffer->m_isAsync, async);
    }
    // Wakes a receive thread that went to sleep before the switch to polling, since writers no
    // longer will. It is posted every cycle, so a message whose writer skipped its post is found
    // by about the next one.
    QNSemaphorePost(&s->m_notEmptySema);
    s->m_recvNum = 0;
    // Removal requests in order; one the receive thread did not acknowledge
    // stays queued with those after it and is tried again next cycle.
    QN_UINT32 done = 0;
    while (done < s->m_deletedCount) {
        if (!dropLinks(s, &s->m_deletedsrcId[done], &s->m_deleteddstId[done])) {
            break;
        }
        ++done;
        // Requests finish in the order they were queued, so QNShmemRemoveRecv can wait for this
        // total to reach its own number.
        s->m_removalDone.fetch_add(1);
    }
    for (QN_UINT32 j = done; j < s->m_deletedCount; ++j) {
        s->m_deletedsrcId[j - done] = s->m_deletedsrcId[j];
        s->m_deleteddstId[j - done] = s->m_deleteddstId[j];
    }
    s->m_deletedCount -= done;
    bool broken = false;
    for (QN_UINT32 i = 0; i < s->m_recvLocNum.load(); ++i) {
        broken = broken || __atomic_load_n(&s->m_recvLocs[i].m_broken, __ATOMIC_ACQUIRE);
    }
    if (broken) {
        // The result can be ignored: after a failed handshake m_broken is still set and the next
        // cycle tries again.
        dropLinks(s, NULL, NULL);
    }
    attachWaiting(s);
    for (QN_UINT32 i = 0; i < s->m_recvLocNum.load(); ++i) {
        __atomic_fetch_add(&s->m_recvLocs[i].m_buffer->m_recvHbCounter, 1, __ATOMIC_SEQ_CST);
    }
    for (QN_UINT32 i = 0; i < s->m_sendLocNum; ++i) {
        QNShmemSendLocator* l = s->m_sendLocs[i];
        // Samples the peer's counter once per cycle into a circle of five. A live receiver adds
        // one in each of its own cycles, so five equal samples mean it has stood still; clearing
        // the alive flag lets a blocked QNShmemWrite give up.
        l->m_hbHistoryCount[l->m_hbCount % 5] = shmLoad(&l->m_buffer->m_recvHbCounter);
        l->m_hbCount++;
        const QN_UINT32* h = l->m_hbHistoryCount;
        if (h[0] == h[1] && h[1] == h[2] && h[2] == h[3] && h[3] == h[4] && shmLoad(&l->m_buffer->m_isReceiverAlive)) {
            SHM_DEBUG(2402, "%08x%08x%08x not alive.", l->m_dstId.m_prefix.m_hostId, l->m_dstId.m_prefix.m_processId,
                      l->m_dstId.m_prefix.m_participantId);
            shmStore(&l->m_buffer->m_isReceiverAlive, 0);
        }
    }
    unlockMeta(s);
}

// The caller holds the meta lock, which QNShmemWrite does not take, so no write may be running or
// start on the link: it is freed here. When the detach fails the link has left m_sendLocs but
// stays allocated.
bool removeSendLocked(QNSharedMemory* s, QNShmemSendLocator* link)
{
    for (QN_UINT32 i = 0; i < s->m_sendLocNum; ++i) {
        if (s->m_sendLocs[i] != link) {
            continue;
        }
        for (QN_UINT32 j = i; j + 1 < s->m_sendLocNum; ++j) {
            s->m_sendLocs[j] = s->m_sendLocs[j + 1];
        }
        s->m_sendLocNum--;
        break;
    }
    SHM_DEBUG(2422, "remove send link %08x%08x%08x %08x%08x%08x", link->m_srcId.m_prefix.m_processId,
              link->m_srcId.m_prefix.m_participantId, EntityIdToUINT32(&link->m_srcId.m_entityId),
              link->m_dstId.m_prefix.m_processId, link->m_dstId.m_prefix.m_participantId,
              EntityIdToUINT32(&link->m_dstId.m_entityId));
    // A link never attached still waits in the meta segment: its entry and
    // its segment go with it.
    QNShmemMetaData* meta = s->m_metaData;
    for (QN_UINT32 k = 0; k < QNShmemMetaWaitingCount(meta); ++k) {
        if (meta->m_waitingkey[k] == link->m_key && sameGuid(meta->m_waitingsrcId[k], link->m_srcId) &&
            sameGuid(meta->m_waitingdstId[k], link->m_dstId)) {
            removeWaiting(meta, k);
            QNShmSysForgetUnattached(link);
            break;
        }
    }
    if (!QNShmSysDetachSend(link)) {
        return false;
    }
    QNSemaphoreDestroy(&link->m_notEmptySema);
    QNThreadMutexDestroy(&link->m_writeLock);
    free(link);
    return true;
}

}  // namespace

QNSharedMemory::QNSharedMemory()
    : m_recvThread(),
      m_acceptThread(),
      m_metaId(-1),
      m_lock(NULL),
      m_metaData(NULL),
      m_recvLocNum(0),
      m_sendLocNum(0),
      m_useAsyncMode(1),
      m_recvNum(0),
      m_deletedCount(0),
      m_handshakeAsked(0),
      m_handshakeSeen(0),
      m_removalQueued(0),
      m_removalDone(0),
      m_semasReady(false)
{
    memset(m_recvLocs, 0, sizeof(m_recvLocs));
    memset(m_sendLocs, 0, sizeof(m_sendLocs));
}

QNSharedMemory::~QNSharedMemory()
{
}

QN_INT32 QNShmemInitial(void)
{
    // The receive thread's locator comes from the socket layer's pool. Made
    // before the state lock: the layer's finalisation holds its own lock
    // while it finalises this transport.
    QNNetInit();
    pthread_mutex_lock(&s_stateLock);
    if (state() != NULL) {
        pthread_mutex_unlock(&s_stateLock);
        return 0;
    }
    QNSharedMemory* s = new (std::nothrow) QNSharedMemory();
    if (s == NULL) {
        pthread_mutex_unlock(&s_stateLock);
        return -1;
    }
    // Nothing half made is published: a failure tears everything down.
    bool ok = QNShmSysOpenMeta(s);
    if (ok) {
        char name[64];
        snprintf(name, sizeof(name), "%s-%u", s_semaName, (unsigned)getpid());
        if (QNSemaphoreInit(&s->m_notEmptySema, 0, 0x7FFFFFFF, name, false) != 0) {
            printf("QNSemaphoreInit failed.\n");
            ok = false;
        } else if (QNSemaphoreInit(&s->m_emptyRecvSema, 0, 0x7FFFFFFF, NULL, false) != 0) {
            printf("QNSemaphoreInit failed.\n");
            // closeState skips the semaphores while m_semasReady is false, so the one already made
            // is destroyed here.
            QNSemaphoreDestroy(&s->m_notEmptySema);
            ok = false;
        } else {
            s->m_semasReady = true;
        }
    }
    if (ok && (QNCThreadInitial(&s->m_recvThread, QNSharedMemoryCallBack, "qnshmemcb", 128) != 0 ||
               QNCThreadInitial(&s->m_acceptThread, QNSharedMemoryAcceptCallBack, "qnshmemac", 128) != 0)) {
        printf("QNCThreadInitial failed.\n");
        ok = false;
    }
    if (!ok) {
        closeState(s);
        delete s;
        pthread_mutex_unlock(&s_stateLock);
        return -1;
    }
    // Published before the threads start, because a callback on the receive thread may call these
    // functions and look the state up.
    __atomic_store_n(&g_QNSharedMemory, s, __ATOMIC_RELEASE);
    QNNetSetShmemFinalize([] { QNShmemFinalize(); });
    if (!QNCThreadStart(&s->m_acceptThread, 0xFFFF, s) || !QNCThreadStart(&s->m_recvThread, 0xFFFF, s)) {
        printf("QNCThreadStart failed.\n");
    }
    pthread_mutex_unlock(&s_stateLock);
    return 0;
}

QN_INT32 QNShmemFinalize(void)
{
    pthread_mutex_lock(&s_stateLock);
    QNSharedMemory* s = state();
    if (s == NULL) {
        pthread_mutex_unlock(&s_stateLock);
        return 0;
    }
    // The accept thread goes first, as it needs the receive thread to answer its handshakes and
    // changes the link table. The receive thread may be asleep on the semaphore and needs the post
    // to notice the stop. Both are joined, so this must not run on either of them.
    QNCThreadSetStop(&s->m_acceptThread);
    QNCThreadJoin(&s->m_acceptThread, 0);
    QNCThreadSetStop(&s->m_recvThread);
    QNSemaphorePost(&s->m_notEmptySema);
    QNCThreadJoin(&s->m_recvThread, 0);
    for (QN_UINT32 i = 0; i < s->m_recvLocNum.load(); ++i) {
        detachRecv(&s->m_recvLocs[i]);
    }
    s->m_recvLocNum = 0;
    lockMeta(s);
    // Takes slot 0 each time, as a removal moves the rest down.
    while (s->m_sendLocNum > 0) {
        QNShmemSendLocator* l = s->m_sendLocs[0];
        if (!removeSendLocked(s, l)) {
            break;
        }
    }
    unlockMeta(s);
    __atomic_store_n(&g_QNSharedMemory, (QNSharedMemory*)NULL, __ATOMIC_RELEASE);
    closeState(s);
    delete s;
    pthread_mutex_unlock(&s_stateLock);
    return 0;
}

// Creates the segment, enters the link in the send table and announces it in the meta list under
// one hold of the meta lock. The receiver attaches later, in its own accept cycle; until then
// messages collect in the ring as far as they fit. Returns null on failure.
QNShmemSendLocator* QNShmemAddSend(QNShmSrcId srcId, QNShmDstId dstId, QN_UINT32 wndSize, QNNetSocksAddr* address)
{
    (void)address;
    if (QNShmemInitial() != 0) {
        printf("QNShmemInitial failed.\n");
        return NULL;
    }
    QNSharedMemory* s = state();
    // The upper bound keeps the window plus its header within a signed 32-bit number.
    if (wndSize < 8 || wndSize > 0x7FFFFFFFu - QNSHMEM_HEADER_SIZE) {
        QNDDS_LOG(QNLOG_ERROR, "shared memory window(%u) refused.", wndSize);
        return NULL;
    }
    lockMeta(s);
    QNShmemMetaData* meta = s->m_metaData;
    const QN_UINT32 waiting = QNShmemMetaWaitingCount(meta);
    if (s->m_sendLocNum >= QNSHMEM_MAX_LINKS || waiting >= QNSHMEM_MAX_WAITING) {
        unlockMeta(s);
        QNDDS_LOG(QNLOG_ERROR, "too many send locators(%u) waiting(%d)", s->m_sendLocNum, (int)waiting);
        return NULL;
    }
    QNShmemSendLocator* l = static_cast<QNShmemSendLocator*>(calloc(1, sizeof(QNShmemSendLocator)));
    if (l == NULL) {
        unlockMeta(s);
        printf("malloc for QNShmemLocator failed.\n");
        return NULL;
    }
    l->m_srcId = srcId;
    l->m_dstId = dstId;
    l->m_lastAlive = 1;
    l->m_lastRemains = (QN_INT32)wndSize - 1;
    l->m_wndSize = wndSize;
    QNThreadMutexInit(&l->m_writeLock);
    SHM_DEBUG(2420, "add send link %08x%08x%08x %08x%08x%08x", srcId.m_prefix.m_processId,
              srcId.m_prefix.m_participantId, EntityIdToUINT32(&srcId.m_entityId), dstId.m_prefix.m_processId,
              dstId.m_prefix.m_participantId, EntityIdToUINT32(&dstId.m_entityId));
    QNMappedShmem* seg0 = QNShmSysCreateLink(l, wndSize + QNSHMEM_HEADER_SIZE);
    if (seg0 == NULL) {
        unlockMeta(s);
        QNThreadMutexDestroy(&l->m_writeLock);
        free(l);
        return NULL;
    }
    l->m_buffer = seg0;
    char name[64];
    snprintf(name, sizeof(name), "%s-%u", s_semaName, processWord(dstId));
    if (QNSemaphoreInit(&l->m_notEmptySema, 0, 0x7FFFFFFF, name, false) != 0) {
        printf("QNSemaphoreInit newLoc->m_notEmptySema failed.\n");
        QNShmSysForgetUnattached(l);
        QNShmSysDetachSend(l);
        QNThreadMutexDestroy(&l->m_writeLock);
        free(l);
        unlockMeta(s);
        return NULL;
    }
    s->m_sendLocs[s->m_sendLocNum++] = l;
    QNMappedShmem* seg = l->m_buffer;
    // The header is filled before the entry below is counted, and the lock is held throughout, so
    // a receiver cannot attach to a half-filled one.
    shmStore(&seg->m_wndSize, wndSize);
    shmStore(&seg->m_rdPtr, 0);
    shmStore(&seg->m_wrPtr, 0);
    shmStore(&seg->m_isAsync, 1);
    shmStore(&seg->m_isReceiverAlive, 0);
    shmStore(&seg->m_recvHbCounter, 0);
    l->m_hbCount = 0;
    // Five different values, so a new link's history does not start out looking like a stalled
    // one.
    for (QN_UINT32 i = 0; i < 5; ++i) {
        l->m_hbHistoryCount[i] = i;
    }
    meta->m_waitingkey[waiting] = l->m_key;
    meta->m_waitingsrcId[waiting] = srcId;
    meta->m_waitingdstId[waiting] = dstId;
    meta->m_waitingSize[waiting] = wndSize + QNSHMEM_HEADER_SIZE;
    meta->m_waitingCount = waiting + 1;
    unlockMeta(s);
    return l;
}

QN_INT32 QNShmemRemoveSend(QNShmemSendLocator* link)
{
    QNSharedMemory* s = state();
    if (link == NULL || s == NULL) {
        return 0;
    }
    lockMeta(s);
    bool ok = removeSendLocked(s, link);
    unlockMeta(s);
    return ok ? 0 : -1;
}

// Only records the callback; the accept thread makes the links when it finds entries for dstId.
// Registering a destination again affects links attached later, since existing links carry their
// own copy of callback and argument.
QN_INT32 QNShmemAddRecv(QNShmDstId dstId, QN_SHARED_MEMORY_CALLBACK callback, void* arg)
{
    if (QNShmemInitial() != 0) {
        printf("QNShmemInitial failed.\n");
        return -1;
    }
    QNSharedMemory* s = state();
    SHM_DEBUG(2425, "add recv %08x%08x%08x", dstId.m_prefix.m_hostId, dstId.m_prefix.m_processId,
              dstId.m_prefix.m_participantId);
    lockMeta(s);
    QNShmemRecvLocator& r = s->m_localRecv[dstId];
    r.m_callback = callback;
    r.m_callbackArg = arg;
    unlockMeta(s);
    return 0;
}

// Queues a removal for the accept thread. A particular source returns 0 without waiting; the
// unknown source removes the whole destination and, off the receive thread, waits for completion.
// On -1 the queue was full or the wait ran out, and the callback argument must be kept, as it may
// still be used.
QN_INT32 QNShmemRemoveRecv(QNShmDstId srcId, QNShmDstId dstId)
{
    QNSharedMemory* s = state();
    if (s == NULL) {
        return 0;
    }
    lockMeta(s);
    if (s->m_deletedCount >= QNSHMEM_MAX_REMOVALS) {
        unlockMeta(s);
        return -1;
    }
    s->m_deletedsrcId[s->m_deletedCount] = srcId;
    s->m_deleteddstId[s->m_deletedCount] = dstId;
    s->m_deletedCount++;
    const QN_UINT64 seq = ++s->m_removalQueued;
    const bool whole = isUnknown(srcId);
    if (whole) {
        // Without its registration the destination gets no new links from attachWaiting while the
        // old ones are being removed.
        s->m_localRecv.erase(dstId);
    }
    if (whole && t_onRecvThread) {
        // Called from a callback: the receive thread itself stops calling
        // the destination before its next link.
        for (QN_UINT32 i = 0; i < s->m_recvLocNum.load(); ++i) {
            if (sameGuid(s->m_recvLocs[i].m_dstId, dstId)) {
                __atomic_store_n(&s->m_recvLocs[i].m_callback, (QN_SHARED_MEMORY_CALLBACK)NULL, __ATOMIC_RELEASE);
            }
        }
    }
    unlockMeta(s);
    // Waiting on the receive thread would block the very thread whose handshake answer the removal
    // needs.
    if (!whole || t_onRecvThread) {
        return 0;
    }
    // Its callers free the callback argument next: wait until the links are
    // gone (the accept thread retries an unanswered handshake each cycle).
    for (int i = 0; i < 30000; ++i) {
        if (s->m_removalDone.load() >= seq) {
            return 0;
        }
        QNSleep(1);
    }
    QNDDS_LOG(QNLOG_ERROR, "shared memory links to %08x%08x%08x not removed in time.", dstId.m_prefix.m_hostId,
              dstId.m_prefix.m_processId, dstId.m_prefix.m_participantId);
    return -1;
}

// Returns 0 when the message is in the ring, 1 when the ring lacks room and no receiver is alive,
// and -1 for bad arguments, an oversized message or ring pointers out of range.
QN_INT32 QNShmemWrite(QNShmemSendLocator* link, const QNNetBuf* buffers, QN_UINT32 count)
{
    if (link == NULL || (buffers == NULL && count > 0)) {
        return -1;
    }
    // Starts with the length word, and is 64 bits wide so that large buffers cannot wrap the sum
    // past the size test.
    QN_UINT64 sum = 4;
    for (QN_UINT32 i = 0; i < count; ++i) {
        sum += buffers[i].length;
    }
    const QN_UINT32 wnd = link->m_wndSize;
    // Same figure as the receive thread's buffer size, so the two must change together.
    const QN_UINT64 maxPayload = (QN_UINT64)g_qnddsSysConfig.m_shmemMaxPacketLength + 1024;
    if (sum > wnd - 1 || sum - 4 > maxPayload) {
        // It can never fit the ring or the receiver's buffer: refuse now
        // instead of waiting for room that never comes.
        QNDDS_LOG(QNLOG_ERROR, "shared memory message(%llu) longer than the link allows(%u, %llu).",
                  (unsigned long long)sum, wnd - 1, (unsigned long long)maxPayload);
        return -1;
    }
    const QN_UINT32 P = (QN_UINT32)sum;
    QNMappedShmem* seg = link->m_buffer;
    QNThreadMutexAcquire(&link->m_writeLock);
    QN_UINT32 wr;
    // m_lastRemains is a lower bound on the free room, as the reader can only free more. While it
    // stays positive the shared read pointer need not be read. A window of 1000 starts it at 999;
    // messages of 400 leave 599, then 199, and the third gives -201 and measures the ring.
    link->m_lastRemains -= (QN_INT32)P;
    if (link->m_lastRemains > 0) {
        wr = shmLoad(&seg->m_wrPtr);
    } else {
        QN_UINT32 room = 0;
        // Spins with the write lock held, so other writers on this link queue behind it. It ends
        // when the reader frees enough or, with the alive flag cleared, by putting back the amount
        // taken off above.
        for (;;) {
            const QN_UINT32 rd = shmLoad(&seg->m_rdPtr);
            wr = shmLoad(&seg->m_wrPtr);
            if (rd >= wnd || wr >= wnd) {
                QNThreadMutexRelease(&link->m_writeLock);
                return -1;
            }
            room = QNShmemRingFree(rd, wr, wnd);
            if (P <= room) {
                break;
            }
            link->m_lastAlive = shmLoad(&seg->m_isReceiverAlive);
            if (link->m_lastAlive == 0) {
                link->m_lastRemains += (QN_INT32)P;
                QNThreadMutexRelease(&link->m_writeLock);
                return 1;
            }
            sched_yield();
        }
        link->m_lastRemains = (QN_INT32)(room - P);
    }
    // The quick path took wr from shared memory without a range check.
    if (wr >= wnd) {
        QNThreadMutexRelease(&link->m_writeLock);
        return -1;
    }
    const QN_UINT32 next = QNShmemRingPut(ringOf(seg), wnd, wr, buffers, count, P);
    // The pointer moves only after the bytes are in place, since the reader takes what lies before
    // it as complete.
    shmStore(&seg->m_wrPtr, next);
    if (shmLoad(&seg->m_isAsync) == 1) {
        QNSemaphorePost(&link->m_notEmptySema);
    }
    QNThreadMutexRelease(&link->m_writeLock);
    if (debugOn(2430)) {
        SHM_DEBUG(2430, "srcId(%s) dstId(%s) store wrPtr to (%u), rdPtr(%u)", GuidToString(&link->m_srcId),
                  GuidToString2(&link->m_dstId), next, shmLoad(&seg->m_rdPtr));
    }
    return 0;
}

// The generation goes up after the seed is stored, so a receive thread that sees the new one also
// sees the seed. It restarts the draws even when the seed is unchanged.
void QNShmemRecvSetFaults(double drop, QN_UINT64 seed)
{
    s_dropShare.store(0.0, std::memory_order_relaxed);
    s_dropSeed.store(seed, std::memory_order_relaxed);
    s_dropGeneration.fetch_add(1, std::memory_order_acq_rel);
    s_dropShare.store(drop, std::memory_order_release);
}

// Each pass takes at most one message from each link, so a busy link cannot starve the others, and
// one buffer serves them all unless a callback keeps it.
void* QNSharedMemoryCallBack(void* arg)
{
    DropDraws faults;
    QNSharedMemory* s = static_cast<QNSharedMemory*>(arg);
    t_onRecvThread = true;
    const QN_UINT32 cap = g_qnddsSysConfig.m_shmemMaxPacketLength + 1024;
    QNMemPool* pool = new (std::nothrow) QNMemPool(false, 120);
    QNNetLocator* loc = QNNetCreateLocator(QNNET_SHAREDMEM_LOCATOR, NULL, 0, 0);
    char* buf = pool != NULL ? static_cast<char*>(QNMalloc(pool, cap)) : NULL;
    if (loc != NULL) {
        loc->m_memPool = pool;
    }
    while (s->m_recvThread.m_bRun) {
        const QN_UINT32 n = s->m_recvLocNum.load();
        // This pass will touch no link, which is what the acknowledgement promises.
        if (n == 0) {
            s->m_handshakeSeen.store(s->m_handshakeAsked.load());
            QNSemaphorePost(&s->m_emptyRecvSema);
        }
        bool idle = true;
        for (QN_UINT32 i = 0; i < n && buf != NULL && loc != NULL; ++i) {
            QNShmemRecvLocator& r = s->m_recvLocs[i];
            if (__atomic_load_n(&r.m_broken, __ATOMIC_ACQUIRE)) {
                continue;
            }
            QNMappedShmem* seg = r.m_buffer;
            const QN_UINT32 wnd = r.m_segSize - QNSHMEM_HEADER_SIZE;
            const QN_UINT32 rd = shmLoad(&seg->m_rdPtr);
            const QN_UINT32 wr = shmLoad(&seg->m_wrPtr);
            if (rd == wr) {
                continue;
            }
            idle = false;
            s->m_recvNum++;
            QN_UINT32 len = 0;
            QN_UINT32 newRd = 0;
            // The window is the one measured at attach, never the header's
            // current word, so a changed header cannot widen the reads.
            if (QNShmemRingGet(ringOf(seg), wnd, rd, wr, buf, cap, &len, &newRd) != 1) {
                // The read position is not moved, since the next message cannot be found without a
                // good length. The link is skipped until the accept thread drops it.
                __atomic_store_n(&r.m_broken, true, __ATOMIC_RELEASE);
                g_QNShmemBrokenLinks++;
                continue;
            }
            if (debugOn(2410)) {
                SHM_DEBUG(2410, "srcId(%s) dstId(%s) get length(%u) from wrPtr(%u) rdPtr(%u)",
                          GuidToString(&r.m_srcId), GuidToString2(&r.m_dstId), len, wr, rd);
            }
            // The message is already in buf, so its room is given back before the callback, which
            // may be slow. Messages dropped just below are consumed too.
            shmStore(&seg->m_rdPtr, newRd);
            QN_SHARED_MEMORY_CALLBACK cb = __atomic_load_n(&r.m_callback, __ATOMIC_ACQUIRE);
            if (cb == NULL || faults.drop()) {
                continue;
            }
            QNNetBuf one = {buf, len};
            QN_INT32 ret = cb(loc, 0, true, &one, 1, len, NULL, r.m_callbackArg);
            // The callback has kept the buffer, so a new one is needed. If that allocation fails
            // the loop ends by its own condition, unread messages stay in their rings, and the
            // code below tries again.
            if (ret == QNSHMEM_KEEP_BUFFER) {
                buf = static_cast<char*>(QNMalloc(pool, cap));
            }
            if (debugOn(2411)) {
                SHM_DEBUG(2411, "after srcId(%s) dstId(%s) callback length(%u) ret(%u)", GuidToString(&r.m_srcId),
                          GuidToString2(&r.m_dstId), len, (unsigned)ret);
            }
        }
        // Sleeping here instead of on the semaphore keeps the passes going, so handshakes are
        // still answered while there is no buffer or locator.
        if (buf == NULL || loc == NULL) {
            QNSleep(1);
            if (pool != NULL && buf == NULL) {
                buf = static_cast<char*>(QNMalloc(pool, cap));
            }
            continue;
        }
        // Sleeps only after a pass that found no message. The semaphore counts, so a post made
        // between the check and the take is not lost.
        if (idle && s->m_useAsyncMode.load() != 0) {
            QNSemaphoreTake(&s->m_notEmptySema);
        }
    }
    QNNetDeleteLocator(loc);
    // The buffer must go back to the pool before the pool is deleted.
    if (buf != NULL) {
        QNDealloc(pool, buf);
    }
    delete pool;
    return NULL;
}

// Runs the first cycle at once, then one after each pause. The stop flag is seen only between
// cycles, so QNShmemFinalize waits for a cycle in progress.
void* QNSharedMemoryAcceptCallBack(void* arg)
{
    QNSharedMemory* s = static_cast<QNSharedMemory*>(arg);
    while (s->m_acceptThread.m_bRun) {
        acceptCycle(s);
        QNSleep(100);
    }
    return NULL;
}
