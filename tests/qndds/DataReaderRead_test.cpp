// Reading and taking what the receive entry stored: byte-exact samples,
// masks, instance and arrival order, ranks, loans, and read conditions with
// a wait set woken from another thread.
#include <atomic>
#include <thread>

#include "LoanTake.h"
#include "ReaderTestSupport.h"
#include "QNDDSEntitySeams.h"
#include "WaitSetImpl.h"

namespace {

using omktest::KeyedTake;

// Two helpers build on the base fixture: keyed() makes a reader already matched with writer 1, and
// tenSamples() fills such a reader with a known pattern. The tests then act on the reader directly
// and check both the results and its internal counters.
struct ReadFixture : omktest::ReaderFixture {
    // Keep-all history is set first and adjust runs after it, so a test can still override that
    // choice. With keep-last, older samples of an instance could be replaced and the counts below
    // would no longer hold.
    DataReaderImpl* keyed(const std::function<void(DDS_DataReaderQos&)>& adjust = {}, SubscriberImpl* on = nullptr)
    {
        auto all = [adjust](DDS_DataReaderQos& q) {
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            if (adjust) {
                adjust(q);
            }
        };
        DataReaderImpl* r = makeReader(keyedTopic, all, nullptr, 0, on);
        // The simulated writer offers the same presentation that the reader's subscriber requests.
        // Otherwise a subscriber asking for ordered access would find the writer's QoS
        // incompatible and there would be no match to feed through.
        const DDS_PresentationQosPolicy pr = r->m_parent->m_qos.presentation;
        // EXPECT is used here because a fatal ASSERT returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_EQ(0, match(r, 1, [pr](DDS_PublicationBuiltinTopicData& p) { p.presention = pr; }));
        return r;
    }
    // Ten samples over three instances, arriving a0 b0 c0 a1 b1 c1 ... a3.
    void tenSamples(DataReaderImpl* r)
    {
        const char* keys[3] = {"a", "b", "c"};
        // The key cycles with i % 3 and the number grows with i / 3: i = 7 gives key b, value b2,
        // sequence number 8. Ten samples leave four in instance a (a0 to a3) and three each in b
        // and c.
        for (QN_UINT32 i = 0; i < 10; ++i) {
            std::string v = std::string(keys[i % 3]) + std::to_string(i / 3);
            ASSERT_EQ(0, feed(r, 1, i + 1, keyedBody(keys[i % 3], v)));
        }
    }
};

TEST_F(ReadFixture, SamplesFedThroughTheReceiveEntryComeBackByteExact)
{
    DataReaderImpl* br = makeReader(bytesTopic);
    ASSERT_EQ(0, match(br, 1));
    std::vector<QN_UINT8> payload(1024);
    for (size_t i = 0; i < payload.size(); ++i) {
        // Seven is odd, so the pattern runs through all 256 byte values before repeating, and a
        // shifted or dropped byte shows up in the comparison. For example i = 36 gives 255 and i =
        // 37 wraps to 6.
        payload[i] = (QN_UINT8)(i * 7 + 3);
    }
    ASSERT_EQ(0, feed(br, 1, 1, bytesBody(payload)));
    std::vector<std::vector<QN_UINT8>> got;
    // The octets are copied out inside the callback because the sample is only on loan there; the
    // comparison runs after the loan has ended. Comparing whole lists also proves that exactly one
    // sample came back.
    ASSERT_EQ(DDS_RETCODE_OK, omktest::TakeOnLoan(br, [&](const void* s, const DDS_SampleInfo& info) {
                  const DDS_Bytes* b = (const DDS_Bytes*)s;
                  const QN_UINT8* at = (const QN_UINT8*)DDS_OctetSeq_get_contiguous_buffer(&b->value);
                  got.emplace_back(at, at + DDS_OctetSeq_get_length(&b->value));
                  EXPECT_EQ(1u, info.write_sequence_number.low);
              }));
    EXPECT_EQ(std::vector<std::vector<QN_UINT8>>{payload}, got);
    // The take must have emptied the store, not just marked the sample as read.
    EXPECT_EQ(0u, br->m_recvQueue.m_storedSampleList.m_curSamplesNum);

    DataReaderImpl* kr = keyed();
    ASSERT_EQ(0, feed(kr, 1, 1, keyedBody("key-1", "value one")));
    KeyedTake t(kr, 2);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true));
    ASSERT_EQ(1u, t.p.dataCount);
    EXPECT_STREQ("key-1", t.at(0).key);
    EXPECT_STREQ("value one", t.at(0).value);
    EXPECT_EQ(DDS_RETCODE_NO_DATA, t.run(true));
}

