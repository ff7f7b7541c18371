#ifndef QNDDS_CDRSTREAM_H
#define QNDDS_CDRSTREAM_H
/* The CDR interface as generated code uses it. */
#include "CDRSerializer.h"

/* Parameter id that ends a parameter list. */
#define PID_LIST_END 0x3F02
/* Maximum sizes that do not fit in 32 bits are reported as this value. */
#define MAX_UINT32_VALUE 0xFFFFFFFFu

#endif /* QNDDS_CDRSTREAM_H */
