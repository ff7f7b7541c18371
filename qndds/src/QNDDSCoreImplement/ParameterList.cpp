/*
 * Stores parameters in order, the first 20 inside the list and later ones in a heap array, and
 * converts them to and from message blocks. Everything that appends takes a slot from nextSlot,
 * fills it and only then counts it with countSlot, so a failed step leaves no half-made entry
 * behind. Each counted parameter with a value over 32 bytes owns its heap buffer until the list is
 * cleared. Inserting and reading also update the summary through noteInSummary. Writing and
 * reading first try a direct path over a single block and fall back to the block chain functions,
 * and both paths must produce and accept the same layout.
 */
#include "ParameterList.h"

#include <stdint.h>
#include <string.h>

#include "QNEndian.h"
#include "QNLog.h"
#include "QNMemPool.h"

namespace {

const ParameterId_t kSentinel = 0x0001;
const ParameterId_t kCoherentSet = 0x0056;
const ParameterId_t kKeyHash = 0x0070;
const ParameterId_t kStatusInfo = 0x0071;
const ParameterId_t kCreateTime = 0x8082;

// The length alone decides where the value lives, so m_length and m_value must be changed
// together.
inline const QN_UINT8* valueOf(const Parameter* p)
{
    return p->m_length > PARAMETER_INLINE_VALUE_SIZE ? p->m_value : p->m_buffer;
}

inline QN_UINT32 bigEndian32(const QN_UINT8* b)
{
    return (QN_UINT32)b[0] << 24 | (QN_UINT32)b[1] << 16 | (QN_UINT32)b[2] << 8 | b[3];
}

// Swapping is its own inverse, so the same helper serves writing and reading.
inline QN_UINT32 order32(QN_UINT32 v, bool littleEndian)
{
    return littleEndian != QNHostIsLittleEndian() ? SwitchEndian32(v) : v;
}

inline QN_UINT16 order16(QN_UINT16 v, bool littleEndian)
{
    return littleEndian != QNHostIsLittleEndian() ? SwitchEndian16(v) : v;
}

// Position i below m_totalSize, without the checks of ParameterListAt.
inline const Parameter* slotAt(const ParameterList* list, QN_UINT32 i)
{
    return i < PARAMETERLIST_INLINE_NUM ? &list->m_buffer[i] : &list->m_values[i - PARAMETERLIST_INLINE_NUM];
}

void freeValue(Parameter* p)
{
    // The pointer is looked at only for long values. Clearing it afterwards makes a second call on
    // the same parameter harmless.
    if (p->m_length > PARAMETER_INLINE_VALUE_SIZE && p->m_value != NULL) {
        QNDealloc(NULL, p->m_value);
    }
    p->m_value = NULL;
}

// The heap array holds 20, 40, 80, ... entries: it is full exactly when its
// count reaches 20 times a power of two.
bool heapFull(QN_UINT32 heapCount)
{
    if (heapCount == 0 || heapCount % PARAMETERLIST_INLINE_NUM != 0) {
        return false;
    }
    // Capacity is not stored but derived from the count: 20, 40 and 80 give 1, 2 and 4 units and
    // are full, while 60 gives 3 units and still has room in the array of 80. Changing the first
    // size or the growth factor breaks this test.
    QN_UINT32 units = heapCount / PARAMETERLIST_INLINE_NUM;
    return (units & (units - 1)) == 0;
}

// The slot for position m_totalSize, with the heap array made or grown so it
// exists; the caller counts it once it holds a parameter.
Parameter* nextSlot(ParameterList* list)
{
    if (list->m_totalSize < PARAMETERLIST_INLINE_NUM) {
        return &list->m_buffer[list->m_totalSize];
    }
    QN_UINT32 heapCount = list->m_totalSize - PARAMETERLIST_INLINE_NUM;
    // Reached first with 20 parameters in the list, when heapCount is 0. The new array has room
    // for 20, which is the size heapFull assumes.
    if (list->m_values == NULL) {
        unsigned bytes = (unsigned)(PARAMETERLIST_INLINE_NUM * sizeof(Parameter));
        list->m_values = static_cast<Parameter*>(QNMalloc(NULL, bytes));
        if (list->m_values == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %d) for ParameterList values failed.", (int)bytes);
            return NULL;
        }
    } else if (heapFull(heapCount)) {
        // Keeps the doubled byte count within 32 bits; past that the append fails with the list
        // unchanged.
        if (heapCount > (UINT32_MAX / 2) / sizeof(Parameter)) {
            return NULL;
        }
        unsigned bytes = (unsigned)(2 * heapCount * sizeof(Parameter));
        Parameter* grown = static_cast<Parameter*>(QNMalloc(NULL, bytes));
        if (grown == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %d) for ParameterList values(growing) failed.", (int)bytes);
            return NULL;
        }
        // Entries are moved bit by bit, so ownership of their long values passes to the new array
        // and only the old array itself is freed. Pointers to heap entries obtained earlier become
        // stale here.
        memcpy(grown, list->m_values, heapCount * sizeof(Parameter));
        QNDealloc(NULL, list->m_values);
        list->m_values = grown;
    }
    return &list->m_values[heapCount];
}

