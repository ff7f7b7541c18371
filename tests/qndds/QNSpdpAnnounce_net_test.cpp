// A participant made through the factory announces itself over loopback:
// DATA(p) on the PDP multicast port and as a domain announcement on 7400, on
// the growing schedule, again on a user_data change, as replies, and its
// disposal at deletion.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PcapWriter.h"
#include "QNPropertyQos.h"
#include "QoSHelper.h"
#include "RtpsTestSupport.h"
#include "SPDPParticipantData.h"
#include "TestSupport.h"
#include "BuiltinParticipantWriter.h"
#include "QNTimer.h"

namespace {

using Clock = std::chrono::steady_clock;
using rtpstest::Bytes;
using rtpstest::hex;

// Domains of this test alone, so parallel tests never see its announcements.
const QN_UINT32 kDomain = 171;
const QN_UINT32 kQuietDomain = 172;

QN_UINT16 pdpPort(QN_UINT32 domain)
{
    return (QN_UINT16)(7400 + 250 * domain);
}

struct Msg {
    Bytes bytes;
    std::chrono::nanoseconds at;  // the kernel's arrival time: no reader delay in the gaps
};

// A socket on 239.255.0.1 over loopback (or on 127.0.0.1 with group null)
// keeping the datagrams of one participant.
struct Receiver {
    int fd = -1;
    Bytes prefix;
    explicit Receiver(QN_UINT16 port, const char* group = "239.255.0.1")
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (group != nullptr) inet_aton(group, &a.sin_addr);
        EXPECT_EQ(0, bind(fd, (sockaddr*)&a, sizeof a));
        EXPECT_EQ(0, setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one));
        if (group != nullptr) {
            ip_mreq m{};
            inet_aton(group, &m.imr_multiaddr);
            m.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(0, setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m));
        }
    }
    ~Receiver() { close(fd); }
    QN_UINT16 port() const
    {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(fd, (sockaddr*)&a, &n);
        return ntohs(a.sin_port);
    }
    // The next datagram of the participant within ms, or false.
    bool next(Msg* out, int ms = int(omktest::kStallLimit.count()))
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return false;
            QN_UINT8 buf[65536];
            char control[256];
            iovec iov = {buf, sizeof buf};
            msghdr mh{};
            mh.msg_iov = &iov;
            mh.msg_iovlen = 1;
            mh.msg_control = control;
            mh.msg_controllen = sizeof control;
            ssize_t n = recvmsg(fd, &mh, 0);
            if (n >= 20 && Bytes(buf + 8, buf + 20) == prefix) {
                out->bytes.assign(buf, buf + n);
                out->at = std::chrono::nanoseconds(0);
                for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c != nullptr; c = CMSG_NXTHDR(&mh, c)) {
                    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                        timespec ts;
                        memcpy(&ts, CMSG_DATA(c), sizeof ts);
                        out->at = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
                    }
                }
                return true;
            }
        }
    }
};

struct Qos {
    DDS_DomainParticipantQos q;
    Qos() { DDS_DefaultDomainParticipantQosInitial(&q); }
    ~Qos() { DDS_DomainParticipantQosDestroy(&q); }
};

struct Announce : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("spdpannounce");
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        DomainParticipantFactoryDeleteContainedEntities(f);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
    static Bytes prefixOf(const DomainParticipantImpl* dp)
    {
        const QN_UINT8* p = (const QN_UINT8*)&dp->m_prefix;
        return Bytes(p, p + 12);
    }
};

QN_UINT32 u32(const Bytes& b, size_t at)
{
    return (QN_UINT32)b[at] | (QN_UINT32)b[at + 1] << 8 | (QN_UINT32)b[at + 2] << 16 | (QN_UINT32)b[at + 3] << 24;
}

QN_UINT16 u16(const Bytes& b, size_t at)
{
    return (QN_UINT16)(b[at] | b[at + 1] << 8);
}

