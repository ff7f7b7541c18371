// The server link of a model process against the stand-in task server of
// the test process: the handshake bytes, every builder byte for byte, the
// dispatch of every control message, the bounded connect, an impostor
// replier, the server's password kept out of every output, and kernel log
// records travelling to the server. The model runs in a forked child made
// before the test process starts its own DDS entities.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

#include "../QNTelecom/MessageChild.h"
#include "QNLockRank.h"
#include "QNThreadMutex.h"
#include "ServerLinkSupport.h"
#include "TestTimeouts.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using linktest::Call;
using linktest::FakeModel;
using linktest::LinkRecords;

const char kTaskUuid[] = "5f0c2a4e-link-task";
const std::string kServer = aub::TaskServerName(kTaskUuid);
// Pins the address to the loopback, which makes the address word in the message headers
// predictable (see modelHeader).
const char kAddress[] = "[Address]\nDefault = 127.0.0.1\n";

// Bytes are compared as hex text, so a failed expectation shows readable digits.
std::string hex(const base::CByteArray& bytes)
{
    const base::CByteArray h = bytes.toHex();
    return std::string(h.constData(), h.size());
}

// Drops the blanks first, so expected bytes can be written in groups, one per field.
base::CByteArray unhex(const std::string& text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ' ') digits += ch;
    return base::CByteArray::fromHex(array(digits));
}

// The test process as the stand-in: into its own folder, then its server.
struct StandIn {
    std::unique_ptr<taskserver::CTaskServerCore> core;
    // Changes the folder and HOME of the whole test process, so it must run before the core is
    // constructed and stays in force afterwards. Returns false if either change fails, without
    // creating a core.
    bool start(const Place& place, const taskserver::Settings& settings = taskserver::Settings())
    {
        ::unsetenv("QNDDS_HOME");
        if (::chdir(place.dir.c_str()) != 0 || ::setenv("HOME", place.dir.c_str(), 1) != 0) return false;
        core.reset(new taskserver::CTaskServerCore(kTaskUuid, settings));
        return core->start();
    }
};

// Reaps the child and expects 0. The children return their number of failed checks, or a code from
// 90 up when they could not set up, so a nonzero result is explained by the stderr text attached
// here.
void expectClean(omktest::PeerProcess& p, const char* who, const Place& place)
{
    EXPECT_EQ(0, p.reap(seconds(120))) << who << ": " << telecomtest::readFile(place.dir + "/stderr.txt");
}