TEST_F(ReadFixture, CopiesFollowInstanceOrderOrArrivalOrderUnderOrderedAccess)
{
    DDS_SubscriberQos sq;
    DDS_DefaultSubscriberQosInitial(&sq);
    sq.presentation.ordered_access = 1;
    // Topic scope extends the order across instances, which is what makes the second case
    // interleave the keys.
    sq.presentation.access_scope = DDS_TOPIC_PRESENTATION_QOS;
    SubscriberImpl* ordered = DomainParticipantCreateSubscriber(dp, &sq, nullptr, 0);
    DDS_SubscriberQosDestroy(&sq);
    ASSERT_NE(nullptr, ordered);
    struct Case {
        SubscriberImpl* on;
        std::vector<std::string> first4;
    } cases[] = {
        {sub, {"a0", "a1", "a2", "a3"}},
        {ordered, {"a0", "b0", "c0", "a1"}},
    };
    for (const Case& c : cases) {
        DataReaderImpl* r = keyed({}, c.on);
        tenSamples(r);
        // Room for four of the ten samples forces a choice, so the result shows which order the
        // reader collects in: all of instance a first, or a0 b0 c0 a1 as they arrived.
        KeyedTake t(r, 4);
        ASSERT_EQ(DDS_RETCODE_OK, t.run(false));
        EXPECT_FALSE(t.p.isLoan);
        EXPECT_EQ(c.first4, t.values());
        EXPECT_EQ(4u, DDS_SampleInfoSeq_get_length(&t.infos));
        EXPECT_EQ(DDS_NOT_READ_SAMPLE_STATE, t.info(0).sample_state); // as collected
        EXPECT_EQ(DDS_NEW_VIEW_STATE, t.info(0).view_state);
        // The other six are still unread.
        EXPECT_TRUE(DataReaderImplContainsData(r, DDS_NOT_READ_SAMPLE_STATE, 0xFFFF, 0xFFFF));
        // The first call was a read, so all ten samples are still stored and only the mask keeps
        // the four read ones out: 10 - 4 = 6, although there is room for ten.
        KeyedTake unread(r, 10);
        unread.p.sampleMask = DDS_NOT_READ_SAMPLE_STATE;
        ASSERT_EQ(DDS_RETCODE_OK, unread.run(false));
        EXPECT_EQ(6u, unread.p.dataCount);
    }
}

TEST_F(ReadFixture, MaxSamplesStatesRanksAndNextInstance)
{
    DataReaderImpl* r = keyed();
    tenSamples(r);
    {
        KeyedTake none(r, 4);
        // A limit of 0 or of a negative number other than -1 yields no data even though ten
        // samples wait. Only -1, used below, means no limit beyond the room supplied.
        EXPECT_EQ(DDS_RETCODE_NO_DATA, none.run(false, 0));
        EXPECT_EQ(DDS_RETCODE_NO_DATA, none.run(false, -2));
    }
    KeyedTake all(r, 16);
    ASSERT_EQ(DDS_RETCODE_OK, all.run(false, -1));
    ASSERT_EQ(10u, all.p.dataCount);
    // Instance a holds four samples: ranks count down to the newest.
    for (QN_UINT32 i = 0; i < 4; ++i) {
        // The rank is the number of samples of the same instance that follow in this result: a0
        // has 3 and a3 has 0.
        EXPECT_EQ(3 - i, all.info(i).sample_rank);
    }
    // Results are grouped by instance, so index 0 belongs to a and index 9 to c, the last
    // instance. The two handles serve below as a starting point with a successor and one without.
    const DDS_InstanceHandle_t first = all.info(0).instance_handle;
    const DDS_InstanceHandle_t last = all.info(9).instance_handle;
    KeyedTake again(r, 16);
    // The full read above already touched instance a, so this second read by handle finds its
    // samples read and its view no longer new.
    ASSERT_EQ(DDS_RETCODE_OK, again.run(false, -1, &first));
    EXPECT_EQ(4u, again.p.dataCount);
    EXPECT_EQ(DDS_NOT_NEW_VIEW_STATE, again.info(0).view_state);
    EXPECT_EQ(DDS_READ_SAMPLE_STATE, again.info(0).sample_state);
    KeyedTake next(r, 16);
    // With the last argument true the handle marks where to continue from, not what to read:
    // starting from a, the call returns b alone and does not run on into c.
    ASSERT_EQ(DDS_RETCODE_OK, next.run(false, -1, &first, true));
    EXPECT_EQ((std::vector<std::string>{"b0", "b1", "b2"}), next.values());
    EXPECT_EQ(DDS_RETCODE_NO_DATA, next.run(false, -1, &last, true));
    DDS_InstanceHandle_t unknown = first;
    // Flipping the bits of one byte gives a handle that still claims to be valid but matches no
    // stored instance. That is reported as a bad parameter, unlike running past the last instance,
    // which is merely no data.
    unknown.value[0] ^= 0xFF;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, next.run(false, -1, &unknown));
}

