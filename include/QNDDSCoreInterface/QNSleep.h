#ifndef QNDDS_QNSLEEP_H
#define QNDDS_QNSLEEP_H
/* Sleeping and busy-waiting of the DDS core; public, C programs pace
 * themselves with it. */
#include <sys/types.h>
#include <time.h>

#include "QNDDSBasicTypes.h"

QNDDS_BEGIN_C
QNDDS_API void QNSleep(unsigned ms);
QNDDS_API void QNUSleep(unsigned us);
/* Microseconds on clock clkId. */
QNDDS_API QN_UINT64 QNSleepGettimestamp(clockid_t clkId);
/* Busy-waits `us` microseconds. */
QNDDS_API void QNSyncSleep(unsigned us);
QNDDS_API void QNForSleep(unsigned count);
QNDDS_END_C

#endif /* QNDDS_QNSLEEP_H */
