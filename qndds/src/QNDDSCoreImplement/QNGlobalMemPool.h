#ifndef QNDDS_QNGLOBALMEMPOOL_H
#define QNDDS_QNGLOBALMEMPOOL_H
/* The single supplier behind every QNMemPool: the 64 classes as free lists of
 * system blocks, and a little pool packing blocks below 1024 bytes into chunks. */
#include <atomic>
#include <stddef.h>

#include "QNDDSBasicTypes.h"
#include "QNMemPoolImpl.h"
#include "QNThreadMutex.h"

static const QN_UINT32 S_MIN_MEMORY_SIZE = 128;
static const QN_UINT32 S_MAX_MEMORY_SIZE = 1024;
static const QN_UINT32 S_MAX_MEMORY_STEP = 64;
static const QN_UINT32 S_MEM_LEVEL = 15;
static const QN_UINT32 S_LITTLE_MEM_MAGIC = 1515870810u; /* 0x5A5A5A5A */
static const QN_UINT32 S_CHUNK_SIZE = 3980;

struct QNMemChunk {
    QN_UINT32 m_size;    /* block size of its class */
    QN_UINT32 m_freeNum;
    QN_UINT32 m_mask;    /* bit s set while slot s is handed out */
    QN_UINT32 m_align;
    QNMemChunk* m_prevChunk;
    QNMemChunk* m_nextChunk;
    void* m_originAddr;
    void* m_pointerAlign;
    char m_addr[S_CHUNK_SIZE];
};

struct QNLittleMemPool {
    QNMemChunk* m_memChunks[S_MEM_LEVEL];
    QN_UINT32 m_totalFreeNum[S_MEM_LEVEL];
    QN_UINT32 m_totalAllocNum[S_MEM_LEVEL];
};

/* Slots of one chunk of the given block size. */
QN_UINT32 QNMemChunkSlots(QN_UINT32 blockSize);

class QNGlobalMemPool {
public:
    QNGlobalMemPool();
    ~QNGlobalMemPool();
    QNGlobalMemPool(const QNGlobalMemPool&) = delete;
    QNGlobalMemPool& operator=(const QNGlobalMemPool&) = delete;

    /* A chain of up to blockNum blocks of the class of blockSize; blockNum
     * becomes the number handed out. */
    QNMemBlock* allocMemBlocks(size_t blockSize, size_t& blockNum);
    /* Takes back a chain of one class; tail and count may be missing. */
    void dealloc(QNMemBlock* freeList, QNMemBlock* listTail, size_t blockNum);
    void showMemPool();
    /* Every free block and every empty chunk but each class's first back to the system. */
    void releaseFree();

    std::atomic<QN_UINT64> m_allocFromSys;
    std::atomic<QN_UINT64> m_deallocToSys;
    std::atomic<QN_UINT64> m_userAllocMem;
    std::atomic<QN_UINT64> m_userDeallocMem;
    std::atomic<QN_INT32> m_memMode; /* 0: system allocation, else pooling */
    QNThreadMutex m_mtx;
    QNMemListNode m_memList[QNMemPool::TOTAL_NODE_SIZE];
    QNLittleMemPool m_littleMemPool;

private:
    int littleMemPoolInit();
    void littleMemPoolFinalize();
    QNMemChunk* littleMemPoolAllocChunk(QN_UINT32 size);
    QNMemBlock* allocLittleBlocks(size_t size, size_t& blockNum);
    QNMemBlock* allocBigBlocks(int index, size_t size, size_t& blockNum);
    void deallocLittle(QNMemBlock* freeList, size_t blockNum);
    void deallocBig(QNMemBlock* freeList, QNMemBlock* listTail, size_t blockNum);
    void releaseBigBlocks(QNMemListNode* node, size_t count);
    void dropChunk(QN_UINT32 littleClass, QNMemChunk* chunk);
};

/* Lets the C library hand the pages freed back to the system
 * (QNGlobalMemPool_unix, QNGlobalMemPool_win). */
void QNSystemReleaseFreeMemory(void);

extern QNGlobalMemPool* g_gMemPool;

void QNPrintLittleMemPool(QNLittleMemPool* pool);

#endif /* QNDDS_QNGLOBALMEMPOOL_H */
