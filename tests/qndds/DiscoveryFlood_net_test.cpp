// A stepping task beside discovery floods: the stand-in task server forces
// two model processes through a paced ring while this process, as a hostile
// peer on the same network would,
//  - replays one captured participant announcement under 10,000 forged GUID
//    prefixes, re-sent every second, or
//  - announces 10,000 writers on distinct topics as one forged peer, then
//    deletes them, or
//  - replays the announcement under 10,000 forged prefixes, each followed by
//    a HEARTBEAT of the forged participant's publications writer (it speaks),
// in DDS domain 0, where every model's clock client and status broadcaster
// listen. Each model goes on stepping during the flood, its resident memory
// grows by less than 64 MB, and once the forged lease has passed after the
// flood ends (with the builtin readers' purge of what was removed) it is
// back within 10 % of where it started; the task ends with "all answers as
// expected". The step rates before and during the flood are printed
// (bench/DiscoveryFlood_bench gives their ratio). The test runs in a network namespace of its own:
// no other test hears the flood, and the flood meets no other test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuiltinQoS.h"
#include "ChildProcessSupport.h"
#include "DiscoveredWriterData.h"
#include "DomainParticipantFactoryImpl.h"
#include "FactorySupport.h"
#include "PeerProcess.h"
#include "QNSedp.h"
#include "QNSedpRemote.h"
#include "RtpsMessageBuilder.h"
#include "SPDPParticipantData.h"
#include "TestTimeouts.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Bytes = std::vector<QN_UINT8>;

const char kTask[] = "5E1F0B7C-3D2A-4C6B-9E8F-0F100DF100D0";
const unsigned kMessageDomain = 61;
const unsigned kDataDomain = 62;
const unsigned kSpdpPort = 7400;  // domain 0's discovery group port
const char kGroup[] = "239.255.0.1";
const QN_UINT32 kLeaseMs = 3000;  // the forged announcements' lease
const unsigned kForged = 10000;
const milliseconds kRound(1000);  // the flood re-sends every forged record this often
const milliseconds kFlood(6000);
// Steps each model makes during the flood at least (an idle machine makes
// thirty times as many in its six rounds).
const long long kFloodSteps = 100;
const milliseconds kBaseline(2000);
// A step takes at least this long: the run's length in steps is known from
// the time the test needs (baseline, flood, recovery, with room to spare).
const long long kPaceUs = 2000;
const int kSteps = 9000;
const long kGrowthLimitKb = 64 * 1024;
// Under ThreadSanitizer a process's resident size holds the shadow of every
// page it touched, kept after the heap gave the page back: it tells nothing
// of what the library holds. The other builds hold the memory bounds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kMemoryShows = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kMemoryShows = false;
#else
constexpr bool kMemoryShows = true;
#endif
#else
constexpr bool kMemoryShows = true;
#endif
// The builtin readers purge what a removal left within two of their
// one-second checks; the memory goes back a moment after.
const milliseconds kPurge(2500);

double secondsOf(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// ---- the test's own network: loopback with multicast ----

bool ownNetwork(std::string* why)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        *why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    std::strcpy(ifr.ifr_name, "lo");
    bool ok = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_MULTICAST;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    rtentry rt;
    std::memset(&rt, 0, sizeof rt);
    sockaddr_in* dst = reinterpret_cast<sockaddr_in*>(&rt.rt_dst);
    dst->sin_family = AF_INET;
    dst->sin_addr.s_addr = inet_addr("224.0.0.0");
    sockaddr_in* mask = reinterpret_cast<sockaddr_in*>(&rt.rt_genmask);
    mask->sin_family = AF_INET;
    mask->sin_addr.s_addr = inet_addr("240.0.0.0");
    rt.rt_flags = RTF_UP;
    char dev[] = "lo";
    rt.rt_dev = dev;
    ok = ok && ::ioctl(s, SIOCADDRT, &rt) == 0;
    if (!ok) *why = std::string("loopback set-up: ") + std::strerror(errno);
    if (s >= 0) ::close(s);
    return ok;
}

// ---- sockets ----

// The discovery port at an address (network order).
sockaddr_in portAt(in_addr_t address)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(kSpdpPort);
    a.sin_addr.s_addr = address;
    return a;
}

