// Two processes on 127.0.0.1: while one reader's data-available listener
// sleeps, a second reader of the same participant on its own port keeps
// receiving, the application's own calls into the participant do not wait
// for the listener, and deleting the reader waits for the listener and its
// loan. The peer forks before any DDS entity exists.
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
#include "KeyedStringEntities.h"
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

int subscriptionCount(DDS::DataReader* r)
{
    DDS_SubscriptionMatchedStatus s = {};
    return r->get_subscription_matched_status(s) == DDS_RETCODE_OK ? s.current_count : -1;
}

// Both ends know each other: the readers keep what the peer's writers send.
bool readersMatched(DDS::DataReader* a, DDS::DataReader* b)
{
    return waitUntil([&] { return subscriptionCount(a) == 1 && subscriptionCount(b) == 1; });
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
    return omktest::KeyedStringTopic(dp, name);
}

void finish(DDS::DomainParticipantFactory* f, DDS::DomainParticipant* dp)
{
    omktest::FinishKeyedStringFactory(f, dp);
}

// A receive thread per port: the readers' ports are served side by side.
DDS::DomainParticipant* perPortParticipant(DDS::DomainParticipantFactory* f)
{
    DDS_DomainParticipantQos pq;
    DDS_DefaultDomainParticipantQosInitial(&pq);
    pq.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
    DDS::DomainParticipant* dp = f->create_participant(omktest::kDomainListenerOutsideLocks, pq, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&pq);
    return dp;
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

// A reader on a UDP port of its own, so on a receive thread of its own.
DDS::DataReader* ownPortReader(DDS::Subscriber* sub, DDS::Topic* topic, DDS::DataReaderListener* listener)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    const std::string own = "udpv4://127.0.0.1//" + std::to_string(freePort());
    DDS_String addr = (DDS_String)own.c_str();
    DDS::DataReader* r = DDS_StringSeq_append_autosize(&q.receive_addresses.addresses, &addr)
                             ? sub->create_datareader(topic, q, listener, DDS::STATUS_MASK_ALL)
                             : nullptr;
    DDS_StringSeq_set_length(&q.receive_addresses.addresses, 0);
    DDS_DataReaderQosDestroy(&q);
    return r;
}

