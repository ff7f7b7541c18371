// Reader, writer and topic status listeners run with no core lock held. Two
// processes on 127.0.0.1: for each status kind a listener blocks in its
// first call until the test lets it go (the status coming from the peer's
// discovery, from a timer, or from the peer's samples); meanwhile
// create_publisher on the main thread returns at once and another reader
// keeps receiving. Inside the call the listener's get_*_status shows no
// change left, and the listener creates a publisher, deletes another
// reader, finds a topic and writes; deleting the entity meanwhile waits for the call's end. The peer
// forks before any DDS entity exists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CppEntities.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "KeyedStringEntities.h"
#include "OwnPortEntities.h"
#include "PeerProcess.h"
#include "QosTestSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using std::chrono::milliseconds;
typedef omktest::KeyedStringWriter KSWriter;

const milliseconds kStep(10000);

bool waitUntil(const std::function<bool()>& cond, milliseconds limit = kStep)
{
    return omktest::waitUntil(cond, limit, milliseconds(5));
}

DDS::Topic* topic(DDS::DomainParticipant* dp, const char* name)
{
    return omktest::KeyedStringTopic(dp, name);
}

void finish(DDS::DomainParticipant* dp)
{
    omktest::FinishKeyedStringFactory(DDS::DomainParticipantFactory::get_instance(), dp);
}

const DDS_Duration_t kMs50 = {0, 50000000};
const DDS_Duration_t kMs200 = {0, 200000000};

// A participant of this test's domain, its factory logging under name.
DDS::DomainParticipant* quietParticipant(const char* name)
{
    omktest::StartQuietFactory(name);
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f == nullptr ? nullptr
                     : f->create_participant(omktest::kDomainListenerStatusCalls, DDS::DOMAINPARTICIPANT_QOS_DEFAULT,
                                             nullptr, 0);
    return dp;
}

// Starts the peer, waits until it made its entities ('M'), then makes this
// end's participant; null on failure.
DDS::DomainParticipant* afterPeer(omktest::PeerProcess& peer,
                                  const std::function<int(const omktest::PeerProcess::Channel&)>& body, const char* name)
{
    if (!peer.start(body) || !peer.channel().expect('M', kStep)) return nullptr;
    return quietParticipant(name);
}

