// Control messages on the request/reply topics while the receive paths of
// both processes lose a seeded share of their datagrams: every message a
// client sends (and is told was sent) reaches the replier, and every reply
// the replier writes back in one burst reaches the client. Reliable
// delivery repairs each lost datagram; the writer must still hold what it
// repairs when the next messages follow at once. And with the replier
// stopped, the client's writer holds a bounded number of messages: the send
// beyond them reports its failure, and that message never arrives.
#include <gtest/gtest.h>

#include <signal.h>

#include <set>
#include <string>

#include "../QNTelecom/MessageChild.h"
#include "QNNetRecvThread.h"
#include "QNTelecom/Message/MessageLoop.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;

const char kServer[] = "LOSSY_CONTROL";
// What a writer holds unacknowledged before a send waits and fails.
const int kHeld = 4096;
// Within what a writer holds: the bursts never wait for acknowledgements.
const int kMessages = 2000;

std::string text(const base::CByteArray& a) { return bytes(a); }

// Counts the client's distinct messages ('A' once expected came, 'X' for
// "c:refused") and answers "go" with kMessages replies to that client,
// written back to back.
class CountingReplier : public net::CMessageHandler {
public:
    CountingReplier(net::CMessageConnection& c, const Channel& ch, size_t expected)
        : m_connection(c), m_channel(ch), m_expected(expected)
    {
    }
    void onMessage(const net::MessageContext& c) override
    {
        const std::string data = text(c.data);
        if (data == "go") {
            // As a server does (the stand-in admits a client only then), the
            // burst waits until this writer knows the client's reader: the
            // client's announcement of it may have been lost, and what is
            // written to a reader not yet matched never reaches it.
            net::CMessageWriter& writer = *m_connection.writer();
            const bool known = omktest::waitUntil(
                [&] {
                    if (writer.knownBy(c.subGuid)) return true;
                    writer.askKnown(c.subGuid);
                    return false;
                },
                omktest::kStallLimit, std::chrono::milliseconds(100));
            if (!known) ++m_sendFailures;
            for (int i = 0; i < kMessages; ++i) {
                if (m_connection.writer()->send(0, c.subGuid, array("s:" + std::to_string(i)), c.subGuid) != 0)
                    ++m_sendFailures;
            }
            return;
        }
        if (data == "c:refused") {
            m_channel.send('X');
            return;
        }
        if (data.compare(0, 2, "c:") == 0 && m_seen.insert(data).second && m_seen.size() == m_expected)
            m_channel.send('A');
    }
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}
    size_t seen() const { return m_seen.size(); }
    int sendFailures() const { return m_sendFailures; }

private:
    net::CMessageConnection& m_connection;
    const Channel& m_channel;
    const size_t m_expected;
    std::set<std::string> m_seen;
    int m_sendFailures = 0;
};

// The client's distinct replies, with a bounded wait for all of them.
class CountingClient : public RecordingHandler {
public:
    void onMessage(const base::CByteArray& data) override
    {
        std::lock_guard<std::mutex> lock(m);
        if (m_replies.insert(text(data)).second) cv.notify_all();
    }
    bool waitAll(Clock::duration limit)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, limit, [&] { return m_replies.size() >= static_cast<size_t>(kMessages); });
    }
    size_t replies()
    {
        std::lock_guard<std::mutex> lock(m);
        return m_replies.size();
    }

private:
    std::set<std::string> m_replies;
};

int replierBody(const Place& place, const Channel& ch, double drop, size_t expected)
{
    if (!enter(place)) return 90;
    net::CMessageConnection connection(kServer, false);
    if (!connection.isValid()) return 91;
    CountingReplier replier(connection, ch, expected);
    net::CMessageLoop loop;
    loop.setHandler(&replier);
    loop.startLoop(connection.reader());
    QNNetUDPRecvSetFaults(drop, 0.0, 0.0, 0x5eed0001u);
    ch.send('S');
    const bool told = ch.expect('Q', omktest::kRunLimit);
    loop.exitLoop();
    QNNetUDPRecvSetFaults(0.0, 0.0, 0.0, 0);
    std::fprintf(stderr, "replier: %zu of %zu messages, %d replies not sent\n", replier.seen(), expected,
                 replier.sendFailures());
    return told && replier.seen() == expected && replier.sendFailures() == 0 ? 0 : 1;
}

// The client connected to the replier, as the checks record.
void connect(net::CTelecomClient& client, CountingClient& h, Checks& c, int line = __builtin_LINE())
{
    c.that(client.connect(kServer, &h), line);
    c.that(h.waitStatus(1, omktest::kStallLimit) && h.statusAt(0), line);
}

// Sends "c:0" ... "c:<n-1>"; the number of sends that failed.
int sendNumbered(net::CTelecomClient& client, int n)
{
    int failures = 0;
    for (int i = 0; i < n; ++i)
        failures += client.send(array("c:" + std::to_string(i))) == 0 ? 0 : 1;
    return failures;
}

