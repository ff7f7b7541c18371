// Entity keys: loans in rising order, returns, recorded fixed keys, wrap-around.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "EntityIdCollection.h"

namespace {

// Each pair is an inclusive {low, high} run of keys in use, so {{1, 1}, {3, 4}} means keys 1, 3
// and 4.
typedef std::vector<std::pair<QN_UINT32, QN_UINT32> > Ranges;

// Copies the node ring into a plain list, starting at the header, and checks on the way that each
// node's successor points back to it.
Ranges ranges(const EntityIdCollection& c)
{
    Ranges out;
    const DisjointEntityIdNode* n = c.m_header;
    // A null header is the empty collection; the loop below reads a node before it tests anything.
    if (n == nullptr) {
        return out;
    }
    do {
        out.push_back({n->m_low, n->m_high});
        EXPECT_EQ(n->m_nextNode->m_prevNode, n);
        // The ring ends where it began, at the header. The size cap stops the walk if broken links
        // never lead back there.
        n = n->m_nextNode;
    } while (n != c.m_header && out.size() < 100000);
    return out;
}

// Splits the low 24 bits of the key into three bytes, lowest first: 0x800000 becomes 0, 0, 0x80.
EntityId_t idOf(QN_UINT32 key, QN_UINT8 kind = 0)
{
    EntityId_t id;
    id.entityKey[0] = key & 0xFF;
    id.entityKey[1] = (key >> 8) & 0xFF;
    id.entityKey[2] = (key >> 16) & 0xFF;
    id.entityKind = kind;
    return id;
}

// Inverse of idOf for the key; the kind byte is ignored.
QN_UINT32 keyOf(const EntityId_t& id)
{
    return id.entityKey[0] | (id.entityKey[1] << 8) | (id.entityKey[2] << 16);
}

// EXPECT is used because ASSERT macros return void and can't stand in a function with a result.
QN_UINT32 loan(EntityIdCollection& c)
{
    EntityId_t id;
    EXPECT_TRUE(EntityIdCollectionLoan(&c, 8, &id));
    return keyOf(id);
}

class EntityIds : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EntityIdCollectionInit(&m_c), 0); }
    void TearDown() override { EntityIdCollectionDestroy(&m_c); }
    EntityIdCollection m_c;
};

TEST(EntityIdCounter, NextKeyWraps)
{
    struct Case {
        QN_UINT32 in, out;
    };
    // The key after 0xFFFFFF is 1 and not 0, so 0 never comes out as a next key.
    const Case cases[] = {{0, 1}, {1, 2}, {0xFFFFFE, 0xFFFFFF}, {0xFFFFFF, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(EntityIdCounterInc(c.in), c.out) << c.in;
    }
}

TEST_F(EntityIds, ThreeLoansGiveOneRange)
{
    const QN_UINT8 want[3][4] = {{1, 0, 0, 8}, {2, 0, 0, 8}, {3, 0, 0, 8}};
    for (const auto& w : want) {
        EntityId_t id;
        // 0x108 does not fit the one-byte kind, so 8 is expected in the fourth byte.
        ASSERT_TRUE(EntityIdCollectionLoan(&m_c, 0x108, &id));
        EXPECT_EQ(0, memcmp(&id, w, 4));
    }
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 3}}));
    EXPECT_EQ(m_c.m_counter, 4u);
}

TEST_F(EntityIds, ReturnedKeyIsNotReusedBeforeWrap)
{
    for (int i = 0; i < 3; ++i) {
        loan(m_c);
    }
    EntityId_t two = idOf(2);
    EXPECT_TRUE(EntityIdCollectionReturn(&m_c, &two));
    // Taking 2 out of the middle of {1, 3} splits the range in two. The id passed has kind 0 while
    // the loan had kind 8, so the key alone decides.
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 1}, {3, 3}}));
    // The counter already stands at 4, so key 2 stays unused although it is free.
    EXPECT_EQ(loan(m_c), 4u);
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 1}, {3, 4}}));
}

