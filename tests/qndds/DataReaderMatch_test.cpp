// A reader matching remote writers: compatibility counters, the per-writer
// record, breakpoint resume, liveliness, unmatching and the queries.
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

#include "QNCustomerXmlParser.h"
#include "ReaderTestSupport.h"

// Discovery's lease answer and the reader's ACKNACK, as the tests set them.
static int g_liveAnswer = 1;
// Counts the ACKNACKs of the readers under test. Matching a reliable writer may already send one,
// so tests compare with a value taken just before the step they look at.
static int g_ackNacks = 0;
static bool g_ackUnderParticipantLock = false;
// Null except while a test wants to know whether the participant's lock is held during an ACKNACK;
// it then points at that lock.
static QNThreadMutex* g_dpLock = nullptr;
QN_INT32 QNSedpAssertWriterLiveliness(QNSedp*, const GUID_t*)
{
    // 1 stands for a lease that still holds and 0 for one that has expired.
    return g_liveAnswer;
}
QN_INT32 DataReaderImplSendAckNack(DataReaderImpl* dr, WriterSampleList*)
{
    // The participant's own discovery readers acknowledge too; only the reader under test counts.
    if ((dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0) return 0;
    ++g_ackNacks;
    // The owner field of the Linux mutex holds the thread id of its holder. Comparing it with the
    // calling thread's id proves that this thread has the lock, not merely that some thread has
    // it.
    g_ackUnderParticipantLock =
        g_dpLock != nullptr && g_dpLock->m_lock.__data.__owner == (int)syscall(SYS_gettid);
    return 0;
}
// Discovery's stored records, as the test names them.
static std::vector<DiscoveredWriterData*> g_discovered;
DiscoveredWriterData* QNSedpLookupDiscoveredWriterData(QNSedp*, const GUID_t* guid)
{
    // The list holds just what a test put there. A GUID that is not in it gives null, which is how
    // a test makes a writer unknown to discovery.
    for (DiscoveredWriterData* d : g_discovered) {
        if (GUIDCompare(&d->m_rtpsWriterInfo.m_remoteGUID, guid) == 0) {
            return d;
        }
    }
    return nullptr;
}

namespace {

// The listener's callbacks are plain function pointers without captures, so they can count only in
// variables of static storage.
int g_incompatibleCalls = 0;
int g_matchedCalls = 0;

// Extends the shared fixture with a listener that counts its calls. The counters and the lease
// answer are global and outlive a test, so SetUp puts them back each time.
struct MatchFixture : omktest::ReaderFixture {
    DataReaderListenerImpl listener;
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Clearing the whole listener first leaves the callbacks that are not set here null.
        memset(&listener, 0, sizeof(listener));
        listener.on_requested_incompatible_qos = [](DataReaderImpl*, DDS_RequestedIncompatibleQosStatus*) {
            g_incompatibleCalls++;
        };
        listener.on_subscription_matched = [](DataReaderImpl*, DDS_SubscriptionMatchedStatus*) { g_matchedCalls++; };
        g_incompatibleCalls = g_matchedCalls = g_ackNacks = 0;
        g_liveAnswer = 1;
    }
    DataReaderImpl* listened(TopicImpl* t, const std::function<void(DDS_DataReaderQos&)>& adjust = {})
    {
        return makeReader(t, adjust, &listener, DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS | DDS_SUBSCRIPTION_MATCHED_STATUS);
    }
    static QN_INT32 policyCount(DataReaderImpl* r, QN_UINT32 entry)
    {
        // entry is a position in the sequence and not a policy id: reliability has id 11 but
        // stands at position 6, and deadline has id 4 at position 2.
        return DDS_QosPolicyCountSeq_get_reference(&r->m_incompatibleQosStatus.policies, entry)->count;
    }
};

TEST_F(MatchFixture, AssociationCreatesOneRecordAndCountsOnce)
{
    DataReaderImpl* r = listened(keyedTopic);
    // The second match of the same writer comes without the strength of 9. That 9 is still there
    // below, with totals of 1, so a repeated match leaves the existing record alone.
    ASSERT_EQ(0, match(r, 1, [](DDS_PublicationBuiltinTopicData& p) { p.ownership_strength.value = 9; }));
    ASSERT_EQ(0, match(r, 1));
    ASSERT_EQ(1u, r->m_recvQueue.m_writerSampleList->size());
    WriterSampleList* w = r->m_recvQueue.m_writerSampleList->begin()->second;
    EXPECT_TRUE(w->m_isAlive);
    EXPECT_EQ(9u, w->m_strength);
    EXPECT_EQ(1u, w->m_recvWindowSize);
    // A new writer without a stored number is expected to begin at 1.
    EXPECT_EQ(1u, w->m_expectNum.low);
    EXPECT_EQ(1u, r->m_matchedStatus.total_count);
    EXPECT_EQ(1u, r->m_matchedStatus.current_count);
    EXPECT_EQ(1u, r->m_livelinessStatus.alive_count);
    EXPECT_EQ(1, g_matchedCalls);
    EXPECT_EQ(0, g_ackNacks); // best effort asks for nothing
    GUID_t g = writerGuid(1);
    DDS_InstanceHandle_t h;
    GUIDToDDS_InstanceHandle(&g, &h);
    EXPECT_EQ(0, memcmp(h.value, r->m_matchedStatus.last_publication_handle.value, 16));
    EXPECT_TRUE(r->m_matchedStatus.last_publication_handle.valid);
}

TEST_F(MatchFixture, IncompatibleWriterCountsEachPolicyAndNotifiesOnce)
{
    DataReaderImpl* r = listened(keyedTopic, [](DDS_DataReaderQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.deadline.period.sec = 1;
        q.deadline.period.nanosec = 0;
    });
    // Two policies fail: the writer offers best effort to a reliable reader, and a deadline of 2 s
    // where 1 s is asked for. 2 is the result for incompatible QoS, 1 that for a partition
    // mismatch and 0 that for a match.
    EXPECT_EQ(2, match(r, 1, [](DDS_PublicationBuiltinTopicData& p) {
                  p.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
                  p.deadline.period.sec = 2;
                  p.deadline.period.nanosec = 0;
              }));
    // Each failing policy counts, which gives 2, while the listener is called once for the writer.
    // The id kept last is 11, reliability.
    EXPECT_EQ(2u, r->m_incompatibleQosStatus.total_count);
    EXPECT_EQ(11, r->m_incompatibleQosStatus.last_policy_id);
    EXPECT_EQ(1, policyCount(r, 2));
    EXPECT_EQ(1, policyCount(r, 6));
    EXPECT_EQ(0, policyCount(r, 0));
    EXPECT_EQ(1, g_incompatibleCalls);
    EXPECT_EQ(0u, r->m_recvQueue.m_writerSampleList->size());

    // A partition mismatch changes no status.
    EXPECT_EQ(1, match(r, 2, [](DDS_PublicationBuiltinTopicData& p) {
                  // Reliability and deadline are made to fit, so that the partition name is the
                  // one thing left that differs.
                  p.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                  p.deadline.period.sec = 1;
                  p.deadline.period.nanosec = 0;
                  DDS_String name = (DDS_String) "other";
                  ASSERT_TRUE(DDS_StringSeq_append_autosize(&p.partition.name, &name)); // copied
              }));
    EXPECT_EQ(2u, r->m_incompatibleQosStatus.total_count);
    EXPECT_EQ(0u, r->m_matchedStatus.total_count);

    DDS_RequestedIncompatibleQosStatus st;
    // st goes in uninitialized, so the call has to set up its policy sequence. The caller owns
    // that sequence and finalizes it.
    EXPECT_EQ(0, DataReaderImplGetRequestedIncompatibleQosStatus(r, &st));
    EXPECT_EQ(2u, st.total_count);
    EXPECT_EQ(8u, DDS_QosPolicyCountSeq_get_length(&st.policies));
    EXPECT_EQ(1, DDS_QosPolicyCountSeq_get_reference(&st.policies, 6)->count);
    DDS_QosPolicyCountSeq_finalize(&st.policies);
}

TEST_F(MatchFixture, BreakpointResumeStartsAfterTheStoredNumber)
{
    // Resuming is asked for together with reliable and transient-local delivery, so that earlier
    // samples can be requested from the writer.
    auto resumable = [](DDS_DataReaderQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        q.breakpoint_resume = 1;
    };
    DataReaderImpl* r = makeReader(keyedTopic, resumable);
    ASSERT_NE(nullptr, g_customerXmlParser);
    GUID_t stored = writerGuid(1);
    DDS_SequenceNumber_t sn41 = {0, 41};
    // The number is stored for the pair of reader and writer GUID, so the reader has to exist
    // first and the writer must not be matched yet.
    ASSERT_GE(g_customerXmlParser->update_sn(r->m_guid, stored, sn41), 0);
    struct Case {
        QN_UINT8 writer;
        // Writer 1 has 41 on record and goes on with 42; writer 2 has no record and starts at 1.
        QN_UINT32 expect;
    } cases[] = {{1, 42}, {2, 1}};
    for (const Case& c : cases) {
        const int acks = g_ackNacks;
        ASSERT_EQ(0, match(r, c.writer, [](DDS_PublicationBuiltinTopicData& p) {
                      p.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                      p.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
                  }));
        GUID_t g = writerGuid(c.writer);
        WriterSampleList* w = r->m_recvQueue.m_writerSampleList->find(g)->second;
        EXPECT_EQ(c.expect, w->m_expectNum.low) << (int)c.writer;
        EXPECT_EQ(c.expect, w->m_deliveringNum.low);
        EXPECT_EQ(acks + 1, g_ackNacks); // asked at once
    }
    // Removes the stored number, so that a later reader with the same GUIDs does not resume from
    // 41.
    g_customerXmlParser->delete_data(r->m_guid, stored);
}

TEST_F(MatchFixture, ExpiredLeaseIsReportedByTheCheckAndReversedByAnAssertion)
{
    DataReaderImpl* r = makeReader(keyedTopic);
    ASSERT_EQ(0, match(r, 1));
    // The timer callback is called directly with an event built by hand, so the test does not wait
    // for the real timer. It finds its reader through param.
    QNTimerUserEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.param = r;
    g_liveAnswer = 0;
    EXPECT_EQ(0, DataReaderImplWriterLivelinessCheckEvent(NORMAL, &ev));
    // The writer moves from one count to the other; it stays matched all along.
    EXPECT_EQ(0u, r->m_livelinessStatus.alive_count);
    EXPECT_EQ(1u, r->m_livelinessStatus.not_alive_count);
    // A deleting trigger and a deleted event change nothing.
    g_liveAnswer = 1;
    EXPECT_EQ(0, DataReaderImplWriterLivelinessCheckEvent(DELETING, &ev));
    ev.delFlag = true;
    EXPECT_EQ(0, DataReaderImplWriterLivelinessCheckEvent(NORMAL, &ev));
    EXPECT_EQ(1u, r->m_livelinessStatus.not_alive_count);
    GUID_t g = writerGuid(1);
    EXPECT_EQ(0, DataReaderImplOnLivelinessReceived(r, &g));
    EXPECT_EQ(1u, r->m_livelinessStatus.alive_count);
    EXPECT_EQ(0u, r->m_livelinessStatus.not_alive_count);
    DDS_LivelinessChangedStatus st;
    EXPECT_EQ(0, DataReaderImplGetLivelinessChangedStatus(r, &st));
    EXPECT_EQ(1u, st.alive_count);
    // Reading the status resets its change counters, so the second read reports a change of 0
    // while the counts themselves stay.
    EXPECT_EQ(0, DataReaderImplGetLivelinessChangedStatus(r, &st));
    EXPECT_EQ(0, st.alive_count_change);
    // An unknown writer's assertion is only counted.
    GUID_t unknown = writerGuid(9);
    const QN_UINT64 invalid = r->m_msgInfo.recvCount[RTPS_MSG_INVALID];
    EXPECT_EQ(0, DataReaderImplOnLivelinessReceived(r, &unknown));
    EXPECT_EQ(invalid + 1, r->m_msgInfo.recvCount[RTPS_MSG_INVALID]);
}

TEST_F(MatchFixture, UnmatchingTheOnlyWriterLeavesTheInstanceWithoutWriters)
{
    DataReaderImpl* r = makeReader(keyedTopic);
    ASSERT_EQ(0, match(r, 1));
    // One sample creates the instance, with writer 1 as its only writer.
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("k", "v")));
    GUID_t g = writerGuid(1);
    // Unmatching lowers the current count but not the total, and the writer leaves the liveliness
    // counts entirely instead of moving to not alive.
    EXPECT_EQ(0, underParticipantLock([&] { return DataReaderImplDisAssociateWriter(r, &g); }));
    EXPECT_EQ(0u, r->m_matchedStatus.current_count);
    EXPECT_EQ(1u, r->m_matchedStatus.total_count);
    EXPECT_EQ(0u, r->m_livelinessStatus.alive_count);
    EXPECT_EQ(0u, r->m_livelinessStatus.not_alive_count);
    EXPECT_EQ(0u, r->m_recvQueue.m_writerSampleList->size());
    ASSERT_EQ(1u, r->m_recvQueue.m_instances->size());
    EXPECT_EQ(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, r->m_recvQueue.m_instances->begin()->second->m_instanceState);

    // run(false) reads and leaves the samples in place, run(true) takes them. The read gives two
    // entries: the value and then one without data that reports the change of state and names the
    // writer that left.
    omktest::KeyedTake t(r, 4);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(false));
    ASSERT_EQ(2u, t.p.dataCount);
    EXPECT_EQ(std::string("v"), t.at(0).value);
    EXPECT_FALSE(t.info(1).valid_data);
    EXPECT_EQ(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, t.info(1).instance_state);
    DDS_InstanceHandle_t h;
    GUIDToDDS_InstanceHandle(&g, &h);
    EXPECT_EQ(0, memcmp(h.value, t.info(1).publication_handle.value, 16));
    // Taken after it was read, nothing of the instance is left.
    DDS_SampleInfoSeq_set_length(&t.infos, 0);
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true));
    EXPECT_EQ(0u, r->m_recvQueue.m_instances->size());
    // Unmatching an unknown writer changes nothing.
    EXPECT_EQ(0, underParticipantLock([&] { return DataReaderImplDisAssociateWriter(r, &g); }));
    EXPECT_EQ(0u, r->m_matchedStatus.current_count);
}

