// Participants in separate processes on loopback: they list each other and
// themselves, a killed one is dropped within its lease plus a second, a
// restart under the same prefix re-associates, an ignored one stays out, a
// stopped writer's process is reported not alive and alive again, and
// with pre-matching two participants stay apart until they share a topic.
// Gateway kinds are shown with several participants of one process and
// split between two.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PeerProcess.h"
#include "PublisherImpl.h"
#include "QNPropertyQos.h"
#include "QNSedpRemote.h"
#include "QNSpdpReception.h"
#include "SubscriberImpl.h"
#include "TestTimeouts.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

QN_UINT32 listed(DomainParticipantImpl* dp)
{
    DDS_InstanceHandleSeq h;
    DDS_InstanceHandleSeq_initialize(&h);
    QN_UINT32 n = DomainParticipantGetDiscoveredParticipants(dp, &h) == DDS_RETCODE_OK ? DDS_InstanceHandleSeq_get_length(&h) : 0;
    DDS_InstanceHandleSeq_finalize(&h);
    return n;
}

bool waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& cond)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A participant as the cases need it: announcement period 1 s, the given
// lease, and optionally a fixed prefix, a gateway kind and pre-matching.
struct PeerQos {
    QN_UINT32 domain;
    QN_UINT32 leaseMs = 3000;
    DDS_GatewayQosPolicyKind gateway = DDS_NO_FORWARD_GATEWAY_QOS;
    bool prematch = false;
    std::vector<std::string> pdpDestinations;  // empty: the default multicast group
};

DomainParticipantImpl* makePeer(const PeerQos& o, const GuidPrefix_t* prefix = nullptr)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("spdp-processes");
    if (!f) return nullptr;
    DDS_DomainParticipantQos q;
    if (DDS_DefaultDomainParticipantQosInitial(&q) != 0) return nullptr;
    q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(1000);
    q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(o.leaseMs);
    q.gateway.kind = o.gateway;
    bool ok = true;
    if (o.gateway == DDS_SEDP_FORWARD_GATEWAY_QOS) {
        // this kind needs two relays; loopback ones keep every packet here
        for (const char* relay : {"udpv4://127.0.0.2//7410", "udpv4://127.0.0.3//7411"}) {
            DDS_String r = (DDS_String)relay;
            ok = ok && DDS_StringSeq_append_autosize(&q.gateway.relay_addresses.addresses, &r);
        }
    }
    if (prefix) {
        DDS_OctetSeq octets;
        DDS_OctetSeq_initialize(&octets);
        ok = DDS_OctetSeq_from_array(&octets, reinterpret_cast<const DDS_Octet*>(prefix), sizeof(GuidPrefix_t)) &&
             DDS_PropertyQos_AppendBinaryProperty(&q.property, "qndds.sys.guid.prefix", &octets, false);
        DDS_OctetSeq_finalize(&octets);
    }
    for (const std::string& d : o.pdpDestinations) {
        DDS_String text = (DDS_String)d.c_str();
        ok = ok && DDS_StringSeq_append_autosize(&q.pdp_destination_addresses.addresses, &text);
    }
    if (ok && o.prematch) ok = DDS_PropertyQos_AppendProperty(&q.property, "qndds.topic_prematch", "true", false);
    DomainParticipantImpl* dp = ok ? DomainParticipantFactoryCreateParticipant(f, o.domain, &q, nullptr, 0) : nullptr;
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

void dropPeer(DomainParticipantImpl* dp)
{
    if (dp) DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
}

GuidPrefix_t prefixOf(QN_UINT32 test, QN_UINT32 n)
{
    GuidPrefix_t p;
    p.m_hostId = 0x7F000001;
    p.m_processId = 0x65000000u + test;
    p.m_participantId = n;
    return p;
}

bool lists(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    return omktest::UnderParticipantLock(dp, [&] { return QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p) != nullptr; });
}

