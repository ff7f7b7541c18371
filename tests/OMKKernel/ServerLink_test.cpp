// The server link without a task server: local mode, sends while not
// connected, the dispatch of received blocks (truncated payloads, unknown
// types, another protocol version, no model yet), the global instance, and
// reports sent from four threads while a fifth toggles the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "ServerLinkSupport.h"

namespace {

using linktest::Call;
using linktest::FakeModel;
using linktest::LinkRecords;

// Fixture for tests that compare log texts exactly. Each test begins with an empty record store,
// so leftovers from an earlier test cannot show up in its expectations.
class ServerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Many expected records are VERB, and the last test lowers this process-wide limit to
        // ERRR, so it has to be set again for every test.
        CLoggerRegistry::getInstance().setMaxSeverity(base::VERB);
        LinkRecords::instance().take();
    }
    // Taking empties the store: each call returns only what was logged since the previous one.
    // Tests also call it with the result ignored, to discard records of their preparation steps.
    std::vector<std::string> records() { return LinkRecords::instance().take(); }
};

// A control message of the server, header and payload.
template <class M>
base::CByteArray block(M& msg)
{
    return msg.toBuffer();
}

// A message that adds no payload and takes any main and sub type unchecked. It serves both for
// control messages that need no payload, such as the release, and for type numbers the link does
// not know, such as 65535 or -1.
class Bare : public aub::AbstractMessage {
public:
    Bare(int main, int sub) : aub::AbstractMessage(aub::CT_MODEL, main, sub) {}
    AUB_MESSAGE_CLASS(Bare)
};

// Returns the block without its last n bytes; with n = 1 a block of 40 bytes becomes one of 39.
base::CByteArray dropTail(base::CByteArray bytes, int n) { return bytes.left(bytes.size() - n); }

// Destroying the newest link clears the global pointer and does not hand it back to an older one:
// once second is gone the result is null although first is still alive.
TEST_F(ServerLink, GlobalInstanceIsTheNewestLiveLink)
{
    EXPECT_EQ(nullptr, CServerManager::globalInstance());
    {
        CServerManager first;
        EXPECT_EQ(&first, CServerManager::globalInstance());
        {
            CServerManager second;
            EXPECT_EQ(&second, CServerManager::globalInstance());
        }
        EXPECT_EQ(nullptr, CServerManager::globalInstance());
    }
    EXPECT_EQ(nullptr, CServerManager::globalInstance());
}

TEST_F(ServerLink, LocalModeSendsNothingAndLogsEachBuilderAtVerb)
{
    CServerManager link;
    FakeModel model;
    link.setMain(&model);
    link.setLocalMode(true);
    link.onConnectStatusChanged(true);  // even connected, local mode sends nothing
    // The connect notification above logs a record of its own, which would otherwise be counted
    // against the first row.
    records();
    // Each row pairs one sender with the only text it may log. The lambdas hold link by reference
    // and run within this test.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { link.sendRunRound(aub::ModelRunRound()); }, "本地模式下不发送运行轮次状态"},
        {[&] { link.sendIOStatus(aub::ModelIOStatus()); }, "本地模式下不发送IO状态"},
        {[&] { link.sendCustomState(aub::ModelCustomState()); }, "本地模式下不发送自定义状态"},
        {[&] { link.sendTaskQueryReply(aub::ModelEntity()); }, "本地模式下不发送任务查询应答"},
        {[&] { link.sendInitDesignReply(aub::ModelInitDesignResult(), 1, "x"); }, "本地模式下不发送初始化设计参数应答"},
        {[&] { link.sendInitParamReply(0, ""); }, "本地模式下不发送初始化参数应答"},
        {[&] { link.sendCommandReply(5, aub::TASK_COMMAND_START); }, "本地模式下不发送命令应答"},
        {[&] { link.sendCommandResult(5, 0, ""); }, "本地模式下不发送命令结果"},
        {[&] { EXPECT_EQ(0, link.sendEvent("e", base::CByteArray())); }, "本地模式下不发送事件"},
        {[&] { link.sendEventReply(0, ""); }, "本地模式下不发送事件应答"},
        {[&] { link.sendEventResult(1, 0, ""); }, "本地模式下不发送事件结果"},
        {[&] { link.sendReleaseReply(); }, "本地模式下不发送释放应答"},
        {[&] { link.sendHandshake(); }, "本地模式下不发送握手消息"},
    };
    // The whole list is compared, so a sender that logged twice, or went on to the generic send
    // and logged there too, would fail its row.
    for (const auto& row : rows) {
        row.first();
        EXPECT_EQ(std::vector<std::string>({"[VERB] " + row.second}), records()) << row.second;
    }
    // The generic send names the message class in its record. It returns 0 in local mode, so
    // callers see no error, unlike the -1 of a missing connection.
    aub::MsgTaskReleaseReply reply(aub::RRC_OK);
    EXPECT_EQ(0, link.send(reply));
    EXPECT_EQ(std::vector<std::string>({"[VERB] 本地模式下不发送消息MsgTaskReleaseReply"}), records());
    omklog::CLogContext context;
    // Forwarding a log text is the exception: it leaves no record at all in local mode.
    link.sendLog(context, "text");
    EXPECT_TRUE(records().empty());
}

