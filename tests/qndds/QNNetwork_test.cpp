// Error codes, address translation, locator addresses and text forms of the
// socket layer: everything that needs no traffic.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "NetTestSupport.h"
#include "QNMemPool.h"
#include "QNNetwork.h"
#include "QNSemaphore.h"
#include "QNTypeToString.h"

namespace {

using nettest::LogCapture;

TEST(QNNetECodeMap, MapsEveryNamedErrnoAndOffsetsTheRest)
{
    EXPECT_EQ(QNNET_EUNKNOW, 206);
    struct Case {
        int raw;
        int code;
    } fixed[] = {{0, 0}, {11, 4}, {1, 207}, {104, 14}, {12, 218}, {24, 230}};
    for (const Case& c : fixed) {
        EXPECT_EQ(QNNetECodeMap(c.raw), c.code) << c.raw;
    }
    const Case named[] = {
        {EINTR, QNNET_EINTR},
        {EBADF, QNNET_EBADF},
        {EACCES, QNNET_EACCES},
        {EFAULT, QNNET_EFAULT},
        {EBUSY, QNNET_EBUSY},
        {EINVAL, QNNET_EINVAL},
        {EPIPE, QNNET_EPIPE},
        {EDEADLK, QNNET_EDEADLK},
        {ENAMETOOLONG, QNNET_ENAMETOOLONG},
        {ENOLCK, QNNET_ENOLCK},
        {ENOSYS, QNNET_ENOSYS},
        {ENOTEMPTY, QNNET_ENOTEMPTY},
        {ELOOP, QNNET_ELOOP},
        {ENOMSG, QNNET_ENOMSG},
        {EIDRM, QNNET_EIDRM},
        {ECHRNG, QNNET_ECHRNG},
        {EL2NSYNC, QNNET_EL2NSYNC},
        {EL3HLT, QNNET_EL3HLT},
        {EL3RST, QNNET_EL3RST},
        {ELNRNG, QNNET_ELNRNG},
        {EUNATCH, QNNET_EUNATCH},
        {ENOCSI, QNNET_ENOCSI},
        {EL2HLT, QNNET_EL2HLT},
        {EBADE, QNNET_EBADE},
        {EBADR, QNNET_EBADR},
        {EXFULL, QNNET_EXFULL},
        {ENOANO, QNNET_ENOANO},
        {EBFONT, QNNET_EBFONT},
        {ENOSTR, QNNET_ENOSTR},
        {ENODATA, QNNET_ENODATA},
        {ETIME, QNNET_ETIME},
        {ENOSR, QNNET_ENOSR},
        {ENONET, QNNET_ENONET},
        {ENOPKG, QNNET_ENOPKG},
        {EREMOTE, QNNET_EREMOTE},
        {ENOLINK, QNNET_ENOLINK},
        {EADV, QNNET_EADV},
        {ESRMNT, QNNET_ESRMNT},
        {ECOMM, QNNET_ECOMM},
        {EPROTO, QNNET_EPROTO},
        {EMULTIHOP, QNNET_EMULTIHOP},
        {EDOTDOT, QNNET_EDOTDOT},
        {EBADMSG, QNNET_EBADMSG},
        {EOVERFLOW, QNNET_EOVERFLOW},
        {ENOTUNIQ, QNNET_ENOTUNIQ},
        {EBADFD, QNNET_EBADFD},
        {EREMCHG, QNNET_EREMCHG},
        {ELIBACC, QNNET_ELIBACC},
        {ELIBBAD, QNNET_ELIBBAD},
        {ELIBSCN, QNNET_ELIBSCN},
        {ELIBMAX, QNNET_ELIBMAX},
        {ELIBEXEC, QNNET_ELIBEXEC},
        {EILSEQ, QNNET_EILSEQ},
        {ERESTART, QNNET_ERESTART},
        {EUSERS, QNNET_EUSERS},
        {ENOTSOCK, QNNET_ENOTSOCK},
        {EDESTADDRREQ, QNNET_EDESTADDRREQ},
        {EMSGSIZE, QNNET_EMSGSIZE},
        {EPROTOTYPE, QNNET_EPROTOTYPE},
        {ENOPROTOOPT, QNNET_ENOPROTOOPT},
        {EPROTONOSUPPORT, QNNET_EPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, QNNET_ESOCKTNOSUPPORT},
        {EOPNOTSUPP, QNNET_EOPNOTSUPP},
        {EPFNOSUPPORT, QNNET_EPFNOSUPPORT},
        {EAFNOSUPPORT, QNNET_EAFNOSUPPORT},
        {EADDRINUSE, QNNET_EADDRINUSE},
        {EADDRNOTAVAIL, QNNET_EADDRNOTAVAIL},
        {ENETDOWN, QNNET_ENETDOWN},
        {ENETUNREACH, QNNET_ENETUNREACH},
        {ENETRESET, QNNET_ENETRESET},
        {ECONNABORTED, QNNET_ECONNABORTED},
        {ECONNRESET, QNNET_ECONNRESET},
        {ENOBUFS, QNNET_ENOBUFS},
        {EISCONN, QNNET_EISCONN},
        {ENOTCONN, QNNET_ENOTCONN},
        {ESHUTDOWN, QNNET_ESHUTDOWN},
        {ETOOMANYREFS, QNNET_ETOOMANYREFS},
        {ETIMEDOUT, QNNET_ETIMEDOUT},
        {ECONNREFUSED, QNNET_ECONNREFUSED},
        {EHOSTDOWN, QNNET_EHOSTDOWN},
        {EHOSTUNREACH, QNNET_EHOSTUNREACH},
        {EALREADY, QNNET_EALREADY},
        {EINPROGRESS, QNNET_EINPROGRESS},
        {ESTALE, QNNET_ESTALE},
        {EUCLEAN, QNNET_EUCLEAN},
        {ENOTNAM, QNNET_ENOTNAM},
        {ENAVAIL, QNNET_ENAVAIL},
        {EISNAM, QNNET_EISNAM},
        {EREMOTEIO, QNNET_EREMOTEIO},
        {EDQUOT, QNNET_EDQUOT},
        {ENOMEDIUM, QNNET_ENOMEDIUM},
        {EMEDIUMTYPE, QNNET_EMEDIUMTYPE},
        {ECANCELED, QNNET_ECANCELED},
        {ENOKEY, QNNET_ENOKEY},
        {EKEYEXPIRED, QNNET_EKEYEXPIRED},
        {EKEYREVOKED, QNNET_EKEYREVOKED},
        {EKEYREJECTED, QNNET_EKEYREJECTED},
        {EOWNERDEAD, QNNET_EOWNERDEAD},
        {ENOTRECOVERABLE, QNNET_ENOTRECOVERABLE},
        {ERFKILL, QNNET_ERFKILL},
        {EHWPOISON, QNNET_EHWPOISON}
    };
    for (const Case& c : named) {
        EXPECT_EQ(QNNetECodeMap(c.raw), c.code) << c.raw;
    }
    EXPECT_NE(QNNetECodeMap(EAGAIN), QNNET_EAGAIN);
}

TEST(QNNetTransAddr, TypesByFirstByteAndRefusesWhatDoesNotConvert)
{
    nettest::netUp();
    struct Case {
        const char* text;
        QN_UINT32 port;
        QN_UINT32 askType;
        bool ok;
        QN_UINT32 type;
        const char* addr;
    } cases[] = {
        {"239.255.0.1", 7400, 1, true, 5, "239.255.0.1"},
        {"224.0.0.1", 7400, 3, true, 5, "224.0.0.1"},
        {"223.255.255.255", 1, 5, true, 3, "223.255.255.255"},
        {"240.0.0.1", 1, 1, true, 3, "240.0.0.1"},
        {"", 0, 1, true, 3, "0.0.0.0"},
        {nullptr, 9, 1, true, 3, "0.0.0.0"},
        {"255.255.255.255", 9, 1, true, 3, "255.255.255.255"},
        {"1.2.3.x", 9, 1, false, 0, nullptr},
        {"not an address", 9, 1, false, 0, nullptr},
        {"0001.0002.0003.0004", 9, 1, false, 0, nullptr},
        {"127.0.0.1", 9, 2, false, 0, nullptr},
        {"127.0.0.1", 9, 64, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        QNNetSocksAddr rec;
        memset(&rec, 0xAB, sizeof(rec));
        QNNetSocksAddr* got = QNNetTransTextAddr(c.askType, c.text, c.port, &rec);
        ASSERT_EQ(got != nullptr, c.ok) << (c.text ? c.text : "(null)");
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(got, &rec);
        EXPECT_EQ(rec.type, c.type) << c.text;
        EXPECT_EQ(rec.port, (QN_UINT32)htons((uint16_t)c.port));
        EXPECT_EQ(rec.addr.ulAddr[0], inet_addr(c.addr));
        EXPECT_EQ(rec.addr.ulAddr[1] | rec.addr.ulAddr[2] | rec.addr.ulAddr[3], 0u);
        EXPECT_EQ(rec.sysAddr.sin_family, AF_INET);
        EXPECT_EQ(rec.sysAddr.sin_port, htons((uint16_t)c.port));
        EXPECT_EQ(rec.sysAddr.sin_addr.s_addr, rec.addr.ulAddr[0]);
        EXPECT_EQ(rec.cpuId, 0u);
    }
    // Records made by the layer come from its pool and go back there.
    QNNetSocksAddr* made = QNNetTransNumericAddr(1, inet_addr("239.1.2.3"), 0, 7400, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, 5u);
    EXPECT_EQ(QNNetDeleteAddr(made), 0);
    EXPECT_EQ(QNNetTransNumericAddr(2, 0, 0, 1, nullptr), nullptr);
}

TEST(QNNetCreateLocator, RefusesBadTextAndKeepsShmemWithoutSocket)
{
    nettest::netUp();
    int before = nettest::openFdCount();
    const char* bad[] = {"1.2.3.x", "127.000.000.0001", "255.255.255.2555"};
    for (const char* text : bad) {
        EXPECT_EQ(QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, text, 1, QNNET_COPT_TEXTADDR), nullptr) << text;
        EXPECT_EQ(QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, text, 1, QNNET_COPT_TEXTADDR | QNNET_COPT_MUTEX),
                  nullptr);
    }
    EXPECT_EQ(QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, nullptr, 1, QNNET_COPT_NUMERICADDR), nullptr);
    EXPECT_EQ(QNNetCreateLocator((QNNetLocatorType)3, nullptr, 0, 0), nullptr);
    EXPECT_EQ(nettest::openFdCount(), before);

    QNNetLocator* shm = QNNetCreateLocator(QNNET_SHAREDMEM_LOCATOR, nullptr, 0, 0);
    ASSERT_NE(shm, nullptr);
    EXPECT_EQ(shm->socket, -1);
    EXPECT_EQ(shm->wrSysBufCount + shm->rdSysBufCount, 0u);
    EXPECT_EQ(QNNetDeleteLocator(shm), 0);
    EXPECT_EQ(QNNetDeleteLocator(nullptr), 0);

    QN_UINT32 ip = inet_addr("127.0.0.1");
    QNNetLocator* udp = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, &ip, 7400, QNNET_COPT_NUMERICADDR | QNNET_COPT_MUTEX);
    ASSERT_NE(udp, nullptr);
    EXPECT_STREQ(udp->rawAddr, "127.0.0.1");
    EXPECT_EQ(udp->port, 7400u);
    EXPECT_EQ(udp->addr.type, 3u);
    EXPECT_NE(udp->wrBufMutex, nullptr);
    EXPECT_EQ(udp->wrSysBufCount, 16u);
    EXPECT_EQ(udp->rdSysBufCount, 16u);
    EXPECT_EQ(QNNetDeleteLocator(udp), 0);
    EXPECT_EQ(nettest::openFdCount(), before);
}

