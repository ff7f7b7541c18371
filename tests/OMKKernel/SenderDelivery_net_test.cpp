// What a step waits for at an output, against a reader in another process: a
// reader stopped mid-run (SIGSTOP) holds the steps once, not at every step,
// is waited for again once it acknowledged again and is forgotten once its
// lease ran out; a first write waits for a reader that comes late, so its
// sample is not written into the void, and gives up on one that never comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataReader.h"
#include "DataWriter.h"
#include "DiscoveryDomains.h"
#include "KernelLogCapture.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/Sender.h"
#include "OMKKernel/Transfer.h"
#include "TestSupport.h"
#include "TestTimeouts.h"
#include "TransferTestSupport.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;
using namespace std::chrono_literals;
using namespace transfertest;

// The data domain 3 in the test's DDS domain, with a lease that ends within
// a test but outlasts every stop of it.
std::string leaseIni(unsigned ddsDomain, int leaseSeconds)
{
    // The last section of ini() is the data domain 3's.
    return ini(ddsDomain) + "LivelinessAssertPeriod = 1\nLivelinessLeaseDuration = " + std::to_string(leaseSeconds) +
           "\n";
}

// The values an input received, in order.
class Values : public CReceiverCallbacker {
public:
    void callback(const _OMKMessageHead*, const void* data, unsigned size) override
    {
        int32_t v = 0;
        if (size == sizeof v) std::memcpy(&v, data, sizeof v);
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(v);
    }
    std::vector<int32_t> values()
    {
        std::lock_guard<std::mutex> lock(m);
        return seen;
    }
    std::mutex m;
    std::vector<int32_t> seen;
};

// The reader process: subscribes on 'g' (at once when told so), says 'm'
// once matched, and on 'c' whether it received 1 .. count in order ('y').
int readerProcess(const omktest::PeerProcess::Channel& c, const char* topic, bool atOnce, int32_t count)
{
    if (!atOnce && !c.expect('g', 60000ms)) return 10;
    Handle<CReceiver> in("in", &baseTypeSupports.at(OMK_UUID_INT32));
    Values values;
    in->setCallback(&values);
    CTransfer t;
    aub::ModelInitDesignIOInfo info;
    if (!t.initialize(3) || !t.subscribe(in.object, "D_", io(topic), info)) return 11;
    const auto matched = [&] {
        DDS_SubscriptionMatchedStatus st;
        return in->m_readers.front().reader->get_subscription_matched_status(st) == DDS_RETCODE_OK &&
               st.current_count > 0;
    };
    if (!omktest::waitUntil(matched, omktest::kStallLimit)) return 12;
    c.send('m');
    for (;;) {
        const char token = c.receive(omktest::kRunLimit);
        if (token == 'q' || token == 0) break;
        if (token != 'c') continue;
        std::vector<int32_t> want;
        for (int32_t i = 1; i <= count; ++i) want.push_back(i);
        const bool all = omktest::waitUntil([&] { return values.values().size() >= want.size(); });
        c.send(all && values.values() == want ? 'y' : 'n');
    }
    t.finalize();
    return 0;
}

// Stopped, as seen by its parent: no sample is taken in after this.
bool stop(pid_t pid)
{
    int status = 0;
    return ::kill(pid, SIGSTOP) == 0 && ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

struct Output {
    CTransfer& transfer;
    Handle<CSender> out;
    explicit Output(CTransfer& t, const char* topic) : transfer(t), out("out", &baseTypeSupports.at(OMK_UUID_INT32))
    {
        aub::ModelInitDesignIOInfo info;
        ok = transfer.publish(out.object, "D_", io(topic), info);
        out->flag(true);
    }
    bool ok = false;
    CSender::WriterInfo& writer() { return out->m_writers.front(); }
};

// One step: a sample, then the wait for its acknowledgements; the topics
// that stalled in it are added to stalls.
bool step(CSender& s, int32_t value, int64_t deadlineMs, std::vector<std::string>& stalls)
{
    return s.write(&value, sizeof value) == OMK_RETCODE_OK &&
           s.awaitAcknowledged(omktest::kStallLimit.count(), deadlineMs, [] { return true; }, stalls);
}

}  // namespace

