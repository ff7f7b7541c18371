// Host network facts, GUID prefixes and address-string expansion inside a
// network namespace of the test's own, with veth interfaces whose addresses
// and hardware addresses are assigned (nothing is sent).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DomainParticipantFactorySeam.h"
#include "SystemConfiguration.h"
#include "GuidGen.h"
#include "Locator_t.h"
#include "NetworkUtility.h"
#include "ProcessUtility.h"
#include "QNBuiltinTypes.h"
#include "QNMemPool.h"

namespace {

// Both ends get the same hardware address, so the expected value does not depend on which one is
// listed first. Only veth0 has an IPv4 address, and neither end is brought up. The && chain stops
// at the first failing command, which turns the test into a skip.
const char* const kVeth =
    "ip link add veth0 type veth peer name veth1 && "
    "ip link set veth0 address 00:1a:2b:3c:4d:5e && ip link set veth1 address 00:1a:2b:3c:4d:5e && "
    "ip addr add 192.168.1.20/24 dev veth0";

// The monotonic clock is unaffected by changes to the system time, so the deadline below cannot
// jump.
long long monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Runs check in a forked child inside a fresh network namespace prepared by
// the shell commands in setup. The child's report is returned ("" when every
// check held); "SKIP: ..." when the namespace cannot be made.
std::string inNamespace(const char* setup, const std::function<std::string()>& check)
{
    // The child writes its report into this pipe, and the parent reads until end of file.
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    // Output still buffered at the fork would exist in both processes and could be printed twice,
    // since a check may flush stdout in the child.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // Called after the fork, so only the child changes its network namespace and the test
        // process keeps its own.
        if (unshare(CLONE_NEWNET) != 0) {
            report = "SKIP: no network namespace";
        } else if (setup != NULL && system((std::string(setup) + " >/dev/null 2>&1").c_str()) != 0) {
            report = "SKIP: interface setup failed";
        } else {
            report = check();
        }
        ssize_t ignored = write(fds[1], report.data(), report.size());
        (void)ignored;
        close(fds[1]);
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // test run.
        _exit(0);
    }
    // The parent must close its copy of the write end, or read would never report end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return "fork failed";
    }
    std::string report;
    // One deadline covers the whole exchange: each poll gets only what is left, so after 12
    // seconds of output the next wait is at most 18.
    const long long deadline = monotonicMs() + 30000;
    bool timedOut = false;
    for (;;) {
        long long left = deadline - monotonicMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p = {fds[0], POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        // An interrupted poll is simply tried again; the deadline still ends the loop.
        if (r < 0) {
            continue;
        }
        if (r == 0) {
            timedOut = true;
            break;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) {
            break;
        }
        report.append(buf, (size_t)n);
    }
    close(fds[0]);
    // The child is killed first so that waitpid cannot block on it. The added text keeps the
    // report from being empty, which would count as success.
    if (timedOut) {
        kill(pid, SIGKILL);
        report += " [timed out]";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return report;
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. The argument is evaluated once into r_, since each evaluation would fork another child.
#define SKIP_OR_EXPECT_CLEAN(report)                     \
    do {                                                 \
        std::string r_ = (report);                       \
        if (r_.rfind("SKIP:", 0) == 0) {                 \
            GTEST_SKIP() << r_;                          \
        }                                                \
        EXPECT_EQ(r_, "");                               \
    } while (0)

// Collects mismatches as text, because an assertion failing in the forked child would not be
// counted by the parent's test run. An empty string means that every check held.
struct Report {
    std::ostringstream out;
    template <class A, class B>
    void eq(const A& got, const B& want, const char* what)
    {
        if (!(got == want)) {
            out << what << ": got " << got << " want " << want << "\n";
        }
    }
    void bytes(const void* got, const std::vector<unsigned>& want, const char* what)
    {
        // Stops at the first differing byte. The caller must pass at least want.size() readable
        // bytes.
        const QN_UINT8* g = static_cast<const QN_UINT8*>(got);
        for (size_t i = 0; i < want.size(); ++i) {
            if (g[i] != want[i]) {
                out << what << ": byte " << i << " is " << (unsigned)g[i] << " want " << want[i] << "\n";
                return;
            }
        }
    }
    std::string str() const { return out.str(); }
};

// Most significant byte first: 0x01020304 becomes {1, 2, 3, 4}.
std::vector<unsigned> be32(QN_UINT32 v)
{
    return {v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
}

std::vector<unsigned> cat(std::vector<unsigned> a, const std::vector<unsigned>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lends string literals to a DDS sequence without copying them. The sequence does not own the
// texts, so they must outlive it.
struct Seq {
    DDS_StringSeq seq;
    explicit Seq(const std::vector<const char*>& texts)
    {
        DDS_StringSeq_ensure_length(&seq, (DDS_ULong)texts.size(), (DDS_ULong)texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            *DDS_StringSeq_get_reference(&seq, (DDS_ULong)i) = const_cast<char*>(texts[i]);
        }
    }
    ~Seq()
    {
        // Clears the borrowed pointers before the sequence member is destroyed, so that its
        // cleanup finds no literal to free.
        for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(&seq); ++i) {
            *DDS_StringSeq_get_reference(&seq, i) = NULL;
        }
    }
};

TEST(HostFacts, LoopbackOnlyHostUsesLocalhost)
{
    SKIP_OR_EXPECT_CLEAN(inNamespace("ip link set lo up", [] {
        Report r;
        r.eq(QNGetIPv4AddrNumbers(), 0, "address count");
        r.eq(QNGetMacAddrNumbers(), 0, "hardware address count");
        GuidPrefix_t p;
        r.eq(GuidPrefixGenerator(AUTO_GUID_FROM_IP, &p, 7), true, "ip prefix");
        // The lambda runs after the fork, so this is the child's process id, the same one the
        // generator sees.
        const QN_UINT32 pid = (QN_UINT32)getpid();
        r.bytes(&p, cat(cat({0x7F, 0, 0, 1}, be32(pid)), be32(7)), "ip prefix bytes");
        GuidPrefix_t untouched;
        // A fill pattern shows whether a failing call wrote to the prefix.
        memset(&untouched, 0xEE, sizeof(untouched));
        r.eq(GuidPrefixGenerator(AUTO_GUID_FROM_MAC, &untouched, 7), false, "mac prefix without interface");
        r.eq(untouched.m_hostId, 0xEEEEEEEEu, "prefix untouched");

        int n = 0;
        QN_UINT32* ips = NULL;
        QN_UINT32* masks = NULL;
        r.eq(LocatorListGetDefaultIpv4Addrs(&n, &ips, &masks), 0, "default addresses");
        r.eq(n, 1, "one fallback address");
        if (n == 1) {
            r.eq(ips[0], htonl(0x7F000001u), "fallback 127.0.0.1");
            // The fallback entry is a full netmask, whereas the entries for real interfaces are
            // prefix lengths such as 24.
            r.eq(masks[0], 0xFFFFFF00u, "fallback mask entry");
        }
        // The call allocates both arrays, and the caller has to release them.
        QNDealloc(NULL, ips);
        QNDealloc(NULL, masks);
        // With loopback disabled there is nothing to fall back to, so the call fails. The setting
        // is global and is put back for whatever runs later in this process.
        g_qnddsSysConfig.m_enable_lo = false;
        n = 0;
        r.eq(LocatorListGetDefaultIpv4Addrs(&n, &ips, &masks), -1, "loopback disabled");
        g_qnddsSysConfig.m_enable_lo = true;
        return r.str();
    }));
}

TEST(HostFacts, PrefixBytesFromAddressAndHardwareAddress)
{
    SKIP_OR_EXPECT_CLEAN(inNamespace(kVeth, [] {
        Report r;
        const QN_UINT32 pid = (QN_UINT32)getpid();
        r.eq(QNGetIPv4AddrNumbers(), 1, "address count");
        QN_UINT32 ip[4] = {0};
        QN_UINT32 mask[4] = {0};
        r.eq(QNGetIPv4AddrList(ip, mask, 4), 1, "address list");
        r.eq(ip[0], htonl(0xC0A80114u), "address 192.168.1.20");
        r.eq(mask[0], 24u, "mask entry");
        // Unlike the plain list, this one gives one address for each adapter.
        QN_UINT32 perMac[4] = {0};
        r.eq(QNGetIpv4AddrPerMac(perMac, 4), 1, "one address per adapter");
        r.eq(perMac[0], ip[0], "adapter address");

        // Both veth ends count here, although only one has an IPv4 address.
        r.eq(QNGetMacAddrNumbers(), 2, "hardware address count");
        QN_UINT64 macs[4] = {0};
        r.eq(QNGetMacAddrList(macs, 4), 2, "hardware address list");
        // Eight bytes are read, the six of the hardware address and two zeros: 00 1A 2B 3C 4D 5E
        // 00 00 gives 0x001A2B3C4D5E0000.
        r.eq(macs[0], 0x001A2B3C4D5E0000ull, "hardware field read big-endian");

        GuidPrefix_t p;
        r.eq(GuidPrefixGenerator(AUTO_GUID_FROM_IP, &p, 3), true, "ip prefix");
        r.bytes(&p, cat(cat({0xC0, 0xA8, 0x01, 0x14}, be32(pid)), be32(3)), "ip prefix bytes");
        r.eq(GuidPrefixGenerator(AUTO_GUID_FROM_MAC, &p, 0x05), true, "mac prefix");
        // The 64-bit hardware value lies in the prefix in little-endian order, hence the reversed
        // bytes. The last word packs the process id above an eight-bit participant number: process
        // 0x1234 with participant 5 gives 00 12 34 05.
        r.bytes(&p, cat({0x00, 0x00, 0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}, be32((pid << 8) | 0x05)),
                "mac prefix bytes");

        // Participants 0 and 256 of one process never share a prefix.
        for (PREFIXGENKIND kind : {AUTO_GUID_FROM_IP, AUTO_GUID_FROM_MAC}) {
            GuidPrefix_t a, b;
            GuidPrefixGenerator(kind, &a, 0);
            GuidPrefixGenerator(kind, &b, 256);
            // 256 has zero in its low eight bits, so cutting the participant number to one byte
            // would make it equal to 0.
            r.eq(memcmp(&a, &b, sizeof(a)) != 0, true, "participants 0 and 256 differ");
        }
        GuidPrefix_t keep;
        memset(&keep, 0x11, sizeof(keep));
        // A kind that is neither of the two automatic ones succeeds without writing, so the
        // caller's prefix stays as it was.
        r.eq(GuidPrefixGenerator((PREFIXGENKIND)7, &keep, 1), true, "other kind");
        r.eq(keep.m_participantId, 0x11111111u, "other kind leaves the prefix");

        // The interfaces are down: counted until the up rule applies.
        QNConfigIfaFlag(true, false);
        // The first flag demands interfaces that are up, the second ones that are running. The
        // setup never brought the veth pair up, so either rule alone brings the count to zero.
        r.eq(QNGetIPv4AddrNumbers(), 0, "down interface skipped");
        r.eq(QNGetMacAddrNumbers(), 0, "down interface skipped (mac)");
        QNConfigIfaFlag(false, true);
        r.eq(QNGetIPv4AddrNumbers(), 0, "not running interface skipped");
        QNConfigIfaFlag(false, false);
        r.eq(QNGetIPv4AddrNumbers(), 1, "counted again");

        char host[256];
        r.eq(QNGetHostname(host, sizeof(host)), 0, "host name");
        r.eq(QNGetIPv6AddrNumbers(), -1, "no IPv6");
        return r.str();
    }));
}

TEST(HostFacts, AddressStringsExpandToLocalAddresses)
{
    const char* setup =
        "ip link add veth0 type veth peer name veth1 && ip addr add 192.168.1.20/24 dev veth0 && "
        "ip addr add 10.1.2.3/16 dev veth1 && ip addr add 172.20.0.1/20 dev veth1";
    SKIP_OR_EXPECT_CLEAN(inNamespace(setup, [] {
        Report r;
        QN_UINT32 ip[8] = {0};
        QN_UINT32 mask[8];
        // 999 marks entries that the call does not write, since no prefix length can have that
        // value.
        for (QN_UINT32& m : mask) {
            m = 999;
        }
        int n = QNGetIPv4AddrList(ip, mask, 8);
        r.eq(n, 3, "three addresses");
        // Entries are found by address because the order in which interfaces are listed is not
        // assumed.
        for (int i = 0; i < n; ++i) {
            if (ip[i] == htonl(0x0A010203u)) {
                r.eq(mask[i], 16u, "mask entry of a /16");
            }
            if (ip[i] == htonl(0xAC140001u)) {
                r.eq(mask[i], 999u, "mask entry of a /20 left unwritten");
            }
        }
        struct Case {
            std::vector<const char*> strings;
            bool useDefaultUnicast;
            bool ok;
            QN_UINT32 multicast, unicast;
            QN_UINT32 firstUnicast; // host order, 0 to skip
        };
        const Case cases[] = {
            {{"udpv4://192.168.0.0//7410"}, false, true, 0, 1, 0xC0A80114u},
            {{"udpv4://10.0.0.0//7410"}, false, true, 0, 1, 0x0A010203u},
            {{"udpv4://11.0.0.0//7410"}, false, false, 0, 0, 0},
            {{"udpv4://224.0.0.0//7410"}, false, true, 1, 0, 0},
            {{"udpv4_subnet://192.168.1.0:24//7410"}, false, true, 0, 1, 0xC0A80114u},
            {{"tcpv4_subnet://10.1.0.0:16//7410"}, false, true, 0, 1, 0x0A010203u},
            {{"udpv4_subnet://10.1.0.0:24//7410"}, false, false, 0, 0, 0},
            {{"udpv4_subnet://172.20.0.0:20//7410"}, false, false, 0, 0, 0},
            {{"udpv4://1.2.3.4//1", "udpv4_subnet://10.9.0.0:16//7410"}, false, false, 0, 1, 0x01020304u},
            {{"udpv4_subnet://10.9.0.0:16//7410", "udpv4://1.2.3.4//1"}, false, true, 0, 1, 0x01020304u},
            {{"udpv4://default//7400"}, true, true, 0, 3, 0},
        };
        for (const Case& c : cases) {
            Seq seq(c.strings);
            LocatorList_t mc, uc;
            // Both lists must be initialised before the call and are cleared at the end of each
            // round, so no locator carries over to the next case.
            LocatorListInitial(&mc);
            LocatorListInitial(&uc);
            bool ok = LocatorListFromStringSeq(&mc, &uc, &seq.seq, NULL, c.useDefaultUnicast);
            std::string what = std::string(c.strings.back());
            r.eq(ok, c.ok, (what + " result").c_str());
            r.eq(mc.m_size, c.multicast, (what + " multicast").c_str());
            r.eq(uc.m_size, c.unicast, (what + " unicast").c_str());
            if (c.firstUnicast != 0 && uc.m_size > 0) {
                QN_UINT32 got;
                // The IPv4 address occupies the last four of the locator's address bytes, in
                // network order; memcpy avoids any alignment demand.
                memcpy(&got, &LocatorListAt(&uc, 0)->address[12], 4);
                r.eq(ntohl(got), c.firstUnicast, (what + " address").c_str());
                r.eq(LocatorListAt(&uc, 0)->port == 7410u || LocatorListAt(&uc, 0)->port == 1u, true,
                     (what + " port").c_str());
            }
            LocatorListClear(&mc);
            LocatorListClear(&uc);
        }
        return r.str();
    }));
}

TEST(HostFacts, FailuresAreReportedWithTheirMessages)
{
    SKIP_OR_EXPECT_CLEAN(inNamespace("ip link add veth0 type veth peer name veth1 && ip addr add 192.168.1.20/24 dev veth0",
                                     [] {
        Report r;
        struct Case {
            const char* str;
            const char* message;
        };
        const Case cases[] = {
            {"udpv4://172.0.0.0//7410", "user defined addr(172.0.0.0) is not valid.\n"},
            {"udpv4_subnet://10.0.0.0:8//7410", "can not find IP in  transport kind (udpv4_subnet:).\n"},
        };
        for (const Case& c : cases) {
            Seq seq({c.str});
            LocatorList_t l;
            LocatorListInitial(&l);
            // Empties the buffer first, so that earlier text goes to the real output and not into
            // the pipe.
            fflush(stdout);
            // Catch the console text through a pipe in place of standard output.
            int p[2];
            if (pipe(p) != 0) {
                return std::string("pipe");
            }
            // Keeps a copy of the real standard output so that it can be restored. The message is
            // read only after the call returns, so it has to fit into the pipe's buffer, which
            // these short lines do.
            int saved = dup(1);
            dup2(p[1], 1);
            bool ok = LocatorListFromStringSeq(&l, &l, &seq.seq, NULL, false);
            // Pushes the message into the pipe while descriptor 1 still points there; flushed
            // later, it would land on the real output.
            fflush(stdout);
            dup2(saved, 1);
            close(saved);
            close(p[1]);
            std::string out;
            char buf[512];
            // Without blocking, the loop ends as soon as the pipe is empty, even when a case
            // printed nothing.
            fcntl(p[0], F_SETFL, O_NONBLOCK);
            for (ssize_t k; (k = read(p[0], buf, sizeof(buf))) > 0;) {
                out.append(buf, (size_t)k);
            }
            close(p[0]);
            r.eq(ok, false, c.str);
            r.eq(out, std::string(c.message), c.str);
            LocatorListClear(&l);
        }
        return r.str();
    }));
}

}  // namespace
