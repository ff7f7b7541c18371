// Participant discovery's receiving side on real participants: screening and
// association of announcements built here, leases with the built disposal,
// address probes off the receive path, and two participants of one process
// finding each other over loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <memory>
#include <string>
#include <future>
#include <thread>
#include <vector>

#include "BuiltinQoS.h"

#include "BuiltinParticipantWriter.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "LoopbackTcpListener.h"
#include "NetTestSupport.h"
#include "ParticipantMessageData.h"
#include "QNSedpRemote.h"
#include "QNSpdpReception.h"
#include "QNTimer.h"
#include "QNTypeToString.h"
#include "QosTestSupport.h"
#include "RtpsMessageBuilder.h"
#include "TestTimeouts.h"
#include "SubscriberImpl.h"
#include "SystemConfiguration.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls under the participant's lock until the condition holds or the time is up.
bool waitFor(DomainParticipantImpl* dp, std::chrono::milliseconds limit, const std::function<bool()>& cond)
{
    // The deadline is fixed once, on entry. Each round looks first and checks the clock
    // afterwards, so the condition is tried at least once even with a limit of zero, and once more
    // after a sleep that overran the deadline.
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        // Conditions passed in here call known() or hasRemoteWriter(), which take the same lock
        // again on this thread, so the tests depend on the participant's mutex being recursive. It
        // is released before the sleep, since the receive and timer threads need it to bring about
        // what is being waited for.
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        bool ok = cond();
        QNThreadMutexRelease(&dp->m_dpRscLock);
        if (ok) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Makes an enabled participant on the shared quiet factory. A lease of 0 leaves the default QoS
// lease, and a null property name adds none, so the value is then not looked at. Null comes back
// when the factory or the default QoS cannot be had, which callers check before going on. The QoS
// is destroyed once the participant has been created from it.
DomainParticipantImpl* makeParticipant(QN_UINT32 domain, QN_UINT32 leaseMs = 0, const char* property = nullptr,
                                       const char* value = nullptr)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("spdp-discovery");
    if (!f) return nullptr;
    DDS_DomainParticipantQos q;
    if (DDS_DefaultDomainParticipantQosInitial(&q) != 0) return nullptr;
    if (leaseMs) q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(leaseMs);
    if (property) qostest::addProperty(&q.property.value, property, value, false);
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, domain, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

// Null is accepted, so a caller whose setup failed half way can call it without asking first, as
// runEndpointFuzz does. The tests let go of the participant's lock before they come here.
void dropParticipant(DomainParticipantImpl* dp)
{
    if (dp) DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
}

// Different n give different prefixes, in the process id and in the participant id. prefixOf(80),
// for example, has process id 0x11110050 and participant id 80. The host id is the same for each:
// filedPeers() tells built peers from real participants by it, and reads n back from the
// participant id.
GuidPrefix_t prefixOf(QN_UINT32 n)
{
    GuidPrefix_t p;
    p.m_hostId = 0x0A0B0C0D;
    p.m_processId = 0x11110000u + n;
    p.m_participantId = n;
    return p;
}

// A remote participant's announcement as the network would bring it.
struct Announcement {
    // The announcement is held in two forms that must agree: sample, which is handed over on
    // delivery, and payload, its serialized bytes, which screening is given. Whoever changes
    // sample has to serialize it again. The payload block is set up over this object's own buffer
    // and the destructor destroys sample, so an Announcement must not be copied; collections hold
    // it by unique_ptr.
    SPDPParticipantData* sample = nullptr;
    QN_INT8 buffer[4096];
    MessageBlock payload;
    Data data;

    // seq becomes the low half of the DATA's sequence number, while created is written in two
    // places, the sample and the DATA's inline QoS. The defaults describe a peer without a gateway
    // kind whose announced lease is 100 seconds.
    Announcement(const GuidPrefix_t& prefix, QN_UINT32 seq, QN_INT32 created, const char* userData,
                 const char* gateway = nullptr, QN_UINT32 leaseMs = 100000)
    {
        sample = SPDPParticipantDataCreateSample(NULL, true, NULL);
        sample->m_rtpsData.m_header.m_guidPrefix = prefix;
        sample->m_rtpsData.m_availableBuiltinEndpoints = QNSPDP_ANNOUNCED_BUILTIN_ENDPOINTS;
        sample->m_rtpsData.m_leaseDuration = DurationFromMillis(leaseMs);
        // The version bytes matter to the address probe: a remote whose two bytes are zero is not
        // probed, which one row of the probe order test brings about by clearing them again.
        sample->m_rtpsData.m_ddsversion[0] = 0x02;
        sample->m_rtpsData.m_ddsversion[1] = 0x44;
        const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
        // Exactly one metatraffic and one user address, at different ports. Later tests count on
        // both facts: a remote reader without locators of its own must end up with one locator at
        // port 7398, the user one, and an appointed address shows as a second entry.
        LocatorListInsert(&sample->m_rtpsData.m_locaInfo.m_metaUnicastAddrs, LOCATOR_KIND_UDPv4, 7399, lo);
        LocatorListInsert(&sample->m_rtpsData.m_locaInfo.m_userUnicastAddrs, LOCATOR_KIND_UDPv4, 7398, lo);
        if (userData) {
            // Capacity is set before the length, and both leave out the terminating zero: "u1" is
            // stored as two bytes. userDataOf() therefore builds its string from the sequence's
            // length.
            DDS_CharSeq_set_maximum(&sample->m_dcpsData.user_data.value, (QN_UINT32)strlen(userData));
            DDS_CharSeq_set_length(&sample->m_dcpsData.user_data.value, (QN_UINT32)strlen(userData));
            memcpy(DDS_CharSeq_get_reference(&sample->m_dcpsData.user_data.value, 0), userData, strlen(userData));
        }
        if (gateway) DDS_PropertyListInsert(&sample->m_dcpsData.property_list, "dds.sys_info.gateway_kind", gateway, NULL);
        // The same creation time goes into the inline QoS further down. A later announcement with
        // another value stands for a restarted participant, so both places have to change
        // together.
        sample->m_dcpsData.create_time.sec = created;
        MessageBlockInit(&payload, buffer, sizeof buffer, NULL, false);
        EXPECT_EQ(0, SPDPParticipantDataSerialize(sample, &payload, true, NULL));
        memset(&data, 0, sizeof data);
        ParameterListInit(&data.m_inlineQos);
        data.m_header.m_subMsgFlags = DATA_FLAG_DATA | 0x01;
        data.m_extraFlags[0] = 0x02;
        data.m_extraFlags[1] = 0x44;
        data.m_writerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
        // The high half stays 0 from the memset above, so sequence numbers compare by this value
        // alone.
        data.m_writerSN.low = seq;
        data.m_dataInfo.m_cdrType[1] = 0x03;
        data.m_inlineQos.m_paraInfo.m_createTime.sec = created;
    }
    ~Announcement() { SPDPParticipantDataDestroySample(NULL, sample, NULL); }

    // Announces these metatraffic unicast locators (127.0.0.x at a port) instead.
    void metaUnicast(const std::vector<std::pair<QN_UINT8, QN_UINT16>>& locators)
    {
        LocatorList_t* l = &sample->m_rtpsData.m_locaInfo.m_metaUnicastAddrs;
        LocatorListClear(l);
        for (const auto& a : locators) {
            const QN_UINT8 ip[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, a.first};
            LocatorListInsert(l, LOCATOR_KIND_UDPv4, a.second, ip);
        }
        // Setting the block up again starts the payload from the beginning of the buffer. Without
        // it the new bytes would follow the old ones, and screening would still meet the former
        // announcement first.
        MessageBlockInit(&payload, buffer, sizeof buffer, NULL, false);
        EXPECT_EQ(0, SPDPParticipantDataSerialize(sample, &payload, true, NULL));
    }

    // Announces a property as well.
    void property(const char* name, const char* value)
    {
        // Calls add up: each one leaves the earlier properties in the sample and serializes the
        // whole of it anew, so a test can appoint several addresses one after the other.
        DDS_PropertyListInsert(&sample->m_dcpsData.property_list, name, value, NULL);
        MessageBlockInit(&payload, buffer, sizeof buffer, NULL, false);
        EXPECT_EQ(0, SPDPParticipantDataSerialize(sample, &payload, true, NULL));
    }

    // Screening, then delivery as the reader would make it; the screening's
    // answer. Sent by the participant it names unless another sender is given.
    QN_INT32 arrive(DomainParticipantImpl* dp, const GuidPrefix_t* sender = nullptr)
    {
        // The source GUID stands for the message's sender, the sample for the participant it
        // speaks about. They differ only when a test passes a sender, which is how an announcement
        // sent in another's name is made.
        GUID_t src = {sender ? *sender : sample->m_rtpsData.m_header.m_guidPrefix,
                      ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER};
        GUID_t dst = {dp->m_prefix, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER};
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        // Screening reads the payload, so its read position goes back to the start. That lets a
        // test bring the same announcement again and again.
        payload.m_rdPtr = 0;
        // An answer of 1 means the DATA goes on to the reader, 0 that it is dropped. Delivery is
        // then made under the same hold of the lock, so that nothing changes the tables between
        // the two steps. The result of the delivery is not passed on: 1 does not prove that a
        // record was made, and tests that need one ask known() as well.
        QN_INT32 rc = QNSpdpPreprocessDatap(dp->m_spdp, &data, &payload, &src, &dst);
        if (rc == 1) QNSpdpOnParticipantDataReceived(dp->m_spdp, &data.m_writerSN, sample, &src.m_prefix);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return rc;
    }

    // The participant's first word to our builtin endpoints (its publications
    // writer's HEARTBEAT, say), which matches its builtin endpoints with ours;
    // whether that matched them now.
    bool speaks(DomainParticipantImpl* dp) const
    {
        // True is returned only by the call that does the matching. A second call gives false, and
        // so does speech from a participant that is not known yet; at a full table that speech is
        // noted instead, and helps the speaker in when it announces itself.
        const GUID_t writer = {sample->m_rtpsData.m_header.m_guidPrefix, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER};
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        const bool matched = QNSpdpMatchEndpointsOf(dp->m_spdp, &writer);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        return matched;
    }
};

// The participant's receive thread changes these tables meanwhile (it hears
// its own announcements), so every look goes under the participant's lock.
struct HeldLock {
    // The lock may be taken while this thread holds it already, as known() does inside waitFor().
    // Tests put a block around a HeldLock where the participant is dropped later in the same
    // function, so that the release happens while the participant still exists.
    explicit HeldLock(DomainParticipantImpl* dp) : dp_(dp) { QNThreadMutexAcquire(&dp_->m_dpRscLock); }
    ~HeldLock() { QNThreadMutexRelease(&dp_->m_dpRscLock); }
    DomainParticipantImpl* dp_;
};

bool known(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    // The record itself is not handed out, because it may be removed or replaced as soon as the
    // lock is released. Callers that need the record take the lock themselves and keep it while
    // they use the pointer.
    HeldLock held(dp);
    return QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p) != nullptr;
}

bool hasRemoteWriter(DomainParticipantImpl* dp, const GuidPrefix_t& p, const EntityId_t& id)
{
    // User writers and the remote's builtin writers are looked up in the same map, so this serves
    // both for checking a match of the builtin endpoints and for an announced writer.
    HeldLock held(dp);
    GUID_t g = {p, id};
    return dp->m_sedp->m_remoteWriter->find(g) != dp->m_sedp->m_remoteWriter->end();
}

bool hasRemoteReader(DomainParticipantImpl* dp, const GUID_t& g)
{
    HeldLock held(dp);
    return QNSedpLookupDiscoveredReaderData(dp->m_sedp, &g) != nullptr;
}

std::string userDataOf(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    HeldLock held(dp);
    DiscoveryDPInfo* i = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
    if (!i) return "<none>";
    const DDS_CharSeq& s = i->m_pData.m_dcpsData.user_data.value;
    return std::string((const char*)DDS_CharSeq_get_reference(&s, 0), DDS_CharSeq_get_length(&s));
}


// Grows with each relay, in the order made. A test clears it before the step it wants to count.
std::vector<std::pair<void*, GUID_t>> g_livelinessCalls;

}  // namespace

// Records the liveliness relays SEDP makes to local readers.
QN_INT32 DataReaderImplOnLivelinessReceived(DataReaderImpl* reader, const GUID_t* writer)
{
    // The anonymous namespace is closed before this function and opened again later, because it
    // needs external linkage for SEDP's calls to arrive here. The reader pointer is noted and not
    // followed: in the loans test it is the address of a plain int.
    g_livelinessCalls.push_back({(void*)reader, *writer});
    return 0;
}

// One entry per pair taken apart, so its size says how many readers a removed writer was matched
// with: three in the loans test, one or none in the matching test.
std::vector<GUID_t> g_disassociated;

// Records the readers a removed writer is taken from (the readers here are stand-ins).
QN_INT32 DataReaderImplDisAssociateWriter(DataReaderImpl*, const GUID_t* writer)
{
    g_disassociated.push_back(*writer);
    return 0;
}

// 0 accepts the change. The matching test sets 1 for a single call, after which the pair of writer
// and reader must be gone, and puts 0 back before it announces the writer again.
QN_INT32 g_updateAnswer = 0;

// The reader's answer to a changed remote writer, set by the test.
QN_INT32 DataReaderImplUpdateWriterQos(DataReaderImpl*, const GUID_t*, const DiscoveredWriterData*)
{
    return g_updateAnswer;
}

namespace {

// A local endpoint record put straight into SEDP's map: the loans touch only the node.
LocalEndpointNode* addLocalNode(LocalWriterMap* map, const GUID_t& g, void* entity, bool deleting)
{
    // The memset leaves the node unloaned and without a next node, which is the state a loan
    // starts from. The memory comes from QNMalloc and the set from new, and dropLocalNode()
    // releases each in the matching way. entity may be any address, since the functions above do
    // not look behind it.
    LocalEndpointNode* n = (LocalEndpointNode*)QNMalloc(NULL, sizeof(LocalEndpointNode));
    memset((void*)n, 0, sizeof *n);
    n->m_entityImpl = entity;
    n->m_isDeleting = deleting;
    n->m_remoteId = new (std::nothrow) GUIDSet();
    (*map)[g] = n;
    return n;
}

void dropLocalNode(LocalWriterMap* map, const GUID_t& g)
{
    // A GUID without a node is passed over. The set goes before the node that points to it, and
    // the map entry last, because both releases still read through the iterator.
    LocalWriterMap::iterator it = map->find(g);
    if (it == map->end()) return;
    delete it->second->m_remoteId;
    QNDealloc(NULL, it->second);
    map->erase(it);
}

DiscoveredWriterData* userWriterData(const GUID_t& g, DDS_LivelinessQosPolicyKind kind, QN_UINT32 leaseMs)
{
    // The caller owns the sample and destroys it, also after giving it to SEDP, which keeps a
    // record of its own. No local reader made in these tests is on "LoanTopic", so such a writer
    // is matched with nobody unless a test enters the pair by hand.
    DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    DDS_DataWriterQos q = DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS;
    q.liveliness.kind = kind;
    q.liveliness.lease_duration = DurationFromMillis(leaseMs);
    EXPECT_EQ(0, DiscoveredWriterDataInitial(w, &g, &DEFAULT_BUILTIN_PUBLISHER_QOS, &q, &DEFAULT_BUILTIN_TOPIC_QOS,
                                             "LoanTopic", "LoanType"));
    return w;
}

GUID_t guidOf(const GuidPrefix_t& p, QN_UINT8 key, QN_UINT8 kind)
{
    // Only the last byte of the three-byte key is set. For the kind, the tests use 0x02 and 0x03
    // for writers and 0x07 for readers.
    GUID_t g = {p, {{0, 0, key}, kind}};
    return g;
}

TEST(SpdpReception, ScreeningAssociationAndRemovalFollowTheAnnouncements)
{
    // One remote is followed through its whole life: first announcement, first word, an endpoint
    // of its own, repeated and changed announcements, a restart and its disposal. The steps build
    // on one another, so their order cannot be changed freely.
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainScreening);
    ASSERT_NE(nullptr, dp);
    const GuidPrefix_t a = prefixOf(1);

    // Sequence number 5 rather than 1 leaves room for an older one, 4, in the table below.
    Announcement first(a, 5, 100, "u1");
    EXPECT_EQ(1, first.arrive(dp)) << "an unknown sender goes on to the reader";
    ASSERT_TRUE(known(dp, a));
    EXPECT_TRUE(hasRemoteWriter(dp, a, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER));
    GUID_t pubReader = {a, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER};
    // Its builtin endpoints wait for its first word to ours; an announcement alone keeps only its record.
    EXPECT_FALSE(hasRemoteWriter(dp, a, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER));
    EXPECT_FALSE(hasRemoteReader(dp, pubReader));
    EXPECT_TRUE(first.speaks(dp));
    EXPECT_FALSE(first.speaks(dp)) << "matched once";
    EXPECT_TRUE(hasRemoteWriter(dp, a, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER));
    EXPECT_TRUE(hasRemoteReader(dp, pubReader));
    // Its participant-message and topic endpoints wait for an endpoint of its own.
    const GUID_t topicReader = {a, ENTITYID_SEDP_BUILTIN_TOPIC_READER};
    EXPECT_FALSE(hasRemoteWriter(dp, a, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER));
    EXPECT_FALSE(hasRemoteWriter(dp, a, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER));
    EXPECT_FALSE(hasRemoteReader(dp, topicReader));
    {
        // Any user endpoint of the participant will do. This writer's record makes SEDP add the
        // remaining builtin endpoints, the participant-message and topic ones, which were checked
        // to be absent just above.
        const GUID_t own = guidOf(a, 1, 0x03);
        DiscoveredWriterData* w = userWriterData(own, DDS_AUTOMATIC_LIVELINESS_QOS, 100000);
        HeldLock held(dp);
        EXPECT_EQ(0, QNSedpOnWriterDataReceived(dp->m_sedp, w, &own));
        DiscoveredWriterDataDestroySample(NULL, w, NULL);
    }
    EXPECT_TRUE(hasRemoteWriter(dp, a, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER));
    EXPECT_TRUE(hasRemoteWriter(dp, a, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER));
    EXPECT_TRUE(hasRemoteReader(dp, topicReader));