// The fixed bytes of an announcement (little-endian) and its sequence number.
void expectAnnouncement(const Bytes& m, const Bytes& prefix, char mark, QN_UINT32 seq)
{
    ASSERT_GE(m.size(), 20u + 24u + 12u + 4u + 4u);
    Bytes head = hex(mark == 'S' ? "52545053 0201 01e1" : "52545058 0201 01e1");
    head.insert(head.end(), prefix.begin(), prefix.end());
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 20), head);
    EXPECT_EQ(m[20], 0x15);
    EXPECT_EQ(m[21], 0x07);  // E, Q, D
    EXPECT_EQ(u16(m, 22), m.size() - 24);
    EXPECT_EQ(Bytes(m.begin() + 24, m.begin() + 40), hex("0244 1000 000100c7 000100c2 00000000"));
    EXPECT_EQ(u32(m, 40), seq);
    EXPECT_EQ(Bytes(m.begin() + 44, m.begin() + 48), hex("8280 0800"));  // the creation time follows
    EXPECT_EQ(Bytes(m.begin() + 56, m.begin() + 64), hex("0100 0000 0003 0000"));  // sentinel, PL_CDR_LE
}

// The participant data of an announcement, decoded.
struct Decoded {
    SPDPParticipantData* d = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    QN_INT32 rc;
    explicit Decoded(const Bytes& m)
    {
        rtpstest::In in(Bytes(m.begin() + 64, m.end()));
        rc = SPDPParticipantDataDeserialize(d, in.first(), true, nullptr);
    }
    ~Decoded() { SPDPParticipantDataDestroySample(nullptr, d, nullptr); }
    std::string property(const char* name) const
    {
        const DDS_Property* p = DDS_PropertyListGet(&d->m_dcpsData.property_list, name);
        return p != nullptr && p->value != nullptr ? p->value : "<none>";
    }
    std::string userData() const
    {
        std::string s;
        for (DDS_ULong i = 0; i < DDS_CharSeq_get_length(&d->m_dcpsData.user_data.value); i++)
            s += *DDS_CharSeq_get_reference(&d->m_dcpsData.user_data.value, i);
        return s;
    }
};

void setUserData(DDS_DomainParticipantQos* q, const std::string& text)
{
    ASSERT_TRUE(DDS_CharSeq_from_array(&q->user_data.value, text.data(), (DDS_ULong)text.size()));
}

// True when a UDP socket can take 127.0.0.1:port now.
bool portFree(QN_UINT32 port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((QN_UINT16)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = bind(fd, (sockaddr*)&a, sizeof a) == 0;
    close(fd);
    return ok;
}

}  // namespace

