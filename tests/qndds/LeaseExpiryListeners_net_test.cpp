// The listeners that a peer's lease expiry calls (its writers and readers
// unmatched on this end's timer thread) run with no core lock held: here
// each of them writes on another writer of this end, which takes that
// writer's publisher lock, and the Debug build would stop at the lock-order
// check (or at the check that no listener runs under a core lock) had the
// call been made under the reader's store lock or the participant's lock.
// The peer is killed, or stopped for longer than its lease and let go on,
// or ignored by this end's application.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "CppEntities.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "KeyedStringEntities.h"
#include "PeerProcess.h"
#include "TestSupport.h"

namespace {

using std::chrono::milliseconds;
typedef omktest::KeyedStringWriter KSWriter;

const milliseconds kStep(15000);
const QN_UINT32 kPeerLeaseMs = 1000;

// A participant of the test's domain; the peer's with a short lease.
DDS::DomainParticipant* participant(const char* tag, QN_UINT32 domain, QN_UINT32 leaseMs)
{
    omktest::StartQuietFactory(tag);
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS_DomainParticipantQos q;
    if (f == nullptr || DDS_DefaultDomainParticipantQosInitial(&q) != 0) return nullptr;
    if (leaseMs > 0) {
        q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(leaseMs / 4);
        q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(leaseMs);
    }
    DDS::DomainParticipant* dp = f->create_participant(domain, q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

bool writeOnce(DDS::DataWriter* w)
{
    KSWriter* k = dynamic_cast<KSWriter*>(w);
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    return k != nullptr && k->write(s, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK;
}

// The peer: a writer on "le-data" and a reader on "le-back"; 'M' once made,
// then waits for 'q' (bounded: a killed peer never reads it).
int peer(const omktest::PeerProcess::Channel& c, QN_UINT32 domain)
{
    DDS::DomainParticipant* dp = participant("le-peer", domain, kPeerLeaseMs);
    if (dp == nullptr) return 1;
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (pub == nullptr || sub == nullptr) return 2;
    DDS::DataWriter* w =
        pub->create_datawriter(omktest::KeyedStringTopic(dp, "le-data"), DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0);
    DDS::DataReader* r =
        sub->create_datareader(omktest::KeyedStringTopic(dp, "le-back"), DDS::DATAREADER_QOS_DEFAULT, nullptr, 0);
    if (w == nullptr || r == nullptr || !c.send('M')) return 3;
    const bool quit = c.expect('q', milliseconds(120000));
    omktest::FinishKeyedStringFactory(DDS::DomainParticipantFactory::get_instance(), dp);
    return quit ? 0 : 4;
}

// Each matched call writes one sample on `side` and keeps the change it was called for.
struct MatchListener : DDS::DataReaderListener, DDS::DataWriterListener {
    DDS::DataWriter* side = nullptr;
    std::mutex m;
    std::vector<long> changes;
    DDS_InstanceHandle_t peer = DDS_HANDLE_NIL_NATIVE;  // of the writer matched last
    std::atomic<int> failedWrites{0};

    void seen(long change)
    {
        if (!writeOnce(side)) ++failedWrites;
        std::lock_guard<std::mutex> g(m);
        changes.push_back(change);
    }
    void on_subscription_matched(DDS::DataReader*, const DDS_SubscriptionMatchedStatus& s) override
    {
        {
            std::lock_guard<std::mutex> g(m);
            if (s.current_count_change > 0) peer = s.last_publication_handle;
        }
        seen(s.current_count_change);
    }
    void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus& s) override
    {
        seen(s.current_count_change);
    }
    int count(long change)
    {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (long c : changes) n += c == change ? 1 : 0;
        return n;
    }
    // The handle of the participant of the writer matched last.
    DDS_InstanceHandle_t peerParticipant()
    {
        std::lock_guard<std::mutex> g(m);
        DDS_InstanceHandle_t h = peer;
        const unsigned char participant[4] = {0x00, 0x00, 0x01, 0xc1};
        std::memcpy(h.value + 12, participant, sizeof participant);
        return h;
    }
};

enum class Lost { Killed, Stopped, Ignored };

TEST(LeaseExpiryListeners, MatchedListenersOfALostPeerWriteOnAnotherWriter)
{
    struct Case {
        const char* what;
        QN_UINT32 domain;
        Lost how;
    };
    const Case cases[] = {
        {"killed", omktest::kDomainLeaseExpiryKilled, Lost::Killed},
        {"stopped past its lease", omktest::kDomainLeaseExpiryStopped, Lost::Stopped},
        {"ignored by the application", omktest::kDomainLeaseExpiryIgnored, Lost::Ignored},
    };
    for (const Case& c : cases) {
        omktest::PeerProcess p;
        const QN_UINT32 domain = c.domain;
        ASSERT_TRUE(p.start([domain](const omktest::PeerProcess::Channel& ch) { return peer(ch, domain); }))
            << c.what;
        ASSERT_TRUE(p.channel().expect('M', kStep)) << c.what;
        DDS::DomainParticipant* dp = participant("le-this", domain, 0);
        ASSERT_NE(nullptr, dp) << c.what;
        DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
        ASSERT_NE(nullptr, sub);
        MatchListener onReader, onWriter;
        onReader.side = onWriter.side =
            pub->create_datawriter(omktest::KeyedStringTopic(dp, "le-side"), DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, onReader.side);
        DDS::DataReader* r = sub->create_datareader(omktest::KeyedStringTopic(dp, "le-data"),
                                                    DDS::DATAREADER_QOS_DEFAULT, &onReader,
                                                    DDS_SUBSCRIPTION_MATCHED_STATUS);
        DDS::DataWriter* w = pub->create_datawriter(omktest::KeyedStringTopic(dp, "le-back"),
                                                    DDS::DATAWRITER_QOS_DEFAULT, &onWriter,
                                                    DDS_PUBLICATION_MATCHED_STATUS);
        ASSERT_NE(nullptr, r);
        ASSERT_NE(nullptr, w);
        ASSERT_TRUE(omktest::waitUntil([&] { return onReader.count(1) == 1 && onWriter.count(1) == 1; }, kStep,
                                       milliseconds(5)))
            << c.what;

        const auto gone = std::chrono::steady_clock::now();
        if (c.how == Lost::Ignored) {
            // The unmatch calls come on this thread, once the call let its locks go.
            EXPECT_EQ(DDS_RETCODE_OK, dp->ignore_participant(onReader.peerParticipant())) << c.what;
            EXPECT_EQ(1, onReader.count(-1)) << c.what;
            EXPECT_EQ(1, onWriter.count(-1)) << c.what;
        } else {
            p.kill(c.how == Lost::Stopped ? SIGSTOP : SIGKILL);
            ASSERT_TRUE(omktest::waitUntil([&] { return onReader.count(-1) == 1 && onWriter.count(-1) == 1; },
                                           kStep, milliseconds(5)))
                << c.what << ": the peer's lease did not expire here";
            EXPECT_GE(std::chrono::steady_clock::now() - gone, milliseconds(kPeerLeaseMs / 2)) << c.what;
        }
        EXPECT_EQ(0, onReader.failedWrites.load()) << c.what;
        EXPECT_EQ(0, onWriter.failedWrites.load()) << c.what;
        EXPECT_EQ(0, omktest::MatchedWriters(r)) << c.what;
        EXPECT_EQ(0, omktest::MatchedReaders(w)) << c.what;
        if (c.how == Lost::Stopped) {
            // Let go on, the peer announces itself again and is matched anew.
            p.kill(SIGCONT);
            EXPECT_TRUE(omktest::waitUntil([&] { return onReader.count(1) == 2 && onWriter.count(1) == 2; },
                                           kStep, milliseconds(5)))
                << c.what;
        }
        if (c.how == Lost::Killed) {
            EXPECT_EQ(-1, p.reap(kStep)) << c.what;
        } else {
            EXPECT_TRUE(p.channel().send('q')) << c.what;
            EXPECT_EQ(0, p.reap(kStep)) << c.what;
        }
        // This end still works: the side writer's listener-free writes and a new entity.
        EXPECT_TRUE(writeOnce(onReader.side)) << c.what;
        DDS::Publisher* another = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        EXPECT_NE(nullptr, another) << c.what;
        omktest::FinishKeyedStringFactory(DDS::DomainParticipantFactory::get_instance(), dp);
    }
}

}  // namespace
