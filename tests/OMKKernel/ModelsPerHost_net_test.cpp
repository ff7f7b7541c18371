// Models started all at once on one host: as many join as the host's
// participant indexes hold, and every other one fails its join with 5.
//
// Where the figures come from. A participant takes one participant index of
// its DDS domain on the host: index p owns the unicast ports 7410 + 250 * d +
// 2p and 7411 + 250 * d + 2p, and p runs from 0 to 123, so a domain holds 124
// participants per host. A joined model holds three participants: the
// messaging one (in the domain of [Domain] ID), its clock client and its
// status broadcaster (both always in domain 0). With the messaging domain at
// 0, domain 0 holds 124 / 3 = 41 models (one index stays free); with it
// moved, domain 0 holds two participants per model, 124 / 2 = 62 models,
// while the messaging domain holds one per model.
//
// Each case runs in a network namespace of its own, so that the models of
// other tests (which all use domain 0) take no index from it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PeerProcess.h"
#include "TestModelSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

using std::chrono::milliseconds;

const char kTask[] = "7c2d9e41-5b3a-4f60-8d17-2e9a4c6b1f08";
const int kIndexes = 124;  // participant indexes 0 to 123 of one domain on one host

// The loopback up, with the multicast routes the participants announce on.
bool loopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_MULTICAST);
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    rtentry route;
    std::memset(&route, 0, sizeof route);
    auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    dst->sin_family = AF_INET;
    dst->sin_addr.s_addr = htonl(0xE0000000u);
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    mask->sin_family = AF_INET;
    mask->sin_addr.s_addr = htonl(0xF0000000u);
    route.rt_flags = RTF_UP;
    char dev[] = "lo";
    route.rt_dev = dev;
    ok = ok && ::ioctl(s, SIOCADDRT, &route) == 0;
    ::close(s);
    return ok;
}

// Whether the unicast port of index p of domain d can be bound on 127.0.0.1.
bool indexFree(int domain, int p)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(7410 + 250 * domain + 2 * p));
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// The join result a model printed ("join N" at the end of a line: the DDS
// log's colour codes may come before it), -1 while there is none.
int joinResult(const modelprocess::TestModelProcess& m)
{
    std::istringstream out(telecomtest::readFile(m.dir() + "/stdout.txt"));
    std::string line;
    while (std::getline(out, line)) {
        const size_t at = line.rfind("join ");
        int code = -1;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "join %d", &code) == 1) return code;
    }
    return -1;
}

struct Outcome {
    int joined = 0;
    int refused = 0;        // failed with 5 and said why
    int other = 0;          // anything else, or no answer while the others still moved
    int indexesLeft = 0;    // indexes of domain 0 and of the messaging domain still taken after the models died
};

// The answers so far and the bytes the models yet to answer have written to
// their output and logs: it grows while any of them makes headway, also
// before the first answer (what the joined ones write after does not count).
long long progress(const std::vector<std::unique_ptr<modelprocess::TestModelProcess>>& models,
                   const std::vector<int>& result, size_t answered)
{
    long long n = static_cast<long long>(answered);
    struct stat st;
    for (size_t i = 0; i < models.size(); ++i)
        for (const char* f : {"/stdout.txt", "/logs/omk_test_model.log"})
            if (result[i] < 0 && ::stat((models[i]->dir() + f).c_str(), &st) == 0) n += st.st_size;
    return n;
}

// What the child tells the parent: a byte for each model that answered (the
// parent's wait is bounded by them), then the outcome after its mark.
const char kAnswered = 'a';
const char kOutcome = 'o';

