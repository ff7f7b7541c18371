// Message header, submessage header, receiver state and the interpreter
// submessages, byte-exact in both submessage byte orders.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "InfoDestination.h"
#include "InfoReply.h"
#include "InfoSource.h"
#include "InfoTimestamp.h"
#include "PcapWriter.h"
#include "QNTypeToString.h"
#include "RTPSMsgHeader.h"
#include "RTPSReceiver.h"
#include "RtpsTestSupport.h"
#include "SerializedDataHeader.h"
#include "SubmessageHeader.h"

namespace {

using namespace rtpstest;

const GuidPrefix_t kPrefix = {0x0A0B0C0D, 0x11223344, 0x01020304};
// The prefix as a little-endian host holds it: never converted on the wire.
const char* const kPrefixBytes = "0d0c0b0a 44332211 04030201";

RTPSMsgHeader ourHeader()
{
    RTPSMsgHeader h;
    h.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    h.m_version = PROTOCOLVERSION;
    h.m_vendorId = VENDORID_QN;
    h.m_guidPrefix = kPrefix;
    return h;
}

Bytes headerBytes(const char* protocol)
{
    return hex(std::string(protocol) + " 0201 01e1" + kPrefixBytes);
}

TEST(RtpsMsgHeader, WritesTwentyBytesAndReadsThemBack)
{
    ASSERT_TRUE(hostLittle());
    RTPSMsgHeader h = ourHeader();
    Out out;
    ASSERT_TRUE(RTPSMsgHeaderSerialize(&h, &out.mb));
    EXPECT_EQ(out.bytes(), headerBytes("52545053"));

    struct Case {
        const char* protocol;
        bool ok;
        QN_UINT32 word;
    } cases[] = {
        {"52545053", true, PROTOCOL_RTPS_LITTLE_ENDIAN},
        {"52545058", true, PROTOCOL_RTPX_LITTLE_ENDIAN},
        {"53505452", false, 0},  // "SPTR": the bytes of RTPS reversed
        {"00000000", false, 0},
    };
    for (const Case& c : cases) {
        In in(headerBytes(c.protocol), 7);
        RTPSMsgHeader back;
        memset(&back, 0, sizeof(back));
        EXPECT_EQ(RTPSMsgHeaderDeserialize(&back, in.first()), c.ok) << c.protocol;
        EXPECT_EQ(in.consumed(), 20u) << c.protocol;
        if (c.ok) {
            EXPECT_EQ(back.m_protocol, c.word);
            EXPECT_EQ(memcmp(&back.m_guidPrefix, &kPrefix, sizeof(kPrefix)), 0);
            EXPECT_EQ(back.m_vendorId.vendorId[1], 0xE1);
        }
    }
    Bytes short19 = headerBytes("52545053");
    short19.pop_back();
    In in(short19);
    RTPSMsgHeader back;
    EXPECT_FALSE(RTPSMsgHeaderDeserialize(&back, in.first()));
    Out tiny(19);
    EXPECT_FALSE(RTPSMsgHeaderSerialize(&h, &tiny.mb));
}

TEST(SubmessageHeader, PeekGathersAcrossBlocksAndMovesNothing)
{
    struct Case {
        const char* bytes;
        size_t cut;
        QN_UINT16 length;
    } cases[] = {
        {"15 05 3400 ff", 9, 0x0034},  // E set, one block
        {"15 04 0034 ff", 9, 0x0034},  // E clear: the length comes swapped
        {"15 05 3400", 2, 0x0034},     // 2 + 2 over two blocks
        {"15 04 0034", 1, 0x0034},     // 1 + 3
        {"15 05 3400", 0, 0x0034},     // an empty first block
    };
    for (const Case& c : cases) {
        In in(hex(c.bytes), c.cut);
        SubmessageHeader h;
        ASSERT_TRUE(SubmessageHeaderGetFromBuffer(&h, in.first())) << c.bytes;
        EXPECT_EQ(h.m_msgKind, 0x15);
        EXPECT_EQ(h.m_subMsgFlags, hex(c.bytes)[1]);
        EXPECT_EQ(h.m_submessageLength, c.length) << c.bytes;
        EXPECT_EQ(in.mb[0].m_rdPtr, 0u);
        EXPECT_EQ(in.mb[1].m_rdPtr, 0u);
    }
    In three(hex("15 05 34"), 1);
    SubmessageHeader h;
    std::string log = wiretest::captureBoth([&] { EXPECT_FALSE(SubmessageHeaderGetFromBuffer(&h, three.first())); });
    EXPECT_NE(log.find("not enough length(3) to read submessage header."), std::string::npos) << log;
}

TEST(SerializedDataHeader, MovesFourBytesUnchanged)
{
    SerializedDataHeader d = {{0x00, 0x03}, 0x1234};
    Out out;
    ASSERT_EQ(SerializedDataHeaderSerialize(&d, &out.mb), 0);
    EXPECT_EQ(out.bytes(), hex("0003 3412"));
    In in(out.bytes(), 1);
    SerializedDataHeader back;
    ASSERT_EQ(SerializedDataHeaderDeserialize(&back, in.first()), 0);
    EXPECT_EQ(memcmp(&back, &d, 4), 0);
    In shortIn(hex("0003 34"));
    EXPECT_LT(SerializedDataHeaderDeserialize(&back, shortIn.first()), 0);
}

// One golden message per submessage and byte order: encode, compare, decode
// (over two blocks cut in the middle), encode again.
template <class T, class Enc, class Dec>
void goldenRoundTrip(const T& record, const Bytes& golden, Enc enc, Dec dec, int encOk)
{
    Out out;
    ASSERT_EQ(enc(&record, &out.mb), encOk);
    EXPECT_EQ(out.bytes(), golden);
    In in(golden, golden.size() / 2);
    T back;
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(dec(&back, in.first()), 0);
    EXPECT_EQ(in.consumed(), golden.size());
    Out again;
    ASSERT_EQ(enc(&back, &again.mb), encOk);
    EXPECT_EQ(again.bytes(), golden);
    Out tiny(golden.size() - 1);
    EXPECT_EQ(enc(&record, &tiny.mb), encOk == 0 ? -1 : 0);
    Bytes cut(golden.begin(), golden.end() - 1);
    In shortIn(cut);
    EXPECT_EQ(dec(&back, shortIn.first()), -1);
}

TEST(InterpreterSubmessages, GoldenBytesInBothOrders)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little" : "big");
        InfoDestination dst;
        InfoDestinationInitial(&dst, little);
        dst.m_prefix = kPrefix;
        goldenRoundTrip(dst, hex(std::string(little ? "0e01 0c00" : "0e00 000c") + kPrefixBytes), InfoDstSerialize,
                        InfoDstDeserialize, 0);

