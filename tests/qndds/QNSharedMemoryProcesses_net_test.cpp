// Two processes on one host whose participants offer shared memory beside
// UDP: a forked writer process streams DDS_Bytes to readers in the test
// process. Samples, heartbeats and acknowledgements all go over the
// shared-memory links, so the namespace's UDP counters move only with
// discovery traffic; the streams also complete when the shared-memory
// receive thread drops a tenth of what it takes. Every wait is bounded and
// the child is always reaped.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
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
#include "QNSharedMemory.h"
#include "QosTestSupport.h"
#include "SharedMemoryHost.h"
#include "Subscriber.h"
#include "TestSupport.h"
#include "Topic.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One-byte messages in the order of a run: the writer process sends kMatched, the test answers
// kGo, the writer sends kDone once its samples are acknowledged, and the test ends it with kQuit.
constexpr char kMatched = 'm', kGo = 'g', kDone = 'd', kQuit = 'q';

struct Stream {
    const char* topic;
    QN_UINT32 count;
    // Must be at least 4, because the first four bytes of a payload carry the index.
    size_t size;
};

// Each payload starts with its index; the rest is a pattern of it.
inline char patternByte(QN_UINT32 index, size_t at)
{
    // The factor 13 adds 0 at even offsets and 13 at odd ones, so a payload alternates between two
    // letters chosen by its index. For index 1 these are 'h' (7) at even offsets and 'u' (20) at
    // odd ones.
    return static_cast<char>('a' + (index * 7 + at * 13) % 26);
}

// The namespace's UDP datagrams sent and received so far (/proc/net/snmp).
long long udpDatagrams()
{
    std::ifstream f("/proc/net/snmp");
    std::string names, values;
    while (std::getline(f, names)) {
        // The file has two lines that start with "Udp:", first the column names and then the
        // values. Matching at position 0 with the colon keeps UdpLite out.
        if (names.rfind("Udp:", 0) == 0 && std::getline(f, values)) break;
    }
    std::istringstream n(names), v(values);
    std::string name, value;
    long long total = 0;
    // Walks the two lines column by column, so a value is found by its name and not by a fixed
    // position.
    while (n >> name && v >> value) {
        if (name == "InDatagrams" || name == "OutDatagrams") total += std::stoll(value);
    }
    return total;
}

// One participant that receives user traffic over UDP and shared memory.
struct Side {
    // The pointers start as null so that the destructor can clean up after an open that stopped
    // halfway.
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    bool open(QN_UINT32 domain)
    {
        if (omktest::StartQuietFactory("shmem-processes") == nullptr) return false;
        f = DDS::DomainParticipantFactory::get_instance();
        if (f == nullptr) return false;
        DDS_DomainParticipantQos q;
        DDS_DefaultDomainParticipantQosInitial(&q);
        // Starts from the factory's defaults and then adds shared memory, so the other settings
        // stay as the factory has them.
        if (f->get_default_participant_qos(q) != DDS_RETCODE_OK) return false;
        if (!omktest::offerSharedMemory(&q)) return false;
        dp = f->create_participant(domain, q, nullptr, DDS::STATUS_MASK_NONE);
        DDS_DomainParticipantQosDestroy(&q);
        // A missing participant carries through as null publisher and subscriber, so the one check
        // at the end covers all three.
        pub = dp ? dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        sub = dp ? dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
        return pub != nullptr && sub != nullptr;
    }
    DDS::Topic* topic(const char* name)
    {
        return dp->create_topic_w_type_support(name, DDS::BytesTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                               nullptr, DDS::STATUS_MASK_NONE);
    }
    ~Side()
    {
        // The order matters: a participant cannot be deleted while it still contains entities, and
        // the factory goes last. A set dp implies a set f, as open creates the one from the other.
        if (dp != nullptr) {
            dp->delete_contained_entities();
            f->delete_participant(dp);
        }
        if (f != nullptr) DDS::DomainParticipantFactory::finalize_instance();
    }
};

