// Ring and header rules of the shared-memory links, over plain memory.
#include "QNSharedMemory.h"

#include <stddef.h>
#include <string.h>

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

QN_UINT32 QNShmemRingFree(QN_UINT32 rd, QN_UINT32 wr, QN_UINT32 wnd)
{
    QN_INT64 f = (QN_INT64)rd - (QN_INT64)wr;
    if (f <= 0) {
        f += wnd;
    }
    return (QN_UINT32)(f - 1);
}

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