std::string beHex32(uint32_t v)
{
    // Eight digits and the terminator; 42 becomes "0000002a".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// The model's header of client type 6 with the given types, as hex.
std::string modelHeader(pid_t pid, int main, int sub)
{
    return "00000002 00000000 0100007f " + beHex32(static_cast<uint32_t>(pid)) + " 00000006 " +
           beHex32(static_cast<uint32_t>(main)) + " " + beHex32(static_cast<uint32_t>(sub)) + " 00000000 00000000";
}

template <class T>
const T* payload(const taskserver::Received& r)
{
    // Null when the message was decoded to another type. Callers that dereference the result
    // directly rely on the type pair they waited for.
    return std::get_if<T>(&r.payload);
}

// The child sends one message from each builder and then checks what its handlers were called
// with; the parent checks the bytes that arrive and then sends the control messages. The
// single-letter tokens on the channel order the two: 'S' the server is up, 'E' the child's checks
// are done, 'Q' the child may leave.
TEST(ServerLink, HandshakeBuildersAndDispatchAcrossProcesses)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainServerLink, kAddress);
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        if (!enter(modelPlace)) return 90;
        LinkRecords& records = LinkRecords::instance();
        Checks c;
        // Declared before the link, so it is destroyed after it and the link never outlives the
        // model object it points to.
        FakeModel fake;
        CServerManager link;
        link.setMain(&fake);
        c.that(ch.expect('S', seconds(60)));
        c.that(link.connect(kServer, 60000));
        link.onConnectStatusChanged(true);  // a repeat: no second handshake
        c.that(records.count("[WARN] 重复连接服务器") >= 1);
        link.onConnectStatusChanged(false);
        link.onConnectStatusChanged(true);  // a reconnection: the second handshake

        link.sendCommandReply(5, aub::TASK_COMMAND_START);
        // A sequence number beyond 32 bits: it must arrive as 00000002 00000001, while a cut to 32
        // bits would leave 1.
        link.sendCommandResult((int64_t(1) << 33) + 1, 7, "bad");
        link.sendEventReply(0, "");
        link.sendReleaseReply();
        omklog::CLogContext context;
        // Eight different bytes, so any swapped or lost byte shows in the expected hex.
        context.timestamp = 0x0102030405060708LL;
        context.severity = omklog::INFO;
        context.file = "f.cpp";
        context.line = 42;
        context.function = "fn";
        context.category = "Framework";
        context.threadId = 77;
        link.sendLog(context, "hello");
        aub::ModelRunRound round;
        round.number = 3;
        round.context.push_back(aub::RunRound{"loop", 11});
        link.sendRunRound(round);
        aub::ModelIOStatus io;
        io.outputStatus.resize(1);
        io.outputStatus[0].topicName = "T";
        io.outputStatus[0].counter = 9;
        link.sendIOStatus(io);
        // The explicit length keeps the zero in the middle; the server side checks that all three
        // bytes arrive.
        link.sendCustomState(aub::ModelCustomState{"state", std::string("v\0w", 3)});
        aub::ModelEntity entity;
        entity.instanceName = "inst";
        link.sendTaskQueryReply(entity);
        aub::ModelInitDesignResult design;
        design.domainId = 4;
        design.threads = {"t1"};
        link.sendInitDesignReply(design, 2, "why");
        link.sendInitParamReply(1, "no");
        c.that(link.sendEvent("ev", array("data")) == 0);
        link.sendEventResult(8, 3, "late");

        // Nine calls: eight rows and the closing marker; nothing else.
        c.that(fake.waitCalls(9, seconds(60)));
        // Compared as a whole list, so a handler called twice, out of order or for one of the
        // malformed messages fails it.
        c.that(fake.calls() == std::vector<Call>({{"TaskQuery", "T-1/task"},
                                                  {"InitDesign", "7/2"},
                                                  {"InitParam", "inst/1/99"},
                                                  {"Command", "5/1/10/d"},
                                                  {"Event", "3/ev/x"},
                                                  {"Release", ""},
                                                  {"StatusRequest", ""},
                                                  {"Interval", "1000"},
                                                  {"Interval", "4242"}}));
        // One error for each of the six messages that the parent cuts short. The parent sends
        // those before the closing marker, so once the ninth call is in, their records have been
        // written too.
        for (const char* error : {"TASK_CTRL_QUERY", "TASK_CTRL_INIT_DESIGN", "TASK_CTRL_INIT_PARAM",
                                  "TASK_CTRL_START", "TASK_CTRL_STEP", "TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET"}) {
            c.that(records.count(std::string("[ERROR] 不能正确解析报文 ") + error) == 1);
        }
        // Empties the capture, so the count after the disconnect below sees new records only.
        const std::vector<std::string> all = records.take();
        // The parent also sends three retyped bare headers; exactly one of them leaves a warning
        // with this beginning, and none reaches a handler.
        c.that(std::count_if(all.begin(), all.end(), [](const std::string& r) {
                   return r.find("[WARN] 接收的消息") == 0;
               }) == 1);

        // A release answered while disconnected: the WARN, no reply.
        link.onConnectStatusChanged(false);
        link.sendReleaseReply();
        c.that(records.count("[WARN] 未连接服务器，不能发送释放应答") == 1);
        aub::MsgTaskReleaseReply reply(aub::RRC_OK);
        // While disconnected, send() itself refuses with -1, so the missing reply does not depend
        // on the caller checking first.
        c.that(link.send(reply) == -1);
        ch.send('E');
        // Stays alive until the parent has finished its own checks of the connection.
        c.that(ch.expect('Q', seconds(60)));
        return c.failed;
    }));

    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace));
    taskserver::CTaskServerCore& server = *standIn.core;
    model.channel().send('S');

    taskserver::Received r;
    // The null handle matches any client, as the model's identity is not known yet; it is taken
    // from this first handshake, and later waits are limited to it.
    ASSERT_TRUE(server.waitFor(net::NULL_HANDLE, 1, 0, 60000, &r));
    EXPECT_EQ(hex(unhex(modelHeader(model.pid(), 1, 0))), hex(r.raw));
    // The second handshake may or may not have arrived by now; nothing but a handshake may be
    // first in line.
    EXPECT_TRUE(server.received().empty() || server.received().front().header.messageMainType == 1);
    const net::CInstanceHandle client = r.client;
    ASSERT_TRUE(server.waitClients(1, 1000));
    EXPECT_EQ(static_cast<unsigned>(model.pid()), server.clients()[0].processId);
    EXPECT_EQ(0x0100007fu, server.clients()[0].address);
    // The second handshake, caused by the model's simulated loss and return of the connection.
    ASSERT_TRUE(server.waitFor(client, 1, 0, 60000, &r));

    // Byte-exact payloads after the header, in the order the model built them.
    struct Row {
        int main, sub;
        const char* payload;  // hex, null: checked by its decoded record only
    };
    const std::vector<Row> rows = {
        {301, 42, "0000000000000005 00000001"},
        {301, 43, "0000000200000001 00000007 00000003 626164"},
        {301, 52, "00000000 00000000"},
        {301, 62, ""},
        {302, 5,
         "0102030405060708 00000004 00000005 662e637070 0000002a 00000002 666e 00000009 4672616d65776f726b "
         "000000000000004d 00000005 68656c6c6f"},
        {302, 1, nullptr}, {302, 2, nullptr}, {302, 3, nullptr}, {301, 12, nullptr},
        {301, 22, nullptr}, {301, 32, nullptr}, {301, 51, nullptr}, {301, 53, nullptr},
    };
    std::vector<taskserver::Received> got;
    for (const Row& row : rows) {
        taskserver::Received one;
        // waitFor hands each message out once, so waiting per type pair picks the rows one by one;
        // a missing message ends the test here, before got is indexed.
        ASSERT_TRUE(server.waitFor(client, row.main, row.sub, 60000, &one)) << row.main << "/" << row.sub;
        EXPECT_TRUE(one.decoded) << row.main << "/" << row.sub;
        EXPECT_EQ(hex(unhex(modelHeader(model.pid(), row.main, row.sub))), hex(one.raw.left(36)));
        // An empty string is still compared and demands a message without payload, as for the
        // release reply; only null skips the comparison.
        if (row.payload != nullptr) {
            EXPECT_EQ(hex(unhex(row.payload)), hex(one.raw.mid(36))) << row.main << "/" << row.sub;
        }
        got.push_back(std::move(one));
    }
    // Two handshakes only: a third would have come before the reports.
    EXPECT_FALSE(server.waitFor(client, 1, 0, 0, nullptr));
    EXPECT_EQ(5, payload<aub::TaskControlResult>(got[0])->sequenceNo);
    EXPECT_EQ("bad", payload<aub::ExecuteResult>(got[1])->errorString);
    // Checks the decoder on top of the bytes: the value above 32 bits must also come back whole.
    EXPECT_EQ((int64_t(1) << 33) + 1, payload<aub::ExecuteResult>(got[1])->sequenceNo);
    const aub::LogContext* log = payload<aub::LogContext>(got[4]);
    ASSERT_NE(nullptr, log);
    EXPECT_EQ("hello", log->text);
    EXPECT_EQ("Framework", log->category);
    EXPECT_EQ(77, log->threadId);
    EXPECT_EQ(11, payload<aub::ModelRunRound>(got[5])->context.at(0).round);
    EXPECT_EQ(9u, payload<aub::ModelIOStatus>(got[6])->outputStatus.at(0).counter);
    // The expected value needs its explicit length as well, or it would end at the zero.
    EXPECT_EQ(std::string("v\0w", 3), payload<aub::ModelCustomState>(got[7])->value);
    EXPECT_EQ("inst", payload<aub::ModelEntity>(got[8])->instanceName);
    // Checked for null before use, since the reply combines two parts: the result code with its
    // text, and the design result.
    const aub::ModelInitDesignReplyData* design = payload<aub::ModelInitDesignReplyData>(got[9]);
    ASSERT_NE(nullptr, design);
    EXPECT_EQ(2, design->reply.code);
    EXPECT_EQ("why", design->reply.info);
    EXPECT_EQ(4u, design->result.domainId);
    EXPECT_EQ("no", payload<aub::ReplyResult>(got[10])->info);
    EXPECT_EQ("ev", payload<aub::EventContext>(got[11])->name);
    EXPECT_EQ(0, payload<aub::EventContext>(got[11])->sequenceNo);
    EXPECT_EQ(3, payload<aub::ExecuteResult>(got[12])->retcode);

    // Every row of the dispatch table, then what must call nothing.
    EXPECT_EQ(0, server.sendTaskQuery(client, aub::TaskInfo{"T-1", "task"}));
    aub::ModelInitDesign initDesign;
    initDesign.domainId = 7;
    initDesign.threads.resize(2);
    EXPECT_EQ(0, server.sendInitDesign(client, initDesign));
    aub::ModelInitParam param;
    param.instanceName = "inst";
    // The child sees the number of parameters and not their contents, hence the 1 in "inst/1/99".
    param.params["a"] = array("A");
    param.startTime.sec = 99;
    EXPECT_EQ(0, server.sendInitParam(client, param));
    aub::TaskControlParameter command;
    command.sequenceNo = 5;
    command.command = aub::TASK_COMMAND_START;
    command.timeStep = 10;
    command.data = array("d");
    EXPECT_EQ(0, server.sendCommand(client, command));
    EXPECT_EQ(0, server.sendEvent(client, aub::EventContext{3, "ev", array("x")}));
    EXPECT_EQ(0, server.sendRelease(client));
    EXPECT_EQ(0, server.sendStatusRequest(client));
    EXPECT_EQ(0, server.sendStatusReportInterval(client, 1000));

    aub::MsgTaskQuery query;
    aub::MsgInitDesign designMsg;
    aub::MsgInitParam paramMsg;
    aub::MsgTaskCommand commandMsg;
    aub::MsgTaskEvent eventMsg;
    aub::MsgModelStatusReportIntervalSet intervalMsg;
    for (aub::AbstractMessage* m : std::vector<aub::AbstractMessage*>{&query, &designMsg, &paramMsg, &commandMsg,
                                                                      &eventMsg, &intervalMsg}) {
        // One byte short: the header is whole, so the message is dispatched by its type and fails
        // only when its payload is decoded.
        const base::CByteArray whole = m->toBuffer();
        EXPECT_EQ(0, server.sendRaw(client, whole.left(whole.size() - 1)));
    }
    aub::MsgTaskReleaseReply other(aub::RRC_OK);  // a bare header, retyped below
    // The same object is changed step by step, so each send builds on the last: an unknown
    // subtype, then an unknown main type, and finally valid types with a different patch number in
    // the version.
    other.header().messageSubType = 99;
    EXPECT_EQ(0, server.sendRaw(client, other.toBuffer()));
    other.header().messageMainType = 7;
    other.header().messageSubType = aub::TASK_CTRL_RELEASE;
    EXPECT_EQ(0, server.sendRaw(client, other.toBuffer()));
    other.header().messageMainType = aub::MT_TASK_CONTROL;
    // By its types this is a proper release request. The child's list holds a single Release, the
    // one from sendRelease, so this message must be turned away because of its version.
    other.header().version.patch = 1;
    EXPECT_EQ(0, server.sendRaw(client, other.toBuffer()));
    // The closing marker, told apart from the earlier interval by its value. It is sent last, so
    // when its handler runs, the messages before it have been dealt with.
    EXPECT_EQ(0, server.sendStatusReportInterval(client, 4242));

    EXPECT_TRUE(model.channel().expect('E', seconds(120)));
    model.channel().send('Q');
    expectClean(model, "model", modelPlace);
    EXPECT_EQ(0u, server.dropped());
}

