// A model's data transfer over a raw data transfer domain: domain ids, topic
// names and QoS, refused types, tear-down, and samples from a writer process
// with the statistics they leave at the reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataReader.h"
#include "DiscoveryDomains.h"
#include "KernelLogCapture.h"
#include "TransferTestSupport.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Receiver.h"
#include "OMKKernel/Sender.h"
#include "OMKKernel/Transfer.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "TestSupport.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;
using namespace std::chrono_literals;
using namespace transfertest;

// Compares the whole text as well as the severity, so a record that merely contains the text does
// not count.
bool hasRecord(const std::vector<kerneltest::Captured>& records, omklog::Severity severity, const std::string& text)
{
    for (const auto& c : records)
        if (c.severity == severity && c.text == text) return true;
    return false;
}

TEST(Transfer, DomainTopicsQosMissingFunctionsAndTearDown)
{
    std::string out;
    runChecks(ini(omktest::kDomainModelIO), [](Report& r) {
        kerneltest::LogCapture log;
        CTransfer t;
        // The refused id leaves the object uninitialized: the next call, with 232, succeeds on the
        // same object. These two ids mark the upper edge of the accepted range.
        r.that(!t.initialize(233), "233 refused");
        r.that(hasRecord(log.take(), omklog::FATAL, "不能初始化数据传输域对象：域ID异常233"), "233 record");
        r.that(t.initialize(232) && t.isValid(), "232 accepted");
        r.that(!t.initialize(232), "second initialize refused");
        r.that(hasRecord(log.take(), omklog::FATAL, "不能初始化数据传输域对象：重复初始化"), "second record");

        // Topic names: the IO's topic, else the alias, else the type name.
        TypeSupport named = baseTypeSupports.at(OMK_UUID_INT32);
        // Works on copies, so the entry in the shared type table keeps its own alias for the cases
        // further down.
        named.alias = "";
        TypeSupport aliased = named;
        aliased.alias = "Alias32";
        struct TopicCase {
            const TypeSupport* ts;
            std::string ioTopic, full;
        } topics[] = {{&aliased, "", "ABC_Alias32"}, {&named, "", "ABC_int32"}, {&named, "given", "ABC_given"}};
        // Each round publishes on a new sender and then tears the whole domain down. The full name
        // is the prefix followed by the chosen name: "ABC_" and "given" make "ABC_given".
        for (const TopicCase& c : topics) {
            Handle<CSender> s("outT", c.ts);
            aub::ModelInitDesignIOInfo info;
            r.that(t.publish(s.object, "ABC_", io(c.ioTopic), info), "publish " + c.full);
            r.equal(c.full, info.fullTopicName, "full topic");
            r.equal(std::string("outT"), info.interfaceName, "interface name");
            // The design entry keeps the IO's own topic apart from the full name, so it stays as
            // given even where the alias or the type name was used.
            r.equal(c.ioTopic, info.topicName, "io topic");
            // Finalize comes before the sender's Handle goes out of scope at the end of the round,
            // so the writers are gone before their sender is deallocated.
            t.finalize();
            r.that(s->m_writers.empty(), "no writers after finalize");
            // A second initialize is refused while the first one holds, so success here shows that
            // finalize released the domain. It also readies the domain for the next round and for
            // the QoS cases.
            r.that(t.initialize(232), "again");
        }

        // Reliability and batching read back from the created writer.
        struct QosCase {
            aub::ModelIO io;
            DDS_ReliabilityQosPolicyKind kind;
            bool batch;
        } qoses[] = {
            {io("q1", aub::ModelIO::Reliable, aub::ModelIO::TransmissionInterval::All, 5), DDS_RELIABLE_RELIABILITY_QOS,
             true},
            {io("q2", aub::ModelIO::BestEffort, aub::ModelIO::TransmissionInterval::Latest, 5),
             DDS_BEST_EFFORT_RELIABILITY_QOS, false},
        };
        // Declared outside the loop so that both writers hang on one sender. The status check, the
        // listener count of the refused types and the final tear-down all rely on these two
        // writers staying up.
        Handle<CSender> q("outQ", &baseTypeSupports.at(OMK_UUID_INT32));
        for (const QosCase& c : qoses) {
            aub::ModelInitDesignIOInfo info;
            r.that(t.publish(q.object, "P_", c.io, info), "publish " + c.io.topicName);
            DDS_DataWriterQos qos;
            // The newest writer is the last in m_writers, so back() is the one this round has just
            // published.
            r.that(q->m_writers.back().writer->get_qos(qos) == DDS_RETCODE_OK, "get_qos");
            r.equal(int(c.kind), int(qos.reliability.kind), c.io.topicName + " reliability");
            r.equal(c.batch, bool(qos.batch.enable), c.io.topicName + " batching");
            if (c.batch) {
                // The interval is taken as whole seconds: 5 in the design record becomes a flush
                // delay of 5 s and 0 ns.
                r.equal(5, int(qos.batch.max_flush_delay.sec), "flush delay seconds");
                r.equal(0u, unsigned(qos.batch.max_flush_delay.nanosec), "flush delay nanoseconds");
            }
        }
        std::vector<aub::IOStatus> status;
        q->status(status);
        r.equal(2u, unsigned(status.size()), "two writers in the status");
        // The size is tested again because the indexing below it needs two entries, whatever the
        // check above reported.
        if (status.size() == 2) r.that(status[0].topicName == "q1" && status[1].topicName == "q2", "status topics");

        // Types lacking a function the input or output would call are refused.
        struct MissingCase {
            const char* function;
            bool input;
            void (*strip)(TypeSupport&);
        } missing[] = {
            {"fnCreate", true, [](TypeSupport& ts) { ts.fnCreate = nullptr; }},
            {"fnCopy", true, [](TypeSupport& ts) { ts.fnCopy = nullptr; }},
            {"fnFinalize", true, [](TypeSupport& ts) { ts.fnFinalize = nullptr; }},
            {"fnDestroy", true, [](TypeSupport& ts) { ts.fnDestroy = nullptr; }},
            {"ddsDataAvailable", true, [](TypeSupport& ts) { ts.ddsSupport.ddsDataAvailable = nullptr; }},
            {"ddsDataWrite", false, [](TypeSupport& ts) { ts.ddsSupport.ddsDataWrite = nullptr; }},
        };
        log.take();
        for (const MissingCase& c : missing) {
            // A new copy for each case, so exactly one function is missing at a time. It is
            // declared before the Handle that points to it and therefore outlives it.
            TypeSupport ts = baseTypeSupports.at(OMK_UUID_INT32);
            c.strip(ts);
            aub::ModelInitDesignIOInfo info;
            bool ok;
            size_t endpoints;
            if (c.input) {
                Handle<CReceiver> in("inM", &ts);
                ok = t.subscribe(in.object, "M_", io("m"), info);
                // Counted inside the block, since the receiver is deallocated at its end. No
                // subscribe has succeeded yet in this test, so no listeners need to be subtracted
                // here.
                endpoints = in->m_readers.size() + t.m_readerListeners.size();
            } else {
                Handle<CSender> o("outM", &ts);
                ok = t.publish(o.object, "M_", io("m"), info);
                // The writers of q1 and q2 are still up and own two listeners, which are taken
                // off: a refused publish gives 0 + 2 - 2 = 0.
                endpoints = o->m_writers.size() + t.m_writerListeners.size() - 2;
            }
            r.that(!ok, std::string("refused without ") + c.function);
            r.equal(0u, unsigned(endpoints), std::string("nothing made without ") + c.function);
            // A refusal must leave the design entry untouched, so the fresh info still has no
            // topic name.
            r.that(info.fullTopicName.empty(), std::string("no design entry without ") + c.function);
            // Hides the TypeSupport called named of the enclosing block until the end of the loop
            // body.
            bool named = false;
            for (const auto& rec : log.take())
                named = named || (rec.severity == omklog::ERRR && rec.text.find(c.function) != std::string::npos);
            r.that(named, std::string("ERROR record names ") + c.function);
        }

        // After finalize: no writers, no domain, and a write sends nothing.
        Handle<CReceiver> in("inF", &baseTypeSupports.at(OMK_UUID_INT32));
        aub::ModelInitDesignIOInfo info;
        // Reads the topic P_q1, which the first QoS case still publishes, so finalize has both
        // writers and a reader to remove.
        r.that(t.subscribe(in.object, "P_", io("q1"), info), "subscribe");
        q->flag(true);
        // Runs while the handles of q and in still exist, so that their endpoint lists can be
        // checked afterwards.
        t.finalize();
        r.that(q->m_writers.empty() && in->m_readers.empty(), "no endpoints after finalize");
        r.that(!t.isValid(), "not valid after finalize");
        const int32_t v = 1;
        // With no writers left, write reports OK rather than an error. The 4 is the size of the
        // int32_t value.
        r.equal(int(OMK_RETCODE_OK), int(q->write(&v, 4)), "write after finalize");
    }, &out);
    // Destruction of the listener shows as a line of text, so it is searched for in the output
    // collected from the checks, once they have ended.
    EXPECT_NE(std::string::npos, out.find("Destroy TransferReaderListener\n"));
}

