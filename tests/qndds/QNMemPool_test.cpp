/*
 * Exercises a pool allocator at two levels: a QNMemPool hands user memory out of size-class free
 * lists, and a QNGlobalMemPool supplies chains of blocks. Tests of the counting rules build a
 * local pool so that its counters start fresh, then compare free and in-use counts step by step;
 * others pass a null pool, which selects the process-wide one. Tests that compare process-wide
 * counts before and after allocate once first, so that the pool exists when the first snapshot is
 * taken.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "QNGlobalMemPool.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"

namespace {

// Returns the block header in front of a user pointer, which must be one a pool handed out;
// nothing is checked here. Some tests also call it after release and read the header, which works
// because the pool keeps the released block in a free list or a large-block slot.
QNMemBlock* blockOf(void* mem)
{
    return reinterpret_cast<QNMemBlock*>(static_cast<char*>(mem) - QNMemPool::CONTENT_OFFSET);
}

// Points at the metadata that ends exactly where the user area starts. Pooled and system-mode
// blocks both carry it, so its mode field can be read before knowing which kind the block is.
QNMemBlockMetaHeader* headerOf(void* mem)
{
    return reinterpret_cast<QNMemBlockMetaHeader*>(static_cast<char*>(mem) - sizeof(QNMemBlockMetaHeader));
}

size_t listLength(const QNMemBlock* b)
{
    size_t n = 0;
    for (; b != nullptr; b = b->next) {
        ++n;
    }
    return n;
}

// Switches the process-wide memory mode for one scope.
struct MemModeScope {
    explicit MemModeScope(int mode) { QNGlobalMemPoolSetMemMode(mode); }
    // Goes back to pool mode, not to whatever mode was set before, so an inner scope would also
    // end the mode of an outer one. As a destructor it runs even when a failed ASSERT leaves the
    // test early.
    ~MemModeScope() { QNGlobalMemPoolSetMemMode(QNMemPool::S_QNDDS_MEMPOOL_MODE); }
};

TEST(QNMemPool, SizeClassesFollowTheFourLevels)
{
    // Each level has 16 classes, in steps of 64, 1024, 16384 and 262144 bytes. Within a level the
    // class is (size - 1) / step: 1025 gives 1024 / 1024 = 1, so index 16 + 1 = 17 and 2048 bytes.
    // A level's upper limit already belongs to the next level, which is why 1000 and 1024 land in
    // classes 15 and 16 though both hold 1024 bytes, and why 4194304 is not pooled.
    struct Case {
        size_t size;
        bool pooled;
        int index;
        size_t classSize;
    } cases[] = {
        {0, false, 0, 0},
        {1, true, 0, 64},
        {64, true, 0, 64},
        {65, true, 1, 128},
        {960, true, 14, 960},
        {961, true, 15, 1024},
        {1000, true, 15, 1024},
        {1023, true, 15, 1024},
        {1024, true, 16, 1024},
        {1025, true, 17, 2048},
        {16383, true, 31, 16384},
        {16384, true, 32, 16384},
        {262143, true, 47, 262144},
        {262144, true, 48, 262144},
        {4194303, true, 63, 4194304},
        {4194304, false, 0, 0},
    };
    for (const Case& c : cases) {
        int index = -1;
        size_t classSize = 0;
        ASSERT_EQ(QNMemPool::sizeClass(c.size, index, classSize), c.pooled) << c.size;
        if (c.pooled) {
            EXPECT_EQ(index, c.index) << c.size;
            EXPECT_EQ(classSize, c.classSize) << c.size;
            EXPECT_EQ(QNMemPool::classSizeOf(index), c.classSize) << c.size;
        }
    }
    struct Slots {
        QN_UINT32 blockSize, slots;
    } slots[] = {{128, 21}, {192, 16}, {960, 3}, {1024, 3}};
    for (const Slots& s : slots) {
        EXPECT_EQ(QNMemChunkSlots(s.blockSize), s.slots) << s.blockSize;
    }
}

TEST(QNMemPool, NullAndZeroAreHarmless)
{
    EXPECT_EQ(QNMalloc(NULL, 0), nullptr);
    QNDealloc(NULL, NULL);
    QNMemPool pool(false, 0);
    EXPECT_EQ(pool.allocImpl(0), nullptr);
    pool.dealloc(nullptr);
    // This variant is expected to return null even for a size that allocImpl would serve, so it
    // cannot stand in for allocImpl.
    EXPECT_EQ(pool.allocImplWCallInfo(16, "f", "g", 1), nullptr);
}

TEST(QNMemPool, BlocksComeFromTheirClassAndTheLittlePool)
{
    // A null pool selects the process-wide one, and this first request makes sure it exists before
    // s_gobalMemPool is dereferenced below. One byte falls in class 0, whose blocks are cut from
    // chunks with a block size of 128: room for the 64 bytes of the class and the block's own
    // header.
    void* one = QNMalloc(NULL, 1);
    ASSERT_NE(one, nullptr);
    QNMemBlock* b = blockOf(one);
    EXPECT_EQ(b->l2owner, &QNMemPool::s_gobalMemPool->m_memList[0]);
    // The magic in zero marks a block from the little pool, whose owner is a QNMemChunk. The
    // blocks of 1000 bytes and more below must not carry it.
    EXPECT_EQ(b->zero, (void*)(uintptr_t)S_LITTLE_MEM_MAGIC);
    EXPECT_EQ(reinterpret_cast<QNMemChunk*>(b->owner)->m_size, 128u);
    EXPECT_EQ(b->refCount, 1u);
    EXPECT_EQ(b->header.mode, 1u);

    struct Case {
        unsigned size;
        int index;
    } cases[] = {{1000, 15}, {1024, 16}, {4194303, 63}};
    for (const Case& c : cases) {
        void* m = QNMalloc(NULL, c.size);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(blockOf(m)->l2owner, &QNMemPool::s_gobalMemPool->m_memList[c.index]) << c.size;
        EXPECT_NE(blockOf(m)->zero, (void*)(uintptr_t)S_LITTLE_MEM_MAGIC);
        memset(m, 0xAB, c.size);
        QNDealloc(NULL, m);
    }
    void* large = QNMalloc(NULL, 4194304);
    ASSERT_NE(large, nullptr);
    // At 4194304 bytes no class applies: both owner links are null, and index holds the requested
    // length.
    EXPECT_EQ(blockOf(large)->l2owner, nullptr);
    EXPECT_EQ(blockOf(large)->owner, nullptr);
    EXPECT_EQ(blockOf(large)->index, 4194304u);
    QNDealloc(NULL, large);
    QNDealloc(NULL, one);
}

TEST(QNMemPool, UserAreasAreEightByteAlignedInBothModes)
{
    for (int mode : {QNMemPool::S_QNDDS_MEMPOOL_MODE, QNMemPool::S_SYS_MALLOC_FREE_MODE}) {
        MemModeScope scope(mode);
        QNMemPool pool(true, 0);
        std::vector<void*> blocks;
        for (unsigned size : {1u, 7u, 63u, 64u, 100u, 999u, 1024u, 5000u, 70000u, 300000u, 4194304u}) {
            void* m = pool.allocImpl(size);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((uintptr_t)m % 8, 0u) << size;
            memset(m, 0x5C, size);
            blocks.push_back(m);
        }
        for (void* m : blocks) {
            pool.dealloc(m);
        }
    }
}

TEST(QNMemPool, RefillsGrowWithUseUpToTheBatchLimit)
{
    QNMemPool pool(false, 0);
    QNMemListNode& node = pool.m_memList[17];  // 2048-byte class
    std::vector<void*> held;
    // Refill sizes: a quarter of those in use + 1 each time the list runs dry.
    struct Step {
        size_t freeAfter, usingAfter;
    } steps[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}, {0, 6}, {1, 7}, {0, 8}, {2, 9}, {1, 10}, {0, 11}, {2, 12}};
    // The fifth request finds the list dry with 4 in use, so 4 / 4 + 1 = 2 blocks come in, one is
    // handed out and 1 stays free. At the twelfth, 11 / 4 + 1 = 3 come in and 2 stay.
    for (const Step& s : steps) {
        held.push_back(pool.allocImpl(2000));
        ASSERT_NE(held.back(), nullptr);
        EXPECT_EQ(node.freeSize, s.freeAfter);
        EXPECT_EQ(node.usingSize, s.usingAfter);
    }
    for (void* m : held) {
        pool.dealloc(m);
    }
    held.clear();

    // The 4 MiB class grows by a quarter too: 8 blocks once 31 are in use
    // (the 64 MiB cap of a refill, 16 blocks, lies beyond what a test should hold).
    QNMemListNode& big = pool.m_memList[63];
    size_t maxFetched = 0;
    for (int i = 0; i < 33; ++i) {
        // A refill happens when the list is empty before the request; what it brought is the
        // blocks left free plus the one handed out. The refills run 1, 1, 1, 1, 2, 2, 3, 3, 4, 5,
        // 6, 8, the last at the thirtieth request with 29 / 4 + 1 = 8, and its surplus covers the
        // remaining requests.
        size_t before = big.freeSize;
        held.push_back(pool.allocImpl(4194303));
        ASSERT_NE(held.back(), nullptr);
        if (before == 0) {
            maxFetched = std::max(maxFetched, big.freeSize + 1);
        }
    }
    EXPECT_EQ(maxFetched, 8u);
    for (void* m : held) {
        pool.dealloc(m);
    }
}

TEST(QNMemPool, ReleaseHandsHalfTheFreeBlocksBackWhenFewAreInUse)
{
    struct Case {
        size_t minBlock;
        size_t freeAtEnd;
    } cases[] = {{0, 4}, {5, 6}};
    for (const Case& c : cases) {
        QNMemPool pool(false, c.minBlock);
        QNMemListNode& node = pool.m_memList[17];
        std::vector<void*> blocks;
        for (int i = 0; i < 14; ++i) {  // refills 1, 1, 1, 1, 2, 2, 3, 3: the list is empty after 14
            blocks.push_back(pool.allocImpl(2048));
        }
        ASSERT_EQ(node.freeSize, 0u);
        for (int i = 0; i < 10; ++i) {
            pool.dealloc(blocks[i]);
        }
        // At 4 in use and 10 free, the 5 most recently released went back.
        ASSERT_EQ(node.usingSize, 4u);
        ASSERT_EQ(node.freeSize, 5u);
        // Releases are pushed at the head and give-back takes from the head too: blocks 0 to 9
        // came in, 9 to 5 left, so block 4 is now first.
        EXPECT_EQ(node.freeList, blockOf(blocks[4]));
        pool.dealloc(blocks[10]);
        // With 3 in use and 6 free nothing goes back. The next release makes it 2 in use and 7
        // free, which triggers a give-back: 3 blocks leave when no minimum is set, but just 1 when
        // the pool was built with a minimum of 5.
        ASSERT_EQ(node.freeSize, 6u);
        pool.dealloc(blocks[11]);  // 7 free, 2 in use
        EXPECT_EQ(node.usingSize, 2u);
        EXPECT_EQ(node.freeSize, c.freeAtEnd) << c.minBlock;
        EXPECT_EQ(listLength(node.freeList), c.freeAtEnd);
        if (c.minBlock == 0) {
            // Kept: the oldest releases.
            EXPECT_EQ(node.freeList, blockOf(blocks[3]));
        }
        pool.dealloc(blocks[12]);
        pool.dealloc(blocks[13]);
    }
}

TEST(QNMemPool, LargeBlocksAreCachedInEightSlots)
{
    QNMemPool pool(false, 0);
    const unsigned MiB = 1024 * 1024;
    // A released large block waits in a slot with its length; a length of 0 means the slot is
    // empty. The 4.5 MiB request fits the waiting 5 MiB block and gets that same block.
    void* five = pool.allocImpl(5 * MiB);
    ASSERT_NE(five, nullptr);
    pool.dealloc(five);
    EXPECT_EQ(pool.m_largeMems[0].len, 5u * MiB);
    void* again = pool.allocImpl(4 * MiB + MiB / 2);
    EXPECT_EQ(again, five);
    EXPECT_EQ(pool.m_largeMems[0].len, 0u);
    pool.dealloc(again);

    void* huge = pool.allocImpl(257 * MiB);
    ASSERT_NE(huge, nullptr);
    pool.dealloc(huge);  // above 256 MiB: straight back to the system
    for (int i = 1; i < QNMemPool::LARGE_MEM_BUF_NUM; ++i) {
        EXPECT_EQ(pool.m_largeMems[i].len, 0u);
    }

    // Each size is at least 4 MiB, so none falls into a class. The first eight releases fill slots
    // 0 to 7; the ninth finds no empty slot and takes over slot 0, which is why slot 0 ends with
    // block 8 while slots 1 to 7 keep blocks 1 to 7.
    std::vector<void*> blocks;
    for (int i = 0; i < 9; ++i) {
        blocks.push_back(pool.allocImpl(4 * MiB + (unsigned)i * 4096));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (void* m : blocks) {
        pool.dealloc(m);
    }
    EXPECT_EQ(pool.m_largeMems[0].mem, blockOf(blocks[8]));
    EXPECT_EQ(pool.m_largeMems[0].len, 4u * MiB + 8 * 4096);
    for (int i = 1; i < QNMemPool::LARGE_MEM_BUF_NUM; ++i) {
        EXPECT_EQ(pool.m_largeMems[i].mem, blockOf(blocks[i])) << i;
    }
}

TEST(QNMemPool, SharedBlockGoesBackWithTheLastHolder)
{
    for (unsigned size : {100u, 5000000u}) {
        QNMemPool pool(true, 0);
        void* m = pool.allocImpl(size);
        ASSERT_NE(m, nullptr);
        // A new block has one holder, so addRef makes two and the first dealloc merely lowers the
        // count; the block still belongs to the other holder. The second dealloc returns it.
        EXPECT_EQ(pool.addRef(m), 2u);
        pool.dealloc(m);
        EXPECT_EQ(blockOf(m)->refCount, 1u);
        if (size < 4194304) {
            EXPECT_NE(blockOf(m)->l2owner, nullptr);
        }
        pool.dealloc(m);
        EXPECT_EQ(blockOf(m)->refCount, 0u);
        // A release after the last one does not touch the lists again.
        size_t freeBefore = pool.m_memList[1].freeSize;
        pool.dealloc(m);
        EXPECT_EQ(pool.m_memList[1].freeSize, freeBefore);
    }
    QNMemPool pool(false, 0);
    void* m = pool.allocImpl(64);
    // The count stops at 0 instead of wrapping round. Raising it to 1 again with addRef lets the
    // dealloc that follows count as the last holder's release.
    EXPECT_EQ(pool.decRef(m), 0u);
    EXPECT_EQ(pool.decRef(m), 0u);
    pool.addRef(m);
    pool.dealloc(m);
}

TEST(QNMemPool, SystemModeBlocksAndEarlierPooledBlocksBothRelease)
{
    QNMemPool pool(true, 0);
    void* pooled = pool.allocImpl(300);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pool.m_memList[4].usingSize, 1u);
    {
        MemModeScope scope(QNMemPool::S_SYS_MALLOC_FREE_MODE);
        void* sys = pool.allocImpl(300);
        ASSERT_NE(sys, nullptr);
        // Mode 0 marks memory taken straight from the system. The recorded size is the request
        // plus 8 bytes, 300 + 8 = 308, and such a block has no holder count, so addRef answers 0.
        EXPECT_EQ(headerOf(sys)->mode, 0u);
        EXPECT_EQ(headerOf(sys)->size, 308u);
        EXPECT_EQ(pool.addRef(sys), 0u);
        // Release goes by the mode stored in the block, not by the mode now in force: this one
        // still returns to class 4, (300 - 1) / 64 = 4, although system mode is on. Otherwise a
        // mode switch would pass pool memory to the system's free.
        pool.dealloc(pooled);
        EXPECT_EQ(pool.m_memList[4].usingSize, 0u);
        EXPECT_EQ(pool.m_memList[4].freeSize, 1u);
        pool.dealloc(sys);
    }
    void* after = pool.allocImpl(300);
    EXPECT_EQ(headerOf(after)->mode, 1u);
    pool.dealloc(after);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(QNMemPoolDeathTest, UseAfterReleaseIsStillReportedUnderTheSanitizer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sizes cover a little block, a larger class and a cached large block. Released blocks can
    // stay mapped inside the pool, so without poisoning the late write could pass unnoticed.
    for (unsigned size : {100u, 5000u, 5000000u}) {
        EXPECT_DEATH(
            {
                QNMemPool pool(false, 0);
                volatile char* m = static_cast<volatile char*>(pool.allocImpl(size));
                pool.dealloc((void*)m);
                m[size / 2] = 1;
            },
            "use-after-poison")
            << size;
    }
}
#endif

TEST(QNGlobalMemPool, BigClassesBatchAndGiveHalfBack)
{
    QNGlobalMemPool gp;
    QNMemListNode& node = gp.m_memList[17];
    // The count goes in as the number wanted and comes back as the number obtained.
    size_t n = 3;
    QNMemBlock* chain = gp.allocMemBlocks(2048, n);
    ASSERT_EQ(n, 3u);
    ASSERT_EQ(listLength(chain), 3u);
    // Wanted 3 of an empty class: just those 3 fetched and handed out.
    EXPECT_EQ(node.freeSize, 0u);
    EXPECT_EQ(node.usingSize, 3u);
    for (QNMemBlock* b = chain; b != nullptr; b = b->next) {
        EXPECT_EQ(b->owner, &node);
        EXPECT_EQ(b->header.mode, 1u);
        EXPECT_EQ((uintptr_t)b->content % 8, 0u);
    }
    gp.dealloc(chain, nullptr, 0);
    // 0 in use, 3 free: half goes back to the system.
    EXPECT_EQ(node.usingSize, 0u);
    EXPECT_EQ(node.freeSize, 2u);
    // These two count what callers took and returned, 3 * 2048 bytes each way; handing blocks on
    // to the system does not change them.
    EXPECT_EQ(gp.m_userAllocMem.load(), 3u * 2048);
    EXPECT_EQ(gp.m_userDeallocMem.load(), 3u * 2048);

    size_t none = 1;
    // Here 4194304 is still served, from class 63, whereas QNMemPool::sizeClass refuses it; one
    // byte more gives null and sets the count to 0.
    EXPECT_EQ(gp.allocMemBlocks(4194305, none), nullptr);
    EXPECT_EQ(none, 0u);
    size_t top = 1;
    QNMemBlock* b63 = gp.allocMemBlocks(4194304, top);
    ASSERT_EQ(top, 1u);
    EXPECT_EQ(b63->owner, &gp.m_memList[63]);
    gp.dealloc(b63, b63, 1);
}

TEST(QNGlobalMemPool, ReservesStartAtTheFirstRequestAndGrowByAQuarter)
{
    // A refill brings the larger of what is missing and a quarter of the blocks in use plus one.
    // For bursts of 10 at 40 in use, 40 / 4 + 1 = 11 gives 51. The little class rounds up to
    // chunks: 64 / 4 + 1 = 17 slots need two chunks of 16, taking 64 to 96.
    struct Case {
        size_t blockSize;
        size_t perRequest;
        // Blocks reserved (free and handed out) after each refill.
        std::vector<size_t> reserves;
    } cases[] = {
        {2048, 1, {1, 2, 3, 4, 6, 8, 11, 14, 18, 23}},  // a big class, one block at a time
        {2048, 10, {10, 20, 30, 40, 51, 64}},            // bursts below a quarter reserve just themselves
        {4194304, 1, {1, 2, 3, 4, 6, 8}},                // 4 MiB blocks as well
        {192, 1, {32, 48, 64, 96, 128}},                 // little class: whole chunks of 16 slots
    };
    for (const Case& c : cases) {
        QNGlobalMemPool gp;
        int index = 0;
        size_t classSize = 0;
        const bool little = c.blockSize < QNMemPool::L1_MAX_BLOCK_SIZE;
        if (!little) {
            ASSERT_TRUE(QNMemPool::sizeClass(c.blockSize, index, classSize) || c.blockSize == 4194304);
            index = c.blockSize == 4194304 ? 63 : index;
        }
        auto reserved = [&]() -> size_t {
            if (little) {
                // Index 1 is fixed because 192 is the one little size in the table: (192 - 128) /
                // 64 = 1. Another little size would need its own index here.
                return gp.m_littleMemPool.m_totalAllocNum[1];
            }
            return gp.m_memList[index].freeSize + gp.m_memList[index].usingSize;
        };
        std::vector<QNMemBlock*> chains;
        std::vector<size_t> seen;
        size_t last = reserved();
        // The little class starts with one chunk: refills begin once it is used up.
        for (int i = 0; seen.size() < c.reserves.size() && i < 1000; ++i) {
            size_t n = c.perRequest;
            chains.push_back(gp.allocMemBlocks(c.blockSize, n));
            ASSERT_EQ(n, c.perRequest);
            // A change in the total marks a refill; requests served from the reserve leave it
            // alone. The limit of 1000 requests ends the loop if the pool stops growing, and the
            // comparison then fails.
            if (reserved() != last) {
                last = reserved();
                seen.push_back(last);
            }
        }
        EXPECT_EQ(seen, c.reserves) << c.blockSize << " x" << c.perRequest;
        for (QNMemBlock* chain : chains) {
            gp.dealloc(chain, nullptr, c.perRequest);
        }
    }
}

// A thread's first block of a class reserves some 8 KiB of that class, not
// half a bin; blocks it releases stay in its bin, so a second burst of the
// same size takes nothing more from the pool.
TEST(QNMemPool, ThreadBinsRefillAFewKilobytesAndKeepWhatTheThreadReleases)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the pool serves threads directly here";
#endif
    QNInitialGlobalMemPool();
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    ASSERT_NE(pool, nullptr);
    // A refill takes 8 KiB worth of the class but at least one block: 8192 / 64 = 128, 8192 / 256
    // = 32 and 8192 / 1024 = 8. A request of 11000 uses the 11264-byte class, larger than 8 KiB,
    // so each of its 10 requests takes one block from the pool.
    struct Case {
        unsigned size;
        int index;
        int burst;                    // blocks held at once, within the bin's limit
        std::vector<size_t> refills;  // blocks taken by each refill of the first burst
    } cases[] = {
        {64, 0, 40, {128}},
        {200, 3, 40, {32, 32}},
        {1000, 15, 40, {8, 8, 8, 8, 8}},
        {11000, 26, 10, std::vector<size_t>(10, 1)},
    };
    for (const Case& c : cases) {
        std::vector<size_t> refills;
        size_t again = 0;
        std::thread fresh([&] {
            const QNMemListNode& node = pool->m_memList[c.index];
            for (int round = 0; round < 2; ++round) {
                std::vector<void*> held;
                // Blocks moved into a bin already count as in use, so a jump of this counter is
                // one refill. It is read without the lock, so the figures hold only while no other
                // thread uses the pool.
                size_t last = node.usingSize;
                const size_t start = last;
                for (int i = 0; i < c.burst; ++i) {
                    held.push_back(QNMalloc(NULL, c.size));
                    if (node.usingSize != last) {
                        if (round == 0) refills.push_back(node.usingSize - last);
                        last = node.usingSize;
                    }
                }
                if (round == 1) again = node.usingSize - start;
                for (void* m : held) {
                    QNDealloc(NULL, m);
                }
            }
        });
        fresh.join();
        EXPECT_EQ(refills, c.refills) << c.size;
        EXPECT_EQ(again, 0u) << c.size;
    }
}

TEST(QNGlobalMemPool, LittlePoolPrintsBothCountRows)
{
    QNGlobalMemPool gp;
    testing::internal::CaptureStdout();
    QNPrintLittleMemPool(&gp.m_littleMemPool);
    std::string out = testing::internal::GetCapturedStdout();
    // A fresh little pool holds one chunk per class with all slots free, so both rows are equal;
    // the figures are the slots per chunk for blocks of 128 to 1024 bytes in steps of 64.
    EXPECT_EQ(out,
              "alloc: 21 16 12 10 9 7 7 6 5 5 4 4 4 3 3 \n"
              "free: 21 16 12 10 9 7 7 6 5 5 4 4 4 3 3 \n");
    gp.showMemPool();  // logged as a debug record; must not disturb the pool
    EXPECT_EQ(gp.m_littleMemPool.m_totalFreeNum[0], 21u);
}

TEST(QNGlobalMemPool, LittleClassesPackChunksAndKeepWhatIsInUse)
{
    QNGlobalMemPool gp;
    QNLittleMemPool& lp = gp.m_littleMemPool;
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        EXPECT_EQ(lp.m_totalAllocNum[i], QNMemChunkSlots(128 + 64 * i)) << i;
        EXPECT_EQ(lp.m_totalFreeNum[i], lp.m_totalAllocNum[i]);
    }
    size_t n = 3;
    QNMemBlock* chain = gp.allocMemBlocks(192, n);  // little class 1, 16 slots per chunk
    ASSERT_EQ(n, 3u);
    // Lowest free slots first; the chain lists them in reverse order of taking.
    EXPECT_EQ(chain->index, 2u);
    EXPECT_EQ(chain->next->index, 1u);
    EXPECT_EQ(chain->next->next->index, 0u);
    EXPECT_EQ(chain->zero, (void*)(uintptr_t)S_LITTLE_MEM_MAGIC);
    EXPECT_EQ(lp.m_totalFreeNum[1], 13u);

    // 40 more: more chunks are linked at the head.
    size_t more = 40;
    QNMemBlock* chain2 = gp.allocMemBlocks(192, more);
    ASSERT_EQ(more, 40u);
    EXPECT_GT(lp.m_totalAllocNum[1], 16u);
    EXPECT_EQ(lp.m_totalAllocNum[1] - lp.m_totalFreeNum[1], 43u);
    QN_UINT32 allBefore = lp.m_totalAllocNum[1];
    gp.dealloc(chain2, nullptr, 0);
    // 3 in use: wholly free chunks go back only while their slots stay within that.
    EXPECT_EQ(lp.m_totalAllocNum[1] - lp.m_totalFreeNum[1], 3u);
    // One chunk's 16 slots already exceed the 3 in use, so no chunk is returned and the total
    // stays.
    EXPECT_EQ(lp.m_totalAllocNum[1], allBefore);
    gp.dealloc(chain, nullptr, 3);
    EXPECT_EQ(lp.m_totalFreeNum[1], lp.m_totalAllocNum[1]);
    // Giving the same blocks back twice does not count them twice.
    gp.dealloc(chain, nullptr, 3);
    EXPECT_EQ(lp.m_totalFreeNum[1], lp.m_totalAllocNum[1]);
}

TEST(QNMemPool, EightThreadSoakKeepsBlocksPrivate)
{
    const int kThreads = 8;
    const int kRounds = 4000;
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &errors] {
            std::mt19937 rng(1234 + t);
            std::uniform_int_distribution<unsigned> sizeDist(1, 9000);
            QNMemPool privatePool(false, 0);
            std::vector<std::pair<unsigned char*, unsigned>> held;
            for (int i = 0; i < kRounds; ++i) {
                bool usePrivate = (i % 3) == 0;
                // Once in 997 rounds the size passes 4 MiB and takes the large-block path; the
                // others stay within the first two levels.
                unsigned size = (i % 997 == 0) ? 4194304u + sizeDist(rng) : sizeDist(rng);
                if (held.size() < 64 && (rng() & 1u)) {
                    QNMemPool* pool = usePrivate ? &privatePool : nullptr;
                    auto* m = static_cast<unsigned char*>(QNMalloc(pool, size));
                    if (m == nullptr) {
                        errors++;
                        continue;
                    }
                    // The tag tells the thread and the pool: thread 3 with its private pool writes
                    // 3 * 16 + 1 = 49. At most the first 256 bytes and the last byte are written,
                    // so a block given to two threads at once can show up as a wrong tag at either
                    // end.
                    unsigned char tag = (unsigned char)(t * 16 + (usePrivate ? 1 : 0));
                    memset(m, tag, size < 256 ? size : 256);
                    m[size - 1] = tag;
                    // Sizes stay below 2^23, which leaves the top bit free to record that the
                    // block came from the private pool; the release below uses it to pick the same
                    // pool again.
                    held.push_back({m, size | (usePrivate ? 0x80000000u : 0)});
                } else if (!held.empty()) {
                    size_t k = rng() % held.size();
                    auto [m, packed] = held[k];
                    bool priv = (packed & 0x80000000u) != 0;
                    unsigned sz = packed & 0x7FFFFFFFu;
                    unsigned char tag = (unsigned char)(t * 16 + (priv ? 1 : 0));
                    if (m[0] != tag || m[sz - 1] != tag) {
                        errors++;
                    }
                    QNDealloc(priv ? &privatePool : nullptr, m);
                    held[k] = held.back();
                    held.pop_back();
                }
            }
            for (auto& [m, packed] : held) {
                QNDealloc((packed & 0x80000000u) ? &privatePool : nullptr, m);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(errors.load(), 0);
}

TEST(QNMemPool, FirstAllocationsRacingCreateThePoolsOnce)
{
    // The child can tear the pools down without touching those the parent's other tests use. Its
    // exit code tells what failed: 2 when finalizing left a pool pointer set, 3 when an allocation
    // failed or no pool was created.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QNFinalizeGlobalMemPool();
        if (g_gMemPool != nullptr || QNMemPool::s_gobalMemPool != nullptr) {
            _exit(2);
        }
        std::atomic<bool> go{false};
        std::atomic<int> bad{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                // The threads spin here until all eight have been started, so that their first
                // requests can meet while no pool exists.
                while (!go.load()) {
                }
                for (int k = 0; k < 200; ++k) {
                    void* m = QNMalloc(NULL, 48);
                    if (m == nullptr) {
                        bad++;
                        continue;
                    }
                    memset(m, 1, 48);
                    QNDealloc(NULL, m);
                }
            });
        }
        go = true;
        for (auto& th : threads) {
            th.join();
        }
        _exit(bad.load() == 0 && g_gMemPool != nullptr ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(childtest::reapWithin(pid, &status), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Blocks of each class the process-wide pool counts as handed out (to
// callers or to thread caches).
std::vector<size_t> processPoolInUse()
{
    // The pool must exist already, since the pointer is used without a check. Holding the lock
    // across the loop makes the counts of all classes belong to one moment.
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    std::vector<size_t> inUse;
    QNThreadMutexAcquire(&pool->m_mtx);
    for (const QNMemListNode& node : pool->m_memList) {
        inUse.push_back(node.usingSize);
    }
    QNThreadMutexRelease(&pool->m_mtx);
    return inUse;
}

TEST(QNMemPool, BlocksReleasedOnOtherThreadsBalanceTheStatistics)
{
    QNDealloc(NULL, QNMalloc(NULL, 8));  // the process-wide pool exists
    const std::vector<size_t> before = processPoolInUse();
    const unsigned sizes[] = {24, 200, 3000, 70000};
    const int kPairs = 4, kBlocks = 3000;
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPairs; ++p) {
        // A producer hands its blocks to one consumer, which checks and releases them.
        auto queue = std::make_shared<std::pair<std::mutex, std::vector<unsigned char*>>>();
        threads.emplace_back([=, &errors] {
            for (int i = 0; i < kBlocks; ++i) {
                const unsigned size = sizes[i % 4];
                auto* m = static_cast<unsigned char*>(QNMalloc(NULL, size));
                if (m == nullptr) {
                    errors++;
                    continue;
                }
                // Both end bytes carry the index into sizes, so the consumer learns the length
                // from the block itself and then compares the ends.
                m[0] = m[size - 1] = (unsigned char)(i % 4);
                std::lock_guard<std::mutex> g(queue->first);
                queue->second.push_back(m);
            }
        });
        threads.emplace_back([=, &errors] {
            // If the producer got null for some request, the count cannot reach kBlocks; the
            // deadline turns the shortfall into errors instead of an endless wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (int got = 0; got < kBlocks;) {
                std::vector<unsigned char*> batch;
                {
                    std::lock_guard<std::mutex> g(queue->first);
                    batch.swap(queue->second);
                }
                if (batch.empty()) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        errors += kBlocks - got;  // never arrived
                        return;
                    }
                    std::this_thread::yield();
                    continue;
                }
                for (unsigned char* m : batch) {
                    const unsigned size = sizes[m[0] % 4];
                    if (m[0] != m[size - 1]) {
                        errors++;
                    }
                    QNDealloc(NULL, m);
                }
                got += (int)batch.size();
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(errors.load(), 0);
    // Every thread is gone and its cache with it: nothing is left counted in use.
    EXPECT_EQ(processPoolInUse(), before);
}

TEST(QNMemPool, ProcessWidePoolServesEverySizeFromItsClass)
{
    // Twice each: the second comes from the thread's cache.
    for (unsigned size : {1u, 63u, 64u, 65u, 1023u, 1024u, 1025u, 16383u, 16384u, 16385u, 262143u, 262144u,
                          262145u, 4194303u}) {
        int index = -1;
        size_t classSize = 0;
        ASSERT_TRUE(QNMemPool::sizeClass(size, index, classSize));
        for (int round = 0; round < 2; ++round) {
            void* m = QNMalloc(NULL, size);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(blockOf(m)->l2owner, &QNMemPool::s_gobalMemPool->m_memList[index]) << size;
            EXPECT_EQ(blockOf(m)->refCount, 1u);
            memset(m, 0x3C, size);
            QNDealloc(NULL, m);
            EXPECT_EQ(blockOf(m)->refCount, 0u);
        }
    }
}

// Blocks of many sizes taken and released again (the records of remote
// participants a lease removed): the pools keep what their give-back rules
// keep until asked to give all of it back, and then hold no more than before.
TEST(QNGlobalMemPool, GiveBackReturnsWhatCameFreeToTheSystem)
{
    QNDealloc(NULL, QNMalloc(NULL, 8));
    const QN_UINT64 heldBefore = g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load();
    static const unsigned kSizes[4] = {200, 900, 5700, 40000};
    std::vector<void*> held;
    for (int i = 0; i < 4000; ++i) {
        held.push_back(QNMalloc(NULL, kSizes[i % 4]));
        ASSERT_NE(nullptr, held.back());
    }
    const QN_UINT64 heldAtPeak = g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load();
    // 1000 blocks of each size ask for 46.8 million bytes, against a threshold of about 41.9
    // million; the gap leaves room for requests served from blocks already held.
    ASSERT_GT(heldAtPeak, heldBefore + 40u * 1024 * 1024);
    for (void* m : held) {
        QNDealloc(NULL, m);
    }
    QNGlobalMemPoolGiveBack();
    const QN_UINT64 heldAfter = g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load();
    EXPECT_LT(heldAfter, heldBefore + 1024u * 1024) << "held before " << heldBefore << ", at the peak " << heldAtPeak;
    // The pools still serve every class afterwards.
    for (unsigned size : kSizes) {
        void* again = QNMalloc(NULL, size);
        EXPECT_NE(nullptr, again) << size;
        QNDealloc(NULL, again);
    }
}

TEST(QNMemPool, ShortLivedThreadsGiveTheirCachedBlocksBack)
{
    QNDealloc(NULL, QNMalloc(NULL, 8));
    const std::vector<size_t> before = processPoolInUse();
    const QN_UINT64 heldBefore = g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load();
    const int kThreads = 1000, kAtOnce = 8;
    std::atomic<int> errors{0};
    for (int started = 0; started < kThreads; started += kAtOnce) {
        std::vector<std::thread> wave;
        for (int k = 0; k < kAtOnce; ++k) {
            wave.emplace_back([&errors] {
                static const unsigned kSizes[3] = {64, 1000, 5000};
                void* held[48];
                for (int i = 0; i < 48; ++i) {
                    held[i] = QNMalloc(NULL, kSizes[i % 3]);
                    if (held[i] == nullptr) {
                        errors++;
                    }
                }
                for (void* m : held) {
                    QNDealloc(NULL, m);
                }
            });
        }
        for (auto& th : wave) {
            th.join();
        }
    }
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(processPoolInUse(), before);
    // What the pools hold from the system does not grow with the threads seen.
    const QN_UINT64 heldAfter = g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load();
    // One thread asks for 16 * (64 + 1000 + 5000) = 97024 bytes, so blocks left behind by 1000
    // ended threads would come to some 97 million bytes, far over the 4 MiB allowed.
    EXPECT_LT(heldAfter, heldBefore + 4u * 1024 * 1024);
}

}  // namespace
