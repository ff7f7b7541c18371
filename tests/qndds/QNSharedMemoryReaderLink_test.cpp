// A reliable reader whose writer uses shared memory answers through its link
// back to the writer, never over the network; an answer that finds the
// link's ring full is dropped at once instead of waiting for room.
#include <vector>

#include "DomainParticipantImpl.h"
#include "NetLocatorInfo.h"
#include "QNSedp.h"
#include "QNSharedMemory.h"
#include "ReaderTestFixture.h"
#include "TestSupport.h"

namespace {

int g_networkSends = 0;

}  // namespace

// Whatever would leave over the network is counted.
QN_INT32 NetLocatorSendMsg(NetLocatorInfo*, QNNetSocksAddr*, QN_UINT32, QNNetBuf*, QN_UINT32)
{
    ++g_networkSends;
    return 0;
}

QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo*, QNNetLocator**, QN_UINT32, QN_UINT32*, QNNetBuf*, QN_UINT32)
{
    ++g_networkSends;
    return 0;
}

namespace {

QN_INT32 ignore(QNNetLocator*, QN_UINT32, bool, QNNetBuf*, QN_UINT32, QN_UINT32, QNNetSocksAddr*, void*)
{
    return 0;
}

struct LinkFixture : omktest::ReaderFixture {
    DomainParticipantNetRecvThread* t = nullptr;
    QNShmemSendLocator* link = nullptr;
    GUID_t dst;

    void SetUp() override
    {
        ReaderFixture::SetUp();
        g_networkSends = 0;
        t = static_cast<DomainParticipantNetRecvThread*>(DomainParticipantCreateNetRecvThread(nullptr, dp));
        ASSERT_NE(nullptr, t);
        dst = writerId;
        dst.m_entityId = ENTITYID_PARTICIPANT;
    }
    void TearDown() override
    {
        if (link != nullptr) {
            if (w != nullptr) w->m_sendLocator = nullptr;
            // Attached and released, so neither the segment nor its waiting entry stays.
            EXPECT_EQ(0, QNShmemAddRecv(dst, ignore, nullptr));
            EXPECT_TRUE(omktest::waitUntil(
                [&] { return __atomic_load_n(&link->m_buffer->m_isReceiverAlive, __ATOMIC_SEQ_CST) == 1; },
                std::chrono::seconds(20)));
            EXPECT_EQ(0, QNShmemRemoveRecv(GUID_UNKNOWN, dst));
            EXPECT_EQ(0, QNShmemRemoveSend(link));
        }
        DomainParticipantDeleteNetRecvThread(t);
        ReaderFixture::TearDown();
    }
    QN_UINT32 written() const { return __atomic_load_n(&link->m_buffer->m_wrPtr, __ATOMIC_SEQ_CST); }
};

TEST_F(LinkFixture, AnswersGoThroughTheLinkAndAFullRingDropsThem)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    // A ring of 255 free bytes whose receiver has not attached yet: each
    // answer (header, INFO_DST, empty ACKNACK: 64 bytes and the length) stays.
    link = QNShmemAddSend(r->m_guid, dst, 256, nullptr);
    ASSERT_NE(nullptr, link);
    w->m_sendLocator = (QNNetLocator*)link;
    for (QN_UINT32 count = 1; count <= 3; ++count) {
        EXPECT_EQ(0, feedHeartbeat(1, 0, count, t, nullptr));
        EXPECT_EQ(68u * count, written());
    }
    // No room for a fourth: dropped without waiting, and without the network.
    EXPECT_EQ(0, feedHeartbeat(1, 0, 4, t, nullptr));
    EXPECT_EQ(3u * 68u, written());
    EXPECT_EQ(-1, DataReaderImplSendAckNack(r, w));
    EXPECT_EQ(3u * 68u, written());
    EXPECT_EQ(0, g_networkSends);
}

}  // namespace
