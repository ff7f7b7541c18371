#pragma once
// Processes of the request/reply tests: each forked peer works in a folder of
// its own (INI file "config/config.ini", log folder, standard output and
// error in files) and talks to the test through one-byte tokens.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DiscoveryDomains.h"
#include "PeerProcess.h"
#include "QNTelecom/Message/TelecomClient.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomChild.h"

namespace msgtest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

inline std::string ini(unsigned domainId, const std::string& more = "",
                       const char* log = telecomtest::kVerboseLogSection)
{
    return std::string(log) + "[Domain]\nID = " + std::to_string(domainId) +
           "\nLocalAddress = " + telecomtest::localAddress() + "\n" + more;
}

// A peer's folder, made by the test before the fork.
struct Place {
    std::string dir;
    Place(const std::string& parent, const std::string& name, const std::string& iniText)
        : dir(parent + "/" + name)
    {
        telecomtest::writeFile(dir + "/config/config.ini", iniText);
    }
};

// First thing a peer does: move into its folder, output into files.
inline bool enter(const Place& place)
{
    const int out = ::open((place.dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((place.dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) return false;
    ::unsetenv("QNDDS_HOME");
    return ::chdir(place.dir.c_str()) == 0 && ::setenv("HOME", place.dir.c_str(), 1) == 0;
}

// Exit status of a peer: 0, or the number of the first check that failed.
// The lines of failed checks also go to standard error (the peer's "stderr.txt").
struct Checks {
    int failed = 0;
    int next = 0;
    void that(bool ok, int line = __builtin_LINE())
    {
        ++next;
        if (ok) return;
        if (failed == 0) failed = next;
        std::fprintf(stderr, "check %d failed at line %d\n", next, line);
        std::fflush(stderr);
    }
};

inline std::string bytes(const base::CByteArray& a) { return std::string(a.constData(), a.size()); }
inline base::CByteArray array(const std::string& s) { return base::CByteArray(s.data(), static_cast<int>(s.size())); }

inline std::string threadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

inline long peakResidentKiB()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What a client's handler saw, with bounded waits for it.
class RecordingHandler : public net::CTelecomHandler {
public:
    void onMessage(const base::CByteArray& data) override
    {
        std::lock_guard<std::mutex> lock(m);
        messages.push_back(bytes(data));
        threads.push_back(threadName());
        cv.notify_all();
    }
    void onConnectStatusChanged(bool connected) override
    {
        std::lock_guard<std::mutex> lock(m);
        statuses.push_back(connected);
        cv.notify_all();
    }
    // Until the n-th status change is there; whether it came in time.
    bool waitStatus(size_t n, Clock::duration limit)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, limit, [&] { return statuses.size() >= n; });
    }
    bool statusAt(size_t i)
    {
        std::lock_guard<std::mutex> lock(m);
        return i < statuses.size() && statuses[i];
    }
    size_t statusCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return statuses.size();
    }
    std::string messageAt(size_t i)
    {
        std::lock_guard<std::mutex> lock(m);
        return i < messages.size() ? messages[i] : std::string();
    }
    bool waitMessages(size_t n, Clock::duration limit)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, limit, [&] { return messages.size() >= n; });
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<bool> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> threads;
};

// The records of one category as "[SEVERITY] message", from any thread.
class LockedRecords : public base::CLoggerListener {
public:
    explicit LockedRecords(const char* category) : m_category(category) { base::CLogger::addListener(this); }
    void write(const base::CLogContext& context, const std::string& message) override
    {
        if (context.category == nullptr || m_category != context.category) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(std::string(base::severityToString(context.severity)) + " " + message);
    }
    std::vector<std::string> records()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    size_t count(const std::string& record) { return countIf([&](const std::string& r) { return r == record; }); }
    template <class P>
    size_t countIf(P p)
    {
        const std::vector<std::string> all = records();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), p));
    }

private:
    std::string m_category;
    std::mutex m_mutex;
    std::vector<std::string> m_records;
};

// Every file below dir holds no trace of text.
inline bool nowhereIn(const std::string& dir, const std::string& text, std::string* where)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        if (telecomtest::readFile(e.path().string()).find(text) != std::string::npos) {
            *where = e.path().string();
            return false;
        }
    }
    return true;
}

}  // namespace msgtest