// The peer: a writer on "ls-fast"; once told to start, writers on
// "ls-plain", "ls-besteffort" (best effort) and "ls-deadline" (offering 50
// ms), readers on "ls-sink" and "ls-reliable" (reliable), and a
// sample on "ls-fast" every 10 ms. They come after the other end's entities,
// so their discovery there raises the statuses on a receive thread. 0, or
// the failed step.
int statusPeer(const omktest::PeerProcess::Channel& c)
{
    DDS::DomainParticipant* dp = quietParticipant("ls-peer");
    if (dp == nullptr) return 1;
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    if (pub == nullptr || sub == nullptr) return 2;
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    KSWriter* fast = dynamic_cast<KSWriter*>(pub->create_datawriter(topic(dp, "ls-fast"), wq, nullptr, 0));
    if (fast == nullptr || !c.send('M')) return 3;
    if (!c.expect('s', kStep)) return 4;
    // The other end's counted reader is known here before anything of its
    // listener's is made: a listener held on the other end's discovery
    // thread holds up what that end would tell of its readers meanwhile.
    if (!waitUntil([&] { return omktest::MatchedReaders(fast) == 1; })) return 9;
    KSWriter* plain = dynamic_cast<KSWriter*>(pub->create_datawriter(topic(dp, "ls-plain"), wq, nullptr, 0));
    wq.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    DDS::DataWriter* bestEffort = pub->create_datawriter(topic(dp, "ls-besteffort"), wq, nullptr, 0);
    wq.deadline.period = kMs50;
    KSWriter* deadline = dynamic_cast<KSWriter*>(pub->create_datawriter(topic(dp, "ls-deadline"), wq, nullptr, 0));
    DDS_DataWriterQosDestroy(&wq);
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    DDS::DataReader* sink = sub->create_datareader(topic(dp, "ls-sink"), rq, nullptr, 0);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS::DataReader* reliable = sub->create_datareader(topic(dp, "ls-reliable"), rq, nullptr, 0);
    DDS_DataReaderQosDestroy(&rq);
    // "ls-incons" under another type: the other end's topic of that name is inconsistent.
    DDS::Topic* other = dp->create_topic_w_type_support("ls-incons", DDS::StringTypeSupport::get_instance(),
                                                         DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::DataWriter* incons =
        other != nullptr ? pub->create_datawriter(other, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0) : nullptr;
    if (plain == nullptr || deadline == nullptr || bestEffort == nullptr || sink == nullptr || reliable == nullptr ||
        incons == nullptr) {
        return 5;
    }
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    // Until the other end has seen what it needs, however long a busy
    // machine makes that.
    const auto end = std::chrono::steady_clock::now() + omktest::kRunLimit;
    // "ls-deadline" gets samples for 300 ms once matched (the other end may
    // know the writer a little later), then none: its reader misses them.
    auto deadlineStop = end;
    while (std::chrono::steady_clock::now() < end) {
        const auto now = std::chrono::steady_clock::now();
        if (deadlineStop == end && omktest::MatchedReaders(deadline) > 0) {
            deadlineStop = now + milliseconds(300);
        }
        if (now < deadlineStop && deadlineStop != end && deadline->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
            return 6;
        }
        if (fast->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 7;
        if (c.expect('q', milliseconds(10))) {
            finish(dp);
            DDS::StringTypeSupport::finalize_instance();
            return 0;
        }
    }
    return 8;
}

// One sample on a writer of this end, which starts its deadline and liveliness clocks.
bool writeOnce(DDS::DataWriter* w)
{
    KSWriter* k = dynamic_cast<KSWriter*>(w);
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    return k != nullptr && k->write(s, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK;
}

struct CountingListener : DDS::DataReaderListener {
    std::atomic<int> taken{0};
    void on_data_available(DDS::DataReader* r) override
    {
        const int n = omktest::TakeKeyedStrings(r);
        if (n > 0) taken += n;
    }
};

// The changes a status holds (the offered deadline and incompatible QoS
// statuses share the requested ones' types).
long changeOf(const DDS_SubscriptionMatchedStatus& s) { return s.total_count_change + (s.current_count_change != 0); }
long changeOf(const DDS_PublicationMatchedStatus& s) { return s.total_count_change + (s.current_count_change != 0); }
long changeOf(const DDS_LivelinessChangedStatus& s)
{
    return (s.alive_count_change != 0) + (s.not_alive_count_change != 0);
}
long changeOf(const DDS_RequestedDeadlineMissedStatus& s) { return s.total_count_change; }
long changeOf(const DDS_LivelinessLostStatus& s) { return s.total_count_change; }
long changeOf(const DDS_RequestedIncompatibleQosStatus& s) { return s.total_count_change; }
long changeOf(const DDS_InconsistentTopicStatus& s) { return s.total_count_change; }

template <class S>
struct Fresh {
    S s = {};
};
template <>
struct Fresh<DDS_RequestedIncompatibleQosStatus> {
    DDS_RequestedIncompatibleQosStatus s = {};
    Fresh() { DDS_QosPolicyCountSeq_initialize(&s.policies); }
    ~Fresh() { DDS_QosPolicyCountSeq_finalize(&s.policies); }
};

// The changes the entity's getter shows now.
template <class E, class S>
std::function<long()> again(E* e, DDS_ReturnCode_t (E::*get)(S&))
{
    return [e, get] {
        Fresh<S> f;
        return (e->*get)(f.s) == DDS_RETCODE_OK ? changeOf(f.s) : -1;
    };
}

// A listener's first call tells it entered, then waits (bounded) until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;

    bool waitEntered()
    {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::seconds(10), [&] { return entered; });
    }
    void open()
    {
        std::lock_guard<std::mutex> g(m);
        released = true;
        cv.notify_all();
    }
};

// In its first call: reads its own status again (the change it was called
// for must be gone), creates and deletes a publisher, deletes the spare
// reader, finds a topic and writes on a writer, then blocks until released
// (bounded).
struct BlockingListener : DDS::DataReaderListener, DDS::DataWriterListener, DDS::TopicListener, Gate {
    DDS::DomainParticipant* dp = nullptr;
    DDS::Subscriber* sub = nullptr;
    DDS::DataReader* spare = nullptr;
    DDS::DataWriter* out = nullptr;
    bool left = false;
    int calls = 0;
    long changeLeft = -1;
    long changeGiven = -1;
    DDS_ReturnCode_t publisherRc = -1;
    DDS_ReturnCode_t spareRc = -1;
    bool topicFound = false;
    bool wrote = false;

    void hit(long given, const std::function<long()>& again)
    {
        {
            std::lock_guard<std::mutex> g(m);
            if (calls++ != 0) return;
        }
        const long leftNow = again();
        DDS::Publisher* p = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        const DDS_ReturnCode_t prc = p == nullptr ? DDS_RETCODE_ERROR : dp->delete_publisher(p);
        const DDS_ReturnCode_t src = sub->delete_datareader(spare);
        DDS::Topic* t = dp->find_topic("ls-spare", DDS_Duration_t{0, 0});
        const bool found = t != nullptr && dp->delete_topic(t) == DDS_RETCODE_OK;
        const bool written = writeOnce(out);
        std::unique_lock<std::mutex> g(m);
        topicFound = found;
        wrote = written;
        changeGiven = given;
        changeLeft = leftNow;
        publisherRc = prc;
        spareRc = src;
        entered = true;
        cv.notify_all();
        cv.wait_for(g, std::chrono::seconds(20), [&] { return released; });
        left = true;
        cv.notify_all();
    }

    void on_subscription_matched(DDS::DataReader* r, const DDS_SubscriptionMatchedStatus& s) override
    {
        hit(changeOf(s), again(r, &DDS::DataReader::get_subscription_matched_status));
    }
    void on_liveliness_changed(DDS::DataReader* r, const DDS_LivelinessChangedStatus& s) override
    {
        hit(changeOf(s), again(r, &DDS::DataReader::get_liveliness_changed_status));
    }
    void on_requested_deadline_missed(DDS::DataReader* r, const DDS_RequestedDeadlineMissedStatus& s) override
    {
        hit(changeOf(s), again(r, &DDS::DataReader::get_requested_deadline_missed_status));
    }
    void on_requested_incompatible_qos(DDS::DataReader* r, const DDS_RequestedIncompatibleQosStatus& s) override
    {
        hit(changeOf(s), again(r, &DDS::DataReader::get_requested_incompatible_qos_status));
    }
    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus& s) override
    {
        hit(changeOf(s), again(w, &DDS::DataWriter::get_publication_matched_status));
    }
    void on_offered_deadline_missed(DDS::DataWriter* w, const DDS_OfferedDeadlineMissedStatus& s) override
    {
        hit(changeOf(s), again(w, &DDS::DataWriter::get_offered_deadline_missed_status));
    }
    void on_liveliness_lost(DDS::DataWriter* w, const DDS_LivelinessLostStatus& s) override
    {
        hit(changeOf(s), again(w, &DDS::DataWriter::get_liveliness_lost_status));
    }
    void on_offered_incompatible_qos(DDS::DataWriter* w, const DDS_OfferedIncompatibleQosStatus& s) override
    {
        hit(changeOf(s), again(w, &DDS::DataWriter::get_offered_incompatible_qos_status));
    }
    void on_inconsistent_topic(DDS::Topic* t, const DDS_InconsistentTopicStatus& s) override
    {
        hit(changeOf(s), again(t, &DDS::Topic::get_inconsistent_topic_status));
    }
    // The sample is there to read while the call lasts, also once taken
    // out of the reader; nothing to see again.
    void on_data_arrived(DDS::DataReader* r, void* sample, const DDS_SampleInfo& info) override
    {
        const DDS_KeyedString* k = static_cast<const DDS_KeyedString*>(sample);
        const bool whole = k != nullptr && info.valid_data && k->key != nullptr && std::string(k->key) == "k";
        omktest::TakeKeyedStrings(r);
        hit(whole ? 1 : 0, [] { return 0L; });
        if (k == nullptr || k->value == nullptr || std::string(k->value) != "v") sampleKept = false;
    }
    std::atomic<bool> sampleKept{true};

    void release()
    {
        open();
        std::unique_lock<std::mutex> g(m);
        cv.wait_for(g, std::chrono::seconds(10), [&] { return left; });
    }
};