// Notes when the connection came up before handing it to the link.
class TimedLink : public CServerManager {
public:
    // No telecom thread may call into this part once it goes.
    ~TimedLink() override { disconnect(); }
    // The time is taken before the base class is called, because that call is what lets connect()
    // return; taken afterwards, it could lie behind the return it is compared with.
    void onConnectStatusChanged(bool connected) override
    {
        // Zero means not notified yet, so a later reconnection does not overwrite the first time.
        if (connected && notifiedAt.load() == 0) notifiedAt = Clock::now().time_since_epoch().count();
        CServerManager::onConnectStatusChanged(connected);
    }
    std::atomic<long long> notifiedAt{0};
};

// connect() first creates its DDS endpoints and then waits, and only the wait is bounded by the
// argument. The test therefore measures the endpoints on their own and allows that time on top of
// the limit, so a slow machine does not fail it.
TEST(ServerLink, ConnectWaitsNoLongerThanAsked)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainServerLinkConnect, kAddress);
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        if (!enter(modelPlace)) return 90;
        Checks c;
        // The telecom client's own connect (endpoints) is timed apart from the wait.
        auto endpoints = [](const std::string& name) {
            // The elapsed time is computed before the client is destroyed, so its teardown is not
            // counted.
            net::CTelecomClient client;
            const Clock::time_point t0 = Clock::now();
            client.connect(name, nullptr);
            return Clock::now() - t0;
        };
        // Neither value may wait: a negative limit means no waiting, and not waiting forever. The
        // two rounds use the names NOBODY_1 and NOBODY_0, which no server answers to.
        for (int64_t wait : {int64_t(0), int64_t(-1)}) {
            const std::string name = "NOBODY_" + std::to_string(wait + 1);
            const Clock::duration base = endpoints(name);
            CServerManager link;
            const Clock::time_point t0 = Clock::now();
            c.that(!link.connect(name, wait));
            const Clock::duration took = Clock::now() - t0;
            // Printed so that a failed bound can be judged by the times measured.
            std::fprintf(stderr, "wait %lld: endpoints %lld ms, connect %lld ms\n", static_cast<long long>(wait),
                         static_cast<long long>(std::chrono::duration_cast<milliseconds>(base).count()),
                         static_cast<long long>(std::chrono::duration_cast<milliseconds>(took).count()));
            // No wait: the endpoints, then an answer at once.
            c.that(took < base + omktest::kPromptLimit);
        }
        {
            // Measured again for this name, so that the bound rests on a fresh value.
            const Clock::duration base = endpoints("NOBODY_AT_ALL");
            CServerManager link;
            const Clock::time_point t0 = Clock::now();
            c.that(!link.connect("NOBODY_AT_ALL", 3000));
            const Clock::duration took = Clock::now() - t0;
            // The endpoints and the wait asked for, then an answer at once.
            c.that(took >= milliseconds(3000) && took < base + milliseconds(3000) + omktest::kPromptLimit);
        }
        FakeModel fake;
        TimedLink link;
        link.setMain(&fake);
        ch.send('L');  // the stand-in starts 500 ms later
        const bool connected = link.connect(kServer, 3000);
        // Ticks of the same clock as notifiedAt, so the difference converts straight back to a
        // duration.
        const long long returnedAt = Clock::now().time_since_epoch().count();
        c.that(connected);
        // Returning within 100 ms of the notification shows that connect() is woken by it and does
        // not sit out the rest of its limit.
        c.that(link.notifiedAt.load() != 0 &&
               Clock::duration(returnedAt - link.notifiedAt.load()) < milliseconds(100));
        ch.send('E');
        c.that(ch.expect('Q', seconds(60)));
        return c.failed;
    }));
    ASSERT_TRUE(model.channel().expect('L', seconds(120)));
    std::this_thread::sleep_for(milliseconds(500));  // the delay under test, not a synchronisation
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace));
    EXPECT_TRUE(model.channel().expect('E', seconds(120)));
    model.channel().send('Q');
    expectClean(model, "model", modelPlace);
}

