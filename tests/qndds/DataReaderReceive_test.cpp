// A reader's receive path: order per writer, duplicates, the window before
// the first HEARTBEAT, best effort, batches, lost samples and samples of no bytes.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "LoanTake.h"
#include "ReaderTestFixture.h"

namespace {

int g_available = 0;

struct RecvFixture : omktest::ReaderFixture {
    DataReaderListenerImpl dataListener;

    void SetUp() override
    {
        domainId = 62;
        ReaderFixture::SetUp();
        memset(&writerId, 0, sizeof(writerId));
        writerId.m_prefix.m_hostId = 0x77;
        writerId.m_entityId.entityKind = 3;
        memset(&dataListener, 0, sizeof(dataListener));
        dataListener.on_data_available = [](DataReaderImpl*) { g_available++; };
        g_available = 0;
        listener = &dataListener;
        listenerMask = DDS_DATA_AVAILABLE_STATUS;
    }

    QN_INT32 feed(QN_UINT32 seq, bool truncated = false) { return feedData(seq, truncated); }
};

TEST_F(RecvFixture, ReliableOutOfOrderIsDeliveredInOrder)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    EXPECT_EQ(0, feed(1));
    EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
    EXPECT_EQ(1, g_available);
    EXPECT_EQ(0, feed(3));
    EXPECT_EQ((std::vector<QN_UINT32>{1}), stored());
    EXPECT_EQ(2u, w->m_recvWindowSize);
    EXPECT_EQ(7u, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum); // 1 stored, 2 and 3 reserved
    EXPECT_EQ(0, feed(2));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 2, 3}), stored());
    EXPECT_EQ(7u, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum);
    EXPECT_EQ(3, g_available);

    const QN_UINT64 dups = r->m_msgInfo.recvCount[RTPS_MSG_DUPLICATE_DATA];
    EXPECT_EQ(0, feed(2));
    EXPECT_EQ(0, feed(1));
    EXPECT_EQ(dups + 2, r->m_msgInfo.recvCount[RTPS_MSG_DUPLICATE_DATA]);
    EXPECT_EQ(3u, stored().size());
    // A duplicate still inside the window is refused too.
    EXPECT_EQ(0, feed(5));
    EXPECT_EQ(0, feed(5));
    EXPECT_EQ(dups + 3, r->m_msgInfo.recvCount[RTPS_MSG_DUPLICATE_DATA]);
}

TEST_F(RecvFixture, FarAheadBeforeHeartbeatIsRefusedAndWindowIsCapped)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(0, feed(1026));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(1u, w->m_recvWindowSize);
    EXPECT_EQ(0, feed(1025)); // 1024 ahead: taken
    EXPECT_EQ(2048u, w->m_recvWindowSize);
    w->m_historySeq.low = 100000; // the first HEARTBEAT told the history
    EXPECT_EQ(0, feed(1 + READER_MAX_RECV_WINDOW));
    EXPECT_EQ(2048u, w->m_recvWindowSize);
    EXPECT_EQ(0, feed(READER_MAX_RECV_WINDOW));
    EXPECT_EQ(READER_MAX_RECV_WINDOW, w->m_recvWindowSize);
    EXPECT_TRUE(stored().empty());
}

TEST_F(RecvFixture, BestEffortKeepsOnlyIncreasingNumbers)
{
    makeReader(DDS_BEST_EFFORT_RELIABILITY_QOS);
    for (QN_UINT32 s : {5u, 4u, 5u, 6u}) {
        EXPECT_EQ(0, feed(s));
    }
    EXPECT_EQ((std::vector<QN_UINT32>{5, 6}), stored());
    EXPECT_EQ(2, g_available);
    // Stored samples were decoded and hold no pointer into the receive buffer.
    for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
        EXPECT_EQ(nullptr, n->m_rawPayload);
        ASSERT_NE(nullptr, n->m_payloadData);
        EXPECT_EQ(3u, DDS_OctetSeq_get_length(&((DDS_Bytes*)n->m_payloadData)->value));
    }
}

TEST_F(RecvFixture, LostMarkerReportsThatNumber)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    feed(1);
    feed(3);
    QNThreadMutexAcquire(&sub->m_subRscLock);
    w->m_recvedSamples[(2 - 1) & (w->m_recvWindowSize - 1)].m_sampleNode = DATA_SAMPLE_NODE_GAP_MARKER;
    DataReaderImplMoveToNextExpectedNum(r, w);
    DataReaderImplDeliverData(r, w);
    QNThreadMutexRelease(&sub->m_subRscLock);
    EXPECT_EQ((std::vector<QN_UINT32>{1, 3}), stored());
    EXPECT_EQ(1u, r->m_sampleLostStatus.total_count);
    EXPECT_EQ(2u, r->m_sampleLostStatus.start_seq.low);
    EXPECT_EQ(2u, r->m_sampleLostStatus.end_seq.low);
    EXPECT_EQ(8u, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum); // 2's unit came back
}