class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        const int size = 8 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        in_addr lo;
        lo.s_addr = inet_addr("127.0.0.1");
        ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
    }
    ~Socket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // On the discovery group's port, beside the participants there.
    bool joinGroup() { return joinGroupAt(htons(kSpdpPort)); }
    // On another domain's group port (network order).
    bool joinGroupAt(QN_UINT16 port)
    {
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = portAt(htonl(INADDR_ANY));
        a.sin_port = port;
        ip_mreq m;
        m.imr_multiaddr.s_addr = inet_addr(kGroup);
        m.imr_interface.s_addr = inet_addr("127.0.0.1");
        return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
               ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
    }
    // The next datagram within the limit; false when none came.
    bool receive(Bytes* into, milliseconds limit)
    {
        timeval tv = {static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        into->resize(65536);
        const ssize_t n = ::recv(m_fd, into->data(), into->size(), 0);
        into->resize(n > 0 ? static_cast<size_t>(n) : 0);
        return n > 0;
    }
    void send(const Bytes& b, const sockaddr_in& to)
    {
        ::sendto(m_fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int m_fd;
};

sockaddr_in group()
{
    return portAt(inet_addr(kGroup));
}

// ---- announcements on the wire ----

QN_UINT16 u16(const Bytes& b, size_t at, bool little)
{
    return little ? QN_UINT16(b[at] | b[at + 1] << 8) : QN_UINT16(b[at] << 8 | b[at + 1]);
}

// A DATA(p) with data under "RTPS": its sender and where its serialized
// participant data lies.
struct Announced {
    GuidPrefix_t prefix;
    size_t payload = 0, end = 0;
    bool little = true;
};

bool announcement(const Bytes& m, Announced* a)
{
    if (m.size() < 20 || std::memcmp(m.data(), "RTPS", 4) != 0) return false;
    std::memcpy(&a->prefix, m.data() + 8, sizeof a->prefix);
    for (size_t at = 20; at + 24 <= m.size();) {
        const QN_UINT8 id = m[at], flags = m[at + 1];
        const bool little = (flags & 1) != 0;
        const size_t next = at + 4 + u16(m, at + 2, little);
        if (next > m.size()) return false;
        static const QN_UINT8 participantWriter[4] = {0x00, 0x01, 0x00, 0xC2};
        if (id == 0x15 && (flags & 0x04) != 0 && std::memcmp(&m[at + 12], participantWriter, 4) == 0) {
            size_t p = at + 8 + u16(m, at + 6, little);
            if ((flags & 0x02) != 0) {
                while (p + 4 <= next && u16(m, p, little) != 0x0001) p += 4 + u16(m, p + 2, little);
                p += 4;
            }
            if (p + 4 > next) return false;
            a->little = m[p + 1] == 0x03;
            a->payload = p + 4;
            a->end = next;
            return true;
        }
        if (next == at + 4) return false;
        at = next;
    }
    return false;
}

// The metatraffic unicast UDP addresses the announcement gives.
std::vector<sockaddr_in> metatrafficOf(const Bytes& m, const Announced& a)
{
    std::vector<sockaddr_in> to;
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, true, nullptr);
    Bytes body(m.begin() + a.payload, m.begin() + a.end);
    MessageBlock mb;
    MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(body.data()), QN_UINT32(body.size()), nullptr, false);
    mb.m_wrPtr = QN_UINT32(body.size());
    if (s && SPDPParticipantDataDeserialize(s, &mb, a.little, nullptr) == 0) {
        const LocatorList_t& l = s->m_rtpsData.m_locaInfo.m_metaUnicastAddrs;
        for (QN_UINT32 i = 0; i < l.m_size; i++) {
            const Locator_t* loc = LocatorListConstAt(&l, i);
            if (loc->kind != LOCATOR_KIND_UDPv4) continue;
            sockaddr_in x;
            std::memset(&x, 0, sizeof x);
            x.sin_family = AF_INET;
            x.sin_port = htons(QN_UINT16(loc->port));
            std::memcpy(&x.sin_addr, loc->address + 12, 4);
            to.push_back(x);
        }
    }
    if (s) SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    return to;
}

// The announcement of another participant: every copy of the sender's
// prefix (header, participant GUID, key hash) becomes the forged one.
Bytes forgedAs(const Bytes& captured, const GuidPrefix_t& from, const GuidPrefix_t& to)
{
    Bytes f = captured;
    for (size_t k = 0; k + sizeof from <= f.size(); k++)
        if (std::memcmp(&f[k], &from, sizeof from) == 0) std::memcpy(&f[k], &to, sizeof to);
    return f;
}

GuidPrefix_t forgedPrefix(const GuidPrefix_t& captured, QN_UINT32 i)
{
    GuidPrefix_t p = captured;
    p.m_processId = 0xF100D000u ^ (i >> 16);
    p.m_participantId = 0x40000000u | i;
    return p;
}

// The participant whose announcement the floods replay: made in a child (this
// process makes no DDS entity, so that its forks stay clean), with the short
// lease; deleted once captured, so its addresses are unused ports.
bool captureAnnouncement(Socket& listener, Bytes* captured, GuidPrefix_t* prefix, unsigned domain = 0)
{
    omktest::PeerProcess source;
    if (!source.start([domain](const omktest::PeerProcess::Channel& ch) {
            DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("discovery-flood-source");
            DDS_DomainParticipantQos q;
            if (!f || DDS_DefaultDomainParticipantQosInitial(&q) != 0) return 1;
            q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(1000);
            q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(kLeaseMs);
            DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, domain, &q, nullptr, 0);
            DDS_DomainParticipantQosDestroy(&q);
            if (!dp) return 1;
            ch.expect('q', omktest::kStallLimit);
            DomainParticipantFactoryDeleteParticipant(f, dp);
            DomainParticipantFactoryFinalizeInstance();
            return 0;
        }))
        return false;
    bool got = false;
    Bytes m;
    for (const Clock::time_point by = Clock::now() + omktest::kStallLimit; !got && Clock::now() < by;) {
        Announced a;
        if (listener.receive(&m, milliseconds(200)) && announcement(m, &a)) {
            *captured = m;
            *prefix = a.prefix;
            got = true;
        }
    }
    source.channel().send('q');
    const int rc = source.reap(omktest::kStallLimit);
    return rc == 0 && got;
}

// ---- the task ----

long rssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path);
    f << text;
    return bool(f);
}

// A program started in a folder of its own, its output in "out" there; killed
// and reaped at the latest when this goes.
class Program {
public:
    Program(const std::string& dir, const std::vector<std::string>& args) : m_dir(dir)
    {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(dir.c_str()) != 0) _exit(120);
            ::setenv("HOME", dir.c_str(), 1);
            ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
#if defined(__SANITIZE_ADDRESS__)
            // The sanitizer's quarantine keeps freed memory, and it gives pages
            // back to the system on a period of its own: both would hide what
            // the library gives back.
            const char* given = ::getenv("ASAN_OPTIONS");
            const std::string options = std::string(given ? given : "") +
                                        ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
                                        ":allocator_release_to_os_interval_ms=100";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
            ::execv(argv[0], argv.data());
            _exit(121);
        }
    }
    ~Program() { reap(milliseconds(0)); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    // The exit status; -1 when it had to be killed.
    int reap(milliseconds limit)
    {
        if (m_pid > 0) {
            int status = 0;
            m_code = childtest::reapWithin(m_pid, &status, limit) == m_pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                                                : -1;
            m_pid = -1;
        }
        return m_code;
    }
    std::string output() const { return readFile(m_dir + "/out"); }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_code = -1;
};

std::string iniText()
{
    return "[Log]\nMaxLevel = 2\nToConsole = false\n[Domain]\nID = " + std::to_string(kMessageDomain) +
           "\nLocalAddress = 127.0.0.1\n[Address]\nDefault = 127.0.0.1\n[RawDataTransfer:100]\nID = " +
           std::to_string(kDataDomain) + "\n";
}

