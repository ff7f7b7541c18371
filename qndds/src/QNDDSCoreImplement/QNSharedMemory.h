#ifndef QNDDS_QNSHAREDMEMORY_H
#define QNDDS_QNSHAREDMEMORY_H
/* Shared-memory transport between processes of one host. Each one-way link is
 * a segment holding a byte-wise wrapping ring, created by the sender and
 * attached by the receiving process; a host-wide meta segment lists the links
 * waiting for their receiver and holds the lock of all shared state. Per
 * process, an accept thread attaches, removes and watches links and a receive
 * thread drains every receive link into its destination's callback.
 * Everything read from shared memory is checked before use: a link whose
 * header or ring does not hold together is dropped and counted. */
#include <atomic>

#include "Guid_t.h"
#include "QNCThread.h"
#include "QNMap.h"
#include "QNBasicAllocator.h"
#include "QNNamedMutex.h"
#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "QNSemaphore.h"
#include "QNThreadMutex.h"

typedef GUID_t QNShmSrcId;
typedef GUID_t QNShmDstId;
typedef QNNET_CALLBACK QN_SHARED_MEMORY_CALLBACK;

#define QNSHMEM_META_KEY 26231
#define QNSHMEM_META_SIZE 8192
#define QNSHMEM_MAX_LINKS 64
#define QNSHMEM_MAX_WAITING 64
#define QNSHMEM_MAX_REMOVALS 128
#define QNSHMEM_HEADER_SIZE 24u
/* A callback result meaning it kept the receive buffer. */
#define QNSHMEM_KEEP_BUFFER 1000

/* Header of a link segment; the ring of m_wndSize bytes follows. */
typedef struct QNMappedShmem {
    QN_UINT32 m_rdPtr;
    QN_UINT32 m_wrPtr;
    QN_UINT32 m_isAsync;
    QN_UINT32 m_isReceiverAlive;
    QN_UINT32 m_recvHbCounter;
    QN_UINT32 m_wndSize;
} QNMappedShmem;

/* The host-wide meta segment. m_initState lies in the otherwise unused tail:
 * 0 never set up, 1 being set up, 2 ready. */
typedef struct QNShmemMetaData {
    GUID_t m_waitingsrcId[QNSHMEM_MAX_WAITING];
    GUID_t m_waitingdstId[QNSHMEM_MAX_WAITING];
    QN_UINT32 m_waitingSize[QNSHMEM_MAX_WAITING];
    QN_UINT32 m_waitingCount;
    QN_UINT32 m_padding;
    QNNamedMutex m_lock;
    QN_INT32 m_waitingkey[QNSHMEM_MAX_WAITING];
    /* The mutex is 40 bytes on x86-64 and 48 on aarch64. */
    char m_unused[QNSHMEM_META_SIZE - 2312 - sizeof(QNNamedMutex) - 4 * QNSHMEM_MAX_WAITING - 4];
    QN_UINT32 m_initState;
} QNShmemMetaData;

typedef struct QNShmemRecvLocator {
    QN_INT32 m_shmid;
    QN_SHARED_MEMORY_CALLBACK m_callback;
    void* m_callbackArg;
    QNShmSrcId m_srcId;
    QNShmDstId m_dstId;
    QNMappedShmem* m_buffer;
    QN_UINT32 m_segSize; /* real size of the attached segment */
    bool m_broken;       /* set by the receive thread; the accept thread drops the link */
} QNShmemRecvLocator;

typedef struct QNShmemSendLocator {
    QN_INT32 m_shmid;
    QNShmSrcId m_srcId;
    QNShmDstId m_dstId;
    QN_UINT32 m_hbHistoryCount[5];
    QN_UINT32 m_hbCount;
    QN_UINT32 m_lastAlive;
    QN_INT32 m_lastRemains;
    QNSemaphore m_notEmptySema;
    QNMappedShmem* m_buffer;
    QN_INT32 m_key;
    QN_UINT32 m_wndSize;
    QNThreadMutex m_writeLock; /* writers of one link (data and acknowledgements) */
} QNShmemSendLocator;

typedef QNMap<GUID_t, QNShmemRecvLocator, GUIDCompareClass, QNBasicAllocator<QNPair<const GUID_t, QNShmemRecvLocator> > >
    QNShmemLocalRecvMap;

struct QNSharedMemory {
    QNSharedMemory();
    ~QNSharedMemory();

    QNCThread m_recvThread;
    QNCThread m_acceptThread;
    QN_INT32 m_metaId;
    QNNamedMutex* m_lock;
    QNShmemMetaData* m_metaData;
    QNShmemLocalRecvMap m_localRecv;
    QNShmemRecvLocator m_recvLocs[QNSHMEM_MAX_LINKS];
    std::atomic<QN_UINT32> m_recvLocNum;
    QNShmemSendLocator* m_sendLocs[QNSHMEM_MAX_LINKS];
    QN_UINT32 m_sendLocNum;
    std::atomic<QN_UINT32> m_useAsyncMode;
    std::atomic<QN_UINT32> m_recvNum;
    QNSemaphore m_notEmptySema;
    QNSemaphore m_emptyRecvSema;
    QNShmSrcId m_deletedsrcId[QNSHMEM_MAX_REMOVALS];
    QNShmDstId m_deleteddstId[QNSHMEM_MAX_REMOVALS];
    QN_UINT32 m_deletedCount;
    /* Removal handshake: the pass number asked for and the last seen with
     * no link, so an old acknowledgement never satisfies a new wait. */
    std::atomic<QN_UINT32> m_handshakeAsked;
    std::atomic<QN_UINT32> m_handshakeSeen;
    /* Removal requests queued and carried out, in order. */
    QN_UINT64 m_removalQueued;
    std::atomic<QN_UINT64> m_removalDone;
    bool m_semasReady;
};

