// Best-effort DATA over UDP on 127.0.0.1 into a participant's receive
// thread and dispatch, stored by a matched reader and taken on loans from
// inside its data-available listener.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "NetLocatorInfo.h"
#include "NetTestSupport.h"
#include "QNSpdp.h"
#include "ReaderTestSupport.h"
#include "RtpsMessageBuilder.h"

namespace {

DataReaderImpl* g_reader = nullptr;
GUID_t g_writer;
LocalEndpointNode g_node;
std::atomic<int> g_taken{0};
std::atomic<int> g_wrong{0};

// Takes everything on a loan, checks it and gives it back.
void takeOnLoans(DataReaderImpl* r)
{
    DDS_SampleInfoSeq infos;
    DDS_SampleInfoSeq_initialize(&infos);
    DataReaderReadOrTakeParams p;
    memset(&p, 0, sizeof(p));
    p.sampleInfos = &infos;
    p.dataSeq_has_ownership = 1;
    p.maxSamples = -1;
    p.sampleMask = p.viewMask = p.instanceMask = 0xFFFF;
    p.isTake = 1;
    if (DataReaderImplReadOrTake(r, &p) == DDS_RETCODE_OK) {
        for (QN_UINT32 i = 0; i < p.dataCount; ++i) {
            const DDS_KeyedString* s = (const DDS_KeyedString*)p.dataPtrArray[i];
            const DDS_SampleInfo* info = DDS_SampleInfoSeq_get_reference(&infos, i);
            std::string want = "v" + std::to_string(info->write_sequence_number.low);
            if (s == nullptr || s->value == nullptr || want != s->value || strcmp(s->key, "k") != 0) {
                g_wrong++;
            }
        }
        g_taken += (int)p.dataCount;
        if (DataReaderImplReturnLoan(r, p.dataPtrArray, 0, &infos) != DDS_RETCODE_OK) {
            g_wrong++;
        }
        DDS_SampleInfoSeq_unloan(&infos);
    }
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace

// Discovery's answer for the dispatch: the one matched reader of the writer.
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t& writer, const GUID_t&,
                                                   unsigned& readerNum)
{
    if (g_reader == nullptr || GUIDCompare(&writer, &g_writer) != 0) {
        readerNum = 0;
        return nullptr;
    }
    memset(&g_node, 0, sizeof(g_node));
    g_node.m_entityImpl = g_reader;
    g_node.m_loaned = true;
    readerNum = 1;
    return &g_node;
}

namespace {

struct WireFixture : omktest::ReaderFixture {
    // One RTPS message from the writer's participant holding one DATA.
    static rtpsmsg::Bytes message(const GUID_t& writer, QN_UINT32 seq, const std::vector<QN_INT8>& body)
    {
        rtpsmsg::Msg m("RTPS", VENDORID_QN, writer.m_prefix);
        Data d;
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        d.m_header = {DATA, (QN_UINT8)(0x01 | DATA_FLAG_DATA), 0};
        d.m_readerId = ENTITYID_UNKNOWN;
        d.m_writerId = writer.m_entityId;
        d.m_writerSN = {0, seq};
        DataSetPayloadSize(&d, (QN_UINT32)(4 + body.size()));
        m.put([&](MessageBlock* mb) { DataSerialize(&d, mb); });
        ParameterListClearList(&d.m_inlineQos);
        m.raw({0, 1, 0, 0}); // CDR, little endian
        m.b.insert(m.b.end(), body.begin(), body.end());
        return m.b;
    }
};

TEST_F(WireFixture, ThousandSamplesOverUdpAreTakenOnLoansInsideTheListener)
{
    nettest::netUp();
    DataReaderListenerImpl listener;
    memset(&listener, 0, sizeof(listener));
    listener.on_data_available = takeOnLoans;
    DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) { q.history.kind = DDS_KEEP_ALL_HISTORY_QOS; },
                                   &listener, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(0, match(r, 1));
    g_writer = writerGuid(1);
    g_taken = 0;
    g_wrong = 0;
    g_reader = r;

    // The participant's user-traffic socket on 127.0.0.1, with its receive
    // thread, as participant discovery gives it.
    DPLocatorInfo li;
    DPLocatorInfoInitial(&li);
    Locator_t at = nettest::locator(LOCATOR_KIND_UDPv4, "127.0.0.1", 0);
    LocatorListInsertLocotor(&li.m_userUnicastAddrs, &at);
    NetLocatorInfo set{};
    GUID_t g{};
    g.m_prefix = dp->m_prefix;
    g.m_entityId = ENTITYID_PARTICIPANT;
    ASSERT_EQ(0, NetLocatorInfoInitial(&set, 63, &g, nullptr, &li));
    NetLocatorInfo* before = dp->m_spdp->m_netLocInfo;
    dp->m_spdp->m_netLocInfo = &set;
    ASSERT_EQ(0, DomainParticipantInitialRecvThread(dp, nullptr));
    ASSERT_EQ(0, DomainParticipantStartRecvThreads(dp));
    const QN_UINT32 port = LocatorListAt(&li.m_userUnicastAddrs, 0)->port;
    ASSERT_NE(0u, port);

    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to = nettest::loopback((uint16_t)port);
    const int total = 1000;
    // Sent in bursts the receive buffer holds, each once the last is taken.
    for (int seq = 1; seq <= total; ++seq) {
        rtpsmsg::Bytes m = message(g_writer, (QN_UINT32)seq, keyedBody("k", "v" + std::to_string(seq)));
        ASSERT_EQ((ssize_t)m.size(), sendto(s, m.data(), m.size(), 0, (sockaddr*)&to, sizeof(to)));
        if (seq % 50 == 0) {
            ASSERT_TRUE(omktest::waitUntil([&] { return g_taken.load() == seq; }, std::chrono::seconds(10))) << seq;
        }
    }
    close(s);
    EXPECT_EQ(total, g_taken.load());
    EXPECT_EQ(0, g_wrong.load());
    QNThreadMutexAcquire(&sub->m_subRscLock);
    EXPECT_EQ(0u, r->m_loanedNum);
    EXPECT_EQ(0u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    g_reader = nullptr;
    QNThreadMutexRelease(&sub->m_subRscLock);
    DomainParticipantCleanupRecvThreads(dp);
    dp->m_spdp->m_netLocInfo = before;
    NetLocatorInfoCleanup(&set);
    DPLocatorInfoClear(&li);
}

}  // namespace