// The writer process: publishes, waits for both inputs, writes one sample
// per token with its network time as the value, then tears down.
int writerProcess(const omktest::PeerProcess::Channel& c)
{
    CTransfer t;
    if (!t.initialize(3)) return 10;
    Handle<CSender> s("out1", &baseTypeSupports.at(OMK_UUID_INT64));
    aub::ModelInitDesignIOInfo info;
    if (!t.publish(s.object, "TASK_", io("data"), info)) return 11;
    s->flag(true);
    // Both of the parent's inputs: a sample written before one of them is
    // matched never reaches it.
    DDS::DataWriter* w = s->m_writers.front().writer;
    const auto bothMatched = [&] {
        // current_count is the number of readers matched at this moment, so 2 means both inputs
        // are there together.
        DDS_PublicationMatchedStatus st;
        return w->get_publication_matched_status(st) == DDS_RETCODE_OK && st.current_count >= 2;
    };
    if (!omktest::waitUntil(bothMatched, 30s)) return 12;
    c.send('m');
    for (int i = 0; i < 3; ++i) {
        // One token per sample keeps the writer from running ahead. The parent sends the next one
        // after the previous sample has reached its callback, which reads the listener's last
        // statistics, and a later sample would replace those.
        if (!c.expect('n', 30000ms)) return 13;
        // Taken directly before the write, so that the value can be compared with the sample's
        // source time at the reader.
        const int64_t now = net::CTiming::master();
        if (s->write(&now, sizeof(now)) != OMK_RETCODE_OK) return 14;
    }
    // Keeps the writer alive while the parent reads and checks; leaving earlier would unmatch its
    // inputs too soon.
    if (!c.expect('q', 30000ms)) return 15;
    t.finalize();
    return 0;
}

