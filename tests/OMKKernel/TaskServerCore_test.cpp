// The stand-in task server's decoder of model-to-server messages: every
// message of the model decodes into its record with its bytes kept; a cut
// payload, a block shorter than a header and unknown types do not.
#include <gtest/gtest.h>

#include <chrono>

#include "AubCommonLib/AubTaskMonitor.h"
#include "TestTimeouts.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

using taskserver::CTaskServerCore;
using taskserver::Received;

class Bare : public aub::AbstractMessage {
public:
    Bare(int main, int sub) : aub::AbstractMessage(aub::CT_MODEL, main, sub) {}
    AUB_MESSAGE_CLASS(Bare)
};

TEST(TaskServerCore, DecodesEveryModelMessageWithItsBytes)
{
    aub::ModelEntity entity;
    entity.instanceName = "inst";
    aub::MsgTaskQueryReply queryReply(entity, aub::RRC_OK);
    aub::ModelInitDesignReplyData design;
    design.reply.code = 2;
    aub::MsgInitDesignReply designReply(std::move(design), aub::RRC_OK);
    aub::MsgInitParamReply paramReply(aub::ReplyResult{1, "no"}, aub::RRC_OK);
    aub::MsgTaskCommandReply commandReply(aub::TaskControlResult{5, aub::TASK_COMMAND_START}, aub::RRC_OK);
    aub::MsgTaskCommandResult commandResult(aub::ExecuteResult{6, 7, "bad"}, aub::RRC_OK);
    aub::MsgTaskEvent event(aub::EventContext{0, "ev", base::CByteArray("d", 1)}, aub::RRC_OK);
    aub::MsgTaskEventReply eventReply(aub::ReplyResult{0, ""}, aub::RRC_OK);
    aub::MsgTaskEventResult eventResult(aub::ExecuteResult{8, 0, ""}, aub::RRC_OK);
    aub::MsgTaskReleaseReply releaseReply(aub::RRC_OK);
    aub::ModelRunRound round;
    round.number = 3;
    aub::MsgModelRunRound runRound(round, aub::RRC_OK);
    aub::MsgIOStatus io(aub::ModelIOStatus(), aub::RRC_OK);
    aub::MsgCustomState custom(aub::ModelCustomState{"n", "v"}, aub::RRC_OK);
    aub::MsgModelLog log;
    log.value().text = "hello";
    Bare handshake(aub::MT_HANDSHAKE, 0);

    struct Row {
        aub::AbstractMessage* message;
        bool headerOnly;
    };
    const std::vector<Row> rows = {{&queryReply, false},  {&designReply, false}, {&paramReply, false},
                                   {&commandReply, false}, {&commandResult, false}, {&event, false},
                                   {&eventReply, false},  {&eventResult, false}, {&releaseReply, true},
                                   {&runRound, false},    {&io, false},          {&custom, false},
                                   {&log, false},         {&handshake, true}};
    for (const Row& row : rows) {
        const base::CByteArray bytes = row.message->toBuffer();
        Received r;
        ASSERT_TRUE(CTaskServerCore::decode(bytes, &r)) << row.message->name();
        EXPECT_TRUE(r.decoded);
        EXPECT_TRUE(r.raw == bytes);
        EXPECT_EQ(row.message->header().messageMainType, r.header.messageMainType);
        EXPECT_EQ(row.message->header().messageSubType, r.header.messageSubType);
        EXPECT_EQ(row.headerOnly, std::holds_alternative<std::monostate>(r.payload)) << row.message->name();
        if (!row.headerOnly) {
            Received cut;
            EXPECT_FALSE(CTaskServerCore::decode(bytes.left(bytes.size() - 1), &cut)) << row.message->name();
            EXPECT_TRUE(std::holds_alternative<std::monostate>(cut.payload));
        }
    }
    Received r;
    ASSERT_TRUE(CTaskServerCore::decode(commandResult.toBuffer(), &r));
    EXPECT_EQ("bad", std::get<aub::ExecuteResult>(r.payload).errorString);
    ASSERT_TRUE(CTaskServerCore::decode(log.toBuffer(), &r));
    EXPECT_EQ("hello", std::get<aub::LogContext>(r.payload).text);
    ASSERT_TRUE(CTaskServerCore::decode(designReply.toBuffer(), &r));
    EXPECT_EQ(2, std::get<aub::ModelInitDesignReplyData>(r.payload).reply.code);
}

TEST(TaskServerCore, ShortBlocksAndUnknownTypesDoNotDecode)
{
    Received r;
    EXPECT_FALSE(CTaskServerCore::decode(base::CByteArray(), &r));
    EXPECT_FALSE(CTaskServerCore::decode(base::CByteArray(35, '\0'), &r));
    for (const auto& types : std::vector<std::pair<int, int>>{{301, 11}, {301, 99}, {302, 4}, {7, 1}}) {
        Bare msg(types.first, types.second);
        EXPECT_FALSE(CTaskServerCore::decode(msg.toBuffer(), &r)) << types.first << "/" << types.second;
        EXPECT_EQ(types.first, r.header.messageMainType);
    }
}

net::MessageContext message(const net::CInstanceHandle& from, const net::CInstanceHandle& writer,
                            const base::CByteArray& bytes)
{
    net::MessageContext c;
    c.subGuid = from;
    c.pubGuid = writer;
    c.data = bytes;
    return c;
}

base::CByteArray greeting()
{
    Bare handshake(aub::MT_HANDSHAKE, 0);
    return handshake.toBuffer();
}

