// Locators and locator lists: growth, prepend, wire form, text forms, ordering.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Locator_t.h"
#include "MessageBlock.h"
#include "QNMemPool.h"

namespace {

// Builds a locator with an IPv4 address in the last four of the 16 address bytes. Zeroing the
// whole struct first matters because the round-trip tests compare complete Locator_t objects with
// memcmp.
Locator_t udp(QN_UINT8 a, QN_UINT8 b, QN_UINT8 c, QN_UINT8 d, QN_UINT32 port, QN_UINT32 kind = LOCATOR_KIND_UDPv4)
{
    Locator_t loc;
    memset(&loc, 0, sizeof(loc));
    loc.kind = kind;
    loc.port = port;
    loc.address[12] = a;
    loc.address[13] = b;
    loc.address[14] = c;
    loc.address[15] = d;
    return loc;
}

Locator_t numbered(QN_UINT32 i)
{
    return udp(10, 0, (QN_UINT8)(i >> 8), (QN_UINT8)i, 7400 + i);
}

// Ties a message block to the buffer it writes into. Do not copy a Block: the copied mb would
// still point into the first object's bytes.
struct Block {
    std::vector<QN_INT8> bytes;
    MessageBlock mb;
    explicit Block(size_t n) : bytes(n)
    {
        MessageBlockInit(&mb, bytes.data(), (QN_UINT32)n, NULL, false);
    }
    // m_wrPtr is the count of bytes written so far, so the unused tail of the buffer is left out.
    std::vector<QN_UINT8> written() const
    {
        return std::vector<QN_UINT8>(bytes.begin(), bytes.begin() + mb.m_wrPtr);
    }
};

TEST(LocatorList, GrowsByBlocksOfSixteenAndKeepsOrder)
{
    LocatorList_t list;
    LocatorListInitial(&list);
    // 33 is 16 + 16 + 1, so the list has to pass two multiples of sixteen.
    for (QN_UINT32 i = 0; i < 33; ++i) {
        Locator_t l = numbered(i);
        ASSERT_EQ(LocatorListInsertLocotor(&list, &l), 0);
        // From the 17th locator on, storage behind m_values must exist.
        if (i == 16) {
            EXPECT_NE(list.m_values, nullptr);
        }
    }
    EXPECT_EQ(list.m_size, 33u);
    for (QN_UINT32 i = 0; i < 33; ++i) {
        const Locator_t* at = LocatorListConstAt(&list, i);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->port, 7400 + i);
    }
    // An index equal to the size yields null, not a pointer to an unused place.
    EXPECT_EQ(LocatorListAt(&list, 33), nullptr);
    // 24 bytes are 4 for the kind, 4 for the port and 16 for the address. The count that precedes
    // a serialized list is not included.
    EXPECT_EQ(LocatorListGetSize(&list), 33u * 24u);
    EXPECT_EQ(LocatorListClear(&list), 0u);
    EXPECT_EQ(list.m_size, 0u);
    EXPECT_EQ(list.m_values, nullptr);
}

TEST(LocatorList, PrependMovesPlaceFifteenIntoOverflow)
{
    struct Case {
        QN_UINT32 before;
    };
    // The sizes lie around the multiples of sixteen. With 16 entries the one at index 15, port
    // 7416, has to move to index 16, where the overflow storage starts; 31 fills the second
    // sixteen exactly and 32 goes beyond it.
    for (const Case& c : {Case{0}, Case{3}, Case{16}, Case{31}, Case{32}}) {
        LocatorList_t list;
        LocatorListInitial(&list);
        for (QN_UINT32 i = 0; i < c.before; ++i) {
            // Ports start at 7401, well apart from the port 1 of the prepended entry.
            Locator_t l = numbered(i + 1);
            ASSERT_EQ(LocatorListInsertLocotor(&list, &l), 0);
        }
        QN_UINT8 addr[16] = {0};
        addr[15] = 99;
        ASSERT_EQ(LocatorListPrepend(&list, LOCATOR_KIND_TCPv4, 1, addr), 0);
        ASSERT_EQ(list.m_size, c.before + 1);
        EXPECT_EQ(LocatorListAt(&list, 0)->port, 1u);
        EXPECT_EQ(LocatorListAt(&list, 0)->kind, (QN_UINT32)LOCATOR_KIND_TCPv4);
        for (QN_UINT32 i = 0; i < c.before; ++i) {
            EXPECT_EQ(LocatorListAt(&list, i + 1)->port, 7400 + i + 1) << c.before << " " << i;
        }
        LocatorListClear(&list);
    }
}

