// The writer's enable (derived settings, prebuilt headers), its lifecycle and
// QoS changes, and the matching of synthetic remote readers with real send
// records toward 127.0.0.1.
#include "DataWriterTestSupport.h"

#include <string.h>

#include "QNSedp.h"

namespace {

// One locator that the stubbed discovery answer hands to a writer: its RTPS kind, and whether it
// goes into the multicast or the unicast list.
struct Loc {
    QN_INT32 kind;
    bool multicast;
};
// Read each time a writer is enabled, so a test must set it before it creates the writer. It is
// shared by every test in this program, hence a test that changes it has to put this single
// unicast entry of kind 1 back.
std::vector<Loc> g_locators = {{1, false}};

}  // namespace

// Discovery's answer for every writer enabled in this program.
QN_INT32 QNSedpGetLocalWriterLocators(QNSedp*, DataWriterImpl*, LocatorList_t* unicast, LocatorList_t* multicast)
{
    // Address and port are the same for every entry, so only the kind and the list chosen can
    // influence the settings the writer derives.
    const QN_UINT8 any[16] = {0};
    for (const Loc& l : g_locators) {
        LocatorListInsert(l.multicast ? multicast : unicast, l.kind, 7400, any);
    }
    return 0;
}

namespace {

using dwtest::Fixture;
using dwtest::MakeReader;
using dwtest::Reader;

// Bytes in memory order, two lowercase digits each. Character offsets in the result are therefore
// twice the byte offsets: substr(24, 8) shows bytes 12 to 15.
std::string Hex(const void* p, size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        const QN_UINT8 b = ((const QN_UINT8*)p)[i];
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// The fragment length is derived when a writer is enabled, so each case needs a new writer. The
// table expects a multicast locator to count as UDP whatever its kind, several locators to give
// the smallest bound, and kind 64 to leave the configured default in force.
TEST_F(Fixture, FragmentLengthFollowsEveryLocator)
{
    const QN_UINT32 frag = 0x400000;  // the writer configuration's default
    const QNDDSSystemConfig& c = g_qnddsSysConfig;
    // The smaller of the transport's bound and the default, less 512 bytes. A bound of 65536 would
    // give 65024; one above 0x400000 would give 4194304 - 512 = 4193792.
    auto lim = [&](QN_UINT32 b) { return (b < frag ? b : frag) - 512; };
    struct Case {
        std::vector<Loc> locators;
        QN_UINT32 expected;
    } cases[] = {
        {{{1, false}}, lim(c.m_udpMaxPacketLength)},
        {{{8, false}}, lim(c.m_tcpMaxPacketLength)},
        {{{8, true}}, lim(c.m_udpMaxPacketLength)},
        {{{0x1000000, false}}, lim(c.m_shmemMaxPacketLength)},
        {{{0x1000000, true}}, lim(c.m_udpMaxPacketLength)},
        {{{8, false}, {1, false}}, lim(c.m_udpMaxPacketLength < c.m_tcpMaxPacketLength ? c.m_udpMaxPacketLength
                                                                                      : c.m_tcpMaxPacketLength)},
        {{{64, false}}, frag - 512},
    };
    for (const Case& k : cases) {
        g_locators = k.locators;
        DataWriterImpl* dw = make(bytesTopic);
        ASSERT_NE(nullptr, dw);
        EXPECT_EQ(ENABLED, dw->entity.m_enabled);
        EXPECT_EQ(k.expected, dw->statistic.fragmentLength);
        EXPECT_EQ(DWT_APPLICATION_DEFINED, dw->statistic.writerType);
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    }
    // Later tests in the same process rely on the plain UDP answer.
    g_locators = {{1, false}};
    // Builtin writers over UDP: the fixed bound.
    QNSedp* sedp = dp->m_sedp;
    ASSERT_NE(nullptr, sedp->m_pubWriter);
    EXPECT_EQ(65408u - 512u, sedp->m_pubWriter->statistic.fragmentLength);
    EXPECT_EQ(DWT_BUILTIN_PUBLICATIONS, sedp->m_pubWriter->statistic.writerType);
}

// The interval follows the history depth divided by the heartbeats wanted per full history: 100 /
// 4 = 25, while 1000 / 4 = 250 is held at 32. Zero heartbeats per history also gives 32, and
// KEEP_ALL without a sample limit gives 1, a heartbeat on each sample.
TEST_F(Fixture, PiggybackIntervalAndHeartbeatPeriods)
{
    struct Case {
        QN_INT32 perMax;
        DDS_HistoryQosPolicyKind kind;
        QN_INT32 depth;
        QN_UINT32 expected;
    } cases[] = {
        {0, DDS_KEEP_LAST_HISTORY_QOS, 1, 32},
        {4, DDS_KEEP_LAST_HISTORY_QOS, 100, 25},
        {4, DDS_KEEP_LAST_HISTORY_QOS, 1000, 32},
        {4, DDS_KEEP_ALL_HISTORY_QOS, 1, 1},
    };
    for (const Case& k : cases) {
        DataWriterImpl* dw = make(bytesTopic, [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.history.kind = k.kind;
            q.history.depth = k.depth;
            // -1 is DDS's "unlimited". A finite limit below the depth would make the QoS
            // inconsistent, and the case with depth 1000 could not be enabled.
            q.resource_limits.max_samples = -1;
            q.resource_limits.max_samples_per_instance = -1;
            q.protocol.rtps_reliable_writer.heartbeats_per_max_samples = k.perMax;
            // Zero periods are accepted but not used as they are: the writer falls back to 1000
            // for both, and still gets its heartbeat timer event.
            q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 0};
            q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 0};
        });
        ASSERT_NE(nullptr, dw);
        ASSERT_EQ(ENABLED, dw->entity.m_enabled) << k.depth;
        EXPECT_EQ(k.expected, dw->statistic.hbInfo.piggybackHBSamples) << k.perMax << " " << k.depth;
        // The countdown starts at the full interval, so the first piggybacked heartbeat is not
        // sent early.
        EXPECT_EQ(k.expected, dw->statistic.hbInfo.nextPiggybackHBSamplesLeft);
        EXPECT_EQ(1000u, dw->statistic.hbPeriod);
        EXPECT_EQ(1000u, dw->statistic.fastHbPeriod);
        EXPECT_NE(nullptr, dw->heartbeatTimerEvent);
        EXPECT_TRUE(dw->statistic.reliableWriter);
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    }
}

