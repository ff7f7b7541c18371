// The telecom client against a replier in another process: the connection
// status, requests and their replies (concurrent, late, none), unsolicited
// messages on the companion thread, disconnect with waiting requests, a
// killed and restarted server, an impostor replier, payloads kept out of
// every log, and a messaging domain that cannot start.
#include <gtest/gtest.h>

#include <signal.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "DomainParticipant.h"
#include "MessageChild.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "TelecomMessageTypeSupport.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;

// Each peer's check number, 0 when all held; the failed lines are in its standard error.
void expectClean(omktest::PeerProcess& p, const char* who, const Place& place)
{
    // The status is the value that the peer's body returned. The operands after the macro are
    // evaluated only on a mismatch, so the error file is read only then, after the wait for the
    // peer.
    EXPECT_EQ(0, p.reap(seconds(120))) << who << ": " << telecomtest::readFile(place.dir + "/stderr.txt");
}

TEST(TelecomClient, RequestsRepliesAndUnsolicitedMessages)
{
    // Declared before the places and the peers, so it is destroyed after them; the folder is
    // removed only when the test has no failure.
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomClient);
    Place serverPlace(dir.path, "server", text), clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "ECHO", false); }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        // 90 tells a peer that could not enter its place from one with a failed check.
        if (!enter(clientPlace)) return 90;
        Checks c;
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.state() == net::CTelecomClient::UnconnectedState);
        base::CByteArray reply;
        // The refused request uses up no number: the three requests below still get 1 to 3.
        c.that(client.request(array("early"), &reply, 100) == -1);  // not matched yet
        c.that(client.connect("ECHO", &h));
        // A true return from connect only means that the attempt began. The connection itself is
        // reported through the handler, so the test waits for the first status before it requests
        // anything.
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        c.that(client.state() == net::CTelecomClient::ConnectedState);

        // Three at once, answered in reverse order: each its own number and reply.
        std::string replies[3];
        // Starts at 1, which is neither success (0) nor failure (-1), so a slot that no thread
        // wrote fails the check.
        int results[3] = {1, 1, 1};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&, i] {
                base::CByteArray r;
                // Each thread writes only its own slot of results and replies, and these are read
                // after the join, so they need no lock.
                results[i] = client.request(array("rev" + std::to_string(i)), &r, 30000);
                replies[i] = bytes(r);
            });
        }
        for (std::thread& t : threads) t.join();
        std::vector<std::string> numbers;
        for (int i = 0; i < 3; ++i) {
            c.that(results[i] == 0);
            // A reply reads "reply:<number>:<request>". For "reply:2:rev0" the tail ":rev0" has 5
            // of the 12 characters, which leaves "reply:2" as the number part.
            const std::string tail = ":rev" + std::to_string(i);
            c.that(replies[i].size() > tail.size() &&
                   replies[i].compare(replies[i].size() - tail.size(), tail.size(), tail) == 0);
            // A reply shorter than the tail makes the unsigned length wrap to a huge count, which
            // substr cuts to the string's end. An empty reply thus adds an empty string, and the
            // comparison of the numbers fails without an exception.
            numbers.push_back(replies[i].substr(0, replies[i].size() - tail.size()));
        }
        // The threads reach the client in any order, so rev0 may well hold number 3; only the set
        // of numbers is fixed.
        std::sort(numbers.begin(), numbers.end());
        c.that(numbers == std::vector<std::string>({"reply:1", "reply:2", "reply:3"}));

        // Request 4 times out; its late reply is dropped and request 5 gets its own.
        c.that(client.request(array("late"), &reply, 50) == -1);
        c.that(client.request(array("next"), &reply, 30000) == 0 && bytes(reply) == "reply:5:next");
        // A timeout of 0 gives up and does not mean an endless wait. The calls after it show that
        // an empty payload and a null reply pointer are refused with -1 as well.
        c.that(client.request(array("zero"), &reply, 0) == -1);
        c.that(client.request(base::CByteArray(), &reply, 1000) == -1);
        c.that(client.request(array("x"), nullptr, 1000) == -1);
        c.that(client.send(base::CByteArray()) == -1);
        c.that(client.send(array("note")) == 0);

        // Unsolicited: the empty one never reaches the handler.
        ch.send('U');
        c.that(h.waitMessages(1, seconds(30)));
        {
            // The handler fills messages and threads on another thread, so they are read under its
            // mutex.
            std::lock_guard<std::mutex> lock(h.m);
            c.that(h.messages == std::vector<std::string>({"unsolicited"}));
            c.that(!h.threads.empty() && h.threads[0] == "CompanionThread");
        }

        // Disconnect while two requests wait: both give up at once.
        std::atomic<int> held{0};
        // Times are kept as plain tick counts because an atomic holds them easily; they are turned
        // back into time points below.
        std::atomic<long long> returnedAt[2] = {{0}, {0}};
        threads.clear();
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                base::CByteArray r;
                // With a timeout of 60 seconds, a return within 100 ms of the disconnect cannot be
                // the request's own timeout.
                if (client.request(array("hold"), &r, 60000) == -1) ++held;
                returnedAt[i] = Clock::now().time_since_epoch().count();
            });
        }
        // Without this wait the disconnect could come before the threads have sent anything, and
        // their -1 would only show that there was no connection.
        c.that(ch.expect('H', seconds(30)));
        const Clock::time_point before = Clock::now();
        client.disconnect();
        for (std::thread& t : threads) t.join();
        c.that(held == 2);
        for (auto& at : returnedAt) {
            c.that(Clock::time_point(Clock::duration(at.load())) - before < milliseconds(100));
        }
        c.that(client.state() == net::CTelecomClient::UnconnectedState);
        // The late reply to request 4 was discarded too, yet it does not count here: the counter
        // is for messages whose publisher is not the connected server.
        c.that(client.droppedMessages() == 0);
        return c.failed;
    }));
    // The client's tokens go to the server.
    relay(client, &server);
    expectClean(client, "client", clientPlace);
    // The server has to outlive the client's last request, so it is told to quit only after the
    // client has been reaped.
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
}