int clientBody(const Place& place, double drop)
{
    if (!enter(place)) return 90;
    Checks c;
    CountingClient h;
    net::CTelecomClient client;
    connect(client, h, c);
    QNNetUDPRecvSetFaults(drop, 0.0, 0.0, 0x5eed0002u);
    const int failures = (client.send(array("go")) == 0 ? 0 : 1) + sendNumbered(client, kMessages);
    c.that(failures == 0);
    c.that(h.waitAll(omktest::kStallLimit));
    QNNetUDPRecvSetFaults(0.0, 0.0, 0.0, 0);
    std::fprintf(stderr, "client: %zu of %d replies, %d messages not sent\n", h.replies(), kMessages, failures);
    client.disconnect();
    return c.failed;
}

// Told 'G', sends kHeld messages while the replier is stopped, then one
// more, which must fail with the DDS time-out ('W'); told 'G' again (the
// replier goes on), sends "c:after" until a send succeeds.
int stoppedReplierClientBody(const Place& place, const Channel& ch)
{
    if (!enter(place)) return 90;
    Checks c;
    CountingClient h;
    net::CTelecomClient client;
    connect(client, h, c);
    ch.send('R');
    c.that(ch.expect('G', omktest::kStallLimit));
    c.that(sendNumbered(client, kHeld) == 0);
    const Clock::time_point before = Clock::now();
    c.that(client.send(array("c:refused")) == DDS_RETCODE_TIMEOUT);
    c.that(Clock::now() - before < omktest::kPromptLimit);
    ch.send('W');
    c.that(ch.expect('G', omktest::kStallLimit));
    const Clock::time_point end = Clock::now() + omktest::kStallLimit;
    bool sent = false;
    while (!sent && Clock::now() < end)
        sent = client.send(array("c:after")) == 0;
    c.that(sent);
    c.that(ch.expect('Q', omktest::kStallLimit));
    client.disconnect();
    return c.failed;
}

}  // namespace

TEST(ControlMessageLoss, AWriterHoldsABoundedNumberForAStoppedReaderAndReportsTheSendBeyond)
{
    telecomtest::Folder dir;
    const std::string ini = msgtest::ini(omktest::kDomainControlMessageLoss);
    Place serverPlace(dir.path, "server", ini), clientPlace(dir.path, "client", ini);
    omktest::PeerProcess server, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) {
        return replierBody(serverPlace, ch, 0.0, static_cast<size_t>(kHeld) + 1);
    }));
    ASSERT_TRUE(server.channel().expect('S', omktest::kStallLimit * 3));
    ASSERT_TRUE(client.start([&](const Channel& ch) { return stoppedReplierClientBody(clientPlace, ch); }));
    ASSERT_TRUE(client.channel().expect('R', omktest::kStallLimit * 3));
    ASSERT_EQ(0, ::kill(server.pid(), SIGSTOP));
    client.channel().send('G');
    const bool refused = client.channel().expect('W', omktest::kStallLimit);
    ::kill(server.pid(), SIGCONT);
    EXPECT_TRUE(refused) << "the send beyond the held messages did not end";
    client.channel().send('G');
    // The held messages and the one sent after, never the refused one.
    EXPECT_EQ('A', server.channel().receive(omktest::kStallLimit));
    client.channel().send('Q');
    EXPECT_EQ(0, client.reap(omktest::kStallLimit)) << telecomtest::readFile(clientPlace.dir + "/stderr.txt");
    server.channel().send('Q');
    EXPECT_EQ(0, server.reap(omktest::kStallLimit)) << telecomtest::readFile(serverPlace.dir + "/stderr.txt");
}

TEST(ControlMessageLoss, EveryMessageAndReplyArrivesWhileDatagramsAreLost)
{
    struct Case {
        double drop;
    } cases[] = {{0.003}, {0.02}};
    for (const Case& k : cases) {
        SCOPED_TRACE("drop " + std::to_string(k.drop));
        telecomtest::Folder dir;
        const std::string ini = msgtest::ini(omktest::kDomainControlMessageLoss);
        Place serverPlace(dir.path, "server", ini), clientPlace(dir.path, "client", ini);
        omktest::PeerProcess server, client;
        ASSERT_TRUE(server.start([&](const Channel& ch) {
            return replierBody(serverPlace, ch, k.drop, static_cast<size_t>(kMessages));
        }));
        ASSERT_TRUE(server.channel().expect('S', omktest::kStallLimit * 3));
        ASSERT_TRUE(client.start([&](const Channel&) { return clientBody(clientPlace, k.drop); }));
        EXPECT_TRUE(server.channel().expect('A', omktest::kStallLimit * 2)) << "a message never reached the replier";
        EXPECT_EQ(0, client.reap(omktest::kStallLimit * 3))
            << telecomtest::readFile(clientPlace.dir + "/stderr.txt");
        server.channel().send('Q');
        EXPECT_EQ(0, server.reap(omktest::kStallLimit)) << telecomtest::readFile(serverPlace.dir + "/stderr.txt");
        if (HasFailure()) break;
    }
}