// A second replier of the server name: it learns the model's identity from
// a file and, once its writer matched, commands the model ten times over.
class ImpostorHandler : public net::CMessageHandler {
public:
    void onMessage(const net::MessageContext&) override {}
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}
    void onPublicationMatched(const net::CInstanceHandle&) override { matched = true; }
    // Atomic because the message loop sets it while the child's own thread polls it.
    std::atomic<bool> matched{false};
};

// The impostor uses the server's name and the model's real identity, so only the link's own check
// of the sender can keep its messages out. They must reach no handler and leave neither a warning
// about a received message nor an error.
TEST(ServerLink, ImpostorCommandsReachNoHandler)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainServerLinkImpostor, kAddress);
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text),
        impostorPlace(dir.path, "impostor", text);
    omktest::PeerProcess model, impostor;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        if (!enter(modelPlace)) return 90;
        LinkRecords& records = LinkRecords::instance();
        Checks c;
        FakeModel fake;
        CServerManager link;
        link.setMain(&fake);
        c.that(ch.expect('S', seconds(60)));
        c.that(link.connect(kServer, 60000));
        c.that(fake.waitCalls(2, seconds(120)));
        // Both calls come from the real server. The impostor's commands carry sequence number 66,
        // so one that got through would appear in the list and fail the comparison.
        c.that(fake.calls() == std::vector<Call>({{"Command", "1/1/0/"}, {"Interval", "4242"}}));
        const std::vector<std::string> all = records.take();
        for (const std::string& r : all) {
            c.that(r.find("接收的消息") == std::string::npos && r.find("[ERROR]") != 0);
        }
        ch.send('E');
        c.that(ch.expect('Q', seconds(60)));
        return c.failed;
    }));
    ASSERT_TRUE(impostor.start([&](const Channel& ch) {
        if (!enter(impostorPlace)) return 90;
        Checks c;
        // The token is sent after client.bin has been written, so the file is complete when it is
        // read.
        if (!ch.expect('I', seconds(120))) return 91;
        const std::string guid = telecomtest::readFile(impostorPlace.dir + "/client.bin");
        // The handle below is read from 16 raw bytes, so the length must be exact.
        c.that(guid.size() == 16);
        net::CInstanceHandle client(reinterpret_cast<const unsigned char*>(guid.data()));
        net::CMessageConnection connection(kServer, false);
        if (!connection.isValid()) return 92;
        ImpostorHandler handler;
        net::CMessageLoop loop;
        // Set before the loop starts, so that the match with the model's reader cannot be missed.
        loop.setHandler(&handler);
        loop.startLoop(connection.reader());
        const Clock::time_point end = Clock::now() + seconds(60);
        while (!handler.matched && Clock::now() < end) std::this_thread::sleep_for(milliseconds(20));
        c.that(handler.matched);
        aub::MsgTaskCommand command;
        command.value().sequenceNo = 66;
        aub::MsgTaskReleaseReply release(aub::RRC_OK);  // a bare header, retyped as a release request
        release.header().messageSubType = aub::TASK_CTRL_RELEASE;
        // A third kind of message: a handshake with another patch number, which would raise a
        // version complaint in the model if it were looked at.
        aub::MsgTaskReleaseReply greeting(aub::RRC_OK);
        greeting.header().messageMainType = aub::MT_HANDSHAKE;
        greeting.header().messageSubType = 0;
        greeting.header().version.patch = 1;
        for (int i = 0; i < 10; ++i) {
            for (aub::AbstractMessage* m : std::vector<aub::AbstractMessage*>{&command, &release, &greeting}) {
                // Sent both ways, addressed to the model and to everyone: ten rounds of three
                // messages make 60 sends in about a second.
                connection.writer()->send(0, client, m->toBuffer(), client);
                connection.writer()->broadcast(m->toBuffer());
            }
            std::this_thread::sleep_for(milliseconds(100));  // spread over the model's lifetime
        }
        ch.send('J');
        c.that(ch.expect('Q', seconds(60)));
        // Ends the loop while handler and connection still exist, as it uses both.
        loop.exitLoop();
        return c.failed;
    }));
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace));
    taskserver::CTaskServerCore& server = *standIn.core;
    model.channel().send('S');
    taskserver::Received hs;
    ASSERT_TRUE(server.waitFor(net::NULL_HANDLE, 1, 0, 60000, &hs));
    // The handle goes over as its 16 raw bytes; it is known only now, after the impostor was
    // forked, so a file carries it.
    telecomtest::writeFile(impostorPlace.dir + "/client.bin",
                           std::string(reinterpret_cast<const char*>(hs.client.value()), 16));
    impostor.channel().send('I');
    // The real commands wait for the end of the impostor's rounds, so by the time the model
    // compares its calls, the impostor has sent everything.
    EXPECT_TRUE(impostor.channel().expect('J', seconds(120)));
    aub::TaskControlParameter command;
    command.sequenceNo = 1;
    command.command = aub::TASK_COMMAND_START;
    EXPECT_EQ(0, server.sendCommand(hs.client, command));
    EXPECT_EQ(0, server.sendStatusReportInterval(hs.client, 4242));
    EXPECT_TRUE(model.channel().expect('E', seconds(120)));
    model.channel().send('Q');
    impostor.channel().send('Q');
    expectClean(model, "model", modelPlace);
    expectClean(impostor, "impostor", impostorPlace);
}