// A model's progress file, mapped: steps taken and the time of the last.
class Progress {
public:
    explicit Progress(const std::string& path) : m_path(path) {}
    ~Progress()
    {
        if (m_map != nullptr) ::munmap(m_map, 2 * sizeof(long long));
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    long long steps()
    {
        if (m_map == nullptr) {
            const int fd = ::open(m_path.c_str(), O_RDONLY);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= (off_t)(2 * sizeof(long long))) {
                void* p = ::mmap(nullptr, 2 * sizeof(long long), PROT_READ, MAP_SHARED, fd, 0);
                m_map = p == MAP_FAILED ? nullptr : static_cast<long long*>(p);
            }
            if (fd >= 0) ::close(fd);
            if (m_map == nullptr) return 0;
        }
        return __atomic_load_n(&m_map[0], __ATOMIC_ACQUIRE);
    }

private:
    std::string m_path;
    long long* m_map = nullptr;
};

// The stand-in and two paced models over a ring, in folders of their own.
class Task {
public:
    explicit Task(const std::string& root, int steps = kSteps)
    {
        std::error_code ec;
        for (const char* d : {"/server/config", "/m0/config", "/m1/config"})
            std::filesystem::create_directories(root + d, ec);
        bool ok = !ec && writeFile(root + "/server/config/config.ini", iniText());
        for (int i = 0; i < 2 && ok; i++) {
            const std::string dir = root + "/m" + std::to_string(i);
            ok = writeFile(dir + "/config/config.ini", iniText()) &&
                 writeFile(dir + "/ModelConfig.xml", "<model><instance name=\"m" + std::to_string(i) +
                                                         "\"></instance><task uuid=\"" + kTask +
                                                         "\" name=\"flood\" time_step=\"1\" join_wait_time=\"0\" "
                                                         "passive=\"1\"/></model>");
            m_progress.emplace_back(new Progress(dir + "/progress"));
            m_models.emplace_back(new Program(dir, {FLOOD_MODEL_EXE, dir + "/ModelConfig.xml", "task_end",
                                                    dir + "/progress", std::to_string(kPaceUs)}));
        }
        m_server.reset(new Program(root + "/server",
                                   {TASKSERVER_EXE, std::string("--task=") + kTask, "--models=2",
                                    "--steps=" + std::to_string(steps), "--step-ms=1", "--wire=ring", "--quiet",
                                    "--join-ms=" + std::to_string(omktest::kRunLimit.count() / 4)}));
        m_ok = ok;
    }
    bool ok() const { return m_ok; }
    long long steps(int i) { return m_progress[i]->steps(); }
    long rss(int i) const { return rssKb(m_models[i]->pid()); }
    Program& server() { return *m_server; }
    Program& model(int i) { return *m_models[i]; }

private:
    bool m_ok = false;
    std::vector<std::unique_ptr<Progress>> m_progress;
    std::vector<std::unique_ptr<Program>> m_models;
    std::unique_ptr<Program> m_server;
};

// The models' steps and memory over time.
struct Sample {
    Clock::time_point at;
    long long steps[2];
    long rss[2];
};

class Record {
public:
    explicit Record(Task& task) : m_task(task) {}
    void take()
    {
        Sample s;
        s.at = Clock::now();
        for (int i = 0; i < 2; i++) {
            s.steps[i] = m_task.steps(i);
            s.rss[i] = m_task.rss(i);
        }
        m_samples.push_back(s);
    }
    const Sample& last() const { return m_samples.back(); }
    // Steps per second of model i between the samples nearest the two times.
    double rate(int i, Clock::time_point from, Clock::time_point to) const
    {
        const Sample& a = nearest(from);
        const Sample& b = nearest(to);
        const double t = secondsOf(b.at - a.at);
        return t > 0 ? double(b.steps[i] - a.steps[i]) / t : 0.0;
    }
    long maxRss(int i, Clock::time_point from) const
    {
        long m = 0;
        for (const Sample& s : m_samples)
            if (s.at >= from) m = std::max(m, s.rss[i]);
        return m;
    }

private:
    const Sample& nearest(Clock::time_point t) const
    {
        const Sample* best = &m_samples.front();
        for (const Sample& s : m_samples)
            if (std::abs(secondsOf(s.at - t)) < std::abs(secondsOf(best->at - t))) best = &s;
        return *best;
    }
    Task& m_task;
    std::vector<Sample> m_samples;
};

// What a flood sends: once before it begins, each round, and once when it ends.
struct Flood {
    std::function<void(Socket&)> begin;
    std::function<void(Socket&, Record&)> round;  // samples the record as it goes
    std::function<void(Socket&)> end;
    // After the end, until the memory is back (a peer that stays).
    std::function<void(Socket&)> recovering;
};