TEST_F(MatchFixture, QosUpdateRekeysOnlyTheSetsHoldingTheWriterOrUnmatches)
{
    DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) {
        q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    });
    // Returns an adjustment for the writer's data that carries the given strength, so each match
    // can state its own.
    auto exclusive = [](QN_INT32 strength) {
        return [strength](DDS_PublicationBuiltinTopicData& p) {
            p.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
            p.ownership_strength.value = strength;
        };
    };
    ASSERT_EQ(0, match(r, 1, exclusive(5)));
    ASSERT_EQ(0, match(r, 2, exclusive(7)));
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("a", "1")));
    ASSERT_EQ(0, feed(r, 2, 1, keyedBody("b", "2")));
    GUID_t g1 = writerGuid(1);
    // Writer 1 goes from strength 5 to 8. It has written only instance "a" and writer 2 only
    // instance "b", so just one of the two sets has to change.
    DiscoveredWriterData* changed = writerData(1, exclusive(8));
    EXPECT_EQ(0, underParticipantLock([&] { return DataReaderImplUpdateWriterQos(r, &g1, changed); }));
    for (auto& e : *r->m_recvQueue.m_instances) {
        OwnerStrengthSet* s = e.second->m_relatedWriters;
        // A size of 1 shows that the old entry with strength 5 was replaced and does not linger
        // beside the new one.
        ASSERT_EQ(1u, s->size());
        const OwnerStrengthNode& n = *s->begin();
        if (GUIDCompare(&n.m_writerId, &g1) == 0) {
            EXPECT_EQ(8u, n.m_strengthVal);
        } else {
            EXPECT_EQ(7u, n.m_strengthVal);
        }
    }
    // Now incompatible: dropped, and 1 tells discovery so.
    DiscoveredWriterData* shared = writerData(1);
    EXPECT_EQ(1, underParticipantLock([&] { return DataReaderImplUpdateWriterQos(r, &g1, shared); }));
    EXPECT_EQ(1u, r->m_recvQueue.m_writerSampleList->size());
    // An unmatched writer's update is an association.
    EXPECT_EQ(0, underParticipantLock([&] { return DataReaderImplUpdateWriterQos(r, &g1, changed); }));
    EXPECT_EQ(2u, r->m_recvQueue.m_writerSampleList->size());
}

