#ifndef QNDDS_QNDDSSYSTEMCONFIGSEAM_H
#define QNDDS_QNDDSSYSTEMCONFIGSEAM_H
/* The system configuration the portability layer, the pools and the transport
 * read: the process-wide record of SystemConfiguration. */
#include "SystemConfiguration.h"

#endif /* QNDDS_QNDDSSYSTEMCONFIGSEAM_H */
