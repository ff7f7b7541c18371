#pragma once
// The clock servers of a process, one per clock id, behind the css_* functions.
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "ClockService/src/cs_clock_define_private.h"
#include "InstanceHandle_t.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

namespace css {

class ClockServerDDS;
class ClockServerEngine;

class ClockServer {
public:
    // By clock id; an id without a server makes them do nothing.
    static int Create(ClockId clockId);
    static void Reset(ClockId clockId, cs_CLOCK_TYPE type, const timespec& run_lt, const timespec& pause_lt,
                      double rate);
    static void Run(ClockId clockId);
    static void Pause(ClockId clockId);
    static void SetSpeed(ClockId clockId, double speed);
    static void Status(ClockId clockId, cs_CLOCK_STATUS* status);
    static void Destory(ClockId clockId);
    static double GetSpeed(ClockId clockId);
    static double GetCurrentSpeed(ClockId clockId);
    static timespec GetTime(ClockId clockId);
    // The clock's client table; empty for an unknown id.
    static void ReadAdTime(ClockId clockId, std::vector<cs_CLIENT_STATUS>& rows);
    // Finds the server of the message's clock and records the announcement.
    static void AdvanceTime(const cs::AdvanceTime& msg);
    // The same, remembering the writer that sent it.
    static void AdvanceTime(const cs::AdvanceTime& msg, const DDS_InstanceHandle_t& writer);
    // The writer is gone: its clients leave the clock's table.
    static void WriterLost(ClockId clockId, const DDS_InstanceHandle_t& writer);

    explicit ClockServer(ClockId clockId);  // throws when the DDS connection fails
    ~ClockServer();
    ClockServer(const ClockServer&) = delete;
    ClockServer& operator=(const ClockServer&) = delete;

    void reset(cs_CLOCK_TYPE type, const timespec& run_lt, const timespec& pause_lt, double rate);
    void run();
    void pause();
    void sendMsg();
    void sendLT();
    void freeCmd();

    // An announcement whose time is out of range is dropped and counted.
    void advanceTime(const cs::AdvanceTime& msg, const DDS_InstanceHandle_t& writer);
    // Copies the table into rows (whose capacity is kept); returns the
    // count of announcements recorded so far.
    uint64_t readAdTime(std::vector<cs_CLIENT_STATUS>& rows);
    void clearAdTime();
    void removeWriter(const DDS_InstanceHandle_t& writer);
    // Waits up to ms for an announcement after the count `seen`, or a wake-up.
    void waitAnnouncement(uint64_t seen, unsigned ms, const std::atomic<bool>& stop);
    // Wakes an engine waiting for announcements (a stop was asked).
    void wakeEngine();

    // The engine's update: applied only while running and no stop was asked.
    bool updateStatus(const timespec& galt, const timespec& wall, cs_CLOCK_STATE state,
                      const std::atomic<bool>& stop);

    struct Snapshot {
        cs_CLOCK_STATE state;
        cs_CLOCK_TYPE type;
        timespec galt;
        timespec pause;
        double speed;
    };
    Snapshot snapshot();

    cs_CLOCK_STATE state();
    ClockId clockId() const { return m_clockId; }
    timespec galt();
    timespec pauseTime();
    cs_CLOCK_TYPE type();
    double speed();
    double currentSpeed();
    void setSpeed(double speed);
    void status(cs_CLOCK_STATUS* status);
    ClockServerDDS& connection() { return *m_dds; }

private:
    void pauseLocked();

    std::unique_ptr<ClockServerDDS> m_dds;
    const ClockId m_clockId;

    // State, GALT, wall time and speeds: shared with the engine thread.
    base::CMutex m_mutex;
    cs_CLOCK_STATE m_state = cs_CLOCK_INVALID;
    cs_CLOCK_TYPE m_type = cs_CLOCK_NO_TYPE;
    timespec m_galt = {0, 0};
    timespec m_pause = {0, 0};
    timespec m_wall = {0, 0};
    double m_speed = 1.0;
    double m_currentSpeed = 1.0;

    // Engines are made, started and stopped from the caller's threads only.
    std::unique_ptr<ClockServerEngine> m_force;
    std::unique_ptr<ClockServerEngine> m_free;
    ClockServerEngine* m_engine = nullptr;

    struct Row {
        cs_CLIENT_STATUS status;
        DDS_InstanceHandle_t writer;
    };
    base::CMutex m_adMutex;
    base::CWaitCondition m_adCond;
    std::map<CS_GUID, Row> m_clients;
    uint64_t m_announcements = 0;
    bool m_wake = false;
    std::atomic<uint64_t> m_dropped{0};
};

}  // namespace css

extern "C" {
int css_create_clock(ClockId clockId);
void css_init_clock(ClockId clockId, cs_CLOCK_TYPE type, double rate, timespec* run_lt, timespec* pause_lt);
void css_run_clock(ClockId clockId);
void css_pause_clock(ClockId clockId);
void css_set_rate(ClockId clockId, double speed);
void css_get_clock_status(ClockId clockId, cs_CLOCK_STATUS* status);
// Spelled as the servers call it.
void css_free_lock(ClockId clockId);
}