// This end: its peer, forked first, a participant with a receive thread per
// port, a subscriber and a publisher, a counting reader of "ls-fast" on a
// port of its own and a spare reader for the listener to delete.
struct ThisEnd {
    omktest::PeerProcess peer;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Subscriber* sub = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::DataReader* counted = nullptr;
    DDS::DataReader* spare = nullptr;
    DDS::DataWriter* out = nullptr;
    CountingListener counter;

    void open()
    {
        ASSERT_TRUE(peer.start(statusPeer));
        omktest::StartQuietFactory("ls-this");
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        dp = omktest::ThreadPerPortParticipant(f, omktest::kDomainListenerStatusCalls);
        ASSERT_NE(nullptr, dp);
        sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, sub);
        ASSERT_NE(nullptr, pub);
        counted = omktest::OwnPortReader(sub, topic(dp, "ls-fast"), &counter);
        ASSERT_NE(nullptr, counted);
        spare = sub->create_datareader(topic(dp, "ls-spare"), DDS::DATAREADER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, spare);
        out = pub->create_datawriter(topic(dp, "ls-out"), DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, out);
    }

    // The listener, told what to call into.
    BlockingListener* listening(BlockingListener* l)
    {
        l->dp = dp;
        l->sub = sub;
        l->spare = spare;
        l->out = out;
        return l;
    }

    // Once the counted reader matched, the peer makes the rest of its
    // entities and writes; then the listener is called.
    void startPeer(BlockingListener* l)
    {
        ASSERT_TRUE(peer.channel().expect('M', kStep)) << "the peer's entities were not made";
        ASSERT_TRUE(waitUntil([&] { return omktest::MatchedWriters(counted) == 1; }));
        ASSERT_TRUE(peer.channel().send('s'));
        ASSERT_TRUE(l->waitEntered()) << "the listener was not called";
    }

    void close()
    {
        ASSERT_TRUE(peer.channel().send('q'));
        EXPECT_EQ(0, peer.reap(kStep));
        finish(dp);
    }
};

DDS::DataReader* reader(ThisEnd& e, const char* name, BlockingListener* l, DDS_StatusKindMask mask,
                        const std::function<void(DDS_DataReaderQos&)>& tweak = nullptr)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    if (tweak) tweak(q);
    DDS::DataReader* r = e.sub->create_datareader(topic(e.dp, name), q, l, mask);
    DDS_DataReaderQosDestroy(&q);
    return r;
}

DDS::DataWriter* writer(ThisEnd& e, const char* name, BlockingListener* l, DDS_StatusKindMask mask,
                        const std::function<void(DDS_DataWriterQos&)>& tweak = nullptr)
{
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    if (tweak) tweak(q);
    DDS::DataWriter* w = e.pub->create_datawriter(topic(e.dp, name), q, l, mask);
    DDS_DataWriterQosDestroy(&q);
    return w;
}

