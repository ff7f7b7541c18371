// Reassembly of DATA_FRAG: order, duplicates, large fragment sizes, best
// effort, and fragments whose numbers or sizes do not add up.
#include "ReaderTestFixture.h"

namespace {

using omktest::ReaderFixture;
using Frag = ReaderFixture::Frag;

struct FragFixture : ReaderFixture {
    // Fragment 1 of one, whatever the payload says.
    static DataFrag firstFragment(QN_UINT32 dataSize)
    {
        DataFrag d;
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        d.m_writerSN.low = 1;
        d.m_startFragNum = 1;
        d.m_fragInSubMsg = 1;
        d.m_fragSize = 40;
        d.m_dataSize = dataSize;
        return d;
    }

    // Both ways of taking fragments in: decoded on site into the sample, or
    // copied into the record and decoded when complete.
    void useCopyPath(bool copy)
    {
        if (copy) {
            r->m_onSiteDeSerialize = 0;
        }
    }
};

TEST_F(FragFixture, OutOfOrderFragmentsDeliverOnceWithFirstFragmentsInlineQos)
{
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "on site");
        TearDown();
        SetUp();
        makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
        useCopyPath(copy);
        const std::vector<QN_INT8> s = body(100); // 108 octets with the header: 3 fragments of 40
        EXPECT_EQ(0, feedFrag(s, Frag{1, 3, 1, 40, 0, 0, 99}));
        EXPECT_EQ(0, feedFrag(s, Frag{1, 3, 1, 40, 0, 0, 99})); // repeated: ignored
        const DDS_SequenceNumber_t one = {0, 1};
        ASSERT_NE(nullptr, WriterSampleListFindFragInfo(w, &one));
        EXPECT_EQ(1u, WriterSampleListFindFragInfo(w, &one)->m_recvedNum);
        EXPECT_EQ(!copy, WriterSampleListFindFragInfo(w, &one)->m_onSite != 0);
        EXPECT_EQ(0, feedFrag(s, Frag{1, 1, 1, 40, 0, 0, 42}));
        EXPECT_TRUE(stored().empty());
        EXPECT_EQ(9u, available()); // one unit reserved for the sample
        EXPECT_EQ(0, feedFrag(s, Frag{1, 2, 1, 40, 0, 0, 0}));
        EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
        EXPECT_EQ(std::vector<QN_INT8>(s.begin() + 4, s.end()), storedBytes(1));
        EXPECT_EQ(42u, w->m_curCoherentSeqNum.low);
        EXPECT_EQ(nullptr, WriterSampleListFindFragInfo(w, &one));
        EXPECT_EQ(1u, w->m_freeFragInfoNum); // the record waits for the next sample
        // A late copy of a fragment of a delivered sample changes nothing.
        EXPECT_EQ(0, feedFrag(s, Frag{1, 2, 1, 40, 0, 0, 0}));
        EXPECT_EQ(1u, stored().size());
        EXPECT_EQ(9u, available());
    }
}

TEST_F(FragFixture, SeveralFragmentsInOneSubmessageArePlacedOneByOne)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(200, 7); // 208 octets: 4 fragments of 64
    EXPECT_EQ(0, feedFrag(s, Frag{1, 2, 2, 64, 0, 0, 0}));
    const DDS_SequenceNumber_t one = {0, 1};
    ASSERT_NE(nullptr, WriterSampleListFindFragInfo(w, &one));
    EXPECT_EQ(2u, WriterSampleListFindFragInfo(w, &one)->m_recvedNum);
    EXPECT_EQ(0, feedFrag(s, Frag{1, 1, 4, 64, 0, 0, 0})); // 2 and 3 again: only 1 and 4 count
    EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
    EXPECT_EQ(std::vector<QN_INT8>(s.begin() + 4, s.end()), storedBytes(1));
}

