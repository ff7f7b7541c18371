// The reader's sample store: capacity and purging, the free list, instance
// reclaiming at max_instances, and the lists it chains nodes through.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "DataReaderImpl.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"

// The stub below writes these and the test of rejected samples reads them. They are file-wide and
// outlive a test, so that test sets the count to zero first; the writer is the one from the last
// call.
static int g_ackNacks = 0;
static WriterSampleList* g_ackNackWriter = NULL;

// Stands in for the reliable reader's ACKNACK: the store's call is recorded.
QN_INT32 DataReaderImplSendAckNack(DataReaderImpl*, WriterSampleList* writer)
{
    g_ackNacks++;
    g_ackNackWriter = writer;
    return 0;
}

namespace {

// Handles made here differ in the last byte of the value alone, so handleOf(1) sorts before
// handleOf(2). The capacity test relies on that order to know which instance is purged first.
DDS_InstanceHandle_t handleOf(QN_UINT8 b)
{
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    h.value[15] = b;
    h.valid = 1;
    return h;
}

// A reader reduced to what the sample store needs: zeroed memory, a pool and a QoS. The pool is a
// direct member, so it is destroyed after the destructor body, and the cleanup there still finds
// m_memPool valid.
struct Store {
    QNMemPool pool{false, 0};
    DataReaderImpl* r;

    Store(bool keyed, int maxSamples, int initial, DDS_HistoryQosPolicyKind kind = DDS_KEEP_LAST_HISTORY_QOS,
          int maxInstances = -1)
    {
        r = (DataReaderImpl*)QNMalloc(NULL, sizeof(DataReaderImpl));
        memset((void*)r, 0, sizeof(*r));
        r->m_hasKey = keyed;
        r->m_memPool = &pool;
        // Defaults come first, so that the assignments after it have the last word. A limit of -1
        // means no limit: the free-list test passes it for max_samples and sees a capacity of
        // 4294967295.
        DDS_DefaultDataReaderQosInitial(&r->m_qos);
        r->m_qos.history.kind = kind;
        r->m_qos.resource_limits.max_samples = maxSamples;
        r->m_qos.resource_limits.initial_samples = initial;
        r->m_qos.resource_limits.max_instances = maxInstances;
        EXPECT_EQ(ReceivedSampleQueueInitial(r, &r->m_qos), 0);
    }
    ~Store()
    {
        // The store is taken down while its QoS and the reader's memory still exist. The reader
        // came from QNMalloc with a NULL pool, so it goes back the same way and not through the
        // member pool.
        ReceivedSampleQueueCleanup(r);
        DDS_DataReaderQosDestroy(&r->m_qos);
        QNDealloc(NULL, r);
    }

    // Creates the instance when it is absent, so a call with a new key changes the store; a test
    // that must just look uses find on the map. At the instance limit, creation either drops a
    // reclaimable instance or gives NULL. With 1 and 2 at a limit of 2, asking for 3 leaves 2 and
    // 3, or leaves 1 and 2.
    SubscriptionInstance* instance(QN_UINT8 key)
    {
        if (!r->m_hasKey) {
            return r->m_recvQueue.m_nokeyInstance;
        }
        DDS_InstanceHandle_t h = handleOf(key);
        InstanceMap::iterator it = r->m_recvQueue.m_instances->find(h);
        if (it != r->m_recvQueue.m_instances->end()) {
            return it->second;
        }
        SubscriptionInstance* inst = SubscriptionInstanceNew(r, &h);
        if (inst != NULL) {
            (*r->m_recvQueue.m_instances)[h] = inst;
        }
        return inst;
    }

    // Stores a sample the way acceptance does: stored list, instance list, unread.
    DataSampleNode* store(QN_UINT8 key)
    {
        SubscriptionInstance* inst = instance(key);
        if (inst == NULL) {
            return NULL;
        }
        // The instance is made before the loan, so when the loan fails and NULL is returned, a new
        // instance stays in the map without a sample.
        DataSampleNode* n = DataSampleNodeMgrLoanSample(r, 1);
        if (n == NULL) {
            return NULL;
        }
        n->m_info.instance_handle = inst->m_handle;
        n->m_info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
        n->m_ownerInstance = inst;
        DataReaderImplInsertToSampleList(&r->m_recvQueue.m_storedSampleList, n);
        // For a reader without a key the sample is linked on the stored list alone; the list of
        // its single instance is left as it is.
        if (r->m_hasKey) {
            DataReaderImplInsertToInstanceSampleList(&inst->m_samples, n);
        }
        inst->m_notReadStateSampleNum++;
        return n;
    }

