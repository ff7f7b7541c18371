// Two processes on 127.0.0.1: while one reader's data-available listener
// sleeps, a second reader of the same participant on its own port keeps
// receiving, the application's own calls into the participant do not wait
// for the listener, and deleting the reader waits for the listener and its
// loan; a receive thread held inside a reader's delivery holds up no other
// reader, of its subscriber or another, also when the readers listen for
// lost and rejected samples, and such listeners may call into the
// participant; readers are deleted safely while fed. The peer forks before any DDS entity exists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CppEntities.h"
#include "DataReaderCPlusPlusImpl.h"
#include "DataReaderImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantImpl.h"
#include "FactorySupport.h"
#include "KeyedStringEntities.h"
#include "OwnPortEntities.h"
#include "LoopbackPorts.h"
#include "PeerProcess.h"
#include "SubscriberCPlusPlusImpl.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using omktest::MatchedReaders;
using omktest::MatchedWriters;
using omktest::OwnPortReader;
using std::chrono::milliseconds;
typedef omktest::KeyedStringWriter KSWriter;

const milliseconds kStep(10000);

bool waitUntil(const std::function<bool()>& cond, milliseconds limit = kStep)
{
    return omktest::waitUntil(cond, limit, milliseconds(5));
}

// Both ends know each other: the readers keep what the peer's writers send.
bool readersMatched(DDS::DataReader* a, DDS::DataReader* b)
{
    return waitUntil([&] { return MatchedWriters(a) == 1 && MatchedWriters(b) == 1; });
}

DDS::Topic* keyedTopic(DDS::DomainParticipant* dp, const char* name)
{
    return omktest::KeyedStringTopic(dp, name);
}

void finish(DDS::DomainParticipant* dp)
{
    omktest::FinishKeyedStringFactory(DDS::DomainParticipantFactory::get_instance(), dp);
}

// A peer's participant, after its factory; nullptr when either is missing.
DDS::DomainParticipant* peerParticipant(const char* tag)
{
    omktest::StartQuietFactory(tag);
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    return f == nullptr ? nullptr
                        : f->create_participant(omktest::kDomainListenerOutsideLocks,
                                                DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
}

// This end of a test: its peer, forked first, then a participant with a
// receive thread per port (the readers' ports are served side by side), the
// two topics the peer uses and a subscriber. Each step under
// ASSERT_NO_FATAL_FAILURE.
struct ThisEnd {
    omktest::PeerProcess peer;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Topic* first = nullptr;
    DDS::Topic* second = nullptr;
    DDS::Subscriber* sub = nullptr;

    const omktest::PeerProcess::Channel& channel() const { return peer.channel(); }

    void open(int (*peerBody)(const omktest::PeerProcess::Channel&), const char* tag, const char* firstName,
              const char* secondName)
    {
        ASSERT_TRUE(peer.start(peerBody));
        omktest::StartQuietFactory(tag);
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        dp = omktest::ThreadPerPortParticipant(f, omktest::kDomainListenerOutsideLocks);
        ASSERT_NE(nullptr, dp);
        first = keyedTopic(dp, firstName);
        second = keyedTopic(dp, secondName);
        sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        ASSERT_NE(nullptr, sub);
    }

    // A reader of t on the participant's port, with all statuses for the listener.
    DDS::DataReader* reader(DDS::Topic* t, DDS::DataReaderListener* listener)
    {
        return sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, listener, DDS::STATUS_MASK_ALL);
    }

    // Once the peer's writers and both readers matched, the peer writes.
    void startWriting(DDS::DataReader* a, DDS::DataReader* b)
    {
        ASSERT_TRUE(channel().expect('M', kStep)) << "the peer's writers did not match";
        ASSERT_TRUE(readersMatched(a, b)) << "the readers did not match the peer's writers";
        ASSERT_TRUE(channel().send('s'));
    }

    // Stops and reaps the peer, then deletes this end.
    void close()
    {
        ASSERT_TRUE(channel().send('q'));
        EXPECT_EQ(0, peer.reap(kStep));
        finish(dp);
    }
};

