// The server registry and the clock servers of a process.
#include "ClockService/src/cs_clock_server_private.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ClockService/src/cs_clock_server_dds.h"
#include "ClockService/src/cs_clock_server_force.h"
#include "ClockService/src/cs_clock_server_free.h"
#include "QNBase/QNLogging.h"

namespace css {

namespace {

// Keeps the process's clock servers in a registry by clock id and carries out the calls of the C
// interface on them. A caller's operation takes the registry's life lock, finds the server and
// works on it, while announcements from DDS take only the map lock and update the client table.
// Within a server, m_mutex guards the clock's state and m_adMutex the table, its counter and the
// wake flag. The engine thread reads both and writes its progress back through updateStatus. State
// changes are followed by a message suited to the clock's type.
const char kCategory[] = "ClockService";

// The registry. `life` serialises the callers' operations, so a server is
// never freed under one of them; `map` guards the map itself and is all the
// announcement path takes, never across a DDS call or an engine stop.
struct Registry {
    // Where both locks are needed, life is taken first and map second; the opposite order could
    // deadlock with a caller's operation.
    base::CMutex life;
    base::CMutex map;
    std::map<ClockId, ClockServer*> servers;
};

// Made at load; never destroyed, so late announcements find a live lock.
Registry& registry()
{
    static Registry* r = new Registry();
    return *r;
}
const bool kRegistryAtLoad = (registry(), true);

// The pointer outlives the map lock taken here. It stays valid only while the caller holds life,
// because Destory deletes servers under that lock.
ClockServer* find(ClockId clockId)
{
    Registry& r = registry();
    base::CMutexLocker g(r.map);
    auto it = r.servers.find(clockId);
    return it == r.servers.end() ? nullptr : it->second;
}

}  // namespace

// Returns 0 for a new clock and also for one that exists, which is left as it is; -1 means the
// construction threw. The server is built outside the map lock, since that makes DDS endpoints and
// sleeps, while life keeps a second caller from creating the same id meanwhile.
int ClockServer::Create(ClockId clockId)
{
    (void)kRegistryAtLoad;
    Registry& r = registry();
    base::CMutexLocker life(r.life);
    if (find(clockId) != nullptr) return 0;
    ClockServer* server = nullptr;
    try {
        server = new ClockServer(clockId);
    } catch (const std::exception&) {
        return -1;
    }
    base::CMutexLocker g(r.map);
    r.servers[clockId] = server;
    return 0;
}

// Holds life through the whole operation, engine stop included, so operations on other clocks wait
// too. An unknown id is ignored, as in Run, Pause and SetSpeed.
void ClockServer::Reset(ClockId clockId, cs_CLOCK_TYPE type, const timespec& run_lt, const timespec& pause_lt,
                        double rate)
{
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->reset(type, run_lt, pause_lt, rate);
}

void ClockServer::Run(ClockId clockId)
{
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->run();
}

void ClockServer::Pause(ClockId clockId)
{
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->pause();
}

void ClockServer::SetSpeed(ClockId clockId, double speed)
{
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->setSpeed(speed);
}

// For an unknown clock the caller's record is left untouched, so it should be filled beforehand if
// that case matters.
void ClockServer::Status(ClockId clockId, cs_CLOCK_STATUS* status)
{
    if (status == nullptr) return;
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->status(status);
}

void ClockServer::Destory(ClockId clockId)
{
    Registry& r = registry();
    base::CMutexLocker life(r.life);
    ClockServer* server = nullptr;
    {
        base::CMutexLocker g(r.map);
        auto it = r.servers.find(clockId);
        if (it == r.servers.end()) return;
        server = it->second;
        // Once erased, the server can no longer be reached by announcements. The delete comes
        // after the map lock is released, because it joins the engine and takes down DDS entities
        // whose callbacks may be waiting for that lock.
        r.servers.erase(it);
    }
    delete server;
}

double ClockServer::GetSpeed(ClockId clockId)
{
    base::CMutexLocker life(registry().life);
    ClockServer* s = find(clockId);
    // An unknown clock reads as 0.0, the same as one whose speed was set to 0.
    return s == nullptr ? 0.0 : s->speed();
}

double ClockServer::GetCurrentSpeed(ClockId clockId)
{
    // The set speed, as the callers expect of both.
    return GetSpeed(clockId);
}

timespec ClockServer::GetTime(ClockId clockId)
{
    base::CMutexLocker life(registry().life);
    ClockServer* s = find(clockId);
    return s == nullptr ? timespec{0, 0} : s->galt();
}

void ClockServer::ReadAdTime(ClockId clockId, std::vector<cs_CLIENT_STATUS>& rows)
{
    // Cleared before the lookup, so an unknown clock gives an empty list and not the caller's old
    // rows.
    rows.clear();
    base::CMutexLocker life(registry().life);
    if (ClockServer* s = find(clockId)) s->readAdTime(rows);
}

// The empty handle is not marked valid, so a row announced this way is not removed when a writer
// is lost.
void ClockServer::AdvanceTime(const cs::AdvanceTime& msg) { AdvanceTime(msg, DDS_InstanceHandle_t{}); }

void ClockServer::AdvanceTime(const cs::AdvanceTime& msg, const DDS_InstanceHandle_t& writer)
{
    // Under the map lock: the server cannot be freed meanwhile (its
    // destruction removes it from the map first); the table's own mutex is
    // the only other lock taken.
    Registry& r = registry();
    base::CMutexLocker g(r.map);
    auto it = r.servers.find(msg.clockId);
    if (it != r.servers.end()) it->second->advanceTime(msg, writer);
}

void ClockServer::WriterLost(ClockId clockId, const DDS_InstanceHandle_t& writer)
{
    Registry& r = registry();
    base::CMutexLocker g(r.map);
    auto it = r.servers.find(clockId);
    if (it != r.servers.end()) it->second->removeWriter(writer);
}

// The connection is made in the initialiser list: if it throws, no server comes into being and
// Create turns the exception into -1.
ClockServer::ClockServer(ClockId clockId) : m_dds(new ClockServerDDS(clockId)), m_clockId(clockId) {}

ClockServer::~ClockServer()
{
    // The engines publish through m_dds and call back into this object, so both threads must have
    // ended before the connection and the table go.
    if (m_force) m_force->stopEngine();
    if (m_free) m_free->stopEngine();
    m_force.reset();
    m_free.reset();
    m_dds.reset();
    clearAdTime();
}

// Puts the clock into READY with new values and selects the engine for its type. Engines are made
// on first need and kept across resets; m_engine only points at one of them. A type that is
// neither free nor forced leaves the clock with no engine and no messages.
void ClockServer::reset(cs_CLOCK_TYPE type, const timespec& run_lt, const timespec& pause_lt, double rate)
{
    // Ends the engine before the values change, as it would otherwise go on from its old snapshot.
    // Clients see a pause message with the old values first, then the READY one.
    if (state() == cs_CLOCK_RUNNING) pause();
    {
        base::CMutexLocker g(m_mutex);
        m_type = type;
        m_galt = run_lt;
        m_pause = pause_lt;
        m_speed = rate;
        m_state = cs_CLOCK_READY;
    }
    char line[160];
    std::snprintf(line, sizeof line, "type%d,galt %lld.%09ld,pause %lld.%09ld,speed %f", static_cast<int>(type),
                  static_cast<long long>(run_lt.tv_sec), static_cast<long>(run_lt.tv_nsec),
                  static_cast<long long>(pause_lt.tv_sec), static_cast<long>(pause_lt.tv_nsec), rate);
    QN_LOG_CAT(base::DBUG, kCategory) << line;
    if (type == cs_CLOCK_FREE_TYPE) {
        if (!m_free) m_free.reset(new ClockServerFree(this));
        m_engine = m_free.get();
    } else if (type == cs_CLOCK_FORCE_TYPE) {
        if (!m_force) m_force.reset(new ClockServerForce(this));
        m_engine = m_force.get();
    } else {
        m_engine = nullptr;
    }
    sendMsg();
}

void ClockServer::run()
{
    if (state() == cs_CLOCK_RUNNING) {
        // Already running: restarting would wait for an engine that never ends.
        sendMsg();
        return;
    }
    // A run that reached its pause time ends its thread before the state
    // says running again.
    if (m_engine != nullptr) m_engine->stopEngine();
    {
        // The engine leaves its loop at the first snapshot that is not RUNNING, so the state has
        // to be set before the thread starts.
        base::CMutexLocker g(m_mutex);
        m_state = cs_CLOCK_RUNNING;
    }
    // The state message goes out before the engine's first GALT, so no
    // client ever sees the GALT step back.
    sendMsg();
    if (m_engine != nullptr) m_engine->startEngine();
}

void ClockServer::pause()
{
    {
        // With the state changed first, updateStatus refuses further progress. The lock is
        // released before the stop, since the engine needs it to finish its round and stopEngine
        // waits for that.
        base::CMutexLocker g(m_mutex);
        m_state = cs_CLOCK_PAUSING;
    }
    // The engine's last GALT is written before the pause message.
    if (m_engine != nullptr) m_engine->stopEngine();
    sendMsg();
}

void ClockServer::sendMsg()
{
    switch (type()) {
    case cs_CLOCK_FREE_TYPE:
        freeCmd();
        break;
    case cs_CLOCK_FORCE_TYPE:
        sendLT();
        break;
    default:
        m_engine = nullptr;
        break;
    }
}

void ClockServer::sendLT()
{
    cs::ClockTime msg;
    {
        // The fields are copied under one lock so they fit together, and the DDS write follows
        // without it, so a slow send does not block the engine or a status call.
        base::CMutexLocker g(m_mutex);
        msg.clockId = m_clockId;
        msg.state = m_state;
        msg.type = m_type;
        msg.galt = m_galt;
    }
    m_dds->SendGALT(msg);
}

// Gives clients a logic time and the wall time that belongs to it, from which they can run on
// their own: with logic time 100 s and speed 2, three wall seconds later the clock stands at 106
// s.
void ClockServer::freeCmd()
{
    cs::FreeTypeClockCmd cmd;
    cmd.clockId = m_clockId;
    {
        base::CMutexLocker g(m_mutex);
        cmd.speed = m_speed;
        cmd.runLogicTime = m_galt;
        cmd.pauseLogicTime = m_pause;
        switch (m_state) {
        case cs_CLOCK_RUNNING:
            cmd.cmd = cs_FREE_TYPE_CLOCK_CMD_RUN;
            break;
        case cs_CLOCK_PAUSING:
            cmd.cmd = cs_FREE_TYPE_CLOCK_CMD_PAUSE;
            break;
        case cs_CLOCK_READY:
            cmd.cmd = cs_FREE_TYPE_CLOCK_CMD_READY;
            break;
        default:
            // A clock that was never reset has no command to send.
            return;
        }
    }
    cs_get_real_time(&cmd.runWallTime);
    m_dds->SendFreeTypeClockCmd(cmd);
}

// Keeps one row per client id, so a repeated announcement overwrites the earlier one. Invalid
// messages are counted and dropped before they can touch the table.
void ClockServer::advanceTime(const cs::AdvanceTime& msg, const DDS_InstanceHandle_t& writer)
{
    if (!cs::validAdvanceTime(msg)) {
        cs::countDropped(m_dropped, "an advance time");
        return;
    }
    timespec now;
    cs_get_real_time(&now);
    {
        base::CMutexLocker g(m_adMutex);
        auto it = m_clients.find(msg.clientId);
        if (it == m_clients.end()) {
            Row row;
            std::memcpy(row.status.guid, msg.clientId.value, sizeof row.status.guid);
            it = m_clients.emplace(msg.clientId, row).first;
        }
        it->second.status.advance_logic_time = msg.advanceTime;
        it->second.status.last_real_time = now;
        // Renewed each time, so a client that comes back through a new writer is not removed when
        // its old one is lost.
        it->second.writer = writer;
        ++m_announcements;
    }
    // Woken only once the lock is free: an engine woken under it would
    // sleep again at once, on the lock.
    m_adCond.notify_all();
}

// Rows and count are read under one lock. The caller passes the count to waitAnnouncement, which
// then notices whatever changed after this copy.
uint64_t ClockServer::readAdTime(std::vector<cs_CLIENT_STATUS>& rows)
{
    rows.clear();
    base::CMutexLocker g(m_adMutex);
    for (const auto& entry : m_clients) rows.push_back(entry.second.status);
    return m_announcements;
}

void ClockServer::clearAdTime()
{
    base::CMutexLocker g(m_adMutex);
    m_clients.clear();
}

// Drops each client that announced through this writer, which can be more than one.
void ClockServer::removeWriter(const DDS_InstanceHandle_t& writer)
{
    base::CMutexLocker g(m_adMutex);
    bool removed = false;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->second.writer.valid && it->second.writer == writer) {
            it = m_clients.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        // Counted like an announcement, because a lost client can free the GALT: with clients at 3
        // and 8, losing the first lets the clock go on to 8.
        ++m_announcements;
        m_adCond.notify_all();
    }
}

