// Address strings "type://address//port": splitting, single locators and
// sequences, with the exact messages. Host addresses are not involved here.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Locator_t.h"
#include "QNBuiltinTypes.h"

namespace {

// Runs fn with stdout redirected into gtest's buffer and returns everything it printed. gtest
// permits only one stdout capture at a time, so fn must not call captured itself.
std::string captured(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// A string sequence over caller-owned texts; the slots are emptied before
// the sequence is finalised, so it never frees them.
struct Seq {
    DDS_StringSeq seq;
    explicit Seq(const std::vector<const char*>& texts)
    {
        // Length and maximum are both the number of texts, so each slot exists before it is
        // written below. The check is non-fatal because gtest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(DDS_StringSeq_ensure_length(&seq, (DDS_ULong)texts.size(), (DDS_ULong)texts.size()));
        // Only the pointers are stored, so the texts must outlive this object. A NULL text goes in
        // unchanged, which one row of SequencesWithoutHostAddresses relies on.
        for (size_t i = 0; i < texts.size(); ++i) {
            *DDS_StringSeq_get_reference(&seq, (DDS_ULong)i) = const_cast<char*>(texts[i]);
        }
    }
    // The destructor body runs before the member seq is destroyed, so its slots are already NULL
    // when the sequence cleans up.
    ~Seq()
    {
        for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(&seq); ++i) {
            *DDS_StringSeq_get_reference(&seq, i) = NULL;
        }
    }
};

TEST(AddressString, SplitTableWithMessages)
{
    struct Case {
        const char* str;
        bool ok;
        const char* type;
        const char* addr;
        unsigned port;
        unsigned mask;
        const char* message;
    };
    // Preset for the mask. A string without a ":n" part must leave the caller's mask alone, and
    // 777 cannot be confused with the 8 and 24 that rows parse.
    const unsigned untouched = 777;
    const Case cases[] = {
        {"udpv4://239.255.0.1//7400", true, "udpv4:", "239.255.0.1", 7400, untouched, ""},
        {"udpv4://192.168.1.0:24//7410", true, "udpv4:", "192.168.1.0:", 7410, 24, ""},
        {"udpv4://1.2.3.4://7400", true, "udpv4:", "1.2.3.4:", 7400, untouched, ""},
        {"udpv4://111.222.333.444//1", true, "udpv4:", "111.222.333.444", 1, untouched, ""},
        {"udpv4://1.2.3.4//-1", true, "udpv4:", "1.2.3.4", 0xFFFFFFFFu, untouched, ""},
        {"udpv4_subnet://10.0.0.0:8//9", true, "udpv4_subnet:", "10.0.0.0:", 9, 8, ""},
        {"udpv4:///1", true, "udpv4:", "", 1, untouched, ""},
        {"", false, "", "", 0, 0, "address is nil.\n"},
        {"udpv4://1.2.3.4:32//7400", false, "", "", 0, 0, "(udpv4://1.2.3.4:32//7400) parse netmask failed failed\n"},
        {"udpv4://1.2.3.4:0//7400", false, "", "", 0, 0, "(udpv4://1.2.3.4:0//7400) parse netmask failed failed\n"},
        {"udpv4://1.2.3.4:x//7400", false, "", "", 0, 0, "(udpv4://1.2.3.4:x//7400) parse netmask failed failed\n"},
        {"udpv4://1.2.3.4:0024//7400", false, "", "", 0, 0,
         "(udpv4://1.2.3.4:0024//7400) parse netmask failed failed\n"},
        {"udpv4://1.2.3.4", false, "", "", 0, 0,
         "address string(udpv4://1.2.3.4) format is not valid(type://address//port)\n"},
        {"udpv4://1.2.3.4//7400//1", false, "", "", 0, 0,
         "address string(udpv4://1.2.3.4//7400//1) format is not valid(type://address//port)\n"},
        {"averyveryverylongtype://1.2.3.4//1", false, "", "", 0, 0,
         "(averyveryverylongtype://1.2.3.4//1) too long type field[0 21], max type length(16)\n"},
        {"udpv4://1111.222.333.444//1", false, "", "", 0, 0,
         "(udpv4://1111.222.333.444//1) too long address field[7 22],max type length(16)\n"},
        {"udpv4://1.2.3.4//", false, "", "", 0, 0, "(udpv4://1.2.3.4//) too short port field[17 16]\n"},
        {"udpv4://1.2.3.4//abc", false, "", "", 0, 0, "parse port failed failed(abc)\n"},
    };
    for (const Case& c : cases) {
        char type[16] = "T";
        char addr[16] = "A";
        unsigned port = 0;
        unsigned mask = untouched;
        bool ok = false;
        // The cast only fits the parameter type. The row texts are string literals, so the split
        // must work without writing into its input.
        std::string out = captured([&] { ok = SplitStringAddr(const_cast<char*>(c.str), type, addr, &port, &mask); });
        EXPECT_EQ(ok, c.ok) << c.str;
        // The whole output is compared, so a successful split must print nothing at all.
        EXPECT_EQ(out, c.message) << c.str;
        // Outputs are compared only after success. The empty strings and zeros in the failing rows
        // are fillers and promise nothing about the buffers after a failure.
        if (c.ok) {
            EXPECT_STREQ(type, c.type) << c.str;
            EXPECT_STREQ(addr, c.addr) << c.str;
            EXPECT_EQ(port, c.port) << c.str;
            EXPECT_EQ(mask, c.mask) << c.str;
        }
    }
    std::string out = captured([] {
        char t[16], a[16];
        unsigned p, m;
        EXPECT_FALSE(SplitStringAddr(NULL, t, a, &p, &m));
    });
    EXPECT_EQ(out, "address is nil.\n");
}

// The words carry the trailing colon that SplitStringAddr leaves on the type. Two different words
// map to LOCATOR_KIND_RESERVED here, so that result alone does not tell a caller which word was
// given.
TEST(AddressString, TypeWords)
{
    EXPECT_EQ(LocatorListTypeStr2Kind("udpv4:"), LOCATOR_KIND_UDPv4);
    EXPECT_EQ(LocatorListTypeStr2Kind("tcpv4:"), LOCATOR_KIND_TCPv4);
    EXPECT_EQ(LocatorListTypeStr2Kind("udpv4_subnet:"), LOCATOR_KIND_RESERVED);
    EXPECT_EQ(LocatorListTypeStr2Kind("shmem:"), LOCATOR_KIND_RESERVED);
}

TEST(AddressString, LocatorFromStringRefusesShortAddressesAndBigPorts)
{
    Locator_t loc;
    // The 0xAA fill shows which bytes the call writes. The comparison with want then proves that
    // the twelve leading address bytes are zeroed too, not just the last four set.
    memset(&loc, 0xAA, sizeof(loc));
    ASSERT_EQ(LocatorFromString(&loc, "tcpv4://10.1.2.3//80"), 0);
    EXPECT_EQ(loc.kind, (QN_UINT32)LOCATOR_KIND_TCPv4);
    EXPECT_EQ(loc.port, 80u);
    const QN_UINT8 want[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 1, 2, 3};
    EXPECT_EQ(memcmp(loc.address, want, 16), 0);
    memset(&loc, 0xAA, sizeof(loc));
    // Success does not imply a filled address: for shmem the kind becomes 0 and the port is set,
    // while the address keeps its old bytes.
    ASSERT_EQ(LocatorFromString(&loc, "shmem://default//1"), 0);
    EXPECT_EQ(loc.kind, 0u);
    EXPECT_EQ(loc.port, 1u);
    EXPECT_EQ(loc.address[0], 0xAA); // left as it was
    struct Case {
        const char* str;
    };
    // Each row breaks one rule: fewer than four address parts, a word in place of numbers, a port
    // one above 65535, a part above 255, or no separators at all.
    for (const Case& c : {Case{"udpv4://1.2.3//80"}, Case{"udpv4://1//80"}, Case{"udpv4://default//80"},
                          Case{"udpv4://1.2.3.4//65536"}, Case{"udpv4://1.2.3.300//1"}, Case{"nonsense"}}) {
        Locator_t l;
        memset(&l, 0x55, sizeof(l));
        std::string out = captured([&] { EXPECT_EQ(LocatorFromString(&l, c.str), -1) << c.str; });
        // Four 0x55 bytes read as 0x55555555, so a refused string must leave the kind as the
        // caller had it.
        EXPECT_EQ(l.kind, 0x55555555u) << c.str;
    }
}

TEST(AddressString, SequencesWithoutHostAddresses)
{
    const QN_UINT8 mcDefault[4] = {239, 255, 0, 1};
    struct Case {
        std::vector<const char*> strings;
        // The four IPv4 bytes that replace the word "default" in a udpv4 string. With NULL such a
        // string is refused.
        const QN_UINT8* defaultMulticast;
        bool ok;
        // Expected list sizes, checked after failures as well. Entries before the bad one stay: a
        // good string followed by NULL fails with one unicast locator in place.
        QN_UINT32 multicast, unicast;
        const char* message;
    };
    // The largest port depends on the type: udpv4 takes 65535, udpv4_subnet refuses it. rapidio
    // and pcie accept "x" as an address, whereas shmem takes "default" but not "zz". A split
    // failure prints two lines, the splitter's first and the sequence's second. "(nil)" is the
    // form glibc gives a null pointer, so that row is tied to glibc.
    const Case cases[] = {
        {{"udpv4://239.255.0.1//7400"}, NULL, true, 1, 0, ""},
        {{"udpv4://1.2.3.4//65535", "tcpv4://5.6.7.8//0"}, NULL, true, 0, 2, ""},
        {{"udpv4://1.2.3.4//65536"}, NULL, false, 0, 0, "port(65536) invalid max value is 65536.\n"},
        {{"udpv4_subnet://1.2.3.0:24//65535"}, NULL, false, 0, 0, "port(65535) invalid max value is 0xffff.\n"},
        {{"udpv4://default//7400"}, mcDefault, true, 1, 0, ""},
        {{"udpv4://default//7400"}, NULL, false, 0, 0,
         "dds does not provide default address, please input full address.\n"},
        {{"rapidio://x//5", "pcie://x//5", "shmem://default//1"}, NULL, true, 0, 3, ""},
        {{"shmem://zz//1"}, NULL, false, 0, 0, "process shmem address(zz) failed.\n"},
        {{"udpv6://1.2.3.4//1"}, NULL, false, 0, 0, "udpv6 address not supported yet.\n"},
        {{"tcpv6://1.2.3.4//1"}, NULL, false, 0, 0, "tcpv6 address not supported yet.\n"},
        {{"foo://1.2.3.4//1"}, NULL, false, 0, 0, "unknown transport kind (foo:).\n"},
        {{"udpv4://1.2.3//1"}, NULL, false, 0, 0,
         "process udpv4 address(1.2.3) failed, invalid paraNum(3) expected paraNum(4).\n"},
        {{"udpv4://1.2.3.256//1"}, NULL, false, 0, 0, "process udpv4 address(1.2.3.256) failed result(1.2.3.256).\n"},
        {{"udpv4://1.2.3.4//1", NULL}, NULL, false, 0, 1, "parse address string((nil)) at 1 failed.\n"},
        {{"udpv4://1.2.3.4"}, NULL, false, 0, 0,
         "address string(udpv4://1.2.3.4) format is not valid(type://address//port)\n"
         "parse address string(udpv4://1.2.3.4) failed.\n"},
        {{}, NULL, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Seq seq(c.strings);
        LocatorList_t mc, uc;
        LocatorListInitial(&mc);
        LocatorListInitial(&uc);
        bool ok = false;
        std::string out = captured([&] { ok = LocatorListFromStringSeq(&mc, &uc, &seq.seq, c.defaultMulticast, false); });
        // Label for failure messages only; the test for an empty vector must come first, since
        // strings[0] does not exist there.
        const char* first = c.strings.empty() || c.strings[0] == NULL ? "(empty)" : c.strings[0];
        EXPECT_EQ(ok, c.ok) << first;
        EXPECT_EQ(out, c.message) << first;
        EXPECT_EQ(mc.m_size, c.multicast) << first;
        EXPECT_EQ(uc.m_size, c.unicast) << first;
        // Needed on failing rows too, because a failed call can leave locators behind.
        LocatorListClear(&mc);
        LocatorListClear(&uc);
    }
}

TEST(AddressString, LocatorBytesOfSequences)
{
    Seq seq({"udpv4://239.255.0.1//7400", "rapidio://x//5", "shmem://0x1234//9", "udpv4://default//7401"});
    const QN_UINT8 mcDefault[4] = {239, 255, 0, 2};
    LocatorList_t one;
    LocatorListInitial(&one);
    // Passing the same list twice makes the results follow the order of the strings, so multicast
    // and unicast entries can be checked by index.
    ASSERT_TRUE(LocatorListFromStringSeq(&one, &one, &seq.seq, mcDefault, false)); // one list for both
    // Fatal on purpose: the lines below dereference LocatorListAt results, which are null past the
    // end.
    ASSERT_EQ(one.m_size, 4u);
    const Locator_t* mc = LocatorListAt(&one, 0);
    EXPECT_EQ(mc->kind, (QN_UINT32)LOCATOR_KIND_UDPv4);
    EXPECT_EQ(mc->port, 7400u);
    const QN_UINT8 mcBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEF, 0xFF, 0x00, 0x01};
    EXPECT_EQ(memcmp(mc->address, mcBytes, 16), 0);
    const Locator_t* rio = LocatorListAt(&one, 1);
    EXPECT_EQ(rio->kind, (QN_UINT32)LOCATOR_KIND_RAPIDIO);
    EXPECT_EQ(rio->port, 5u);
    // The text "x" leaves no trace: the address is the LOCATOR_ADDRESS_INVALID pattern.
    EXPECT_EQ(memcmp(rio->address, LOCATOR_ADDRESS_INVALID, 16), 0);
    const Locator_t* shm = LocatorListAt(&one, 2);
    EXPECT_EQ(shm->kind, (QN_UINT32)LOCATOR_KIND_SHMEM);
    QN_UINT64 value = 0;
    // The shmem number sits in the first eight address bytes in the machine's own byte order.
    // memcpy reads it back without any alignment demand on the address.
    memcpy(&value, shm->address, 8);
    EXPECT_EQ(value, 0x1234u);
    // 2 is the last byte of mcDefault, which shows that "default" was replaced by it.
    EXPECT_EQ(LocatorListAt(&one, 3)->address[15], 2);
    LocatorListClear(&one);
}

}  // namespace