bool holdsBack(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    return omktest::UnderParticipantLock(dp, [&] {
        return dp->m_spdp->m_preDiscParts && dp->m_spdp->m_preDiscParts->find(p) != dp->m_spdp->m_preDiscParts->end();
    });
}

// Announcements the screening turned away as association would decline them.
QN_UINT64 declined(DomainParticipantImpl* dp)
{
    return omktest::UnderParticipantLock(dp, [&] { return dp->m_spdp->m_declinedAnnouncements; });
}

bool hasRemoteWriter(DomainParticipantImpl* dp, const GuidPrefix_t& p, const EntityId_t& id)
{
    return omktest::UnderParticipantLock(dp, [&] {
        GUID_t g = {p, id};
        return dp->m_sedp->m_remoteWriter->find(g) != dp->m_sedp->m_remoteWriter->end();
    });
}

TopicImpl* testTopic(DomainParticipantImpl* dp, const char* name)
{
    if (omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return nullptr;
    return DomainParticipantCreateTopic(dp, name, "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
}

DataWriterImpl* writerOf(DomainParticipantImpl* dp, const char* topic)
{
    TopicImpl* t = testTopic(dp, topic);
    PublisherImpl* p = t ? DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0) : nullptr;
    return p ? PublisherCreateDataWriter(p, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0) : nullptr;
}

DataReaderImpl* readerOf(DomainParticipantImpl* dp, const char* topic)
{
    TopicImpl* t = testTopic(dp, topic);
    SubscriberImpl* s = t ? DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0) : nullptr;
    return s ? SubscriberCreateDataReader(s, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0) : nullptr;
}

// Whether SEDP knows a user writer of that participant.
bool hasUserWriterOf(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    return omktest::UnderParticipantLock(dp, [&] {
        for (DiscoveryWriterMap::iterator it = dp->m_sedp->m_remoteWriter->begin(); it != dp->m_sedp->m_remoteWriter->end(); ++it)
            if (GuidPrefixCompare(&it->first.m_prefix, &p) == 0 && (it->first.m_entityId.entityKind & 0xC0) == 0) return true;
        return false;
    });
}

bool waitListing(DomainParticipantImpl* dp, const std::vector<GuidPrefix_t>& all, milliseconds limit)
{
    return waitUntil(limit, [&] {
        for (const GuidPrefix_t& p : all)
            if (!lists(dp, p)) return false;
        return true;
    });
}

// Tells the peer to end and expects it to end well.
void stopPeer(omktest::PeerProcess& peer)
{
    peer.channel().send('q');
    EXPECT_EQ(0, peer.reap(omktest::kStallLimit));
}

// Every test leaves no factory behind, so the next one forks a clean process.
class SpdpProcesses : public ::testing::Test {
protected:
    void TearDown() override { DomainParticipantFactoryFinalizeInstance(); }
};

TEST_F(SpdpProcesses, AKilledPeerIsDroppedWithinItsLease)
{
    PeerQos q;
    q.domain = omktest::kDomainSigkill;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DomainParticipantImpl* dp = makePeer(q);
        // lists the parent, then waits to be killed (bounded, never left behind)
        waitUntil(omktest::kRunLimit, [&] { return dp && listed(dp) >= 2 && false; });
        _exit(dp ? 0 : 1);
    }
    DomainParticipantImpl* dp = makePeer(q);
    ASSERT_NE(nullptr, dp);
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] { return listed(dp) == 2; }))
        << "itself and the child";
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const Clock::time_point killed = Clock::now();
    // Its lease from its last message (before the kill), then at once.
    const milliseconds lease(q.leaseMs);
    EXPECT_TRUE(waitUntil(lease + omktest::kStallLimit, [&] { return listed(dp) == 1; }));
    EXPECT_LE(Clock::now() - killed, lease + omktest::kPromptLimit);
    DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
}

