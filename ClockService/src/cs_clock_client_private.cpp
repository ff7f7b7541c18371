// The clock client singleton and the csc_* functions.
#include "ClockService/src/cs_clock_client_private.h"

#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_client_free.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNThread.h"

namespace {
const char kCategory[] = "ClockService";
}

namespace csc {

ClockClient::ClockClient(Token) {}

ClockClient::~ClockClient() = default;

ClockClient& ClockClient::Instance() { return getInstance(); }

// Leaves m_clockId alone, so forgetState still follows the same clock. The generation moves even
// if the state was blank already, which makes earlier waiters give up.
void ClockClient::resetLocked()
{
    m_galt = {0, 0};
    m_advanceTime = {0, 0};
    m_state = cs_CLOCK_INVALID;
    m_type = cs_CLOCK_NO_TYPE;
    ++m_generation;
    m_cond.notify_all();
}

void ClockClient::setGALTLocked(const timespec& galt)
{
    // Going from 50 s to 20 s changes the generation, an equal time does not. A wait for 60 s
    // begun before the change then returns -1, although the clock may be running. Waking the
    // waiters is left to the caller.
    if (cs_compare_timespec(galt, m_galt) < 0) ++m_generation;
    m_galt = galt;
}

// The engine's destructor waits for its thread, so only the swap happens under the lock; a
// listener thread needing m_engineMutex is not held up by that wait.
void ClockClient::dropFreeEngine()
{
    std::unique_ptr<ClockClientFree> engine;
    {
        base::CMutexLocker locker(m_engineMutex);
        engine.swap(m_free);
    }
    engine.reset();
}

// With an unchanged id the state and the engine survive and only the connection is dropped, so a
// repeated initialisation keeps the GALT.
void ClockClient::forgetClock(ClockId clockId)
{
    bool changed = false;
    {
        base::CMutexLocker locker(m_mutex);
        if (clockId != m_clockId) {
            changed = true;
            resetLocked();
            // Set here, so that what still comes for the old clock is ignored.
            m_clockId = clockId;
        }
    }
    // The engine sends through the connection: it goes first.
    if (changed) dropFreeEngine();
    // A sender that got the pointer from connection() may still hold it; the connection is then
    // destroyed when that sender lets go.
    std::shared_ptr<ClockClientDDS> old;
    {
        base::CMutexLocker locker(m_ddsMutex);
        old.swap(m_dds);
    }
    // Deleted outside the locks: a listener of the old connection may be waiting for one.
    old.reset();
}

void ClockClient::setClockId(ClockId clockId)
{
    base::CMutexLocker init(m_initMutex);
    forgetClock(clockId);
    // Built before m_ddsMutex is taken, as the constructor sleeps. The new id is already set, so
    // messages reaching the fresh readers before the assignment are accepted; announcements sent
    // in that gap find no connection and are dropped.
    std::shared_ptr<ClockClientDDS> fresh = std::make_shared<ClockClientDDS>(this, clockId);
    base::CMutexLocker locker(m_ddsMutex);
    m_dds = fresh;
}

bool ClockClient::follows(ClockId clockId)
{
    // Waits for an initialisation under way, so the id and the connection looked at belong
    // together.
    base::CMutexLocker init(m_initMutex);
    return clockId == this->clockId() && connected();
}

void ClockClient::forgetState()
{
    base::CMutexLocker init(m_initMutex);
    {
        base::CMutexLocker locker(m_mutex);
        resetLocked();
    }
    dropFreeEngine();
}

void ClockClient::release()
{
    base::CMutexLocker init(m_initMutex);
    forgetClock(0);
}

bool ClockClient::connected()
{
    base::CMutexLocker locker(m_ddsMutex);
    return m_dds != nullptr && m_dds->ready();
}

ClockId ClockClient::clockId()
{
    base::CMutexLocker locker(m_mutex);
    return m_clockId;
}

timespec ClockClient::getGALT()
{
    base::CMutexLocker locker(m_mutex);
    return m_galt;
}

// One lock covers all three values, so a caller can work out a target from galt and pass the
// matching generation to waitGALT. Null pointers are skipped.
cs_CLOCK_STATE ClockClient::state(timespec* galt, uint64_t* generation)
{
    base::CMutexLocker locker(m_mutex);
    if (galt != nullptr) *galt = m_galt;
    if (generation != nullptr) *generation = m_generation;
    return m_state;
}

timespec ClockClient::getAdTime()
{
    base::CMutexLocker locker(m_mutex);
    return m_advanceTime;
}

void ClockClient::advanceTime(const timespec& time)
{
    cs::AdvanceTime msg;
    msg.clientId = CS_GUID::ProcessGUID();
    {
        base::CMutexLocker locker(m_mutex);
        // With the GALT at 10 s, a request for 8 s is stored and announced as 10 s.
        m_advanceTime = cs_compare_timespec(time, m_galt) < 0 ? m_galt : time;
        msg.clockId = m_clockId;
        // What the client asks for now: a forced clock that waits for its
        // clients must learn it to advance at all.
        msg.advanceTime = m_advanceTime;
    }
    // Sent after the lock is released: the DDS write may block, and GALT updates need m_mutex.
    sendAdvance(msg);
}

int ClockClient::waitGALT(const timespec& time)
{
    base::CMutexLocker locker(m_mutex);
    const uint64_t generation = m_generation;
    // The time is tested before the state, so a time already reached gives 0 even on a paused
    // clock. The loop is needed because a wake-up may bring only a small step of the GALT.
    while (cs_compare_timespec(m_galt, time) < 0) {
        if (m_state != cs_CLOCK_RUNNING || m_generation != generation) return -1;
        m_cond.wait(locker);
    }
    return 0;
}

int ClockClient::waitGALT(const timespec& time, int timeoutMs)
{
    uint64_t generation;
    state(nullptr, &generation);
    return waitGALT(time, timeoutMs, generation);
}

int ClockClient::waitGALT(const timespec& time, int timeoutMs, uint64_t generation)
{
    const int64_t limit = timeoutMs < 1 ? 1 : timeoutMs;
    const base::CElapsedTimer timer;
    base::CMutexLocker locker(m_mutex);
    // The generation is tested here as well, so a new clock already past the target does not count
    // as success: for a target of 5 s and a new clock at 7 s the result is -1.
    while (m_generation != generation || cs_compare_timespec(m_galt, time) < 0) {
        if (m_state != cs_CLOCK_RUNNING || m_generation != generation) return -1;
        // Recomputed after each wake-up, so frequent GALT updates do not stretch the limit: of 100
        // ms with 30 gone, at most 70 are waited.
        const int64_t rest = limit - timer.elapsed();
        if (rest <= 0) return 1;
        m_cond.wait(locker, static_cast<unsigned long>(rest));
    }
    return 0;
}

cs_CLOCK_STATE ClockClient::state()
{
    base::CMutexLocker locker(m_mutex);
    return m_state;
}

void ClockClient::setState(cs_CLOCK_STATE state)
{
    QN_LOG_CAT(base::DBUG, kCategory)("set state:%d", static_cast<int>(state));
    base::CMutexLocker locker(m_mutex);
    m_state = state;
    // A waiter must see a pause that no GALT update follows.
    m_cond.notify_all();
}

void ClockClient::setType(cs_CLOCK_TYPE type)
{
    base::CMutexLocker locker(m_mutex);
    m_type = type;
}

void ClockClient::updateClockFromForceClock(const cs::ClockTime& msg)
{
    if (!cs::validClockTime(msg)) {
        cs::countDropped(m_dropped, "a GALT message");
        return;
    }
    {
        base::CMutexLocker locker(m_mutex);
        // Compared under the lock that guards the id, so a late message of a clock followed
        // earlier cannot overwrite the new state.
        if (msg.clockId != m_clockId) return;
        m_state = msg.state;
        setGALTLocked(msg.galt);
        m_type = msg.type;
    }
    // Woken only once the lock is free: a stepper woken under it would
    // sleep again at once, on the lock.
    m_cond.notify_all();
}

void ClockClient::updateFromFreeClock(const timespec& logic)
{
    cs_CLOCK_STATE state;
    {
        base::CMutexLocker locker(m_mutex);
        // The engine may still be in a cycle after a reset or a forced clock's message has changed
        // the type; its time is then ignored.
        if (m_type != cs_CLOCK_FREE_TYPE) return;
        setGALTLocked(logic);
        state = m_state;
        m_cond.notify_all();
    }
    QN_LOG_CAT(base::DBUG, kCategory)("set state:%d,set time:%lld.%ld", static_cast<int>(state),
                                      static_cast<long long>(logic.tv_sec), static_cast<long>(logic.tv_nsec));
}

void ClockClient::doFreeClockCommand(const cs::FreeTypeClockCmd& cmd)
{
    if (!cs::validFreeTypeClockCmd(cmd)) {
        cs::countDropped(m_dropped, "a free clock command");
        return;
    }
    {
        base::CMutexLocker locker(m_mutex);
        if (cmd.clockId != m_clockId) return;
        // Set before the command is handled, because READY calls updateFromFreeClock, which
        // ignores every other type. m_mutex is released first, since the engine calls back into
        // methods that take it.
        m_type = cs_CLOCK_FREE_TYPE;
    }
    // Held during the command so that dropFreeEngine cannot take the engine away meanwhile.
    base::CMutexLocker locker(m_engineMutex);
    if (!m_free) m_free.reset(new ClockClientFree(this));
    m_free->doCmdSend(cmd);
}

void ClockClient::sendAdvance(const cs::AdvanceTime& msg)
{
    // The local copy keeps the connection alive through the write, even if setClockId replaces it.
    std::shared_ptr<ClockClientDDS> dds = connection();
    if (dds) dds->sendAdvanceTimeMsg(msg);
}

std::shared_ptr<ClockClientDDS> ClockClient::connection()
{
    base::CMutexLocker locker(m_ddsMutex);
    return m_dds;
}

}  // namespace csc