TEST(LocatorList, CopyAppendsAndContainsKind)
{
    LocatorList_t a, b;
    LocatorListInitial(&a);
    LocatorListInitial(&b);
    Locator_t l1 = udp(1, 2, 3, 4, 5);
    Locator_t l2 = udp(1, 2, 3, 5, 6, LOCATOR_KIND_SHMEM);
    LocatorListInsertLocotor(&a, &l1);
    LocatorListInsertLocotor(&b, &l2);
    // The first argument is the destination. Its own entry stays at index 0 and the copied one
    // lands at index 1.
    ASSERT_EQ(LocatorListCopy(&b, &a), 0);
    ASSERT_EQ(b.m_size, 2u);
    EXPECT_EQ(LocatorListAt(&b, 1)->port, 5u);
    EXPECT_TRUE(LocatorListContainsKind(&b, LOCATOR_KIND_SHMEM));
    EXPECT_FALSE(LocatorListContainsKind(&a, LOCATOR_KIND_SHMEM));
    // A null list is a valid argument and contains no kind.
    EXPECT_FALSE(LocatorListContainsKind(NULL, LOCATOR_KIND_UDPv4));
    LocatorListClear(&a);
    LocatorListClear(&b);
}

TEST(Locator, WireFormIsKindPortAddressInStreamOrder)
{
    LocatorList_t list;
    LocatorListInitial(&list);
    Locator_t a = udp(239, 255, 0, 1, 7400);
    Locator_t b = udp(10, 0, 0, 2, 0x01020304, LOCATOR_KIND_TCPv4);
    Locator_t c = udp(0, 0, 0, 0, 5, LOCATOR_KIND_RAPIDIO);
    LocatorListInsertLocotor(&list, &a);
    LocatorListInsertLocotor(&list, &b);
    LocatorListInsertLocotor(&list, &c);
    EXPECT_EQ(LocatorListGetSize(&list), 72u);
    for (bool little : {false, true}) {
        Block blk(128);
        ASSERT_TRUE(LocatorListSerialize(&list, &blk.mb, little));
        std::vector<QN_UINT8> w = blk.written();
        // 4 bytes of count plus 3 * 24 make 76. The locators start at offsets 4, 28 and 52, each
        // with its kind at +0, port at +4 and address at +8.
        ASSERT_EQ(w.size(), 76u);
        // Rebuilds the number from single bytes, so the check depends neither on the library's
        // reader nor on the machine's byte order.
        auto u32 = [&](size_t off) {
            return little ? (QN_UINT32)w[off] | (QN_UINT32)w[off + 1] << 8 | (QN_UINT32)w[off + 2] << 16 |
                                (QN_UINT32)w[off + 3] << 24
                          : (QN_UINT32)w[off] << 24 | (QN_UINT32)w[off + 1] << 16 | (QN_UINT32)w[off + 2] << 8 |
                                (QN_UINT32)w[off + 3];
        };
        EXPECT_EQ(u32(0), 3u);
        EXPECT_EQ(u32(4), 1u);
        EXPECT_EQ(u32(8), 7400u);
        // The address is a plain byte string: these bytes are the same for both values of little,
        // unlike the kind and port.
        const QN_UINT8 addrA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEF, 0xFF, 0x00, 0x01};
        EXPECT_EQ(memcmp(&w[12], addrA, 16), 0);
        // Kinds are checked as literal numbers, 1, 8 and 100, so a changed constant fails here
        // even though the round trip would still match.
        EXPECT_EQ(u32(28), 8u);
        EXPECT_EQ(u32(32), 0x01020304u);
        EXPECT_EQ(u32(52), 100u);

        LocatorList_t back;
        LocatorListInitial(&back);
        // Reads the block just written, without a rewind, as writing moves only the write
        // position. The flag must equal the one used for writing.
        ASSERT_TRUE(LocatorListDeserialize(&back, &blk.mb, little));
        ASSERT_EQ(back.m_size, 3u);
        for (QN_UINT32 i = 0; i < 3; ++i) {
            EXPECT_EQ(memcmp(LocatorListAt(&back, i), LocatorListAt(&list, i), sizeof(Locator_t)), 0);
        }
        LocatorListClear(&back);
    }
    LocatorListClear(&list);
}