TEST_F(ReadFixture, DisposedInstanceReadsAsItsSamplesAndOneInvalidSample)
{
    DataReaderImpl* r = keyed();
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("k", "one")));
    ASSERT_EQ(0, feed(r, 1, 2, keyedBody("k", "two")));
    DDS_InstanceHandle_t h = keyHandle(r, "k");
    // The dispose carries no body, so the instance is identified by the key handle alone.
    ASSERT_EQ(0, feed(r, 1, 3, {}, STATUSINFO_DISPOSED, &h));
    KeyedTake t(r, 8);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(false));
    // Two data samples plus one without valid data, which exists to carry the new instance state.
    ASSERT_EQ(3u, t.p.dataCount);
    EXPECT_TRUE(t.info(0).valid_data);
    EXPECT_TRUE(t.info(1).valid_data);
    EXPECT_FALSE(t.info(2).valid_data);
    EXPECT_EQ(DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE, t.info(2).instance_state);
    DDS_SampleInfoSeq_set_length(&t.infos, 0);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true));
    // The earlier read did not use up the invalid sample, so the take returns all three again.
    // Only after the take is there nothing left, the invalid sample included.
    EXPECT_EQ(3u, t.p.dataCount);
    DDS_SampleInfoSeq_set_length(&t.infos, 0);
    EXPECT_EQ(DDS_RETCODE_NO_DATA, t.run(true));
}

