#pragma once
// The free-running engine of a clock client: from the server's READY and
// RUN it counts the clock's logic time itself, every 2 ms, until the pause
// logic time or a PAUSE. Each run is a new thread. The commands come on a
// DDS listener thread, which must never wait for the engine: the engine
// writes to DDS in every cycle, and that write may block.
#include <atomic>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"

namespace csc {

class ClockClient;

class ClockClientFree : public base::CThread {
public:
    explicit ClockClientFree(ClockClient* mng);
    ~ClockClientFree() override;

    // Handles one command of the client's clock (the clock id already checked).
    void doCmdSend(const cs::FreeTypeClockCmd& cmd);
    // A run begins; when the last one has not ended yet, its thread goes on
    // with this one as soon as it has.
    void startEngine();
    // Asks the run to stop; it ends after its cycle under way. Does not wait.
    void stopEngine();

protected:
    void run() override;

private:
    timespec runLogicTime();
    void setRunLogicTime(const timespec& t);

    // One run: cycles until the clock stops running or a stop is asked.
    void runOnce();

    ClockClient* m_mng;
    base::CMutex m_mutex;  // run and pause logic times, m_active, m_again
    timespec m_runLogicTime = {0, 0};
    timespec m_pauseLogicTime = {0, 0};
    std::atomic<double> m_speed{1.0};
    std::atomic<bool> m_stop{false};
    bool m_active = false;  // a thread runs or is about to
    bool m_again = false;   // a run was asked for while one was ending
};

}  // namespace csc