// Compares the headers prepared at enable with their wire bytes. A wrong byte here would be
// repeated in whatever is sent with that header.
TEST_F(Fixture, PrebuiltHeadersOfUserAndBuiltinWriters)
{
    DataWriterImpl* dw = make(bytesTopic);
    ASSERT_NE(nullptr, dw);
    SampleManager* sm = dw->sampleManager;
    ASSERT_NE(nullptr, sm);
    // The expected strings below spell out little-endian fields, so they hold for a little-endian
    // writer only.
    ASSERT_TRUE(dw->statistic.littleEndian);
    // The 20 bytes of an RTPS header: 4 of magic, 2 of version (2.1), 2 of vendor id and the
    // 12-byte GUID prefix.
    EXPECT_EQ("52545053" "0201" + Hex(&VENDORID_QN, 2) + Hex(&dw->guid.m_prefix, 12), Hex(sm->rtpsHeader.content, 20));
    // Encapsulation identifier 0x0001, little-endian CDR, followed by two option bytes of zero.
    EXPECT_EQ("00010000", Hex(sm->encapsulationHeader.content, 4));
    EXPECT_EQ("01000000", Hex(sm->inlineQosSentinel.content, 4));
    // Two inline QoS parameters of 12 bytes each: a 2-byte id, a 2-byte length of 8, then the
    // value. The second header thus starts at byte 12, which is character 24.
    const std::string pres = Hex(sm->inlineQosPresentation.content, 24);
    EXPECT_EQ("21000800", pres.substr(0, 8));
    EXPECT_EQ("56000800", pres.substr(24, 8));
    // Byte 16 is where the second parameter's value begins, 12 + 4. The writer keeps a pointer
    // into the sample manager's buffer, so it is valid only as long as that manager lives.
    EXPECT_EQ((void*)(sm->inlineQosPresentation.content + 16), (void*)dw->coherentSetSnLoc);
    // With no reader matched there is no single addressee, so data is addressed to the unknown
    // entity id.
    EXPECT_EQ(0, memcmp(&ENTITYID_UNKNOWN, &dw->remoteReaderId, 4));
    EXPECT_NE(nullptr, dw->nokeyInst);  // DDS_Bytes has no key
    EXPECT_EQ(0, memcmp(dw->noRtpsDataHeader.protocolHeader.magic, "QNNORTPS", 8));

    QNSedp* sedp = dp->m_sedp;
    // The discovery writers send parameter lists, identifier 0x0003 (PL_CDR little endian). The
    // message writer checked after them sends plain CDR like a user writer.
    for (DataWriterImpl* b : {sedp->m_pubWriter, sedp->m_subWriter, sedp->m_topicWriter}) {
        ASSERT_NE(nullptr, b);
        ASSERT_NE(nullptr, b->sampleManager);
        EXPECT_EQ("00030000", Hex(b->sampleManager->encapsulationHeader.content, 4));
    }
    ASSERT_NE(nullptr, sedp->m_msgWriter);
    EXPECT_EQ("00010000", Hex(sedp->m_msgWriter->sampleManager->encapsulationHeader.content, 4));
}