TEST_F(RecvFixture, BatchStopsAtTheFirstDuplicateAndChecksLengths)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    struct Case {
        const char* name;
        QN_UINT32 thirdLength; // 0: as encoded
        std::vector<QN_UINT32> stored;
        QN_INT32 result;
    } cases[] = {
        {"third duplicate", 0, {1, 2}, 0},
        {"third runs past the batch", 400, {1, 2}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third names sequence number 1 again (or, in the second case, a fresh one too long).
        const QN_INT32 result = feedBatch(c.thirdLength == 0 ? 1 : 3, {body(3), body(3), body(3)},
                                          [&](std::vector<BatchSampleInfo>& infos) {
                                              infos[2].flags[1] |= DATABATCH_SAMPLEINFO_OFFSETSN_FLAG;
                                              infos[2].offsetSN = c.thirdLength == 0 ? 0 : 2;
                                              if (c.thirdLength != 0) {
                                                  infos[2].serializedDataLength = c.thirdLength;
                                              }
                                          });
        if (c.thirdLength != 0) {
            // First two of this batch are 3 and 4, the third (5) claims 400 bytes.
            EXPECT_EQ(c.result, result);
            EXPECT_EQ((std::vector<QN_UINT32>{1, 2, 3, 4}), stored());
            EXPECT_GE(r->m_msgInfo.recvCount[RTPS_MSG_INVALID], 1u);
            EXPECT_EQ(2, g_available);
        } else {
            EXPECT_EQ(c.result, result);
            EXPECT_EQ(c.stored, stored());
            // One notice for the samples one batch stored.
            EXPECT_EQ(1, g_available);
        }
    }
}

// A type whose empty samples are no bytes at all: their DATA carries the
// encapsulation header alone and their batch entry a length of 0. The
// deserializer counts the calls that found no byte to read.
int g_emptyReads = 0;

QNDDSTypePlugin* MaybeEmptyPlugin()
{
    static QNDDSTypePlugin p = [] {
        QNDDSTypePlugin q = *omktest::BytesTypePlugin();
        q.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void* ts) -> DDS_Long {
            if (CDRDeserializerGetBufferLength(c) != 0) {
                return DDS_BytesDeserialize((DDS_Bytes*)s, c, pool, ts);
            }
            ++g_emptyReads;
            return 0;
        };
        return q;
    }();
    return &p;
}

struct EmptyFixture : RecvFixture {
    void SetUp() override
    {
        RecvFixture::SetUp();
        g_emptyReads = 0;
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "MaybeEmpty", MaybeEmptyPlugin()));
        topic = DomainParticipantCreateTopic(dp, "maybeEmpty", "MaybeEmpty", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, topic);
    }

    // Takes every sample: the body length of each, -1 for one without valid data.
    std::vector<int> takeAll()
    {
        std::vector<int> got;
        EXPECT_EQ(DDS_RETCODE_OK, omktest::TakeOnLoan(r, [&](const void* s, const DDS_SampleInfo& info) {
                      got.push_back(info.valid_data ? (int)DDS_OctetSeq_get_length(&((const DDS_Bytes*)s)->value)
                                                    : -1);
                  }));
        return got;
    }
};

TEST_F(EmptyFixture, SampleOfNoBytesIsTakenFromABestEffortWriter)
{
    makeReader(DDS_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(0, feedPayload(1, {}));
    EXPECT_EQ(0, feed(2));
    EXPECT_EQ(0, feedPayload(3, {}));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 2, 3}), stored());
    EXPECT_EQ(2, g_emptyReads);
    EXPECT_EQ(3, g_available);
    EXPECT_EQ((std::vector<int>{0, 3, 0}), takeAll());
}

TEST_F(EmptyFixture, SampleOfNoBytesIsTakenFromAReliableWriterAlsoInABatch)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(0, feedPayload(1, {}));
    // A batch of an empty sample, one of three octets and an empty one.
    EXPECT_EQ(0, feedBatch(2, {{}, body(3), {}}));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 2, 3, 4}), stored());
    EXPECT_EQ(3, g_emptyReads);
    EXPECT_EQ((std::vector<int>{0, 0, 3, 0}), takeAll());
}

TEST_F(RecvFixture, UnmatchedWriterIsCountedAndDropped)
{
    makeReader(DDS_BEST_EFFORT_RELIABILITY_QOS);
    writerId.m_entityId.entityKind = 2;
    EXPECT_EQ(0, feed(1));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(1u, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
    writerId.m_entityId.entityKind = 3;
}

TEST_F(RecvFixture, FailedSampleKeepsItsReservationForTheWindow)
{
    makeReader(DDS_RELIABLE_RELIABILITY_QOS, 10);
    EXPECT_EQ(0, feed(1));
    EXPECT_EQ(-1, feed(3, true));
    EXPECT_EQ(7u, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum); // 2 and 3 stay reserved
    EXPECT_EQ(0, feed(2));
    EXPECT_EQ(0, feed(3));
    EXPECT_EQ((std::vector<QN_UINT32>{1, 2, 3}), stored());
    EXPECT_EQ(7u, r->m_recvQueue.m_dataSampleMgr.m_curAvailSampleNum);
}

} // namespace