bool waitFor(milliseconds limit, const std::function<bool()>& cond)
{
    return omktest::waitUntil(cond, limit, milliseconds(2));
}

// The writer process: one reliable writer per stream, written side by side
// once every writer has its readers, each waiting for its acknowledgements.
int writeStreams(const omktest::PeerProcess::Channel& ch, QN_UINT32 domain, const std::vector<Stream>& streams,
                 const std::vector<QN_UINT32>& readersPerStream)
{
    Side side;
    // Each kind of failure returns its own number: 10 to 14 for setup and the exchange of
    // messages, 20 and 21 for the streaming itself.
    if (!side.open(domain)) return 10;
    std::vector<DDS::QNDDSDataWriter<DDS_Bytes>*> writers;
    for (const Stream& st : streams) {
        DDS::Topic* t = side.topic(st.topic);
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.reliability.max_blocking_time = DurationFromMillis(10000);
        // With all history kept and room for 1024 samples, a write waits for acknowledged samples
        // to make room. This is the longest such a wait may last, 10 s, before the write fails.
        q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        q.resource_limits.max_samples = 1024;
        q.resource_limits.max_samples_per_instance = 1024;
        q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromMillis(50);
        // A failed creation and a writer of another type both end up as null here, and the check
        // after the QoS is destroyed catches either.
        writers.push_back(t ? dynamic_cast<DDS::QNDDSDataWriter<DDS_Bytes>*>(
                                  side.pub->create_datawriter(t, q, nullptr, DDS::STATUS_MASK_NONE))
                            : nullptr);
        DDS_DataWriterQosDestroy(&q);
        if (writers.back() == nullptr) return 11;
    }
    // Each writer waits for its own number of readers. With rows on streams 0, 1 and 0, the first
    // writer needs two matches and the second one.
    const bool matched = waitFor(milliseconds(15000), [&] {
        for (size_t i = 0; i < writers.size(); ++i) {
            DDS_PublicationMatchedStatus m = {};
            if (writers[i]->get_publication_matched_status(m) != DDS_RETCODE_OK ||
                m.current_count < readersPerStream[i]) {
                return false;
            }
        }
        return true;
    });
    if (!matched) {
        // Tells the test process at once that matching failed, so it need not wait for its own
        // time limit.
        ch.send('x');
        return 12;
    }
    ch.send(kMatched);
    if (!ch.expect(kGo, milliseconds(15000))) return 13;
    // Each thread writes to its own element, so no lock is needed, and the values are read after
    // the threads are joined.
    std::vector<int> results(writers.size(), -1);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < writers.size(); ++w) {
        // The index is captured by value because the loop changes it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            const Stream& st = streams[w];
            std::vector<char> buf(st.size);
            DDS_Bytes s;
            for (QN_UINT32 i = 0; i < st.count; ++i) {
                // Stored in the byte order of the host, which the reading process shares.
                memcpy(buf.data(), &i, 4);
                for (size_t k = 4; k < buf.size(); ++k) buf[k] = patternByte(i, k);
                // Lends the buffer to the sample instead of copying it. The loan has to be given
                // back before the next round, since a sequence on loan refuses another one.
                s.value.loan_contiguous(reinterpret_cast<DDS_Octet*>(buf.data()), (DDS_ULong)buf.size(),
                                        (DDS_ULong)buf.size());
                const DDS_ReturnCode_t rc = writers[w]->write(s, DDS::HANDLE_NIL_NATIVE);
                // Done before the result is looked at, so that the early return does not leave the
                // sample on loan when it is destroyed.
                s.value.unloan();
                if (rc != DDS_RETCODE_OK) {
                    fprintf(stderr, "writer: write %u of %s returned %d\n", i, st.topic, rc);
                    results[w] = 20;
                    return;
                }
            }
            // Success needs more than the writes: the reliable readers must have acknowledged the
            // samples within 60 s, or the result is 21.
            results[w] = writers[w]->wait_for_acknowledgments(DurationFromMillis(60000)) == DDS_RETCODE_OK ? 0 : 21;
        });
    }
    for (std::thread& t : threads) t.join();
    for (int r : results) {
        if (r != 0) return r;
    }
    ch.send(kDone);
    // Keeps the participant and its writers alive until the test process has finished reading.
    return ch.expect(kQuit, milliseconds(60000)) ? 0 : 14;
}

