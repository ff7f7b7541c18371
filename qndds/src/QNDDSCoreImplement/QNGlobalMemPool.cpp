// The process-wide block supplier behind every pool.
#include "QNGlobalMemPool.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "QNLog.h"

QNGlobalMemPool* g_gMemPool = NULL;

namespace {

// Marker stored in a block's zero field when the block is a slot of a chunk. Big blocks keep their
// malloc address there instead, and dealloc tells the two kinds apart by this field alone.
inline void* littleMagic()
{
    return (void*)(uintptr_t)S_LITTLE_MEM_MAGIC;
}

inline QN_UINT32 slotStride(QN_UINT32 blockSize)
{
    return blockSize + (QN_UINT32)sizeof(QNMemBlock);
}

// Turns a class size back into its index, undoing S_MIN_MEMORY_SIZE + S_MAX_MEMORY_STEP * i. That
// holds only while the minimum is at least two steps and less than three. The division rounds
// down, so the size passed in must already be a class size, not a raw request.
inline QN_UINT32 littleClassOf(size_t size)
{
    return size <= S_MIN_MEMORY_SIZE ? 0 : (QN_UINT32)(size / S_MAX_MEMORY_STEP) - 2;
}

// Room for the header, the payload and the up to 7 bytes that alignUp8 may skip. Allocation and
// release both use this sum, which keeps the system byte counters comparable.
inline size_t bigAllocSize(size_t size)
{
    return size + sizeof(QNMemBlock) + 7;
}

// A system block whose address could be taken for the little-pool marker is
// never used: ask again while still holding it, so the next address differs.
void* sysAlloc(size_t size)
{
    void* raw = malloc(size);
    if (raw == littleMagic()) {
        void* other = malloc(size);
        free(raw);
        // When the second malloc fails this becomes NULL, which the caller handles like any failed
        // allocation.
        raw = other;
    }
    return raw;
}

// Rounds up to a multiple of 8: 0x1001 becomes 0x1008, and 0x1008 stays. The result may differ
// from what malloc returned, so the raw address has to be kept for free.
template <typename T>
T* alignUp8(void* raw)
{
    return reinterpret_cast<T*>(((uintptr_t)raw + 7u) & ~(uintptr_t)7u);
}

// Blocks a dry class fetches: what is missing, or a quarter of those in use
// plus one when that is more. The reserve starts at what the first request
// needs and grows with use by a quarter a refill, so a class holds at most
// about a quarter more than it uses.
size_t refillCount(size_t missing, size_t inUse)
{
    // With 40 in use the step is 11, so 3 missing blocks fetch 11 and 20 missing fetch 20. The
    // plus one keeps the step above zero for a class with nothing in use.
    const size_t step = inUse / 4 + 1;
    return missing > step ? missing : step;
}

}  // namespace

// Each slot is a header plus its payload, and a remainder too small for a slot stays unused. A
// slot's state is one bit reached by 1u << slot, so the constants must never give more than 32
// slots.
QN_UINT32 QNMemChunkSlots(QN_UINT32 blockSize)
{
    return S_CHUNK_SIZE / slotStride(blockSize);
}

QNGlobalMemPool::QNGlobalMemPool()
    : m_allocFromSys(0),
      m_deallocToSys(0),
      m_userAllocMem(0),
      m_userDeallocMem(0),
      m_memMode(QNMemPool::S_QNDDS_MEMPOOL_MODE)
{
    int ret = QNThreadMutexInit(&m_mtx);
    if (ret != 0) {
        printf("Init global memory pool mutex failed(%d). The program may not run correctly later\n", ret);
    }
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        m_memList[i].freeList = NULL;
        m_memList[i].curBlockSize = QNMemPool::classSizeOf(i);
        m_memList[i].freeSize = 0;
        m_memList[i].usingSize = 0;
    }
    // Cleared before littleMemPoolInit, which can stop early: classes it does not reach are then
    // valid empty lists that allocLittleBlocks can fill later.
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        m_littleMemPool.m_memChunks[i] = NULL;
        m_littleMemPool.m_totalFreeNum[i] = 0;
        m_littleMemPool.m_totalAllocNum[i] = 0;
    }
    littleMemPoolInit();
}

