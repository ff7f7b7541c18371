// Pool objects: per-class free lists refilled in batches from the global pool,
// and a small cache of large blocks.
#include "QNMemPoolImpl.h"

#include <new>
#include <pthread.h>
// The poisoning macros are empty without the address sanitizer.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "QNGlobalMemPool.h"
#include "QNLog.h"

QNMemPool* QNMemPool::s_gobalMemPool = NULL;
const size_t QNMemPool::CONTENT_OFFSET = offsetof(QNMemBlock, content);

static_assert(offsetof(QNMemBlock, content) % 8 == 0, "user areas are 8-byte aligned");
static_assert(offsetof(QNMemBlock, content) - offsetof(QNMemBlock, header) == sizeof(QNMemBlockMetaHeader),
              "the header lies directly in front of the user area");
static_assert(sizeof(QNMemBlockMetaHeader) == 8, "system-mode blocks carry an 8-byte header");

namespace {

pthread_mutex_t s_createLock = PTHREAD_MUTEX_INITIALIZER;

inline QNGlobalMemPool* globalPool()
{
    return __atomic_load_n(&g_gMemPool, __ATOMIC_ACQUIRE);
}

// Under the address sanitizer, user areas of blocks resting in a free list or
// the large cache are poisoned, so use after release is still reported.
inline void poisonContent(QNMemBlock* block, size_t size)
{
    (void)block;
    (void)size;
    ASAN_POISON_MEMORY_REGION(block->content, size);
}

inline void unpoisonContent(QNMemBlock* block, size_t size)
{
    (void)block;
    (void)size;
    ASAN_UNPOISON_MEMORY_REGION(block->content, size);
}

inline QNMemBlock* blockOf(void* mem)
{
    return reinterpret_cast<QNMemBlock*>(static_cast<char*>(mem) - QNMemPool::CONTENT_OFFSET);
}

inline QNMemBlockMetaHeader* headerOf(void* mem)
{
    return reinterpret_cast<QNMemBlockMetaHeader*>(static_cast<char*>(mem) - sizeof(QNMemBlockMetaHeader));
}

// Per-thread caches of the process-wide pool. A bin holds free blocks of one
// class (l2owner null, refCount 0), linked through next; they count as in use
// in the pool's statistics until a batch goes back.
struct CacheBin {
    QNMemBlock* head;
    QN_UINT32 count;
};

enum CacheState : QN_UINT32 { CACHE_UNUSED = 0, CACHE_ACTIVE = 1, CACHE_CLOSED = 2 };

struct ThreadCache {
    CacheBin bins[QNMemPool::TOTAL_NODE_SIZE];
    QN_UINT32 generation; /* of the pool it serves while active, else 0 */
    QN_UINT32 state;
};

// Plain data, zero at thread start: no construction guard on the hot path.
thread_local ThreadCache t_cache;

#if defined(_WIN32)
// mingw's thread-locals are emulated and may be freed before the key's exit
// hook runs, which would then walk freed bins: the pool serves threads directly.
constexpr bool kThreadCaches = false;
#else
constexpr bool kThreadCaches = true;
#endif

// Bytes a bin may hold, and its bounds in blocks. A thread that releases
// blocks others allocated (it deletes what their threads made) fills its
// bins up to this, so it bounds what such threads keep per class.
const size_t kBinBytes = 128 * 1024;
const QN_UINT32 kBinMaxBlocks = 256;
// A burst of this many blocks of up to this size still fits a bin.
const size_t kBurstBlocks = 64;
const size_t kBurstBlockBytes = 4096;

// Bin limits per class. Built at compile time: a pool used while other
// files are still being initialised must find them set.
struct BinLimits {
    QN_UINT32 limit[QNMemPool::TOTAL_NODE_SIZE];
    constexpr BinLimits() : limit()
    {
        for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
            const size_t step = i < 16 ? QNMemPool::L1_MIN_BLOCK_SIZE
                                       : (i < 32 ? QNMemPool::L2_MIN_BLOCK_SIZE
                                                 : (i < 48 ? QNMemPool::L3_MIN_BLOCK_SIZE : QNMemPool::L4_MIN_BLOCK_SIZE));
            const size_t classSize = (size_t)(i % 16 + 1) * step;
            size_t n = kBinBytes / classSize;
            if (classSize <= kBurstBlockBytes && n < kBurstBlocks) {
                n = kBurstBlocks;
            }
            limit[i] = n < 1 ? 1 : (n > kBinMaxBlocks ? kBinMaxBlocks : (QN_UINT32)n);
        }
    }
};
constexpr BinLimits s_binLimits;
static_assert(s_binLimits.limit[0] == 256 && s_binLimits.limit[19] == 64 && s_binLimits.limit[20] == 25 &&
                  s_binLimits.limit[63] == 1,
              "a burst of 64 blocks of up to 4 KiB fits a bin; 4 MiB blocks are cached one at a time");