// Runs the task beside the flood and checks that the clock went on, the
// memory and the task's result.
void runBeside(Socket& listener, const std::function<Flood(const std::map<std::string, std::vector<sockaddr_in>>&)>& make,
               const std::string& tag, int steps = kSteps)
{
    const std::string root = omktest::makeTempDir("discovery-flood-" + tag);
    Task task(root, steps);
    ASSERT_TRUE(task.ok());
    // Every participant of the task announces itself on the group it joins.
    std::map<std::string, std::vector<sockaddr_in>> heard;
    auto listen = [&](milliseconds limit) {
        Bytes m;
        for (const Clock::time_point by = Clock::now() + limit; Clock::now() < by;) {
            Announced a;
            if (listener.receive(&m, milliseconds(20)) && announcement(m, &a))
                heard[std::string(reinterpret_cast<const char*>(&a.prefix), sizeof a.prefix)] = metatrafficOf(m, a);
        }
    };
    Record record(task);
    const Clock::time_point joinBy = Clock::now() + omktest::kRunLimit / 2;
    while ((task.steps(0) < 100 || task.steps(1) < 100) && Clock::now() < joinBy) listen(milliseconds(100));
    ASSERT_GE(task.steps(0), 100) << task.server().output() << task.model(0).output();
    ASSERT_GE(task.steps(1), 100) << task.server().output() << task.model(1).output();
    // Before: the rate and the memory the models step with.
    const Clock::time_point before = Clock::now();
    record.take();
    while (Clock::now() - before < kBaseline) {
        listen(milliseconds(100));
        record.take();
    }
    const Sample start = record.last();
    Socket out;
    Flood flood = make(heard);
    const Clock::time_point floodStart = Clock::now();
    if (flood.begin) flood.begin(out);
    // Its rounds, and on a machine too busy for the models to make their
    // steps in them, more rounds until they have: the clock goes on beside
    // the flood however slowly, and stands still for the stall limit only
    // when the flood has stopped it.
    auto during = [&](int i) { return record.last().steps[i] - start.steps[i]; };
    omktest::StallWatch stepping;
    while (Clock::now() - floodStart < kFlood ||
           ((during(0) < kFloodSteps || during(1) < kFloodSteps) &&
            stepping.moving(record.last().steps[0] + record.last().steps[1])))
        flood.round(out, record);
    if (flood.end) flood.end(out);
    const Clock::time_point floodEnd = Clock::now();
    record.take();
    const Sample atEnd = record.last();
    // After: back within 10 % of the start once the forged lease has passed
    // and the builtin readers have purged what it removed. How soon depends
    // on how busy the machine is: the wait goes on while the memory still
    // falls, and ends with the models (whose task runs long enough).
    const Clock::time_point dueBy = floodEnd + milliseconds(kLeaseMs) + kPurge + omktest::kPromptLimit;
    auto alive = [](const Sample& s) { return s.rss[0] >= 0 && s.rss[1] >= 0; };
    auto back = [&](const Sample& s) {
        for (int i = 0; i < 2; i++)
            if (s.rss[i] < 0 || s.rss[i] > start.rss[i] + start.rss[i] / 10) return false;
        return true;
    };
    long lowest = record.last().rss[0] + record.last().rss[1];
    omktest::StallWatch falling;
    Clock::time_point lastRecover = Clock::now();
    while (kMemoryShows && !back(record.last()) && alive(record.last()) &&
           (Clock::now() < dueBy || falling.moving(lowest))) {
        if (flood.recovering && Clock::now() - lastRecover >= kRound) {
            flood.recovering(out);
            lastRecover = Clock::now();
        }
        std::this_thread::sleep_for(milliseconds(50));
        record.take();
        lowest = std::min(lowest, record.last().rss[0] + record.last().rss[1]);
    }
    const Sample after = record.last();
    const double backIn = secondsOf(after.at - floodEnd);
    const int serverCode = task.server().reap(omktest::kRunLimit);
    const std::string serverOut = task.server().output();
    EXPECT_EQ(0, serverCode) << serverOut;
    EXPECT_NE(std::string::npos, serverOut.find("all answers as expected")) << serverOut;
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(0, task.model(i).reap(omktest::kStallLimit)) << task.model(i).output();
        // The rates are figures of this machine at this moment: printed (the
        // benchmark DiscoveryFlood_bench gives their ratio), not held to one.
        const double rateBefore = record.rate(i, before, floodStart);
        const double rateDuring = record.rate(i, floodStart, floodEnd);
        const double rateAfter = record.rate(i, floodEnd, after.at);
        const long growth = record.maxRss(i, floodStart) - start.rss[i];
        std::printf("model %d: %.0f steps/s before, %.0f during the flood (%lld steps in %.1f s), %.0f after; %ld kB "
                    "at the start, %+ld kB at most, %ld kB %.1f s after the flood\n",
                    i, rateBefore, rateDuring, atEnd.steps[i] - start.steps[i], secondsOf(floodEnd - floodStart),
                    rateAfter, start.rss[i], growth, after.rss[i], backIn);
        EXPECT_GE(atEnd.steps[i] - start.steps[i], kFloodSteps) << "model " << i << ": the flood stopped its clock";
        if (!kMemoryShows) continue;
        EXPECT_LT(growth, kGrowthLimitKb) << "model " << i;
        EXPECT_GE(after.rss[i], 0) << "model " << i << " ended before its memory was back";
        EXPECT_LE(after.rss[i], start.rss[i] + start.rss[i] / 10)
            << "model " << i << " " << backIn << " s after the flood";
    }
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root, ec);
}

// Makes the n sends spread over about half a round, sampling as it goes.
void spreadSends(size_t n, const std::function<void(size_t)>& send, Record& record)
{
    const Clock::time_point roundStart = Clock::now();
    const size_t chunk = std::max<size_t>(1, n / 20);
    for (size_t k = 0; k < n; k++) {
        send(k);
        if ((k + 1) % chunk == 0) {
            record.take();
            std::this_thread::sleep_for(milliseconds(kRound.count() / 40));
        }
    }
    while (Clock::now() - roundStart < kRound) {
        std::this_thread::sleep_for(milliseconds(50));
        record.take();
    }
}

// Sends the datagrams spread over about half a round, sampling as it goes.
void spread(Socket& out, const std::vector<Bytes>& datagrams, const std::vector<sockaddr_in>& to, Record& record)
{
    spreadSends(datagrams.size() * to.size(), [&](size_t k) { out.send(datagrams[k / to.size()], to[k % to.size()]); },
                record);
}

class DiscoveryFlood : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!ownNetwork(&why)) GTEST_SKIP() << "no network namespace of its own: " << why;
        // Made in the new namespace: a socket belongs to the one it was made in.
        m_socket.reset(new Socket());
        ASSERT_TRUE(m_listener().joinGroup());
        ASSERT_TRUE(captureAnnouncement(m_listener(), &m_captured, &m_source));
    }
    Socket& m_listener() { return *m_socket; }
    std::unique_ptr<Socket> m_socket;
    Bytes m_captured;
    GuidPrefix_t m_source;
};

}  // namespace

