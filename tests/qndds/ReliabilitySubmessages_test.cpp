// HEARTBEAT, HEARTBEAT_BATCH, ACKNACK, NACK_FRAG and GAP: golden bytes in
// both byte orders, the initialisers, NackFragInsert and refused sets; and a
// message of every sent submessage decoded by tshark.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "AckNack.h"
#include "Data.h"
#include "DataFrag.h"
#include "Gap.h"
#include "Heartbeat.h"
#include "HeartbeatBatch.h"
#include "NackFrag.h"
#include "PcapWriter.h"
#include "RTPSMsgHeader.h"
#include "RtpsTestSupport.h"

namespace {

using namespace rtpstest;

// Written out these are 00 00 01 07 and 00 00 01 02, the bytes spelled in kIds, so a change here
// needs the same change there.
const EntityId_t kReader = {{0, 0, 1}, 0x07};
const EntityId_t kWriter = {{0, 0, 1}, 0x02};

// Takes 32 bytes on the wire: header 4, ids 8, two sequence numbers of 8 and a count of 4.
// m_submessageLength leaves out the 4-byte header, hence 28.
Heartbeat heartbeat(bool little)
{
    Heartbeat hb = {{HEARTBEAT, QN_UINT8((little ? 1 : 0) | HEARTBEAT_FLAG_FINAL), 28}, kReader, kWriter, {0, 1},
                    {0, 9}, 3};
    return hb;
}

// Two pairs of sequence numbers, 1 to 2 and 1 to 9, make this 16 bytes longer than a HEARTBEAT: 48
// in all, so the length is 44. The differing ends, 2 and 9, let a reader tell which pair it was
// given.
HeartbeatBatch heartbeatBatch(bool little)
{
    HeartbeatBatch hb = {{HEARTBEAT_BATCH, QN_UINT8((little ? 1 : 0) | HEARTBEAT_FLAG_LIVELINESS), 44},
                         kReader, kWriter, {0, 1}, {0, 2}, {0, 1}, {0, 9}, 4};
    return hb;
}

AckNack ackNack(bool little, QN_UINT32 numBits)
{
    AckNack a;
    memset(&a, 0, sizeof(a));
    AckNackInitial(&a, 1, little);
    a.m_readerId = kReader;
    a.m_writerId = kWriter;
    a.m_readerSNState.m_base = {0, 5};
    a.m_readerSNState.m_numBits = numBits;
    // Bits count from the most significant end, so these are bits 0, 31 and 32, or sequence
    // numbers 5, 36 and 37 from base 5. They are set even when numBits is 0, so the 0-bit golden
    // also shows that unused words stay off the wire.
    a.m_readerSNState.m_bitMap[0] = 0x80000001u;
    a.m_readerSNState.m_bitMap[1] = 0x80000000u;
    // The bitmap goes out in whole 32-bit words. For 33 bits, (33 + 31) / 32 is 2 words and the
    // length is 28 + 8 - 4 = 32; for 0 bits it is 24.
    a.m_header.m_submessageLength = QN_UINT16(ACKNACK_HEADER_MINSIZE + 4 * ((numBits + 31) / 32) - 4);
    a.m_count = 2;
    return a;
}

NackFrag nackFrag(bool little)
{
    NackFrag n;
    memset(&n, 0, sizeof(n));
    NackFragInitial(&n, little);
    n.m_readerId = kReader;
    n.m_writerId = kWriter;
    n.m_writerSN = {0, 9};
    n.m_fragNumState.m_base = 3;
    // A step of 37 is one word and five bits, so each insert lands in a new word: offsets 0, 37,
    // 74, 111, 148, 185 and 222 fill words 0 to 6. Offset 37, for example, is bit 5 of word 1,
    // 0x04000000.
    for (QN_UINT32 f = 3; f < 3 + 256; f += 37) {
        NackFragInsert(&n, f);
    }
    // Offset 255 is the last bit of word 7. It brings numBits to 256, the largest set, so all
    // eight words are sent and the length is 32 + 32 - 4 = 60.
    NackFragInsert(&n, 3 + 255);
    n.m_header.m_submessageLength = QN_UINT16(NACKFRAG_MINSIZE + 4 * 8 - 4);
    n.m_count = 5;
    return n;
}

Gap gap(bool little)
{
    Gap g;
    // The filler is nonzero so that a bitmap word sent beyond the one in use would show up as EE
    // bytes in the golden comparison.
    memset(&g, 0xEE, sizeof(g));
    GapInitial(&g);
    // GapInitial is given no byte order, so the flag is set by hand; the serialised bytes follow
    // it.
    g.m_header.m_subMsgFlags = little ? 1 : 0;
    g.m_header.m_submessageLength = 32;
    g.m_readerId = kReader;
    g.m_writerId = kWriter;
    g.m_gapStart = {0, 2};
    g.m_gapList.m_base = {0, 4};
    g.m_gapList.m_numBits = 3;
    // Bits 0 and 2 above base 4 are sequence numbers 4 and 6. Three bits need one word, giving 36
    // bytes in all and a length of 32.
    g.m_gapList.m_bitMap[0] = 0xA0000000u;
    return g;
}

// The same text serves both byte orders, because an entity id is a string of octets and is not
// swapped.
const char* const kIds = "00000107 00000102";

Bytes golden(const std::string& head, const std::string& rest)
{
    return hex(head + kIds + rest);
}

struct Golden {
    const char* name;
    std::function<QN_INT32(MessageBlock*)> encode;
    std::function<QN_INT32(MessageBlock*)> decodeAndEncode;  // into a fresh record, then encode it again
    Bytes bytes;
    // The encoder's own success value: 1 for NackFragSerialize and 0 for the others. Tests compare
    // with this field instead of assuming 0.
    QN_INT32 encodeOk;
};

// Builds a round trip for record type T. Its failures have their own ranges, so a failed test
// tells the stage: a decoder result of -2 comes back as -102, and bytes left unread as -200. The
// casts keep all the return types equal, which a lambda with a deduced return type requires.
template <class T, class Enc, class Dec>
std::function<QN_INT32(MessageBlock*)> reencoder(Enc enc, Dec dec, std::shared_ptr<Bytes> source)
{
    return [=](MessageBlock* dst) {
        T back;
        memset(&back, 0, sizeof(back));
        In in(*source, source->size() / 2);
        QN_INT32 rc = dec(&back, in.first());
        if (rc != 0) return QN_INT32(-100 + rc);
        if (in.consumed() != source->size()) return QN_INT32(-200);
        return enc(&back, dst);
    };
}

std::vector<Golden> goldens(bool little)
{
    std::vector<Golden> out;
    auto add = [&](const char* name, auto record, auto enc, auto dec, Bytes bytes, QN_INT32 ok) {
        using T = decltype(record);
        // The returned closures outlive this call, so the bytes and the record live in shared
        // pointers captured by value. Copies of a Golden then share one record.
        auto src = std::make_shared<Bytes>(bytes);
        auto rec = std::make_shared<T>(record);
        out.push_back({name, [=](MessageBlock* dst) { return enc(rec.get(), dst); },
                       reencoder<T>(enc, dec, src), bytes, ok});
    };
    // In the header 07 is the kind, 03 is the little-endian flag plus FINAL, and 1c00 is 28 in
    // little-endian order. Each sequence number is sent as its high word, then its low word, with
    // only the bytes inside a word swapped.
    add("HEARTBEAT", heartbeat(little), HBSerialize, HBDeserialize,
        golden(little ? "0703 1c00" : "0702 001c",
               little ? "00000000 01000000 00000000 09000000 03000000" : "00000000 00000001 00000000 00000009 00000003"),
        0);
    add("HEARTBEAT_BATCH", heartbeatBatch(little), HeartbeatBatchSerialize, HeartbeatBatchDeserialize,
        golden(little ? "1905 2c00" : "1904 002c",
               little ? "00000000 01000000 00000000 02000000 00000000 01000000 00000000 09000000 04000000"
                      : "00000000 00000001 00000000 00000002 00000000 00000001 00000000 00000009 00000004"),
        0);
    // With no bits there is no bitmap word, so the count 2 comes straight after the zero numBits.
    add("ACKNACK 0 bits", ackNack(little, 0), AckNackSerialize, AckNackDeserialize,
        golden(little ? "0603 1800" : "0602 0018",
               little ? "00000000 05000000 00000000 02000000" : "00000000 00000005 00000000 00000002"),
        0);
    add("ACKNACK 33 bits", ackNack(little, 33), AckNackSerialize, AckNackDeserialize,
        golden(little ? "0603 2000" : "0602 0020",
               little ? "00000000 05000000 21000000 01000080 00000080 02000000"
                      : "00000000 00000005 00000021 80000001 80000000 00000002"),
        0);
    add("NACK_FRAG", nackFrag(little), NackFragSerialize, NackFragDeserialize,
        golden(little ? "1201 3c00" : "1200 003c",
               little ? "00000000 09000000 03000000 00010000 00000080 00000004 00002000 00000100 00080000 40000000 "
                        "02000000 01000000 05000000"
                      : "00000000 00000009 00000003 00000100 80000000 04000000 00200000 00010000 00000800 00000040 "
                        "00000002 00000001 00000005"),
        1);
    add("GAP", gap(little), GapSerialize, GapDeserialize,
        golden(little ? "0801 2000" : "0800 0020",
               little ? "00000000 02000000 00000000 04000000 03000000 000000a0"
                      : "00000000 00000002 00000000 00000004 00000003 a0000000"),
        0);
    return out;
}

TEST(ReliabilitySubmessages, GoldenBytesInBothOrders)
{
    // On a little-endian host the little pass uses the native order and the big pass the swapped
    // one, so together they cover both.
    ASSERT_TRUE(hostLittle());
    for (bool little : {true, false}) {
        for (const Golden& g : goldens(little)) {
            SCOPED_TRACE(std::string(g.name) + (little ? " little" : " big"));
            Out out;
            ASSERT_EQ(g.encode(&out.mb), g.encodeOk);
            EXPECT_EQ(out.bytes(), g.bytes);
            Out again;
            ASSERT_EQ(g.decodeAndEncode(&again.mb), g.encodeOk);
            EXPECT_EQ(again.bytes(), g.bytes);
            // One byte less than needed, for example 31 for HEARTBEAT: the encoder must then
            // report something other than its success value.
            Out tiny(g.bytes.size() - 1);
            EXPECT_NE(g.encode(&tiny.mb), g.encodeOk);
        }
    }
    // The sizes include the 4-byte header that the length field leaves out: 24 + 4, 32 + 4 and 60
    // + 4.
    AckNack a0 = ackNack(true, 0), a33 = ackNack(true, 33);
    EXPECT_EQ(AckNackGetSize(&a0), 28u);
    EXPECT_EQ(AckNackGetSize(&a33), 36u);
    NackFrag n = nackFrag(true);
    EXPECT_EQ(NackFragGetSize(&n), 64u);
}

// Reads a batch into a plain Heartbeat. The header is rewritten to kind HEARTBEAT and length 28,
// though the wire says 44, while the flags are carried over. A last number of 9, not 2, shows that
// the second pair is taken, and all 48 bytes are consumed.
TEST(ReliabilitySubmessages, HeartbeatReadOutOfABatch)
{
    for (bool little : {true, false}) {
        HeartbeatBatch batch = heartbeatBatch(little);
        Out out;
        ASSERT_EQ(HeartbeatBatchSerialize(&batch, &out.mb), 0);
        In in(out.bytes(), 30);
        Heartbeat hb;
        memset(&hb, 0, sizeof(hb));
        ASSERT_EQ(HBDeserializeFromHBBatchBuffer(&hb, in.first()), 0);
        EXPECT_EQ(in.consumed(), 48u);
        EXPECT_EQ(hb.m_header.m_msgKind, HEARTBEAT);
        EXPECT_EQ(hb.m_header.m_submessageLength, 28);
        EXPECT_EQ(hb.m_header.m_subMsgFlags, batch.header.m_subMsgFlags);
        EXPECT_EQ(EntityIdToUINT32(&hb.m_writerId), EntityIdToUINT32(&kWriter));
        EXPECT_EQ(hb.m_firstSN.low, 1u);
        EXPECT_EQ(hb.m_lastSN.low, 9u);
        EXPECT_EQ(hb.m_count, 4u);
        // Each cut stops one byte before the end of a read step: header and ids end at 12, the
        // first pair at 28 and the rest at 48. The result gives the number of the step that
        // failed, negated.
        struct Cut {
            size_t keep;
            QN_INT32 result;
        } cuts[] = {{11, -1}, {27, -2}, {47, -3}};
        for (const Cut& c : cuts) {
            // Both iterators below must belong to the same vector, so the bytes are held in one
            // first.
            Bytes b = out.bytes();
            In shortIn(Bytes(b.begin(), b.begin() + c.keep));
            EXPECT_EQ(HBDeserializeFromHBBatchBuffer(&hb, shortIn.first()), c.result) << c.keep;
        }
    }
}

TEST(ReliabilitySubmessages, InitialisersAndNackFragInsert)
{
    AckNack a;
    // The 0x55 fill tells fields the initialiser writes from those it leaves alone.
    memset(&a, 0x55, sizeof(a));
    AckNackInitial(&a, 0, 1);
    EXPECT_EQ(a.m_header.m_msgKind, ACKNACK);
    EXPECT_EQ(a.m_header.m_subMsgFlags, 0x01);
    EXPECT_EQ(a.m_header.m_submessageLength, 24);
    EXPECT_EQ(a.m_readerSNState.m_base.low, 1u);
    EXPECT_EQ(a.m_readerSNState.m_numBits, 0u);
    EXPECT_EQ(a.m_readerSNState.m_bitMap[0], 0x55555555u);  // left as it was
    // The flags held 0x01 from the first call; getting exactly 0x02 shows that they are replaced,
    // not added to.
    AckNackInitial(&a, 1, 0);
    EXPECT_EQ(a.m_header.m_subMsgFlags, 0x02);

    // With index = fragment - base, the word is index / 32, the bit is 0x80000000 >> (index % 32)
    // and numBits becomes index + 1. Fragment 133 has index 33: word 1, 0x40000000, 34 bits.
    // Refused rows use only result and numBits, which must stay 0.
    struct Insert {
        QN_UINT32 fragment;
        QN_INT32 result;
        QN_UINT32 word, bit, numBits;
    } inserts[] = {
        {100, 0, 0, 0x80000000u, 1},     // the base: MSB of word 0
        {100 + 255, 0, 7, 0x1u, 256},    // base + 255: LSB of word 7
        {100 + 256, -1, 0, 0, 0},        // past the set
        {99, -1, 0, 0, 0},               // below the base
        {100 + 33, 0, 1, 0x40000000u, 34},
    };
    for (const Insert& c : inserts) {
        NackFrag n;
        memset(&n, 0, sizeof(n));
        NackFragInitial(&n, 1);
        n.m_fragNumState.m_base = 100;
        EXPECT_EQ(NackFragInsert(&n, c.fragment), c.result) << c.fragment;
        EXPECT_EQ(n.m_fragNumState.m_numBits, c.numBits);
        if (c.result == 0) {
            EXPECT_EQ(n.m_fragNumState.m_bitMap[c.word], c.bit);
        }
        // Runs for refused fragments only: a refusal must leave the whole bitmap untouched.
        for (QN_UINT32 w = 0; c.result != 0 && w < 8; ++w) {
            EXPECT_EQ(n.m_fragNumState.m_bitMap[w], 0u);
        }
    }
}

TEST(ReliabilitySubmessages, SetsClaimingMoreThan256BitsFailTheirStep)
{
    // The bytes 01010000 are 0x101 in little-endian order, or 257 bits, one more than a set can
    // hold. The expected -2 is the step that reads the set.
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<QN_INT32(MessageBlock*)> decode;
    } cases[] = {
        {"ACKNACK", golden("0601 2000", "00000000 05000000 01010000 01000080"),
         [](MessageBlock* b) {
             AckNack a;
             return AckNackDeserialize(&a, b);
         }},
        {"NACK_FRAG", golden("1201 2000", "00000000 09000000 03000000 01010000 00000000"),
         [](MessageBlock* b) {
             NackFrag n;
             return NackFragDeserialize(&n, b);
         }},
        {"GAP", golden("0801 2000", "00000000 02000000 00000000 04000000 01010000"),
         [](MessageBlock* b) {
             Gap g;
             return GapDeserialize(&g, b);
         }},
    };
    for (const Case& c : cases) {
        In in(c.bytes);
        EXPECT_EQ(c.decode(in.first()), -2) << c.name;
    }
    // Each cut is one byte short of a step's end. In NACK_FRAG the ids and sequence number end at
    // 20, the set at 60 and the count at 64, so 19, 59 and 63 give -1, -2 and -3. The two
    // heartbeats are read in a single step and can only give -1.
    struct Cut {
        const char* name;
        size_t keep;
        QN_INT32 result;
    } cuts[] = {{"ACKNACK", 11, -1}, {"ACKNACK 33 bits", 27, -2}, {"ACKNACK 33 bits", 35, -3}, {"NACK_FRAG", 19, -1},
                {"NACK_FRAG", 59, -2}, {"NACK_FRAG", 63, -3}, {"GAP", 19, -1}, {"GAP", 35, -2},
                {"HEARTBEAT", 31, -1}, {"HEARTBEAT_BATCH", 47, -1}};
    for (const Cut& c : cuts) {
        for (const Golden& g : goldens(true)) {
            // Names are matched by prefix. "ACKNACK" fits both ACKNACK goldens, and the size of 28
            // picks the one with 0 bits, whose bytes the cut at 11 is meant for.
            if (std::string(g.name).find(c.name) != 0 || (strcmp(c.name, "ACKNACK") == 0 && g.bytes.size() != 28)) {
                continue;
            }
            auto src = std::make_shared<Bytes>(g.bytes.begin(), g.bytes.begin() + c.keep);
            QN_INT32 rc = 0;
            In in(*src);
            // The decoders are called directly because decodeAndEncode would shift their results
            // by -100.
            if (c.name[0] == 'A') {
                AckNack a;
                rc = AckNackDeserialize(&a, in.first());
            } else if (c.name[0] == 'N') {
                NackFrag n;
                rc = NackFragDeserialize(&n, in.first());
            } else if (c.name[0] == 'G') {
                Gap gp;
                rc = GapDeserialize(&gp, in.first());
            } else if (strcmp(c.name, "HEARTBEAT") == 0) {
                Heartbeat h;
                rc = HBDeserialize(&h, in.first());
            } else {
                HeartbeatBatch h;
                rc = HeartbeatBatchDeserialize(&h, in.first());
            }
            EXPECT_EQ(rc, c.result) << g.name << " cut at " << c.keep;
        }
    }
}

