// A reliable reader's HEARTBEAT, GAP, ACKNACK and NACK_FRAG: the window
// moves as the writer says, and the replies go out byte for byte as built.
#include <vector>

#include "DomainParticipantImpl.h"
#include "NackFrag.h"
#include "NetLocatorInfo.h"
#include "PcapWriter.h"
#include "QNSedp.h"
#include "ReaderTestFixture.h"

namespace {

std::vector<std::vector<QN_UINT8>> g_sent;

void keep(QNNetBuf* bufs, QN_UINT32 n)
{
    std::vector<QN_UINT8> d;
    for (QN_UINT32 i = 0; i < n; ++i) {
        d.insert(d.end(), (QN_UINT8*)bufs[i].content, (QN_UINT8*)bufs[i].content + bufs[i].length);
    }
    g_sent.push_back(d);
}

QNNetSocksAddr g_writerAddr;

}  // namespace

// The sends record what would leave; discovery answers one writer address.
QN_INT32 NetLocatorSendMsg(NetLocatorInfo*, QNNetSocksAddr*, QN_UINT32 locatorNum, QNNetBuf* bufs, QN_UINT32 n)
{
    if (locatorNum > 0) {
        keep(bufs, n);
    }
    return 0;
}

QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo*, QNNetLocator**, QN_UINT32, QN_UINT32*, QNNetBuf*, QN_UINT32)
{
    return 0;
}

QN_INT32 QNSedpGetWriterAddrs(QNSedp*, const GUID_t*, DiscoveredWriterInfo*, QNNetSocksAddr** locators,
                              unsigned* locatorNum, QNNetLocator*** netLocators, unsigned* netLocatorNum)
{
    *locators = &g_writerAddr;
    *locatorNum = 1;
    *netLocators = nullptr;
    *netLocatorNum = 0;
    return 0;
}

namespace {

using omktest::ReaderFixture;
using Bytes = std::vector<QN_UINT8>;

struct ReliableFixture : ReaderFixture {
    DomainParticipantNetRecvThread* t = nullptr;

    void SetUp() override
    {
        ReaderFixture::SetUp();
        g_sent.clear();
        t = static_cast<DomainParticipantNetRecvThread*>(DomainParticipantCreateNetRecvThread(nullptr, dp));
        ASSERT_NE(nullptr, t);
    }
    void TearDown() override
    {
        DomainParticipantDeleteNetRecvThread(t);
        ReaderFixture::TearDown();
    }
    QN_INT32 heartbeat(QN_UINT32 first, QN_UINT32 last, QN_UINT32 count, QN_UINT8 flags = 0x01)
    {
        return feedHeartbeat(first, last, count, t, &g_writerAddr, flags);
    }

    // The submessages of the last datagram after its 20-byte header.
    Bytes lastSubmessages() const { return g_sent.empty() ? Bytes() : Bytes(g_sent.back().begin() + 20, g_sent.back().end()); }

    Bytes infoDst() const
    {
        Bytes b = {0x0e, 0x01, 0x0c, 0x00};
        for (int i = 0; i < 4; ++i) b.push_back(0x11);
        for (int i = 0; i < 4; ++i) b.push_back(0x22);
        for (int i = 0; i < 4; ++i) b.push_back(0x33);
        return b;
    }
    // ACKNACK, little-endian, with base `base` and one bitmap word if any.
    Bytes ackNack(QN_UINT8 flags, QN_UINT32 base, QN_UINT32 numBits, QN_UINT32 word, QN_UINT32 count) const
    {
        const QN_UINT8 len = numBits == 0 ? 24 : 28;
        Bytes b = {0x06, flags, len, 0x00};
        const QN_UINT8* rid = (const QN_UINT8*)&r->m_guid.m_entityId;
        b.insert(b.end(), rid, rid + 4);
        b.insert(b.end(), {0x00, 0x00, 0x07, 0x02});
        auto u32 = [&](QN_UINT32 v) {
            for (int i = 0; i < 4; ++i) b.push_back((QN_UINT8)(v >> (8 * i)));
        };
        u32(0);
        u32(base);
        u32(numBits);
        if (numBits != 0) u32(word);
        u32(count);
        return b;
    }
    Bytes join(Bytes a, const Bytes& b) const
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(ReliableFixture, HeartbeatWritesOffWhatTheWriterNoLongerHoldsAndAsksForTheRest)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    ASSERT_EQ(0, feedData(1));
    ASSERT_EQ(0, feedData(2));
    EXPECT_EQ(0, heartbeat(5, 9, 1));
    EXPECT_EQ(2, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(3u, r->m_sampleLostStatus.start_seq.low);
    EXPECT_EQ(4u, r->m_sampleLostStatus.end_seq.low);
    EXPECT_EQ(5u, w->m_expectNum.low);
    EXPECT_EQ(9u, w->m_historySeq.low);
    EXPECT_EQ(8u, available()); // 3 and 4 never held a unit
    ASSERT_EQ(1u, g_sent.size());
    // 5..9 asked for; count continues from the HEARTBEAT's.
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 5, 5, 0xF8000000u, 2)), lastSubmessages());

    // Within the suppression time the next answer only acknowledges.
    EXPECT_EQ(0, heartbeat(5, 9, 2));
    EXPECT_EQ(join(infoDst(), ackNack(0x03, 5, 0, 0, 3)), lastSubmessages());
    // Once it has passed, the NACK goes out again.
    w->m_lastNackTime.sec -= 1;
    EXPECT_EQ(0, heartbeat(5, 9, 3));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 5, 5, 0xF8000000u, 4)), lastSubmessages());
}

