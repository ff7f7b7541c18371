// The reachability probe over loopback addresses: reachable locators move to
// the front, a single locator, a remote without version bytes or a switched
// off sort makes no connection, at most eight candidates are probed, and
// address sets of lists with nothing usable.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackTcpListener.h"
#include "QNNetwork.h"
#include "QNSpdpRemoteAddr.h"
#include "SystemConfiguration.h"

namespace {

using Listener = omktest::LoopbackTcpListener;

void add(LocatorList_t* l, QN_UINT8 last, QN_UINT32 kind = LOCATOR_KIND_UDPv4, QN_UINT32 port = 7411)
{
    QN_UINT8 a[16] = {0};
    a[12] = 127;
    a[15] = last;
    LocatorListInsert(l, (QN_INT32)kind, port, a);
}

std::string order(const LocatorList_t& l)
{
    std::string s;
    for (QN_UINT32 i = 0; i < l.m_size; i++) s += std::to_string(LocatorListConstAt(&l, i)->address[15]) + " ";
    return s;
}

class RemoteAddr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, QNNetInit()); }
};

TEST_F(RemoteAddr, ReachableLocatorsMoveToTheFrontAndOnlyTheFirstEightAreProbed)
{
    const QN_UINT8 version[2] = {0x02, 0x44}, none[2] = {0, 0};
    GUID_t remote;
    memset(&remote, 0, sizeof remote);
    const bool autosort = g_qnddsSysConfig.m_enable_autosort;
    // The probe connects to 127.0.0.x at one port; listeners on the answering addresses count the connections.
    struct Case {
        const char* what;
        std::vector<QN_UINT8> list;
        std::vector<QN_UINT8> answering;
        const char* expected;
        std::vector<QN_UINT8> probed;  // answering addresses that see one connection; the others see none
        const QN_UINT8* version;
        bool sort;
    } cases[] = {
        {"only C answers", {2, 3, 4}, {4}, "4 3 2 ", {4}, version, true},
        {"A and C answer", {2, 3, 4}, {2, 4}, "2 4 3 ", {2, 4}, version, true},
        {"a single locator is never probed", {3}, {3}, "3 ", {}, version, true},
        {"a remote without version bytes is never probed", {2, 4, 3}, {4}, "2 4 3 ", {}, none, true},
        {"nothing is probed with sorting switched off", {2, 4, 3}, {4}, "2 4 3 ", {}, version, false},
        {"of ten locators only the first eight are probed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {2, 3, 4, 5, 6, 7, 8, 9, 10}, "2 3 4 5 6 7 8 1 9 10 ", {2, 3, 4, 5, 6, 7, 8}, version, true},
    };
    for (const Case& k : cases) {
        std::vector<std::unique_ptr<Listener>> ls;
        QN_UINT16 port = 0;
        for (QN_UINT8 x : k.answering) {
            ls.emplace_back(new Listener(("127.0.0." + std::to_string(x)).c_str(), port));
            ASSERT_NE(0, ls.back()->port) << k.what;
            port = ls.back()->port;
        }
        LocatorList_t l;
        LocatorListInitial(&l);
        for (QN_UINT8 x : k.list) add(&l, x);
        g_qnddsSysConfig.m_enable_autosort = k.sort;
        EXPECT_EQ(0, QNSpdpSortLocatorList(nullptr, k.version, &remote, &l, port)) << k.what;
        g_qnddsSysConfig.m_enable_autosort = autosort;
        EXPECT_EQ(k.expected, order(l)) << k.what;
        // the probe has closed its connections when it returns; each sits in its listener's queue
        for (size_t i = 0; i < k.answering.size(); i++) {
            const bool probed = std::find(k.probed.begin(), k.probed.end(), k.answering[i]) != k.probed.end();
            EXPECT_EQ(probed ? 1 : 0, ls[i]->connections()) << k.what << ": 127.0.0." << (int)k.answering[i];
        }
        LocatorListClear(&l);
    }
}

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
    // a TCP locator that answers becomes a connection
    Listener t("127.0.0.1");
    LocatorListClear(&uni);
    LocatorListClear(&multi);
    add(&uni, 1, LOCATOR_KIND_TCPv4, t.port);
    EXPECT_EQ(0, QNSpdpRemoteAddrInfoInitial(&info, nullptr, nullptr, &remote, &uni, &multi));
    EXPECT_EQ(1u, info.m_locatorNum);
    EXPECT_EQ(1u, info.m_connectionLocatorNum);
    QNSpdpRemoteAddrInfoFinilize(&info);
    EXPECT_EQ(0u, info.m_connectionLocatorNum);
    LocatorListClear(&uni);
}

}  // namespace