void countSlot(ParameterList* list)
{
    // m_bufedSize stops at 20 while m_totalSize goes on counting both parts.
    if (list->m_totalSize < PARAMETERLIST_INLINE_NUM) {
        ++list->m_bufedSize;
    }
    ++list->m_totalSize;
}

void resetSummary(ParaListInfo* info)
{
    info->m_statusInfo = STATUSINFO_DATA;
    memset(&info->m_handle, 0, sizeof(info->m_handle));
    info->m_coherentNum.high = 0;
    info->m_coherentNum.low = 0;
    info->m_createTime.sec = 0;
    info->m_createTime.nanosec = 0;
}

// Values shorter than the summary field are not taken: they carry no such field.
void noteInSummary(ParaListInfo* info, const Parameter* p, bool reading, bool littleEndian)
{
    const QN_UINT8* v = valueOf(p);
    switch (p->m_paraId) {
    case kStatusInfo:
        // Status info is big-endian whatever order the message uses, so littleEndian plays no
        // part: bytes 00 00 00 03 give disposed and unregistered together. If an id occurs twice,
        // the later value wins.
        if (p->m_length >= 4) {
            info->m_statusInfo = StatusInfoFromWire(bigEndian32(v));
        }
        break;
    case kKeyHash:
        if (p->m_length >= 16) {
            // The key hash is an opaque run of 16 bytes and is never swapped.
            memcpy(info->m_handle.value, v, 16);
            info->m_handle.valid = QN_TRUE;
        }
        break;
    case kCreateTime:
        if (p->m_length >= 8) {
            memcpy(&info->m_createTime.sec, v, 4);
            memcpy(&info->m_createTime.nanosec, v + 4, 4);
        }
        break;
    case kCoherentSet:
        // Taken only from received lists. Inserting such a parameter locally leaves m_coherentNum
        // as it was.
        if (reading && p->m_length >= 8) {
            QN_UINT32 high;
            QN_UINT32 low;
            memcpy(&high, v, 4);
            memcpy(&low, v + 4, 4);
            info->m_coherentNum.high = (QN_INT32)order32(high, littleEndian);
            info->m_coherentNum.low = order32(low, littleEndian);
        }
        break;
    default:
        break;
    }
}

QN_UINT32 chainWritePos(const MessageBlock* b)
{
    QN_UINT32 pos = 0;
    for (; b != NULL; b = b->m_cont) {
        // Adds the write offsets of all blocks, giving the position in the chain as a whole, which
        // is what alignment is measured from.
        pos += b->m_wrPtr;
    }
    return pos;
}

}  // namespace

void ParameterListInit(ParameterList* list)
{
    if (list == NULL) {
        return;
    }
    list->m_bufedSize = 0;
    list->m_totalSize = 0;
    // A null pointer here is what makes nextSlot allocate the heap array on first need. The inline
    // parameters are left unset, as only counted ones are read.
    list->m_values = NULL;
    resetSummary(&list->m_paraInfo);
}

QN_INT32 ParameterInit(Parameter* para, ParameterId_t id, QN_UINT32 length, const void* value)
{
    if (para == NULL) {
        return -1;
    }
    // The parameter is made empty before the checks, so after a failure it holds no heap value and
    // freeValue does nothing to it.
    para->m_paraId = id;
    para->m_length = 0;
    para->m_value = NULL;
    // The wire carries a 16-bit length.
    if ((length != 0 && value == NULL) || length > 0xFFFF) {
        return -1;
    }
    para->m_length = (QN_UINT16)length;
    if (length <= PARAMETER_INLINE_VALUE_SIZE) {
        if (length > 0) {
            memcpy(para->m_buffer, value, length);
        }
        // Callers pass status info as a host integer. On a little-endian host the value 1 is
        // stored as 01 00 00 00 and swapped to 00 00 00 01, the form that noteInSummary and the
        // serializers expect.
        if (QNHostIsLittleEndian() && id == kStatusInfo && length >= 4) {
            SwitchMemory(para->m_buffer, 4);
        }
        return 0;
    }
    para->m_value = static_cast<QN_UINT8*>(QNMalloc(NULL, length));
    if (para->m_value == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for parameter value failed.", length);
        para->m_length = 0;
        return -1;
    }
    memcpy(para->m_value, value, length);
    return 0;
}