TEST_F(DiscoveryFlood, TenThousandForgedParticipantsNeitherStopTheClockNorKeepTheMemory)
{
    std::vector<Bytes> forged;
    for (QN_UINT32 i = 0; i < kForged; i++) forged.push_back(forgedAs(m_captured, m_source, forgedPrefix(m_source, i)));
    runBeside(
        m_listener(),
        [&](const std::map<std::string, std::vector<sockaddr_in>>&) {
            Flood f;
            f.round = [&](Socket& out, Record& record) { spread(out, forged, {group()}, record); };
            return f;
        },
        "participants");
}

namespace {

const EntityId_t kPubWriter = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER;
const EntityId_t kPubReader = ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER;

GUID_t floodWriter(const GuidPrefix_t& peer, QN_UINT32 i)
{
    GUID_t g = {peer, {{QN_UINT8(i >> 16), QN_UINT8(i >> 8), QN_UINT8(i)}, 0x03}};
    return g;
}

// A DATA of the peer's publications writer, little-endian.
Data publication(QN_UINT8 flags, QN_UINT32 seq)
{
    Data d;
    std::memset(&d, 0, sizeof d);
    ParameterListInit(&d.m_inlineQos);
    d.m_header = {DATA, QN_UINT8(0x01 | flags), 0};
    d.m_readerId = kPubReader;
    d.m_writerId = kPubWriter;
    d.m_writerSN = {0, seq};
    return d;
}

// DATA(w) of writer i on topic "flood_topic_<i>", as the peer's publications
// writer sends it (sequence number i + 1).
Bytes writerData(const GuidPrefix_t& peer, QN_UINT32 i)
{
    const GUID_t g = floodWriter(peer, i);
    DiscoveredWriterData* w = DiscoveredWriterDataCreateSample(nullptr, true, nullptr);
    const std::string topic = "flood_topic_" + std::to_string(i);
    EXPECT_EQ(0, DiscoveredWriterDataInitial(w, &g, &DEFAULT_BUILTIN_PUBLISHER_QOS, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS,
                                             &DEFAULT_BUILTIN_TOPIC_QOS, topic.c_str(), "DDS_Bytes"));
    std::vector<QN_INT8> body(4096);
    MessageBlock mb;
    MessageBlockInit(&mb, body.data(), QN_UINT32(body.size()), nullptr, false);
    EXPECT_EQ(0, DiscoveredWriterDataSerialize(w, &mb, true, nullptr));
    DiscoveredWriterDataDestroySample(nullptr, w, nullptr);
    Data d = publication(DATA_FLAG_DATA, i + 1);
    DataSetPayloadSize(&d, 4 + mb.m_wrPtr);
    rtpsmsg::Msg m("RTPS", VENDORID_QN, peer);
    m.put([&](MessageBlock* to) { DataSerialize(&d, to); });
    m.raw({0x00, 0x03, 0x00, 0x00});
    m.raw(Bytes(body.begin(), body.begin() + mb.m_wrPtr));
    return Bytes(m.b.begin() + 20, m.b.end());
}

// The writer's deletion: DATA without data, its key hash, disposed and
// unregistered (sequence number first + i + 1).
Bytes writerGone(const GuidPrefix_t& peer, QN_UINT32 i, QN_UINT32 first)
{
    const GUID_t g = floodWriter(peer, i);
    Data d = publication(DATA_FLAG_INLINEQOS, first + i + 1);
    const QN_UINT32 status = 3;  // in host order: the list keeps it big-endian
    ParameterListInsert(&d.m_inlineQos, 0x0070, 16, &g);
    ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &status);
    ParameterListInsert(&d.m_inlineQos, 0x0001, 0, nullptr);
    DataSetPayloadSize(&d, 0);
    rtpsmsg::Msg m("RTPS", VENDORID_QN, peer);
    m.put([&](MessageBlock* to) { DataSerialize(&d, to); });
    ParameterListClearList(&d.m_inlineQos);
    return Bytes(m.b.begin() + 20, m.b.end());
}

Bytes heartbeat(const GuidPrefix_t& peer, QN_UINT32 last, QN_UINT32 count)
{
    Heartbeat hb = {{HEARTBEAT, 0x01, 28}, kPubReader, kPubWriter, {0, 1}, {0, last}, count};
    rtpsmsg::Msg m("RTPS", VENDORID_QN, peer);
    m.put([&](MessageBlock* to) { HBSerialize(&hb, to); });
    return m.b;
}

// The metatraffic addresses of every participant heard but the deleted source.
std::shared_ptr<std::vector<sockaddr_in>> peersHeard(const std::map<std::string, std::vector<sockaddr_in>>& heard,
                                                     const GuidPrefix_t& source)
{
    auto to = std::make_shared<std::vector<sockaddr_in>>();
    for (const auto& h : heard)
        if (std::memcmp(h.first.data(), &source, sizeof source) != 0) to->insert(to->end(), h.second.begin(), h.second.end());
    EXPECT_GE(to->size(), 4u) << "the two models' participants of domain 0 at least";
    return to;
}

// Submessages packed into messages of the peer of up to 32 KB each.
std::vector<Bytes> packed(const GuidPrefix_t& peer, const std::vector<Bytes>& submessages)
{
    std::vector<Bytes> out;
    const Bytes header = rtpsmsg::Msg("RTPS", VENDORID_QN, peer).b;
    for (const Bytes& s : submessages) {
        if (out.empty() || out.back().size() + s.size() > 32768) out.push_back(header);
        out.back().insert(out.back().end(), s.begin(), s.end());
    }
    return out;
}

}  // namespace