// Blocks the engine until the count differs from `seen`, a wake or stop arrives, or `ms` have
// passed. The deadline is fixed at entry, so early wake-ups do not lengthen the wait.
void ClockServer::waitAnnouncement(uint64_t seen, unsigned ms, const std::atomic<bool>& stop)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    base::CMutexLocker g(m_adMutex);
    // ~0 waits for a stop only.
    while (!stop && !m_wake && (seen == ~0ULL || m_announcements == seen)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        // Rounded up to whole milliseconds: 1500 µs left asks for 2 ms. Rounding down would turn
        // the last part of a millisecond into waits of 0 and a busy loop.
        m_adCond.wait(g, static_cast<unsigned long>((left + 999) / 1000));
    }
    // Uses up the wake. One left by a stopEngine call with no engine waiting ends the next run's
    // first wait early, which costs just one extra round.
    m_wake = false;
}

void ClockServer::wakeEngine()
{
    // Setting the flag under the mutex closes the gap between the engine's test of it and its
    // sleep; a bare notify in that gap would be lost.
    base::CMutexLocker g(m_adMutex);
    m_wake = true;
    m_adCond.notify_all();
}

// Tests and stores under one lock, so a pause cannot slip in between and have its state
// overwritten with RUNNING. On false nothing has changed and the engine ends.
bool ClockServer::updateStatus(const timespec& galt, const timespec& wall, cs_CLOCK_STATE state,
                               const std::atomic<bool>& stop)
{
    base::CMutexLocker g(m_mutex);
    if (m_state != cs_CLOCK_RUNNING || stop) return false;
    m_galt = galt;
    m_wall = wall;
    m_state = state;
    return true;
}