QN_INT32 ParameterListInsert(ParameterList* list, ParameterId_t id, QN_UINT32 length, const void* value)
{
    Parameter para;
    if (ParameterInit(&para, id, length, value) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "ParameterInit(%d, %u, %08x) failed.", (int)id, length,
                  (unsigned)(uintptr_t)value);
        return -1;
    }
    if (ParameterListInsertPara(list, &para) != 0) {
        // Ownership passes to the list only on success, so the value is still ours to free.
        freeValue(&para);
        return -1;
    }
    return 0;
}

QN_INT32 ParameterListInsertPara(ParameterList* list, const Parameter* para)
{
    if (list == NULL || para == NULL) {
        return -1;
    }
    Parameter* slot = nextSlot(list);
    if (slot == NULL) {
        return -1;
    }
    *slot = *para;
    countSlot(list);
    // The slot is noted after it is counted, from the stored copy. The byte order argument has no
    // effect here because it matters only when reading.
    noteInSummary(&list->m_paraInfo, slot, false, true);
    return 0;
}

Parameter* ParameterListAt(ParameterList* list, QN_UINT32 index)
{
    return const_cast<Parameter*>(ParameterListConstAt(list, index));
}

const Parameter* ParameterListConstAt(const ParameterList* list, QN_UINT32 index)
{
    if (list == NULL || index >= list->m_totalSize) {
        return NULL;
    }
    // The index was checked against the total, so it names a filled entry: 19 is the last inline
    // one and 20 is m_values[0].
    if (index < PARAMETERLIST_INLINE_NUM) {
        return &list->m_buffer[index];
    }
    return list->m_values == NULL ? NULL : &list->m_values[index - PARAMETERLIST_INLINE_NUM];
}

QN_INT32 ParameterListCopy(ParameterList* dst, const ParameterList* src)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    for (QN_UINT32 i = 0; i < src->m_totalSize; ++i) {
        const Parameter* from = ParameterListConstAt(src, i);
        Parameter copy = *from;
        if (from->m_length > PARAMETER_INLINE_VALUE_SIZE) {
            // The struct copy still points at the source's buffer. It must get its own before it
            // is inserted, or both lists would free the same memory.
            copy.m_value = static_cast<QN_UINT8*>(QNMalloc(NULL, from->m_length));
            if (copy.m_value == NULL) {
                QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for parameter value failed.", (unsigned)from->m_length);
                // Parameters appended before the failure stay in dst, and its summary then
                // reflects those insertions, not src.
                return -1;
            }
            memcpy(copy.m_value, from->m_value, from->m_length);
        }
        if (ParameterListInsertPara(dst, &copy) != 0) {
            freeValue(&copy);
            return -1;
        }
    }
    // Overwrites what the insertions noted, since they skip the coherent set number that src may
    // have from a received message.
    dst->m_paraInfo = src->m_paraInfo;
    return 0;
}

void ParameterListClearList(ParameterList* list)
{
    if (list == NULL) {
        return;
    }
    // Values go before the array, because the entries that point to them live in it. The list can
    // be filled again afterwards without another init.
    for (QN_UINT32 i = 0; i < list->m_totalSize; ++i) {
        freeValue(const_cast<Parameter*>(slotAt(list, i)));
    }
    if (list->m_values != NULL) {
        QNDealloc(NULL, list->m_values);
        list->m_values = NULL;
    }
    list->m_bufedSize = 0;
    list->m_totalSize = 0;
}

QN_UINT32 ParameterListGetSize(const ParameterList* list, QN_UINT32 start)
{
    if (list == NULL) {
        return 0;
    }
    QN_UINT32 offset = start;
    for (QN_UINT32 i = 0; i < list->m_totalSize; ++i) {
        // Each parameter starts on an even offset. From start 1, values of 3 and 4 bytes give 1 ->
        // 2 -> 9 -> 10 -> 18, so the result is 17.
        if (offset % 2 != 0) {
            ++offset;
        }
        offset += 4 + slotAt(list, i)->m_length;
    }
    return offset - start;
}

