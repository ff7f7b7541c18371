#pragma once
// The clock servers of a process, one per clock id, behind the css_* functions.
#include "ClockService/src/cs_clock_define_private.h"

namespace css {

class ClockServer {
public:
    // Finds the server of the message's clock and records the announcement.
    static void AdvanceTime(const cs::AdvanceTime& msg);
};

}  // namespace css