// A HEARTBEAT without the final flag is always answered; one with it only
// while the reader misses some of the numbers it announces.
TEST_F(ReliableFixture, FinalHeartbeatIsAnsweredOnlyWhenSomethingIsMissing)
{
    struct Step {
        const char* what;
        QN_UINT32 arrives;  // DATA taken before the HEARTBEAT, 0: none
        QN_UINT8 flags;
        QN_UINT32 last;
        Bytes answer;  // empty: no answer
    };
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const Step steps[] = {
        {"final, nothing announced", 0, 0x03, 0, {}},
        {"final, everything held", 2, 0x03, 2, {}},
        {"not final, everything held", 0, 0x01, 2, join(infoDst(), ackNack(0x03, 3, 0, 0, 2))},
        {"final, 3 missing", 0, 0x03, 3, join(infoDst(), ackNack(0x01, 3, 1, 0x80000000u, 3))},
        {"final, 3 arrived since", 3, 0x03, 3, {}},
        {"final with liveliness, everything held", 0, 0x07, 3, {}},
    };
    ASSERT_EQ(0, feedData(1));
    QN_UINT32 count = 0;
    for (const Step& c : steps) {
        if (c.arrives != 0) {
            ASSERT_EQ(0, feedData(c.arrives)) << c.what;
        }
        const size_t before = g_sent.size();
        EXPECT_EQ(0, heartbeat(1, c.last, ++count, c.flags)) << c.what;
        if (c.answer.empty()) {
            EXPECT_EQ(before, g_sent.size()) << c.what;
        } else {
            EXPECT_EQ(before + 1, g_sent.size()) << c.what;
            EXPECT_EQ(c.answer, lastSubmessages()) << c.what;
        }
    }
}

TEST_F(ReliableFixture, NackAsksNoMoreThanTheReaderCanKeep)
{
    struct Case {
        int maxSamples;
        QN_UINT32 maxNack;
        QN_UINT32 numBits;
        QN_UINT32 word;
    } cases[] = {
        {3, 8, 3, 0xE0000000u},   // three free units
        {100, 4, 4, 0xF0000000u}, // the configured most
        {100, 8, 8, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSamples);
        TearDown();
        SetUp();
        makeReader(DDS_RELIABLE_RELIABILITY_QOS, c.maxSamples);
        r->m_drConfig.m_maxNackNum = c.maxNack;
        EXPECT_EQ(0, heartbeat(1, 20, 7));
        EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, c.numBits, c.word, 8)), lastSubmessages());
    }
}

// The set spans up to 256 numbers from the first missing one, past the
// samples that did arrive; the setting bounds the samples asked for.
TEST_F(ReliableFixture, NackSpansPastArrivedSamplesAndCountsOnlyWhatItAsksFor)
{
    struct Case {
        QN_UINT32 maxNack;
        QN_UINT32 numBits;
        QN_UINT32 word;
    } cases[] = {
        {3, 6, 0x94000000u},   // 1, 4 and 6
        {8, 10, 0x95C00000u},  // 1, 4, 6, 8, 9 and 10: all that is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxNack);
        TearDown();
        SetUp();
        makeReader(DDS_RELIABLE_RELIABILITY_QOS, 100);
        r->m_drConfig.m_maxNackNum = c.maxNack;
        for (QN_UINT32 seq : {2u, 3u, 5u, 7u}) ASSERT_EQ(0, feedData(seq));
        EXPECT_EQ(0, heartbeat(1, 10, 7));
        EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, c.numBits, c.word, 8)), lastSubmessages());
    }
}

