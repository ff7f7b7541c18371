#include "HttpConnections.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// The longest request line the library takes; a longer one gets 414.
const std::size_t kRequestLineLimit = CPPHTTPLIB_REQUEST_URI_MAX_LENGTH;

int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000 ? 1000 : int(left) + 1;
}

std::string durationText(std::chrono::milliseconds d)
{
    return d.count() % 1000 == 0 ? std::to_string(d.count() / 1000) + " s" : std::to_string(d.count()) + " ms";
}

std::string addressText(const sockaddr_storage& addr, int& port)
{
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    return text;
}

// One accepted connection as the library reads and writes it: buffered
// reads that fail once the request's deadline or byte budget is passed or the
// server stops, writes that fail once the answer's deadline is passed.
class ConnectionStream : public httplib::Stream {
public:
    enum Fault { NoFault, ReadTimeout, WriteTimeout, HeadTooLarge, BodyTooLarge, LineTooLong, Stopped };

    ConnectionStream(SocketHandle sock, SocketHandle stopFd, const ConnectionLimits& limits)
        : m_sock(sock), m_stopFd(stopFd), m_limits(limits)
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_remoteIp = addressText(addr, m_remotePort);
        len = sizeof addr;
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_localIp = addressText(addr, m_localPort);
    }

    Fault fault() const { return m_fault; }

    // The next request's head and body are due within the read time-out.
    void beginRequest()
    {
        m_readDeadline = Clock::now() + m_limits.readTimeout;
        m_inHead = true;
        m_emptyBody = false;
        m_writing = false;
        m_requestBytes = 0;
        m_lineBytes = 0;
        m_lineEnded = false;
    }

    // The head is parsed. A body method without a length and not chunked
    // has an empty body (the library would read until the connection ends).
    void headRead(const httplib::Request& req)
    {
        m_inHead = false;
        m_requestBytes = 0;
        const std::string& m = req.method;
        const bool bodyMethod = m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE" || m == "PRI";
        const bool chunked = caseEqual(req.get_header_value("Transfer-Encoding").c_str(), "chunked");
        m_emptyBody = bodyMethod && !chunked && !req.has_header("Content-Length");
    }

    // Waits for the first byte of a further request on a kept-alive connection.
    bool waitNextRequest(std::chrono::seconds idle)
    {
        if (m_pos < m_len) return true;
        return waitFor(POLLIN, Clock::now() + idle, true);
    }

    bool is_readable() const override
    {
        return m_pos < m_len || const_cast<ConnectionStream*>(this)->waitReadable();
    }

    bool is_writable() const override
    {
        auto* self = const_cast<ConnectionStream*>(this);
        self->startAnswer();
        if (self->waitFor(POLLOUT, m_writeDeadline, false)) return true;
        self->setFault(WriteTimeout);
        return false;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_fault != NoFault) return -1;
        if (!m_inHead && m_emptyBody) return 0;
        // A chunked body carries its framing on top of the body limit.
        const std::size_t budget = m_inHead ? m_limits.headLimit : 2 * m_limits.bodyLimit + m_limits.headLimit;
        if (m_requestBytes >= budget) {
            setFault(m_inHead ? HeadTooLarge : BodyTooLarge);
            return -1;
        }
        size = std::min(size, budget - m_requestBytes);
        while (m_pos == m_len) {
            if (!waitReadable()) return -1;
            const ssize_t n = ::recv(m_sock, m_buffer, sizeof m_buffer, kNoWait);
            if (n < 0 && (interrupted() || wouldBlock())) continue;
            if (n <= 0) return n;
            m_pos = 0;
            m_len = std::size_t(n);
        }
        const std::size_t n = std::min(size, m_len - m_pos);
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        m_requestBytes += n;
        if (m_inHead && !m_lineEnded) {
            // Refused as soon as the request line is longer than the library
            // takes, rather than once the whole head came.
            const void* end = std::memchr(ptr, '\n', n);
            m_lineEnded = end != nullptr;
            m_lineBytes += end != nullptr ? std::size_t(static_cast<const char*>(end) - ptr) + 1 : n;
            if (m_lineBytes > kRequestLineLimit) {
                setFault(LineTooLong);
                return -1;
            }
        }
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_fault == WriteTimeout) return -1;
        startAnswer();
        for (;;) {
            const ssize_t n = ::send(m_sock, ptr, std::min<size_t>(size, 1u << 20), kNoSignal | kNoWait);
            if (n >= 0) return n;
            if (interrupted()) continue;
            if (!wouldBlock()) return -1;
            if (!waitFor(POLLOUT, m_writeDeadline, false)) {
                setFault(WriteTimeout);
                return -1;
            }
        }
    }
    using httplib::Stream::write;

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_remoteIp;
        port = m_remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_localIp;
        port = m_localPort;
    }
    socket_t socket() const override { return m_sock; }

