#ifndef QNDDS_QNNETWORKSEAM_H
#define QNDDS_QNNETWORKSEAM_H
/* What the host facts need of the network transport. */
#include "QNDDSBasicTypes.h"

QNDDS_BEGIN_C
/* The calling thread's last system error code (errno). */
QNDDS_API QN_INT32 QNNetGetLastError(void);
QNDDS_END_C

#endif /* QNDDS_QNNETWORKSEAM_H */
