// Endpoints in two processes on loopback, over the core C interface: a
// writer and a reader match one to one and samples flow, best-effort (taken
// on loans inside on_data_available) and reliable; another type name for
// the topic raises INCONSISTENT_TOPIC and matches nothing; partitions decide,
// also when a publisher's partition changes; a deadline change one side
// refuses unmatches both until it is taken back; deleting the writer leaves
// the reader without a match; a late transient-local reader gets the
// writer's kept history. Each test forks its peer before any DDS entity; the peer is
// always reaped; every wait is bounded.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataReaderImpl.h"
#include "DataReaderImplRead.h"
#include "DataWriterImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "NetTestSupport.h"
#include "PeerProcess.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "ReaderTestSupport.h"
#include "TestSupport.h"
#include "SubscriberImpl.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Channel = omktest::PeerProcess::Channel;

const milliseconds kStep(10000);
constexpr char kMatched = 'm', kGo = 'g', kDone = 'd', kQuit = 'q';

// Polled every 5 ms: the conditions read statuses across the entities' locks.
bool waitUntil(const std::function<bool()>& cond, milliseconds limit = kStep)
{
    return omktest::waitUntil(cond, limit, milliseconds(5));
}

// A status as its getter gives it; all zero when there is no entity.
template <class Status, class Entity, class Getter>
Status statusOf(Entity* e, Getter get)
{
    Status s;
    memset((void*)&s, 0, sizeof s);
    if (e != nullptr) get(e, &s);
    return s;
}

DDS_PublicationMatchedStatus publicationMatched(DataWriterImpl* w)
{
    return statusOf<DDS_PublicationMatchedStatus>(w, DataWriterGetPublicationMatchedStatus);
}

DDS_SubscriptionMatchedStatus subscriptionMatched(DataReaderImpl* r)
{
    return statusOf<DDS_SubscriptionMatchedStatus>(r, DataReaderImplGetSubscriptionMatchedStatus);
}

// The counts of an incompatible-QoS status, its policy list released.
struct Incompatible {
    DDS_Long total_count = -1;
    QN_INT32 last_policy_id = 0;
};

template <class Status, class Entity, class Getter>
Incompatible incompatibleOf(Entity* e, Getter get)
{
    Status s;
    DDS_QosPolicyCountSeq_initialize(&s.policies);
    Incompatible got;
    if (e != nullptr && get(e, &s) == 0) {
        got.total_count = (DDS_Long)s.total_count;
        got.last_policy_id = s.last_policy_id;
    }
    DDS_QosPolicyCountSeq_finalize(&s.policies);
    return got;
}

Incompatible requestedIncompatible(DataReaderImpl* r)
{
    return incompatibleOf<DDS_RequestedIncompatibleQosStatus>(r, DataReaderImplGetRequestedIncompatibleQosStatus);
}

Incompatible offeredIncompatible(DataWriterImpl* w)
{
    return incompatibleOf<DDS_OfferedIncompatibleQosStatus>(w, DataWriterGetOfferedIncompatibleQosStatus);
}

// One process's participant (announcement period 1 s, lease 3 s) with the
// test types; the destructor deletes it and the factory, so that the next
// test forks a process without DDS threads.
struct Peer {
    DomainParticipantImpl* dp = nullptr;

    bool open(QN_UINT32 domain, QN_UINT32 leaseMs = 3000)
    {
        DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("sedp-processes");
        DDS_DomainParticipantQos q;
        if (f == nullptr || DDS_DefaultDomainParticipantQosInitial(&q) != 0) return false;
        q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(1000);
        q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(leaseMs);
        dp = DomainParticipantFactoryCreateParticipant(f, domain, &q, nullptr, 0);
        DDS_DomainParticipantQosDestroy(&q);
        return dp != nullptr && omktest::RegisterTestTypes(dp) == DDS_RETCODE_OK;
    }
    ~Peer()
    {
        if (dp != nullptr) {
            DomainParticipantDeleteContainedEntities(dp);
            DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
        }
        DomainParticipantFactoryFinalizeInstance();
    }

