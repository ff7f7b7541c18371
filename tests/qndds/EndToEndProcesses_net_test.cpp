// Two processes on loopback, through the C++ classes alone: a forked writer
// process and readers in the test process exchange DDS_Bytes and
// DDS_KeyedString streams (side by side, one topic each) best-effort and
// reliable, also under seeded receive loss, large samples that travel as
// fragments, and the instance states a dispose and an unregister leave
// behind. Every wait is bounded; the child is always reaped.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "NetTestSupport.h"
#include "PeerProcess.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QosTestSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"
#include "Subscriber.h"
#include "Topic.h"
#include "UdpFaultHook.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;


// Tokens between the two processes.
constexpr char kMatched = 'm', kGo = 'g', kDone = 'd', kQuit = 'q';

// A sample's stream index and contents, per builtin type. The first bytes of
// every payload carry the index; the rest is a pattern derived from it, so a
// sample assembled from the wrong fragments fails its check.
inline char patternByte(QN_UINT32 index, size_t at)
{
    return static_cast<char>('a' + (index * 7 + at * 13) % 26);
}

struct BytesType {
    typedef DDS_Bytes T;
    typedef DDS_BytesSeq Seq;
    static DDS::TypeSupport* support() { return DDS::BytesTypeSupport::get_instance(); }
    static const char* name() { return "DDS_Bytes"; }
    // Fills buf with sample index of size bytes and lends it to s.
    static void fill(T& s, std::vector<char>& buf, QN_UINT32 index, size_t size, const char*)
    {
        buf.resize(size < 4 ? 4 : size);
        memcpy(buf.data(), &index, 4);
        for (size_t i = 4; i < buf.size(); ++i) buf[i] = patternByte(index, i);
        s.value.unloan();
        s.value.loan_contiguous(reinterpret_cast<DDS_Octet*>(buf.data()), (DDS_ULong)buf.size(), (DDS_ULong)buf.size());
    }
    static void release(T& s) { s.value.unloan(); }
    static size_t length(size_t size) { return size < 4 ? 4 : size; }
    // The index, or -1 when the contents do not match it; len gets the length.
    static long long check(const T& s, size_t& len)
    {
        const DDS_ULong n = s.value.length();
        len = n;
        if (n < 4) return -1;
        const char* p = reinterpret_cast<const char*>(s.value.get_contiguous_buffer());
        QN_UINT32 index = 0;
        memcpy(&index, p, 4);
        for (size_t i = 4; i < n; ++i) {
            if (p[i] != patternByte(index, i)) return -1;
        }
        return index;
    }
};

struct KeyedStringType {
    typedef DDS_KeyedString T;
    typedef DDS_KeyedStringSeq Seq;
    static DDS::TypeSupport* support() { return DDS::KeyedStringTypeSupport::get_instance(); }
    static const char* name() { return "DDS_KeyedString"; }
    static void fill(T& s, std::vector<char>& buf, QN_UINT32 index, size_t size, const char* key)
    {
        const size_t len = size < 10 ? 10 : size;
        buf.resize(len + 1);
        snprintf(buf.data(), buf.size(), "%09u", index);
        buf[9] = ':';
        for (size_t i = 10; i < len; ++i) buf[i] = patternByte(index, i);
        buf[len] = '\0';
        s.key = const_cast<char*>(key);
        s.value = buf.data();
    }
    static void release(T& s) { s.key = s.value = nullptr; }
    static size_t length(size_t size) { return size < 10 ? 10 : size; }
    static long long check(const T& s, size_t& len)
    {
        len = s.value != nullptr ? strlen(s.value) : 0;
        if (len < 10 || s.value[9] != ':') return -1;
        char* end = nullptr;
        const long long index = strtoll(s.value, &end, 10);
        if (end != s.value + 9) return -1;
        for (size_t i = 10; i < len; ++i) {
            if (s.value[i] != patternByte((QN_UINT32)index, i)) return -1;
        }
        return index;
    }
};