        InfoSource src;
        src.m_header = {INFO_SRC, QN_UINT8(little ? 1 : 0), 16};
        src.m_version = PROTOCOLVERSION;
        src.m_vendorId = VENDORID_QN;
        src.m_prefix = kPrefix;
        goldenRoundTrip(src, hex(std::string(little ? "0c01 1000" : "0c00 0010") + "0201 01e1" + kPrefixBytes),
                        InfoSrcSerialize, InfoSrcDeserialize, 1);

        InfoTimeStamp ts;
        InfoTimeStampInitial(&ts, little);
        ts.m_value = {0x12345678, 0x9ABCDEF0u};
        goldenRoundTrip(ts, hex(little ? "0901 0800 78563412 f0debc9a" : "0900 0008 12345678 9abcdef0"),
                        InfoTsSerialize, InfoTsDeserialize, 1);

        InfoNTP ntp;
        InfoNTPInitial(&ntp, little);
        ntp.m_value[0] = {1, 2};
        ntp.m_value[1] = {-1, 0x10};
        ntp.m_value[2] = {0x01020304, 0xA0B0C0D0u};
        goldenRoundTrip(ntp,
                        hex(little ? "4801 1800 01000000 02000000 ffffffff 10000000 04030201 d0c0b0a0"
                                   : "4800 0018 00000001 00000002 ffffffff 00000010 01020304 a0b0c0d0"),
                        InfoNTPSerialize, InfoNTPDeserialize, 1);
    }
}

const char* const kLoopback = "00000000 00000000 00000000 7f000001";
const char* const kGroup = "00000000 00000000 00000000 efff0001";

InfoReply replyWithTwoAndOne(bool little)
{
    InfoReply r;
    LocatorListInitial(&r.m_unicast);
    LocatorListInitial(&r.m_multicast);
    r.m_header = {INFO_REPLY, QN_UINT8((little ? 1 : 0) | INFOREPLY_MULTICAST_FLAG), 80};
    Bytes a = hex(kLoopback);
    LocatorListInsert(&r.m_unicast, LOCATOR_KIND_UDPv4, 7410, a.data());
    LocatorListInsert(&r.m_unicast, LOCATOR_KIND_UDPv4, 7411, a.data());
    Bytes g = hex(kGroup);
    LocatorListInsert(&r.m_multicast, LOCATOR_KIND_UDPv4, 7400, g.data());
    return r;
}