    // Each row meets the state the rows before it left, beginning with sequence 5, time 100 and
    // "u1". After row three the record holds sequence 7 and "u2"; row four brings number 4, which
    // is lower, so "u3" is not taken. Row five has creation time 200 and is stored as a new life
    // of the same participant.
    struct Case {
        const char* what;
        QN_UINT32 seq;
        QN_INT32 created;
        const char* userData;
        QN_INT32 screened;
        const char* storedUserData;
    } cases[] = {
        {"a repetition of the same DATA(p) is dropped", 5, 100, "u1", 0, "u1"},
        {"a rebuilt DATA(p) with the same user data is dropped", 6, 100, "u1", 0, "u1"},
        {"changed user data is delivered and replaces the stored", 7, 100, "u2", 1, "u2"},
        {"an older sequence number is dropped", 4, 100, "u3", 0, "u2"},
        {"a new creation time re-associates from the same DATA", 8, 200, "u4", 1, "u4"},
    };
    for (const Case& c : cases) {
        Announcement n(a, c.seq, c.created, c.userData);
        EXPECT_EQ(c.screened, n.arrive(dp)) << c.what;
        EXPECT_EQ(c.storedUserData, userDataOf(dp, a)) << c.what;
    }
    // Held from here to the end of the disposal checks, because the record is read through the
    // pointer just found. known() and its like take the lock once more inside.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    EXPECT_EQ(200, QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &a)->m_createTime.sec) << "the restart's record";
    DDS_InstanceHandleSeq handles;
    DDS_InstanceHandleSeq_initialize(&handles);
    EXPECT_EQ(0, QNSpdpGetDiscoveredHandles(dp->m_spdp, &handles));
    bool listed = false;
    // The first 12 bytes of an instance handle are the participant's GUID prefix. The loop looks
    // for one handle instead of counting them, since the local participant hears its own
    // announcements and may be listed too.
    for (QN_UINT32 i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); i++)
        listed = listed || memcmp(DDS_InstanceHandleSeq_get_reference(&handles, i)->value, &a, 12) == 0;
    EXPECT_TRUE(listed);
    DDS_InstanceHandleSeq_finalize(&handles);
    // a disposal removes it with its endpoints
    EXPECT_EQ(0, QNSpdpOnParticipantDataReceived(dp->m_spdp, &first.data.m_writerSN, nullptr, &a));
    // A null sample is a disposal. It was passed with sequence number 5, although 8 had been taken
    // last, and the record goes all the same: at this entry the number does not hold a disposal
    // back.
    EXPECT_FALSE(known(dp, a));
    EXPECT_FALSE(hasRemoteWriter(dp, a, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER));
    EXPECT_FALSE(hasRemoteReader(dp, pubReader));
    const GuidPrefix_t stranger = prefixOf(9);
    EXPECT_EQ(0, QNSpdpOnParticipantDataReceived(dp->m_spdp, &first.data.m_writerSN, nullptr, &stranger))
        << "a disposal of an unknown participant changes nothing";
    QNThreadMutexRelease(&dp->m_dpRscLock);

    // ignoring one never discovered keeps it out
    const GuidPrefix_t ig = prefixOf(2);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    EXPECT_EQ(0, QNSpdpIgnoreDomainParticipant(dp->m_spdp, &ig));
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // The answer of the screening is left aside here. What counts is that no record exists
    // afterwards, whichever step kept it out.
    Announcement ignored(ig, 1, 1, "x");
    ignored.arrive(dp);
    EXPECT_FALSE(known(dp, ig));
    dropParticipant(dp);
}

TEST(SpdpReception, GatewayKindsDecideWhoIsAccepted)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainScreening);
    ASSERT_NE(nullptr, dp);
    // the local participant is of kind 0
    struct Case {
        const char* gateway;
        bool accepted;
    } cases[] = {
        {nullptr, true},
        {"DDS_NO_FORWARD_GATEWAY_QOS", true},
        {"DDS_SEDP_FORWARD_GATEWAY_QOS", false},
        {"DDS_USER_FORWARD_GATEWAY_QOS", false},
        {"DDS_USER_FORWARD_ONLY_GATEWAY_QOS", true},  // a name no receiver maps: as if none
    };
    // A fresh prefix for each row, 20 to 24, so that no row meets a record left by an earlier one.
    QN_UINT32 n = 20;
    for (const Case& c : cases) {
        const GuidPrefix_t p = prefixOf(n++);
        Announcement an(p, 1, 1, "g", c.gateway);
        // Acceptance is judged by the record, not by what screening returns, so the rows hold
        // wherever along the way the gateway kind is examined.
        an.arrive(dp);
        EXPECT_EQ(c.accepted, known(dp, p)) << (c.gateway ? c.gateway : "no gateway kind");
    }
    dropParticipant(dp);
}

TEST(SpdpReception, ASilentParticipantIsDisposedOneLeaseAfterAssociation)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainLease);
    ASSERT_NE(nullptr, dp);
    // Longer than a busy machine may put off the thread that keeps the
    // talking one alive; its lease is checked once a lease.
    const std::chrono::milliseconds lease = 2 * omktest::kPromptLimit;
    // A lease is checked once per lease. A participant last heard just after one check passes the
    // next and is found silent at the one after it, so two leases may go by, plus some slack for a
    // busy machine. With a prompt limit of 1 second the lease would be 2 seconds and the removal
    // due within 5.
    const std::chrono::milliseconds due = 2 * lease + omktest::kPromptLimit;
    const GuidPrefix_t quiet = prefixOf(3);
    const GuidPrefix_t talking = prefixOf(4);
    Announcement q(quiet, 1, 1, "q", nullptr, QN_UINT32(lease.count()));
    Announcement t(talking, 1, 1, "t", nullptr, QN_UINT32(lease.count()));
    // Taken before either announcement arrives, so the time measured for the quiet one includes
    // the association itself.
    const Clock::time_point start = Clock::now();
    q.arrive(dp);
    t.arrive(dp);
    ASSERT_TRUE(known(dp, quiet));
    // the talking one keeps its lease with a message every 50 ms
    RTPSReceiver r;
    // Only the source prefix is filled in, as it says whose liveliness the message asserts.
    memset(&r, 0, sizeof r);
    r.m_header.m_guidPrefix = talking;
    bool quietGone = false;
    Clock::duration quietAfter{};
    // The loop goes on past the due time by the stall limit. A removal that comes late is then
    // reported with the time it took, and not merely as one that did not happen.
    while (!quietGone && Clock::now() - start < due + omktest::kStallLimit) {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        // The assertion and the look at the quiet participant happen under one hold of the lock.
        // The lease timer cannot remove the talking participant between the two.
        QNSpdpAssertRemoteParticipantLiveliness(dp->m_spdp, &r);
        if (!known(dp, quiet)) {
            quietGone = true;
            quietAfter = Clock::now() - start;
        }
        QNThreadMutexRelease(&dp->m_dpRscLock);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(quietGone);
    // Never before its lease; at the check after it, at once.
    EXPECT_GE(quietAfter, lease - std::chrono::milliseconds(50));
    EXPECT_LE(quietAfter, due);
    EXPECT_TRUE(known(dp, talking)) << "messages refresh the lease";
    EXPECT_FALSE(hasRemoteWriter(dp, quiet, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER));
    // silent from now on: it goes as the quiet one did
    EXPECT_TRUE(waitFor(dp, due, [&] { return !known(dp, talking); }));
    dropParticipant(dp);
}


// A participant that has associated the remote participants named.
DomainParticipantImpl* participantKnowing(std::initializer_list<GuidPrefix_t> remotes,
                                          QN_UINT32 domain = omktest::kDomainScreening)
{
    // Each remote announces itself once with sequence number 1, so a test that sends more from the
    // same prefix starts at 2. None of them speaks here, which leaves their builtin endpoints
    // unmatched. An announcement not taken is reported as a failure, but the participant is still
    // returned, and a null one is left for the caller to check.
    DomainParticipantImpl* dp = makeParticipant(domain);
    for (const GuidPrefix_t& p : remotes) {
        Announcement an(p, 1, 1, "k");
        if (dp && an.arrive(dp) != 1) ADD_FAILURE() << "not associated";
    }
    return dp;
}

DomainParticipantImpl* participantKnowing(const GuidPrefix_t& p)
{
    // The braces are needed: they choose the overload taking a list. Without them this function
    // would call itself.
    return participantKnowing({p});
}

TEST(SedpRemote, LoansLendMatchedReadersAndCarryTheWritersLiveliness)
{
    // The tables are filled by hand so that each loan can be told from the others: three local
    // readers matched to one remote writer, one of them being deleted, and a fourth reader that is
    // not matched. No data is delivered; the test looks at the chains, flags and counts that the
    // loans leave.
    const GuidPrefix_t p = prefixOf(40);
    DomainParticipantImpl* dp = participantKnowing(p);
    ASSERT_NE(nullptr, dp);
    ASSERT_TRUE(known(dp, p));
    QNSedp* sedp = dp->m_sedp;
    // Held until the hand-made nodes are gone again. Their entities are plain ints, and another
    // thread of the participant that came upon them would take them for readers.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    const GUID_t w = guidOf(p, 1, 0x02);
    DiscoveredWriterData* wd = userWriterData(w, DDS_AUTOMATIC_LIVELINESS_QOS, 200);
    EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(sedp, &w, wd));
    DiscoveredWriterDataDestroySample(NULL, wd, NULL);
    // Points into SEDP's own record. It stays good while the lock is held and the writer is not
    // removed, which happens near the end of the test.
    DiscoveredWriterInfo* info = sedp->m_remoteWriter->find(w)->second;
    EXPECT_EQ(info->m_discoveredDpInfo, QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p));
    // Only the addresses are used, to recognise which node a chain leads to; the values are not
    // read.
    int e1, e2, e3;
    // The keys rise from 0x31 to 0x34, which fixes the order expected of a chain. r2 is the one
    // being deleted. The last shares its entity address with r3 but is left out of the writer's
    // matched set.
    const GUID_t r1 = guidOf(dp->m_prefix, 0x31, 0x07), r2 = guidOf(dp->m_prefix, 0x32, 0x07),
                 r3 = guidOf(dp->m_prefix, 0x33, 0x07), other = guidOf(dp->m_prefix, 0x34, 0x07);
    addLocalNode(sedp->m_localReader, r1, &e1, false);
    addLocalNode(sedp->m_localReader, r2, &e2, true);
    addLocalNode(sedp->m_localReader, r3, &e3, false);
    addLocalNode(sedp->m_localReader, other, &e3, false);
    // The pairs are entered on the writer's side only, which is the side these loans follow. The
    // nodes' own sets of remote endpoints stay empty.
    for (const GUID_t& r : {r1, r2, r3}) info->m_matchedLocalReader->insert(r);

    RTPSReceiver rx;
    memset(&rx, 0, sizeof rx);
    unsigned n = 0;
    const GUID_t unknownWriter = guidOf(p, 9, 0x02);
    const GUID_t all = guidOf(dp->m_prefix, 0, 0);
    // Set by hand, so that a return to life shows twice: the flag falls and the matched readers
    // are told.
    info->m_notLive = true;
    g_livelinessCalls.clear();
    const DDS_Time_t claimed = info->m_lastClaimLiveTime;
    // Seven seconds after the last claim. If the call for the unknown writer took this time over,
    // the comparison of seconds below would show it.
    rx.m_receivedTimeStamp.sec = claimed.sec + 7;
    EXPECT_EQ(nullptr, QNSedpLoanMatchedReadersForData(sedp, &rx, unknownWriter, all, n));
    EXPECT_EQ(0u, n);
    EXPECT_TRUE(info->m_notLive && g_livelinessCalls.empty()) << "an unknown writer changes no liveliness";
    EXPECT_EQ(claimed.sec, info->m_lastClaimLiveTime.sec);
    // The zero entity id in the destination addresses no reader in particular, so the writer's
    // matched set decides. Of 0x31, 0x32 and 0x33 the middle one is being deleted; 0x33 is lent
    // first and 0x31 second, and the count is 2. The same call makes the writer live again and
    // tells those two readers.
    LocalEndpointNode* chain = QNSedpLoanMatchedReadersForData(sedp, &rx, w, all, n);
    EXPECT_EQ(2u, n) << "the reader being deleted is passed over";
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ(&e3, chain->m_entityImpl) << "descending GUID order";
    ASSERT_NE(nullptr, chain->m_nextNode);
    EXPECT_EQ(&e1, chain->m_nextNode->m_entityImpl);
    EXPECT_EQ(nullptr, chain->m_nextNode->m_nextNode);
    EXPECT_TRUE(chain->m_loaned && chain->m_nextNode->m_loaned);
    // No reader works through this chain, so the test gives the loans back itself by clearing the
    // marks. The links run through the nodes themselves, not through a separate list.
    chain->m_nextNode->m_loaned = chain->m_loaned = false;
    EXPECT_FALSE(info->m_notLive);
    EXPECT_EQ(2u, g_livelinessCalls.size()) << "each matched reader not being deleted is told once";
    QNSedpLoanMatchedReadersForData(sedp, &rx, w, all, n);
    EXPECT_EQ(2u, g_livelinessCalls.size()) << "data while alive tells nobody";

    // Cleared so that the 1 expected next is this call's own result and not a rest of the 2 from
    // before.
    n = 0;
    const GUID_t missing = guidOf(dp->m_prefix, 0x3F, 0x07);
    EXPECT_EQ(nullptr, QNSedpLoanMatchedReadersForData(sedp, &rx, w, missing, n));
    EXPECT_EQ(1u, n) << "a directed DATA counts one reader even when there is none";
    LocalEndpointNode* direct = QNSedpLoanMatchedReadersForData(sedp, &rx, w, other, n);
    ASSERT_NE(nullptr, direct) << "a directed DATA goes to the named reader, matched or not";
    direct->m_loaned = false;

    // heartbeats and gaps
    info->m_notLive = true;
    QNNetSocksAddr* addrs = nullptr;
    unsigned addrNum = 0, connNum = 0;
    QNNetLocator** conns = nullptr;
    // The directed form also yields where an answer to the writer should go. The writer announced
    // no locators of its own, so the single address is the user one its participant announced.
    LocalEndpointNode* hb = QNSedpLoanMatchedReaders(sedp, &rx, &w, &r1, &addrs, &addrNum, &conns, &connNum, true);
    ASSERT_NE(nullptr, hb);
    hb->m_loaned = false;
    EXPECT_TRUE(info->m_notLive) << "a directed heartbeat does not refresh liveliness";
    EXPECT_EQ(1u, addrNum) << "the participant's user address";
    EXPECT_EQ(0u, connNum);
    // The four address outputs may be null when the caller wants nothing but the chain.
    chain = QNSedpLoanMatchedReaders(sedp, &rx, &w, &all, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_FALSE(info->m_notLive) << "an undirected gap does";
    for (; chain; chain = chain->m_nextNode) chain->m_loaned = false;
    // a writer on this node reached over shared memory has no socket addresses
    QNSpdpRemoteAddrInfo& user = info->m_discoveredDpInfo->m_remoteUserAddrs;
    user.m_useShmem = true;
    // 99 in both counters makes sure that the results below were written by the call and were not
    // there already.
    addrNum = connNum = 99;
    EXPECT_EQ(0, QNSedpGetWriterAddrs(sedp, &w, info, &addrs, &addrNum, &conns, &connNum));
    EXPECT_EQ(0u, addrNum);
    EXPECT_EQ(user.m_connectionLocators, conns);
    EXPECT_EQ(user.m_connectionLocatorNum, connNum);
    // This is the participant's live record, not a copy, so the flag goes back before anything
    // else looks at the addresses.
    user.m_useShmem = false;
    // The announcing builtin writer, given without a writer record, is answered with -1 and no
    // addresses.
    const GUID_t spdpWriter = {p, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER};
    EXPECT_EQ(-1, QNSedpGetWriterAddrs(sedp, &spdpWriter, nullptr, &addrs, &addrNum, &conns, &connNum));
    EXPECT_EQ(0u, addrNum);

    // writer loans need the pair
    const GUID_t lw = guidOf(dp->m_prefix, 0x41, 0x02);
    const GUID_t rr = guidOf(p, 0x42, 0x07);
    // For a local writer the pair sits in its node's set of remote ids. The loan succeeds for the
    // remote reader entered there and gives null for any other GUID, such as the one tried last.
    addLocalNode(sedp->m_localWriter, lw, &e1, false)->m_remoteId->insert(rr);
    LocalEndpointNode* wn = QNSedpLoanMatchedWriters(sedp, &lw, &rr);
    ASSERT_NE(nullptr, wn);
    wn->m_loaned = false;
    EXPECT_EQ(nullptr, QNSedpLoanMatchedWriters(sedp, &lw, &other));

    // liveliness checks
    EXPECT_EQ(1, QNSedpAssertWriterLiveliness(sedp, &w));
    // Moving the last claim back by one second exceeds the 200 ms lease, so the writer lapses
    // without the test having to wait. Asserting then returns 0 and marks the writer as not live.
    info->m_lastClaimLiveTime.sec -= 1;
    EXPECT_EQ(0, QNSedpAssertWriterLiveliness(sedp, &w)) << "lease of 200 ms passed";
    EXPECT_TRUE(info->m_notLive);
    ParticipantMessageData msg;
    memset((void*)&msg, 0, sizeof msg);
    msg.m_participantGuidPrefix = p;
    // The last byte of the kind is varied, then the sender, and only one condition is wrong at a
    // time: 2 is the manual kind, 3 one that is not known, and 1 the automatic kind but first sent
    // by another participant's writer. The writer comes back only at the fourth message, when kind
    // and sender both fit.
    msg.m_kind[3] = 2;
    const GUID_t msgWriter = {p, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER};
    QNSedpOnMessageDataReceived(sedp, &msg, &msgWriter);
    EXPECT_TRUE(info->m_notLive) << "a MANUAL message leaves an AUTOMATIC writer";
    msg.m_kind[3] = 3;
    QNSedpOnMessageDataReceived(sedp, &msg, &msgWriter);
    EXPECT_TRUE(info->m_notLive) << "an unknown kind changes nothing";
    msg.m_kind[3] = 1;
    const GUID_t foreign = {prefixOf(41), ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER};
    QNSedpOnMessageDataReceived(sedp, &msg, &foreign);
    EXPECT_TRUE(info->m_notLive) << "only a participant speaks for its own writers";
    QNSedpOnMessageDataReceived(sedp, &msg, &msgWriter);
    EXPECT_FALSE(info->m_notLive);
    EXPECT_EQ(1, QNSedpAssertWriterLiveliness(sedp, &w));

    // removal undoes every pair and empties the cache
    g_disassociated.clear();
    // Three pairs are undone, the one with the reader being deleted included. The fourth reader
    // was lent for a directed DATA but was not matched, so it does not count.
    EXPECT_EQ(0, QNSedpRemoveDiscoveredDataWriter(sedp, &w, nullptr));
    EXPECT_EQ(3u, g_disassociated.size());
    EXPECT_EQ(nullptr, QNSedpLoanMatchedReadersForData(sedp, &rx, w, all, n));
    EXPECT_EQ(0, QNSedpAssertWriterLiveliness(sedp, &w)) << "unknown writer";
    // The nodes must go before the participant does, since its teardown would otherwise find
    // entities that are not readers.
    for (const GUID_t& g : {r1, r2, r3, other}) dropLocalNode(sedp->m_localReader, g);
    dropLocalNode(sedp->m_localWriter, lw);
    // SEDP remembers the last node it lent. That node has just been freed, so the memory of it is
    // cleared together with the id it was lent for.
    sedp->m_lastLoanedNode = nullptr;
    sedp->m_lastLoanId = GUID_UNKNOWN;
    QNThreadMutexRelease(&dp->m_dpRscLock);
    dropParticipant(dp);
}