TEST(QNNetSocksAddrFromLocator, ConvertsByKind)
{
    LogCapture log;
    Locator_t udp{};
    udp.kind = LOCATOR_KIND_UDPv4;
    udp.port = 7400;
    const QN_UINT8 group[4] = {239, 255, 0, 1};
    memcpy(udp.address + 12, group, 4);
    QNNetSocksAddr rec;
    ASSERT_NE(QNNetSocksAddrFromLocator(&udp, &rec, false), nullptr);
    EXPECT_EQ(rec.type, 5u);
    EXPECT_EQ(rec.kind, 1u);
    EXPECT_EQ(rec.port, (QN_UINT32)htons(7400));
    EXPECT_EQ(rec.addr.ulAddr[0], inet_addr("239.255.0.1"));
    ASSERT_NE(QNNetSocksAddrFromLocator(&udp, &rec, true), nullptr);
    EXPECT_EQ(rec.type, 3u);
    EXPECT_EQ(rec.addr.ulAddr[0], 0u);
    EXPECT_EQ(rec.port, (QN_UINT32)htons(7400));

    Locator_t shm{};
    shm.kind = LOCATOR_KIND_SHMEM;
    shm.port = 12345;
    memset(&rec, 0x5A, sizeof(rec));
    QNNetSocksAddr before = rec;
    ASSERT_EQ(QNNetSocksAddrFromLocator(&shm, &rec, false), &rec);
    EXPECT_EQ(rec.type, 64u);
    EXPECT_EQ(rec.port, 12345u);
    EXPECT_EQ(rec.kind, (QN_UINT32)LOCATOR_KIND_SHMEM);
    EXPECT_EQ(memcmp(&rec.addr, &before.addr, sizeof(rec.addr)), 0);
    EXPECT_EQ(rec.cpuId, before.cpuId);
    QNNetSocksAddr* own = QNNetSocksAddrFromLocator(&shm, nullptr, false);
    ASSERT_NE(own, nullptr);
    QNDealloc(nullptr, own);

    Locator_t v6{};
    v6.kind = LOCATOR_KIND_UDPv6;
    EXPECT_EQ(QNNetSocksAddrFromLocator(&v6, &rec, false), nullptr);
    EXPECT_EQ(log.count(QNLOG_WARNING, "unsupported transport kind(2)."), 1);

    LocatorList_t list;
    LocatorListInitial(&list);
    Locator_t tcp = udp;
    tcp.kind = LOCATOR_KIND_TCPv4;
    LocatorListInsertLocotor(&list, &udp);
    LocatorListInsertLocotor(&list, &tcp);
    QNNetSocksAddr out[4];
    QN_UINT32 n = 0;
    EXPECT_TRUE(QNNetSocksAddrsFromLocatorList(&list, out, &n, false, false));
    EXPECT_EQ(n, 1u);
    n = 0;
    EXPECT_TRUE(QNNetSocksAddrsFromLocatorList(&list, out, &n, false, true));
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[1].kind, 8u);
    LocatorListInsertLocotor(&list, &v6);
    LocatorListInsertLocotor(&list, &udp);
    n = 0;
    EXPECT_FALSE(QNNetSocksAddrsFromLocatorList(&list, out, &n, false, true));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(log.count(QNLOG_ERROR, "QNNetSocksAddrFromLocator("), 1);
    LocatorListClear(&list);
}