inline QN_UINT32 batchOf(int index)
{
    QN_UINT32 half = s_binLimits.limit[index] / 2;
    return half < 1 ? 1 : half;
}

// An empty bin refills with a few kilobytes of blocks, not half its limit:
// the blocks a thread releases stay in its bin up to the limit, so a thread
// that uses a class much soon keeps as many as it uses, and one that uses a
// class a little holds a little. Fixed sizes, no per-thread growth: threads
// that come and go must leave the same reserves behind every time.
const size_t kRefillBytes = 8 * 1024;

inline QN_UINT32 refillOf(int index)
{
    const size_t n = kRefillBytes / QNMemPool::classSizeOf(index);
    const QN_UINT32 batch = batchOf(index);
    return n < 1 ? 1 : (n > batch ? batch : (QN_UINT32)n);
}

std::atomic<QN_UINT32> s_nextGeneration{1};
pthread_key_t s_cacheKey;
pthread_once_t s_cacheKeyOnce = PTHREAD_ONCE_INIT;
bool s_cacheKeyReady = false;

// Thread exit: the cached blocks go back to the process-wide pool; later
// calls of this thread (other exit handlers) use the pool directly.
// Every cached block back to the pool, when the cache serves it.
void flushCache(ThreadCache* cache, QNMemPool* pool)
{
    if (cache->state != CACHE_ACTIVE || pool == NULL || cache->generation != pool->m_generation) {
        return;
    }
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        CacheBin& bin = cache->bins[i];
        if (bin.head == NULL) {
            continue;
        }
        QNMemBlock* tail = bin.head;
        while (tail->next != NULL) {
            tail = tail->next;
        }
        pool->giveBatch(i, bin.head, tail, bin.count);
        bin.head = NULL;
        bin.count = 0;
    }
}

void closeThreadCache(void* arg)
{
    ThreadCache* cache = static_cast<ThreadCache*>(arg);
    flushCache(cache, __atomic_load_n(&QNMemPool::s_gobalMemPool, __ATOMIC_ACQUIRE));
    cache->state = CACHE_CLOSED;
    cache->generation = 0;
}

void createCacheKey()
{
    s_cacheKeyReady = pthread_key_create(&s_cacheKey, closeThreadCache) == 0;
}

// The calling thread's cache for pool, or null when the thread is exiting or
// its exit could not be hooked. Blocks of an earlier process-wide pool are
// forgotten: that pool and its memory are gone.
inline ThreadCache* cacheFor(const QNMemPool* pool)
{
    if (!kThreadCaches) {
        return NULL;
    }
    ThreadCache* cache = &t_cache;
    // Only an active cache carries a generation (never 0).
    if (__builtin_expect(cache->generation == pool->m_generation, 1)) {
        return cache;
    }
    if (cache->state == CACHE_CLOSED) {
        return NULL;
    }
    pthread_once(&s_cacheKeyOnce, createCacheKey);
    if (!s_cacheKeyReady || pthread_setspecific(s_cacheKey, cache) != 0) {
        return NULL;
    }
    memset(cache->bins, 0, sizeof(cache->bins));
    cache->generation = pool->m_generation;
    cache->state = CACHE_ACTIVE;
    return cache;
}

// A free block of node's class into a bin, and out again to a new holder.
inline void cachePush(CacheBin& bin, QNMemBlock* block, const QNMemListNode* node)
{
    poisonContent(block, node->curBlockSize);
    block->l2owner = NULL;
    block->next = bin.head;
    bin.head = block;
    bin.count++;
}

