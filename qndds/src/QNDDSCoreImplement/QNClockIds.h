#ifndef QNDDS_QNCLOCKIDS_H
#define QNDDS_QNCLOCKIDS_H
/* The coarse monotonic clock, where the system has one (Linux); elsewhere the
 * monotonic clock itself. */
#include <time.h>

#ifdef CLOCK_MONOTONIC_COARSE
#define QN_CLOCK_MONOTONIC_COARSE CLOCK_MONOTONIC_COARSE
#else
#define QN_CLOCK_MONOTONIC_COARSE CLOCK_MONOTONIC
#endif

#endif /* QNDDS_QNCLOCKIDS_H */
