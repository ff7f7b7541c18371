// Doubly linked list, pairs and the heap allocator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "QNList.h"
#include "QNUtility.h"

using containertest::Budget;
using containertest::Counted;
using containertest::LimitedAllocator;

// Reaches the sentinel to check the ring.
struct QNListTestAccess {
    // Both links of the sentinel are checked, because a stale prev link would go unnoticed in a
    // list that is only walked forwards.
    template <class L>
    static bool emptyRing(const L& l)
    {
        return l.m_head.next == &l.m_head && l.m_head.prev == &l.m_head && l.m_head.isNil;
    }
};

namespace {

typedef QNList<std::string, QNBasicAllocator<std::string> > StrList;
typedef QNList<int, QNBasicAllocator<int> > IntList;

// Follows the next links only, so an equal result says nothing about the prev links. The list is
// taken by non-const reference because the walk uses the mutable iterator.
std::vector<int> items(IntList& l)
{
    std::vector<int> out;
    for (IntList::iterator it = l.begin(); it != l.end(); ++it) out.push_back(*it);
    return out;
}

TEST(QNList, NewListIsAnEmptyRing)
{
    IntList l;
    EXPECT_EQ(0u, l.size());
    EXPECT_TRUE(l.begin() == l.end());
    EXPECT_TRUE(QNListTestAccess::emptyRing(l));
    l.pop_front();
    l.pop_back();
    // With no element to remove, erasing end() must hand end() back and leave the sentinel linked
    // to itself, as the pops before it must.
    EXPECT_TRUE(l.erase(l.end()) == l.end());
    l.clear();
    EXPECT_TRUE(QNListTestAccess::emptyRing(l));
}

TEST(QNList, PushBackThenPopFrontYieldsInOrder)
{
    StrList l;
    for (const char* s : {"a", "b", "c"}) l.push_back(s);
    EXPECT_EQ(3u, l.size());
    for (const char* s : {"a", "b", "c"}) {
        EXPECT_EQ(s, l.front());
        l.pop_front();
    }
    EXPECT_EQ(0u, l.size());
    EXPECT_TRUE(QNListTestAccess::emptyRing(l));
    // A list emptied by pops has to refuse another pop just as a new one does. If the count went
    // down here, the unsigned size would wrap instead of staying 0.
    l.pop_front();
    EXPECT_EQ(0u, l.size());
}

TEST(QNList, SteppingAtBothEnds)
{
    IntList l;
    for (int v : {1, 2, 3}) l.push_back(v);
    EXPECT_EQ(1, l.front());
    EXPECT_EQ(3, l.back());
    EXPECT_EQ(3, *l.rbegin());
    EXPECT_EQ(3, *--l.end());
    IntList::iterator last = --l.end();
    EXPECT_TRUE(++last == l.end());
    // Following the ring's link from the sentinel would lead back to 1. An increment must stay on
    // end() instead, while a decrement of end() does move, to the last element.
    EXPECT_TRUE(++l.end() == l.end());
    EXPECT_TRUE(--l.begin() == l.end());
    std::vector<int> back;
    for (IntList::reverse_iterator r = l.rbegin(); r != l.rend(); ++r) back.push_back(*r);
    EXPECT_EQ(std::vector<int>({3, 2, 1}), back);
}

TEST(QNList, EraseReturnsFollowerAndRefusesForeignIterators)
{
    IntList a, b;
    for (int v : {1, 2, 3}) {
        a.push_back(v);
        b.push_back(v);
    }
    // Taken before the first erase, so that its later use shows that unlinking one node leaves the
    // others where they are.
    IntList::iterator third = --a.end();
    IntList::iterator next = a.erase(a.begin());
    EXPECT_EQ(2, *next);
    EXPECT_EQ(3, *third);  // iterators on other elements survive
    EXPECT_TRUE(a.erase(third) == a.end());
    // b.begin() points at a live node, but of another list. The erase must notice this and change
    // neither list, which the contents of a and the size of b confirm below.
    EXPECT_TRUE(a.erase(b.begin()) == a.end());
    IntList::iterator none;
    EXPECT_TRUE(a.erase(none) == a.end());
    EXPECT_EQ(std::vector<int>({2}), items(a));
    EXPECT_EQ(3u, b.size());
    a.pop_back();
    EXPECT_TRUE(QNListTestAccess::emptyRing(a));
}

TEST(QNList, ClearDestroysEveryElementAndListRefills)
{
    // The counter is static and shared by the tests that use Counted, so it is zeroed before the
    // list is made.
    Counted::live = 0;
    {
        QNList<Counted, QNBasicAllocator<Counted> > l;
        EXPECT_EQ(1, Counted::live);  // the sentinel's own element
        for (int i = 0; i < 10; ++i) l.push_back(Counted(i));
        // Ten elements and the sentinel's make 11. The temporaries passed to push_back are already
        // gone, so a higher count would mean a leaked copy.
        EXPECT_EQ(11, Counted::live);
        l.pop_front();
        l.pop_back();
        EXPECT_EQ(9, Counted::live);
        l.clear();
        EXPECT_EQ(1, Counted::live);
        EXPECT_EQ(0u, l.size());
        EXPECT_TRUE(QNListTestAccess::emptyRing(l));
        l.push_back(Counted(5));
        EXPECT_EQ(5, l.front().value);
    }
    // Leaving the scope must destroy the refilled element and also the sentinel's own one, which
    // clear() keeps.
    EXPECT_EQ(0, Counted::live);
}

TEST(QNList, HeapNodesAreAllReturned)
{
    Budget::reset();
    {
        QNList<std::string, LimitedAllocator<std::string> > l;
        for (int i = 0; i < 20; ++i) l.push_back(std::string(40, char('a' + i)));  // heap strings
        // Twenty and not twenty-one: the sentinel sits inside the list object and takes nothing
        // from the allocator. The strings' own buffers are not counted either.
        EXPECT_EQ(20, Budget::live());
        QNList<std::string, LimitedAllocator<std::string> > copy(l);
        // The copy allocates its own 20 nodes, so clearing the source below brings the count from
        // 40 to 20 and leaves the copy whole.
        EXPECT_EQ(40, Budget::live());
        EXPECT_EQ(l.back(), copy.back());
        l.clear();
        EXPECT_EQ(20, Budget::live());
        Budget::remaining = 0;
        copy.push_back("lost");  // no memory: nothing appended
        EXPECT_EQ(20u, copy.size());
        Budget::remaining = -1;
    }
    EXPECT_EQ(0, Budget::live());
}

TEST(QNPair, DefaultIsZeroAndMakePairCopies)
{
    QNPair<int*, unsigned> p;
    EXPECT_EQ(nullptr, p.first);
    EXPECT_EQ(0u, p.second);
    int x = 0;
    QNPair<int*, unsigned> q = QNMakePair(&x, 7u);
    EXPECT_EQ(&x, q.first);
    EXPECT_EQ(7u, q.second);
    char buf[] = "topic";
    char* name = buf;
    QNPair<const char* const, int*> stored = QNMakePair(name, &x);  // converting copy
    // On char pointers EXPECT_EQ compares addresses, so this shows that the pair carries the
    // pointer itself and not a copy of the text.
    EXPECT_EQ(name, stored.first);
    EXPECT_EQ(&x, stored.second);
}

TEST(QNBasicAllocator, ZeroCountAndNullConstructDoNothing)
{
    QNBasicAllocator<int> a;
    EXPECT_EQ(nullptr, a.allocate(0, nullptr));
    // With a 64-bit size_t this asks for 2^63 - 1 ints of 4 bytes, or 2^65 - 4 bytes. The product
    // wraps, so it has to be refused before it is computed.
    EXPECT_EQ(nullptr, a.allocate(size_t(-1) / 2, nullptr));  // size overflow
    a.construct(nullptr);
    a.construct(nullptr, 5);
    a.destroy(nullptr);
    a.deallocate(nullptr, 0);
    int* p = a.allocate(1, nullptr);
    ASSERT_NE(nullptr, p);
    *p = 9;
    a.construct(p);
    EXPECT_EQ(0, *p);  // value-initialised
    a.deallocate(p, 1);
}

}  // namespace