private:
    void startAnswer()
    {
        if (m_writing) return;
        m_writing = true;
        m_writeDeadline = Clock::now() + m_limits.writeTimeout;
    }

    bool waitReadable()
    {
        if (waitFor(POLLIN, m_readDeadline, true)) return true;
        if (m_fault == NoFault) setFault(ReadTimeout);
        return false;
    }

    // False at the deadline, or (when `stoppable`) once the server stops.
    bool waitFor(short events, Clock::time_point deadline, bool stoppable)
    {
        for (;;) {
            const int ms = msUntil(deadline);
            if (ms == 0) return false;
            SocketPoll fds[2] = {{m_sock, events, 0}, {m_stopFd, POLLIN, 0}};
            const int r = pollSockets(fds, stoppable ? 2 : 1, ms);
            if (r < 0 && !interrupted()) return false;
            if (r <= 0) continue;
            if (stoppable && fds[1].revents) {
                setFault(Stopped);
                return false;
            }
            if (fds[0].revents) return true;
        }
    }

    // Only the first fault counts, so each time-out is logged once.
    void setFault(Fault fault)
    {
        if (m_fault != NoFault) return;
        m_fault = fault;
        const char* what = fault == ReadTimeout    ? "the request did not arrive within "
                           : fault == WriteTimeout ? "the answer was not taken within "
                                                   : nullptr;
        if (!what) return;
        const auto limit = fault == ReadTimeout ? m_limits.readTimeout : m_limits.writeTimeout;
        // One write per line, so lines of concurrent connections do not mix.
        std::cerr << ("connection from " + m_remoteIp + ":" + std::to_string(m_remotePort) + ": " + what +
                      durationText(limit) + "\n")
                  << std::flush;
    }

    SocketHandle m_sock;
    SocketHandle m_stopFd;
    const ConnectionLimits& m_limits;
    std::string m_remoteIp, m_localIp;
    int m_remotePort = 0, m_localPort = 0;
    Fault m_fault = NoFault;
    Clock::time_point m_readDeadline{}, m_writeDeadline{};
    bool m_inHead = true;
    bool m_emptyBody = false;
    bool m_writing = false;
    std::size_t m_requestBytes = 0;
    std::size_t m_lineBytes = 0;  // of the request line so far, its line end included
    bool m_lineEnded = false;
    char m_buffer[4096];
    std::size_t m_pos = 0, m_len = 0;
};

// The connection the current worker thread serves, for the request hooks;
// set on the listening thread while it hands a connection to the refuser.
thread_local ConnectionStream* t_stream = nullptr;
thread_local bool t_refusing = false;

}  // namespace

// Worker threads started as connections need them, up to the count; the
// connections waiting for one count towards the cap.
class ServiceHttpServer::Pool : public httplib::TaskQueue {
public:
    explicit Pool(ServiceHttpServer& server) : m_server(server) {}
    ~Pool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        if (admit(fn)) return;
        // Over the cap: the connection goes to the refuser (see
        // process_and_close_socket), which never blocks this thread.
        t_refusing = true;
        fn();
        t_refusing = false;
    }

    void shutdown() override
    {
        m_server.stopConnections();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
        }
        m_cond.notify_all();
        for (auto& t : m_threads)
            if (t.joinable()) t.join();
    }

