// Duration arithmetic, constants and the current time of the DDS core.
#include "Duration_t.h"

#include <stdio.h>
#include <time.h>

#include "Duration_t_p.h"

const DDS_Long DDS_DURATION_INFINITE_SEC = 0x7FFFFFFF;
const DDS_ULong DDS_DURATION_INFINITE_NSEC = 0xFFFFFFFFu;
const DDS_Long DDS_DURATION_ZERO_SEC = 0;
const DDS_ULong DDS_DURATION_ZERO_NSEC = 0;

const DDS_Duration_t INFINITE_DURATION = {0x7FFFFFFF, 0xFFFFFFFFu};
const DDS_Duration_t INVALID_DURATION = {-1, 0xFFFFFFFFu};
const DDS_Duration_t ZERO_DURATION = {0, 0};
const DDS_Time_t DDS_TIME_ZERO = {0, 0};
const DDS_Time_t DDS_TIME_INVALID = {-1, 0xFFFFFFFFu};
const DDS_Time_t DDS_TIME_INFINITE = {0x7FFFFFFF, 0xFFFFFFFFu};

const DDS_Duration_t DEFALUT_HB_RESP_DELAY = {0, 100000000};
const DDS_Duration_t DEFALUT_HB_SUPPRESSION = {0, 100000000};
DDS_Duration_t DEFALUT_MAX_BLOCKING_TIME = {0, 100000000};
const DDS_Duration_t DEFALUT_HB_PERIOD = {1, 0};
const DDS_Duration_t DEFALUT_NACK_RESP_DELAY = {0, 200000000};
const DDS_Duration_t DEFALUT_NACK_SUPPRESSION = {0, 100000000};
const DDS_Duration_t DEFALUT_UPDATE_PARTICIPANT = {30, 0};
const DDS_Duration_t DEFALUT_PARTICIPANT_LEASE = {100, 0};
const DDS_Duration_t DEFALUT_CHECK_PARTICIPANT_STALE = {1, 0};
const DDS_Duration_t DEFALUT_REFRESH_UNACK = {0, 10000000};
DDS_Duration_t DEFAULT_DATAP_SUPPRESSION = {0, 10000000};

clockid_t g_clockId = CLOCK_MONOTONIC;

QN_INT64 QNGetNowTimeString(char* buffer)
{
    return QNDurationLocalTimeString(buffer, "%d-%02d-%02d %02d:%02d:%02d:%03d");
}

QN_INT64 QNGetNowTimeString2(char* buffer)
{
    return QNDurationLocalTimeString(buffer, "%d-%02d-%02d-%02d-%02d-%02d-%03d");
}

DDS_Duration_t DurationAdd(const DDS_Duration_t* self, const DDS_Duration_t* right)
{
    QN_UINT32 nanosec = self->nanosec + right->nanosec;
    QN_INT32 sec = (QN_INT32)((QN_UINT32)self->sec + (QN_UINT32)right->sec);
    if (nanosec > 999999999u) {
        sec = (QN_INT32)((QN_UINT32)sec + 1u);
        nanosec -= 1000000000u;
    }
    // Only a non-negative span can overflow; adding a negative one moves back in time.
    if (right->sec >= 0 && sec < self->sec) {
        return INFINITE_DURATION;
    }
    DDS_Duration_t result = {sec, nanosec};
    return result;
}

DDS_Duration_t DurationSub(const DDS_Duration_t* self, const DDS_Duration_t* subtractor)
{
    QN_INT32 sec = (QN_INT32)((QN_UINT32)self->sec - (QN_UINT32)subtractor->sec);
    QN_UINT32 nanosec = self->nanosec - subtractor->nanosec;
    if (self->nanosec < subtractor->nanosec) {
        sec = (QN_INT32)((QN_UINT32)sec - 1u);
        nanosec += 1000000000u;
    }
    DDS_Duration_t result = {sec, nanosec};
    return result;
}

QN_INT32 DurationCompare(const DDS_Duration_t* self, const DDS_Duration_t* right)
{
    if (self->sec == right->sec && self->nanosec == right->nanosec) {
        return 0;
    }
    if (self->sec < right->sec || (self->sec == right->sec && self->nanosec < right->nanosec)) {
        return -1;
    }
    return 1;
}

QN_UINT64 DurationGetMillisec(const DDS_Duration_t* self)
{
    return (QN_UINT64)(QN_INT64)self->sec * 1000u + self->nanosec / 1000000u;
}

QN_UINT64 DurationGetMicrosec(const DDS_Duration_t* self)
{
    return (QN_UINT64)(QN_INT64)self->sec * 1000000u + self->nanosec / 1000u;
}

DDS_Duration_t DurationFromSec(QN_UINT32 seconds)
{
    DDS_Duration_t result = {(DDS_Long)seconds, 0};
    return result;
}

DDS_Duration_t DurationFromMillis(QN_UINT32 milliseconds)
{
    DDS_Duration_t result = {(DDS_Long)(milliseconds / 1000u), (milliseconds % 1000u) * 1000000u};
    return result;
}

DDS_Duration_t DurationFromMicros(QN_UINT32 microseconds)
{
    DDS_Duration_t result = {(DDS_Long)(microseconds / 1000000u), (microseconds % 1000000u) * 1000u};
    return result;
}

DDS_Duration_t DurationFromNanos(QN_UINT32 nanoseconds)
{
    DDS_Duration_t result = {(DDS_Long)(nanoseconds / 1000000000u), nanoseconds % 1000000000u};
    return result;
}

DDS_Duration_t DDS_Duration_t::operator+(const DDS_Duration_t& right) const
{
    return DurationAdd(this, &right);
}

DDS_Duration_t DDS_Duration_t::operator-(const DDS_Duration_t& right) const
{
    return DurationSub(this, &right);
}
