// Key orderings of the container family, alone and inside sets and maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Locator_t.h"
#include "LocatorCmp.h"
#include "QNMap.h"
#include "QNSet.h"
#include "SequenceNumberCompareClass.h"
#include "SequenceNumberFacility.h"

namespace {

// Records shaped like DDS_SequenceNumber_t and Locator_t.
struct SeqNum {
    QN_INT32 high;
    QN_UINT32 low;
};
struct Loc {
    QN_UINT32 kind;
    QN_UINT32 port;
    QN_UINT8 address[16];
};

Loc loc(QN_UINT32 kind, QN_UINT32 port, QN_UINT8 byte0)
{
    Loc l;
    // Clears the address bytes that no argument sets. Left indeterminate, they could decide the
    // order of two records built from the same arguments.
    std::memset(&l, 0, sizeof(l));
    l.kind = kind;
    l.port = port;
    l.address[0] = byte0;
    return l;
}

TEST(KeyOrderings, SequenceNumberTable)
{
    struct Case {
        SeqNum left;
        SeqNum right;
        bool before;
        bool after;
    };
    // The results follow the sign of the 32-bit difference of the low words, and the high word has
    // no say: 0xFFFFFFFF minus 0 is -1, so {0, 0xFFFFFFFF} comes before {1, 0}, while {2, 10} and
    // {0, 10} differ by 0. At a distance of 2^31 the difference is negative both ways, so each key
    // comes before the other and the pair has no usable order.
    const Case cases[] = {
        {{0, 5}, {0, 7}, true, false},
        {{0, 0xFFFFFFFFu}, {1, 0}, true, false},  // across a change of the high word
        {{0, 0xFFFFFFFFu}, {1, 2}, true, false},
        {{2, 10}, {0, 10}, false, false},  // one key
        {{0, 0}, {0, 0x80000000u}, true, true},  // exactly 2^31 apart
    };
    SequenceNumberCompareClass cmp;
    for (const Case& c : cases) {
        EXPECT_EQ(c.before, cmp(c.left, c.right)) << c.left.low << " " << c.right.low;
        EXPECT_EQ(c.after, cmp(c.right, c.left)) << c.left.low << " " << c.right.low;
    }
}

TEST(KeyOrderings, LocatorByKindPortThenAddressBytes)
{
    struct Case {
        Loc left;
        Loc right;
        bool before;
    };
    // Port outranks address: 100 with byte 9 comes before 0x80000000 with byte 0. Compared as
    // signed, that port would be negative and the result would turn round, as it would for byte
    // 0x80.
    const Case cases[] = {
        {loc(1, 7400, 0x7F), loc(1, 7400, 0x80), true},  // bytes are unsigned
        {loc(1, 7400, 0x80), loc(1, 7400, 0x7F), false},
        {loc(1, 7400, 0), loc(8, 7400, 0), true},  // kind first
        {loc(8, 1, 0), loc(1, 9, 0), false},
        {loc(1, 100, 9), loc(1, 0x80000000u, 0), true},  // port unsigned
        {loc(1, 7400, 5), loc(1, 7400, 5), false},
    };
    LocatorCmp cmp;
    for (const Case& c : cases) {
        EXPECT_EQ(c.before, cmp(c.left, c.right)) << c.left.kind << "/" << c.left.port;
    }
    QNSet<Loc, LocatorCmp, QNBasicAllocator<Loc> > set;
    // Kind 8 goes in first, so finding kind 1 at begin() shows the ordering at work and not the
    // order of insertion.
    EXPECT_TRUE(set.insert(loc(8, 7400, 1)).second);
    EXPECT_TRUE(set.insert(loc(1, 7400, 1)).second);  // differs only in kind: kept
    EXPECT_FALSE(set.insert(loc(1, 7400, 1)).second);
    EXPECT_EQ(1u, set.begin()->kind);
}

TEST(KeyOrderings, RealLocatorsUnderBothOrderings)
{
    Locator_t udp;
    std::memset(&udp, 0, sizeof(udp));
    udp.kind = LOCATOR_KIND_UDPv4;
    udp.port = 7400;
    udp.address[15] = 1;
    Locator_t tcp = udp;
    tcp.kind = LOCATOR_KIND_TCPv4;
    QNSet<Locator_t, LocatorCmp, QNBasicAllocator<Locator_t> > kept;
    EXPECT_TRUE(kept.insert(tcp).second);
    EXPECT_TRUE(kept.insert(udp).second);
    EXPECT_EQ(LOCATOR_KIND_UDPv4, int(kept.begin()->kind));
    QNMap<Locator_t, int, LocatorCompareClass, QNBasicAllocator<QNPair<const Locator_t, int> > > recv;
    recv[udp] = 1;
    EXPECT_FALSE(recv.insert(QNMakePair(tcp, 2)).second);  // kind ignored: one key
    EXPECT_EQ(1u, recv.size());
    // Indexing with tcp reaches udp's entry, and the 1 shows that the refused insert did not
    // overwrite the value with 2.
    EXPECT_EQ(1, recv[tcp]);
}

TEST(KeyOrderings, RealSequenceNumbersInAFragmentMap)
{
    QNMap<DDS_SequenceNumber_t, int, SequenceNumberCompareClass,
          QNBasicAllocator<QNPair<const DDS_SequenceNumber_t, int> > >
        frags;
    DDS_SequenceNumber_t a = {0, 0xFFFFFFFFu};
    DDS_SequenceNumber_t b = {1, 0};
    DDS_SequenceNumber_t c = {1, 1};
    // Inserted as 3, 1, 2, so the walk below counts 1, 2, 3 only if the comparator sorts across
    // the wrap of the low word.
    frags[c] = 3;
    frags[a] = 1;
    frags[b] = 2;
    int expect = 1;
    for (auto it = frags.begin(); it != frags.end(); ++it) EXPECT_EQ(expect++, it->second);
    DDS_SequenceNumber_t b2 = {7, 0};  // same low word: the same key
    EXPECT_EQ(2, frags.find(b2)->second);
}

TEST(KeyOrderings, LessOnUnsignedAndPointers)
{
    _less<unsigned long long> u;
    EXPECT_TRUE(u(1ull, 0xFFFFFFFFFFFFFFFFull));
    EXPECT_FALSE(u(5ull, 5ull));
    _less<unsigned short> s;
    EXPECT_TRUE(s(static_cast<unsigned short>(1), static_cast<unsigned short>(0xFFFF)));
    // Both pointers lie in one array, where the language defines their order.
    int cells[2];
    _less<int*> p;
    EXPECT_TRUE(p(&cells[0], &cells[1]));
    EXPECT_FALSE(p(&cells[1], &cells[0]));
    _equal<int*> eq;
    EXPECT_TRUE(eq(&cells[0], &cells[0]));
}

TEST(KeyOrderings, StringsByStrcmp)
{
    struct Case {
        const char* left;
        const char* right;
        bool before;
    };
    // strcmp compares bytes as unsigned: 0xC3 is 195 and sorts after 'z' (122), where a signed
    // char would be negative and sort before it.
    const Case cases[] = {{"ab", "abc", true},  {"abc", "abd", true}, {"Abc", "abc", true},
                          {"abc", "ab", false}, {"x", "x", false},    {"\xC3\xA9", "z", false}};
    StringCompareClass cmp;
    for (const Case& c : cases) EXPECT_EQ(c.before, cmp(c.left, c.right) != 0) << c.left;
    // A set of char* keys finds by text.
    QNSet<char*, StringCompareClass, QNBasicAllocator<char*> > names;
    char a[] = "alpha";
    char b[] = "beta";
    names.insert(b);
    names.insert(a);
    // The same text at another address: a comparison of pointers would miss it. The find must
    // yield the stored pointer b, not the probe.
    char probe[] = "beta";
    EXPECT_EQ(b, *names.find(probe));
    EXPECT_EQ(a, *names.begin());
}

}  // namespace