private:
    // Queues the connection and finds it a worker; false over the cap.
    bool admit(std::function<void()>& fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open >= m_server.m_limits.maxConnections || m_shutdown) return false;
        m_jobs.push_back(std::move(fn));
        ++m_open;
        if (m_jobs.size() <= m_idle) {
            m_cond.notify_one();
        } else if (m_threads.size() < m_server.m_limits.workers) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // Without any worker nobody would take it.
                if (m_threads.empty()) {
                    fn = std::move(m_jobs.back());
                    m_jobs.pop_back();
                    --m_open;
                    return false;
                }
            }
        }
        return true;
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_cond.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
            --m_idle;
            // Queued connections are still served (and closed) at shutdown.
            if (m_jobs.empty()) return;
            std::function<void()> fn = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            try {
                fn();
            } catch (...) {
                // The connection is lost; the worker carries on.
            }
            fn = nullptr;
            lock.lock();
            --m_open;
        }
    }

    ServiceHttpServer& m_server;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_open = 0;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};

// Answers connections over the cap with 503 and closes them after reading
// what the client still sends for a moment, so the close does not reset the
// connection before the client has read the answer.
class ServiceHttpServer::Refuser {
public:
    explicit Refuser(std::string answer) : m_answer(std::move(answer)) {}
    ~Refuser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable()) m_thread.join();
        for (const auto& p : m_incoming) closeSocket(p.sock);
    }

    // Sends the refusal, or `answer` when given (not counted as a refusal),
    // and lingers before the close.
    void take(SocketHandle sock, const std::string* answer = nullptr)
    {
        if (answer == nullptr) ++m_count;
        const std::string& text = answer != nullptr ? *answer : m_answer;
        // The answer fits the empty send buffer of a fresh connection.
        (void)::send(sock, text.data(), text.size(), kNoSignal | kNoWait);
        ::shutdown(sock, kShutWrite);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() && !m_stopping && m_wake.valid()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
            }
        }
        if (!m_thread.joinable() || m_stopping || m_incoming.size() + m_lingering >= kMaxLingering) {
            closeSocket(sock);
            return;
        }
        m_incoming.push_back({sock, Clock::now() + kLinger});
        wake();
    }

    std::size_t count() const { return m_count; }

private:
    struct Pending {
        SocketHandle sock;
        Clock::time_point until;
    };
    static constexpr std::size_t kMaxLingering = 256;
    static constexpr std::chrono::milliseconds kLinger{1000};

    void wake() { m_wake.signal(); }

    void run()
    {
        std::vector<Pending> lingering;
        std::vector<SocketPoll> fds;
        char scratch[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                lingering.insert(lingering.end(), m_incoming.begin(), m_incoming.end());
                m_incoming.clear();
                m_lingering = lingering.size();
                if (m_stopping) break;
            }
            fds.assign(1, SocketPoll{m_wake.handle(), POLLIN, 0});
            Clock::time_point next = Clock::now() + std::chrono::seconds(1);
            for (const auto& p : lingering) {
                fds.push_back(SocketPoll{p.sock, POLLIN, 0});
                next = std::min(next, p.until);
            }
            if (pollSockets(fds.data(), fds.size(), msUntil(next)) < 0 && !interrupted()) break;
            if (fds[0].revents) m_wake.drain();
            const auto now = Clock::now();
            std::size_t kept = 0;
            for (std::size_t i = 0; i < lingering.size(); ++i) {
                bool done = now >= lingering[i].until;
                if (!done && fds[i + 1].revents) {
                    const ssize_t got = ::recv(lingering[i].sock, scratch, sizeof scratch, kNoWait);
                    done = got == 0 || (got < 0 && !wouldBlock() && !interrupted());
                }
                if (done)
                    closeSocket(lingering[i].sock);
                else
                    lingering[kept++] = lingering[i];
            }
            lingering.resize(kept);
        }
        for (const auto& p : lingering) closeSocket(p.sock);
    }

    const std::string m_answer;
    WakeSignal m_wake;
    std::mutex m_mutex;
    std::vector<Pending> m_incoming;
    std::size_t m_lingering = 0;
    bool m_stopping = false;
    std::thread m_thread;
    std::atomic<std::size_t> m_count{0};
};