TEST_F(SpdpProcesses, TwoProcessesListEachOtherAndThemselves)
{
    const GuidPrefix_t mine = prefixOf(1, 1), theirs = prefixOf(1, 2);
    PeerQos q;
    q.domain = omktest::kDomainProcessesList;
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) {
        DomainParticipantImpl* dp = makePeer(q, &theirs);
        const bool ok = dp && waitListing(dp, {mine, theirs}, omktest::kStallLimit) && listed(dp) == 2;
        c.send(ok ? 'L' : 'F');
        c.expect('q', omktest::kRunLimit);
        dropPeer(dp);
        return ok ? 0 : 1;
    }));
    DomainParticipantImpl* dp = makePeer(q, &mine);
    ASSERT_NE(nullptr, dp);
    EXPECT_TRUE(waitListing(dp, {mine, theirs}, omktest::kStallLimit));
    EXPECT_EQ(2u, listed(dp));
    EXPECT_EQ('L', peer.channel().receive(omktest::kStallLimit)) << "the peer lists both as well";
    stopPeer(peer);
    dropPeer(dp);
}

TEST_F(SpdpProcesses, ARestartUnderTheSamePrefixWithANewCreationTimeReassociates)
{
    const GuidPrefix_t mine = prefixOf(2, 1), theirs = prefixOf(2, 2);
    PeerQos q;
    q.domain = omktest::kDomainRestart;
    q.leaseMs = 30000;  // the old record must go by the restart, never by its lease
    auto body = [&](bool waitForGo) {
        return [&, waitForGo](const omktest::PeerProcess::Channel& c) {
            if (waitForGo && !c.expect('g', omktest::kRunLimit)) return 2;
            DomainParticipantImpl* dp = makePeer(q, &theirs);
            // both lives announce a writer under the same GUID, from sequence number 1
            const bool ok = dp && writerOf(dp, "RestartT") && waitListing(dp, {mine}, omktest::kStallLimit);
            c.send(ok ? 'L' : 'F');
            c.expect('q', omktest::kRunLimit);
            if (dp) DomainParticipantDeleteContainedEntities(dp);
            dropPeer(dp);
            return ok ? 0 : 1;
        };
    };
    omktest::PeerProcess first, second;
    ASSERT_TRUE(first.start(body(false)));
    ASSERT_TRUE(second.start(body(true)));
    DomainParticipantImpl* dp = makePeer(q, &mine);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ('L', first.channel().receive(omktest::kStallLimit));
    ASSERT_TRUE(waitListing(dp, {theirs}, omktest::kStallLimit));
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] { return hasUserWriterOf(dp, theirs); }));
    auto createdOf = [&] {
        return omktest::UnderParticipantLock(dp, [&] {
            DiscoveryDPInfo* i = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &theirs);
            return i ? i->m_createTime : DDS_Time_t{0, 0};
        });
    };
    const DDS_Time_t before = createdOf();
    first.kill();
    first.reap(omktest::kStallLimit);
    second.channel().send('g');
    EXPECT_EQ('L', second.channel().receive(omktest::kStallLimit)) << "the restarted one lists us again";
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] {
        const DDS_Time_t now = createdOf();
        return now.sec != 0 && (now.sec != before.sec || now.nanosec != before.nanosec);
    })) << "re-associated with the new creation time";
    // Its builtin writers are matched again once the new life speaks to us.
    EXPECT_TRUE(waitUntil(omktest::kStallLimit,
                          [&] { return hasRemoteWriter(dp, theirs, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER); }));
    // The earlier life's endpoints went with it; the new life's writer is learnt afresh.
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] { return hasUserWriterOf(dp, theirs); }));
    EXPECT_EQ(2u, listed(dp));
    stopPeer(second);
    dropPeer(dp);
}

