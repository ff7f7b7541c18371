/*
 * Tests drive a child process over a pair of pipes, and the child does the DDS work with the
 * service's own topic names and message structs. A command goes out through StandInServer::send,
 * serve() in the child reads it whole, acts on it and gives one reply, which the test reads before
 * it sends the next; 'Q' alone gets none. Announcements travel the other way: the reader's
 * listener stores them under a mutex and the serve loop looks them up when asked. The small
 * builders make messages and times to send and compare, while the log collector and the thread
 * counter look at the process that calls them.
 */
#pragma once
// Pieces of the clock-service tests: the shipped profile file through
// QNDDS_HOME, a stand-in clock server in a child process that writes raw
// samples through DDS::DDSIF and keeps the announcements it reads, a
// collector of the service's log records and the clock-client threads.
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ClockService/src/cs_clock_define_private.h"
#include "PeerProcess.h"
#include "QNBase/QNLogging.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "TestSupport.h"

namespace clocktest {

using std::chrono::milliseconds;

const milliseconds kLimit(15000);
const ClockId kClock = 0x1a2b;

// Nanoseconds are not carried into seconds: ts(0, 300000000) is 300 ms, but ts(0, 1500000000)
// keeps tv_sec at 0 and would not be same() as ts(1, 500000000).
inline timespec ts(long long s, long ns = 0) { return timespec{static_cast<time_t>(s), ns}; }
inline bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The processes read the shipped profile file.
inline void useShippedProfiles() { ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1); }