// Two inputs read the same topic in different ways: in1 through a callbacker, in2 through read().
// Both take their samples from writerProcess, which has to be matched with both before the first
// sample.
TEST(Transfer, SamplesFromAWriterProcessCarryItsStatistics)
{
    runChecks(ini(omktest::kDomainModelIO), [](Report& r) {
        omktest::PeerProcess peer;
        r.that(peer.start(writerProcess), "writer started");
        CTransfer t;
        r.that(t.initialize(3), "domain");
        Handle<CReceiver> in("in1", &baseTypeSupports.at(OMK_UUID_INT64));
        in->initialize();
        StatsCallbacker cb;
        cb.receiver = in.object;
        // Installed before subscribe, and after receiver is set, so that no match or sample can
        // come before the callbacker is ready.
        in->setCallback(&cb);
        aub::ModelInitDesignIOInfo info;
        r.that(t.subscribe(in.object, "TASK_", io("data"), info), "subscribe");
        r.equal(std::string("TASK_data"), info.fullTopicName, "full topic");
        // An active input on the same topic keeps the latest sample for reads.
        Handle<CReceiver> latest("in2", &baseTypeSupports.at(OMK_UUID_INT64));
        // No callbacker is installed on this one, so its samples are fetched by the read() calls
        // below.
        latest->initialize();
        r.that(t.subscribe(latest.object, "TASK_", io("data"), info), "subscribe the active input");
        r.that(peer.channel().expect('m', 30000ms), "writer matched");
        // The writer's 'm' tells only what its own side has seen. The match at this reader is a
        // separate event and is waited for by itself.
        r.that(omktest::waitUntil([&] { return cb.matches.load() > 0; }, 30s), "reader matched");
        for (size_t i = 1; i <= 3; ++i) {
            peer.channel().send('n');
            r.that(omktest::waitUntil([&] { return cb.count() >= i; }, 30s), "sample " + std::to_string(i));
        }
        {
            std::lock_guard<std::mutex> lock(cb.m);
            r.equal(3u, unsigned(cb.seen.size()), "three samples");
            for (size_t i = 0; i < cb.seen.size(); ++i) {
                const Seen& s = cb.seen[i];
                // Sequence numbers start at 1, so the sample at index 0 carries 1 and the one at
                // index 2 carries 3.
                r.equal(uint64_t(i + 1), s.seq, "write sequence number");
                r.equal(unsigned(peer.pid()), s.uk.u.processId, "writer's process id");
                r.that(s.uk.u.address != 0, "address bytes");
                // Two one-sided tests bound the gap in either direction. The times are in
                // microseconds: a value of 1000000 passes with a source time of 1009000 (gap 9000)
                // and fails with 1011000 (gap 11000).
                r.that(s.sourceTime - s.value <= 10000 && s.value - s.sourceTime <= 10000,
                       "source time within 10 ms: " + std::to_string(s.sourceTime - s.value));
            }
        }
        // Three samples came before the active input's first read: it gives the third, then 11.
        const TransferReaderListener* l = latest->m_readers.front().listener;
        // in2 has its own reader and listener, so three callbacks at in1 do not prove that the
        // third sample has arrived here. Reading at once could give an older one.
        r.that(omktest::waitUntil([&] { return l->m_lastWriteSequenceNumber.load() == 3; }, 30s), "third sample");
        int64_t value = 0;
        r.equal(int(OMK_RETCODE_OK), int(latest->read(nullptr, &value, sizeof(value))), "read");
        // Indexes seen only if there are three samples; otherwise -1 is compared with the value
        // read.
        const int64_t third = cb.count() == 3 ? cb.seen[2].value : -1;
        r.equal(third, value, "the third sample");
        // A sample is handed out once. The second read reports no data and leaves the caller's
        // buffer as it was, which the next check confirms.
        r.equal(int(OMK_RETCODE_NO_DATA), int(latest->read(nullptr, &value, sizeof(value))), "nothing new");
        r.equal(third, value, "value kept");
        std::vector<aub::IOStatus> status;
        in->status(status);
        r.that(status.size() == 1 && status[0].counter == 3 && status[0].writeSeqNum == 3, "status");
        t.reset();
        // Emptied first, so that the size check covers only what the following call puts in.
        status.clear();
        in->status(status);
        r.that(status.size() == 1 && status[0].counter == 0 && status[0].sourceTime == 0 && status[0].writeSeqNum == 3,
               "reset keeps the key and sequence number");
        // The writer's tear-down reaches the reader's callbacker.
        peer.channel().send('q');
        r.equal(0, peer.reap(60000ms), "writer's result");
        // Waited for before this side's own finalize, so that the unmatch comes from the writer
        // leaving and not from the local tear-down.
        r.that(omktest::waitUntil([&] { return cb.unmatches.load() > 0; }, 30s), "reader unmatched");
        t.finalize();
    });
}