// In the child, in its own network namespace: models of a task nobody
// serves, started at once; each says how its join went, the joined ones
// stay until they are killed. The models make their participants one at a
// time (a claim of the host), so the last answers come long after the first
// on a busy machine: the wait goes on while any model moves.
Outcome startAtOnce(const std::string& dir, int models, int messagingDomain, int toParent)
{
    Outcome o;
    const std::string ini = "[Log]\nMaxLevel = 3\nToConsole = false\n[Domain]\nID = " +
                            std::to_string(messagingDomain) + "\nLocalAddress = 127.0.0.1\n";
    std::vector<std::unique_ptr<modelprocess::TestModelProcess>> started;
    for (int i = 0; i < models; ++i) {
        const std::string name = "crowd_" + std::to_string(i);
        started.emplace_back(new modelprocess::TestModelProcess(dir + "/" + name, ini,
                                                                modelprocess::modelConfig(kTask, name)));
    }
    std::vector<int> result(started.size(), -1);
    size_t answered = 0;
    for (omktest::StallWatch watch; answered < started.size() && watch.moving(progress(started, result, answered));) {
        for (size_t i = 0; i < started.size(); ++i) {
            if (result[i] >= 0) continue;
            result[i] = joinResult(*started[i]);
            if (result[i] >= 0) {
                ++answered;
                if (::write(toParent, &kAnswered, 1) != 1) return o;
            }
        }
        if (answered < started.size()) std::this_thread::sleep_for(milliseconds(20));
    }
    for (size_t i = 0; i < started.size(); ++i) {
        const int r = result[i];
        const std::string log = telecomtest::readFile(started[i]->dir() + "/logs/omk_test_model.log");
        if (r == 0) {
            ++o.joined;
        } else if (r == 5 && log.find("没有空闲的参与者索引（no free participant index）") != std::string::npos) {
            ++o.refused;
        } else {
            ++o.other;
        }
    }
    // A dead model gives its indexes back.
    for (auto& m : started) ::kill(m->pid(), SIGKILL);
    for (auto& m : started) m->reap(omktest::kStallLimit);
    for (int p = 0; p < kIndexes; ++p) {
        if (!indexFree(0, p)) ++o.indexesLeft;
        if (messagingDomain != 0 && !indexFree(messagingDomain, p)) ++o.indexesLeft;
    }
    return o;
}

// The outcome of models started at once in a namespace of their own.
void expectCapacity(int models, int messagingDomain, int capacity)
{
    if (!omktest::inIsolatedNetwork()) GTEST_SKIP() << "needs the loopback-only namespace of scripts/run-tests";
    telecomtest::Folder dir;
    omktest::PeerProcess child;
    ASSERT_TRUE(child.start([&](const omktest::PeerProcess::Channel& c) {
        if (::unshare(CLONE_NEWNET) != 0) return 77;
        if (!loopbackUp()) return 78;
        const Outcome o = startAtOnce(dir.path, models, messagingDomain, c.out);
        return ::write(c.out, &kOutcome, 1) == 1 && ::write(c.out, &o, sizeof o) == static_cast<ssize_t>(sizeof o)
                   ? 0
                   : 1;
    }));
    // The child gives up once its models stand still; this side once the
    // child does (it may kill and reap them all, and count the indexes).
    Outcome o;
    int answers = 0;
    bool marked = false;
    size_t got = 0;
    for (omktest::StallWatch watch(2 * omktest::kStallLimit); got < sizeof o && watch.moving(answers + got);) {
        pollfd p{child.channel().in, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1) continue;
        ssize_t n = 0;
        if (!marked) {
            char k = 0;
            n = ::read(child.channel().in, &k, 1);
            if (n == 1 && k == kAnswered) ++answers;
            if (n == 1 && k == kOutcome) marked = true;
            if (n == 1 && k != kAnswered && k != kOutcome) break;
        } else {
            n = ::read(child.channel().in, reinterpret_cast<char*>(&o) + got, sizeof o - got);
            if (n > 0) got += static_cast<size_t>(n);
        }
        if (n <= 0) break;
    }
    const int code = child.reap(omktest::kStallLimit);
    if (code == 77) GTEST_SKIP() << "no network namespace can be made here";
    ASSERT_EQ(0, code) << "the namespace's loopback could not be set up (78) or the outcome not told";
    ASSERT_EQ(sizeof o, got);
    EXPECT_EQ(models, answers) << "models that told how their join went";
    EXPECT_EQ(capacity, o.joined);
    EXPECT_EQ(models - capacity, o.refused) << "refused with 5 and the record of the full domain";
    EXPECT_EQ(0, o.other);
    EXPECT_EQ(0, o.indexesLeft) << "indexes still taken once every model died";
}

}  // namespace

TEST(ModelsPerHost, FiftyModelsStartedAtOnceLeaveFortyOneJoined)
{
    expectCapacity(50, 0, kIndexes / 3);
}

TEST(ModelsPerHost, WithTheMessagingDomainMovedSixtyFourLeaveSixtyTwoJoined)
{
    expectCapacity(64, 2, kIndexes / 2);
}