// The repair of the highest number asked for ends the request: what is
// still missing is asked for at once, in the reader's own message, without
// waiting for the next HEARTBEAT; nothing missing, nothing is sent.
TEST_F(ReliableFixture, LastRepairAsksAtOnceForWhatIsStillMissing)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 100);
    ASSERT_EQ(0, feedData(3));
    EXPECT_EQ(0, heartbeat(1, 3, 7));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, 2, 0xC0000000u, 8)), lastSubmessages());
    ASSERT_EQ(1u, g_sent.size());
    // 1's repair was lost; 2's arrives.
    ASSERT_EQ(0, feedData(2));
    ASSERT_EQ(2u, g_sent.size());
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, 1, 0x80000000u, 9)), lastSubmessages());
    EXPECT_GT(w->m_repairRoundTripNs, 0);
    ASSERT_EQ(0, feedData(1));
    EXPECT_EQ(2u, g_sent.size());
    EXPECT_EQ(4u, w->m_expectNum.low);
    // The next request counts on from the last one sent.
    EXPECT_EQ(0, heartbeat(1, 5, 8));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 4, 2, 0xC0000000u, 10)), lastSubmessages());
}

// A repair request for fragments puts its NACK_FRAGs before the ACKNACK,
// whose F is clear: the writer's one heartbeat follows every repair.
TEST_F(ReliableFixture, RepairRequestPutsItsNackFragsBeforeTheAckNack)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(296);  // 304 octets: four fragments of at most 100
    ASSERT_EQ(0, feedFrag(s, Frag{1, 3, 1, 100, 0, 0, 0}));  // fragment 3 of sample 1
    ASSERT_EQ(0, feedData(3));
    EXPECT_EQ(0, heartbeat(1, 3, 10));
    ASSERT_EQ(1u, g_sent.size());
    // 2 is the highest asked for: its repair asks at once for 1's fragments.
    ASSERT_EQ(0, feedData(2));
    ASSERT_EQ(2u, g_sent.size());
    const Bytes all = lastSubmessages();
    const Bytes ack = ackNack(0x01, 1, 0, 0, 13);
    ASSERT_GT(all.size(), 16u + ack.size());
    EXPECT_EQ(infoDst(), Bytes(all.begin(), all.begin() + 16));
    EXPECT_EQ(ack, Bytes(all.end() - (long)ack.size(), all.end()));
    std::vector<QN_INT8> rest(all.begin() + 16, all.end() - (long)ack.size());
    MessageBlock mb;
    MessageBlockInit(&mb, rest.data(), (QN_UINT32)rest.size(), nullptr, false);
    mb.m_wrPtr = (QN_UINT32)rest.size();
    NackFrag nf;
    ASSERT_EQ(0, NackFragDeserialize(&nf, &mb));
    EXPECT_EQ(mb.m_wrPtr, mb.m_rdPtr);
    EXPECT_EQ(1u, nf.m_writerSN.low);
    EXPECT_EQ(1u, nf.m_fragNumState.m_base);
    EXPECT_EQ(4u, nf.m_fragNumState.m_numBits);
    EXPECT_EQ(0xD0000000u, nf.m_fragNumState.m_bitMap[0]);  // 1, 2 and 4; nothing past the set
    EXPECT_EQ(14u, nf.m_count);

    // The whole datagram reads as standard RTPS.
    if (omktest::haveTshark()) {
        int rc = 0;
        const std::string text = omktest::tsharkDecode({omktest::PcapBytes(g_sent.back().begin(), g_sent.back().end())}, &rc);
        ASSERT_EQ(0, rc) << text;
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
        EXPECT_EQ(std::string::npos, text.find("[Expert Info (Error")) << text;
        for (const char* want : {"INFO_DST", "NACK_FRAG", "ACKNACK", "numBits: 4"}) {
            EXPECT_NE(std::string::npos, text.find(want)) << want << "\n" << text;
        }
    }
}