TEST(ListenerStatusOutsideLocks, ABlockedStatusListenerHoldsUpNeitherTheApplicationNorAnotherReader)
{
    struct Case {
        const char* what;
        // Makes the entity whose listener is called; false on failure.
        std::function<bool(ThisEnd&, BlockingListener*)> make;
    };
    const Case cases[] = {
        {"subscription matched (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return reader(e, "ls-plain", l, DDS_SUBSCRIPTION_MATCHED_STATUS) != nullptr;
         }},
        {"liveliness changed (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return reader(e, "ls-plain", l, DDS_LIVELINESS_CHANGED_STATUS) != nullptr;
         }},
        {"requested incompatible QoS (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return reader(e, "ls-besteffort", l, DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, [](DDS_DataReaderQos& q) {
                        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                    }) != nullptr;
         }},
        {"requested deadline missed (timer)",
         [](ThisEnd& e, BlockingListener* l) {
             return reader(e, "ls-deadline", l, DDS_REQUESTED_DEADLINE_MISSED_STATUS,
                           [](DDS_DataReaderQos& q) { q.deadline.period = kMs200; }) != nullptr;
         }},
        {"publication matched (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return writer(e, "ls-sink", l, DDS_PUBLICATION_MATCHED_STATUS) != nullptr;
         }},
        {"offered incompatible QoS (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return writer(e, "ls-reliable", l, DDS_OFFERED_INCOMPATIBLE_QOS_STATUS, [](DDS_DataWriterQos& q) {
                        q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
                    }) != nullptr;
         }},
        {"offered deadline missed (timer)",
         [](ThisEnd& e, BlockingListener* l) {
             DDS::DataWriter* w = writer(e, "ls-own-deadline", l, DDS_OFFERED_DEADLINE_MISSED_STATUS,
                                         [](DDS_DataWriterQos& q) { q.deadline.period = kMs50; });
             return w != nullptr && writeOnce(w);
         }},
        {"data arrived (peer's samples)",
         [](ThisEnd& e, BlockingListener* l) {
             return reader(e, "ls-deadline", l, DDS_DATA_AVAILABLE_STATUS, [](DDS_DataReaderQos& q) {
                        qostest::addProperty(&q.property.value, "sysctl.dr.use_data_arrived", "true", false);
                        q.resource_limits.initial_samples = 0; // a sample given back is freed, not kept
                    }) != nullptr;
         }},
        {"inconsistent topic (peer's discovery)",
         [](ThisEnd& e, BlockingListener* l) {
             return e.dp->create_topic_w_type_support("ls-incons", DDS::KeyedStringTypeSupport::get_instance(),
                                                      DDS::TOPIC_QOS_DEFAULT, l,
                                                      DDS_INCONSISTENT_TOPIC_STATUS) != nullptr;
         }},
        {"liveliness lost (timer)",
         [](ThisEnd& e, BlockingListener* l) {
             DDS::DataWriter* w = writer(e, "ls-own-liveliness", l, DDS_LIVELINESS_LOST_STATUS,
                                         [](DDS_DataWriterQos& q) {
                                             q.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
                                             q.liveliness.lease_duration = kMs200;
                                         });
             return w != nullptr && writeOnce(w);
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ThisEnd e;
        ASSERT_NO_FATAL_FAILURE(e.open());
        BlockingListener blocking;
        ASSERT_TRUE(tc.make(e, e.listening(&blocking)));
        ASSERT_NO_FATAL_FAILURE(e.startPeer(&blocking));

        const auto t0 = std::chrono::steady_clock::now();
        DDS::Publisher* p = e.dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        const auto took = std::chrono::steady_clock::now() - t0;
        ASSERT_NE(nullptr, p);
        // At once: a call that waited for the held listener would wait until
        // it is let go, below.
        EXPECT_LT(took, omktest::kPromptLimit);
        const int before = e.counter.taken.load();
        EXPECT_TRUE(waitUntil([&] { return e.counter.taken.load() >= before + 3; }, omktest::kStallLimit))
            << "the other reader waited for the listener";
        EXPECT_EQ(DDS_RETCODE_OK, e.dp->delete_publisher(p));
        blocking.release();

        EXPECT_GT(blocking.changeGiven, 0) << "called without the change";
        EXPECT_EQ(0, blocking.changeLeft) << "the listener's own getter still saw the change";
        EXPECT_EQ(DDS_RETCODE_OK, blocking.publisherRc);
        EXPECT_EQ(DDS_RETCODE_OK, blocking.spareRc) << "the listener could not delete another reader";
        EXPECT_TRUE(blocking.topicFound) << "find_topic failed in the listener";
        EXPECT_TRUE(blocking.wrote) << "a write failed in the listener";
        EXPECT_TRUE(blocking.sampleKept) << "a data-arrived sample went during its call";
        ASSERT_NO_FATAL_FAILURE(e.close());
    }
}

}  // namespace