QNDDS_BEGIN_C

QN_INT32 QNShmemInitial(void);
/* The meta segment's System V key of the effective user: QNSHMEM_META_KEY
 * plus the user id in the high half, so users do not share one segment. */
QN_INT32 QNShmemMetaKey(void);
QN_INT32 QNShmemFinalize(void);
QNShmemSendLocator* QNShmemAddSend(QNShmSrcId srcId, QNShmDstId dstId, QN_UINT32 wndSize, QNNetSocksAddr* address);
QN_INT32 QNShmemRemoveSend(QNShmemSendLocator* link);
QN_INT32 QNShmemAddRecv(QNShmDstId dstId, QN_SHARED_MEMORY_CALLBACK callback, void* arg);
/* For GUID_UNKNOWN as source it returns once no callback for dstId can run
 * any more (on the receive thread itself: before its next link). */
QN_INT32 QNShmemRemoveRecv(QNShmDstId srcId, QNShmDstId dstId);
/* 0 written, 1 receiver not alive, -1 a message that can never fit. */
QN_INT32 QNShmemWrite(QNShmemSendLocator* link, const QNNetBuf* buffers, QN_UINT32 count);

/* Test hook: the receive thread drops this share of the messages it takes,
 * drawn from the seed (0 turns it off; nothing is dropped by default). */
QNDDS_API void QNShmemRecvSetFaults(double drop, QN_UINT64 seed);

void* QNSharedMemoryCallBack(void* arg);
void* QNSharedMemoryAcceptCallBack(void* arg);

/* The process-wide state, null before the first use. */
extern QNSharedMemory* g_QNSharedMemory;
/* Links dropped because their shared bytes did not hold together. */
extern std::atomic<QN_UINT32> g_QNShmemBrokenLinks;

/* Ring and header rules over a plain memory region. */
/* Free bytes for a writer; one byte always stays free. */
QN_UINT32 QNShmemRingFree(QN_UINT32 rd, QN_UINT32 wr, QN_UINT32 wnd);
/* Writes the length (4 + payload) and the buffers at wr, wrapping byte-wise;
 * the new write position (0 at the window's end). The caller made room. */
QN_UINT32 QNShmemRingPut(char* ring, QN_UINT32 wnd, QN_UINT32 wr, const QNNetBuf* buffers, QN_UINT32 count,
                         QN_UINT32 total);
/* One message at rd: 1 with its payload copied to out and the new read
 * position, 0 when the ring is empty, -1 when positions or the length do not
 * hold together (length below 4 or above what was written, payload above
 * outCap). */
QN_INT32 QNShmemRingGet(const char* ring, QN_UINT32 wnd, QN_UINT32 rd, QN_UINT32 wr, char* out, QN_UINT32 outCap,
                        QN_UINT32* payloadLen, QN_UINT32* newRd);
/* A link header of a segment of segSize bytes: the window is segSize - 24
 * and both positions lie inside it. */
bool QNShmemLinkValid(const QNMappedShmem* seg, QN_UINT32 segSize);
/* How many waiting entries of the meta segment can be read: 0 when the count
 * is above 64. */
QN_UINT32 QNShmemMetaWaitingCount(const QNShmemMetaData* meta);
/* A waiting entry's size against the real size of its segment. */
bool QNShmemMetaWaitingValid(const QNShmemMetaData* meta, QN_UINT32 k, QN_UINT32 realSize);

QNDDS_END_C

/* The platform halves of the transport (QNSharedMemory_unix.cpp, _win.cpp);
 * failures are printed there. The meta list and lock of the host: */
bool QNShmSysOpenMeta(QNSharedMemory* s);
void QNShmSysCloseMeta(QNSharedMemory* s);
/* A new link segment of size bytes, mapped; sets m_shmid and m_key. */
QNMappedShmem* QNShmSysCreateLink(QNShmemSendLocator* l, QN_UINT32 size);
/* Frees what a link nobody attached leaves behind. */
void QNShmSysForgetUnattached(QNShmemSendLocator* l);
bool QNShmSysDetachSend(QNShmemSendLocator* l);
/* Waiting link k of the meta list, mapped with its real size; null when it
 * cannot be (its entry is then dropped). */
QNMappedShmem* QNShmSysOpenWaiting(QNShmemMetaData* meta, QN_UINT32 k, QN_INT32* id, QN_UINT32* realSize);
void QNShmSysRejectWaiting(QNMappedShmem* seg, QN_INT32 id);
void QNShmSysAttached(QN_INT32 id);
void QNShmSysDetachRecv(QNShmemRecvLocator* r);

#endif /* QNDDS_QNSHAREDMEMORY_H */
