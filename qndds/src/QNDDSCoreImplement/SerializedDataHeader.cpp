/*
 * Copies the encapsulation header between its struct and a message block as raw bytes, with no
 * byte swap, and answers -1 for a null header pointer.
 */
#include "SerializedDataHeader.h"

static_assert(sizeof(SerializedDataHeader) == 4, "encapsulation header is its wire form");

QN_INT32 SerializedDataHeaderSerialize(const SerializedDataHeader* dataMsg, MessageBlock* dst)
{
    if (dataMsg == NULL) {
        return -1;
    }
    return MessageBlockWriteData(dst, dataMsg, sizeof(*dataMsg));
}

QN_INT32 SerializedDataHeaderDeserialize(SerializedDataHeader* dataMsg, MessageBlock* src)
{
    if (dataMsg == NULL) {
        return -1;
    }
    return MessageBlockReadData(src, dataMsg, sizeof(*dataMsg));
}