TEST_F(SpdpProcesses, AnIgnoredParticipantStaysOut)
{
    const GuidPrefix_t mine = prefixOf(3, 1), theirs = prefixOf(3, 2);
    PeerQos q;
    q.domain = omktest::kDomainIgnoreAcrossProcesses;
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) {
        DomainParticipantImpl* dp = makePeer(q, &theirs);
        c.send(dp ? 'R' : 'F');
        c.expect('q', omktest::kRunLimit);
        dropPeer(dp);
        return dp ? 0 : 1;
    }));
    DomainParticipantImpl* dp = makePeer(q, &mine);
    ASSERT_NE(nullptr, dp);
    ASSERT_EQ('R', peer.channel().receive(omktest::kStallLimit));
    ASSERT_TRUE(waitListing(dp, {theirs}, omktest::kStallLimit));
    DDS_InstanceHandle_t h;
    memset(&h, 0, sizeof h);
    memcpy(h.value, &theirs, sizeof theirs);
    memcpy(h.value + sizeof theirs, &ENTITYID_PARTICIPANT, sizeof(EntityId_t));
    h.valid = QN_TRUE;
    // Ignored and looked at under one hold of the participant's lock: the
    // peer's next announcement, taken by a receive thread under that lock,
    // registers its writer again and must not come in between.
    bool listedAfter = true, writerAfter = true;
    const DDS_ReturnCode_t ignored = omktest::UnderParticipantLock(dp, [&] {
        const DDS_ReturnCode_t rc = DomainParticipantIgnoreParticipant(dp, &h);
        listedAfter = lists(dp, theirs);
        writerAfter = hasRemoteWriter(dp, theirs, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER);
        return rc;
    });
    ASSERT_EQ(DDS_RETCODE_OK, ignored);
    EXPECT_FALSE(listedAfter);
    EXPECT_FALSE(writerAfter);
    // A later announcement of the ignored one is declined in the screening:
    // nothing of it is kept, not even its announcing writer's record.
    const QN_UINT64 declinedBefore = declined(dp);
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] { return declined(dp) > declinedBefore; }))
        << "another announcement arrived";
    EXPECT_FALSE(hasRemoteWriter(dp, theirs, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER));
    EXPECT_FALSE(lists(dp, theirs));
    EXPECT_EQ(1u, listed(dp));
    stopPeer(peer);
    dropPeer(dp);
}

// The gateway cases: one participant of each kind (two of the kind that
// needs relays), and whether a receiver of one kind lists a sender of another.
const DDS_GatewayQosPolicyKind kGatewayKinds[] = {DDS_NO_FORWARD_GATEWAY_QOS,   DDS_SPDP_FORWARD_GATEWAY_QOS,
                                                  DDS_SEDP_FORWARD_GATEWAY_QOS, DDS_SEDP_FORWARD_GATEWAY_QOS,
                                                  DDS_USER_FORWARD_GATEWAY_QOS, DDS_USER_FORWARD_ONLY_GATEWAY_QOS};
const size_t kGatewayPeers = sizeof kGatewayKinds / sizeof kGatewayKinds[0];

// The kind a receiver reads from an announcement; the last kind's name maps to none.
bool gatewayAccepts(size_t local, size_t remote)
{
    const int announced = kGatewayKinds[remote] <= DDS_USER_FORWARD_GATEWAY_QOS ? (int)kGatewayKinds[remote] : -1;
    return announced >= 0 ? announced == (int)kGatewayKinds[local] : kGatewayKinds[local] == DDS_NO_FORWARD_GATEWAY_QOS;
}

