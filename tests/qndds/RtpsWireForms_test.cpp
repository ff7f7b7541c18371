// An RTPS message built from our locator-list, sequence-number-set and
// fragment-number-set codecs, written to a pcap file and decoded by tshark.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "FragmentNumberSet.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "PcapWriter.h"
#include "SequenceNumberSet.h"
#include "TestSupport.h"

namespace {

typedef std::vector<QN_UINT8> Bytes;

void le16(Bytes& b, QN_UINT16 v)
{
    b.push_back((QN_UINT8)v);
    b.push_back((QN_UINT8)(v >> 8));
}

void put32(Bytes& b, QN_UINT32 v, bool little)
{
    for (int i = 0; i < 4; ++i) {
        // Little-endian shifts by 0, 8, 16, 24 and big-endian by 24, 16, 8, 0, so 0x01020304 gives
        // 04 03 02 01 or 01 02 03 04.
        b.push_back((QN_UINT8)(v >> (little ? 8 * i : 24 - 8 * i)));
    }
}

void be16(Bytes& b, QN_UINT16 v)
{
    b.push_back((QN_UINT8)(v >> 8));
    b.push_back((QN_UINT8)v);
}

// Runs one of our codecs into a scratch block and returns what it wrote.
template <class F>
Bytes encode(F f)
{
    std::vector<QN_INT8> buf(1024);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), (QN_UINT32)buf.size(), NULL, false);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. f must give
    // true on success.
    EXPECT_TRUE(f(&mb));
    return Bytes(buf.begin(), buf.begin() + mb.m_wrPtr);
}

void submessage(Bytes& msg, QN_UINT8 id, QN_UINT8 flags, const Bytes& body, bool little)
{
    msg.push_back(id);
    // Bit 0 of the flags states the byte order, so it is cleared for big-endian; callers pass it
    // set. The length below must match that order.
    msg.push_back(little ? flags : (QN_UINT8)(flags & ~1u));
    if (little) {
        le16(msg, (QN_UINT16)body.size());
    } else {
        be16(msg, (QN_UINT16)body.size());
    }
    msg.insert(msg.end(), body.begin(), body.end());
}

const QN_UINT8 kReader[4] = {0, 0, 1, 0x07};
const QN_UINT8 kWriter[4] = {0, 0, 1, 0x02};

// The reader id comes before the writer id in ACKNACK, NACK_FRAG and GAP alike. Entity ids are
// octet arrays, so they do not change with the byte order.
void ids(Bytes& b)
{
    b.insert(b.end(), kReader, kReader + 4);
    b.insert(b.end(), kWriter, kWriter + 4);
}