TEST_F(Fixture, EnableAndQosLifecycle)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.history.depth = 3; });
    ASSERT_NE(nullptr, dw);
    ASSERT_EQ(ENABLED, dw->entity.m_enabled);
    SampleManager* sm = dw->sampleManager;
    // Enabling twice is allowed and must do nothing: a rebuilt sample manager would lose the
    // history held by the first one.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterEnable(dw));
    EXPECT_EQ(sm, dw->sampleManager);  // nothing rebuilt

    DDS_DataWriterQos q;
    // The structure has to be initialised before DataWriterGetQos fills it, and is released by the
    // matching destroy call below.
    DDS_DefaultDataWriterQosInitial(&q);
    ASSERT_EQ(DDS_RETCODE_OK, DataWriterGetQos(dw, &q));
    // Setting unchanged values is accepted even though some of these policies are immutable by
    // now: only a real difference is refused.
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterSetQos(dw, &q));
    q.history.depth = 9;
    // The history depth is fixed once the writer is enabled. The refusal must leave the writer's
    // own QoS as it was, still 3.
    EXPECT_EQ(DDS_RETCODE_IMMUTABLE_POLICY, DataWriterSetQos(dw, &q));
    EXPECT_EQ(3, dw->qos.history.depth);
    // Back to the value in force; otherwise the depth would get the next call refused as well and
    // hide the result for the deadline.
    q.history.depth = 3;
    q.deadline.period = DDS_Duration_t{1, 0};
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterSetQos(dw, &q));
    // The deadline may change on an enabled writer. Going from none to one second has to switch
    // the check on and create its timer event as part of the call.
    EXPECT_TRUE(dw->statistic.deadlineCheck);
    EXPECT_NE(nullptr, dw->deadlineTimerEvent);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DataWriterSetQos(nullptr, &q));
    DDS_DataWriterQosDestroy(&q);

    // Deleted while enabled: the record waits for its timer event; the
    // publisher deleted right after completes it at once.
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeletePublisher(dp, pub));
    // The publisher is gone, so the fixture must not keep a pointer to it.
    pub = nullptr;
}