// Frees the big blocks that are on the free lists and every little chunk, whether or not its slots
// are handed out. Little blocks must therefore not be touched once the pool is gone.
QNGlobalMemPool::~QNGlobalMemPool()
{
    QNThreadMutexAcquire(&m_mtx);
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        QNMemListNode& node = m_memList[i];
        releaseBigBlocks(&node, node.freeSize);
    }
    littleMemPoolFinalize();
    QNThreadMutexRelease(&m_mtx);
    QNThreadMutexDestroy(&m_mtx);
}

// Builds a chunk with all slots free but neither links nor counts it; the caller does both. The
// chunk has the same byte size for every class, and only the number of slots cut from it varies.
QNMemChunk* QNGlobalMemPool::littleMemPoolAllocChunk(QN_UINT32 size)
{
    // Plain malloc is enough here: slots carry the marker in their zero field, never this address,
    // so it cannot be confused with the marker.
    void* raw = malloc(sizeof(QNMemChunk) + 7);
    if (raw == NULL) {
        // Printed, not logged: the logger may be waiting for this pool's lock.
        printf("malloc for QNMemChunk failed.\n");
        return NULL;
    }
    m_allocFromSys += sizeof(QNMemChunk) + 7;
    QNMemChunk* chunk = alignUp8<QNMemChunk>(raw);
    chunk->m_size = size;
    chunk->m_freeNum = QNMemChunkSlots(size);
    chunk->m_mask = 0;
    chunk->m_align = 0;
    chunk->m_prevChunk = NULL;
    chunk->m_nextChunk = NULL;
    chunk->m_originAddr = raw;
    chunk->m_pointerAlign = NULL;
    return chunk;
}

// Gives every class one chunk to start with. The first failure ends the loop with -1, and the
// chunks made so far stay in use.
int QNGlobalMemPool::littleMemPoolInit()
{
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        QN_UINT32 size = S_MIN_MEMORY_SIZE + S_MAX_MEMORY_STEP * i;
        QNMemChunk* chunk = littleMemPoolAllocChunk(size);
        if (chunk == NULL) {
            return -1;
        }
        m_littleMemPool.m_memChunks[i] = chunk;
        m_littleMemPool.m_totalFreeNum[i] = chunk->m_freeNum;
        m_littleMemPool.m_totalAllocNum[i] = chunk->m_freeNum;
    }
    return 0;
}

void QNGlobalMemPool::littleMemPoolFinalize()
{
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        QNMemChunk* chunk = m_littleMemPool.m_memChunks[i];
        while (chunk != NULL) {
            // Read before the free, since the link lies inside the memory being released.
            QNMemChunk* next = chunk->m_nextChunk;
            m_deallocToSys += sizeof(QNMemChunk) + 7;
            free(chunk->m_originAddr);
            chunk = next;
        }
        m_littleMemPool.m_memChunks[i] = NULL;
        m_littleMemPool.m_totalFreeNum[i] = 0;
        m_littleMemPool.m_totalAllocNum[i] = 0;
    }
}

// blockNum is both request and result: on return it holds the number of blocks in the chain, which
// can be lower than asked when a refill is capped or malloc fails. With none to give, the result
// is NULL and blockNum is 0.
QNMemBlock* QNGlobalMemPool::allocMemBlocks(size_t blockSize, size_t& blockNum)
{
    int index = 0;
    size_t size = 0;
    // Only pool classes are served; anything above the largest class is refused.
    if (blockNum == 0 || !QNMemPool::sizeClass(blockSize, index, size)) {
        // A block of exactly L4_MAX_BLOCK_SIZE is still accepted when sizeClass turns it down, and
        // is mapped to the last class by hand.
        if (blockSize != QNMemPool::L4_MAX_BLOCK_SIZE || blockNum == 0) {
            blockNum = 0;
            return NULL;
        }
        index = QNMemPool::TOTAL_NODE_SIZE - 1;
        size = blockSize;
    }
    QNThreadMutexAcquire(&m_mtx);
    QNMemBlock* chain = (size < QNMemPool::L1_MAX_BLOCK_SIZE) ? allocLittleBlocks(size, blockNum)
                                                               : allocBigBlocks(index, size, blockNum);
    // Counted after the call because blockNum now holds the delivered number, not the requested
    // one.
    m_userAllocMem += (QN_UINT64)size * blockNum;
    QNThreadMutexRelease(&m_mtx);
    return chain;
}

