// Red-black tree, map and set: head conventions, insertion, erasure, bounds,
// copying, allocation failure, and a differential run against std::map/set.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "QNMap.h"
#include "QNSet.h"

using containertest::Budget;
using containertest::Counted;
using containertest::LimitedAllocator;

// Reaches into the tree to check its structure.
struct QNRBTreeTestAccess {
    // Grants the tests the private head, root links and helpers of a tree. check() returns text
    // rather than asserting, so the tests can also expect a failure.
    template <class Tree>
    static typename Tree::_RBTNodePtr head(const Tree& t)
    {
        // The head is the tree's nil sentinel. As check() demands, its parent is the root, its
        // leftChild the smallest node and its rightChild the largest.
        return t.m_head;
    }

    // Empty string when every invariant holds, else the first violation.
    template <class Tree>
    static std::string check(const Tree& t)
    {
        typedef typename Tree::_RBTNodePtr Node;
        Node h = t.m_head;
        // A tree that could not allocate its head is reported here, so check() suits only trees
        // that got one.
        if (h == nullptr) return "no head";
        if (!h->isNil || h->color != BLACK) return "head not nil and black";
        if (t.m_size == 0) {
            // With no elements the three links must point back at the head, so a walk that starts
            // at h->leftChild meets a nil node at once.
            if (h->parent != h || h->leftChild != h || h->rightChild != h) return "empty links";
            return "";
        }
        Node root = h->parent;
        if (root->parent != h) return "root parent is not the head";
        if (root->color != BLACK) return "red root";
        size_t count = 0;
        // -1 means that no leaf has been reached yet. The first nil that walk() meets sets the
        // black height which all later ones must match.
        int bh = -1;
        std::string err;
        // Links and colours are checked before the ordered pass below, which steps with
        // treeSuccessor() and could go astray over broken links.
        walk(t, root, h, 0, bh, count, err);
        if (!err.empty()) return err;
        if (count != t.m_size) return "size mismatch";
        // In-order walk is strictly increasing and the extremes are cached.
        Node n = h->leftChild;
        if (n != Tree::_tmin(root)) return "leftmost stale";
        if (h->rightChild != Tree::_tmax(root)) return "rightmost stale";
        Node prev = nullptr;
        size_t seen = 0;
        for (; !n->isNil; n = Tree::treeSuccessor(n)) {
            // Demanding strictly less also rules out duplicates: 5 followed by 5 fails, because 5
            // < 5 is false.
            if (prev != nullptr && !t.m_valLtCmp(prev->value, n->value)) return "order broken";
            prev = n;
            ++seen;
        }
        // Catches a successor chain that ends early although the recursive count above was right.
        if (seen != t.m_size) return "walk length";
        return "";
    }

    // Visits the subtree under n, with blacks counting the black nodes above it. For a black 2
    // over red 1 and 3, all four nil links are reached with blacks at 1, so bh becomes 1. The
    // first error found stops further descent, and bh, count and err are shared by the whole
    // recursion.
    template <class Tree>
    static void walk(const Tree& t, typename Tree::_RBTNodePtr n, typename Tree::_RBTNodePtr parent,
                     int blacks, int& bh, size_t& count, std::string& err)
    {
        if (!err.empty()) return;
        if (n->isNil) {
            // Leaves must be this tree's own head, so a copy still linked to its source's nil is
            // reported.
            if (n != t.m_head) err = "foreign nil";
            if (bh < 0) bh = blacks;
            else if (bh != blacks) err = "black height differs";
            return;
        }
        ++count;
        // Checked only after the nil return: the one shared head has the root as its parent,
        // whichever leaf link led to it.
        if (n->parent != parent) err = "parent link";
        // A child may be the head, which check() has already found to be black, so leaves need no
        // separate test.
        if (n->color == RED && (n->leftChild->color == RED || n->rightChild->color == RED))
            err = "red node with red child";
        int b = blacks + (n->color == BLACK ? 1 : 0);
        walk(t, n->leftChild, n, b, bh, count, err);
        walk(t, n->rightChild, n, b, bh, count, err);
    }
};

