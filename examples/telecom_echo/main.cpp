// A telecom server and client on this host. The server answers every request
// with its own bytes and, on the first one, sends the client an unsolicited
// message; the client connects, sends requests, prints the median and p99
// round trip and the message the server sent it. Without a role the program
// runs the pair in a folder of its own and waits for both within a limit.
//
//   example_telecom_echo [server|client] [--name=NAME] [--count=N]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "QNTelecom/Message/TelecomClient.h"
#include "QNTelecom/QNTelecom.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string role;
    std::string name = "TELECOM_ECHO";
    unsigned long count = 1000;
};

bool parse(int argc, char** argv, Options* o)
{
    // A role counts only as the first argument. Anything unrecognised, an empty "--name="
    // included, makes the parse fail.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (i == 1 && (strcmp(a, "server") == 0 || strcmp(a, "client") == 0)) {
            o->role = a;
        } else if (strncmp(a, "--name=", 7) == 0 && a[7] != '\0') {
            o->name = a + 7;
        } else if (strncmp(a, "--count=", 8) == 0) {
            char* end = nullptr;
            // Digits must run to the end of the argument, so "12x" is refused. "--count=" with
            // nothing after it converts to 0 and fails the lower bound, which also keeps the
            // client's list of times from being empty.
            o->count = strtoul(a + 8, &end, 10);
            if (*end != '\0' || o->count < 1 || o->count > 1000000) return false;
        } else {
            return false;
        }
    }
    return true;
}

const char kHello[] = "hello from the echo server";

// Keeps a reference to the connection, which must therefore outlive the handler; runServer
// declares the connection first so that it is destroyed last.
class EchoHandler : public net::CMessageHandler {
public:
    explicit EchoHandler(net::CMessageConnection& c) : m_c(c) {}
    void onMessage(const net::MessageContext& m) override
    {
        if (m.requestNo == 0) {
            // The client's unsolicited "bye" ends the server.
            if (std::string(m.data.constData(), m.data.size()) == "bye") done = true;
            return;
        }
        // The greeting goes out once per server run, ahead of the reply to the first request.
        if (!m_greeted) {
            m_greeted = true;
            m_c.writer()->broadcast(kHello, static_cast<int>(strlen(kHello)));
        }
        m_c.writer()->send(static_cast<int>(m.requestNo), m.subGuid, m.data, m.subGuid);
    }
    void onConnectionMatched(const net::CInstanceHandle&) override {}
    void onConnectionLosted(const net::CInstanceHandle&) override {}
    std::atomic<bool> done{false};

private:
    net::CMessageConnection& m_c;
    bool m_greeted = false;
};

int runServer(const Options& o)
{
    net::CMessageConnection connection(o.name, false);
    if (!connection.isValid()) {
        fprintf(stderr, "server: the messaging domain did not start\n");
        return 1;
    }
    EchoHandler handler(connection);
    net::CMessageLoop loop;
    loop.setHandler(&handler);
    loop.startLoop(connection.reader());
    printf("server: %s is running\n", connection.serverName().c_str());
    fflush(stdout);
    // Shorter than the 110 s runPair allows, so a server that hears no "bye" ends by itself and
    // reports that instead of being killed.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(100);
    while (!handler.done && Clock::now() < end) base::CThread::sleep(50);
    loop.exitLoop();
    printf("server: %s\n", handler.done ? "the client said bye" : "no client came");
    return handler.done ? 0 : 1;
}