TEST_F(ServerLink, NotConnectedSendGivesMinusOne)
{
    CServerManager link;
    aub::MsgTaskReleaseReply reply(aub::RRC_OK);
    EXPECT_EQ(-1, link.send(reply));
    EXPECT_EQ(std::vector<std::string>({"[VERB] 未连接服务器，不能发送消息MsgTaskReleaseReply"}), records());
    // The typed sender checks the connection itself and warns. Exactly one record is expected, so
    // the VERB line of the generic send must not follow it.
    link.sendReleaseReply();
    EXPECT_EQ(std::vector<std::string>({"[WARN] 未连接服务器，不能发送释放应答"}), records());
    // With a model set, a missing model cannot be what keeps the next call silent.
    FakeModel model;
    link.setMain(&model);
    omklog::CLogContext context;
    link.sendLog(context, "text");  // not connected: silent
    EXPECT_TRUE(records().empty());
}

TEST_F(ServerLink, ConnectionNotificationsAreLogged)
{
    CServerManager link;
    link.onConnectStatusChanged(true);
    EXPECT_TRUE(link.isConnect());
    // A repeated notification only warns. It must not announce a handshake a second time.
    link.onConnectStatusChanged(true);
    link.onConnectStatusChanged(false);
    EXPECT_FALSE(link.isConnect());
    EXPECT_EQ(std::vector<std::string>({"[INFO] 与服务器连接成功，即将开始握手。", "[WARN] 重复连接服务器",
                                        "[WARN] 与服务器断开连接，请检查服务器或者通信网络！"}),
              records());
}

// A later connect must greet the server again: its first notification is
// then no repeat.
TEST_F(ServerLink, DisconnectEndsTheConnectedState)
{
    CServerManager link;
    link.onConnectStatusChanged(true);
    ASSERT_TRUE(link.isConnect());
    link.disconnect();
    EXPECT_FALSE(link.isConnect());
    // Drops whatever the first connect and the disconnect logged. If the connected state had
    // survived, the next notification would give the repeat warning instead of the greeting.
    records();
    link.onConnectStatusChanged(true);
    EXPECT_EQ(std::vector<std::string>({"[INFO] 与服务器连接成功，即将开始握手。"}), records());
}

// The log forwarding takes records only while it runs; what it cannot take
// is dropped and counted, never waited for.
TEST_F(ServerLink, LogForwardingTakesRecordsOnlyWhileItRuns)
{
    // Declared before the forwarder, which gets a pointer to it: locals are destroyed in reverse
    // order, so the client outlives its user.
    net::CTelecomClient client;
    CLogForwarder forwarder(&client);
    EXPECT_FALSE(forwarder.push(aub::LogContext()));
    EXPECT_EQ(1u, forwarder.dropped());
    forwarder.begin();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(forwarder.push(aub::LogContext()));
    forwarder.stop();
    // This refusal and the one before begin() make 2 drops. Up to ten queued records may be added
    // at the stop, depending on how far the sending got, hence a lower bound and not an exact
    // count.
    EXPECT_FALSE(forwarder.push(aub::LogContext()));
    // The ten were sent (to nobody: the client is not connected) or dropped at the stop.
    EXPECT_GE(forwarder.dropped(), 2u);
    // A stopped forwarder can be started again and then accepts records as before.
    forwarder.begin();
    EXPECT_TRUE(forwarder.push(aub::LogContext()));
    forwarder.stop();
}