TEST(ReliabilitySubmessages, DumpsNameEveryField)
{
    Heartbeat hb = heartbeat(true);
    AckNack a = ackNack(true, 33);
    NackFrag n = nackFrag(true);
    Gap g = gap(true);
    std::string log = wiretest::captureBoth([&] {
        HeartbeatPrintData(&hb);
        AckNackPrintData(&a);
        NackFragPrintData(&n);
        GapPrintData(&g);
        // A null record must be accepted by the dump without a crash.
        HeartbeatPrintData(NULL);
    });
    // The four dumps are searched as one text, so a name shared by several records, such as
    // m_writerId, may be found in any of them.
    for (const char* want : {"m_header.m_msgKind(7)", "m_firstSN(00000000 00000001): ", "m_count(3)",
                             "m_readerSNState: ", "m_fragNumState: ", "m_gapStart(00000000 00000002)", "m_gapList: ",
                             "m_writerId(00000102)"}) {
        EXPECT_NE(log.find(want), std::string::npos) << want;
    }
}

// DATA with inline QoS and data, DATA without Q, D and K, DATA_FRAG, and
// every reliability submessage but HEARTBEAT_BATCH, in one message.
Bytes sentMessage(bool little)
{
    Out out(4096);
    RTPSMsgHeader h = {PROTOCOL_RTPS_LITTLE_ENDIAN, PROTOCOLVERSION, VENDORID_QN, {0x0100007f, 0x400, 1}};
    // EXPECT is used throughout because ASSERT returns without a value and does not compile in a
    // function that returns Bytes.
    EXPECT_TRUE(RTPSMsgHeaderSerialize(&h, &out.mb));
    const QN_UINT8 e = little ? 1 : 0;
    Data d;
    memset(&d, 0, sizeof(d));
    ParameterListInit(&d.m_inlineQos);
    d.m_header = {DATA, QN_UINT8(e | DATA_FLAG_INLINEQOS | DATA_FLAG_DATA), 0};
    d.m_readerId = kReader;
    d.m_writerId = kWriter;
    d.m_writerSN = {0, 5};
    const QN_UINT32 disposed = 1;
    const QN_UINT8 hash[16] = {1, 2, 3};
    ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &disposed);
    ParameterListInsert(&d.m_inlineQos, 0x0070, 16, hash);
    // The sentinel ends an RTPS parameter list, so it is inserted last.
    ParameterListInsert(&d.m_inlineQos, 0x0001, 0, NULL);
    // The first four bytes are the CDR encapsulation header, whose second byte is 1 for
    // little-endian data and 0 for big-endian.
    const QN_UINT8 payload[8] = {0, QN_UINT8(little ? 1 : 0), 0, 0, 1, 2, 3, 4};
    DataSetPayloadSize(&d, sizeof(payload));
    EXPECT_EQ(DataSerialize(&d, &out.mb), 0);
    // The payload is appended separately, right behind the serialised DATA, and must have the size
    // given to DataSetPayloadSize or the next submessage would start at the wrong place.
    MessageBlockWriteData(&out.mb, payload, sizeof(payload));
    ParameterListClearList(&d.m_inlineQos);

    Data bare;
    memset(&bare, 0, sizeof(bare));
    bare.m_header = {DATA, e, 0};
    bare.m_readerId = kReader;
    bare.m_writerId = kWriter;
    bare.m_writerSN = {0, 6};
    DataSetPayloadSize(&bare, 0);
    EXPECT_EQ(DataSerialize(&bare, &out.mb), 0);

    DataFrag f;
    memset(&f, 0, sizeof(f));
    f.m_header = {DATA_FRAG, e, 0};
    f.m_readerId = kReader;
    f.m_writerId = kWriter;
    f.m_writerSN = {0, 7};
    // Fragment 1 of a 40-byte sample cut into pieces of 16, 16 and 8, so this one carries a full
    // 16 bytes.
    f.m_startFragNum = 1;
    f.m_fragInSubMsg = 1;
    f.m_fragSize = 16;
    f.m_dataSize = 40;
    DataFragSetPayloadSize(&f, 16);
    EXPECT_EQ(DataFragSerialize(&f, &out.mb), 0);
    const QN_UINT8 fragment[16] = {0, QN_UINT8(little ? 1 : 0), 0, 0};
    MessageBlockWriteData(&out.mb, fragment, sizeof(fragment));

    // The encoders append to the same block, so these submessages follow the data ones in the
    // order goldens lists them.
    for (const Golden& g : goldens(little)) {
        if (strcmp(g.name, "HEARTBEAT_BATCH") != 0) {
            EXPECT_EQ(g.encode(&out.mb), g.encodeOk) << g.name;
        }
    }
    return out.bytes();
}