namespace {

typedef QNSet<int, _less<int>, QNBasicAllocator<int> > IntSet;
typedef QNMap<uint32_t, uint32_t, _less<uint32_t>, QNBasicAllocator<QNPair<const uint32_t, uint32_t> > >
    U32Map;
typedef QNMap<const char*, int*, StringCompareClass, QNBasicAllocator<QNPair<const char* const, int*> > >
    StrMap;

std::vector<int> keys(IntSet& s)
{
    std::vector<int> out;
    for (IntSet::iterator it = s.begin(); it != s.end(); ++it) out.push_back(*it);
    return out;
}

TEST(QNRBTree, NewTreeIsEmptyWithSelfLinkedBlackHead)
{
    IntSet s;
    EXPECT_EQ(0u, s.size());
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.begin() == s.end());
    EXPECT_TRUE(s.find(5) == s.end());
    EXPECT_TRUE(s.lower_bound(5) == s.end());
    s.clear();
    EXPECT_EQ("", QNRBTreeTestAccess::check(s));
    EXPECT_TRUE(++s.end() == s.end());
    EXPECT_TRUE(--s.end() == s.end());
}

TEST(QNRBTree, ThreeAscendingInsertsRotateToBlackRootWithRedChildren)
{
    IntSet s;
    // 1 becomes the black root and 2 its red right child. 3 then lands red under red 2 with no red
    // uncle, so a left rotation lifts 2 and the colours of 1 and 2 change over.
    for (int k : {1, 2, 3}) EXPECT_TRUE(s.insert(k).second);
    auto h = QNRBTreeTestAccess::head(s);
    auto root = h->parent;
    EXPECT_EQ(2, root->value);
    EXPECT_EQ(BLACK, root->color);
    EXPECT_EQ(1, root->leftChild->value);
    EXPECT_EQ(RED, root->leftChild->color);
    EXPECT_EQ(3, root->rightChild->value);
    EXPECT_EQ(RED, root->rightChild->color);
    EXPECT_EQ(std::vector<int>({1, 2, 3}), keys(s));
    EXPECT_EQ(3, *--s.end());
    EXPECT_EQ("", QNRBTreeTestAccess::check(s));
}

TEST(QNRBTree, CheckerSeesABrokenColouring)
{
    IntSet s;
    for (int k : {1, 2, 3}) s.insert(k);
    auto root = QNRBTreeTestAccess::head(s)->parent;
    // Caught by the root test, before walk() runs.
    root->color = RED;
    EXPECT_NE("", QNRBTreeTestAccess::check(s));
    root->color = BLACK;
    // The nil links under 1 now lie below two black nodes and those under 3 below one, so the
    // black heights differ.
    root->leftChild->color = BLACK;
    EXPECT_NE("", QNRBTreeTestAccess::check(s));
    // With the colours back, the check must pass again, which shows that nothing else had upset
    // it.
    root->leftChild->color = RED;
    EXPECT_EQ("", QNRBTreeTestAccess::check(s));
}

TEST(QNRBTree, SteppingAtBothEnds)
{
    IntSet s;
    for (int k : {10, 20, 30}) s.insert(k);
    IntSet::iterator last = s.find(30);
    EXPECT_TRUE(++IntSet::iterator(last) == s.end());
    // Stepping back from the smallest element gives end(), a defined result here, unlike in
    // std::set. The step is not a ring, though: the next line shows that ++end() stays at end()
    // and does not reach begin().
    EXPECT_TRUE(--s.begin() == s.end());
    EXPECT_TRUE(++s.end() == s.end());
    IntSet::iterator it = s.begin();
    IntSet::iterator old = it++;
    EXPECT_EQ(10, *old);
    EXPECT_EQ(20, *it);
    // Descending walk from end() back to end().
    std::vector<int> down;
    IntSet::iterator d = s.end();
    // The first step comes before the loop test, because d starts at end() and the loop would
    // otherwise stop without visiting anything.
    for (--d; d != s.end(); --d) down.push_back(*d);
    EXPECT_EQ(std::vector<int>({30, 20, 10}), down);
}

