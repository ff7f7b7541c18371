#pragma once
// The HTTP server with the service's limits per connection: a deadline for
// each request's head and body and for each answer, a byte budget for both,
// worker threads started as needed up to a count, and a cap on the
// connections accepted at once beyond which an answer 503 is sent at once.
// The library's own time-outs apply to single reads only, so a client
// trickling a byte every few seconds would hold a worker for ever.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SocketSupport.h"

struct ConnectionLimits {
    std::size_t workers = 256;
    std::size_t maxConnections = 512;
    std::chrono::milliseconds readTimeout{10 * 1000};
    std::chrono::milliseconds writeTimeout{10 * 1000};
    std::size_t headLimit = 64 * 1024;
    std::size_t bodyLimit = 16u << 20;
    // The answer to a connection over the cap: extra header lines (each
    // ending in CRLF) and a JSON body.
    std::string refusalHeaders;
    std::string refusalBody = "{}";
};

class ServiceHttpServer : public httplib::Server {
public:
    explicit ServiceHttpServer(const ConnectionLimits& limits);
    ~ServiceHttpServer() override;
    ServiceHttpServer(const ServiceHttpServer&) = delete;
    ServiceHttpServer& operator=(const ServiceHttpServer&) = delete;

    // Run after the connection's own bookkeeping (these hide the library's).
    void set_pre_routing_handler(HandlerWithResponse handler);
    void set_error_handler(Handler handler);

    // The status a failed request of this thread's connection gets instead
    // of the library's 400: 408 after a read time-out, 431 or 413 over the
    // byte budget, 414 for a request line too long; 0 when nothing went wrong.
    static int connectionFault();

    // Lets the kernel queue a burst of connections (the library listens
    // with a backlog of 5, so a burst meets dropped handshakes and retries a
    // second later). Call after binding.
    bool widenBacklog();

    // Refusals sent so far (the connection count was at the cap).
    std::size_t refusals() const;

private:
    class Pool;
    class Refuser;
    friend class Pool;

    bool process_and_close_socket(socket_t sock) override;
    void stopConnections();
    // A whole answer of the error handler's making, to close the connection with.
    std::string errorAnswer(int status, const char* reason);

    ConnectionLimits m_limits;
    WakeSignal m_stop;  // readable once the server stops
    HandlerWithResponse m_preRouting;
    Handler m_onError;
    std::unique_ptr<Refuser> m_refuser;
};
