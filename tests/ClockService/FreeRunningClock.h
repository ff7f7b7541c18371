#pragma once
// A free-running clock of a server process followed by client processes, as
// the clock-server tests and bench/FreeRunningClock_bench run it: the
// scripts of both sides, and a reading of each client's logic time against
// the server's carried to the moment the client read its own.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ClockServerTestSupport.h"

namespace clocktest {
namespace freeclock {

const double kSpeed = 2.0;
const long long kStartNs = 5000000000LL;  // the logic time the clock runs from

// Client: answers the parent's questions. 's' its state, 't' its logic time
// and the wall time it read it at, 'w' starts a waiter for a far time, 'j'
// its result (within the limit), 'q' ends.
inline int client(const omktest::PeerProcess::Channel& c, ClockId id)
{
    csc_init_client(id);
    // A model that wants to run far ahead: the clock's pace decides.
    timespec far = ts(100000);
    csc_advance_lt(&far);
    std::thread waiter;
    std::atomic<int> waited{1};
    int rc = 0;
    for (char k; (k = c.receive(milliseconds(60000))) != 0 && k != 'q';) {
        if (k == 's') {
            if (!sendInt(c, csc_get_clock_state())) rc = 1;
        } else if (k == 't') {
            // The engine publishes the time it computed on its last round
            // (every 2 ms, much later on a starved machine): of the readings
            // over several of its rounds, the freshest, the one furthest
            // ahead of the wall time it was read at.
            long long v[2] = {0, 0};
            long long lead = 0, last = -1;
            const long long until = monoNs() + 200 * 1000000LL;
            for (int rounds = 0; rounds < 10 && (last < 0 || monoNs() < until);) {
                timespec lt, wall;
                csc_get_clock_lt(&lt);
                cs_get_real_time(&wall);
                const long long l = toNs(lt), w = toNs(wall);
                if (l != last) ++rounds;
                const long long ahead = l - static_cast<long long>(kSpeed * static_cast<double>(w));
                if (last < 0 || ahead > lead) {
                    lead = ahead;
                    v[0] = l;
                    v[1] = w;
                }
                last = l;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!writeAll(c.out, v, sizeof v)) rc = 2;
        } else if (k == 'w') {
            waiter = std::thread([&] {
                timespec t = far;
                waited = csc_wait_clock_lt(&t);
            });
        } else if (k == 'j') {
            const bool done = omktest::waitUntil([&] { return waited != 1; }, kLimit, milliseconds(2));
            if (!sendInt(c, done ? waited.load() : 1)) rc = 3;
        }
    }
    if (waiter.joinable()) waiter.join();
    return rc;
}

// Server: 'i' resets (again), 'r' runs, 'p' pauses, 't' only reports; each
// answered with the GALT, the wall time the engine computed it at, and the
// state. 'q' ends.
inline int server(const omktest::PeerProcess::Channel& c, ClockId id)
{
    if (css_create_clock(id) != 0) return 1;
    for (char k; (k = c.receive(milliseconds(60000))) != 0 && k != 'q';) {
        timespec start = ts(kStartNs / 1000000000LL), pause = ts(100000);
        if (k == 'i') css_init_clock(id, cs_CLOCK_FREE_TYPE, kSpeed, &start, &pause);
        if (k == 'r') css_run_clock(id);
        if (k == 'p') css_pause_clock(id);
        cs_CLOCK_STATUS st{};
        css_get_clock_status(id, &st);
        const long long v[3] = {toNs(st.galt), toNs(st.wall), st.state};
        if (!writeAll(c.out, v, sizeof v)) return 2;
    }
    css_free_lock(id);
    return 0;
}

// One look at the clock: the server's status, and each client's logic time,
// the wall time it read it at, and its offset from the server's carried to
// that moment. (The server's copy stays at the slowest client's last
// announcement, which a busy machine may hold back.)
struct Reading {
    long long serverGalt = 0, serverWall = 0, serverState = -1;
    std::vector<long long> clientTime, clientWall, offset;
};

// How far a client's time has moved from the pace set between two readings:
// its time's change less speed times the wall time's.
inline long long offPace(const Reading& from, const Reading& to, size_t i)
{
    return (to.clientTime[i] - from.clientTime[i]) -
           static_cast<long long>(kSpeed * static_cast<double>(to.clientWall[i] - from.clientWall[i]));
}

class Session {
public:
    ~Session() { end(); }