TEST(QNRBTree, IteratorsOfDifferentTreesNeverCompareEqual)
{
    IntSet a, b;
    // Even two empty trees have different ends. Only iterators that were never attached to a tree,
    // as x and y below, are equal without sharing one.
    EXPECT_FALSE(a.end() == b.end());
    EXPECT_TRUE(a.end() != b.end());
    IntSet::iterator x, y;
    EXPECT_TRUE(x == y);
}

TEST(QNRBTree, DuplicateInsertKeepsFirstElement)
{
    U32Map m;
    auto first = m.insert(QNMakePair(7u, 70u));
    EXPECT_TRUE(first.second);
    // Equal element as parent of the insertion point, and as an ancestor.
    for (uint32_t k : {3u, 11u, 9u, 5u, 13u}) m.insert(QNMakePair(k, k));
    // The root is 7, over 3 and 11, with 5 under 3 and with 9 and 13 under 11. A descent that goes
    // right on equal keys ends beside 9 when given 7, so the equal element is a distant ancestor.
    // Given 9 it ends right under 9, so the equal element is the parent.
    for (uint32_t k : {7u, 3u, 9u, 13u}) {
        auto again = m.insert(QNMakePair(k, 999u));
        EXPECT_FALSE(again.second) << k;
        // Fatal on failure, since the next lines dereference the iterator.
        ASSERT_TRUE(again.first != m.end());
        EXPECT_EQ(k, again.first->first);
        EXPECT_NE(999u, again.first->second);
    }
    EXPECT_EQ(6u, m.size());
    EXPECT_EQ(70u, m.find(7)->second);
    EXPECT_EQ("", QNRBTreeTestAccess::check(m));
}

TEST(QNRBTree, SubscriptInsertsZeroOnlyWhenAbsent)
{
    QNMap<int, int*, _less<int>, QNBasicAllocator<QNPair<const int, int*> > > m;
    // Merely reading an absent key inserts it with a null value, hence the size of 1 afterwards.
    EXPECT_EQ(nullptr, m[4]);
    EXPECT_EQ(1u, m.size());
    int x = 0;
    m[4] = &x;
    EXPECT_EQ(&x, m[4]);
    EXPECT_EQ(1u, m.size());
}

TEST(QNRBTree, BoundsTable)
{
    IntSet s;
    EXPECT_TRUE(s.upper_bound(1) == s.end());
    for (int k : {10, 20, 30}) s.insert(k);
    struct Case {
        int key;
        int lower;  // 0 = end()
        int upper;
    };
    // For 10 the bounds differ, as lower_bound accepts the equal key and upper_bound skips it. For
    // 15, which is absent, both give 20. Zero can stand for end() because it is never inserted.
    const Case cases[] = {{5, 10, 10}, {10, 10, 20}, {15, 20, 20}, {30, 30, 0}, {35, 0, 0}};
    for (const Case& c : cases) {
        IntSet::iterator lo = s.lower_bound(c.key);
        IntSet::iterator up = s.upper_bound(c.key);
        if (c.lower == 0) EXPECT_TRUE(lo == s.end()) << c.key;
        else EXPECT_EQ(c.lower, *lo) << c.key;
        if (c.upper == 0) EXPECT_TRUE(up == s.end()) << c.key;
        else EXPECT_EQ(c.upper, *up) << c.key;
    }
}

TEST(QNRBTree, EraseReturnsSuccessorAndMaintainsExtremes)
{
    IntSet s;
    for (int k = 1; k <= 9; ++k) s.insert(k * 10);
    // The largest element has no successor, so erasing it returns end(). The next line then shows
    // that the cached rightmost node moved to 80.
    EXPECT_TRUE(s.erase(s.find(90)) == s.end());
    EXPECT_EQ(80, *--s.end());
    IntSet::iterator next = s.erase(s.begin());
    EXPECT_EQ(20, *next);
    // The successor of the erased smallest element must also be the new cached leftmost node.
    EXPECT_TRUE(next == s.begin());
    EXPECT_EQ(30, *s.erase(20));
    // An absent key gives end() too, so this result alone does not tell a miss from the removal of
    // the largest element.
    EXPECT_TRUE(s.erase(25) == s.end());
    EXPECT_EQ(6u, s.size());
    EXPECT_EQ("", QNRBTreeTestAccess::check(s));
}

