#pragma once
// The clock client of a process: it follows one clock at a time, keeps its
// state, type and GALT, announces how far the process wants to advance and
// lets the process wait for the run state or for a logic time.
#include <atomic>
#include <cstdint>
#include <memory>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNSingleton.h"
#include "QNBase/QNWaitCondition.h"

namespace csc {

class ClockClientDDS;
class ClockClientFree;

class ClockClient : public base::CSingleton<ClockClient> {
public:
    explicit ClockClient(Token);
    ~ClockClient();

    static ClockClient& Instance();

    // (Re)initialises the client for the clock; a new id forgets the old clock.
    void setClockId(ClockId clockId);
    // Whether the last setClockId made the entities a clock needs to hear and step this client.
    bool connected();
    // Whether the client follows that clock with its entities made.
    bool follows(ClockId clockId);
    // Forgets the clock and deletes the connection (its participant with it).
    void release();
    ClockId clockId();
    timespec getGALT();
    // State and GALT as one, with the clock's generation: it changes when
    // the clock starts again at an earlier time (a new task's clock), when
    // the client follows another clock and when forgetState drops the state.
    cs_CLOCK_STATE state(timespec* galt, uint64_t* generation);
    // The clock's server is gone: state, type, GALT and advance time as
    // before the first message, the generation changed, the connection kept.
    void forgetState();
    // Announces time (the GALT when time lies before it) and stores it as the advance time.
    void advanceTime(const timespec& time);
    timespec getAdTime();
    // 0 once the GALT reaches time, -1 as soon as the clock is not running.
    int waitGALT(const timespec& time);
    // The same, giving 1 once timeoutMs (at least 1) has passed.
    int waitGALT(const timespec& time, int timeoutMs);
    // The same for a time of the clock's given generation: -1 as soon as the
    // generation is another, since that clock will not reach it.
    int waitGALT(const timespec& time, int timeoutMs, uint64_t generation);
    cs_CLOCK_STATE state();
    void setState(cs_CLOCK_STATE state);
    void setType(cs_CLOCK_TYPE type);
    // A message with a time, state, type or command outside its range is
    // dropped and counted; the clock goes on with what it had.
    void updateClockFromForceClock(const cs::ClockTime& msg);
    void updateFromFreeClock(const timespec& logic);
    void doFreeClockCommand(const cs::FreeTypeClockCmd& cmd);
    uint64_t droppedMessages() const { return m_dropped.load(); }

    // Writes one announcement through the current connection, if any.
    void sendAdvance(const cs::AdvanceTime& msg);
    // The current connection (null before the first initialisation).
    std::shared_ptr<ClockClientDDS> connection();

private:
    // Under m_initMutex: a new id resets the state and ends the free engine;
    // the connection goes in any case.
    void forgetClock(ClockId clockId);
    // Under m_mutex: the state of no clock yet, waiters woken.
    void resetLocked();
    // Under m_mutex: a GALT before the current one is a clock begun anew.
    void setGALTLocked(const timespec& galt);
    // Ends and drops the free engine, if any.
    void dropFreeEngine();

    std::atomic<uint64_t> m_dropped{0};
    base::CMutex m_mutex;
    base::CWaitCondition m_cond;
    ClockId m_clockId = 0;
    timespec m_advanceTime = {0, 0};
    timespec m_galt = {0, 0};
    cs_CLOCK_STATE m_state = cs_CLOCK_INVALID;
    cs_CLOCK_TYPE m_type = cs_CLOCK_NO_TYPE;
    uint64_t m_generation = 0;

    // Initialisations one at a time; never held across a wait of the caller.
    base::CMutex m_initMutex;
    // The connection is swapped under this lock and used outside it, so no
    // lock is held across a DDS write.
    base::CMutex m_ddsMutex;
    std::shared_ptr<ClockClientDDS> m_dds;
    // Made on the first free-clock command; guarded by m_engineMutex.
    base::CMutex m_engineMutex;
    std::unique_ptr<ClockClientFree> m_free;
};

}  // namespace csc

extern "C" {
void csc_init_client(ClockId clockId);
// Spelled as the clients call it.
unsigned long long csc_currnet_clock_id();
cs_CLOCK_STATE csc_get_clock_state();
// 0 once the clock runs, -1 after timeout_ms (0 or below: no limit).
int csc_wait_clock_run(int timeout_ms);
void csc_get_clock_lt(timespec* time);
// Announces *time and waits until the GALT reaches it: 0, or -1 when the clock is not running.
int csc_wait_clock_lt(timespec* time);
// The same with a time-out: 1 once timeout_ms have passed without either
// (below 1 taken as 1), so that a caller can look at its own flags between waits.
int csc_wait_clock_lt_timeout(timespec* time, int timeout_ms);
void csc_advance_lt(timespec* time);
const char* csc_version();
}