Bytes replyGolden(bool little)
{
    std::string s = little ? "0f03 5000 02000000" : "0f02 0050 00000002";
    s += std::string(little ? "01000000 f21c0000" : "00000001 00001cf2") + kLoopback;
    s += std::string(little ? "01000000 f31c0000" : "00000001 00001cf3") + kLoopback;
    s += std::string(little ? "01000000 01000000 e81c0000" : "00000001 00000001 00001ce8") + kGroup;
    return hex(s);
}

TEST(InfoReply, GoldenBytesWithMulticastInBothOrders)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little" : "big");
        InfoReply r = replyWithTwoAndOne(little);
        EXPECT_EQ(InfoReplyGetSize(&r), 84u);
        Out out;
        ASSERT_EQ(InfoReplySerialize(&r, &out.mb), 1);
        Bytes golden = replyGolden(little);
        EXPECT_EQ(out.bytes(), golden);
        In in(golden, 41);
        InfoReply back;
        LocatorListInitial(&back.m_unicast);
        LocatorListInitial(&back.m_multicast);
        ASSERT_EQ(InfoReplyDeserialize(&back, in.first()), 0);
        EXPECT_EQ(in.consumed(), 84u);
        ASSERT_EQ(back.m_unicast.m_size, 2u);
        ASSERT_EQ(back.m_multicast.m_size, 1u);
        EXPECT_EQ(LocatorListAt(&back.m_unicast, 1)->port, 7411u);
        EXPECT_EQ(LocatorListAt(&back.m_multicast, 0)->address[12], 0xef);

        // Without M only the unicast list is read; the multicast one stays.
        Bytes noM = golden;
        noM[1] &= ~INFOREPLY_MULTICAST_FLAG;
        noM.resize(4 + 4 + 48);
        In in2(noM);
        ASSERT_EQ(InfoReplyDeserialize(&back, in2.first()), 0);
        EXPECT_EQ(in2.consumed(), 56u);
        EXPECT_EQ(back.m_multicast.m_size, 1u);

        struct Cut {
            size_t keep;
            int result;
        } cuts[] = {{3, -1}, {30, -2}, {83, -3}};
        for (const Cut& c : cuts) {
            In shortIn(Bytes(golden.begin(), golden.begin() + c.keep));
            EXPECT_EQ(InfoReplyDeserialize(&back, shortIn.first()), c.result) << c.keep;
        }
        Out tiny(83);
        EXPECT_EQ(InfoReplySerialize(&r, &tiny.mb), 0);
        LocatorListClear(&back.m_unicast);
        LocatorListClear(&back.m_multicast);
        LocatorListClear(&r.m_unicast);
        LocatorListClear(&r.m_multicast);
    }
}

TEST(InfoTimestamp, InvalidStampWithoutItsBytesFailsToRead)
{
    In in(hex("0903 0000"));
    InfoTimeStamp ts;
    EXPECT_EQ(InfoTsDeserialize(&ts, in.first()), -1);
}

RTPSReceiver freshReceiver()
{
    RTPSReceiver r;
    memset(&r, 0, sizeof(r));
    r.m_localPrefix = kPrefix;
    return r;
}

TEST(RtpsReceiver, FollowsDestinationAndTimeStamp)
{
    RTPSReceiver r = freshReceiver();
    r.m_isLastSubMsg = true;
    r.m_haveTimestamp = true;
    r.m_destGuidPrefix = {9, 9, 9};
    RTPSMsgHeader h = ourHeader();
    h.m_guidPrefix = {7, 7, 7};
    RTPSReceiverReset(&r, &h);
    EXPECT_FALSE(r.m_isLastSubMsg);
    EXPECT_FALSE(r.m_haveTimestamp);
    EXPECT_EQ(memcmp(&r.m_destGuidPrefix, &kPrefix, sizeof(kPrefix)), 0);
    EXPECT_EQ(r.m_header.m_guidPrefix.m_hostId, 7u);

    struct Dst {
        GuidPrefix_t given;
        GuidPrefix_t expect;
    } dsts[] = {{{0, 0, 0}, kPrefix}, {{1, 2, 3}, {1, 2, 3}}, {{0, 0, 1}, {0, 0, 1}}};
    for (const Dst& d : dsts) {
        InfoDestination m;
        InfoDestinationInitial(&m, 1);
        m.m_prefix = d.given;
        RTPSReceiverRecvInfoDst(&r, &m);
        EXPECT_EQ(memcmp(&r.m_destGuidPrefix, &d.expect, sizeof(GuidPrefix_t)), 0);
    }

    InfoTimeStamp ts;
    InfoTimeStampInitial(&ts, 1);
    ts.m_value = {100, 5};
    RTPSReceiverRecvInfoTimeStampMsg(&r, &ts);
    EXPECT_TRUE(r.m_haveTimestamp);
    EXPECT_EQ(r.m_timestamp.sec, 100);
    ts.m_header.m_subMsgFlags |= INFOTS_INVALID_FLAG;
    ts.m_value = {200, 6};
    RTPSReceiverRecvInfoTimeStampMsg(&r, &ts);
    EXPECT_FALSE(r.m_haveTimestamp);
    EXPECT_EQ(r.m_timestamp.sec, 100);  // kept as it was
    DDS_Time_t batch = {300, 7};
    RTPSReceiverRecvInfoTimeStamp(&r, &batch);
    EXPECT_TRUE(r.m_haveTimestamp);
    EXPECT_EQ(r.m_timestamp.nanosec, 7u);

    RTPSReceiver before = r;
    InfoSource src;
    memset(&src, 0xAB, sizeof(src));
    RTPSReceiverRecvInfoSource(&r, &src);
    InfoReply reply = replyWithTwoAndOne(true);
    RTPSReceiverRecvInfoReply(&r, &reply);
    EXPECT_EQ(memcmp(&before, &r, sizeof(r)), 0);
    LocatorListClear(&reply.m_unicast);
    LocatorListClear(&reply.m_multicast);
}