TEST_F(FragFixture, FragmentSizeAbove65535TakesItsHighBitsFromTheExtraFlags)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    r->m_onSiteDeSerialize = 0;
    const std::vector<QN_INT8> s = body(150000, 3); // 150008 octets: 70000, 70000, 10008
    for (QN_UINT32 i : {2u, 3u, 1u}) {
        EXPECT_EQ(0, feedFrag(s, Frag{1, i, 1, 70000, 0, 0, 0}));
    }
    EXPECT_EQ(70000u, w->m_fragSize); // the wire said 4464 with extra flags 0, 1
    EXPECT_EQ(std::vector<QN_INT8>(s.begin() + 4, s.end()), storedBytes(1));
}

TEST_F(FragFixture, BestEffortNewerSampleDiscardsTheIncompleteOne)
{
    makeReader(DDS_BEST_EFFORT_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(100);
    EXPECT_EQ(0, feedFrag(s, Frag{7, 1, 1, 40, 0, 0, 0}));
    EXPECT_EQ(9u, available());
    EXPECT_EQ(0, feedFrag(s, Frag{8, 1, 1, 40, 0, 0, 0}));
    EXPECT_EQ(9u, available()); // 7's unit came back, 8 holds one
    const DDS_SequenceNumber_t seven = {0, 7};
    EXPECT_EQ(nullptr, WriterSampleListFindFragInfo(w, &seven));
    EXPECT_EQ(0, feedFrag(s, Frag{7, 2, 1, 40, 0, 0, 0})); // late: dropped
    EXPECT_EQ(nullptr, WriterSampleListFindFragInfo(w, &seven));
    EXPECT_EQ(0, feedFrag(s, Frag{8, 2, 1, 40, 0, 0, 0}));
    EXPECT_EQ(0, feedFrag(s, Frag{8, 3, 1, 40, 0, 0, 0}));
    EXPECT_EQ((std::vector<QN_UINT32>{8}), stored());
    EXPECT_EQ(9u, available());
}

TEST_F(FragFixture, MalformedFragmentsAreRefusedAndCounted)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(100); // 108 octets
    struct Case {
        const char* name;
        Frag frag;
    };
    const Case cases[] = {
        {"fragment size 0", Frag{1, 1, 1, 0, 0, 0, 0}},
        {"sample size 0", Frag{1, 1, 1, 40, 0xFFFFFFFFu, 0, 0}},
        {"starting number 0", Frag{1, 0, 1, 40, 0, 0, 0}},
        {"no fragment", Frag{1, 2, 0, 40, 0, 0, 0}},
        {"last fragment beyond the total", Frag{1, 3, 2, 40, 0, 0, 0}},
        {"4161 fragments", Frag{1, 1, 1, 4, 4161 * 4, 0, 0}},
        {"more payload than its fragments", Frag{1, 2, 1, 40, 0, 8, 0}},
        {"less payload than its fragments", Frag{1, 2, 1, 40, 0, -1, 0}},
        {"sample above the reassembly limit", Frag{1, 2, 1, 40000, READER_MAX_FRAG_SAMPLE_SIZE + 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QN_UINT64 before = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
        if (c.frag.dataSize == 0xFFFFFFFFu) { // a zero data size on the wire
            std::vector<QN_INT8> bytes(s.begin(), s.begin() + 36);
            RTPSReceiver rcv = receiverFor(bytes);
            DataFrag d = firstFragment(0);
            EXPECT_EQ(0, DataReaderImplOnDataFragReceived(r, &writerId, &d, &block, &rcv));
        } else {
            EXPECT_EQ(0, feedFrag(s, c.frag));
        }
        EXPECT_EQ(before + 1, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
        EXPECT_EQ(0u, WriterSampleListFragInfoCount(w));
        EXPECT_EQ(10u, available());
    }
    // A later fragment must repeat the sizes its sample's record holds.
    EXPECT_EQ(0, feedFrag(s, Frag{1, 1, 1, 40, 0, 0, 0}));
    const QN_UINT64 before = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
    EXPECT_EQ(0, feedFrag(s, Frag{1, 2, 1, 40, 112, 0, 0}));
    EXPECT_EQ(before + 1, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
    const DDS_SequenceNumber_t one = {0, 1};
    EXPECT_EQ(1u, WriterSampleListFindFragInfo(w, &one)->m_recvedNum);
    EXPECT_TRUE(stored().empty());
}

TEST_F(FragFixture, UnmatchedWriterAndDisabledReaderTakeNothing)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(10);
    GUID_t other = writerId;
    other.m_entityId.entityKey[2] = 0x55;
    std::vector<QN_INT8> bytes(s.begin(), s.end());
    RTPSReceiver rcv = receiverFor(bytes);
    DataFrag d = firstFragment((QN_UINT32)s.size() + 4);
    EXPECT_EQ(0, DataReaderImplOnDataFragReceived(r, &other, &d, &block, &rcv));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(-1, DataReaderImplOnDataFragReceived(r, &writerId, &d, nullptr, &rcv));
}

}  // namespace

namespace {

TEST_F(FragFixture, UnmatchedWriterGivesBackEveryUnitItsSamplesReserved)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    const std::vector<QN_INT8> s = body(100);
    ASSERT_EQ(0, feedFrag(s, Frag{1, 1, 1, 40, 0, 0, 0}));
    ASSERT_EQ(0, feedFrag(s, Frag{4, 1, 1, 40, 0, 0, 0})); // reserves 2 to 4 past the one-slot window
    EXPECT_EQ(6u, available());
    QNThreadMutexAcquire(&sub->m_subRscLock);
    WriterSampleListDelete(r, w);
    w = nullptr;
    QNThreadMutexRelease(&sub->m_subRscLock);
    EXPECT_EQ(10u, available());
}

TEST_F(FragFixture, SampleRefusedByTheStoreWaitsForItsLastFragmentAgain)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10, 1);
    ASSERT_EQ(0, feedData(1));
    const std::vector<QN_INT8> s = body(100);
    for (QN_UINT32 i : {1u, 2u, 3u}) {
        EXPECT_EQ(0, feedFrag(s, Frag{2, i, 1, 40, 0, 0, 0}));
    }
    // The instance is full: the sample stays under reassembly without fragment 3.
    EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
    const DDS_SequenceNumber_t two = {0, 2};
    ASSERT_NE(nullptr, WriterSampleListFindFragInfo(w, &two));
    EXPECT_EQ(2u, WriterSampleListFindFragInfo(w, &two)->m_recvedNum);
    // Once the first sample is gone, the resent fragment completes it.
    QNThreadMutexAcquire(&sub->m_subRscLock);
    DataSampleNodeMgrReturnSample(r, r->m_recvQueue.m_storedSampleList.m_samples);
    QNThreadMutexRelease(&sub->m_subRscLock);
    EXPECT_EQ(0, feedFrag(s, Frag{2, 3, 1, 40, 0, 0, 0}));
    EXPECT_EQ((std::vector<QN_UINT32>{2}), stored());
    EXPECT_EQ(std::vector<QN_INT8>(s.begin() + 4, s.end()), storedBytes(2));
    EXPECT_EQ(9u, available());
}

}  // namespace

