#pragma once
// dumpcap capturing a domain's ports on lo into a file, for tests that have
// tshark check what went over the wire; always stopped and reaped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "QNDDSBasicTypes.h"

namespace omktest {

// The ports of one domain: 250 from 7400 + 250 * domain.
inline std::string domainPortFilter(QN_UINT32 domain)
{
    const QN_UINT32 base = 7400 + 250 * domain;
    return "udp portrange " + std::to_string(base) + "-" + std::to_string(base + 249);
}

// dumpcap capturing on lo into a file; always stopped and reaped.
class Capture {
public:
    ~Capture() { stop(std::chrono::milliseconds(0)); }

    // True once dumpcap captures: it says so before its capture is live, so
    // markers go to a filtered port until one reaches the file. The file is
    // dumpcap's standard output, which it writes out as it goes.
    bool start(const std::string& filter, const std::string& path, QN_UINT16 markerPort)
    {
        int err[2];
        if (::pipe(err) != 0) return false;
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(err[1], 2);
            ::dup2(out, 1);
            ::close(err[0]);
            ::close(err[1]);
            ::close(out);
            ::execlp("dumpcap", "dumpcap", "-q", "-i", "lo", "-f", filter.c_str(), "-w", "-", (char*)nullptr);
            ::_exit(127);
        }
        ::close(out);
        ::close(err[1]);
        err_ = err[0];
        if (pid_ <= 0 || !readUntil("Capturing on", std::chrono::milliseconds(10000))) return false;
        return markerArrives(path, markerPort, std::chrono::milliseconds(10000));
    }

    // Stops it (it writes out what it holds) and reaps it; false when it had to be killed.
    bool stop(std::chrono::milliseconds limit)
    {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGINT);
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
        int st = 0;
        pid_t r = 0;
        while ((r = ::waitpid(pid_, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
            readUntil("", std::chrono::milliseconds(10));
        }
        const bool ended = r == pid_ && WIFEXITED(st) && WEXITSTATUS(st) == 0;
        if (r == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &st, 0);
        }
        pid_ = -1;
        readUntil("", std::chrono::milliseconds(0));
        ::close(err_);
        err_ = -1;
        return ended;
    }

    const std::string& said() const { return said_; }

private:
    bool markerArrives(const std::string& path, QN_UINT16 port, std::chrono::milliseconds limit)
    {
        static const char kMarker[] = "omk-capture-live";
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < end) {
            ::sendto(fd, kMarker, sizeof kMarker - 1, 0, (const sockaddr*)&to, sizeof to);
            readUntil("", std::chrono::milliseconds(20));
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            seen = bytes.find(kMarker) != std::string::npos;
        }
        ::close(fd);
        return seen;
    }

    // Reads dumpcap's words until the needle shows, the time is up or it closes.
    bool readUntil(const char* needle, std::chrono::milliseconds limit)
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (*needle && said_.find(needle) != std::string::npos) return true;
            const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{err_, POLLIN, 0};
            if (err_ < 0 || ::poll(&p, 1, left > 0 ? (int)left : 0) != 1) return false;
            char buf[512];
            const ssize_t n = ::read(err_, buf, sizeof buf);
            if (n <= 0) return false;
            said_.append(buf, (size_t)n);
        }
    }

    pid_t pid_ = -1;
    int err_ = -1;
    std::string said_;
};

// The non-empty lines of a text.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

}  // namespace omktest
