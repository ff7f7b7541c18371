#include "QNBase/QNNetworkUtility.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>

using base::CNetworkUtility;

namespace {

uint32_t ip(const char* text)
{
    return inet_addr(text);
}

}  // namespace

TEST(CNetworkUtility, AddressTextValidity)
{
    struct Case { std::string text; bool valid; };
    const Case cases[] = {
        {"1.2.3.4", true},       {"01.2.3.4", true},   {"255.255.255.255", true},
        {"0.0.0.0", true},       {"1.2.3", false},     {"1.2.3.256", false},
        {" 1.2.3.4", false},     {"1.2.3.4 ", false},  {"1.2.3.4.5", false},
        {"a.b.c.d", false},      {"", false},          {"300.1.1.1", false},
        {std::string(100000, '1'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkUtility::addressIsValid(c.text), c.valid) << c.text.substr(0, 20);
}

TEST(CNetworkUtility, MacAddressValidity)
{
    struct Case { std::string text; bool valid; };
    const Case cases[] = {
        {"00-1A-2b-3C-4d-5E", true},  {"00:1a:2b:3c:4d:5e", true}, {"00:1A-2b:3C-4d:5E", true},
        {"00:1A:2b:3C:4d", false},    {"00:1A:2b:3C:4d:5G", false}, {"001A2b3C4d5E", false},
        {"00:1A:2b:3C:4d:5E:", false}, {"", false},                 {std::string(50000, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkUtility::macAddressIsValid(c.text), c.valid) << c.text.substr(0, 20);
}

TEST(CNetworkUtility, SubnetMaskValidity)
{
    struct Case { const char* mask; bool valid; };
    const Case cases[] = {
        {"255.255.255.0", true}, {"255.0.255.0", false}, {"0.0.0.0", true},
        {"255.255.255.255", true}, {"255.255.254.0", true}, {"255.255.255.1", false},
        {"128.0.0.0", true}, {"0.255.255.255", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkUtility::subnetMaskIsValid(ip(c.mask)), c.valid) << c.mask;
}

TEST(CNetworkUtility, MulticastRange)
{
    struct Case { const char* text; bool multicast; };
    const Case cases[] = {
        {"224.0.0.0", false}, {"224.0.0.1", true}, {"239.255.255.255", true},
        {"240.0.0.0", false}, {"230.1.2.3", true}, {"223.255.255.255", false},
        {"not an address", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkUtility::isMulticastAddress(c.text), c.multicast) << c.text;
}

TEST(CNetworkUtility, ConvertBothWays)
{
    EXPECT_EQ(CNetworkUtility::convert(std::string("127.0.0.1")), 0x0100007Fu);
    EXPECT_EQ(CNetworkUtility::convert(0x0100007Fu), "127.0.0.1");
    EXPECT_EQ(CNetworkUtility::convert(std::string("192.168.1.20")), ip("192.168.1.20"));
    EXPECT_EQ(CNetworkUtility::convert(std::string("01.2.3.4")), ip("1.2.3.4"));
    EXPECT_EQ(CNetworkUtility::convert(std::string("09.1.1.010")), ip("9.1.1.10"));
    EXPECT_EQ(CNetworkUtility::convert(std::string("1.2.3")), 0u);
    EXPECT_EQ(CNetworkUtility::convert(std::string("1.2.3.256")), 0u);
    EXPECT_EQ(CNetworkUtility::convert(0u), "0.0.0.0");
    EXPECT_EQ(CNetworkUtility::convert(0xFFFFFFFFu), "255.255.255.255");
}

TEST(CNetworkUtility, LoopbackIsTheWholeBlock)
{
    EXPECT_TRUE(CNetworkUtility::isLoopbackAddress(ip("127.0.0.1")));
    EXPECT_TRUE(CNetworkUtility::isLoopbackAddress(ip("127.9.8.7")));
    EXPECT_FALSE(CNetworkUtility::isLoopbackAddress(ip("255.0.0.1")));
    EXPECT_FALSE(CNetworkUtility::isLoopbackAddress(ip("10.0.0.127")));
}

TEST(CNetworkUtility, HostListIsNeverEmpty)
{
    CNetworkUtility::Addresses v;
    testing::internal::CaptureStderr();
    const int n = CNetworkUtility::localAddresses(v, true);
    std::vector<std::string> texts;
    CNetworkUtility::localAddresses(texts, false);
    testing::internal::GetCapturedStderr();
    ASSERT_GE(n, 1);
    ASSERT_EQ(texts.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(texts[i], CNetworkUtility::convert(v[i]));
    EXPECT_FALSE(CNetworkUtility::localHostName().empty());
}
