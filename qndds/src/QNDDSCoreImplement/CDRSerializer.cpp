/*
 * Encodes and decodes CDR primitives, arrays, strings and parameter headers over a chain of
 * MessageBlocks. Each codec holds a current block, an index from which alignment is computed, and
 * a count of the bytes left in the whole chain; a read or write changes all three together with
 * the block's own position. Values that fit the current block take a direct path, others go
 * through the MessageBlock chain functions, after which full or exhausted blocks are passed over.
 * A parameter is written in two steps: ParameterHeaderSerialize reserves a length field, and
 * ParameterLenSerialize patches it once the body has been written.
 */
#include "CDRSerializer.h"

#include <stdint.h>
#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "QNMD5.h"
#include "QNMemPool.h"

// The log lock is held around the one console call, so the macro must not be used where the
// calling thread already owns that lock unless the lock can be taken again.
#define CDR_LOG_ERROR(...)                                                                    \
    do {                                                                                      \
        QNLogAquireLock();                                                                    \
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __func__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                   \
    } while (0)

namespace {

// Alignment padding never exceeds 7 bytes for CDR primitives; longer runs
// (odd element sizes in host order) are written in several pieces.
const QN_INT8 kZeros[15] = {0};

// The stream's byte order is chosen per codec; swapping is needed just when it differs from the
// host's.
inline bool needSwap(bool streamLittleEndian)
{
    return streamLittleEndian != QNHostIsLittleEndian();
}

// Bytes needed to bring index up to a multiple of size, which has to be a power of two for the
// mask to work. Index 5 with size 4 gives 3, index 8 with size 4 gives 0, and size 1 always gives
// 0.
inline QN_UINT32 alignPad(QN_UINT32 index, QN_UINT32 size)
{
    return (0u - index) & (size - 1);
}

// Subtracts but stops at 0, since a wrapped result would look like almost 4 GiB left. 10 less 12
// gives 0.
inline QN_UINT32 saturatingSub(QN_UINT32 value, QN_UINT64 amount)
{
    return amount >= value ? 0 : static_cast<QN_UINT32>(value - amount);
}

// Copies into the block directly when it fits, else lets the chain spill.
inline bool writeBytes(MessageBlock* block, const void* src, QN_UINT32 n)
{
    if (block != NULL && block->m_maxSize - block->m_wrPtr >= n) {
        memcpy(block->m_base + block->m_wrPtr, src, n);
        block->m_wrPtr += n;
        return true;
    }
    return MessageBlockWriteData(block, src, n) == 0;
}

// A null dst only moves the read position, which is how alignment padding is skipped.
inline bool readBytes(MessageBlock* block, void* dst, QN_UINT32 n)
{
    // The write position bounds what may be read: bytes from m_rdPtr up to m_wrPtr are the unread
    // ones.
    if (block != NULL && block->m_wrPtr - block->m_rdPtr >= n) {
        if (dst != NULL) {
            memcpy(dst, block->m_base + block->m_rdPtr, n);
        }
        block->m_rdPtr += n;
        return true;
    }
    return MessageBlockReadData(block, dst, n) == 0;
}

// Moves the current block on to the first one with room, so the direct path can be used for the
// next value. Blocks of size 0 are passed as well, and the current block becomes null when the
// chain is full.
inline void skipFullBlocks(CDRSerializer* serializer)
{
    MessageBlock* cur = serializer->m_curProcessMsgBlock;
    while (cur != NULL && cur->m_maxSize == cur->m_wrPtr) {
        cur = cur->m_cont;
    }
    serializer->m_curProcessMsgBlock = cur;
}

// The reading counterpart of skipFullBlocks: stops at the first block with unread bytes, or at
// null when nothing is left.
inline void skipExhaustedBlocks(CDRDeserializer* deserializer)
{
    MessageBlock* cur = deserializer->m_curProcessMsgBlock;
    while (cur != NULL && cur->m_wrPtr == cur->m_rdPtr) {
        cur = cur->m_cont;
    }
    deserializer->m_curProcessMsgBlock = cur;
}

// Only the block positions move here; the caller adjusts m_index and m_totalSpace itself.
bool writeZeros(CDRSerializer* serializer, QN_UINT32 n)
{
    while (n > 0) {
        // A run longer than the 15 zeros available is cut up: 20 bytes go out as 15 and then 5.
        QN_UINT32 piece = n < sizeof(kZeros) ? n : static_cast<QN_UINT32>(sizeof(kZeros));
        if (!writeBytes(serializer->m_curProcessMsgBlock, kZeros, piece)) {
            return false;
        }
        n -= piece;
        skipFullBlocks(serializer);
    }
    return true;
}

// Stores one primitive of size 1, 2, 4 or 8 at dst, swapped when asked.
inline void storePrimitive(QN_INT8* dst, const void* value, QN_UINT32 size, bool swap)
{
    // The value passes through a local variable with memcpy because neither the source nor the
    // place in the buffer has to be aligned for its type. Sizes other than 1, 2 and 4 are handled
    // as 8, so callers check with isPrimitiveSize first.
    switch (size) {
    case 1:
        memcpy(dst, value, 1);
        break;
    case 2: {
        QN_UINT16 v;
        memcpy(&v, value, 2);
        if (swap) v = SwitchEndian16(v);
        memcpy(dst, &v, 2);
        break;
    }
    case 4: {
        QN_UINT32 v;
        memcpy(&v, value, 4);
        if (swap) v = SwitchEndian32(v);
        memcpy(dst, &v, 4);
        break;
    }
    default: {
        QN_UINT64 v;
        memcpy(&v, value, 8);
        if (swap) v = SwitchEndian64(v);
        memcpy(dst, &v, 8);
        break;
    }
    }
}

// Mirror of storePrimitive with the same precondition on size; the swap happens in the local copy,
// so the received buffer keeps its original bytes.
inline void loadPrimitive(void* dst, const QN_INT8* src, QN_UINT32 size, bool swap)
{
    switch (size) {
    case 1:
        memcpy(dst, src, 1);
        break;
    case 2: {
        QN_UINT16 v;
        memcpy(&v, src, 2);
        if (swap) v = SwitchEndian16(v);
        memcpy(dst, &v, 2);
        break;
    }
    case 4: {
        QN_UINT32 v;
        memcpy(&v, src, 4);
        if (swap) v = SwitchEndian32(v);
        memcpy(dst, &v, 4);
        break;
    }
    default: {
        QN_UINT64 v;
        memcpy(&v, src, 8);
        if (swap) v = SwitchEndian64(v);
        memcpy(dst, &v, 8);
        break;
    }
    }
}

inline bool isPrimitiveSize(QN_UINT32 size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// One pool allocation holds the record and the block over the caller's buffer,
// so destroying needs nothing but the record.
struct SerializerWithBlock {
    // Has to stay the first member: the destroy function gets a pointer to it and casts that back
    // to the whole record in order to free it.
    CDRSerializer m_serializer;
    MessageBlock m_block;
};

struct DeserializerWithBlock {
    // First for the same reason as in SerializerWithBlock.
    CDRDeserializer m_deserializer;
    MessageBlock m_block;
};

}  // namespace

/* ---------------------------------------------------------------- serializer */

CDRSerializer* CDRSerializerInitialWBuf(QN_INT8* buffer, QN_UINT32 length, bool useLittleEndian)
{
    if (buffer == NULL) {
        return NULL;
    }
    SerializerWithBlock* rec = static_cast<SerializerWithBlock*>(QNMalloc(NULL, sizeof(SerializerWithBlock)));
    if (rec == NULL) {
        return NULL;
    }
    // Clears the codec and the block before either is set up, so no field is left with whatever
    // the pool memory held.
    memset(rec, 0, sizeof(*rec));
    MessageBlockInit(&rec->m_block, buffer, length, NULL, false);
    CDRSerializerInitial(&rec->m_serializer, &rec->m_block, useLittleEndian);
    return &rec->m_serializer;
}

// Only for a serializer that came from CDRSerializerInitialWBuf. One set up in place by
// CDRSerializerInitial is not the start of such a record and must not be passed here. The caller's
// buffer is not freed.
void CDRSerializerDestoryBuffer(CDRSerializer* serializer)
{
    if (serializer != NULL) {
        QNDealloc(NULL, reinterpret_cast<SerializerWithBlock*>(serializer));
    }
}

// Starts a serializer over an existing chain, which it refers to but does not own. Alignment
// counts from 0 here, whatever the blocks already contain.
void CDRSerializerInitial(CDRSerializer* serializer, MessageBlock* chain, bool useLittleEndian)
{
    if (serializer == NULL) {
        return;
    }
    serializer->m_tgaMsgBlock = chain;
    serializer->m_curProcessMsgBlock = chain;
    serializer->m_index = 0;
    QN_UINT64 space = MessageBlockTotalSpace(chain);
    // Clamped, never wrapped: a chain above 4 GiB must not look nearly full.
    serializer->m_totalSpace = space > UINT32_MAX ? UINT32_MAX : static_cast<QN_UINT32>(space);
    serializer->m_useLittleEndian = useLittleEndian;
    serializer->m_lastSample = NULL;
    // The first block may already be full, in which case writing begins in a later one.
    skipFullBlocks(serializer);
}

// Writes zero padding up to a multiple of size and then the value in the stream's byte order. With
// m_index 5 and size 4 it writes 3 zeros and 4 bytes, so m_index becomes 12 and m_totalSpace falls
// by 7.
bool CDRSerializerPutUntype(CDRSerializer* serializer, const void* value, QN_UINT32 size)
{
    if (serializer == NULL || value == NULL || size == 0) {
        return false;
    }
    QN_UINT32 pad = alignPad(serializer->m_index, size);
    // Tested before the first byte goes out, and in 64 bits so that padding plus a large size
    // cannot wrap around.
    if (static_cast<QN_UINT64>(serializer->m_totalSpace) < static_cast<QN_UINT64>(pad) + size) {
        return false;
    }
    MessageBlock* cur = serializer->m_curProcessMsgBlock;
    // The primitive size test also limits the padding to 7 bytes, which keeps the index into
    // kZeros within its 15 entries.
    if (isPrimitiveSize(size) && cur != NULL && cur->m_maxSize - cur->m_wrPtr >= pad + size) {
        // Common case: padding and value fit the current block.
        QN_INT8* dst = cur->m_base + cur->m_wrPtr;
        for (QN_UINT32 k = 0; k < pad; ++k) {
            dst[k] = kZeros[k];
        }
        storePrimitive(dst + pad, value, size, needSwap(serializer->m_useLittleEndian));
        cur->m_wrPtr += pad + size;
        serializer->m_index += pad + size;
        serializer->m_totalSpace -= pad + size;
        if (cur->m_wrPtr == cur->m_maxSize) {
            skipFullBlocks(serializer);
        }
        return true;
    }
    // Reached when the value does not fit the current block or has an unusual size. Padding and
    // value are then written separately, and either of them may continue into the next block.
    if (pad > 0) {
        if (!writeZeros(serializer, pad)) {
            return false;
        }
        // The padding is counted as soon as it is written, before the value itself can still fail.
        serializer->m_index += pad;
        serializer->m_totalSpace -= pad;
    }
    const void* src = value;
    QN_UINT64 swapped;
    if (size > 1 && needSwap(serializer->m_useLittleEndian)) {
        // The caller's value is const, so it is swapped in an 8-byte local copy; anything larger
        // cannot be swapped here and is refused. In host order there is no such limit.
        if (size > sizeof(swapped)) {
            return false;
        }
        memcpy(&swapped, value, size);
        if (!SwitchEndianInPlace(&swapped, size)) {
            return false;
        }
        src = &swapped;
    }
    if (!writeBytes(serializer->m_curProcessMsgBlock, src, size)) {
        return false;
    }
    serializer->m_index += size;
    serializer->m_totalSpace -= size;
    skipFullBlocks(serializer);
    return true;
}

// Only the first element can need padding: after it, elements of a power-of-two size follow each
// other already aligned. Three 4-byte elements at m_index 2 take 2 bytes of padding, 4 for the
// first element and 8 for the rest.
bool CDRSerializerPutUntypeArray(CDRSerializer* serializer, const void* elements, QN_UINT32 count,
                                 QN_UINT32 size)
{
    if (count == 0) {
        return true;
    }
    if (serializer == NULL || elements == NULL || size == 0) {
        return false;
    }
    // Bytes need neither alignment nor swapping, so the run is written in one go and the write
    // itself decides whether it fits. The current block is not advanced even if the run filled it;
    // the next PutUntype then finds no room there and takes the chain path.
    if (size == 1) {
        if (!writeBytes(serializer->m_curProcessMsgBlock, elements, count)) {
            return false;
        }
        serializer->m_index += count;
        serializer->m_totalSpace = saturatingSub(serializer->m_totalSpace, count);
        return true;
    }
    if (!CDRSerializerPutUntype(serializer, elements, size)) {
        return false;
    }
    if (count == 1) {
        return true;
    }
    // Widened before the multiplication: 0x40000001 elements of size 4 leave a rest of 2^32 bytes,
    // which would be 0 in 32 bits.
    QN_UINT64 rest = static_cast<QN_UINT64>(size) * (count - 1);
    if (serializer->m_totalSpace < rest) {
        return false;
    }
    const QN_UINT8* next = static_cast<const QN_UINT8*>(elements) + size;
    // In host order the remaining elements are copied as one run; otherwise each one passes
    // through PutUntype to be swapped.
    if (!needSwap(serializer->m_useLittleEndian)) {
        if (!writeBytes(serializer->m_curProcessMsgBlock, next, static_cast<QN_UINT32>(rest))) {
            return false;
        }
        serializer->m_index += static_cast<QN_UINT32>(rest);
        serializer->m_totalSpace -= static_cast<QN_UINT32>(rest);
    } else {
        for (QN_UINT32 i = 1; i < count; ++i, next += size) {
            if (!CDRSerializerPutUntype(serializer, next, size)) {
                return false;
            }
        }
    }
    skipFullBlocks(serializer);
    return true;
}

// Writes a 4-byte length and then exactly that many bytes. No terminator is added, so one that
// should be in the stream has to be counted in length. A null text writes the length alone.
bool CDRSerializerPutString(CDRSerializer* serializer, const QN_INT8* text, QN_UINT32 length)
{
    if (!CDRSerializerPutUntype(serializer, &length, 4)) {
        return false;
    }
    if (text == NULL) {
        return true;
    }
    return CDRSerializerPutUntypeArray(serializer, text, length, 1);
}

// Leaves length bytes in the current block as they are and moves the write position behind them.
// The space has to be contiguous: the next block is not used even when it has room.
bool CDRSerializerAheadWrPtr(CDRSerializer* serializer, QN_UINT32 length)
{
    if (serializer == NULL) {
        return false;
    }
    MessageBlock* cur = serializer->m_curProcessMsgBlock;
    if (length == 0) {
        return true;
    }
    if (cur == NULL || cur->m_maxSize - cur->m_wrPtr < length) {
        return false;
    }
    cur->m_wrPtr += length;
    return true;
}

QN_UINT32 CDRSerializerGetBufferSpace(const CDRSerializer* serializer)
{
    return serializer == NULL ? 0 : serializer->m_totalSpace;
}

bool CDRSerializerIsLittleEndian(const CDRSerializer* serializer)
{
    return serializer != NULL && serializer->m_useLittleEndian;
}

bool CDRSerializerNoSerializingMode(const CDRSerializer* /*serializer*/)
{
    return false;
}

void CDRSerializerSetNoSerializingMode(CDRSerializer* /*serializer*/, bool /*flag*/)
{
}

// The sample is an opaque pointer stored for the caller; the codec neither reads through it nor
// frees it.
void* CDRSerializerGetLastSample(const CDRSerializer* serializer)
{
    return serializer == NULL ? NULL : serializer->m_lastSample;
}

void CDRSerializerSetLastSample(CDRSerializer* serializer, void* sample)
{
    if (serializer != NULL) {
        serializer->m_lastSample = sample;
    }
}

void* CDRDeserializerGetLastSample(const CDRDeserializer* deserializer)
{
    return deserializer == NULL ? NULL : deserializer->m_lastSample;
}

void CDRDeserializerSetLastSample(CDRDeserializer* deserializer, void* sample)
{
    if (deserializer != NULL) {
        deserializer->m_lastSample = sample;
    }
}

// The size functions need no serializer. They return the bytes that the matching Put call would
// use at the given alignment, padding included, so a caller can add each result to its running
// alignment.
QN_UINT32 CDRSerializerGetUntypeSize(QN_UINT32 size, QN_UINT32 currentAlignment)
{
    return size + alignPad(currentAlignment, size);
}

QN_UINT32 CDRSerializerGetUntypeArraySize(QN_UINT32 size, QN_UINT32 count, QN_UINT32 currentAlignment)
{
    // An empty array takes no padding either, in line with PutUntypeArray, which returns before
    // aligning.
    if (count == 0) {
        return 0;
    }
    return alignPad(currentAlignment, size) + size * count;
}

QN_UINT32 CDRSerializerGetStringSize(QN_UINT32 length, QN_UINT32 currentAlignment)
{
    // The sum covers padding, length field and text: 6 characters at alignment 5 take 3 + 4 + 6 =
    // 13 bytes.
    return alignPad(currentAlignment, 4) + 4 + length;
}

/* -------------------------------------------------------------- deserializer */

CDRDeserializer* CDRDeserializerInitialWBuf(QN_INT8* buffer, QN_UINT32 length, bool useLittleEndian)
{
    if (buffer == NULL) {
        return NULL;
    }
    DeserializerWithBlock* rec =
        static_cast<DeserializerWithBlock*>(QNMalloc(NULL, sizeof(DeserializerWithBlock)));
    if (rec == NULL) {
        return NULL;
    }
    memset(rec, 0, sizeof(*rec));
    MessageBlockInit(&rec->m_block, buffer, length, NULL, false);
    // Marks the whole buffer as filled. This has to come before CDRDeserializerInitial, which
    // takes the number of readable bytes from the block's positions and would otherwise find
    // nothing to read.
    rec->m_block.m_wrPtr = length;
    CDRDeserializerInitial(&rec->m_deserializer, &rec->m_block, useLittleEndian);
    return &rec->m_deserializer;
}

// Only for a deserializer from CDRDeserializerInitialWBuf, as with the serializer's counterpart;
// the buffer stays with the caller.
void CDRDeserializerDestoryBuffer(CDRDeserializer* deserializer)
{
    if (deserializer != NULL) {
        QNDealloc(NULL, reinterpret_cast<DeserializerWithBlock*>(deserializer));
    }
}

void CDRDeserializerInitial(CDRDeserializer* deserializer, MessageBlock* chain, bool useLittleEndian)
{
    if (deserializer == NULL) {
        return;
    }
    deserializer->m_srcMsgBlock = chain;
    deserializer->m_curProcessMsgBlock = chain;
    deserializer->m_processedIndex = 0;
    deserializer->m_totalRemains = MessageBlockTotalLength(chain);
    deserializer->m_useLittleEndian = useLittleEndian;
    deserializer->m_lastSample = NULL;
    skipExhaustedBlocks(deserializer);
}

// Skips the padding that the writer inserted and reads one value into host order. It finds the
// same padding as the writer only while m_processedIndex matches the index used when writing,
// which is why the header functions reset both in the same places.
bool CDRDeserializerGetUntype(CDRDeserializer* deserializer, void* destination, QN_UINT32 size)
{
    if (deserializer == NULL || destination == NULL || size == 0) {
        return false;
    }
    QN_UINT32 pad = alignPad(deserializer->m_processedIndex, size);
    QN_UINT64 need = static_cast<QN_UINT64>(pad) + size;
    if (deserializer->m_totalRemains < need) {
        return false;
    }
    // Both counters move before any byte is read, for the direct and the chain path alike, so
    // neither path may count again.
    deserializer->m_processedIndex += static_cast<QN_UINT32>(need);
    deserializer->m_totalRemains -= static_cast<QN_UINT32>(need);
    MessageBlock* cur = deserializer->m_curProcessMsgBlock;
    if (isPrimitiveSize(size) && cur != NULL && cur->m_wrPtr - cur->m_rdPtr >= need) {
        // Common case: padding and value lie in the current block.
        loadPrimitive(destination, cur->m_base + cur->m_rdPtr + pad, size,
                      needSwap(deserializer->m_useLittleEndian));
        cur->m_rdPtr += static_cast<QN_UINT32>(need);
        if (cur->m_rdPtr == cur->m_wrPtr) {
            skipExhaustedBlocks(deserializer);
        }
        return true;
    }
    // A value that crosses a block end, or has an unusual size, is read in two steps; padding is
    // passed over without being copied.
    if (pad > 0) {
        if (!readBytes(deserializer->m_curProcessMsgBlock, NULL, pad)) {
            return false;
        }
        skipExhaustedBlocks(deserializer);
    }
    if (!readBytes(deserializer->m_curProcessMsgBlock, destination, size)) {
        return false;
    }
    // Here the swap is done in the destination itself, after the pieces from different blocks have
    // been joined there.
    if (needSwap(deserializer->m_useLittleEndian) && !SwitchEndianInPlace(destination, size)) {
        return false;
    }
    skipExhaustedBlocks(deserializer);
    return true;
}

bool CDRDeserializerGetUntypeArray(CDRDeserializer* deserializer, void* destination, QN_UINT32 count,
                                   QN_UINT32 size)
{
    if (count == 0) {
        return true;
    }
    if (deserializer == NULL || destination == NULL || size == 0) {
        return false;
    }
    // Rejects a count that the remaining bytes cannot hold before the destination is touched. The
    // product is taken in 64 bits, as a large count would wrap in 32.
    if (deserializer->m_totalRemains < static_cast<QN_UINT64>(count) * size) {
        return false;
    }
    // As when writing, a byte run is not aligned and does not advance the current block when it
    // ends exactly at the block's end.
    if (size == 1) {
        if (!readBytes(deserializer->m_curProcessMsgBlock, destination, count)) {
            return false;
        }
        deserializer->m_processedIndex += count;
        deserializer->m_totalRemains -= count;
        return true;
    }
    if (!CDRDeserializerGetUntype(deserializer, destination, size)) {
        return false;
    }
    if (count == 1) {
        return true;
    }
    // Checked again: the alignment of the first element may have used bytes.
    QN_UINT64 rest = static_cast<QN_UINT64>(size) * (count - 1);
    if (deserializer->m_totalRemains < rest) {
        return false;
    }
    QN_UINT8* next = static_cast<QN_UINT8*>(destination) + size;
    // Without swapping the rest is read as one run and counted here; with swapping each GetUntype
    // call does its own counting.
    if (!needSwap(deserializer->m_useLittleEndian)) {
        deserializer->m_processedIndex += static_cast<QN_UINT32>(rest);
        deserializer->m_totalRemains -= static_cast<QN_UINT32>(rest);
        if (!readBytes(deserializer->m_curProcessMsgBlock, next, static_cast<QN_UINT32>(rest))) {
            return false;
        }
    } else {
        for (QN_UINT32 i = 1; i < count; ++i, next += size) {
            if (!CDRDeserializerGetUntype(deserializer, next, size)) {
                return false;
            }
        }
    }
    skipExhaustedBlocks(deserializer);
    return true;
}

// Reads the 4-byte length, reports it through length, and then reads that many bytes. The bytes
// are copied as they stand, with no terminator added.
bool CDRDeserializerGetString(CDRDeserializer* deserializer, void* destination, QN_UINT32* length,
                              QN_UINT32 capacity)
{
    if (deserializer == NULL || length == NULL) {
        return false;
    }
    QN_UINT32 stated = 0;
    if (!CDRDeserializerGetUntype(deserializer, &stated, 4)) {
        return false;
    }
    *length = stated;
    // An empty string succeeds even with a null destination, which is not touched.
    if (stated == 0) {
        return true;
    }
    // The length has already been handed out at this point, so after a refusal the caller can
    // still see how much room the string wanted. The length field itself has been consumed.
    if (destination == NULL || stated > capacity || stated > deserializer->m_totalRemains) {
        CDR_LOG_ERROR("string length(%u) exceeds capacity(%u) or remains(%u).", stated, capacity,
                      deserializer->m_totalRemains);
        return false;
    }
    return CDRDeserializerGetUntypeArray(deserializer, destination, stated, 1);
}

// Gives out a pointer into the block instead of copying, so the result lives no longer than the
// block's buffer. The bytes count as read and are neither aligned nor swapped.
QN_INT8* CDRDeserializerLoanContiguousByte(CDRDeserializer* deserializer, QN_UINT32 length)
{
    if (deserializer == NULL || length == 0) {
        return NULL;
    }
    // Only the current block counts: a byte run ending at a block end leaves
    // the codec there, and the loan then fails rather than jump ahead.
    MessageBlock* cur = deserializer->m_curProcessMsgBlock;
    QN_UINT32 unread = cur == NULL ? 0 : cur->m_wrPtr - cur->m_rdPtr;
    if (unread < length) {
        CDR_LOG_ERROR("not enough length to loan remains(%u) request(%d)", unread, static_cast<int>(length));
        return NULL;
    }
    QN_INT8* loaned = cur->m_base + cur->m_rdPtr;
    cur->m_rdPtr += length;
    deserializer->m_processedIndex += length;
    deserializer->m_totalRemains = saturatingSub(deserializer->m_totalRemains, length);
    return loaned;
}

// Moves to the end of a member of known length, whatever part of it was read. beginMark is the
// remaining length noted at the member's start: with mark 100, 88 remaining and length 20, 12
// bytes were read and 8 are skipped. Having read more than length is an error.
bool CDRDeserializerAheadLength(CDRDeserializer* deserializer, QN_UINT32 beginMark, QN_UINT32 length)
{
    if (deserializer == NULL) {
        return false;
    }
    // A begin mark below the remains wraps to a huge count and fails below.
    QN_UINT32 consumed = beginMark - deserializer->m_totalRemains;
    if (consumed > length) {
        return false;
    }
    if (consumed == length) {
        return true;
    }
    QN_UINT32 skip = length - consumed;
    if (skip > deserializer->m_totalRemains) {
        return false;
    }
    // Counted in one step; the loop below then spreads the skipped bytes over as many blocks as
    // needed.
    deserializer->m_processedIndex += skip;
    deserializer->m_totalRemains -= skip;
    MessageBlock* cur = deserializer->m_curProcessMsgBlock;
    while (skip > 0) {
        if (cur == NULL) {
            deserializer->m_curProcessMsgBlock = NULL;
            return false;
        }
        QN_UINT32 unread = cur->m_wrPtr - cur->m_rdPtr;
        QN_UINT32 n = unread < skip ? unread : skip;
        cur->m_rdPtr += n;
        skip -= n;
        if (skip > 0) {
            cur = cur->m_cont;
        }
    }
    deserializer->m_curProcessMsgBlock = cur;
    skipExhaustedBlocks(deserializer);
    return true;
}

// Saves the state of each block from the start of the chain, not just from the current one,
// because PopState may have to go back to an earlier block.
void CDRDeserializerPushState(CDRDeserializer* deserializer)
{
    if (deserializer == NULL) {
        return;
    }
    for (MessageBlock* cur = deserializer->m_srcMsgBlock; cur != NULL; cur = cur->m_cont) {
        MessageBlockBackupState(cur);
    }
}

// Restores the blocks first and then runs the normal setup again, which derives the current block
// and the remaining length from the restored positions. That setup also puts m_processedIndex back
// to 0.
void CDRDeserializerPopState(CDRDeserializer* deserializer)
{
    if (deserializer == NULL) {
        return;
    }
    for (MessageBlock* cur = deserializer->m_srcMsgBlock; cur != NULL; cur = cur->m_cont) {
        MessageBlockRecoveryState(cur);
    }
    // A restored read position keeps the previous sample.
    void* last = deserializer->m_lastSample;
    CDRDeserializerInitial(deserializer, deserializer->m_srcMsgBlock, deserializer->m_useLittleEndian);
    deserializer->m_lastSample = last;
}

QN_UINT32 CDRDeserializerGetBufferLength(const CDRDeserializer* deserializer)
{
    return deserializer == NULL ? 0 : deserializer->m_totalRemains;
}

bool CDRDeserializerIsLittleEndian(const CDRDeserializer* deserializer)
{
    return deserializer != NULL && deserializer->m_useLittleEndian;
}

// Tells how much padding the next value of this size would skip, without moving anything.
QN_UINT32 CDRDeserializerImplGetAlignSize(const CDRDeserializer* deserializer, QN_UINT32 size)
{
    return deserializer == NULL ? 0 : alignPad(deserializer->m_processedIndex, size);
}

// Gives callers the step that ordinary reads end with: blocks without unread bytes are passed
// over.
void CDRDeserializerImplUpdateCurMsgBlock(CDRDeserializer* deserializer)
{
    if (deserializer != NULL) {
        skipExhaustedBlocks(deserializer);
    }
}

/* ------------------------------------------------------- parameter headers */

QN_INT8* ParameterHeaderSerialize(CDRSerializer* serializer, bool useExtended, bool /*mustUnderstand*/,
                                  QN_UINT32 memberId)
{
    // Writes the header with a length of 0 and returns the place of that length field, to be
    // handed to ParameterLenSerialize after the body. The short form takes 4 bytes: a 2-byte id
    // and a 2-byte length. The extended form takes 12: pid, header length 8, 4-byte id and 4-byte
    // length.
    if (serializer == NULL) {
        return NULL;
    }
    const int flag = useExtended ? 1 : 0;
    const int id = static_cast<int>(memberId);
    QN_UINT32 fieldSize;
    if (useExtended) {
        // Carries the marker 0x3F01, which ParameterHeaderDeserialize looks for, plus the bit
        // 0x4000, which it reports as must-understand.
        const QN_UINT16 pid = 0x7F01;
        if (!CDRSerializerPutUntype(serializer, &pid, 2)) {
            CDR_LOG_ERROR("serialize pid failed(%d, %d).", flag, id);
            return NULL;
        }
        // Alignment is counted from the start of the header, so the following fields fall on
        // offsets 2, 4 and 8 and need no padding, whatever the index was before.
        serializer->m_index = 2;
        const QN_UINT16 headerLen = 8;
        if (!CDRSerializerPutUntype(serializer, &headerLen, 2)) {
            CDR_LOG_ERROR("serialize parameter paramter header len failed(%d, %d).", flag, id);
            return NULL;
        }
        if (!CDRSerializerPutUntype(serializer, &memberId, 4)) {
            CDR_LOG_ERROR("serialize member id failed(%d, %d).", flag, id);
            return NULL;
        }
        fieldSize = 4;
    } else {
        // The short form has room for 16 bits only, so a larger member id needs useExtended.
        const QN_UINT16 pid = static_cast<QN_UINT16>(memberId & 0xFFFF);
        if (!CDRSerializerPutUntype(serializer, &pid, 2)) {
            CDR_LOG_ERROR("serialize pid failed(%d, %d).", flag, id);
            return NULL;
        }
        fieldSize = 2;
    }
    QN_INT8* place = NULL;
    MessageBlock* cur = serializer->m_curProcessMsgBlock;
    QN_UINT32 space = MessageBlockSpace(cur);
    // The length is patched later with one memcpy, so the field must lie in a single block. If it
    // does not, the zero is still written but null is returned, and the length cannot be filled
    // in.
    if (cur == NULL || space < fieldSize) {
        CDR_LOG_ERROR("len across messageblock(%d %d)", static_cast<int>(fieldSize), static_cast<int>(space));
    } else {
        place = cur->m_base + cur->m_wrPtr;
    }
    const QN_UINT32 zero = 0;
    if (!CDRSerializerPutUntype(serializer, &zero, fieldSize)) {
        CDR_LOG_ERROR("serialize parameter len failed(%d, %d, %d).", flag, id, static_cast<int>(fieldSize));
        return NULL;
    }
    // The member's body starts its alignment at 0; ParameterHeaderDeserialize does the same on the
    // reading side.
    serializer->m_index = 0;
    return place;
}

// Pads the body to a multiple of 4 and stores the padded length in the reserved field. A body of 5
// bytes gets 3 zeros and the length 8, so a reader that skips by length lands on the next header.
bool ParameterLenSerialize(CDRSerializer* serializer, QN_INT8* place, QN_UINT32 length, QN_UINT16 lengthSize)
{
    if (serializer == NULL || place == NULL || (lengthSize != 2 && lengthSize != 4)) {
        return false;
    }
    const QN_UINT32 pad = (4 - length % 4) % 4;
    const QN_UINT64 padded = static_cast<QN_UINT64>(length) + pad;
    const QN_UINT64 limit = lengthSize == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    // The padded value is what must fit: with a 2-byte field 65532 is the largest body, since
    // 65533 would be padded to 65536.
    if (padded > limit) {
        // A cut length would make readers land inside the body; the caller
        // needed the extended header. Later writes fail so the pass does too.
        CDR_LOG_ERROR("parameter length(%llu) does not fit a %u-byte length field.",
                      static_cast<unsigned long long>(padded), static_cast<unsigned>(lengthSize));
        serializer->m_totalSpace = 0;
        return false;
    }
    if (pad > 0 && !CDRSerializerPutUntypeArray(serializer, kZeros, pad, 1)) {
        CDR_LOG_ERROR("serialize length align failed.");
        return false;
    }
    // The field is patched behind the stream's back, so the byte order has to be handled here, and
    // neither index nor remaining space changes.
    const bool swap = needSwap(serializer->m_useLittleEndian);
    if (lengthSize == 2) {
        QN_UINT16 v = static_cast<QN_UINT16>(padded);
        if (swap) {
            v = SwitchEndian16(v);
        }
        memcpy(place, &v, 2);
    } else {
        QN_UINT32 v = static_cast<QN_UINT32>(padded);
        if (swap) {
            v = SwitchEndian32(v);
        }
        memcpy(place, &v, 4);
    }
    return true;
}

// Returns 0 with the read position at the body. Failures give -1 for a null argument, the pid or
// the header length, -2 for the short length or the extended id, and -3 for the extended length.
// Outputs set before a failure keep their values.
QN_INT32 ParameterHeaderDeserialize(CDRDeserializer* deserializer, QN_UINT32* memberId, QN_UINT32* length,
                                    QN_BOOLEAN* useExtend, QN_BOOLEAN* mustUnderstand)
{
    if (deserializer == NULL || memberId == NULL || length == NULL || useExtend == NULL ||
        mustUnderstand == NULL) {
        return -1;
    }
    QN_UINT16 pid = 0;
    if (!CDRDeserializerGetUntype(deserializer, &pid, 2)) {
        CDR_LOG_ERROR("deserialize member id failed.");
        return -1;
    }
    // Same offset as on the writing side, so the next fields are read without padding.
    deserializer->m_processedIndex = 2;
    *useExtend = QN_FALSE;
    *mustUnderstand = (pid & 0x4000) ? QN_TRUE : QN_FALSE;
    *memberId = pid & 0x3FFF;
    // The upper two bits are masked off before the comparison, so 0x7F01 as written by
    // ParameterHeaderSerialize is recognised as 0x3F01. Any other id means the short form.
    if (*memberId != 0x3F01) {
        QN_UINT16 shortLen = 0;
        if (!CDRDeserializerGetUntype(deserializer, &shortLen, 2)) {
            CDR_LOG_ERROR("deserialize member len failed.");
            return -2;
        }
        *length = shortLen;
        deserializer->m_processedIndex = 0;
        return 0;
    }
    QN_UINT16 headerLen = 0;
    if (!CDRDeserializerGetUntype(deserializer, &headerLen, 2)) {
        CDR_LOG_ERROR("deserialize pid length failed.");
        return -1;
    }
    *useExtend = QN_TRUE;
    // The extended id replaces the marker as member id, and its own bit 0x40000000 replaces the
    // must-understand flag taken from the pid.
    QN_UINT32 extId = 0;
    if (!CDRDeserializerGetUntype(deserializer, &extId, 4)) {
        CDR_LOG_ERROR("deserialize member id in extended failed.");
        return -2;
    }
    *mustUnderstand = (extId & 0x40000000u) ? QN_TRUE : QN_FALSE;
    *memberId = extId & 0x3FFFFFFFu;
    QN_UINT32 extLen = 0;
    if (!CDRDeserializerGetUntype(deserializer, &extLen, 4)) {
        CDR_LOG_ERROR("deserialize member len in extended failed.");
        return -3;
    }
    *length = extLen;
    deserializer->m_processedIndex = 0;
    return 0;
}

// Hashes the serialized key with MD5 and returns the result of getDigest, or -1 for a null
// argument or a serializer without a chain. keyHash needs room for the 16 bytes of an MD5 digest.
QN_INT32 CDRSerializeGetKeyHash(CDRSerializer* serializer, QN_UINT8* keyHash, bool /*needMd5*/)
{
    if (serializer == NULL || keyHash == NULL || serializer->m_tgaMsgBlock == NULL) {
        return -1;
    }
    // The digest covers the bytes between the read and write positions of the first block, so the
    // key has to lie in that one block.
    const MessageBlock* block = serializer->m_tgaMsgBlock;
    QNMD5 md5(block->m_base + block->m_rdPtr, block->m_wrPtr - block->m_rdPtr);
    return md5.getDigest(keyHash);
}
