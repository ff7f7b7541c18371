// Primitive values of discovery's parameter codec.
#include "TypeSerializer.h"

#include <string.h>

#include "QNEndian.h"

bool BaseTypeSerialize(const void* value, MessageBlock* block, QN_UINT32 size, bool littleEndian)
{
    if (value == NULL) {
        return false;
    }
    if (littleEndian == QNHostIsLittleEndian()) {
        return MessageBlockWriteData(block, value, size) == 0;
    }
    QN_UINT8 copy[8];
    if (size > sizeof(copy)) {
        return false;
    }
    memcpy(copy, value, size);
    if (!SwitchEndianInPlace(copy, size)) {
        return false;
    }
    return MessageBlockWriteData(block, copy, size) == 0;
}

bool BaseTypeDeserialize(void* destination, MessageBlock* block, QN_UINT32 size, bool littleEndian)
{
    if (destination == NULL || MessageBlockReadData(block, destination, size) != 0) {
        return false;
    }
    return littleEndian == QNHostIsLittleEndian() || SwitchEndianInPlace(destination, size);
}