// The writing peer: one sample on "slow" once both readers matched, then a
// sample on "fast" (and on "slow" too when `both`) every 10 ms until told to
// stop. 0, or the failed step.
int writingPeerOf(const omktest::PeerProcess::Channel& c, const char* slowName, const char* fastName,
                  bool both = false)
{
    DDS::DomainParticipant* dp = peerParticipant("outside-writer");
    DDS::Topic* slow = dp == nullptr ? nullptr : keyedTopic(dp, slowName);
    DDS::Topic* fast = dp == nullptr ? nullptr : keyedTopic(dp, fastName);
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    if (slow == nullptr || fast == nullptr || pub == nullptr) return 1;
    KSWriter* ws = dynamic_cast<KSWriter*>(pub->create_datawriter(slow, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    KSWriter* wf = dynamic_cast<KSWriter*>(pub->create_datawriter(fast, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    if (ws == nullptr || wf == nullptr) return 2;
    if (!waitUntil([&] { return MatchedReaders(ws) == 1 && MatchedReaders(wf) == 1; })) return 3;
    if (!c.send('M')) return 4;
    if (!c.expect('s', kStep)) return 5;
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    if (ws->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 6;
    // Until the other end has seen what it needs, however long a busy
    // machine makes that.
    const auto end = std::chrono::steady_clock::now() + omktest::kRunLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (wf->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 7;
        if (both && ws->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 7;
        if (c.expect('q', milliseconds(10))) {
            finish(dp);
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

// The topics of the peer forked next (it gets a copy).
std::string g_peerTopics[2];

// Both topics every 10 ms.
int streamingPairPeer(const omktest::PeerProcess::Channel& c)
{
    return writingPeerOf(c, g_peerTopics[0].c_str(), g_peerTopics[1].c_str(), true);
}

int namedTopicsPeer(const omktest::PeerProcess::Channel& c)
{
    return writingPeerOf(c, g_peerTopics[0].c_str(), g_peerTopics[1].c_str());
}

// Sleeps a second in its first call.
struct SleepsOnce {
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    std::atomic<int> calls{0};
    void call()
    {
        if (calls++ != 0) return;
        sleeping = true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        woke = true;
    }
};

// Held in its first call until the test lets it go (at the latest after the
// stall limit): whatever the test sees meanwhile happened while it was held,
// however slow the machine.
struct HeldOnce {
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    std::atomic<int> calls{0};
    omktest::Gate gate;
    void call()
    {
        if (calls++ != 0) return;
        sleeping = true;
        gate.waitOpen(omktest::kStallLimit);
        woke = true;
    }
};

struct SleepingListener : DDS::DataReaderListener, HeldOnce {
    void on_data_available(DDS::DataReader* r) override
    {
        omktest::TakeKeyedStrings(r);
        call();
    }
};

struct CountingListener : DDS::DataReaderListener {
    std::atomic<int> taken{0};
    std::atomic<int> calls{0};
    void on_data_available(DDS::DataReader* r) override
    {
        ++calls;
        const int n = omktest::TakeKeyedStrings(r);
        if (n > 0) taken += n;
    }
};

TEST(ListenerOutsideLocks, ASleepingListenerHoldsUpNeitherTheOtherReaderNorTheApplication)
{
    ThisEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(writingPeer, "outside-reader", "outside-slow", "outside-fast"));
    SleepingListener sleeper;
    CountingListener counter;
    DDS::DataReader* rs = e.reader(e.first, &sleeper);
    ASSERT_NE(nullptr, rs);
    // The second reader receives on a port of its own, so on a thread of its own.
    DDS::DataReader* rf = OwnPortReader(e.sub, e.second, &counter);
    ASSERT_NE(nullptr, rf);

    ASSERT_NO_FATAL_FAILURE(e.startWriting(rs, rf));
    ASSERT_TRUE(waitUntil([&] { return sleeper.sleeping.load(); })) << "the slow sample did not arrive";
    const int before = counter.taken.load();
    const auto t0 = std::chrono::steady_clock::now();
    DDS::Publisher* p = e.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(sleeper.woke.load()) << "create_publisher waited for the listener";
    // Done at once, as the application's calls are: a starved machine may
    // still take a while over it.
    EXPECT_LT(took, omktest::kPromptLimit);
    // Samples every 10 ms: a few arrive while the listener is held.
    const bool kept = waitUntil([&] { return counter.taken.load() >= before + 3 || sleeper.woke.load(); },
                                omktest::kStallLimit);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(sleeper.woke.load()) << "the other reader waited for the listener (" << counter.taken.load() - before
                                      << " samples meanwhile)";
    EXPECT_EQ(DDS_RETCODE_OK, e.dp->delete_publisher(p));
    sleeper.gate.release();
    ASSERT_TRUE(waitUntil([&] { return sleeper.woke.load(); }));
    e.close();
}

// Holds its loan across a second's sleep in its first call.
struct LoanHoldingListener : DDS::DataReaderListener, SleepsOnce {
    std::atomic<int> returned{-1};
    void on_data_available(DDS::DataReader* r) override
    {
        omktest::KeyedStringLoan loan(r);
        if (!loan.ok()) return;
        call();
        returned = loan.giveBack();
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
        ThisEnd e;
        ASSERT_NO_FATAL_FAILURE(e.open(deletionPeer, "outside-deleter", "outside-held", "outside-beside"));
        LoanHoldingListener holder;
        CountingListener counter;
        DDS::DataReader* rs = e.reader(e.first, &holder);
        DDS::DataReader* rf = e.reader(e.second, &counter);
        ASSERT_NE(nullptr, rs);
        ASSERT_NE(nullptr, rf);
        ASSERT_NO_FATAL_FAILURE(e.startWriting(rs, rf));
        ASSERT_TRUE(waitUntil([&] { return holder.sleeping.load(); })) << "the slow sample did not arrive";

        std::atomic<bool> deleted{false};
        bool wokeFirst = false;
        DDS_ReturnCode_t rc = -1;
        std::thread deleter([&] {
            rc = tc.remove(e.dp, e.sub, rs);
            wokeFirst = holder.woke.load();
            deleted = true;
        });
        deleter.join();
        EXPECT_TRUE(deleted.load());
        EXPECT_EQ(DDS_RETCODE_OK, rc);
        EXPECT_TRUE(wokeFirst) << "the deletion did not wait for the listener";
        EXPECT_EQ(DDS_RETCODE_OK, holder.returned.load()) << "the listener's loan was not valid to its end";
        const int calls = holder.calls.load();
        ASSERT_NO_FATAL_FAILURE(e.close());
        EXPECT_EQ(calls, holder.calls.load()) << "a deleted reader was called";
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
        omktest::TakeKeyedStrings(r);
        if (done.load()) return;
        self = sub->delete_datareader(r);
        deleted = sub->delete_datareader(other);
        done = true;
    }
};

TEST(ListenerOutsideLocks, AListenerDeletesAnotherReaderButNotItself)
{
    ThisEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(inListenerPeer, "outside-in-listener", "outside-own", "outside-other"));
    DeletingListener deleting;
    CountingListener counter;
    deleting.sub = e.sub;
    DDS::DataReader* ro = e.reader(e.first, &deleting);
    ASSERT_NE(nullptr, ro);
    // The other reader receives on a port of its own, so on a thread of its own.
    deleting.other = OwnPortReader(e.sub, e.second, &counter);
    ASSERT_NE(nullptr, deleting.other);
    ASSERT_NO_FATAL_FAILURE(e.startWriting(ro, deleting.other));
    ASSERT_TRUE(waitUntil([&] { return deleting.done.load(); })) << "the first reader's sample did not arrive";
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, deleting.self);
    EXPECT_EQ(DDS_RETCODE_OK, deleting.deleted);
    const int calls = counter.calls.load();
    // The peer goes on writing to the deleted reader's topic for a while.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(calls, counter.calls.load()) << "a deleted reader was called";
    e.close();
}

// The echoing peer: a reliable reader of "outside-echo" counting what comes,
// and one sample on "outside-trigger" once both ends matched and the other
// end says 'g'o; 'E' once the whole run arrived. 0, or the failed step.
const int kEchoSamples = 1000;
int echoPeer(const omktest::PeerProcess::Channel& c)
{
    DDS::DomainParticipant* dp = peerParticipant("outside-echo");
    DDS::Topic* trigger = dp == nullptr ? nullptr : keyedTopic(dp, "outside-trigger");
    DDS::Topic* echo = dp == nullptr ? nullptr : keyedTopic(dp, "outside-echo");
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp == nullptr ? nullptr : dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (trigger == nullptr || echo == nullptr || pub == nullptr || sub == nullptr) return 1;
    KSWriter* wt = dynamic_cast<KSWriter*>(pub->create_datawriter(trigger, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    CountingListener counter;
    DDS::DataReader* re = omktest::ReliableKeepAllReader(sub, echo, &counter, DDS::STATUS_MASK_ALL);
    if (wt == nullptr || re == nullptr) return 2;
    if (!waitUntil([&] { return MatchedReaders(wt) == 1 && MatchedWriters(re) == 1; })) return 3;
    // The other end's reader must know this writer too, or the trigger is not kept.
    if (!c.expect('g', kStep)) return 8;
    char key[] = "k", value[] = "go";
    DDS_KeyedString s = {key, value};
    if (wt->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 4;
    // As long as the samples keep coming.
    for (omktest::StallWatch watch; counter.taken.load() < kEchoSamples && watch.moving(counter.taken.load());)
        std::this_thread::sleep_for(milliseconds(1));
    if (counter.taken.load() < kEchoSamples) return 5;
    if (!c.send('E')) return 6;
    if (!c.expect('q', kStep)) return 7;
    finish(dp);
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
        if (omktest::TakeKeyedStrings(r) <= 0 || written.load() != 0) return;
        // The peer's reader must be known here too, or the run goes to nobody.
        if (!waitUntil([&] { return MatchedReaders(writer) == 1; })) {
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
    ThisEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(echoPeer, "outside-source", "outside-trigger", "outside-echo"));
    DDS::Publisher* pub = e.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    wq.reliability.max_blocking_time = DDS_Duration_t{10, 0};
    wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    wq.resource_limits.max_samples = 10;
    wq.resource_limits.max_samples_per_instance = 10;
    EchoingListener echoing;
    echoing.writer = dynamic_cast<KSWriter*>(pub->create_datawriter(e.second, wq, nullptr, 0));
    DDS_DataWriterQosDestroy(&wq);
    ASSERT_NE(nullptr, echoing.writer);
    // The trigger's reader receives on a port of its own: the acknowledgements
    // come in on the participant's, served meanwhile.
    DDS::DataReader* rt = OwnPortReader(e.sub, e.first, &echoing);
    ASSERT_NE(nullptr, rt);
    ASSERT_TRUE(waitUntil([&] { return MatchedWriters(rt) == 1 && MatchedReaders(echoing.writer) == 1; }))
        << "the peer's trigger writer or echo reader did not match";
    ASSERT_TRUE(e.channel().send('g'));

    // The peer gives up by itself once the samples stop coming.
    const bool whole = e.channel().expect('E', omktest::kRunLimit);
    EXPECT_TRUE(whole) << "the peer did not get the whole run: " << echoing.written.load() << " written in "
                       << echoing.tookMs.load() << " ms";
    // A write that waited out its blocking time (10 s) for acknowledgements
    // not served meanwhile fails: none did.
    EXPECT_FALSE(echoing.failed.load());
    EXPECT_EQ(kEchoSamples, echoing.written.load());
    e.close();
}

// The lock that guards a reader's store.
QNThreadMutex* storeLock(DDS::DataReader* r)
{
    DataReaderImpl* core = r == nullptr ? nullptr : static_cast<DDS::DataReaderCPlusPlusImpl*>(r->get_impl())->m_impl;
    return core == nullptr ? nullptr : &core->m_storeLock;
}

enum class Beside { OtherSubscriber, SameSubscriber };

// While one reader's store is held up (its lock taken here, so its receive
// thread waits inside the delivery of each sample written to it every
// 10 ms), a second reader of the same participant, on a port and so a
// receive thread of its own, in another subscriber or the same one, keeps
// taking samples, and the application's calls on the participant do not
// wait. Both readers listen with `mask`.
void heldDelivery(DDS_StatusKindMask mask, const std::string& topicTag, Beside beside = Beside::OtherSubscriber)
{
    g_peerTopics[0] = "outside-held-store" + topicTag;
    g_peerTopics[1] = "outside-flowing" + topicTag;
    ThisEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(streamingPairPeer, "outside-held-delivery", g_peerTopics[0].c_str(),
                                   g_peerTopics[1].c_str()));
    CountingListener held;
    CountingListener counter;
    DDS::DataReader* rh = e.sub->create_datareader(e.first, DDS::DATAREADER_QOS_DEFAULT, &held, mask);
    ASSERT_NE(nullptr, rh);
    DDS::Subscriber* other = beside == Beside::SameSubscriber
                                 ? e.sub
                                 : e.dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, other);
    DDS::DataReader* rf = OwnPortReader(other, e.second, &counter, mask);
    ASSERT_NE(nullptr, rf);
    QNThreadMutex* lock = storeLock(rh);
    ASSERT_NE(nullptr, lock);

    ASSERT_NO_FATAL_FAILURE(e.startWriting(rh, rf));
    ASSERT_TRUE(waitUntil([&] { return held.taken.load() > 0 && counter.taken.load() > 0; }))
        << "the samples did not arrive";
    QNThreadMutexAcquire(lock);
    const int heldBefore = held.taken.load();
    const int before = counter.taken.load();
    // 200 ms of samples every 10 ms: the held reader's thread is inside a delivery long before.
    const bool kept = waitUntil([&] { return counter.taken.load() >= before + 20; }, omktest::kStallLimit);
    // From a thread of its own: this one holds a reader's lock, below the participant's.
    std::atomic<bool> created{false};
    DDS::Publisher* p = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    std::thread creator([&] {
        p = e.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        created = true;
    });
    // The store stays held until the call returned, however long that takes:
    // a call that waited for the held delivery never returns meanwhile.
    const bool createdHeld = waitUntil([&] { return created.load(); }, omktest::kStallLimit);
    const auto took = std::chrono::steady_clock::now() - t0;
    const int heldDuring = held.taken.load();
    QNThreadMutexRelease(lock);
    creator.join();
    EXPECT_TRUE(createdHeld) << "create_publisher waited for the held delivery";
    EXPECT_TRUE(kept) << "the other reader waited for the held delivery (" << counter.taken.load() - before
                      << " samples meanwhile)";
    EXPECT_EQ(heldBefore, heldDuring) << "the held reader stored samples";
    EXPECT_NE(nullptr, p);
    EXPECT_LT(took, omktest::kPromptLimit) << "create_publisher was not done at once";
    EXPECT_TRUE(waitUntil([&] { return held.taken.load() > heldDuring; })) << "the held reader did not resume";
    if (p != nullptr) {
        EXPECT_EQ(DDS_RETCODE_OK, e.dp->delete_publisher(p));
    }
    e.close();
}

TEST(ListenerOutsideLocks, AReceiveThreadHeldInsideADeliveryHoldsUpNeitherAnotherSubscribersReaderNorTheApplication)
{
    heldDelivery(DDS_DATA_AVAILABLE_STATUS, "");
}

// Each reader's store has a lock of its own: the readers of one subscriber
// are fed side by side.
TEST(ListenerOutsideLocks, AReceiveThreadHeldInsideADeliveryHoldsUpNoOtherReaderOfItsSubscriber)
{
    heldDelivery(DDS_DATA_AVAILABLE_STATUS, "-same", Beside::SameSubscriber);
}

// Lost and rejected calls wait for the end of the walk, so readers listening
// for them are fed outside the participant's lock too; the C++ layer installs
// every callback, so all statuses is the common case.
class HeldDeliveryWithStatusListeners : public ::testing::TestWithParam<DDS_StatusKindMask> {};

TEST_P(HeldDeliveryWithStatusListeners, HoldsUpNeitherAnotherSubscribersReaderNorTheApplication)
{
    heldDelivery(GetParam(), "-" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(ListenerOutsideLocks, HeldDeliveryWithStatusListeners,
                         ::testing::Values(DDS_DATA_AVAILABLE_STATUS | DDS_SAMPLE_LOST_STATUS,
                                           DDS_DATA_AVAILABLE_STATUS | DDS_SAMPLE_REJECTED_STATUS,
                                           DDS::STATUS_MASK_ALL),
                         [](const ::testing::TestParamInfo<DDS_StatusKindMask>& i) {
                             return i.param == DDS::STATUS_MASK_ALL                ? std::string("AllStatuses")
                                    : (i.param & DDS_SAMPLE_LOST_STATUS) != 0 ? std::string("SampleLost")
                                                                               : std::string("SampleRejected");
                         });

// Lost and rejected listeners that call into the participant, with the
// status as get_sample_*_status returns it. Counts what it sees.
struct CallingInListener : DDS::DomainParticipantListener {
    DDS::DomainParticipant* dp = nullptr;
    DomainParticipantImpl* core = nullptr;
    SubscriberImpl* subCore = nullptr;
    std::atomic<int> lost{0};
    std::atomic<int> rejected{0};
    std::atomic<int> failed{0};
    std::atomic<int> underLock{0};
    std::atomic<int> noChange{0};

    void callIn()
    {
        if (QNThreadMutexHoldsOfCaller(&core->m_dpRscLock) != 0 ||
            QNThreadMutexHoldsOfCaller(&subCore->m_subRscLock) != 0 || DataReaderImplHoldsAnyStore()) {
            ++underLock;
        }
        DDS::Publisher* p = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        if (p == nullptr || dp->delete_publisher(p) != DDS_RETCODE_OK) ++failed;
        const DDS_Duration_t none = {0, 0};
        DDS::Topic* t = dp->find_topic(g_peerTopics[0].c_str(), none);
        if (t == nullptr || dp->delete_topic(t) != DDS_RETCODE_OK) ++failed;
    }
    void on_sample_lost(DDS::DataReader*, const DDS_SampleLostStatus& s) override
    {
        if (s.total_count_change < 1) ++noChange;
        ++lost;
        callIn();
    }
    void on_sample_rejected(DDS::DataReader*, const DDS_SampleRejectedStatus& s) override
    {
        if (s.total_count_change < 1) ++noChange;
        ++rejected;
        callIn();
    }
};

enum class ListensOn { Reader, Subscriber, Participant };

class CallingInStatusListeners : public ::testing::TestWithParam<ListensOn> {};

// A best-effort reader that keeps one sample of its one instance and never
// takes it: each later sample is rejected and lost. Its listener, on the
// reader, its subscriber or the participant, calls into the participant.
TEST_P(CallingInStatusListeners, GetTheirCallsWithNoCoreLockHeld)
{
    const DDS_StatusKindMask kMask = DDS_SAMPLE_LOST_STATUS | DDS_SAMPLE_REJECTED_STATUS;
    const std::string tag = std::to_string((int)GetParam());
    g_peerTopics[0] = "outside-calling-in-slow-" + tag;
    g_peerTopics[1] = "outside-calling-in-" + tag;
    CallingInListener l;
    ThisEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(namedTopicsPeer, "outside-calling-in", g_peerTopics[0].c_str(),
                                   g_peerTopics[1].c_str()));
    DDS::SubscriberCPlusPlusImpl* s = dynamic_cast<DDS::SubscriberCPlusPlusImpl*>(e.sub);
    ASSERT_NE(nullptr, s);
    l.dp = e.dp;
    l.subCore = s->m_cSubscriber;
    l.core = l.subCore->m_owner;
    if (GetParam() == ListensOn::Subscriber) {
        ASSERT_EQ(DDS_RETCODE_OK, e.sub->set_listener(&l, kMask));
    } else if (GetParam() == ListensOn::Participant) {
        ASSERT_EQ(DDS_RETCODE_OK, e.dp->set_listener(&l, kMask));
    }
    DDS::DataReader* plain = e.reader(e.first, nullptr);
    ASSERT_NE(nullptr, plain);
    const bool onReader = GetParam() == ListensOn::Reader;
    DDS::DataReader* r = OwnPortReader(e.sub, e.second, onReader ? &l : nullptr, onReader ? kMask : 0,
                                       [](DDS_DataReaderQos& q) {
                                           q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
                                           q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
                                           q.resource_limits.max_samples_per_instance = 1;
                                       });
    ASSERT_NE(nullptr, r);
    ASSERT_NO_FATAL_FAILURE(e.startWriting(plain, r));
    EXPECT_TRUE(waitUntil([&] { return l.lost.load() >= 3 && l.rejected.load() >= 3; }))
        << "lost " << l.lost.load() << ", rejected " << l.rejected.load();
    if (GetParam() == ListensOn::Subscriber) {
        EXPECT_EQ(DDS_RETCODE_OK, e.sub->set_listener(nullptr, 0));
    } else if (GetParam() == ListensOn::Participant) {
        EXPECT_EQ(DDS_RETCODE_OK, e.dp->set_listener(nullptr, 0));
    } else {
        EXPECT_EQ(DDS_RETCODE_OK, r->set_listener(nullptr, 0));
    }
    EXPECT_EQ(0, l.failed.load()) << "a call into the participant failed";
    EXPECT_EQ(0, l.underLock.load()) << "called under a core lock";
    EXPECT_EQ(0, l.noChange.load()) << "called with no change counted";
    // What the listeners took is gone from the status: at most what came since.
    DDS_SampleRejectedStatus rs;
    ASSERT_EQ(DDS_RETCODE_OK, r->get_sample_rejected_status(rs));
    EXPECT_GE(rs.total_count, l.rejected.load());
    e.close();
}

INSTANTIATE_TEST_SUITE_P(ListenerOutsideLocks, CallingInStatusListeners,
                         ::testing::Values(ListensOn::Reader, ListensOn::Subscriber, ListensOn::Participant),
                         [](const ::testing::TestParamInfo<ListensOn>& i) {
                             return i.param == ListensOn::Reader       ? std::string("OnTheReader")
                                    : i.param == ListensOn::Subscriber ? std::string("OnItsSubscriber")
                                                                       : std::string("OnTheParticipant");
                         });

// The churned topic's writer writes as fast as the loop turns until told to stop.
int streamingPeer(const omktest::PeerProcess::Channel& c)
{
    DDS::DomainParticipant* dp = peerParticipant("outside-streamer");
    DDS::Topic* t = dp == nullptr ? nullptr : keyedTopic(dp, "outside-churned");
    DDS::Publisher* pub = dp == nullptr ? nullptr : dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    if (t == nullptr || pub == nullptr) return 1;
    KSWriter* w = dynamic_cast<KSWriter*>(pub->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    if (w == nullptr) return 2;
    if (!c.send('M')) return 3;
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 20; ++i) {
            if (w->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 4;
        }
        if (c.expect('q', milliseconds(1))) {
            finish(dp);
            return 0;
        }
    }
    return 5;
}

// Lost and rejected calls count as calls too.
struct StatusCountingListener : CountingListener {
    void on_sample_lost(DDS::DataReader*, const DDS_SampleLostStatus&) override { ++calls; }
    void on_sample_rejected(DDS::DataReader*, const DDS_SampleRejectedStatus&) override { ++calls; }
};

// Readers fed outside the participant's lock are deleted, alone or with their
// subscriber, while samples stream in on their own port or the participant's
// and their data-available, or lost and rejected, calls wait for the ends of
// the walks: each deletion returns, and no deleted reader is called
// afterwards (the sanitizers see any touch of a freed one).
TEST(ListenerOutsideLocks, ReadersDeletedWhileTheirReceiveThreadsFeedThem)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(streamingPeer));
    omktest::StartQuietFactory("outside-churner");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    DDS_DomainParticipantQos pq;
    DDS_DefaultDomainParticipantQosInitial(&pq);
    pq.receiver_thread_config.kind = DDS_THREAD_PER_PORT;
    DDS::DomainParticipant* dp = f->create_participant(omktest::kDomainListenerOutsideLocks, pq, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&pq);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* t = keyedTopic(dp, "outside-churned");
    ASSERT_NE(nullptr, t);
    ASSERT_TRUE(peer.channel().expect('M', kStep));
    const int kRounds = 20;
    std::vector<std::unique_ptr<CountingListener>> listeners;
    std::vector<int> callsAtDeletion;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, sub);
        // Half the blocks of four: a reader that keeps one sample and never
        // takes it, so each later one is rejected and lost.
        const bool rejecting = (round / 4) % 2 == 1;
        listeners.emplace_back(rejecting ? new StatusCountingListener : new CountingListener);
        CountingListener* l = listeners.back().get();
        const DDS_StatusKindMask mask = rejecting ? DDS_SAMPLE_LOST_STATUS | DDS_SAMPLE_REJECTED_STATUS
                                                  : DDS_DATA_AVAILABLE_STATUS;
        const std::function<void(DDS_DataReaderQos&)> keepOne = [&](DDS_DataReaderQos& q) {
            if (!rejecting) return;
            q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            q.resource_limits.max_samples_per_instance = 1;
        };
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        keepOne(q);
        DDS::DataReader* r = round % 2 == 0 ? OwnPortReader(sub, t, l, mask, keepOne)
                                            : sub->create_datareader(t, q, l, mask);
        DDS_DataReaderQosDestroy(&q);
        ASSERT_NE(nullptr, r);
        ASSERT_TRUE(waitUntil([&] { return rejecting ? l->calls.load() > 1 : l->taken.load() > 0; }))
            << "no sample arrived";
        if (round % 4 < 2) {
            EXPECT_EQ(DDS_RETCODE_OK, sub->delete_datareader(r));
        } else {
            EXPECT_EQ(DDS_RETCODE_OK, sub->delete_contained_entities());
        }
        callsAtDeletion.push_back(l->calls.load());
        EXPECT_EQ(DDS_RETCODE_OK, dp->delete_subscriber(sub));
    }
    // Later rounds took their time: samples went on streaming to the topic meanwhile.
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(callsAtDeletion[i], listeners[i]->calls.load()) << "deleted reader " << i << " was called";
    }
    ASSERT_TRUE(peer.channel().send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    finish(dp);
}

}  // namespace