TEST_F(EntityIds, FoundKeyIsRecordedAndSkippedByLoans)
{
    for (int i = 0; i < 4; ++i) {
        loan(m_c);
    }
    ASSERT_EQ(m_c.m_counter, 5u);
    EntityId_t ten = idOf(10);
    // Find answers whether the key was in use before the call and records it if not, hence false
    // here and true below.
    EXPECT_FALSE(EntityIdCollectionFind(&m_c, &ten));
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 4}, {10, 10}}));
    EXPECT_TRUE(EntityIdCollectionFind(&m_c, &ten));
    std::vector<QN_UINT32> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(loan(m_c));
    }
    // The counter runs from 5 to 9, steps over the recorded 10 and gives 11. Filling the gap
    // merges both ranges into one.
    EXPECT_EQ(got, (std::vector<QN_UINT32>{5, 6, 7, 8, 9, 11}));
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 11}}));
}

TEST_F(EntityIds, AfterLastKeyCounterWrapsToLowestFree)
{
    for (int i = 0; i < 3; ++i) {
        loan(m_c);
    }
    // Setting the counter by hand avoids lending some 16 million keys to reach the end.
    m_c.m_counter = 0xFFFFFF;
    EXPECT_EQ(loan(m_c), 0xFFFFFFu);
    EXPECT_EQ(m_c.m_counter, 1u);
    // The counter is at 1, but 1 to 3 are in use, so the search goes on to 4.
    EXPECT_EQ(loan(m_c), 4u);
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 4}, {0xFFFFFF, 0xFFFFFF}}));
    EntityId_t two = idOf(2);
    EXPECT_TRUE(EntityIdCollectionReturn(&m_c, &two));
    m_c.m_counter = 0xFFFFFF;
    // Returned keys are handed out again once the counter has wrapped.
    EXPECT_EQ(loan(m_c), 2u);
    EXPECT_EQ(loan(m_c), 5u);
}

TEST_F(EntityIds, NewRangeAboveHighestKeepsHead)
{
    EntityId_t five = idOf(5), six = idOf(6);
    EXPECT_FALSE(EntityIdCollectionFind(&m_c, &five));  // also records the counter's key 1
    EXPECT_FALSE(EntityIdCollectionFind(&m_c, &six));
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 1}, {5, 6}}));
    // Key 10 does not touch {5, 6}, so it needs a node of its own at the end of the ring, and the
    // header must stay on the lowest range.
    m_c.m_counter = 10;
    EXPECT_EQ(loan(m_c), 10u);
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 1}, {5, 6}, {10, 10}}));
    EXPECT_EQ(m_c.m_header->m_low, 1u);
}

TEST_F(EntityIds, FindShapes)
{
    // Finds run in the listed order on a new collection per case. In {5, 3, 4} the last key closes
    // the gap between two ranges; in {3, 2} it joins 3 to the counter's key 1.
    struct Case {
        std::vector<QN_UINT32> finds;
        Ranges want;
    };
    // The first find of an empty collection also records the counter's key 1.
    const Case cases[] = {
        {{1}, {{1, 1}}},
        {{5, 3}, {{1, 1}, {3, 3}, {5, 5}}},
        {{5, 3, 4}, {{1, 1}, {3, 5}}},
        {{3, 2}, {{1, 3}}},
        {{9, 7, 8, 20, 19}, {{1, 1}, {7, 9}, {19, 20}}},
    };
    for (const Case& c : cases) {
        EntityIdCollection col;
        ASSERT_EQ(EntityIdCollectionInit(&col), 0);
        for (QN_UINT32 k : c.finds) {
            EntityId_t id = idOf(k);
            EXPECT_FALSE(EntityIdCollectionFind(&col, &id)) << k;
            EXPECT_TRUE(EntityIdCollectionFind(&col, &id)) << k;
        }
        EXPECT_EQ(ranges(col), c.want);
        EXPECT_EQ(col.m_header->m_low, c.want.front().first);
        EntityIdCollectionDestroy(&col);
    }
}

