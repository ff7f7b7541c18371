// Byte forms of the control-message frame and its payload records, and the
// parser's behaviour on short and hostile blocks.
#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "AubSamples.h"
#include "QNBase/QNNetworkUtility.h"
#include "QNBase/QNSerializer.h"

using namespace aubtest;
using Bytes = std::vector<uint8_t>;

namespace {

// The 36 header bytes, high byte first: version in bytes 0 to 7, address in 8 to 11, process id in
// 12 to 15 (4660 is 0x1234), the three type numbers in 16 to 27, then the reply result, whose low
// byte is byte 31.
const Bytes kHeader6_1_0 = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x7F,
                            0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Replaces the address and process id, which differ between hosts and runs, so that the bytes can
// be compared with a literal. The version stays as the constructor set it, so a new current
// version also changes what kHeader6_1_0 must hold.
aub::MessageHeader fixedHeader(int ct, int mt, int st)
{
    aub::MessageHeader h(ct, mt, st);
    h.address = 0x0100007F;  // 127.0.0.1 as a socket address on this host
    h.processId = 4660;
    return h;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class T>
Bytes encoded(const T& v)
{
    return vec(base::archive::toByteArray(v));
}

// The whole frame, with a header made on the spot. Two calls give equal headers because the
// address and process id are fixed for the process, so tests can compare complete messages by
// encoding again.
template <class T>
Bytes messageBytes(const T& v)
{
    return vec(Packet<T>(v).toBuffer());
}

// The parser's constructor reads the header and throws below 36 bytes; parse then reports a bad
// payload by returning false. A caller that expects a plain false must pass at least a whole
// header.
template <class T>
bool parseInto(const Bytes& block, Packet<T>& out)
{
    aub::MessageParser parser(bytes(block));
    return parser.parse(out);
}

}  // namespace

TEST(AubHeader, BytesAreExact)
{
    EXPECT_EQ(encoded(fixedHeader(6, 1, 0)), kHeader6_1_0);

    aub::MessageHeader h = fixedHeader(6, 1, 0);
    h.address = inet_addr("10.1.2.3");
    const Bytes b = encoded(h);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12), (Bytes{0x03, 0x02, 0x01, 0x0A}));
}

TEST(AubHeader, SenderIsTakenOncePerProcess)
{
    const aub::MessageHeader a(6, 301, 41);
    // A later change of the host's default address does not reach new headers.
    const uint32_t before = base::CNetworkUtility::localAddress();
    base::CNetworkUtility::setDefaultLocalAddress(inet_addr("127.0.0.1"));
    const aub::MessageHeader b(6, 302, 1);
    // Restored before anything is checked: the setting is process-wide, and later tests in the
    // same binary would see it.
    base::CNetworkUtility::setDefaultLocalAddress(before);
    EXPECT_EQ(a.address, b.address);
    EXPECT_EQ(a.processId, b.processId);
    EXPECT_EQ(a.processId, static_cast<unsigned>(getpid()));
    EXPECT_EQ(a.version, aub::Version::current());
    EXPECT_EQ(a.replyResult, 0);
    EXPECT_EQ(a.reserve, 0);
}