TEST_F(ServerLink, MessageBeforeSetMainIsDropped)
{
    CServerManager link;
    Bare release(aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE);
    link.onMessage(release.toBuffer());
    EXPECT_EQ(std::vector<std::string>({"[WARN] 未设置主模型，不能处理收到的服务器消息"}), records());
}

// Every payload row of the table, whole and cut short by one byte.
TEST_F(ServerLink, TruncatedPayloadsLogTheirErrorAndCallNothing)
{
    CServerManager link;
    FakeModel model;
    link.setMain(&model);
    // Each message gets one field with a recognisable value, so the recorded calls further down
    // prove that the payload was decoded and not just its type recognised.
    aub::MsgTaskQuery query;
    query.value().uuid = "u";
    aub::MsgInitDesign design;
    design.value().domainId = 3;
    aub::MsgInitParam param;
    param.value().instanceName = "i";
    aub::MsgTaskCommand command;
    command.value().sequenceNo = 9;
    aub::MsgTaskEvent event;
    event.value().name = "n";
    aub::MsgModelStatusReportIntervalSet interval;
    interval.value() = 500;
    aub::MsgServerInfo info;
    info.header().messageMainType = aub::MT_HANDSHAKE;
    // Filled in so that the exact comparison of the log below would catch the password if it were
    // ever written out.
    info.value().datahost.password = "pw";
    struct Row {
        base::CByteArray bytes;
        std::string error;
    };
    const std::vector<Row> rows = {
        {query.toBuffer(), "不能正确解析报文 TASK_CTRL_QUERY"},
        {design.toBuffer(), "不能正确解析报文 TASK_CTRL_INIT_DESIGN"},
        {param.toBuffer(), "不能正确解析报文 TASK_CTRL_INIT_PARAM"},
        {command.toBuffer(), "不能正确解析报文 TASK_CTRL_START"},
        {event.toBuffer(), "不能正确解析报文 TASK_CTRL_STEP"},
        {interval.toBuffer(), "不能正确解析报文 TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET"},
    };
    for (const Row& row : rows) {
        const size_t before = model.calls().size();
        // Only the payload is damaged; the header still selects the handler, which must log its
        // error and leave the model alone. The whole block then has to pass without a record.
        link.onMessage(dropTail(row.bytes, 1));
        EXPECT_EQ(std::vector<std::string>({"[ERROR] " + row.error}), records());
        EXPECT_EQ(before, model.calls().size()) << row.error;
        link.onMessage(row.bytes);
        EXPECT_TRUE(records().empty()) << row.error;
    }
    EXPECT_EQ(std::vector<Call>({{"TaskQuery", "u/"},
                                 {"InitDesign", "3/0"},
                                 {"InitParam", "i/0/0"},
                                 {"Command", "9/0/0/"},
                                 {"Event", "0/n/"},
                                 {"Interval", "500"}}),
              model.calls());

    // The server's description: only the DEBUG record, never a field of it.
    link.onMessage(info.toBuffer());
    EXPECT_EQ(std::vector<std::string>({"[DEBUG] 收到服务器描述信息"}), records());
    // The DEBUG record is written before the payload is parsed, so a truncated block gives both
    // records, in this order.
    link.onMessage(dropTail(info.toBuffer(), 1));
    EXPECT_EQ(std::vector<std::string>({"[DEBUG] 收到服务器描述信息", "[ERROR] 解析服务器信息错误"}), records());
    // Still the six calls of the table: neither form of the server description reaches the model.
    EXPECT_EQ(6u, model.calls().size());
}