inline void* cachePop(CacheBin& bin, QNMemListNode* node)
{
    QNMemBlock* block = bin.head;
    bin.head = block->next;
    bin.count--;
    block->next = NULL;
    block->l2owner = node;
    block->refCount = 1;
    unpoisonContent(block, node->curBlockSize);
    return block->content;
}

}  // namespace

bool QNMemPool::sizeClass(size_t size, int& index, size_t& classSize)
{
    if (size == 0) {
        return false;
    }
    const unsigned long long s = size;
    if ((s & (unsigned long long)L1_NODE_SIZE_MASK) == 0) {
        classSize = (size + L1_MIN_BLOCK_SIZE - 1) & ~(L1_MIN_BLOCK_SIZE - 1);
        index = (int)(classSize / L1_MIN_BLOCK_SIZE) - 1;
    } else if ((s & (unsigned long long)L2_NODE_SIZE_MASK) == 0) {
        classSize = (size + L2_MIN_BLOCK_SIZE - 1) & ~(L2_MIN_BLOCK_SIZE - 1);
        index = (int)(classSize / L2_MIN_BLOCK_SIZE) + 15;
    } else if ((s & (unsigned long long)L3_NODE_SIZE_MASK) == 0) {
        classSize = (size + L3_MIN_BLOCK_SIZE - 1) & ~(L3_MIN_BLOCK_SIZE - 1);
        index = (int)(classSize / L3_MIN_BLOCK_SIZE) + 31;
    } else if ((s & (unsigned long long)L4_NODE_SIZE_MASK) == 0) {
        classSize = (size + L4_MIN_BLOCK_SIZE - 1) & ~(L4_MIN_BLOCK_SIZE - 1);
        index = (int)(classSize / L4_MIN_BLOCK_SIZE) + 47;
    } else {
        return false;
    }
    return true;
}

size_t QNMemPool::classSizeOf(int index)
{
    if (index < 0 || index >= TOTAL_NODE_SIZE) {
        return 0;
    }
    if (index < 16) {
        return (size_t)(index + 1) * L1_MIN_BLOCK_SIZE;
    }
    if (index < 32) {
        return (size_t)(index - 15) * L2_MIN_BLOCK_SIZE;
    }
    if (index < 48) {
        return (size_t)(index - 31) * L3_MIN_BLOCK_SIZE;
    }
    return (size_t)(index - 47) * L4_MIN_BLOCK_SIZE;
}

QNMemPool::QNMemPool(bool threadSafe, size_t minSize)
    : m_threadSafe(threadSafe),
      m_minBlock(minSize),
      m_largeSpaceInBuf(0),
      m_threadCached(false),
      m_generation(s_nextGeneration.fetch_add(1, std::memory_order_relaxed))
{
    if (m_threadSafe) {
        int ret = QNThreadMutexInit(&m_mtx);
        if (ret != 0) {
            printf("Initial memory pool mutex failed %d\n", ret);
        }
    }
    for (int i = 0; i < TOTAL_NODE_SIZE; ++i) {
        m_memList[i].freeList = NULL;
        m_memList[i].curBlockSize = classSizeOf(i);
        m_memList[i].freeSize = 0;
        m_memList[i].usingSize = 0;
    }
    for (int i = 0; i < LARGE_MEM_BUF_NUM; ++i) {
        m_largeMems[i].len = 0;
        m_largeMems[i].mem = NULL;
    }
}

QNMemPool::~QNMemPool()
{
    lock();
    QNGlobalMemPool* global = globalPool();
    for (int i = 0; i < TOTAL_NODE_SIZE; ++i) {
        QNMemListNode& node = m_memList[i];
        if (node.freeList != NULL && global != NULL) {
            global->dealloc(node.freeList, NULL, node.freeSize);
        }
        node.freeList = NULL;
        node.freeSize = 0;
    }
    for (int i = 0; i < LARGE_MEM_BUF_NUM; ++i) {
        if (m_largeMems[i].len != 0) {
            free(m_largeMems[i].mem->zero);
            m_largeMems[i].len = 0;
            m_largeMems[i].mem = NULL;
        }
    }
    unlock();
    if (m_threadSafe) {
        QNThreadMutexDestroy(&m_mtx);
    }
}

