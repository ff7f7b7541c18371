// The reachability probe over loopback addresses: reachable locators move to
// the front, a single locator is never probed, and address sets of lists
// with nothing usable.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNNetwork.h"
#include "QNSpdpRemoteAddr.h"

namespace {

// A TCP listener on 127.0.0.x at an ephemeral port.
struct Listener {
    int fd = -1;
    QN_UINT16 port = 0;
    explicit Listener(const char* ip, QN_UINT16 wanted = 0)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wanted);
        inet_aton(ip, &a.sin_addr);
        if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 8) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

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

TEST_F(RemoteAddr, ReachableLocatorsMoveToTheFront)
{
    Listener c("127.0.0.4");
    ASSERT_NE(0, c.port);
    const QN_UINT8 version[2] = {0x02, 0x44};
    GUID_t remote;
    memset(&remote, 0, sizeof remote);
    struct Case {
        std::vector<QN_UINT8> list;
        std::vector<const char*> answering;
        const char* expected;
    } cases[] = {
        {{2, 3, 4}, {"127.0.0.4"}, "4 3 2 "},
        {{2, 3, 4}, {"127.0.0.2", "127.0.0.4"}, "2 4 3 "},
        {{3}, {}, "3 "},
    };
    for (const Case& k : cases) {
        std::vector<Listener*> ls;
        for (const char* ip : k.answering)
            if (strcmp(ip, "127.0.0.4") != 0) ls.push_back(new Listener(ip, c.port));
        LocatorList_t l;
        LocatorListInitial(&l);
        for (QN_UINT8 x : k.list) add(&l, x);
        EXPECT_EQ(0, QNSpdpSortLocatorList(nullptr, version, &remote, &l, c.port));
        EXPECT_EQ(k.expected, order(l));
        LocatorListClear(&l);
        for (Listener* x : ls) delete x;
    }
    // a remote without version bytes is never probed
    const QN_UINT8 none[2] = {0, 0};
    LocatorList_t l;
    LocatorListInitial(&l);
    add(&l, 2);
    add(&l, 4);
    add(&l, 3);
    EXPECT_EQ(0, QNSpdpSortLocatorList(nullptr, none, &remote, &l, c.port));
    EXPECT_EQ("2 4 3 ", order(l));
    LocatorListClear(&l);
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