TEST(ReliabilitySubmessagesTshark, DecodesAsStandardRtps)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    for (bool little : {true, false}) {
        Bytes msg = sentMessage(little);
        int rc = 0;
        std::string text = omktest::tsharkDecode({omktest::PcapBytes(msg.begin(), msg.end())}, &rc);
        ASSERT_EQ(rc, 0) << text;
        // tshark can exit with 0 and still mark a packet as malformed, so the text is searched as
        // well.
        EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Expert Info (Error"), std::string::npos) << text;
        // The values trace back to single submessages: writer numbers 5, 6 and 7 to the two DATA
        // and the DATA_FRAG, 33 bits to ACKNACK, 256 to NACK_FRAG, last number 9 to HEARTBEAT and
        // start 2 to GAP.
        for (const char* want : {"submessageId: DATA (0x15)", "submessageId: DATA_FRAG (0x16)", "HEARTBEAT",
                                 "ACKNACK", "NACK_FRAG", "GAP", "PID_STATUS_INFO", "PID_KEY_HASH", "writerSeqNumber: 5",
                                 "writerSeqNumber: 6", "writerSeqNumber: 7", "fragmentStartingNum: 1", "numBits: 33", "numBits: 256", "lastSeqNumber: 9",
                                 "gapStart: 2"}) {
            EXPECT_NE(text.find(want), std::string::npos) << (little ? "little: " : "big: ") << want << "\n" << text;
        }
    }
}

}  // namespace