// Makes the participants of the given indices of the gateway table (the others
// live in another process, or nowhere) and waits until each has judged every
// announcement; what each then lists against what its kind accepts, one line
// per wrong pair (empty when all are right). The caller drops the participants.
std::string judgeGatewayKinds(QN_UINT32 domain, const std::vector<size_t>& mine, std::vector<DomainParticipantImpl*>& dps)
{
    // Gateways of the first three kinds hear announcements on unicast only:
    // everyone also announces to the unicast ports of the first n indices.
    std::vector<std::string> to = {"udpv4://239.255.0.1//" + std::to_string(7400 + 250 * domain)};
    for (size_t i = 0; i < kGatewayPeers; i++)
        to.push_back("udpv4://127.0.0.1//" + std::to_string(7410 + 250 * domain + 2 * i));
    std::vector<GuidPrefix_t> prefixes;
    for (size_t i = 0; i < kGatewayPeers; i++) prefixes.push_back(prefixOf(4, (QN_UINT32)i + 1));
    std::string wrong;
    for (size_t i : mine) {
        PeerQos q;
        q.domain = domain;
        q.gateway = kGatewayKinds[i];
        q.pdpDestinations = to;
        dps.push_back(makePeer(q, &prefixes[i]));
        if (dps.back() == nullptr) wrong += "participant " + std::to_string(i) + " not made\n";
    }
    // A sender the gateway kind accepts is listed; one it declines is turned
    // away in the screening, which counts it: once every receiver lists what
    // it accepts and has turned away as many announcements as it declines
    // senders, twice over, the announcements have been judged.
    const bool judged = wrong.empty() && waitUntil(omktest::kStallLimit, [&] {
        for (size_t a = 0; a < mine.size(); a++) {
            QN_UINT64 declines = 0;
            for (size_t b = 0; b < kGatewayPeers; b++) {
                if (!gatewayAccepts(mine[a], b)) declines++;
                else if (!lists(dps[a], prefixes[b])) return false;
            }
            if (declined(dps[a]) < 2 * declines) return false;
        }
        return true;
    });
    if (!judged) wrong += "not every announcement was judged in time\n";
    for (size_t a = 0; wrong.empty() && a < mine.size(); a++)
        for (size_t b = 0; b < kGatewayPeers; b++)
            if (gatewayAccepts(mine[a], b) != lists(dps[a], prefixes[b]))
                wrong += "kind " + std::to_string(kGatewayKinds[mine[a]]) + " hearing kind " +
                         std::to_string(kGatewayKinds[b]) + (gatewayAccepts(mine[a], b) ? " misses it\n" : " lists it\n");
    return wrong;
}

// Participants of one process meet over loopback exactly as those of two do.
TEST_F(SpdpProcesses, GatewayKindsDecideWhoListsWhom)
{
    std::vector<size_t> all;
    for (size_t i = 0; i < kGatewayPeers; i++) all.push_back(i);
    std::vector<DomainParticipantImpl*> dps;
    EXPECT_EQ("", judgeGatewayKinds(omktest::kDomainGatewayKinds, all, dps));
    for (DomainParticipantImpl* dp : dps) dropPeer(dp);
}

// Half of the kinds in a forked process: every one of them judges the others
// across the process boundary as it does within one.
TEST_F(SpdpProcesses, GatewayKindsDecideWhoListsWhomAcrossProcesses)
{
    const QN_UINT32 domain = omktest::kDomainGatewayKindsAcrossProcesses;
    std::vector<size_t> ours, theirs;
    for (size_t i = 0; i < kGatewayPeers; i++) (i % 2 == 0 ? ours : theirs).push_back(i);
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) {
        std::vector<DomainParticipantImpl*> dps;
        const std::string wrong = judgeGatewayKinds(domain, theirs, dps);
        if (!wrong.empty()) fprintf(stderr, "peer: %s", wrong.c_str());
        c.send(wrong.empty() ? 'J' : 'F');
        // Announcing until the other side is done judging.
        c.expect('q', omktest::kRunLimit);
        for (DomainParticipantImpl* dp : dps) dropPeer(dp);
        DomainParticipantFactoryFinalizeInstance();
        return wrong.empty() ? 0 : 1;
    }));
    std::vector<DomainParticipantImpl*> dps;
    EXPECT_EQ("", judgeGatewayKinds(domain, ours, dps));
    EXPECT_EQ('J', peer.channel().receive(omktest::kStallLimit)) << "the peer's participants judged as well";
    stopPeer(peer);
    for (DomainParticipantImpl* dp : dps) dropPeer(dp);
}