// Sends and requests from four threads while the client disconnects and
// connects again: each gives 0 or -1 (a reply that came, or none), and none
// reaches a connection being freed.
TEST(TelecomClient, SendsAndRequestsFromFourThreadsWhileTheClientReconnects)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomClient);
    Place serverPlace(dir.path, "server", text), clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "ECHO", false); }));
    ASSERT_TRUE(client.start([&](const Channel&) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        RecordingHandler h;
        net::CTelecomClient client;
        // Polls the state every millisecond, since the handler's statuses add up over the rounds
        // and would have to be counted.
        auto connected = [&] {
            return omktest::waitUntil([&] { return client.state() == net::CTelecomClient::ConnectedState; },
                                      seconds(30), milliseconds(1));
        };
        c.that(client.connect("ECHO", &h));
        c.that(connected());
        std::atomic<bool> stop{false};
        std::atomic<long> sent{0}, answered{0}, odd{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&] {
                while (!stop.load()) {
                    // No pause and no check of the state: calls are meant to fall before, during
                    // and after each disconnect, so -1 is an expected result here.
                    const int rc = client.send(array("note"));
                    if (rc == 0) ++sent;
                    if (rc != 0 && rc != -1) ++odd;
                }
            });
        }
        threads.emplace_back([&] {
            while (!stop.load()) {
                base::CByteArray reply;
                // The one second timeout also bounds the end of the test, since this thread looks
                // at stop only between two requests.
                const int rc = client.request(array("ask"), &reply, 1000);
                if (rc == 0) ++answered;
                if (rc != 0 && rc != -1) ++odd;
            }
        });
        for (int round = 0; round < 5; ++round) {
            // The count runs over all rounds: round 0 waits for 1 answer, round 4 for 5. This lets
            // traffic flow again before the next disconnect. The result is not checked, so a slow
            // round goes on after 10 seconds.
            omktest::waitUntil([&] { return answered.load() > round; }, seconds(10), milliseconds(1));
            client.disconnect();
            c.that(client.state() == net::CTelecomClient::UnconnectedState);
            c.that(client.connect("ECHO", &h));
            c.that(connected());
        }
        stop = true;
        // The threads use the client and the counters by reference, so they must end before these
        // are read for the last time and destroyed. Destroying a thread that was not joined would
        // also terminate the process.
        for (std::thread& t : threads) t.join();
        c.that(odd.load() == 0);
        c.that(sent.load() > 0);
        c.that(answered.load() > 0);
        client.disconnect();
        return c.failed;
    }));
    // This client sends no tokens, so there is nothing to relay before it is reaped.
    expectClean(client, "client", clientPlace);
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
}

