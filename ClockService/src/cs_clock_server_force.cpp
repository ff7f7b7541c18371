// The engine cycle of a running clock.
#include "ClockService/src/cs_clock_server_force.h"

#include <cstdio>

#include "ClockService/src/cs_clock_server_dds.h"
#include "ClockService/src/cs_clock_server_private.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"

namespace css {

namespace {

// Moves a running clock forward on a thread of its own until it is paused, stopped or reaches its
// pause time. Each round takes a snapshot of the server and the clients' announced times, picks
// the next GALT, stores it through updateStatus and, for a publishing engine, sends it. The
// announced times hold the GALT back, and a speed above zero limits it further to the pace of the
// wall clock. Waiting goes through the server's condition, so a stop can interrupt it.
const char kCategory[] = "ClockService";
const int32_t kIdleStepMs = 10;   // the step of a clock without clients or pace
const long kRepublishNs = 10000000;  // an unchanged GALT goes out again after 10 ms
const unsigned kIdleWaitMs = 1;
const unsigned kPacedSleepMs = 10;

// Measures the republish interval on a clock that setting the wall time does not move.
long long monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

const char* text(const timespec& t, char (&buf)[40])
{
    std::snprintf(buf, sizeof buf, "%lld.%09ld", static_cast<long long>(t.tv_sec), static_cast<long>(t.tv_nsec));
    return buf;
}

}  // namespace

ClockServerCycle::ClockServerCycle(ClockServer* server, bool publish) : m_server(server), m_publish(publish)
{
    QN_ASSERT(m_server != nullptr);
    m_rows.reserve(64);
}

// The derived destructors have stopped the engine already: the thread runs their run(), so it must
// end before their part of the object is gone.
ClockServerCycle::~ClockServerCycle() { stopEngine(); }

void ClockServerCycle::startEngine()
{
    // The server has ended any earlier run's thread.
    wait();
    m_stop = false;
    start(InheritPriority);
}

void ClockServerCycle::stopEngine()
{
    // Set before the wake, so a woken engine finds the flag and leaves its loop.
    m_stop = true;
    m_server->wakeEngine();
    wait();
}

void ClockServerCycle::cycle()
{
    const long long id = static_cast<long long>(m_server->clockId());
    QN_LOG_CAT(base::INFO, kCategory) << "start force clock thread, id= " << id;
    char b1[40];
    ClockServer::Snapshot s = m_server->snapshot();
    // Pacing counts from this fixed start and not from the previous step, so rounding does not add
    // up over the rounds.
    const timespec startLogic = s.galt;
    timespec startWall;
    cs_get_real_time(&startWall);
    long long lastPublished = monotonicNs();
    while (!m_stop) {
        s = m_server->snapshot();
        if (s.state != cs_CLOCK_RUNNING) break;
        const bool paced = s.speed > 0;
        // The count belongs to the same moment as the rows; an announcement that arrives later in
        // this round changes it and ends the wait below at once.
        const uint64_t seen = m_server->readAdTime(m_rows);
        if (!m_publish) {
            QN_LOG_CAT(base::DBUG, kCategory) << "clock items count:" << m_rows.size() << ", speed: " << s.speed;
        }
        timespec next;
        if (m_rows.empty()) {
            cs_add_timespec_ms(s.galt, kIdleStepMs, next);
        } else {
            // The slowest client decides: at GALT 3.0 with announcements 3.2 and 3.5 the next is
            // 3.2. A client that joins with 1.0 holds the GALT at 3.0 and does not pull it back.
            next = m_rows.front().advance_logic_time;
            for (const cs_CLIENT_STATUS& r : m_rows) {
                if (cs_compare_timespec(r.advance_logic_time, next) < 0) next = r.advance_logic_time;
            }
            if (cs_compare_timespec(next, s.galt) < 0) next = s.galt;
        }
        timespec now;
        cs_get_real_time(&now);
        timespec pacedTime = {0, 0};
        if (paced) {
            cs_speed_timespec(startLogic, startWall, now, s.speed, pacedTime);
            if (m_rows.empty() || cs_compare_timespec(pacedTime, next) < 0) next = pacedTime;
        }
        if (!m_publish) {
            QN_LOG_CAT(base::DBUG, kCategory) << "next galt " << text(next, b1);
        }
        if (cs_compare_timespec(next, s.galt) == 0) {
            // Nothing moved: wait for an announcement, at most 1 ms, and send
            // the unchanged GALT again once 10 ms have passed without one.
            const long long quiet = monotonicNs() - lastPublished;
            if (quiet < kRepublishNs) {
                m_server->waitAnnouncement(seen, kIdleWaitMs, m_stop);
                continue;
            }
        }
        cs_CLOCK_STATE state = cs_CLOCK_RUNNING;
        // Lands exactly on the pause time: with a pause at 10.000, a step from 9.995 to 10.005 is
        // cut to 10.000. The state stored with it ends the loop at the next snapshot.
        if (cs_compare_timespec(next, s.pause) >= 0) {
            state = cs_CLOCK_PAUSING;
            next = s.pause;
        }
        // Refused once a pause or stop has come in, and then nothing is sent for this round.
        if (!m_server->updateStatus(next, now, state, m_stop)) break;
        if (m_publish) {
            cs::ClockTime msg;
            msg.clockId = m_server->clockId();
            msg.state = state;
            msg.type = s.type;
            msg.galt = next;
            m_server->connection().SendGALT(msg);
        } else {
            QN_LOG_CAT(base::DBUG, kCategory) << "next galt " << text(next, b1);
        }
        lastPublished = monotonicNs();
        // Sleeps only when the pace set the step. If a client held it back, the loop goes round at
        // once to look for new announcements.
        if (paced && cs_compare_timespec(next, pacedTime) == 0 && state == cs_CLOCK_RUNNING) {
            // Interruptible: a pause or free returns within this sleep.
            m_server->waitAnnouncement(~0ULL, kPacedSleepMs, m_stop);
        }
    }
    QN_LOG_CAT(base::INFO, kCategory) << "end force clock thread, id= " << id;
}

}  // namespace css