// A file that cannot be opened gives an empty string, not an error, so callers have to check that
// the text they look for is there.
inline std::string shippedProfiles()
{
    std::ifstream in(std::string(CLOCK_QOS_HOME) + "/QNDDS_QOS_PROFILES.xml");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The type is fixed to the forced clock; a test for another type has to change the field
// afterwards.
inline cs::ClockTime galt(cs_CLOCK_STATE state, timespec t, ClockId id = kClock)
{
    cs::ClockTime m;
    m.clockId = id;
    m.state = state;
    m.type = cs_CLOCK_FORCE_TYPE;
    m.galt = t;
    return m;
}

inline cs::FreeTypeClockCmd command(cs_FREE_TYPE_CLOCK_CMD_TYPE cmd, double speed = 1.0, timespec run = ts(0),
                                    timespec pause = ts(0))
{
    cs::FreeTypeClockCmd c;
    c.clockId = kClock;
    c.cmd = cmd;
    c.speed = speed;
    c.runLogicTime = run;
    c.pauseLogicTime = pause;
    return c;
}

// Whole buffers over a pipe end, with a bound on every wait.
inline bool writeAll(int fd, const void* p, size_t n)
{
    const char* b = static_cast<const char*>(p);
    while (n > 0) {
        // A pipe may take fewer octets than offered, so the pointer and the count move on by what
        // was taken. With n = 0 nothing is written and the result is true.
        const ssize_t w = ::write(fd, b, n);
        if (w <= 0) return false;
        b += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

inline bool readAll(int fd, void* p, size_t n, milliseconds limit = kLimit)
{
    char* b = static_cast<char*>(p);
    // The end is fixed once, so the limit covers the whole buffer and not each read: with 15 s, a
    // first part after 10 s leaves 5 s for the rest.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (n > 0) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll, which would wait without end. Less than a
        // millisecond left rounds down to 0 and counts as expired.
        if (left.count() <= 0) return false;
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, static_cast<int>(left.count())) != 1) return false;
        const ssize_t r = ::read(fd, b, n);
        // 0 means the other side closed its end. On any failure the octets read so far are gone
        // from the pipe, so the next read would start in the middle of a record.
        if (r <= 0) return false;
        b += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Keeps every announcement sample it reads, as octets.
struct AnnouncementStore
    : DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
    // Guards got: samples arrive on a DDS thread while the serve loop reads the list.
    std::mutex m;
    std::vector<std::string> got;
    void on_process_sample(DDS::DataReader*, const DDS_Bytes& s, const DDS_SampleInfo&) override
    {
        const DDS_Octet* b = DDS_OctetSeq_get_contiguous_buffer(&s.value);
        std::lock_guard<std::mutex> g(m);
        // The octets are copied, so they outlast the callback. A sample without a buffer is kept
        // as an empty string and still counts as the last one.
        got.emplace_back(reinterpret_cast<const char*>(b), b == nullptr ? 0 : DDS_OctetSeq_get_length(&s.value));
    }
    std::string last()
    {
        std::lock_guard<std::mutex> g(m);
        return got.empty() ? std::string() : got.back();
    }
    // Whether an announcement of that time came, whatever came after it.
    bool seen(const timespec& t)
    {
        std::lock_guard<std::mutex> g(m);
        for (const std::string& a : got) {
            // The size is checked first, so the comparison stays inside the string; samples of
            // another size are passed over.
            if (a.size() == sizeof(cs::AdvanceTime) &&
                std::memcmp(a.data() + offsetof(cs::AdvanceTime, advanceTime), &t, sizeof t) == 0) {
                return true;
            }
        }
        return false;
    }
};

// The stand-in server: commands from the test over the pipe, each a kind
// byte, a 32-bit length and the octets. 'G' and 'F' write them on the GALT
// and command topics ('k' back), 'A' sends back the last announcement read,
// 'S' answers 'y' when an announcement of the 16-octet time came, 'Q' ends the child.
class StandInServer {
public:
    // The environment is set before the child starts, so that it inherits the profile folder. True
    // means that the child has made its endpoints, not that a reader or writer has matched them.
    bool start(ClockId id = kClock)
    {
        useShippedProfiles();
        if (!m_peer.start([id](const omktest::PeerProcess::Channel& c) { return serve(c, id); })) return false;
        return m_peer.channel().expect('r', kLimit);
    }
    // A test that stops at a failed assertion does not reach quit(), so a child still running is
    // ended here.
    ~StandInServer()
    {
        if (m_peer.running()) {
            send('Q', nullptr, 0);
            m_peer.reap(kLimit);
        }
    }
    // Gives the child's exit code: 0 after an orderly end, otherwise the number of the step in
    // serve() that failed.
    int quit()
    {
        send('Q', nullptr, 0);
        return m_peer.reap(kLimit);
    }

    bool send(char kind, const void* data, uint32_t length)
    {
        const omktest::PeerProcess::Channel& c = m_peer.channel();
        // A 16-octet time makes 21 octets on the pipe: 1 for the kind, 4 for the length, 16 of
        // data. The length goes in the machine's own byte order, which both ends share.
        return writeAll(c.out, &kind, 1) && writeAll(c.out, &length, 4) && (length == 0 || writeAll(c.out, data, length));
    }
    bool write(char kind, const void* data, uint32_t length)
    {
        // 'k' says that the DDS write succeeded, not that a reader got the sample.
        return send(kind, data, length) && m_peer.channel().expect('k', kLimit);
    }
    bool writeGALT(const cs::ClockTime& m) { return write('G', &m, sizeof m); }
    bool writeCommand(const cs::FreeTypeClockCmd& c) { return write('F', &c, sizeof c); }

    // Writes every 50 ms until cond holds (samples before matching are lost).
    bool writeUntil(char kind, const void* data, uint32_t length, const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end) {
            if (!write(kind, data, length)) return false;
            // The same sample may go out some 300 times (15 s in steps of 50 ms), so cond and the
            // receiver must bear repeats.
            if (omktest::waitUntil(cond, milliseconds(50), milliseconds(1))) return true;
        }
        return false;
    }

    bool seenAnnouncement(const timespec& t)
    {
        return send('S', &t, sizeof t) && m_peer.channel().expect('y', kLimit);
    }
    // Waits until an announcement of that time has come.
    bool announcementCame(const timespec& t)
    {
        return omktest::waitUntil([&] { return seenAnnouncement(t); }, kLimit, milliseconds(5));
    }

    std::string lastAnnouncement()
    {
        uint32_t n = 0;
        std::string s;
        // The error texts come back in place of the octets, so a failed comparison in a test shows
        // what went wrong. An empty result means that no announcement has been read, or an empty
        // one.
        if (!send('A', nullptr, 0) || !readAll(m_peer.channel().in, &n, 4)) return "(no answer)";
        s.resize(n);
        if (n > 0 && !readAll(m_peer.channel().in, &s[0], n)) return "(short answer)";
        return s;
    }

private:
    static int serve(const omktest::PeerProcess::Channel& c, ClockId id)
    {
        if (DDS::DDSIF::Init(nullptr, "default") == nullptr) return 1;
        DDS::DomainParticipant* dp = DDS::DDSIF::CreateDP(0, "udp_dp");
        if (dp == nullptr) return 2;
        const std::string suffix = get_suffix_from_clock_id(id);
        DDS::TypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
        DDS::DataWriter* galtWriter =
            DDS::DDSIF::PubTopic(dp, (cs::GALT_TOPIC + suffix).c_str(), bytes, "cs_galt_writer", nullptr);
        DDS::DataWriter* cmdWriter = DDS::DDSIF::PubTopic(dp, (cs::FREE_TYPE_CLOCK_CMD_TOPIC + suffix).c_str(),
                                                          bytes, "cs_free_type_clock_cmd_writer", nullptr);
        AnnouncementStore store;
        // The reader calls into the store, so it lives at function level and is still there while
        // Finalize runs at the end.
        DDS::DataReader* reader = DDS::DDSIF::SubTopic(dp, (cs::ADVANCE_LOGIC_TIME_TOPIC + suffix).c_str(), bytes,
                                                       "cs_advance_time_reader", &store);
        if (galtWriter == nullptr || cmdWriter == nullptr || reader == nullptr) return 3;
        if (!c.send('r')) return 4;
        for (;;) {
            char kind = 0;
            uint32_t n = 0;
            // The test's whole run is the limit of one wait.
            if (!readAll(c.in, &kind, 1, milliseconds(120000)) || !readAll(c.in, &n, 4)) return 5;
            std::string data(n, '\0');
            if (n > 0 && !readAll(c.in, &data[0], n)) return 6;
            if (kind == 'Q') break;
            if (kind == 'A') {
                const std::string a = store.last();
                const uint32_t len = static_cast<uint32_t>(a.size());
                if (!writeAll(c.out, &len, 4) || !writeAll(c.out, a.data(), a.size())) return 7;
                continue;
            }
            if (kind == 'S') {
                timespec t{};
                // Data of any other size is answered with 'n', so the test still gets its one
                // reply.
                if (n == sizeof t) std::memcpy(&t, data.data(), sizeof t);
                if (!c.send(n == sizeof t && store.seen(t) ? 'y' : 'n')) return 7;
                continue;
            }
            // Every kind that is not handled above and is not 'G' goes to the command topic.
            DDS::BytesDataWriter* w = dynamic_cast<DDS::BytesDataWriter*>(kind == 'G' ? galtWriter : cmdWriter);
            DDS_Bytes sample;
            if (w == nullptr || DDS::DDSIF::BytesWrapper(sample, data.data(), static_cast<DDS_Long>(n)) != 0) return 8;
            const DDS_ReturnCode_t rc = w->write(sample, DDS::HANDLE_NIL_NATIVE);
            // The sample only borrows data's buffer, so the loan is returned before either is
            // destroyed, and before rc is checked so that a failed write returns it too.
            DDS_OctetSeq_unloan(&sample.value);
            if (rc != DDS_RETCODE_OK || !c.send('k')) return 9;
        }
        return DDS::DDSIF::Finalize() == DDS_RETCODE_OK ? 0 : 10;
    }

    omktest::PeerProcess m_peer;
};

