// Best-effort DATA over UDP on 127.0.0.1 into a participant's receive
// thread and dispatch, stored by a matched reader and taken on loans from
// inside its data-available listener.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "DataFrag.h"
#include "DataReaderImplReliable.h"
#include "NetLocatorInfo.h"
#include "QNNetRecvThread.h"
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
std::atomic<size_t> g_lastValueSize{0};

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
            // A long value is "v<seq>" padded with 'x'.
            std::string got = s != nullptr && s->value != nullptr ? s->value : "";
            if (got.compare(0, want.size(), want) != 0 || got.find_first_not_of('x', want.size()) != std::string::npos ||
                s == nullptr || strcmp(s->key, "k") != 0) {
                g_wrong++;
            }
            if (s != nullptr && s->value != nullptr) {
                g_lastValueSize = strlen(s->value);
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

    // The participant's user-traffic socket on 127.0.0.1, with its receive
    // thread, as participant discovery gives it; its port.
    DPLocatorInfo li;
    NetLocatorInfo set{};
    NetLocatorInfo* before = nullptr;
    QN_UINT32 receive(QN_INT32 bufferLength = 0)
    {
        nettest::netUp();
        DPLocatorInfoInitial(&li);
        Locator_t at = nettest::locator(LOCATOR_KIND_UDPv4, "127.0.0.1", 0);
        LocatorListInsertLocotor(&li.m_userUnicastAddrs, &at);
        GUID_t g{};
        g.m_prefix = dp->m_prefix;
        g.m_entityId = ENTITYID_PARTICIPANT;
        EXPECT_EQ(0, NetLocatorInfoInitial(&set, 63, &g, nullptr, &li));
        before = dp->m_spdp->m_netLocInfo;
        dp->m_spdp->m_netLocInfo = &set;
        // Threads made afresh, with the buffer length asked for.
        DomainParticipantCleanupRecvThreads(dp);
        dp->m_qos.receiver_thread_config.receive_buffer_length = bufferLength;
        EXPECT_EQ(0, DomainParticipantInitialRecvThread(dp, nullptr));
        EXPECT_EQ(0, DomainParticipantStartRecvThreads(dp));
        return LocatorListAt(&li.m_userUnicastAddrs, 0)->port;
    }
    QNNetUDPRecvThread* udpThread()
    {
        return dp->m_allPortRecvThread[0] != nullptr
                   ? dynamic_cast<QNNetUDPRecvThread*>(dp->m_allPortRecvThread[0]->m_thread)
                   : nullptr;
    }
    void TearDown() override
    {
        if (before != nullptr) {
            QNThreadMutexAcquire(&sub->m_subRscLock);
            g_reader = nullptr;
            QNThreadMutexRelease(&sub->m_subRscLock);
            DomainParticipantCleanupRecvThreads(dp);
            dp->m_spdp->m_netLocInfo = before;
            NetLocatorInfoCleanup(&set);
            DPLocatorInfoClear(&li);
        }
        omktest::ReaderFixture::TearDown();
    }
    DataReaderListenerImpl listener;  // the reader keeps a pointer to it
    DataReaderImpl* keepAllReader()
    {
        memset(&listener, 0, sizeof(listener));
        listener.on_data_available = takeOnLoans;
        DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) { q.history.kind = DDS_KEEP_ALL_HISTORY_QOS; },
                                       &listener, DDS_DATA_AVAILABLE_STATUS);
        EXPECT_NE(nullptr, r);
        EXPECT_EQ(0, match(r, 1));
        g_writer = writerGuid(1);
        g_taken = 0;
        g_wrong = 0;
        g_reader = r;
        return r;
    }
};