    static void setPartitions(DDS_StringSeq* seq, const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            DDS_String s = (DDS_String)n.c_str();
            DDS_StringSeq_append_autosize(seq, &s);
        }
    }
    PublisherImpl* publisher(const std::vector<std::string>& partitions = {})
    {
        DDS_PublisherQos q;
        DDS_DefaultPublisherQosInitial(&q);
        setPartitions(&q.partition.name, partitions);
        PublisherImpl* p = DomainParticipantCreatePublisher(dp, &q, nullptr, 0);
        DDS_PublisherQosDestroy(&q);
        return p;
    }
    SubscriberImpl* subscriber(const std::vector<std::string>& partitions = {})
    {
        DDS_SubscriberQos q;
        DDS_DefaultSubscriberQosInitial(&q);
        setPartitions(&q.partition.name, partitions);
        SubscriberImpl* s = DomainParticipantCreateSubscriber(dp, &q, nullptr, 0);
        DDS_SubscriberQosDestroy(&q);
        return s;
    }
    TopicImpl* topic(const char* name, const char* type = "DDS_KeyedString", TopicListenerImpl* l = nullptr)
    {
        return DomainParticipantCreateTopic(dp, name, type, &DDS_TOPIC_QOS_DEFAULT, l,
                                            l != nullptr ? DDS_INCONSISTENT_TOPIC_STATUS : 0);
    }
    // A writer of its own publisher unless one is given.
    DataWriterImpl* writer(TopicImpl* t, const std::function<void(DDS_DataWriterQos&)>& tweak = nullptr,
                           PublisherImpl* p = nullptr)
    {
        if (p == nullptr) p = publisher();
        if (t == nullptr || p == nullptr) return nullptr;
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        if (tweak) tweak(q);
        DataWriterImpl* w = PublisherCreateDataWriter(p, t, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return w;
    }
    DataReaderImpl* reader(TopicImpl* t, const std::function<void(DDS_DataReaderQos&)>& tweak = nullptr,
                           SubscriberImpl* s = nullptr, DataReaderListenerImpl* l = nullptr,
                           DDS_StatusKindMask mask = 0)
    {
        if (s == nullptr) s = subscriber();
        if (t == nullptr || s == nullptr) return nullptr;
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        if (tweak) tweak(q);
        DataReaderImpl* r = SubscriberCreateDataReader(s, &t->m_description, &q, l, mask);
        DDS_DataReaderQosDestroy(&q);
        return r;
    }
};

// Forks the peer before this process makes any DDS entity, runs this side,
// then lets the peer go and expects it to end well. Both participants take
// the given lease.
void acrossProcesses(QN_UINT32 domain, const std::function<int(Peer&, const Channel&)>& peerSide,
                     const std::function<void(Peer&, const Channel&)>& here, QN_UINT32 leaseMs = 3000)
{
    ASSERT_LE(nettest::taskCount(), nettest::kOwnThreads) << "a DDS thread is left from before: the fork would copy a torn state";
    omktest::PeerProcess child;
    fflush(nullptr);  // the child must not inherit and repeat unwritten output
    ASSERT_TRUE(child.start([&](const Channel& c) {
        int r = 0;
        {
            Peer p;
            r = p.open(domain, leaseMs) ? peerSide(p, c) : 90;
            // Alive until let go, so that this side sees what it checks.
            if (r == 0 && !c.expect(kQuit, milliseconds(30000))) r = 91;
        }
        return r;
    }));
    {
        Peer p;
        if (p.open(domain, leaseMs)) {
            here(p, child.channel());
        } else {
            ADD_FAILURE() << "participant";
        }
    }
    child.channel().send(kQuit);
    EXPECT_EQ(0, child.reap(kStep)) << "the peer failed at the step of that number";
}

void keyedSample(DDS_KeyedString& s, std::string& value, long i)
{
    static char key[] = "k";
    value = std::to_string(i);
    s.key = key;
    s.value = &value[0];
}

