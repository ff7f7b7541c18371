/*
 * Encodes and decodes single parameter values for the discovery samples. On the way out a value
 * gets a header with its length rounded up to 4, then its bytes, then zero padding. On the way in
 * DiscoveryReadParameterList loads each value into a DiscoveryParamView, and the read functions
 * check the counts inside it before they allocate or decode. The locator functions share one
 * process-wide counter of the locators dropped because a list was full.
 */
#include "DiscoveryParameterCodec.h"

#include <string.h>

#include "QNEndian.h"
#include "QNSeqTypeDefine.h"
#include "QosLog.h"
#include "TypeObject.h"
#include "TypeObjectImpl.h"

// Source of padding. Rounding up to 4 leaves at most 3 bytes to fill, so four zeros are enough;
// DiscoveryWritePad must not be asked for more than 4.
static const QN_UINT8 kZeros[4] = {0, 0, 0, 0};

DiscoveryParamView::~DiscoveryParamView()
{
    // m_bytes is null before load or after a failed allocation, and points into the view itself
    // for short values; just a separate heap buffer is freed.
    if (m_bytes && m_bytes != m_small) QNDealloc(NULL, m_bytes);
}

// Call it once per view, because it does not release an earlier buffer. It takes length bytes off
// src, so the stream then stands at the next parameter however much of the value the decoder uses.
bool DiscoveryParamView::load(MessageBlock* src, QN_UINT32 length)
{
    // Values up to 128 bytes use the buffer inside the view and need no allocation.
    m_bytes = length <= sizeof m_small ? m_small : (QN_INT8*)QNMalloc(NULL, length);
    if (!m_bytes) return false;
    // If this read fails, m_bytes stays set and the destructor still frees it.
    if (length && MessageBlockReadData(src, m_bytes, length) != 0) return false;
    m_length = length;
    MessageBlockInit(&m_block, m_bytes, length, NULL, false);
    // The bytes were placed in the buffer directly, so the write position is moved past them by
    // hand to make them readable through the block.
    m_block.m_wrPtr = length;
    return true;
}

// Looks at the count without moving the block's read position, so the decoder called afterwards
// reads the same count again. Bytes 00 00 00 05 in big-endian order load as 0x05000000 on a
// little-endian host and are swapped to 5.
QN_UINT32 DiscoveryParamView::peek32(bool littleEndian) const
{
    QN_UINT32 v;
    memcpy(&v, m_bytes, 4);
    return littleEndian != QNHostIsLittleEndian() ? SwitchEndian32(v) : v;
}

bool DiscoveryWriteHeader(MessageBlock* dst, QN_UINT16 id, QN_UINT32 length, bool littleEndian)
{
    // The range is tested before the cast: a length of 0x10004 would otherwise go out as 4 and the
    // peer would lose its place in the list.
    return length <= 0xFFFFu && PIDAndLengthSerialize(id, (QN_UINT16)length, dst, littleEndian);
}

bool DiscoveryWritePad(MessageBlock* dst, QN_UINT32 n)
{
    return n == 0 || MessageBlockWriteData(dst, kZeros, n) == 0;
}

// Value length without the 4 header bytes, as for octets and string sequences; the locator,
// property and type object lengths include them. "Square" gives 4 + 7 = 11, rounded to 12.
QN_UINT32 DiscoveryStringParamLength(const char* text)
{
    return DiscoveryRound4(4 + (QN_UINT32)strlen(text ? text : "") + 1);
}

bool DiscoveryWriteStringParam(MessageBlock* dst, QN_UINT16 id, const char* text, bool littleEndian)
{
    const char* t = text ? text : "";
    // The count and the bytes written both include the NUL, which DiscoveryReadString demands at
    // the end.
    QN_UINT32 n = (QN_UINT32)strlen(t) + 1;
    QN_UINT32 length = DiscoveryRound4(4 + n);
    return DiscoveryWriteHeader(dst, id, length, littleEndian) && BaseTypeSerialize(&n, dst, 4, littleEndian) &&
           MessageBlockWriteData(dst, t, n) == 0 && DiscoveryWritePad(dst, length - 4 - n);
}

QN_UINT32 DiscoveryOctetsParamLength(const DDS_CharSeq* seq)
{
    return DiscoveryRound4(4 + DDS_CharSeq_get_length(seq));
}

