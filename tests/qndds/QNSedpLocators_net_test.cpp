// Endpoint discovery's locator filter: a local endpoint's own receive
// addresses open transports of its own and are attached to the
// participant's receive threads; its announcement carries only what it adds
// to its participant's locators. A reader that can be reached over no UDP
// path is switched to best effort. The builtin writers' write path is stood
// in for, so the announcements are checked as they reach it.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "NetLocatorInfo.h"
#include "PublisherImpl.h"
#include "QNSedp.h"
#include "QNSedpRemote.h"
#include "QNSpdp.h"
#include "RtpsTestSupport.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

QNSedp* g_sedp = nullptr;
std::vector<rtpstest::Bytes> g_writerData;  // DATA(w) bodies as serialized
std::vector<DDS_ReliabilityQosPolicyKind> g_readerReliability;
std::vector<bool> g_writerDisposed;
DDS_ReturnCode_t g_failWrites = DDS_RETCODE_OK;

}  // namespace

DDS_ReturnCode_t DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t*)
{
    if (g_failWrites != DDS_RETCODE_OK) {
        return g_failWrites;
    }
    if (g_sedp != nullptr && writer == g_sedp->m_pubWriter) {
        rtpstest::Out out(4096);
        EXPECT_EQ(0, DiscoveredWriterDataSerialize((const DiscoveredWriterData*)sample, &out.mb, true, nullptr));
        g_writerData.push_back(out.bytes());
    } else if (g_sedp != nullptr && writer == g_sedp->m_subWriter) {
        g_readerReliability.push_back(((const DiscoveredReaderData*)sample)->m_dcpsSubData.reliability.kind);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DataWriterDispose(DataWriterImpl* writer, const void*, const DDS_InstanceHandle_t*)
{
    if (g_sedp != nullptr && writer == g_sedp->m_pubWriter) {
        g_writerDisposed.push_back(true);
    }
    return DDS_RETCODE_OK;
}

namespace {

const QN_UINT8 kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};

// Ports of their own, clear of the participants' standard ports and of the
// ports the system picks, where another test's socket could take one first.
// (Readers use 27313 to 27315, one each: a released port is not at once free again.)
enum : QN_UINT32 { kSharedPort = 27311, kOwnPort = 27312 };

// The parameters of one little-endian parameter list, by id, in order.
std::vector<std::pair<QN_UINT16, rtpstest::Bytes>> parameters(const rtpstest::Bytes& b)
{
    std::vector<std::pair<QN_UINT16, rtpstest::Bytes>> out;
    size_t at = 0;
    while (at + 4 <= b.size()) {
        QN_UINT16 id = (QN_UINT16)(b[at] | (b[at + 1] << 8));
        QN_UINT16 len = (QN_UINT16)(b[at + 2] | (b[at + 3] << 8));
        if (id == 0x0001 || at + 4 + len > b.size()) {
            break;
        }
        out.emplace_back(id, rtpstest::Bytes(b.begin() + at + 4, b.begin() + at + 4 + len));
        at += 4 + len;
    }
    return out;
}

bool udpPortFree(QN_UINT16 port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = bind(fd, (const sockaddr*)&a, sizeof(a)) == 0;
    close(fd);
    return free;
}

struct LocatorFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    QNSedp* sedp = nullptr;
    DPLocatorInfo* dpLists = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("sedp-locators");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 44, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        sedp = dp->m_sedp;
        g_sedp = sedp;
        g_writerData.clear();
        g_readerReliability.clear();
        g_writerDisposed.clear();
        // The participant's announced user lists, as each case sets them.
        dpLists = &sedp->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo;
        LocatorListClear(&dpLists->m_userUnicastAddrs);
        LocatorListClear(&dpLists->m_userMulticastAddrs);
    }
    void TearDown() override
    {
        g_sedp = nullptr;
        g_failWrites = DDS_RETCODE_OK;
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    static void addresses(DDS_StringSeq* seq, const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts) {
            DDS_String s = const_cast<DDS_String>(t.c_str());
            ASSERT_TRUE(DDS_StringSeq_append_autosize(seq, &s));
        }
    }
    // A user writer of its own topic whose receive addresses are the given ones.
    DataWriterImpl* userWriter(const char* topicName, const std::vector<std::string>& receiveAddresses)
    {
        TopicImpl* t = DomainParticipantCreateTopic(dp, topicName, "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        // Writers left not enabled: each test registers them with discovery itself.
        DDS_PublisherQos pq;
        DDS_DefaultPublisherQosInitial(&pq);
        pq.entity_factory.autoenable_created_entities = false;
        PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &pq, nullptr, 0);
        DDS_PublisherQosDestroy(&pq);
        if (t == nullptr || pub == nullptr) {
            return nullptr;
        }
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        addresses(&q.receive_addresses.addresses, receiveAddresses);
        DataWriterImpl* w = PublisherCreateDataWriter(pub, t, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return w;
    }
};

TEST_F(LocatorFixture, WriterAnnouncesOnlyTheLocatorsItAddsAndReceivesOnThem)
{
    LocatorListInsert(&dpLists->m_userUnicastAddrs, LOCATOR_KIND_UDPv4, kSharedPort, kLoopback);
    // A port-0 locator, the participant's own one, and one of the writer's own.
    DataWriterImpl* w =
        userWriter("loc", {"udpv4://127.0.0.1//0", "udpv4://127.0.0.1//27311", "udpv4://127.0.0.1//27312"});
    ASSERT_NE(nullptr, w);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    ASSERT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    QNThreadMutexRelease(&dp->m_dpRscLock);

    LocalEndpointNode* node = sedp->m_localWriter->find(w->guid)->second;
    ASSERT_NE(nullptr, node->m_netInfo);
    ASSERT_NE(nullptr, node->m_netInfo->m_udpv4Info.m_recvLocatorMap);
    EXPECT_EQ(1u, node->m_netInfo->m_udpv4Info.m_recvLocatorMap->size()) << "the writer's own port only";
    // Attached to the participant's receive threads with the writer as target.
    const UDPRecvLocatorInfo& own = node->m_netInfo->m_udpv4Info.m_recvLocatorMap->begin()->second;
    ASSERT_EQ(1u, own.m_locatorNum);
    EXPECT_EQ((void*)w, own.m_locators[0]->userValue);
    const LocatorList_t& uni = node->m_writerData->m_rtpsWriterInfo.m_unicastLocatorList;
    ASSERT_EQ(1u, uni.m_size);
    EXPECT_EQ(kOwnPort, LocatorListConstAt(&uni, 0)->port);

    ASSERT_EQ(1u, g_writerData.size());
    std::vector<rtpstest::Bytes> unicast, multicast;
    for (const auto& p : parameters(g_writerData[0])) {
        if (p.first == 0x002F) unicast.push_back(p.second);
        if (p.first == 0x0030) multicast.push_back(p.second);
    }
    const rtpstest::Bytes expected = {0x01, 0x00, 0x00, 0x00, 0xB0, 0x6A, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0,    0,    0,    0,    0x7F, 0x00, 0x00, 0x01};
    ASSERT_EQ(1u, unicast.size());
    EXPECT_EQ(expected, unicast[0]) << "kind 1, port 27312, 127.0.0.1";
    EXPECT_TRUE(multicast.empty());

    QNThreadMutexAcquire(&dp->m_dpRscLock);
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &w->guid));
    QNThreadMutexRelease(&dp->m_dpRscLock);
    EXPECT_EQ(1u, g_writerDisposed.size());
}

// A failed announcement detaches the writer's own transports again, so its
// port serves the next attempt; a writer left registered is released with
// the discovery state.
TEST_F(LocatorFixture, FailedAnnouncementReleasesTheWritersOwnTransports)
{
    DataWriterImpl* w = userWriter("again", {"udpv4://127.0.0.1//27316"});
    ASSERT_NE(nullptr, w);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    g_failWrites = DDS_RETCODE_ERROR;
    EXPECT_EQ(-5, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    EXPECT_TRUE(sedp->m_localWriter->find(w->guid) == sedp->m_localWriter->end());
    EXPECT_EQ(nullptr, w->sendLocator);
    g_failWrites = DDS_RETCODE_OK;
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // The socket belongs to its receive thread, which the timer ends shortly after.
    EXPECT_TRUE(omktest::waitUntil([] { return udpPortFree(27316); })) << "the writer's socket is closed";
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    EXPECT_EQ(0, QNSedpAddLocalDataWriter(sedp, w, &w->guid));
    QNThreadMutexRelease(&dp->m_dpRscLock);
    LocalWriterMap::iterator n = sedp->m_localWriter->find(w->guid);
    ASSERT_TRUE(n != sedp->m_localWriter->end());
    EXPECT_EQ(1u, n->second->m_netInfo->m_udpv4Info.m_recvLocatorMap->size());
}

// The filter by endpoint kind: a user endpoint is compared with the
// participant's user lists and announces what remains; any other endpoint is
// compared with the metatraffic lists and keeps its lists as given.
TEST_F(LocatorFixture, LocatorFilterComparesWithTheListsOfTheEndpointsKind)
{
    const QN_UINT8 group1[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, 1};
    const QN_UINT8 group2[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, 2};
    LocatorListInsert(&dpLists->m_userUnicastAddrs, LOCATOR_KIND_UDPv4, 47321, kLoopback);
    LocatorListInsert(&dpLists->m_userMulticastAddrs, LOCATOR_KIND_UDPv4, 47323, group1);
    LocatorListClear(&dpLists->m_metaUnicastAddrs);
    LocatorListInsert(&dpLists->m_metaUnicastAddrs, LOCATOR_KIND_UDPv4, 47322, kLoopback);
    struct Case {
        QN_UINT8 kind;
        std::vector<QN_UINT32> unicastPorts;    // on 127.0.0.1
        std::vector<QN_UINT32> multicastPorts;  // 47323 on group 1, others on group 2
        std::vector<QN_UINT32> unicastAfter, multicastAfter;
        size_t ownSockets;
    } cases[] = {
        {0x02, {0, 47321, 47322, 47324}, {47323, 47325}, {47322, 47324}, {47325}, 3},  // user
        {0xC2, {0, 47322, 47326}, {}, {0, 47322, 47326}, {}, 1},                       // builtin
    };
    for (const Case& c : cases) {
        LocatorList_t uni, multi;
        LocatorListInitial(&uni);
        LocatorListInitial(&multi);
        for (QN_UINT32 port : c.unicastPorts) LocatorListInsert(&uni, LOCATOR_KIND_UDPv4, port, kLoopback);
        for (QN_UINT32 port : c.multicastPorts) {
            LocatorListInsert(&multi, LOCATOR_KIND_UDPv4, port, port == 47323 ? group1 : group2);
        }
        GUID_t g = dp->m_debugGuid;
        g.m_entityId.entityKey[2] = 0x77;
        g.m_entityId.entityKind = c.kind;
        NetLocatorInfo info;
        memset(&info, 0, sizeof(info));
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        EXPECT_EQ(0, QNSedpFillNetLocatorInfo(sedp, &info, &g, &uni, &multi)) << (int)c.kind;
        QNThreadMutexRelease(&dp->m_dpRscLock);
        std::vector<QN_UINT32> uniAfter, multiAfter;
        for (QN_UINT32 i = 0; i < uni.m_size; ++i) uniAfter.push_back(LocatorListConstAt(&uni, i)->port);
        for (QN_UINT32 i = 0; i < multi.m_size; ++i) multiAfter.push_back(LocatorListConstAt(&multi, i)->port);
        EXPECT_EQ(c.unicastAfter, uniAfter) << (int)c.kind;
        EXPECT_EQ(c.multicastAfter, multiAfter) << (int)c.kind;
        ASSERT_NE(nullptr, info.m_udpv4Info.m_recvLocatorMap);
        EXPECT_EQ(c.ownSockets, info.m_udpv4Info.m_recvLocatorMap->size()) << (int)c.kind;
        NetLocatorInfoCleanup(&info);
        LocatorListClear(&uni);
        LocatorListClear(&multi);
    }
}

// Which reliability a RELIABLE user reader keeps, by its durability, its own
// receive addresses and the participant's announced user locators.
TEST_F(LocatorFixture, ReaderWithoutAUdpPathIsServedBestEffort)
{
    struct Case {
        const char* name;
        DDS_DurabilityQosPolicyKind durability;
        std::vector<std::string> own;
        LocatorKind participantKind;  // RESERVED: no participant locator
        DDS_ReliabilityQosPolicyKind expected;
    } cases[] = {
        {"tcp only", DDS_VOLATILE_DURABILITY_QOS, {"tcpv4://127.0.0.1//27313"}, LOCATOR_KIND_UDPv4,
         DDS_BEST_EFFORT_RELIABILITY_QOS},
        {"shared memory only", DDS_VOLATILE_DURABILITY_QOS, {"shmem://default//0"}, LOCATOR_KIND_UDPv4,
         DDS_BEST_EFFORT_RELIABILITY_QOS},
        {"transient local over tcp", DDS_TRANSIENT_LOCAL_DURABILITY_QOS, {"tcpv4://127.0.0.1//27314"},
         LOCATOR_KIND_UDPv4, DDS_RELIABLE_RELIABILITY_QOS},
        {"own udp", DDS_VOLATILE_DURABILITY_QOS, {"udpv4://127.0.0.1//27315"}, LOCATOR_KIND_RESERVED,
         DDS_RELIABLE_RELIABILITY_QOS},
        {"participant's udp", DDS_VOLATILE_DURABILITY_QOS, {}, LOCATOR_KIND_UDPv4, DDS_RELIABLE_RELIABILITY_QOS},
        {"participant's tcp only", DDS_VOLATILE_DURABILITY_QOS, {}, LOCATOR_KIND_TCPv4,
         DDS_BEST_EFFORT_RELIABILITY_QOS},
        {"participant announces none", DDS_VOLATILE_DURABILITY_QOS, {}, LOCATOR_KIND_RESERVED,
         DDS_RELIABLE_RELIABILITY_QOS},
    };
    TopicImpl* t = DomainParticipantCreateTopic(dp, "rel", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    for (const Case& c : cases) {
        LocatorListClear(&dpLists->m_userUnicastAddrs);
        if (c.participantKind != LOCATOR_KIND_RESERVED) {
            LocatorListInsert(&dpLists->m_userUnicastAddrs, c.participantKind, kSharedPort, kLoopback);
        }
        g_readerReliability.clear();
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.durability.kind = c.durability;
        addresses(&q.receive_addresses.addresses, c.own);
        DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &q, nullptr, 0);
        DDS_DataReaderQosDestroy(&q);
        ASSERT_NE(nullptr, r) << c.name;
        LocalReaderMap::iterator n = sedp->m_localReader->find(r->m_guid);
        ASSERT_TRUE(n != sedp->m_localReader->end()) << c.name;
        EXPECT_EQ(c.own.empty(), n->second->m_netInfo == nullptr) << c.name;
        EXPECT_EQ(c.expected, r->m_qos.reliability.kind) << c.name << ": the reader's own QoS";
        ASSERT_EQ(1u, g_readerReliability.size()) << c.name;
        EXPECT_EQ(c.expected, g_readerReliability[0]) << c.name << ": the announcement";
        EXPECT_EQ(DDS_RETCODE_OK, SubscriberDeleteDataReader(sub, r)) << c.name;
        EXPECT_TRUE(sedp->m_localReader->find(r->m_guid) == sedp->m_localReader->end()) << c.name;
    }
}

// The send addresses a local writer announces: its own receive addresses when
// it has any, otherwise the participant's lists of the writer's kind; and the
// locator-kind question asked of a local writer, the participant and others.
TEST_F(LocatorFixture, WriterLocatorsFallBackToTheParticipantsListsOfItsKind)
{
    const QN_UINT8 group1[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, 1};
    LocatorListInsert(&dpLists->m_userUnicastAddrs, LOCATOR_KIND_UDPv4, 47331, kLoopback);
    LocatorListInsert(&dpLists->m_userMulticastAddrs, LOCATOR_KIND_UDPv4, 47333, group1);
    LocatorListClear(&dpLists->m_metaUnicastAddrs);
    LocatorListInsert(&dpLists->m_metaUnicastAddrs, LOCATOR_KIND_UDPv4, 47332, kLoopback);
    LocatorListClear(&dpLists->m_metaMulticastAddrs);
    DataWriterImpl* plain = userWriter("plain", {});
    DataWriterImpl* own = userWriter("own", {"udpv4://127.0.0.1//27317"});
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, own);
    auto ports = [](const LocatorList_t& l) {
        std::vector<QN_UINT32> v;
        for (QN_UINT32 i = 0; i < l.m_size; ++i) v.push_back(LocatorListConstAt(&l, i)->port);
        return v;
    };
    struct Case {
        DataWriterImpl* writer;
        QN_UINT8 kind;
        std::vector<QN_UINT32> unicast, multicast;
    } cases[] = {
        {plain, 0x02, {47331}, {47333}},  // user writer: the default lists
        {plain, 0xC2, {47332}, {}},       // builtin writer: the metatraffic lists
        {own, 0x02, {27317}, {}},         // its own addresses and nothing else
    };
    for (const Case& c : cases) {
        const QN_UINT8 kept = c.writer->guid.m_entityId.entityKind;
        c.writer->guid.m_entityId.entityKind = c.kind;
        LocatorList_t uni, multi;
        LocatorListInitial(&uni);
        LocatorListInitial(&multi);
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        EXPECT_EQ(0, QNSedpGetLocalWriterLocators(sedp, c.writer, &uni, &multi));
        QNThreadMutexRelease(&dp->m_dpRscLock);
        c.writer->guid.m_entityId.entityKind = kept;
        EXPECT_EQ(c.unicast, ports(uni)) << (int)c.kind;
        EXPECT_EQ(c.multicast, ports(multi)) << (int)c.kind;
        LocatorListClear(&uni);
        LocatorListClear(&multi);
    }

    // Once recorded, the writer answers for the kinds its announcement holds.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    if (QNSedpAddLocalDataWriter(sedp, own, &own->guid) != 0) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
        FAIL() << "the writer was not recorded";
    }
    GUID_t self = {dp->m_prefix, ENTITYID_PARTICIPANT};
    GUID_t stranger = own->guid;
    stranger.m_entityId.entityKey[0] ^= 0x5A;
    EXPECT_EQ(1, QNSedpContainsLocatorKind(sedp, &own->guid, LOCATOR_KIND_UDPv4));
    EXPECT_EQ(0, QNSedpContainsLocatorKind(sedp, &own->guid, LOCATOR_KIND_SHMEM));
    EXPECT_EQ(1, QNSedpContainsLocatorKind(sedp, &self, LOCATOR_KIND_UDPv4));
    EXPECT_EQ(0, QNSedpContainsLocatorKind(sedp, &self, LOCATOR_KIND_TCPv4));
    EXPECT_EQ(-1, QNSedpContainsLocatorKind(sedp, &stranger, LOCATOR_KIND_UDPv4));
    sedp->m_localWriter->find(own->guid)->second->m_isDeleting = true;
    EXPECT_EQ(-1, QNSedpContainsLocatorKind(sedp, &own->guid, LOCATOR_KIND_UDPv4)) << "a writer being removed";
    sedp->m_localWriter->find(own->guid)->second->m_isDeleting = false;
    EXPECT_EQ(0, QNSedpRemoveLocalDataWriter(sedp, &own->guid));
    QNThreadMutexRelease(&dp->m_dpRscLock);
}

}  // namespace