TEST(QNNetTextForms, NullCasesAndFixedLayouts)
{
    nettest::netUp();
    EXPECT_STREQ(QNNetBufToString(nullptr, 3), "null");
    QNNetBuf one = {reinterpret_cast<char*>(0x10), 5};
    EXPECT_STREQ(QNNetBufToString(&one, 0), "null");
    EXPECT_STREQ(QNNetSocksAddrToString(nullptr), "null");
    EXPECT_STREQ(QNNetSocksAddrArrayToString(nullptr, 2), "null");
    QNNetSocksAddr a;
    ASSERT_NE(QNNetTransTextAddr(1, "127.0.0.1", 7400, &a), nullptr);
    EXPECT_STREQ(QNNetSocksAddrArrayToString(&a, 0), "null");
    EXPECT_STREQ(QNNetLocatorToString(nullptr), "null");
    EXPECT_STREQ(QNNetMsgHeaderToString(nullptr), "null");

    EXPECT_STREQ(QNNetBufToString(&one, 1), "base(0x10) length(5) ");
    a.cpuId = 7;
    EXPECT_STREQ(QNNetSocksAddrToString(&a), "type(3) port(59420) addr(0100007f 00000000 00000000 00000000) cpuId(7)");
    EXPECT_STREQ(QNNetSocksAddrArrayToString(&a, 1), "length(1) type(3) port(e81c) addr(7f 00 00 01) cpuId(7) ");

    QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "127.0.0.1", 7400, QNNET_COPT_TEXTADDR);
    ASSERT_NE(loc, nullptr);
    loc->userKey = 2;
    EXPECT_STREQ(QNNetLocatorToString(loc), "type(1) port(1ce8) del(0) userKey(2) type(3) port(59420) "
                                            "addr(0100007f 00000000 00000000 00000000) cpuId(0)");
    QNNetDeleteLocator(loc);

    struct iovec v[2] = {{reinterpret_cast<void*>(0x20), 3}, {reinterpret_cast<void*>(0x30), 4}};
    msghdr mh{};
    mh.msg_iov = v;
    mh.msg_iovlen = 2;
    EXPECT_STREQ(QNNetMsgHeaderToString(&mh), "0x20 30x30 4");
}

