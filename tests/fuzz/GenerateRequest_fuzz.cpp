// Untrusted request bodies through the generation request's parser and
// checks: nothing may crash or recurse per nesting level, and a request that
// passes names a folder inside the workspace root, apart from the tools.
// Then the same bytes reach a live service on 127.0.0.1, once as the body of
// a generation request and once as the raw request stream: every exchange
// ends, every answer carries the CORS headers, every error answer is JSON,
// and the service keeps answering its health route.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GenerateRequest.h"
#include "GeneratorServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kSuccess[] = "{\"success\": \"code generate finished\"}";

// The service in this process, with tools that write nothing, in a folder of
// its own that is removed at exit.
struct LiveService {
    std::string base;
    std::unique_ptr<GeneratorServer> server;

    LiveService()
    {
        char tmpl[] = "/tmp/codegen_fuzz_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        base = tmpl;
        fs::create_directories(base + "/root");
        fs::create_directories(base + "/tools/sdk/include");
        for (const char* tool : {"SolutionMaker", "FacadeMaker"}) {
            std::ofstream(base + "/tools/" + tool) << "#!/bin/sh\nexit 0\n";
            fs::permissions(base + "/tools/" + tool, fs::perms::owner_all);
        }
        std::ofstream(base + "/tools/sdk/include/model_sdk.h") << "/* sdk */\n";
        ServiceSettings s;
        s.workspaceRoot = base + "/root";
        s.toolsDir = base + "/tools";
        s.bodyLimit = 64 * 1024;
        s.toolTimeout = std::chrono::seconds(5);
        s.workers = 8;
        s.maxConnections = 16;
        s.readTimeout = std::chrono::seconds(2);
        s.writeTimeout = std::chrono::seconds(2);
        server.reset(new GeneratorServer(s));
        if (!server->start(0)) std::abort();
    }
    ~LiveService()
    {
        server.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

// A connect that a signal interrupted (libFuzzer's own timer) goes on by
// itself: its outcome is waited for instead of made again.
bool connectTo(int fd, const sockaddr_in& addr)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return true;
    if (errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(8);
    for (;;) {
        const int r = ::poll(&p, 1, 100);
        if (r > 0) break;
        if ((r < 0 && errno != EINTR) || Clock::now() > deadline) return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

// Sends the bytes, ends the sending side and reads until the service closes;
// a service that never ends the exchange is a finding. Calls a signal
// interrupted are made again.
std::string exchange(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    // Closed with a reset once the service has closed its side, so neither
    // end keeps the pair of ports in TIME_WAIT: a long run would use them up.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (!connectTo(fd, addr)) {
        std::perror("connect to the service");
        std::abort();
    }
    // The service may answer and close before taking everything.
    for (std::size_t off = 0; off < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += std::size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    const auto deadline = Clock::now() + std::chrono::seconds(8);
    for (;;) {
        if (Clock::now() > deadline) std::abort();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or a reset after an early answer
        reply.append(buf, std::size_t(n));
    }
    ::close(fd);
    return reply;
}

// Checks the first answer of a reply; returns its status (0 when no whole
// head arrived, as when the stream held no whole request line). The answer
// to HEAD has no body.
int checkAnswer(const std::string& reply, bool head = false)
{
    const auto end = reply.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    if (reply.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    const int status = std::atoi(reply.c_str() + 9);
    const std::string headers = reply.substr(0, end + 2);
    if (headers.find("\r\nAccess-Control-Allow-Origin: *\r\n") == std::string::npos) std::abort();
    if (status >= 400) {
        if (headers.find("\r\nContent-Type: application/json\r\n") == std::string::npos) std::abort();
        const auto lengthAt = headers.find("\r\nContent-Length: ");
        if (lengthAt == std::string::npos) std::abort();
        if (head) return status;
        const std::size_t length = std::strtoul(headers.c_str() + lengthAt + 18, nullptr, 10);
        const std::string body = reply.substr(end + 4, length);
        // A reset may cut the body short; what arrived must be the error form.
        if (body.size() == length && (body.rfind("{\"error\": \"", 0) != 0 || body.size() < 13 ||
                                      body.compare(body.size() - 2, 2, "\"}") != 0))
            std::abort();
    }
    return status;
}

void driveService(const std::string& input)
{
    // Bodies the service reads whole, so that its close never resets the
    // connection before the answer is read.
    if (input.size() > 60 * 1024) return;
    static LiveService live;
    static unsigned runs = 0;
    const int port = live.server->port();
    const std::string post = "POST /api/generate HTTP/1.1\r\nHost: fuzz\r\nContent-Type: application/json\r\n"
                             "Connection: close\r\nContent-Length: " +
                             std::to_string(input.size()) + "\r\n\r\n" + input;
    const std::string reply = exchange(port, post);
    const int status = checkAnswer(reply);
    if (status == 0) std::abort();
    const std::size_t successSize = sizeof kSuccess - 1;
    if (status == 200 && (reply.size() < successSize || reply.compare(reply.size() - successSize, successSize, kSuccess) != 0))
        std::abort();
    // The server takes the first word of the request line as the method, also
    // after blanks and with nothing behind it; a HEAD is answered without a body.
    const std::size_t word = input.find_first_not_of(" \t\r\n");
    const std::size_t wordEnd = word == std::string::npos ? word : input.find_first_of(" \t\r\n", word);
    const bool head = word != std::string::npos && input.compare(word, wordEnd == std::string::npos ? std::string::npos : wordEnd - word, "HEAD") == 0;
    checkAnswer(exchange(port, input), head);
    if (++runs % 64 == 0 &&
        checkAnswer(exchange(port, "GET /api/health HTTP/1.1\r\nHost: fuzz\r\nConnection: close\r\n\r\n")) != 200)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const ServiceSettings settings = [] {
        ServiceSettings s;
        s.workspaceRoot = "/nonexistent-codegen-root/ws";
        s.toolsDir = "/nonexistent-codegen-root/ws/tools";
        return s;
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    driveService(body);
    GenerateRequest request;
    RequestError error;
    if (!parseGenerateRequest(body, request, error)) {
        if (error.status != 400 || errorBody(error.message).rfind("{\"error\": \"", 0) != 0) std::abort();
        return 0;
    }
    std::string folder;
    if (!resolveModelFolder(request, settings, folder, error)) return 0;
    const std::string root = settings.workspaceRoot + "/";
    const std::string tools = settings.toolsDir;
    if (folder.compare(0, root.size(), root) != 0) std::abort();
    if (folder == tools || folder.compare(0, tools.size() + 1, tools + "/") == 0) std::abort();
    if (tools.compare(0, folder.size() + 1, folder + "/") == 0) std::abort();
    return 0;
}