// Holds the server half open: it has a reader but no writer until the client sends 'W'. The client
// must stay in the connecting state without calling its handler, then report the connection once
// when the writer arrives.
TEST(TelecomClient, ServerReaderMatchingFirstIsReportedUntilItsWriterMatches)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomReaderFirst);
    Place serverPlace(dir.path, "server", text), clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, client;
    // The server's writer comes only once the client has seen its reader.
    ASSERT_TRUE(server.start([&](const Channel& ch) {
        if (!enter(serverPlace)) return 90;
        // Reader and writer are both built on the queue, so it is declared first and destroyed
        // last.
        net::CMessageEventQueue queue;
        net::CMessageReader reader(queue, "FIRST_REQUEST");
        // The return values 1 and 2 show in the parent which of the two tokens did not come.
        if (!ch.expect('W', seconds(60))) return 1;
        net::CMessageWriter writer(queue, "FIRST_REPLY", false);
        return ch.expect('Q', seconds(60)) ? 0 : 2;
    }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        // Listens before connect, so that no record of the matching is missed.
        LockedRecords records("CTelecomClient");
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.connect("FIRST", &h));
        // This record is the visible sign that only the server's reader has matched. It may be
        // written more than once, so any count above 0 will do.
        const bool readerSeen =
            omktest::waitUntil([&] { return records.count("[VERB] Reader未匹配") > 0; }, seconds(30), milliseconds(10));
        c.that(readerSeen);
        // Must be checked before 'W' is sent; afterwards the writer could match at any moment and
        // change both values.
        c.that(h.statusCount() == 0 && client.state() == net::CTelecomClient::ConnectingState);
        ch.send('W');
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        // Exactly one record, since the two matches together make a single connection and a single
        // status.
        c.that(records.count("[VERB] 与writer匹配的对端信息一致，回调连接状态") == 1);
        client.disconnect();
        return c.failed;
    }));
    relay(client, &server);
    expectClean(client, "client", clientPlace);
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
}

// The remote participants the messaging domain knows.
size_t discoveredParticipants()
{
    // Asks for the participant by name and gives it back with release before returning, so each
    // call is balanced.
    net::CDomainObject& domains = net::CDomainObject::getInstance();
    DDS::DomainParticipant* p = domains.getDomainParticipant("Domain", 0, "MessageQosConfig", nullptr);
    DDS_InstanceHandleSeq handles;
    // Yields 0 when there is no participant or the query fails. The length is taken before the
    // release, so nothing of the participant is used after it.
    const size_t n = p != nullptr && p->get_discovered_participants(handles) == DDS_RETCODE_OK ? handles.length() : 0;
    domains.release("Domain");
    return n;
}