TEST(Locator, LongListsRoundTripInBothOrders)
{
    LocatorList_t list;
    LocatorListInitial(&list);
    for (QN_UINT32 i = 0; i < 40; ++i) {
        Locator_t l = numbered(i);
        ASSERT_EQ(LocatorListInsertLocotor(&list, &l), 0);
    }
    for (bool little : {false, true}) {
        // Exactly 964 bytes, so serializing must succeed without any spare room.
        Block blk(4 + 40 * 24);
        ASSERT_TRUE(LocatorListSerialize(&list, &blk.mb, little));
        ASSERT_EQ(blk.mb.m_wrPtr, 4u + 40u * 24u);
        LocatorList_t back;
        LocatorListInitial(&back);
        ASSERT_TRUE(LocatorListDeserialize(&back, &blk.mb, little));
        ASSERT_EQ(back.m_size, 40u);
        for (QN_UINT32 i = 0; i < 40; ++i) {
            EXPECT_EQ(memcmp(LocatorListAt(&back, i), LocatorListAt(&list, i), sizeof(Locator_t)), 0) << i;
        }
        LocatorListClear(&back);
    }
    // 940 bytes hold the count and 39 locators, which leaves the 40th without space. The call has
    // to report this by its result.
    Block tooSmall(4 + 39 * 24);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LocatorListSerialize(&list, &tooSmall.mb, true));
    testing::internal::GetCapturedStdout();
    LocatorListClear(&list);
}

TEST(Locator, TruncatedListFailsAndKeepsWhatWasRead)
{
    // Count claims a billion locators; one and a half are there.
    std::vector<QN_INT8> bytes(4 + 24 + 12, 0);
    // 3B 9A CA 00 read high byte first is 1,000,000,000. bytes[7] is the low byte of the first
    // locator's kind, which becomes 1.
    bytes[0] = 0x3B;
    bytes[1] = (QN_INT8)0x9A;
    bytes[2] = (QN_INT8)0xCA;
    bytes[3] = 0x00;
    bytes[7] = 1;
    MessageBlock mb;
    MessageBlockInit(&mb, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    // The bytes were filled in by hand, so the write position must be moved by hand too; otherwise
    // the block would count as empty.
    mb.m_wrPtr = (QN_UINT32)bytes.size();
    LocatorList_t list;
    LocatorListInitial(&list);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LocatorListDeserialize(&list, &mb, false));
    testing::internal::GetCapturedStdout();
    // After the count, 36 bytes remain: one locator of 24 and half of another. The complete one
    // stays in the list despite the failure, so the caller still has to clear it.
    EXPECT_EQ(list.m_size, 1u);
    EXPECT_EQ(LocatorListAt(&list, 0)->kind, 1u);
    LocatorListClear(&list);

    // 10 bytes could take the kind and port but not the address, so a single locator must fail as
    // well.
    Block small(10);
    Locator_t l = udp(1, 2, 3, 4, 5);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LocatorSerialize(&l, &small.mb, true));
    testing::internal::GetCapturedStdout();
}

