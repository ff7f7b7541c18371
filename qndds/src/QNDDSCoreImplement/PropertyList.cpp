// Property lists: storage, copy, lookup and the raw wire form.
#include "PropertyList.h"

#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "QNMemPool.h"

namespace {

// The first kInline properties live inside the list record itself and the later ones in the heap
// array values. slotOf hides the split from the other functions.
const QN_UINT32 kInline = PROPERTYLIST_INLINE_NUM;
// A text read from the wire never needs more than a parameter can carry.
const QN_UINT32 kMaxWireText = 0xFFFFu;

// Swapping is its own inverse, so the same call serves for writing and for reading.
QN_UINT32 orderFor(QN_UINT32 v, bool littleEndian)
{
    return littleEndian != QNHostIsLittleEndian() ? SwitchEndian32(v) : v;
}

// Bytes needed to reach the next multiple of 4: a length of 10 gives 2, and a length of 12 gives
// 0.
QN_UINT32 padOf(QN_UINT32 length)
{
    return (4u - (length & 3u)) & 3u;
}

DDS_Property* slotOf(const DDS_PropertyList* list, QN_UINT32 index)
{
    return index < kInline ? const_cast<DDS_Property*>(&list->buffer[index]) : &list->values[index - kInline];
}

// Makes room for one more property without changing size. The heap array grows by kInline slots
// whenever size reaches a multiple of kInline. If kInline were 4, size 8 would mean 4 properties
// in the heap array, which is replaced by one of 8 that lasts until size 12. The move is a byte
// copy, so the texts keep their addresses, but pointers to heap slots handed out earlier become
// stale.
bool reserveOne(DDS_PropertyList* list)
{
    QN_UINT32 s = list->size;
    if (s < kInline || s % kInline != 0) {
        return true;
    }
    // Keeps the multiplication for the allocation size from wrapping round in 32 bits.
    if (s > 0xFFFFFFFFu / sizeof(DDS_Property)) {
        return false;
    }
    QN_UINT32 capacity = s == kInline ? kInline : s;
    DDS_Property* values = static_cast<DDS_Property*>(QNMalloc(NULL, capacity * sizeof(DDS_Property)));
    if (values == NULL) {
        return false;
    }
    if (s > kInline) {
        memcpy(values, list->values, (s - kInline) * sizeof(DDS_Property));
        QNDealloc(NULL, list->values);
    }
    list->values = values;
    return true;
}

const QN_UINT8 kZeros[4] = {0, 0, 0, 0};

// total counts from the start of the list, so the alignment is relative to the count field and not
// to the block's position.
bool writePad(MessageBlock* block, QN_UINT32* total)
{
    QN_UINT32 pad = padOf(*total);
    if (pad != 0 && MessageBlockWriteData(block, kZeros, pad) != 0) {
        return false;
    }
    *total += pad;
    return true;
}

// Writes padding, a 4-byte length that includes the terminator, then the text with its terminator.
// NULL is written as an empty text of length 1.
bool writeText(MessageBlock* block, const char* text, bool littleEndian, QN_UINT32* total)
{
    const char* t = text != NULL ? text : "";
    QN_UINT32 n = (QN_UINT32)strlen(t) + 1;
    QN_UINT32 wire = orderFor(n, littleEndian);
    if (!writePad(block, total) || MessageBlockWriteData(block, &wire, 4) != 0 ||
        MessageBlockWriteData(block, t, n) != 0) {
        return false;
    }
    *total += 4 + n;
    return true;
}

// Reads one length-prefixed text into a pool block, always NUL-terminated.
char* readText(MessageBlock* block, bool littleEndian, QN_UINT32* consumed)
{
    QN_UINT32 pad = padOf(*consumed);
    if (pad != 0 && MessageBlockReadData(block, NULL, pad) != 0) {
        return NULL;
    }
    *consumed += pad;
    QN_UINT32 n;
    if (MessageBlockReadData(block, &n, 4) != 0) {
        return NULL;
    }
    *consumed += 4;
    n = orderFor(n, littleEndian);
    // Checked before the allocation, so a length from the wire can ask for no more than the block
    // still holds. Zero is refused because even an empty text carries its terminator.
    if (n == 0 || n > kMaxWireText || n > MessageBlockTotalLength(block)) {
        return NULL;
    }
    char* text = static_cast<char*>(QNMalloc(NULL, n + 1));
    if (text == NULL) {
        return NULL;
    }
    if (MessageBlockReadData(block, text, n) != 0) {
        QNDealloc(NULL, text);
        return NULL;
    }
    text[n] = '\0'; // a text whose last byte is not NUL is cut at its length
    *consumed += n;
    return text;
}

}  // namespace