// Deleting the entity from another thread while its status listener runs:
// the deletion waits for the call's end, and nothing calls the entity after.
TEST(ListenerStatusOutsideLocks, DeletingWaitsForARunningStatusListener)
{
    struct Case {
        const char* what;
        std::function<void*(ThisEnd&, BlockingListener*)> make;
        std::function<DDS_ReturnCode_t(ThisEnd&, void*)> remove;
    };
    const Case cases[] = {
        {"delete_datawriter",
         [](ThisEnd& e, BlockingListener* l) -> void* {
             return writer(e, "ls-sink", l, DDS_PUBLICATION_MATCHED_STATUS);
         },
         [](ThisEnd& e, void* w) { return e.pub->delete_datawriter(static_cast<DDS::DataWriter*>(w)); }},
        {"delete_datareader",
         [](ThisEnd& e, BlockingListener* l) -> void* {
             return reader(e, "ls-plain", l, DDS_SUBSCRIPTION_MATCHED_STATUS);
         },
         [](ThisEnd& e, void* r) { return e.sub->delete_datareader(static_cast<DDS::DataReader*>(r)); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ThisEnd e;
        ASSERT_NO_FATAL_FAILURE(e.open());
        BlockingListener blocking;
        void* entity = tc.make(e, e.listening(&blocking));
        ASSERT_NE(nullptr, entity);
        ASSERT_NO_FATAL_FAILURE(e.startPeer(&blocking));

        std::atomic<bool> deleted{false};
        bool leftFirst = false;
        DDS_ReturnCode_t rc = -1;
        std::thread deleter([&] {
            rc = tc.remove(e, entity);
            std::lock_guard<std::mutex> g(blocking.m);
            leftFirst = blocking.left;
            deleted = true;
        });
        EXPECT_FALSE(waitUntil([&] { return deleted.load(); }, milliseconds(200)))
            << "the deletion did not wait for the listener";
        blocking.release();
        deleter.join();
        EXPECT_EQ(DDS_RETCODE_OK, rc);
        EXPECT_TRUE(leftFirst);
        const int calls = blocking.calls;
        ASSERT_NO_FATAL_FAILURE(e.close());
        EXPECT_EQ(calls, blocking.calls) << "a deleted entity was called";
    }
}

// Called for a match of two entities of one participant (made when its own
// announcements come back): inside, another thread's create_publisher
// completes (the call holds no core lock) and the getter shows no change
// left.
struct AppCallListener : DDS::DataReaderListener, DDS::DataWriterListener {
    DDS::DomainParticipant* dp = nullptr;
    std::atomic<int> calls{0};
    std::atomic<bool> checked{false};
    bool otherThreadDone = false;
    long changeLeft = -1;

    void check(const std::function<long()>& again)
    {
        if (calls++ != 0) return;
        changeLeft = again();
        auto done = std::make_shared<std::atomic<bool>>(false);
        DDS::DomainParticipant* p = dp;
        std::thread other([p, done] {
            DDS::Publisher* pub = p->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
            if (pub != nullptr) p->delete_publisher(pub);
            *done = true;
        });
        otherThreadDone = waitUntil([&] { return done->load(); }, milliseconds(2000));
        if (otherThreadDone) {
            other.join();
        } else {
            other.detach(); // held up by this thread's locks: it ends once they go
        }
        checked = true;
    }
    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus&) override
    {
        check(again(w, &DDS::DataWriter::get_publication_matched_status));
    }
    void on_subscription_matched(DDS::DataReader* r, const DDS_SubscriptionMatchedStatus&) override
    {
        check(again(r, &DDS::DataReader::get_subscription_matched_status));
    }
};

TEST(ListenerStatusOutsideLocks, AMatchWithinOneParticipantIsCalledWithNoCoreLockHeld)
{
    struct Case {
        const char* what;
        // The listening entity first, then the one whose creation matches it.
        std::function<bool(DDS::Publisher*, DDS::Subscriber*, DDS::Topic*, AppCallListener*)> make;
    };
    const Case cases[] = {
        {"a reader made after a listening writer",
         [](DDS::Publisher* p, DDS::Subscriber* s, DDS::Topic* t, AppCallListener* l) {
             return p->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, l, DDS_PUBLICATION_MATCHED_STATUS) != nullptr &&
                    s->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0) != nullptr;
         }},
        {"a writer made after a listening reader",
         [](DDS::Publisher* p, DDS::Subscriber* s, DDS::Topic* t, AppCallListener* l) {
             return s->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, l, DDS_SUBSCRIPTION_MATCHED_STATUS) !=
                        nullptr &&
                    p->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0) != nullptr;
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        omktest::StartQuietFactory("ls-local");
        DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        DDS::DomainParticipant* dp =
            f->create_participant(omktest::kDomainListenerStatusCalls, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        DDS::Topic* t = topic(dp, "ls-local");
        ASSERT_NE(nullptr, pub);
        ASSERT_NE(nullptr, sub);
        ASSERT_NE(nullptr, t);
        AppCallListener l;
        l.dp = dp;
        EXPECT_TRUE(tc.make(pub, sub, t, &l));
        EXPECT_TRUE(waitUntil([&] { return l.checked.load(); })) << "the listener was not called";
        EXPECT_TRUE(l.otherThreadDone) << "the listener ran under the participant's lock";
        EXPECT_EQ(0, l.changeLeft);
        finish(dp);
    }
}