// The client runs in its own process and cannot kill or start the servers, which belong to the
// parent. It asks by upper-case tokens: 'K' and 'X' kill a server and are confirmed in lower case,
// 'R' and 'T' start the next one and are not, since the client notices the new server itself.
TEST(TelecomClient, KilledServerIsLostWithinTheLeaseAndNewServersAreFound)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomLease, "LivelinessLeaseDuration = 3\nLivelinessAssertPeriod = 1\n");
    Place firstPlace(dir.path, "server1", text), secondPlace(dir.path, "server2", text),
        thirdPlace(dir.path, "server3", text), clientPlace(dir.path, "client", text);
    omktest::PeerProcess first, second, third, client;
    ASSERT_TRUE(first.start([&](const Channel& ch) { return serverBody(firstPlace, ch, "LEASE", false); }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.connect("LEASE", &h));
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        ch.send('K');  // kill the server now
        c.that(ch.expect('k', seconds(30)));
        const Clock::time_point killed = Clock::now();
        // Exactly two statuses: up, then one loss, with no flapping in between.
        c.that(h.waitStatus(2, seconds(30)) && h.statusCount() == 2 && !h.statusAt(1));
        // The time runs from the parent's confirmation that the server is gone. With a lease of 3
        // seconds this leaves about one second for the client to notice and report.
        c.that(Clock::now() - killed < milliseconds(4000));
        // The reader's loss of the server writer may come second.
        c.that(omktest::waitUntil([&] { return client.state() == net::CTelecomClient::ConnectingState; }, seconds(30),
                                  milliseconds(10)));
        // There is no second connect here: the client is still connecting and has to find the new
        // server by itself.
        ch.send('R');  // start another
        c.that(h.waitStatus(3, seconds(30)) && h.statusAt(2));
        base::CByteArray reply;
        c.that(client.request(array("again"), &reply, 30000) == 0 && bytes(reply) == "reply:1:again");
        // Disconnected while connected, and connected again to a server with
        // new handles once the old one is gone: a first connection again.
        const size_t withServer = discoveredParticipants();
        client.disconnect();
        ch.send('X');
        c.that(ch.expect('x', seconds(30)));
        // Waits until the killed server is no longer known, so that the next status can only come
        // from the third one. If one participant was known before, this waits for 0. Adding 1 on
        // the left avoids subtracting from an unsigned 0.
        c.that(omktest::waitUntil([&] { return discoveredParticipants() + 1 == withServer; }, seconds(30),
                                  milliseconds(20)));
        ch.send('T');
        // A null handler keeps the one given before: the next status still arrives at h. It is the
        // fourth and says connected, so the client's own disconnect reported nothing.
        c.that(client.connect("LEASE", nullptr));
        c.that(h.waitStatus(4, seconds(30)) && h.statusAt(3));
        // The third server is a new process and yet answers with number 2. The numbers belong to
        // the client and go on across a disconnect.
        c.that(client.request(array("third"), &reply, 30000) == 0 && bytes(reply) == "reply:2:third");
        c.that(client.droppedMessages() == 0);
        client.disconnect();
        return c.failed;
    }));
    relay(client, nullptr, [&](char t) {
        if (t == 'K') {
            // SIGKILL leaves the server no chance to take leave of its peers, so its loss has to
            // be noticed from outside. It is reaped before 'k' is sent, so the client starts its
            // clock with the process really gone.
            first.kill(SIGKILL);
            first.reap(seconds(30));
            client.channel().send('k');
        } else if (t == 'R') {
            // EXPECT and not ASSERT: the fatal form returns without a value, which does not
            // compile in a lambda that returns bool.
            EXPECT_TRUE(second.start([&](const Channel& ch) { return serverBody(secondPlace, ch, "LEASE", false); }));
        } else if (t == 'X') {
            second.kill(SIGKILL);
            second.reap(seconds(30));
            client.channel().send('x');
        } else if (t == 'T') {
            EXPECT_TRUE(third.start([&](const Channel& ch) { return serverBody(thirdPlace, ch, "LEASE", false); }));
        }
        return true;
    });
    expectClean(client, "client", clientPlace);
    // Only the third server is still running; the first two were killed and reaped on the way.
    third.channel().send('Q');
    expectClean(third, "third server", thirdPlace);
}