// Judged by the index in each payload. gaps counts jumps and not missing samples: 9 after 5 is one
// gap, though three samples are missing. backwards counts an index that repeats or comes late.
// Because last starts at -1, a stream that begins at 3 has a gap as well.
struct Received {
    QN_UINT32 samples = 0, gaps = 0, backwards = 0, bad = 0;
    long long last = -1;
};

struct Reader {
    // Points into the caller's list of streams, which has to outlive the reader.
    const Stream* st;
    bool reliable;
    DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>* r = nullptr;
    Received got;
    // Takes what has arrived and checks it. True means that a batch came, even one without valid
    // data; false covers both an empty reader and a failed take.
    bool take()
    {
        DDS_BytesSeq data;
        DDS_SampleInfoSeq infos;
        // The -1 stands for no limit on the number of samples.
        if (r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS_RETCODE_OK) {
            return false;
        }
        for (DDS_ULong i = 0; i < data.length(); ++i) {
            // Such entries report a change of instance state and carry no payload to check.
            if (!infos[i].valid_data) continue;
            const DDS_ULong n = data[i].value.length();
            const char* p = reinterpret_cast<const char*>(data[i].value.get_contiguous_buffer());
            QN_UINT32 at = 0;
            // The length is checked first, so the index is not read from a payload shorter than 4
            // bytes.
            bool ok = n == st->size && n >= 4;
            if (ok) memcpy(&at, p, 4);
            // Stops at the first wrong byte, and is skipped altogether when the length was wrong.
            for (size_t k = 4; ok && k < n; ++k) ok = p[k] == patternByte(at, k);
            if (!ok) {
                ++got.bad;
            } else if ((long long)at <= got.last) {
                ++got.backwards;
            } else {
                if ((long long)at != got.last + 1) ++got.gaps;
                got.last = at;
                ++got.samples;
            }
        }
        // The samples belong to the reader, so they are handed back after the last look at them.
        r->return_loan(data, infos);
        return true;
    }
};

struct Row {
    // Index into the list of streams. Several rows may name one stream, and each gets a reader of
    // its own.
    size_t stream;
    bool reliable;
};