TEST(ServerLink, PasswordOfTheServerNeverReachesTheModelsOutput)
{
    telecomtest::Folder dir;
    const char* const secret = "s3cr3t-Passw0rd";
    const std::string text = ini(omktest::kDomainServerLinkPassword, kAddress,
                                 "[Log]\nMaxLevel = 6\nToConsole = true\nToRemote = true\n");
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        if (!enter(modelPlace)) return 90;
        LinkRecords& records = LinkRecords::instance();
        Checks c;
        FakeModel fake;
        CServerManager link;
        link.setMain(&fake);
        c.that(ch.expect('S', seconds(60)));
        c.that(link.connect(kServer, 60000));
        const Clock::time_point end = Clock::now() + seconds(60);
        // Without this record the server information might not have arrived yet, and finding no
        // password would prove nothing.
        while (records.count("[DEBUG] 收到服务器描述信息") == 0 && Clock::now() < end)
            std::this_thread::sleep_for(milliseconds(20));
        c.that(records.count("[DEBUG] 收到服务器描述信息") == 1);
        // One more record after the information has arrived, so the search also covers what is
        // logged from then on.
        OMK_LOG(omklog::INFO) << "kernel record after the server information";
        ch.send('E');
        c.that(ch.expect('Q', seconds(60)));
        return c.failed;
    }));
    taskserver::Settings settings;
    settings.userName = "operator";
    settings.password = secret;
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace, settings));
    model.channel().send('S');
    EXPECT_TRUE(model.channel().expect('E', seconds(120)));
    model.channel().send('Q');
    expectClean(model, "model", modelPlace);
    std::string where;
    // Runs after the child has ended, so its output files are complete; where names the place if
    // the text is found.
    EXPECT_TRUE(nowhereIn(modelPlace.dir, secret, &where)) << where;
    // An empty output would pass the search without having tested anything.
    EXPECT_FALSE(telecomtest::readFile(modelPlace.dir + "/stdout.txt").empty());
}

