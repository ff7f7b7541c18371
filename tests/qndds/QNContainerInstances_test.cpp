// The container instances of the participant-side records: orderings and
// the operations their owners rely on.
#include <gtest/gtest.h>

#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "QNContainerInstances.h"

namespace {

TEST(ContainerInstances, TypeNamesFindEqualTextThroughOtherPointers)
{
    RegisteredTypeMap map;
    // The map key and the lookup text sit in two separate buffers with the same characters, so a
    // map ordered by pointer value would miss the entry.
    char registered[] = "ShapeType";
    // Addresses such as 0x1000 stand in for objects throughout these tests; they are compared but
    // not dereferenced.
    RegisteredTypeInfo* info = reinterpret_cast<RegisteredTypeInfo*>(0x1000);
    map[registered] = info;
    std::string other = "ShapeType";
    RegisteredTypeMap::iterator it = map.find(other.c_str());
    ASSERT_TRUE(it != map.end());
    EXPECT_EQ((*it).second, info);
    // On character pointers EXPECT_EQ compares addresses, so this shows that the key is the
    // registered pointer itself and not a copy of its text. The registered buffer must therefore
    // outlive the entry.
    EXPECT_EQ((*it).first, registered);
    EXPECT_TRUE(map.find("Other") == map.end());
}

TEST(ContainerInstances, PublisherSetEraseByValueKeepsAddressOrder)
{
    PublisherImplSet set;
    std::vector<PublisherImpl*> pubs;
    // The values go in out of order, so the sorted walk below can't come from insertion order.
    for (uintptr_t a : {0x5000u, 0x1000u, 0x3000u, 0x2000u}) {
        pubs.push_back(reinterpret_cast<PublisherImpl*>(a));
        set.insert(pubs.back());
    }
    set.erase(reinterpret_cast<PublisherImpl*>(0x3000));
    std::vector<uintptr_t> order;
    for (PublisherImplSet::iterator it = set.begin(); it != set.end(); ++it) {
        order.push_back(reinterpret_cast<uintptr_t>(*it));
    }
    EXPECT_EQ(order, (std::vector<uintptr_t>{0x1000, 0x2000, 0x5000}));
}

TEST(ContainerInstances, PropertyDictsWalkInKeyOrder)
{
    const char* names[] = {"b.name", "a.name", "c.name"};
    const char* values[] = {"2", "1", "3"};
    PropertyDict current, requested;
    // The two dicts are filled in different orders, b, a, c against c, a, b. Equal keys at equal
    // positions in the walk therefore come from the key order alone.
    for (int i = 0; i < 3; ++i) {
        current[names[i]] = values[i];
        requested[names[2 - i]] = values[2 - i];
    }
    std::string changed = "9";
    // The key is already there, so its value "2" becomes "9" and the dict stays at three entries.
    requested["b.name"] = changed.c_str();
    PropertyDict::iterator a = current.begin(), b = requested.begin();
    std::vector<std::string> diffs;
    // Walking both in step compares the right pairs only while both hold the same keys; one extra
    // key would shift all later pairs, which the key check in the loop would report.
    for (; a != current.end() && b != requested.end(); ++a, ++b) {
        EXPECT_STREQ((*a).first, (*b).first);
        if (strcmp((*a).second, (*b).second) != 0) {
            diffs.push_back((*a).first);
        }
    }
    // The loop stops at the shorter dict, so both iterators must be at the end to prove that no
    // entry was left uncompared.
    EXPECT_TRUE(a == current.end());
    EXPECT_TRUE(b == requested.end());
    EXPECT_EQ(diffs, std::vector<std::string>{"b.name"});
}

// The rule kept here is that a domain has an entry exactly while it has a participant: add creates
// the set for the first one, and remove deletes the set together with its entry after the last
// one.
TEST(ContainerInstances, DomainMapHoldsNoEmptySet)
{
    DPMap domains;
    DomainParticipantImpl* p1 = reinterpret_cast<DomainParticipantImpl*>(0x10);
    DomainParticipantImpl* p2 = reinterpret_cast<DomainParticipantImpl*>(0x20);
    auto add = [&](unsigned domain, DomainParticipantImpl* p) {
        DPMap::iterator it = domains.find(domain);
        DPSet* set = it != domains.end() ? (*it).second : NULL;
        if (set == NULL) {
            set = new (std::nothrow) DPSet;
            // ASSERT macros return from the enclosing function, here the lambda alone, so the test
            // body would carry on after a failure.
            ASSERT_NE(set, nullptr);
            domains[domain] = set;
        }
        set->insert(p);
    };
    auto remove = [&](unsigned domain, DomainParticipantImpl* p) {
        DPMap::iterator it = domains.find(domain);
        ASSERT_TRUE(it != domains.end());
        DPSet* set = (*it).second;
        set->erase(p);
        if (set->empty()) {
            // The map stores a bare pointer, so the set has to be deleted by hand. Erasing the
            // entry right after it keeps a later add from finding a dangling set.
            delete set;
            domains.erase(it);
        }
    };
    add(0, p1);
    add(0, p2);
    add(7, p1);
    EXPECT_EQ(domains.size(), 2u);
    // Domain 0 still holds p2, so its entry stays; the next remove empties the set and the entry
    // goes with it.
    remove(0, p1);
    EXPECT_EQ(domains.size(), 2u);
    remove(0, p2);
    EXPECT_EQ(domains.size(), 1u);
    EXPECT_TRUE(domains.find(0) == domains.end());
    remove(7, p1);
    EXPECT_TRUE(domains.empty());
}

TEST(ContainerInstances, GuidKeyedAndPrefixKeyedInstances)
{
    GUID_t g1, g2;
    // Zeroing the whole GUID makes entityKind the one difference between g1 and g2, so their
    // prefixes are equal.
    memset(&g1, 0, sizeof(g1));
    memset(&g2, 0, sizeof(g2));
    g2.m_entityId.entityKind = 2;
    DataWriterMap writers;
    writers.insert(QNMakePair(g2, reinterpret_cast<DataWriterImpl*>(0x2)));
    writers.insert(QNMakePair(g1, reinterpret_cast<DataWriterImpl*>(0x1)));
    EXPECT_EQ(writers.size(), 2u);
    // g1 with kind 0 comes before g2 with kind 2, although it was inserted second.
    EXPECT_EQ((*writers.begin()).second, reinterpret_cast<DataWriterImpl*>(0x1));

    ReaderMap readers;
    ReaderSet* set = new (std::nothrow) ReaderSet;
    ASSERT_NE(set, nullptr);
    set->insert(g1);
    readers[g1.m_prefix] = set;
    EXPECT_TRUE(readers.find(g2.m_prefix) != readers.end()); // same prefix
    // Clearing the map drops pointers without freeing what they point to, so the set is deleted
    // here first.
    delete set;
    readers.clear();

    DPGUIDSet prefixes;
    prefixes.insert(g1.m_prefix);
    EXPECT_FALSE(prefixes.insert(g2.m_prefix).second);
}

}  // namespace