// Two processes serve the same name, and both answer each request. The client has to tell them
// apart by publisher, so the impostor's 3 unsolicited messages and 5 replies make the 8 drops
// awaited below.
TEST(TelecomClient, AnImpostorReplierReachesNothing)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomImpostor);
    Place serverPlace(dir.path, "server", text), impostorPlace(dir.path, "impostor", text),
        clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, impostor, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "REAL", false); }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        LockedRecords records("CTelecomClient");
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.connect("REAL", &h));
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        // Started only after the client is connected, so that the server it is bound to is surely
        // the real one.
        ch.send('I');  // the impostor starts
        // Its unsolicited messages come and go.
        c.that(omktest::waitUntil([&] { return client.droppedMessages() >= 3; }, seconds(60), milliseconds(10)));
        for (int i = 1; i <= 5; ++i) {
            base::CByteArray reply;
            const std::string ask = "ask" + std::to_string(i);
            // The whole text is compared, so a reply of the impostor or one for another request
            // would fail the check.
            c.that(client.request(array(ask), &reply, 30000) == 0 &&
                   bytes(reply) == "reply:" + std::to_string(i) + ":" + ask);
        }
        ch.send('U');  // the real server's unsolicited message
        c.that(h.waitMessages(1, seconds(30)));
        // The impostor's replies to all five requests are dropped too; on a
        // loaded machine the last may still be on its way.
        c.that(omktest::waitUntil([&] { return client.droppedMessages() >= 8; }, seconds(60), milliseconds(10)));
        client.disconnect();
        {
            std::lock_guard<std::mutex> lock(h.m);
            c.that(h.messages == std::vector<std::string>({"unsolicited"}));
        }
        // One record per dropped message; a drop counted just before the
        // disconnect may still be writing its record.
        auto dropRecords = [&] {
            // Compares only the start of the record, because the publisher named after the bracket
            // differs from run to run.
            return records.countIf(
                [](const std::string& r) { return r.rfind("[VERB] 丢弃非连接服务器发布者的消息，发布者(", 0) == 0; });
        };
        c.that(omktest::waitUntil([&] { return dropRecords() == client.droppedMessages(); }, seconds(10),
                                  milliseconds(10)));
        return c.failed;
    }));
    relay(client, &server, [&](char t) {
        // Returning false leaves other tokens, such as the 'U' meant for the server, to the relay.
        if (t != 'I') return false;
        EXPECT_TRUE(impostor.start([&](const Channel& ch) { return serverBody(impostorPlace, ch, "REAL", true); }));
        return true;
    });
    expectClean(client, "client", clientPlace);
    impostor.channel().send('Q');
    expectClean(impostor, "impostor", impostorPlace);
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
}

TEST(TelecomClient, PayloadsLeaveNoTraceInLogsOrOutput)
{
    const std::string secret = "s3cr3t-Passw0rd";
    telecomtest::Folder dir;
    // Level 6 lets the VERB records through, and the console is on as well, so the peers' output
    // is put to the test along with their log files.
    const std::string text = ini(omktest::kDomainTelecomSecrets, "", "[Log]\nMaxLevel = 6\nToConsole = true\n");
    Place serverPlace(dir.path, "server", text), clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "SECRET", false, secret); }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.connect("SECRET", &h));
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        base::CByteArray reply;
        // The secret travels every way there is: as request, reply, one-way message and
        // unsolicited message.
        c.that(client.request(array(secret), &reply, 30000) == 0 && bytes(reply) == "reply:1:" + secret);
        c.that(client.send(array(secret)) == 0);
        ch.send('U');
        c.that(h.waitMessages(1, seconds(30)) && h.messageAt(0) == secret);
        client.disconnect();
        return c.failed;
    }));
    relay(client, &server);
    expectClean(client, "client", clientPlace);
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
    std::string where;
    // Searched only after both peers have ended, so that everything they wrote is in the files. On
    // a find, where names the place.
    EXPECT_TRUE(nowhereIn(dir.path, secret, &where)) << where;
    // Records were written: the check looked at real log files.
    EXPECT_TRUE(std::filesystem::exists(clientPlace.dir + "/logs"));
}