TEST_F(Announce, AtOnceUnderBothHeadersThenOnTheGrowingSchedule)
{
    Receiver pdp(pdpPort(kDomain));
    Receiver domain(7400);
    Qos q;
    q.q.discovery_config.participant_liveliness_assert_period = {1, 0};
    setUserData(&q.q, "sim");
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, kDomain, &q.q, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    pdp.prefix = domain.prefix = prefixOf(dp);
    std::vector<Msg> got(1);
    Msg rtpx;
    ASSERT_TRUE(pdp.next(&got[0]));
    ASSERT_TRUE(domain.next(&rtpx));
    // enabling rebuilt the announcement once (the pre-matching switch): number 2
    expectAnnouncement(got[0].bytes, pdp.prefix, 'S', 2);
    expectAnnouncement(rtpx.bytes, pdp.prefix, 'X', 2);
    EXPECT_EQ(Bytes(rtpx.bytes.begin() + 4, rtpx.bytes.end()), Bytes(got[0].bytes.begin() + 4, got[0].bytes.end()));

    Decoded first(got[0].bytes);
    ASSERT_EQ(first.rc, 0);
    EXPECT_EQ(first.d->m_dcpsData.domain_id, kDomain);
    EXPECT_EQ(memcmp(&first.d->m_rtpsData.m_header.m_guidPrefix, &dp->m_prefix, 12), 0);
    EXPECT_EQ(first.d->m_rtpsData.m_availableBuiltinEndpoints, 0x30000C3Fu);
    EXPECT_EQ(first.d->m_rtpsData.m_leaseDuration.sec, 100);
    EXPECT_EQ(first.userData(), "sim");
    EXPECT_EQ(first.property("qndds.topic_prematch"), "false");
    EXPECT_EQ(first.property("dds.sys_info.gateway_kind"), "DDS_NO_FORWARD_GATEWAY_QOS");
    const LocatorList_t& pdpGroup = first.d->m_rtpsData.m_locaInfo.m_dpRecvMulticastAddrs;
    ASSERT_EQ(pdpGroup.m_size, 1u);
    EXPECT_EQ(LocatorListConstAt(&pdpGroup, 0)->port, pdpPort(kDomain));
    EXPECT_EQ(LocatorListConstAt(&pdpGroup, 0)->address[12], 239);

    // the k-th interval is about (1 - r[k]) of the 1 s period, then stays:
    // set so each time (read under the writer's lock once its send is here,
    // unless the next one came meanwhile), never early, and late by what a
    // busy machine adds
    const long want[] = {101, 224, 382, 605, 986, 986};
    BuiltinParticipantWriter* writer = dp->m_spdp->m_partWriter;
    auto scheduled = [&] {
        QNThreadMutexAcquire(writer->m_lock);
        const long d = (long)writer->m_event->duration;
        QNThreadMutexRelease(writer->m_lock);
        pollfd p = {pdp.fd, POLLIN, 0};
        return poll(&p, 1, 0) == 0 ? d : -1;
    };
    long next = scheduled();
    for (long w : want) {
        if (next >= 0) {
            EXPECT_EQ(next, w);
        }
        Msg m;
        ASSERT_TRUE(pdp.next(&m)) << "after " << w;
        next = scheduled();
        long gap = (long)std::chrono::duration_cast<std::chrono::milliseconds>(m.at - got.back().at).count();
        EXPECT_GE(gap, w - 3) << w;  // the timer counts whole milliseconds
        EXPECT_LE(gap, w + omktest::kPromptLimit.count()) << w;
        EXPECT_EQ(m.bytes, got[0].bytes);  // periodic sends repeat the current message
        got.push_back(m);
    }
    // Both headers at once: the first 'X' came before the next 'S' (times the
    // kernel took them at).
    EXPECT_LT(rtpx.at, got[1].at);
    if (omktest::haveTshark()) {
        std::vector<omktest::PcapBytes> frames = {omktest::PcapBytes(got[0].bytes.begin(), got[0].bytes.end()),
                                                  omktest::PcapBytes(rtpx.bytes.begin(), rtpx.bytes.end())};
        int rc = 0;
        std::string text = omktest::tsharkDecode(frames, &rc);
        ASSERT_EQ(rc, 0) << text;
        EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
        for (const char* w : {"PID_PARTICIPANT_GUID", "PID_BUILTIN_ENDPOINT_SET", "PID_USER_DATA", "PID_SENTINEL"})
            EXPECT_NE(text.find(w), std::string::npos) << w;
    }
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}