Bytes rtpsMessage(bool little)
{
    Bytes msg = {'R', 'T', 'P', 'S', 2, 3, 0x01, 0x99};
    const QN_UINT8 prefix[12] = {0xC0, 0xA8, 0x01, 0x14, 0, 0, 0x12, 0x34, 0, 0, 0, 3};
    msg.insert(msg.end(), prefix, prefix + 12);

    SequenceNumberSet sns;
    memset(&sns, 0, sizeof(sns));
    sns.m_base.low = 5;
    sns.m_numBits = 40;
    // Bit 0 of the set is the top bit of word 0. 0xA0000000 sets bits 0 and 2, and the top bit of
    // word 1 is bit 32, so base 5 gives 5, 7 and 37. With 40 bits the range ends at 44.
    sns.m_bitMap[0] = 0xA0000000u;
    sns.m_bitMap[1] = 0x80000000u;
    Bytes acknack;
    ids(acknack);
    Bytes set = encode([&](MessageBlock* mb) { return SequenceNumberSetSerialize(&sns, mb, little); });
    acknack.insert(acknack.end(), set.begin(), set.end());
    put32(acknack, 1, little);
    submessage(msg, 0x06, 0x01, acknack, little);

    FragmentNumberSet fns;
    memset(&fns, 0, sizeof(fns));
    fns.m_base = 3;
    fns.m_numBits = 38;
    // Bits 0 and 32 again, here fragments 3 and 35; 38 bits need both words.
    fns.m_bitMap[0] = 0x80000000u;
    fns.m_bitMap[1] = 0x80000000u;
    Bytes nackfrag;
    ids(nackfrag);
    // A sequence number travels as its high word and then its low word, each in the message's byte
    // order.
    put32(nackfrag, 0, little);
    put32(nackfrag, 9, little); // writer sequence number 9
    // This codec returns 0 on success, unlike the set and locator codecs, so the result is turned
    // into the bool encode expects.
    Bytes frags = encode([&](MessageBlock* mb) { return FragmentNumberSetSerialize(&fns, mb, little) == 0; });
    nackfrag.insert(nackfrag.end(), frags.begin(), frags.end());
    put32(nackfrag, 2, little);
    submessage(msg, 0x12, 0x01, nackfrag, little);

    LocatorList_t unicast, multicast;
    LocatorListInitial(&unicast);
    LocatorListInitial(&multicast);
    QN_UINT8 addr[16] = {0};
    // An IPv4 address sits in the last four of the 16 octets; the first twelve stay zero.
    addr[12] = 127;
    addr[15] = 1;
    LocatorListInsert(&unicast, LOCATOR_KIND_UDPv4, 7410, addr);
    addr[12] = 239;
    addr[13] = 255;
    addr[14] = 0;
    addr[15] = 1;
    LocatorListInsert(&multicast, LOCATOR_KIND_UDPv4, 7400, addr);
    Bytes reply = encode([&](MessageBlock* mb) {
        return LocatorListSerialize(&unicast, mb, little) && LocatorListSerialize(&multicast, mb, little);
    });
    // Flag 0x02 announces the second, multicast list. Without it a decoder would stop after the
    // unicast one.
    submessage(msg, 0x0F, 0x03, reply, little);
    LocatorListClear(&unicast);
    LocatorListClear(&multicast);

    Bytes gap;
    ids(gap);
    put32(gap, 0, little);
    put32(gap, 2, little); // gap start 2
    SequenceNumberSet gapList;
    memset(&gapList, 0, sizeof(gapList));
    gapList.m_base.low = 4;
    // With no bits there are no bitmap words. The gap is then 2 and 3, from its start up to the
    // number before base 4.
    gapList.m_numBits = 0;
    Bytes gl = encode([&](MessageBlock* mb) { return SequenceNumberSetSerialize(&gapList, mb, little); });
    gap.insert(gap.end(), gl.begin(), gl.end());
    submessage(msg, 0x08, 0x01, gap, little);
    return msg;
}

TEST(RtpsWireForms, TsharkDecodesTheSetsAndLocatorLists)
{
    if (!omktest::haveTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    // Both orders must decode to the same texts, so a field left unswapped shows up as a wrong
    // number in one of them.
    for (bool little : {true, false}) {
        int rc = 0;
        std::string out = omktest::tsharkDecode({rtpsMessage(little)}, &rc);
        ASSERT_EQ(rc, 0) << out;
        EXPECT_EQ(out.find("Malformed"), std::string::npos) << out;
        EXPECT_EQ(out.find("[Expert Info (Error"), std::string::npos) << out;
        // The texts are looked for anywhere in the output, so their order and the submessage they
        // belong to are not checked.
        for (const char* want :
             {"ACKNACK", "bitmapBase: 5", "numBits: 40", "Lost samples 5, 7, 37 in range [5,44]", "NACK_FRAG",
              "writerSN: 9", "bitmapBase: 3", "numBits: 38", "INFO_REPLY", "127.0.0.1:7410", "239.255.0.1:7400",
              "GAP", "gapStart: 2", "bitmapBase: 4"}) {
            EXPECT_NE(out.find(want), std::string::npos) << (little ? "little: " : "big: ") << want << "\n" << out;
        }
    }
}

}  // namespace