TEST(QNNetTextForms, LongInputsAreCutAtTheBufferEnd)
{
    nettest::netUp();
    std::vector<QNNetBuf> bufs(40, QNNetBuf{reinterpret_cast<char*>(0x7fffffffffff), 4000000000u});
    std::string one = QNNetBufToString(bufs.data(), (unsigned)bufs.size());
    EXPECT_EQ(one.size(), 295u);
    EXPECT_EQ(one.compare(0, 40, "base(0x7fffffffffff) length(4000000000) "), 0);

    std::vector<QNNetSocksAddr> addrs(50);
    for (auto& a : addrs) {
        memset(&a, 0xFF, sizeof(a));
    }
    std::string all = QNNetSocksAddrArrayToString(addrs.data(), (unsigned)addrs.size());
    EXPECT_EQ(all.size(), 3488u);
    EXPECT_EQ(all.compare(0, 11, "length(50) "), 0);

    QNNetSocksAddr big;
    memset(&big, 0xFF, sizeof(big));
    EXPECT_EQ(strlen(QNNetSocksAddrToString(&big)), 93u);
    QNNetLocator loc;
    memset(&loc, 0xFF, sizeof(loc));
    loc.del = true;
    loc.type = QNNET_SHAREDMEM_LOCATOR;
    EXPECT_EQ(strlen(QNNetLocatorToString(&loc)), 143u);
}