bool DiscoveryWriteOctetsParam(MessageBlock* dst, QN_UINT16 id, const DDS_CharSeq* seq, bool littleEndian)
{
    QN_UINT32 n = DDS_CharSeq_get_length(seq);
    QN_UINT32 length = DiscoveryRound4(4 + n);
    // The padding is worked out from a 4-byte count and n octets, so it is right as long as
    // QNINT8SeqSerialize writes exactly that.
    return DiscoveryWriteHeader(dst, id, length, littleEndian) && QNINT8SeqSerialize(seq, dst, littleEndian) &&
           DiscoveryWritePad(dst, length - 4 - n);
}

QN_UINT32 DiscoveryStringSeqParamLength(const DDS_StringSeq* seq)
{
    return DiscoveryRound4(QNStringSeqGetSerializeSize(seq));
}

bool DiscoveryWriteStringSeqParam(MessageBlock* dst, QN_UINT16 id, const DDS_StringSeq* seq, bool littleEndian)
{
    QN_UINT32 q = QNStringSeqGetSerializeSize(seq);
    // The header carries the padded length, and the difference to q, 0 to 3 bytes, is written as
    // zeros after the sequence.
    QN_UINT32 length = DiscoveryRound4(q);
    return DiscoveryWriteHeader(dst, id, length, littleEndian) && QNStringSeqSerialize(seq, dst, littleEndian) &&
           DiscoveryWritePad(dst, length - q);
}

QN_UINT32 DiscoveryTypeObjectParamLength(const TypeObject* typeObject)
{
    if (!typeObject) return 0;
    // Rounded before the comparison: a body of 65533 bytes becomes 65536 and already needs the
    // extended form, 65548 bytes in all. The writer below makes the same choice, so size and
    // output agree.
    QN_UINT32 body = DiscoveryRound4(TypeObjectGetSize(typeObject));
    /* the extended header of a body over 0xFFFF takes 12 bytes, not 4 */
    return (body > 0xFFFFu ? 12u : 4u) + body;
}

// The header goes out first with its length still open; the body is then written, measured and its
// length filled in at lenAddr.
QN_INT32 DiscoveryWriteTypeObjectParam(MessageBlock* dst, const TypeObject* typeObject, bool littleEndian)
{
    CDRSerializer cdr;
    CDRSerializerInitial(&cdr, dst, littleEndian);
    bool extended = DiscoveryRound4(TypeObjectGetSize(typeObject)) > 0xFFFFu;
    QN_INT8* lenAddr = ParameterHeaderSerialize(&cdr, extended, false, PID_TYPE_OBJECT);
    if (!lenAddr) return -1;
    /* counted on the chain: the type object's own headers restart the stream's index */
    QN_UINT64 before = MessageBlockTotalLength(dst);
    if (TypeObjectSerialize(typeObject, &cdr) != 0) return -2;
    QN_UINT32 taken = (QN_UINT32)(MessageBlockTotalLength(dst) - before);
    // The extended header has a 4-byte length field, the plain one 2 bytes.
    if (!ParameterLenSerialize(&cdr, lenAddr, taken, extended ? 4 : 2)) return -2;
    return 0;
}

bool DiscoveryReadString(char** name, DiscoveryParamView& v, bool littleEndian)
{
    if (v.m_length < 4) return false;
    QN_UINT32 n = v.peek32(littleEndian);
    // The length test above keeps m_length - 4 from wrapping, and the zero test keeps the index
    // off the count's own bytes. With 12 value bytes and a count of 7, the NUL must be at index
    // 10.
    if (n == 0 || n > v.m_length - 4 || v.m_bytes[4 + n - 1] != '\0') return false;
    char* text = (char*)QNMalloc(NULL, n);
    if (!text) return true; /* the name stays null, the bytes are skipped */
    memcpy(text, v.m_bytes + 4, n);
    // Releases the name from an earlier parameter with the same id, so the last one in the list
    // wins.
    QNDealloc(NULL, *name);
    *name = text;
    return true;
}

bool DiscoveryReadOctets(DDS_CharSeq* seq, DiscoveryParamView& v, bool littleEndian)
{
    /* a count the parameter cannot hold fails before anything is allocated */
    if (v.m_length < 4 || v.peek32(littleEndian) > v.m_length - 4) return false;
    return QNINT8SeqDeserialize(seq, &v.m_block, littleEndian);
}