// A flood of reports is taken by type, leaving the other records in order.
TEST(TaskServerCore, TakeAllRemovesOneTypeOfEveryClientAndKeepsTheRest)
{
    CTaskServerCore core("T", taskserver::Settings());
    unsigned char a[16] = {1}, b[16] = {2}, wa[16] = {11}, wb[16] = {12};
    const net::CInstanceHandle ca(a), cb(b), writerA(wa), writerB(wb);
    aub::MsgCustomState state(aub::ModelCustomState{"n", "v"}, aub::RRC_OK);
    aub::MsgTaskCommandReply reply(aub::TaskControlResult{5, aub::TASK_COMMAND_START}, aub::RRC_OK);
    core.onMessage(message(ca, writerA, greeting()));
    core.onMessage(message(cb, writerB, greeting()));
    EXPECT_EQ(2u, core.takeAll(aub::MT_HANDSHAKE, 0, nullptr));
    core.onMessage(message(ca, writerA, state.toBuffer()));
    core.onMessage(message(ca, writerA, reply.toBuffer()));
    core.onMessage(message(cb, writerB, state.toBuffer()));
    std::vector<Received> taken;
    EXPECT_EQ(2u, core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, &taken));
    ASSERT_EQ(2u, taken.size());
    EXPECT_TRUE(taken[0].client == ca);
    EXPECT_TRUE(taken[1].client == cb);
    EXPECT_EQ(0u, core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, nullptr));
    const std::vector<Received> left = core.received();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(aub::TASK_CTRL_COMMAND_REPLY, left[0].header.messageSubType);
}

// Only a greeting is read from a writer no model greeted from: anything
// else of it, and any compressed message of it, is dropped unread and
// counted, whatever the client it names. A greeted writer's message keeps
// its first 64 KiB and its size.
TEST(TaskServerCore, MessagesOfWritersThatDidNotGreetAreDroppedAndCounted)
{
    CTaskServerCore core("T", taskserver::Settings());
    unsigned char a[16] = {1}, wa[16] = {11}, wf[16] = {13};
    const net::CInstanceHandle client(a), writer(wa), foreign(wf);
    aub::MsgModelLog log;
    log.value().text = std::string(100000, 'x');
    const base::CByteArray big = log.toBuffer();
    EXPECT_TRUE(core.acceptsMessage(foreign, false));
    EXPECT_FALSE(core.acceptsMessage(foreign, true));
    core.onMessage(message(client, foreign, big));
    core.onMessage(message(client, writer, big));  // not greeted yet
    EXPECT_EQ(3u, core.foreign());
    EXPECT_TRUE(core.received().empty());

    core.onMessage(message(client, writer, greeting()));
    EXPECT_TRUE(core.acceptsMessage(writer, true));
    core.onMessage(message(client, writer, big));
    core.onMessage(message(client, foreign, big));  // the client's name, not its writer
    EXPECT_EQ(4u, core.foreign());
    EXPECT_EQ(0u, core.dropped());
    Received r;
    ASSERT_TRUE(core.waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, 0, &r));
    EXPECT_EQ(log.value().text, std::get<aub::LogContext>(r.payload).text);
    EXPECT_EQ(static_cast<size_t>(big.size()), r.size);
    EXPECT_TRUE(r.raw == big.left(taskserver::kKeptRawBytes));
    EXPECT_FALSE(core.waitFor(client, aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, 0, nullptr));
}

// A second client that reports an instance name another client of the task
// reported is refused: its reply is not kept, waits for it end at once, and
// what it sends later is dropped. A name of its own is kept.
TEST(TaskServerCore, SecondClientOfAnInstanceNameIsRefused)
{
    CTaskServerCore core("T", taskserver::Settings());
    unsigned char a[16] = {1}, b[16] = {2}, c[16] = {3}, wa[16] = {11}, wb[16] = {12}, wc[16] = {13};
    const net::CInstanceHandle first(a), second(b), third(c);
    const net::CInstanceHandle writers[3] = {net::CInstanceHandle(wa), net::CInstanceHandle(wb),
                                             net::CInstanceHandle(wc)};
    const net::CInstanceHandle clients[3] = {first, second, third};
    auto entity = [](const std::string& name) {
        aub::ModelEntity e;
        e.instanceName = name;
        return aub::MsgTaskQueryReply(e, aub::RRC_OK).toBuffer();
    };
    for (int i = 0; i < 3; ++i) core.onMessage(message(clients[i], writers[i], greeting()));
    const unsigned firstPid = core.received().front().header.processId;
    core.onMessage(message(first, writers[0], entity("twin")));
    core.onMessage(message(second, writers[1], entity("twin")));
    core.onMessage(message(third, writers[2], entity("single")));
    std::string why;
    EXPECT_FALSE(core.refused(first, &why));
    EXPECT_FALSE(core.refused(third, &why));
    ASSERT_TRUE(core.refused(second, &why));
    EXPECT_EQ("model pid " + std::to_string(firstPid) + " refused: instance name \"twin\" is already in the task (pid " +
                  std::to_string(firstPid) + ")",
              why);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(core.waitFor(second, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, 60000, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - began, omktest::kPromptLimit);
    Received r;
    ASSERT_TRUE(core.waitFor(first, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, 0, &r));
    EXPECT_EQ("twin", std::get<aub::ModelEntity>(r.payload).instanceName);
    ASSERT_TRUE(core.waitFor(third, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, 0, &r));
    const unsigned long long before = core.foreign();
    aub::MsgTaskReleaseReply release(aub::RRC_OK);
    core.onMessage(message(second, writers[1], release.toBuffer()));
    core.onMessage(message(second, writers[1], greeting()));
    EXPECT_EQ(before + 2, core.foreign());
    EXPECT_TRUE(core.refused(second, nullptr));
    // The same client naming itself again is no second model.
    core.onMessage(message(first, writers[0], entity("twin")));
    EXPECT_FALSE(core.refused(first, nullptr));
}

}  // namespace