namespace {

using omktest::ReaderFixture;
using Frag = ReaderFixture::Frag;

struct LimitFixture : ReaderFixture {
    const DDS_SequenceNumber_t sn(QN_UINT32 n) { return DDS_SequenceNumber_t{0, n}; }
    QN_UINT32 held(QN_UINT32 n)
    {
        const DDS_SequenceNumber_t s = sn(n);
        DataFragInfo* rec = WriterSampleListFindFragInfo(w, &s);
        return rec == nullptr ? 0 : rec->m_payloads.m_maxSize;
    }
};

// Whatever the first fragment announces, a record holds what has arrived,
// on both reader paths (a large sample is never decoded on site).
TEST_F(LimitFixture, ReassemblyMemoryFollowsTheFragmentsThatArrived)
{
    for (bool onSite : {true, false}) {
        SCOPED_TRACE(onSite ? "on-site reader" : "copying reader");
        TearDown();
        SetUp();
        makeReader(DDS_RELIABLE_RELIABILITY_QOS);
        if (!onSite) {
            r->m_onSiteDeSerialize = 0;
        }
        const std::vector<QN_INT8> s = body(65536);
        const QN_UINT32 announced = READER_MAX_FRAG_SAMPLE_SIZE + 4;  // 64 MiB body in 4096 fragments
        ASSERT_EQ(0, feedFrag(s, Frag{1, 1, 1, 16384, announced, 0, 0}));
        const DDS_SequenceNumber_t one = sn(1);
        ASSERT_NE(nullptr, WriterSampleListFindFragInfo(w, &one));
        EXPECT_EQ(0, WriterSampleListFindFragInfo(w, &one)->m_onSite);
        EXPECT_EQ(16380u, held(1));
        EXPECT_EQ(held(1), r->m_reassemblyBytes);
        ASSERT_EQ(0, feedFrag(s, Frag{1, 4, 1, 16384, announced, 0, 0}));
        EXPECT_EQ(4 * 16384u - 4, held(1));
        EXPECT_EQ(2u, WriterSampleListFindFragInfo(w, &one)->m_recvedNum);
        EXPECT_EQ(held(1), r->m_reassemblyBytes);
    }
}

// A seventeenth sample in reassembly drops the oldest: counted, and (the
// reliable window still asking for it) not reported lost.
TEST_F(LimitFixture, AWriterKeepsSixteenSamplesInReassembly)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    const std::vector<QN_INT8> s = body(200);
    for (QN_UINT32 n = 1; n <= 20; ++n) {
        ASSERT_EQ(0, feedFrag(s, Frag{n, 1, 1, 40, 0, 0, 0}));
    }
    EXPECT_EQ(READER_MAX_FRAG_SAMPLES_PER_WRITER, WriterSampleListFragInfoCount(w));
    for (QN_UINT32 n = 1; n <= 20; ++n) {
        const DDS_SequenceNumber_t s1 = sn(n);
        EXPECT_EQ(n > 4, WriterSampleListFindFragInfo(w, &s1) != nullptr) << n;
    }
    EXPECT_EQ(4u, r->m_reassemblyDropped);
    EXPECT_EQ(0, r->m_sampleLostStatus.total_count);
    // The survivors still complete.
    for (QN_UINT32 i = 2; i <= 6; ++i) {
        ASSERT_EQ(0, feedFrag(s, Frag{20, i, 1, 40, 0, 0, 0}));
    }
    EXPECT_EQ(READER_MAX_FRAG_SAMPLES_PER_WRITER - 1, WriterSampleListFragInfoCount(w));
}

