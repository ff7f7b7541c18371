// The connection's topics from the server-name prefix, the message loop's
// dispatch (wake-ups, batch order, quick start/exit pairs) and the probe for
// a server's presence.
#include <gtest/gtest.h>

#include <sstream>

#include "QNTelecom/QNTelecom.h"

#include "MessageChild.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;

// Opens one connection in each role under the prefix P and checks the topics through the log
// records that the constructors write. What one role sends on, the other has to receive on:
// P_N_REQUEST for the requester's sends, P_N_REPLY for the replier's.
TEST(MessageConnection, ServerNamePrefixNamesTheTopicsOfBothRoles)
{
    telecomtest::runChecks(ini(omktest::kDomainTelecomConnection, "[Address]\nServerName = P\n"),
                           [](telecomtest::Report& r) {
        // Registers itself with the logger on construction, so it has to stand before the
        // connections, whose records are written while they are built.
        LockedRecords records("default");
        r.equal(std::string("P_N"), net::getServerFullName("N"), "full name");
        {
            net::CMessageConnection requester("N", true);
            net::CMessageConnection replier("N", false);
            r.that(requester.isValid() && replier.isValid(), "endpoints");
            r.equal(std::string("P_N"), requester.serverName(), "requester's name");
        }
        const std::vector<std::string> all = records.records();
        for (const char* expected :
             {"[DEBUG] 消息连接主题初始化完成。为请求者。数据发送主题: P_N_REQUEST。数据接收主题: P_N_REPLY",
              "[DEBUG] 消息连接主题初始化完成。为响应者。数据发送主题: P_N_REPLY。数据接收主题: P_N_REQUEST",
              "[DEBUG] 消息连接初始化完成。连接的服务器名称: P_N"}) {
            // At least one, not exactly one, because the record with the server name is the same
            // text for both roles and can come twice.
            r.that(std::count(all.begin(), all.end(), expected) >= 1, std::string("record ") + expected);
        }
        // The identity is address and process id, so two connections in one process write the same
        // line.
        const std::string self = "[DEBUG] 消息连接初始化完成。本机标识：" + telecomtest::localAddress() + ":" +
                                 std::to_string(base::qnGetCurrentProcessId());
        // Exactly two, one for each connection.
        r.that(std::count(all.begin(), all.end(), self) == 2, "own identity: " + telecomtest::join(all));
    });
}

// A prefix with a space or a tab inside is not used at all: the name comes back bare, "N" and not
// "P Q_N". Each value runs with an INI text of its own.
TEST(MessageConnection, PrefixWithWhiteSpaceIsRefused)
{
    for (const char* value : {"P Q", "P\tQ"}) {
        telecomtest::runChecks(std::string("[Address]\nServerName = ") + value + "\n", [value](telecomtest::Report& r) {
            LockedRecords records("default");
            r.equal(std::string("N"), net::getServerFullName("N"), "plain name");
            r.equal(std::string("M"), net::getServerFullName("M"), "plain name again");
            // Two lookups give two records, so the refusal is logged on each call and not just
            // once.
            r.equal(size_t(2), records.count(std::string("[ERROR] 无效的服务器名称：") + value), "records");
        });
    }
}

// Every call as text, in order.
class CallsHandler : public net::CMessageHandler {
public:
    void onMessage(const net::MessageContext& c) override { add("message " + bytes(c.data)); }
    void onConnectionMatched(const net::CInstanceHandle& h) override { add("matched " + name(h)); }
    void onConnectionLosted(const net::CInstanceHandle& h) override { add("lost " + name(h)); }
    void onPublicationMatched(const net::CInstanceHandle& h) override { add("reader matched " + name(h)); }
    void onPublicationLosted(const net::CInstanceHandle& h) override { add("reader lost " + name(h)); }
    // Waits until at least n calls were recorded; the calls come from the loop while the test
    // waits, hence the lock and the condition variable.
    bool waitCalls(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, seconds(30), [&] { return calls.size() >= n; });
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(m);
        return calls;
    }