// Takes what r holds on a loan and gives the loan back; the number of
// samples with data, -1 on an error.
int takeOnLoan(DataReaderImpl* r, const std::function<void(const DDS_KeyedString&)>& each)
{
    omktest::KeyedTake t(r, 0);  // no buffers of its own: the reader lends
    const DDS_ReturnCode_t rc = t.run(true);
    if (rc == DDS_RETCODE_NO_DATA) return 0;
    if (rc != DDS_RETCODE_OK || !t.p.isLoan) return -1;
    int n = 0;
    for (QN_UINT32 i = 0; i < t.p.dataCount; ++i) {
        if (!t.info(i).valid_data) continue;
        ++n;
        each(t.at(i));
    }
    return t.giveBack() == DDS_RETCODE_OK ? n : -1;
}

// What a reader got: the values in the order they were taken, checked as
// they come.
struct Arrivals {
    std::mutex m;
    std::vector<long> values;
    int errors = 0;          // failed takes and samples that are no number
    int backwards = 0;       // duplicates or older than the one before
    int onCallerThread = 0;  // takes inside the listener on the test's own thread
    std::atomic<int> count{0};
    std::thread::id caller = std::this_thread::get_id();

    void take(DataReaderImpl* r)
    {
        std::lock_guard<std::mutex> g(m);
        if (std::this_thread::get_id() == caller) ++onCallerThread;
        const int n = takeOnLoan(r, [&](const DDS_KeyedString& s) {
            char* end = nullptr;
            const long v = s.value != nullptr ? strtol(s.value, &end, 10) : -1;
            if (v < 0 || end == s.value || *end != '\0' || s.key == nullptr || strcmp(s.key, "k") != 0) {
                ++errors;
                return;
            }
            if (!values.empty() && v <= values.back()) ++backwards;
            values.push_back(v);
        });
        if (n < 0) ++errors;
        count = (int)values.size();
    }
    std::vector<long> snapshot()
    {
        std::lock_guard<std::mutex> g(m);
        return values;
    }
};

void takeInListener(DataReaderImpl* r)
{
    DataReaderListenerImpl* l = DataReaderImplGetListener(r);
    if (l != nullptr && l->m_base.m_userObject != nullptr) static_cast<Arrivals*>(l->m_base.m_userObject)->take(r);
}