// A subscription record of remote reader r on "ReaderTopic", or null.
DiscoveredReaderData* remoteReader(const GUID_t& r)
{
    // The caller owns the result. When the creation gives null the second condition is not
    // evaluated and null is returned; when filling in fails, the sample is destroyed here first.
    DiscoveredReaderData* rd = DiscoveredReaderDataCreateSample(NULL, true, NULL);
    if (rd && DiscoveredReaderDataInitial(rd, &r, &DEFAULT_BUILTIN_SUBSCRIBER_QOS, &DEFAULT_PUBLICATION_BUILTIN_READER_QOS,
                                          &DEFAULT_BUILTIN_TOPIC_QOS, "ReaderTopic", "ReaderType") != 0) {
        DiscoveredReaderDataDestroySample(NULL, rd, NULL);
        return nullptr;
    }
    return rd;
}

TEST(SedpRemote, RemoteReadersTakeTheirParticipantsListsOrAreRefused)
{
    const GuidPrefix_t p = prefixOf(50);
    DomainParticipantImpl* dp = participantKnowing(p);
    ASSERT_NE(nullptr, dp);
    QNSedp* sedp = dp->m_sedp;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    const GUID_t r = guidOf(p, 5, 0x07);
    DiscoveredReaderData* rd = remoteReader(r);
    ASSERT_NE(nullptr, rd);
    // The record carries no locators, so the stored copy takes over its participant's user
    // addresses: one entry at port 7398, not the metatraffic one at 7399. The flag for locators of
    // its own stays off.
    EXPECT_EQ(0, QNSedpAddDiscoveredDataReader(sedp, &r, rd));
    DiscoveredReaderData* stored = QNSedpLookupDiscoveredReaderData(sedp, &r);
    ASSERT_NE(nullptr, stored);
    EXPECT_FALSE(stored->m_rtpsReaderInfo.m_readerSpecificLocators);
    ASSERT_EQ(1u, stored->m_rtpsReaderInfo.m_unicastLocatorList.m_size) << "its participant's user list";
    EXPECT_EQ(7398u, stored->m_rtpsReaderInfo.m_unicastLocatorList.m_buffer[0].port);
    EXPECT_NE(sedp->m_topics->end(), sedp->m_topics->find("ReaderTopic"));
    EXPECT_EQ(0, QNSedpRemoveDiscoveredDataReader(sedp, &r, nullptr));
    EXPECT_EQ(nullptr, QNSedpLookupDiscoveredReaderData(sedp, &r));
    EXPECT_EQ(sedp->m_topics->end(), sedp->m_topics->find("ReaderTopic")) << "the last endpoint takes its topic";
    EXPECT_EQ(0, QNSedpRemoveDiscoveredDataReader(sedp, &r, nullptr)) << "unknown: nothing to do";
    // The same record is offered under another GUID, whose participant is unknown, and refused
    // with -1. Once that GUID is on the ignore list the answer is 0: the list is consulted before
    // the missing participant can count as an error.
    const GUID_t orphan = guidOf(prefixOf(51), 5, 0x07);
    EXPECT_EQ(-1, QNSedpAddDiscoveredDataReader(sedp, &orphan, rd)) << "no participant record";
    sedp->m_ignoredEndpoint->insert(orphan);
    EXPECT_EQ(0, QNSedpAddDiscoveredDataReader(sedp, &orphan, rd)) << "ignored: stored nothing";
    EXPECT_EQ(nullptr, QNSedpLookupDiscoveredReaderData(sedp, &orphan));
    // Taken off the list again, so that the participant ends without the entry made by hand.
    sedp->m_ignoredEndpoint->erase(orphan);
    DiscoveredReaderDataDestroySample(NULL, rd, NULL);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    dropParticipant(dp);
}

// An endpoint's TCP locators are connected to: only addresses its
// participant announced are kept, unless the local participant allows others.
TEST(SedpRemote, TcpLocatorsAtUnannouncedAddressesAreDropped)
{
    const GuidPrefix_t p = prefixOf(52);
    // The same remote is built twice, each time against a new local participant, so the runs
    // differ in the property alone. In the first run the property name is null and its value is
    // not used.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "default");
        DomainParticipantImpl* dp = makeParticipant(omktest::kDomainScreening, 0,
                                                    allowed ? "dds.connect_unannounced_addresses" : nullptr, "true");
        ASSERT_NE(nullptr, dp);
        Announcement an(p, 1, 1, "k");  // announces 127.0.0.1
        ASSERT_EQ(1, an.arrive(dp));
        QNSedp* sedp = dp->m_sedp;
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        const GUID_t r = guidOf(p, 6, 0x07);
        DiscoveredReaderData* rd = remoteReader(r);
        ASSERT_NE(nullptr, rd);
        const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
        const QN_UINT8 far[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3};
        LocatorList_t* uni = &rd->m_rtpsReaderInfo.m_unicastLocatorList;
        LocatorListInsert(uni, LOCATOR_KIND_TCPv4, 7501, far);
        LocatorListInsert(uni, LOCATOR_KIND_TCPv4, 7502, lo);
        LocatorListInsert(uni, LOCATOR_KIND_UDPv4, 7503, far);  // sent to, never connected to
        EXPECT_EQ(0, QNSedpAddDiscoveredDataReader(sedp, &r, rd));
        DiscoveredReaderData* stored = QNSedpLookupDiscoveredReaderData(sedp, &r);
        ASSERT_NE(nullptr, stored);
        std::vector<QN_UINT32> ports;
        for (QN_UINT32 i = 0; i < stored->m_rtpsReaderInfo.m_unicastLocatorList.m_size; ++i)
            ports.push_back(LocatorListConstAt(&stored->m_rtpsReaderInfo.m_unicastLocatorList, i)->port);
        EXPECT_EQ(allowed ? std::vector<QN_UINT32>({7501, 7502, 7503}) : std::vector<QN_UINT32>({7502, 7503}), ports);
        EXPECT_EQ(0, QNSedpRemoveDiscoveredDataReader(sedp, &r, nullptr));
        DiscoveredReaderDataDestroySample(NULL, rd, NULL);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        dropParticipant(dp);
    }
}

// A local reader of DDS_Bytes on the topic; null when one cannot be made.
DataReaderImpl* localReaderOn(DomainParticipantImpl* dp, const char* topic)
{
    // Each step depends on the one before, and the first failure gives null. Topic, subscriber and
    // reader belong to the participant: the tests remove them with
    // DomainParticipantDeleteContainedEntities before they drop it.
    if (omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return nullptr;
    TopicImpl* t = DomainParticipantCreateTopic(dp, topic, "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = t ? DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0) : nullptr;
    return sub ? SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0) : nullptr;
}

TEST(SedpRemote, RemoteWritersMatchLocalReadersOfTheirTopicAndType)
{
    const GuidPrefix_t p = prefixOf(60);
    DomainParticipantImpl* dp = participantKnowing(p);
    ASSERT_NE(nullptr, dp);
    DataReaderImpl* r = localReaderOn(dp, "MatchTopic");
    ASSERT_NE(nullptr, r);
    QNSedp* sedp = dp->m_sedp;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // The reader has entered itself into SEDP's map on creation. Its node is used until the end of
    // the loop, so the lock is kept that long.
    ASSERT_NE(sedp->m_localReader->end(), sedp->m_localReader->find(r->m_guid));
    LocalEndpointNode* node = sedp->m_localReader->find(r->m_guid)->second;
    struct Case {
        const char* what;
        QN_UINT8 key;
        const char* topic;
        const char* type;
        bool matched;
    } cases[] = {
        {"same topic and type", 1, "MatchTopic", "DDS_Bytes", true},
        {"another type name", 2, "MatchTopic", "OtherType", false},
        {"another topic", 3, "OtherTopic", "DDS_Bytes", false},
    };
    for (const Case& c : cases) {
        const GUID_t w = guidOf(p, c.key, 0x02);
        DiscoveredWriterData* wd = DiscoveredWriterDataCreateSample(NULL, true, NULL);
        ASSERT_EQ(0, DiscoveredWriterDataInitial(wd, &w, &DEFAULT_BUILTIN_PUBLISHER_QOS,
                                                 &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS, &DEFAULT_BUILTIN_TOPIC_QOS,
                                                 c.topic, c.type));
        // 0 means that the writer was recorded, not that it was matched: the two rows that do not
        // fit return it too. The match is then checked from both ends, the writer's set of local
        // readers and the reader node's set of remote writers, which must agree.
        EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(sedp, &w, wd)) << c.what;
        DiscoveredWriterInfo* info = sedp->m_remoteWriter->find(w)->second;
        EXPECT_EQ(c.matched, (info->m_matchedLocalReader->find(r->m_guid) != info->m_matchedLocalReader->end())) << c.what;
        EXPECT_EQ(c.matched, (node->m_remoteId->find(w) != node->m_remoteId->end())) << c.what;
        if (c.matched) {
            // an update keeps the reliability and takes the partition; a refusal drops the pair
            wd->m_dcpsPubData.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            DDS_String part = (DDS_String) "p1";
            EXPECT_TRUE(DDS_StringSeq_append_autosize(&wd->m_dcpsPubData.partition.name, &part));
            // The refusal concerns the pair and not the record. Reliability keeps its first value
            // although best effort was announced, the partition "p1" is stored, and both sets lose
            // the pair. The record stays in the map, so info is still good for the next call,
            // where the answer is 0 and the pair returns.
            g_updateAnswer = 1;
            EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(sedp, &w, wd));
            g_updateAnswer = 0;
            EXPECT_EQ(DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS.reliability.kind,
                      info->m_writerData->m_dcpsPubData.reliability.kind);
            EXPECT_EQ(1u, DDS_StringSeq_get_length(&info->m_writerData->m_dcpsPubData.partition.name));
            EXPECT_EQ(0u, info->m_matchedLocalReader->size());
            EXPECT_TRUE(node->m_remoteId->find(w) == node->m_remoteId->end());
            EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(sedp, &w, wd)) << "accepted again";
            EXPECT_TRUE(node->m_remoteId->find(w) != node->m_remoteId->end());
        }
        DiscoveredWriterDataDestroySample(NULL, wd, NULL);
        // Cleared so that the count covers the removal alone: one for the matched row and none for
        // the others.
        g_disassociated.clear();
        EXPECT_EQ(0, QNSedpRemoveDiscoveredDataWriter(sedp, &w, nullptr));
        EXPECT_EQ(c.matched ? 1u : 0u, g_disassociated.size()) << c.what;
        EXPECT_TRUE(node->m_remoteId->find(w) == node->m_remoteId->end());
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // Called after the lock is released and before the participant is dropped, since the reader
    // made above still exists in it.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    dropParticipant(dp);
}

std::string metaOrder(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    DiscoveryDPInfo* i = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
    if (!i) return "gone";
    std::string s;
    const LocatorList_t& l = i->m_pData.m_rtpsData.m_locaInfo.m_metaUnicastAddrs;
    for (QN_UINT32 k = 0; k < l.m_size; k++) s += std::to_string(LocatorListConstAt(&l, k)->address[15]) + " ";
    return s;
}