TEST_F(SpdpProcesses, PrematchingKeepsParticipantsApartUntilTheyShareATopic)
{
    const GuidPrefix_t a = prefixOf(5, 1), b = prefixOf(5, 2);
    PeerQos q;
    q.domain = omktest::kDomainPrematchAcrossProcesses;
    q.prematch = true;
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) {
        DomainParticipantImpl* dp = makePeer(q, &b);
        if (!dp || !readerOf(dp, "PrematchU")) return 1;
        // held back: A's announcement (writer of T) came and was set aside
        const bool held = waitUntil(omktest::kStallLimit, [&] { return holdsBack(dp, a); }) && !lists(dp, a);
        c.send(held ? 'H' : 'F');
        if (!c.expect('g', omktest::kRunLimit)) return 2;
        if (!readerOf(dp, "PrematchT")) return 3;
        const bool met = waitListing(dp, {a}, omktest::kStallLimit);
        c.send(met ? 'L' : 'F');
        c.expect('q', omktest::kRunLimit);
        DomainParticipantDeleteContainedEntities(dp);
        dropPeer(dp);
        return held && met ? 0 : 4;
    }));
    DomainParticipantImpl* dp = makePeer(q, &a);
    ASSERT_NE(nullptr, dp);
    TopicImpl* t = testTopic(dp, "PrematchT");
    ASSERT_NE(nullptr, t);
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, PublisherCreateDataWriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ('H', peer.channel().receive(omktest::kStallLimit)) << "B holds A back";
    EXPECT_TRUE(waitUntil(omktest::kStallLimit, [&] { return holdsBack(dp, b); })) << "A holds B back";
    EXPECT_FALSE(lists(dp, b));
    peer.channel().send('g');
    EXPECT_EQ('L', peer.channel().receive(omktest::kStallLimit)) << "B lists A once it reads T";
    EXPECT_TRUE(waitListing(dp, {b}, omktest::kStallLimit));
    EXPECT_FALSE(holdsBack(dp, b));
    stopPeer(peer);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    dropPeer(dp);
}


// The reader's liveliness-changed callbacks as they come, from the timer
// thread (not alive) and a receive thread (alive again).
struct LivelinessLog {
    struct Change {
        QN_UINT32 alive, notAlive;
        Clock::time_point at;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Change> changes;

