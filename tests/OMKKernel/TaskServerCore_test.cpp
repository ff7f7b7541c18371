// The stand-in task server's decoder of model-to-server messages: every
// message of the model decodes into its record with its bytes kept; a cut
// payload, a block shorter than a header and unknown types do not.
#include <gtest/gtest.h>

#include "AubCommonLib/AubTaskMonitor.h"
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

// A flood of reports is taken by type, leaving the other records in order.
TEST(TaskServerCore, TakeAllRemovesOneTypeOfEveryClientAndKeepsTheRest)
{
    CTaskServerCore core("T", taskserver::Settings());
    unsigned char a[16] = {1}, b[16] = {2};
    auto message = [](const net::CInstanceHandle& from, aub::AbstractMessage& m) {
        net::MessageContext c;
        c.subGuid = from;
        c.data = m.toBuffer();
        return c;
    };
    aub::MsgCustomState state(aub::ModelCustomState{"n", "v"}, aub::RRC_OK);
    aub::MsgTaskCommandReply reply(aub::TaskControlResult{5, aub::TASK_COMMAND_START}, aub::RRC_OK);
    core.onMessage(message(net::CInstanceHandle(a), state));
    core.onMessage(message(net::CInstanceHandle(a), reply));
    core.onMessage(message(net::CInstanceHandle(b), state));
    std::vector<Received> taken;
    EXPECT_EQ(2u, core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, &taken));
    ASSERT_EQ(2u, taken.size());
    EXPECT_TRUE(taken[0].client == net::CInstanceHandle(a));
    EXPECT_TRUE(taken[1].client == net::CInstanceHandle(b));
    EXPECT_EQ(0u, core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_CUSTOM_STATE, nullptr));
    const std::vector<Received> left = core.received();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(aub::TASK_CTRL_COMMAND_REPLY, left[0].header.messageSubType);
}

}  // namespace