namespace {

// Matched calls name the one peer that matched or went (last_*_handle), so
// each change gets a call of its own, also when a peer's announcements of
// many readers arrive together: a writer made as a peer's eight readers
// already exist gets eight calls, each for one more reader and a distinct
// handle; the peer's deletion of them gives eight for one fewer.
int manyReadersPeer(const omktest::PeerProcess::Channel& c)
{
    DDS::DomainParticipant* dp = quietParticipant("ls-many-peer");
    DDS::Subscriber* sub = dp != nullptr ? dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0) : nullptr;
    if (sub == nullptr) return 1;
    DDS::Topic* t = topic(dp, "ls-many");
    std::vector<DDS::DataReader*> readers;
    for (int i = 0; i < 8; ++i) {
        DDS::DataReader* r = sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0);
        if (r == nullptr) return 2;
        readers.push_back(r);
    }
    if (!c.send('M') || !c.expect('d', kStep)) return 3;
    for (DDS::DataReader* r : readers) {
        if (sub->delete_datareader(r) != DDS_RETCODE_OK) return 4;
    }
    if (!c.send('D') || !c.expect('q', kStep)) return 5;
    finish(dp);
    return 0;
}

struct MatchRecorder : DDS::DataWriterListener {
    std::mutex m;
    std::vector<DDS_PublicationMatchedStatus> calls;
    void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus& s) override
    {
        std::lock_guard<std::mutex> g(m);
        calls.push_back(s);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return calls.size();
    }
};

TEST(ListenerStatusOutsideLocks, EachMatchOfAPeerGetsACallWithItsOwnHandle)
{
    omktest::PeerProcess peer;
    DDS::DomainParticipant* dp = afterPeer(peer, manyReadersPeer, "ls-many");
    ASSERT_NE(nullptr, dp);
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    MatchRecorder rec;
    DDS::DataWriter* w =
        pub->create_datawriter(topic(dp, "ls-many"), DDS::DATAWRITER_QOS_DEFAULT, &rec, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(waitUntil([&] { return omktest::MatchedReaders(w) == 8 && rec.count() >= 8; }))
        << rec.count() << " calls for " << omktest::MatchedReaders(w) << " matched readers";
    ASSERT_TRUE(peer.channel().send('d'));
    EXPECT_TRUE(peer.channel().expect('D', kStep));
    EXPECT_TRUE(waitUntil([&] { return omktest::MatchedReaders(w) == 0 && rec.count() >= 16; }))
        << rec.count() << " calls";
    {
        std::lock_guard<std::mutex> g(rec.m);
        ASSERT_EQ(16u, rec.calls.size());
        std::set<std::string> came, went;
        for (size_t i = 0; i < rec.calls.size(); ++i) {
            const DDS_PublicationMatchedStatus& s = rec.calls[i];
            const std::string h(reinterpret_cast<const char*>(s.last_subscription_handle.value),
                                sizeof s.last_subscription_handle.value);
            SCOPED_TRACE(i);
            if (i < 8) {
                EXPECT_EQ(1, s.current_count_change);
                EXPECT_EQ(1, s.total_count_change);
                EXPECT_EQ(int(i) + 1, s.current_count);
                came.insert(h);
            } else {
                EXPECT_EQ(-1, s.current_count_change);
                EXPECT_EQ(int(15 - i), s.current_count);
                went.insert(h);
            }
        }
        EXPECT_EQ(8u, came.size());
        EXPECT_EQ(came, went);
    }
    ASSERT_TRUE(peer.channel().send('q'));
    EXPECT_EQ(0, peer.reap(kStep));
    finish(dp);
}

}  // namespace

namespace {

// The peer: one reader of "ls-pile"; told 'n', `more` readers more.
int pileUpPeer(const omktest::PeerProcess::Channel& c, int more)
{
    DDS::DomainParticipant* dp = quietParticipant("ls-pile-peer");
    DDS::Subscriber* sub = dp != nullptr ? dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0) : nullptr;
    if (sub == nullptr) return 1;
    DDS::Topic* t = topic(dp, "ls-pile");
    if (sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0) == nullptr) return 2;
    if (!c.send('M') || !c.expect('n', kStep)) return 3;
    for (int i = 0; i < more; ++i) {
        if (sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0) == nullptr) return 4;
    }
    if (!c.send('N') || !c.expect('q', kStep)) return 5;
    finish(dp);
    return 0;
}

