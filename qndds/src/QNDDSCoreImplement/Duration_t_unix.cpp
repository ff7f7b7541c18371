// The DDS clock on Linux: the configured POSIX clock and the local time.
#include "Duration_t.h"

#include <stdio.h>
#include <sys/time.h>
#include <time.h>

#include "Duration_t_p.h"

void QNGetNowTime(DDS_Time_t* nowTime)
{
    struct timespec ts = {0, 0};
    clock_gettime(__atomic_load_n(&g_clockId, __ATOMIC_RELAXED), &ts);
    nowTime->sec = (DDS_Long)ts.tv_sec;
    nowTime->nanosec = (DDS_ULong)ts.tv_nsec;
}

QN_INT64 QNDurationLocalTimeString(char* buffer, const char* format)
{
    // One reading at millisecond resolution; ftime is obsolete, gettimeofday gives the same.
    struct timeval tv;
    gettimeofday(&tv, NULL);
    time_t secs = tv.tv_sec;
    int millis = (int)(tv.tv_usec / 1000);
    struct tm local;
    localtime_r(&secs, &local);
    sprintf(buffer, format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min, local.tm_sec, millis);
    return (QN_INT64)secs * 1000 + millis;
}