TEST_F(DiscoveryFlood, TenThousandRemoteWritersNeitherStopTheClockNorKeepTheMemory)
{
    ASSERT_EQ(0, BuiltinQoSInitial());
    const GuidPrefix_t peer = forgedPrefix(m_source, 0xFFFFFu);
    const Bytes announce = forgedAs(m_captured, m_source, peer);
    std::vector<Bytes> announced, deleted;
    for (QN_UINT32 i = 0; i < kForged; i++) {
        announced.push_back(writerData(peer, i));
        deleted.push_back(writerGone(peer, i, kForged));
    }
    const std::vector<Bytes> writers = packed(peer, announced), gone = packed(peer, deleted);
    QN_UINT32 beats = 0;
    runBeside(
        m_listener(),
        [&](const std::map<std::string, std::vector<sockaddr_in>>& heard) {
            // Every participant heard so far but the deleted source gets the peer's endpoint discovery.
            auto to = peersHeard(heard, m_source);
            Flood f;
            f.begin = [&, to](Socket& out) {
                // Associated first, so that its endpoint discovery is taken.
                for (int k = 0; k < 3; k++) {
                    out.send(announce, group());
                    std::this_thread::sleep_for(milliseconds(100));
                }
            };
            f.round = [&, to](Socket& out, Record& record) {
                out.send(announce, group());
                std::vector<Bytes> all = writers;
                all.push_back(heartbeat(peer, kForged, ++beats));
                spread(out, all, *to, record);
            };
            f.end = [&, to](Socket& out) {
                for (const Bytes& d : gone)
                    for (const sockaddr_in& a : *to) out.send(d, a);
                for (const sockaddr_in& a : *to) out.send(heartbeat(peer, 2 * kForged, ++beats), a);
            };
            // The peer stays: its writers go by their deletion, not by its lease.
            f.recovering = [&, to](Socket& out) {
                out.send(announce, group());
                for (const Bytes& d : gone)
                    for (const sockaddr_in& a : *to) out.send(d, a);
                for (const sockaddr_in& a : *to) out.send(heartbeat(peer, 2 * kForged, ++beats), a);
            };
            return f;
        },
        "writers");
}

// Each forged participant announces itself and speaks: a HEARTBEAT of its
// publications writer to every participant heard, right after its
// announcement, each round. Speaking keeps a participant in place; what one
// holds is bounded, and so is the cost of answering those dropped.
TEST_F(DiscoveryFlood, DISABLED_TenThousandForgedParticipantsThatSpeakNeitherStopTheClockNorKeepTheMemory)
{
    ASSERT_EQ(0, BuiltinQoSInitial());
    std::vector<Bytes> forged;
    std::vector<GuidPrefix_t> prefixes;
    for (QN_UINT32 i = 0; i < kForged; i++) {
        prefixes.push_back(forgedPrefix(m_source, i));
        forged.push_back(forgedAs(m_captured, m_source, prefixes.back()));
    }
    QN_UINT32 beats = 0;
    runBeside(
        m_listener(),
        [&](const std::map<std::string, std::vector<sockaddr_in>>& heard) {
            auto to = peersHeard(heard, m_source);
            Flood f;
            f.round = [&, to](Socket& out, Record& record) {
                ++beats;
                spreadSends(
                    forged.size(),
                    [&](size_t i) {
                        out.send(forged[i], group());
                        const Bytes hb = heartbeat(prefixes[i], 0, beats);
                        for (const sockaddr_in& a : *to) out.send(hb, a);
                    },
                    record);
            };
            return f;
        },
        "speaking", 3 * kSteps);
}

// ---- floods that would shut a model out of its task ----
//
// Forged participants and a peer's foreign writers fill the remote tables of
// every participant of the task (in domain 0 and in the task's messaging and
// data domains) before the task, or while the stand-in waits for a model that
// joins late. None of them speaks to the task's participants (the peer's
// writers match nothing there), so each model and the stand-in make room for
// the real peers: the task ends "all answers as expected".

