// Parameter lists: inline and heap storage, the summary, 2-byte alignment and
// the wire form in both byte orders.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ParameterList.h"
#include "RtpsTestSupport.h"

namespace {

using namespace rtpstest;

// Each byte holds its own index, so a shifted or swapped hash shows up in a comparison.
const QN_UINT8 kHash[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Status info 1, key hash, a 3-byte value, a 4-byte value, the sentinel.
void buildGolden(ParameterList* list)
{
    ParameterListInit(list);
    // This goes in as a host integer, yet the golden bytes hold 00000001 in both orders, so the
    // list code does the conversion and callers pass the plain number.
    const QN_UINT32 disposed = 1;
    const QN_UINT8 three[3] = {0xaa, 0xbb, 0xcc};
    const QN_UINT8 four[4] = {0x11, 0x22, 0x33, 0x44};
    // A fatal assertion returns from this helper only. The caller then carries on with a shorter
    // list, and its own size checks fail next.
    ASSERT_EQ(ParameterListInsert(list, 0x0071, 4, &disposed), 0);
    ASSERT_EQ(ParameterListInsert(list, 0x0070, 16, kHash), 0);
    ASSERT_EQ(ParameterListInsert(list, 0x8001, 3, three), 0);
    ASSERT_EQ(ParameterListInsert(list, 0x8002, 4, four), 0);
    ASSERT_EQ(ParameterListInsert(list, 0x0001, 0, NULL), 0);
}

Bytes golden(bool little)
{
    // Only ids and lengths change with the byte order; the values are the same bytes in both
    // strings. The length of the 3-byte value stays 3, and the 00 after it is padding that the
    // length does not count.
    return hex(little ? "7100 0400 00000001 7000 1000 000102030405060708090a0b0c0d0e0f 0180 0300 aabbcc 00 "
                        "0280 0400 11223344 0100 0000"
                      : "0071 0004 00000001 0070 0010 000102030405060708090a0b0c0d0e0f 8001 0003 aabbcc 00 "
                        "8002 0004 11223344 0001 0000");
}

TEST(ParameterList, GoldenListInBothOrders)
{
    ASSERT_TRUE(hostLittle());
    ParameterList list;
    buildGolden(&list);
    EXPECT_EQ(list.m_paraInfo.m_statusInfo, STATUSINFO_DISPOSED);
    EXPECT_TRUE(list.m_paraInfo.m_handle.valid);
    // Each header takes 4 bytes and the 3-byte value is padded to 4: 8 + 20 + 8 + 8 + 4 = 48.
    EXPECT_EQ(ParameterListGetSize(&list, 0), 48u);
    EXPECT_EQ(ParameterListGetSize(&list, 2), 48u);
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little" : "big");
        Out out;
        ASSERT_EQ(ParameterListSerialize(&list, &out.mb, little), 1);
        EXPECT_EQ(out.bytes(), golden(little));
        // Offset 29 falls inside the third parameter's header, 35 between its 3-byte value and the
        // padding byte, and 48 at the end of the data. All 48 bytes are consumed in each case, so
        // the cut moves a boundary in the input and does not shorten it.
        for (size_t cut : {size_t(0), size_t(29), size_t(35), size_t(48)}) {
            In in(golden(little), cut);
            ParameterList back;
            ParameterListInit(&back);
            ASSERT_EQ(ParameterListDeserialize(&back, in.first(), little), 1) << cut;
            EXPECT_EQ(in.consumed(), 48u);
            // The sentinel is stored as a parameter of its own, so four values and the sentinel
            // make five.
            ASSERT_EQ(back.m_totalSize, 5u);
            EXPECT_EQ(back.m_bufedSize, 5u);
            EXPECT_EQ(back.m_paraInfo.m_statusInfo, STATUSINFO_DISPOSED);
            EXPECT_TRUE(back.m_paraInfo.m_handle.valid);
            EXPECT_EQ(memcmp(back.m_paraInfo.m_handle.value, kHash, 16), 0);
            EXPECT_EQ(ParameterListAt(&back, 2)->m_length, 3u);
            EXPECT_EQ(ParameterListAt(&back, 3)->m_paraId, 0x8002);
            EXPECT_EQ(ParameterListAt(&back, 4)->m_paraId, 0x0001);
            Out again;
            ASSERT_EQ(ParameterListSerialize(&back, &again.mb, little), 1);
            EXPECT_EQ(again.bytes(), golden(little));
            ParameterListClearList(&back);
        }
    }
    ParameterListClearList(&list);
}

// A value of up to 32 bytes leaves m_value null, and from 33 bytes on m_value points to heap
// storage. The limit is checked for inserted and for deserialized parameters, since both ways have
// to choose the same storage.
TEST(ParameterList, ValuesAboveThirtyTwoBytesLiveOnTheHeap)
{
    struct Case {
        QN_UINT32 length;
        bool onHeap;
    } cases[] = {{0, false}, {32, false}, {33, true}, {300, true}};
    for (const Case& c : cases) {
        Bytes value(c.length, 0x5a);
        ParameterList list;
        ParameterListInit(&list);
        ASSERT_EQ(ParameterListInsert(&list, 0x8000, c.length, value.data()), 0);
        const Parameter* p = ParameterListAt(&list, 0);
        EXPECT_EQ(p->m_value != NULL, c.onHeap) << c.length;
        Out out;
        // The list has no sentinel and still serializes with 1, whereas deserializing the same
        // bytes gives 0. The two return values therefore do not mean the same thing.
        ASSERT_EQ(ParameterListSerialize(&list, &out.mb, true), 1);
        Bytes written = out.bytes();
        // No padding follows the last value: 33 bytes give 37, not 38. In the golden list the
        // padding byte appears because another header comes after the odd value.
        ASSERT_EQ(written.size(), 4 + c.length);
        EXPECT_EQ(Bytes(written.begin() + 4, written.end()), value);
        In in(out.bytes());
        ParameterList back;
        ParameterListInit(&back);
        EXPECT_EQ(ParameterListDeserialize(&back, in.first(), true), 0);  // no sentinel
        ASSERT_EQ(back.m_totalSize, 1u);
        EXPECT_EQ(ParameterListAt(&back, 0)->m_value != NULL, c.onHeap);
        ParameterListClearList(&back);
        ParameterListClearList(&list);
    }
    Parameter p;
    // A null value is refused when the length is 4, while the sentinel is inserted with a null
    // value and length 0.
    EXPECT_EQ(ParameterInit(&p, 0x8000, 4, NULL), -1);
}

TEST(ParameterList, HeapArrayIsMadeAtTheTwentyFirstAndDoubles)
{
    ParameterList list;
    ParameterListInit(&list);
    const QN_UINT8 big[40] = {7};
    Parameter* previous = NULL;
    int replaced = 0;
    for (QN_UINT32 i = 0; i < 110; ++i) {
        // Every third value is 40 bytes and so lives on the heap, the others are 3 bytes and stay
        // inline. Both kinds are therefore in the list whenever the array grows.
        const QN_UINT32 length = i % 3 == 0 ? sizeof(big) : 3;
        ASSERT_EQ(ParameterListInsert(&list, QN_UINT16(0x8000 + i), length, big), 0);
        if (i == 19) {
            EXPECT_EQ(list.m_values, nullptr);
        }
        if (i == 20) {
            EXPECT_NE(list.m_values, nullptr);
        }
        // Growth is noticed by the changed address. The first allocation, at i == 20, is not
        // counted because previous is still null then.
        if (list.m_values != previous && previous != NULL) {
            ++replaced;
            // 41st: room for 40 on the heap, 61st: 80, 101st: 160.
            EXPECT_TRUE(i == 40 || i == 60 || i == 100) << i;
        }
        previous = list.m_values;
    }
    EXPECT_EQ(replaced, 3);
    // The count of inline parameters stops at 20; the other 90 of the 110 are in the heap array.
    EXPECT_EQ(list.m_bufedSize, 20u);
    EXPECT_EQ(list.m_totalSize, 110u);
    ParameterListClearList(&list);
    EXPECT_EQ(list.m_values, nullptr);
    EXPECT_EQ(list.m_totalSize, 0u);
}

TEST(ParameterList, FortyFiveParametersDumpCopySerializeAndClear)
{
    ParameterList list;
    ParameterListInit(&list);
    Bytes value(35, 0x33);
    for (QN_UINT32 i = 0; i < 44; ++i) {
        // Even entries have heap values of 35 bytes and odd ones an inline byte, each followed by
        // padding. With the sentinel the total is 22 * 40 + 22 * 6 + 4 = 1016 bytes.
        ASSERT_EQ(ParameterListInsert(&list, QN_UINT16(0x8000 + i), i % 2 == 0 ? 35 : 1, value.data()), 0);
    }
    ASSERT_EQ(ParameterListInsert(&list, 0x0001, 0, NULL), 0);
    ParameterList copy;
    ParameterListInit(&copy);
    ASSERT_EQ(ParameterListCopy(&copy, &list), 0);
    ASSERT_EQ(copy.m_totalSize, 45u);
    // Entry 42 is even, so its value is on the heap. The pointers must differ, because both lists
    // are cleared below and a shared value would be released twice.
    EXPECT_NE(ParameterListAt(&copy, 44 - 2)->m_value, ParameterListAt(&list, 44 - 2)->m_value);
    Out out(4096);
    ASSERT_EQ(ParameterListSerialize(&copy, &out.mb, false), 1);
    EXPECT_EQ(out.bytes().size(), ParameterListGetSize(&list, 0));
    // Two neighbouring entries take 46 bytes, so entry 42 starts at 21 * 46 = 966 and its value at
    // 970. Offset 1001 thus falls 31 bytes into a 35-byte heap value.
    In in(out.bytes(), 1001);
    ParameterList back;
    ParameterListInit(&back);
    ASSERT_EQ(ParameterListDeserialize(&back, in.first(), false), 1);
    EXPECT_EQ(back.m_totalSize, 45u);
    std::string log = wiretest::captureBoth([&] { ParameterListPrintData(&back); });
    EXPECT_NE(log.find("Parameter[0]: length(35)"), std::string::npos);
    EXPECT_NE(log.find("Parameter[44]: length(0)"), std::string::npos);
    // Only the 35-byte values can give a run of digits this long; a 1-byte value gives just two.
    EXPECT_NE(log.find("33333333333333333333333333333333"),
              std::string::npos)
        << log.substr(0, 400);
    ParameterListClearList(&list);
    ParameterListClearList(&copy);
    ParameterListClearList(&back);
}

TEST(ParameterList, ReadWithoutSentinelOrShortValueKeepsOnlyWhatWasRead)
{
    struct Case {
        const char* bytes;
        QN_UINT32 kept;
    } cases[] = {
        {"7100 0400 00000002", 1},                           // ends before a sentinel
        {"7100 0400 00000002 5000 2800 0102030405", 1},     // a 40-byte value with 5 bytes there
        {"7100 0400 00000002 5000 0400 0102", 1},           // a short inline value
        {"7100 0400 00000002 50", 1},                       // half a header
        {"7100 0300 010203 ff", 1},                         // the alignment byte, then nothing
    };
    for (const Case& c : cases) {
        In in(hex(c.bytes));
        ParameterList list;
        ParameterListInit(&list);
        EXPECT_EQ(ParameterListDeserialize(&list, in.first(), true), 0) << c.bytes;
        // The incomplete parameter is not counted; only the status info or 3-byte parameter ahead
        // of the break remains.
        EXPECT_EQ(list.m_totalSize, c.kept) << c.bytes;
        // A result of 0 does not empty the list, so it has to be cleared after a failed read as
        // well.
        ParameterListClearList(&list);
    }
    // A sentinel's value is never read: one claiming a length is kept without it.
    {
        // The claimed length is 0x0070, or 112, with only two bytes behind it. Reading that value
        // would run out of input, so the result of 1 shows that reading stops at the sentinel's
        // header.
        In in(hex("0100 7000 ffff"));
        ParameterList list;
        ParameterListInit(&list);
        ASSERT_EQ(ParameterListDeserialize(&list, in.first(), true), 1);
        EXPECT_EQ(ParameterListAt(&list, 0)->m_length, 0u);
        Out out;
        EXPECT_EQ(ParameterListSerialize(&list, &out.mb, true), 1);
        EXPECT_EQ(out.bytes(), hex("0100 0000"));
        ParameterListClearList(&list);
    }
    // After a clear the list holds exactly the next message's parameters.
    ParameterList list;
    ParameterListInit(&list);
    // The first message sets both the disposed state and the key hash. If clearing left the
    // summary alone, the second message, a bare sentinel, would appear to carry them.
    In first(golden(true));
    ASSERT_EQ(ParameterListDeserialize(&list, first.first(), true), 1);
    ParameterListClearList(&list);
    In second(hex("0100 0000"));
    ASSERT_EQ(ParameterListDeserialize(&list, second.first(), true), 1);
    EXPECT_EQ(list.m_totalSize, 1u);
    EXPECT_EQ(list.m_paraInfo.m_statusInfo, STATUSINFO_DATA);
    EXPECT_FALSE(list.m_paraInfo.m_handle.valid);
    ParameterListClearList(&list);
}

TEST(ParameterList, SummaryOfCoherentSetAndCreationTime)
{
    for (bool little : {true, false}) {
        // In the big-endian form the coherent set number is swapped along with the headers, but
        // the value under 0x8082 remains 0a000000 0b000000. Swapping it like the rest would turn
        // 10 into 0x0a000000.
        In in(hex(little ? "5600 0800 01000000 02000000 8280 0800 0a000000 0b000000 0100 0000"
                         : "0056 0008 00000001 00000002 8082 0008 0a000000 0b000000 0001 0000"));
        ParameterList list;
        ParameterListInit(&list);
        ASSERT_EQ(ParameterListDeserialize(&list, in.first(), little), 1);
        EXPECT_EQ(list.m_paraInfo.m_coherentNum.high, 1);
        EXPECT_EQ(list.m_paraInfo.m_coherentNum.low, 2u);
        // The creation time is taken as the sender held it.
        EXPECT_EQ(list.m_paraInfo.m_createTime.sec, 10);
        EXPECT_EQ(list.m_paraInfo.m_createTime.nanosec, 11u);
        ParameterListClearList(&list);
    }
}

}  // namespace