    static LivelinessLog& of()
    {
        static LivelinessLog log;
        return log;
    }
    static void onChanged(DataReaderImpl*, DDS_LivelinessChangedStatus* s)
    {
        LivelinessLog& l = of();
        std::lock_guard<std::mutex> g(l.lock);
        l.changes.push_back({s->alive_count, s->not_alive_count, Clock::now()});
        l.changed.notify_all();
    }
    // The first change from index `from` on with that alive count, or -1 when none came in time.
    int waitFor(size_t from, QN_UINT32 alive, milliseconds limit)
    {
        std::unique_lock<std::mutex> g(lock);
        int found = -1;
        changed.wait_for(g, limit, [&] {
            for (size_t i = from; i < changes.size() && found < 0; i++)
                if (changes[i].alive == alive) found = (int)i;
            return found >= 0;
        });
        return found;
    }
    std::vector<Change> copy()
    {
        std::lock_guard<std::mutex> g(lock);
        return changes;
    }
};

// A stopped child is continued before it is reaped, whatever ends the test.
struct Continued {
    const omktest::PeerProcess& peer;
    ~Continued() { peer.kill(SIGCONT); }
};

TEST_F(SpdpProcesses, AStoppedWritersProcessIsReportedNotAliveAndAliveAgainWhenContinued)
{
    // Longer than a busy machine may put off the writer's liveliness
    // messages (a third of a lease apart) while it runs.
    const milliseconds lease = 2 * omktest::kPromptLimit;
    PeerQos q;
    q.domain = omktest::kDomainWriterLivelinessProcesses;
    q.leaseMs = 30000;  // the participant outlives the stop: only the writer's lease runs out
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start([&](const omktest::PeerProcess::Channel& c) {
        DomainParticipantImpl* dp = makePeer(q);
        TopicImpl* t = dp ? testTopic(dp, "LivelinessT") : nullptr;
        PublisherImpl* pub = t ? DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0) : nullptr;
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        wq.liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
        wq.liveliness.lease_duration = DurationFromMillis((QN_UINT32)lease.count());
        DataWriterImpl* w = pub ? PublisherCreateDataWriter(pub, t, &wq, nullptr, 0) : nullptr;
        DDS_DataWriterQosDestroy(&wq);
        c.send(w ? 'W' : 'F');
        c.expect('q', omktest::kRunLimit);
        if (dp) DomainParticipantDeleteContainedEntities(dp);
        dropPeer(dp);
        return w ? 0 : 1;
    }));
    Continued continued{peer};
    ASSERT_EQ('W', peer.channel().receive(omktest::kStallLimit));
    DomainParticipantImpl* dp = makePeer(q);
    ASSERT_NE(nullptr, dp);
    TopicImpl* t = testTopic(dp, "LivelinessT");
    ASSERT_NE(nullptr, t);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    DataReaderListenerImpl listener;
    memset(&listener, 0, sizeof listener);
    listener.on_liveliness_changed = LivelinessLog::onChanged;
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    rq.liveliness.lease_duration = DurationFromMillis((QN_UINT32)lease.count());  // also its check period
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &rq, &listener, DDS_LIVELINESS_CHANGED_STATUS);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_NE(nullptr, r);
    LivelinessLog& log = LivelinessLog::of();
    const int matched = log.waitFor(0, 1, omktest::kStallLimit);
    ASSERT_GE(matched, 0) << "the writer matched and alive";
    // Its participant messages keep the silent writer alive past several leases.
    EXPECT_EQ(-1, log.waitFor(matched + 1, 0, 3 * lease));

    // Not alive once its lease is out (its last message came at most a
    // third of a lease before the stop), reported at the reader's next check,
    // which runs once a lease: up to two leases after the stop.
    const size_t before = log.copy().size();
    ASSERT_EQ(0, ::kill(peer.pid(), SIGSTOP));
    const Clock::time_point stopped = Clock::now();
    const int lost = log.waitFor(before, 0, 2 * lease + omktest::kStallLimit);
    ASSERT_GE(lost, 0) << "reported not alive";
    const milliseconds toLost = std::chrono::duration_cast<milliseconds>(log.copy()[lost].at - stopped);
    EXPECT_GE(toLost, lease / 2);
    EXPECT_LE(toLost, lease + lease + omktest::kPromptLimit) << "the lease, one reader check, and at once";
    EXPECT_EQ(1u, log.copy()[lost].notAlive);

    const Clock::time_point continuedAt = Clock::now();
    ASSERT_EQ(0, ::kill(peer.pid(), SIGCONT));
    const int back = log.waitFor(lost + 1, 1, lease + omktest::kStallLimit);
    ASSERT_GE(back, 0) << "alive again";
    EXPECT_LE(log.copy()[back].at - continuedAt, lease / 3 + omktest::kPromptLimit)
        << "its next participant message revives it";
    EXPECT_EQ(0u, log.copy()[back].notAlive);
    // once each: nothing more while it runs on
    EXPECT_EQ(-1, log.waitFor(back + 1, 0, 2 * lease));
    const std::vector<LivelinessLog::Change> all = log.copy();
    EXPECT_EQ((size_t)back + 1, all.size());
    EXPECT_EQ((size_t)lost, before) << "nothing between the stop and the report";
    EXPECT_EQ(lost + 1, back);
    stopPeer(peer);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    dropPeer(dp);
}

}  // namespace
