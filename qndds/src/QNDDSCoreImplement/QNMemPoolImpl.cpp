// Pool objects: per-class free lists refilled in batches from the global pool,
// and a small cache of large blocks.
#include "QNMemPoolImpl.h"

#include <new>
#include <pthread.h>
#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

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
    : m_threadSafe(threadSafe), m_minBlock(minSize), m_largeSpaceInBuf(0)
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

void* QNMemPool::allocImpl(size_t size)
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
    lock();
    QNMemListNode& node = m_memList[index];
    if (node.freeSize == 0) {
        size_t n = node.usingSize + 1;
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
        poisonContent(block, node->curBlockSize);
        block->l2owner = NULL;
        block->next = node->freeList;
        node->freeList = block;
        node->freeSize++;
        node->usingSize--;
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
    } else if (block->owner == NULL) {
        deallocLarge(block);
    }
    unlock();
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

QN_UINT32 QNMemPool::addRef(void* mem)
{
    // System-mode blocks have no count: they stay single-holder.
    if (mem == NULL || headerOf(mem)->mode == 0) {
        return 0;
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
    lock();
    QNMemBlock* block = blockOf(mem);
    if (block->refCount > 0) {
        block->refCount--;
    }
    QN_UINT32 count = block->refCount;
    unlock();
    return count;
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