// Once a round trip is measured, a request lost costs about one round trip,
// not the configured suppression time.
TEST_F(ReliableFixture, SuppressionShrinksToTheMeasuredRoundTrip)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 100);
    EXPECT_EQ(0, heartbeat(1, 2, 7));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, 2, 0xC0000000u, 8)), lastSubmessages());
    // Long enough that a loaded machine stays within it between two calls.
    w->m_repairRoundTripNs = 40000000;  // 40 ms
    // Within the round trip the request stands.
    EXPECT_EQ(0, heartbeat(1, 2, 8));
    EXPECT_EQ(join(infoDst(), ackNack(0x03, 1, 0, 0, 9)), lastSubmessages());
    // Past it, well within the configured 100 ms, it goes out again.
    DDS_Time_t& t0 = w->m_lastNackTime;  // sent 60 ms ago
    if (t0.nanosec >= 60000000) {
        t0.nanosec -= 60000000;
    } else {
        t0.sec -= 1;
        t0.nanosec += 940000000;
    }
    EXPECT_EQ(0, heartbeat(1, 2, 9));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, 2, 0xC0000000u, 10)), lastSubmessages());
}

TEST_F(ReliableFixture, StaleHeartbeatIsDroppedAndAnEqualCountIsTaken)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    EXPECT_EQ(0, heartbeat(1, 0, 5));
    EXPECT_EQ(1u, g_sent.size());
    EXPECT_EQ(0, heartbeat(1, 0, 4));
    EXPECT_EQ(1u, g_sent.size());
    EXPECT_EQ(0, heartbeat(1, 0, 5));
    EXPECT_EQ(2u, g_sent.size());
    EXPECT_EQ(5u, w->m_hbCounter);
    // A best-effort reader answers nothing.
    TearDown();
    SetUp();
    makeReader(DDS_BEST_EFFORT_RELIABILITY_QOS, 10);
    EXPECT_EQ(0, heartbeat(1, 3, 1));
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(ReliableFixture, ImplausibleNumbersAreCountedAndDropped)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    ASSERT_EQ(0, feedData(1));
    const QN_UINT64 before = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
    EXPECT_EQ(0, heartbeat(0, 5, 1));  // first 0
    EXPECT_EQ(0, heartbeat(9, 5, 1));  // last below first - 1
    EXPECT_EQ(0, feedGap(6, 3));       // list base below the start
    EXPECT_EQ(0, feedGap(0, 4));       // start 0
    EXPECT_EQ(before + 4, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(2u, w->m_expectNum.low);
    EXPECT_EQ(0u, w->m_hbCounter);
}

TEST_F(ReliableFixture, GapMovesTheWindowAndReportsWhatIsLost)
{
    struct Case {
        const char* name;
        std::vector<QN_UINT32> before;
        QN_UINT32 start, base;
        std::vector<QN_UINT32> bits;
        std::vector<QN_UINT32> after; // fed after the GAP
        std::vector<QN_UINT32> stored;
        QN_UINT32 expect;
        QN_INT32 lost;
    } cases[] = {
        {"run covering the expected", {1, 2}, 3, 7, {}, {}, {1, 2}, 7, 4},
        {"run over a received sample", {1, 2, 4}, 3, 7, {}, {}, {1, 2, 4}, 7, 3},
        {"run below the expected", {1, 2}, 1, 2, {}, {}, {1, 2}, 3, 0},
        {"list inside the window", {1, 2, 3, 4, 5, 6, 7, 8, 13}, 10, 10, {0, 2}, {9, 11}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13}, 14, 2},
        {"run from the expected over a received sample", {1, 4}, 2, 4, {}, {}, {1, 4}, 5, 2},
        {"run ahead inside the window", {1, 4}, 3, 4, {}, {2}, {1, 2, 4}, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeReader(DDS_RELIABLE_RELIABILITY_QOS, 100);
        for (QN_UINT32 s : c.before) ASSERT_EQ(0, feedData(s));
        EXPECT_EQ(0, feedGap(c.start, c.base, c.bits));
        for (QN_UINT32 s : c.after) ASSERT_EQ(0, feedData(s));
        EXPECT_EQ(c.stored, stored());
        EXPECT_EQ(c.expect, w->m_expectNum.low);
        EXPECT_EQ(c.lost, r->m_sampleLostStatus.total_count);
        EXPECT_EQ(100u - c.stored.size(), available());
    }
}