TEST_F(ReadFixture, LoansUseTheOneSampleSlotThenArraysAndComeBackChecked)
{
    DataReaderImpl* r = keyed();
    DataReaderImpl* other = keyed();
    // Reader r gets three instances with one sample each, so every single-sample loan below ends
    // on a different sample; other gets three samples of one instance.
    for (QN_UINT32 s = 1; s <= 3; ++s) {
        ASSERT_EQ(0, feed(r, 1, s, keyedBody("k" + std::to_string(s), "v" + std::to_string(s))));
        ASSERT_EQ(0, feed(other, 1, s, keyedBody("k", "x")));
    }
    // Room for 0 samples supplies no buffer of the caller's own, which makes the reader lend its
    // own.
    KeyedTake first(r, 0);
    ASSERT_EQ(DDS_RETCODE_OK, first.run(true, 1));
    ASSERT_TRUE(first.p.isLoan);
    EXPECT_EQ((void**)&r->m_bufferDataPtr, first.lent); // nothing allocated
    // This pointer marks the one-sample slot as occupied: it is set while the slot is lent and
    // null again once that loan is returned.
    EXPECT_NE(nullptr, r->m_bufferedInfo);
    KeyedTake second(r, 0);
    ASSERT_EQ(DDS_RETCODE_OK, second.run(true, 1));
    // The slot is still out with the first loan, so the second must get a buffer of its own, or it
    // would overwrite what the first caller is looking at.
    EXPECT_NE((void**)&r->m_bufferDataPtr, second.lent);
    EXPECT_EQ(2u, r->m_loanedNum);
    // A taken sample on loan is not handed out again.
    KeyedTake rest(r, 8);
    // v1 and v2 are on loan from takes and are skipped. This call copies v3 without removing it,
    // which the later store count and third loan depend on.
    ASSERT_EQ(DDS_RETCODE_OK, rest.run(false));
    EXPECT_EQ((std::vector<std::string>{"v3"}), rest.values());

    // Another reader's info, or another buffer, changes nothing.
    KeyedTake foreign(other, 0);
    ASSERT_EQ(DDS_RETCODE_OK, foreign.run(false, 1));
    // Buffer and info sequence must both come from the same loan of this reader. The two calls mix
    // them across readers and then across two loans of one reader; both are refused and the loan
    // count stays at 2.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplReturnLoan(r, foreign.lent, 0, &foreign.infos));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplReturnLoan(r, second.lent, 0, &first.infos));
    EXPECT_EQ(2u, r->m_loanedNum);

    // Deletion is called with the participant lock and then the subscriber lock held, released in
    // reverse order. It is refused while loans are out, because the caller still holds pointers
    // into the reader.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexAcquire(&sub->m_subRscLock);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplDelete(r));
    QNThreadMutexRelease(&sub->m_subRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);

    EXPECT_EQ(DDS_RETCODE_OK, first.giveBack());
    EXPECT_EQ(nullptr, r->m_bufferedInfo);
    EXPECT_EQ(DDS_RETCODE_OK, second.giveBack());
    EXPECT_EQ(0u, r->m_loanedNum);
    // Returning the loans finally removes the taken v1 and v2; v3 was only read and stays.
    EXPECT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    // The slot is free again for the next single loan.
    KeyedTake third(r, 0);
    ASSERT_EQ(DDS_RETCODE_OK, third.run(false, 1));
    EXPECT_EQ((void**)&r->m_bufferDataPtr, third.lent);
}

TEST_F(ReadFixture, AFailedDecodeEndsTheLoanWithNothingLentAndTheSampleGone)
{
    DataReaderImpl* r = keyed();
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("a", "1")));
    ASSERT_EQ(0, feed(r, 1, 2, keyedBody("b", "2")));
    // The second sample still held serialized, and its bytes cut short.
    std::vector<QN_INT8> cut = {9, 0, 0, 0, 'b'};
    MessageBlock raw;
    MessageBlockInit(&raw, cut.data(), (QN_UINT32)cut.size(), NULL, false);
    // The block wraps existing bytes, so its write position has to be moved to the end by hand for
    // them to count as content.
    raw.m_wrPtr = (QN_UINT32)cut.size();
    // The tail of the stored list is the sample fed last, with key b. Giving it a raw payload
    // makes the reader decode it at access time, after the good first sample has already been
    // collected.
    DataSampleNode* second = r->m_recvQueue.m_storedSampleList.m_taills;
    second->m_rawPayload = &raw;
    second->m_payloadLen = (QN_UINT32)cut.size();
    second->m_littleEndian = 1;
    {
        KeyedTake loan(r, 0);
        // One bad sample fails the whole call, so the good sample collected with it must be
        // released again, not lost or left marked as loaned.
        EXPECT_EQ(DDS_RETCODE_ERROR, loan.run(true));
        EXPECT_EQ(nullptr, loan.lent);
    }
    EXPECT_EQ(0u, r->m_loanedNum);
    EXPECT_EQ(nullptr, r->m_bufferedInfo);
    // Only the undecodable sample is dropped. The remaining one is still available, as the take at
    // the end confirms.
    ASSERT_EQ(1u, r->m_recvQueue.m_storedSampleList.m_curSamplesNum);
    EXPECT_FALSE(r->m_recvQueue.m_storedSampleList.m_samples->m_loaned);
    KeyedTake t(r, 4);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true));
    EXPECT_EQ((std::vector<std::string>{"1"}), t.values());
}