TEST(QNNetTextForms, DumpStopsAtTheTotalButKeepsHeaders)
{
    LogCapture log;
    char a[3] = {1, 2, 3};
    char b[20];
    for (int i = 0; i < 20; ++i) {
        b[i] = (char)(0x10 + i);
    }
    char c[2] = {9, 9};
    QNNetBuf bufs[3] = {{a, 3}, {b, 20}, {c, 2}};
    struct Case {
        unsigned count;
        unsigned total;
        const char* text;
    } cases[] = {
        {2, 23,
         "bufferCount(2):\nbuffer(0) length(3):\n01 02 03 \nbuffer(1) length(20):\n10 11 12 13 14 15 16 17 18 19 1a "
         "1b 1c 1d 1e 1f \n20 21 22 23 "},
        {2, 10, "bufferCount(2):\nbuffer(0) length(3):\n01 02 03 \nbuffer(1) length(20):\n10 11 12 13 14 15 16 "},
        {3, 10,
         "bufferCount(3):\nbuffer(0) length(3):\n01 02 03 \nbuffer(1) length(20):\n10 11 12 13 14 15 16 "
         "\nbuffer(2) length(2):"},
    };
    for (const Case& k : cases) {
        log.clear();
        EXPECT_EQ(QNNetBufToStringDetails(bufs, k.count, k.total), 0);
        EXPECT_EQ(log.joined(), k.text);
    }
}

TEST(QNNetTCPSendThread, RefusesLongRequestsAndDeletesUnstartedAtOnce)
{
    nettest::netUp();
    QNSemaphore finish;
    ASSERT_EQ(QNSemaphoreInit(&finish, 0, 100, nullptr, true), 0);
    {
        QNNetTCPSendThread idle(nullptr, &finish);
    }
    auto* t = new QNNetTCPSendThread(nullptr, &finish);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    std::vector<QNNetBuf> many(17, QNNetBuf{nullptr, 0});
    t->sendBuffer(many.data(), 17);
    EXPECT_EQ(QNSemaphoreTakeWTime(&finish, 5000), SEMA_SUCCESSED);
    EXPECT_EQ(t->getSendRst(), QNNET_EBADPARAM);
    t->sendBuffer(nullptr, 0);
    EXPECT_EQ(QNSemaphoreTakeWTime(&finish, 5000), SEMA_SUCCESSED);
    EXPECT_EQ(t->getSendRst(), QNNET_EBADPARAM);
    delete t;
    // Deletion wakes the idle thread once more with an empty request.
    EXPECT_EQ(QNSemaphoreTakeWTime(&finish, 5000), SEMA_SUCCESSED);
    QNSemaphoreDestroy(&finish);
}

}  // namespace