TEST(QNRBTree, EraseOfEndOrForeignIteratorChangesNothing)
{
    IntSet a, b;
    for (int k : {1, 2, 3}) {
        a.insert(k);
        b.insert(k);
    }
    EXPECT_TRUE(a.erase(a.end()) == a.end());
    // b's 2 equals an element of a, yet a keeps its own: the iterator's tree decides, not the
    // value.
    EXPECT_TRUE(a.erase(b.find(2)) == a.end());
    IntSet::iterator none;
    EXPECT_TRUE(a.erase(none) == a.end());
    EXPECT_EQ(3u, a.size());
    EXPECT_EQ(3u, b.size());
}

TEST(QNRBTree, ErasingNodeWithTwoChildrenKeepsOtherIterators)
{
    IntSet s;
    for (int k = 1; k <= 31; ++k) s.insert(k);
    auto root = QNRBTreeTestAccess::head(s)->parent;
    // Copied now, because the node is gone after the erase and the key is still needed for the
    // comparison.
    int rootKey = root->value;
    // Both children must exist, or the erase would not take the two-child path that this test is
    // about.
    ASSERT_FALSE(root->leftChild->isNil);
    ASSERT_FALSE(root->rightChild->isNil);
    std::vector<IntSet::iterator> its;
    for (IntSet::iterator it = s.begin(); it != s.end(); ++it)
        if (*it != rootKey) its.push_back(it);
    IntSet::iterator succ = s.erase(s.find(rootKey));
    // The keys 1 to 31 have no gaps and the root has a right subtree, so the successor is simply
    // the next number.
    EXPECT_EQ(rootKey + 1, *succ);
    for (IntSet::iterator& it : its) {
        // Fails if erase moved the successor's value into the root's node instead of relinking
        // nodes, since the saved iterator to the successor would then refer to a removed node.
        EXPECT_TRUE(s.find(*it) == it);
    }
    EXPECT_EQ("", QNRBTreeTestAccess::check(s));
}

TEST(QNRBTree, EraseWhileWalkingEmptiesTree)
{
    IntSet s;
    // 37 and 100 share no factor, so each key from 0 to 99 comes up once in scattered order: 0,
    // 37, 74, 11 and so on.
    for (int k = 0; k < 100; ++k) s.insert((k * 37) % 100);
    size_t steps = 0;
    for (IntSet::iterator it = s.begin(); it != s.end(); ++steps) {
        // The walk must go on from the returned successor, as the erased node can no longer be
        // stepped from. That is why the loop header advances only the counter.
        it = s.erase(it);
        ASSERT_EQ("", QNRBTreeTestAccess::check(s));
    }
    EXPECT_EQ(100u, steps);
    EXPECT_EQ(0u, s.size());
}

TEST(QNRBTree, AscendingAndDescendingInsertsStayBalanced)
{
    for (int dir : {1, -1}) {
        IntSet s;
        const int n = 4096;
        for (int i = 0; i < n; ++i) s.insert(dir > 0 ? i : n - i);
        EXPECT_EQ("", QNRBTreeTestAccess::check(s));
        // For 4096 nodes the logarithm is just above 12 and is rounded up to 13, giving a limit of
        // 26. A tree that never rotated would be 4096 high.
        EXPECT_LE(s.height(), 2u * 13u);  // 2*log2(n+1)
    }
}