// Refills the class if it is short, then cuts the first blocks off its free list. For example,
// with 2 free, 40 in use and 5 wanted, 3 are missing, so 11 are fetched if the cap allows; 5 go
// out, leaving 8 free and 45 in use. Runs under m_mtx.
QNMemBlock* QNGlobalMemPool::allocBigBlocks(int index, size_t size, size_t& blockNum)
{
    QNMemListNode* node = &m_memList[index];
    size_t wanted = blockNum;
    if (node->freeSize < wanted) {
        size_t n = refillCount(wanted - node->freeSize, node->usingSize);
        // Limits the bytes fetched by one refill. A refill of a single block is exempt, so it is
        // attempted even if that block alone exceeds the cap.
        if (n > 1 && n * size > QNMemPool::MAX_INCREASE_SIZE) {
            n = QNMemPool::MAX_INCREASE_SIZE / size;
        }
        QN_UINT64 fetched = 0;
        for (size_t i = 0; i < n; ++i) {
            void* raw = sysAlloc(bigAllocSize(size));
            if (raw == NULL) {
                break;
            }
            QNMemBlock* block = alignUp8<QNMemBlock>(raw);
            // The unaligned malloc address, which releaseBigBlocks later hands to free.
            block->zero = raw;
            // Lets deallocBig find the free list from the block alone, without being told its
            // size.
            block->owner = node;
            block->l2owner = NULL;
            block->index = 0;
            block->refCount = 0;
            block->header.mode = 1;
            block->header.size = 0;
            block->next = node->freeList;
            node->freeList = block;
            node->freeSize++;
            fetched += bigAllocSize(size);
        }
        m_allocFromSys.fetch_add(fetched, std::memory_order_relaxed);
    }
    // The refill may have fallen short, so hand out no more than is really there.
    size_t k = wanted < node->freeSize ? wanted : node->freeSize;
    QNMemBlock* head = node->freeList;
    QNMemBlock* tail = NULL;
    QNMemBlock* cur = head;
    // Afterwards tail is the last block to hand out and cur is the first one that stays on the
    // free list.
    for (size_t i = 0; i < k; ++i) {
        tail = cur;
        cur = cur->next;
    }
    if (tail != NULL) {
        tail->next = NULL;
        node->freeList = cur;
    } else {
        head = NULL;
    }
    node->freeSize -= k;
    node->usingSize += k;
    blockNum = k;
    return head;
}

