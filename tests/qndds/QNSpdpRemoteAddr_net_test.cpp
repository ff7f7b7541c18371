// Address sets of a remote's lists: unicast before multicast, shared memory
// of another host left out, nothing usable refused, and TCP locators left to
// the probe that follows on the timer thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "LoopbackTcpListener.h"
#include "QNNetwork.h"
#include "QNSpdpRemoteAddr.h"

namespace {

using Listener = omktest::LoopbackTcpListener;

void add(LocatorList_t* l, QN_UINT8 last, QN_UINT32 kind = LOCATOR_KIND_UDPv4, QN_UINT32 port = 7411)
{
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = last;
    LocatorListInsert(l, (QN_INT32)kind, port, a);
}

class RemoteAddr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, QNNetInit()); }
};

TEST_F(RemoteAddr, AddressSetsOfUsableAndUnusableLists)
{
    GUID_t remote;
    memset(&remote, 0, sizeof remote);
    QNSpdpRemoteAddrInfo info;
    LocatorList_t uni, multi;
    LocatorListInitial(&uni);
    LocatorListInitial(&multi);
    EXPECT_EQ(-5, QNSpdpRemoteAddrInfoInitial(&info, nullptr, nullptr, &remote, &uni, &multi)) << "nothing at all";
    add(&uni, 9, LOCATOR_KIND_SHMEM);
    EXPECT_EQ(0, QNSpdpRemoteAddrInfoInitial(&info, nullptr, nullptr, &remote, &uni, &multi))
        << "shared memory of another host only: an empty set";
    EXPECT_EQ(0u, info.m_locatorNum);
    QNSpdpRemoteAddrInfoFinilize(&info);
    LocatorListClear(&uni);
    add(&uni, 1);
    QN_UINT8 group[16] = {0};
    group[12] = 239;
    group[13] = 255;
    group[15] = 1;
    LocatorListInsert(&multi, LOCATOR_KIND_UDPv4, 7400, group);
    EXPECT_EQ(0, QNSpdpRemoteAddrInfoInitial(&info, nullptr, nullptr, &remote, &uni, &multi));
    EXPECT_EQ(2u, info.m_locatorNum) << "unicast first, then multicast";
    EXPECT_EQ(0u, info.m_connectionLocatorNum) << "UDP needs no connection";
    QNSpdpRemoteAddrInfoFinilize(&info);
    // a TCP locator gets its socket address; the connection comes from the later probe
    Listener t("127.0.0.1");
    LocatorListClear(&uni);
    LocatorListClear(&multi);
    add(&uni, 1, LOCATOR_KIND_TCPv4, t.port);
    EXPECT_EQ(0, QNSpdpRemoteAddrInfoInitial(&info, nullptr, nullptr, &remote, &uni, &multi));
    EXPECT_EQ(1u, info.m_locatorNum);
    EXPECT_EQ(0u, info.m_connectionLocatorNum);
    EXPECT_EQ(0, t.connections()) << "no connection while the participant's lock is held";
    QNSpdpRemoteAddrInfoFinilize(&info);
    LocatorListClear(&uni);
}

}  // namespace