DDS_PropertyList::DDS_PropertyList() : size(0), values(NULL) {}

// Both copies are made before property is touched, so on failure it keeps its former pointers.
// Former texts are not freed; the caller passes an empty slot.
QN_INT32 DDS_PropertyInitial(DDS_Property* property, const char* name, const char* value)
{
    if (property == NULL || name == NULL || value == NULL) {
        return -1;
    }
    size_t n = strlen(name) + 1;
    size_t m = strlen(value) + 1;
    // QNMalloc is given an unsigned size, so a longer text is refused instead of being cut.
    char* nameCopy = n <= 0xFFFFFFFFu ? static_cast<char*>(QNMalloc(NULL, (unsigned)n)) : NULL;
    char* valueCopy = m <= 0xFFFFFFFFu ? static_cast<char*>(QNMalloc(NULL, (unsigned)m)) : NULL;
    if (nameCopy == NULL || valueCopy == NULL) {
        if (nameCopy != NULL) {
            QNDealloc(NULL, nameCopy);
        }
        if (valueCopy != NULL) {
            QNDealloc(NULL, valueCopy);
        }
        QNDDS_LOG(QNLOG_ERROR, "malloc for Property failed.");
        return -1;
    }
    memcpy(nameCopy, name, n);
    memcpy(valueCopy, value, m);
    property->name = nameCopy;
    property->value = valueCopy;
    return 0;
}

QN_INT32 DDS_PropertyClear(DDS_Property* property)
{
    if (property->name != NULL) {
        QNDealloc(NULL, property->name);
    }
    if (property->value != NULL) {
        QNDealloc(NULL, property->value);
    }
    property->name = NULL;
    property->value = NULL;
    return 0;
}

void DDS_PropertyListInitial(DDS_PropertyList* list)
{
    list->size = 0;
    list->values = NULL;
}

// With newProperty the list takes over its two text pointers and ignores name and value; without
// it both are copied. size grows only after success, so when -1 is returned the caller still owns
// newProperty's texts.
QN_INT32 DDS_PropertyListInsert(DDS_PropertyList* list, const char* name, const char* value,
                                DDS_Property* newProperty)
{
    if (!reserveOne(list)) {
        return -1;
    }
    DDS_Property* slot = slotOf(list, list->size);
    if (newProperty != NULL) {
        slot->name = newProperty->name;
        slot->value = newProperty->value;
        ++list->size;
        return 0;
    }
    if (DDS_PropertyInitial(slot, name, value) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "initial Property failed.");
        return -1;
    }
    ++list->size;
    return 0;
}

QN_INT32 DDS_PropertyListCopy(DDS_PropertyList* list, const DDS_PropertyList* source)
{
    // Clearing the target first would otherwise destroy the source of a self-copy.
    if (list == source) {
        return 0;
    }
    DDS_PropertyListClear(list);
    for (QN_UINT32 i = 0; i < source->size; ++i) {
        const DDS_Property* p = slotOf(source, i);
        // A failure leaves the properties copied so far in the list.
        if (DDS_PropertyListInsert(list, p->name, p->value, NULL) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "insert Property(%s, %s)failed.", p->name != NULL ? p->name : "",
                      p->value != NULL ? p->value : "");
            return -1;
        }
    }
    return 0;
}