TEST(TelecomClient, NoMessagingDomainRefusesTheConnection)
{
    std::string out;
    // Under the default RTPS port numbers, domain 233 would start at 7400 + 250 * 233 = 65650,
    // beyond the last port 65535, so its participant cannot be created.
    telecomtest::runChecks(ini(233), [](telecomtest::Report& r) {
        LockedRecords records("CTelecomClient");
        RecordingHandler h;
        net::CTelecomClient client;
        r.that(!client.connect("NOWHERE", &h), "refused");
        r.that(client.state() == net::CTelecomClient::UnconnectedState, "unconnected");
        r.that(records.countIf([](const std::string& s) { return s.rfind("[ERROR]", 0) == 0; }) == 1,
               "one error record: " + telecomtest::join(records.records()));
        // Disconnecting must also work after a refused connect, when there is nothing to close.
        client.disconnect();
    }, &out);
}

// The compression frame of n zero bytes, deflated piece by piece so that
// the zeros are never held at once; empty when zlib fails.
std::string zeroFrame(uint32_t n)
{
    z_stream z{};
    // The value-initialised z has null allocator pointers, which tells zlib to use its own.
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return std::string();
    const std::vector<unsigned char> zeros(1 << 20, 0);
    // The frame opens with the expanded size in four bytes, highest first: for 1 << 30 these are
    // 40 00 00 00 in hex. The zlib stream follows.
    std::string frame{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    std::vector<unsigned char> out(1 << 16);
    uint32_t left = n;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // The same 1 MiB block is fed again and again, 1024 times for 1 GiB; only the last piece
        // may be shorter.
        const uint32_t piece = std::min<uint32_t>(left, static_cast<uint32_t>(zeros.size()));
        z.next_in = const_cast<unsigned char*>(zeros.data());
        z.avail_in = piece;
        left -= piece;
        // left is already reduced by this piece, so 0 means that it is the last one and the stream
        // must be finished with it.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may hold more, so it is called again until it
        // leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
            frame.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 && rc != Z_STREAM_ERROR);
        if (rc == Z_STREAM_ERROR) break;
    }
    deflateEnd(&z);
    // A good frame has at least its four size bytes, so an empty string can only mean failure.
    return rc == Z_STREAM_END ? frame : std::string();
}