// Records every matched call; the first blocks until released (bounded).
// Told to, the first call also makes a writer of "ls-pile" with `inner` as
// its listener: its match is raised inside this call.
struct HoldingMatchListener : DDS::DataWriterListener, Gate {
    std::vector<DDS_PublicationMatchedStatus> calls;
    std::vector<std::thread::id> threads;
    DDS::DataWriter* seen = nullptr;
    bool blocks = true;
    bool returned = false; // the first call has returned
    DDS::Publisher* pub = nullptr;
    DDS::Topic* pile = nullptr;
    DDS::DataWriterListener* inner = nullptr;
    DDS::DataWriter* made = nullptr;

    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus& s) override
    {
        std::unique_lock<std::mutex> g(m);
        calls.push_back(s);
        threads.push_back(std::this_thread::get_id());
        if (calls.size() != 1) return;
        seen = w;
        if (inner != nullptr) {
            g.unlock();
            DDS::DataWriter* d = pub->create_datawriter(pile, DDS::DATAWRITER_QOS_DEFAULT, inner,
                                                        DDS_PUBLICATION_MATCHED_STATUS);
            g.lock();
            made = d;
        }
        entered = true;
        cv.notify_all();
        if (blocks) cv.wait_for(g, std::chrono::seconds(20), [&] { return released; });
        returned = true;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return calls.size();
    }
};

std::string handleOf(const DDS_PublicationMatchedStatus& s)
{
    return std::string(reinterpret_cast<const char*>(s.last_subscription_handle.value),
                       sizeof s.last_subscription_handle.value);
}

// This end of a pile-up test: a participant that knows the peer's first
// reader (through a writer without listener) before the listened one is made.
struct PileUpEnd {
    omktest::PeerProcess peer;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Topic* pile = nullptr;

    void open(int more)
    {
        dp = afterPeer(
            peer, [more](const omktest::PeerProcess::Channel& c) { return pileUpPeer(c, more); }, "ls-pile");
        ASSERT_NE(nullptr, dp);
        pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
        pile = topic(dp, "ls-pile");
        DDS::DataWriter* probe = pub->create_datawriter(pile, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, probe);
        ASSERT_TRUE(waitUntil([&] { return omktest::MatchedReaders(probe) == 1; }));
    }
    void close()
    {
        ASSERT_TRUE(peer.channel().send('q'));
        EXPECT_EQ(0, peer.reap(kStep));
        finish(dp);
    }
};

}  // namespace

// A writer made when the peer's reader is known already matches it as it is
// enabled, and its listener is called once create_datawriter has let go of
// its locks. While that call blocks, the peer makes more readers: their
// matches wait behind it and, once it returns, come one call each with
// their own handle and counts, in order; past the sixteen changes an entity
// keeps, the rest come as one call counting from the last one.
TEST(ListenerStatusOutsideLocks, MatchesBehindARunningMatchedCallComeOneCallEach)
{
    struct Case {
        const char* what;
        int more;
        size_t calls; // after the first
    };
    const Case cases[] = {
        {"sixteen behind the call, one call each", 16, 16},
        {"twenty behind it, sixteen calls then one for four", 20, 17},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        PileUpEnd e;
        ASSERT_NO_FATAL_FAILURE(e.open(tc.more));
        HoldingMatchListener l;
        std::thread::id maker;
        std::thread t([&] {
            maker = std::this_thread::get_id();
            e.pub->create_datawriter(e.pile, DDS::DATAWRITER_QOS_DEFAULT, &l, DDS_PUBLICATION_MATCHED_STATUS);
        });
        const bool entered = l.waitEntered();
        if (!entered) l.open();
        ASSERT_TRUE(entered) << "the first match was not called";
        ASSERT_TRUE(e.peer.channel().send('n'));
        EXPECT_TRUE(e.peer.channel().expect('N', kStep));
        EXPECT_TRUE(waitUntil([&] { return omktest::MatchedReaders(l.seen) == 1 + tc.more; }));
        EXPECT_EQ(1u, l.count()) << "a match was called while the first call ran";
        l.open();
        t.join();
        EXPECT_TRUE(waitUntil([&] { return l.count() >= 1 + tc.calls; })) << l.count() << " calls";
        {
            std::lock_guard<std::mutex> g(l.m);
            ASSERT_EQ(1 + tc.calls, l.calls.size());
            EXPECT_EQ(maker, l.threads[0]) << "the first call was not made by create_datawriter's thread";
            std::set<std::string> handles;
            for (size_t i = 0; i < l.calls.size(); ++i) {
                SCOPED_TRACE(i);
                const DDS_PublicationMatchedStatus& s = l.calls[i];
                const int step = i <= 16 ? 1 : tc.more - 16;
                EXPECT_EQ(step, s.current_count_change);
                EXPECT_EQ(step, s.total_count_change);
                EXPECT_EQ(i <= 16 ? int(i) + 1 : 1 + tc.more, s.current_count);
                EXPECT_TRUE(handles.insert(handleOf(s)).second) << "a handle came twice";
            }
        }
        ASSERT_NO_FATAL_FAILURE(e.close());
    }
}