// Leaves an empty list that can be used again. It frees what the fields point to, so the list must
// have been initialized before.
QN_INT32 DDS_PropertyListClear(DDS_PropertyList* list)
{
    for (QN_UINT32 i = 0; i < list->size; ++i) {
        DDS_PropertyClear(slotOf(list, i));
    }
    if (list->size > kInline && list->values != NULL) {
        QNDealloc(NULL, list->values);
    }
    list->values = NULL;
    list->size = 0;
    return 0;
}

DDS_Property* DDS_PropertyListAt(const DDS_PropertyList* list, QN_UINT32 index)
{
    if (list == NULL || index >= list->size) {
        return NULL;
    }
    return slotOf(list, index);
}

// Names need not be unique; the first one inserted wins. The result points into the list and
// remains the list's property.
DDS_Property* DDS_PropertyListGet(const DDS_PropertyList* list, const char* name)
{
    if (list == NULL || name == NULL) {
        return NULL;
    }
    for (QN_UINT32 i = 0; i < list->size; ++i) {
        DDS_Property* p = slotOf(list, i);
        if (p->name != NULL && strcmp(p->name, name) == 0) {
            return p;
        }
    }
    return NULL;
}

// Has to follow the same steps as PropertyListSerialize. One property "a" = "bc" gives 4 for the
// count, 4 + 2 for the name (10), 2 of padding (12), 4 + 3 for the value (19) and one byte to make
// it even: 20.
QN_UINT32 PropertyListGetSize(const DDS_PropertyList* list)
{
    QN_UINT32 total = 4;
    for (QN_UINT32 i = 0; i < list->size; ++i) {
        const DDS_Property* p = slotOf(list, i);
        total += padOf(total);
        total += 4 + (QN_UINT32)strlen(p->name != NULL ? p->name : "") + 1;
        total += padOf(total);
        total += 4 + (QN_UINT32)strlen(p->value != NULL ? p->value : "") + 1;
    }
    if (total & 1u) {
        total += 1;
    }
    return total;
}

bool PropertyListSerialize(const DDS_PropertyList* list, MessageBlock* block, bool littleEndian)
{
    QN_UINT32 count = orderFor(list->size, littleEndian);
    if (MessageBlockWriteData(block, &count, 4) != 0) {
        return false;
    }
    QN_UINT32 total = 4;
    for (QN_UINT32 i = 0; i < list->size; ++i) {
        const DDS_Property* p = slotOf(list, i);
        if (!writeText(block, p->name, littleEndian, &total) || !writeText(block, p->value, littleEndian, &total)) {
            return false;
        }
    }
    if ((total & 1u) != 0 && MessageBlockWriteData(block, kZeros, 1) != 0) {
        return false;
    }
    return true;
}

// Appends to the list without clearing it, and after a failure the properties read so far stay in
// it for the caller to clear. paralen counts from the list's count field.
bool PropertyListDeserialize(DDS_PropertyList* list, MessageBlock* block, QN_UINT32 paralen, bool littleEndian)
{
    QN_UINT32 count;
    if (MessageBlockReadData(block, &count, 4) != 0) {
        return false;
    }
    count = orderFor(count, littleEndian);
    QN_UINT32 consumed = 4;
    // Properties are read one by one, so a count beyond the data fails at
    // the first missing text and never sizes an allocation.
    for (QN_UINT32 i = 0; i < count; ++i) {
        DDS_Property p = {NULL, NULL};
        p.name = readText(block, littleEndian, &consumed);
        if (p.name != NULL) {
            p.value = readText(block, littleEndian, &consumed);
        }
        if (p.name == NULL || p.value == NULL ||
            DDS_PropertyListInsert(list, NULL, NULL, &p) != 0) {
            // Frees a name whose value could not be read; the members not reached are still NULL
            // and are skipped.
            DDS_PropertyClear(&p);
            return false;
        }
    }
    // Must come before the subtraction below, which is unsigned and would wrap round.
    if (consumed > paralen) {
        return false;
    }
    return MessageBlockReadData(block, NULL, paralen - consumed) == 0;
}