// Bounds the count before the decoder sees it: 20 value bytes leave 16 after the count, room for
// at most 4 names.
bool DiscoveryReadStringSeq(DDS_StringSeq* seq, DiscoveryParamView& v, bool littleEndian)
{
    /* every name takes at least its length word */
    if (v.m_length < 4 || v.peek32(littleEndian) > (v.m_length - 4) / 4) return false;
    return QNStringSeqDeserialize(seq, &v.m_block, littleEndian);
}

bool DiscoveryReadProperties(DDS_PropertyList* list, DiscoveryParamView& v, bool littleEndian)
{
    /* the least a property takes: two lengths and two NULs */
    if (v.m_length < 4 || v.peek32(littleEndian) > (v.m_length - 4) / 10) return false;
    // 24 value bytes leave 20 after the count, so a count above 2 has been refused by now.
    return PropertyListDeserialize(list, &v.m_block, v.m_length, littleEndian);
}

// Looks for an already decoded object with the same bytes and byte order, and decodes just when
// there is none. The caller's pointer is replaced at the very end, so a failure leaves it as it
// was.
bool DiscoveryReadTypeObject(TypeObject** typeObject, DiscoveryParamView& v, bool littleEndian, const char* unit)
{
    /* every announcement of a type carries the same bytes: read them once */
    const QN_UINT32 origin = littleEndian ? kTypeObjectReadLittleEndian : kTypeObjectReadBigEndian;
    TypeObject* t = TypeObjectFindShared(origin, v.m_bytes, v.m_length);
    if (!t) {
        t = (TypeObject*)QNMalloc(NULL, sizeof(TypeObject));
        if (!t) {
            QOS_LOG(unit, QNLOG_ERROR, "malloc for TypeObjectImpl failed.");
            return false;
        }
        // Zeroed first, so that after a failed decode the delete call does not meet uninitialised
        // fields.
        memset((void*)t, 0, sizeof *t);
        CDRDeserializer cdr;
        CDRDeserializerInitial(&cdr, &v.m_block, littleEndian);
        if (TypeObjectDeserialize(t, &cdr) != 0) {
            QOS_LOG(unit, QNLOG_WARNING, "deserialize TypeObjectImpl failed.");
            TypeObjectFactoryDeleteTypeObject(t);
            QNDealloc(NULL, t);
            // Returning true lets the rest of the announcement be used without this type.
            return true;
        }
        // Offered after a successful decode, so that a half-read object is not handed to later
        // announcements.
        TypeObjectOfferShared(t, origin, v.m_bytes, v.m_length);
    }
    // A second type object parameter, or a reused sample, replaces the object held before: first
    // its contents are deleted, then its record.
    if (*typeObject) {
        TypeObjectFactoryDeleteTypeObject(*typeObject);
        QNDealloc(NULL, *typeObject);
    }
    *typeObject = t;
    return true;
}

// Reads 4 bytes through an untyped pointer, so value must point to a field of that width, such as
// a 32-bit number or a QoS kind.
bool DiscoveryWriteU32Param(MessageBlock* dst, QN_UINT16 id, const void* value, bool littleEndian)
{
    return DiscoveryWriteHeader(dst, id, 4, littleEndian) && BaseTypeSerialize(value, dst, 4, littleEndian);
}

bool DiscoveryWriteGuidParam(MessageBlock* dst, QN_UINT16 id, const GUID_t* guid, bool littleEndian)
{
    return DiscoveryWriteHeader(dst, id, 16, littleEndian) && GUIDSerialize(guid, dst, littleEndian);
}

bool DiscoveryWriteLocatorParam(MessageBlock* dst, QN_UINT16 id, const Locator_t* locator, bool littleEndian)
{
    // 24 bytes: kind 4, port 4 and address 16.
    return DiscoveryWriteHeader(dst, id, 24, littleEndian) && LocatorSerialize(locator, dst, littleEndian);
}

bool DiscoveryWriteDurationParam(MessageBlock* dst, QN_UINT16 id, const DDS_Duration_t* value, bool littleEndian)
{
    return DiscoveryWriteHeader(dst, id, 8, littleEndian) && DurationSerialize(value, dst, littleEndian);
}

bool DiscoveryWriteDurabilityServiceParam(MessageBlock* dst, const DDS_DurabilityServiceQosPolicy* value,
                                          bool littleEndian)
{
    // 28 bytes: cleanup delay 8, history kind and depth 8, and three resource limits 12.
    return DiscoveryWriteHeader(dst, PID_DURABILITY_SERVICE, 28, littleEndian) &&
           DurabilityServiceSerialize(value, dst, littleEndian);
}

