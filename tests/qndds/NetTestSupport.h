#pragma once
// Shared pieces of the transport tests: the socket layer's start, a log
// listener that records what the transport logs, and small socket helpers.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../fuzz/QuietDdsLog.h"
#include "QNLog.h"
#include "Locator_t.h"
#include "QNNetwork.h"
#include "TestTimeouts.h"

namespace nettest {

inline void netUp()
{
    static const bool done = [] {
        fuzzsupport::quietDdsLog();
        return QNNetInit() == 0;
    }();
    (void)done;
}

// Records every piece the logger hands to listeners while it lives.
class LogCapture {
public:
    LogCapture()
    {
        netUp();
        m_cb.initialize_callback = nullptr;
        m_cb.finalize_callback = nullptr;
        m_cb.log_callback_param = this;
        m_cb.log_output_callback = [](DDS_LogType type, const char*, unsigned, const char*, const char*, const char*,
                                      unsigned, const char* content, void* p) {
            auto* self = static_cast<LogCapture*>(p);
            std::lock_guard<std::mutex> l(self->m_lock);
            std::string c = content != nullptr ? content : "";
            if (!c.empty() && c.back() == '\n') {
                c.pop_back();
            }
            self->m_pieces.push_back({type, c});
            return 0;
        };
        QNLogSetListener(&m_cb);
    }
    ~LogCapture() { QNLogRemoveListener(&m_cb); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The pieces of every record joined, one record per level change.
    std::string joined()
    {
        std::lock_guard<std::mutex> l(m_lock);
        std::string out;
        for (auto& p : m_pieces) {
            out += p.second;
        }
        return out;
    }
    int count(DDS_LogType type, const std::string& needle)
    {
        std::lock_guard<std::mutex> l(m_lock);
        int n = 0;
        for (auto& p : m_pieces) {
            if (p.first == type && p.second.find(needle) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_pieces.clear();
    }

private:
    QNLogCallback m_cb;
    std::mutex m_lock;
    std::vector<std::pair<DDS_LogType, std::string>> m_pieces;
};

// Entries of a /proc directory listing, or -1.
inline int procEntries(const char* path)
{
    int n = 0;
    DIR* d = opendir(path);
    if (d == nullptr) {
        return -1;
    }
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') {
            ++n;
        }
    }
    closedir(d);
    return n;
}

// Open descriptors, the listing's own not counted.
inline int openFdCount()
{
    return procEntries("/proc/self/fd") - 1;
}

inline int taskCount()
{
    return procEntries("/proc/self/task");
}

// Threads the process may hold before a fork: the main one, and under
// ThreadSanitizer the sanitizer's own background thread. More, and a DDS
// thread is left from before: the fork would copy a torn state.
#if defined(__SANITIZE_THREAD__) || defined(OMK_TEST_UNDER_EMULATOR)
// (qemu-user runs a thread of its own in the process.)
constexpr int kOwnThreads = 2;
#else
constexpr int kOwnThreads = 1;
#endif

// A locator of the given kind, dotted IPv4 address and port.
inline Locator_t locator(QN_UINT32 kind, const char* ip, QN_UINT32 port)
{
    Locator_t l{};
    l.kind = kind;
    l.port = port;
    in_addr a;
    inet_aton(ip, &a);
    memcpy(l.address + 12, &a.s_addr, 4);
    return l;
}

inline sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

inline uint16_t boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A UDP locator bound to 127.0.0.1 on a port of the system's choice.
inline QNNetLocator* boundUdp()
{
    QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_UDP_LOCATOR, "127.0.0.1", 0, QNNET_COPT_TEXTADDR);
    if (loc != nullptr && QNNetBind(loc, nullptr, 0) != 0) {
        QNNetDeleteLocator(loc);
        return nullptr;
    }
    return loc;
}

// A plain listening TCP socket on 127.0.0.1.
inline int plainListener()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly n bytes, or fewer when the peer closes or nothing arrives
// within the time-out (by default, the allowance for no progress at all).
inline std::string readExactly(int fd, size_t n, int timeoutMs = int(omktest::kStallLimit.count()))
{
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::string out;
    char buf[65536];
    while (out.size() < n) {
        size_t want = n - out.size() < sizeof(buf) ? n - out.size() : sizeof(buf);
        ssize_t r = recv(fd, buf, want, 0);
        if (r <= 0) {
            break;
        }
        out.append(buf, (size_t)r);
    }
    return out;
}

}  // namespace nettest