TEST_F(Announce, UserDataChangesAnnounceAtOnceAndDeletionDisposes)
{
    Receiver pdp(pdpPort(kDomain));
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, kDomain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                          nullptr, 0);
    ASSERT_NE(dp, nullptr);
    pdp.prefix = prefixOf(dp);
    Msg m;
    ASSERT_TRUE(pdp.next(&m));
    expectAnnouncement(m.bytes, pdp.prefix, 'S', 2);
    // the receive ports are the participant's while it lives
    const DPLocatorInfo& lists = dp->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo;
    ASSERT_GE(lists.m_metaUnicastAddrs.m_size, 1u);
    const QN_UINT32 metaPort = LocatorListConstAt(&lists.m_metaUnicastAddrs, 0)->port;
    const QN_UINT32 userPort = LocatorListConstAt(&lists.m_userUnicastAddrs, 0)->port;
    EXPECT_FALSE(portFree(metaPort));
    EXPECT_FALSE(portFree(userPort));

    Qos q;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantGetQos(dp, &q.q));
    q.q.entity_factory.autoenable_created_entities = false;  // not announced
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q.q));
    setUserData(&q.q, "changed");
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q.q));
    // At once: the first periodic send is 3 s away, and would be the same.
    ASSERT_TRUE(pdp.next(&m, int(omktest::kPromptLimit.count())));
    expectAnnouncement(m.bytes, pdp.prefix, 'S', 3);
    Decoded changed(m.bytes);
    EXPECT_EQ(changed.userData(), "changed");
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantSetQos(dp, &q.q));  // the same again: nothing new

    // replies: the first without locators is a full send, the next within
    // the window is refused, an empty list sends nothing, a list alone
    BuiltinParticipantWriter* w = dp->m_spdp->m_partWriter;
    Receiver unicast(0, nullptr);
    unicast.prefix = pdp.prefix;
    w->m_suppressionReply.m_suppressionTime = {10, 0};  // a loaded machine never leaves the window
    EXPECT_EQ(0, BuiltinParticipantWriterSendParticipant(w, true, nullptr));
    EXPECT_EQ(0, BuiltinParticipantWriterSendParticipant(w, true, nullptr));
    LocatorList_t none, one;
    LocatorListInitial(&none);
    LocatorListInitial(&one);
    const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    LocatorListInsert(&one, LOCATOR_KIND_UDPv4, unicast.port(), lo);
    EXPECT_EQ(0, BuiltinParticipantWriterSendParticipant(w, true, &none));
    EXPECT_EQ(0, BuiltinParticipantWriterSendParticipant(w, true, &one));
    ASSERT_TRUE(unicast.next(&m));
    expectAnnouncement(m.bytes, pdp.prefix, 'S', 3);
    ASSERT_TRUE(pdp.next(&m));
    expectAnnouncement(m.bytes, pdp.prefix, 'S', 3);

    // deletion: the disposal, then nothing holds the ports
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    ASSERT_TRUE(pdp.next(&m));
    Bytes disposal = hex("52545053 0201 01e1");
    disposal.insert(disposal.end(), pdp.prefix.begin(), pdp.prefix.end());
    Bytes sub = hex("1503 3400 0244 1000 000100c7 000100c2 00000000 04000000 7000 1000");
    disposal.insert(disposal.end(), sub.begin(), sub.end());
    disposal.insert(disposal.end(), pdp.prefix.begin(), pdp.prefix.end());
    sub = hex("000001c1 7100 0400 00000003 0100 0000");
    disposal.insert(disposal.end(), sub.begin(), sub.end());
    EXPECT_EQ(m.bytes, disposal);
    EXPECT_FALSE(pdp.next(&m, 200));  // nothing after the disposal
    EXPECT_TRUE(portFree(metaPort));
    EXPECT_TRUE(portFree(userPort));
    LocatorListClear(&none);
    LocatorListClear(&one);
}