private:
    // Only the last byte is shown, the one that handle() sets: handle(9) becomes "9".
    static std::string name(const net::CInstanceHandle& h) { return std::to_string(h.val[15]); }
    void add(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(s);
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> calls;
};

net::CInstanceHandle handle(unsigned char last)
{
    net::CInstanceHandle h;
    h.val[0] = 1;
    h.val[15] = last;
    return h;
}

// Takes events until one of that type came; false after 30 s.
bool awaitEvent(net::CMessageReader& reader, net::CMessageEvent::Type type)
{
    // The deadline is looked at between waits of 100 ms, so the function can overrun it by about
    // one wait.
    const Clock::time_point end = Clock::now() + seconds(30);
    while (Clock::now() < end) {
        net::CMessageEventList events;
        if (!reader.wait(events, 100)) continue;
        for (const auto& e : events) {
            // Events of other types, and those behind the match in the same batch, are discarded,
            // so a later wait can't find them again.
            if (e->type() == type) return true;
        }
    }
    return false;
}

// Reader and writer share one queue, and the test pushes events of its own into it, so it decides
// what the loop finds and in which order.
TEST(MessageLoop, WakeUpsCallNothingAndABatchIsDispatchedInOrder)
{
    telecomtest::runChecks(ini(omktest::kDomainTelecomLoopCycles), [](telecomtest::Report& r) {
        net::CMessageEventQueue queue;
        auto reader = std::make_shared<net::CMessageReader>(queue, "LOOP_TOPIC");
        net::CMessageWriter writer(queue, "LOOP_TOPIC", true);
        // Nothing is sent before the match, as a message written earlier might not reach the
        // reader.
        r.that(awaitEvent(*reader, net::CMessageEvent::SubscriptionMatched), "reader matched");
        net::CMessageEventList events;
        reader->wakeup();
        r.that(reader->wait(events, 1000) && events.size() == 1 && events.front()->type() == net::CMessageEvent::Invalid,
               "a wake-up alone");

        CallsHandler h;
        net::CMessageLoop loop;
        loop.setHandler(&h);
        loop.startLoop(reader);
        reader->wakeup();
        // A wake-up that calls nothing leaves nothing to wait for. This real event behind it
        // serves as a marker: once "lost 9" is recorded, a call caused by the wake-up would stand
        // before it.
        queue.push(std::make_shared<net::CMessageEvent>(net::CMessageEvent::SubscriptionLosted, handle(9)));
        r.that(h.waitCalls(1), "marker");
        loop.exitLoop();
        r.equal(std::vector<std::string>({"lost 9"}), h.all(), "the wake-up called nothing");

        // Two messages waiting in the reader, then one batch of three events.
        r.equal(0, writer.send(0, net::NULL_HANDLE, array("one"), net::NULL_HANDLE), "first");
        // Takes only the event off the queue; the message itself stays in the reader for the loop
        // to find later.
        r.that(awaitEvent(*reader, net::CMessageEvent::SubscriptionDataAvailable), "first arrived");
        r.equal(0, writer.broadcast(array("two")), "second");
        r.that(awaitEvent(*reader, net::CMessageEvent::SubscriptionDataAvailable), "second arrived");
        CallsHandler batch;
        loop.setHandler(&batch);
        // Pushed while no loop is running, so that all three events are waiting when it starts.
        queue.push(std::make_shared<net::CMessageEvent>(net::CMessageEvent::SubscriptionMatched, handle(1)));
        queue.push(std::make_shared<net::CMessageEvent>(net::CMessageEvent::SubscriptionMatched, handle(2)));
        queue.push(std::make_shared<net::CMessageEvent>(net::CMessageEvent::SubscriptionDataAvailable));
        loop.startLoop(reader);
        // Three events make four calls, because the single data event delivers both waiting
        // messages.
        r.that(batch.waitCalls(4), "four calls");
        loop.exitLoop();
        r.equal(std::vector<std::string>({"matched 1", "matched 2", "message one", "message two"}), batch.all(),
                "order");

        // Started and at once ended, a thousand times.
        const Clock::time_point start = Clock::now();
        // Here exitLoop can arrive before the loop has begun to wait; an exit lost at that moment
        // would leave the call hanging.
        for (int i = 0; i < 1000; ++i) {
            loop.startLoop(reader);
            loop.exitLoop();
        }
        r.that(Clock::now() - start < seconds(120), "pairs returned");
        r.that(!loop.isRunning(), "ended");
    });
}