// The input process: matched, torn down, subscribed again, then waits
// for the writer to go.
int inputProcess(const omktest::PeerProcess::Channel& c)
{
    Handle<CReceiver> in("inX", &baseTypeSupports.at(OMK_UUID_INT32));
    StatsCallbacker icb;
    icb.receiver = in.object;
    in->setCallback(&icb);
    CTransfer reading;
    aub::ModelInitDesignIOInfo info;
    if (!reading.initialize(3) || !reading.subscribe(in.object, "X_", io("match"), info)) return 10;
    if (!omktest::waitUntil([&] { return icb.matches.load() > 0; }, 30s)) return 11;
    c.send('m');
    if (!c.expect('u', 30000ms)) return 12;
    reading.finalize();
    // Sent after finalize has returned, so the parent starts to wait for its unmatch only when the
    // reader is gone.
    c.send('u');
    if (!reading.initialize(3) || !reading.subscribe(in.object, "X_", io("match"), info)) return 13;
    // The counter is never set back, so the second match shows as a total above 1.
    if (!omktest::waitUntil([&] { return icb.matches.load() > 1; }, 30s)) return 14;
    c.send('M');
    if (!omktest::waitUntil([&] { return icb.unmatches.load() > 0; }, 30s)) return 15;
    reading.finalize();
    return 0;
}

// Each side's callbacker sees the other appear and go.
TEST(Transfer, MatchesReachTheOutputAndTheInput)
{
    runChecks(ini(omktest::kDomainModelIO), [](Report& r) {
        omktest::PeerProcess peer;
        r.that(peer.start(inputProcess), "input process");
        CTransfer writing;
        r.that(writing.initialize(3), "domain");
        Handle<CSender> out("outX", &baseTypeSupports.at(OMK_UUID_INT32));
        MatchCallbacker ocb;
        // Set before publish, so that an input already waiting cannot match unnoticed.
        out->setCallback(&ocb);
        aub::ModelInitDesignIOInfo info;
        r.that(writing.publish(out.object, "X_", io("match"), info), "publish");
        r.that(peer.channel().expect('m', 30000ms), "input matched");
        r.that(omktest::waitUntil([&] { return ocb.matches.load() > 0; }, 30s), "output matched");
        peer.channel().send('u');
        r.that(peer.channel().expect('u', 30000ms), "input torn down");
        // Both counters only grow, so the unmatch is still seen if the input has already
        // subscribed and matched again.
        r.that(omktest::waitUntil([&] { return ocb.unmatches.load() > 0; }, 30s), "output unmatched");
        // The writer has to stay until the second match; going earlier would leave the input
        // process waiting and end it with 14.
        r.that(peer.channel().expect('M', 30000ms), "input matched again");
        writing.finalize();
        r.equal(0, peer.reap(60000ms), "input process result (15: never unmatched)");
    });
}

}  // namespace
