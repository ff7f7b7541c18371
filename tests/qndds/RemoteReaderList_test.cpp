// A writer's remote-reader records: endpoints found, added and erased by
// GUID without moving, copies of an endpoint, and the ordering of the
// reliable readers' acknowledged numbers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <new>

#include "RemoteReaderList.h"

namespace {

GUID_t Guid(QN_UINT32 host, QN_UINT8 key)
{
    GUID_t g = GUID_UNKNOWN;
    g.m_prefix.m_hostId = host;
    g.m_entityId.entityKey[2] = key;
    g.m_entityId.entityKind = 0x07;
    return g;
}

Locator_t Udp(QN_UINT32 port, QN_UINT8 last)
{
    Locator_t l;
    memset(&l, 0, sizeof(l));
    l.kind = 1;
    l.port = port;
    l.address[12] = 127;
    l.address[15] = last;
    return l;
}

TEST(RemoteReaderList, EndpointsStayPutAndAreFoundByTheirWholeGuid)
{
    RemoteReaderList list;
    RemoteDREndpoint* a = list.addEndpoint(Guid(1, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->refCount, 0u);
    EXPECT_EQ(a->validSendInfoIdx, 0u);
    for (QN_UINT8 k = 2; k < 20; ++k) {
        ASSERT_NE(list.addEndpoint(Guid(1, k)), nullptr);
    }
    EXPECT_EQ(list.findEndpoint(Guid(1, 1)), a);  // elements never move
    EXPECT_EQ(list.findEndpoint(Guid(2, 1)), nullptr);

    list.delEndpoint(Guid(9, 9));  // unknown: nothing changes
    EXPECT_EQ(list.endpointsList.size(), 19u);
    list.delEndpoint(Guid(1, 1));
    EXPECT_EQ(list.findEndpoint(Guid(1, 1)), nullptr);
    EXPECT_EQ(list.endpointsList.size(), 18u);
}

TEST(RemoteReaderList, EndpointCopiesCarryTheirLocatorsOnce)
{
    RemoteDREndpoint ep;
    ep.guid = Guid(3, 3);
    ep.rtpsLocators.insert(Udp(7400, 1));
    ep.rtpsLocators.insert(Udp(7400, 1));  // already there: unchanged
    ep.rtpsLocators.insert(Udp(7399, 1));
    ep.refCount = 2;
    RemoteDREndpoint peer;
    ep.refEndpoints.push_back(&peer);
    EXPECT_EQ(ep.rtpsLocators.size(), 2u);
    EXPECT_EQ(ep.rtpsLocators.begin()->port, 7399u);  // kind, then port, then address

    RemoteDREndpoint copy(ep);
    EXPECT_EQ(copy.rtpsLocators.size(), 2u);
    EXPECT_EQ(copy.refEndpoints.size(), 1u);
    EXPECT_EQ(copy.refEndpoints[0], &peer);
    EXPECT_EQ(copy.refCount, 2u);
    EXPECT_EQ(0, memcmp(&copy.guid, &ep.guid, sizeof(GUID_t)));
}

TEST(RemoteReaderList, EqualAcknowledgedNumbersKeepBothReaders)
{
    RemoteReaderList list;
    ReaderInfo readers[2];
    ReaderInfo* low = &readers[0] < &readers[1] ? &readers[0] : &readers[1];
    ReaderInfo* high = low == &readers[0] ? &readers[1] : &readers[0];
    EXPECT_EQ(readers[0].ackedSN.qpart, 0);
    EXPECT_EQ(readers[0].epRef, nullptr);
    list.ackedSeqNums.insert(DataReaderMinSeqNum(high, QNSequenceNumber(5)));
    list.ackedSeqNums.insert(DataReaderMinSeqNum(low, QNSequenceNumber(5)));
    list.ackedSeqNums.insert(DataReaderMinSeqNum(high, QNSequenceNumber(7)));
    EXPECT_EQ(list.ackedSeqNums.size(), 3u);
    EXPECT_EQ(list.ackedSeqNums.begin()->reader, low);  // ties go by reader address
    list.ackedSeqNums.erase(DataReaderMinSeqNum(low, QNSequenceNumber(5)));
    EXPECT_EQ(list.ackedSeqNums.begin()->reader, high);
    EXPECT_EQ(list.ackedSeqNums.begin()->seqNum.qpart, 5);
    // A reader without an entry for its number leaves the set as it is.
    EXPECT_TRUE(list.ackedSeqNums.find(DataReaderMinSeqNum(low, QNSequenceNumber(7))) == list.ackedSeqNums.end());
    EXPECT_EQ(list.ackedSeqNums.size(), 2u);
}

}  // namespace

namespace {

TEST(RemoteReaderList, IncompatibilitiesCountPerPolicy)
{
    DataWriterImpl* dw = new (calloc(1, sizeof(DataWriterImpl))) DataWriterImpl();
    DDS_QosPolicyCountSeq& seq = dw->offeredIncompatibleQosStatus.policies;
    DDS_QosPolicyCountSeq_initialize(&seq);
    ASSERT_TRUE(DDS_QosPolicyCountSeq_set_maximum(&seq, 8));
    static const QN_INT32 kPolicies[8] = {2, 3, 4, 5, 6, 8, 11, 12};
    for (QN_INT32 id : kPolicies) {
        DDS_QosPolicyCount c = {id, 0};
        ASSERT_TRUE(DDS_QosPolicyCountSeq_append(&seq, &c));
    }
    struct Case {
        QN_INT32 id;
        QN_UINT32 index;
        QN_INT32 rc;
    } cases[] = {{4, 2, 0}, {4, 2, 0}, {11, 6, 0}, {99, 8, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DataWriterSetQosRxOMatchFailed(dw, c.id, c.index), c.rc);
    }
    EXPECT_EQ(dw->offeredIncompatibleQosStatus.total_count, 3u);
    EXPECT_EQ(dw->offeredIncompatibleQosStatus.total_count_change, 3u);
    EXPECT_EQ(dw->offeredIncompatibleQosStatus.last_policy_id, 11);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&seq, 2)->count, 2);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&seq, 6)->count, 1);
    DDS_QosPolicyCountSeq_finalize(&seq);
    dw->~DataWriterImpl();
    free(dw);
}

}  // namespace