TEST(SpdpDiscovery, AProbeThatNeverHearsBackStallsNoOtherAnnouncement)
{
    const QN_UINT32 domain = omktest::kDomainSilentProbe;
    DomainParticipantImpl* dp = makeParticipant(domain);
    ASSERT_NE(nullptr, dp);
    // The setting belongs to the whole process, so its value is kept here and put back at the end
    // for the tests that follow.
    const QN_UINT32 timeout = g_qnddsSysConfig.m_auto_sort_timeout;
    // A probe that waits it out would show: what follows takes a small part
    // of it, also on a busy machine (a participant made, a discovery).
    const std::chrono::milliseconds probeLimit = omktest::kStallLimit;
    // The time-out is raised to the stall limit, so the silent probe is still running through the
    // steps below. Any of them that waited for it would overrun the same limit, which is measured
    // from before the probe began.
    g_qnddsSysConfig.m_auto_sort_timeout = QN_UINT32(probeLimit.count());
    omktest::LoopbackTcpListener silent("127.0.0.1", 0, true), open("127.0.0.1");
    ASSERT_NE(0, silent.port);
    ASSERT_NE(0, open.port);
    const GuidPrefix_t mute = prefixOf(80), later = prefixOf(81);
    Announcement hanging(mute, 1, 1, "m");
    // The same address twice, because a participant announcing a single address is not probed at
    // all.
    hanging.metaUnicast({{1, silent.port}, {1, silent.port}});
    Announcement sorted(later, 1, 1, "s");
    sorted.metaUnicast({{2, open.port}, {1, open.port}});  // only 127.0.0.1 answers
    const Clock::time_point start = Clock::now();
    auto msSince = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    EXPECT_EQ(1, hanging.arrive(dp));
    EXPECT_TRUE(hanging.speaks(dp)) << "its probe starts once its endpoints are matched";
    EXPECT_LT(msSince(), probeLimit.count()) << "associated without waiting for the probe";
    QNThreadMutexAcquire(&dp->m_dpRscLock);  // held on: the probe applies its result only after
    EXPECT_EQ(1, sorted.arrive(dp));
    EXPECT_TRUE(sorted.speaks(dp));
    EXPECT_TRUE(known(dp, mute));
    EXPECT_EQ("2 1 ", metaOrder(dp, later)) << "the announced order first";
    QNThreadMutexRelease(&dp->m_dpRscLock);
    EXPECT_TRUE(waitFor(dp, probeLimit, [&] { return metaOrder(dp, later) == "1 2 "; }))
        << "the probe's result is applied when it ends";
    // A real participant's announcement goes through the receive path meanwhile.
    DomainParticipantImpl* other = makeParticipant(domain);
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(waitFor(dp, probeLimit, [&] { return known(dp, other->m_prefix); }));
    EXPECT_LT(msSince(), probeLimit.count()) << "before the silent probe gave up";
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    EXPECT_EQ("1 1 ", metaOrder(dp, mute));
    // Remote writers announcing TCP locators of their own: connected later too.
    const GUID_t reachable = guidOf(later, 1, 0x02), mutedWriter = guidOf(later, 2, 0x02);
    for (const auto& w : {std::make_pair(reachable, open.port), std::make_pair(mutedWriter, silent.port)}) {
        DiscoveredWriterData* wd = userWriterData(w.first, DDS_AUTOMATIC_LIVELINESS_QOS, 100000);
        const QN_UINT8 ip[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
        LocatorListInsert(&wd->m_rtpsWriterInfo.m_unicastLocatorList, LOCATOR_KIND_TCPv4, w.second, ip);
        EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(dp->m_sedp, &w.first, wd));
        DiscoveredWriterDataDestroySample(NULL, wd, NULL);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // Expects the writer to be in the map and takes no lock, so it is called under the
    // participant's lock in each place below.
    auto connections = [&](const GUID_t& w) { return dp->m_sedp->m_remoteWriter->find(w)->second->m_remoteAddr.m_connectionLocatorNum; };
    EXPECT_TRUE(waitFor(dp, probeLimit, [&] { return connections(reachable) == 1; }));
    // The muted writer's address takes the connection but gives nothing back, so it has not become
    // a usable locator by the time the other one has.
    EXPECT_EQ(0u, omktest::UnderParticipantLock(dp, [&] { return connections(mutedWriter); }));
    EXPECT_LT(msSince(), probeLimit.count()) << "the writers' probes ran beside the silent one";
    // Deleted while the silent probe still runs: its end touches nothing of the participant.
    dropParticipant(dp);
    dropParticipant(other);
    g_qnddsSysConfig.m_auto_sort_timeout = timeout;
}

// Teardown holds the participant's lock while it stops the timer: a probe
// ending just then gives up on the lock and lets the stop end.
TEST(SpdpDiscovery, AProbeEndingWhileItsTimerStopsUnderTheLockLetsTheStopEnd)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("spdp-discovery");
    ASSERT_NE(nullptr, f);
    DDS_DomainParticipantQos q;
    ASSERT_EQ(0, DDS_DefaultDomainParticipantQosInitial(&q));
    // not enabled: its records exist, it sends nothing; the probe runs on a timer of the test's
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipantNotEnabled(f, omktest::kDomainProbeStop, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    ASSERT_NE(nullptr, dp);
    QNTimer timer;
    // This timer belongs to the test, so that it can be stopped while the test still holds the
    // participant's lock and without tearing the participant down.
    ASSERT_EQ(0, timer.startTimer(0xFFFFFFFFu));
    omktest::LoopbackTcpListener silent("127.0.0.1", 0, true);
    ASSERT_NE(0, silent.port);
    QNTimer* own = dp->m_spdp->m_timer;
    // The probe is put on whichever timer this pointer names. The participant's own must be back
    // in place before the participant is dropped, or its teardown would deal with a timer that
    // belongs to the test.
    dp->m_spdp->m_timer = &timer;
    const QN_UINT32 timeout = g_qnddsSysConfig.m_auto_sort_timeout;
    // Short, so that the probe reaches its end soon after it starts.
    g_qnddsSysConfig.m_auto_sort_timeout = 30;
    DiscoveryDPInfo info;
    // A record made by hand and not entered in the tables. The probe needs the prefix, non-zero
    // version bytes and at least two addresses from it.
    memset((void*)&info, 0, sizeof info);
    info.m_pData.m_rtpsData.m_header.m_guidPrefix = prefixOf(90);
    info.m_pData.m_rtpsData.m_ddsversion[0] = 0x02;
    info.m_pData.m_rtpsData.m_ddsversion[1] = 0x44;
    const QN_UINT8 lo[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    for (int i = 0; i < 2; i++)
        LocatorListInsert(&info.m_pData.m_rtpsData.m_locaInfo.m_metaUnicastAddrs, LOCATOR_KIND_UDPv4, silent.port, lo);
    // Taken before the probe starts, so that its final call is certain to find the lock held.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    const Clock::time_point start = Clock::now();
    // not an ASSERT: the lock and the borrowed timer are given back below either way
    EXPECT_EQ(0, QNSpdpProbeParticipantLater(dp->m_spdp, &info, true));
    // Past its time-out the probe's last call tries for the lock; its event
    // stays out of the timer's map while the call runs.
    const bool waiting = [&] {
        // An empty event map means that the timer is running a call at this moment. That could
        // also be one of the probe's earlier calls, so it counts only after 100 ms, well past the
        // 30 ms time-out. After 2 seconds the wait is given up.
        const Clock::time_point end = start + std::chrono::milliseconds(2000);
        for (;;) {
            QNThreadMutexAcquire(&timer.m_lock);
            const bool running = timer.m_events.empty();
            QNThreadMutexRelease(&timer.m_lock);
            if (running && Clock::now() - start > std::chrono::milliseconds(100)) return true;
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }();
    EXPECT_TRUE(waiting);
    // The stop runs on another thread, because this one keeps the participant's lock. It cannot
    // finish until the probe's call returns, and that call cannot get the lock, so it ends in time
    // only if the call gives up.
    auto stopping = std::async(std::launch::async, [&] { return timer.stopTimer(); });
    const bool ended = stopping.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    QNThreadMutexRelease(&dp->m_dpRscLock);  // lets a stuck stop end either way
    // The future is waited for here, while the timer it uses still exists and before the pointer
    // goes back.
    stopping.get();
    EXPECT_TRUE(ended) << "the stop waited for a probe waiting for the lock";
    dp->m_spdp->m_timer = own;
    g_qnddsSysConfig.m_auto_sort_timeout = timeout;
    LocatorListClear(&info.m_pData.m_rtpsData.m_locaInfo.m_metaUnicastAddrs);
    dropParticipant(dp);
}

TEST(SpdpDiscovery, TwoParticipantsOfOneProcessListEachOtherAndThemselves)
{
    DomainParticipantImpl* a = makeParticipant(omktest::kDomainTwoInOneProcess);
    DomainParticipantImpl* b = makeParticipant(omktest::kDomainTwoInOneProcess);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Each participant has to find itself as well as the other: it hears its own announcement and
    // keeps a record of it. That is why two handles are expected below, not one.
    auto both = [&](DomainParticipantImpl* dp) { return known(dp, a->m_prefix) && known(dp, b->m_prefix); };
    EXPECT_TRUE(waitFor(a, std::chrono::milliseconds(2000), [&] { return both(a); }));
    EXPECT_TRUE(waitFor(b, std::chrono::milliseconds(2000), [&] { return both(b); }));
    DDS_InstanceHandleSeq handles;
    DDS_InstanceHandleSeq_initialize(&handles);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantGetDiscoveredParticipants(a, &handles));
    EXPECT_EQ(2u, DDS_InstanceHandleSeq_get_length(&handles));
    DDS_InstanceHandleSeq_finalize(&handles);
    // B's builtin writers are matched once B speaks to A, after its announcement.
    EXPECT_TRUE(waitFor(a, std::chrono::milliseconds(3000),
                        [&] { return hasRemoteWriter(a, b->m_prefix, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER); }));
    // B's disposal at deletion removes it from A
    const GuidPrefix_t bp = b->m_prefix;
    dropParticipant(b);
    EXPECT_TRUE(waitFor(a, std::chrono::milliseconds(2000), [&] { return !known(a, bp); }));
    dropParticipant(a);
}


TEST(SpdpReception, AnAnnouncementAboutAnotherParticipantRemovesNothing)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainForeignAnnouncement);
    ASSERT_NE(nullptr, dp);
    nettest::LogCapture log;
    const GuidPrefix_t sender = prefixOf(100), named = prefixOf(101);
    Announcement own(sender, 1, 100, "s");
    ASSERT_EQ(1, own.arrive(dp));
    ASSERT_TRUE(own.speaks(dp));
    // The first announcement had sequence number 1 and creation time 100. Both rows bring higher
    // numbers, so neither can be dropped as merely old. Row two would count as a restart of the
    // sender if it spoke about the sender; the kept record must still show 100 afterwards.
    struct Case {
        const char* what;
        QN_UINT32 seq;
        QN_INT32 created;
    } cases[] = {
        {"the sender's creation time, a newer sequence number", 2, 100},
        {"a new creation time: no restart of the sender", 3, 200},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that exactly one warning must come from the arrival that
        // follows.
        log.clear();
        Announcement foreign(named, c.seq, c.created, "n");
        EXPECT_EQ(0, foreign.arrive(dp, &sender)) << c.what;
        EXPECT_EQ(1, log.count(QNLOG_WARNING, "drop data(p) for participant")) << c.what;
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        DiscoveryDPInfo* kept = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &sender);
        EXPECT_NE(nullptr, kept) << c.what;
        EXPECT_EQ(100, kept ? kept->m_createTime.sec : 0) << c.what << ": the sender's own record";
        EXPECT_TRUE(hasRemoteWriter(dp, sender, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER)) << c.what;
        EXPECT_FALSE(known(dp, named)) << c.what;
        QNThreadMutexRelease(&dp->m_dpRscLock);
    }
    dropParticipant(dp);
}

// An RTPS message from prefix `from` with one builtin DATA per entry: a
// sample (its serialized payload) or, without payload, the disposal of the
// instance whose key hash is `disposed`.
struct BuiltinDatum {
    // An empty payload makes the entry a disposal, and only then is the last field used. For the
    // other entries it is left at its default.
    QN_UINT32 seq;
    rtpsmsg::Bytes payload;
    GuidPrefix_t disposed;
};

rtpsmsg::Bytes builtinMessage(const GuidPrefix_t& from, const EntityId_t& writer, const EntityId_t& reader,
                              const std::vector<BuiltinDatum>& data)
{
    // All entries share one RTPS header, so they come from the same sender and arrive in one
    // datagram, to be handled in the order given.
    rtpsmsg::Msg m("RTPS", VENDORID_QN, from);
    for (const BuiltinDatum& x : data) {
        Data d;
        memset(&d, 0, sizeof d);
        ParameterListInit(&d.m_inlineQos);
        const bool disposal = x.payload.empty();
        // 0x01 marks the submessage as little endian. To it comes either the flag for a payload or
        // the one for inline QoS: a disposal carries no data and names its instance in the
        // parameter list.
        d.m_header = {DATA, (QN_UINT8)(0x01 | (disposal ? DATA_FLAG_INLINEQOS : DATA_FLAG_DATA)), 0};
        d.m_readerId = reader;
        d.m_writerId = writer;
        d.m_writerSN = {0, x.seq};
        if (disposal) {
            const QN_UINT32 status = STATUSINFO_UNREGESTERED_DISPOSED;
            QN_UINT8 key[16];
            // The key hash is the GUID of the disposed participant, 12 bytes of prefix and the 4
            // of the participant's entity id. It need not match the prefix in the message header,
            // which is what the disposal test makes use of.
            memcpy(key, &x.disposed, 12);
            memcpy(key + 12, &ENTITYID_PARTICIPANT, 4);
            ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &status);
            ParameterListInsert(&d.m_inlineQos, 0x0070, 16, key);
            // The sentinel ends the parameter list, so it has to be inserted last, after status
            // info and key hash.
            ParameterListInsert(&d.m_inlineQos, 0x0001, 0, nullptr);
        }
        // The submessage header states its length before the payload follows, so the size has to
        // be known before the DATA is serialized. The payload's bytes are appended after it as
        // they are.
        DataSetPayloadSize(&d, (QN_UINT32)x.payload.size());
        m.put([&](MessageBlock* mb) { DataSerialize(&d, mb); });
        m.raw(x.payload);
        ParameterListClearList(&d.m_inlineQos);
    }
    return m.b;
}

// An AUTOMATIC participant message naming `named`, little endian.
rtpsmsg::Bytes automaticMessage(const GuidPrefix_t& named)
{
    ParticipantMessageData* msg = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
    msg->m_participantGuidPrefix = named;
    memcpy(msg->m_kind, PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE, 4);
    QN_INT8 buf[256];
    MessageBlock mb;
    MessageBlockInit(&mb, buf, sizeof buf, nullptr, false);
    EXPECT_EQ(0, ParticipantMessageDataSerialize(msg, &mb, true, nullptr));
    ParticipantMessageDataDestroySample(nullptr, msg, nullptr);
    // The serialized data encapsulation header, CDR in little endian with no options, goes in
    // front of the body. The body's length is taken from the block's write position, not from the
    // buffer's size.
    rtpsmsg::Bytes b = {0x00, 0x01, 0x00, 0x00};
    b.insert(b.end(), (const QN_UINT8*)buf, (const QN_UINT8*)buf + mb.m_wrPtr);
    return b;
}

// Sends datagrams to the participant's first metatraffic unicast port on 127.0.0.1.
struct MetaSender {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    explicit MetaSender(DomainParticipantImpl* dp)
    {
        // The port comes from the participant's own announcement data. If it lists no such address
        // the port stays 0, and send() then reports failure instead of sending somewhere else.
        const Locator_t* l = LocatorListConstAt(&dp->m_spdp->m_selfPartData.m_rtpsData.m_locaInfo.m_metaUnicastAddrs, 0);
        to = nettest::loopback(l ? (uint16_t)l->port : 0);
    }
    ~MetaSender() { close(fd); }
    bool send(const rtpsmsg::Bytes& b) const
    {
        // True only if the whole datagram was handed to the socket. It says nothing about its
        // arrival, so the tests wait for an effect afterwards.
        return to.sin_port != 0 &&
               sendto(fd, b.data(), b.size(), 0, (const sockaddr*)&to, sizeof to) == (ssize_t)b.size();
    }
};

TEST(SedpRemote, AParticipantMessageRevivesOnlyTheWritersOfItsSender)
{
    const GuidPrefix_t p = prefixOf(110), q = prefixOf(111);
    DomainParticipantImpl* dp = participantKnowing({p, q}, omktest::kDomainMessageSender);
    ASSERT_NE(nullptr, dp);
    // One writer for each of two participants. Their leases of 100 seconds are far longer than the
    // test, so they do not lapse on their own: each change of the flag comes from the messages or
    // from the test.
    const GUID_t wp = guidOf(p, 1, 0x02), wq = guidOf(q, 1, 0x02);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    for (const GUID_t& w : {wp, wq}) {
        DiscoveredWriterData* wd = userWriterData(w, DDS_AUTOMATIC_LIVELINESS_QOS, 100000);
        EXPECT_EQ(0, QNSedpAddDiscoveredDataWriter(dp->m_sedp, &w, wd));
        DiscoveredWriterDataDestroySample(NULL, wd, NULL);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    auto notLive = [&](const GUID_t& w) { return dp->m_sedp->m_remoteWriter->find(w)->second->m_notLive; };
    MetaSender net(dp);
    // Numbers go on across the rows, since the receiving reader keeps track of each writer's
    // sequence. In row one q sends 1 and 2, and in row two p begins with its own 1.
    std::map<QN_UINT32, QN_UINT32> seqOf;  // per sender's process id
    struct Case {
        const char* what;
        GuidPrefix_t from;
        std::vector<GuidPrefix_t> named;  // one DATA(m) each, in this order
        bool pAlive, qAlive;
    } cases[] = {
        {"a message naming another participant leaves its writers; its own revives the sender's", q, {p, q}, false, true},
        {"the named participant's own message revives them", p, {p}, true, false},
    };
    for (const Case& c : cases) {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        // Both writers are marked as not live before each row, so whichever one is live afterwards
        // was revived by that row's message.
        dp->m_sedp->m_remoteWriter->find(wp)->second->m_notLive = true;
        dp->m_sedp->m_remoteWriter->find(wq)->second->m_notLive = true;
        QNThreadMutexRelease(&dp->m_dpRscLock);
        std::vector<BuiltinDatum> data;
        for (const GuidPrefix_t& n : c.named) data.push_back({++seqOf[c.from.m_processId], automaticMessage(n), {}});
        // The first row's datagram comes from q and holds two messages, one naming p and one
        // naming q. The writer of p must stay as it was; the writer of q comes back through the
        // second.
        ASSERT_TRUE(net.send(builtinMessage(c.from, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER,
                                            ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER, data)));
        // the last DATA(m) of the message revives its sender's writer; the earlier ones were handled by then
        const GUID_t& last = GuidPrefixCompare(&c.named.back(), &p) == 0 ? wp : wq;
        EXPECT_TRUE(waitFor(dp, std::chrono::milliseconds(2000), [&] { return !notLive(last); })) << c.what;
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        EXPECT_EQ(c.pAlive, !notLive(wp)) << c.what;
        EXPECT_EQ(c.qAlive, !notLive(wq)) << c.what;
        QNThreadMutexRelease(&dp->m_dpRscLock);
    }
    dropParticipant(dp);
}

TEST(SpdpReception, ADisposalRemovesOnlyItsSender)
{
    const GuidPrefix_t a = prefixOf(120), b = prefixOf(121);
    DomainParticipantImpl* dp = participantKnowing({a, b}, omktest::kDomainDisposalSender);
    ASSERT_NE(nullptr, dp);
    nettest::LogCapture log;
    MetaSender net(dp);
    // Messages the participant refuses as invalid. The count may have risen before, so each row
    // compares with the value read just before it sends.
    auto dropped = [&] { return QNMsgStatisticsInfoRead(&dp->m_msgStatisticsInfo.recvCount[RTPS_MSG_INVALID]); };
    struct Case {
        const char* what;
        GuidPrefix_t from, about;
        QN_UINT32 seq;
        bool removed;
    } cases[] = {
        {"a known participant's disposal of another is dropped and counted", a, b, 2, false},
        {"a participant's disposal of itself removes it", b, b, 2, true},
    };
    for (const Case& c : cases) {
        log.clear();
        const QN_UINT64 before = dropped();
        ASSERT_TRUE(net.send(builtinMessage(c.from, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER,
                                            ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, {{c.seq, {}, c.about}})));
        // The wait ends at either outcome, a drop counted or the participant gone. A wrong one is
        // therefore seen at once by the checks below, and not after the time is up.
        EXPECT_TRUE(waitFor(dp, std::chrono::milliseconds(2000), [&] { return dropped() > before || !known(dp, c.about); }))
            << c.what;
        QNThreadMutexAcquire(&dp->m_dpRscLock);
        EXPECT_EQ(c.removed, !known(dp, c.about)) << c.what;
        EXPECT_TRUE(known(dp, a)) << c.what;
        QNThreadMutexRelease(&dp->m_dpRscLock);
        EXPECT_EQ(c.removed ? 0u : 1u, dropped() - before) << c.what;
        EXPECT_EQ(c.removed ? 0 : 1, log.count(QNLOG_WARNING, "drop disposal of participant")) << c.what;
    }
    dropParticipant(dp);
}


// A peer's appointed addresses are ignored unless the local participant
// accepts them.
TEST(SpdpReception, AppointedReceiveAddressesAreIgnoredUnlessAccepted)
{
    // Null leaves the property out, which must have the same effect as setting it to "false".
    for (const char* accept : {(const char*)nullptr, "false"}) {
        DomainParticipantImpl* dp = makeParticipant(omktest::kDomainAppointedAddresses, 0,
                                                    accept ? "dds.accept_appointed_recv_address" : nullptr, accept);
        ASSERT_NE(nullptr, dp);
        const GuidPrefix_t p = prefixOf(120);
        Announcement an(p, 1, 1, "a");
        an.property("dds.appointed_meta_recv_address", "udpv4://127.0.0.9//7500");
        an.property("dds.appointed_user_recv_address", "udpv4://127.0.0.9//7500");
        ASSERT_EQ(1, an.arrive(dp));
        {
            HeldLock held(dp);
            DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
            ASSERT_NE(nullptr, info);
            const DPLocatorInfo& li = info->m_pData.m_rtpsData.m_locaInfo;
            // One entry is the address the constructor announced. An appointed address that was
            // taken would be a second one, as the next test shows.
            EXPECT_EQ(1u, li.m_metaUnicastAddrs.m_size);
            EXPECT_EQ(1u, li.m_userUnicastAddrs.m_size);
        }
        dropParticipant(dp);
    }
}

TEST(SpdpReception, AppointedReceiveAddressesAreTakenOnlyAsUnicastWithAPort)
{
    DomainParticipantImpl* dp =
        makeParticipant(omktest::kDomainAppointedAddresses, 0, "dds.accept_appointed_recv_address", "true");
    ASSERT_NE(nullptr, dp);
    nettest::LogCapture log;
    struct Case {
        const char* value;
        bool taken;
    } cases[] = {
        {"udpv4://239.255.0.9//7500", false},      // multicast
        {"udpv4://255.255.255.255//7500", false},  // broadcast
        {"udpv4://0.0.0.0//7500", false},          // unspecified
        {"udpv4://127.0.0.9//0", false},           // no port
        {"udpv4://127.0.0.9", false},              // not an address
        {"udpv4://127.0.0.9//7500", true},
        {"tcpv4://127.0.0.9//7501", true},
    };
    const char* const names[] = {"dds.appointed_dp_recv_address", "dds.appointed_meta_recv_address",
                                 "dds.appointed_user_recv_address"};
    QN_UINT32 n = 130;
    for (const Case& c : cases) {
        log.clear();
        const GuidPrefix_t p = prefixOf(n++);
        Announcement an(p, 1, 1, "a");
        // The same value is given under the three names, so each row examines three lists and,
        // when refused, expects three warnings.
        for (const char* name : names) an.property(name, c.value);
        ASSERT_EQ(1, an.arrive(dp)) << c.value;
        Locator_t want;
        // Zeroed first because the locators are compared as whole structures by memcmp, which
        // includes bytes that the parser might leave alone.
        memset(&want, 0, sizeof want);
        const bool parsed = LocatorFromString(&want, c.value) == 0;
        {
            HeldLock held(dp);
            DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
            ASSERT_NE(nullptr, info) << c.value;
            const DPLocatorInfo& li = info->m_pData.m_rtpsData.m_locaInfo;
            const LocatorList_t* lists[] = {&li.m_dpRecvUnicastAddrs, &li.m_metaUnicastAddrs, &li.m_userUnicastAddrs};
            // How many addresses each list has without the appointed one: none for the
            // participant's receive list and one for each of the others. A value that is taken
            // makes this 1, 2 and 2, with the appointed address in front of the announced one.
            const QN_UINT32 announced[] = {0, 1, 1};
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(announced[k] + (c.taken ? 1 : 0), lists[k]->m_size) << c.value << " " << names[k];
                const Locator_t* front = LocatorListConstAt(lists[k], 0);
                const bool inFront = parsed && front && memcmp(front, &want, sizeof want) == 0;
                EXPECT_EQ(c.taken, inFront) << c.value << " " << names[k];
            }
        }
        // The search text stops where the three property names begin to differ, so one count
        // covers them all.
        EXPECT_EQ(c.taken ? 0 : 3, log.count(QNLOG_WARNING, "parse address from property(dds.appointed_"))
            << c.value;
    }
    dropParticipant(dp);
}

