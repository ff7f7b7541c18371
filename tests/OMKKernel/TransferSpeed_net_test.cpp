// Two writers on two topics feed one input at full speed: each reader's
// listener counts exactly the samples of its own topic.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "OMKKernel/BaseTypeSupport.h"
#include "TestSupport.h"
#include "TransferTestSupport.h"

namespace {

using telecomtest::Report;
using telecomtest::runChecks;
using namespace std::chrono_literals;
using namespace transfertest;

// Topic "a" carries 1, topic "b" carries 2; the last sample of each is 10 times that.
class TopicCounter : public CReceiverCallbacker {
public:
    // Sorts each sample by value alone, so it needs no topic argument: 1 and 2 add to counts[0]
    // and counts[1], while 10 and 20 set last[0] and last[1] (20 / 10 - 1 = 1). Everything else
    // lands in other, which the test expects to stay 0.
    void callback(const _OMKMessageHead*, const void* data, unsigned) override
    {
        int32_t v;
        std::memcpy(&v, data, sizeof(v));
        if (v == 1 || v == 2) counts[v - 1].fetch_add(1);
        else if (v == 10 || v == 20) last[v / 10 - 1].store(true);
        else other.fetch_add(1);
    }
    void subscriptionMatched(DDS::DataReader*, const _OMKUuid&, bool matched) override
    {
        // An unmatch is not subtracted, so this is the number of matches ever seen, over both
        // topics together.
        if (matched) matches.fetch_add(1);
    }
    // Atomic because the test polls these while callbacks may still be arriving.
    std::atomic<uint64_t> counts[2] = {{0}, {0}};
    std::atomic<bool> last[2] = {{false}, {false}};
    std::atomic<int> other{0}, matches{0};
};

// Returns a different non-zero code for each step that fails, which the parent sees as the result
// of reap. 'g' from the parent starts the writing and 'q' lets the process end.
int writersProcess(const omktest::PeerProcess::Channel& c)
{
    CTransfer t;
    if (!t.initialize(3)) return 10;
    Handle<CSender> a("outA", &baseTypeSupports.at(OMK_UUID_INT32));
    Handle<CSender> b("outB", &baseTypeSupports.at(OMK_UUID_INT32));
    MatchCallbacker acb, bcb;
    a->setCallback(&acb);
    b->setCallback(&bcb);
    aub::ModelInitDesignIOInfo info;
    if (!t.publish(a.object, "S_", io("a"), info) || !t.publish(b.object, "S_", io("b"), info)) return 11;
    a->flag(true);
    b->flag(true);
    if (!omktest::waitUntil([&] { return acb.matches.load() > 0 && bcb.matches.load() > 0; }, 30s)) return 12;
    if (!c.expect('g', 30000ms)) return 13;
    // One deadline, taken before either thread starts and copied into both, so the two writers
    // load the input during the same second.
    const auto end = std::chrono::steady_clock::now() + 1s;
    auto run = [end](CSender* s, int32_t v) {
        while (std::chrono::steady_clock::now() < end) s->write(&v, sizeof(v));
        // Written after the loop in the same thread, so it follows all the plain samples of its
        // topic: 1 ends with 10, 2 with 20.
        const int32_t last = v * 10;
        s->write(&last, sizeof(last));
    };
    std::thread ta(run, a.object, 1), tb(run, b.object, 2);
    ta.join();
    tb.join();
    // Keeps both writers alive until the parent has seen the last samples or given up waiting.
    if (!c.expect('q', 60000ms)) return 14;
    t.finalize();
    return 0;
}

TEST(Transfer, TwoWritersOnTwoTopicsFeedOneInputAtFullSpeed)
{
    runChecks(ini(omktest::kDomainModelIOSpeed), [](Report& r) {
        omktest::PeerProcess peer;
        r.that(peer.start(writersProcess), "writers started");
        CTransfer t;
        r.that(t.initialize(3), "domain");
        Handle<CReceiver> in("in1", &baseTypeSupports.at(OMK_UUID_INT32));
        in->initialize();
        TopicCounter cb;
        in->setCallback(&cb);
        aub::ModelInitDesignIOInfo info;
        r.that(t.subscribe(in.object, "S_", io("a"), info) && t.subscribe(in.object, "S_", io("b"), info),
               "subscribed");
        r.that(omktest::waitUntil([&] { return cb.matches.load() >= 2; }, 30s), "matched");
        peer.channel().send('g');
        r.that(omktest::waitUntil([&] { return cb.last[0].load() && cb.last[1].load(); }, 60s), "last samples");
        peer.channel().send('q');
        r.equal(0, peer.reap(60000ms), "writers' result");
        std::vector<aub::IOStatus> status;
        in->status(status);
        r.equal(2u, unsigned(status.size()), "two readers");
        if (status.size() == 2) {
            r.equal(std::string("a"), status[0].topicName, "first topic");
            // Each counter holds its topic's samples and its last one.
            r.equal(cb.counts[0].load() + 1, status[0].counter, "topic a counted by its own listener");
            // The reader's counter includes the closing sample, which the callback keeps out of
            // counts: 500 twos and one 20 make 501.
            r.equal(cb.counts[1].load() + 1, status[1].counter, "topic b counted by its own listener");
            // Without this, a topic that delivered only its last sample would pass the comparisons
            // above as 0 + 1 == 1.
            r.that(cb.counts[0].load() > 0 && cb.counts[1].load() > 0, "samples of both topics");
        }
        r.equal(0, cb.other.load(), "unexpected values");
        t.finalize();
    });
}

}  // namespace