TEST_F(MatchFixture, MatchedPublicationsAndHistoricalData)
{
    DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    });
    auto reliable = [](DDS_PublicationBuiltinTopicData& p) {
        p.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        p.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    };
    // Writer 2 is matched before writer 1, so the order 1, 2 in the result below comes from the
    // GUIDs and not from the order of matching.
    ASSERT_EQ(0, match(r, 2, reliable));
    ASSERT_EQ(0, match(r, 1, reliable));
    DDS_InstanceHandleSeq lent;
    DDS_InstanceHandleSeq_initialize(&lent);
    DDS_InstanceHandle_t one[1];
    // The lent buffer has room for one handle and cannot grow, while two writers are matched. The
    // loan has to be undone before the sequence is finalized.
    DDS_InstanceHandleSeq_loan_contiguous(&lent, one, 0, 1);
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, DataReaderImplGetMatchedPublications(r, &lent));
    DDS_InstanceHandleSeq_unloan(&lent);
    DDS_InstanceHandleSeq_finalize(&lent);

    DDS_InstanceHandleSeq owned;
    DDS_InstanceHandleSeq_initialize(&owned);
    ASSERT_EQ(DDS_RETCODE_OK, DataReaderImplGetMatchedPublications(r, &owned));
    ASSERT_EQ(2u, DDS_InstanceHandleSeq_get_length(&owned));
    EXPECT_EQ(1, DDS_InstanceHandleSeq_get_reference(&owned, 0)->value[14]); // GUID order
    EXPECT_EQ(2, DDS_InstanceHandleSeq_get_reference(&owned, 1)->value[14]);
    DDS_InstanceHandleSeq_finalize(&owned);

    // No heartbeat yet: the wait runs out; inside a hold of the reader's
    // store lock (as in its listener) it is refused, as nothing could end it.
    DDS_Duration_t wait = {0, 20000000};
    EXPECT_EQ(DDS_RETCODE_TIMEOUT, DataReaderImplWaitForHistoricalData(r, &wait));
    DataReaderImplLockStore(r);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataReaderImplWaitForHistoricalData(r, &wait));
    DataReaderImplUnlockStore(r);
    // Set by hand as if each writer had sent a heartbeat. With this on every matched writer the
    // same wait succeeds.
    for (auto& e : *r->m_recvQueue.m_writerSampleList) {
        e.second->m_hbCounter = 1;
    }
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplWaitForHistoricalData(r, &wait));
    // With default durability the reader has no historical data to wait for, so the call returns
    // at once despite the limit of 1000 s.
    DataReaderImpl* vol = makeReader(keyedTopic);
    DDS_Duration_t forever = {1000, 0};
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplWaitForHistoricalData(vol, &forever));
}