// Over the reader's byte budget the oldest incomplete sample goes; the
// budget holds whatever the order of the fragments.
TEST_F(LimitFixture, ByteBudgetDropsTheOldestIncompleteSample)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    r->m_onSiteDeSerialize = 0;
    r->m_drConfig.m_maxReassemblyBytes = 10000;
    const std::vector<QN_INT8> s = body(7992);  // 8000 octets: fragments of 1000, the last at 7000
    ASSERT_EQ(0, feedFrag(s, Frag{1, 8, 1, 1000, 0, 0, 0}));
    EXPECT_EQ(7996u, held(1));  // the last fragment reaches the end of the body
    ASSERT_EQ(0, feedFrag(s, Frag{2, 8, 1, 1000, 0, 0, 0}));
    EXPECT_EQ(0u, held(1));
    EXPECT_EQ(7996u, held(2));
    EXPECT_EQ(1u, r->m_reassemblyDropped);
    EXPECT_LE(r->m_reassemblyBytes, 10000u);
    // The lost one repaired in full makes way the same way, and is stored whole.
    for (QN_UINT32 i = 1; i <= 8; ++i) {
        ASSERT_EQ(0, feedFrag(s, Frag{1, i, 1, 1000, 0, 0, 0}));
    }
    EXPECT_EQ(2u, r->m_reassemblyDropped);
    EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
    EXPECT_EQ(std::vector<QN_INT8>(s.begin() + 4, s.end()), storedBytes(1));
    EXPECT_LE(r->m_reassemblyBytes, 10000u);
}

}  // namespace