TEST_F(EntityIds, ReturnShapes)
{
    for (int i = 0; i < 5; ++i) {
        loan(m_c);
    }
    struct Case {
        QN_UINT32 key;
        Ranges want;
    };
    // The cases share one collection, so their order matters: an unused key, the front, the back,
    // a split, two whole ranges removed, and a return to an empty collection.
    const Case cases[] = {
        {9, {{1, 5}}},         {1, {{2, 5}}},         {5, {{2, 4}}}, {3, {{2, 2}, {4, 4}}},
        {2, {{4, 4}}},         {4, {}},               {4, {}},
    };
    for (const Case& c : cases) {
        EntityId_t id = idOf(c.key);
        EXPECT_TRUE(EntityIdCollectionReturn(&m_c, &id)) << c.key;
        EXPECT_EQ(ranges(m_c), c.want) << c.key;
    }
    EXPECT_EQ(m_c.m_header, nullptr);
    EXPECT_EQ(m_c.m_lastLoan, nullptr);
    // Emptying the collection does not rewind the counter, so the next key is 6 and not 1.
    EXPECT_EQ(m_c.m_counter, 6u);
    EXPECT_EQ(loan(m_c), 6u);
    EXPECT_FALSE(EntityIdCollectionReturn(&m_c, nullptr));
}

TEST_F(EntityIds, BadArgumentsAndFullCollection)
{
    EntityId_t id;
    EXPECT_FALSE(EntityIdCollectionLoan(nullptr, 8, &id));
    EXPECT_FALSE(EntityIdCollectionFind(&m_c, nullptr));
    EntityId_t zero = idOf(0);
    EXPECT_FALSE(EntityIdCollectionFind(&m_c, &zero));
    EXPECT_EQ(m_c.m_header, nullptr);

    loan(m_c);
    // Stretching the only range over 1 to 0xFFFFFF makes the collection full without lending each
    // key.
    m_c.m_header->m_high = 0xFFFFFF;
    EXPECT_FALSE(EntityIdCollectionLoan(&m_c, 8, &id));
    // Two touching ranges that cover every key are full as well.
    EntityId_t mid = idOf(0x800000);
    EXPECT_TRUE(EntityIdCollectionReturn(&m_c, &mid));
    m_c.m_header->m_high = 0x800000;
    EXPECT_EQ(ranges(m_c), (Ranges{{1, 0x800000}, {0x800001, 0xFFFFFF}}));
    EXPECT_FALSE(EntityIdCollectionLoan(&m_c, 8, &id));
}

TEST_F(EntityIds, ConcurrentLoansAreUnique)
{
    const int threads = 8, perThread = 300;
    std::vector<std::vector<QN_UINT32> > kept(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                EntityId_t id;
                if (!EntityIdCollectionLoan(&m_c, 2, &id)) {
                    ADD_FAILURE() << "loan failed";
                    return;
                }
                // Every third loan is returned: 100 of 300 per thread, which leaves 200 kept.
                if (i % 3 == 0) {
                    EXPECT_TRUE(EntityIdCollectionReturn(&m_c, &id));
                } else {
                    // Each thread appends to its own vector, and the outer vector is sized before
                    // the threads start, so no lock is needed.
                    kept[t].push_back(keyOf(id));
                }
            }
        });
    }
    for (auto& th : pool) {
        th.join();
    }
    std::set<QN_UINT32> all;
    for (auto& v : kept) {
        all.insert(v.begin(), v.end());
    }
    // A key lent twice would make the set smaller than 8 * 300 * 2 / 3 = 1600.
    EXPECT_EQ(all.size(), (size_t)threads * perThread * 2 / 3);
    size_t inUse = 0;
    for (auto& r : ranges(m_c)) {
        inUse += r.second - r.first + 1;
        for (QN_UINT32 k = r.first; k <= r.second; ++k) {
            EXPECT_TRUE(all.count(k)) << k;
        }
    }
    // Each key in the ranges was found among the kept ones; equal counts then prove that both sets
    // are the same.
    EXPECT_EQ(inUse, all.size());
}

}  // namespace