TEST(RtpsReceiver, TextForm)
{
    EXPECT_STREQ(RTPSReceiverToString(NULL), "null");
    RTPSReceiver r = freshReceiver();
    r.m_destGuidPrefix = {1, 2, 3};
    r.m_haveTimestamp = true;
    r.m_timestamp = {-5, 9};
    EXPECT_STREQ(RTPSReceiverToString(&r),
                 "RTPSReceiver m_localPrefix(0a0b0c0d1122334401020304) m_destGuidPrefix(000000010000000200000003) "
                 "m_haveTimestamp(1) m_timestamp(-5 9)");
}

TEST(InterpreterSubmessages, DumpsNameEveryField)
{
    InfoDestination dst;
    InfoDestinationInitial(&dst, 1);
    dst.m_prefix = kPrefix;
    InfoSource src = {{INFO_SRC, 1, 16}, PROTOCOLVERSION, VENDORID_QN, kPrefix};
    InfoTimeStamp ts;
    InfoTimeStampInitial(&ts, 1);
    ts.m_value = {1, 2};
    InfoReply reply = replyWithTwoAndOne(true);
    std::string log = wiretest::captureBoth([&] {
        InfoDestinationPrintData(&dst);
        InfoSourcePrintData(&src);
        InfoTimeStampPrintData(&ts);
        InfoReplyPrintData(&reply);
        InfoDestinationPrintData(NULL);
    });
    for (const char* want : {"m_header.m_msgKind(14)", "m_header.m_submessageLength(0x000c)",
                             "m_prefix(0a0b0c0d 11223344 01020304)", "m_version(02 01)", "m_vendorId(01 e1)",
                             "m_value(00000001 00000002)", "m_unicast[1](", "m_multicast[0]("}) {
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
    }
    LocatorListClear(&reply.m_unicast);
    LocatorListClear(&reply.m_multicast);
}

TEST(RtpsFramingTshark, DecodesAsStandardRtps)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    for (bool little : {true, false}) {
        RTPSMsgHeader h = ourHeader();
        InfoDestination dst;
        InfoDestinationInitial(&dst, little);
        dst.m_prefix = {0x0100007f, 0x00000400, 0x00000001};
        InfoTimeStamp ts;
        InfoTimeStampInitial(&ts, little);
        ts.m_value = {1700000000, 0};
        InfoReply reply = replyWithTwoAndOne(little);
        Out out;
        ASSERT_TRUE(RTPSMsgHeaderSerialize(&h, &out.mb));
        ASSERT_EQ(InfoDstSerialize(&dst, &out.mb), 0);
        ASSERT_EQ(InfoTsSerialize(&ts, &out.mb), 1);
        ASSERT_EQ(InfoReplySerialize(&reply, &out.mb), 1);
        LocatorListClear(&reply.m_unicast);
        LocatorListClear(&reply.m_multicast);
        Bytes msg = out.bytes();
        int rc = 0;
        std::string text = omktest::tsharkDecode({omktest::PcapBytes(msg.begin(), msg.end())}, &rc);
        ASSERT_EQ(rc, 0) << text;
        EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Expert Info (Error"), std::string::npos) << text;
        for (const char* want : {"Real-Time Publish-Subscribe", "INFO_DST", "INFO_TS", "INFO_REPLY",
                                 "127.0.0.1:7410", "127.0.0.1:7411", "239.255.0.1:7400"}) {
            EXPECT_NE(text.find(want), std::string::npos) << (little ? "little: " : "big: ") << want << "\n" << text;
        }
    }
}

}  // namespace
