// A free-running clock (speed 2) of a server process followed by two client
// processes on 127.0.0.1, as the clock-server test runs it
// (tests/ClockService/FreeRunningClock.h), read every 200 ms of wall time
// for ten seconds: each client's offset from the server's time carried to
// the moment it read its own. Printed as ratios of the same run: how far
// the offset moved over the run against the logic time the run covered,
// the client's pace over the speed set and over the server's copy, and the
// offset against the client engine's 2 ms period.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "FreeRunningClock.h"

namespace {

using namespace clocktest;

const ClockId kBenchClock = 0xf7eec10cULL;
const int kClients = 2;
const int kReadings = 50;
const milliseconds kEvery(200);
const long long kEngineRoundNs = 2 * 1000000LL;

}  // namespace

int main()
{
    freeclock::Session session;
    std::string why;
    if (!session.start(kBenchClock, kClients, &why)) {
        fprintf(stderr, "free-running clock: %s\n", why.c_str());
        return 1;
    }
    // From the moment every engine has computed a time of the run.
    const bool computed = omktest::waitUntil(
        [&] {
            freeclock::Reading r;
            if (!session.read(&r) || r.serverGalt <= freeclock::kStartNs) return false;
            for (long long t : r.clientTime)
                if (t <= freeclock::kStartNs) return false;
            return true;
        },
        omktest::kStallLimit, milliseconds(5));
    if (!computed) {
        fprintf(stderr, "free-running clock: the engines did not compute a time of the run\n");
        return 1;
    }
    std::vector<freeclock::Reading> readings;
    for (int k = 0; k < kReadings; ++k) {
        freeclock::Reading r;
        if (!session.read(&r)) {
            fprintf(stderr, "free-running clock: reading %d failed\n", k);
            return 1;
        }
        readings.push_back(r);
        std::this_thread::sleep_for(kEvery);
    }
    long long paused = -1;
    std::vector<int32_t> waited, states;
    const bool pausedOk = session.pause(&paused, &waited, &states) && paused == cs_CLOCK_PAUSING;
    const std::vector<int> codes = session.end();
    const bool endedOk = std::all_of(codes.begin(), codes.end(), [](int c) { return c == 0; });
    const freeclock::Reading& first = readings.front();
    const freeclock::Reading& last = readings.back();
    const double logicNs = static_cast<double>(last.serverGalt - first.serverGalt);
    for (int i = 0; i < kClients; ++i) {
        long long low = first.offset[i], high = first.offset[i];
        for (const freeclock::Reading& r : readings) {
            low = std::min(low, r.offset[i]);
            high = std::max(high, r.offset[i]);
        }
        // The client's time over the wall time it read it at, against the
        // speed the server set; and over the server's copy (which stays at
        // the slowest client's last announcement).
        const double clientNs = static_cast<double>(last.clientTime[i] - first.clientTime[i]);
        const double pace = clientNs / (clientNs - static_cast<double>(freeclock::offPace(first, last, i)));
        const long long serverFirst = first.clientTime[i] - first.offset[i];
        const long long serverLast = last.clientTime[i] - last.offset[i];
        const double againstServer = clientNs / static_cast<double>(serverLast - serverFirst);
        printf("free-running clock, client %d of %d over %.1f s of logic time: offset from the server's time at the "
               "start %.2f ms (%.2f engine periods), its spread %.2f ms (%.6f of the logic time); pace / the set "
               "speed %.6f, / the server's copy %.6f\n",
               i, kClients, logicNs / 1e9, static_cast<double>(first.offset[i]) / 1e6,
               static_cast<double>(first.offset[i]) / static_cast<double>(kEngineRoundNs),
               static_cast<double>(high - low) / 1e6, static_cast<double>(high - low) / logicNs, pace, againstServer);
    }
    if (!pausedOk || !endedOk) {
        fprintf(stderr, "free-running clock: the pause or the end failed\n");
        return 1;
    }
    return 0;
}