// The probe of a new participant, off the receive path, takes only the
// first eight of its announced addresses; one announcing a single address
// is not probed at all.
// The probe a participant's matched endpoints start: the announced metatraffic
// addresses that answer at the first one's port move to the front, in their
// order; a single address, a remote without version bytes or a switched off
// sort is not probed.
TEST(SpdpDiscovery, AParticipantsReachableAddressesMoveToTheFront)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainProbeOrders);
    ASSERT_NE(nullptr, dp);
    const bool autosort = g_qnddsSysConfig.m_enable_autosort;
    // The expected orders follow from exchanges: an address that answers changes places with the
    // first one that does not. From 42, 43, 44 with only 44 answering comes "44 43 42 ". With 52
    // and 54 answering, 52 stays and 54 changes with 53, giving "52 54 53 ". In the rows that are
    // not probed the announced order is expected unchanged.
    struct Case {
        const char* what;
        std::vector<QN_UINT8> list;       // 127.0.0.x, all at one port
        std::vector<QN_UINT8> answering;  // listening there
        const char* expected;
        bool probed;  // whether the answering addresses see a connection
        bool version;
        bool sort;
    } cases[] = {
        {"a single address", {13}, {13}, "13 ", false, true, true},
        {"a remote without version bytes", {22, 24, 23}, {24}, "22 24 23 ", false, false, true},
        {"sorting switched off", {32, 34, 33}, {34}, "32 34 33 ", false, true, false},
        {"only C answers", {42, 43, 44}, {44}, "44 43 42 ", true, true, true},
        {"A and C answer", {52, 53, 54}, {52, 54}, "52 54 53 ", true, true, true},
    };
    std::vector<std::vector<std::unique_ptr<omktest::LoopbackTcpListener>>> listeners;
    QN_UINT32 n = 0;
    for (const Case& c : cases) {
        listeners.emplace_back();
        // The first listener asks for port 0 and gets a free one. The others of the row listen at
        // the same port on their own loopback addresses, since the probe tries the addresses at
        // the port of the first.
        QN_UINT16 port = 0;
        for (QN_UINT8 x : c.answering) {
            listeners.back().emplace_back(new omktest::LoopbackTcpListener(("127.0.0." + std::to_string(x)).c_str(), port));
            ASSERT_NE(0, listeners.back().back()->port) << c.what;
            port = listeners.back().back()->port;
        }
        Announcement an(prefixOf(160 + n++), 1, 1, "o");
        // The bytes are cleared before metaUnicast(), which serializes the sample again and so
        // carries the change into the payload.
        if (!c.version) an.sample->m_rtpsData.m_ddsversion[0] = an.sample->m_rtpsData.m_ddsversion[1] = 0;
        std::vector<std::pair<QN_UINT8, QN_UINT16>> meta;
        for (QN_UINT8 x : c.list) meta.push_back({x, port});
        an.metaUnicast(meta);
        // under the lock the receive thread reads it under, hearing its own participant
        HeldLock held(dp);
        // The setting is read when the first word starts the probe, so it can go back as soon as
        // speaks() returns. The lock ends with the loop's body, and the probe can apply its result
        // from then on.
        g_qnddsSysConfig.m_enable_autosort = c.sort;
        EXPECT_EQ(1, an.arrive(dp)) << c.what;
        EXPECT_TRUE(an.speaks(dp)) << c.what;
        g_qnddsSysConfig.m_enable_autosort = autosort;
    }
    // The probes run in the order of their associations: the last ones' ends
    // come after any connection an earlier one could have made.
    n = 0;
    // Counting from 0 again gives the prefixes 160 to 164 in the order of the rows.
    for (const Case& c : cases) {
        const GuidPrefix_t p = prefixOf(160 + n++);
        EXPECT_TRUE(waitFor(dp, std::chrono::milliseconds(3000), [&] { return metaOrder(dp, p) == c.expected; }))
            << c.what << ": " << omktest::UnderParticipantLock(dp, [&] { return metaOrder(dp, p); });
    }
    // Connections are counted only after the last rows' orders have come about. A row that must
    // not be probed has to show none by then.
    for (size_t k = 0; k < listeners.size(); k++)
        for (auto& l : listeners[k]) EXPECT_EQ(cases[k].probed ? 1 : 0, l->connections()) << cases[k].what;
    dropParticipant(dp);
}

TEST(SpdpDiscovery, AParticipantsProbeTakesAtMostEightAddressesAndNoneOfASingleOne)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainProbeCandidates);
    ASSERT_NE(nullptr, dp);
    // 127.0.0.1 refuses; 2 to 10 answer at one port
    std::vector<std::unique_ptr<omktest::LoopbackTcpListener>> ls;
    QN_UINT16 port = 0;
    for (int x = 2; x <= 10; x++) {
        ls.emplace_back(new omktest::LoopbackTcpListener(("127.0.0." + std::to_string(x)).c_str(), port));
        ASSERT_NE(0, ls.back()->port) << x;
        port = ls.back()->port;
    }
    omktest::LoopbackTcpListener lone("127.0.0.11", port);
    ASSERT_NE(0, lone.port);
    // first: a probe of it would have ended before the later one's
    const GuidPrefix_t single = prefixOf(151);
    Announcement one(single, 1, 1, "s");
    one.metaUnicast({{11, port}});
    ASSERT_EQ(1, one.arrive(dp));
    ASSERT_TRUE(one.speaks(dp));
    const GuidPrefix_t p = prefixOf(150);
    Announcement an(p, 1, 1, "p");
    std::vector<std::pair<QN_UINT8, QN_UINT16>> meta;
    for (QN_UINT8 x = 1; x <= 10; x++) meta.push_back({x, port});
    an.metaUnicast(meta);
    ASSERT_EQ(1, an.arrive(dp));
    ASSERT_TRUE(an.speaks(dp));
    // Unprobed, 9 and 10 would have moved in front of 1 as well.
    EXPECT_TRUE(waitFor(dp, std::chrono::milliseconds(3000),
                        [&] { return metaOrder(dp, p) == "2 3 4 5 6 7 8 1 9 10 "; }))
        << metaOrder(dp, p);
    for (size_t i = 0; i < ls.size(); i++)
        EXPECT_EQ(i + 2 <= 8 ? 1 : 0, ls[i]->connections()) << "127.0.0." << i + 2;
    EXPECT_EQ(0, lone.connections()) << "a single address is not probed";
    dropParticipant(dp);
}

// ---- what discovery keeps of remotes ----

QN_UINT64 droppedParticipants(DomainParticipantImpl* dp)
{
    HeldLock held(dp);
    return dp->m_spdp->m_droppedParticipants;
}

size_t keptParticipants(DomainParticipantImpl* dp)
{
    // A remote has its record in one of two tables, and the bound applies to their sum. The local
    // participant's record of itself is counted as well once it has heard its own announcement.
    HeldLock held(dp);
    return dp->m_spdp->m_discParts->size() + dp->m_spdp->m_preDiscParts->size();
}

// Every participant kept speaks (as its readers' first word to our writers would).
void allSpeak(DomainParticipantImpl* dp)
{
    HeldLock held(dp);
    // The prefixes are collected first and matched afterwards, so that the table is not walked
    // while matching works on its records. The GUID here is that of a builtin reader, where
    // Announcement::speaks uses a writer; either counts as the participant's word.
    std::vector<GuidPrefix_t> all;
    for (auto it = dp->m_spdp->m_discParts->begin(); it != dp->m_spdp->m_discParts->end(); ++it) all.push_back(it->first);
    for (const GuidPrefix_t& p : all) {
        const GUID_t reader = {p, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER};
        QNSpdpMatchEndpointsOf(dp->m_spdp, &reader);
    }
}

QN_UINT64 challengedParticipants(DomainParticipantImpl* dp)
{
    HeldLock held(dp);
    return dp->m_spdp->m_challenged;
}

QN_UINT64 unansweredParticipants(DomainParticipantImpl* dp)
{
    HeldLock held(dp);
    return dp->m_spdp->m_unanswered;
}

// At the bound, a new participant that has not spoken is kept nothing of
// (not even its announcing writer's record): it is answered with our first
// word and counted, the first drop logged at once, later ones within the
// minute counted for the next warning. One that spoke to us while unknown
// takes the place of the oldest participant that has not spoken, and is
// held as spoken; one that spoke stays. When every one kept has spoken,
// nothing goes; known participants go on.
TEST(SpdpReception, AtTheBoundOneThatSpokeTakesThePlaceOfTheOldestSilentOne)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainParticipantBound);
    ASSERT_NE(nullptr, dp);
    nettest::LogCapture log;
    std::vector<std::unique_ptr<Announcement>> kept;
    // The loop asks how many are kept and does not count its own rounds, because the local
    // participant's own record may take a place. Prefixes 1000, 1001 and so on are filed in that
    // order, which makes the lower number the older one.
    for (QN_UINT32 n = 0; keptParticipants(dp) < QNSPDP_MAX_REMOTE_PARTICIPANTS; n++) {
        kept.emplace_back(new Announcement(prefixOf(1000 + n), 1, 1, "x"));
        ASSERT_EQ(1, kept.back()->arrive(dp)) << n;
    }
    ASSERT_GE(kept.size(), 4u);
    // With 1000 and 1002 spoken, the oldest silent ones are 1001 and after it 1003. These are the
    // two that must go further down.
    ASSERT_TRUE(kept[0]->speaks(dp));
    ASSERT_TRUE(kept[2]->speaks(dp));
    const GuidPrefix_t silent = prefixOf(4999);
    Announcement silentOne(silent, 1, 1, "s");
    EXPECT_EQ(0, silentOne.arrive(dp));
    EXPECT_EQ(0, silentOne.arrive(dp)) << "again";
    EXPECT_FALSE(known(dp, silent));
    EXPECT_FALSE(hasRemoteWriter(dp, silent, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER));
    // Both arrivals count as dropped. The first is answered with our first word; the second falls
    // within the wait and is counted as unanswered, so the two counters add up to the drops.
    EXPECT_EQ(2u, droppedParticipants(dp));
    EXPECT_EQ(1u, challengedParticipants(dp)) << "answered once in the wait";
    EXPECT_EQ(1u, unansweredParticipants(dp));
    EXPECT_EQ(1, log.count(QNLOG_WARNING, "remote participants known already, no more are kept (1 dropped since "
                                          "the last warning)"));

    const GuidPrefix_t late = prefixOf(5000), later = prefixOf(5001), last = prefixOf(5002);
    Announcement lateOne(late, 1, 1, "late"), laterOne(later, 1, 1, "later"), lastOne(last, 1, 1, "last");
    struct Case {
        Announcement* arriving;
        const GuidPrefix_t gone;
    } cases[] = {{&lateOne, prefixOf(1001)}, {&laterOne, prefixOf(1003)}};
    for (const Case& c : cases) {
        const GuidPrefix_t& p = c.arriving->sample->m_rtpsData.m_header.m_guidPrefix;
        // Speech from an unknown participant matches nothing and returns false, but a note of it
        // is kept. When the announcement follows, that note lets the newcomer take a silent one's
        // place, and its record begins as spoken and matched.
        EXPECT_FALSE(c.arriving->speaks(dp)) << "noted, nothing to match yet";
        EXPECT_EQ(1, c.arriving->arrive(dp));
        EXPECT_TRUE(known(dp, p));
        EXPECT_FALSE(known(dp, c.gone));
        EXPECT_FALSE(hasRemoteWriter(dp, c.gone, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER));
        HeldLock held(dp);
        const DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
        EXPECT_TRUE(info && info->m_spoke && info->m_endpointsMatched) << "held as spoken";
    }
    EXPECT_TRUE(known(dp, prefixOf(1000)) && known(dp, prefixOf(1002))) << "those that spoke stay";
    {
        HeldLock held(dp);
        EXPECT_EQ(2u, dp->m_spdp->m_evictedParticipants);
    }
    // Still the two from the silent newcomer: those let in at another's cost are counted as
    // evictions and not as drops.
    EXPECT_EQ(2u, droppedParticipants(dp));

    // From here on nobody kept is silent, so even a newcomer that has spoken finds no place to
    // take.
    allSpeak(dp);
    EXPECT_FALSE(lastOne.speaks(dp));
    EXPECT_EQ(0, lastOne.arrive(dp)) << "no silent one is left to go";
    EXPECT_FALSE(known(dp, last));
    EXPECT_EQ(3u, droppedParticipants(dp));
    EXPECT_EQ(1, log.count(QNLOG_WARNING, "remote participants known already"));
    // New prefixes by the hundred at the full table, each sent twice: each is
    // answered at most once in the wait, and all of them no more often than
    // the rate lets answers be earned while they arrive.
    {
        const QN_UINT64 answeredBefore = challengedParticipants(dp), leftBefore = unansweredParticipants(dp);
        const QN_UINT32 prefixes = 3 * QNSPDP_ANSWERS_PER_SECOND;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < 2; round++)
            for (QN_UINT32 n = 0; n < prefixes; n++) {
                Announcement forged(prefixOf(6000 + n), 1, 1, "f");
                EXPECT_EQ(0, forged.arrive(dp));
            }
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const QN_UINT64 answered = challengedParticipants(dp) - answeredBefore;
        // Each arrival is either answered or counted as unanswered, so the two differences
        // together must give every announcement sent.
        EXPECT_EQ(2u * prefixes, answered + unansweredParticipants(dp) - leftBefore);
        EXPECT_GE(answered, 1u);
        // One second's worth of answers may be there at the start, and more is earned while the
        // flood lasts, with the time rounded up. A flood of 2500 ms allows 1 + 2 + 1 = 4 times the
        // rate.
        EXPECT_LE(answered, QNSPDP_ANSWERS_PER_SECOND * (QN_UINT64)(1 + ms / 1000 + 1));
        // If the flood took longer than the wait, a prefix may rightly be answered in both rounds,
        // so this stricter limit applies only to a quick run.
        if (ms < QNSPDP_ANSWER_AGAIN_MS) {
            EXPECT_LE(answered, prefixes) << "none twice in the wait";
        }
        EXPECT_EQ(3u + 2u * prefixes, droppedParticipants(dp));
    }
    // The full table does not stand in the way here: prefix 1000 has its record already, and
    // sequence number 2 with other user data is news about it.
    Announcement changed(prefixOf(1000), 2, 1, "y");
    EXPECT_EQ(1, changed.arrive(dp)) << "a known participant's news still goes on";
    EXPECT_EQ("y", userDataOf(dp, prefixOf(1000)));
    // One goes: the next new one is kept.
    {
        HeldLock held(dp);
        // 1001 and 1003 are gone already, so 1004 is one that is certain to be there. Removing it
        // takes the table one below the bound, and the newcomer refused at the start is kept.
        const GuidPrefix_t gone = prefixOf(1004);
        EXPECT_EQ(0, QNSpdpRemoveParticipant(dp->m_spdp, &gone));
    }
    EXPECT_EQ(1, silentOne.arrive(dp));
    EXPECT_TRUE(known(dp, silent));
    dropParticipant(dp);
}

