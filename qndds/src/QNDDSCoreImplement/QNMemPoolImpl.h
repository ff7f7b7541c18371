#ifndef QNDDS_QNMEMPOOLIMPL_H
#define QNDDS_QNMEMPOOLIMPL_H
/* Pool objects with 64 size classes of ready blocks and a cache of large
 * blocks; they draw batches from the process-wide QNGlobalMemPool. The
 * process-wide pool also keeps a small cache of ready blocks per class in
 * every thread that uses it, filled and emptied in batches under the pool's
 * lock, so most allocations and releases take no lock at all. */
#include <stddef.h>

#include "QNDDSBasicTypes.h"
#include "QNMemPool.h"
#include "QNThreadMutex.h"

struct QNMemBlock;

struct QNMemListNode {
    QNMemBlock* freeList;
    size_t curBlockSize;
    size_t freeSize;
    size_t usingSize;
};

struct QNMemBlockMetaHeader {
    QN_UINT32 mode; /* 0: system allocation in system mode, 1: pooled or large */
    QN_UINT32 size; /* system mode: the whole allocation, header included */
};

struct QNMemBlock {
    QNMemListNode* owner;   /* global class node; little block: its QNMemChunk; large: null */
    QNMemBlock* next;
    QNMemListNode* l2owner; /* pool class node that handed it out; null while free */
    void* zero;             /* address from the system; little block: S_LITTLE_MEM_MAGIC */
    QN_UINT32 index;        /* little block: slot; large block: requested size */
    QN_UINT32 refCount;
    QNMemBlockMetaHeader header;
    char content[8];        /* the user area begins here */
};

struct LargeMem {
    size_t len;
    QNMemBlock* mem;
};

struct QNMemPool {  // "struct" everywhere: generated code declares it so
public:
    static const int TOTAL_NODE_SIZE = 64;
    static const int L1_NODE_SIZE = 16;
    static const int L2_NODE_SIZE = 16;
    static const int L3_NODE_SIZE = 16;
    static const int L4_NODE_SIZE = 16;
    static const size_t L1_MIN_BLOCK_SIZE = 64;
    static const size_t L2_MIN_BLOCK_SIZE = 1024;
    static const size_t L3_MIN_BLOCK_SIZE = 16384;
    static const size_t L4_MIN_BLOCK_SIZE = 262144;
    static const size_t L1_MAX_BLOCK_SIZE = 1024;
    static const size_t L2_MAX_BLOCK_SIZE = 16384;
    static const size_t L3_MAX_BLOCK_SIZE = 262144;
    static const size_t L4_MAX_BLOCK_SIZE = 4194304;
    static const long long L1_NODE_SIZE_MASK = -1024;
    static const long long L2_NODE_SIZE_MASK = -16384;
    static const long long L3_NODE_SIZE_MASK = -262144;
    static const long long L4_NODE_SIZE_MASK = -4194304;
    static const size_t MAX_INCREASE_SIZE = 67108864;
    static const int LARGE_MEM_BUF_NUM = 8;
    static const size_t MAX_MEM_RESERVE = 536870912;
    /* Released large blocks above this go straight back to the system. */
    static const size_t MAX_CACHED_LARGE_SIZE = 268435456;
    static const int S_SYS_MALLOC_FREE_MODE = 0;
    static const int S_QNDDS_MEMPOOL_MODE = 1;

    /* Class of a request below 4194304 bytes: index 0..63 and rounded size;
     * false for 0 and for the large path. */
    static bool sizeClass(size_t size, int& index, size_t& classSize);
    /* Block size of class index 0..63. */
    static size_t classSizeOf(int index);
    /* Offset of the user area inside a QNMemBlock. */
    static const size_t CONTENT_OFFSET;

    QNMemPool(bool threadSafe, size_t minSize);
    ~QNMemPool();
    QNMemPool(const QNMemPool&) = delete;
    QNMemPool& operator=(const QNMemPool&) = delete;