// The mutex guards both connected and message. They share one condition variable, so each wait in
// runClient needs its own predicate to tell the two wake-ups apart.
class ClientHandler : public net::CTelecomHandler {
public:
    void onMessage(const base::CByteArray& data) override
    {
        std::lock_guard<std::mutex> lock(m);
        // Copies by length, and a later message replaces an earlier one.
        message.assign(data.constData(), data.size());
        cv.notify_all();
    }
    void onConnectStatusChanged(bool c) override
    {
        std::lock_guard<std::mutex> lock(m);
        connected = c;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool connected = false;
    std::string message;
};

int runClient(const Options& o)
{
    // Declared before the client, so it is destroyed after the client that was given its address.
    ClientHandler h;
    net::CTelecomClient client;
    if (!client.connect(o.name, &h)) {
        fprintf(stderr, "client: the messaging domain did not start\n");
        return 1;
    }
    {
        // The predicate is tested before sleeping, so a connection made before this point is not
        // missed. The inner scope releases the mutex before the requests start, leaving the
        // callbacks free to take it.
        std::unique_lock<std::mutex> lock(h.m);
        if (!h.cv.wait_for(lock, std::chrono::seconds(60), [&] { return h.connected; })) {
            fprintf(stderr, "client: no server %s within 60 s\n", o.name.c_str());
            return 1;
        }
    }
    const std::string text(64, 'e');
    const base::CByteArray request(text.data(), static_cast<int>(text.size()));
    std::vector<double> us;
    for (unsigned long i = 0; i < o.count; ++i) {
        base::CByteArray reply;
        const Clock::time_point start = Clock::now();
        // Only the result and the size of the reply are checked, not its bytes. The first failure
        // ends the client without a "bye".
        if (client.request(request, &reply, 5000) != 0 || reply.size() != request.size()) {
            fprintf(stderr, "client: request %lu got no reply\n", i + 1);
            return 1;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // The picks below are positions in sorted order: with 1000 times, the median is element 500
    // and the p99 element 990.
    std::sort(us.begin(), us.end());
    printf("client: %lu requests of 64 B, round trip median %.1f us, p99 %.1f us\n", o.count, us[us.size() / 2],
           us[std::min(us.size() - 1, us.size() * 99 / 100)]);
    std::string message;
    {
        std::unique_lock<std::mutex> lock(h.m);
        // A timeout is not an error here: message stays empty, the "bye" is still sent so the
        // server can end, and the client then returns 1.
        h.cv.wait_for(lock, std::chrono::seconds(10), [&] { return !h.message.empty(); });
        message = h.message;
    }
    printf("client: the server said \"%s\"\n", message.c_str());
    client.send(base::CByteArray("bye", 3));
    client.disconnect();
    return message.empty() ? 1 : 0;
}

int runRole(const Options& o)
{
    const int rc = o.role == "server" ? runServer(o) : runClient(o);
    // Needed because runPair's children leave through _exit, which does not flush stdio.
    fflush(stdout);
    TelecomFinalize();
    return rc;
}

// Both roles in a fresh folder whose "config/config.ini" keeps them on 127.0.0.1.
int runPair(Options o)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/example_telecom_echo_XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
    if (system("mkdir -p config") != 0) return 1;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // either child starts.
    std::ofstream("config/config.ini") << "[Log]\nMaxLevel = 3\nToConsole = false\n[Domain]\nID = 1\n"
                                          "LocalAddress = 127.0.0.1\n";
    setenv("HOME", dir, 1);
    // Output still buffered at the fork would be copied into the children and printed again.
    fflush(stdout);
    pid_t pids[2];
    const char* roles[2] = {"server", "client"};
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        if (pids[i] < 0) return 1;
        if (pids[i] == 0) {
            o.role = roles[i];
            _exit(runRole(o));
        }
    }
    int status = 0;
    for (int i = 0; i < 2; ++i) {
        int st = 0;
        // Each child gets a fresh limit when its turn comes, so the two waits together can last up
        // to 220 s.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(110);
        pid_t r = 0;
        while ((r = waitpid(pids[i], &st, WNOHANG)) == 0 && Clock::now() < end) usleep(20000);
        // Zero here means the child was still running at the deadline. The second waitpid blocks
        // until the killed child is reaped.
        if (r == 0) {
            kill(pids[i], SIGKILL);
            waitpid(pids[i], &st, 0);
            printf("%s: killed after 110 s\n", roles[i]);
            status = 1;
        } else if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            printf("%s: failed\n", roles[i]);
            status = 1;
        }
    }
    printf("pair: %s\n", status == 0 ? "both ended well" : "failed");
    // Leaves the folder before deleting it. After a failure the folder stays, and an error while
    // deleting does not change the result.
    if (chdir("/") == 0 && status == 0) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr,
                "usage: %s [server|client] [--name=NAME] [--count=N]\n"
                "  without a role both run, on 127.0.0.1 in a folder of their own\n"
                "  --name=NAME  server name (TELECOM_ECHO)\n"
                "  --count=N    requests the client sends, 1 to 1000000 (1000)\n",
                argv[0]);
        return 2;
    }
    return o.role.empty() ? runPair(o) : runRole(o);
}
