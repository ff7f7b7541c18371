#ifndef QNDDS_DURATION_T_P_H
#define QNDDS_DURATION_T_P_H
/* The local-time stamp of the DDS clock's platform half (Duration_t_unix, _win). */
#include "Duration_t.h"

/* Formats the local time now (year, month, day, hour, minute, second,
 * millisecond) with `format`; returns the reading in milliseconds. */
QN_INT64 QNDurationLocalTimeString(char* buffer, const char* format);

#endif /* QNDDS_DURATION_T_P_H */