// A model whose link connects once the test says 'S', writes its kernel
// records with body, says 'E' and ends at 'Q'.
int remoteLogModel(const Channel& ch, const Place& place, const std::function<void(CServerManager&)>& body)
{
    if (!enter(place)) return 90;
    Checks c;
    FakeModel fake;
    CServerManager link;
    link.setMain(&fake);
    c.that(ch.expect('S', seconds(60)));
    c.that(link.connect(kServer, 60000));
    // Runs with the link connected. 'E' follows it, so a parent that reads 'E' knows the records
    // were written, though not that they have arrived.
    body(link);
    ch.send('E');
    c.that(ch.expect('Q', seconds(120)));
    return c.failed;
}

std::string remoteLogIni()
{
    // Level 4 is that of INFO, so the records written by the tests pass the filter. The console is
    // off, which leaves the server as their target.
    return ini(omktest::kDomainServerLinkRemoteLog, kAddress, "[Log]\nMaxLevel = 4\nToConsole = false\nToRemote = true\n");
}

// A kernel record written under a core lock (as in a DDS listener) is only
// queued: the DDS write that carries it to the server runs on the link's
// own thread, so the debug build's lock-order check never sees the record's
// thread take a publisher's lock under the reader's store lock.
TEST(ServerLink, KernelRecordUnderACoreLockIsSentFromAnotherThread)
{
    telecomtest::Folder dir;
    const std::string text = remoteLogIni();
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        return remoteLogModel(ch, modelPlace, [](CServerManager&) {
            QNThreadMutex store;
            QNThreadMutexInit(&store);
            // The rank must be set before the mutex is taken, since the lock-order check compares
            // ranks of held locks.
            QNThreadMutexSetRank(&store, QNLOCK_RANK_READER, "a reader's store lock");
            QNThreadMutexAcquire(&store);
            // Written while the mutex is held; sending from this thread would need a publisher's
            // lock at this very point.
            OMK_LOG(omklog::INFO) << "record under a store lock";
            QNThreadMutexRelease(&store);
            QNThreadMutexDestroy(&store);
        });
    }));
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace));
    model.channel().send('S');
    bool came = false;
    taskserver::Received r;
    // Other records may come first and are skipped. The 60 seconds apply to each wait, so the loop
    // ends once no further log record arrives in that time.
    while (!came && standIn.core->waitFor(net::NULL_HANDLE, 302, 5, 60000, &r)) {
        const aub::LogContext* log = payload<aub::LogContext>(r);
        came = log != nullptr && log->text == "record under a store lock";
    }
    EXPECT_TRUE(came);
    EXPECT_TRUE(model.channel().expect('E', seconds(120)));
    model.channel().send('Q');
    expectClean(model, "model", modelPlace);
}