// The service's records, as "[SEVERITY] message"; the listener stays
// registered until the process ends.
class Records : public base::CLoggerListener {
public:
    static Records& instance()
    {
        // Never deleted, because the logger keeps the pointer. Records logged before the first
        // call are not collected, so a test calls this before the action it watches.
        static Records* r = new Records();
        return *r;
    }
    void write(const base::CLogContext& context, const std::string& message) override
    {
        if (context.category == nullptr || std::strcmp(context.category, "ClockService") != 0) return;
        std::lock_guard<std::mutex> g(m_mutex);
        m_records.push_back(std::string(base::severityToString(context.severity)) + " " + message);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // A copy, so callers can walk it while other threads go on logging.
        return m_records;
    }
    int count(const std::string& record)
    {
        int n = 0;
        // The whole text has to match, severity included. all() takes the mutex itself, so count()
        // must not hold it.
        for (const std::string& r : all()) n += r == record ? 1 : 0;
        return n;
    }

private:
    Records()
    {
        CLoggerRegistry::getInstance().setMaxSeverity(base::DBUG);
        // The members are already built when the body runs, so write() may be called as soon as
        // this registers the object.
        base::CLogger::addListener(this);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_records;
};

// Threads of this process with that name.
inline int threadsNamed(const char* name)
{
    int n = 0;
    DIR* d = ::opendir("/proc/self/task");
    // -1 keeps a failed look apart from a count of 0.
    if (d == nullptr) return -1;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        // A thread may end after it was listed; its file then gives an empty name, which is not
        // counted.
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string s;
        std::getline(comm, s);
        // Linux cuts thread names to 15 characters, so a longer name given here would match
        // nothing.
        n += s == name ? 1 : 0;
    }
    ::closedir(d);
    return n;
}

}  // namespace clocktest