    void* allocImpl(size_t size);
    void dealloc(void* mem);
    /* Whether a block counts its holders (addRef, decRef): not in system mode. */
    static bool countsHolders(const void* mem);
    QN_UINT32 addRef(void* mem);
    QN_UINT32 decRef(void* mem);
    void* allocImplWCallInfo(size_t size, const char* fileName, const char* funcName, size_t line);

    static QNMemPool* s_gobalMemPool;

    QNMemListNode m_memList[TOTAL_NODE_SIZE];
    bool m_threadSafe;
    QNThreadMutex m_mtx;
    size_t m_minBlock;
    LargeMem m_largeMems[LARGE_MEM_BUF_NUM];
    size_t m_largeSpaceInBuf;
    /* Set for the process-wide pool only: classes are served through per-thread caches. */
    bool m_threadCached;
    /* Tells this pool's thread caches from those of an earlier process-wide pool. */
    QN_UINT32 m_generation;

    /* Moves up to want blocks of class index onto chain under the lock,
     * refilling from the global pool as allocImpl does; the number moved,
     * counted as in use. */
    size_t takeBatch(int index, size_t want, QNMemBlock*& chain);
    /* Takes back n free blocks of class index (head..tail) under the lock
     * and applies the give-back rule once. */
    void giveBatch(int index, QNMemBlock* head, QNMemBlock* tail, size_t n);
    /* Every free block of every class back to the process-wide supplier. */
    void giveBackFree();

private:
    void lock();
    void unlock();
    void* allocLarge(size_t size);
    void deallocLarge(QNMemBlock* block);
    /* Inlined into their one caller each: private pools (containers, timers)
     * take this path for every block and must not pay extra calls. */
    __attribute__((always_inline)) inline void* allocSlow(size_t size);
    __attribute__((always_inline)) inline void deallocSlow(void* mem);
    __attribute__((always_inline)) inline void* allocClass(int index, size_t classSize);
    __attribute__((always_inline)) inline void releaseClassBlock(QNMemBlock* block, QNMemListNode* node);
    __attribute__((always_inline)) inline void giveBackSurplus(QNMemListNode* node);
    bool releaseHolder(QNMemBlock* block);
};

/* A container's own blocks: a free list of one size class drawn from the
 * process-wide supplier in batches that grow with use (one block first,
 * then as many as are in use) and handed back when less than half is used,
 * so an entity's many small containers hold what they use and not a pool
 * record each. Sizes of another class than the one in use (a vector's next
 * array) come from the process-wide pool. Not locked: the container's owner
 * serialises all use. A plain record of a few words, zero when empty. */
struct QNNodePool {
    QNMemBlock* m_free;
    QN_UINT32 m_freeCount;
    QN_UINT32 m_classInUse; /* blocks of the class below handed out */
    QN_UINT32 m_otherInUse; /* blocks of other sizes handed out */
    QN_INT32 m_index;       /* size class of the free list, -1 before the first */

    void* alloc(size_t size);
    void dealloc(void* mem);
    /* Hands the free list back to the supplier (the container is gone or empty). */
    void release();
    /* Blocks handed out, of all sizes. */
    size_t inUse() const { return (size_t)m_classInUse + m_otherInUse; }
    /* Class size of the free list, 0 before the first block. */
    size_t classSize() const { return m_index < 0 ? 0 : QNMemPool::classSizeOf(m_index); }
};

QNDDS_BEGIN_C
void QNInitialGlobalMemPool(void);
void QNFinalizeGlobalMemPool(void);
void QNShowMemPool(void);
void QNGlobalMemPoolSetMemMode(int mode);
/* After much memory came free: the process-wide pool's free blocks, those
 * the calling thread keeps, and the pages the C library holds go back to the
 * system. Takes the pools' locks a moment: never on a hot path. */
void QNGlobalMemPoolGiveBack(void);
QNDDS_END_C

#endif /* QNDDS_QNMEMPOOLIMPL_H */