bool keptNow(DomainParticipantImpl* dp, const GuidPrefix_t& p)
{
    HeldLock held(dp);
    return QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p) != nullptr;
}

// A participant that has not spoken holds its record on the short
// provisional lease, or on its own when that is shorter, whatever it
// announced; once it speaks it keeps its announced lease. Silent, each goes
// in the order of its lease.
TEST(SpdpReception, ASilentParticipantHoldsOnlyAShortLease)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainSilentParticipantLease);
    ASSERT_NE(nullptr, dp);
    const GuidPrefix_t shortOwn = prefixOf(710), forged = prefixOf(711), speaking = prefixOf(712);
    // weeks, as a forger would announce it
    Announcement a(shortOwn, 1, 1, "s", nullptr, 1000), b(forged, 1, 1, "f", nullptr, 0x7FFFFFFFu),
        c(speaking, 1, 1, "k", nullptr, 0x7FFFFFFFu);
    ASSERT_EQ(1, a.arrive(dp));
    ASSERT_EQ(1, b.arrive(dp));
    ASSERT_EQ(1, c.arrive(dp));
    ASSERT_TRUE(c.speaks(dp));
    std::vector<GuidPrefix_t> goneOrder;
    const Clock::time_point by = Clock::now() + std::chrono::milliseconds(QNSPDP_PROVISIONAL_LEASE_MS) +
                                 omktest::kStallLimit;
    while (goneOrder.size() < 2 && Clock::now() < by) {
        // Each look adds those that are newly gone and leaves out the ones noted before, so the
        // list grows to two entries in the order of their going.
        for (const GuidPrefix_t& p : {shortOwn, forged})
            if (!keptNow(dp, p) && std::find_if(goneOrder.begin(), goneOrder.end(), [&](const GuidPrefix_t& g) {
                                       return GuidPrefixCompare(&g, &p) == 0;
                                   }) == goneOrder.end())
                goneOrder.push_back(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(2u, goneOrder.size()) << "both silent ones are gone within the provisional lease";
    EXPECT_EQ(0, GuidPrefixCompare(&goneOrder[0], &shortOwn)) << "its own shorter lease first";
    // Its first check fell with the forged one's; from it on, the announced lease counts.
    auto nextCheckMs = [&]() -> QN_UINT64 {
        HeldLock held(dp);
        DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &speaking);
        // How long the participant's expiry event now runs, or 0 when the record or its event is
        // missing. A value above the provisional lease shows that the announced one has taken
        // over.
        return info && info->m_expireEvent ? info->m_expireEvent->duration : 0;
    };
    const Clock::time_point checked = Clock::now() + omktest::kStallLimit;
    // The change comes at a check made by the timer, so it is waited for. The loop also ends when
    // the participant disappears, which the next line then reports.
    while (nextCheckMs() <= QNSPDP_PROVISIONAL_LEASE_MS && keptNow(dp, speaking) && Clock::now() < checked)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(keptNow(dp, speaking)) << "one that spoke holds its announced lease";
    EXPECT_GT(nextCheckMs(), (QN_UINT64)QNSPDP_PROVISIONAL_LEASE_MS);
    dropParticipant(dp);
}

// A UDP socket on loopback with a free port, for what a participant sends.
struct Listening {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    QN_UINT16 port = 0;
    Listening()
    {
        // The port is left at 0 in the address, so bind picks a free one and getsockname tells
        // which. If either call fails port stays 0, and the test stops on that.
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listening() { ::close(fd); }
    // The next datagram that passes the test, within the limit; empty when none.
    rtpsmsg::Bytes next(std::chrono::milliseconds limit, const std::function<bool(const rtpsmsg::Bytes&)>& wanted)
    {
        // Each poll gets the time that is left, so datagrams that do not pass the test use up the
        // limit but do not extend it. They are read and thrown away, and anything but a readable
        // socket ends the wait.
        for (const Clock::time_point by = Clock::now() + limit; Clock::now() < by;) {
            pollfd p = {fd, POLLIN, 0};
            const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(by - Clock::now()).count();
            if (::poll(&p, 1, left > 0 ? left : 0) != 1) break;
            // Larger than any UDP payload over IPv4, so no datagram is cut short.
            rtpsmsg::Bytes b(65536);
            const ssize_t n = ::recv(fd, b.data(), b.size(), 0);
            if (n <= 0) continue;
            b.resize((size_t)n);
            if (wanted(b)) return b;
        }
        return {};
    }
};

// A message of one INFO_DST and one ACKNACK: the first word.
bool firstWord(const rtpsmsg::Bytes& b)
{
    // The RTPS header takes 20 bytes. INFO_DST (0x0E) follows with 4 bytes of submessage header
    // and the 12 of a prefix, so the next submessage starts at 36, where ACKNACK has id 0x06.
    return b.size() > 36 && b[20] == 0x0E && b[36] == 0x06;
}

// A participant whose endpoints are not matched is asked by our publications
// reader for all its publications writer holds: an ACKNACK of nothing, to
// its metatraffic unicast addresses, byte for byte. It is asked again when it
// announces itself again, at most once a second, and no more once matched.
TEST(SpdpReception, AnUnmatchedParticipantIsAskedWithAnAcknackOfNothing)
{
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainFirstWord);
    ASSERT_NE(nullptr, dp);
    Listening at;
    ASSERT_NE(0, at.port);
    const GuidPrefix_t remote = prefixOf(300);
    Announcement an(remote, 1, 1, "w");
    // The announced metatraffic address is the test's own socket, so whatever the participant
    // sends to this remote arrives there.
    an.metaUnicast({{1, at.port}});
    ASSERT_EQ(1, an.arrive(dp));
    const rtpsmsg::Bytes got = at.next(omktest::kPromptLimit, firstWord);
    // Taken once the first message is in, so the waits measured from it are not shorter than those
    // from the sending.
    const Clock::time_point first = Clock::now();
    rtpsmsg::Bytes expected = {'R', 'T', 'P', 'S', 2, 1, 0x01, 0xE1};
    const QN_UINT8* local = reinterpret_cast<const QN_UINT8*>(&dp->m_prefix);
    const QN_UINT8* to = reinterpret_cast<const QN_UINT8*>(&remote);
    expected.insert(expected.end(), local, local + 12);
    expected.insert(expected.end(), {0x0E, 0x01, 0x0C, 0x00});
    // The prefixes go in as they lie in memory, which is also their order in the message. The
    // lengths check out: 0x0C is the 12 bytes of the prefix, and 0x18 is 24, made of 4 + 4 for the
    // entity ids, 8 for the base, 4 for the number of bits and 4 for the count.
    expected.insert(expected.end(), to, to + 12);
    expected.insert(expected.end(), {0x06, 0x01, 0x18, 0x00,                           // ACKNACK, E, 24
                                     0x00, 0x00, 0x03, 0xC7, 0x00, 0x00, 0x03, 0xC2,   // publications reader, writer
                                     0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,   // base 1
                                     0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}); // no bits, count 1
    EXPECT_EQ(expected, got);
    // Screening answers 0, as this is the same DATA(p) again, but its coming is still an occasion
    // to ask. Within the first second nothing may be sent.
    EXPECT_TRUE(an.arrive(dp) == 0 && at.next(std::chrono::milliseconds(200), firstWord).empty())
        << "not again within a second";
    std::this_thread::sleep_until(first + std::chrono::milliseconds(1100));
    EXPECT_EQ(0, an.arrive(dp));
    // The whole message is compared again, its count included, so the second asking is expected to
    // be the same byte for byte.
    EXPECT_EQ(expected, at.next(omktest::kPromptLimit, firstWord)) << "again a second later";
    ASSERT_TRUE(an.speaks(dp));
    {
        HeldLock held(dp);
        EXPECT_EQ(0u, dp->m_spdp->m_endpointsAwaited) << "nobody is asked any more";
    }
    dropParticipant(dp);
}

char* textCopy(const char* text)
{
    // Taken from QNMalloc because the string becomes part of a topic sample, which the library's
    // own call destroys.
    char* c = (char*)QNMalloc(NULL, (unsigned)strlen(text) + 1);
    if (c) memcpy(c, text, strlen(text) + 1);
    return c;
}

// A writer of the remote participant with a 3-byte entity key.
GUID_t keyedGuid(const GuidPrefix_t& p, QN_UINT32 key, QN_UINT8 kind)
{
    // The key's highest byte comes first: 0xFFFF00 becomes FF FF 00, and 1 becomes 00 00 01, the
    // same GUID guidOf() gives for key 1. Three bytes leave room for tables far larger than the
    // 255 of a single byte.
    GUID_t g = {p, {{QN_UINT8(key >> 16), QN_UINT8(key >> 8), QN_UINT8(key)}, kind}};
    return g;
}

// The DATA(w) body of a remote writer on that topic.
std::vector<QN_INT8> publicationBodyOn(const GUID_t& g, const char* topic)
{
    DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    EXPECT_EQ(0, DiscoveredWriterDataInitial(w, &g, &DEFAULT_BUILTIN_PUBLISHER_QOS, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS,
                                             &DEFAULT_BUILTIN_TOPIC_QOS, topic, "DDS_Bytes"));
    std::vector<QN_INT8> body(4096);
    MessageBlock mb;
    MessageBlockInit(&mb, body.data(), (QN_UINT32)body.size(), NULL, false);
    EXPECT_EQ(0, DiscoveredWriterDataSerialize(w, &mb, true, NULL));
    // Cut to what was written, so the vector's size is the length of the body and keepsBody() can
    // take it as such.
    body.resize(mb.m_wrPtr);
    DiscoveredWriterDataDestroySample(NULL, w, NULL);
    return body;
}

// A remote writer announced on the topic; 0 or SEDP's result.
QN_INT32 addWriterOn(QNSedp* sedp, const GUID_t& g, const char* topic)
{
    DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(NULL, true, NULL);
    EXPECT_EQ(0, DiscoveredWriterDataInitial(w, &g, &DEFAULT_BUILTIN_PUBLISHER_QOS, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS,
                                             &DEFAULT_BUILTIN_TOPIC_QOS, topic, "DDS_Bytes"));
    // 0 does not mean that the writer was kept. One that is ignored, or dropped at the bound,
    // gives 0 as well, so tests look it up afterwards.
    const QN_INT32 rc = QNSedpAddDiscoveredDataWriter(sedp, &g, w);
    DiscoveredWriterDataDestroySample(NULL, w, NULL);
    return rc;
}

bool keepsBody(DomainParticipantImpl* dp, std::vector<QN_INT8> body)
{
    // The write position is moved to the end by hand, so that the block looks like one received
    // with these bytes in it. This is more than a question: at the bound, a yes may already have
    // let the oldest silent endpoint go. The caller holds the participant's lock.
    MessageBlock mb;
    MessageBlockInit(&mb, body.data(), (QN_UINT32)body.size(), NULL, false);
    mb.m_wrPtr = (QN_UINT32)body.size();
    const GUID_t reader = {dp->m_prefix, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER};
    return QNSedpKeepsAnnouncement(dp->m_sedp, &reader, &mb, true);
}

// At the bound, a new remote endpoint takes the place of the oldest one that
// never matched one of ours; one that matched (spoke) stays, also once its
// match is gone. Room is made only for an endpoint whose participant holds
// fewer than QNSEDP_ROOM_MAKING_ENDPOINTS: the one that fills the table
// cannot churn it. A new one not kept is dropped before the builtin reader
// keeps its DATA(w) (counted), its record refused; the first drop is logged
// at once, those within the next minute counted for the next warning. A
// topic record likewise at its own bound: the oldest whose topic only
// endpoints that never spoke name (or none does) makes room.
TEST(SedpRemote, AtTheBoundTheOldestSilentEndpointMakesRoom)
{
    const GuidPrefix_t p = prefixOf(400), q = prefixOf(401);
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainSilentEndpointBound);
    ASSERT_NE(nullptr, dp);
    DataReaderImpl* r = localReaderOn(dp, "SpokenTopic");
    ASSERT_NE(nullptr, r);
    Announcement an(p, 1, 1, "e"), other(q, 1, 1, "o");
    ASSERT_EQ(1, an.arrive(dp));
    ASSERT_TRUE(an.speaks(dp));
    ASSERT_EQ(1, other.arrive(dp));
    ASSERT_TRUE(other.speaks(dp));
    nettest::LogCapture log;
    {
        HeldLock held(dp);
        QNSedp* sedp = dp->m_sedp;
        // Endpoints may be counted already, such as the local reader heard back from the
        // participant's own announcements. Filling starts from that number, so that the table ends
        // exactly at its bound.
        const QN_UINT32 base = sedp->m_remoteUserEndpoints;
        // The first and third match our reader; the rest are on a topic nobody here uses.
        for (QN_UINT32 i = 0; base + i < QNSEDP_MAX_REMOTE_ENDPOINTS; i++)
            ASSERT_EQ(0, addWriterOn(sedp, keyedGuid(p, i + 1, 0x02), i == 0 || i == 2 ? "SpokenTopic" : "Elsewhere"))
                << i;
        const GUID_t first = keyedGuid(p, 1, 0x02), second = keyedGuid(p, 2, 0x02), third = keyedGuid(p, 3, 0x02),
                     fourth = keyedGuid(p, 4, 0x02);
        ASSERT_TRUE(QNSedpEndpointSpoke(sedp, &first));
        ASSERT_FALSE(QNSedpEndpointSpoke(sedp, &second));
        // the third's match goes: it has spoken all the same
        LocalEndpointNode* node = sedp->m_localReader->find(r->m_guid)->second;
        // Both halves of the match are taken away by hand. What must keep the third writer from
        // now on is the mark that it once spoke, not a match that still exists.
        sedp->m_remoteWriter->find(third)->second->m_matchedLocalReader->clear();
        node->m_remoteId->erase(third);
        // The first two belong to q, which holds hardly anything. The last belongs to p, which
        // holds nearly the whole table; its key lies far above those used for filling.
        const GUID_t fresh = keyedGuid(q, 1, 0x02), fresher = keyedGuid(q, 2, 0x02), flooding = keyedGuid(p, 0xFFFF00, 0x02);
        EXPECT_TRUE(keepsBody(dp, publicationBodyOn(fresh, "Elsewhere"))) << "room is made for it";
        EXPECT_EQ(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &second)) << "the oldest silent one went";
        // Room was made when the body was examined, so storing the record takes that free place
        // and lets no second one go. The next writer comes without that step and makes its own
        // room: two newcomers, two evictions, of keys 2 and 4.
        EXPECT_EQ(0, addWriterOn(sedp, fresh, "Elsewhere"));
        EXPECT_NE(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &fresh));
        EXPECT_EQ(0, addWriterOn(sedp, fresher, "Elsewhere"));
        EXPECT_NE(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &fresher));
        EXPECT_EQ(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &fourth)) << "then the next oldest";
        EXPECT_NE(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &first));
        EXPECT_NE(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &third));
        EXPECT_EQ(2u, sedp->m_evictedEndpoints);
        EXPECT_EQ(0u, sedp->m_droppedEndpoints);
        EXPECT_EQ(QNSEDP_MAX_REMOTE_ENDPOINTS, sedp->m_remoteUserEndpoints);
        EXPECT_EQ(0, log.count(QNLOG_WARNING, "remote writers and readers known already"));

        // The participant that fills the table makes no room for more of its own.
        EXPECT_TRUE(keepsBody(dp, publicationBodyOn(first, "SpokenTopic"))) << "a known writer's news still goes on";
        EXPECT_FALSE(keepsBody(dp, publicationBodyOn(flooding, "Elsewhere")));
        EXPECT_EQ(0, addWriterOn(sedp, flooding, "Elsewhere"));
        EXPECT_EQ(nullptr, QNSedpLookupDiscoveredWriterData(sedp, &flooding));
        // The body turned away and the record refused are counted separately, which makes two
        // drops for the one writer. Only the first is logged, so the warning speaks of one.
        EXPECT_EQ(2u, sedp->m_droppedEndpoints);
        EXPECT_EQ(2u, sedp->m_evictedEndpoints);
        EXPECT_EQ(1, log.count(QNLOG_WARNING, "remote writers and readers known already, no more are kept (1 dropped "
                                              "since the last warning)"));
        EXPECT_EQ(1, log.count(QNLOG_WARNING, "remote writers and readers known already"));
        EXPECT_EQ(QNSEDP_MAX_REMOTE_ENDPOINTS, sedp->m_remoteUserEndpoints);

        auto topic = [&](QN_UINT32 key, const char* name) {
            DDS_TopicBuiltinTopicData* t = DiscoveredTopicDataCreateSample(NULL, true, NULL);
            const GUID_t g = keyedGuid(p, key, 0x0A);
            memcpy(t->key.value, &g, sizeof g);
            t->topic_name = textCopy(name);
            t->type_name = textCopy("BoundType");
            // Like addWriterOn(), it answers 0 also when the record is dropped; whether it was
            // kept is asked by the next lambda.
            const QN_INT32 rc = QNSedpOnTopicDataReceived(sedp, t, &g);
            DiscoveredTopicDataDestroySample(NULL, t, NULL);
            return rc;
        };
        auto kept = [&](QN_UINT32 key) {
            return sedp->m_discoveredTopicInfos->find(keyedGuid(p, key, 0x0A)) != sedp->m_discoveredTopicInfos->end();
        };
        // The first record names a topic only silent endpoints name, the others one a spoken endpoint names.
        for (QN_UINT32 i = 1; sedp->m_discoveredTopicInfos->size() < QNSEDP_MAX_REMOTE_TOPICS; i++)
            ASSERT_EQ(0, topic(i, i == 1 ? "Elsewhere" : "SpokenTopic")) << i;
        // The rows follow on one another and their counters add up. Record 1 names the topic of
        // silent writers and goes first. The newcomer 0xFFFF00 names a topic that no endpoint
        // uses, so it is the next to go. After that the records left name the topic of writers
        // that spoke, and the third newcomer is dropped.
        struct Case {
            const char* what;
            QN_UINT32 key;
            const char* name;
            bool taken;
            QN_UINT32 gone; /* 0: none */
            QN_UINT64 evicted, dropped;
        } cases[] = {
            {"a topic only silent endpoints name makes room", 0xFFFF00, "BoundTopic", true, 1, 1, 0},
            {"then one no endpoint names", 0xFFFF01, "SpokenTopic", true, 0xFFFF00, 2, 0},
            {"none is left to go: dropped", 0xFFFF02, "BoundTopic", false, 0, 2, 1},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(0, topic(c.key, c.name)) << c.what;
            EXPECT_EQ(c.taken, kept(c.key)) << c.what;
            if (c.gone != 0) {
                EXPECT_FALSE(kept(c.gone)) << c.what;
            }
            EXPECT_TRUE(kept(2)) << c.what << ": one a spoken endpoint names stays";
            EXPECT_EQ(QNSEDP_MAX_REMOTE_TOPICS, sedp->m_discoveredTopicInfos->size()) << c.what;
            EXPECT_EQ(c.evicted, sedp->m_evictedTopics) << c.what;
            EXPECT_EQ(c.dropped, sedp->m_droppedTopics) << c.what;
        }
        EXPECT_EQ(1, log.count(QNLOG_WARNING, "remote topics known already, no more are kept"));
    }
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    dropParticipant(dp);
}