TEST_F(WireFixture, ThousandSamplesOverUdpAreTakenOnLoansInsideTheListener)
{
    DataReaderImpl* r = keepAllReader();
    ASSERT_NE(nullptr, r);
    const QN_UINT32 port = receive();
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
    DataReaderImplLockStore(r);
    EXPECT_EQ(0u, r->m_loanedNum);
    EXPECT_EQ(0u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    DataReaderImplUnlockStore(r);
}

// A standard peer may send datagrams up to the UDP maximum (65,507 bytes),
// above our own send-side limit of 65,408.
TEST_F(WireFixture, DatagramNearTheUdpMaximumIsTakenWhole)
{
    ASSERT_NE(nullptr, keepAllReader());
    const QN_UINT32 port = receive();
    ASSERT_NE(nullptr, udpThread());
    EXPECT_GE(udpThread()->getRecvBufLength(), 65536u);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to = nettest::loopback((uint16_t)port);
    // Header 20, DATA 24, encapsulation 4, key 8, value length 4 and text.
    std::string value = "v1";
    value.resize(65500 - 61, 'x');
    rtpsmsg::Bytes m = message(g_writer, 1, keyedBody("k", value));
    ASSERT_EQ(65500u, m.size());
    ASSERT_EQ((ssize_t)m.size(), sendto(s, m.data(), m.size(), 0, (sockaddr*)&to, sizeof(to)));
    close(s);
    ASSERT_TRUE(omktest::waitUntil([&] { return g_taken.load() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(1, g_taken.load());
    EXPECT_EQ(0, g_wrong.load());
    EXPECT_EQ(value.size(), g_lastValueSize.load());
    EXPECT_EQ(0u, udpThread()->m_oversizeDrops.load());
}

// Resident and virtual bytes of this process.
std::pair<long, long> memoryInUse()
{
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            pages = resident = 0;
        }
        fclose(f);
    }
    const long page = sysconf(_SC_PAGESIZE);
    return {resident * page, pages * page};
}

// First fragments of ever new samples, each announcing 64 MiB, cost what
// arrived, not what they announce.
TEST_F(WireFixture, FirstFragmentsAnnouncingHugeSamplesCostWhatArrived)
{
    DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) { q.history.kind = DDS_KEEP_ALL_HISTORY_QOS; });
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(0, match(r, 1));
    g_writer = writerGuid(1);
    g_reader = r;
    const QN_UINT32 announced = READER_MAX_FRAG_SAMPLE_SIZE + 4;
    ASSERT_TRUE(r->m_maxSampleSize == 0 || r->m_maxSampleSize >= announced - 4);
    const QN_UINT32 port = receive();
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to = nettest::loopback((uint16_t)port);
    auto placed = [&] {
        DataReaderImplLockStore(r);
        const QN_UINT64 n = r->m_msgInfo.recvCount[RTPS_MSG_DATA_FRAG];
        DataReaderImplUnlockStore(r);
        return n;
    };
    const QN_UINT32 total = 10000;
    const QN_UINT32 fragSize = 16384;  // 4096 fragments
    // One message, its sequence number rewritten for each datagram (so the
    // test itself allocates nothing in the loop).
    rtpsmsg::Msg m("RTPS", VENDORID_QN, g_writer.m_prefix);
    DataFrag f;
    memset((void*)&f, 0, sizeof(f));
    f.m_header = {DATA_FRAG, 0x01, 0};
    f.m_readerId = ENTITYID_UNKNOWN;
    f.m_writerId = g_writer.m_entityId;
    f.m_writerSN = {0, 1};
    f.m_startFragNum = 1;
    f.m_fragInSubMsg = 1;
    f.m_fragSize = (QN_UINT16)fragSize;
    f.m_dataSize = announced;
    DataFragSetPayloadSize(&f, fragSize);
    m.put([&](MessageBlock* mb) { DataFragSerialize(&f, mb); });
    m.raw({0, 1, 0, 0});
    m.b.resize(m.b.size() + fragSize - 4, 'f');
    const size_t snLow = 20 + 4 + 2 + 2 + 4 + 4 + 4;  // little-endian low word
    ASSERT_EQ(1, m.b[snLow]);
    const std::pair<long, long> start = memoryInUse();
    for (QN_UINT32 seq = 1; seq <= total; ++seq) {
        memcpy(&m.b[snLow], &seq, 4);
        ASSERT_EQ((ssize_t)m.b.size(), sendto(s, m.b.data(), m.b.size(), 0, (sockaddr*)&to, sizeof(to)));
        // Bursts the socket's queue holds, each once the last is placed.
        if (seq % 8 == 0) {
            ASSERT_TRUE(omktest::waitUntil([&] { return placed() == seq; }, std::chrono::seconds(20)))
                << seq << " " << placed();
        }
    }
    close(s);
    const std::pair<long, long> end = memoryInUse();
    EXPECT_LT(end.first - start.first, 100L << 20);
    EXPECT_LT(end.second - start.second, 100L << 20);
    DataReaderImplLockStore(r);
    EXPECT_LE(r->m_reassemblyBytes, (QN_UINT64)READER_MAX_FRAG_SAMPLES_PER_WRITER * fragSize);
    DataReaderImplUnlockStore(r);
}

// A configured buffer below the UDP maximum drops what does not fit, counts
// every drop and logs at most once a second; later datagrams still arrive.
TEST_F(WireFixture, OversizeDatagramsAreCountedAndLoggedOncePerSecond)
{
    ASSERT_NE(nullptr, keepAllReader());
    nettest::LogCapture log;
    const QN_UINT32 port = receive(2048);
    ASSERT_NE(nullptr, udpThread());
    ASSERT_EQ(2048u, udpThread()->getRecvBufLength());
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to = nettest::loopback((uint16_t)port);
    const std::vector<char> big(4000, 'o');
    const auto start = std::chrono::steady_clock::now();
    const QN_UINT64 total = 1000;
    // Bursts the socket's queue holds, each once the last is dropped.
    for (QN_UINT64 i = 1; i <= total; ++i) {
        ASSERT_EQ((ssize_t)big.size(), sendto(s, big.data(), big.size(), 0, (sockaddr*)&to, sizeof(to)));
        if (i % 20 == 0 || i == total) {
            ASSERT_TRUE(omktest::waitUntil([&] { return udpThread()->m_oversizeDrops.load() == i; })) << i;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string line = "Error: not enough buffer space (2048) for new packet with length.";
    const int lines = log.count(QNLOG_ERROR, line);
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, (int)seconds + 1);
    EXPECT_EQ(1, log.count(QNLOG_ERROR, line + " 1 dropped so far."));
    EXPECT_EQ(total, udpThread()->m_oversizeDrops.load());

    rtpsmsg::Bytes m = message(g_writer, 1, keyedBody("k", "v1"));
    ASSERT_EQ((ssize_t)m.size(), sendto(s, m.data(), m.size(), 0, (sockaddr*)&to, sizeof(to)));
    close(s);
    EXPECT_TRUE(omktest::waitUntil([&] { return g_taken.load() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(0, g_wrong.load());
}

}  // namespace