bool DiscoveryWriteLivelinessParam(MessageBlock* dst, const DDS_LivelinessQosPolicy* value, bool littleEndian)
{
    // 12 bytes: the kind and an 8-byte lease duration. Reliability below has the same shape with
    // its blocking time.
    return DiscoveryWriteHeader(dst, PID_LIVELINESS, 12, littleEndian) && LivelinessSerialize(value, dst, littleEndian);
}

bool DiscoveryWriteReliabilityParam(MessageBlock* dst, const DDS_ReliabilityQosPolicy* value, bool littleEndian)
{
    return DiscoveryWriteHeader(dst, PID_RELIABILITY, 12, littleEndian) &&
           ReliabilitySerialize(value, dst, littleEndian);
}

bool DiscoveryWritePresentationParam(MessageBlock* dst, const DDS_PresentationQosPolicy* value, bool littleEndian)
{
    // 4 bytes of access scope and two one-byte flags make 6; two zeros fill up the 8 announced in
    // the header.
    return DiscoveryWriteHeader(dst, PID_PRESENTATION, 8, littleEndian) &&
           PresentationSerialize(value, dst, littleEndian) && DiscoveryWritePad(dst, 2);
}

bool DiscoveryWriteBoolParam(MessageBlock* dst, QN_UINT16 id, bool value, bool littleEndian)
{
    QN_UINT8 b = value ? 1 : 0;
    return DiscoveryWriteHeader(dst, id, 4, littleEndian) && MessageBlockWriteData(dst, &b, 1) == 0 &&
           DiscoveryWritePad(dst, 3);
}

QN_UINT32 DiscoveryLocatorsParamLength(const LocatorList_t* list)
{
    // 4 header bytes and 24 of value for each entry: three locators take 84 bytes, an empty list
    // none.
    return 28u * list->m_size;
}

// An empty list writes nothing and succeeds. If a later locator fails, the earlier ones are
// already in dst.
bool DiscoveryWriteLocatorsParam(MessageBlock* dst, QN_UINT16 id, const LocatorList_t* list, bool littleEndian)
{
    for (QN_UINT32 i = 0; i < list->m_size; i++)
        if (!DiscoveryWriteLocatorParam(dst, id, LocatorListConstAt(list, i), littleEndian)) return false;
    return true;
}

QN_UINT32 DiscoveryPropertiesParamLength(const DDS_PropertyList* list)
{
    return list->size == 0 ? 0 : 4 + DiscoveryRound4(PropertyListGetSize(list));
}

bool DiscoveryWritePropertiesParam(MessageBlock* dst, const DDS_PropertyList* list, bool littleEndian,
                                   const char* unit)
{
    if (list->size == 0) return true;
    // Property lists have no extended form here. A size of 65532 still fits, while 65533 rounds to
    // 65536 and is refused before any byte is written.
    QN_UINT32 s = PropertyListGetSize(list);
    /* a list too long for the 16-bit length counts as a failed size */
    if ((s & 0xFFFFu) == 0 || DiscoveryRound4(s) > 0xFFFFu) {
        QOS_LOG(unit, QNLOG_ADMIN_INFO, "get PID_PROPERTY_LIST size failed.");
        return false;
    }
    if (!DiscoveryWriteHeader(dst, PID_PROPERTY_LIST, DiscoveryRound4(s), littleEndian)) {
        QOS_LOG(unit, QNLOG_ADMIN_INFO, "serializing PID_PROPERTY_LIST header failed.");
        return false;
    }
    if (!PropertyListSerialize(list, dst, littleEndian)) {
        QOS_LOG(unit, QNLOG_ADMIN_INFO, "serializing PID_PROPERTY_LIST failed.");
        return false;
    }
    if (!DiscoveryWritePad(dst, DiscoveryRound4(s) - s)) {
        QOS_LOG(unit, QNLOG_ADMIN_INFO, "serializing PID_PROPERTY_LIST alignment failed.");
        return false;
    }
    return true;
}

// Shared by all lists in the process and changed atomically. Relaxed order is enough because no
// other data is published through it.
static QN_UINT64 s_ignoredLocators = 0;

