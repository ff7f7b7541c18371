#ifndef QNDDS_QNSLEEP_H
#define QNDDS_QNSLEEP_H
/* Sleeping and busy-waiting of the DDS core. */
#include <time.h>

#include "QNDDSBasicTypes.h"

void QNSleep(unsigned ms);
void QNUSleep(unsigned us);
/* Microseconds on clock clkId. */
QN_UINT64 QNSleepGettimestamp(clockid_t clkId);
/* Busy-waits `us` microseconds. */
void QNSyncSleep(unsigned us);
void QNForSleep(unsigned count);

#endif /* QNDDS_QNSLEEP_H */