// A match raised inside a listener (the listener makes a writer the peer's
// reader matches) is called once that listener has returned, on its thread,
// with no core lock held: another thread's create_publisher completes in it.
TEST(ListenerStatusOutsideLocks, AMatchRaisedInsideAListenerIsCalledAfterItReturns)
{
    PileUpEnd e;
    ASSERT_NO_FATAL_FAILURE(e.open(0));
    AppCallListener inner;
    inner.dp = e.dp;
    HoldingMatchListener outer;
    outer.blocks = false;
    outer.pub = e.pub;
    outer.pile = e.pile;
    struct AfterOuter : DDS::DataWriterListener {
        HoldingMatchListener* outer = nullptr;
        AppCallListener* check = nullptr;
        std::atomic<int> afterOuter{-1};
        void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus& s) override
        {
            {
                std::lock_guard<std::mutex> g(outer->m);
                if (afterOuter.load() < 0) afterOuter = outer->returned ? 1 : 0;
            }
            check->on_publication_matched(w, s);
        }
    } after;
    after.outer = &outer;
    after.check = &inner;
    outer.inner = &after;
    DDS::DataWriter* w =
        e.pub->create_datawriter(e.pile, DDS::DATAWRITER_QOS_DEFAULT, &outer, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(waitUntil([&] { return inner.checked.load(); })) << "the inner match was not called";
    EXPECT_NE(nullptr, outer.made);
    EXPECT_EQ(1, after.afterOuter.load()) << "called inside the listener that raised it";
    EXPECT_TRUE(inner.otherThreadDone) << "called under the participant's lock";
    EXPECT_EQ(0, inner.changeLeft);
    ASSERT_TRUE(e.peer.channel().send('n'));
    EXPECT_TRUE(e.peer.channel().expect('N', kStep));
    ASSERT_NO_FATAL_FAILURE(e.close());
}

namespace {

// The peer: a writer of "ls-wide"; told 's', a sample every 10 ms until 'q'.
int widePeer(const omktest::PeerProcess::Channel& c)
{
    DDS::DomainParticipant* dp = quietParticipant("ls-wide-peer");
    DDS::Publisher* pub = dp != nullptr ? dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0) : nullptr;
    if (pub == nullptr) return 1;
    KSWriter* w = dynamic_cast<KSWriter*>(pub->create_datawriter(topic(dp, "ls-wide"), DDS::DATAWRITER_QOS_DEFAULT,
                                                                  nullptr, 0));
    if (w == nullptr || !c.send('M') || !c.expect('s', milliseconds(60000))) return 2;
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (w->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 3;
        if (c.expect('q', milliseconds(10))) {
            finish(dp);
            return 0;
        }
    }
    return 4;
}

// Takes from its own reader and from the next one. In its first call another
// thread takes from its reader too: that take waits for nothing when the
// call holds no store lock.
struct CrossTaker : DDS::DataReaderListener {
    DDS::DataReader* next = nullptr;
    std::atomic<int> calls{0};
    std::atomic<int> unlocked{-1};
    void on_data_available(DDS::DataReader* r) override
    {
        omktest::TakeKeyedStrings(r);
        omktest::TakeKeyedStrings(next);
        if (calls++ != 0) return;
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread other([r, done] {
            omktest::TakeKeyedStrings(r);
            *done = true;
        });
        const bool free = waitUntil([&] { return done->load(); }, milliseconds(2000));
        if (free) {
            other.join();
        } else {
            other.detach(); // held up by the store lock this call holds: it ends once that goes
        }
        unlocked = free ? 1 : 0;
    }
};

}  // namespace

// Many readers of one participant fed by the same messages: every
// data-available call is made with no store lock held, also past the 64
// calls one receive walk first has room for, and listeners that take on
// each other's readers do not deadlock.
TEST(ListenerStatusOutsideLocks, ManyReadersOfOneMessageAreCalledWithNoStoreLockHeld)
{
    struct Case {
        const char* what;
        size_t readers;
    };
    const Case cases[] = {{"forty readers", 40}, {"seventy readers", 70}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        omktest::PeerProcess peer;
        DDS::DomainParticipant* dp = afterPeer(peer, widePeer, "ls-wide");
        ASSERT_NE(nullptr, dp);
        DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, sub);
        DDS::Topic* t = topic(dp, "ls-wide");
        std::vector<std::unique_ptr<CrossTaker>> takers;
        std::vector<DDS::DataReader*> readers;
        for (size_t i = 0; i < tc.readers; ++i) {
            takers.emplace_back(new CrossTaker);
            DDS::DataReader* r =
                sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, takers.back().get(), DDS_DATA_AVAILABLE_STATUS);
            ASSERT_NE(nullptr, r);
            readers.push_back(r);
        }
        for (size_t i = 0; i < tc.readers; ++i) {
            takers[i]->next = readers[(i + 1) % tc.readers];
        }
        EXPECT_TRUE(waitUntil([&] {
            for (DDS::DataReader* r : readers) {
                if (omktest::MatchedWriters(r) != 1) return false;
            }
            return true;
        }));
        ASSERT_TRUE(peer.channel().send('s'));
        EXPECT_TRUE(waitUntil(
            [&] {
                for (auto& k : takers) {
                    if (k->unlocked.load() < 0) return false;
                }
                return true;
            },
            milliseconds(30000)))
            << "not every reader's listener was called";
        for (size_t i = 0; i < tc.readers; ++i) {
            EXPECT_EQ(1, takers[i]->unlocked.load()) << "reader " << i << " was called under its store lock";
        }
        ASSERT_TRUE(peer.channel().send('q'));
        EXPECT_EQ(0, peer.reap(kStep));
        finish(dp);
    }
}
