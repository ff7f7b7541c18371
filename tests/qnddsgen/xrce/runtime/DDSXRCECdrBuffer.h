#ifndef DDSXRCECdrBuffer_H_
#define DDSXRCECdrBuffer_H_
/* A CDR stream over bytes the caller owns. Every write and read checks the
 * bytes left and changes nothing (buffer nor value) when it fails; nothing
 * allocates. Values are aligned to their size counted from `start`. */
#include "DDSXRCECommon.h"

#ifdef __cplusplus
extern "C"
{
#endif

typedef struct DDS_XRCE_CdrBuffer
{
    uint8_t* start;
    uint32_t capacity;
    uint32_t offset;
    bool littleEndian;
} DDS_XRCE_CdrBuffer;

void DDS_XRCE_CdrBufferInit(DDS_XRCE_CdrBuffer* buffer, void* bytes, uint32_t capacity, bool littleEndian);
/* Bytes written or read so far. */
uint32_t DDS_XRCE_CdrBufferUsed(const DDS_XRCE_CdrBuffer* buffer);

/* One value of 1, 2, 4 or 8 bytes in the buffer's byte order. */
bool DDS_XRCE_CdrWriteMultiBytes(DDS_XRCE_CdrBuffer* cdr, const void* value, uint32_t size);
bool DDS_XRCE_CdrReadMultiBytes(DDS_XRCE_CdrBuffer* cdr, void* value, uint32_t size);
/* `count` values of one size, aligned once. */
bool DDS_XRCE_CdrWriteMultiBytesArr(DDS_XRCE_CdrBuffer* cdr, const void* values, uint32_t count, uint32_t size);
bool DDS_XRCE_CdrReadMultiBytesArr(DDS_XRCE_CdrBuffer* cdr, void* values, uint32_t count, uint32_t size);
/* A four-byte length. */
bool DDS_XRCE_CdrWriteByte4(DDS_XRCE_CdrBuffer* cdr, const uint32_t* value);
bool DDS_XRCE_CdrReadByte4(DDS_XRCE_CdrBuffer* cdr, uint32_t* value);
/* A run of bytes, unaligned. */
bool DDS_XRCE_CdrWriteByte1Arr(DDS_XRCE_CdrBuffer* cdr, const void* bytes, uint32_t count);
bool DDS_XRCE_CdrReadByte1Arr(DDS_XRCE_CdrBuffer* cdr, void* bytes, uint32_t count);
/* Padding bytes that bring offset `len` to a multiple of `n` (0 for n of 0). */
uint32_t DDS_XRCE_CdrGetPaddingLen(uint32_t len, uint32_t n);

#ifdef __cplusplus
}
#endif
#endif