// Takes slots out of the class's chunks, adding chunks first when too few are free. Nothing is
// taken from m_memList, so its counts do not cover these blocks. Runs under m_mtx.
QNMemBlock* QNGlobalMemPool::allocLittleBlocks(size_t size, size_t& blockNum)
{
    QN_UINT32 lc = littleClassOf(size);
    QN_UINT32 blockSize = S_MIN_MEMORY_SIZE + S_MAX_MEMORY_STEP * lc;
    QN_UINT32 slots = QNMemChunkSlots(blockSize);
    QNLittleMemPool& lp = m_littleMemPool;
    size_t wanted = blockNum;
    if (lp.m_totalFreeNum[lc] < wanted) {
        size_t inUse = lp.m_totalAllocNum[lc] - lp.m_totalFreeNum[lc];
        size_t n = refillCount(wanted - lp.m_totalFreeNum[lc], inUse);
        if (n * blockSize > QNMemPool::MAX_INCREASE_SIZE) {
            n = QNMemPool::MAX_INCREASE_SIZE / blockSize;
        }
        // Rounds up to whole chunks: if a chunk had 16 slots, a need of 20 would give (20 + 15) /
        // 16 = 2 chunks.
        size_t chunks = (n + slots - 1) / slots;
        for (size_t i = 0; i < chunks; ++i) {
            QNMemChunk* chunk = littleMemPoolAllocChunk(blockSize);
            if (chunk == NULL) {
                break;
            }
            chunk->m_nextChunk = lp.m_memChunks[lc];
            if (chunk->m_nextChunk != NULL) {
                chunk->m_nextChunk->m_prevChunk = chunk;
            }
            lp.m_memChunks[lc] = chunk;
            lp.m_totalFreeNum[lc] += slots;
            lp.m_totalAllocNum[lc] += slots;
        }
    }
    QNMemBlock* chain = NULL;
    size_t taken = 0;
    // Stays on one chunk until it is full and only then moves on, so chunks near the head fill
    // first.
    for (QNMemChunk* chunk = lp.m_memChunks[lc]; chunk != NULL && taken < wanted;) {
        if (chunk->m_freeNum == 0) {
            chunk = chunk->m_nextChunk;
            continue;
        }
        // Picks the lowest free slot: a mask of binary 0111 gives slot 3. __builtin_ctz is
        // undefined for 0, which a full 32-slot mask would produce; the m_freeNum test above rules
        // that out.
        QN_UINT32 slot = (QN_UINT32)__builtin_ctz(~chunk->m_mask);
        QNMemBlock* block = reinterpret_cast<QNMemBlock*>(chunk->m_addr + (size_t)slot * slotStride(blockSize));
        // For little blocks owner holds the chunk rather than a list node. deallocLittle casts it
        // back, so nothing may use it as a QNMemListNode while zero holds the marker.
        block->owner = reinterpret_cast<QNMemListNode*>(chunk);
        block->l2owner = NULL;
        block->index = slot;
        block->zero = littleMagic();
        block->refCount = 0;
        block->header.mode = 1;
        block->header.size = 0;
        chunk->m_mask |= (1u << slot);
        chunk->m_freeNum--;
        lp.m_totalFreeNum[lc]--;
        block->next = chain;
        chain = block;
        ++taken;
    }
    blockNum = taken;
    return chain;
}

// Only the first block is examined, so a chain must not mix little and big blocks. listTail
// matters for big blocks only.
void QNGlobalMemPool::dealloc(QNMemBlock* freeList, QNMemBlock* listTail, size_t blockNum)
{
    if (freeList == NULL) {
        return;
    }
    if (freeList->zero == littleMagic()) {
        deallocLittle(freeList, blockNum);
    } else {
        deallocBig(freeList, listTail, blockNum);
    }
}