using csc::ClockClient;

extern "C" {

void csc_init_client(ClockId clockId) { ClockClient::Instance().setClockId(clockId); }

unsigned long long csc_currnet_clock_id() { return ClockClient::Instance().clockId(); }

cs_CLOCK_STATE csc_get_clock_state() { return ClockClient::Instance().state(); }

int csc_wait_clock_run(int timeout_ms)
{
    ClockClient& client = ClockClient::Instance();
    // A limit of 50 is polled in 1 ms steps; one of 250 takes three 100 ms steps (rest 150, 50,
    // -50) before -1. The count adds up requested sleeps, not measured time.
    const int interval = (timeout_ms > 0 && timeout_ms < 100) ? 1 : 100;
    int rest = timeout_ms;
    while (client.state() != cs_CLOCK_RUNNING) {
        base::CThread::sleep(interval);
        if (timeout_ms > 0) {
            rest -= interval;
            if (rest <= 0) return -1;
        }
    }
    return 0;
}

void csc_get_clock_lt(timespec* time)
{
    if (time != nullptr) *time = ClockClient::Instance().getGALT();
}

int csc_wait_clock_lt(timespec* time)
{
    if (time == nullptr) return -1;
    ClockClient& client = ClockClient::Instance();
    client.advanceTime(*time);
    // Gets the caller's own time, not the clamped one; a time before the GALT returns 0 at once.
    return client.waitGALT(*time);
}

int csc_wait_clock_lt_timeout(timespec* time, int timeout_ms)
{
    if (time == nullptr) return -1;
    ClockClient& client = ClockClient::Instance();
    client.advanceTime(*time);
    return client.waitGALT(*time, timeout_ms);
}

void csc_advance_lt(timespec* time)
{
    if (time != nullptr) ClockClient::Instance().advanceTime(*time);
}

const char* csc_version() { return "1.0.0.1"; }
}