// One side's participant on the factory singleton; the destructor deletes
// it and the factory, so the next test may fork again with no DDS thread left.
struct Side {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    bool open(QN_UINT32 domain)
    {
        if (omktest::StartQuietFactory("e2e-processes") == nullptr) return false;
        f = DDS::DomainParticipantFactory::get_instance();
        dp = f ? f->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE)
               : nullptr;
        pub = dp ? dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        sub = dp ? dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        return pub != nullptr && sub != nullptr;
    }
    DDS::Topic* topic(const std::string& name, DDS::TypeSupport* ts)
    {
        return dp->create_topic_w_type_support(name.c_str(), ts, DDS::TOPIC_QOS_DEFAULT, nullptr,
                                               DDS::STATUS_MASK_NONE);
    }
    ~Side()
    {
        if (dp != nullptr) {
            dp->delete_contained_entities();
            f->delete_participant(dp);
        }
        if (f != nullptr) DDS::DomainParticipantFactory::finalize_instance();
    }
};

enum Kind { kBytes, kKeyed };

struct Stream {
    const char* what;
    Kind kind;
    bool reliable;
    QN_UINT32 count;
    std::vector<size_t> sizes;  // sample i has sizes[i % sizes.size()] bytes
    QN_INT32 batch;             // samples per DATA_BATCH; 0 sends each alone
    QN_INT32 history = 1024;    // the writer's max_samples and max_samples_per_instance
};