void applyReliability(DDS_ReliabilityQosPolicy& r, DDS_HistoryQosPolicy& h, bool reliable)
{
    r.kind = reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
    r.max_blocking_time = DurationFromMillis(10000);
    h.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

// ---- a writer and a reader: one to one, samples, and the writer's deletion ----

struct Flow {
    const char* what;
    QN_UINT32 domain;
    bool reliable;
};

const int kFlowSamples = 1000;

// The writing peer: reports the match, writes the samples when told (all of
// them acknowledged when reliable), and deletes its writer when told.
int writeFlow(Peer& p, const Channel& c, const Flow& f)
{
    DataWriterImpl* w = p.writer(p.topic("sedp-flow"), [&](DDS_DataWriterQos& q) {
        applyReliability(q.reliability, q.history, f.reliable);
        // A bounded history: writes wait for acknowledgements once it is full.
        q.resource_limits.max_samples = 256;
        q.resource_limits.max_samples_per_instance = 256;
        q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(50);
    });
    if (w == nullptr) return 1;
    if (!waitUntil([&] { return publicationMatched(w).current_count == 1; })) return 2;
    const DDS_PublicationMatchedStatus m = publicationMatched(w);
    if (m.current_count != 1 || m.total_count != 1) return 3;
    if (!c.send(kMatched) || !c.expect(kGo, kStep)) return 4;
    DDS_KeyedString s;
    std::string value;
    for (long i = 0; i < kFlowSamples; ++i) {
        keyedSample(s, value, i);
        if (DataWriterWrite(w, &s, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 5;
    }
    const DDS_Duration_t ackWait = DurationFromMillis(10000);
    if (f.reliable && DataWriterWaitForAcknowledgments(w, &ackWait) != DDS_RETCODE_OK) return 6;
    if (!c.send(kDone) || !c.expect('x', kStep)) return 7;
    if (PublisherDeleteDataWriter(DataWriterGetPublisher(w), w) != DDS_RETCODE_OK) return 8;
    return c.send('X') ? 0 : 9;
}

TEST(SedpProcesses, WriterAndReaderMatchOneToOneAndSamplesFlowInOrder)
{
    const Flow flows[] = {
        {"best effort", omktest::kDomainSedpBestEffortFlow, false},
        {"reliable", omktest::kDomainSedpReliableFlow, true},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.what);
        // Both outlive the participant and its reader.
        Arrivals got;
        DataReaderListenerImpl l;
        memset(&l, 0, sizeof l);
        l.m_base.m_userObject = &got;
        l.on_data_available = takeInListener;
        acrossProcesses(
            f.domain, [&](Peer& p, const Channel& c) { return writeFlow(p, c, f); },
            [&](Peer& p, const Channel& c) {
                DataReaderImpl* r = p.reader(
                    p.topic("sedp-flow"),
                    [&](DDS_DataReaderQos& q) { applyReliability(q.reliability, q.history, f.reliable); }, nullptr,
                    &l, DDS_DATA_AVAILABLE_STATUS);
                ASSERT_NE(nullptr, r);
                ASSERT_TRUE(c.expect(kMatched, kStep)) << "the writer did not match";
                ASSERT_TRUE(waitUntil([&] { return subscriptionMatched(r).current_count == 1; }));
                const DDS_SubscriptionMatchedStatus m = subscriptionMatched(r);
                EXPECT_EQ(1, m.current_count);
                EXPECT_EQ(1, m.total_count);
                ASSERT_TRUE(c.send(kGo));
                // Best effort on an idle loopback loses nothing either; once the
                // writer is done, a quiet second ends the wait.
                bool writerDone = false;
                int lastCount = -1;
                Clock::time_point lastChange = Clock::now();
                waitUntil(
                    [&] {
                        if (!writerDone) writerDone = c.receive(milliseconds(0)) == kDone;
                        if (got.count != lastCount) {
                            lastCount = got.count;
                            lastChange = Clock::now();
                        }
                        return got.count >= kFlowSamples ||
                               (writerDone && Clock::now() - lastChange > milliseconds(1000));
                    },
                    milliseconds(30000));
                if (!writerDone) {
                    EXPECT_TRUE(c.expect(kDone, kStep));
                }
                const std::vector<long> values = got.snapshot();
                EXPECT_EQ((size_t)kFlowSamples, values.size());
                for (size_t i = 0; i < values.size() && i < (size_t)kFlowSamples; ++i) {
                    if (values[i] != (long)i) {
                        ADD_FAILURE() << "sample " << i << " is " << values[i];
                        break;
                    }
                }
                EXPECT_EQ(0, got.backwards);
                EXPECT_EQ(0, got.errors);
                EXPECT_EQ(0, got.onCallerThread) << "on_data_available runs on the receive thread";
                // The writer goes: the reader is left without a match.
                ASSERT_TRUE(c.send('x'));
                EXPECT_TRUE(c.expect('X', kStep));
                EXPECT_TRUE(waitUntil([&] { return subscriptionMatched(r).current_count == 0; }));
                EXPECT_EQ(1, subscriptionMatched(r).total_count);
            });
    }
}

// ---- what decides a match: the type name and the partitions ----

// The peer writes every topic, this side reads it (a writer and a reader of
// one participant would match each other); a control topic, made last, shows
// when all the earlier announcements have been handled.
struct Pairing {
    std::string topic;
    const char* peerType;  // the type name the peer gives the topic
    std::vector<std::string> peerPartitions, ourPartitions;
    bool matches;
};

// One side's end of a row: the peer's writer or this side's reader.
struct PairingEnd {
    TopicImpl* topic = nullptr;
    DataWriterImpl* w = nullptr;
    DataReaderImpl* r = nullptr;
    bool made() const { return w != nullptr || r != nullptr; }
    bool matched() const
    {
        return w != nullptr ? publicationMatched(w).current_count == 1 : subscriptionMatched(r).current_count == 1;
    }
    bool untouched() const
    {
        if (w != nullptr) return publicationMatched(w).total_count == 0;
        return subscriptionMatched(r).total_count == 0;
    }
};

// Each topic gets the listener when one is given: an inconsistency known at
// creation goes to it at once.
std::vector<PairingEnd> makePairings(Peer& p, const std::vector<Pairing>& rows, bool peer,
                                     TopicListenerImpl* l = nullptr)
{
    std::vector<PairingEnd> ends;
    for (const Pairing& row : rows) {
        PairingEnd e;
        e.topic = p.topic(row.topic.c_str(), peer ? row.peerType : "DDS_KeyedString", l);
        if (peer) {
            e.w = p.writer(e.topic, nullptr, p.publisher(row.peerPartitions));
        } else {
            e.r = p.reader(e.topic, nullptr, p.subscriber(row.ourPartitions));
        }
        ends.push_back(e);
    }
    return ends;
}

// Waits until the rows that match have matched, then expects the others
// untouched; on the peer's side, 0 or the number of the failed step.
int settle(const std::vector<Pairing>& rows, const std::vector<PairingEnd>& ends)
{
    for (const PairingEnd& e : ends) {
        if (!e.made()) return 1;
    }
    if (!waitUntil([&] {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].matches && !ends[i].matched()) return false;
            }
            return true;
        })) {
        return 2;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].matches && !ends[i].untouched()) return 3;
    }
    return 0;
}