    std::vector<DataSampleNode*> stored() const
    {
        std::vector<DataSampleNode*> v;
        for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != NULL; n = n->m_nextStoredSample) {
            v.push_back(n);
        }
        return v;
    }
    DataSampleNodeMgr& mgr() { return r->m_recvQueue.m_dataSampleMgr; }
};

TEST(ReceivedSampleQueue, LoanBeyondCapacityPurgesOldestUnloanedOfFirstInstance)
{
    struct Case {
        const char* name;
        DDS_HistoryQosPolicyKind kind;
        bool loanAll;
        bool succeeds;
    } cases[] = {
        {"keep last purges", DDS_KEEP_LAST_HISTORY_QOS, false, true},
        {"keep all refuses", DDS_KEEP_ALL_HISTORY_QOS, false, false},
        {"all on loan refuses", DDS_KEEP_LAST_HISTORY_QOS, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s(true, 3, 0, c.kind);
        // Handle 2 is stored first so that the oldest sample overall and the oldest sample of the
        // first instance are different nodes. Purging by arrival alone would remove b2 and fail
        // the check on the stored list.
        DataSampleNode* b2 = s.store(2);
        DataSampleNode* a1 = s.store(1);
        DataSampleNode* c1 = s.store(1);
        ASSERT_TRUE(b2 && a1 && c1);
        a1->m_loaned = c.loanAll;
        b2->m_loaned = c.loanAll;
        c1->m_loaned = c.loanAll;
        EXPECT_EQ(s.mgr().m_curAvailSampleNum, 0u);
        DataSampleNode* fourth = s.store(3);
        EXPECT_EQ(fourth != NULL, c.succeeds);
        if (c.succeeds) {
            // Handle 1 orders first: its oldest sample went, handle 2's stays.
            EXPECT_EQ(s.stored(), (std::vector<DataSampleNode*>{b2, c1, fourth}));
            EXPECT_EQ(s.instance(1)->m_notReadStateSampleNum, 1u);
            EXPECT_EQ(s.instance(1)->m_samples.m_curSamplesNum, 1u);
        } else {
            EXPECT_EQ(s.stored(), (std::vector<DataSampleNode*>{b2, a1, c1}));
            EXPECT_EQ(s.mgr().m_curAvailSampleNum, 0u);
        }
        for (DataSampleNode* n : s.stored()) {
            n->m_loaned = 0;
        }
    }
}

TEST(ReceivedSampleQueue, PurgeSkipsLoanedSamplesAndReportsShortfall)
{
    Store s(true, 10, 0);
    DataSampleNode* a = s.store(1);
    DataSampleNode* b = s.store(1);
    s.store(2);
    a->m_loaned = 1;
    // The nil handle names no single instance: b and the sample of handle 2 both go, and the
    // loaned a stays. Three were asked for and two were freed, yet the result is -3: on a
    // shortfall it is the negated request, not the number missing.
    EXPECT_EQ(DataReaderPurgeSampleBuffer(s.r, &DDS_HANDLE_NIL_NATIVE, 3), -3);
    EXPECT_EQ(s.stored(), (std::vector<DataSampleNode*>{a}));
    (void)b;
    a->m_loaned = 0;

    Store n(false, 10, 0);
    n.store(0);
    EXPECT_EQ(DataReaderPurgeSampleBuffer(n.r, &DDS_HANDLE_NIL_NATIVE, 2), -2);
    EXPECT_TRUE(n.stored().empty());
    Store all(false, 10, 0, DDS_KEEP_ALL_HISTORY_QOS);
    all.store(0);
    EXPECT_EQ(DataReaderPurgeSampleBuffer(all.r, &DDS_HANDLE_NIL_NATIVE, 1), -1);
    EXPECT_EQ(all.stored().size(), 1u);
}

TEST(ReceivedSampleQueue, FreeListKeepsInitialSamplesNodesAndUnlimitedCapacity)
{
    Store s(false, -1, 2);
    EXPECT_EQ(s.mgr().m_curFreeSampleNum, 2u);
    EXPECT_EQ(s.mgr().m_curAvailSampleNum, 4294967295u);
    DataSampleNode* n[3];
    // Two loans are served from the two initial nodes and the third needs a new one. On return the
    // free list is filled up to initial_samples again, so it ends at 2 and not 3, and n[2],
    // returned last, is not among the nodes reused.
    for (DataSampleNode*& x : n) {
        x = DataSampleNodeMgrLoanSample(s.r, 1);
        ASSERT_NE(x, nullptr);
    }
    EXPECT_EQ(s.mgr().m_curFreeSampleNum, 0u);
    for (DataSampleNode* x : n) {
        DataSampleNodeMgrReturnSample(s.r, x);
    }
    EXPECT_EQ(s.mgr().m_curFreeSampleNum, 2u);
    EXPECT_EQ(s.mgr().m_curAvailSampleNum, 4294967295u);
    // A reused node comes back with its partial mark cleared.
    DataSampleNode* again = DataSampleNodeMgrLoanSample(s.r, 1);
    EXPECT_TRUE(again == n[0] || again == n[1]);
    // Capacity stands at 4294967294 after the loan above. The partial return leaves it there, and
    // returning the gap marker, which was not loaned as a node, gives the missing one back.
    again->m_isPartialSample = 1;
    DataSampleNodeMgrReturnSample(s.r, again); // a partial node gives no capacity back
    EXPECT_EQ(s.mgr().m_curAvailSampleNum, 4294967294u);
    DataSampleNodeMgrReturnSample(s.r, DATA_SAMPLE_NODE_GAP_MARKER);
    EXPECT_EQ(s.mgr().m_curAvailSampleNum, 4294967295u);
    EXPECT_FALSE(DataSampleNodeMgrLoanSample(s.r, 1)->m_isPartialSample);
}

TEST(ReceivedSampleQueue, MaxInstancesReclaimsOnlyAReadInstanceWithoutWriters)
{
    // Reclaiming needs three things at once: the state is no-writers, the not-alive node has been
    // read, and no sample is held. Each failing row breaks one of them.
    struct Case {
        const char* name;
        DDS_InstanceStateKind state;
        DDS_SampleStateKind notAliveRead;
        bool holdsSample;
        bool reclaimed;
    } cases[] = {
        {"no writers, read", DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, DDS_READ_SAMPLE_STATE, false, true},
        {"no writers, unread", DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, DDS_NOT_READ_SAMPLE_STATE, false, false},
        {"no writers, holds a sample", DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, DDS_READ_SAMPLE_STATE, true, false},
        {"disposed, read", DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE, DDS_READ_SAMPLE_STATE, false, false},
        {"alive", DDS_ALIVE_INSTANCE_STATE, DDS_READ_SAMPLE_STATE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s(true, 10, 0, DDS_KEEP_LAST_HISTORY_QOS, 2);
        ASSERT_NE(s.store(1), nullptr);
        ASSERT_NE(s.store(2), nullptr);
        SubscriptionInstance* first = s.instance(1);
        // Purging one sample empties the instance, while purging zero leaves its sample in place.
        DataReaderImplPurgeInstanceSamples(s.r, first, c.holdsSample ? 0 : 1);
        first->m_instanceState = c.state;
        first->m_notAliveNode->m_info.sample_state = c.notAliveRead;
        SubscriptionInstance* third = s.instance(3);
        EXPECT_EQ(third != NULL, c.reclaimed);
        EXPECT_EQ(s.r->m_recvQueue.m_instances->size(), 2u);
        bool firstGone = s.r->m_recvQueue.m_instances->find(handleOf(1)) == s.r->m_recvQueue.m_instances->end();
        EXPECT_EQ(firstGone, c.reclaimed);
    }
}

TEST(ReceivedSampleQueue, ReturnWhileRejectedByInstanceSendsOneAckNack)
{
    Store s(true, 10, 0);
    DataSampleNode* a = s.store(1);
    DataSampleNode* b = s.store(1);
    WriterSampleList* writer = reinterpret_cast<WriterSampleList*>(0x40);
    a->m_ownerWriter = writer;
    g_ackNacks = 0;
    s.r->m_rejectedByInstance = 1;
    // The first return finds the flag set, sends the ACKNACK to the writer of a and clears the
    // flag, so the second return sends nothing.
    DataSampleNodeMgrReturnSample(s.r, a);
    DataSampleNodeMgrReturnSample(s.r, b);
    EXPECT_EQ(g_ackNacks, 1);
    EXPECT_EQ(g_ackNackWriter, writer);
    EXPECT_FALSE(s.r->m_rejectedByInstance);
    EXPECT_EQ(s.instance(1)->m_notReadStateSampleNum, 0u);
    EXPECT_EQ(s.mgr().m_curAvailSampleNum, 10u);
}

TEST(ReceivedSampleQueue, ReaderWithoutKeyHasOneNilInstance)
{
    Store s(false, 4, 0);
    SubscriptionInstance* only = s.r->m_recvQueue.m_nokeyInstance;
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(s.r->m_recvQueue.m_instances, nullptr);
    EXPECT_FALSE(only->m_handle.valid);
    EXPECT_EQ(only->m_instanceState, DDS_ALIVE_INSTANCE_STATE);
    EXPECT_EQ(only->m_viewState, DDS_NEW_VIEW_STATE);
    DataSampleNode* n = s.store(0);
    EXPECT_EQ(DataReaderImplGetSampleInstance(s.r, n), only);
    // A second tear-down after the first does nothing.
    ReceivedSampleQueueCleanup(s.r);
    ReceivedSampleQueueCleanup(s.r);
    EXPECT_EQ(s.r->m_recvQueue.m_nokeyInstance, nullptr);
    // The QoS is still usable after cleanup, so it brings the store up again and the destructor
    // has a live store to take down.
    EXPECT_EQ(ReceivedSampleQueueInitial(s.r, &s.r->m_qos), 0);
}

TEST(ReceivedSampleQueue, ListsUnlinkEveryPositionAndIgnoreStrangers)
{
    DataSampleNode n[4];
    memset(n, 0, sizeof(n));
    // Removing 0, 1 and 2 covers head, middle and tail. Index 3 is zeroed but not inserted, so it
    // is the stranger: removal gives -1 and all three nodes stay.
    struct Case {
        int remove;
        std::vector<int> left;
    } cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}, {3, {0, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        memset(n, 0, sizeof(n));
        DataSampleList list = {};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(DataReaderImplInsertToSampleList(&list, &n[i]), (QN_UINT32)i + 1);
        }
        EXPECT_EQ(DataReaderImplRemoveFromSampleList(&list, &n[c.remove]), c.remove == 3 ? -1 : 0);
        std::vector<int> left;
        for (DataSampleNode* p = list.m_samples; p != NULL; p = p->m_nextStoredSample) {
            left.push_back((int)(p - n));
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(list.m_curSamplesNum, (QN_UINT32)c.left.size());
        // Removing index 2 must move the tail pointer back to n[1]; a stale tail would make the
        // next insert link behind a removed node.
        EXPECT_EQ(list.m_taills, &n[c.left.back()]);
    }
    DataSampleList one = {};
    DataReaderImplInsertToSampleList(&one, &n[0]);
    EXPECT_EQ(DataReaderImplRemoveFromSampleList(&one, &n[0]), 0);
    EXPECT_TRUE(one.m_samples == NULL && one.m_taills == NULL && one.m_curSamplesNum == 0);

    SubscriptionInstance inst[3];
    memset(inst, 0, sizeof(inst));
    SubscriptionInstanceList il = {};
    for (SubscriptionInstance& i : inst) {
        DataReaderImplInsertToInstanceList(&il, &i);
    }
    EXPECT_EQ(DataReaderImplRemoveFromInstanceList(&il, &inst[1]), 2u);
    // The result here is the number of instances left, so removing one that is already gone gives
    // 2 again, not -1 as with samples.
    EXPECT_EQ(DataReaderImplRemoveFromInstanceList(&il, &inst[1]), 2u);
    EXPECT_EQ(il.m_head->m_nextInstance, &inst[2]);
}

} // namespace
