// Busy-waiting of the DDS core that needs no clock.
#include "QNSleep.h"

void QNForSleep(unsigned count)
{
    for (volatile unsigned i = 0; i < count; i = i + 1) {
    }
}
