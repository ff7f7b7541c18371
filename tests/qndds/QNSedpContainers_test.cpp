// The container instances that endpoint discovery keeps its tables in:
// default values of operator[], lookups by characters, the liveliness order
// and erase-by-position walks.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "QNSedp.h"

namespace {

// Everything not set here is zero, so two results differ only in host and key.
GUID_t guid(QN_UINT32 host, QN_UINT8 key)
{
    GUID_t g{};
    g.m_prefix.m_hostId = host;
    g.m_entityId.entityKey[2] = key;
    g.m_entityId.entityKind = 0x02;
    return g;
}

TEST(SedpContainers, TopicMapFindsByCharactersAndDefaultsToFourNulls)
{
    TopicMap* map = new (std::nothrow) TopicMap();
    ASSERT_NE(nullptr, map);
    char key[] = "topic";
    TopicTypeInfo& fresh = (*map)[key];
    EXPECT_EQ(nullptr, fresh.m_localTopic);
    EXPECT_EQ(nullptr, fresh.m_localReaderIds);
    EXPECT_EQ(nullptr, fresh.m_localWriterIds);
    EXPECT_EQ(nullptr, fresh.m_discoveredTopicMap);
    std::string other = "topic";  // the same characters elsewhere
    EXPECT_TRUE(map->find(other.c_str()) != map->end());
    (*map)[other.c_str()];
    EXPECT_EQ(1u, map->size()) << "operator[] with the same characters inserts nothing";
    // The pointers themselves are compared, not the text: key and other hold equal characters at
    // different addresses.
    EXPECT_EQ(key, map->find(other.c_str())->first) << "the stored key stays the first copy";
    delete map;
}

TEST(SedpContainers, MatchedLocalWriterDefaultsToAZeroGuidNotMatched)
{
    MatchedLocalWriterInfoMap* map = new (std::nothrow) MatchedLocalWriterInfoMap();
    ASSERT_NE(nullptr, map);
    const MatchedLocalWriterInfo& m = (*map)[guid(1, 1)];
    GUID_t zero{};
    // Compares raw bytes, so no part of the GUID may be left unset.
    EXPECT_EQ(0, memcmp(&zero, &m.guid, sizeof(zero)));
    EXPECT_FALSE(m.matched);
    delete map;
}

// Shortest lease first, equal leases in GUID order; an element is found only
// with the lease it was inserted with.
TEST(SedpContainers, LivelinessSetOrdersByLeaseThenGuid)
{
    LivelinessWriterInfoSet* set = new (std::nothrow) LivelinessWriterInfoSet();
    ASSERT_NE(nullptr, set);
    struct Case {
        QN_UINT8 key;
        DDS_Long sec;
        DDS_ULong nanosec;
    } cases[] = {{3, 1, 0}, {1, 0, 500000000}, {2, 1, 0}};
    // The 0.5 s lease of key 1 puts it first although it is inserted second. Keys 3 and 2 tie at 1
    // s, so the GUID decides and 2 comes before 3.
    for (const Case& c : cases) {
        WriterLivelinessPair p = {guid(9, c.key), {c.sec, c.nanosec}};
        set->insert(p);
    }
    std::vector<QN_UINT8> order;
    for (LivelinessWriterInfoSet::iterator it = set->begin(); it != set->end(); ++it) {
        order.push_back(it->m_writerId.m_entityId.entityKey[2]);
    }
    EXPECT_EQ((std::vector<QN_UINT8>{1, 2, 3}), order);
    // 0 s and 500000000 ns make 500 ms.
    EXPECT_EQ(500u, DurationGetMillisec(&set->begin()->m_leaseDuration));
    // The GUID is present, but the lease is part of the sort key: with 2 s instead of 1 s the
    // search ends past every stored element. To remove a writer, the caller must therefore know
    // the lease it was inserted with.
    WriterLivelinessPair wrongLease = {guid(9, 3), {2, 0}};
    set->erase(wrongLease);
    EXPECT_EQ(3u, set->size()) << "another lease finds nothing";
    WriterLivelinessPair right = {guid(9, 3), {1, 0}};
    set->erase(right);
    EXPECT_EQ(2u, set->size());
    delete set;
}

// Removing one participant's entries by position visits every other once.
TEST(SedpContainers, EraseByPositionWalkVisitsTheRestOnce)
{
    DiscoveryWriterMap* map = new (std::nothrow) DiscoveryWriterMap();
    ASSERT_NE(nullptr, map);
    for (QN_UINT32 host : {1u, 2u}) {
        for (QN_UINT8 key = 1; key <= 3; ++key) {
            (*map)[guid(host, key)] = nullptr;
        }
    }
    int others = 0;
    // The header has no increment, because each branch advances by itself. erase() already returns
    // the next element, so a further ++it would skip one.
    for (DiscoveryWriterMap::iterator it = map->begin(); it != map->end();) {
        if (it->first.m_prefix.m_hostId == 1) {
            it = map->erase(it);
        } else {
            ++others;
            ++it;
        }
    }
    // Of the six entries, the three of host 1 are erased and the three of host 2 counted. A
    // skipped entry would lower this count or leave one of host 1 in the map.
    EXPECT_EQ(3, others);
    EXPECT_EQ(3u, map->size());
    delete map;
}

}  // namespace