// Blocks may come from different chunks but must share one size class, because the class counters
// are chosen from the first block. A blockNum of 0 means the whole chain up to NULL.
void QNGlobalMemPool::deallocLittle(QNMemBlock* freeList, size_t blockNum)
{
    QNThreadMutexAcquire(&m_mtx);
    QNMemChunk* first = reinterpret_cast<QNMemChunk*>(freeList->owner);
    QN_UINT32 lc = littleClassOf(first->m_size);
    QNLittleMemPool& lp = m_littleMemPool;
    size_t walked = 0;
    QN_UINT64 returned = 0;  // one update of the shared statistic per batch
    for (QNMemBlock* block = freeList; block != NULL && (blockNum == 0 || walked < blockNum); ++walked) {
        QNMemBlock* next = block->next;
        QNMemChunk* chunk = reinterpret_cast<QNMemChunk*>(block->owner);
        QN_UINT32 bit = 1u << (block->index & 31u);
        // A slot that is not handed out is not counted twice.
        if ((chunk->m_mask & bit) != 0) {
            chunk->m_mask &= ~bit;
            chunk->m_freeNum++;
            lp.m_totalFreeNum[lc]++;
            returned += chunk->m_size;
        }
        block = next;
    }
    m_userDeallocMem.fetch_add(returned, std::memory_order_relaxed);
    QN_UINT32 inUse = lp.m_totalAllocNum[lc] - lp.m_totalFreeNum[lc];
    // Every chunk of a class has the same slots: with fewer blocks in use than
    // one chunk holds, the walk could release nothing and is skipped.
    if (lp.m_totalFreeNum[lc] > 2 * inUse && inUse >= QNMemChunkSlots(first->m_size)) {
        QN_UINT32 released = 0;
        QNMemChunk* chunk = lp.m_memChunks[lc];
        while (chunk != NULL) {
            QNMemChunk* next = chunk->m_nextChunk;
            if (chunk->m_mask == 0) {
                QN_UINT32 slots = QNMemChunkSlots(chunk->m_size);
                // Never releases more slots than are in use, so more remain free than used. With
                // 16 slots a chunk, 20 in use and 44 free, one empty chunk goes; a second would
                // make 32, above 20, and ends the walk.
                if (released + slots > inUse) {
                    break;
                }
                dropChunk(lc, chunk);
                released += slots;
            }
            chunk = next;
        }
    }
    QNThreadMutexRelease(&m_mtx);
}

// An empty chunk out of its class's list, back to the system. Under m_mtx.
void QNGlobalMemPool::dropChunk(QN_UINT32 lc, QNMemChunk* chunk)
{
    QNLittleMemPool& lp = m_littleMemPool;
    QNMemChunk* next = chunk->m_nextChunk;
    // A chunk without a predecessor is the head, so the class's list pointer has to move instead.
    if (chunk->m_prevChunk != NULL) {
        chunk->m_prevChunk->m_nextChunk = next;
    } else {
        lp.m_memChunks[lc] = next;
    }
    if (next != NULL) {
        next->m_prevChunk = chunk->m_prevChunk;
    }
    const QN_UINT32 slots = QNMemChunkSlots(chunk->m_size);
    // Both totals drop by the same amount, leaving the in-use difference unchanged. This is right
    // only for a chunk with no slot handed out.
    lp.m_totalFreeNum[lc] -= slots;
    lp.m_totalAllocNum[lc] -= slots;
    m_deallocToSys += sizeof(QNMemChunk) + 7;
    // Must come last, as the links and the size read above live inside this memory.
    free(chunk->m_originAddr);
}

// Gives back all free big blocks and the empty little chunks behind each class's head. Blocks in
// use are untouched, and a chunk with even one used slot stays.
void QNGlobalMemPool::releaseFree()
{
    QNThreadMutexAcquire(&m_mtx);
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        releaseBigBlocks(&m_memList[i], m_memList[i].freeSize);
    }
    // Every class keeps its first chunk, as at the start.
    for (QN_UINT32 lc = 0; lc < S_MEM_LEVEL; ++lc) {
        QNMemChunk* chunk = m_littleMemPool.m_memChunks[lc];
        chunk = chunk != NULL ? chunk->m_nextChunk : NULL;
        while (chunk != NULL) {
            QNMemChunk* next = chunk->m_nextChunk;
            if (chunk->m_mask == 0) {
                dropChunk(lc, chunk);
            }
            chunk = next;
        }
    }
    QNThreadMutexRelease(&m_mtx);
}