TEST(QNRBTree, CopyHasSameShapeOwnNodesAndIsIndependent)
{
    IntSet src;
    // Again a full permutation, here of 0 to 199, because 71 and 200 share no factor.
    for (int k = 0; k < 200; ++k) src.insert((k * 71) % 200);
    IntSet copy(src);
    EXPECT_EQ(src.size(), copy.size());
    EXPECT_EQ(keys(src), keys(copy));
    EXPECT_EQ(src.height(), copy.height());
    auto ch = QNRBTreeTestAccess::head(copy);
    auto sh = QNRBTreeTestAccess::head(src);
    EXPECT_NE(ch, sh);
    // The copied root must link back to the copy's head; a link left pointing at the source's head
    // would fail here.
    EXPECT_EQ(ch, ch->parent->parent);
    EXPECT_EQ(ch->parent->value, sh->parent->value);
    EXPECT_EQ("", QNRBTreeTestAccess::check(copy));
    copy.erase(5);
    copy.insert(1000);
    EXPECT_EQ(200u, src.size());
    EXPECT_TRUE(src.find(1000) == src.end());
    EXPECT_EQ("", QNRBTreeTestAccess::check(copy));
    IntSet empty;
    IntSet emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.begin() == emptyCopy.end());
    // Assigns over a tree that has already diverged: 1000 must vanish and 5 must return.
    copy = src;
    EXPECT_EQ(keys(src), keys(copy));
}

TEST(QNRBTree, StringKeysCompareByTextNotPointer)
{
    StrMap m;
    char upper[] = "Zeta";
    char lower[] = "alpha";
    char prefix[] = "ab";
    char longer[] = "abc";
    char other[] = "abd";
    for (const char* k : {lower, other, upper, longer, prefix}) m[k] = nullptr;
    std::vector<std::string> order;
    for (StrMap::iterator it = m.begin(); it != m.end(); ++it) order.push_back(it->first);
    // Capitals sort before small letters in ASCII, and a prefix sorts before the longer text.
    EXPECT_EQ(std::vector<std::string>({"Zeta", "ab", "abc", "abd", "alpha"}), order);
    std::string same = "abc";
    StrMap::iterator hit = m.find(same.c_str());
    ASSERT_TRUE(hit != m.end());
    // EXPECT_EQ compares char pointers by address, so this tells which copy of the text is stored.
    EXPECT_EQ(longer, hit->first);  // the first pointer stays stored
    int v = 1;
    m[same.c_str()] = &v;
    EXPECT_EQ(5u, m.size());
    EXPECT_EQ(longer, m.find("abc")->first);
    EXPECT_EQ(&v, m.find("abc")->second);
}

TEST(QNRBTree, PointerKeysOrderByAddress)
{
    int cells[3];
    QNSet<int*, _less<int*>, QNBasicAllocator<int*> > s;
    s.insert(&cells[2]);
    s.insert(&cells[0]);
    // Addresses rise with the index within one array, so the expected order is certain although
    // the inserts are shuffled.
    s.insert(&cells[1]);
    QNSet<int*, _less<int*>, QNBasicAllocator<int*> >::iterator it = s.begin();
    EXPECT_EQ(&cells[0], *it++);
    EXPECT_EQ(&cells[1], *it++);
    EXPECT_EQ(&cells[2], *it);
}

TEST(QNRBTree, RemovalRunsElementDestructors)
{
    // The counter is shared by all Counted objects, so it starts afresh here.
    Counted::live = 0;
    {
        QNSet<Counted, _less<Counted>, QNBasicAllocator<Counted> > s;
        long base = Counted::live;  // the head's own value
        // The temporary is destroyed at the end of each statement, leaving only the element inside
        // the set to be counted.
        for (int k = 0; k < 10; ++k) s.insert(Counted(k));
        EXPECT_EQ(base + 10, Counted::live);
        s.erase(Counted(3));
        EXPECT_EQ(base + 9, Counted::live);
        s.clear();
        EXPECT_EQ(base, Counted::live);
    }
    // Counted after the set is destroyed, so the head's own value must be gone as well.
    EXPECT_EQ(0, Counted::live);
}

typedef QNSet<int, _less<int>, LimitedAllocator<int> > LimitedSet;
typedef QNMap<int, int, _less<int>, LimitedAllocator<QNPair<const int, int> > > LimitedMap;