TEST_F(MatchFixture, RemovedEndpointInstanceTurnsNotAliveAndUnknownPublicationIsRefused)
{
    int available = 0;
    // The callback cannot capture the local counter, so it reaches it through this static pointer,
    // set again on each run.
    static int* s_available;
    s_available = &available;
    listener.on_data_available = [](DataReaderImpl*) { (*s_available)++; };
    DataReaderImpl* r = makeReader(keyedTopic, {}, &listener, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_EQ(0, match(r, 1));
    GUID_t endpoint = writerGuid(40);
    // The instance handle is the endpoint's GUID and not one derived from the sample's key, as the
    // removal looks the instance up by that GUID.
    DDS_InstanceHandle_t key;
    GUIDToDDS_InstanceHandle(&endpoint, &key);
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("e", "v"), STATUSINFO_DATA, &key));
    ASSERT_EQ(1, available);
    GUID_t remote = writerGuid(1);
    EXPECT_EQ(0, DataReaderImplBuiltinRemoveEndpoint(r, &remote, &endpoint));
    SubscriptionInstance* inst = r->m_recvQueue.m_instances->find(key)->second;
    EXPECT_NE(DDS_ALIVE_INSTANCE_STATE, inst->m_instanceState);
    // One call came from the sample and the second from the removal, which the application has to
    // learn about as well.
    EXPECT_EQ(2, available);
    GUID_t other = writerGuid(41);
    EXPECT_EQ(0, DataReaderImplBuiltinRemoveEndpoint(r, &remote, &other)); // not held: nothing
    EXPECT_EQ(2, available);

    DDS_PublicationBuiltinTopicData data;
    DDS_PublicationBuiltinTopicDataInitial(&data);
    // Known to discovery and matched: copied; known but not matched: refused.
    DiscoveredWriterData* strong = writerData(1, [](DDS_PublicationBuiltinTopicData& p) { p.ownership_strength.value = 9; });
    DiscoveredWriterData* unmatched = writerData(41);
    // Discovery knows both writers but only writer 1 is matched. The data is given out only if
    // both hold, so emptying the list below makes even the matched writer fail.
    g_discovered = {strong, unmatched};
    DDS_InstanceHandle_t matched;
    GUIDToDDS_InstanceHandle(&remote, &matched);
    EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplGetMatchedPublicationData(r, &data, &matched));
    EXPECT_EQ(9, data.ownership_strength.value);
    DDS_InstanceHandle_t unknown;
    GUIDToDDS_InstanceHandle(&other, &unknown);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataReaderImplGetMatchedPublicationData(r, &data, &unknown));
    g_discovered.clear();
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataReaderImplGetMatchedPublicationData(r, &data, &matched));
    DDS_PublicationBuiltinTopicDataDestroy(&data);
}

