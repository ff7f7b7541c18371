#ifndef QNDDS_DURATION_T_H
#define QNDDS_DURATION_T_H
/* Time spans and time stamps of the DDS core. */
#include <sys/types.h>
#include <time.h>

#include "QNDDSBasicTypes.h"

typedef struct DDS_Duration_t {
    DDS_Long sec;
    DDS_ULong nanosec;
#ifdef __cplusplus
    bool operator==(const DDS_Duration_t& right) const
    {
        return sec == right.sec && nanosec == right.nanosec;
    }
    bool operator<(const DDS_Duration_t& right) const
    {
        return sec < right.sec || (sec == right.sec && nanosec < right.nanosec);
    }
    bool operator<=(const DDS_Duration_t& right) const { return *this == right || *this < right; }
    bool operator>(const DDS_Duration_t& right) const { return !(*this <= right); }
    bool operator>=(const DDS_Duration_t& right) const { return !(*this < right); }
    DDS_Duration_t operator+(const DDS_Duration_t& right) const;
    DDS_Duration_t operator-(const DDS_Duration_t& right) const;
#endif
} DDS_Duration_t;

typedef DDS_Duration_t DDS_Time_t;

QNDDS_BEGIN_C

QNDDS_API extern const DDS_Long DDS_DURATION_INFINITE_SEC;
QNDDS_API extern const DDS_ULong DDS_DURATION_INFINITE_NSEC;
QNDDS_API extern const DDS_Long DDS_DURATION_ZERO_SEC;
QNDDS_API extern const DDS_ULong DDS_DURATION_ZERO_NSEC;

QNDDS_API extern const DDS_Duration_t INFINITE_DURATION;
QNDDS_API extern const DDS_Duration_t INVALID_DURATION;
QNDDS_API extern const DDS_Duration_t ZERO_DURATION;
QNDDS_API extern const DDS_Time_t DDS_TIME_ZERO;
QNDDS_API extern const DDS_Time_t DDS_TIME_INVALID;
QNDDS_API extern const DDS_Time_t DDS_TIME_INFINITE;

/* Protocol defaults; the two writable ones are replaced by the system configuration. */
QNDDS_API extern const DDS_Duration_t DEFALUT_HB_RESP_DELAY;
QNDDS_API extern const DDS_Duration_t DEFALUT_HB_SUPPRESSION;
QNDDS_API extern DDS_Duration_t DEFALUT_MAX_BLOCKING_TIME;
QNDDS_API extern const DDS_Duration_t DEFALUT_HB_PERIOD;
QNDDS_API extern const DDS_Duration_t DEFALUT_NACK_RESP_DELAY;
QNDDS_API extern const DDS_Duration_t DEFALUT_NACK_SUPPRESSION;
QNDDS_API extern const DDS_Duration_t DEFALUT_UPDATE_PARTICIPANT;
QNDDS_API extern const DDS_Duration_t DEFALUT_PARTICIPANT_LEASE;
QNDDS_API extern const DDS_Duration_t DEFALUT_CHECK_PARTICIPANT_STALE;
QNDDS_API extern const DDS_Duration_t DEFALUT_REFRESH_UNACK;
QNDDS_API extern DDS_Duration_t DEFAULT_DATAP_SUPPRESSION;

/* Clock read by QNGetNowTime and given to condition semaphores; monotonic by default. */
QNDDS_API extern clockid_t g_clockId;

QNDDS_API void QNGetNowTime(DDS_Time_t* nowTime);
QNDDS_API QN_INT64 QNGetNowTimeString(char* buffer);
QNDDS_API QN_INT64 QNGetNowTimeString2(char* buffer);

QNDDS_API DDS_Duration_t DurationAdd(const DDS_Duration_t* self, const DDS_Duration_t* right);
QNDDS_API DDS_Duration_t DurationSub(const DDS_Duration_t* self, const DDS_Duration_t* subtractor);
QNDDS_API QN_INT32 DurationCompare(const DDS_Duration_t* self, const DDS_Duration_t* right);
QNDDS_API QN_UINT64 DurationGetMillisec(const DDS_Duration_t* self);
QNDDS_API QN_UINT64 DurationGetMicrosec(const DDS_Duration_t* self);
QNDDS_API DDS_Duration_t DurationFromSec(QN_UINT32 seconds);
QNDDS_API DDS_Duration_t DurationFromMillis(QN_UINT32 milliseconds);
QNDDS_API DDS_Duration_t DurationFromMicros(QN_UINT32 microseconds);
QNDDS_API DDS_Duration_t DurationFromNanos(QN_UINT32 nanoseconds);

QNDDS_END_C

#endif /* QNDDS_DURATION_T_H */