TEST_F(Fixture, EnableRefusedUnderDisabledPublisherOrWithoutBatchTimer)
{
    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    // Writers created under this publisher stay disabled until DataWriterEnable is called, which
    // lets the test edit their QoS fields directly and try several failing enables on one writer.
    pq.entity_factory.autoenable_created_entities = false;
    PublisherImpl* manual = DomainParticipantCreatePublisher(dp, &pq, nullptr, 0);
    DDS_PublisherQosDestroy(&pq);
    ASSERT_NE(nullptr, manual);
    DataWriterImpl* dw = make(bytesTopic, nullptr, manual);
    ASSERT_NE(nullptr, dw);
    EXPECT_EQ(NOT_ENABLED, dw->entity.m_enabled);

    // A batching writer whose publisher has no batch timer for it.
    dw->qos.batch.enable = true;
    dw->qos.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
    manual->qos.asynchronous_publisher.disable_asynchronous_batch = true;
    EXPECT_EQ(DDS_RETCODE_ERROR, DataWriterEnable(dw));
    EXPECT_EQ(NOT_ENABLED, dw->entity.m_enabled);
    // A failed enable leaves no half-built state behind, so the same writer can be enabled later.
    EXPECT_EQ(nullptr, dw->sampleManager);
    // Batching off again, so that the next refusal can come only from the disabled publisher.
    dw->qos.batch.enable = false;

    const EntityEnableStatus was = manual->entity.m_enabled;
    // A writer cannot be enabled before its publisher. The state is put back right after the
    // check, and the same call then succeeds.
    manual->entity.m_enabled = NOT_ENABLED;
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, DataWriterEnable(dw));
    manual->entity.m_enabled = was;
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterEnable(dw));
    EXPECT_EQ(ENABLED, dw->entity.m_enabled);
    EXPECT_EQ(DDS_RETCODE_OK, DataWriterEnable(dw));
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(manual, dw));
}

struct MatchFixture : Fixture {
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the base works with this domain.
        domain = 71;
        Fixture::SetUp();
    }
};

