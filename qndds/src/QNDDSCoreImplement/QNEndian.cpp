/*
 * Swaps bytes from both ends inward; the early return keeps length - 1 from wrapping at zero.
 */
#include "QNEndian.h"

void SwitchMemory(void* buffer, QN_UINT32 length)
{
    if (buffer == NULL || length < 2) {
        return;
    }
    QN_UINT8* bytes = static_cast<QN_UINT8*>(buffer);
    for (QN_UINT32 i = 0, j = length - 1; i < j; ++i, --j) {
        QN_UINT8 tmp = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = tmp;
    }
}
