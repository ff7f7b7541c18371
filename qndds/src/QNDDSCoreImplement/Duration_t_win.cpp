// The DDS clock on Windows: UTC wall-clock time from the system file time
// (g_clockId has no effect here) and the local time.
#include "Duration_t.h"

#include <stdio.h>
#include <time.h>

#include "Duration_t_p.h"
#include "QNWindows.h"

namespace {

// 100-ns units since 1970-01-01.
QN_UINT64 unixTicks()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    QN_UINT64 t = ((QN_UINT64)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return t - 116444736000000000ull;
}

}  // namespace

void QNGetNowTime(DDS_Time_t* nowTime)
{
    QN_UINT64 t = unixTicks();
    nowTime->sec = (DDS_Long)(t / 10000000ull);
    nowTime->nanosec = (DDS_ULong)(t % 10000000ull * 100ull);
}

QN_INT64 QNDurationLocalTimeString(char* buffer, const char* format)
{
    QN_UINT64 t = unixTicks();
    time_t secs = (time_t)(t / 10000000ull);
    int millis = (int)(t % 10000000ull / 10000ull);
    struct tm local;
    localtime_s(&local, &secs);
    sprintf(buffer, format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min, local.tm_sec, millis);
    return (QN_INT64)secs * 1000 + millis;
}