TEST_F(ReadFixture, ReadConditionFollowsTheStoreAndWakesAWaitSet)
{
    DataReaderImpl* r = keyed();
    DataReaderImpl* other = keyed();
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("k", "v")));
    ReadConditionImpl* unread = DataReaderImplCreateReadCondition(r, DDS_NOT_READ_SAMPLE_STATE, 0xFFFF, 0xFFFF);
    ASSERT_NE(nullptr, unread);
    EXPECT_TRUE(ReadConditionGetTriggerVal(unread)); // at once
    QueryConditionImpl* query =
        DataReaderImplCreateQueryCondition(r, DDS_NOT_READ_SAMPLE_STATE, 0xFFFF, 0xFFFF, "value = %0", nullptr);
    ASSERT_NE(nullptr, query);
    // The query condition's own trigger stays false although an unread sample fits its masks,
    // unlike the read condition above. Its masks still select samples when it is passed to a read.
    EXPECT_FALSE(ReadConditionGetTriggerVal(&query->m_base));
    {
        KeyedTake viaQuery(r, 4);
        ASSERT_EQ(DDS_RETCODE_OK, viaQuery.run(false, -1, nullptr, false, &query->m_base));
        EXPECT_EQ(1u, viaQuery.p.dataCount); // only its masks apply
    }
    EXPECT_FALSE(ReadConditionGetTriggerVal(unread)); // that read marked it read
    KeyedTake t(r, 4);
    // A condition belongs to the reader that created it: another reader can neither select with it
    // nor, below, delete it. After both refusals r still holds its two conditions, unread and
    // query.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, t.run(true, -1, nullptr, false,
                                                      DataReaderImplCreateReadCondition(other, 0xFFFF, 0xFFFF, 0xFFFF)));
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplDeleteReadCondition(other, unread));
    EXPECT_EQ(2u, r->m_readConditions->size());

    // A thread blocked on the condition wakes when a sample is stored.
    WaitSetImpl* ws = WaitSetNew();
    ASSERT_NE(nullptr, ws);
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &unread->m_base));
    // Starts at -1 so that a wait which never stored its result cannot pass for DDS_RETCODE_OK.
    std::atomic<int> waited{-1};
    omktest::Gate blocked;
    std::thread waiter([&] {
        ConditionImplSeq active;
        ConditionImplSeq_initialize(&active);
        DDS_Duration_t limit = DurationFromMillis(QN_UINT32(omktest::kStallLimit.count()));
        // The gate opens just before the wait, so the sample may arrive slightly earlier than the
        // block. The outcome is the same, since the trigger stays true until the sample is read or
        // taken.
        blocked.release();
        waited = WaitSetWait(ws, &active, &limit);
        ConditionImplSeq_finalize(&active);
    });
    ASSERT_TRUE(blocked.waitOpen());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, feed(r, 1, 2, keyedBody("k", "w")));
    waiter.join();
    // Woken by the sample, before its time-out.
    EXPECT_EQ(DDS_RETCODE_OK, waited.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, omktest::kStallLimit);
    EXPECT_TRUE(ReadConditionGetTriggerVal(unread));
    // Two samples are stored by now, but the first was already read through the query condition,
    // so the condition's mask selects only the new one.
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true, -1, nullptr, false, unread));
    EXPECT_EQ(1u, t.p.dataCount);
    EXPECT_FALSE(ReadConditionGetTriggerVal(unread)); // cleared by the take
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDetachCondition(ws, &unread->m_base));
    EXPECT_EQ(DDS_RETCODE_OK, WaitSetDelete(ws));

    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDeleteReadCondition(r, unread));
    // The query condition was not deleted individually, so this call is what empties the list.
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplDeleteContainedEntities(r));
    EXPECT_TRUE(r->m_readConditions->empty());
}

