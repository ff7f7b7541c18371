#pragma once
// The free-running engine of a clock client: from the server's READY and
// RUN it counts the clock's logic time itself, every 2 ms, until the pause
// logic time or a PAUSE. Each run is a new thread.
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
    void startEngine();
    // Requests the stop and waits for the thread to end.
    void stopEngine();

protected:
    void run() override;

private:
    timespec runLogicTime();
    void setRunLogicTime(const timespec& t);

    ClockClient* m_mng;
    base::CMutex m_mutex;  // run and pause logic times
    timespec m_runLogicTime = {0, 0};
    timespec m_pauseLogicTime = {0, 0};
    std::atomic<double> m_speed{1.0};
    std::atomic<bool> m_stop{false};
};

}  // namespace csc
