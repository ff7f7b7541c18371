// Two processes discover each other and exchange samples, plain and in
// fragments, while dumpcap captures the domain's ports on loopback (in the
// test's own network namespace); tshark then finds every RTPS message well
// formed. Every wait is bounded; the child and the capture are always reaped.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DDSMsgStatisticsInfo.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "DumpcapCapture.h"
#include "FactorySupport.h"
#include "PcapWriter.h"
#include "PeerProcess.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNSedp.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using omktest::Capture;
using omktest::domainPortFilter;
using omktest::linesOf;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const QN_UINT32 kDomain = omktest::kDomainLiveCapture;
const QN_UINT32 kSamples = 20;

std::string tshark(const std::string& file, const std::string& args)
{
    return omktest::tsharkRun(file, args + " 2>/dev/null");
}

bool waitUntil(milliseconds limit, const std::function<bool()>& cond)
{
    return omktest::waitUntil(cond, limit);
}

DomainParticipantImpl* makeParticipant()
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("discovery-capture");
    if (!f) return nullptr;
    DDS_DomainParticipantQos q;
    if (DDS_DefaultDomainParticipantQosInitial(&q) != 0) return nullptr;
    q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(1000);
    q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(3000);
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, kDomain, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

TopicImpl* captureTopic(DomainParticipantImpl* dp)
{
    if (omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return nullptr;
    return DomainParticipantCreateTopic(dp, "CaptureT", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
}

void dropParticipant(DomainParticipantImpl* dp)
{
    if (!dp) return;
    DomainParticipantDeleteContainedEntities(dp);
    DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
}

// The writer's process: reliable samples, every other one large enough to
// travel in fragments, all acknowledged, and its writer's liveliness.
int writeSamples(const omktest::PeerProcess::Channel& c)
{
    DomainParticipantImpl* dp = makeParticipant();
    TopicImpl* t = dp ? captureTopic(dp) : nullptr;
    PublisherImpl* pub = t ? DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0) : nullptr;
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // a finite AUTOMATIC lease: its participant sends DATA(m) too
    q.liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    q.liveliness.lease_duration = DurationFromMillis(300);
    DataWriterImpl* w = pub ? PublisherCreateDataWriter(pub, t, &q, nullptr, 0) : nullptr;
    DDS_DataWriterQosDestroy(&q);
    int rc = w ? 0 : 1;
    if (rc == 0 && !waitUntil(milliseconds(10000), [&] {
            DDS_PublicationMatchedStatus m;
            memset(&m, 0, sizeof m);
            return DataWriterGetPublicationMatchedStatus(w, &m) == DDS_RETCODE_OK && m.current_count >= 1;
        }))
        rc = 2;
    for (QN_UINT32 i = 0; rc == 0 && i < kSamples; i++) {
        std::vector<QN_UINT8> v(i % 2 ? 100000 : 32, (QN_UINT8)i);
        DDS_Bytes b;
        DDS_OctetSeq_initialize(&b.value);
        DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)v.size());
        if (DataWriterWrite(w, &b, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) rc = 3;
        DDS_OctetSeq_finalize(&b.value);
    }
    const DDS_Duration_t ackWait = DurationFromMillis(10000);
    if (rc == 0 && DataWriterWaitForAcknowledgments(w, &ackWait) != DDS_RETCODE_OK) rc = 4;
    c.send(rc == 0 ? 'D' : 'F');
    c.expect('q', milliseconds(20000));
    dropParticipant(dp);
    return rc;
}

// Participant messages the participant's builtin reader has delivered.
QN_UINT64 participantMessagesTaken(DomainParticipantImpl* dp)
{
    return omktest::UnderParticipantLock(dp, [&]() -> QN_UINT64 {
        const GUID_t g = {dp->m_prefix, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER};
        LocalReaderMap::iterator it = dp->m_sedp->m_localReader->find(g);
        if (it == dp->m_sedp->m_localReader->end()) return 0;
        DataReaderImpl* r = (DataReaderImpl*)it->second->m_entityImpl;
        return QNMsgStatisticsInfoRead(&r->m_msgInfo.recvCount[RTPS_DELIVERED_DATA]);
    });
}

TEST(DiscoveryCapture, TwoProcessesDiscoveringAndExchangingSendNoMalformedRtps)
{
    if (::geteuid() != 0) GTEST_SKIP() << "capturing on lo needs root";
    if (!omktest::haveTshark() || ::system("command -v dumpcap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tshark or dumpcap is not installed (scripts/install-deps)";
    const std::string dir = omktest::makeTempDir("capture");
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/discovery.pcapng";
    Capture capture;
    // Before any participant: a fork copies no DDS thread.
    ASSERT_TRUE(capture.start(domainPortFilter(kDomain), file, (QN_UINT16)(7400 + 250 * kDomain + 249)))
        << capture.said();
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(writeSamples));
    DomainParticipantImpl* dp = makeParticipant();
    ASSERT_NE(nullptr, dp);
    TopicImpl* t = captureTopic(dp);
    ASSERT_NE(nullptr, t);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DataReaderImpl* r = SubscriberCreateDataReader(sub, &t->m_description, &rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ('D', peer.channel().receive(milliseconds(30000))) << "the writer's samples were acknowledged";
    EXPECT_TRUE(waitUntil(milliseconds(5000), [&] {
        return QNMsgStatisticsInfoRead(&r->m_msgInfo.recvCount[RTPS_DELIVERED_DATA]) >= kSamples;
    }));
    EXPECT_TRUE(waitUntil(milliseconds(5000), [&] { return participantMessagesTaken(dp) >= 2; }))
        << "the writer's participant messages";
    peer.channel().send('q');
    EXPECT_EQ(0, peer.reap(milliseconds(10000)));
    dropParticipant(dp);  // its disposals go on the wire too
    DomainParticipantFactoryFinalizeInstance();
    EXPECT_TRUE(capture.stop(milliseconds(10000))) << capture.said();

    const std::vector<std::string> kinds = linesOf(tshark(file, "-Y rtps -T fields -e _ws.col.Info"));
    std::string all;
    for (const std::string& k : kinds) all += k + "\n";
    for (const char* want : {"DATA(p)", "DATA(w)", "DATA(r)", "DATA(m)", "DATA_FRAG", "HEARTBEAT", "ACKNACK"})
        EXPECT_NE(all.find(want), std::string::npos) << want << " was captured:\n" << all;
    const std::vector<std::string> bad =
        linesOf(tshark(file, "-Y '_ws.malformed || _ws.expert.severity == error' -T fields -e frame.number -e _ws.col.Info"));
    EXPECT_TRUE(bad.empty()) << bad.size() << " malformed, first: " << bad.front() << "\n"
                             << tshark(file, "-V -Y 'frame.number == " + bad.front().substr(0, bad.front().find('\t')) + "'");
    const std::vector<std::string> undecoded =
        linesOf(tshark(file, "-Y 'udp && !rtps && data.data[0:4] == 52:54:50:53' -T fields -e frame.number"));
    EXPECT_TRUE(undecoded.empty()) << undecoded.size() << " RTPS datagrams tshark did not read as RTPS";
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