void applyReliability(DDS_ReliabilityQosPolicy& r, DDS_HistoryQosPolicy& h, bool reliable)
{
    r.kind = reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
    r.max_blocking_time = DurationFromMillis(10000);
    h.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

bool waitFor(milliseconds limit, const std::function<bool()>& cond)
{
    return omktest::waitUntil(cond, limit, milliseconds(2));
}

std::string topicOf(const Stream& st, size_t row)
{
    return std::string("e2e-") + (st.kind == kBytes ? "bytes-" : "keyed-") + std::to_string(row);
}

// The writer of one stream in the writer process.
struct StreamWriter {
    virtual ~StreamWriter() {}
    virtual bool matched() = 0;
    // 0, or the number of the step that failed.
    virtual int run() = 0;
};

template <class Ty>
struct TypedStreamWriter : StreamWriter {
    const Stream& st;
    DDS::QNDDSDataWriter<typename Ty::T>* w = nullptr;
    TypedStreamWriter(Side& side, const Stream& s, size_t row) : st(s)
    {
        DDS::Topic* t = side.topic(topicOf(s, row), Ty::support());
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        applyReliability(q.reliability, q.history, s.reliable);
        // A bounded history: writes wait for acknowledgements once it is full.
        q.resource_limits.max_samples = s.history;
        q.resource_limits.max_samples_per_instance = s.history;
        q.history.depth = s.history;
        q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(50);
        if (s.batch > 0) {
            q.batch.enable = DDS_BOOLEAN_TRUE;
            q.batch.max_samples = s.batch;
            q.batch.max_data_bytes = 64 * 1024;
            q.batch.max_flush_delay = DurationFromMillis(10);
        }
        if (t != nullptr) {
            w = dynamic_cast<DDS::QNDDSDataWriter<typename Ty::T>*>(
                side.pub->create_datawriter(t, q, nullptr, DDS::STATUS_MASK_NONE));
        }
        DDS_DataWriterQosDestroy(&q);
    }
    bool matched() override
    {
        DDS_PublicationMatchedStatus m = {};
        return w != nullptr && w->get_publication_matched_status(m) == DDS_RETCODE_OK && m.current_count >= 1;
    }
    int run() override
    {
        typename Ty::T s;
        std::vector<char> buf;
        for (QN_UINT32 i = 0; i < st.count; ++i) {
            Ty::fill(s, buf, i, st.sizes[i % st.sizes.size()], "e2e");
            const DDS_ReturnCode_t rc = w->write(s, DDS::HANDLE_NIL_NATIVE);
            if (rc != DDS_RETCODE_OK) {
                fprintf(stderr, "writer: write %u of %s returned %d\n", i, st.what, rc);
                Ty::release(s);
                return 20;
            }
        }
        Ty::release(s);
        return st.reliable && w->wait_for_acknowledgments(DurationFromMillis(omktest::kRunLimit.count())) != DDS_RETCODE_OK
                   ? 21
                   : 0;
    }
};

std::unique_ptr<StreamWriter> makeWriter(Side& side, const Stream& st, size_t row)
{
    if (st.kind == kBytes) return std::unique_ptr<StreamWriter>(new TypedStreamWriter<BytesType>(side, st, row));
    return std::unique_ptr<StreamWriter>(new TypedStreamWriter<KeyedStringType>(side, st, row));
}

// The writer process: matches every stream, waits for the go, writes the
// streams side by side (acknowledged when reliable), says done and waits to
// be let go. Exit status 0, or the number of the step that failed.
int writeStreams(const omktest::PeerProcess::Channel& ch, QN_UINT32 domain, const std::vector<Stream>& streams)
{
    Side side;
    if (!side.open(domain)) return 10;
    std::vector<std::unique_ptr<StreamWriter>> writers;
    for (size_t i = 0; i < streams.size(); ++i) writers.push_back(makeWriter(side, streams[i], i));
    const bool matched = waitFor(milliseconds(10000), [&] {
        for (auto& w : writers) {
            if (!w->matched()) return false;
        }
        return true;
    });
    if (!matched) {
        ch.send('x');
        return 11;
    }
    ch.send(kMatched);
    if (!ch.expect(kGo, milliseconds(15000))) return 12;
    std::vector<int> results(writers.size(), -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < writers.size(); ++i) threads.emplace_back([&, i] { results[i] = writers[i]->run(); });
    for (std::thread& t : threads) t.join();
    for (int r : results) {
        if (r != 0) return r;
    }
    ch.send(kDone);
    return ch.expect(kQuit, omktest::kRunLimit) ? 0 : 13;
}

struct Received {
    QN_UINT32 samples = 0;
    QN_UINT32 duplicatesOrBackwards = 0;
    QN_UINT32 gaps = 0;
    QN_UINT32 badContents = 0;
    long long last = -1;
    double seconds = 0;
};

// The reader of one stream in the test process.
struct StreamReader {
    virtual ~StreamReader() {}
    virtual bool matched() = 0;
    // Takes what is there; false when there was nothing.
    virtual bool take(Received& got) = 0;
};

template <class Ty>
struct TypedStreamReader : StreamReader {
    const Stream& st;
    DDS::QNDDSDataReader<typename Ty::T, typename Ty::Seq>* r = nullptr;
    TypedStreamReader(Side& side, const Stream& s, size_t row, bool lossy) : st(s)
    {
        DDS::Topic* t = side.topic(topicOf(s, row), Ty::support());
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        applyReliability(q.reliability, q.history, s.reliable);
        // A whole set per ACKNACK, so that the repair of a lossy stream keeps
        // up with it (64 by default).
        if (lossy) qostest::addProperty(&q.property.value, "sysctl.dr.max_nack_sample_num", "256", false);
        if (t != nullptr) {
            r = dynamic_cast<DDS::QNDDSDataReader<typename Ty::T, typename Ty::Seq>*>(
                side.sub->create_datareader(t, q, nullptr, DDS::STATUS_MASK_NONE));
        }
        DDS_DataReaderQosDestroy(&q);
    }
    bool matched() override
    {
        DDS_SubscriptionMatchedStatus m = {};
        return r != nullptr && r->get_subscription_matched_status(m) == DDS_RETCODE_OK && m.current_count >= 1;
    }
    bool take(Received& got) override
    {
        typename Ty::Seq data;
        DDS_SampleInfoSeq infos;
        if (r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return false;
        }
        for (DDS_ULong i = 0; i < data.length(); ++i) {
            if (!infos[i].valid_data) continue;
            size_t len = 0;
            const long long at = Ty::check(data[i], len);
            if (at < 0 || len != Ty::length(st.sizes[(size_t)at % st.sizes.size()])) {
                ++got.badContents;
            } else if (at <= got.last) {
                ++got.duplicatesOrBackwards;
            } else {
                if (at != got.last + 1) ++got.gaps;
                got.last = at;
                ++got.samples;
            }
        }
        r->return_loan(data, infos);
        return true;
    }
};

std::unique_ptr<StreamReader> makeReader(Side& side, const Stream& st, size_t row, bool lossy)
{
    if (st.kind == kBytes) {
        return std::unique_ptr<StreamReader>(new TypedStreamReader<BytesType>(side, st, row, lossy));
    }
    return std::unique_ptr<StreamReader>(new TypedStreamReader<KeyedStringType>(side, st, row, lossy));
}

// Runs the streams from a forked writer process to readers in this one; with
// a drop share, this process drops that share of the datagrams it receives
// and delivers 2 % twice and 2 % after the next one. What each reader got,
// in the order of the streams.
std::vector<Received> exchange(const std::vector<Stream>& streams, double drop)
{
    std::vector<Received> got(streams.size());
    const QN_UINT32 domain = omktest::kDomainEndToEndProcesses;
    if (nettest::taskCount() > nettest::kOwnThreads) {
        ADD_FAILURE() << "a DDS thread is left from before: the fork would copy a torn state";
        return got;
    }
    omktest::PeerProcess child;
    fflush(nullptr);  // the child must not inherit and repeat unwritten output
    if (!child.start([&](const omktest::PeerProcess::Channel& ch) { return writeStreams(ch, domain, streams); })) {
        ADD_FAILURE() << "fork";
        return got;
    }
    {
        // On before the receive threads start, so it applies to all of them.
        std::unique_ptr<omktest::UdpFaults> faults;
        if (drop > 0) faults.reset(new omktest::UdpFaults(drop, 0.02, 0.02, 67));
        Side side;
        EXPECT_TRUE(side.open(domain));
        std::vector<std::unique_ptr<StreamReader>> readers;
        for (size_t i = 0; side.sub != nullptr && i < streams.size(); ++i) {
            readers.push_back(makeReader(side, streams[i], i, drop > 0));
        }
        const char first = child.channel().receive(milliseconds(15000));
        const bool matched = first == kMatched && readers.size() == streams.size() &&
                             waitFor(milliseconds(5000), [&] {
                                 for (auto& r : readers) {
                                     if (!r->matched()) return false;
                                 }
                                 return true;
                             });
        EXPECT_TRUE(matched) << "the writer process sent '" << first << "'";
        if (matched && child.channel().send(kGo)) {
            // Bounded by progress: a starved machine is slow, a lost sample stalls.
            const Clock::time_point start = Clock::now(), end = start + omktest::kRunLimit;
            std::vector<Clock::time_point> lastArrival(streams.size(), start);
            Clock::time_point progress = start;
            bool writerDone = false;
            while (Clock::now() < end && Clock::now() - progress < omktest::kStallLimit) {
                bool any = false, complete = true, quiet = true;
                for (size_t i = 0; i < readers.size(); ++i) {
                    if (readers[i]->take(got[i])) {
                        any = true;
                        lastArrival[i] = progress = Clock::now();
                    }
                    complete = complete && got[i].samples == streams[i].count;
                    // Best effort: once the writer is done, a quiet spell ends the stream.
                    quiet = quiet && (got[i].samples == streams[i].count ||
                                      (!streams[i].reliable && Clock::now() - lastArrival[i] > milliseconds(500)));
                }
                if (complete || (writerDone && quiet)) break;
                if (!writerDone && child.channel().receive(milliseconds(0)) == kDone) writerDone = true;
                if (!any) std::this_thread::sleep_for(milliseconds(1));
            }
            for (size_t i = 0; i < streams.size(); ++i) {
                got[i].seconds = std::chrono::duration<double>(lastArrival[i] - start).count();
            }
        }
        child.channel().send(kQuit);
    }
    EXPECT_EQ(0, child.reap(milliseconds(20000))) << "the writer process failed";
    for (size_t i = 0; i < streams.size(); ++i) {
        const Received& g = got[i];
        printf("[ stream   ] %s: %u of %u in %.2f s (%.0f samples/s), %u gaps\n", streams[i].what, g.samples,
               streams[i].count, g.seconds, g.seconds > 0 ? g.samples / g.seconds : 0.0, g.gaps);
    }
    return got;
}

void expectEveryOneOnceInOrder(const std::vector<Stream>& streams, const std::vector<Received>& got)
{
    for (size_t i = 0; i < streams.size(); ++i) {
        const char* what = streams[i].what;
        if (streams[i].reliable) {
            EXPECT_EQ(streams[i].count, got[i].samples) << what;
            EXPECT_EQ(0u, got[i].gaps) << what;
        } else {
            EXPECT_GT(got[i].samples, 0u) << what;  // best effort may lose, never repeat or reorder
        }
        EXPECT_EQ(0u, got[i].duplicatesOrBackwards) << what;
        EXPECT_EQ(0u, got[i].badContents) << what;
    }
}

const QN_UINT32 kStream = 100000;

TEST(EndToEndProcesses, BestEffortStreamsArriveInIncreasingOrderWithoutDuplicates)
{
    const std::vector<Stream> streams = {
        {"best-effort DDS_Bytes", kBytes, false, kStream, {32}, 0},
        {"best-effort DDS_KeyedString", kKeyed, false, kStream, {32}, 0},
    };
    expectEveryOneOnceInOrder(streams, exchange(streams, 0.0));
}

TEST(EndToEndProcesses, ReliableStreamsDeliverEverySampleOnceInOrder)
{
    const std::vector<Stream> streams = {
        {"reliable DDS_Bytes in batches of 30", kBytes, true, kStream, {32}, 30},
        {"reliable DDS_KeyedString", kKeyed, true, kStream, {32}, 0},
    };
    expectEveryOneOnceInOrder(streams, exchange(streams, 0.0));
}

// The batched stream ends in a partial batch that the flush timer sends:
// its last sample must be acknowledged too, or the writer waits for ever.
TEST(EndToEndProcesses, ReliableKeepAllRepairsTenPercentReceiveLoss)
{
    const std::vector<Stream> streams = {
        {"reliable DDS_Bytes in batches of 30, 10 % dropped", kBytes, true, kStream, {32}, 30},
        {"reliable DDS_KeyedString, 10 % dropped", kKeyed, true, kStream, {32}, 0},
    };
    expectEveryOneOnceInOrder(streams, exchange(streams, 0.1));
}

// A KEEP_ALL history of ten: every write past the tenth waits for the
// reader's acknowledgements, which the writer asks for while its history
// fills; none of the 100,000 writes times out and nothing is lost.
TEST(EndToEndProcesses, ReliableKeepAllOfTenNeverWaitsOutItsBlockingTime)
{
    const std::vector<Stream> streams = {
        {"reliable DDS_Bytes, KEEP_ALL history of 10", kBytes, true, kStream, {32}, 0, 10},
    };
    expectEveryOneOnceInOrder(streams, exchange(streams, 0.0));
}

// 70,000 B and 200 KB samples travel as fragments; each is reassembled with
// its contents, between small ones, with and without loss.
TEST(EndToEndProcesses, LargeSamplesReassembleWithTheirContents)
{
    const std::vector<size_t> sizes = {5, 70000, 200 * 1024};
    const std::vector<Stream> streams = {
        {"5 B, 70,000 B, 200 KB DDS_Bytes", kBytes, true, 30, sizes, 0},
        {"5 B, 70,000 B, 200 KB DDS_KeyedString", kKeyed, true, 30, sizes, 0},
        {"5 B, 70,000 B, 200 KB DDS_Bytes best-effort", kBytes, false, 30, sizes, 0},
    };
    expectEveryOneOnceInOrder(streams, exchange(streams, 0.0));
    const std::vector<Stream> lossy = {
        {"5 B, 70,000 B, 200 KB DDS_Bytes, 10 % dropped", kBytes, true, 30, sizes, 0},
        {"5 B, 70,000 B, 200 KB DDS_KeyedString, 10 % dropped", kKeyed, true, 30, sizes, 0},
    };
    expectEveryOneOnceInOrder(lossy, exchange(lossy, 0.1));
}

// The writer process of the instance test: writes one sample of each key,
// disposes the first instance and unregisters the second (without the
// automatic dispose), then stays alive until let go, so that only the
// unregistration can leave the second without writers.
int disposeAndUnregister(const omktest::PeerProcess::Channel& ch, QN_UINT32 domain)
{
    Side side;
    if (!side.open(domain)) return 10;
    DDS::Topic* t = side.topic("e2e-instances", KeyedStringType::support());
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.writer_data_lifecycle.autodispose_unregistered_instances = DDS_BOOLEAN_FALSE;
    auto* w = t ? dynamic_cast<DDS::QNDDSDataWriter<DDS_KeyedString>*>(
                      side.pub->create_datawriter(t, q, nullptr, DDS::STATUS_MASK_NONE))
                : nullptr;
    DDS_DataWriterQosDestroy(&q);
    DDS_PublicationMatchedStatus m = {};
    if (w == nullptr || !waitFor(milliseconds(10000), [&] {
            return w->get_publication_matched_status(m) == DDS_RETCODE_OK && m.current_count >= 1;
        })) {
        ch.send('x');
        return 11;
    }
    ch.send(kMatched);
    if (!ch.expect(kGo, milliseconds(15000))) return 12;
    char disposed[] = "disposed", unregistered[] = "unregistered", value[] = "v";
    DDS_KeyedString a = {disposed, value}, b = {unregistered, value};
    if (w->write(a, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK || w->write(b, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) {
        return 13;
    }
    if (w->dispose(a, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 14;
    if (w->unregister_instance(b, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) return 15;
    if (w->wait_for_acknowledgments(DurationFromMillis(10000)) != DDS_RETCODE_OK) return 16;
    ch.send(kDone);
    return ch.expect(kQuit, milliseconds(30000)) ? 0 : 17;
}

TEST(EndToEndProcesses, DisposeAndUnregisterReachTheReaderAsInstanceStates)
{
    const QN_UINT32 domain = omktest::kDomainEndToEndProcesses;
    ASSERT_LE(nettest::taskCount(), nettest::kOwnThreads) << "a DDS thread is left from before: the fork would copy a torn state";
    omktest::PeerProcess child;
    fflush(nullptr);
    ASSERT_TRUE(child.start([&](const omktest::PeerProcess::Channel& ch) { return disposeAndUnregister(ch, domain); }));
    std::string states;
    {
        Side side;
        ASSERT_TRUE(side.open(domain));
        DDS::Topic* t = side.topic("e2e-instances", KeyedStringType::support());
        DDS_DataReaderQos q;
        DDS_DefaultDataReaderQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        auto* r = t ? dynamic_cast<DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq>*>(
                          side.sub->create_datareader(t, q, nullptr, DDS::STATUS_MASK_NONE))
                    : nullptr;
        DDS_DataReaderQosDestroy(&q);
        ASSERT_NE(nullptr, r);
        const char first = child.channel().receive(milliseconds(15000));
        DDS_SubscriptionMatchedStatus m = {};
        ASSERT_TRUE(first == kMatched && waitFor(milliseconds(5000), [&] {
                        return r->get_subscription_matched_status(m) == DDS_RETCODE_OK && m.current_count >= 1;
                    }))
            << "the writer process sent '" << first << "'";
        ASSERT_TRUE(child.channel().send(kGo));
        // The instance state each key shows in the samples read so far.
        DDS_InstanceStateKind disposed = DDS_ALIVE_INSTANCE_STATE, unregistered = DDS_ALIVE_INSTANCE_STATE;
        const bool reached = waitFor(milliseconds(10000), [&] {
            DDS_KeyedStringSeq data;
            DDS_SampleInfoSeq infos;
            if (r->read(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
                DDS_RETCODE_OK) {
                // Read keeps the written samples: their keys name the instances.
                DDS_InstanceHandle_t hd = DDS::HANDLE_NIL_NATIVE, hu = DDS::HANDLE_NIL_NATIVE;
                for (DDS_ULong i = 0; i < data.length(); ++i) {
                    if (!infos[i].valid_data || data[i].key == nullptr) continue;
                    if (strcmp(data[i].key, "disposed") == 0) hd = infos[i].instance_handle;
                    if (strcmp(data[i].key, "unregistered") == 0) hu = infos[i].instance_handle;
                }
                for (DDS_ULong i = 0; i < data.length(); ++i) {
                    if (memcmp(&infos[i].instance_handle, &hd, sizeof(hd)) == 0) disposed = infos[i].instance_state;
                    if (memcmp(&infos[i].instance_handle, &hu, sizeof(hu)) == 0) {
                        unregistered = infos[i].instance_state;
                    }
                }
                r->return_loan(data, infos);
            }
            return disposed == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE &&
                   unregistered == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
        });
        EXPECT_TRUE(reached) << "disposed instance " << disposed << ", unregistered instance " << unregistered;
        EXPECT_TRUE(child.channel().expect(kDone, milliseconds(10000)));
        child.channel().send(kQuit);
    }
    EXPECT_EQ(0, child.reap(milliseconds(20000))) << "the writer process failed";
}

// A writer process that dies mid-stream must fail the test, not end it: a
// token to a peer that has gone fails.
TEST(EndToEndProcesses, TokenToAPeerThatEndedFails)
{
    omktest::PeerProcess child;
    ASSERT_TRUE(child.start([](const omktest::PeerProcess::Channel&) { return 3; }));
    EXPECT_EQ(0, child.channel().receive(milliseconds(5000)));  // closed, nothing sent
    EXPECT_FALSE(child.channel().send(kQuit));
    EXPECT_EQ(3, child.reap(milliseconds(5000)));
}

}  // namespace