namespace {

const unsigned kFloodDomains[] = {0, kMessageDomain, kDataDomain};
const unsigned kJoinForged = 600;             // more than the 512 participants kept
const QN_UINT32 kForeignWriters = 1100;       // more than the 1,024 endpoints kept
const milliseconds kJoinRound(200);           // forged announcements at 5 Hz
const int kJoinSteps = 1500;
const milliseconds kMidFlood(8000);
const milliseconds kLateAfter(4000);  // the late model starts this long after the flood ended

sockaddr_in groupOf(unsigned domain)
{
    sockaddr_in a = group();
    a.sin_port = htons(QN_UINT16(kSpdpPort + 250 * domain));
    return a;
}

// The announcement with its lease replaced (seconds).
Bytes withLease(const Bytes& captured, QN_INT32 seconds)
{
    Bytes b = captured;
    Announced a;
    if (!announcement(b, &a)) return b;
    for (size_t p = a.payload; p + 4 <= a.end;) {
        const QN_UINT16 id = u16(b, p, a.little), len = u16(b, p + 2, a.little);
        if (id == 0x0001 || p + 4 + len > a.end) break;
        if (id == 0x0002 && len == 8) {
            for (int k = 0; k < 4; k++) {
                const QN_UINT8 byte = QN_UINT8(QN_UINT32(seconds) >> (8 * k));
                b[p + 4 + (a.little ? k : 3 - k)] = byte;
                b[p + 8 + (a.little ? k : 3 - k)] = 0;
            }
        }
        p += 4 + len;
    }
    return b;
}

// The captured participant's announcement in another flood domain.
bool captureIn(unsigned domain, Bytes* captured, GuidPrefix_t* prefix)
{
    Socket listener;
    return listener.joinGroupAt(groupOf(domain).sin_port) && captureAnnouncement(listener, captured, prefix, domain);
}

// The stand-in and paced models over a ring; model i starts when asked.
class JoinTask {
public:
    JoinTask(const std::string& root, int models) : m_root(root), m_count(models)
    {
        std::error_code ec;
        std::filesystem::create_directories(root + "/server/config", ec);
        m_ok = !ec && writeFile(root + "/server/config/config.ini", iniText());
        for (int i = 0; i < models && m_ok; i++) {
            const std::string dir = root + "/m" + std::to_string(i);
            std::filesystem::create_directories(dir + "/config", ec);
            m_ok = !ec && writeFile(dir + "/config/config.ini", iniText()) &&
                   writeFile(dir + "/ModelConfig.xml", "<model><instance name=\"m" + std::to_string(i) +
                                                           "\"></instance><task uuid=\"" + kTask +
                                                           "\" name=\"flood\" time_step=\"1\" join_wait_time=\"0\" "
                                                           "passive=\"1\"/></model>");
        }
        m_models.resize(models);
    }
    bool ok() const { return m_ok; }
    void startServer()
    {
        m_server.reset(new Program(m_root + "/server",
                                   {TASKSERVER_EXE, std::string("--task=") + kTask, "--models=" + std::to_string(m_count),
                                    "--steps=" + std::to_string(kJoinSteps), "--step-ms=1", "--wire=ring", "--quiet",
                                    "--join-ms=" + std::to_string(omktest::kRunLimit.count() / 4)}));
    }
    void startModel(int i)
    {
        const std::string dir = m_root + "/m" + std::to_string(i);
        m_models[i].reset(new Program(dir, {FLOOD_MODEL_EXE, dir + "/ModelConfig.xml", "task_end", dir + "/progress",
                                            std::to_string(kPaceUs)}));
    }
    Program& server() { return *m_server; }
    Program& model(int i) { return *m_models[i]; }
    int count() const { return m_count; }
    // Waits for the stand-in and then the models; each must end well.
    void expectAnswered()
    {
        const int code = m_server->reap(omktest::kRunLimit);
        const std::string out = m_server->output();
        EXPECT_EQ(0, code) << out;
        EXPECT_NE(std::string::npos, out.find("all answers as expected")) << out;
        EXPECT_EQ(std::string::npos, out.find("did not hear")) << out;
        for (int i = 0; i < m_count; i++) {
            if (m_models[i]) {
                EXPECT_EQ(0, m_models[i]->reap(omktest::kStallLimit)) << "model " << i << m_models[i]->output();
            }
        }
    }

private:
    std::string m_root;
    int m_count;
    bool m_ok = false;
    std::unique_ptr<Program> m_server;
    std::vector<std::unique_ptr<Program>> m_models;
};

// Sends from a thread of its own until stopped: round(out) every period.
class Flooder {
public:
    Flooder(milliseconds period, std::function<void(Socket&)> round)
        : m_thread([this, period, round] {
              Socket out;
              while (!m_stop.load()) {
                  const Clock::time_point next = Clock::now() + period;
                  round(out);
                  m_rounds++;
                  std::unique_lock<std::mutex> lock(m_lock);
                  m_wake.wait_until(lock, next, [this] { return m_stop.load(); });
              }
          })
    {
    }
    ~Flooder() { stop(); }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop.store(true);
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    long rounds() const { return m_rounds.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_rounds{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// What the floods replay, per flood domain.
struct Captured {
    unsigned domain;
    Bytes announcement;
    GuidPrefix_t prefix;
};

// Every participant announcing itself in the flood domains, with its
// metatraffic unicast addresses: the foreign peer's endpoint discovery goes there.
class Heard {
public:
    Heard()
    {
        for (unsigned d : kFloodDomains) {
            m_sockets.emplace_back(new Socket());
            m_ok = m_ok && m_sockets.back()->joinGroupAt(groupOf(d).sin_port);
        }
    }
    bool ok() const { return m_ok; }
    // Takes what arrived within the limit; the addresses of those new to it.
    std::vector<sockaddr_in> listen(milliseconds limit, const std::vector<GuidPrefix_t>& ignored)
    {
        std::vector<sockaddr_in> fresh;
        Bytes m;
        for (const Clock::time_point by = Clock::now() + limit; Clock::now() < by;) {
            for (auto& s : m_sockets) {
                Announced a;
                if (!s->receive(&m, milliseconds(5)) || !announcement(m, &a)) continue;
                bool skip = false;
                for (const GuidPrefix_t& g : ignored) skip = skip || std::memcmp(&g, &a.prefix, sizeof g) == 0;
                const std::string key(reinterpret_cast<const char*>(&a.prefix), sizeof a.prefix);
                if (skip || m_known.count(key) != 0) continue;
                const std::vector<sockaddr_in> to = metatrafficOf(m, a);
                m_known[key] = to;
                fresh.insert(fresh.end(), to.begin(), to.end());
            }
        }
        return fresh;
    }
    std::vector<sockaddr_in> all() const
    {
        std::vector<sockaddr_in> to;
        for (const auto& k : m_known) to.insert(to.end(), k.second.begin(), k.second.end());
        return to;
    }

private:
    std::vector<std::unique_ptr<Socket>> m_sockets;
    std::map<std::string, std::vector<sockaddr_in>> m_known;
    bool m_ok = true;
};

class DiscoveryFloodJoin : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!ownNetwork(&why)) GTEST_SKIP() << "no network namespace of its own: " << why;
        ASSERT_EQ(0, BuiltinQoSInitial());
        for (unsigned d : kFloodDomains) {
            Captured c;
            c.domain = d;
            ASSERT_TRUE(captureIn(d, &c.announcement, &c.prefix)) << "domain " << d;
            m_captured.push_back(c);
        }
    }

    // forged participants in every flood domain, with this lease (seconds; 0 as captured)
    std::vector<std::pair<Bytes, sockaddr_in>> forgedParticipants(QN_INT32 leaseSeconds) const
    {
        std::vector<std::pair<Bytes, sockaddr_in>> all;
        for (const Captured& c : m_captured) {
            const Bytes base = leaseSeconds > 0 ? withLease(c.announcement, leaseSeconds) : c.announcement;
            for (QN_UINT32 i = 0; i < kJoinForged; i++)
                all.push_back({forgedAs(base, c.prefix, forgedPrefix(c.prefix, i)), groupOf(c.domain)});
        }
        return all;
    }

