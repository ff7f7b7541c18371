/*
 * Copies numbers and byte runs between caller memory and a byte stream, keeping the position in
 * `offset`. A call first asks `reserve` where the run starts after padding, then copies, reversing
 * bytes when stream and host order differ, and moves `offset` last, so a refused call leaves it
 * where it was. The single-value and four-byte calls are one-element runs of the array calls. A
 * buffer must go through `DDS_XRCE_CdrBufferInit` before use, and again to start over from the
 * first byte.
 */
#include "DDSXRCECdrBuffer.h"

#include <string.h>

static bool hostLittleEndian(void)
{
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

static bool validSize(uint32_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

/* Where a run of `count` values of `size` bytes starts after alignment; false
 * when the buffer cannot hold the padding and the run. */
static bool reserve(const DDS_XRCE_CdrBuffer* cdr, uint32_t count, uint32_t size, uint32_t align, uint32_t* at)
{
    if (cdr == NULL || cdr->start == NULL || cdr->offset > cdr->capacity)
        return false;
    /* The sums are 64-bit so that a huge count cannot wrap: 0x20000000 values of 8 bytes come to
       2^32, which would be 0 in 32 bits and pass the check. A run that passes ends within the
       32-bit capacity, so the callers' 32-bit sums hold too. */
    uint64_t begin = (uint64_t)cdr->offset + DDS_XRCE_CdrGetPaddingLen(cdr->offset, align);
    uint64_t end = begin + (uint64_t)count * size;
    if (end > cdr->capacity)
        return false;
    *at = (uint32_t)begin;
    return true;
}

static void copyOrdered(uint8_t* dst, const uint8_t* src, uint32_t size, bool swap)
{
    if (!swap) {
        memcpy(dst, src, size);
        return;
    }
    for (uint32_t i = 0; i < size; ++i)
        dst[i] = src[size - 1 - i];
}

void DDS_XRCE_CdrBufferInit(DDS_XRCE_CdrBuffer* buffer, void* bytes, uint32_t capacity, bool littleEndian)
{
    if (buffer == NULL)
        return;
    buffer->start = (uint8_t*)bytes;
    /* `reserve` refuses a NULL start, so even an empty run fails on such a buffer. */
    buffer->capacity = bytes == NULL ? 0 : capacity;
    buffer->offset = 0;
    buffer->littleEndian = littleEndian;
}

uint32_t DDS_XRCE_CdrBufferUsed(const DDS_XRCE_CdrBuffer* buffer) { return buffer == NULL ? 0 : buffer->offset; }

uint32_t DDS_XRCE_CdrGetPaddingLen(uint32_t len, uint32_t n)
{
    if (n == 0)
        return 0;
    /* The outer modulo turns a full step into none: offset 5 with n of 4 gives 3, offset 8 gives 4
       % 4 = 0. */
    return (n - len % n) % n;
}

bool DDS_XRCE_CdrWriteMultiBytesArr(DDS_XRCE_CdrBuffer* cdr, const void* values, uint32_t count, uint32_t size)
{
    uint32_t at;
    if (!validSize(size) || (values == NULL && count != 0) || !reserve(cdr, count, size, size, &at))
        return false;
    /* Padding is zeroed so that equal values give equal bytes whatever the buffer held before; the
       reader skips it unchecked. */
    memset(cdr->start + cdr->offset, 0, at - cdr->offset);
    bool swap = cdr->littleEndian != hostLittleEndian();
    const uint8_t* src = (const uint8_t*)values;
    for (uint32_t i = 0; i < count; ++i)
        copyOrdered(cdr->start + at + i * size, src + i * size, size, swap);
    cdr->offset = at + count * size;
    return true;
}

bool DDS_XRCE_CdrReadMultiBytesArr(DDS_XRCE_CdrBuffer* cdr, void* values, uint32_t count, uint32_t size)
{
    uint32_t at;
    if (!validSize(size) || (values == NULL && count != 0) || !reserve(cdr, count, size, size, &at))
        return false;
    bool swap = cdr->littleEndian != hostLittleEndian();
    uint8_t* dst = (uint8_t*)values;
    for (uint32_t i = 0; i < count; ++i)
        copyOrdered(dst + i * size, cdr->start + at + i * size, size, swap);
    cdr->offset = at + count * size;
    return true;
}

bool DDS_XRCE_CdrWriteMultiBytes(DDS_XRCE_CdrBuffer* cdr, const void* value, uint32_t size)
{
    return value != NULL && DDS_XRCE_CdrWriteMultiBytesArr(cdr, value, 1, size);
}

bool DDS_XRCE_CdrReadMultiBytes(DDS_XRCE_CdrBuffer* cdr, void* value, uint32_t size)
{
    return value != NULL && DDS_XRCE_CdrReadMultiBytesArr(cdr, value, 1, size);
}

bool DDS_XRCE_CdrWriteByte4(DDS_XRCE_CdrBuffer* cdr, const uint32_t* value)
{
    return DDS_XRCE_CdrWriteMultiBytes(cdr, value, 4);
}

bool DDS_XRCE_CdrReadByte4(DDS_XRCE_CdrBuffer* cdr, uint32_t* value)
{
    return DDS_XRCE_CdrReadMultiBytes(cdr, value, 4);
}

bool DDS_XRCE_CdrWriteByte1Arr(DDS_XRCE_CdrBuffer* cdr, const void* bytes, uint32_t count)
{
    uint32_t at;
    if ((bytes == NULL && count != 0) || !reserve(cdr, count, 1, 1, &at))
        return false;
    /* memcpy may not be given NULL even for 0 bytes, and `bytes` may be NULL then. */
    if (count != 0)
        memcpy(cdr->start + at, bytes, count);
    cdr->offset = at + count;
    return true;
}

bool DDS_XRCE_CdrReadByte1Arr(DDS_XRCE_CdrBuffer* cdr, void* bytes, uint32_t count)
{
    uint32_t at;
    if ((bytes == NULL && count != 0) || !reserve(cdr, count, 1, 1, &at))
        return false;
    if (count != 0)
        memcpy(bytes, cdr->start + at, count);
    cdr->offset = at + count;
    return true;
}