namespace msgtest {

// The replier of the tests: answers every request to its requester's reader,
// "reply:<number>:<request>" (an impostor: "impostor"). Requests "hold" are
// never answered (the second one makes the peer say 'H'), nor is "zero" (a
// reply could beat a 0 ms wait), "late" ones after 300 ms, three "rev…" ones
// together in reverse order.
class ServerHandler : public net::CMessageHandler {
public:
    ServerHandler(net::CMessageConnection& c, const omktest::PeerProcess::Channel& ch, bool impostor)
        : m_connection(c), m_channel(ch), m_impostor(impostor)
    {
    }
    void onMessage(const net::MessageContext& context) override
    {
        if (context.requestNo == 0) return;
        const std::string data = bytes(context.data);
        if (data == "hold") {
            if (++m_holds == 2) m_channel.send('H');
            return;
        }
        if (data.compare(0, 3, "rev") == 0) {
            m_reversed.push_back(context);
            if (m_reversed.size() == 3) {
                for (auto it = m_reversed.rbegin(); it != m_reversed.rend(); ++it) answer(*it);
                m_reversed.clear();
            }
            return;
        }
        if (data == "zero") return;
        if (data == "late") base::CThread::sleep(300);
        answer(context);
    }
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}

private:
    void answer(const net::MessageContext& c)
    {
        const std::string reply =
            m_impostor ? std::string("impostor") : "reply:" + std::to_string(c.requestNo) + ":" + bytes(c.data);
        m_connection.writer()->send(static_cast<int>(c.requestNo), c.subGuid, array(reply), c.subGuid);
    }
    net::CMessageConnection& m_connection;
    const omktest::PeerProcess::Channel& m_channel;
    bool m_impostor;
    int m_holds = 0;
    std::vector<net::MessageContext> m_reversed;
};

// A server peer: says 'S' once running; 'U' makes it send an empty and then
// the unsolicited text; 'Q' (or a silent test) ends it. An impostor sends its
// unsolicited text every 100 ms.
inline int serverBody(const Place& place, const omktest::PeerProcess::Channel& ch, const std::string& name,
                      bool impostor, const std::string& unsolicited = "unsolicited")
{
    if (!enter(place)) return 90;
    net::CMessageConnection connection(name, false);
    if (!connection.isValid()) return 91;
    ServerHandler handler(connection, ch, impostor);
    net::CMessageLoop loop;
    loop.setHandler(&handler);
    loop.startLoop(connection.reader());
    ch.send('S');
    for (;;) {
        const char t = ch.receive(impostor ? milliseconds(100) : milliseconds(120000));
        if (t == 'U') {
            connection.writer()->broadcast(base::CByteArray());
            connection.writer()->broadcast(array(unsolicited));
        } else if (t == 0 && impostor) {
            connection.writer()->broadcast(array("impostor-unsolicited"));
        } else {
            break;
        }
    }
    loop.exitLoop();
    return 0;
}

}  // namespace msgtest

namespace msgtest {

// Passes the client's tokens to the server (intercept may take them instead)
// and the server's 'H' to the client, until the client's end closes.
inline void relay(omktest::PeerProcess& client, omktest::PeerProcess* server,
                  const std::function<bool(char)>& intercept = {})
{
    bool serverOpen = server != nullptr;
    const Clock::time_point end = Clock::now() + seconds(240);
    while (Clock::now() < end) {
        pollfd p[2] = {{client.channel().in, POLLIN, 0}, {serverOpen ? server->channel().in : -1, POLLIN, 0}};
        if (::poll(p, 2, 100) <= 0) continue;
        char c = 0;
        if (p[0].revents != 0) {
            if (::read(p[0].fd, &c, 1) != 1) return;
            if ((!intercept || !intercept(c)) && server != nullptr) server->channel().send(c);
        }
        if (p[1].revents != 0) {
            if (::read(p[1].fd, &c, 1) != 1) {
                serverOpen = false;
            } else if (c == 'H') {
                client.channel().send(c);
            }
        }
    }
}

}  // namespace msgtest