TEST(AubRecords, ByteExamplesHold)
{
    aub::TaskControlParameter start;
    start.sequenceNo = 1;
    start.command = aub::TASK_COMMAND_START;
    // 1000 is 0x03E8, the last two bytes of the eight-byte step. Ahead of it stand the sequence
    // number (8), command (4) and timestamp (8), behind it a four-byte length of zero for the
    // empty data.
    start.timeStep = 1000;

    aub::UniqueKey key;
    key.u.address = 0x0100007F;
    key.u.processId = 4660;

    aub::ModelTypeInfo plain;
    aub::ModelTypeInfo withUnicode;
    // Only the sixth string is filled: five empty ones give 20 zero bytes, then come the length
    // 0x10 and the 16 raw bytes.
    withUnicode.unicode = std::string(16, '\xAB');

    aub::ModelInitParam param;
    param.params["b"] = blob("B");
    param.params["a"] = blob("A");

    aub::LogContext emptyText;

    const Bytes z4(4, 0);
    struct Case {
        const char* what;
        Bytes got;
        Bytes want;
    } cases[] = {
        {"command", encoded(start),
         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0}},
        {"unique key", encoded(key), {0x01, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x12, 0x34}},
        {"empty io status", encoded(aub::ModelIOStatus()), Bytes(8, 0)},
        {"no unicode", encoded(plain), Bytes(24, 0)},
        {"unicode", encoded(withUnicode), concat(Bytes(20, 0), concat({0, 0, 0, 0x10}, Bytes(16, 0xAB)))},
        {"map order", encoded(param),
         concat(Bytes(8, 0), {0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 1, 'A', 0, 0, 0, 1, 'b', 0, 0, 0, 1, 'B',
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"log context", encoded(emptyText), concat(Bytes(12, 0), concat(z4, concat(Bytes(4, 0), concat(z4, concat(z4, concat(Bytes(8, 0), z4))))))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // The listed fields add up to 32 bytes, whatever total is quoted for them.
    EXPECT_EQ(encoded(start).size(), 32u);

    // Copies the element, since the sample it comes from is a temporary that dies with this
    // statement. Its source time, key and write sequence number are unset, yet still sent, as the
    // last 24 zero bytes.
    aub::IOStatus out = sampleModelIOStatus().outputStatus[0];
    const Bytes o = encoded(out);
    ASSERT_GE(o.size(), 24u);
    EXPECT_EQ(Bytes(o.end() - 24, o.end()), Bytes(24, 0));
}

TEST(AubFrame, SkippedProjectFieldsLeaveHeaderAndPayload)
{
    const aub::TaskControlParameter v = sampleTaskControlParameter();
    Packet<aub::TaskControlParameter> msg(v);
    msg.header() = fixedHeader(6, 301, 41);
    EXPECT_EQ(vec(msg.toBuffer()), concat(encoded(msg.header()), encoded(v)));

    // The base frame carries the project id and UUID between header and payload.
    aub::MessagePacket<aub::TaskControlParameter> full(v, 6, 301, 41);
    full.header() = fixedHeader(6, 301, 41);
    EXPECT_EQ(vec(full.toBuffer()), concat(concat(encoded(full.header()), Bytes(12, 0)), encoded(v)));
    // Made with other type numbers than the message carries, yet fromBuffer accepts it: a mismatch
    // is not refused.
    aub::MessagePacket<aub::TaskControlParameter> back(6, 0, 0);
    EXPECT_TRUE(back.fromBuffer(full.toBuffer()));
    EXPECT_EQ(encoded(back.value()), encoded(v));
    EXPECT_STREQ(full.name(), "AbstractMessage");
}

TEST(AubFrame, EveryRecordRoundTrips)
{
    std::apply(
        [](const auto&... v) {
            // The lambda returns nothing, as ASSERT_TRUE leaves by a bare return. A failed record
            // thus ends only its own call, and the fold goes on with the next one.
            auto one = [](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                const Bytes block = messageBytes(value);
                Packet<T> out;
                out.header() = aub::MessageHeader();
                ASSERT_TRUE(parseInto(block, out)) << typeid(T).name();
                EXPECT_EQ(messageBytes(out.value()), block) << typeid(T).name();
                Packet<T> viaBuffer;
                EXPECT_TRUE(viaBuffer.fromBuffer(bytes(block)));
                EXPECT_EQ(messageBytes(viaBuffer.value()), block) << typeid(T).name();
            };
            (one(v), ...);
        },
        allSamples());
}

TEST(AubFrame, ParsedValuesKeepEveryField)
{
    Packet<aub::ModelInitDesign> design;
    ASSERT_TRUE(parseInto(messageBytes(sampleModelInitDesign()), design));
    ASSERT_EQ(design.value().outputs.size(), 2u);
    const aub::ModelIO& io = design.value().outputs[1];
    EXPECT_EQ(io.interfaceName, "out2");
    EXPECT_EQ(io.transmissionType, aub::ModelIO::Reliable);
    EXPECT_EQ(io.transmissionInterval.type, aub::ModelIO::TransmissionInterval::Latest);
    EXPECT_EQ(io.transmissionInterval.interval, 250);
    EXPECT_EQ(io.transmissionTimeoutWarning, 1000);
    EXPECT_EQ(io.multicast.address, "");
    EXPECT_EQ(io.multicast.port, 0);

    Packet<aub::ModelCustomState> state;
    ASSERT_TRUE(parseInto(messageBytes(sampleModelCustomState()), state));
    EXPECT_EQ(state.value().value, std::string("a\0b", 3));

    // The multicast settings still travel with a copy or a move.
    aub::ModelIO copy = sampleModelIO("x");
    aub::ModelIO moved = std::move(copy);
    EXPECT_EQ(moved.multicast.port, 7000);
}

TEST(AubParser, TakesTheSendersHeaderOfAnyVersion)
{
    Bytes block = messageBytes(sampleTaskInfo());
    // Byte 7 is the low byte of the patch number, byte 31 that of the reply result; both were zero
    // before.
    block[7] = 1;  // version 2.0.1
    block[31] = 5;
    aub::MessageParser parser(bytes(block));
    EXPECT_EQ(parser.header().version.patch, 1);
    Packet<aub::TaskInfo> out;
    ASSERT_TRUE(parser.parse(out));
    EXPECT_EQ(out.header().version.patch, 1);
    EXPECT_EQ(out.header().replyResult, 5);
    EXPECT_EQ(out.value().uuid, "ab12-cd");
}

TEST(AubParser, ShortBlockThrows)
{
    const Bytes block = messageBytes(sampleTaskInfo());
    try {
        aub::MessageParser parser(bytes(Bytes(block.begin(), block.begin() + 35)));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot parser message header");
    }
    // Exactly a header: construction succeeds, and only parse fails, because no payload byte
    // follows.
    aub::MessageParser headerOnly(bytes(Bytes(block.begin(), block.begin() + 36)));
    Packet<aub::TaskInfo> out;
    EXPECT_FALSE(headerOnly.parse(out));
}

TEST(AubParser, EveryTruncationFailsCleanly)
{
    std::apply(
        [](const auto&... v) {
            auto one = [](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                const Bytes block = messageBytes(value);
                // Starts at 36, since a shorter block throws, and stops before the full size,
                // which parses. For the TaskInfo sample the payload is 4 + 7 + 4 + 4 = 19 bytes,
                // so cuts 36 to 54 are tried. A record ending in an optional field would break
                // this.
                for (size_t cut = 36; cut < block.size(); ++cut) {
                    Packet<T> out;
                    EXPECT_FALSE(parseInto(Bytes(block.begin(), block.begin() + cut), out))
                        << typeid(T).name() << " cut at " << cut;
                }
            };
            (one(v), ...);
        },
        allSamples());
}

TEST(AubParser, FieldsAfterTheCutKeepTheirDefaults)
{
    const Bytes block = messageBytes(sampleTaskControlParameter());
    // What each cut must leave behind: a number is stored only when all its bytes are there. At
    // payload offset 10 half of the command has arrived and it stays 0; at 12 it reads 256.
    struct Case {
        size_t cut;
        long long seq;
        int command;
        long long timestamp;
    } cases[] = {{36 + 4, 0, 0, 0}, {36 + 8, 9, 0, 0}, {36 + 10, 9, 0, 0}, {36 + 12, 9, 256, 0},
                 {36 + 20, 9, 256, 123456789}};
    for (const auto& c : cases) {
        Packet<aub::TaskControlParameter> out;
        EXPECT_FALSE(parseInto(Bytes(block.begin(), block.begin() + c.cut), out));
        EXPECT_EQ(out.value().sequenceNo, c.seq) << c.cut;
        EXPECT_EQ(out.value().command, c.command) << c.cut;
        EXPECT_EQ(out.value().timestamp, c.timestamp) << c.cut;
        EXPECT_EQ(out.value().timeStep, 0) << c.cut;
        EXPECT_EQ(out.value().data.size(), 0) << c.cut;
    }

    // Cut inside the second type of a model description: only the first stays.
    const aub::ModelEntity e = sampleModelEntity();
    const Bytes full = messageBytes(e);
    // Never parsed, only measured: it matches e up to and including the first type, so its encoded
    // size serves to place the cut in full.
    aub::ModelEntity head = e;
    head.types.resize(1);
    head.properties.clear();
    head.inputs.clear();
    head.outputs.clear();
    head.timers.clear();
    const size_t cut = messageBytes(head).size() + 10;  // 10 bytes into the second type
    Packet<aub::ModelEntity> out;
    EXPECT_FALSE(parseInto(Bytes(full.begin(), full.begin() + cut), out));
    ASSERT_EQ(out.value().types.size(), 1u);
    EXPECT_EQ(encoded(out.value().types[0]), encoded(e.types[0]));
    EXPECT_TRUE(out.value().properties.empty());
    EXPECT_TRUE(out.value().timers.empty());
    EXPECT_EQ(out.value().events, e.events);
}

TEST(AubParser, HugeCountsAndLengthsAllocateNothing)
{
    const Bytes head = encoded(fixedHeader(6, 302, 1));
    // Each payload claims 0xFFFFFFFF elements or bytes while at most three bytes follow; the read
    // must fail and leave the container empty.
    struct Case {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"sequence count", concat(Bytes(8, 0), {0xFF, 0xFF, 0xFF, 0xFF})},
        {"string length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}},
    };
    Packet<aub::ModelRunRound> rounds;
    EXPECT_FALSE(parseInto(concat(head, cases[0].payload), rounds)) << cases[0].what;
    EXPECT_TRUE(rounds.value().context.empty());

    Packet<aub::TaskInfo> info;
    // Filled beforehand to show that a failed string read clears the old text rather than keeping
    // it.
    info.value().uuid = "old";
    EXPECT_FALSE(parseInto(concat(head, cases[1].payload), info)) << cases[1].what;
    EXPECT_EQ(info.value().uuid, "");

    Packet<aub::ModelEntity> entity;
    // The 28 zero bytes are the seven empty strings ahead of the events, so the huge number is
    // read as the event count.
    EXPECT_FALSE(parseInto(concat(head, concat(Bytes(28, 0), {0xFF, 0xFF, 0xFF, 0xFF})), entity));
    EXPECT_TRUE(entity.value().events.empty());
}

TEST(AubParser, OutOfRangeCommandIsHeldAsRead)
{
    aub::TaskControlParameter c = sampleTaskControlParameter();
    Bytes block = messageBytes(c);
    // The command starts 8 bytes into the payload, behind the sequence number. The sample's 256 is
    // 00 00 01 00; clearing the third byte and setting the fourth gives 7.
    block[36 + 8 + 2] = 0;
    block[36 + 8 + 3] = 7;
    Packet<aub::TaskControlParameter> out;
    ASSERT_TRUE(parseInto(block, out));
    EXPECT_EQ(static_cast<int>(out.value().command), 7);
}

TEST(AubServerInfo, PasswordAppearsInNoTextForm)
{
    const aub::ServerInfo s = sampleServerInfo();
    Packet<aub::ServerInfo> msg(s);
    std::ostringstream os;
    os << s << msg.header() << aub::outTag(msg.header()) << aub::outTag2(msg.header());
    EXPECT_EQ(os.str().find(kPassword), std::string::npos);
    // The field is printed masked, not dropped, and the user name stays readable.
    EXPECT_NE(os.str().find("password = ***"), std::string::npos);
    EXPECT_NE(os.str().find("operator"), std::string::npos);
}