// ---- seeded random peers at the participant bound ----
//
// A population of peers, each with a part drawn from the seed: forged ones
// that announce and never speak (some with leases of weeks, some replayed,
// some sent in another's name, some restarted), forged ones that speak once
// they are kept, unknown ones that speak without announcing (they churn the
// note of speakers), and real peers, which answer our first word at a full
// table and announce again. After every event: the table holds at most its
// bound, no participant that spoke is gone, a real peer that answered gets
// in while a silent one can make room, and the one let go for it had not
// spoken. OMK_SPDP_PEER_FUZZ_SEED=<n> replays a seed,
// OMK_SPDP_PEER_FUZZ_SECONDS=<s> runs random seeds that long.

QN_UINT64 peerFuzzEnv(const char* name, QN_UINT64 fallback)
{
    // Base 0 lets the value be written in decimal or, with 0x in front, in hexadecimal. An unset
    // or empty variable gives the fallback.
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

struct Filed {
    bool spoke;
    // Grows with the order of filing, so the smallest among the silent ones belongs to the
    // participant due to go first.
    QN_UINT64 order;
};

// What the participant keeps of the population (its own record apart).
std::map<QN_UINT32, Filed> filedPeers(DomainParticipantImpl* dp, size_t* total)
{
    HeldLock held(dp);
    // A copy taken under one hold of the lock, keyed by the n that prefixOf() was given. Records
    // from another host id, such as the participant's own, are left out of the map but counted in
    // total, since they take up places at the bound too. A participant in the preliminary table
    // counts as not having spoken.
    std::map<QN_UINT32, Filed> out;
    const GuidPrefix_t any = prefixOf(0);
    for (auto it = dp->m_spdp->m_discParts->begin(); it != dp->m_spdp->m_discParts->end(); ++it)
        if (it->first.m_hostId == any.m_hostId)
            out[it->first.m_participantId] = Filed{it->second->m_spoke, it->second->m_filedOrder};
    if (dp->m_spdp->m_preDiscParts)
        for (auto it = dp->m_spdp->m_preDiscParts->begin(); it != dp->m_spdp->m_preDiscParts->end(); ++it)
            if (it->first.m_hostId == any.m_hostId)
                out[it->first.m_participantId] = Filed{false, it->second.m_filedOrder};
    *total = dp->m_spdp->m_discParts->size() + (dp->m_spdp->m_preDiscParts ? dp->m_spdp->m_preDiscParts->size() : 0);
    return out;
}

bool anySilent(const std::map<QN_UINT32, Filed>& f)
{
    for (const auto& e : f)
        if (!e.second.spoke) return true;
    return false;
}

struct PeerFuzzOutcome {
    bool ok = true;
    std::string report;
    // evictions is more than a statistic: it holds the participant's eviction counter as last
    // seen, and the run compares against it after each event to find out whether one was let go.
    QN_UINT64 events = 0, realJoins = 0, realAtBound = 0, evictions = 0, refusedAtBound = 0;
};

QN_UINT64 evictedCount(DomainParticipantImpl* dp)
{
    HeldLock held(dp);
    return dp->m_spdp->m_evictedParticipants;
}

PeerFuzzOutcome runPeerFuzz(QN_UINT64 seed, QN_UINT32 events, std::chrono::seconds limit)
{
    PeerFuzzOutcome o;
    std::mt19937_64 rng(seed);
    // Values from 0 to n - 1, so n must not be 0. The generator's sequence is laid down by the C++
    // standard, so a seed gives the same draws again, though leases and notes still depend on real
    // time.
    auto draw = [&](QN_UINT32 n) { return (QN_UINT32)(rng() % n); };
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainSpdpPeerFuzz);
    if (!dp) {
        o.ok = false;
        o.report = "no participant";
        return o;
    }
    // this seed's weights: how many forgers, how many speak, how often a real peer comes
    const QN_UINT32 wForged = 20 + draw(60), wReplay = 5 + draw(20), wSpeak = draw(6), wNote = draw(10),
                    wReal = 2 + draw(10), wSlowReal = draw(6), wOther = draw(6), wRestart = draw(6);
    const QN_UINT32 wAll = wForged + wReplay + wSpeak + wNote + wReal + wSlowReal + wOther + wRestart;
    // Holds an announcement for each peer built so far, also for those no longer kept or not let
    // in, so that old ones can be replayed. spoken holds those that must not disappear any more.
    std::map<QN_UINT32, std::unique_ptr<Announcement>> peers;
    std::map<QN_UINT32, QN_UINT32> seqs;
    std::set<QN_UINT32> spoken;
    QN_UINT32 next = 20000;
    std::string trail;
    std::map<QN_UINT32, std::string> history;
    const Clock::time_point began = Clock::now();
    // The first failure is the one reported, with the events that led to it. Later ones in the
    // same event change nothing, and the loop stops at its next check.
    auto fail = [&](const std::string& what) {
        if (o.ok) o.report = what + "\nlast events:" + trail;
        o.ok = false;
    };
    auto peer = [&](QN_UINT32 id, QN_UINT32 leaseMs = 100000) -> Announcement& {
        std::unique_ptr<Announcement>& a = peers[id];
        // Built on first use, so the lease argument has an effect only then.
        if (!a) {
            a.reset(new Announcement(prefixOf(id), 1, 1, "f", nullptr, leaseMs));
            seqs[id] = 1;
        }
        return *a;
    };
    auto announce = [&](QN_UINT32 id, const GuidPrefix_t* sender = nullptr) {
        Announcement& a = peer(id);
        // Raised before each sending, so an announcement made here is never older than the last of
        // the same peer. A replay calls arrive() directly and keeps the old number.
        a.data.m_writerSN.low = ++seqs[id];
        return a.arrive(dp, sender);
    };
    auto note = [&](const char* what, QN_UINT32 id, QN_INT32 rc) {
        trail += std::string("\n  ") + what + " " + std::to_string(id) + " -> " + std::to_string(rc);
        history[id] +=
            std::string(" ") + what + "->" + std::to_string(rc) + " at " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count()) +
            " ms;";
        // Past 4000 characters the front is cut so that the last 3000 stay, which bounds the
        // report however long the run. The history by peer is kept whole, as a failure may hang on
        // something much earlier.
        if (trail.size() > 4000) trail.erase(0, trail.size() - 3000);
    };
    // Counts the speakers noted at the full table, to judge later whether a real peer's own note
    // may have been pushed out by others.
    QN_UINT64 notesMade = 0;
    const Clock::time_point end = Clock::now() + limit;
    for (QN_UINT32 e = 0; e < events && o.ok && Clock::now() < end; e++, o.events++) {
        size_t total = 0;
        // A look at the state before the event. The lock is free again afterwards, so a short
        // lease may run out before the event itself; several checks below leave room for that.
        const std::map<QN_UINT32, Filed> before = filedPeers(dp, &total);
        const bool full = total >= QNSPDP_MAX_REMOTE_PARTICIPANTS;
        QN_UINT32 pick = draw(wAll);
        auto randomFiled = [&](bool silentOnly) -> QN_UINT32 {
            std::vector<QN_UINT32> ids;
            for (const auto& f : before)
                if (!silentOnly || !f.second.spoke) ids.push_back(f.first);
            // 0 stands for none, which works because the peers of this run are numbered from
            // 20000.
            return ids.empty() ? 0 : ids[draw((QN_UINT32)ids.size())];
        };
        if (pick < wForged) {
            const QN_UINT32 id = next++;
            // One forger in four announces the longest lease, which must not help it to stay, as
            // it does not speak.
            const QN_UINT32 lease = draw(4) == 0 ? 0x7FFFFFFFu : 100000;
            peer(id, lease);
            const QN_INT32 rc = announce(id);
            note("forged", id, rc);
            // Below the bound everyone new is taken. At the bound a newcomer that has not spoken
            // can get in only through a place that became free, and that takes at least one silent
            // participant before the event.
            if (!full && rc != 1) fail("a new participant was refused below the bound");
            if (full && rc == 1 && !anySilent(before)) fail("a silent newcomer got in at a bound of spoken ones");
            if (full && rc == 0) o.refusedAtBound++;
        } else if ((pick -= wForged) < wReplay) {
            // an announcement heard before, again
            if (peers.empty()) continue;
            auto it = peers.begin();
            std::advance(it, draw((QN_UINT32)peers.size()));
            const QN_INT32 rc = it->second->arrive(dp);
            note("replay", it->first, rc);
            // (a silent one's short lease may have ended since the look: then it is news)
            if (before.count(it->first) && before.at(it->first).spoke && rc != 0)
                fail("a replayed announcement was taken as news");
        } else if ((pick -= wReplay) < wSpeak) {
            const QN_UINT32 id = randomFiled(true);
            if (id == 0 || !peers.count(id)) continue;
            const bool matched = peers[id]->speaks(dp);
            note("speaks", id, matched);
            // unless its short lease ended since the look
            if (matched)
                spoken.insert(id);
            else if (keptNow(dp, prefixOf(id)))
                fail("a kept participant that spoke was not matched");
        } else if ((pick -= wSpeak) < wNote) {
            // speech from one never announced: noted at the bound, nothing else
            const QN_UINT32 id = next++;
            const bool matched = peer(id).speaks(dp);
            note("unknown speaks", id, matched);
            if (matched) fail("an unknown participant's speech matched something");
            if (full) notesMade++;
        } else if ((pick -= wNote) < wReal + wSlowReal) {
            // Real peers come in two kinds. A slow one lets others speak between its own answer
            // and its second announcement, which tests how long its note lasts.
            const bool slow = pick >= wReal;
            const QN_UINT32 id = next++;
            QN_INT32 rc = announce(id);
            note(slow ? "real (slow)" : "real", id, rc);
            if (rc == 1) {
                if (!peer(id).speaks(dp)) fail("a real peer kept at once was not matched when it spoke");
                spoken.insert(id);
                o.realJoins++;
            } else if (!full) {
                fail("a real peer was refused below the bound");
            } else {
                // it answers our first word, then announces again
                if (peer(id).speaks(dp)) fail("an unknown real peer's answer matched something");
                const QN_UINT64 notesAt = notesMade;
                const Clock::time_point notedAt = Clock::now();
                if (slow) {
                    // others speak meanwhile
                    const QN_UINT32 k = draw(80);
                    for (QN_UINT32 i = 0; i < k; i++) {
                        const QN_UINT32 other = next++;
                        peer(other).speaks(dp);
                        notesMade++;
                    }
                }
                size_t totalNow = 0;
                // Looked at afresh, since the answer and the other speakers have taken time and
                // the state from the start of the event may no longer hold.
                const std::map<QN_UINT32, Filed> now = filedPeers(dp, &totalNow);
                rc = announce(id);
                note("real again", id, rc);
                // Kept on the cautious side, with one fewer than the number of notes and half the
                // time they last. Being shut out counts as a failure only when the note must still
                // have been there.
                const bool stillNoted = notesMade - notesAt < QNSPDP_SPEAKERS_NOTED - 1 &&
                                        Clock::now() - notedAt < std::chrono::milliseconds(QNSPDP_SPEAKER_NOTED_MS / 2);
                const bool room = totalNow < QNSPDP_MAX_REMOTE_PARTICIPANTS || anySilent(now);
                if (stillNoted && room && rc != 1)
                    fail("a real peer that answered was shut out while a silent one could go");
                if (!room && rc == 1) fail("a real peer got in by letting one that spoke go");
                if (rc == 1) {
                    o.realAtBound++;
                    o.realJoins++;
                    // Let in as spoken; or, where its answer came as room was made some other way (a
                    // silent one's lease ended) or others pushed its note out, as silent: then its next
                    // word matches it.
                    bool spoke = false, matched = false;
                    {
                        HeldLock held(dp);
                        const GuidPrefix_t p = prefixOf(id);
                        const DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
                        if (!info) fail("a real peer let in at the bound is not kept (its events:" + history[id] + ")");
                        spoke = info && info->m_spoke;
                        matched = info && info->m_endpointsMatched;
                    }
                    if (spoke && !matched) fail("a real peer let in as spoken is not matched");
                    // Asked only while nothing has failed, so a peer already reported as missing
                    // is not made to speak as well.
                    if (!spoke && o.ok && !peer(id).speaks(dp))
                        fail("a real peer let in as silent is not matched when it speaks (its events:" + history[id] +
                             ")");
                    if (o.ok) spoken.insert(id);
                }
            }
        } else if ((pick -= wReal + wSlowReal) < wOther) {
            // an announcement of one participant sent in another's name
            const QN_UINT32 id = randomFiled(false);
            if (id == 0 || !peers.count(id)) continue;
            // The sender is a new prefix that has no record, while the announcement names a peer
            // that is kept. It must be refused with 0.
            const GuidPrefix_t other = prefixOf(next++);
            const QN_INT32 rc = announce(id, &other);
            note("in another's name", id, rc);
            if (rc != 0) fail("an announcement sent in another's name was taken");
        } else {
            // a silent one restarts: a new record in the place of the old
            const QN_UINT32 id = randomFiled(true);
            if (id == 0 || !peers.count(id)) continue;
            Announcement& a = *peers[id];
            // The later creation time has to be in both places, inline QoS and sample, and the
            // payload is made again from the sample. The answer is only noted; the checks after
            // the event judge the outcome.
            a.data.m_inlineQos.m_paraInfo.m_createTime.sec++;
            a.sample->m_dcpsData.create_time.sec++;
            MessageBlockInit(&a.payload, a.buffer, sizeof a.buffer, NULL, false);
            SPDPParticipantDataSerialize(a.sample, &a.payload, true, NULL);
            const QN_INT32 rc = announce(id);
            note("restarts", id, rc);
        }
        size_t totalAfter = 0;
        const std::map<QN_UINT32, Filed> after = filedPeers(dp, &totalAfter);
        if (totalAfter > QNSPDP_MAX_REMOTE_PARTICIPANTS + 1)
            fail("the table holds " + std::to_string(totalAfter) + " participants");
        {
            std::string gone;
            size_t n = 0;
            // Compares the model with the table: each peer that ever spoke must still be kept. At
            // most four of the missing are described, but all are counted.
            for (QN_UINT32 id : spoken)
                if (!after.count(id) && n++ < 4) gone += "\n  " + std::to_string(id) + ":" + history[id];
            if (n) fail(std::to_string(n) + " participants that spoke are gone, among them:" + gone);
        }
        for (const auto& b : before)
            if (!after.count(b.first) && b.second.spoke)
                fail("participant " + std::to_string(b.first) +
                     " went although it spoke (its events:" + history[b.first] + ")");
        // one let go for room is the oldest that had not spoken
        const QN_UINT64 evicted = evictedCount(dp);
        // The counter may go up by one per event. The candidate is worked out from the state
        // before the event, as the silent peer with the smallest order; if that one is still
        // there, a younger one was let go in its place.
        if (evicted != o.evictions) {
            const Filed* oldest = nullptr;
            QN_UINT32 oldestId = 0;
            for (const auto& b : before)
                if (!b.second.spoke && (!oldest || b.second.order < oldest->order)) {
                    oldest = &b.second;
                    oldestId = b.first;
                }
            if (evicted != o.evictions + 1)
                fail("one event let " + std::to_string(evicted - o.evictions) + " go");
            else if (oldest && after.count(oldestId))
                fail("the oldest silent participant stays while a younger one went");
            o.evictions = evicted;
        }
    }
    dropParticipant(dp);
    return o;
}

void expectPeerFuzzClean(QN_UINT64 seed, const PeerFuzzOutcome& o)
{
    std::printf(
        "spdp peer fuzz seed %llu: %llu events, %llu real peers in (%llu at the bound), %llu refused and "
        "%llu let go at the bound%s\n",
        (unsigned long long)seed, (unsigned long long)o.events, (unsigned long long)o.realJoins,
        (unsigned long long)o.realAtBound, (unsigned long long)o.refusedAtBound, (unsigned long long)o.evictions,
        o.ok ? "" : " - FAILED");
    std::fflush(stdout);
    EXPECT_TRUE(o.ok) << "seed " << seed << " (OMK_SPDP_PEER_FUZZ_SEED=" << seed << " replays it): " << o.report;
}