TEST(QNRBTree, InsertWithoutMemoryLeavesTreeUnchanged)
{
    Budget::reset();
    {
        LimitedSet s;
        for (int k = 0; k < 20; ++k) s.insert(k);
        // From here every new node is refused, until -1 lifts the limit again.
        Budget::remaining = 0;
        LimitedSet::_InsertRstType r = s.insert(100);
        EXPECT_FALSE(r.second);
        EXPECT_TRUE(r.first == s.end());  // told apart from a duplicate
        EXPECT_EQ(20u, s.size());
        EXPECT_EQ("", QNRBTreeTestAccess::check(s));
        // A duplicate is found without needing a node, so insert still returns its position when
        // memory is exhausted.
        r = s.insert(5);
        EXPECT_FALSE(r.second);
        EXPECT_EQ(5, *r.first);
        Budget::remaining = -1;
    }
    EXPECT_EQ(0, Budget::live());
}

TEST(QNRBTree, SubscriptWithoutMemoryWritesNoNode)
{
    Budget::reset();
    {
        LimitedMap m;
        m[1] = 10;
        Budget::remaining = 0;
        // The reference gives no sign of the failure; only size() or find() shows that the key was
        // not stored.
        int& ref = m[2];
        EXPECT_EQ(0, ref);
        ref = 5;  // goes to scratch, not into the map
        EXPECT_EQ(1u, m.size());
        EXPECT_TRUE(m.find(2) == m.end());
        EXPECT_EQ(10, m[1]);
        Budget::remaining = -1;
    }
    EXPECT_EQ(0, Budget::live());
}

TEST(QNRBTree, CopyWithoutMemoryIsLeftEmptyAndLeaksNothing)
{
    Budget::reset();
    {
        LimitedSet src;
        for (int k = 0; k < 50; ++k) src.insert(k);
        // The source has 50 elements, so the copy fails partway and must give back the 19 nodes it
        // had already made.
        Budget::remaining = 20;  // head plus 19 nodes
        LimitedSet copy(src);
        Budget::remaining = -1;
        EXPECT_EQ(0u, copy.size());
        EXPECT_TRUE(copy.begin() == copy.end());
        // An empty result means that the copy kept a valid head, which is why the insert below
        // works.
        EXPECT_EQ("", QNRBTreeTestAccess::check(copy));
        copy.insert(1);
        EXPECT_EQ(1u, copy.size());
    }
    EXPECT_EQ(0, Budget::live());
}

TEST(QNRBTree, TreeWithoutHeadActsEmpty)
{
    // With no budget at all, not even the head can be allocated, and each operation has to cope
    // without one.
    Budget::reset(0);
    {
        LimitedMap m;
        EXPECT_TRUE(m.begin() == m.end());
        EXPECT_FALSE(m.insert(QNMakePair(1, 1)).second);
        EXPECT_EQ(0, m[1]);
        EXPECT_TRUE(m.find(1) == m.end());
        EXPECT_TRUE(m.lower_bound(1) == m.end());
        EXPECT_TRUE(m.erase(1) == m.end());
        EXPECT_TRUE(m.erase(m.begin()) == m.end());
        LimitedMap::iterator it = m.end();
        ++it;
        EXPECT_TRUE(it == m.end());
        m.clear();
        EXPECT_EQ(0u, m.size());
    }
    // The budget is shared, so the zero limit must not outlast this test.
    Budget::reset();
}