    // The foreign peer: its announcement in every flood domain (a lease of
    // weeks) and its writers' discovery, packed.
    struct Foreign {
        GuidPrefix_t peer;
        std::vector<std::pair<Bytes, sockaddr_in>> announcements;
        std::vector<Bytes> writers;
        QN_UINT32 beats = 0;
    };
    std::shared_ptr<Foreign> foreign() const
    {
        auto f = std::make_shared<Foreign>();
        f->peer = forgedPrefix(m_captured[0].prefix, 0xFFFFFu);
        for (const Captured& c : m_captured)
            f->announcements.push_back({forgedAs(withLease(c.announcement, 0x7FFFFFFF), c.prefix, f->peer),
                                        groupOf(c.domain)});
        std::vector<Bytes> announced;
        for (QN_UINT32 i = 0; i < kForeignWriters; i++) announced.push_back(writerData(f->peer, i));
        f->writers = packed(f->peer, announced);
        return f;
    }
    // The peer announces itself and tells these addresses of all its writers.
    static void tell(Socket& out, Foreign& f, const std::vector<sockaddr_in>& to)
    {
        for (const auto& a : f.announcements) out.send(a.first, a.second);
        if (to.empty()) return;
        // announced first, so that its endpoint discovery is taken
        std::this_thread::sleep_for(milliseconds(50));
        for (const sockaddr_in& a : to) {
            for (const Bytes& w : f.writers) out.send(w, a);
            out.send(heartbeat(f.peer, kForeignWriters, ++f.beats), a);
        }
    }
    std::vector<GuidPrefix_t> sources() const
    {
        std::vector<GuidPrefix_t> s;
        for (const Captured& c : m_captured) s.push_back(c.prefix);
        return s;
    }

    std::vector<Captured> m_captured;
};

}  // namespace

// forged participants re-announced at 5 Hz from before the task on.
TEST_F(DiscoveryFloodJoin, ForgedParticipantsBeforeTheTaskShutNoModelOut)
{
    const auto forged = forgedParticipants(0);
    Flooder flood(kJoinRound, [&](Socket& out) {
        for (const auto& f : forged) out.send(f.first, f.second);
    });
    // the tables of the task's participants are full from their start on
    for (const Clock::time_point by = Clock::now() + omktest::kStallLimit; flood.rounds() < 3 && Clock::now() < by;)
        std::this_thread::sleep_for(milliseconds(20));
    const std::string root = omktest::makeTempDir("discovery-flood-join-participants");
    JoinTask task(root, 2);
    ASSERT_TRUE(task.ok());
    task.startServer();
    task.startModel(0);
    task.startModel(1);
    task.expectAnswered();
    flood.stop();
    std::printf("%ld rounds of %zu forged announcements\n", flood.rounds(), forged.size());
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(root, ec);
}

// one peer tells every participant of the task of 1,100 writers from before the task on.
TEST_F(DiscoveryFloodJoin, ForeignWritersBeforeTheTaskShutNoModelOut)
{
    Heard heard;
    ASSERT_TRUE(heard.ok());
    auto peer = foreign();
    const std::string root = omktest::makeTempDir("discovery-flood-join-writers");
    JoinTask task(root, 2);
    ASSERT_TRUE(task.ok());
    // Each participant is told as soon as it is heard, and every one again
    // each second (as for one that missed it).
    const std::vector<GuidPrefix_t> ignored = sources();
    std::atomic<bool> done{false};
    std::thread listening([&] {
        Socket send;
        Clock::time_point again = Clock::now() + kRound;
        while (!done.load()) {
            const std::vector<sockaddr_in> fresh = heard.listen(milliseconds(50), ignored);
            tell(send, *peer, Clock::now() >= again ? heard.all() : fresh);
            if (Clock::now() >= again) again = Clock::now() + kRound;
        }
    });
    task.startServer();
    task.startModel(0);
    task.startModel(1);
    task.expectAnswered();
    done.store(true);
    listening.join();
    EXPECT_GE(heard.all().size(), 6u) << "the three participants of the stand-in and of each model";
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(root, ec);
}

// while the stand-in waits for a third model, 8 s of forged
// participants with a lease of weeks; the third model starts 4 s after the
// flood ended and is taken.
TEST_F(DiscoveryFloodJoin, ForgedParticipantsDuringTheJoinShutNoLateModelOut)
{
    const auto forged = forgedParticipants(0x7FFFFFFF);
    const std::string root = omktest::makeTempDir("discovery-flood-join-late");
    JoinTask task(root, 3);
    ASSERT_TRUE(task.ok());
    task.startServer();
    task.startModel(0);
    task.startModel(1);
    {
        Flooder flood(kJoinRound, [&](Socket& out) {
            for (const auto& f : forged) out.send(f.first, f.second);
        });
        const Clock::time_point end = Clock::now() + kMidFlood;
        while (Clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
        flood.stop();
        EXPECT_GE(flood.rounds(), 2);
    }
    const Clock::time_point late = Clock::now() + kLateAfter;
    while (Clock::now() < late) std::this_thread::sleep_for(milliseconds(50));
    task.startModel(2);
    task.expectAnswered();
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(root, ec);
}

// the same with the foreign peer's 1,100 writers told during the join;
// the peer stays (its lease is of weeks) and its writers with it.
TEST_F(DiscoveryFloodJoin, ForeignWritersDuringTheJoinShutNoLateModelOut)
{
    Heard heard;
    ASSERT_TRUE(heard.ok());
    auto peer = foreign();
    const std::string root = omktest::makeTempDir("discovery-flood-join-late-writers");
    JoinTask task(root, 3);
    ASSERT_TRUE(task.ok());
    task.startServer();
    task.startModel(0);
    task.startModel(1);
    const std::vector<GuidPrefix_t> ignored = sources();
    {
        Socket out;
        const Clock::time_point end = Clock::now() + kMidFlood;
        while (Clock::now() < end) {
            heard.listen(milliseconds(100), ignored);
            tell(out, *peer, heard.all());
            std::this_thread::sleep_for(milliseconds(400));
        }
    }
    const Clock::time_point late = Clock::now() + kLateAfter;
    while (Clock::now() < late) std::this_thread::sleep_for(milliseconds(50));
    task.startModel(2);
    task.expectAnswered();
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(root, ec);
}
