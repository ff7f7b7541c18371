/*
 * Reports errno unchanged, so read it before another call overwrites it.
 */
#include "QNNetworkSeam.h"

#include <errno.h>

QN_INT32 QNNetGetLastError(void)
{
    return (QN_INT32)errno;
}