TEST(TelecomClient, ForeignCompressedMessagesAreNeitherExpandedNorInTheWay)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomForeignFrames);
    Place serverPlace(dir.path, "server", text), foreignPlace(dir.path, "foreign", text),
        clientPlace(dir.path, "client", text);
    omktest::PeerProcess server, foreign, client;
    ASSERT_TRUE(server.start([&](const Channel& ch) { return serverBody(serverPlace, ch, "BOMB", false); }));
    // Not the server: a writer of the client's reply topic that sends four
    // messages, each a valid frame declaring 1 GiB of zeros.
    ASSERT_TRUE(foreign.start([&](const Channel& ch) {
        if (!enter(foreignPlace)) return 90;
        Checks c;
        const std::string frame = zeroFrame(1u << 30);
        // Zeros shrink by about a factor of 1000, so a frame of roughly 1 MiB declares 1 GiB.
        c.that(!frame.empty() && frame.size() < (8u << 20));
        struct Matched : DDS::DataWriterListener {
            std::atomic<int> n{0};
            void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus& s) override
            {
                // The change is negative when a reader goes, so n is the number of readers matched
                // now. It is atomic because the callback comes on a thread of the middleware.
                n += s.current_count_change;
            }
        } listener;
        TelecomInitialize(entry::TELECOM_CONTROL);
        using MessageDomain = net::CDomainOperator<TelecomMessageTypeSupport, 0>;
        auto* w = static_cast<TelecomMessageDataWriter*>(
            MessageDomain::getInstance().publish("BOMB_REPLY", &listener, true, false));
        c.that(w != nullptr);
        // The check above has already recorded the failure, so the value returned is not 0.
        if (w == nullptr) return c.failed;
        c.that(ch.expect('F', seconds(120)));
        // Without a matched reader the writes would succeed and reach nobody, and the client's
        // side of the test would prove nothing.
        c.that(listener.n > 0);
        for (int i = 0; i < 4; ++i) {
            TelecomMessage m;
            TelecomMessageInitialize(&m);
            m.compress = 1;
            DDS_CharSeq_from_array(&m.data, frame.data(), static_cast<DDS_ULong>(frame.size()));
            c.that(w->write(m, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK);
            TelecomMessageFinalize(&m);
        }
        ch.send('f');
        // The writer stays until the client is done, since removing it right after the writes
        // could take messages with it that are not yet delivered. It is unpublished before its
        // listener goes out of scope.
        c.that(ch.expect('Q', seconds(120)));
        MessageDomain::getInstance().unpublish(w);
        return c.failed;
    }));
    ASSERT_TRUE(client.start([&](const Channel& ch) {
        if (!enter(clientPlace)) return 90;
        Checks c;
        RecordingHandler h;
        net::CTelecomClient client;
        c.that(client.connect("BOMB", &h));
        c.that(h.waitStatus(1, seconds(30)) && h.statusAt(0));
        // A peak value does not fall again, so even a buffer that was freed at once would show in
        // the difference.
        const long before = peakResidentKiB();
        ch.send('F');
        c.that(ch.expect('f', seconds(120)));
        c.that(omktest::waitUntil([&] { return client.droppedMessages() >= 4; }, seconds(60), milliseconds(10)));
        // The real server is answered and heard as ever.
        for (int i = 1; i <= 3; ++i) {
            base::CByteArray reply;
            const std::string ask = "ask" + std::to_string(i);
            c.that(client.request(array(ask), &reply, 30000) == 0 &&
                   bytes(reply) == "reply:" + std::to_string(i) + ":" + ask);
        }
        ch.send('U');
        c.that(h.waitMessages(1, seconds(30)) && h.messageAt(0) == "unsolicited");
        // 64 * 1024 KiB are 64 MiB: ample for four frames of about 1 MiB, but far below the 1 GiB
        // that expanding a single one would take.
        c.that(peakResidentKiB() - before < 64 * 1024);
        // Exact this time: neither the real server's replies nor its unsolicited message may count
        // as dropped.
        c.that(client.droppedMessages() == 4);
        client.disconnect();
        return c.failed;
    }));
    relay(client, &server, [&](char t) {
        if (t != 'F') return false;
        foreign.channel().send('F');
        // The parent carries the token to the foreign writer and waits for its answer. The client
        // gets 'f' only when all four writes were made, otherwise 'x'.
        client.channel().send(foreign.channel().expect('f', seconds(120)) ? 'f' : 'x');
        return true;
    });
    expectClean(client, "client", clientPlace);
    foreign.channel().send('Q');
    expectClean(foreign, "foreign writer", foreignPlace);
    server.channel().send('Q');
    expectClean(server, "server", serverPlace);
}

TEST(TelecomClient, AServerOfTheSameProcessIsReportedAndAnswers)
{
    // One participant holds both ends: the server's reader acknowledges the
    // client's writer all the same.
    telecomtest::runChecks(ini(omktest::kDomainTelecomSameProcess), [](telecomtest::Report& r) {
        net::CMessageConnection connection("SAME", false);
        r.that(connection.isValid(), "server endpoints");
        // A default channel without a peer: in one process there is nobody to exchange tokens
        // with.
        const omktest::PeerProcess::Channel none;
        ServerHandler server(connection, none, false);
        net::CMessageLoop loop;
        loop.setHandler(&server);
        // The loop needs its handler and must run before the client connects, so that the first
        // request finds someone to answer it.
        loop.startLoop(connection.reader());
        RecordingHandler h;
        net::CTelecomClient client;
        r.that(client.connect("SAME", &h), "connect");
        r.that(h.waitStatus(1, seconds(30)) && h.statusAt(0), "reported up");
        base::CByteArray reply;
        r.that(client.request(array("here"), &reply, 30000) == 0 && bytes(reply) == "reply:1:here", "answered");
        client.disconnect();
        // Ends the loop after the client has gone and while the handler and the connection it
        // works on still exist.
        loop.exitLoop();
    });
}

}  // namespace