QN_INT32 ParameterSerialize(const Parameter* para, MessageBlock* dst, bool littleEndian)
{
    if (para == NULL) {
        return 0;
    }
    // Pads by the position in the whole chain, the same rule ParameterListGetSize applies from its
    // start offset. A failure further down leaves the bytes already written in place.
    if (chainWritePos(dst) % 2 != 0) {
        const QN_UINT8 pad = 0;
        if (MessageBlockWriteData(dst, &pad, 1) != 0) {
            return 0;
        }
    }
    QN_UINT16 head[2] = {order16(para->m_paraId, littleEndian), order16(para->m_length, littleEndian)};
    if (MessageBlockWriteData(dst, head, sizeof(head)) != 0 ||
        MessageBlockWriteData(dst, valueOf(para), para->m_length) != 0) {
        return 0;
    }
    return 1;
}

// The whole list written straight into the block's free room, which the
// block at the chain's write position usually has.
static bool serializeInPlace(const ParameterList* list, MessageBlock* dst, bool littleEndian)
{
    // Restricted to a single block, where m_wrPtr is also the chain position, so the padding
    // agrees with ParameterSerialize.
    if (dst == NULL || dst->m_cont != NULL || dst->m_base == NULL) {
        return false;
    }
    QN_UINT32 pos = dst->m_wrPtr;
    const QN_UINT32 size = ParameterListGetSize(list, pos);
    // The full size is known before the first byte is written, so a refusal leaves the block
    // untouched for the fallback. The loop below relies on this and makes no further checks.
    if (dst->m_maxSize - pos < size) {
        return false;
    }
    QN_UINT8* out = reinterpret_cast<QN_UINT8*>(dst->m_base);
    for (QN_UINT32 i = 0; i < list->m_totalSize; ++i) {
        const Parameter* p = slotAt(list, i);
        if (pos % 2 != 0) {
            out[pos++] = 0;
        }
        QN_UINT16 head[2] = {order16(p->m_paraId, littleEndian), order16(p->m_length, littleEndian)};
        memcpy(out + pos, head, 4);
        if (p->m_length > 0) {
            memcpy(out + pos + 4, valueOf(p), p->m_length);
        }
        pos += 4 + p->m_length;
    }
    dst->m_wrPtr = pos;
    return true;
}

QN_INT32 ParameterListSerialize(const ParameterList* list, MessageBlock* dst, bool littleEndian)
{
    if (list == NULL) {
        return 0;
    }
    if (serializeInPlace(list, dst, littleEndian)) {
        return 1;
    }
    // No sentinel is added: it is written only if the list holds it as a parameter. An empty list
    // writes nothing and succeeds.
    for (QN_UINT32 i = 0; i < list->m_totalSize; ++i) {
        if (ParameterSerialize(slotAt(list, i), dst, littleEndian) != 1) {
            return 0;
        }
    }
    return 1;
}

QN_INT32 ParameterDeserialize(Parameter* para, MessageBlock* src, bool littleEndian)
{
    if (para == NULL || src == NULL) {
        return 0;
    }
    para->m_value = NULL;
    para->m_length = 0;
    // Skips the alignment byte before the header when the read position is odd.
    if (MessageBlockGetRdPtr(src) % 2 != 0 && MessageBlockReadData(src, NULL, 1) != 0) {
        return 0;
    }
    QN_UINT16 head[2];
    if (MessageBlockReadData(src, head, sizeof(head)) != 0) {
        return 0;
    }
    para->m_paraId = order16(head[0], littleEndian);
    QN_UINT16 length = order16(head[1], littleEndian);
    if (para->m_paraId == kSentinel) {
        // Its value is not read, so the kept sentinel has none either.
        return 1;
    }
    // A declared length is believed only as far as the bytes are really there.
    if (MessageBlockTotalLength(src) < length) {
        return 0;
    }
    QN_UINT8* target = para->m_buffer;
    if (length > PARAMETER_INLINE_VALUE_SIZE) {
        para->m_value = static_cast<QN_UINT8*>(QNMalloc(NULL, length));
        if (para->m_value == NULL) {
            return 0;
        }
        target = para->m_value;
    }
    // Set before the read so that freeValue sees a long value and releases it if the read fails.
    para->m_length = length;
    if (MessageBlockReadData(src, target, length) != 0) {
        freeValue(para);
        para->m_length = 0;
        return 0;
    }
    return 1;
}