// 10^6 random operations against std::map and std::set; invariants after
// each batch; iterators on surviving elements must keep their element.
TEST(QNRBTree, DifferentialAgainstStdContainers)
{
    // The fixed seed replays the same operations on each run, so a failing batch can be
    // reproduced.
    std::mt19937 rng(12345);
    // Far fewer keys than operations, so duplicates, hits and misses all come up often.
    const uint32_t keyRange = 20000;
    const int batches = 100;
    const int perBatch = 10000;
    U32Map qm;
    std::map<uint32_t, uint32_t> sm;
    IntSet qs;
    std::set<int> ss;
    std::map<uint32_t, U32Map::iterator> kept;  // saved iterators by key

    for (int b = 0; b < batches; ++b) {
        for (int i = 0; i < perBatch; ++i) {
            uint32_t k = rng() % keyRange;
            uint32_t v = rng();
            switch (rng() % 8) {
            case 0:
            case 1: {
                auto r = qm.insert(QNMakePair(k, v));
                auto e = sm.insert(std::make_pair(k, v));
                ASSERT_EQ(e.second, r.second);
                ASSERT_EQ(e.first->second, r.first->second);
                // An iterator may stay in kept only while its element lives, so both erasing cases
                // below drop the key. Assignment through operator[] keeps the node and needs no
                // such step.
                if (r.second && kept.size() < 64) kept[k] = r.first;
                // The sets are not touched by cases 2 and 4, so their keys drift from the maps'
                // keys; each container is compared only with its own std twin.
                ASSERT_EQ(ss.insert(int(k)).second, qs.insert(int(k)).second);
                break;
            }
            case 2: {
                qm[k] = v;
                sm[k] = v;
                break;
            }
            case 3: {
                U32Map::iterator q = qm.erase(k);
                auto s = sm.find(k);
                if (s == sm.end()) {
                    ASSERT_TRUE(q == qm.end());
                } else {
                    s = sm.erase(s);
                    if (s == sm.end()) ASSERT_TRUE(q == qm.end());
                    else ASSERT_EQ(s->first, q->first);
                }
                kept.erase(k);
                qs.erase(int(k));
                ss.erase(int(k));
                break;
            }
            case 4: {
                U32Map::iterator q = qm.find(k);
                auto s = sm.find(k);
                if (s == sm.end()) {
                    ASSERT_TRUE(q == qm.end());
                } else {
                    ASSERT_EQ(s->second, q->second);
                    // Dropped before the erase, or the check after the batch would read a removed
                    // node.
                    kept.erase(k);
                    U32Map::iterator qn = qm.erase(q);
                    s = sm.erase(s);
                    if (s == sm.end()) ASSERT_TRUE(qn == qm.end());
                    else ASSERT_EQ(s->first, qn->first);
                }
                break;
            }
            case 5: {
                U32Map::iterator q = qm.lower_bound(k);
                auto s = sm.lower_bound(k);
                if (s == sm.end()) ASSERT_TRUE(q == qm.end());
                else ASSERT_EQ(s->first, q->first);
                break;
            }
            case 6: {
                U32Map::iterator q = qm.upper_bound(k);
                auto s = sm.upper_bound(k);
                if (s == sm.end()) ASSERT_TRUE(q == qm.end());
                else ASSERT_EQ(s->first, q->first);
                IntSet::iterator qi = qs.lower_bound(int(k));
                auto si = ss.lower_bound(int(k));
                if (si == ss.end()) ASSERT_TRUE(qi == qs.end());
                else ASSERT_EQ(*si, *qi);
                break;
            }
            default: {
                IntSet::iterator q = qs.find(int(k));
                ASSERT_EQ(ss.count(int(k)) != 0, q != qs.end());
                break;
            }
            }
        }
        ASSERT_EQ(sm.size(), qm.size());
        ASSERT_EQ(ss.size(), qs.size());
        ASSERT_EQ("", QNRBTreeTestAccess::check(qm)) << "batch " << b;
        ASSERT_EQ("", QNRBTreeTestAccess::check(qs)) << "batch " << b;
        for (auto& kv : kept) {
            ASSERT_EQ(kv.first, kv.second->first);
            ASSERT_EQ(sm[kv.first], kv.second->second);
        }
        auto s = sm.begin();
        // The sizes were found equal above, so s cannot run past its end before q does.
        for (U32Map::iterator q = qm.begin(); q != qm.end(); ++q, ++s) {
            ASSERT_EQ(s->first, q->first);
            ASSERT_EQ(s->second, q->second);
        }
        if (b % 10 == 9) {
            U32Map copy(qm);
            ASSERT_EQ("", QNRBTreeTestAccess::check(copy));
            ASSERT_EQ(qm.size(), copy.size());
        }
    }
}

}  // namespace
