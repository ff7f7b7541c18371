#pragma once
// The engines of a running clock: each runs one thread from run to pause.
#include <atomic>
#include <vector>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNBase/QNThread.h"

namespace css {

class ClockServer;

class ClockServerEngine {
public:
    virtual ~ClockServerEngine() = default;
    virtual void startEngine() = 0;
    virtual void stopEngine() = 0;
};

// The cycle both engines share; `publish` says whether each update is sent.
class ClockServerCycle : public ClockServerEngine, public base::CThread {
public:
    ClockServerCycle(ClockServer* server, bool publish);
    ~ClockServerCycle() override;
    void startEngine() override;
    void stopEngine() override;

protected:
    void cycle();

private:
    ClockServer* m_server;
    const bool m_publish;
    std::atomic<bool> m_stop{false};
    std::vector<cs_CLIENT_STATUS> m_rows;  // reused: no allocation per cycle
};

// Advances the GALT and publishes it to the clients.
class ClockServerForce : public ClockServerCycle {
public:
    explicit ClockServerForce(ClockServer* server) : ClockServerCycle(server, true) {}
    ~ClockServerForce() override { stopEngine(); }

protected:
    void run() override { cycle(); }
};

}  // namespace css