void QNMemPool::lock()
{
    if (m_threadSafe) {
        QNThreadMutexAcquire(&m_mtx);
    }
}

void QNMemPool::unlock()
{
    if (m_threadSafe) {
        QNThreadMutexRelease(&m_mtx);
    }
}

// Class index of a size in 1..4194303, as sizeClass gives it.
static inline __attribute__((always_inline)) int classIndexOf(size_t size)
{
    const size_t s = size - 1;
    if (s < QNMemPool::L1_MAX_BLOCK_SIZE - 1) {
        return (int)(s / QNMemPool::L1_MIN_BLOCK_SIZE);
    }
    if (s < QNMemPool::L2_MAX_BLOCK_SIZE - 1) {
        return (int)(s / QNMemPool::L2_MIN_BLOCK_SIZE) + 16;
    }
    if (s < QNMemPool::L3_MAX_BLOCK_SIZE - 1) {
        return (int)(s / QNMemPool::L3_MIN_BLOCK_SIZE) + 32;
    }
    return (int)(s / QNMemPool::L4_MIN_BLOCK_SIZE) + 48;
}

void* QNMemPool::allocImpl(size_t size)
{
    // Fast path: a pop from the calling thread's cache, no lock.
    if (m_threadCached && size - 1 < L4_MAX_BLOCK_SIZE - 1) {
        QNGlobalMemPool* global = globalPool();
        ThreadCache* cache = &t_cache;
        if (global != NULL && cache->generation == m_generation &&
            global->m_memMode.load(std::memory_order_relaxed) != S_SYS_MALLOC_FREE_MODE) {
            const int index = classIndexOf(size);
            CacheBin& bin = cache->bins[index];
            if (bin.head != NULL) {
                return cachePop(bin, &m_memList[index]);
            }
        }
    }
    return allocSlow(size);
}

void* QNMemPool::allocSlow(size_t size)
{
    // The headers record sizes in 32 bits; nothing larger is handed out.
    if (size == 0 || size > (size_t)UINT32_MAX - sizeof(QNMemBlock)) {
        return NULL;
    }
    QNGlobalMemPool* global = globalPool();
    if (global == NULL) {
        // A private pool may be used before the first QNMalloc.
        QNInitialGlobalMemPool();
        global = globalPool();
        if (global == NULL) {
            return NULL;
        }
    }
    if (global->m_memMode.load(std::memory_order_relaxed) == S_SYS_MALLOC_FREE_MODE) {
        QNMemBlockMetaHeader* header = static_cast<QNMemBlockMetaHeader*>(malloc(size + sizeof(QNMemBlockMetaHeader)));
        if (header == NULL) {
            return NULL;
        }
        header->mode = 0;
        header->size = (QN_UINT32)(size + sizeof(QNMemBlockMetaHeader));
        global->m_allocFromSys.fetch_add(header->size, std::memory_order_relaxed);
        return header + 1;
    }
    int index = 0;
    size_t classSize = 0;
    if (!sizeClass(size, index, classSize)) {
        return allocLarge(size);
    }
    if (m_threadCached) {
        ThreadCache* cache = cacheFor(this);
        if (cache != NULL) {
            CacheBin& bin = cache->bins[index];
            if (bin.head == NULL) {
                bin.count = (QN_UINT32)takeBatch(index, refillOf(index), bin.head);
                if (bin.head == NULL) {
                    return NULL;
                }
            }
            return cachePop(bin, &m_memList[index]);
        }
    }
    return allocClass(index, classSize);
}

size_t QNMemPool::takeBatch(int index, size_t want, QNMemBlock*& chain)
{
    QNMemListNode& node = m_memList[index];
    const size_t classSize = node.curBlockSize;
    QNGlobalMemPool* global = globalPool();
    size_t taken = 0;
    QNMemBlock* head = NULL;
    QNMemBlock* tail = NULL;
    lock();
    while (taken < want) {
        if (node.freeSize == 0) {
            size_t n = node.usingSize / 4 + 1;
            if (n * classSize > MAX_INCREASE_SIZE) {
                n = MAX_INCREASE_SIZE / classSize;
            }
            QNMemBlock* fetched = global == NULL ? NULL : global->allocMemBlocks(classSize, n);
            if (fetched == NULL) {
                break;
            }
            node.freeList = fetched;
            node.freeSize = n;
        }
        // Detach a run from the head of the list.
        size_t k = want - taken < node.freeSize ? want - taken : node.freeSize;
        QNMemBlock* first = node.freeList;
        QNMemBlock* last = first;
        for (size_t i = 1; i < k; ++i) {
            last = last->next;
        }
        node.freeList = last->next;
        last->next = NULL;
        node.freeSize -= k;
        node.usingSize += k;
        if (tail == NULL) {
            head = first;
        } else {
            tail->next = first;
        }
        tail = last;
        taken += k;
    }
    unlock();
    chain = head;
    return taken;
}

