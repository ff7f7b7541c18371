// A writer's send records for readers on this host: a reader that offers
// shared memory gets one shared-memory link per shared-memory locator (its
// window the locator's port) and nothing over UDP; a link that cannot be made
// is skipped with a warning; a reader that does not use shared memory, or
// lives in the writer's own process, gets no link. Unmatching removes the
// links again.
#include <gtest/gtest.h>

#include "DataWriterTestSupport.h"
#include "QNSharedMemory.h"

namespace {

using dwtest::Fixture;
using dwtest::MakeReader;
using dwtest::Reader;

const QN_UINT8 kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};

// The reader's unicast list: a UDP locator and a shared-memory one of the window.
void offer(Reader& r, QN_UINT32 window, bool useShmem, bool own)
{
    LocatorList_t* l = &r.rd->m_rtpsReaderInfo.m_unicastLocatorList;
    LocatorListClear(l);
    LocatorListInsert(l, LOCATOR_KIND_UDPv4, 27391, kLoopback);
    const QN_UINT8 none[16] = {};
    LocatorListInsert(l, LOCATOR_KIND_SHMEM, window, none);
    r.rd->m_rtpsReaderInfo.m_useShmem = useShmem;
    r.rd->m_rtpsReaderInfo.m_readerSpecificLocators = own;
}

const RemoteDREndpoint* endpointOf(DataWriterImpl* dw, const GUID_t& key)
{
    for (const RemoteDREndpoint& ep : dw->remoteReaders->endpointsList) {
        if (memcmp(&ep.guid, &key, sizeof(key)) == 0) return &ep;
    }
    return nullptr;
}

QN_UINT32 sendLinks() { return g_QNSharedMemory != nullptr ? g_QNSharedMemory->m_sendLocNum : 0; }

TEST_F(Fixture, ReadersOfferingSharedMemoryGetLinksInsteadOfSockets)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; });
    ASSERT_NE(nullptr, dw);
    const QN_UINT32 before = sendLinks();

    // Its own locators: the link goes to the reader itself.
    Reader own;
    MakeReader(own, 0x21, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    offer(own, 65536, true, true);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &own.guid, own.rd));
    const RemoteDREndpoint* ep = endpointOf(dw, own.guid);
    ASSERT_NE(nullptr, ep);
    ASSERT_EQ(1u, ep->sendInfos.size());
    EXPECT_EQ(64u, ep->sendInfos[0].type);
    const QNShmemSendLocator* link = (const QNShmemSendLocator*)ep->sendInfos[0].locator;
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(0, memcmp(&link->m_dstId, &own.guid, sizeof(GUID_t)));
    EXPECT_EQ(0, memcmp(&link->m_srcId, &dw->guid, sizeof(GUID_t)));
    EXPECT_EQ(65536u, link->m_wndSize);
    EXPECT_EQ(before + 1, sendLinks());

    // Through its participant: the link goes to the participant.
    Reader shared;
    MakeReader(shared, 0x22, 2, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    offer(shared, 8192, true, false);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &shared.guid, shared.rd));
    GUID_t participant = shared.guid;
    participant.m_entityId = ENTITYID_PARTICIPANT;
    ep = endpointOf(dw, participant);
    ASSERT_NE(nullptr, ep);
    ASSERT_EQ(1u, ep->sendInfos.size());
    link = (const QNShmemSendLocator*)ep->sendInfos[0].locator;
    EXPECT_EQ(0, memcmp(&link->m_dstId, &participant, sizeof(GUID_t)));
    EXPECT_EQ(8192u, link->m_wndSize);

    // Not on this host: its shared-memory locator is passed over.
    Reader remote;
    MakeReader(remote, 0x23, 3, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    offer(remote, 65536, false, true);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &remote.guid, remote.rd));
    ep = endpointOf(dw, remote.guid);
    ASSERT_NE(nullptr, ep);
    ASSERT_EQ(1u, ep->sendInfos.size());
    EXPECT_EQ(1u, ep->sendInfos[0].type);
    EXPECT_EQ(before + 2, sendLinks());

    // A reader of this very process: its receive thread could be held up on
    // this writer's lock while the writer waits for ring space, so UDP.
    Reader local;
    MakeReader(local, 0x25, 5, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    local.guid.m_prefix = dw->guid.m_prefix;
    local.guid.m_prefix.m_participantId += 1;
    local.rd->m_rtpsReaderInfo.m_remoteGUID = local.guid;
    offer(local, 65536, true, true);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &local.guid, local.rd));
    ep = endpointOf(dw, local.guid);
    ASSERT_NE(nullptr, ep);
    ASSERT_EQ(1u, ep->sendInfos.size());
    EXPECT_EQ(1u, ep->sendInfos[0].type);
    EXPECT_EQ(before + 2, sendLinks());

    // A window no link can have: the locator is skipped with the warning.
    Reader refused;
    MakeReader(refused, 0x24, 4, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    offer(refused, 0, true, true);
    {
        dwtest::LogCapture log;
        ASSERT_EQ(0, DataWriterMatchReader(dw, &refused.guid, refused.rd));
        EXPECT_NE(std::string::npos,
                  log.said().find("Match Reader failed: failed to add Send to SHMEM for new Reader"));
    }
    ep = endpointOf(dw, refused.guid);
    ASSERT_NE(nullptr, ep);
    EXPECT_EQ(0u, ep->sendInfos.size());
    EXPECT_EQ(before + 2, sendLinks());

    // Unmatching releases the links; the writer's deletion the rest.
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &own.guid));
    EXPECT_EQ(before + 1, sendLinks());
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    EXPECT_EQ(before, sendLinks());
}

}  // namespace