// Goes through the outcomes of matching: 1 when the partitions differ, -103 when the QoS is
// incompatible, and 0 when the reader is matched or was already.
TEST_F(MatchFixture, PartitionAndQosChecks)
{
    dwtest::UdpReceiver rx;
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) {
        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        q.deadline.period = DDS_Duration_t{10, 0};
    });
    ASSERT_EQ(ENABLED, dw->entity.m_enabled);
    RemoteReaderList* rl = dw->remoteReaders;

    Reader other;
    MakeReader(other, 9, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    const char* name = "elsewhere";
    DDS_String s = (DDS_String)name;
    DDS_StringSeq_append_autosize(&other.rd->m_dcpsSubData.partition.name, &s);
    // Differing partitions are not a QoS conflict: the reader is simply not matched, and the
    // incompatible-QoS status stays untouched.
    EXPECT_EQ(1, DataWriterMatchReader(dw, &other.guid, other.rd));
    EXPECT_EQ(0u, rl->besteffortReaders.size());
    EXPECT_EQ(0, dw->offeredIncompatibleQosStatus.total_count);

    Reader strict;
    MakeReader(strict, 9, 2, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    strict.rd->m_dcpsSubData.deadline.period = DDS_Duration_t{1, 0};
    // Two policies fail here: the reader wants reliability from a best-effort writer, and a
    // deadline of 1 s where 10 s is offered. The status still counts one reader, not two failures,
    // and names the deadline, DDS policy id 4.
    EXPECT_EQ(-103, DataWriterMatchReader(dw, &strict.guid, strict.rd));
    EXPECT_EQ(1, dw->offeredIncompatibleQosStatus.total_count);
    EXPECT_EQ(4, dw->offeredIncompatibleQosStatus.last_policy_id);
    // The 2 is a position in the sequence of policy counts, not a policy id.
    EXPECT_EQ(1, DDS_QosPolicyCountSeq_get_reference(&dw->offeredIncompatibleQosStatus.policies, 2)->count);
    EXPECT_EQ(0u, rl->reliableReaders.size());

    Reader ok;
    MakeReader(ok, 9, 3, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    EXPECT_EQ(0, DataWriterMatchReader(dw, &ok.guid, ok.rd));
    // Discovery may announce a reader more than once. The repeat succeeds without adding a second
    // record, endpoint or match count.
    EXPECT_EQ(0, DataWriterMatchReader(dw, &ok.guid, ok.rd));
    EXPECT_EQ(1u, rl->besteffortReaders.size());
    ASSERT_EQ(1u, rl->endpointsList.size());
    EXPECT_EQ(1u, rl->endpointsList.front().sendInfos.size());
    EXPECT_EQ(1, dw->publicationMatchedStatus.current_count);
    // While exactly one reader is matched, data is addressed to it by its own entity id.
    EXPECT_EQ(0, memcmp(&ok.guid.m_entityId, &dw->remoteReaderId, 4));

    // A QoS update that turns incompatible unmatches.
    ok.rd->m_dcpsSubData.deadline.period = DDS_Duration_t{1, 0};
    // The result 1 means the update removed the match: the reader now asks for 1 s against the 10
    // s offered. Its endpoint goes too, so the dismatch that follows finds nothing and returns -2.
    EXPECT_EQ(1, DataWriterImplUpdateReaderQos(dw, &ok.guid, ok.rd));
    EXPECT_EQ(0u, rl->besteffortReaders.size());
    EXPECT_EQ(0u, rl->endpointsList.size());
    EXPECT_EQ(-2, DataWriterDismatchReader(dw, &ok.guid));
    EXPECT_EQ(-21, DataWriterImplUpdateReaderQos(dw, nullptr, ok.rd));
}

// ackedSN holds the next number the reader still needs. After ten samples, a volatile reader
// starts at 11 and is owed nothing old, while a transient-local one starts at 1 and is owed all
// ten.
TEST_F(MatchFixture, LateJoinersStartWhereTheirDurabilitySays)
{
    struct Case {
        DDS_DurabilityQosPolicyKind writer;
        DDS_DurabilityQosPolicyKind reader;
        QN_INT64 expected;
    } cases[] = {
        {DDS_VOLATILE_DURABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, 11},
        {DDS_TRANSIENT_LOCAL_DURABILITY_QOS, DDS_TRANSIENT_LOCAL_DURABILITY_QOS, 1},
    };
    // Raised for each reader, so that the two cases never share a GUID.
    QN_UINT8 key = 1;
    for (const Case& k : cases) {
        DataWriterImpl* dw = make(bytesTopic, [&](DDS_DataWriterQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.durability.kind = k.writer;
            // Deep enough to keep all ten samples; with a smaller depth the transient-local case
            // would have lost the first ones before the reader came.
            q.history.depth = 100;
        });
        ASSERT_EQ(ENABLED, dw->entity.m_enabled);
        DDS_Bytes b;
        QN_UINT8 data[4] = {1, 2, 3, 4};
        DDS_OctetSeq_from_array(&b.value, data, 4);
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(DDS_RETCODE_OK, DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE));
        }
        DDS_OctetSeq_finalize(&b.value);
        Reader r;
        MakeReader(r, 5, key++, DDS_RELIABLE_RELIABILITY_QOS, k.reader);
        ASSERT_EQ(0, DataWriterMatchReader(dw, &r.guid, r.rd));
        ReadersMap::iterator it = dw->remoteReaders->reliableReaders.find(r.guid);
        ASSERT_NE(dw->remoteReaders->reliableReaders.end(), it);
        EXPECT_EQ(k.expected, it->second->ackedSN.qpart);
        // One entry for each matched reliable reader, from which the lowest acknowledged number
        // can be taken.
        EXPECT_EQ(1u, dw->remoteReaders->ackedSeqNums.size());
        EXPECT_FALSE(dw->statistic.noHistoryCache);
        EXPECT_EQ(0, DataWriterDismatchReader(dw, &r.guid));
        // With its last reliable reader gone, a volatile writer has nobody to keep samples for. A
        // transient-local one must go on keeping them for readers yet to come.
        EXPECT_EQ(k.writer == DDS_VOLATILE_DURABILITY_QOS, dw->statistic.noHistoryCache);
        EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
    }
}

