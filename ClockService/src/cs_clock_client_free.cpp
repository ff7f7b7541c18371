// The client's free-running engine.
#include "ClockService/src/cs_clock_client_free.h"

#include "ClockService/src/cs_clock_client_private.h"
#include "QNBase/QNGlobal.h"

namespace csc {

ClockClientFree::ClockClientFree(ClockClient* mng) : base::CThread("ClockClientFree"), m_mng(mng)
{
    QN_ASSERT(m_mng != nullptr);
}

ClockClientFree::~ClockClientFree()
{
    stopEngine();
    // Never on a listener thread: the client drops its engine on the
    // thread that changes the clock id.
    wait();
}

timespec ClockClientFree::runLogicTime()
{
    base::CMutexLocker locker(m_mutex);
    return m_runLogicTime;
}

void ClockClientFree::setRunLogicTime(const timespec& t)
{
    base::CMutexLocker locker(m_mutex);
    m_runLogicTime = t;
}

void ClockClientFree::doCmdSend(const cs::FreeTypeClockCmd& cmd)
{
    switch (cmd.cmd) {
    case cs_FREE_TYPE_CLOCK_CMD_READY: {
        {
            base::CMutexLocker locker(m_mutex);
            m_runLogicTime = cmd.runLogicTime;
            m_pauseLogicTime = cmd.pauseLogicTime;
        }
        m_speed = cmd.speed;
        m_mng->updateFromFreeClock(cmd.runLogicTime);
        m_mng->setState(cs_CLOCK_READY);
        break;
    }
    case cs_FREE_TYPE_CLOCK_CMD_RUN:
        if (m_mng->state() == cs_CLOCK_RUNNING) break;
        m_mng->setState(cs_CLOCK_RUNNING);
        startEngine();
        break;
    case cs_FREE_TYPE_CLOCK_CMD_PAUSE:
        m_mng->setState(cs_CLOCK_PAUSING);
        setRunLogicTime(m_mng->getGALT());
        stopEngine();
        break;
    case cs_FREE_TYPE_CLOCK_CMD_SPEED:
        m_speed = cmd.speed;
        break;
    default:
        break;
    }
}

void ClockClientFree::startEngine()
{
    {
        base::CMutexLocker locker(m_mutex);
        if (m_active) {
            // Still ending (its last write may block): it runs this one next.
            m_again = true;
            return;
        }
        m_active = true;
        m_stop = false;
    }
    // The last thread has left everything but its own return: this wait
    // ends at once, whatever DDS does.
    wait();
    start(InheritPriority);
}

void ClockClientFree::stopEngine()
{
    base::CMutexLocker locker(m_mutex);
    m_stop = true;
    m_again = false;
}

void ClockClientFree::run()
{
    for (;;) {
        runOnce();
        const bool paused = m_stop.load();
        // A PAUSE that came while a cycle was under way: the next run
        // counts from where this one has left the clock.
        const timespec galt = m_mng->getGALT();
        base::CMutexLocker locker(m_mutex);
        if (paused) m_runLogicTime = galt;
        if (!m_again) {
            m_active = false;
            return;
        }
        m_again = false;
        m_stop = false;
    }
}

void ClockClientFree::runOnce()
{
    const timespec startLogic = runLogicTime();
    timespec startWall;
    cs_get_real_time(&startWall);
    timespec pause;
    {
        base::CMutexLocker locker(m_mutex);
        pause = m_pauseLogicTime;
    }
    cs::AdvanceTime msg;
    msg.clockId = m_mng->clockId();
    msg.clientId = CS_GUID::ProcessGUID();
    cs_CLOCK_STATE state = m_mng->state();
    while (state == cs_CLOCK_RUNNING && !m_stop) {
        timespec now;
        cs_get_real_time(&now);
        timespec logic;
        cs_speed_timespec(startLogic, startWall, now, m_speed.load(), logic);
        const timespec asked = m_mng->getAdTime();
        const timespec announce = cs_compare_timespec(asked, logic) < 0 ? asked : logic;
        if (cs_compare_timespec(pause, logic) <= 0) {
            m_mng->setState(cs_CLOCK_PAUSING);
        }
        m_mng->updateFromFreeClock(logic);
        state = m_mng->state();
        msg.advanceTime = announce;
        m_mng->sendAdvance(msg);
        base::CThread::sleep(2);
    }
}

}  // namespace csc
