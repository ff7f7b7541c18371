#ifndef QNDDS_TYPESERIALIZER_H
#define QNDDS_TYPESERIALIZER_H
/* Primitive values of discovery's parameter codec, written and read at the
 * current position of a block chain in the stream's byte order. */
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"

QNDDS_BEGIN_C

/* One number of 1, 2, 4 or 8 bytes; with the host's order any size goes
 * byte for byte. False when the write fails, or for another size when the
 * orders differ (nothing written). */
QNDDS_API bool BaseTypeSerialize(const void* value, MessageBlock* block, QN_UINT32 size, bool littleEndian);
/* The same for reading; for another size with differing orders the bytes
 * are consumed and the result is false. */
QNDDS_API bool BaseTypeDeserialize(void* destination, MessageBlock* block, QN_UINT32 size, bool littleEndian);

QNDDS_END_C

#endif /* QNDDS_TYPESERIALIZER_H */