class SpdpPeerFuzz : public ::testing::TestWithParam<QN_UINT64> {};

TEST_P(SpdpPeerFuzz, FixedSeed)
{
    // A seed from the environment takes the place of the parameter, so every instance of the suite
    // then runs the same one.
    const QN_UINT64 seed = peerFuzzEnv("OMK_SPDP_PEER_FUZZ_SEED", GetParam());
    RecordProperty("seed", std::to_string(seed));
    const PeerFuzzOutcome o = runPeerFuzz(seed, 3000, std::chrono::seconds(60));
    expectPeerFuzzClean(seed, o);
    // A run in which the table did not fill would pass without having tested the bound at all.
    EXPECT_GT(o.refusedAtBound, 0u) << "the seed never filled the table";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpdpPeerFuzz, ::testing::Values(1u, 2u));

TEST(SpdpPeerFuzzLong, FromTheEnvironment)
{
    const QN_UINT64 seconds = peerFuzzEnv("OMK_SPDP_PEER_FUZZ_SECONDS", 0);
    if (seconds == 0) GTEST_SKIP() << "OMK_SPDP_PEER_FUZZ_SECONDS=<s> runs random seeds that long";
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::random_device device;
    QN_UINT64 seeds = 0, events = 0, real = 0;
    // The clock is checked between seeds, so the last run may go past the end by up to its own
    // limit of 60 seconds.
    while (Clock::now() < end) {
        const QN_UINT64 seed = ((QN_UINT64)device() << 32) | device();
        // The number of events comes from the seed itself, between 1000 and 8999, so the runs
        // differ in length.
        const PeerFuzzOutcome o = runPeerFuzz(seed, 1000 + (QN_UINT32)(seed % 8000), std::chrono::seconds(60));
        expectPeerFuzzClean(seed, o);
        seeds++;
        events += o.events;
        real += o.realJoins;
        if (!o.ok) break;
    }
    std::printf("spdp peer fuzz total: %llu seeds, %llu events, %llu real peers in\n", (unsigned long long)seeds,
                (unsigned long long)events, (unsigned long long)real);
}

// ---- seeded random endpoints at the endpoint bound ----
//
// Participants that spoke announce writers and readers at random: a few
// small ones and one that may flood; some writers on a topic a local reader
// takes (they speak), the rest elsewhere; some withdrawn, some announced
// again, now and then a participant's endpoints all gone at once. After
// every event: the table holds at most its bound and counts what it holds,
// per participant too; no endpoint that spoke goes unless withdrawn; at the
// bound a small participant's newcomer takes the place of the oldest silent
// endpoint, a big one's is dropped. OMK_SEDP_PEER_FUZZ_SEED=<n> replays a
// seed; OMK_SPDP_PEER_FUZZ_SECONDS runs both fuzzers' random seeds.

struct EndpointFuzzOutcome {
    bool ok = true;
    std::string report;
    QN_UINT64 events = 0, atBound = 0, evicted = 0, dropped = 0;
};

EndpointFuzzOutcome runEndpointFuzz(QN_UINT64 seed, QN_UINT32 events)
{
    EndpointFuzzOutcome o;
    std::mt19937_64 rng(seed);
    auto draw = [&](QN_UINT32 n) { return (QN_UINT32)(rng() % n); };
    DomainParticipantImpl* dp = makeParticipant(omktest::kDomainSedpPeerFuzz);
    DataReaderImpl* local = dp ? localReaderOn(dp, "SpokenTopic") : nullptr;
    // localReaderOn() may fail with the participant already made, or there may be no participant
    // at all. dropParticipant() takes either.
    if (!local) {
        o.ok = false;
        o.report = "no participant or local reader";
        dropParticipant(dp);
        return o;
    }
    const QN_UINT32 parts = 2 + draw(6);
    std::vector<std::unique_ptr<Announcement>> peers;
    for (QN_UINT32 k = 0; k < parts; k++) {
        peers.emplace_back(new Announcement(prefixOf(30000 + k), 1, 1, "e"));
        // Both steps are needed: the announcement makes the record, and the first word makes the
        // participant one that has spoken. Endpoints are added for such participants only.
        if (peers.back()->arrive(dp) != 1 || !peers.back()->speaks(dp)) {
            o.ok = false;
            o.report = "a participant was not kept";
            dropParticipant(dp);
            return o;
        }
    }
    // participant 0 floods at this seed's weight; writers on the local reader's topic speak
    const QN_UINT32 wFlood = draw(100), wSpoken = 1 + draw(10), wReader = draw(30), wWithdraw = draw(15),
                    wAgain = draw(10), wGone = draw(3) == 0 ? 1 : 0;
    // a burst first, so that the seed spends most of its events near the bound
    const QN_UINT32 burst = 800 + draw(400);
    struct Ep {
        bool writer;
        bool spoken;
    };
    // The run's own model of what the table must hold: an entry is added when an endpoint is kept
    // and taken out when it is withdrawn or let go for room. After each event the two are
    // compared.
    std::map<GUID_t, Ep, GUIDCompareClass> mine;
    std::vector<QN_UINT32> nextKey(parts, 1);
    std::string trail;
    auto fail = [&](const std::string& what) {
        if (o.ok) o.report = what + "\nlast events:" + trail;
        o.ok = false;
    };
    auto note = [&](const std::string& what) {
        trail += "\n  " + what;
        if (trail.size() > 3000) trail.erase(0, trail.size() - 2000);
    };
    // Held for the whole run, as nothing in it has to wait for another thread. No lease can end
    // and no message arrive between an event and its checks, so these are exact and need none of
    // the allowances of the participant run. A failure ends the loop without returning, so the
    // release is always reached.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNSedp* sedp = dp->m_sedp;
    auto count = [&](const GuidPrefix_t* of) {
        // Counts by walking both maps, independently of the counters it is compared with. Kinds
        // with the two top bits set belong to builtin endpoints and are left out: 0xC2 is passed
        // over, 0x02 is counted. Without a prefix the whole table is counted.
        QN_UINT32 n = 0;
        for (auto it = sedp->m_remoteWriter->begin(); it != sedp->m_remoteWriter->end(); ++it)
            if ((it->first.m_entityId.entityKind & 0xC0) != 0xC0 &&
                (!of || GuidPrefixCompare(&it->first.m_prefix, of) == 0))
                n++;
        for (auto it = sedp->m_remoteReader->begin(); it != sedp->m_remoteReader->end(); ++it)
            if ((it->first.m_entityId.entityKind & 0xC0) != 0xC0 &&
                (!of || GuidPrefixCompare(&it->first.m_prefix, of) == 0))
                n++;
        return n;
    };
    auto present = [&](const GUID_t& g, bool writer) {
        return writer ? sedp->m_remoteWriter->find(g) != sedp->m_remoteWriter->end()
                      : sedp->m_remoteReader->find(g) != sedp->m_remoteReader->end();
    };
    // the local participant's own, heard back, never go
    auto own = [&](const GUID_t& g) { return GuidPrefixCompare(&g.m_prefix, &dp->m_prefix) == 0; };
    // the oldest silent user endpoint, as the bound sees it
    auto oldestSilent = [&](GUID_t* g) {
        // Repeats the rule of the bound for itself: a user endpoint, not the local participant's
        // own, which has not spoken and has no match now. The smallest order over both maps wins.
        // When there is none, false is returned and the GUID is left as it was.
        bool any = false;
        QN_UINT64 order = 0;
        for (auto it = sedp->m_remoteWriter->begin(); it != sedp->m_remoteWriter->end(); ++it)
            if ((it->first.m_entityId.entityKind & 0xC0) != 0xC0 && !own(it->first) && !it->second->m_spoke &&
                it->second->m_matchedLocalReader->empty() && (!any || it->second->m_filedOrder < order)) {
                any = true;
                order = it->second->m_filedOrder;
                *g = it->first;
            }
        for (auto it = sedp->m_remoteReader->begin(); it != sedp->m_remoteReader->end(); ++it)
            if ((it->first.m_entityId.entityKind & 0xC0) != 0xC0 && !own(it->first) && !it->second->m_spoke &&
                it->second->m_matchedLocalWriter->empty() && (!any || it->second->m_filedOrder < order)) {
                any = true;
                order = it->second->m_filedOrder;
                *g = it->first;
            }
        return any;
    };
    for (QN_UINT32 e = 0; e < events && o.ok; e++, o.events++) {
        const QN_UINT32 all = 100 + wReader + wWithdraw + wAgain + wGone;
        // During the burst a pick is below 100, so only writers are added and the table fills.
        // Later the range also takes in readers, withdrawals, repeated news and the loss of a
        // whole participant.
        QN_UINT32 pick = e < burst ? draw(100) : draw(all);
        if (pick < 100 + wReader) {
            const bool writer = pick < 100;
            // parts is at least 2, so there is always someone besides participant 0 for the other
            // draw to choose from.
            const QN_UINT32 k = draw(100) < wFlood ? 0 : 1 + draw(parts - 1);
            const GuidPrefix_t& p = peers[k]->sample->m_rtpsData.m_header.m_guidPrefix;
            const GUID_t g = keyedGuid(p, nextKey[k]++, writer ? 0x02 : 0x07);
            const bool speaking = writer && draw(100) < wSpoken;
            const DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
            // These values, and the victim below, are taken before the endpoint is added, because
            // the decision at the bound rests on the state it meets.
            const QN_UINT32 its = info ? info->m_userEndpoints : 0;
            const bool full = sedp->m_remoteUserEndpoints >= QNSEDP_MAX_REMOTE_ENDPOINTS;
            GUID_t victim;
            const bool silentThere = oldestSilent(&victim);
            const QN_UINT64 evictedBefore = sedp->m_evictedEndpoints;
            QN_INT32 rc;
            if (writer) {
                rc = addWriterOn(sedp, g, speaking ? "SpokenTopic" : "Elsewhere");
            } else {
                DiscoveredReaderData* rd = remoteReader(g);
                rc = rd ? QNSedpAddDiscoveredDataReader(sedp, &g, rd) : -99;
                if (rd) DiscoveredReaderDataDestroySample(NULL, rd, NULL);
            }
            const bool in = present(g, writer);
            note(std::string(writer ? "writer " : "reader ") + std::to_string(k) + ":" +
                 std::to_string(nextKey[k] - 1) + (speaking ? " spoken" : "") + " rc " + std::to_string(rc) +
                 (in ? " kept" : " not kept") + (full ? " at the bound" : ""));
            if (!full && !in) fail("an endpoint was refused below the bound");
            if (full) {
                o.atBound++;
                // At the bound the outcome is fully determined: a newcomer is kept exactly if its
                // participant holds fewer than the limit and a silent endpoint can go. Being kept
                // without both is as much a failure as being dropped with both.
                const bool mayMakeRoom = its < QNSEDP_ROOM_MAKING_ENDPOINTS && silentThere;
                if (mayMakeRoom != in)
                    fail(std::string(in ? "kept" : "dropped") + " at the bound, its participant holding " +
                         std::to_string(its) + (silentThere ? ", a silent one there" : ", none silent"));
                if (in) {
                    if (sedp->m_evictedEndpoints != evictedBefore + 1) fail("not exactly one let go for room");
                    // The kind tells which map to search: 0x02 is a writer, and the other user
                    // endpoints made here are readers.
                    if (present(victim, victim.m_entityId.entityKind == 0x02)) fail("the oldest silent one stays");
                    o.evicted++;
                    // Out of the model as well, or the comparison after the event would report it
                    // as gone unasked.
                    mine.erase(victim);
                } else {
                    o.dropped++;
                }
            }
            if (in) mine[g] = Ep{writer, speaking};
            if (in && speaking && !QNSedpEndpointSpoke(sedp, &g))
                fail("a writer on the local reader's topic did not speak");
        } else if ((pick -= 100 + wReader) < wWithdraw) {
            if (mine.empty()) continue;
            auto it = mine.begin();
            std::advance(it, draw((QN_UINT32)mine.size()));
            // A copy of the GUID, since it is still needed after its entry has left the model.
            const GUID_t g = it->first;
            const bool writer = it->second.writer;
            if (writer)
                QNSedpRemoveDiscoveredDataWriter(sedp, &g, NULL);
            else
                QNSedpRemoveDiscoveredDataReader(sedp, &g, NULL);
            note("withdrawn " + std::string(GuidToString(&g)));
            if (present(g, writer)) fail("a withdrawn endpoint stays");
            mine.erase(g);
        } else if ((pick -= wWithdraw) < wAgain) {
            std::vector<GUID_t> writers;
            for (const auto& m : mine)
                if (m.second.writer) writers.push_back(m.first);
            if (writers.empty()) continue;
            const GUID_t g = writers[draw((QN_UINT32)writers.size())];
            // News about a known writer must neither add an entry nor let another go, not even at
            // the bound, so the count has to be the same afterwards. The topic is repeated as
            // first announced.
            const QN_UINT32 before = sedp->m_remoteUserEndpoints;
            const QN_INT32 rc = addWriterOn(sedp, g, mine[g].spoken ? "SpokenTopic" : "Elsewhere");
            note("again " + std::string(GuidToString(&g)) + " rc " + std::to_string(rc));
            if (!present(g, true) || sedp->m_remoteUserEndpoints != before)
                fail("a known writer's news changed the table");
        } else {
            const QN_UINT32 k = draw(parts);
            const GuidPrefix_t p = peers[k]->sample->m_rtpsData.m_header.m_guidPrefix;
            // Takes the endpoints away while the participant's record stays, so it may announce
            // new ones in later events. Their keys go on counting and are not used twice.
            QNSedpDisAssociationParticipant(sedp, &p);
            note("all of " + std::to_string(k) + " gone");
            for (auto it = mine.begin(); it != mine.end();)
                it = GuidPrefixCompare(&it->first.m_prefix, &p) == 0 ? mine.erase(it) : std::next(it);
            if (count(&p) != 0) fail("a participant's endpoints stay once it is gone");
        }
        if (sedp->m_remoteUserEndpoints > QNSEDP_MAX_REMOTE_ENDPOINTS) fail("the table is past its bound");
        // The stored counter decides when the table is full. If it drifted from the true number,
        // the bound would be met too early or too late, so both are compared after each event.
        if (count(nullptr) != sedp->m_remoteUserEndpoints)
            fail("the table counts " + std::to_string(sedp->m_remoteUserEndpoints) + " and holds " +
                 std::to_string(count(nullptr)));
        for (const auto& a : peers) {
            const GuidPrefix_t& p = a->sample->m_rtpsData.m_header.m_guidPrefix;
            const DiscoveryDPInfo* info = QNSpdpFindDiscoveredDPInfo(dp->m_spdp, &p);
            // The same for each participant: its own count decides whether it may still make room
            // for a newcomer.
            if (info && info->m_userEndpoints != count(&p)) fail("a participant's count is not what it holds");
        }
        for (const auto& m : mine)
            if (!present(m.first, m.second.writer))
                fail(std::string(m.second.spoken ? "a spoken" : "a silent") +
                     " endpoint went unasked: " + GuidToString(&m.first));
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    // The local reader takes part in the matching until here. It is deleted after the lock is
    // released and before the participant goes.
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
    dropParticipant(dp);
    return o;
}

void expectEndpointFuzzClean(QN_UINT64 seed, const EndpointFuzzOutcome& o)
{
    std::printf("sedp endpoint fuzz seed %llu: %llu events, %llu at the bound: %llu let in for room, %llu dropped%s\n",
                (unsigned long long)seed, (unsigned long long)o.events, (unsigned long long)o.atBound,
                (unsigned long long)o.evicted, (unsigned long long)o.dropped, o.ok ? "" : " - FAILED");
    std::fflush(stdout);
    EXPECT_TRUE(o.ok) << "seed " << seed << " (OMK_SEDP_PEER_FUZZ_SEED=" << seed << " replays it): " << o.report;
}

class SedpPeerFuzz : public ::testing::TestWithParam<QN_UINT64> {};

TEST_P(SedpPeerFuzz, FixedSeed)
{
    const QN_UINT64 seed = peerFuzzEnv("OMK_SEDP_PEER_FUZZ_SEED", GetParam());
    RecordProperty("seed", std::to_string(seed));
    const EndpointFuzzOutcome o = runEndpointFuzz(seed, 4000);
    expectEndpointFuzzClean(seed, o);
    // A seed that leaves the table below its bound would not have tested what this run is for.
    EXPECT_GT(o.atBound, 0u) << "the seed never filled the table";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SedpPeerFuzz, ::testing::Values(1u, 2u, 3u));

TEST(SedpPeerFuzzLong, FromTheEnvironment)
{
    const QN_UINT64 seconds = peerFuzzEnv("OMK_SPDP_PEER_FUZZ_SECONDS", 0);
    if (seconds == 0) GTEST_SKIP() << "OMK_SPDP_PEER_FUZZ_SECONDS=<s> runs random seeds that long";
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::random_device device;
    QN_UINT64 seeds = 0, events = 0;
    // Time is looked at between seeds only. A run has no time limit of its own here, only its
    // number of events, which lies between 1000 and 9999 depending on the seed.
    while (Clock::now() < end) {
        const QN_UINT64 seed = ((QN_UINT64)device() << 32) | device();
        const EndpointFuzzOutcome o = runEndpointFuzz(seed, 1000 + (QN_UINT32)(seed % 9000));
        expectEndpointFuzzClean(seed, o);
        seeds++;
        events += o.events;
        if (!o.ok) break;
    }
    std::printf("sedp endpoint fuzz total: %llu seeds, %llu events\n", (unsigned long long)seeds,
                (unsigned long long)events);
}

}  // namespace