TEST_F(Announce, ANeverEnabledParticipantSendsNothing)
{
    Receiver pdp(pdpPort(kQuietDomain));
    DomainParticipantImpl* dp =
        DomainParticipantFactoryCreateParticipantNotEnabled(f, kQuietDomain, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    pdp.prefix = prefixOf(dp);
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    Msg m;
    EXPECT_FALSE(pdp.next(&m, 300));  // neither an announcement nor a disposal
}

namespace {

void appendAddress(DDS_StringSeq* seq, const std::string& text)
{
    DDS_String t = (DDS_String)text.c_str();
    ASSERT_TRUE(DDS_StringSeq_append_autosize(seq, &t));
}

// The participant's builtin TCP receive thread serves the socket.
bool servedByBuiltinThread(DomainParticipantImpl* dp, QNNetLocator* loc)
{
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    DomainParticipantNetRecvThread* r = dp->m_allPortRecvThread[1];
    bool served = r != nullptr && r->m_thread != nullptr && r->m_thread->containedLocator(loc);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return served;
}

}  // namespace

TEST_F(Announce, TcpDestinationsAndKnownParticipantsAreServed)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, (sockaddr*)&a, sizeof a));
    ASSERT_EQ(0, listen(listener, 4));
    socklen_t len = sizeof a;
    getsockname(listener, (sockaddr*)&a, &len);
    Qos q;
    appendAddress(&q.q.pdp_destination_addresses.addresses, "tcpv4://127.0.0.1//" + std::to_string(ntohs(a.sin_port)));
    q.q.gateway.kind = DDS_SPDP_FORWARD_GATEWAY_QOS;
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, kDomain, &q.q, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    const Bytes prefix = prefixOf(dp);
    BuiltinParticipantWriter* w = dp->m_spdp->m_partWriter;
    ASSERT_EQ(w->m_connectedPdpSendNum, 1u);  // one TCP destination, one slot

    // the first send connected, framed the message with its length and handed
    // the connection to the builtin receive thread for the answers
    pollfd p = {listener, POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 2000));
    int conn = accept(listener, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    timeval tv = {2, 0};
    setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    QN_UINT32 frame = 0;
    ssize_t got = recv(conn, &frame, sizeof frame, MSG_WAITALL);
    ASSERT_EQ((ssize_t)sizeof frame, got) << strerror(errno);
    ASSERT_LT(frame, 65536u);
    Bytes m(frame);
    ASSERT_EQ((ssize_t)frame, recv(conn, m.data(), frame, MSG_WAITALL));
    expectAnnouncement(m, prefix, 'S', 2);
    EXPECT_TRUE(omktest::waitUntil([&] { return servedByBuiltinThread(dp, w->m_remoteConnectedPdpAddr[0]); },
                                   std::chrono::milliseconds(2000)));

    // an SPDP-forwarding gateway sends the bare header to every known participant
    Receiver known(0, nullptr);
    known.prefix = prefix;
    LocatorList_t list;
    LocatorListInitial(&list);
    const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    LocatorListInsert(&list, LOCATOR_KIND_UDPv4, known.port(), lo);
    const GuidPrefix_t peer = {0x0a000002, 0x00000200, 0x00000001};
    ASSERT_EQ(0, BuiltinParticipantWriterAddKnownDP(w, &peer, &list));
    EXPECT_EQ(0, BuiltinParticipantWriterSendParticipant(w, true, nullptr));
    Msg alive;
    ASSERT_TRUE(known.next(&alive));
    Bytes head = hex("52545053 0201 01e1");
    head.insert(head.end(), prefix.begin(), prefix.end());
    EXPECT_EQ(alive.bytes, head);
    ASSERT_EQ((ssize_t)sizeof frame, recv(conn, &frame, sizeof frame, MSG_WAITALL));  // and the TCP copy
    LocatorListClear(&list);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
    close(conn);
    close(listener);
}

TEST_F(Announce, AnAnnouncementBeyondOneDatagramFailsTheCreation)
{
    Qos q;
    setUserData(&q.q, std::string(70000, 'u'));
    EXPECT_EQ(DomainParticipantFactoryCreateParticipant(f, kQuietDomain, &q.q, nullptr, 0), nullptr);
}

TEST_F(Announce, QosTopicsAreAnnouncedWithPrematching)
{
    Receiver pdp(pdpPort(kQuietDomain));
    Qos q;
    ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&q.q.property, "qndds.topic_prematch", "true", false));
    ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&q.q.property, "qndds.pub_topic", "Square", false));
    ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&q.q.property, "qndds.sub_topic", "Circle", false));
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, kQuietDomain, &q.q, nullptr, 0);
    ASSERT_NE(dp, nullptr);
    pdp.prefix = prefixOf(dp);
    Msg m;
    ASSERT_TRUE(pdp.next(&m));
    // the switch is set after the walk: one rebuild for topics and switch together
    expectAnnouncement(m.bytes, pdp.prefix, 'S', 2);
    Decoded d(m.bytes);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.property("qndds.topic_prematch"), "true");
    EXPECT_EQ(d.property("qndds.pub_topic"), "Square");
    EXPECT_EQ(d.property("qndds.sub_topic"), "Circle");
    EXPECT_TRUE(dp->m_spdp->enableTopicPrematch);
    EXPECT_EQ(dp->m_sedp->m_spdp, dp->m_spdp);  // endpoint discovery reaches these lists
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
}