DDS_InconsistentTopicStatus inconsistency(TopicImpl* t)
{
    return statusOf<DDS_InconsistentTopicStatus>(t, TopicGetInconsistentTopicStatus);
}

std::atomic<int> g_inconsistentCalls{0};

void countInconsistent(TopicImpl*, DDS_InconsistentTopicStatus*)
{
    ++g_inconsistentCalls;
}

TEST(SedpProcesses, AnotherTypeNameRaisesInconsistentTopicAndMatchesNothing)
{
    const std::vector<Pairing> rows = {
        {"sedp-types", "DDS_Bytes", {}, {}, false},
        {"sedp-types-control", "DDS_KeyedString", {}, {}, true},
    };
    g_inconsistentCalls = 0;
    TopicListenerImpl l;  // outlives the participant
    memset(&l, 0, sizeof l);
    l.m_on_inconsistent_topic = countInconsistent;
    acrossProcesses(
        omktest::kDomainSedpTypeNames,
        [&](Peer& p, const Channel& c) {
            const std::vector<PairingEnd> ends = makePairings(p, rows, true);
            // A second endpoint under the same other type name counts no more.
            if (p.writer(ends[0].topic) == nullptr) return 6;
            const int r = settle(rows, ends);
            if (r != 0) return r;
            const DDS_InconsistentTopicStatus s = inconsistency(ends[0].topic);
            if (s.total_count != 1 || inconsistency(ends[1].topic).total_count != 0) return 4;
            return c.send(kDone) ? 0 : 5;
        },
        [&](Peer& p, const Channel& c) {
            const std::vector<PairingEnd> ends = makePairings(p, rows, false, &l);
            EXPECT_EQ(0, settle(rows, ends));
            // The call comes after discovery let go of its locks, maybe after
            // the rows settled; a status read first would take the change.
            EXPECT_TRUE(waitUntil([] { return g_inconsistentCalls.load() > 0; })) << "the listener hears it";
            const DDS_InconsistentTopicStatus s = inconsistency(ends[0].topic);
            EXPECT_EQ(1, s.total_count);
            EXPECT_EQ(0, inconsistency(ends[1].topic).total_count);
            EXPECT_TRUE(c.expect(kDone, kStep)) << "the peer saw the same";
            EXPECT_EQ(1, g_inconsistentCalls.load()) << "the listener hears it once";
        });
}

