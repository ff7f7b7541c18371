#pragma once
// Starting a program on Eclipse Cyclone DDS as an outside peer: its standard
// input and output on the test's channel, kept to the loopback.
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "PeerProcess.h"

namespace interoptest {

// The peer keeps to the loopback, where the test's namespace routes multicast.
const char* const kCycloneConfig =
    "<CycloneDDS><Domain id=\"any\"><General><Interfaces>"
    "<NetworkInterface name=\"lo\" multicast=\"true\"/></Interfaces></General>"
    "<Discovery><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
    "<Tracing><Verbosity>warning</Verbosity><OutputFile>stderr</OutputFile></Tracing>"
    "</Domain></CycloneDDS>";

inline bool startCyclonePeer(omktest::PeerProcess& peer, const char* exe, const std::vector<std::string>& args)
{
    return peer.start([&](const omktest::PeerProcess::Channel& c) {
        if (dup2(c.in, 0) < 0 || dup2(c.out, 1) < 0) return 127;
        setenv("CYCLONEDDS_URI", kCycloneConfig, 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe, argv.data());
        return 127;
    });
}

// Lines from a peer's standard output, each within a limit.
class Lines {
public:
    explicit Lines(int fd) : m_fd(fd) {}
    // The next line, or false after the limit (or when the peer closed).
    bool next(std::string* line, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t eol = m_buffer.find('\n');
            if (eol != std::string::npos) {
                *line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 1);
                return true;
            }
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{m_fd, POLLIN, 0};
            if (rest <= 0 || ::poll(&p, 1, static_cast<int>(rest)) != 1) return false;
            char chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

}  // namespace interoptest