// The writing peer: one sample on "slow" once both readers matched, then a
// sample on "fast" every 10 ms until told to stop. 0, or the failed step.
int writingPeerOf(const omktest::PeerProcess::Channel& c, const char* slowName, const char* fastName)
{
    omktest::StartQuietFactory("outside-writer");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f == nullptr ? nullptr
                     : f->create_participant(omktest::kDomainListenerOutsideLocks, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                             nullptr, 0);
    DDS::Topic* slow = dp == nullptr ? nullptr : keyedTopic(dp, slowName);
    DDS::Topic* fast = dp == nullptr ? nullptr : keyedTopic(dp, fastName);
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

int writingPeer(const omktest::PeerProcess::Channel& c)
{
    return writingPeerOf(c, "outside-slow", "outside-fast");
}

// Topics of their own: the tests of this file may run side by side.
int deletionPeer(const omktest::PeerProcess::Channel& c)
{
    return writingPeerOf(c, "outside-held", "outside-beside");
}

int inListenerPeer(const omktest::PeerProcess::Channel& c)
{
    return writingPeerOf(c, "outside-own", "outside-other");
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
    std::atomic<int> calls{0};
    void on_data_available(DDS::DataReader* r) override
    {
        ++calls;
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
    DDS::DomainParticipant* dp = perPortParticipant(f);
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
    DDS::DataReader* rf = ownPortReader(sub, fast, &counter);
    ASSERT_NE(nullptr, rf);

    ASSERT_TRUE(c.expect('M', kStep)) << "the peer's writers did not match";
    ASSERT_TRUE(readersMatched(rs, rf)) << "the readers did not match the peer's writers";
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

// Holds its loan across a second's sleep in its first call.
struct LoanHoldingListener : DDS::DataReaderListener {
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    std::atomic<int> calls{0};
    std::atomic<int> returned{-1};
    void on_data_available(DDS::DataReader* r) override
    {
        KSReader* typed = dynamic_cast<KSReader*>(r);
        DDS_KeyedStringSeq data;
        DDS_SampleInfoSeq infos;
        if (typed == nullptr || typed->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                            DDS::ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return;
        }
        if (calls++ == 0) {
            sleeping = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            woke = true;
        }
        returned = typed->return_loan(data, infos);
    }
};

// Deleting a reader, or all the participant's entities, from another thread
// while the reader's listener holds a loan: the deletion waits for the
// listener's end instead of refusing, and no call reaches the deleted reader.
TEST(ListenerOutsideLocks, DeletingWaitsForARunningListenerAndItsLoan)
{
    struct Case {
        const char* what;
        std::function<DDS_ReturnCode_t(DDS::DomainParticipant*, DDS::Subscriber*, DDS::DataReader*)> remove;
    };
    const Case cases[] = {
        {"delete_datareader",
         [](DDS::DomainParticipant*, DDS::Subscriber* s, DDS::DataReader* r) { return s->delete_datareader(r); }},
        {"delete_contained_entities",
         [](DDS::DomainParticipant* dp, DDS::Subscriber*, DDS::DataReader*) { return dp->delete_contained_entities(); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        omktest::PeerProcess peer;
        ASSERT_TRUE(peer.start(deletionPeer));
        const omktest::PeerProcess::Channel& c = peer.channel();
        omktest::StartQuietFactory("outside-deleter");
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        DDS::DomainParticipant* dp = perPortParticipant(f);
        ASSERT_NE(nullptr, dp);
        DDS::Topic* slow = keyedTopic(dp, "outside-held");
        DDS::Topic* fast = keyedTopic(dp, "outside-beside");
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, sub);
        LoanHoldingListener holder;
        CountingListener counter;
        DDS::DataReader* rs = sub->create_datareader(slow, DDS::DATAREADER_QOS_DEFAULT, &holder, DDS::STATUS_MASK_ALL);
        DDS::DataReader* rf = sub->create_datareader(fast, DDS::DATAREADER_QOS_DEFAULT, &counter, DDS::STATUS_MASK_ALL);
        ASSERT_NE(nullptr, rs);
        ASSERT_NE(nullptr, rf);
        ASSERT_TRUE(c.expect('M', kStep)) << "the peer's writers did not match";
        ASSERT_TRUE(readersMatched(rs, rf)) << "the readers did not match the peer's writers";
        ASSERT_TRUE(c.send('s'));
        ASSERT_TRUE(waitUntil([&] { return holder.sleeping.load(); })) << "the slow sample did not arrive";

        std::atomic<bool> deleted{false};
        bool wokeFirst = false;
        DDS_ReturnCode_t rc = -1;
        std::thread deleter([&] {
            rc = tc.remove(dp, sub, rs);
            wokeFirst = holder.woke.load();
            deleted = true;
        });
        deleter.join();
        EXPECT_TRUE(deleted.load());
        EXPECT_EQ(DDS_RETCODE_OK, rc);
        EXPECT_TRUE(wokeFirst) << "the deletion did not wait for the listener";
        EXPECT_EQ(DDS_RETCODE_OK, holder.returned.load()) << "the listener's loan was not valid to its end";
        const int calls = holder.calls.load();
        ASSERT_TRUE(c.send('q'));
        EXPECT_EQ(0, peer.reap(kStep));
        EXPECT_EQ(calls, holder.calls.load()) << "a deleted reader was called";
        finish(f, dp);
    }
}

// In its first call deletes itself (refused) and then the other reader,
// whose listener runs on another receive thread meanwhile.
struct DeletingListener : DDS::DataReaderListener {
    DDS::Subscriber* sub = nullptr;
    DDS::DataReader* other = nullptr;
    std::atomic<bool> done{false};
    DDS_ReturnCode_t self = -1;
    DDS_ReturnCode_t deleted = -1;
    void on_data_available(DDS::DataReader* r) override
    {
        takeAll(r);
        if (done.load()) return;
        self = sub->delete_datareader(r);
        deleted = sub->delete_datareader(other);
        done = true;
    }
};

TEST(ListenerOutsideLocks, AListenerDeletesAnotherReaderButNotItself)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(inListenerPeer));
    const omktest::PeerProcess::Channel& c = peer.channel();
    omktest::StartQuietFactory("outside-in-listener");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    DDS::DomainParticipant* dp = perPortParticipant(f);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* own = keyedTopic(dp, "outside-own");
    DDS::Topic* other = keyedTopic(dp, "outside-other");
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    DeletingListener deleting;
    CountingListener counter;
    deleting.sub = sub;
    DDS::DataReader* ro = sub->create_datareader(own, DDS::DATAREADER_QOS_DEFAULT, &deleting, DDS::STATUS_MASK_ALL);
    ASSERT_NE(nullptr, ro);
    // The other reader receives on a port of its own, so on a thread of its own.
    deleting.other = ownPortReader(sub, other, &counter);
    ASSERT_NE(nullptr, deleting.other);
    ASSERT_TRUE(c.expect('M', kStep)) << "the peer's writers did not match";
    ASSERT_TRUE(readersMatched(ro, deleting.other)) << "the readers did not match the peer's writers";
    ASSERT_TRUE(c.send('s'));
    ASSERT_TRUE(waitUntil([&] { return deleting.done.load(); })) << "the first reader's sample did not arrive";
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, deleting.self);
    EXPECT_EQ(DDS_RETCODE_OK, deleting.deleted);
    const int calls = counter.calls.load();
    // The peer goes on writing to the deleted reader's topic for a while.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(calls, counter.calls.load()) << "a deleted reader was called";
    ASSERT_TRUE(c.send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    finish(f, dp);
}

// The echoing peer: a reliable reader of "outside-echo" counting what comes,
// and one sample on "outside-trigger" once both ends matched and the other
// end says 'g'o; 'E' once the whole run arrived. 0, or the failed step.
const int kEchoSamples = 1000;
int echoPeer(const omktest::PeerProcess::Channel& c)
{
    omktest::StartQuietFactory("outside-echo");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f == nullptr ? nullptr
                     : f->create_participant(omktest::kDomainListenerOutsideLocks, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                             nullptr, 0);
    DDS::Topic* trigger = dp == nullptr ? nullptr : keyedTopic(dp, "outside-trigger");
    DDS::Topic* echo = dp == nullptr ? nullptr : keyedTopic(dp, "outside-echo");
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp == nullptr ? nullptr : dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (trigger == nullptr || echo == nullptr || pub == nullptr || sub == nullptr) return 1;
    KSWriter* wt = dynamic_cast<KSWriter*>(pub->create_datawriter(trigger, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    CountingListener counter;
    DDS::DataReader* re = sub->create_datareader(echo, rq, &counter, DDS::STATUS_MASK_ALL);
    DDS_DataReaderQosDestroy(&rq);
    if (wt == nullptr || re == nullptr) return 2;
    DDS_SubscriptionMatchedStatus m = {};
    if (!waitUntil([&] {
            return publicationCount(wt) == 1 && re->get_subscription_matched_status(m) == DDS_RETCODE_OK &&
                   m.current_count == 1;
        }))
        return 3;
    // The other end's reader must know this writer too, or the trigger is not kept.
    if (!c.expect('g', kStep)) return 8;
    char key[] = "k", value[] = "go";
    DDS_KeyedString s = {key, value};
    if (wt->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 4;
    if (!waitUntil([&] { return counter.taken.load() >= kEchoSamples; }, milliseconds(30000))) return 5;
    if (!c.send('E')) return 6;
    if (!c.expect('q', kStep)) return 7;
    finish(f, dp);
    return 0;
}

// Writes the whole run on a reliable writer whose history holds ten.
struct EchoingListener : DDS::DataReaderListener {
    KSWriter* writer = nullptr;
    std::atomic<int> written{0};
    std::atomic<bool> failed{false};
    std::atomic<long long> tookMs{-1};
    void on_data_available(DDS::DataReader* r) override
    {
        if (takeAll(r) <= 0 || written.load() != 0) return;
        // The peer's reader must be known here too, or the run goes to nobody.
        if (!waitUntil([&] { return publicationCount(writer) == 1; })) {
            failed = true;
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        char key[] = "k";
        for (int i = 0; i < kEchoSamples; ++i) {
            std::string v = std::to_string(i);
            DDS_KeyedString s = {key, &v[0]};
            if (writer->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
                failed = true;
                break;
            }
            ++written;
        }
        tookMs = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - t0).count();
    }
};

TEST(ListenerOutsideLocks, AListenerWritesAReliableRunBeyondItsHistoryWithoutWaitingOutTheBlockingTime)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(echoPeer));
    const omktest::PeerProcess::Channel& c = peer.channel();

    omktest::StartQuietFactory("outside-source");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    DDS::DomainParticipant* dp = perPortParticipant(f);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* trigger = keyedTopic(dp, "outside-trigger");
    DDS::Topic* echo = keyedTopic(dp, "outside-echo");
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    wq.reliability.max_blocking_time = DDS_Duration_t{10, 0};
    wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    wq.resource_limits.max_samples = 10;
    wq.resource_limits.max_samples_per_instance = 10;
    EchoingListener echoing;
    echoing.writer = dynamic_cast<KSWriter*>(pub->create_datawriter(echo, wq, nullptr, 0));
    DDS_DataWriterQosDestroy(&wq);
    ASSERT_NE(nullptr, echoing.writer);
    // The trigger's reader receives on a port of its own: the acknowledgements
    // come in on the participant's, served meanwhile.
    DDS::DataReader* rt = ownPortReader(sub, trigger, &echoing);
    ASSERT_NE(nullptr, rt);
    ASSERT_TRUE(waitUntil([&] { return subscriptionCount(rt) == 1 && publicationCount(echoing.writer) == 1; }))
        << "the peer's trigger writer or echo reader did not match";
    ASSERT_TRUE(c.send('g'));

    const bool whole = c.expect('E', milliseconds(40000));
    EXPECT_TRUE(whole) << "the peer did not get the whole run: " << echoing.written.load() << " written in "
                       << echoing.tookMs.load() << " ms";
    EXPECT_FALSE(echoing.failed.load());
    EXPECT_EQ(kEchoSamples, echoing.written.load());
    // One blocking time is 10 s: the run is far from it.
    EXPECT_LT(echoing.tookMs.load(), 10000);
    ASSERT_TRUE(c.send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    finish(f, dp);
}

}  // namespace