ServiceHttpServer::ServiceHttpServer(const ConnectionLimits& limits)
    : m_limits(limits)
{
    const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(limits.refusalBody.size()) + "\r\nConnection: close\r\n" +
                               limits.refusalHeaders + "\r\n" + limits.refusalBody;
    m_refuser.reset(new Refuser(answer));
    new_task_queue = [this] { return new Pool(*this); };
    // Single reads and writes; the deadlines of ConnectionStream bound whole
    // requests and answers.
    set_read_timeout(limits.readTimeout);
    set_write_timeout(limits.writeTimeout);
    set_payload_max_length(limits.bodyLimit);
    httplib::Server::set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (t_stream) t_stream->headRead(req);
        return m_preRouting ? m_preRouting(req, res) : HandlerResponse::Unhandled;
    });
    httplib::Server::set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        const int fault = connectionFault();
        if (fault != 0) res.status = fault;
        if (m_onError) m_onError(req, res);
    });
}

ServiceHttpServer::~ServiceHttpServer() = default;

void ServiceHttpServer::set_pre_routing_handler(HandlerWithResponse handler) { m_preRouting = std::move(handler); }

void ServiceHttpServer::set_error_handler(Handler handler) { m_onError = std::move(handler); }

int ServiceHttpServer::connectionFault()
{
    if (!t_stream) return 0;
    switch (t_stream->fault()) {
    case ConnectionStream::NoFault: return 0;
    case ConnectionStream::ReadTimeout: return 408;
    case ConnectionStream::WriteTimeout: return 0;  // nothing reaches the client
    case ConnectionStream::HeadTooLarge: return 431;
    case ConnectionStream::BodyTooLarge: return 413;
    case ConnectionStream::LineTooLong: return 414;
    case ConnectionStream::Stopped: return 503;
    }
    return 0;
}

bool ServiceHttpServer::widenBacklog()
{
    // Deeper than the cap, so that connections over it are refused with an
    // answer rather than dropped in the handshake (the kernel bounds it too).
    const int backlog = int(std::min<std::size_t>(std::max<std::size_t>(m_limits.maxConnections, 1024), 65535));
    return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, backlog) == 0;
}

std::size_t ServiceHttpServer::refusals() const { return m_refuser->count(); }

void ServiceHttpServer::stopConnections() { m_stop.signal(); }

bool ServiceHttpServer::process_and_close_socket(socket_t sock)
{
    makeNonBlocking(sock);
    if (t_refusing) {
        m_refuser->take(sock);
        return true;
    }
    ConnectionStream stream(sock, m_stop.handle(), m_limits);
    t_stream = &stream;
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        stream.beginRequest();
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed || stream.fault() != ConnectionStream::NoFault) break;
        if (!stream.waitNextRequest(std::chrono::seconds(keep_alive_timeout_sec_))) break;
    }
    t_stream = nullptr;
    if (stream.fault() == ConnectionStream::LineTooLong) {
        // The library gives up such a line without an answer: this one goes
        // at once, and the rest of the line is read for a moment so that the
        // close does not reset the connection before the client has it.
        const std::string answer = errorAnswer(414, "URI Too Long");
        m_refuser->take(sock, &answer);
        return false;
    }
    ::shutdown(sock, kShutBoth);
    closeSocket(sock);
    return ok;
}

std::string ServiceHttpServer::errorAnswer(int status, const char* reason)
{
    httplib::Request req;
    httplib::Response res;
    res.status = status;
    if (m_onError) m_onError(req, res);
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& h : res.headers) {
        if (!caseEqual(h.first.c_str(), "Content-Length") && !caseEqual(h.first.c_str(), "Connection"))
            text += h.first + ": " + h.second + "\r\n";
    }
    return text + "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n" + res.body;
}