ClockServer::Snapshot ClockServer::snapshot()
{
    // One lock for all fields keeps a round from mixing, say, the old GALT with the pause time of
    // a reset.
    base::CMutexLocker g(m_mutex);
    return Snapshot{m_state, m_type, m_galt, m_pause, m_speed};
}

cs_CLOCK_STATE ClockServer::state()
{
    base::CMutexLocker g(m_mutex);
    return m_state;
}

timespec ClockServer::galt()
{
    base::CMutexLocker g(m_mutex);
    return m_galt;
}

timespec ClockServer::pauseTime()
{
    base::CMutexLocker g(m_mutex);
    return m_pause;
}

cs_CLOCK_TYPE ClockServer::type()
{
    base::CMutexLocker g(m_mutex);
    return m_type;
}

double ClockServer::speed()
{
    base::CMutexLocker g(m_mutex);
    return m_speed;
}

double ClockServer::currentSpeed()
{
    base::CMutexLocker g(m_mutex);
    return m_currentSpeed;
}

// Only stores the value: a running engine picks it up with its next snapshot, and no message is
// sent from here.
void ClockServer::setSpeed(double speed)
{
    base::CMutexLocker g(m_mutex);
    m_speed = speed;
}

// Expects a non-null record, which the static Status has checked, and fills it under one lock so
// that GALT, wall time and state belong together.
void ClockServer::status(cs_CLOCK_STATUS* status)
{
    base::CMutexLocker g(m_mutex);
    status->state = m_state;
    status->galt = m_galt;
    status->wall = m_wall;
    status->type = m_type;
    status->set_speed = m_speed;
    status->real_speed = m_currentSpeed;
}

}  // namespace css