TEST(SedpProcesses, OnlyEndpointsThatShareAPartitionMatch)
{
    // The last row matches: once it has, every row has been decided.
    const std::vector<Pairing> rows = {
        {"sedp-part-0", "DDS_KeyedString", {"red"}, {"blue"}, false},
        {"sedp-part-1", "DDS_KeyedString", {"red"}, {}, false},
        {"sedp-part-2", "DDS_KeyedString", {"red", "green"}, {"blue", "green"}, true},
        {"sedp-part-3", "DDS_KeyedString", {"r*"}, {"red"}, true},
        {"sedp-part-4", "DDS_KeyedString", {"red"}, {"red"}, true},
    };
    // Then the peer moves the first and the last writer's publisher to "blue":
    // the first pair meets, the last parts.
    auto afterMove = [&](size_t i) { return i == 0 || (i != rows.size() - 1 && rows[i].matches); };
    auto settled = [&](const std::vector<PairingEnd>& ends) {
        return waitUntil([&] {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (ends[i].matched() != afterMove(i)) return false;
            }
            return true;
        });
    };
    acrossProcesses(
        omktest::kDomainSedpPartitions,
        [&](Peer& p, const Channel& c) {
            const std::vector<PairingEnd> ends = makePairings(p, rows, true);
            const int r = settle(rows, ends);
            if (r != 0) return r;
            if (!c.send(kDone) || !c.expect(kGo, kStep)) return 5;
            for (size_t i : {(size_t)0, rows.size() - 1}) {
                DDS_PublisherQos q;
                DDS_DefaultPublisherQosInitial(&q);
                Peer::setPartitions(&q.partition.name, {"blue"});
                const DDS_ReturnCode_t rc = PublisherSetQos(DataWriterGetPublisher(ends[i].w), &q);
                DDS_PublisherQosDestroy(&q);
                if (rc != DDS_RETCODE_OK) return 6;
            }
            return settled(ends) && c.send(kDone) ? 0 : 7;
        },
        [&](Peer& p, const Channel& c) {
            const std::vector<PairingEnd> ends = makePairings(p, rows, false);
            EXPECT_EQ(0, settle(rows, ends));
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].matches, ends[i].matched()) << rows[i].topic;
            }
            ASSERT_TRUE(c.expect(kDone, kStep)) << "the peer did not see the same";
            ASSERT_TRUE(c.send(kGo));
            EXPECT_TRUE(settled(ends)) << "a partition change re-decides the matches";
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(afterMove(i), ends[i].matched()) << rows[i].topic;
                // Partitions that differ are no incompatible QoS.
                EXPECT_EQ(0, requestedIncompatible(ends[i].r).total_count) << rows[i].topic;
            }
            EXPECT_TRUE(c.expect(kDone, kStep)) << "the peer's writers did not follow";
        });
}

// ---- a deadline change that the reader refuses ----

struct DeadlineChange {
    const char* what;
    QN_UINT32 domain;
    bool writerChanges;  // the writer offers 1 s; else the reader asks for 50 ms
};

const QN_UINT32 kOfferedMs = 100, kRequestedMs = 500;

bool refusedForDeadline(const Incompatible& s)
{
    return s.total_count >= 1 && s.last_policy_id == DDS_DEADLINE_QOS_POLICY_ID;
}

DDS_ReturnCode_t setDeadline(DataWriterImpl* w, QN_UINT32 ms)
{
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    DDS_ReturnCode_t r = DataWriterGetQos(w, &q);
    q.deadline.period = DurationFromMillis(ms);
    if (r == DDS_RETCODE_OK) r = DataWriterSetQos(w, &q);
    DDS_DataWriterQosDestroy(&q);
    return r;
}

DDS_ReturnCode_t setDeadline(DataReaderImpl* rd, QN_UINT32 ms)
{
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DDS_ReturnCode_t r = DataReaderImplGetQos(rd, &q);
    q.deadline.period = DurationFromMillis(ms);
    if (r == DDS_RETCODE_OK) r = DataReaderImplSetQos(rd, &q);
    DDS_DataReaderQosDestroy(&q);
    return r;
}

