// Timer time on Linux: the DDS clock in milliseconds since the timer began.
#include "QNTimer.h"

#include "Duration_t.h"

void QNTimer::startClock()
{
    m_beginTime = QNTimerGetNowTime();
}

QN_UINT64 QNTimer::QNTimerGetNowTime()
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    QN_UINT64 ms = (QN_UINT64)(QN_INT64)now.sec * 1000u + now.nanosec / 1000000u;
    return ms - m_beginTime;
}