// Puts a chain back on its class's list. With both tail and count given it is spliced without a
// walk, so they must match the chain: freeSize is built from the count. Otherwise both are found
// by walking, before the lock is taken. All blocks must have the same owner.
void QNGlobalMemPool::deallocBig(QNMemBlock* freeList, QNMemBlock* listTail, size_t blockNum)
{
    if (listTail == NULL || blockNum == 0) {
        size_t count = 1;
        QNMemBlock* tail = freeList;
        while (tail->next != NULL && (blockNum == 0 || count < blockNum)) {
            tail = tail->next;
            ++count;
        }
        listTail = tail;
        blockNum = count;
    }
    QNThreadMutexAcquire(&m_mtx);
    QNMemListNode* node = freeList->owner;
    listTail->next = node->freeList;
    node->freeList = freeList;
    node->freeSize += blockNum;
    // Stops at 0, since the unsigned count would otherwise wrap to a huge value.
    node->usingSize = node->usingSize > blockNum ? node->usingSize - blockNum : 0;
    m_userDeallocMem += (QN_UINT64)blockNum * node->curBlockSize;
    // Frees half the reserve once it is more than about twice the use. With 10 in use and 10 free,
    // returning 6 gives 4 and 16; 4 is below 8, so 8 are released and 8 stay. A single free block
    // with none in use is kept, because 1 / 2 is 0.
    if (node->usingSize < node->freeSize / 2) {
        releaseBigBlocks(node, node->freeSize / 2);
    }
    QNThreadMutexRelease(&m_mtx);
}

// Pops blocks from the head of the list and frees them; the caller holds m_mtx. count is a copy,
// so callers can pass freeSize although it shrinks in the loop.
void QNGlobalMemPool::releaseBigBlocks(QNMemListNode* node, size_t count)
{
    QN_UINT64 released = 0;
    for (size_t i = 0; i < count && node->freeList != NULL; ++i) {
        QNMemBlock* block = node->freeList;
        node->freeList = block->next;
        node->freeSize--;
        released += bigAllocSize(node->curBlockSize);
        // Frees the raw address, not the aligned block. The block itself lies in that memory, so
        // its next link was read first.
        free(block->zero);
    }
    m_deallocToSys.fetch_add(released, std::memory_order_relaxed);
}

void QNGlobalMemPool::showMemPool()
{
    // Snapshot first: the logger is never called while the global lock is held.
    QNMemListNode nodes[QNMemPool::TOTAL_NODE_SIZE];
    QNThreadMutexAcquire(&m_mtx);
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        nodes[i] = m_memList[i];
    }
    QNThreadMutexRelease(&m_mtx);
    // Read after the lock is released, so these totals can be slightly newer than the copied
    // nodes.
    QN_UINT64 fromSys = m_allocFromSys;
    QN_UINT64 toSys = m_deallocToSys;
    QN_UINT64 userAlloc = m_userAllocMem;
    QN_UINT64 userDealloc = m_userDeallocMem;
    QNLogAquireLock();
    QNLogBeginLog(QNLOG_ADMIN_INFO, __FILE__, __FUNCTION__, __LINE__, true);
    QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                   "alloc from system(%llu B) dealloc to system (%llu B) used(%u B) user alloc(%llu B) user "
                   "dealloc (%llu B) used(%u B)",
                   (unsigned long long)fromSys, (unsigned long long)toSys, (unsigned)(fromSys - toSys),
                   (unsigned long long)userAlloc, (unsigned long long)userDealloc,
                   (unsigned)(userAlloc - userDealloc));
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        // Leaves out classes that hold nothing. Sizes served from chunks never change these
        // counts, so they do not show up here; QNPrintLittleMemPool prints their totals.
        if (nodes[i].usingSize != 0 || nodes[i].freeSize != 0) {
            QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                           "\nindex(%u) size(%u) used(%u) free(%u)", (unsigned)i, (unsigned)nodes[i].curBlockSize,
                           (unsigned)nodes[i].usingSize, (unsigned)nodes[i].freeSize);
        }
    }
    QNLogEndLog();
    QNLogReleaseLock();
}

// Prints the slots held and the slots free for each class; the difference is what is in use. It
// takes no lock, so the figures are consistent only while no other thread is changing the pool.
void QNPrintLittleMemPool(QNLittleMemPool* pool)
{
    if (pool == NULL) {
        return;
    }
    printf("alloc: ");
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        printf("%u ", pool->m_totalAllocNum[i]);
    }
    printf("\nfree: ");
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        printf("%u ", pool->m_totalFreeNum[i]);
    }
    printf("\n");
}