// The changing side refuses, then takes its first deadline back: the pair
// matches again.
TEST(SedpProcesses, ADeadlineChangeTheReaderRefusesUnmatchesBothSides)
{
    const DeadlineChange changes[] = {
        {"the offered deadline grows past the requested one", omktest::kDomainSedpOfferedDeadline, true},
        {"the requested deadline falls below the offered one", omktest::kDomainSedpRequestedDeadline, false},
    };
    for (const DeadlineChange& d : changes) {
        SCOPED_TRACE(d.what);
        acrossProcesses(
            d.domain,
            [&](Peer& p, const Channel& c) {
                DataWriterImpl* w = p.writer(p.topic("sedp-deadline"), [](DDS_DataWriterQos& q) {
                    q.deadline.period = DurationFromMillis(kOfferedMs);
                });
                if (w == nullptr) return 1;
                if (!waitUntil([&] { return publicationMatched(w).current_count == 1; })) return 2;
                if (offeredIncompatible(w).total_count != 0) return 3;
                if (!c.send(kMatched) || !c.expect(kGo, kStep)) return 4;
                if (d.writerChanges && setDeadline(w, 1000) != DDS_RETCODE_OK) return 5;
                if (!waitUntil([&] { return publicationMatched(w).current_count == 0; })) return 6;
                if (!refusedForDeadline(offeredIncompatible(w))) return 7;
                if (!c.send(kDone) || !c.expect(kGo, kStep)) return 8;
                if (d.writerChanges && setDeadline(w, kOfferedMs) != DDS_RETCODE_OK) return 9;
                if (!waitUntil([&] { return publicationMatched(w).current_count == 1; })) return 10;
                if (publicationMatched(w).total_count != 2) return 11;
                return c.send(kDone) ? 0 : 12;
            },
            [&](Peer& p, const Channel& c) {
                DataReaderImpl* r = p.reader(p.topic("sedp-deadline"), [](DDS_DataReaderQos& q) {
                    q.deadline.period = DurationFromMillis(kRequestedMs);
                });
                ASSERT_NE(nullptr, r);
                ASSERT_TRUE(c.expect(kMatched, kStep)) << "the writer did not match";
                ASSERT_TRUE(waitUntil([&] { return subscriptionMatched(r).current_count == 1; }));
                EXPECT_EQ(0, requestedIncompatible(r).total_count);
                if (!d.writerChanges) {
                    EXPECT_EQ(DDS_RETCODE_OK, setDeadline(r, 50));
                }
                ASSERT_TRUE(c.send(kGo));
                EXPECT_TRUE(waitUntil([&] { return subscriptionMatched(r).current_count == 0; }));
                EXPECT_TRUE(refusedForDeadline(requestedIncompatible(r)));
                EXPECT_EQ(1, subscriptionMatched(r).total_count);
                ASSERT_TRUE(c.expect(kDone, kStep)) << "the writer's count did not fall to 0";
                if (!d.writerChanges) {
                    EXPECT_EQ(DDS_RETCODE_OK, setDeadline(r, kRequestedMs));
                }
                ASSERT_TRUE(c.send(kGo));
                EXPECT_TRUE(waitUntil([&] { return subscriptionMatched(r).current_count == 1; }));
                EXPECT_EQ(2, subscriptionMatched(r).total_count);
                EXPECT_TRUE(c.expect(kDone, kStep)) << "the writer did not match again";
            });
    }
}

// ---- a late transient-local reader ----

const int kHistoryWritten = 10, kHistoryDepth = 3;

std::vector<long> takeValues(DataReaderImpl* r)
{
    std::vector<long> v;
    takeOnLoan(r, [&](const DDS_KeyedString& s) { v.push_back(strtol(s.value, nullptr, 10)); });
    return v;
}