TEST_F(ServerLink, UnknownTypesShortBlocksAndOtherVersionsCallNothing)
{
    CServerManager link;
    FakeModel model;
    link.setMain(&model);
    for (int sub : {0, 12, 42, 62, 100, 103, 65535}) {
        Bare msg(aub::MT_TASK_CONTROL, sub);
        link.onMessage(msg.toBuffer());
    }
    for (int main : {0, 2, 302, 501, -1}) {
        Bare msg(main, aub::TASK_CTRL_RELEASE);
        link.onMessage(msg.toBuffer());
    }
    Bare release(aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE);
    // Without a payload the missing byte comes out of the header, so there is no type to dispatch
    // on; the block is dropped without a record.
    link.onMessage(dropTail(release.toBuffer(), 1));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(model.calls().empty());

    // A difference in the patch number alone is enough to refuse a block whose type is otherwise
    // handled.
    release.header().version.patch = 1;
    link.onMessage(release.toBuffer());
    const std::vector<std::string> r = records();
    // Has to stop the test on failure, since the next lines index r[0].
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0u, r[0].find("[WARN] 接收的消息")) << r[0];
    EXPECT_NE(std::string::npos, r[0].find("不一致，请检查系统中的软件与库的版本")) << r[0];
    EXPECT_TRUE(model.calls().empty());

    // The same message with its patch number put back is accepted, which shows that the version
    // was the only obstacle.
    release.header().version.patch = 0;
    link.onMessage(release.toBuffer());
    Bare status(aub::MT_TASK_CONTROL, aub::TASK_CTRL_MODEL_STATUS_REQUEST);
    link.onMessage(status.toBuffer());
    EXPECT_EQ(std::vector<Call>({{"Release", ""}, {"StatusRequest", ""}}), model.calls());
}

TEST_F(ServerLink, ReportsFromFourThreadsWhileAFifthTogglesTheConnection)
{
    CServerManager link;
    FakeModel model;
    link.setMain(&model);
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop variable changes and ends while the
        // thread runs. Everything else is shared by reference and stays valid because all threads
        // are joined before the test returns.
        senders.emplace_back([&, i] {
            omklog::CLogContext context;
            while (!stop.load()) {
                aub::ModelCustomState state;
                state.name = "s" + std::to_string(i);
                link.sendCustomState(state);
                link.sendCommandReply(i, aub::TASK_COMMAND_STEP);
                link.sendReleaseReply();
                link.sendLog(context, "record");
                // Writes the value already in place: the senders compete over the flag without
                // ever switching to local mode.
                link.setLocalMode(false);
                ++sent;
            }
        });
    }
    // Alternates connected and disconnected without a pause, so a connection can go away between a
    // sender's steps.
    std::thread toggler([&] {
        bool on = true;
        while (!stop.load()) {
            link.onConnectStatusChanged(on);
            on = !on;
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (std::thread& t : senders) t.join();
    toggler.join();
    // Only progress is checked. Which records appear, and in what order, depends on the
    // interleaving, so they are discarded.
    EXPECT_GT(sent.load(), 0);
    records();
}

// The kernel log's sender finds the global link while links come and go.
TEST_F(ServerLink, KernelRecordsWhileLinksAreMadeAndDestroyed)
{
    CLoggerRegistry::getInstance().setMaxSeverity(base::ERRR);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int i = 0; i < 3; ++i) {
        writers.emplace_back([&] {
            while (!stop.load()) OMK_LOG(omklog::INFO) << "record";
        });
    }
    // Lives outside the loop so that it outlasts every link pointing to it.
    FakeModel model;
    // Each round publishes a new global link and destroys it while the writers keep logging, so a
    // record may meet a live link, none, or one about to go. The test passes by getting through
    // all 200 rounds and ending with no global link.
    for (int i = 0; i < 200; ++i) {
        CServerManager link;
        link.setMain(&model);
        link.onConnectStatusChanged(true);  // sendLog goes as far as the client
    }
    stop = true;
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(nullptr, CServerManager::globalInstance());
}

}  // namespace
