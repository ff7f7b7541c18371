// Pool-backed containers: every node or array comes from the container's own
// pool and goes back to it, which grows with use and shrinks back to one free
// block; containers created with new come from the process-wide pool;
// separate containers run in parallel on their own pools.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "Guid_t.h"
#include "QNGlobalMemPool.h"
#include "InstanceHandle_t.h"
#include "QNList.h"
#include "QNMap.h"
#include "QNMemPoolAllocator.h"
#include "QNSet.h"
#include "QNVector.h"

namespace {

size_t blocksInUse(const QNNodePool& pool)
{
    return pool.inUse();
}

}  // namespace

struct QNRBTreeTestAccess {
    template <class Tree>
    static size_t inUse(const Tree& t)
    {
        return blocksInUse(t.m_nodealloc.nodePool());
    }
};
struct QNListTestAccess {
    template <class L>
    static size_t inUse(const L& l)
    {
        return blocksInUse(l.m_nodealloc.nodePool());
    }
    template <class L>
    static const QNNodePool& pool(const L& l)
    {
        return l.m_nodealloc.nodePool();
    }
};
struct QNVectorTestAccess {
    template <class V>
    static const QNNodePool& pool(const V& v)
    {
        return v.m_allocator.nodePool();
    }
};

namespace {

typedef QNMap<unsigned long long, void*, _less<unsigned long long>,
              QNMemPoolAllocator<QNPair<const unsigned long long, void*> > >
    EventMap;
typedef QNSet<unsigned short, _less<unsigned short>, QNMemPoolAllocator<unsigned short> > IdSet;

TEST(QNMemPoolAllocator, TreeReturnsEveryNodeToItsPoolWhenCleared)
{
    EventMap m;
    // The head comes from the process-wide pool: an empty tree has no pool.
    EXPECT_EQ(0u, QNRBTreeTestAccess::inUse(m));
    for (unsigned long long k = 0; k < 1000; ++k) m[k] = nullptr;
    EXPECT_EQ(1000u, QNRBTreeTestAccess::inUse(m));
    for (unsigned long long k = 0; k < 1000; k += 2) m.erase(k);
    EXPECT_EQ(500u, QNRBTreeTestAccess::inUse(m));
    m.clear();
    EXPECT_EQ(0u, QNRBTreeTestAccess::inUse(m));
    m[7] = &m;
    EXPECT_EQ(1u, QNRBTreeTestAccess::inUse(m));
}

TEST(QNMemPoolAllocator, ListAndVectorReturnAllBlocks)
{
    QNList<int, QNMemPoolAllocator<int> > l;
    for (int i = 0; i < 300; ++i) l.push_back(i);
    EXPECT_EQ(300u, QNListTestAccess::inUse(l));
    l.pop_front();
    EXPECT_EQ(299u, QNListTestAccess::inUse(l));
    l.clear();
    EXPECT_EQ(0u, QNListTestAccess::inUse(l));

    QNVector<int, QNMemPoolAllocator<int> > v;
    for (int i = 0; i < 3000; ++i) v.push_back(i);
    EXPECT_EQ(1u, blocksInUse(QNVectorTestAccess::pool(v)));  // one array at a time
    v.clear(true);
    EXPECT_EQ(0u, blocksInUse(QNVectorTestAccess::pool(v)));
}

// A container costs a few words of its own, empty or not; its free list
// grows with use (about as many free as in use) and falls back to one free
// block when it empties, and takes the size class of what it holds.
TEST(QNMemPoolAllocator, PoolGrowsWithUseAndFallsBackToOneFreeBlock)
{
    typedef QNList<int, QNMemPoolAllocator<int> > IntList;
    typedef QNVector<int, QNMemPoolAllocator<int> > IntVector;
    EXPECT_LE(sizeof(IntList), 64u);
    EXPECT_LE(sizeof(IntVector), 64u);
    IntList l;
    const QNNodePool& pool = QNListTestAccess::pool(l);
    EXPECT_EQ(0u, pool.classSize());
    EXPECT_EQ(0u, pool.m_freeCount);
    struct Step {
        size_t elements;
        size_t maxFree;
    };
    const Step growth[] = {{1, 0}, {2, 1}, {4, 3}, {100, 100}, {1000, 1000}};
    for (const Step& st : growth) {
        while (l.size() < st.elements) l.push_back(1);
        EXPECT_EQ(st.elements, QNListTestAccess::inUse(l));
        EXPECT_LE(pool.m_freeCount, st.maxFree) << st.elements;
    }
    EXPECT_EQ(64u, pool.classSize());  // one node: two links and the value
    while (l.size() > 10) l.pop_front();
    EXPECT_LE(pool.m_freeCount, 20u);
    l.clear();
    EXPECT_EQ(0u, QNListTestAccess::inUse(l));
    EXPECT_EQ(1u, pool.m_freeCount);
    l.push_back(2);  // served from the block kept
    EXPECT_EQ(0u, pool.m_freeCount);
    EXPECT_EQ(1u, QNListTestAccess::inUse(l));

    IntVector v;
    for (int i = 0; i < 3000; ++i) v.push_back(i);
    EXPECT_EQ(1u, blocksInUse(QNVectorTestAccess::pool(v)));  // one array at a time
    EXPECT_GE(QNVectorTestAccess::pool(v).classSize(), 3000u * sizeof(int));
}

// Little blocks handed out by the process-wide supplier.
size_t littleInUse()
{
    size_t n = 0;
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i)
        n += g_gMemPool->m_littleMemPool.m_totalAllocNum[i] - g_gMemPool->m_littleMemPool.m_totalFreeNum[i];
    return n;
}