    // The processes started, every client READY (commands before the match
    // are lost: reset until then), the clock run and every client RUNNING
    // with a waiter for a far time.
    bool start(ClockId id, int clients, std::string* why)
    {
        for (int i = 0; i < clients; ++i) {
            m_clients.emplace_back(new omktest::PeerProcess());
            if (!startChild(*m_clients.back(), [=](const omktest::PeerProcess::Channel& c) { return client(c, id); }))
                return fail(why, "a client did not start");
        }
        if (!startChild(m_server, [=](const omktest::PeerProcess::Channel& c) { return server(c, id); }))
            return fail(why, "the server did not start");
        const bool ready = omktest::waitUntil(
            [&] {
                if (!ask('i')) return false;
                for (auto& c : m_clients)
                    if (stateOf(*c) != cs_CLOCK_READY) return false;
                return true;
            },
            kLimit, milliseconds(50));
        if (!ready) return fail(why, "not every client was READY after the resets");
        if (!ask('r')) return fail(why, "the server did not answer the run");
        for (auto& c : m_clients) {
            if (!omktest::waitUntil([&] { return stateOf(*c) == cs_CLOCK_RUNNING; }, kLimit, milliseconds(5)))
                return fail(why, "a client did not follow the run");
            c->channel().send('w');
        }
        return true;
    }

    // The server's status alone.
    bool status(Reading* r)
    {
        if (!ask('t')) return false;
        r->serverGalt = m_status[0];
        r->serverWall = m_status[1];
        r->serverState = m_status[2];
        return true;
    }

    // The server's status, then each client's time.
    bool read(Reading* r)
    {
        if (!status(r)) return false;
        r->clientTime.assign(m_clients.size(), 0);
        r->clientWall.assign(m_clients.size(), 0);
        r->offset.assign(m_clients.size(), 0);
        for (size_t i = 0; i < m_clients.size(); ++i) {
            long long v[2] = {};
            if (!m_clients[i]->channel().send('t') || !readAll(m_clients[i]->channel().in, v, sizeof v)) return false;
            const long long serverAt =
                r->serverGalt + static_cast<long long>(kSpeed * static_cast<double>(v[1] - r->serverWall));
            r->clientTime[i] = v[0];
            r->clientWall[i] = v[1];
            r->offset[i] = v[0] - serverAt;
        }
        return true;
    }

    // Paused: the server's state after the pause, each client's waiter's
    // result and state.
    bool pause(long long* serverState, std::vector<int32_t>* waited, std::vector<int32_t>* states)
    {
        if (!ask('p')) return false;
        *serverState = m_status[2];
        for (auto& c : m_clients) {
            int32_t r = 1;
            if (!c->channel().send('j') || !readInt(*c, r)) return false;
            waited->push_back(r);
            states->push_back(stateOf(*c));
        }
        return true;
    }

    // Every process ended: the server's exit status, then the clients'.
    std::vector<int> end()
    {
        std::vector<int> codes;
        if (m_ended) return codes;
        m_ended = true;
        for (auto& c : m_clients) c->channel().send('q');
        m_server.channel().send('q');
        codes.push_back(m_server.reap(kLimit));
        for (auto& c : m_clients) codes.push_back(c->reap(kLimit));
        return codes;
    }

    size_t clients() const { return m_clients.size(); }

private:
    bool ask(char k) { return m_server.channel().send(k) && readAll(m_server.channel().in, m_status, sizeof m_status); }
    int32_t stateOf(omktest::PeerProcess& p)
    {
        int32_t st = -1;
        return p.channel().send('s') && readInt(p, st) ? st : -1;
    }
    static bool fail(std::string* why, const char* what)
    {
        *why = what;
        return false;
    }

    std::vector<std::unique_ptr<omktest::PeerProcess>> m_clients;
    omktest::PeerProcess m_server;
    long long m_status[3] = {};
    bool m_ended = false;
};

}  // namespace freeclock
}  // namespace clocktest
