// Growable array: growth and shrink steps, erase validation, resize, copy,
// value-initialised slots, and failed growth keeping the old contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ContainerTestSupport.h"
#include "QNVector.h"

using containertest::Budget;
using containertest::Counted;
using containertest::LimitedAllocator;

namespace {

typedef QNVector<int, QNBasicAllocator<int> > IntVec;
// The same vector over an allocator whose requests can be made to fail, for the out-of-memory
// test.
typedef QNVector<int, LimitedAllocator<int> > LimitedVec;

template <class V>
void fill(V& v, int n)
{
    for (int i = 0; i < n; ++i) v.push_back(i);
}

TEST(QNVector, NewVectorIsEmptyWithoutStorage)
{
    IntVec v;
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(0u, v.capacity());
    EXPECT_EQ(nullptr, v.data());
    EXPECT_TRUE(v.begin() == v.end());
}

TEST(QNVector, GrowthDoublesPlusOneUpToStepsOf1024)
{
    IntVec v;
    std::vector<uint32_t> caps;
    uint32_t last = 0;
    for (int i = 0; i < 4097; ++i) {
        v.push_back(i);
        // Notes a capacity only when it changes, so caps lists the growth steps. Up to 2047 each
        // step is twice the last plus one; after that 1024 slots are added, as in 2047 + 1024 =
        // 3071. The 4096th push outgrows 4095 and gives 5119.
        if (v.capacity() != last) caps.push_back(last = v.capacity());
    }
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 3071, 4095, 5119}),
              caps);
    for (int i = 0; i < 4097; ++i) ASSERT_EQ(i, v[i]);
    IntVec eight;
    fill(eight, 8);
    // Seven slots are full when the eighth element arrives, and 7 * 2 + 1 = 15.
    EXPECT_EQ(15u, eight.capacity());
}

TEST(QNVector, ShrinkRuleTable)
{
    // {capacity, size before removal, capacity after one pop_back}
    struct Case {
        uint32_t cap;
        uint32_t size;
        uint32_t after;
    };
    // Where a row shrinks, the new capacity is the old one minus the elements left after the pop:
    // 15 - 4 = 11, 5 - 1 = 4. Two elements left in 8 slots shrink to 6, but two left in 6 slots
    // stay. A pop that leaves nothing keeps the capacity.
    const Case cases[] = {{15, 5, 11}, {11, 4, 8}, {8, 3, 6}, {6, 2, 5}, {5, 1, 5},
                          {4, 1, 4},   {6, 3, 6}, {5, 2, 4}};
    for (const Case& c : cases) {
        IntVec v;
        v.reserve(c.cap);
        ASSERT_EQ(c.cap, v.capacity());
        fill(v, int(c.size));
        v.pop_back();
        EXPECT_EQ(c.after, v.capacity()) << c.cap << "/" << c.size;
        EXPECT_EQ(c.size - 1, v.size());
        for (uint32_t i = 0; i < v.size(); ++i) EXPECT_EQ(int(i), v[i]);
    }
}

TEST(QNVector, EraseRefusesForeignStaleAndEndIterators)
{
    IntVec a, b;
    fill(a, 5);
    fill(b, 5);
    EXPECT_TRUE(a.erase(a.end()) == a.end());
    EXPECT_TRUE(a.erase(b.begin()) == a.end());
    // Points into the 7-slot storage that the next fill replaces, so it must be refused
    // afterwards.
    IntVec::iterator stale = a.begin();
    fill(a, 5);  // 10 elements: storage moved from 7 to 15 slots
    EXPECT_TRUE(a.erase(stale) == a.end());
    IntVec::iterator none;
    EXPECT_TRUE(a.erase(none) == a.end());
    EXPECT_EQ(10u, a.size());
    EXPECT_EQ(5u, b.size());
}

TEST(QNVector, EraseReturnsFollowerEvenWhenStorageShrinks)
{
    IntVec v;
    fill(v, 5);  // capacity 7
    // Spare room sets up the shrink: the erase leaves 4 elements in 15 slots, which cuts the
    // storage to 15 - 4 = 11.
    v.reserve(15);
    IntVec::iterator second = v.begin();
    ++second;
    // The elements move to a smaller block during the call, so the result has to point into the
    // new block and not follow from the iterator passed in.
    IntVec::iterator next = v.erase(second);
    EXPECT_EQ(11u, v.capacity());  // shrank while erasing
    EXPECT_EQ(2, *next);
    std::vector<int> rest;
    for (IntVec::iterator it = v.begin(); it != v.end(); ++it) rest.push_back(*it);
    EXPECT_EQ(std::vector<int>({0, 2, 3, 4}), rest);
    IntVec::iterator last = v.begin();
    for (int i = 0; i < 3; ++i) ++last;
    IntVec::iterator after = v.erase(last);  // shrinks from 11 to 8 slots
    EXPECT_EQ(8u, v.capacity());
    EXPECT_TRUE(after == v.end());
    EXPECT_EQ(3u, v.size());
}