struct LateJoin {
    const char* what;
    QN_UINT32 domain;
    bool earlyReader;  // a reader took and acknowledged every sample as it was written
};

TEST(SedpProcesses, ALateTransientLocalReaderGetsTheKeptHistory)
{
    const LateJoin cases[] = {
        {"written before any reader", omktest::kDomainSedpLateJoiner, false},
        {"written to a reader that acknowledged it all", omktest::kDomainSedpLateJoinerAfterAcks, true},
    };
    auto readerQos = [](DDS_DurabilityQosPolicyKind durability) {
        return [durability](DDS_DataReaderQos& q) {
            q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            q.durability.kind = durability;
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        };
    };
    for (const LateJoin& lj : cases) {
        SCOPED_TRACE(lj.what);
        const QN_UINT32 early = lj.earlyReader ? 1 : 0;
        acrossProcesses(
            lj.domain,
            [&](Peer& p, const Channel& c) {
                DataWriterImpl* w = p.writer(p.topic("sedp-history"), [](DDS_DataWriterQos& q) {
                    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
                    q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
                    q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
                    q.history.depth = kHistoryDepth;
                    q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(50);
                });
                if (w == nullptr) return 1;
                if (!waitUntil([&] { return publicationMatched(w).current_count == early; })) return 2;
                // The early reader must know the writer too, or it drops what the history no longer keeps.
                if (early != 0 && !c.expect('r', kStep)) return 9;
                DDS_KeyedString s;
                std::string value;
                for (long i = 0; i < kHistoryWritten; ++i) {
                    keyedSample(s, value, i);
                    if (DataWriterWrite(w, &s, &DDS_HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 3;
                }
                const DDS_Duration_t ackWait = DurationFromMillis(10000);
                if (DataWriterWaitForAcknowledgments(w, &ackWait) != DDS_RETCODE_OK) return 4;
                if (!c.send('w')) return 5;
                // The late readers too, then everything they were given acknowledged.
                if (!waitUntil([&] { return publicationMatched(w).current_count == early + 2; })) return 6;
                if (DataWriterWaitForAcknowledgments(w, &ackWait) != DDS_RETCODE_OK) return 7;
                return c.send(kDone) ? 0 : 8;
            },
            [&](Peer& p, const Channel& c) {
                TopicImpl* t = p.topic("sedp-history");
                DataReaderImpl* first = lj.earlyReader ? p.reader(t, readerQos(DDS_VOLATILE_DURABILITY_QOS)) : nullptr;
                ASSERT_EQ(lj.earlyReader, first != nullptr);
                if (first != nullptr) {
                    ASSERT_TRUE(waitUntil([&] { return subscriptionMatched(first).current_count == 1; }));
                    ASSERT_TRUE(c.send('r'));
                }
                ASSERT_TRUE(c.expect('w', kStep)) << "the writer did not write";
                DataReaderImpl* late = p.reader(t, readerQos(DDS_TRANSIENT_LOCAL_DURABILITY_QOS));
                DataReaderImpl* volatileOne = p.reader(t, readerQos(DDS_VOLATILE_DURABILITY_QOS));
                ASSERT_TRUE(late && volatileOne);
                ASSERT_TRUE(c.expect(kDone, kStep)) << "the history was not acknowledged";
                std::vector<long> got;
                EXPECT_TRUE(waitUntil([&] {
                    const std::vector<long> more = takeValues(late);
                    got.insert(got.end(), more.begin(), more.end());
                    return got.size() >= (size_t)kHistoryDepth;
                }));
                const std::vector<long> more = takeValues(late), none = takeValues(volatileOne);
                got.insert(got.end(), more.begin(), more.end());
                EXPECT_EQ(std::vector<long>({7, 8, 9}), got) << "exactly the last samples the writer keeps";
                EXPECT_TRUE(none.empty()) << "a volatile reader gets no history: " << ::testing::PrintToString(none);
                if (first != nullptr) {
                    EXPECT_EQ(std::vector<long>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), takeValues(first));
                }
            });
    }
}

}  // namespace