namespace {

GUID_t guidWith(QN_UINT8 last)
{
    GUID_t g;
    memset(&g, 0, sizeof(g));
    // Setting the last byte of an otherwise zero GUID gives keys that sort by that one number.
    reinterpret_cast<QN_UINT8*>(&g)[sizeof(g) - 1] = last;
    return g;
}

QN_UINT8 lastByte(const GUID_t& g)
{
    return reinterpret_cast<const QN_UINT8*>(&g)[sizeof(g) - 1];
}

TEST(ContainerInstances, GuidSetFromNoThrowNewRepositionsWithLowerBound)
{
    GUIDSet* set = new (std::nothrow) GUIDSet;
    ASSERT_NE(nullptr, set);
    for (QN_UINT8 b : {5, 1, 9, 3}) {
        set->insert(guidWith(b));
    }
    // Erase the element the walk stands on, then find the place again.
    GUIDSet::iterator it = set->find(guidWith(3));
    ASSERT_TRUE(it != set->end());
    // The key is copied by value because the erase destroys the element that the iterator refers
    // to.
    const GUID_t at = *it;
    set->erase(guidWith(3));
    // From 1, 3, 5, 9 the 3 is gone, so the first element not less than 3 is 5, where the walk
    // would go on.
    it = set->lower_bound(at);
    ASSERT_TRUE(it != set->end());
    EXPECT_EQ(5, lastByte(*it));
    it = set->lower_bound(guidWith(10));
    EXPECT_TRUE(it == set->end());
    EXPECT_EQ(3u, set->size());
    delete set;
}

TEST(ContainerInstances, PrintedNameSetFindsEqualText)
{
    PrintedTypeNameSet names;
    char stored[] = "Pos";
    EXPECT_TRUE(names.insert(stored).second);
    char probe[] = "Pos";
    EXPECT_TRUE(names.find(probe) != names.end());
    // The probe is another array with equal text, so it counts as a duplicate and the set stays at
    // one name.
    EXPECT_FALSE(names.insert(probe).second);
    EXPECT_EQ(1u, names.size());
}

}  // namespace