TEST(QNVector, ResizeReservesAndClear)
{
    IntVec v;
    fill(v, 5);  // capacity 7
    v.resize(0);
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(7u, v.capacity());
    v.resize(3);  // reused slots keep their old contents
    EXPECT_EQ(2, v[2]);
    v.resize(20);  // beyond the capacity: new slots value-initialised
    // A resize past the capacity allocates exactly the size asked for, not the next doubling step.
    EXPECT_EQ(20u, v.capacity());
    // The size was 3 before this growth, yet the 4 from the first fill is still there: old slots
    // beyond the size are carried over too.
    EXPECT_EQ(4, v[4]);
    for (uint32_t i = 7; i < 20; ++i) EXPECT_EQ(0, v[i]);
    v.reserve(10);
    EXPECT_EQ(20u, v.capacity());
    v.clear(false);
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(20u, v.capacity());
    v.clear(true);
    EXPECT_EQ(0u, v.capacity());
    EXPECT_EQ(nullptr, v.data());
}

TEST(QNVector, NewPointerSlotsAreNull)
{
    QNVector<int*, QNBasicAllocator<int> > v;  // allocator rebinds to the element type
    v.resize(100);
    for (uint32_t i = 0; i < v.size(); ++i) ASSERT_EQ(nullptr, v[i]);
}

TEST(QNVector, CopyHasNoSpareSlots)
{
    IntVec v;
    v.reserve(7);
    fill(v, 3);
    IntVec c(v);
    EXPECT_EQ(3u, c.size());
    EXPECT_EQ(3u, c.capacity());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, c[i]);
    IntVec empty;
    IntVec ec(empty);
    EXPECT_EQ(0u, ec.size());
    EXPECT_EQ(0u, ec.capacity());
    EXPECT_EQ(nullptr, ec.data());
}

TEST(QNVector, PushBackOfOwnElementAcrossGrowth)
{
    IntVec v;
    fill(v, 7);  // full at capacity 7
    // The argument is an element of the storage that this push replaces, so its value must outlive
    // the move to 15 slots.
    v.push_back(v[3]);
    EXPECT_EQ(8u, v.size());
    EXPECT_EQ(3, v[7]);
}

TEST(QNVector, PopBackOnEmptyDoesNothing)
{
    IntVec v;
    v.pop_back();
    EXPECT_EQ(0u, v.size());
}

TEST(QNVector, FailedGrowthKeepsOldContents)
{
    Budget::reset();
    {
        LimitedVec v;
        fill(v, 7);
        const int* before = v.data();
        // From here each request for memory fails, and the vector must keep its size, capacity and
        // block.
        Budget::remaining = 0;
        v.push_back(100);
        EXPECT_EQ(7u, v.size());
        EXPECT_EQ(7u, v.capacity());
        EXPECT_EQ(before, v.data());
        for (int i = 0; i < 7; ++i) EXPECT_EQ(i, v[i]);
        v.resize(50);
        EXPECT_EQ(7u, v.size());
        v.reserve(50);
        EXPECT_EQ(7u, v.capacity());
        // A shrink that finds no memory keeps the storage too.
        v.resize(1);
        EXPECT_EQ(1u, v.size());
        EXPECT_EQ(7u, v.capacity());
        EXPECT_EQ(0, v[0]);
        Budget::remaining = -1;
        // The vector stays usable after the failures: the new element lands right behind the one
        // that resize(1) left.
        v.push_back(9);
        EXPECT_EQ(9, v[1]);
    }
    // Checked after the inner scope, once the destructor has given the storage back.
    EXPECT_EQ(0, Budget::live());
}

TEST(QNVector, SlotsAreConstructedAndDestroyed)
{
    Counted::live = 0;
    {
        QNVector<Counted, QNBasicAllocator<Counted> > v;
        for (int i = 0; i < 5; ++i) v.push_back(Counted(i));
        EXPECT_EQ(long(v.capacity()), Counted::live);  // every slot holds an element
        QNVector<Counted, QNBasicAllocator<Counted> > c(v);
        // Five pushes give 7 slots and the copy has exactly 5, so 12 objects are alive. Counting
        // elements instead of slots would give 10.
        EXPECT_EQ(long(v.capacity() + c.capacity()), Counted::live);
    }
    EXPECT_EQ(0, Counted::live);
}

}  // namespace