// The probe's stars; the DDS layer's banner lines print runs of 20.
size_t stars(const std::string& out)
{
    size_t n = 0, run = 0;
    // The added dot closes a run that reaches the end of the text, which would otherwise not be
    // counted.
    for (char ch : out + ".") {
        if (ch == '*') {
            ++run;
            continue;
        }
        // Runs of ten or more are banner lines and count nothing: "***", a line end and 20 stars
        // give 3.
        if (run < 10) n += run;
        run = 0;
    }
    return n;
}

TEST(MessageConnection, ServerExistsAnswersFalseAfterItsWait)
{
    std::string out;
    telecomtest::runChecks(ini(omktest::kDomainTelecomServerProbe), [](telecomtest::Report& r) {
        Clock::time_point start = Clock::now();
        r.that(!net::CMessageConnection::serverExists("ABSENT"), "absent");
        // The first reader of the process also waits for the start-up.
        r.that(Clock::now() - start >= milliseconds(4000), "start-up and 2.5 s");
        // The bar splits the output of the two probes; it is flushed at once to keep its place
        // between them.
        std::cout << "|" << std::flush;
        start = Clock::now();
        r.that(!net::CMessageConnection::serverExists("ABSENT"), "still absent");
        r.that(Clock::now() - start >= milliseconds(2500), "2.5 s");
        r.that(Clock::now() - start < seconds(20), "bounded");
    }, &out);
    const size_t bar = out.find('|');
    // Has to stop the test here, since the two substr calls below rely on a found position.
    ASSERT_NE(std::string::npos, bar) << out;
    const std::string first = out.substr(0, bar), second = out.substr(bar + 1);
    EXPECT_GE(stars(first), 4u) << first;
    EXPECT_LE(stars(first), 6u) << first;
    EXPECT_GE(stars(second), 3u) << second;
    EXPECT_LE(stars(second), 4u) << second;
    EXPECT_EQ('\n', second.back());
}

TEST(MessageConnection, ServerExistsFindsARunningReplier)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomServerProbe);
    Place serverPlace(dir.path, "server", text), probePlace(dir.path, "probe", text);
    omktest::PeerProcess server, probe;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "PRESENT", false); }));
    // The probe is started only after the replier has reported that its loop runs.
    ASSERT_TRUE(server.channel().expect('S', seconds(60)));
    ASSERT_TRUE(probe.start([&](const Channel&) {
        if (!enter(probePlace)) return 90;
        // Start-up is done before the clock starts, so that the time below measures the probe
        // alone.
        TelecomInitialize(entry::TELECOM_CONTROL);
        const Clock::time_point start = Clock::now();
        if (!net::CMessageConnection::serverExists("PRESENT")) return 1;
        // Exit status 1 means not found, 2 found but too late, 90 that the folder could not be
        // entered.
        return Clock::now() - start < milliseconds(3500) ? 0 : 2;
    }));
    EXPECT_EQ(0, probe.reap(seconds(60)));
    // Sent after the probe has ended, so the replier is there during the whole probe.
    server.channel().send('Q');
    EXPECT_EQ(0, server.reap(seconds(60)));
}

}  // namespace