// Local records are written first and remote ones second, on the same link. A local record that
// was merely held back until the mode changed would still turn up at the server and fail the test.
TEST(ServerLink, KernelRecordsReachTheServerInOrderAndNoneInLocalMode)
{
    telecomtest::Folder dir;
    const std::string text = remoteLogIni();
    Place modelPlace(dir.path, "model", text), serverPlace(dir.path, "server", text);
    omktest::PeerProcess model;
    ASSERT_TRUE(model.start([&](const Channel& ch) {
        return remoteLogModel(ch, modelPlace, [](CServerManager& link) {
            link.setLocalMode(true);
            for (int i = 0; i < 1000; ++i) OMK_LOG(omklog::INFO) << "local " << i;
            link.setLocalMode(false);
            for (int i = 0; i < 1000; ++i) OMK_LOG(omklog::INFO) << "remote " << i;
        });
    }));
    StandIn standIn;
    ASSERT_TRUE(standIn.start(serverPlace));
    taskserver::CTaskServerCore& server = *standIn.core;
    model.channel().send('S');
    // Both the count of remote records so far and the number expected next: after "remote 5" it is
    // 6, so a lost, repeated or swapped record fails the comparison at once.
    int next = 0;
    int others = 0;
    while (next < 1000) {
        taskserver::Received r;
        // A timeout leaves the loop without failing here; the comparison with 1000 below reports
        // how many arrived.
        if (!server.waitFor(net::NULL_HANDLE, 302, 5, 60000, &r)) break;
        const aub::LogContext* log = payload<aub::LogContext>(r);
        ASSERT_NE(nullptr, log);
        ASSERT_EQ(std::string::npos, log->text.find("local ")) << log->text;
        if (log->text.compare(0, 7, "remote ") != 0) {
            ++others;  // records of the runtime itself
            continue;
        }
        ASSERT_EQ("remote " + std::to_string(next), log->text);
        EXPECT_EQ(4, log->level);
        ++next;
    }
    EXPECT_EQ(1000, next);
    // Bounds the runtime's own records, so that the link does not feed itself by logging about
    // each record it sends.
    EXPECT_LT(others, 100);
    // Sent without reading 'E' first: the token stays in the channel until the child has finished
    // its body and asks for it.
    model.channel().send('Q');
    expectClean(model, "model", modelPlace);
}

}  // namespace