// Runs the streams from a forked writer process to the readers of rows in
// this process; with a drop share, this process's shared-memory receive
// thread drops that share. The readers' results, and the UDP datagrams of the
// namespace while the streams ran.
std::vector<Received> exchange(const std::vector<Stream>& streams, const std::vector<Row>& rows, double drop,
                               long long* udpDuringStreams)
{
    // On an early return the caller gets zero counts, and the datagram count stays at -1, which
    // the tests tell from a real count by requiring at least 0.
    std::vector<Received> results(rows.size());
    *udpDuringStreams = -1;
    if (!omktest::giveTheNamespaceAHostAddress()) {
        ADD_FAILURE() << "no host address for the namespace";
        return results;
    }
    const QN_UINT32 domain = omktest::kDomainSharedMemoryProcesses;
    // A fork copies the calling thread alone, so a lock held by another thread at that moment
    // would stay locked in the child.
    if (nettest::taskCount() > nettest::kOwnThreads) {
        ADD_FAILURE() << "a DDS thread is left from before: the fork would copy a torn state";
        return results;
    }
    std::vector<QN_UINT32> perStream(streams.size(), 0);
    for (const Row& r : rows) ++perStream[r.stream];
    omktest::PeerProcess child;
    // Empties the output buffers before the fork; otherwise the child could print the same
    // buffered text a second time.
    fflush(nullptr);
    if (!child.start([&](const omktest::PeerProcess::Channel& ch) {
            return writeStreams(ch, domain, streams, perStream);
        })) {
        ADD_FAILURE() << "fork";
        return results;
    }
    // Set after the fork, so the drops apply to this process and not to the writer's.
    QNShmemRecvSetFaults(drop, 71);
    {
        // The block makes the participant here go away before the faults are switched off and the
        // child is reaped.
        Side side;
        EXPECT_TRUE(side.open(domain));
        std::vector<Reader> readers;
        std::vector<DDS::Topic*> topics(streams.size(), nullptr);
        for (size_t i = 0; side.sub != nullptr && i < rows.size(); ++i) {
            Reader rd;
            rd.st = &streams[rows[i].stream];
            rd.reliable = rows[i].reliable;
            DDS::Topic*& t = topics[rows[i].stream];
            // Rows on the same stream share one topic, created by the first of them.
            if (t == nullptr) t = side.topic(rd.st->topic);
            DDS_DataReaderQos q;
            DDS_DefaultDataReaderQosInitial(&q);
            q.reliability.kind = rd.reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
            q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
            // A whole set per ACKNACK, so that the repair keeps up with the loss.
            qostest::addProperty(&q.property.value, "sysctl.dr.max_nack_sample_num", "256", false);
            rd.r = t ? dynamic_cast<DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>*>(
                           side.sub->create_datareader(t, q, nullptr, DDS::STATUS_MASK_NONE))
                     : nullptr;
            DDS_DataReaderQosDestroy(&q);
            EXPECT_NE(nullptr, rd.r) << rd.st->topic;
            // A reader that could not be made is left out. The size check further down then stops
            // the run, which also keeps readers and rows paired by index.
            if (rd.r != nullptr) readers.push_back(rd);
        }
        // Longer than the 15 s the writer process allows itself for matching, so its report of a
        // failure can still arrive.
        const char first = child.channel().receive(milliseconds(20000));
        EXPECT_EQ(kMatched, first) << "the writer process sent '" << first << "'";
        // Go only once every reader here has matched its writer too: best
        // effort, what comes before is lost.
        const bool readersMatched = waitFor(milliseconds(15000), [&] {
            for (const auto& rd : readers) {
                DDS_SubscriptionMatchedStatus m = {};
                if (rd.r->get_subscription_matched_status(m) != DDS_RETCODE_OK || m.current_count < 1) return false;
            }
            return true;
        });
        EXPECT_TRUE(readersMatched);
        if (first == kMatched && readersMatched && readers.size() == rows.size()) {
            // Read after matching is done, so that the discovery traffic that led to it is not
            // counted.
            const long long udpBefore = udpDatagrams();
            child.channel().send(kGo);
            const Clock::time_point start = Clock::now(), end = start + milliseconds(120000);
            Clock::time_point lastArrival = start;
            bool writerDone = false;
            while (Clock::now() < end) {
                bool any = false, reliableComplete = true;
                for (Reader& rd : readers) {
                    if (rd.take()) {
                        any = true;
                        lastArrival = Clock::now();
                    }
                    // Best-effort readers do not take part, because they may never reach the full
                    // count.
                    if (rd.reliable) reliableComplete = reliableComplete && rd.got.samples == rd.st->count;
                }
                // With a wait of 0 this looks for the message without holding up the readers.
                if (!writerDone && child.channel().receive(milliseconds(0)) == kDone) writerDone = true;
                // Best effort keeps what came: a quiet spell after the writers are done ends it.
                if (reliableComplete && writerDone && Clock::now() - lastArrival > milliseconds(300)) break;
                // Sleeps only after a round in which no reader had anything, so a running stream
                // is drained without pauses.
                if (!any) std::this_thread::sleep_for(milliseconds(1));
            }
            *udpDuringStreams = udpDatagrams() - udpBefore;
            // Measured to the last arrival, so the quiet spell that ends the loop is not part of
            // the time.
            const double seconds = std::chrono::duration<double>(lastArrival - start).count();
            for (size_t i = 0; i < readers.size(); ++i) {
                results[i] = readers[i].got;
                printf("[ stream   ] %s %s: %u of %u in %.2f s, %u gaps\n", readers[i].st->topic,
                       readers[i].reliable ? "reliable" : "best-effort", results[i].samples, readers[i].st->count,
                       seconds, results[i].gaps);
            }
            printf("[ udp      ] %lld datagrams in and out while the streams ran\n", *udpDuringStreams);
        }
        // Sent even when the streams never ran. A writer process still waiting for kGo then gets
        // the wrong message and ends with 13 instead of waiting out its limit.
        child.channel().send(kQuit);
    }
    // The drop share is a setting of the whole process and would otherwise affect the tests that
    // follow.
    QNShmemRecvSetFaults(0.0, 0);
    EXPECT_EQ(0, child.reap(milliseconds(30000))) << "the writer process failed";
    return results;
}