void QNMemPool::giveBatch(int index, QNMemBlock* head, QNMemBlock* tail, size_t n)
{
    lock();
    QNMemListNode* node = &m_memList[index];
    tail->next = node->freeList;
    node->freeList = head;
    node->freeSize += n;
    node->usingSize -= n;
    giveBackSurplus(node);
    unlock();
}

void QNMemPool::giveBackFree()
{
    QNGlobalMemPool* global = globalPool();
    if (global == NULL) {
        return;
    }
    lock();
    for (int i = 0; i < TOTAL_NODE_SIZE; ++i) {
        QNMemListNode* node = &m_memList[i];
        if (node->freeSize == 0 || node->freeList == NULL) {
            continue;
        }
        QNMemBlock* tail = node->freeList;
        while (tail->next != NULL) {
            tail = tail->next;
        }
        global->dealloc(node->freeList, tail, node->freeSize);
        node->freeList = NULL;
        node->freeSize = 0;
    }
    unlock();
}

void QNMemPool::giveBackSurplus(QNMemListNode* node)
{
    if (node->usingSize < node->freeSize / 2) {
        size_t half = node->freeSize / 2;
        size_t n = m_minBlock > half ? 1 : half;
        QNMemBlock* head = node->freeList;
        QNMemBlock* tail = head;
        for (size_t i = 1; i < n; ++i) {
            tail = tail->next;
        }
        node->freeList = tail->next;
        tail->next = NULL;
        node->freeSize -= n;
        QNGlobalMemPool* global = globalPool();
        if (global != NULL) {
            global->dealloc(head, tail, n);
        }
    }
}

void* QNMemPool::allocClass(int index, size_t classSize)
{
    QNGlobalMemPool* global = globalPool();
    lock();
    QNMemListNode& node = m_memList[index];
    if (node.freeSize == 0) {
        size_t n = node.usingSize / 4 + 1;
        if (n * classSize > MAX_INCREASE_SIZE) {
            n = MAX_INCREASE_SIZE / classSize;
        }
        QNMemBlock* chain = global->allocMemBlocks(classSize, n);
        if (chain == NULL) {
            unlock();
            return NULL;
        }
        node.freeList = chain;
        node.freeSize = n;
    }
    QNMemBlock* block = node.freeList;
    node.freeList = block->next;
    node.freeSize--;
    node.usingSize++;
    block->next = NULL;
    block->l2owner = &node;
    block->refCount = 1;
    unlock();
    unpoisonContent(block, classSize);
    return block->content;
}

void* QNMemPool::allocLarge(size_t size)
{
    lock();
    for (int i = 0; i < LARGE_MEM_BUF_NUM; ++i) {
        if (m_largeMems[i].len != 0 && m_largeMems[i].len >= size) {
            QNMemBlock* block = m_largeMems[i].mem;
            m_largeMems[i].len = 0;
            m_largeMems[i].mem = NULL;
            unlock();
            block->refCount = 1;
            unpoisonContent(block, block->index);
            return block->content;
        }
    }
    unlock();
    void* raw = malloc(size + sizeof(QNMemBlock));
    if (raw == NULL) {
        return NULL;
    }
    QNMemBlock* block = static_cast<QNMemBlock*>(raw);
    block->owner = NULL;
    block->next = NULL;
    block->l2owner = NULL;
    block->zero = raw;
    block->index = (QN_UINT32)size;
    block->refCount = 1;
    block->header.mode = 1;
    block->header.size = 0;
    return block->content;
}

