// The message classes of the task exchange: their headers, names, the way the
// library's own messages parse back, and the text forms used in logs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AubSamples.h"
#include "QNBase/QNSerializer.h"

using namespace aubtest;
using Bytes = std::vector<uint8_t>;

namespace {

template <class T>
Bytes encoded(const T& v)
{
    return vec(base::archive::toByteArray(v));
}

template <class M>
std::string text(const M& v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

aub::MessageHeader fixedHeader(int ct, int mt, int st)
{
    aub::MessageHeader h(ct, mt, st);
    h.address = 0x0100007F;
    h.processId = 4660;
    return h;
}

// Parses what `sent` encodes into a fresh `M` and compares the payloads.
template <class M, class S>
void expectParsesAs(const S& sent)
{
    aub::MessageParser parser(sent.toBuffer());
    M got;
    ASSERT_TRUE(parser.parse(got)) << sent.name();
    EXPECT_EQ(encoded(got.value()), encoded(sent.value())) << sent.name();
    EXPECT_EQ(got.header().messageSubType, sent.header().messageSubType);
    EXPECT_EQ(got.header().clientType, aub::CT_MODEL);
}

}  // namespace

TEST(AubCatalogue, EveryClassHasItsHeaderAndName)
{
    const auto ok = aub::RRC_OK;
    const auto part = aub::RRC_OK_PART;
    struct Case {
        std::shared_ptr<aub::AbstractMessage> msg;
        const char* name;
        int client, main, sub, reply;
    } cases[] = {
        {std::make_shared<aub::MsgServerInfo>(), "MsgServerInfo", 65535, 0, 0, 0},
        {std::make_shared<aub::MsgTaskQuery>(), "MsgTaskQuery", 6, 301, 11, 0},
        {std::make_shared<aub::MsgTaskQueryReply>(sampleModelEntity(), part), "MsgTaskQueryReply", 6, 301, 12, 1},
        {std::make_shared<aub::MsgInitDesign>(), "MsgInitDesign", 6, 301, 21, 0},
        {std::make_shared<aub::MsgInitDesignReply>(sampleModelInitDesignReplyData(), ok), "MsgInitDesignReply", 6,
         301, 22, 0},
        {std::make_shared<aub::MsgInitParam>(), "MsgInitParam", 6, 301, 31, 0},
        {std::make_shared<aub::MsgInitParamReply>(sampleReplyResult(), part), "MsgInitParamReply", 6, 301, 32, 1},
        {std::make_shared<aub::MsgTaskCommand>(), "MsgTaskCommand", 6, 301, 41, 0},
        {std::make_shared<aub::MsgTaskCommandReply>(sampleTaskControlResult(), ok), "MsgTaskCommandReply", 6, 301,
         42, 0},
        {std::make_shared<aub::MsgTaskCommandResult>(sampleExecuteResult(), ok), "MsgTaskCommandResult", 6, 301,
         43, 0},
        {std::make_shared<aub::MsgTaskEvent>(), "MsgTaskEvent", 6, 301, 51, 0},
        {std::make_shared<aub::MsgTaskEvent>(sampleEventContext(), part), "MsgTaskEvent", 6, 301, 51, 1},
        {std::make_shared<aub::MsgTaskEventReply>(sampleReplyResult(), ok), "MsgTaskEventReply", 6, 301, 52, 0},
        {std::make_shared<aub::MsgTaskEventResult>(sampleExecuteResult(), ok), "MsgTaskEventResult", 6, 301, 53, 0},
        {std::make_shared<aub::MsgTaskReleaseReply>(ok), "MsgTaskReleaseReply", 6, 301, 62, 0},
        {std::make_shared<aub::MsgModelStatusReportIntervalSet>(), "MsgModelStatusReportIntervalSet", 6, 301, 102,
         0},
        {std::make_shared<aub::MsgModelRunRound>(sampleModelRunRound(), ok), "MsgModelRunRound", 6, 302, 1, 0},
        {std::make_shared<aub::MsgIOStatus>(sampleModelIOStatus(), ok), "MsgIOStatus", 6, 302, 2, 0},
        {std::make_shared<aub::MsgCustomState>(sampleModelCustomState(), part), "MsgCustomState", 6, 302, 3, 1},
        {std::make_shared<aub::MsgModelLog>(), "MsgModelLog", 6, 302, 5, 0},
    };
    for (const auto& c : cases) {
        const aub::MessageHeader& h = c.msg->header();
        EXPECT_STREQ(c.msg->name(), c.name);
        EXPECT_TRUE(c.msg->skipProjectId()) << c.name;
        EXPECT_EQ(h.clientType, c.client) << c.name;
        EXPECT_EQ(h.messageMainType, c.main) << c.name;
        EXPECT_EQ(h.messageSubType, c.sub) << c.name;
        EXPECT_EQ(h.replyResult, c.reply) << c.name;
        EXPECT_EQ(h.version, aub::Version::current()) << c.name;
    }
}

TEST(AubCatalogue, SentMessagesParseBack)
{
    expectParsesAs<aub::MsgTaskEvent>(aub::MsgTaskEvent(sampleEventContext(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ModelEntity>>(aub::MsgTaskQueryReply(sampleModelEntity(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ModelInitDesignReplyData>>(
        aub::MsgInitDesignReply(sampleModelInitDesignReplyData(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ReplyResult>>(aub::MsgInitParamReply(sampleReplyResult(), aub::RRC_OK));
    expectParsesAs<Packet<aub::TaskControlResult>>(
        aub::MsgTaskCommandReply(sampleTaskControlResult(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ExecuteResult>>(aub::MsgTaskCommandResult(sampleExecuteResult(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ReplyResult>>(aub::MsgTaskEventReply(sampleReplyResult(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ExecuteResult>>(aub::MsgTaskEventResult(sampleExecuteResult(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ModelRunRound>>(aub::MsgModelRunRound(sampleModelRunRound(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ModelIOStatus>>(aub::MsgIOStatus(sampleModelIOStatus(), aub::RRC_OK));
    expectParsesAs<Packet<aub::ModelCustomState>>(aub::MsgCustomState(sampleModelCustomState(), aub::RRC_OK));
    aub::MsgModelLog log;
    log.value() = sampleLogContext();
    expectParsesAs<Packet<aub::LogContext>>(log);
}

TEST(AubCatalogue, ReceivedClassesParseTheServersMessages)
{
    // What the server sends, built here with the server's header.
    auto block = [](auto value, int ct, int mt, int st) {
        Packet<decltype(value)> p(value);
        p.header() = fixedHeader(ct, mt, st);
        return p.toBuffer();
    };
    struct Check {
        base::CByteArray bytes;
        std::function<bool(aub::MessageParser&)> parse;
    };
    aub::MsgServerInfo info;
    aub::MsgTaskQuery query;
    aub::MsgInitDesign design;
    aub::MsgInitParam param;
    aub::MsgTaskCommand command;
    aub::MsgTaskEvent event;
    aub::MsgModelStatusReportIntervalSet period;
    Check checks[] = {
        {block(sampleServerInfo(), 65535, 1, 7), [&](aub::MessageParser& p) { return p.parse(info); }},
        {block(sampleTaskInfo(), 65535, 301, 11), [&](aub::MessageParser& p) { return p.parse(query); }},
        {block(sampleModelInitDesign(), 65535, 301, 21), [&](aub::MessageParser& p) { return p.parse(design); }},
        {block(sampleModelInitParam(), 65535, 301, 31), [&](aub::MessageParser& p) { return p.parse(param); }},
        {block(sampleTaskControlParameter(), 65535, 301, 41),
         [&](aub::MessageParser& p) { return p.parse(command); }},
        {block(sampleEventContext(), 65535, 301, 51), [&](aub::MessageParser& p) { return p.parse(event); }},
        {block(250LL, 65535, 301, 102), [&](aub::MessageParser& p) { return p.parse(period); }},
    };
    for (auto& c : checks) {
        aub::MessageParser parser(c.bytes);
        EXPECT_TRUE(c.parse(parser));
    }
    EXPECT_EQ(info.header().messageSubType, 7);
    EXPECT_EQ(info.value().datahost.password, kPassword);
    EXPECT_EQ(query.value().uuid, "ab12-cd");
    EXPECT_EQ(encoded(design.value()), encoded(sampleModelInitDesign()));
    EXPECT_EQ(encoded(param.value()), encoded(sampleModelInitParam()));
    EXPECT_EQ(command.value().command, aub::TASK_COMMAND_INIT);
    EXPECT_EQ(command.header().clientType, 65535);
    EXPECT_EQ(event.value().name, "alarm");
    EXPECT_EQ(period.value(), 250);
}

TEST(AubCatalogue, MovedPayloadsAreLeftEmpty)
{
    aub::ExecuteResult r = sampleExecuteResult();
    aub::MsgTaskCommandResult msg(std::move(r), aub::RRC_OK);
    EXPECT_EQ(r.sequenceNo, 0);
    EXPECT_EQ(r.errorString, "");
    EXPECT_EQ(msg.value().errorString, "bad");
    aub::EventContext e = sampleEventContext();
    aub::MsgTaskEvent ev(std::move(e), aub::RRC_OK);
    EXPECT_EQ(e.data.size(), 0);
    EXPECT_EQ(ev.value().data.size(), 2);
}

TEST(AubCatalogue, ReleaseReplyAndHandshakeAreBareHeaders)
{
    const aub::MsgTaskReleaseReply release(aub::RRC_OK);
    const Bytes r = vec(release.toBuffer());
    ASSERT_EQ(r.size(), 36u);
    EXPECT_EQ(Bytes(r.begin() + 20, r.end()), (Bytes{0, 0, 0x01, 0x2D, 0, 0, 0, 62, 0, 0, 0, 0, 0, 0, 0, 0}));

    const base::CByteArray& hs = aub::HandshakeMessage();
    EXPECT_EQ(vec(hs), encoded(aub::MessageHeader(6, 1, 0)));
    EXPECT_EQ(hs.size(), 36);
    EXPECT_EQ(&aub::HandshakeMessage(), &hs);
    EXPECT_EQ(vec(aub::HandshakeMessage()), vec(hs));
}

TEST(AubCatalogue, TextFormsMatch)
{
    aub::MessageHeader unknownSub = fixedHeader(6, 301, 101);
    struct Case {
        std::string got;
        std::string want;
    } cases[] = {
        {text(fixedHeader(6, 301, 41)), "{ 127.0.0.1:4660 [ Model:TaskControl(TaskCommand) Version = 2.0.0 ] }"},
        {text(fixedHeader(65535, 1, 7)), "{ 127.0.0.1:4660 [ Server:Handshake(Handshake) Version = 2.0.0 ] }"},
        {text(unknownSub), "{ 127.0.0.1:4660 [ Model:TaskControl(UnknownSubType) Version = 2.0.0 ] }"},
        {text(fixedHeader(9, 4, 0)), "{ 127.0.0.1:4660 [ Unknown_9:Unknown_4(UnknownSubType) Version = 2.0.0 ] }"},
        {text(fixedHeader(3, 302, 5)), "{ 127.0.0.1:4660 [ ManualRunModel:TaskMonitor(TaskLog) Version = 2.0.0 ] }"},
        {text(aub::outTag2(unknownSub)), text(unknownSub)},
        {text(aub::Version::current()), "2.0.0"},
        {text(aub::CT_DEVICE_DEPLY), "DeployableDeviceAgent"},
        {text(aub::MT_MODEL_MONITOR), "ModelMonitor"},
        {text(aub::MT_USER_GROUP_MANAGE), "Unknown_4"},
        {aub::TaskServerName("ab12-cd"), "TASK_SERVER_AB12-CD"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    // A record in hexadecimal keeps it after the header: the header prints in decimal.
    std::ostringstream hex;
    hex << std::hex << aub::outTag(fixedHeader(6, 301, 41)) << " " << 255;
    EXPECT_EQ(hex.str(), "127.0.0.1:4660 ff");

    std::unique_ptr<aub::MessageHeader> gone(new aub::MessageHeader(fixedHeader(6, 301, 41)));
    const auto tag = aub::outTag(*gone);
    const auto tag2 = aub::outTag2(*gone);
    gone.reset();
    EXPECT_EQ(text(tag), "127.0.0.1:4660");
    EXPECT_EQ(text(tag2), "{ 127.0.0.1:4660 [ Model:TaskControl(TaskCommand) Version = 2.0.0 ] }");
}

TEST(AubCatalogue, ServerInfoPasswordIsNeverShown)
{
    Packet<aub::ServerInfo> sent(sampleServerInfo());
    sent.header() = fixedHeader(65535, 1, 0);
    aub::MessageParser parser(sent.toBuffer());
    aub::MsgServerInfo info;
    ASSERT_TRUE(parser.parse(info));
    const std::string all = text(info.header()) + text(aub::outTag(info.header())) +
                            text(aub::outTag2(info.header())) + text(info.value()) + text(parser.header());
    EXPECT_EQ(all.find(kPassword), std::string::npos);
}