// A full list still returns true, since false would make the reading loop reject the whole
// announcement. False means that the insertion itself failed.
bool DiscoveryKeepLocator(LocatorList_t* list, const Locator_t* locator)
{
    if (list->m_size < DISCOVERY_MAX_LOCATORS_PER_LIST) {
        return LocatorListInsertLocotor(list, locator) == 0;
    }
    // The addition returns the old value, so just the one caller that sees 0 logs, even when
    // several threads drop locators at once.
    if (__atomic_fetch_add(&s_ignoredLocators, 1, __ATOMIC_RELAXED) == 0) {
        QOS_LOG("qndds/src/QNDDSCoreImplement/DiscoveryParameterCodec", QNLOG_WARNING,
                "remote locator list holds more than %u locators: the rest are ignored.",
                DISCOVERY_MAX_LOCATORS_PER_LIST);
    }
    return true;
}

QN_UINT64 DiscoveryIgnoredLocatorCount(void)
{
    return __atomic_load_n(&s_ignoredLocators, __ATOMIC_RELAXED);
}

bool DiscoveryReadLocator(LocatorList_t* list, DiscoveryParamView& v, bool littleEndian)
{
    Locator_t loc;
    // Decoding comes before the limit check, so a malformed locator fails the parameter even when
    // the list is already full.
    return LocatorDeserialize(&loc, &v.m_block, littleEndian) && DiscoveryKeepLocator(list, &loc);
}

// Relies on GUID_t being 16 contiguous bytes, with the 12-byte prefix before the 4-byte entity id.
// The participant's key keeps the prefix and swaps the entity id, so endpoints of one participant
// share it.
void DiscoveryEndpointKeys(const GUID_t* guid, DDS_BuiltinTopicKey_t* key, DDS_BuiltinTopicKey_t* participantKey)
{
    memcpy(key->value, guid, 16);
    memcpy(participantKey->value, &guid->m_prefix, 12);
    memcpy((QN_UINT8*)participantKey->value + 12, &ENTITYID_PARTICIPANT, 4);
}

QN_INT32 DiscoveryKeyHashFromGuid(const void* guid16, DDS_InstanceHandle_t* handle)
{
    if (!handle) return -1;
    if (!guid16) {
        *handle = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    memcpy(handle->value, guid16, 16);
    handle->valid = 1;
    return 0;
}

void DiscoveryProxyListsInitial(LocatorList_t* unicast, LocatorList_t* multicast)
{
    LocatorListInitial(unicast);
    LocatorListInitial(multicast);
}

void DiscoveryProxyListsClear(LocatorList_t* unicast, LocatorList_t* multicast)
{
    LocatorListClear(unicast);
    LocatorListClear(multicast);
}

// Use the handle just after a 0: it is set as soon as the id is found, yet the result is still -1
// if the list breaks off before its sentinel.
QN_INT32 DiscoveryReadKeyHandle(MessageBlock* src, bool littleEndian, QN_UINT16 guidId, DDS_InstanceHandle_t* handle)
{
    const QN_UINT16 keyHashId = 0x0070;
    bool found = false;
    // Once the key is found the filter refuses every id, so the first match wins and the rest is
    // skipped up to the sentinel.
    QN_INT32 rc = DiscoveryReadParameterList(
        src, littleEndian, [&](QN_UINT32 id) { return !found && (id == guidId || id == keyHashId); },
        [&](QN_UINT32, DiscoveryParamView& v) {
            QN_UINT8 g[16];
            // A value shorter than 16 bytes ends the loop with an error; bytes beyond 16 are
            // ignored.
            if (v.m_length < 16 || MessageBlockReadData(&v.m_block, g, 16) != 0) {
                return false;
            }
            found = DiscoveryKeyHashFromGuid(g, handle) == 0;
            return found;
        });
    // A list that reads well but has neither id leaves rc at 0, so found is tested as well.
    return rc == 0 && found ? 0 : -1;
}

// Multicast is copied first: -2 means the unicast destination was not touched, -3 that the
// multicast list has already been replaced. Both differ from the -1 that the sample copy uses for
// its own failures.
QN_INT32 DiscoveryProxyListsCopy(LocatorList_t* dUnicast, LocatorList_t* dMulticast, const LocatorList_t* sUnicast,
                                 const LocatorList_t* sMulticast, const char* unit)
{
    if (LocatorListCopy(dMulticast, sMulticast) != 0) {
        QOS_LOG(unit, QNLOG_ERROR, "copy locator failed(%d).", (int)sMulticast->m_size);
        return -2;
    }
    if (LocatorListCopy(dUnicast, sUnicast) != 0) {
        QOS_LOG(unit, QNLOG_ERROR, "copy locator failed(%d).", (int)sUnicast->m_size);
        return -3;
    }
    return 0;
}
