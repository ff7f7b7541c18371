// Two processes on 127.0.0.1: while one reader's data-available listener
// sleeps, a second reader of the same participant on its own port keeps
// receiving, and the application's own calls into the participant do not
// wait for the listener. The peer forks before any DDS entity exists.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "PeerProcess.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "TestSupport.h"

namespace {

using std::chrono::milliseconds;
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KSWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KSReader;

const milliseconds kStep(10000);

bool waitUntil(const std::function<bool()>& cond, milliseconds limit = kStep)
{
    return omktest::waitUntil(cond, limit, milliseconds(5));
}

int publicationCount(DDS::DataWriter* w)
{
    DDS_PublicationMatchedStatus s = {};
    return w->get_publication_matched_status(s) == DDS_RETCODE_OK ? s.current_count : -1;
}

int takeAll(DDS::DataReader* r)
{
    KSReader* typed = dynamic_cast<KSReader*>(r);
    if (typed == nullptr) return -1;
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    DDS_ReturnCode_t rc = typed->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                      DDS::ANY_INSTANCE_STATE);
    if (rc == DDS_RETCODE_NO_DATA) return 0;
    if (rc != DDS_RETCODE_OK) return -1;
    int n = 0;
    for (DDS_ULong i = 0; i < infos.length(); ++i) {
        if (infos[i].valid_data) ++n;
    }
    return typed->return_loan(data, infos) == DDS_RETCODE_OK ? n : -1;
}

DDS::Topic* keyedTopic(DDS::DomainParticipant* dp, const char* name)
{
    return dp->create_topic_w_type_support(name, DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                           nullptr, DDS::STATUS_MASK_NONE);
}

void finish(DDS::DomainParticipantFactory* f, DDS::DomainParticipant* dp)
{
    if (dp != nullptr) {
        dp->delete_contained_entities();
        f->delete_participant(dp);
    }
    DDS::DomainParticipantFactory::finalize_instance();
    DDS::KeyedStringTypeSupport::finalize_instance();
}

// A UDP port of 127.0.0.1 free at the time of asking.
QN_UINT32 freePort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&a, sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, (sockaddr*)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

// The writing peer: one sample on "slow" once both readers matched, then a
// sample on "fast" every 10 ms until told to stop. 0, or the failed step.
int writingPeer(const omktest::PeerProcess::Channel& c)
{
    omktest::StartQuietFactory("outside-writer");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f == nullptr ? nullptr
                     : f->create_participant(omktest::kDomainListenerOutsideLocks, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                             nullptr, 0);
    DDS::Topic* slow = dp == nullptr ? nullptr : keyedTopic(dp, "outside-slow");
    DDS::Topic* fast = dp == nullptr ? nullptr : keyedTopic(dp, "outside-fast");
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    if (slow == nullptr || fast == nullptr || pub == nullptr) return 1;
    KSWriter* ws = dynamic_cast<KSWriter*>(pub->create_datawriter(slow, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    KSWriter* wf = dynamic_cast<KSWriter*>(pub->create_datawriter(fast, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    if (ws == nullptr || wf == nullptr) return 2;
    if (!waitUntil([&] { return publicationCount(ws) == 1 && publicationCount(wf) == 1; })) return 3;
    if (!c.send('M')) return 4;
    if (!c.expect('s', kStep)) return 5;
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    if (ws->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 6;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (wf->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 7;
        if (c.expect('q', milliseconds(10))) {
            finish(f, dp);
            return 0;
        }
    }
    return 8;
}

// Sleeps a second in its first call.
struct SleepingListener : DDS::DataReaderListener {
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    std::atomic<int> calls{0};
    void on_data_available(DDS::DataReader* r) override
    {
        takeAll(r);
        if (calls++ == 0) {
            sleeping = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            woke = true;
        }
    }
};

struct CountingListener : DDS::DataReaderListener {
    std::atomic<int> taken{0};
    void on_data_available(DDS::DataReader* r) override
    {
        const int n = takeAll(r);
        if (n > 0) taken += n;
    }
};

TEST(ListenerOutsideLocks, ASleepingListenerHoldsUpNeitherTheOtherReaderNorTheApplication)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(writingPeer));
    const omktest::PeerProcess::Channel& c = peer.channel();

    omktest::StartQuietFactory("outside-reader");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    // A receive thread per port: the readers' ports are served side by side.
    DDS_DomainParticipantQos pq;
    DDS_DefaultDomainParticipantQosInitial(&pq);
    pq.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
    DDS::DomainParticipant* dp = f->create_participant(omktest::kDomainListenerOutsideLocks, pq, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&pq);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* slow = keyedTopic(dp, "outside-slow");
    DDS::Topic* fast = keyedTopic(dp, "outside-fast");
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, slow);
    ASSERT_NE(nullptr, fast);
    ASSERT_NE(nullptr, sub);
    SleepingListener sleeper;
    CountingListener counter;
    DDS::DataReader* rs = sub->create_datareader(slow, DDS::DATAREADER_QOS_DEFAULT, &sleeper, DDS::STATUS_MASK_ALL);
    ASSERT_NE(nullptr, rs);
    // The second reader receives on a port of its own, so on a thread of its own.
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    const std::string own = "udpv4://127.0.0.1//" + std::to_string(freePort());
    DDS_String addr = (DDS_String)own.c_str();
    ASSERT_TRUE(DDS_StringSeq_append_autosize(&q.receive_addresses.addresses, &addr));
    DDS::DataReader* rf = sub->create_datareader(fast, q, &counter, DDS::STATUS_MASK_ALL);
    DDS_StringSeq_set_length(&q.receive_addresses.addresses, 0);
    DDS_DataReaderQosDestroy(&q);
    ASSERT_NE(nullptr, rf);

    ASSERT_TRUE(c.expect('M', kStep)) << "the peer's writers did not match";
    ASSERT_TRUE(c.send('s'));
    ASSERT_TRUE(waitUntil([&] { return sleeper.sleeping.load(); })) << "the slow sample did not arrive";
    const int before = counter.taken.load();
    const auto t0 = std::chrono::steady_clock::now();
    DDS::Publisher* p = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(sleeper.woke.load()) << "create_publisher waited for the listener";
    EXPECT_LT(took, milliseconds(50));
    // Samples every 10 ms: a few arrive within the listener's second.
    const bool kept = waitUntil([&] { return counter.taken.load() >= before + 3 || sleeper.woke.load(); },
                                milliseconds(5000));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(sleeper.woke.load()) << "the other reader waited for the listener (" << counter.taken.load() - before
                                      << " samples meanwhile)";
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_publisher(p));
    ASSERT_TRUE(waitUntil([&] { return sleeper.woke.load(); }));
    ASSERT_TRUE(c.send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    finish(f, dp);
}

}  // namespace