void QNMemPool::dealloc(void* mem)
{
    if (mem == NULL) {
        return;
    }
    // Fast path: the only holder releases a class block into a cache with room.
    if (m_threadCached && headerOf(mem)->mode != 0) {
        QNMemBlock* block = blockOf(mem);
        QNMemListNode* node = block->l2owner;
        ThreadCache* cache = &t_cache;
        if (node >= m_memList && node < m_memList + TOTAL_NODE_SIZE && cache->generation == m_generation &&
            __atomic_load_n(&block->refCount, __ATOMIC_ACQUIRE) == 1) {
            const int index = (int)(node - m_memList);
            CacheBin& bin = cache->bins[index];
            if (bin.count < s_binLimits.limit[index]) {
                __atomic_store_n(&block->refCount, 0, __ATOMIC_RELAXED);
                cachePush(bin, block, node);
                return;
            }
        }
    }
    deallocSlow(mem);
}

void QNMemPool::deallocSlow(void* mem)
{
    QNMemBlockMetaHeader* header = headerOf(mem);
    if (header->mode == 0) {
        QNGlobalMemPool* global = globalPool();
        if (global != NULL) {
            global->m_deallocToSys.fetch_add(header->size, std::memory_order_relaxed);
        }
        free(header);
        return;
    }
    QNMemBlock* block = blockOf(mem);
    if (m_threadCached) {
        if (!releaseHolder(block)) {
            return;
        }
        QNMemListNode* node = block->l2owner;
        if (node == NULL) {
            if (block->owner == NULL) {
                lock();
                deallocLarge(block);
                unlock();
            }
            return;
        }
        if (node < m_memList || node >= m_memList + TOTAL_NODE_SIZE) {
            QNDDS_LOG(QNLOG_ERROR, "block %p released into a pool that did not allocate it.", mem);
            return;
        }
        ThreadCache* cache = cacheFor(this);
        if (cache == NULL) {
            lock();
            releaseClassBlock(block, node);
            unlock();
            return;
        }
        // Released into this thread's cache, whichever thread allocated it.
        const int index = (int)(node - m_memList);
        CacheBin& bin = cache->bins[index];
        if (bin.count >= s_binLimits.limit[index]) {
            // Full: the most recently released half goes back in one batch.
            const QN_UINT32 n = batchOf(index);
            QNMemBlock* head = bin.head;
            QNMemBlock* tail = head;
            for (QN_UINT32 i = 1; i < n; ++i) {
                tail = tail->next;
            }
            bin.head = tail->next;
            bin.count -= n;
            giveBatch(index, head, tail, n);
        }
        cachePush(bin, block, node);
        return;
    }
    lock();
    // A block already given back has no holder left; releasing it again must not touch the lists.
    if (block->refCount == 0) {
        unlock();
        return;
    }
    if (--block->refCount > 0) {
        unlock();
        return;
    }
    QNMemListNode* node = block->l2owner;
    if (node != NULL) {
        if (node < m_memList || node >= m_memList + TOTAL_NODE_SIZE) {
            unlock();
            QNDDS_LOG(QNLOG_ERROR, "block %p released into a pool that did not allocate it.", mem);
            return;
        }
        releaseClassBlock(block, node);
    } else if (block->owner == NULL) {
        deallocLarge(block);
    }
    unlock();
}

void QNMemPool::releaseClassBlock(QNMemBlock* block, QNMemListNode* node)
{
    poisonContent(block, node->curBlockSize);
    block->l2owner = NULL;
    block->next = node->freeList;
    node->freeList = block;
    node->freeSize++;
    node->usingSize--;
    giveBackSurplus(node);
}

// Holders of a block of the thread-cached pool are counted without its lock:
// true when the caller was the last one. A block with no holder left is
// ignored, as a second release must not touch the lists.
bool QNMemPool::releaseHolder(QNMemBlock* block)
{
    QN_UINT32 count = __atomic_load_n(&block->refCount, __ATOMIC_ACQUIRE);
    while (true) {
        if (count == 0) {
            return false;
        }
        if (count == 1) {
            // The only holder is the caller: nobody else may touch the count.
            __atomic_store_n(&block->refCount, 0, __ATOMIC_RELAXED);
            return true;
        }
        if (__atomic_compare_exchange_n(&block->refCount, &count, count - 1, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE)) {
            return false;
        }
    }
}