namespace {

TEST(ContainerInstances, OwnerStrengthSetPutsStrongestThenGreaterGuidFirst)
{
    auto node = [](QN_UINT8 last, QN_UINT32 strength) {
        OwnerStrengthNode n;
        memset(&n, 0, sizeof(n));
        n.m_writerId.m_entityId.entityKind = last;
        n.m_strengthVal = strength;
        return n;
    };
    OwnerStrengthSet set;
    set.insert(node(1, 5));
    set.insert(node(2, 7));
    set.insert(node(3, 5));
    set.insert(node(4, 0));
    std::vector<int> order;
    for (OwnerStrengthSet::iterator it = set.begin(); it != set.end(); ++it) {
        order.push_back(it->m_writerId.m_entityId.entityKind);
    }
    // Strength 7 puts node 2 first. Nodes 1 and 3 tie at 5, so the greater GUID, 3, leads, and
    // node 4 with strength 0 comes last.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));
    // The strength is part of the key: erasing with another one finds nothing.
    set.erase(node(3, 6));
    EXPECT_EQ(set.size(), 4u);
    set.erase(node(3, 5));
    EXPECT_EQ(set.size(), 3u);
}

TEST(ContainerInstances, ReaderMapsOrderByGuidHandleAndSequenceNumber)
{
    InstanceMap instances;
    DDS_InstanceHandle_t a = DDS_HANDLE_NIL_NATIVE, b = DDS_HANDLE_NIL_NATIVE;
    // Both handles start from the same nil value, so after this they differ in the first value
    // byte alone, and b with 1 sorts before a with 2.
    a.valid = b.valid = 1;
    a.value[0] = 2;
    b.value[0] = 1;
    instances[a] = reinterpret_cast<SubscriptionInstance*>(0x10);
    instances[b] = reinterpret_cast<SubscriptionInstance*>(0x20);
    EXPECT_EQ(instances.begin()->second, reinterpret_cast<SubscriptionInstance*>(0x20));
    instances.erase(b);
    EXPECT_EQ(instances.size(), 1u);

    WriterSampleMap writers;
    GUID_t g1, g2;
    memset(&g1, 0, sizeof(g1));
    memset(&g2, 0, sizeof(g2));
    g2.m_entityId.entityKind = 1;
    writers[g2] = reinterpret_cast<WriterSampleList*>(0x30);
    writers[g1] = reinterpret_cast<WriterSampleList*>(0x40);
    EXPECT_EQ(writers.begin()->second, reinterpret_cast<WriterSampleList*>(0x40));
    writers.erase(writers.begin());
    EXPECT_TRUE(writers.find(g1) == writers.end());

    DataFragInfoMap frags;
    DDS_SequenceNumber_t s5 = {0, 5}, s3 = {0, 3}, s9 = {0, 9};
    frags.insert(QNPair<const DDS_SequenceNumber_t, DataFragInfo*>(s5, NULL));
    frags.insert(QNPair<const DDS_SequenceNumber_t, DataFragInfo*>(s9, NULL));
    // No key 3 exists, so lower_bound lands on the next greater one, 5, and not on 9.
    DataFragInfoMap::iterator lb = frags.lower_bound(s3);
    ASSERT_TRUE(lb != frags.end());
    EXPECT_EQ(lb->first.low, 5u);

    ConditionSet conds;
    conds.insert(reinterpret_cast<ReadConditionImpl*>(0x200));
    conds.insert(reinterpret_cast<ReadConditionImpl*>(0x100));
    EXPECT_EQ(*conds.begin(), reinterpret_cast<ReadConditionImpl*>(0x100));
    conds.erase(reinterpret_cast<ReadConditionImpl*>(0x100));
    EXPECT_EQ(conds.size(), 1u);
}

} // namespace