TEST_F(MatchFixture, ARejectedSampleIsAskedForAgainUnderTheParticipantLockOnlyWhenRoomIsMade)
{
    DataReaderImpl* r = makeReader(keyedTopic, [](DDS_DataReaderQos& q) {
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // With all history kept and one sample allowed per instance, a second sample for "k" has
        // nowhere to go until the first is taken.
        q.resource_limits.max_samples_per_instance = 1;
    });
    ASSERT_EQ(0, match(r, 1, [](DDS_PublicationBuiltinTopicData& p) { p.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; }));
    g_dpLock = &dp->m_dpRscLock;
    ASSERT_EQ(0, feed(r, 1, 1, keyedBody("k", "1")));
    // The rejection is no error to the caller: the result is still 0, and the flag on the reader
    // remembers that the writer has to be asked again.
    ASSERT_EQ(0, feed(r, 1, 2, keyedBody("k", "2"))); // no room in the instance
    EXPECT_TRUE(r->m_rejectedByInstance);
    const int acks = g_ackNacks;
    // An ordinary read never waits for the participant's lock.
    std::promise<void> held, done;
    // Holds the participant's lock until told to stop, or for 10 s at most. That is longer than
    // the 5 s allowed for the read, so a read that waits for the lock shows up as a timeout
    // instead of passing late.
    std::thread holder([&] {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        held.set_value();
        done.get_future().wait_for(std::chrono::seconds(10));
        QNThreadMutexRelease(&dp->m_dpRscLock);
    });
    // The read starts only once the lock is certainly held; otherwise it could slip through
    // before.
    held.get_future().wait();
    auto reading = std::async(std::launch::async, [&] {
        omktest::KeyedTake t(r, 4);
        return t.run(false);
    });
    EXPECT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(5)));
    done.set_value();
    holder.join();
    EXPECT_EQ(DDS_RETCODE_OK, reading.get());
    // Reading leaves the sample in its place, so no room has been made and nothing is asked for.
    EXPECT_EQ(acks, g_ackNacks);
    // Taking it makes room: the writer is asked again, participant lock first.
    omktest::KeyedTake t(r, 4);
    // Taking the sample frees the one place in the instance. Exactly one ACKNACK follows, and the
    // flag is cleared so that the next take does not ask again.
    ASSERT_EQ(DDS_RETCODE_OK, t.run(true));
    EXPECT_EQ(acks + 1, g_ackNacks);
    EXPECT_TRUE(g_ackUnderParticipantLock);
    EXPECT_FALSE(r->m_rejectedByInstance);
    // The lock belongs to a participant that goes away with the fixture, so the pointer must not
    // outlast the test.
    g_dpLock = nullptr;
}

}  // namespace