// One thread feeds 2000 samples of a single instance while another takes them on loan. The total
// must match exactly, with nothing rejected and no loan left open.
TEST_F(ReadFixture, ConcurrentDeliveryAndTakesLoseNothing)
{
    DataReaderImpl* r = keyed([](DDS_DataReaderQos& q) { q.history.kind = DDS_KEEP_ALL_HISTORY_QOS; });
    ReadConditionImpl* c = DataReaderImplCreateReadCondition(r, DDS_NOT_READ_SAMPLE_STATE, 0xFFFF, 0xFFFF);
    WaitSetImpl* ws = WaitSetNew();
    ASSERT_EQ(DDS_RETCODE_OK, WaitSetAttachCondition(ws, &c->m_base));
    const QN_UINT32 total = 2000;
    std::atomic<QN_UINT32> taken{0};
    std::atomic<bool> stop{false};
    std::thread taker([&] {
        ConditionImplSeq active;
        ConditionImplSeq_initialize(&active);
        KeyedTake t(r, 0);
        // The deadline turns a lost sample into a failed count instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (taken < total && !stop && std::chrono::steady_clock::now() < deadline) {
            // A wait of at most 100 ms lets the loop look at stop and the deadline regularly. The
            // wait's result is ignored because the take that follows decides whether there was
            // data.
            DDS_Duration_t limit = {0, 100000000};
            WaitSetWait(ws, &active, &limit);
            if (t.run(true) == DDS_RETCODE_OK) {
                taken += t.p.dataCount;
                // Each loan goes back before the next take reuses the same holder, which is what
                // lets the loan count end at 0.
                t.giveBack();
            }
        }
        ConditionImplSeq_finalize(&active);
    });
    // The receive side, fed as the dispatch feeds it.
    std::vector<QN_INT8> body = keyedBody("k", std::string(100, 'x'));
    MessageBlock blk;
    for (QN_UINT32 sent = 0; sent < total; ++sent) {
        MessageBlockInit(&blk, body.data(), (QN_UINT32)body.size(), NULL, false);
        blk.m_wrPtr = (QN_UINT32)body.size();
        Data d;
        memset((void*)&d, 0, sizeof(d));
        d.m_header.m_subMsgFlags = 0x01 | DATA_FLAG_DATA;
        // Numbers run from 1 without gaps, as the window of a reliable writer needs in order to
        // deliver each sample at once.
        d.m_writerSN.low = sent + 1;
        d.m_dataInfo.m_cdrType[1] = 0x01;
        RTPSReceiver rcv;
        memset((void*)&rcv, 0, sizeof(rcv));
        // The payload's end comes from this offset, so it must equal the length of the body just
        // placed in the block.
        rcv.m_nextMsgOffset = blk.m_wrPtr;
        ASSERT_EQ(0, DataReaderImplOnDataReceivedRapid(r, writerGuid(1), d, &blk, rcv));
    }
    EXPECT_TRUE(omktest::waitUntil([&] { return taken.load() == total; }, std::chrono::seconds(20)));
    // Set after the wait whether or not it succeeded, so that the join cannot be held up by a
    // taker still looking for samples.
    stop = true;
    taker.join();
    EXPECT_EQ(total, taken.load());
    EXPECT_EQ(0u, r->m_sampleRejectedStatus.total_count);
    EXPECT_EQ(0u, r->m_loanedNum);
    WaitSetDetachCondition(ws, &c->m_base);
    WaitSetDelete(ws);
}