// Status info is a set of flag bits: only disposed (1) and unregistered (2)
// count, any other bit is ignored, and the summary never holds a value
// outside the four it names.
TEST(ParameterList, StatusInfoIsReadAsFlagBits)
{
    struct Case {
        const char* value;
        STATUSINFO expected;
        bool disposed, unregistered;
    } cases[] = {
        {"00000000", STATUSINFO_DATA, false, false},
        {"00000001", STATUSINFO_DISPOSED, true, false},
        {"00000002", STATUSINFO_UNREGESTERED, false, true},
        {"00000003", STATUSINFO_UNREGESTERED_DISPOSED, true, true},
        {"00000021", STATUSINFO_DISPOSED, true, false},
        {"00000004", STATUSINFO_DATA, false, false},
        {"ffffffff", STATUSINFO_UNREGESTERED_DISPOSED, true, true},
        {"80000002", STATUSINFO_UNREGESTERED, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (bool little : {true, false}) {
            // The value's digits are the same in both orders while id, length and sentinel swap,
            // so status info is big-endian in either list. Read as little-endian, 00000001 would
            // become 0x01000000, whose two low bits are clear, and the disposal would be lost.
            In in(hex(std::string(little ? "7100 0400 " : "0071 0004 ") + c.value + (little ? " 0100 0000" : " 0001 0000")));
            ParameterList list;
            ParameterListInit(&list);
            ASSERT_EQ(ParameterListDeserialize(&list, in.first(), little), 1);
            const STATUSINFO st = list.m_paraInfo.m_statusInfo;
            // Only the two lowest bits decide: 0x21 & 3 is 1, disposed, and 0xffffffff & 3 is 3,
            // both flags.
            EXPECT_EQ(st, c.expected);
            EXPECT_EQ(StatusInfoIsDisposed(st), c.disposed);
            EXPECT_EQ(StatusInfoIsUnregistered(st), c.unregistered);
            // The value itself travels on unchanged.
            EXPECT_EQ(Bytes(ParameterListAt(&list, 0)->m_buffer, ParameterListAt(&list, 0)->m_buffer + 4),
                      hex(c.value));
            ParameterListClearList(&list);
        }
    }
}