TEST(Locator, TextForms)
{
    struct Case {
        Locator_t loc;
        const char* text;
    };
    const Case cases[] = {
        {udp(239, 255, 0, 1, 7400), "UDPv4//ef.ff.00.01//7400"},
        {udp(10, 1, 2, 3, 80, LOCATOR_KIND_TCPv4), "TCPv4//0a.01.02.03//80"},
        {udp(0, 0, 0, 0, 5, LOCATOR_KIND_RAPIDIO), "RAPIDIO//00.00.00.00//5"},
        {udp(0, 0, 0, 0, 1, LOCATOR_KIND_SHMEM), "UNKNOWN(16777216)00.00.00.00//1"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LocatorToString(&c.loc), c.text);
    }
    Locator_t a = udp(10, 0, 0, 1, 7410);
    Locator_t b = udp(10, 0, 0, 2, 7411);
    // Both texts are needed in one expression, hence two functions. Neither result is freed, in
    // contrast to LocatorListToString below.
    std::string both = std::string(LocatorToString(&a)) + "|" + LocatorToString2(&b);
    EXPECT_EQ(both, "UDPv4//0a.00.00.01//7410|UDPv4//0a.00.00.02//7411");

    LocatorList_t list;
    LocatorListInitial(&list);
    char* text = LocatorListToString(&list);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Empty LocatorList");
    // The caller owns the list text and returns it through QNDealloc, even for an empty list. Only
    // the null list gives no text.
    QNDealloc(NULL, text);
    LocatorListInsertLocotor(&list, &a);
    LocatorListInsertLocotor(&list, &b);
    text = LocatorListToString(&list);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "UDPv4//0a.00.00.01//7410 UDPv4//0a.00.00.02//7411");
    QNDealloc(NULL, text);
    EXPECT_EQ(LocatorListToString(NULL), nullptr);
    LocatorListClear(&list);
}

TEST(Locator, MulticastAndDottedDecimal)
{
    struct Case {
        Locator_t loc;
        bool multicast;
    };
    Locator_t v6 = udp(0, 0, 0, 1, 1, LOCATOR_KIND_UDPv6);
    // IPv6 multicast addresses begin with the byte 0xFF.
    v6.address[0] = 0xFF;
    // For UDPv4 and TCPv4 the first address byte decides: 224 and 239 are the ends of the
    // multicast range and 240 is just outside. RAPIDIO, PCIE and SHMEM are not multicast even with
    // 224 in the same place.
    const Case cases[] = {
        {udp(240, 0, 0, 1, 1), false},
        {udp(224, 0, 0, 1, 1), true},
        {udp(239, 255, 255, 255, 1, LOCATOR_KIND_TCPv4), true},
        {udp(224, 0, 0, 1, 1, LOCATOR_KIND_RAPIDIO), false},
        {udp(224, 0, 0, 1, 1, LOCATOR_KIND_PCIE), false},
        {udp(224, 0, 0, 1, 1, LOCATOR_KIND_SHMEM), false},
        {v6, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocatorIsMulticast(&c.loc), c.multicast) << LocatorToString(&c.loc);
    }
    // 80 bytes are enough for the longest form, sixteen three-digit numbers with 15 dots and a
    // terminator, 64 in all.
    char text[80] = "untouched";
    Locator_t l = udp(192, 168, 1, 20, 1);
    EXPECT_TRUE(LocatorGetDotDecAddr(&l, text));
    EXPECT_STREQ(text, "192.168.1.20");
    // Only the kind changes, so the refusal comes from the kind and not the address. The buffer
    // must then keep its text.
    l.kind = LOCATOR_KIND_TCPv4;
    strcpy(text, "untouched");
    EXPECT_FALSE(LocatorGetDotDecAddr(&l, text));
    EXPECT_STREQ(text, "untouched");
    EXPECT_TRUE(LocatorGetDotDecAddr(&v6, text));
    EXPECT_STREQ(text, "255.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1");
}

// Locators that differ only in kind are equivalent under this order, so a std::set or std::map
// using it would keep just one of them.
TEST(Locator, CompareIgnoresKind)
{
    LocatorCompareClass less;
    Locator_t u = udp(1, 2, 3, 4, 7400);
    Locator_t t = udp(1, 2, 3, 4, 7400, LOCATOR_KIND_TCPv4);
    EXPECT_FALSE(less(u, t));
    EXPECT_FALSE(less(t, u));
    Locator_t lowPortHighAddr = udp(9, 9, 9, 9, 10);
    Locator_t highPortLowAddr = udp(1, 1, 1, 1, 20);
    EXPECT_TRUE(less(lowPortHighAddr, highPortLowAddr));
    EXPECT_TRUE(less(udp(1, 1, 1, 1, 20), udp(1, 1, 1, 2, 20)));
}

}  // namespace