TEST_F(ReadFixture, NextSampleKeyQueriesAndInstanceListing)
{
    DataReaderImpl* r = keyed();
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("a", "1")));
    ASSERT_EQ(0, feed(r, 1, 2, keyedBody("b", "2")));
    DDS_KeyedString s;
    // Zeroed members give the calls below an empty sample to fill; the strings they place there
    // are released at the end through the reader's pool.
    memset(&s, 0, sizeof(s));
    DDS_SampleInfo info;
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplReadOrTakeNextSample(r, &s, &info, false));
    EXPECT_STREQ("1", s.value);
    EXPECT_EQ(DDS_NOT_READ_SAMPLE_STATE, info.sample_state); // as it was before
    // The first call left "1" stored but read, and this function passes over read samples, so the
    // take gets "2". The next call finds no data although "1" is still in the store.
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplReadOrTakeNextSample(r, &s, &info, true));
    EXPECT_STREQ("2", s.value);
    EXPECT_EQ(DDS_RETCODE_NO_DATA, DataReaderImplReadOrTakeNextSample(r, &s, &info, true));

    // Only the key matters for the lookup. The members point at string literals, so the probe must
    // not be finalized like holder and s. An unknown key gives an invalid handle.
    DDS_KeyedString probe;
    probe.key = (DDS_Char*)"a";
    probe.value = (DDS_Char*)"";
    const DDS_InstanceHandle_t ha = DataReaderImplLookupInstance(r, &probe);
    EXPECT_TRUE(ha.valid);
    probe.key = (DDS_Char*)"zz";
    EXPECT_FALSE(DataReaderImplLookupInstance(r, &probe).valid);
    DDS_KeyedString holder;
    memset(&holder, 0, sizeof(holder));
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplGetKeyValue(r, &holder, &ha));
    EXPECT_STREQ("a", holder.key);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataReaderImplGetKeyValue(r, &holder, &DDS_HANDLE_NIL_NATIVE));
    DDS_KeyedStringFinalizeEx(&holder, r->m_memPool, 1);
    DDS_KeyedStringFinalizeEx(&s, r->m_memPool, 1);

    struct Case {
        QN_UINT32 sampleMask;
        size_t listed;
    } cases[] = {{DDS_READ_SAMPLE_STATE, 1}, {DDS_NOT_READ_SAMPLE_STATE, 0}, {0xFFFF, 2}};
    for (const Case& c : cases) {
        DDS_InstanceHandleSeq hs;
        DDS_InstanceHandleSeq_initialize(&hs);
        ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplGetDataInstance(r, &hs, c.sampleMask, 0xFFFF, 0xFFFF));
        EXPECT_EQ(c.listed, DDS_InstanceHandleSeq_get_length(&hs)) << c.sampleMask;
        DDS_InstanceHandleSeq_finalize(&hs);
    }
    DDS_SampleInfoSeq infos;
    DDS_SampleInfoSeq_initialize(&infos);
    // The sample "1" is still stored, so this refusal does not come from a lack of data.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplRecordData(r, &infos, false));
    DDS_SampleInfoSeq_finalize(&infos);
}

TEST_F(ReadFixture, ReaderWithoutKeyRefusesAValidHandle)
{
    DataReaderImpl* r = makeReader(bytesTopic);
    ASSERT_EQ(0, match(r, 1));
    ASSERT_EQ(0, feed(r, 1, 1, bytesBody({1, 2, 3})));
    DDS_InstanceHandle_t valid = DDS_HANDLE_NIL_NATIVE;
    // Only the flag is set, which is enough for the handle to count as naming an instance,
    // something a topic without a key does not have.
    valid.valid = 1;
    DDS_SampleInfoSeq infos;
    DDS_SampleInfoSeq_initialize(&infos);
    DDS_SampleInfoSeq_set_maximum(&infos, 2);
    std::vector<DDS_Bytes> data(2);
    for (DDS_Bytes& b : data) {
        DDS_BytesInitializeEx(&b, r->m_memPool, 1);
    }
    DataReaderReadOrTakeParams p;
    memset(&p, 0, sizeof(p));
    p.sampleInfos = &infos;
    p.dataSeqMaxLen = 2;
    // The caller supplies an initialized array of two samples and an info sequence of the same
    // capacity, so data is copied into it and no loan arises.
    p.dataSeq_has_ownership = 1;
    p.dataSeqBuffer = (QN_INT8*)data.data();
    p.dataSize = sizeof(DDS_Bytes);
    p.sampleMask = p.viewMask = p.instanceMask = 0xFFFF;
    p.maxSamples = -1;
    p.handle = &valid;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataReaderImplReadOrTake(r, &p));
    // The same handle as a starting point is not an error: no instance follows it, so the answer
    // is no data. With a nil handle the plain read then succeeds, which shows the two earlier
    // calls consumed nothing.
    p.isNext = 1;
    EXPECT_EQ(DDS_RETCODE_NO_DATA, DataReaderImplReadOrTake(r, &p));
    p.handle = &DDS_HANDLE_NIL_NATIVE;
    p.isNext = 0;
    p.maxSamples = -1;
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplReadOrTake(r, &p));
    ASSERT_EQ(1u, p.dataCount);
    EXPECT_EQ(3u, DDS_OctetSeq_get_length(&data[0].value));
    // The samples are the caller's own, so their contents must be released here through the pool
    // they were initialized with.
    for (DDS_Bytes& b : data) {
        DDS_BytesFinalizeEx(&b, r->m_memPool, 1);
    }
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace
