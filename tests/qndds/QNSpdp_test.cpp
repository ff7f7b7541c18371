// Participant discovery's clock offsets and topic pre-matching: offset
// updates from INFO_NTP, the offset query by peer version, the announced
// topic entries and the hold-back decision.
#include "QNSpdp.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DomainParticipantImpl.h"
#include "NetworkUtility.h"
#include "QNPropertyQos.h"

namespace {

const GuidPrefix_t kSelf = {0x0a000001, 0x00000100, 0x00000001};
const GuidPrefix_t kPeer = {0x0a000002, 0x00000200, 0x00000001};
const GuidPrefix_t kStranger = {0x0a000003, 0x00000300, 0x00000001};

// A participant's discovery state with its own announcement and announcer.
struct Spdp {
    DomainParticipantImpl* dp = nullptr;
    QNSpdp s;
    BuiltinParticipantWriter writer;
    std::vector<std::unique_ptr<DiscoveryDPInfo>> infos;
    Spdp()
    {
        memset(static_cast<void*>(&s), 0, sizeof s);
        DDS_ParticipantBuiltinTopicDataInitial(&s.m_selfPartData.m_dcpsData);
        s.m_selfPartData.m_rtpsData.m_header.m_guidPrefix = kSelf;
        memset(static_cast<void*>(&writer), 0, sizeof writer);
        writer.m_littleEndian = true;
        writer.m_owner = &s;
        writer.m_seqNum = SEQUENCENUMBER_START;
        s.m_partWriter = &writer;
        s.m_discParts = new (std::nothrow) QNSpdp::DiscoveryDPInfoMap();
        EXPECT_EQ(QNSpdpTopicListsInitial(&s), 0);
    }
    ~Spdp()
    {
        QNSpdpTopicListsDestroy(&s);
        BuiltinParticipantWriterImplDeleteDataMsg(&writer);
        delete s.m_discParts;
        for (auto& i : infos) DDS_ParticipantBuiltinTopicDataDestroy(&i->m_pData.m_dcpsData);
        DDS_ParticipantBuiltinTopicDataDestroy(&s.m_selfPartData.m_dcpsData);
        delete dp;
    }
    DiscoveryDPInfo* discover(const GuidPrefix_t& prefix, QN_UINT8 v0 = 0x02, QN_UINT8 v1 = 0x44)
    {
        infos.emplace_back(new DiscoveryDPInfo());
        DiscoveryDPInfo* i = infos.back().get();
        memset(static_cast<void*>(i), 0, sizeof *i);
        DDS_ParticipantBuiltinTopicDataInitial(&i->m_pData.m_dcpsData);
        i->m_pData.m_rtpsData.m_header.m_guidPrefix = prefix;
        i->m_pData.m_rtpsData.m_ddsversion[0] = v0;
        i->m_pData.m_rtpsData.m_ddsversion[1] = v1;
        i->m_diffTime = QNSPDP_NO_DIFF_TIME;
        i->m_owner = &s;
        (*s.m_discParts)[prefix] = i;
        return i;
    }
    QN_UINT32 seq() const { return writer.m_seqNum.low; }
    std::string announced() const
    {
        std::string t;
        const DDS_PropertyList& l = s.m_selfPartData.m_dcpsData.property_list;
        for (QN_UINT32 i = 0; i < l.size; i++) {
            const DDS_Property* p = DDS_PropertyListAt(&l, i);
            t += std::string(p->name) + "=" + p->value + ";";
        }
        return t;
    }
};

DDS_Time_t at(QN_INT32 sec, QN_UINT32 usec)
{
    return DDS_Time_t{sec, usec * 1000u};
}

void measure(QNSpdp* s, const GuidPrefix_t& from, DDS_Time_t t1, DDS_Time_t t2, DDS_Time_t t3, DDS_Time_t t4)
{
    RTPSReceiver r;
    memset(static_cast<void*>(&r), 0, sizeof r);
    r.m_header.m_guidPrefix = from;
    r.m_receivedTimeStamp = t4;
    InfoNTP ntp;
    memset(static_cast<void*>(&ntp), 0, sizeof ntp);
    ntp.m_value[0] = t1;
    ntp.m_value[1] = t2;
    ntp.m_value[2] = t3;
    QNSpdpProcessNTPSubMessage(s, &r, &ntp);
}

// The participant's GUID (any entity id would do: only the prefix counts).
const GUID_t* guid(const GuidPrefix_t& p)
{
    static GUID_t g;
    g.m_prefix = p;
    g.m_entityId = ENTITYID_PARTICIPANT;
    return &g;
}

}  // namespace

TEST(QNSpdp, ClockOffsetsAverageEachNewMeasurementWithTheOldOnes)
{
    for (QN_INT32 base : {0, 1765900000}) {  // small times and present-day epoch times
        SCOPED_TRACE(base);
        Spdp sp;
        DiscoveryDPInfo* peer = sp.discover(kPeer);
        DiscoveryDPInfo* self = sp.discover(kSelf);
        // remote clock 0.45 s ahead
        measure(&sp.s, kPeer, at(base + 10, 0), at(base + 10, 500000), at(base + 10, 600000), at(base + 10, 200000));
        EXPECT_EQ(peer->m_diffTime, 450000);
        // a measurement of 0.35 s weighs as much as all before it
        measure(&sp.s, kPeer, at(base + 10, 0), at(base + 10, 400000), at(base + 10, 500000), at(base + 10, 200000));
        EXPECT_EQ(peer->m_diffTime, 400000);
        EXPECT_EQ(QNSpdpGetNTPDiffTime(&sp.s, guid(kPeer)), 400000);
        // the local participant's own prefix: 0; an undiscovered one: nothing kept
        measure(&sp.s, kSelf, at(base + 1, 0), at(base + 9, 0), at(base + 9, 0), at(base + 2, 0));
        EXPECT_EQ(self->m_diffTime, 0);
        measure(&sp.s, kStranger, at(base + 1, 0), at(base + 9, 0), at(base + 9, 0), at(base + 2, 0));
        EXPECT_EQ(sp.s.m_discParts->size(), 2u);
        EXPECT_EQ(QNSpdpGetNTPDiffTime(&sp.s, guid(kStranger)), QNSPDP_NO_DIFF_TIME);
    }
    // a negative offset and the version rule
    Spdp sp;
    DiscoveryDPInfo* behind = sp.discover(kPeer);
    measure(&sp.s, kPeer, at(10, 0), at(9, 0), at(9, 100000), at(10, 300000));
    EXPECT_EQ(behind->m_diffTime, -1100000);
    DiscoveryDPInfo* old = sp.discover(kStranger, 0x02, 0x41);
    EXPECT_EQ(QNSpdpGetNTPDiffTime(&sp.s, guid(kStranger)), 0);  // not measured, but too old to be asked
    measure(&sp.s, kStranger, at(10, 0), at(11, 0), at(11, 0), at(10, 0));
    EXPECT_EQ(old->m_diffTime, 1000000);
    EXPECT_EQ(QNSpdpGetNTPDiffTime(&sp.s, guid(kStranger)), 0);
    DiscoveryDPInfo* fresh = sp.discover(kSelf);
    EXPECT_EQ(fresh->m_diffTime, QNSPDP_NO_DIFF_TIME);
    EXPECT_EQ(QNSpdpGetNTPDiffTime(&sp.s, guid(kSelf)), QNSPDP_NO_DIFF_TIME);  // asks for a measurement
}

TEST(QNSpdp, TopicsAreAnnouncedOncePerName)
{
    Spdp sp;
    std::string name = "Square";
    ASSERT_EQ(QNSpdpAddTopic(&sp.s, name.c_str(), true), 0);
    ASSERT_EQ(QNSpdpAddTopic(&sp.s, "Square", true), 0);
    ASSERT_EQ(QNSpdpAddTopic(&sp.s, "Circle", false), 0);
    name = "changed";  // the maps keep their own copies
    EXPECT_EQ(sp.announced(), "qndds.pub_topic=Square;qndds.sub_topic=Circle;");
    EXPECT_EQ(sp.seq(), 1u);  // the switch is off: no rebuild
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "Square", true), 0);
    EXPECT_EQ(sp.announced(), "qndds.pub_topic=Square;qndds.sub_topic=Circle;");
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "Square", true), 0);
    EXPECT_EQ(sp.announced(), "qndds.sub_topic=Circle;");
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "Square", true), -1);
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "Circle", true), -1);  // a subscription's name is no publication
    // with the switch on every change rebuilds the announcement
    sp.s.enableTopicPrematch = true;
    EXPECT_EQ(QNSpdpAddTopic(&sp.s, "Line", true), 0);
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "Circle", false), 0);
    EXPECT_EQ(sp.seq(), 3u);
    EXPECT_EQ(sp.announced(), "qndds.pub_topic=Line;");
}

TEST(QNSpdp, EnablingReadsTheSwitchAndTopicsFromTheParticipantQos)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> props;
        bool on;
        const char* announced;
        QN_UINT32 seq;
    } cases[] = {
        {"no switch", {{"qndds.pub_topic", "A"}}, false, "qndds.pub_topic=A;qndds.topic_prematch=false;", 2},
        {"on", {{"qndds.topic_prematch", "true"}, {"qndds.sub_topic", "B"}}, true,
         "qndds.sub_topic=B;qndds.topic_prematch=true;", 2},
        {"off ends the walk", {{"qndds.topic_prematch", "false"}, {"qndds.pub_topic", "C"}}, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spdp sp;
        sp.dp = new DomainParticipantImpl();
        for (const auto& p : c.props) ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&sp.dp->m_qos.property, p.first, p.second, false));
        sp.s.m_relatedDp = sp.dp;
        EXPECT_EQ(QNSpdpUpdateTopicPrematchProperty(&sp.s), 1);
        EXPECT_EQ(sp.s.enableTopicPrematch, c.on);
        EXPECT_EQ(sp.announced(), c.announced);
        EXPECT_EQ(sp.seq(), c.seq);
    }
}

TEST(QNSpdp, PrematchHoldsBackOnlyPeersThatWantItAndShareNoTopic)
{
    struct Case {
        const char* what;
        bool localOn;
        std::vector<std::pair<const char*, const char*>> remote;
        bool held;
    } cases[] = {
        {"wants it, shares nothing", true, {{"qndds.topic_prematch", "true"}, {"qndds.sub_topic", "U"}}, true},
        {"reads what we write", true, {{"qndds.topic_prematch", "true"}, {"qndds.sub_topic", "T"}}, false},
        {"writes what we read", true, {{"qndds.topic_prematch", "true"}, {"qndds.pub_topic", "R"}}, false},
        {"does not want it", true, {{"qndds.topic_prematch", "false"}, {"qndds.sub_topic", "U"}}, false},
        {"says nothing", true, {{"qndds.sub_topic", "U"}}, false},
        {"local switch off", false, {{"qndds.topic_prematch", "true"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spdp sp;
        ASSERT_EQ(QNSpdpAddTopic(&sp.s, "T", true), 0);
        ASSERT_EQ(QNSpdpAddTopic(&sp.s, "R", false), 0);
        sp.s.enableTopicPrematch = c.localOn;
        SPDPParticipantData* remote = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
        remote->m_rtpsData.m_header.m_guidPrefix = kPeer;
        for (const auto& p : c.remote) DDS_PropertyListInsert(&remote->m_dcpsData.property_list, p.first, p.second, nullptr);
        EXPECT_EQ(QNSpdpTopicPrematchHoldsBack(&sp.s, remote), c.held);
        remote->m_rtpsData.m_header.m_guidPrefix = kSelf;  // never the local participant itself
        EXPECT_FALSE(QNSpdpTopicPrematchHoldsBack(&sp.s, remote));
        SPDPParticipantDataDestroySample(nullptr, remote, nullptr);
    }
}

namespace {

// The local announcement of a participant whose QoS the case shapes.
struct Announcement {
    Spdp sp;
    QN_INT32 rc = 0;
    template <class F>
    explicit Announcement(F shape)
    {
        sp.dp = new DomainParticipantImpl();
        EXPECT_EQ(DDS_DefaultDomainParticipantQosInitial(&sp.dp->m_qos), 0);
        sp.dp->m_prefix = kSelf;
        sp.dp->m_domainId = 7;
        shape(sp.dp->m_qos);
        sp.s.m_relatedDp = sp.dp;
        rc = QNSpdpFillLocalParticipantInfo(&sp.s);
    }
    ~Announcement()
    {
        for (int i = 0; i < 13; i++) LocatorListClear(&(&sp.s.m_selfPartData.m_rtpsData.m_locaInfo.m_domainDstUnicastAddrs)[i]);
    }
    // The property names in order, system entries shortened.
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        const DDS_PropertyList& l = sp.s.m_selfPartData.m_dcpsData.property_list;
        for (QN_UINT32 i = 0; i < l.size; i++) {
            const DDS_Property* p = DDS_PropertyListAt(&l, i);
            std::string n = p->name;
            if (n == "dds.sys_info.gateway_kind" || n == "dds.sys_info.relay_addresses" || n.rfind("qndds.", 0) == 0 ||
                n == "user.key")
                n += "=" + std::string(p->value);
            if (v.empty() || v.back() != n || n != "dds.sys_info.host_ip") v.push_back(n);
        }
        return v;
    }
};

void setStrings(DDS_StringSeq* seq, std::initializer_list<const char*> items)
{
    DDS_StringSeq_set_length(seq, 0);
    for (const char* s : items) {
        DDS_String t = (DDS_String)s;
        DDS_StringSeq_append_autosize(seq, &t);
    }
}

}  // namespace

TEST(QNSpdp, LocalAnnouncementFromTheParticipantQos)
{
    Announcement plain([](DDS_DomainParticipantQos&) {});
    ASSERT_EQ(plain.rc, 0);
    // one host address entry per local IPv4 address (none in a loopback-only namespace)
    std::vector<std::string> sys = {"dds.sys_info.hostname", "dds.sys_info.username", "dds.sys_info.process_id",
                                    "dds.sys_info.executable_filepath"};
    if (QNGetIPv4AddrNumbers() > 0) sys.push_back("dds.sys_info.host_ip");
    sys.push_back("dds.sys_info.domain_participant_factory");
    std::vector<std::string> want = sys;
    want.push_back("dds.sys_info.gateway_kind=DDS_NO_FORWARD_GATEWAY_QOS");
    want.push_back("qndds.topic_prematch=false");
    EXPECT_EQ(plain.names(), want);
    const SPDPParticipantData& d = plain.sp.s.m_selfPartData;
    EXPECT_EQ(d.m_dcpsData.domain_id, 7u);
    EXPECT_EQ(d.m_rtpsData.m_availableBuiltinEndpoints, 0x30000C3Fu);
    EXPECT_EQ(d.m_rtpsData.m_leaseDuration.sec, 100);
    EXPECT_EQ(memcmp(d.m_rtpsData.m_header.m_vendorId.vendorId, "\x01\xe1", 2), 0);
    const DPLocatorInfo& l = d.m_rtpsData.m_locaInfo;
    ASSERT_EQ(l.m_domainDstMulticastAddrs.m_size, 1u);
    EXPECT_EQ(LocatorListConstAt(&l.m_domainDstMulticastAddrs, 0)->port, 7400u);
    EXPECT_EQ(LocatorListConstAt(&l.m_domainDstMulticastAddrs, 0)->address[12], 239);
    const QN_UINT8 group[4] = {239, 255, 0, 1};
    for (const LocatorList_t* pdp : {&l.m_dpDstMulticastAddrs, &l.m_dpRecvMulticastAddrs}) {
        ASSERT_EQ(pdp->m_size, 1u);
        EXPECT_EQ(memcmp(LocatorListConstAt(pdp, 0)->address + 12, group, 4), 0);
    }
    EXPECT_GE(l.m_metaUnicastAddrs.m_size, 1u);
    EXPECT_EQ(l.m_userUnicastAddrs.m_size, l.m_metaUnicastAddrs.m_size);
    EXPECT_EQ(l.m_dpSendUnicastAddrs.m_size, l.m_metaUnicastAddrs.m_size);
    // the factory entry is the process's random identifier, the same for every participant
    const DDS_Property* f = DDS_PropertyListGet(&d.m_dcpsData.property_list, "dds.sys_info.domain_participant_factory");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(strlen(f->value), 18u);
    EXPECT_EQ(std::string(f->value).substr(0, 2), "0x");
    Announcement again([](DDS_DomainParticipantQos&) {});
    EXPECT_STREQ(DDS_PropertyListGet(&again.sp.s.m_selfPartData.m_dcpsData.property_list,
                                     "dds.sys_info.domain_participant_factory")->value,
                 f->value);

    Announcement relays([](DDS_DomainParticipantQos& q) {
        q.gateway.kind = DDS_SEDP_FORWARD_GATEWAY_QOS;
        setStrings(&q.gateway.relay_addresses.addresses, {"udpv4://10.0.0.1//7410", "udpv4://10.0.0.2//7410"});
        DDS_PropertyQos_AppendProperty(&q.property, "user.key", "sent", true);
        DDS_PropertyQos_AppendProperty(&q.property, "user.hidden", "kept", false);
    });
    ASSERT_EQ(relays.rc, 0);
    want = sys;
    want.insert(want.end() - 1, "user.key=sent");
    want.push_back("dds.sys_info.gateway_kind=DDS_SEDP_FORWARD_GATEWAY_QOS");
    want.push_back("dds.sys_info.relay_addresses=udpv4://10.0.0.1//7410");
    want.push_back("dds.sys_info.relay_addresses=udpv4://10.0.0.2//7410");
    want.push_back("qndds.topic_prematch=false");
    EXPECT_EQ(relays.names(), want);

    Announcement refused([](DDS_DomainParticipantQos& q) {
        setStrings(&q.domain_destination_addresses.addresses, {"udpv4://default//7400"});
    });
    EXPECT_EQ(refused.rc, -3);
}

TEST(QNSpdp, OnlyAUserDataChangeIsAnnouncedAgain)
{
    Announcement a([](DDS_DomainParticipantQos&) {});
    ASSERT_EQ(a.rc, 0);
    DDS_DomainParticipantQos q;
    ASSERT_EQ(DDS_DefaultDomainParticipantQosInitial(&q), 0);
    q.discovery_config.participant_liveliness_assert_period = {1, 0};  // not followed
    EXPECT_EQ(QNSpdpDomainParticipantUdpateQos(&a.sp.s, &q), 0);
    EXPECT_EQ(a.sp.seq(), 1u);
    DDS_CharSeq_from_array(&q.user_data.value, "hi", 2);
    EXPECT_EQ(QNSpdpDomainParticipantUdpateQos(&a.sp.s, &q), 0);
    EXPECT_EQ(a.sp.seq(), 2u);
    EXPECT_EQ(DDS_CharSeq_get_length(&a.sp.s.m_selfPartData.m_dcpsData.user_data.value), 2u);
    EXPECT_EQ(QNSpdpDomainParticipantUdpateQos(&a.sp.s, &q), 0);  // the same again
    EXPECT_EQ(a.sp.seq(), 2u);
    // user data that cannot travel in one datagram is refused; peers keep the last announcement
    std::string huge(70000, 'u');
    DDS_CharSeq_from_array(&q.user_data.value, huge.data(), (DDS_ULong)huge.size());
    const std::vector<char> sent(a.sp.writer.m_dataMsg[2].content,
                                 a.sp.writer.m_dataMsg[2].content + a.sp.writer.m_dataMsg[2].length);
    EXPECT_EQ(QNSpdpDomainParticipantUdpateQos(&a.sp.s, &q), -1);
    EXPECT_EQ(DDS_CharSeq_get_length(&a.sp.s.m_selfPartData.m_dcpsData.user_data.value), 2u);
    EXPECT_EQ(std::vector<char>(a.sp.writer.m_dataMsg[2].content,
                                a.sp.writer.m_dataMsg[2].content + a.sp.writer.m_dataMsg[2].length),
              sent);
    EXPECT_EQ(a.sp.seq(), 3u);  // the number was taken all the same
    DDS_DomainParticipantQosDestroy(&q);
}

TEST(QNSpdp, TopicNamesBeyondOneDatagramAreLeftOut)
{
    Spdp sp;
    ASSERT_EQ(QNSpdpAddTopic(&sp.s, "first", false), 0);
    DDS_PropertyListInsert(&sp.s.m_selfPartData.m_dcpsData.property_list, "qndds.topic_prematch", "true", nullptr);
    std::string base(250, 't');
    int added = 0;
    while (!sp.s.m_topicsLeftOut && added < 1000) {
        ASSERT_EQ(QNSpdpAddTopic(&sp.s, (base + std::to_string(added++)).c_str(), true), 0);
    }
    ASSERT_TRUE(sp.s.m_topicsLeftOut);
    EXPECT_EQ(sp.announced(), "qndds.topic_prematch=false;");
    EXPECT_LE(SPDPParticipantDataGetSerializedSampleSize(&sp.s.m_selfPartData, 0, nullptr) + 64u, QNSPDP_MAX_DATAP_BYTES);
    // later topics are still counted, never announced
    ASSERT_EQ(QNSpdpAddTopic(&sp.s, "late", true), 0);
    EXPECT_EQ(sp.announced(), "qndds.topic_prematch=false;");
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "late", true), 0);
    EXPECT_EQ(QNSpdpRemoveTopic(&sp.s, "first", false), 0);
}

TEST(QNSpdp, ParticipantMapsOrderByUnsignedPrefixAndStartFromZeroValues)
{
    QNSpdp::DiscoveryDPInfoMap disc;
    const GuidPrefix_t high = {0x100, 0, 0}, low = {0xFF, 0, 0}, signedHigh = {0x80000000u, 0, 0};
    EXPECT_EQ(disc[high], nullptr);  // a new key gets a null record
    disc[signedHigh] = nullptr;
    disc[low] = nullptr;
    std::vector<QN_UINT32> order;
    for (QNSpdp::DiscoveryDPInfoMap::iterator it = disc.begin(); it != disc.end(); ++it) order.push_back(it->first.m_hostId);
    EXPECT_EQ(order, (std::vector<QN_UINT32>{0xFF, 0x100, 0x80000000u}));
    EXPECT_TRUE(disc.erase(kStranger) == disc.end());  // an absent key erases nothing
    EXPECT_EQ(disc.size(), 3u);

    QNSpdp::PreDiscoveryDPInfoMap held;
    const PreDiscoveryDPInfo& fresh = held[kPeer];
    EXPECT_EQ(fresh.m_lastSeq.high, 0);
    EXPECT_EQ(fresh.m_lastSeq.low, 0u);
    EXPECT_EQ(fresh.m_localLastSeq.low, 0u);
    held[kPeer] = PreDiscoveryDPInfo{{0, 5}, {0, 2}, 1};
    held[kPeer] = PreDiscoveryDPInfo{{0, 6}, {0, 3}, 2};  // a second hold-back overwrites both
    EXPECT_EQ(held[kPeer].m_lastSeq.low, 6u);
    EXPECT_EQ(held[kPeer].m_localLastSeq.low, 3u);

    QNSpdp::TopicReferenceMap topics;
    EXPECT_EQ(topics["T"], 0u);
    std::string other = "T";
    EXPECT_TRUE(topics.find(other.c_str()) != topics.end());  // found by its characters
}