void QNMemPool::deallocLarge(QNMemBlock* block)
{
    size_t size = block->index;
    if (size > MAX_CACHED_LARGE_SIZE) {
        free(block->zero);
        return;
    }
    poisonContent(block, size);
    for (int i = 0; i < LARGE_MEM_BUF_NUM; ++i) {
        if (m_largeMems[i].len == 0) {
            m_largeMems[i].len = size;
            m_largeMems[i].mem = block;
            return;
        }
    }
    free(m_largeMems[0].mem->zero);
    m_largeMems[0].len = size;
    m_largeMems[0].mem = block;
}

bool QNMemPool::countsHolders(const void* mem)
{
    return mem != NULL && headerOf(const_cast<void*>(mem))->mode != 0;
}

QN_UINT32 QNMemPool::addRef(void* mem)
{
    // System-mode blocks have no count: they stay single-holder.
    if (!countsHolders(mem)) {
        return 0;
    }
    if (m_threadCached) {
        return __atomic_add_fetch(&blockOf(mem)->refCount, 1, __ATOMIC_RELAXED);
    }
    lock();
    QN_UINT32 count = ++blockOf(mem)->refCount;
    unlock();
    return count;
}

QN_UINT32 QNMemPool::decRef(void* mem)
{
    if (mem == NULL || headerOf(mem)->mode == 0) {
        return 0;
    }
    QNMemBlock* block = blockOf(mem);
    if (m_threadCached) {
        QN_UINT32 count = __atomic_load_n(&block->refCount, __ATOMIC_RELAXED);
        while (count > 0 && !__atomic_compare_exchange_n(&block->refCount, &count, count - 1, false,
                                                         __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
        }
        return count > 0 ? count - 1 : 0;
    }
    lock();
    if (block->refCount > 0) {
        block->refCount--;
    }
    QN_UINT32 count = block->refCount;
    unlock();
    return count;
}

// Marks a block handed out by a QNNodePool, in its l2owner field.
static QNMemListNode s_nodePoolMark;

void* QNNodePool::alloc(size_t size)
{
    int index = 0;
    size_t classSize = 0;
    QNGlobalMemPool* global = globalPool();
    if (size > UINT32_MAX) {
        return NULL;
    }
    if (global == NULL || global->m_memMode.load(std::memory_order_relaxed) == QNMemPool::S_SYS_MALLOC_FREE_MODE ||
        !QNMemPool::sizeClass(size, index, classSize) || (index != m_index && m_classInUse != 0)) {
        void* mem = QNMalloc(NULL, (unsigned)size);
        if (mem != NULL) {
            m_otherInUse++;
        }
        return mem;
    }
    if (index != m_index) {
        // Nothing of the old class is out: its free blocks go back and the list follows the new size.
        release();
        m_index = index;
    }
    if (m_free == NULL) {
        size_t n = (size_t)m_classInUse + 1;
        if (n * classSize > QNMemPool::MAX_INCREASE_SIZE) {
            n = QNMemPool::MAX_INCREASE_SIZE / classSize;
        }
        QNMemBlock* chain = global->allocMemBlocks(classSize, n);
        if (chain == NULL) {
            return NULL;
        }
        m_free = chain;
        m_freeCount = (QN_UINT32)n;
    }
    QNMemBlock* block = m_free;
    m_free = block->next;
    m_freeCount--;
    m_classInUse++;
    block->next = NULL;
    block->l2owner = &s_nodePoolMark;
    block->refCount = 1;
    unpoisonContent(block, classSize);
    return block->content;
}

void QNNodePool::dealloc(void* mem)
{
    if (mem == NULL) {
        return;
    }
    QNMemBlock* block = blockOf(mem);
    if (headerOf(mem)->mode == 0 || block->l2owner != &s_nodePoolMark) {
        m_otherInUse--;
        QNDealloc(NULL, mem);
        return;
    }
    poisonContent(block, QNMemPool::classSizeOf(m_index));
    block->l2owner = NULL;
    block->refCount = 0;
    block->next = m_free;
    m_free = block;
    m_freeCount++;
    m_classInUse--;
    if (m_classInUse < m_freeCount / 2) {
        // Keep as many free as are in use (one at least); the rest goes back in one batch.
        const QN_UINT32 keep = m_classInUse > 1 ? m_classInUse : 1;
        const QN_UINT32 n = m_freeCount - keep;
        QNMemBlock* head = m_free;
        QNMemBlock* tail = head;
        for (QN_UINT32 i = 1; i < n; ++i) {
            tail = tail->next;
        }
        m_free = tail->next;
        tail->next = NULL;
        m_freeCount = keep;
        QNGlobalMemPool* global = globalPool();
        if (global != NULL) {
            global->dealloc(head, tail, n);
        }
    }
}

void QNNodePool::release()
{
    QNGlobalMemPool* global = globalPool();
    if (m_free != NULL && global != NULL) {
        global->dealloc(m_free, NULL, m_freeCount);
    }
    m_free = NULL;
    m_freeCount = 0;
}

void* QNMemPool::allocImplWCallInfo(size_t, const char*, const char*, size_t)
{
    lock();
    unlock();
    return NULL;
}

void QNInitialGlobalMemPool(void)
{
    if (globalPool() != NULL) {
        return;
    }
    // Two threads allocating for the first time create the pools once.
    pthread_mutex_lock(&s_createLock);
    if (g_gMemPool == NULL) {
        QNGlobalMemPool* global = new (std::nothrow) QNGlobalMemPool();
        if (global == NULL) {
            printf("new QNGlobalMemPool failed.\n");
        } else {
            // The process-wide pool is published first: whoever sees the global
            // pool also finds the process-wide one.
            QNMemPool* pool = new (std::nothrow) QNMemPool(true, 0);
            if (pool != NULL) {
                pool->m_threadCached = true;
            }
            __atomic_store_n(&QNMemPool::s_gobalMemPool, pool, __ATOMIC_RELEASE);
            __atomic_store_n(&g_gMemPool, global, __ATOMIC_RELEASE);
        }
    }
    pthread_mutex_unlock(&s_createLock);
}

void QNFinalizeGlobalMemPool(void)
{
    pthread_mutex_lock(&s_createLock);
    if (g_gMemPool != NULL) {
        delete QNMemPool::s_gobalMemPool;
        __atomic_store_n(&QNMemPool::s_gobalMemPool, (QNMemPool*)NULL, __ATOMIC_RELEASE);
        delete g_gMemPool;
        __atomic_store_n(&g_gMemPool, (QNGlobalMemPool*)NULL, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&s_createLock);
}

void QNShowMemPool(void)
{
    QNGlobalMemPool* global = globalPool();
    if (global != NULL) {
        global->showMemPool();
    }
}

void QNGlobalMemPoolSetMemMode(int mode)
{
    QNInitialGlobalMemPool();
    QNGlobalMemPool* global = globalPool();
    if (global != NULL) {
        global->m_memMode.store(mode, std::memory_order_relaxed);
    }
}

void QNGlobalMemPoolGiveBack(void)
{
    QNMemPool* pool = __atomic_load_n(&QNMemPool::s_gobalMemPool, __ATOMIC_ACQUIRE);
    QNGlobalMemPool* global = globalPool();
    if (pool == NULL || global == NULL) {
        return;
    }
    // The calling thread's bins: the blocks its removals released.
    if (kThreadCaches) {
        flushCache(&t_cache, pool);
    }
    pool->giveBackFree();
    global->releaseFree();
    QNSystemReleaseFreeMemory();
}

void* QNMalloc(QNMemPool* pool, unsigned size)
{
    if (pool == NULL) {
        pool = __atomic_load_n(&QNMemPool::s_gobalMemPool, __ATOMIC_ACQUIRE);
        if (pool == NULL) {
            QNInitialGlobalMemPool();
            pool = __atomic_load_n(&QNMemPool::s_gobalMemPool, __ATOMIC_ACQUIRE);
            if (pool == NULL) {
                return NULL;
            }
        }
    }
    return pool->allocImpl(size);
}

void QNDealloc(QNMemPool* pool, void* mem)
{
    if (mem == NULL) {
        return;
    }
    if (pool == NULL) {
        pool = __atomic_load_n(&QNMemPool::s_gobalMemPool, __ATOMIC_ACQUIRE);
        if (pool == NULL) {
            return;
        }
    }
    pool->dealloc(mem);
}
