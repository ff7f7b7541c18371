// Sleeping and busy-waiting of the DDS core on the high-resolution counter.
#include "QNSleep.h"

#include "QNWindows.h"

void QNSleep(unsigned ms)
{
    Sleep(ms);
}

// Below a millisecond the sleep only yields.
void QNUSleep(unsigned us)
{
    Sleep(us / 1000u);
}

QN_UINT64 QNSleepGettimestamp(clockid_t clkId)
{
    (void)clkId;
    static const QN_UINT64 frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return (QN_UINT64)f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const QN_UINT64 count = (QN_UINT64)now.QuadPart;
    // Whole seconds first, so that the product cannot overflow.
    return count / frequency * 1000000ull + count % frequency * 1000000ull / frequency;
}

void QNSyncSleep(unsigned us)
{
    QN_UINT64 end = QNSleepGettimestamp(0) + us;
    while (QNSleepGettimestamp(0) < end) {
    }
}