// Neither reader brings a locator of its own, so both are reached through one endpoint that stands
// for their participant and is counted by reference.
TEST_F(MatchFixture, ReadersWithoutLocatorsShareTheirParticipantsEndpoint)
{
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; });
    ASSERT_EQ(ENABLED, dw->entity.m_enabled);
    RemoteReaderList* rl = dw->remoteReaders;
    Reader a, b;
    MakeReader(a, 7, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    MakeReader(b, 7, 2, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &a.guid, a.rd));
    EXPECT_EQ(0, memcmp(&a.guid.m_entityId, &dw->remoteReaderId, 4));
    ASSERT_EQ(0, DataWriterMatchReader(dw, &b.guid, b.rd));
    // Two readers behind the writer: the entity id has to be the unknown one, or the second reader
    // would ignore the data.
    EXPECT_EQ(0, memcmp(&ENTITYID_UNKNOWN, &dw->remoteReaderId, 4));
    ASSERT_EQ(1u, rl->endpointsList.size());
    RemoteDREndpoint* ep = &rl->endpointsList.front();
    EXPECT_EQ(2u, ep->refCount);
    EXPECT_EQ(0, memcmp(&ENTITYID_PARTICIPANT, &ep->guid.m_entityId, 4));
    EXPECT_EQ(2, dw->publicationMatchedStatus.current_count);

    EXPECT_EQ(0, DataWriterDismatchReader(dw, &a.guid));
    // The first dismatch only drops a reference, since the best-effort reader still sends through
    // this endpoint. The second one, below, removes it.
    EXPECT_EQ(1u, rl->endpointsList.size());
    EXPECT_EQ(1u, rl->endpointsList.front().refCount);
    EXPECT_TRUE(dw->statistic.noHistoryCache);  // the last reliable reader went
    // Back to one reader, so its own entity id is used again.
    EXPECT_EQ(0, memcmp(&b.guid.m_entityId, &dw->remoteReaderId, 4));
    EXPECT_EQ(0, DataWriterDismatchReader(dw, &b.guid));
    EXPECT_EQ(0u, rl->endpointsList.size());
    EXPECT_EQ(0, dw->publicationMatchedStatus.current_count);
    EXPECT_EQ(-2, DataWriterDismatchReader(dw, &b.guid));

    // Readers left matched are released by the writer's deletion.
    ASSERT_EQ(0, DataWriterMatchReader(dw, &a.guid, a.rd));
    EXPECT_EQ(DDS_RETCODE_OK, PublisherDeleteDataWriter(pub, dw));
}

// Best-effort and reliable readers are recorded in separate maps, so a twin with the same GUID but
// the other reliability is caught only at its endpoint. By then it must be taken back out of the
// reliable map and the acknowledgement records.
TEST_F(MatchFixture, OwnEndpointTwiceIsRefusedAndTakenBack)
{
    dwtest::UdpReceiver rx;
    DataWriterImpl* dw = make(bytesTopic, [](DDS_DataWriterQos& q) { q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; });
    RemoteReaderList* rl = dw->remoteReaders;
    Reader a, twin;
    MakeReader(a, 8, 1, DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    MakeReader(twin, 8, 1, DDS_RELIABLE_RELIABILITY_QOS, DDS_VOLATILE_DURABILITY_QOS, rx.port);
    ASSERT_EQ(0, DataWriterMatchReader(dw, &a.guid, a.rd));
    // The same GUID as a reliable reader: its endpoint exists, nothing stays recorded.
    EXPECT_EQ(-8, DataWriterMatchReader(dw, &twin.guid, twin.rd));
    EXPECT_EQ(0u, rl->reliableReaders.size());
    // An entry left here would belong to a reader that never acknowledges, and would hold back the
    // writer's acknowledged mark.
    EXPECT_EQ(0u, rl->ackedSeqNums.size());
    // The reader matched first is not affected by the refusal.
    EXPECT_EQ(1u, rl->besteffortReaders.size());
}

}  // namespace