// A sample whose bytes cannot be read comes the same in every repair: it is
// written off as lost, so the samples behind it are delivered and the reader
// stops asking for it.
TEST_F(ReliableFixture, UnreadableSampleIsWrittenOffAndTheStreamGoesOn)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 100);
    ASSERT_EQ(0, feedData(1));
    EXPECT_EQ(0, feedData(3));
    EXPECT_EQ(-1, feedData(2, true));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 3}), stored());
    EXPECT_EQ(4u, w->m_expectNum.low);
    EXPECT_EQ(1, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(2u, r->m_sampleLostStatus.start_seq.low);
    // Its repair is a duplicate now, and a good sample after it is taken.
    EXPECT_EQ(0, feedData(2, true));
    EXPECT_EQ(0, feedData(4));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 3, 4}), stored());
    EXPECT_EQ(1, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(100u - 3u, available());
    // A heartbeat up to 4 finds nothing missing: the ACKNACK asks for none.
    g_sent.clear();
    EXPECT_EQ(0, heartbeat(1, 4, 1));
    ASSERT_FALSE(g_sent.empty());
    const Bytes sent = lastSubmessages();
    ASSERT_EQ(join(infoDst(), ackNack(0x03, 5, 0, 0, 0)).size(), sent.size());
    // The ACKNACK's count is the reader's own: all but its last four bytes.
    const Bytes expected = join(infoDst(), ackNack(0x03, 5, 0, 0, 0));
    EXPECT_EQ(Bytes(expected.begin(), expected.end() - 4), Bytes(sent.begin(), sent.end() - 4));
}

TEST_F(ReliableFixture, GapAndHeartbeatDropSamplesUnderReassembly)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(100);
    ASSERT_EQ(0, feedFrag(s, Frag{1, 1, 1, 40, 0, 0, 0}));
    ASSERT_EQ(0, feedFrag(s, Frag{2, 1, 1, 40, 0, 0, 0}));
    EXPECT_EQ(2u, WriterSampleListFragInfoCount(w));
    EXPECT_EQ(0, feedGap(1, 2));
    EXPECT_EQ(1u, WriterSampleListFragInfoCount(w));
    EXPECT_EQ(0, heartbeat(3, 3, 1));
    EXPECT_EQ(0u, WriterSampleListFragInfoCount(w));
    EXPECT_EQ(2, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(10u, available());
}

TEST_F(ReliableFixture, MissingFragmentsAreAskedForBy256WideNackFrags)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(29996); // 30004 octets: 300 fragments of 100 and one of 4
    ASSERT_EQ(0, feedFrag(s, Frag{1, 301, 1, 100, 0, 0, 0}));
    EXPECT_EQ(0, heartbeat(1, 1, 10));
    ASSERT_EQ(1u, g_sent.size());
    Bytes all = lastSubmessages();
    // INFO_DST, then the ACKNACK (nothing asked whole), then INFO_DST and two NACK_FRAGs.
    Bytes head = join(infoDst(), ackNack(0x03, 1, 0, 0, 11));
    ASSERT_GE(all.size(), head.size() + 16);
    EXPECT_EQ(head, Bytes(all.begin(), all.begin() + head.size()));
    EXPECT_EQ(infoDst(), Bytes(all.begin() + head.size(), all.begin() + head.size() + 16));
    std::vector<QN_INT8> rest(all.begin() + head.size() + 16, all.end());
    MessageBlock mb;
    MessageBlockInit(&mb, rest.data(), (QN_UINT32)rest.size(), nullptr, false);
    mb.m_wrPtr = (QN_UINT32)rest.size();
    struct Want {
        QN_UINT32 base, first, last, count;
    } wants[] = {{1, 1, 256, 12}, {257, 257, 300, 13}};
    for (const Want& want : wants) {
        NackFrag nf;
        ASSERT_EQ(0, NackFragDeserialize(&nf, &mb));
        EXPECT_EQ(1u, nf.m_writerSN.low);
        EXPECT_EQ(want.base, nf.m_fragNumState.m_base);
        EXPECT_EQ(want.count, nf.m_count);
        for (QN_UINT32 i = 0; i < nf.m_fragNumState.m_numBits; ++i) {
            const QN_UINT32 frag = nf.m_fragNumState.m_base + i;
            const bool set = (nf.m_fragNumState.m_bitMap[i / 32] & (0x80000000u >> (i % 32))) != 0;
            EXPECT_EQ(frag >= want.first && frag <= want.last, set) << frag;
        }
        EXPECT_GE(nf.m_fragNumState.m_base + nf.m_fragNumState.m_numBits - 1, want.last);
    }
    EXPECT_EQ(mb.m_wrPtr, mb.m_rdPtr);
}