TEST(QNMemPoolAllocator, DestroyedContainerHandsItsBlocksBackToTheProcessWidePool)
{
    { EventMap warm; }  // the supplier exists from here on
    ASSERT_NE(nullptr, g_gMemPool);
    const size_t before = littleInUse();
    {
        EventMap m;
        for (unsigned long long k = 0; k < 2000; ++k) m[k] = nullptr;
        EXPECT_GE(littleInUse(), before + 2000);
        m.clear();
    }
    EXPECT_EQ(before, littleInUse());
}

struct BigRecord {
    char bytes[2000];
};

TEST(QNMemPoolAllocator, VectorRebindsToItsElementType)
{
    // Declared with the allocator of a 2000-byte record, it stores pointers.
    QNVector<BigRecord*, QNMemPoolAllocator<BigRecord> > v;
    for (int i = 0; i < 8; ++i) v.push_back(nullptr);  // 15 slots = 120 bytes
    const QNNodePool& pool = QNVectorTestAccess::pool(v);
    EXPECT_EQ(1u, blocksInUse(pool));
    EXPECT_GT(pool.classSize(), 0u);
    EXPECT_LE(pool.classSize(), 128u);  // pointer arrays, not 2000-byte records
}

TEST(QNMemPoolAllocator, CopyOwnsItsOwnPool)
{
    IdSet* src = new (std::nothrow) IdSet;
    ASSERT_NE(nullptr, src);
    for (unsigned short k = 0; k < 100; ++k) src->insert(k);
    IdSet copy(*src);
    EXPECT_EQ(100u, QNRBTreeTestAccess::inUse(copy));
    copy.clear();
    EXPECT_EQ(100u, src->size());
    copy.insert(3);
    delete src;
    EXPECT_EQ(1u, copy.size());
    EXPECT_EQ(3, *copy.begin());
}

TEST(QNMemPoolAllocator, ContainersComeFromTheProcessWidePoolWithNothrowNew)
{
    typedef QNSet<GUID_t, GUIDCompareClass, QNBasicAllocator<GUID_t> > EntitySet;
    EntitySet* s = new (std::nothrow) EntitySet;
    ASSERT_NE(nullptr, s);
    GUID_t a = {};
    GUID_t b = {};
    b.m_entityId.entityKind = 3;
    a.m_entityId.entityKind = 2;
    a.m_entityId.entityKey[0] = 9;  // the kind decides before the key
    EXPECT_TRUE(s->insert(b).second);
    EXPECT_TRUE(s->insert(a).second);
    EXPECT_FALSE(s->insert(a).second);
    EXPECT_EQ(2, (*s->begin()).m_entityId.entityKind);
    EXPECT_TRUE(s->find(b) != s->end());
    delete s;

    alignas(EntitySet) unsigned char place[sizeof(EntitySet)];
    EntitySet* p = new (static_cast<void*>(place)) EntitySet;
    EXPECT_EQ(static_cast<void*>(place), static_cast<void*>(p));
    p->~EntitySet();
}

TEST(QNMemPoolAllocator, HandleKeyedMapPutsInvalidHandlesFirst)
{
    typedef QNMap<DDS_InstanceHandle_t, int, DDS_InstanceHandleCompareClass,
                  QNMemPoolAllocator<QNPair<const DDS_InstanceHandle_t, int> > >
        InstanceMap;
    InstanceMap m;
    DDS_InstanceHandle_t valid = {};
    valid.valid = 1;
    DDS_InstanceHandle_t invalid1 = {};
    DDS_InstanceHandle_t invalid2 = {};
    invalid2.value[0] = 0xFF;
    m[valid] = 1;
    m[invalid1] = 2;
    m[invalid2] = 3;  // same key as invalid1
    EXPECT_EQ(2u, m.size());
    EXPECT_EQ(3, m.begin()->second);
}

// Separate containers on separate threads share only the process-wide pool,
// which locks; each container is used by one thread only.
TEST(QNMemPoolAllocator, ContainersOnDifferentThreadsRunInParallel)
{
    const int threads = 4;
    std::vector<std::thread> pool;
    std::vector<size_t> finalInUse(threads, 99);
    std::vector<size_t> finalSize(threads, 99);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t, &finalInUse, &finalSize] {
            EventMap* m = new (std::nothrow) EventMap;
            if (m == nullptr) return;
            for (int round = 0; round < 20; ++round) {
                for (unsigned long long k = 0; k < 2000; ++k) (*m)[k * 7 + t] = m;
                for (EventMap::iterator it = m->begin(); it != m->end();) it = m->erase(it);
                QNList<int, QNMemPoolAllocator<int> > l;
                for (int i = 0; i < 500; ++i) l.push_back(i);
            }
            finalSize[t] = m->size();
            finalInUse[t] = QNRBTreeTestAccess::inUse(*m);
            delete m;
        });
    }
    for (std::thread& th : pool) th.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(0u, finalSize[t]);
        EXPECT_EQ(0u, finalInUse[t]);  // the head is not the tree pool's
    }
}

}  // namespace