extern "C" {

int css_create_clock(ClockId clockId) { return css::ClockServer::Create(clockId); }

void css_init_clock(ClockId clockId, cs_CLOCK_TYPE type, double rate, timespec* run_lt, timespec* pause_lt)
{
    // Succeeds for an existing clock as well, so a second init resets that clock instead of
    // failing.
    if (css::ClockServer::Create(clockId) != 0) return;
    const timespec zero = {0, 0};
    // Null times count as 0. A pause time of 0 is reached by a running engine's first update, so a
    // clock meant to keep running needs a later one.
    css::ClockServer::Reset(clockId, type, run_lt != nullptr ? *run_lt : zero, pause_lt != nullptr ? *pause_lt : zero,
                            rate);
}

void css_run_clock(ClockId clockId) { css::ClockServer::Run(clockId); }
void css_pause_clock(ClockId clockId) { css::ClockServer::Pause(clockId); }
void css_set_rate(ClockId clockId, double speed) { css::ClockServer::SetSpeed(clockId, speed); }
void css_get_clock_status(ClockId clockId, cs_CLOCK_STATUS* status) { css::ClockServer::Status(clockId, status); }
// Returns only after the engine thread has ended and the DDS connection has been released.
void css_free_lock(ClockId clockId) { css::ClockServer::Destory(clockId); }

}
