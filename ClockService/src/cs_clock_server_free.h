#pragma once
// The free-running clock's engine: keeps the server's own copy of the logic
// time for the status; the clients run the clock themselves.
#include "ClockService/src/cs_clock_server_force.h"

namespace css {

class ClockServerFree : public ClockServerCycle {
public:
    explicit ClockServerFree(ClockServer* server) : ClockServerCycle(server, false) {}
    ~ClockServerFree() override { stopEngine(); }

protected:
    void run() override { cycle(); }
};

}  // namespace css