TEST(SenderDelivery, AStoppedReaderHoldsTheStepsOnceUntilItAcknowledgesOrIsGone)
{
    runChecks(leaseIni(omktest::kDomainSenderStall, 8), [](Report& r) {
        const int64_t kDeadlineMs = 1500;
        omktest::PeerProcess reader;
        r.that(reader.start([](const omktest::PeerProcess::Channel& c) { return readerProcess(c, "stall", true, 0); }),
               "reader started");
        CTransfer t;
        r.that(t.initialize(3), "domain");
        Output o(t, "stall");
        r.that(o.ok, "publish");
        if (!o.ok) return;
        r.that(reader.channel().expect('m', omktest::kRunLimit), "reader matched");
        int32_t value = 0;
        std::vector<std::string> stalls;
        for (int i = 0; i < 5; ++i) r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "a step before the stop");
        r.equal(0u, unsigned(stalls.size()), "stalls of the answering reader");

        // Stopped: the first step waits its deadline, the later ones not at all.
        r.that(stop(reader.pid()), "reader stopped");
        r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "the step that finds the reader silent");
        r.equal(std::vector<std::string>{"stall"}, stalls, "one stall, named by its topic");
        r.that(o.writer().stalled.load(), "writer taken as stalled");
        const auto later = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "a later step");
        r.that(std::chrono::steady_clock::now() - later < std::chrono::milliseconds(kDeadlineMs),
               "twenty later steps together wait less than one deadline");
        r.equal(1u, unsigned(stalls.size()), "stalls while it stays stopped");

        // Resumed: it catches up and acknowledges, and from then on it is
        // waited for again: a second stop holds one step again.
        ::kill(reader.pid(), SIGCONT);
        for (omktest::StallWatch watch; o.writer().stalled.load() && watch.moving(value);)
            r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "a step after the resumption");
        r.that(!o.writer().stalled.load(), "waited for again once it acknowledged");
        r.equal(1u, unsigned(stalls.size()), "stalls once it answers again");
        r.that(stop(reader.pid()), "reader stopped again");
        r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "the step after the second stop");
        r.equal(2u, unsigned(stalls.size()), "the second stop holds one step again");

        // Gone: once its lease ran out the writer waits for its readers again.
        ::kill(reader.pid(), SIGKILL);
        for (omktest::StallWatch watch; o.writer().stalled.load() && watch.moving(0);)
            r.that(step(*o.out.object, ++value, kDeadlineMs, stalls), "a step after the reader died");
        r.that(!o.writer().stalled.load(), "no longer stalled once the reader is gone");
        r.equal(2u, unsigned(stalls.size()), "stalls in all");
        reader.reap(omktest::kPromptLimit);
        t.finalize();
    });
}

TEST(SenderDelivery, AFirstWriteWaitsForAReaderThatComesLate)
{
    runChecks(ini(omktest::kDomainSenderLateReader), [](Report& r) {
        const int32_t kSamples = 5;
        omktest::PeerProcess reader;
        r.that(reader.start([](const omktest::PeerProcess::Channel& c) {
            return readerProcess(c, "late", false, kSamples);
        }), "reader started");
        kerneltest::LogCapture log;
        CTransfer t;
        r.that(t.initialize(3), "domain");
        Output o(t, "late");
        r.that(o.ok, "publish");
        if (!o.ok) return;
        // The first write is under way, with no reader, when the reader is
        // told to subscribe; it returns once the reader is matched.
        std::atomic<bool> writing{false}, written{false};
        std::thread first([&] {
            const int32_t one = 1;
            writing.store(true);
            r.equal(int(OMK_RETCODE_OK), int(o.out->write(&one, sizeof one)), "first write");
            written.store(true);
        });
        r.that(omktest::waitUntil([&] { return writing.load(); }), "first write begun");
        r.that(!written.load(), "first write waits while there is no reader");
        reader.channel().send('g');
        first.join();
        std::vector<std::string> stalls;
        r.that(o.out->awaitAcknowledged(omktest::kStallLimit.count(), omktest::kStallLimit.count(), [] { return true; },
                                        stalls),
               "first sample acknowledged");
        r.that(reader.channel().expect('m', omktest::kRunLimit), "reader matched");
        for (int32_t v = 2; v <= kSamples; ++v)
            r.that(step(*o.out.object, v, omktest::kStallLimit.count(), stalls), "a later step");
        reader.channel().send('c');
        r.that(reader.channel().expect('y', omktest::kRunLimit), "every sample arrived, the first one too");
        r.equal(0u, unsigned(stalls.size()), "stalls");
        reader.channel().send('q');
        r.equal(0, reader.reap(omktest::kRunLimit), "reader's result");

        // A reader that never comes: the first write gives up after its
        // bound with a WARN naming the output, the next one waits no more.
        Handle<CSender> lonely("lonely", &baseTypeSupports.at(OMK_UUID_INT32));
        aub::ModelInitDesignIOInfo info;
        r.that(t.publish(lonely.object, "D_", io("nobody"), info), "publish the lonely output");
        lonely->flag(true);
        log.take();
        const int32_t v = 1;
        r.equal(int(OMK_RETCODE_OK), int(lonely->write(&v, sizeof v)), "write without a reader");
        int warned = 0;
        for (const kerneltest::Captured& c : log.take())
            if (c.severity == omklog::WARN && c.text == "输出lonely（主题nobody）在5000毫秒内没有接收者，数据照常发送")
                ++warned;
        r.equal(1, warned, "WARN naming the output");
        r.that(!lonely->m_writers.front().awaitPeer.load(), "later writes do not wait");
        r.equal(int(OMK_RETCODE_OK), int(lonely->write(&v, sizeof v)), "second write");
        r.equal(0u, unsigned(log.take().size()), "records of the second write");
        t.finalize();
    });
}
