#ifndef QNDDS_OSRESOURCE_H
#define QNDDS_OSRESOURCE_H
/* What generated type-support code needs from the platform: fixed-width
 * basic types, true/false in C, the memory pool and user sequences. */
#include <stdio.h>
#include <string.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "QNDDSBasicTypes.h"
#include "QNMemPool.h"
#include "QNUserSequence.h"

/* The "qn_style" name of a character. */
typedef QN_INT8 DDS_INT8;

#endif /* QNDDS_OSRESOURCE_H */
