#pragma once
// Stepped simulation time for the model: a stepper (the shared clock of the
// clock service, or a local periodic timer) produces numbered steps, and the
// step manager hands each to the model, by callback or for the model to
// collect with wait and finish with end.
#include <atomic>
#include <cstdint>
#include <functional>

#include "AubCommonLib/AubTaskMonitor.h"
#include "Function.h"
#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNWaitCondition.h"
#include "TimerQueue.h"

class CServerManager;
class CStepManager;

// Follows the clock of the clock service on its own thread: one step per
// time step of logic time.
class ClockServiceStepper : public base::CThread {
public:
    // Starts the thread at once.
    ClockServiceStepper(int64_t clockId, int64_t timestep, CStepManager* stepMng);
    // Ends the thread within one wait slice of the clock client.
    ~ClockServiceStepper() override;

    void resetTimeStep(int64_t timestep);
    // Ends the thread after its current step, without waiting for it.
    void stop() { running.store(false); }

protected:
    void run() override;

private:
    const int64_t clockId;
    std::atomic<int64_t> timestep;
    CStepManager* const stepMng;
    std::atomic<bool> running;
};

// Steps from a periodic timer of its own queue; needs no clock server.
class LocalServiceStepper {
public:
    // Throws std::runtime_error when the timer cannot be made.
    LocalServiceStepper(int64_t timestep, CStepManager* stepMng);
    ~LocalServiceStepper();
    LocalServiceStepper(const LocalServiceStepper&) = delete;
    LocalServiceStepper& operator=(const LocalServiceStepper&) = delete;

    // Re-arms the timer; 0 or below is ignored by the queue.
    void resetTimeStep(int64_t timestep);
    // No step after the current one; callable from a step.
    void stop();

private:
    void tick(int64_t counter, int64_t interval);

    int64_t timestamp;  // simulated ms, only on the queue's thread
    std::atomic<int64_t> timestep;
    TimerQueue timerQue;
    CStepManager* const stepMng;
    uint32_t timerId;
};

class CStepManager {
public:
    CStepManager();
    // Does not delete the step callbacker.
    ~CStepManager();
    CStepManager(const CStepManager&) = delete;
    CStepManager& operator=(const CStepManager&) = delete;

    void setServer(CServerManager* server) { m_server = server; }
    void setPassive(bool passive) { m_passive.store(passive); }
    void setLocalMode(bool local) { m_localMode.store(local); }
    void setStepWait(bool wait) { m_stepWait.store(wait); }
    // Deletes the callbacker held so far.
    void setCallback(CStepCallbacker* cb);
    // What a clock step must have delivered before the clock hears that this
    // model is done with it: called on the clock stepper's thread after each
    // step, with the stepper's own "go on" test. Set before the first join.
    typedef std::function<void(const std::function<bool()>& goOn)> Delivery;
    void setDelivery(Delivery delivery) { m_delivery = std::move(delivery); }

    // A time step above 0 replaces the current one.
    void initialize(int64_t clockId, int64_t timeStep);
    // Replaces the stepper by the one the mode asks for.
    void join();
    // 0 with the pending step, 11 nothing pending (wait 0), 10 time-out,
    // 1 released, 12 in passive mode with a callback.
    _OMKReturnCode wait(_OMKStepPara* para, int waitMs);
    void end(int64_t round);
    // From the stepper's thread, for every step.
    void step(int64_t round, int64_t timeStep, const _OMKTimeval& timestamp);
    // From the clock stepper's thread once a step has been delivered.
    void settle(const std::function<bool()>& goOn);
    // Time stamp of the last step in ms.
    int64_t current();
    void current(_OMKTimeval* timestamp);
    // False, changing nothing, for a time stamp whose nanoseconds reach a
    // second or whose seconds are negative or too large for microseconds.
    bool setCurrent(const _OMKTimeval& timestamp);
    void setTimeStep(int64_t timeStep);
    void status(aub::RunRound& round);
    // Ends every wait with 1.
    void release();
    // release, then ends the stepper.
    void exit();
    // The clock's server is gone: what the clock client knew of it is
    // dropped, so that no later stepper steps on it. Not in local mode.
    void forgetClock();
    void sendStepResult(int64_t round, int code, const char* text);

    int64_t timeStep() const { return m_timeStep.load(); }
    bool running() const { return m_running.load(); }

private:
    void deleteStepper();
    bool passiveCallback();

    CServerManager* m_server;
    // Stepper pointers; a stepper is deleted outside this lock, since its
    // thread may call back into the manager.
    base::CMutex m_serviceMutex;
    ClockServiceStepper* m_clockService;
    LocalServiceStepper* m_localService;
    std::atomic<bool> m_running;
    // Set by an exit: no step reaches the model from then until its next join.
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_passive;
    std::atomic<bool> m_localMode;
    std::atomic<bool> m_stepWait;
    std::atomic<int64_t> m_clockId;
    std::atomic<int64_t> m_timeStep;
    base::CMutex m_waitMutex;
    base::CWaitCondition m_waitCv;
    _OMKTimeval m_timestamp;  // under m_waitMutex
    _OMKStepPara m_para;      // under m_waitMutex
    base::CMutex m_endMutex;
    base::CWaitCondition m_endCv;
    int64_t m_complateRound;  // under m_endMutex
    // Set while a stepper is being deleted: its thread must leave a step-wait.
    bool m_dropping;  // under m_endMutex
    // Steppers ended from their own step (a local STOP in the step
    // callback): their threads cannot wait for themselves, so they are
    // deleted by the next deletion on another thread.
    ClockServiceStepper* m_retiredClock;
    LocalServiceStepper* m_retiredLocal;
    // Written before join; the pointer is read on the stepper's thread.
    std::atomic<CStepCallbacker*> m_cb;
    Delivery m_delivery;
};
