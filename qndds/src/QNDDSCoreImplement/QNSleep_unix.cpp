// Sleeping and busy-waiting of the DDS core on the POSIX clocks.
#include "QNSleep.h"

#include <errno.h>

namespace {

void sleepNanos(QN_UINT64 ns)
{
    struct timespec req;
    req.tv_sec = (time_t)(ns / 1000000000ull);
    req.tv_nsec = (long)(ns % 1000000000ull);
    struct timespec rem;
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) {
        req = rem;
    }
}

}  // namespace

void QNSleep(unsigned ms)
{
    // 64-bit arithmetic: every millisecond count sleeps as long as asked.
    sleepNanos((QN_UINT64)ms * 1000000ull);
}

void QNUSleep(unsigned us)
{
    sleepNanos((QN_UINT64)us * 1000ull);
}

QN_UINT64 QNSleepGettimestamp(clockid_t clkId)
{
    struct timespec ts = {0, 0};
    clock_gettime(clkId, &ts);
    return (QN_UINT64)ts.tv_sec * 1000000ull + (QN_UINT64)ts.tv_nsec / 1000ull;
}

void QNSyncSleep(unsigned us)
{
    // The monotonic clock: setting the wall clock back must not prolong the spin.
    QN_UINT64 end = QNSleepGettimestamp(CLOCK_MONOTONIC) + us;
    while (QNSleepGettimestamp(CLOCK_MONOTONIC) < end) {
    }
}