// Reads from one block holding every unread byte of the chain, as a
// received message usually is: -1 when the chain is not like that (nothing
// read), else the result of the list read.
static QN_INT32 deserializeInPlace(ParameterList* list, MessageBlock* src, bool littleEndian)
{
    MessageBlock* b = src;
    QN_UINT32 before = 0;
    // Skips blocks already read to their end, adding their size to the chain position.
    while (b != NULL && b->m_rdPtr == b->m_wrPtr) {
        before += b->m_rdPtr;
        b = b->m_cont;
    }
    if (b == NULL || MessageBlockTotalLength(b->m_cont) != 0) {
        return -1;
    }
    const QN_UINT8* in = reinterpret_cast<const QN_UINT8*>(b->m_base);
    QN_UINT32 pos = b->m_rdPtr;
    const QN_UINT32 end = b->m_wrPtr;
    // Alignment follows the chain position, of which this block starts at `before`.
    const QN_UINT32 shift = before % 2;
    QN_INT32 result = 0;
    while (pos < end) {
        // With 5 bytes in earlier blocks, shift is 1: offset 1 here is chain position 6 and needs
        // no padding, while offset 2 is position 7 and does.
        if ((pos + shift) % 2 != 0) {
            ++pos;
        }
        if (end - pos < 4) {
            break;
        }
        QN_UINT16 head[2];
        memcpy(head, in + pos, 4);
        const ParameterId_t id = order16(head[0], littleEndian);
        const QN_UINT16 length = order16(head[1], littleEndian);
        // Both sides stay unsigned without wrapping because at least 4 bytes are known to remain.
        // The sentinel is exempt, as its length is ignored.
        if (id != kSentinel && end - pos - 4 < length) {
            break;
        }
        Parameter* slot = nextSlot(list);
        if (slot == NULL) {
            break;
        }
        slot->m_paraId = id;
        slot->m_value = NULL;
        slot->m_length = 0;
        pos += 4;
        if (id == kSentinel) {
            // The sentinel is kept as an entry of its own, so a list that was read can be written
            // again complete. Reaching it is the only way to get 1.
            countSlot(list);
            result = 1;
            break;
        }
        QN_UINT8* target = slot->m_buffer;
        if (length > PARAMETER_INLINE_VALUE_SIZE) {
            slot->m_value = static_cast<QN_UINT8*>(QNMalloc(NULL, length));
            if (slot->m_value == NULL) {
                break;
            }
            target = slot->m_value;
        }
        slot->m_length = length;
        memcpy(target, in + pos, length);
        pos += length;
        countSlot(list);
        noteInSummary(&list->m_paraInfo, slot, true, littleEndian);
    }
    // Stored on failure too, so the parameters already taken count as read.
    b->m_rdPtr = pos;
    return result;
}

QN_INT32 ParameterListDeserialize(ParameterList* list, MessageBlock* src, bool littleEndian)
{
    if (list == NULL) {
        return 0;
    }
    // Only the summary starts afresh; parameters already in the list stay in front of the new
    // ones.
    resetSummary(&list->m_paraInfo);
    const QN_INT32 inPlace = deserializeInPlace(list, src, littleEndian);
    if (inPlace >= 0) {
        return inPlace;
    }
    // Reached only when nothing was read in place, for example when a parameter is spread over two
    // blocks. Running out of bytes before a sentinel is a failure.
    while (MessageBlockTotalLength(src) > 0) {
        Parameter* slot = nextSlot(list);
        // A slot whose read failed is not counted, so clearing never frees
        // a value that is stale or was never set.
        if (slot == NULL || ParameterDeserialize(slot, src, littleEndian) != 1) {
            return 0;
        }
        countSlot(list);
        if (slot->m_paraId == kSentinel) {
            return 1;
        }
        noteInSummary(&list->m_paraInfo, slot, true, littleEndian);
    }
    return 0;
}

void ParameterListPrintData(const ParameterList* list)
{
    if (list == NULL) {
        return;
    }
    for (QN_UINT32 i = 0; i < list->m_totalSize; ++i) {
        const Parameter* p = ParameterListConstAt(list, i);
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "Parameter[%u]: length(%u)", i,
                       (unsigned)p->m_length);
        const QN_UINT8* v = valueOf(p);
        for (QN_UINT32 at = 0; at < p->m_length; at += 16) {
            // Room for the newline, two digits for each of 16 bytes, and the terminator.
            char line[1 + 16 * 2 + 1];
            size_t used = 0;
            line[used++] = '\n';
            for (QN_UINT32 k = at; k < p->m_length && k < at + 16; ++k) {
                static const char digits[] = "0123456789abcdef";
                line[used++] = digits[v[k] >> 4];
                line[used++] = digits[v[k] & 0x0F];
            }
            line[used] = '\0';
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", line);
        }
        if (i + 1 < list->m_totalSize) {
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "\n");
        }
    }
}