TEST_F(ReliableFixture, PublicationsReaderAsksForTheClockOffsetWithItsAckNack)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const EntityId_t own = r->m_guid.m_entityId;
    r->m_guid.m_entityId = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER; // discovery knows no offset to the writer
    EXPECT_EQ(0, heartbeat(1, 0, 1));
    r->m_guid.m_entityId = own;
    ASSERT_EQ(1u, g_sent.size());
    const Bytes all = lastSubmessages();
    ASSERT_EQ(12u + 16u + 28u, all.size());
    EXPECT_EQ((Bytes{0x09, 0x01, 0x08, 0x00}), Bytes(all.begin(), all.begin() + 4)); // INFO_TS of now
    EXPECT_EQ(infoDst(), Bytes(all.begin() + 12, all.begin() + 28));
    EXPECT_EQ(0x0B, all[29]); // ACKNACK: E, F and the request flag
    // Without the request the flag is cleared again.
    EXPECT_EQ(0, heartbeat(1, 0, 2));
    EXPECT_EQ(0x03, lastSubmessages()[17]);
}

// The largest answer: a clock-offset request and a set of all 256 numbers,
// both from a receive thread and from the reader's own block.
TEST_F(ReliableFixture, AFullSetWithAClockOffsetRequestFitsEitherBuffer)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 400);
    r->m_drConfig.m_maxNackNum = 256;
    const EntityId_t own = r->m_guid.m_entityId;
    r->m_guid.m_entityId = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER; // no offset known yet
    EXPECT_EQ(0, heartbeat(1, 300, 1));
    ASSERT_EQ(1u, g_sent.size());
    Bytes all = lastSubmessages();
    ASSERT_EQ(12u + 16u + 60u, all.size());
    EXPECT_EQ(0x09, all[0]);                                       // INFO_TS
    EXPECT_EQ(infoDst(), Bytes(all.begin() + 12, all.begin() + 28));
    EXPECT_EQ((Bytes{0x06, 0x09, 56, 0x00}), Bytes(all.begin() + 28, all.begin() + 32)); // E, request; not final
    EXPECT_EQ((Bytes{0x00, 0x01, 0x00, 0x00}), Bytes(all.begin() + 48, all.begin() + 52)); // 256 bits
    EXPECT_EQ(Bytes(32, 0xff), Bytes(all.begin() + 52, all.begin() + 84));
    w->m_maxSeqNum.low = 300;
    w->m_lastNackMaxSeqNum = SEQUENCENUMBER_ZERO; // the next NACK is not suppressed
    g_sent.clear();
    EXPECT_EQ(0, DataReaderImplSendAckNack(r, w));
    ASSERT_EQ(1u, g_sent.size());
    EXPECT_EQ(20u + 12u + 16u + 60u, g_sent[0].size());
    r->m_guid.m_entityId = own;
}

TEST_F(ReliableFixture, PeriodicAckNackAnnouncesTheReaderUntilAHeartbeatIsTaken)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    ASSERT_NE(nullptr, r->m_ackSendTimer);
    EXPECT_EQ(3000u, r->m_ackSendTimer->duration);
    QNTimerUserEvent ev = *r->m_ackSendTimer;
    ev.param = r;
    EXPECT_EQ(0, DataReaderImplSendAckNackPeriod(NORMAL, &ev));
    EXPECT_EQ(0, DataReaderImplSendAckNackPeriod(NORMAL, &ev));
    ASSERT_EQ(2u, g_sent.size());
    // Header, INFO_DST, then an ACKNACK of count 1 without the final flag.
    EXPECT_EQ(0, memcmp(g_sent[0].data(), "RTPS", 4));
    EXPECT_EQ(0, memcmp(g_sent[0].data() + 8, &r->m_guid.m_prefix, 12));
    EXPECT_EQ(join(infoDst(), ackNack(0x01, 1, 0, 0, 1)), Bytes(g_sent[1].begin() + 20, g_sent[1].end()));
    EXPECT_EQ(0, DataReaderImplSendAckNackPeriod(DELETING, &ev));
    EXPECT_EQ(2u, g_sent.size());
    // A writer that has sent an accepted HEARTBEAT is not announced to.
    EXPECT_EQ(0, heartbeat(1, 0, 1));
    g_sent.clear();
    EXPECT_EQ(0, DataReaderImplSendAckNackPeriod(NORMAL, &ev));
    EXPECT_TRUE(g_sent.empty());
}

}  // namespace
