#ifndef QNDDS_QNENDIAN_H
#define QNDDS_QNENDIAN_H
// Byte-order switches shared by every codec of the DDS core.
#include "QNDDSBasicTypes.h"

// The host is little-endian exactly when the first byte of this value is 1.
static const QN_INT32 G_ENDIAN_NUM = 1;

inline bool QNHostIsLittleEndian()
{
    return *reinterpret_cast<const QN_UINT8*>(&G_ENDIAN_NUM) == 1;
}

inline QN_UINT16 SwitchEndian16(QN_UINT16 value)
{
    return __builtin_bswap16(value);
}

inline QN_UINT32 SwitchEndian32(QN_UINT32 value)
{
    return __builtin_bswap32(value);
}

inline QN_UINT64 SwitchEndian64(QN_UINT64 value)
{
    return __builtin_bswap64(value);
}

// Byte-swaps one 1-, 2-, 4- or 8-byte value in place; false for any other size.
inline bool SwitchEndianInPlace(void* value, QN_UINT32 size)
{
    switch (size) {
    case 1:
        return true;
    case 2: {
        QN_UINT16 v;
        __builtin_memcpy(&v, value, 2);
        v = SwitchEndian16(v);
        __builtin_memcpy(value, &v, 2);
        return true;
    }
    case 4: {
        QN_UINT32 v;
        __builtin_memcpy(&v, value, 4);
        v = SwitchEndian32(v);
        __builtin_memcpy(value, &v, 4);
        return true;
    }
    case 8: {
        QN_UINT64 v;
        __builtin_memcpy(&v, value, 8);
        v = SwitchEndian64(v);
        __builtin_memcpy(value, &v, 8);
        return true;
    }
    default:
        return false;
    }
}

// Reverses the order of length bytes in place.
void SwitchMemory(void* buffer, QN_UINT32 length);

#endif /* QNDDS_QNENDIAN_H */
