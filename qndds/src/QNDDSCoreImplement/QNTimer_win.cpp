// Timer time on Windows: the high-resolution counter in milliseconds since
// the timer began.
#include "QNTimer.h"

void QNTimer::startClock()
{
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    m_frequency = (QN_UINT64)value.QuadPart;
    QueryPerformanceCounter(&value);
    m_startCount = (QN_UINT64)value.QuadPart;
}

QN_UINT64 QNTimer::QNTimerGetNowTime()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    const QN_UINT64 elapsed = (QN_UINT64)value.QuadPart - m_startCount;
    // Whole seconds first, so that the product cannot overflow.
    return elapsed / m_frequency * 1000u + elapsed % m_frequency * 1000u / m_frequency;
}