// About 102 MB in small samples and 30 MB in large ones. A sample of 100000 bytes is larger than a
// UDP datagram can be, so over UDP it would take at least two.
const std::vector<Stream> kStreams = {
    {"shmem-1KiB", 100000, 1024},
    {"shmem-100000B", 300, 100000},
};

// Looks the rows up in kStreams, so the results must come from a run over that list. A reliable
// reader needs the full count without gaps, a best-effort one at least one sample; neither may see
// a repeated, late or damaged payload.
void expectComplete(const std::vector<Row>& rows, const std::vector<Received>& got)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Stream& st = kStreams[rows[i].stream];
        if (rows[i].reliable) {
            EXPECT_EQ(st.count, got[i].samples) << st.topic;
            EXPECT_EQ(0u, got[i].gaps) << st.topic;
        } else {
            EXPECT_GT(got[i].samples, 0u) << st.topic << " best-effort";
        }
        EXPECT_EQ(0u, got[i].backwards) << st.topic;
        EXPECT_EQ(0u, got[i].bad) << st.topic;
    }
}

// Discovery alone sends some tens of datagrams in the time the streams
// take; samples over UDP would send one or more per sample.
const long long kDiscoveryDatagrams = 500;

// Outside the test namespace there is no interface of our own to add.
#define SKIP_OUTSIDE_THE_NAMESPACE()                                                          \
    if (getenv("OMK_ISOLATED_NET") == nullptr || strcmp(getenv("OMK_ISOLATED_NET"), "1") != 0 ||    \
        getuid() != 0)                                                                          \
    GTEST_SKIP() << "needs the test namespace"

TEST(QNSharedMemoryProcesses, ReliableStreamsGoOverSharedMemoryOnly)
{
    // Has to come before the rest, because the skip leaves the test at once and the exchange needs
    // root and the test namespace.
    SKIP_OUTSIDE_THE_NAMESPACE();
    // Stream 0 has a reliable and a best-effort reader side by side, and stream 1 a reliable one.
    const std::vector<Row> rows = {{0, true}, {1, true}, {0, false}};
    long long udp = 0;
    const std::vector<Received> got = exchange(kStreams, rows, 0.0, &udp);
    expectComplete(rows, got);
    // Fails when the count is still -1, that is, when the streams never started; the upper limit
    // alone would let that pass.
    EXPECT_GE(udp, 0);
    EXPECT_LT(udp, kDiscoveryDatagrams);
}

TEST(QNSharedMemoryProcesses, ReliableStreamsRepairATenthDroppedOnReceipt)
{
    SKIP_OUTSIDE_THE_NAMESPACE();
    const std::vector<Row> rows = {{0, true}, {1, true}};
    long long udp = 0;
    // A share of 0.1 drops a tenth on receipt. The complete count expected below can then be
    // reached only if the writers send the lost samples again.
    const std::vector<Received> got = exchange(kStreams, rows, 0.1, &udp);
    expectComplete(rows, got);
    EXPECT_GE(udp, 0);
    EXPECT_LT(udp, kDiscoveryDatagrams);
}

}  // namespace
